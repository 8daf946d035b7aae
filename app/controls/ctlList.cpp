/*
 * Shows a list on a child ui::GridView and keeps a check state per row beside it in m_checkStates,
 * with the number of ticked rows in m_checkedCount. A host calls setHeader with captions and
 * widths, which builds the columns and sets the look, then adds rows. A click on a box arrives as
 * an edit request, which is refused and turned into a toggle and a SelectionCheck signal. Bulk
 * changes switch the grid's redraw off and then put back m_redraw, the host's setting. Where
 * events or handlers may destroy the list, a QPointer is tested before members are used again.
 */
#include "ctlList.h"

#include "core/mFunctions.h"
#include "runtime/Numbers.h"
#include "runtime/RtError.h"
#include "runtime/Yield.h"
#include "ui/look/Drawing.h"
#include "ui/look/Twips.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScopeGuard>
#include <algorithm>
#include <cmath>

namespace {
using ui::kTwipsPerPixel;
// The state of a ticked row. Any other value means not ticked: both 0 and the index of the UNCHECK
// picture occur, so states are compared with kChecked and not with 0.
constexpr qint32 kChecked = -1;

// A picture of the list, drawn on 16 x 16 units at 1x and at 2x, so that it is as sharp on a
// screen of device pixel ratio 2 as at 1. Disabled, the style greys it as any icon.
QIcon listIcon(const ui::Drawing& draw)
{
    QIcon icon;
    for (const int size : {16, 32})
        icon.addPixmap(QPixmap::fromImage(ui::drawnImage(draw, 16, size)));
    return icon;
}

// The nine pictures of the list: boxes with and without a tick, and two sort arrows.
QIcon boxIcon(bool ticked, const QColor& frame)
{
    return listIcon([=](QPainter& p) {
        p.setPen(QPen(frame, 1));
        p.setBrush(Qt::white);
        // The half units put the one-unit frame on whole pixels: the left edge at 2.5 covers 2 to
        // 3, the right edge at 13.5 covers 13 to 14, so the box is not blurred at 1x or 2x.
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        if (ticked) {
            p.setPen(QPen(QColor(0, 120, 0), 2));
            p.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 11), QPointF(12, 5)}));
        }
    });
}

// The up arrow is the down arrow mirrored about y = 8 (6 becomes 10, 11 becomes 5), so both have
// the same size and stay centred alike.
QIcon arrowIcon(bool down)
{
    return listIcon([=](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(64, 64, 64));
        if (down)
            p.drawPolygon(QPolygonF({QPointF(4, 6), QPointF(12, 6), QPointF(8, 11)}));
        else
            p.drawPolygon(QPolygonF({QPointF(4, 10), QPointF(12, 10), QPointF(8, 5)}));
    });
}
} // namespace

// The grid and the image list are children of this widget, so Qt deletes them with it. Pictures
// are only stored here; Grd2Set hands them to the grid when the header is built.
ctlList::ctlList(QWidget* parent) : QWidget(parent), m_grd(new ui::GridView(this)), m_iml(new ui::ImageList(this))
{
    m_grd->setObjectName(QStringLiteral("grd"));
    m_grd->setBorderStyle(0);
    m_grd->setTitlesWidenColumns(true);
    m_grd->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    m_iml->add(QStringLiteral("CHKHEADER"), boxIcon(true, QColor(40, 40, 40)));
    m_iml->add(QStringLiteral("UNCHKHEADER"), boxIcon(false, QColor(40, 40, 40)));
    m_iml->add(QStringLiteral("CHECK2"), boxIcon(true, QColor(0, 84, 147)));
    m_iml->add(QStringLiteral("UNCHECK2"), boxIcon(false, QColor(0, 84, 147)));
    m_iml->add(QStringLiteral("UNCHECK4"), boxIcon(false, QColor(160, 160, 160)));
    // This key must stay in the list: iconIndex gives -1 for a missing key, which is also
    // kChecked, so rows without a tick would count as ticked.
    m_iml->add(QStringLiteral("UNCHECK"), boxIcon(false, QColor(96, 96, 96)));
    m_iml->add(QStringLiteral("CHECK"), boxIcon(true, QColor(96, 96, 96)));
    m_iml->add(QStringLiteral("DOWN"), arrowIcon(true));
    m_iml->add(QStringLiteral("UP"), arrowIcon(false));

    // The filter lets the list see Up, Down and the other keys before the grid handles them.
    m_grd->installEventFilter(this);
    connect(m_grd, &ui::GridView::requestEdit, this, &ctlList::onRequestEdit);
    // An exception from a handler is dropped here, as it must not pass through Qt's event loop.
    connect(m_grd, &ui::GridView::columnClick, this, [this](int col) {
        try {
            emit ColumnClick(col);
        } catch (...) {
        }
    });
    connect(m_grd, &ui::GridView::selectionChange, this, [this](int row, int col) {
        mFunctions::TrapVoid(QStringLiteral("grd_SelectionChange"), [&] {
            emit SelectionChange(row, col);
        });
    });
    connect(m_grd, &ui::GridView::dblClick, this, [this] {
        try {
            // With no row selected there is nothing to open: the click raises nothing.
            const int row = SelectedRow();
            // In check-list mode a double click on column 1 belongs to the box, so it is not
            // passed on as DblClick. Without check boxes column 1 counts like the others.
            if (row >= 1 && row <= Rows() && (SelectedCol() != 1 || !m_checkList))
                emit DblClick(row, SelectedCol());
        } catch (...) {
            // A failing handler must not unwind through the event loop.
        }
    });
}

