/*
 * Exercises the grid's model on its own and then the view over it, reading results back through
 * their own calls, Qt's item roles, recorded signals and painted pixels. The grid's own calls
 * number rows and columns from 1, while QModelIndex and Qt-style view calls such as isColumnHidden
 * count from 0, so one cell appears here under two pairs of numbers. Changes written to the model
 * are signalled at once, or held back until redraw is switched on again. The editing tests share a
 * fixture that plays the host: the view asks it before an edit starts, then tells it of a commit
 * and of the end.
 */
#include "DevicePixels.h"
#include "TestPalette.h"
#include "runtime/RtError.h"
#include "ui/look/Colors.h"
#include "ui/access/FocusRules.h"
#include "ui/widgets/GridView.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using ui::GridModel;
using ui::GridView;

namespace {
// Appends n columns headed C1, C2 and so on. The width of 40 matters beyond this helper: the cell
// rectangle test computes its expected left edge from it.
void addColumns(GridModel& m, int n)
{
    for (int i = 0; i < n; ++i) {
        ui::GridColumn c;
        c.header = QStringLiteral("C%1").arg(i + 1);
        c.width = 40;
        m.addColumn(c);
    }
}
} // namespace

TEST(GridModel, CellsKeepValueColoursFontAndIcon)
{
    GridModel m;
    addColumns(m, 2);
    // A position of -1 appends the row; 7 is the row's item data, read back below both by row
    // number and through ItemDataRole on a cell of that row.
    m.addRow(-1, 7);
    m.setCellValue(1, 2, Variant(3.5));
    EXPECT_EQ(m.cellText(1, 2), QStringLiteral("3,5")) << "numbers show with the decimal comma";
    m.setCellValue(1, 1, Variant(QDate(2020, 1, 4)));
    EXPECT_EQ(m.cellText(1, 1), QStringLiteral("04/01/2020"));
    EXPECT_EQ(m.cellValue(1, 1).kind(), Variant::Kind::Date) << "kept in the form written";
    // Colours carry blue in the high byte and red in the low one: 0x5AE6ED is red 0xED = 237,
    // green 0xE6 = 230, blue 0x5A = 90, as the QColor below expects.
    m.setCellBackColor(1, 1, 0x5AE6ED);
    m.setCellForeColor(1, 1, 0x808080);
    // Index (0, 0) is the cell the model's own calls name (1, 1); likewise index (0, 1) is cell
    // (1, 2).
    const QModelIndex i = m.index(0, 0);
    EXPECT_EQ(i.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(237, 230, 90));
    EXPECT_EQ(i.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(128, 128, 128));
    EXPECT_FALSE(m.index(0, 1).data(Qt::BackgroundRole).isValid()) << "no colour of its own";
    EXPECT_FALSE(m.cellFont(1, 1).has_value());
    QFont f(QStringLiteral("Verdana"), 10);
    f.setBold(true);
    m.setCellFont(1, 2, f);
    EXPECT_EQ(m.cellFont(1, 2), f);
    EXPECT_EQ(m.index(0, 1).data(Qt::FontRole).value<QFont>(), f);
    EXPECT_EQ(m.rowItemData(1), 7);
    EXPECT_EQ(i.data(GridModel::ItemDataRole).toInt(), 7);
}

TEST(GridModel, SystemColoursResolveFromThePaletteLikeTheControls)
{
    // The palette has to be in place before the colours are resolved, because the expected values
    // are the test palette's and not the desktop's.
    testpal::install();
    struct Case {
        int index;
        ui::Color expected;
    } const cases[] = {
        {ui::SysColor::Window, testpal::kWindow},     {ui::SysColor::BtnFace, testpal::kFace},
        {ui::SysColor::BtnShadow, testpal::kShadow},  {ui::SysColor::InfoBk, testpal::kInfoBk},
        {ui::SysColor::GrayText, testpal::kGrayText}, {ui::SysColor::DkShadow3D, testpal::kDkShadow},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridModel::colorOf(qint32(ui::systemColor(c.index))), ui::toQColor(c.expected)) << c.index;
    // NoColor has to give an invalid QColor and not black, so that "none set" stays distinct from
    // a real colour.
    EXPECT_FALSE(GridModel::colorOf(ui::NoColor).isValid()) << "the grid's own colour";
}

