/*
 * Checks the statistics that cFrequenza builds from the draw archive: how often a number came out
 * on a wheel, the same as a percentage of draw dates, and how many draws ago it last appeared.
 * Each has its own load, which fills figures by number and wheel and a ranked list with entries 0
 * to 89. The getters read these, and before the load they answer 0 and write a log record. Further
 * tests hold countOutings to the rows, and the row order, of a query that stacks the five number
 * columns and groups them.
 */
#include "AnalyticsTestSupport.h"
#include "components/cFrequenza.h"
#include "components/OutingCounts.h"

using namespace analytics_test;

namespace {
struct Frequenza : F1Test {
    cFrequenza f;
    // f gets its connector here but loads no statistics, so each test chooses its own load.
    Frequenza() { f.setActiveConnection(cn); }
};

// Stacks the five number columns into one, so that a number is counted whatever its position.
// Union All matters: a plain UNION would drop the repeats of a number within one row. The column
// name estrazione comes from the first branch, and the trailing blank lets a WHERE clause on the
// alias st follow.
const QString kUnion = QStringLiteral(
    "SELECT st.ruota, st.estrazione, count(*) AS num FROM (SELECT storico.ID, storico.concorsoNumero, storico.dtestr,  storico.ruota,  "
    "storico.estr1 as estrazione FROM storico Union All SELECT storico.ID, storico.concorsoNumero, storico.dtestr,  storico.ruota,  "
    "storico.estr2 From storico Union All SELECT storico.ID, storico.concorsoNumero, storico.dtestr,  storico.ruota,  storico.estr3 "
    "From storico Union All SELECT storico.ID, storico.concorsoNumero, storico.dtestr,  storico.ruota,  storico.estr4 From storico "
    "Union All SELECT storico.ID, storico.concorsoNumero, storico.dtestr,  storico.ruota,  storico.estr5 From storico)AS st ");
// The frequency loads count the numbers of this scan instead of grouping the stacked columns.
const QString kScan = QStringLiteral("SELECT st.ruota,st.estr1,st.estr2,st.estr3,st.estr4,st.estr5 FROM storico AS st");

// The rows of the stacked counting query: what countOutings must give, row for row.
std::vector<tessaro::OutingCount> stackedCounts(cConnectionDB& cn, const QString& where)
{
    std::vector<tessaro::OutingCount> rows;
    ado::RecordsetPtr rs;
    // The ORDER BY has no second key, so equal counts come in whatever order the database yields,
    // and countOutings has to match that order too.
    EXPECT_TRUE(cn.rsOpen(rs, kUnion + where + QStringLiteral(" GROUP BY st.ruota,st.estrazione ORDER BY count(*) DESC")));
    // EXPECT_TRUE does not stop the function, so the loop itself has to cope with a recordset that
    // was not opened.
    for (; rs && !rs->EOF_(); rs->MoveNext())
        rows.push_back({rs->value(0), rs->value(1), rs->value(2).toInt64()});
    return rows;
}

// Compares countOutings with the stacked query row by row, order included. A failed ASSERT leaves
// only this function, so the caller goes on with its next filter; the trace names the filter in
// the failure message.
void expectStackedCounts(cConnectionDB& cn, const QString& where)
{
    SCOPED_TRACE(where.toStdString());
    const std::vector<tessaro::OutingCount> want = stackedCounts(cn, where);
    const auto got = tessaro::countOutings(cn, where);
    ASSERT_TRUE(got);
    // The sizes must agree before the loop indexes both lists with the same i.
    ASSERT_EQ(got->size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const tessaro::OutingCount &a = (*got)[i], &b = want[i];
        ASSERT_TRUE(a.ruota == b.ruota && a.estrazione == b.estrazione && a.num == b.num)
            << "row " << i << ": " << a.ruota.toText().toStdString() << ' ' << a.estrazione.toText().toStdString() << ' ' << a.num
            << " instead of " << b.ruota.toText().toStdString() << ' ' << b.estrazione.toText().toStdString() << ' ' << b.num;
    }
}
} // namespace

