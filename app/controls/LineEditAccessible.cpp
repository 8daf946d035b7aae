#include "LineEditAccessible.h"
#include "ui/access/TextBoundaries.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <QValidator>
#include <algorithm>

namespace {

// Whether two texts are the same but for their spaces and line breaks.
bool sameWords(QString a, QString b)
{
    const auto space = [](QChar c) { return c.isSpace(); };
    return a.removeIf(space) == b.removeIf(space);
}

class LineEditAccessible : public QAccessibleWidget, public ui::TextReadWhole, public QAccessibleEditableTextInterface {
public:
    using ui::TextReadWhole::text;
    explicit LineEditAccessible(QLineEdit* e) : QAccessibleWidget(e, QAccessible::EditableText)
    {
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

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
        QString s;
        if (t == QAccessible::Value && field()->echoMode() == QLineEdit::Normal)
            s = field()->text();
        else if (t == QAccessible::Value && field()->echoMode() != QLineEdit::NoEcho)
            s = QString(field()->text().size(), u'*');
        if (s.isEmpty())
            s = QAccessibleWidget::text(t);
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
        QString typed = text;
        int at = 0;
        if (field()->validator() && field()->validator()->validate(typed, at) != QValidator::Acceptable)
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
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index == 0)
            field()->deselect();
    }
    void setSelection(int index, int start, int end) override
    {
        const auto [from, to] = ui::rangeWithin(start, end, characterCount());
        if (index == 0)
            field()->setSelection(from, to - from);
    }
    QRect characterRect(int offset) const override
    {
        if (offset < 0 || offset >= characterCount())
            return {};
        const QString ch = text(offset, offset + 1);
        const QFontMetrics fm(field()->font());
        const int width = ch.isEmpty() ? 0 : fm.horizontalAdvance(ch);
        if (width == 0)
            return {};
        // Measured from the caret, which the field places itself (margins, alignment, scrolling):
        // the rectangle it gives for it stands around it.
        const QString all = field()->text();
        const QRect caret = field()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int x = qRound(QRectF(caret).center().x()) + fm.horizontalAdvance(all.left(offset))
                    - fm.horizontalAdvance(all.left(field()->cursorPosition()));
        return QRect(field()->mapToGlobal(QPoint(x, caret.y())), QSize(width, caret.height()));
    }
    // The character whose box holds `point`: the one after the caret place nearest it, or the one
    // before; none beside the text.
    int offsetAtPoint(const QPoint& point) const override
    {
        const int nearest = field()->cursorPositionAt(field()->mapFromGlobal(point));
        for (const int offset : {nearest, nearest - 1})
            if (characterRect(offset).contains(point))
                return offset;
        return -1;
    }
    void scrollToSubstring(int start, int end) override
    {
        field()->setCursorPosition(end);
        field()->setCursorPosition(start);
    }

    // QAccessibleEditableTextInterface
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override
    {
        const int at = std::clamp(offset, 0, characterCount());
        replaceText(at, at, text);
    }
    void replaceText(int start, int end, const QString& text) override
    {
        const auto [from, to] = ui::rangeWithin(start, end, characterCount());
        field()->setText(field()->text().replace(from, to - from, text));
    }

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
    if (classname != QLatin1String("QLineEdit") || !object || !object->isWidgetType()
        || object->objectName() == QLatin1String("qt_spinbox_lineedit"))
        return nullptr;
    return new LineEditAccessible(static_cast<QLineEdit*>(object));
}
