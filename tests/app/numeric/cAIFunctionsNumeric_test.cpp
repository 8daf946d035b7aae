/*
 * Checks the numeric toolbox class cAIFunctions against values worked out by hand or recomputed
 * with a second formula. Each test creates its own object, but some results also depend on
 * program-wide state: ActTypeScope sets the activation type and SeedScope the random sequence.
 * Failures are observed in two ways: failureNumber runs a call and yields the error number it
 * raised, while ErrLogCapture collects what was logged. Random members are checked by ranges and
 * counts with wide margins, since exact values would tie the tests to one generator.
 */
#include "ErrLogCapture.h"
#include "SeedScope.h"
#include "numeric/UniformRandom.h"
#include "numeric/cAIFunctions.h"

#include <gtest/gtest.h>
#include <cmath>
#include <numeric>
#include <set>

namespace {

// Sample standard deviation by the two-pass formula, independent of the toolbox's.
double sampleSd(const std::vector<double>& v)
{
    // Needs at least two values, because the final divisor is the size minus one.
    const double m = std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
    double q = 0;
    for (double x : v)
        q += (x - m) * (x - m);
    return std::sqrt(q / double(v.size() - 1));
}

} // namespace

TEST(AIFunctionsMeasures, ErrorMeasuresCompareSums)
{
    // The measures first add up each array and then compare the totals. For x and y the sums are 3
    // and 6, so the squared difference 9 over 2 elements gives 4.5. Arrays a and b differ in each
    // element but both add up to 4, hence an error of exactly 0.
    cAIFunctions ai;
    const DynArray<double> x({1, 2}), y({2, 4}), a({1, 3}), b({3, 1});
    EXPECT_DOUBLE_EQ(ai.RMSE(x, y), std::sqrt(4.5));
    EXPECT_EQ(ai.RMSE(a, b), 0);
    EXPECT_DOUBLE_EQ(ai.MAE(x, y), 1.5);
    EXPECT_DOUBLE_EQ(ai.Kohonen(x, y), 3);
    EXPECT_DOUBLE_EQ(ai.mse(x, y), 4.5);
    EXPECT_DOUBLE_EQ(ai.MAE2(DynArray<double>({5, 1, 7})), 2.0 / 3);
    EXPECT_DOUBLE_EQ(ai.SquareError(3, 1), 2);
    // The second constructor argument is the first index, so this array runs from -3 to -1 and the
    // loop inside sum must follow the bounds.
    EXPECT_DOUBLE_EQ(ai.sum(DynArray<double>({1.5, 2.5, -1}, -3)), 3);
    // The mean square is (9 + 16) / 2 although the upper bound is 8: RMS divides by the number of
    // elements, unlike Average below.
    EXPECT_DOUBLE_EQ(ai.RMS(DynArray<double>({3, 4}, 7)), std::sqrt(12.5));
    EXPECT_DOUBLE_EQ(ai.Power(2, 10), 1024);
    // A negative exponent gives the reciprocal with the sign kept: 1 / (-2 * -2 * -2) = -0.125.
    EXPECT_DOUBLE_EQ(ai.Power(-2, -3), -0.125);
    EXPECT_DOUBLE_EQ(ai.Average(DynArray<double>({2, 4, 6})), 4);
    EXPECT_DOUBLE_EQ(ai.Average(DynArray<double>({2, 4, 6}, 1)), 3); // divided by upper bound + 1
    // The divisor is the upper bound of y plus one, also when X is longer.
    EXPECT_DOUBLE_EQ(ai.MAE(DynArray<double>({1, 2, 3}), DynArray<double>({1})), 5);
}

