/*
 * Proposes learning rates from the size of a network's data and compares the two samples such a
 * network would learn from. The rate functions are plain formulas run inside Trap.
 * SelfTestUntrapped finds the start date of the period, collects its draw dates, pairs them,
 * gathers the numbers through drawNumbers and then computes the figures from the two samples.
 * SelfTest runs the same steps inside TrapVoid.
 */
#include "mFuncAppLearning.h"

#include "TextSplit.h"
#include "cAIFunctions.h"
#include "core/mFunctions.h"
#include "core/mMain.h"
#include "core/mPrecarica.h"
#include "runtime/Numbers.h"

#include "components/cLotto.h"

#include <cmath>

namespace mFuncApp {

double GetLearningRate(const Variant& vInputs, const Variant& vExtra, const Variant& vTargets, const Variant& vExamples)
{
    return mFunctions::Trap(QStringLiteral("mFuncApp.GetLearningRate()"), 0.0, [&] {
        const double inputs = vInputs.toDouble(), targets = vTargets.toDouble();
        // Written as a negated test so that a NaN also takes the fixed rate, since comparisons
        // with NaN are false.
        if (!(inputs > 0 && targets > 0))
            return 0.05;
        // With 10 inputs, 5 extra, 2 targets and 1000 examples: 0.002 + 0.010 + 0.005 + 0.001 =
        // 0.018.
        return 0.001 * targets + 0.001 * inputs + 0.001 * vExtra.toDouble() + 0.000001 * vExamples.toDouble();
    });
}

double GetLearningRateCirrato(const Variant& vInputs, const Variant& vExtra, const Variant& vTargets, const Variant& vExamples)
{
    return mFunctions::Trap(QStringLiteral("mFuncApp.GetLearningRateCirrato()"), 0.0, [&] {
        const double inputs = vInputs.toDouble(), targets = vTargets.toDouble();
        if (!(inputs > 0 && targets > 0))
            return 0.05;
        // Here more inputs or targets lower the rate and more examples raise it. With 2 inputs, 1
        // target and 50 examples: 0.010 + 0.010 + 0.050 = 0.07.
        return 0.005 * (3 - targets) + 0.005 * (4 - inputs) + 0.01 * (vExamples.toDouble() / 10);
    });
}

namespace {

// The five numbers of the wheel in the draw of `date`, as doubles in drawing order.
DynArray<double> drawNumbers(cLotto& lotto, const Variant& date, int wheel)
{
    // A date without a draw stops the whole test, because skipping it would leave the two samples
    // with unequal shares of the pairs.
    const cEstrazionePtr draw = lotto.GetEstrazioneDaData(date);
    if (!draw)
        throw RtError::standard(RtError::ObjectNotSet);
    const DynArray<QString> items = splitText(draw->GetNumeri(wheel), QStringLiteral(","));
    // A draw date without numbers on the wheel would leave its samples silently short.
    if (items.count() == 0)
        throw RtError(RtError::SubscriptOutOfRange, QStringLiteral("No numbers of the wheel on ") + date.toText());
    std::vector<double> v;
    v.reserve(size_t(items.count()));
    for (const QString& s : items.values())
        v.push_back(rt::strictNumber(s));
    return DynArray<double>(std::move(v));
}

} // namespace

void SelfTestUntrapped(const QString& sDtA, qint32 lCount, qint16 iTrainingType, const QString& sRuotaAlias,
                       const QString& sPosInput, const QString& sPosTarget, double& dStdDevIn, double& dStdDevTg,
                       double& dAvgIn, double& dAvgTg, double& dVarIn, double& dVarTg, double& dZScoreIn,
                       double& dZScoreTg, double& dConfInMin, double& dConfInMax, double& dConfTgMin,
                       double& dConfTgMax, DynArray<double>& vNumsTg, DynArray<double>& vNumsIn)
{
    cAIFunctions ai;
    cLotto lotto;
    lotto.setActiveConnection(gConnection);
    lotto.setStatisticsIsActive(false);

    const int wheel = mPrecarica::gRuoteIndex(sRuotaAlias).toInt();
    // Separate pairs use two draws each, while chained pairs share draws and need only one extra:
    // 3 pairs take 6 draws with type 0 and 4 with type 1. The 64-bit product keeps a large lCount
    // from overflowing before the range check, which guards the cast to int below.
    const qint64 back = iTrainingType == 0 ? 2 * qint64(lCount) : qint64(lCount) + 1;
    if (back < 1 || back > INT32_MAX)
        throw RtError::standard(RtError::InvalidCall);
    const Variant start = lotto.GetDataEstrazioneDaConta(int(back), Variant(sDtA));
    // Fewer draws than the pairs need: the test cannot be made.
    if (start.isEmpty() || start.isNull())
        throw RtError(RtError::InvalidCall, QStringLiteral("The archive holds fewer draws than the pairs need"));
    bool allDraws = false;
    ado::RecordsetPtr rs = lotto.LoadLottoEstr(QString(), 0, sRuotaAlias, start, Variant(sDtA), allDraws, false, true);
    if (!rs)
        return;
    // The dates are copied out first, so the pairing can look at two neighbours by index and the
    // number of draws is known before any are read.
    std::vector<Variant> dates;
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext())
        dates.push_back(rs->value(QStringLiteral("dtEstr")));
    const size_t n = dates.size();
    // Type 0 needs an even number of draws, or the last one would have no partner. An unknown type
    // is rejected here, after the search, so a null recordset returns before this check.
    if (n == 0 || (iTrainingType != 0 && iTrainingType != 1) || (iTrainingType == 0 && n % 2 != 0))
        throw RtError::standard(RtError::SubscriptOutOfRange);

