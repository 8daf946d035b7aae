/*
 * Checks a training plot made of a text strip above a chart: its starting settings, series
 * colours, error text, point counts, layout and font. SetPlotter has to come first, as it empties
 * the chart and creates one series per example plus a last, red one for the network error. Each
 * PlotTrainingSetErr call then stands for one epoch, adding points to the series and updating the
 * labels. The chart is read back through graph(), whose series count from 1.
 */
#include "ControlsTestSupport.h"
#include "controls/ctlPlot.h"

#include <QApplication>
#include <QScopeGuard>
#include <gtest/gtest.h>

using controlstest::LogCapture;

namespace {
std::vector<int> pointCounts(ui::Chart* g)
{
    std::vector<int> n;
    for (int i = 1; i <= g->seriesCount(); ++i)
        n.push_back(g->series(i).pointCount());
    return n;
}
} // namespace

TEST(ctlPlot, StartsWithItsStripAndChartSettings)
{
    ctlPlot plot;
    EXPECT_EQ(plot.findChild<QLabel*>(QStringLiteral("Label4"))->text(), QStringLiteral("EPOCH:"));
    EXPECT_EQ(plot.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("ERROR:"));
    EXPECT_EQ(plot.findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("VIZU"));
    ui::Chart* g = plot.graph();
    EXPECT_EQ(g->seriesCount(), 0);
    EXPECT_EQ(g->fixedPoints(), 20);
    EXPECT_EQ(g->xGridStep(), 1);
    EXPECT_EQ(g->yGridStep(), 10.0);
    EXPECT_EQ(g->yMin(), 0.0);
    EXPECT_EQ(g->yMax(), 100.0);
    EXPECT_FLOAT_EQ(g->plotFactor(), 0.8f);
    EXPECT_EQ(g->topColor(), QColor(255, 255, 255));
    EXPECT_EQ(g->bottomColor(), QColor(200, 200, 200));
    EXPECT_EQ(g->geometry().top(), 28);
}

// With n examples there are n + 1 series, so zero examples still leave series 1 for the network
// error.
TEST(ctlPlot, NoExamplesGivesOnlyTheRedNetworkSeries)
{
    ctlPlot plot;
    plot.SetPlotter(0, 1, 90);
    ASSERT_EQ(plot.graph()->seriesCount(), 1);
    const ui::ChartSeries& s = plot.graph()->series(1);
    EXPECT_EQ(s.lineColor, QColor(255, 0, 0));
    EXPECT_EQ(s.markerColor, QColor(255, 0, 0));
    EXPECT_TRUE(s.thick);
    EXPECT_TRUE(s.lineVisible);
}

TEST(ctlPlot, ExampleSeriesColours)
{
    ctlPlot plot;
    plot.SetPlotter(300, 0, 0);
    ui::Chart* g = plot.graph();
    ASSERT_EQ(g->seriesCount(), 301);
    // 300 examples are enough for each marker channel to reach its cap of 255. Blue gets there
    // first: 10 * 5 + 196 = 246 for series 5, and 256 cut to 255 for series 6. Green reaches it at
    // 144 + 111 and red at 234 + 21.
    for (int i = 1; i <= 300; ++i) {
        const ui::ChartSeries& s = g->series(i);
        EXPECT_FALSE(s.thick);
        EXPECT_EQ(s.lineColor.red(), 0) << i;
        EXPECT_EQ(s.markerColor, QColor(std::min(i + 21, 255), std::min(i + 111, 255), std::min(10 * i + 196, 255))) << i;
    }
    EXPECT_EQ(g->series(5).markerColor.blue(), 246);
    EXPECT_EQ(g->series(6).markerColor.blue(), 255);
    EXPECT_EQ(g->series(144).markerColor.green(), 255);
    EXPECT_EQ(g->series(145).markerColor.green(), 255);
    EXPECT_EQ(g->series(234).markerColor.red(), 255);
    EXPECT_EQ(g->series(233).markerColor.red(), 254);
    EXPECT_EQ(g->series(301).lineColor, QColor(255, 0, 0));
}

TEST(ctlPlot, RandomColoursHaveNoRed)
{
    ctlPlot plot;
    bool varied = false;
    const qint32 first = plot.RandomRGBColor();
    for (int i = 0; i < 50; ++i) {
        const qint32 c = plot.RandomRGBColor();
        // Red is the low byte of the colour number, so a zero there keeps example lines apart from
        // the red network line. The next check allows nothing above the 24 colour bits.
        EXPECT_EQ(c & 0xFF, 0);
        EXPECT_EQ(c & ~0xFFFFFF, 0);
        varied = varied || c != first;
    }
    EXPECT_TRUE(varied);
}

struct ErrText {
    double err;
    const char* shown;
};
class PlotErrorText : public ::testing::TestWithParam<ErrText> {};

TEST_P(PlotErrorText, ShowsTheNetworkError)
{
    ctlPlot plot;
    plot.SetPlotter(1, 0, 0);
    plot.PlotTrainingSetErr(GetParam().err, {5.0}, 17);
    EXPECT_EQ(plot.errorLabel()->text(), QString::fromUtf8(GetParam().shown));
    EXPECT_EQ(plot.epochLabel()->text(), QStringLiteral("17"));
}

