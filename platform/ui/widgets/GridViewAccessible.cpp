/*
 * Shows a grid to assistive technologies as a table of its visible columns, a row of titles first
 * and the cells after it. Two numberings run through it: table columns, which count the visible
 * ones, and model columns, which count them all; tableColumn and modelColumn turn one into the
 * other. Parts are made when first asked for, in headerCell and cellOf, and kept in two stores
 * keyed by model position, so queries and news deal with the same objects. The static notify
 * functions carry changes outward, while modelChange empties the stores when rows or columns come
 * or go and otherwise tells of cells whose names changed.
 */
#include "GridViewAccessible.h"
#include "AccessibleNews.h"
#include "AccessiblePart.h"
#include "GridView.h"

#include <QHeaderView>
#include <algorithm>

namespace ui {
namespace {

// The dynamic_cast gives null when the interface Qt holds for the view is of another class, so
// callers test for null as well as for a null view.
GridViewAccessible* tableOf(GridView* view)
{
    return view ? dynamic_cast<GridViewAccessible*>(QAccessible::queryAccessibleInterface(view)) : nullptr;
}

// Checking for listeners first spares the lookup, which would build an interface for a grid nobody
// reads.
GridViewAccessible* listenedTableOf(GridView* view) { return accessibleNewsHeard() ? tableOf(view) : nullptr; }

// The title of one column.
class HeaderAccessible : public AccessiblePart<GridView> {
public:
    HeaderAccessible(GridView* view, int column) : AccessiblePart(view), m_column(column) {}
    int column() const { return m_column; }
    // The header keeps a plain column number, so it turns invalid once the grid has fewer columns:
    // column 5 is no longer valid in a grid of 5.
    bool isValid() const override { return m_control && m_column < m_control->grid()->columns(); }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        return m_control->grid()->headerData(m_column, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QHeaderView* h = m_control->horizontalHeader();
        if (!h->isVisible())
            return {};
        // sectionViewportPosition already takes the horizontal scroll into account, so the
        // rectangle moves with the column.
        return QRect(h->mapToGlobal(QPoint(h->sectionViewportPosition(m_column), 0)), QSize(h->sectionSize(m_column), h->height()));
    }
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = !m_control || !m_control->horizontalHeader()->isVisible();
        return s;
    }

private:
    int m_column; // model column
};

// One cell, read with its text, or with the name the grid gives its cells. A cell with a tick box
// is a check box, checked when ticked, named by its column's title or else by the rest of its
// row (what it ticks); its toggle does what Space does on it.
class CellAccessible : public AccessiblePart<GridView>, public QAccessibleTableCellInterface, public QAccessibleActionInterface {
public:
    // m_named starts as the name at creation, so renamed() reports only later changes. text()
    // reads m_index here, so m_index must stay declared before m_named: members are initialised in
    // the order of declaration.
    CellAccessible(GridView* view, const QModelIndex& index) : AccessiblePart(view), m_index(index), m_named(text(QAccessible::Name)) {}
    QModelIndex index() const { return m_index; }
    // Whether the cell's name is another than when last asked.
    bool renamed()
    {
        // Asking also stores the new name, so one change is reported once: after "A" becomes "B"
        // the first call returns true and the next false.
        const QString now = text(QAccessible::Name);
        if (now == m_named)
            return false;
        m_named = now;
        return true;
    }

