// Style 10 of isButton: a glossy capsule in fixed colours (normal, hot, pressed looks).
#include "ButtonCanvas.h"

#include <QVector>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

using ui::Color;

namespace ButtonPainters {
namespace {

// Colours below are written RRGGBB, red first.
constexpr Color hex(quint32 rrggbb) { return ui::rgb(int(rrggbb >> 16), int((rrggbb >> 8) & 0xFF), int(rrggbb & 0xFF)); }

// One colour scheme of the capsule, given as bands one pixel thick from each edge inwards.
// paintLook stretches the bands along the sides, and the corners are computed from them by
// buildPatch, so a band edit also changes two corners.
struct Look {
    // In all three looks this equals left[17] and right[0], so the side bands run into the middle
    // without a seam.
    Color fill;
    std::array<Color, 18> left;   // columns 0..17
    std::array<Color, 17> right;  // columns W-17..W-1
    std::array<Color, 12> top;    // rows 0..11
    std::array<Color, 11> bottom; // rows H-11..H-1
    std::array<Color, 11> topLeftRow0; // row 0 of the top-left patch, columns 6..16
    // False makes makePatches keep the computed row 0, and topLeftRow0 is then not read.
    bool hasRow0;
};

const Look kNormal{
    hex(0xE8E7EA),
    {hex(0xF7F7F7), hex(0xA0A0A0), hex(0x999999), hex(0xC3C3C3), hex(0xC9C9C9), hex(0xD5D5D5), hex(0xD7D7D7),
     hex(0xDFDFDF), hex(0xE0E0E0), hex(0xE0E0E0), hex(0xE4E4E4), hex(0xE6E8E6), hex(0xE7E7E8), hex(0xE8E7EA),
     hex(0xE8E7EA), hex(0xE8E7EA), hex(0xE8E7EA), hex(0xE8E7EA)},
    {hex(0xE8E7EA), hex(0xE8E7EA), hex(0xE8E7EA), hex(0xE8E7EA), hex(0xE7E7E7), hex(0xE6E6E6), hex(0xE4E4E4),
     hex(0xE0E0E0), hex(0xE0E0E0), hex(0xDEDEDE), hex(0xD9D9D9), hex(0xD3D3D3), hex(0xCCCCCC), hex(0xC3C3C3),
     hex(0xA3A3A3), hex(0x9C9C9C), hex(0xF6F6F6)},
    {hex(0x6A6967), hex(0xF6F4F5), hex(0xF4F2F3), hex(0xEEEEEE), hex(0xEBEBEB), hex(0xEAE8EB), hex(0xEAE8EB),
     hex(0xEAEAEA), hex(0xE1E1E1), hex(0xE3E2E5), hex(0xE8E7EA), hex(0xE9EBE8)},
    {hex(0xE9EBE8), hex(0xEFF1EE), hex(0xF2F2F2), hex(0xF5F5F5), hex(0xFEFEFF), hex(0xFFFFFF), hex(0xFDFDFD),
     hex(0xFEFEFE), hex(0xFBFBFB), hex(0x545454), hex(0xC5C5C5)},
    {hex(0xFEFEFE), hex(0xE6E6E6), hex(0xACACAC), hex(0x7A7A7A), hex(0x6C6C6C), hex(0x6B6B6B), hex(0x6F6F6F),
     hex(0x6F6F71), hex(0x707072), hex(0x666867), hex(0x6B6D6C)},
    true};

const Look kHot{
    hex(0x6AA6E2),
    {hex(0xF7F7F7), hex(0x9EA0B0), hex(0x132E71), hex(0x145FBD), hex(0x2773D1), hex(0x317FD4), hex(0x3D8CD9),
     hex(0x4B94D9), hex(0x4F94D7), hex(0x559CDC), hex(0x579BDC), hex(0x62A3E3), hex(0x65A2E3), hex(0x67A3E2),
     hex(0x65A1E0), hex(0x6AA6E3), hex(0x6AA6E3), hex(0x6AA6E2)},
    {hex(0x6AA6E2), hex(0x6AA6E2), hex(0x64A4E1), hex(0x63A3E0), hex(0x63A3E0), hex(0x61A1E1), hex(0x5B9FE0),
     hex(0x5598DE), hex(0x5297DC), hex(0x4B93DB), hex(0x398DD6), hex(0x2D7FD1), hex(0x2674D6), hex(0x135DC0),
     hex(0x14357C), hex(0x989BAB), hex(0xF6F6F6)},
    {hex(0x080645), hex(0xC9D4F1), hex(0xBDC8E5), hex(0xA1C0E8), hex(0x98B8E0), hex(0x8EB4E3), hex(0x8BB1E0),
     hex(0x7FB4E9), hex(0x6399CE), hex(0x64A0DD), hex(0x6AA6E2), hex(0x76ACE6)},
    {hex(0x76ACE6), hex(0x81B6F1), hex(0x8ABDF3), hex(0x92C5FC), hex(0x97CEF8), hex(0x9ED5FE), hex(0xA3DDF7),
     hex(0xADE6FF), hex(0xC5E2E9), hex(0x405D63), hex(0xC5C5C5)},
    {hex(0xFEFEFE), hex(0xE5E5E6), hex(0xA5A5A9), hex(0x5E5E6C), hex(0x292748), hex(0x0C0D37), hex(0x060737),
     hex(0x050636), hex(0x06063A), hex(0x070841), hex(0x070745)},
    true};

// This look has no row of its own, so its empty topLeftRow0 is only a placeholder guarded by the
// false flag.
const Look kPressed{
    hex(0x6A9BCC),
    {hex(0xF7F7F7), hex(0x9B9DA9), hex(0x172D63), hex(0x1D5AA6), hex(0x2E6CB9), hex(0x3877BC), hex(0x4282C1),
     hex(0x4E89C2), hex(0x528AC1), hex(0x5791C5), hex(0x5991C5), hex(0x6398CC), hex(0x6596CC), hex(0x6797CB),
     hex(0x6595C9), hex(0x6A9ACC), hex(0x6A9ACC), hex(0x6A9BCC)},
    {hex(0x6A9BCC), hex(0x6A9BCC), hex(0x6498CA), hex(0x6397C9), hex(0x6397C9), hex(0x6295CA), hex(0x5D94C9),
     hex(0x578EC6), hex(0x558CC4), hex(0x4E88C3), hex(0x3E82BE), hex(0x3476B9), hex(0x2D6DBD), hex(0x1C58A8),
     hex(0x19336D), hex(0x9497A4), hex(0xF6F6F6)},
    {hex(0x0A093C), hex(0xBEC7DE), hex(0xB2BCD3), hex(0x9AB3D4), hex(0x92ACCC), hex(0x8AA8CF), hex(0x87A5CC),
     hex(0x7DA7D2), hex(0x628EB9), hex(0x6494C6), hex(0x6A9BCC), hex(0x75A1D0)},
    {hex(0x75A1D0), hex(0x7FAADA), hex(0x87B0DC), hex(0x8EB8E4), hex(0x93BFE1), hex(0x99C6E7), hex(0x9DCCE2),
     hex(0xA6D5E9), hex(0xBAD2D7), hex(0x3E565A), hex(0xC5C5C5)},
    {},
    false};

// Linear blend per channel: t = 0 gives a, t = 1 gives b.
Color mix(Color a, Color b, double t)
{
    // In the default rounding mode nearbyint takes halves to the even number: from 100 to 105 at t
    // = 0.5 is 102.5, which gives 102.
    auto ch = [t](int x, int y) { return std::clamp(int(std::nearbyint(x + (y - x) * t)), 0, 255); };
    return ui::rgb(ch(ui::red(a), ui::red(b)), ch(ui::green(a), ui::green(b)), ch(ui::blue(a), ui::blue(b)));
}

// A band read as a profile by the distance from the outer edge (0 = the outermost pixel),
// interpolated between whole distances.
struct Profile {
    // Borrowed from a Look, which must outlive the profile.
    const Color* colors;
    int count;
    bool reversed; // the band's first colour is the innermost one
    Color at(int e) const
    {
        // Distances beyond the band repeat its innermost colour. With the reversed right band of
        // 17, e = 0 reads colors[16], the window's last column.
        e = std::clamp(e, 0, count - 1);
        return colors[reversed ? count - 1 - e : e];
    }
    Color atF(double e) const
    {
        e = std::clamp(e, 0.0, double(count - 1));
        // e = 2.5 gives i = 2 and an even mix of distances 2 and 3.
        const int i = int(std::floor(e));
        return i >= count - 1 ? at(count - 1) : mix(at(i), at(i + 1), e - i);
    }
};

struct PatchPixel {
    int ex; // distance from the side edge (column 0 or W-1)
    int ey; // distance from the top or bottom edge
    Color color;
};

// One corner patch in edge distances. The outline is a quarter circle of radius 9 that joins the
// dark column `ox` of the side band and the dark row `oy` of the top or bottom band; inside it the
// two bands' shading is blended by the direction, outside it the rim fades to the bands' outer
// colours. Pixels outside the window's 18 x 18 rounding are left unpainted.
QVector<PatchPixel> buildPatch(const Profile& side, const Profile& end, int ox, int oy, int rows)
{
    QVector<PatchPixel> out;
    // Centre of the outline circle. The centre of dark column ox lies at ox + 0.5, so adding the
    // radius 9 gives ox + 9.5; the same holds for cy.
    const double cx = ox + 9.5;
    const double cy = oy + 9.5;
    for (int ey = 0; ey < rows; ++ey) {
        for (int ex = 0; ex < 17; ++ex) {
            const double px = ex + 0.5;
            const double py = ey + 0.5;
            // Pixel centres are tested against a circle of radius 9 around (9, 9). In row 0,
            // column 5 gives 12.25 + 72.25 = 84.5 and is skipped, while column 6 gives 6.25 +
            // 72.25 = 78.5 and is painted.
            if (px < 9 && py < 9 && (px - 9) * (px - 9) + (py - 9) * (py - 9) > 81)
                continue;
            Color c;
            // Beyond both centre lines the bands cross, and the one whose dark line is nearer
            // wins, a tie going to the top or bottom band. With ox = 2 and oy = 0, pixel (11, 9)
            // compares 9 <= 9 and takes end, while (11, 10) compares 10 <= 9 and takes side.
            if (px >= cx && py >= cy)
                c = (py - (oy + 0.5)) <= (px - (ox + 0.5)) ? end.at(ey) : side.at(ex);
            else if (px >= cx)
                c = end.at(ey);
            else if (py >= cy)
                c = side.at(ex);
            else {
                // Depth inside the outline: 0 on the circle, positive towards its centre, negative
                // outside. Pixel (5, 3) with ox = 2 and oy = 0 lies 6 and 6 from the centre, so d
                // is about 0.51.
                const double d = 9.0 - std::hypot(cx - px, cy - py);
                // Angle as a share of a quarter turn: near 0 the side band rules, near 1 the top
                // or bottom band. Both differences are positive in this branch, so the weight
                // stays between 0 and 1; equal differences give 0.5.
                const double wgt = std::atan2(cy - py, cx - px) / (std::numbers::pi / 2);
                if (d >= 0)
                    c = mix(side.atF(ox + d), end.atF(oy + d), wgt);
                else {
                    const Color outline = mix(side.at(ox), end.at(oy), wgt);
                    // With oy = 0 the dark row is itself the outermost row, so that band has no
                    // lighter rim colour and the side's is used for both ends.
                    const Color rim = mix(side.at(0), oy > 0 ? end.at(0) : side.at(0), wgt);
                    // The fade from outline to rim is complete one pixel outside the circle.
                    c = mix(outline, rim, std::min(1.0, -d));
                }
            }
            out.push_back({ex, ey, c});
        }
    }
    return out;
}

struct Patches {
    QVector<PatchPixel> topLeft, topRight, bottomLeft, bottomRight;
};

Patches makePatches(const Look& look)
{
    const Profile left{look.left.data(), 18, false};
    const Profile right{look.right.data(), 17, true};
    const Profile top{look.top.data(), 12, false};
    const Profile bottom{look.bottom.data(), 11, true};
    // The dark line is column 2 of both side bands, row 0 of the top band and one row in from the
    // bottom edge. The upper patches have 11 rows because the side bands start at row 11 in
    // paintLook.
    Patches p{buildPatch(left, top, 2, 0, 11), buildPatch(right, top, 2, 0, 11), buildPatch(left, bottom, 2, 1, 10),
              buildPatch(right, bottom, 2, 1, 10)};
    // Column 6 is the first one the rounding leaves in row 0, so columns 6 to 16 match the 11
    // stored colours exactly.
    if (look.hasRow0) {
        // The top row of both upper patches is drawn from the look's own row.
        for (QVector<PatchPixel>* patch : {&p.topLeft, &p.topRight})
            for (PatchPixel& px : *patch)
                if (px.ey == 0 && px.ex >= 6)
                    px.color = look.topLeftRow0[px.ex - 6];
    }
    return p;
}

// The patches do not depend on the button's size, so all three sets are built once, on the first
// call, and reused.
const Patches& patchesOf(const Look& look)
{
    static const Patches normal = makePatches(kNormal);
    static const Patches hot = makePatches(kHot);
    static const Patches pressed = makePatches(kPressed);
    // Looks are told apart by address: a copy of kNormal, or a new fourth look, would get the
    // pressed patches.
    return &look == &kNormal ? normal : &look == &kHot ? hot : pressed;
}

void paintLook(ButtonCanvas& c, const Look& look)
{
    const int W = c.w;
    const int H = c.h;
    ui::Raster r = c.raster();
    // The fill goes first, because the bands drawn later must keep their colours where they meet
    // it.
    r.fillRect(18, 11, W - 34, H - 19, look.fill);
    const Patches& p = patchesOf(look);
    // Patch pixels hold edge distances, so the right and bottom corners are mirrored through W - 1
    // and H - 1.
    for (const PatchPixel& px : p.topLeft)
        r.setPixel(px.ex, px.ey, px.color);
    for (const PatchPixel& px : p.topRight)
        r.setPixel(W - 1 - px.ex, px.ey, px.color);
    for (const PatchPixel& px : p.bottomLeft)
        r.setPixel(px.ex, H - 1 - px.ey, px.color);
    for (const PatchPixel& px : p.bottomRight)
        r.setPixel(W - 1 - px.ex, H - 1 - px.ey, px.color);
    for (int k = 0; k <= 17; ++k)
        r.line(k, 11, k, H - 10, look.left[k]);
    for (int k = 0; k <= 16; ++k)
        r.line(W - 17 + k, 11, W - 17 + k, H - 10, look.right[k]);
    // The top and bottom bands come after the side bands and so decide the colour where they cross
    // at column 17.
    for (int k = 0; k <= 11; ++k)
        r.line(17, k, W - 17, k, look.top[k]);
    for (int k = 0; k <= 10; ++k)
        r.line(17, H - 11 + k, W - 17, H - 11 + k, look.bottom[k]);
}

} // namespace

void PaintStyle10Normal(ButtonCanvas& c) { paintLook(c, kNormal); }
void PaintStyle10Hot(ButtonCanvas& c) { paintLook(c, kHot); }
void PaintStyle10Pressed(ButtonCanvas& c) { paintLook(c, kPressed); }

void PaintStyle10(ButtonCanvas& c)
{
    // States 1 and 4 look normal without focus and hot with it. State 2 is hot either way, and any
    // other state is pressed.
    if ((c.state == 1 || c.state == 4) && !c.focused)
        PaintStyle10Normal(c);
    else if (c.state == 2 || c.state == 1 || c.state == 4)
        PaintStyle10Hot(c);
    else
        PaintStyle10Pressed(c);
}

} // namespace ButtonPainters
