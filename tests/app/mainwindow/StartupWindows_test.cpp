#include "WindowTestSupport.h"
#include "HookScopes.h"
#include "LongRunWindow.h"
#include "forms/mFunctionsWindows.h"
#include "forms/FormFactory.h"
#include "mainwindow/ProgramWindows.h"
#include "core/cRC4.h"
#include "mainwindow/fConsense.h"
#include "mainwindow/fSplash.h"
#include "forms/mFuncApp.h"
#include "mainwindow/mdiForm3.h"
#include "controls/Caption.h"
#include "controls/isButton.h"
#include "runtime/Clock.h"
#include "runtime/Yield.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <optional>

using namespace coretest;
using windowtest::part;

namespace {

class StartupWindows : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        db = std::make_unique<testsupport::FixtureDb>();
        log.apply();
        mMain::setProgramFolder(db->folder());
        dataHome.emplace(db->folder());
        // Installed afresh for each test, because the closing test puts in a changed set.
        mMain::setStartupWindows(ProgramWindows::startupWindows());
        // Answers the modal windows of start-up as the user would.
        QObject::connect(&watcher, &QTimer::timeout, &watcher, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* n = qobject_cast<fConsense*>(modal)) {
                // The timer goes on firing every 5 ms while the notice is up, so the property
                // marks one already handled; otherwise a single notice could be counted and
                // answered twice.
                if (n->property("answered").toBool())
                    return;
                n->setProperty("answered", true);
                ++noticesShown;
                mdiForm3* m = mdiForm3::instance();
                mainLoadedDuringNotice = m != nullptr;
                mainVisibleDuringNotice = m && m->isVisible();
                mainTopmostDuringNotice = m && (m->windowFlags() & Qt::WindowStaysOnTopHint);
                switch (answer) {
                case Answer::Accept: emit part<isButton>(n, "cmdAccetto")->Click(); break;
                case Answer::Decline: emit part<isButton>(n, "cmdNonAccetto")->Click(); break;
                case Answer::CloseBox: n->close(); break;
                }
            } else if (auto* s = qobject_cast<fSplash*>(modal)) {
                ++splashesShown;
                splashText = part<QLabel>(s, "lblStatus")->text();
                mainVisibleDuringSplash = mdiForm3::instance() && mdiForm3::instance()->isVisible();
                s->tmrSplash_Timer(); // no need to wait the two seconds here
            }
        });
        watcher.start(5);
    }
    void TearDown() override
    {
        watcher.stop();
        ProgramWindows::resetWindowState();
        // The closing test sets the slice to 0; this gives the next test 30 again.
        rt::setYieldSlice(30);
        CoreTest::TearDown();
        // The data home was built on the database's folder, so it goes first, the reverse of
        // SetUp.
        dataHome.reset();
        db.reset();
    }
    // The consent as it lies in tCfg, still encrypted: the valore of key POLICY in section
    // 'consense'. When nothing was stored the text is empty, which the declining test relies on.
    QString storedConsentHex()
    {
        auto cn = db->open();
        return cn->rsGet(QStringLiteral("tCfg"), QStringLiteral("chiave"), Variant(QStringLiteral("POLICY")), QStringLiteral("valore"),
                         QStringLiteral("sezione='consense'"))
            .toText();
    }

    enum class Answer { Accept, Decline, CloseBox } answer = Answer::Accept;
    std::unique_ptr<testsupport::FixtureDb> db;
    std::optional<testsupport::DataHomeScope> dataHome;
    QTimer watcher;
    int noticesShown = 0, splashesShown = 0;
    // Each flag starts at the opposite of what the first-start test expects, so the test fails if
    // the watcher never met the window, instead of passing on untouched values.
    bool mainLoadedDuringNotice = false, mainVisibleDuringNotice = true, mainTopmostDuringNotice = true;
    bool mainVisibleDuringSplash = true;
    QString splashText;
};