ctlList::~ctlList()
{
    // The grid is deleted later, by the QWidget destructor. Taking the filter off first keeps its
    // last events from reaching a list that is already half destroyed.
    m_grd->removeEventFilter(this);
}

// ---- check states ----

qint32& ctlList::state(int row)
{
    // Rows count from 1 and the vector from 0, so row 1 is element 0. The reference returned is
    // good only until the vector is resized, which adding or removing rows does.
    if (row < 1 || row > int(m_checkStates.size()))
        throw RtError::standard(RtError::SubscriptOutOfRange);
    return m_checkStates[size_t(row - 1)];
}

// Shares the range check of the other overload; the cast is harmless because the state is only
// copied out.
qint32 ctlList::state(int row) const { return const_cast<ctlList*>(this)->state(row); }

// Before any column exists only the flag is kept, and setHeader reads it when it builds column 1.
// With columns present the call also resets the checks, even when the mode does not change.
void ctlList::setCheckList(bool isCheckList)
{
    m_grd->setRedraw(false);
    m_checkList = isCheckList;
    // Declared after the redraw is switched off, the guard restores the host's setting on each way
    // out, an exception included.
    auto restore = qScopeGuard([this] { m_grd->setRedraw(m_redraw); });
    if (Columns() > 0) {
        model()->setColumnWidth(1, isCheckList ? 30 : 0);
        model()->setColumnVisible(1, isCheckList);
        // Clicks on a box reach onRequestEdit as edit requests, so the grid must be editable, and
        // on a single click, for the boxes to work.
        m_grd->setEditable(isCheckList);
        m_grd->setSingleClickEdit(isCheckList);
        SetCheckIcons();
    }
}

// Starts the checks afresh for the current rows: ticks are lost and the count returns to 0. In
// check-list mode each row gets an empty box, otherwise no box at all.
void ctlList::SetCheckIcons()
{
    const int unchecked = iconIndex(QStringLiteral("UNCHECK"));
    m_checkStates.assign(size_t(Rows()), m_checkList ? unchecked : 0);
    for (int r = 1; r <= Rows(); ++r)
        showCheck(r, m_checkList ? std::optional<bool>(false) : std::nullopt);
    m_checkedCount = 0;
}

// Icon and checked value are set together so that the box drawn and the state told agree. The icon
// is also data: RemoveRow rebuilds the states from it, so a tick changed without this call would
// be lost there.
void ctlList::showCheck(int row, std::optional<bool> checked)
{
    const int icon = !checked ? -1 : iconIndex(*checked ? QStringLiteral("CHECK") : QStringLiteral("UNCHECK"));
    model()->setCellIcon(row, 1, icon);
    model()->setCellChecked(row, 1, checked);
}

