#pragma once
class QEvent;
class QObject;

// Windows that close on Esc from any of their controls watch every control's keys. An open list,
// menu or popup takes its Esc first, and that Esc closes only the popup: its key press, which Qt
// may deliver once the popup is already closed, and its release reach the window below it.
namespace ui {

// Follows every Esc from its shortcut check to its release, for escapeForWindow. Installed once,
// after the QApplication exists.
void watchPopupEscapes();
// Whether `e` is an Esc press or release for the window below: not one of an Esc a popup took.
bool escapeForWindow(const QEvent* e);

} // namespace ui
