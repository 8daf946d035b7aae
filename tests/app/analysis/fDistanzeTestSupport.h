#pragma once
// The distances window on the whole shipped archive, a scripted network for its forecast, and an
// independent reading of the distances from the archive text.
#include "ArchiveText.h"
#include "HookScopes.h"
#include "WindowTestSupport.h"
#include "analysis/fDistanze.h"
#include "analysis/DistanceNetwork.h"
#include "controls/ctlList.h"
#include "controls/isButton.h"

#include <QCheckBox>
#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QRadioButton>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace distancetest {

using testsupport::ArchiveRow;
using testsupport::archiveRows;

const QStringList kWheels = {"BA", "CA", "FI", "GE", "MI", "NA", "PA", "RM", "TO", "VE", "RN"};

// The series of every number, element 0 the draws since its latest outing, then its completed
// distances newest first: on one wheel counted in that wheel's draws, on all wheels in draw dates.
struct Series {
    std::map<int, std::vector<int>> of; // number -> series (missing: never drawn)
    const std::vector<int>* find(int n) const
    {
        auto it = of.find(n);
        return it == of.end() ? nullptr : &it->second;
    }
};

// Series from the positions (newest first) at which each number came out.
inline Series fromPositions(const std::map<int, std::vector<int>>& positions)
{
    Series s;
    for (const auto& [n, p] : positions) {
        std::vector<int> out{p[0]};
        for (size_t j = 1; j < p.size(); ++j)
            out.push_back(p[j] - p[j - 1]);
        s.of[n] = out;
    }
    return s;
}

inline Series wheelSeries(const QString& wheel, QDate from, QDate to)
{
    std::vector<const ArchiveRow*> rows;
    for (const ArchiveRow& r : archiveRows())
        if (r.wheel == wheel && r.date >= from && r.date <= to)
            rows.push_back(&r);
    std::map<int, std::vector<int>> positions; // newest first
    for (size_t i = rows.size(); i-- > 0;)
        for (int n : rows[i]->numbers)
            positions[n].push_back(int(rows.size() - 1 - i));
    return fromPositions(positions);
}

inline Series allWheelSeries(QDate from, QDate to, bool withoutRN)
{
    std::map<QDate, std::vector<int>> byDate; // every number drawn at a date, once per wheel
    for (const ArchiveRow& r : archiveRows()) {
        if (r.date < from || r.date > to || (withoutRN && r.wheel == QLatin1String("RN")))
            continue;
        for (int n : r.numbers)
            byDate[r.date].push_back(n);
    }
    std::map<int, std::vector<int>> positions;
    int index = 0;
    for (auto it = byDate.rbegin(); it != byDate.rend(); ++it, ++index)
        for (int n : it->second)
            positions[n].push_back(index);
    return fromPositions(positions);
}

// The least-squares line through (x, d), oldest distance at x = 1, read at x = n + 1; none below
// two completed distances.
inline std::optional<double> fittedNext(const std::vector<int>& series)
{
    const int n = int(series.size()) - 1;
    if (n < 2)
        return std::nullopt;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int x = 1; x <= n; ++x) {
        const double d = series[size_t(n - x + 1)];
        sx += x;
        sy += d;
        sxx += double(x) * x;
        sxy += x * d;
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double intercept = (sy - slope * sx) / n;
    return intercept + slope * (n + 1);
}

inline QDate newestDate()
{
    QDate d;
    for (const ArchiveRow& r : archiveRows())
        d = std::max(d, r.date);
    return d;
}

inline QString dateText(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// A network whose training and answers the test scripts: each training runs `epochs` epochs
// (fewer when Break is set), raising ErrorNet after each; `onEpoch` runs before the Break check.
class ScriptedNetwork : public DistanceNetwork {
public:
    struct Training {
        int epochs = 0;
        bool breakAtStart = false;
        int examples = 0;
    };
    int epochs = 10;
    // The error text every training ends with (empty: a normal end).
    QString failure;
    std::function<void(int training, int epoch)> onEpoch;
    // The answer of training t to its input, or empty for the default (every value 0).
    std::function<std::vector<double>(int training)> answer;
    std::vector<Training> trainings;
    int resets = 0;
    int maxEpochAsked = 0;
    QString sep;
    bool brk = false;
    int pendingExamples = 0;

    void ResetNN() override
    {
        ++resets;
        pendingExamples = 0;
    }
    bool AddLayer(int, int, int, double, double, double, double) override { return true; }
    void setNormalizationType(int) override {}
    void setValMin(double) override {}
    void setValMax(double) override {}
    void setCostTreshold(double) override {}
    QString ElementSeparator() const override { return sep; }
    void setElementSeparator(const QString& s) override { sep = s; }
    void setLearningRate(double) override {}
    bool setMaxEpoch(int e) override
    {
        maxEpochAsked = e;
        return true;
    }
    void setMaxError(double) override {}
    bool Break() const override { return brk; }
    void setBreak(bool b) override { brk = b; }
    bool AddTrainingSet(const QString&, const QString&, const QString&) override
    {
        ++pendingExamples;
        return true;
    }
    bool TrainStart() override
    {
        Training t;
        t.breakAtStart = brk;
        t.examples = pendingExamples;
        const int index = int(trainings.size());
        trainings.push_back(t);
        for (int e = 1; e <= epochs; ++e) {
            trainings[size_t(index)].epochs = e;
            emit ErrorNet(50.0 / e, QList<double>(t.examples, 40.0 / e), e);
            if (onEpoch)
                onEpoch(index, e);
            rt::yieldToEventLoop();
            if (brk)
                break;
        }
        emit StopTraining(failure.isEmpty(), failure);
        return false;
    }
    std::vector<double> GetOutputs(const std::vector<double>& inputs) override
    {
        if (answer) {
            std::vector<double> a = answer(int(trainings.size()) - 1);
            if (!a.empty())
                return a;
        }
        return std::vector<double>(inputs.size(), 0.0);
    }
};

// The distances window tests run on a copy of the whole archive.
class DistancesWindowTest : public windowtest::ArchiveCopyTest<fDistanze> {
protected:
    fDistanze* open() { return openForm(QStringLiteral("fDistanze"), QStringLiteral("Distanze")); }
    // Waits (up to `seconds`) for the run on to end.
    bool waitIdle(int seconds = 60)
    {
        QElapsedTimer t;
        t.start();
        while (window && window->running() && t.elapsed() < seconds * 1000)
            QTest::qWait(5);
        return !window || !window->running();
    }
    void setPeriod(const QDate& from, const QDate& to)
    {
        at<QLineEdit>("dtpDa")->setText(dateText(from));
        at<QLineEdit>("dtpA")->setText(dateText(to));
    }
    void selectWheels(const QStringList& aliases)
    {
        auto* list = at<QListWidget>("lstRuote");
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setSelected(aliases.contains(kWheels[i]));
    }
    QStringList lines(const char* box)
    {
        return at<QPlainTextEdit>(box)->toPlainText().split(QRegularExpression(QStringLiteral("[\r\n]+")),
                                                             Qt::SkipEmptyParts);
    }

};

} // namespace distancetest
