/*
 * Presents the number board to assistive technologies as a group of 90 check boxes.
 * ctlNumSelAccessible stands for the board and hands out one NumberAccessible per number, kept in
 * m_numbers by index. These parts hold only their number and ask the board for state each time,
 * and a press goes back through clickNumber. Child indexes run from 0 and numbers from 1, so the
 * code converts at each crossing.
 */
#include "ctlNumSelAccessible.h"
#include "ctlNumSel.h"
#include "ui/access/AccessiblePart.h"

#include <QLabel>

namespace {

// Where the cell of n is on the screen.
QRect cellOnScreen(const ctlNumSel* board, int n)
{
    const QLabel* cell = board->cellOf(n);
    return QRect(cell->mapToGlobal(QPoint(0, 0)), cell->size());
}

// One number of the board, 1 to 90.
class NumberAccessible : public ui::AccessiblePart<ctlNumSel>, public QAccessibleActionInterface {
public:
    NumberAccessible(ctlNumSel* board, int n) : AccessiblePart(board), m_n(n) {}

    // A client may still hold this object after the board has gone, so rect, state and doAction
    // test m_control before using it.
    bool isValid() const override { return !m_control.isNull(); }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? QString::number(m_n) : QString();
    }
    QRect rect() const override
    {
        if (!m_control || !m_control->isVisible())
            return {};
        return cellOnScreen(m_control, m_n);
    }
    QAccessible::Role role() const override { return QAccessible::CheckBox; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!m_control)
            return s;
        s.checkable = true;
        s.checked = m_control->isSelected(m_n);
        s.disabled = !m_control->isEnabled();
        s.invisible = !m_control->isVisible();
        s.focusable = m_control->isEnabled();
        // Follows the cursor's number whether or not the ring is shown, so the focus is also
        // reported after a mouse click.
        s.focused = m_control->hasFocus() && m_control->cursorNumber() == m_n;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast is needed: the action interface is the second base, so its address differs from
        // this, and a void pointer could not be adjusted later.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString& name) override
    {
        // clickNumber ignores a disabled board and emits NumberClick, so hosts see the same signal
        // as for a mouse click.
        if (m_control && name == toggleAction())
            m_control->clickNumber(m_n);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    int m_n;
};

} // namespace

ctlNumSelAccessible::ctlNumSelAccessible(ctlNumSel* board) : QAccessibleWidget(board, QAccessible::Grouping) {}

ctlNumSelAccessible::~ctlNumSelAccessible() = default;

// The cast holds because the factory makes this object only for a ctlNumSel.
ctlNumSel* ctlNumSelAccessible::board() const { return static_cast<ctlNumSel*>(widget()); }

QString ctlNumSelAccessible::text(QAccessible::Text t) const
{
    // Named after what it shows where the window gives it no name of its own.
    if (t == QAccessible::Name && board()->accessibleName().isEmpty())
        return QStringLiteral("Numeri da 1 a 90");
    return QAccessibleWidget::text(t);
}

int ctlNumSelAccessible::childCount() const { return 90; }

// Index 0 is number 1. Keeping the parts by index lets indexOfChild find the index of a part
// again.
QAccessibleInterface* ctlNumSelAccessible::child(int index) const
{
    if (index < 0 || index >= 90)
        return nullptr;
    return m_numbers.get(index, [this, index] { return new NumberAccessible(board(), index + 1); });
}

int ctlNumSelAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    return m_numbers.keyOf(child).value_or(-1);
}

// Takes screen coordinates, like cellOnScreen. A point in a gap between cells belongs to no child
// and gives null.
QAccessibleInterface* ctlNumSelAccessible::childAt(int x, int y) const
{
    for (int n = 1; n <= 90; ++n)
        if (cellOnScreen(board(), n).contains(x, y))
            return child(n - 1);
    return nullptr;
}

QAccessibleInterface* ctlNumSelAccessible::focusChild() const
{
    return board()->hasFocus() ? child(board()->cursorNumber() - 1) : nullptr;
}

// Qt asks factories by class name; null means that this one does not serve the class.
QAccessibleInterface* ctlNumSelAccessibleFactory(const QString& classname, QObject* object)
{
    if (classname == QLatin1String(ctlNumSel::staticMetaObject.className()) && object && object->isWidgetType())
        return new ctlNumSelAccessible(static_cast<ctlNumSel*>(object));
    return nullptr;
}