TEST(AIFunctionsMeasures, StandardDeviationAndScores)
{
    cAIFunctions ai;
    // The mean is 5 and the squared deviations add up to 32. The sample form gives sqrt(32 / 7) =
    // 2.1381, the population form, chosen with false, sqrt(32 / 8) = 2.
    const std::vector<double> v{2, 4, 4, 4, 5, 5, 7, 9};
    const DynArray<double> data(v);
    EXPECT_NEAR(ai.StandardDeviation(data), sampleSd(v), 1e-12);
    EXPECT_NEAR(ai.StandardDeviation(data), 2.1381, 1e-4);
    EXPECT_DOUBLE_EQ(ai.StandardDeviation(data, false), 2);
    // A single value or equal values yield 0.1 instead of 0, in both forms, so a division by the
    // deviation stays defined. Variance is the square of that result, hence 0.01 below.
    EXPECT_EQ(ai.StandardDeviation(DynArray<double>({7})), 0.1);
    EXPECT_EQ(ai.StandardDeviation(DynArray<double>({3, 3, 3})), 0.1);
    EXPECT_EQ(ai.StandardDeviation(DynArray<double>({3, 3, 3}), false), 0.1);
    EXPECT_DOUBLE_EQ(ai.Variance(DynArray<double>({3, 3, 3})), 0.01);
    EXPECT_NEAR(ai.Variance(data), 32.0 / 7, 1e-12);

    // By default the empty element is skipped, leaving 1 and 3 with a deviation of sqrt(2). With
    // the third argument false it counts as 0, and the sample becomes 1, 0, 3.
    const DynArray<Variant> mixed({Variant(1), Variant(), Variant(3)});
    EXPECT_NEAR(ai.StandardDeviation(mixed), std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(ai.StandardDeviation(mixed, true, false), sampleSd({1, 0, 3}), 1e-12);
    EXPECT_NEAR(ai.StandardDeviation(mixed, true, false), 1.5275, 1e-4);
    // Elements that do not read as numbers are left out, null included. What remains is 1.5 and
    // 2.5, so this case also fixes the comma as decimal separator.
    const DynArray<Variant> texts({Variant("abc"), Variant("1,5"), Variant(2.5), Variant::null(), Variant("3.5")});
    EXPECT_NEAR(ai.StandardDeviation(texts), sampleSd({1.5, 2.5}), 1e-12); // "3.5" is no number with the comma

    // The score is (9 - 5) / 2.1381 = 1.8708. TanhEstimators squeezes the same score into 0..1:
    // tanh(0.018708) is about 0.018706, and half of 1.018706 is 0.50935. A value equal to the mean
    // lands on 0.5.
    const double z = ai.ZSCORE(9, data);
    EXPECT_NEAR(z, (9 - 5) / sampleSd(v), 1e-12);
    EXPECT_NEAR(z, 1.8708, 1e-4);
    EXPECT_NEAR(ai.TanhEstimators(9, data), 0.5 * (std::tanh(0.01 * z) + 1), 1e-12);
    EXPECT_NEAR(ai.TanhEstimators(9, data), 0.50935, 1e-5);
    EXPECT_DOUBLE_EQ(ai.TanhEstimators(5, data), 0.5);
    EXPECT_DOUBLE_EQ(ai.MAD(DynArray<double>({1, 3}), 2), 1);
    // The distance of 4 from the centre 2 is divided by the absolute deviation 1. Equal values
    // would make that divisor 0, which the failure table at the end expects as DivisionByZero.
    EXPECT_DOUBLE_EQ(ai.MedianAndMAD(4, DynArray<double>({1, 3})), 2);
}

TEST(AIFunctionsMeasures, PoissonAndLogarithmSums)
{
    cAIFunctions ai;
    // Count 2 with mean 3: 3 squared times e^-3, over 2 factorial.
    EXPECT_NEAR(ai.poisson(2, 3), 9 * std::exp(-3.0) / 2, 1e-15);
    EXPECT_NEAR(ai.poisson(2, 3), 0.22404, 1e-5);
    EXPECT_DOUBLE_EQ(ai.poisson(0, 1.5), std::exp(-1.5));
    EXPECT_NEAR(ai.poisson2(3, 2), 9 * std::exp(-4.0), 1e-15);
    EXPECT_NEAR(ai.poisson2(3, 2), 0.16484, 1e-5);
    struct Row { qint16 a, b; qint32 r; };
    // The integers agree with the natural logarithms of a..b added up and rounded: for 1..5 ln 120
    // = 4.79 gives 5. The reversed range 5..4 has nothing to add and gives 0.
    const Row rows[] = {{1, 3, 2}, {1, 5, 5}, {1, 10, 15}, {5, 4, 0}, {1, 1, 0}, {2, 2, 1}};
    for (const Row& r : rows)
        EXPECT_EQ(ai.SumOverLn(r.a, r.b), r.r) << r.a << ".." << r.b;
    EXPECT_EQ(failureNumber([&] { ai.poisson(-1, 3); }), RtError::InvalidCall);
}

TEST(AIFunctionsActivation, ScalingRanges)
{
    cAIFunctions ai;
    ErrLogCapture capture;
    {
        // Type 1 maps 1..90 to 0..1, so (45.5 - 1) / 89 = 0.5. Type 2 maps to -1..1, which puts
        // the same value at 0. MaximizeData is the way back: 0.5 * 89 + 1 = 45.5.
        ActTypeScope t(0);
        EXPECT_DOUBLE_EQ(ai.MinimizeData(45.5, 1, 90, 1), 0.5);
        EXPECT_DOUBLE_EQ(ai.MinimizeData(45.5, 1, 90, 2), 0);
        EXPECT_DOUBLE_EQ(ai.MinimizeData(90, 1, 90, 2), 1);
        EXPECT_DOUBLE_EQ(ai.MinimizeData(45.5, 1, 90, 0), 0);
        EXPECT_DOUBLE_EQ(ai.MaximizeData(0.5, 1, 90, 1), 45.5);
        EXPECT_DOUBLE_EQ(ai.MaximizeData(0, 1, 90, 2), 45.5);
        // The result keeps the index range of the input, here starting at 3.
        EXPECT_EQ(ai.MinimizeDataArray(DynArray<double>({1, 90}, 3), 1, 90), DynArray<double>({0, 1}, 3));
        EXPECT_EQ(ai.MaximizeDataArray(DynArray<double>({0, 0.5, 1}), 1, 90), DynArray<double>({1, 45.5, 90}));
        // Must stand before the next call: up to here nothing may be logged, whereas MaximizeData
        // with type 0 logs one entry and returns 0.
        EXPECT_TRUE(capture.bytes().isEmpty());
        EXPECT_EQ(ai.MaximizeData(0.5, 1, 90, 0), 0);
        EXPECT_EQ(capture.labels(), QStringList({"cAIFunctions.MaximizeData()"}));
    }
    {
        // With the program-wide type 3 both calls scale to 0..1, although the arguments 0 and 2
        // ask for something else.
        ActTypeScope t(3);
        EXPECT_DOUBLE_EQ(ai.MaximizeData(0.5, 1, 90, 0), 45.5);
        EXPECT_DOUBLE_EQ(ai.MinimizeData(45.5, 1, 90, 2), 0.5); // type 3 overrides the argument
    }
    EXPECT_EQ(failureNumber([&] { ai.MinimizeDataArray(DynArray<double>(), 1, 90); }), RtError::SubscriptOutOfRange);
}

TEST(AIFunctionsActivation, ActivationFunctions)
{
    cAIFunctions ai;
    // Type 1 becomes the fallback for the Sigmoid calls below that pass no type.
    ActTypeScope t(1);
    EXPECT_EQ(ai.TanH(0), 0);
    EXPECT_NEAR(ai.TanH(1), std::tanh(1.0), 1e-15);
    EXPECT_NEAR(ai.TanH(1), 0.761594, 1e-6);
    struct Row { qint32 type; double x; double y; };
    // Type 1 is the logistic curve and type 2 the hyperbolic tangent. Type 3 is also logistic but
    // steeper below zero: -0.1 is expected with exponent 10 * -0.1 = -1, while 0.3 enters
    // unscaled.
    const Row rows[] = {{1, 0, 0.5}, {2, 0, 0}, {3, 0, 0.5}, {4, 0, 0}, {3, -0.1, 1 / (1 + std::exp(1.0))},
                        {3, 0.3, 1 / (1 + std::exp(-0.3))}, {1, 2, 1 / (1 + std::exp(-2.0))}, {2, 0.7, std::tanh(0.7)}};
    for (const Row& r : rows)
        EXPECT_NEAR(ai.Sigmoid(r.x, r.type), r.y, 1e-15) << r.type << " " << r.x;
    EXPECT_NEAR(ai.Sigmoid(-0.1, 3), 0.2689, 1e-4);
    // No type: the program-wide one, written back into the caller's variable.
    EXPECT_DOUBLE_EQ(ai.Sigmoid(2), 1 / (1 + std::exp(-2.0)));
    // The type is taken by reference, and 0 counts as not given. A caller that reuses the variable
    // therefore passes 1 the next time.
    qint32 type = 0;
    ai.Sigmoid(0.4, type);
    EXPECT_EQ(type, 1);
    // At the threshold 2 the exponent is 0 and the widths do not matter. One step above it the
    // last argument is the width: -2 * (3 - 2) / 2 = -1.
    EXPECT_DOUBLE_EQ(ai.DoubleSigmoidNormalization(2, 2, 0.5, 7), 0.5);
    EXPECT_DOUBLE_EQ(ai.DoubleSigmoidNormalization(3, 2, 0.5, 2), 1 / (1 + std::exp(-1.0)));
    EXPECT_DOUBLE_EQ(ai.DoubleSigmoidNormalizationNeg(-1.5, 0, 1, 1), std::sin(1.5));
    // Despite the name the result is the base-ten logarithm: 100 gives 2. Numeric text is
    // converted first.
    EXPECT_DOUBLE_EQ(ai.LogNatural(Variant(100)).toDouble(), 2);
    EXPECT_NEAR(ai.LogNatural(Variant("1000")).toDouble(), 3, 1e-15);
    EXPECT_NEAR(ai.ArcSin(0.5), std::asin(0.5), 1e-15);
    EXPECT_NEAR(ai.ArcSin(0.5), 0.523599, 1e-6);
    // The constant has 15 significant digits and lies about 3e-15 below M_PI, so exact comparisons
    // must not mix the two.
    EXPECT_EQ(ai.pi(), 3.14159265358979);
    EXPECT_LT(ai.pi(), M_PI);
}

TEST(AIFunctionsCorrelations, PearsonAndWeightedCoefficient)
{
    cAIFunctions ai;
    EXPECT_NEAR(ai.CorrelationPearson(DynArray<double>({1, 2, 3}), DynArray<double>({3, 2, 1})), -1, 1e-12);
    EXPECT_NEAR(ai.CorrelationPearson(DynArray<double>({1, 2, 3}), DynArray<double>({1, 2, 3})), 1, 1e-12);
    // The means are 2 and 7/3. The products of the deviations add up to 3, their squares to 2 and
    // 14/3, which gives 3 / sqrt(28 / 3) = 0.98198.
    EXPECT_NEAR(ai.CorrelationPearson(DynArray<double>({1, 2, 3}), DynArray<double>({1, 2, 4})), 3 / std::sqrt(2 * 14.0 / 3), 1e-12);
    EXPECT_NEAR(ai.CorrelationPearson(DynArray<double>({1, 2, 3}), DynArray<double>({1, 2, 4})), 0.98198, 1e-5);

    // Each row is one observation and each column one variable; without arguments columns 0 and 1
    // are compared.
    const auto rows = DynArray2<double>::fromRows({{1, 2}, {2, 4}, {3, 6}});
    EXPECT_NEAR(ai.CorrelationCoefficient(rows), 1, 1e-12);
    // A perfectly linear relation must stay at 1 under each weighting, since weights cannot
    // disturb points that lie on one line.
    for (qint16 w = 1; w <= 4; ++w)
        EXPECT_NEAR(ai.CorrelationCoefficient(rows, qint16(0), qint16(1), w), 1, 1e-12) << w;
    const auto anti = DynArray2<double>::fromRows({{1, 9, 0}, {2, 7, 0}, {3, 5, 0}, {4, 3, 0}});
    EXPECT_NEAR(ai.CorrelationCoefficient(anti), -1, 1e-12);
    // No spread in a column gives 0 here, where CorrelationPearson raises DivisionByZero.
    EXPECT_EQ(ai.CorrelationCoefficient(anti, qint16(0), qint16(2)), 0); // a constant column
    // 99 lies outside -1..1 and marks input that is too small: two rows, a single column or a
    // one-dimensional array.
    EXPECT_EQ(ai.CorrelationCoefficient(DynArray2<double>::fromRows({{1, 2}, {2, 4}})), 99);
    EXPECT_EQ(ai.CorrelationCoefficient(DynArray2<double>::fromRows({{1}, {2}, {3}})), 99);
    EXPECT_EQ(ai.CorrelationCoefficient(DynArray<double>({1, 2, 3})), 99);
    // Column and weight numbers out of range are replaced by the defaults 0, 1 and 0. The
    // arguments are references, so the caller sees the replacement.
    qint16 x = 5, y = -2, w = 7;
    EXPECT_NEAR(ai.CorrelationCoefficient(rows, x, y, w), 1, 1e-12);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 1);
    EXPECT_EQ(w, 0);
}

