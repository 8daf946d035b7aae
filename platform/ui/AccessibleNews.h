#pragma once
#include <QAccessible>

class QWidget;

namespace ui {

// The news a control gives assistive technologies (a focus that moved inside it, a state that
// changed) go out through Qt's own path, and only while an assistive technology listens.
bool accessibleNewsHeard();
void tellAccessibleNews(QAccessibleEvent& event);

// Whether `event` reaches the screen reader: not while it is about a window that has never been on
// screen (one being made, whose controls are filled, styled, enabled and shown one by one), which
// a screen reader reads whole once it appears. A notice's news always go.
bool newsReachesScreenReader(const QAccessibleEvent& event);
// Puts that rule before the bridge of assistive technologies: once, at start.
void holdNewsOfUnseenWindows();

// Tells that a checked state changed: of `object`, or of its child `child` (counted from 0); or
// of the interface `cell`, for parts that have no object of their own.
void tellCheckedChanged(QObject* object, int child = -1);
void tellCheckedChanged(QAccessibleInterface* cell);

// Tells that the focus is on the child `child` (counted from 0) of `object`, a part without an
// object of its own (a list's item, a board's number).
void tellFocus(QObject* object, int child);

// Tells the part `control` reads as its focus (its interface's focus child: the item, number or
// cell under its cursor) as the focus, while the control has the keyboard focus. The soon form
// tells it once the events being handled are over: called as the focus comes into the control,
// it comes after Qt's own news of the control, which the focus change sends once the focus event
// is handled, so that a screen reader speaks the part last.
void tellFocusChild(QWidget* control);
void tellFocusChildSoon(QWidget* control);

// Tells `text` to a screen reader wherever the focus is: what a search found, how a run ended,
// the status line as it changes. The window of `from` holds one notice for it, never on screen:
// an object of role Notification that takes the text as its name and is told as shown, which is
// what a screen reader speaks of an object without the focus (Orca: a notification that becomes
// showing). Nothing is told of an empty text, nor while no assistive technology listens.
void announce(QWidget* from, const QString& text);
// The notice's interface, for the program's one registration of interfaces.
QAccessibleInterface* NoticeAccessibleFactory(const QString& classname, QObject* object);

} // namespace ui
