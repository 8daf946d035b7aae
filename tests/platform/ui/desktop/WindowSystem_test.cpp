// The work area of a window on Wayland: the size a compositor configures it maximised. A resizable
// window put back from maximised keeps its normal size within it.
#include "HookScopes.h"
#include "ui/desktop/WindowSystem.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <qpa/qplatformwindow.h>
#include <qpa/qwindowsysteminterface.h>

namespace {

TEST(WorkArea, ANormalSizeIsCutSoThatItsFrameHoldsWithinTheWorkArea)
{
    const QMargins titleBar(3, 30, 3, 3); // Qt's own title bar and borders on Wayland
    const struct {
        const char* what;
        QSize normal;
        QMargins frame;
        QSize expected;
    } cases[] = {
        {"smaller, frame and all", {800, 500}, titleBar, {800, 500}},
        {"as large, frame and all", {1360, 535}, titleBar, {1360, 535}},
        {"taller by its title bar", {1213, 567}, titleBar, {1213, 535}},
        {"wider and taller", {1600, 900}, titleBar, {1360, 535}},
        {"taller, with no frame", {1213, 600}, {}, {1213, 568}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ui::normalSizeWithin(c.normal, c.frame, QSize(1366, 568)), c.expected);
    }
}

// The window system's report of `state` and the size `frame` taken, as Qt's Wayland platform
// applies a compositor's configure, then the program's answers: the size is taken at once, and
// reported after the state (before it, as the window is shown); no size: the state reported alone.
enum class Report { StateFirst, SizeFirst };
void configure(QWidget* w, Qt::WindowState state, std::optional<QSize> frame = {}, Report order = Report::StateFirst)
{
    QWindow* native = w->windowHandle();
    if (order == Report::StateFirst)
        QWindowSystemInterface::handleWindowStateChanged(native, state);
    if (frame) {
        const QRect taken(native->geometry().topLeft(), frame->shrunkBy(native->frameMargins()));
        native->handle()->QPlatformWindow::setGeometry(taken);
        QWindowSystemInterface::handleGeometryChange(native, taken);
    }
    if (order == Report::SizeFirst)
        QWindowSystemInterface::handleWindowStateChanged(native, state);
    QWindowSystemInterface::flushWindowSystemEvents();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// A window opened larger than the work area is maximised (its size reported before its state, as
// when it is shown, or after), reported normal while the compositor still holds it maximised (a
// minimise does it), then put back at the size Qt gave it before: it takes no other size until the
// compositor has put it back (the connection would end), and then keeps within the work area.
// Given a larger normal size later, it keeps it.
TEST(WorkArea, AWindowPutBackFromMaximisedKeepsWithinTheWorkArea)
{
    const testsupport::WaylandScope compositor;
    for (const Report order : {Report::SizeFirst, Report::StateFirst}) {
        SCOPED_TRACE(order == Report::SizeFirst ? "size reported first" : "state reported first");
        QWidget w;
        w.resize(600, 550);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QWindow* native = w.windowHandle();
        const QSize own = native->frameGeometry().size();
        const QSize workArea(own.width() + 100, own.height() - 150);

        configure(&w, Qt::WindowMaximized, workArea, order);
        EXPECT_EQ(native->frameGeometry().size(), workArea);
        configure(&w, Qt::WindowNoState);
        EXPECT_EQ(native->frameGeometry().size(), workArea) << "resized while the compositor holds it maximised";
        configure(&w, Qt::WindowNoState, own);
        EXPECT_EQ(native->frameGeometry().size(), QSize(own.width(), workArea.height()));
        EXPECT_EQ(w.size(), native->size());

        configure(&w, Qt::WindowNoState, own);
        EXPECT_EQ(native->frameGeometry().size(), own) << "a normal window given its size";
    }
}

} // namespace
