/*
 * Plots training errors, epoch by epoch, on a chart under a strip that shows the epoch and the
 * network error. SetPlotter must run first: it empties the chart and adds one series per example
 * plus a last red one, and PlotTrainingSetErr then appends one point to each. The grid and
 * fixed-point settings are kept in fields, because SetupGraph applies them again at every new
 * plot. picture and showPicture save and restore the series and the two texts.
 */
#include "ctlPlot.h"

#include "core/mFunctions.h"
#include "runtime/Numbers.h"
#include "runtime/RtError.h"
#include "ui/access/AccessibleNews.h"
#include "ui/look/Colors.h"
#include "ui/look/Fonts.h"
#include "ui/look/Twips.h"

#include <QRandomGenerator>
#include <algorithm>

namespace {
int px(int twips) { return ui::twipsToPixels(twips); }

// Position and size are in twips. An invalid back colour, which callers pass as {}, means no fill,
// so the strip shows through.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int l, int t, int w, int h,
                  const QColor& fore, const QColor& back, bool bold)
{
    auto* lab = new QLabel(text, parent);
    lab->setObjectName(QString::fromLatin1(name));
    lab->setGeometry(px(l), px(t), px(w), px(h));
    QPalette pal = lab->palette();
    pal.setColor(QPalette::WindowText, fore);
    if (back.isValid()) {
        lab->setAutoFillBackground(true);
        pal.setColor(QPalette::Window, back);
    }
    lab->setPalette(pal);
    lab->setFont(ui::programFont(QStringLiteral("Arial"), 8.25, bold));
    return lab;
}
} // namespace

ctlPlot::ctlPlot(QWidget* parent) : QWidget(parent)
{
    resize(px(5565), px(3345));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(32, 133, 200));
    setPalette(pal);

    m_picContent = new QWidget(this);
    m_picContent->setObjectName(QStringLiteral("picContent"));
    m_picContent->setGeometry(0, 0, px(4110), px(435));
    m_picContent->setAutoFillBackground(true);
    m_picContent->setPalette(pal);
    m_label4 = makeLabel(m_picContent, "Label4", QStringLiteral("EPOCH:"), 0, 0, 1380, 225, Qt::white, QColor(0, 0, 255), true);
    // The value labels start empty and are filled by PlotTrainingSetErr or showPicture.
    m_lblEpoch = makeLabel(m_picContent, "lblEpoch", {}, 1470, 0, 1800, 225, Qt::white, {}, false);
    m_label1 = makeLabel(m_picContent, "Label1", QStringLiteral("ERROR:"), 0, 210, 1380, 225, Qt::white, QColor(255, 0, 0), true);
    m_capErrNet = makeLabel(m_picContent, "capErrNet", {}, 1470, 210, 1800, 225, Qt::white, {}, false);
    m_label2 = makeLabel(m_picContent, "Label2", QStringLiteral("VIZU"), 3570, 0, 540, 225, Qt::black, QColor(0, 255, 0), true);
    m_label2->setAlignment(Qt::AlignCenter);

    m_graph = new ui::Chart(this);
    m_graph->setObjectName(QStringLiteral("Graph1"));
    m_graph->setGeometry(0, px(420), px(3900), px(2115));
    // The axis values in the strip's font, whatever the desktop's.
    m_graph->setFont(ui::programFont(QStringLiteral("Arial"), 8.25));

    // Needs m_graph, so it comes after the chart is made.
    SetupGraph();
}

void ctlPlot::Refresh() { m_graph->redraw(); }

// Kept as well as passed on: SetupGraph sets the chart up from the field again whenever SetPlotter
// starts a new plot. The two grid setters below do the same.
void ctlPlot::setFixedPoint(qint32 lVal)
{
    m_fixedPoint = lVal;
    m_graph->setFixedPoints(lVal);
}

void ctlPlot::setXGridInc(qint16 iVal)
{
    m_xGrid = iVal;
    m_graph->setXGridStep(qint32(iVal));
}

void ctlPlot::setYGridInc(qint16 iVal)
{
    m_yGrid = iVal;
    m_graph->setYGridStep(double(iVal));
}

void ctlPlot::SetupGraph()
{
    mFunctions::TrapVoid(QStringLiteral("ctlPlot.SetupGraph()"), [&] {
        // Drops the old curves, so SetPlotter can count its series from 1 again.
        m_graph->clearSeries();
        m_graph->setPlotFactor(0.8f);
        m_graph->setFixedPoints(m_fixedPoint);
        m_graph->setXGridStep(qint32(m_xGrid));
        m_graph->setYGridStep(double(m_yGrid));
        m_graph->setGridVisible(true);
        m_graph->setAxisValuesVisible(true);
        // Scaling stays off so that the axis keeps the fixed range 0 to 100 set below.
        m_graph->setAutoScaleY(false);
        m_graph->setTopColor(QColor(255, 255, 255));
        m_graph->setBottomColor(QColor(200, 200, 200));
        m_graph->setYMin(0);
        m_graph->setYMax(100);
        m_graph->setScrolling(true);
        m_graph->setAxisValuesVisible(true);
    });
}

