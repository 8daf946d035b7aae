// The drawn label: sizes, display modes, frames, gradients, text effects, transparency.
#include "ControlsTestKit.h"
#include "controls/Caption.h"
#include "ui/look/Fonts.h"
#include "ui/style/Raster.h"
#include "ui/style/RasterText.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace kit;
using ui::rgb;

namespace {

// Creates labels from a design, paints them and compares the outcome with measures worked out
// here. The helper label() fills in a font and a background colour, loads the label from a
// property bag, sizes it and repaints it, so that surface() is ready to read. Sizes and positions
// inside the label are in twips, 15 to a pixel, while surfaces and widget sizes are in pixels. The
// first tests cover properties, measures and signals, and the painting tests look for exact
// colours in the surface or in the mask made from it.
constexpr Color kBack = rgb(0, 200, 0);
constexpr Color kGreyText = 0x808080;

// Labels and expected measures share this font, so the expectations follow whatever font the
// machine supplies in place of fixed widths.
QFont labelFont() { return ui::programFont(QStringLiteral("Arial"), 14, true); }

// Takes the design by value and completes only what the test left out. The label belongs to the
// host's window, so the returned pointer is valid as long as the host lives.
Caption* label(Host& host, Caption::Design design, int w, int h)
{
    if (!design.Font)
        design.Font = labelFont();
    if (!design.BackColor)
        design.BackColor = kBack;
    const ui::PropertyBag bag = design.bag();
    auto* c = new Caption(bag, host.window.get(), QStringLiteral("lblTest"));
    // Must come after the constructor, which is what reads the bag; it checks that no name in the
    // design went unread.
    expectEveryNameRead(bag);
    c->setGeometry(10, 10, w, h);
    c->show();
    // Painted again after the size is set, so that the surface has w by h pixels when a test reads
    // it.
    c->Refresh();
    return c;
}

// Pixels times 15 gives twips: a text 40 pixels wide measures 600.
int twW(const QString& s) { return ui::textWidth(labelFont(), s) * 15; }
int twH(const QString& s) { return ui::textHeight(labelFont(), s) * 15; }

// Inclusive bounds of the pixels of one colour. Without a match the start values remain (left
// 10000, right -1, count 0), so check count before relying on an edge.
struct Extent {
    int left = 10000, right = -1, top = 10000, bottom = -1, count = 0;
};
// Only exact matches count; a pixel blended from two colours belongs to neither.
Extent extentOf(const QImage& img, Color c)
{
    Extent e;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (pixel(img, x, y) == c) {
                e.left = std::min(e.left, x);
                e.right = std::max(e.right, x);
                e.top = std::min(e.top, y);
                e.bottom = std::max(e.bottom, y);
                ++e.count;
            }
    return e;
}

// A solid square of 16 pixels, 240 twips each way, in a red that equals 0x0000FF as a Color.
ui::Picture icon16()
{
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(QColor(255, 0, 0));
    return ui::Picture::icon(img);
}

TEST(CaptionLabel, ALayoutWithoutCaptionShowsZero)
{
    Host host;
    // The design is empty but for the font and background that label() adds, so no Caption is
    // stored. Made from its name alone, as below, a label shows that name instead.
    Caption* c = label(host, {}, 100, 30);
    EXPECT_EQ(c->caption(), QStringLiteral("0"));
    Caption fresh(host.window.get(), QStringLiteral("lblNuovo"));
    EXPECT_EQ(fresh.caption(), QStringLiteral("lblNuovo"));
    EXPECT_TRUE(fresh.CaptionOutlined());
    EXPECT_TRUE(fresh.CaptionShadowed());
    EXPECT_TRUE(fresh.Transparent());
    EXPECT_EQ(fresh.CaptionGradientEnds(), 0x404040u);
}

TEST(CaptionLabel, TheOutlineAddsThirtyTwipsToTextMeasures)
{
    Host host;
    Caption* outlined = label(host, {}, 100, 30);
    Caption* plain = label(host, {.CaptionOutlined = false}, 100, 30);
    // The outline is one pixel wide on both sides of the text: 2 x 15 = 30 twips.
    EXPECT_FLOAT_EQ(outlined->TextWidth(QStringLiteral("Ruota")), plain->TextWidth(QStringLiteral("Ruota")) + 30);
    EXPECT_FLOAT_EQ(outlined->TextHeight(QStringLiteral("Ruota")), plain->TextHeight(QStringLiteral("Ruota")) + 30);
    EXPECT_FLOAT_EQ(plain->TextWidth(QStringLiteral("Ruota")), float(twW(QStringLiteral("Ruota"))));
}

TEST(CaptionLabel, DisplayModesStayConsistent)
{
    Host host;
    Caption* c = label(host, {.DisplayType = 1}, 100, 30);
    // DisplayType and DisplayVertikal are two views of one setting. Types 2 and 3 count as
    // vertical; switching to vertical from type 1 gives 3, and switching back gives 1 again.
    c->setDisplayVertikal(true);
    EXPECT_EQ(c->DisplayType(), 3);
    c->setDisplayVertikal(false);
    EXPECT_EQ(c->DisplayType(), 1);
    c->setDisplayType(2);
    EXPECT_TRUE(c->DisplayVertikal());
    c->setDisplayType(0);
    EXPECT_FALSE(c->DisplayVertikal());
    c->setDisplayType(5);
    EXPECT_FALSE(c->DisplayVertikal());
}

TEST(CaptionLabel, AutoSizeFollowsTextFrameAndOutline)
{
    Host host;
    Caption* c = label(host, {.Borders = 1, .AutoSize = true}, 10, 10);
    c->setCaption(QStringLiteral("Ruota"));
    // The text plus a frame margin of 30 on each side plus 30 for the outline. The shadow adds
    // nothing here, although it does once a picture sets the height.
    EXPECT_EQ(c->width() * 15, twW(QStringLiteral("Ruota")) + 30 + 30 + 30);
    EXPECT_EQ(c->height() * 15, twH(QStringLiteral("Ruota")) + 30 + 30 + 30);
    // Switching the outline off keeps the size until the next change that sizes the label.
    const QSize before = c->size();
    c->setCaptionOutlined(false);
    EXPECT_EQ(c->size(), before);
    // The same text as before, yet setting it sizes the label again and the 30 twips of the
    // outline go.
    c->setCaption(QStringLiteral("Ruota"));
    EXPECT_EQ(c->width() * 15, twW(QStringLiteral("Ruota")) + 60);
    // A picture 240 twips high: the height follows it, plus the shadow.
    c->setCaptionOutlined(true);
    c->setCaptionPicture(icon16());
    // 375 twips, or 25 pixels. The height of the text does not enter the sum while a picture is
    // set, whereas the width below is that of text and picture together.
    EXPECT_EQ(c->height() * 15, 30 + 30 + 30 + 240 + 45);
    EXPECT_EQ(c->width() * 15, twW(QStringLiteral("Ruota")) + 90 + 240);
    c->setCaptionPicture(ui::Picture());
    EXPECT_EQ(c->width() * 15, twW(QStringLiteral("Ruota")) + 90);
    EXPECT_EQ(c->height() * 15, twH(QStringLiteral("Ruota")) + 90);
    // Vertical: the widest character and the sum of the heights.
    c->setDisplayVertikal(true);
    // Characters are stacked one above the other, so the widest single one decides the width and
    // the five line heights add up.
    int widest = 0;
    for (QChar ch : QStringLiteral("Ruota"))
        widest = std::max(widest, twW(QString(ch)));
    EXPECT_EQ(c->width() * 15, 30 + widest + 30 + 60);
    EXPECT_EQ(c->height() * 15, 30 + 5 * twH(QStringLiteral("R")) + 30 + 30);
}

TEST(CaptionLabel, NotificationsAndClicks)
{
    Host host;
    Caption* c = label(host, {.Caption = QStringLiteral("Titolo"), .CaptionPicture = icon16()}, 160, 30);
    QSignalSpy click(c, &Caption::Click);
    QSignalSpy down(c, &Caption::MouseDown);
    QSignalSpy dbl(c, &Caption::DblClick);
    QSignalSpy changed(c, &Caption::propertyChanged);
    // The icon is part of the label: a click on it is reported just like one on the text.
    QTest::mouseClick(c, Qt::LeftButton, Qt::ShiftModifier, QPoint(4, 15)); // on the icon
    EXPECT_EQ(click.count(), 1);
    ASSERT_EQ(down.count(), 1);
    EXPECT_EQ(down[0][0].toInt(), 1);
    EXPECT_EQ(down[0][1].toInt(), 1);
    // Positions are reported in twips from the label's corner: 4 x 15 = 60 and 15 x 15 = 225.
    EXPECT_FLOAT_EQ(down[0][2].toFloat(), 60.f);
    EXPECT_FLOAT_EQ(down[0][3].toFloat(), 225.f);
    QTest::mouseDClick(c, Qt::LeftButton, {}, QPoint(50, 15));
    QTest::mouseRelease(c, Qt::LeftButton, {}, QPoint(50, 15));
    EXPECT_EQ(dbl.count(), 1);
    // Still the one click from before: neither the double click nor the release after it adds
    // another.
    EXPECT_EQ(click.count(), 1);
    c->setCaption(QStringLiteral("x"));
    c->setenabled(false);
    // Exactly two, so the mouse events above sent no property notices.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[0][0].toString(), QStringLiteral("Caption"));
    EXPECT_EQ(changed[1][0].toString(), QStringLiteral("Enabled"));
}

// ---- painting ----

TEST(CaptionLabel, HwndIsTheLabelsOwnNativeWindow)
{
    Host host;
    Caption* a = label(host, {.Caption = QStringLiteral("A")}, 60, 20);
    Caption* b = label(host, {.Caption = QStringLiteral("B")}, 60, 20);
    const qint32 id = a->hwnd();
    EXPECT_NE(id, 0);
    EXPECT_EQ(a->hwnd(), id) << "the same window for the label's whole life";
    EXPECT_NE(b->hwnd(), id);
    // The id is a signed 32-bit number. Going through quint32 keeps one with its top bit set from
    // being sign-extended: 0x80000001 would otherwise widen to 0xFFFFFFFF80000001 where WId has 64
    // bits, and no widget would be found.
    EXPECT_EQ(QWidget::find(WId(quint32(id))), a);
    EXPECT_EQ(QWidget::find(WId(quint32(b->hwnd()))), b);
}

TEST(CaptionPainting, SingleDarkFrame)
{
    Host host;
    // The caption is given as an empty text and not left out. Left out, it would read "0" and
    // paint a digit over the background being checked.
    Caption* c = label(host, {.Caption = QString(), .Borders = 5}, 100, 30);
    const QImage& img = c->surface();
    const Color dk = testpal::kDkShadow;
    for (int x = 0; x < 100; ++x)
        EXPECT_EQ(pixel(img, x, 0), dk) << x;
    for (int y = 0; y < 30; ++y) {
        EXPECT_EQ(pixel(img, 0, y), dk) << y;
        EXPECT_EQ(pixel(img, 99, y), dk) << y;
    }
    // Columns 0 and 99 of the bottom row were already checked by the loop over the rows.
    for (int x = 1; x <= 98; ++x)
        EXPECT_EQ(pixel(img, x, 29), dk) << x;
    EXPECT_EQ(pixel(img, 1, 1), kBack);
    EXPECT_EQ(c->frameMargin(), 15);
}

TEST(CaptionPainting, FrameRingsAndTheirDeviations)
{
    struct P {
        int x, y;
        Color c;
    };
    const Color sh = testpal::kShadow, hi = testpal::kHighlight3D, dk = testpal::kDkShadow, lt = testpal::kLight3D;
    // Points in a label of 100 by 30 pixels, picked where edges meet and colours change. In style
    // 1 the left edge takes the bottom left corner (0, 29) and the bottom edge starts at (1, 29).
    // The last point of each style is the first background pixel on the diagonal, which gives the
    // frame's thickness: 2 pixels for styles 1 and 2, 3 for 3 and 6, 4 for 4 and 7.
    const std::vector<std::pair<int, std::vector<P>>> cases = {
        {1,
         {{0, 0, sh}, {99, 0, hi}, {0, 29, sh}, {1, 29, hi}, {99, 29, hi}, {1, 28, dk}, {2, 28, lt}, {98, 28, lt},
          {50, 1, dk}, {1, 5, dk}, {2, 2, kBack}}},
        {2, {{0, 28, hi}, {0, 29, dk}, {99, 0, dk}, {50, 1, dk}, {2, 28, hi}, {2, 2, kBack}}},
        {3, {{0, 29, dk}, {2, 27, hi}, {2, 26, dk}, {3, 3, kBack}}},
        {4, {{1, 28, sh}, {0, 29, dk}, {3, 26, hi}, {4, 4, kBack}}},
        {6, {{0, 0, dk}, {1, 1, sh}, {2, 2, lt}, {97, 27, lt}, {3, 3, kBack}}},
        {7, {{0, 0, dk}, {1, 1, sh}, {2, 2, lt}, {3, 3, hi}, {96, 26, hi}, {4, 4, kBack}}},
    };
    for (const auto& [style, probes] : cases) {
        Host host;
        Caption* c = label(host, {.Caption = QString(), .Borders = style}, 100, 30);
        for (const P& p : probes)
            EXPECT_EQ(pixel(c->surface(), p.x, p.y), p.c) << "style " << style << " at " << p.x << "," << p.y;
    }
}

TEST(CaptionPainting, GradientsTopToBottomAndLeftToRight)
{
    // The colour value at twip i of a run of len twips, rounded to the nearest whole number. From
    // 255 to 64 over 450 twips, i = 1 gives 254.6, so 255, and i = 436 gives 69.9, so 70.
    auto channel = [](int from, int to, int i, double len) { return int(std::nearbyint(from + i * (to - from) / len)); };
    Host host;
    Caption* c = label(host, {.Caption = QString(), .CaptionGradientTyp = 2}, 60, 30);
    for (int k = 0; k < 30; ++k) {
        // Each pixel row takes the colour at its second twip: row 0 at 1, row 29 at 436 of 450.
        // The last row therefore stops at 70 and does not reach the end value 64.
        const int i = 1 + 15 * k;
        const int v = channel(255, 64, i, 450);
        EXPECT_EQ(pixel(c->surface(), 30, k), rgb(v, v, v)) << k;
        EXPECT_EQ(pixel(c->surface(), 0, k), rgb(v, v, v)) << k;
    }
    EXPECT_GT(ui::red(pixel(c->surface(), 30, 0)), ui::red(pixel(c->surface(), 30, 29)));
    // Swaps the two ends. The setter repaints by itself, so no Refresh() is needed before reading
    // the surface.
    c->setCaptionGradientchangeColor(true);
    for (int k = 0; k < 30; ++k) {
        const int v = channel(64, 255, 1 + 15 * k, 450);
        EXPECT_EQ(pixel(c->surface(), 30, k), rgb(v, v, v)) << k;
    }
    c->setCaptionGradientchangeColor(false);
    c->setCaptionGradientTyp(1);
    for (int k = 0; k < 60; ++k) {
        // Now the run is the width: 60 pixels are 900 twips.
        const int v = channel(255, 64, 1 + 15 * k, 900);
        EXPECT_EQ(pixel(c->surface(), k, 15), rgb(v, v, v)) << k;
    }
}

TEST(CaptionPainting, OutlineShadowAndBody)
{
    Host host;
    Caption* c = label(host, {.Caption = QStringLiteral("H")}, 80, 40);
    const Extent body = extentOf(c->surface(), rgb(255, 255, 255));
    const Extent outline = extentOf(c->surface(), rgb(0, 0, 0));
    const Extent shadow = extentOf(c->surface(), kGreyText);
    // Stops here if no body was painted, since the comparisons below would then work with the
    // start values of Extent.
    ASSERT_GT(body.count, 0);
    EXPECT_GT(outline.count, 0);
    EXPECT_EQ(outline.right, body.right + 1);
    EXPECT_EQ(outline.left, body.left - 1);
    EXPECT_EQ(shadow.right, body.right + 3); // 45 twips off the body
    EXPECT_EQ(shadow.bottom, body.bottom + 3);
}

TEST(CaptionPainting, ADisabledLabelHasNoShadowAGreyOutlineAndLightText)
{
    Host host;
    Caption* c = label(host, {.Caption = QStringLiteral("H"), .Enabled = false}, 80, 40);
    const Extent body = extentOf(c->surface(), 0xE0E0E0);
    const Extent grey = extentOf(c->surface(), kGreyText);
    ASSERT_GT(body.count, 0);
    EXPECT_EQ(extentOf(c->surface(), rgb(0, 0, 0)).count, 0);
    EXPECT_EQ(extentOf(c->surface(), rgb(255, 255, 255)).count, 0);
    // Outline and shadow would both be this grey, so the reach tells them apart: 1 pixel beyond
    // the body is the outline, 3 would be a shadow.
    EXPECT_EQ(grey.right, body.right + 1); // outline only
    EXPECT_EQ(grey.bottom, body.bottom + 1);
}

TEST(CaptionPainting, TransparencyMasksExactlyTheBackgroundColour)
{
    Host host;
    Caption* c = label(host, {.Caption = QStringLiteral("Cerca")}, 120, 40);
    const QRegion mask = c->mask();
    int solid = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            const bool isBack = pixel(c->surface(), x, y) == kBack;
            // Checked both ways: a background pixel must be outside the mask and a pixel of
            // another colour inside it.
            EXPECT_EQ(mask.contains(QPoint(x, y)), !isBack) << x << "," << y;
            solid += isBack ? 0 : 1;
        }
    EXPECT_GT(solid, 0);
    // Hollow letters are holes too.
    c->setCaptionTransparent(true);
    EXPECT_EQ(extentOf(c->surface(), rgb(255, 255, 255)).count, 0);
    const Extent outline = extentOf(c->surface(), rgb(0, 0, 0));
    int holes = 0;
    for (int y = outline.top; y <= outline.bottom; ++y)
        for (int x = outline.left; x <= outline.right; ++x)
            holes += c->mask().contains(QPoint(x, y)) ? 0 : 1;
    EXPECT_GT(holes, 0);
    c->setTransparent(false);
    // An empty region from mask() means that no mask is set, so the whole rectangle shows again.
    EXPECT_TRUE(c->mask().isEmpty());
}

