#include "TextPaneAccessible.h"
#include "TextControlAccessible.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>

namespace {

class TextPaneAccessible : public TextControlAccessible {
public:
    using ui::TextReadWhole::text;
    explicit TextPaneAccessible(QPlainTextEdit* pane) : TextControlAccessible(pane, QAccessible::EditableText, true) {}

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Value ? pane()->toPlainText() : QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t != QAccessible::Value)
            return QAccessibleWidget::setText(t, text);
        if (writesEdits())
            pane()->setPlainText(text);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.multiLine = true;
        s.selectableText = true;
        s.readOnly = pane()->isReadOnly();
        s.editable = !pane()->isReadOnly();
        return s;
    }

    // QAccessibleTextInterface. Lines are those shown: a pane that wraps its lines shows a line of
    // the text on as many lines as it takes.
    int characterCount() const override { return std::max(0, pane()->document()->characterCount() - 1); }
    int cursorPosition() const override { return pane()->textCursor().position(); }
    void setCursorPosition(int position) override
    {
        QTextCursor c = pane()->textCursor();
        c.setPosition(std::clamp(position, 0, characterCount()));
        pane()->setTextCursor(c);
    }
    int selectionCount() const override { return pane()->textCursor().hasSelection() ? 1 : 0; }
    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        const QTextCursor c = pane()->textCursor();
        if (index != 0 || !c.hasSelection())
            return;
        *start = c.selectionStart();
        *end = c.selectionEnd();
    }
    void removeSelection(int index) override
    {
        if (index != 0)
            return;
        QTextCursor c = pane()->textCursor();
        c.clearSelection();
        pane()->setTextCursor(c);
    }
    void scrollToSubstring(int start, int end) override
    {
        const QTextCursor from = cursorAt(ui::rangeWithin(start, end, characterCount()).first);
        if (pane()->viewport()->rect().contains(pane()->cursorRect(from)))
            return;
        // The pane scrolls by lines: the one the range starts on comes to the top.
        const QTextBlock block = from.block();
        const QTextLine line = block.layout() ? block.layout()->lineForTextPosition(from.positionInBlock()) : QTextLine();
        pane()->verticalScrollBar()->setValue(block.firstLineNumber() + (line.isValid() ? line.lineNumber() : 0));
    }

protected:
    // The box of the character at `offset` on screen: from where the caret stands before it to
    // where it stands after it, on the line it is written on. A line break takes no room.
    QRect characterBox(int offset) const override
    {
        const QRect before = pane()->cursorRect(cursorAt(offset));
        const QRect after = pane()->cursorRect(cursorAt(offset + 1));
        const QChar c = pane()->document()->characterAt(offset);
        int width = 0;
        if (c == QChar::ParagraphSeparator || c == u'\n' || c == QChar::LineSeparator)
            width = 0;
        else if (after.top() == before.top() && after.left() > before.left())
            width = after.left() - before.left();
        else // the last character of a line that goes on on the next
            width = QFontMetrics(pane()->font()).horizontalAdvance(c);
        return QRect(pane()->viewport()->mapToGlobal(before.topLeft()), QSize(width, before.height()));
    }
    // None beside the text, past a line's end or below it.
    int caretNear(const QPoint& point) const override
    {
        const QPoint at = pane()->viewport()->mapFromGlobal(point);
        return pane()->viewport()->rect().contains(at) ? pane()->cursorForPosition(at).position() : -1;
    }
    void select(int from, int to) override
    {
        QTextCursor c = pane()->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        pane()->setTextCursor(c);
    }
    bool takesEdits() const override { return !pane()->isReadOnly(); }
    void write(int from, int to, const QString& text) override
    {
        QTextCursor c = cursorAt(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        c.insertText(text);
    }
    QList<int> lineStarts() const override
    {
        if (pane()->lineWrapMode() == QPlainTextEdit::NoWrap)
            return {};
        QList<int> starts;
        QAbstractTextDocumentLayout* layout = pane()->document()->documentLayout();
        for (QTextBlock b = pane()->document()->begin(); b.isValid(); b = b.next()) {
            layout->blockBoundingRect(b); // lays the block out where it was not yet
            const QTextLayout* lines = b.layout();
            starts << b.position();
            for (int i = 1; lines && i < lines->lineCount(); ++i)
                starts << b.position() + lines->lineAt(i).textStart();
        }
        return starts;
    }

private:
    QPlainTextEdit* pane() const { return static_cast<QPlainTextEdit*>(widget()); }
    QString readableText() const override { return pane()->toPlainText(); }
    QTextCursor cursorAt(int offset) const
    {
        QTextCursor c(pane()->document());
        c.setPosition(offset);
        return c;
    }
};

} // namespace

QAccessibleInterface* TextPaneAccessibleFactory(const QString& classname, QObject* object)
{
    return textControlOf<TextPaneAccessible, QPlainTextEdit>(classname, object);
}
