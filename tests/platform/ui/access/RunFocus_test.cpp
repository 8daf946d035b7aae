// After a run, the keyboard is back on the control the run was started from (the run disabled it
// and Qt moved the focus on), unless that control is hidden or disabled by then, the user went to
// another window meanwhile, or the focus was moved on purpose (to a field the run warned about).
#include "runtime/RunGuard.h"
#include "ui/access/FocusRules.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

enum class During { Nothing, HiddenThen, LeftDisabled, AnotherWindow, FieldChosen, MovedOnFirst, BoxAnswered };

TEST(RunFocus, TheKeyboardIsBackOnTheControlThatStartedTheRun)
{
    const struct {
        const char* what;
        During during;
        bool back;
    } cases[] = {{"the run ends", During::Nothing, true},
                 {"the control is hidden", During::HiddenThen, false},
                 {"the control stays disabled", During::LeftDisabled, false},
                 {"the user went to another window", During::AnotherWindow, false},
                 {"the focus was given to a field", During::FieldChosen, false},
                 {"the user moved on before the run disabled the control", During::MovedOnFirst, false},
                 {"a box was answered, the window not yet given back", During::BoxAnswered, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        auto* start = new QPushButton(QStringLiteral("Elabora"), &window);
        auto* next = new QPushButton(QStringLiteral("Successiva"), &window);
        next->move(0, 40);
        auto* field = new QPushButton(QStringLiteral("Dal"), &window);
        field->move(0, 80);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        start->setFocus(Qt::TabFocusReason);
        QWidget other;
        auto* there = new QPushButton(QStringLiteral("Altrove"), &other);
        rt::RunGuard guard(&window);
        {
            rt::RunGuard::Run run = guard.start();
            ASSERT_TRUE(run);
            if (c.during == During::MovedOnFirst)
                next->setFocus(Qt::TabFocusReason);
            if (c.during == During::BoxAnswered) {
                // The box took the keyboard and is gone; the window manager gives the window back
                // once the program waits for events again.
                other.show();
                other.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
                other.hide();
                window.activateWindow();
                start->setFocus(Qt::ActiveWindowFocusReason);
                ASSERT_NE(QApplication::activeWindow(), &window);
            }
            start->setEnabled(false);
            if (c.during == During::BoxAnswered)
                ASSERT_EQ(window.focusWidget(), next) << "Qt moves the window's focus on";
            else
                ASSERT_EQ(QApplication::focusWidget(), next) << "Qt moves the focus on";
            if (c.during == During::AnotherWindow) {
                other.show();
                other.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
                there->setFocus(Qt::MouseFocusReason);
            }
            ASSERT_TRUE(run.yield());
            if (c.during == During::FieldChosen)
                field->setFocus(Qt::OtherFocusReason);
            start->setEnabled(c.during != During::LeftDisabled);
            start->setVisible(c.during != During::HiddenThen);
        }
        if (c.during == During::BoxAnswered) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        }
        QWidget* expected = c.back                                  ? start
                            : c.during == During::AnotherWindow ? there
                            : c.during == During::FieldChosen   ? field
                                                                : next;
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
}

// The keyboard given back shows its mark as the keyboard left it: after a run started by a key,
// the mark shows on the control; after one started by a click, it does not.
TEST(RunFocus, TheControlGivenBackShowsItsMarkAfterARunStartedByAKey)
{
    ui::watchFocusMarks();
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "started by a key" : "started by a click");
        QWidget window;
        auto* start = new QPushButton(QStringLiteral("Elabora"), &window);
        auto* next = new QPushButton(QStringLiteral("Successiva"), &window);
        next->move(0, 40);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        start->setFocus(byKey ? Qt::TabFocusReason : Qt::MouseFocusReason);
        rt::RunGuard guard(&window);
        const auto runFrom = [&] {
            rt::RunGuard::Run run = guard.start();
            start->setEnabled(false);
            ASSERT_TRUE(run.yield());
            start->setEnabled(true);
        };
        QObject::connect(start, &QPushButton::clicked, &window, runFrom);
        if (byKey)
            QTest::keyClick(start, Qt::Key_Space);
        else
            QTest::mouseClick(start, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), start);
        EXPECT_EQ(ui::focusMarkShows(start), byKey);
    }
}

} // namespace