void ctlPlot::SetPlotter(qint16 iTrainingSetCount, double, double)
{
    mFunctions::TrapVoid(QStringLiteral("ctlPlot.setPlot1()"), [&] {
        SetupGraph();
        // Widened to int, so n + 1 cannot overflow at 32767.
        const int n = iTrainingSetCount;
        for (int i = 1; i <= n + 1; ++i) {
            ui::ChartSeries& s = m_graph->addSeries();
            s.thick = false;
            s.lineVisible = true;
            s.markersVisible = false;
            s.labelsVisible = false;
            // The extra last series is the network error; with no examples it is the only one.
            if (i == n + 1) {
                s.thick = true;
                s.lineColor = QColor(255, 0, 0);
                s.markerColor = QColor(255, 0, 0);
            } else {
                s.lineColor = ui::resolvedQColor(RandomRGBColor());
                // The components are capped at 255, the highest QColor takes. Series 1 gets (22,
                // 112, 206); from series 6 on blue would be 256 or more and stays at 255.
                s.markerColor = QColor(std::min(i + 21, 255), std::min(i + 111, 255), std::min(10 * i + 196, 255));
            }
        }
    });
}

// Series are numbered from 1 and the vector from 0. With 3 examples, series 1 to 3 take
// dErrTSet[0] to [2] and series 4 takes dErr. The vector must have as many items as SetPlotter was
// told, or the network error lands on another line than the red one.
void ctlPlot::PlotTrainingSetErr(double dErr, const std::vector<double>& dErrTSet, qint32 lEpoch)
{
    mFunctions::TrapVoid(QStringLiteral("ctlPlot.PlotTrainingSetErr()"), [&] {
        // Otherwise the error is shown with at most two decimals: 12.3456 becomes 1234.56, rounds
        // to 1235 and reads "12.35 %".
        if (dErr > 100)
            ui::setLabelText(m_capErrNet, QStringLiteral(">99.99 %"));
        else
            ui::setLabelText(m_capErrNet, rt::numberText(rt::roundHalfEven(dErr * 100) / 100) + QStringLiteral(" %"));
        // Renamed at every epoch: their news are paced.
        ui::setLabelText(m_lblEpoch, QString::number(lEpoch));
        // The same limit as the 16-bit count that SetPlotter takes.
        if (dErrTSet.size() > size_t(32767))
            throw RtError::standard(RtError::Overflow);
        const int n = int(dErrTSet.size());
        // Redrawing is held back so that the epoch appears in one go instead of once per added
        // point.
        m_graph->setRedrawEnabled(false);
        for (int i = 1; i <= m_graph->seriesCount(); ++i) {
            if (i <= n)
                m_graph->series(i).addPoint(dErrTSet[size_t(i - 1)], QString());
            else if (i == n + 1)
                m_graph->series(i).addPoint(dErr, QString());
        }
        m_graph->setRedrawEnabled(true);
    });
}

// The initialiser follows the order of Picture's members: series, epoch, error.
ctlPlot::Picture ctlPlot::picture() const { return {m_graph->allSeries(), m_lblEpoch->text(), m_capErrNet->text()}; }

void ctlPlot::showPicture(const Picture& picture)
{
    m_graph->setAllSeries(picture.series);
    ui::setLabelText(m_lblEpoch, picture.epoch);
    ui::setLabelText(m_capErrNet, picture.error);
}

// generateDouble stays below 1, so each part is at most 255. With 0.5 and 0.25, green is 128 and
// blue 64, which gives 0x408000. As red is 0, no example's line looks like the red network line.
qint32 ctlPlot::RandomRGBColor()
{
    // The process-wide generator, seeded once; not reseeded here.
    const double r1 = QRandomGenerator::global()->generateDouble();
    const double r2 = QRandomGenerator::global()->generateDouble();
    const int green = int(r1 * 256);
    const int blue = int(r2 * 256);
    return (blue << 16) | (green << 8);
}

void ctlPlot::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    m_picContent->resize(width(), m_picContent->height());
    m_label2->move(width() - m_label2->width(), m_label2->y());
    // The chart begins 15 twips above the lower edge of the strip, as in the constructor. The max
    // keeps its height from going negative when the widget is lower than the strip.
    m_graph->setGeometry(0, px(420), width(), std::max(0, height() - m_picContent->height()));
}
