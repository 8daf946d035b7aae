/*
 * Draws a push or toggle button in one of several styles into an off-screen canvas, which
 * paintEvent then copies to the screen. Refresh settles m_State (1 normal, 2 hot, 3 pressed, 4
 * disabled) and draws body, icon, focus mark and caption in that order; resizeHandler lays out the
 * caption and sets the mask before it. Pointer, palette and theme changes become message numbers
 * that pass through deliver to zSubclass_Proc, and count only once they are hooked. Settings are
 * loaded from a property bag, and Design is turned into such a bag too. A slot may destroy the
 * button, so code that goes on after a signal often checks a QPointer first.
 */
#include "isButton.h"

#include "ButtonAboutPanel.h"
#include "ButtonCanvas.h"
#include "ButtonPictures.h"
#include "ui/access/AccessibleNews.h"
#include "ui/access/FocusRules.h"
#include "ui/look/Fonts.h"
#include "ui/desktop/MouseCodes.h"
#include "ui/style/RasterText.h"
#include "ui/style/Theme.h"
#include "ui/widgets/Tooltip.h"

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>
#include <QUrl>
#include <algorithm>

using ui::Color;
namespace Sys = ui::SysColor;

namespace {

constexpr int kMinSizePx = 20; // 300 twips
// The default for reading and for writing alike, so both sides agree on what an absent entry
// means.
constexpr Color kStoredMaskColor = 12632256; // RGB(192, 192, 192)

// The stored names, spelt as saved designs hold them.
namespace stored {
const QString Icon = QStringLiteral("Icon");
const QString Style = QStringLiteral("Style");
const QString Caption = QStringLiteral("Caption");
const QString IconSize = QStringLiteral("IconSize");
const QString IconAlign = QStringLiteral("IconAlign");
const QString CaptionAlign = QStringLiteral("CaptionAlign");
const QString NonThemeStyle = QStringLiteral("iNonThemeStyle");
const QString Enabled = QStringLiteral("Enabled");
const QString ShowFocus = QStringLiteral("ShowFocus");
// The odd capital is part of the key; spelt otherwise, the entry of a saved design might not be
// found and the default false would apply.
const QString UseCustomColors = QStringLiteral("USeCustomColors");
const QString BackColor = QStringLiteral("BackColor");
const QString HighlightColor = QStringLiteral("HighlightColor");
const QString FontColor = QStringLiteral("FontColor");
const QString FontHighlightColor = QStringLiteral("FontHighlightColor");
const QString ToolTipText = QStringLiteral("ToolTipText");
const QString ToolTipTitle = QStringLiteral("Tooltiptitle");
const QString ToolTipIcon = QStringLiteral("ToolTipIcon");
const QString ToolTipType = QStringLiteral("ToolTipType");
const QString ToolTipBackColor = QStringLiteral("ttBackColor");
const QString ToolTipForeColor = QStringLiteral("ttForeColor");
const QString Font = QStringLiteral("Font");
const QString ButtonType = QStringLiteral("ButtonType");
const QString Value = QStringLiteral("Value");
const QString MaskColor = QStringLiteral("MaskColor");
const QString UseMaskColor = QStringLiteral("UseMaskColor");
const QString MousePointer = QStringLiteral("MousePointer");
const QString RoundedBordersByTheme = QStringLiteral("RoundedBordersByTheme");
const QString RightToLeft = QStringLiteral("bRTLText");
} // namespace stored

// Callers handle code 0 themselves with unsetCursor. A code not listed, such as 1 or 4, gives the
// plain arrow.
Qt::CursorShape cursorShape(int code)
{
    switch (code) {
    case 2: return Qt::CrossCursor;
    case 3: return Qt::IBeamCursor;
    case 5: case 15: return Qt::SizeAllCursor;
    case 6: return Qt::SizeBDiagCursor;
    case 7: return Qt::SizeVerCursor;
    case 8: return Qt::SizeFDiagCursor;
    case 9: return Qt::SizeHorCursor;
    case 10: return Qt::UpArrowCursor;
    case 11: return Qt::WaitCursor;
    case 12: return Qt::ForbiddenCursor;
    case 13: return Qt::BusyCursor;
    case 14: return Qt::WhatsThisCursor;
    default: return Qt::ArrowCursor;
    }
}

} // namespace

// A fresh button takes its name as caption and style 0, whereas one loaded from a bag without a
// style gets 3. InitProperties hooks no messages.
isButton::isButton(QWidget* host, const QString& name) : QWidget(host)
{
    construct(name);
    InitProperties(name);
}

isButton::isButton(const ui::PropertyBag& bag, QWidget* host, const QString& name, bool runMode) : QWidget(host)
{
    construct(name);
    // Has to be set before ReadProperties, which hooks the hover and theme messages only in run
    // mode.
    m_ambientUserMode = runMode;
    ReadProperties(bag);
}

// Goes through a bag so that a design in code and a saved one are read by the same path, with the
// same defaults.
isButton::isButton(const Design& design, QWidget* host, const QString& name, bool runMode)
    : isButton(design.bag(), host, name, runMode)
{
}

isButton::~isButton() { zUnhookAll(); }

// Sets only what belongs to a look; the remaining fields stay unset and get the defaults of
// ReadProperties. Custom colours are switched on because the look brings its own.
isButton::Design isButton::Design::withLook(const Look& look)
{
    Design d;
    d.Style = look.Style;
    d.NonThemeStyle = look.NonThemeStyle;
    d.UseCustomColors = true;
    d.BackColor = look.BackColor;
    d.HighlightColor = look.HighlightColor;
    d.FontColor = look.FontColor;
    d.FontHighlightColor = look.FontHighlightColor;
    return d;
}

