/*
 * Tests a single cVIZU_Layer: its forward numbers, initial weights, weight limit, update rule and
 * the calls it refuses. The layer's storage has nested lifetimes, and the tests follow them: Init
 * sizes the weights, Train_Batch_Init opens a run, Train_Mini_Batch_Init a gradient sum and
 * Train_Init one sequence of T steps. Within a sequence the forward pass comes first, then the
 * backward pass, then the accumulation. Weights are read as copies and written back through
 * assignGate. Steps and matrix indices count from 1, with 0 and T+1 as boundary steps.
 */
#include "VizuProbe.h"

#include "runtime/RtError.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {

using Gate = cVIZU_Layer::Gate;
using GW = cVIZU_Layer::GateWeights;


// Every weight other than the biases set to zero.
void zeroWeights(cVIZU_Layer& l)
{
    for (Gate g : {cVIZU_Layer::InputGate, cVIZU_Layer::ForgetGate, cVIZU_Layer::CellInput, cVIZU_Layer::OutputGate}) {
        GW w = l.weights(g);
        // Resizing to the present size is what clears the matrix here; the shape has to stay the
        // same for assignGate.
        w.w_in.resize(w.w_in.rows(), w.w_in.cols());
        w.w_hidden.resize(w.w_hidden.rows(), w.w_hidden.cols());
        for (double& v : w.w_c)
            v = 0;
        assignGate(l, g, w);
    }
}


} // namespace

// With zero weights only the biases act, so the gates are the logistic values of 1, -1 and 1, and
// the cell input is 2 * tanh(0.1 / 2) = 0.0999.
TEST(VizuLayer, ForwardNumbersFromZeroWeights)
{
    seedVizu(1);
    cVIZU_Layer l;
    l.Init(2, 3, 1, 1.0, -1.0, 0.1, 1.0);
    zeroWeights(l);
    l.Train_Init(2);
    VizuMatrix X(2, 2);
    X(1, 1) = 7.5, X(1, 2) = -3, X(2, 1) = 0.25, X(2, 2) = 11; // any input: the weights are zero
    l.FwdPass(X, 1, 0);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(VizuProbe::y_ig(l, 1, i), 0.7310585786300049);
        EXPECT_EQ(VizuProbe::y_og(l, 1, i), 0.7310585786300049);
        EXPECT_EQ(VizuProbe::y_fg(l, 1, i), 0.2689414213699951);
        EXPECT_EQ(VizuProbe::g_cell(l, 1, i), 0.09991674991576005);
        // The boundary step holds no state, so the state is input gate times cell input: 0.73106 *
        // 0.09992 = 0.07304.
        EXPECT_EQ(VizuProbe::s_cell(l, 1, i), 0.0730449971747452);
        EXPECT_EQ(VizuProbe::y_output(l, 1, i), 0.0533764411021441);
    }
    l.FwdPass(X, 2, 1);
    for (int i = 1; i <= 3; ++i) {
        // Now the forget gate has something to keep: 0.26894 * 0.07304 + 0.07304 = 0.09269. The
        // output squashes this state the same way and multiplies it by the output gate, 0.73106 *
        // 0.09262 = 0.06771.
        EXPECT_EQ(VizuProbe::s_cell(l, 2, i), 0.09268982253888845);
        EXPECT_EQ(VizuProbe::y_output(l, 2, i), 0.0677132175628965);
    }
    const VizuMatrix y = l.y_output();
    EXPECT_EQ(y.rows(), 2); // no boundary steps
    EXPECT_EQ(y.cols(), 3);
    EXPECT_EQ(y(2, 3), 0.0677132175628965);
}

TEST(VizuLayer, CellSquashingAtZero)
{
    // G(0) = 0 and G'(0) = 1: a cell input bias of 0 with zero weights gives a zero state.
    seedVizu(2);
    cVIZU_Layer l;
    // The third bias, that of the cell input, is 0 while the gates stay partly open, so the zeros
    // below stem from the squashing function and not from a closed gate.
    l.Init(1, 1, 1, 1.0, -1.0, 0.0, 1.0);
    zeroWeights(l);
    l.Train_Init(1);
    l.FwdPass(VizuMatrix(1, 1), 1, 0);
    EXPECT_EQ(VizuProbe::g_cell(l, 1, 1), 0.0);
    EXPECT_EQ(VizuProbe::s_cell(l, 1, 1), 0.0);
    EXPECT_EQ(VizuProbe::y_output(l, 1, 1), 0.0);
}

