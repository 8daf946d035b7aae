#pragma once
#include "Variant.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

// The one copy of the texts that carry a value into an SQL statement or onto the screen: the
// connector, the library and the program all quote and date through these. None of them traps:
// each caller traps under its own label.
namespace rt {

// A text made safe between apostrophes: every apostrophe doubled (the database takes
// backslashes literally). A blank text comes back unchanged.
QString sqlEscape(const QString& text);

// The date of a date value or of a text that reads as a date; nothing otherwise.
std::optional<QDate> dateOf(const Variant& value);
// The time of a time text, of a date-and-time text or value (midnight when it shows none) or of
// a date value (midnight); nothing otherwise.
std::optional<QTime> timeOf(const Variant& value);

// "'YYYY-MM-DD'", "'YYYY-MM-DD HH:MM:SS'" or "'HH:MM:SS'" from the arguments that are dates
// (times); "NULL" when neither is.
QString sqlDateTimeText(const Variant& date, const Variant& time);

// The day (as a Julian day) that a date value stands for in SQL as a plain 'YYYY-MM-DD', for
// comparing with stored dates in memory; nothing for Empty, Null or any value that goes into SQL
// some other way.
std::optional<qint64> sqlDateDay(const Variant& date);
// The date of a value of a date column read as stored (selected as "+column": an expression has
// no declared type that would turn a text into a date), when it is a text storedDate takes.
std::optional<QDate> storedDate(const Variant& value);

// "DD/MM/YYYY", two blanks and "HH.nn" (or "HH.nn.ss"); the date alone when the time is Null or
// Empty, the time alone when the date is; a value that is no date (time) shows as its text; a
// blank result gives `defaultText` when that is not blank.
QString dateTimeDisplayText(const Variant& date, const Variant& time, const QString& defaultText, bool withSeconds);

} // namespace rt
