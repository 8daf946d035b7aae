#include "ProgramPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace ProgramPictures {
namespace {
QPixmap blank(const QSize& size)
{
    QPixmap p(size);
    p.fill(Qt::transparent);
    return p;
}

void ball(QPainter& g, const QPointF& centre, qreal r, const QColor& colour, const QString& number)
{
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
    const qreal step = area.width() / 5;
    const qreal r = qMin(step, area.height()) * 0.42;
    for (int i = 0; i < 5; ++i) {
        const QColor c = lit ? colours[i].lighter(135) : colours[i];
        ball(g, QPointF(area.left() + step * (i + 0.5), area.center().y()), r, c, QString::fromLatin1(numbers[i]));
    }
}

void title(QPainter& g, const QRectF& area, const QColor& colour)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(qMax(8, int(area.height() * 0.8)));
    g.setFont(f);
    g.setPen(colour);
    g.drawText(area, Qt::AlignCenter, QStringLiteral("RUVELLO"));
}
} // namespace

QIcon programIcon()
{
    QIcon icon;
    for (int s : {16, 32, 48}) {
        QPixmap p = blank(QSize(s, s));
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        ball(g, QPointF(s / 2.0, s / 2.0), s / 2.0 - 1, QColor(30, 90, 190), s >= 32 ? QStringLiteral("R") : QString());
        g.end();
        icon.addPixmap(p);
    }
    return icon;
}

QPixmap logo(const QSize& size)
{
    QPixmap p = blank(size);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.fillRect(p.rect(), Qt::black);
    const QRectF r(p.rect());
    balls(g, QRectF(r.left(), r.top(), r.width(), r.height() * 0.6), false);
    title(g, QRectF(r.left(), r.top() + r.height() * 0.62, r.width(), r.height() * 0.34), QColor(0, 255, 0));
    return p;
}

QPixmap splashLogo(const QSize& size, bool lit)
{
    QPixmap p = blank(size);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(20, 60, 120));
    sky.setColorAt(1, QColor(5, 10, 25));
    g.fillRect(p.rect(), sky);
    const QRectF r(p.rect());
    title(g, QRectF(r.left(), r.height() * 0.12, r.width(), r.height() * 0.14), lit ? QColor(255, 255, 160) : QColor(230, 230, 230));
    balls(g, QRectF(r.width() * 0.05, r.height() * 0.35, r.width() * 0.9, r.height() * 0.3), lit);
    return p;
}

QPixmap menuIcon()
{
    QPixmap p = blank(QSize(32, 32));
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    ball(g, QPointF(16, 16), 14, QColor(40, 150, 60), QString());
    g.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    for (int y : {10, 16, 22})
        g.drawLine(QPointF(9, y), QPointF(23, y));
    return p;
}

QStringList statusIconKeys()
{
    return {QStringLiteral("redsignal"), QStringLiteral("refresh"),     QStringLiteral("ricerca"),
            QStringLiteral("msgOk"),     QStringLiteral("softwareUpdate3"), QStringLiteral("wait1"),
            QStringLiteral("salva"),     QStringLiteral("frequenze"),   QStringLiteral("statistiche")};
}

QPixmap statusIcon(const QString& key)
{
    if (!statusIconKeys().contains(key))
        return {};
    QPixmap p = blank(QSize(16, 16));
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    if (key == QLatin1String("redsignal")) {
        ball(g, QPointF(8, 8), 6.5, QColor(220, 20, 20), QString());
    } else if (key == QLatin1String("refresh")) {
        g.setPen(QPen(QColor(30, 120, 220), 2.2));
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
            g.drawRect(QRectF(1.5 + i * 3.5, 15 - heights[i], 2.8, heights[i]));
        }
    } else if (key == QLatin1String("statistiche")) {
        g.setPen(QPen(QColor(80, 80, 80), 1));
        g.drawLine(QPointF(1.5, 1), QPointF(1.5, 14.5));
        g.drawLine(QPointF(1.5, 14.5), QPointF(15, 14.5));
        g.setPen(QPen(QColor(200, 40, 40), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.drawPolyline(QPolygonF({QPointF(3, 12), QPointF(6, 7), QPointF(9, 9), QPointF(14, 3)}));
    }
    return p;
}

} // namespace ProgramPictures
