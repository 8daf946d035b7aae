/*
 * Fits the offsets and ranges that assistive technologies send to the text, then hands them to the
 * control's virtual hooks. Insertion and deletion both go through replaceText(), which asks
 * writesEdits() before it calls write(). Unless overridden, the hooks select nothing and refuse
 * edits.
 */
#include "TextControlAccessible.h"

#include <QWidget>
#include <algorithm>

TextControlAccessible::TextControlAccessible(QWidget* w, QAccessible::Role role, bool editable)
    : QAccessibleWidget(w, role), m_editable(editable)
{
}

void* TextControlAccessible::interface_cast(QAccessible::InterfaceType t)
{
    // Each base has its own place in the object, so the cast must come before the pointer becomes
    // a void*.
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (t == QAccessible::EditableTextInterface && m_editable)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

QRect TextControlAccessible::characterRect(int offset) const
{
    return offset >= 0 && offset < characterCount() ? characterBox(offset) : QRect();
}

int TextControlAccessible::offsetAtPoint(const QPoint& point) const
{
    const int nearest = caretNear(point);
    // A caret stands between two characters: a point on the right half of character 4 can give 5,
    // so 5 is tried, then 4. From -1, both tries fail the range check in characterRect().
    for (const int offset : {nearest, nearest - 1})
        if (characterRect(offset).contains(point))
            return offset;
    return -1;
}

void TextControlAccessible::addSelection(int start, int end) { setSelection(0, start, end); }

void TextControlAccessible::setSelection(int index, int start, int end)
{
    const auto [from, to] = ui::rangeWithin(start, end, characterCount());
    if (index == 0)
        select(from, to);
}

void TextControlAccessible::deleteText(int start, int end) { replaceText(start, end, QString()); }

void TextControlAccessible::insertText(int offset, const QString& text)
{
    const int at = std::clamp(offset, 0, characterCount());
    replaceText(at, at, text);
}

void TextControlAccessible::replaceText(int start, int end, const QString& text)
{
    if (!writesEdits())
        return;
    const auto [from, to] = ui::rangeWithin(start, end, characterCount());
    write(from, to, text);
}

bool TextControlAccessible::writesEdits() const { return m_editable && widget()->isEnabled() && takesEdits(); }

int TextControlAccessible::caretNear(const QPoint& point) const
{
    for (int i = 0; i < characterCount(); ++i)
        if (characterRect(i).contains(point))
            return i;
    return -1;
}

void TextControlAccessible::select(int, int) {}

// A control that returns true here must override write() too, or its edits are silently dropped.
bool TextControlAccessible::takesEdits() const { return false; }

void TextControlAccessible::write(int, int, const QString&) {}