TEST_F(Frequenza, CountsAndRankedCountsOverTheWholeArchive)
{
    f.LoadFrequenti();
    EXPECT_EQ(sql.statements.last(), kScan);
    EXPECT_EQ(f.GetFrqNum(46, "BA"), 7);
    EXPECT_EQ(f.GetFrqNum(12, 1), 4);
    EXPECT_EQ(f.GetFrqNum(34, 1), 5);
    EXPECT_EQ(f.GetFrqNum(80, 2), 6);
    EXPECT_EQ(f.GetFrqNum(1, 1), 0);
    // One entry per distinct count, largest first, then -1 in every field.
    const int counts[] = {7, 6, 5, 4, 3, 2, 1};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(f.GetFrqTopTen(i), counts[i]) << i;
        // Several pairs can share a count, so this checks that the listed pair really has that
        // count, not which pair was chosen.
        EXPECT_EQ(f.GetFrqNum(f.GetFrqTopTenNumero(i), f.GetFrqTopTenERuota(i)), counts[i]) << i;
    }
    EXPECT_EQ(f.GetFrqTopTenNumero(0), 46); // the only count of 7
    EXPECT_EQ(f.GetFrqTopTenNumero(2), 34);
    EXPECT_EQ(f.GetFrqTopTenNumero(3), 12);
    EXPECT_EQ(f.GetFrqTopTenNumero(4), 68);
    EXPECT_EQ(f.GetFrqTopTenNumero(5), 79);
    for (int i = 7; i < 90; ++i) {
        EXPECT_EQ(f.GetFrqTopTen(i), -1);
        EXPECT_EQ(f.GetFrqTopTenNumero(i), -1);
        EXPECT_EQ(f.GetFrqTopTenERuota(i), -1);
    }
    // Outside 0 to 89 the answer is 0, while an unused entry inside the range holds -1.
    EXPECT_EQ(f.GetFrqTopTen(90), 0);
    EXPECT_EQ(f.GetFrqTopTen(-1), 0);
    EXPECT_EQ(allRecords(), 0);
}

