/*
 * Draws three message signs from fixed shapes on a square of 16 units. paintSign hands drawSign to
 * paintDrawing, which scales that square to the box and restores the painter afterwards. Called
 * directly, drawSign leaves its last pen and brush set, and the caller must supply the scale.
 */
#include "Signs.h"
#include "Drawing.h"

#include <QPainter>
#include <QPainterPath>

namespace ui {
namespace {

// A white speech balloon with a blue "i".
void information(QPainter& p)
{
    QPainterPath balloon;
    balloon.addEllipse(QRectF(1, 0.75, 14, 11.5));
    QPainterPath tail;
    tail.addPolygon(QPolygonF({QPointF(4, 9.5), QPointF(2.5, 15), QPointF(8, 11)}));
    tail.closeSubpath();
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(Qt::white);
    // United into one path, balloon and tail get a single outline with no line where they overlap.
    p.drawPath(balloon.united(tail));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 60, 200));
    p.drawEllipse(QPointF(8, 3.6), 1.4, 1.4);
    p.drawRect(QRectF(7, 5.6, 2, 4.4));
    p.drawRect(QRectF(6, 5.6, 1, 1));
    p.drawRect(QRectF(6, 9.2, 4, 1.2));
}

// A yellow triangle with a black "!".
void warning(QPainter& p)
{
    p.setPen(QPen(QColor(40, 40, 40), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 220, 0));
    p.drawPolygon(QPolygonF({QPointF(8, 0.75), QPointF(15.25, 14.5), QPointF(0.75, 14.5)}));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygonF({QPointF(6.9, 4.8), QPointF(9.1, 4.8), QPointF(8.6, 10), QPointF(7.4, 10)}));
    p.drawEllipse(QPointF(8, 12.1), 1.1, 1.1);
}

// A red disc with a white cross.
void error(QPainter& p)
{
    p.setPen(QPen(QColor(130, 0, 0), 1));
    p.setBrush(QColor(225, 20, 20));
    // Radius 7.25 plus half the 1-unit pen reaches 7.75 from the centre, just inside the 8
    // available.
    p.drawEllipse(QPointF(8, 8), 7.25, 7.25);
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 5), QPointF(11, 11));
    p.drawLine(QPointF(11, 5), QPointF(5, 11));
}

} // namespace

void drawSign(QPainter& p, Sign sign)
{
    switch (sign) {
    case Sign::Information:
        information(p);
        break;
    case Sign::Warning:
        warning(p);
        break;
    case Sign::Error:
        error(p);
        break;
    }
}

void paintSign(QPainter& p, const QRectF& box, Sign sign)
{
    // The 16 must match the coordinates used in the shapes above: a box 48 wide scales them by 3.
    paintDrawing(p, box, [sign](QPainter& g) { drawSign(g, sign); }, 16);
}

} // namespace ui
