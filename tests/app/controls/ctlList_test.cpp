/*
 * Drives a ctlList with mouse clicks, key presses and direct calls, then checks its rows, check
 * states, signals and what it reports to accessibility. The fixtures show the list first, because
 * clicks are aimed at laid-out cells, and an Events recorder turns each signal it is connected to
 * into a string, so order and arguments are compared as one list. The list counts rows and columns
 * from 1 and keeps column 1 for the check marks, so a host's first column is 2; Qt indexes and the
 * accessible table count from 0, and the accessible table also leaves out hidden columns. The
 * later fixtures switch accessibility on before the list exists and read it through Qt's
 * accessible interfaces.
 */
#include "AccessibleScope.h"
#include "ControlsTestSupport.h"
#include "DevicePixels.h"
#include "controls/ctlList.h"
#include "ui/access/FocusRules.h"
#include "ui/widgets/GridViewAccessible.h"
#include "runtime/RtError.h"
#include "runtime/Yield.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeySequence>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

using controlstest::LogCapture;

namespace {

// Records the list's notifications as text, with the check count seen at each SelectionCheck.
struct Events {
    // Make the recorder after the setup whose signals don't matter: it hears nothing raised before
    // this point, and a test that compares the whole of `seen` relies on that. It keeps a
    // reference to the list, so the list must outlive it.
    explicit Events(ctlList& l)
    {
        QObject::connect(&l, &ctlList::ColumnClick, &ctx, [this](int c) { seen << QStringLiteral("ColumnClick(%1)").arg(c); });
        QObject::connect(&l, &ctlList::DblClick, &ctx, [this](int r, int c) { seen << QStringLiteral("DblClick(%1,%2)").arg(r).arg(c); });
        QObject::connect(&l, &ctlList::SelectionChange, &ctx,
                         [this](int r, int c) { seen << QStringLiteral("SelectionChange(%1,%2)").arg(r).arg(c); });
        QObject::connect(&l, &ctlList::SelectionCheck, &ctx, [this, &l](bool b, int r, int c) {
            // CheckedCount is read inside the handler, while the signal is being raised. Ticking
            // one row of an unticked list must therefore give "count=1"; a list that raised the
            // signal before updating its count would give "count=0" here.
            seen << QStringLiteral("SelectionCheck(%1,%2,%3) count=%4").arg(b ? "True" : "False").arg(r).arg(c).arg(l.CheckedCount());
        });
        QObject::connect(&l, &ctlList::ListRowAdd, &ctx, [this](int r) { seen << QStringLiteral("ListRowAdd(%1)").arg(r); });
        QObject::connect(&l, &ctlList::ListRowRemove, &ctx, [this](int r) { seen << QStringLiteral("ListRowRemove(%1)").arg(r); });
    }
    QObject ctx; // ends the connections with the recorder
    QStringList seen;
};

struct ListFixture : ::testing::Test {
    // The capture is declared before the list, so it is built first and destroyed last, and covers
    // the list's whole life. Showing the list and running the event loop once gives the grid a
    // real layout, which the pixel positions used for clicks depend on.
    ListFixture()
    {
        list.resize(400, 300);
        list.show();
        QApplication::processEvents();
    }
    // A check list with `rows` rows of two text columns.
    void fillCheckList(int rows)
    {
        // Rows are written by number from 1, so the list has to be empty when this is called. Each
        // row can be recognised after a removal or a sort: row 3 has item data 30 and the text "3"
        // in column 2, while column 3 stays empty.
        list.setCheckList(true);
        list.setHeader(QStringLiteral("A,B"), QStringLiteral("100,100"));
        for (int r = 1; r <= rows; ++r) {
            list.AddRow(r * 10);
            list.cell(r, 2).setText(QString::number(r));
        }
    }
    // Turns the list's 1-based cell into a Qt index, so (3, 1) becomes index (2, 0), and returns
    // the middle of its rectangle in viewport coordinates. The cell must be visible: a hidden
    // column has no area to point at.
    QPoint centre(int row, int col)
    {
        return list.grid()->visualRect(list.grid()->grid()->index(row - 1, col - 1)).center();
    }
    // The event goes to the viewport, since Qt's item views take mouse input there and `centre`
    // gives coordinates relative to it.
    void click(int row, int col) { QTest::mouseClick(list.grid()->viewport(), Qt::LeftButton, {}, centre(row, col)); }

    LogCapture capture;
    ctlList list;
};

} // namespace

TEST_F(ListFixture, HeaderBuildsCheckColumnAndHostColumns)
{
    list.setCheckList(true);
    // Three names give four columns because the check column comes first with its own width of 30.
    // The grid checks further down use Qt's numbering: hidden column 3 is the list's column 4,
    // dtFormat with width 0, and column 2 is ESTRAZIONE with 200.
    list.setHeader(QStringLiteral("N.,ESTRAZIONE,dtFormat"), QStringLiteral("35,200,0"));
    ASSERT_EQ(list.Columns(), 4);
    EXPECT_EQ(list.ColumnWidth(1), 30);
    EXPECT_EQ(list.ColumnWidth(2), 35);
    EXPECT_EQ(list.ColumnWidth(3), 200);
    EXPECT_EQ(list.ColumnWidth(4), 0);
    EXPECT_TRUE(list.ColumnFixedWidth(1));
    EXPECT_FALSE(list.ColumnFixedWidth(2));
    EXPECT_EQ(list.ColumnHeader(1), QString());
    EXPECT_EQ(list.ColumnHeader(3), QStringLiteral("ESTRAZIONE"));
    EXPECT_EQ(list.grid()->grid()->column(1).headerIcon, list.iconIndex(QStringLiteral("CHKHEADER")));
    EXPECT_EQ(list.iconIndex(QStringLiteral("CHKHEADER")), 0);
    EXPECT_FALSE(list.grid()->isColumnHidden(0));
    EXPECT_TRUE(list.grid()->isColumnHidden(3)) << "a zero-width column is hidden";
    EXPECT_EQ(list.grid()->columnWidth(2), 200);
}

TEST_F(ListFixture, HeaderWithUnequalListsKeepsColumnsAndRows)
{
    list.setHeader(QStringLiteral("A,B"), QStringLiteral("50,60"));
    list.AddRow();
    // Three names against two sizes: the whole call has no effect. The list still has three
    // columns (the check column, A and B), its row survives, and no box is raised, unlike a size
    // that can't be read as a number.
    list.setHeader(QStringLiteral("X,Y,Z"), QStringLiteral("1,2"));
    EXPECT_EQ(list.Columns(), 3);
    EXPECT_EQ(list.Rows(), 1);
    EXPECT_EQ(list.ColumnHeader(2), QStringLiteral("A"));
    EXPECT_TRUE(capture.boxes.empty());
}

TEST_F(ListFixture, BadSizeIsLoggedAndKeepsEarlierColumns)
{
    // Columns are built one by one and not rolled back on failure. A is added with width 50, then
    // "x" fails to convert, so neither B nor C appears. The failure gives one log record and one
    // error box rather than an exception reaching the caller.
    list.setHeader(QStringLiteral("A,B,C"), QStringLiteral("50,x,70"));
    EXPECT_EQ(list.Columns(), 2) << "the check column and A";
    EXPECT_EQ(capture.records(), 1);
    EXPECT_TRUE(capture.log().contains(QStringLiteral("- Procedura: ctlList.SetHeader()")));
    ASSERT_EQ(capture.boxes.size(), 1u);
    EXPECT_EQ(capture.boxes[0].kind, rt::BoxKind::Error);
}