    bool isValid() const override { return m_control && m_index.isValid(); }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || t != QAccessible::Name)
            return {};
        // The test is for a valid variant, not for a filled one: an empty name given by the grid
        // still wins over the cell's text.
        if (const QVariant named = m_index.data(Qt::AccessibleTextRole); named.isValid())
            return named.toString();
        return isTick() ? tickName() : m_index.data(Qt::DisplayRole).toString();
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // visualRect answers in the viewport's coordinates, so the mapping goes through the
        // viewport and not through the view, whose origin differs by the headers and the frame.
        const QRect r = m_control->visualRect(m_index);
        return QRect(m_control->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return isTick() ? QAccessible::CheckBox : QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        s.selectable = true;
        s.focusable = true;
        s.selected = isSelected();
        // The cursor's cell has the focus only while the grid has it.
        s.focused = m_control->currentIndex() == m_index && m_control->hasFocus();
        s.disabled = !m_control->isEnabled();
        // Whether the variant is valid says that there is a tick box; its value says whether it is
        // ticked. An unticked box is thus checkable and not checked, while a plain cell is
        // neither.
        const QVariant checked = m_index.data(GridModel::CheckedRole);
        s.checkable = checked.isValid();
        s.checked = checked.toBool();
        if (m_control->selectionMode() == QAbstractItemView::ExtendedSelection)
            s.extSelectable = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // The caller turns the void pointer straight back into the interface it asked for, so each
        // cast must name that exact base; a bare "this" would point at another part of the object.
        if (t == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (t == QAccessible::ActionInterface && isTick())
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    bool isSelected() const override { return isValid() && m_control->selectionModel()->isSelected(m_index); }
    QList<QAccessibleInterface*> columnHeaderCells() const override
    {
        // The title comes from the table's own store, so it is the same object that child() hands
        // out. A cell in a hidden column gets table column -1, for which headerCell returns null,
        // and the list stays empty.
        GridViewAccessible* t = tableOf(m_control);
        QAccessibleInterface* h = t && isValid() ? t->headerCell(t->tableColumn(m_index.column())) : nullptr;
        return h ? QList<QAccessibleInterface*>{h} : QList<QAccessibleInterface*>{};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override
    {
        GridViewAccessible* t = tableOf(m_control);
        return t && isValid() ? t->tableColumn(m_index.column()) : -1;
    }
    // Rows count from 0 without the title row, as cellAt expects; only the child numbering puts
    // the titles ahead of them.
    int rowIndex() const override { return isValid() ? m_index.row() : -1; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    // QAccessibleActionInterface (a tick's toggle)
    QStringList actionNames() const override { return isTick() ? QStringList{toggleAction()} : QStringList{}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& name) override
    {
        // pressCell counts from 1 and the index from 0: the cell at row 0, column 2 is pressed as
        // (1, 3). Nothing is ticked here; the press goes the way of a typed Space, and the host
        // decides.
        if (name == toggleAction() && isTick())
            m_control->pressCell(m_index.row() + 1, m_index.column() + 1);
    }

private:
    bool isTick() const { return isValid() && m_index.data(GridModel::CheckedRole).isValid(); }
    QString tickName() const
    {
        // A blank title would leave the box without a name, so the visible texts of its row stand
        // in: with "Bolt", an empty cell and "12" beside the box, the name is "Bolt, 12".
        const QString title = m_control->grid()->headerData(m_index.column(), Qt::Horizontal, Qt::DisplayRole).toString();
        if (!title.trimmed().isEmpty())
            return title;
        QStringList row;
        for (int c = 0; c < m_control->grid()->columnCount(); ++c) {
            if (c == m_index.column() || m_control->isColumnHidden(c))
                continue;
            const QString text = m_index.sibling(m_index.row(), c).data(Qt::DisplayRole).toString();
            if (!text.trimmed().isEmpty())
                row << text;
        }
        return row.join(QStringLiteral(", "));
    }

    // A persistent index follows its cell when the model moves it and turns invalid when the cell
    // is removed, so it can come to differ from the key the cell is stored under.
    QPersistentModelIndex m_index;
    QString m_named;
};

// The cell a user sees for an index: in a row whose cursor stands in a hidden column, the
// row's first visible cell.
QModelIndex seenCell(const GridViewAccessible& t, const QModelIndex& index)
{
    if (!index.isValid() || t.tableColumn(index.column()) >= 0)
        return index;
    // With columns 0 and 1 hidden, a cursor at row 4, column 0 is read as row 4, column 2. When no
    // column is visible the result is an invalid index, for which cellOf returns null.
    const int first = t.modelColumn(0);
    return first < 0 ? QModelIndex() : index.sibling(index.row(), first);
}

} // namespace

GridViewAccessible::GridViewAccessible(GridView* view) : QAccessibleWidget(view, QAccessible::Table) {}

GridViewAccessible::~GridViewAccessible() = default;

GridView* GridViewAccessible::view() const { return static_cast<GridView*>(widget()); }

void GridViewAccessible::forgetChildren()
{
    // Both stores are keyed by model position, so a change of rows or columns that makes one stale
    // can do the same to the other.
    m_cells.clear();
    m_headers.clear();
}

void* GridViewAccessible::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

// The result is the number of visible columns before this one. With column 1 of four hidden, model
// columns 0, 2 and 3 become 0, 1 and 2, and column 1 gives -1.
int GridViewAccessible::tableColumn(int modelColumn) const
{
    if (modelColumn < 0 || modelColumn >= view()->grid()->columnCount() || view()->isColumnHidden(modelColumn))
        return -1;
    int n = 0;
    for (int c = 0; c < modelColumn; ++c)
        n += view()->isColumnHidden(c) ? 0 : 1;
    return n;
}

int GridViewAccessible::modelColumn(int tableColumn) const
{
    // Walks the visible columns until the count reaches the one asked for: with column 1 hidden,
    // table column 1 is model column 2. A negative number ends the loop before it starts, and one
    // too large runs off the end; both give -1.
    for (int c = 0, n = 0; c < view()->grid()->columnCount() && tableColumn >= 0; ++c) {
        if (view()->isColumnHidden(c))
            continue;
        if (n++ == tableColumn)
            return c;
    }
    return -1;
}

int GridViewAccessible::columnCount() const
{
    int n = 0;
    for (int c = 0; c < view()->grid()->columnCount(); ++c)
        n += view()->isColumnHidden(c) ? 0 : 1;
    return n;
}

int GridViewAccessible::rowCount() const { return view()->grid()->rowCount(); }

// The extra row is the titles: 3 rows of 4 visible columns make 16 children. child() and
// indexOfChild() must keep to this same layout.
int GridViewAccessible::childCount() const { return (rowCount() + 1) * columnCount(); }

QAccessibleInterface* GridViewAccessible::child(int index) const
{
    const int columns = columnCount();
    // Without visible columns there are no children, and the divisions below would be by zero.
    if (index < 0 || columns == 0 || index >= childCount())
        return nullptr;
    // With 4 visible columns, child 9 is row 9 / 4 - 1 = 1, column 1, while child 2 comes out as
    // row -1, which means the title of column 2.
    const int row = index / columns - 1;
    return row < 0 ? headerCell(index % columns) : cellAt(row, index % columns);
}

int GridViewAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child || child->parent() != this)
        return -1;
    if (const auto* h = dynamic_cast<const HeaderAccessible*>(child))
        return tableColumn(h->column());
    // The reverse of child(): row 1, column 1 of 4 gives (1 + 1) * 4 + 1 = 9. A cell whose index
    // has turned invalid has column -1 and so ends up as -1, like one in a hidden column.
    if (const auto* c = dynamic_cast<const CellAccessible*>(child)) {
        const int column = tableColumn(c->index().column());
        return column < 0 ? -1 : (c->index().row() + 1) * columnCount() + column;
    }
    return -1;
}

QAccessibleInterface* GridViewAccessible::childAt(int x, int y) const
{
    // The point comes in screen coordinates, and indexAt wants those of the viewport. Where there
    // is no cell the answer is null.
    const QPoint p = view()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex i = view()->indexAt(p);
    return i.isValid() && tableColumn(i.column()) >= 0 ? cellOf(i) : nullptr;
}

QAccessibleInterface* GridViewAccessible::focusChild() const
{
    if (!view()->hasFocus())
        return nullptr;
    const QModelIndex i = seenCell(*this, view()->currentIndex());
    return i.isValid() ? cellOf(i) : nullptr;
}

QAccessibleInterface* GridViewAccessible::headerCell(int tableColumn) const
{
    const int c = modelColumn(tableColumn);
    if (c < 0)
        return nullptr;
    // The key is the model column, not the table column asked for, so hiding or showing a column
    // to the left does not make a stored title stand for another column.
    return m_headers.get(c, [this, c] { return new HeaderAccessible(view(), c); });
}

QAccessibleInterface* GridViewAccessible::cellOf(const QModelIndex& index) const
{
    // The key below holds only row and column, so an index of another model would be answered with
    // an unrelated cell of this grid.
    if (!index.isValid() || index.model() != view()->grid())
        return nullptr;
    // For example, a cell made at row 2 whose index now stands at row 5 is still stored under row
    // 2. Asked for row 2, it no longer matches and must be dropped before get() looks under the
    // same key.
    const QPair<int, int> at{index.row(), index.column()};
    // A sort moves cells without a word to us: one found here that went elsewhere is replaced.
    if (const auto* known = static_cast<CellAccessible*>(m_cells.find(at)); known && known->index() != index)
        m_cells.forget(at);
    return m_cells.get(at, [this, &index] { return new CellAccessible(view(), index); });
}

QAccessibleInterface* GridViewAccessible::cellAt(int row, int column) const
{
    const int c = modelColumn(column);
    if (c < 0 || row < 0 || row >= rowCount())
        return nullptr;
    return cellOf(view()->grid()->index(row, c));
}

// Counted from the list itself, so the number agrees with selectedCells() and leaves out hidden
// columns too.
int GridViewAccessible::selectedCellCount() const { return int(selectedCells().size()); }

QList<QAccessibleInterface*> GridViewAccessible::selectedCells() const
{
    QList<QAccessibleInterface*> cells;
    // The selection model knows nothing of hidden columns, so whole rows picked bring their hidden
    // cells along; these are skipped because the table has no place for them.
    for (const QModelIndex& i : view()->selectionModel()->selectedIndexes())
        if (tableColumn(i.column()) >= 0)
            cells.append(cellOf(i));
    return cells;
}

QString GridViewAccessible::columnDescription(int column) const
{
    const int c = modelColumn(column);
    return c < 0 ? QString() : view()->grid()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
}

QString GridViewAccessible::rowDescription(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return view()->grid()->headerData(row, Qt::Vertical, Qt::DisplayRole).toString();
}

int GridViewAccessible::selectedRowCount() const { return int(selectedRows().size()); }

QList<int> GridViewAccessible::selectedRows() const
{
    QList<int> rows;
    // Qt counts a row here only when all its columns are selected, so a single selected cell does
    // not make its row a selected one.
    for (const QModelIndex& i : view()->selectionModel()->selectedRows())
        rows.append(i.row());
    return rows;
}

bool GridViewAccessible::isRowSelected(int row) const { return view()->selectionModel()->isRowSelected(row, {}); }

void GridViewAccessible::modelChange(QAccessibleTableModelChangeEvent* event)
{
    // Rows or columns came or went: the cells known so far may name other places now.
    if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged) {
        forgetChildren();
        return;
    }
    // A cell is read by what it holds: a screen reader, which may keep the names of the cells it
    // knows, hears of those that changed. Looked up from the fewer of the cells changed and the
    // cells known.
    const int top = std::max(0, event->firstRow()), bottom = std::min(rowCount() - 1, event->lastRow());
    // The event's numbers are the model's, as are the keys of m_cells, so they are compared
    // without conversion. Clamping keeps them inside the grid: in a grid of 10 rows, first and
    // last row -1 become 0 and -1, an empty range that ends the call.
    const int left = std::max(0, event->firstColumn()), right = std::min(view()->grid()->columnCount() - 1, event->lastColumn());
    if (top > bottom || left > right)
        return;
    QList<CellAccessible*> known;
    // The product is taken in 64 bits because a large range, such as 100000 rows by 50000 columns,
    // overflows an int. One changed cell against 200 known takes one lookup; 10000 changed cells
    // against 200 known take a walk over the 200.
    if (qint64(bottom - top + 1) * (right - left + 1) < m_cells.size()) {
        for (int r = top; r <= bottom; ++r)
            for (int c = left; c <= right; ++c)
                if (QAccessibleInterface* cell = m_cells.find({r, c}))
                    known << static_cast<CellAccessible*>(cell);
    } else {
        // The cells are only collected here and told of afterwards: a listener may answer news by
        // asking for cells, and cellOf can change the store being walked.
        m_cells.forEach([&](const QPair<int, int>& at, QAccessibleInterface* cell) {
            if (at.first >= top && at.first <= bottom && at.second >= left && at.second <= right)
                known << static_cast<CellAccessible*>(cell);
        });
    }
    for (CellAccessible* cell : std::as_const(known)) {
        // renamed() comes last because it overwrites the stored name. A cell in a hidden column is
        // not asked, so its change is still there to tell when its data changes again after it is
        // shown.
        if (cell->isValid() && tableColumn(cell->index().column()) >= 0 && cell->renamed()) {
            QAccessibleEvent named(cell, QAccessible::NameChanged);
            tellAccessibleNews(named);
        }
    }
}

