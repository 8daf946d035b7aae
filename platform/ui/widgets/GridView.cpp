#include "GridView.h"
#include "AccessibleNews.h"
#include "Colors.h"
#include "GridViewAccessible.h"
#include "Fonts.h"
#include "KeyCodes.h"
#include "MouseCodes.h"

#include "runtime/RtError.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <set>

namespace ui {

// Paints the cells and the grid lines, each kind of line on its own switch.
class GridView::LineDelegate : public QStyledItemDelegate {
public:
    explicit LineDelegate(GridView* view) : QStyledItemDelegate(view), m_view(view) {}
    // A cell's text and its own back colour that would not stand out from each other: the back
    // colour gives way, as little as needed; a text on the grid's background gives way itself.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QColor text = option->palette.color(QPalette::Text);
        if (option->backgroundBrush.style() != Qt::NoBrush)
            option->backgroundBrush.setColor(nearestReadable(option->backgroundBrush.color(), text));
        else
            option->palette.setColor(QPalette::Text, nearestReadable(text, option->palette.color(QPalette::Base)));
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cursor's ring is the view's, drawn over the lines once the cells are painted.
        QStyleOptionViewItem cell(option);
        cell.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(p, cell, index);
        if (!m_view->m_vLines && !m_view->m_hLines)
            return;
        p->save();
        p->setPen(m_view->m_lineColor);
        const QRect r = option.rect;
        if (m_view->m_vLines)
            p->drawLine(r.right(), r.top(), r.right(), r.bottom());
        if (m_view->m_hLines)
            p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        p->restore();
    }

private:
    GridView* m_view;
};

GridView::GridView(QWidget* parent) : QTableView(parent), m_model(new GridModel(this)), m_delegate(new LineDelegate(this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    setShowGrid(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A grid is one stop of the window's Tab order: Tab moves on to the next control, the arrows
    // and page keys move inside.
    setTabKeyNavigation(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setFrameShape(QFrame::NoFrame);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setStretchLastSection(false);
    applyPalette();

    // A ring around a whole row moves with the cursor: both rows are drawn again, not the cells.
    // The ring around the whole view, while there is no cursor, goes when one comes, and back.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current, const QModelIndex& previous) {
        if (!current.isValid() || !previous.isValid()) {
            viewport()->update();
            return;
        }
        if (!m_rowMode)
            return;
        viewport()->update(ringRect(previous));
        viewport()->update(ringRect(current));
    });
    connect(m_model, &GridModel::columnLookChanged, this, &GridView::applyColumn);
    connect(m_model, &GridModel::rowLookChanged, this, &GridView::applyRow);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // The cell being edited is gone: the edit ends uncommitted, and the host hears of it so
        // that its editor does not stay shown over the new contents.
        const bool wasEditing = isEditing();
        m_editRow = m_editCol = 0;
        applyAll();
        if (wasEditing)
            emit editEnded();
    });
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o, int first, int last) {
        if (o == Qt::Horizontal)
            for (int s = first; s <= last; ++s)
                fitHeaderText(s);
    });
    connect(m_model, &GridModel::checkChanged, this, [this](int row, int col) {
        GridViewAccessible::notifyCheck(this, m_model->index(row - 1, col - 1));
    });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int logical) {
        if (m_headerButtons)
            emit columnClick(logical + 1);
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // A width dragged by the user goes back into the model.
        if (!m_applying && !horizontalHeader()->isSectionHidden(logical) && logical < m_model->columns()) {
            m_applying = true;
            auto done = qScopeGuard([this] { m_applying = false; });
            m_model->setColumnWidth(logical + 1, size);
        }
        fitHeaderText(logical);
    });
}

GridView::~GridView()
{
    if (m_editor)
        m_editor->removeEventFilter(this);
}

void GridView::setRedraw(bool on)
{
    m_model->setRedraw(on);
    setUpdatesEnabled(on);
}

void GridView::setHeaderVisible(bool v)
{
    m_headerVisible = v;
    horizontalHeader()->setVisible(v);
}