// Only fields that were set are written. An absent key makes ReadProperties use its default, so a
// new field needs a line here and one there.
ui::PropertyBag isButton::Design::bag() const
{
    ui::PropertyBag out;
    out.writeIfSet(stored::Icon, Icon);
    out.writeIfSet(stored::Style, Style);
    out.writeIfSet(stored::Caption, Caption);
    out.writeIfSet(stored::IconSize, IconSize);
    out.writeIfSet(stored::IconAlign, IconAlign);
    out.writeIfSet(stored::CaptionAlign, CaptionAlign);
    out.writeIfSet(stored::NonThemeStyle, NonThemeStyle);
    out.writeIfSet(stored::Enabled, Enabled);
    out.writeIfSet(stored::ShowFocus, ShowFocus);
    out.writeIfSet(stored::UseCustomColors, UseCustomColors);
    out.writeIfSet(stored::BackColor, BackColor);
    out.writeIfSet(stored::HighlightColor, HighlightColor);
    out.writeIfSet(stored::FontColor, FontColor);
    out.writeIfSet(stored::FontHighlightColor, FontHighlightColor);
    out.writeIfSet(stored::ToolTipText, ToolTipText);
    out.writeIfSet(stored::ToolTipTitle, ToolTipTitle);
    out.writeIfSet(stored::ToolTipIcon, ToolTipIcon);
    out.writeIfSet(stored::ToolTipType, ToolTipType);
    out.writeIfSet(stored::ToolTipBackColor, ToolTipBackColor);
    out.writeIfSet(stored::ToolTipForeColor, ToolTipForeColor);
    out.writeIfSet(stored::Font, Font);
    out.writeIfSet(stored::ButtonType, ButtonType);
    out.writeIfSet(stored::Value, Value);
    out.writeIfSet(stored::MaskColor, MaskColor);
    out.writeIfSet(stored::UseMaskColor, UseMaskColor);
    out.writeIfSet(stored::MousePointer, MousePointer);
    out.writeIfSet(stored::RoundedBordersByTheme, RoundedBordersByTheme);
    out.writeIfSet(stored::RightToLeft, RightToLeft);
    return out;
}

void isButton::construct(const QString& name)
{
    setObjectName(name);
    QWidget::setFont(ui::programFont(QStringLiteral("Verdana"), 8.25));
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent covers the whole widget with the canvas, so Qt need not erase the background
    // first, which would flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    ui::fitCanvas(m_canvas, width(), height(), this);
    // Created here because InitProperties reads the panel's window flags.
    m_About = new ButtonAboutPanel(this);
}

void isButton::InitProperties(const QString& name)
{
    m_Style = 0;
    m_Caption = name;
    m_IconSize = 16;
    m_Icon = ui::Picture();
    m_lCaptionFormat = 0x11;
    m_enabled = true;
    m_ShowFocus = false;
    m_UseCustomColors = false;
    m_BackColor = ui::sysColor(Sys::BtnFace);
    m_HighlightColor = ui::sysColor(Sys::Highlight);
    m_FontColor = ui::sysColor(Sys::BtnText);
    m_FontHighlightColor = ui::sysColor(Sys::BtnText);
    // The panel's flags before About adds to them. About starts from this value each time, so
    // repeated calls do not pile flags up.
    m_lAboutStyle = int(m_About->windowFlags());
    m_ToolTipType = 1;
    m_CaptionAlign = 0;
    m_IconAlign = 1;
    m_lIconMargin = 4;
    updateAccessKey();
}

// Loads the settings, then hooks the messages and lays the button out. The defaults must stay
// equal to those in WriteProperties: a value that one side leaves out as default would otherwise
// come back as something else.
void isButton::ReadProperties(const ui::PropertyBag& bag)
{
    m_State = 1;
    m_Icon = bag.read(stored::Icon, QVariant::fromValue(ui::Picture())).value<ui::Picture>();
    m_Style = bag.read(stored::Style, 3).toInt();
    m_Caption = bag.read(stored::Caption, QString()).toString();
    m_IconSize = bag.read(stored::IconSize, 16).toInt();
    m_CaptionAlign = bag.read(stored::CaptionAlign, 0).toInt();
    m_IconAlign = bag.read(stored::IconAlign, 1).toInt();
    m_NonThemeStyle = bag.read(stored::NonThemeStyle, 5).toInt();
    m_enabled = bag.read(stored::Enabled, true).toBool();
    // m_enabled decides how the button is drawn, the widget's own flag whether it gets input, so
    // both are set. The base method is called to avoid the notice and repaint of setenabled.
    QWidget::setEnabled(m_enabled);
    m_ShowFocus = bag.read(stored::ShowFocus, false).toBool();
    m_UseCustomColors = bag.read(stored::UseCustomColors, false).toBool();
    m_BackColor = bag.read(stored::BackColor, ui::sysColor(Sys::BtnFace)).toUInt();
    m_HighlightColor = bag.read(stored::HighlightColor, ui::sysColor(Sys::Highlight)).toUInt();
    m_FontColor = bag.read(stored::FontColor, ui::sysColor(Sys::BtnText)).toUInt();
    m_FontHighlightColor = bag.read(stored::FontHighlightColor, ui::sysColor(Sys::BtnText)).toUInt();
    // The host keeps the text for its own tooltip; the button holds it too.
    setHostToolTip(bag.read(stored::ToolTipText, m_ToolTipText).toString());
    m_ToolTipText = bag.read(stored::ToolTipText, QString()).toString();
    m_ToolTipTitle = bag.read(stored::ToolTipTitle, QString()).toString();
    m_ToolTipIcon = bag.read(stored::ToolTipIcon, 0).toInt();
    m_ToolTipType = bag.read(stored::ToolTipType, 1).toInt();
    m_ToolTipBackColor = bag.read(stored::ToolTipBackColor, ui::sysColor(Sys::InfoBk)).toUInt();
    m_ToolTipForeColor = bag.read(stored::ToolTipForeColor, ui::sysColor(Sys::InfoText)).toUInt();
    QWidget::setFont(bag.read(stored::Font, font()).value<QFont>());
    m_ButtonType = bag.read(stored::ButtonType, 0).toInt();
    m_Value = bag.read(stored::Value, false).toBool();
    m_UseMaskColor = bag.read(stored::UseMaskColor, false).toBool();
    m_MaskColor = bag.read(stored::MaskColor, kStoredMaskColor).toUInt();
    const int pointer = bag.read(stored::MousePointer, 0).toInt();
    m_MousePointer = short(pointer);
    if (pointer == 0)
        unsetCursor();
    else
        setCursor(cursorShape(pointer));
    m_RoundedBordersByTheme = bag.read(stored::RoundedBordersByTheme, true).toBool();
    m_RightToLeft = bag.read(stored::RightToLeft, 0).toInt();
    // The caption is known by now, so its access key can be registered.
    updateAccessKey();

    if (m_ambientUserMode) {
        // Qt reports the pointer entering and leaving on every platform.
        m_bTrackMouse = true;
        m_bTrackUser32 = true;
        // Must come before the loop, because zHookMessage ignores messages while the window is not
        // hooked.
        zHookWindow();
        for (quint32 msg : {kMouseMove, kMouseLeave, kThemeChanged, kSysColorChange})
            zHookMessage(msg);
        // Without tracking, Qt sends mouse moves only while a button is held down.
        setMouseTracking(true);
    }
    // Comes last, as the layout depends on the font, caption, style and alignments read above.
    resizeHandler();
}