TEST_F(Frequenza, PeriodAndWheelFilter)
{
    f.LoadFrequenti("01/01/2020", "31/12/2020");
    EXPECT_EQ(sql.statements.last(), kScan + QStringLiteral(" WHERE (st.dtEstr >='2020-01-01') AND (st.dtEstr <='2020-12-31')"));
    // 46 is in all seven BA draws of the archive, and five of them fall in this period.
    EXPECT_EQ(f.GetFrqNum(46, 1), 5);
    const int counts[] = {5, 4, 3, 2, 1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(f.GetFrqTopTen(i), counts[i]);
    EXPECT_EQ(f.GetFrqTopTen(5), -1);

    f.LoadFrequenti("01/01/2020", "31/12/2020", "BA,CA");
    EXPECT_EQ(sql.statements.last(), kScan + QStringLiteral(" WHERE (st.dtEstr >='2020-01-01') AND (st.dtEstr <='2020-12-31') AND "
                                                            "(st.ruota IN('BA') OR st.ruota IN('CA'))"));
    EXPECT_EQ(f.GetFrqNum(46, "BA"), 5);
    // Over the whole archive this count is 6; two of those outings lie outside the period.
    EXPECT_EQ(f.GetFrqNum(80, "CA"), 4);
    EXPECT_EQ(f.GetFrqNum(21, "FI"), 0) << "only the two wheels are read";
}

TEST_F(Frequenza, PercentagesOfDrawDates)
{
    f.LoadFrequenzaMedia("01/01/2020", "31/12/2020");
    // The last two statements belong together: the earlier one lists the draw dates, whose number
    // is the divisor, and the later one counts the outings. GROUP BY gives each date once although
    // the wheels have separate rows for it.
    ASSERT_GE(sql.statements.size(), 2);
    EXPECT_EQ(sql.statements[sql.statements.size() - 2],
              QStringLiteral("SELECT st.dtEstr From storico as st WHERE (st.dtEstr >='2020-01-01') AND (st.dtEstr <='2020-12-31') GROUP BY st.dtEstr"));
    EXPECT_FLOAT_EQ(f.GetFrqNumAVG(12, "BA"), 40.0f); // 2 of the 5 draw dates
    EXPECT_FLOAT_EQ(f.GetFrqNumAVG(46, 1), 100.0f);
    EXPECT_FLOAT_EQ(f.GetFrqNumAVG(1, 1), 0.0f);
    // Every row is taken: the 90 most frequent number-and-wheel pairs, equal counts each in its own entry.
    EXPECT_FLOAT_EQ(f.GetFrqTopTenAVG(0), 100.0f);
    // The last entry still has one outing in five dates, which is 20 %.
    EXPECT_FLOAT_EQ(f.GetFrqTopTenAVG(89), 20.0f);
    for (int i = 1; i < 90; ++i)
        EXPECT_LE(f.GetFrqTopTenAVG(i), f.GetFrqTopTenAVG(i - 1));
    // Entry 3 is looked up again through its number and wheel, so the three ranked getters must
    // describe one and the same pair.
    EXPECT_FLOAT_EQ(f.GetFrqNumAVG(f.GetFrqTopTenNumeroAVG(3), f.GetFrqTopTenERuotaAVG(3)), f.GetFrqTopTenAVG(3));
}

TEST_F(Frequenza, FewerThanNinetyPairsLeaveZeroEntries)
{
    f.LoadFrequenzaMedia("04/01/2020", "04/01/2020", "BA"); // one draw: five pairs at 100 %
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(f.GetFrqTopTenAVG(i), 100.0f);
    // The divisor is a single date, so each of the five numbers stands at 100 %. Entries past the
    // last pair stay 0 here, where the lists of LoadFrequenti and LoadRitardi use -1.
    EXPECT_FLOAT_EQ(f.GetFrqTopTenAVG(5), 0.0f);
    EXPECT_EQ(f.GetFrqTopTenNumeroAVG(5), 0);
    EXPECT_EQ(f.GetFrqTopTenERuotaAVG(89), 0);
}

// Lateness is the number of draws on the wheel since the last outing: 0 for a number in the newest
// draw read, -1 for one not found in the rows read.
TEST_F(Frequenza, LatenessAndRunningMaxima)
{
    YieldCounter yields;
    f.LoadRitardi();
    EXPECT_EQ(sql.statements.last(), QStringLiteral("SELECT ruota,estr1,estr2,estr3,estr4,estr5 FROM STORICO WHERE estr1 >0 AND estr2 >0 "
                                                    "AND estr3 >0 AND estr4 >0 AND estr5 >0 ORDER BY dtEstr DESC"));
    // 7 draw dates on 11 wheels make the 77 rows, and 90 numbers on 11 wheels make the 990 pairs.
    EXPECT_EQ(yields.count, 77) << "one yield per row; 990 pairs are never all placed";
    EXPECT_EQ(f.GetRitNum(12, "BA"), 0);
    EXPECT_EQ(f.GetRitNum(79, 1), 1);
    EXPECT_EQ(f.GetRitNum(20, 1), 6);
    EXPECT_EQ(f.GetRitNum(12, "FI"), 4);
    EXPECT_EQ(f.GetRitNum(12, "CA"), 5);
    EXPECT_EQ(f.GetRitNum(1, 1), -1);
    EXPECT_EQ(f.GetRitNum(12, "3"), 4) << "a text that reads as a number is a wheel number";
    // The ranked list has one entry for each lateness from 6 down to 1. Pairs with lateness 0
    // exist, such as 12 on BA, but get no entry, so entry 6 is already -1.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(f.GetRitTopTen(i), 6 - i);
        EXPECT_EQ(f.GetRitTopTenNumero(i), 20 + i);
        EXPECT_EQ(f.GetRitNum(f.GetRitTopTenNumero(i), f.GetRitTopTenERuota(i)), 6 - i);
    }
    for (int i = 6; i < 90; ++i) {
        EXPECT_EQ(f.GetRitTopTen(i), -1);
        EXPECT_EQ(f.GetRitTopTenNumero(i), -1);
        EXPECT_EQ(f.GetRitTopTenERuota(i), -1);
    }
    EXPECT_EQ(allRecords(), 0);
}

