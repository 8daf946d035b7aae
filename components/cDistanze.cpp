/*
 * Builds the list of gaps between the draws where a set of numbers came out, by merging two
 * date-ordered readings in memory: the draws of a period and the archive rows with enough matching
 * numbers. A load clears the list, builds both statements, walks the draws while counting those
 * without a match, and appends one record per match plus a closing record for the draws left over.
 * The statistics are then computed from the finished list, so they belong after the load. The
 * getters read through one bounds check, and positions start at 1.
 */
#include "cDistanze.h"
#include "KeptDrawDates.h"
#include "TessaroSql.h"
#include "connector/cConnectionDB.h"
#include "liblog/LibLogError.h"
#include "runtime/Dates.h"
#include "runtime/RtError.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>

using tessaro::dateOf;

cDistanze::cDistanze() { ResetDistanze(); }

// Leaves m_connection alone, so clearing the results does not detach the object from its database.
void cDistanze::ResetDistanze()
{
    m_itemCount = 0;
    m_avgDistance = m_avgDistanceDays = 0;
    m_minDistance = m_maxDistance = m_minDistanceDays = m_maxDistanceDays = 0;
    m_list.clear();
    m_sortAsc = false;
}

// The reference points into m_list and is good only until the next load clears it; the public
// getters return values instead.
const cDistanze::OutingRecord& cDistanze::record(int Index) const
{
    // The zero count needs its own test: the list then has no position 0 either, and Index 0 would
    // pass the other two. With 3 items the list has 4 entries, so Index 3 is the last valid one.
    if (m_itemCount == 0 || Index < 0 || Index > m_itemCount)
        throw RtError::standard(RtError::SubscriptOutOfRange);
    return m_list[size_t(Index)];
}

int cDistanze::Distance(int Index) const { return record(Index).Distance.toInt(); }
Variant cDistanze::DatePrec(int Index) const { return record(Index).DatePrec; }
Variant cDistanze::DateLast(int Index) const { return record(Index).DateLast; }
Variant cDistanze::DateDiff(int Index) const { return record(Index).DateDiff; }
QString cDistanze::Ruota(int Index) const { return record(Index).Ruota; }
Variant cDistanze::combinazione(int Index) const { return record(Index).combinazione; }
Variant cDistanze::ConcorsoNumero(int Index) const { return record(Index).ConcorsoNumero; }

// Keeps position equal to the index in m_list, and m_list one entry longer than m_itemCount, which
// the bounds check in record() relies on.
void cDistanze::append(OutingRecord r)
{
    if (m_list.empty())
        m_list.emplace_back(); // position 0: the empty record
    r.position = ++m_itemCount;
    m_list.push_back(std::move(r));
}

Variant cDistanze::GetMinDateStorico()
{
    return LibTrap(QStringLiteral("cDistanze.GetMinDateStorico()"), Variant(), [&] {
        if (!m_connection)
            throw RtError::standard(RtError::ObjectNotSet);
        ado::RecordsetPtr rs;
        if (!m_connection->rsOpen(rs, QStringLiteral("SELECT min(dtEstr)as dmin FROM Storico")))
            return Variant();
        Variant result;
        // An aggregate without GROUP BY gives one row even for an empty table, so the result is
        // then the Null of that row.
        if (!rs->EOF_())
            result = rs->value(QStringLiteral("dmin"));
        m_connection->rsClose(rs);
        return result;
    });
}

// Statistics run after loadDistanze has caught its own errors, so they cover whatever records were
// appended. An Overflow thrown by CalcDistanceStats is outside that catch and reaches the caller.
void cDistanze::LoadDistanze(const QString& sNum, short combinazioneTipo, const QString& sRuote, const Variant& dtDa,
                             const Variant& dtA, bool& bTutteLeEstrazioni, bool bTutteLeRuote, bool bSortASC)
{
    m_sortAsc = bSortASC;
    loadDistanze(sNum, combinazioneTipo, sRuote, dtDa, dtA, bTutteLeEstrazioni, bTutteLeRuote, bSortASC);
    CalcDistanceStats();
}

