#include "RasterText.h"
#include "Fonts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextOption>
#include <algorithm>
#include <climits>
#include <cmath>

namespace ui {
namespace {

// Measurement device: a 96-dpi image, as the canvases are.
const QImage& measureDevice()
{
    static const QImage img = makeCanvas(1, 1);
    return img;
}

int qtFlags(int flags)
{
    int q = 0;
    if (flags & TextFlag::Center)
        q |= Qt::AlignHCenter;
    else if (flags & TextFlag::Right)
        q |= Qt::AlignRight;
    else
        q |= Qt::AlignLeft;
    q |= Qt::AlignTop;
    if ((flags & TextFlag::WordBreak) && !(flags & TextFlag::SingleLine))
        q |= Qt::TextWordWrap;
    if (flags & TextFlag::SingleLine)
        q |= Qt::TextSingleLine;
    if (!(flags & TextFlag::NoPrefix))
        q |= Qt::TextShowMnemonic;
    return q;
}

// A canvas of a fractional ratio: its text keeps the font's own advances (see setTextFont).
bool fractionalRatio(const QImage& canvas)
{
    const qreal ratio = canvas.devicePixelRatio();
    return ratio != std::floor(ratio);
}

// Sets the font and hints of drawn text: pixels of one colour at ratio 1, as the drawn controls
// have always been; smoothed edges on a canvas of a higher ratio, as Qt's own text has there.
// At a fractional ratio the line is laid out in logical pixels and scaled: advances hinted to
// whole logical pixels land unevenly on the device grid, so the letters keep the font's own
// advances there (hinted vertically only).
void setTextFont(QPainter& p, QFont f, const QImage& canvas)
{
    const bool smooth = canvas.devicePixelRatio() > 1;
    if (smooth)
        f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() & ~QFont::NoAntialias));
    if (fractionalRatio(canvas))
        f.setHintingPreference(QFont::PreferVerticalHinting);
    p.setFont(f);
    p.setRenderHint(QPainter::TextAntialiasing, smooth);
}

} // namespace

PixelRect measureText(const QFont& font, const QString& text, const PixelRect& r, int flags)
{
    const QFont f = rasterFont(font);
    const QFontMetrics fm(f, &measureDevice());
    const int width = std::max(r.width(), 1);
    const QRect br = fm.boundingRect(QRect(0, 0, width, INT_MAX / 4), qtFlags(flags & ~(TextFlag::Center | TextFlag::Right)), text);
    if (text.isEmpty())
        return {r.left, r.top, r.left, r.top + fm.height()};
    return {r.left, r.top, r.left + br.width(), r.top + br.height()};
}

void drawText(QImage& canvas, const QFont& font, const QString& text, const PixelRect& r, int flags, Color c,
              bool underline)
{
    if (text.isEmpty())
        return;
    QFont f = rasterFont(font);
    if (underline)
        f.setUnderline(true);
    QPainter p(&canvas);
    setTextFont(p, f, canvas);
    p.setPen(toQColor(c));
    p.setLayoutDirection((flags & TextFlag::RtlReading) ? Qt::RightToLeft : Qt::LeftToRight);
    const QFontMetrics fm(f, &canvas);
    const bool valid = r.width() > 0 && r.height() > 0;
    const bool single = flags & TextFlag::SingleLine;
    if (single) {
        // One line placed as the rectangle says, also in an inverted rectangle.
        const int th = fm.height();
        int y = r.top;
        if (flags & TextFlag::VCenter)
            y = r.top + (r.height() - th) / 2;
        else if (flags & TextFlag::Bottom)
            y = r.bottom - th;
        if (valid)
            p.setClipRect(QRect(r.left, r.top, r.width(), r.height()));
        const int lineFlags = qtFlags(flags & ~(TextFlag::Center | TextFlag::Right));
        const int tw = fm.boundingRect(QRect(0, 0, INT_MAX / 4, th), lineFlags, text).width();
        int x = r.left;
        if (flags & TextFlag::Center)
            x = r.left + (r.width() - tw) / 2;
        else if (flags & TextFlag::Right)
            x = r.right - tw;
        // Placed by the measured width; at a fractional ratio the drawn line, with the font's own
        // advances, may be wider, and shows whole.
        const int whole = fractionalRatio(canvas) ? Qt::TextDontClip : 0;
        p.drawText(QRect(x, y, tw + 1, th), lineFlags | whole, text);
        return;
    }
    if (!valid)
        return;
    p.setClipRect(QRect(r.left, r.top, r.width(), r.height()));
    p.drawText(QRect(r.left, r.top, r.width(), std::max(r.height(), fm.height())), qtFlags(flags), text);
}

void printText(QImage& canvas, const QFont& font, const QString& text, int x, int y, Color c)
{
    if (text.isEmpty())
        return;
    const QFont f = rasterFont(font);
    QPainter p(&canvas);
    setTextFont(p, f, canvas);
    p.setPen(toQColor(c));
    const QFontMetrics fm(f, &canvas);
    p.drawText(QPoint(x, y + fm.ascent()), text);
}

int textWidth(const QFont& font, const QString& text)
{
    return QFontMetrics(rasterFont(font), &measureDevice()).horizontalAdvance(text);
}

int textHeight(const QFont& font, const QString& text)
{
    Q_UNUSED(text);
    return QFontMetrics(rasterFont(font), &measureDevice()).height();
}

} // namespace ui