// With one row and two columns, row 2 and column 3 are each one past the end, and 0 is out of
// range too because counting starts at 1. An unknown column key fails in the same way as a bad
// number.
TEST(GridModel, OutOfRangeReachesTheCaller)
{
    GridModel m;
    addColumns(m, 2);
    m.addRow();
    EXPECT_THROW(m.cellText(2, 1), RtError);
    EXPECT_THROW(m.cellText(1, 3), RtError);
    EXPECT_THROW(m.cellText(0, 1), RtError);
    EXPECT_THROW(m.removeRow(5), RtError);
    EXPECT_THROW(m.columnIndex(QStringLiteral("nokey")), RtError);
    // Written out as try and catch because the error's number is checked as well as its type;
    // FAIL() covers the case where nothing is thrown.
    try {
        m.setCellText(1, 9, QStringLiteral("x"));
        FAIL();
    } catch (const RtError& e) {
        EXPECT_EQ(e.number(), RtError::SubscriptOutOfRange);
    }
}

TEST(GridModel, ColumnsInsertAndRemoveMoveTheCells)
{
    GridModel m;
    addColumns(m, 2);
    m.addRow();
    m.setCellText(1, 1, QStringLiteral("a"));
    m.setCellText(1, 2, QStringLiteral("b"));
    ui::GridColumn k;
    k.key = QStringLiteral("mid");
    // Inserting at 2 pushes "b" from column 2 to 3 and leaves an empty cell in its place. Removing
    // column 1 afterwards brings "b" back to 2.
    EXPECT_EQ(m.addColumn(k, 2), 2);
    EXPECT_EQ(m.cellText(1, 3), QStringLiteral("b"));
    EXPECT_EQ(m.cellText(1, 2), QString());
    // Keys match whatever their case, "MID" finding "mid"; a number given in place of a key comes
    // back as itself once it is in range.
    EXPECT_EQ(m.columnIndex(QStringLiteral("MID")), 2);
    EXPECT_EQ(m.columnIndex(3), 3);
    m.removeColumn(1);
    EXPECT_EQ(m.cellText(1, 2), QStringLiteral("b"));
    EXPECT_EQ(m.columns(), 2);
}

TEST(GridModel, RedrawOffDefersEveryViewSignal)
{
    GridModel m;
    addColumns(m, 3);
    m.addRow();
    // The spies are attached after the first row is added, so their counts start at 0 and cover
    // just the deferred fill.
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
    m.setRedraw(false);
    for (int r = 0; r < 1000; ++r) {
        // One row exists already, so the fill gives rows 2 to 1001. The last pass has r = 999,
        // which puts 999 * 3 = 2997 in cell (1001, 3).
        const int row = m.addRow();
        for (int c = 1; c <= 3; ++c)
            m.setCellText(row, c, QString::number(r * c));
    }
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(reset.count(), 0);
    m.setRedraw(true);
    EXPECT_EQ(reset.count(), 1) << "one reset for the whole fill";
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(m.rows(), 1001);
    EXPECT_EQ(m.cellText(1001, 3), QStringLiteral("2997"));
}

