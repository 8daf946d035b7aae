// Loads of the frequency, board and gap-table classes on the whole shipped archive, as the
// windows run them. Prints the median of several runs, the peak resident memory of each and,
// where there is one, the limit: the same result computed from the archive already in memory,
// with the ratio of the two and whether the two results agree.
// Usage: bench_analytics_bench [archive.bin] [runs] [part of a name: only those loads]
#include "ArchiveInMemory.h"
#include "BenchSupport.h"
#include "HeapCount.h"
#include "components/TessaroSql.h"
#include "connector/cConnectionDB.h"
#include "components/cDistanze2.h"
#include "components/cFrequenza.h"
#include "components/cTabAnalytics.h"
#include "runtime/Clock.h"
#include "ado/Connection.h"
#include "ado/RowReader.h"

#include <sqlite3.h>
#include <time.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <span>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using bench::statusKiB;
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

int runs = 11;
std::string only;
long long heldAfterLoad = 0; // heap live when a measured load was done, its object still there

// Times `load` (peak memory growth too) and, when given, `limit`; `same` compares the results
// of one more run of each.
void measure(const char* name, const std::function<void()>& load, const std::function<void()>& limit = {},
             const std::function<bool()>& same = {})
{
    if (!only.empty() && std::string(name).find(only) == std::string::npos)
        return;
    std::vector<double> ms;
    long peakGrowth = 0;
    for (int i = 0; i < runs; ++i) {
        resetPeak();
        const long before = statusKiB("VmRSS");
        const auto t0 = std::chrono::steady_clock::now();
        load();
        const auto t1 = std::chrono::steady_clock::now();
        peakGrowth = std::max(peakGrowth, statusKiB("VmHWM") - before);
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    // One more run for the heap: its peak above what was live before, and what the object
    // held when the load was done (see onNew).
    const long long start = heap::live;
    heap::peak = start;
    heldAfterLoad = start;
    load();
    const double heapPeak = double(heap::peak - start) / 1048576.0, held = double(heldAfterLoad - start) / 1048576.0;
    char extra[160];
    std::snprintf(extra, sizeof extra, "min %8.2f ms  peak +%5.1f MiB  heap %6.2f MiB, held %6.2f MiB%s", ms.front(), peakGrowth / 1024.0,
                  heapPeak, held, !same ? "" : same() ? "  same" : "  DIFFERENT");
    if (limit)
        bench::printRatio(name, ms[ms.size() / 2], bench::medianMs(std::max(runs, 5), limit), extra);
    else
        std::printf("%-58s %9.2f ms   %s\n", name, ms[ms.size() / 2], extra);
    std::fflush(stdout);
}

// Times `load` and `limit` one after the other, run after run, so that a change of the machine's
// speed touches both alike. On a shared machine the time the thread is given is steadier than
// the clock: both are printed (medians), with the median of the runs' ratios of each.
void measureAlternating(const char* name, const std::function<void()>& load, const std::function<void()>& limit)
{
    if (!only.empty() && std::string(name).find(only) == std::string::npos)
        return;
    load();
    limit();
    auto cpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    auto wallMs = [] { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count(); };
    std::vector<double> wall[3], cpu[3]; // load, limit, ratio
    for (int i = 0; i < std::max(runs, 5); ++i) {
        const double w0 = wallMs(), c0 = cpuMs();
        load();
        const double w1 = wallMs(), c1 = cpuMs();
        limit();
        const double w2 = wallMs(), c2 = cpuMs();
        wall[0].push_back(w1 - w0), wall[1].push_back(w2 - w1), wall[2].push_back((w1 - w0) / (w2 - w1));
        cpu[0].push_back(c1 - c0), cpu[1].push_back(c2 - c1), cpu[2].push_back((c1 - c0) / (c2 - c1));
    }
    auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("%-58s %9.2f ms   limit %8.3f ms   ratio %6.2f;  thread time %.2f / %.2f ms, ratio %.2f\n", name, median(wall[0]),
                median(wall[1]), median(wall[2]), median(cpu[0]), median(cpu[1]), median(cpu[2]));
    std::fflush(stdout);
}

const char* const kWheels[] = {"BA", "CA", "FI", "GE", "MI", "NA", "PA", "RM", "TO", "VE", "RN"};

// Keeps the reads of the benchmark from being optimised away.
double sink = 0;

std::shared_ptr<cConnectionDB> cn;

// A measured load runs on a new object, as the windows make one per load.
template <class T, class Load>
std::function<void()> onNew(Load load)
{
    return [load] {
        T o;
        o.setActiveConnection(cn);
        load(o);
        heldAfterLoad = heap::live;
    };
}

// The gap loads of a window on one object told, as the window tells it, that it loads every wheel.
template <class Load>
std::function<void()> onWindow(Load load)
{
    return onNew<cDistanze2>([load](cDistanze2& d) {
        d.setLoadsEveryWheel(true);
        load(d);
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString source = argc > 1 && argv[1][0] ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(RUVELLO_ARCHIVE_DB_BENCH);
    if (argc > 2)
        runs = std::max(1, std::atoi(argv[2]));
    if (argc > 3)
        only = argv[3];
    QTemporaryDir dir;
    cn = bench::openArchiveCopy(dir, source);
    if (!cn)
        return 1;
    tessaro::PreloadRuoteAlias(*cn);
    ado::RecordsetPtr rs;
    cn->rsOpen(rs, QStringLiteral("SELECT max(dtEstr) AS d, count(*) AS n FROM storico"));
    const QDate newest = rs->value(0).toDate();
    std::printf("archive %s: %d rows, newest draw %s, %d runs each\n\n", qPrintable(source), rs->value(1).toInt(),
                qPrintable(newest.toString(Qt::ISODate)), runs);
    const Variant lastYearFrom(newest.addDays(-365));
    const Variant lastYearTo(newest);

    bench::ArchiveInMemory mem;
    if (!mem.load(source)) {
        std::fprintf(stderr, "cannot read the archive into memory\n");
        return 1;
    }

    // Frequencies: the counts and percentages of every number on every wheel.
    auto sameCounts = [&](bool average) {
        cFrequenza f;
        f.setActiveConnection(cn);
        average ? f.LoadFrequenzaMedia() : f.LoadFrequenti();
        int dates = 0;
        const auto tab = mem.frequenze(dates);
        for (int w = 1; w <= 11; ++w)
            for (int n = 1; n <= 90; ++n)
                if (average ? f.GetFrqNumAVG(qint16(n), w) != float(double(tab[w][n]) / double(dates) * 100.0)
                            : f.GetFrqNum(qint16(n), w) != tab[w][n])
                    return false;
        return true;
    };
    auto countLimit = [&] {
        int dates = 0;
        const auto tab = mem.frequenze(dates);
        sink += tab[1][1] + dates;
    };
    measure("cFrequenza LoadFrequenti, all wheels, whole archive", onNew<cFrequenza>([](cFrequenza& f) { f.LoadFrequenti(); }),
            countLimit, [&] { return sameCounts(false); });
    measure("cFrequenza LoadFrequenzaMedia, all wheels, whole archive",
            onNew<cFrequenza>([](cFrequenza& f) { f.LoadFrequenzaMedia(); }), countLimit, [&] { return sameCounts(true); });
    measure("cFrequenza LoadRitardi, all wheels, whole archive", onNew<cFrequenza>([](cFrequenza& f) { f.LoadRitardi(); }),
            [&] { sink += mem.ritardi()[1][1]; },
            [&] {
                cFrequenza f;
                f.setActiveConnection(cn);
                f.LoadRitardi();
                const auto tab = mem.ritardi();
                for (int w = 1; w <= 11; ++w)
                    for (int n = 1; n <= 90; ++n)
                        if (f.GetRitNum(qint16(n), w) != tab[w][n])
                            return false;
                return true;
            });
    measure("cFrequenza LoadRitardi, wheel RN, whole archive",
            onNew<cFrequenza>([](cFrequenza& f) { f.LoadRitardi(Variant(), Variant(), QStringLiteral("RN")); }));
    measure("cFrequenza LoadFrequenti, all wheels, last year",
            onNew<cFrequenza>([&](cFrequenza& f) { f.LoadFrequenti(lastYearFrom, lastYearTo); }));
    measure("cFrequenza LoadFrequenzaMedia, all wheels, last year",
            onNew<cFrequenza>([&](cFrequenza& f) { f.LoadFrequenzaMedia(lastYearFrom, lastYearTo); }));
    {
        rt::FixedClock clock(QDateTime(newest.addDays(1), QTime(12, 0)));
        measure("cTabAnalytics LoadTabelloneAnalitico", onNew<cTabAnalytics>([](cTabAnalytics& t) { t.LoadTabelloneAnalitico(); }));
    }

    // Gap lists: the library's loads against the same lists built from memory.
    auto gapLimit = [&](bool pairs, int wheel) { return [&mem, pairs, wheel] { sink += mem.gaps(pairs, wheel).values.size(); }; };
    // The window's twelve results: every wheel in its own rows, and all wheels in draw dates.
    auto windowLimit = [&](bool pairs) {
        return [&mem, pairs] { sink += mem.gaps(pairs, -1).values.size() + mem.gaps(pairs, 0).values.size(); };
    };
    // Every list of the window equal to the one built from memory.
    auto sameGaps = [&](bool pairs) {
        cDistanze2 d;
        d.setActiveConnection(cn);
        d.setLoadsEveryWheel(true);
        for (const char* w : kWheels)
            pairs ? d.LoadDistanze2Ambi(QString::fromLatin1(w)) : d.LoadDistanze1(QString::fromLatin1(w));
        pairs ? d.LoadDistanze2AmbiTutte() : d.LoadDistanze1Tutte();
        const auto perWheel = mem.gaps(pairs, -1), all = mem.gaps(pairs, 0);
        auto equal = [](std::span<const qint32> a, std::span<const qint32> b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); };
        for (int a = 1; a <= 90; ++a) {
            if (!pairs) {
                for (int w = 1; w <= 11; ++w)
                    if (!equal(d.GetDistanzeSingleNumber(a, w), perWheel.list((w - 1) * 90 + a - 1)))
                        return false;
                if (!equal(d.GetDistanzeSingleNumber(a), all.list(a - 1)))
                    return false;
                continue;
            }
            for (int b = a + 1; b <= 90; ++b) {
                const int p = (a - 1) * 90 - (a - 1) * a / 2 + (b - a - 1);
                for (int w = 1; w <= 11; ++w)
                    if (!equal(d.GetDistanzeAmbi(a, b, w), perWheel.list((w - 1) * 4005 + p)))
                        return false;
                if (!equal(d.GetDistanzeAmbi(a, b), all.list(p)))
                    return false;
            }
        }
        return true;
    };
    measure("cDistanze2 LoadDistanze1, one wheel (BA)", onNew<cDistanze2>([](cDistanze2& d) { d.LoadDistanze1(QStringLiteral("BA")); }),
            gapLimit(false, 1));
    measure("cDistanze2 LoadDistanze1Tutte", onNew<cDistanze2>([](cDistanze2& d) { d.LoadDistanze1Tutte(); }), gapLimit(false, 0));
    measure("distances window: 11 x LoadDistanze1 + Tutte (12 loads)", onWindow([](cDistanze2& d) {
        for (const char* w : kWheels)
            d.LoadDistanze1(QString::fromLatin1(w));
        d.LoadDistanze1Tutte();
    }), windowLimit(false), [&] { return sameGaps(false); });
    // One read of the archive: the period's statement stepped to its end, every value fetched
    // from it in place.
    static const char* const kPeriod = "SELECT ruota,estr1,estr2,estr3,estr4,estr5,dtEstr FROM storico ORDER BY dtEstr DESC";
    auto oneRead = [&] {
        sqlite3* db = cn->activeConnection()->handle();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, kPeriod, -1, &st, nullptr);
        qint64 sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum += sqlite3_value_bytes(sqlite3_column_value(st, 0)) + sqlite3_value_bytes(sqlite3_column_value(st, 6));
            for (int i = 1; i <= 5; ++i)
                sum += sqlite3_value_int64(sqlite3_column_value(st, i));
        }
        sqlite3_finalize(st);
        sink += double(sum);
    };
    measureAlternating("distances window: 12 loads against one read of the archive", onWindow([](cDistanze2& d) {
        for (const char* w : kWheels)
            d.LoadDistanze1(QString::fromLatin1(w));
        d.LoadDistanze1Tutte();
    }), oneRead);
    // The read the loads make, alone: the period's rows handed by the engine to a row function,
    // each value's storage class checked and what a load counts from kept, nothing counted.
    struct Kept {
        qint64 n[5];
        char code[8];
        char day[10];
    };
    std::vector<Kept> kept;
    kept.reserve(mem.rows.size());
    auto keptRead = [&] {
        kept.clear();
        ado::RowReader rs(*cn->activeConnection(), QStringLiteral("ruota,estr1,estr2,estr3,estr4,estr5,dtEstr"),
                          QString::fromLatin1(std::strstr(kPeriod, "FROM")), [&](const ado::RowReader::Row& row) {
                              Kept r{};
                              int at = 0;
                              std::string_view code, day;
                              if (row.integers(1, 5, r.n, at) == ado::RowReader::Integer && row.text(0, code) == ado::RowReader::Text
                                  && row.text(6, day) == ado::RowReader::Text) {
                                  std::memcpy(r.code, code.data(), std::min(sizeof r.code, code.size()));
                                  std::memcpy(r.day, day.data(), std::min(sizeof r.day, day.size()));
                                  kept.push_back(r);
                              }
                          });
        while (rs.atRow())
            rs.next();
        sink += double(kept.size());
    };
    measureAlternating("the loads' read alone, values kept, against it", keptRead, oneRead);
    measure("distances window: 12 loads, read all", onWindow([](cDistanze2& d) {
        for (const char* w : kWheels)
            d.LoadDistanze1(QString::fromLatin1(w));
        d.LoadDistanze1Tutte();
        double lo, hi;
        for (int w = 1; w <= 11; ++w)
            for (int n = 1; n <= 90; ++n)
                sink += d.GetDistanzeAVG1(n, w, lo, hi) + double(d.GetDistanzeSingleNumber(n, w).size());
        for (int n = 1; n <= 90; ++n)
            sink += d.GetDistanzeAVG1Tutte(n, lo, hi);
    }));
    measure("cDistanze2 LoadDistanze2Ambi, one wheel (BA)", onNew<cDistanze2>([](cDistanze2& d) { d.LoadDistanze2Ambi(QStringLiteral("BA")); }),
            gapLimit(true, 1));
    measure("cDistanze2 LoadDistanze2AmbiTutte", onNew<cDistanze2>([](cDistanze2& d) { d.LoadDistanze2AmbiTutte(); }), gapLimit(true, 0));
    auto pairWindow = [](cDistanze2& d) {
        for (const char* w : kWheels)
            d.LoadDistanze2Ambi(QString::fromLatin1(w));
        d.LoadDistanze2AmbiTutte();
    };
    measure("pair window: 11 x LoadDistanze2Ambi + Tutte (12 loads)", onWindow(pairWindow), windowLimit(true),
            [&] { return sameGaps(true); });
    measure("pair window: 12 loads and every pair read with averages", onWindow([&](cDistanze2& d) {
        pairWindow(d);
        double lo, hi;
        for (int a = 1; a <= 89; ++a)
            for (int b = a + 1; b <= 90; ++b) {
                for (int w = 1; w <= 11; ++w)
                    sink += d.GetDistanzeAVG2Ambi(a, b, w, lo, hi) + double(d.GetDistanzeAmbi(a, b, w).size());
                sink += d.GetDistanzeAVG2AmbiTutte(a, b, lo, hi);
            }
    }));
    std::printf("\n(checksum %g)\n", sink);
    return 0;
}