TEST_F(Frequenza, LatenessCountsFromTheNewestDrawOfThePeriod)
{
    f.LoadRitardi("01/01/2020", "31/12/2020", "BA");
    EXPECT_EQ(sql.statements.last(),
              QStringLiteral("SELECT ruota,estr1,estr2,estr3,estr4,estr5 FROM STORICO WHERE estr1 >0 AND estr2 >0 AND estr3 >0 AND estr4 >0 "
                             "AND estr5 >0 AND (dtEstr >='2020-01-01') AND (dtEstr <='2020-12-31') AND (ruota='BA') ORDER BY dtEstr DESC"));
    // Over the whole archive this is 0. The newest draw of all lies outside the period, so the
    // count starts at the draw before it and 12 is one draw behind.
    EXPECT_EQ(f.GetRitNum(12, 1), 1);
    EXPECT_EQ(f.GetRitNum(25, 1), 0);
    EXPECT_EQ(f.GetRitNum(21, 1), 4);
    // 20 came out on BA only in the oldest draw, which the period leaves out, so its lateness
    // changes from 6 to -1.
    EXPECT_EQ(f.GetRitNum(20, 1), -1);
    EXPECT_EQ(f.GetRitNum(21, "CA"), -1) << "only BA was read";
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f.GetRitTopTen(i), 4 - i);
        EXPECT_EQ(f.GetRitTopTenNumero(i), 21 + i);
        EXPECT_EQ(f.GetRitTopTenERuota(i), 1);
    }
    EXPECT_EQ(f.GetRitTopTen(4), -1);
}

TEST_F(Frequenza, ADateThatIsNoDateMatchesNothing)
{
    // Empty text counts as a bound, unlike an omitted argument, and becomes a comparison with NULL
    // that no row passes. The loads still succeed, so the getters answer with their no-data
    // values, -1 or 0, and write no record.
    f.LoadRitardi("", "");
    f.LoadFrequenti("", "");
    f.LoadFrequenzaMedia("", "");
    EXPECT_TRUE(sql.statements.last().contains(QStringLiteral("(st.dtEstr >=NULL)")));
    for (int i = 0; i < 90; ++i) {
        EXPECT_EQ(f.GetRitTopTen(i), -1);
        EXPECT_EQ(f.GetFrqTopTenNumero(i), -1);
        EXPECT_FLOAT_EQ(f.GetFrqTopTenAVG(i), 0.0f);
    }
    EXPECT_EQ(f.GetRitNum(46, 1), -1);
    EXPECT_EQ(f.GetFrqNum(46, 1), 0);
    EXPECT_EQ(allRecords(), 0);
}

