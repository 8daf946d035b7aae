#pragma once
#include <QColor>
#include <QRect>
#include <QString>

class QWidget;

// Geometry and background of the program's own windows, whose designs are given in twips.
namespace FormLook {

int px(double twips);
QRect twipRect(int left, int top, int width, int height);
// The widget fills its background with one colour.
void setBackground(QWidget* w, const QColor& colour);
// A window of fixed size (twips) with its caption, the program icon and a solid background.
void setUp(QWidget* form, const QString& caption, int widthTwips, int heightTwips, const QColor& background);

} // namespace FormLook