TEST_F(ListFixture, ClickingTheCheckCellTogglesWithCountAlreadyUpdated)
{
    fillCheckList(5);
    Events ev(list);
    click(3, 1);
    EXPECT_EQ(list.CheckedCount(), 1);
    EXPECT_TRUE(list.RowChecked(3));
    EXPECT_EQ(list.cell(3, 1).iconIndex(), list.iconIndex(QStringLiteral("CHECK")));
    click(3, 1);
    EXPECT_EQ(list.CheckedCount(), 0);
    EXPECT_FALSE(list.RowChecked(3));
    EXPECT_EQ(list.cell(3, 1).iconIndex(), list.iconIndex(QStringLiteral("UNCHECK")));
    // The filter drops any selection signals the two clicks raise, leaving the check signals in
    // order. The first click must report True with a count of 1, the second False with a count of
    // 0.
    const QStringList checks = ev.seen.filter(QStringLiteral("SelectionCheck"));
    EXPECT_EQ(checks, QStringList({QStringLiteral("SelectionCheck(True,3,1) count=1"),
                                   QStringLiteral("SelectionCheck(False,3,1) count=0")}));
    EXPECT_FALSE(list.grid()->isEditing()) << "the grid's edit is always refused";
}

TEST_F(ListFixture, ClickOnAnotherColumnTogglesNothing)
{
    fillCheckList(3);
    Events ev(list);
    // The whole recording is compared at the end, so a click beside the check column has to raise
    // exactly one SelectionChange and nothing else.
    click(2, 2);
    EXPECT_EQ(list.CheckedCount(), 0);
    EXPECT_TRUE(ev.seen.filter(QStringLiteral("SelectionCheck")).isEmpty());
    EXPECT_FALSE(list.grid()->isEditing());
    EXPECT_EQ(ev.seen, QStringList({QStringLiteral("SelectionChange(2,2)")}));
}

TEST_F(ListFixture, DoubleClickPerMode)
{
    // With no row selected there is nothing to open: on an empty list, and below the rows.
    list.setCheckList(true);
    list.setHeader(QStringLiteral("A,B"), QStringLiteral("100,100"));
    // A point five pixels above the bottom of the viewport, which three rows don't reach, so the
    // double click lands on empty space in both rounds of the loop.
    const QPoint below(list.grid()->viewport()->width() / 2, list.grid()->viewport()->height() - 5);
    for (int rows : {0, 3}) {
        // Starts after the rows already there: the first round adds none and tests the empty list,
        // the second adds rows 1 to 3.
        for (int r = list.Rows() + 1; r <= rows; ++r) {
            list.AddRow(r * 10);
            list.cell(r, 2).setText(QString::number(r));
        }
        ASSERT_EQ(list.SelectedRow(), 0) << rows;
        Events ev(list);
        QTest::mouseDClick(list.grid()->viewport(), Qt::LeftButton, {}, below);
        EXPECT_EQ(ev.seen.filter(QStringLiteral("DblClick")), QStringList()) << rows << " rows";
        EXPECT_EQ(list.SelectedRow(), 0) << rows;
    }
    // fillCheckList writes its texts from row 1, so the three rows added above have to go first.
    list.Clear();
    fillCheckList(3);
    {
        Events ev(list);
        // On a check list a double click on the check column is not an open, so no DblClick may
        // arrive. The other columns do open their row, as the loop below shows for each row at
        // column 3.
        QTest::mouseDClick(list.grid()->viewport(), Qt::LeftButton, {}, centre(2, 1));
        EXPECT_TRUE(ev.seen.filter(QStringLiteral("DblClick")).isEmpty());
        // Every row opens, the first and the last too.
        QStringList opened;
        for (int r = 1; r <= list.Rows(); ++r) {
            QTest::mouseDClick(list.grid()->viewport(), Qt::LeftButton, {}, centre(r, 3));
            opened << QStringLiteral("DblClick(%1,3)").arg(r);
        }
        EXPECT_EQ(ev.seen.filter(QStringLiteral("DblClick")), opened);
    }
    list.setCheckList(false);
    // Leaving check mode sets column 1 to width 0 and hides it, so both the width and the
    // visibility must be restored before there is a cell to click. The same double click that was
    // silent in check mode now reports DblClick(1,1).
    list.setColumnWidth(1, 30);
    list.grid()->grid()->setColumnVisible(1, true);
    Events ev(list);
    QTest::mouseDClick(list.grid()->viewport(), Qt::LeftButton, {}, centre(1, 1));
    EXPECT_EQ(ev.seen.filter(QStringLiteral("DblClick")), QStringList({QStringLiteral("DblClick(1,1)")}));
}

TEST_F(ListFixture, RemoveRowRebuildsChecksFromIcons)
{
    fillCheckList(5);
    click(2, 1);
    click(4, 1);
    Events ev(list);
    // Rows 2 and 4 are ticked. Removing row 2 moves the old row 4 up to 3, and its tick must move
    // with it, so the count falls from 2 to 1. No SelectionCheck is raised for the tick that is
    // lost: the host hears only ListRowRemove(2).
    list.RemoveRow(2);
    EXPECT_EQ(list.Rows(), 4);
    EXPECT_TRUE(list.RowChecked(3));
    EXPECT_FALSE(list.RowChecked(2));
    EXPECT_EQ(list.CheckedCount(), 1);
    EXPECT_EQ(list.cell(3, 2).text(), QStringLiteral("4"));
    EXPECT_EQ(ev.seen, QStringList({QStringLiteral("ListRowRemove(2)")}));
}

TEST_F(ListFixture, RemoveRowIsNotReenteredFromItsYields)
{
    fillCheckList(5);
    click(5, 1);
    int yields = 0;
    // RemoveRow yields while it works, and this handler uses the first yield to ask for a second
    // removal. If the nested call were carried out, two of the five rows would go and 3 would be
    // left; the expected 4 shows it is dropped, not queued for later.
    rt::setYieldHandler([&] {
        // A second delete click arriving while the first rebuild runs.
        if (++yields == 1)
            list.RemoveRow(1);
    });
    // The handler is global and refers to locals of this test. The guard takes it away even if the
    // test is left early, so later tests can't call into a frame that has ended.
    auto restore = qScopeGuard([] { rt::setYieldHandler({}); });
    list.RemoveRow(2);
    EXPECT_EQ(list.Rows(), 4) << "the nested removal was ignored";
    EXPECT_EQ(list.CheckedCount(), 1);
    EXPECT_TRUE(list.RowChecked(4));
    rt::setYieldHandler({});
    list.RemoveRow(1);
    EXPECT_EQ(list.Rows(), 3) << "a later removal works again";
    EXPECT_TRUE(list.RowChecked(3));
}

