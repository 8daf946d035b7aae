/*
 * Reads and formats dates and times by fixed patterns. Stored dates go through the strict
 * storedDateParts, while readDate and readTime match looser text and leave the range checks to
 * QDate and QTime.
 */
#include "Dates.h"

#include <QRegularExpression>

namespace rt {

std::optional<QDate> storedDate(std::string_view t)
{
    int y, m, d;
    if (!storedDateParts(t, y, m, d))
        return std::nullopt;
    return QDate(y, m, d);
}

std::optional<QDate> storedDate(const QString& text)
{
    // Must outlive the view, which points into it.
    const QByteArray utf8 = text.toUtf8();
    return storedDate(std::string_view(utf8.constData(), size_t(utf8.size())));
}

std::optional<QDate> readDate(const QString& text)
{
    // The day comes first, so 03/04/2024 is 3 April. A trailing time is matched for its shape only
    // and dropped.
    static const QRegularExpression dmy(QStringLiteral(R"(^\s*(\d{1,2})[/.\-](\d{1,2})[/.\-](\d{4})(?:\s+\d{1,2}[:.]\d{2}(?:[:.]\d{2})?)?\s*$)"));
    static const QRegularExpression ymd(QStringLiteral(R"(^\s*(\d{4})[\-/](\d{1,2})[\-/](\d{1,2})(?:[ T]\d{1,2}[:.]\d{2}(?:[:.]\d{2})?)?\s*$)"));
    QRegularExpressionMatch m = dmy.match(text);
    QDate d;
    if (m.hasMatch())
        d = QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    else if ((m = ymd.match(text)).hasMatch())
        d = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // A default QDate is invalid, so unmatched text and impossible dates such as 31/02/2024 both
    // end here.
    if (!d.isValid())
        return std::nullopt;
    return d;
}

std::optional<QTime> readTime(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*(\d{1,2})[:.](\d{2})(?:[:.](\d{2}))?\s*$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // Missing seconds count as 0; QTime rejects 24:00.
    QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
    if (!t.isValid())
        return std::nullopt;
    return t;
}

QString dateText(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }
QString isoDateText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

QString generalDateTimeText(const QDateTime& dt)
{
    const QTime t = dt.time();
    // Milliseconds are not looked at: 00:00:00.500 still gives the date alone.
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0)
        return dateText(dt.date());
    return dateText(dt.date()) + u' ' + t.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace rt
