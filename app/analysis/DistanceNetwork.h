#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class cVIZU_B;

// What the distances window asks of its forecasting network: the settings of a training, the
// examples, the training with its per-epoch events, and the forecast. The window holds one for as
// long as it is open; the program's network stands behind it (DistanceVizuNetwork).
class DistanceNetwork : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void ResetNN() = 0;
    virtual bool AddLayer(int n_input, int n_hidden, int n_output, double bias_i, double bias_f, double bias_c,
                          double bias_o) = 0;
    virtual void setNormalizationType(int type) = 0;
    virtual void setValMin(double v) = 0;
    virtual void setValMax(double v) = 0;
    virtual void setCostTreshold(double v) = 0;
    virtual QString ElementSeparator() const = 0;
    virtual void setElementSeparator(const QString& sep) = 0;
    virtual void setLearningRate(double v) = 0;
    virtual bool setMaxEpoch(int epochs) = 0;
    virtual void setMaxError(double v) = 0;
    virtual bool Break() const = 0;
    virtual void setBreak(bool b) = 0;
    virtual bool AddTrainingSet(const QString& inputsData, const QString& targetsData, const QString& className) = 0;
    virtual bool TrainStart() = 0;
    virtual std::vector<double> GetOutputs(const std::vector<double>& inputs) = 0;

signals:
    void ErrorNet(double dErr, const QList<double>& dErrTSet, int lEpochCounter);
    void momentum();
    void StopTraining(bool bTerminateOK, const QString& errDescription);
};

// The program's bidirectional network behind the window's interface. `epochCap` (0 = none)
// lowers every epoch limit asked for to at most that many epochs.
class DistanceVizuNetwork : public DistanceNetwork {
    Q_OBJECT
public:
    explicit DistanceVizuNetwork(int epochCap = 0, QObject* parent = nullptr);
    ~DistanceVizuNetwork() override;

    void ResetNN() override;
    bool AddLayer(int n_input, int n_hidden, int n_output, double bias_i, double bias_f, double bias_c,
                  double bias_o) override;
    void setNormalizationType(int type) override;
    void setValMin(double v) override;
    void setValMax(double v) override;
    void setCostTreshold(double v) override;
    QString ElementSeparator() const override;
    void setElementSeparator(const QString& sep) override;
    void setLearningRate(double v) override;
    bool setMaxEpoch(int epochs) override;
    void setMaxError(double v) override;
    bool Break() const override;
    void setBreak(bool b) override;
    bool AddTrainingSet(const QString& inputsData, const QString& targetsData, const QString& className) override;
    bool TrainStart() override;
    std::vector<double> GetOutputs(const std::vector<double>& inputs) override;

    cVIZU_B& network() const { return *m_net; }

private:
    std::unique_ptr<cVIZU_B> m_net;
    int m_epochCap;
};
