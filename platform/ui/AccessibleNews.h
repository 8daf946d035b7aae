#pragma once
#include <QAccessible>
#include <functional>

namespace ui {

// The news a control gives assistive technologies (a focus that moved inside it, a state that
// changed) go out through here. Sent only while one listens, or to a listener set in its place
// (tests: the offscreen platform has no assistive technology to listen).
using AccessibleNewsListener = std::function<void(QAccessibleEvent&)>;
void setAccessibleNewsListener(AccessibleNewsListener listener);

// True while an assistive technology or a listener set above hears the news.
bool accessibleNewsHeard();
void tellAccessibleNews(QAccessibleEvent& event);

// Tells that a checked state changed: of `object`, or of its child `child` (counted from 0); or
// of the interface `cell`, for parts that have no object of their own.
void tellCheckedChanged(QObject* object, int child = -1);
void tellCheckedChanged(QAccessibleInterface* cell);

} // namespace ui
