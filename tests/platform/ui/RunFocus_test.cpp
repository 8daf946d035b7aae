// After a run, the keyboard is back on the control the run was started from (the run disabled it
// and Qt moved the focus on), unless that control is hidden or disabled by then, the user went to
// another window meanwhile, or the focus was moved on purpose (to a field the run warned about).
#include "runtime/RunGuard.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

enum class During { Nothing, HiddenThen, LeftDisabled, AnotherWindow, FieldChosen };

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
                 {"the focus was given to a field", During::FieldChosen, false}};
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
            start->setEnabled(false);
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
        QWidget* expected = c.back                                  ? start
                            : c.during == During::AnotherWindow ? there
                            : c.during == During::FieldChosen   ? field
                                                                : next;
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
}

} // namespace