// Values above 100 get the fixed text ">99.99 %"; the others are rounded to at most two decimals,
// with a comma and no trailing zeros. So 99.999 rounds up to "100 %" without the sign, and 0.125,
// an exact tie, goes to the even digit and gives "0,12 %".
INSTANTIATE_TEST_SUITE_P(Values, PlotErrorText,
                         ::testing::Values(ErrText{100, "100 %"}, ErrText{100.001, ">99.99 %"}, ErrText{250, ">99.99 %"},
                                           ErrText{3.5, "3,5 %"}, ErrText{12.345678, "12,35 %"}, ErrText{0.125, "0,12 %"},
                                           ErrText{0, "0 %"}, ErrText{99.999, "100 %"}));

TEST(ctlPlot, EachEpochAddsOnePointPerSeries)
{
    ctlPlot plot;
    plot.SetPlotter(3, 0, 0);
    ui::Chart* g = plot.graph();
    plot.PlotTrainingSetErr(40, {1, 2, 3}, 1);
    EXPECT_EQ(pointCounts(g), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(g->series(2).points()[0].value, 2.0);
    EXPECT_EQ(g->series(4).points()[0].value, 40.0);
    EXPECT_TRUE(g->redrawEnabled());
    // Fewer errors than examples: the network error goes to series n + 1, later ones get nothing.
    plot.PlotTrainingSetErr(30, {7}, 2);
    // 7 went to series 1 and the network error 30 to series 2, so series 3 and 4 stay one point
    // behind.
    EXPECT_EQ(pointCounts(g), (std::vector<int>{2, 2, 1, 1}));
    EXPECT_EQ(g->series(2).points()[1].value, 30.0);
    // As many errors as series: the network error is not plotted.
    plot.PlotTrainingSetErr(20, {1, 1, 1, 1, 1}, 3);
    // Five errors meet four series: the first four are plotted and the fifth has no series. Series
    // 4 missed epoch 2, so its value for epoch 3 is at index 1.
    EXPECT_EQ(pointCounts(g), (std::vector<int>{3, 3, 2, 2}));
    EXPECT_EQ(g->series(4).points()[1].value, 1.0);
    // A new training starts empty.
    plot.SetPlotter(2, 0, 0);
    EXPECT_EQ(pointCounts(g), (std::vector<int>{0, 0, 0}));
}

TEST(ctlPlot, GridSettersPassThroughAndSurviveSetup)
{
    ctlPlot plot;
    plot.setFixedPoint(9);
    plot.setXGridInc(2);
    plot.setYGridInc(25);
    EXPECT_EQ(plot.graph()->fixedPoints(), 9);
    EXPECT_EQ(plot.graph()->xGridStep(), 2);
    EXPECT_EQ(plot.graph()->yGridStep(), 25.0);
    // SetPlotter replaces the series but must leave the grid settings alone, so they can be set
    // before a training starts.
    plot.SetPlotter(1, 0, 0);
    EXPECT_EQ(plot.graph()->fixedPoints(), 9);
    EXPECT_EQ(plot.graph()->yGridStep(), 25.0);
}

TEST(ctlPlot, ResizeKeepsTheStripAndFillsTheRest)
{
    ctlPlot plot;
    plot.show();
    plot.resize(500, 300);
    EXPECT_EQ(plot.contentStrip()->width(), 500);
    const QLabel* vizu = plot.findChild<QLabel*>(QStringLiteral("Label2"));
    // QRect::right() is left + width - 1, hence the + 1 to get the strip's full width.
    EXPECT_EQ(vizu->geometry().right() + 1, 500);
    // The chart starts below the 28 pixel strip and is 300 - 29 = 271 high, so it ends one pixel
    // short of the control's bottom.
    EXPECT_EQ(plot.graph()->geometry(), QRect(0, 28, 500, 300 - 29));
}

TEST(ctlPlot, ChartScrollsToTheLastFixedPoints)
{
    ctlPlot plot;
    plot.setFixedPoint(5);
    plot.SetPlotter(0, 0, 0);
    for (int e = 1; e <= 8; ++e)
        plot.PlotTrainingSetErr(100.0 / e, {}, e);
    // Eight epochs with room for five points give 8 - 5 = 3.
    EXPECT_EQ(plot.graph()->firstShownPoint(), 3);
    // Drawing it must work at any size, a tiny one included.
    plot.graph()->resize(300, 200);
    EXPECT_FALSE(plot.graph()->grab().isNull());
    plot.graph()->resize(3, 3);
    EXPECT_FALSE(plot.graph()->grab().isNull());
}

TEST(ctlPlot, TheChartAndTheStripKeepTheirFontWhateverTheDesktopsFont)
{
    // The application font is shared by the whole test program. The guard copies it before the
    // change and puts it back however the test ends.
    const auto restore = qScopeGuard([desktop = QApplication::font()] { QApplication::setFont(desktop); });
    QApplication::setFont(QFont(QStringLiteral("DejaVu Serif"), 17));
    {
        ctlPlot plot;
        for (QWidget* w : {static_cast<QWidget*>(plot.graph()), static_cast<QWidget*>(plot.findChild<QLabel*>(QStringLiteral("lblEpoch")))}) {
            // family() returns the font asked for, not the one found on the machine, so Arial need
            // not be installed.
            EXPECT_EQ(w->font().family(), QStringLiteral("Arial")) << w->objectName().toStdString();
            EXPECT_EQ(w->font().pointSizeF(), 8.25) << w->objectName().toStdString();
        }
    }
}
