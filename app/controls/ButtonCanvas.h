#pragma once
#include "ui/look/Colors.h"
#include "ui/style/Raster.h"

#include <QImage>

// What the style painters of isButton draw on and read: the button's surface with its
// background colour, its size and state, and the colour properties.
struct ButtonCanvas {
    QImage& image;
    // The surface's background colour as set (a system-colour code stays one until drawing).
    ui::Color& surfaceBack;
    int w = 0;
    int h = 0;
    int state = 1; // 1 normal, 2 hot, 3 pressed, 4 disabled
    bool focused = false;
    bool showFocus = false;
    bool isDefault = false; // the host has made this button its default button
    bool useCustomColors = false;
    ui::Color backColor = 0;
    ui::Color highlightColor = 0;

    ui::Raster raster() { return ui::Raster(image); }
    // Sets the surface's background colour, which clears the whole surface to it.
    void background(ui::Color c);
    // The surface's background colour as RGB.
    ui::Color backgroundRgb() const;

    // Colour names of the painters.
    ui::Color N() const;  // BackColor with custom colours, else button face
    ui::Color HF() const; // HighlightColor with custom colours, else button face
    ui::Color HS() const; // HighlightColor with custom colours, else the system highlight
    ui::Color HP() const; // HighlightColor with custom colours, else button face + 15
};

// Half-to-even rounding of a coordinate worked out in floating point.
int roundCoord(double v);

// The style painters. Each draws over the cleared surface, before the icon and the caption.
namespace ButtonPainters {
void paintClassic(ButtonCanvas& c);         // Style 0
void paintThinBorder(ButtonCanvas& c);      // Style 1
void paintFlat(ButtonCanvas& c);            // Style 2
void paintEtched(ButtonCanvas& c);          // Style 3
void paintHighlightBox(ButtonCanvas& c);    // Style 4
void PaintStyle5(ButtonCanvas& c, int& state);
void PaintStyle5Custom(ButtonCanvas& c, int& state);
void PaintStyle7(ButtonCanvas& c);
void PaintStyle8(ButtonCanvas& c);
void PaintStyle9(ButtonCanvas& c);
void PaintStyle10(ButtonCanvas& c);
void PaintStyle10Normal(ButtonCanvas& c);
void PaintStyle10Hot(ButtonCanvas& c);
void PaintStyle10Pressed(ButtonCanvas& c);

// The mark of a focus taken from the keyboard: a ring inside the button's edge, black or white,
// whichever stands out more from every pixel of the face it covers.
void paintFocusMark(ButtonCanvas& c);

// The etched frame of Style 3: two outlines and four corner pixels.
void DrawEtchedFrame(ui::Raster& r, int x, int y, int width, int height, ui::Color c1, ui::Color c2, ui::Color c3);
} // namespace ButtonPainters
