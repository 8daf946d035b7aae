/*
 * Draws on a QImage in logical coordinates while writing its device pixels directly. makeCanvas
 * and fitCanvas supply the image, canvasSize recovers its logical size from the ratio it stores,
 * and a Raster reads size and ratio once, when it is built. Lines, boxes, gradients and edges all
 * end in setPixel, which like fillRect converts to device bounds and hands them to fillDevice. The
 * region functions gather pixels or geometry into a QRegion, one horizontal run at a time. A
 * Raster holds only a reference, so the image must outlive it, and a canvas that fitCanvas has
 * replaced needs a new Raster.
 */
#include "Raster.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ui {

QImage makeCanvas(int width, int height, qreal ratio)
{
    // A QImage with a zero side is null and can't be painted on, so an empty size still yields one
    // pixel.
    width = std::max(width, 1);
    height = std::max(height, 1);
    ratio = std::max(ratio, qreal(1));
    // Enough device pixels for every logical one.
    QImage img(int(std::ceil(width * ratio)), int(std::ceil(height * ratio)), QImage::Format_RGB32);
    img.setDevicePixelRatio(ratio);
    // 96 dots per inch.
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    // A new QImage holds uninitialised pixels.
    img.fill(Qt::white);
    return img;
}

qreal canvasRatio(const QWidget* widget) { return std::max(widget->devicePixelRatioF(), qreal(1)); }

void fitCanvas(QImage& canvas, int width, int height, const QWidget* widget)
{
    const qreal ratio = canvasRatio(widget);
    // The size is clamped as in makeCanvas; comparing a raw 0 with the stored 1 would replace the
    // canvas on every call. A replaced canvas starts white, so its content must be drawn again.
    if (canvas.isNull() || canvasSize(canvas) != QSize(std::max(width, 1), std::max(height, 1)) ||
        canvas.devicePixelRatio() != ratio)
        canvas = makeCanvas(width, height, ratio);
}

QSize canvasSize(const QImage& canvas)
{
    // Rounding up in makeCanvas adds less than one device pixel, hence less than one logical
    // pixel, and rounding down removes it: 101 pixels at 1.25 are stored as 127, and 127 / 1.25 =
    // 101.6 gives 101 again.
    const qreal ratio = canvas.devicePixelRatio();
    if (ratio == 1)
        return canvas.size();
    // The canvas has ceil(size * ratio) device pixels; the slack guards against rounding.
    return {int(std::floor(canvas.width() / ratio + 1e-6)), int(std::floor(canvas.height() / ratio + 1e-6))};
}

int deviceCoord(int v, qreal ratio)
{
    if (ratio == 1)
        return v;
    // At ratio 1.5 the coordinates 0, 1, 2, 3 map to 0, 1, 3, 4, so logical pixels cover one or
    // two device pixels in turn. Neighbours share a bound, which leaves neither gaps nor overlaps.
    return int(std::ceil(v * ratio - 0.5));
}

Raster::Raster(QImage& image) : m_image(image), m_ratio(image.devicePixelRatio())
{
    const QSize size = canvasSize(image);
    m_width = size.width();
    m_height = size.height();
}

void Raster::clear(Color c) { m_image.fill(toQColor(c)); }

void Raster::fillDevice(int x0, int y0, int x1, int y1, QRgb p)
{
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, m_image.width());
    y1 = std::min(y1, m_image.height());
    for (int yy = y0; yy < y1; ++yy) {
        // The cast needs a 32-bit format, as makeCanvas chooses. scanLine detaches a shared
        // QImage, so copies made earlier keep their pixels.
        QRgb* row = reinterpret_cast<QRgb*>(m_image.scanLine(yy));
        for (int xx = x0; xx < x1; ++xx)
            row[xx] = p;
    }
}

void Raster::setPixel(int x, int y, Color c)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    // The end goes through endX and endY because dev alone can stop short: at width 101 and ratio
    // 1.25 dev(101) is 126, yet the image has 127 columns.
    fillDevice(dev(x), dev(y), endX(x + 1), endY(y + 1), toQRgb(c));
}

Color Raster::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return kInvalidColor;
    return fromQRgb(m_image.pixel(dev(x), dev(y)));
}

void Raster::line(int x1, int y1, int x2, int y2, Color c)
{
    const int dx = std::abs(x2 - x1);
    const int dy = std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    // Bresenham's error term, kept in integers. From (0, 0) to (3, 1) it starts at 2 and the loop
    // sets (0, 0), (1, 0) and (2, 1).
    int err = dx - dy;
    int x = x1;
    int y = y1;
    // Equal end points draw nothing. Points outside are dropped one by one in setPixel, so a line
    // running far off the surface is still walked in full.
    while (x != x2 || y != y2) {
        setPixel(x, y, c);
        // Taken once before both tests, so that the step in y is judged by the error from before
        // the step in x.
        const int e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 < dx) {
            err += dx;
            y += sy;
        }
    }
}