bool ctlList::RowChecked(int lRow) const
{
    // An empty list or a row below 1 answers false, while a row past the last state raises
    // SubscriptOutOfRange in state().
    if (Rows() == 0 || lRow < 1)
        return false;
    return state(lRow) == kChecked;
}

// An invalid row raises an error before anything changes. Setting the state a row already has
// leaves the count alone, so repeated calls do not count a row twice. SelectionCheck is not
// raised, as it tells of clicks only.
void ctlList::setRowChecked(int lRow, bool isChecked)
{
    qint32& s = state(lRow);
    const bool was = s == kChecked;
    s = isChecked ? kChecked : 0;
    // The count and the picture follow the state, as after a click on the check cell.
    if (was != isChecked)
        m_checkedCount += isChecked ? 1 : -1;
    if (m_checkList)
        showCheck(lRow, isChecked);
}

void ctlList::onRequestEdit(int row, int col, int, bool& cancel)
{
    // The grid never edits in place: a request is only a check toggle.
    cancel = true;
    if (col != 1 || row == 0 || !m_checkList)
        return;
    // A SelectionCheck handler, or an event run by the yield, may delete this list. The guard and
    // the yield below therefore test the pointer before they go on.
    QPointer<ctlList> alive(this);
    mFunctions::TrapVoid(QStringLiteral("ctlList.grd_RequestEdit()"), [&] {
        {
            m_grd->setRedraw(false);
            auto restore = qScopeGuard([&] {
                if (alive)
                    m_grd->setRedraw(m_redraw);
            });
            bool checked;
            qint32& s = state(row);
            if (s == kChecked) {
                showCheck(row, false);
                s = 0;
                --m_checkedCount;
                checked = false;
            } else {
                showCheck(row, true);
                s = kChecked;
                ++m_checkedCount;
                checked = true;
            }
            // State, count and box are already changed here, so a handler that reads RowChecked or
            // CheckedCount gets the new values. The reference s must not be used after this point,
            // since a handler may add or remove rows.
            emit SelectionCheck(checked, row, col);
        }
        // The block above has ended, so the redraw is back on its normal setting before waiting
        // events, painting among them, are run.
        if (alive)
            rt::yieldToEventLoop();
    });
}

void ctlList::CheckAll() { setAllChecks(true); }
void ctlList::UnCheckAll() { setAllChecks(false); }

// Does nothing outside check-list mode or on an empty list. It writes the states, boxes and count
// directly and raises no SelectionCheck for the rows.
void ctlList::setAllChecks(bool checked)
{
    if (!m_checkList || Rows() == 0)
        return;
    m_grd->setRedraw(false);
    auto restore = qScopeGuard([this] { m_grd->setRedraw(m_redraw); });
    m_checkStates.assign(size_t(Rows()), checked ? kChecked : iconIndex(QStringLiteral("UNCHECK")));
    for (int r = 1; r <= Rows(); ++r)
        showCheck(r, checked);
    m_checkedCount = checked ? Rows() : 0;
}

// ---- rows and columns ----

int ctlList::Rows() const { return model()->rows(); }
void ctlList::setRows(int lRows) { model()->setRows(lRows); }
int ctlList::Columns() const { return model()->columns(); }
bool ctlList::enabled() const { return m_grd->isEnabled(); }
// Switches only the grid inside; the enabled flag of this widget itself is not changed.
void ctlList::setenabled(bool bEnable) { m_grd->setEnabled(bEnable); }

// Adds the row to the grid first, then brings the states to the same length. In check-list mode
// the row starts with an empty box, so the count needs no change.
void ctlList::AddRow(qint32 lItemData)
{
    const int row = model()->addRow(-1, lItemData);
    // A fresh row never inherits the state of a row removed before.
    m_checkStates.resize(size_t(Rows()), 0);
    m_checkStates[size_t(row - 1)] = 0;
    if (m_checkList) {
        const int unchecked = iconIndex(QStringLiteral("UNCHECK"));
        m_checkStates[size_t(row - 1)] = unchecked;
        showCheck(row, false);
    }
    // The signal carries the number of rows after the addition.
    emit ListRowAdd(Rows());
}