    DynArray<double> numsIn, numsTg;
    const size_t step = iTrainingType == 0 ? 2 : 1;
    // With four dates, type 0 pairs 0-1 and 2-3, and type 1 pairs 0-1, 1-2 and 2-3. In type 1 a
    // middle draw therefore goes into both samples.
    for (size_t i = 0; i + 1 < n; i += step) {
        numsIn = ai.ArrayAddArrayDbl(numsIn, drawNumbers(lotto, dates[i], wheel));
        numsTg = ai.ArrayAddArrayDbl(numsTg, drawNumbers(lotto, dates[i + 1], wheel));
    }
    // Reached with no pair when type 1 found a single draw; the averages below need numbers.
    if (!numsIn.isDimensioned())
        throw RtError::standard(RtError::SubscriptOutOfRange);
    // The first outputs are written only now, when both samples are complete, so a failure while
    // reading draws leaves the caller's variables as they were.
    vNumsIn = numsIn;
    vNumsTg = numsTg;

    dAvgIn = ai.Average(numsIn);
    dAvgTg = ai.Average(numsTg);
    // Crossed on purpose: the mean of one sample is placed within the spread of the other, to show
    // how far apart the two lie.
    dZScoreIn = ai.ZSCORE(dAvgIn, numsTg);
    dZScoreTg = ai.ZSCORE(dAvgTg, numsIn);
    dStdDevIn = ai.StandardDeviation(numsIn, true, true);
    dStdDevTg = ai.StandardDeviation(numsTg, true, true);
    dVarIn = dStdDevIn * dStdDevIn;
    dVarTg = dStdDevTg * dStdDevTg;

    // Five pairs of five numbers make 25; with a deviation of 25 the half width is 1.282 * 25 / 5
    // = 6.41. More numbers narrow the interval by the square root of their count.
    const double halfIn = 1.282 * dStdDevIn / std::sqrt(double(numsIn.count()));
    const double halfTg = 1.282 * dStdDevTg / std::sqrt(double(numsTg.count()));
    dConfInMin = dAvgIn - halfIn;
    dConfInMax = dAvgIn + halfIn;
    dConfTgMin = dAvgTg - halfTg;
    dConfTgMax = dAvgTg + halfTg;
}

void SelfTest(const QString& sDtA, qint32 lCount, qint16 iTrainingType, const QString& sRuotaAlias, const QString& sPosInput,
              const QString& sPosTarget, double& dStdDevIn, double& dStdDevTg, double& dAvgIn, double& dAvgTg, double& dVarIn,
              double& dVarTg, double& dZScoreIn, double& dZScoreTg, double& dConfInMin, double& dConfInMax, double& dConfTgMin,
              double& dConfTgMax, DynArray<double>& vNumsTg, DynArray<double>& vNumsIn)
{
    mFunctions::TrapVoid(QStringLiteral("mFuncApp.SelfTest()"), [&] {
        SelfTestUntrapped(sDtA, lCount, iTrainingType, sRuotaAlias, sPosInput, sPosTarget, dStdDevIn, dStdDevTg, dAvgIn,
                          dAvgTg, dVarIn, dVarTg, dZScoreIn, dZScoreTg, dConfInMin, dConfInMax, dConfTgMin, dConfTgMax,
                          vNumsTg, vNumsIn);
    });
}

} // namespace mFuncApp