TEST(VizuLayer, InitialWeightsInRangeWithExactBiases)
{
    seedVizu(3);
    cVIZU_Layer l;
    l.Init(5, 10, 5, 1.0, -1.0, 0.1, 1.0);
    // The range is 1 / (H * (H + I + O)) = 1 / (10 * 20) = 0.005, lower end included and upper end
    // excluded.
    const double r = 0.005;
    // Indexed by the gate's enumerator, in the order in which Init takes the biases.
    const double bias[] = {1.0, -1.0, 0.1, 1.0};
    int distinct = 0;
    double first = 0;
    for (Gate g : kGates) {
        const GW w = l.weights(g);
        for (double b : w.Bias)
            EXPECT_EQ(b, bias[g]);
        auto check = [&](double v) {
            EXPECT_GE(v, -r);
            EXPECT_LT(v, r);
            if (first == 0)
                first = v;
            else if (v != first)
                ++distinct;
        };
        for (int j = 1; j <= 5; ++j)
            for (int i = 1; i <= 10; ++i)
                check(w.w_in(j, i));
        for (int j = 1; j <= 10; ++j)
            for (int i = 1; i <= 10; ++i)
                check(w.w_hidden(j, i));
        for (double v : w.w_c)
            check(v);
        EXPECT_EQ(w.w_c.size(), g == cVIZU_Layer::CellInput ? 0u : 10u);
    }
    // The walk sees 4 * 150 + 3 * 10 = 630 weights and counts those that differ from the first
    // one.
    EXPECT_GT(distinct, 500); // real draws, not one value repeated

    // Two layers initialised one after the other do not start from the same draws.
    cVIZU_Layer l2;
    l2.Init(5, 10, 5, 1.0, -1.0, 0.1, 1.0);
    EXPECT_NE(l.weights(cVIZU_Layer::InputGate).w_in, l2.weights(cVIZU_Layer::InputGate).w_in);
}

// A failed Init must not leave the sizes of an earlier or half-done one behind. The overflow row
// gives 46341 * 46361 = 2,148,415,101, just above 2,147,483,647.
TEST(VizuLayer, InitRefusesSizes)
{
    cVIZU_Layer l;
    struct Case { int I, H, O; long error; } cases[] = {
        {0, 3, 1, RtError::SubscriptOutOfRange},
        {3, 0, 1, RtError::SubscriptOutOfRange},
        {3, 3, -1, RtError::SubscriptOutOfRange},
        {10, 46341, 10, RtError::Overflow}, // H * (H + I + O) beyond 32 bits
    };
    for (const Case& c : cases) {
        try {
            l.Init(c.I, c.H, c.O, 1, -1, 0.1, 1);
            ADD_FAILURE() << c.I << " " << c.H << " " << c.O;
        } catch (const RtError& e) {
            EXPECT_EQ(e.number(), c.error);
        }
        EXPECT_EQ(l.n_hidden(), 0); // unusable until the next good Init
        EXPECT_THROW(l.Train_Init(1), RtError);
    }
    // Shows too that the same object recovers with a good Init after the failed ones.
    l.Init(1, 1, 0, 1, -1, 0.1, 1); // no outputs is allowed
    EXPECT_EQ(l.n_output(), 0);
}

