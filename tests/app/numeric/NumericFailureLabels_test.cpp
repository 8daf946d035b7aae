/*
 * Drives the numeric functions into runtime errors and checks what is left behind: the log record,
 * the error box and the neutral value returned. The first test walks a table of failing calls and
 * runs every one under its own ErrLogCapture, which must exist before the call and is read after
 * it. The second fixes the clock to compare a whole record byte for byte. The third covers calls
 * that carry on after an error, and two that finish with no record at all.
 */
#include "ErrLogCapture.h"
#include "numeric/cAIFunctions.h"
#include "numeric/mFuncAppLearning.h"
#include "numeric/mFuncAppPlay.h"
#include "runtime/Clock.h"

#include <gtest/gtest.h>
#include <functional>

// Every trapped member writes one record under its own label (byte for byte), shows the
// error box once and returns its neutral result.
TEST(NumericFailureLabels, EachTrapLogsItsLabel)
{
    cAIFunctions ai;
    ActTypeScope t(0);
    // The label is compared in full, so the differing prefixes cAIFunction, cAiFunction and
    // cAiFunctions and the blank after GetCombinazioniIntegraliArray() are part of the
    // expectation. failsNeutrally makes the call and returns true when the result is neutral: 0,
    // empty or not dimensioned.
    struct Row { const char* label; std::function<bool()> failsNeutrally; long number; };
    // The calls sit in lambdas so that they fail inside the loop, under a capture, and not while
    // the table is built. Close inputs can end in different errors: Average raises a subscript
    // error for an array that is not dimensioned, but a division by zero for a dimensioned one
    // with no elements. In SquareError the difference is 2e200, whose square 4e400 is past the
    // largest double, about 1.8e308.
    const Row rows[] = {
        {"cAIFunctions.SUM()", [&] { return ai.sum(DynArray<double>()) == 0; }, RtError::SubscriptOutOfRange},
        {"cAIFunctions.SUM()", [&] { return ai.sum(DynArray<double>({1, 2}, 40000)) == 0; }, RtError::Overflow},
        {"cAIFunctions.SquareError()", [&] { return ai.SquareError(1e200, -1e200) == 0; }, RtError::Overflow},
        {"cAIFunctions.Kohonen()", [&] { return ai.Kohonen(DynArray<double>({1e308}), DynArray<double>({-1e308})) == 0; }, RtError::Overflow},
        {"cAIFunctions.RMS()", [&] { return ai.RMS(DynArray<double>()) == 0; }, RtError::SubscriptOutOfRange},
        {"cAIFunctions.Power()", [&] { return ai.Power(0, -1) == 0; }, RtError::InvalidCall},
        {"cAIFunctions.average()", [&] { return ai.Average(DynArray<double>()) == 0; }, RtError::SubscriptOutOfRange},
        {"cAIFunctions.average()", [&] { return ai.Average(DynArray<double>(std::vector<double>{})) == 0; }, RtError::DivisionByZero},
        {"cAIFunctions.StandardDeviation()", [&] { return ai.StandardDeviation(DynArray<Variant>({Variant("x")})) == 0; }, RtError::DivisionByZero},
        {"cAIFunctions.Poisson2()", [&] { return ai.poisson2(0, 2) == 0; }, RtError::InvalidCall},
        {"cAIFunctions.Poisson2()", [&] { return ai.poisson2(3, 40000) == 0; }, RtError::Overflow},
        {"cAIFunctions.SumOverLn()", [&] { return ai.SumOverLn(0, 3) == 0; }, RtError::InvalidCall},
        {"cAIFunctions.SumOverLn()", [&] { return ai.SumOverLn(-2, 3) == 0; }, RtError::InvalidCall},
        {"cAIFunctions.MAD()", [&] { return ai.MAD(DynArray<double>(), 1) == 0; }, RtError::SubscriptOutOfRange},
        {"cAIFunctions.MinimizeData()", [&] { return ai.MinimizeData(5, 3, 3, 1) == 0; }, RtError::DivisionByZero},
        {"cAIFunctions.MaximizeData()", [&] { return ai.MaximizeData(0.5, 1, 90, 7) == 0; }, RtError::DivisionByZero},
        {"cAIFunction.sigmoid()", [&] { return ai.Sigmoid(-1000, 1) == 0; }, RtError::Overflow},
        {"cAIFunctions.LogNatural()", [&] { return ai.LogNatural(Variant(0)).isEmpty(); }, RtError::InvalidCall},
        {"cAIFunctions.LogNatural()", [&] { return ai.LogNatural(Variant("abc")).isEmpty(); }, RtError::TypeMismatch},
        {"cAIFunctions.RNDConditional()", [&] { return ai.RNDConditional(100.1) == 0; }, RtError::SubscriptOutOfRange},
        {"cAiFunctions.CorrelationCoefficient()", [&] { return ai.CorrelationCoefficient(DynArray2<double>::bounds(1, 3, 0, 1)) == 0; }, RtError::SubscriptOutOfRange},
        {"cAiFunction.GetConvergence()", [&] { DynArray<double> o({1}), g({45.5}); return ai.GetConvergence(o, g) == 0; }, RtError::InvalidCall},
        {"cAIFunctions.GetCombinazioniIntegraliArray() ", [&] { return !ai.GetCombinazioniIntegraliArray(2, 3).isDimensioned(); }, RtError::SubscriptOutOfRange},
        {"cAIFunctions.GetCombinazioniIntegraliArray() ", [&] { return !ai.GetCombinazioniIntegraliArray(5, 0).isDimensioned(); }, RtError::SubscriptOutOfRange},
        {"mFuncApp.ShuffleNums2()", [&] { return !mFuncApp::ShuffleNums2(DynArray<double>({1, 2, 3}), -1).isDimensioned(); }, RtError::Overflow},
        {"mFuncApp.ShuffleNums2()", [&] { return !mFuncApp::ShuffleNums2(DynArray<QString>({"1", "x"}), 3).isDimensioned(); }, RtError::TypeMismatch},
        {"mFuncApp.GetPlayFormatNums1()", [&] { return mFuncApp::GetPlayFormatNums1(QStringLiteral("7"), QStringLiteral("#"), 1).isEmpty(); }, RtError::SubscriptOutOfRange},
        {"mFuncApp.GetPlayFormatNums2()", [&] { return mFuncApp::GetPlayFormatNums2(DynArray<double>({7}), QStringLiteral("#"), 2).isEmpty(); }, RtError::SubscriptOutOfRange},
        {"mFuncApp.GetPlayFormatNums1()", [&] { return mFuncApp::GetPlayFormatNums1(QStringLiteral("1#x"), QStringLiteral("#"), 0).isEmpty(); }, RtError::TypeMismatch},
        {"mFuncApp.NextIndexRotation()", [&] { return mFuncApp::NextIndexRotation(0, 7, 3) == 0; }, RtError::DivisionByZero},
        {"mFuncApp.NextIndexRotation()", [&] { return mFuncApp::NextIndexRotation(9, 2147483647, 1) == 0; }, RtError::Overflow},
        {"mFuncApp.GetPosDuplicateInString()", [&] { return !mFuncApp::GetPosDuplicateInString(DynArray<QString>()).isDimensioned(); }, RtError::SubscriptOutOfRange},
        {"mFuncApp.GetLearningRate()", [&] { return mFuncApp::GetLearningRate(Variant("x"), 2, 5, 9) == 0; }, RtError::TypeMismatch},
        {"mFuncApp.GetLearningRateCirrato()", [&] { return mFuncApp::GetLearningRateCirrato(3, 2, Variant::null(), 9) == 0; }, RtError::TypeMismatch},
    };
    for (const Row& r : rows) {
        // A new capture for each row keeps the records and boxes of one failure out of the next
        // row's counts.
        ErrLogCapture capture;
        EXPECT_TRUE(r.failsNeutrally()) << r.label;
        EXPECT_EQ(capture.labels(), QStringList({QString::fromLatin1(r.label)})) << capture.bytes().constData();
        EXPECT_EQ(capture.numbers(), std::vector<long>({r.number})) << r.label;
        // Asserted because shown[0] is read next; a wrong count ends the test here and leaves the
        // later rows unrun.
        ASSERT_EQ(capture.boxes.count(), 1u) << r.label;
        EXPECT_EQ(capture.boxes.shown[0].kind, rt::BoxKind::Error);
    }
}

