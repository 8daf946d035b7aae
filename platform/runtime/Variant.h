#pragma once
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <type_traits>
#include <variant>

// A value of any kind. Empty (never set) and Null (a database NULL) are kept apart.
class Variant {
public:
    enum class Kind { Empty, Null, Bool, Int, Double, Text, Date, DateTime, Bytes };
    struct NullTag {};

    Variant() = default;
    Variant(const Variant&) = default;
    // Out of line: GCC, inlining the move of a value made just before, reads the slots of the
    // kinds the value does not hold and warns that they may be used uninitialised (they never are).
    Variant(Variant&& other) noexcept(std::is_nothrow_move_constructible_v<Storage>);
    Variant& operator=(const Variant&) = default;
    Variant& operator=(Variant&&) = default;
    ~Variant() = default;
    Variant(NullTag) : m_v(NullTag{}) {}
    Variant(bool b) : m_v(b) {}
    Variant(int i) : m_v(qint64(i)) {}
    Variant(long i) : m_v(qint64(i)) {}
    Variant(long long i) : m_v(qint64(i)) {}
    Variant(double d) : m_v(d) {}
    Variant(const QString& s) : m_v(s) {}
    Variant(const char* s) : m_v(QString::fromUtf8(s)) {}
    Variant(const QDate& d) : m_v(d) {}
    Variant(const QDateTime& d) : m_v(d) {}
    Variant(const QByteArray& b) : m_v(b) {}

    static Variant null() { return Variant(NullTag{}); }

    Kind kind() const { return Kind(m_v.index()); }
    bool isEmpty() const { return kind() == Kind::Empty; }
    bool isNull() const { return kind() == Kind::Null; }
    bool isText() const { return kind() == Kind::Text; }
    bool isNumber() const { return kind() == Kind::Int || kind() == Kind::Double || kind() == Kind::Bool; }
    bool isDate() const { return kind() == Kind::Date || kind() == Kind::DateTime; }

    // Text form: Empty and Null give "", numbers use the decimal comma, dates "DD/MM/YYYY".
    QString toText() const;
    // Number: text is read strictly (decimal comma); Empty gives 0; Null and non-numbers throw 13.
    double toDouble() const;
    // Whole number rounded half to even; throws 6 when outside 32 bits.
    int toInt() const;
    qint64 toInt64() const;
    bool toBool() const;
    // Date: a date value, or a text that reads as a date; otherwise throws 13.
    QDate toDate() const;
    QByteArray toBytes() const;

    bool operator==(const Variant& o) const { return m_v == o.m_v; }

private:
    friend bool operator==(NullTag, NullTag);
    using Storage = std::variant<std::monostate, NullTag, bool, qint64, double, QString, QDate, QDateTime, QByteArray>;
    Storage m_v;
};

inline bool operator==(Variant::NullTag, Variant::NullTag) { return true; }
