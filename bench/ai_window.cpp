// The "Intelligenza Artificiale" window on the whole archive: the example load of one wheel (the
// builder against the same rows made from the archive held in memory), the convergence table
// against the same statistics from memory, and one run on two wheels at the window's defaults,
// from the click to the finished report, with the time per epoch of its trainings.
// Build a Release tree with -DRUVELLO_BENCH=ON and run build/rel/bin/bench_ai_window by hand.
#include "ArchiveInMemory.h"
#include "BenchSupport.h"

#include "controls/isButton.h"
#include "core/mMain.h"
#include "core/mPrecarica.h"
#include "forecast/cTrainingSet2.h"
#include "forecast/cVIZU_B.h"
#include "forecast/window/fAI2.h"
#include "forms/FormFactory.h"
#include "numeric/UniformRandom.h"
#include "numeric/cAIFunctions.h"
#include "runtime/Dates.h"
#include "runtime/MessageService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QStringList>
#include <cmath>
#include <cstdio>

namespace {

// The draws of one wheel as the builder pairs them, one to one, from memory: rows of the five
// numbers sorted ascending and joined by "#", oldest first.
struct MemoryExamples {
    QStringList in, tg;
};
MemoryExamples examplesFromMemory(const bench::ArchiveInMemory& mem, int wheel, int count)
{
    std::vector<const bench::DrawRow*> draws; // newest first
    for (const bench::DrawRow& r : mem.rows)
        if (r.wheel == wheel) {
            draws.push_back(&r);
            if (int(draws.size()) == 2 * count)
                break;
        }
    auto row = [](const bench::DrawRow* r) {
        std::array<int, 5> n = r->n;
        std::sort(n.begin(), n.end());
        QStringList parts;
        for (int v : n)
            parts << QString::number(v);
        return parts.join(u'#');
    };
    MemoryExamples out;
    for (int i = int(draws.size()) - 1; i >= 1; i -= 2) {
        out.in << row(draws[size_t(i)]);
        out.tg << row(draws[size_t(i - 1)]);
    }
    return out;
}

// Pearson correlation of the paired three-example samples (one to one) ending three draws back.
double convergenceFromMemory(const bench::ArchiveInMemory& mem, int wheel)
{
    std::vector<const bench::DrawRow*> draws;
    int skipped = 0;
    for (const bench::DrawRow& r : mem.rows)
        if (r.wheel == wheel) {
            if (skipped++ < 2)
                continue;
            draws.push_back(&r);
            if (draws.size() == 6)
                break;
        }
    DynArray<double> x, y;
    for (int i = 5; i >= 1; i -= 2)
        for (int p = 0; p < 5; ++p) {
            x.append(draws[size_t(i)]->n[size_t(p)]);
            y.append(draws[size_t(i - 1)]->n[size_t(p)]);
        }
    return cAIFunctions().CorrelationPearson(x, y);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    QTemporaryDir dir;
    const QString source = QStringLiteral(RUVELLO_ARCHIVE_DB_BENCH);
    gConnection = bench::openArchiveCopy(dir, source);
    if (!gConnection || !mPrecarica::PreloadRuoteAlias())
        return 1;
    bench::ArchiveInMemory mem;
    if (!mem.load(source))
        return 1;
    int boxes = 0;
    rt::setBoxHandler([&](const rt::BoxRequest& r) {
        ++boxes;
        std::fprintf(stderr, "box: %s\n", qPrintable(r.text));
        return rt::BoxAnswer::Ok;
    });
    UniformRandom::setSeed(20261214);

    auto* window = qobject_cast<fAI2*>(FormFactory::create(QStringLiteral("fAI2")));
    if (!window)
        return 1;
    window->show();
    const QString end = window->findChild<QLineEdit*>(QStringLiteral("dtpA"))->text();

    // 1. The example load of one wheel at the defaults (9 examples, one to one, sorted rows).
    std::printf("median of %d runs, whole archive, end date %s\n\n", runs, qPrintable(end));
    std::printf("%-34s %12s %12s %8s %s\n", "", "window [ms]", "memory [ms]", "ratio", "same");
    for (const auto& [alias, wheel] : {std::pair{QStringLiteral("BA"), 1}, std::pair{QStringLiteral("NA"), 6}}) {
        QStringList in, tg;
        const double ms = bench::medianMs(runs, [&] {
            cTrainingSet2 ts;
            ts.setActiveConnection(gConnection);
            ts.setTrainingType(0);
            ts.LoadTrainingSetsByTSetsQt(9, alias, QStringLiteral("1,1,1,1,1"), QStringLiteral("1,1,1,1,1"), 0, end, true);
            in = ts.GetDataInput();
            tg = ts.GetDataTarget();
        });
        MemoryExamples m;
        const double limit = bench::medianMs(runs, [&] { m = examplesFromMemory(mem, wheel, 9); });
        std::printf("%-34s %12.2f %12.4f %8.0f %s\n", qPrintable(QStringLiteral("example load, wheel ") + alias), ms, limit,
                    ms / std::max(limit, 1e-6), (in == m.in && tg == m.tg) ? "yes" : "NO");
    }

    // The date lookups every step of the run makes (a draw count back from the end date).
    {
        cLotto lotto;
        lotto.setActiveConnection(gConnection);
        lotto.setStatisticsIsActive(true); // as the window has it
        QString date;
        const double ms = bench::medianMs(runs, [&] { date = lotto.GetDataEstrazioneDaConta(18, Variant(end)).toText(); });
        const std::optional<QDate> e = rt::readDate(end);
        qint64 found = 0;
        const double limit = bench::medianMs(runs, [&] {
            int seen = 0;
            qint64 previous = -1;
            for (const bench::DrawRow& r : mem.rows) {
                if (r.day > e->toJulianDay() || r.day == previous)
                    continue;
                previous = r.day;
                if (++seen == 18) {
                    found = r.day;
                    break;
                }
            }
        });
        std::printf("%-34s %12.2f %12.4f %8.0f %s\n", "18th draw back from the end date", ms, limit,
                    ms / std::max(limit, 1e-6), rt::dateText(QDate::fromJulianDay(found)) == date ? "yes" : "NO");
    }

    // 2. The convergence table: eleven wheels (the reference date is looked up once per run, so
    // after the untimed first round the timed rounds do without it).
    {
        std::vector<double> conv(12), limitConv(12);
        const double ms = bench::medianMs(runs, [&] {
            for (int w = 1; w <= 11; ++w) {
                double vin = 0, vtg = 0;
                window->Convergence(mPrecarica::gRuoteAlias()[size_t(w)], vin, vtg, conv[size_t(w)]);
            }
        });
        const double limit = bench::medianMs(runs, [&] {
            for (int w = 1; w <= 11; ++w)
                limitConv[size_t(w)] = convergenceFromMemory(mem, w);
        });
        bool same = true;
        for (int w = 1; w <= 11; ++w)
            same = same && std::abs(conv[size_t(w)] - limitConv[size_t(w)]) < 1e-12;
        std::printf("%-34s %12.2f %12.4f %8.0f %s\n", "convergence table, 11 wheels", ms, limit,
                    ms / std::max(limit, 1e-6), same ? "yes" : "NO");
    }

    // 3. One run on BA and NA at the defaults, from the click to the finished report.
    auto* list = window->findChild<QListWidget*>(QStringLiteral("lstRuote"));
    for (int i = 0; i < list->count(); ++i) {
        const QString a = list->item(i)->data(Qt::UserRole).toString();
        list->item(i)->setSelected(a == QLatin1String("BA") || a == QLatin1String("NA"));
    }
    cVIZU_B* net = window->findChild<cVIZU_B*>(QStringLiteral("NNTLSTM"));
    std::vector<int> epochs;
    std::vector<double> trainingMs;
    QElapsedTimer trainTimer;
    QObject::connect(net, &cVIZU_B::StartTraining, [&] { trainTimer.start(); });
    QObject::connect(net, &cVIZU_B::StopTraining, [&] {
        trainingMs.push_back(double(trainTimer.nsecsElapsed()) / 1e6);
        epochs.push_back(net->GetEpochCounter());
    });
    QElapsedTimer t;
    t.start();
    emit window->findChild<isButton*>(QStringLiteral("cmdElaboraDati"))->Click();
    const double runMs = double(t.nsecsElapsed()) / 1e6;
    const bool report = window->reportText().contains(QStringLiteral(" PREVISIONE 2 "));
    std::printf("\nrun on BA and NA at the defaults: %.1f ms from the click to the report (%s)\n", runMs,
                report ? "two sections" : "REPORT INCOMPLETE");
    double totalTraining = 0;
    for (size_t i = 0; i < epochs.size(); ++i) {
        totalTraining += trainingMs[i];
        std::printf("  training %zu: %d epochs, %.1f ms, %.4f ms per epoch\n", i + 1, epochs[i], trainingMs[i],
                    trainingMs[i] / std::max(1, epochs[i]));
    }
    std::printf("  outside the trainings: %.1f ms; message boxes: %d\n", runMs - totalTraining, boxes);
    window->close();
    delete window;
    return report ? 0 : 1;
}
