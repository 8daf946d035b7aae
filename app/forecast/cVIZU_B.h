#pragma once
#include "VizuMatrix.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class cNormalizer;
class cVIZU_Layer;

// The trainable forecasting network: two memory-unit layers of equal size, one running the steps
// of a sequence forward and one backward, and a linear output layer without bias reading both.
// It keeps its examples as number texts in its own normaliser, trains by mini-batch gradient
// descent (TrainStart, reporting through its signals) and turns one input vector into forecast
// values in the units of the examples (GetOutputs).
//
// Runs on the window thread: the signals reach their handlers synchronously, pending window
// events are processed between steps of the training, and a handler stops a run through Break,
// which is read at the end of each epoch. No member may be called from a handler during a run
// except Break.
class cVIZU_B : public QObject {
    Q_OBJECT
public:
    explicit cVIZU_B(QObject* parent = nullptr);
    ~cVIZU_B() override;

    // Epoch limit range and hidden-unit range accepted.
    static constexpr int kMaxEpochLimit = 10000000;
    static constexpr int kMaxHidden = 50;

    // Cost of each epoch of the last run, rows 1..epoch limit: column 1 training, column 2
    // validation; rows of epochs not run hold 0. Empty before the first run.
    VizuMatrix cost_function() const;
    // Records the sizes; the bias arguments are not used. Refuses (False, nothing recorded)
    // inputs or outputs below 1 and a hidden count outside 1..50.
    bool AddLayer(int n_input, int n_hidden, int n_output, double bias_i = 0, double bias_f = 0, double bias_c = 0,
                  double bias_o = 0);

    double CostTreshold() const { return m_costTreshold; }
    void setCostTreshold(double dCostTreshold) { m_costTreshold = dCostTreshold; }
    int NormalizationType() const { return m_normType; }
    void setNormalizationType(int eNormTp);
    bool Break() const { return m_break; }
    void setBreak(bool bBreakOp) { m_break = bBreakOp; }
    double ValMin() const { return m_valMin; }
    void setValMin(double dValMin);
    double ValMax() const { return m_valMax; }
    void setValMax(double dValMax);
    // The "momentum" property (stored and returned only; training runs without momentum). The
    // signal of the same name is the early-stop event.
    double Momentum() const { return m_momentum; }
    void setMomentum(double dMomentum) { m_momentum = dMomentum; }
    // -1 (read back as 10000 once a run starts) or 1..10,000,000; other values are refused
    // (False) and the limit stays.
    int MaxEpoch() const { return m_maxEpoch; }
    bool setMaxEpoch(int lNewEpoch);
    double LearningRate() const { return m_learningRate; }
    void setLearningRate(double dNewLearningRate) { m_learningRate = dNewLearningRate; }
    // Error stop in percent; negative switches it off.
    double MaxError() const { return m_maxError; }
    void setMaxError(double lNewMaxErr) { m_maxError = lNewMaxErr; }
    QString ElementSeparator() const { return m_sep; }
    void setElementSeparator(const QString& sNewSeparator);
    // Activation type that sets the range of min-max scaling: [0, 1] for 1 (the default), [-1, 1]
    // for 2. Forwarded to the training normaliser.
    int ActivationType() const { return m_actType; }
    void setActivationType(int type);

    int TrainingSetCount() const { return m_trainingSetCount; }
    int GetEpochCounter() const { return m_epochCounter; }
    double GetClassifiedTotal() const { return m_classifiedTotal; }

    // Adds one example given as number texts joined by ElementSeparator; a text that does not
    // read is logged, not counted, and gives False.
    bool AddTrainingSet(const QString& inputsData, const QString& targetsData, const QString& ClassName = {});
    bool AddTrainingSetTest(const QString& inputsData, const QString& targetsData, const QString& ClassName = {});
    // Normalises the examples and trains from new random weights; the outcome comes through the
    // signals. Always False.
    bool TrainStart();
    // One input vector in the units of the examples -> the forecast in the units of the targets;
    // empty (after the logged error) when the network has not been trained.
    std::vector<double> GetOutputs(const std::vector<double>& Inputs);
    void ResetNN();
    void Init(int n_input, int n_hidden, int n_output, double bias_i, double bias_f, double bias_c, double bias_o);
    // The epoch loop. epoch_max -1 becomes 10000, in the caller's variable too. Ends with exactly
    // one StopTraining: True and "" after a normal end, False and the error text after a failure.
    void Train_Batch(const VizuMatrix& X, const VizuMatrix& Y, int batch_size, double learn_rate, double momentum,
                     int& epoch_max, const VizuMatrix* xs_validate = nullptr, const VizuMatrix* y_targets_validate = nullptr);
    // One mini-batch of sequences (rows = steps), applied once; cost_function receives the summed
    // cost of the sequences. Needs an open training run (inside Train_Batch).
    void Train_MiniBatch(const QList<VizuMatrix>& xs, const QList<VizuMatrix>& ys, double learn_rate, double momentum,
                         double& cost_function);
    // convStat(i) = dTargets(i) - dOutputs(i); result: their sum over the last index of dTargets.
    double Classificator2(const std::vector<double>& dOutputs, const std::vector<double>& dTargets,
                          std::vector<double>& convStat) const;
    // Matched-pairs score of one example: outputs within 0.005 of the target of the same number.
    double Classificator3(const std::vector<double>& dOutputs, const std::vector<double>& dTargets) const;
    double Classificator(const QList<VizuMatrix>& dOutputs, const QList<VizuMatrix>& dTargets) const;
    // Forward pass of a sequence x (T rows of inputs) -> T x O outputs.
    VizuMatrix InOut(const VizuMatrix& x);