TEST_F(StartupWindows, FirstStartNoticeThenSplashThenTheMainWindow)
{
    // The consent record holds the time of acceptance, so the clock is fixed: 5 March 2025,
    // 9:07:03 must come back below as 05_03_2025_09_07_03.
    rt::FixedClock clock(QDateTime(QDate(2025, 3, 5), QTime(9, 7, 3)));
    const mMain::StartResult r = mMain::Main();
    ASSERT_TRUE(r.running);
    EXPECT_EQ(noticesShown, 1);
    EXPECT_TRUE(mainLoadedDuringNotice);
    EXPECT_FALSE(mainVisibleDuringNotice);
    EXPECT_FALSE(mainTopmostDuringNotice);
    EXPECT_EQ(splashesShown, 1);
    EXPECT_FALSE(mainVisibleDuringSplash);
    EXPECT_EQ(splashText, QStringLiteral("Attendere...inizializzazione in corso"));

    mdiForm3* m = mdiForm3::instance();
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->isVisible());
    EXPECT_TRUE(m->windowFlags() & Qt::WindowStaysOnTopHint);
    // Loaded before the application title is made, shown under it.
    EXPECT_EQ(m->windowTitle(), QStringLiteral("Ruvello VIZU v4.0.0"));
    EXPECT_EQ(SysParam.capStatBar.data(), static_cast<QWidget*>(part<Caption>(m, "capStatBar")));

    QString hex = storedConsentHex();
    EXPECT_FALSE(hex.isEmpty());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]+$")).match(hex).hasMatch()) << hex.toStdString();
    EXPECT_FALSE(hex.contains(QStringLiteral("CONSENSE")));
    cRC4 rc4;
    EXPECT_EQ(rc4.DecryptString(hex, mDB::settingsKey(), true), QStringLiteral("CONSENSE=1#DATE=05_03_2025_09_07_03"));
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(StartupWindows, DecliningOrClosingTheNoticeEndsTheProgramWithoutTheMainWindow)
{
    for (Answer a : {Answer::Decline, Answer::CloseBox}) {
        answer = a;
        // Only this count needs clearing for each round; splashesShown has to stay 0 through both.
        noticesShown = 0;
        const mMain::StartResult r = mMain::Main();
        EXPECT_FALSE(r.running);
        EXPECT_EQ(r.exitStatus, mMain::ExitNoticeDeclined);
        EXPECT_EQ(noticesShown, 1);
        EXPECT_EQ(splashesShown, 0);
        EXPECT_EQ(mdiForm3::instance(), nullptr);
        EXPECT_TRUE(mFunctions::loadedForms().isEmpty());
        EXPECT_EQ(storedConsentHex(), QString());
        // Main() runs twice in this test, so the connection, the system parameters and the wheel
        // table left by the first round are cleared before the second.
        gConnection.reset();
        SysParam = SysParamRecord{};
        mPrecarica::resetWheelTable();
    }
}

TEST_F(StartupWindows, ClosingWhileAnotherWindowsRunIsYielding)
{
    // Declared before the window and outside it, because the checks at the end read it after the
    // window has been destroyed.
    fLongRun::Record record;
    QPointer<fLongRun> window;
    // cmdStorico_Click() opens the form named fMaster, so this maker makes the button bring up the
    // long run instead.
    FormFactory::setMaker(QStringLiteral("fMaster"), [&] {
        auto* w = new fLongRun(&record);
        window = w;
        // The user closes the program during the fourth step.
        w->onStep = [](int i) {
            // Steps count from 0, so 3 is the fourth and record.steps must end at 4. The close is
            // queued: it arrives when the run next lets events through, not inside the step
            // itself.
            if (i == 3)
                QMetaObject::invokeMethod(mdiForm3::instance(), &QWidget::close, Qt::QueuedConnection);
        };
        return w;
    });
    // With no slice to wait out, the point at which the queued close is taken in does not depend
    // on how fast the steps go.
    rt::setYieldSlice(0);
    mMain::StartupWindows w = ProgramWindows::startupWindows();
    // The original function is kept as a copy, since the wrapper below takes its place in w and
    // still has to call it.
    auto show = w.showMainWindow;
    w.showMainWindow = [show] {
        show();
        // Posted for the event loop, so showMainWindow returns first and the long run starts from
        // a running program, as after a user's click.
        QTimer::singleShot(0, [] {
            mdiForm3::instance()->cmdStorico_Click();
            auto* run = dynamic_cast<fLongRun*>(mFunctions::frmFindByName(QStringLiteral("fMaster")));
            ASSERT_TRUE(run);
            run->run();
        });
    };
    mMain::setStartupWindows(w);

    EXPECT_EQ(mMain::Run(), 0);
    EXPECT_EQ(record.steps, 4);              // nothing ran after the stop
    EXPECT_EQ(record.stepsWithConnector, 4); // the connector stayed for the whole run
    EXPECT_TRUE(record.stopped);
    EXPECT_TRUE(record.destroyed);
    EXPECT_TRUE(record.connectorAliveAtDestruction); // the window went before the connector
    EXPECT_TRUE(window.isNull());
    EXPECT_FALSE(gConnection);
    EXPECT_TRUE(gClosing);
    EXPECT_TRUE(mFunctions::loadedForms().isEmpty());
    EXPECT_EQ(boxes.count(), 0u);
}

} // namespace

