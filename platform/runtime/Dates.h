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
// Whether storedDate takes the text, with the year, month and day it holds. Inline and without a
// QDate: a read of the archive checks every new date it meets, and the calls into the runtime and
// Qt cost the gap loads some 2 % of their time.
inline bool storedDateParts(std::string_view t, int& year, int& month, int& day)
{
    if (t.size() != 10 || t[4] != '-' || t[7] != '-')
        return false;
    int v[3] = {};
    const size_t from[3] = {0, 5, 8}, count[3] = {4, 2, 2};
    for (int k = 0; k < 3; ++k)
        for (size_t i = from[k]; i < from[k] + count[k]; ++i) {
            if (t[i] < '0' || t[i] > '9')
                return false;
            v[k] = v[k] * 10 + (t[i] - '0');
        }
    year = v[0], month = v[1], day = v[2];
    // The Gregorian calendar, as QDate's, which has no year 0.
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}
inline bool isStoredDate(std::string_view t)
{
    int y, m, d;
    return storedDateParts(t, y, m, d);
}
// Reads a time "HH:MM[:SS]" or "HH.MM[.SS]".
std::optional<QTime> readTime(const QString& text);

QString dateText(const QDate& d);     // "DD/MM/YYYY"
QString isoDateText(const QDate& d);  // "YYYY-MM-DD"
// The general date form: "DD/MM/YYYY HH:MM:SS", the time left out at exactly midnight.
QString generalDateTimeText(const QDateTime& dt);

} // namespace rt
