#include "TestPalette.h"
#include "ui/style/Raster.h"
#include "ui/style/RasterText.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <iterator>

using namespace ui;

namespace {
constexpr Color kWhite = 0xFFFFFF;
constexpr Color kInk = rgb(200, 0, 0);

QImage blank(int w, int h)
{
    QImage img = makeCanvas(w, h);
    Raster(img).clear(kWhite);
    return img;
}
} // namespace

TEST(Raster, LinesLeaveOutTheirLastPoint)
{
    QImage img = blank(10, 10);
    Raster r(img);
    r.line(2, 3, 6, 3, kInk);
    for (int x = 2; x <= 5; ++x)
        EXPECT_EQ(r.pixel(x, 3), kInk) << x;
    EXPECT_EQ(r.pixel(6, 3), kWhite);
    EXPECT_EQ(r.pixel(1, 3), kWhite);
    // Backwards and vertical.
    r.line(8, 8, 8, 5, kInk);
    EXPECT_EQ(r.pixel(8, 8), kInk);
    EXPECT_EQ(r.pixel(8, 6), kInk);
    EXPECT_EQ(r.pixel(8, 5), kWhite);
    // Diagonal: (w - 4, h - 1) -> (w - 1, h - 4) paints three pixels.
    r.line(1, 9, 4, 6, kInk);
    EXPECT_EQ(r.pixel(1, 9), kInk);
    EXPECT_EQ(r.pixel(2, 8), kInk);
    EXPECT_EQ(r.pixel(3, 7), kInk);
    EXPECT_EQ(r.pixel(4, 6), kWhite);
    // Off the surface: ignored.
    r.line(-5, 0, 20, 0, kInk);
    EXPECT_EQ(r.pixel(0, 0), kInk);
    EXPECT_EQ(r.pixel(9, 0), kInk);
}

TEST(Raster, BoxCoversOneMoreThanItsSizeAndFillDoesNot)
{
    QImage img = blank(12, 12);
    Raster r(img);
    r.box(1, 1, 5, 3, kInk);
    EXPECT_EQ(r.pixel(1, 1), kInk);
    EXPECT_EQ(r.pixel(6, 1), kInk);
    EXPECT_EQ(r.pixel(6, 4), kInk);
    EXPECT_EQ(r.pixel(1, 4), kInk);
    EXPECT_EQ(r.pixel(3, 2), kWhite);
    EXPECT_EQ(r.pixel(7, 1), kWhite);
    r.fillRect(0, 6, 4, 2, kInk);
    EXPECT_EQ(r.pixel(3, 7), kInk);
    EXPECT_EQ(r.pixel(4, 7), kWhite);
    EXPECT_EQ(r.pixel(3, 8), kWhite);
    r.fillRect(8, 8, 0, 3, kInk);
    EXPECT_EQ(r.pixel(8, 8), kWhite);
}

TEST(Raster, GradientOfCountFourPaintsFiveRowsFromStartToEnd)
{
    QImage img = blank(10, 10);
    Raster r(img);
    const Color a = rgb(0, 100, 255);
    const Color b = rgb(40, 90, 0);
    r.gradientRows(a, b, 2, 1, 6, 4);
    EXPECT_EQ(r.pixel(2, 0), kWhite);
    EXPECT_EQ(r.pixel(2, 1), a);
    EXPECT_EQ(r.pixel(5, 5), b);
    EXPECT_EQ(r.pixel(6, 3), kWhite); // x2 is not painted
    EXPECT_EQ(r.pixel(2, 6), kWhite);
    // Row i has c1 + i (c2 - c1) / n, halves to even: 255 - 2 * 63.75 = 127.5 -> 128.
    EXPECT_EQ(r.pixel(3, 3), rgb(20, 95, 128));
    EXPECT_EQ(r.pixel(3, 2), rgb(10, 98, 191)); // 97.5 -> 98, 191.25 -> 191
    // A count of 0 paints nothing.
    QImage img2 = blank(4, 4);
    Raster(img2).gradientRows(a, b, 0, 0, 4, 0);
    EXPECT_EQ(Raster(img2).pixel(0, 0), kWhite);
}

