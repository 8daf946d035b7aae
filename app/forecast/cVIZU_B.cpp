/*
 * Trains and runs a network that reads a sequence in both time directions: LayerFwd steps from
 * first to last, LayerBwd from last to first, and two output weight matrices join their hidden
 * rows. Layer sizes and examples must be given before TrainStart, which normalises the examples,
 * builds matrices, draws new weights in Init and hands over to Train_Batch. Each epoch there runs
 * shuffled mini-batches through TrainSequence and Update_wgts, then measures the error and reports
 * it by signals. InOut, Generate and GetOutputs use the trained weights. All computations share
 * y_out, dy_out and delta_out, so a result lasts only until the next sequence.
 */
#include "cVIZU_B.h"
#include "numeric/UniformRandom.h"
#include "VizuToolbox.h"
#include "cNormalizer.h"
#include "cVIZU_Layer.h"

#include "core/mFunctions.h"
#include "runtime/Numbers.h"
#include "runtime/RtError.h"
#include "runtime/Yield.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Compared with the sum of squares of a weight row, not with its length: a row may be at most
// sqrt(3), about 1.73, long.
constexpr double kOutputLimit = 3.0;
constexpr int kMaxExamples = 32767;
// Serves twice: as the limit after a reset and as the meaning of the limit -1.
constexpr int kDefaultEpochs = 10000;

// Throws the standard text for the number, with the detail in parentheses when there is one.
[[noreturn]] void fail(long number, const char* what = nullptr)
{
    QString d = RtError::standardText(number);
    if (what)
        d += QStringLiteral(" (") + QLatin1String(what) + u')';
    throw RtError(number, d);
}

// Logs the failure `e` under `label` and gives its description for StopTraining.
QString logFailure(const char* label, const std::exception& e)
{
    const RtError err = toRtError(e);
    QString l = QString::fromLatin1(label);
    mFunctions::LogError(l, err);
    return err.description();
}

// Multiplies in 64 bits and then checks the 32-bit range, so that a too large result throws
// instead of wrapping. 50000 x 50000 gives 2500000000, above 2147483647, and fails with Overflow.
std::int32_t checkedProduct(std::int64_t a, std::int64_t b)
{
    const std::int64_t p = a * b;
    if (p > std::numeric_limits<std::int32_t>::max() || p < std::numeric_limits<std::int32_t>::min())
        fail(RtError::Overflow);
    return std::int32_t(p);
}

// -1 asks for the default number of epochs; 0 and other negative values are refused.
bool validEpochLimit(int e) { return e == -1 || (e >= 1 && e <= cVIZU_B::kMaxEpochLimit); }

} // namespace

cVIZU_B::cVIZU_B(QObject* parent) : QObject(parent)
{
    // ResetNN creates the normalisers, which the property setters use without a null check, so it
    // has to run before any of them.
    mFunctions::TrapVoid(QStringLiteral("cVIZU.Initialize()"), [this] { ResetNN(); });
}

// Defined here, where the included headers make the layer and normaliser types complete; a
// std::unique_ptr cannot delete an incomplete type.
cVIZU_B::~cVIZU_B() = default;

double cVIZU_B::Sigmoid(double x) { return 1.0 / (std::exp(-x) + 1.0); }
double cVIZU_B::SigmoidDeriv(double x)
{
    // Takes x itself, not an already computed sigmoid value: for x = 0 the sigmoid is 0.5 and the
    // slope 0.25.
    const double s = Sigmoid(x);
    return s * (1.0 - s);
}

// ---------------------------------------------------------------------------------------------
// Properties

void cVIZU_B::setNormalizationType(int eNormTp)
{
    // The setting reaches only the Normalizer that exists now. ResetNN replaces that object, so
    // the value has to be set again after a reset; the same goes for the range and the activation
    // type below.
    m_normType = eNormTp;
    Normalizer->setNormalizationType(eNormTp);
}
void cVIZU_B::setValMin(double dValMin)
{
    m_valMin = dValMin;
    Normalizer->setValMin(dValMin);
}
void cVIZU_B::setValMax(double dValMax)
{
    m_valMax = dValMax;
    Normalizer->setValMax(dValMax);
}
void cVIZU_B::setElementSeparator(const QString& sNewSeparator)
{
    // Unlike the other settings the separator survives a reset in use, because addExample passes
    // m_sep on with each example.
    m_sep = sNewSeparator;
    Normalizer->setElementSeparator(sNewSeparator);
}
void cVIZU_B::setActivationType(int type)
{
    m_actType = type;
    Normalizer->setActivationType(type);
}

bool cVIZU_B::setMaxEpoch(int lNewEpoch)
{
    // A refused value leaves the former limit in force.
    if (!validEpochLimit(lNewEpoch))
        return false;
    m_maxEpoch = lNewEpoch;
    return true;
}

VizuMatrix cVIZU_B::cost_function() const
{
    // One row per epoch of the limit, training cost in column 1 and validation cost in column 2. A
    // run that stopped early fills only its first rows.
    VizuMatrix m(m_costRows, 2);
    const int run = int(m_cost.size() / 2);
    for (int e = 1; e <= run && e <= m_costRows; ++e) {
        // m_cost is flat, two values per epoch: epoch 3 is at indexes 4 and 5.
        m(e, 1) = m_cost[size_t(e - 1) * 2];
        m(e, 2) = m_cost[size_t(e - 1) * 2 + 1];
    }
    return m;
}

