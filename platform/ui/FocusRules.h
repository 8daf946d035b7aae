#pragma once
#include <QColor>
#include <QList>
#include <Qt>

// The two rules of the mark that shows where the keyboard's focus is, one for every control that
// draws one: when it shows, and in which colour.
namespace ui {

// Black or white, whichever stands out more from the colours the mark covers: the one whose
// least contrast with any of them is the greater (white when they are even).
QColor blackOrWhiteOn(const QList<QColor>& covered);

// Remembers how the user last pressed on one of the program's controls: a key or a mouse button.
void notePress(bool byKey);

// Whether a focus given for `reason` came from the keyboard, so that its mark shows: Tab,
// Shift+Tab, an access key or the menu bar do; a click or the program's own move does not; a
// window opened or brought back, or a popup closed, does when the user's last press was a key.
bool focusFromKeyboard(Qt::FocusReason reason);

} // namespace ui
