#pragma once
#include <QPlainTextEdit>

class QMimeData;

// The program's text pane: a plain text box that takes a paste only when the data holds
// something. Qt 6.4 ends the program when data without a single format (the clipboard on X11
// while no program owns it) is pasted into an editable pane; every way of pasting (keys, middle
// click, context menu, drop, paste()) reaches the two overrides below.
// Tab and Shift+Tab, with or without Ctrl, move the focus on: a pane never types a tab.
// A read-only pane (a report) keeps a keyboard caret: the arrows, the page keys, Home and End move
// it and select with Shift, and a screen reader reads the line it reaches. The caret is its focus
// mark, shown as every other one (ui::focusMarkShows): for a focus from the keyboard, or once a
// key is pressed in it; a click hides it again. With it, a pane shows a ring around itself, as a
// list does: a caret alone blinks out of sight half the time.
class TextPane : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextPane(QWidget* parent = nullptr);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Shows the caret of a read-only pane only with its focus mark; an editable pane always.
    void showCaret();

    int m_caretWidth;
};
