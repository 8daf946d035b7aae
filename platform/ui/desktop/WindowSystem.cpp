#include "WindowSystem.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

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

bool fixedSize(const QWidget* w) { return w->minimumSize() == w->maximumSize(); }

QWidget* widgetOf(const QWindow* native)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowHandle() == native)
            return w;
    }
    return nullptr;
}

// Wayland never reports a window minimised, so whether it was maximised then is kept here.
constexpr const char* maximisedWhenMinimised = "ruvelloMaximisedWhenMinimised";
constexpr const char* lastState = "ruvelloLastState";
// The states the window system last reported: the window's own states are the last asked for.
constexpr const char* reportedStates = "ruvelloReportedStates";
// The size of a resizable window's frame when the window system last reported it maximised, and
// whether the window was reported normal since and has not yet been given its normal size.
constexpr const char* workAreaSize = "ruvelloWorkArea";
constexpr const char* backFromMaximised = "ruvelloBackFromMaximised";

constexpr Qt::WindowStates notNormal = Qt::WindowMaximized | Qt::WindowFullScreen;

Qt::WindowStates reportedStatesOf(const QWindow* native) { return Qt::WindowStates(native->property(reportedStates).toInt()); }

// A compositor configures a window maximised or full screen whenever it likes (weston's own keys
// do it, whatever the window's size hints), and the window must then take the size configured or
// the connection ends: larger than the window, or smaller where the work area is shorter than the
// window (a short screen, a scale of 2). Qt holds a native window to its least and largest size,
// and applies a configure before the program hears of it. So on Wayland the native window of a
// window of fixed size may take any size, from the moment it is shown. A widget gives its native
// window its bounds again whenever they change (a box fixes its size each time it lays itself
// out): this is done again after each showing, resizing and report.
void unbound(QWidget* w)
{
    QWindow* native = w->windowHandle();
    const QSize least(0, 0);
    const QSize largest(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (!native || !fixedSize(w))
        return;
    if (native->minimumSize() != least)
        native->setMinimumSize(least);
    if (native->maximumSize() != largest)
        native->setMaximumSize(largest);
}

// A window of fixed size comes back to its own size: asked for the normal state while the window
// system reports it maximised or full screen, given its size again while reported normal at
// another. Called once the window system's report is dealt with, and so after the window is
// drawn at the size it was given: a compositor may take a request made before that for one
// already met.
void backToItsSize(QWindow* native)
{
    QWidget* w = widgetOf(native);
    if (!w || !fixedSize(w))
        return;
    const Qt::WindowStates reported = reportedStatesOf(native);
    if (reported & notNormal)
        native->setWindowStates(reported & ~notNormal);
    if (appliesStatesAtOnce())
        return;
    unbound(w);
    // The native window takes a configured size at once, the widget once it is reported: while
    // they differ, a report is still to come, and this is called again after it.
    if (!(reported & (notNormal | Qt::WindowMinimized)) && w->size() != w->maximumSize() && native->size() == w->size())
        native->resize(w->maximumSize());
}

// Cuts a resizable window put back from maximised to the work area, once the compositor has put it
// back (Qt reports a maximised window minimised as normal at once, while the compositor still holds
// it maximised: a size given before would end the connection) and while it is normal still: asked
// for no other state meanwhile (brought back maximised from its launcher), nor configured at
// another size, which its native window takes before Qt reports it; the report's resizing calls
// this again. Done once the window is within the work area.
void cutToWorkArea(QWidget* w)
{
    QWindow* native = w->windowHandle();
    if (!native || ((reportedStatesOf(native) | native->windowStates()) & notNormal) || native->size() != w->size())
        return;
    const QSize area = native->property(workAreaSize).toSize();
    const QSize size = area.isValid() ? normalSizeWithin(w->size(), native->frameMargins(), area) : w->size();
    if (size == w->size())
        native->setProperty(backFromMaximised, QVariant());
    else
        w->resize(size);
}

// The work areas compositors configured maximised windows to, by screen.
QHash<QString, QSize>& workAreas()
{
    static QHash<QString, QSize> areas;
    return areas;
}

// Notes the size of a maximised window's frame, its client area of `size` with the frame around
// it: the work area.
void noteWorkArea(QWindow* native, QSize size)
{
    const QSize area = size.grownBy(native->frameMargins());
    native->setProperty(workAreaSize, area);
    native->setProperty(backFromMaximised, QVariant());
    if (native->screen())
        workAreas().insert(native->screen()->name(), area);
}

// Called on each resizing of a resizable window on Wayland: maximised, the window takes the work
// area's size (again, when the compositor configures it at another); put back, it is cut to it once
// the resizing is dealt with.
void keepWithinWorkArea(QWidget* w)
{
    QWindow* native = w->windowHandle();
    if ((reportedStatesOf(native) & notNormal) == Qt::WindowMaximized)
        noteWorkArea(native, w->size());
    else if (native->property(backFromMaximised).toBool())
        QMetaObject::invokeMethod(w, [w] { cutToWorkArea(w); }, Qt::QueuedConnection);
}

// Every report of the window system on a window's state (on Wayland, every configure) is followed
// by the window's return to its size, if it has a fixed one; on Wayland so is every showing and
// resizing of such a window, which may have given its native window its bounds again. On Wayland
// the reports and resizings of a resizable window note the work area, and keep the window within
// it once put back from maximised.
class WindowSizes : public QObject {
protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        QWindow* native = nullptr;
        if ((e->type() == QEvent::Show || e->type() == QEvent::Resize) && o->isWidgetType() &&
            static_cast<QWidget*>(o)->isWindow()) {
            auto* w = static_cast<QWidget*>(o);
            native = w->windowHandle();
            if (native && e->type() == QEvent::Show)
                connect(native, &QWindow::windowStateChanged, this, &WindowSizes::stateAsked, Qt::UniqueConnection);
            if (native && e->type() == QEvent::Resize && !appliesStatesAtOnce() && !fixedSize(w))
                keepWithinWorkArea(w);
            // A window may fix its size as it is shown (a box does).
            if (appliesStatesAtOnce() || (e->type() == QEvent::Resize && !fixedSize(w)))
                native = nullptr;
        } else if (e->type() == QEvent::WindowStateChange && e->spontaneous() && o->isWindowType()) {
            native = static_cast<QWindow*>(o);
            const Qt::WindowStates before = reportedStatesOf(native);
            const Qt::WindowStates now = native->windowStates();
            native->setProperty(reportedStates, int(now));
            // The window is resized before Qt reports the state (as it is shown, also after): its
            // native window has the size configured already.
            if (!appliesStatesAtOnce() && (now & notNormal) == Qt::WindowMaximized)
                noteWorkArea(native, native->size());
            else if ((before & Qt::WindowMaximized) && !(now & notNormal))
                native->setProperty(backFromMaximised, true);
        }
        if (native)
            QMetaObject::invokeMethod(native, [native] { backToItsSize(native); }, Qt::QueuedConnection);
        return false;
    }

private:
    void stateAsked(Qt::WindowState state)
    {
        auto* native = qobject_cast<QWindow*>(sender());
        if (appliesStatesAtOnce() || !native)
            return;
        // The compositor unmaximises a window asked to minimise, and reports it normal after.
        if (state == Qt::WindowMinimized)
            native->setProperty(maximisedWhenMinimised, native->property(lastState).toInt() == Qt::WindowMaximized);
        else
            native->setProperty(lastState, int(state));
        // Qt's title bar asks its native window itself: the compositor's size will follow.
        if (QWidget* w = widgetOf(native); w && (state == Qt::WindowMaximized || state == Qt::WindowFullScreen))
            unbound(w);
    }
};
} // namespace

