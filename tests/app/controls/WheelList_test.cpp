// The wheel lists (a list where several items are picked) by keyboard and as assistive
// technologies see them: the cursor's mark, the picks as selected states, a pick by Space heard.
#include "AccessibleScope.h"
#include "ControlsTestKit.h"
#include "DevicePixels.h"
#include "ui/access/FocusRules.h"
#include "forms/FormLook.h"

#include <QAccessible>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
using testsupport::AccessibleScope;

// A wheel list after a button on a black window, as the windows build it, the button focused.
struct WheelList : ::testing::Test {
    explicit WheelList(const QStringList& items = {QStringLiteral("BARI"), QStringLiteral("CAGLIARI"),
                                                   QStringLiteral("FIRENZE"), QStringLiteral("GENOVA")})
    {
        testpal::install();
        FormLook::setBackground(&host, Qt::black);
        before->setGeometry(0, 0, 40, 20);
        list->setObjectName(QStringLiteral("lstRuote"));
        list->setSelectionMode(QAbstractItemView::MultiSelection);
        list->setGeometry(0, 30, 150, 120);
        list->addItems(items);
        host.resize(200, 200);
        host.show();
        host.activateWindow();
        QApplication::setActiveWindow(&host);
        before->setFocus();
        QApplication::processEvents();
    }
    void tabIn()
    {
        QTest::keyClick(before, Qt::Key_Tab);
        QApplication::processEvents();
        ASSERT_TRUE(list->hasFocus());
    }
    QAccessibleInterface* read() const { return QAccessible::queryAccessibleInterface(list); }

    AccessibleScope a11y;
    QWidget host;
    QPushButton* before = new QPushButton(QStringLiteral("x"), &host);
    QListWidget* list = new QListWidget(&host);
};

TEST_F(WheelList, IsMultiSelectableWithEachPickSelected)
{
    QAccessibleInterface* a = read();
    EXPECT_EQ(a->role(), QAccessible::List);
    EXPECT_TRUE(a->state().multiSelectable);
    ASSERT_EQ(a->childCount(), 4);
    list->item(2)->setSelected(true);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface* wheel = a->child(i);
        ASSERT_TRUE(wheel);
        EXPECT_EQ(wheel->role(), QAccessible::ListItem);
        EXPECT_EQ(wheel->text(QAccessible::Name), list->item(i)->text());
        EXPECT_EQ(wheel->state().selected, i == 2);
        EXPECT_TRUE(wheel->state().selectable);
        EXPECT_EQ(a->indexOfChild(wheel), i);
        EXPECT_EQ(wheel->parent(), a);
        EXPECT_FALSE(wheel->rect().isEmpty());
    }
    // A press from the assistive technology picks or unpicks the wheel, as Space does.
    a->child(0)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(list->item(0)->isSelected());
    a->child(2)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(list->item(2)->isSelected());
    list->setEnabled(false);
    a->child(1)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(list->item(1)->isSelected());
}

// Once the list has the focus, the wheel under its cursor is the focus heard; Space's pick and
// unpick are told on it (the bridge sends them as a change of its selected state).
TEST_F(WheelList, APickBySpaceIsHeardOnTheFocusedWheel)
{
    tabIn();
    auto focus = a11y.of(QAccessible::Focus);
    ASSERT_FALSE(focus.empty());
    EXPECT_EQ(focus.back().name, QStringLiteral("BARI"));
    EXPECT_EQ(focus.back().role, QAccessible::ListItem);
    EXPECT_TRUE(focus.back().state.focused);

    QTest::keyClick(list, Qt::Key_Down);
    focus = a11y.of(QAccessible::Focus);
    EXPECT_EQ(focus.back().name, QStringLiteral("CAGLIARI"));
    EXPECT_TRUE(focus.back().state.focused);

    for (const bool picks : {true, false}) {
        SCOPED_TRACE(picks ? "pick" : "unpick");
        QTest::keyClick(list, Qt::Key_Space);
        ASSERT_EQ(list->item(1)->isSelected(), picks);
        const auto told = a11y.of(picks ? QAccessible::SelectionAdd : QAccessible::SelectionRemove, QStringLiteral("CAGLIARI"));
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told.front().state.selected, picks);
        EXPECT_TRUE(told.front().state.focused);
    }
}

