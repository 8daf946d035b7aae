#pragma once
#include "VizuMatrix.h"

#include <array>
#include <vector>

// One layer of peephole memory units (input, forget and output gate plus the cell input per
// unit), trained through time. The bidirectional network owns two of them and feeds both the
// same sequence, one in the order 1..T and one in the order T..1; the layer itself does not know
// its direction: every call names the step and its neighbours in the layer's own order.
//
// Steps run 1..T; the steps 0 and T+1 are the zero boundary state of both directions and are
// never written. Failures (a store that is not open, a step or a shape out of range) throw
// RtError and leave what was written before.
class cVIZU_Layer {
public:
    // The four parameter sets of a unit.
    enum Gate { InputGate = 0, ForgetGate = 1, CellInput = 2, OutputGate = 3 };

    // One parameter set in the shapes of the interface: Bias(i) at Bias[i-1], w_in(j, i) from
    // input j to unit i, w_hidden(j, i) from unit j to unit i, w_c(i) at w_c[i-1] (empty for the
    // cell input, which has no peephole).
    struct GateWeights {
        std::vector<double> Bias;
        VizuMatrix w_in;
        VizuMatrix w_hidden;
        std::vector<double> w_c;
        bool operator==(const GateWeights&) const = default;
    };

    void Get_Input_Gate(std::vector<double>& Bias, VizuMatrix& w_in, VizuMatrix& w_hidden, std::vector<double>& w_c) const;
    void Assign_Input_Gate(const std::vector<double>& Bias, const VizuMatrix& w_in, const VizuMatrix& w_hidden, const std::vector<double>& w_c);
    void Get_Forget_Gate(std::vector<double>& Bias, VizuMatrix& w_in, VizuMatrix& w_hidden, std::vector<double>& w_c) const;
    void Assign_Forget_Gate(const std::vector<double>& Bias, const VizuMatrix& w_in, const VizuMatrix& w_hidden, const std::vector<double>& w_c);
    void Get_Output_Gate(std::vector<double>& Bias, VizuMatrix& w_in, VizuMatrix& w_hidden, std::vector<double>& w_c) const;
    void Assign_Output_Gate(const std::vector<double>& Bias, const VizuMatrix& w_in, const VizuMatrix& w_hidden, const std::vector<double>& w_c);
    void Get_Cell(std::vector<double>& Bias, VizuMatrix& w_in, VizuMatrix& w_hidden) const;
    void Assign_Cell(const std::vector<double>& Bias, const VizuMatrix& w_in, const VizuMatrix& w_hidden);

    // Unit outputs of the open sequence, steps 1..T by units 1..H (no boundary steps).
    VizuMatrix y_output() const;

    void Reset();
    // Sizes, the given biases and random weights in [-r, r), r = 1 / (H * (H + I + O)).
    void Init(int n_input, int n_hidden, int n_output, double bias_i, double bias_f, double bias_c, double bias_o);

    void Train_Batch_Init();
    void Train_Batch_Reset();
    void Train_Mini_Batch_Init();
    void Train_Mini_Batch_Reset();
    void Train_Init(int n_T);
    void Train_Reset();

    // Forward step t of every unit; t_prev is the step processed before it (0 or T+1 at the start).
    void FwdPass(const VizuMatrix& X, int t, int t_prev);
    // Backward step t; w_cell_output_out(i, k) is the network's weight from unit i to output k,
    // delta_out(t, k) the error signal of output k (positive when the output is above its target).
    void BkwdPass(int t, int t_next, int t_prev, const VizuMatrix& w_cell_output_out, const VizuMatrix& delta_out);
    // Adds the gradient of the whole sequence to the mini-batch sums (t_lag +1 forward, -1 backward).
    void Accumulate_Wgt_chg(const VizuMatrix& X, int t_lag);
    // Momentum step from the summed gradients, then the max-norm limit 3.0 (biases not limited).
    void Update_wgts(double learn_rate, double momentum);

    int n_input() const { return m_I; }
    int n_hidden() const { return m_H; }
    int n_output() const { return m_O; }

    // Inspection of the stores (tests and diagnostics): weights, the summed gradients of the open
    // mini-batch (Wgt_chg) and the last change (Prev_chg), each in the shapes of GateWeights.
    GateWeights weights(Gate g) const;
    GateWeights gradient(Gate g) const;
    GateWeights previousChange(Gate g) const;
    void setGradient(Gate g, const GateWeights& w);
    void setPreviousChange(Gate g, const GateWeights& w);

private:
    friend class cVIZU_B;
    friend struct VizuProbe; // white-box access for the tests

    // A parameter set stored unit by unit: win[i*I + j] is w_in(j+1, i+1) and wh[i*H + j] is
    // w_hidden(j+1, i+1), so the weights entering one unit are contiguous.
    struct Params {
        std::vector<double> bias, win, wh, wc;
    };
    using ParamSet = std::array<Params, 4>;

    // State of one sequence, (T+2) rows of H values, row t at [t*H].
    struct State {
        std::vector<double> y_ig, dy_ig, y_fg, dy_fg, s_cell, g_cell, dg_cell, y_og, dy_og, y_output, dh_cell,
            delta_og, delta_c, delta_fg, delta_ig, eps_y, eps_s;
        std::vector<double> g_s; // G(s_cell), kept from the forward step for the backward one
    };

    // Fast paths for the network, which has checked the shapes: x points to the inputs of step t,
    // W to the output weights row by row (ldw values per row), delta to the O error signals of step t.
    void fwdStep(const double* x, int t, int p);
    void bkwdStep(int t, int n, int p, const double* W, int ldw, const double* delta);
    void accumulate(const double* X, int ldx, int rows, int t_lag);
    const double* outputRow(int t) const { return m_st.y_output.data() + size_t(t) * size_t(m_H); }

    void shapeParams(ParamSet& ps) const;
    GateWeights toGateWeights(const Params& p, bool peephole) const;
    void fromGateWeights(Params& p, const GateWeights& w, bool peephole) const;
    void assign(Gate g, const std::vector<double>& Bias, const VizuMatrix& w_in, const VizuMatrix& w_hidden,
                const std::vector<double>* w_c);
    void ClipWeights(double limit);
    void ClipColumns(std::vector<double>& w, int rowsPerColumn, double limit);
    void needInit() const;
    void needSequence() const;
    void checkStep(int t, int neighbour) const;
    bool isBoundary(int step) const { return step == 0 || step == m_T + 1; }

    int m_I = 0, m_H = 0, m_O = 0;
    bool m_init = false, m_batchOpen = false, m_miniOpen = false, m_seqOpen = false;
    int m_T = 0;
    ParamSet m_w, m_prev, m_chg;
    State m_st;
};
