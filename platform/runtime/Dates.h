#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <string_view>

// Dates as the program reads and writes them, never through the machine's locale.
namespace rt {

// Reads "D/M/YYYY" or "DD/MM/YYYY" (also with "-" or "."), "YYYY-MM-DD" and "YYYY/MM/DD",
// optionally followed by a blank and a time. Anything else, or an impossible date, is no date.
std::optional<QDate> readDate(const QString& text);
// A date as the archive stores it: the text "YYYY-MM-DD" of a valid date, nothing else (no blank,
// no time). Two such texts are equal exactly when their dates are, and sort as their dates.
std::optional<QDate> storedDate(std::string_view text);
std::optional<QDate> storedDate(const QString& text);
// Reads a time "HH:MM[:SS]" or "HH.MM[.SS]".
std::optional<QTime> readTime(const QString& text);

QString dateText(const QDate& d);     // "DD/MM/YYYY"
QString isoDateText(const QDate& d);  // "YYYY-MM-DD"
// The general date form: "DD/MM/YYYY HH:MM:SS", the time left out at exactly midnight.
QString generalDateTimeText(const QDateTime& dt);

} // namespace rt
