#pragma once
#include "AccessiblePart.h"

#include <QAccessibleWidget>
#include <QModelIndex>

namespace ui {

class GridView;

// What assistive technologies see of a grid: a table of the columns the user can see (a hidden
// or zero-width column is not there), a header row of their titles, then the cells row by row,
// each named by its text or by the name the grid gives it (GridModel::setCellNames). A cell that
// holds a tick box is a check box, checked when ticked, with a toggle that does what Space does.
class GridViewAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridViewAccessible(GridView* view);
    ~GridViewAccessible() override;

    GridView* view() const;

    // Tell assistive technologies of the grid's current cell (as the focus, only while the grid
    // has the keyboard focus) and of a change of selection, in this table's numbering: false when
    // this table is not the grid's or none listens (the view's own news then stand).
    static bool notifyCurrent(GridView* view, const QModelIndex& current);
    static bool notifySelection(GridView* view, const QModelIndex& added, const QModelIndex& removed);
    // Tells of a tick that changed.
    static void notifyCheck(GridView* view, const QModelIndex& cell);

    // QAccessibleInterface
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    // QAccessibleTableInterface (columns are the visible ones, counted from 0)
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

    // The table column of a model column, -1 when the user cannot see it; and back.
    int tableColumn(int modelColumn) const;
    int modelColumn(int tableColumn) const;
    QAccessibleInterface* headerCell(int tableColumn) const;
    QAccessibleInterface* cellOf(const QModelIndex& index) const;

private:
    void forgetChildren();

    mutable AccessibleParts<QPair<int, int>> m_cells; // by model row and column
    mutable AccessibleParts<int> m_headers;            // by model column
};

QAccessibleInterface* GridViewAccessibleFactory(const QString& classname, QObject* object);

} // namespace ui