// The third argument of write is the default that ReadProperties assumes for the same key; change
// the two together.
void isButton::WriteProperties(ui::PropertyBag& bag) const
{
    bag.writeAlways(stored::Icon, QVariant::fromValue(m_Icon));
    bag.write(stored::Style, m_Style, 3);
    bag.write(stored::Caption, m_Caption, QString());
    bag.write(stored::IconSize, m_IconSize, 16);
    bag.write(stored::IconAlign, m_IconAlign, 1);
    bag.write(stored::CaptionAlign, m_CaptionAlign, 0);
    bag.write(stored::NonThemeStyle, m_NonThemeStyle, 5);
    bag.write(stored::Enabled, m_enabled, true);
    bag.write(stored::ShowFocus, m_ShowFocus, false);
    bag.write(stored::UseCustomColors, m_UseCustomColors, false);
    bag.write(stored::BackColor, m_BackColor, ui::sysColor(Sys::BtnFace));
    bag.write(stored::HighlightColor, m_HighlightColor, ui::sysColor(Sys::Highlight));
    bag.write(stored::FontColor, m_FontColor, ui::sysColor(Sys::BtnText));
    bag.write(stored::FontHighlightColor, m_FontHighlightColor, ui::sysColor(Sys::BtnText));
    bag.write(stored::ToolTipText, m_ToolTipText, hostToolTip());
    bag.writeAlways(stored::ToolTipTitle, m_ToolTipTitle);
    bag.writeAlways(stored::ToolTipIcon, m_ToolTipIcon);
    bag.writeAlways(stored::ToolTipType, m_ToolTipType);
    bag.write(stored::ToolTipBackColor, m_ToolTipBackColor, ui::sysColor(Sys::InfoBk));
    bag.write(stored::ToolTipForeColor, m_ToolTipForeColor, ui::sysColor(Sys::InfoText));
    bag.writeAlways(stored::Font, font());
    bag.write(stored::ButtonType, m_ButtonType, 0);
    bag.write(stored::Value, m_Value, false);
    bag.write(stored::MaskColor, m_MaskColor, kStoredMaskColor);
    bag.write(stored::UseMaskColor, m_UseMaskColor, false);
    bag.write(stored::MousePointer, int(m_MousePointer), 0);
    bag.write(stored::RoundedBordersByTheme, m_RoundedBordersByTheme, true);
    bag.write(stored::RightToLeft, int(m_RightToLeft), 0);
}

// ---- hover hooks ----

void isButton::zHookWindow() { m_hooked = true; }

// A message hooked twice is kept once. Before zHookWindow the call has no effect.
void isButton::zHookMessage(quint32 uMsg)
{
    if (m_hooked && !m_hookMessages.contains(uMsg))
        m_hookMessages.push_back(uMsg);
}

// From here on deliver drops whatever it is given.
void isButton::zUnhookAll()
{
    m_hookMessages.clear();
    m_hooked = false;
}

// The gate for hover and theme messages. The call is direct, so the slots of MouseEnter and
// MouseLeave have run by the time it returns and the button may be gone; callers that go on need
// their own QPointer. Only uMsg is used by the receiver, the other arguments are fillers.
void isButton::deliver(quint32 uMsg)
{
    if (!m_hooked || !m_hookMessages.contains(uMsg))
        return;
    bool handled = false;
    qint32 ret = 0;
    qintptr wnd = qintptr(this);
    qintptr wParam = 0;
    qintptr lParam = 0;
    zSubclass_Proc(false, handled, ret, wnd, uMsg, wParam, lParam);
}

void isButton::zSubclass_Proc(bool, bool&, qint32&, qintptr&, quint32& uMsg, qintptr&, qintptr&)
{
    QPointer<isButton> self(this);
    switch (uMsg) {
    case kSysColorChange:
    case kThemeChanged: Refresh(); break;
    case kMouseMove:
        // Each mouse move arrives here, but only the first of a hover gets past this test, so
        // MouseEnter is emitted once.
        if (m_bHovering)
            break;
        m_bHovering = true;
        m_State = 2;
        Refresh();
        emit MouseEnter();
        // A slot of MouseEnter may have destroyed the button.
        if (self)
            CreateToolTip();
        break;
    case kMouseLeave:
        // The fields, tooltip and picture are settled before the signal, so nothing touches the
        // button after a slot may have destroyed it.
        m_bHovering = false;
        m_State = 1;
        RemoveToolTip();
        Refresh();
        emit MouseLeave();
        break;
    default: break;
    }
}

// ---- painting ----

void isButton::Refresh()
{
    // Counts the calls, including those that return early because the button is not shown.
    ++m_refreshCount;
    ui::fitCanvas(m_canvas, width(), height(), this);
    ui::Raster(m_canvas).clear(ui::resolveColor(m_surfaceBack));
    // The base margin; paintBody raises it for styles 7 to 10. paintIcon uses the result in the
    // same pass, layoutCaption at the next layout.
    m_lIconMargin = 3;
    // Until the button is shown the canvas is only cleared; showEvent then draws it in full.
    if (!m_bShown) {
        update();
        return;
    }
    // The order of these three tests is a ranking: design mode shows the hot look except in style
    // 5, a toggle button that is on overrides that with the pressed look, and a disabled button
    // overrides both.
    if (!m_ambientUserMode && m_Style != 5)
        m_State = 2;
    if (m_ButtonType == 1 && m_Value)
        m_State = 3;
    if (!m_enabled) {
        m_State = 4;
        m_surfaceBack = ui::systemColor(Sys::BtnFace);
        ui::Raster(m_canvas).clear(ui::sysColor(Sys::BtnFace));
    }
    paintBody(m_State);
    paintIcon();
    // Over the picture, which may reach the ring's place.
    if (showsFocusMark() && m_enabled) {
        ButtonCanvas c{m_canvas, m_surfaceBack};
        c.w = width();
        c.h = height();
        ButtonPainters::paintFocusMark(c);
    }
    // Drawn last, so the caption lies over the icon and the focus mark.
    DrawCaption();
    update();
}

