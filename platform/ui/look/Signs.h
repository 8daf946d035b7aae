#pragma once
#include <QRectF>

class QPainter;

// The information, warning and error signs of tips and message windows, drawn by the program
// so that they look the same on every desktop.
namespace ui {

enum class Sign { Information, Warning, Error };

// Paints the sign, a square picture, into `box`.
void paintSign(QPainter& p, const QRectF& box, Sign sign);
// The sign in its square of 16 units, for `Drawing`s.
void drawSign(QPainter& p, Sign sign);

} // namespace ui