// The wheel under the cursor is the focus, as the list's focus child and by its own state, only
// while the list has the keyboard focus.
TEST_F(WheelList, TheWheelUnderTheCursorIsTheFocusOnlyWhileTheListHasIt)
{
    list->setCurrentRow(2);
    QAccessibleInterface* a = read();
    auto focusedWheels = [a] {
        QStringList focused;
        for (int row = 0; row < a->childCount(); ++row)
            if (a->child(row)->state().focused)
                focused << a->child(row)->text(QAccessible::Name);
        return focused;
    };
    EXPECT_EQ(focusedWheels(), QStringList());
    EXPECT_EQ(a->focusChild(), nullptr);

    tabIn();
    EXPECT_EQ(focusedWheels(), QStringList{QStringLiteral("FIRENZE")});
    EXPECT_EQ(a->focusChild(), a->child(2));

    before->setFocus(Qt::BacktabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(focusedWheels(), QStringList());
    EXPECT_EQ(a->focusChild(), nullptr);
}

// ---- the cursor's mark ----

// Four wheels drawn alike, the last two picked: a row can be set beside another in the same state.
struct WheelCursor : WheelList {
    WheelCursor() : WheelList(QStringList(4, QStringLiteral("RUOTA")))
    {
        list->item(2)->setSelected(true);
        list->item(3)->setSelected(true);
    }
    QImage row(int r) const
    {
        const QRect at = list->visualItemRect(list->item(r)).translated(list->viewport()->pos());
        return list->grab().toImage().copy(at);
    }
};

struct Difference {
    int pixels = 0;
    double leastContrast = 21;
};

Difference compare(const QImage& a, const QImage& b)
{
    Difference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++d.pixels;
                d.leastContrast = std::min(d.leastContrast, ui::contrastRatio(a.pixelColor(x, y), b.pixelColor(x, y)));
            }
    return d;
}

// The current row, unpicked (0, beside 1) and picked (2, beside 3), with the keyboard's focus shows
// a mark that stands out from the row by 3:1; under the mouse alone it looks as the others.
TEST_F(WheelCursor, ShowsWithTheKeyboardFocusOnPickedAndUnpickedRows)
{
    tabIn();
    ASSERT_EQ(list->currentRow(), 0);
    for (const auto& [current, alike] : {std::pair{0, 1}, std::pair{2, 3}}) {
        SCOPED_TRACE(current);
        while (list->currentRow() < current)
            QTest::keyClick(list, Qt::Key_Down);
        const Difference mark = compare(row(current), row(alike));
        EXPECT_GE(mark.pixels, row(current).width());
        EXPECT_GE(mark.leastContrast, ui::kMinContrast);
    }
}

// The mark is a ring closed on the row's own device pixels, on an unpicked and a picked row, at
// the ratios a desktop's scale gives: no side is left to the rows beside it.
TEST_F(WheelCursor, IsAClosedRingAtEveryRatio)
{
    tabIn();
    for (const int current : {1, 2}) {
        SCOPED_TRACE(current);
        while (list->currentRow() < current)
            QTest::keyClick(list, Qt::Key_Down);
        const QRect row = list->visualItemRect(list->item(current)).translated(list->viewport()->pos());
        const QColor back = list->palette().color(QPalette::Active, current == 2 ? QPalette::Highlight : QPalette::Base);
        const QRgb ring = ui::blackOrWhiteOn({back}).rgb();
        for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
            const QImage img = testsupport::drawnAt(list, ratio);
            EXPECT_EQ(testsupport::brokenSides(img, testsupport::devicePixelsOf(row, ratio), ring).join(u' ').toStdString(), "")
                << "at ratio " << ratio;
        }
    }
}

TEST_F(WheelCursor, ShowsNothingUnderTheMouseAlone)
{
    for (const auto& [current, alike] : {std::pair{0, 1}, std::pair{2, 3}}) {
        SCOPED_TRACE(current);
        list->setCurrentRow(current, QItemSelectionModel::NoUpdate);
        list->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(list->hasFocus());
        EXPECT_EQ(compare(row(current), row(alike)).pixels, 0);
    }
    // A click on a wheel: it is picked, and it looks as the other picked ones.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    ASSERT_EQ(list->currentRow(), 1);
    ASSERT_TRUE(list->item(1)->isSelected());
    EXPECT_EQ(compare(row(1), row(2)).pixels, 0);
}

} // namespace