// Receives m_State itself, not a copy. Runs before the icon is drawn because it also settles
// m_lIconMargin.
void isButton::paintBody(int& state)
{
    ButtonCanvas c{m_canvas, m_surfaceBack};
    c.w = width();
    c.h = height();
    c.state = state;
    c.focused = m_bFocused;
    c.showFocus = m_ShowFocus;
    c.isDefault = m_displayAsDefault;
    c.useCustomColors = m_UseCustomColors;
    c.backColor = m_BackColor;
    c.highlightColor = m_HighlightColor;
    using namespace ButtonPainters;
    switch (m_Style) {
    case 0: paintClassic(c); break;
    case 1: paintThinBorder(c); break;
    case 2: paintFlat(c); break;
    case 3: paintEtched(c); break;
    case 4: paintHighlightBox(c); break;
    case 5:
        if (m_UseCustomColors)
            PaintStyle5Custom(c, state);
        else
            PaintStyle5(c, state);
        break;
    case 6: {
        c.background(ui::systemColor(Sys::BtnFace));
        // The focus changes the themed look only of an otherwise normal button, which is then
        // drawn as state 5; hot, pressed and disabled keep 2, 3 and 4.
        const int themeState = (state == 1 && m_bFocused) ? 5 : state;
        // Without a visual style the button turns into its non-theme style for good.
        if (!DrawThemeButton(1, themeState))
            m_Style = m_NonThemeStyle;
        break;
    }
    case 7: PaintStyle7(c); m_lIconMargin = 4; break;
    case 8: PaintStyle8(c); m_lIconMargin = 4; break;
    case 9: PaintStyle9(c); m_lIconMargin = 6; break;
    case 10: PaintStyle10(c); m_lIconMargin = 7; break;
    default: break;
    }
}

// Returns false without a theme or when the drawing fails, and paintBody then falls back to
// m_NonThemeStyle.
bool isButton::DrawThemeButton(int part, int state)
{
    Q_UNUSED(part); // the push-button part
    if (!ui::theme::available())
        return false;
    if (m_RoundedBordersByTheme) {
        // Asks for the shape of a button one pixel larger on each side than the client area.
        const ui::PixelRect grown{m_rcClient.left - 1, m_rcClient.top - 1, m_rcClient.right + 1, m_rcClient.bottom + 1};
        const QRegion region = ui::theme::pushButtonRegion(grown, state, this);
        // If the theme gives no shape, the mask from ApplyRegion stays in force.
        if (!region.isEmpty()) {
            m_hRegion = region;
            setMask(region);
        }
    }
    return ui::theme::drawPushButton(m_canvas, m_rcClient, state, this);
}

// Works out the icon's top left corner, moves it according to the state and draws it. On a 100 x
// 30 button with a 16-pixel icon, margin 3 and alignment 2, x is 100 - 16 - 3 = 81 and y is (30 -
// 16) / 2 = 7. An alignment not listed leaves the icon at 0, 0.
void isButton::paintIcon()
{
    if (!m_Icon.hasImage())
        return;
    // Kept as doubles so that halves survive until roundCoord; integer division would cut them off
    // first.
    const double w = width();
    const double h = height();
    const double s = m_IconSize;
    const double m = m_lIconMargin;
    double fx = 0;
    double fy = 0;
    switch (m_IconAlign) {
    case 0: fx = (w - s) / 2; fy = (h - s) / 2; break;
    case 1: fx = m; fy = (h - s) / 2; break;
    case 2: fx = w - s - m; fy = (h - s) / 2; break;
    case 3: fx = (w - s) / 2; fy = m; break;
    case 4: fx = (w - s) / 2; fy = h - s - m; break;
    default: break;
    }
    int x = roundCoord(fx);
    int y = roundCoord(fy);
    const int is = m_IconSize;
    using namespace ButtonPictures;
    // A pressed button moves its icon one pixel right and down, so it seems to sink. The caption
    // does not move.
    if (m_State == 3) {
        ++x;
        ++y;
    } else if (m_State == 2 && m_Style == 4) {
        // The hot icon is lifted over a grey shadow.
        if (m_UseMaskColor) {
            // With x at 10, the grey copy goes to 11, a coloured one to 9 and the final one, drawn
            // below, to 8.
            PaintPictureEx(m_canvas, x + 1, y + 1, is, is, m_Icon, true, m_MaskColor, ui::rgb(128, 128, 128), false,
                           false, false);
            PaintPictureEx(m_canvas, x - 1, y - 1, is, is, m_Icon, true, m_MaskColor, -1, false, false, false);
        } else {
            drawStretched(m_canvas, m_Icon, x, y, is, is);
            ui::Raster r(m_canvas);
            // Works on the canvas after the icon was drawn: pixel (1, 1) serves as the background
            // colour, and what differs from it in the icon's square turns grey.
            r.recolorUnlike({x, y, x + is + 1, y + is + 1}, r.pixel(1, 1), ui::rgb(128, 128, 128));
        }
        // The icon itself is drawn by the code below, two pixels up and left, so the grey shows at
        // its lower right.
        x -= 2;
        y -= 2;
    }
    if (m_UseMaskColor)
        PaintPictureEx(m_canvas, x, y, is, is, m_Icon, true, m_MaskColor, -1, false, !m_enabled, false);
    else if (m_enabled)
        drawStretched(m_canvas, m_Icon, x, y, is, is);
    else
        PaintIconGrayscale(&m_canvas, &m_Icon, x, y, is, is);
}

