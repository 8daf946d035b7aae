// The Markov chain window's "Elabora" over the whole shipped archive (every wheel, every draw):
// from the click to the filled grids and the written forecast, against the same transition
// counts computed from the archive already in memory, and whether the two agree.
// Build a Release tree with -DRUVELLO_BENCH=ON and run by hand:
//   bin/bench_markov_window [runs] [archive database, default the build's archive fixture]
#include "connector/cConnectionDB.h"
#include "core/SysParam.h"
#include "core/mMain.h"
#include "core/mPrecarica.h"
#include "markov/window/fMarkov.h"
#include "runtime/MessageService.h"
#include "ui/widgets/GridView.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include "ArchiveInMemory.h"
#include "BenchSupport.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    QTemporaryDir dir;
    const QString source = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(RUVELLO_ARCHIVE_DB_BENCH);
    int boxes = 0;
    if (!bench::openProgramArchive(dir, source, boxes))
        return 1;
    bench::ArchiveInMemory mem;
    if (!mem.load(source))
        return 1;

    // The limit: the series in date and wheel order and its transition counts, from memory.
    std::vector<bench::DrawRow> rows = mem.rows;
    std::sort(rows.begin(), rows.end(), [](const bench::DrawRow& a, const bench::DrawRow& b) {
        return a.day != b.day ? a.day < b.day : a.wheel < b.wheel;
    });
    qint64 dates = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        if (i == 0 || rows[i].day != rows[i - 1].day)
            ++dates;
    std::map<std::pair<int, int>, int> limitCounts;
    size_t symbols = 0;
    const double limit = bench::medianMs(runs, [&] {
        limitCounts.clear();
        std::vector<int> series;
        series.reserve(rows.size() * 5);
        for (const bench::DrawRow& r : rows)
            for (int n : r.n)
                series.push_back(n);
        std::array<std::array<int, 91>, 91> counts{};
        for (size_t i = 0; i + 1 < series.size(); ++i)
            ++counts[size_t(series[i])][size_t(series[i + 1])];
        for (int a = 0; a <= 90; ++a)
            for (int b = 0; b <= 90; ++b)
                if (counts[size_t(a)][size_t(b)])
                    limitCounts[{a, b}] = counts[size_t(a)][size_t(b)];
        symbols = series.size();
    });

    auto* w = new fMarkov;
    w->findChild<QCheckBox*>(QStringLiteral("chkTutte"))->click();
    w->findChild<QLineEdit*>(QStringLiteral("txtNumTrainingSet"))->setText(QString::number(dates));
    w->setDtStartDtEnd();
    auto* grid = w->findChild<ui::GridView*>(QStringLiteral("grdRes"));
    const double elabora = bench::medianMs(runs, [&] { w->cmdElaboraDati_Click(); });

    // The window's counts, read from its model, against the limit.
    bool agree = true;
    const cMatrixPtr m = w->model().GetMatrix();
    int nonZero = 0;
    for (int r = 0; m && r < m->Rows(); ++r)
        for (int c = 0; c < m->Cols(); ++c) {
            const cObjectPtr cell = m->Item(r, c);
            const int a = cell->RowName().toInt(), b = cell->colName().toInt();
            const auto it = limitCounts.find({a, b});
            const int expected = it == limitCounts.end() ? 0 : it->second;
            agree = agree && cell->StateCount() == expected;
            nonZero += cell->StateCount() ? 1 : 0;
        }
    agree = agree && m && nonZero == int(limitCounts.size()) && grid->grid()->rows() == m->Rows();

    std::printf("median of %d runs, whole archive: %lld draw dates, %zu symbols, %d states\n", runs, dates, symbols,
                m ? m->Rows() : 0);
    std::printf("Elabora, click to filled grids and forecast: %.1f ms\n", elabora);
    std::printf("same counts from the archive in memory:       %.1f ms (ratio %.1f)\n", limit,
                limit > 0 ? elabora / limit : 0.0);
    std::printf("results agree: %s; boxes shown: %d\n", agree ? "yes" : "NO", boxes);
    delete w;
    return agree ? 0 : 2;
}
