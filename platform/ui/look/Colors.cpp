/*
 * Resolves colour values against the application palette, and does the channel arithmetic and
 * contrast measurements for drawing. resolveColor lets plain RGB through and sends system codes to
 * sysColor, which looks the index up in the palette at each call, so a changed palette shows at
 * the next resolve. Luminance feeds the contrast ratio, and the ratio decides whether
 * nearestReadable has to move a colour, as it may for the grey text. The arithmetic reads only the
 * three low bytes, so system codes must be resolved before it.
 */
#include "Colors.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <cmath>

namespace ui {
namespace {

// The grey of disabled texts. The palette's disabled text is faint by design (under 2:1 on the
// button face); the system's grey text reads as text on the button face, so it is moved, in
// lightness alone and as little as needed, until it does.
QColor greyText(const QPalette& pal)
{
    return nearestReadable(pal.color(QPalette::Disabled, QPalette::Text), pal.color(QPalette::Active, QPalette::Button),
                           kTextContrast);
}

QColor paletteColor(int index)
{
    const QPalette pal = QGuiApplication::palette();
    using R = QPalette::ColorRole;
    auto active = [&](R role) { return pal.color(QPalette::Active, role); };
    switch (index) {
    case SysColor::ScrollBar: return active(R::Button);
    case SysColor::Desktop: return active(R::Dark);
    case SysColor::ActiveCaption: return active(R::Highlight);
    case SysColor::InactiveCaption: return pal.color(QPalette::Inactive, R::Highlight);
    case SysColor::Menu: return active(R::Window);
    case SysColor::Window: return active(R::Base);
    case SysColor::WindowFrame: return active(R::Shadow);
    case SysColor::MenuText: return active(R::WindowText);
    case SysColor::WindowText: return active(R::Text);
    case SysColor::CaptionText: return active(R::HighlightedText);
    case SysColor::ActiveBorder: return active(R::Window);
    case SysColor::InactiveBorder: return active(R::Window);
    case SysColor::AppWorkspace: return active(R::Mid);
    case SysColor::Highlight: return active(R::Highlight);
    case SysColor::HighlightText: return active(R::HighlightedText);
    case SysColor::BtnFace: return active(R::Button);
    case SysColor::BtnShadow: return active(R::Dark);
    case SysColor::GrayText: return greyText(pal);
    case SysColor::BtnText: return active(R::ButtonText);
    case SysColor::InactiveCaptionText: return pal.color(QPalette::Inactive, R::HighlightedText);
    case SysColor::BtnHighlight: return active(R::Light);
    case SysColor::DkShadow3D: return active(R::Shadow);
    case SysColor::Light3D: return active(R::Midlight);
    case SysColor::InfoText: return active(R::ToolTipText);
    case SysColor::InfoBk: return active(R::ToolTipBase);
    // This index has no name in SysColor but lies within 0..Last; without this case it would give
    // kInvalidColor.
    case 25: return active(R::Window);
    case SysColor::HotLight: return active(R::Link);
    case SysColor::GradientActiveCaption: return active(R::Highlight);
    case SysColor::GradientInactiveCaption: return pal.color(QPalette::Inactive, R::Highlight);
    case SysColor::MenuHighlight: return active(R::Highlight);
    case SysColor::MenuBar: return active(R::Window);
    default: return QColor();
    }
}

int clampChannel(int v) { return std::clamp(v, 0, 255); }

// Mean of two channels, halves to the even neighbour.
int meanHalfEven(int a, int b)
{
    const int s = a + b;
    if ((s & 1) == 0)
        return s / 2;
    // An odd sum lies halfway between lo and lo + 1, and the even one is taken: 2 and 3 give 2,
    // while 3 and 4 give 4.
    const int lo = s / 2;
    return (lo & 1) == 0 ? lo : lo + 1;
}

} // namespace

Color sysColor(int index)
{
    const QColor c = paletteColor(index);
    // An invalid QColor has zero channels and would otherwise pass for black.
    return c.isValid() ? fromQColor(c) : kInvalidColor;
}

Color resolveColor(Color c)
{
    const quint32 high = c >> 24;
    if (high == 0)
        return c;
    if (high == 0x80) {
        const quint32 index = c & 0x00FFFFFFu;
        // 0x8000000F is index 15, the button face; 0x8000001F is index 31, past Last, and cannot
        // be translated.
        return index <= quint32(SysColor::Last) ? sysColor(int(index)) : kInvalidColor;
    }
    return kInvalidColor;
}

Color shiftColor(Color c, int amount)
{
    // rgb keeps only the low eight bits of a channel, so the clamping must come first: 250 + 10
    // would otherwise wrap to 4.
    return rgb(clampChannel(red(c) + amount), clampChannel(green(c) + amount), clampChannel(blue(c) + amount));
}

Color lightenColor(Color c, int amount)
{
    // Moves a channel towards 255 in proportion: with an amount of 51, 0 becomes 51, 100 becomes
    // 51 + 80 = 131, and 255 stays 255.
    auto ch = [amount](int x) { return std::min(255, amount + x * (255 - amount) / 255); };
    return rgb(ch(red(c)), ch(green(c)), ch(blue(c)));
}

Color blendColors(Color a, Color b)
{
    return rgb(meanHalfEven(red(a), red(b)), meanHalfEven(green(a), green(b)), meanHalfEven(blue(a), blue(b)));
}

double relativeLuminance(const QColor& c)
{
    auto linear = [](int channel) {
        const double v = channel / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = c.toRgb();
    return 0.2126 * linear(rgb.red()) + 0.7152 * linear(rgb.green()) + 0.0722 * linear(rgb.blue());
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // Taking the larger over the smaller makes the order of the arguments irrelevant, and the 0.05
    // keeps black from dividing by zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& back, const QColor& text, const QColor& other)
{
    return contrastRatio(text, back) >= kMinContrast ? text : other;
}

QColor nearestReadable(const QColor& colour, const QColor& other, double least)
{
    if (contrastRatio(colour, other) >= least)
        return colour;
    // A little beyond the least: the smoothed strokes of a text never quite reach its colour.
    const double wanted = least + 0.1;
    float hue = 0, saturation = 0, lightness = 0;
    colour.getHslF(&hue, &saturation, &lightness);
    hue = std::max(hue, 0.0f); // none for a grey
    // Lighter and darker by the same steps; black or white, at the ends, always stand out.
    for (int step = 1; step <= 1000; ++step) {
        // The darker candidate comes first, so it wins when both would do at the same distance.
        for (const float l : {lightness - step / 1000.0f, lightness + step / 1000.0f}) {
            // One side runs out before the other: from a lightness of 0.4 the darker side ends
            // after about 400 steps, and the lighter goes on.
            if (l < 0 || l > 1)
                continue;
            const QColor candidate = QColor::fromHslF(hue, saturation, l).toRgb();
            if (contrastRatio(candidate, other) >= wanted)
                return candidate;
        }
    }
    // Reached when no step gets there: on a background of luminance about 0.179, black and white
    // both give only about 4.58, short of the 4.6 wanted for a least of 4.5. Black is then taken
    // if it reaches kMinContrast, else white.
    return readableOn(other, Qt::black, Qt::white);
}

} // namespace ui
