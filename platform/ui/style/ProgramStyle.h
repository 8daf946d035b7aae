#pragma once

// The program's widget style: Fusion, whatever the desktop's style, except for the indicators of
// check boxes (the check columns of lists included) and option buttons. The style draws their
// marks from the control's palette, which the windows set white on coloured panels, so a checked
// and an unchecked control hardly differ there. The program draws them the same on any
// background: a light face with a dark edge and, when set, a dark tick or dot. It draws the mark
// of a focus taken from the keyboard as a ring that stands out wherever it lies: around a control,
// a list's current row (closed at the list's edges), a whole list that has no current row, and
// inside a drop-down list's frame.
namespace ui {

// The start-up look: makes the program's style and palette (ProgramPalette.h) the application's
// and puts the font substitutions in place, before any window resolves a font or a colour
// (idempotent). Needs the application object.
void installProgramStyle();

} // namespace ui
