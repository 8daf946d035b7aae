/*
 * Turns Variant values into SQL literals, day numbers and screen text. dateOf and timeOf do the
 * reading, and the functions that write text build on them. A value they cannot read is left out
 * of an SQL literal but shows as its own text on screen. sqlDateDay works from the finished
 * literal, so a day compared in memory agrees with what SQL is given.
 */
#include "SqlText.h"
#include "Dates.h"

namespace rt {

namespace {
bool absent(const Variant& v) { return v.isNull() || v.isEmpty(); }
} // namespace

QString sqlEscape(const QString& text)
{
    if (text.trimmed().isEmpty())
        return text;
    QString out = text;
    out.replace(u'\'', QStringLiteral("''"));
    return out;
}

std::optional<QDate> dateOf(const Variant& v)
{
    if (v.isDate())
        return v.toDate();
    if (v.isText())
        return readDate(v.toText());
    return std::nullopt;
}

std::optional<QTime> timeOf(const Variant& v)
{
    switch (v.kind()) {
    case Variant::Kind::Date:
        return QTime(0, 0); // a date alone stands at midnight
    case Variant::Kind::DateTime: {
        // The text form leaves a midnight time out.
        const QString t = v.toText().section(u' ', 1);
        return t.isEmpty() ? QTime(0, 0) : readTime(t);
    }
    case Variant::Kind::Text: {
        const QString t = v.toText().trimmed();
        // A bare time is tried first; a text that fails as one may still be a date with a time
        // behind it.
        if (auto tt = readTime(t))
            return tt;
        if (readDate(t)) {
            // Skipping empty sections lets several blanks stand between date and time. A date with
            // nothing behind it counts as midnight, but an unreadable rest gives no time.
            const QString part = t.section(u' ', 1, -1, QString::SectionSkipEmpty);
            return part.isEmpty() ? QTime(0, 0) : readTime(part);
        }
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

QString sqlDateTimeText(const Variant& date, const Variant& time)
{
    QString out;
    if (auto d = dateOf(date))
        out = isoDateText(*d);
    if (auto t = timeOf(time)) {
        const QString tt = t->toString(QStringLiteral("HH:mm:ss"));
        out = out.isEmpty() ? tt : out + u' ' + tt;
    }
    // Also reached when a value is present but reads as neither date nor time. NULL goes out
    // without apostrophes, as the keyword.
    if (out.isEmpty())
        return QStringLiteral("NULL");
    out = u'\'' + out + u'\'';
    out.replace(u'.', u':');
    return out;
}

std::optional<qint64> sqlDateDay(const Variant& date)
{
    if (date.isEmpty() || date.isNull())
        return std::nullopt;
    QString literal;
    try {
        literal = sqlDateTimeText(date, Variant());
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // A plain date is ten characters and two apostrophes, as in '2024-03-05'. This length turns
    // away NULL (4), a time alone (10) and a date with a time (21).
    if (literal.size() != 12 || !literal.startsWith(u'\'') || !literal.endsWith(u'\''))
        return std::nullopt;
    const std::optional<QDate> day = storedDate(literal.mid(1, 10));
    if (!day || day->year() < 1000)
        return std::nullopt;
    return day->toJulianDay();
}

std::optional<QDate> storedDate(const Variant& value)
{
    if (!value.isText())
        return std::nullopt;
    return storedDate(value.toText());
}

QString dateTimeDisplayText(const Variant& date, const Variant& time, const QString& defaultText, bool withSeconds)
{
    const QString timeFormat = withSeconds ? QStringLiteral("HH.mm.ss") : QStringLiteral("HH.mm");
    auto dateText = [&] {
        const auto d = dateOf(date);
        // The qualifier is needed: inside this lambda the bare name would mean the lambda itself.
        return d ? rt::dateText(*d) : date.toText();
    };
    auto timeText = [&] {
        const auto t = timeOf(time);
        return t ? t->toString(timeFormat) : time.toText();
    };
    QString out;
    if (absent(date) || absent(time)) {
        if (!absent(date))
            out = dateText();
        else if (!absent(time))
            out = timeText();
    } else {
        // With both present, each half falls back to its own text separately, so an unreadable
        // time does not spoil a good date.
        out = dateText() + QStringLiteral("  ") + timeText();
    }
    if (out.trimmed().isEmpty())
        return defaultText.trimmed().isEmpty() ? QString() : defaultText;
    return out;
}

} // namespace rt