// Weights leading into a cell are scaled by sqrt(3 / S) once their sum of squares S exceeds 3.
// Input weights, recurrent weights and peepholes are judged apart: here 4 is scaled while 2.89 in
// the same gate is not.
TEST(VizuLayer, LimitTable)
{
    cVIZU_Layer l;
    l.Init(4, 1, 1, 1, -1, 0.1, 1);
    l.Train_Batch_Init();
    l.Train_Mini_Batch_Init();
    GW ig = l.weights(cVIZU_Layer::InputGate);
    ig.Bias = {10.0}; // biases are never limited
    ig.w_c = {2.0};
    ig.w_in(1, 1) = ig.w_in(2, 1) = ig.w_in(3, 1) = ig.w_in(4, 1) = 1.0; // S = 4
    ig.w_hidden(1, 1) = 1.7;                                             // S = 2.89
    assignGate(l, cVIZU_Layer::InputGate, ig);
    GW fg = l.weights(cVIZU_Layer::ForgetGate);
    fg.w_c = {-5.0};
    // Pins the comparison as strictly greater: at exactly 3 the weights must come back unchanged.
    fg.w_in(1, 1) = fg.w_in(2, 1) = fg.w_in(3, 1) = 1.0; // S exactly 3
    fg.w_in(4, 1) = 0.0;
    fg.w_hidden(1, 1) = -2.0; // S = 4 -> -sqrt(3)
    assignGate(l, cVIZU_Layer::ForgetGate, fg);
    GW og = l.weights(cVIZU_Layer::OutputGate);
    og.w_c = {1.7};
    assignGate(l, cVIZU_Layer::OutputGate, og);

    l.Update_wgts(0.1, 0.5); // zero gradients: only the limit acts

    const GW ig2 = l.weights(cVIZU_Layer::InputGate);
    const GW fg2 = l.weights(cVIZU_Layer::ForgetGate);
    const GW og2 = l.weights(cVIZU_Layer::OutputGate);
    EXPECT_EQ(ig2.Bias[0], 10.0);
    EXPECT_EQ(ig2.w_c[0], 1.7320508075688772);
    EXPECT_EQ(fg2.w_c[0], -1.7320508075688772);
    EXPECT_EQ(og2.w_c[0], 1.7);
    for (int j = 1; j <= 4; ++j)
        EXPECT_EQ(ig2.w_in(j, 1), 0.8660254037844386);
    EXPECT_EQ(ig2.w_hidden(1, 1), 1.7);
    EXPECT_EQ(fg2.w_in, fg.w_in);
    EXPECT_EQ(fg2.w_hidden(1, 1), -1.7320508075688772);
}

// The new change is mu * P - rate * A, with A the gradient and P the previous change. The first
// row gives 0.5 * 0.2 - 0.1 * 0.5 = 0.05; with mu = 0 the old change drops out, however large it
// is.
TEST(VizuLayer, UpdateRule)
{
    struct Case { double A, P, rate, mu, newP; } cases[] = {
        {0.5, 0.2, 0.1, 0.5, 0.05},
        {0.5, 0.2, 0.1, 0.0, -0.05},
        {0.5, -7.0, 0.1, 0.0, -0.05},
    };
    for (const Case& c : cases) {
        cVIZU_Layer l;
        l.Init(1, 1, 1, 1, -1, 0.1, 1);
        l.Train_Batch_Init();
        l.Train_Mini_Batch_Init();
        GW w = l.weights(cVIZU_Layer::CellInput);
        // Starting from zero makes the weight after the update equal to the change itself, with no
        // rounding from an addition.
        w.w_in(1, 1) = 0.0;
        assignGate(l, cVIZU_Layer::CellInput, w);
        GW a = w, p = w;
        a.Bias = {c.A}, a.w_in(1, 1) = c.A, a.w_hidden(1, 1) = 0;
        p.Bias = {c.P}, p.w_in(1, 1) = c.P, p.w_hidden(1, 1) = 0;
        l.setGradient(cVIZU_Layer::CellInput, a);
        l.setPreviousChange(cVIZU_Layer::CellInput, p);
        l.Update_wgts(c.rate, c.mu);
        const GW after = l.weights(cVIZU_Layer::CellInput);
        EXPECT_EQ(l.previousChange(cVIZU_Layer::CellInput).w_in(1, 1), c.newP);
        EXPECT_EQ(l.previousChange(cVIZU_Layer::CellInput).Bias[0], c.newP);
        EXPECT_EQ(after.w_in(1, 1), c.newP);
        EXPECT_EQ(after.Bias[0], 0.1 + c.newP);
        // Gradient and previous change are both zero for this matrix, so it must not move.
        EXPECT_EQ(after.w_hidden, w.w_hidden);
    }
}

