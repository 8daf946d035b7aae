#pragma once
// White-box access to the layer and the network for the tests of this folder.
#include "numeric/UniformRandom.h"
#include "forecast/cVIZU_B.h"
#include "forecast/cVIZU_Layer.h"

#include <functional>
#include <vector>

struct VizuProbe {
    // Layer state of the open sequence at (step t, unit i from 1).
    static double y_ig(const cVIZU_Layer& l, int t, int i) { return at(l, l.m_st.y_ig, t, i); }
    static double y_fg(const cVIZU_Layer& l, int t, int i) { return at(l, l.m_st.y_fg, t, i); }
    static double y_og(const cVIZU_Layer& l, int t, int i) { return at(l, l.m_st.y_og, t, i); }
    static double g_cell(const cVIZU_Layer& l, int t, int i) { return at(l, l.m_st.g_cell, t, i); }
    static double s_cell(const cVIZU_Layer& l, int t, int i) { return at(l, l.m_st.s_cell, t, i); }
    static double y_output(const cVIZU_Layer& l, int t, int i) { return at(l, l.m_st.y_output, t, i); }

    static cVIZU_Layer& layer(cVIZU_B& n, bool backward) { return backward ? *n.LayerBwd : *n.LayerFwd; }
    static VizuMatrix& outputWeights(cVIZU_B& n, bool backward) { return backward ? n.W_bwd : n.W_fwd; }
    static const VizuMatrix& outputGradient(cVIZU_B& n, bool backward) { return backward ? n.Wgt_chg_bwd : n.Wgt_chg_fwd; }
    static void init(cVIZU_B& n, int I, int H, int O) { n.Init(I, H, O, 1.0, -1.0, 0.1, 1.0); }

    // Runs one sequence forward and backward into freshly zeroed gradient sums (left open).
    static double sequenceGradients(cVIZU_B& n, const VizuMatrix& x, const VizuMatrix& y)
    {
        n.Train_Batch_Init();
        n.Train_Mini_Batch_Init();
        return n.TrainSequence(x.row(1), x.cols(), y.row(1), y.cols(), x.rows());
    }

    // The private members the training does not call.
    static std::vector<int> ShuffleArray(const std::vector<int>& a) { return cVIZU_B::ShuffleArray(a); }
    static double CrossEntropyCost(const VizuMatrix& o, const VizuMatrix& t) { return cVIZU_B::CrossEntropyCost(o, t); }
    static bool boundsDiffer(const cVIZU_B& n) { return n.boundsDiffer(); }
    // The epoch order RandomPermutation draws for first..last.
    static std::vector<int> permutation(cVIZU_B& n, int first, int last)
    {
        n.RandomPermutation(first, last);
        return n.m_order;
    }

    // Normalised example b of the last training run.
    static const std::vector<double>& trainInputs(const cVIZU_B& n, int b) { return n.TrainSet[size_t(b)].Inputs; }
    static const std::vector<double>& trainTargets(const cVIZU_B& n, int b) { return n.TrainSet[size_t(b)].Targets; }

private:
    static double at(const cVIZU_Layer& l, const std::vector<double>& a, int t, int i) { return a[size_t(t) * l.m_H + (i - 1)]; }
};

// Every test that draws starts from a known seed.
inline void seedVizu(unsigned long long seed) { UniformRandom::setSeed(seed); }

// Assigns a whole parameter set through the layer's Assign_ member of that gate.
inline void assignGate(cVIZU_Layer& l, cVIZU_Layer::Gate g, const cVIZU_Layer::GateWeights& w)
{
    switch (g) {
    case cVIZU_Layer::InputGate: l.Assign_Input_Gate(w.Bias, w.w_in, w.w_hidden, w.w_c); break;
    case cVIZU_Layer::ForgetGate: l.Assign_Forget_Gate(w.Bias, w.w_in, w.w_hidden, w.w_c); break;
    case cVIZU_Layer::CellInput: l.Assign_Cell(w.Bias, w.w_in, w.w_hidden); break;
    case cVIZU_Layer::OutputGate: l.Assign_Output_Gate(w.Bias, w.w_in, w.w_hidden, w.w_c); break;
    }
}

inline constexpr cVIZU_Layer::Gate kGates[] = {cVIZU_Layer::InputGate, cVIZU_Layer::ForgetGate, cVIZU_Layer::CellInput,
                                               cVIZU_Layer::OutputGate};