// Only records the wanted sizes; the layers are built by Init when training starts. The four
// double arguments are ignored, and a refused call keeps the earlier sizes.
bool cVIZU_B::AddLayer(int n_input_, int n_hidden_, int n_output_, double, double, double, double)
{
    if (n_input_ < 1 || n_output_ < 1 || n_hidden_ < 1 || n_hidden_ > kMaxHidden)
        return false;
    n_input = n_input_;
    n_hidden = n_hidden_;
    n_output = n_output_;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Reset and examples

void cVIZU_B::resetFields()
{
    // With sizes of -1 TrainStart refuses to run until AddLayer has succeeded.
    n_input = n_hidden = n_output = -1;
    m_momentum = 0.2;
    m_learningRate = 0.05;
    // The network error is a mean of non-negative percentages, so a limit of -1 is not reached and
    // this stop is off by default.
    m_maxError = -1.0;
    m_costTreshold = 0.045;
    m_maxEpoch = kDefaultEpochs;
    m_valMin = m_valMax = 0;
    m_classifiedTotal = 0;
    m_break = false;
    m_netError = 100.0;
    m_epochCounter = 0;
    m_trainingSetCount = m_testSetCount = 0;
    m_lowCostEpochs = 0;
    m_lowCostLimit = 5;
    bias_i = 1.0;
    bias_f = -1.0;
    bias_c = 0.1;
    bias_o = 1.0;
    m_actType = 1;
    // Sizes of the layers actually built, set by Init. They are separate from n_input, n_hidden
    // and n_output, which AddLayer may change while the old layers still exist.
    m_I = m_H = m_O = 0;
}

void cVIZU_B::ResetNN()
{
    // Separator, normalisation type and the last cost table are kept; the new normalisers
    // start with their own defaults.
    Normalizer = std::make_unique<cNormalizer>();
    NormalizerTest = std::make_unique<cNormalizer>();
    TrainSet.clear();
    TestSet.clear();
    resetFields();
    W_fwd = VizuMatrix();
    W_bwd = VizuMatrix();
    // Layers exist only once Init has run, so the first reset, from the constructor, finds none.
    if (LayerFwd)
        LayerFwd->Reset();
    if (LayerBwd)
        LayerBwd->Reset();
}

// Reads the example into the normaliser first; only an example that was stored is counted.
bool cVIZU_B::addExample(cNormalizer& norm, int& count, const char* label, const QString& in, const QString& tg)
{
    return mFunctions::Trap(QString::fromLatin1(label), false, [&] {
        // Passed each time because a normaliser made by ResetNN does not know m_sep yet.
        norm.setElementSeparator(m_sep);
        norm.AddSerieString(in, tg);
        ++count;
        return true;
    });
}

bool cVIZU_B::AddTrainingSet(const QString& inputsData, const QString& targetsData, const QString&)
{
    return addExample(*Normalizer, m_trainingSetCount, "cNNT.AddTrainingSet()", inputsData, targetsData);
}

// These examples go to their own normaliser and serve only the validation cost; they take no part
// in the weight updates.
bool cVIZU_B::AddTrainingSetTest(const QString& inputsData, const QString& targetsData, const QString&)
{
    return addExample(*NormalizerTest, m_testSetCount, "cNNT.AddTrainingSetTest()", inputsData, targetsData);
}

// Larger sets are cut into more parts, with integer division: 50 examples make one batch of 50, 90
// give size 45, 91 give 30, 399 give 66 and 400 give 40. For N of 1 or more the result is at least
// 1.
int cVIZU_B::MiniBatchSize(int N)
{
    if (N <= 50)
        return N;
    if (N <= 90)
        return N / 2;
    if (N <= 150)
        return N / 3;
    if (N <= 200)
        return N / 4;
    if (N <= 300)
        return N / 5;
    if (N <= 399)
        return N / 6;
    return N / 10;
}

// Cuts N into runs of B, the last one taking what is left: N = 91, B = 30 gives 30, 30, 30, 1. The
// sizes add up to N; a B of 0 or less gives an empty list.
std::vector<int> cVIZU_B::SliceSizes(int N, int B)
{
    std::vector<int> sizes;
    for (int l = 1; B > 0 && l <= N; l += B)
        sizes.push_back(std::min(B, N - l + 1));
    return sizes;
}

void cVIZU_B::readExamples(cNormalizer& norm, int count, std::vector<TrainingExample>& set)
{
    norm.NormalizeDataSeries();
    set.clear();
    set.reserve(size_t(count));
    // The network learns from the normalised texts, read back as numbers.
    for (int b = 0; b < count; ++b) {
        TrainingExample e;
        e.Inputs = vizu::textToNumbers(norm.GetSerie1StringProc(b), m_sep);
        e.Targets = vizu::textToNumbers(norm.GetSerie2StringProc(b), m_sep);
        set.push_back(std::move(e));
    }
}

void cVIZU_B::buildMatrices(const std::vector<TrainingExample>& set, VizuMatrix& X, VizuMatrix& Y)
{
    // The first example fixes the widths: if it has 5 inputs, a later one with 6 loses its last
    // and one with 4 fails. The set must not be empty, since front() needs an element; TrainStart
    // checks the counts before it gets here.
    const int I = int(set.front().Inputs.size());
    const int O = int(set.front().Targets.size());
    if (I < 1 || O < 1)
        fail(RtError::SubscriptOutOfRange, "example without inputs or targets");
    X.resize(int(set.size()), I);
    Y.resize(int(set.size()), O);
    for (size_t b = 0; b < set.size(); ++b) {
        const TrainingExample& e = set[b];
        if (int(e.Inputs.size()) < I || int(e.Targets.size()) < O)
            fail(RtError::SubscriptOutOfRange, "example shorter than the first");
        std::copy_n(e.Inputs.begin(), I, X.row(int(b) + 1));
        std::copy_n(e.Targets.begin(), O, Y.row(int(b) + 1));
    }
}

void cVIZU_B::ResetTSetErrors()
{
    for (TrainingExample& e : TrainSet)
        e.ErrPerc = 0;
}

// ---------------------------------------------------------------------------------------------
// Training run

bool cVIZU_B::TrainStart()
{
    // Tells the handler below whether StartTraining went out, so that StopTraining is emitted only
    // as its counterpart.
    bool started = false;
    try {
        // Everything that can be refused is refused before anything is allocated or announced.
        if (n_hidden < 1 || n_hidden > kMaxHidden || n_input < 1 || n_output < 1)
            fail(RtError::InvalidCall, "layer sizes not set");
        if (!validEpochLimit(m_maxEpoch))
            fail(RtError::InvalidCall, "epoch limit");
        if (m_trainingSetCount < 1)
            fail(RtError::SubscriptOutOfRange, "no training example");
        if (m_trainingSetCount > kMaxExamples)
            fail(RtError::Overflow, "more than 32767 examples");

        VizuMatrix X, Y, Xv, Yv;
        readExamples(*Normalizer, m_trainingSetCount, TrainSet);
        buildMatrices(TrainSet, X, Y);
        // Without test examples Train_Batch gets null pointers and records 0 as validation cost.
        const bool validate = m_testSetCount > 0;
        if (validate) {
            readExamples(*NormalizerTest, m_testSetCount, TestSet);
            buildMatrices(TestSet, Xv, Yv);
        }
        ResetTSetErrors();

        emit StartTraining();
        started = true;
        // 120 examples, for instance, give batches of 40 and so three weight updates per epoch.
        const int B = MiniBatchSize(m_trainingSetCount);
        // Builds new layers and draws new weights, so each run learns from scratch and does not
        // continue the previous one.
        Init(n_input, n_hidden, n_output, bias_i, bias_f, bias_c, bias_o);
        // Plain gradient descent: the momentum property takes no part.
        Train_Batch(X, Y, B, m_learningRate, 0.0, m_maxEpoch, validate ? &Xv : nullptr, validate ? &Yv : nullptr);
    } catch (const std::exception& e) {
        // Train_Batch handles the failures of its own run and emits its own StopTraining, so what
        // arrives here comes from the checks, the preparation or Init.
        const QString text = logFailure("cVIZU_B.TrainStart()", e);
        if (started)
            emit StopTraining(false, text);
    }
    // The value is the same whether the run completed or failed; the outcome is told by
    // StopTraining.
    return false;
}

void cVIZU_B::Init(int I, int H, int O, double b_i, double b_f, double b_c, double b_o)
{
    m_I = I;
    m_H = H;
    m_O = O;
    LayerFwd = std::make_unique<cVIZU_Layer>();
    LayerBwd = std::make_unique<cVIZU_Layer>();
    LayerFwd->Init(I, H, O, b_i, b_f, b_c, b_o);
    LayerBwd->Init(I, H, O, b_i, b_f, b_c, b_o);

    // Bound of the starting weights, smaller the larger the network: H = 10, I = 5, O = 5 gives 1
    // / (10 x 20) = 0.005. H is widened first so that the sum cannot overflow before the product
    // is checked.
    const double d = 1.0 / double(checkedProduct(H, std::int64_t(H) + I + O));
    W_fwd.resize(H, O);
    W_bwd.resize(H, O);
    for (int i = 1; i <= H; ++i)
        for (int k = 1; k <= O; ++k) {
            // Maps a draw from 0..1 to -d..d. Forward and backward weights take draws in turn, so
            // changing this order changes the network that a given random sequence produces.
            W_fwd(i, k) = 2.0 * UniformRandom::next() * d - d;
            W_bwd(i, k) = 2.0 * UniformRandom::next() * d - d;
        }
}

// Runs the epochs: shuffle, mini-batches, validation, error report, stop tests. It needs the
// layers from Init and checks all sizes first, because the inner loops work on raw row pointers.
// Matrices wider than the layers are accepted; the extra columns are not used.
void cVIZU_B::Train_Batch(const VizuMatrix& X, const VizuMatrix& Y, int batch_size, double learn_rate, double mu,
                          int& epoch_max, const VizuMatrix* xs_validate, const VizuMatrix* y_targets_validate)
{
    bool ok = true;
    QString text;
    try {
        needLayers();
        if (!validEpochLimit(epoch_max))
            fail(RtError::InvalidCall, "epoch limit");
        const int N = X.rows();
        if (N < 1 || Y.rows() != N || X.cols() < m_I || Y.cols() < m_O || batch_size < 1)
            fail(RtError::SubscriptOutOfRange, "training matrices do not fit the layers");
        const bool validate = xs_validate && y_targets_validate;
        if (validate
            && (xs_validate->rows() < 1 || y_targets_validate->rows() != xs_validate->rows() || xs_validate->cols() < m_I
                || y_targets_validate->cols() < m_O))
            fail(RtError::SubscriptOutOfRange, "validation matrices do not fit the layers");
        // TrainSet is checked besides X and Y because updateNNError evaluates the stored examples,
        // not the matrices.
        for (const TrainingExample& e : TrainSet)
            if (int(e.Inputs.size()) < m_I || int(e.Targets.size()) < m_O)
                fail(RtError::SubscriptOutOfRange, "example smaller than the layers");

        Train_Batch_Init();
        // epoch_max is a reference: called from TrainStart this also replaces the -1 held in
        // m_maxEpoch.
        if (epoch_max == -1)
            epoch_max = kDefaultEpochs;
        const int E = epoch_max;
        m_costRows = E;
        m_cost.clear();
        // The reservation is capped at 100000 epochs so that a huge limit does not claim memory in
        // advance; beyond that the vector grows as needed.
        m_cost.reserve(size_t(std::min(E, 100000)) * 2);
        m_order.resize(size_t(N));
        m_errPerc.resize(qsizetype(TrainSet.size()));
        // Execute writes its outputs by index, so the vector must have its size before the first
        // updateNNError.
        m_execOut.resize(size_t(m_O));
        const std::vector<int> slices = SliceSizes(N, batch_size);

        for (int e = 1; e <= E; ++e) {
            // A new order each epoch, so the mini-batches hold different examples from one epoch
            // to the next.
            RandomPermutation(1, N);
            double s = 0;
            // Position, from 1, of the slice's first entry in m_order: slices of 30, 30, 30, 1
            // start at 1, 31, 61 and 91.
            int l = 1;
            for (int m : slices) {
                double c = 0;
                miniBatchRows(X, Y, m_order.data() + (l - 1), m, learn_rate, mu, c);
                s += c;
                l += m;
            }
            double v = 0;
            if (validate) {
                const int Nv = xs_validate->rows();
                for (int r = 1; r <= Nv; ++r) {
                    // Validation uses the weights as they stand after the epoch's updates. Each
                    // row is its own one-step sequence, and nothing is accumulated, so the weights
                    // stay unchanged.
                    forward(xs_validate->row(r), xs_validate->cols(), 1);
                    v += CalcCostFunction(y_targets_validate->row(r), y_targets_validate->cols(), 1);
                }
                Train_Reset();
                v /= Nv;
            }
            // s adds up the costs of single sequences, hence the division by the number of
            // examples, not of slices.
            m_cost.push_back(s / N);
            m_cost.push_back(v);
            ++m_epochCounter;
            updateNNError();
            emit ErrorNet(m_netError, m_errPerc, m_epochCounter);
            // Tested after ErrorNet, so the epoch that reaches the limit is still reported.
            if (m_netError <= m_maxError)
                break;
            // Counts consecutive epochs below the threshold; one epoch at or above it starts the
            // count again. With the default limit of 5 the signal goes out at the fifth such epoch
            // and at each further one. It does not end the run by itself.
            if (s / N < m_costTreshold) {
                ++m_lowCostEpochs;
                if (m_lowCostEpochs >= m_lowCostLimit)
                    emit momentum();
            } else {
                m_lowCostEpochs = 0;
            }
            // Event handlers run here and may ask for a stop, so m_break is read right afterwards.
            // The current epoch is completed in any case.
            rt::yieldToEventLoop();
            if (m_break)
                break;
        }
        Train_Batch_Reset();
    } catch (const std::exception& e) {
        ok = false;
        text = logFailure("cVIZU.Train_Batch()", e);
        Train_Batch_Reset();
    }
    // Reached after success, early stop and failure alike, so a run ends with one StopTraining. It
    // stands outside the try block, so an exception from a connected slot is not logged as a
    // training failure.
    emit StopTraining(ok, ok ? QString() : text);
}

// One update from whole sequences, each matrix holding one sequence with a row per time step.
// Update_wgts works on the Prev_chg matrices, so Train_Batch_Init must have run before. The lists
// are checked first: a refused call changes neither weights nor cost.
void cVIZU_B::Train_MiniBatch(const QList<VizuMatrix>& xs, const QList<VizuMatrix>& ys, double learn_rate, double mu,
                              double& cost_function)
{
    needLayers();
    if (xs.size() != ys.size() || xs.isEmpty())
        fail(RtError::SubscriptOutOfRange, "mini-batch lists");
    for (qsizetype i = 0; i < xs.size(); ++i)
        if (xs[i].rows() < 1 || ys[i].rows() != xs[i].rows() || xs[i].cols() < m_I || ys[i].cols() < m_O)
            fail(RtError::SubscriptOutOfRange, "sequence does not fit the layers");
    Train_Mini_Batch_Init();
    cost_function = 0;
    for (qsizetype i = 0; i < xs.size(); ++i) {
        cost_function += TrainSequence(xs[i].row(1), xs[i].cols(), ys[i].row(1), ys[i].cols(), xs[i].rows());
        yieldSometimes();
    }
    Update_wgts(learn_rate / double(xs.size()), mu);
    Train_Mini_Batch_Reset();
}

// The mini-batch of the rows listed (from 1) of X and Y, each row a one-step sequence.
void cVIZU_B::miniBatchRows(const VizuMatrix& X, const VizuMatrix& Y, const int* rows, int m, double learn_rate,
                            double mu, double& cost)
{
    Train_Mini_Batch_Init();
    cost = 0;
    for (int i = 0; i < m; ++i) {
        cost += TrainSequence(X.row(rows[i]), X.cols(), Y.row(rows[i]), Y.cols(), 1);
        yieldSometimes();
    }
    // The changes are summed over the batch, so dividing the rate gives the step for their mean:
    // 0.05 with 40 rows becomes 0.00125.
    Update_wgts(learn_rate / double(m), mu);
    Train_Mini_Batch_Reset();
}

// Runs one sequence forward and back and adds its weight changes to the mini-batch; the weights
// themselves do not move. x and y point to the first of T rows lying ldx and ldy values apart.
// Both layers must have passed over the whole sequence before the outputs are formed, since the
// output at step t needs both directions.
double cVIZU_B::TrainSequence(const double* x, int ldx, const double* y, int ldy, int T)
{
    Train_Init(T);
    for (int t = 1; t <= T; ++t)
        LayerFwd->fwdStep(x + size_t(t - 1) * ldx, t, t - 1);
    for (int t = T; t >= 1; --t)
        LayerBwd->fwdStep(x + size_t(t - 1) * ldx, t, t + 1);
    for (int t = 1; t <= T; ++t)
        OutputLayerForward(t);
    const double c = CalcCostFunction(y, ldy, T);
    // The errors travel against each layer's reading direction: LayerFwd goes from T down to 1
    // because step t builds on t + 1, LayerBwd from 1 up to T because it builds on t - 1.
    for (int t = T; t >= 1; --t)
        LayerFwd->bkwdStep(t, t + 1, t - 1, W_fwd.row(1), m_O, delta_out.row(t));
    for (int t = 1; t <= T; ++t)
        LayerBwd->bkwdStep(t, t - 1, t + 1, W_bwd.row(1), m_O, delta_out.row(t));
    // Needs the hidden rows and errors of this sequence, so it has to come before Train_Reset.
    AccumulateOutputChg(T);
    LayerFwd->accumulate(x, ldx, T, 1);
    LayerBwd->accumulate(x, ldx, T, -1);
    Train_Reset();
    return c;
}

void cVIZU_B::OutputLayerForward(int t)
{
    const double* hf = LayerFwd->outputRow(t);
    const double* hb = LayerBwd->outputRow(t);
    const int H = m_H, O = m_O;
    const double* wf = W_fwd.row(1);
    const double* wb = W_bwd.row(1);
    for (int k = 0; k < O; ++k) {
        double s = 0;
        for (int j = 0; j < H; ++j) {
            // The weights are stored row by row, O per hidden unit: with O = 5, unit 2 and output
            // 3 (from 0) are at index 13.
            s += wf[size_t(j) * O + k] * hf[j];
            s += wb[size_t(j) * O + k] * hb[j];
        }
        y_out(t, k + 1) = Linear(s);
        dy_out(t, k + 1) = LinearDeriv(s);
    }
}

// Half the mean squared error of the sequence; fills delta_out (output minus target).
double cVIZU_B::CalcCostFunction(const double* y, int ldy, int T)
{
    return mFunctions::Trap(QStringLiteral("CalcCostFunction()"), 0.0, [&] {
        double sum = 0;
        for (int t = 1; t <= T; ++t) {
            const double* tg = y + size_t(t - 1) * ldy;
            for (int k = 1; k <= m_O; ++k) {
                const double d = y_out(t, k) - tg[k - 1];
                // The error kept for the backward pass also carries the slope of the output
                // function. It is not divided by the number of steps or outputs, as the returned
                // cost is.
                delta_out(t, k) = d * dy_out(t, k);
                sum += d * d;
            }
        }
        // One step with two outputs that miss by 0.2 and 0.4 gives (0.04 + 0.16) / (1 x 2 x 2) =
        // 0.05.
        return sum / double(checkedProduct(checkedProduct(T, m_O), 2));
    });
}

void cVIZU_B::AccumulateOutputChg(int T)
{
    const int H = m_H, O = m_O;
    for (int i = 1; i <= H; ++i)
        for (int k = 1; k <= O; ++k)
            for (int t = 1; t <= T; ++t) {
                // Adds instead of assigning: the changes of all steps and all sequences of a
                // mini-batch pile up here until Update_wgts applies them.
                Wgt_chg_fwd(i, k) += delta_out(t, k) * LayerFwd->outputRow(t)[i - 1];
                Wgt_chg_bwd(i, k) += LayerBwd->outputRow(t)[i - 1] * delta_out(t, k);
            }
}

void cVIZU_B::Update_wgts(double rate, double mu)
{
    LayerFwd->Update_wgts(rate, mu);
    LayerBwd->Update_wgts(rate, mu);
    for (int i = 1; i <= m_H; ++i)
        for (int k = 1; k <= m_O; ++k) {
            // The new step is the previous one times mu minus the accumulated change times the
            // rate. With mu = 0, as TrainStart passes it, a change of 0.4 at rate 0.01 moves the
            // weight by -0.004.
            Prev_chg_fwd(i, k) = Prev_chg_fwd(i, k) * mu - Wgt_chg_fwd(i, k) * rate;
            Prev_chg_bwd(i, k) = Prev_chg_bwd(i, k) * mu - Wgt_chg_bwd(i, k) * rate;
            W_fwd(i, k) = W_fwd(i, k) + Prev_chg_fwd(i, k);
            W_bwd(i, k) = W_bwd(i, k) + Prev_chg_bwd(i, k);
        }
    // Comes last, so that the limit holds for the weights the next sequence uses.
    ClipOutputWeights(kOutputLimit);
}

// Max-norm limit on the output weights leaving each hidden unit.
void cVIZU_B::ClipOutputWeights(double limit)
{
    for (VizuMatrix* W : {&W_fwd, &W_bwd})
        for (int i = 1; i <= m_H; ++i) {
            double* row = W->row(i);
            double q = 0;
            for (int k = 0; k < m_O; ++k)
                q += row[k] * row[k];
            if (q > limit) {
                // Scales the whole row by one factor, which keeps the proportions of its weights.
                // Row (2, 2) has q = 8, so f = sqrt(3 / 8), about 0.612; both weights become about
                // 1.225 and their squares add up to 3.
                const double f = std::sqrt(limit / q);
                for (int k = 0; k < m_O; ++k)
                    row[k] *= f;
            }
        }
}

// Pending window events are processed at most once per time slice; reading the clock after
// every unit or sequence would cost more than the work between two reads, so the clock is read
// every 64 sequences (well under a millisecond of work), besides once per update and per epoch.
void cVIZU_B::yieldSometimes()
{
    // Callers come here after finishing a sequence, when y_out and delta_out hold nothing they
    // still need. The counter is shared by training and evaluation and carries on between them.
    if (++m_yieldTick >= 64) {
        m_yieldTick = 0;
        rt::yieldToEventLoop();
    }
}

// Fisher-Yates from the last position down: position i (from 1) swaps with a random j <= i.
void cVIZU_B::shuffle(std::vector<int>& a)
{
    for (int i = int(a.size()); i >= 2; --i) {
        // The draw must stay below 1 for j to stay within i: with i = 4, a draw of 0.6 gives
        // floor(2.4) + 1 = 3. Lists of no or one element take no draw.
        const int j = int(std::floor(double(UniformRandom::next()) * i)) + 1;
        std::swap(a[size_t(j - 1)], a[size_t(i - 1)]);
    }
}

// A random order of first..last into m_order.
void cVIZU_B::RandomPermutation(int first, int last)
{
    const int n = last - first + 1;
    m_order.resize(size_t(n));
    // Starts from the sorted order each time, so the result depends only on the random draws and
    // not on the previous epoch's order.
    for (int i = 0; i < n; ++i)
        m_order[size_t(i)] = first + i;
    shuffle(m_order);
}

std::vector<int> cVIZU_B::ShuffleArray(const std::vector<int>& a)
{
    std::vector<int> out = a;
    shuffle(out);
    return out;
}

// Mean binary cross-entropy over all cells; an output of 0.8 for a target of 1 contributes -ln
// 0.8, about 0.223. An empty target, an output matrix that is too small or a result that is not
// finite gives the fixed value 100.
double cVIZU_B::CrossEntropyCost(const VizuMatrix& output, const VizuMatrix& target)
{
    constexpr double kFailed = 100.0;
    const int R = target.rows(), C = target.cols();
    if (R == 0 || output.rows() < R || output.cols() < C)
        return kFailed;
    double sum = 0;
    for (int r = 1; r <= R; ++r)
        for (int c = 1; c <= C; ++c) {
            // The tests below are written negated so that NaN is rejected as well.
            const double o = output(r, c), t = target(r, c);
            // Both logarithms are taken whatever the target: an output of 0 or 1 fails.
            if (!(o > 0.0) || !(o < 1.0))
                return kFailed;
            sum += -(t * std::log(o) + (1.0 - t) * std::log(1.0 - o));
        }
    const double cost = sum / (double(R) * double(C));
    return std::isfinite(cost) ? cost : kFailed;
}

// Evaluates the stored examples one by one with the weights of the finished epoch. Each has its
// own trap, so a failure on one does not keep the others from being evaluated.
void cVIZU_B::updateNNError()
{
    double P = 0, C = 0;
    const int N = int(TrainSet.size());
    for (int b = 0; b < N; ++b) {
        TrainingExample& e = TrainSet[size_t(b)];
        mFunctions::TrapVoid(QStringLiteral("cNNT.updateNNError()"), [&] {
            if (!Execute(e.Inputs))
                return;
            // Differences of 0.03 and 0.04 on two outputs have a mean square of 0.00125, whose
            // root times 100 gives an error of about 3.54.
            double sq = 0;
            for (int k = 0; k < m_O; ++k) {
                const double d = m_execOut[size_t(k)] - e.Targets[size_t(k)];
                sq += d * d;
            }
            // Root mean square of the per-output differences: errors of different outputs
            // cannot cancel each other.
            const double p = 100.0 * std::sqrt(sq / m_O);
            P += p;
            C += Classificator3(m_execOut, e.Targets);
            e.ErrPerc = p;
            m_errPerc[b] = p;
            yieldSometimes();
        });
    }
    // Without examples there is no mean: the error keeps its value (the failure is logged).
    mFunctions::TrapVoid(QStringLiteral("cNNT.updateNNError()"), [&] {
        if (N < 1)
            fail(RtError::DivisionByZero, "no training example to evaluate");
        m_netError = P / N;
    });
    // C above 0 means that at least one example was evaluated, so N cannot be 0 in the division.
    // Without a score no signal is sent.
    if (C > 0) {
        // Points per hundred outputs, rounded to two decimals: C = 9 with 40 examples of 5 outputs
        // gives 9 x 100 / 200 = 4.5.
        const double score = rt::roundHalfEven(C * (100.0 / double(checkedProduct(N, n_output))) * 100.0) / 100.0;
        emit classificated(score);
    }
}

// Outputs of one stored example into m_execOut.
bool cVIZU_B::Execute(const std::vector<double>& v)
{
    return mFunctions::Trap(QStringLiteral("cNNT.Execute()"), false, [&] {
        if (int(v.size()) < m_I)
            fail(RtError::SubscriptOutOfRange, "fewer inputs than the layers take");
        forward(v.data(), int(v.size()), 1);
        for (int k = 1; k <= m_O; ++k)
            m_execOut[size_t(k - 1)] = y_out(1, k);
        Train_Reset();
        return true;
    });
}

// Compares by position and counts an output as matched when it is within 0.005 of its target. Up
// to five matches score the number of pairs they form: 2 give 1, 3 give 3, 4 give 6, 5 give 10.
double cVIZU_B::Classificator3(const std::vector<double>& dOutputs, const std::vector<double>& dTargets) const
{
    int matched = 0;
    for (size_t i = 0; i < dOutputs.size() && i < dTargets.size(); ++i)
        if (std::fabs(dTargets[i] - dOutputs[i]) <= 0.005)
            ++matched;
    static const double pairs[] = {0, 0, 1, 3, 6, 10};
    return matched < 6 ? pairs[matched] : double(matched);
}

double cVIZU_B::Classificator2(const std::vector<double>& dOutputs, const std::vector<double>& dTargets,
                               std::vector<double>& convStat) const
{
    // Two targets are the minimum because the sum is divided by their number less one.
    if (dTargets.size() < dOutputs.size() || dTargets.size() < 2)
        fail(RtError::SubscriptOutOfRange);
    convStat.assign(dOutputs.size(), 0.0);
    double sum = 0;
    for (size_t i = 0; i < dOutputs.size(); ++i) {
        convStat[i] = dTargets[i] - dOutputs[i];
        sum += convStat[i];
    }
    // The differences keep their sign, so misses in opposite directions cancel. Targets 1, 2, 3
    // with outputs 0.5, 2, 2 give 1.5 / 2 = 0.75.
    return sum / double(dTargets.size() - 1);
}

double cVIZU_B::Classificator(const QList<VizuMatrix>& dOutputs, const QList<VizuMatrix>& dTargets) const
{
    // These lists count from 1: their upper bound is their length.
    if (dOutputs.isEmpty() || dTargets.size() < dOutputs.size())
        fail(RtError::SubscriptOutOfRange);
    double sum = 0;
    for (qsizetype c = 0; c < dOutputs.size(); ++c) {
        const VizuMatrix& o = dOutputs[c];
        const VizuMatrix& t = dTargets[c];
        if (o.rows() < 1 || t.rows() < 1 || t.cols() < o.cols())
            fail(RtError::SubscriptOutOfRange);
        for (int k = 1; k <= o.cols(); ++k)
            sum += 1.0 - std::fabs(o(1, k) - t(1, k));
        sum /= double(dOutputs.size());
    }
    return sum / double(dTargets.size()) * 100.0;
}

// ---------------------------------------------------------------------------------------------
// Forward computation

void cVIZU_B::needLayers() const
{
    // The weights are tested besides the layers because ResetNN empties the weights but keeps the
    // layer objects.
    if (!LayerFwd || !LayerBwd || W_fwd.empty() || W_bwd.empty())
        fail(RtError::ObjectNotSet, "network not trained");
}

// The forward half of TrainSequence, leaving the outputs in y_out. The caller reads them and then
// calls Train_Reset.
void cVIZU_B::forward(const double* x, int ldx, int T)
{
    Train_Init(T);
    for (int t = 1; t <= T; ++t)
        LayerFwd->fwdStep(x + size_t(t - 1) * ldx, t, t - 1);
    for (int t = T; t >= 1; --t)
        LayerBwd->fwdStep(x + size_t(t - 1) * ldx, t, t + 1);
    for (int t = 1; t <= T; ++t)
        OutputLayerForward(t);
}

// Treats the rows of x as the steps of one sequence, so an output row can depend on rows before
// and after it. Separate examples need separate calls.
VizuMatrix cVIZU_B::InOut(const VizuMatrix& x)
{
    needLayers();
    if (x.rows() < 1 || x.cols() < m_I)
        fail(RtError::SubscriptOutOfRange, "fewer inputs than the layers take");
    forward(x.row(1), x.cols(), x.rows());
    VizuMatrix out(x.rows(), m_O);
    for (int t = 1; t <= x.rows(); ++t)
        for (int k = 1; k <= m_O; ++k)
            out(t, k) = y_out(t, k);
    Train_Reset();
    return out;
}

VizuMatrix cVIZU_B::Generate(const VizuMatrix& x_seed, int n, int n_T, bool maxSelect)
{
    needLayers();
    const int T0 = x_seed.rows();
    // Outputs are fed back as inputs, so both sizes must be equal.
    if (m_I != m_O || T0 < 1 || x_seed.cols() < m_O || n < 1)
        fail(RtError::SubscriptOutOfRange, "seed sequence");
    VizuMatrix R(n, m_O);
    for (int r = 1; r <= std::min(T0, n); ++r)
        std::copy_n(x_seed.row(r), m_O, R.row(r));
    std::vector<std::vector<double>> window;
    // The window starts as the whole seed, even where the seed is longer than n_T or than the n
    // rows wanted.
    for (int r = 1; r <= T0; ++r)
        window.emplace_back(x_seed.row(r), x_seed.row(r) + m_O);
    for (int i = T0 + 1; i <= n; ++i) {
        VizuMatrix x(int(window.size()), m_O);
        for (size_t r = 0; r < window.size(); ++r)
            std::copy(window[r].begin(), window[r].end(), x.row(int(r) + 1));
        const VizuMatrix out = InOut(x);
        // Only the output of the last step continues the sequence; the whole window is computed
        // again for each new row.
        std::vector<double> last(out.row(out.rows()), out.row(out.rows()) + m_O);
        if (maxSelect) {
            int best = 0;
            double top = -1;
            // The strict comparison keeps the first of equal values: 0.2, 0.7, 0.7 becomes 0, 1,
            // 0.
            for (int k = 0; k < m_O; ++k)
                if (last[size_t(k)] > top)
                    top = last[size_t(k)], best = k;
            std::fill(last.begin(), last.end(), 0.0);
            last[size_t(best)] = 1.0;
        }
        std::copy(last.begin(), last.end(), R.row(i));
        // The window grows to n_T rows and then drops its oldest row for each new one. A seed of 3
        // rows with n_T = 4 grows once and then slides; a seed longer than n_T keeps its own
        // length.
        if (int(window.size()) < n_T) {
            window.push_back(std::move(last));
        } else {
            window.erase(window.begin());
            window.push_back(std::move(last));
        }
    }
    return R;
}

// Scales the raw inputs with the normaliser of the training examples, runs them as a one-step
// sequence and scales the outputs back. An untrained network or any other trapped failure gives an
// empty vector.
std::vector<double> cVIZU_B::GetOutputs(const std::vector<double>& Inputs)
{
    return mFunctions::Trap(QStringLiteral("cNNT.GetOutputs()"), std::vector<double>{}, [&] {
        needLayers();
        const std::vector<double> a = Normalizer->MinimizeInputDouble(Inputs);
        VizuMatrix x(1, int(a.size()));
        std::copy(a.begin(), a.end(), x.row(1));
        const VizuMatrix y = InOut(x);
        std::vector<double> d(static_cast<size_t>(m_O));
        for (int k = 1; k <= m_O; ++k)
            d[size_t(k - 1)] = y(1, k);
        return Normalizer->MaximizeOutputDouble(d);
    });
}

// ---------------------------------------------------------------------------------------------
// Stage operations

void cVIZU_B::Train_Batch_Init()
{
    LayerFwd->Train_Batch_Init();
    LayerBwd->Train_Batch_Init();
    // The previous steps carry over from one mini-batch to the next, so they are set up once per
    // run, whereas the Wgt_chg matrices are set up for each mini-batch.
    Prev_chg_fwd.resize(m_H, m_O);
    Prev_chg_bwd.resize(m_H, m_O);
}

// Also called after a failure, possibly because there are no layers at all, hence the null checks.
void cVIZU_B::Train_Batch_Reset()
{
    if (LayerFwd)
        LayerFwd->Train_Batch_Reset();
    if (LayerBwd)
        LayerBwd->Train_Batch_Reset();
}

void cVIZU_B::Train_Mini_Batch_Init()
{
    LayerFwd->Train_Mini_Batch_Init();
    LayerBwd->Train_Mini_Batch_Init();
    Wgt_chg_fwd.resize(m_H, m_O);
    Wgt_chg_bwd.resize(m_H, m_O);
}

void cVIZU_B::Train_Mini_Batch_Reset()
{
    LayerFwd->Train_Mini_Batch_Reset();
    LayerBwd->Train_Mini_Batch_Reset();
}

void cVIZU_B::Train_Init(int T)
{
    LayerFwd->Train_Init(T);
    LayerBwd->Train_Init(T);
    // Sized for the sequence at hand, one row per step, so outputs have to be copied out before
    // another sequence starts.
    y_out.resize(T, m_O);
    dy_out.resize(T, m_O);
    delta_out.resize(T, m_O);
}

void cVIZU_B::Train_Reset()
{
    LayerFwd->Train_Reset();
    LayerBwd->Train_Reset();
}
