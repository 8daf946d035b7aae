/*
 * Stores a grid's columns, rows and cells, serves them to Qt views and sorts the rows by several
 * keys. Callers count rows and columns from 1, while the vectors and Qt indexes count from 0, so
 * methods convert where they touch storage. Changes to the structure ask
 * structuralChangeDeferred() first: with redraw on they are wrapped in Qt's matching begin and end
 * calls, with redraw off they share one model reset that stays open until setRedraw(true). Cell
 * changes made with redraw off widen a dirty rectangle instead, unless that reset is open and
 * covers them already.
 */
#include "GridModel.h"
#include "Colors.h"
#include "ImageList.h"

#include "runtime/Dates.h"
#include "runtime/Numbers.h"
#include "runtime/RtError.h"

#include <QApplication>
#include <QBrush>
#include <QPalette>
#include <algorithm>
#include <numeric>

namespace ui {

// NoColor is -1 and so has the high bit set too. It must be caught before the value is resolved as
// a system colour.
QColor GridModel::colorOf(qint32 bgr)
{
    if (bgr == NoColor)
        return {};
    return resolvedQColor(Color(bgr));
}

// ---- sort object ----

int GridSortObject::AddColumn(int column, int order, int type)
{
    // An existing key keeps its order and type, and the arguments are ignored. Adding column 3 as
    // descending when it is already the first key, ascending, returns 1 and leaves it ascending.
    // Change it through KeyAt().
    if (int i = IndexOf(column))
        return i;
    m_keys.push_back({column, order, type});
    return int(m_keys.size());
}

int GridSortObject::IndexOf(int column) const
{
    for (size_t i = 0; i < m_keys.size(); ++i)
        if (m_keys[i].column == column)
            return int(i) + 1;
    return 0;
}

GridSortObject::Key& GridSortObject::KeyAt(int index)
{
    if (index < 1 || index > Count())
        throw RtError::standard(RtError::SubscriptOutOfRange);
    return m_keys[size_t(index - 1)];
}

const GridSortObject::Key& GridSortObject::KeyAt(int index) const
{
    // The non-const overload changes nothing itself, so the cast only shares its range check.
    return const_cast<GridSortObject*>(this)->KeyAt(index);
}

// ---- cell handle ----

Variant GridCell::value() const { return m_model->cellValue(m_row, m_col); }
// A handle keeps just the model pointer and two numbers. Each call checks the position again, and
// after an insert, a removal or a sort the handle means whatever cell now stands there.
void GridCell::setValue(const Variant& v) const { m_model->setCellValue(m_row, m_col, v); }
QString GridCell::text() const { return m_model->cellText(m_row, m_col); }
qint32 GridCell::backColor() const { return m_model->cellBackColor(m_row, m_col); }
void GridCell::setBackColor(qint32 bgr) const { m_model->setCellBackColor(m_row, m_col, bgr); }
qint32 GridCell::foreColor() const { return m_model->cellForeColor(m_row, m_col); }
void GridCell::setForeColor(qint32 bgr) const { m_model->setCellForeColor(m_row, m_col, bgr); }
int GridCell::iconIndex() const { return m_model->cellIcon(m_row, m_col); }
void GridCell::setIconIndex(int index) const { m_model->setCellIcon(m_row, m_col, index); }
std::optional<QFont> GridCell::font() const { return m_model->cellFont(m_row, m_col); }
void GridCell::setFont(const std::optional<QFont>& f) const { m_model->setCellFont(m_row, m_col, f); }

// ---- model ----

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}
GridModel::~GridModel() = default;

void GridModel::setRedraw(bool on)
{
    // Held until the method returns, so isChanging() is true while the views react to the signals
    // below.
    const Busy busy(m_busy);
    if (on == m_redraw)
        return;
    m_redraw = on;
    if (!on)
        return;
    // Ending the reset makes the views read everything again, so a dirty rectangle collected
    // before it need not be reported.
    if (m_resetOpen) {
        m_resetOpen = false;
        endResetModel();
    } else if (m_dirtyTop <= m_dirtyBottom && m_dirtyLeft <= m_dirtyRight) {
        emit dataChanged(index(m_dirtyTop, m_dirtyLeft), index(m_dirtyBottom, m_dirtyRight));
    }
    // Top above bottom marks the rectangle as empty. This runs before flushed(), which goes out
    // each time redraw comes back on, even with nothing pending.
    m_dirtyTop = m_dirtyLeft = 1;
    m_dirtyBottom = m_dirtyRight = 0;
    emit flushed();
}

