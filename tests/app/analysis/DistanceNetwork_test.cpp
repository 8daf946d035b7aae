// The network forecast of the distances window: a scripted network for the run's rules (wheels,
// a too-short period, the pick, Stop, Successiva, closing), and one real training.
#include "fDistanzeTestSupport.h"
#include "AccessibleScope.h"
#include "DrawDelete.h"
#include "controls/ctlPlot.h"
#include "runtime/Numbers.h"

#include <QDir>
#include <QLabel>

using namespace distancetest;
using windowtest::part;

namespace {

class NetworkForecast : public DistancesWindowTest {
protected:
    // The window with a scripted network, every wheel deselected, the bet size given.
    ScriptedNetwork* openScripted(int bet = 1)
    {
        if (!open())
            return nullptr;
        auto fake = std::make_unique<ScriptedNetwork>();
        ScriptedNetwork* f = fake.get();
        window->setNetwork(std::move(fake));
        selectWheels({});
        at<QRadioButton>(QStringLiteral("opt_Combination%1").arg(bet - 1).toLatin1().constData())->click();
        return f;
    }
    // Predictions that put `due` (number -> draws still to go) where wanted and every other
    // number `otherwise` draws away, from the current distances of the archive text.
    static std::vector<double> predictions(const QString& wheel, const QDate& to, const std::map<int, double>& due,
                                           double otherwise)
    {
        const Series s = wheelSeries(wheel, QDate(1940, 12, 31), to);
        std::vector<double> p(90);
        for (int k = 1; k <= 90; ++k) {
            const std::vector<int>* series = s.find(k);
            const double current = series ? (*series)[0] : 0;
            auto it = due.find(k);
            p[size_t(k - 1)] = current + (it == due.end() ? otherwise : it->second);
        }
        return p;
    }
    void run() { emit at<isButton>("cmdElaboraPrevIA")->Click(); }
};

} // namespace

TEST_F(NetworkForecast, NoWheelChosenSaysSoAndRunsNothing)
{
    ScriptedNetwork* net = openScripted();
    ASSERT_TRUE(net);
    boxes.shown.clear();
    run();
    EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("info|Selezionare almeno una ruota!")});
    EXPECT_TRUE(net->trainings.empty());
    EXPECT_FALSE(window->running());
}

TEST_F(NetworkForecast, TwoWheelsTheSecondTooShort)
{
    ScriptedNetwork* net = openScripted();
    ASSERT_TRUE(net);
    const QDate to(2010, 12, 31);
    at<QLineEdit>("dtpA")->setText(dateText(to));
    // 7 is due now, 40 in 3 draws, the others overdue by 300 (beyond the pick).
    net->answer = [&](int) { return predictions(QStringLiteral("BA"), to, {{7, 0.4}, {40, -3}}, -300); };
    selectWheels({QStringLiteral("BA"), QStringLiteral("RN")});
    run();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(lines("txtResIA"), (QStringList{QStringLiteral("BA: 7"), QStringLiteral("RN: PERIODO TROPPO BREVE")}));
    // BA trained on its 46 examples with the window's settings; RN never trained.
    ASSERT_EQ(net->trainings.size(), 1u);
    EXPECT_EQ(net->trainings[0].examples, 46);
    EXPECT_EQ(net->trainings[0].epochs, net->epochs);
    EXPECT_EQ(net->maxEpochAsked, 10000);
    EXPECT_EQ(net->sep, QStringLiteral("#"));
    EXPECT_TRUE(at<isButton>("cmdElaboraPrevIA")->enabled());
    EXPECT_TRUE(at<QListWidget>("lstRuote")->isEnabled());

    // With bet size 2 the pick goes on down to the next value held: 7 (0), then 40 (-3).
    at<QRadioButton>("opt_Combination1")->click();
    selectWheels({QStringLiteral("BA")});
    run();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(lines("txtResIA"), QStringList{QStringLiteral("BA: 7,40")});
}

// The run is heard at its end with each wheel's forecast as the pane gives it, for one wheel as
// for several.
TEST_F(NetworkForecast, EachRunIsHeardWithItsForecasts)
{
    ScriptedNetwork* net = openScripted();
    ASSERT_TRUE(net);
    const QDate to(2010, 12, 31);
    at<QLineEdit>("dtpA")->setText(dateText(to));
    net->answer = [&](int) { return predictions(QStringLiteral("BA"), to, {{7, 0.4}}, -300); };
    const struct {
        QStringList wheels;
        const char* heard;
    } cases[] = {{{QStringLiteral("BA")}, "BA: 7"},
                 {{QStringLiteral("BA"), QStringLiteral("RN")}, "BA: 7\nRN: PERIODO TROPPO BREVE"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heard);
        selectWheels(c.wheels);
        testsupport::AccessibleScope heard;
        ASSERT_TRUE(testsupport::AccessibleScope::active());
        run();
        ASSERT_TRUE(waitIdle());
        QStringList told;
        for (const testsupport::AccessibleScope::Event& e : heard.of(QAccessible::ObjectShow))
            if (e.role == QAccessible::Notification)
                told << e.name;
        EXPECT_EQ(told.count(QString::fromLatin1(c.heard)), 1) << told.join(u'|').toStdString();
    }
}

