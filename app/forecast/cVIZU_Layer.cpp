/*
 * Computes one recurrent layer of memory units with input, forget and output gates, trained by
 * backpropagation through time. The caller runs Init, opens a training run, a mini-batch and a
 * sequence, then makes a forward step for every time step, the backward steps in the opposite
 * order, and one gradient accumulation. Update_wgts then turns the summed gradients into weight
 * changes and limits the weights. The stages share the parameter sets (weights, previous changes,
 * gradient sums) and the per-step state arrays, and flags for each open stage make the checked
 * methods throw when called out of order. The lower-case step methods do the arithmetic without
 * checks; their checked counterparts test shapes and steps first. Direction is not stored: the
 * caller passes the neighbouring step, so the same code runs a sequence either way.
 */
#include "cVIZU_Layer.h"
#include "numeric/UniformRandom.h"

#include "runtime/RtError.h"
#include "runtime/Yield.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr double kWeightLimit = 3.0; // bound on squared norms

// Throws and never returns, so the checks that call it need no return or else after them.
[[noreturn]] void fail(long number, const char* what)
{
    throw RtError(number, RtError::standardText(number) + QStringLiteral(" (") + QLatin1String(what) + u')');
}

// Logistic function and its derivative.
inline void SigmoidGate(double x, double& y, double& dy)
{
    // For a very negative x the exponential overflows to infinity and y becomes 0 with slope 0,
    // not NaN. At x = 0 the results are 0.5 and 0.25.
    y = 1.0 / (std::exp(-x) + 1.0);
    dy = y * (1.0 - y);
}

// G(x) = 4 sigma(x) - 2 in (-2, 2), derivative from the value: 1 - G^2 / 4.
inline void SquashCellInput(double x, double& g, double& dg)
{
    // The curve passes through 0 with slope 1. For x = ln 3 the logistic value is 0.75, so g = 1
    // and dg = 1 - 1/4 = 0.75.
    g = 4.0 / (std::exp(-x) + 1.0) - 2.0;
    dg = 1.0 - g * g / 4.0;
}

// Same curve as for the cell input, so a unit's output, this value times a gate between 0 and 1,
// also stays within -2 and 2.
inline void SquashCellOutput(double x, double& h, double& dh) { SquashCellInput(x, h, dh); }

} // namespace

// ---------------------------------------------------------------------------------------------
// Shapes and copies

void cVIZU_Layer::shapeParams(ParamSet& ps) const
{
    // The cell input has no peephole, so its wc stays empty. Loops over wc elsewhere run by its
    // size and therefore skip it without a special case.
    for (int g = 0; g < 4; ++g) {
        ps[g].bias.assign(size_t(m_H), 0.0);
        ps[g].win.assign(size_t(m_H) * size_t(m_I), 0.0);
        ps[g].wh.assign(size_t(m_H) * size_t(m_H), 0.0);
        ps[g].wc.assign(g == CellInput ? 0 : size_t(m_H), 0.0);
    }
}

// Copies the flat storage into 1-based matrices with the source as row and the receiving unit as
// column. Storage keeps one block per receiving unit: with 2 inputs, the weight from input 2 into
// unit 3 is win[2 * 2 + 1] = win[5] and appears as w_in(2, 3).
cVIZU_Layer::GateWeights cVIZU_Layer::toGateWeights(const Params& p, bool peephole) const
{
    GateWeights w;
    w.Bias = p.bias;
    w.w_in.resize(m_I, m_H);
    w.w_hidden.resize(m_H, m_H);
    for (int i = 0; i < m_H; ++i) {
        for (int j = 0; j < m_I; ++j)
            w.w_in(j + 1, i + 1) = p.win[size_t(i) * m_I + j];
        for (int j = 0; j < m_H; ++j)
            w.w_hidden(j + 1, i + 1) = p.wh[size_t(i) * m_H + j];
    }
    if (peephole)
        w.w_c = p.wc;
    return w;
}