TEST_F(ListFixture, CheckAllUncheckAllAndClearKeepTheCount)
{
    fillCheckList(4);
    // CheckAll must hand back the redraw setting it found. With redraw off beforehand, switching
    // it on unconditionally at the end would repaint a list its host is still filling.
    list.setRedraw(false);
    list.CheckAll();
    EXPECT_FALSE(list.grid()->redraw()) << "the host's redraw-off survives";
    EXPECT_EQ(list.CheckedCount(), 4);
    for (int r = 1; r <= 4; ++r)
        EXPECT_TRUE(list.RowChecked(r));
    list.UnCheckAll();
    EXPECT_EQ(list.CheckedCount(), 0);
    EXPECT_EQ(list.cell(2, 1).iconIndex(), list.iconIndex(QStringLiteral("UNCHECK")));
    list.setRedraw(true);
    list.CheckAll();
    // Recording starts after the ticking, so just the two clears are heard. Each reports
    // ListRowRemove(-1), where -1 is no single row but the whole list. Clear() keeps the three
    // columns, and Clear(true) removes them as well; the second one raises its signal even though
    // no rows were left.
    Events ev(list);
    list.Clear();
    EXPECT_EQ(list.CheckedCount(), 0);
    EXPECT_EQ(list.Rows(), 0);
    EXPECT_EQ(list.Columns(), 3);
    EXPECT_FALSE(list.RowChecked(1));
    list.Clear(true);
    EXPECT_EQ(list.Columns(), 0);
    EXPECT_EQ(ev.seen, QStringList({QStringLiteral("ListRowRemove(-1)"), QStringLiteral("ListRowRemove(-1)")}));
}

TEST_F(ListFixture, CheckModeResetsEveryRow)
{
    list.setHeader(QStringLiteral("A"), QStringLiteral("100"));
    for (int r = 0; r < 3; ++r)
        list.AddRow();
    // Ticked while the list is still a plain one. Switching check mode on must discard this state
    // and give each row the unticked picture, so nothing set earlier turns up as a tick. Switching
    // it off removes the picture too, leaving icon index -1.
    list.setRowChecked(2, true);
    list.setCheckList(true);
    EXPECT_EQ(list.CheckedCount(), 0);
    EXPECT_EQ(list.ColumnWidth(1), 30);
    for (int r = 1; r <= 3; ++r) {
        EXPECT_FALSE(list.RowChecked(r));
        EXPECT_EQ(list.cell(r, 1).iconIndex(), list.iconIndex(QStringLiteral("UNCHECK")));
    }
    list.setCheckList(false);
    EXPECT_EQ(list.ColumnWidth(1), 0);
    EXPECT_TRUE(list.grid()->isColumnHidden(0));
    EXPECT_EQ(list.cell(1, 1).iconIndex(), -1);
    EXPECT_FALSE(list.RowChecked(0));
}

TEST_F(ListFixture, AddRowRaisesItsEventAndStartsUnchecked)
{
    list.setCheckList(true);
    list.setHeader(QStringLiteral("A"), QStringLiteral("100"));
    // Recording starts after the header is set, so it holds the two additions alone. A row added
    // without an argument gets item data 0, and both start unticked, with the picture to match.
    Events ev(list);
    list.AddRow(77);
    list.AddRow();
    EXPECT_EQ(ev.seen, QStringList({QStringLiteral("ListRowAdd(1)"), QStringLiteral("ListRowAdd(2)")}));
    EXPECT_EQ(list.RowItemData(1), 77);
    EXPECT_EQ(list.RowItemData(2), 0);
    EXPECT_EQ(list.cell(2, 1).iconIndex(), list.iconIndex(QStringLiteral("UNCHECK")));
    EXPECT_FALSE(list.RowChecked(2));
}

TEST_F(ListFixture, RowCheckedOnEmptyListAndOutOfRange)
{
    list.setHeader(QStringLiteral("A"), QStringLiteral("100"));
    EXPECT_FALSE(list.RowChecked(0));
    EXPECT_FALSE(list.RowChecked(3));
    list.AddRow();
    // Check states are kept apart from the grid's rows, and AddRow makes both. Setting the count
    // to 3 gives the grid two more rows but no states for them, so asking about row 3 throws,
    // whereas on an empty list the same question simply gives false.
    list.setRows(3); // the row count written directly has no check states
    EXPECT_THROW(list.RowChecked(3), RtError);
}

TEST_F(ListFixture, UpAndDownStepOneRowEach)
{
    list.setHeader(QStringLiteral("A"), QStringLiteral("100"));
    for (int r = 0; r < 3; ++r)
        list.AddRow();
    list.grid()->setFocus();
    Events ev(list);
    // Nothing is selected yet, so the first Down goes to row 1. Of the five key presses three
    // move: Up on row 1 and the last Down on row 3 stay put and raise no signal, which leaves
    // SelectionChange for rows 1, 2 and 3.
    QTest::keyClick(list.grid(), Qt::Key_Down);
    EXPECT_EQ(list.SelectedRow(), 1);
    QTest::keyClick(list.grid(), Qt::Key_Up);
    EXPECT_EQ(list.SelectedRow(), 1) << "Up on row 1 does nothing";
    QTest::keyClick(list.grid(), Qt::Key_Down);
    QTest::keyClick(list.grid(), Qt::Key_Down);
    QTest::keyClick(list.grid(), Qt::Key_Down);
    EXPECT_EQ(list.SelectedRow(), 3) << "Down on the last row does nothing";
    EXPECT_EQ(ev.seen, QStringList({QStringLiteral("SelectionChange(1,1)"), QStringLiteral("SelectionChange(2,1)"),
                                    QStringLiteral("SelectionChange(3,1)")}));
}