void GridView::setHeaderButtons(bool v)
{
    m_headerButtons = v;
    horizontalHeader()->setSectionsClickable(v);
}

void GridView::setVerticalGridLines(bool v)
{
    m_vLines = v;
    viewport()->update();
}

void GridView::setHorizontalGridLines(bool v)
{
    m_hLines = v;
    viewport()->update();
}

void GridView::setGridLineColor(const QColor& c)
{
    m_lineColor = c;
    viewport()->update();
}

int GridView::defaultRowHeight() const { return verticalHeader()->defaultSectionSize(); }

void GridView::setDefaultRowHeight(int px)
{
    verticalHeader()->setDefaultSectionSize(std::max(1, px));
}

void GridView::setBorderStyle(int style)
{
    m_border = style;
    setFrameShape(style == 0 ? QFrame::NoFrame : QFrame::Box);
    setLineWidth(1);
}

void GridView::setBackColor(qint32 bgr)
{
    m_back = bgr;
    applyPalette();
}

void GridView::setForeColor(qint32 bgr)
{
    m_fore = bgr;
    applyPalette();
}

void GridView::setHighlightBackColor(qint32 bgr)
{
    m_highlight = bgr;
    applyPalette();
}

void GridView::setNoFocusHighlightBackColor(qint32 bgr)
{
    m_noFocusHighlight = bgr;
    applyPalette();
}

void GridView::applyPalette()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, GridModel::colorOf(m_back));
    pal.setColor(QPalette::Text, GridModel::colorOf(m_fore));
    if (m_highlight != NoColor)
        pal.setColor(QPalette::Active, QPalette::Highlight, GridModel::colorOf(m_highlight));
    if (m_noFocusHighlight != NoColor)
        pal.setColor(QPalette::Inactive, QPalette::Highlight, GridModel::colorOf(m_noFocusHighlight));
    // A selected row's text: the system's where it stands out on the selection's colour, with
    // the focus and without; else black (the pale no-focus colours).
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        pal.setColor(group, QPalette::HighlightedText,
                     readableOn(pal.color(group, QPalette::Highlight), QApplication::palette().color(group, QPalette::HighlightedText), Qt::black));
    setPalette(pal);
}