TEST_F(Frequenza, GettersBeforeTheirLoadFailWithARecord)
{
    struct Case {
        // The procedure name that the failing getter writes to the log, used below to count the
        // records of that getter alone.
        const char* label;
        std::function<double()> call;
    };
    // The lambdas hold f by reference and run before any load. std::function<double()> brings the
    // whole-number and the percentage getters to one return type, so that a single loop can check
    // them.
    const Case cases[] = {
        {"cFrequenza.GetRitNum()", [&] { return f.GetRitNum(1, 1); }},
        {"cFrequenza.GetFrqNum()", [&] { return f.GetFrqNum(1, 1); }},
        {"cFrequenza.GetFrqNumAVG()", [&] { return f.GetFrqNumAVG(1, 1); }},
        {"cFrequenza.GetFrqTopTenERuotaAVG()", [&] { return f.GetFrqTopTenERuotaAVG(0); }},
        {"cFrequenza.GetFrqTopTenNumeroAVG()", [&] { return f.GetFrqTopTenNumeroAVG(0); }},
        {"cFrequenza.GetFrqTopTenAVG()", [&] { return f.GetFrqTopTenAVG(0); }},
        {"cFrequenza.GetRitTopTenERuota()", [&] { return f.GetRitTopTenERuota(0); }},
        {"cFrequenza.GetRitTopTenNumero()", [&] { return f.GetRitTopTenNumero(0); }},
        {"cFrequenza.GetRitTopTen()", [&] { return f.GetRitTopTen(0); }},
        {"cFrequenza.GetFrqTopTenERuota()", [&] { return f.GetFrqTopTenERuota(0); }},
        {"cFrequenza.GetFrqTopTenNumero()", [&] { return f.GetFrqTopTenNumero(0); }},
        {"cFrequenza.GetFrqTopTen()", [&] { return f.GetFrqTopTen(0); }},
    };
    for (const Case& c : cases) {
        // The 0 alone does not reveal the failure, since 0 is also a valid count or lateness; the
        // record is what tells them apart.
        EXPECT_EQ(c.call(), 0) << c.label;
        EXPECT_EQ(records(QString::fromLatin1(c.label)), 1) << c.label;
    }
    // Outside 0..89 a ranked getter answers 0 without a record, loaded or not.
    EXPECT_EQ(f.GetRitTopTen(-1), 0);
    EXPECT_EQ(f.GetFrqTopTenAVG(90), 0.0f);
    // 12 is the number of cases in the table, so the two calls out of range added nothing. Both
    // ran before any load, which shows that the index is checked before the missing list is
    // noticed.
    EXPECT_EQ(allRecords(), 12);
}

TEST_F(Frequenza, BadWheelOrNumberInAGetterIsLogged)
{
    f.LoadFrequenti();
    // A 0 with a record stands for a bad address. A valid pair that did not come out also gives 0
    // but writes nothing.
    EXPECT_EQ(f.GetFrqNum(46, "XX"), 0);
    EXPECT_EQ(f.GetFrqNum(46, 12), 0);
    EXPECT_EQ(f.GetFrqNum(91, 1), 0);
    EXPECT_EQ(records(QStringLiteral("cFrequenza.GetFrqNum()")), 3);
}

TEST_F(Frequenza, AWheelListNamingNoKnownWheelRunsNoStatement)
{
    // BA alone would be accepted, but one unknown item refuses the whole list. The load then stops
    // instead of dropping the wheel filter, which would have given 46 on BA a count of 5.
    f.LoadFrequenti("01/01/2020", "31/12/2020", "BA,X' OR 1=1 --");
    EXPECT_FALSE(sql.statements.last().contains(QStringLiteral("storico")));
    EXPECT_EQ(records(QStringLiteral("mDB.FormatRuoteToSql()")), 1);
    EXPECT_EQ(f.GetFrqNum(46, 1), 0);
}

TEST_F(Frequenza, AStoredZeroEndsAFrequencyLoadWithARecord)
{
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO storico (concorsoNumero,dtEstr,ruota,estr1,estr2,estr3,estr4,estr5) "
                                    "VALUES (6,'2020-01-16','BA',0,1,2,3,4)")));
    // The scan has no condition that keeps out the added row with its 0, so the load meets that
    // value and fails.
    f.LoadFrequenti();
    EXPECT_EQ(records(QStringLiteral("cFrequenza.LoadFrequenti()")), 1);
    EXPECT_EQ(f.GetFrqTopTen(0), 0) << "the ranked list is not replaced by a failed load";
    // LoadRitardi reads only rows whose five numbers are all above 0.
    f.LoadRitardi();
    EXPECT_EQ(records(QStringLiteral("cFrequenza.LoadRitardi()")), 0);
    // The condition drops the row as a whole, so the 1 stored beside the 0 is not seen either.
    EXPECT_EQ(f.GetRitNum(1, 1), -1);
}

