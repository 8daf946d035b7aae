// The pair statistics window on the whole shipped archive: the load as the user starts it (the 12
// gap loads, the 24,030-row grid filled, the default filter pass, the grid painted), and each filter
// pass on the loaded grid. The load is measured against its limit: the same cell texts computed
// from the archive already in memory, whose agreement with the grid is checked.
// Usage: bench_frmAmbiTerni [archive.bin] [runs]
#include "ArchiveInMemory.h"
#include "BenchSupport.h"
#include "analysis/NextDistance.h"
#include "analysis/frmAmbiTerni.h"
#include "controls/isButton.h"
#include "core/mMain.h"
#include "core/mPrecarica.h"
#include "runtime/Numbers.h"
#include "ui/widgets/GridView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The 288,360 statistic texts of the grid (column 4 to 15 of each of the 24,030 rows, row by row)
// from the rows in memory: pairs in draws from `from` to `to` (Julian days), per wheel and on all
// wheels without "RN".
std::vector<QString> statisticsInMemory(const bench::ArchiveInMemory& mem, qint64 from, qint64 to)
{
    constexpr int kPairs = 4005;
    std::vector<QString> cells(size_t(kPairs) * 6 * 12);
    std::vector<std::vector<qint32>> lists(kPairs);
    for (int column = 0; column < 12; ++column) {
        const int wheel = column < 11 ? column + 1 : 0; // 0: all wheels but RN (wheel 11)
        for (auto& l : lists)
            l.clear();
        std::vector<qint32> last(kPairs, 0);
        qint32 position = -1;
        qint64 previousDay = -1;
        for (const bench::DrawRow& r : mem.rows) { // newest first
            if (r.day < from || r.day > to || (wheel > 0 ? r.wheel != wheel : r.wheel == 11))
                continue;
            if (wheel > 0 || r.day != previousDay)
                ++position;
            previousDay = r.day;
            std::array<int, 5> s = r.n;
            std::sort(s.begin(), s.end());
            for (int i = 0; i < 4; ++i)
                for (int j = i + 1; j < 5; ++j) {
                    const int p = (s[i] - 1) * 90 - (s[i] - 1) * s[i] / 2 + (s[j] - s[i] - 1);
                    lists[size_t(p)].push_back(position - last[size_t(p)]);
                    last[size_t(p)] = position;
                }
        }
        for (int p = 0; p < kPairs; ++p) {
            const std::vector<qint32>& l = lists[size_t(p)];
            QString* out = &cells[(size_t(p) * 6) * 12 + size_t(column)];
            auto put = [&](int row, const QString& t) { out[size_t(row) * 12] = t; };
            if (l.empty()) {
                put(0, QStringLiteral("N.P."));
                put(1, wheel > 0 ? QStringLiteral("N.P.") : QStringLiteral("X"));
                for (int i = 2; i < 6; ++i)
                    put(i, QStringLiteral("X"));
                continue;
            }
            qint32 lo = 0, hi = 0;
            double mean = 0;
            if (l.size() > 1) {
                lo = *std::min_element(l.begin() + 1, l.end());
                hi = *std::max_element(l.begin() + 1, l.end());
                double sum = 0;
                for (size_t i = 1; i < l.size(); ++i)
                    sum += l[i];
                mean = sum / double(l.size() - 1);
            }
            const double estimate = NextDistance::estimate(l, [&] { return mean; });
            put(0, QString::number(l.size()));
            put(1, QString::number(l[0]));
            put(2, QString::number(lo));
            put(3, QString::number(hi));
            put(4, rt::numberText(rt::roundHalfEven(mean * 100) / 100));
            put(5, wheel > 0 ? NextDistance::colpiPrevRuota(estimate, l[0]) : NextDistance::colpiPrevTutte(estimate, l[0]));
        }
    }
    return cells;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QString source = argc > 1 && argv[1][0] ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(RUVELLO_ARCHIVE_DB_BENCH);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    QTemporaryDir dir;
    gConnection = bench::openArchiveCopy(dir, source);
    if (!gConnection || !mPrecarica::PreloadRuoteAlias())
        return 1;
    bench::ArchiveInMemory mem;
    if (!mem.load(source)) {
        std::fprintf(stderr, "cannot read the archive into memory\n");
        return 1;
    }

    auto* w = new frmAmbiTerni;
    w->showNormal();
    w->resize(1400, 860);
    QApplication::processEvents();
    auto* grid = w->findChild<ui::GridView*>(QStringLiteral("lstRes"));
    auto* load = w->findChild<isButton*>(QStringLiteral("cmdElaboraDati"));
    auto* filter = w->findChild<isButton*>(QStringLiteral("cmdCercaConFiltro"));
    auto* period = w->findChild<QComboBox*>(QStringLiteral("cmbElapsedTime"));
    const QDate from = QDate::fromString(w->findChild<QLineEdit*>(QStringLiteral("dtpDa"))->text(), QStringLiteral("dd/MM/yyyy"));
    const QDate to = QDate::fromString(w->findChild<QLineEdit*>(QStringLiteral("dtpA"))->text(), QStringLiteral("dd/MM/yyyy"));
    std::printf("archive %s, %zu rows; period %s to %s (\"%s\"), %d runs each\n\n", qPrintable(source), mem.rows.size(),
                qPrintable(from.toString(Qt::ISODate)), qPrintable(to.toString(Qt::ISODate)),
                qPrintable(period->currentText()), runs);

    // Click to painted grid: the load run (grid rebuilt, 12 loads, fill, default filter pass).
    const double loadMs = bench::medianMs(runs, [&] {
        emit load->Click();
        grid->viewport()->repaint();
    });
    std::vector<QString> limit;
    const double limitMs = bench::medianMs(runs, [&] { limit = statisticsInMemory(mem, from.toJulianDay(), to.toJulianDay()); });
    const ui::GridModel& g = *grid->grid();
    size_t differ = 0;
    for (int r = 1; r <= 24030; ++r)
        for (int c = 4; c <= 15; ++c)
            differ += g.cellText(r, c) != limit[size_t(r - 1) * 12 + size_t(c - 4)] ? 1 : 0;
    char extra[64];
    std::snprintf(extra, sizeof extra, differ ? "DIFFER in %zu cells" : "same 288,360 cells", differ);
    bench::printRatio("load: click to painted grid (12 loads, fill, filter)", loadMs, limitMs, extra);

    const double filterMs = bench::medianMs(runs, [&] { emit filter->Click(); });
    std::printf("%-58s %9.2f ms   report %lld characters\n", "filter pass, default filters", filterMs,
                static_cast<long long>(w->reportText().size()));
    for (const char* name : {"chkDistAttuale", "chkDistMax", "chkDistAvg", "chkDistPrev"})
        w->findChild<QCheckBox*>(QString::fromLatin1(name))->setChecked(false);
    const double allMs = bench::medianMs(runs, [&] { emit filter->Click(); });
    std::printf("%-58s %9.2f ms   report %lld characters\n", "filter pass, no filter (every pair of every column)", allMs,
                static_cast<long long>(w->reportText().size()));
    w->close();
    QApplication::processEvents();
    return differ ? 2 : 0;
}
