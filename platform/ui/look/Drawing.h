#pragma once
#include <QIcon>
#include <QImage>
#include <QRectF>
#include <functional>

class QPainter;

// Pictures drawn as vectors: a drawing paints a square of `units` units, and is painted at
// whatever size a screen asks, so it is as sharp at a device pixel ratio of 1.5 or 2 as at 1.
namespace ui {

using Drawing = std::function<void(QPainter&)>;

// Paints `draw` (a square of `units` units) into `box`.
void paintDrawing(QPainter& p, const QRectF& box, const Drawing& draw, qreal units);
// The drawing on a transparent square image of `size` pixels.
QImage drawnImage(const Drawing& draw, qreal units, int size);
// An icon that paints the drawing at every size and device pixel ratio asked of it.
QIcon drawnIcon(Drawing draw, qreal units);

} // namespace ui
