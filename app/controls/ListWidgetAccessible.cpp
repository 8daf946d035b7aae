#include "ListWidgetAccessible.h"
#include "ui/AccessibleNews.h"

#include <QEvent>
#include <QListWidget>
#include <QPointer>
#include <QWindow>

namespace {

bool picksMany(const QListWidget* list)
{
    return list->selectionMode() == QAbstractItemView::MultiSelection
        || list->selectionMode() == QAbstractItemView::ExtendedSelection;
}

// One item of a list, by its row. It has no object of its own: the list's interface owns it.
class ListItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ListItemAccessible(QListWidget* list, int row) : m_list(list), m_row(row) {}

    bool isValid() const override { return m_list && m_row < m_list->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_list.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        const QListWidgetItem* i = item();
        if (!i || t != QAccessible::Name)
            return {};
        const QString own = i->data(Qt::AccessibleTextRole).toString();
        return own.isEmpty() ? i->text() : own;
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        const QListWidgetItem* i = item();
        if (!i || !m_list->isVisible())
            return {};
        const QRect r = m_list->visualItemRect(i);
        return QRect(m_list->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        const QListWidgetItem* i = item();
        if (!i)
            return s;
        const bool enabled = m_list->isEnabled() && (i->flags() & Qt::ItemIsEnabled);
        s.disabled = !enabled;
        s.selectable = enabled && (i->flags() & Qt::ItemIsSelectable);
        s.focusable = s.selectable;
        s.multiSelectable = picksMany(m_list);
        s.selected = i->isSelected();
        s.focused = m_list->hasFocus() && m_list->currentRow() == m_row;
        s.invisible = !m_list->isVisible() || !m_list->viewport()->rect().intersects(m_list->visualItemRect(i));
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
        const QModelIndex index = m_list->model()->index(m_row, 0);
        m_list->selectionModel()->select(index, picksMany(m_list) ? QItemSelectionModel::Toggle
                                                                  : QItemSelectionModel::ClearAndSelect);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QListWidgetItem* item() const { return m_list ? m_list->item(m_row) : nullptr; }

    QPointer<QListWidget> m_list;
    int m_row;
};

// Tells the item under the list's cursor as the focus once the list took it, after the list's own
// focus news, which the focus change sends once the focus event is handled.
class ItemFocusNews : public QObject {
public:
    explicit ItemFocusNews(QListWidget* list) : QObject(list), m_list(list) { list->installEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == m_list && e->type() == QEvent::FocusIn)
            QMetaObject::invokeMethod(this, [this] { tell(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void tell()
    {
        if (m_list->hasFocus() && m_list->currentRow() >= 0)
            ui::tellFocus(m_list, m_list->currentRow());
    }

    QListWidget* m_list;
};

} // namespace

ListWidgetAccessible::ListWidgetAccessible(QListWidget* list)
    : QAccessibleWidget(list, QAccessible::List), m_focusNews(new ItemFocusNews(list))
{
}

ListWidgetAccessible::~ListWidgetAccessible()
{
    delete m_focusNews;
    for (const QAccessible::Id id : std::as_const(m_items))
        QAccessible::deleteAccessibleInterface(id);
}

QListWidget* ListWidgetAccessible::list() const { return static_cast<QListWidget*>(widget()); }

QAccessible::State ListWidgetAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.multiSelectable = list()->selectionMode() == QAbstractItemView::MultiSelection;
    s.extSelectable = list()->selectionMode() == QAbstractItemView::ExtendedSelection;
    return s;
}

int ListWidgetAccessible::childCount() const { return list()->count(); }

QAccessibleInterface* ListWidgetAccessible::child(int index) const
{
    if (index < 0 || index >= list()->count())
        return nullptr;
    QAccessible::Id& id = m_items[index];
    if (!id)
        id = QAccessible::registerAccessibleInterface(new ListItemAccessible(list(), index));
    return QAccessible::accessibleInterface(id);
}

int ListWidgetAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    for (auto i = m_items.cbegin(); i != m_items.cend(); ++i)
        if (QAccessible::accessibleInterface(i.value()) == child)
            return i.key() < list()->count() ? i.key() : -1;
    return -1;
}

QAccessibleInterface* ListWidgetAccessible::childAt(int x, int y) const
{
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
