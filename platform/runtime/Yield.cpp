#include "Yield.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace rt {
namespace {
struct YieldState {
    std::function<void()> handler;
    QElapsedTimer timer;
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
    if (s.timer.isValid() && s.timer.elapsed() < s.sliceMs)
        return;
    QCoreApplication::processEvents();
    s.timer.start();
}

void setYieldHandler(std::function<void()> handler) { state().handler = std::move(handler); }
void setYieldSlice(int ms) { state().sliceMs = ms; }
int yieldDepth() { return state().depth; }

} // namespace rt
