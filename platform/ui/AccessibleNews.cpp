#include "AccessibleNews.h"

#include <QAccessibleWidget>
#include <QWidget>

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

} // namespace ui
