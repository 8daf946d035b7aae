#include "ControlsAccessibility.h"
#include "CaptionAccessible.h"
#include "isButtonAccessible.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>

namespace {

// A window of the program's own, read as a window named by its title rather than as a pane.
QAccessibleInterface* windowFactory(const QString& classname, QObject* object)
{
    if (classname != QLatin1String("QWidget") || !object || !object->isWidgetType())
        return nullptr;
    auto* w = static_cast<QWidget*>(object);
    if (!w->isWindow() || (w->windowType() != Qt::Window && w->windowType() != Qt::Dialog))
        return nullptr;
    return new QAccessibleWidget(w, QAccessible::Window);
}

// A drop-down list named by the label beside it (the name the window kit gives it) and read with
// its current item as its value; its one child is the list it drops down.
class ComboBoxAccessible : public QAccessibleWidget {
public:
    explicit ComboBoxAccessible(QComboBox* c) : QAccessibleWidget(c, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value || (t == QAccessible::Name && widget()->accessibleName().isEmpty()))
            return combo()->currentText();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child->object() == combo()->view() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = combo()->view()->isVisible();
        return s;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name != showMenuAction() && name != pressAction())
            return QAccessibleWidget::doAction(name);
        if (combo()->view()->isVisible())
            combo()->hidePopup();
        else
            combo()->showPopup();
    }

private:
    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* comboBoxFactory(const QString& classname, QObject* object)
{
    if (classname == QLatin1String("QComboBox") && object && object->isWidgetType())
        return new ComboBoxAccessible(static_cast<QComboBox*>(object));
    return nullptr;
}

} // namespace

void installControlsAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (QAccessible::InterfaceFactory f : {windowFactory, comboBoxFactory, isButtonAccessibleFactory, CaptionAccessibleFactory})
        QAccessible::installFactory(f);
}
