#pragma once
#include <QAccessible>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <optional>

namespace ui {

// A part of a control that has no object of its own (a list's item, a board's number, a grid's
// cell or column title): read through the interface of its control, which owns it, and without
// children of its own.
template <class Control>
class AccessiblePart : public QAccessibleInterface {
public:
    explicit AccessiblePart(Control* control) : m_control(control) {}

    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_control ? m_control->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_control.data()); }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}

protected:
    QPointer<Control> m_control;
};

// The interfaces of a control's parts by key, for the control's interface that owns them: each is
// made when first asked for and registered with Qt, which gives it the id a screen reader knows
// it by, so that the same part is always the same interface; all go with their owner.
template <class Key>
class AccessibleParts {
public:
    AccessibleParts() = default;
    AccessibleParts(const AccessibleParts&) = delete;
    AccessibleParts& operator=(const AccessibleParts&) = delete;
    ~AccessibleParts() { clear(); }

    // The part of `key`, made by `make()` where there is none yet.
    template <class Make>
    QAccessibleInterface* get(const Key& key, Make make)
    {
        QAccessible::Id& id = m_ids[key];
        if (!id || !QAccessible::accessibleInterface(id))
            id = QAccessible::registerAccessibleInterface(make());
        return QAccessible::accessibleInterface(id);
    }
    // The part of `key` if it was made, else null.
    QAccessibleInterface* find(const Key& key) const
    {
        const QAccessible::Id id = m_ids.value(key);
        return id ? QAccessible::accessibleInterface(id) : nullptr;
    }
    // The key of `part` when it is one of these.
    std::optional<Key> keyOf(const QAccessibleInterface* part) const
    {
        for (auto i = m_ids.cbegin(); i != m_ids.cend(); ++i)
            if (part && QAccessible::accessibleInterface(i.value()) == part)
                return i.key();
        return std::nullopt;
    }
    // The parts made so far, as (key, interface) to `f`.
    template <class F>
    void forEach(F f) const
    {
        for (auto i = m_ids.cbegin(); i != m_ids.cend(); ++i)
            if (QAccessibleInterface* part = QAccessible::accessibleInterface(i.value()))
                f(i.key(), part);
    }
    qsizetype size() const { return m_ids.size(); }

    void forget(const Key& key)
    {
        if (const QAccessible::Id id = m_ids.take(key))
            QAccessible::deleteAccessibleInterface(id);
    }
    void clear()
    {
        for (const QAccessible::Id id : std::as_const(m_ids))
            if (id)
                QAccessible::deleteAccessibleInterface(id);
        m_ids.clear();
    }

private:
    QHash<Key, QAccessible::Id> m_ids;
};

} // namespace ui
