#pragma once
#include "ImageList.h"
#include "runtime/Variant.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

namespace ui {

class GridModel;

// Colour value 0xBBGGRR (red in the low byte); NoColor = the grid's own colour.
constexpr qint32 NoColor = -1;

// Sort-type codes of a column and of a sort key.
enum GridSortType : int {
    SortNumeric = 100, // the cell value read as a number
    SortText = 102,    // the display text, case ignored
    SortDate = 200,    // the cell value read as a date (numbers count as numbers)
    SortIcon = 300,    // the cell's icon index
};
// Sort orders of a sort key.
enum GridSortOrder : int { SortAscending = 1, SortDescending = 2 };

// One column of a grid. Numbers are pixels.
struct GridColumn {
    QString key;
    QString header;
    int align = 0;          // 0 left, 1 centred, 2 right
    int headerIcon = -1;    // index into the header image list, -1 none
    int width = 32;
    bool visible = true;
    bool fixedWidth = false;
    bool includeInSelect = true;
    QString formatString;
    bool rowTextColumn = false;
    int sortType = SortText;
    bool ownerDraw = false;
    QString tag;            // free text kept for the host
    int sortOrder = 0;      // last order the host gave the column
    // The header's font for this column's title where the header's own would not fit it.
    std::optional<QFont> headerFont;
};

// The list of sort keys a sort applies, first key first.
class GridSortObject {
public:
    struct Key {
        int column = 0;
        int order = SortAscending;
        int type = SortText;
    };
    void Clear() { m_keys.clear(); }
    int Count() const { return int(m_keys.size()); }
    // Adds a key for the column (or returns the existing one); 1-based position.
    int AddColumn(int column, int order = SortAscending, int type = SortText);
    // 1-based position of the column's key, 0 when it has none.
    int IndexOf(int column) const;
    Key& KeyAt(int index);            // 1-based; throws 9 out of range
    const Key& KeyAt(int index) const;
    const std::vector<Key>& keys() const { return m_keys; }

private:
    std::vector<Key> m_keys;
};

// Handle on one cell of a grid (row and column from 1), as the hosts write and read it.
class GridCell {
public:
    GridCell(GridModel* model, int row, int col) : m_model(model), m_row(row), m_col(col) {}
    int row() const { return m_row; }
    int col() const { return m_col; }

    Variant value() const;
    void setValue(const Variant& v) const;
    QString text() const;                       // display text of the value
    void setText(const QString& t) const { setValue(Variant(t)); }
    qint32 backColor() const;                    // NoColor when the cell has none of its own
    void setBackColor(qint32 bgr) const;
    qint32 foreColor() const;
    void setForeColor(qint32 bgr) const;
    int iconIndex() const;                       // -1 none
    void setIconIndex(int index) const;
    std::optional<QFont> font() const;           // none when the cell uses the grid's font
    void setFont(const std::optional<QFont>& f) const;

private:
    GridModel* m_model;
    int m_row;
    int m_col;
};

// Table model of the grid: cells with a value, colours, font and icon; row item data, height and
// visibility; columns with their look and sort settings; sorting. Rows and columns count from 1 in
// this interface; an index out of range throws RtError 9 to the caller.
//
// While the redraw switch is off, changes emit no per-row or per-cell signals: the first
// structural change opens one model reset that closes when redraw goes back on, and cell changes
// are reported then as one range. So a bulk fill costs no view work per cell.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Extra roles for readers of the model.
    enum Role { ItemDataRole = Qt::UserRole + 1, IconIndexRole, ValueRole, CheckedRole };

    explicit GridModel(QObject* parent = nullptr);
    ~GridModel() override;

    // The colour of a 0xBBGGRR value; a system colour (high bit set) from the palette; NoColor
    // gives an invalid colour.
    static QColor colorOf(qint32 bgr);

    // True while a structural change (rows, columns, order, reset) is being applied.
    bool isChanging() const { return m_busy > 0; }

    // Redraw switch.
    bool redraw() const { return m_redraw; }
    void setRedraw(bool on);

    // Structure.
    int rows() const { return int(m_rows.size()); }
    int columns() const { return int(m_columns.size()); }
    void clear(bool removeColumns);
    // Adds a column before column `before` (0 = at the end); returns its number.
    int addColumn(const GridColumn& c, int before = 0);
    void removeColumn(int col);
    // Column number of a key (text) or a number; throws 9 when there is none.
    int columnIndex(const QVariant& keyOrNumber) const;
    // Grows or shrinks the rows at the end.
    void setRows(int n);
    // Inserts a row before row `position` (-1 or rows()+1 = at the end); returns its number.
    int addRow(int position = -1, qint32 itemData = 0, bool visible = true, int height = 0);
    void removeRow(int row);

    // Rows.
    qint32 rowItemData(int row) const;
    void setRowItemData(int row, qint32 v);
    int rowHeight(int row) const;              // 0 = the default height
    void setRowHeight(int row, int h);
    bool rowVisible(int row) const;
    void setRowVisible(int row, bool v);