// Every key that moves the grid's cursor tells the host of one pick, the row it reaches; a host
// that turns the pick down (a read refused) has the list back on the row it left, highlighted. A
// modifier pressed alone moves nothing and is no pick; nor is Tab.
TEST_F(ListFixture, OneKeyIsOnePick)
{
    // Forty rows are more than the 300 pixel high list can show, and starting from row 20 leaves
    // room for the page keys to move in both directions.
    fillCheckList(40);
    list.grid()->setFocus();
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int to; // the row reached from row 20; 0: another row, as far as a page reaches
    } keys[] = {
        {"PageDown", Qt::Key_PageDown, {}, 0},
        {"PageUp", Qt::Key_PageUp, {}, 0},
        {"End", Qt::Key_End, {}, 40},
        {"Home", Qt::Key_Home, {}, 1},
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, 40},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, 1},
        {"Shift+PageDown", Qt::Key_PageDown, Qt::ShiftModifier, 0},
        {"Ctrl+PageDown", Qt::Key_PageDown, Qt::ControlModifier, 0},
        {"Right", Qt::Key_Right, {}, 20},
        {"Left", Qt::Key_Left, {}, 20},
    };
    // The accepting pass runs first. In the refusing pass a handler puts the cursor back from
    // inside SelectionChange, and putting it back must not raise a second signal: the recorder
    // still has to hold exactly one entry.
    for (const bool refused : {false, true}) {
        QObject ctx;
        if (refused)
            QObject::connect(&list, &ctlList::SelectionChange, &ctx, [this] { list.grid()->putBackUserMove(); });
        for (const auto& k : keys) {
            SCOPED_TRACE(std::string(k.what) + (refused ? " refused" : ""));
            // Selecting from code raises no signal, so each key starts from row 20 with an empty
            // recording. Left and Right stay on row 20 and still count as one pick, since the
            // cursor's column changes.
            list.setCellSelected(20, 2);
            const int before = list.SelectedRow();
            Events ev(list);
            // Sent with no text: the test library has none for Backtab.
            QTest::sendKeyEvent(QTest::Click, list.grid(), k.key, QString(), k.mods);
            ASSERT_EQ(ev.seen.size(), 1) << ev.seen.join(u' ').toStdString();
            if (refused) {
                EXPECT_EQ(list.SelectedRow(), before);
                EXPECT_TRUE(list.grid()->cellSelected(before, 2)) << "the row left is highlighted again";
                // The grid's current index counts from 0, so a return to row 20 reads as 19. The
                // cursor is checked as well as the selection because the next key moves from the
                // cursor.
                EXPECT_EQ(list.grid()->currentIndex().row(), before - 1);
                continue;
            }
            EXPECT_EQ(ev.seen[0], QStringLiteral("SelectionChange(%1,%2)").arg(list.SelectedRow()).arg(list.SelectedCol()));
            if (k.to != 0)
                EXPECT_EQ(list.SelectedRow(), k.to);
            else
                EXPECT_NE(list.SelectedRow(), before);
        }
    }
    // The modifiers alone pick nothing; nor do Tab and Shift+Tab, which leave the list for the
    // window's next control and never move from cell to cell.
    const std::pair<Qt::Key, Qt::KeyboardModifiers> none[] = {
        {Qt::Key_Shift, {}}, {Qt::Key_Control, {}}, {Qt::Key_Alt, {}}, {Qt::Key_AltGr, {}},
        {Qt::Key_Meta, {}},  {Qt::Key_Tab, {}},     {Qt::Key_Backtab, Qt::ShiftModifier}};
    for (const auto& [k, mods] : none) {
        SCOPED_TRACE(QKeySequence(k).toString().toStdString());
        list.setCellSelected(20, 2);
        Events ev(list);
        // The key is sent to the grid itself, whichever widget has the focus by then, so a Tab
        // that moves the focus on does not spoil the Backtab that follows it. The current column 1
        // checked below is the list's column 2, where the cursor was placed.
        QTest::sendKeyEvent(QTest::Click, list.grid(), k, QString(), mods);
        EXPECT_EQ(ev.seen, QStringList());
        EXPECT_EQ(list.SelectedRow(), 20);
        EXPECT_EQ(list.grid()->currentIndex().column(), 1);
    }
}

// Before any pick (the list just filled, no cursor) Home and End reach the first and the last row,
// with one pick.
TEST_F(ListFixture, HomeAndEndWithNothingPickedReachTheFirstAndLastRow)
{
    fillCheckList(40);
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int to;
    } keys[] = {
        {"End", Qt::Key_End, {}, 40},
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, 40},
        {"Home", Qt::Key_Home, {}, 1},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, 1},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.what);
        // Each round has to start with no cursor at all, otherwise it would start from the row the
        // key before it reached. The assertion below confirms that the grid's current index is
        // cleared along with the selection.
        list.grid()->clearSelection();
        list.grid()->setFocus();
        ASSERT_FALSE(list.grid()->currentIndex().isValid());
        Events ev(list);
        QTest::keyClick(list.grid(), k.key, k.mods);
        EXPECT_EQ(list.SelectedRow(), k.to);
        // The column is taken from the list itself, so the test fixes the row reached and the
        // single signal, not the column the cursor lands in.
        EXPECT_EQ(ev.seen, QStringList{QStringLiteral("SelectionChange(%1,%2)").arg(k.to).arg(list.SelectedCol())});
    }
}

TEST_F(ListFixture, KeysDoNothingOnOneRowOrWithRedrawOff)
{
    list.setHeader(QStringLiteral("A"), QStringLiteral("100"));
    list.AddRow();
    Events ev(list);
    // With a single row Down does not even select it, although on a longer list the first Down
    // picks row 1. A second row is then added and redraw switched off, which blocks the key for a
    // different reason. The one signal recorded is the addition of that second row.
    QTest::keyClick(list.grid(), Qt::Key_Down);
    EXPECT_EQ(list.SelectedRow(), 0);
    list.AddRow();
    list.setRedraw(false);
    QTest::keyClick(list.grid(), Qt::Key_Down);
    EXPECT_EQ(list.SelectedRow(), 0);
    EXPECT_EQ(ev.seen, QStringList({QStringLiteral("ListRowAdd(2)")}));
}

TEST_F(ListFixture, AutoFitWithAndWithoutScrollBar)
{
    list.resize(400, 300);
    list.setHeader(QStringLiteral("A,B,C"), QStringLiteral("100,100,100"));
    ASSERT_EQ(list.grid()->width(), 400);
    // The column takes what the others leave. Of the 400 pixels 4 are not available, and the two
    // other visible columns use 200, which gives 196; the hidden check column adds nothing. The 30
    // rows further down bring a vertical scroll bar, and the result is 16 less, 180.
    list.AutoFitColumn(3);
    EXPECT_EQ(list.ColumnWidth(3), 196);
    // Back to the starting width, so the second fit can't pass merely by keeping the first one's
    // result.
    list.setColumnWidth(3, 100);
    for (int r = 0; r < 30; ++r)
        list.AddRow();
    list.AutoFitColumn(3);
    EXPECT_EQ(list.ColumnWidth(3), 180);
}

TEST_F(ListFixture, AutoFitRunsAgainWhenRedrawComesBackOn)
{
    list.setHeader(QStringLiteral("A,B"), QStringLiteral("100,100"));
    list.AutoFitColumn(2);
    EXPECT_EQ(list.ColumnWidth(2), 396 - 100);
    // The list remembers which column was fitted. Widening column 3 to 150 while redraw is off
    // leaves column 2 to be fitted again when redraw returns: 396 - 150 = 246 instead of the
    // earlier 296, without another call to AutoFitColumn.
    list.setRedraw(false);
    list.setColumnWidth(3, 150);
    list.setRedraw(true);
    EXPECT_EQ(list.ColumnWidth(2), 396 - 150);
    EXPECT_TRUE(list.grid()->isVisible());
}

TEST_F(ListFixture, HeaderClickReachesTheHost)
{
    list.setHeader(QStringLiteral("A,B"), QStringLiteral("100,100"));
    list.setHeaderButtons(true);
    list.AddRow();
    Events ev(list);
    QHeaderView* h = list.grid()->horizontalHeader();
    // Header sections count from 0 and section 0 is the hidden check column, so section 2 is the
    // one titled B. Five pixels inside its left edge is a click on the list's column 3, the number
    // the signal must carry.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(2) + 5, 5));
    EXPECT_EQ(ev.seen, QStringList({QStringLiteral("ColumnClick(3)")}));
}

namespace {
// One sort to run: `cells` are the texts in the order they are added, `sorted` the order expected
// afterwards. `order` is 1 for ascending and 2 for descending, as the expected lists show, and
// `type` is the sort type given to the column.
struct SortCase {
    const char* name;
    int type;
    int order;
    QStringList cells;
    QStringList sorted;
};
} // namespace

