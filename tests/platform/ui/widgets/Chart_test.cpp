#include "runtime/RtError.h"
#include "ui/widgets/Chart.h"
#include "ui/look/Drawing.h"
#include "ui/look/ImageList.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

TEST(Chart, SeriesCollection)
{
    ui::Chart c;
    EXPECT_EQ(c.seriesCount(), 0);
    c.addSeries().addPoint(1.5, QStringLiteral("a"));
    c.addSeries();
    EXPECT_EQ(c.seriesCount(), 2);
    EXPECT_EQ(c.series(1).pointCount(), 1);
    EXPECT_EQ(c.series(1).points()[0].label, QStringLiteral("a"));
    EXPECT_THROW(c.series(3), RtError);
    EXPECT_THROW(c.series(0), RtError);
    c.clearSeries();
    EXPECT_EQ(c.seriesCount(), 0);
}

TEST(Chart, ScrollsOverTheLastFixedPoints)
{
    ui::Chart c;
    c.setFixedPoints(4);
    ui::ChartSeries& s = c.addSeries();
    for (int i = 0; i < 3; ++i)
        s.addPoint(i);
    EXPECT_EQ(c.firstShownPoint(), 0);
    for (int i = 0; i < 7; ++i)
        s.addPoint(i);
    EXPECT_EQ(c.firstShownPoint(), 6);
    c.setScrolling(false);
    EXPECT_EQ(c.firstShownPoint(), 0);
}

TEST(Chart, DrawsTheSeriesLineAcrossThePlot)
{
    ui::Chart c;
    c.resize(201, 101);
    c.setPlotFactor(1.0f);
    c.setAxisValuesVisible(false);
    c.setGridVisible(false);
    c.setFixedPoints(2);
    ui::ChartSeries& s = c.addSeries();
    s.lineColor = QColor(255, 0, 0);
    s.thick = true;
    s.addPoint(0);
    s.addPoint(100);
    const QImage img = c.grab().toImage();
    // The line runs from the bottom left to the top right: its middle is red.
    const QColor mid = img.pixelColor(100, 50);
    EXPECT_GT(mid.red(), 150);
    EXPECT_LT(mid.green(), 120);
    // Far from the line the background gradient shows.
    const QColor corner = img.pixelColor(20, 20);
    EXPECT_GT(corner.green(), 200);
}

// Whatever its fixed-point count, a chart with points to join draws its line across the plot:
// a count of one or none too.
TEST(Chart, DrawsItsLineForEveryFixedPointCount)
{
    for (const int fixed : {0, 1, 2, 50}) {
        SCOPED_TRACE(fixed);
        ui::Chart c;
        c.resize(218, 150);
        c.setFixedPoints(fixed);
        ui::ChartSeries& s = c.addSeries();
        s.lineColor = QColor(255, 0, 0);
        for (int epoch = 1; epoch <= 80; ++epoch)
            s.addPoint(100.0 / epoch + (epoch % 2) * 5);
        const QImage img = c.grab().toImage();
        const QRectF area = c.plotArea();
        // Red shows in the plot's left and right quarters alike.
        auto redIn = [&](double from, double to) {
            int n = 0;
            for (int x = int(area.left() + from * area.width()); x < int(area.left() + to * area.width()); ++x)
                for (int y = int(area.top()); y <= int(area.bottom()); ++y) {
                    const QColor p = img.pixelColor(x, y);
                    n += p.red() - p.green() > 80;
                }
            return n;
        };
        EXPECT_GT(redIn(0.02, 0.25), 0);
        EXPECT_GT(redIn(0.75, 0.98), 0);
    }
}

TEST(ImageList, KeysAndIndexes)
{
    ui::ImageList l;
    QPixmap p(4, 4);
    p.fill(Qt::red);
    EXPECT_EQ(l.add(QStringLiteral("UP"), QIcon(p)), 1);
    EXPECT_EQ(l.add(QStringLiteral("DOWN"), QIcon(p)), 2);
    EXPECT_EQ(l.itemIndex(QStringLiteral("down")), 2);
    EXPECT_EQ(l.itemIndex(QStringLiteral("none")), 0);
    EXPECT_FALSE(l.icon(1).isNull());
    EXPECT_TRUE(l.icon(2).isNull());
    EXPECT_EQ(l.key(0), QStringLiteral("UP"));
}

// A control's picture from the list: at its size, with a copy at twice the size only when the
// icon draws one, never a smaller picture enlarged.
TEST(ImageList, PicturesAtOnceAndTwiceTheSize)
{
    ui::ImageList l;
    QPixmap small(16, 16);
    small.fill(Qt::red);
    l.add(QStringLiteral("fixed"), QIcon(small));
    const ui::Drawing disc = [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::blue);
        p.drawEllipse(QRectF(1, 1, 14, 14));
    };
    l.add(QStringLiteral("drawn"), ui::drawnIcon(disc, 16));

    const ui::Picture fixed = l.picture(0, 16);
    EXPECT_EQ(fixed.size(), QSize(16, 16));
    EXPECT_TRUE(fixed.image2x().isNull());
    const ui::Picture drawn = l.picture(1, 16);
    EXPECT_EQ(drawn.size(), QSize(16, 16));
    EXPECT_EQ(drawn.image2x().size(), QSize(32, 32));
    EXPECT_EQ(drawn, ui::Picture::icon(ui::drawnImage(disc, 16, 16), ui::drawnImage(disc, 16, 32)));
    EXPECT_FALSE(l.picture(2, 16).hasImage());
}
