#pragma once
#include "DynArray.h"
#include "runtime/Variant.h"

#include <QString>

// Learning rates that the network windows propose when the program chooses them, and the
// two-sample look at the data a network would learn from.
namespace mFuncApp {

// 0.001 x targets + 0.001 x inputs + 0.001 x extra + 0.000001 x examples; 0.05 without
// inputs or targets; 0 (logged) when an argument is no number.
double GetLearningRate(const Variant& vInputs, const Variant& vExtra, const Variant& vTargets, const Variant& vExamples);
// 0.005 x (3 - targets) + 0.005 x (4 - inputs) + 0.01 x (examples / 10); 0.05 without inputs
// or targets; 0 (logged) when an argument is no number.
double GetLearningRateCirrato(const Variant& vInputs, const Variant& vExtra, const Variant& vTargets, const Variant& vExamples);


// Two samples of the draws of wheel sRuotaAlias up to sDtA, paired as the training examples
// are (iTrainingType 0: draws 1-2, 3-4, ...; 1: draws 1-2, 2-3, ...; lCount pairs): the first
// draw of each pair goes to the input sample, the second to the target sample. Gives each
// sample's mean, standard deviation (divisor n - 1), variance, the z-score of its mean within
// the other sample and the interval mean -/+ 1.282 x deviation / sqrt(n), n being the count of
// its numbers; vNumsIn and vNumsTg receive the numbers, the latest draw first. sPosInput and
// sPosTarget do not influence the result. Nothing is written when the period search finds
// nothing; a failure (label "mFuncApp.SelfTest()") keeps the outputs written before it.
void SelfTest(const QString& sDtA, qint32 lCount, qint16 iTrainingType, const QString& sRuotaAlias, const QString& sPosInput,
              const QString& sPosTarget, double& dStdDevIn, double& dStdDevTg, double& dAvgIn, double& dAvgTg, double& dVarIn,
              double& dVarTg, double& dZScoreIn, double& dZScoreTg, double& dConfInMin, double& dConfInMax, double& dConfTgMin,
              double& dConfTgMax, DynArray<double>& vNumsTg, DynArray<double>& vNumsIn);
// The same with its failure thrown on, neither logged nor shown: for a caller that passes over a
// wheel whose test cannot be made without a word.
void SelfTestUntrapped(const QString& sDtA, qint32 lCount, qint16 iTrainingType, const QString& sRuotaAlias,
                       const QString& sPosInput, const QString& sPosTarget, double& dStdDevIn, double& dStdDevTg,
                       double& dAvgIn, double& dAvgTg, double& dVarIn, double& dVarTg, double& dZScoreIn,
                       double& dZScoreTg, double& dConfInMin, double& dConfInMax, double& dConfTgMin,
                       double& dConfTgMax, DynArray<double>& vNumsTg, DynArray<double>& vNumsIn);

} // namespace mFuncApp
