#pragma once
#include "ui/widgets/GridView.h"
#include "ui/look/ImageList.h"

#include <QVariant>
#include <QWidget>
#include <optional>
#include <vector>

// The program's list control: a grid with a header built from two comma lists, an optional check
// column with its own check bookkeeping, an auto-fitting column, Up/Down stepping and the
// notifications the windows listen to. Rows and columns count from 1; column 1 is always the check
// column, shown only in check-list mode, so the host's first caption is column 2.
class ctlList : public QWidget {
    Q_OBJECT
public:
    explicit ctlList(QWidget* parent = nullptr);
    ~ctlList() override;

    bool CheckList() const { return m_checkList; }
    void setCheckList(bool isCheckList);
    int Rows() const;
    void setRows(int lRows);
    int Columns() const;
    bool enabled() const;
    void setenabled(bool bEnable);
    bool RowChecked(int lRow) const;
    void setRowChecked(int lRow, bool isChecked);
    bool Header() const;
    void setHeader(bool bVisible);
    bool NoVerticalGridLines() const;
    void setNoVerticalGridLines(bool bVisible);
    bool NoHorizontalGridLines() const;
    void setNoHorizontalGridLines(bool bVisible);
    bool HeaderButtons() const;
    void setHeaderButtons(bool bButtons);
    bool Redraw() const { return m_redraw; }
    void setRedraw(bool b);
    QString ColumnHeader(const QVariant& vKey) const;
    int DefaultRowHeight() const { return m_defaultRowHeight; }
    void setDefaultRowHeight(int lHeight);
    int SelectedRow() const;
    int SelectedCol() const;
    int SelectionCount() const;
    int CheckedCount() const { return m_checkedCount; }
    qint32 RowItemData(int lRow) const;
    void setRowItemData(int lRow, qint32 lItemData);
    ui::GridSortObject& SortObject();
    void setSortObject(const ui::GridSortObject& objSort);
    int ColumnSortType(int lCol) const;
    void setColumnSortType(int lCol, int eSortType);
    int ColumnSortOrder(int lCol) const;
    void setColumnSortOrder(int lCol, int eSortOrder);
    bool ColumnFixedWidth(const QVariant& vKey) const;
    void setColumnFixedWidth(const QVariant& vKey, bool bFixed);
    int ColumnWidth(const QVariant& vKey) const;
    void setColumnWidth(const QVariant& vKey, int lWidth);
    bool CellSelected(int lRow, int lCol) const;
    void setCellSelected(int lRow, int lCol, bool bSelect = true);
    QString ColumnTag(const QVariant& vColumn) const;
    void setColumnTag(const QVariant& vColumn, const QString& Tag);
    int SelectedRowByIndex(int lIndex) const;
    void Sort();
    void AddRow(qint32 lItemData = 0);
    void AddColumn(const QString& vKey, const QString& sHeader, int eAlign, int iIconIndex, int lColumnWidth,
                   bool bVisible, bool bFixedWidth, const QVariant& vKeyBefore, bool bIncludeInSelect,
                   const QString& sFmtString, bool bRowTextColumn, int eSortType, bool bOwnerDraw);
    void RemoveRow(int lRow);
    void RemoveColumn(int lCol);
    ui::GridCell cell(int lRow, int lCol);
    void setHeader(const QString& colName, const QString& colSize);
    void Clear(bool bRemoveCols = false);
    void AutoWidthColumn(const QVariant& vKey);
    void AutoFitColumn(const QVariant& vKey);
    void CheckAll();
    void UnCheckAll();
    bool RemoveAllSelected();
    bool RemoveAllChecked();

    // The grid and the image list inside (tests and hosts that need the grid's own members).
    ui::GridView* grid() const { return m_grd; }
    ui::ImageList* imageList() const { return m_iml; }
    // 0-based grid icon index of an image-list key, -1 when missing.
    int iconIndex(const QString& key) const { return m_iml->itemIndex(key) - 1; }

signals:
    void ColumnClick(int lCol);
    // A double click, with the selected row and column; nothing when no row is selected.
    void DblClick(int lRow, int lCol);
    void SelectionChange(int lRow, int lCol);
    void SelectionCheck(bool bChecked, int lRow, int lCol);
    void SelectionClick(int lRow, int lCol); // declared only: never raised
    void ListRowAdd(int lRow);
    void ListRowRemove(int lRow);

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Grd2Set(qint32 textColor);
    void SetCheckIcons();
    // The check cell of a row: its box ticked or not (none: no box), drawn and told.
    void showCheck(int row, std::optional<bool> checked);
    void setAllChecks(bool checked);
    void ricalcolaColAutoFit();
    void onRequestEdit(int row, int col, int key, bool& cancel);
    void onKeyDown(int key);
    qint32& state(int row);
    qint32 state(int row) const;
    ui::GridModel* model() const { return m_grd->grid(); }

    ui::GridView* m_grd;
    ui::ImageList* m_iml;
    bool m_checkList = false;
    QVariant m_autoFitCol;
    bool m_redraw = true;
    int m_checkedCount = 0;
    std::vector<qint32> m_checkStates; // one per row; -1 = checked
    int m_defaultRowHeight = 20;
    bool m_removing = false;
};
