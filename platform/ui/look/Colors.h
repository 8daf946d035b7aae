#pragma once
#include <QColor>
#include <QRgb>
#include <QtGlobal>

// Colour values as the windows and controls keep them: 0x00BBGGRR (red in the low byte).
// A value with the high bit set (0x80000000 + index) names a system colour; it is resolved
// from the application palette at the moment of drawing.
namespace ui {

using Color = quint32;

// What resolveColor gives for a value it cannot translate (-1 as a 32-bit value).
constexpr Color kInvalidColor = 0xFFFFFFFFu;

// System colour indices the program uses.
namespace SysColor {
constexpr int ScrollBar = 0;
constexpr int Desktop = 1;
constexpr int ActiveCaption = 2;
constexpr int InactiveCaption = 3;
constexpr int Menu = 4;
constexpr int Window = 5;
constexpr int WindowFrame = 6;
constexpr int MenuText = 7;
constexpr int WindowText = 8;
constexpr int CaptionText = 9;
constexpr int ActiveBorder = 10;
constexpr int InactiveBorder = 11;
constexpr int AppWorkspace = 12;
constexpr int Highlight = 13;
constexpr int HighlightText = 14;
constexpr int BtnFace = 15;
constexpr int BtnShadow = 16;
constexpr int GrayText = 17;
constexpr int BtnText = 18;
constexpr int InactiveCaptionText = 19;
constexpr int BtnHighlight = 20;
constexpr int DkShadow3D = 21;
constexpr int Light3D = 22;
constexpr int InfoText = 23;
constexpr int InfoBk = 24;
constexpr int HotLight = 26;
constexpr int GradientActiveCaption = 27;
constexpr int GradientInactiveCaption = 28;
constexpr int MenuHighlight = 29;
constexpr int MenuBar = 30;
constexpr int Last = 30;
} // namespace SysColor

constexpr Color rgb(int r, int g, int b)
{
    return Color(r & 0xFF) | (Color(g & 0xFF) << 8) | (Color(b & 0xFF) << 16);
}
constexpr int red(Color c) { return int(c & 0xFF); }
constexpr int green(Color c) { return int((c >> 8) & 0xFF); }
constexpr int blue(Color c) { return int((c >> 16) & 0xFF); }

// The code of system colour `index` (0x80000000 + index).
constexpr Color systemColor(int index) { return 0x80000000u | Color(index); }
constexpr bool isSystemColor(Color c) { return (c & 0x80000000u) != 0; }

// The current RGB value of system colour `index`, read from the application palette (the grey
// text: the palette's disabled text, made to read as text on the button face). An index outside
// 0..30 gives kInvalidColor.
Color sysColor(int index);

// A colour value or a system-colour code as plain RGB at this moment; kInvalidColor when it
// cannot be translated (an unknown system colour, or a value whose high byte is neither 0x00
// nor 0x80).
Color resolveColor(Color c);

// Conversions to and from Qt (plain RGB only; resolve system colours first).
constexpr QRgb toQRgb(Color c) { return qRgb(red(c), green(c), blue(c)); }
constexpr Color fromQRgb(QRgb p) { return rgb(qRed(p), qGreen(p), qBlue(p)); }
inline QColor toQColor(Color c) { return QColor(red(c), green(c), blue(c)); }
inline Color fromQColor(const QColor& c) { return rgb(c.red(), c.green(), c.blue()); }
// A colour value or a system-colour code as a QColor at this moment.
inline QColor resolvedQColor(Color c) { return toQColor(resolveColor(c)); }

// Colour arithmetic of the drawn controls.
// Adds `amount` to each of red, green and blue, each clamped to 0..255.
Color shiftColor(Color c, int amount);
// Each channel x becomes amount + x * (255 - amount) / 255 (integer division), at most 255.
Color lightenColor(Color c, int amount);
// Each channel the mean of the two, rounded to the nearest integer, halves to even.
Color blendColors(Color a, Color b);

// Legibility of one colour on another, as the accessibility guidelines measure it.
// Relative luminance, 0 (black) to 1 (white), from the sRGB channels.
double relativeLuminance(const QColor& c);
// (lighter + 0.05) / (darker + 0.05): 1 for equal luminance, 21 for black on white.
double contrastRatio(const QColor& a, const QColor& b);
// The least contrast at which a text or a mark still stands out from its background.
constexpr double kMinContrast = 3.0;
// The contrast at which a body text reads comfortably.
constexpr double kTextContrast = 4.5;
// `text` when it stands out on `back`, else `other`.
QColor readableOn(const QColor& back, const QColor& text, const QColor& other);
// `colour` when it stands out from `other` (by `least`); else the colour of its hue and
// saturation nearest to it in lightness that does.
QColor nearestReadable(const QColor& colour, const QColor& other, double least = kMinContrast);

} // namespace ui
