/*
 * Copies a picture into a button's image, with a mask colour to leave out and a choice of tint,
 * greyscale, blend or plain copy, and makes grey versions of icons. PaintPictureEx draws the
 * picture into a buffer at the destination's resolution and transfers it pixel by pixel, so each
 * pixel can be tested and recoloured. The icon route greys copies of both icon images and draws
 * the result through QPainter.
 */
#include "ButtonPictures.h"

#include "ui/style/Raster.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

using ui::Color;

namespace ButtonPictures {
namespace {
int roundHalfEven(double v) { return int(std::nearbyint(v)); }

// Keeps white and the pure greys that are multiples of 16, except 0x90: 0x80 is kept, 0x85 is not.
bool isKeptGrey(QRgb p)
{
    const int r = qRed(p);
    if (r != qGreen(p) || r != qBlue(p))
        return false;
    if (r == 0xFF)
        return true;
    return (r & 0x0F) == 0 && r != 0x90;
}
} // namespace

void PaintPictureEx(QImage& dest, int x, int y, int width, int height, const ui::Picture& picture,
                    bool useMaskColor, Color maskColor, qint64 tintColor, bool darkOnly, bool greyscale, bool blend)
{
    // A zero size draws nothing, while a negative one stands for the picture's own.
    if (!picture.hasImage() || width == 0 || height == 0)
        return;
    if (width < 0)
        width = picture.size().width();
    if (height < 0)
        height = picture.size().height();

    // The source image as width x height logical pixels, in the destination's device pixels.
    const qreal ratio = dest.devicePixelRatio();
    const int x0 = ui::deviceCoord(x, ratio);
    const int y0 = ui::deviceCoord(y, ratio);
    const int dw = ui::deviceCoord(x + width, ratio) - x0;
    const int dh = ui::deviceCoord(y + height, ratio) - y0;
    const Color key = ui::resolveColor(maskColor);
    QImage src(dw, dh, QImage::Format_RGB32);
    src.setDevicePixelRatio(ratio);
    // Transparent parts of an icon show this ground, so they count as mask colour in the loop
    // below.
    src.fill(ui::toQColor(key));
    bool outsideIsKey = true;
    {
        QPainter p(&src);
        p.setCompositionMode(picture.isIcon() ? QPainter::CompositionMode_SourceOver : QPainter::CompositionMode_Source);
        // Colours compared with the mask colour stay the picture's own.
        ui::drawPicture(p, QRect(QPoint(0, 0), picture.size()), picture, useMaskColor);
        outsideIsKey = picture.isIcon();
    }
    const int ownW = ui::deviceCoord(picture.size().width(), ratio);
    const int ownH = ui::deviceCoord(picture.size().height(), ratio);
    for (int j = 0; j < dh; ++j) {
        const int dy = y0 + j;
        if (dy < 0 || dy >= dest.height())
            continue;
        // Pixels are written as QRgb directly, so dest needs a 32-bit format.
        QRgb* drow = reinterpret_cast<QRgb*>(dest.scanLine(dy));
        const QRgb* srow = reinterpret_cast<const QRgb*>(src.constScanLine(j));
        for (int i = 0; i < dw; ++i) {
            const int dx = x0 + i;
            if (dx < 0 || dx >= dest.width())
                continue;
            // A bitmap has no pixels beyond its own size.
            if (!outsideIsKey && (i >= ownW || j >= ownH))
                continue;
            const QRgb s = srow[i];
            const Color sc = ui::fromQRgb(s);
            if (useMaskColor && sc == key)
                continue;
            if (tintColor >= 0) {
                // Leaves light pixels alone: grey 128 adds up to 384 and is tinted, 129 gives 387
                // and is not.
                if (darkOnly && qRed(s) + qGreen(s) + qBlue(s) > 384)
                    continue;
                drow[dx] = ui::toQRgb(Color(tintColor));
            } else if (greyscale) {
                // Red is rounded by itself first: (6, 1, 0) gives 2 + 0.59, so 3, where a single
                // rounding would give 2.
                const int r = roundHalfEven(0.3 * qRed(s));
                const int g = std::clamp(roundHalfEven(r + 0.59 * qGreen(s) + 0.11 * qBlue(s)), 0, 255);
                drow[dx] = qRgb(g, g, g);
            } else if (blend) {
                const QRgb d = drow[dx];
                // Two parts picture to one part ground: 200 over 80 gives 160.
                drow[dx] = qRgb((2 * qRed(s) + qRed(d)) / 3, (2 * qGreen(s) + qGreen(d)) / 3, (2 * qBlue(s) + qBlue(d)) / 3);
            } else {
                drow[dx] = s | 0xFF000000u;
            }
        }
    }
}

bool GrayOutBitmap(QImage& image)
{
    if (image.width() <= 0 || image.height() <= 0)
        return false;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QRgb p = image.pixel(x, y);
            if (isKeptGrey(p))
                continue;
            // The weights add up to 1.03, so greys brighten slightly (133 becomes 137) and
            // near-white needs the cap at 255.
            const int g = std::min(255, roundHalfEven(0.33 * qRed(p) + 0.59 * qGreen(p) + 0.11 * qBlue(p)));
            image.setPixel(x, y, qRgba(g, g, g, qAlpha(p)));
        }
    }
    return true;
}

// Takes the height before the width, the reverse of drawStretched().
bool PaintIconGrayscale(QImage* dest, const ui::Picture* icon, int Dest_X, int Dest_Y, int Dest_Height, int Dest_Width)
{
    if (!dest || !icon || !icon->isIcon())
        return false;
    // The greying works on converted copies, so the icon itself keeps its colours.
    QImage colour = icon->image().convertToFormat(QImage::Format_ARGB32);
    if (!GrayOutBitmap(colour))
        return false;
    QImage large = icon->image2x().convertToFormat(QImage::Format_ARGB32);
    // The result is not checked: an empty double-size image does not stop the drawing.
    GrayOutBitmap(large);
    drawStretched(*dest, ui::Picture::icon(colour, large), Dest_X, Dest_Y, Dest_Width, Dest_Height);
    return true;
}

// Scales the picture to the rectangle, where PaintPictureEx keeps its size and crops, and draws
// nothing for a negative size.
void drawStretched(QImage& dest, const ui::Picture& picture, int x, int y, int width, int height)
{
    if (!picture.hasImage() || width <= 0 || height <= 0)
        return;
    QPainter p(&dest);
    ui::drawPicture(p, QRect(x, y, width, height), picture);
}

} // namespace ButtonPictures