TEST(Raster, HorizontalGradientRunsOverColumns)
{
    QImage img = blank(20, 10);
    Raster r(img);
    r.gradientColumns(rgb(0, 0, 0), rgb(70, 70, 70), 5, 4, 12, 3); // one row at y = 4
    EXPECT_EQ(r.pixel(5, 4), rgb(0, 0, 0));
    EXPECT_EQ(r.pixel(12, 4), rgb(70, 70, 70));
    EXPECT_EQ(r.pixel(8, 4), rgb(30, 30, 30));
    EXPECT_EQ(r.pixel(8, 3), kWhite);
    EXPECT_EQ(r.pixel(13, 4), kWhite);
}

TEST(Raster, EdgesUseTheThreeDColoursOfThePalette)
{
    testpal::install();
    QImage img = blank(10, 8);
    Raster r(img);
    r.edge({0, 0, 10, 8}, EdgeKind::Raised, EdgeSide::All);
    EXPECT_EQ(r.pixel(0, 0), testpal::kLight3D);
    EXPECT_EQ(r.pixel(8, 0), testpal::kLight3D);
    EXPECT_EQ(r.pixel(9, 0), testpal::kDkShadow); // the far corners belong to bottom and right
    EXPECT_EQ(r.pixel(0, 7), testpal::kDkShadow);
    EXPECT_EQ(r.pixel(9, 7), testpal::kDkShadow);
    EXPECT_EQ(r.pixel(1, 1), testpal::kHighlight3D);
    EXPECT_EQ(r.pixel(8, 6), testpal::kShadow);
    EXPECT_EQ(r.pixel(4, 4), kWhite);

    QImage img2 = blank(10, 8);
    Raster r2(img2);
    r2.edge({0, 0, 10, 8}, EdgeKind::Sunken, EdgeSide::All);
    EXPECT_EQ(r2.pixel(0, 0), testpal::kShadow);
    EXPECT_EQ(r2.pixel(9, 7), testpal::kHighlight3D);
    EXPECT_EQ(r2.pixel(1, 1), testpal::kDkShadow);
    EXPECT_EQ(r2.pixel(8, 6), testpal::kLight3D);

    // Only an inner border: drawn on the outer ring.
    QImage img3 = blank(10, 8);
    Raster r3(img3);
    r3.edge({0, 0, 10, 8}, EdgeKind::RaisedInner, EdgeSide::All);
    EXPECT_EQ(r3.pixel(0, 0), testpal::kHighlight3D);
    EXPECT_EQ(r3.pixel(9, 7), testpal::kShadow);
    EXPECT_EQ(r3.pixel(1, 1), kWhite);
}

// On a canvas of a device pixel ratio above 1 the operations keep their logical rules, and the
// device pixels of neighbouring logical pixels meet with no gap and no overlap.
TEST(Raster, LogicalPixelsCoverTheirDevicePixelsAtEveryRatio)
{
    const Color kOther = rgb(0, 0, 200);
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
        QImage img = makeCanvas(21, 7, ratio);
        EXPECT_EQ(img.width(), int(std::ceil(21 * ratio))) << ratio;
        EXPECT_EQ(canvasSize(img), QSize(21, 7)) << ratio;
        Raster r(img);
        EXPECT_EQ(r.width(), 21);
        EXPECT_EQ(r.height(), 7);
        r.clear(kWhite);
        // Columns of one logical pixel, of alternating colours, by fills and by one-pixel lines.
        for (int x = 0; x < 20; ++x) {
            if (x % 2)
                r.fillRect(x, 0, 1, 3, kInk);
            else
                r.line(x, 0, x, 3, kOther);
        }
        const int end = deviceCoord(20, ratio);
        const int rows = deviceCoord(3, ratio);
        for (int dy = 0; dy < img.height(); ++dy)
            for (int dx = 0; dx < img.width(); ++dx) {
                const Color c = fromQRgb(img.pixel(dx, dy));
                if (dx >= end || dy >= rows) {
                    EXPECT_EQ(c, kWhite) << ratio << ": " << dx << "," << dy;
                    continue;
                }
                // The logical column this device pixel belongs to.
                int x = 0;
                while (deviceCoord(x + 1, ratio) <= dx)
                    ++x;
                EXPECT_EQ(c, x % 2 ? kInk : kOther) << ratio << ": " << dx << "," << dy;
            }
        // Each logical pixel covers at least one device pixel, ratio x ratio on the whole.
        for (int x = 0; x < 21; ++x)
            EXPECT_GE(deviceCoord(x + 1, ratio) - deviceCoord(x, ratio), 1) << ratio << ": " << x;
        EXPECT_NEAR(deviceCoord(20, ratio), 20 * ratio, 0.5) << ratio;
        // Read back in logical pixels; the last point of a line stays out.
        EXPECT_EQ(r.pixel(3, 2), kInk);
        EXPECT_EQ(r.pixel(4, 2), kOther);
        EXPECT_EQ(r.pixel(4, 3), kWhite);
        EXPECT_EQ(r.pixel(21, 0), kInvalidColor);
        // The last column and row reach the canvas's edge, past the last pixel centre: the screen
        // shows those device pixels at a fractional ratio.
        r.setPixel(20, 6, kInk);
        EXPECT_EQ(fromQRgb(img.pixel(img.width() - 1, img.height() - 1)), kInk) << ratio;
        EXPECT_EQ(r.pixel(20, 6), kInk);
        EXPECT_EQ(r.pixel(19, 6), kWhite);
    }
}