void isButton::DrawCaption()
{
    Color color;
    // Disabled comes first, so custom colours never hide that the button is off. Of the two custom
    // colours, the plain one is for state 1 and the highlight one for both hot and pressed.
    if (m_State == 4)
        color = ui::resolveColor(ui::systemColor(Sys::GrayText));
    else if (m_UseCustomColors)
        color = ui::resolveColor(m_State == 1 ? m_FontColor : m_FontHighlightColor);
    else
        color = ui::sysColor(Sys::BtnText);
    // Uses the rectangle and format left by the last layoutCaption, which therefore has to run
    // when the text or the size changes.
    ui::drawText(m_canvas, font(), m_Caption, m_rcCaption, m_lCaptionFormat, color);
}

bool isButton::PaintIconGrayscale(QImage* Dest_hDC, const ui::Picture* hIcon, int Dest_X, int Dest_Y, int Dest_Height,
                                  int Dest_Width)
{
    return ButtonPictures::PaintIconGrayscale(Dest_hDC, hIcon, Dest_X, Dest_Y, Dest_Height, Dest_Width);
}

// ---- geometry ----

void isButton::resizeHandler()
{
    // The resize below can bring resizeEvent back here. The flag makes that inner call return, and
    // the outer one goes on with the final size.
    if (m_inResize)
        return;
    m_inResize = true;
    if (width() < kMinSizePx || height() < kMinSizePx)
        resize(std::max(width(), kMinSizePx), std::max(height(), kMinSizePx));
    // Caption rectangle and mask come before Refresh: the caption is drawn into the one, and a
    // themed button may replace the other while painting.
    layoutCaption();
    ApplyRegion();
    m_inResize = false;
    Refresh();
}

// Measures the caption inside a 4-pixel inset, then places a box for it by alignment. For
// alignment 0 with W 100, H 31 and measured edges 4, 4, 44, 17, the box runs from (100 - 44 - 4) /
// 2 = 26 to (100 + 44 - 4) / 2 = 70 across, and from (31 - 17 - 4) / 2 + 3 = 8 to (31 + 17 - 4) /
// 2 = 22 down.
void isButton::layoutCaption()
{
    const int W = width();
    const int H = height();
    // Also the area that DrawThemeButton fills.
    m_rcClient = {0, 0, W, H};
    m_rcCaption = {4, 4, W - 4, H - 4};
    const int rtl = m_RightToLeft != 0 ? ui::TextFlag::RtlReading : 0;
    const ui::PixelRect r = ui::measureText(font(), m_Caption, m_rcCaption, 0x410 | rtl);
    const double L = r.left;
    const double T = r.top;
    const double R = r.right;
    const double B = r.bottom;
    // The margin left by the last Refresh, so after a change of style the first layout still works
    // with the old one.
    const double G = m_lIconMargin;
    switch (m_CaptionAlign) {
    case 0:
        m_rcCaption = {roundCoord((W - R - L) / 2), roundCoord((H - B - T) / 2) + 3, roundCoord((W + R - L) / 2),
                       roundCoord((H + B - T) / 2)};
        m_lCaptionFormat = 0x15;
        break;
    case 1:
        m_rcCaption = {int(G), roundCoord((H - B - T) / 2) + 3, int(R + G), roundCoord((H + B - T) / 2)};
        m_lCaptionFormat = 0x14;
        break;
    case 2:
        m_rcCaption = {int(W - R - L - G), roundCoord((H - B - T) / 2) + 3, int(W - L - G), roundCoord((H + B - T) / 2)};
        m_lCaptionFormat = 0x16;
        break;
    case 3:
        m_rcCaption = {roundCoord((W - R - L) / 2), roundCoord(G / 2), roundCoord((W + R - L) / 2),
                       roundCoord(G / 2 + (B - T))};
        m_lCaptionFormat = 0x11;
        break;
    case 4:
        m_rcCaption = {roundCoord((W - R - L) / 2), roundCoord(H - (B - T) - G / 2), roundCoord((W + R - L) / 2),
                       roundCoord(H - G / 2)};
        m_lCaptionFormat = 0x19;
        break;
    // An unknown alignment keeps the 4-pixel inset as its rectangle and the format it had before.
    default: break;
    }
    // Added after the switch, because each listed alignment assigns the format afresh.
    m_lCaptionFormat |= rtl;
}

// Shapes the widget by style. Qt neither paints outside the mask nor takes the mouse there, so a
// cut corner belongs to whatever lies behind the button. For style 6 this is the full rectangle,
// which DrawThemeButton may then replace by the theme's shape.
void isButton::ApplyRegion()
{
    const int w = width();
    const int h = height();
    QRegion region;
    switch (m_Style) {
    case 5:
    case 7:
        // Takes 1 pixel off each top corner and 2 off each bottom one. The points are edges, not
        // pixels, hence w and h and not w - 1 and h - 1 on the far sides.
        region = ui::polygonRegion({{0, 1}, {1, 0}, {w - 1, 0}, {w, 1}, {w, h - 2}, {w - 2, h}, {2, h}, {0, h - 2}});
        break;
    case 8:
    case 9:
        region = ui::polygonRegion({{0, 2}, {2, 0}, {w - 3, 0}, {w, 3}, {w, h - 3}, {w - 3, h}, {4, h}, {0, h - 4}});
        break;
    case 10:
        // Covers exactly the button's pixels, corners rounded by 18 x 18 ellipses.
        region = ui::roundRectRegion({0, 0, w, h}, 18, 18);
        break;
    default: region = QRegion(0, 0, w, h); break;
    }
    m_hRegion = region;
    setMask(region);
}

// ---- events ----

bool isButton::event(QEvent* e)
{
    if (e->type() == QEvent::Shortcut) {
        auto* se = static_cast<QShortcutEvent*>(e);
        // Only the shortcut that updateAccessKey registered counts; 0 means that there is none.
        if (m_accessKeyId != 0 && se->shortcutId() == m_accessKeyId) {
            AccessKeyPress();
            return true;
        }
    } else if (e->type() == QEvent::WindowBlocked && m_bHovering) {
        // A modal window over ours has the pointer now, and no leave comes for it: without this
        // the button would stay hot beside the next hot one.
        QPointer<isButton> self(this);
        deliver(kMouseLeave);
        if (!self)
            return true;
    } else if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // QWidget::event uses these keys to move the focus and may never call keyPressEvent for
        // them, so they are caught here, before the base class.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            QPointer<isButton> self(this);
            emit MouseLeave();
            if (!self)
                return true;
        }
    }
    return QWidget::event(e);
}