TEST(AIFunctionsCorrelations, ScoresConvergenceAndPythagoreanDifferences)
{
    cAIFunctions ai;
    EXPECT_DOUBLE_EQ(ai.GetScoreOutputTarget(DynArray<double>({10, 20}), DynArray<double>({10, 22})), 69);
    // Values are rounded half to even first: 10.5 -> 10, 11.5 -> 12.
    EXPECT_DOUBLE_EQ(ai.GetScoreOutputTarget(DynArray<double>({10.5}), DynArray<double>({10})), 200);
    // Rounding decides the score: 10.5 became an exact match worth 200, while 11.5 becomes 12,
    // misses by 2 and earns 100.
    EXPECT_DOUBLE_EQ(ai.GetScoreOutputTarget(DynArray<double>({11.5}), DynArray<double>({10})), 100);
    // Scores are not cut off at zero; misses of 3 and 5 already give -3.
    EXPECT_DOUBLE_EQ(ai.GetScoreOutputTarget(DynArray<double>({1, 90}), DynArray<double>({4, 95})), -12 / 4.0);

    // GetConvergence rescales both arrays in place from 1..90 to 0..1, so the caller loses the
    // original values. Output and target both become 0.5, and the cross entropy is ln 2.
    DynArray<double> out({45.5}), tg({45.5});
    EXPECT_NEAR(ai.GetConvergence(out, tg), std::log(2.0), 1e-15);
    EXPECT_EQ(out.values(), std::vector<double>({0.5}));
    EXPECT_EQ(tg.values(), std::vector<double>({0.5}));
    DynArray<double> o2({23.25, 67.75}), t2({1, 90});
    // The outputs rescale to 0.25 and 0.75, the targets to 0 and 1. Each term is then -ln 0.75,
    // and so is their mean.
    const double p = 22.25 / 89, q = 66.75 / 89;
    EXPECT_NEAR(ai.GetConvergence(o2, t2), -(std::log(1 - p) + std::log(q)) / 2, 1e-12);

    // Each pair yields the missing side of a right triangle, the root of the difference of the
    // squares: 25 - 9 gives 4.
    EXPECT_EQ(ai.Pitagora(DynArray<double>({3, 5})), DynArray<double>({4}));
    // The pairs give 12, sqrt(119) rounded to 11, and 5; the result comes back in ascending order.
    EXPECT_EQ(ai.Pitagora(DynArray<double>({5, 13, 12})), DynArray<double>({5, 11, 12}));
    EXPECT_FALSE(ai.Pitagora(DynArray<double>({7})).isDimensioned());
    EXPECT_FALSE(ai.Pitagora(DynArray<double>({1, 100})).isDimensioned()); // above 90
    // Equal values have no difference to give: no 0 appears.
    EXPECT_EQ(ai.Pitagora(DynArray<double>({5, 5, 13})), DynArray<double>({12}));
}

