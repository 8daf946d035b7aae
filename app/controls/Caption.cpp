/*
 * Draws a text label with optional frame, gradient, outline, shadow and picture into an off-screen
 * image, which paintEvent merely copies to the screen. A setter stores its value, reports it
 * through notice and, where the look depends on it, repaints through PaintCaption; those that
 * affect the measures call autoSize first. PaintCaption clears the image, lays the gradient and
 * hands the text, whole or one character at a time, to PaintText, which adds frame, picture and
 * window mask. Layout is reckoned in twips and turned into pixels when drawing or resizing.
 * DrawBorders also sets the margins that autoSize and the painting methods share, so it has to run
 * before a new frame style can be measured.
 */
#include "Caption.h"

#include "ui/access/AccessibleNews.h"
#include "ui/look/Fonts.h"
#include "ui/desktop/MouseCodes.h"
#include "ui/style/Raster.h"
#include "ui/style/RasterText.h"
#include "ui/look/Twips.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

using ui::Color;
namespace Sys = ui::SysColor;

namespace {

// Serves as the shadow colour of an enabled label and the outline colour of a disabled one.
constexpr Color kGrey = 0x808080;
constexpr Color kDisabledBody = 0xE0E0E0;

// The stored names, spelt as saved designs hold them.
namespace stored {
// ReadProperties, WriteProperties and Design::bag share these keys. Respelling one would cut the
// link to values already saved under it, and they would be read as defaults.
const QString Caption = QStringLiteral("Caption");
const QString Borders = QStringLiteral("Borders");
const QString Transparent = QStringLiteral("Transparent");
const QString AutoSize = QStringLiteral("AutoSize");
const QString Font = QStringLiteral("Font");
const QString BackColor = QStringLiteral("BackColor");
const QString CaptionINColor = QStringLiteral("CaptionINColor");
const QString CaptionOUTColor = QStringLiteral("CaptionOUTColor");
const QString CaptionTransparent = QStringLiteral("CaptionTransparent");
const QString CaptionOutlined = QStringLiteral("CaptionOutlined");
const QString DisplayVertikal = QStringLiteral("DisplayVertikal");
const QString DisplayType = QStringLiteral("DisplayType");
const QString MouseIcon = QStringLiteral("MouseIcon");
const QString MousePointer = QStringLiteral("MousePointer");
const QString CaptionGradientStart = QStringLiteral("CaptionGradientStart");
const QString CaptionGradientEnds = QStringLiteral("CaptionGradientEnds");
const QString CaptionGradientchangeColor = QStringLiteral("CaptionGradientchangeColor");
const QString CaptionGradientTyp = QStringLiteral("CaptionGradientTyp");
const QString Enabled = QStringLiteral("Enabled");
const QString CaptionAligmend = QStringLiteral("CaptionAligmend");
const QString CaptionShadowed = QStringLiteral("CaptionShadowed");
const QString CaptionPicture = QStringLiteral("CaptionPicture");
} // namespace stored

// Cuts towards zero, unlike floor: -2.5 becomes -2.
double fix(double v) { return std::trunc(v); }
int px(double twips) { return ui::twipsToPixels(twips); }

// One frame line in twips. The colour is a system colour index, looked up only when DrawBorders
// draws the line.
struct FrameLine {
    int x1, y1, x2, y2;
    int sysColor;
};

// The margin of a frame style; -1 for a style that has no frame of its own.
int frameMarginOf(int style)
{
    // Each margin is 15 twips times the number of rings frameLines gives the style: style 3 has
    // three rings, hence 45. Keep the two in step, or the text will run into the frame or stand
    // off from it.
    static const int margins[] = {0, 30, 30, 45, 60, 15, 45, 60};
    return style >= 0 && style <= 7 ? margins[style] : -1;
}

// The lines of frame `style` on a W x H twips surface, in drawing order.
QVector<FrameLine> frameLines(int style, int W, int H)
{
    struct RingColors {
        int topLeft;
        int bottomRight;
    };
    // Rings are listed from the outermost inwards.
    QVector<RingColors> rings;
    switch (style) {
    case 1: rings = {{Sys::BtnShadow, Sys::BtnHighlight}, {Sys::DkShadow3D, Sys::Light3D}}; break;
    case 2: rings = {{Sys::BtnHighlight, Sys::DkShadow3D}, {Sys::DkShadow3D, Sys::BtnHighlight}}; break;
    case 3:
        rings = {{Sys::BtnHighlight, Sys::DkShadow3D}, {Sys::BtnShadow, Sys::BtnShadow}, {Sys::DkShadow3D, Sys::BtnHighlight}};
        break;
    case 4:
        rings = {{Sys::BtnHighlight, Sys::DkShadow3D},
                 {Sys::Light3D, Sys::BtnShadow},
                 {Sys::BtnShadow, Sys::Light3D},
                 {Sys::DkShadow3D, Sys::BtnHighlight}};
        break;
    case 5: rings = {{Sys::DkShadow3D, Sys::DkShadow3D}}; break;
    case 6: rings = {{Sys::DkShadow3D, Sys::DkShadow3D}, {Sys::BtnShadow, Sys::BtnShadow}, {Sys::Light3D, Sys::Light3D}}; break;
    case 7:
        rings = {{Sys::DkShadow3D, Sys::DkShadow3D},
                 {Sys::BtnShadow, Sys::BtnShadow},
                 {Sys::Light3D, Sys::Light3D},
                 {Sys::BtnHighlight, Sys::BtnHighlight}};
        break;
    default: return {};
    }
    const int n = int(rings.size());
    QVector<FrameLine> tops, lefts, rights, bottoms;
    for (int k = 0; k < n; ++k) {
        // Each ring lies 15 twips, one pixel at 96 dpi, inside the one before.
        const int d = 15 * k;
        FrameLine top{0, d, W, d, rings[k].topLeft};
        FrameLine left{d, d, d, H, rings[k].topLeft};
        FrameLine right{W - 15 - d, d, W - 15 - d, H, rings[k].bottomRight};
        // Starting 15 twips to the right of the left line leaves the bottom-left corner in the
        // left line's colour. The style cases below move line ends to settle such corners
        // differently.
        FrameLine bottom{15 + d, H - 15 - d, W - 15 - d, H - 15 - d, rings[k].bottomRight};
        if (style == 2) {
            top.x2 = W - 15;
            left.y2 = H - 15;
            if (k == 0) {
                bottom.x1 = 0;
                bottom.x2 = W;
            } else {
                right.y1 = 0;
                right.y2 = H - 15;
                bottom.x2 = W - 15;
            }
        } else if (style == 3) {
            if (k == 0)
                bottom.x1 = 0;
            if (k == 2) {
                left.y2 = H - 45;
                bottom.x1 = 30;
            }
        } else if (style == 4) {
            // Starts at the left line itself, so the bottom colour takes the corner.
            bottom.x1 = d;
        }
        tops << top;
        lefts << left;
        rights << right;
        bottoms << bottom;
    }
    if (style == 2)
        std::reverse(rights.begin(), rights.end());
    // Later lines win at shared pixels, so the order by side, not by ring, decides the corners: a
    // right line covers the end of a top line, and bottom lines cover both lefts and rights.
    return tops + lefts + rights + bottoms;
}

} // namespace

