/*
 * Reads the draws of the last 730 days newest first and keeps, for a wheel and number, only the
 * first time the pair turns up, which is its latest outing. LoadTabelloneAnalitico needs a
 * connector from setActiveConnection and replaces the whole board; the getters then read it by
 * position through row(). Rows come out in order of growing delay, and a number not drawn in the
 * period appears in none.
 */
#include "cTabAnalytics.h"
#include "RuoteNumeri.h"
#include "TessaroSql.h"
#include "connector/cConnectionDB.h"
#include "liblog/LibLogError.h"
#include "runtime/Clock.h"
#include "runtime/Yield.h"

using namespace tessaro;

std::shared_ptr<cConnectionDB> cTabAnalytics::ActiveConnection() const { return m_connection; }

void cTabAnalytics::setActiveConnection(std::shared_ptr<cConnectionDB> connection)
{
    m_connection = std::move(connection);
    if (m_connection && m_connection->State() == 1)
        PreloadRuoteAlias(*m_connection);
}

// Valid positions run from 0 to nItems - 1; anything else gives null, which the getters turn into
// a neutral value.
const cTabAnalytics::TabelloneRow* cTabAnalytics::row(qint16 Index) const
{
    if (Index < 0 || Index > nItems - 1 || Index >= qint16(arrTabellone.size()))
        return nullptr;
    return &arrTabellone[Index];
}

QString cTabAnalytics::GetNumeriByIndex(qint16 Index) const
{
    const TabelloneRow* r = row(Index);
    return r ? r->Numeri : QString();
}

QString cTabAnalytics::GetRuotaByIndex(qint16 Index) const
{
    const TabelloneRow* r = row(Index);
    return r ? r->Ruota : QString();
}

qint16 cTabAnalytics::GetERuotaByIndex(qint16 Index) const
{
    const TabelloneRow* r = row(Index);
    return r ? r->ERuota : 0;
}

// A 0 is ambiguous: it answers a bad Index, but is also the true delay of numbers drawn on the
// newest date.
qint16 cTabAnalytics::GetRitardoByIndex(qint16 Index) const
{
    const TabelloneRow* r = row(Index);
    return r ? r->Ritardo : 0;
}

void cTabAnalytics::LoadTabelloneAnalitico(const Variant&, const Variant&)
{
    nItems = 0;
    arrTabellone.clear();
    try {
        const QDate start = rt::today().addDays(-730);
        const QString sql = QStringLiteral("SELECT dtEstr,ruota,estr1,estr2,estr3,estr4,estr5 FROM STORICO ")
            + QStringLiteral("WHERE estr1 >0 AND estr2 >0 AND estr3 >0 AND estr4 >0 AND estr5 >0 AND dtEstr >=")
            + sqlDateTime(Variant(start)) + QStringLiteral(" ORDER BY dtEstr DESC");
        if (!m_connection)
            throw RtError::standard(RtError::ObjectNotSet);
        ado::RecordsetPtr rs;
        if (!m_connection->rsOpen(rs, sql))
            return;
        std::optional<TabRuoteNumeri<qint16>> placedAt;
        FillRuoteNumeri(placedAt, -1);
        // Lies outside the period, so the first row counts as a new date and moves drawIndex from
        // -1 to 0.
        Variant previousDate(QDate(1900, 1, 1));
        qint16 drawIndex = -1;
        qint32 placed = 0;
        std::vector<TabelloneRow> rows;
        if (rs->EOF_())
            return;
        const int colDate = columnOf(*rs, QStringLiteral("dtEstr"));
        const int colRuota = columnOf(*rs, QStringLiteral("ruota"));
        const auto colEstr = numberColumnsOf(*rs);
        WheelLookup wheelOf;
        while (!rs->EOF_()) {
            const Variant date = rs->value(colDate);
            const QString alias = rs->value(colRuota).toText();
            const int wheel = wheelOf(alias);
            // The ORDER BY keeps rows of one date together, so the index counts dates across all
            // wheels: 10 March, 10 March, 8 March give 0, 0, 1.
            if (!(date == previousDate)) {
                drawIndex = toShort(qint32(drawIndex) + 1);
                previousDate = date;
            }
            QString numbers;
            for (int i = 0; i < 5; ++i) {
                const int n = rs->value(colEstr[i]).toInt();
                // -1 marks a number not yet met on this wheel. If newer draws placed 12 and 7, the
                // row 5, 12, 40, 7, 88 yields "5.40.88".
                qint16& cell = cellOf(*placedAt, wheel, n);
                if (cell == -1) {
                    cell = drawIndex;
                    ++placed;
                    if (!numbers.isEmpty())
                        numbers += u'.';
                    numbers += QString::number(n);
                }
            }
            if (!numbers.isEmpty())
                rows.push_back({date.toDate(), numbers, drawIndex, alias, qint16(wheel)});
            rs->MoveNext();
            if (placed == 990)
                break;
            rt::yieldToEventLoop();
        }
        m_connection->rsClose(rs);
        // The board is filled only here, so getters called during a yield see it empty.
        nItems = toShort(qint64(rows.size()));
        arrTabellone = std::move(rows);
    } catch (const std::exception& e) {
        nItems = 0;
        arrTabellone.clear();
        LibLogError(QStringLiteral("cTabAnalytics.LoadTabelloneAnalitico()"), e);
    }
}