// Inverse of toGateWeights. Without a peephole, w_c is neither checked nor copied, and p.wc keeps
// its content.
void cVIZU_Layer::fromGateWeights(Params& p, const GateWeights& w, bool peephole) const
{
    // Every shape is checked before anything is replaced.
    if (int(w.Bias.size()) != m_H || w.w_in.rows() != m_I || w.w_in.cols() != m_H || w.w_hidden.rows() != m_H
        || w.w_hidden.cols() != m_H || (peephole && int(w.w_c.size()) != m_H))
        fail(RtError::SubscriptOutOfRange, "gate arrays of another shape");
    p.bias = w.Bias;
    p.win.assign(size_t(m_H) * size_t(m_I), 0.0);
    p.wh.assign(size_t(m_H) * size_t(m_H), 0.0);
    for (int i = 0; i < m_H; ++i) {
        for (int j = 0; j < m_I; ++j)
            p.win[size_t(i) * m_I + j] = w.w_in(j + 1, i + 1);
        for (int j = 0; j < m_H; ++j)
            p.wh[size_t(i) * m_H + j] = w.w_hidden(j + 1, i + 1);
    }
    if (peephole)
        p.wc = w.w_c;
}

// A null w_c marks the block without peephole weights, which is the cell input; the same test
// fills the temporary and sets the flag for the shape check.
void cVIZU_Layer::assign(Gate g, const std::vector<double>& Bias, const VizuMatrix& w_in, const VizuMatrix& w_hidden,
                         const std::vector<double>* w_c)
{
    needInit();
    fromGateWeights(m_w[g], GateWeights{Bias, w_in, w_hidden, w_c ? *w_c : std::vector<double>{}}, w_c != nullptr);
}

// The getters hand out copies, so editing the results changes nothing in the layer until they go
// back through the matching Assign method. On a layer without Init they throw before touching the
// arguments.
void cVIZU_Layer::Get_Input_Gate(std::vector<double>& Bias, VizuMatrix& w_in, VizuMatrix& w_hidden, std::vector<double>& w_c) const
{
    GateWeights w = weights(InputGate);
    Bias = w.Bias, w_in = w.w_in, w_hidden = w.w_hidden, w_c = w.w_c;
}
void cVIZU_Layer::Assign_Input_Gate(const std::vector<double>& Bias, const VizuMatrix& w_in, const VizuMatrix& w_hidden, const std::vector<double>& w_c)
{
    assign(InputGate, Bias, w_in, w_hidden, &w_c);
}
void cVIZU_Layer::Get_Forget_Gate(std::vector<double>& Bias, VizuMatrix& w_in, VizuMatrix& w_hidden, std::vector<double>& w_c) const
{
    GateWeights w = weights(ForgetGate);
    Bias = w.Bias, w_in = w.w_in, w_hidden = w.w_hidden, w_c = w.w_c;
}
void cVIZU_Layer::Assign_Forget_Gate(const std::vector<double>& Bias, const VizuMatrix& w_in, const VizuMatrix& w_hidden, const std::vector<double>& w_c)
{
    assign(ForgetGate, Bias, w_in, w_hidden, &w_c);
}
void cVIZU_Layer::Get_Output_Gate(std::vector<double>& Bias, VizuMatrix& w_in, VizuMatrix& w_hidden, std::vector<double>& w_c) const
{
    GateWeights w = weights(OutputGate);
    Bias = w.Bias, w_in = w.w_in, w_hidden = w.w_hidden, w_c = w.w_c;
}
void cVIZU_Layer::Assign_Output_Gate(const std::vector<double>& Bias, const VizuMatrix& w_in, const VizuMatrix& w_hidden, const std::vector<double>& w_c)
{
    assign(OutputGate, Bias, w_in, w_hidden, &w_c);
}
void cVIZU_Layer::Get_Cell(std::vector<double>& Bias, VizuMatrix& w_in, VizuMatrix& w_hidden) const
{
    GateWeights w = weights(CellInput);
    Bias = w.Bias, w_in = w.w_in, w_hidden = w.w_hidden;
}
void cVIZU_Layer::Assign_Cell(const std::vector<double>& Bias, const VizuMatrix& w_in, const VizuMatrix& w_hidden)
{
    assign(CellInput, Bias, w_in, w_hidden, nullptr);
}