void Raster::fillRect(int x, int y, int w, int h, Color c)
{
    if (w <= 0 || h <= 0)
        return;
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    const int x1 = std::min(x + w, m_width);
    const int y1 = std::min(y + h, m_height);
    if (x1 > x0 && y1 > y0)
        fillDevice(dev(x0), dev(y0), endX(x1), endY(y1), toQRgb(c));
}

void Raster::box(int x, int y, int w, int h, Color c)
{
    // Each side leaves out its end point, which the next side draws as its first, so the outline
    // closes without a gap. With w and h both 0 nothing is drawn.
    line(x, y, x + w, y, c);
    line(x + w, y, x + w, y + h, c);
    line(x + w, y + h, x, y + h, c);
    line(x, y + h, x, y, c);
}

Color gradientColor(Color a, Color b, int i, int n)
{
    auto ch = [i, n](int ca, int cb) {
        const float step = float(cb - ca) / float(n);
        // nearbyint follows the current rounding mode, by default half to even: halfway from 0 to
        // 5 is 2.5 and gives 2. n must not be 0, which both gradient methods rule out before
        // calling.
        const float v = float(ca) + float(i) * step;
        return std::clamp(int(std::nearbyint(v)), 0, 255);
    };
    return rgb(ch(red(a), red(b)), ch(green(a), green(b)), ch(blue(a), blue(b)));
}

void Raster::gradientRows(Color c1, Color c2, int x1, int y0, int x2, int n)
{
    if (n <= 0)
        return;
    for (int i = 0; i <= n; ++i)
        line(x1, y0 + i, x2, y0 + i, gradientColor(c1, c2, i, n));
}

void Raster::gradientColumns(Color c1, Color c2, int x1, int y1, int x2, int y2)
{
    const int k = x2 - x1;
    if (k <= 0)
        return;
    // Draws k + 1 columns: x2 is included, whereas line leaves out row y2.
    for (int i = 0; i <= k; ++i)
        line(x1 + i, y1, x1 + i, y2, gradientColor(c1, c2, i, k));
}

void Raster::edge(const PixelRect& rect, int kind, int sides)
{
    struct Ring {
        int topLeft;
        int bottomRight;
    };
    // Outermost ring first. If a kind holds both the raised and the sunken flag of one ring,
    // raised wins.
    QVector<Ring> rings;
    if (kind & EdgeKind::RaisedOuter)
        rings.push_back({SysColor::Light3D, SysColor::DkShadow3D});
    else if (kind & EdgeKind::SunkenOuter)
        rings.push_back({SysColor::BtnShadow, SysColor::BtnHighlight});
    if (kind & EdgeKind::RaisedInner)
        rings.push_back({SysColor::BtnHighlight, SysColor::BtnShadow});
    else if (kind & EdgeKind::SunkenInner)
        rings.push_back({SysColor::DkShadow3D, SysColor::Light3D});

    PixelRect r = rect;
    for (const Ring& ring : rings) {
        // The first ring may have used up a narrow rectangle; a width of 1 becomes -1 once left
        // and right are taken off.
        if (r.width() <= 0 || r.height() <= 0)
            return;
        const Color tl = sysColor(ring.topLeft);
        const Color br = sysColor(ring.bottomRight);
        // Top and left first; the bottom and right lines own the two far corners.
        if (sides & EdgeSide::Top)
            line(r.left, r.top, r.right - 1, r.top, tl);
        if (sides & EdgeSide::Left)
            line(r.left, r.top, r.left, r.bottom - 1, tl);
        if (sides & EdgeSide::Bottom)
            line(r.left, r.bottom - 1, r.right, r.bottom - 1, br);
        if (sides & EdgeSide::Right)
            line(r.right - 1, r.top, r.right - 1, r.bottom - 1, br);
        // Only the sides drawn move inwards, so where a side is left out the inner ring runs up to
        // the rectangle's own border.
        if (sides & EdgeSide::Left)
            ++r.left;
        if (sides & EdgeSide::Top)
            ++r.top;
        if (sides & EdgeSide::Right)
            --r.right;
        if (sides & EdgeSide::Bottom)
            --r.bottom;
    }
}

void Raster::recolorUnlike(const PixelRect& r, Color keep, Color c)
{
    const int x0 = dev(std::max(r.left, 0));
    const int y0 = dev(std::max(r.top, 0));
    const int x1 = endX(std::min(r.right, m_width));
    const int y1 = endY(std::min(r.bottom, m_height));
    // The top byte of an RGB32 pixel carries no colour; setting it on both sides of the comparison
    // leaves only the colour to decide.
    const QRgb k = toQRgb(keep) | 0xFF000000u;
    const QRgb p = toQRgb(c);
    for (int yy = y0; yy < y1; ++yy) {
        QRgb* row = reinterpret_cast<QRgb*>(m_image.scanLine(yy));
        for (int xx = x0; xx < x1; ++xx)
            if ((row[xx] | 0xFF000000u) != k)
                row[xx] = p;
    }
}

