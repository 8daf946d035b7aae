/*
 * Paints the program's icons, logos and button pictures with QPainter at run time, so no image
 * files are loaded here. The logos and the program icon are drawn on transparent pixmaps from one
 * shared helper. The small pictures are functions that draw in a square of 16 or 32 units, chosen
 * by a key or a Kind and handed to the ui helpers, which turn them into images or icons at the
 * sizes asked for. Each drawing function sets the pen and brush it needs and leaves them changed,
 * so whatever draws next on the same painter must set its own.
 */
#include "ProgramPictures.h"
#include "ui/look/Drawing.h"
#include "ui/look/Signs.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <functional>

namespace ProgramPictures {
namespace {
// A transparent pixmap of `size` logical pixels at `ratio` device pixels each.
QPixmap blank(const QSize& size, qreal ratio = 1)
{
    // A ratio below 1 counts as 1. A size of 100 x 40 at ratio 1.5 makes 150 x 60 device pixels,
    // while painters go on working in the 100 x 40 logical ones.
    QPixmap p(size * std::max(ratio, qreal(1)));
    p.setDevicePixelRatio(std::max(ratio, qreal(1)));
    // A new pixmap has undefined contents, so it is cleared before anything is drawn that does not
    // cover it whole.
    p.fill(Qt::transparent);
    return p;
}

// Draws a shaded disc and, when `number` is not empty, a white spot with that text in its middle.
// The text can be a letter too, as in the program icon. Pen, brush and font stay changed
// afterwards.
void ball(QPainter& g, const QPointF& centre, qreal r, const QColor& colour, const QString& number)
{
    // The light comes from the upper left: the gradient starts a third of the radius off centre in
    // both directions, and at 1.4 radii from there it has reached the dark colour, near the lower
    // right edge.
    QRadialGradient shade(centre - QPointF(r / 3, r / 3), r * 1.4);
    shade.setColorAt(0, colour.lighter(170));
    shade.setColorAt(1, colour.darker(140));
    g.setPen(Qt::NoPen);
    g.setBrush(shade);
    g.drawEllipse(centre, r, r);
    if (number.isEmpty())
        return;
    g.setBrush(Qt::white);
    g.drawEllipse(centre, r * 0.55, r * 0.55);
    QFont f = g.font();
    f.setBold(true);
    // The text follows the ball but never goes under 6 pixels: a radius of 15 gives int(10.5) =
    // 10, a radius of 7 would give 4 and gets 6.
    f.setPixelSize(qMax(6, int(r * 0.7)));
    g.setFont(f);
    g.setPen(Qt::black);
    g.drawText(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), Qt::AlignCenter, number);
}

// Five balls in a row across `area`.
void balls(QPainter& g, const QRectF& area, bool lit)
{
    static const QColor colours[] = {QColor(200, 40, 40), QColor(230, 160, 20), QColor(40, 150, 60), QColor(30, 90, 190),
                                     QColor(130, 50, 160)};
    static const char* numbers[] = {"7", "23", "45", "61", "88"};
    // The row is cut into five equal cells with a ball in the middle of each. For an area 200 wide
    // and 30 high the step is 40, the centres lie at 20, 60, 100, 140 and 180 from the left, and
    // the radius is 30 * 0.42 = 12.6. The factor stays under one half, so neighbours do not touch.
    const qreal step = area.width() / 5;
    const qreal r = qMin(step, area.height()) * 0.42;
    for (int i = 0; i < 5; ++i) {
        const QColor c = lit ? colours[i].lighter(135) : colours[i];
        ball(g, QPointF(area.left() + step * (i + 0.5), area.center().y()), r, c, QString::fromLatin1(numbers[i]));
    }
}

// Writes the program's name centred in `area`. The letter size comes from the height alone, 80% of
// it and at least 8 pixels, so a caller sets the size of the text through the height it passes.
void title(QPainter& g, const QRectF& area, const QColor& colour)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(qMax(8, int(area.height() * 0.8)));
    g.setFont(f);
    g.setPen(colour);
    g.drawText(area, Qt::AlignCenter, QStringLiteral("RUVELLO"));
}

