/*
 * Checks the lists of gaps between outings that cDistanze2 builds for single numbers and for
 * pairs, on one wheel or over all wheels. A load runs a SELECT in date order and fills tables that
 * the getters then read by number and wheel. The first element of a list counts from the start of
 * the selection to the first outing, and later elements count from one outing to the next; the
 * averages leave the first one out. Loads of different wheels into one object sit side by side. A
 * failed load returns false and keeps what it had stored before the failure.
 */
#include "AnalyticsTestSupport.h"
#include "components/cDistanze2.h"

#include <vector>

using namespace analytics_test;

namespace {
struct Gaps : F1Test {
    cDistanze2 d;
    // Setting the connector also reloads the shared wheel table, on which the wheel names used
    // below depend.
    Gaps() { d.setActiveConnection(cn); }
};

// Copies the returned range into a vector, so that it can be compared with a literal list.
std::vector<qint32> v(cDistanze2::Distanze list) { return {list.begin(), list.end()}; }
using L = std::vector<qint32>;
} // namespace

TEST_F(Gaps, NumbersOnOneWheel)
{
    YieldCounter yields;
    EXPECT_TRUE(d.LoadDistanze1("BA"));
    EXPECT_EQ(sql.statements.last(),
              QStringLiteral("SELECT ruota,estr1,estr2,estr3,estr4,estr5 FROM storico WHERE (estr1 is not null AND estr2 is not null "
                             "and estr3 is not null and estr4 is not null and estr5 is not null) AND (ruota='BA') ORDER BY dtEstr DESC"));
    // One yield for each row read: BA has seven draws in the data.
    EXPECT_EQ(yields.count, 7);
    // Row 0 is the newest draw. 12 came out in rows 0, 2, 5 and 6, which gives 0 for the start and
    // then the steps 2, 3 and 1.
    EXPECT_EQ(v(d.GetDistanzeSingleNumber(12, 1)), (L{0, 2, 3, 1}));
    EXPECT_EQ(d.ItemCount(12, 1), 4);
    double lo = -5, hi = -5;
    // (2 + 3 + 1) / 3 = 2. The leading 0 is no gap between two outings, so it counts neither in
    // the average nor in the minimum, which is 1.
    EXPECT_DOUBLE_EQ(d.GetDistanzeAVG1(12, "BA", lo, hi), 2.0);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 3);
    EXPECT_DOUBLE_EQ(d.GetDistanzeAVG1(12, 1), 2.0);
    EXPECT_EQ(v(d.GetDistanzeSingleNumber(34, 1)), (L{0, 2, 2, 1, 1}));
    EXPECT_DOUBLE_EQ(d.GetDistanzeAVG1(34, "BA"), 1.5);
    EXPECT_EQ(v(d.GetDistanzeSingleNumber(46, 1)), (L{0, 1, 1, 1, 1, 1, 1}));
    // Drawn once: one element, average -1 with min and max untouched.
    EXPECT_EQ(v(d.GetDistanzeSingleNumber(26, 1)), (L{0}));
    lo = hi = -5;
    EXPECT_DOUBLE_EQ(d.GetDistanzeAVG1(26, 1, lo, hi), -1.0);
    EXPECT_EQ(lo, -5);
    EXPECT_EQ(hi, -5);
    // Never drawn, other wheels, bad addresses: empty lists, nothing logged.
    EXPECT_TRUE(d.GetDistanzeSingleNumber(1, 1).empty());
    EXPECT_EQ(d.ItemCount(1, 1), 0);
    EXPECT_DOUBLE_EQ(d.GetDistanzeAVG1(1, 1), -1.0);
    EXPECT_TRUE(d.GetDistanzeSingleNumber(12, 2).empty());
    EXPECT_TRUE(d.GetDistanzeSingleNumber(12, 0).empty());
    EXPECT_TRUE(d.GetDistanzeSingleNumber(12, 12).empty());
    EXPECT_TRUE(d.GetDistanzeSingleNumber(91, 1).empty());
    EXPECT_TRUE(d.GetDistanzeSingleNumber(12, -1).empty()) << "the all-wheel table was not loaded";
    EXPECT_EQ(allRecords(), 0);
    // ItemCount throws for a wheel outside the range, where the list getter answers the same
    // address with an empty list.
    EXPECT_THROW(d.ItemCount(12, 12), RtError);
}