TEST(GridModel, RedrawOffWithOnlyCellChangesReportsOneRange)
{
    GridModel m;
    addColumns(m, 4);
    for (int r = 0; r < 10; ++r)
        m.addRow();
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
    m.setRedraw(false);
    // The three cells lie apart on purpose: (3, 2), (7, 4) and (5, 1) span rows 3 to 7 and columns
    // 1 to 4. The single range reported is that bounding rectangle, (2, 0) to (6, 3) counted from
    // 0, with no cell matching either corner's role alone: (5, 1) sets the left edge and (3, 2)
    // the top.
    m.setCellIcon(3, 2, 1);
    m.setCellBackColor(7, 4, 0xFF);
    m.setCellText(5, 1, QStringLiteral("x"));
    EXPECT_EQ(changed.count(), 0);
    m.setRedraw(true);
    EXPECT_EQ(reset.count(), 0) << "cell changes keep the selection: no reset";
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>(), m.index(2, 0));
    EXPECT_EQ(changed[0][1].value<QModelIndex>(), m.index(6, 3));
    m.setCellText(1, 1, QStringLiteral("now"));
    EXPECT_EQ(changed.count(), 2) << "with redraw on every change is reported";
}

// Rows hold their cells only up to the last one written: rows written to different depths read,
// move with inserted and removed columns, and sort as rows with every cell would.
TEST(GridModel, RowsWrittenToDifferentDepthsBehaveAsFullRows)
{
    // The rows are filled to different depths: row 1 up to column 3, row 2 up to column 1, row 3
    // up to column 4, and row 4 not at all. Reads past a row's depth must give the defaults, not
    // an error.
    GridModel m;
    addColumns(m, 4);
    m.setRows(3);
    m.setCellText(1, 3, QStringLiteral("c"));
    m.setCellFont(1, 3, QFont(QStringLiteral("Verdana"), 10));
    m.setCellText(2, 1, QStringLiteral("a"));
    m.setCellBackColor(2, 1, 0x123456);
    m.addRow(); // row 4, untouched
    m.setCellIcon(3, 4, 2);
    EXPECT_EQ(m.cellText(2, 4), QString());
    EXPECT_EQ(m.cellBackColor(1, 4), ui::NoColor);
    EXPECT_EQ(m.cellIcon(4, 2), -1);
    EXPECT_FALSE(m.cellFont(2, 3));
    EXPECT_EQ(m.index(3, 3).data(Qt::DisplayRole).toString(), QString());

    ui::GridColumn k;
    EXPECT_EQ(m.addColumn(k, 2), 2); // inside row 1's cells, past row 2's
    // With no position given the column goes to the end: four columns plus the one just inserted
    // make this the sixth. The insertion at 2 has moved "c" from column 3 to 4 and row 3's icon
    // from 4 to 5.
    EXPECT_EQ(m.addColumn(k), 6);
    EXPECT_EQ(m.cellText(1, 4), QStringLiteral("c"));
    EXPECT_TRUE(m.cellFont(1, 4));
    EXPECT_EQ(m.cellText(1, 3), QString());
    EXPECT_EQ(m.cellText(2, 1), QStringLiteral("a"));
    EXPECT_EQ(m.cellIcon(3, 5), 2);
    m.removeColumn(3); // past row 2's cells
    // The two removals take "c" from column 4 to 3 to 2 and the icon from 5 to 4 to 3. Row 2's
    // only written cell was in column 1, so its back colour goes with it.
    m.removeColumn(1);
    EXPECT_EQ(m.cellText(1, 2), QStringLiteral("c"));
    EXPECT_EQ(m.cellBackColor(2, 1), ui::NoColor);
    EXPECT_EQ(m.cellIcon(3, 3), 2);
    EXPECT_EQ(m.columns(), 4);

    // Each row is tagged with its number before the sort, so that the tags show afterwards where
    // it went: the order becomes 2, 3, 4, 1.
    for (int r = 1; r <= 4; ++r)
        m.setRowItemData(r, r);
    m.sortObject().AddColumn(2, ui::SortAscending, ui::SortText);
    m.sort();
    EXPECT_EQ(m.rowItemData(1), 2) << "the untouched cells first, in their order, then the one text";
    EXPECT_EQ(m.rowItemData(3), 4);
    EXPECT_EQ(m.rowItemData(4), 1);
    EXPECT_EQ(m.cellText(4, 2), QStringLiteral("c"));
}