TEST(AIFunctionsCombinations, SimpleCombinations)
{
    cAIFunctions ai;
    struct Row { qint16 n, k; double c; };
    // 90 * 89 / 2 = 4005. Choosing more than n, a negative number or none at all gives 0, so k = 0
    // does not follow the mathematical convention of 1.
    const Row rows[] = {{90, 2, 4005}, {11, 2, 55}, {5, 5, 1}, {3, 5, 0}, {90, 3, 117480}, {90, 5, 43949268}, {4, 0, 0}, {4, -1, 0}};
    for (const Row& r : rows) {
        EXPECT_EQ(ai.GetCombSemplici(r.n, r.k), r.c) << r.n << " " << r.k;
        // Negative zero compares equal to 0, so only the sign bit can reveal it.
        EXPECT_FALSE(std::signbit(ai.GetCombSemplici(r.n, r.k)));
    }
}

TEST(AIFunctionsCombinations, TableOfAllCombinations)
{
    cAIFunctions ai;
    // Rows and columns are counted from 1, and rows come in lexicographic order.
    const DynArray2<qint32> t42 = ai.GetCombinazioniIntegraliArray(4, 2);
    ASSERT_TRUE(t42.isDimensioned());
    EXPECT_EQ(t42.lbound(1), 1);
    EXPECT_EQ(t42.lbound(2), 1);
    const qint32 expected42[6][2] = {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
    // An ASSERT, because the loops index up to row 6 and must not run on a shorter table.
    ASSERT_EQ(t42.ubound(1), 6);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(t42(r + 1, c + 1), expected42[r][c]);
    const DynArray2<qint32> t33 = ai.GetCombinazioniIntegraliArray(3, 3);
    ASSERT_EQ(t33.ubound(1), 1);
    EXPECT_EQ(t33(1, 1), 1);
    EXPECT_EQ(t33(1, 3), 3);

    // Pairs and triples of 1..90 against nested loops.
    for (qint16 k : {2, 3}) {
        const DynArray2<qint32> t = ai.GetCombinazioniIntegraliArray(90, k);
        ASSERT_EQ(t.ubound(2), k);
        qint32 row = 0;
        // Collects all comparisons in one flag, so that a wrong table gives one message instead of
        // up to 352440. After the first mismatch the && no longer reads the table.
        bool same = true;
        for (int a = 1; a <= 90; ++a)
            for (int b = a + 1; b <= 90; ++b) {
                if (k == 2) {
                    ++row;
                    same = same && t(row, 1) == a && t(row, 2) == b;
                    continue;
                }
                for (int c = b + 1; c <= 90; ++c) {
                    ++row;
                    same = same && t(row, 1) == a && t(row, 2) == b && t(row, 3) == c;
                }
            }
        EXPECT_TRUE(same) << k;
        EXPECT_EQ(t.ubound(1), row);
        EXPECT_EQ(row, k == 2 ? 4005 : 117480);
    }
}

TEST(AIFunctionsRandom, GetRandomNumberRoundsSoBothEndsAreHalfAsLikely)
{
    cAIFunctions ai;
    testsupport::SeedScope seed(20240501);
    // The expected counts fit 1 + 3 * u rounded, with u in 0..1. The ends 1 and 4 each get half an
    // interval, 2000 of 12000 draws, the inner values 4000 each. The tolerances are more than five
    // standard deviations wide.
    int counts[5] = {};
    for (int i = 0; i < 12000; ++i) {
        const qint32 v = ai.GetRandomNumber(1, 3);
        // The limits are asserted before v is used as an index into counts.
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 4);
        ++counts[v];
    }
    EXPECT_NEAR(counts[1], 2000, 250);
    EXPECT_NEAR(counts[2], 4000, 300);
    EXPECT_NEAR(counts[3], 4000, 300);
    EXPECT_NEAR(counts[4], 2000, 250);
    // The same rounding makes the range 0..0 produce 1 as well. For 5..4 the width is 0, and 5 is
    // the only result.
    std::set<qint32> zeroes;
    for (int i = 0; i < 1000; ++i)
        zeroes.insert(ai.GetRandomNumber(0, 0));
    EXPECT_EQ(zeroes, std::set<qint32>({0, 1}));
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(ai.GetRandomNumber(5, 4), 5);
    // The width of the full 32-bit range does not fit in 32 bits. The lower limit is written as a
    // subtraction because 2147483648 is no int literal.
    EXPECT_EQ(failureNumber([&] { ai.GetRandomNumber(-2147483647 - 1, 2147483647); }), RtError::Overflow);
}