Caption::Caption(QWidget* host, const QString& name) : QWidget(host)
{
    setObjectName(name);
    // Tells Qt not to erase the background first. This holds because paintEvent covers the widget
    // with the canvas, which PaintCaption clears in full.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_Caption = name;
    m_AutoSize = false;
    m_CaptionINColor = 0xFFFFFF;
    m_CaptionOUTColor = 0;
    m_CaptionTransparent = false;
    m_CaptionOutlined = true;
    // Goes with m_CaptionOutlined being true: 15 twips of outline on either side of the text.
    m_outlineExtra = 30;
    m_DisplayVertikal = false;
    m_DisplayType = 0;
    m_Transparent = true;
    m_CaptionGradientStart = 0xFFFFFF;
    m_CaptionGradientEnds = 0x404040;
    m_CaptionGradientchangeColor = false;
    m_CaptionGradientTyp = 0;
    m_CaptionAligmend = 0;
    m_CaptionShadowed = true;
    // Only fits the canvas. The text is first drawn by a setter, Refresh or the resize event Qt
    // sends before the label is shown.
    ui::fitCanvas(m_canvas, width(), height(), this);
}

Caption::Caption(const ui::PropertyBag& bag, QWidget* host, const QString& name) : QWidget(host)
{
    setObjectName(name);
    setAttribute(Qt::WA_OpaquePaintEvent);
    ui::fitCanvas(m_canvas, width(), height(), this);
    // Unlike the plain constructor, this one leaves the label sized and painted.
    ReadProperties(bag);
}

// A design takes the same path as saved properties, so a value missing from its bag gets the
// default of ReadProperties: the caption becomes "0", not the object name.
Caption::Caption(const Design& design, QWidget* host, const QString& name) : Caption(design.bag(), host, name) {}

