#include "AccessibleNews.h"

#include <QAccessibleWidget>
#include <QWidget>
#include <QWindow>

namespace ui {

bool accessibleNewsHeard() { return QAccessible::isActive(); }

void tellAccessibleNews(QAccessibleEvent& event)
{
    if (QAccessible::isActive())
        QAccessible::updateAccessibility(&event);
}

namespace {
QAccessible::State checkedOnly()
{
    QAccessible::State s;
    s.checked = true;
    return s;
}
} // namespace

void tellCheckedChanged(QObject* object, int child)
{
    if (!accessibleNewsHeard())
        return;
    QAccessibleStateChangeEvent event(object, checkedOnly());
    if (child >= 0)
        event.setChild(child);
    tellAccessibleNews(event);
}

void tellCheckedChanged(QAccessibleInterface* cell)
{
    if (!accessibleNewsHeard())
        return;
    QAccessibleStateChangeEvent event(cell, checkedOnly());
    tellAccessibleNews(event);
}

void tellFocus(QObject* object, int child)
{
    if (!accessibleNewsHeard())
        return;
    QAccessibleEvent event(object, QAccessible::Focus);
    event.setChild(child);
    tellAccessibleNews(event);
}

void tellFocusChild(QWidget* control)
{
    if (!control || !control->hasFocus() || !accessibleNewsHeard())
        return;
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(control);
    QAccessibleInterface* part = read ? read->focusChild() : nullptr;
    const int index = part ? read->indexOfChild(part) : -1;
    if (index >= 0)
        tellFocus(control, index);
}

void tellFocusChildSoon(QWidget* control)
{
    if (control && accessibleNewsHeard())
        QMetaObject::invokeMethod(control, [control] { tellFocusChild(control); }, Qt::QueuedConnection);
}

namespace {
// The notice a window holds for announce(): never shown on screen, read as a notification whose
// name is the news.
class Notice : public QWidget {
public:
    explicit Notice(QWidget* window) : QWidget(window)
    {
        setObjectName(QStringLiteral("accessibleNotice"));
        setVisible(false); // stays hidden when its window shows
    }
};

Notice* noticeOf(QWidget* window)
{
    for (QObject* child : window->children())
        if (auto* notice = dynamic_cast<Notice*>(child))
            return notice;
    return new Notice(window);
}
} // namespace

void announce(QWidget* from, const QString& text)
{
    if (!from || text.isEmpty() || !accessibleNewsHeard())
        return;
    Notice* notice = noticeOf(from->window());
    // Qt tells the new name: a screen reader that kept the last one reads this one.
    notice->setAccessibleName(text);
    QAccessibleEvent shown(notice, QAccessible::ObjectShow);
    tellAccessibleNews(shown);
}

QAccessibleInterface* NoticeAccessibleFactory(const QString&, QObject* object)
{
    if (auto* notice = dynamic_cast<Notice*>(object))
        return new QAccessibleWidget(notice, QAccessible::Notification);
    return nullptr;
}

namespace {
// A window that was on screen once keeps its news: a screen reader may know its controls.
constexpr const char* kSeen = "seenOnScreen";

bool onScreenOnce(QWidget* window)
{
    if (window->property(kSeen).toBool())
        return true;
    if (!window->windowHandle() || !window->windowHandle()->isVisible())
        return false;
    window->setProperty(kSeen, true);
    return true;
}

void passSeenNews(QAccessibleEvent* event)
{
    // Qt has already brought its tables up to date, and its bridge sends nothing for this one.
    if (event->type() == QAccessible::TableModelChanged || !newsReachesScreenReader(*event))
        return;
    // On to the bridge, as Qt sends news without a handler.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&passSeenNews);
}
} // namespace

bool newsReachesScreenReader(const QAccessibleEvent& event)
{
    if (event.type() == QAccessible::ObjectDestroyed)
        return true;
    auto* widget = qobject_cast<QWidget*>(event.object());
    if (!widget || dynamic_cast<Notice*>(widget))
        return true;
    // A drop-down's list is read closed too (its value as it is typed): it goes with its window.
    QWidget* window = widget->window();
    while (window->windowType() == Qt::Popup && window->parentWidget())
        window = window->parentWidget()->window();
    return onScreenOnce(window);
}

void holdNewsOfUnseenWindows()
{
    static const bool installed = (QAccessible::installUpdateHandler(&passSeenNews), true);
    (void)installed;
}

} // namespace ui
