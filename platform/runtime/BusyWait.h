#pragma once
#include <functional>

// Waits for what another program holds (the archive while another program writes it): the user
// sees meanwhile that the program is busy. Code without widgets reports its waits here; the
// widget layer plugs in what the user sees (the busy pointer) when the program starts.
namespace rt {

// Called with true as a wait begins and with false as it ends; the calls pair up.
using WaitHandler = std::function<void(bool waiting)>;

void reportWait(bool waiting);
// What a wait shows (the widget layer's); an empty function shows nothing.
void setDefaultWaitHandler(WaitHandler handler);
// Called after the default at every report (tests watch the waits); empty = none.
void setWaitWatcher(WaitHandler handler);

} // namespace rt
