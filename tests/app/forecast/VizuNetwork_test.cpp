/*
 * Tests the whole network, cVIZU_B: slicing into mini-batches, settings, the training loop with
 * its events and stop rules, error measures and learning itself. A fixture redirects message boxes
 * and the error log, and record turns signals into a list of names, so a test can compare the
 * exact sequence of a run. The usual path is to seed, set the separator and scale, add a layer and
 * examples, call TrainStart and then read events, errors or the cost table. Seeding comes before
 * the weights are drawn, which makes runs repeatable. Some tests enter below TrainStart through
 * VizuProbe or direct calls.
 */
#include "VizuProbe.h"

#include "runtime/LogFolders.h"
#include "runtime/RtError.h"
#include "runtime/MessageService.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>

namespace {

// Error boxes and the error log of the program are captured in a temporary folder.
class VizuNetwork : public ::testing::Test {
protected:
    void SetUp() override
    {
        rt::setLogFolderOverride(QStringLiteral("Err.log"), m_dir.path());
        // Answering at once keeps a box from waiting for a user, and the stored text lets tests
        // count the boxes.
        rt::setBoxHandler([this](const rt::BoxRequest& r) {
            boxes << r.text;
            return rt::BoxAnswer::Ok;
        });
    }
    void TearDown() override
    {
        rt::setLogFolderOverride(QStringLiteral("Err.log"), QString());
        // The handler holds a pointer to this fixture, so it has to go before the fixture is
        // destroyed.
        rt::setBoxHandler({});
    }
    // A log that was never written reads as empty text, so records() gives 0 for it.
    QString log() const
    {
        QFile f(m_dir.path() + QStringLiteral("/Err.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    int records(const char* label) const { return log().count(QStringLiteral("- Procedura: ") + QLatin1String(label)); }

    // The events of a network as a list of names ("Stop(1,)" carries its arguments).
    void record(cVIZU_B& n)
    {
        // The network is sender and context at once, so these connections end with it, and a later
        // network in the same test can be recorded anew.
        QObject::connect(&n, &cVIZU_B::StartTraining, &n, [this] { events << "Start"; });
        QObject::connect(&n, &cVIZU_B::ErrorNet, &n, [this](double e, const QList<double>& per, int epoch) {
            events << "ErrorNet";
            lastError = e, lastPerExample = per, epochs << epoch;
        });
        QObject::connect(&n, &cVIZU_B::momentum, &n, [this] { events << "momentum"; });
        QObject::connect(&n, &cVIZU_B::classificated, &n, [this](double) { events << "classificated"; });
        // Stop(1,) stands for a normal end with empty text and Stop(0,text) for an end by failure;
        // the wording itself is not compared.
        QObject::connect(&n, &cVIZU_B::StopTraining, &n, [this](bool ok, const QString& text) {
            events << QStringLiteral("Stop(%1,%2)").arg(int(ok)).arg(text.isEmpty() ? QString() : QStringLiteral("text"));
        });
    }

    // A tiny network of two one-value examples.
    void tiny(cVIZU_B& n)
    {
        // Method and separator need setting because a new network starts with method 0 and an
        // empty separator.
        n.setNormalizationType(1);
        n.setElementSeparator("#");
        ASSERT_TRUE(n.AddLayer(1, 1, 1));
        ASSERT_TRUE(n.AddTrainingSet("1", "2"));
        ASSERT_TRUE(n.AddTrainingSet("3", "5"));
        n.setMaxEpoch(50);
    }

    // Shared by the networks of one test, so tests that go through several clear the lists in
    // between.
    QStringList boxes, events;
    double lastError = -1;
    QList<double> lastPerExample;
    QList<int> epochs;

private:
    QTemporaryDir m_dir;
};

QStringList seq(std::initializer_list<const char*> names)
{
    QStringList l;
    for (const char* n : names)
        l << QString::fromLatin1(n);
    return l;
}

} // namespace

// The slice size is N divided in whole numbers by a count that grows with N: 1 up to 50, 2 at 90,
// 3 at 91, 5 at 300, 6 at 399, 10 from 400. What is left over forms a last short slice, as 399 = 6
// * 66 + 3.
TEST(VizuNetworkSizes, MiniBatchSlices)
{
    struct Case { int N; std::vector<int> slices; } cases[] = {
        {1, {1}},
        {50, {50}},
        {51, {25, 25, 1}},
        {90, {45, 45}},
        {91, {30, 30, 30, 1}},
        {150, {50, 50, 50}},
        {200, {50, 50, 50, 50}},
        {300, {60, 60, 60, 60, 60}},
        {399, {66, 66, 66, 66, 66, 66, 3}},
        {400, std::vector<int>(10, 40)},
        {1000, std::vector<int>(10, 100)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cVIZU_B::SliceSizes(c.N, cVIZU_B::MiniBatchSize(c.N)), c.slices) << c.N;
}

// Up to five matches score the number of pairs, n * (n - 1) / 2, so 3 give 3, 4 give 6 and 5 give
// 10. From six on the plain count is used, which makes 7 matches worth less than 5. The two lists
// may differ in length.
TEST(VizuNetworkSizes, MatchedPairsScore)
{
    cVIZU_B n;
    const std::vector<double> t = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7};
    struct Case { std::vector<double> o; double score; } cases[] = {
        {{0.9, 0.9, 0.9, 0.9, 0.9}, 0},
        {{0.104, 0.9, 0.9, 0.9, 0.9}, 0},   // one matched value makes no pair
        {{0.104, 0.196, 0.9, 0.9, 0.9}, 1}, // two within 0.005
        {{0.1, 0.2, 0.3, 0.9, 0.9}, 3},
        {{0.1, 0.2, 0.3, 0.4, 0.9}, 6},
        {{0.1, 0.2, 0.3, 0.4, 0.5}, 10},
        {{0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7}, 7}, // six or more: the count itself
        {{0.2, 0.1, 0.9}, 0},                     // output k meets target k only
    };
    for (const Case& c : cases)
        EXPECT_EQ(n.Classificator3(c.o, t), c.score);
}

TEST_F(VizuNetwork, Defaults)
{
    cVIZU_B n;
    EXPECT_EQ(n.LearningRate(), 0.05);
    EXPECT_EQ(n.MaxEpoch(), 10000);
    EXPECT_EQ(n.MaxError(), -1.0);
    EXPECT_EQ(n.CostTreshold(), 0.045);
    EXPECT_EQ(n.Momentum(), 0.2);
    EXPECT_EQ(n.ActivationType(), 1);
    EXPECT_EQ(n.NormalizationType(), 0);
    EXPECT_EQ(n.ElementSeparator(), QString());
    EXPECT_EQ(n.GetClassifiedTotal(), 0.0);
    EXPECT_TRUE(n.cost_function().empty());
    n.setNormalizationType(3);
    n.setLearningRate(0.3);
    // ResetNN puts the learning rate back to its default but leaves the normalisation type as the
    // caller set it.
    n.ResetNN();
    EXPECT_EQ(n.NormalizationType(), 3); // kept; the fresh normaliser has its own default
    EXPECT_EQ(n.LearningRate(), 0.05);
}

TEST_F(VizuNetwork, RefusedSettings)
{
    cVIZU_B n;
    // The accepted values are 1 to 10,000,000 and the special -1. A refused one leaves the old
    // limit in place.
    for (int bad : {0, -2, 10000001, -10000})
        EXPECT_FALSE(n.setMaxEpoch(bad)) << bad;
    EXPECT_EQ(n.MaxEpoch(), 10000);
    EXPECT_TRUE(n.setMaxEpoch(10000000));
    EXPECT_TRUE(n.setMaxEpoch(-1));
    EXPECT_EQ(n.MaxEpoch(), -1);
    // Hidden cells are limited to 1..50, and inputs and outputs must be at least 1.
    EXPECT_FALSE(n.AddLayer(3, 0, 2));
    EXPECT_FALSE(n.AddLayer(3, 51, 2));
    EXPECT_FALSE(n.AddLayer(0, 5, 2));
    EXPECT_FALSE(n.AddLayer(3, 5, 0));
    // Nothing was recorded: training is refused before anything is allocated or announced.
    record(n);
    n.AddTrainingSet("1", "2");
    // TrainStart also returns false after a normal run, as StopRules shows, so the empty event
    // list is what proves that training never began.
    EXPECT_FALSE(n.TrainStart());
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(records("cVIZU_B.TrainStart()"), 1);
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_TRUE(n.AddLayer(3, 50, 2));
}

TEST_F(VizuNetwork, RejectedExampleIsNotCounted)
{
    cVIZU_B n;
    n.setElementSeparator("#");
    EXPECT_TRUE(n.AddTrainingSet("1#2", "3"));
    // A part that is not a number and the list mark ";" are both refused, each with its own log
    // record, and the count must stay at 1.
    EXPECT_FALSE(n.AddTrainingSet("1#due", "3"));
    EXPECT_FALSE(n.AddTrainingSet("1#2", "3;4"));
    EXPECT_EQ(n.TrainingSetCount(), 1);
    EXPECT_EQ(records("cNNT.AddTrainingSet()"), 2);
    EXPECT_TRUE(n.AddTrainingSet("4.5#2", "7"));
    // The store is intact: training runs on the two good examples.
    n.setNormalizationType(1);
    n.AddLayer(2, 2, 1);
    // Break is looked at after the error of an epoch has been announced, so a flag set beforehand
    // still allows exactly one epoch.
    n.setBreak(true);
    record(n);
    n.TrainStart();
    EXPECT_EQ(events, seq({"Start", "ErrorNet", "Stop(1,)"}));
    EXPECT_EQ(lastPerExample.size(), 2);
}

TEST_F(VizuNetwork, GetOutputsBeforeTraining)
{
    // Without training the call answers with an empty list plus one box and one record, and does
    // not throw.
    cVIZU_B n;
    EXPECT_TRUE(n.GetOutputs({1, 2, 3}).empty());
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(records("cNNT.GetOutputs()"), 1);
}

// Each row starts a fresh network with the same seed and changes one stop condition. A stop is
// expected after ErrorNet and, where momentum is raised, after that too.
TEST_F(VizuNetwork, StopRules)
{
    struct Case {
        const char* name;
        std::function<void(cVIZU_B&)> set;
        bool breakOnMomentum;
        QStringList expected;
    } cases[] = {
        {"error limit", [](cVIZU_B& n) { n.setMaxError(1000); }, false, seq({"Start", "ErrorNet", "Stop(1,)"})},
        {"epoch limit", [](cVIZU_B& n) { n.setMaxEpoch(3); }, false, seq({"Start", "ErrorNet", "ErrorNet", "ErrorNet", "Stop(1,)"})},
        {"cost threshold: momentum from the fifth low epoch on",
         [](cVIZU_B& n) {
             // Any cost lies below 1e9, so each epoch counts as low. The fifth raises the first
             // momentum, and the limit of 7 leaves room for those of epochs 5, 6 and 7.
             n.setCostTreshold(1e9);
             n.setMaxEpoch(7);
         }, false,
         seq({"Start", "ErrorNet", "ErrorNet", "ErrorNet", "ErrorNet", "ErrorNet", "momentum", "ErrorNet", "momentum",
              "ErrorNet", "momentum", "Stop(1,)"})},
        {"Break set in the momentum handler",
         [](cVIZU_B& n) { n.setCostTreshold(1e9); }, true,
         seq({"Start", "ErrorNet", "ErrorNet", "ErrorNet", "ErrorNet", "ErrorNet", "momentum", "Stop(1,)"})},
        {"Break left set", [](cVIZU_B& n) { n.setBreak(true); }, false, seq({"Start", "ErrorNet", "Stop(1,)"})},
        {"cost never below a zero threshold", [](cVIZU_B& n) { n.setCostTreshold(0); n.setMaxEpoch(6); }, false,
         seq({"Start", "ErrorNet", "ErrorNet", "ErrorNet", "ErrorNet", "ErrorNet", "ErrorNet", "Stop(1,)"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        epochs.clear();
        seedVizu(7);
        cVIZU_B n;
        tiny(n);
        c.set(n);
        record(n);
        // Connected after record, and Qt calls slots in the order of connection, so the event is
        // noted before Break is set.
        if (c.breakOnMomentum)
            QObject::connect(&n, &cVIZU_B::momentum, &n, [&n] { n.setBreak(true); });
        EXPECT_FALSE(n.TrainStart());
        QStringList got = events;
        // These events are taken out because the expected lists cover the stop rules alone.
        got.removeAll("classificated");
        EXPECT_EQ(got, c.expected);
        // Epochs are announced from 1 on without gaps.
        for (int i = 0; i < epochs.size(); ++i)
            EXPECT_EQ(epochs[i], i + 1);
    }
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(VizuNetwork, EpochLimitMinusOneAndCostTable)
{
    seedVizu(8);
    cVIZU_B n;
    tiny(n);
    // -1 is kept by the setter and replaced by 10000 when training starts.
    n.setMaxEpoch(-1);
    n.setBreak(true);
    n.TrainStart();
    EXPECT_EQ(n.MaxEpoch(), 10000);
    VizuMatrix c = n.cost_function();
    // The table gets one row for each permitted epoch, not for each one run. Break ended this run
    // after the first, so row 2 is still zero.
    ASSERT_EQ(c.rows(), 10000);
    ASSERT_EQ(c.cols(), 2);
    EXPECT_GT(c(1, 1), 0.0);
    EXPECT_EQ(c(2, 1), 0.0);

    // Counters and Break carry over to the next run until ResetNN.
    n.setBreak(false);
    n.setMaxEpoch(7);
    record(n);
    n.TrainStart();
    // The counter stood at 1 after the first run, so seven further epochs carry the numbers 2 to
    // 8, while the rows of the cost table start again at 1.
    EXPECT_EQ(epochs, (QList<int>{2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(n.GetEpochCounter(), 8);
    c = n.cost_function();
    ASSERT_EQ(c.rows(), 7);
    for (int e = 1; e <= 7; ++e) {
        EXPECT_GT(c(e, 1), 0.0);
        EXPECT_EQ(c(e, 2), 0.0); // no validation examples
    }
    n.ResetNN();
    EXPECT_EQ(n.GetEpochCounter(), 0);
    EXPECT_EQ(n.TrainingSetCount(), 0);
    EXPECT_EQ(n.cost_function().rows(), 7); // kept until the next run
}

// A failure before StartTraining is logged under TrainStart and raises no event. A failure after
// it is logged under Train_Batch and must still send StopTraining, so that a listener sees each
// start closed.
TEST_F(VizuNetwork, FailuresAreReportedOnceAndPaired)
{
    {
        cVIZU_B n; // no example
        n.AddLayer(1, 1, 1);
        record(n);
        n.TrainStart();
        EXPECT_TRUE(events.isEmpty());
    }
    {
        cVIZU_B n; // the layers take more inputs than the examples hold
        n.setElementSeparator("#");
        n.setNormalizationType(1);
        n.AddTrainingSet("1", "2");
        n.AddTrainingSet("2", "4");
        // Three inputs are asked of examples that hold one, which shows up only after the start
        // has been announced.
        n.AddLayer(3, 2, 1);
        record(n);
        n.TrainStart();
        EXPECT_EQ(events, seq({"Start", "Stop(0,text)"}));
        EXPECT_EQ(records("cVIZU.Train_Batch()"), 1);
    }
    {
        events.clear();
        cVIZU_B n; // an example shorter than the first: refused before StartTraining
        n.setElementSeparator("#");
        n.AddTrainingSet("1#2", "2");
        n.AddTrainingSet("2", "4");
        n.AddLayer(2, 2, 1);
        record(n);
        n.TrainStart();
        EXPECT_TRUE(events.isEmpty());
    }
    // The first and third networks log here and the second under Train_Batch, which makes three
    // boxes, one for each failure.
    EXPECT_EQ(records("cVIZU_B.TrainStart()"), 2);
    EXPECT_EQ(boxes.size(), 3);
}

// The epoch loop driven directly, with no stored example to evaluate: the network error keeps
// its value instead of becoming a mean over nothing.
TEST_F(VizuNetwork, EpochLoopWithoutStoredExamples)
{
    seedVizu(3);
    cVIZU_B n;
    n.Init(1, 1, 1, 1.0, -1.0, 0.1, 1.0);
    record(n);
    VizuMatrix X(2, 1), Y(2, 1);
    X(1, 1) = 0.1, X(2, 1) = 0.9, Y(1, 1) = 0.2, Y(2, 1) = 0.8;
    int epochs = 2;
    n.Train_Batch(X, Y, 2, 0.05, 0.0, epochs);
    EXPECT_EQ(events, seq({"ErrorNet", "ErrorNet", "Stop(1,)"}));
    // 100 is the value the error has before any evaluation; each of the two epochs leaves one log
    // record.
    EXPECT_EQ(lastError, 100.0);
    EXPECT_TRUE(lastPerExample.isEmpty());
    EXPECT_EQ(records("cNNT.updateNNError()"), 2);
}

// 32,767 examples still train, and one more makes TrainStart refuse before it announces anything.
TEST_F(VizuNetwork, ExampleLimit)
{
    cVIZU_B n;
    n.setElementSeparator("#");
    n.setNormalizationType(1);
    n.AddLayer(1, 1, 1);
    // The remainders keep inputs and targets within 1..90.
    for (int i = 0; i < 32767; ++i)
        n.AddTrainingSet(QString::number(i % 90 + 1), QString::number((i * 7) % 90 + 1));
    n.setBreak(true);
    record(n);
    n.TrainStart();
    EXPECT_EQ(events, seq({"Start", "ErrorNet", "Stop(1,)"}));
    EXPECT_EQ(lastPerExample.size(), 32767);
    events.clear();
    n.AddTrainingSet("1", "2");
    n.TrainStart();
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(records("cVIZU_B.TrainStart()"), 1);
}

// Recomputes the reported errors from outside. This works because the last epoch's errors are
// measured after its weight update, so InOut still sees the same weights once training is over.
TEST_F(VizuNetwork, ExampleErrorIsRootMeanSquareOfOutputs)
{
    seedVizu(9);
    cVIZU_B n;
    n.setElementSeparator("#");
    n.setNormalizationType(1);
    n.AddLayer(2, 3, 2);
    n.AddTrainingSet("10#80", "80#10");
    n.AddTrainingSet("40#20", "20#40");
    n.AddTrainingSet("70#50", "50#70");
    n.setMaxEpoch(4);
    record(n);
    n.TrainStart();
    ASSERT_EQ(lastPerExample.size(), 3);
    double sum = 0;
    for (int b = 0; b < 3; ++b) {
        // The stored values are already scaled, as the network sees them; these vectors count from
        // 0 and the matrix from 1.
        const std::vector<double>& in = VizuProbe::trainInputs(n, b);
        const std::vector<double>& tg = VizuProbe::trainTargets(n, b);
        VizuMatrix x(1, 2);
        x(1, 1) = in[0], x(1, 2) = in[1];
        const VizuMatrix o = n.InOut(x);
        const double d1 = o(1, 1) - tg[0], d2 = o(1, 2) - tg[1];
        EXPECT_DOUBLE_EQ(lastPerExample[b], 100 * std::sqrt((d1 * d1 + d2 * d2) / 2));
        // Errors of opposite sign no longer cancel.
        EXPECT_NE(lastPerExample[b], 100 * std::sqrt((d1 + d2) * (d1 + d2) / 3));
        sum += lastPerExample[b];
    }
    // The network error is the plain mean of the example errors, not a root over all outputs
    // together.
    EXPECT_DOUBLE_EQ(lastError, sum / 3);
}

TEST_F(VizuNetwork, InitialOutputWeightsInRange)
{
    seedVizu(10);
    cVIZU_B n;
    VizuProbe::init(n, 3, 2, 1);
    for (bool bwd : {false, true}) {
        const VizuMatrix& W = VizuProbe::outputWeights(n, bwd);
        ASSERT_EQ(W.rows(), 2);
        ASSERT_EQ(W.cols(), 1);
        for (int i = 1; i <= 2; ++i) {
            // The same rule as for the layers: 1 / (H * (H + I + O)) = 1 / (2 * (2 + 3 + 1)) =
            // 1/12.
            EXPECT_GE(W(i, 1), -1.0 / 12);
            EXPECT_LT(W(i, 1), 1.0 / 12);
        }
    }
    // Both layers and the output weights come from one stream: no two start alike.
    EXPECT_NE(VizuProbe::layer(n, false).weights(cVIZU_Layer::InputGate),
              VizuProbe::layer(n, true).weights(cVIZU_Layer::InputGate));
    EXPECT_NE(VizuProbe::outputWeights(n, false)(1, 1), VizuProbe::outputWeights(n, true)(1, 1));
}

// Each example is a sequence of one step, so there is no earlier output or state. Whatever is
// multiplied by them gets a zero gradient: the recurrent matrices, the forget gate and the input
// peephole. The output peephole looks at the current state and does learn.
TEST_F(VizuNetwork, OneStepSequencesLeaveUnlearnedWeightsUntouched)
{
    const int I = 3, H = 4, O = 2;
    seedVizu(12);
    cVIZU_B probe;
    VizuProbe::init(probe, I, H, O); // the same first draws as the run below
    // Seeding again gives the trained network the starting weights of the probe. This holds as
    // long as nothing else draws a number before the weights.
    seedVizu(12);
    cVIZU_B n;
    n.setElementSeparator("#");
    n.setNormalizationType(1);
    n.AddLayer(I, H, O);
    n.setLearningRate(0.5);
    for (int i = 0; i < 8; ++i)
        n.AddTrainingSet(QStringLiteral("%1#%2#%3").arg(i * 11 % 90).arg(i * 7 % 90).arg(i * 31 % 90),
                         QStringLiteral("%1#%2").arg(i * 13 % 90).arg(i * 5 % 90));
    n.setMaxEpoch(30);
    n.TrainStart();
    for (bool bwd : {false, true}) {
        const cVIZU_Layer& a = VizuProbe::layer(probe, bwd);
        const cVIZU_Layer& b = VizuProbe::layer(n, bwd);
        using L = cVIZU_Layer;
        const L::GateWeights ig0 = a.weights(L::InputGate), ig1 = b.weights(L::InputGate);
        const L::GateWeights fg0 = a.weights(L::ForgetGate), fg1 = b.weights(L::ForgetGate);
        const L::GateWeights c0 = a.weights(L::CellInput), c1 = b.weights(L::CellInput);
        const L::GateWeights og0 = a.weights(L::OutputGate), og1 = b.weights(L::OutputGate);
        // Bit-identical: the forget gate, every recurrent matrix, the input and forget peepholes.
        EXPECT_EQ(fg0, fg1);
        EXPECT_EQ(ig0.w_hidden, ig1.w_hidden);
        EXPECT_EQ(c0.w_hidden, c1.w_hidden);
        EXPECT_EQ(og0.w_hidden, og1.w_hidden);
        EXPECT_EQ(ig0.w_c, ig1.w_c);
        // Learned: the input weights of the other gates, their biases and the output peephole.
        EXPECT_NE(ig0.w_in, ig1.w_in);
        EXPECT_NE(c0.w_in, c1.w_in);
        EXPECT_NE(og0.w_in, og1.w_in);
        EXPECT_NE(ig0.Bias, ig1.Bias);
        EXPECT_NE(c0.Bias, c1.Bias);
        EXPECT_NE(og0.w_c, og1.w_c);
    }
}

namespace {
// Identity map: 20 random 3-vectors of numbers 1..90 learned through the z-score scale.
VizuMatrix identityRun(unsigned long long seed, int epochs)
{
    // The seed covers the examples as well as the weights, since both are drawn from the same
    // stream, examples first.
    seedVizu(seed);
    cVIZU_B n;
    n.setElementSeparator("#");
    n.setNormalizationType(1);
    n.setLearningRate(0.5);
    n.AddLayer(3, 4, 3);
    for (int i = 0; i < 20; ++i) {
        QStringList v;
        // A draw in [0, 1) times 90 is cut to 0..89, and adding 1 gives 1..90.
        for (int j = 0; j < 3; ++j)
            v << QString::number(1 + int(UniformRandom::next() * 90));
        const QString text = v.join('#');
        n.AddTrainingSet(text, text);
    }
    n.setMaxEpoch(epochs);
    n.TrainStart();
    return n.cost_function();
}
} // namespace

// The training cost must fall to below a thousandth of its first value for five different seeds,
// so that one lucky start cannot carry the test. Inputs equal targets, hence the identity.
TEST_F(VizuNetwork, LearnsTheIdentityMap)
{
    const int E = 1000;
    for (unsigned long long seed : {101ull, 202ull, 303ull, 404ull, 505ull}) {
        const VizuMatrix c = identityRun(seed, E);
        ASSERT_EQ(c.rows(), E);
        EXPECT_LT(c(E, 1), c(1, 1) / 1000) << "seed " << seed << ": " << c(1, 1) << " -> " << c(E, 1);
    }
    EXPECT_TRUE(boxes.isEmpty());
}

// The curves are compared bit for bit, so any draw from an unseeded source would show. The run
// with seed 78 proves that the curve depends on the seed at all.
TEST_F(VizuNetwork, SameSeedSameCostCurve)
{
    const VizuMatrix a = identityRun(77, 200);
    const VizuMatrix b = identityRun(77, 200);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, identityRun(78, 200));
}

TEST_F(VizuNetwork, ForecastInTargetUnits)
{
    // Min-max on a fresh network scales to [0, 1] without any program-wide setting.
    seedVizu(13);
    cVIZU_B n;
    n.setElementSeparator("#");
    n.setNormalizationType(3);
    n.setValMin(1);
    n.setValMax(90);
    n.setLearningRate(0.5);
    n.AddLayer(2, 3, 1);
    n.AddTrainingSet("10#20", "30");
    n.AddTrainingSet("30#40", "70");
    n.AddTrainingSet("20#30", "50");
    n.setMaxEpoch(300);
    n.TrainStart();
    // The inputs are in original units and so is the result, which has to lie strictly inside the
    // bounds 1 and 90.
    const std::vector<double> out = n.GetOutputs({20, 30});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_GT(out[0], 1.0);
    EXPECT_LT(out[0], 90.0);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    // Tested after the check for empty boxes, because this refusal is reported.
    EXPECT_TRUE(n.GetOutputs({20}).empty()); // fewer inputs than the network takes
    EXPECT_EQ(records("cNNT.GetOutputs()"), 1);
}

TEST_F(VizuNetwork, UncalledScoresAndGenerate)
{
    cVIZU_B n;
    std::vector<double> conv;
    // Differences target - output, summed and divided by the last index of the targets.
    EXPECT_DOUBLE_EQ(n.Classificator2({0.1, 0.2}, {0.5, 0.4, 0.9}, conv), (0.4 + 0.2) / 2);
    EXPECT_EQ(conv.size(), 2u);
    EXPECT_DOUBLE_EQ(conv[0], 0.4);
    VizuMatrix o1(1, 2), o2(1, 2), t1(1, 2), t2(1, 2);
    o1(1, 1) = 0.5, o1(1, 2) = 1.0, t1(1, 1) = 0.5, t1(1, 2) = 0.5; // 1 + 0.5
    o2(1, 1) = 0.0, o2(1, 2) = 0.0, t2(1, 1) = 0.0, t2(1, 2) = 1.0; // 1 + 0
    // The total is halved after each matrix, so earlier ones weigh less: 1.5 / 2 = 0.75, then
    // (0.75 + 1) / 2 = 0.875. Halved once more and times 100, this is 43.75.
    EXPECT_DOUBLE_EQ(n.Classificator({o1, o2}, {t1, t2}), ((1.5 / 2) + 1.0) / 2 / 2 * 100);

    EXPECT_THROW(n.Generate(VizuMatrix(1, 2), 3, 2, false), RtError); // not trained
    seedVizu(14);
    VizuProbe::init(n, 2, 3, 2);
    VizuMatrix seedRows(2, 2);
    seedRows(1, 1) = 0.1, seedRows(1, 2) = 0.9, seedRows(2, 1) = 0.4, seedRows(2, 2) = 0.6;
    // The two seed rows are copied to the front of the result, and generated rows follow from row
    // 3.
    const VizuMatrix plain = n.Generate(seedRows, 4, 3, false);
    ASSERT_EQ(plain.rows(), 4);
    EXPECT_EQ(plain(1, 2), 0.9);
    EXPECT_EQ(plain(2, 1), 0.4);
    const VizuMatrix first = n.InOut(seedRows);
    EXPECT_EQ(plain(3, 1), first(2, 1)); // the last output row of the seed window
    EXPECT_EQ(plain(3, 2), first(2, 2));
    const VizuMatrix picked = n.Generate(seedRows, 5, 3, true);
    for (int r = 3; r <= 5; ++r)
        EXPECT_EQ(picked(r, 1) + picked(r, 2), 1.0) << r; // one-hot rows
    VizuProbe::init(n, 2, 3, 1);
    // A generated row becomes the next input, so one output cannot feed two inputs.
    EXPECT_THROW(n.Generate(seedRows, 4, 3, false), RtError); // inputs must match outputs
}

TEST_F(VizuNetwork, UncalledShuffleCrossEntropyAndBoundsCheck)
{
    // The shuffle is the epoch order's: with one seed, element k of the copy is the element the
    // permutation puts at k.
    const std::vector<int> values{10, 20, 30, 40, 50, 60, 70};
    cVIZU_B n;
    int moved = 0;
    for (const unsigned long long seed : {3ULL, 14ULL, 15ULL}) {
        seedVizu(seed);
        const std::vector<int> order = VizuProbe::permutation(n, 1, 7);
        // The same seed again, so that shuffle and permutation use the same draws.
        seedVizu(seed);
        const std::vector<int> shuffled = VizuProbe::ShuffleArray(values);
        ASSERT_EQ(shuffled.size(), values.size());
        for (size_t k = 0; k < values.size(); ++k)
            EXPECT_EQ(shuffled[k], values[size_t(order[k] - 1)]) << seed << " " << k;
        moved += shuffled != values ? 1 : 0;
    }
    EXPECT_GT(moved, 0) << "a shuffle that never moves anything";
    EXPECT_EQ(values, (std::vector<int>{10, 20, 30, 40, 50, 60, 70})) << "the argument stays as it was";
    EXPECT_TRUE(VizuProbe::ShuffleArray({}).empty());
    EXPECT_EQ(VizuProbe::ShuffleArray({5}), std::vector<int>{5});

    // Fills row by row; the list must hold at least rows * cols values, as the iterator is not
    // checked.
    const auto matrix = [](int rows, int cols, std::initializer_list<double> v) {
        VizuMatrix m(rows, cols);
        auto it = v.begin();
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c)
                m(r, c) = *it++;
        return m;
    };
    // With an output of 0.5 both t and 1 - t are multiplied by ln 0.5, so the cost is ln 2
    // whatever the target.
    const double ln2 = std::log(2.0);
    const struct {
        const char* why;
        VizuMatrix output, target;
        // In the second row the target 0 uses 1 - 0.25 = 0.75, giving about 0.2554. The value 100
        // stands in where a logarithm would be infinite or the sizes do not fit.
        double cost;
    } cases[] = {
        {"halves against any target", matrix(2, 2, {0.5, 0.5, 0.5, 0.5}), matrix(2, 2, {1, 0, 0.3, 1}), ln2},
        {"mean over the target's elements", matrix(1, 2, {0.8, 0.25}), matrix(1, 2, {1, 0}),
         -(std::log(0.8) + std::log(0.75)) / 2},
        {"a larger output is read within the target's bounds", matrix(2, 3, {0.5, 0.5, 0.9, 0.5, 0.5, 0.9}),
         matrix(2, 2, {1, 1, 0, 0}), ln2},
        {"an output of 0", matrix(1, 2, {0.0, 0.5}), matrix(1, 2, {0, 1}), 100},
        {"an output of 1", matrix(1, 2, {1.0, 0.5}), matrix(1, 2, {1, 1}), 100},
        {"an output smaller than the target", matrix(1, 1, {0.5}), matrix(1, 2, {1, 1}), 100},
        {"no target", VizuMatrix(), VizuMatrix(), 100},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(VizuProbe::CrossEntropyCost(c.output, c.target), c.cost, 1e-12) << c.why;

    const struct {
        double lo, hi;
        bool differ;
    } bounds[] = {{1, 90, true}, {0, 0, false}, {5, 5, false}, {0, 1, true}};
    for (const auto& b : bounds) {
        n.setValMin(b.lo);
        n.setValMax(b.hi);
        EXPECT_EQ(VizuProbe::boundsDiffer(n), b.differ) << b.lo << " " << b.hi;
    }
    // The rows that yield 100 are answered quietly, with neither a log record nor a box.
    EXPECT_TRUE(log().isEmpty());
    EXPECT_TRUE(boxes.isEmpty());
}
