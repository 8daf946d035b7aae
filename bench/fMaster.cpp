// The archive search window on the whole shipped archive: from the click on "Cerca" to the painted
// list with its report (an Ambo on all wheels), and from the double click on a listed date to the
// painted detail window; each against the same result computed from the archive already in memory.
// Build a Release tree with -DRUVELLO_BENCH=ON and run by hand:
//   bin/bench_fMaster [runs] [archive database, default the build's archive fixture]
#include "archive/fMaster.h"
#include "controls/ctlGridNum.h"
#include "controls/ctlList.h"
#include "controls/ctlNumSel.h"
#include "controls/isButton.h"
#include "core/mMain.h"
#include "core/mPrecarica.h"
#include "forms/FormFactory.h"
#include "forms/mFunctionsWindows.h"
#include "ArchiveInMemory.h"
#include "BenchSupport.h"
#include "BoxesAndLog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

template <class T>
T* partOf(QWidget* w, const char* name)
{
    return w->findChild<T*>(QString::fromLatin1(name));
}

} // namespace

int main(int argc, char** argv)
{
    bench::quietOffscreen();
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    QTemporaryDir dir;
    const QString source = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(RUVELLO_ARCHIVE_DB_BENCH);
    gConnection = bench::openArchiveCopy(dir, source);
    if (!gConnection || !mPrecarica::PreloadRuoteAlias())
        return 1;
    coretest::Boxes boxes; // a box would stop the run: none is expected
    bench::ArchiveInMemory mem;
    if (!mem.load(source))
        return 1;

    auto* window = qobject_cast<fMaster*>(FormFactory::openForm(QStringLiteral("fMaster"), QStringLiteral("Storico")));
    if (!window)
        return 1;
    window->showNormal();
    window->resize(1400, 1000);
    QApplication::processEvents();
    partOf<QCheckBox>(window, "chkFilter")->click();
    partOf<ctlNumSel>(window, "ctlNumbers")->SetNumbersFromStr(QStringLiteral("10,20"));
    partOf<QRadioButton>(window, "opt_Combination1")->click();
    auto* list = partOf<ctlList>(window, "listDate");
    auto* cerca = partOf<isButton>(window, "cmdCercaNumeri");

    // Click to painted list: the search, the list fill (a yield per row) and the report.
    const double searchMs = bench::medianMs(runs, [&] {
        emit cerca->Click();
        while (window->searchRunning())
            QApplication::processEvents();
        window->repaint();
    });
    const int rows = list->Rows();
    bench::ArchiveInMemory::Search limit;
    const double limitMs = bench::medianMs(std::max(runs, 5), [&] { limit = mem.search({10, 20}, 2); });
    const bool same = rows == limit.datesWithHits && window->reportText().contains(
        QStringLiteral("Ambate: %1\r\n").arg(limit.c[1] + 2 * limit.c[2] + 3 * limit.c[3] + 4 * limit.c[4] + 5 * limit.c[5]));
    bench::printRatio("search Ambo 10,20 on all wheels, list + report", searchMs, limitMs, same ? "same" : "DIFFERENT");
    // The library's part of it: the search with its statistics alone.
    const double libraryMs = bench::medianMs(runs, [&] {
        bool all = false;
        window->lotto().LoadLottoEstr(QStringLiteral("10,20"), 2, QString(), Variant(), Variant(), all, true, false);
    });
    std::printf("    %d dates listed, report of %lld characters; the library's search and statistics %.2f ms\n", rows,
                qlonglong(window->reportText().size()), libraryMs);

    // Double click to painted detail window, one date at a time (closed untimed between runs).
    int row = 0;
    QWidget* detail = nullptr;
    const double detailMs = bench::medianMs(
        runs,
        [&] {
            window->listDate_DblClick(row, 3);
            for (QWidget* w : mFunctions::loadedForms())
                if (mFunctions::formName(w) == QStringLiteral("frmRicercaDettaglio"))
                    detail = w;
            if (detail)
                detail->repaint();
        },
        [&] {
            mFunctions::FrmCloseALL(QStringLiteral("frmRicercaDettaglio"), QString());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            detail = nullptr;
            row = row % rows + 1;
        });
    // The limit: the eleven wheels of the same date picked out of the archive in memory.
    const qint64 day = list->cell(row, 4).value().toDate().toJulianDay();
    int wheels = 0;
    QStringList cells;
    const double detailLimitMs = bench::medianMs(std::max(runs, 5), [&] {
        wheels = 0;
        cells.clear();
        const auto first = std::lower_bound(mem.rows.begin(), mem.rows.end(), day,
                                            [](const bench::DrawRow& r, qint64 d) { return r.day > d; });
        for (auto it = first; it != mem.rows.end() && it->day == day; ++it) {
            ++wheels;
            // The texts the grid shows; a searched number or a neighbour marked as the grid marks it.
            for (int n : it->n)
                cells << (n == 10 || n == 20 ? QStringLiteral("*") : (n == 9 || n == 11 || n == 19 || n == 21) ? QStringLiteral("+") : QString()) + QString::number(n);
        }
    });
    int shown = 0;
    if (auto* grid = detail ? detail->findChild<ctlGridNum*>() : nullptr)
        for (int r = 1; r <= 11; ++r)
            shown += grid->GetCellText(r, 2).isEmpty() ? 0 : 1;
    bench::printRatio("detail window of one listed date", detailMs, detailLimitMs, shown == wheels ? "same" : "DIFFERENT");
    std::printf("    message boxes shown: %zu\n", boxes.count());
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