TEST(GridModel, SortIsStableOverSeveralKeys)
{
    GridModel m;
    addColumns(m, 2);
    const QStringList a = {"b", "a", "b", "a", "c"};
    const QStringList b = {"2", "10", "1", "10", "0"};
    for (int r = 0; r < 5; ++r) {
        // The item data is the record's place in the lists, counted from 0, while the row it lands
        // in is r + 1; the expected order below is in these item data.
        m.addRow(-1, r);
        m.setCellText(r + 1, 1, a[r]);
        m.setCellText(r + 1, 2, b[r]);
    }
    ui::GridSortObject& so = m.sortObject();
    // The first key added ranks highest: column 1 descending gives c, b, a, and column 2 then
    // orders rows equal in it. Records 1 and 3 are equal in both keys, so they show whether the
    // sort is stable.
    so.AddColumn(1, ui::SortDescending, ui::SortText);
    so.AddColumn(2, ui::SortAscending, ui::SortNumeric);
    m.sort();
    QList<int> order;
    for (int r = 1; r <= 5; ++r)
        order << m.rowItemData(r);
    EXPECT_EQ(order, QList<int>({4, 2, 0, 1, 3})) << "c; b 1, b 2; a 10, a 10 in their first order";
    // Keys are numbered from 1 by rank. Adding column 2 again returns its existing rank and no
    // third key, which is why KeyAt(3) throws.
    EXPECT_EQ(so.IndexOf(2), 2);
    EXPECT_EQ(so.AddColumn(2), 2) << "a column has one key";
    EXPECT_THROW(so.KeyAt(3), RtError);
}

TEST(GridView, SortKeepsTheSelectedRecordSelected)
{
    GridView v;
    GridModel& m = *v.grid();
    addColumns(m, 1);
    for (int r : {30, 10, 20}) {
        m.addRow(-1, r);
        m.setCellValue(m.rows(), 1, Variant(r));
    }
    v.setCellSelected(1, 1);
    m.sortObject().AddColumn(1, ui::SortAscending, ui::SortNumeric);
    // Sorting goes through the view here, not the model's sort(), since the selection is the
    // view's. The record 30 is selected in row 1 and must still be selected once 10 and 20 have
    // moved ahead of it, in row 3.
    v.sortGrid();
    EXPECT_EQ(v.selectedRow(), 3);
    EXPECT_EQ(m.rowItemData(v.selectedRow()), 30);
}

TEST(GridView, ColumnLookFollowsTheModel)
{
    GridView v;
    GridModel& m = *v.grid();
    addColumns(m, 3);
    // A width of 0 hides the column, and a width above 0 shows it again. Column 2 of the model is
    // section 1 of the view.
    m.setColumnWidth(2, 0);
    EXPECT_TRUE(v.isColumnHidden(1));
    m.setColumnWidth(2, 55);
    EXPECT_FALSE(v.isColumnHidden(1));
    EXPECT_EQ(v.columnWidth(1), 55);
    m.setColumnVisible(3, false);
    EXPECT_TRUE(v.isColumnHidden(2));
    // Widths survive a deferred rebuild of the rows.
    v.setRedraw(false);
    // Passing false empties the rows but keeps the columns, so the width of 55 and the hidden
    // third column have to outlast the rebuild that follows.
    m.clear(false);
    m.addRow();
    v.setRedraw(true);
    EXPECT_EQ(v.columnWidth(1), 55);
    EXPECT_TRUE(v.isColumnHidden(2));
    // A width dragged by the user goes back to the model.
    v.horizontalHeader()->resizeSection(0, 77);
    EXPECT_EQ(m.column(1).width, 77);
}