TEST(CaptionPainting, AlignmentMarginsAndTheIcon)
{
    const QString text = QStringLiteral("I");
    Host host;
    // Right aligned, no shadow, no outline, frame 1: the text cell ends 30 twips from the right.
    Caption* c = label(host,
                       {.Caption = text,
                        .Borders = 1,
                        .CaptionINColor = 0x0000FFu,
                        .CaptionOutlined = false,
                        .CaptionAligmend = 2,
                        .CaptionShadowed = false},
                       120, 40);
    const int W = 120 * 15, H = 40 * 15;
    // The expected place is worked out in twips and rounded to pixels only when drawing. For the
    // height, 40 pixels are 600 twips, so the text cell starts at 300 less half its own height.
    const int cx = W - twW(text) - 30;
    const int cy = int(std::trunc(H / 2.0 - twH(text) / 2.0));
    QImage expected = ui::makeCanvas(120, 40);
    expected.fill(ui::toQColor(kBack));
    // Draws the same text with the same font on a plain canvas, so the comparison is between two
    // paintings and needs no fixed glyph positions.
    ui::printText(expected, labelFont(), text, int(std::nearbyint(cx / 15.0)), int(std::nearbyint(cy / 15.0)),
                  0x0000FFu);
    const Extent want = extentOf(expected, 0x0000FFu);
    const Extent got = extentOf(c->surface(), 0x0000FFu);
    ASSERT_GT(want.count, 0);
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.right, want.right);
    EXPECT_EQ(got.top, want.top);
    // Equal edges alone could hide a different glyph; the same number of pixels rules out a
    // missing or extra part.
    EXPECT_EQ(got.count, want.count);
    // With the outline the ink reaches 15 twips further right.
    c->setCaptionOutlined(true);
    EXPECT_EQ(extentOf(c->surface(), rgb(0, 0, 0)).right, want.right + 1);

    // Left aligned with an icon: the icon at the left margin, the text after it.
    Caption* l = label(host,
                       {.Caption = text,
                        .Borders = 1,
                        .CaptionINColor = 0x0000FFu,
                        .CaptionOutlined = false,
                        .CaptionShadowed = false,
                        .CaptionPicture = icon16()},
                       120, 40);
    const Extent red = extentOf(l->surface(), 0x0000FFu); // icon and text are both red
    // 2 pixels are the 30 twips of frame 1, so the icon starts right behind the frame.
    EXPECT_EQ(red.left, 2);
    // The icon covers columns 2 to 17, so red beyond column 18 can only come from the text.
    EXPECT_GT(red.right, 2 + 16); // the text starts after the icon
    // Top at 30 + 600 / 2 - 240 / 2 = 210 twips: rows 14..29.
    EXPECT_NE(pixel(l->surface(), 2, 13), 0x0000FFu);
    EXPECT_EQ(pixel(l->surface(), 2, 14), 0x0000FFu);
    EXPECT_EQ(pixel(l->surface(), 2, 29), 0x0000FFu);
    EXPECT_NE(pixel(l->surface(), 2, 30), 0x0000FFu);
}

TEST(CaptionPainting, VerticalTextReadsDownOrUp)
{
    Host host;
    Caption* down = label(host, {.Caption = QStringLiteral("BA"), .DisplayType = 2}, 40, 80);
    Caption* up = label(host, {.Caption = QStringLiteral("AB"), .DisplayType = 3}, 40, 80);
    // Type 2 stacks its characters downwards and type 3 upwards. "BA" read down and "AB" read up
    // both have B on top, so the two surfaces must be identical.
    EXPECT_EQ(down->surface(), up->surface());
    Caption* across = label(host, {.Caption = QStringLiteral("AB")}, 40, 80);
    // Shows that the equality above is not trivial: the same text drawn across gives another
    // picture.
    EXPECT_NE(across->surface(), up->surface());
    // An empty caption shown vertically paints only the background: no frame.
    Caption* empty = label(host, {.Caption = QString(), .Borders = 1, .DisplayType = 2}, 40, 30);
    EXPECT_EQ(extentOf(empty->surface(), kBack).count, 40 * 30);
}

} // namespace
