/*
 * Fills three wheel-by-number tables from the archive (delays, outing counts, outing percentages)
 * and builds a 90-slot ranked list beside each. A load first resets its table, then turns the
 * period and wheel list into SQL conditions, reads the rows and stores the ranked list only after
 * the scan has ended. An early return or a failure therefore leaves the previous ranked list in
 * place beside a reset or partly filled table. The getters only read these members, so the
 * matching load has to run before them.
 */
#include "cFrequenza.h"
#include "OutingCounts.h"
#include "TessaroSql.h"
#include "connector/cConnectionDB.h"
#include "liblog/LibLogError.h"
#include "runtime/Yield.h"

using namespace tessaro;

namespace {
const QString kNotLoaded = QStringLiteral("Subscript out of range: the table has not been loaded");

template <class T>
const T& existing(const std::optional<T>& t)
{
    if (!t)
        throw RtError(RtError::SubscriptOutOfRange, kNotLoaded);
    return *t;
}
} // namespace

std::shared_ptr<cConnectionDB> cFrequenza::ActiveConnection() const { return m_connection; }

// A closed or null connector is kept too, but the wheel table is then not reloaded; a null one
// fails only when a load calls connection().
void cFrequenza::setActiveConnection(std::shared_ptr<cConnectionDB> connection)
{
    m_connection = std::move(connection);
    if (m_connection && m_connection->State() == 1)
        PreloadRuoteAlias(*m_connection);
}

cConnectionDB& cFrequenza::connection() const
{
    if (!m_connection)
        throw RtError::standard(RtError::ObjectNotSet);
    return *m_connection;
}

// An empty string is a valid result, meaning no bound and no wheel limit, so callers put WHERE or
// AND in front only when it is non-empty.
std::optional<QString> cFrequenza::filterOf(const Variant& dtDa, const Variant& dtA, const QString& sRuote, bool frequency)
{
    const auto aliases = quotedWheels(sRuote);
    if (!aliases)
        return std::nullopt;
    QString wheels;
    if (frequency) {
        for (const QString& alias : *aliases)
            wheels = SqlOr(wheels, QStringLiteral("st.ruota IN(") + alias + u')');
        // AND binds tighter than OR: without the parentheses the date bounds would restrict only
        // one of several wheels.
        if (!wheels.isEmpty())
            wheels = u'(' + wheels + u')';
    } else {
        wheels = sqlWheelCondition(QStringLiteral("ruota"), aliases->join(u','));
    }
    return SqlAnd(sqlDateRange(frequency ? QStringLiteral("st.dtEstr") : QStringLiteral("dtEstr"), dtDa, dtA), wheels);
}

// Scans newest first, so a number's delay is the count of its wheel's rows already passed when it
// is first met: first seen in the fourth row, it gets 3. Rows lacking any of the five numbers are
// filtered out and do not count.
void cFrequenza::LoadRitardi(const Variant& dtDa, const Variant& dtA, const QString& sRuote)
{
    try {
        Top top{};
        FillRuoteNumeri(tabRitardi, -1);
        auto& tab = *tabRitardi;
        const auto filter = filterOf(dtDa, dtA, sRuote, false);
        if (!filter)
            return;
        const QString sql = QStringLiteral("SELECT ruota,estr1,estr2,estr3,estr4,estr5 FROM STORICO ")
            + QStringLiteral("WHERE estr1 >0 AND estr2 >0 AND estr3 >0 AND estr4 >0 AND estr5 >0")
            + (filter->isEmpty() ? QString() : QStringLiteral(" AND ") + *filter) + QStringLiteral(" ORDER BY dtEstr DESC");
        cConnectionDB& cn = connection();
        ado::RecordsetPtr rs;
        if (!cn.rsOpen(rs, sql))
            return;
        const int colRuota = columnOf(*rs, QStringLiteral("ruota"));
        const auto colEstr = numberColumnsOf(*rs);
        std::array<qint32, 12> rowsOfWheel{};
        qint32 placed = 0;
        qint16 runningMax = 0;
        qint16 entries = 0;
        WheelLookup wheelOf;
        while (!rs->EOF_()) {
            const int wheel = wheelOf(rs->value(colRuota).toText());
            if (wheel < 1 || wheel > 11)
                throw RtError::standard(RtError::SubscriptOutOfRange);
            for (int i = 0; i < 5; ++i) {
                const int n = rs->value(colEstr[i]).toInt();
                qint16& cell = cellOf(tab, wheel, n);
                // Anything but -1 was set by a newer row, so an older outing must not overwrite
                // it.
                if (cell != -1)
                    continue;
                const qint16 delay = toShort(rowsOfWheel[wheel]);
                cell = delay;
                ++placed;
                // Only a delay above every earlier one enters the list, so ties and 0 stay out and
                // the largest stands first: delays met as 0, 2, 2, 5 leave the entries 5, 2.
                if (delay > runningMax) {
                    runningMax = delay;
                    // Shifts the entries one slot down, dropping the last, to free slot 0; going
                    // backward keeps an entry from being overwritten before it has moved.
                    std::move_backward(top.begin(), top.end() - 1, top.end());
                    top[0] = {qint16(n), qint16(wheel), delay};
                    entries = toShort(qint64(entries) + 1);
                }
            }
            // Counted after the five numbers, so that the newest row of a wheel yields delay 0.
            ++rowsOfWheel[wheel];
            rs->MoveNext();
            // 90 numbers on 11 wheels make 990 cells; once all are set, older rows cannot change
            // anything.
            if (placed == 990)
                break;
            rt::yieldToEventLoop();
        }
        cn.rsClose(rs);
        if (entries < 10)
            for (int i = entries; i < 90; ++i)
                top[i] = {-1, -1, -1};
        topRitardi = top;
    } catch (const std::exception& e) {
        LibLogError(QStringLiteral("cFrequenza.LoadRitardi()"), e);
    }
}

