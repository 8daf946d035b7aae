#pragma once
#include "ui/look/Colors.h"
#include "ui/look/Picture.h"
#include "ui/widgets/PropertyBag.h"
#include "ui/style/Raster.h"

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QVector>
#include <QWidget>
#include <optional>

class ButtonAboutPanel;
namespace ui {
class TooltipWindow;
}

// The owner-drawn push and check button that every window hosts. It has no picture of its own:
// every change of state, property, size, focus, theme or colours repaints it from scratch into
// its surface image (pixels in 0xBBGGRR colours), which the widget then shows.
//
// Two ways to make one, as for a control placed on a window's design:
// - isButton(design, host, name) or isButton(bag, host, name): read from stored properties (the
//   windows fill a Design). In run mode it tracks the pointer: it turns hot, raises
//   MouseEnter/MouseLeave, shows its own tooltip and raises Click from the mouse.
// - isButton(host, name): a new button with its first values. It does not track the pointer,
//   so it raises Click from the keyboard only.
class isButton : public QWidget {
    Q_OBJECT
public:
    // A face and the custom colours it is drawn in, shared by the buttons of several windows.
    struct Look {
        int Style;
        int NonThemeStyle;
        ui::Color BackColor;
        ui::Color HighlightColor;
        ui::Color FontColor;
        ui::Color FontHighlightColor;
    };
    // The program's dark buttons: flat, grey text on dark grey, white text when hot.
    static constexpr Look DarkLook{8, 8, 0x404040, 0x808080, 0xC0C0C0, 0xFFFFFF};

    // The values a window's design gives a button; what it leaves unset reads its default.
    // bag() turns it into the stored properties, so that no window spells a stored name.
    struct Design {
        std::optional<ui::Picture> Icon{};
        std::optional<int> Style{};
        std::optional<QString> Caption{};
        std::optional<int> IconSize{};
        std::optional<int> IconAlign{};
        std::optional<int> CaptionAlign{};
        std::optional<int> NonThemeStyle{};
        std::optional<bool> Enabled{};
        std::optional<bool> ShowFocus{};
        std::optional<bool> UseCustomColors{};
        std::optional<ui::Color> BackColor{};
        std::optional<ui::Color> HighlightColor{};
        std::optional<ui::Color> FontColor{};
        std::optional<ui::Color> FontHighlightColor{};
        std::optional<QString> ToolTipText{};
        std::optional<QString> ToolTipTitle{};
        std::optional<int> ToolTipIcon{};
        std::optional<int> ToolTipType{};
        std::optional<ui::Color> ToolTipBackColor{};
        std::optional<ui::Color> ToolTipForeColor{};
        std::optional<QFont> Font{};
        std::optional<int> ButtonType{};
        std::optional<bool> Value{};
        std::optional<ui::Color> MaskColor{};
        std::optional<bool> UseMaskColor{};
        std::optional<int> MousePointer{};
        std::optional<bool> RoundedBordersByTheme{};
        std::optional<int> RightToLeft{};

        // A design with the look and the custom colours turned on.
        static Design withLook(const Look& look);
        ui::PropertyBag bag() const;
    };

    explicit isButton(QWidget* host = nullptr, const QString& name = QString());
    isButton(const ui::PropertyBag& bag, QWidget* host, const QString& name = QString(), bool runMode = true);
    isButton(const Design& design, QWidget* host, const QString& name = QString(), bool runMode = true);
    ~isButton() override;

    // Message numbers of the hover hooks.
    static constexpr quint32 kMouseMove = 0x0200;
    static constexpr quint32 kMouseLeave = 0x02A3;
    static constexpr quint32 kThemeChanged = 0x031A;
    static constexpr quint32 kSysColorChange = 0x0015;

    // The callback of the hover hooks: mouse move (first one over the button), mouse leave,
    // theme and system-colour changes. bBefore, bHandled, lReturn, wParam and lParam are unused.
    void zSubclass_Proc(bool bBefore, bool& bHandled, qint32& lReturn, qintptr& lng_hWnd, quint32& uMsg,
                        qintptr& wParam, qintptr& lParam);
    // Draws `hIcon` in grey into `Dest_hDC` at (Dest_X, Dest_Y), stretched to Dest_Width x Dest_Height.
    bool PaintIconGrayscale(QImage* Dest_hDC, const ui::Picture* hIcon, int Dest_X, int Dest_Y, int Dest_Height,
                            int Dest_Width);
    // Shows the About box as a small topmost window.
    void About();
    // Repaints the whole button.
    void Refresh();
    QString Version() const;

