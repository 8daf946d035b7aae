#pragma once
#include "DrawRule.h"
#include "runtime/SqlText.h"
#include "runtime/Variant.h"

#include <QHash>
#include <QString>
#include <array>
#include <optional>

class cConnectionDB;

// The library's SQL text helpers and wheel table (the program keeps its own wheel table; the
// quoting and date texts are the run time's, trapped here under the library's labels).
// Failures are written to "ErrTessaro.log" under the labels below; nothing is shown.
namespace tessaro {

// Quoting of a text value for SQL: every apostrophe doubled (backslashes are taken literally by
// the database). The caller's value is not changed. A blank value comes back unchanged.
// Label "mDB.SAPEX()", neutral result: the empty value.
Variant SAPEX(const Variant& value);
QString SAPEX(const QString& value);

// SQL literal of a date and an optional time: "'YYYY-MM-DD'", "'YYYY-MM-DD HH:MM:SS'", the time
// part alone, or "NULL" when neither argument is a date (or time). Label "mFunctions.sqlDateTime()".
QString sqlDateTime(const Variant& date, const Variant& time = Variant());

// The date of a date value or of a text that reads as a date; nothing otherwise.
using rt::dateOf;

// "(column >='YYYY-MM-DD') AND (column <='YYYY-MM-DD')" for the bounds that are given: an
// Empty or Null bound adds nothing; any other value is written with sqlDateTime (so an empty
// text compares with NULL).
QString sqlDateRange(const QString& column, const Variant& from, const Variant& to);

// "(column='A' OR column='B')" from a list already quoted by FormatRuoteToSql; empty for an
// empty list.
QString sqlWheelCondition(const QString& column, const QString& quotedList);

// a + " AND " + b (or " OR ") when both are non-empty, otherwise a + b.
QString SqlAnd(const QString& a, const QString& b);
QString SqlOr(const QString& a, const QString& b);

// Wheel aliases as quoted SQL texts joined by ",": with all=false the items of the comma list,
// untrimmed, each of which must be an alias of wheels 1..11 of the wheel table (else the whole
// list is refused with a record and the result is empty); with all=true the aliases of wheels
// 1 to 11. A list that is blank gives empty text. Label "mDB.FormatRuoteToSql()".
QString FormatRuoteToSql(const QString& list, bool all);
// The same quoting without the trap: throws 5 for an item that is not a wheel.
QString quoteWheelList(const QString& list);
// True when `code` is exactly the alias of one of the wheels 1..11 of the wheel table.
bool isWheelAlias(const QString& code);
// True when `list` is blank or every comma-separated item is a wheel alias (isWheelAlias);
// only such lists may reach an SQL statement.
bool isWheelList(const QString& list);

// "DD/MM/YYYY", two blanks and "HH.nn" (or "HH.nn.ss"); only the date when the time is null,
// only the time when the date is null; a blank result gives `defaultText` (when not blank).
// Label "mDB.DT_READ()".
QString DT_READ(const Variant& date, const Variant& time, const QString& defaultText, bool withSeconds);

// The wheel table: alias of wheel 1..12 (index 0 unused) and wheel number (as text) by alias.
// Filled by PreloadRuoteAlias; before the first load gRuoteIndex() is empty (no table).
const std::array<QString, 13>& gRuoteAlias();
// Wheel number of an alias (keys compare without regard to case); throws 5 when the alias is
// unknown or the table was never loaded.
int gRuoteIndex(const QString& alias);
bool wheelTableLoaded();
// Loads the wheel table from "SELECT enumeratore,enumeratoreBit,ruotaAlias FROM ruote".
// Label "mPrecarica.PreloadRuoteAlias()".
bool PreloadRuoteAlias(cConnectionDB& connection);
// Forgets the wheel table (tests).
void resetWheelTable();

// True when `list` is a comma list of whole numbers (blanks around items allowed); only such
// lists may reach an SQL statement.
bool isNumberList(const QString& list);
// A whole number written in digits only (blanks around it allowed, at most nine digits).
std::optional<int> readWholeNumber(const QString& text);
// The five number fields of one wheel of a draw read by the draw rule (DrawRule.h); nothing when
// there are not five fields, a field is no whole number or the numbers break the rule.
std::optional<drawrule::Numbers> readDraw(const QStringList& fields);
// The SQL form of a number list: its items read as whole numbers (blanks around them allowed)
// and written back in decimal joined by ","; empty text for an empty list; nothing when an item
// is not a whole number (or has more than nine digits).
std::optional<QString> sqlNumberList(const QString& list);

} // namespace tessaro