void cFrequenza::LoadFrequenti(const Variant& dtDa, const Variant& dtA, const QString& sRuote)
{
    try {
        Top top{};
        FillRuoteNumeri(tabFrequenze, 0);
        auto& tab = *tabFrequenze;
        const auto filter = filterOf(dtDa, dtA, sRuote, true);
        if (!filter)
            return;
        const auto rows = countOutings(connection(), filter->isEmpty() ? QString() : QStringLiteral(" WHERE ") + *filter);
        if (!rows)
            return;
        qint16 previous = 0;
        qint16 entries = 0;
        WheelLookup wheelOf;
        for (const OutingCount& row : *rows) {
            const int wheel = wheelOf(row.ruota.toText());
            const int n = row.estrazione.toInt();
            const qint16 count = toShort(row.num);
            cellOf(tab, wheel, n) = count;
            // A row enters the list only when its count differs from that of the row before:
            // counts 12, 12, 11 give two entries, the first 12 and the 11. The table still
            // receives every row.
            if (count != previous) {
                previous = count;
                if (entries < 90)
                    top[entries++] = {qint16(n), qint16(wheel), count};
            }
            rt::yieldToEventLoop();
        }
        for (int i = entries; i < 90; ++i)
            top[i] = {-1, -1, -1};
        topFrequenze = top;
    } catch (const std::exception& e) {
        LibLogError(QStringLiteral("cFrequenza.LoadFrequenti()"), e);
    }
}

// The percentage is outings over the distinct draw dates that match the same filter: 15 outings in
// 300 dates give 5. One divisor serves all wheels, however many rows each has.
void cFrequenza::LoadFrequenzaMedia(const Variant& dtDa, const Variant& dtA, const QString& sRuote)
{
    try {
        TopAVG top{};
        FillRuoteNumeriSng(tabFrequenzeAVG, 0);
        auto& tab = *tabFrequenzeAVG;
        const auto filter = filterOf(dtDa, dtA, sRuote, true);
        if (!filter)
            return;
        const QString where = filter->isEmpty() ? QString() : QStringLiteral(" WHERE ") + *filter;
        cConnectionDB& cn = connection();
        ado::RecordsetPtr rs;
        // Grouping returns one row per draw date, so the record count below counts dates rather
        // than wheel rows.
        if (!cn.rsOpen(rs, QStringLiteral("SELECT st.dtEstr From storico as st") + where + QStringLiteral(" GROUP BY st.dtEstr")))
            return;
        const qint16 dates = rs->EOF_() ? 0 : toShort(rs->RecordCount());
        cn.rsClose(rs);
        const auto rows = countOutings(cn, where);
        if (!rows)
            return;
        qint16 entries = 0;
        WheelLookup wheelOf;
        for (const OutingCount& row : *rows) {
            const int wheel = wheelOf(row.ruota.toText());
            const int n = row.estrazione.toInt();
            const qint64 count = row.num;
            // Tested inside the loop, so a period without outings ends normally, with a list of
            // zeros, instead of failing.
            if (dates == 0)
                throw RtError::standard(RtError::DivisionByZero);
            const float percent = float(double(count) / double(dates) * 100.0);
            cellOf(tab, wheel, n) = percent;
            // Unlike the other two lists, this one takes the first 90 rows in the order
            // countOutings delivers them, equal percentages included.
            if (entries < 90)
                top[entries++] = {qint16(n), qint16(wheel), percent};
            rt::yieldToEventLoop();
        }
        topFrequenzeAVG = top;
    } catch (const std::exception& e) {
        LibLogError(QStringLiteral("cFrequenza.LoadFrequenzaMedia()"), e);
    }
}

