#include "Yield.h"

#include <QCoreApplication>
#include <ctime>

namespace rt {
namespace {
// The slice is timed with the coarse clock (a few ms fine): a yield after every row of a scan
// reads it, and the precise clock costs more than the rest of many a row's work.
qint64 coarseMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

struct YieldState {
    std::function<void()> handler;
    qint64 sliceStart = -1; // ms; -1 before the first processing
    int sliceMs = 30;
    int depth = 0;
};
struct DepthScope {
    int& depth;
    explicit DepthScope(int& d) : depth(d) { ++depth; }
    ~DepthScope() { --depth; }
};
YieldState& state()
{
    static YieldState s;
    return s;
}
} // namespace

void yieldToEventLoop()
{
    YieldState& s = state();
    DepthScope scope(s.depth);
    if (s.handler) {
        s.handler();
        return;
    }
    if (!QCoreApplication::instance())
        return;
    if (s.sliceStart >= 0 && coarseMs() - s.sliceStart < s.sliceMs)
        return;
    QCoreApplication::processEvents();
    s.sliceStart = coarseMs();
}

void setYieldHandler(std::function<void()> handler) { state().handler = std::move(handler); }
void setYieldSlice(int ms) { state().sliceMs = ms; }
int yieldDepth() { return state().depth; }

} // namespace rt
