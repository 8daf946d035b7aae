/*
 * Checks a tip window's lifetime, outline and visibility. Each tip is built on a tool widget,
 * which owns it, from one set of values, and its text may change afterwards.
 */
#include "ui/Tooltip.h"

#include <QApplication>
#include <QBitmap>
#include <gtest/gtest.h>

TEST(TooltipWindow, IsAChildOfItsToolAndDiesWithIt)
{
    auto* tool = new QWidget;
    // QPointer turns null when its object is destroyed, so the test can ask about the tip after
    // deleting the tool.
    QPointer<ui::TooltipWindow> tip = new ui::TooltipWindow(tool, {QStringLiteral("Cerca"), {}, 0, false, false, 0, 0});
    EXPECT_EQ(tip->parent(), tool);
    EXPECT_TRUE(tip->isWindow());
    EXPECT_FALSE(tip->isVisible());
    delete tool;
    EXPECT_TRUE(tip.isNull());
}

TEST(TooltipWindow, BalloonsAreShapedAndPlainTipsAreNot)
{
    QWidget tool;
    ui::TooltipWindow balloon(&tool, {QStringLiteral("Cerca"), QStringLiteral("Titolo"), 1, true, true, 0, 0});
    ui::TooltipWindow plain(&tool, {QStringLiteral("Cerca"), {}, 0, false, false, 0, 0});
    EXPECT_FALSE(balloon.mask().isEmpty());
    // The corner lies outside the balloon's outline.
    EXPECT_FALSE(balloon.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(plain.mask().isEmpty());
}

TEST(TooltipWindow, AnEmptyTextShowsNoTip)
{
    QWidget tool;
    ui::TooltipWindow tip(&tool, {QString(), {}, 0, false, false, 0, 0});
    tip.popUp(QPoint(10, 10));
    EXPECT_FALSE(tip.isVisible());
    tip.setText(QStringLiteral("Esci"));
    tip.popUp(QPoint(10, 10));
    EXPECT_TRUE(tip.isVisible());
    // Clearing the text hides a tip already on screen.
    tip.setText(QString());
    EXPECT_FALSE(tip.isVisible());
}
