#include "ControlsTestSupport.h"
#include "StyleScope.h"
#include "controls/ctlGridNum.h"
#include "ui/look/Colors.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

using controlstest::LogCapture;

namespace {
const QStringList kWheels = {"BA", "CA", "FI", "GE", "MI", "NA", "PA", "RM", "TO", "VE", "RN"};

QColor back(ctlGridNum& g, int r, int c)
{
    return g.grid()->grid()->index(r - 1, c - 1).data(Qt::BackgroundRole).value<QBrush>().color();
}
QColor fore(ctlGridNum& g, int r, int c)
{
    return g.grid()->grid()->index(r - 1, c - 1).data(Qt::ForegroundRole).value<QBrush>().color();
}
bool plain(ctlGridNum& g, int r, int c) { return g.grid()->grid()->cellBackColor(r, c) == ui::NoColor; }

const QColor kFound(0, 192, 0);
const QColor kLower(237, 230, 90);
const QColor kUpper(233, 187, 31);

// A draw with the given numbers per wheel ("" = wheel without numbers); ids 100 + wheel.
cEstrazionePtr makeDraw(const QStringList& wheels)
{
    auto d = std::make_shared<cEstrazione>();
    for (int r = 1; r <= wheels.size(); ++r) {
        if (wheels[r - 1].isEmpty())
            continue;
        const QStringList n = wheels[r - 1].split(u',');
        for (int i = 0; i < n.size(); ++i)
            d->AddNumero(r, i + 2, n[i], 100 + r);
    }
    return d;
}

struct GridNum : ::testing::Test {
    GridNum()
    {
        g.resize(300, 330);
        g.show();
        QApplication::processEvents();
    }
    LogCapture capture;
    ctlGridNum g;
};
} // namespace

TEST_F(GridNum, NewGridShowsTheElevenWheels)
{
    EXPECT_EQ(g.grid()->grid()->rows(), 11);
    EXPECT_EQ(g.grid()->grid()->columns(), 6);
    EXPECT_FALSE(g.grid()->headerVisible());
    EXPECT_EQ(g.grid()->grid()->column(1).header, QStringLiteral("RUOTA"));
    EXPECT_EQ(g.grid()->grid()->column(6).header, QStringLiteral("ESTR 5"));
    for (int r = 1; r <= 11; ++r) {
        EXPECT_EQ(g.GetCellText(r, 1), kWheels[r - 1]);
        EXPECT_EQ(back(g, r, 1), r == 11 ? QColor(21, 97, 180) : QColor(105, 169, 211)) << r;
        EXPECT_EQ(fore(g, r, 1), QColor(Qt::white));
        for (int c = 2; c <= 6; ++c)
            EXPECT_EQ(g.GetCellText(r, c), QString());
    }
    EXPECT_EQ(g.Estrazione(), nullptr);
    EXPECT_TRUE(g.Redraw());
}

TEST_F(GridNum, ADrawShowsWheelByWheel)
{
    QStringList wheels(11, QString());
    wheels[0] = "5,17,33,61,90";
    wheels[1] = "1,2,3,4,5";
    wheels[10] = "80,81,82,83,84";
    auto d = makeDraw(wheels);
    g.ClearGrid();
    g.setEstrazione(d);
    EXPECT_EQ(g.Estrazione(), d);
    const QStringList ba = {"5", "17", "33", "61", "90"};
    for (int c = 2; c <= 6; ++c) {
        EXPECT_EQ(g.GetCellText(1, c), ba[c - 2]);
        EXPECT_EQ(fore(g, 1, c), QColor(128, 128, 128)) << "odd rows in grey";
        EXPECT_EQ(fore(g, 2, c), QColor(Qt::black)) << "even rows in black";
    }
    EXPECT_EQ(g.GetCellText(11, 6), QStringLiteral("84"));
    EXPECT_EQ(g.grid()->grid()->rowItemData(1), 101);
    EXPECT_EQ(g.grid()->grid()->rowItemData(3), 0) << "a wheel without numbers keeps 0";
    EXPECT_EQ(g.GetCellText(3, 2), QString());
    EXPECT_EQ(capture.records(), 0);
    g.setEstrazione(nullptr);
    EXPECT_EQ(g.GetCellText(1, 2), QString()) << "none clears the grid";
}