// After a load, -1 means the number was not met on that wheel in the period; 0 is either an outing
// in the wheel's newest row or a trapped failure.
qint32 cFrequenza::GetRitNum(qint16 Numero, const Variant& Ruota) const
{
    return LibTrap(QStringLiteral("cFrequenza.GetRitNum()"), qint32(0), [&] {
        const auto& tab = existing(tabRitardi);
        return qint32(cellOf(tab, wheelFromArg(Ruota), Numero));
    });
}

qint32 cFrequenza::GetFrqNum(qint16 Numero, const Variant& Ruota) const
{
    return LibTrap(QStringLiteral("cFrequenza.GetFrqNum()"), qint32(0), [&] {
        const auto& tab = existing(tabFrequenze);
        return qint32(cellOf(tab, wheelFromArg(Ruota), Numero));
    });
}

float cFrequenza::GetFrqNumAVG(qint16 Numero, const Variant& Ruota) const
{
    return LibTrap(QStringLiteral("cFrequenza.GetFrqNumAVG()"), 0.0f, [&] {
        const auto& tab = existing(tabFrequenzeAVG);
        return cellOf(tab, wheelFromArg(Ruota), Numero);
    });
}

// The index is tested before the list, so one outside 0..89 gives 0 without a log record even when
// nothing was loaded. The result type follows the field that `get` picks, which lets one body
// serve short and float fields.
template <class List, class Get>
auto cFrequenza::ranked(const char* label, qint16 Index, const std::optional<List>& list, Get get) const
    -> decltype(get((*list)[0]))
{
    using R = decltype(get((*list)[0]));
    if (Index < m_topFirst || Index > m_topLast)
        return R(0);
    return LibTrap(QString::fromLatin1(label), R(0), [&] { return get(existing(list)[Index]); });
}

qint16 cFrequenza::GetFrqTopTenERuotaAVG(qint16 Index) const
{
    return ranked("cFrequenza.GetFrqTopTenERuotaAVG()", Index, topFrequenzeAVG, [](const TopTenItemAVG& t) { return t.Ruota; });
}
qint16 cFrequenza::GetFrqTopTenNumeroAVG(qint16 Index) const
{
    return ranked("cFrequenza.GetFrqTopTenNumeroAVG()", Index, topFrequenzeAVG, [](const TopTenItemAVG& t) { return t.Numero; });
}
float cFrequenza::GetFrqTopTenAVG(qint16 Index) const
{
    return ranked("cFrequenza.GetFrqTopTenAVG()", Index, topFrequenzeAVG, [](const TopTenItemAVG& t) { return t.Valore; });
}
qint16 cFrequenza::GetRitTopTenERuota(qint16 Index) const
{
    return ranked("cFrequenza.GetRitTopTenERuota()", Index, topRitardi, [](const TopTenItem& t) { return t.Ruota; });
}
qint16 cFrequenza::GetRitTopTenNumero(qint16 Index) const
{
    return ranked("cFrequenza.GetRitTopTenNumero()", Index, topRitardi, [](const TopTenItem& t) { return t.Numero; });
}
qint16 cFrequenza::GetRitTopTen(qint16 Index) const
{
    return ranked("cFrequenza.GetRitTopTen()", Index, topRitardi, [](const TopTenItem& t) { return t.Valore; });
}
qint16 cFrequenza::GetFrqTopTenERuota(qint16 Index) const
{
    return ranked("cFrequenza.GetFrqTopTenERuota()", Index, topFrequenze, [](const TopTenItem& t) { return t.Ruota; });
}
qint16 cFrequenza::GetFrqTopTenNumero(qint16 Index) const
{
    return ranked("cFrequenza.GetFrqTopTenNumero()", Index, topFrequenze, [](const TopTenItem& t) { return t.Numero; });
}
qint16 cFrequenza::GetFrqTopTen(qint16 Index) const
{
    return ranked("cFrequenza.GetFrqTopTen()", Index, topFrequenze, [](const TopTenItem& t) { return t.Valore; });
}