class ListSort : public ListFixture, public ::testing::WithParamInterface<SortCase> {};

TEST_P(ListSort, SortsByTheColumnsSortType)
{
    const SortCase& c = GetParam();
    list.setHeader(QStringLiteral("V,Id"), QStringLiteral("100,50"));
    for (int i = 0; i < c.cells.size(); ++i) {
        // The item data is the text's position in `cells`, which lets the last loop prove that
        // whole rows moved. In the "numeric" case -1 is added with item data 3 and ends in row 1,
        // where RowItemData must still be 3.
        list.AddRow(i);
        list.cell(i + 1, 2).setText(c.cells[i]);
    }
    list.setColumnSortType(2, c.type);
    ui::GridSortObject& so = list.SortObject();
    so.Clear();
    // AddColumn returns the position of the new key, and that position, not the column number, is
    // what KeyAt takes. The key carries its own sort type, so the column's type has to be copied
    // into it for the sort to use it.
    const int k = so.AddColumn(2);
    so.KeyAt(k).order = c.order;
    so.KeyAt(k).type = list.ColumnSortType(2);
    list.Sort();
    QStringList got;
    for (int r = 1; r <= list.Rows(); ++r)
        got << list.cell(r, 2).text();
    EXPECT_EQ(got, c.sorted);
    // Item data travels with its row.
    for (int r = 1; r <= list.Rows(); ++r)
        EXPECT_EQ(list.cell(r, 2).text(), c.cells[list.RowItemData(r)]);
}

// The cases are picked so that a wrong comparison shows. As text "100" comes before "9", as
// numbers after it. 02/01/2020 precedes 15/12/2019 as text but follows it as a date. In the
// descending numeric case "N.P.", which is no number, still ends last. Plain numbers in a date
// column go by value: 3, 12, 101. The names are letters only because GoogleTest builds the test
// names from them.
INSTANTIATE_TEST_SUITE_P(
    Types, ListSort,
    ::testing::Values(
        SortCase{"numeric", 100, 1, {"10", "9", "100", "-1"}, {"-1", "9", "10", "100"}},
        SortCase{"numericDesc", 100, 2, {"10", "9", "100", "N.P."}, {"100", "10", "9", "N.P."}},
        SortCase{"text", 102, 1, {"10", "9", "100", "b", "A"}, {"10", "100", "9", "A", "b"}},
        SortCase{"date", 200, 1, {"02/01/2020", "15/12/2019", "03/01/2020"}, {"15/12/2019", "02/01/2020", "03/01/2020"}},
        SortCase{"dateDesc", 200, 2, {"02/01/2020", "15/12/2019", "03/01/2020"}, {"03/01/2020", "02/01/2020", "15/12/2019"}},
        SortCase{"contestNumbersInDateColumn", 200, 1, {"12", "3", "101"}, {"3", "12", "101"}}),
    [](const ::testing::TestParamInfo<SortCase>& i) { return std::string(i.param.name); });

TEST_F(ListFixture, SortByIconPutsCheckedRowsTogether)
{
    fillCheckList(4);
    click(3, 1);
    ui::GridSortObject& so = list.SortObject();
    so.Clear();
    // Type 300 sorts by the cell's icon, not its text. The order is left at its default, which the
    // result shows to be ascending: the icons 5, 5, 6, 5 of rows 1 to 4 put the ticked row 3 last.
    so.KeyAt(so.AddColumn(1)).type = 300;
    list.Sort();
    // CHECK (index 6) sorts after UNCHECK (index 5) ascending; the order is stable otherwise.
    QStringList got;
    for (int r = 1; r <= 4; ++r)
        got << list.cell(r, 2).text();
    EXPECT_EQ(got, QStringList({"1", "2", "4", "3"}));
    EXPECT_EQ(list.cell(4, 1).iconIndex(), list.iconIndex(QStringLiteral("CHECK")));
}

TEST_F(ListFixture, TagsAndSelectionPassThrough)
{
    list.setHeader(QStringLiteral("A,B"), QStringLiteral("100,100"));
    list.AddRow();
    list.AddRow();
    list.setColumnTag(2, QStringLiteral("DESC"));
    EXPECT_EQ(list.ColumnTag(2), QStringLiteral("DESC"));
    Events ev(list);
    list.setCellSelected(2, 3, true);
    EXPECT_EQ(list.SelectedRow(), 2);
    EXPECT_EQ(list.SelectedCol(), 3);
    EXPECT_EQ(list.SelectionCount(), 1);
    // The position within the selection counts from 1 too: the first and only selected row is row
    // 2.
    EXPECT_EQ(list.SelectedRowByIndex(1), 2);
    EXPECT_TRUE(list.CellSelected(2, 3));
    EXPECT_FALSE(list.CellSelected(9, 9)) << "a failing grid read gives False";
    list.setCellSelected(9, 9); // ignored
    EXPECT_TRUE(ev.seen.isEmpty()) << "selecting from code raises nothing";
}

TEST_F(ListFixture, RemoveAllCheckedAndSelected)
{
    fillCheckList(5);
    click(2, 1);
    click(5, 1);
    // The two bulk removals belong to opposite modes, and each returns false and removes nothing
    // in the other's mode. On the check list rows 2 and 5 go, leaving 1, 3 and 4; on the plain
    // list the selected second row, "3", goes next, which puts "4" in row 2.
    EXPECT_FALSE(list.RemoveAllSelected()) << "refused on a check list";
    EXPECT_TRUE(list.RemoveAllChecked());
    EXPECT_EQ(list.Rows(), 3);
    EXPECT_EQ(list.CheckedCount(), 0);
    QStringList left;
    for (int r = 1; r <= 3; ++r)
        left << list.cell(r, 2).text();
    EXPECT_EQ(left, QStringList({"1", "3", "4"}));
    list.setCheckList(false);
    EXPECT_FALSE(list.RemoveAllChecked());
    list.setCellSelected(2, 2);
    EXPECT_TRUE(list.RemoveAllSelected());
    EXPECT_EQ(list.Rows(), 2);
    EXPECT_EQ(list.cell(2, 2).text(), QStringLiteral("4"));
}

TEST_F(ListFixture, SelectionChangeSeesTheRowAlreadySelected)
{
    fillCheckList(4);
    QStringList seen;
    QObject ctx;
    QObject::connect(&list, &ctlList::SelectionChange, &ctx, [&](int r, int c) {
        // The selection is read inside the handler, as a host would do to load the picked row. If
        // the signal came before the selection moved, the second entry would show the old 3,2
        // beside the new 1,3. The Down at the end also shows that the column is kept, from 1,3 to
        // 2,3.
        seen << QStringLiteral("%1,%2 selected=%3,%4").arg(r).arg(c).arg(list.SelectedRow()).arg(list.SelectedCol());
    });
    click(3, 2);
    click(1, 3);
    list.grid()->setFocus();
    QTest::keyClick(list.grid(), Qt::Key_Down);
    EXPECT_EQ(seen, QStringList({QStringLiteral("3,2 selected=3,2"), QStringLiteral("1,3 selected=1,3"),
                                 QStringLiteral("2,3 selected=2,3")}));
}