TEST_F(GridNum, CaricaNumeriSkipsZeroAndEmptyItems)
{
    g.CaricaNumero(1, 3, QStringLiteral("x3"), 0);
    g.CaricaNumero(1, 5, QStringLiteral("x5"), 0);
    g.CaricaNumeri(1, QStringLiteral("12,0,45,,7"), 9);
    EXPECT_EQ(g.GetCellText(1, 2), QStringLiteral("12"));
    EXPECT_EQ(g.GetCellText(1, 3), QStringLiteral("x3"));
    EXPECT_EQ(g.GetCellText(1, 4), QStringLiteral("45"));
    EXPECT_EQ(g.GetCellText(1, 5), QStringLiteral("x5"));
    EXPECT_EQ(g.GetCellText(1, 6), QStringLiteral("7"));
    EXPECT_EQ(g.grid()->grid()->rowItemData(1), 9);
    EXPECT_EQ(capture.records(), 0);
}

TEST_F(GridNum, ShortListIsReportedAfterItsItems)
{
    g.CaricaNumeri(4, QStringLiteral("8,9"), 0);
    EXPECT_EQ(g.GetCellText(4, 2), QStringLiteral("8"));
    EXPECT_EQ(g.GetCellText(4, 3), QStringLiteral("9"));
    EXPECT_EQ(capture.records(), 1);
    EXPECT_TRUE(capture.log().contains(QStringLiteral("- Procedura: ctlGridNumber.CaricaNumero()")));
    EXPECT_EQ(capture.boxes.size(), 1u);
}

namespace {
// Wheels: BA holds 17 and 33, CA 17 only, FI 17, 12, 16, 18; GE 34, 16.
void loadSearchDraw(ctlGridNum& g)
{
    QStringList wheels(11, QString());
    wheels[0] = "17,40,33,2,3";
    wheels[1] = "50,17,60,70,80";
    wheels[2] = "12,17,16,18,90";
    wheels[3] = "34,16,55,56,57";
    g.ClearGrid();
    g.setEstrazione(makeDraw(wheels));
}
} // namespace

TEST_F(GridNum, FoundNumbersOnlyWhereEnoughOfThemAre)
{
    loadSearchDraw(g);
    g.EvidenziaNumeriTrovati(QStringLiteral("17, 33"), 2, 12, false);
    EXPECT_EQ(back(g, 1, 2), kFound);
    EXPECT_EQ(fore(g, 1, 2), QColor(Qt::white));
    EXPECT_EQ(back(g, 1, 4), kFound);
    EXPECT_TRUE(plain(g, 1, 3));
    EXPECT_TRUE(plain(g, 2, 3)) << "CA holds only one of the two";
    EXPECT_TRUE(plain(g, 3, 3));
}

TEST_F(GridNum, FoundNumbersOnlyOnTheChosenWheel)
{
    loadSearchDraw(g);
    g.EvidenziaNumeriTrovati(QStringLiteral("17"), 1, 3, false);
    EXPECT_EQ(back(g, 3, 3), kFound);
    EXPECT_TRUE(plain(g, 1, 2));
    EXPECT_TRUE(plain(g, 2, 3));
}

TEST_F(GridNum, NeighboursOnEveryWheel)
{
    loadSearchDraw(g);
    g.EvidenziaNumeriTrovati(QStringLiteral("17"), 1, 1, true);
    EXPECT_EQ(back(g, 3, 4), kLower) << "16 on FI";
    EXPECT_EQ(fore(g, 3, 4), QColor(128, 128, 128));
    EXPECT_EQ(back(g, 3, 5), kUpper) << "18 on FI";
    EXPECT_EQ(fore(g, 3, 5), QColor(Qt::white));
    EXPECT_EQ(back(g, 4, 3), kLower) << "16 on GE, a wheel without 17";
    EXPECT_EQ(back(g, 1, 2), kFound) << "17 on BA, the chosen wheel";
    EXPECT_TRUE(plain(g, 3, 3)) << "17 on FI is not on the chosen wheel";
}

TEST_F(GridNum, AFoundNumberThatIsAlsoANeighbourEndsFound)
{
    loadSearchDraw(g);
    g.EvidenziaNumeriTrovati(QStringLiteral("17,16"), 2, 12, true);
    // On FI: 17 (neighbour of 16) and 16 (neighbour of 17) are both found.
    EXPECT_EQ(back(g, 3, 3), kFound);
    EXPECT_EQ(back(g, 3, 4), kFound);
    EXPECT_EQ(back(g, 3, 5), kUpper) << "18 only a neighbour";
}

