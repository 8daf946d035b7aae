#pragma once
// Checks of what is drawn on a screen of device pixel ratio 2 (or another).
#include "ui/look/Colors.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace testsupport {

// The image halved by point sampling and doubled again: every 2 x 2 block takes the colour of
// its top-left pixel. An image drawn at half the resolution and enlarged is its own coarse copy.
inline QImage coarse(const QImage& img)
{
    QImage out(img.size(), QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            out.setPixel(x, y, img.pixel(x & ~1, y & ~1));
    return out;
}

inline int differing(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

// The widget drawn as on a screen of `ratio` device pixels per pixel.
inline QImage drawnAt(QWidget* w, qreal ratio)
{
    QImage img(int(std::ceil(w->width() * ratio)), int(std::ceil(w->height() * ratio)), QImage::Format_RGB32);
    img.setDevicePixelRatio(ratio);
    img.fill(Qt::magenta);
    w->render(&img);
    img.setDevicePixelRatio(1);
    return img;
}

// The device pixels a fill of `r` covers at `ratio` (the painter rounds each edge).
inline QRect devicePixelsOf(const QRect& r, qreal ratio)
{
    return QRect(QPoint(qRound(r.left() * ratio), qRound(r.top() * ratio)),
                 QPoint(qRound((r.right() + 1) * ratio) - 1, qRound((r.bottom() + 1) * ratio) - 1));
}

// The sides of `d` whose outermost line of device pixels is not wholly `colour`.
inline QStringList brokenSides(const QImage& img, const QRect& d, QRgb colour)
{
    const auto whole = [&](int x0, int y0, int dx, int dy, int n) {
        for (int i = 0; i < n; ++i)
            if ((img.pixel(x0 + i * dx, y0 + i * dy) | 0xFF000000u) != (colour | 0xFF000000u))
                return false;
        return true;
    };
    QStringList broken;
    if (!whole(d.left(), d.top(), 1, 0, d.width()))
        broken << QStringLiteral("top");
    if (!whole(d.left(), d.top(), 0, 1, d.height()))
        broken << QStringLiteral("left");
    if (!whole(d.left(), d.bottom(), 1, 0, d.width()))
        broken << QStringLiteral("bottom");
    if (!whole(d.right(), d.top(), 0, 1, d.height()))
        broken << QStringLiteral("right");
    return broken;
}

// The device pixels of `marked` that differ from `plain` by 3:1 at least.
struct RingChange {
    QImage plain, marked;
    bool at(int x, int y) const
    {
        return ui::contrastRatio(marked.pixelColor(x, y), plain.pixelColor(x, y)) >= ui::kMinContrast;
    }
    // The box around those pixels; empty when there are none.
    QRect bounds() const
    {
        QRect b;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                if (at(x, y))
                    b |= QRect(x, y, 1, 1);
        return b;
    }
    // Of the places along the sides of `b`, the share that has such a pixel within `band` device
    // pixels inside the side, on the side where it is least.
    double closed(const QRect& b, int band) const
    {
        const auto share = [&](int x0, int y0, int dx, int dy, int n, int inX, int inY) {
            int found = 0;
            for (int i = 0; i < n; ++i)
                for (int k = 0; k < band; ++k)
                    if (at(x0 + i * dx + k * inX, y0 + i * dy + k * inY)) {
                        ++found;
                        break;
                    }
            return double(found) / n;
        };
        return std::min({share(b.left(), b.top(), 1, 0, b.width(), 0, 1), share(b.left(), b.bottom(), 1, 0, b.width(), 0, -1),
                         share(b.left(), b.top(), 0, 1, b.height(), 1, 0), share(b.right(), b.top(), 0, 1, b.height(), -1, 0)});
    }
};

} // namespace testsupport