void GridView::setRowMode(bool rows)
{
    m_rowMode = rows;
    setSelectionBehavior(rows ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void GridView::setMultiSelect(bool multi)
{
    setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

int GridView::headerHeight() const
{
    if (!m_headerVisible)
        return 0;
    const int h = horizontalHeader()->height();
    return h > 0 ? h : horizontalHeader()->sizeHint().height();
}

void GridView::applyColumn(int col)
{
    if (col < 1 || col > m_model->columns())
        return;
    m_applying = true;
    auto done = qScopeGuard([this] { m_applying = false; });
    const GridColumn& c = m_model->column(col);
    const int s = col - 1;
    horizontalHeader()->setSectionResizeMode(s, c.fixedWidth ? QHeaderView::Fixed : QHeaderView::Interactive);
    const bool hidden = !c.visible || c.width <= 0;
    if (!hidden)
        horizontalHeader()->resizeSection(s, c.width);
    setColumnHidden(s, hidden);
}

// A title wider than its column is drawn in the header's font made smaller, as little as needed;
// one that fits keeps the header's font.
void GridView::fitHeaderText(int section)
{
    if (section < 0 || section >= m_model->columns())
        return;
    const QHeaderView* h = horizontalHeader();
    const GridColumn& c = m_model->column(section + 1);
    int room = h->sectionSize(section) - 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    if (c.headerIcon >= 0 && m_model->headerData(section, Qt::Horizontal, Qt::DecorationRole).isValid())
        room -= h->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, h) + h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    const auto fits = [&](const QFont& f) { return QFontMetrics(f).horizontalAdvance(c.header) <= room; };
    std::optional<QFont> font;
    if (!c.header.isEmpty() && room > 0 && !fits(h->font()))
        font = fittedFont(h->font(), fits);
    m_model->setColumnHeaderFont(section + 1, font);
    // Too narrow for its title even in the smallest font: the column takes the width it needs.
    if (m_titlesWiden && font && !fits(*font) && !h->isSectionHidden(section))
        m_model->setColumnWidth(section + 1, h->sectionSize(section) + QFontMetrics(*font).horizontalAdvance(c.header) - room);
}

void GridView::applyRow(int row)
{
    if (row < 1 || row > m_model->rows())
        return;
    const int h = m_model->rowHeight(row);
    verticalHeader()->resizeSection(row - 1, h > 0 ? h : defaultRowHeight());
    setRowHidden(row - 1, !m_model->rowVisible(row));
}

void GridView::applyAll()
{
    for (int c = 1; c <= m_model->columns(); ++c)
        applyColumn(c);
    // Only rows that differ from the defaults cost anything.
    for (int r = 1; r <= m_model->rows(); ++r)
        if (m_model->rowHeight(r) > 0 || !m_model->rowVisible(r))
            applyRow(r);
}

void GridView::autoWidthColumn(int col)
{
    m_model->column(col);
    resizeColumnToContents(col - 1);
    m_model->setColumnWidth(col, columnWidth(col - 1));
}

int GridView::rowHeightPx(int row) const
{
    const int h = m_model->rowHeight(row);
    return h > 0 ? h : defaultRowHeight();
}

QRect GridView::cellRect(int row, int col) const
{
    const QRect r = visualRect(m_model->index(row - 1, col - 1));
    return r.translated(viewport()->pos());
}

int GridView::selectedRow() const
{
    const QModelIndex c = currentIndex();
    if (c.isValid() && selectionModel()->isSelected(c))
        return c.row() + 1;
    const QModelIndexList sel = selectionModel()->selectedIndexes();
    return sel.isEmpty() ? 0 : sel.first().row() + 1;
}

int GridView::selectedCol() const
{
    const QModelIndex c = currentIndex();
    if (c.isValid() && selectionModel()->isSelected(c))
        return c.column() + 1;
    const QModelIndexList sel = selectionModel()->selectedIndexes();
    return sel.isEmpty() ? 0 : sel.first().column() + 1;
}

void GridView::selectIndex(const QModelIndex& i)
{
    ++m_programmatic;
    auto done = qScopeGuard([this] { --m_programmatic; });
    QItemSelectionModel::SelectionFlags f = QItemSelectionModel::ClearAndSelect;
    if (m_rowMode)
        f |= QItemSelectionModel::Rows;
    selectionModel()->setCurrentIndex(i, f);
    scrollTo(i);
}

void GridView::setSelectedRow(int row)
{
    m_model->cell(row, 1);
    int col = selectedCol();
    if (col < 1)
        col = 1;
    selectIndex(m_model->index(row - 1, col - 1));
}

void GridView::setSelectedCol(int col)
{
    int row = selectedRow();
    if (row < 1)
        row = 1;
    m_model->cell(row, col);
    selectIndex(m_model->index(row - 1, col - 1));
}

bool GridView::cellSelected(int row, int col) const
{
    m_model->column(col);
    m_model->rowItemData(row);
    return selectionModel()->isSelected(m_model->index(row - 1, col - 1));
}

void GridView::setCellSelected(int row, int col)
{
    m_model->cell(row, col);
    selectIndex(m_model->index(row - 1, col - 1));
}

int GridView::selectionCount() const
{
    std::set<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedIndexes())
        rows.insert(i.row());
    return int(rows.size());
}

int GridView::selectedRowByIndex(int index) const
{
    std::set<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedIndexes())
        rows.insert(i.row());
    if (index < 1 || index > int(rows.size()))
        throw RtError::standard(RtError::SubscriptOutOfRange);
    auto it = rows.begin();
    std::advance(it, index - 1);
    return *it + 1;
}

void GridView::clearSelection()
{
    ++m_programmatic;
    auto done = qScopeGuard([this] { --m_programmatic; });
    selectionModel()->clear();
}

QRect GridView::ringRect(const QModelIndex& i) const
{
    if (!i.isValid() || isRowHidden(i.row()))
        return {};
    if (!m_rowMode)
        return visualRect(i);
    QRect row;
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (!isColumnHidden(c))
            row |= visualRect(m_model->index(i.row(), c));
    return row;
}

