#include "ControlsAccessibility.h"
#include "CaptionAccessible.h"
#include "ComboBoxAccessible.h"
#include "ListWidgetAccessible.h"
#include "ctlNumSelAccessible.h"
#include "isButtonAccessible.h"
#include "ui/GridViewAccessible.h"

#include <QAccessibleWidget>
#include <QWidget>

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

} // namespace

void installControlsAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (QAccessible::InterfaceFactory f : {windowFactory, ComboBoxAccessibleFactory, isButtonAccessibleFactory,
                                            CaptionAccessibleFactory, ctlNumSelAccessibleFactory, ListWidgetAccessibleFactory,
                                            ui::GridViewAccessibleFactory})
        QAccessible::installFactory(f);
}
