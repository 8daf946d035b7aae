#pragma once
#include "GridModel.h"

#include <QPointer>
#include <QTableView>

namespace ui {

// The grid control: a table view over its own GridModel with the switches and notifications the
// program's lists and grids use. Rows and columns count from 1; 0 means none.
//
// Editing: with the edit switch on, a click or a typed key on a cell asks the host first
// (requestEdit with a cancel flag); the single-click switch alone lets only clicks ask. The grid opens no editor of its own: the host shows its editor
// and hands it to attachEditor, and the grid ends the edit on Enter (commit), Esc (no commit),
// Up and Down (commit, then the cursor moves as the arrow moves it) or when the editor loses focus
// other than by Tab (commit). Ctrl+Tab and Ctrl+Shift+Tab leave the grid, a cell being typed or
// not (commit).
class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(QWidget* parent = nullptr);
    ~GridView() override;

    GridModel* grid() const { return m_model; }

    // Redraw switch: off = no painting and no per-change model signals.
    bool redraw() const { return m_model->redraw(); }
    void setRedraw(bool on);

    // Look.
    bool headerVisible() const { return m_headerVisible; }
    void setHeaderVisible(bool v);
    bool headerButtons() const { return m_headerButtons; }
    void setHeaderButtons(bool v);
    bool verticalGridLines() const { return m_vLines; }
    void setVerticalGridLines(bool v);
    bool horizontalGridLines() const { return m_hLines; }
    void setHorizontalGridLines(bool v);
    QColor gridLineColor() const { return m_lineColor; }
    void setGridLineColor(const QColor& c);
    int defaultRowHeight() const;
    void setDefaultRowHeight(int px);
    int borderStyle() const { return m_border; }
    void setBorderStyle(int style); // 0 none, 1 single line
    qint32 backColor() const { return m_back; }
    void setBackColor(qint32 bgr);
    qint32 foreColor() const { return m_fore; }
    void setForeColor(qint32 bgr);
    // Back colour of the selection while the grid has the focus and while it has not.
    void setHighlightBackColor(qint32 bgr);
    void setNoFocusHighlightBackColor(qint32 bgr);
    // Row mode: a selection takes whole rows; otherwise single cells.
    void setRowMode(bool rows);
    bool rowMode() const { return m_rowMode; }
    void setMultiSelect(bool multi);
    int headerHeight() const;
    // A column too narrow for its title even in the smallest font takes the width it needs (off:
    // the title stays cut, for grids that size their cells themselves).
    void setTitlesWidenColumns(bool on) { m_titlesWiden = on; }

    // Geometry of columns and rows (pixels).
    void autoWidthColumn(int col);
    int rowHeightPx(int row) const;
    QRect cellRect(int row, int col) const; // in the grid's own coordinates

    // Selection.
    int selectedRow() const;
    int selectedCol() const;
    void setSelectedRow(int row);
    void setSelectedCol(int col);
    bool cellSelected(int row, int col) const;
    void setCellSelected(int row, int col);
    int selectionCount() const;
    int selectedRowByIndex(int index) const; // 1-based among the selected rows, top first
    void clearSelection();

    // Where the user stands in the grid: the current cell, the selected cells and how far it is
    // scrolled. Contents put back whole (GridModel::setContents) take their place back with this.
    struct Place {
        struct Cells {
            int top, left, bottom, right;
        };
        int currentRow = 0, currentCol = 0; // 0: none
        std::vector<Cells> selected;
        int vScroll = 0, hScroll = 0;
    };
    Place place() const;
    // Cells beyond the grid's rows and columns are left out; nothing is raised.
    void setPlace(const Place& place);
    // Gives the grid back the place it had before the user's latest move of the selection (a
    // click, a key), for a host that turned that move down (a pick it could not load). Nothing
    // is raised.
    void putBackUserMove() { setPlace(m_beforeMove); }
    // Notes the place before a move the host makes for the user (its own stepping by keys).
    void noteUserMove() { m_beforeMove = place(); }