void isButton::paintEvent(QPaintEvent*)
{
    // The picture is drawn by Refresh at every change; a paint only shows it, unless the button
    // has moved to a screen of another device pixel ratio since.
    if (m_canvas.devicePixelRatio() != ui::canvasRatio(this))
        Refresh();
    QPainter p(this);
    p.drawImage(0, 0, m_canvas);
}

void isButton::resizeEvent(QResizeEvent*) { resizeHandler(); }

void isButton::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Set before resizeHandler, because Refresh draws only when the button counts as shown.
    m_bShown = true;
    resizeHandler();
    Refresh();
}

void isButton::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    m_bShown = false;
    // The host gets its tooltip text back; no tooltip window outlives the hover.
    RemoveToolTip();
}

// Only button code 1 presses the button; the click itself waits for the release.
void isButton::pressHandler(int button)
{
    if (button != 1)
        return;
    m_State = 3;
    Refresh();
}

void isButton::mousePressEvent(QMouseEvent* e)
{
    // A press on the button says the pointer is over it, though no enter may have come: once a
    // modal window over ours has closed, a Wayland compositor sends none while the pointer stays
    // where it was, and the click would be lost until the pointer moved.
    QPointer<isButton> self(this);
    if (!m_bHovering && rect().contains(e->position().toPoint()))
        deliver(kMouseMove);
    if (!self)
        return;
    // Under the mouse the button looks as a clicked one, without the keyboard's mark.
    const bool hadMark = showsFocusMark();
    m_keyboardFocus = false;
    ui::notePress(false);
    const int button = ui::mouseButtonCode(e->button());
    // For button 1 pressHandler repaints anyway; another button needs its own repaint to take the
    // focus mark away.
    if (hadMark && button != 1)
        Refresh();
    pressHandler(button);
}

// Finishes a press. For a push button Click is emitted first, and only while the pointer still
// hovers; SurfaceClick follows if the release was inside. m_Value is flipped by SurfaceClick, not
// here.
void isButton::mouseReleaseEvent(QMouseEvent* e)
{
    const int b = ui::mouseButtonCode(e->button());
    const bool inside = rect().contains(e->position().toPoint());
    QPointer<isButton> self(this);
    // A toggle button about to be switched on stays drawn as pressed; Click is emitted only in the
    // other branch.
    if (b == 1 && m_ButtonType == 1 && !m_Value) {
        m_State = 3;
        Refresh();
    } else if (b == 1) {
        m_State = 2;
        // Lets waiting events run before the click. They may destroy the button, hence the check
        // that follows.
        QCoreApplication::processEvents();
        if (!self)
            return;
        // Qt gives the leave of a pointer released outside only after the release; it counts now.
        if (!inside && m_bHovering)
            deliver(kMouseLeave);
        // After a leave delivered just above, this is false and the click is dropped: pressing,
        // dragging off and releasing does nothing.
        if (m_bHovering) {
            emit Click();
            if (!self)
                return;
        }
        Refresh();
    }
    // Must be stored before SurfaceClick, which ignores everything but code 1.
    m_lLastButton = b;
    // The click notification follows a release over the button (not the one after a double click).
    const bool afterDouble = m_afterDoubleClick;
    // Qt sends press, release, double click, release. The flag makes the second release skip
    // SurfaceClick once, so a double click flips a toggle button one time, not two.
    m_afterDoubleClick = false;
    if (inside && !afterDouble)
        SurfaceClick();
}

void isButton::mouseDoubleClickEvent(QMouseEvent*)
{
    // A double click comes in place of the second press, so the pressed look has to be drawn from
    // here. m_lLastButton still holds the button of the release before it.
    m_afterDoubleClick = true;
    if (m_lLastButton == 1)
        pressHandler(1);
}

// Costs little for repeated moves, since zSubclass_Proc leaves at once while the button is already
// hot.
void isButton::mouseMoveEvent(QMouseEvent*) { deliver(kMouseMove); }

void isButton::enterEvent(QEnterEvent*) { deliver(kMouseMove); }

void isButton::leaveEvent(QEvent*)
{
    // One leave notice per hover.
    if (m_bHovering)
        deliver(kMouseLeave);
}

void isButton::keyPressEvent(QKeyEvent* e)
{
    // Recorded first, so that the question about the focus mark below is asked after the key press
    // is known.
    ui::notePress(true);
    // A key pressed on a clicked button shows its mark, as on every control.
    if (!m_keyboardFocus && ui::focusMarkShows(this)) {
        m_keyboardFocus = true;
        Refresh();
    }
    switch (e->key()) {
    case Qt::Key_Space:
        // Space only shows the pressed look; keyReleaseEvent does the click.
        m_State = 3;
        Refresh();
        break;
    // The arrows move the focus to the next or previous widget, as Tab and Shift+Tab do.
    case Qt::Key_Right:
    case Qt::Key_Down: focusNextPrevChild(true); break;
    case Qt::Key_Left:
    case Qt::Key_Up: focusNextPrevChild(false); break;
    default: QWidget::keyPressEvent(e); break;
    }
}

void isButton::keyReleaseEvent(QKeyEvent* e)
{
    // A held key sends releases marked as repeats. Skipping them makes one long press a single
    // click.
    if (e->key() != Qt::Key_Space || e->isAutoRepeat()) {
        QWidget::keyReleaseEvent(e);
        return;
    }
    press();
}

// The click without a mouse. Here SurfaceClick comes before Click, so a slot already reads the new
// m_Value of a toggle button; the pointer's position does not matter.
void isButton::press()
{
    if (!isEnabled())
        return;
    QPointer<isButton> self(this);
    // SurfaceClick returns at once unless the last button was 1.
    m_lLastButton = 1;
    SurfaceClick();
    emit Click();
    if (!self)
        return;
    // Back to normal; for a toggle button that is on, Refresh turns it into pressed again.
    m_State = 1;
    Refresh();
}