// The test against CellInput decides here and in the accessors below whether peephole weights take
// part.
cVIZU_Layer::GateWeights cVIZU_Layer::weights(Gate g) const
{
    needInit();
    return toGateWeights(m_w[g], g != CellInput);
}

// Returns the sums gathered so far in the open mini-batch, not an average. Read them before
// Train_Mini_Batch_Reset, after which this throws.
cVIZU_Layer::GateWeights cVIZU_Layer::gradient(Gate g) const
{
    if (!m_miniOpen)
        fail(RtError::SubscriptOutOfRange, "no mini-batch open");
    return toGateWeights(m_chg[g], g != CellInput);
}

// These are the changes applied by the last Update_wgts, which the next one scales by the
// momentum; they are all zero right after Train_Batch_Init.
cVIZU_Layer::GateWeights cVIZU_Layer::previousChange(Gate g) const
{
    if (!m_batchOpen)
        fail(RtError::SubscriptOutOfRange, "no training run open");
    return toGateWeights(m_prev[g], g != CellInput);
}

// Replaces the sums collected so far instead of adding to them; later accumulation continues from
// the new values.
void cVIZU_Layer::setGradient(Gate g, const GateWeights& w)
{
    if (!m_miniOpen)
        fail(RtError::SubscriptOutOfRange, "no mini-batch open");
    fromGateWeights(m_chg[g], w, g != CellInput);
}

void cVIZU_Layer::setPreviousChange(Gate g, const GateWeights& w)
{
    if (!m_batchOpen)
        fail(RtError::SubscriptOutOfRange, "no training run open");
    fromGateWeights(m_prev[g], w, g != CellInput);
}

