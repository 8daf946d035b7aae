#pragma once
#include "core/mMain.h"

// The windows start-up shows: the main window (loaded hidden, shown last), the notice at the
// first start and the splash.
namespace ProgramWindows {

mMain::StartupWindows startupWindows();
// Names the program to the desktop, before its first window: the windows' class (X11's
// WM_CLASS), which the menu entry's StartupWMClass names, and the desktop file name, the entry's
// id, which Wayland docks read. So docks show the windows under the entry's name and icon.
void nameForDesktop();
// Qt's own texts (the standard buttons of the boxes) in Italian whatever the machine's locale.
// False when Qt's Italian translation is not installed (the boxes then read as Qt ships them).
bool installQtTranslation();
// Qt's Italian texts; errors that escape an event handler logged and shown
// (mFunctions::TrapEventErrors); hands the windows to start-up. The program ends when the main
// window closes, not with the last window.
void install();
// Back to the state before start-up, windows included: every loaded window destroyed, built-in
// window makers and main window hooks, no closing under way, the update settings of the build,
// then mMain::resetProgramState. Tests call it between cases.
void resetWindowState();

} // namespace ProgramWindows
