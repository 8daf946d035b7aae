#pragma once
#include <functional>

// Long work on the window thread lets the event loop run through yieldToEventLoop().
// Pending events are processed at most once per time slice (~30 ms), so a yield after
// every row costs almost nothing when nothing is pending.
namespace rt {

void yieldToEventLoop();
// Replaces what a yield does (tests count yields or run a step). Empty = the default.
void setYieldHandler(std::function<void()> handler);
// Length of the time slice in milliseconds (0 = process events at every yield).
void setYieldSlice(int ms);
// How many yields are running right now: above 0 while long work is on the stack below the
// current event handler.
int yieldDepth();

} // namespace rt
