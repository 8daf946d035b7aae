#pragma once
#include "runtime/Variant.h"

#include <QString>

// The settings store (table tCfg), the program's SQL text helpers and small database chores.
namespace mDB {

// ---- Settings store ----
// A setting is the row of tCfg whose chiave is the group and whose sezione is the item.
// Enciphered values are RC4 under the settings key, stored as upper-case hexadecimal.

// The key of the settings cipher: the build setting, unless a test set another.
QString settingsKey();
void setSettingsKey(const QString& key); // a null text restores the build setting

// The value, trimmed; "" when the row is missing, empty or Null, or the query failed.
// Label "mDB.GetConfigValue(): chiave=<group>, sezione=<item>".
QString GetConfigValue(const QString& group, const QString& item, bool decipher);
// Overwrites the value of an existing row; never adds one. True only when a row was changed;
// a missing row is logged without a box. A value to encipher that the cipher's code page
// cannot carry is refused (logged with its box, nothing written). No label or message carries
// a value that is stored enciphered. Label "mDB.SetConfigValue(): chiave=<group>, sezione=<item>[, valore=<value>]".
bool SetConfigValue(const QString& group, const QString& item, const QString& value, bool encipher);

// ---- SQL text helpers ----

// A text value made safe inside apostrophes: every apostrophe doubled (the database takes
// backslashes literally). The caller's value stays as it is; a blank or non-text value comes
// back unchanged. Label "mDB.SAPEX()".
Variant SAPEX(const Variant& value);
QString SAPEX(const QString& value);

// a + " AND " + b (or " OR ") when both are non-empty, otherwise a + b.
QString SqlAnd(const QString& a, const QString& b);
QString SqlOr(const QString& a, const QString& b);

// Quoted wheel codes joined by "," for an SQL IN list. `all`: wheels 1 to 11. Otherwise the
// comma list's items, each a wheel number 1 to 12 (`byNumber`) or a wheel code (trimmed, any
// case), must all be wheels of the wheel table: anything else refuses the whole list, with a
// record and the box, and the result is "". Label "mDB.FormatRuoteToSql()".
QString FormatRuoteToSql(const QString& list, bool all, bool byNumber);

} // namespace mDB
