#include "isButtonAccessible.h"
#include "isButton.h"

#include <QAccessibleWidget>
#include <QCheckBox>
#include <QRadioButton>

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

// A tick or an option as Qt reads it (named by its text, checkable, checked or mixed), whose
// toggle action clicks it: the windows act on a click, so a tick changed by an assistive tool
// does what a click does, and a change made by the program itself stays a plain change.
class TickAccessible : public QAccessibleWidget {
public:
    TickAccessible(QAbstractButton* b, QAccessible::Role role) : QAccessibleWidget(b, role) {}

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !widget()->accessibleName().isEmpty())
            return QAccessibleWidget::text(t);
        return withoutAccessKey(button()->text());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        auto* tick = qobject_cast<QCheckBox*>(button());
        s.checkStateMixed = tick && tick->checkState() == Qt::PartiallyChecked;
        s.pressed = button()->isDown();
        return s;
    }

    QStringList actionNames() const override { return QStringList{toggleAction()} + QAccessibleWidget::actionNames(); }

    void doAction(const QString& name) override
    {
        if (name != toggleAction())
            QAccessibleWidget::doAction(name);
        else if (widget()->isEnabled())
            button()->click();
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

} // namespace

QAccessibleInterface* TickAccessibleFactory(const QString& classname, QObject* object)
{
    if (classname == QLatin1String(QCheckBox::staticMetaObject.className()))
        if (auto* tick = qobject_cast<QCheckBox*>(object))
            return new TickAccessible(tick, QAccessible::CheckBox);
    if (classname == QLatin1String(QRadioButton::staticMetaObject.className()))
        if (auto* option = qobject_cast<QRadioButton*>(object))
            return new TickAccessible(option, QAccessible::RadioButton);
    return nullptr;
}

QAccessibleInterface* isButtonAccessibleFactory(const QString& classname, QObject* object)
{
    if (classname == QLatin1String(isButton::staticMetaObject.className()) && object && object->isWidgetType())
        return new isButtonAccessible(static_cast<isButton*>(object));
    return nullptr;
}
