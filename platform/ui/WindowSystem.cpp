#include "WindowSystem.h"

#include <QApplication>
#include <QPointer>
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

// Asked once the window system's report is dealt with, and so after the maximised window is drawn
// at its new size: a compositor may take a request made before that for one already met.
void normal(QWindow* native)
{
    if (native->windowStates() & Qt::WindowMaximized)
        native->setWindowStates(native->windowStates() & ~Qt::WindowMaximized);
}

// Qt's title bar on Wayland asks its window's native window for the maximised state, and that
// request leaves for the compositor before anything else hears of it. So the native window of a
// fixed-size window may take any size from that request on: the compositor's maximised size, when
// it configures one, is then taken, not refused. Once the window system reports the window
// maximised, the normal state is asked back; once it reports it normal, the size is fixed again.
class FixedSizeNormal : public QObject {
protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if ((e->type() != QEvent::Show && e->type() != QEvent::WindowStateChange) || !o->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(o);
        QWindow* native = w->isWindow() ? w->windowHandle() : nullptr;
        if (!native)
            return false;
        if (e->type() == QEvent::Show) {
            connect(native, &QWindow::windowStateChanged, this, &FixedSizeNormal::stateAsked, Qt::UniqueConnection);
        } else if (e->spontaneous() && fixedSize(w)) {
            if (native->windowStates() & Qt::WindowMaximized)
                QMetaObject::invokeMethod(native, [native] { normal(native); }, Qt::QueuedConnection);
            else if (native->maximumSize() != w->maximumSize())
                native->setMaximumSize(w->maximumSize());
        }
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
        if (state != Qt::WindowMaximized)
            return;
        const QWidget* w = widgetOf(native);
        if (w && fixedSize(w))
            native->setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    }
};
} // namespace

bool keepsWindowsAbove() { return !wayland(); }
bool appliesStatesAtOnce() { return !wayland(); }

void keepFixedSizeWindowsNormal()
{
    static QPointer<FixedSizeNormal> rule;
    if (rule)
        return;
    rule = new FixedSizeNormal;
    rule->setParent(qApp);
    qApp->installEventFilter(rule);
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
