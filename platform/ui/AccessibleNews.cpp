#include "AccessibleNews.h"

namespace ui {
namespace {
AccessibleNewsListener& listener()
{
    static AccessibleNewsListener l;
    return l;
}
} // namespace

void setAccessibleNewsListener(AccessibleNewsListener l) { listener() = std::move(l); }

bool accessibleNewsHeard() { return listener() || QAccessible::isActive(); }

void tellAccessibleNews(QAccessibleEvent& event)
{
    if (listener())
        listener()(event);
    else if (QAccessible::isActive())
        QAccessible::updateAccessibility(&event);
}

} // namespace ui
