/*
 * Shows ninety cells that can be picked by mouse, by keyboard or from code, and keeps the picked
 * flags, the comma list and the count in step. A change of a flag goes through setPicked, which
 * stores it, repaints the cell and tells assistive technologies; rebuildList then derives the list
 * and count from the flags. toggle joins the two and emits NumberClick last. Cells, flags and the
 * cursor are indexed 0 to 89, while the public methods and the signal speak of numbers 1 to 90.
 */
#include "ctlNumSel.h"

#include "runtime/Numbers.h"
#include "runtime/RtError.h"
#include "ui/access/AccessibleNews.h"
#include "ui/look/Colors.h"
#include "ui/access/FocusRules.h"
#include "ui/look/Twips.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {
int px(int twips) { return ui::twipsToPixels(twips); }

// Colours are 0x00BBGGRR, so this one is red 235, green 179, blue 84.
constexpr qint32 kSelectedBack = 0x54B3EB;
constexpr qint32 kWhite = 0xFFFFFF;

// The keyboard cursor: a ring just inside the cell's edge, in black or in white, whichever
// stands out on the cell it covers.
class CursorMark : public QWidget {
public:
    explicit CursorMark(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("cursorMark"));
        // The ring lies over a cell; if it took the mouse, a press there would never reach the
        // label that the board's event filter watches.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    void setRing(const QColor& c)
    {
        m_ring = c;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(m_ring, 2));
        p.setBrush(Qt::NoBrush);
        // A 2-pixel pen is centred on its path, so the path is moved in by 1: on a 19-pixel cell
        // it runs from 1 to 18 and the stroke just fills 0 to 19.
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }

private:
    QColor m_ring;
};
} // namespace

// The ring is made a child of m_pic1, which works because m_pic1 is declared, and so initialised,
// before m_cursorMark.
ctlNumSel::ctlNumSel(QWidget* parent)
    : QWidget(parent), m_pic1(new QWidget(this)), m_cursorMark(new CursorMark(m_pic1))
{
    setFocusPolicy(Qt::StrongFocus);
    m_pic1->setObjectName(QStringLiteral("pic1"));
    m_pic1->setGeometry(0, 0, px(3375), px(3060));
    m_pic1->setAutoFillBackground(true);
    QPalette pal = m_pic1->palette();
    pal.setColor(QPalette::Window, ui::resolvedQColor(0xC88520));
    m_pic1->setPalette(pal);
    QFont f(QStringLiteral("Arial"), 10);
    f.setBold(true);
    for (int i = 0; i < 90; ++i) {
        auto* l = new QLabel(QString::number(i + 1), m_pic1);
        l->setObjectName(QStringLiteral("lbl_N_%1").arg(i));
        // Ten to a row, 315 twips apart and 285 wide, which leaves gaps of 30. Index 23 (number
        // 24) is column 3, row 2: left 105 + 945 = 1050, top 105 + 630 = 735.
        l->setGeometry(px(105 + 315 * (i % 10)), px(105 + 315 * (i / 10)), px(285), px(285));
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::NoFrame);
        l->setFont(f);
        // Before the first toggle or Clear a cell has the system's window colours.
        l->setAutoFillBackground(true);
        QPalette lp = l->palette();
        lp.setColor(QPalette::Window, palette().color(QPalette::Base));
        lp.setColor(QPalette::WindowText, palette().color(QPalette::Text));
        l->setPalette(lp);
        l->installEventFilter(this);
        m_cells[size_t(i)] = l;
    }
    // The board does not scale: whatever the host asks, it keeps the panel's size.
    setFixedSize(m_pic1->size());
    // Has to follow the loop, since it reads the geometry and colour of the cell under the cursor.
    updateCursorMark();
}

// The range check for numbers given from outside: SetOneNumber, isSelected and clickNumber call it
// just for its throw, before they use n - 1 as an index.
QLabel* ctlNumSel::cellOf(int n) const
{
    if (n < 1 || n > 90)
        throw RtError::standard(RtError::SubscriptOutOfRange);
    return m_cells[size_t(n - 1)];
}

bool ctlNumSel::isSelected(int n) const
{
    cellOf(n);
    return m_selected[size_t(n - 1)];
}

bool ctlNumSel::cursorShown() const { return hasFocus() && !m_byMouse; }

// Leaves the list and count alone, so a caller must rebuild or clear them afterwards. The cell is
// painted even when its flag does not change, because a first Clear has to replace the system
// colours; assistive technologies hear only of real changes.
void ctlNumSel::setPicked(int i, bool picked)
{
    const bool changed = m_selected[size_t(i)] != picked;
    m_selected[size_t(i)] = picked;
    paintCell(i, picked);
    // The ring is black or white according to the cell's background, which has just changed.
    if (i == m_cursor)
        updateCursorMark();
    if (changed)
        ui::tellCheckedChanged(this, i);
}

void ctlNumSel::paintCell(int i, bool selected)
{
    QLabel* l = m_cells[size_t(i)];
    QPalette lp = l->palette();
    lp.setColor(QPalette::Window, ui::resolvedQColor(selected ? kSelectedBack : kWhite));
    lp.setColor(QPalette::WindowText, selected ? Qt::white : Qt::black);
    l->setPalette(lp);
}

// Sets a state instead of flipping it, so a repeated call with the same arguments changes nothing.
void ctlNumSel::SetOneNumber(int N, bool bCheck)
{
    cellOf(N);
    setPicked(N - 1, bCheck);
    rebuildList();
}

void ctlNumSel::Clear()
{
    for (int i = 0; i < 90; ++i)
        setPicked(i, false);
    m_list.clear();
    m_count = 0;
}

