/*
 * Drives a board of the numbers 1 to 90 by mouse, keyboard, text and accessibility interface, and
 * checks that picks, NumberClick events and drawing agree. Both fixtures store each event's
 * number: Board clicks the cells of a bare control, while KeyBoard puts the control in an active
 * window behind a button, so that focus can come and go. Clicks, keys and SetNumbersFromStr raise
 * events but SetOneNumber and Clear do not, so the tests compare the sorted list and the event
 * order separately. A keyboard test brings the focus in with tabIn before its first key.
 */
#include "AccessibleScope.h"
#include "controls/ctlNumSel.h"
#include "controls/ctlNumSelAccessible.h"
#include "runtime/RtError.h"
#include "ui/look/Colors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <cctype>
#include <map>

namespace {
struct Board : ::testing::Test {
    Board()
    {
        QObject::connect(&board, &ctlNumSel::NumberClick, &board, [this](int n) { events.push_back(n); });
        board.show();
    }
    void click(int n, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseClick(board.cellOf(n), b); }
    ctlNumSel board;
    std::vector<int> events;
};
} // namespace

TEST_F(Board, ClicksBuildTheAscendingList)
{
    click(5);
    click(3);
    // The list is sorted by number while events keep the order of the clicks, so 5 then 3 gives
    // "3,5" but {5, 3}.
    EXPECT_EQ(board.NumbersToString(), QStringLiteral("3,5"));
    EXPECT_EQ(board.NumbersSelectedCount(), QStringLiteral("2"));
    EXPECT_EQ(events, (std::vector<int>{5, 3}));
    click(5, Qt::RightButton); // any button toggles
    EXPECT_EQ(board.NumbersToString(), QStringLiteral("3"));
    EXPECT_EQ(events, (std::vector<int>{5, 3, 5}));
}

TEST_F(Board, ClickingTwiceDeselects)
{
    click(42);
    click(42);
    EXPECT_FALSE(board.isSelected(42));
    EXPECT_EQ(board.NumbersToString(), QString());
    EXPECT_EQ(board.NumbersSelectedCount(), QStringLiteral("0"));
    // Unpicking raises the same event as picking, with the number alone, so a listener has to ask
    // isSelected which of the two it was.
    EXPECT_EQ(events, (std::vector<int>{42, 42}));
}

