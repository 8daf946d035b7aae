/*
 * Paints vector drawings given as callbacks, onto a painter, into an image or as an icon. Image
 * and icon both end in paintDrawing, which maps the drawing's units onto a box, so the scaling
 * rule lives there alone. The icon's engine keeps its own copy of the callback and runs it anew at
 * each paint request.
 */
#include "Drawing.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace ui {
namespace {

// A disabled picture is the same drawing, faded.
constexpr qreal kDisabledOpacity = 0.45;

class DrawnIconEngine : public QIconEngine {
public:
    DrawnIconEngine(Drawing draw, qreal units) : m_draw(std::move(draw)), m_units(units) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        painter->save();
        if (mode == QIcon::Disabled)
            painter->setOpacity(painter->opacity() * kDisabledOpacity);
        // A square picture stays square, centred in a rectangle that is not.
        const qreal side = qMin(rect.width(), rect.height());
        // The side is floating point, so an odd remainder is kept: a 21 by 16 rectangle gives side
        // 16 and a left edge 2.5 in.
        paintDrawing(*painter, QRectF(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side),
                     m_draw, m_units);
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        // A new pixmap's pixels are undefined until filled.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }
    // `size` is already in device pixels.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal) override
    {
        return pixmap(size, mode, state);
    }
    QIconEngine* clone() const override { return new DrawnIconEngine(m_draw, m_units); }
    QString key() const override { return QStringLiteral("DrawnIconEngine"); }

private:
    Drawing m_draw;
    qreal m_units;
};

} // namespace

void paintDrawing(QPainter& p, const QRectF& box, const Drawing& draw, qreal units)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.topLeft());
    // With 16 units, a box 32 wide and 24 high scales by 2 and 1.5, so a box that is not square
    // stretches the drawing; `units` must not be 0.
    p.scale(box.width() / units, box.height() / units);
    draw(p);
    p.restore();
}

QImage drawnImage(const Drawing& draw, qreal units, int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    paintDrawing(p, QRectF(0, 0, size, size), draw, units);
    return img;
}

// QIcon takes ownership of the engine.
QIcon drawnIcon(Drawing draw, qreal units) { return QIcon(new DrawnIconEngine(std::move(draw), units)); }

} // namespace ui
