#pragma once
#include <optional>

// What the window system does with what the program asks of its windows. An X11 window manager
// (and Qt's offscreen platform) takes the place a window is given, keeps a window above the others
// when asked, and has applied a window's new state by the time Qt reports it. A Wayland compositor
// places the windows itself, keeps none above at a program's request, and applies a state only
// when it configures the window: Qt may report a state before that (a minimise, as a restore).
namespace ui {

bool keepsWindowsAbove();
bool appliesStatesAtOnce();

// Tests stand in for a Wayland compositor (true) or for a window manager that does as asked
// (false); nothing: the platform Qt runs on decides.
void setWaylandForTests(std::optional<bool> wayland);

} // namespace ui
