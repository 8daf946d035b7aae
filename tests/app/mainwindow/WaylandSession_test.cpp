// The program on a real Wayland compositor, where the machine has one: weston, headless. The test
// starts weston and runs its own test program again on Qt's Wayland platform. There the windows
// that open maximised are minimised as their title bar's button does it and brought back, and the
// main window's "On Top" is switched: a size set against the state the compositor configured
// would end the connection, and the program with it. A window that opens maximised, put back, keeps
// within the work area weston gave it maximised. The windows of fixed size are maximised from
// Qt's own title bar, which shows the button on every window, and by weston's own keys: there
// weston runs in a virtual X server (Xvfb) whose keyboard xdotool types on.
#include "WindowTestSupport.h"
#include "analysis/fRuoteSelection.h"
#include "controls/isButton.h"
#include "forms/FormFactory.h"
#include "mainwindow/fConsense.h"
#include "runtime/MessageService.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <dlfcn.h>
#include <qpa/qplatformnativeinterface.h>

using namespace windowtest;

namespace {

bool onWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// Waits, processing nothing, until `done` or about a minute has passed.
bool waitWithoutEvents(const std::function<bool()>& done)
{
    for (int i = 0; i < 600 && !done(); ++i)
        QThread::msleep(100);
    return done();
}

// The X server weston runs in when the test types on weston's keyboard.
constexpr const char* keyboardDisplay = "RUVELLO_TEST_WESTON_KEYBOARD";

// How weston is started: headless, or in a virtual X server whose keyboard the test types on.
enum class Keyboard { None, Typed };

// Weston's one output, in pixels, and its scale: its work area is the output, in the scale's
// units, less weston's panel (32 high).
struct Output {
    int width = 1366;
    int height = 768;
    int scale = 1;
};

// Starts Xvfb, as large as the output, and the display it serves (empty when it did not start).
QString startXServer(QProcess& server, const QString& xvfb, const Output& output)
{
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("%1x%2x24").arg(output.width).arg(output.height), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
    if (!server.waitForStarted())
        return {};
    while (!server.canReadLine() && server.waitForReadyRead(60 * 1000)) {
    }
    const QByteArray number = server.readLine().trimmed();
    return number.isEmpty() ? QString() : QLatin1Char(':') + QString::fromLatin1(number);
}

// Runs the test that calls it again, in a program of its own on weston, and expects it to pass
// there with the connection whole. Skips where weston or Qt's Wayland platform is missing, and,
// for a typed keyboard, Xvfb or xdotool.
void runOnWeston(Keyboard keyboard, const Output& output)
{
    const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
    if (weston.isEmpty())
        GTEST_SKIP() << "weston is not installed (Debian package weston)";
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    if (platforms.entryList({QStringLiteral("libqwayland-*.so")}).isEmpty())
        GTEST_SKIP() << "Qt's Wayland platform is not installed (Debian package qt6-wayland)";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    QString backend = QStringLiteral("--backend=headless-backend.so");
    QProcess xserver;
    QString display;
    if (keyboard == Keyboard::Typed) {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "weston's keys are typed in a virtual X server: Xvfb and xdotool are needed (Debian packages xvfb, xdotool)";
        display = startXServer(xserver, xvfb, output);
        ASSERT_FALSE(display.isEmpty()) << "Xvfb did not start: " << xserver.readAllStandardError().toStdString();
        env.insert(QStringLiteral("DISPLAY"), display);
        backend = QStringLiteral("--backend=x11-backend.so");
    }

    const QTemporaryDir runtime; // the compositor's socket; a runtime folder is the user's alone
    ASSERT_TRUE(runtime.isValid());
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString socket = QStringLiteral("wayland-ruvello-test");
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess compositor;
    compositor.setProcessEnvironment(env);
    compositor.setProcessChannelMode(QProcess::MergedChannels);
    // Weston takes the output's size in the scale's units.
    compositor.start(weston, {backend, QStringLiteral("--socket=") + socket, QStringLiteral("--width=%1").arg(output.width / output.scale),
                              QStringLiteral("--height=%1").arg(output.height / output.scale), QStringLiteral("--scale=%1").arg(output.scale),
                              QStringLiteral("--idle-time=0")});
    ASSERT_TRUE(compositor.waitForStarted());
    const bool listening = waitWithoutEvents([&] {
        return QFile::exists(runtime.filePath(socket)) || compositor.state() == QProcess::NotRunning;
    });
    ASSERT_TRUE(listening && compositor.state() == QProcess::Running) << compositor.readAll().toStdString();

    env.remove(QStringLiteral("DISPLAY"));
    if (!display.isEmpty())
        env.insert(QLatin1String(keyboardDisplay), display);
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name()))});
    const bool ended = program.waitForFinished(10 * 60 * 1000);
    const QString out = QString::fromLocal8Bit(program.readAll());
    compositor.terminate();
    compositor.waitForFinished();
    xserver.terminate();
    xserver.waitForFinished();
    const bool lived = ended && program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0 &&
                       !out.contains(QStringLiteral("Wayland connection"));
    EXPECT_TRUE(lived && out.contains(QStringLiteral("[  PASSED  ] 1 test.")))
        << "the program on weston said:\n"
        << out.toStdString() << "\nweston said:\n"
        << compositor.readAll().toStdString();
}

