/*
 * Presents the drawn label to screen readers as static text, named by what it paints unless an
 * accessible name was set on it.
 */
#include "CaptionAccessible.h"
#include "Caption.h"

#include <QAccessibleWidget>

namespace {

class CaptionAccessible : public QAccessibleWidget {
public:
    explicit CaptionAccessible(Caption* c) : QAccessibleWidget(c, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<Caption*>(widget())->caption();
        return QAccessibleWidget::text(t);
    }
};

} // namespace

QAccessibleInterface* CaptionAccessibleFactory(const QString& classname, QObject* object)
{
    // Qt asks again with the name of each base class, so a class derived from Caption ends up here
    // too.
    if (classname == QLatin1String(Caption::staticMetaObject.className()) && object && object->isWidgetType())
        return new CaptionAccessible(static_cast<Caption*>(object));
    return nullptr;
}
