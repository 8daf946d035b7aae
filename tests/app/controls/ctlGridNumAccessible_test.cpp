// The draw grid as a screen reader reads it: each cell, and the editor of the cell being typed,
// by its wheel and position; Tab from cell to cell told as the focus going from field to field and
// through no other control; Ctrl+Tab out of the grid, a cell being typed or not.
#include "AccessibleScope.h"
#include "ControlsTestSupport.h"
#include "controls/ctlGridNum.h"

#include <QApplication>
#include <algorithm>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using controlstest::LogCapture;
using testsupport::AccessibleScope;

namespace {

const QStringList kWheelNames = {"Bari",   "Cagliari", "Firenze", "Genova",  "Milano",   "Napoli",
                                 "Palermo", "Roma",     "Torino",  "Venezia", "Nazionale"};

QString place(int row, int col) { return kWheelNames[row - 1] + QStringLiteral(", %1°").arg(col - 1); }

QString nameOf(const QObject* o) { return o ? o->objectName() : QStringLiteral("nothing"); }

// The grid in a window between a field and a button, the window active; accessibility on before
// any of them is made.
struct DrawGrid : ::testing::Test {
    DrawGrid()
    {
        window.resize(400, 440);
        before->setObjectName(QStringLiteral("before"));
        before->setGeometry(0, 0, 100, 30);
        grid->setObjectName(QStringLiteral("ctlGridNum"));
        grid->setGeometry(0, 40, 300, 330);
        after->setObjectName(QStringLiteral("after"));
        after->setGeometry(0, 380, 100, 30);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        QObject::connect(qApp, &QApplication::focusChanged, &window,
                         [this](QWidget*, QWidget* now) { focusPath << nameOf(now); });
    }
    QAccessibleTableInterface* table() const
    {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(grid->grid());
        return a ? a->tableInterface() : nullptr;
    }
    // The focus news since the last clear, each as the name of the widget it names (its own name,
    // or "cell" for a cell of the grid) and the name read.
    QStringList focusNews() const
    {
        QStringList out;
        for (const AccessibleScope::Event& e : a11y.of(QAccessible::Focus))
            out << (e.row >= 0 ? QStringLiteral("cell") : nameOf(e.object)) + QStringLiteral(": ") + e.name;
        return out;
    }
    void clear()
    {
        QApplication::processEvents();
        a11y.events.clear();
        focusPath.clear();
    }

    AccessibleScope a11y;
    LogCapture capture;
    QStringList focusPath; // every widget the focus reached, in order
    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    ctlGridNum* grid = new ctlGridNum(&window);
    QPushButton* after = new QPushButton(QStringLiteral("Ricerche personalizzate"), &window);
    const Qt::FocusPolicy gridPolicy = grid->grid()->focusPolicy();
};

} // namespace

// Each cell is read by its wheel, and a number cell by its position and its number too; a cell
// told as the focus says so, and a number typed into a cell a screen reader knows changes its name.
TEST_F(DrawGrid, EveryCellIsNamedByItsWheelAndPosition)
{
    grid->CaricaNumeri(1, QStringLiteral("45,7,12,88,3"), 0);
    QAccessibleTableInterface* t = table();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->rowCount(), 11);
    ASSERT_EQ(t->columnCount(), 6);
    for (int r = 1; r <= 11; ++r) {
        EXPECT_EQ(t->cellAt(r - 1, 0)->text(QAccessible::Name), kWheelNames[r - 1]);
        for (int c = 2; c <= 6; ++c) {
            const QString number = grid->GetCellText(r, c);
            EXPECT_EQ(t->cellAt(r - 1, c - 1)->text(QAccessible::Name),
                      number.isEmpty() ? place(r, c) : place(r, c) + QStringLiteral(", ") + number);
        }
    }
    EXPECT_EQ(t->cellAt(0, 1)->text(QAccessible::Name), QStringLiteral("Bari, 1°, 45"));
    EXPECT_EQ(t->cellAt(1, 4)->text(QAccessible::Name), QStringLiteral("Cagliari, 4°"));
    EXPECT_EQ(ctlGridNum::cellPlace(11, 6), QStringLiteral("Nazionale, 5°"));

    // By keyboard, in edit mode: Tab in opens BA's first number, its editor told by its name.
    grid->setEditMode(true);
    before->setFocus();
    clear();
    QTest::keyClick(before, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_TRUE(grid->grid()->isEditing());
    EXPECT_EQ(focusNews(), QStringList{nameOf(grid->editor()) + QStringLiteral(": Bari, 1°")});
    EXPECT_EQ(grid->editor()->text(), QStringLiteral("45"));
    QTest::keyClick(grid->editor(), Qt::Key_Escape);
    ASSERT_TRUE(grid->grid()->hasFocus());
    // A number typed on CA's fourth, a cell the screen reader was told of, renames it.
    grid->grid()->setCellSelected(2, 5);
    ASSERT_EQ(focusNews().back(), QStringLiteral("cell: Cagliari, 4°"));
    clear();
    QTest::keyClick(grid->grid(), Qt::Key_6);
    QTest::keyClick(grid->editor(), Qt::Key_1);
    QTest::keyClick(grid->editor(), Qt::Key_Return);
    EXPECT_EQ(grid->GetCellText(2, 5), QStringLiteral("61"));
    EXPECT_EQ(t->cellAt(1, 4)->text(QAccessible::Name), QStringLiteral("Cagliari, 4°, 61"));
    const auto renamed = a11y.of(QAccessible::NameChanged);
    ASSERT_FALSE(renamed.empty());
    EXPECT_EQ(renamed.back().name, QStringLiteral("Cagliari, 4°, 61"));
    EXPECT_EQ(renamed.back().row, 1);
    EXPECT_EQ(renamed.back().column, 4);
}

