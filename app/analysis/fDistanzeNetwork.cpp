/*
 * Puts one cVIZU_B network, owned by the wrapper, behind the general network interface that the
 * base class declares, so a caller can configure, train and query it without naming that class.
 * Calls go straight down to the owned network, and its progress signals come back up through the
 * base's signals. The one value changed on the way is the epoch count, which a cap given at
 * construction can lower.
 */
#include "fDistanzeNetwork.h"
#include "forecast/cVIZU_B.h"

#include <algorithm>

fDistanzeVizuNetwork::fDistanzeVizuNetwork(int epochCap, QObject* parent)
    : fDistanzeNetwork(parent), m_net(std::make_unique<cVIZU_B>()), m_epochCap(epochCap)
{
    // Signals are chained to signals, so a listener connects to this object alone and needs no
    // access to m_net.
    connect(m_net.get(), &cVIZU_B::ErrorNet, this, &fDistanzeNetwork::ErrorNet);
    connect(m_net.get(), &cVIZU_B::momentum, this, &fDistanzeNetwork::momentum);
    connect(m_net.get(), &cVIZU_B::StopTraining, this, &fDistanzeNetwork::StopTraining);
}

fDistanzeVizuNetwork::~fDistanzeVizuNetwork() = default;

void fDistanzeVizuNetwork::ResetNN() { m_net->ResetNN(); }
bool fDistanzeVizuNetwork::AddLayer(int n_input, int n_hidden, int n_output, double bias_i, double bias_f,
                                    double bias_c, double bias_o)
{
    return m_net->AddLayer(n_input, n_hidden, n_output, bias_i, bias_f, bias_c, bias_o);
}
void fDistanzeVizuNetwork::setNormalizationType(int type) { m_net->setNormalizationType(type); }
void fDistanzeVizuNetwork::setValMin(double v) { m_net->setValMin(v); }
void fDistanzeVizuNetwork::setValMax(double v) { m_net->setValMax(v); }
void fDistanzeVizuNetwork::setCostTreshold(double v) { m_net->setCostTreshold(v); }
QString fDistanzeVizuNetwork::ElementSeparator() const { return m_net->ElementSeparator(); }
void fDistanzeVizuNetwork::setElementSeparator(const QString& sep) { m_net->setElementSeparator(sep); }
void fDistanzeVizuNetwork::setLearningRate(double v) { m_net->setLearningRate(v); }
bool fDistanzeVizuNetwork::setMaxEpoch(int epochs)
{
    // A cap of zero or less means no cap, and a positive one only lowers the request: with a cap
    // of 50, 1000 epochs become 50 while 20 stay 20.
    return m_net->setMaxEpoch(m_epochCap > 0 ? std::min(epochs, m_epochCap) : epochs);
}
void fDistanzeVizuNetwork::setMaxError(double v) { m_net->setMaxError(v); }
bool fDistanzeVizuNetwork::Break() const { return m_net->Break(); }
void fDistanzeVizuNetwork::setBreak(bool b) { m_net->setBreak(b); }
bool fDistanzeVizuNetwork::AddTrainingSet(const QString& inputsData, const QString& targetsData,
                                          const QString& className)
{
    return m_net->AddTrainingSet(inputsData, targetsData, className);
}
bool fDistanzeVizuNetwork::TrainStart() { return m_net->TrainStart(); }
std::vector<double> fDistanzeVizuNetwork::GetOutputs(const std::vector<double>& inputs)
{
    return m_net->GetOutputs(inputs);
}
