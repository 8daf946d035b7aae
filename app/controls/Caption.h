#pragma once
#include "ui/look/Colors.h"
#include "ui/look/Picture.h"
#include "ui/widgets/PropertyBag.h"

#include <QFont>
#include <QImage>
#include <QWidget>
#include <optional>

// The program's drawn label: paints its text itself, with an outline and a drop shadow by
// default, optionally over a colour gradient, inside one of seven frames, horizontally or one
// character per line, with an optional icon at its left; it can size itself to its text.
// Lengths are twips (15 to a pixel), colours 0xBBGGRR (system colours allowed).
//
// The text property is read with caption() and written with setCaption(): a member may not
// carry its class's name.
class Caption : public QWidget {
    Q_OBJECT
public:
    // The values a window's design gives a label; what it leaves unset reads its default.
    // bag() turns it into the stored properties, so that no window spells a stored name.
    struct Design {
        std::optional<QString> Caption{};
        std::optional<int> Borders{};
        std::optional<bool> Transparent{};
        std::optional<bool> AutoSize{};
        std::optional<QFont> Font{};
        std::optional<ui::Color> BackColor{};
        std::optional<ui::Color> CaptionINColor{};
        std::optional<ui::Color> CaptionOUTColor{};
        std::optional<bool> CaptionTransparent{};
        std::optional<bool> CaptionOutlined{};
        std::optional<bool> DisplayVertikal{};
        std::optional<int> DisplayType{};
        std::optional<ui::Picture> MouseIcon{};
        std::optional<int> MousePointer{};
        std::optional<ui::Color> CaptionGradientStart{};
        std::optional<ui::Color> CaptionGradientEnds{};
        std::optional<bool> CaptionGradientchangeColor{};
        std::optional<int> CaptionGradientTyp{};
        std::optional<bool> Enabled{};
        std::optional<int> CaptionAligmend{};
        std::optional<bool> CaptionShadowed{};
        std::optional<ui::Picture> CaptionPicture{};

        ui::PropertyBag bag() const;
    };

    // A new label placed in `host`: its text is its name.
    explicit Caption(QWidget* host = nullptr, const QString& name = QString());
    // A label read from its window's stored layout.
    Caption(const ui::PropertyBag& bag, QWidget* host, const QString& name = QString());
    Caption(const Design& design, QWidget* host, const QString& name = QString());

    QString Con_LinkKey() const { return m_Con_LinkKey; }
    void setCon_LinkKey(const QString& key) { m_Con_LinkKey = key; }
    QString caption() const { return m_Caption; }
    void setCaption(const QString& New_Caption);
    int Borders() const { return m_Borders; }
    void setBorders(int New_Borders);
    bool Transparent() const { return m_Transparent; }
    void setTransparent(bool New_Transparent);
    // The native window id of the label (asking for it gives the label a native window).
    qint32 hwnd() const { return qint32(winId()); }
    bool AutoSize() const { return m_AutoSize; }
    void setAutoSize(bool New_AutoSize);
    QFont Font() const { return font(); }
    void setFont(const QFont& New_Font);
    ui::Color CaptionINColor() const { return m_CaptionINColor; }
    void setCaptionINColor(ui::Color New_CaptionINColor);
    ui::Color CaptionOUTColor() const { return m_CaptionOUTColor; }
    void setCaptionOUTColor(ui::Color New_CaptionOUTColor);
    bool CaptionTransparent() const { return m_CaptionTransparent; }
    void setCaptionTransparent(bool New_CaptionTransparent);
    bool CaptionOutlined() const { return m_CaptionOutlined; }
    void setCaptionOutlined(bool New_CaptionOutlined);
    ui::Color BackColor() const { return m_BackColor; }
    void setBackColor(ui::Color New_BackColor);
    bool DisplayVertikal() const { return m_DisplayVertikal; }
    void setDisplayVertikal(bool New_DisplayVertikal);
    int DisplayType() const { return m_DisplayType; }
    void setDisplayType(int New_DisplayType);
    // Height and width of `Str` in the label's font, in twips, plus 30 while outlined.
    float TextHeight(const QString& Str) const;
    float TextWidth(const QString& Str) const;
    ui::Picture MouseIcon() const { return m_MouseIcon; }
    void setMouseIcon(const ui::Picture& New_MouseIcon);
    short MousePointer() const { return m_MousePointer; }
    void setMousePointer(short New_MousePointer);
    ui::Color CaptionGradientStart() const { return m_CaptionGradientStart; }
    void setCaptionGradientStart(ui::Color New_CaptionGradientStart);
    ui::Color CaptionGradientEnds() const { return m_CaptionGradientEnds; }
    void setCaptionGradientEnds(ui::Color New_CaptionGradientEnds);
    bool CaptionGradientchangeColor() const { return m_CaptionGradientchangeColor; }
    void setCaptionGradientchangeColor(bool New_CaptionGradientchangeColor);
    int CaptionGradientTyp() const { return m_CaptionGradientTyp; }
    void setCaptionGradientTyp(int New_CaptionGradientTyp);
    bool enabled() const { return isEnabled(); }
    void setenabled(bool New_Enabled);
    void Refresh();
    int CaptionAligmend() const { return m_CaptionAligmend; }
    void setCaptionAligmend(int New_CaptionAligmend);
    bool CaptionShadowed() const { return m_CaptionShadowed; }
    void setCaptionShadowed(bool New_CaptionShadowed);
    ui::Picture CaptionPicture() const { return m_IconIm; }
    void setCaptionPicture(const ui::Picture& New_CaptionPicture);

