// The archive search window and a draw's detail as a screen reader reads them: the new draw's
// date and contest fields by their labels, Tab in the draw grid from cell to cell and through no
// other control, the detail's table by what it shows, and the draw list silent while a search
// fills it with the focus elsewhere.
#include "AccessibleScope.h"
#include "ArchiveTestSupport.h"
#include "controls/ctlGridNum.h"
#include "forms/mFunctionsWindows.h"
#include "runtime/Clock.h"
#include "runtime/Dates.h"

#include <QApplication>

using namespace archivetest;
using testsupport::AccessibleScope;
using windowtest::part;

namespace {

QString nameOf(const QObject* o) { return o ? o->objectName() : QStringLiteral("nothing"); }

QString accessibleName(QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); }

class ArchiveAccessibility : public ArchiveWindowTest {
protected:
    // Opens the window, active, with a screen reader's bridge listening.
    void openActive()
    {
        a11y = std::make_unique<AccessibleScope>();
        ASSERT_TRUE(open());
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    void TearDown() override
    {
        ArchiveWindowTest::TearDown();
        a11y.reset();
    }
    // The focus news that name a cell of a table.
    std::vector<AccessibleScope::Event> cellFocus() const
    {
        std::vector<AccessibleScope::Event> out;
        for (const AccessibleScope::Event& e : a11y->of(QAccessible::Focus))
            if (e.row >= 0)
                out.push_back(e);
        return out;
    }

    std::unique_ptr<AccessibleScope> a11y;
};

} // namespace

// "Nuova" shows the date and the contest number of the draw to type, each read by its label.
TEST_F(ArchiveAccessibility, TheNewDrawsDateAndContestAreReadByTheirLabels)
{
    openActive();
    emit at<isButton>("cmdNew")->Click();
    auto* date = at<QLineEdit>("dtEstrazione");
    auto* contest = at<QLineEdit>("txtConcorsoNum");
    ASSERT_TRUE(date->isVisible());
    ASSERT_TRUE(contest->isVisible());
    EXPECT_EQ(accessibleName(date), QStringLiteral("Estrazione del"));
    EXPECT_EQ(accessibleName(contest), QStringLiteral("Numero concorso"));
    EXPECT_EQ(date->text(), rt::dateText(rt::today()));
    EXPECT_EQ(contest->text(), QStringLiteral("0"));
}

// "Nuovo" pressed from the keyboard leaves the keyboard on the new draw's date (not on the button
// after it, "Nuovo" being disabled then); the button that opens a draw's detail is read by what it
// opens, not as the search button "Cerca".
TEST_F(ArchiveAccessibility, NuovoLeadsTheKeyboardToTheNewDrawsDate)
{
    openActive();
    auto* nuovo = at<isButton>("cmdNew");
    nuovo->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(nuovo->hasFocus());
    QTest::keyClick(nuovo, Qt::Key_Space);
    QApplication::processEvents();
    ASSERT_FALSE(nuovo->enabled()) << "Nuovo was not pressed";
    EXPECT_EQ(nameOf(QApplication::focusWidget()), QStringLiteral("dtEstrazione"));
    EXPECT_EQ(at<QLineEdit>("dtEstrazione")->selectedText(), rt::dateText(rt::today()));
    EXPECT_EQ(accessibleName(at<isButton>("cmdDetailOpen")), QStringLiteral("Dettaglio Estrazione"));
    EXPECT_EQ(accessibleName(at<isButton>("cmdCercaNumeri")), QStringLiteral("Cerca"));
}

// A draw typed with Tab from cell to cell: each Tab moves the focus from the cell typed to the
// next cell's field, named by its wheel and position, and nowhere else (not to the saved searches
// below the grid).
TEST_F(ArchiveAccessibility, TabInTheDrawGridGoesFromCellToCellOnly)
{
    openActive();
    emit at<isButton>("cmdNew")->Click();
    auto* grid = at<ctlGridNum>("ctlGridNum");
    ui::GridView* view = grid->grid();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->grid()->index(0, 1)).center());
    ASSERT_TRUE(view->isEditing());
    ASSERT_EQ(QApplication::focusWidget(), grid->editor());
    EXPECT_EQ(accessibleName(grid->editor()), QStringLiteral("Bari, 1°"));
    QStringList focusPath;
    QObject ctx;
    QObject::connect(qApp, &QApplication::focusChanged, &ctx, [&](QWidget*, QWidget* now) { focusPath << nameOf(now); });
    QTest::keyClick(grid->editor(), Qt::Key_4);
    a11y->events.clear();
    QStringList expected;
    for (int n = 1; n <= 6; ++n) {
        QTest::keyClick(grid->editor(), Qt::Key_Tab);
        QApplication::processEvents();
        const int row = n < 5 ? 1 : 2, col = n < 5 ? n + 2 : n - 3;
        expected << ctlGridNum::cellPlace(row, col);
        EXPECT_EQ(QApplication::focusWidget(), grid->editor()) << n;
        QTest::keyClick(grid->editor(), Qt::Key(Qt::Key_0 + n));
    }
    EXPECT_EQ(expected.front(), QStringLiteral("Bari, 2°"));
    EXPECT_EQ(expected.back(), QStringLiteral("Cagliari, 2°"));
    QStringList told;
    for (const AccessibleScope::Event& e : a11y->of(QAccessible::Focus)) {
        EXPECT_TRUE(qobject_cast<QLineEdit*>(e.object) && e.object->parent() == grid)
            << "focus told on " << nameOf(e.object).toStdString();
        told << e.name;
    }
    EXPECT_EQ(told, expected);
    for (const QString& w : focusPath)
        EXPECT_TRUE(w.startsWith(QStringLiteral("txtEdit"))) << "the focus passed through " << w.toStdString();
    EXPECT_EQ(focusPath.size(), 6);
    QTest::keyClick(grid->editor(), Qt::Key_Return);
    QStringList typed;
    for (int c = 2; c <= 6; ++c)
        typed << grid->GetCellText(1, c);
    typed << grid->GetCellText(2, 2) << grid->GetCellText(2, 3);
    EXPECT_EQ(typed, (QStringList{"4", "1", "2", "3", "4", "5", "6"}));
}

