#pragma once
#include "runtime/Numbers.h"

// Control geometry kept in twips: 1/1440 inch, 15 twips to a pixel at 96 dots per inch.
namespace ui {

constexpr int kTwipsPerPixel = 15;

constexpr double twipsToPixelsExact(double twips) { return twips / kTwipsPerPixel; }
// Twips to whole pixels, rounded to the nearest pixel, halves to even.
inline int twipsToPixels(double twips) { return rt::toInt32(twips / kTwipsPerPixel); }
constexpr int pixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

} // namespace ui