// A cell whose text would not stand out from its own back colour shows a back colour of the
// same hue on which it does; the model keeps the colours it was given, and a pair that reads is
// drawn as given. A selected row's text reads on the selection's colours, with the focus and
// without.
TEST(GridView, EveryCellsTextReadsOnWhatItIsDrawnOn)
{
    GridView v;
    GridModel& m = *v.grid();
    addColumns(m, 2);
    m.addRow();
    m.addRow();
    m.setCellText(2, 2, QStringLiteral("BA"));
    m.setCellBackColor(2, 2, 0xD3A969); // white on a pale blue
    m.setCellForeColor(2, 2, 0xFFFFFF);
    m.setCellText(2, 1, QStringLiteral("17"));
    m.setCellBackColor(2, 1, 0xB46115); // white on a dark blue, which reads
    m.setCellForeColor(2, 1, 0xFFFFFF);
    // Neither colour is dark: one is a bright blue, the other a pale one. Together they test
    // whether the selection's text is chosen to suit its background in both states.
    v.setHighlightBackColor(0xF9A400);
    v.setNoFocusHighlightBackColor(0xF2D1CC);
    v.resize(200, 100);
    v.show();
    QTest::mouseMove(&v, QPoint(190, 90)); // away from the cells read below
    // Lets the show and layout events run first, because visualRect() and the grab depend on the
    // final geometry.
    QApplication::processEvents();

    EXPECT_EQ(m.cellBackColor(2, 2), 0xD3A969);
    const QImage shown = v.viewport()->grab().toImage();
    // Two pixels in from the corner the sample falls on the cell's background, clear of the grid
    // line and the text.
    const QColor pale = shown.pixelColor(v.visualRect(m.index(1, 1)).topLeft() + QPoint(2, 2));
    EXPECT_NE(pale, QColor(0x69, 0xA9, 0xD3));
    // Hue is compared on a scale of 0 to 1; the small tolerance allows for rounding to 8-bit
    // channels when the colour's lightness changes.
    EXPECT_NEAR(pale.hslHueF(), QColor(0x69, 0xA9, 0xD3).hslHueF(), 0.01);
    EXPECT_GE(ui::contrastRatio(pale, Qt::white), ui::kMinContrast) << pale.name().toStdString();
    EXPECT_EQ(shown.pixelColor(v.visualRect(m.index(1, 0)).topLeft() + QPoint(2, 2)), QColor(0x15, 0x61, 0xB4));

    const QPalette pal = v.palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        EXPECT_GE(ui::contrastRatio(pal.color(group, QPalette::HighlightedText), pal.color(group, QPalette::Highlight)), ui::kMinContrast)
            << group;
}

TEST(GridView, RedrawSwitchStopsPainting)
{
    GridView v;
    v.show();
    // One call on the view has to switch both sides: the widget's updates and the model's signals.
    v.setRedraw(false);
    EXPECT_FALSE(v.updatesEnabled());
    EXPECT_FALSE(v.grid()->redraw());
    v.setRedraw(true);
    EXPECT_TRUE(v.updatesEnabled());
}

namespace {
// Plays the host of an editable grid of three rows and three columns. It refuses edits in column 1
// and shows one shared line edit for the others, recording requests as "row,column,key" and the
// later notices in the order they arrive.
struct EditHost : ::testing::Test {
    EditHost()
    {
        addColumns(*v.grid(), 3);
        for (int r = 0; r < 3; ++r)
            v.grid()->addRow();
        v.setEditable(true);
        v.setRowMode(false);
        // The answer travels back through the reference: the slot runs directly inside the signal,
        // so cancel is set by the time the view reads it.
        QObject::connect(&v, &GridView::requestEdit, &v, [this](int r, int c, int key, bool& cancel) {
            requests << QStringLiteral("%1,%2,%3").arg(r).arg(c).arg(key);
            cancel = c == 1;
            if (!cancel) {
                editor.show();
                editor.setFocus();
            }
        });
        QObject::connect(&v, &GridView::editCommitted, &v, [this](int r, int c) { notices << QStringLiteral("commit %1,%2").arg(r).arg(c); });
        QObject::connect(&v, &GridView::editEnded, &v, [this] {
            notices << QStringLiteral("end");
            editor.hide();
        });
        editor.setParent(&v);
        editor.hide();
        v.attachEditor(&editor);
        v.resize(300, 200);
        v.show();
        QApplication::processEvents();
    }
    // Takes row and column from 1. The point is in the viewport's coordinates, so clicks at it
    // must be sent to the viewport and not to the view.
    QPoint centre(int r, int c) { return v.visualRect(v.grid()->index(r - 1, c - 1)).center(); }