bool GridViewAccessible::notifyCurrent(GridView* view, const QModelIndex& current)
{
    GridViewAccessible* t = listenedTableOf(view);
    if (!t)
        return false;
    // The cursor's cell has the focus only while the grid has it: a grid filled by a run, or
    // typed in through its editor (which is read as the cell), moves its cursor without it.
    if (!view->hasFocus())
        return true;
    // The cell is null when the grid has no current cell or no visible column; nothing is told
    // then, yet the call still returns true.
    if (QAccessibleInterface* cell = t->cellOf(seenCell(*t, current))) {
        QAccessibleEvent event(cell, QAccessible::Focus);
        tellAccessibleNews(event);
    }
    return true;
}

bool GridViewAccessible::notifySelection(GridView* view, const QModelIndex& added, const QModelIndex& removed)
{
    GridViewAccessible* t = listenedTableOf(view);
    if (!t)
        return false;
    // Either index may be invalid, when something was only added or only removed; cellOf then
    // gives null and that half is skipped.
    for (const auto& [index, type] : {std::pair{added, QAccessible::SelectionAdd}, std::pair{removed, QAccessible::SelectionRemove}}) {
        if (QAccessibleInterface* cell = t->cellOf(seenCell(*t, index))) {
            QAccessibleEvent event(cell, type);
            tellAccessibleNews(event);
        }
    }
    return true;
}

void GridViewAccessible::notifyCheck(GridView* view, const QModelIndex& cell)
{
    GridViewAccessible* t = listenedTableOf(view);
    // A tick in a hidden column is dropped and not moved by seenCell to the row's first visible
    // cell, which would report a change on a cell that had none. An invalid index has column -1
    // and stops here too.
    if (!t || t->tableColumn(cell.column()) < 0)
        return;
    if (QAccessibleInterface* c = t->cellOf(cell))
        tellCheckedChanged(c);
}

QAccessibleInterface* GridViewAccessibleFactory(const QString& classname, QObject* object)
{
    // Qt offers a widget's class names from the most derived upwards, so a class derived from
    // GridView can reach this test under the base name. The name match is what the cast below
    // relies on; for other classes null lets Qt go on to other factories.
    if (classname == QLatin1String(GridView::staticMetaObject.className()) && object && object->isWidgetType())
        return new GridViewAccessible(static_cast<GridView*>(object));
    return nullptr;
}

} // namespace ui
