#pragma once
#include <QColor>
#include <QList>
#include <Qt>

class QWidget;

// Where the keyboard's focus goes by Tab, and the two rules of the mark that shows where it is,
// one for every control that draws one (the program's, Qt's own and the rows of lists): when it
// shows, and in which colour.
namespace ui {

// The control Tab (with Shift, not `forward`) pressed on `from` gives the keyboard to, as Qt's
// focus chain moves it: the next control of the window (the one before) that is shown, enabled
// and takes Tab, itself or through its focus proxy, which is then the one that takes the keyboard.
// Which controls take Tab is the desktop's tab-focus behaviour: every control that takes the focus
// by Tab, or, where only text fields and lists do, those that take it by a click too. A compound
// control's part whose proxy would bring the focus back into it is passed over. None: no control
// but `from` takes it.
QWidget* tabStop(QWidget* from, bool forward);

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
// A message box's button shows it however it took the focus: it is the answer Enter gives.
// Qt's own controls read the same through their window's keyboard-focus flag, which this keeps.
// Idempotent; needs the application object.
void watchFocusMarks();

// Whether `w` holds the focus with its mark showing, by the rule above.
bool focusMarkShows(const QWidget* w);

} // namespace ui
