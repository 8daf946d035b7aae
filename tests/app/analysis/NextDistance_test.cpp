// The next-distance estimate: the worked cases, the sentinel and its display, and the wiring to
// the gap tables of the whole archive checked against a least-squares fit made here.
#include "TestSupport.h"
#include "analysis/NextDistance.h"
#include "connector/cConnectionDB.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Series as the gap tables give them: current distance, then completed ones newest first.
double estimateOf(const std::vector<qint32>& series, int* meanAsked = nullptr)
{
    return NextDistance::estimate(series, [&] {
        if (meanAsked)
            ++*meanAsked;
        double sum = 0;
        for (size_t i = 1; i < series.size(); ++i)
            sum += series[i];
        return series.size() > 1 ? sum / double(series.size() - 1) : -1;
    });
}

TEST(NextDistance, WorkedCases)
{
    struct Case {
        std::vector<qint32> series;
        double estimate;
        qint32 current;
        const char* onWheel;
    };
    const Case cases[] = {
        {{5, 14, 10}, 18, 5, "13"},             // two completed distances: the line through both
        {{0, 40, 30, 20, 10}, 50, 0, "50"},     // 10, 20, 30, 40 oldest to newest
        {{3, 12, 12}, 12, 3, "9"},              // equal distances
        {{3, 12, 12, 12, 12, 12}, 12, 3, "9"},  //
        {{7, 10, 20, 30, 40}, 0, 7, "-7"},      // 40, 30, 20, 10 oldest to newest
        {{0, 0, 4, 0}, 4.0 / 3, 0, "1"},        // zeros of one date on all wheels count as distances
    };
    for (const Case& c : cases) {
        const double e = estimateOf(c.series);
        EXPECT_NEAR(e, c.estimate, 1e-9) << c.series.size();
        EXPECT_EQ(NextDistance::colpiPrevRuota(e, c.current), QString::fromLatin1(c.onWheel));
    }
}

TEST(NextDistance, NoEstimateBelowTwoCompletedDistancesAndTheMeanIsNotAsked)
{
    for (const std::vector<qint32>& series : {std::vector<qint32>{}, {8}, {8, 20}}) {
        int asked = 0;
        EXPECT_EQ(estimateOf(series, &asked), NextDistance::kNone);
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(NextDistance::colpiPrevRuota(NextDistance::kNone, 0), QStringLiteral("--"));
        EXPECT_EQ(NextDistance::colpiPrevTutte(NextDistance::kNone, 5), QStringLiteral("--"));
    }
}

TEST(NextDistance, DisplayRoundsHalfToEvenAndShowsFromMinus5000)
{
    struct Case {
        double estimate;
        double currentOrMean;
        const char* onWheel;
        const char* allWheels;
    };
    const Case cases[] = {
        {-5000, 0, "-5000", "-5000"},
        {-5000.5, 0, "--", "--"},
        {2.5, 0, "2", "2,5"},
        {3.5, 0, "4", "3,5"},
        {10.125, 0, "10", "10,12"},
        {10.375, 0.25, "10", "10,12"},
        {-0.5, 0, "0", "-0,5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NextDistance::colpiPrevRuota(c.estimate, qint32(c.currentOrMean)), QString::fromLatin1(c.onWheel))
            << c.estimate;
        EXPECT_EQ(NextDistance::colpiPrevTutte(c.estimate, c.currentOrMean), QString::fromLatin1(c.allWheels))
            << c.estimate;
    }
}

// The fitted line read one step after the newest distance, by the textbook slope and intercept.
double leastSquares(cDistanze2::Distanze series)
{
    const int n = int(series.size()) - 1;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int x = 1; x <= n; ++x) {
        const double y = series[size_t(n - x + 1)];
        sx += x;
        sy += y;
        sxx += double(x) * x;
        sxy += x * y;
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double intercept = (sy - slope * sx) / n;
    return intercept + slope * (n + 1);
}

TEST(NextDistance, OnTheArchiveEveryNumberAndPairFollowsTheFittedLine)
{
    auto db = testsupport::FixtureDb::copyOfArchive();
    std::shared_ptr<cConnectionDB> cn = db->open();
    cDistanze2 d;
    d.setActiveConnection(cn);
    ASSERT_TRUE(d.LoadDistanze1(QStringLiteral("BA,RN"), Variant(QStringLiteral("01/01/2000"))));
    ASSERT_TRUE(d.LoadDistanze1Tutte(Variant(QStringLiteral("01/01/2000"))));
    // Pairs over two years: on one wheel most have no estimate, on all wheels most have one.
    const Variant from(QStringLiteral("01/01/2024"));
    ASSERT_TRUE(d.LoadDistanze2Ambi(QStringLiteral("BA"), from));
    ASSERT_TRUE(d.LoadDistanze2AmbiTutte(from));
    for (int n = 1; n <= 90; ++n)
        for (int wheel : {1, 11, -1}) {
            const cDistanze2::Distanze series = d.GetDistanzeSingleNumber(n, wheel);
            ASSERT_GE(series.size(), 3u) << n << ' ' << wheel;
            EXPECT_NEAR(CalcolaDistanzaPrevista(d, n, wheel), leastSquares(series), 1e-6) << n << ' ' << wheel;
        }
    int withEstimate = 0, without = 0;
    for (int a = 1; a <= 90; a += 7)
        for (int b = a + 1; b <= 90; b += 11)
            for (int wheel : {1, -1}) {
                const cDistanze2::Distanze series = d.GetDistanzeAmbi(a, b, wheel);
                const double e = CalcolaDistanzaPrevistaAmbo(d, a, b, wheel);
                if (series.size() < 3) {
                    EXPECT_EQ(e, NextDistance::kNone);
                    ++without;
                } else {
                    EXPECT_NEAR(e, leastSquares(series), 1e-6) << a << '-' << b << ' ' << wheel;
                    ++withEstimate;
                }
            }
    EXPECT_GT(withEstimate, 50);
    EXPECT_GT(without, 0);
}

} // namespace
