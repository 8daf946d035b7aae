#include "controls/ctlNumSel.h"
#include "runtime/RtError.h"

#include <QTest>
#include <gtest/gtest.h>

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
    EXPECT_EQ(events, (std::vector<int>{42, 42}));
}

TEST_F(Board, CellsShowTheirState)
{
    const QLabel* c = board.cellOf(17);
    EXPECT_EQ(c->text(), QStringLiteral("17"));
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
    click(50); // cleared first
    events.clear();
    board.SetNumbersFromStr(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(board.NumbersToString(), QString::fromUtf8(GetParam().list));
    EXPECT_EQ(events, GetParam().events);
}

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
    board.SetOneNumber(90, true);
    board.SetOneNumber(2, true);
    EXPECT_EQ(board.NumbersToString(), QStringLiteral("2,90"));
    board.SetOneNumber(2, false);
    EXPECT_EQ(board.NumbersToString(), QStringLiteral("90"));
    EXPECT_TRUE(events.empty());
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
    board.setBackColor(0x0000FF);
    EXPECT_EQ(board.BackColor(), 0x0000FF);
    EXPECT_EQ(board.findChild<QWidget*>(QStringLiteral("pic1"))->palette().color(QPalette::Window), QColor(255, 0, 0));
}
