#pragma once
#include "controls/ControlsAccessibility.h"
#include "ui/AccessibleNews.h"

#include <QAccessible>
#include <QString>
#include <vector>

namespace testsupport {

// The program's accessible interfaces, as registered at start, and the controls' accessibility news
// heard while the scope lives recorded as an assistive technology would resolve them.
class AccessibleScope {
public:
    struct Event {
        QAccessible::Event type;
        QString name;                   // of the interface the event resolves to
        QAccessible::Role role;
        QAccessible::State changed;     // a state change's changed states
        QAccessible::State state;       // the interface's state once the event was sent
        int row = -1, column = -1;      // a table cell's place
    };

    AccessibleScope()
    {
        installControlsAccessibility();
        ui::setAccessibleNewsListener([this](QAccessibleEvent& e) { record(e); });
    }
    ~AccessibleScope()
    {
        ui::setAccessibleNewsListener({});
    }
    AccessibleScope(const AccessibleScope&) = delete;
    AccessibleScope& operator=(const AccessibleScope&) = delete;

    // The recorded events of one type.
    std::vector<Event> of(QAccessible::Event type) const
    {
        std::vector<Event> out;
        for (const Event& e : events)
            if (e.type == type)
                out.push_back(e);
        return out;
    }

    std::vector<Event> events;

private:
    void record(QAccessibleEvent& e)
    {
        Event r{e.type(), QString(), QAccessible::NoRole, {}, {}};
        if (QAccessibleInterface* i = e.accessibleInterface()) {
            r.name = i->text(QAccessible::Name);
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