TEST_F(ListFixture, SetRowCheckedKeepsTheCountAndThePicture)
{
    fillCheckList(4);
    const int checkIcon = list.iconIndex(QStringLiteral("CHECK"));
    const int uncheckIcon = list.iconIndex(QStringLiteral("UNCHECK"));
    struct Step {
        int row;
        bool checked;
        int count;
    };
    // Setting a row twice counts it once; unchecking an unchecked row changes nothing.
    const Step steps[] = {{2, true, 1}, {2, true, 1}, {4, true, 2}, {2, false, 1}, {3, false, 1}};
    for (const Step& s : steps) {
        list.setRowChecked(s.row, s.checked);
        EXPECT_EQ(list.RowChecked(s.row), s.checked) << s.row;
        EXPECT_EQ(list.CheckedCount(), s.count) << s.row;
        EXPECT_EQ(list.grid()->grid()->cellIcon(s.row, 1), s.checked ? checkIcon : uncheckIcon) << s.row;
    }
    // A click after it goes on from the same state.
    click(4, 1);
    EXPECT_FALSE(list.RowChecked(4));
    EXPECT_EQ(list.CheckedCount(), 0);
}

// ---- as assistive technologies see it ----

namespace {
using testsupport::AccessibleScope;

// A base and not a member, because C++ builds bases in the order they are listed: the scope is
// active before the next base makes its list, and is still there when that list is destroyed.
struct WithAccessibility {
    AccessibleScope a11y;
};

// Accessibility on before the list is made.
struct AccessibleList : WithAccessibility, ListFixture {
    // Gives null when the grid has no accessible interface, so a test asserts on it before use. Qt
    // owns the interface; callers must not delete it.
    QAccessibleTableInterface* table() const
    {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(list.grid());
        return a ? a->tableInterface() : nullptr;
    }
};

TEST_F(AccessibleList, ColumnsTheUserCannotSeeAreNotInTheTable)
{
    for (const bool checkList : {true, false}) {
        SCOPED_TRACE(checkList ? "check list" : "plain list");
        list.setCheckList(checkList);
        // As the draw list lays itself out: the last column is never seen.
        list.setHeader(QStringLiteral("N.,ESTRAZIONE,dtFormat"), QStringLiteral("35,100,0"));
        list.AddRow();
        list.cell(1, 2).setText(QStringLiteral("1"));
        list.cell(1, 3).setText(QStringLiteral("02/01/2025"));
        list.cell(1, 4).setText(QStringLiteral("2025-01-02"));
        QApplication::processEvents();

        QAccessibleTableInterface* t = table();
        ASSERT_NE(t, nullptr);
        // The accessible table has just the visible columns, numbered afresh. As a check list it
        // has three, the first without a title; as a plain list two, so its column 0 is then the
        // list's column 2. The dtFormat column, of width 0, is missing from both.
        const QStringList headers = checkList ? QStringList{QString(), "N.", "ESTRAZIONE"} : QStringList{"N.", "ESTRAZIONE"};
        ASSERT_EQ(t->columnCount(), headers.size());
        ASSERT_EQ(t->rowCount(), 1);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(list.grid());
        // One set of headers and one row of cells, hence twice the number of visible columns. The
        // headers are the first children and the cells follow: with three columns the cell at
        // column 1 is child 4.
        ASSERT_EQ(a->childCount(), 2 * int(headers.size()));
        for (int c = 0; c < int(headers.size()); ++c) {
            EXPECT_EQ(t->columnDescription(c), headers[c]);
            EXPECT_EQ(a->child(c)->role(), QAccessible::ColumnHeader);
            EXPECT_EQ(a->child(c)->text(QAccessible::Name), headers[c]);
            QAccessibleInterface* cell = t->cellAt(0, c);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(a->indexOfChild(cell), int(headers.size()) + c);
            EXPECT_EQ(cell->tableCellInterface()->columnIndex(), c);
            EXPECT_EQ(cell->tableCellInterface()->columnHeaderCells().value(0), a->child(c));
        }
        EXPECT_EQ(t->cellAt(0, int(headers.size()) - 1)->text(QAccessible::Name), QStringLiteral("02/01/2025"));
        EXPECT_EQ(t->cellAt(0, int(headers.size())), nullptr);
        // Drops the columns as well as the row, so the next round sets its header up on an empty
        // list.
        list.Clear(true);
    }
}

TEST_F(AccessibleList, TicksAreCheckedStatesOfTheirCells)
{
    fillCheckList(3);
    list.setRowChecked(2, true);
    click(1, 1);
    QApplication::processEvents();
    QAccessibleTableInterface* t = table();
    ASSERT_NE(t, nullptr);
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        const QAccessible::State tick = t->cellAt(r, 0)->state();
        EXPECT_TRUE(tick.checkable);
        // Rows 0 and 1 are ticked by different routes, row 1 by setRowChecked and row 0 by a
        // click, and both must show in the accessible state.
        EXPECT_EQ(tick.checked, r < 2);
        EXPECT_FALSE(t->cellAt(r, 1)->state().checkable);
    }
    click(1, 1);
    EXPECT_FALSE(t->cellAt(0, 0)->state().checked);

    // Each tick and untick is told as a change of its cell's checked state.
    const auto changes = a11y.checkedChanges();
    ASSERT_EQ(changes.size(), 3u);
    const std::vector<std::pair<int, bool>> expected{{1, true}, {0, true}, {0, false}};
    for (size_t i = 0; i < changes.size(); ++i) {
        // `changed` marks which state flag changed, while `state` holds its new value. That is why
        // `changed.checked` is true for the untick too, and the third entry differs from the
        // second in `state.checked` alone.
        EXPECT_TRUE(changes[i].changed.checked);
        EXPECT_EQ(changes[i].row, expected[i].first);
        EXPECT_EQ(changes[i].column, 0);
        EXPECT_EQ(changes[i].state.checked, expected[i].second);
    }

    list.CheckAll();
    for (int r = 0; r < 3; ++r)
        EXPECT_TRUE(t->cellAt(r, 0)->state().checked);
    list.setCheckList(false);
    // The same table interface goes on being used after the mode changes, so it must follow the
    // list instead of keeping the columns it began with. Its column 0 is now A, which has no tick.
    EXPECT_EQ(t->columnCount(), 2);
    EXPECT_FALSE(t->cellAt(0, 0)->state().checkable);
}

