#pragma once
#include <QColor>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

namespace ui {

// One line of a chart: its points in order and its look.
class ChartSeries {
public:
    struct Point {
        double value;
        QString label;
    };
    void addPoint(double value, const QString& label = {}) { m_points.push_back({value, label}); }
    const std::vector<Point>& points() const { return m_points; }
    int pointCount() const { return int(m_points.size()); }

    QColor lineColor;        // the line
    QColor markerColor;      // point markers and labels
    bool thick = false;      // drawn two pixels wide
    bool lineVisible = true;
    bool markersVisible = false;
    bool labelsVisible = false;

private:
    std::vector<Point> m_points;
};

// A line chart drawn with QPainter: series of points over a fixed Y range and a scrolling X axis
// that shows the last `fixedPoints` points, with optional grid lines and axis values.
class Chart : public QWidget {
    Q_OBJECT
public:
    explicit Chart(QWidget* parent = nullptr);
    ~Chart() override;

    // Series collection; series count from 1.
    void clearSeries();
    ChartSeries& addSeries();
    int seriesCount() const { return int(m_series.size()); }
    ChartSeries& series(int i);
    // Every series with its points, to put the chart back as it was.
    std::vector<ChartSeries> allSeries() const;
    void setAllSeries(const std::vector<ChartSeries>& series);

    // Settings.
    float plotFactor() const { return m_factor; }            // share of the widget the plot area takes
    void setPlotFactor(float f) { m_factor = f; changed(); }
    int fixedPoints() const { return m_fixedPoints; }         // X positions shown across the plot
    void setFixedPoints(int n) { m_fixedPoints = n; changed(); }
    int xGridStep() const { return m_xStep; }                 // a vertical line every n points
    void setXGridStep(int n) { m_xStep = n; changed(); }
    double yGridStep() const { return m_yStep; }              // a horizontal line every step of value
    void setYGridStep(double s) { m_yStep = s; changed(); }
    bool gridVisible() const { return m_grid; }
    void setGridVisible(bool v) { m_grid = v; changed(); }
    bool axisValuesVisible() const { return m_axisValues; }
    void setAxisValuesVisible(bool v) { m_axisValues = v; changed(); }
    bool autoScaleY() const { return m_autoScale; }           // Y range from the data instead of min/max
    void setAutoScaleY(bool v) { m_autoScale = v; changed(); }
    bool scrolling() const { return m_scrolling; }            // only the last fixedPoints points shown
    void setScrolling(bool v) { m_scrolling = v; changed(); }
    QColor topColor() const { return m_top; }                 // background gradient, top to bottom
    void setTopColor(const QColor& c) { m_top = c; changed(); }
    QColor bottomColor() const { return m_bottom; }
    void setBottomColor(const QColor& c) { m_bottom = c; changed(); }
    double yMin() const { return m_yMin; }
    void setYMin(double v) { m_yMin = v; changed(); }
    double yMax() const { return m_yMax; }
    void setYMax(double v) { m_yMax = v; changed(); }
    bool redrawEnabled() const { return m_redraw; }
    void setRedrawEnabled(bool on);
    void redraw() { update(); }

    // The plot area for the current size (widget coordinates).
    QRectF plotArea() const;
    // Index of the first point shown.
    int firstShownPoint() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void changed() { if (m_redraw) update(); }

    std::vector<std::unique_ptr<ChartSeries>> m_series;
    float m_factor = 0.8f;
    int m_fixedPoints = 20;
    int m_xStep = 1;
    double m_yStep = 10;
    bool m_grid = true;
    bool m_axisValues = true;
    bool m_autoScale = false;
    bool m_scrolling = true;
    QColor m_top = Qt::white;
    QColor m_bottom = QColor(200, 200, 200);
    double m_yMin = 0;
    double m_yMax = 100;
    bool m_redraw = true;
};

} // namespace ui
