#include "ComboBoxAccessible.h"
#include "TextControlAccessible.h"
#include "ui/access/AccessibleNews.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {

// A new item in a closed list with the focus (by the arrows, a letter, or the program) is told as
// the focus on that item of the list, as the list itself tells it while open: a screen reader
// speaks the item then. A field typed in tells its own text.
void tellShownItem(QComboBox* c, int row)
{
    if (row < 0 || !c->hasFocus() || c->isEditable() || c->view()->isVisible() || !ui::accessibleNewsHeard())
        return;
    QAbstractItemView* list = c->view();
    const QModelIndex item = c->model()->index(row, c->modelColumn(), c->rootModelIndex());
    // The list's current item, and its one picked item, are the one shown, as when it opens.
    if (QItemSelectionModel* picks = list->selectionModel())
        picks->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
    ui::tellFocus(list, row);
}

// Qt reads the current item of a list as focused, whether the list has the focus or not: once the
// focus left a closed drop-down list (not for its own list dropping down), the item it showed is
// no longer its list's current one, so that it is not read as the focus beside the control that
// has it. Opening the list makes the shown item current again.
class ItemFocusGone : public QObject {
public:
    explicit ItemFocusGone(QComboBox* c) : QObject(c) { c->installEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::FocusOut || static_cast<QFocusEvent*>(e)->reason() == Qt::PopupFocusReason)
            return false;
        // No drop-down any more while it is being destroyed (it loses the focus then too).
        auto* c = qobject_cast<QComboBox*>(o);
        if (c && !c->view()->isVisible())
            if (QItemSelectionModel* picks = c->view()->selectionModel())
                picks->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return false;
    }
};

// A drop-down list named by the label beside it (the name the window kit gives it) and read with
// its current item as its value; its children are the field typed in, where it has one, and the
// list it drops down. A list without a field shows its item as its text: that is where a screen
// reader reads the value of a drop-down list whose list has no selection to offer.
class ComboBoxAccessible : public TextControlAccessible {
public:
    using ui::TextReadWhole::text;
    explicit ComboBoxAccessible(QComboBox* c)
        : TextControlAccessible(c, QAccessible::ComboBox, false),
          m_itemNews(QObject::connect(c, &QComboBox::currentIndexChanged, c, [c](int row) { tellShownItem(c, row); })),
          m_focusGone(new ItemFocusGone(c))
    {
    }
    ~ComboBoxAccessible() override
    {
        QObject::disconnect(m_itemNews);
        delete m_focusGone;
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface && combo()->isEditable())
            return QAccessibleWidget::interface_cast(t);
        return TextControlAccessible::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value || (t == QAccessible::Name && widget()->accessibleName().isEmpty()))
            return combo()->currentText();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return int(parts().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> p = parts();
        return index >= 0 && index < p.size() ? QAccessible::queryAccessibleInterface(p[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? int(parts().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = combo()->view()->isVisible();
        return s;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name != showMenuAction() && name != pressAction())
            return QAccessibleWidget::doAction(name);
        if (combo()->view()->isVisible())
            combo()->hidePopup();
        else
            combo()->showPopup();
    }

    // The text: the item shown, read whole (ui::TextReadWhole), with no caret of its own to move.
    int characterCount() const override { return int(combo()->currentText().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void removeSelection(int) override {}
    void scrollToSubstring(int, int) override {}

private:
    QMetaObject::Connection m_itemNews;
    QPointer<QObject> m_focusGone;

    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
    QString readableText() const override { return combo()->currentText(); }
    // Where the style writes the item: in the box's field, after its icon, centred in height.
    QRect characterBox(int offset) const override
    {
        if (!combo()->isVisible())
            return {};
        const QString shown = combo()->currentText();
        const QRect place = shownTextRect();
        const QFontMetrics fm(combo()->font());
        const int x = place.left() + fm.horizontalAdvance(shown.left(offset));
        const int width = fm.horizontalAdvance(shown.mid(offset, 1));
        return QRect(combo()->mapToGlobal(QPoint(x, place.top())), QSize(width, place.height()));
    }
    // The rectangle, in the box's coordinates, that the item's text takes as the style draws it.
    QRect shownTextRect() const
    {
        QStyleOptionComboBox option;
        option.initFrom(combo());
        option.editable = combo()->isEditable();
        option.frame = combo()->hasFrame();
        option.currentText = combo()->currentText();
        option.currentIcon = combo()->itemIcon(combo()->currentIndex());
        option.iconSize = combo()->iconSize();
        const QStyle* style = combo()->style();
        QRect field = style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo());
        if (!option.currentIcon.isNull())
            field.translate(option.direction == Qt::RightToLeft ? -4 - option.iconSize.width() : option.iconSize.width() + 4, 0);
        return style->itemTextRect(combo()->fontMetrics(), field.adjusted(1, 0, -1, 0),
                                   QStyle::visualAlignment(option.direction, option.textAlignment), combo()->isEnabled(),
                                   option.currentText);
    }
    // What it is read through: the list it drops down, after the field typed in where it has one.
    QList<QWidget*> parts() const
    {
        QList<QWidget*> p;
        if (combo()->lineEdit())
            p << combo()->lineEdit();
        p << combo()->view();
        return p;
    }
};

} // namespace

QAccessibleInterface* ComboBoxAccessibleFactory(const QString& classname, QObject* object)
{
    return textControlOf<ComboBoxAccessible, QComboBox>(classname, object);
}
