#pragma once
#include <QColor>
#include <QList>
#include <Qt>

class QWidget;

// The two rules of the mark that shows where the keyboard's focus is, one for every control that
// draws one (the program's, Qt's own and the rows of lists): when it shows, and in which colour.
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

// Follows every press and focus change of the application: the control that takes the focus
// shows its mark when the focus came from the keyboard (focusFromKeyboard), and shows it once a
// key (other than a modifier alone) is pressed in it; a mouse press in it takes the mark away.
// Qt's own controls read the same through their window's keyboard-focus flag, which this keeps.
// Idempotent; needs the application object.
void watchFocusMarks();

// Whether `w` holds the focus with its mark showing, by the rule above.
bool focusMarkShows(const QWidget* w);

} // namespace ui