// A selected row names only the cells the user can see: none of a column hidden, nor of one of
// no width.
TEST_F(AccessibleList, TheSelectedCellsAreOnlyThoseTheUserSees)
{
    // A plain list hides its check column; the draw list's last column has no width.
    list.setHeader(QStringLiteral("N.,ESTRAZIONE,dtFormat"), QStringLiteral("35,100,0"));
    for (int r = 1; r <= 2; ++r) {
        list.AddRow();
        list.cell(r, 2).setText(QString::number(r));
        list.cell(r, 3).setText(QStringLiteral("0%1/01/2025").arg(r));
        list.cell(r, 4).setText(QStringLiteral("2025-01-0%1").arg(r));
    }
    ASSERT_TRUE(list.grid()->isColumnHidden(0));
    ASSERT_TRUE(list.grid()->isColumnHidden(3));
    list.setCellSelected(2, 2);
    // The precondition of this test: the view itself selects all four cells of the row, the two
    // hidden ones included. The accessible table has to filter them down to two.
    ASSERT_EQ(list.grid()->selectionModel()->selectedIndexes().size(), 4) << "the row, hidden columns and all";
    QAccessibleTableInterface* t = table();
    ASSERT_NE(t, nullptr);
    const QList<QAccessibleInterface*> cells = t->selectedCells();
    ASSERT_EQ(cells.size(), 2);
    EXPECT_EQ(t->selectedCellCount(), 2);
    QStringList names;
    for (QAccessibleInterface* cell : cells) {
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->tableCellInterface()->rowIndex(), 1);
        EXPECT_GE(cell->tableCellInterface()->columnIndex(), 0);
        names << cell->text(QAccessible::Name);
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("2"), QStringLiteral("02/01/2025")}));
}

// A point of the list names the cell under it, never one of a hidden or zero-width column: not
// where such a column lies, nor over a cell the view spans from one.
TEST_F(AccessibleList, APointNeverNamesACellOfAHiddenColumn)
{
    // The check column hidden, then A, B of no width, C.
    list.setHeader(QStringLiteral("A,B,C"), QStringLiteral("100,0,100"));
    list.AddRow();
    list.AddRow();
    for (int c = 2; c <= 4; ++c)
        list.cell(1, c).setText(QStringLiteral("r1c%1").arg(c));
    QApplication::processEvents();
    ui::GridView* g = list.grid();
    ASSERT_TRUE(g->isColumnHidden(0));
    ASSERT_TRUE(g->isColumnHidden(2));
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(g);
    ASSERT_NE(a, nullptr);
    const int y = g->rowViewportPosition(0) + g->rowHeight(0) / 2;
    // childAt takes screen coordinates, whereas the grid's positions are relative to its viewport.
    const auto at = [&](int x) { return g->viewport()->mapToGlobal(QPoint(x, y)); };
    // -2 stands for no hit, so the message below can print a column without dereferencing null.
    const auto columnOf = [](QAccessibleInterface* hit) { return hit ? hit->tableCellInterface()->columnIndex() : -2; };

    // Where the hidden columns lie: the cells beside them.
    QAccessibleInterface* left = a->childAt(at(0).x(), at(0).y());
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(columnOf(left), 0);
    EXPECT_EQ(left->text(QAccessible::Name), QStringLiteral("r1c2"));
    // The right edge of A. B has no width, so this one pixel is both where B lies and where C
    // begins, and the answer must be C: column 1 of the accessible table, column 4 of the list.
    const int b = g->columnViewportPosition(1) + g->columnWidth(1);
    QAccessibleInterface* right = a->childAt(at(b).x(), at(b).y());
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(columnOf(right), 1);
    EXPECT_EQ(right->text(QAccessible::Name), QStringLiteral("r1c4"));

    // Cells spanned from the hidden check column over A, and from B over C: the view puts the
    // point on the hidden column's cell, which is no cell of the table.
    g->setSpan(0, 0, 1, 2);
    g->setSpan(0, 2, 1, 2);
    for (const int column : {1, 3}) {
        SCOPED_TRACE(column);
        const int x = g->columnViewportPosition(column) + g->columnWidth(column) / 2;
        // Makes sure the spans have the effect the test needs: at the middle of the visible A and
        // C the view reports the hidden columns 0 and 2. The accessible answer must then be
        // nothing at all, not a neighbouring cell.
        ASSERT_TRUE(g->isColumnHidden(g->indexAt(QPoint(x, y)).column())) << "the view's own hit";
        QAccessibleInterface* hit = a->childAt(at(x).x(), at(x).y());
        EXPECT_EQ(hit, nullptr) << "column " << columnOf(hit);
    }
}

namespace {
// The draw list in a window with a button, the window active: the focus is on the list or not.
struct ListInAWindow : WithAccessibility, ::testing::Test {
    ListInAWindow()
    {
        window.resize(500, 400);
        button->setGeometry(0, 0, 100, 30);
        list->setGeometry(0, 40, 400, 300);
        list->setCheckList(true);
        list->setHeader(QStringLiteral("N.,ESTRAZIONE,dtFormat"), QStringLiteral("35,100,0"));
        window.show();
        window.activateWindow();
        // An EXPECT because GoogleTest's ASSERT macros return from the function, which they can't
        // do in a constructor. If the window doesn't become active the test goes on, with this
        // failure recorded.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Rows of draws as a search lists them: contest number, date, and the sort key unseen.
    void fill(int rows)
    {
        // Clearing first makes the numbering start at 1 on each call. The dates put a fixed 0
        // before the row number, so they are well formed for up to nine rows: row 2 holds "2",
        // "02/01/2025" and the unseen "2025-01-02".
        list->Clear();
        for (int r = 1; r <= rows; ++r) {
            list->AddRow();
            list->cell(r, 2).setText(QString::number(r));
            list->cell(r, 3).setText(QStringLiteral("0%1/01/2025").arg(r));
            list->cell(r, 4).setText(QStringLiteral("2025-01-0%1").arg(r));
        }
    }
    QAccessibleTableInterface* table() const
    {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(list->grid());
        return a ? a->tableInterface() : nullptr;
    }
    // The Focus news that name a cell of the list.
    std::vector<AccessibleScope::Event> cellFocus() const
    {
        std::vector<AccessibleScope::Event> out;
        // Events about the grid as a whole carry a negative row, so this keeps just the ones that
        // name a cell.
        for (const AccessibleScope::Event& e : a11y.of(QAccessible::Focus))
            if (e.row >= 0)
                out.push_back(e);
        return out;
    }

    LogCapture capture;
    QWidget window;
    // The window is the parent and deletes both children. The button is made before the list,
    // which also puts it first in Qt's tab order, so one Tab from the button reaches the list.
    QPushButton* button = new QPushButton(QStringLiteral("Elabora"), &window);
    ctlList* list = new ctlList(&window);
};
} // namespace

// The list's cursor is told as the focus only while the list has the keyboard focus: a search
// that fills the list and picks a row while the focus is on a button says nothing of it.
TEST_F(ListInAWindow, TheCursorIsTheFocusOnlyWhileTheListHasIt)
{
    button->setFocus();
    QApplication::processEvents();
    // Emptied after the pending events have run, so that the button's own focus event isn't
    // counted against the list.
    a11y.events.clear();
    fill(3);
    list->setCellSelected(2, 1);
    // Leaves the cursor on row 3 in the column set just before, which is cell (2, 0) for the
    // accessible table. The list says nothing about it now, but this is the cell that must be
    // announced once the focus arrives.
    list->grid()->setSelectedRow(3);
    QApplication::processEvents();
    EXPECT_TRUE(cellFocus().empty()) << cellFocus().front().name.toStdString();
    QAccessibleTableInterface* t = table();
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->cellAt(2, 0)->state().focused);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(list->grid())->focusChild(), nullptr);

    // The focus comes in: the grid, then the cell of its cursor.
    list->grid()->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_FALSE(cellFocus().empty());
    EXPECT_EQ(cellFocus().back().row, 2);
    EXPECT_EQ(cellFocus().back().column, 0);
    EXPECT_TRUE(cellFocus().back().state.focused);
    const auto focus = a11y.of(QAccessible::Focus);
    EXPECT_GE(focus.back().row, 0) << "the cell is told after the grid itself";
    EXPECT_TRUE(t->cellAt(2, 0)->state().focused);

    // A row picked by the program while the list has the focus is told.
    a11y.events.clear();
    list->setCellSelected(1, 1);
    ASSERT_EQ(cellFocus().size(), 1u);
    EXPECT_EQ(cellFocus()[0].row, 0);

    // And not once the focus went on.
    button->setFocus();
    QApplication::processEvents();
    a11y.events.clear();
    list->setCellSelected(2, 1);
    QApplication::processEvents();
    EXPECT_TRUE(cellFocus().empty());
}

