// The frequency window on the whole shipped archive: for each of its four analyses, the time from
// the click on "Elabora" to the painted grid, the library's load alone (what the window adds is
// the difference), and the limit: the same grid computed from the archive already in memory, with
// the ratio and whether the two grids agree.
// Usage: bench_fFrequenza [archive.bin] [runs]
#include "ArchiveInMemory.h"
#include "BenchSupport.h"
#include "analysis/ctlFrequenze.h"
#include "analysis/fFrequenza.h"
#include "components/cFrequenza.h"
#include "components/cTabAnalytics.h"
#include "controls/isButton.h"
#include "core/SysParam.h"
#include "core/mMain.h"
#include "core/mPrecarica.h"
#include "runtime/Clock.h"
#include "runtime/Numbers.h"
#include "ui/widgets/GridView.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <array>
#include <cstdio>
#include <map>
#include <vector>

namespace {

using Grid = std::vector<std::array<QString, 12>>; // rows of the grid, column 1 first

// One connection serves both sides: main also assigns it to gConnection, and the library-only
// timings pass it to their own objects.
std::shared_ptr<cConnectionDB> cn;
// Collects a figure from each library-only run and is read by main's return, so those results
// count as used.
double sink = 0;

// Grid rows and columns count from 1, the arrays from 0. At most 12 columns are read, the width of
// a Grid row; missing ones stay empty strings. The row count is kept, so a grid of another length
// compares unequal.
Grid gridOf(ctlFrequenze* ctl)
{
    const ui::GridModel* g = ctl->grid()->grid();
    Grid out(size_t(g->rows()));
    for (int r = 1; r <= g->rows(); ++r)
        for (int c = 1; c <= std::min(12, g->columns()); ++c)
            out[size_t(r - 1)][size_t(c - 1)] = g->cellText(r, c);
    return out;
}

// Kinds 1 to 3 from memory: every cell's text and, counted, the ranked cells.
Grid fromMemory(const bench::ArchiveInMemory& mem, int kind, int& ranked)
{
    Grid out(90);
    std::vector<double> top;
    // Indexed directly by wheel 1 to 11 and number 1 to 90; index 0 is unused.
    std::array<std::array<double, 91>, 12> value{};
    if (kind == 3) {
        const auto tab = mem.ritardi();
        for (int w = 1; w <= 11; ++w)
            for (int n = 1; n <= 90; ++n)
                value[size_t(w)][size_t(n)] = tab[size_t(w)][size_t(n)];
    } else {
        // The call sets dates, which is then the divisor of the percentages.
        int dates = 0;
        const auto tab = mem.frequenze(dates);
        // The percentages kept in a single-precision table, as the library keeps them (a table,
        // not a conversion inside the loop: an optimised loop may skip that rounding).
        std::array<std::array<float, 91>, 12> percent{};
        for (int w = 1; w <= 11; ++w)
            for (int n = 1; n <= 90; ++n)
                percent[size_t(w)][size_t(n)] = float(double(tab[size_t(w)][size_t(n)]) / dates * 100.0);
        for (int w = 1; w <= 11; ++w)
            for (int n = 1; n <= 90; ++n)
                value[size_t(w)][size_t(n)] = kind == 1 ? double(tab[size_t(w)][size_t(n)]) : double(percent[size_t(w)][size_t(n)]);
    }
    // Cells with a zero value never enter the ranking.
    for (int w = 1; w <= 11; ++w)
        for (int n = 1; n <= 90; ++n)
            if (value[size_t(w)][size_t(n)] > 0)
                top.push_back(value[size_t(w)][size_t(n)]);
    // Sorting through reverse iterators leaves the highest value first.
    std::sort(top.rbegin(), top.rend());
    // Counts and latenesses rank by distinct value, percentages by cell: 9, 9, 8 becomes 9, 8 for
    // kinds 1 and 3 but stays three entries for kind 2.
    if (kind != 2)
        top.erase(std::unique(top.begin(), top.end()), top.end());
    // The minimum stops resize from padding a short list with zeros.
    top.resize(std::min<size_t>(top.size(), 10));
    ranked = 0;
    for (int n = 1; n <= 90; ++n) {
        out[size_t(n - 1)][0] = QString::number(n);
        for (int w = 1; w <= 11; ++w) {
            const double v = value[size_t(w)][size_t(n)];
            // A percentage is scaled, rounded and scaled back to keep two decimals: 5.678 becomes
            // 567.8, then 568, then 5.68. The other kinds hold whole numbers.
            out[size_t(n - 1)][size_t(w)] =
                kind == 2 ? rt::numberText(rt::roundHalfEven(v * 100.0) / 100.0) : QString::number(qint64(v));
            // Exact comparison of doubles works here because top holds copies of these same
            // values. Every cell tied with a ranked value counts, so ranked can exceed ten.
            ranked += v > 0 && std::find(top.begin(), top.end(), v) != top.end();
        }
    }
    return out;
}

// The analytic board from memory: the draws since `start`, one row per lateness, highest first.
Grid boardFromMemory(const bench::ArchiveInMemory& mem, QDate start)
{
    // The descending key order makes the final copy come out highest lateness first.
    std::map<int, std::array<QString, 12>, std::greater<int>> rows;
    // Marks the numbers already seen on each wheel. The walk goes from the newest draw backwards,
    // so the first sighting gives the current lateness.
    std::array<std::array<bool, 91>, 12> met{};
    // Starts at -1 so that the newest date gets lateness 0.
    int lateness = -1;
    qint64 previous = -1;
    const qint64 from = start.toJulianDay();
    for (const bench::DrawRow& r : mem.rows) {
        // Stopping here relies on the rows being ordered newest first.
        if (r.day < from)
            break;
        // Lateness grows once per draw date, not per row, so rows of the same day must be
        // adjacent. With three dates, a number last drawn on the oldest gets 2.
        if (r.day != previous) {
            ++lateness;
            previous = r.day;
        }
        QString fresh;
        for (int n : r.n)
            if (!met[size_t(r.wheel)][size_t(n)]) {
                met[size_t(r.wheel)][size_t(n)] = true;
                fresh += (fresh.isEmpty() ? QString() : QStringLiteral(".")) + QString::number(n);
            }
        // Indexing the map creates the entry, so this test keeps dates that bring no new number
        // off the board.
        if (!fresh.isEmpty()) {
            auto& row = rows[lateness];
            row[0] = QString::number(lateness);
            row[size_t(r.wheel)] = fresh;
        }
    }
    Grid out;
    for (const auto& [l, row] : rows)
        out.push_back(row);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is built, which picks the platform then. A platform chosen
    // by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // An empty first argument also selects the default archive, so runs can be given alone.
    const QString source = argc > 1 && argv[1][0] ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(RUVELLO_ARCHIVE_DB_BENCH);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 11;
    QTemporaryDir dir;
    cn = bench::openArchiveCopy(dir, source);
    if (!cn)
        return 1;
    gConnection = cn;
    mMain::loadSysParam();
    mPrecarica::PreloadRuoteAlias();
    bench::ArchiveInMemory mem;
    if (!mem.load(source)) {
        std::fprintf(stderr, "cannot read the archive into memory\n");
        return 1;
    }
    const QDate newest = QDate::fromJulianDay(mem.rows.front().day);
    const QDate oldest = QDate::fromJulianDay(mem.rows.back().day);
    // The board covers the 730 days before today: today is the day after the newest draw.
    rt::FixedClock clock(QDateTime(newest.addDays(1), QTime(12, 0)));
    std::printf("archive %s: %zu rows, %s to %s, %d runs each\n\n", qPrintable(source), mem.rows.size(),
                qPrintable(oldest.toString(Qt::ISODate)), qPrintable(newest.toString(Qt::ISODate)), runs);

    auto* w = new fFrequenza;
    w->resize(1400, 860);
    w->show();
    // The window's own load needs the event loop to finish; the fields are filled and the analyses
    // started only after it.
    while (w->loadRunning())
        QCoreApplication::processEvents();
    auto* ctl = w->findChild<ctlFrequenze*>(QStringLiteral("ctlFrequenze"));
    auto* run = w->findChild<isButton*>(QStringLiteral("cmdCercaNumeri"));
    w->findChild<QLineEdit*>(QStringLiteral("dtpDa"))->setText(oldest.toString(QStringLiteral("dd/MM/yyyy")));
    w->findChild<QLineEdit*>(QStringLiteral("dtpA"))->setText(newest.toString(QStringLiteral("dd/MM/yyyy")));
    // The same period as typed into the window, so both timings cover the same draws.
    const Variant da(oldest.toString(QStringLiteral("dd/MM/yyyy"))), a(newest.toString(QStringLiteral("dd/MM/yyyy")));

    const char* names[] = {"I più frequenti (counts), whole archive", "Frequenza media (percentages), whole archive",
                           "I più ritardatari (lateness), whole archive", "Tabellone analitico (board), 730 days"};
    for (int option = 0; option < 4; ++option) {
        w->findChild<QRadioButton*>(QStringLiteral("optFrqFilter%1").arg(option))->click();
        const double clickToPaint = bench::medianMs(runs, [&] {
            emit run->Click();
            // repaint paints at once, whereas update would only queue the painting and leave it
            // out of the timing.
            ctl->grid()->viewport()->repaint();
        });
        // A new object for each run, so nothing it loaded earlier shortens the next one.
        const double library = bench::medianMs(runs, [&] {
            if (option == 3) {
                cTabAnalytics t;
                t.setActiveConnection(cn);
                t.LoadTabelloneAnalitico();
                sink += t.GetItemCount();
                return;
            }
            cFrequenza f;
            f.setActiveConnection(cn);
            option == 0 ? f.LoadFrequenti(da, a) : option == 1 ? f.LoadFrequenzaMedia(da, a) : f.LoadRitardi(da, a);
            sink += f.GetFrqTopTen(0);
        });
        int ranked = 0;
        Grid expected;
        const double limit = bench::medianMs(runs, [&] {
            // Today is newest + 1, so 730 days before it is newest - 729: with a newest draw on
            // 31/12/2023 the board starts on 01/01/2022.
            expected = option == 3 ? boardFromMemory(mem, newest.addDays(1 - 730)) : fromMemory(mem, option + 1, ranked);
        });
        // Compares the grid left by the last timed click. For the first three analyses the number
        // of ranked cells must match too; a missing list counts as empty.
        const bool same = gridOf(ctl) == expected &&
                          (option == 3 || ctl->GetTopTenList().value_or(QStringList()).size() == ranked);
        char extra[128];
        // The window's share is a difference of two separately measured medians, so noise can make
        // it slightly negative.
        std::snprintf(extra, sizeof extra, "library %7.2f ms  window adds %6.2f ms  %s", library, clickToPaint - library,
                      same ? "same" : "DIFFERENT");
        bench::printRatio(names[option], clickToPaint, limit, extra);
    }
    w->close();
    QCoreApplication::processEvents();
    return sink < 0 ? 2 : 0;
}
