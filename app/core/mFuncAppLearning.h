#pragma once
#include "runtime/Variant.h"

// Learning rates that the network windows propose when the program chooses them.
namespace mFuncApp {

// 0.001 x targets + 0.001 x inputs + 0.001 x extra + 0.000001 x examples; 0.05 without
// inputs or targets; 0 (logged) when an argument is no number.
double GetLearningRate(const Variant& vInputs, const Variant& vExtra, const Variant& vTargets, const Variant& vExamples);
// 0.005 x (3 - targets) + 0.005 x (4 - inputs) + 0.01 x (examples / 10); 0.05 without inputs
// or targets; 0 (logged) when an argument is no number.
double GetLearningRateCirrato(const Variant& vInputs, const Variant& vExtra, const Variant& vTargets, const Variant& vExamples);

} // namespace mFuncApp
