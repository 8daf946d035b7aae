/*
 * Builds SQL fragments and checks the lists and numbers that go into them, around one wheel table
 * shared by the whole process. PreloadRuoteAlias fills that table; the alias checks, the quoting
 * and gRuoteIndex read it, so loading comes first. A wheel list is checked and quoted by
 * FormatRuoteToSql, and its result is what sqlWheelCondition expects. Some helpers log a failure
 * and return an empty result, while quoteWheelList and gRuoteIndex throw.
 */
#include "TessaroSql.h"
#include "connector/cConnectionDB.h"
#include "liblog/LibLogError.h"
#include "runtime/SqlText.h"

#include <QRegularExpression>

namespace tessaro {

namespace {
// An index without a value means that no load has filled the table; wheelTableLoaded tests just
// that.
struct WheelTable {
    std::array<QString, 13> alias;
    std::optional<QHash<QString, int>> index; // upper-case alias -> wheel number
};
WheelTable& table()
{
    static WheelTable t;
    return t;
}

} // namespace

QString sqlDateRange(const QString& column, const Variant& from, const Variant& to)
{
    // A missing bound becomes empty text, which SqlAnd passes over, so one bound alone gives one
    // condition and none gives empty text.
    const auto bound = [&](const Variant& d, const char* op) {
        return (d.isEmpty() || d.isNull()) ? QString() : u'(' + column + QLatin1String(op) + sqlDateTime(d) + u')';
    };
    return SqlAnd(bound(from, " >="), bound(to, " <="));
}

QString sqlWheelCondition(const QString& column, const QString& quotedList)
{
    QString condition;
    if (!quotedList.isEmpty())
        for (const QString& item : quotedList.split(u','))
            if (!item.trimmed().isEmpty())
                condition = SqlOr(condition, column + u'=' + item);
    return condition.trimmed().isEmpty() ? QString() : u'(' + condition + u')';
}

Variant SAPEX(const Variant& value)
{
    try {
        if (!value.isText() || value.toText().trimmed().isEmpty())
            return value;
        return Variant(SAPEX(value.toText()));
    } catch (const std::exception& e) {
        LibLogError(QStringLiteral("mDB.SAPEX()"), e);
        return Variant();
    }
}

QString SAPEX(const QString& value) { return rt::sqlEscape(value); }

QString sqlDateTime(const Variant& date, const Variant& time)
{
    return LibTrap(QStringLiteral("mFunctions.sqlDateTime()"), QString(), [&] { return rt::sqlDateTimeText(date, time); });
}

QString SqlAnd(const QString& a, const QString& b)
{
    // No brackets are added: an operand that holds an OR must bring its own, or AND will bind
    // tighter than it.
    return (!a.isEmpty() && !b.isEmpty()) ? a + QStringLiteral(" AND ") + b : a + b;
}

QString SqlOr(const QString& a, const QString& b)
{
    return (!a.isEmpty() && !b.isEmpty()) ? a + QStringLiteral(" OR ") + b : a + b;
}

bool isWheelAlias(const QString& code)
{
    // Before the table is loaded its aliases are empty texts, which an empty code would otherwise
    // match.
    if (code.isEmpty())
        return false;
    // The match is exact in case, unlike gRuoteIndex, and wheel 12 is left out although the table
    // can hold it.
    for (int w = 1; w <= 11; ++w)
        if (gRuoteAlias()[w] == code)
            return true;
    return false;
}

bool isWheelList(const QString& list)
{
    if (list.trimmed().isEmpty())
        return true;
    // Items are not trimmed, so "BA, CA" fails on its second item, which starts with a blank.
    for (const QString& item : list.split(u','))
        if (!isWheelAlias(item))
            return false;
    return true;
}

QString quoteWheelList(const QString& list)
{
    if (list.trimmed().isEmpty())
        return {};
    QStringList quoted;
    for (QString item : list.split(u',')) {
        // One bad item refuses the whole list, so a caller never gets a condition on only part of
        // the wheels it asked for.
        if (!isWheelAlias(item))
            throw RtError(RtError::InvalidCall, QStringLiteral("Invalid procedure call or argument: '%1' is not a wheel").arg(item));
        quoted << u'\'' + SAPEX(item) + u'\'';
    }
    return quoted.join(u',');
}

QString FormatRuoteToSql(const QString& list, bool all)
{
    try {
        if (!all)
            return quoteWheelList(list);
        // With no table loaded the eleven aliases are empty, the joined text is ten commas, and
        // quoteWheelList refuses its first item; the result is then a log record and empty text.
        QStringList aliases;
        for (int w = 1; w <= 11; ++w)
            aliases << gRuoteAlias()[w];
        return quoteWheelList(aliases.join(u','));
    } catch (const std::exception& e) {
        LibLogError(QStringLiteral("mDB.FormatRuoteToSql()"), e);
        return {};
    }
}

QString DT_READ(const Variant& date, const Variant& time, const QString& defaultText, bool withSeconds)
{
    return LibTrap(QStringLiteral("mDB.DT_READ()"), QString(),
                   [&] { return rt::dateTimeDisplayText(date, time, defaultText, withSeconds); });
}

const std::array<QString, 13>& gRuoteAlias() { return table().alias; }

int gRuoteIndex(const QString& alias)
{
    const auto& index = table().index;
    if (!index)
        throw RtError(RtError::InvalidCall, QStringLiteral("Invalid procedure call or argument: the wheel table is not loaded"));
    auto it = index->constFind(alias.toUpper());
    if (it == index->constEnd())
        throw RtError(RtError::InvalidCall, QStringLiteral("Invalid procedure call or argument: unknown wheel '%1'").arg(alias));
    return *it;
}

bool wheelTableLoaded() { return table().index.has_value(); }

// Assigning in place clears aliases and index together, and references handed out by gRuoteAlias
// stay valid.
void resetWheelTable() { table() = WheelTable{}; }

bool PreloadRuoteAlias(cConnectionDB& connection)
{
    ado::RecordsetPtr rs;
    if (!connection.rsOpen(rs, QStringLiteral("SELECT enumeratore,enumeratoreBit,ruotaAlias FROM ruote")))
        return false;
    try {
        // When ruote has no rows the table stays as it was and the result is still true;
        // wheelTableLoaded tells whether there is one.
        if (!rs->EOF_()) {
            WheelTable& t = table();
            // A fresh index lets a reload pass the duplicate check below, which would otherwise
            // meet the aliases of the previous load.
            t.index = QHash<QString, int>();
            while (!rs->EOF_()) {
                const int n = rs->value(QStringLiteral("enumeratore")).toInt();
                const QString alias = rs->value(QStringLiteral("ruotaAlias")).toText();
                // This check also guards the write to t.alias[n], whose last index is 12.
                if (n < 1 || n > 12)
                    throw RtError::standard(RtError::SubscriptOutOfRange);
                if (t.index->contains(alias.toUpper()))
                    throw RtError(457, QStringLiteral("This key is already associated with an element of this collection"));
                t.alias[n] = alias;
                t.index->insert(alias.toUpper(), n);
                rs->MoveNext();
            }
        }
        connection.rsClose(rs);
        return true;
    } catch (const std::exception& e) {
        LibLogError(QStringLiteral("mPrecarica.PreloadRuoteAlias()"), e);
        return false;
    }
}

bool isNumberList(const QString& list)
{
    // At least one number is required: "1, 25 ,90" matches, while empty text and "1,,2" do not.
    static const QRegularExpression re(QStringLiteral(R"(^\s*\d+\s*(,\s*\d+\s*)*$)"));
    return re.match(list).hasMatch();
}

std::optional<int> readWholeNumber(const QString& text)
{
    const QString t = text.trimmed();
    // Nine digits reach at most 999999999, which fits an int, so toInt below cannot overflow.
    if (t.isEmpty() || t.size() > 9)
        return std::nullopt;
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return t.toInt();
}

std::optional<drawrule::Numbers> readDraw(const QStringList& fields)
{
    if (fields.size() != 5)
        return std::nullopt;
    // The views point into these byte arrays, which must therefore live until the draw rule has
    // read them.
    std::array<QByteArray, 5> bytes;
    std::array<std::string_view, 5> views;
    for (size_t i = 0; i < 5; ++i) {
        bytes[i] = fields[qsizetype(i)].toUtf8();
        views[i] = std::string_view(bytes[i].constData(), size_t(bytes[i].size()));
    }
    return drawrule::readDraw(views);
}

std::optional<QString> sqlNumberList(const QString& list)
{
    // Only a truly empty list gives empty text; one made of blanks goes on to readWholeNumber and
    // gives nothing.
    if (list.isEmpty())
        return QString();
    QStringList out;
    for (const QString& item : list.split(u',')) {
        const std::optional<int> n = readWholeNumber(item);
        if (!n)
            return std::nullopt;
        // Writing the parsed value back normalises it: "07, 12" becomes "7,12".
        out << QString::number(*n);
    }
    return out.join(u',');
}

} // namespace tessaro