    // The cell the cursor lands on when Tab brings the focus into a grid that has no cursor
    // (0, 0: none, the grid stays without one).
    void setTabEntryCell(int row, int col)
    {
        m_entryRow = row;
        m_entryCol = col;
    }

    // Editing.
    bool editable() const { return m_editable; }
    void setEditable(bool on);
    bool singleClickEdit() const { return m_clickEdit; }
    void setSingleClickEdit(bool on);
    bool isEditing() const { return m_editRow > 0; }
    int editRow() const { return m_editRow; }
    int editCol() const { return m_editCol; }
    // Asks the host to edit the cell (requestEdit, key 0); returns whether the edit started.
    bool startEdit(int row, int col);
    // Does to the cell what Space typed on it does (requestEdit with Space: a host's tick box
    // toggles), for a screen reader's action; nothing while the grid is disabled or takes no typing.
    void pressCell(int row, int col);
    void endEdit(bool commit = true);
    void attachEditor(QWidget* editor);
    // The keys of a cell being typed that are the grid's, pressed in the editor: true when `e` was
    // one of them (those above end the edit; PageUp and PageDown are taken and do nothing; Ctrl+Tab
    // and Ctrl+Shift+Tab leave the grid, the cell typed kept). A host whose own key filter sees the
    // editor's keys before the grid does hands them here first.
    bool takeEditorKey(const QKeyEvent* e);

    void sortGrid() { m_model->sort(); }

signals:
    void columnClick(int col);
    void dblClick();
    // The user moved the selection (mouse or keys); programmatic changes raise nothing.
    void selectionChange(int row, int col);
    // Asked before a cell is edited: key is the typed character (0 for a click or a start call).
    void requestEdit(int row, int col, int key, bool& cancel);
    void editCommitted(int row, int col);
    void editEnded();
    // Mouse button pressed on the grid; clear doDefault to skip the grid's own handling.
    void gridMouseDown(int button, int shift, float x, float y, bool& doDefault);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void focusInEvent(QFocusEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Where the cursor's ring goes for the item `i`: around its cell, or its row's shown cells
    // where rows are picked whole (none for an item not shown).
    QRect ringRect(const QModelIndex& i) const;
    class LineDelegate;
    void applyColumn(int col);
    void applyRow(int row);
    void applyAll();
    void applyPalette();
    void fitHeaderText(int section);
    bool requestAt(int row, int col, int key);
    // Moves the focus from the grid, or from its editor, to the next control (ahead) or the one
    // before, through no part of the grid, and commits a cell being typed.
    void leave(bool ahead);
    // Gives the grid the focus of the editor of the cell being typed, the edit still open.
    void takeFocusFromEditor();
    void selectIndex(const QModelIndex& i);
    void flushSelectionChange();

    GridModel* m_model;
    LineDelegate* m_delegate;
    QPointer<QWidget> m_editor; // the host's editor, which may go before the grid
    bool m_headerVisible = true;
    bool m_headerButtons = true;
    bool m_vLines = true;
    bool m_hLines = true;
    QColor m_lineColor = QColor(192, 192, 192);
    int m_border = 0;
    qint32 m_back = 0xFFFFFF;
    qint32 m_fore = 0;
    qint32 m_highlight = NoColor;
    qint32 m_noFocusHighlight = NoColor;
    bool m_rowMode = true;
    bool m_editable = false;
    bool m_clickEdit = false;
    int m_editRow = 0;
    int m_editCol = 0;
    int m_entryRow = 0;
    int m_entryCol = 0;
    int m_programmatic = 0;
    bool m_focusComing = false;
    bool m_takingFocus = false;
    // While the mouse or a key moves the current cell, the view may select it only afterwards,
    // and may move the cursor more than once: the change is told once, when the move is over.
    int m_userMoving = 0;
    Place m_beforeMove;
    QPersistentModelIndex m_pendingChange;
    bool m_applying = false;
    bool m_titlesWiden = false;
};

} // namespace ui
