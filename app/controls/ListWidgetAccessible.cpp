/*
 * Gives screen readers one interface for a QListWidget and one for each row asked for, all
 * answering from the live list. The factory makes the list's interface, whose child(), childAt()
 * and focusChild() hand out row interfaces from m_items. An event filter on the list reports the
 * current row when focus arrives, and a row's toggle action goes back through the list's selection
 * model.
 */
#include "ListWidgetAccessible.h"
#include "ui/access/AccessibleNews.h"

#include <QEvent>
#include <QListWidget>

namespace {

bool picksMany(const QListWidget* list)
{
    return list->selectionMode() == QAbstractItemView::MultiSelection
        || list->selectionMode() == QAbstractItemView::ExtendedSelection;
}

// One item of a list, by its row.
class ListItemAccessible : public ui::AccessiblePart<QListWidget>, public QAccessibleActionInterface {
public:
    // Keeps the row number, not the item: after an insertion or removal above it, this interface
    // describes whatever item now stands at that row.
    ListItemAccessible(QListWidget* list, int row) : AccessiblePart(list), m_row(row) {}

    // Only the upper bound is tested, as child() refuses negative rows; once the list has shrunk
    // past the row, the interface turns invalid.
    bool isValid() const override { return m_control && m_row < m_control->count(); }
    QString text(QAccessible::Text t) const override
    {
        const QListWidgetItem* i = item();
        if (!i || t != QAccessible::Name)
            return {};
        const QString own = i->data(Qt::AccessibleTextRole).toString();
        // A text set for AccessibleTextRole wins over the shown one; an empty one counts as unset.
        return own.isEmpty() ? i->text() : own;
    }
    QRect rect() const override
    {
        const QListWidgetItem* i = item();
        if (!i || !m_control->isVisible())
            return {};
        const QRect r = m_control->visualItemRect(i);
        // visualItemRect() is in the viewport's coordinates, so the viewport does the mapping; the
        // list's own would be off by its frame.
        return QRect(m_control->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        const QListWidgetItem* i = item();
        if (!i)
            return s;
        const bool enabled = m_control->isEnabled() && (i->flags() & Qt::ItemIsEnabled);
        s.disabled = !enabled;
        // doAction() relies on this flag, so a disabled item, or an item of a disabled list,
        // cannot be picked through it.
        s.selectable = enabled && (i->flags() & Qt::ItemIsSelectable);
        s.focusable = s.selectable;
        s.multiSelectable = picksMany(m_control);
        s.selected = i->isSelected();
        s.focused = m_control->hasFocus() && m_control->currentRow() == m_row;
        // A row scrolled out of the viewport is invisible even while the list itself is shown.
        s.invisible = !m_control->isVisible() || !m_control->viewport()->rect().intersects(m_control->visualItemRect(i));
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString& name) override
    {
        QListWidgetItem* i = item();
        if (!i || name != toggleAction() || !state().selectable)
            return;
        // As Space on it: picks or unpicks it where many are picked, else makes it the one picked.
        const QModelIndex index = m_control->model()->index(m_row, 0);
        // Selecting through the model leaves the current row where it is.
        m_control->selectionModel()->select(index, picksMany(m_control) ? QItemSelectionModel::Toggle
                                                                  : QItemSelectionModel::ClearAndSelect);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QListWidgetItem* item() const { return m_control ? m_control->item(m_row) : nullptr; }

    int m_row;
};

// Tells the item under the list's cursor as the focus once the list took it, after the list's own
// focus news.
class ItemFocusNews : public QObject {
public:
    explicit ItemFocusNews(QListWidget* list) : QObject(list), m_list(list) { list->installEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == m_list && e->type() == QEvent::FocusIn)
            ui::tellFocusChildSoon(m_list);
        // False lets the list handle the event itself, which it does after this filter.
        return false;
    }

private:
    QListWidget* m_list;
};

} // namespace

ListWidgetAccessible::ListWidgetAccessible(QListWidget* list)
    : QAccessibleWidget(list, QAccessible::List), m_focusNews(new ItemFocusNews(list))
{
}

// The filter is also the list's child: if the list went first, the QPointer is null and the delete
// does nothing.
ListWidgetAccessible::~ListWidgetAccessible() { delete m_focusNews; }

QListWidget* ListWidgetAccessible::list() const { return static_cast<QListWidget*>(widget()); }

QAccessible::State ListWidgetAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    // At most one of these two flags is set, by mode, whereas the items report multiSelectable in
    // both modes.
    s.multiSelectable = list()->selectionMode() == QAbstractItemView::MultiSelection;
    s.extSelectable = list()->selectionMode() == QAbstractItemView::ExtendedSelection;
    return s;
}

int ListWidgetAccessible::childCount() const { return list()->count(); }

QAccessibleInterface* ListWidgetAccessible::child(int index) const
{
    if (index < 0 || index >= list()->count())
        return nullptr;
    return m_items.get(index, [this, index] { return new ListItemAccessible(list(), index); });
}

int ListWidgetAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const std::optional<int> row = m_items.keyOf(child);
    // A row interface may outlive its row: with 3 items left, one made for row 5 gives -1.
    return row && *row < list()->count() ? *row : -1;
}

QAccessibleInterface* ListWidgetAccessible::childAt(int x, int y) const
{
    // x and y are screen coordinates; empty space below the items gives an invalid index and so no
    // child.
    const QModelIndex at = list()->indexAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
    return at.isValid() ? child(at.row()) : nullptr;
}

QAccessibleInterface* ListWidgetAccessible::focusChild() const
{
    return list()->hasFocus() && list()->currentRow() >= 0 ? child(list()->currentRow()) : nullptr;
}

QAccessibleInterface* ListWidgetAccessibleFactory(const QString& classname, QObject* object)
{
    if (classname != QLatin1String("QListWidget") || !object || !object->isWidgetType())
        return nullptr;
    return new ListWidgetAccessible(static_cast<QListWidget*>(object));
}
