#pragma once
// Checks of what is drawn on a screen of device pixel ratio 2.
#include <QImage>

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

} // namespace testsupport