// Removes the row, then reads each state back from the icon in column 1, which moved with its row.
// With three rows and only row 2 ticked, removing row 1 leaves the tick's icon in row 1: the
// states become ticked, not ticked, and the count is 1.
void ctlList::RemoveRow(int lRow)
{
    if (Rows() == 0)
        return;
    // The rebuild yields after every row: a second removal meanwhile is ignored, so rows are
    // never removed twice from a half-rebuilt state.
    if (m_removing)
        return;
    m_removing = true;
    QPointer<ctlList> alive(this);
    auto done = qScopeGuard([&] {
        if (alive)
            m_removing = false;
    });
    model()->removeRow(lRow);
    m_checkedCount = 0;
    // This only cuts the length and drops the last entry, not that of the removed row. The loop
    // below puts the values right.
    m_checkStates.resize(size_t(Rows()), 0);
    const int checkIcon = iconIndex(QStringLiteral("CHECK"));
    const int unchecked = iconIndex(QStringLiteral("UNCHECK"));
    // Rows() is asked again on each pass because events run by the yield may add rows, and the
    // vector is lengthened when it is too short.
    for (int r = 1; r <= Rows(); ++r) {
        if (size_t(r) > m_checkStates.size())
            m_checkStates.resize(size_t(r), 0);
        if (model()->cellIcon(r, 1) == checkIcon) {
            m_checkStates[size_t(r - 1)] = kChecked;
            ++m_checkedCount;
        } else {
            m_checkStates[size_t(r - 1)] = unchecked;
        }
        rt::yieldToEventLoop();
        // The list was destroyed during the yield: no member may be touched and no signal raised.
        // The guard above tests the same pointer.
        if (!alive)
            return;
    }
    // Tells the number the row had before its removal, once the states are rebuilt.
    emit ListRowRemove(lRow);
}

void ctlList::RemoveColumn(int lCol)
{
    if (lCol > 0)
        model()->removeColumn(lCol);
}

// Only for lists without check boxes; returns false there when nothing is selected. Each row's
// state is erased with it, so that the later states stay beside their rows. ListRowRemove is not
// raised.
bool ctlList::RemoveAllSelected()
{
    if (SelectionCount() == 0 || m_checkList)
        return false;
    for (int i = SelectionCount(); i >= 1; --i) {
        const int row = SelectedRowByIndex(i);
        model()->removeRow(row);
        if (size_t(row) <= m_checkStates.size())
            m_checkStates.erase(m_checkStates.begin() + (row - 1));
    }
    return true;
}

// Returns true for a check list with rows even if none was ticked, and raises no ListRowRemove.
bool ctlList::RemoveAllChecked()
{
    if (Rows() == 0 || !m_checkList)
        return false;
    // Goes from the bottom up, so a removal shifts only rows already looked at. With rows 2 and 4
    // ticked, row 4 goes first and row 2 is still row 2.
    for (int r = Rows(); r >= 1; --r) {
        if (size_t(r) <= m_checkStates.size() && m_checkStates[size_t(r - 1)] == kChecked) {
            model()->removeRow(r);
            m_checkStates.erase(m_checkStates.begin() + (r - 1));
        }
    }
    m_checkedCount = 0;
    return true;
}

void ctlList::Clear(bool bRemoveCols)
{
    m_grd->setRedraw(false);
    {
        auto restore = qScopeGuard([this] { m_grd->setRedraw(m_redraw); });
        model()->clear(bRemoveCols);
    }
    m_checkStates.clear();
    m_checkedCount = 0;
    // The -1 is no row number: it tells that the whole list was emptied. The redraw is already
    // restored, so a handler may fill the list again.
    emit ListRowRemove(-1);
}

void ctlList::AddColumn(const QString& vKey, const QString& sHeader, int eAlign, int iIconIndex, int lColumnWidth,
                        bool bVisible, bool bFixedWidth, const QVariant& vKeyBefore, bool bIncludeInSelect,
                        const QString& sFmtString, bool bRowTextColumn, int eSortType, bool bOwnerDraw)
{
    ui::GridColumn c;
    c.key = vKey;
    c.header = sHeader;
    c.align = eAlign;
    c.headerIcon = iIconIndex;
    c.width = lColumnWidth;
    c.visible = bVisible;
    c.fixedWidth = bFixedWidth;
    c.includeInSelect = bIncludeInSelect;
    c.formatString = sFmtString;
    c.rowTextColumn = bRowTextColumn;
    c.sortType = eSortType;
    c.ownerDraw = bOwnerDraw;
    int before = 0;
    // An invalid key and an empty string both mean that no column was named, and before stays 0.
    // Otherwise the key is turned into the number of the column to insert before.
    if (vKeyBefore.isValid() && !(vKeyBefore.typeId() == QMetaType::QString && vKeyBefore.toString().isEmpty()))
        before = model()->columnIndex(vKeyBefore);
    model()->addColumn(c, before);
}

