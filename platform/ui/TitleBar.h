#pragma once
#include <QString>
#include <QStyleOptionTitleBar>

class QWidget;

// The title bar a window manager draws over a window, measured with the style's title bar.
namespace ui {

// A title bar of the style for `window`, `width` pixels wide, showing `text`.
QStyleOptionTitleBar titleBar(const QWidget* window, const QString& text, int width);
// Widens a window, within its screen, so that its title bar shows its caption whole. The frame's
// left and right borders add `frameSides` pixels to the bar's width.
void fitTitle(QWidget* window, int frameSides);

} // namespace ui
