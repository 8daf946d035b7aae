#pragma once
#include "ui/look/Colors.h"
#include "ui/look/Picture.h"

#include <QImage>

// Picture drawing of isButton: the icon through a transparent mask colour (also as a grey
// image or a one-colour silhouette) and the grey icon of a disabled button.
namespace ButtonPictures {

// Draws `picture` over (x, y, width, height) pixel by pixel. An icon is first laid at its own
// size on a background of `maskColor`; a bitmap is read as it is. With `useMaskColor`, source
// pixels of the mask colour are left out. Every other pixel is written as: the tint colour when
// tint >= 0 (with darkOnly, only source pixels whose red + green + blue is at most 384); else
// its grey (greyscale: r = round(0.3 red), then round(r + 0.59 green + 0.11 blue)); else
// (2 source + destination) / 3 per channel (blend); else the source pixel. Nothing when
// width or height is 0; a negative width or height is the picture's own.
void PaintPictureEx(QImage& dest, int x, int y, int width, int height, const ui::Picture& picture,
                    bool useMaskColor, ui::Color maskColor, qint64 tintColor, bool darkOnly, bool greyscale,
                    bool blend);

// Turns a picture grey in place: the sixteen exact greys 00, 10, .. 80, A0, .. F0 and FF keep
// their colour (90 is not one of them); every other pixel becomes the grey
// 0.33 red + 0.59 green + 0.11 blue, rounded, at most 255. False when the image is empty.
bool GrayOutBitmap(QImage& image);

// Draws an icon in grey at (x, y), stretched to width x height, its mask unchanged.
// False, with nothing drawn, when there is no surface, the picture is no icon or it is empty.
bool PaintIconGrayscale(QImage* dest, const ui::Picture* icon, int Dest_X, int Dest_Y, int Dest_Height,
                        int Dest_Width);

// Draws a picture stretched to width x height at (x, y) (an icon through its mask).
void drawStretched(QImage& dest, const ui::Picture& picture, int x, int y, int width, int height);

} // namespace ButtonPictures