ui::GridCell ctlList::cell(int lRow, int lCol) { return model()->cell(lRow, lCol); }

// ---- header and look ----

void ctlList::Grd2Set(qint32 textColor)
{
    // Runs on each setHeader with captions and turns the header and both kinds of grid lines on
    // again. A host that wants them hidden must say so after that call.
    mFunctions::TrapVoid(QStringLiteral("mSGrid2.Grd2Set()"), [&] {
        m_grd->setFont(QFont(QStringLiteral("Arial Unicode MS"), 10, QFont::Normal));
        model()->setCellImageList(m_iml);
        model()->setHeaderImageList(m_iml);
        m_grd->setHeaderVisible(true);
        m_grd->setVerticalGridLines(true);
        m_grd->setHorizontalGridLines(true);
        m_grd->setBorderStyle(0);
        m_grd->setBackColor(0xFFFFFF);
        // A text colour of -1 means none was given, and 0 is used.
        m_grd->setForeColor(textColor != -1 ? textColor : 0);
        m_grd->setDefaultRowHeight(m_defaultRowHeight);
        m_grd->setEditable(m_checkList);
        m_grd->setHighlightBackColor(0xF9A400);
        m_grd->setNoFocusHighlightBackColor(0xF2D1CC);
        m_grd->setRowMode(true);
    });
}

// Builds the columns from two comma lists of equal length. "Nome,Data" with "100,80" gives the
// check column as 1, Nome as 2 with width 100 and Data as 3 with width 80. Lists of different
// length leave columns and rows as they were, though the look has been applied. Otherwise rows and
// checks are cleared without a ListRowRemove.
void ctlList::setHeader(const QString& colName, const QString& colSize)
{
    Grd2Set(-1);
    const QStringList names = colName.split(u',');
    const QStringList sizes = colSize.split(u',');
    if (names.size() != sizes.size())
        return;
    mFunctions::TrapVoid(QStringLiteral("ctlList.SetHeader()"), [&] {
        model()->clear(true);
        m_checkedCount = 0;
        m_checkStates.clear();
        ui::GridColumn check;
        check.headerIcon = iconIndex(QStringLiteral("CHKHEADER"));
        // The check column exists in every mode and is merely hidden without check boxes, so the
        // host's column numbers stay the same. It keeps this width while hidden, which the
        // auto-fit sum has to allow for.
        check.width = 30;
        check.visible = m_checkList;
        check.fixedWidth = true;
        check.includeInSelect = false;
        model()->addColumn(check);
        for (qsizetype i = 0; i < names.size(); ++i) {
            ui::GridColumn c;
            c.header = names[i];
            c.width = rt::toInt32(rt::strictNumber(sizes[i]));
            c.includeInSelect = false;
            model()->addColumn(c);
        }
    });
}

bool ctlList::Header() const { return m_grd->headerVisible(); }
void ctlList::setHeader(bool bVisible) { m_grd->setHeaderVisible(bVisible); }
// The grid stores whether lines are shown and this property whether they are left out, so each
// getter and setter here turns the value round.
bool ctlList::NoVerticalGridLines() const { return !m_grd->verticalGridLines(); }
void ctlList::setNoVerticalGridLines(bool bVisible) { m_grd->setVerticalGridLines(!bVisible); }
bool ctlList::NoHorizontalGridLines() const { return !m_grd->horizontalGridLines(); }
void ctlList::setNoHorizontalGridLines(bool bVisible) { m_grd->setHorizontalGridLines(!bVisible); }
bool ctlList::HeaderButtons() const { return m_grd->headerButtons(); }
void ctlList::setHeaderButtons(bool bButtons) { m_grd->setHeaderButtons(bButtons); }