TEST(VizuLayer, GradientSumsPerMiniBatchMomentumPerRun)
{
    seedVizu(4);
    cVIZU_Layer l;
    l.Init(2, 2, 1, 1, -1, 0.1, 1);
    VizuMatrix X(1, 2), W(2, 1), D(1, 1);
    X(1, 1) = 0.3, X(1, 2) = -0.6, W(1, 1) = 0.7, W(2, 1) = -0.4, D(1, 1) = 0.25;
    // One complete sequence. The backward pass needs the values of the forward pass, and the
    // accumulation needs the signals of the backward pass, so it must come before Train_Reset.
    auto sequence = [&] {
        l.Train_Init(1);
        l.FwdPass(X, 1, 0);
        // For a single step the later neighbour is T+1 = 2 and the earlier one is 0.
        l.BkwdPass(1, 2, 0, W, D);
        l.Accumulate_Wgt_chg(X, 1);
        l.Train_Reset();
    };
    l.Train_Batch_Init();
    l.Train_Mini_Batch_Init();
    sequence();
    const double once = l.gradient(cVIZU_Layer::OutputGate).w_in(1, 1);
    // Without this the doubling check below would also pass for 0 + 0.
    ASSERT_NE(once, 0.0);
    sequence();
    EXPECT_EQ(l.gradient(cVIZU_Layer::OutputGate).w_in(1, 1), once + once); // summed, not averaged
    l.Update_wgts(0.1, 0.0);
    const double change = l.previousChange(cVIZU_Layer::OutputGate).w_in(1, 1);
    l.Train_Mini_Batch_Reset();
    // The gradient sum ends with its mini-batch, so reading it now is an error and not a stale
    // value.
    EXPECT_THROW(l.gradient(cVIZU_Layer::OutputGate), RtError);

    l.Train_Mini_Batch_Init(); // a new mini-batch starts from zero
    EXPECT_EQ(l.gradient(cVIZU_Layer::OutputGate).w_in(1, 1), 0.0);
    EXPECT_EQ(l.previousChange(cVIZU_Layer::OutputGate).w_in(1, 1), change); // survives until the run ends
    l.Train_Batch_Reset();
    EXPECT_THROW(l.previousChange(cVIZU_Layer::OutputGate), RtError);
    EXPECT_THROW(l.Update_wgts(0.1, 0.0), RtError);
}

// Direction lies in the neighbour alone: the forward pass names step 0, the backward one step T+1
// = 2. Both are boundary steps without content, so equal weights must give equal outputs.
TEST(VizuLayer, BothDirectionsAgreeOnOneStep)
{
    seedVizu(5);
    cVIZU_Layer f, b;
    f.Init(3, 4, 2, 1, -1, 0.1, 1);
    b.Init(3, 4, 2, 1, -1, 0.1, 1);
    for (Gate g : kGates)
        assignGate(b, g, f.weights(g));
    VizuMatrix X(1, 3);
    X(1, 1) = 0.2, X(1, 2) = 0.9, X(1, 3) = -0.4;
    f.Train_Init(1);
    b.Train_Init(1);
    f.FwdPass(X, 1, 0);
    b.FwdPass(X, 1, 2);
    EXPECT_EQ(f.y_output(), b.y_output());
}

// Moves through the states in order and tries at each one a call that needs a later state or other
// sizes.
TEST(VizuLayer, RefusesCallsOutsideItsState)
{
    cVIZU_Layer l;
    VizuMatrix X(2, 2);
    EXPECT_THROW(l.Train_Init(1), RtError); // before Init
    l.Init(2, 2, 1, 1, -1, 0.1, 1);
    EXPECT_THROW(l.FwdPass(X, 1, 0), RtError); // no sequence
    l.Train_Init(2);
    EXPECT_THROW(l.FwdPass(X, 3, 2), RtError);           // step outside 1..T
    EXPECT_THROW(l.FwdPass(X, 1, 4), RtError);           // neighbour outside 0..T+1
    EXPECT_THROW(l.FwdPass(VizuMatrix(2, 1), 1, 0), RtError); // fewer inputs than I
    EXPECT_THROW(l.FwdPass(VizuMatrix(1, 2), 1, 0), RtError); // fewer rows than T
    l.FwdPass(X, 1, 0);
    l.FwdPass(X, 2, 1);
    EXPECT_THROW(l.BkwdPass(2, 3, 1, VizuMatrix(1, 1), VizuMatrix(2, 1)), RtError); // weights smaller than H x O
    EXPECT_THROW(l.BkwdPass(2, 3, 1, VizuMatrix(2, 1), VizuMatrix(1, 1)), RtError); // signals smaller than T x O
    EXPECT_THROW(l.Accumulate_Wgt_chg(X, 1), RtError); // no mini-batch
    // Arrays of another shape are refused whole, before anything is replaced.
    const GW before = l.weights(cVIZU_Layer::InputGate);
    // Two inputs and two cells call for a 2 x 2 matrix, and the 3 x 2 one is refused.
    EXPECT_THROW(l.Assign_Input_Gate(before.Bias, VizuMatrix(3, 2), before.w_hidden, before.w_c), RtError);
    EXPECT_EQ(l.weights(cVIZU_Layer::InputGate), before);
}
