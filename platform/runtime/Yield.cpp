#include "Yield.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace rt {
namespace {
struct YieldState {
    std::function<void()> handler;
    QElapsedTimer timer;
    int sliceMs = 30;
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

} // namespace rt