ui::PropertyBag Caption::Design::bag() const
{
    ui::PropertyBag out;
    out.writeIfSet(stored::Caption, Caption);
    out.writeIfSet(stored::Borders, Borders);
    out.writeIfSet(stored::Transparent, Transparent);
    out.writeIfSet(stored::AutoSize, AutoSize);
    out.writeIfSet(stored::Font, Font);
    out.writeIfSet(stored::BackColor, BackColor);
    out.writeIfSet(stored::CaptionINColor, CaptionINColor);
    out.writeIfSet(stored::CaptionOUTColor, CaptionOUTColor);
    out.writeIfSet(stored::CaptionTransparent, CaptionTransparent);
    out.writeIfSet(stored::CaptionOutlined, CaptionOutlined);
    out.writeIfSet(stored::DisplayVertikal, DisplayVertikal);
    out.writeIfSet(stored::DisplayType, DisplayType);
    out.writeIfSet(stored::MouseIcon, MouseIcon);
    out.writeIfSet(stored::MousePointer, MousePointer);
    out.writeIfSet(stored::CaptionGradientStart, CaptionGradientStart);
    out.writeIfSet(stored::CaptionGradientEnds, CaptionGradientEnds);
    out.writeIfSet(stored::CaptionGradientchangeColor, CaptionGradientchangeColor);
    out.writeIfSet(stored::CaptionGradientTyp, CaptionGradientTyp);
    out.writeIfSet(stored::Enabled, Enabled);
    out.writeIfSet(stored::CaptionAligmend, CaptionAligmend);
    out.writeIfSet(stored::CaptionShadowed, CaptionShadowed);
    out.writeIfSet(stored::CaptionPicture, CaptionPicture);
    return out;
}

void Caption::ReadProperties(const ui::PropertyBag& bag)
{
    // Cleared here and set to 30 further down only if the label is outlined, so that loading again
    // over an outlined label leaves no old allowance.
    m_outlineExtra = 0;
    m_IconIm = ui::Picture();
    // A label without a stored font follows its host, or the application when it has no host.
    const QFont hostFont = parentWidget() ? parentWidget()->font() : QApplication::font();
    m_Caption = bag.read(stored::Caption, QStringLiteral("0")).toString();
    m_Borders = bag.read(stored::Borders, 0).toInt();
    m_Transparent = bag.read(stored::Transparent, true).toBool();
    m_AutoSize = bag.read(stored::AutoSize, false).toBool();
    const QFont f = bag.read(stored::Font, hostFont).value<QFont>();
    m_BackColor = bag.read(stored::BackColor, ui::systemColor(Sys::BtnFace)).toUInt();
    m_CaptionINColor = bag.read(stored::CaptionINColor, 0xFFFFFFu).toUInt();
    m_CaptionOUTColor = bag.read(stored::CaptionOUTColor, 0u).toUInt();
    m_CaptionTransparent = bag.read(stored::CaptionTransparent, false).toBool();
    m_CaptionOutlined = bag.read(stored::CaptionOutlined, true).toBool();
    m_DisplayVertikal = bag.read(stored::DisplayVertikal, false).toBool();
    m_DisplayType = bag.read(stored::DisplayType, 0).toInt();
    const ui::Picture mouseIcon =
        bag.read(stored::MouseIcon, QVariant::fromValue(ui::Picture())).value<ui::Picture>();
    const int pointer = bag.read(stored::MousePointer, 0).toInt();
    m_CaptionGradientStart = bag.read(stored::CaptionGradientStart, 0xFFFFFFu).toUInt();
    m_CaptionGradientEnds = bag.read(stored::CaptionGradientEnds, 0x404040u).toUInt();
    m_CaptionGradientchangeColor = bag.read(stored::CaptionGradientchangeColor, false).toBool();
    m_CaptionGradientTyp = bag.read(stored::CaptionGradientTyp, 0).toInt();
    const bool isEnabled = bag.read(stored::Enabled, true).toBool();
    m_CaptionAligmend = bag.read(stored::CaptionAligmend, 0).toInt();
    m_CaptionShadowed = bag.read(stored::CaptionShadowed, true).toBool();
    const ui::Picture picture =
        bag.read(stored::CaptionPicture, QVariant::fromValue(ui::Picture())).value<ui::Picture>();

    // The base class call sets the font without the notice, sizing and painting of
    // Caption::setFont, which would run here on half-loaded properties.
    QWidget::setFont(f);
    if (m_CaptionOutlined)
        m_outlineExtra = 30;
    m_MouseIcon = mouseIcon;
    m_MousePointer = short(pointer);
    // Needs both the icon and the pointer number, so it follows the two assignments.
    applyPointer();
    QWidget::setEnabled(isEnabled);
    m_IconIm = picture;
    // Comes after font, outline and picture, since all three enter the size.
    autoSize();
    PaintCaption();
}

