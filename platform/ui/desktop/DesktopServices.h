#pragma once

// The desktop behind the run time's services: message boxes as QMessageBox, documents and
// addresses opened by the desktop's opener; every modal window shown above the program's windows,
// those that stay on top included, with the usual pointer over it while the program shows the
// hourglass. Every box is as wide as its title needs. A box belongs to the window the user last
// worked in (the main window when none is known); once it is answered, the keyboard is back on the
// control that had it before the box (scripted boxes too), or, when the box's action hid or
// disabled that one, on the control its window gives it to when it comes back. A window of fixed size never stays maximised,
// a resizable one comes back from maximised within the work area (ui::watchWindowSizes). The
// program and the widget tests install them once, after the QApplication exists.
class QWidget;

namespace ui {

void installDesktopServices();
// The program's main window, owner of the boxes when no other window is known (null: none).
void setMainWindow(QWidget* window);
// The control a window that comes back (brought forward, or after a box) gives the keyboard to:
// the one that had it last, while it can still take it (shown and enabled), else the first that Tab
// reaches in the window (tabStop); none in a window without such a control.
QWidget* controlOnReturn(QWidget* window);

} // namespace ui
