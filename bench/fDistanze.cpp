// The distances window on the whole shipped archive: the current-distance list and the detail
// list from the click to the painted grid, against the same distances computed from the archive
// in memory (the limit), and one network forecast of one wheel at the window's settings.
// Build a Release tree with -DRUVELLO_BENCH=ON and run by hand:
//   bin/bench_fDistanze [runs] [archive database, default the build's archive fixture]
#include "analysis/fDistanze.h"
#include "analysis/DistanceNetwork.h"
#include "controls/ctlList.h"
#include "controls/isButton.h"
#include "core/mMain.h"
#include "core/mPrecarica.h"
#include "runtime/MessageService.h"

#include "ArchiveInMemory.h"
#include "BenchSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <cstdio>

namespace {

QString dateText(qint64 julianDay) { return QDate::fromJulianDay(julianDay).toString(QStringLiteral("dd/MM/yyyy")); }

// Clicks a button and waits for the run it starts; then the grid is painted.
void clickAndPaint(fDistanze& w, const char* button, ctlList* list)
{
    emit w.findChild<isButton*>(QString::fromLatin1(button))->Click();
    while (w.running())
        QApplication::processEvents();
    list->grid()->viewport()->repaint();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    QTemporaryDir dir;
    const QString source = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(RUVELLO_ARCHIVE_DB_BENCH);
    int boxes = 0;
    if (!bench::openProgramArchive(dir, source, boxes))
        return 1;
    bench::ArchiveInMemory mem;
    if (!mem.load(source))
        return 1;

    fDistanze w;
    w.show();
    auto* lstRes = w.findChild<ctlList*>(QStringLiteral("lstRes"));
    auto* lstRes2 = w.findChild<ctlList*>(QStringLiteral("lstRes2"));
    // The whole archive, RN counted on all wheels (as the limit counts it).
    w.findChild<QLineEdit*>(QStringLiteral("dtpDa"))->setText(dateText(mem.rows.back().day));
    w.findChild<QLineEdit*>(QStringLiteral("dtpA"))->setText(dateText(mem.rows.front().day));
    w.findChild<QCheckBox*>(QStringLiteral("chkEscludiRN"))->setChecked(false);

    std::printf("median of %d runs, whole archive\n", runs);
    const double list = bench::medianMs(runs, [&] { clickAndPaint(w, "cmdRefreshDistance", lstRes); });
    const double detail = bench::medianMs(runs, [&] { clickAndPaint(w, "cmdElaboraDati", lstRes2); });

    // The limit: every gap list from the rows in memory, then the two tables' figures.
    int agree = 0, cells = 0;
    const double limitList = bench::medianMs(runs, [&] {
        const auto perWheel = mem.gaps(false, -1);
        const auto all = mem.gaps(false, 0);
        agree = cells = 0;
        for (int k = 1; k <= 90; ++k) {
            for (int wh = 1; wh <= 11; ++wh) {
                const auto g = perWheel.list((wh - 1) * 90 + k - 1);
                ++cells;
                agree += lstRes->cell(k, 2 + wh).text() == (g.empty() ? QStringLiteral("N.P.") : QString::number(g[0]));
            }
            const auto g = all.list(k - 1);
            ++cells;
            agree += lstRes->cell(k, 14).text() == (g.empty() ? QStringLiteral("N.P.") : QString::number(g[0]));
        }
    });
    const double limitDetail = bench::medianMs(runs, [&] {
        const auto perWheel = mem.gaps(false, -1);
        const auto all = mem.gaps(false, 0);
        double check = 0;
        for (int cell = 0; cell < 11 * 90 + 90; ++cell) {
            const auto g = cell < 990 ? perWheel.list(cell) : all.list(cell - 990);
            qint32 lo = 1 << 30, hi = 0;
            double sum = 0, sx = 0;
            for (size_t i = 1; i < g.size(); ++i) {
                lo = std::min(lo, g[i]);
                hi = std::max(hi, g[i]);
                sum += g[i];
                sx += double(g.size() - i) * g[i];
            }
            check += lo + hi + sum + sx;
        }
        if (check < 0)
            std::printf("?");
    });
    bench::printRatio("current-distance list, click to painted grid", list, limitList);
    std::printf("   %d of %d cells agree with the archive in memory\n", agree, cells);
    bench::printRatio("detail list and statistical forecast, click to painted grid", detail, limitDetail);

    // One wheel at the window's settings (up to 10000 epochs, 5 % error, the early stop).
    auto network = std::make_unique<DistanceVizuNetwork>();
    int epochs = 0;
    QObject::connect(network.get(), &DistanceNetwork::ErrorNet, [&](double, const QList<double>&, int e) { epochs = e; });
    w.setNetwork(std::move(network));
    auto* wheels = w.findChild<QListWidget*>(QStringLiteral("lstRuote"));
    wheels->item(0)->setSelected(true);
    QElapsedTimer t;
    t.start();
    emit w.findChild<isButton*>(QStringLiteral("cmdElaboraPrevIA"))->Click();
    while (w.running())
        QApplication::processEvents();
    const double whole = double(t.nsecsElapsed()) / 1e6;
    std::printf("network forecast of BA: %.0f ms, %d epochs, %.3f ms per epoch; %s\n", whole, epochs,
                epochs > 0 ? whole / epochs : 0.0,
                qPrintable(w.findChild<QPlainTextEdit*>(QStringLiteral("txtResIA"))->toPlainText().trimmed()));
    std::printf("boxes shown: %d\n", boxes);
    return 0;
}