TEST(AIFunctionsRandom, DrawsInATightLoopDoNotRepeat)
{
    // Drawn faster than any clock tick: the generator is not re-seeded per draw.
    cAIFunctions ai;
    std::set<qint32> seen;
    for (int i = 0; i < 1000; ++i)
        seen.insert(ai.GetRandomNumber(1, 1000000));
    // Among 1000 draws from a million about half a repeat is expected, so ten would already point
    // to re-seeding.
    EXPECT_GT(seen.size(), 990u);
    // A fixed seed gives the same sequence again.
    testsupport::SeedScope seed(99);
    std::vector<qint32> a, b;
    for (int i = 0; i < 20; ++i)
        a.push_back(ai.GetRandomNumber(1, 90));
    // Without the restart the second loop would continue the sequence instead of replaying it.
    seed.restart(99);
    for (int i = 0; i < 20; ++i)
        b.push_back(ai.GetRandomNumber(1, 90));
    EXPECT_EQ(a, b);
}

TEST(AIFunctionsRandom, OtherRandomMembers)
{
    cAIFunctions ai;
    // Ninety draws without repetition from ninety numbers must be a permutation, so size, smallest
    // and largest value settle it.
    const QStringList all = ai.GetRndNumber(90, 1, 90, false).split(u',');
    ASSERT_EQ(all.size(), 90);
    std::set<int> distinct;
    for (const QString& s : all)
        distinct.insert(s.toInt());
    EXPECT_EQ(distinct.size(), 90u);
    EXPECT_EQ(*distinct.begin(), 1);
    EXPECT_EQ(*distinct.rbegin(), 90);
    // With repetition allowed, five draws from three values are valid.
    const QStringList five = ai.GetRndNumber(5, 1, 3, true).split(u',');
    ASSERT_EQ(five.size(), 5);
    for (const QString& s : five)
        EXPECT_TRUE(s == "1" || s == "2" || s == "3") << s.toStdString();
    EXPECT_EQ(ai.GetRndNumber(3, 7, 7, true, QStringLiteral(";")), QStringLiteral("7;7;7"));
    EXPECT_EQ(failureNumber([&] { ai.GetRndNumber(0, 1, 90, true); }), RtError::SubscriptOutOfRange);
    EXPECT_EQ(failureNumber([&] { ai.GetRndNumber(2, 5, 4, true); }), RtError::SubscriptOutOfRange);
    // More distinct numbers than the range holds: fails at once instead of drawing for ever.
    EXPECT_EQ(failureNumber([&] { ai.GetRndNumber(91, 1, 90, false); }), RtError::InvalidCall);

    // The argument is a percentage: 0 must not hit and 100 must not miss. 12.5 percent of 4000 is
    // 500, and the margin 90 is over four standard deviations.
    int ones = 0;
    for (int i = 0; i < 4000; ++i) {
        EXPECT_EQ(ai.RNDConditional(0), 0);
        EXPECT_EQ(ai.RNDConditional(100), 1);
        ones += int(ai.RNDConditional(12.5));
    }
    EXPECT_NEAR(ones, 500, 90);
    for (int i = 0; i < 200; ++i) {
        // Mode 2 spreads around 0 by 0.05, modes 1 and 3 around 0.5 by 0.03. Mode 0, checked after
        // the loop, gives plain 0.
        const double a = ai.GetRnd0to1Double(2), b = ai.GetRnd0to1Double(1), c = ai.GetRnd0to1Double(3);
        EXPECT_TRUE(a >= -0.05 && a < 0.05) << a;
        EXPECT_TRUE(b >= 0.47 && b < 0.53) << b;
        EXPECT_TRUE(c >= 0.47 && c < 0.53) << c;
        const double m = ai.MyRND(-3, 5);
        EXPECT_TRUE(m >= -3 && m < 5) << m;
    }
    EXPECT_EQ(ai.GetRnd0to1Double(0), 0);
    {
        // The size of the noise follows the program-wide type: up to 1 for type 1, but only
        // 0.000025 for type 0.
        ActTypeScope t(1);
        for (int i = 0; i < 200; ++i) {
            const double n = ai.GetRndNoise();
            EXPECT_TRUE(n > -1 && n < 1) << n;
        }
    }
    {
        ActTypeScope t(0);
        // A constant 0 would pass the narrow limits, so at least one other value is required.
        bool nonZero = false;
        for (int i = 0; i < 200; ++i) {
            const double n = ai.GetRndNoise();
            EXPECT_TRUE(n > -0.000025 && n < 0.000025) << n;
            nonZero = nonZero || n != 0;
        }
        EXPECT_TRUE(nonZero);
    }
}

