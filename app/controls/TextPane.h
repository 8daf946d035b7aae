#pragma once
#include <QPlainTextEdit>

class QMimeData;

// The program's text pane: a plain text box that takes a paste only when the data holds
// something. Qt 6.4 ends the program when data without a single format (the clipboard on X11
// while no program owns it) is pasted into an editable pane; every way of pasting (keys, middle
// click, context menu, drop, paste()) reaches the two overrides below.
class TextPane : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};
