#pragma once

// The program's widget style: the platform's own, except for the indicators of check boxes (the
// check columns of lists included) and option buttons. The platform's style draws their marks
// from the control's palette, which the windows set white on coloured panels, so a checked and
// an unchecked control hardly differ there. The program draws them the same on any background:
// a light face with a dark edge and, when set, a dark tick or dot.
namespace ui {

// Makes the program's style the application's and puts the font substitutions in place before
// any window resolves a font (idempotent). Needs the application object.
void installProgramStyle();

} // namespace ui