void Caption::WriteProperties(ui::PropertyBag& bag) const
{
    // The same fallback font as in ReadProperties. Every default passed below has to equal its
    // counterpart there, or a property would mean one thing when saved and another when loaded.
    const QFont hostFont = parentWidget() ? parentWidget()->font() : QApplication::font();
    bag.write(stored::Caption, m_Caption, QStringLiteral("0"));
    bag.write(stored::Borders, m_Borders, 0);
    bag.write(stored::Transparent, m_Transparent, true);
    bag.write(stored::AutoSize, m_AutoSize, false);
    bag.write(stored::Font, font(), hostFont);
    bag.write(stored::BackColor, m_BackColor, ui::systemColor(Sys::BtnFace));
    bag.write(stored::CaptionINColor, m_CaptionINColor, 0xFFFFFFu);
    bag.write(stored::CaptionOUTColor, m_CaptionOUTColor, 0u);
    bag.write(stored::CaptionTransparent, m_CaptionTransparent, false);
    bag.write(stored::CaptionOutlined, m_CaptionOutlined, true);
    bag.write(stored::DisplayVertikal, m_DisplayVertikal, false);
    bag.write(stored::DisplayType, m_DisplayType, 0);
    // An empty picture is not stored, and ReadProperties then supplies an empty one.
    if (m_MouseIcon.hasImage())
        bag.writeAlways(stored::MouseIcon, QVariant::fromValue(m_MouseIcon));
    bag.write(stored::MousePointer, int(m_MousePointer), 0);
    bag.write(stored::CaptionGradientStart, m_CaptionGradientStart, 0xFFFFFFu);
    bag.write(stored::CaptionGradientEnds, m_CaptionGradientEnds, 0x404040u);
    bag.write(stored::CaptionGradientchangeColor, m_CaptionGradientchangeColor, false);
    bag.write(stored::CaptionGradientTyp, m_CaptionGradientTyp, 0);
    bag.write(stored::Enabled, isEnabled(), true);
    bag.write(stored::CaptionAligmend, m_CaptionAligmend, 0);
    bag.write(stored::CaptionShadowed, m_CaptionShadowed, true);
    if (m_IconIm.hasImage())
        bag.writeAlways(stored::CaptionPicture, QVariant::fromValue(m_IconIm));
}

// ---- measures ----

double Caption::twW() const { return double(width()) * ui::kTwipsPerPixel; }
double Caption::twH() const { return double(height()) * ui::kTwipsPerPixel; }
double Caption::textW(const QString& s) const { return double(ui::textWidth(font(), s)) * ui::kTwipsPerPixel; }
double Caption::textH(const QString& s) const { return double(ui::textHeight(font(), s)) * ui::kTwipsPerPixel; }

// The measure for callers includes the outline, 15 twips on each side, while textH and textW give
// the bare text.
float Caption::TextHeight(const QString& Str) const { return float(textH(Str) + (m_CaptionOutlined ? 30 : 0)); }
float Caption::TextWidth(const QString& Str) const { return float(textW(Str) + (m_CaptionOutlined ? 30 : 0)); }

// Measures the text as a column: the heights add up and the widest character sets the width. Both
// values are 0 for horizontal text or an empty caption.
void Caption::refreshVerticalMetrics()
{
    m_vertWidest = 0;
    m_vertHeights = 0;
    if (!m_DisplayVertikal)
        return;
    for (const QChar ch : m_Caption) {
        m_vertHeights += textH(QString(ch));
        m_vertWidest = std::max(m_vertWidest, textW(QString(ch)));
    }
}

void Caption::autoSize()
{
    // Done before the early return, so the column measures stay current even for a label of fixed
    // size.
    refreshVerticalMetrics();
    if (!m_AutoSize)
        return;
    // Makes resizeEvent skip its repaint, because the callers of autoSize paint afterwards
    // themselves.
    m_resizing = true;
    double iw = 0, ih = 0, dw = 0, dh = 0;
    if (m_IconIm.hasImage()) {
        iw = m_IconIm.size().width() * ui::kTwipsPerPixel;
        ih = m_IconIm.size().height() * ui::kTwipsPerPixel;
        dw = iw - textW(m_Caption);
        // In horizontal layout this cancels the text height, so the picture alone sets the height.
        // With text 240, picture 480 and shadow, dh is 285 and 240 + 285 = 525, which is the
        // picture plus 45 for the shadow.
        dh = ih - textH(m_Caption) + (m_CaptionShadowed ? 45 : 0);
    }
    double w, h;
    if (!m_DisplayVertikal) {
        // The picture stands beside the text, so its full width is added.
        w = m_marginLeft + textW(m_Caption) + m_marginRight + m_outlineExtra + iw;
        h = m_marginTop + textH(m_Caption) + m_marginBottom + m_outlineExtra + dh;
    } else {
        w = m_marginLeft + m_vertWidest + m_marginRight + 2.0 * m_outlineExtra + dw;
        h = m_marginTop + m_vertHeights + m_marginBottom + m_outlineExtra + ih;
    }
    // The sums can fall below zero, since dw and dh are differences; the size stops at 0.
    resize(std::max(0, px(w)), std::max(0, px(h)));
    m_resizing = false;
}

// ---- painting ----

void Caption::prepareCanvas()
{
    // DrawBorders calls this again in the middle of painting, so it relies on fitCanvas keeping
    // the content of a canvas that already fits.
    ui::fitCanvas(m_canvas, width(), height(), this);
}

