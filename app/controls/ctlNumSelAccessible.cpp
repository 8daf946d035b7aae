#include "ctlNumSelAccessible.h"
#include "ctlNumSel.h"

#include <QLabel>
#include <QWindow>

namespace {

// Where the cell of n is on the screen.
QRect cellOnScreen(const ctlNumSel* board, int n)
{
    const QLabel* cell = board->cellOf(n);
    return QRect(cell->mapToGlobal(QPoint(0, 0)), cell->size());
}

// One number of the board, 1 to 90. It has no object of its own: the board's interface owns it.
class NumberAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    NumberAccessible(ctlNumSel* board, int n) : m_board(board), m_n(n) {}

    bool isValid() const override { return !m_board.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_board ? m_board->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_board.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? QString::number(m_n) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!m_board || !m_board->isVisible())
            return {};
        return cellOnScreen(m_board, m_n);
    }
    QAccessible::Role role() const override { return QAccessible::CheckBox; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!m_board)
            return s;
        s.checkable = true;
        s.checked = m_board->isSelected(m_n);
        s.disabled = !m_board->isEnabled();
        s.invisible = !m_board->isVisible();
        s.focusable = m_board->isEnabled();
        s.focused = m_board->hasFocus() && m_board->cursorNumber() == m_n;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString& name) override
    {
        if (m_board && name == toggleAction())
            m_board->clickNumber(m_n);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<ctlNumSel> m_board;
    int m_n;
};

} // namespace

ctlNumSelAccessible::ctlNumSelAccessible(ctlNumSel* board) : QAccessibleWidget(board, QAccessible::Grouping) {}

ctlNumSelAccessible::~ctlNumSelAccessible()
{
    for (const QAccessible::Id id : m_numbers)
        if (id)
            QAccessible::deleteAccessibleInterface(id);
}

ctlNumSel* ctlNumSelAccessible::board() const { return static_cast<ctlNumSel*>(widget()); }

QString ctlNumSelAccessible::text(QAccessible::Text t) const
{
    // Named after what it shows where the window gives it no name of its own.
    if (t == QAccessible::Name && board()->accessibleName().isEmpty())
        return QStringLiteral("Numeri da 1 a 90");
    return QAccessibleWidget::text(t);
}

int ctlNumSelAccessible::childCount() const { return 90; }

QAccessibleInterface* ctlNumSelAccessible::child(int index) const
{
    if (index < 0 || index >= 90)
        return nullptr;
    QAccessible::Id& id = m_numbers[size_t(index)];
    if (!id)
        id = QAccessible::registerAccessibleInterface(new NumberAccessible(board(), index + 1));
    return QAccessible::accessibleInterface(id);
}

int ctlNumSelAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    for (int i = 0; i < 90; ++i)
        if (m_numbers[size_t(i)] && QAccessible::accessibleInterface(m_numbers[size_t(i)]) == child)
            return i;
    return -1;
}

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

QAccessibleInterface* ctlNumSelAccessibleFactory(const QString& classname, QObject* object)
{
    if (classname == QLatin1String(ctlNumSel::staticMetaObject.className()) && object && object->isWidgetType())
        return new ctlNumSelAccessible(static_cast<ctlNumSel*>(object));
    return nullptr;
}