TEST_F(GridNum, NumberOneNeverPaintsAnEmptyCell)
{
    QStringList wheels(11, QString());
    wheels[0] = "2,40,33,61,90";
    g.setEstrazione(makeDraw(wheels));
    g.EvidenziaNumeriTrovati(QStringLiteral("1"), 1, 12, true);
    EXPECT_EQ(back(g, 1, 2), kUpper);
    for (int r = 2; r <= 11; ++r)
        for (int c = 2; c <= 6; ++c)
            EXPECT_TRUE(plain(g, r, c)) << r << "," << c;
}

TEST_F(GridNum, FailedHighlightGivesTheRedrawSwitchBack)
{
    loadSearchDraw(g);
    g.EvidenziaNumeriTrovati(QStringLiteral("17,x"), 1, 12, true);
    EXPECT_EQ(capture.records(), 1);
    EXPECT_TRUE(capture.log().contains(QStringLiteral("- Procedura: ctlGridNum.EvidenziaNumeriTrovati()")));
    EXPECT_TRUE(g.grid()->redraw());
    EXPECT_TRUE(g.grid()->updatesEnabled());
    g.setRedraw(false);
    g.EvidenziaNumeriTrovati(QStringLiteral("17,x"), 1, 12, true);
    EXPECT_FALSE(g.grid()->redraw()) << "the host's own setting comes back";
    g.setRedraw(true);
    g.EvidenziaNumeriTrovati(QString(), 1, 12, true);
    EXPECT_EQ(capture.records(), 2);
}

TEST_F(GridNum, ClearGridDropsTheDrawAndTheMarks)
{
    loadSearchDraw(g);
    g.EvidenziaNumeriTrovati(QStringLiteral("17"), 1, 12, true);
    g.ClearGrid();
    EXPECT_EQ(g.Estrazione(), nullptr);
    EXPECT_TRUE(plain(g, 1, 2));
    EXPECT_EQ(g.GetCellText(1, 2), QString());
    EXPECT_EQ(back(g, 1, 1), QColor(105, 169, 211));
}

TEST_F(GridNum, ResizingSizesCellsAndFont)
{
    g.resize(1800 / 15, 2310 / 15);
    EXPECT_EQ(g.grid()->columnWidth(0), 20);
    EXPECT_EQ(g.grid()->rowHeight(0), 14);
    EXPECT_TRUE(g.grid()->font().bold());
    EXPECT_DOUBLE_EQ(g.grid()->font().pointSizeF(), 14 / 2.2);
    EXPECT_EQ(g.grid()->size(), QSize(120, 11 * 14 + 1));
    g.resize(600, 330); // rows of 30 pixels: no longer bold
    EXPECT_FALSE(g.grid()->font().bold());
    EXPECT_EQ(g.grid()->columnWidth(5), 100);
}

namespace {
struct Editing : GridNum {
    Editing() { g.setEditMode(true); }
    void edit(int r, int c)
    {
        g.grid()->setCellSelected(r, c);
        ASSERT_TRUE(g.grid()->startEdit(r, c));
    }
};
} // namespace

TEST_F(Editing, EditModeColours)
{
    EXPECT_EQ(g.grid()->backColor(), 0xA0FCFE);
    g.setEditMode(false);
    EXPECT_EQ(g.grid()->backColor(), 0xFFFFFF);
    EXPECT_FALSE(g.grid()->editable());
}

// The selected cell, the one last typed into, keeps a text that stands out on the selection's
// colour, in edit mode and out of it, with the focus and without: white where it stands out,
// else black.
TEST_F(Editing, TheSelectedCellStaysReadable)
{
    for (const bool editing : {true, false}) {
        g.setEditMode(editing);
        const QPalette pal = g.grid()->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            const QColor text = pal.color(group, QPalette::HighlightedText);
            EXPECT_GE(ui::contrastRatio(text, pal.color(group, QPalette::Highlight)), ui::kMinContrast) << editing << ' ' << group;
            EXPECT_TRUE(text == Qt::white || text == Qt::black) << "one of the grid's text colours";
        }
    }
    // As drawn: the darkest or lightest pixel of the cell against its selection colour.
    g.setEditMode(true);
    g.CaricaNumeri(2, QStringLiteral("45,46,47,48,49"), 0);
    g.grid()->setCellSelected(2, 3);
    QApplication::processEvents();
    const QImage shown = g.grid()->grab().toImage();
    const QRect cell = g.grid()->cellRect(2, 3).adjusted(1, 1, -2, -2);
    const QColor selection = shown.pixelColor(cell.topLeft());
    double most = 1;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            most = std::max(most, ui::contrastRatio(shown.pixelColor(x, y), selection));
    EXPECT_GE(most, ui::kMinContrast) << "text on " << selection.name().toStdString();
    EXPECT_NE(selection, QColor(Qt::white)) << "the cell is drawn selected";
}

