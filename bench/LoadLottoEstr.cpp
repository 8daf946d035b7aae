// Number search with statistics on the whole shipped archive: median of several runs.
// Build a Release tree with -DRUVELLO_BENCH=ON and run by hand:
//   bin/bench_LoadLottoEstr [runs] [archive database, default the build's archive fixture]
#include "connector/cConnectionDB.h"
#include "components/cLotto.h"
#include "runtime/LogFolders.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include "BenchSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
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
    cLotto lotto;
    lotto.setActiveConnection(cn);
    lotto.setStatisticsIsActive(true);

    struct Case {
        const char* name;
        QString sNum;
        short k;
        QString sRuote;
        bool tutteRuote;
    };
    const Case cases[] = {
        {"Ambo 5,17 on all wheels", QStringLiteral("5,17"), 2, QString(), true},
        {"Ambo 5,17 on the 11 wheels listed", QStringLiteral("5,17"), 2, QStringLiteral("BA,CA,FI,GE,MI,NA,PA,RM,TO,VE,RN"), false},
        {"Estratto 90 on BA", QStringLiteral("90"), 1, QStringLiteral("BA"), false},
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
        std::printf("%-36s %8.1f ms  (hit+date search %.1f, draw count %.1f, outings %.1f)  %d dates, %d outing records\n",
                    c.name, whole, search, count, outings, dates, items);
    }
    return 0;
}
