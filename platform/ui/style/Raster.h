#pragma once
#include "Colors.h"
#include "Picture.h"

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QVector>

class QPainter;
class QWidget;

// Pixel drawing on a QImage with the conventions of the drawn controls: a line covers its first
// point up to, but not including, its last; rectangles exclude their right and bottom edges;
// colours are 0xBBGGRR (system colours resolved by the caller or through resolveColor).
//
// A canvas may have a device pixel ratio above 1 (a HiDPI screen): its coordinates stay logical
// pixels, each of which covers ratio x ratio device pixels. Pixel operations fill the device
// pixels a logical pixel covers, the last column and row up to the canvas's edge; text and
// pictures drawn with a QPainter use every device pixel.
namespace ui {

// A rectangle as left, top, right, bottom, right and bottom excluded.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const PixelRect&) const = default;
};

// A drawing surface of width x height logical pixels at `ratio` device pixels each (RGB32, 96
// dots per inch, so that point sizes of fonts give the same pixel sizes as on the screen).
QImage makeCanvas(int width, int height, qreal ratio = 1);
// The ratio of the canvas a widget shows: its device pixel ratio, never below 1.
qreal canvasRatio(const QWidget* widget);
// Makes `canvas` a new canvas unless it is already width x height at the widget's ratio.
void fitCanvas(QImage& canvas, int width, int height, const QWidget* widget);
// The canvas's size in logical pixels.
QSize canvasSize(const QImage& canvas);
// The first device pixel of logical coordinate v: logical pixel v covers deviceCoord(v) up to,
// but not including, deviceCoord(v + 1) (pixel centres inside, as QPainter fills).
int deviceCoord(int v, qreal ratio);

// Edge kinds and side flags of edge().
namespace EdgeKind {
constexpr int RaisedOuter = 1;
constexpr int SunkenOuter = 2;
constexpr int RaisedInner = 4;
constexpr int SunkenInner = 8;
constexpr int Raised = 5;
constexpr int Sunken = 10;
} // namespace EdgeKind
namespace EdgeSide {
constexpr int Left = 1;
constexpr int Top = 2;
constexpr int Right = 4;
constexpr int Bottom = 8;
constexpr int All = 15;
} // namespace EdgeSide

class Raster {
public:
    explicit Raster(QImage& image);

    // The size in logical pixels.
    int width() const { return m_width; }
    int height() const { return m_height; }

    // Fills the whole surface.
    void clear(Color c);
    // One pixel; points outside the surface are ignored.
    void setPixel(int x, int y, Color c);
    // The pixel's colour (of its first device pixel), kInvalidColor outside the surface.
    Color pixel(int x, int y) const;
    // A one-pixel line from (x1, y1) up to, but not including, (x2, y2).
    void line(int x1, int y1, int x2, int y2, Color c);
    // Fills x..x + w - 1 by y..y + h - 1; nothing when w or h is not positive.
    void fillRect(int x, int y, int w, int h, Color c);
    void fillRect(const PixelRect& r, Color c) { fillRect(r.left, r.top, r.width(), r.height(), c); }
    // Outline through (x, y), (x + w, y), (x + w, y + h), (x, y + h) and back: w + 1 by h + 1 pixels.
    void box(int x, int y, int w, int h, Color c);
    // Rows y0 .. y0 + n, each the line (x1, y0 + i) -> (x2, y0 + i), the colour running channel
    // by channel from c1 (i = 0) to c2 (i = n), computed in single precision and rounded half to
    // even. Nothing when n <= 0.
    void gradientRows(Color c1, Color c2, int x1, int y0, int x2, int n);
    // Columns x1 .. x2, each the line (x, y1) -> (x, y2), colour from c1 at x1 to c2 at x2.
    // Nothing when x2 <= x1.
    void gradientColumns(Color c1, Color c2, int x1, int y1, int x2, int y2);
    // A 3-D edge on the rectangle: raised outer = 3-D light / dark shadow, raised inner =
    // highlight / shadow, sunken outer = shadow / highlight, sunken inner = dark shadow / 3-D light
    // (top and left / bottom and right), system colours of this moment.
    void edge(const PixelRect& r, int kind, int sides);
    // Every device pixel inside `r` whose colour is not `keep` takes colour c.
    void recolorUnlike(const PixelRect& r, Color keep, Color c);

    QImage& image() { return m_image; }

private:
    // Fills device pixels x0..x1 - 1 by y0..y1 - 1, clipped to the image.
    void fillDevice(int x0, int y0, int x1, int y1, QRgb p);
    int dev(int v) const { return deviceCoord(v, m_ratio); }
    // The device end of logical column or row v: the last one reaches the canvas's edge, whose
    // device pixels past the last centre the screen still shows at a fractional ratio.
    int endX(int v) const { return v >= m_width ? m_image.width() : dev(v); }
    int endY(int v) const { return v >= m_height ? m_image.height() : dev(v); }

    QImage& m_image;
    qreal m_ratio = 1;
    int m_width = 0;
    int m_height = 0;
};

// Draws `picture` stretched over the logical rectangle `target`: at a device pixel ratio above 1
// its copy at twice the size when it has one. Scaled to the device pixels smoothly unless
// `exactColours` (whose every pixel must keep a colour of the picture), never at ratio 1.
void drawPicture(QPainter& p, const QRect& target, const Picture& picture, bool exactColours = false);

// Colour of channel interpolation step i of n between a and b (single precision, half to even).
Color gradientColor(Color a, Color b, int i, int n);

// The region of a polygon filled with the alternate (even-odd) rule, as pixel sets are formed
// for windows: pixel (x, y) belongs to it when the point (x, y) lies inside, points on a left
// or top edge counting as inside and points on a right or bottom edge as outside.
QRegion polygonRegion(const QVector<QPoint>& points);
// The pixels inside the rectangle (left, top) .. (right, bottom), right and bottom excluded,
// whose corners are rounded by ellipses of ellipseW x ellipseH (sampled at pixel centres).
QRegion roundRectRegion(const PixelRect& r, int ellipseW, int ellipseH);
// The logical pixels of the canvas of which some device pixel has a colour other than `back`.
QRegion regionUnlike(const QImage& canvas, Color back);
// True when pixel (x, y) belongs to the region.
inline bool regionHas(const QRegion& region, int x, int y) { return region.contains(QPoint(x, y)); }

} // namespace ui
