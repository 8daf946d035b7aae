/*
 * Passes each wait report to two replaceable handlers, the display first and the watcher second;
 * both live in one function-local static, and an empty one is skipped.
 */
#include "BusyWait.h"

namespace rt {
namespace {
struct WaitHandlers {
    WaitHandler shown;
    WaitHandler watcher;
};
WaitHandlers& handlers()
{
    static WaitHandlers h;
    return h;
}
} // namespace

void reportWait(bool waiting)
{
    const WaitHandlers& h = handlers();
    if (h.shown)
        h.shown(waiting);
    if (h.watcher)
        h.watcher(waiting);
}
void setDefaultWaitHandler(WaitHandler handler) { handlers().shown = std::move(handler); }
void setWaitWatcher(WaitHandler handler) { handlers().watcher = std::move(handler); }

} // namespace rt
