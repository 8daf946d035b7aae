/*
 * Draws the face of the button directly into its image, one painter per style, from the size,
 * state and colours held in ButtonCanvas. A painter works roughly from the ground up, with fills
 * or gradients, then frame lines, then single corner pixels; what comes later overwrites what lies
 * under it, so the order of the calls is part of the look. Positions are fixed distances from the
 * edges. Colours come from the custom properties or the system palette and are shifted by set
 * amounts, except in one style with fixed RGB values. The focus mark reads pixels back before it
 * draws, so it belongs after the face.
 */
#include "ButtonCanvas.h"
#include "ui/access/FocusRules.h"

#include <algorithm>
#include <cmath>

using ui::Color;
using ui::blendColors;
using ui::lightenColor;
using ui::rgb;
using ui::shiftColor;
using ui::sysColor;
namespace Sys = ui::SysColor;

// Wipes all that was drawn before, so a painter calls it ahead of its first line. surfaceBack is a
// reference: the colour set here outlives this ButtonCanvas.
void ButtonCanvas::background(Color c)
{
    surfaceBack = c;
    ui::Raster(image).clear(ui::resolveColor(c));
}

Color ButtonCanvas::backgroundRgb() const { return ui::resolveColor(surfaceBack); }

// The custom properties go through resolveColor because they may hold a system-colour code, while
// shifting and blending need plain RGB.
Color ButtonCanvas::N() const { return useCustomColors ? ui::resolveColor(backColor) : sysColor(Sys::BtnFace); }
Color ButtonCanvas::HF() const { return useCustomColors ? ui::resolveColor(highlightColor) : sysColor(Sys::BtnFace); }
Color ButtonCanvas::HS() const { return useCustomColors ? ui::resolveColor(highlightColor) : sysColor(Sys::Highlight); }
Color ButtonCanvas::HP() const
{
    return useCustomColors ? ui::resolveColor(highlightColor) : shiftColor(sysColor(Sys::BtnFace), 15);
}

int roundCoord(double v) { return int(std::nearbyint(v)); }