VizuMatrix cVIZU_Layer::y_output() const
{
    needSequence();
    // Only steps 1..T are copied; the zero rows kept before and after the sequence are left out.
    VizuMatrix m(m_T, m_H);
    for (int t = 1; t <= m_T; ++t)
        for (int i = 0; i < m_H; ++i)
            m(t, i + 1) = m_st.y_output[size_t(t) * m_H + i];
    return m;
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void cVIZU_Layer::needInit() const
{
    if (!m_init)
        fail(RtError::SubscriptOutOfRange, "layer not initialised");
}

void cVIZU_Layer::needSequence() const
{
    needInit();
    if (!m_seqOpen)
        fail(RtError::SubscriptOutOfRange, "no sequence open");
}

// The step itself must lie in the sequence, but its neighbour may also be one of the two boundary
// rows. With T = 5, t runs from 1 to 5 and the neighbour from 0 to 6.
void cVIZU_Layer::checkStep(int t, int neighbour) const
{
    if (t < 1 || t > m_T || neighbour < 0 || neighbour > m_T + 1)
        fail(RtError::SubscriptOutOfRange, "step outside the sequence");
}

// Clears sizes, flags and arrays together, so weights and momentum history are lost and the
// checked methods throw until the next Init.
void cVIZU_Layer::Reset()
{
    m_I = m_H = m_O = 0;
    m_init = m_batchOpen = m_miniOpen = m_seqOpen = false;
    m_T = 0;
    m_w = ParamSet{};
    m_prev = ParamSet{};
    m_chg = ParamSet{};
    m_st = State{};
}

void cVIZU_Layer::Init(int n_input, int n_hidden, int n_output, double bias_i, double bias_f, double bias_c, double bias_o)
{
    // A failed Init leaves the layer empty (unusable until the next successful Init).
    Reset();
    // Zero outputs are accepted; BkwdPass then works without output weights.
    if (n_input < 1 || n_hidden < 1 || n_output < 0)
        fail(RtError::SubscriptOutOfRange, "layer size");
    // Formed in 64 bits so that a product too large for 32 bits can be recognised. 50,000 hidden
    // units already give more than 2,500,000,000 and are refused.
    const std::int64_t product = std::int64_t(n_hidden) * (std::int64_t(n_hidden) + n_input + n_output);
    if (product > std::numeric_limits<std::int32_t>::max())
        fail(RtError::Overflow, "layer size");

    m_I = n_input;
    m_H = n_hidden;
    m_O = n_output;
    shapeParams(m_w);

    // The more connections, the smaller the starting weights: 50 units, 10 inputs and 1 output
    // give 50 * 61 = 3050, so r is about 0.00033.
    const double r = 1.0 / double(product);
    // Maps a random number u to -r + 2ru, so 0.5 gives 0 and the range 0 to 1 is spread evenly
    // around zero.
    auto draw = [r] { return -r + 2.0 * r * UniformRandom::next(); };
    Params& ig = m_w[InputGate];
    Params& fg = m_w[ForgetGate];
    Params& c = m_w[CellInput];
    Params& og = m_w[OutputGate];
    // Fixed draw order: the unit's peepholes, the weights from every input, then the weights
    // leaving the unit toward every unit.
    for (int i = 0; i < m_H; ++i) {
        // Biases are equal for all units; only the random weights make the units differ and so
        // learn different things.
        ig.bias[i] = bias_i;
        fg.bias[i] = bias_f;
        c.bias[i] = bias_c;
        og.bias[i] = bias_o;
        ig.wc[i] = draw();
        fg.wc[i] = draw();
        og.wc[i] = draw();
        for (int j = 0; j < m_I; ++j) {
            const size_t k = size_t(i) * m_I + j;
            ig.win[k] = draw();
            fg.win[k] = draw();
            c.win[k] = draw();
            og.win[k] = draw();
        }
        for (int j = 0; j < m_H; ++j) {
            // The unit being filled is the source here, so its weights are spread over the blocks
            // of all receivers. With 3 units, the weight from the first to the third is at 2 * 3 +
            // 0 = 6. Swapping the indices would change which connection gets which draw.
            const size_t k = size_t(j) * m_H + i; // w_hidden(i, j): from unit i to unit j
            ig.wh[k] = draw();
            fg.wh[k] = draw();
            c.wh[k] = draw();
            og.wh[k] = draw();
        }
    }
    m_init = true;
}

// Zeroes the previous changes, so the first update of a run has no momentum part. Calling it in
// the middle of a run discards that history.
void cVIZU_Layer::Train_Batch_Init()
{
    needInit();
    shapeParams(m_prev);
    m_batchOpen = true;
}

void cVIZU_Layer::Train_Batch_Reset()
{
    m_batchOpen = false;
}

// Call it once per mini-batch, before its first sequence: accumulation adds to these sums, so
// calling it between sequences would lose the earlier ones.
void cVIZU_Layer::Train_Mini_Batch_Init()
{
    needInit();
    // Zero the sums in place: a mini-batch allocates nothing once the first one has run.
    for (int g = 0; g < 4; ++g) {
        const Params& w = m_w[g];
        Params& a = m_chg[g];
        a.bias.assign(w.bias.size(), 0.0);
        a.win.assign(w.win.size(), 0.0);
        a.wh.assign(w.wh.size(), 0.0);
        // Sized from the weights, so the cell input's empty peephole list stays empty.
        a.wc.assign(w.wc.size(), 0.0);
    }
    m_miniOpen = true;
}

void cVIZU_Layer::Train_Mini_Batch_Reset()
{
    // Update_wgts needs this flag, so the update has to come before the mini-batch is closed.
    m_miniOpen = false;
}

void cVIZU_Layer::Train_Init(int n_T)
{
    needInit();
    if (n_T < 1)
        fail(RtError::SubscriptOutOfRange, "sequence length");
    m_T = n_T;
    // Rows 0 and T + 1 surround the real steps, and step t of unit i sits at t * H + i. With T = 3
    // and H = 2 that makes 10 values, the real steps at indices 2 to 7.
    const size_t n = size_t(n_T + 2) * size_t(m_H);
    // Everything returns to zero for each sequence. The boundary rows must stay zero: they serve
    // as the state before the first step and as the error signals beyond the last one.
    for (std::vector<double>* a : {&m_st.y_ig, &m_st.dy_ig, &m_st.y_fg, &m_st.dy_fg, &m_st.s_cell, &m_st.g_cell,
                                   &m_st.dg_cell, &m_st.y_og, &m_st.dy_og, &m_st.y_output, &m_st.dh_cell,
                                   &m_st.delta_og, &m_st.delta_c, &m_st.delta_fg, &m_st.delta_ig, &m_st.eps_y,
                                   &m_st.eps_s, &m_st.g_s})
        a->assign(n, 0.0);
    m_seqOpen = true;
}

void cVIZU_Layer::Train_Reset()
{
    // The arrays keep their contents, but the checked methods and y_output refuse them until the
    // next Train_Init.
    m_seqOpen = false;
}

// ---------------------------------------------------------------------------------------------
// Forward step

void cVIZU_Layer::FwdPass(const VizuMatrix& X, int t, int t_prev)
{
    // Step t reads the results of t_prev, which must have been computed already. With T = 4 a
    // forward run takes t = 1..4 with t_prev = t - 1; a reversed run takes t = 4..1 with t_prev =
    // t + 1, starting from boundary row 5.
    needSequence();
    checkStep(t, t_prev);
    if (X.rows() < m_T || X.cols() < m_I)
        fail(RtError::SubscriptOutOfRange, "input matrix smaller than the sequence");
    fwdStep(X.row(t), t, t_prev);
    // Events are processed at most once per time slice, so one yield per step serves as well as
    // one per unit. The network drives the unchecked steps and yields on its own rhythm.
    rt::yieldToEventLoop();
}

// Computes step t for all units from the input row x and the stored results of step p. Units read
// outputs only from step p, so with p different from t their order does not matter.
void cVIZU_Layer::fwdStep(const double* x, int t, int p)
{
    const int H = m_H, I = m_I;
    const Params& ig = m_w[InputGate];
    const Params& fg = m_w[ForgetGate];
    const Params& c = m_w[CellInput];
    const Params& og = m_w[OutputGate];
    State& st = m_st;
    const size_t rt = size_t(t) * H, rp = size_t(p) * H;
    const double* sp = st.s_cell.data() + rp;
    const double* yp = st.y_output.data() + rp;
    // At a boundary step the previous outputs are zero: the recurrent terms would add exact zeros.
    const bool recurrent = !isBoundary(p);

    for (int i = 0; i < H; ++i) {
        // The input and forget gates see the state of the previous step, because the new state
        // does not exist until both gates are known.
        double net_ig = ig.bias[i] + ig.wc[i] * sp[i];
        double net_fg = fg.bias[i] + fg.wc[i] * sp[i];
        double net_c = c.bias[i];
        const double* wi_ig = ig.win.data() + size_t(i) * I;
        const double* wi_fg = fg.win.data() + size_t(i) * I;
        const double* wi_c = c.win.data() + size_t(i) * I;
        for (int j = 0; j < I; ++j) {
            net_ig += wi_ig[j] * x[j];
            net_fg += wi_fg[j] * x[j];
            net_c += wi_c[j] * x[j];
        }
        if (recurrent) {
            const double* wh_ig = ig.wh.data() + size_t(i) * H;
            const double* wh_fg = fg.wh.data() + size_t(i) * H;
            const double* wh_c = c.wh.data() + size_t(i) * H;
            for (int j = 0; j < H; ++j) {
                net_ig += wh_ig[j] * yp[j];
                net_fg += wh_fg[j] * yp[j];
                net_c += wh_c[j] * yp[j];
            }
        }
        double yig, dyig, yfg, dyfg, g, dg;
        SigmoidGate(net_ig, yig, dyig);
        SigmoidGate(net_fg, yfg, dyfg);
        SquashCellInput(net_c, g, dg);
        // New content scaled by the input gate plus the part of the old state the forget gate
        // keeps. With g = 1, yig = 0.5, yfg = 0.75 and an old state of 0.4 this gives 0.5 + 0.3 =
        // 0.8.
        const double s = g * yig + yfg * sp[i];

        // The output gate looks at the new state of step t.
        double net_og = og.bias[i] + og.wc[i] * s;
        const double* wi_og = og.win.data() + size_t(i) * I;
        for (int j = 0; j < I; ++j)
            net_og += wi_og[j] * x[j];
        if (recurrent) {
            const double* wh_og = og.wh.data() + size_t(i) * H;
            for (int j = 0; j < H; ++j)
                net_og += wh_og[j] * yp[j];
        }
        double yog, dyog, h, dh;
        SigmoidGate(net_og, yog, dyog);
        SquashCellOutput(s, h, dh);

        const size_t k = rt + i;
        st.y_ig[k] = yig;
        st.dy_ig[k] = dyig;
        st.y_fg[k] = yfg;
        st.dy_fg[k] = dyfg;
        st.g_cell[k] = g;
        // Stored already multiplied by the input gate, so it is the full derivative of the state
        // by net_c; bkwdStep must not apply the gate again.
        st.dg_cell[k] = dg * yig;
        st.s_cell[k] = s;
        st.y_og[k] = yog;
        st.dy_og[k] = dyog;
        // The squashed state before gating is kept because the output gate's error signal needs
        // it.
        st.g_s[k] = h;
        st.y_output[k] = h * yog;
        // Likewise includes the output gate, giving the derivative of the unit's output by its
        // state.
        st.dh_cell[k] = dh * yog;
    }
}

// ---------------------------------------------------------------------------------------------
// Backward step

void cVIZU_Layer::BkwdPass(int t, int t_next, int t_prev, const VizuMatrix& w_cell_output_out, const VizuMatrix& delta_out)
{
    // The whole forward pass must be finished, and step t_next done before t. t_next is the step
    // that followed t in the forward run and t_prev the one before it, so a reversed layer gets t
    // - 1 and t + 1.
    needSequence();
    checkStep(t, t_next);
    checkStep(t, t_prev);
    if (w_cell_output_out.rows() < m_H || w_cell_output_out.cols() < m_O)
        fail(RtError::SubscriptOutOfRange, "output weights smaller than H by O");
    if (delta_out.rows() < m_T || delta_out.cols() < m_O)
        fail(RtError::SubscriptOutOfRange, "output error signals smaller than T by O");
    // With no outputs the loop over them never runs, so the null pointers are not read, and only
    // error from later steps flows in.
    if (m_O == 0) {
        bkwdStep(t, t_next, t_prev, nullptr, 0, nullptr);
        rt::yieldToEventLoop();
        return;
    }
    bkwdStep(t, t_next, t_prev, w_cell_output_out.row(1), w_cell_output_out.cols(), delta_out.row(t));
    rt::yieldToEventLoop();
}

// Turns the error reaching each unit's output at step t into error signals for its three gates and
// cell input. W holds ldw values per unit and delta one error signal per output.
void cVIZU_Layer::bkwdStep(int t, int n, int p, const double* W, int ldw, const double* delta)
{
    const int H = m_H, O = m_O;
    const Params& ig = m_w[InputGate];
    const Params& fg = m_w[ForgetGate];
    const Params& c = m_w[CellInput];
    const Params& og = m_w[OutputGate];
    State& st = m_st;
    const size_t rt = size_t(t) * H, rn = size_t(n) * H, rp = size_t(p) * H;
    const bool recurrent = !isBoundary(n);

    for (int i = 0; i < H; ++i) {
        // Error at the unit's output: first the part through the output layer at this step, then
        // the part through the recurrent weights into step n.
        double eps_y = 0.0;
        const double* Wi = W + size_t(i) * ldw;
        for (int k = 0; k < O; ++k)
            eps_y += delta[k] * Wi[k];
        if (recurrent) {
            // w_hidden(i, j) of unit i toward unit j sits in unit j's block.
            for (int j = 0; j < H; ++j) {
                // Walks across the receivers' blocks, the reverse of the forward pass, where a
                // unit reads its own block: error travels from unit j back to its source i.
                const size_t w = size_t(j) * H + i;
                const size_t d = rn + j;
                eps_y += og.wh[w] * st.delta_og[d] + c.wh[w] * st.delta_c[d] + fg.wh[w] * st.delta_fg[d]
                       + ig.wh[w] * st.delta_ig[d];
            }
        }
        const size_t k = rt + i;
        // Must come before eps_s, which takes in this signal through the output gate's peephole.
        const double d_og = st.g_s[k] * st.dy_og[k] * eps_y;
        // The output-gate peephole uses the delta of step t itself, the other two those of step n.
        const double eps_s = eps_y * st.dh_cell[k] + st.y_fg[rn + i] * st.eps_s[rn + i] + st.delta_ig[rn + i] * ig.wc[i]
                           + st.delta_fg[rn + i] * fg.wc[i] + d_og * og.wc[i];
        st.eps_y[k] = eps_y;
        st.delta_og[k] = d_og;
        st.eps_s[k] = eps_s;
        st.delta_c[k] = st.dg_cell[k] * eps_s;
        // The forget gate multiplies the state of step p, so that state is its factor. At the
        // first step it is zero, and the forget gate gets no error signal there.
        st.delta_fg[k] = st.s_cell[rp + i] * st.dy_fg[k] * eps_s;
        st.delta_ig[k] = st.dy_ig[k] * st.g_cell[k] * eps_s;
    }
}

// ---------------------------------------------------------------------------------------------
// Gradient sums

void cVIZU_Layer::Accumulate_Wgt_chg(const VizuMatrix& X, int t_lag)
{
    // Runs after the backward steps, because it reads their error signals. t_lag is 1 for a
    // forward run and -1 for a reversed one: with T = 4 the previous steps are then 0..3 or 2..5.
    needSequence();
    if (!m_miniOpen)
        fail(RtError::SubscriptOutOfRange, "no mini-batch open");
    if (X.rows() > m_T || X.cols() < m_I)
        fail(RtError::SubscriptOutOfRange, "input matrix does not fit the sequence");
    // All steps are checked before any sum changes, so a wrong lag leaves the mini-batch as it
    // was.
    for (int t = 1; t <= X.rows(); ++t)
        checkStep(t, t - t_lag);
    accumulate(X.empty() ? nullptr : X.row(1), X.cols(), X.rows(), t_lag);
    rt::yieldToEventLoop();
}

// Adds error signal times source value for each weight, over all steps and without averaging, so
// longer sequences and larger mini-batches give larger sums. ldx is the row width of X and may
// exceed the number of inputs.
void cVIZU_Layer::accumulate(const double* X, int ldx, int rows, int t_lag)
{
    const int H = m_H, I = m_I;
    State& st = m_st;
    Params& a_ig = m_chg[InputGate];
    Params& a_fg = m_chg[ForgetGate];
    Params& a_c = m_chg[CellInput];
    Params& a_og = m_chg[OutputGate];

    for (int i = 0; i < H; ++i) {
        double* in_ig = a_ig.win.data() + size_t(i) * I;
        double* in_fg = a_fg.win.data() + size_t(i) * I;
        double* in_c = a_c.win.data() + size_t(i) * I;
        double* in_og = a_og.win.data() + size_t(i) * I;
        double* h_ig = a_ig.wh.data() + size_t(i) * H;
        double* h_fg = a_fg.wh.data() + size_t(i) * H;
        double* h_c = a_c.wh.data() + size_t(i) * H;
        double* h_og = a_og.wh.data() + size_t(i) * H;
        for (int t = 1; t <= rows; ++t) {
            const int p = t - t_lag;
            const size_t k = size_t(t) * H + i;
            const double d_ig = st.delta_ig[k], d_fg = st.delta_fg[k], d_og = st.delta_og[k], d_c = st.delta_c[k];
            // The peepholes of the input and forget gates use the previous state and that of the
            // output gate the current one, matching what each gate saw in fwdStep.
            const double s_p = st.s_cell[size_t(p) * H + i];
            a_ig.bias[i] += d_ig;
            a_fg.bias[i] += d_fg;
            a_og.bias[i] += d_og;
            a_c.bias[i] += d_c;
            a_ig.wc[i] += d_ig * s_p;
            a_fg.wc[i] += d_fg * s_p;
            a_og.wc[i] += d_og * st.s_cell[k];
            const double* x = X + size_t(t - 1) * ldx;
            for (int j = 0; j < I; ++j) {
                in_ig[j] += d_ig * x[j];
                in_fg[j] += d_fg * x[j];
                in_og[j] += d_og * x[j];
                in_c[j] += d_c * x[j];
            }
            // Outputs of a boundary step are zero: those terms would add exact zeros.
            if (!isBoundary(p)) {
                const double* yp = st.y_output.data() + size_t(p) * H;
                for (int j = 0; j < H; ++j) {
                    h_ig[j] += d_ig * yp[j];
                    h_fg[j] += d_fg * yp[j];
                    h_og[j] += d_og * yp[j];
                    h_c[j] += d_c * yp[j];
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Update and limit

void cVIZU_Layer::Update_wgts(double learn_rate, double momentum)
{
    needInit();
    // Both stages must be open: the run supplies the previous changes, the mini-batch the gradient
    // sums.
    if (!m_batchOpen || !m_miniOpen)
        fail(RtError::SubscriptOutOfRange, "no training run or mini-batch open");
    for (int g = 0; g < 4; ++g) {
        Params& w = m_w[g];
        Params& P = m_prev[g];
        const Params& A = m_chg[g];
        auto step = [&](std::vector<double>& wv, std::vector<double>& pv, const std::vector<double>& av) {
            const size_t n = wv.size();
            // The new change replaces the old one and is kept for the next update. With momentum
            // 0.5, old change 0.2, rate 0.1 and gradient sum 3 it is 0.1 - 0.3 = -0.2, which takes
            // a weight of 1 to 0.8.
            for (size_t k = 0; k < n; ++k)
                pv[k] = momentum * pv[k] - learn_rate * av[k];
            for (size_t k = 0; k < n; ++k)
                wv[k] = wv[k] + pv[k];
        };
        step(w.bias, P.bias, A.bias);
        step(w.win, P.win, A.win);
        step(w.wh, P.wh, A.wh);
        step(w.wc, P.wc, A.wc);
    }
    rt::yieldToEventLoop();
    // Limiting changes the weights only; the stored previous changes keep their full size for the
    // next momentum term.
    ClipWeights(kWeightLimit);
}

void cVIZU_Layer::ClipWeights(double limit)
{
    // The limit applies to squares, so a single peephole weight is held to its root: with 3, a
    // weight of 2 becomes about 1.732 and -2 about -1.732. Biases are not limited.
    const double bound = std::sqrt(limit);
    for (int g : {InputGate, ForgetGate, OutputGate})
        for (double& w : m_w[g].wc)
            if (w * w > limit)
                w = w > 0 ? bound : -bound;
    // Input and recurrent weights are limited separately, so each of the two groups entering a
    // unit may reach the limit by itself.
    for (int g : {InputGate, ForgetGate, CellInput, OutputGate})
        ClipColumns(m_w[g].win, m_I, limit);
    for (int g : {InputGate, ForgetGate, CellInput, OutputGate})
        ClipColumns(m_w[g].wh, m_H, limit);
    rt::yieldToEventLoop();
}

// Each block of rowsPerColumn values holds the weights entering one unit (one column of the
// matrix); a block whose squared norm exceeds the limit is scaled back onto it.
void cVIZU_Layer::ClipColumns(std::vector<double>& w, int rowsPerColumn, double limit)
{
    for (int i = 0; i < m_H; ++i) {
        double* col = w.data() + size_t(i) * rowsPerColumn;
        double S = 0.0;
        for (int j = 0; j < rowsPerColumn; ++j)
            S += col[j] * col[j];
        if (S > limit) {
            // Scaling by a common factor keeps the proportions within the block. Weights 3 and 4
            // with limit 3 give S = 25 and f of about 0.346, hence about 1.04 and 1.39, whose
            // squares add up to 3.
            const double f = std::sqrt(limit / S);
            for (int j = 0; j < rowsPerColumn; ++j)
                col[j] *= f;
        }
    }
}