// One round trip to the compositor: it has read every request the program sent before, and the
// program has taken every event the compositor sent before its answer. False when the
// connection is gone.
bool roundTrip()
{
    using RoundTrip = int (*)(void*);
    static const auto call = [] {
        void* client = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
        return client ? reinterpret_cast<RoundTrip>(dlsym(client, "wl_display_roundtrip")) : RoundTrip();
    }();
    void* display = QGuiApplication::platformNativeInterface()->nativeResourceForIntegration("wl_display");
    return call && display && call(display) != -1;
}

// The news the compositor brings the program's windows, as Qt delivers them: sizes, places,
// states, exposure and the keyboard.
class CompositorNews : public QObject {
public:
    CompositorNews() { qApp->installEventFilter(this); }
    ~CompositorNews() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (!o->isWindowType())
            return false;
        switch (e->type()) {
        case QEvent::Expose:
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::WindowStateChange:
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Show:
        case QEvent::Hide:
            ++count;
            break;
        default:
            break;
        }
        return false;
    }
};

// Whether `done` holds once the compositor has said all it has to say, never at a moment of the
// exchange: round trip after round trip, the program taking in each answer and answering it in
// turn (acknowledging a configure, fitting a window), until three round trips bring its windows
// no news. A configure the compositor sends once it is idle comes after the answer to the round
// trip that asked for it, and the acknowledgement of it one round trip later. No time counts,
// only what the compositor says; a program and a compositor that never settle end the wait after
// many round trips.
bool settled(const std::function<bool()>& done = [] { return true; })
{
    CompositorNews news;
    for (int quiet = 0, trips = 0; quiet < 3 && trips < 2000; ++trips) {
        const int before = news.count;
        if (!roundTrip())
            return false;
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        quiet = news.count == before ? quiet + 1 : 0;
    }
    return done();
}

// Waits until `done` holds through what the compositor sends and the program makes of it in its
// own time (a key typed on the compositor's keyboard, which it reads when it reads it; the
// keyboard given to a window, which Qt takes in its own turn), the program's events going on
// meanwhile; false only when nothing brought it for a minute.
bool cameFromCompositor(const std::function<bool()>& done)
{
    bool givenUp = false;
    QTimer failSafe;
    failSafe.setSingleShot(true);
    QObject::connect(&failSafe, &QTimer::timeout, &failSafe, [&] { givenUp = true; });
    failSafe.start(60 * 1000);
    while (!done() && !givenUp)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

// Types `keys` on the keyboard of the X server weston runs in: weston's own key bindings act on
// the window that has the keyboard, in the state weston last had drawn. So weston first gets and
// answers every request the program sent, the frame drawn after the last configure among them.
void typeOnWeston(const QString& keys)
{
    ASSERT_TRUE(roundTrip());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable(keyboardDisplay));
    QProcess xdotool;
    xdotool.setProcessEnvironment(env);
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
    EXPECT_TRUE(xdotool.waitForFinished() && xdotool.exitCode() == 0) << xdotool.readAllStandardError().toStdString();
}

