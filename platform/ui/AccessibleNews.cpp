#include "AccessibleNews.h"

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

} // namespace ui
