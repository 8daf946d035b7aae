// Icon placement and drawing, caption layout and caption colours of the button.
#include "ControlsTestKit.h"
#include "controls/ButtonPictures.h"
#include "ui/style/RasterText.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace kit;
using ui::rgb;

namespace {

// Checks the button's drawing by reading single pixels from its surface. A solid red icon marks
// where the picture went and the exact text colour marks the caption, so positions and colours can
// be found by scanning. withIcon prepares a Design, host.button lays it out and paints it, and
// redOrigin or pixelsOf searches the result. Caption rectangles are worked out from measured text,
// since they depend on the font. The ButtonPictures tests call the drawing routines on plain
// images, with no button involved.
constexpr Color kRed = rgb(255, 0, 0);

// Fully opaque and of one colour, so the drawn area is easy to find. The positions expected below
// count on the default size of 16.
ui::Picture redIcon(int size = 16)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(QColor(255, 0, 0));
    return ui::Picture::icon(img);
}

// The design is a copy, and its Style, IconAlign and Icon are overwritten, so values given for
// those three in the last argument are lost.
isButton::Design withIcon(int style, int align, isButton::Design more = {})
{
    more.Style = style;
    more.IconAlign = align;
    more.Icon = redIcon();
    return more;
}

// Top-left corner of the red square on the surface (-1, -1 when there is none).
QPoint redOrigin(const QImage& img)
{
    // Goes row by row from the top, so the first hit is the top row's leftmost red pixel, which
    // for a solid square is its corner.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (pixel(img, x, y) == kRed)
                return {x, y};
    return {-1, -1};
}

QSet<int> pixelsOf(const QImage& img, Color c)
{
    // One number per pixel, y * 1000 + x, so (3, 4) becomes 4003. This stays unique for images up
    // to 1000 pixels wide.
    QSet<int> out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (pixel(img, x, y) == c)
                out.insert(y * 1000 + x);
    return out;
}

TEST(ButtonIcon, PlacedByAlignmentAndTheStylesMargin)
{
    struct C {
        int style, align, w, h;
        QPoint at;
    };
    // Halves round to the even neighbour: 4.5 gives 4 but 5.5 gives 6, so neither truncating nor
    // rounding up fits all rows. The margin depends on the style: 3 for style 0, 4 for 7, 6 for 9
    // and 7 for 10. An unknown alignment such as 9 leaves the icon at the origin.
    const C cases[] = {
        {0, 1, 61, 25, {3, 4}},   // (25 - 16) / 2 = 4.5 -> 4
        {0, 1, 60, 26, {3, 5}},
        {0, 2, 61, 25, {42, 4}},  // w - s - 3
        {9, 2, 61, 25, {39, 4}},  // w - s - 6
        {0, 0, 61, 25, {22, 4}},  // 22.5 -> 22
        {0, 0, 63, 27, {24, 6}},  // 23.5 -> 24, 5.5 -> 6
        {0, 3, 61, 30, {22, 3}},
        {0, 4, 61, 30, {22, 11}}, // 30 - 16 - 3
        {7, 1, 61, 25, {4, 4}},
        {10, 1, 80, 30, {7, 7}},
        {0, 9, 61, 25, {0, 0}},
    };
    for (const C& c : cases) {
        Host host;
        isButton* b = host.button(withIcon(c.style, c.align), c.w, c.h);
        EXPECT_EQ(redOrigin(b->surface()), c.at) << "style " << c.style << " align " << c.align;
        if (c.align != 9) {
            // The icon keeps its 16 pixels: offset 15 is the last red one and offset 16 is already
            // background.
            EXPECT_EQ(pixel(b->surface(), c.at.x() + 15, c.at.y() + 15), kRed);
            EXPECT_NE(pixel(b->surface(), c.at.x() + 16, c.at.y() + 15), kRed);
        }
    }
}

