#pragma once
// Timing of the hand-run benchmarks: the median of several runs, in milliseconds.
#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <vector>

namespace bench {

// Runs `setup` (not timed) then `body` (timed) `runs` times; with `warm` one untimed run first
// warms the page cache and the statement cache.
inline double medianMs(int runs, const std::function<void()>& body, const std::function<void()>& setup = {}, bool warm = true)
{
    if (warm) {
        if (setup)
            setup();
        body();
    }
    std::vector<double> ms;
    for (int i = 0; i < std::max(1, runs); ++i) {
        if (setup)
            setup();
        QElapsedTimer t;
        t.start();
        body();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace bench
