// Where the keyboard is when a window comes back or a box closes: on a control, never on a window
// itself, so that the window's keys (Esc, Enter, Space on a button) work at once.
#include "WindowTestSupport.h"
#include "analysis/fFrequenza.h"
#include "controls/isButton.h"

#include "core/mFunctions.h"
#include "ui/access/FocusRules.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

using namespace windowtest;

namespace {

class KeyboardReturns : public ShippedSettingsTest {
protected:
    void TearDown() override
    {
        closeAllForms();
        ShippedSettingsTest::TearDown();
    }
    // The main window shown and active, as start-up leaves it.
    void showMain()
    {
        loadMain();
        main->showFromStartup();
        ASSERT_TRUE(waitFor([this] { return main->isActiveWindow(); }));
    }
    // The user goes back to the main window.
    void backToMain()
    {
        main->activateWindow();
        ASSERT_TRUE(waitFor([this] { return main->isActiveWindow(); }));
    }
    // The main window shown, then Frequenza opened by its launcher, active and loaded.
    void openFrequenza()
    {
        showMain();
        launcher = part<isButton>(main, "cmdFrequenze");
        emit launcher->Click();
        frequenza = mFunctions::frmFindByName(QStringLiteral("fFrequenza"));
        ASSERT_TRUE(frequenza);
        ASSERT_TRUE(waitFor([this] {
            return frequenza->isActiveWindow() && !qobject_cast<fFrequenza*>(frequenza.data())->loadRunning();
        }));
    }
    // The launcher pressed again: Frequenza comes back active.
    void bringFrequenzaBack()
    {
        emit launcher->Click();
        ASSERT_TRUE(waitFor([this] { return frequenza->isActiveWindow(); }));
    }

    isButton* launcher = nullptr;
    QPointer<QWidget> frequenza;
};

// Frequenza, brought back by its launcher, has the keyboard on the control that last had it, and
// Esc, typed to the window that has the keyboard, closes it at once.
TEST_F(KeyboardReturns, AWindowBroughtBackByItsLauncherHasTheKeyboardOnItsLastControl)
{
    ASSERT_NO_FATAL_FAILURE(openFrequenza());
    auto* period = part<QComboBox>(frequenza, "cmbElapsedTime");
    period->setFocus();
    ASSERT_NO_FATAL_FAILURE(backToMain());
    EXPECT_NE(QApplication::focusWidget(), period);

    ASSERT_NO_FATAL_FAILURE(bringFrequenzaBack());
    EXPECT_EQ(QApplication::focusWidget(), period);
    EXPECT_EQ(mFunctions::loadedForms().size(), 2) << "one Frequenza";
    expectInFrontAndClosedByEsc(frequenza, QPointer<QWidget>(main.data()));
}

// When the control that last had the keyboard can no longer take it (it was hidden while the
// window was in the background), or the keyboard was left on the window itself, the first control
// of the window's Tab order has it: the one the window gave it to when it opened.
TEST_F(KeyboardReturns, WithoutItsLastControlTheWindowGivesTheKeyboardToItsFirstControl)
{
    ASSERT_NO_FATAL_FAILURE(openFrequenza());
    QWidget* first = QApplication::focusWidget();
    ASSERT_TRUE(first && first->window() == frequenza);
    auto* period = part<QComboBox>(frequenza, "cmbElapsedTime");
    ASSERT_NE(first, period);
    for (const bool hidden : {true, false}) {
        SCOPED_TRACE(hidden ? "its control hidden" : "left on the window");
        period->setFocus();
        ASSERT_NO_FATAL_FAILURE(backToMain());
        if (hidden)
            period->hide();
        else
            frequenza->setFocus();
        ASSERT_NO_FATAL_FAILURE(bringFrequenzaBack());
        EXPECT_EQ(QApplication::focusWidget(), first);
        period->show();
    }
    expectInFrontAndClosedByEsc(frequenza, QPointer<QWidget>(main.data()));
}

// The reason the keyboard is last given to each control with, while it lives.
struct FocusReasons : QObject {
    FocusReasons() { qApp->installEventFilter(this); }
    std::map<QWidget*, Qt::FocusReason> given;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn && o->isWidgetType())
            given[static_cast<QWidget*>(o)] = static_cast<QFocusEvent*>(e)->reason();
        return false;
    }
};