TEST(Raster, TextOnACanvasOfRatioTwoUsesItsDevicePixels)
{
    const QFont f(QStringLiteral("DejaVu Sans"), 9);
    QImage one = blank(80, 30);
    QImage two = makeCanvas(80, 30, 2);
    Raster(two).clear(kWhite);
    drawText(one, f, QStringLiteral("Cerca"), {10, 5, 70, 25}, TextFlag::WordBreak, kInk);
    drawText(two, f, QStringLiteral("Cerca"), {10, 5, 70, 25}, TextFlag::WordBreak, kInk);
    // The same place in logical pixels, and strokes that no enlargement of single pixels gives.
    auto extent = [](const QImage& img, int scale) {
        QRect box;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (fromQRgb(img.pixel(x, y)) == kInk)
                    box |= QRect(x / scale, y / scale, 1, 1);
        return box;
    };
    const QRect a = extent(one, 1);
    const QRect b = extent(two, 2);
    ASSERT_FALSE(a.isEmpty());
    // (Glyphs are hinted to other sizes: a pixel or two apart.)
    EXPECT_LE(std::abs(a.left() - b.left()), 2);
    EXPECT_LE(std::abs(a.right() - b.right()), 2);
    EXPECT_LE(std::abs(a.top() - b.top()), 2);
    EXPECT_LE(std::abs(a.bottom() - b.bottom()), 2);
    int finer = 0;
    for (int y = 0; y < two.height(); ++y)
        for (int x = 0; x < two.width(); ++x)
            finer += two.pixel(x, y) != two.pixel(x & ~1, y & ~1) ? 1 : 0;
    EXPECT_GT(finer, 20);
}

// Drawn text is of one colour at ratio 1, as the drawn controls have always been, and smoothed
// at 2, as Qt's own text is there: its edges blend the ink into the background.
TEST(Raster, TextIsSmoothedOnlyAboveRatioOne)
{
    const QFont f(QStringLiteral("DejaVu Sans"), 9);
    const std::function<void(QImage&)> writers[] = {
        [&](QImage& c) { drawText(c, f, QStringLiteral("Cerca"), {10, 5, 70, 25}, TextFlag::WordBreak, kInk); },
        [&](QImage& c) { printText(c, f, QStringLiteral("Cerca"), 10, 5, kInk); },
    };
    for (size_t i = 0; i < std::size(writers); ++i)
        for (const qreal ratio : {1.0, 2.0}) {
            QImage img = makeCanvas(80, 30, ratio);
            Raster(img).clear(kWhite);
            writers[i](img);
            int blended = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const Color c = fromQRgb(img.pixel(x, y));
                    blended += c != kWhite && c != kInk;
                }
            if (ratio == 1)
                EXPECT_EQ(blended, 0) << "writer " << i;
            else
                EXPECT_GT(blended, 20) << "writer " << i << ": no smoothed edges";
        }
}

TEST(Regions, RegionsOfACanvasStayInLogicalPixels)
{
    QImage img = makeCanvas(10, 6, 1.5);
    Raster(img).clear(kWhite);
    img.setPixel(4, 4, toQRgb(kInk)); // device pixel (4, 4) belongs to logical pixel (3, 3) at 1.5
    // The same pixels, however QRegion bands them.
    auto same = [](const QRegion& a, const QRegion& b) { return a.xored(b).isEmpty(); };
    EXPECT_TRUE(same(regionUnlike(img, kWhite), QRegion(3, 3, 1, 1)));
    Raster(img).fillRect(6, 0, 3, 2, kInk);
    EXPECT_TRUE(same(regionUnlike(img, kWhite), QRegion(3, 3, 1, 1) + QRegion(6, 0, 3, 2)));
    EXPECT_TRUE(same(regionUnlike(img, kInk), QRegion(0, 0, 10, 6) - QRegion(6, 0, 3, 2)));
}