// A pair is stored under its smaller number first, so the reversed address finds nothing. That
// gives an empty list and an average of -1, not an error.
TEST_F(Gaps, PairsOnOneWheelAreAddressedSmallerFirst)
{
    EXPECT_TRUE(d.LoadDistanze2Ambi("BA", "01/01/2019", "31/12/2021"));
    EXPECT_TRUE(sql.statements.last().contains(QStringLiteral("AND (dtEstr >='2019-01-01') AND (dtEstr <='2021-12-31') AND (ruota='BA') ORDER")));
    EXPECT_EQ(v(d.GetDistanzeAmbi(12, 34, 1)), (L{0, 2, 3, 1}));
    EXPECT_EQ(v(d.GetDistanzeAmbi(46, 57, 1)), (L{0, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(v(d.GetDistanzeAmbi(22, 68, 1)), (L{4})) << "the numbers of a row are sorted before pairing (34,22,...)";
    double lo = 0, hi = 0;
    EXPECT_DOUBLE_EQ(d.GetDistanzeAVG2Ambi(12, 34, "BA", lo, hi), 2.0);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 3);
    EXPECT_TRUE(d.GetDistanzeAmbi(34, 12, 1).empty());
    EXPECT_TRUE(d.GetDistanzeAmbi(90, 5, 1).empty());
    EXPECT_TRUE(d.GetDistanzeAmbi(5, 1, 1).empty());
    EXPECT_DOUBLE_EQ(d.GetDistanzeAVG2Ambi(34, 12, 1), -1.0);
    EXPECT_EQ(allRecords(), 0);
    // A pair outside the ranges in an average getter is a logged failure.
    EXPECT_DOUBLE_EQ(d.GetDistanzeAVG2Ambi(90, 91, 1), 0.0);
    // An unknown wheel name fails in the same way. The 0.0 of a failure differs from the -1 that
    // stands for no gap to average.
    EXPECT_DOUBLE_EQ(d.GetDistanzeAVG2Ambi(12, 34, "XX"), 0.0);
    EXPECT_EQ(records(QStringLiteral("cDistance2.GetDistanzeAVG2Ambi()")), 2);
}

// A load leaves the cells of other wheels alone, and pairs and single numbers are kept apart, so
// three loads can share one object. With BA and CA in one statement each wheel still counts its
// own rows: 12 on CA gives 5, untouched by the rows of BA in between.
TEST_F(Gaps, WheelsLoadedOneByOneIntoOneObject)
{
    EXPECT_TRUE(d.LoadDistanze2Ambi("BA"));
    EXPECT_TRUE(d.LoadDistanze2Ambi("FI"));
    EXPECT_TRUE(d.LoadDistanze1("BA,CA"));
    EXPECT_EQ(v(d.GetDistanzeAmbi(12, 34, 1)), (L{0, 2, 3, 1}));
    EXPECT_EQ(v(d.GetDistanzeAmbi(12, 34, 3)), (L{4}));
    EXPECT_EQ(v(d.GetDistanzeAmbi(48, 59, 3)), (L{0, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(v(d.GetDistanzeSingleNumber(12, 1)), (L{0, 2, 3, 1}));
    EXPECT_EQ(v(d.GetDistanzeSingleNumber(12, 2)), (L{5}));
}

// Over all wheels the unit is the draw date, not the row, since a date has a row for each wheel.
// Two outings on the same date therefore have a gap of 0.
TEST_F(Gaps, AllWheelsCountDrawDates)
{
    EXPECT_TRUE(d.LoadDistanze1Tutte());
    EXPECT_EQ(sql.statements.last(),
              QStringLiteral("SELECT estr1,estr2,estr3,estr4,estr5,dtEstr FROM storico WHERE (estr1 is not null AND estr2 is not null "
                             "and estr3 is not null and estr4 is not null and estr5 is not null) ORDER BY dtEstr DESC"));
    // With the dates numbered from 0 for the oldest to 6 for the newest, 12 came out at 6, 4, 2,
    // 1, 1 and 0, on two wheels at date 1. The steps are 2, 2, 1, 0 and 1.
    EXPECT_EQ(v(d.GetDistanzeSingleNumber(12, -1)), (L{0, 2, 2, 1, 0, 1}));
    double lo = 9, hi = 9;
    // 6 / 5 = 1.2. Here a 0 after the first element is a true gap and so becomes the minimum.
    EXPECT_DOUBLE_EQ(d.GetDistanzeAVG1Tutte(12, lo, hi), 1.2);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 2);
    // -7 reads the same all-wheel table as -1.
    EXPECT_EQ(v(d.GetDistanzeSingleNumber(34, -7)), (L{0, 2, 2, 0, 1, 1}));

    // The third argument leaves RN out of the selection; the two empty dates leave the period
    // open.
    EXPECT_TRUE(d.LoadDistanze2AmbiTutte(Variant(), Variant(), true));
    EXPECT_TRUE(sql.statements.last().contains(QStringLiteral("and estr5 is not null) AND (ruota <> 'RN') ORDER BY dtEstr DESC")));
    // 12 and 34 together on BA at dates 6, 4, 1, 0 and on FI at date 2.
    EXPECT_EQ(v(d.GetDistanzeAmbi(12, 34, -1)), (L{0, 2, 2, 1, 1}));
    EXPECT_DOUBLE_EQ(d.GetDistanzeAVG2AmbiTutte(12, 34), 1.5);
    // 20 came out on every wheel but BA at the oldest date (RN left out): ten outings, gaps of 0.
    EXPECT_EQ(v(d.GetDistanzeAmbi(20, 56, -1)), L{}) << "56 with 20 was only on RN";
    EXPECT_EQ(v(d.GetDistanzeAmbi(20, 47, -1)), (L{6}));
    EXPECT_EQ(allRecords(), 0);
}

TEST_F(Gaps, APairOnTwoWheelsAtTheNewestDateStartsWithTwoZeros)
{
    // Puts 12 and 34 on CA at the newest date, where BA already has them. The first 0 is the
    // distance from the newest date, the second the gap between the two wheels.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE storico SET estr1=26,estr2=46,estr3=57,estr4=12,estr5=34 WHERE dtEstr='2021-01-02' AND ruota='CA'")));
    EXPECT_TRUE(d.LoadDistanze2AmbiTutte());
    const L list = v(d.GetDistanzeAmbi(12, 34, -1));
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list[0], 0);
    EXPECT_EQ(list[1], 0);
}

TEST_F(Gaps, OldestFirstCountsFromTheStartOfTheRange)
{
    // The last argument reverses the order, so the first element counts from the oldest draw: 12
    // at dates 0, 1, 4 and 6 gives 0, 1, 3, 2, and 26, drawn at date 6 alone, gives 6.
    EXPECT_TRUE(d.LoadDistanze1("BA", Variant(), Variant(), true));
    EXPECT_TRUE(sql.statements.last().endsWith(QStringLiteral(" ORDER BY dtEstr ASC")));
    EXPECT_EQ(v(d.GetDistanzeSingleNumber(12, 1)), (L{0, 1, 3, 2}));
    EXPECT_EQ(v(d.GetDistanzeSingleNumber(26, 1)), (L{6}));
}

TEST_F(Gaps, SelectionsWithoutRowsAndRefusedWheelLists)
{
    // Empty wheel text fails without a log record, while the text of blanks further down means no
    // wheel filter.
    EXPECT_FALSE(d.LoadDistanze1(""));
    EXPECT_FALSE(d.LoadDistanze2Ambi(""));
    const int before = sql.statements.size();
    // The empty text is a start date that cannot be read, so the range compares with NULL and
    // matches no row. The load still returns true, since the query itself ran.
    EXPECT_TRUE(d.LoadDistanze1("BA", ""));
    EXPECT_TRUE(sql.statements.last().contains(QStringLiteral("(dtEstr >=NULL)")));
    EXPECT_TRUE(d.GetDistanzeSingleNumber(12, 1).empty());
    EXPECT_EQ(sql.statements.size(), before + 1);
    EXPECT_EQ(allRecords(), 0);
    // A list naming an unknown wheel runs nothing (it is not read as "all wheels").
    EXPECT_FALSE(d.LoadDistanze1("BA,ZZ"));
    EXPECT_EQ(sql.statements.size(), before + 1);
    EXPECT_TRUE(d.GetDistanzeSingleNumber(12, 1).empty());
    // Blanks only: no wheel condition, every wheel is loaded into its own cells.
    EXPECT_TRUE(d.LoadDistanze1("  "));
    EXPECT_TRUE(sql.statements.last().endsWith(QStringLiteral("estr5 is not null) ORDER BY dtEstr DESC")));
    EXPECT_EQ(v(d.GetDistanzeSingleNumber(12, 3)), (L{4}));
}

TEST_F(Gaps, ARowWithAZeroEndsTheLoadKeepingEarlierRows)
{
    ASSERT_TRUE(exec(QStringLiteral("UPDATE storico SET estr4=0 WHERE dtEstr='2020-01-09' AND ruota='BA'")));
    EXPECT_FALSE(d.LoadDistanze1("BA"));
    // The numbers of a row are entered one at a time in stored order, and the 0 in fourth place
    // stops the load there. 46 keeps its step into the failing row, while 79, the fifth number,
    // does not get the 2 that would follow its 1.
    EXPECT_EQ(records(QStringLiteral("cDistanze2.LoadDistanze1()")), 1);
    // Newer rows (dates 6, 5, 4) stay; of the failing row (23,46,57,0,79) 23, 46 and 57 were handled.
    EXPECT_EQ(v(d.GetDistanzeSingleNumber(12, 1)), (L{0, 2}));
    EXPECT_EQ(v(d.GetDistanzeSingleNumber(46, 1)), (L{0, 1, 1, 1}));
    EXPECT_EQ(v(d.GetDistanzeSingleNumber(79, 1)), (L{1}));

    EXPECT_FALSE(d.LoadDistanze2AmbiTutte());
    EXPECT_EQ(records(QStringLiteral("cDistanze2.LoadDistanze2AmbiTutte()")), 1);
    // Without a connector the load returns false and leaves a record instead of throwing.
    cDistanze2 none;
    EXPECT_FALSE(none.LoadDistanze1Tutte());
    EXPECT_EQ(records(QStringLiteral("cDistanze2.LoadDistanze1Tutte()")), 1);
}

TEST_F(Gaps, TheConnectorAlwaysReloadsTheWheelTable)
{
    // The fixture has already loaded the table through d, so it must be cleared for the check to
    // prove anything.
    tessaro::resetWheelTable();
    cDistanze2 other;
    other.setActiveConnection(cn);
    EXPECT_TRUE(tessaro::wheelTableLoaded());
}

TEST_F(Gaps, StandardDeviation)
{
    // The mean is 5 and the squared deviations add up to 32. Dividing by 7 gives a root of about
    // 2.138; with the second argument false the divisor is 8 and the root exactly 2.
    const QList<Variant> sample{2, 4, 4, 4, 5, 5, 7, 9};
    EXPECT_NEAR(d.StandardDeviation(sample), 2.13809, 1e-5);
    EXPECT_DOUBLE_EQ(d.StandardDeviation(sample, false), 2.0);
    // A single value or equal values have no spread, and the result is then 0.1 rather than 0. The
    // 0.0 further down goes with a logged failure, when no element is usable.
    EXPECT_DOUBLE_EQ(d.StandardDeviation({5}), 0.1);
    EXPECT_DOUBLE_EQ(d.StandardDeviation({3, 3}), 0.1);
    // Texts that read as numbers count (decimal comma); other texts and Null are skipped.
    EXPECT_DOUBLE_EQ(d.StandardDeviation({Variant("1,5"), Variant("x"), Variant::null(), 3.5}, false), 1.0);
    // Empty elements count as 0 unless ignored.
    EXPECT_DOUBLE_EQ(d.StandardDeviation({Variant(), 2}, false, false), 1.0);
    // Ignoring the empty element leaves the lone 2, hence 0.1. Counted as 0, it makes the pair 0
    // and 2 with mean 1 and deviation 1.
    EXPECT_DOUBLE_EQ(d.StandardDeviation({Variant(), 2}, false, true), 0.1);
    EXPECT_EQ(allRecords(), 0);
    EXPECT_DOUBLE_EQ(d.StandardDeviation({Variant("x")}), 0.0);
    EXPECT_EQ(records(QStringLiteral("cAIFunctions.StandardDeviation()")), 1);
}