void Caption::printAt(const QString& s, double xTw, double yTw, Color c)
{
    ui::printText(m_canvas, font(), s, px(xTw), px(yTw), ui::resolveColor(c));
}

void Caption::PaintCaption()
{
    prepareCanvas();
    // The mask later removes pixels of exactly this colour, so both places must resolve
    // m_BackColor in the same way.
    ui::Raster(m_canvas).clear(ui::resolveColor(m_BackColor));
    // Painted before the text so that it lies beneath it. Type 0 means no gradient.
    if (m_CaptionGradientTyp != 0)
        PaintGradient();
    const double x0 = m_marginLeft;
    const double y0 = m_marginTop;
    // The column starts below the room kept for the outline.
    double yv = m_marginTop + m_outlineExtra;
    const double W = twW();
    // Types 0 and 1 draw one line, forwards or reversed; 2 and 3 draw a column likewise. Frame,
    // picture and mask are handled inside PaintText, so another type, or a column with no
    // characters, leaves just the cleared background and any gradient.
    switch (m_DisplayType) {
    case 0: PaintText(m_Caption, x0, y0); break;
    case 1: {
        QString reversed = m_Caption;
        std::reverse(reversed.begin(), reversed.end());
        PaintText(reversed, x0, y0);
        break;
    }
    case 2:
    case 3: {
        QString chars = m_Caption;
        if (m_DisplayType == 3)
            std::reverse(chars.begin(), chars.end());
        for (const QChar ch : chars) {
            const QString c(ch);
            // Centres each character by its own width: with W = 600 and a width of 105, 300 - 52.5
            // = 247.5 is cut to 247.
            PaintText(c, fix(W / 2 - textW(c) / 2), yv);
            yv += textH(c);
        }
        break;
    }
    default: break;
    }
    // Recorded after the text, because DrawBorders, run from PaintText, may have changed the
    // margins. PaintGradient takes its starting point from these fields at the next painting.
    m_innerLeft = m_marginLeft;
    m_innerTop = m_marginTop;
    m_innerWidth = W - 2.0 * m_marginLeft;
    m_innerHeight = twH() - 2.0 * m_marginTop;
    update();
}

// Draws one piece of text with its effects. x and y are in twips; in horizontal layout the
// alignment shifts them, while a column character keeps them apart from the picture's width added
// to x.
void Caption::PaintText(const QString& fragment, double x, double y)
{
    // Drawn before the mask is computed so that the frame's pixels belong to the visible region.
    DrawBorders();
    const double W = twW();
    const double H = twH();
    const double iw = m_IconIm.hasImage() ? m_IconIm.size().width() * ui::kTwipsPerPixel : 0;
    const double ih = m_IconIm.hasImage() ? m_IconIm.size().height() * ui::kTwipsPerPixel : 0;
    double dx = 0;
    double dy = 0;
    if (!m_DisplayVertikal) {
        const double TW = textW(fragment);
        const double TH = textH(fragment);
        // Each dy subtracts y, which is added back below, so the vertical position depends on the
        // label's height alone. An unknown alignment leaves the text at the given point.
        switch (m_CaptionAligmend) {
        case 0: dy = fix(fix(H / 2 - TH / 2)) - y; break;
        case 1:
            if (m_CaptionShadowed) {
                // The centre is taken in an area smaller by 45 x 30 twips to leave room for the
                // shadow. With W = 1500, a text of 600 and no picture, 727.5 - 300 = 427.5 puts
                // the text at 427.
                dx = fix(fix((W - 45) / 2 - TW / 2)) - iw / 2 - x;
                dy = fix(fix((H - 30) / 2 - TH / 2)) - y;
            } else {
                dx = fix(fix(W / 2 - TW / 2)) - iw / 2 - x;
                dy = fix(fix(H / 2 - TH / 2)) - y;
            }
            break;
        case 2:
            if (m_CaptionShadowed) {
                // Adding x and iw back below gives W - TW - x - 45. With W = 1500, TW = 600 and x
                // = 30 the text starts at 825 and ends at 1425, and its shadow, 45 further on,
                // ends at 1470, just x short of the edge.
                dx = fix(W - TW) - 2 * x - iw - 45;
                dy = fix(fix(H / 2 - TH / 2)) - y - 30;
            } else {
                dx = fix(W - TW) - 2 * x - iw;
                dy = fix(fix(H / 2 - TH / 2)) - y;
            }
            break;
        default: break;
        }
    }
    const double cx = x + iw + dx;
    const double cy = y + dy;
    const bool on = isEnabled();
    const Color oc = on ? m_CaptionOUTColor : kGrey;
    // The shadow is printed first, so outline and body cover it. A disabled label has none.
    if (on && m_CaptionShadowed)
        printAt(fragment, cx + 45, cy + 45, kGrey);
    if (m_CaptionOutlined) {
        // The text is printed once at each of the eight neighbouring positions, 15 twips away; the
        // body printed on top leaves just the rim visible.
        static const int offsets[8][2] = {{-15, -15}, {-15, 0}, {0, -15}, {-15, 15}, {15, -15}, {15, 0}, {0, 15}, {15, 15}};
        for (const auto& o : offsets)
            printAt(fragment, cx + o[0], cy + o[1], oc);
    }
    // With CaptionTransparent the letters take the background colour, and when m_Transparent is
    // also set applyMask cuts them out, so the host shows through the letters. The disabled colour
    // takes precedence over both settings.
    const Color body = !on ? kDisabledBody : (m_CaptionTransparent ? m_BackColor : m_CaptionINColor);
    printAt(fragment, cx, cy, body);
    if (m_IconIm.hasImage()) {
        // The painter lives only in this block, so it has finished with the canvas before
        // applyMask reads it.
        QPainter p(&m_canvas);
        ui::drawPicture(p, QRect(QPoint(px(m_marginLeft), px(m_marginTop + H / 2 - ih / 2)), m_IconIm.size()), m_IconIm);
    }
    applyMask();
    // Restores frame pixels that the text or the picture has covered.
    DrawBorders();
}

