// Loads of the frequency, board and gap-table classes on the whole shipped archive, as the
// windows run them. Prints the median of several runs and the peak resident memory of each.
// Usage: bench_analytics_bench [archive.bin] [runs] [part of a name: only those loads]
#include "BenchSupport.h"
#include "components/TessaroSql.h"
#include "connector/cConnectionDB.h"
#include "components/cDistanze2.h"
#include "components/cFrequenza.h"
#include "components/cTabAnalytics.h"
#include "runtime/Clock.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// A memory figure of the process in KiB: "VmHWM" (peak since the last reset) or "VmRSS".
long statusKiB(const std::string& key)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key + ':', 0) == 0)
            return std::stol(line.substr(key.size() + 1));
    return -1;
}
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

int runs = 11;
std::string only;

void measure(const char* name, const std::function<void()>& load)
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
    std::printf("%-58s median %8.1f ms   min %8.1f ms   peak +%6.1f MiB\n", name, ms[ms.size() / 2], ms.front(), peakGrowth / 1024.0);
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
    };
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

    measure("cFrequenza LoadFrequenti, all wheels, whole archive", onNew<cFrequenza>([](cFrequenza& f) { f.LoadFrequenti(); }));
    measure("cFrequenza LoadFrequenzaMedia, all wheels, whole archive", onNew<cFrequenza>([](cFrequenza& f) { f.LoadFrequenzaMedia(); }));
    measure("cFrequenza LoadRitardi, all wheels, whole archive", onNew<cFrequenza>([](cFrequenza& f) { f.LoadRitardi(); }));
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
    measure("cDistanze2 LoadDistanze1, one wheel (BA)", onNew<cDistanze2>([](cDistanze2& d) { d.LoadDistanze1(QStringLiteral("BA")); }));
    measure("cDistanze2 LoadDistanze1Tutte", onNew<cDistanze2>([](cDistanze2& d) { d.LoadDistanze1Tutte(); }));
    measure("distances window: 11 x LoadDistanze1 + Tutte, read all", onNew<cDistanze2>([](cDistanze2& d) {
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
    measure("cDistanze2 LoadDistanze2Ambi, one wheel (BA)", onNew<cDistanze2>([](cDistanze2& d) { d.LoadDistanze2Ambi(QStringLiteral("BA")); }));
    measure("cDistanze2 LoadDistanze2AmbiTutte", onNew<cDistanze2>([](cDistanze2& d) { d.LoadDistanze2AmbiTutte(); }));
    auto pairWindow = [](cDistanze2& d) {
        for (const char* w : kWheels)
            d.LoadDistanze2Ambi(QString::fromLatin1(w));
        d.LoadDistanze2AmbiTutte();
    };
    measure("pair window: 11 x LoadDistanze2Ambi + Tutte (12 loads)", onNew<cDistanze2>(pairWindow));
    measure("pair window: 12 loads and every pair read with averages", onNew<cDistanze2>([&](cDistanze2& d) {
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
