#pragma once
#include "ui/widgets/Chart.h"

#include <QLabel>
#include <QWidget>
#include <vector>

// The training-error plot: a strip with the current epoch and network error above a line chart
// with one series per training example and one red series for the network error.
class ctlPlot : public QWidget {
    Q_OBJECT
public:
    explicit ctlPlot(QWidget* parent = nullptr);

    void Refresh();
    void setFixedPoint(qint32 lVal);
    void setXGridInc(qint16 iVal);
    void setYGridInc(qint16 iVal);
    // One epoch: dErr is the network error in percent, dErrTSet the error of each example.
    void PlotTrainingSetErr(double dErr, const std::vector<double>& dErrTSet, qint32 lEpoch);
    // An empty chart with iTrainingSetCount + 1 series; the value range is not used (Y is 0..100).
    void SetPlotter(qint16 iTrainingSetCount, double dValMin, double dValMax);
    // A random colour 0x00BBGGRR with red 0.
    qint32 RandomRGBColor();

    // What the plot shows (its series, the epoch and the error), to show it again as it was.
    struct Picture {
        std::vector<ui::ChartSeries> series;
        QString epoch, error;
    };
    Picture picture() const;
    void showPicture(const Picture& picture);

    ui::Chart* graph() const { return m_graph; }
    QLabel* epochLabel() const { return m_lblEpoch; }
    QLabel* errorLabel() const { return m_capErrNet; }
    QWidget* contentStrip() const { return m_picContent; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void SetupGraph();

    QWidget* m_picContent;
    QLabel* m_label4;
    QLabel* m_lblEpoch;
    QLabel* m_label1;
    QLabel* m_capErrNet;
    QLabel* m_label2;
    ui::Chart* m_graph;
    qint32 m_fixedPoint = 20;
    qint16 m_xGrid = 1;
    qint16 m_yGrid = 10;
};