    // Lets the network continue a sequence on its own (inputs as many as outputs): rows 1..T0 of
    // the result are x_seed, each further row the last output row of the window run through
    // InOut (one-hot at the largest output with maxSelect); the window grows to n_T rows, then
    // slides.
    VizuMatrix Generate(const VizuMatrix& x_seed, int n, int n_T, bool maxSelect);

    // Mini-batch size for N examples.
    static int MiniBatchSize(int N);
    // Sizes of the consecutive mini-batches of one epoch: slices of B, the last one the rest.
    static std::vector<int> SliceSizes(int N, int B);

    static double Sigmoid(double x);
    static double SigmoidDeriv(double x);
    static double ReLU(double x) { return x > 0 ? x : 0.0; }
    static double ReLUDeriv(double x) { return x > 0 ? 1.0 : 0.0; }
    static double Linear(double x) { return x; }
    static double LinearDeriv(double) { return 1.0; }

signals:
    void ErrorNet(double dErr, const QList<double>& dErrTSet, int lEpochCounter);
    void StartTraining();
    void StopTraining(bool bTerminateOK, const QString& errDescription);
    void momentum();
    void classificated(double score);

private:
    friend struct VizuProbe; // white-box access for the tests

    struct TrainingExample {
        std::vector<double> Inputs;  // element j-1 is input j
        std::vector<double> Targets; // element k-1 is target k
        double ErrPerc = 0;
    };

    void resetFields();
    bool addExample(cNormalizer& norm, int& count, const char* label, const QString& in, const QString& tg);
    void readExamples(cNormalizer& norm, int count, std::vector<TrainingExample>& set);
    static void buildMatrices(const std::vector<TrainingExample>& set, VizuMatrix& X, VizuMatrix& Y);
    void needLayers() const;

    // Stage operations on both layers and the network's own arrays.
    void Train_Batch_Init();
    void Train_Batch_Reset();
    void Train_Mini_Batch_Init();
    void Train_Mini_Batch_Reset();
    void Train_Init(int T);
    void Train_Reset();

    // Sequence of T steps, x and y given row by row with ldx / ldy values per row.
    double TrainSequence(const double* x, int ldx, const double* y, int ldy, int T);
    void forward(const double* x, int ldx, int T);
    void OutputLayerForward(int t);
    double CalcCostFunction(const double* y, int ldy, int T);
    void AccumulateOutputChg(int T);
    void Update_wgts(double rate, double mu);
    void ClipOutputWeights(double limit);
    void RandomPermutation(int first, int last);
    static void shuffle(std::vector<int>& a);
    // Not used by the training: a shuffled copy of `a` (shuffled as RandomPermutation does), the
    // cross-entropy of outputs against targets in [0, 1] averaged over the targets' elements (100
    // when it cannot be computed), and whether the normaliser's bounds differ (static bounds).
    static std::vector<int> ShuffleArray(const std::vector<int>& a);
    static double CrossEntropyCost(const VizuMatrix& output, const VizuMatrix& target);
    bool boundsDiffer() const { return m_valMin != m_valMax; }
    void updateNNError();
    bool Execute(const std::vector<double>& v);
    void ResetTSetErrors();
    void yieldSometimes();
    void miniBatchRows(const VizuMatrix& X, const VizuMatrix& Y, const int* rows, int m, double learn_rate,
                       double mu, double& cost);

    std::unique_ptr<cNormalizer> Normalizer;
    std::unique_ptr<cNormalizer> NormalizerTest;
    int n_input = -1, n_hidden = -1, n_output = -1;
    double bias_i = 1.0, bias_f = -1.0, bias_c = 0.1, bias_o = 1.0;
    double m_momentum = 0.2;
    double m_maxError = -1.0;
    std::vector<TrainingExample> TrainSet, TestSet;
    int m_trainingSetCount = 0, m_testSetCount = 0;
    QString m_sep;
    int m_epochCounter = 0;
    double m_learningRate = 0.05;
    int m_maxEpoch = 10000;
    double m_valMin = 0, m_valMax = 0;
    bool m_break = false;
    double m_netError = 100.0;
    int m_lowCostEpochs = 0;
    int m_lowCostLimit = 5;
    double m_classifiedTotal = 0;
    int m_normType = 0;
    double m_costTreshold = 0.045;
    int m_actType = 1;
    int m_I = 0, m_H = 0, m_O = 0; // InputCount, HiddenCount, OutputCount

    VizuMatrix W_fwd, W_bwd, Prev_chg_fwd, Prev_chg_bwd, Wgt_chg_fwd, Wgt_chg_bwd;
    VizuMatrix y_out, dy_out, delta_out; // T x O of the current sequence
    std::vector<double> m_cost;          // epochs run, two values each
    int m_costRows = 0;                  // epoch limit of the last run
    std::unique_ptr<cVIZU_Layer> LayerFwd, LayerBwd;

    // Work arrays kept between epochs so that an epoch allocates nothing.
    std::vector<int> m_order;
    QList<double> m_errPerc;
    std::vector<double> m_execOut;
    int m_yieldTick = 0;
};
