#pragma once
#include <QString>

class QAccessibleInterface;
class QObject;

// How assistive technologies see a plain text pane (a report, a notice): a text of many lines
// named by the label beside it, read with its text as its value; its text asked for by character,
// word (a word and the spaces after it), sentence, line (up to and with its line break) or whole
// at any offset and answered at once; each character's box where it shows on screen, on its own
// line; the character under a point; its caret and selection moved, and its text edited unless
// it is read-only. Qt 6.4's own interface places every line's characters on the first line and
// finds no character under a point.
QAccessibleInterface* TextPaneAccessibleFactory(const QString& classname, QObject* object);