bool GridModel::structuralChangeDeferred()
{
    if (m_redraw)
        return false;
    // Only the first structural change of a redraw-off period opens the reset, because Qt's begin
    // and end calls must pair up. Callers must ask before they alter the vectors, as
    // beginResetModel() has to precede the change.
    if (!m_resetOpen) {
        beginResetModel();
        m_resetOpen = true;
    }
    return true;
}

void GridModel::check(int row, int col) const
{
    checkRow(row);
    checkCol(col);
}

void GridModel::checkRow(int row) const
{
    if (row < 1 || row > rows())
        throw RtError::standard(RtError::SubscriptOutOfRange);
}

void GridModel::checkCol(int col) const
{
    if (col < 1 || col > columns())
        throw RtError::standard(RtError::SubscriptOutOfRange);
}

const GridModel::Cell& GridModel::Row::cell(size_t col) const
{
    // Reads past the last written cell all share this blank one, so reading never enlarges a row.
    // Being static, it outlives the call that returns a reference to it.
    static const Cell untouched;
    return col < cells.size() ? cells[col] : untouched;
}

const GridModel::Cell& GridModel::at(int row, int col) const
{
    check(row, col);
    return m_rows[size_t(row - 1)].cell(size_t(col - 1));
}

GridModel::Cell& GridModel::at(int row, int col)
{
    check(row, col);
    std::vector<Cell>& cells = m_rows[size_t(row - 1)].cells;
    // Writing extends the row just as far as needed: column 5 in a row holding two cells makes it
    // five. The resize may move the cells, so a reference taken earlier into this row must not be
    // used afterwards.
    if (size_t(col) > cells.size())
        cells.resize(size_t(col));
    return cells[size_t(col - 1)];
}

void GridModel::cellChanged(int row, int col)
{
    if (m_redraw) {
        const QModelIndex i = index(row - 1, col - 1);
        emit dataChanged(i, i);
        return;
    }
    if (m_resetOpen)
        return;
    // The first change sets the rectangle and later ones stretch it. Cells (2,3) and (5,1) give
    // rows 1 to 4 and columns 0 to 2 in Qt's counting, untouched cells between them included.
    if (m_dirtyTop > m_dirtyBottom) {
        m_dirtyTop = m_dirtyBottom = row - 1;
        m_dirtyLeft = m_dirtyRight = col - 1;
        return;
    }
    m_dirtyTop = std::min(m_dirtyTop, row - 1);
    m_dirtyBottom = std::max(m_dirtyBottom, row - 1);
    m_dirtyLeft = std::min(m_dirtyLeft, col - 1);
    m_dirtyRight = std::max(m_dirtyRight, col - 1);
}

void GridModel::headerChanged(int col)
{
    // Unlike a cell change, this goes out at once even with redraw off, as long as no reset is
    // open.
    if (!m_resetOpen)
        emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
}

void GridModel::clear(bool removeColumns)
{
    const Busy busy(m_busy);
    const bool deferred = structuralChangeDeferred();
    if (!deferred)
        beginResetModel();
    m_rows.clear();
    if (removeColumns) {
        // The fonts can go because no cell is left to refer to them. The sort keys stay in either
        // case.
        m_columns.clear();
        m_fonts.clear();
    }
    // The remembered positions may no longer exist, so they are dropped.
    m_dirtyTop = m_dirtyLeft = 1;
    m_dirtyBottom = m_dirtyRight = 0;
    if (!deferred)
        endResetModel();
}

GridModel::Contents GridModel::contents() const
{
    Contents c;
    c.columns = m_columns;
    c.rows = m_rows;
    // Cells hold indexes into this table, so rows and fonts have to be saved and restored
    // together.
    c.fonts = m_fonts;
    c.sort = m_sort;
    return c;
}