// Tab while a draw is typed moves the focus from the editor of the cell typed straight to the
// editor of the next cell, named by that cell: no other control, nor the grid, has it in between.
// What was typed stays in its cell; Enter ends it with the focus back on the grid.
TEST_F(DrawGrid, TabGoesFromCellToCellNamingEach)
{
    grid->setEditMode(true);
    // Tab from the field before the grid, Shift+Tab from the one after: straight to the editor of
    // BA's first number and of RN's last, told once, through no other control.
    const struct {
        QWidget* from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int row, col;
    } entries[] = {{after, Qt::Key_Backtab, Qt::ShiftModifier, 11, 6}, {before, Qt::Key_Tab, {}, 1, 2}};
    for (const auto& in : entries) {
        SCOPED_TRACE(place(in.row, in.col).toStdString());
        in.from->setFocus();
        clear();
        QTest::keyClick(in.from, in.key, in.modifiers);
        ASSERT_TRUE(grid->grid()->isEditing());
        EXPECT_EQ(grid->grid()->editRow(), in.row);
        EXPECT_EQ(grid->grid()->editCol(), in.col);
        EXPECT_EQ(QApplication::focusWidget(), grid->editor());
        EXPECT_EQ(grid->editor()->accessibleName(), place(in.row, in.col));
        QApplication::processEvents();
        EXPECT_EQ(focusNews(), QStringList{nameOf(grid->editor()) + QStringLiteral(": ") + place(in.row, in.col)});
        EXPECT_EQ(focusPath, QStringList{nameOf(grid->editor())});
    }
    QTest::keyClick(grid->editor(), Qt::Key_4); // BA's first number

    // Forward along BA and on to CA, then back: each Tab one focus, on the next cell's editor.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int row, col;
    } steps[] = {{Qt::Key_Tab, {}, 1, 3},          {Qt::Key_Tab, {}, 1, 4},
                 {Qt::Key_Tab, {}, 1, 5},          {Qt::Key_Tab, {}, 1, 6},
                 {Qt::Key_Tab, {}, 2, 2},          {Qt::Key_Backtab, Qt::ShiftModifier, 1, 6},
                 {Qt::Key_Backtab, Qt::ShiftModifier, 1, 5}};
    int typed = 4;
    for (const auto& s : steps) {
        SCOPED_TRACE(place(s.row, s.col).toStdString());
        clear();
        QLineEdit* from = grid->editor();
        QTest::keyClick(from, s.key, s.modifiers);
        ASSERT_TRUE(grid->grid()->isEditing());
        EXPECT_EQ(grid->grid()->editRow(), s.row);
        EXPECT_EQ(grid->grid()->editCol(), s.col);
        QLineEdit* to = grid->editor();
        EXPECT_NE(to, from) << "the next cell is another field";
        EXPECT_EQ(QApplication::focusWidget(), to);
        EXPECT_TRUE(to->isVisible());
        EXPECT_FALSE(from->isVisible());
        EXPECT_EQ(to->accessibleName(), place(s.row, s.col));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(to)->text(QAccessible::Name), place(s.row, s.col));
        QApplication::processEvents();
        EXPECT_EQ(focusNews(), QStringList{nameOf(to) + QStringLiteral(": ") + place(s.row, s.col)});
        EXPECT_EQ(focusPath, QStringList{nameOf(to)});
        // The focus is told before any news of the field's text: a screen reader that hears of
        // the text of a field with the focus first takes it as the focus without a word.
        const auto firstFocus = std::find_if(a11y.events.begin(), a11y.events.end(),
                                             [&](const AccessibleScope::Event& e) { return e.type == QAccessible::Focus; });
        for (auto e = a11y.events.begin(); e != firstFocus; ++e)
            EXPECT_FALSE(e->object == to && (e->type == QAccessible::TextCaretMoved || e->type == QAccessible::TextInserted ||
                                             e->type == QAccessible::TextRemoved || e->type == QAccessible::TextUpdated ||
                                             e->type == QAccessible::TextSelectionChanged))
                << "text news before the focus: " << e->type;
        if (s.key == Qt::Key_Tab) {
            typed = (typed % 9) + 1;
            QTest::keyClick(to, Qt::Key(Qt::Key_0 + typed));
        }
    }
    // Enter hands the focus back to the grid, also through no other control; Tab there, no cell
    // open, types the next number, told as the focus on its editor.
    clear();
    QTest::keyClick(grid->editor(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), grid->grid());
    EXPECT_EQ(focusPath, QStringList{QStringLiteral("grdLotto")});
    clear();
    QTest::keyClick(grid->grid(), Qt::Key_Tab);
    ASSERT_TRUE(grid->grid()->isEditing());
    EXPECT_EQ(QApplication::focusWidget(), grid->editor());
    QApplication::processEvents();
    EXPECT_EQ(focusNews(), QStringList{nameOf(grid->editor()) + QStringLiteral(": ") + place(1, 6)});
    QTest::keyClick(grid->editor(), Qt::Key_Escape);
    const QStringList kept = {grid->GetCellText(1, 2), grid->GetCellText(1, 3), grid->GetCellText(1, 4),
                              grid->GetCellText(1, 5), grid->GetCellText(1, 6), grid->GetCellText(2, 2)};
    EXPECT_EQ(kept, (QStringList{"4", "5", "6", "7", "8", "9"}));
}

