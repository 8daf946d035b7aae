#pragma once
#include <QAccessible>
#include <functional>

class QLabel;
class QWidget;

namespace ui {

// The news a control gives assistive technologies (a focus that moved inside it, a state that
// changed) go out through Qt's own path, and only while an assistive technology listens.
bool accessibleNewsHeard();
void tellAccessibleNews(QAccessibleEvent& event);

// Installs the rule of the news that reach the screen reader before the bridge of assistive
// technologies, once, at start, after the application object (the rule goes with it):
// - nothing of a window that has never been on screen (one being made, whose controls are filled,
//   styled, enabled and shown one by one), which a screen reader reads whole once it appears; nor
//   of one closed since (its deactivation, the focus and states of its controls as they go);
// - a notice's news always go;
// - what is rewritten in a loop is paced as names are (tellNameChanged), and what was held is
//   told as it then is once the second is over: a read-only pane's text (its text whole), and the
//   text, value and parts' checked or selected states of a control without the keyboard's focus
//   (a report's scroll bar, a field or a board a run fills);
// - while a window holds its news (a run is on, holdNews), a pane selected does not tell its
//   selection (the run's result is told once it ends), and a control enabled or disabled tells
//   its state once the hold ends, when it then differs; what is rewritten in a loop, and the
//   status line's texts after the run's start, wait for the last run to end and are then told
//   as they are. A screen reader asks the program about each news it gets, which a run answers
//   only between its steps: news told during a run reach it seconds late, and enough of them
//   make it drop the run's start.
// - a field's selection is told after the field's focus news, never while it has no focus.
void installNewsRule();
// Where the news that pass the rule installed go: the bridge, or `receiver` in its place (a
// recorder of what a screen reader would receive; none gives the bridge back). Gives the one it
// replaces; nothing is changed, and none given, while no rule is installed.
using NewsReceiver = void (*)(QAccessibleEvent* event);
NewsReceiver receiveNewsPassed(NewsReceiver receiver);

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
// Tells that the name of `object` changed. A name changed in a loop (a run's counters, the status
// line during a long write) is told at most kNamesToldPerSecond times a second, and its last value
// always: a change within the pace is told once the pace allows, as the name then is. A screen
// reader asks the program about every news it gets; news faster than it asks fill its queue, and
// it then drops what a run tells (Orca drops notifications once its queue holds 50 events).
inline constexpr int kNamesToldPerSecond = 3;
void tellNameChanged(QObject* object);
// Sets the text of `label`, its news paced as tellNameChanged's (Qt tells every new text of a
// label at once, unless the label has an accessible name of its own: a paced label is named by
// the text last told).
void setLabelText(QLabel* label, const QString& text);

// Tells `text` to a screen reader wherever the focus is: what a search found, how a run ended,
// the status line as it changes. Each news has a notice of its own in the window of `from`, never
// on screen: an object of role Notification that takes the text as its name and is told as shown,
// which is what a screen reader speaks of an object without the focus (Orca: a notification that
// becomes showing). A screen reader reads the notice's name when it comes to the news, which may
// be after later news: a notice is never renamed, so that each news is read with its own text; a
// window keeps its last kNoticesKept notices, and the notice of its last start (announceAtPace).
// Nothing is told of an empty text, nor while no assistive technology listens.
inline constexpr int kNoticesKept = 8;
void announce(QWidget* from, const QString& text);
// Announces the text that `from` shows, `text()`, at the pace of tellNameChanged: news written in
// a loop (the status line during a run) are heard at most kNamesToldPerSecond times a second, and
// the last always, as `text()` then gives it (nothing once it is empty); while a run is on, none
// but a start, the last told once the runs are over (installNewsRule). A task's `start` (the
// status line's first text once it was empty) is told at once, counted in the pace, and its notice
// is kept until the window's next start, however many news come between: a screen reader asks
// about each news it gets, which a run answers only between its steps; it comes to a run's start
// seconds later, once the run has told many more, and reads nothing of a notice gone by then.
void announceAtPace(QWidget* from, const std::function<QString()>& text, bool start = false);
// Holds what is announced from `window` until as many releaseNews as holdNews were made, then
// tells it in order: a run tells its end once the keyboard is back where the run began, since a
// screen reader that reads a new focus cuts short what it was saying.
void holdNews(QWidget* window);
void releaseNews(QWidget* window);
// The notice's interface, for the program's one registration of interfaces.
QAccessibleInterface* NoticeAccessibleFactory(const QString& classname, QObject* object);

} // namespace ui