void GridModel::setContents(const Contents& contents)
{
    const Busy busy(m_busy);
    const bool deferred = structuralChangeDeferred();
    if (!deferred)
        beginResetModel();
    m_columns = contents.columns;
    m_rows = contents.rows;
    m_fonts = contents.fonts;
    m_sort = contents.sort;
    m_dirtyTop = m_dirtyLeft = 1;
    m_dirtyBottom = m_dirtyRight = 0;
    if (!deferred)
        endResetModel();
}

int GridModel::addColumn(const GridColumn& c, int before)
{
    const Busy busy(m_busy);
    if (before < 0 || before > columns())
        throw RtError::standard(RtError::SubscriptOutOfRange);
    // With four columns, `before` 2 inserts at offset 1 and returns 2, while 0 appends at offset 4
    // and returns 5. Unlike addRow(), columns() + 1 is refused.
    const int pos = before == 0 ? columns() : before - 1;
    const bool deferred = structuralChangeDeferred();
    if (!deferred)
        beginInsertColumns({}, pos, pos);
    m_columns.insert(m_columns.begin() + pos, c);
    // Rows whose stored cells end at or before the new column need no shift, since cells past the
    // end count as blank anyway.
    for (Row& r : m_rows)
        if (size_t(pos) < r.cells.size())
            r.cells.insert(r.cells.begin() + pos, Cell{});
    if (!deferred) {
        endInsertColumns();
        // Sent after endInsertColumns(), when the views know the column and can apply its width
        // and visibility.
        emit columnLookChanged(pos + 1);
    }
    return pos + 1;
}

void GridModel::removeColumn(int col)
{
    const Busy busy(m_busy);
    checkCol(col);
    const bool deferred = structuralChangeDeferred();
    if (!deferred)
        beginRemoveColumns({}, col - 1, col - 1);
    m_columns.erase(m_columns.begin() + (col - 1));
    for (Row& r : m_rows)
        if (size_t(col - 1) < r.cells.size())
            r.cells.erase(r.cells.begin() + (col - 1));
    if (!deferred)
        endRemoveColumns();
}

int GridModel::columnIndex(const QVariant& keyOrNumber) const
{
    // Text is looked up as a key even if it looks like a number, so "3" does not mean column 3.
    // Case is ignored, the first match wins, and an empty text matches no column.
    if (keyOrNumber.typeId() == QMetaType::QString) {
        const QString key = keyOrNumber.toString();
        for (size_t i = 0; i < m_columns.size(); ++i)
            if (!key.isEmpty() && m_columns[i].key.compare(key, Qt::CaseInsensitive) == 0)
                return int(i) + 1;
        throw RtError::standard(RtError::SubscriptOutOfRange);
    }
    bool ok = false;
    const int n = keyOrNumber.toInt(&ok);
    if (!ok)
        throw RtError::standard(RtError::TypeMismatch);
    checkCol(n);
    return n;
}

void GridModel::setRows(int n)
{
    const Busy busy(m_busy);
    if (n < 0)
        throw RtError::standard(RtError::InvalidCall);
    const int old = rows();
    // Leaving before structuralChangeDeferred() avoids opening a reset for nothing.
    if (n == old)
        return;
    const bool deferred = structuralChangeDeferred();
    // Qt's ranges include both ends: growing from 3 to 5 rows announces 3 to 4, and shrinking from
    // 5 to 3 removes the same 3 to 4.
    if (n > old) {
        if (!deferred)
            beginInsertRows({}, old, n - 1);
        m_rows.resize(size_t(n));
        if (!deferred)
            endInsertRows();
    } else {
        if (!deferred)
            beginRemoveRows({}, n, old - 1);
        m_rows.resize(size_t(n));
        if (!deferred)
            endRemoveRows();
    }
}