// Asks whether to leave the program, in the real box, and does `act` on the box once it is up,
// from inside its event loop; then answers yes.
void withTheExitBox(const std::function<void(QWidget*)>& act)
{
    rt::setBoxHandler({});
    QTimer boxUp;
    QObject::connect(&boxUp, &QTimer::timeout, &boxUp, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxUp.stop();
            act(box);
            box->button(QMessageBox::Yes)->click();
        }
    });
    boxUp.start(10);
    EXPECT_EQ(rt::showBox({rt::BoxKind::Question, QStringLiteral("Ruvello"), QStringLiteral("Si desidera uscire da Ruvello?")}),
              rt::BoxAnswer::Yes);
}

class WaylandSession : public WindowTest {
protected:
    // Off Wayland: runs this test again on weston, and false. On weston: the main window shown as
    // at start, and whether it came on screen.
    bool onWestonWithTheMainWindow(Keyboard keyboard = Keyboard::None, const Output& output = {})
    {
        if (!onWayland()) {
            runOnWeston(keyboard, output);
            return false;
        }
        loadMain();
        main->showFromStartup();
        const bool exposed = waitFor([&] { return main->windowHandle()->isExposed(); });
        EXPECT_TRUE(exposed);
        return exposed;
    }
};

} // namespace

TEST_F(WaylandSession, MaximisedWindowsOutliveAMinimiseAndOnTopLeavesTheMainWindowInPlace)
{
    if (!onWestonWithTheMainWindow())
        return;
    QCheckBox* onTop = part<QCheckBox>(main, "chkOnTop");
    EXPECT_FALSE(onTop->isEnabled());
    const QWindow* native = main->windowHandle();
    const WId id = main->winId();
    for (int i = 0; i < 5; ++i) {
        onTop->setChecked(!onTop->isChecked()); // as a click would, were it enabled
        main->chkOnTop_Click();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(main->windowHandle(), native);
    EXPECT_EQ(main->winId(), id);
    EXPECT_TRUE(main->windowHandle()->isExposed());

    const struct {
        const char* button;
        const char* form;
    } windows[] = {{"cmdStorico", "fMaster"}, {"cmdFrequenze", "fFrequenza"}, {"cmdSistemi", "fSistemi"},
                   {"cmdAI", "fAI2"},         {"cmdMarkov", "fMarkov"},        {"cmdCirratoSis", "frmCirrato"}};
    for (const auto& c : windows) {
        SCOPED_TRACE(c.form);
        emit part<isButton>(main, c.button)->Click();
        QPointer<QWidget> w = mFunctions::frmFindByName(QString::fromLatin1(c.form));
        ASSERT_TRUE(w);
        ASSERT_TRUE(waitFor([&] { return w->isMaximized() && w->windowHandle()->isExposed(); }));
        const QSize maximised = w->size();
        // The title bar's minimise button asks for the minimised state alone: Qt leaves the
        // maximised state, and reports a restore before the compositor has made it.
        w->windowHandle()->setWindowState(Qt::WindowMinimized);
        EXPECT_TRUE(waitFor([&] { return w->size() != maximised; })) << "the compositor never restored the window";
        // Gone from the screen: the compositor draws the window no more, and Qt holds it not
        // exposed. Only then does the launcher's click meet a minimised window.
        EXPECT_TRUE(waitFor([&] { return !w->windowHandle()->isExposed(); })) << "the compositor still shows the window";
        emit part<isButton>(main, c.button)->Click(); // brought back by its launcher
        EXPECT_EQ(mFunctions::frmFindByName(QString::fromLatin1(c.form)), w.data());
        EXPECT_TRUE(waitFor([&] { return w->windowHandle()->isExposed(); }));
        EXPECT_TRUE(w->isVisible());
        // As it was left: maximised, at the compositor's maximised size.
        EXPECT_TRUE(waitFor([&] { return w->isMaximized() && w->size() == maximised; }))
            << "maximised " << w->isMaximized() << ", " << w->width() << 'x' << w->height() << " for "
            << maximised.width() << 'x' << maximised.height();
        w->close();
        ASSERT_TRUE(waitFor([&] {
            flushDeletes();
            return w.isNull();
        }));
    }
    EXPECT_EQ(main->windowHandle(), native);
}

// A window that opens maximised is put back to its normal size by its title bar's button on a
// short output (1366x600, 568 high under weston's panel): it keeps within the work area weston
// gave it maximised, its bottom and the buttons there on the screen. Maximised again and put back,
// it comes back at that size.
TEST_F(WaylandSession, AWindowPutBackFromMaximisedKeepsWithinTheWorkArea)
{
    if (!onWestonWithTheMainWindow(Keyboard::None, Output{1366, 600, 1}))
        return;
    emit part<isButton>(main, "cmdSistemi")->Click();
    QPointer<QWidget> w = mFunctions::frmFindByName(QStringLiteral("fSistemi"));
    ASSERT_TRUE(w);
    QWindow* native = w->windowHandle();
    ASSERT_TRUE(settled([&] { return w->isMaximized() && native->isExposed(); }));
    const QSize workArea = native->frameGeometry().size();
    EXPECT_EQ(workArea.height(), 600 - 32) << "weston's panel";
    QSize normal;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "put back" : "maximised and put back again");
        // The title bar's button; then what the compositor answers, and the program to it.
        native->setWindowStates(native->windowStates() ^ Qt::WindowMaximized);
        settled();
        EXPECT_FALSE(w->isMaximized());
        EXPECT_NE(native->frameGeometry().size(), workArea) << "the compositor never put the window back";
        const QSize frame = native->frameGeometry().size();
        EXPECT_TRUE(frame.width() <= workArea.width() && frame.height() <= workArea.height() && w->size() == native->size())
            << frame.width() << 'x' << frame.height();
        if (i == 0) {
            normal = w->size();
            native->setWindowStates(native->windowStates() | Qt::WindowMaximized);
            ASSERT_TRUE(settled([&] {
                return w->isMaximized() && native->frameGeometry().size() == workArea && w->size() == native->size();
            }));
        } else {
            EXPECT_EQ(w->size(), normal);
        }
    }
    w->close();
    flushDeletes();
    EXPECT_TRUE(main->windowHandle()->isExposed());
}

