// Where the keyboard is when a window comes back or a box closes: on a control, never on a window
// itself, so that the window's keys (Esc, Enter, Space on a button) work at once.
#include "WindowTestSupport.h"
#include "analysis/fFrequenza.h"
#include "controls/isButton.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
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