TEST(ButtonIcon, PressingSinksTheIconByOnePixelButNotTheCaption)
{
    Host host;
    isButton* b = host.button(withIcon(2, 1, {.Caption = QStringLiteral("Cerca")}), 90, 25);
    const QPoint up = redOrigin(b->surface());
    const QSet<int> textUp = pixelsOf(b->surface(), testpal::kBtnText);
    // Without this, two empty sets would compare equal below and the caption check would prove
    // nothing.
    ASSERT_FALSE(textUp.isEmpty());
    pressLeft(b);
    EXPECT_EQ(redOrigin(b->surface()), up + QPoint(1, 1));
    EXPECT_EQ(pixelsOf(b->surface(), testpal::kBtnText), textUp);
}

TEST(ButtonIcon, HotStyleFourLiftsTheIconOverAGreyShadow)
{
    const Color grey = rgb(128, 128, 128);
    {
        Host host;
        isButton* b = host.button(withIcon(4, 1, {.MaskColor = rgb(0, 255, 0), .UseMaskColor = true}), 61, 25);
        EXPECT_EQ(redOrigin(b->surface()), QPoint(3, 4));
        hover(b);
        // Shadow at (4..19, 5..20); the icon once at (2, 3), then at (1, 2).
        EXPECT_EQ(redOrigin(b->surface()), QPoint(1, 2));
        // The second draw at (1, 2) ends at (16, 17), the first at (2, 3) ends at (17, 18). This
        // corner can be red from the first draw alone.
        EXPECT_EQ(pixel(b->surface(), 17, 18), kRed); // the first lifted draw shows at its corner
        EXPECT_EQ(pixel(b->surface(), 19, 20), grey);
        EXPECT_EQ(pixel(b->surface(), 18, 20), grey);
        EXPECT_NE(pixel(b->surface(), 20, 20), grey);
    }
    {
        Host host;
        isButton* b = host.button(withIcon(4, 1), 61, 25);
        hover(b);
        // The icon's own pixels at (3..18, 4..19) turned grey, then the icon at (1, 2).
        EXPECT_EQ(redOrigin(b->surface()), QPoint(1, 2));
        // The same pixel is red in the block above. Without the mask colour the icon is lifted
        // once, so the grey underneath shows here.
        EXPECT_EQ(pixel(b->surface(), 17, 18), grey);
        EXPECT_EQ(pixel(b->surface(), 18, 19), grey);
        EXPECT_EQ(pixel(b->surface(), 19, 19), kit::light(testpal::kSelection, 176)); // background kept
    }
}

TEST(ButtonIcon, ADisabledIconIsGrey)
{
    {
        Host host;
        isButton* b = host.button(withIcon(0, 1), 61, 25);
        b->setenabled(false);
        EXPECT_EQ(pixel(b->surface(), 3, 4), rgb(84, 84, 84)); // 0.33 * 255 = 84.15
    }
    {
        Host host;
        // The same red icon; just UseMaskColor differs. It selects another way of greying, with a
        // different weight for red and the half cut off.
        isButton* b = host.button(withIcon(0, 1, {.UseMaskColor = true}), 61, 25);
        b->setenabled(false);
        EXPECT_EQ(pixel(b->surface(), 3, 4), rgb(76, 76, 76)); // 0.3 * 255 = 76.5 -> 76
    }
    {
        // A bitmap (not an icon) cannot be greyed without the mask colour: nothing is drawn.
        QImage img(16, 16, QImage::Format_RGB32);
        img.fill(QColor(255, 0, 0));
        Host host;
        isButton* b = host.button({.Icon = ui::Picture::bitmap(img)}, 61, 25);
        // Shows that the bitmap is drawn while enabled, so its absence below can be put down to
        // disabling.
        EXPECT_EQ(redOrigin(b->surface()), QPoint(3, 4));
        b->setenabled(false);
        EXPECT_EQ(redOrigin(b->surface()), QPoint(-1, -1));
        EXPECT_EQ(pixel(b->surface(), 5, 8), testpal::kFace);
    }
}

TEST(ButtonIcon, TheMaskColourIsLeftOut)
{
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(QColor(255, 0, 0));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            img.setPixel(x, y, qRgb(0, 255, 0));
    Host host;
    isButton* b =
        host.button({.Icon = ui::Picture::icon(img), .Style = 2, .MaskColor = rgb(0, 255, 0), .UseMaskColor = true}, 61, 25);
    // The icon starts at x = 3 and its left eight columns are green. Column 0 lands on x = 3 and
    // lets the face through; column 8, the first red one, lands on x = 11.
    EXPECT_EQ(pixel(b->surface(), 3, 4), testpal::kFace);
    EXPECT_EQ(pixel(b->surface(), 11, 4), kRed);
}

