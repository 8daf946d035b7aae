#include "WindowSystem.h"

#include <QGuiApplication>

namespace ui {
namespace {
std::optional<bool>& waylandForTests()
{
    static std::optional<bool> wayland;
    return wayland;
}

bool wayland()
{
    if (waylandForTests())
        return *waylandForTests();
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
} // namespace

bool keepsWindowsAbove() { return !wayland(); }
bool appliesStatesAtOnce() { return !wayland(); }

void setWaylandForTests(std::optional<bool> wayland) { waylandForTests() = wayland; }

} // namespace ui