TEST_F(NetworkForecast, ThePickBoundEndsTheWholeRun)
{
    ScriptedNetwork* net = openScripted(2);
    ASSERT_TRUE(net);
    const QDate to = newestDate();
    net->answer = [&](int) { return predictions(QStringLiteral("CA"), to, {{11, 0}}, -201); };
    selectWheels({QStringLiteral("CA"), QStringLiteral("FI")});
    int yields = 0;
    {
        testsupport::YieldScope scope([&] { ++yields; }, 30);
        run();
        ASSERT_TRUE(waitIdle());
    }
    EXPECT_EQ(lines("txtResIA"), QStringList{});
    EXPECT_EQ(net->trainings.size(), 1u); // FI was never reached
    // 201 passes of 90 numbers, a yield after each number.
    EXPECT_GE(yields, 201 * 90);
    EXPECT_TRUE(at<isButton>("cmdElaboraPrevIA")->enabled());
}

TEST_F(NetworkForecast, StopBeforeTheTrainingLetsThatWheelTrainInFull)
{
    ScriptedNetwork* net = openScripted();
    ASSERT_TRUE(net);
    selectWheels({QStringLiteral("BA"), QStringLiteral("CA")});
    QPointer<fDistanze> w = window;
    int yields = 0;
    {
        // Pressed while the first wheel's distances are read.
        testsupport::YieldScope scope(
            [&] {
                if (++yields == 100 && w && net->trainings.empty())
                    emit part<isButton>(w.data(), "cmdStop")->Click();
            },
            0);
        run();
        ASSERT_TRUE(waitIdle());
    }
    ASSERT_EQ(net->trainings.size(), 1u);
    EXPECT_FALSE(net->trainings[0].breakAtStart);
    EXPECT_EQ(net->trainings[0].epochs, net->epochs);
    const QStringList got = lines("txtResIA");
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(got[0].startsWith(QStringLiteral("BA: ")));
}

TEST_F(NetworkForecast, StopDuringTheTrainingEndsTheRunAfterThatWheel)
{
    ScriptedNetwork* net = openScripted();
    ASSERT_TRUE(net);
    selectWheels({QStringLiteral("BA"), QStringLiteral("CA")});
    QPointer<fDistanze> w = window;
    net->onEpoch = [&](int, int epoch) {
        if (epoch == 3)
            emit part<isButton>(w.data(), "cmdStop")->Click();
    };
    run();
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(net->trainings.size(), 1u);
    EXPECT_EQ(net->trainings[0].epochs, 3);
    EXPECT_EQ(lines("txtResIA").size(), 1);
    EXPECT_TRUE(at<isButton>("cmdElaboraPrevIA")->enabled());
}

TEST_F(NetworkForecast, SuccessivaCutsTheSecondOfThreeWheelsAndMomentumBreaks)
{
    ScriptedNetwork* net = openScripted();
    ASSERT_TRUE(net);
    selectWheels({QStringLiteral("BA"), QStringLiteral("CA"), QStringLiteral("FI")});
    QPointer<fDistanze> w = window;
    net->onEpoch = [&](int training, int epoch) {
        if (training == 1 && epoch == 4)
            emit part<isButton>(w.data(), "cmdAvanzamento")->Click();
        if (training == 2 && epoch == 6)
            emit net->momentum(); // the network's early stop: the training ends at this epoch
    };
    run();
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(net->trainings.size(), 3u);
    EXPECT_EQ(net->trainings[0].epochs, 10);
    EXPECT_EQ(net->trainings[1].epochs, 4);
    EXPECT_FALSE(net->trainings[2].breakAtStart);
    EXPECT_EQ(net->trainings[2].epochs, 6);
    const QStringList got = lines("txtResIA");
    ASSERT_EQ(got.size(), 3);
    EXPECT_TRUE(got[1].startsWith(QStringLiteral("CA: ")));
    EXPECT_TRUE(got[2].startsWith(QStringLiteral("FI: ")));
    // The plot followed the epochs.
    EXPECT_EQ(at<ctlPlot>("ctlPlotVIZU")->epochLabel()->text(), QStringLiteral("6"));
}