// The small status icons in their square of 16 units.
void drawStatus(QPainter& g, const QString& key)
{
    // The keys tested here must match those in statusIconKeys(): statusIcon() turns away a key
    // that is not listed, and a listed key without a branch here would give an empty picture.
    if (key == QLatin1String("redsignal")) {
        ball(g, QPointF(8, 8), 6.5, QColor(220, 20, 20), QString());
    } else if (key == QLatin1String("refresh")) {
        g.setPen(QPen(QColor(30, 120, 220), 2.2));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // The arc runs from 60 to 350 degrees and leaves a gap of 70; the arrowhead below sits on
        // its end at 60 degrees.
        g.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 290 * 16);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(30, 120, 220));
        g.drawPolygon(QPolygonF({QPointF(9, 0.5), QPointF(14, 3), QPointF(9, 6)}));
    } else if (key == QLatin1String("ricerca")) {
        g.setPen(QPen(QColor(60, 60, 60), 2));
        g.setBrush(QColor(200, 230, 255));
        g.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        g.setPen(QPen(QColor(120, 70, 20), 3, Qt::SolidLine, Qt::RoundCap));
        g.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
    } else if (key == QLatin1String("msgOk")) {
        ball(g, QPointF(8, 8), 7, QColor(30, 160, 60), QString());
        g.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 10.5), QPointF(11.5, 5)}));
    } else if (key == QLatin1String("softwareUpdate3")) {
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(240, 140, 20));
        g.drawPolygon(QPolygonF({QPointF(6, 1), QPointF(10, 1), QPointF(10, 7), QPointF(13, 7), QPointF(8, 12), QPointF(3, 7),
                                 QPointF(6, 7)}));
        g.setBrush(QColor(90, 90, 90));
        g.drawRect(QRectF(2, 13, 12, 2));
    } else if (key == QLatin1String("wait1")) {
        g.setPen(QPen(QColor(120, 80, 20), 1.5));
        g.setBrush(QColor(250, 220, 120));
        // The centre point comes twice, so the one polygon pinches there into two triangles, the
        // halves of an hourglass.
        g.drawPolygon(QPolygonF({QPointF(3, 1.5), QPointF(13, 1.5), QPointF(8, 8), QPointF(13, 14.5), QPointF(3, 14.5), QPointF(8, 8)}));
    } else if (key == QLatin1String("salva")) {
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(40, 70, 160));
        g.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
        g.setBrush(Qt::white);
        g.drawRect(QRectF(4, 2, 8, 5));
        g.setBrush(QColor(200, 200, 200));
        g.drawRect(QRectF(4, 9.5, 8, 5));
    } else if (key == QLatin1String("frequenze")) {
        g.setPen(Qt::NoPen);
        const int heights[] = {6, 11, 8, 13};
        const QColor colours[] = {QColor(30, 120, 220), QColor(40, 160, 60), QColor(230, 160, 20), QColor(200, 40, 40)};
        for (int i = 0; i < 4; ++i) {
            g.setBrush(colours[i]);
            // Painter y grows downwards, so each bar starts at 15 less its height and all stand on
            // the line y = 15. The last, 13 high, goes from y = 2 to 15 and from x = 12 to 14.8.
            g.drawRect(QRectF(1.5 + i * 3.5, 15 - heights[i], 2.8, heights[i]));
        }
    } else if (key == QLatin1String("statistiche")) {
        g.setPen(QPen(QColor(80, 80, 80), 1));
        g.drawLine(QPointF(1.5, 1), QPointF(1.5, 14.5));
        g.drawLine(QPointF(1.5, 14.5), QPointF(15, 14.5));
        g.setPen(QPen(QColor(200, 40, 40), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.drawPolyline(QPolygonF({QPointF(3, 12), QPointF(6, 7), QPointF(9, 9), QPointF(14, 3)}));
    }
}
} // namespace