void cDistanze::loadDistanze(const QString& sNum, short combinazioneTipo, const QString& sRuote, const Variant& dtDa,
                             const Variant& dtA, bool& bTutteLeEstrazioni, bool bTutteLeRuote, bool asc)
{
    m_itemCount = 0;
    m_list.clear();
    // Cleared first so that an early return leaves no count from a previous load.
    m_drawDatesRead.reset();
    ado::RecordsetPtr rs;
    try {
        // Changes the caller's variable, and also decides below whether the wheel list is looked
        // at.
        if (sNum.isEmpty())
            bTutteLeEstrazioni = true;
        using namespace tessaro;
        const QString dateCondition = sqlDateRange(QStringLiteral("sto.dtEstr"), dtDa, dtA);

        // Numbers reach the statement only as whole numbers, wheels only as wheels of the table;
        // any other list ends the load like a statement that cannot be opened.
        const std::optional<QString> N = sqlNumberList(sNum);
        if (!N)
            return;
        QString wheelCondition;
        if (!(bTutteLeEstrazioni && bTutteLeRuote)) {
            // A refused list (logged by the quoting) loads nothing: an empty condition means all wheels.
            const QString quoted = FormatRuoteToSql(sRuote, false);
            if (quoted.isEmpty() && !sRuote.trimmed().isEmpty())
                return;
            wheelCondition = sqlWheelCondition(QStringLiteral("ruota"), quoted);
        }
        // The wheel restriction goes only into the hit query. The draws are limited by date alone,
        // so a distance counts every draw of the period, whichever wheels were chosen.
        const QString matchCondition = SqlAnd(dateCondition, wheelCondition);
        const QString O = asc ? QStringLiteral("ASC") : QStringLiteral("DESC");
        // Threshold of the HAVING below. The UNION ALL yields a row's id once for each of its five
        // columns whose number is in the list, so the count is the number of matches. For the list
        // 12,40,88 a row 5,12,33,40,71 yields its id twice and passes with k = 2, not with 3.
        const QString k = QString::number(combinazioneTipo);

        // The outings are the draw dates of the range (R1) left-joined on the date to the hit rows
        // grouped by wheel (R2). Each side is read once in its own statement, R1 taken from the
        // kept draw dates when they answer as it would, and the join is made here: one statement
        // joining them costs several times the two reads.
        QString r2 = QStringLiteral("SELECT sto.ruota,sto.dtEstr,sto.concorsoNumero,s2.numeriTrovati FROM storico AS sto inner join(SELECT s1.id, s1.numeriTrovati ")
            + QStringLiteral("From (SELECT s.id, Count(*) AS numeriTrovati FROM ")
            + QStringLiteral("(SELECT id from storico where estr1 IN(") + *N
            + QStringLiteral(") Union All SELECT id from storico where ") + QStringLiteral("estr2 IN(") + *N
            + QStringLiteral(") Union All SELECT id from storico where estr3 IN(") + *N + QStringLiteral(") ")
            + QStringLiteral("Union All SELECT id from storico where estr4 IN(") + *N
            + QStringLiteral(") Union All SELECT id from storico ") + QStringLiteral("where estr5 IN(") + *N
            + QStringLiteral("))AS s ")
            + QStringLiteral("GROUP BY s.id Having (Count(s.id) >=") + k + QStringLiteral("))as s1)as s2 on sto.id = s2.id ");
        if (!matchCondition.trimmed().isEmpty())
            r2 += QStringLiteral(" WHERE ") + matchCondition;
        // The grouping folds rows with equal date, wheel, match count and concorsoNumero into one
        // hit.
        r2 += QStringLiteral("Group by dtestr,ruota,numeritrovati,concorsoNumero ORDER BY sto.dtEstr ") + O;

        if (!m_connection)
            throw RtError::standard(RtError::ObjectNotSet);
        std::vector<std::optional<QDate>> draws; // R1: the date of each row, none when unreadable
        int dates = 0;
        bool readable = true;
        // Shared by both sources of draws. Equal dates must arrive next to each other: a date
        // under two concorsoNumero values adds two draws but only one to `dates`.
        auto take = [&](const std::optional<QDate>& d) {
            readable = readable && d;
            if (draws.empty() || !(d && draws.back() && *d == *draws.back()))
                ++dates;
            draws.push_back(d);
        };
        if (const auto kept = KeptDrawDates::between(m_connection.get(), dtDa, dtA)) { // R1 without its statement
            const auto days = kept->days();
            if (days.empty())
                return;
            draws.reserve(days.size());
            // The kept days run newest first, so ascending order walks them backwards.
            if (asc)
                std::for_each(days.rbegin(), days.rend(), [&](qint64 day) { take(QDate::fromJulianDay(day)); });
            else
                std::for_each(days.begin(), days.end(), [&](qint64 day) { take(QDate::fromJulianDay(day)); });
        } else {
            QString r1 = QStringLiteral("SELECT DISTINCT sto.concorsoNumero,sto.dtEstr FROM storico as sto ");
            if (!dateCondition.trimmed().isEmpty())
                r1 += QStringLiteral(" WHERE ") + dateCondition;
            r1 += QStringLiteral(" ORDER BY sto.dtEstr ") + O;
            if (!m_connection->rsOpen(rs, r1))
                return;
            if (rs->EOF_()) {
                m_connection->rsClose(rs);
                return;
            }
            draws.reserve(size_t(rs->RecordCount()));
            for (; !rs->EOF_(); rs->MoveNext())
                take(dateOf(rs->value(1)));
            m_connection->rsClose(rs);
        }

        // Holds the date twice: parsed for sorting and matching, and as read for the record.
        struct Hit {
            QDate date;
            Variant dtEstr;
            QString ruota;
            Variant concorso;
            Variant trovati;
        };
        std::vector<Hit> hits; // R2 rows with a readable date
        ado::RecordsetPtr rh;
        if (!m_connection->rsOpen(rh, r2))
            return;
        for (; !rh->EOF_(); rh->MoveNext()) {
            const Variant v = rh->value(1);
            // A row without a readable date could match no draw, so it is dropped here.
            if (const std::optional<QDate> d = v.isNull() ? std::nullopt : dateOf(v))
                hits.push_back({*d, v, rh->value(0).toText(), rh->value(2), rh->value(3)});
        }
        m_connection->rsClose(rh);
        // The join lists the wheels of one date in the order of their aliases.
        std::stable_sort(hits.begin(), hits.end(), [asc](const Hit& a, const Hit& b) {
            // Dates must follow the same direction as `draws`, or the single forward pass below
            // would miss hits. Wheels are ascending in both directions.
            if (a.date != b.date)
                return asc ? a.date < b.date : a.date > b.date;
            return a.ruota.compare(b.ruota) < 0;
        });
        if (readable)
            m_drawDatesRead = dates;

        // g counts the draws since the last outing, p is that outing's date as text, and j is the
        // first hit not yet passed.
        int g = 0;
        QString p = NoDate;
        size_t j = 0;
        for (const std::optional<QDate>& d0 : draws) {
            // An unreadable date still was a draw, so it lengthens the gap.
            if (!d0) {
                ++g;
                continue;
            }
            // Skips hits whose date lies before the current draw in walking order; j never moves
            // back.
            while (j < hits.size() && (asc ? hits[j].date < *d0 : hits[j].date > *d0))
                ++j;
            if (j == hits.size() || hits[j].date != *d0) {
                ++g;
                continue;
            }
            // Uses its own index and leaves j on the first hit of the date, so a second draw with
            // the same date lists these hits again, as a join would.
            for (size_t h = j; h < hits.size() && hits[h].date == *d0; ++h) {
                const Variant& outingDate = hits[h].dtEstr;
                const QDate d1 = hits[h].date;
                OutingRecord r;
                r.Distance = g;
                // DatePrec is the older end of the gap and DateLast the newer one in both
                // directions; walking newest first, the outing just found is the older end.
                if (asc) {
                    r.DateLast = outingDate;
                    r.DatePrec = p;
                } else {
                    r.DatePrec = outingDate;
                    r.DateLast = p;
                }
                // The first outing has no neighbour yet, so it gets the placeholder. Otherwise the
                // subtraction is turned so that days are not negative: 2 and 6 January give 4
                // either way.
                if (p != NoDate) {
                    const QDate prev = *rt::readDate(p);
                    r.DateDiff = asc ? int(prev.daysTo(d1)) : int(d1.daysTo(prev));
                } else {
                    r.DateDiff = NoValue;
                }
                r.Ruota = hits[h].ruota;
                r.ConcorsoNumero = hits[h].concorso;
                r.combinazione = hits[h].trovati;
                append(std::move(r));
                // A further wheel on the same date therefore gets distance 0 and 0 days.
                g = 0;
                p = outingDate.toText();
            }
        }
        // Closing record for draws after the last outing in walking order; there is none when the
        // last draw was an outing. With no hits at all it is the only record, holding the number
        // of draws and NoDate on both sides.
        if (g > 0) {
            OutingRecord r;
            r.Distance = g;
            r.DatePrec = asc ? Variant(p) : Variant(NoDate);
            r.DateLast = asc ? Variant(NoDate) : Variant(p);
            r.DateDiff = NoValue;
            r.Ruota = NoValue;
            r.ConcorsoNumero = NoValue;
            r.combinazione = NoValue;
            append(std::move(r));
        }
    } catch (const std::exception& e) {
        LibLogError(asc ? QStringLiteral("cDistanze.LoadDistanzeASC()") : QStringLiteral("cDistanze.LoadDistanzeDESC()"), e);
    }
}