bool keepsWindowsAbove() { return !wayland(); }
bool appliesStatesAtOnce() { return !wayland(); }

void watchWindowSizes()
{
    static QPointer<WindowSizes> rule;
    if (rule)
        return;
    rule = new WindowSizes;
    rule->setParent(qApp);
    qApp->installEventFilter(rule);
}

QRect workArea(const QScreen* screen)
{
    const QRect available = screen->availableGeometry();
    const auto learnt = workAreas().constFind(screen->name());
    if (!wayland() || learnt == workAreas().constEnd())
        return available;
    return QRect(available.topLeft(), available.size().boundedTo(*learnt));
}

QSize normalSizeWithin(QSize normal, QMargins frame, QSize workArea)
{
    return normal.boundedTo(workArea.shrunkBy(frame));
}

void showUnminimised(QWidget* w)
{
    QWindow* native = w->windowHandle();
    const bool maximised = native && native->property(maximisedWhenMinimised).toBool();
    if (native)
        native->setProperty(maximisedWhenMinimised, QVariant());
    if (wayland() && w->isVisible() && native && !native->isExposed()) {
        w->hide();
        if (maximised)
            w->setWindowState(w->windowState() | Qt::WindowMaximized);
    }
    w->show();
    if (w->isMinimized())
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
}

void setWaylandForTests(std::optional<bool> wayland) { waylandForTests() = wayland; }

} // namespace ui