int GridModel::addRow(int position, qint32 itemData, bool visible, int height)
{
    const Busy busy(m_busy);
    // Both spellings of "at the end" become rows() + 1, which checkRow() would refuse. Other
    // values must name an existing row, so 0 throws.
    if (position == -1 || position == rows() + 1)
        position = rows() + 1;
    else
        checkRow(position);
    const bool deferred = structuralChangeDeferred();
    if (!deferred)
        beginInsertRows({}, position - 1, position - 1);
    Row r;
    r.itemData = itemData;
    r.visible = visible;
    r.height = height < 0 ? 0 : height;
    m_rows.insert(m_rows.begin() + (position - 1), std::move(r));
    if (!deferred) {
        endInsertRows();
        // A visible row of default height needs no extra signal. Others are announced once the
        // insertion is complete.
        if (!visible || height > 0)
            emit rowLookChanged(position);
    }
    return position;
}

void GridModel::removeRow(int row)
{
    const Busy busy(m_busy);
    checkRow(row);
    const bool deferred = structuralChangeDeferred();
    if (!deferred)
        beginRemoveRows({}, row - 1, row - 1);
    m_rows.erase(m_rows.begin() + (row - 1));
    if (!deferred)
        endRemoveRows();
}

qint32 GridModel::rowItemData(int row) const
{
    checkRow(row);
    return m_rows[size_t(row - 1)].itemData;
}

void GridModel::setRowItemData(int row, qint32 v)
{
    checkRow(row);
    m_rows[size_t(row - 1)].itemData = v;
}

int GridModel::rowHeight(int row) const
{
    checkRow(row);
    return m_rows[size_t(row - 1)].height;
}

void GridModel::setRowHeight(int row, int h)
{
    checkRow(row);
    m_rows[size_t(row - 1)].height = std::max(0, h);
    // Goes out at once even with redraw off, but not inside an open reset, when the views must not
    // rely on the model's rows.
    if (!m_resetOpen)
        emit rowLookChanged(row);
}

bool GridModel::rowVisible(int row) const
{
    checkRow(row);
    return m_rows[size_t(row - 1)].visible;
}

void GridModel::setRowVisible(int row, bool v)
{
    checkRow(row);
    m_rows[size_t(row - 1)].visible = v;
    if (!m_resetOpen)
        emit rowLookChanged(row);
}

Variant GridModel::cellValue(int row, int col) const { return at(row, col).value; }
QString GridModel::cellText(int row, int col) const { return at(row, col).value.toText(); }

void GridModel::setCellValue(int row, int col, const Variant& v)
{
    at(row, col).value = v;
    cellChanged(row, col);
}

qint32 GridModel::cellBackColor(int row, int col) const { return at(row, col).back; }
void GridModel::setCellBackColor(int row, int col, qint32 bgr)
{
    at(row, col).back = bgr;
    cellChanged(row, col);
}

qint32 GridModel::cellForeColor(int row, int col) const { return at(row, col).fore; }
void GridModel::setCellForeColor(int row, int col, qint32 bgr)
{
    at(row, col).fore = bgr;
    cellChanged(row, col);
}

int GridModel::cellIcon(int row, int col) const { return at(row, col).icon; }
void GridModel::setCellIcon(int row, int col, int index)
{
    // Any negative index is stored as -1, the one mark for no icon. The field has 16 bits, so the
    // largest index it holds is 32767.
    at(row, col).icon = qint16(index < 0 ? -1 : index);
    cellChanged(row, col);
}

std::optional<bool> GridModel::cellChecked(int row, int col) const
{
    const qint8 c = at(row, col).check;
    return c < 0 ? std::nullopt : std::optional<bool>(c > 0);
}

void GridModel::setCellChecked(int row, int col, std::optional<bool> checked)
{
    qint8& c = at(row, col).check;
    const qint8 now = checked ? qint8(*checked ? 1 : 0) : qint8(-1);
    // Setting the same state again sends nothing, so a listener that writes the state back does
    // not start a loop.
    if (c == now)
        return;
    // A box that comes or goes is no tick of the user's: only a tick or an untick is told.
    const bool ticked = c >= 0 && now >= 0;
    // Stored before the signals, so listeners read the new state. Going from no box to ticked
    // reports only the cell change, while ticked to unticked also emits checkChanged().
    c = now;
    cellChanged(row, col);
    if (ticked)
        emit checkChanged(row, col);
}

