/*
 * Lets assistive technologies read, select and edit a one-line text field. The factory at the end
 * creates the interface, whose overrides ask the field afresh on every call, so no copy of its
 * text or caret can go stale. The text goes out both as the value and through readableText(), and
 * both follow the echo mode. Edits come in as a whole value through setText() or as a range
 * through write().
 */
#include "LineEditAccessible.h"
#include "TextControlAccessible.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QValidator>

namespace {

// Whether two texts are the same but for their spaces and line breaks.
bool sameWords(QString a, QString b)
{
    // The parameters are copies, so stripping them leaves the caller's strings alone. "12 345" and
    // "12345" count as the same.
    const auto space = [](QChar c) { return c.isSpace(); };
    return a.removeIf(space) == b.removeIf(space);
}

class LineEditAccessible : public TextControlAccessible {
public:
    using ui::TextReadWhole::text;
    explicit LineEditAccessible(QLineEdit* e) : TextControlAccessible(e, QAccessible::EditableText, true)
    {
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    QString text(QAccessible::Text t) const override
    {
        // With the text "abc", normal echo reads "abc" and the password modes read "***". With no
        // echo s stays empty and the base class answers.
        QString s;
        if (t == QAccessible::Value && field()->echoMode() == QLineEdit::Normal)
            s = field()->text();
        else if (t == QAccessible::Value && field()->echoMode() != QLineEdit::NoEcho)
            s = QString(field()->text().size(), u'*');
        if (s.isEmpty())
            s = QAccessibleWidget::text(t);
        // A description that only repeats the field's text is dropped first, so that the
        // placeholder can take its place below.
        if (t == QAccessible::Description && sameWords(s, field()->text()))
            s.clear();
        if (s.isEmpty() && t == QAccessible::Description)
            s = field()->placeholderText();
        return s;
    }
    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t != QAccessible::Value)
            return QAccessibleWidget::setText(t, text);
        // The validator may rewrite the text it is given, hence the copy, and its version is what
        // gets stored. QLineEdit::setText does not validate by itself. Unfinished input is refused
        // as well: with a range of 10 to 99, "5" is only intermediate.
        QString typed = text;
        int at = 0;
        if (!writesEdits() || (field()->validator() && field()->validator()->validate(typed, at) != QValidator::Acceptable))
            return;
        field()->setText(typed);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = !field()->isReadOnly();
        s.readOnly = field()->isReadOnly();
        s.passwordEdit = field()->echoMode() != QLineEdit::Normal;
        s.selectable = true;
        s.selected = field()->hasSelectedText();
        s.hasPopup = field()->contextMenuPolicy() != Qt::NoContextMenu && field()->contextMenuPolicy() != Qt::PreventContextMenu;
        return s;
    }

    // QAccessibleTextInterface. A password field gives none of its text.
    int characterCount() const override { return int(field()->text().size()); }
    int cursorPosition() const override { return field()->cursorPosition(); }
    void setCursorPosition(int position) override { field()->setCursorPosition(position); }
    int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }
    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        if (index != 0)
            return;
        *start = field()->selectionStart();
        *end = *start + int(field()->selectedText().size());
    }
    void removeSelection(int index) override
    {
        if (index == 0)
            field()->deselect();
    }
    void scrollToSubstring(int start, int end) override
    {
        // The field scrolls to keep the caret in view. Going to the start last leaves the
        // beginning visible when the range is wider than the field. The caret stays there and a
        // selection is lost.
        field()->setCursorPosition(end);
        field()->setCursorPosition(start);
    }

protected:
    QRect characterBox(int offset) const override
    {
        const QString ch = text(offset, offset + 1);
        const QFontMetrics fm(field()->font());
        const int width = ch.isEmpty() ? 0 : fm.horizontalAdvance(ch);
        if (width == 0)
            return {};
        // Measured from the caret, which the field places itself (margins, alignment, scrolling):
        // the rectangle it gives for it stands around it.
        const QString all = field()->text();
        const QRect caret = field()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // With the caret at 5 centred on x 50, and the first 5 and 2 characters 40 and 16 wide,
        // character 2 starts at 50 + 16 - 40 = 26.
        const int x = qRound(QRectF(caret).center().x()) + fm.horizontalAdvance(all.left(offset))
                    - fm.horizontalAdvance(all.left(field()->cursorPosition()));
        return QRect(field()->mapToGlobal(QPoint(x, caret.y())), QSize(width, caret.height()));
    }
    int caretNear(const QPoint& point) const override { return field()->cursorPositionAt(field()->mapFromGlobal(point)); }
    // setSelection wants a length, not an end: 3 to 7 becomes start 3, length 4.
    void select(int from, int to) override { field()->setSelection(from, to - from); }
    // setText writes a read-only field too.
    bool takesEdits() const override { return !field()->isReadOnly(); }
    // Replacing 2 to 4 of "abcdef" with "X" gives "abXef". Setting the whole text moves the caret
    // to the end and clears the undo history.
    void write(int from, int to, const QString& text) override { field()->setText(field()->text().replace(from, to - from, text)); }

private:
    QLineEdit* field() const { return static_cast<QLineEdit*>(widget()); }
    // The text a screen reader may read: none of a password field.
    QString readableText() const override
    {
        return field()->echoMode() == QLineEdit::Normal ? field()->text() : QString();
    }
};

} // namespace

QAccessibleInterface* LineEditAccessibleFactory(const QString& classname, QObject* object)
{
    // A spin box's field is read through its spin box, as Qt does.
    if (object && object->objectName() == QLatin1String("qt_spinbox_lineedit"))
        return nullptr;
    return textControlOf<LineEditAccessible, QLineEdit>(classname, object);
}