void isButton::focusInEvent(QFocusEvent* e)
{
    m_bFocused = true;
    // m_bFocused is set by any focus and goes to the style painters; this flag records whether the
    // focus came from the keyboard.
    m_keyboardFocus = ui::focusFromKeyboard(e->reason());
    Refresh();
}

void isButton::focusOutEvent(QFocusEvent*)
{
    m_bFocused = false;
    m_keyboardFocus = false;
    Refresh();
}

// Palette and style changes arrive here even while the button is being built. deliver drops them
// until ReadProperties has hooked the messages, so no repaint starts too early.
void isButton::changeEvent(QEvent* e)
{
    switch (e->type()) {
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange: deliver(kSysColorChange); break;
    case QEvent::StyleChange:
    case QEvent::ThemeChange: deliver(kThemeChanged); break;
    default: break;
    }
    QWidget::changeEvent(e);
}

// What follows a completed click: a toggle button flips its value, then the button goes back to
// its resting look. Callers without a mouse set m_lLastButton to 1 first.
void isButton::SurfaceClick()
{
    if (m_lLastButton != 1)
        return;
    if (m_ButtonType == 1) {
        m_Value = !m_Value;
        // Told after the flip, so a client that asks back gets the new value.
        ui::tellCheckedChanged(this);
    }
    // Hot only while the pointer is still over it: a modal window opened by the click took it.
    m_State = m_bHovering ? 2 : 1;
    Refresh();
}

void isButton::AccessKeyPress()
{
    m_lLastButton = 1;
    SurfaceClick();
    m_State = 1;
}

// Runs at each change of caption. The old key is released first, or it would go on working beside
// the new one. "&Save" gives Alt+S; a caption without a mnemonic leaves the id at 0.
void isButton::updateAccessKey()
{
    if (m_accessKeyId != 0)
        releaseShortcut(m_accessKeyId);
    m_accessKeyId = 0;
    const QKeySequence seq = QKeySequence::mnemonic(m_Caption);
    if (!seq.isEmpty())
        m_accessKeyId = grabShortcut(seq);
}

// Changes how Refresh picks the state; it hooks no messages, since ReadProperties does that with
// the mode it finds.
void isButton::setAmbientUserMode(bool runMode)
{
    m_ambientUserMode = runMode;
    Refresh();
}

void isButton::setDisplayAsDefault(bool isDefault)
{
    m_displayAsDefault = isDefault;
    Refresh();
}

// ---- tooltip ----

ui::TooltipWindow* isButton::tooltipWindow() const { return m_hTooltip.data(); }

// Moves the text from the host into the button's own tooltip window. The host's copy is emptied so
// that its plain tooltip does not appear beside this one; RemoveToolTip puts it back.
void isButton::CreateToolTip()
{
    m_ToolTipText = hostToolTip();
    setHostToolTip(QString());
    delete m_hTooltip.data(); // one tooltip window at a time
    ui::TooltipOptions o;
    o.text = m_ToolTipText;
    o.title = m_ToolTipTitle;
    o.icon = m_ToolTipIcon;
    o.balloon = m_ToolTipType == 1;
    // An icon alone is enough for the title row, even without a title.
    o.showTitle = !m_ToolTipTitle.isEmpty() || m_ToolTipIcon != 0;
    // A colour of 0 is passed on as it is; other values are resolved first.
    o.foreColor = m_ToolTipForeColor != 0 ? ui::resolveColor(m_ToolTipForeColor) : 0;
    o.backColor = m_ToolTipBackColor != 0 ? ui::resolveColor(m_ToolTipBackColor) : 0;
    m_hTooltip = new ui::TooltipWindow(this, o);
}

void isButton::RemoveToolTip()
{
    // Writes the stored text to the host even when no tooltip is open, as hideEvent may call this
    // without a hover. So m_ToolTipText has to be current outside a hover too.
    setHostToolTip(m_ToolTipText);
    // Harmless when the window is already gone: the pointer is then null.
    delete m_hTooltip.data();
}

// ---- properties ----

void isButton::setStyle(int NewStyle)
{
    m_Style = NewStyle;
    notice(QStringLiteral("Style"));
    // Twice: the second layout uses the icon margin of the new style.
    resizeHandler();
    Refresh();
    resizeHandler();
    Refresh();
}

void isButton::setCaption(const QString& NewCaption)
{
    m_Caption = NewCaption;
    // The access key is part of the caption, so it is renewed with it; the text's size changes
    // too, hence the new layout.
    updateAccessKey();
    notice(QStringLiteral("Caption"));
    resizeHandler();
    Refresh();
}

void isButton::setIcon(const ui::Picture& NewIcon)
{
    m_Icon = NewIcon;
    notice(QStringLiteral("Icon"));
    resizeHandler();
    Refresh();
}

void isButton::setIconAlign(int NewIconAlign)
{
    m_IconAlign = NewIconAlign;
    notice(QStringLiteral("IconAlign"));
    resizeHandler();
    Refresh();
}

void isButton::setIconSize(short NewIconSize)
{
    m_IconSize = NewIconSize;
    notice(QStringLiteral("IconSize"));
    resizeHandler();
    Refresh();
}

void isButton::setCaptionAlign(int NewCaptionAlign)
{
    m_CaptionAlign = NewCaptionAlign;
    notice(QStringLiteral("CaptionAlign"));
    resizeHandler();
    Refresh();
}

void isButton::setNonThemeStyle(int NewNonThemeStyle)
{
    // Has no effect on the current style; it is what a button of style 6 turns into when no theme
    // can draw it.
    m_NonThemeStyle = NewNonThemeStyle;
    notice(QStringLiteral("NonThemeStyle"));
    resizeHandler();
    Refresh();
}

void isButton::setenabled(bool bEnabled)
{
    m_enabled = bEnabled;
    // Refresh sets state 4 for a disabled button but never takes it back, so without this reset a
    // button enabled again would still be drawn with a grey caption.
    m_State = 1;
    Refresh();
    notice(QStringLiteral("Enabled"));
    QWidget::setEnabled(bEnabled);
}

