#include "ControlsAccessibility.h"
#include "CaptionAccessible.h"
#include "ctlNumSelAccessible.h"
#include "isButtonAccessible.h"
#include "ui/GridViewAccessible.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

namespace {

// A window of the program's own, whatever its class and its kind (a tool window such as a draw's
// detail too), read as a window named by its title rather than as a pane or a frame. Dialogs keep
// the roles Qt gives them (a message box is an alert, a dialog a dialog), and popups, tooltips and
// splash screens are no windows to read. Asked with the most derived class first, it answers
// before Qt's factory for any class the window derives from.
QAccessibleInterface* windowFactory(const QString& classname, QObject* object)
{
    if (!object || !object->isWidgetType() || classname != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto* w = static_cast<QWidget*>(object);
    const Qt::WindowType kind = w->windowType();
    if (!w->isWindow() || qobject_cast<QDialog*>(w) || (kind != Qt::Window && kind != Qt::Dialog && kind != Qt::Tool))
        return nullptr;
    return new QAccessibleWidget(w, QAccessible::Window);
}

// A drop-down list named by the label beside it (the name the window kit gives it) and read with
// its current item as its value; its children are the field typed in, where it has one, and the
// list it drops down.
class ComboBoxAccessible : public QAccessibleWidget {
public:
    explicit ComboBoxAccessible(QComboBox* c) : QAccessibleWidget(c, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value || (t == QAccessible::Name && widget()->accessibleName().isEmpty()))
            return combo()->currentText();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return int(parts().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> p = parts();
        return index >= 0 && index < p.size() ? QAccessible::queryAccessibleInterface(p[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? int(parts().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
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
    // What it is read through: the list it drops down, after the field typed in where it has one.
    QList<QWidget*> parts() const
    {
        QList<QWidget*> p;
        if (combo()->lineEdit())
            p << combo()->lineEdit();
        p << combo()->view();
        return p;
    }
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
    for (QAccessible::InterfaceFactory f : {windowFactory, comboBoxFactory, isButtonAccessibleFactory,
                                            CaptionAccessibleFactory, ctlNumSelAccessibleFactory,
                                            ui::GridViewAccessibleFactory})
        QAccessible::installFactory(f);
}