TEST(NumericFailureLabels, RecordBytes)
{
    // The record carries the current time, so the clock is fixed before the failing call.
    rt::FixedClock clock(QDateTime(QDate(2026, 12, 13), QTime(19, 25, 25)));
    ErrLogCapture capture;
    cAIFunctions().GetCombinazioniIntegraliArray(2, 3);
    EXPECT_EQ(capture.bytes(), QByteArray("\r\n13/12/2026 19:25:25- Procedura: cAIFunctions.GetCombinazioniIntegraliArray() \r\n"
                                          "Desc.: Subscript out of range\r\nErrore N.: 9\r\n"));
    ASSERT_EQ(capture.boxes.count(), 1u);
    // The box shows the same text as the record without its first and last line break.
    EXPECT_EQ(capture.boxes.shown[0].text, QStringLiteral("13/12/2026 19:25:25- Procedura: cAIFunctions.GetCombinazioniIntegraliArray() \r\n"
                                                    "Desc.: Subscript out of range\r\nErrore N.: 9"));
}

TEST(NumericFailureLabels, PartialResultsAndStepwiseLogging)
{
    cAIFunctions ai;
    {
        // The running total reached so far comes back after the failure: ln 1 .. ln 3 give 2.
        ErrLogCapture capture;
        // ln 1 + ln 2 + ln 3 is 0 + 0.693 + 1.099 = 1.792, and the whole number 2 comes back.
        EXPECT_EQ(ai.SumOverLn(1, 3), 2);
        EXPECT_TRUE(capture.bytes().isEmpty());
    }
    {
        // A failing element of the scaled arrays gives 0 for it, after its own record.
        ErrLogCapture capture;
        // Both limits are 3, so the range is zero and each of the two elements divides by zero.
        // The records come from MinimizeData, one per element; the array call adds none.
        EXPECT_EQ(ai.MinimizeDataArray(DynArray<double>({1, 2}), 3, 3), DynArray<double>({0, 0}));
        EXPECT_EQ(capture.labels(), QStringList({"cAIFunctions.MinimizeData()", "cAIFunctions.MinimizeData()"}));
    }
    {
        // Each failing step of the convergence is logged and the rest goes on.
        ErrLogCapture capture;
        DynArray<double> out({1, 45.5, 90}), tg({45.5, 45.5, 45.5});
        // Two of the three elements fail, which leaves ln 2 as the sum, yet the divisor stays 3:
        // about 0.231.
        EXPECT_NEAR(ai.GetConvergence(out, tg), std::log(2.0) / 3, 1e-15);
        EXPECT_EQ(capture.labels(), QStringList({"cAiFunction.GetConvergence()", "cAiFunction.GetConvergence()"}));
        DynArray<double> none, one({2});
        // Drops the boxes of the previous call, so that the count below covers the next call
        // alone.
        capture.boxes.shown.clear();
        EXPECT_EQ(ai.GetConvergence(one, none), 0);
        EXPECT_EQ(capture.boxes.count(), 2u); // the failed scaling and the missing bounds
    }
    {
        // poisson2 with a k whose logarithm sum fails: SumOverLn logs its own record.
        ErrLogCapture capture;
        // The exponent is k ln 3 - 3 less a logarithm sum of 0. With k = -1 that is -4.099, giving
        // about 0.0166.
        EXPECT_NEAR(ai.poisson2(3, -1), std::exp(-std::log(3.0) - 3), 1e-15);
        EXPECT_TRUE(capture.bytes().isEmpty()); // SumOverLn(1, -1) is an empty range
    }
}