TEST_F(Editing, ColumnOneIsRefused)
{
    EXPECT_FALSE(g.grid()->startEdit(2, 1));
    EXPECT_FALSE(g.grid()->isEditing());
    EXPECT_FALSE(g.editor()->isVisible());
}

TEST_F(Editing, TypedNumberGoesIntoCellAndANewDraw)
{
    g.grid()->grid()->setRowItemData(2, 555);
    edit(2, 3);
    EXPECT_TRUE(g.editor()->isVisible());
    const QRect cell = g.grid()->cellRect(2, 3);
    EXPECT_EQ(g.editor()->geometry(), QRect(cell.left(), cell.top() + 1, cell.width(), cell.height()));
    QTest::keyClicks(g.editor(), QStringLiteral("07"));
    QTest::keyClick(g.editor(), Qt::Key_Return);
    EXPECT_FALSE(g.editor()->isVisible());
    EXPECT_EQ(g.GetCellText(2, 3), QStringLiteral("7"));
    ASSERT_NE(g.Estrazione(), nullptr) << "the first commit creates the draw";
    EXPECT_EQ(g.Estrazione()->GetNumero(2, 2), QStringLiteral("7"));
    EXPECT_EQ(g.Estrazione()->GetIdStorico(2), 555);
}

TEST_F(Editing, CommitWritesIntoTheHeldDraw)
{
    QStringList wheels(11, QString());
    wheels[4] = "1,2,3,4,5";
    auto d = makeDraw(wheels);
    g.setEstrazione(d);
    edit(5, 6);
    EXPECT_EQ(g.editor()->text(), QStringLiteral("5"));
    g.editor()->clear();
    QTest::keyClick(g.editor(), Qt::Key_Return);
    EXPECT_EQ(g.Estrazione(), d);
    EXPECT_EQ(d->GetNumero(5, 5), QString()) << "an empty text clears the number";
    EXPECT_EQ(g.GetCellText(5, 6), QString());
    edit(5, 2);
    QTest::keyClick(g.editor(), Qt::Key_Escape);
    EXPECT_EQ(d->GetNumero(5, 1), QStringLiteral("1")) << "Esc commits nothing";
}

