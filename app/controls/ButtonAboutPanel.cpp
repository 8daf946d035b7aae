/*
 * Keeps a picture of the panel in m_canvas and copies it to the widget on every paint event.
 * Showing the panel draws the whole picture, ground and texts first and the Close face last.
 * Pressing the mouse redraws the face alone in its pressed look, and letting go inside the panel
 * hides it, so the next show starts again with a raised face.
 */
#include "ButtonAboutPanel.h"

#include "ui/look/Fonts.h"
#include "ui/style/Raster.h"
#include "ui/style/RasterText.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kSingleVCenter = ui::TextFlag::SingleLine | ui::TextFlag::VCenter;
const char* const kVersion = "3.6.2";
} // namespace

ButtonAboutPanel::ButtonAboutPanel(QWidget* button) : QWidget(button)
{
    setGeometry(496, 416, kWidth, kHeight); // 7440, 6240 twips: outside an ordinary button
    // Qt then skips erasing the background before a paint, which works because the canvas has the
    // full fixed size of the panel.
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
}

void ButtonAboutPanel::paintPanel()
{
    makeCanvas();
    ui::Raster r(m_canvas);
    r.clear(ui::sysColor(ui::SysColor::BtnFace));
    const ui::Color text = ui::sysColor(ui::SysColor::BtnText);
    const QFont base = font();
    // Starts from the widget's own font, so the family carries over; an underline would carry over
    // too, hence the reset.
    auto sized = [&](double pt, bool bold) {
        QFont f(base);
        f.setPointSizeF(pt);
        f.setBold(bold);
        f.setUnderline(false);
        return f;
    };
    ui::drawText(m_canvas, sized(18, false), QStringLiteral("isButton"), {20, 10, 220, 40}, kSingleVCenter, text);
    ui::drawText(m_canvas, sized(10, false), QStringLiteral("Version ") + QLatin1String(kVersion), {160, 70, 300, 20},
                 kSingleVCenter, text);
    ui::drawText(m_canvas, sized(10, true), QStringLiteral("Pulsante disegnato di Ruvello"), {20, 110, 250, 20},
                 kSingleVCenter, text);
    ui::drawText(m_canvas, sized(10, false), QStringLiteral("https://ruvello.example"), {20, 140, 250, 20},
                 kSingleVCenter, text);
    paintCloseFace(false);
}

void ButtonAboutPanel::paintCloseFace(bool pressed)
{
    makeCanvas();
    ui::Raster r(m_canvas);
    const ui::Color F = ui::sysColor(ui::SysColor::BtnFace);
    const ui::Color S = ui::sysColor(ui::SysColor::BtnShadow);
    const ui::Color light = ui::shiftColor(F, 15);
    const ui::Color dark = ui::shiftColor(F, -15);
    // Rows 80..106 from the first colour to the second.
    for (int i = 0; i <= 26; ++i)
        r.line(290, 80 + i, 360, 80 + i, ui::gradientColor(pressed ? dark : light, pressed ? light : dark, i, 26));
    r.line(292, 80, 358, 80, S);
    r.line(292, 80, 290, 82, S);
    r.line(358, 80, 360, 82, S);
    r.line(290, 82, 290, 104, S);
    r.line(360, 82, 360, 106, S);
    r.line(290, 104, 292, 106, S);
    r.line(360, 104, 357, 107, S);
    r.line(292, 106, 358, 106, S);
    // Three pixels at each corner return to the ground colour, which rounds the box. They come
    // last because the gradient and the outline run through some of them.
    for (auto [x, y] : {std::pair{290, 80}, {291, 80}, {290, 81}, {360, 80}, {359, 80}, {360, 81}, {290, 106},
                        {291, 106}, {290, 105}, {360, 106}, {359, 106}, {360, 105}})
        r.setPixel(x, y, F);
    QFont f(font());
    f.setPointSizeF(8);
    f.setBold(false);
    ui::drawText(m_canvas, f, QStringLiteral("Close"), {290, 80, 360, 106},
                 kSingleVCenter | ui::TextFlag::Center | ui::TextFlag::NoPrefix, ui::rgb(0, 0, 255), true);
    update();
}

// Every button has a panel and most are never shown: the picture (about 210 KiB) is made when
// it is first drawn.
void ButtonAboutPanel::makeCanvas()
{
    ui::fitCanvas(m_canvas, kWidth, kHeight, this);
}

void ButtonAboutPanel::paintEvent(QPaintEvent*)
{
    // On a screen with another scale the picture is drawn anew. A null QImage reports a ratio of
    // 1, so this test does not prove that a picture exists; showEvent has drawn one by then.
    if (m_canvas.devicePixelRatio() != ui::canvasRatio(this))
        paintPanel();
    QPainter p(this);
    p.drawImage(0, 0, m_canvas);
}

void ButtonAboutPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    paintPanel();
}

void ButtonAboutPanel::mousePressEvent(QMouseEvent*) { paintCloseFace(true); }

void ButtonAboutPanel::mouseReleaseEvent(QMouseEvent* event)
{
    // The release reaches the panel even if the pointer has left it, so letting go outside keeps
    // the panel open.
    if (rect().contains(event->position().toPoint()))
        hide();
}
