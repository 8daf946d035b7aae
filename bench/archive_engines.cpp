// The archive-fed engines on the whole shipped archive: the Markov model built from the numbers
// of every wheel, the Cirrato analysis of every draw date, the Cirrato example extraction and
// the training-example loads. Build a Release tree with -DRUVELLO_BENCH=ON and run by hand:
//   bin/bench_archive_engines [runs] [archive database, default the build's archive fixture]
#include "connector/cConnectionDB.h"
#include "cirrato/cCirrato.h"
#include "core/mMain.h"
#include "core/mPrecarica.h"
#include "forecast/cTrainingSet2.h"
#include "markov/cMarkov.h"
#include "runtime/LogFolders.h"
#include "runtime/MessageService.h"

#include <QApplication>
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
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set first; with it the windows need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A count that is zero, negative or not a number becomes 1, since atoi gives 0 for text such
    // as "abc".
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir dir;
    const QString source = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(RUVELLO_ARCHIVE_DB_BENCH);
    int boxes = 0;
    if (!bench::openProgramArchive(dir, source, boxes))
        return 1;
    std::printf("median of %d runs, whole archive\n", runs);

    // Markov: the numbers of every wheel in date and wheel order.
    QStringList series;
    QStringList dates;
    {
        ado::RecordsetPtr rs;
        // The order by date keeps all rows of one date together, which the search for distinct
        // dates below relies on. The inner join leaves out rows whose wheel has no alias in ruote.
        gConnection->rsOpen(rs, QStringLiteral("SELECT s.dtEstr,s.estr1,s.estr2,s.estr3,s.estr4,s.estr5 FROM storico s "
                                               "JOIN ruote r ON r.ruotaAlias=s.ruota ORDER BY s.dtEstr,r.enumeratore"));
        while (rs && !rs->EOF_()) {
            for (int k = 1; k <= 5; ++k)
                series << rs->value(k).toText();
            const QString d = rs->value(0).toText();
            // Comparing with the last entry alone is enough because the rows come sorted by date:
            // eleven wheel rows of one day add one entry to dates, while series gets 55 symbols
            // from them.
            if (dates.isEmpty() || dates.last() != d)
                dates << d;
            rs->MoveNext();
        }
        gConnection->rsClose(rs);
    }
    int states = 0;
    // The model is built anew in each run, so its construction and the matrix are both inside the
    // timed part; states keeps the value of the latest run.
    const double markov = medianMs(runs, [&] {
        cMarkov m;
        m.setElementSeparator(QStringLiteral(";"));
        m.setObjStringArray(series);
        states = m.GetMatrix()->Rows();
    });
    std::printf("Markov model of %lld symbols (%d states): %.1f ms\n", qlonglong(series.size()), states, markov);

    // Cirrato: every draw date with the 11 wheels.
    int convergences = 0;
    // Capped at 3 runs, because one run walks every date: the default of 5 gives 3 here, and an
    // argument of 2 stays 2.
    const double cirrato = medianMs(std::min(runs, 3), [&] {
        cCirrato c;
        c.setRuote(QStringLiteral("BA,CA,FI,GE,MI,NA,PA,RM,TO,VE,RN"));
        // Set back in each run, so the printed figure counts one pass over the dates and not the
        // sum of the passes.
        convergences = 0;
        for (const QString& d : dates) {
            c.setDataEstrazione(d);
            c.Analize();
            convergences += c.ConvergenzeCount();
        }
    });
    std::printf("Cirrato analysis of %lld dates (%d convergences): %.1f ms\n", qlonglong(dates.size()), convergences, cirrato);

    int examples = 0;
    const double extraction = medianMs(runs, [&] {
        cCirrato c;
        QStringList in, tg;
        // The start index needs at least 501 dates in the archive. With 3000 dates the range goes
        // from index 2499 to index 2999.
        examples = c.GetTrainingSet(dates[dates.size() - 501], dates.last(), 8, 2, 1, in, tg);
    });
    std::printf("Cirrato example extraction, 500 draws (%d examples): %.1f ms\n", examples, extraction);

    // Training examples.
    struct Load {
        const char* name;
        std::function<bool(cTrainingSet2&)> run;
    };
    const QString last = dates.last();
    // The lambdas hold last and dates by reference, so both must live as long as this table does.
    const Load loads[] = {
        {"draw rows, one to one, 9 examples", [&](cTrainingSet2& t) {
             t.setTrainingType(0);
             return t.LoadTrainingSetsByTSetsQt(9, QStringLiteral("RM"), QStringLiteral("1,1,1,1,1"), QStringLiteral("1,1,1,1,1"), 0, last, true);
         }},
        {"draw rows, consecutive, 500 examples", [&](cTrainingSet2& t) {
             t.setTrainingType(1);
             return t.LoadTrainingSetsByTSetsQt(500, QStringLiteral("RM"), QStringLiteral("1,1,1,1,1"), QStringLiteral("1,1,1,1,1"), 0, last, true);
         }},
        {"gap rows, consecutive, 45 examples of 3 numbers", [&](cTrainingSet2& t) {
             t.setTrainingType(1);
             return t.LoadTrainingSetsByTSetsQtDistance(45, QStringLiteral("7,45,90"), QStringLiteral("RM"), dates.first(), last, false);
         }},
    };
    for (const Load& l : loads) {
        qint32 count = 0;
        const double ms = medianMs(runs, [&] {
            // A new object per run keeps one load's examples out of the next; it needs the
            // connection before the load starts.
            cTrainingSet2 t;
            t.setActiveConnection(gConnection);
            // A load that returns false shows as -1 built, which tells it apart from one that
            // succeeded with 0 examples.
            count = l.run(t) ? t.CountTSetTarget() : -1;
        });
        std::printf("Training examples, %s (%d built): %.1f ms\n", l.name, count, ms);
    }
    if (boxes)
        std::printf("%d error boxes: see %s\n", boxes, qPrintable(dir.filePath(QStringLiteral("Err.log"))));
    // gConnection is global and would otherwise be released only after main, when app and the
    // temporary directory are already gone.
    gConnection.reset();
    return 0;
}