TEST(AIFunctionsFailures, MembersWithoutTrapRaiseTheirErrorNumber)
{
    cAIFunctions ai;
    ErrLogCapture capture;
    struct Row { const char* what; std::function<void()> call; long number; };
    // The calls are stored as lambdas, so each one raises inside failureNumber and not while the
    // table is built. In the two 16-bit rows 40000 exceeds 32767 by itself, while 30000 and -30000
    // both fit and only their difference 60000 does not.
    const Row rows[] = {
        {"Pearson without spread", [&] { ai.CorrelationPearson(DynArray<double>({4, 4, 4}), DynArray<double>({1, 2, 3})); }, RtError::DivisionByZero},
        {"Pearson with a short y", [&] { ai.CorrelationPearson(DynArray<double>({1, 2, 3}), DynArray<double>({1, 2})); }, RtError::SubscriptOutOfRange},
        {"TanH overflow", [&] { ai.TanH(-400); }, RtError::Overflow},
        {"ArcSin of 1", [&] { ai.ArcSin(1); }, RtError::DivisionByZero},
        {"ArcSin of 2", [&] { ai.ArcSin(2); }, RtError::InvalidCall},
        {"double sigmoid with r 0", [&] { ai.DoubleSigmoidNormalization(1, 2, 0, 1); }, RtError::DivisionByZero},
        {"score with a short target", [&] { ai.GetScoreOutputTarget(DynArray<double>({1, 2}), DynArray<double>({1})); }, RtError::SubscriptOutOfRange},
        {"score beyond 16 bits", [&] { ai.GetScoreOutputTarget(DynArray<double>({40000}), DynArray<double>({1})); }, RtError::Overflow},
        {"score difference beyond 16 bits", [&] { ai.GetScoreOutputTarget(DynArray<double>({30000}), DynArray<double>({-30000})); }, RtError::Overflow},
        {"MAE2 of an empty array", [&] { ai.MAE2(DynArray<double>(std::vector<double>{})); }, RtError::DivisionByZero},
        {"MedianAndMAD of equal values", [&] { ai.MedianAndMAD(4, DynArray<double>({2, 2})); }, RtError::DivisionByZero},
        {"Pitagora not dimensioned", [&] { ai.Pitagora(DynArray<double>()); }, RtError::SubscriptOutOfRange},
    };
    for (const Row& r : rows)
        EXPECT_EQ(failureNumber(r.call), r.number) << r.what;
    // These members leave the error to the caller and write no log entry.
    EXPECT_TRUE(capture.bytes().isEmpty()) << capture.bytes().constData();

    // After sum has logged its own failure, the division needs the bounds: 9 reaches the caller.
    EXPECT_EQ(failureNumber([&] { ai.mse(DynArray<double>({1}), DynArray<double>()); }), RtError::SubscriptOutOfRange);
    EXPECT_EQ(failureNumber([&] { ai.RMSE(DynArray<double>({1}), DynArray<double>()); }), RtError::SubscriptOutOfRange);
    EXPECT_EQ(capture.labels(), QStringList({"cAIFunctions.SUM()", "cAIFunctions.SUM()"}));
}
