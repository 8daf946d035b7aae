/*
 * Tests the board that cTabAnalytics builds from the stored draws of the 730 days before today. A
 * load walks the draws from newest to oldest and gives one row per wheel and draw, holding the
 * numbers that have not come out later on that wheel and their delay. Today comes from the runtime
 * clock, so a test has to fix the clock before loading. The getters then read the rows by index
 * until the next load replaces them.
 */
#include "AnalyticsTestSupport.h"
#include "components/cTabAnalytics.h"
#include "runtime/Clock.h"

using namespace analytics_test;

namespace {
struct Board : F1Test {
    cTabAnalytics t;
    Board() { t.setActiveConnection(cn); }
    // Looks a row up by content, so tests need not know the order of wheels within a delay.
    // Returns -1 when nothing matches, so callers check the result before using it as an index.
    int findRow(const QString& ruota, int ritardo, const QString& numeri) const
    {
        for (int i = 0; i < t.GetItemCount(); ++i)
            if (t.GetRuotaByIndex(i) == ruota && t.GetRitardoByIndex(i) == ritardo && t.GetNumeriByIndex(i) == numeri)
                return i;
        return -1;
    }
};
} // namespace

TEST_F(Board, RowsOfTheLast730Days)
{
    rt::FixedClock clock(QDateTime(QDate(2021, 1, 5), QTime(10, 0)));
    YieldCounter yields;
    t.LoadTabelloneAnalitico();
    EXPECT_EQ(sql.statements.last(), QStringLiteral("SELECT dtEstr,ruota,estr1,estr2,estr3,estr4,estr5 FROM STORICO WHERE estr1 >0 AND "
                                                    "estr2 >0 AND estr3 >0 AND estr4 >0 AND estr5 >0 AND dtEstr >='2019-01-06' ORDER BY dtEstr DESC"));
    // Seven draws on 11 wheels make 77 rows. The first 11 belong to the newest draw and have delay
    // 0.
    ASSERT_EQ(t.GetItemCount(), 77);
    EXPECT_EQ(yields.count, 77);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(t.GetRitardoByIndex(i), 0) << i;
        EXPECT_EQ(t.GetERuotaByIndex(i), tessaro::gRuoteIndex(t.GetRuotaByIndex(i)));
    }
    for (int i = 1; i < 77; ++i)
        EXPECT_GE(t.GetRitardoByIndex(i), t.GetRitardoByIndex(i - 1)) << "delays never decrease along the rows";
    // FI on 07/01/2020 (22,48,12,59,34): 48 and 59 came out later on FI, so only these three are placed.
    const int fi = findRow(QStringLiteral("FI"), 4, QStringLiteral("22.12.34"));
    ASSERT_GE(fi, 0);
    EXPECT_EQ(t.GetERuotaByIndex(fi), 3);
    EXPECT_GE(findRow(QStringLiteral("CA"), 5, QStringLiteral("12.21")), 0);
    EXPECT_GE(findRow(QStringLiteral("BA"), 0, QStringLiteral("26.46.57.12.34")), 0);
    EXPECT_EQ(allRecords(), 0);
}

TEST_F(Board, TheWindowMovesWithTodayAndIgnoresTheDates)
{
    {
        rt::FixedClock clock(QDateTime(QDate(2022, 1, 1), QTime(0, 0)));
        t.LoadTabelloneAnalitico("01/01/2019", "02/01/2019");
        // One draw fewer than above: 6 * 11 = 66. The date arguments name days in 2019 but have no
        // influence on the window.
        EXPECT_EQ(t.GetItemCount(), 66) << "the draws of 2019-12-31 are out of the window";
        EXPECT_TRUE(sql.statements.last().contains(QStringLiteral("dtEstr >='2020-01-02'")));
    }
    {
        rt::FixedClock clock(QDateTime(QDate(2030, 1, 1), QTime(0, 0)));
        t.LoadTabelloneAnalitico();
        EXPECT_EQ(t.GetItemCount(), 0);
        // With no rows, even index 0 is out of range and yields the default values.
        EXPECT_EQ(t.GetNumeriByIndex(0), QString());
        EXPECT_EQ(t.GetRitardoByIndex(0), 0);
    }
}

TEST_F(Board, IndexesOutsideTheRows)
{
    rt::FixedClock clock(QDateTime(QDate(2021, 1, 5), QTime(0, 0)));
    t.LoadTabelloneAnalitico();
    const qint16 n = t.GetItemCount();
    // The index just before the first row and the one just past the last; the cast gives both list
    // items the same type.
    for (qint16 i : {qint16(-1), n}) {
        EXPECT_EQ(t.GetRitardoByIndex(i), 0);
        EXPECT_EQ(t.GetERuotaByIndex(i), 0);
        EXPECT_EQ(t.GetNumeriByIndex(i), QString());
        EXPECT_EQ(t.GetRuotaByIndex(i), QString());
    }
    EXPECT_EQ(allRecords(), 0);
}

TEST_F(Board, AFailedScanLeavesAnEmptyBoardAndARecord)
{
    rt::FixedClock clock(QDateTime(QDate(2021, 1, 5), QTime(0, 0)));
    t.LoadTabelloneAnalitico();
    ASSERT_GT(t.GetItemCount(), 0);
    // 91 lies outside 1 to 90 but passes the query's > 0 filters, and the date falls within the
    // window, so the load meets it.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO storico (concorsoNumero,dtEstr,ruota,estr1,estr2,estr3,estr4,estr5) "
                                    "VALUES (2,'2021-01-04','BA',91,1,2,3,4)")));
    t.LoadTabelloneAnalitico();
    // The rows of the earlier successful load must be gone too, not left as if they were current.
    EXPECT_EQ(t.GetItemCount(), 0);
    EXPECT_EQ(t.GetNumeriByIndex(0), QString());
    EXPECT_EQ(records(QStringLiteral("cTabAnalytics.LoadTabelloneAnalitico()")), 1);

    cTabAnalytics none;
    none.LoadTabelloneAnalitico();
    EXPECT_EQ(records(QStringLiteral("cTabAnalytics.LoadTabelloneAnalitico()")), 2);
}