void Caption::applyMask()
{
    // A mask from an earlier painting would go on cutting the window, so it has to be removed.
    // While a mask is set, Qt also delivers mouse events for the visible pixels only.
    if (!m_Transparent) {
        clearMask();
        return;
    }
    // Every pixel of the background colour lets the host show through.
    const QRegion region = ui::regionUnlike(m_canvas, ui::resolveColor(m_BackColor));
    // An empty mask would show everything; nothing at all is solid here.
    setMask(region.isEmpty() ? QRegion(-1, -1, 1, 1) : region);
}

void Caption::DrawBorders()
{
    // A style outside 0 to 7 returns at once and leaves the margins as they were; style 0 has no
    // lines but sets them to 0.
    const int margin = frameMarginOf(m_Borders);
    if (margin < 0)
        return;
    // A lasting side effect: autoSize, PaintCaption, PaintText and PaintGradient all lay out by
    // these margins.
    m_marginLeft = m_marginTop = m_marginRight = m_marginBottom = margin;
    prepareCanvas();
    ui::Raster r(m_canvas);
    const int W = width() * ui::kTwipsPerPixel;
    const int H = height() * ui::kTwipsPerPixel;
    for (const FrameLine& l : frameLines(m_Borders, W, H))
        r.line(px(l.x1), px(l.y1), px(l.x2), px(l.y2), ui::sysColor(l.sysColor));
}

void Caption::PaintGradient()
{
    const double IW = twW() - 2.0 * m_marginLeft;
    const double IH = twH() - 2.0 * m_marginTop;
    const double L0 = m_innerLeft;
    const double T0 = m_innerTop;
    Color c1 = ui::resolveColor(m_CaptionGradientStart);
    Color c2 = ui::resolveColor(m_CaptionGradientEnds);
    if (m_CaptionGradientchangeColor)
        std::swap(c1, c2);
    // Type 2 runs from top to bottom; any other type that gets here runs from left to right.
    const bool vertical = m_CaptionGradientTyp == 2;
    const double len = vertical ? IH + T0 : IW + L0;
    if (len == 0)
        return; // a label of no length has no gradient
    // Colour change per twip, negative when the channel falls.
    const double sr = (ui::red(c2) - ui::red(c1)) / len;
    const double sg = (ui::green(c2) - ui::green(c1)) / len;
    const double sb = (ui::blue(c2) - ui::blue(c1)) / len;
    auto channel = [](int start, double step, double i) { return std::clamp(int(std::nearbyint(start + i * step)), 0, 255); };
    ui::Raster r(m_canvas);
    const double limit = vertical ? IH : IW;
    // One line every 15 twips. From 255 to 64 over 1500 twips with no margin the step is about
    // -0.127, so the line at i = 751 gets 255 - 95.6, rounded to 159. A negative extent draws
    // nothing.
    for (double i = 1; i <= limit; i += 15) {
        const Color c = ui::rgb(channel(ui::red(c1), sr, i), channel(ui::green(c1), sg, i), channel(ui::blue(c1), sb, i));
        if (vertical)
            r.line(px(L0), px(T0 + i), px(L0 + IW), px(T0 + i), c);
        else
            r.line(px(L0 + i), px(T0), px(L0 + i), px(T0 + IH), c);
    }
}

// A changed field shows only after PaintCaption has redrawn the canvas; update() alone would copy
// the old image.
void Caption::paintEvent(QPaintEvent*)
{
    // Drawn again on a screen of another device pixel ratio.
    if (m_canvas.devicePixelRatio() != ui::canvasRatio(this))
        PaintCaption();
    QPainter p(this);
    p.drawImage(0, 0, m_canvas);
}