QString ctlList::ColumnHeader(const QVariant& vKey) const
{
    return model()->column(model()->columnIndex(vKey)).header;
}

// The height is kept as well as applied, because Grd2Set applies it again whenever a header is
// built.
void ctlList::setDefaultRowHeight(int lHeight)
{
    m_defaultRowHeight = lHeight;
    m_grd->setDefaultRowHeight(lHeight);
}

// Passes the setting to the grid at once and lets events run twice; each run may delete the list,
// hence the two tests.
void ctlList::setRedraw(bool b)
{
    QPointer<ctlList> alive(this);
    m_grd->setRedraw(b);
    rt::yieldToEventLoop();
    if (!alive)
        return;
    rt::yieldToEventLoop();
    if (!alive)
        return;
    m_redraw = b;
    // While m_redraw was false, resizeEvent left the fitted column alone, so its width is brought
    // up to date here. The grid is hidden meanwhile and shown again by the guard.
    if (b && m_autoFitCol.isValid()) {
        m_grd->hide();
        auto show = qScopeGuard([this] { m_grd->show(); });
        ricalcolaColAutoFit();
    }
}

// Remembers the column that fills the list and fits it now. An invalid key or an empty string
// turns the fitting off.
void ctlList::AutoFitColumn(const QVariant& vKey)
{
    m_autoFitCol = vKey;
    if (m_autoFitCol.isValid() && !(m_autoFitCol.typeId() == QMetaType::QString && m_autoFitCol.toString().isEmpty()))
        ricalcolaColAutoFit();
    else
        m_autoFitCol = QVariant();
}

// Gives the free width to the fitted column. In a grid 400 wide with columns of 30, 100 and 80,
// fitting the last: 400 - 210 - 4 leaves 186, so 80 becomes 266. A second run finds nothing free
// and changes nothing.
void ctlList::ricalcolaColAutoFit()
{
    mFunctions::TrapVoid(QStringLiteral("ctlList.ricalcolaColAutoFit()"), [&] {
        const int col = model()->columnIndex(m_autoFitCol);
        const int cur = model()->column(col).width;
        int used = 0;
        // Without check boxes the hidden column 1 is left out of the sum, as it may still have a
        // width.
        for (int c = m_checkList ? 1 : 2; c <= Columns(); ++c)
            used += model()->column(c).width;
        const double tpp = kTwipsPerPixel;
        const double gridTwips = double(m_grd->width()) * tpp;
        const int freePx = rt::toInt32(rt::roundHalfEven((gridTwips - rt::roundHalfEven(used * tpp)) / tpp - 4));
        // Keeps 16 pixels free when the rows are taller than the space under the header. With
        // height 200, header 20 and rows of 20, nine rows just fit (180) and ten do not.
        const int allowance = (double(m_grd->height()) - m_grd->headerHeight()) < double(m_grd->defaultRowHeight()) * Rows() ? 16 : 0;
        const int w = cur + freePx - allowance;
        // A result below 10 is not applied, and the column keeps the width it had.
        if (w >= 10)
            model()->setColumnWidth(col, w);
    });
}

void ctlList::AutoWidthColumn(const QVariant& vKey) { m_grd->autoWidthColumn(model()->columnIndex(vKey)); }

// ---- selection and sorting ----

int ctlList::SelectedRow() const { return m_grd->selectedRow(); }
int ctlList::SelectedCol() const { return m_grd->selectedCol(); }
int ctlList::SelectionCount() const { return m_grd->selectionCount(); }
int ctlList::SelectedRowByIndex(int lIndex) const { return m_grd->selectedRowByIndex(lIndex); }
qint32 ctlList::RowItemData(int lRow) const { return model()->rowItemData(lRow); }
void ctlList::setRowItemData(int lRow, qint32 lItemData) { model()->setRowItemData(lRow, lItemData); }

// An error from the grid counts as not selected.
bool ctlList::CellSelected(int lRow, int lCol) const
{
    try {
        return m_grd->cellSelected(lRow, lCol);
    } catch (...) {
        return false;
    }
}

