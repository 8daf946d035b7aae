/*
 * Supports scans that fill wheel by number tables: it creates the tables, turns wheel arguments
 * and row aliases into wheel numbers, narrows values and finds columns. Alias lookups end in
 * gRuoteIndex, so the wheel table must be loaded before them.
 */
#include "RuoteNumeri.h"
#include "TessaroSql.h"
#include "runtime/Numbers.h"
#include "runtime/RtError.h"

namespace tessaro {

void FillRuoteNumeri(std::optional<TabRuoteNumeri<qint16>>& table, qint16 value)
{
    table.emplace();
    for (auto& wheel : *table)
        wheel.fill(value);
}

void FillRuoteNumeriSng(std::optional<TabRuoteNumeri<float>>& table, qint16 value)
{
    table.emplace();
    for (auto& wheel : *table)
        wheel.fill(float(value));
}

int wheelFromArg(const Variant& ruota)
{
    if (ruota.isNumber())
        return ruota.toInt();
    // The text "3" gives wheel 3 without a range check here; cellOf refuses a wheel outside 1..11.
    if (ruota.isText() && rt::readStrict(ruota.toText()))
        return ruota.toInt();
    return gRuoteIndex(ruota.toText());
}

int WheelLookup::operator()(const QString& alias)
{
    // The comparison is exact, so two spellings of one alias that differ in case take two entries.
    for (int i = 0; i < m_count; ++i)
        if (m_known[i].alias == alias)
            return m_known[i].wheel;
    // An unknown alias throws here, before anything is remembered. Once all 12 entries are taken,
    // further aliases are still resolved, one table lookup per call.
    const int wheel = gRuoteIndex(alias);
    if (m_count < int(m_known.size()))
        m_known[m_count++] = {alias, wheel};
    return wheel;
}

qint16 toShort(qint64 v)
{
    if (v < -32768 || v > 32767)
        throw RtError::standard(RtError::Overflow);
    return qint16(v);
}

} // namespace tessaro

namespace tessaro {
std::optional<QStringList> quotedWheels(const QString& list)
{
    const QString quoted = FormatRuoteToSql(list, false);
    // FormatRuoteToSql returns empty text both for a blank list and for a refused one; only the
    // refused one had content.
    if (quoted.isEmpty() && !list.trimmed().isEmpty())
        return std::nullopt;
    QStringList pieces;
    for (const QString& piece : quoted.split(u','))
        if (!piece.trimmed().isEmpty())
            pieces << piece;
    return pieces;
}
} // namespace tessaro

namespace tessaro {
int columnOf(const ado::Recordset& rs, const QString& name)
{
    const int i = rs.columnIndex(name);
    if (i < 0)
        throw RtError(3265, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    return i;
}

std::array<int, 5> numberColumnsOf(const ado::Recordset& rs)
{
    std::array<int, 5> cols;
    for (int i = 0; i < 5; ++i)
        cols[i] = columnOf(rs, QStringLiteral("estr") + QString::number(i + 1));
    return cols;
}
} // namespace tessaro
