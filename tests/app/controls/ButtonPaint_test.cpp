// Pixel tests of the button's style painters: each probe is worked out from the drawing
// tables of the styles, for an odd and an even size, every state, with and without focus.
#include "ControlsTestKit.h"
#include "controls/ButtonCanvas.h"
#include "ui/style/Theme.h"

#include <gtest/gtest.h>
#include <vector>

using namespace kit;
using ui::rgb;

namespace {

// Nearly every shifted colour expected below starts from F, so changing kFace moves those probes
// by itself. Literals worked out by hand, such as the blended fill (170, 168, 164) of style 3, do
// not follow and would have to be recomputed.
constexpr Color F = testpal::kFace;
constexpr Color kHS = testpal::kSelection;

// Coordinates count from 0 on the surface, so (w - 1, h - 1) is its last pixel. A probe names the
// colour left after all drawing steps, which means the topmost layer wins where steps overlap. The
// text only serves the failure message.
struct Probe {
    int x;
    int y;
    Color c;
    const char* what;
};

struct Case {
    int style;
    int w;
    int h;
};

// The state s is 1 normal, 2 hot, 3 pressed and 4 disabled. Far edges are written relative to w
// and h so that one table serves both sizes. In G(a, b, k, n), k is the distance from the first
// row of the gradient and n its number of steps: style 5 probes row 3 as step 2 of 4, because that
// gradient starts at row 1. A style without a case gives an empty list, and then no pixel is
// compared.
std::vector<Probe> probesFor(int style, int w, int h, int s, bool focused)
{
    std::vector<Probe> p;
    switch (style) {
    case 0:
        p.push_back({w / 2, h / 2, F, "face"});
        // Two nested one-pixel rings. Pressing swaps both the light side and the ring: the raised
        // inner pair highlight/shadow comes back reversed as the sunken outer ring, and the raised
        // outer pair light/dark shadow reversed as the sunken inner one. The same colours are
        // expected with and without focus; the black frame that ShowFocus adds has its own test
        // further down.
        if (s == 3) {
            p.push_back({0, 0, testpal::kShadow, "sunken outer"});
            p.push_back({w - 1, h - 1, testpal::kHighlight3D, "sunken outer far"});
            p.push_back({1, 1, testpal::kDkShadow, "sunken inner"});
            p.push_back({w - 2, h - 2, testpal::kLight3D, "sunken inner far"});
        } else {
            p.push_back({0, 0, testpal::kLight3D, "raised outer"});
            p.push_back({w - 1, h - 1, testpal::kDkShadow, "raised outer far"});
            p.push_back({1, 1, testpal::kHighlight3D, "raised inner"});
            p.push_back({w - 2, h - 2, testpal::kShadow, "raised inner far"});
        }
        break;
    case 1:
        p.push_back({w / 2, h / 2, F, "face"});
        // Normal and hot share the raised ring, so only the disabled state reaches the last
        // branch. The probe at (1, 1) guards against a second ring like the one of style 0.
        if (s == 1 || s == 2) {
            p.push_back({0, 0, testpal::kHighlight3D, "raised inner edge"});
            p.push_back({w - 1, h - 1, testpal::kShadow, "raised inner edge far"});
            p.push_back({1, 1, F, "one ring only"});
        } else if (s == 3) {
            p.push_back({0, 0, testpal::kShadow, "sunken outer edge"});
            p.push_back({w - 1, h - 1, testpal::kHighlight3D, "sunken outer edge far"});
        } else {
            p.push_back({0, 0, F, "no visible border"});
            p.push_back({w - 1, h - 1, F, "no visible border far"});
        }
        break;
    case 2:
        // Unlike style 1, the normal state is flat here as well: it shares the last branch with
        // disabled, and the ring appears only when hot or pressed.
        if (s == 2) {
            p.push_back({0, 0, testpal::kHighlight3D, "border on hover"});
            p.push_back({w - 1, h - 1, testpal::kShadow, "border on hover far"});
        } else if (s == 3) {
            p.push_back({0, 0, testpal::kShadow, "pressed border"});
        } else {
            p.push_back({0, 0, F, "flat"});
            p.push_back({w - 1, h - 1, F, "flat far"});
        }
        break;
    case 3: {
        // Two one-pixel frames shifted by one pixel: the shadow one runs from (0, 0) to (w - 2, h
        // - 2), the window-coloured one from (1, 1) to (w - 1, h - 1). Neither reaches (w - 1, 0)
        // or (0, h - 1), so the fill shows there. They cross at (w - 2, 1) and (1, h - 2), whose
        // blended grey is the same in every state because it does not depend on the fill.
        const Color fill = s == 2 ? rgb(170, 168, 164) : s == 3 ? testpal::kShadow : F; // blend(shadow, face)
        p.push_back({5, 5, fill, "fill"});
        p.push_back({0, 0, testpal::kShadow, "outer frame"});
        p.push_back({w - 2, h - 2, testpal::kShadow, "outer frame far corner"});
        p.push_back({1, 1, testpal::kWindow, "inner frame"});
        p.push_back({w - 1, h - 1, testpal::kWindow, "inner frame far corner"});
        p.push_back({w - 1, 0, fill, "corner in fill"});
        p.push_back({0, h - 1, fill, "corner in fill"});
        p.push_back({w - 2, 1, rgb(189, 189, 189), "blended corner"});
        p.push_back({1, h - 2, rgb(189, 189, 189), "blended corner"});
        break;
    }
    case 4:
        // Hot and pressed share the outline in the plain selection colour and differ only in the
        // amount passed to light() for the fill. Normal and disabled have no outline, so their
        // corners already carry the lightened face.
        if (s == 2 || s == 3) {
            p.push_back({0, 0, kHS, "box"});
            p.push_back({w - 1, h - 1, kHS, "box far corner"});
            p.push_back({w / 2, h / 2, light(kHS, s == 2 ? 176 : 128), "pale fill"});
        } else {
            p.push_back({0, 0, light(F, 32), "pale face"});
            p.push_back({w - 1, h - 1, light(F, 32), "pale face far"});
        }
        break;
    case 5:
        // Disabled has a palette of its own and leaves the case early, so none of the border, glow
        // or focus probes below apply to it. The probes at (0, 0) and (w - 1, h - 1) lie outside
        // the window region of this style, yet they are still painted on the surface, which is
        // what gets read here.
        if (s == 4) {
            p.push_back({w / 2, h / 2, rgb(245, 244, 234), "disabled face"});
            p.push_back({0, 0, rgb(201, 199, 186), "disabled outline"});
            p.push_back({w - 1, h - 1, rgb(201, 199, 186), "disabled outline far"});
            p.push_back({0, 1, rgb(216, 213, 199), "disabled corner"});
            p.push_back({w - 2, h - 1, rgb(216, 213, 199), "disabled corner"});
            break;
        }
        p.push_back({5, 0, rgb(0, 60, 116), "border top"});
        p.push_back({0, 5, rgb(0, 60, 116), "border left"});
        p.push_back({w - 1, 5, rgb(0, 60, 116), "border right"});
        p.push_back({5, h - 1, rgb(0, 60, 116), "border bottom"});
        p.push_back({1, 1, rgb(72, 110, 144), "corner"});
        p.push_back({0, 1, rgb(106, 139, 162), "outer corner"});
        // The pixel at (w - 3, 1) is tested only when no glow is drawn. The glow's first row
        // reaches that column and covers it: at 75 pixels wide, column 72 of row 1 has the glow
        // colour when hot.
        if (s == 3 || (s == 1 && !focused))
            p.push_back({w - 3, 1, rgb(191, 199, 202), "inner corner"});
        // The order of the branches is the precedence of the looks: pressed beats hot, and hot
        // beats focus. The last branch is therefore the normal state without focus.
        if (s == 3) {
            p.push_back({10, 3, G(rgb(209, 204, 193), rgb(228, 227, 220), 2, 4), "pressed top gradient"});
            p.push_back({1, 5, G(rgb(218, 216, 206), rgb(227, 226, 219), 2, h - 5), "pressed left column"});
        } else if (s == 2) {
            p.push_back({10, 1, rgb(255, 240, 207), "glow row 1"});
            p.push_back({10, 2, rgb(253, 216, 137), "glow row 2"});
            p.push_back({10, h - 3, rgb(248, 179, 48), "glow row h-3"});
            p.push_back({10, h - 2, rgb(229, 151, 16), "glow row h-2"});
            // The side columns start at row 2 and run h - 5 steps, ending at row h - 3. At h = 25
            // row 5 is step 3 of 20. Their end colours equal glow rows 2 and h - 3, so the columns
            // join the rows without a visible step.
            p.push_back({1, 5, G(rgb(253, 216, 137), rgb(248, 179, 48), 3, h - 5), "glow column 1"});
            p.push_back({w - 2, 5, G(rgb(253, 216, 137), rgb(248, 179, 48), 3, h - 5), "glow column w-2"});
        } else if (focused) {
            p.push_back({10, 1, rgb(206, 231, 255), "focus row 1"});
            p.push_back({10, h - 2, rgb(105, 130, 238), "focus row h-2"});
            p.push_back({2, 5, G(rgb(188, 212, 246), rgb(137, 173, 228), 3, h - 5), "focus column 2"});
        } else {
            p.push_back({10, 3, G(rgb(252, 252, 251), rgb(240, 240, 240), 2, 4), "first gradient"});
            p.push_back({10, 6, G(rgb(250, 250, 249), rgb(240, 240, 234), 2, h - 8), "body gradient"});
            p.push_back({w - 3, 6, G(rgb(251, 251, 250), rgb(228, 226, 218), 3, h - 5), "column w-3"});
        }
        break;
    case 7: {
        // Pressed ignores focus and has no rim. Its body starts at row 1 and takes h - 2 steps,
        // one more than in the other states, and the inner lines swap their roles: the top one is
        // darker than the face, the bottom one lighter.
        if (s == 3) {
            const Color B = S(F, -9);
            p.push_back({5, 5, G(S(B, -15), B, 4, h - 2), "pressed body"});
            p.push_back({w - 2, 5, G(S(B, -21), S(B, 21), 3, h - 5), "pressed right column"});
            p.push_back({1, 5, G(S(B, -32), S(B, -5), 3, h - 5), "pressed left column"});
            p.push_back({2, 0, S(B, -96), "frame"});
            p.push_back({1, 1, S(B, -96), "frame pixel"});
            p.push_back({1, 0, S(F, -21), "corner pixel"});
            p.push_back({5, h - 2, S(F, 8), "bottom line"});
            p.push_back({5, 1, S(F, -21), "top line"});
            break;
        }
        // B is the base of the state, and the frame, side columns and body are all shifts of it.
        // The frame at B - 96 therefore changes with the state too: from F it is 88 down when
        // normal, 72 when hot and 78 when disabled, as long as no channel clamps.
        const Color B = S(F, s == 1 ? 8 : s == 2 ? 24 : 18);
        const Color K = s == 4 ? S(F, 5) : S(F, -21);
        const int g = s == 2 ? 16 : 15;
        // The rim shows when hot, or when normal with focus; a disabled button never gets it, even
        // if focused. It takes two rows at each end, 1 and 2 at the top, h - 3 and h - 2 at the
        // bottom. Without it, rows 2 and h - 3 belong to the body gradient again, which is why
        // their expected colours switch between the two.
        const bool rim = s == 2 || (s == 1 && focused);
        p.push_back({2, 0, S(B, -96), "frame top"});
        p.push_back({0, 2, S(B, -96), "frame left"});
        p.push_back({w - 1, 0, S(B, -96), "frame right from row 0"});
        p.push_back({w - 1, h - 1, S(B, -96), "frame right to the last row"});
        p.push_back({1, 1, S(B, -96), "frame pixel"});
        p.push_back({w - 2, h - 2, S(B, -96), "frame pixel"});
        p.push_back({1, 0, K, "corner pixel"});
        // This pixel interrupts the right side of the frame: rows 0 and h - 1 of column w - 1 are
        // frame, but row h - 2 holds the corner colour.
        p.push_back({w - 1, h - 2, K, "corner pixel"});
        p.push_back({1, 5, G(S(B, 21), S(B, -21), 3, h - 5), "left column"});
        p.push_back({w - 2, 5, G(S(B, -5), S(B, -32), 3, h - 5), "right column"});
        p.push_back({10, 8, G(S(B, g), S(B, -g), 7, h - 3), "body gradient"});
        p.push_back({5, 1, rim ? S(kHS, 21) : S(F, 21), "top inner line"});
        p.push_back({5, 2, rim ? S(kHS, 21) : G(S(B, g), S(B, -g), 1, h - 3), "row 2"});
        p.push_back({5, h - 3, rim ? S(kHS, -5) : G(S(B, g), S(B, -g), h - 4, h - 3), "row h-3"});
        p.push_back({5, h - 2, rim ? S(kHS, -21) : (s == 2 ? S(F, -16) : S(F, -37)), "bottom inner line"});
        break;
    }
    case 8: {
        const Color B = s == 1 ? F : S(F, 15);
        // Focus darkens the frame from F - 48 to F - 96, except when pressed. The shadow colours
        // are shifts of the frame and follow it: with focus they are F - 75 and, for the second
        // diagonal, F - 60, as long as no channel clamps.
        const Color Fr = s == 3 ? S(F, -48) : (focused ? S(F, -96) : S(F, -48));
        p.push_back({0, 0, B, "background"});
        p.push_back({2, 0, Fr, "frame top"});
        p.push_back({0, 2, Fr, "frame left"});
        p.push_back({2, h - 2, Fr, "frame bottom"});
        // The frame ends at column w - 2 and row h - 2, because the last column and the last row
        // belong to the shadow.
        p.push_back({w - 2, 2, Fr, "frame right"});
        p.push_back({1, 1, Fr, "frame pixel"});
        p.push_back({w - 3, h - 3, Fr, "frame pixel"});
        p.push_back({10, h - 1, S(Fr, 21), "shadow bottom"});
        p.push_back({w - 1, 3, S(Fr, 21), "shadow right"});
        p.push_back({w - 4, h - 1, S(Fr, 21), "shadow diagonal start"});
        p.push_back({w - 2, h - 3, S(Fr, 21), "shadow diagonal"});
        p.push_back({w - 3, h - 1, S(S(Fr, 21), 15), "second diagonal"});
        p.push_back({w - 2, h - 2, S(S(Fr, 21), 15), "second diagonal"});
        // The light lines run along the top and left until the button is pressed; then the light
        // moves to row h - 3 and the body gradient changes direction. The body covers rows 2 to h
        // - 4, between these lines: at h = 25 row 5 is step 3 of 19.
        p.push_back({2, 1, s == 3 ? B : S(B, 96), "light top"});
        p.push_back({1, 2, s == 3 ? B : S(B, 96), "light left"});
        p.push_back({2, h - 3, s == 3 ? S(B, 96) : B, "bottom line"});
        p.push_back({10, 5, s == 3 ? G(S(B, -15), S(B, 15), 3, h - 6) : G(S(B, 15), S(B, -15), 3, h - 6), "body"});
        break;
    }
    case 9: {
        const Color B = s == 1 ? S(F, -15) : s == 2 ? S(F, 1) : s == 3 ? S(F, 24) : S(F, 15);
        // nearbyint rounds halves to the even number in the default rounding mode. With h = 25,
        // half is 12.5 and becomes 12, where rounding up would give 13 and move the probe of the
        // lower part by a row. With h = 26 the values are exact, 9 and 13.
        const int n7 = int(std::nearbyint(h / 2.0 - 4)); // h = 25: 8.5 -> 8
        const int half = int(std::nearbyint(h / 2.0));
        p.push_back({10, 2, S(B, 32), "body first row"});
        p.push_back({0, 0, S(B, 128), "column 0"});
        p.push_back({6, 3, S(B, 128), "highlight pixel"});
        p.push_back({3, 0, S(B, 48), "top edge"});
        p.push_back({1, 1, S(B, 48), "second row"});
        p.push_back({5, 1, B, "second row inner"});
        p.push_back({w - 5, 1, S(B, 48), "second row right"});
        p.push_back({3, h - 1, S(B, -16), "bottom edge"});
        p.push_back({2, h - 2, S(B, -128), "dark bottom row"});
        p.push_back({1, h - 3, S(B, -112), "corner pixel"});
        p.push_back({w - 3, h - 3, S(B, -112), "corner pixel"});
        p.push_back({w - 4, h - 1, S(B, -21), "diagonal"});
        p.push_back({w - 2, h - 3, S(B, -21), "diagonal end"});
        // The upper part of column 5 starts at row 2, so row 7 is step 5. It is still above the
        // join at n7, which is 8 or 9 for the tested heights. The lower part begins with B + 5,
        // the colour the upper gradient runs towards.
        p.push_back({5, 7, G(S(B, 37), S(B, 5), 5, n7), "column 5 upper"});
        p.push_back({5, n7, S(B, 5), "column 5 lower start"});
        p.push_back({w - 1, 0, S(B, 128), "column w-1 upper"});
        p.push_back({w - 1, half, S(B, -64), "column w-1 lower start"});
        // Row h - 5 changes from left to right, so both ends of the change are probed, at columns
        // 5 and 12.
        p.push_back({5, h - 5, S(B, -53), "row h-5 start"});
        p.push_back({12, h - 5, S(B, -32), "row h-5 end"});
        break;
    }
    default: break;
    }
    return p;
}

class StylePainting : public ::testing::TestWithParam<Case> {};

// Each combination of look and focus gets a fresh Host, so no hover, press or focus is carried
// over. The draw state is asserted first: with a wrong state the probes would come from the wrong
// table, and each mismatch after that would be noise.
TEST_P(StylePainting, EveryStateWithAndWithoutFocusMatchesItsTable)
{
    const Case c = GetParam();
    for (Look look : {Look::Normal, Look::Hot, Look::Pressed, Look::Disabled}) {
        for (bool focused : {false, true}) {
            Host host;
            isButton* b = host.button({.Style = c.style}, c.w, c.h);
            apply(b, look, focused);
            ASSERT_EQ(b->drawState(), stateOf(look));
            for (const Probe& pr : probesFor(c.style, c.w, c.h, stateOf(look), focused)) {
                EXPECT_EQ(pixel(b->surface(), pr.x, pr.y), pr.c)
                    << "style " << c.style << " " << c.w << "x" << c.h << " state " << stateOf(look)
                    << (focused ? " focused " : " ") << pr.what << " at " << pr.x << "," << pr.y;
            }
        }
    }
}

// Each style runs at 61 x 25 and 60 x 26, so positions that depend on a halved height are checked
// with and without rounding. Styles 6 and 10 are left out because probesFor has no table for them;
// they have tests of their own below.
INSTANTIATE_TEST_SUITE_P(OddAndEven, StylePainting,
                         ::testing::Values(Case{0, 61, 25}, Case{0, 60, 26}, Case{1, 61, 25}, Case{1, 60, 26},
                                           Case{2, 61, 25}, Case{2, 60, 26}, Case{3, 61, 25}, Case{3, 60, 26},
                                           Case{4, 61, 25}, Case{4, 60, 26}, Case{5, 61, 25}, Case{5, 60, 26},
                                           Case{7, 61, 25}, Case{7, 60, 26}, Case{8, 61, 25}, Case{8, 60, 26},
                                           Case{9, 61, 25}, Case{9, 60, 26}));

// Focus outranks the default flag. The black frame of a default button disappears once it has
// focus without ShowFocus, and returns when ShowFocus is set. Nothing is refreshed by hand, so
// each setter must have taken effect by the next call of surface().
TEST(ButtonStyles, ClassicFramesTheFocusedOrDefaultButtonInBlack)
{
    Host host;
    isButton* b = host.button({.Style = 0}, 61, 25);
    EXPECT_EQ(pixel(b->surface(), 0, 0), testpal::kLight3D);
    b->setDisplayAsDefault(true);
    EXPECT_EQ(pixel(b->surface(), 0, 0), rgb(0, 0, 0));
    EXPECT_EQ(pixel(b->surface(), 60, 24), rgb(0, 0, 0));
    focusIn(b); // focused without ShowFocus: no frame, even as the default button
    EXPECT_EQ(pixel(b->surface(), 0, 0), testpal::kLight3D);
    b->setShowFocus(true);
    EXPECT_EQ(pixel(b->surface(), 0, 0), rgb(0, 0, 0));
}

// Hot and pressed use HighlightColor unchanged, so for these three styles only the edges can tell
// the two states apart. The probe (30, 12) is the centre of 61 x 25, away from all edges.
TEST(ButtonStyles, CustomColoursGiveTheHotAndPressedBackgroundOfStylesZeroToTwo)
{
    const Color back = rgb(30, 60, 90);
    const Color high = rgb(200, 100, 50);
    for (int style : {0, 1, 2}) {
        Host host;
        isButton* b = host.button({.Style = style, .UseCustomColors = true, .BackColor = back, .HighlightColor = high}, 61, 25);
        EXPECT_EQ(pixel(b->surface(), 30, 12), back) << style;
        hover(b);
        EXPECT_EQ(pixel(b->surface(), 30, 12), high) << style;
        pressLeft(b);
        EXPECT_EQ(pixel(b->surface(), 30, 12), high) << style;
    }
    // Style 0 of a disabled button keeps the hot background.
    Host host;
    isButton* b = host.button({.Style = 0, .UseCustomColors = true, .BackColor = back, .HighlightColor = high}, 61, 25);
    b->setenabled(false);
    EXPECT_EQ(pixel(b->surface(), 30, 12), high);
}

// With custom colours the rim is built from HighlightColor instead of the system selection. A red
// back and a blue highlight make a mix-up obvious: row 1 goes from (121, 21, 21) to (21, 21, 221)
// on hover.
TEST(ButtonStyles, StyleSevenHotDrawsButtonFaceLinesEvenWithCustomColours)
{
    Host host;
    const Color back = rgb(100, 0, 0);
    isButton* b =
        host.button({.Style = 7, .UseCustomColors = true, .BackColor = back, .HighlightColor = rgb(0, 0, 200)}, 61, 25);
    EXPECT_EQ(pixel(b->surface(), 30, 1), S(back, 21)); // T = N + 21 in the normal state
    hover(b);
    // The rim covers row 1; the button-face line shows where the rim does not reach: none in
    // row 1, so check the rim itself and the system-colour line underneath it at row h - 2.
    EXPECT_EQ(pixel(b->surface(), 30, 1), S(rgb(0, 0, 200), 21));
    // Row 23 is h - 2, the lower rim line. The highlight (0, 0, 200) less 21 gives (0, 0, 179),
    // with red and green clamped at 0.
    EXPECT_EQ(pixel(b->surface(), 30, 23), S(rgb(0, 0, 200), -21));
}

// The normal state of style 9 first takes 15 off the back colour, 255 to 240. The first body row
// would then be 272 and has to stop at 255; a channel that wrapped around would turn nearly black.
TEST(ButtonStyles, StyleNineClampsEachChannelWithWhiteBackColor)
{
    Host host;
    isButton* b = host.button({.Style = 9, .UseCustomColors = true, .BackColor = rgb(255, 255, 255)}, 61, 25);
    // B = (240, 240, 240); the body runs from B + 32 = white down to B - 32.
    EXPECT_EQ(pixel(b->surface(), 10, 2), rgb(255, 255, 255));
    EXPECT_EQ(pixel(b->surface(), 10, 2 + 19), rgb(208, 208, 208)); // last row of the body (h - 6 steps)
}

TEST(ButtonStyles, StyleFiveCustomDerivesEverythingFromBackColor)
{
    Host host;
    const Color back = rgb(64, 64, 64);
    const Color high = rgb(0, 128, 0);
    isButton* b = host.button({.Style = 5, .UseCustomColors = true, .BackColor = back, .HighlightColor = high},
                              75, 23);
    EXPECT_EQ(pixel(b->surface(), 10, 0), rgb(0, 0, 0)); // 64 - 128 clamps to 0
    EXPECT_EQ(pixel(b->surface(), 74, 0), rgb(0, 0, 0)); // the right side runs the full height
    // The body gradient over rows 1..H-2: 20 steps from B to B - 15.
    EXPECT_EQ(pixel(b->surface(), 10, 3), G(back, S(back, -15), 2, 20));
    // Step 16 of 20 is 12 of the 15 levels, so this row is 64 - 12 = 52 in each channel. Row 1
    // would be step 0 of the gradient but shows the lighter line at B + 5, that is 69.
    EXPECT_EQ(pixel(b->surface(), 10, 17), G(back, S(back, -15), 16, 20));
    EXPECT_EQ(pixel(b->surface(), 10, 1), S(back, 5));
    focusIn(b); // focused without ShowFocus: no glow
    EXPECT_EQ(pixel(b->surface(), 10, 1), S(back, 5));
    b->setShowFocus(true); // the focus glow uses the system highlight
    EXPECT_EQ(pixel(b->surface(), 10, 1), S(testpal::kSelection, 85));
    // The button still has its visible focus at this point, so this also checks that the hot glow
    // replaces the focus glow.
    hover(b); // the hot glow uses HighlightColor
    EXPECT_EQ(pixel(b->surface(), 10, 1), S(high, 85));
    EXPECT_EQ(pixel(b->surface(), 10, 21), high);
}

TEST(ButtonStyles, StyleFiveFixedPaletteAtSeventyFiveByTwentyThree)
{
    Host host;
    isButton* b = host.button({.Style = 5}, 75, 23);
    EXPECT_EQ(pixel(b->surface(), 30, 0), rgb(0, 60, 116));
    EXPECT_EQ(pixel(b->surface(), 1, 1), rgb(72, 110, 144));
    EXPECT_EQ(pixel(b->surface(), 10, 3), G(rgb(252, 252, 251), rgb(240, 240, 240), 2, 4));
    hover(b);
    // Columns 2 and 72 are the ends of the glow rows at this width, w - 3 being 72. Probing them
    // with the middle shows that the rows span the full distance.
    for (int x : {2, 40, 72}) {
        EXPECT_EQ(pixel(b->surface(), x, 1), rgb(255, 240, 207));
        EXPECT_EQ(pixel(b->surface(), x, 2), rgb(253, 216, 137));
        EXPECT_EQ(pixel(b->surface(), x, 20), rgb(248, 179, 48));
        EXPECT_EQ(pixel(b->surface(), x, 21), rgb(229, 151, 16));
    }
    // The glow is two columns wide on each side, 1 and 2 and their mirror images 73 and 72. They
    // run from row 2 to row 20 in 18 steps, so row 11 is step 9, exactly halfway.
    for (int x : {1, 2, 72, 73}) {
        EXPECT_EQ(pixel(b->surface(), x, 2), rgb(253, 216, 137));
        EXPECT_EQ(pixel(b->surface(), x, 20), rgb(248, 179, 48));
        EXPECT_EQ(pixel(b->surface(), x, 11), G(rgb(253, 216, 137), rgb(248, 179, 48), 9, 18));
    }
    // The default button shows the focus glow.
    Host host2;
    isButton* d = host2.button({.Style = 5}, 75, 23);
    d->setDisplayAsDefault(true);
    EXPECT_EQ(pixel(d->surface(), 10, 1), rgb(206, 231, 255));
}

TEST(ButtonStyles, StyleTenCapsuleLooks)
{
    Host host;
    isButton* b = host.button({.Style = 10}, 120, 30);
    // The reference stays bound to the button's surface, so the probes after hover and pressLeft
    // see the new painting. If surface() returned a copy, img would keep showing the normal look.
    const QImage& img = b->surface();
    EXPECT_EQ(pixel(img, 60, 0), rgb(0x6A, 0x69, 0x67));
    EXPECT_EQ(pixel(img, 60, 15), rgb(0xE8, 0xE7, 0xEA));
    hover(b);
    EXPECT_EQ(pixel(img, 60, 0), rgb(0x08, 0x06, 0x45));
    EXPECT_EQ(pixel(img, 0, 15), rgb(0xF7, 0xF7, 0xF7));
    EXPECT_EQ(pixel(img, 2, 15), rgb(0x13, 0x2E, 0x71));
    EXPECT_EQ(pixel(img, 60, 28), rgb(0x40, 0x5D, 0x63));
    EXPECT_EQ(pixel(img, 60, 15), rgb(0x6A, 0xA6, 0xE2));
    EXPECT_EQ(pixel(img, 119, 15), rgb(0xF6, 0xF6, 0xF6));
    pressLeft(b);
    EXPECT_EQ(pixel(img, 60, 0), rgb(0x0A, 0x09, 0x3C));
    EXPECT_EQ(pixel(img, 60, 15), rgb(0x6A, 0x9B, 0xCC));
    EXPECT_EQ(b->iconMargin(), 7);

    // A focused normal button has the hot look; a disabled one without focus the normal look.
    Host host2;
    // ShowFocus is not set here: style 10 shows focus through its hot look without it, whereas
    // style 0 draws its focus frame only with ShowFocus.
    isButton* f = host2.button({.Style = 10}, 120, 30);
    focusIn(f);
    EXPECT_EQ(pixel(f->surface(), 60, 15), rgb(0x6A, 0xA6, 0xE2));
    focusOut(f);
    f->setenabled(false);
    EXPECT_EQ(pixel(f->surface(), 60, 15), rgb(0xE8, 0xE7, 0xEA));
}

TEST(ButtonStyles, StyleTenBandsAtAnOddAndAnEvenSize)
{
    for (QSize size : {QSize(120, 30), QSize(121, 31)}) {
        // Integer division puts the centre at (60, 15) for both sizes. What moves between them are
        // the probes counted from the right and the bottom, which fail if a band is anchored to
        // the wrong side.
        const int W = size.width(), H = size.height();
        Host host;
        isButton* b = host.button({.Style = 10}, W, H);
        hover(b);
        const QImage& img = b->surface();
        EXPECT_EQ(pixel(img, W / 2, 0), rgb(0x08, 0x06, 0x45)) << W;
        EXPECT_EQ(pixel(img, W / 2, 11), rgb(0x76, 0xAC, 0xE6)) << W;
        EXPECT_EQ(pixel(img, W / 2, H - 11), rgb(0x76, 0xAC, 0xE6)) << W;
        EXPECT_EQ(pixel(img, W / 2, H - 2), rgb(0x40, 0x5D, 0x63)) << W;
        EXPECT_EQ(pixel(img, W / 2, H - 1), rgb(0xC5, 0xC5, 0xC5)) << W;
        EXPECT_EQ(pixel(img, 0, H / 2), rgb(0xF7, 0xF7, 0xF7)) << W;
        EXPECT_EQ(pixel(img, 2, H / 2), rgb(0x13, 0x2E, 0x71)) << W;
        // The corner patches cover columns 0 to 16, so column 17 is the first one beyond them and
        // already has the fill colour.
        EXPECT_EQ(pixel(img, 17, H / 2), rgb(0x6A, 0xA6, 0xE2)) << W;
        // Column W - 3 mirrors column 2 but is not the same colour: the side bands have separate
        // tables, so one must not be replaced by a flipped copy of the other.
        EXPECT_EQ(pixel(img, W - 3, H / 2), rgb(0x14, 0x35, 0x7C)) << W;
        EXPECT_EQ(pixel(img, W - 1, H / 2), rgb(0xF6, 0xF6, 0xF6)) << W;
        EXPECT_EQ(pixel(img, W / 2, H / 2), rgb(0x6A, 0xA6, 0xE2)) << W;
    }
}

TEST(ButtonStyles, StyleTenCornerPatchesJoinTheBands)
{
    // The eleven entries are columns 6 to 16 of row 0, hence the index x - 6. They are written as
    // 0xRRGGBB and are no finished Color values until rrggbb has split them: 0x0C0D37 becomes
    // rgb(12, 13, 55). Comparing them directly would depend on how Color orders its channels.
    const Color normalRow0[] = {0xFEFEFE, 0xE6E6E6, 0xACACAC, 0x7A7A7A, 0x6C6C6C, 0x6B6B6B,
                                0x6F6F6F, 0x6F6F71, 0x707072, 0x666867, 0x6B6D6C};
    const Color hotRow0[] = {0xFEFEFE, 0xE5E5E6, 0xA5A5A9, 0x5E5E6C, 0x292748, 0x0C0D37,
                             0x060737, 0x050636, 0x06063A, 0x070841, 0x070745};
    auto rrggbb = [](Color v) { return rgb(int(v >> 16), int((v >> 8) & 0xFF), int(v & 0xFF)); };
    Host host;
    isButton* b = host.button({.Style = 10}, 120, 30);
    const Color back = pixel(b->surface(), 0, 0); // unpainted: the cleared surface
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(pixel(b->surface(), x, 0), back) << x;
    for (int x = 6; x <= 16; ++x)
        EXPECT_EQ(pixel(b->surface(), x, 0), rrggbb(normalRow0[x - 6])) << x;
    // No seam: the patch's last column equals the top band, its last row the left band.
    for (int y = 1; y <= 10; ++y)
        EXPECT_EQ(pixel(b->surface(), 16, y), pixel(b->surface(), 17, y)) << y;
    // The joins are compared only where the colours really meet. Row 0 is left out above, since
    // its last table entry 0x6B6D6C is not the band's 0x6A6967, and of the patch's last row only
    // columns 0 to 11 are held to the left band.
    for (int x = 0; x <= 11; ++x)
        EXPECT_EQ(pixel(b->surface(), x, 10), pixel(b->surface(), x, 11)) << x;
    // Every painted corner pixel lies inside the window region, every region pixel is painted.
    const QRegion mask = b->mask();
    // This walks the 17 x 11 pixels of the top left patch. Near the edge, being in the region and
    // being painted must agree in both directions. Where x and y are both above 3 the right side
    // is true whatever the colour, so there the pixel only has to lie in the region.
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 17; ++x)
            EXPECT_EQ(mask.contains(QPoint(x, y)), pixel(b->surface(), x, y) != back || (x > 3 && y > 3))
                << x << "," << y;
    hover(b);
    for (int x = 6; x <= 16; ++x)
        EXPECT_EQ(pixel(b->surface(), x, 0), rrggbb(hotRow0[x - 6])) << x;
    // Mirrored at the right.
    for (int x = 6; x <= 16; ++x)
        EXPECT_EQ(pixel(b->surface(), 119 - x, 0), rrggbb(hotRow0[x - 6])) << x;
}