// Ctrl+Tab and Ctrl+Shift+Tab leave the grid for the control after it and the one before, with a
// cell being typed (which keeps what was typed) or none, in edit mode or not; the way out passes
// through no part of the grid.
TEST_F(DrawGrid, CtrlTabLeavesTheGridWithOrWithoutACellBeingTyped)
{
    const struct {
        const char* what;
        bool editMode, typing;
    } cases[] = {{"a cell being typed", true, true}, {"no cell open", true, false}, {"out of edit mode", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        grid->setEditMode(c.editMode);
        for (const bool ahead : {true, false}) {
            SCOPED_TRACE(ahead ? "Ctrl+Tab" : "Ctrl+Shift+Tab");
            grid->ClearGrid();
            grid->grid()->setFocus();
            grid->grid()->setCellSelected(2, 3);
            QWidget* typing = grid->grid();
            if (c.typing) {
                QTest::keyClick(grid->grid(), Qt::Key_4);
                QTest::keyClick(grid->editor(), Qt::Key_2);
                ASSERT_TRUE(grid->grid()->isEditing());
                typing = grid->editor();
            }
            ASSERT_EQ(QApplication::focusWidget(), typing);
            clear();
            QTest::keyClick(typing, ahead ? Qt::Key_Tab : Qt::Key_Backtab,
                            ahead ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
            QWidget* out = ahead ? static_cast<QWidget*>(after) : before;
            EXPECT_EQ(QApplication::focusWidget(), out) << nameOf(QApplication::focusWidget()).toStdString();
            EXPECT_EQ(focusPath, QStringList{nameOf(out)});
            QApplication::processEvents();
            EXPECT_EQ(focusNews(), QStringList{nameOf(out) + QStringLiteral(": ") +
                                               QAccessible::queryAccessibleInterface(out)->text(QAccessible::Name)});
            EXPECT_FALSE(grid->grid()->isEditing());
            EXPECT_FALSE(grid->editor()->isVisible());
            EXPECT_EQ(grid->GetCellText(2, 3), c.typing ? QStringLiteral("42") : QString());
            EXPECT_EQ(grid->grid()->focusPolicy(), gridPolicy) << "the grid is a stop again";
        }
    }
}
