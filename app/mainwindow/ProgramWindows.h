#pragma once
#include "core/mMain.h"

// The windows start-up shows: the main window (loaded hidden, shown last), the notice at the
// first start and the splash.
namespace ProgramWindows {

mMain::StartupWindows startupWindows();
// Hands them to start-up; the program ends when the main window closes, not with the last window.
void install();

} // namespace ProgramWindows