void ctlNumSel::setBackColor(qint32 bgColor)
{
    m_backColor = bgColor;
    QPalette pal = m_pic1->palette();
    pal.setColor(QPalette::Window, ui::resolvedQColor(bgColor));
    m_pic1->setPalette(pal);
}

// The list is rebuilt before the signal, so a slot that reads NumbersToString or
// NumbersSelectedCount already gets the new selection.
void ctlNumSel::toggle(int i)
{
    setPicked(i, !m_selected[size_t(i)]);
    rebuildList();
    emit NumberClick(i + 1);
}

// Walks the flags in index order, which is what keeps the list ascending whatever the order of the
// clicks. With 90, 5 and 12 picked it builds "5,12,90,", drops the last comma and counts 3.
void ctlNumSel::rebuildList()
{
    m_list.clear();
    m_count = 0;
    for (int i = 0; i < 90; ++i) {
        if (!m_selected[size_t(i)])
            continue;
        m_list += QString::number(i + 1) + u',';
        ++m_count;
    }
    if (!m_list.trimmed().isEmpty())
        m_list.chop(1);
}

// Items are toggled, not set: "5,5" leaves 5 unpicked and "5,5,5" leaves it picked. Each accepted
// item also emits NumberClick, with the list as far as it has been filled by then.
void ctlNumSel::SetNumbersFromStr(const QString& sNumeri)
{
    const QStringList items = sNumeri.split(u',');
    Clear();
    for (const QString& item : items) {
        try {
            if (item.isEmpty())
                continue;
            const std::optional<double> v = rt::readStrict(item);
            if (!v)
                continue;
            if (*v > 0 && *v < 91) {
                // A fraction picks the cell its rounded index names; none past the board.
                const int i = rt::toInt32(*v - 1);
                // The test on the value lets some fractions through that name no cell: 90.6
                // becomes 89.6 and rounds to 90, 0.2 becomes -0.8 and rounds to -1.
                if (i < 0 || i > 89)
                    continue;
                toggle(i);
            }
        } catch (const std::exception&) {
            // One bad item is skipped; the others still count.
        }
    }
}

// Qt keeps a child that was disabled by its own call disabled when its parent is enabled again, so
// the cells must be switched back here along with the board.
void ctlNumSel::AbilitaCTL(bool bEnable)
{
    setEnabled(bEnable);
    for (QLabel* l : m_cells)
        l->setEnabled(bEnable);
}

// A number out of range throws even while the board is disabled. The keyboard cursor stays where
// it is.
void ctlNumSel::clickNumber(int n)
{
    cellOf(n);
    if (isEnabled())
        toggle(n - 1);
}

// Sees the events of the labels before they do. A press on a cell is consumed whether or not it
// toggles; the second press of a double click has another event type, so it does not toggle the
// cell back.
bool ctlNumSel::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress) {
        for (int i = 0; i < 90; ++i) {
            if (o != m_cells[size_t(i)])
                continue;
            if (m_cells[size_t(i)]->isEnabled() && isEnabled()) {
                // The keyboard goes on from the number clicked; the cursor stays hidden.
                m_byMouse = true;
                ui::notePress(false);
                moveCursor(i);
                toggle(i);
            }
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void ctlNumSel::keyPressEvent(QKeyEvent* e)
{
    ui::notePress(true);
    // Arrows on the numeric keypad carry this modifier and still count; with Shift, Ctrl or Alt
    // the key is left to the base class.
    if (e->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(e);
        return;
    }
    // Left and Right go through the numbers in order, Up and Down a row at a time; each stops
    // at the board's edge.
    int to = m_cursor;
    switch (e->key()) {
    case Qt::Key_Left: to = std::max(0, m_cursor - 1); break;
    case Qt::Key_Right: to = std::min(89, m_cursor + 1); break;
    // From index 14 Up goes to 4, and from 4 it stays; Down goes from 79 to 89 and stays from 80
    // on.
    case Qt::Key_Up: to = m_cursor >= 10 ? m_cursor - 10 : m_cursor; break;
    case Qt::Key_Down: to = m_cursor < 80 ? m_cursor + 10 : m_cursor; break;
    case Qt::Key_Space:
        // A held Space picks once, as a held button presses once.
        if (!e->isAutoRepeat()) {
            m_byMouse = false;
            updateCursorMark();
            toggle(m_cursor);
        }
        return;
    default: QWidget::keyPressEvent(e); return;
    }
    // Cleared before the move, because moveCursor asks cursorShown whether to show the ring.
    m_byMouse = false;
    moveCursor(to);
}

void ctlNumSel::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    m_byMouse = !ui::focusFromKeyboard(e->reason());
    updateCursorMark();
    // The number under the cursor is heard after the board itself.
    ui::tellFocusChildSoon(this);
}

void ctlNumSel::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    updateCursorMark();
}

// The ring is refreshed even when the index stays the same, since m_byMouse may have changed; the
// new focus child is announced only after a real move.
void ctlNumSel::moveCursor(int i)
{
    const bool moved = i != m_cursor;
    m_cursor = i;
    updateCursorMark();
    if (moved)
        ui::tellFocusChild(this);
}

void ctlNumSel::updateCursorMark()
{
    auto* mark = static_cast<CursorMark*>(m_cursorMark);
    const QLabel* cell = m_cells[size_t(m_cursor)];
    // Ring and cells share the parent m_pic1, so the geometry can be copied as it is.
    mark->setGeometry(cell->geometry());
    mark->setRing(ui::blackOrWhiteOn({cell->palette().color(QPalette::Window)}));
    // The labels were created after the ring and would otherwise cover it.
    mark->raise();
    mark->setVisible(cursorShown());
}