TEST(Regions, PolygonsIncludeLeftAndTopEdgesOnly)
{
    const int w = 30, h = 20;
    const QRegion rect = polygonRegion({{0, 0}, {w, 0}, {w, h}, {0, h}});
    EXPECT_EQ(rect, QRegion(0, 0, w, h));

    const QRegion small = polygonRegion({{0, 1}, {1, 0}, {w - 1, 0}, {w, 1}, {w, h - 2}, {w - 2, h}, {2, h}, {0, h - 2}});
    EXPECT_FALSE(regionHas(small, 0, 0));
    EXPECT_TRUE(regionHas(small, 1, 0));
    EXPECT_TRUE(regionHas(small, w - 2, 0));
    EXPECT_FALSE(regionHas(small, w - 1, 0));
    EXPECT_TRUE(regionHas(small, 0, 1));
    EXPECT_TRUE(regionHas(small, w - 1, 1));
    EXPECT_FALSE(regionHas(small, 0, h - 1));
    EXPECT_TRUE(regionHas(small, 1, h - 1));
    EXPECT_FALSE(regionHas(small, w - 1, h - 1));
    EXPECT_TRUE(regionHas(small, w - 2, h - 1));
    EXPECT_FALSE(regionHas(small, w, 5));
}

TEST(Regions, RoundedRectangleCutsItsCornersOnly)
{
    const QRegion r = roundRectRegion({0, 0, 120, 30}, 18, 18);
    EXPECT_FALSE(regionHas(r, 0, 0));
    EXPECT_FALSE(regionHas(r, 119, 0));
    EXPECT_FALSE(regionHas(r, 0, 29));
    EXPECT_FALSE(regionHas(r, 119, 29));
    EXPECT_TRUE(regionHas(r, 60, 0));
    EXPECT_TRUE(regionHas(r, 0, 15));
    EXPECT_TRUE(regionHas(r, 119, 15));
    EXPECT_TRUE(regionHas(r, 60, 29));
    // Row 0: columns 0 to 5 lie outside the 18 x 18 rounding, column 6 inside; symmetric.
    EXPECT_FALSE(regionHas(r, 5, 0));
    EXPECT_TRUE(regionHas(r, 6, 0));
    EXPECT_FALSE(regionHas(r, 114, 0));
    EXPECT_TRUE(regionHas(r, 113, 0));
    EXPECT_FALSE(regionHas(r, 120, 15));
}

TEST(RasterText, WordBreakWrapsAndMeasuresEveryLine)
{
    const QFont f(QStringLiteral("DejaVu Sans"), 9);
    const PixelRect one = measureText(f, QStringLiteral("Cerca"), {4, 4, 200, 40}, TextFlag::CalcRect | TextFlag::WordBreak);
    EXPECT_EQ(one.left, 4);
    EXPECT_EQ(one.top, 4);
    EXPECT_EQ(one.width(), textWidth(f, QStringLiteral("Cerca")));
    const int lineHeight = one.height();
    EXPECT_GT(lineHeight, 0);
    const PixelRect wrapped = measureText(f, QStringLiteral("Cerca estrazioni salvate"), {4, 4, 60, 40},
                                          TextFlag::CalcRect | TextFlag::WordBreak);
    EXPECT_GE(wrapped.height(), 2 * lineHeight);
    EXPECT_LE(wrapped.width(), 60);
    // "&" marks an access key and takes no room.
    EXPECT_EQ(measureText(f, QStringLiteral("&Cerca"), {4, 4, 200, 40}, TextFlag::WordBreak).width(), one.width());
}

TEST(RasterText, DrawsInOneColourInsideItsRectangle)
{
    QImage img = blank(80, 30);
    const QFont f(QStringLiteral("DejaVu Sans"), 9);
    drawText(img, f, QStringLiteral("MM"), {10, 5, 70, 25}, TextFlag::WordBreak, kInk);
    int ink = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x) {
            const Color c = Raster(img).pixel(x, y);
            EXPECT_TRUE(c == kWhite || c == kInk) << x << "," << y;
            if (c == kInk) {
                ++ink;
                EXPECT_GE(x, 10);
                EXPECT_LT(x, 70);
                EXPECT_GE(y, 5);
                EXPECT_LT(y, 25);
            }
        }
    EXPECT_GT(ink, 10);
}
