/*
 * Computes proposed learning rates as weighted sums of the network's sizes, with a fixed rate when
 * inputs or targets are not positive.
 */
#include "mFuncAppLearning.h"

#include "mFunctions.h"

namespace mFuncApp {

double GetLearningRate(const Variant& vInputs, const Variant& vExtra, const Variant& vTargets, const Variant& vExamples)
{
    return mFunctions::Trap(QStringLiteral("mFuncApp.GetLearningRate()"), 0.0, [&] {
        const double inputs = vInputs.toDouble(), targets = vTargets.toDouble();
        // The negated test also sends NaN to the fixed rate.
        if (!(inputs > 0 && targets > 0))
            return 0.05;
        return 0.001 * targets + 0.001 * inputs + 0.001 * vExtra.toDouble() + 0.000001 * vExamples.toDouble();
    });
}

double GetLearningRateCirrato(const Variant& vInputs, const Variant& vExtra, const Variant& vTargets, const Variant& vExamples)
{
    return mFunctions::Trap(QStringLiteral("mFuncApp.GetLearningRateCirrato()"), 0.0, [&] {
        const double inputs = vInputs.toDouble(), targets = vTargets.toDouble();
        if (!(inputs > 0 && targets > 0))
            return 0.05;
        // The rate falls as inputs and targets grow: 2 inputs, 1 target and 50 examples give 0.01
        // + 0.01 + 0.05 = 0.07.
        return 0.005 * (3 - targets) + 0.005 * (4 - inputs) + 0.01 * (vExamples.toDouble() / 10);
    });
}

} // namespace mFuncApp