// A box and the windows of fixed size, maximised as Qt's title bar asks it: weston configures
// them maximised, at its size, and the program runs on; each comes back to its own size.
TEST_F(WaylandSession, FixedSizeWindowsMaximisedFromTheTitleBarLeaveTheProgramRunning)
{
    if (!onWestonWithTheMainWindow())
        return;
    const auto maximiseAndBack = [](QWidget* w) {
        ASSERT_TRUE(waitFor([&] { return w->windowHandle() && w->windowHandle()->isExposed(); }));
        const QSize size = w->size();
        QObject scope;
        bool grew = false;
        QObject::connect(w->windowHandle(), &QWindow::widthChanged, &scope, [&] { grew = grew || w->size() != size; });
        // The title bar's maximise button.
        w->windowHandle()->setWindowStates(w->windowHandle()->windowStates() ^ Qt::WindowMaximized);
        EXPECT_TRUE(waitFor([&] { return grew; })) << "the compositor never maximised the window";
        EXPECT_TRUE(waitFor([&] { return !w->isMaximized() && w->size() == size && w->windowHandle()->size() == size; }))
            << "maximised " << w->isMaximized() << ", states " << int(w->windowHandle()->windowStates()) << ", "
            << w->width() << 'x' << w->height() << " for " << size.width() << 'x' << size.height();
    };

    withTheExitBox(maximiseAndBack);

    const struct {
        const char* form;
        std::function<QWidget*()> open;
    } windows[] = {{"fRuoteSelection", [] { return new fRuoteSelection; }},
                   {"fEstrattore", [] { return FormFactory::openForm(QStringLiteral("fEstrattore"), QStringLiteral("t")); }}};
    for (const auto& c : windows) {
        SCOPED_TRACE(c.form);
        QPointer<QWidget> w = c.open();
        ASSERT_TRUE(w);
        ASSERT_EQ(w->minimumSize(), w->maximumSize());
        w->show();
        maximiseAndBack(w);
        w->close();
        flushDeletes();
        delete w.data();
    }
    EXPECT_TRUE(main->windowHandle()->isExposed());
}