// The draw list picks rows whole: the cursor's ring, reached by Tab, goes around the whole row
// (the tick, the number and the date), closed over the grid lines at the ratios a desktop's scale
// gives.
TEST_F(ListInAWindow, TheCursorsRingGoesAroundTheWholeRow)
{
    fill(3);
    list->grid()->setSelectedRow(2);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Tab);
    ASSERT_TRUE(list->grid()->hasFocus());
    // From the check cell to the date cell of row 2, the visible part of the row; the fourth
    // column has no width and adds nothing.
    const QRect row = list->grid()->cellRect(2, 1) | list->grid()->cellRect(2, 3);
    const QRgb ring = ui::blackOrWhiteOn({list->grid()->palette().color(QPalette::Active, QPalette::Highlight)}).rgb();
    // At 1.25 and 1.5 the edges of a cell may fall between device pixels, where rounding can open
    // a gap in the ring. The sides found broken are joined into a string, so an empty string means
    // a closed ring and a failure names the sides.
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
        const QImage img = testsupport::drawnAt(list->grid(), ratio);
        EXPECT_EQ(testsupport::brokenSides(img, testsupport::devicePixelsOf(row, ratio), ring).join(u' ').toStdString(), "")
            << "at ratio " << ratio;
    }
}

// A tick is a check box named by what it ticks: the draw of its row as the list shows it (or its
// column's title, where it has one), checked when ticked, with a toggle.
TEST_F(ListInAWindow, ATickIsACheckBoxNamedByItsRow)
{
    fill(2);
    list->setRowChecked(2, true);
    QAccessibleTableInterface* t = table();
    ASSERT_NE(t, nullptr);
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        QAccessibleInterface* tick = t->cellAt(r, 0);
        ASSERT_NE(tick, nullptr);
        EXPECT_EQ(tick->role(), QAccessible::CheckBox);
        // One argument fills both places: for r = 1 the name is "2, 02/01/2025". The unseen sort
        // key in the fourth column must not be read out as part of it.
        EXPECT_EQ(tick->text(QAccessible::Name), QStringLiteral("%1, 0%1/01/2025").arg(r + 1));
        EXPECT_TRUE(tick->state().checkable);
        EXPECT_EQ(tick->state().checked, r == 1);
        ASSERT_NE(tick->actionInterface(), nullptr);
        EXPECT_EQ(tick->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::toggleAction()});
        ASSERT_NE(tick->tableCellInterface(), nullptr) << "still a cell of the table";
        QAccessibleInterface* date = t->cellAt(r, 2);
        EXPECT_EQ(date->role(), QAccessible::Cell);
        EXPECT_EQ(date->actionInterface(), nullptr);
    }
    // A title on the check column takes the place of the name built from the row, so the tick is
    // then called the same in each row.
    list->grid()->grid()->setColumnHeader(1, QStringLiteral("Elimina"));
    EXPECT_EQ(t->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("Elimina"));
    list->setCheckList(false);
    EXPECT_EQ(t->cellAt(0, 0)->role(), QAccessible::Cell) << "no tick in a plain list";
}

// A screen reader's toggle ticks as Space does, through the list: one SelectionCheck, the count
// up to date, the change told. A disabled list ticks nothing.
TEST_F(ListInAWindow, TheToggleTicksAsSpaceDoes)
{
    fill(3);
    Events ev(*list);
    QAccessibleTableInterface* t = table();
    ASSERT_NE(t, nullptr);
    QAccessibleInterface* tick = t->cellAt(1, 0);
    // Accessible row 1 is the list's row 2. The action has to go through the list's own ticking
    // and not just change the accessible state, which is why the row, the signal with its count
    // and the announced change are all checked.
    tick->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(list->RowChecked(2));
    EXPECT_EQ(ev.seen, QStringList{QStringLiteral("SelectionCheck(True,2,1) count=1")});
    EXPECT_TRUE(tick->state().checked);
    const auto told = a11y.checkedChanges();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].row, 1);
    EXPECT_TRUE(told[0].state.checked);

    list->setenabled(false);
    ev.seen.clear();
    a11y.events.clear();
    // On the disabled list one ticked and one unticked row are tried, so neither unticking nor
    // ticking can get through unnoticed. The count stays at the 1 left by the first toggle.
    tick->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    t->cellAt(0, 0)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(list->RowChecked(2));
    EXPECT_FALSE(list->RowChecked(1));
    EXPECT_EQ(list->CheckedCount(), 1);
    EXPECT_EQ(ev.seen, QStringList{});
    EXPECT_TRUE(a11y.checkedChanges().empty());
}

// By keyboard: the tick a row arrives on is told as the focus, read with its checked state, and
// Space on it is told as a change of that state.
TEST_F(ListInAWindow, ArrivingOnATickAndSpaceOnItAreHeard)
{
    fill(3);
    list->setRowChecked(2, true);
    list->grid()->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // There is no cursor yet, so the first Down arrives on row 0 and the second on row 1. That
    // order needs Space to leave the cursor where it is.
    for (const int row : {0, 1}) {
        SCOPED_TRACE(row);
        a11y.events.clear();
        QTest::keyClick(list->grid(), Qt::Key_Down);
        ASSERT_EQ(cellFocus().size(), 1u);
        const AccessibleScope::Event arrived = cellFocus()[0];
        EXPECT_EQ(arrived.row, row);
        EXPECT_EQ(arrived.column, 0);
        EXPECT_EQ(arrived.role, QAccessible::CheckBox);
        EXPECT_EQ(arrived.name, QStringLiteral("%1, 0%1/01/2025").arg(row + 1));
        EXPECT_TRUE(arrived.state.checkable);
        EXPECT_EQ(arrived.state.checked, row == 1);

        QTest::keyClick(list->grid(), Qt::Key_Space);
        // Row 0 starts unticked and Space ticks it; row 1 was ticked before the focus came and
        // Space unticks it. The new state is therefore true for row 0 and false for row 1, the
        // reverse of what was announced on arrival.
        EXPECT_EQ(list->RowChecked(row + 1), row != 1);
        const auto told = a11y.checkedChanges();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].row, row);
        EXPECT_EQ(told[0].column, 0);
        EXPECT_EQ(told[0].name, arrived.name) << "the same check box";
        EXPECT_EQ(told[0].state.checked, row != 1);
    }
}
} // namespace
