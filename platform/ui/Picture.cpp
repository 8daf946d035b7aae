#include "Picture.h"

namespace ui {

Picture Picture::bitmap(const QImage& image)
{
    Picture p;
    if (image.isNull())
        return p;
    p.m_kind = Kind::Bitmap;
    p.m_image = image.convertToFormat(QImage::Format_RGB32);
    return p;
}

Picture Picture::icon(const QImage& image)
{
    Picture p;
    if (image.isNull())
        return p;
    p.m_kind = Kind::Icon;
    // An icon's mask is one bit deep: a pixel is either drawn or left out.
    QImage img = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            row[x] = qAlpha(row[x]) >= 128 ? (row[x] | 0xFF000000u) : 0u;
    }
    p.m_image = img;
    return p;
}

} // namespace ui