// Weston's own keys maximise (Super+Shift+M) and make full screen (Super+Shift+F) the window that
// has the keyboard, whatever its size hints; the same key again brings it back. A window of fixed
// size comes back to its own size each time, however many times in a row. The smallest size the
// native window took on the way.
QSize maximiseByWestonAndBack(QWidget* w)
{
    QSize smallest;
    [&] {
        ASSERT_TRUE(cameFromCompositor([&] { return w->windowHandle() && w->windowHandle()->isExposed() && w->isActiveWindow(); }))
            << "the window never had the keyboard";
        settled();
        const QSize size = w->size();
        smallest = size;
        ASSERT_EQ(w->minimumSize(), w->maximumSize());
        for (const char* keys : {"super+shift+m", "super+shift+m", "super+shift+m", "super+shift+f", "super+shift+f"}) {
            SCOPED_TRACE(keys);
            QObject scope;
            bool changed = false;
            const auto seeChange = [&] {
                const QSize taken = w->windowHandle()->size();
                changed = changed || taken != size;
                smallest = smallest.boundedTo(taken);
            };
            QObject::connect(w->windowHandle(), &QWindow::widthChanged, &scope, seeChange);
            QObject::connect(w->windowHandle(), &QWindow::heightChanged, &scope, seeChange);
            typeOnWeston(QLatin1String(keys));
            EXPECT_TRUE(cameFromCompositor([&] { return changed; })) << "weston never gave the window its size";
            // Back at its size once the compositor and the program have said their last: not at a
            // moment of the exchange, which the next key would meet half done.
            settled();
            EXPECT_TRUE(w->windowHandle()->windowStates() == Qt::WindowNoState && w->size() == size &&
                        w->windowHandle()->size() == size)
                << "states " << int(w->windowHandle()->windowStates()) << ", " << w->width() << 'x' << w->height()
                << " for " << size.width() << 'x' << size.height();
        }
    }();
    return smallest;
}

// The main window, which has no title bar, the notice and a box.
TEST_F(WaylandSession, FixedSizeWindowsMaximisedByTheCompositorComeBackEachTime)
{
    if (!onWestonWithTheMainWindow(Keyboard::Typed))
        return;
    maximiseByWestonAndBack(main);

    withTheExitBox([](QWidget* box) { maximiseByWestonAndBack(box); });

    fConsense notice(main);
    notice.show();
    maximiseByWestonAndBack(&notice);
    notice.close();

    ASSERT_TRUE(cameFromCompositor([&] { return main->isActiveWindow(); }));
    maximiseByWestonAndBack(main);
}

// "Esporta estrazioni" (786x593 with its title bar) is taller than the work area of a short
// screen (1366x600: 568 under weston's panel) and of one at a scale of 2 (1600x1000: 468). Weston
// configures it maximised or full screen smaller than its least size, and the program runs on:
// maximised by weston's keys and by the title bar's button, made full screen, it comes back to
// its size each time.
class TallWindowOnWeston : public WaylandSession, public ::testing::WithParamInterface<Output> {};

TEST_P(TallWindowOnWeston, TakesTheSmallerSizeConfiguredAndComesBack)
{
    if (!onWestonWithTheMainWindow(Keyboard::Typed, GetParam()))
        return;
    QPointer<QWidget> w = FormFactory::openForm(QStringLiteral("fEstrattore"), QStringLiteral("t"));
    ASSERT_TRUE(w);
    const QSize own = w->size();
    EXPECT_LT(maximiseByWestonAndBack(w).height(), own.height()) << "weston never gave the window a shorter size";

    bool shrank = false;
    {
        QObject scope;
        QObject::connect(w->windowHandle(), &QWindow::heightChanged, &scope, [&](int h) { shrank = shrank || h < own.height(); });
        // The title bar's maximise button.
        w->windowHandle()->setWindowStates(w->windowHandle()->windowStates() ^ Qt::WindowMaximized);
        EXPECT_TRUE(waitFor([&] { return shrank; })) << "the compositor never maximised the window";
        EXPECT_TRUE(waitFor([&] { return !w->isMaximized() && w->size() == own && w->windowHandle()->size() == own; }))
            << "maximised " << w->isMaximized() << ", " << w->width() << 'x' << w->height();
    }
    w->close();
    flushDeletes();
    EXPECT_TRUE(main->windowHandle()->isExposed());
}

INSTANTIATE_TEST_SUITE_P(ShortScreens, TallWindowOnWeston,
                         ::testing::Values(Output{1366, 600, 1}, Output{1600, 1000, 2}),
                         [](const ::testing::TestParamInfo<Output>& info) {
                             return info.param.scale == 1 ? std::string("ShortOutput") : std::string("ScaleTwo");
                         });
