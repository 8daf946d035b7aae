#pragma once
#include <QMargins>
#include <QRect>
#include <QSize>
#include <optional>

class QScreen;
class QWidget;

// What the window system does with what the program asks of its windows. An X11 window manager
// (and Qt's offscreen platform) takes the place a window is given, keeps a window above the others
// when asked, and has applied a window's new state by the time Qt reports it. A Wayland compositor
// places the windows itself, keeps none above at a program's request, and applies a state only
// when it configures the window: Qt may report a state before that (a minimise, as a restore).
namespace ui {

bool keepsWindowsAbove();
bool appliesStatesAtOnce();

// The window system's sizes kept within what the program's windows can take. Installed once, after
// the QApplication exists.
//
// A window of fixed size (its least size its largest: the boxes, the pickers, the notices, the
// main window) is never left maximised or full screen, whoever asks and however many times: Qt's
// own title bar on Wayland shows a maximise button on every window, and a compositor's own keys
// act on any window. Each time the window system reports it maximised or full screen it is asked
// back to its normal state, and reported normal at another size it is given its own again. A
// maximised or full-screen window must take the size the compositor configures or the connection
// ends, and the compositor may configure it at any time: on Wayland its native window may take any
// size from the moment it is shown.
//
// A resizable window put back from maximised keeps its normal size within the work area
// (normalSizeWithin). Qt knows no work area on Wayland (a screen's available geometry is its whole
// output), and a window opened maximised would come back at the size it was given before it was
// first shown: under a panel, its bottom off the screen. The size a compositor configures a window
// maximised is the work area; once the compositor has put it back, the window is cut to it.
void watchWindowSizes();

// The work area of `screen`: its available geometry, less, on Wayland (where that is the whole
// output), what the compositor showed it keeps for itself when it last configured a window of the
// program maximised there (known once one was).
QRect workArea(const QScreen* screen);

// The size of a window of `normal` size whose frame (title bar and borders) adds `frame`, cut so
// that the frame holds within `workArea`.
QSize normalSizeWithin(QSize normal, QMargins frame, QSize workArea);

// Shows a window, out of the minimised state if it is in it. A Wayland client is never told its
// window was minimised (Qt reports it normal) and cannot ask it back: a shown window that the
// compositor no longer draws (Qt holds it not exposed) is mapped anew.
void showUnminimised(QWidget* w);

// Tests stand in for a Wayland compositor (true) or for a window manager that does as asked
// (false); nothing: the platform Qt runs on decides.
void setWaylandForTests(std::optional<bool> wayland);

} // namespace ui
