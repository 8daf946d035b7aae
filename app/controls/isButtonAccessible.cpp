#include "isButtonAccessible.h"
#include "isButton.h"

#include <QAccessibleWidget>

namespace {

// A caption as it is read: its access key marks dropped ("&&" is a plain "&").
QString withoutAccessKey(const QString& caption)
{
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        out += caption[i];
    }
    return out;
}

class isButtonAccessible : public QAccessibleWidget {
public:
    explicit isButtonAccessible(isButton* b)
        : QAccessibleWidget(b, b->ButtonType() == 1 ? QAccessible::CheckBox : QAccessible::Button)
    {
    }

    QAccessible::Role role() const override
    {
        return button()->ButtonType() == 1 ? QAccessible::CheckBox : QAccessible::Button;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !widget()->accessibleName().isEmpty())
            return QAccessibleWidget::text(t);
        QString name = withoutAccessKey(button()->Caption());
        if (name.isEmpty())
            name = button()->ToolTipText();
        return name.isEmpty() ? widget()->toolTip() : name;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (button()->ButtonType() == 1) {
            s.checkable = true;
            s.checked = button()->Value();
        }
        return s;
    }

    // The press (or toggle) first, then the focus while the button takes it: AT-SPI gives the
    // focus through that action.
    QStringList actionNames() const override { return QStringList{ownAction()} + QAccessibleWidget::actionNames(); }

    void doAction(const QString& name) override
    {
        if (name == ownAction())
            button()->press();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    isButton* button() const { return static_cast<isButton*>(widget()); }
    QString ownAction() const { return button()->ButtonType() == 1 ? toggleAction() : pressAction(); }
};

} // namespace

QAccessibleInterface* isButtonAccessibleFactory(const QString& classname, QObject* object)
{
    if (classname == QLatin1String(isButton::staticMetaObject.className()) && object && object->isWidgetType())
        return new isButtonAccessible(static_cast<isButton*>(object));
    return nullptr;
}