void ctlList::setCellSelected(int lRow, int lCol, bool)
{
    try {
        m_grd->setCellSelected(lRow, lCol);
    } catch (...) {
    }
}

ui::GridSortObject& ctlList::SortObject() { return model()->sortObject(); }
void ctlList::setSortObject(const ui::GridSortObject& objSort) { model()->sortObject() = objSort; }
int ctlList::ColumnSortType(int lCol) const { return model()->column(lCol).sortType; }
void ctlList::setColumnSortType(int lCol, int eSortType) { model()->setColumnSortType(lCol, eSortType); }
int ctlList::ColumnSortOrder(int lCol) const { return model()->column(lCol).sortOrder; }
void ctlList::setColumnSortOrder(int lCol, int eSortOrder) { model()->setColumnSortOrder(lCol, eSortOrder); }

// The methods with a vKey look the column number up on each call, while the sort settings above
// take the number itself.
bool ctlList::ColumnFixedWidth(const QVariant& vKey) const { return model()->column(model()->columnIndex(vKey)).fixedWidth; }
void ctlList::setColumnFixedWidth(const QVariant& vKey, bool bFixed) { model()->setColumnFixedWidth(model()->columnIndex(vKey), bFixed); }
int ctlList::ColumnWidth(const QVariant& vKey) const { return model()->column(model()->columnIndex(vKey)).width; }
void ctlList::setColumnWidth(const QVariant& vKey, int lWidth) { model()->setColumnWidth(model()->columnIndex(vKey), lWidth); }
QString ctlList::ColumnTag(const QVariant& vColumn) const { return model()->column(model()->columnIndex(vColumn)).tag; }
void ctlList::setColumnTag(const QVariant& vColumn, const QString& Tag) { model()->setColumnTag(model()->columnIndex(vColumn), Tag); }

void ctlList::Sort() { m_grd->sortGrid(); }

// ---- keys and size ----

void ctlList::onKeyDown(int key)
{
    mFunctions::TrapVoid(QStringLiteral("ctlList.UserControl_KeyDown()"), [&] {
        if (!m_grd->redraw() || Rows() < 2)
            return;
        // The grid moves its cursor itself for these keys and tells of the row it reaches: one
        // key is one pick, never the row it leaves as well. A modifier held for such a key is no
        // pick of its own.
        static constexpr int kNoPickOfOurs[] = {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home,    Qt::Key_End,
                                                Qt::Key_Left,   Qt::Key_Right,    Qt::Key_Tab,     Qt::Key_Backtab,
                                                Qt::Key_Shift,  Qt::Key_Control,  Qt::Key_Alt,     Qt::Key_AltGr,
                                                Qt::Key_Meta};
        if (std::find(std::begin(kNoPickOfOurs), std::end(kNoPickOfOurs), key) != std::end(kNoPickOfOurs))
            return;
        int next = SelectedRow();
        if (key == Qt::Key_Down)
            ++next;
        else if (key == Qt::Key_Up)
            --next;
        // At the ends the step is dropped: Down on row 10 of 10 gives 11, so neither selection nor
        // signal follows.
        if (next >= 1 && next <= Rows()) {
            m_grd->noteUserMove();
            m_grd->setSelectedRow(next);
            emit SelectionChange(next, SelectedCol());
        }
    });
}

bool ctlList::eventFilter(QObject* o, QEvent* e)
{
    if (o == m_grd && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        QPointer<ctlList> alive(this);
        onKeyDown(key);
        // A handler deleted the list and with it the grid, so the key counts as handled and must
        // not travel on to either.
        if (!alive)
            return true;
        // Up and Down are stepped here; the grid's own stepping would move a second row.
        if (key == Qt::Key_Up || key == Qt::Key_Down)
            return true;
    }
    return QWidget::eventFilter(o, e);
}

void ctlList::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The limits are in twips. Below them the grid keeps its last geometry and no column is
    // fitted.
    if (width() * kTwipsPerPixel >= 100 && height() * kTwipsPerPixel >= 100) {
        m_grd->setGeometry(rect());
        // The column that fills the list follows its width (a list laid out before it is shown
        // has its grid's size only now).
        if (m_autoFitCol.isValid() && m_redraw)
            ricalcolaColAutoFit();
    }
}
