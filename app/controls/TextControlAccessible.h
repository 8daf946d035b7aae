#pragma once
#include "ui/access/TextBoundaries.h"

#include <QAccessibleWidget>
#include <QList>

// A text control of the program's (a one-line field, a pane of many lines, the item a drop-down
// list shows) as assistive technologies read and edit it. The rules of a text are written here
// once: ranges and offsets kept within the text, a character's box only where a character stands,
// the character under a point, the text cut in pieces at, before and after an offset
// (ui::TextReadWhole) with lines as the control shows them, one run of attributes over the whole
// text, and no edit of a text the keyboard cannot edit. What differs from one control to another
// is what each gives: where a character shows, where its lines start, whether it may be edited
// and how it writes and selects.
class TextControlAccessible : public QAccessibleWidget, public ui::TextReadWhole, public QAccessibleEditableTextInterface {
public:
    using ui::TextReadWhole::text;
    // `editable`: whether the control is edited as a text (a field, a pane) rather than only read
    // (a drop-down's item).
    TextControlAccessible(QWidget* w, QAccessible::Role role, bool editable);

    void* interface_cast(QAccessible::InterfaceType t) override;

    QRect characterRect(int offset) const final;
    int offsetAtPoint(const QPoint& point) const final;
    void addSelection(int start, int end) final;
    void setSelection(int index, int start, int end) final;
    void deleteText(int start, int end) final;
    void insertText(int offset, const QString& text) final;
    void replaceText(int start, int end, const QString& text) final;

protected:
    // Whether an edit is written now: into an editable control, enabled, that takes edits.
    bool writesEdits() const;
    // The box on screen of the character at `offset`, within the text; an empty one where it
    // takes no room.
    virtual QRect characterBox(int offset) const = 0;
    // The caret place nearest `point`, whose character or the one before is under it; -1 where
    // no character is. Unless the control knows, every character is tried.
    virtual int caretNear(const QPoint& point) const;
    // Selects from `from` to `to`, within the text.
    virtual void select(int from, int to);
    // Whether the keyboard can edit the text now, while the control is enabled.
    virtual bool takesEdits() const;
    // Writes `text` in place of the text from `from` to `to`, within the text.
    virtual void write(int from, int to, const QString& text);

private:
    bool m_editable;
};

// The interface `Interface` of an object of the class `Widget` itself (Qt asks a factory for each
// class an object derives from, the most derived first), none of any other.
template <class Interface, class Widget>
QAccessibleInterface* textControlOf(const QString& classname, QObject* object)
{
    if (!object || !object->isWidgetType() || classname != QLatin1String(Widget::staticMetaObject.className()))
        return nullptr;
    return new Interface(static_cast<Widget*>(object));
}