// The newest draw deleted while a wheel trains, by this program or by another: the result is that
// of a run before the change or that of a run after it, never one wheel's line of each.
TEST_F(NetworkForecast, ADrawDeletedWhileAWheelTrainsLeavesTheResultOfOneArchive)
{
    // Every value 0: each wheel's line is its newest draw, which the deletion changes.
    ScriptedNetwork* net = openScripted(5);
    ASSERT_TRUE(net);
    net->epochs = 2;
    selectWheels({QStringLiteral("BA"), QStringLiteral("CA")});
    const std::shared_ptr<cConnectionDB> other = archive->open(); // another program
    ASSERT_TRUE(other);
    auto result = [&] {
        run();
        EXPECT_TRUE(waitIdle());
        return lines("txtResIA");
    };
    QStringList before = result();
    ASSERT_EQ(before.size(), 2);
    const struct {
        int training; // the wheel, 0 the first
        bool otherProgram;
    } cases[] = {{0, false}, {0, true}, {1, false}, {1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "training " << c.training << (c.otherProgram ? ", another program" : ""));
        const QString date = testsupport::newestDrawDate();
        const int first = int(net->trainings.size());
        bool deleted = false;
        net->onEpoch = [&](int training, int) {
            if (deleted || training != first + c.training)
                return;
            deleted = true;
            testsupport::deleteDraw(date, c.otherProgram ? other.get() : nullptr);
        };
        const QStringList during = result();
        net->onEpoch = {};
        ASSERT_TRUE(deleted);
        ASSERT_EQ(testsupport::drawRows(date), 0);
        const QStringList after = result();
        ASSERT_NE(before, after);
        EXPECT_TRUE(during == before || during == after) << during.join(u'|').toStdString();
        EXPECT_TRUE(at<isButton>("cmdElaboraPrevIA")->enabled());
        before = after;
    }
}

TEST_F(NetworkForecast, AFailedTrainingIsShownAndTheRunGoesOn)
{
    ScriptedNetwork* net = openScripted();
    ASSERT_TRUE(net);
    net->failure = QStringLiteral("Errore di addestramento");
    selectWheels({QStringLiteral("BA"), QStringLiteral("CA")});
    boxes.shown.clear();
    run();
    ASSERT_TRUE(waitIdle());
    // Both wheels fail alike: one click says it once, and the report has a line for each.
    EXPECT_EQ(boxes.lines(), (QStringList{QStringLiteral("error|Errore di addestramento")}));
    EXPECT_EQ(lines("txtResIA").size(), 2);
}

TEST_F(NetworkForecast, ClosingDuringTheTrainingStopsItAndTheWindowGoesAfter)
{
    ScriptedNetwork* net = openScripted();
    ASSERT_TRUE(net);
    net->epochs = 1000;
    selectWheels({QStringLiteral("BA"), QStringLiteral("CA")});
    QPointer<fDistanze> w = window;
    int closedAt = 0, lastTraining = -1, lastEpoch = 0;
    net->onEpoch = [&](int training, int epoch) {
        lastTraining = training;
        lastEpoch = epoch;
        if (epoch == 5 && w) {
            // A second start during the run is refused.
            emit part<isButton>(w.data(), "cmdElaboraPrevIA")->Click();
            emit part<isButton>(w.data(), "cmdElaboraDati")->Click();
            w->close();
            closedAt = epoch;
        }
    };
    run();
    ASSERT_TRUE(windowtest::waitFor([&] {
        windowtest::flushDeletes();
        return w.isNull();
    }));
    // The network went with the window; the training stopped at the close, CA never began.
    EXPECT_EQ(closedAt, 5);
    EXPECT_EQ(lastTraining, 0);
    EXPECT_LE(lastEpoch, 6);
}

TEST_F(NetworkForecast, ARealTrainingOnOneWheelIsPlottedAndPicked)
{
    // The text colours the shipped settings hold.
    SysParam.txtForeColor = 0;
    SysParam.txtBgColor = 16777215;
    ASSERT_TRUE(open());
    window->showNormal();
    window->resize(1600, 1000);
    window->setNetwork(std::make_unique<DistanceVizuNetwork>(40));
    // The detail and its statistical forecast first, for the picture.
    emit at<isButton>("cmdElaboraDati")->Click();
    ASSERT_TRUE(waitIdle());
    selectWheels({QStringLiteral("RM")});
    run();
    ASSERT_TRUE(waitIdle(300));
    const QStringList got = lines("txtResIA");
    ASSERT_EQ(got.size(), 1);
    ASSERT_TRUE(got[0].startsWith(QStringLiteral("RM: "))) << got[0].toStdString();
    const std::optional<double> n = rt::readStrict(got[0].mid(4));
    ASSERT_TRUE(n) << got[0].toStdString();
    EXPECT_GE(*n, 1);
    EXPECT_LE(*n, 90);
    auto* plot = at<ctlPlot>("ctlPlotVIZU");
    const int epochs = plot->epochLabel()->text().toInt();
    EXPECT_GE(epochs, 1);
    EXPECT_LE(epochs, 40);
    EXPECT_EQ(boxes.count(), 0u);
    QTest::qWait(50);

    const QString file = windowtest::saveToGallery(window, QStringLiteral("fDistanze"));
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(QImage(file).size(), QSize(1600, 1000));
}