namespace ButtonPainters {
namespace {

// c + k (or c - k) with clamping, the painters' shorthand.
Color sh(Color c, int k) { return shiftColor(c, k); }

void edgeAll(ButtonCanvas& c, int kind)
{
    ui::Raster r = c.raster();
    r.edge({0, 0, c.w, c.h}, kind, ui::EdgeSide::All);
}

// Row r over columns a..b, both included.
void row(ui::Raster& r, int y, int a, int b, Color col) { r.line(a, y, b + 1, y, col); }
// Column x over rows a..b, both included.
void col(ui::Raster& r, int x, int a, int b, Color c) { r.line(x, a, x, b + 1, c); }
// Gradient from c1 to c2 over rows r1..r2 and columns c1..c2.
void shade(ui::Raster& r, Color from, Color to, int r1, int r2, int c1, int c2)
{
    // The last argument is the distance from the first row to the last, not the last row itself:
    // rows 2..22 of columns 1..2 are passed on as left 1, top 2, right 3, distance 20.
    r.gradientRows(from, to, c1, r1, c2 + 1, r2 - r1);
}

// The one-pixel border of Style 5 that leaves the four corner pixels out.
void notchedBorder(ui::Raster& r, int W, int H, Color c)
{
    // The corners keep the ground colour, which makes the outline look rounded. With W = 75 the
    // top row runs from column 1 to 73.
    row(r, 0, 1, W - 2, c);
    col(r, 0, 1, H - 2, c);
    col(r, W - 1, 1, H - 2, c);
    row(r, H - 1, 1, W - 2, c);
}

// The disabled Style 5: an outline with three pixels in each corner.
void disabledStyle5(ButtonCanvas& c, Color face, Color outline, Color corner)
{
    const int W = c.w;
    const int H = c.h;
    c.background(face);
    ui::Raster r = c.raster();
    // The outline passes through the outermost corner pixels too; the twelve pixels set afterwards
    // soften the ones next to them.
    r.box(0, 0, W - 1, H - 1, outline);
    for (auto [x, y] : {std::pair{0, 1}, {1, 1}, {1, 0}, {0, H - 2}, {1, H - 2}, {1, H - 1}, {W - 1, 1}, {W - 2, 1},
                        {W - 2, 0}, {W - 1, H - 2}, {W - 2, H - 2}, {W - 2, H - 1}})
        r.setPixel(x, y, corner);
}

} // namespace

void paintFocusMark(ButtonCanvas& c)
{
    constexpr int inset = 3; // clear of every style's frame and of its rounded corners
    const int right = c.w - inset - 1;
    const int bottom = c.h - inset - 1;
    // right is w - 4, so a button 7 pixels wide or less has no room for a ring and gets none; the
    // same goes for the height.
    if (right <= inset || bottom <= inset)
        return;
    ui::Raster r = c.raster();
    // Black or white, against every pixel the ring covers.
    QList<QColor> covered;
    auto cover = [&](int x, int y) { covered << ui::toQColor(r.pixel(x, y)); };
    for (int x = inset; x <= right; ++x) {
        cover(x, inset);
        cover(x, bottom);
    }
    for (int y = inset; y <= bottom; ++y) {
        cover(inset, y);
        cover(right, y);
    }
    const QColor ring = ui::blackOrWhiteOn(covered);
    const QColor other = ring == QColor(Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
    // Where the ring lies on a colour it does not stand out from (a picture's white under a white
    // ring), that device pixel takes the other.
    QImage place(c.image.size(), QImage::Format_RGB32);
    // The stencil shares the image's size in device pixels and its ratio, so the box below, given
    // in logical units, marks the same device pixels it would cover on the button.
    place.setDevicePixelRatio(c.image.devicePixelRatio());
    place.fill(Qt::black);
    ui::Raster(place).box(inset, inset, right - inset, bottom - inset, ui::fromQColor(Qt::white));
    // Runs over device pixels, not over w and h: at a ratio of 2, an image of 150 x 50 for a 75 x
    // 25 button. Pixels that are not white in the stencil stay untouched.
    for (int y = 0; y < place.height(); ++y)
        for (int x = 0; x < place.width(); ++x)
            if (place.pixel(x, y) == QColor(Qt::white).rgb()) {
                const QColor under = c.image.pixelColor(x, y);
                c.image.setPixelColor(x, y, ui::contrastRatio(ring, under) >= ui::kMinContrast ? ring : other);
            }
}

// Two outlines of the same size, the second moved one pixel right and down. Where they cross, at
// bottom left and top right, the two colours are mixed; the pixel just outside each crossing is
// covered by neither and gets c3. With x and y at 0, width 74 and height 24, the outlines span
// columns 0..73 and 1..74, the crossings are (1, 23) and (73, 1), and the c3 pixels are (0, 24)
// and (74, 0).
void DrawEtchedFrame(ui::Raster& r, int x, int y, int width, int height, Color c1, Color c2, Color c3)
{
    r.box(x, y, width - 1, height - 1, c1);
    r.box(x + 1, y + 1, width - 1, height - 1, c2);
    r.setPixel(x, y + height, c3);
    r.setPixel(x + width, y, c3);
    const Color mid = blendColors(c2, c1);
    r.setPixel(x + 1, y + height - 1, mid);
    r.setPixel(x + width - 1, y + 1, mid);
}

void paintClassic(ButtonCanvas& c)
{
    // States 2 to 4 share HF, which can differ from N only with custom colours.
    c.background(c.state == 1 ? c.N() : c.HF());
    edgeAll(c, c.state == 3 ? ui::EdgeKind::Sunken : ui::EdgeKind::Raised);
    // Goes over the outer pixels of the edge. A default button has the black outline while it is
    // not focused; once focused, it shows the outline only if showFocus is set.
    if ((c.focused && c.showFocus) || (!c.focused && c.isDefault)) {
        ui::Raster r = c.raster();
        r.box(0, 0, c.w - 1, c.h - 1, rgb(0, 0, 0));
    }
}

void paintThinBorder(ButtonCanvas& c)
{
    c.background((c.state == 2 || c.state == 3) ? c.HF() : c.N());
    // States 1 and 2 share the same raised edge and differ in ground colour only. The disabled
    // frame takes the ground colour itself, so that button looks borderless.
    if (c.state == 1 || c.state == 2)
        edgeAll(c, ui::EdgeKind::RaisedInner);
    else if (c.state == 3)
        edgeAll(c, ui::EdgeKind::SunkenOuter);
    else if (c.state == 4) {
        ui::Raster r = c.raster();
        r.box(0, 0, c.w - 1, c.h - 1, c.backgroundRgb());
    }
}

// Unlike in paintThinBorder, state 1 has no visible frame either: its box takes the ground colour,
// and the raised edge appears only in state 2.
void paintFlat(ButtonCanvas& c)
{
    c.background((c.state == 2 || c.state == 3) ? c.HF() : c.N());
    if (c.state == 1 || c.state == 4) {
        ui::Raster r = c.raster();
        r.box(0, 0, c.w - 1, c.h - 1, c.backgroundRgb());
    } else if (c.state == 2)
        edgeAll(c, ui::EdgeKind::RaisedInner);
    else if (c.state == 3)
        edgeAll(c, ui::EdgeKind::SunkenOuter);
}

void paintEtched(ButtonCanvas& c)
{
    c.background(c.N());
    Color fill = c.N();
    if (c.state == 2)
        fill = c.useCustomColors ? blendColors(ui::resolveColor(c.highlightColor), ui::resolveColor(c.backColor))
                                 : blendColors(sysColor(Sys::BtnShadow), sysColor(Sys::BtnFace));
    else if (c.state == 3)
        fill = c.useCustomColors ? ui::resolveColor(c.highlightColor) : sysColor(Sys::BtnShadow);
    ui::Raster r = c.raster();
    // The fill carries the colour of the state while surfaceBack stays at N, so backgroundRgb()
    // does not report the colour seen in a hot or pressed button.
    r.fillRect(0, 0, c.w, c.h, fill);
    // The size goes in one less than the surface because the second outline ends at x + width:
    // column 74 for a surface of 75.
    DrawEtchedFrame(r, 0, 0, c.w - 1, c.h - 1, sysColor(Sys::BtnShadow), sysColor(Sys::Window), fill);
}

// Fills the pixels without calling background(), so surfaceBack is left as it was.
void paintHighlightBox(ButtonCanvas& c)
{
    ui::Raster r = c.raster();
    if (c.state == 2 || c.state == 3) {
        const Color hs = c.HS();
        // The fill stops short of the last column and row, which the box then covers.
        r.fillRect(0, 0, c.w - 1, c.h - 1, lightenColor(hs, c.state == 2 ? 176 : 128));
        r.box(0, 0, c.w - 1, c.h - 1, hs);
    } else if (c.state == 1 || c.state == 4) {
        r.fillRect(0, 0, c.w, c.h, lightenColor(c.N(), 32));
    }
}

// The face has fixed colours and ignores the custom properties. The state tested is the parameter,
// not c.state, and it is only read here although it is a reference.
void PaintStyle5(ButtonCanvas& c, int& state)
{
    c.background(sysColor(Sys::BtnFace));
    const int W = c.w;
    const int H = c.h;
    ui::Raster r = c.raster();
    // Smooths each corner in three shades: the diagonal pixel darkest, its two neighbours on the
    // border lighter, two inner pixels lightest. It recolours border pixels, so it has to follow
    // notchedBorder().
    auto corners = [&] {
        for (auto [x, y] : {std::pair{1, 1}, {1, H - 2}, {W - 2, 1}, {W - 2, H - 2}})
            r.setPixel(x, y, rgb(72, 110, 144));
        for (auto [x, y] : {std::pair{0, 1}, {1, 0}, {1, H - 1}, {0, H - 2}, {W - 1, H - 2}, {W - 2, H - 1}, {W - 2, 0},
                            {W - 1, 1}})
            r.setPixel(x, y, rgb(106, 139, 162));
        for (auto [x, y] : {std::pair{1, 2}, {2, 1}, {2, H - 2}, {1, H - 3}, {W - 2, H - 3}, {W - 3, H - 2}, {W - 3, 1},
                            {W - 2, 2}})
            r.setPixel(x, y, rgb(191, 199, 202));
    };
    // The side strips run between the colours of rows 2 and H - 3, so the glow closes without a
    // jump. The hot flag only changes the order of the four rows, which matters just when rows
    // coincide: with H = 4, row 2 is also row H - 2 and ends as rH2 when hot, as r2 otherwise.
    auto glow = [&](Color r1, Color r2, Color rH3, Color rH2, Color gFrom, Color gTo, bool hot) {
        if (hot) {
            row(r, 1, 2, W - 3, r1);
            row(r, 2, 2, W - 3, r2);
            row(r, H - 3, 2, W - 3, rH3);
            row(r, H - 2, 2, W - 3, rH2);
        } else {
            row(r, H - 2, 2, W - 3, rH2);
            row(r, 1, 2, W - 3, r1);
            row(r, 2, 2, W - 3, r2);
            row(r, H - 3, 2, W - 3, rH3);
        }
        shade(r, gFrom, gTo, 2, H - 3, 1, 2);
        shade(r, gFrom, gTo, 2, H - 3, W - 3, W - 2);
    };
    switch (state) {
    case 1:
    case 2:
        // Neighbouring bands overlap and the later one wins: with H = 25 they are given rows 1..5,
        // 4..21 and 21..24. The columns W - 3 and W - 2 are shaded separately afterwards.
        shade(r, rgb(252, 252, 251), rgb(240, 240, 240), 1, 5, 1, W - 3);
        shade(r, rgb(250, 250, 249), rgb(240, 240, 234), 4, H - 4, 1, W - 3);
        shade(r, rgb(235, 235, 230), rgb(214, 208, 197), H - 4, H - 1, 1, W - 3);
        shade(r, rgb(251, 251, 250), rgb(228, 226, 218), 3, H - 2, W - 3, W - 3);
        shade(r, rgb(245, 244, 242), rgb(219, 215, 205), 3, H - 2, W - 2, W - 2);
        notchedBorder(r, W, H, rgb(0, 60, 116));
        corners();
        // The hot glow takes precedence over the blue one of a focused or default button, and
        // showFocus is not asked. Either glow covers the inner pixels set by corners(), so it
        // comes after them.
        if (state == 2)
            glow(rgb(255, 240, 207), rgb(253, 216, 137), rgb(248, 179, 48), rgb(229, 151, 16), rgb(253, 216, 137),
                 rgb(248, 179, 48), true);
        else if (c.focused || c.isDefault)
            glow(rgb(206, 231, 255), rgb(188, 212, 246), rgb(137, 173, 228), rgb(105, 130, 238), rgb(188, 212, 246),
                 rgb(137, 173, 228), false);
        break;
    case 3:
        // Pressed, the shading turns round: the red channel rises from 209 at the top to 242 at
        // the bottom, where the normal face falls from 252 to 214. No glow is drawn in this state.
        shade(r, rgb(209, 204, 193), rgb(228, 227, 220), 1, 5, 2, W - 2);
        shade(r, rgb(228, 227, 220), rgb(227, 226, 219), 4, H - 4, 2, W - 2);
        shade(r, rgb(227, 226, 219), rgb(242, 241, 238), H - 4, H - 1, 3, W - 2);
        shade(r, rgb(218, 216, 206), rgb(227, 226, 219), 3, H - 2, 1, 1);
        shade(r, rgb(218, 216, 206), rgb(227, 226, 219), 4, H - 3, 2, 2);
        notchedBorder(r, W, H, rgb(0, 60, 116));
        corners();
        break;
    case 4: disabledStyle5(c, rgb(245, 244, 234), rgb(201, 199, 186), rgb(216, 213, 199)); break;
    default: break;
    }
}

// Reads backColor and highlightColor without testing useCustomColors, so the caller decides when
// this painter applies.
void PaintStyle5Custom(ButtonCanvas& c, int& state)
{
    const int W = c.w;
    const int H = c.h;
    const Color B = ui::resolveColor(c.backColor);
    ui::Raster r = c.raster();
    if (state == 3) {
        // The background colour stays the one of the previous paint.
        shade(r, sh(B, -37), sh(B, -21), 1, 5, 2, W - 2);
        shade(r, sh(B, -21), sh(B, -5), 4, H - 4, 2, W - 2);
        shade(r, sh(B, -5), sh(B, 5), H - 4, H - 1, 3, W - 2);
        shade(r, sh(B, -32), sh(B, -22), 3, H - 2, 1, 1);
        shade(r, sh(B, -24), sh(B, -15), 4, H - 3, 2, 2);
        r.setPixel(1, 2, sh(B, -48));
        r.setPixel(2, 1, sh(B, -48));
        r.setPixel(2, H - 2, sh(B, -5));
        r.setPixel(1, H - 3, sh(B, -16));
        r.setPixel(W - 2, H - 3, sh(B, 18));
        r.setPixel(W - 3, H - 2, sh(B, 8));
        r.setPixel(W - 3, 1, sh(B, -48));
        r.setPixel(W - 2, 2, sh(B, -37));
        // On a button of ordinary height the four outermost pixels are the only ones this branch
        // leaves alone, so they show the previous picture. A grey of 200 gives a border of 72, and
        // one of 100 is clamped to 0.
        notchedBorder(r, W, H, sh(B, -128));
        for (auto [x, y] : {std::pair{1, 1}, {1, H - 2}, {W - 2, 1}, {W - 2, H - 2}})
            r.setPixel(x, y, sh(B, -96));
        return;
    }
    if (state == 4) {
        // The helper clears the surface itself, hence the return ahead of background().
        disabledStyle5(c, B, sh(B, -64), sh(B, -53));
        return;
    }
    c.background(B);
    // The broad gradient comes first; the two edge columns, and then the single rows at top and
    // bottom, are laid over it.
    shade(r, B, sh(B, -15), 1, H - 2, 1, W - 3);
    shade(r, sh(B, 21), sh(B, -21), 2, H - 3, 1, 1);
    shade(r, sh(B, -5), sh(B, -32), 2, H - 3, W - 2, W - 2);
    row(r, 1, 2, W - 3, sh(B, 5));
    row(r, 2, 1, W - 2, sh(B, 2));
    row(r, H - 4, 2, W - 3, sh(B, -16));
    row(r, H - 3, 2, W - 3, sh(B, -24));
    row(r, H - 2, 2, W - 3, sh(B, -37));
    const Color border = sh(B, -128);
    row(r, 0, 2, W - 3, border);
    col(r, 0, 2, H - 3, border);
    row(r, H - 1, 2, W - 3, border);
    col(r, W - 1, 0, H - 1, border);
    for (auto [x, y] : {std::pair{1, 1}, {1, H - 2}, {W - 2, 1}, {W - 2, H - 2}})
        r.setPixel(x, y, border);
    for (auto [x, y] : {std::pair{1, 0}, {W - 2, 0}, {0, 1}, {0, H - 2}, {1, H - 1}, {W - 2, H - 1}, {W - 1, 1},
                        {W - 1, H - 2}})
        r.setPixel(x, y, sh(B, -21));
    // Here the focus glow does depend on showFocus, and being the default button adds nothing. Hot
    // takes the custom highlight, focus alone the system's.
    if (state == 2 || (c.focused && c.showFocus)) {
        const Color G = state == 2 ? ui::resolveColor(c.highlightColor) : sysColor(Sys::Highlight);
        row(r, 1, 2, W - 3, sh(G, 85));
        row(r, 2, 2, W - 3, sh(G, 69));
        row(r, H - 3, 2, W - 3, sh(G, 16));
        row(r, H - 2, 2, W - 3, G);
        shade(r, sh(G, 69), sh(G, 16), 2, H - 3, 1, 2);
        shade(r, sh(G, 69), sh(G, 16), 2, H - 3, W - 3, W - 2);
    }
}

void PaintStyle7(ButtonCanvas& c)
{
    const int w = c.w;
    const int h = c.h;
    const Color N = c.N();
    const int s = c.state;
    // With N at grey 200 the base is 208 normal, 224 hot, 191 pressed and 218 disabled.
    const Color B = s == 1 ? sh(N, 8) : s == 2 ? sh(N, 24) : s == 3 ? sh(N, -9) : sh(N, 18);
    // The k pixels have to follow the lines, because the right-hand line runs the full height and
    // passes through two of them.
    auto frame = [&](ui::Raster& r, Color f, Color k) {
        r.line(2, 0, w - 2, 0, f);
        r.line(0, 2, 0, h - 2, f);
        r.line(2, h - 1, w - 2, h - 1, f);
        r.line(w - 1, 0, w - 1, h, f);
        for (auto [x, y] : {std::pair{1, 1}, {1, h - 2}, {w - 2, 1}, {w - 2, h - 2}})
            r.setPixel(x, y, f);
        for (auto [x, y] : {std::pair{1, 0}, {w - 2, 0}, {0, 1}, {0, h - 2}, {1, h - 1}, {w - 2, h - 1}, {w - 1, 1},
                            {w - 1, h - 2}})
            r.setPixel(x, y, k);
    };
    // Painted over the earlier picture without a clear, and with the shading reversed: the face
    // now runs from dark to B, and the left side is darker than the right.
    if (s == 3) {
        ui::Raster r = c.raster();
        r.gradientRows(sh(B, -15), B, 1, 1, w - 2, h - 2);
        r.gradientRows(sh(B, -21), sh(B, 21), w - 2, 2, w - 3, h - 5);
        r.gradientRows(sh(B, -32), sh(B, -5), 1, 2, 2, h - 5);
        frame(r, sh(B, -96), sh(N, -21));
        r.line(2, h - 2, w - 2, h - 2, sh(N, 8));
        r.line(2, 1, w - 2, 1, sh(N, -21));
        return;
    }
    c.background(B);
    ui::Raster r = c.raster();
    if (s == 2)
        r.gradientRows(sh(B, 16), sh(B, -16), 1, 1, w - 2, h - 3);
    else
        r.gradientRows(sh(B, 15), sh(B, -15), 1, 1, w - 2, h - 3);
    r.gradientRows(sh(B, 21), sh(B, -21), 1, 2, 2, h - 5);
    r.gradientRows(sh(B, -5), sh(B, -32), w - 2, 2, w - 3, h - 5);
    frame(r, sh(B, -96), s == 4 ? sh(N, 5) : sh(N, -21));
    Color T = sh(N, 21);
    Color U = sh(N, -37);
    if (s == 2) {
        T = sh(sysColor(Sys::BtnFace), 21);
        U = sh(sysColor(Sys::BtnFace), -16);
    }
    r.line(2, 1, w - 2, 1, T);
    r.line(2, h - 2, w - 2, h - 2, U);
    // Comes after T and U because its first and last lines lie on the same rows. The focus part is
    // limited to state 1, so a disabled button shows no glow.
    if (s == 2 || (s == 1 && c.focused)) {
        const Color hs = c.HS();
        r.line(2, 1, w - 2, 1, sh(hs, 21));
        r.line(1, 2, w - 1, 2, sh(hs, 21));
        r.line(1, h - 3, w - 1, h - 3, sh(hs, -5));
        r.line(2, h - 2, w - 2, h - 2, sh(hs, -21));
    }
}

// The face leaves the last column and row free for a drop shadow, so its frame ends at w - 2 and h
// - 2. With h = 25 the body gradient is given rows 2..21, the inner edge is row 22, the frame row
// 23 and the shadow row 24.
void PaintStyle8(ButtonCanvas& c)
{
    const int w = c.w;
    const int h = c.h;
    const Color N = c.N();
    const int s = c.state;
    const Color B = s == 1 ? N : c.HP();
    // Focus darkens the frame except while pressed: grey 200 gives 104 with focus and 152 without.
    const Color F = s == 3 ? sh(N, -48) : (c.focused ? sh(N, -96) : sh(N, -48));
    c.background(B);
    ui::Raster r = c.raster();
    // Pressing swaps the relief: the bright edge moves from top and left to bottom and right, and
    // the gradient runs from dark to light.
    if (s == 3) {
        r.gradientRows(sh(B, -15), sh(B, 15), 2, 2, w - 3, h - 6);
        r.line(2, 1, w - 3, 1, B);
        r.line(1, 2, 1, h - 3, B);
        r.line(2, h - 3, w - 2, h - 3, sh(B, 96));
        r.line(w - 2, 2, w - 2, h - 3, sh(B, 96));
    } else {
        r.gradientRows(sh(B, 15), sh(B, -15), 2, 2, w - 3, h - 6);
        r.line(2, 1, w - 3, 1, sh(B, 96));
        r.line(1, 2, 1, h - 3, sh(B, 96));
        r.line(2, h - 3, w - 2, h - 3, B);
        r.line(w - 2, 2, w - 2, h - 3, B);
    }
    r.line(2, 0, w - 3, 0, F);
    r.line(0, 2, 0, h - 3, F);
    r.line(2, h - 2, w - 3, h - 2, F);
    r.line(w - 2, 2, w - 2, h - 3, F);
    for (auto [x, y] : {std::pair{1, 1}, {1, h - 3}, {w - 3, 1}, {w - 3, h - 3}})
        r.setPixel(x, y, F);
    const Color shadow = sh(F, 21);
    r.line(3, h - 1, w - 4, h - 1, shadow);
    r.line(w - 1, 3, w - 1, h - 4, shadow);
    // Two parallel diagonals round off the shadow's corner. With w = 75 and h = 25 the first
    // covers (71, 24), (72, 23), (73, 22) and (74, 21), and the second, lighter one the three
    // pixels just outside it.
    r.line(w - 4, h - 1, w, h - 5, shadow);
    r.line(w - 3, h - 1, w, h - 4, sh(shadow, 15));
}

void PaintStyle9(ButtonCanvas& c)
{
    const int w = c.w;
    const int h = c.h;
    const int s = c.state;
    // The state acts through B alone; focus and the default flag change nothing in this style.
    const Color B = s == 1 ? sh(c.N(), -15) : s == 2 ? sh(c.HF(), 1) : s == 3 ? sh(c.HF(), 24) : sh(c.N(), 15);
    // The order matters for odd heights: with h = 25, 12.5 - 7 = 5.5 rounds to 6, while rounding
    // 12.5 to 12 first would give 5.
    auto H = [h](double k) { return roundCoord(h / 2.0 + k); }; // h/2 + k, rounded after the arithmetic
    c.background(B);
    ui::Raster r = c.raster();
    r.gradientRows(sh(B, 32), sh(B, -32), 5, 2, w - 5, h - 6);
    r.gradientRows(sh(B, 128), sh(B, -128), 0, 0, 1, h - 4);
    // Columns 2 to 5 are shaded in an upper and a lower part that meet near the middle. The last
    // argument is a distance: with h = 24, column 2 is given rows 4..9 here and 10..17 below.
    r.gradientRows(B, sh(B, -37), 2, 4, 3, H(-7));
    r.gradientRows(B, sh(B, -53), 3, 3, 4, H(-7));
    r.gradientRows(B, sh(B, -37), 4, 2, 5, H(-7));
    r.gradientRows(sh(B, 37), sh(B, 5), 5, 2, 6, H(-4));
    r.gradientRows(sh(B, -37), sh(B, -32), 2, H(-2), 3, H(-5));
    r.gradientRows(sh(B, -53), sh(B, -32), 3, H(-3), 4, H(-3));
    r.gradientRows(sh(B, -37), sh(B, -32), 4, H(-4), 5, H(-1));
    r.gradientRows(sh(B, 5), sh(B, -5), 5, H(-4), 6, H(-3));
    r.gradientColumns(sh(B, -53), sh(B, -32), 5, h - 5, 12, h - 6);
    r.gradientColumns(sh(B, -56), sh(B, -32), 4, h - 6, 7, h - 7);
    r.gradientColumns(sh(B, -37), sh(B, -32), 3, h - 7, 5, h - 8);
    // The right side is no exact mirror of the left: the lower parts start at H(0) and several
    // tones differ, so each side has to be adjusted by itself.
    r.gradientRows(sh(B, 128), sh(B, -128), w - 2, 0, w - 1, h - 4);
    r.gradientRows(sh(B, 128), sh(B, -48), w - 1, 0, w, H(0));
    r.gradientRows(sh(B, -64), sh(B, -8), w - 1, H(0), w, H(-4));
    r.gradientRows(B, sh(B, -37), w - 4, 4, w - 3, H(-5));
    r.gradientRows(B, sh(B, -48), w - 5, 3, w - 4, H(-4));
    r.gradientRows(B, sh(B, -37), w - 6, 2, w - 5, H(-3));
    r.gradientRows(sh(B, 37), sh(B, 5), w - 7, 2, w - 6, H(-4));
    r.gradientRows(sh(B, -37), sh(B, -21), w - 4, H(0), w - 3, H(-5));
    r.gradientRows(sh(B, -48), sh(B, -37), w - 5, H(0), w - 4, H(-5));
    r.gradientRows(sh(B, -37), sh(B, -53), w - 6, H(0), w - 5, H(-4));
    r.gradientRows(sh(B, -5), sh(B, -37), w - 7, H(0), w - 6, H(-4));
    r.gradientColumns(sh(B, -32), sh(B, -53), w - 15, h - 4, w - 7, h - 3);
    r.line(3, 0, w - 3, 0, sh(B, 48));
    r.line(1, 1, w - 1, 1, sh(B, 48));
    // Takes the middle of row 1 back to B, so the bright line survives only in four pixels at
    // either end: columns 1..4 and 70..73 for w = 75.
    r.line(5, 1, w - 5, 1, B);
    r.gradientColumns(sh(B, 32), B, w - 11, 2, w - 4, 3);
    r.gradientColumns(sh(B, 32), B, w - 10, 3, w - 5, 4);
    r.gradientColumns(sh(B, 32), B, w - 9, 4, w - 6, 5);
    r.line(6, 3, 7, 3, sh(B, 128));
    r.line(3, h - 1, w - 3, h - 1, sh(B, -16));
    r.line(2, h - 2, w - 3, h - 2, sh(B, -128));
    r.line(7, h - 3, w - 7, h - 3, B);
    r.setPixel(1, h - 3, sh(B, -112));
    r.setPixel(w - 3, h - 3, sh(B, -112));
    // Drawn last, to cut the bottom right corner: (71, 24), (72, 23) and (73, 22) on a surface of
    // 75 x 25.
    r.line(w - 4, h - 1, w - 1, h - 4, sh(B, -21));
}

} // namespace ButtonPainters