    // Cells.
    GridCell cell(int row, int col) { check(row, col); return GridCell(this, row, col); }
    Variant cellValue(int row, int col) const;
    QString cellText(int row, int col) const;
    void setCellValue(int row, int col, const Variant& v);
    void setCellText(int row, int col, const QString& t) { setCellValue(row, col, Variant(t)); }
    qint32 cellBackColor(int row, int col) const;
    void setCellBackColor(int row, int col, qint32 bgr);
    qint32 cellForeColor(int row, int col) const;
    void setCellForeColor(int row, int col, qint32 bgr);
    int cellIcon(int row, int col) const;
    void setCellIcon(int row, int col, int index);
    std::optional<QFont> cellFont(int row, int col) const;
    void setCellFont(int row, int col, const std::optional<QFont>& f);
    // A cell that holds a tick box: whether it is ticked (none: no box). The host draws the box
    // (as the cell's icon); this is what assistive technologies read (CheckedRole).
    std::optional<bool> cellChecked(int row, int col) const;
    void setCellChecked(int row, int col, std::optional<bool> checked);

    // Columns.
    const GridColumn& column(int col) const;
    void setColumnWidth(int col, int w);
    void setColumnVisible(int col, bool v);
    void setColumnFixedWidth(int col, bool f);
    void setColumnHeader(int col, const QString& h);
    void setColumnHeaderFont(int col, const std::optional<QFont>& font);
    void setColumnHeaderIcon(int col, int index);
    void setColumnTag(int col, const QString& t);
    void setColumnSortType(int col, int type);
    void setColumnSortOrder(int col, int order);
    void setColumnIncludeInSelect(int col, bool v);

    // Everything the grid holds (its columns, rows, cells and sort keys), to put it back whole.
    class Contents;
    Contents contents() const;
    void setContents(const Contents& contents);

    // Sorting by the sort object's keys (a stable sort).
    GridSortObject& sortObject() { return m_sort; }
    void sort();

    // Image lists of cells and headers (not owned).
    void setCellImageList(ImageList* list);
    void setHeaderImageList(ImageList* list);
    ImageList* cellImageList() const { return m_cellImages; }
    ImageList* headerImageList() const { return m_headerImages; }

    // How assistive technologies name the cells (row and column from 1), for a grid whose cells'
    // texts alone do not tell what they are (Qt::AccessibleTextRole); none: a cell is read by its
    // text.
    void setCellNames(std::function<QString(int row, int col)> names) { m_cellNames = std::move(names); }

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // A column's width, visibility or width mode changed (the view applies it).
    void columnLookChanged(int col);
    // A row's height or visibility changed.
    void rowLookChanged(int row);
    // The pending changes of a redraw-off period were handed to the views.
    void flushed();
    // A cell's box was ticked or unticked, with the redraw off too: a user's tick is often made
    // in a redraw-off period, and a tick is no bulk change.
    void checkChanged(int row, int col);

private:
    struct Cell {
        Variant value;
        qint32 back = NoColor;
        qint32 fore = NoColor;
        qint16 font = -1;
        qint16 icon = -1;
        qint8 check = -1; // -1 no tick box, 0 unticked, 1 ticked
    };
    struct Row {
        qint32 itemData = 0;
        int height = 0;
        bool visible = true;
        // The cells up to the last one written; those after it are untouched (empty, no look of
        // their own), so a tall grid that labels a few columns holds no room for the others.
        std::vector<Cell> cells;
        const Cell& cell(size_t col) const; // 0-based
    };

    struct Busy {
        explicit Busy(int& n) : m_n(n) { ++m_n; }
        ~Busy() { --m_n; }
        int& m_n;
    };
    void check(int row, int col) const;
    void checkRow(int row) const;
    void checkCol(int col) const;
    const Cell& at(int row, int col) const;
    Cell& at(int row, int col);
    void cellChanged(int row, int col);
    void headerChanged(int col);
    // Opens the deferred reset when the redraw is off; true when per-change signals are skipped.
    bool structuralChangeDeferred();
    qint16 fontIndex(const QFont& f);

    std::vector<GridColumn> m_columns;
    std::vector<Row> m_rows;
    std::vector<QFont> m_fonts;
    GridSortObject m_sort;
    QPointer<ImageList> m_cellImages;
    QPointer<ImageList> m_headerImages;
    std::function<QString(int row, int col)> m_cellNames;
    bool m_redraw = true;
    bool m_resetOpen = false;
    int m_busy = 0;
    // Cells changed while redraw was off (0-based, inclusive), empty when top > bottom.
    int m_dirtyTop = 1, m_dirtyBottom = 0, m_dirtyLeft = 1, m_dirtyRight = 0;
};

class GridModel::Contents {
    friend class GridModel;
    std::vector<GridColumn> columns;
    std::vector<Row> rows;
    std::vector<QFont> fonts;
    GridSortObject sort;
};

} // namespace ui