void GridView::paintEvent(QPaintEvent* e)
{
    QTableView::paintEvent(e);
    if (!hasFocus())
        return;
    const QModelIndex current = currentIndex();
    // A row wider than the view, or partly scrolled out of it, has its ring closed at the view's
    // edges.
    const QRect ring = ringRect(current) & viewport()->rect();
    QStyleOptionFocusRect o;
    o.initFrom(this);
    o.state |= QStyle::State_KeyboardFocusChange;
    if (ring.isEmpty()) {
        // No cursor in view: the ring goes around the whole view, which shows where the focus is
        // without picking a row the user did not pick.
        o.rect = viewport()->rect();
        o.backgroundColor = o.palette.color(QPalette::Base);
    } else {
        // The ring of the item under the cursor, as the style draws it for a list's current row.
        o.rect = ring;
        o.state |= QStyle::State_Item;
        const bool picked = selectionModel()->isSelected(current);
        if (picked)
            o.state |= QStyle::State_Selected;
        o.backgroundColor = o.palette.color(picked ? QPalette::Highlight : QPalette::Base);
    }
    QPainter p(viewport());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
}

void GridView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // A ring's side along the view's edge would move in with the pixels scrolled.
    if (hasFocus())
        viewport()->update();
}

GridView::Place GridView::place() const
{
    Place p;
    const QModelIndex c = currentIndex();
    if (c.isValid()) {
        p.currentRow = c.row() + 1;
        p.currentCol = c.column() + 1;
    }
    for (const QItemSelectionRange& r : selectionModel()->selection())
        p.selected.push_back({r.top() + 1, r.left() + 1, r.bottom() + 1, r.right() + 1});
    p.vScroll = verticalScrollBar()->value();
    p.hScroll = horizontalScrollBar()->value();
    return p;
}

void GridView::setPlace(const Place& place)
{
    ++m_programmatic;
    auto done = qScopeGuard([this] { --m_programmatic; });
    const int rows = m_model->rows(), cols = m_model->columns();
    QItemSelection selection;
    for (const Place::Cells& r : place.selected) {
        const int bottom = std::min(r.bottom, rows), right = std::min(r.right, cols);
        if (r.top >= 1 && r.left >= 1 && r.top <= bottom && r.left <= right)
            selection.select(m_model->index(r.top - 1, r.left - 1), m_model->index(bottom - 1, right - 1));
    }
    selectionModel()->clear();
    if (place.currentRow >= 1 && place.currentRow <= rows && place.currentCol >= 1 && place.currentCol <= cols)
        selectionModel()->setCurrentIndex(m_model->index(place.currentRow - 1, place.currentCol - 1),
                                          QItemSelectionModel::NoUpdate);
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // The scroll ranges of contents just put back.
    executeDelayedItemsLayout();
    updateGeometries();
    verticalScrollBar()->setValue(place.vScroll);
    horizontalScrollBar()->setValue(place.hScroll);
}

void GridView::setEditable(bool on)
{
    m_editable = on;
    if (!on && !m_clickEdit)
        endEdit(false);
}

void GridView::setSingleClickEdit(bool on)
{
    m_clickEdit = on;
    if (!on && !m_editable)
        endEdit(false);
}

bool GridView::requestAt(int row, int col, int key)
{
    if (isEditing())
        endEdit(true);
    bool cancel = false;
    emit requestEdit(row, col, key, cancel);
    if (cancel)
        return false;
    m_editRow = row;
    m_editCol = col;
    return true;
}

bool GridView::startEdit(int row, int col)
{
    m_model->cell(row, col);
    return requestAt(row, col, 0);
}

void GridView::pressCell(int row, int col)
{
    if (!isEnabled() || !m_editable || row < 1 || row > m_model->rows() || col < 1 || col > m_model->columns())
        return;
    requestAt(row, col, u' ');
}

