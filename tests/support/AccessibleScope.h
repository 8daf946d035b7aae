#pragma once
#include "controls/ControlsAccessibility.h"
#include "ui/access/AccessibleNews.h"

#include <QAccessible>
#include <QString>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <vector>

namespace testsupport {

// The program's accessible interfaces and its rule of news, as installed at start, and Qt's
// accessibility switched on as a screen reader switches it on: every news that passes the
// program's rule while the scope lives is recorded in the bridge's place, as the screen reader's
// bridge would receive it. The bridge is back once the scope ends.
class AccessibleScope {
public:
    struct Event {
        QAccessible::Event type{};
        QString name;                   // of the interface the event resolves to
        QAccessible::Role role = QAccessible::NoRole;
        QAccessible::State changed;     // a state change's changed states
        QAccessible::State state;       // the interface's state once the event was sent
        int row = -1, column = -1;      // a table cell's place
        QObject* object = nullptr;      // the object the event names, if any
        QString value;                  // the interface's value
    };

    AccessibleScope()
    {
        installControlsAccessibility();
        current() = this;
        m_bridge = ui::receiveNewsPassed(&AccessibleScope::handle);
        if (QPlatformAccessibility* a = platform())
            a->setActive(true);
    }
    ~AccessibleScope()
    {
        if (QPlatformAccessibility* a = platform())
            a->setActive(false);
        ui::receiveNewsPassed(m_bridge);
        current() = nullptr;
    }
    AccessibleScope(const AccessibleScope&) = delete;
    AccessibleScope& operator=(const AccessibleScope&) = delete;

    // True when Qt's accessibility is on (the platform offers it).
    static bool active() { return QAccessible::isActive(); }

    // The recorded events of one type.
    std::vector<Event> of(QAccessible::Event type) const
    {
        std::vector<Event> out;
        for (const Event& e : events)
            if (e.type == type)
                out.push_back(e);
        return out;
    }
    // The recorded events of one type that resolve to an interface of this name.
    std::vector<Event> of(QAccessible::Event type, const QString& name) const
    {
        std::vector<Event> out;
        for (const Event& e : of(type))
            if (e.name == name)
                out.push_back(e);
        return out;
    }

    // The recorded changes of a checked state (Qt's own widgets tell other state changes too).
    std::vector<Event> checkedChanges() const
    {
        std::vector<Event> out;
        for (const Event& e : of(QAccessible::StateChanged))
            if (e.changed.checked)
                out.push_back(e);
        return out;
    }

    std::vector<Event> events;

private:
    ui::NewsReceiver m_bridge = nullptr;

    static AccessibleScope*& current()
    {
        static AccessibleScope* scope = nullptr;
        return scope;
    }
    static QPlatformAccessibility* platform()
    {
        QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
        return integration ? integration->accessibility() : nullptr;
    }
    static void handle(QAccessibleEvent* e)
    {
        if (current())
            current()->record(*e);
    }
    void record(QAccessibleEvent& e)
    {
        Event r;
        r.type = e.type();
        r.object = e.object();
        if (e.type() == QAccessible::ObjectDestroyed) {
            events.push_back(r);
            return;
        }
        if (QAccessibleInterface* i = e.accessibleInterface()) {
            r.name = i->text(QAccessible::Name);
            r.value = i->text(QAccessible::Value);
            r.role = i->role();
            r.state = i->state();
            if (QAccessibleTableCellInterface* cell = i->tableCellInterface()) {
                r.row = cell->rowIndex();
                r.column = cell->columnIndex();
            }
        }
        if (e.type() == QAccessible::StateChanged)
            r.changed = static_cast<QAccessibleStateChangeEvent&>(e).changedStates();
        events.push_back(r);
    }
};

} // namespace testsupport
