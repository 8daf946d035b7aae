// Training speed of the forecasting network: microseconds per example-epoch (one example trained
// and evaluated once), with the yields going nowhere, then with the time-sliced yield of a running
// application and a listener on the per-epoch event, as a window plotting the training has.
// Build a Release tree with -DRUVELLO_BENCH=ON and run build/rel/bin/bench_vizu by hand.
#include "numeric/UniformRandom.h"
#include "forecast/cVIZU_B.h"
#include "runtime/Yield.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Shape {
    int I, H, O, N, epochs;
};

// Time per example-epoch of one training, in microseconds. Without the event loop the yields go
// to a handler that does nothing; with it they process events once per time slice.
double usPerExampleEpoch(const Shape& s, bool eventLoop, int seed)
{
    rt::setYieldHandler(eventLoop ? std::function<void()>() : std::function<void()>([] {}));
    const bool listener = eventLoop;
    double sink = 0;
    double time = 0;
    {
        UniformRandom::setSeed(1000 + seed);
        cVIZU_B net;
        net.setElementSeparator(QStringLiteral("#"));
        net.setNormalizationType(1);
        net.AddLayer(s.I, s.H, s.O);
        for (int n = 0; n < s.N; ++n) {
            QStringList in, tg;
            for (int j = 0; j < s.I; ++j)
                in << QString::number(1 + int(UniformRandom::next() * 90));
            for (int k = 0; k < s.O; ++k)
                tg << QString::number(1 + int(UniformRandom::next() * 90));
            net.AddTrainingSet(in.join('#'), tg.join('#'));
        }
        net.setMaxEpoch(s.epochs);
        std::vector<double> plotted;
        plotted.reserve(size_t(s.epochs) * size_t(s.N + 1));
        if (listener)
            QObject::connect(&net, &cVIZU_B::ErrorNet, [&](double e, const QList<double>& per, int) {
                plotted.push_back(e);
                plotted.insert(plotted.end(), per.begin(), per.end());
            });
        QElapsedTimer t;
        t.start();
        net.TrainStart();
        time = double(t.nsecsElapsed()) / 1000.0 / (double(s.N) * s.epochs);
        sink += net.cost_function()(s.epochs, 1) + double(plotted.size());
    }
    if (sink == 42.4242)
        std::puts("");
    return time;
}

} // namespace

int main(int argc, char** argv)
{
    const Shape shapes[] = {
        {5, 7, 5, 9, 20000},
        {5, 17, 5, 1000, 200},
        {3, 50, 2, 500, 100},
    };
    QCoreApplication app(argc, argv);
    // The two settings alternate and the best of each is kept: other load on the machine only
    // ever adds time.
    const int runs = 7;
    std::printf("%-22s %14s %20s %9s\n", "(I, H, O, N)", "no yield [us]", "yield+listener [us]", "overhead");
    for (int i = 0; i < 3; ++i) {
        const Shape& s = shapes[i];
        double plainBest = 1e300, loopBest = 1e300;
        for (int r = 0; r < runs; ++r) {
            plainBest = std::min(plainBest, usPerExampleEpoch(s, false, r));
            loopBest = std::min(loopBest, usPerExampleEpoch(s, true, r));
        }
        const double plain = plainBest, withLoop = loopBest;
        std::printf("(%d, %d, %d, %d)%*s %14.3f %20.3f %8.1f%%\n", s.I, s.H, s.O, s.N, 8, "", plain, withLoop,
                    100.0 * (withLoop - plain) / plain);
    }
    return 0;
}
