#pragma once
#include <QPalette>

// The palette the windows are drawn for: the light one they have on a plain desktop, the same on
// every desktop. Each role of each colour group is set, so that no colour of it comes from the
// desktop's palette or platform theme (GNOME's gtk3 theme, dark schemes).
namespace ui {

QPalette programPalette();

// Makes the program's palette the application's and the tooltips'. Setting the application's
// palette drops the palettes a platform theme gives widget classes (line edits, item views,
// headers, menus...), and keeps the desktop's from coming back when its theme changes while the
// program runs; the tooltips, which Qt gives the theme's palette again at such a change, take the
// program's back. Needs the application object.
void installProgramPalette();

} // namespace ui