TEST_F(Board, CellsShowTheirState)
{
    const QLabel* c = board.cellOf(17);
    EXPECT_EQ(c->text(), QStringLiteral("17"));
    // Cells sit 21 pixels apart from an offset of 7, ten to a row: 17 has column (17 - 1) % 10 = 6
    // and row (17 - 1) / 10 = 1, so its cell starts at 133, 28.
    EXPECT_EQ(c->geometry(), QRect(7 + 21 * 6, 7 + 21 * 1, 19, 19));
    click(17);
    EXPECT_EQ(c->palette().color(QPalette::Window), QColor(235, 179, 84));
    EXPECT_EQ(c->palette().color(QPalette::WindowText), QColor(Qt::white));
    click(17);
    EXPECT_EQ(c->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(c->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_TRUE(c->font().bold());
}

struct FromStrCase {
    const char* text;
    const char* list;
    std::vector<int> events;
};

class BoardFromStr : public Board, public ::testing::WithParamInterface<FromStrCase> {};

TEST_P(BoardFromStr, TakesOnlyNumbersOneToNinety)
{
    // A load that added to the old selection would leave 50 in the list. Since events is emptied
    // after this click, an event raised for the clearing itself would show up as well.
    click(50); // cleared first
    events.clear();
    board.SetNumbersFromStr(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(board.NumbersToString(), QString::fromUtf8(GetParam().list));
    EXPECT_EQ(events, GetParam().events);
}

// A number in the text toggles, so a repeat undoes itself: in "7,x,95,0,7,12" the x, 95 and 0 are
// skipped, the first 7 picks, the second unpicks and 12 stays, which leaves "12" but raises 7, 7
// and 12. An empty entry does not end the list, as the 1 in "90,,1,-3" shows.
INSTANTIATE_TEST_SUITE_P(Lists, BoardFromStr,
                         ::testing::Values(FromStrCase{"7,x,95,0,7,12", "12", {7, 7, 12}}, FromStrCase{"", "", {}},
                                           FromStrCase{" 33 , 4", "4,33", {33, 4}}, FromStrCase{"90,,1,-3", "1,90", {90, 1}}));

TEST_F(Board, NumbersToStringWriteReadsBackSorted)
{
    board.setNumbersToString(QStringLiteral("33,4"));
    EXPECT_EQ(board.NumbersToString(), QStringLiteral("4,33"));
    EXPECT_EQ(board.NumbersSelectedCount(), QStringLiteral("2"));
}

TEST_F(Board, SetOneNumberRaisesNothing)
{
    board.SetOneNumber(90, true);
    // SetOneNumber sets a state and does not toggle: if it did, this second call would take 90 out
    // of the list again.
    board.SetOneNumber(90, true);
    board.SetOneNumber(2, true);
    EXPECT_EQ(board.NumbersToString(), QStringLiteral("2,90"));
    board.SetOneNumber(2, false);
    EXPECT_EQ(board.NumbersToString(), QStringLiteral("90"));
    EXPECT_TRUE(events.empty());
    // A number out of range throws here, whereas SetNumbersFromStr skips it.
    EXPECT_THROW(board.SetOneNumber(91, true), RtError);
    EXPECT_THROW(board.SetOneNumber(0, true), RtError);
}

TEST_F(Board, ClearRaisesNothing)
{
    click(8);
    events.clear();
    board.Clear();
    EXPECT_EQ(board.NumbersToString(), QString());
    EXPECT_EQ(board.NumbersSelectedCount(), QStringLiteral("0"));
    EXPECT_TRUE(events.empty());
}

TEST_F(Board, DisabledBoardTakesNoClicks)
{
    click(10);
    board.AbilitaCTL(false);
    click(10);
    click(11);
    // Nor a screen reader's toggle.
    installControlsAccessibility();
    // Children count from 0, so child(11) is the number 12. Nothing else touches 12, so an action
    // that got through would make the list "10,12".
    QAccessible::queryAccessibleInterface(&board)->child(11)->actionInterface()->doAction(
        QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(board.NumbersToString(), QStringLiteral("10"));
    EXPECT_EQ(events, (std::vector<int>{10}));
    board.AbilitaCTL(true);
    click(11);
    EXPECT_EQ(board.NumbersToString(), QStringLiteral("10,11"));
}

TEST_F(Board, KeepsItsSizeAndTakesAPanelColour)
{
    board.resize(600, 600);
    EXPECT_EQ(board.size(), QSize(225, 204));
    EXPECT_EQ(board.BackColor(), 0);
    // The colour number keeps red in its low byte, so 0x0000FF is pure red, QColor(255, 0, 0), and
    // not blue.
    board.setBackColor(0x0000FF);
    EXPECT_EQ(board.BackColor(), 0x0000FF);
    EXPECT_EQ(board.findChild<QWidget*>(QStringLiteral("pic1"))->palette().color(QPalette::Window), QColor(255, 0, 0));
}

// ---- by keyboard, and as assistive technologies see it ----

namespace {
using testsupport::AccessibleScope;

// A board in a window after a button, so that Tab brings the focus in as a user's Tab does.
struct KeyBoard : ::testing::Test {
    // A widget gets the keyboard focus only in the active window, so the window is shown and
    // activated before the button takes the focus.
    KeyBoard()
    {
        before->setGeometry(0, 0, 40, 20);
        board->move(0, 30);
        QObject::connect(board, &ctlNumSel::NumberClick, &host, [this](int n) { events.push_back(n); });
        host.resize(300, 300);
        host.show();
        host.activateWindow();
        QApplication::setActiveWindow(&host);
        before->setFocus();
    }
    void tabIn()
    {
        // The button must have the focus at this point; a test that has moved it calls
        // before->setFocus first.
        QTest::keyClick(before, Qt::Key_Tab);
        QApplication::processEvents();
        ASSERT_TRUE(board->hasFocus());
    }
    // L, R, U and D: the arrows; l, r, u and d: the keypad's arrows (NumLock off); a space: Space.
    void press(const char* keys)
    {
        static const std::map<char, Qt::Key> kKeys{
            {'L', Qt::Key_Left}, {'R', Qt::Key_Right}, {'U', Qt::Key_Up}, {'D', Qt::Key_Down}, {' ', Qt::Key_Space}};
        for (const char* k = keys; *k; ++k) {
            // Case selects the keypad: 'd' becomes Key_Down with KeypadModifier, 'D' the same key
            // without it. The casts are needed because islower and toupper are undefined for a
            // negative char.
            const bool keypad = std::islower(static_cast<unsigned char>(*k));
            QTest::keyClick(board, kKeys.at(char(std::toupper(static_cast<unsigned char>(*k)))),
                            keypad ? Qt::KeypadModifier : Qt::NoModifier);
        }
    }
    // Space held down: its press, the presses the keyboard repeats, and its release.
    void holdSpace()
    {
        QTest::keyPress(board, Qt::Key_Space);
        for (int i = 0; i < 3; ++i) {
            // The last argument marks the event as an automatic repeat, which lets the control
            // tell a held key from separate presses.
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
            QApplication::sendEvent(board, &repeat);
        }
        QTest::keyRelease(board, Qt::Key_Space);
    }
    QAccessibleInterface* number(int n) const { return QAccessible::queryAccessibleInterface(board)->child(n - 1); }
    QImage look() const { return board->grab().toImage(); }
    // The colour of the cursor's ring on the cell of n, against the cell's own.
    double ringContrast(int n) const
    {
        // The pixel lies on the cell's left edge, half way down, where the ring runs. The cell's
        // geometry serves as a position in the board's picture, which holds only while both have
        // the same origin and the picture is not scaled.
        const QLabel* cell = board->cellOf(n);
        const QColor ring = look().pixelColor(cell->geometry().left(), cell->geometry().center().y());
        return ui::contrastRatio(ring, cell->palette().color(QPalette::Window));
    }

    // Members are built in this order and destroyed in reverse, so the scope exists before the
    // first widget and outlives the last. The button precedes the board because Qt's tab order
    // follows creation; host owns both and deletes them.
    AccessibleScope a11y;
    QWidget host;
    QPushButton* before = new QPushButton(QStringLiteral("x"), &host);
    ctlNumSel* board = new ctlNumSel(&host);
    std::vector<int> events;
};

struct MoveCase {
    const char* name;
    const char* keys;
    int at;
};

class BoardMoves : public KeyBoard, public ::testing::WithParamInterface<MoveCase> {};

// Left and Right go through the numbers in order, Up and Down by a row; all stop at the edges.
TEST_P(BoardMoves, ArrowsMoveTheCursorAndSpacePicksOnce)
{
    tabIn();
    press(GetParam().keys);
    const int at = GetParam().at;
    EXPECT_EQ(board->cursorNumber(), at);
    EXPECT_TRUE(events.empty());
    // The number under the cursor is the focus assistive technologies hear of.
    const auto focus = a11y.of(QAccessible::Focus);
    // back() needs a non-empty list, so the test stops here if no focus was reported. Only the
    // last report is compared, as the stops on the way may have reported too.
    ASSERT_FALSE(focus.empty());
    EXPECT_EQ(focus.back().name, QString::number(at));
    EXPECT_TRUE(focus.back().state.focused);

    holdSpace();
    // The press and its three repeats must count as one pick: four toggles would leave the number
    // unpicked and four entries in events.
    EXPECT_EQ(events, std::vector<int>{at});
    EXPECT_TRUE(board->isSelected(at));
    EXPECT_EQ(board->NumbersToString(), QString::number(at));
    EXPECT_TRUE(number(at)->state().checked);
    press(" ");
    EXPECT_EQ(events, (std::vector<int>{at, at}));
    EXPECT_FALSE(board->isSelected(at));
    EXPECT_FALSE(number(at)->state().checked);
}

// From 1, Up and Down move by 10, Left and Right by 1, and a step that would leave 1 to 90 does
// nothing. Eight D reach 81 and a ninth stays there; eight D and nine R reach 90 and a tenth R
// stays. The keys "drrul" pass 11, 12, 13 and 3 and end on 2.
INSTANTIATE_TEST_SUITE_P(Keys, BoardMoves,
                         ::testing::Values(MoveCase{"NoKey", "", 1}, MoveCase{"Right", "R", 2}, MoveCase{"LeftStopsAtOne", "L", 1},
                                           MoveCase{"UpStopsAtTheTopRow", "U", 1}, MoveCase{"Down", "D", 11},
                                           MoveCase{"RightFromARowsEndToTheNext", "RRRRRRRRRR", 11},
                                           MoveCase{"LeftFromARowsStartToTheOneAbove", "DL", 10},
                                           MoveCase{"DownStopsAtTheBottomRow", "DDDDDDDDD", 81},
                                           MoveCase{"UpFromTheBottomRow", "DDDDDDDDU", 71},
                                           MoveCase{"UpFromElevenToOne", "DU", 1},
                                           MoveCase{"KeypadArrows", "drrul", 2},
                                           MoveCase{"RightStopsAtNinety", "DDDDDDDDRRRRRRRRRR", 90}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyBoard, CursorShowsOnlyWithTheFocusFromTheKeyboard)
{
    const QImage plain = look();
    tabIn();
    // A ring on the first number, standing out from the cell in its first colours and picked.
    EXPECT_NE(look(), plain);
    EXPECT_GE(ringContrast(1), ui::kMinContrast);
    press(" ");
    EXPECT_GE(ringContrast(1), ui::kMinContrast);
    press("R");
    EXPECT_GE(ringContrast(2), ui::kMinContrast);
    // Returns to 1 and unpicks it, so that no pick is left to colour the pictures compared next.
    press("L ");

    // Under the mouse the board looks as it does without the focus.
    before->setFocus();
    const QImage unfocused = look();
    // The first cell starts at 7, 7, so this point hits the margin: the board takes the focus but
    // no number changes.
    QTest::mouseClick(board, Qt::LeftButton, {}, QPoint(2, 2)); // between the cells
    ASSERT_TRUE(board->hasFocus());
    EXPECT_EQ(look(), unfocused);
    QTest::mouseClick(board->cellOf(7), Qt::LeftButton);
    EXPECT_EQ(events, (std::vector<int>{1, 1, 7}));
    const QImage clicked = look();
    before->setFocus();
    EXPECT_EQ(look(), clicked);

    // An arrow after a click brings the cursor back, from the number clicked.
    board->setFocus(Qt::MouseFocusReason);
    // The click hid the cursor but also moved it to 7, so R leads to 8 and not to 2.
    press("R");
    EXPECT_EQ(board->cursorNumber(), 8);
    EXPECT_NE(look(), clicked);
    EXPECT_GE(ringContrast(8), ui::kMinContrast);
}

// The number under the cursor is the focus, as the board's focus child and by its own state, only
// while the board has the keyboard focus.
TEST_F(KeyBoard, TheCursorsNumberIsTheFocusOnlyWhileTheBoardHasIt)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(board);
    // Asks all 90 numbers, so one that kept its focused state after the cursor had moved on would
    // show as a second entry.
    auto focusedNumbers = [this] {
        QStringList focused;
        for (int n = 1; n <= 90; ++n)
            if (number(n)->state().focused)
                focused << QString::number(n);
        return focused;
    };
    EXPECT_EQ(focusedNumbers(), QStringList());
    EXPECT_EQ(a->focusChild(), nullptr);

    tabIn();
    press("D");
    EXPECT_EQ(focusedNumbers(), QStringList{QStringLiteral("11")});
    EXPECT_EQ(a->focusChild(), number(11));

    before->setFocus(Qt::BacktabFocusReason);
    EXPECT_EQ(focusedNumbers(), QStringList());
    EXPECT_EQ(a->focusChild(), nullptr);
}

TEST_F(KeyBoard, NumbersAreCheckBoxesThatFollowThePicks)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(board);
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->text(QAccessible::Name).isEmpty());
    EXPECT_TRUE(a->state().focusable);
    ASSERT_EQ(a->childCount(), 90);
    for (int n = 1; n <= 90; ++n) {
        QAccessibleInterface* c = number(n);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->text(QAccessible::Name), QString::number(n));
        EXPECT_EQ(c->role(), QAccessible::CheckBox);
        EXPECT_TRUE(c->state().checkable);
        EXPECT_FALSE(c->state().checked);
        EXPECT_EQ(a->indexOfChild(c), n - 1);
        EXPECT_EQ(c->parent(), a);
    }

    QTest::mouseClick(board->cellOf(12), Qt::LeftButton);
    EXPECT_TRUE(number(12)->state().checked);
    // The keyboard goes on from the number clicked.
    before->setFocus();
    tabIn();
    press("R ");
    EXPECT_TRUE(number(13)->state().checked);
    EXPECT_EQ(a->focusChild(), number(13));
    EXPECT_TRUE(number(13)->state().focused);
    QTest::mouseClick(board->cellOf(12), Qt::LeftButton);
    EXPECT_FALSE(number(12)->state().checked);

    // Each pick is told once, as a change of the number's checked state.
    const auto changes = a11y.checkedChanges();
    ASSERT_EQ(changes.size(), 3u);
    // changed.checked tells which part of the state changed, state.checked its value at the time
    // of the report, so 12 comes first as true and later as false.
    const std::vector<std::pair<QString, bool>> expected{{"12", true}, {"13", true}, {"12", false}};
    for (size_t i = 0; i < changes.size(); ++i) {
        EXPECT_TRUE(changes[i].changed.checked);
        EXPECT_EQ(changes[i].name, expected[i].first);
        EXPECT_EQ(changes[i].state.checked, expected[i].second);
    }

    // A press from the assistive technology toggles the number as a click does.
    number(45)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(events, (std::vector<int>{12, 13, 12, 45}));
    EXPECT_TRUE(number(45)->state().checked);
}
} // namespace
