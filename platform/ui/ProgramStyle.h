#pragma once

// The program's widget style: the platform's own, except that the check marks of check boxes
// (the check columns of lists included) and the dots of option buttons are drawn in a colour
// that stands out on the indicator's face. The platform's style draws them in the control's
// text colour, which the windows set white for their labels on dark panels.
namespace ui {

// Makes the program's style the application's and puts the font substitutions in place before
// any window resolves a font (idempotent). Needs the application object.
void installProgramStyle();

} // namespace ui