TEST(ButtonStyles, StyleTenOnASmallSurfacePaintsWithoutFill)
{
    // The painter is called on a bare canvas, so the size and the state, 2 for hot, are set by
    // hand. Two patches of 17 columns need 34 and only 30 exist, which leaves no middle to fill.
    // Column 15 shows the top band's colour here, not the patch entry 0x070841 that a wide button
    // has there.
    QImage img = ui::makeCanvas(30, 15);
    Color back = 0;
    ButtonCanvas c{img, back};
    c.w = 30;
    c.h = 15;
    c.state = 2;
    ButtonPainters::PaintStyle10(c);
    EXPECT_EQ(pixel(img, 15, 0), rgb(0x08, 0x06, 0x45)); // overlapping bands, no crash
}

TEST(ButtonRegions, CutAndRoundedCornersPerStyle)
{
    // The out points must be missing from the window region and the in points must belong to it.
    // Most pairs sit on both sides of a cut, so a corner that is one pixel too large or too small
    // fails.
    struct R {
        int style;
        std::vector<QPoint> out;
        std::vector<QPoint> in;
    };
    const int w = 61, h = 25;
    const std::vector<R> cases = {
        {0, {}, {{0, 0}, {w - 1, h - 1}}},
        {5, {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}, {{1, 0}, {0, 1}, {w - 2, 0}, {1, h - 1}, {30, 12}}},
        {7, {{0, 0}, {w - 1, 0}}, {{1, 0}, {w - 1, 1}}},
        {8,
         {{0, 0}, {1, 0}, {0, 1}, {w - 3, 0}, {w - 1, 2}, {2, h - 1}, {0, h - 3}, {w - 1, h - 2}},
         {{2, 0}, {w - 4, 0}, {0, 2}, {3, h - 1}, {w - 3, h - 1}, {0, h - 4}, {w - 1, h - 3}, {30, 12}}},
        {9, {{1, 0}, {2, h - 1}}, {{2, 0}, {3, h - 1}}},
        {10, {{0, 0}, {5, 0}, {w - 1, 0}, {0, h - 1}}, {{6, 0}, {30, 0}, {0, 12}, {30, h - 1}}},
    };
    for (const R& c : cases) {
        Host host;
        isButton* b = host.button({.Style = c.style}, w, h);
        const QRegion mask = b->mask();
        for (const QPoint& p : c.out)
            EXPECT_FALSE(mask.contains(p)) << "style " << c.style << " " << p.x() << "," << p.y();
        for (const QPoint& p : c.in)
            EXPECT_TRUE(mask.contains(p)) << "style " << c.style << " " << p.x() << "," << p.y();
    }
}

