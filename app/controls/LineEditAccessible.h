#pragma once
#include <QString>

class QAccessibleInterface;
class QObject;

// How assistive technologies see a one-line field: an editable text named by the label beside it,
// read with its text as its value (a password field with stars, its text never), its caret and
// selection moved and its text edited as Qt's own interface does. Its text is asked for by
// character, word (a word and the spaces after it), sentence, line, paragraph or whole at any
// offset, the end of the text and an empty field too, and answered at once; its text has one run
// of attributes, the whole text, so that a screen reader that reads by runs reads the whole value.
// A tooltip that shows the field's own text again (a list cut at the field's edge, whole in its
// tooltip) is no description: the value is read once.
QAccessibleInterface* LineEditAccessibleFactory(const QString& classname, QObject* object);