std::optional<QFont> GridModel::cellFont(int row, int col) const
{
    const Cell& c = at(row, col);
    if (c.font < 0)
        return std::nullopt;
    return m_fonts[size_t(c.font)];
}

void GridModel::setCellFont(int row, int col, const std::optional<QFont>& f)
{
    Cell& c = at(row, col);
    // Cells store a small index instead of a font. fontIndex() may enlarge the font table, but `c`
    // points into the row's cells and stays valid.
    c.font = f ? fontIndex(*f) : qint16(-1);
    cellChanged(row, col);
}

qint16 GridModel::fontIndex(const QFont& f)
{
    // Equal fonts share one entry, found by a linear search. An entry stays when its last cell
    // drops it, because removing it would shift the indexes that other cells hold.
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i] == f)
            return qint16(i);
    // The index has to fit a qint16, with negative values kept for "no font". A full table has
    // 32767 entries, numbered 0 to 32766.
    if (m_fonts.size() >= 0x7FFF)
        throw RtError::standard(RtError::OutOfMemory);
    m_fonts.push_back(f);
    return qint16(m_fonts.size() - 1);
}

const GridColumn& GridModel::column(int col) const
{
    // The returned reference points into the column vector, so it must not be kept across adding,
    // removing or replacing columns.
    checkCol(col);
    return m_columns[size_t(col - 1)];
}

void GridModel::setColumnWidth(int col, int w)
{
    checkCol(col);
    m_columns[size_t(col - 1)].width = std::max(0, w);
    if (!m_resetOpen)
        emit columnLookChanged(col);
}

void GridModel::setColumnVisible(int col, bool v)
{
    checkCol(col);
    m_columns[size_t(col - 1)].visible = v;
    if (!m_resetOpen)
        emit columnLookChanged(col);
}

void GridModel::setColumnFixedWidth(int col, bool f)
{
    checkCol(col);
    m_columns[size_t(col - 1)].fixedWidth = f;
    if (!m_resetOpen)
        emit columnLookChanged(col);
}

void GridModel::setColumnHeader(int col, const QString& h)
{
    checkCol(col);
    m_columns[size_t(col - 1)].header = h;
    headerChanged(col);
}

void GridModel::setColumnHeaderFont(int col, const std::optional<QFont>& font)
{
    checkCol(col);
    std::optional<QFont>& own = m_columns[size_t(col - 1)].headerFont;
    // An unchanged font sends no header signal, so a caller may set it repeatedly without causing
    // view work.
    if (own == font)
        return;
    own = font;
    headerChanged(col);
}

void GridModel::setColumnHeaderIcon(int col, int index)
{
    checkCol(col);
    m_columns[size_t(col - 1)].headerIcon = index < 0 ? -1 : index;
    headerChanged(col);
}

void GridModel::setColumnTag(int col, const QString& t)
{
    checkCol(col);
    m_columns[size_t(col - 1)].tag = t;
}

void GridModel::setColumnSortType(int col, int type)
{
    checkCol(col);
    // Only remembered for the host. sort() takes type and order from the sort object's keys, not
    // from the column.
    m_columns[size_t(col - 1)].sortType = type;
}

void GridModel::setColumnSortOrder(int col, int order)
{
    checkCol(col);
    m_columns[size_t(col - 1)].sortOrder = order;
}

void GridModel::setColumnIncludeInSelect(int col, bool v)
{
    checkCol(col);
    m_columns[size_t(col - 1)].includeInSelect = v;
}