void GridView::leave(bool ahead)
{
    {
        // Out of the editor the grid is no stop: the focus goes straight to the control beyond.
        const Qt::FocusPolicy own = focusPolicy();
        setFocusPolicy(Qt::NoFocus);
        auto restore = qScopeGuard([&] { setFocusPolicy(own); });
        focusNextPrevChild(ahead);
    }
    // Left by Tab, the editor kept the edit: the cell keeps what was typed.
    endEdit(true);
}

void GridView::endEdit(bool commit)
{
    if (!isEditing())
        return;
    const int r = m_editRow, c = m_editCol;
    if (commit)
        emit editCommitted(r, c);
    m_editRow = m_editCol = 0;
    emit editEnded();
}

void GridView::attachEditor(QWidget* editor)
{
    if (m_editor == editor)
        return;
    if (m_editor)
        m_editor->removeEventFilter(this);
    m_editor = editor;
    if (m_editor)
        m_editor->installEventFilter(this);
}

bool GridView::takeEditorKey(const QKeyEvent* e)
{
    if (!isEditing())
        return false;
    const int k = e->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape) {
        takeFocusFromEditor();
        endEdit(k != Qt::Key_Escape);
        return true;
    }
    // The page keys would reach the window around the grid and scroll the cell being typed out
    // of sight: they do nothing while a cell is typed.
    if (k == Qt::Key_PageUp || k == Qt::Key_PageDown)
        return true;
    if (const std::optional<bool> ahead = focusMoveOf(e); ahead && (e->modifiers() & Qt::ControlModifier)) {
        leave(*ahead);
        return true;
    }
    if (k == Qt::Key_Up || k == Qt::Key_Down) {
        // The arrow moves from the cell that was typed, as it would outside the edit.
        const QModelIndex edited = m_model->index(m_editRow - 1, m_editCol - 1);
        if (currentIndex() != edited)
            selectIndex(edited);
        takeFocusFromEditor();
        endEdit(true);
        QKeyEvent move(QEvent::KeyPress, k, Qt::NoModifier);
        keyPressEvent(&move);
        return true;
    }
    return false;
}

void GridView::takeFocusFromEditor()
{
    // Hidden with the focus, the editor would pass it to the control after the grid on its way.
    const QScopedValueRollback taking(m_takingFocus, true);
    setFocus();
}

bool GridView::eventFilter(QObject* o, QEvent* e)
{
    if (o == m_editor && isEditing()) {
        if (e->type() == QEvent::KeyPress) {
            if (takeEditorKey(static_cast<QKeyEvent*>(e)))
                return true;
        } else if (e->type() == QEvent::FocusOut) {
            const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
            // Tab belongs to the host; a focus lost to a popup or another window keeps the edit, and so
            // does the focus the grid takes back to end it.
            if (why != Qt::TabFocusReason && why != Qt::BacktabFocusReason && why != Qt::PopupFocusReason
                && why != Qt::ActiveWindowFocusReason && !m_takingFocus)
                endEdit(true);
        }
    }
    return QTableView::eventFilter(o, e);
}

void GridView::mousePressEvent(QMouseEvent* e)
{
    bool doDefault = true;
    const int shift = shiftKeyCode(e->modifiers());
    const int button = mouseButtonCode(e->button());
    emit gridMouseDown(button, shift, float(e->position().x()), float(e->position().y()), doDefault);
    if (!doDefault)
        return;
    noteUserMove();
    ++m_userMoving;
    QTableView::mousePressEvent(e);
    --m_userMoving;
    flushSelectionChange();
    const QModelIndex i = indexAt(e->position().toPoint());
    if ((m_clickEdit || m_editable) && e->button() == Qt::LeftButton && i.isValid())
        requestAt(i.row() + 1, i.column() + 1, 0);
}

void GridView::mouseDoubleClickEvent(QMouseEvent* e)
{
    QTableView::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton)
        emit dblClick();
}

void GridView::mouseMoveEvent(QMouseEvent* e)
{
    ++m_userMoving;
    QTableView::mouseMoveEvent(e);
    --m_userMoving;
    flushSelectionChange();
}

