/*
 * Holds the chart's series and paints them as lines, markers and labels over a gradient
 * background. Setters ask for a repaint through changed(), which does nothing while the redraw
 * switch is off. A paint first fixes the plot rectangle, the value range and the first point
 * shown, then builds two mappings, from point index to x and from value to y, that place the
 * content of the plot.
 */
#include "Chart.h"

#include "runtime/RtError.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace ui {

Chart::Chart(QWidget* parent) : QWidget(parent) {}
Chart::~Chart() = default;

void Chart::clearSeries()
{
    m_series.clear();
    changed();
}

ChartSeries& Chart::addSeries()
{
    // Each series sits in its own allocation, so a reference handed out earlier survives when the
    // vector grows. It ends with clearSeries() or setAllSeries(). Writes through such a reference
    // do not request a repaint.
    m_series.push_back(std::make_unique<ChartSeries>());
    changed();
    return *m_series.back();
}

ChartSeries& Chart::series(int i)
{
    if (i < 1 || i > seriesCount())
        throw RtError::standard(RtError::SubscriptOutOfRange);
    return *m_series[size_t(i - 1)];
}

std::vector<ChartSeries> Chart::allSeries() const
{
    std::vector<ChartSeries> out;
    out.reserve(m_series.size());
    for (const std::unique_ptr<ChartSeries>& s : m_series)
        out.push_back(*s);
    return out;
}

void Chart::setAllSeries(const std::vector<ChartSeries>& series)
{
    m_series.clear();
    for (const ChartSeries& s : series)
        m_series.push_back(std::make_unique<ChartSeries>(s));
    changed();
}

void Chart::setRedrawEnabled(bool on)
{
    // Changes made while the switch was off left no record, so switching it on always repaints.
    m_redraw = on;
    if (on)
        update();
}

QRectF Chart::plotArea() const
{
    // With a factor of 0.8 a width of 400 gives a plot 320 wide. Of the 80 free pixels 60 go left
    // when axis values show, else 40.
    const double f = std::clamp(double(m_factor), 0.1, 1.0);
    const double w = width() * f;
    const double h = height() * f;
    // The free share goes mostly to the left, where the axis values stand.
    const double left = (width() - w) * (m_axisValues ? 0.75 : 0.5);
    const double top = (height() - h) / 2;
    return QRectF(left, top, w, h);
}

int Chart::firstShownPoint() const
{
    int most = 0;
    for (const auto& s : m_series)
        most = std::max(most, s->pointCount());
    // A line needs two points: a count of one still shows the last step.
    const int shown = std::max(2, m_fixedPoints);
    // The longest series decides: 50 points with 20 fixed start at index 30.
    if (!m_scrolling || m_fixedPoints < 1 || most <= shown)
        return 0;
    return most - shown;
}

void Chart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, m_top);
    g.setColorAt(1, m_bottom);
    p.fillRect(rect(), g);

    const QRectF area = plotArea();
    if (area.width() < 2 || area.height() < 2)
        return;

    double lo = m_yMin, hi = m_yMax;
    // The range comes from all points, also those scrolled out of view. Without points the set
    // limits stay.
    if (m_autoScale) {
        bool any = false;
        for (const auto& s : m_series)
            for (const auto& pt : s->points()) {
                lo = any ? std::min(lo, pt.value) : pt.value;
                hi = any ? std::max(hi, pt.value) : pt.value;
                any = true;
            }
    }
    // A flat range would divide by zero in yOf, so equal values of 5 get the range 5 to 6.
    if (hi <= lo)
        hi = lo + 1;

    const int first = firstShownPoint();
    int most = 0;
    for (const auto& s : m_series)
        most = std::max(most, s->pointCount());
    // At least two positions keep the divisor for dx above zero.
    const int span = std::max(2, m_scrolling && m_fixedPoints > 0 ? m_fixedPoints : most);
    const double dx = area.width() / (span - 1);
    auto xOf = [&](int i) { return area.left() + (i - first) * dx; };
    // Values outside the range are drawn on the nearer edge. Widget y grows downwards, hence the
    // subtraction from the bottom.
    auto yOf = [&](double v) { return area.bottom() - (std::clamp(v, lo, hi) - lo) / (hi - lo) * area.height(); };

    p.setRenderHint(QPainter::Antialiasing, false);
    if (m_grid) {
        p.setPen(QPen(QColor(160, 160, 160), 0, Qt::DotLine));
        // The cap bounds the work for a tiny step, and the small tolerance keeps the top line
        // despite rounding in the repeated addition.
        if (m_yStep > 0 && (hi - lo) / m_yStep <= 200)
            for (double v = lo; v <= hi + 1e-9; v += m_yStep)
                p.drawLine(QPointF(area.left(), yOf(v)), QPointF(area.right(), yOf(v)));
        // These lines stand at fixed plot positions and do not move with the data.
        if (m_xStep > 0 && span / m_xStep <= 400)
            for (int i = 0; i < span; i += m_xStep)
                p.drawLine(QPointF(area.left() + i * dx, area.top()), QPointF(area.left() + i * dx, area.bottom()));
    }
    p.setPen(Qt::black);
    p.drawRect(area);
    if (m_axisValues && m_yStep > 0 && (hi - lo) / m_yStep <= 200) {
        const QFontMetrics fm(font());
        for (double v = lo; v <= hi + 1e-9; v += m_yStep) {
            const QString t = QString::number(v, 'g', 6);
            p.drawText(QPointF(area.left() - fm.horizontalAdvance(t) - 3, yOf(v) + fm.ascent() / 2.0), t);
        }
    }

    p.save();
    p.setClipRect(area.adjusted(-1, -1, 1, 1));
    p.setRenderHint(QPainter::Antialiasing, true);
    for (const auto& s : m_series) {
        const auto& pts = s->points();
        // The signed subtraction matters: a series shorter than the others can end before `first`.
        if (s->lineVisible && int(pts.size()) - first >= 2) {
            QPainterPath path(QPointF(xOf(first), yOf(pts[size_t(first)].value)));
            for (size_t i = size_t(first) + 1; i < pts.size(); ++i)
                path.lineTo(xOf(int(i)), yOf(pts[i].value));
            p.setPen(QPen(s->lineColor, s->thick ? 2 : 1));
            p.drawPath(path);
        }
        if (s->markersVisible || s->labelsVisible) {
            p.setPen(s->markerColor);
            for (size_t i = size_t(first); i < pts.size(); ++i) {
                const QPointF at(xOf(int(i)), yOf(pts[i].value));
                if (s->markersVisible)
                    p.drawEllipse(at, 2, 2);
                if (s->labelsVisible && !pts[i].label.isEmpty())
                    p.drawText(at + QPointF(3, -3), pts[i].label);
            }
        }
    }
    p.restore();
}

} // namespace ui
