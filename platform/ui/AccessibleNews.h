#pragma once
#include <QAccessible>

namespace ui {

// The news a control gives assistive technologies (a focus that moved inside it, a state that
// changed) go out through Qt's own path, and only while an assistive technology listens.
bool accessibleNewsHeard();
void tellAccessibleNews(QAccessibleEvent& event);

// Tells that a checked state changed: of `object`, or of its child `child` (counted from 0); or
// of the interface `cell`, for parts that have no object of their own.
void tellCheckedChanged(QObject* object, int child = -1);
void tellCheckedChanged(QAccessibleInterface* cell);

} // namespace ui