// "Nuova", then Tab from "Numero concorso": the first cell, BA's first number, is open for typing
// and told by its name; each Tab after, a digit typed or not, opens the next cell, never the saved
// searches below the grid. Ctrl+Tab leaves the grid for them, what was typed kept.
TEST_F(ArchiveAccessibility, TabFromTheContestNumberOpensTheFirstCell)
{
    openActive();
    emit at<isButton>("cmdNew")->Click();
    auto* grid = at<ctlGridNum>("ctlGridNum");
    auto* contest = at<QLineEdit>("txtConcorsoNum");
    contest->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    a11y->events.clear();
    QStringList focusPath;
    QObject ctx;
    QObject::connect(qApp, &QApplication::focusChanged, &ctx, [&](QWidget*, QWidget* now) { focusPath << nameOf(now); });
    QStringList expected;
    for (int col = 2; col <= 4; ++col) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        ASSERT_TRUE(grid->grid()->isEditing()) << col;
        EXPECT_EQ(grid->grid()->editRow(), 1);
        EXPECT_EQ(grid->grid()->editCol(), col);
        EXPECT_EQ(QApplication::focusWidget(), grid->editor());
        expected << ctlGridNum::cellPlace(1, col);
        if (col == 3)
            QTest::keyClick(grid->editor(), Qt::Key_7);
    }
    EXPECT_EQ(expected.front(), QStringLiteral("Bari, 1°"));
    QStringList told;
    for (const AccessibleScope::Event& e : a11y->of(QAccessible::Focus))
        told << e.name;
    EXPECT_EQ(told, expected);
    for (const QString& w : focusPath)
        EXPECT_TRUE(w.startsWith(QStringLiteral("txtEdit"))) << "the focus passed through " << w.toStdString();
    // Ctrl+Tab: on to the saved searches, the 7 typed on BA's second number kept.
    QTest::keyClick(grid->editor(), Qt::Key_Tab, Qt::ControlModifier);
    QWidget* now = QApplication::focusWidget();
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(at<QWidget>("ctlRicerchePersonale")->isAncestorOf(now)) << nameOf(now).toStdString();
    EXPECT_FALSE(grid->grid()->isEditing());
    EXPECT_EQ(grid->GetCellText(1, 3), QStringLiteral("7"));
}

// The search fills the draw list while the focus is on its button: nothing is told of the list's
// cursor until the list has the focus.
TEST_F(ArchiveAccessibility, ASearchTellsNothingOfTheListWhileTheFocusIsElsewhere)
{
    openActive();
    auto* button = at<isButton>("cmdCercaNumeri");
    button->setFocus();
    at<QLineEdit>("dtpDa")->setText(QStringLiteral("01/01/2025"));
    QApplication::processEvents();
    a11y->events.clear();
    search();
    ctlList* list = at<ctlList>("listDate");
    ASSERT_GT(list->Rows(), 1);
    list->setCellSelected(2, 1);
    QApplication::processEvents();
    EXPECT_TRUE(cellFocus().empty()) << cellFocus().front().name.toStdString();
    list->grid()->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(cellFocus().size(), 1u);
    EXPECT_EQ(cellFocus()[0].row, 1);
    EXPECT_EQ(cellFocus()[0].role, QAccessible::CheckBox);
    EXPECT_EQ(cellFocus()[0].name, list->cell(2, 2).text() + QStringLiteral(", ") + list->cell(2, 3).text());
}

// A draw's detail window reads its table as the draw, each cell by wheel, position and number, and
// opens with the keyboard on it.
TEST_F(ArchiveAccessibility, TheDetailsTableIsNamed)
{
    openActive();
    at<QLineEdit>("dtpDa")->setText(QStringLiteral("01/01/2025"));
    search();
    ctlList* list = at<ctlList>("listDate");
    ASSERT_GT(list->Rows(), 0);
    emit list->DblClick(1, 3);
    QWidget* detail = nullptr;
    for (QWidget* w : mFunctions::loadedForms())
        if (mFunctions::formName(w) == QStringLiteral("frmRicercaDettaglio"))
            detail = w;
    ASSERT_TRUE(detail);
    auto* grid = part<ctlGridNum>(detail, "ctlGridNum");
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid->grid());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->role(), QAccessible::Table);
    EXPECT_EQ(table->text(QAccessible::Name), QStringLiteral("Estrazione"));
    ASSERT_NE(table->tableInterface(), nullptr);
    EXPECT_EQ(table->tableInterface()->cellAt(0, 1)->text(QAccessible::Name),
              QStringLiteral("Bari, 1°, ") + grid->GetCellText(1, 2));
    // It opens with the keyboard on the table, told as the focus, not on its "On Top" box.
    ASSERT_TRUE(windowtest::waitFor([&] { return detail->isActiveWindow(); }));
    EXPECT_EQ(QApplication::focusWidget(), grid->grid());
    const auto told = a11y->of(QAccessible::Focus);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().object, grid->grid());
    detail->close();
}
