/*
 * Lets the Qt style in force paint push buttons on a canvas and works out which pixels such a
 * button covers. Both functions first ask available(), where a set override outranks detection,
 * then take the widget's style or else the application's, and describe the button through
 * buttonOption. drawPushButton returns false when it has drawn nothing.
 */
#include "Theme.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

namespace ui::theme {
namespace {

std::optional<bool>& overrideFlag()
{
    static std::optional<bool> flag;
    return flag;
}

QStyle* currentStyle(const QWidget* widget)
{
    if (widget)
        return widget->style();
    // A plain QCoreApplication has no widget style, so the cast then yields null.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::style() : nullptr;
}

QStyleOptionButton buttonOption(const QRect& rect, int state, const QWidget* widget)
{
    QStyleOptionButton opt;
    if (widget)
        opt.initFrom(widget);
    // initFrom has also filled in the widget's own rectangle and state; both are replaced, while
    // its palette and direction stay.
    opt.rect = rect;
    opt.state = QStyle::State_None;
    if (state != 4)
        opt.state |= QStyle::State_Enabled;
    // State 4 is disabled and, like numbers not listed, drawn raised.
    switch (state) {
    case 2: opt.state |= QStyle::State_MouseOver | QStyle::State_Raised; break;
    case 3: opt.state |= QStyle::State_Sunken | QStyle::State_MouseOver; break;
    case 5:
        opt.state |= QStyle::State_Raised | QStyle::State_HasFocus;
        opt.features |= QStyleOptionButton::DefaultButton;
        break;
    default: opt.state |= QStyle::State_Raised; break;
    }
    return opt;
}

} // namespace

bool available()
{
    if (overrideFlag())
        return *overrideFlag();
    return currentStyle(nullptr) != nullptr;
}

void setAvailableOverride(std::optional<bool> flag) { overrideFlag() = flag; }

bool drawPushButton(QImage& canvas, const PixelRect& r, int state, const QWidget* widget)
{
    if (!available() || r.width() <= 0 || r.height() <= 0)
        return false;
    QStyle* style = currentStyle(widget);
    // An override of true passes available() even without an application, so the style is tested
    // separately.
    if (!style)
        return false;
    const QRect rect(r.left, r.top, r.width(), r.height());
    QPainter p(&canvas);
    p.setClipRect(rect);
    const QStyleOptionButton opt = buttonOption(rect, state, widget);
    style->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, widget);
    return true;
}

QRegion pushButtonRegion(const PixelRect& r, int state, const QWidget* widget)
{
    if (!available() || r.width() <= 0 || r.height() <= 0)
        return {};
    QStyle* style = currentStyle(widget);
    if (!style)
        return {};
    QImage img(r.width(), r.height(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        // The painter must end before the pixels are read.
        QPainter p(&img);
        const QStyleOptionButton opt = buttonOption(QRect(0, 0, r.width(), r.height()), state, widget);
        style->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, widget);
    }
    QRegion region;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        int start = -1;
        for (int x = 0; x <= img.width(); ++x) {
            // The image started transparent, so any alpha marks a painted pixel, however faint.
            // The extra column closes a run at the right edge.
            const bool in = x < img.width() && qAlpha(row[x]) > 0;
            if (in && start < 0)
                start = x;
            else if (!in && start >= 0) {
                region += QRegion(r.left + start, r.top + y, x - start, 1);
                start = -1;
            }
        }
    }
    return region;
}

} // namespace ui::theme