void Caption::resizeEvent(QResizeEvent*)
{
    // During autoSize the caller paints, so the label is not drawn twice.
    if (!m_resizing)
        PaintCaption();
}

void Caption::Refresh() { PaintCaption(); }

// ---- mouse ----

void Caption::mousePressEvent(QMouseEvent* e)
{
    // Listeners receive positions in twips, not pixels.
    const QPointF p = e->position() * ui::kTwipsPerPixel;
    emit MouseDown(ui::mouseButtonCode(e->button()), ui::shiftKeyCode(e->modifiers()), float(p.x()), float(p.y()));
}

void Caption::mouseMoveEvent(QMouseEvent* e)
{
    const QPointF p = e->position() * ui::kTwipsPerPixel;
    // Takes buttons(), the set held down, because Qt reports no single button for a move.
    emit MouseMove(ui::mouseButtonCode(e->buttons()), ui::shiftKeyCode(e->modifiers()), float(p.x()), float(p.y()));
}

void Caption::mouseReleaseEvent(QMouseEvent* e)
{
    // A slot on MouseUp may delete the label; the guard keeps the code below from touching a
    // destroyed object.
    QPointer<Caption> self(this);
    const QPointF p = e->position() * ui::kTwipsPerPixel;
    emit MouseUp(ui::mouseButtonCode(e->button()), ui::shiftKeyCode(e->modifiers()), float(p.x()), float(p.y()));
    if (!self)
        return;
    // Qt ends a double click with a second release. The flag lets that one emit MouseUp without
    // another Click, and is cleared here so that the next plain click counts again.
    const bool afterDouble = m_afterDoubleClick;
    m_afterDoubleClick = false;
    // A release after dragging off the label is no click.
    if (!afterDouble && rect().contains(e->position().toPoint()))
        emit Click();
}

void Caption::mouseDoubleClickEvent(QMouseEvent*)
{
    // Set before the signal, so nothing touches the label after DblClick and a slot may delete it.
    m_afterDoubleClick = true;
    emit DblClick();
}

// ---- properties ----

void Caption::setCaption(const QString& New_Caption)
{
    // Compared before the assignment: setting the same text repaints the label but is not
    // announced again.
    const bool changed = m_Caption != New_Caption;
    m_Caption = New_Caption;
    notice(QStringLiteral("Caption"));
    autoSize();
    PaintCaption();
    // A label whose text changes (the status line) is read again.
    if (changed)
        ui::tellNameChanged(this);
}

void Caption::setBorders(int New_Borders)
{
    m_Borders = New_Borders;
    notice(QStringLiteral("Borders"));
    // Run first for its margins, which autoSize needs in order to measure with the new frame.
    DrawBorders();
    autoSize();
    if (!m_resizing)
        PaintCaption();
}

void Caption::setTransparent(bool New_Transparent)
{
    m_Transparent = New_Transparent;
    notice(QStringLiteral("Transparent"));
    if (!m_resizing)
        PaintCaption();
}

void Caption::setAutoSize(bool New_AutoSize)
{
    m_AutoSize = New_AutoSize;
    notice(QStringLiteral("AutoSize"));
    // Switching the option off keeps the current size, since autoSize then returns before
    // resizing.
    autoSize();
    PaintCaption();
}

void Caption::setFont(const QFont& New_Font)
{
    // QWidget::setFont is not virtual, so a call through a QWidget pointer changes the font
    // without the sizing and painting below.
    QWidget::setFont(New_Font);
    notice(QStringLiteral("Font"));
    autoSize();
    PaintCaption();
}

void Caption::setCaptionINColor(Color New_CaptionINColor)
{
    m_CaptionINColor = New_CaptionINColor;
    notice(QStringLiteral("CaptionINColor"));
    // The colour stays unseen while the label is disabled or CaptionTransparent is set, as
    // PaintText then picks another body colour.
    PaintCaption();
}

void Caption::setCaptionOUTColor(Color New_CaptionOUTColor)
{
    m_CaptionOUTColor = New_CaptionOUTColor;
    notice(QStringLiteral("CaptionOUTColor"));
    PaintCaption();
}

void Caption::setCaptionTransparent(bool New_CaptionTransparent)
{
    m_CaptionTransparent = New_CaptionTransparent;
    notice(QStringLiteral("CaptionTransparent"));
    PaintCaption();
}

void Caption::setCaptionOutlined(bool New_CaptionOutlined)
{
    m_CaptionOutlined = New_CaptionOutlined;
    notice(QStringLiteral("CaptionOutlined"));
    if (New_CaptionOutlined) {
        // Has to be set before autoSize, which adds it to the size.
        m_outlineExtra = 30;
        autoSize();
    } else {
        m_outlineExtra = 0; // the size stays until the next change that sizes the label
    }
    PaintCaption();
}