namespace {
// A cell's sort key: values of the wanted kind come after those that are not of it.
struct SortVal {
    // True when the value could be read as the wanted kind. Otherwise numeric and date sorts fall
    // back on `text`.
    bool valid = false;
    double num = 0;
    QString text;
};

SortVal numericKey(const Variant& v)
{
    SortVal k;
    // Tried in turn: a real number, a date as its day number, the strict text reader, then Qt's
    // own conversion. Text such as "n/a" passes none of them and is returned as invalid, with its
    // text kept for comparing.
    if (v.isNumber()) {
        k.valid = true;
        k.num = v.toDouble();
        return k;
    }
    if (v.isDate()) {
        k.valid = true;
        k.num = double(v.toDate().toJulianDay());
        return k;
    }
    k.text = v.toText();
    if (auto n = rt::readStrict(k.text)) {
        k.valid = true;
        k.num = *n;
        return k;
    }
    bool ok = false;
    const double d = k.text.trimmed().toDouble(&ok);
    if (ok) {
        k.valid = true;
        k.num = d;
    }
    return k;
}

SortVal dateKey(const Variant& v)
{
    SortVal k;
    if (v.isDate()) {
        k.valid = true;
        // Only whole days count, so two times on one day tie. The Julian day of 1 January 2000 is
        // 2451545, so a plain 500 in the same column sorts before it.
        k.num = double(v.toDate().toJulianDay());
        return k;
    }
    if (v.isText()) {
        if (auto d = rt::readDate(v.toText())) {
            k.valid = true;
            k.num = double(d->toJulianDay());
            return k;
        }
    }
    // A column of the date type may hold plain numbers (a contest number): by value.
    return numericKey(v);
}

int compareKeys(const SortVal& a, const SortVal& b, int type)
{
    if (type == SortText)
        return a.text.compare(b.text, Qt::CaseInsensitive);
    // Ascending, unreadable values come first, ordered among themselves by text: 10, "n/a", 9
    // becomes "n/a", 9, 10. A descending key reverses this too and puts them last.
    if (a.valid != b.valid)
        return a.valid ? 1 : -1;
    if (!a.valid)
        return a.text.compare(b.text, Qt::CaseInsensitive);
    return a.num < b.num ? -1 : (a.num > b.num ? 1 : 0);
}
} // namespace

void GridModel::sort()
{
    const Busy busy(m_busy);
    const int n = rows();
    // Returns before any signal, as there is nothing to reorder.
    if (n < 2 || m_sort.Count() == 0)
        return;
    struct KeyColumn {
        int type;
        bool descending;
        std::vector<SortVal> vals;
    };
    // The sort values are worked out once per row and key, so the comparisons need not parse text
    // again. A bad column number also throws here, before a row has moved or a reset was opened.
    std::vector<KeyColumn> keys;
    for (const GridSortObject::Key& k : m_sort.keys()) {
        if (k.column < 1 || k.column > columns())
            throw RtError::standard(RtError::SubscriptOutOfRange);
        // An unknown type code sorts as text.
        const int type = (k.type == SortNumeric || k.type == SortDate || k.type == SortIcon) ? k.type : int(SortText);
        KeyColumn kc{type, k.order == SortDescending, {}};
        kc.vals.resize(size_t(n));
        for (int r = 0; r < n; ++r) {
            const Cell& c = m_rows[size_t(r)].cell(size_t(k.column - 1));
            SortVal& s = kc.vals[size_t(r)];
            switch (type) {
            case SortNumeric: s = numericKey(c.value); break;
            case SortDate: s = dateKey(c.value); break;
            case SortIcon: s.valid = true; s.num = c.icon; break;
            default: s.text = c.value.toText(); s.valid = true; break;
            }
        }
        keys.push_back(std::move(kc));
    }
    // Row numbers are sorted rather than the rows, which leaves m_rows untouched until the result
    // is complete and records where each row came from.
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (const KeyColumn& k : keys) {
            int c = compareKeys(k.vals[size_t(a)], k.vals[size_t(b)], k.type);
            // Negating the result instead of reversing the list keeps tied rows in their earlier
            // order for descending keys as well.
            if (k.descending)
                c = -c;
            if (c != 0)
                return c < 0;
        }
        // Rows equal in every key must compare as not less, as std::stable_sort requires. They
        // then keep their relative order.
        return false;
    });

    const bool deferred = structuralChangeDeferred();
    // A layout change, unlike a reset, lets views carry selection and current cell along through
    // persistent indexes. It must be announced before the rows move.
    if (!deferred)
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<Row> sorted;
    sorted.reserve(size_t(n));
    // `order` names each row exactly once, so no row is read after it has been moved from.
    for (int i : order)
        sorted.push_back(std::move(m_rows[size_t(i)]));
    m_rows = std::move(sorted);
    if (!deferred) {
        // Inverts `order`, which gives the old row for each new place. Values 30, 10, 20 sort to
        // order 1, 2, 0, so newPos is 2, 0, 1 and an index on old row 0 follows its row to 2.
        std::vector<int> newPos(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            newPos[size_t(order[size_t(i)])] = i;
        const QModelIndexList from = persistentIndexList();
        QModelIndexList to;
        to.reserve(from.size());
        for (const QModelIndex& i : from)
            to.push_back(i.isValid() && i.row() < n ? index(newPos[size_t(i.row())], i.column()) : QModelIndex());
        changePersistentIndexList(from, to);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }
}

