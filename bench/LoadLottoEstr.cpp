// Number search with statistics on the whole shipped archive: median of several runs, against the
// same totals computed from the archive already in memory (the limit), and whether they agree.
// Build a Release tree with -DRUVELLO_BENCH=ON and run by hand:
//   bin/bench_LoadLottoEstr [runs] [archive database, default the build's archive fixture]
#include "connector/cConnectionDB.h"
#include "components/cLotto.h"
#include "runtime/LogFolders.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include "ArchiveInMemory.h"
#include "BenchSupport.h"
#include "HeapCount.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using bench::medianMs;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    QTemporaryDir dir;
    const QString source = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(RUVELLO_ARCHIVE_DB_BENCH);
    const std::shared_ptr<cConnectionDB> cn = bench::openArchiveCopy(dir, source);
    if (!cn)
        return 1;
    bench::ArchiveInMemory mem;
    if (!mem.load(source))
        return 1;
    cLotto lotto;
    lotto.setActiveConnection(cn);
    lotto.setStatisticsIsActive(true);

    struct Case {
        const char* name;
        QString sNum;
        short k;
        QString sRuote;
        bool tutteRuote;
        std::vector<int> numbers;
        int wheel; // of the limit; 0 = all
    };
    const Case cases[] = {
        {"Ambo 5,17 on all wheels", QStringLiteral("5,17"), 2, QString(), true, {5, 17}, 0},
        {"Ambo 5,17 on the 11 wheels listed", QStringLiteral("5,17"), 2, QStringLiteral("BA,CA,FI,GE,MI,NA,PA,RM,TO,VE,RN"), false, {5, 17}, 0},
        {"Estratto 90 on BA", QStringLiteral("90"), 1, QStringLiteral("BA"), false, {90}, 1},
    };
    std::printf("median of %d runs, whole archive\n", runs);
    for (const Case& c : cases) {
        int dates = 0, items = 0;
        const double whole = medianMs(runs, [&] {
            bool all = false;
            ado::RecordsetPtr rs = lotto.LoadLottoEstr(c.sNum, c.k, c.sRuote, Variant(), Variant(), all, c.tutteRuote, false);
            dates = rs ? rs->RecordCount() : -1;
            items = lotto.Statistiche() ? lotto.Statistiche()->Distanze()->ItemCount() : -1;
        });
        // The steps of the search on their own.
        lotto.setStatisticsIsActive(false);
        const double search = medianMs(runs, [&] {
            bool all = false;
            lotto.LoadLottoEstr(c.sNum, c.k, c.sRuote, Variant(), Variant(), all, c.tutteRuote, false);
        });
        lotto.setStatisticsIsActive(true);
        const double count = medianMs(runs, [&] { lotto.ContaEstrazioniStorico(Variant::null(), Variant::null(), 12); });
        const double outings = medianMs(runs, [&] {
            cDistanze d;
            d.setActiveConnection(cn);
            bool all = false;
            d.LoadDistanze(c.sNum, c.k, c.tutteRuote ? QString() : c.sRuote, Variant::null(), Variant::null(), all,
                           c.tutteRuote, false);
        });
        bench::ArchiveInMemory::Search limit;
        const double limitMs = medianMs(std::max(runs, 5), [&] { limit = mem.search(c.numbers, c.k, c.wheel); });
        bool all = false;
        // One more search for the heap: its peak above what was live before, and what the search
        // holds when done (its list of dates and the statistics).
        const long long start = heap::live;
        heap::peak = start;
        ado::RecordsetPtr found = lotto.LoadLottoEstr(c.sNum, c.k, c.sRuote, Variant(), Variant(), all, c.tutteRuote, false);
        dates = found->RecordCount();
        const double heapPeak = double(heap::peak - start) / 1048576.0, held = double(heap::live - start) / 1048576.0;
        found.reset();
        items = lotto.Statistiche()->Distanze()->ItemCount();
        const cStatistiche& st = *lotto.Statistiche();
        const bool same = st.EstrContaSortiteTrovate() == limit.c[1] + limit.c[2] + limit.c[3] + limit.c[4] + limit.c[5]
            && st.EstrAmbate() == limit.c[1] + 2 * limit.c[2] + 3 * limit.c[3] + 4 * limit.c[4] + 5 * limit.c[5]
            && dates == limit.datesWithHits && st.EstrContaTutteLeEstrazioniNelleDate() == limit.draws && items == limit.outings
            && qint64(std::llround(double(st.Distanze()->GetAVGDistance()) * items)) == limit.distanceSum;
        char name[96];
        std::snprintf(name, sizeof name, "%s + statistics", c.name);
        bench::printRatio(name, whole, limitMs, same ? "same" : "DIFFERENT");
        std::printf("    hit+date search %.1f ms, draw count %.1f ms, outings %.1f ms; %d dates, %d outing records; heap %.2f MiB, "
                    "held %.2f MiB\n",
                    search, count, outings, dates, items, heapPeak, held);
    }
    return 0;
}