TEST(ButtonStyles, StyleSixFallsBackWhenNoThemeCanDraw)
{
    // Declared before the Host, so it is already in force at the button's first paint and is
    // destroyed only after the button.
    ThemeScope noTheme(false);
    Host host;
    isButton* b = host.button({.Style = 6, .NonThemeStyle = 8}, 61, 25);
    // The resize handler's repaint was the one without a theme: plain face; from then on style 8.
    EXPECT_EQ(b->Style(), 8);
    b->Refresh();
    EXPECT_EQ(pixel(b->surface(), 2, 0), S(F, -48));

    Host host2;
    isButton* c = host2.button({.Style = 0, .NonThemeStyle = 8}, 61, 25);
    // Changing the style of a button that is already shown falls back at once: setStyle(6) must
    // have ended in NonThemeStyle by the time it returns.
    c->setStyle(6);
    EXPECT_EQ(c->Style(), 8);
}

TEST(ButtonStyles, StyleSixFirstFallbackPaintShowsThePlainFace)
{
    ThemeScope noTheme(false);
    Host host;
    // The button is built by hand because one from host.button has already been painted, and its
    // style decided, when the test gets it. The window passed as parent owns the button, so it is
    // not deleted here.
    auto* b = new isButton(isButton::Design{.Style = 6, .NonThemeStyle = 8},
                           host.window.get(), QStringLiteral("cmd"));
    b->setGeometry(5, 5, 61, 25);
    EXPECT_EQ(b->Style(), 6); // not shown yet: nothing drawn, nothing decided
    b->show();                 // the first repaint
    EXPECT_EQ(b->Style(), 8);
}

TEST(ButtonStyles, StyleSixWithAThemeStaysThemed)
{
    Host host;
    isButton* b = host.button({.Style = 6, .RoundedBordersByTheme = false}, 61, 25);
    EXPECT_EQ(b->Style(), 6);
    // The style drew its bevel over the face.
    bool drawn = false;
    // The search stops at the first pixel that differs from the plain face. No exact colour is
    // expected, because the bevel comes from the theme and not from the tables above.
    for (int y = 0; y < 25 && !drawn; ++y)
        for (int x = 0; x < 61 && !drawn; ++x)
            drawn = pixel(b->surface(), x, y) != F;
    EXPECT_TRUE(drawn);
}

} // namespace
