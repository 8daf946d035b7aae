#pragma once
#include "Colors.h"
#include "Raster.h"

#include <QFont>
#include <QImage>
#include <QString>

// Text output of the drawn controls: the rectangle-and-flags text drawing of buttons and the
// positioned text of labels, drawn in one colour on a transparent background, without
// anti-aliasing (smoothed only on a canvas of a device pixel ratio above 1).
namespace ui {

namespace TextFlag {
constexpr int Center = 0x1;
constexpr int Right = 0x2;
constexpr int VCenter = 0x4;
constexpr int Bottom = 0x8;
constexpr int WordBreak = 0x10;
constexpr int SingleLine = 0x20;
constexpr int CalcRect = 0x400;
constexpr int NoPrefix = 0x800;
constexpr int RtlReading = 0x20000;
} // namespace TextFlag

// The rectangle the text needs when drawn into `r` with `flags`: left and top stay, right and
// bottom become left + widest line and top + the height of all lines (lines are broken at word
// boundaries to the width of `r` with WordBreak). "&" marks an access key unless NoPrefix.
PixelRect measureText(const QFont& font, const QString& text, const PixelRect& r, int flags);

// Draws text into `r`. Lines stack from the top; VCenter and Bottom place a SingleLine text
// only (several lines always start at the top). Center and Right align each line. The text is
// clipped to `r` unless `r` is empty or inverted.
void drawText(QImage& canvas, const QFont& font, const QString& text, const PixelRect& r, int flags, Color c,
              bool underline = false);

// Prints text with the top-left of its cell at (x, y).
void printText(QImage& canvas, const QFont& font, const QString& text, int x, int y, Color c);

// Width and height of a text in pixels (one line; the height is the font's line height).
int textWidth(const QFont& font, const QString& text);
int textHeight(const QFont& font, const QString& text);

} // namespace ui
