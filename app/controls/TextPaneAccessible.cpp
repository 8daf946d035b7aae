#include "TextPaneAccessible.h"
#include "ui/access/TextBoundaries.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>

namespace {

class TextPaneAccessible : public QAccessibleWidget, public ui::TextReadWhole, public QAccessibleEditableTextInterface {
public:
    using ui::TextReadWhole::text;
    explicit TextPaneAccessible(QPlainTextEdit* pane) : QAccessibleWidget(pane, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Value ? pane()->toPlainText() : QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t != QAccessible::Value)
            return QAccessibleWidget::setText(t, text);
        if (!pane()->isReadOnly())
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

    // QAccessibleTextInterface. Lines end at the line breaks of the text.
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
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index != 0)
            return;
        QTextCursor c = pane()->textCursor();
        c.clearSelection();
        pane()->setTextCursor(c);
    }
    void setSelection(int index, int start, int end) override
    {
        if (index != 0)
            return;
        const auto [from, to] = ui::rangeWithin(start, end, characterCount());
        QTextCursor c = pane()->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        pane()->setTextCursor(c);
    }
    // The box of the character at `offset` on screen: from where the caret stands before it to
    // where it stands after it, on the line it is written on. A line break takes no room.
    QRect characterRect(int offset) const override
    {
        if (offset < 0 || offset >= characterCount())
            return {};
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
    // The character whose box holds `point`; none beside the text, past a line's end or below it.
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint at = pane()->viewport()->mapFromGlobal(point);
        if (!pane()->viewport()->rect().contains(at))
            return -1;
        // The caret place nearest the point: the character is the one after it or the one before.
        const int nearest = pane()->cursorForPosition(at).position();
        for (const int offset : {nearest, nearest - 1})
            if (characterRect(offset).contains(point))
                return offset;
        return -1;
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

    // QAccessibleEditableTextInterface: nothing is written into a read-only pane.
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override
    {
        const int at = std::clamp(offset, 0, characterCount());
        replaceText(at, at, text);
    }
    void replaceText(int start, int end, const QString& text) override
    {
        if (pane()->isReadOnly())
            return;
        const auto [from, to] = ui::rangeWithin(start, end, characterCount());
        QTextCursor c = cursorAt(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        c.insertText(text);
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
    if (classname != QLatin1String("QPlainTextEdit") || !object || !object->isWidgetType())
        return nullptr;
    return new TextPaneAccessible(static_cast<QPlainTextEdit*>(object));
}