QIcon programIcon()
{
    QIcon icon;
    for (int s : {16, 32, 48}) {
        QPixmap p = blank(QSize(s, s));
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        // The ball keeps one pixel free all round. The letter is left out at 16 pixels, where the
        // white spot would be under 8 pixels wide.
        ball(g, QPointF(s / 2.0, s / 2.0), s / 2.0 - 1, QColor(30, 90, 190), s >= 32 ? QStringLiteral("R") : QString());
        // Painting ends before the icon takes the pixmap, so that it is given a finished picture.
        g.end();
        icon.addPixmap(p);
    }
    return icon;
}

// Black plate with the balls in the upper 60% and the name in green below them. At 200 x 100 the
// balls have a radius of 16.8 and the name takes the band from y = 62 to 96, in letters of 27
// pixels.
QPixmap logo(const QSize& size, qreal ratio)
{
    QPixmap p = blank(size, ratio);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // The layout uses the logical size: the pixmap's device pixel ratio already scales the
    // painter, and multiplying by `ratio` here would scale twice.
    const QRectF r(QPointF(), size);
    g.fillRect(r, Qt::black);
    balls(g, QRectF(r.left(), r.top(), r.width(), r.height() * 0.6), false);
    title(g, QRectF(r.left(), r.top() + r.height() * 0.62, r.width(), r.height() * 0.34), QColor(0, 255, 0));
    return p;
}

// `lit` changes only the colours of the name and the balls. Their places depend on `size` alone,
// so the lit and the unlit picture can replace each other without anything moving.
QPixmap splashLogo(const QSize& size, bool lit, qreal ratio)
{
    QPixmap p = blank(size, ratio);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(20, 60, 120));
    sky.setColorAt(1, QColor(5, 10, 25));
    const QRectF r(QPointF(), size);
    g.fillRect(r, sky);
    title(g, QRectF(r.left(), r.height() * 0.12, r.width(), r.height() * 0.14), lit ? QColor(255, 255, 160) : QColor(230, 230, 230));
    balls(g, QRectF(r.width() * 0.05, r.height() * 0.35, r.width() * 0.9, r.height() * 0.3), lit);
    return p;
}

ui::Picture menuPicture()
{
    // One drawing in a square of 32 units serves both images, at 32 pixels and at 64, so a change
    // to it reaches both sizes.
    const ui::Drawing draw = [](QPainter& g) {
        ball(g, QPointF(16, 16), 14, QColor(40, 150, 60), QString());
        g.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        for (int y : {10, 16, 22})
            g.drawLine(QPointF(9, y), QPointF(23, y));
    };
    return ui::Picture::icon(ui::drawnImage(draw, 32, 32), ui::drawnImage(draw, 32, 64));
}

QStringList statusIconKeys()
{
    return {QStringLiteral("redsignal"), QStringLiteral("refresh"),     QStringLiteral("ricerca"),
            QStringLiteral("msgOk"),     QStringLiteral("softwareUpdate3"), QStringLiteral("wait1"),
            QStringLiteral("salva"),     QStringLiteral("frequenze"),   QStringLiteral("statistiche")};
}

// An unknown key gives a null icon, which callers can test with isNull(), rather than an icon with
// nothing drawn in it.
QIcon statusIcon(const QString& key)
{
    if (!statusIconKeys().contains(key))
        return {};
    // The key is captured by value, so the drawing stays valid if it is run after the caller's
    // string is gone.
    return ui::drawnIcon([key](QPainter& g) { drawStatus(g, key); }, 16);
}

