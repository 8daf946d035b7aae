#include "Variant.h"
#include "Dates.h"
#include "Numbers.h"
#include "RtError.h"

Variant::Variant(Variant&& other) noexcept(std::is_nothrow_move_constructible_v<Storage>) = default;

QString Variant::toText() const
{
    switch (kind()) {
    case Kind::Empty:
    case Kind::Null: return {};
    case Kind::Bool: return std::get<bool>(m_v) ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Int: return QString::number(std::get<qint64>(m_v));
    case Kind::Double: return rt::numberText(std::get<double>(m_v));
    case Kind::Text: return std::get<QString>(m_v);
    case Kind::Date: return rt::dateText(std::get<QDate>(m_v));
    case Kind::DateTime: return rt::generalDateTimeText(std::get<QDateTime>(m_v));
    case Kind::Bytes: return QString::fromLatin1(std::get<QByteArray>(m_v));
    }
    return {};
}

double Variant::toDouble() const
{
    switch (kind()) {
    case Kind::Empty: return 0;
    // True counts as -1, so toInt() of a true value gives -1, not 1.
    case Kind::Bool: return std::get<bool>(m_v) ? -1 : 0;
    case Kind::Int: return double(std::get<qint64>(m_v));
    case Kind::Double: return std::get<double>(m_v);
    case Kind::Text: return rt::strictNumber(std::get<QString>(m_v));
    // Days since 30 December 1899: 1 January 1900 gives 2, and earlier dates are negative.
    case Kind::Date: return double(QDate(1899, 12, 30).daysTo(std::get<QDate>(m_v)));
    // Null, DateTime and Bytes end here.
    default: throw RtError::standard(RtError::TypeMismatch);
    }
}

int Variant::toInt() const
{
    if (kind() == Kind::Int) {
        const qint64 v = std::get<qint64>(m_v);
        if (v < INT_MIN || v > INT_MAX)
            throw RtError::standard(RtError::Overflow);
        return int(v);
    }
    return rt::toInt32(toDouble());
}

qint64 Variant::toInt64() const
{
    // Returned directly because a double can't hold every whole number beyond 2^53 exactly.
    if (kind() == Kind::Int)
        return std::get<qint64>(m_v);
    return rt::toInt64(toDouble());
}

bool Variant::toBool() const
{
    if (kind() == Kind::Text) {
        const QString t = std::get<QString>(m_v).trimmed();
        if (t.compare(u"True", Qt::CaseInsensitive) == 0) return true;
        if (t.compare(u"False", Qt::CaseInsensitive) == 0) return false;
    }
    // Text other than the two words must read as a number, so "0" is false.
    return toDouble() != 0;
}

QDate Variant::toDate() const
{
    switch (kind()) {
    case Kind::Date: return std::get<QDate>(m_v);
    case Kind::DateTime: return std::get<QDateTime>(m_v).date();
    case Kind::Text:
        if (auto d = rt::readDate(std::get<QString>(m_v)))
            return *d;
        break;
    default: break;
    }
    throw RtError::standard(RtError::TypeMismatch);
}

QByteArray Variant::toBytes() const
{
    if (kind() == Kind::Bytes)
        return std::get<QByteArray>(m_v);
    if (isNull() || isEmpty())
        return {};
    // Text becomes UTF-8 here, whereas toText() reads bytes as Latin-1, so passing bytes through
    // text changes those above 127.
    return toText().toUtf8();
}
