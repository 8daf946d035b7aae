#include "KeptDrawDates.h"
#include "ArchiveMark.h"
#include "connector/cConnectionDB.h"
#include "ado/Recordset.h"
#include "runtime/SqlText.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace tessaro {

namespace {

struct DrawDates {
    ArchiveMark mark;
    bool usable = false;
    std::vector<qint64> days; // Julian days, newest first
};

std::mutex g_drawDatesLock;
std::shared_ptr<const DrawDates> g_drawDates;

std::shared_ptr<const DrawDates> readDrawDates(ado::Connection& cn, const ArchiveMark& mark)
{
    auto out = std::make_shared<DrawDates>();
    out->mark = mark;
    try {
        ado::Recordset rs;
        rs.setCursorLocation(3);
        // The dates as stored, so that only the stored form counts.
        rs.Open(QStringLiteral("SELECT DISTINCT concorsoNumero,+dtEstr FROM storico ORDER BY dtEstr DESC"), cn);
        for (; !rs.EOF_(); rs.MoveNext()) {
            const std::optional<QDate> date = rt::storedDate(rs.value(1));
            if (!date)
                return out;
            out->days.push_back(date->toJulianDay());
        }
        out->usable = true;
    } catch (const std::exception&) {
        // The caller's own statement runs instead and reports what fails.
    }
    if (!out->usable)
        out->days = {};
    return out;
}

// The day of a bound as the date range puts it into SQL: none for no bound, nothing when it is
// not a plain 'YYYY-MM-DD' date.
std::optional<std::optional<qint64>> boundDay(const Variant& d)
{
    if (d.isEmpty() || d.isNull())
        return std::optional<qint64>();
    const std::optional<qint64> day = rt::sqlDateDay(d);
    if (!day)
        return std::nullopt;
    return std::optional<qint64>(*day);
}

} // namespace

std::optional<KeptDrawDates> KeptDrawDates::between(cConnectionDB* connection, const Variant& from, const Variant& to)
{
    const ado::ConnectionPtr cn = connection ? connection->activeConnection() : nullptr;
    if (!cn || !cn->State())
        return std::nullopt;
    const auto lo = boundDay(from), hi = boundDay(to);
    if (!lo || !hi)
        return std::nullopt;
    const ArchiveMark mark = ArchiveMark::of(*cn);
    std::shared_ptr<const DrawDates> dates;
    {
        const std::lock_guard<std::mutex> lock(g_drawDatesLock);
        dates = g_drawDates;
    }
    if (!dates || !(dates->mark == mark)) {
        dates = readDrawDates(*cn, mark);
        const std::lock_guard<std::mutex> lock(g_drawDatesLock);
        g_drawDates = dates;
    }
    if (!dates->usable)
        return std::nullopt;
    // Newest first: the dates on or before `to`, down to `from`.
    auto first = dates->days.cbegin(), last = dates->days.cend();
    if (*hi)
        first = std::partition_point(first, last, [&](qint64 day) { return day > **hi; });
    if (*lo)
        last = std::partition_point(first, last, [&](qint64 day) { return day >= **lo; });
    KeptDrawDates kept;
    kept.m_keep = dates;
    kept.m_days = {dates->days.data() + (first - dates->days.cbegin()), size_t(last - first)};
    return kept;
}

} // namespace tessaro