    GridView v;
    // Declared after the view, so it is destroyed first and leaves its parent's list of children.
    // In the other order the view would try to delete a member that was never allocated on its
    // own.
    QLineEdit editor;
    QStringList requests;
    QStringList notices;
};
} // namespace

TEST_F(EditHost, ClickAsksTheHostAndCancelKeepsTheGridIdle)
{
    QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, centre(2, 1));
    // A key of 0 marks a request made by a click, as opposed to a typed key.
    EXPECT_EQ(requests, QStringList({"2,1,0"}));
    EXPECT_FALSE(v.isEditing());
    QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, centre(2, 3));
    EXPECT_TRUE(v.isEditing());
    EXPECT_EQ(v.editRow(), 2);
    EXPECT_EQ(v.editCol(), 3);
}

TEST_F(EditHost, EnterCommitsAndEscapeDoesNot)
{
    ASSERT_TRUE(v.startEdit(1, 2));
    QTest::keyClick(&editor, Qt::Key_Return);
    EXPECT_EQ(notices, QStringList({"commit 1,2", "end"}));
    EXPECT_FALSE(v.isEditing());
    // Cleared so that the next list holds what Escape causes alone: an end with no commit before
    // it.
    notices.clear();
    ASSERT_TRUE(v.startEdit(3, 3));
    QTest::keyClick(&editor, Qt::Key_Escape);
    EXPECT_EQ(notices, QStringList({"end"}));
    EXPECT_FALSE(v.startEdit(3, 1)) << "cancelled by the host";
}

TEST_F(EditHost, TypedKeyStartsAnEditWithThatKey)
{
    v.setCellSelected(2, 2);
    QTest::keyClick(&v, Qt::Key_7);
    // 55 is the character code of "7", passed on so that the host can begin the text with the key
    // that opened the editor.
    EXPECT_EQ(requests, QStringList({"2,2,55"}));
    EXPECT_TRUE(v.isEditing());
    v.setEditable(false);
    EXPECT_FALSE(v.isEditing()) << "switching editing off ends the edit";
}

TEST_F(EditHost, CellRectIsInTheGridsCoordinates)
{
    const QRect r = v.cellRect(2, 2);
    EXPECT_EQ(r.width(), 40);
    EXPECT_EQ(r.height(), v.defaultRowHeight());
    // Column 2 starts after one column of 40, and row 2 after one row height. The viewport's own
    // offset is added because the rectangle is in the view's coordinates, where the headers take
    // up room.
    EXPECT_EQ(r.left(), 40 + v.viewport()->x());
    EXPECT_EQ(r.top(), v.defaultRowHeight() + v.viewport()->y());
}

