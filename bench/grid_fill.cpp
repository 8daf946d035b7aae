// Fills the grid model as the pair-statistics window does (24,030 rows x 15 columns) and the list
// as the export preview does (110,000 rows x 9 columns), then sorts; prints the median of 7 runs.
// Run by hand from a Release tree: build/rel/bin/bench_grid_fill
#include "controls/ctlList.h"
#include "ui/widgets/GridView.h"
#include "BenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
// Runs `setup` untimed before each timed `run`.
double medianMs(const std::function<void()>& setup, const std::function<void()>& run, int times = 7)
{
    // The shared helper takes the count and the timed body first and the setup third, so the
    // arguments change places here; swapping them would time the setup instead.
    return bench::medianMs(times, run, setup, false);
}

// 4,005 pairs of the numbers 1 to 90 (90 * 89 / 2), with six statistic rows each.
constexpr int kPairRows = 24030;
constexpr int kPairCols = 15;

void fillPairs(ui::GridView& v)
{
    ui::GridModel& m = *v.grid();
    v.setRedraw(false);
    // Each run adds its 15 columns and 24,030 rows again, so it relies on this clear to begin from
    // an empty grid; the clear is part of the timed fill.
    m.clear(true);
    for (int c = 1; c <= kPairCols; ++c) {
        ui::GridColumn col;
        col.header = QStringLiteral("C%1").arg(c);
        col.width = 60;
        m.addColumn(col);
    }
    QFont bold(QStringLiteral("Verdana"), 10);
    bold.setBold(true);
    for (int r = 0; r < kPairRows; ++r) {
        const int row = m.addRow();
        // Six consecutive rows share a value, like the six statistics of one pair: r = 0 to 5 give
        // 1, r = 6 gives 2, and r = 534 is back at 1.
        m.setCellText(row, 1, QString::number(1 + (r / 6) % 89));
        m.setCellText(row, 2, QString::number(2 + (r * 7) % 89));
        m.setCellText(row, 3, QStringLiteral("D.ATTUALE"));
        m.setCellFont(row, 3, bold);
        for (int c = 4; c <= kPairCols; ++c)
            m.setCellText(row, c, QString::number((r * 31 + c * 17) % 997));
    }
    v.setRedraw(true);
}
} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform when QApplication is built, so this must come first; a platform
    // already set in the environment is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);

    ui::GridView view;
    view.resize(1000, 700);
    view.show();
    const double fill = medianMs([] {}, [&] { fillPairs(view); });
    std::printf("pair grid fill   %d x %d cells: %8.2f ms\n", kPairRows, kPairCols, fill);

    auto sortBy = [&](int col, int type, int order) {
        ui::GridSortObject& so = view.grid()->sortObject();
        so.Clear();
        so.AddColumn(col, order, type);
        view.sortGrid();
    };
    // Shared by the three sort measurements: the order passed switches between 1 and 2 at each
    // call, so a run does not repeat the order of the one before.
    int flip = 0;
    const double sortNum = medianMs([] {}, [&] { sortBy(5, ui::SortNumeric, 1 + (flip++ % 2)); });
    std::printf("pair grid sort   numeric column:     %8.2f ms\n", sortNum);
    // Column 3 holds the same text in each row, so this sort compares only equal keys.
    const double sortText = medianMs([] {}, [&] { sortBy(3, ui::SortText, 1 + (flip++ % 2)); });
    std::printf("pair grid sort   text column:        %8.2f ms\n", sortText);
    view.setCellSelected(100, 1);
    const double sortSel = medianMs([] {}, [&] { sortBy(4, ui::SortNumeric, 1 + (flip++ % 2)); });
    std::printf("pair grid sort   with a selection:   %8.2f ms\n", sortSel);

    ctlList list;
    list.resize(800, 600);
    list.show();
    list.setHeader(QStringLiteral("N.ESTR.,DATA,RUOTA,1°,2°,3°,4°,5°"), QStringLiteral("70,100,80,50,50,50,50,50"));
    // Emptying the list is untimed setup here, unlike the pair grid's clear; without it the second
    // run would start with 110,000 rows already there.
    const double preview = medianMs([&] { list.Clear(); },
                                    [&] {
                                        list.setRedraw(false);
                                        for (int r = 0; r < 110000; ++r) {
                                            list.AddRow();
                                            // Read after AddRow, so the count is the new row's own
                                            // index.
                                            const int row = list.Rows();
                                            list.cell(row, 2).setText(QString::number(1 + r % 150));
                                            list.cell(row, 3).setText(QStringLiteral("04/01/2020"));
                                            list.cell(row, 4).setText(QStringLiteral("BA"));
                                            for (int c = 5; c <= 9; ++c)
                                                list.cell(row, c).setText(QString::number(1 + (r * c) % 90));
                                        }
                                        list.setRedraw(true);
                                    },
                                    3);
    std::printf("preview list fill 110000 x 9 cells:  %8.2f ms\n", preview);
    return 0;
}