    int Style() const { return m_Style; }
    void setStyle(int NewStyle);
    QString Caption() const { return m_Caption; }
    void setCaption(const QString& NewCaption);
    ui::Picture Icon() const { return m_Icon; }
    void setIcon(const ui::Picture& NewIcon);
    int IconAlign() const { return m_IconAlign; }
    void setIconAlign(int NewIconAlign);
    short IconSize() const { return short(m_IconSize); }
    void setIconSize(short NewIconSize);
    int CaptionAlign() const { return m_CaptionAlign; }
    void setCaptionAlign(int NewCaptionAlign);
    int NonThemeStyle() const { return m_NonThemeStyle; }
    void setNonThemeStyle(int NewNonThemeStyle);
    bool enabled() const { return m_enabled; }
    void setenabled(bool bEnabled);
    bool ShowFocus() const { return m_ShowFocus; }
    void setShowFocus(bool bShowFocus);
    bool UseCustomColors() const { return m_UseCustomColors; }
    void setUseCustomColors(bool bUseCustomColors);
    ui::Color BackColor() const { return m_BackColor; }
    void setBackColor(ui::Color lBackColor);
    ui::Color HighlightColor() const { return m_HighlightColor; }
    void setHighlightColor(ui::Color lHighlightColor);
    ui::Color FontColor() const { return m_FontColor; }
    void setFontColor(ui::Color lFontColor);
    ui::Color FontHighlightColor() const { return m_FontHighlightColor; }
    void setFontHighlightColor(ui::Color lFontHighlightColor);
    QString ToolTipText() const { return m_ToolTipText; }
    void setToolTipText(const QString& sToolTipText);
    QString ToolTipTitle() const { return m_ToolTipTitle; }
    void setToolTipTitle(const QString& sTooltipTitle);
    int ToolTipIcon() const { return m_ToolTipIcon; }
    void setToolTipIcon(int lTooltipIcon);
    int ToolTipType() const { return m_ToolTipType; }
    void setToolTipType(int lNewTTType);
    ui::Color ToolTipBackColor() const { return m_ToolTipBackColor; }
    void setToolTipBackColor(ui::Color lToolTipBackColor);
    ui::Color ToolTipForeColor() const { return m_ToolTipForeColor; }
    void setToolTipForeColor(ui::Color lToolTipForeColor);
    QFont Font() const { return font(); }
    void setFont(const QFont& newFont);
    int ButtonType() const { return m_ButtonType; }
    void setButtonType(int newType);
    short MousePointer() const { return m_MousePointer; }
    void setMousePointer(int lCursor);
    bool Value() const { return m_Value; }
    void setValue(bool newValue);
    ui::Color MaskColor() const { return m_MaskColor; }
    void setMaskColor(ui::Color newValue);
    bool UseMaskColor() const { return m_UseMaskColor; }
    void setUseMaskColor(bool newValue);
    bool RoundedBordersByTheme() const { return m_RoundedBordersByTheme; }
    void setRoundedBordersByTheme(bool newValue);
    bool RightToLeft() const { return m_RightToLeft != 0; }
    void setRightToLeft(bool newValue);
    // Turns the custom colours on and gives the button the look's face and colours.
    void setLook(const Look& look);

    // Hands a web address to the desktop; above 32 when it was handed over, 0 otherwise.
    int OpenLink(const QString& sLink);

    // Saves the properties with a window's design (values equal to their defaults are left out).
    void WriteProperties(ui::PropertyBag& bag) const;

    // Ambient properties of the host.
    bool AmbientUserMode() const { return m_ambientUserMode; }
    void setAmbientUserMode(bool runMode);
    bool DisplayAsDefault() const { return m_displayAsDefault; }
    void setDisplayAsDefault(bool isDefault);

    // The host reports the button's access key (or its default or cancel key).
    void AccessKeyPress();
    // The press of Space's release, also made by assistive technologies: a check button toggled
    // before Click; nothing while the button is disabled.
    void press();

