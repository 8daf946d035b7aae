#include "Picture.h"

namespace ui {
namespace {
// An icon's mask is one bit deep: a pixel is either drawn or left out.
QImage iconImage(const QImage& image)
{
    QImage img = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            row[x] = qAlpha(row[x]) >= 128 ? (row[x] | 0xFF000000u) : 0u;
    }
    return img;
}

// The copy at twice the size only when it is that: anything else is left out.
QImage twiceAsLarge(const QImage& image2x, const QImage& image)
{
    return image2x.isNull() || image2x.size() != image.size() * 2 ? QImage() : image2x;
}
} // namespace

Picture Picture::bitmap(const QImage& image, const QImage& image2x)
{
    Picture p;
    if (image.isNull())
        return p;
    p.m_kind = Kind::Bitmap;
    p.m_image = image.convertToFormat(QImage::Format_RGB32);
    if (const QImage large = twiceAsLarge(image2x, image); !large.isNull())
        p.m_image2x = large.convertToFormat(QImage::Format_RGB32);
    return p;
}

Picture Picture::icon(const QImage& image, const QImage& image2x)
{
    Picture p;
    if (image.isNull())
        return p;
    p.m_kind = Kind::Icon;
    p.m_image = iconImage(image);
    if (const QImage large = twiceAsLarge(image2x, image); !large.isNull())
        p.m_image2x = iconImage(large);
    return p;
}

} // namespace ui