void GridModel::setCellImageList(ImageList* list)
{
    // The list is not owned. It is held by a QPointer, which turns null when the list is
    // destroyed, and the cells then show no icon.
    m_cellImages = list;
    // An empty grid has no corner indexes to report. Only the decoration role is named, because
    // the stored icon numbers stay the same.
    if (m_redraw && rows() > 0 && columns() > 0)
        emit dataChanged(index(0, 0), index(rows() - 1, columns() - 1), {Qt::DecorationRole});
}

void GridModel::setHeaderImageList(ImageList* list)
{
    m_headerImages = list;
    if (!m_resetOpen && columns() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columns() - 1);
}

// In a table no cell has children, so a valid parent must answer 0.
int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows(); }
int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns(); }

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    // Views may ask for indexes made before a deferred change: answer nothing for those.
    if (!index.isValid() || index.row() >= rows() || index.column() >= columns())
        return {};
    const Row& r = m_rows[size_t(index.row())];
    const Cell& c = r.cell(size_t(index.column()));
    // An empty QVariant tells the view to use its own default, so a cell without a colour, font or
    // icon looks like the rest of the grid.
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return c.value.toText();
    case Qt::BackgroundRole:
        if (c.back != NoColor)
            return QBrush(colorOf(c.back));
        return {};
    case Qt::ForegroundRole:
        if (c.fore != NoColor)
            return QBrush(colorOf(c.fore));
        return {};
    case Qt::FontRole:
        if (c.font >= 0)
            return m_fonts[size_t(c.font)];
        return {};
    case Qt::DecorationRole:
        if (c.icon >= 0 && m_cellImages)
            return m_cellImages->icon(c.icon);
        return {};
    case Qt::TextAlignmentRole: {
        const int a = m_columns[size_t(index.column())].align;
        // Bit 1 centres and bit 2 aligns right. Centre wins if both are set, and a value with
        // neither is left.
        const Qt::Alignment h = (a & 1) ? Qt::AlignHCenter : (a & 2) ? Qt::AlignRight : Qt::AlignLeft;
        return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    case ItemDataRole: return r.itemData;
    case IconIndexRole: return c.icon;
    case CheckedRole:
        // A cell without a box answers nothing rather than false, so readers can tell it from an
        // unticked one.
        if (c.check >= 0)
            return c.check > 0;
        return {};
    case Qt::AccessibleTextRole:
        if (m_cellNames)
            return m_cellNames(index.row() + 1, index.column() + 1);
        return {};
    default: return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const
{
    // Row titles are just the row numbers, counted from 1.
    if (o == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    // A view may still ask for a section that a deferred change has removed.
    if (section < 0 || section >= columns())
        return {};
    const GridColumn& c = m_columns[size_t(section)];
    switch (role) {
    case Qt::DisplayRole: return c.header;
    case Qt::FontRole:
        if (c.headerFont)
            return *c.headerFont;
        return {};
    case Qt::DecorationRole:
        if (c.headerIcon >= 0 && m_headerImages)
            return m_headerImages->icon(c.headerIcon);
        return {};
    default: return {};
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Without the editable and checkable flags Qt's views open no editor and toggle no box by
    // themselves. Values and ticks change through the setters.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace ui
