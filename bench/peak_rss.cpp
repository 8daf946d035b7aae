// Peak resident memory of one process that does, once each, the library loads the analysis
// windows run on the whole shipped archive, keeping every result as an open window keeps it:
// the frequency window (LoadFrequenti, LoadFrequenzaMedia, LoadRitardi), the analytic board, the
// distances window (12 number-gap loads), the pair window (12 pair-gap loads) and the number
// search with statistics (Ambo 5,17 on all wheels). Prints the resident memory after each step,
// the peak of the process, the time of all the loads and, after the peak is taken, the time of
// the same results computed from the archive read into memory (the limit), with the ratio and
// whether the results agree.
// Usage: bench_peak_rss [archive.bin]
#include "ArchiveInMemory.h"
#include "BenchSupport.h"
#include "components/TessaroSql.h"
#include "components/cDistanze2.h"
#include "components/cFrequenza.h"
#include "components/cLotto.h"
#include "components/cStatistiche.h"
#include "components/cTabAnalytics.h"
#include "connector/cConnectionDB.h"
#include "runtime/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

using bench::statusKiB;

double elapsedMs = 0;

// Runs and times one step, then prints the memory figures after it.
template <class F>
void step(const char* name, F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    elapsedMs += ms;
    std::printf("%-48s %8.2f ms   RSS %7.1f MiB   peak %7.1f MiB\n", name, ms, statusKiB("VmRSS") / 1024.0, statusKiB("VmHWM") / 1024.0);
    std::fflush(stdout);
}

const char* const kWheels[] = {"BA", "CA", "FI", "GE", "MI", "NA", "PA", "RM", "TO", "VE", "RN"};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString source = argc > 1 && argv[1][0] ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(RUVELLO_ARCHIVE_DB_BENCH);
    QTemporaryDir dir;
    std::shared_ptr<cConnectionDB> cn;
    step("open the archive", [&] {
        cn = bench::openArchiveCopy(dir, source);
        if (cn)
            tessaro::PreloadRuoteAlias(*cn);
    });
    if (!cn)
        return 1;
    ado::RecordsetPtr rs;
    cn->rsOpen(rs, QStringLiteral("SELECT max(dtEstr) AS d FROM storico"));
    const QDate newest = rs->value(0).toDate();
    cn->rsClose(rs);
    rs.reset();

    // Every window's object stays alive to the end, as open windows keep their results.
    cFrequenza freq;
    freq.setActiveConnection(cn);
    step("cFrequenza LoadFrequenti", [&] { freq.LoadFrequenti(); });
    cFrequenza freqAvg;
    freqAvg.setActiveConnection(cn);
    step("cFrequenza LoadFrequenzaMedia", [&] { freqAvg.LoadFrequenzaMedia(); });
    cFrequenza delays;
    delays.setActiveConnection(cn);
    step("cFrequenza LoadRitardi", [&] { delays.LoadRitardi(); });
    cTabAnalytics board;
    board.setActiveConnection(cn);
    {
        rt::FixedClock clock(QDateTime(newest.addDays(1), QTime(12, 0)));
        step("cTabAnalytics LoadTabelloneAnalitico", [&] { board.LoadTabelloneAnalitico(); });
    }
    cDistanze2 numbers;
    numbers.setActiveConnection(cn);
    step("distances window: 12 number-gap loads", [&] {
        for (const char* w : kWheels)
            numbers.LoadDistanze1(QString::fromLatin1(w));
        numbers.LoadDistanze1Tutte();
    });
    cDistanze2 pairs;
    pairs.setActiveConnection(cn);
    step("pair window: 12 pair-gap loads", [&] {
        for (const char* w : kWheels)
            pairs.LoadDistanze2Ambi(QString::fromLatin1(w));
        pairs.LoadDistanze2AmbiTutte();
    });
    cLotto lotto;
    lotto.setActiveConnection(cn);
    lotto.setStatisticsIsActive(true);
    ado::RecordsetPtr found;
    step("search Ambo 5,17 all wheels + statistics", [&] {
        bool all = false;
        found = lotto.LoadLottoEstr(QStringLiteral("5,17"), 2, QString(), Variant(), Variant(), all, true, false);
    });
    const long peakKiB = statusKiB("VmHWM");
    const double loadsMs = elapsedMs;
    std::printf("\npeak RSS of the process with every load done once: %.1f MiB (aim <= 120 MiB)\n", peakKiB / 1024.0);

    // The limit, after the peak is taken: the same results from the archive held in memory.
    bench::ArchiveInMemory mem;
    if (!mem.load(source))
        return 1;
    int dates = 0;
    std::array<std::array<int, 91>, 12> counts{};
    std::array<std::array<qint16, 91>, 12> late{};
    bench::ArchiveInMemory::GapLists g[4];
    bench::ArchiveInMemory::Search search;
    QElapsedTimer t;
    t.start();
    counts = mem.frequenze(dates);
    late = mem.ritardi();
    g[0] = mem.gaps(false, -1);
    g[1] = mem.gaps(false, 0);
    g[2] = mem.gaps(true, -1);
    g[3] = mem.gaps(true, 0);
    search = mem.search({5, 17}, 2, 0);
    const double limitMs = double(t.nsecsElapsed()) / 1e6;

    bool same = found && found->RecordCount() == search.datesWithHits && lotto.Statistiche()
        && lotto.Statistiche()->Distanze()->ItemCount() == search.outings
        && lotto.Statistiche()->EstrContaTutteLeEstrazioniNelleDate() == search.draws;
    for (int w = 1; w <= 11; ++w)
        for (int n = 1; n <= 90; ++n) {
            same = same && freq.GetFrqNum(qint16(n), w) == counts[w][n] && delays.GetRitNum(qint16(n), w) == late[w][n]
                && freqAvg.GetFrqNumAVG(qint16(n), w) == float(double(counts[w][n]) / double(dates) * 100.0);
            const auto list = numbers.GetDistanzeSingleNumber(n, w);
            const auto ref = g[0].list((w - 1) * 90 + n - 1);
            same = same && std::equal(list.begin(), list.end(), ref.begin(), ref.end());
        }
    for (int a = 1; a <= 89; ++a)
        for (int b = a + 1; b <= 90; ++b) {
            const int p = (a - 1) * 90 - (a - 1) * a / 2 + (b - a - 1);
            const auto all = pairs.GetDistanzeAmbi(a, b), ref = g[3].list(p);
            same = same && std::equal(all.begin(), all.end(), ref.begin(), ref.end());
            for (int w = 1; w <= 11; ++w) {
                const auto list = pairs.GetDistanzeAmbi(a, b, w), r = g[2].list((w - 1) * 4005 + p);
                same = same && std::equal(list.begin(), list.end(), r.begin(), r.end());
            }
        }
    std::printf("the loads above (but the board) from memory: %.2f ms; all the loads %.2f ms, ratio %.1f  %s\n", limitMs, loadsMs,
                limitMs > 0 ? loadsMs / limitMs : 0.0, same ? "same" : "DIFFERENT");
    return same ? 0 : 1;
}
