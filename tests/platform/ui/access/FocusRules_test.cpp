// Where Tab takes the keyboard, and the two rules of the focus mark: its colour, black or white
// against what it covers, and when it shows, for a focus from the keyboard.
#include "StyleScope.h"
#include "ui/look/Colors.h"
#include "ui/desktop/DesktopServices.h"
#include "ui/access/FocusRules.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace ui;
using testsupport::TabFocusScope;

namespace {

struct ColourCase {
    const char* what;
    QList<QColor> covered;
    QColor expected;
};

// Least contrast of `mark` with any of the colours.
double leastContrast(const QColor& mark, const QList<QColor>& covered)
{
    double least = 21;
    for (const QColor& c : covered)
        least = std::min(least, contrastRatio(mark, c));
    return least;
}

TEST(FocusRules, TheMarkIsBlackOrWhiteWhicheverStandsOutMoreFromAllItCovers)
{
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    const ColourCase cases[] = {
        {"the black main window", {black}, white},
        {"the blue strip of the notice", {QColor(32, 133, 200)}, black},
        {"the notice's own blue", {QColor(53, 108, 132)}, white},
        {"a grey button", {QColor(64, 64, 64)}, white},
        {"an orange button under the pointer", {QColor(255, 128, 0)}, black},
        {"a dark grey that black just reads on", {QColor(90, 90, 90)}, white},
        {"an unpicked number", {white}, black},
        {"a picked number", {QColor(235, 179, 84)}, black},
        {"a face in two colours", {QColor(255, 128, 0), QColor(255, 192, 128)}, black},
        {"a face from black to grey", {black, QColor(64, 64, 64)}, white},
        {"black and white alike: white", {black, white}, white},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QColor got = blackOrWhiteOn(c.covered);
        EXPECT_EQ(got, c.expected);
        const QColor other = got == white ? black : white;
        EXPECT_GE(leastContrast(got, c.covered), leastContrast(other, c.covered));
        if (c.covered.size() == 1) {
            EXPECT_GE(leastContrast(got, c.covered), kMinContrast);
        }
    }
}

TEST(FocusRules, OnlyAFocusFromTheKeyboardShowsTheMark)
{
    const struct {
        Qt::FocusReason reason;
        bool lastPressByKey;
        bool shows;
    } cases[] = {
        {Qt::TabFocusReason, false, true},          {Qt::BacktabFocusReason, false, true},
        {Qt::ShortcutFocusReason, false, true},     {Qt::MenuBarFocusReason, false, true},
        {Qt::MouseFocusReason, true, false},        {Qt::OtherFocusReason, true, false},
        {Qt::NoFocusReason, true, false},           {Qt::ActiveWindowFocusReason, true, true},
        {Qt::ActiveWindowFocusReason, false, false}, {Qt::PopupFocusReason, true, true},
        {Qt::PopupFocusReason, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "reason " << int(c.reason) << ", last press by key " << c.lastPressByKey);
        notePress(c.lastPressByKey);
        EXPECT_EQ(focusFromKeyboard(c.reason), c.shows);
    }
    notePress(false);
}

// A window of controls one under the other, in the order they are made, which is their Tab order.
struct Column {
    QWidget window;
    int next = 0;
    template <class Control> Control* add()
    {
        auto* c = new Control(&window);
        c->setGeometry(0, next, 120, 24);
        next += 28;
        return c;
    }
    bool shown()
    {
        window.resize(140, next);
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

// Tab and Shift+Tab stop where Qt's focus chain takes the keyboard: the control found is the one a
// real Tab gives it to. Cases where the stop is not the next control that takes Tab by itself: a
// control with no focus of its own that hands it to a field further on (its focus proxy); the
// list that a part of it hands the focus to on the way back; a button that takes Tab but not a
// click, where only text fields and lists take Tab; controls hidden or disabled.
TEST(FocusRules, TabStopsWhereQtsFocusChainTakesTheKeyboard)
{
    struct Case {
        const char* what;
        Qt::TabFocusBehavior behaviour;
        bool forward;
        // Builds the window's controls after `from`'s, and gives the one Tab must stop on.
        std::function<QWidget*(Column&, QLineEdit* from)> build;
    };
    const Case cases[] = {
        {"a panel that hands the focus to a field further on", Qt::TabFocusAllControls, true,
         [](Column& c, QLineEdit*) -> QWidget* {
             auto* panel = c.add<QWidget>(); // takes no focus of its own
             c.add<QPushButton>();
             auto* field = c.add<QLineEdit>();
             panel->setFocusProxy(field);
             return field;
         }},
        {"the list, back from the field after it", Qt::TabFocusAllControls, false,
         [](Column& c, QLineEdit* from) -> QWidget* {
             auto* list = c.add<QListWidget>();
             QWidget::setTabOrder(list, from);
             return list;
         }},
        {"a button that takes Tab alone, every control taking it", Qt::TabFocusAllControls, true,
         [](Column& c, QLineEdit*) -> QWidget* {
             auto* button = c.add<QPushButton>();
             button->setFocusPolicy(Qt::TabFocus);
             c.add<QLineEdit>();
             return button;
         }},
        {"a button that takes Tab alone, where text fields and lists do", Qt::TabFocusTextControls, true,
         [](Column& c, QLineEdit*) -> QWidget* {
             c.add<QPushButton>()->setFocusPolicy(Qt::TabFocus);
             return c.add<QLineEdit>();
         }},
        {"a button that takes Tab and a click, where text fields and lists do", Qt::TabFocusTextControls, true,
         [](Column& c, QLineEdit*) -> QWidget* {
             auto* button = c.add<QPushButton>();
             c.add<QLineEdit>();
             return button;
         }},
        {"hidden and disabled fields", Qt::TabFocusAllControls, true,
         [](Column& c, QLineEdit*) -> QWidget* {
             c.add<QLineEdit>()->hide();
             c.add<QLineEdit>()->setEnabled(false);
             return c.add<QLineEdit>();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TabFocusScope behaviour(c.behaviour);
        Column column;
        QLineEdit* from = column.add<QLineEdit>();
        QWidget* expected = c.build(column, from);
        ASSERT_TRUE(column.shown());
        EXPECT_EQ(tabStop(from, c.forward), expected);
        from->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), from);
        QTest::keyClick(from, c.forward ? Qt::Key_Tab : Qt::Key_Backtab, c.forward ? Qt::NoModifier : Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), expected) << "a real Tab";
    }
}

// A window coming back with no control that had the keyboard gives it where Tab first stops in it,
// as Qt does to a window made active: to the field a panel hands its focus to, past the button that
// takes Tab but not a click, where only text fields and lists take Tab.
TEST(FocusRules, AWindowComingBackGivesTheKeyboardWhereTabFirstStops)
{
    const TabFocusScope behaviour(Qt::TabFocusTextControls);
    Column column;
    auto* panel = column.add<QWidget>();
    column.add<QPushButton>()->setFocusPolicy(Qt::TabFocus);
    auto* field = column.add<QLineEdit>();
    panel->setFocusProxy(field);
    ASSERT_EQ(column.window.focusWidget(), nullptr);
    EXPECT_EQ(controlOnReturn(&column.window), field);
    ASSERT_TRUE(column.shown());
    EXPECT_EQ(QApplication::focusWidget(), field) << "Qt's own choice";
}

} // namespace