    // Read-only views for the host's tests and for tools that show the controls.
    const QImage& surface() const { return m_canvas; }
    int drawState() const { return m_State; }
    bool isFocusedFlag() const { return m_bFocused; }
    // True while the focus it holds came from the keyboard, and its mark shows.
    bool showsFocusMark() const { return m_bFocused && m_keyboardFocus; }
    bool isHovering() const { return m_bHovering; }
    bool tracksMouse() const { return m_bTrackMouse; }
    int lastButton() const { return m_lLastButton; }
    ui::PixelRect captionRect() const { return m_rcCaption; }
    int captionFormat() const { return m_lCaptionFormat; }
    int iconMargin() const { return m_lIconMargin; }
    ui::TooltipWindow* tooltipWindow() const;
    ButtonAboutPanel* aboutPanel() const { return m_About; }
    QVector<quint32> hookedMessages() const { return m_hookMessages; }
    int refreshCount() const { return m_refreshCount; }

signals:
    void Click();
    void MouseEnter();
    void MouseLeave();
    // A property changed (the name of the change notice).
    void propertyChanged(const QString& name);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void construct(const QString& name);
    void InitProperties(const QString& name);
    void ReadProperties(const ui::PropertyBag& bag);
    void notice(const QString& name) { emit propertyChanged(name); }

    // Hover hooks: the messages delivered to zSubclass_Proc.
    void zHookWindow();
    void zHookMessage(quint32 uMsg);
    void zUnhookAll();
    void deliver(quint32 uMsg);

    void resizeHandler();
    void layoutCaption();
    void ApplyRegion();
    void paintBody(int& state);
    void paintIcon();
    void DrawCaption();
    bool DrawThemeButton(int part, int state);

    void pressHandler(int button);
    void SurfaceClick();
    void CreateToolTip();
    void RemoveToolTip();
    void updateAccessKey();
    void setHostToolTip(const QString& text) { QWidget::setToolTip(text); }
    QString hostToolTip() const { return QWidget::toolTip(); }

    // Properties.
    int m_Style = 0;
    QString m_Caption;
    ui::Picture m_Icon;
    int m_IconAlign = 0;
    int m_IconSize = 0;
    int m_CaptionAlign = 0;
    int m_NonThemeStyle = 0;
    bool m_enabled = true;
    bool m_ShowFocus = false;
    bool m_UseCustomColors = false;
    ui::Color m_BackColor = 0;
    ui::Color m_HighlightColor = 0;
    ui::Color m_FontColor = 0;
    ui::Color m_FontHighlightColor = 0;
    QString m_ToolTipText;
    QString m_ToolTipTitle;
    int m_ToolTipIcon = 0;
    int m_ToolTipType = 0;
    ui::Color m_ToolTipBackColor = 0;
    ui::Color m_ToolTipForeColor = 0;
    int m_ButtonType = 0;
    short m_MousePointer = 0;
    bool m_Value = false;
    ui::Color m_MaskColor = 0;
    bool m_UseMaskColor = false;
    bool m_RoundedBordersByTheme = false;
    qint32 m_RightToLeft = 0;

    // Drawing and hover state.
    int m_State = 0;
    bool m_bFocused = false;
    bool m_keyboardFocus = false;
    bool m_bShown = false;
    bool m_bHovering = false;
    int m_lLastButton = 0;
    bool m_bTrackMouse = false;
    bool m_bTrackUser32 = false;
    int m_lAboutStyle = 0;
    ui::PixelRect m_rcClient;
    ui::PixelRect m_rcCaption;
    int m_lCaptionFormat = 0;
    int m_lIconMargin = 0;
    QRegion m_hRegion;
    QPointer<ui::TooltipWindow> m_hTooltip;
    QVector<quint32> m_hookMessages;
    bool m_hooked = false;

    ui::Color m_surfaceBack = ui::systemColor(ui::SysColor::BtnFace);
    QImage m_canvas;
    ButtonAboutPanel* m_About = nullptr;
    bool m_ambientUserMode = true;
    bool m_displayAsDefault = false;
    bool m_inResize = false;
    bool m_afterDoubleClick = false;
    int m_accessKeyId = 0;
    int m_refreshCount = 0;
};