void Caption::setBackColor(Color New_BackColor)
{
    m_BackColor = New_BackColor;
    notice(QStringLiteral("BackColor"));
    // Also renews the mask, which is cut by this colour.
    PaintCaption();
}

void Caption::setDisplayVertikal(bool New_DisplayVertikal)
{
    m_DisplayVertikal = New_DisplayVertikal;
    notice(QStringLiteral("DisplayVertikal"));
    m_vertWidest = 0;
    m_vertHeights = 0;
    // Switches between line and column while keeping the reading direction: 0 pairs with 2, 1 with
    // 3. The flag is already stored, so setDisplayType finds both in agreement and leaves it
    // alone.
    if (New_DisplayVertikal) {
        if (m_DisplayType == 0)
            setDisplayType(2);
        else if (m_DisplayType == 1)
            setDisplayType(3);
    } else {
        if (m_DisplayType == 2)
            setDisplayType(0);
        else if (m_DisplayType == 3)
            setDisplayType(1);
    }
    autoSize();
    PaintCaption();
}

void Caption::setDisplayType(int New_DisplayType)
{
    m_DisplayType = New_DisplayType;
    notice(QStringLiteral("DisplayType"));
    // Keeps the flag in step with the type by writing the field directly; calling
    // setDisplayVertikal here would send the two setters into each other. Types outside 0 to 3
    // leave the flag as it is.
    if (m_DisplayVertikal && (New_DisplayType == 0 || New_DisplayType == 1)) {
        m_DisplayVertikal = false;
        m_vertWidest = 0;
        m_vertHeights = 0;
    } else if (!m_DisplayVertikal && (New_DisplayType == 2 || New_DisplayType == 3)) {
        m_DisplayVertikal = true;
    }
    autoSize();
    PaintCaption();
}

// Pointer 99 shows the stored icon, 0 falls back to the host's cursor, and any other number, or 99
// without an image, gives the arrow.
void Caption::applyPointer()
{
    if (m_MousePointer == 99 && m_MouseIcon.hasImage())
        setCursor(QCursor(QPixmap::fromImage(m_MouseIcon.image())));
    else if (m_MousePointer == 0)
        unsetCursor();
    else
        setCursor(Qt::ArrowCursor);
}

void Caption::setMouseIcon(const ui::Picture& New_MouseIcon)
{
    m_MouseIcon = New_MouseIcon;
    // Has a visible effect only while the pointer number is 99.
    applyPointer();
    notice(QStringLiteral("MouseIcon"));
}

void Caption::setMousePointer(short New_MousePointer)
{
    m_MousePointer = New_MousePointer;
    applyPointer();
    notice(QStringLiteral("MousePointer"));
}

void Caption::setCaptionGradientStart(Color New_CaptionGradientStart)
{
    m_CaptionGradientStart = New_CaptionGradientStart;
    notice(QStringLiteral("CaptionGradientStart"));
    PaintCaption();
}

void Caption::setCaptionGradientEnds(Color New_CaptionGradientEnds)
{
    m_CaptionGradientEnds = New_CaptionGradientEnds;
    notice(QStringLiteral("CaptionGradientEnds"));
    PaintCaption();
}

void Caption::setCaptionGradientchangeColor(bool New_CaptionGradientchangeColor)
{
    m_CaptionGradientchangeColor = New_CaptionGradientchangeColor;
    notice(QStringLiteral("CaptionGradientchangeColor"));
    // The stored colours stay as they are; PaintGradient swaps its own copies.
    PaintCaption();
}

void Caption::setCaptionGradientTyp(int New_CaptionGradientTyp)
{
    m_CaptionGradientTyp = New_CaptionGradientTyp;
    notice(QStringLiteral("CaptionGradientTyp"));
    PaintCaption();
}

void Caption::setenabled(bool New_Enabled)
{
    QWidget::setEnabled(New_Enabled);
    notice(QStringLiteral("Enabled"));
    // Painted again because a disabled label has no shadow and uses fixed colours for outline and
    // body.
    PaintCaption();
}

void Caption::setCaptionAligmend(int New_CaptionAligmend)
{
    m_CaptionAligmend = New_CaptionAligmend;
    notice(QStringLiteral("CaptionAligmend"));
    // No sizing is needed, as autoSize does not use the alignment.
    PaintCaption();
}

void Caption::setCaptionShadowed(bool New_CaptionShadowed)
{
    m_CaptionShadowed = New_CaptionShadowed;
    notice(QStringLiteral("CaptionShadowed"));
    PaintCaption();
}

void Caption::setCaptionPicture(const ui::Picture& New_CaptionPicture)
{
    m_IconIm = New_CaptionPicture;
    notice(QStringLiteral("CaptionPicture"));
    // The picture's size enters the label's size, so this comes before painting.
    autoSize();
    PaintCaption();
}