// Brought back by a key on its launcher, the window gives the keyboard to its control as a window
// brought back does, so that the control shows its focus mark: its last control, or its first
// when the keyboard was left on the window itself; also when the window was in front already.
TEST_F(KeyboardReturns, AWindowBroughtBackByAKeyShowsTheFocusMarkOnItsControl)
{
    ASSERT_NO_FATAL_FAILURE(openFrequenza());
    QWidget* first = QApplication::focusWidget();
    ASSERT_TRUE(first && first->window() == frequenza);
    auto* period = part<QComboBox>(frequenza, "cmbElapsedTime");
    const struct {
        const char* what;
        bool onTheWindow, inFront;
    } cases[] = {{"left on its control", false, false},
                 {"left on the window", true, false},
                 {"on the window, in front", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        period->setFocus(Qt::MouseFocusReason);
        if (!c.inFront) {
            ASSERT_NO_FATAL_FAILURE(backToMain());
        }
        if (c.onTheWindow)
            frequenza->setFocus();
        FocusReasons reasons;
        if (c.inFront) {
            // Pressed from the keyboard while the window is in front: nothing else moves the focus.
            ui::notePress(true);
            emit launcher->Click();
        } else {
            launcher->setFocus(Qt::TabFocusReason);
            QTest::keyClick(launcher, Qt::Key_Space);
        }
        ASSERT_TRUE(waitFor([this] { return frequenza->isActiveWindow(); }));
        QWidget* control = QApplication::focusWidget();
        EXPECT_EQ(control, c.onTheWindow ? first : static_cast<QWidget*>(period));
        ASSERT_TRUE(control && reasons.given.count(control));
        EXPECT_EQ(reasons.given[control], Qt::ActiveWindowFocusReason);
        EXPECT_TRUE(ui::focusFromKeyboard(reasons.given[control])) << "no focus mark after a key";
    }
    EXPECT_EQ(mFunctions::loadedForms().size(), 2) << "one Frequenza";
}

// After a box, the keyboard never goes to a control that was hidden or disabled while the box was
// up, nor stays on the window itself: it goes to the control the window gives it to when it comes
// back, its first that is shown and enabled.
TEST_F(KeyboardReturns, AfterABoxTheKeyboardNeverGoesToAControlHiddenOrDisabledMeanwhile)
{
    ASSERT_NO_FATAL_FAILURE(openFrequenza());
    QWidget* first = QApplication::focusWidget();
    ASSERT_TRUE(first && first->window() == frequenza);
    auto* period = part<QComboBox>(frequenza, "cmbElapsedTime");
    ASSERT_NE(first, period);
    const struct {
        const char* what;
        bool hide, firstToo;
    } cases[] = {{"hidden", true, false}, {"disabled", false, false}, {"disabled, the first control too", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        period->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), period);
        boxes.whileUp = [&](const rt::BoxRequest&) {
            // While the box is up the keyboard is the box's; the window manager gives it back to
            // the window only.
            frequenza->setFocus();
            if (c.hide)
                period->hide();
            else
                period->setEnabled(false);
            if (c.firstToo)
                first->setEnabled(false);
        };
        mFunctions::MsgWarning(QStringLiteral("x"));
        boxes.whileUp = {};
        QApplication::processEvents();
        QWidget* now = QApplication::focusWidget();
        ASSERT_TRUE(now);
        EXPECT_NE(now, frequenza) << "the keyboard stayed on the window";
        EXPECT_EQ(now->window(), frequenza);
        EXPECT_TRUE(now->isVisible() && now->isEnabled()) << now->objectName().toStdString();
        if (!c.firstToo) {
            EXPECT_EQ(now, first) << now->objectName().toStdString();
        }
        period->show();
        period->setEnabled(true);
        first->setEnabled(true);
    }
}

// "No" to "Si desidera uscire da Ruvello?" leaves the keyboard on "Esci": Space asks again.
TEST_F(KeyboardReturns, NoToTheExitQuestionLeavesTheKeyboardOnEsci)
{
    ASSERT_NO_FATAL_FAILURE(showMain());
    auto* esci = part<isButton>(main, "cmdExit");
    esci->setFocus();
    boxes.answer = rt::BoxAnswer::No;
    // While the box is up the keyboard is the box's; the window manager gives it back to the
    // window only.
    boxes.whileUp = [this](const rt::BoxRequest&) { main->setFocus(); };
    QTest::keyClick(main->windowHandle(), Qt::Key_Space);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.text(0), QStringLiteral("Si desidera uscire da Ruvello?"));
    EXPECT_EQ(QApplication::focusWidget(), esci);
    QTest::keyClick(main->windowHandle(), Qt::Key_Space);
    EXPECT_EQ(boxes.count(), 2u) << "Space on Esci asks again";
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(gClosing);
}

// The same with the box the user sees, answered "No" from the keyboard.
TEST_F(KeyboardReturns, TheRealExitQuestionAnsweredNoGivesTheKeyboardBackToEsci)
{
    rt::setBoxHandler({});
    ASSERT_NO_FATAL_FAILURE(showMain());
    auto* esci = part<isButton>(main, "cmdExit");
    esci->setFocus();
    QString asked;
    // Once the box is up, from inside its event loop: Esc answers No.
    auto answer = std::make_shared<std::function<void()>>();
    *answer = [&asked, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(10, *answer);
            return;
        }
        asked = box->text();
        QTest::keyClick(box, Qt::Key_Escape);
    };
    QTimer::singleShot(0, *answer);
    QTest::keyClick(main->windowHandle(), Qt::Key_Space);
    EXPECT_EQ(asked, QStringLiteral("Si desidera uscire da Ruvello?"));
    EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == esci; }));
    EXPECT_TRUE(main->isActiveWindow());
    EXPECT_FALSE(gClosing);
}

} // namespace