TEST(GridView, SelectionApiAndProgrammaticSilence)
{
    GridView v;
    addColumns(*v.grid(), 2);
    for (int r = 0; r < 4; ++r)
        v.grid()->addRow();
    QSignalSpy spy(&v, &GridView::selectionChange);
    EXPECT_EQ(v.selectedRow(), 0);
    EXPECT_EQ(v.selectedCol(), 0);
    v.setSelectedRow(3);
    EXPECT_EQ(v.selectedRow(), 3);
    EXPECT_EQ(v.selectedCol(), 1);
    EXPECT_EQ(v.selectionCount(), 1);
    EXPECT_TRUE(v.cellSelected(3, 2)) << "row mode selects the whole row";
    // Removes the selected row, leaving three; the old row 4 is now row 3. The two rows selected
    // next are therefore rows 1 and 3, and the second of them reads back as 3.
    v.grid()->removeRow(3);
    v.setMultiSelect(true);
    v.selectionModel()->select(v.grid()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    v.selectionModel()->select(v.grid()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(v.selectionCount(), 2);
    EXPECT_EQ(v.selectedRowByIndex(2), 3);
    // Selections made by code raise no selectionChange, whether they go through the grid's calls
    // or straight to the selection model.
    EXPECT_EQ(spy.count(), 0);
    EXPECT_THROW(v.setSelectedRow(9), RtError);
}

// With no cursor, End in a grid of cells goes to the last shown cell of the first row, Ctrl+End to
// that of the last shown row, as they do from a cursor.
TEST(GridView, EndWithNoCursorInACellGridReachesTheLastShownCell)
{
    // Rows and columns are expected counting from 1. The fourth row and column are hidden below,
    // through calls counting from 0, so the last shown cell is in column 3, and in row 3 for
    // Ctrl+End.
    const struct {
        const char* what;
        Qt::KeyboardModifiers modifiers;
        int row, col;
    } cases[] = {{"End", {}, 1, 3}, {"Ctrl+End", Qt::ControlModifier, 3, 3}};
    for (const auto& c : cases) {
        // A new view for each case, because the first key press leaves a cursor behind and the
        // second case must start without one.
        GridView v;
        addColumns(*v.grid(), 4);
        for (int r = 0; r < 4; ++r)
            v.grid()->addRow();
        v.setRowMode(false);
        v.setColumnHidden(3, true);
        v.setRowHidden(3, true);
        v.resize(300, 200);
        v.show();
        v.setFocus();
        QApplication::processEvents();
        ASSERT_FALSE(v.currentIndex().isValid()) << c.what;
        QTest::keyClick(&v, Qt::Key_End, c.modifiers);
        EXPECT_EQ(v.currentIndex().row() + 1, c.row) << c.what;
        EXPECT_EQ(v.currentIndex().column() + 1, c.col) << c.what;
    }
}

// The cursor's ring, with the focus from the keyboard, is closed on the device pixels of its cell,
// or of its whole row where rows are picked whole, over the grid lines, at the ratios a desktop's
// scale gives.
TEST(GridView, TheCursorsRingClosesOverTheLinesAtEveryRatio)
{
    testpal::install();
    for (const bool rows : {false, true}) {
        SCOPED_TRACE(rows ? "rows picked whole" : "cells picked one by one");
        QWidget window;
        auto* before = new QPushButton(QStringLiteral("x"), &window);
        before->setGeometry(0, 0, 40, 20);
        auto* v = new GridView(&window);
        addColumns(*v->grid(), 3);
        for (int r = 0; r < 5; ++r)
            v->grid()->addRow();
        v->setRowMode(rows);
        v->setGeometry(0, 30, 200, 150);
        window.resize(220, 200);
        window.show();
        // A widget has the focus only while its window is active, so the hasFocus() check below
        // depends on this.
        QApplication::setActiveWindow(&window);
        before->setFocus();
        v->setCellSelected(3, 2);
        // Tab from the button created ahead of the grid brings the focus in by keyboard, which is
        // what the ring needs; setFocus() on the grid would not give a keyboard reason.
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_TRUE(v->hasFocus());
        ASSERT_EQ(v->currentIndex(), v->grid()->index(2, 1));
        // In row mode the ring goes round the union of the first and last cells, which spans the
        // three columns; otherwise it goes round the one cell.
        const QRect ring = rows ? v->cellRect(3, 1) | v->cellRect(3, 3) : v->cellRect(3, 2);
        const QRgb colour = ui::blackOrWhiteOn({v->palette().color(QPalette::Active, QPalette::Highlight)}).rgb();
        for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
            const QImage img = testsupport::drawnAt(v, ratio);
            // The broken sides are joined into text so that a failure names them; an empty string
            // means the ring is closed all round.
            EXPECT_EQ(testsupport::brokenSides(img, testsupport::devicePixelsOf(ring, ratio), colour).join(u' ').toStdString(), "")
                << "at ratio " << ratio;
        }
    }
}