void drawPicture(QPainter& p, const QRect& target, const Picture& picture, bool exactColours)
{
    if (!picture.hasImage() || target.isEmpty())
        return;
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1;
    const QImage& image = ratio > 1 && !picture.image2x().isNull() ? picture.image2x() : picture.image();
    p.save();
    // Set in both cases, so the caller's own hint doesn't affect the scaling; restore gives it
    // back.
    p.setRenderHint(QPainter::SmoothPixmapTransform, ratio != 1 && !exactColours);
    p.drawImage(target, image);
    p.restore();
}

QRegion regionUnlike(const QImage& canvas, Color back)
{
    const QRgb b = toQRgb(back) | 0xFF000000u;
    const qreal ratio = canvas.devicePixelRatio();
    const QSize size = canvasSize(canvas);
    QRegion region;
    for (int y = 0; y < size.height(); ++y) {
        const int dy0 = deviceCoord(y, ratio);
        const int dy1 = std::min(deviceCoord(y + 1, ratio), canvas.height());
        // A logical pixel counts as soon as one of its device pixels differs. The column past the
        // right edge reports false, which closes a run that reaches the edge.
        auto solid = [&](int x) {
            if (x >= size.width())
                return false;
            const int dx1 = std::min(deviceCoord(x + 1, ratio), canvas.width());
            for (int dy = dy0; dy < dy1; ++dy) {
                const QRgb* row = reinterpret_cast<const QRgb*>(canvas.constScanLine(dy));
                for (int dx = deviceCoord(x, ratio); dx < dx1; ++dx)
                    if ((row[dx] | 0xFF000000u) != b)
                        return true;
            }
            return false;
        };
        int start = -1;
        for (int x = 0; x <= size.width(); ++x) {
            const bool in = solid(x);
            if (in && start < 0)
                start = x;
            else if (!in && start >= 0) {
                region += QRegion(start, y, x - start, 1);
                start = -1;
            }
        }
    }
    return region;
}

QRegion polygonRegion(const QVector<QPoint>& pts)
{
    QRegion region;
    if (pts.size() < 3)
        return region;
    int ymin = pts[0].y();
    int ymax = pts[0].y();
    for (const QPoint& p : pts) {
        ymin = std::min(ymin, p.y());
        ymax = std::max(ymax, p.y());
    }
    QVector<double> xs;
    for (int y = ymin; y < ymax; ++y) {
        xs.clear();
        for (int i = 0; i < pts.size(); ++i) {
            const QPoint a = pts[i];
            const QPoint b = pts[(i + 1) % pts.size()];
            // A horizontal edge spans no row and would divide by zero below.
            if (a.y() == b.y())
                continue;
            // Half-open in y: the upper end belongs to the edge, the lower end does not.
            const int y0 = std::min(a.y(), b.y());
            const int y1 = std::max(a.y(), b.y());
            if (y < y0 || y >= y1)
                continue;
            xs.push_back(a.x() + double(y - a.y()) * (b.x() - a.x()) / double(b.y() - a.y()));
        }
        // Sorted crossings pair up as entry and exit. For the triangle (0, 0), (4, 0), (0, 4), row
        // 1 crosses at 0 and 3 and takes pixels 0 to 2.
        std::sort(xs.begin(), xs.end());
        for (int i = 0; i + 1 < xs.size(); i += 2) {
            // Pixels x with xs[i] <= x < xs[i + 1].
            const int from = int(std::ceil(xs[i]));
            const int to = int(std::ceil(xs[i + 1]));
            if (to > from)
                region += QRegion(from, y, to - from, 1);
        }
    }
    return region;
}

QRegion roundRectRegion(const PixelRect& r, int ellipseW, int ellipseH)
{
    QRegion region;
    // Radii are capped at half the rectangle, so opposite corners meet at most in the middle.
    const double rx = std::min(ellipseW / 2.0, r.width() / 2.0);
    const double ry = std::min(ellipseH / 2.0, r.height() / 2.0);
    for (int y = r.top; y < r.bottom; ++y) {
        const double cy = y + 0.5;
        double inset = 0;
        if (rx > 0 && ry > 0) {
            double dy = 0;
            if (cy < r.top + ry)
                dy = r.top + ry - cy;
            else if (cy > r.bottom - ry)
                dy = cy - (r.bottom - ry);
            if (dy > 0) {
                const double t = std::max(0.0, 1.0 - (dy * dy) / (ry * ry));
                // For a 10 x 10 rectangle at the origin with 6 x 6 ellipses, row 0 has dy = 2.5
                // and an inset of about 1.34, which leaves pixels 1 to 8.
                inset = rx - rx * std::sqrt(t);
            }
        }
        // Pixel centres x + 0.5 within [left + inset, right - inset].
        const int from = int(std::ceil(r.left + inset - 0.5));
        const int to = int(std::floor(r.right - inset - 0.5)) + 1;
        if (to > from)
            region += QRegion(from, y, to - from, 1);
    }
    return region;
}

} // namespace ui
