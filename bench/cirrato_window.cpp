// The Cirrato window's convergence search over the whole shipped archive with every wheel: from
// the click to the filled draw and convergence lists, against the same convergences found from
// the archive already in memory, and whether the two agree.
// Build a Release tree with -DRUVELLO_BENCH=ON and run by hand:
//   bin/bench_cirrato_window [runs] [archive database, default the build's archive fixture]
#include "cirrato/window/frmCirrato.h"
#include "connector/cConnectionDB.h"
#include "controls/ctlList.h"
#include "controls/isButton.h"
#include "core/mPrecarica.h"
#include "runtime/MessageService.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include "ArchiveInMemory.h"
#include "BenchSupport.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QTemporaryDir dir;
    const QString source = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(RUVELLO_ARCHIVE_DB_BENCH);
    gConnection = bench::openArchiveCopy(dir, source);
    if (!gConnection)
        return 1;
    int boxes = 0;
    rt::setBoxHandler([&](const rt::BoxRequest& r) {
        ++boxes; // the question on a long period is answered Yes
        return r.kind == rt::BoxKind::Question ? rt::BoxAnswer::Yes : rt::BoxAnswer::Ok;
    });
    if (!mPrecarica::PreloadRuoteAlias()) {
        std::fprintf(stderr, "cannot load the wheel table\n");
        return 1;
    }
    bench::ArchiveInMemory mem;
    if (!mem.load(source))
        return 1;

    // The limit: per date, every pair of wheels drawn that day and every position; a cell whose
    // distance equals the position's Euclidean difference reduced into 0..89 converges (none on
    // a date with fewer than three wheels drawn).
    std::map<qint64, int> limitPerDate;
    size_t drawDates = 0;
    const double limit = bench::medianMs(runs, [&] {
        limitPerDate.clear();
        size_t i = 0;
        while (i < mem.rows.size()) {
            size_t j = i;
            std::vector<const bench::DrawRow*> wheels;
            while (j < mem.rows.size() && mem.rows[j].day == mem.rows[i].day)
                wheels.push_back(&mem.rows[j++]);
            int found = 0;
            for (int p = 0; p < 5 && wheels.size() >= 3; ++p) {
                double sum = 0;
                for (size_t a = 0; a < wheels.size(); ++a)
                    for (size_t b = a + 1; b < wheels.size(); ++b) {
                        const int d = std::abs(wheels[a]->n[size_t(p)] - wheels[b]->n[size_t(p)]);
                        sum += double(d) * d;
                    }
                const int dpm = int(std::lround(std::sqrt(sum))) % 90;
                for (size_t a = 0; a < wheels.size(); ++a)
                    for (size_t b = a + 1; b < wheels.size(); ++b)
                        found += std::abs(wheels[a]->n[size_t(p)] - wheels[b]->n[size_t(p)]) == dpm ? 1 : 0;
            }
            limitPerDate[mem.rows[i].day] = found;
            i = j;
        }
        drawDates = limitPerDate.size();
    });

    auto* w = new frmCirrato;
    auto* all = w->findChild<QCheckBox*>(QStringLiteral("chkTutte"));
    all->setChecked(true);
    w->chkTutte_Click();
    auto* period = w->findChild<QComboBox*>(QStringLiteral("cmbElapsedTime"));
    period->setCurrentIndex(0);
    w->cmbElapsedTime_Click();
    auto* search = w->findChild<isButton*>(QStringLiteral("cmdCercaNumeri"));
    const double searchMs = bench::medianMs(runs, [&] { emit search->Click(); });

    // The window's convergences per date against the limit.
    auto* dates = w->findChild<ctlList*>(QStringLiteral("listDate"));
    auto* conv = w->findChild<ctlList*>(QStringLiteral("lstTrainingSet"));
    std::map<qint64, int> listed;
    for (int r = 1; r <= conv->Rows(); ++r)
        ++listed[conv->cell(r, 3).value().toDate().toJulianDay()];
    int expected = 0;
    for (const auto& [day, n] : limitPerDate)
        expected += n;
    for (auto it = limitPerDate.begin(); it != limitPerDate.end();)
        it = it->second == 0 ? limitPerDate.erase(it) : std::next(it);
    const bool agree = listed == limitPerDate && dates->Rows() == int(drawDates);

    std::printf("median of %d runs, whole archive, 11 wheels: %d draw dates, %d convergences (%d in memory)\n", runs,
                dates->Rows(), conv->Rows(), expected);
    std::printf("search, click to filled lists:          %.0f ms\n", searchMs);
    std::printf("same convergences from memory:          %.1f ms (ratio %.0f)\n", limit, limit > 0 ? searchMs / limit : 0.0);
    std::printf("results agree: %s; boxes shown: %d\n", agree ? "yes" : "NO", boxes);
    delete w;
    return agree ? 0 : 2;
}
