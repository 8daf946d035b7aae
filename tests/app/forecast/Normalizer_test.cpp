/*
 * Feeds number texts to cNormalizer and checks the statistics per position, the scaled texts and
 * the conversions in both directions. Examples go in first, NormalizeDataSeries then computes the
 * statistics, and the getters and converters read them. The table test takes methods 0 to 4
 * through one shared setup routine; the later tests build their own objects for sorting,
 * separators, refusals and the text conversion. Expected values are small enough to work out by
 * hand.
 */
#include "forecast/cNormalizer.h"

#include "runtime/RtError.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>

namespace {

// Equal bounds (0 and 0) let the statistics come from the examples, while differing ones such as 1
// and 90 act as fixed bounds.
struct Setup {
    int method = 1;
    double valMin = 0, valMax = 0;
    int actType = 1;
    bool sort = false;
    std::vector<std::pair<QString, QString>> examples;
};

struct Case {
    const char* name;
    Setup setup;
    std::function<void(cNormalizer&)> check;
};

// Returns void because ASSERT_TRUE leaves its function with a bare return. The settings go in
// before the first example, and NormalizeDataSeries runs last because the getters throw until it
// has run.
void fill(cNormalizer& n, const Setup& s)
{
    n.setNormalizationType(s.method);
    n.setValMin(s.valMin);
    n.setValMax(s.valMax);
    n.setActivationType(s.actType);
    n.setbSortSerie(s.sort);
    for (const auto& [in, tg] : s.examples)
        ASSERT_TRUE(n.AddSerieString(in, tg));
    ASSERT_TRUE(n.NormalizeDataSeries());
}

// The activation type comes last with a default of 1, so just the [-1, 1] case has to name it.
Setup with(int method, double lo, double hi, std::vector<std::pair<QString, QString>> ex, int act = 1)
{
    Setup s;
    s.method = method, s.valMin = lo, s.valMax = hi, s.examples = std::move(ex), s.actType = act;
    return s;
}

} // namespace

