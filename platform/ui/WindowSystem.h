#pragma once
#include <optional>

class QWidget;

// What the window system does with what the program asks of its windows. An X11 window manager
// (and Qt's offscreen platform) takes the place a window is given, keeps a window above the others
// when asked, and has applied a window's new state by the time Qt reports it. A Wayland compositor
// places the windows itself, keeps none above at a program's request, and applies a state only
// when it configures the window: Qt may report a state before that (a minimise, as a restore).
namespace ui {

bool keepsWindowsAbove();
bool appliesStatesAtOnce();

// A window of fixed size (its least size its largest: the boxes, the pickers, the notices) is
// never left maximised, whoever asks: Qt's own title bar on Wayland shows a maximise button on
// every window. Reported maximised, it is asked back to its normal state. A compositor may
// configure it maximised, and a maximised window must take the size configured or the connection
// ends: from the request until the compositor has brought it back, its native window may take any
// size. Installed once, after the QApplication exists.
void keepFixedSizeWindowsNormal();

// Shows a window, out of the minimised state if it is in it. A Wayland client is never told its
// window was minimised (Qt reports it normal) and cannot ask it back: a shown window that the
// compositor no longer draws (Qt holds it not exposed) is mapped anew.
void showUnminimised(QWidget* w);

// Tests stand in for a Wayland compositor (true) or for a window manager that does as asked
// (false); nothing: the platform Qt runs on decides.
void setWaylandForTests(std::optional<bool> wayland);

} // namespace ui