void isButton::setShowFocus(bool bShowFocus)
{
    m_ShowFocus = bShowFocus;
    notice(QStringLiteral("ShowFocus"));
    Refresh();
}

// The counterpart of Design::withLook for a button that already exists. Each setter gives its own
// notice and repaints; the colours come before the style, so the new style is drawn with them from
// the start.
void isButton::setLook(const Look& look)
{
    setUseCustomColors(true);
    setBackColor(look.BackColor);
    setHighlightColor(look.HighlightColor);
    setFontColor(look.FontColor);
    setFontHighlightColor(look.FontHighlightColor);
    setStyle(look.Style);
    setNonThemeStyle(look.NonThemeStyle);
}

void isButton::setUseCustomColors(bool bUseCustomColors)
{
    m_UseCustomColors = bUseCustomColors;
    notice(QStringLiteral("UseCustomColors"));
    Refresh();
}

void isButton::setBackColor(Color lBackColor)
{
    m_BackColor = lBackColor;
    notice(QStringLiteral("BackColor"));
    Refresh();
}

void isButton::setHighlightColor(Color lHighlightColor)
{
    m_HighlightColor = lHighlightColor;
    notice(QStringLiteral("HighlightColor"));
    Refresh();
}

void isButton::setFontColor(Color lFontColor)
{
    m_FontColor = lFontColor;
    notice(QStringLiteral("FontColor"));
    Refresh();
}

void isButton::setFontHighlightColor(Color lFontHighlightColor)
{
    m_FontHighlightColor = lFontHighlightColor;
    notice(QStringLiteral("FontHighlightColor"));
    Refresh();
}

void isButton::setToolTipText(const QString& sToolTipText)
{
    // The value set is kept: it goes to the tooltip shown now, or else back to the host.
    m_ToolTipText = sToolTipText;
    if (m_hTooltip)
        m_hTooltip->setText(sToolTipText);
    else
        setHostToolTip(sToolTipText);
    notice(QStringLiteral("ToolTipText"));
    Refresh();
}

void isButton::setToolTipTitle(const QString& sTooltipTitle)
{
    // Title, icon, type and colours are read when CreateToolTip builds the window, so a tooltip
    // that is already open keeps its old ones until the next hover.
    m_ToolTipTitle = sTooltipTitle;
    notice(QStringLiteral("TooltipTitle"));
    Refresh();
}

void isButton::setToolTipIcon(int lTooltipIcon)
{
    m_ToolTipIcon = lTooltipIcon;
    notice(QStringLiteral("TooltipIcon"));
    Refresh();
}

void isButton::setToolTipType(int lNewTTType)
{
    m_ToolTipType = lNewTTType;
    notice(QStringLiteral("ToolTipType"));
    Refresh();
}

void isButton::setToolTipBackColor(Color lToolTipBackColor)
{
    m_ToolTipBackColor = lToolTipBackColor;
    notice(QStringLiteral("ToolTipBackColor"));
    Refresh();
}

void isButton::setToolTipForeColor(Color lToolTipForeColor)
{
    m_ToolTipForeColor = lToolTipForeColor;
    notice(QStringLiteral("ToolTipForeColor"));
    Refresh();
}

void isButton::setFont(const QFont& newFont)
{
    QWidget::setFont(newFont);
    Refresh();
    notice(QStringLiteral("Font"));
}

void isButton::setButtonType(int newType)
{
    // Type 1 is the toggle button; with another type m_Value is kept but not drawn.
    m_ButtonType = newType;
    notice(QStringLiteral("ButtonType"));
    Refresh();
}

void isButton::setMousePointer(int lCursor)
{
    // A code out of range is dropped whole: cursor, stored value and notice stay as they were.
    if (lCursor < -32768 || lCursor > 32767)
        return; // the surface holds a 16-bit value
    m_MousePointer = short(lCursor);
    if (lCursor == 0)
        unsetCursor();
    else
        setCursor(cursorShape(lCursor));
    notice(QStringLiteral("MousePointer"));
}

void isButton::setValue(bool newValue)
{
    // Compared before the assignment, so that assistive technologies hear only of a real change,
    // and only on a toggle button. No Click is emitted for a value set from code.
    const bool changed = m_Value != newValue;
    m_Value = newValue;
    if (changed && m_ButtonType == 1)
        ui::tellCheckedChanged(this);
    notice(QStringLiteral("Value"));
    Refresh();
}

void isButton::setMaskColor(Color newValue)
{
    // Used by paintIcon only while m_UseMaskColor is on.
    m_MaskColor = newValue;
    notice(QStringLiteral("MaskColor"));
    Refresh();
}

void isButton::setUseMaskColor(bool newValue)
{
    m_UseMaskColor = newValue;
    notice(QStringLiteral("UseMaskColor"));
    Refresh();
}

void isButton::setRoundedBordersByTheme(bool newValue)
{
    // Read by DrawThemeButton, so it matters only for style 6.
    m_RoundedBordersByTheme = newValue;
    notice(QStringLiteral("RoundedBordersByTheme"));
    Refresh();
}

void isButton::setRightToLeft(bool newValue)
{
    // Takes effect at the next caption layout.
    m_RightToLeft = newValue ? 1 : 0;
    notice(QStringLiteral("bRTLText"));
    Refresh();
}

QString isButton::Version() const { return QStringLiteral("3.6.2"); }

// Returns 33 when the desktop took the link, and 0 when the scheme was refused or the opening
// failed. A file address, for one, gives 0 without reaching the desktop.
int isButton::OpenLink(const QString& sLink)
{
    // Only web and mail addresses are handed on; nothing else may be started from here.
    const QUrl url(sLink.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
                           scheme != QLatin1String("mailto")))
        return 0;
    return QDesktopServices::openUrl(url) ? 33 : 0;
}

void isButton::About()
{
    // The panel's own flags plus a caption, a frame and a minimize box, always on top.
    m_About->setWindowFlags(Qt::WindowFlags(m_lAboutStyle) | Qt::Window | Qt::CustomizeWindowHint |
                            Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowStaysOnTopHint);
    m_About->setWindowTitle(QStringLiteral("About isButton ") + Version());
    // Needed at each call, even with the panel already open, because setWindowFlags hides the
    // widget.
    m_About->show();
    m_About->raise();
}
