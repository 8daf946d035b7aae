#pragma once
#include <functional>

class QObject;

namespace ui {

// What every run of a window does for the keyboard and for a screen reader (the watch of every
// run, rt::RunGuard::setWatch, set by the application object).
// The keyboard: a run disables the button that started it, and Qt moves the focus on to the next
// control, where Space would start something else. Once the run has ended, the focus goes back to
// the control that had it when the run began, when that one is shown and enabled again and the
// focus is still where Qt moved it: never taken from a window the user went to, nor from a
// control the user or the program (a field it warned about) chose meanwhile.
// The news: what the window announces during the run (its result) is told once the focus is back,
// since a screen reader that reads a new focus cuts short what it was saying.
std::function<void()> watchWindowRun(QObject* window);

} // namespace ui