void GridView::flushSelectionChange()
{
    if (m_userMoving > 0 || !m_pendingChange.isValid())
        return;
    const QModelIndex i = m_pendingChange;
    m_pendingChange = QPersistentModelIndex();
    emit selectionChange(i.row() + 1, i.column() + 1);
}

void GridView::keyPressEvent(QKeyEvent* e)
{
    // Tab and Shift+Tab move on from the grid before they reach it; with Ctrl they arrive here,
    // and leave it as well.
    if (const std::optional<bool> ahead = focusMoveOf(e)) {
        leave(*ahead);
        return;
    }
    const QModelIndex c = currentIndex();
    if (m_editable && c.isValid()) {
        const QString t = e->text();
        const bool typed = !t.isEmpty() && t.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (typed || e->key() == Qt::Key_F2) {
            requestAt(c.row() + 1, c.column() + 1, typed ? int(t.at(0).unicode()) : 0);
            return;
        }
    }
    noteUserMove();
    ++m_userMoving;
    QTableView::keyPressEvent(e);
    --m_userMoving;
    flushSelectionChange();
}

QModelIndex GridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // A grid that selects whole rows is a list: Home and End go to its first and last row.
    if (m_rowMode && (action == MoveHome || action == MoveEnd))
        modifiers |= Qt::ControlModifier;
    // With no cursor the view would start from the first cell whatever the key: End goes to the
    // last cell of the first row, or with Ctrl of the last row, as it does from a cursor.
    if (action == MoveEnd && !currentIndex().isValid()) {
        const bool lastRow = modifiers & Qt::ControlModifier;
        int row = lastRow ? m_model->rowCount() - 1 : 0;
        while (row >= 0 && row < m_model->rowCount() && isRowHidden(row))
            row += lastRow ? -1 : 1;
        int col = m_model->columnCount() - 1;
        while (col >= 0 && isColumnHidden(col))
            --col;
        return m_model->index(row, col); // none in a grid with nothing shown
    }
    return QTableView::moveCursor(action, modifiers);
}

void GridView::focusInEvent(QFocusEvent* e)
{
    // The view puts its cursor on the first cell when the focus comes back (from a box, another
    // window, Tab) with none: no pick of the user's, so nothing is raised, and the grid keeps no
    // cursor it was not given (a click on that first row is then a move like any other). Only
    // Tab into a grid that names its entry cell puts the cursor there.
    const bool hadCurrent = currentIndex().isValid();
    ++m_programmatic;
    // A screen reader hears of the grid as the focus comes in (Qt tells that once this returns),
    // then of the cell the cursor stands on once it stands: not of the cells it passes meanwhile.
    m_focusComing = true;
    auto done = qScopeGuard([this] {
        --m_programmatic;
        m_focusComing = false;
        tellFocusChildSoon(this);
    });
    QTableView::focusInEvent(e);
    if (hadCurrent)
        return;
    const bool tabbed = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    if (tabbed && m_entryRow >= 1 && m_entryRow <= m_model->rows() && m_entryCol >= 1 && m_entryCol <= m_model->columns())
        selectIndex(m_model->index(m_entryRow - 1, m_entryCol - 1));
    else if (currentIndex().isValid())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The grid's own accessible table leaves hidden columns out: it numbers the cell it tells of,
    // and the table view's news, numbered with every column, would name another cell. While the
    // focus comes in, the cell is told once it is in.
    if (m_focusComing || GridViewAccessible::notifyCurrent(this, current))
        QAbstractItemView::currentChanged(current, previous);
    else
        QTableView::currentChanged(current, previous);
    if (m_programmatic || m_model->isChanging() || !current.isValid())
        return;
    if (m_userMoving > 0)
        m_pendingChange = current;
    else
        emit selectionChange(current.row() + 1, current.column() + 1);
}

void GridView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (GridViewAccessible::notifySelection(this, selected.indexes().value(0), deselected.indexes().value(0)))
        QAbstractItemView::selectionChanged(selected, deselected);
    else
        QTableView::selectionChanged(selected, deselected);
}

} // namespace ui