TEST_F(Frequenza, NoConnectorOrAClosedOne)
{
    cFrequenza none;
    none.LoadRitardi();
    EXPECT_EQ(records(QStringLiteral("cFrequenza.LoadRitardi()")), 1);

    // The fixture has already loaded the wheel table, so it is cleared first to see which
    // connector fills it again.
    tessaro::resetWheelTable();
    auto closed = std::make_shared<cConnectionDB>();
    cFrequenza g;
    g.setActiveConnection(closed);
    // A closed connector is still kept as the active one.
    EXPECT_EQ(g.ActiveConnection(), closed);
    EXPECT_FALSE(tessaro::wheelTableLoaded()) << "a closed connector reloads nothing";
    f.setActiveConnection(cn);
    EXPECT_TRUE(tessaro::wheelTableLoaded());
}

TEST_F(Frequenza, OddValuesAreCountedAndOrderedAsTheStackedQueryGroupsThem)
{
    // Nulls, texts, fractions, wide numbers and blobs among the numbers; wheel codes that differ
    // only in case or in a trailing blank, or beyond ASCII (the last two in the opposite order as
    // UTF-16 and as UTF-8 bytes); equal counts everywhere.
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO storico (concorsoNumero,dtEstr,ruota,estr1,estr2,estr3,estr4,estr5) VALUES "
        "(6,'2020-01-16','BA',NULL,'x',5.5,9999999999,X'00'),(6,'2020-01-16','ba',12,'x',NULL,-3,X''),"
        "(6,'2020-01-16','BA ',46,'',0,'12',5.5),(6,'2020-01-16','É',7,7,'y',X'01',-9999999999),"
        "(6,'2020-01-16','～',8,'～',8,8,8),(6,'2020-01-16','😀',8,'😀',8,8,8),"
        "(6,'2020-01-16','Z',NULL,NULL,NULL,NULL,NULL),(6,'2020-01-16',X'4241',1,2,3,4,5)")));
    // The filters are none at all, a date that precedes the added rows, and two wheel codes that
    // differ only in case. The last puts BA and ba side by side, so countOutings must group them
    // just as the database does.
    for (const char* where : {"", " WHERE (st.dtEstr >='2020-01-14')", " WHERE (st.ruota IN('BA') OR st.ruota IN('ba'))"})
        expectStackedCounts(*cn, QString::fromLatin1(where));
}

TEST(FrequenzaOnArchive, CountsAreTheRowsOfTheStackedQueryOverPeriodsAndWheelLists)
{
    // Works on a copy of the archive instead of the small fixture data, so the counts and their
    // ties come from the archive's own draws.
    const auto db = testsupport::FixtureDb::copyOfArchive();
    const auto cn = db->open();
    const char* const periods[] = {
        "", "(st.dtEstr >='2010-01-01') AND (st.dtEstr <='2019-12-31')", "(st.dtEstr >='1939-01-01') AND (st.dtEstr <='1946-12-31')",
        "(st.dtEstr >='2025-06-03') AND (st.dtEstr <='2025-06-03')", "(st.dtEstr >='2030-01-01')"};
    const char* const wheels[] = {"", "(st.ruota IN('BA'))", "(st.ruota IN('RN') OR st.ruota IN('VE') OR st.ruota IN('CA'))"};
    // 5 periods by 3 wheel lists give 15 filters, among them a single day and the pair of empty
    // texts, which reads everything.
    for (const char* period : periods)
        for (const char* wheel : wheels) {
            // SqlAnd drops an empty part, so WHERE is added only when a condition remains; a bare
            // WHERE would not be valid SQL.
            const QString condition = tessaro::SqlAnd(QString::fromLatin1(period), QString::fromLatin1(wheel));
            expectStackedCounts(*cn, condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition);
        }
}