TEST(Normalizer, EdgeCases)
{
    const Case cases[] = {
        {"constant column over N=4: min v-1, max v, mean v-1/N, deviation 1/sqrt(N)",
         with(1, 0, 0, {{"7", "7"}, {"7", "7"}, {"7", "7"}, {"7", "7"}}),
         [](cNormalizer& n) {
             // These are the numbers of a column 6, 7, 7, 7: mean 27/4 = 6.75, squared distances
             // 0.5625 + 3 * 0.0625 = 0.75, divided by N-1 = 3 gives 0.25, and the root is 0.5. A
             // constant column thus keeps a deviation above zero.
             EXPECT_EQ(n.GetS1ValMin(0), 6.0);
             EXPECT_EQ(n.GetS1ValMax(0), 7.0);
             EXPECT_EQ(n.GetS2AVG(0), 6.75);
             EXPECT_EQ(n.GetS2StdDev(0), 0.5);
         }},
        {"single example: min, max and mean are value-1, deviation 0.1",
         with(1, 0, 0, {{"12#30", "5#9"}}),
         [](cNormalizer& n) {
             // Position 1 holds 30 among the inputs and 9 among the targets, so the value-1 rule
             // gives 29 and 8.
             EXPECT_EQ(n.GetS1ValMin(1), 29.0);
             EXPECT_EQ(n.GetS1ValMax(1), 29.0);
             EXPECT_EQ(n.GetS2ValMin(1), 8.0);
             EXPECT_EQ(n.GetS2ValMax(1), 8.0);
             EXPECT_EQ(n.GetS2AVG(1), 8.0);
             EXPECT_EQ(n.GetS2StdDev(0), 0.1);
         }},
        {"z-score: the mean gives 0.5; 0.5, 0, 1 and 1.3 convert back to the target mean",
         with(1, 0, 0, {{"2", "10"}, {"4", "20"}, {"6", "60"}}),
         [](cNormalizer& n) {
             // The input mean is (2 + 4 + 6) / 3 = 4, so the z-score is 0 and the logistic
             // function turns it into 0.5.
             EXPECT_EQ(n.MinimizeInputDouble({4.0})[0], 0.5);
             EXPECT_EQ(n.GetS2AVG(0), 30.0);
             // The way back takes ln(v / (1 - v)), which has no finite value at 0, at 1 or beyond;
             // those outputs fall back to the target mean (10 + 20 + 60) / 3 = 30.
             for (double v : {0.5, 0.0, 1.0, 1.3})
                 EXPECT_EQ(n.MaximizeOutputDouble({v})[0], 30.0) << v;
             // Any other value goes through the logit: 0.75 is one deviation times ln 3 above.
             EXPECT_DOUBLE_EQ(n.MaximizeOutputDouble({0.75})[0], 30.0 + n.GetS2StdDev(0) * std::log(3.0));
         }},
        {"decimal scale, static bounds 1..90: 45 <-> 0.5",
         with(2, 1, 90, {{"45", "45"}, {"3", "80"}}),
         [](cNormalizer& n) {
             // The divisor is the upper bound: 45 / 90 = 0.5, and 0.5 * 90 leads back to 45.
             EXPECT_EQ(n.MinimizeInputDouble({45.0})[0], 0.5);
             EXPECT_EQ(n.MaximizeOutputDouble({0.5})[0], 45.0);
         }},
        {"decimal scale, dynamic bounds: the divisor is the largest value seen at the position",
         with(2, 0, 0, {{"10#1", "4"}, {"40#2", "8"}, {"20#3", "2"}}),
         [](cNormalizer& n) {
             // Each position has its own divisor: 20 / 40 = 0.5 and 3 / 3 = 1. Targets use theirs,
             // so 0.25 * 8 = 2.
             EXPECT_EQ(n.MinimizeInputDouble({20.0, 3.0}), (std::vector<double>{0.5, 1.0}));
             EXPECT_EQ(n.MaximizeOutputDouble({0.25})[0], 2.0);
         }},
        {"min-max, static 1..90, network range [0, 1]",
         with(3, 1, 90, {{"1", "1"}, {"90", "90"}}),
         [](cNormalizer& n) {
             EXPECT_EQ(n.MinimizeInputDouble({1.0})[0], 0.0);
             EXPECT_EQ(n.MinimizeInputDouble({90.0})[0], 1.0);
             // (45.5 - 1) / (90 - 1) = 44.5 / 89 = 0.5, the middle of the range.
             EXPECT_EQ(n.MinimizeInputDouble({45.5})[0], 0.5);
             EXPECT_EQ(n.MaximizeOutputDouble({0.5})[0], 45.5);
         }},
        {"min-max, static 1..90, network range [-1, 1]",
         with(3, 1, 90, {{"1", "1"}, {"90", "90"}}, 2),
         [](cNormalizer& n) {
             EXPECT_EQ(n.MinimizeInputDouble({1.0})[0], -1.0);
             EXPECT_EQ(n.MinimizeInputDouble({90.0})[0], 1.0);
             // The [0, 1] result is stretched by 2x - 1, so the middle value 0.5 becomes 0.
             EXPECT_EQ(n.MinimizeInputDouble({45.5})[0], 0.0);
             EXPECT_EQ(n.MaximizeOutputDouble({0.0})[0], 45.5);
         }},
        {"method 0: every converted value is 0",
         with(0, 0, 0, {{"3#4", "5"}, {"6#8", "1"}}),
         [](cNormalizer& n) {
             EXPECT_EQ(n.GetSerie1StringProc(1), "0#0");
             EXPECT_EQ(n.GetSerie2StringProc(0), "0");
             EXPECT_EQ(n.MinimizeInputDouble({3, 4}), (std::vector<double>{0, 0}));
             EXPECT_EQ(n.MaximizeOutputDouble({0.3}), (std::vector<double>{0}));
         }},
        {"method 4: every converted value is 0",
         with(4, 1, 90, {{"3#4", "5"}}),
         [](cNormalizer& n) {
             EXPECT_EQ(n.GetSerie1StringProc(0), "0#0");
             EXPECT_EQ(n.MaximizeOutputDouble({0.3, 7}), (std::vector<double>{0, 0}));
         }},
        {"inputs and targets have their own statistics and lengths",
         with(1, 0, 0, {{"1#2#3", "100#200"}, {"5#6#7", "300#900"}}),
         [](cNormalizer& n) {
             EXPECT_EQ(n.GetS1ElementCount(), 3);
             EXPECT_EQ(n.GetS2ElementCount(), 2);
             EXPECT_EQ(n.GetSerieCount(), 2);
             EXPECT_EQ(n.GetS1ValMax(2), 7.0);
             EXPECT_EQ(n.GetS2ValMin(1), 200.0);
             // (200 + 900) / 2 = 550. Index 2 is valid for the three inputs but throws for the two
             // targets.
             EXPECT_EQ(n.GetS2AVG(1), 550.0);
             EXPECT_THROW(n.GetS2AVG(2), RtError);
         }},
        {"15-digit number text with decimal comma, separator between values and none at the end",
         with(2, 1, 90, {{"1#2#3", "90"}}),
         [](cNormalizer& n) {
             // 1/90 is written with 15 significant digits; the zero after the comma does not count
             // towards them.
             EXPECT_EQ(n.GetSerie1StringProc(0), "0,0111111111111111#0,0222222222222222#0,0333333333333333");
             EXPECT_EQ(n.GetSerie2StringProc(0), "1");
         }},
        {"GetS2ValMin with bMinimized converts with the input statistics of position 0",
         with(2, 0, 0, {{"10#50", "20"}, {"40#60", "30"}}),
         [](cNormalizer& n) {
             EXPECT_EQ(n.GetS2ValMin(0, true), 0.5); // target minimum 20 over input maximum 40, not 30
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object per case keeps statistics and settings from leaking into the next one.
        cNormalizer n;
        fill(n, c.setup);
        c.check(n);
    }
}

// Sorting happens within one example, separately for inputs and targets, so a value's position no
// longer tells where it stood in the text.
TEST(Normalizer, SortSwitchStoresSortedValues)
{
    cNormalizer n;
    n.setNormalizationType(2);
    n.setValMin(1);
    n.setValMax(90);
    n.setbSortSerie(true);
    // Both the comma and the point are read as decimal marks, even within one text.
    ASSERT_TRUE(n.AddSerieString("30#2#15", "9,5#4.5"));
    n.NormalizeDataSeries();
    // 30, 2, 15 is stored as 2, 15, 30, and each is divided by 90.
    EXPECT_EQ(n.GetSerie1StringProc(0), "0,0222222222222222#0,166666666666667#0,333333333333333");
    EXPECT_EQ(n.MaximizeOutputStr("0,05#0.1"), "4,5#9"); // targets sorted too: 4.5 then 9.5
    // This is the fixed lower bound; the single-example rule would have given 4.5 - 1 = 3.5.
    EXPECT_EQ(n.GetS2ValMin(0), 1.0);
}

TEST(Normalizer, DefaultsAndSeparator)
{
    cNormalizer n;
    EXPECT_EQ(n.NormalizationType(), 1);
    EXPECT_EQ(n.ElementSeparator(), "#");
    EXPECT_EQ(n.ActivationType(), 1);
    EXPECT_FALSE(n.bSortSerie());
    // An empty separator becomes CR LF when the first text is read.
    n.setElementSeparator(QString());
    ASSERT_TRUE(n.AddSerieString("1\r\n2.5", "3"));
    EXPECT_EQ(n.ElementSeparator(), "\r\n");
    EXPECT_EQ(n.GetS1ElementCount(), 2);
    // Two parts joined by the separator: input and target of one value each.
    cNormalizer m;
    ASSERT_TRUE(m.AddSerieStringS1S2("4#8"));
    EXPECT_THROW(m.AddSerieStringS1S2("4"), RtError);
    m.NormalizeDataSeries();
    // The refused "4" added nothing, so one example remains and its target 8 is reported as 8 - 1
    // = 7.
    EXPECT_EQ(m.GetS2ValMax(0), 7.0);
}

// A refused call must leave earlier examples intact, so good and bad calls alternate on one object
// and the count and maximum are checked afterwards.
TEST(Normalizer, FailuresLeaveTheStoreUsable)
{
    cNormalizer n;
    EXPECT_THROW(n.NormalizeDataSeries(), RtError); // no example
    EXPECT_THROW(n.GetS1ValMin(0), RtError);        // before the statistics
    EXPECT_THROW(n.GetSerie1StringProc(0), RtError);
    ASSERT_TRUE(n.AddSerieString("1#2", "3"));
    try {
        n.AddSerieString("4#x", "5");
        ADD_FAILURE();
    } catch (const RtError& e) {
        EXPECT_EQ(e.number(), RtError::TypeMismatch);
    }
    EXPECT_THROW(n.AddSerieString("4#5", "5;"), RtError);
    EXPECT_EQ(n.GetSerieCount(), 1); // rejected examples leave nothing behind
    ASSERT_TRUE(n.AddSerieString("5#6", "7"));
    EXPECT_TRUE(n.NormalizeDataSeries());
    // Position 1 holds 2 and 6 from the two accepted examples, so neither "4#x" nor "4#5" has left
    // a trace.
    EXPECT_EQ(n.GetS1ValMax(1), 6.0);
    // AddSerieString accepts a differing length; the mismatch comes to light in
    // NormalizeDataSeries.
    ASSERT_TRUE(n.AddSerieString("9", "7")); // shorter than the first example
    EXPECT_THROW(n.NormalizeDataSeries(), RtError);

    cNormalizer d; // decimal scale with a zero divisor
    d.setNormalizationType(2);
    d.AddSerieString("0", "0");
    d.AddSerieString("0", "0");
    d.setValMin(5);
    try {
        d.NormalizeDataSeries();
        ADD_FAILURE();
    } catch (const RtError& e) {
        EXPECT_EQ(e.number(), RtError::DivisionByZero);
    }

    // One value plus 32,767 appended ones makes 32,768 in a single text.
    QString longText = QStringLiteral("1");
    for (int i = 0; i < 32767; ++i)
        longText += QStringLiteral("#1");
    EXPECT_THROW(d.AddSerieString(longText, "1"), RtError); // 32,768 values
}

// For method 2 the text conversion centres on the mean, unlike MinimizeInputDouble, which divides
// by the largest value and would give 40 / 30 here.
TEST(Normalizer, MinimizeInputStrScalesDecimalAroundTheMean)
{
    cNormalizer n;
    n.setNormalizationType(2);
    n.AddSerieString("10", "1");
    n.AddSerieString("30", "2");
    n.NormalizeDataSeries();
    EXPECT_EQ(n.MinimizeInputStr("40"), "1"); // (40 - 20) / (30 - 10)
    // The method may change without a new NormalizeDataSeries: the stored mean (10 + 30) / 2 = 20
    // still serves and maps to 0.5.
    n.setNormalizationType(1);
    EXPECT_EQ(n.MinimizeInputStr("20"), "0,5");
}
