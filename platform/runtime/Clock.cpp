/*
 * Tells the time through one replaceable function, using the system's local time while that
 * function is empty.
 */
#include "Clock.h"

namespace rt {
namespace {
std::function<QDateTime()>& clockFn()
{
    static std::function<QDateTime()> fn;
    return fn;
}
} // namespace

QDateTime now() { return clockFn() ? clockFn()() : QDateTime::currentDateTime(); }
QDate today() { return now().date(); }
void setClock(std::function<QDateTime()> clock) { clockFn() = std::move(clock); }

} // namespace rt