namespace {
// The icon buttons' pictures, each in its square of 16 units. A button's picture keeps only the
// pixels drawn at least half opaque, so each has a dark outline that reads on light and on dark
// backs.

QPen outline(const QColor& colour, qreal width = 1)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A stroke drawn twice: dark and wide under light and narrow.
void twoToneStroke(QPainter& g, const QColor& dark, const QColor& light, const std::function<void()>& draw)
{
    // `draw` runs twice and must only add strokes: a pen set inside it would undo the two widths.
    // The dark stroke of 3.4 under the light one of 1.8 leaves a dark edge of 0.8 on each side.
    // Since all the dark lines come before the light ones, crossing lines join without a dark
    // seam.
    g.setBrush(Qt::NoBrush);
    g.setPen(outline(dark, 3.4));
    draw();
    g.setPen(outline(light, 1.8));
    draw();
}

void lifebuoy(QPainter& g)
{
    const QPointF centre(8, 8);
    QPainterPath ring;
    ring.addEllipse(centre, 7.25, 7.25);
    // A painter path fills by the odd-even rule unless told otherwise, so the inner ellipse
    // becomes a hole in the outer one.
    ring.addEllipse(centre, 3.25, 3.25);
    g.setPen(Qt::NoPen);
    g.setBrush(Qt::white);
    g.drawPath(ring);
    // Four red bands across the diagonals.
    g.setBrush(QColor(225, 30, 30));
    for (int i = 0; i < 4; ++i) {
        QPainterPath band;
        band.moveTo(centre);
        // Each band is a slice of 46 degrees centred on a diagonal: the first runs from 22 to 68
        // degrees. The slice has radius 8, more than the ring's 7.25, and the intersection with
        // the ring trims it at both edges.
        band.arcTo(QRectF(0, 0, 16, 16), 45 + 90 * i - 23, 46);
        band.closeSubpath();
        g.drawPath(band.intersected(ring));
    }
    g.setBrush(Qt::NoBrush);
    // The outlines come last so that they cover the edges of the white ring and the red bands.
    g.setPen(outline(QColor(120, 40, 40)));
    g.drawEllipse(centre, 7.25, 7.25);
    g.drawEllipse(centre, 3.25, 3.25);
}

void tick(QPainter& g)
{
    twoToneStroke(g, QColor(20, 90, 20), QColor(80, 185, 60), [&] {
        g.drawPolyline(QPolygonF({QPointF(2.75, 8.5), QPointF(6.25, 12.5), QPointF(13.5, 3)}));
    });
}

void cross(QPainter& g)
{
    twoToneStroke(g, QColor(120, 15, 15), QColor(225, 55, 55), [&] {
        g.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        g.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    });
}

QLinearGradient metal(const QColor& side, const QColor& middle)
{
    // The gradient spans the whole square and not the shape being filled, so a lid and a body
    // painted with it are shaded in line, brightest at x = 7.2.
    QLinearGradient shade(0, 0, 16, 0);
    shade.setColorAt(0, side);
    shade.setColorAt(0.45, middle);
    shade.setColorAt(1, side);
    return shade;
}

void bin(QPainter& g)
{
    g.setPen(outline(QColor(70, 70, 70)));
    g.setBrush(QColor(90, 90, 90));
    g.drawRect(QRectF(6, 1.5, 4, 1.5));
    g.setBrush(metal(QColor(150, 150, 150), QColor(245, 245, 245)));
    g.drawRect(QRectF(2.5, 3, 11, 2));
    g.drawPolygon(QPolygonF({QPointF(3.5, 5), QPointF(12.5, 5), QPointF(11.5, 14.5), QPointF(4.5, 14.5)}));
    g.setPen(outline(QColor(110, 110, 110)));
    for (qreal x : {6.5, 8.0, 9.5})
        g.drawLine(QPointF(x, 7), QPointF(x, 12.5));
}

// An open basket without a lid, paler than the bin.
void basket(QPainter& g)
{
    g.setPen(outline(QColor(110, 110, 110)));
    g.setBrush(metal(QColor(185, 185, 185), QColor(250, 250, 250)));
    g.drawPolygon(QPolygonF({QPointF(2, 3.5), QPointF(14, 3.5), QPointF(12, 14.5), QPointF(4, 14.5)}));
    g.drawLine(QPointF(2.5, 6), QPointF(13.5, 6));
    for (qreal x : {5.5, 8.0, 10.5})
        g.drawLine(QPointF(x, 6), QPointF(x + (x - 8) * 0.1, 12.5));
}

// The corners of a sheet whose upper right corner is cut off by `fold`, clockwise from the upper
// left. With right 12.5, top 1.5 and fold 3 the cut goes from (9.5, 1.5) to (12.5, 4.5).
QPolygonF pageOutline(qreal left, qreal top, qreal right, qreal bottom, qreal fold)
{
    return QPolygonF({QPointF(left, top), QPointF(right - fold, top), QPointF(right, top + fold), QPointF(right, bottom),
                      QPointF(left, bottom)});
}

void page(QPainter& g, qreal left, qreal top, qreal right, qreal bottom)
{
    const qreal fold = 3;
    g.setPen(QPen(QColor(100, 100, 100), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    g.setBrush(Qt::white);
    g.drawPolygon(pageOutline(left, top, right, bottom, fold));
    g.setBrush(QColor(210, 210, 210));
    // The grey triangle is the corner turned down; its long side lies exactly on the cut of the
    // sheet.
    g.drawPolygon(QPolygonF({QPointF(right - fold, top), QPointF(right - fold, top + fold), QPointF(right, top + fold)}));
}

void blankPage(QPainter& g) { page(g, 3.5, 1.5, 12.5, 14.5); }

void floppy(QPainter& g)
{
    g.setPen(QPen(QColor(20, 40, 100), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    g.setBrush(QColor(50, 100, 190));
    g.drawPolygon(QPolygonF({QPointF(1.5, 1.5), QPointF(12.5, 1.5), QPointF(14.5, 3.5), QPointF(14.5, 14.5), QPointF(1.5, 14.5)}));
    // From here on the parts have no outline; only the body keeps its dark edge.
    g.setPen(Qt::NoPen);
    g.setBrush(Qt::white);
    g.drawRect(QRectF(4, 2, 8, 5.5));
    g.setBrush(QColor(150, 180, 230));
    g.drawRect(QRectF(5, 3.5, 6, 0.8));
    g.drawRect(QRectF(5, 5.2, 6, 0.8));
    g.setBrush(QColor(205, 205, 215));
    g.drawRect(QRectF(4.5, 9.5, 7, 5));
    g.setBrush(QColor(40, 60, 120));
    g.drawRect(QRectF(6, 10.5, 1.8, 3));
}

void folderWithPlus(QPainter& g)
{
    g.setPen(outline(QColor(150, 100, 20)));
    g.setBrush(QColor(225, 165, 45));
    g.drawPolygon(QPolygonF({QPointF(1.5, 3), QPointF(6, 3), QPointF(7.5, 4.5), QPointF(13.5, 4.5), QPointF(13.5, 13.5),
                             QPointF(1.5, 13.5)}));
    // The front of the folder is painted over its back, and the plus over both, so the order of
    // the three matters.
    g.setBrush(QColor(250, 210, 100));
    g.drawPolygon(QPolygonF({QPointF(1.5, 13.5), QPointF(3.5, 7), QPointF(15, 7), QPointF(13.5, 13.5)}));
    twoToneStroke(g, QColor(20, 90, 20), QColor(80, 185, 60), [&] {
        g.drawLine(QPointF(12, 8.75), QPointF(12, 14.75));
        g.drawLine(QPointF(9, 11.75), QPointF(15, 11.75));
    });
}

// A brush standing on its bristles.
void brush(QPainter& g)
{
    g.setPen(outline(QColor(120, 80, 25), 0.8));
    g.setBrush(QColor(235, 190, 90));
    g.drawRoundedRect(QRectF(7, 0.75, 2, 7.5), 0.8, 0.8);
    g.setPen(outline(QColor(80, 80, 80), 0.8));
    g.setBrush(QColor(185, 185, 185));
    g.drawRect(QRectF(5.5, 7.5, 5, 2));
    g.setPen(outline(QColor(140, 95, 20), 0.8));
    g.setBrush(QColor(245, 200, 60));
    g.drawPolygon(QPolygonF({QPointF(5.5, 9.5), QPointF(10.5, 9.5), QPointF(12.75, 15.25), QPointF(3.25, 15.25)}));
    g.setPen(outline(QColor(175, 125, 35), 0.7));
    // The factors 0.6 and 1.4 spread the hairs towards the ground: the left one goes from x = 7.04
    // to 5.76, the right one from 8.96 to 10.24, and the middle one stays at 8.
    for (qreal x : {-1.6, 0.0, 1.6})
        g.drawLine(QPointF(8 + x * 0.6, 10.5), QPointF(8 + x * 1.4, 14.5));
}

void magnifierOverPage(QPainter& g)
{
    page(g, 5.5, 0.5, 15, 15.5);
    g.setPen(QPen(QColor(70, 70, 70), 1));
    // The upper lines begin at 10.5 because the lens, centred on (6.5, 6) with radius 3.9, reaches
    // x = 10.4; those below y = 10 pass under it and can begin at 7.5.
    for (qreal y : {5.5, 7.5, 9.5, 11.5, 13.5})
        g.drawLine(QPointF(y < 10 ? 10.5 : 7.5, y), QPointF(13.5, y));
    // The handle is drawn before the lens, whose rim then covers the handle's upper end.
    g.setPen(outline(QColor(90, 55, 20), 2.6));
    g.drawLine(QPointF(3.9, 9.1), QPointF(1.25, 13.75));
    g.setPen(outline(QColor(50, 50, 50), 1.4));
    g.setBrush(QColor(175, 215, 250));
    g.drawEllipse(QPointF(6.5, 6), 3.9, 3.9);
    g.setPen(outline(Qt::white, 1));
    // A glint inside the lens at the upper left, from 100 to 170 degrees.
    g.drawArc(QRectF(4.3, 3.8, 4.4, 4.4), 100 * 16, 70 * 16);
}

void linedSheet(QPainter& g)
{
    g.setPen(QPen(QColor(45, 95, 185), 1));
    g.setBrush(Qt::white);
    g.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
    g.setPen(QPen(QColor(30, 30, 30), 1));
    for (qreal y : {4.5, 6.5, 8.5, 10.5, 12.5})
        g.drawLine(QPointF(4, y), QPointF(12, y));
}

void boxedCross(QPainter& g)
{
    QLinearGradient shade(0, 0, 0, 16);
    shade.setColorAt(0, QColor(245, 245, 245));
    shade.setColorAt(1, QColor(195, 195, 195));
    g.setPen(outline(QColor(110, 110, 110)));
    g.setBrush(shade);
    g.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
    g.setPen(outline(QColor(60, 60, 60), 2));
    g.drawLine(QPointF(5, 5), QPointF(11, 11));
    g.drawLine(QPointF(11, 5), QPointF(5, 11));
}

// A white arrow on a green disc, pointing up turned by `degrees` clockwise.
void arrow(QPainter& g, qreal degrees)
{
    QRadialGradient shade(QPointF(6, 5), 11);
    shade.setColorAt(0, QColor(125, 205, 105));
    shade.setColorAt(1, QColor(30, 115, 30));
    g.setPen(outline(QColor(20, 75, 20)));
    g.setBrush(shade);
    g.drawEllipse(QPointF(8, 8), 7.25, 7.25);
    // Moving the origin to the centre and back makes the turn go round (8, 8): at 90 degrees the
    // tip moves from (8, 2.75) to (13.25, 8). The disc is painted before the turn, so its
    // highlight stays at the upper left in every direction. The painter is left turned, so
    // anything added after the arrow would turn with it.
    g.translate(8, 8);
    g.rotate(degrees);
    g.translate(-8, -8);
    g.setPen(Qt::NoPen);
    g.setBrush(Qt::white);
    g.drawPolygon(QPolygonF({QPointF(8, 2.75), QPointF(12.5, 7.5), QPointF(9.6, 7.5), QPointF(9.6, 12.75), QPointF(6.4, 12.75),
                             QPointF(6.4, 7.5), QPointF(3.5, 7.5)}));
}

void flag(QPainter& g)
{
    g.setPen(outline(QColor(70, 70, 70), 1.5));
    g.drawLine(QPointF(3.5, 1.25), QPointF(3.5, 15));
    g.setPen(outline(QColor(130, 0, 0), 0.8));
    g.setBrush(QColor(225, 30, 30));
    g.drawPolygon(QPolygonF({QPointF(4.25, 1.75), QPointF(14, 1.75), QPointF(11.25, 5.25), QPointF(14, 8.75), QPointF(4.25, 8.75)}));
}

// Gives the function that paints a kind. The switch has no default, which lets a compiler warn
// when a new Kind has no case; a value without one ends in an empty drawing.
ui::Drawing drawing(Kind kind)
{
    switch (kind) {
    case Kind::Help:
        return lifebuoy;
    case Kind::Check:
        return tick;
    case Kind::Uncheck:
        return cross;
    case Kind::Trash:
        return bin;
    case Kind::New:
        return blankPage;
    case Kind::Save:
        return floppy;
    case Kind::SaveAsNew:
        return folderWithPlus;
    case Kind::Clear:
        return brush;
    case Kind::Information:
        return [](QPainter& g) { ui::drawSign(g, ui::Sign::Information); };
    case Kind::Find:
        return magnifierOverPage;
    case Kind::List:
        return linedSheet;
    case Kind::Discard:
        return basket;
    case Kind::Close:
        return boxedCross;
    case Kind::ArrowUp:
        return [](QPainter& g) { arrow(g, 0); };
    case Kind::ArrowRight:
        return [](QPainter& g) { arrow(g, 90); };
    case Kind::ArrowDown:
        return [](QPainter& g) { arrow(g, 180); };
    case Kind::ArrowLeft:
        return [](QPainter& g) { arrow(g, 270); };
    case Kind::Flag:
        return flag;
    }
    return {};
}

// As many pixels as the drawings have units, so at this size one unit is one pixel.
constexpr int kButtonPictureSize = 16;
} // namespace

// This list is kept by hand beside the switch in drawing(): a new kind needs an entry in both to
// be listed and painted.
QList<Kind> kinds()
{
    return {Kind::Help,    Kind::Check,   Kind::Uncheck,   Kind::Trash,   Kind::New,     Kind::Save,
            Kind::SaveAsNew, Kind::Clear, Kind::Information, Kind::Find,  Kind::List,    Kind::Discard,
            Kind::Close,   Kind::ArrowUp, Kind::ArrowDown, Kind::ArrowLeft, Kind::ArrowRight, Kind::Flag};
}

// `size` is the side in pixels on which the 16 units are spread: at 32 each unit covers two
// pixels.
QImage image(Kind kind, int size) { return ui::drawnImage(drawing(kind), 16, size); }

// Holds the button's picture at 16 and at 32 pixels, both painted from the same drawing, so the
// larger one is not a stretched copy of the smaller.
ui::Picture picture(Kind kind)
{
    return ui::Picture::icon(image(kind, kButtonPictureSize), image(kind, 2 * kButtonPictureSize));
}

QIcon icon(Kind kind) { return ui::drawnIcon(drawing(kind), 16); }

} // namespace ProgramPictures