    // Saves the persisted properties (values equal to their defaults are left out).
    void WriteProperties(ui::PropertyBag& bag) const;

    // Read-only views: the label's picture as last painted, its frame margins (twips).
    const QImage& surface() const { return m_canvas; }
    int frameMargin() const { return m_marginLeft; }

signals:
    void MouseDown(short Button, short Shift, float X, float y);
    void MouseMove(short Button, short Shift, float X, float y);
    void MouseUp(short Button, short Shift, float X, float y);
    void Click();
    void DblClick();
    // A persisted property changed (its stored name).
    void propertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void notice(const QString& name) { emit propertyChanged(name); }
    void ReadProperties(const ui::PropertyBag& bag);
    void PaintCaption();
    void PaintText(const QString& fragment, double x, double y);
    void DrawBorders();
    void PaintGradient();
    void autoSize();
    void refreshVerticalMetrics();
    void applyMask();
    void prepareCanvas();
    void printAt(const QString& s, double xTw, double yTw, ui::Color c);
    void applyPointer();
    double twW() const; // width in twips
    double twH() const;
    double textW(const QString& s) const; // TW, twips
    double textH(const QString& s) const; // TH, twips

    QString m_Con_LinkKey;
    QString m_Caption;
    int m_Borders = 0;
    bool m_Transparent = true;
    bool m_AutoSize = false;
    ui::Color m_BackColor = ui::systemColor(ui::SysColor::BtnFace);
    ui::Color m_CaptionINColor = 0xFFFFFF;
    ui::Color m_CaptionOUTColor = 0;
    bool m_CaptionTransparent = false;
    bool m_CaptionOutlined = true;
    bool m_DisplayVertikal = false;
    int m_DisplayType = 0;
    ui::Picture m_MouseIcon;
    short m_MousePointer = 0;
    ui::Color m_CaptionGradientStart = 0xFFFFFF;
    ui::Color m_CaptionGradientEnds = 0x404040;
    bool m_CaptionGradientchangeColor = false;
    int m_CaptionGradientTyp = 0;
    int m_CaptionAligmend = 0;
    bool m_CaptionShadowed = true;
    ui::Picture m_IconIm; // the icon picture, at its natural size

    // Derived state (twips).
    int m_marginLeft = 0;
    int m_marginTop = 0;
    int m_marginRight = 0;
    int m_marginBottom = 0;
    int m_outlineExtra = 0;
    double m_vertWidest = 0;
    double m_vertHeights = 0;
    bool m_resizing = false;
    int m_innerLeft = 0;
    int m_innerTop = 0;
    double m_innerWidth = 0;
    double m_innerHeight = 0;
    bool m_afterDoubleClick = false;

    QImage m_canvas;
};
