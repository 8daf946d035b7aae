#pragma once
#include "Raster.h"

#include <QImage>
#include <QRegion>
#include <optional>

class QWidget;

// Drawing with the system's visual style (the current QStyle).
namespace ui::theme {

// Push-button states: 1 normal, 2 hot, 3 pressed, 4 disabled, 5 defaulted.
// True when a visual style can draw; tests (and a system without styles) switch it off.
bool available();
// Forces availability (tests); std::nullopt returns to the default (a style is installed).
void setAvailableOverride(std::optional<bool> available);

// Draws the style's push button in `state` over `r`, clipped to it. False when no style can draw.
bool drawPushButton(QImage& canvas, const PixelRect& r, int state, const QWidget* widget);
// The outline of the style's push button in `state` over `r`: the pixels the style paints.
// An empty region when no style can draw.
QRegion pushButtonRegion(const PixelRect& r, int state, const QWidget* widget);

} // namespace ui::theme
