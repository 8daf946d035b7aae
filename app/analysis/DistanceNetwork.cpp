/*
 * Forwards the distances window's network calls to one owned cVIZU_B and passes that object's
 * three signals on as its own. The window talks only to the DistanceNetwork interface, so
 * settings, examples, training and forecast go down through m_net while the training events come
 * back up through the connections made in the constructor. The epoch limit is the one value
 * changed on the way.
 */
#include "DistanceNetwork.h"
#include "forecast/cVIZU_B.h"

#include <algorithm>

DistanceVizuNetwork::DistanceVizuNetwork(int epochCap, QObject* parent)
    : DistanceNetwork(parent), m_net(std::make_unique<cVIZU_B>()), m_epochCap(epochCap)
{
    // The three connections join signal to signal, so a slot connected to this object runs inside
    // the emission by m_net. They need no clean-up, since m_net is owned here and its connections
    // end with it.
    connect(m_net.get(), &cVIZU_B::ErrorNet, this, &DistanceNetwork::ErrorNet);
    connect(m_net.get(), &cVIZU_B::momentum, this, &DistanceNetwork::momentum);
    connect(m_net.get(), &cVIZU_B::StopTraining, this, &DistanceNetwork::StopTraining);
}

DistanceVizuNetwork::~DistanceVizuNetwork() = default;

void DistanceVizuNetwork::ResetNN() { m_net->ResetNN(); }
bool DistanceVizuNetwork::AddLayer(int n_input, int n_hidden, int n_output, double bias_i, double bias_f,
                                    double bias_c, double bias_o)
{
    return m_net->AddLayer(n_input, n_hidden, n_output, bias_i, bias_f, bias_c, bias_o);
}
void DistanceVizuNetwork::setNormalizationType(int type) { m_net->setNormalizationType(type); }
void DistanceVizuNetwork::setValMin(double v) { m_net->setValMin(v); }
void DistanceVizuNetwork::setValMax(double v) { m_net->setValMax(v); }
void DistanceVizuNetwork::setCostTreshold(double v) { m_net->setCostTreshold(v); }
QString DistanceVizuNetwork::ElementSeparator() const { return m_net->ElementSeparator(); }
void DistanceVizuNetwork::setElementSeparator(const QString& sep) { m_net->setElementSeparator(sep); }
void DistanceVizuNetwork::setLearningRate(double v) { m_net->setLearningRate(v); }
bool DistanceVizuNetwork::setMaxEpoch(int epochs)
{
    // With a cap of 500, a request for 10000 epochs becomes 500 and one for 200 stays 200. A cap
    // of 0 or less passes the request through unchanged.
    return m_net->setMaxEpoch(m_epochCap > 0 ? std::min(epochs, m_epochCap) : epochs);
}
void DistanceVizuNetwork::setMaxError(double v) { m_net->setMaxError(v); }
bool DistanceVizuNetwork::Break() const { return m_net->Break(); }
void DistanceVizuNetwork::setBreak(bool b) { m_net->setBreak(b); }
bool DistanceVizuNetwork::AddTrainingSet(const QString& inputsData, const QString& targetsData,
                                          const QString& className)
{
    return m_net->AddTrainingSet(inputsData, targetsData, className);
}
bool DistanceVizuNetwork::TrainStart() { return m_net->TrainStart(); }
std::vector<double> DistanceVizuNetwork::GetOutputs(const std::vector<double>& inputs)
{
    return m_net->GetOutputs(inputs);
}