TEST_F(Editing, OnlyDigitsReachTheEditor)
{
    edit(3, 2);
    g.editor()->clear();
    QTest::keyClicks(g.editor(), QStringLiteral("a.,4-"));
    EXPECT_EQ(g.editor()->text(), QStringLiteral("4"));
    QTest::keyClick(g.editor(), Qt::Key_Backspace);
    EXPECT_EQ(g.editor()->text(), QString());
    QApplication::clipboard()->setText(QStringLiteral("ab"));
    QTest::keyClick(g.editor(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(g.editor()->text(), QString()) << "a pasted non-number is refused";
    QTest::keyClicks(g.editor(), QStringLiteral("123"));
    EXPECT_EQ(g.editor()->text(), QStringLiteral("12")) << "two characters at most";
}

TEST_F(Editing, TypingOnACellStartsWithThatKey)
{
    g.grid()->setCellSelected(6, 4);
    g.grid()->setFocus();
    QTest::keyClick(g.grid(), Qt::Key_8);
    ASSERT_TRUE(g.grid()->isEditing());
    EXPECT_EQ(g.editor()->text(), QStringLiteral("8"));
    EXPECT_EQ(g.grid()->editRow(), 6);
    EXPECT_EQ(g.grid()->editCol(), 4);
}

namespace {
// What the user types, each number followed by Enter, where the keyboard is: the editor while a
// cell is edited, else the grid.
void typeNumbers(ctlGridNum& g, const QStringList& numbers)
{
    const auto keyboard = [&g]() -> QWidget* { return g.editor()->isVisible() ? static_cast<QWidget*>(g.editor()) : g.grid(); };
    for (const QString& n : numbers) {
        for (const QChar c : n)
            QTest::keyClicks(keyboard(), QString(c));
        QTest::keyClick(keyboard(), Qt::Key_Return);
    }
}
} // namespace

// A number typed over a cell, begun with a click or with its first digit, is the number the cell
// and the draw then hold, whatever the cell held before.
TEST_F(Editing, ANumberTypedOverACellIsTheNumberTyped)
{
    const struct {
        const char* what;
        QString held;
        bool click; // the edit begins with a click on the cell, else with the first digit
        QStringList typed;
        QString stored;
    } cases[] = {
        {"into an empty cell", QString(), false, {QStringLiteral("45")}, QStringLiteral("45")},
        {"over a stored number", QStringLiteral("20"), false, {QStringLiteral("78")}, QStringLiteral("78")},
        {"over one typed just before", QString(), true, {QStringLiteral("12"), QStringLiteral("56")}, QStringLiteral("56")},
        {"one digit over two", QStringLiteral("20"), false, {QStringLiteral("3")}, QStringLiteral("3")},
        {"after a click", QStringLiteral("20"), true, {QStringLiteral("78")}, QStringLiteral("78")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g.ClearGrid();
        g.CaricaNumero(7, 4, c.held, 0);
        g.grid()->setCellSelected(7, 4);
        g.grid()->setFocus();
        if (c.click)
            QTest::mouseClick(g.grid()->viewport(), Qt::LeftButton, {}, g.grid()->visualRect(g.grid()->grid()->index(6, 3)).center());
        typeNumbers(g, c.typed);
        EXPECT_FALSE(g.grid()->isEditing());
        EXPECT_EQ(g.GetCellText(7, 4), c.stored);
        ASSERT_NE(g.Estrazione(), nullptr);
        EXPECT_EQ(g.Estrazione()->GetNumero(7, 3), c.stored);
    }
}

// An edit begun with a click has the whole text selected, so that typing replaces it.
TEST_F(Editing, AClickOnACellSelectsItsWholeText)
{
    g.CaricaNumero(3, 5, QStringLiteral("64"), 0);
    QTest::mouseClick(g.grid()->viewport(), Qt::LeftButton, {}, g.grid()->visualRect(g.grid()->grid()->index(2, 4)).center());
    ASSERT_TRUE(g.grid()->isEditing());
    EXPECT_EQ(g.editor()->text(), QStringLiteral("64"));
    EXPECT_EQ(g.editor()->selectedText(), QStringLiteral("64"));
}

// In edit mode Tab from the field before the grid opens BA's first number for typing, and
// Shift+Tab from the field after it RN's last: the keyboard goes straight to the cell's editor.
// Out of edit mode, also once it is over, Tab lands on the grid without a cursor; a focus that
// comes back other than by Tab (a box closed, another window) never puts one.
TEST_F(Editing, TabIntoTheGridOpensTheFirstNumberOfBA)
{
    const struct {
        const char* what;
        std::vector<bool> modes; // the edit modes written, in order
    } cases[] = {
        {"in edit mode", {true}},
        {"never in edit mode", {false}},
        {"once edit mode is over", {true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget form;
        auto* before = new QLineEdit(&form);
        ctlGridNum* grid = new ctlGridNum(&form);
        grid->setGeometry(0, 30, 300, 330);
        auto* after = new QLineEdit(&form);
        after->setGeometry(0, 370, 100, 25);
        for (const bool mode : c.modes)
            grid->setEditMode(mode);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        for (const Qt::FocusReason why :
             {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason, Qt::OtherFocusReason, Qt::ShortcutFocusReason}) {
            before->setFocus();
            grid->grid()->setFocus(why);
            ASSERT_TRUE(grid->grid()->hasFocus());
            EXPECT_FALSE(grid->grid()->currentIndex().isValid()) << "focus reason " << why;
        }
        const struct {
            QLineEdit* from;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int row, col;
            QString typed;
        } ways[] = {{before, Qt::Key_Tab, {}, 1, 2, QStringLiteral("45")},
                    {after, Qt::Key_Backtab, Qt::ShiftModifier, 11, 6, QStringLiteral("7")}};
        for (const auto& way : ways) {
            way.from->setFocus();
            QTest::keyClick(way.from, way.key, way.modifiers);
            if (!grid->EditMode()) {
                ASSERT_TRUE(grid->grid()->hasFocus());
                EXPECT_FALSE(grid->grid()->currentIndex().isValid());
                break;
            }
            ASSERT_TRUE(grid->grid()->isEditing()) << way.row;
            EXPECT_EQ(grid->grid()->editRow(), way.row);
            EXPECT_EQ(grid->grid()->editCol(), way.col);
            EXPECT_EQ(QApplication::focusWidget(), grid->editor());
            EXPECT_TRUE(grid->editor()->isVisible());
            QTest::keyClicks(grid->editor(), way.typed);
            QTest::keyClick(grid->editor(), Qt::Key_Return);
            EXPECT_EQ(grid->GetCellText(way.row, way.col), way.typed);
            ASSERT_NE(grid->Estrazione(), nullptr);
            EXPECT_EQ(grid->Estrazione()->GetNumero(way.row, way.col - 1), way.typed);
        }
    }
}

// In edit mode Tab opens BA's first number wherever Qt's focus chain leads it to the grid: through
// a panel that hands its focus to the grid, and past a button that takes Tab but not a click where
// only text fields and lists take Tab (every other control would stop it).
TEST(GridNumTab, TabOpensTheFirstNumberWhereverQtsFocusChainReachesTheGrid)
{
    const struct {
        const char* what;
        Qt::TabFocusBehavior behaviour;
        bool panel;
        Qt::FocusPolicy button;
    } cases[] = {
        {"a panel handing its focus to the grid, before a button", Qt::TabFocusAllControls, true, Qt::StrongFocus},
        {"a button that takes Tab alone, only text fields and lists taking Tab", Qt::TabFocusTextControls, false, Qt::TabFocus},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const testsupport::TabFocusScope behaviour(c.behaviour);
        QWidget form;
        auto* before = new QLineEdit(&form);
        auto* panel = c.panel ? new QWidget(&form) : nullptr;
        auto* button = new QPushButton(QStringLiteral("Cerca"), &form);
        button->setFocusPolicy(c.button);
        button->setGeometry(0, 30, 100, 25);
        auto* grid = new ctlGridNum(&form);
        grid->setGeometry(0, 60, 300, 330);
        if (panel)
            panel->setFocusProxy(grid->grid());
        grid->setEditMode(true);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        EXPECT_TRUE(grid->grid()->isEditing());
        EXPECT_EQ(grid->grid()->editRow(), 1);
        EXPECT_EQ(grid->grid()->editCol(), 2);
        EXPECT_EQ(QApplication::focusWidget(), grid->editor());
    }
}

// In edit mode Tab on the grid, no cell open, opens the next number and Shift+Tab the one
// before, as from a cell being typed: the grid is left only by Ctrl+Tab.
TEST_F(Editing, TabOnTheGridWithNoCellOpenTypesTheNextNumber)
{
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int row, col; // the cell the grid's cursor is on
        int nextRow, nextCol;
    } cases[] = {{Qt::Key_Tab, {}, 1, 2, 1, 3},
                 {Qt::Key_Tab, {}, 3, 6, 4, 2},
                 {Qt::Key_Backtab, Qt::ShiftModifier, 4, 2, 3, 6},
                 {Qt::Key_Tab, {}, 11, 6, 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << ',' << c.col);
        g.grid()->setFocus();
        g.grid()->setCellSelected(c.row, c.col);
        ASSERT_FALSE(g.grid()->isEditing());
        QTest::keyClick(g.grid(), c.key, c.modifiers);
        ASSERT_TRUE(g.grid()->isEditing());
        EXPECT_EQ(g.grid()->editRow(), c.nextRow);
        EXPECT_EQ(g.grid()->editCol(), c.nextCol);
        EXPECT_EQ(QApplication::focusWidget(), g.editor());
        QTest::keyClick(g.editor(), Qt::Key_Escape);
    }
}

// In edit mode the cursor moves from cell to cell: Home and End stay on the wheel.
TEST_F(Editing, HomeAndEndStayOnTheWheel)
{
    g.grid()->setFocus();
    for (const auto& [key, col] : {std::pair{Qt::Key_Home, 1}, std::pair{Qt::Key_End, 6}}) {
        g.grid()->setCellSelected(2, 4); // CA's third number
        QTest::keyClick(g.grid(), key);
        EXPECT_EQ(g.grid()->currentIndex().row() + 1, 2) << key;
        EXPECT_EQ(g.grid()->currentIndex().column() + 1, col) << key;
    }
}

TEST_F(Editing, ANonDigitTypedOnACellIsNotTakenIntoTheEdit)
{
    QStringList wheels(11, QString());
    wheels[5] = "1,2,3,4,5";
    g.setEstrazione(makeDraw(wheels));
    for (const Qt::Key k : {Qt::Key_A, Qt::Key_Period, Qt::Key_Minus}) {
        g.grid()->setCellSelected(6, 4);
        g.grid()->setFocus();
        QTest::keyClick(g.grid(), k);
        ASSERT_TRUE(g.grid()->isEditing());
        EXPECT_EQ(g.editor()->text(), QStringLiteral("3"));
        EXPECT_EQ(g.editor()->selectedText(), QStringLiteral("3"));
        QTest::keyClick(g.editor(), Qt::Key_Return);
        EXPECT_EQ(g.GetCellText(6, 4), QStringLiteral("3"));
    }
}

TEST_F(Editing, ClearingTheGridEndsAnOpenEditWithoutCommit)
{
    edit(6, 4);
    QTest::keyClicks(g.editor(), QStringLiteral("4"));
    g.ClearGrid();
    EXPECT_FALSE(g.grid()->isEditing());
    EXPECT_FALSE(g.editor()->isVisible()) << "no editor left over the cleared grid";
    EXPECT_EQ(g.GetCellText(6, 4), QString());
    EXPECT_EQ(g.Estrazione(), nullptr);
}

namespace {
struct TabCase {
    int row, col, nextRow, nextCol;
    Qt::Key key = Qt::Key_Tab;
    Qt::KeyboardModifiers modifiers = {};
};
class TabOrder : public Editing, public ::testing::WithParamInterface<TabCase> {};
} // namespace

// Tab commits the cell and types the next number, Shift+Tab (as the desktop sends it, or as Tab
// with Shift) the one before; both go round the draw.
TEST_P(TabOrder, TabCommitsAndMovesToTheNextCell)
{
    const TabCase& t = GetParam();
    edit(t.row, t.col);
    g.editor()->setText(QStringLiteral("42"));
    QTest::keyClick(g.editor(), t.key, t.modifiers);
    EXPECT_EQ(g.GetCellText(t.row, t.col), QStringLiteral("42"));
    ASSERT_TRUE(g.grid()->isEditing());
    EXPECT_EQ(g.grid()->editRow(), t.nextRow);
    EXPECT_EQ(g.grid()->editCol(), t.nextCol);
    EXPECT_EQ(g.grid()->selectedRow(), t.nextRow);
    EXPECT_EQ(g.grid()->selectedCol(), t.nextCol);
    EXPECT_TRUE(g.editor()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Cells, TabOrder,
                         ::testing::Values(TabCase{4, 3, 4, 4}, TabCase{2, 6, 3, 2}, TabCase{11, 6, 1, 2},
                                           TabCase{4, 4, 4, 3, Qt::Key_Backtab, Qt::ShiftModifier},
                                           TabCase{3, 2, 2, 6, Qt::Key_Backtab, Qt::ShiftModifier},
                                           TabCase{1, 2, 11, 6, Qt::Key_Tab, Qt::ShiftModifier}));

TEST_F(GridNum, MouseNotificationCanStopTheDefault)
{
    std::vector<short> buttons;
    QObject ctx; // ends the connection with the locals it writes
    QObject::connect(&g, &ctlGridNum::GridMouseEvent, &ctx, [&](short b, short, float, float, bool& doDefault) {
        buttons.push_back(b);
        doDefault = false;
    });
    const QPoint at = g.grid()->visualRect(g.grid()->grid()->index(2, 2)).center();
    QTest::mouseClick(g.grid()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(buttons, std::vector<short>{1});
    EXPECT_EQ(g.grid()->selectedRow(), 0) << "the grid did not select";
}

namespace {
// A window that sees its controls' keys first and takes Enter (its search), Esc (its close) and
// the page keys (its scrolling) for itself, as the search windows do.
struct KeyTaker : QObject {
    int taken = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape && key != Qt::Key_PageUp &&
            key != Qt::Key_PageDown)
            return false;
        ++taken;
        return true;
    }
};
} // namespace

// The keys pressed while a cell is typed are the cell's, also under a host that sees its controls'
// keys first (and after a box that made the host's filter the newer one): Enter (the keypad's too)
// commits it, Esc gives it back what it held, Up and Down commit it and move to the same number of
// the wheel above or below, the page keys leave it being typed. Outside an edit the host has Enter
// and Esc.
TEST_F(GridNum, TheKeysOfACellBeingTypedAreTheCells)
{
    g.setEditMode(true);
    KeyTaker host;
    for (QWidget* w : g.findChildren<QWidget*>())
        w->installEventFilter(&host);
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString cell; // what (5, 3) then holds
        int row;      // the cursor's row afterwards, in column 3
    } cases[] = {
        {"Enter", Qt::Key_Return, {}, QStringLiteral("42"), 5},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("42"), 5},
        {"Esc", Qt::Key_Escape, {}, QStringLiteral("31"), 5},
        {"Down", Qt::Key_Down, {}, QStringLiteral("42"), 6},
        {"Up", Qt::Key_Up, {}, QStringLiteral("42"), 4},
    };
    for (const bool boxFirst : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (boxFirst ? " after a box" : ""));
            if (boxFirst) {
                // A real modal box before the edit, closed as soon as it is up.
                QTimer::singleShot(0, [] {
                    if (QWidget* box = QApplication::activeModalWidget())
                        box->close();
                });
                QMessageBox::warning(&g, QStringLiteral("t"), QStringLiteral("box"));
            }
            g.ClearGrid();
            g.CaricaNumero(5, 3, QStringLiteral("31"), 0);
            g.grid()->setCellSelected(5, 3);
            ASSERT_TRUE(g.grid()->startEdit(5, 3));
            g.editor()->clear();
            QTest::keyClicks(g.editor(), QStringLiteral("42"));
            for (const Qt::Key page : {Qt::Key_PageDown, Qt::Key_PageUp}) {
                QTest::keyClick(g.editor(), page);
                EXPECT_TRUE(g.grid()->isEditing()) << page;
                EXPECT_EQ(g.editor()->text(), QStringLiteral("42")) << page;
            }
            QTest::keyClick(g.editor(), c.key, c.modifiers);
            EXPECT_FALSE(g.grid()->isEditing());
            EXPECT_FALSE(g.editor()->isVisible());
            EXPECT_EQ(g.GetCellText(5, 3), c.cell);
            if (c.key != Qt::Key_Escape) {
                ASSERT_TRUE(g.Estrazione());
                EXPECT_EQ(g.Estrazione()->GetNumero(5, 2), c.cell);
            }
            EXPECT_EQ(g.grid()->currentIndex().row() + 1, c.row);
            EXPECT_EQ(g.grid()->currentIndex().column() + 1, 3);
            EXPECT_EQ(g.focusWidget(), g.grid());
        }
    }
    EXPECT_EQ(host.taken, 0);
    QTest::keyClick(g.grid(), Qt::Key_Return);
    QTest::keyClick(g.grid(), Qt::Key_Escape);
    EXPECT_EQ(host.taken, 2);
}

// A cell read back from a damaged database holds a text no number can be read from: editing it
// and committing unchanged leaves an empty cell (which the host's check before saving refuses).
TEST_F(Editing, ACellTextThatIsNoNumberCommitsAsAnEmptyCell)
{
    const QString damaged[] = {QStringLiteral("x"), QStringLiteral("-"), QString::fromUtf8("\u0663\u0664"),
                               QStringLiteral("9e")};
    for (const QString& text : damaged) {
        g.grid()->grid()->setCellText(4, 3, text);
        edit(4, 3);
        ASSERT_EQ(g.editor()->text(), text.left(2));
        QTest::keyClick(g.editor(), Qt::Key_Return);
        EXPECT_FALSE(g.grid()->isEditing()) << text.toStdString();
        EXPECT_EQ(g.GetCellText(4, 3), QString()) << text.toStdString();
        ASSERT_NE(g.Estrazione(), nullptr);
        EXPECT_EQ(g.Estrazione()->GetNumero(4, 2), QString()) << text.toStdString();
    }
}
