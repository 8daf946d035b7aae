#pragma once
#include <QDateTime>
#include <functional>

// The program's clock. Tests replace it to fix "now".
namespace rt {

QDateTime now();
QDate today();
// Replaces the clock; an empty function restores the system clock.
void setClock(std::function<QDateTime()> clock);

// Fixes the clock for the lifetime of the object (tests).
class FixedClock {
public:
    explicit FixedClock(const QDateTime& at) { setClock([at] { return at; }); }
    ~FixedClock() { setClock({}); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;
};

} // namespace rt