TEST(ButtonPictures, GreyingKeepsTheSixteenExactGreys)
{
    QImage img(6, 1, QImage::Format_ARGB32);
    // The weights are 0.33, 0.59 and 0.11, which add up to 1.03, so a plain grey would come out
    // lighter: 144 * 1.03 = 148.3 gives 148. The exact greys are passed through instead; 128 would
    // otherwise become 132. Yellow gives 0.92 * 255 = 234.6, rounded to 235.
    const QRgb in[] = {qRgb(128, 128, 128), qRgb(144, 144, 144), qRgb(255, 255, 255), qRgb(255, 255, 0),
                       qRgb(0xF0, 0xF0, 0xF0), qRgb(10, 20, 30)};
    for (int x = 0; x < 6; ++x)
        img.setPixel(x, 0, in[x]);
    ASSERT_TRUE(ButtonPictures::GrayOutBitmap(img));
    EXPECT_EQ(img.pixel(0, 0), qRgb(128, 128, 128));
    EXPECT_EQ(img.pixel(1, 0), qRgb(148, 148, 148)); // 0x90 is not kept
    EXPECT_EQ(img.pixel(2, 0), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(3, 0), qRgb(235, 235, 235));
    EXPECT_EQ(img.pixel(4, 0), qRgb(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(img.pixel(5, 0), qRgb(18, 18, 18)); // 3.3 + 11.8 + 3.3 = 18.4
    // An image without pixels is reported as a failure.
    QImage none;
    EXPECT_FALSE(ButtonPictures::GrayOutBitmap(none));
}

TEST(ButtonPictures, KeyedDrawingOfAnOddWidthPictureKeepsItsRows)
{
    // Every pixel's colour holds its own column and row, so a row that is shifted or swapped shows
    // up at the exact place.
    QImage pic(17, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 17; ++x)
            pic.setPixel(x, y, qRgb(x * 10, y * 50, 7));
    QImage dest = ui::makeCanvas(30, 10);
    dest.fill(Qt::white);
    // A size of -1 by -1 means the picture's own 17 by 3. It fills x from 2 to 18, which is why x
    // = 19 must still be white.
    ButtonPictures::PaintPictureEx(dest, 2, 3, -1, -1, ui::Picture::bitmap(pic), false, 0, -1, false, false, false);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 17; ++x)
            ASSERT_EQ(dest.pixel(2 + x, 3 + y), qRgb(x * 10, y * 50, 7)) << x << "," << y;
    EXPECT_EQ(dest.pixel(19, 3), qRgb(255, 255, 255));
    // Nothing for a zero width; a tint paints the silhouette.
    ButtonPictures::PaintPictureEx(dest, 0, 0, 0, 3, ui::Picture::bitmap(pic), false, 0, 0x808080, false, false, false);
    EXPECT_EQ(dest.pixel(0, 0), qRgb(255, 255, 255));
    ButtonPictures::PaintPictureEx(dest, 2, 3, 17, 3, ui::Picture::bitmap(pic), false, 0, 0x808080, false, false, false);
    // This point is column 8, row 1 of the picture, whose own colour is (80, 50, 7); with a tint
    // the shape stays and the colours go.
    EXPECT_EQ(dest.pixel(10, 4), qRgb(128, 128, 128));
}

TEST(ButtonIcon, PaintIconGrayscaleNeedsASurfaceAndAnIcon)
{
    Host host;
    isButton* b = host.button({}, 61, 25);
    QImage dest = ui::makeCanvas(20, 20);
    const ui::Picture icon = redIcon();
    EXPECT_FALSE(b->PaintIconGrayscale(nullptr, &icon, 0, 0, 16, 16));
    EXPECT_FALSE(b->PaintIconGrayscale(&dest, nullptr, 0, 0, 16, 16));
    // A picture object that holds no image is refused just like a null pointer.
    const ui::Picture none;
    EXPECT_FALSE(b->PaintIconGrayscale(&dest, &none, 0, 0, 16, 16));
    // Drawn at 8 by 8 from (2, 2), the 16 pixel icon is scaled down to end at (9, 9); (10, 10)
    // must stay untouched.
    EXPECT_TRUE(b->PaintIconGrayscale(&dest, &icon, 2, 2, 8, 8));
    EXPECT_EQ(pixel(dest, 9, 9), rgb(84, 84, 84));
    EXPECT_NE(pixel(dest, 10, 10), rgb(84, 84, 84));
}

// ---- caption ----

struct Layout {
    int align;
    // The right and bottom edges are exclusive, as the ink check below uses them.
    ui::PixelRect rect;
    int format;
};

TEST(ButtonCaption, LayoutPerAlignment)
{
    const int W = 61, H = 25;
    Host host;
    isButton* probe = host.button({}, W, H);
    // Measured with the button's own font inside a box inset by 4 on each side, so the expected
    // rectangles follow whatever font is in use.
    const ui::PixelRect m = ui::measureText(probe->Font(), QStringLiteral("OK"), {4, 4, W - 4, H - 4}, 0x410);
    const double L = m.left, T = m.top, R = m.right, B = m.bottom, G = 3;
    // nearbyint rounds halves to even by default, as the icon positions do. The measured edges are
    // kept as doubles so that the halves survive until this point.
    auto r = [](double v) { return int(std::nearbyint(v)); };
    // For example, a measured {4, 4, 20, 17} centres to left (61 - 20 - 4) / 2 = 18.5, so 18, and
    // right 38.5, so 38. The top is (25 - 17 - 4) / 2 + 3 = 5 and the bottom 19. The extra 3 moves
    // just the top edge, and applies to alignments 0, 1 and 2.
    const Layout cases[] = {
        {0, {r((W - R - L) / 2), r((H - B - T) / 2) + 3, r((W + R - L) / 2), r((H + B - T) / 2)}, 0x15},
        {1, {int(G), r((H - B - T) / 2) + 3, int(R + G), r((H + B - T) / 2)}, 0x14},
        {2, {int(W - R - L - G), r((H - B - T) / 2) + 3, int(W - L - G), r((H + B - T) / 2)}, 0x16},
        {3, {r((W - R - L) / 2), r(G / 2), r((W + R - L) / 2), r(G / 2 + (B - T))}, 0x11},
        {4, {r((W - R - L) / 2), r(H - (B - T) - G / 2), r((W + R - L) / 2), r(H - G / 2)}, 0x19},
        {7, {4, 4, W - 4, H - 4}, 0x11},
    };
    for (const Layout& c : cases) {
        isButton* b = host.button({.Style = 0, .Caption = QStringLiteral("OK"), .CaptionAlign = c.align}, W, H);
        EXPECT_EQ(b->captionRect(), c.rect) << "align " << c.align;
        // Alignment 7 is not a known one: the rectangle stays the inset box, and that is all that
        // is compared.
        if (c.align != 7) {
            EXPECT_EQ(b->captionFormat(), c.format) << "align " << c.align;
        }
        // The text lies inside its rectangle.
        int ink = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (pixel(b->surface(), x, y) == testpal::kBtnText) {
                    ++ink;
                    EXPECT_TRUE(x >= c.rect.left && x < c.rect.right && y >= c.rect.top && y < c.rect.bottom)
                        << "align " << c.align << " at " << x << "," << y;
                }
        // The position check passes when no text pixel is found, so some ink is required as well.
        EXPECT_GT(ink, 0);
    }
    // The left margin is the one of the style drawn last: the layout made when the button is
    // shown follows a repaint of the hidden button (3), the next one style 9's (6).
    isButton* nine = host.button({.Style = 9, .Caption = QStringLiteral("OK"), .CaptionAlign = 1}, W, H);
    EXPECT_EQ(nine->captionRect().left, 3);
    // One more pixel of height is enough to force a new layout, which now sees style 9 as the last
    // one drawn.
    nine->resize(W, H + 1);
    EXPECT_EQ(nine->captionRect().left, 6);
    // Setting Style lays out twice: the second layout uses the new style's margin.
    isButton* zero = host.button({.Style = 0, .Caption = QStringLiteral("OK"), .CaptionAlign = 1}, W, H);
    zero->setStyle(9);
    EXPECT_EQ(zero->captionRect().left, 6);
}

TEST(ButtonCaption, ALongCaptionWrapsAndMovesUp)
{
    Host host;
    isButton* b = host.button({.Caption = QStringLiteral("Cerca le estrazioni salvate")}, 70, 60);
    const ui::PixelRect one = ui::measureText(b->Font(), QStringLiteral("Cerca"), {4, 4, 66, 56}, 0x410);
    // Two lines are required, less the 3 that centred layouts add to the top and 1 for rounding: a
    // line of 13 pixels needs a height of at least 22.
    EXPECT_GE(b->captionRect().height(), 2 * one.height() - 3 - 1);
    EXPECT_LT(b->captionRect().top, (60 - one.height()) / 2);
}

TEST(ButtonCaption, RightToLeftFollowsAtTheNextLayout)
{
    Host host;
    isButton* b = host.button({.Caption = QStringLiteral("OK")}, 61, 25);
    EXPECT_EQ(b->captionFormat() & 0x20000, 0);
    b->setRightToLeft(true);
    EXPECT_TRUE(b->RightToLeft());
    // The setter changes the property at once but not the caption format, which is worked out
    // again in the next layout; the resize below brings one about.
    EXPECT_EQ(b->captionFormat() & 0x20000, 0);
    b->resize(62, 25);
    EXPECT_EQ(b->captionFormat() & 0x20000, 0x20000);
}

TEST(ButtonCaption, ColoursPerStateAndCustomColours)
{
    // The two colours differ from each other and from the palette's text colours, so an exact
    // match tells which one was used.
    const Color normal = rgb(0, 0, 200);
    const Color hot = rgb(0, 150, 0);
    Host host;
    isButton* sys = host.button({.Style = 2, .Caption = QStringLiteral("Esci")}, 80, 25);
    EXPECT_FALSE(pixelsOf(sys->surface(), testpal::kBtnText).isEmpty());
    sys->setenabled(false);
    EXPECT_TRUE(pixelsOf(sys->surface(), testpal::kBtnText).isEmpty());
    EXPECT_FALSE(pixelsOf(sys->surface(), testpal::kGrayText).isEmpty());

    isButton* custom = host.button({.Style = 2,
                                    .Caption = QStringLiteral("Esci"),
                                    .UseCustomColors = true,
                                    .FontColor = normal,
                                    .FontHighlightColor = hot},
                                   80, 25);
    EXPECT_FALSE(pixelsOf(custom->surface(), normal).isEmpty());
    hover(custom);
    EXPECT_TRUE(pixelsOf(custom->surface(), normal).isEmpty());
    EXPECT_FALSE(pixelsOf(custom->surface(), hot).isEmpty());
    pressLeft(custom);
    // A pressed button keeps the highlight colour; there is no third caption colour for that
    // state.
    EXPECT_FALSE(pixelsOf(custom->surface(), hot).isEmpty());
    // Disabling goes before the custom colours: the text turns to the system's grey even though
    // the button was hot and pressed.
    custom->setenabled(false);
    EXPECT_TRUE(pixelsOf(custom->surface(), hot).isEmpty());
    EXPECT_FALSE(pixelsOf(custom->surface(), testpal::kGrayText).isEmpty());
}

TEST(ButtonCaption, AHiddenButtonIsOnlyCleared)
{
    Host host;
    // Built directly, so that a Refresh can come before the first show().
    auto* b =
        new isButton(isButton::Design{.Style = 8, .Caption = QStringLiteral("OK")}, host.window.get(), QStringLiteral("cmd"));
    b->setGeometry(5, 5, 61, 25);
    b->Refresh();
    // All 61 * 25 = 1525 pixels have the face colour, so neither border nor caption was painted.
    // Once shown, the same design leaves fewer of them.
    EXPECT_EQ(pixelsOf(b->surface(), testpal::kFace).size(), 61 * 25);
    b->show();
    EXPECT_LT(pixelsOf(b->surface(), testpal::kFace).size(), 61 * 25);
    b->hide();
    b->Refresh();
    EXPECT_EQ(pixelsOf(b->surface(), testpal::kFace).size(), 61 * 25);
}

} // namespace
