/*
 * Checks analytic gradients numerically on a small network with a forward and a backward layer.
 * Random weights and data are set up first, then the probe computes the gradients for one
 * sequence. After that each weight in turn is moved up and down by a small step, the loss is taken
 * again through InOut, and the slope is compared with the stored gradient. Gate weights are
 * changed in a copy and written back with assignGate, while output weights are changed in place.
 */
#include "VizuProbe.h"

#include "numeric/UniformRandom.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>

// The back-propagation of both layers and of the output layer against central differences of
// L = 1/2 * sum (output - target)^2, for every weight array.
namespace {

using Gate = cVIZU_Layer::Gate;
using GW = cVIZU_Layer::GateWeights;



// Stretches a draw from [0, 1) to [-a, a): with a = 0.5, a draw of 0.25 gives -0.25.
double uniform(double a) { return -a + 2 * a * UniformRandom::next(); }

// Every element of a gate's arrays, as references into a GateWeights.
void forEachElement(GW& w, const std::function<void(double&, const char*)>& f)
{
    // The visiting order is fixed, because gradientCheck pairs gradient and weight by their
    // running number alone. Vectors count from 0, matrices from 1.
    for (double& v : w.Bias)
        f(v, "Bias");
    for (int r = 1; r <= w.w_in.rows(); ++r)
        for (int c = 1; c <= w.w_in.cols(); ++c)
            f(w.w_in(r, c), "w_in");
    for (int r = 1; r <= w.w_hidden.rows(); ++r)
        for (int c = 1; c <= w.w_hidden.cols(); ++c)
            f(w.w_hidden(r, c), "w_hidden");
    for (double& v : w.w_c)
        f(v, "w_c");
}

// A sum with the factor 1/2, not a mean, so that its derivative by an output is exactly output -
// target. Another scale would put every comparison off by a constant factor.
double loss(cVIZU_B& net, const VizuMatrix& x, const VizuMatrix& y)
{
    const VizuMatrix out = net.InOut(x);
    double L = 0;
    for (int t = 1; t <= y.rows(); ++t)
        for (int k = 1; k <= y.cols(); ++k)
            L += 0.5 * (out(t, k) - y(t, k)) * (out(t, k) - y(t, k));
    return L;
}

void gradientCheck(int T, unsigned long long seed)
{
    const int I = 3, H = 2, O = 2;
    // The central difference errs by about eps squared, 1e-12, and rounding adds roughly 1e-16 /
    // 1e-6 = 1e-10; both stay well below the tolerance.
    const double eps = 1e-6, tol = 1e-7;
    seedVizu(seed);
    cVIZU_B net;
    VizuProbe::init(net, I, H, O);
    // Weights large enough for every path (peepholes, recurrence, forget gate) to matter.
    for (bool bwd : {false, true}) {
        cVIZU_Layer& l = VizuProbe::layer(net, bwd);
        for (Gate g : kGates) {
            GW w = l.weights(g);
            forEachElement(w, [](double& v, const char*) { v = uniform(0.5); });
            assignGate(l, g, w);
        }
        VizuMatrix& W = VizuProbe::outputWeights(net, bwd);
        for (int i = 1; i <= H; ++i)
            for (int k = 1; k <= O; ++k)
                W(i, k) = uniform(0.5);
    }
    VizuMatrix x(T, I), y(T, O);
    for (int t = 1; t <= T; ++t) {
        for (int j = 1; j <= I; ++j)
            x(t, j) = uniform(1.0);
        for (int k = 1; k <= O; ++k)
            y(t, k) = uniform(1.0);
    }

    VizuProbe::sequenceGradients(net, x, y);
    int compared = 0, nonZero = 0;
    for (bool bwd : {false, true}) {
        cVIZU_Layer& l = VizuProbe::layer(net, bwd);
        for (Gate g : kGates) {
            GW analytic = l.gradient(g);
            // Flattened up front, so that a[n] can be looked up while the same walk runs over the
            // weights.
            std::vector<double> a;
            forEachElement(analytic, [&](double& v, const char*) { a.push_back(v); });
            size_t n = 0;
            GW base = l.weights(g);
            forEachElement(base, [&](double& v, const char* array) {
                // The old value is put back from this copy, since adding and subtracting eps could
                // leave a rounding error behind.
                const double keep = v;
                v = keep + eps;
                assignGate(l, g, base);
                const double up = loss(net, x, y);
                v = keep - eps;
                assignGate(l, g, base);
                const double down = loss(net, x, y);
                v = keep;
                assignGate(l, g, base);
                const double numeric = (up - down) / (2 * eps);
                EXPECT_NEAR(a[n], numeric, tol) << "T=" << T << (bwd ? " backward" : " forward") << " gate " << g
                                                << " " << array << " element " << n;
                nonZero += a[n] != 0;
                ++compared;
                ++n;
            });
        }
        VizuMatrix& W = VizuProbe::outputWeights(net, bwd);
        const VizuMatrix& G = VizuProbe::outputGradient(net, bwd);
        for (int i = 1; i <= H; ++i)
            for (int k = 1; k <= O; ++k) {
                const double keep = W(i, k);
                W(i, k) = keep + eps;
                const double up = loss(net, x, y);
                W(i, k) = keep - eps;
                const double down = loss(net, x, y);
                W(i, k) = keep;
                EXPECT_NEAR(G(i, k), (up - down) / (2 * eps), tol) << "output weight " << i << "," << k;
                ++compared;
            }
    }
    // With I = 3 and H = O = 2 a layer has 8 + 24 + 16 + 6 = 54 gate weights, so 2 * 54 + 8 = 116
    // in all. Peepholes count three times because the cell input has none.
    EXPECT_EQ(compared, 2 * (4 * H + 4 * I * H + 4 * H * H + 3 * H) + 2 * H * O);
    // With one step the recurrent gradients are zero, so the share is tested for longer sequences.
    // Of the 108 gate weights at least 105 must be nonzero, as 116 * 9 / 10 is 104 in integers.
    if (T > 1) {
        EXPECT_GT(nonZero, compared * 9 / 10); // the recurrent paths carry gradient too
    }
}

} // namespace

TEST(VizuGradient, OneStepSequences)
{
    for (unsigned long long seed : {11ull, 12ull})
        gradientCheck(1, seed);
}

TEST(VizuGradient, ThreeStepSequences)
{
    for (unsigned long long seed : {21ull, 22ull})
        gradientCheck(3, seed);
}
