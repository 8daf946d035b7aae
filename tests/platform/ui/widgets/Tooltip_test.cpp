/*
 * Checks the tooltip window's life, shape and drawing. A tip belongs to its tool widget and shows
 * only through popUp(), and only while it has a text. The drawing tests never show a tip: they
 * grab it into an image and compare whole images or count pixels of a sign's colour.
 */
#include "StyleScope.h"
#include "ui/widgets/Tooltip.h"

#include <QApplication>
#include <QBitmap>
#include <QStyleFactory>
#include <vector>
#include <gtest/gtest.h>

TEST(TooltipWindow, IsAChildOfItsToolAndDiesWithIt)
{
    auto* tool = new QWidget;
    QPointer<ui::TooltipWindow> tip = new ui::TooltipWindow(tool, {QStringLiteral("Cerca"), {}, 0, false, false, 0, 0});
    EXPECT_EQ(tip->parent(), tool);
    EXPECT_TRUE(tip->isWindow());
    EXPECT_FALSE(tip->isVisible());
    // Deleting the tool deletes its child window, and the QPointer then turns null, which makes
    // the check possible without touching freed memory.
    delete tool;
    EXPECT_TRUE(tip.isNull());
}

TEST(TooltipWindow, BalloonsAreShapedAndPlainTipsAreNot)
{
    QWidget tool;
    ui::TooltipWindow balloon(&tool, {QStringLiteral("Cerca"), QStringLiteral("Titolo"), 1, true, true, 0, 0});
    ui::TooltipWindow plain(&tool, {QStringLiteral("Cerca"), {}, 0, false, false, 0, 0});
    // An empty mask means an unshaped, rectangular window. A balloon has one, and its top left
    // corner lies outside the shape.
    EXPECT_FALSE(balloon.mask().isEmpty());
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
    // Taking the text away hides a tip that is already up, without any further call.
    tip.setText(QString());
    EXPECT_FALSE(tip.isVisible());
}

// The title's sign is the program's own: a tip looks the same under a style whose standard
// pictures are something else entirely, and each sign shows and differs from the others.
TEST(TooltipWindow, TheSignsAreTheProgramsOwnUnderAnyStyle)
{
    QWidget tool;
    std::vector<QImage> shown[2];
    for (int run = 0; run < 2; ++run) {
        // The style has to be in place before the tips are built and grabbed, so the scope
        // encloses the inner loop.
        const testsupport::StyleScope scope(run == 0 ? QStyleFactory::create(QStringLiteral("Fusion"))
                                                     : new testsupport::ForeignPicturesStyle);
        for (int icon : {0, 1, 2, 3}) {
            ui::TooltipWindow tip(&tool, {QStringLiteral("Cerca"), QStringLiteral("Titolo"), icon, false, true, 0, 0});
            shown[run].push_back(tip.grab().toImage());
        }
    }
    EXPECT_TRUE(shown[0] == shown[1]);
    // Compares each pair once, six for four icons, icon 0 included. The first run is enough, as
    // the second was just found equal.
    for (size_t i = 0; i < shown[0].size(); ++i)
        for (size_t j = i + 1; j < shown[0].size(); ++j)
            EXPECT_NE(shown[0][i], shown[0][j]) << "icon " << i << " and icon " << j;
}

// Each icon number shows its own sign: the blue "i" for information, the yellow triangle for a
// warning, the red disc for an error.
TEST(TooltipWindow, EachIconShowsItsSign)
{
    // These must equal the drawn colours exactly; a sign redrawn in another shade needs its colour
    // changed here too.
    const QColor blueI(20, 60, 200), yellow(255, 220, 0), red(225, 20, 20);
    const struct {
        int icon;
        QColor sign;
    } cases[] = {{1, blueI}, {2, yellow}, {3, red}};
    QWidget tool;
    for (const auto& c : cases) {
        ui::TooltipWindow tip(&tool, {QStringLiteral("Cerca"), QStringLiteral("Titolo"), c.icon, false, true, 0, 0});
        const QImage shown = tip.grab().toImage().convertToFormat(QImage::Format_RGB32);
        int pixels[3] = {};
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                for (int i = 0; i < 3; ++i)
                    pixels[i] += QColor(shown.pixel(x, y)) == cases[i].sign;
        for (int i = 0; i < 3; ++i)
            if (cases[i].icon == c.icon)
                EXPECT_GT(pixels[i], 4) << "icon " << c.icon << " lacks its sign";
            else
                EXPECT_EQ(pixels[i], 0) << "icon " << c.icon << " shows the sign of icon " << cases[i].icon;
    }
}