// With hits at draws 3, 4 and 6 of 7, the distances are 2, 0, 1 and a closing 1: average 1,
// minimum 0, maximum 2. The closing record counts here, but not in the day figures.
void cDistanze::CalcDistanceStats()
{
    if (m_itemCount == 0)
        return;
    qint64 sumDist = 0, sumDays = 0;
    int minDist = 0, maxDist = 0, minDays = 0, maxDays = 0, count = 0;
    for (int i = 1; i <= m_itemCount; ++i) {
        const OutingRecord& r = m_list[size_t(i)];
        const int dist = r.Distance.toInt();
        sumDist += dist;
        // Records with the NoValue text are left out, so the days are divided by their own count;
        // in that example only two records have days.
        if (r.DateDiff.isNumber()) {
            const int days = r.DateDiff.toInt();
            sumDays += days;
            // The first value seeds the minimum, as the initial 0 would otherwise always win.
            minDays = count == 0 ? days : std::min(minDays, days);
            maxDays = std::max(maxDays, days);
            ++count;
        }
        minDist = i == 1 ? dist : std::min(minDist, dist);
        maxDist = std::max(maxDist, dist);
    }
    // The sums are 64-bit so that exceeding the int range can be detected and raised as an error
    // before any statistic is assigned.
    if (sumDist > INT_MAX || sumDays > INT_MAX)
        throw RtError::standard(RtError::Overflow);
    m_avgDistance = float(double(sumDist) / m_itemCount);
    m_avgDistanceDays = count > 0 ? float(double(sumDays) / count) : 0.0f;
    m_minDistance = minDist;
    m_maxDistance = maxDist;
    m_minDistanceDays = minDays;
    m_maxDistanceDays = maxDays;
}
