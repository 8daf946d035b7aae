#include "ControlsAccessibility.h"
#include "CaptionAccessible.h"
#include "ComboBoxAccessible.h"
#include "LineEditAccessible.h"
#include "ListWidgetAccessible.h"
#include "ctlNumSelAccessible.h"
#include "Splitter.h"
#include "TextPaneAccessible.h"
#include "isButtonAccessible.h"
#include "ui/access/AccessibleNews.h"
#include "ui/access/AssistiveQuestions.h"
#include "ui/widgets/GridViewAccessible.h"

#include <QAccessibleWidget>
#include <QDialog>
#include <QWidget>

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

} // namespace

void installControlsAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (QAccessible::InterfaceFactory f : {windowFactory, ComboBoxAccessibleFactory, isButtonAccessibleFactory,
                                            TickAccessibleFactory, CaptionAccessibleFactory, ctlNumSelAccessibleFactory,
                                            ListWidgetAccessibleFactory, SplitterBarAccessibleFactory,
                                            ui::GridViewAccessibleFactory,
                                            ui::NoticeAccessibleFactory, LineEditAccessibleFactory, TextPaneAccessibleFactory})
        QAccessible::installFactory(f);
    ui::installNewsRule();
    ui::guardAssistiveQuestions();
}
