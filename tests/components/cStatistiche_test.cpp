/*
 * Checks the probability and counting side of cStatistiche: theoretical percentages, expected
 * draws, item counts of the played lists and the listing of simple combinations. The calculations
 * work on values set through the setters and need no database. Only the last test opens a fixture
 * database, whose log shows the records left by failed listings. Setter calls carry over within a
 * test, so later expectations rest on the earlier ones.
 */
#include "LottoFixture.h"
#include "HookScopes.h"
#include "components/cStatistiche.h"
#include "runtime/Yield.h"

#include <optional>
#include <cmath>

using namespace lottotest;

TEST(cStatistiche, TheoreticalPercentageTable)
{
    // The expected values follow from 5 numbers drawn out of 90. For n = 2, k = 2 that is C(5,2) /
    // C(90,2) = 10 / 4005, about 0.2497 percent. r = 11 takes one minus the chance of 11 misses,
    // and r = 0 gives the same as r = 1. Asking for more hits than numbers played gives 0.
    cStatistiche s; // no connector needed
    const struct {
        short n, k, r;
        double pct;
    } cases[] = {
        {1, 1, 1, 5.0 / 90 * 100},
        {2, 2, 1, 0.249687890137},
        {1, 1, 11, (1 - std::pow(85.0 / 90, 11)) * 100},
        {2, 3, 1, 0},
        {0, 1, 1, 0},
        {90, 1, 1, 100},
        {1, 1, 0, 5.0 / 90 * 100},
        {10, 5, 1, 252.0 / 43949268 * 100},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(s.CalcolaPercTeorica(c.n, c.k, c.r), c.pct, 1e-9) << c.n << "," << c.k << "," << c.r;
    EXPECT_NEAR(s.CalcolaPercTeorica(1, 1, 11), 46.674, 1e-3);
}

TEST(cStatistiche, BinomialsExpectedDrawsAndEffectivePercentage)
{
    cStatistiche s;
    EXPECT_EQ(s.CalcolaCombSemplici(90, 5), 43949268.0);
    EXPECT_EQ(s.CalcolaCombSemplici(3, 5), 0.0);
    EXPECT_EQ(s.CalcolaCombSemplici(5, 0), 0.0);
    EXPECT_EQ(s.CalcolaCombSemplici(4, 2), 6.0);

    s.setEstrNumeriString(QStringLiteral("7"));
    s.setEstrCombinazione(1);
    s.setEstrRuoteString(QStringLiteral("BA"));
    // One number on one wheel has a chance of 5/90 per draw, so 100 / 5.5556 = 18 draws are
    // expected.
    EXPECT_NEAR(s.CalcolaNumEstrDaPerc(), 18.0, 1e-9);
    EXPECT_EQ(s.CalcolaNumEstrDaPerc(true), -1) << "no draws in the period";
    EXPECT_EQ(s.EstrCalcolaPercEffettiva(), 0);
    s.setEstrContaTutteLeEstrazioniNelleDate(200);
    s.setEstrContaTutteLeEstrazioniSortiteNelleDate(50);
    EXPECT_EQ(s.EstrCalcolaPercEffettiva(), 25);
    // The flag switches to the effective percentage: 50 hits in 200 draws is 25 percent, hence 100
    // / 25 = 4. Without draws that percentage is 0 and the result is -1.
    EXPECT_EQ(s.CalcolaNumEstrDaPerc(true), 4);
    s.setEstrCombinazione(3); // a terno of one number cannot happen
    EXPECT_EQ(s.CalcolaNumEstrDaPerc(), -1);
}

TEST(cStatistiche, ListWritersCountTheirItems)
{
    cStatistiche s;
    EXPECT_TRUE(s.DataDa().isNull());
    EXPECT_TRUE(s.DataA().isNull());
    ASSERT_NE(s.Distanze(), nullptr);
    const auto distanze = s.Distanze();
    s.setEstrNumeriString(QStringLiteral("1,2,3"));
    EXPECT_EQ(s.EstrNumeriGiocatiQta(), 3);
    // Items are counted by their separators, so the empty one between the commas counts too.
    s.setEstrNumeriString(QStringLiteral("1,,3"));
    EXPECT_EQ(s.EstrNumeriGiocatiQta(), 3);
    s.setEstrNumeriString(QString());
    EXPECT_EQ(s.EstrNumeriGiocatiQta(), 3) << "an empty text leaves the count";
    EXPECT_EQ(s.EstrNumeriString(), QString());
    s.setEstrRuoteString(QStringLiteral("BA,CA"));
    EXPECT_EQ(s.EstrRuoteGiocateQta(), 2);
    s.setEstrRuoteString(QStringLiteral("  "));
    EXPECT_EQ(s.EstrRuoteGiocateQta(), 2);
    EXPECT_EQ(s.Distanze(), distanze) << "the same cDistanze for the object's whole life";
}

TEST(cStatistiche, SimpleCombinationsYieldAfterEach)
{
    testsupport::FixtureDb db; // for the log folder
    cStatistiche s;
    int yields = 0;
    std::optional<testsupport::YieldScope> yieldHook;
    yieldHook.emplace([&] { ++yields; });
    s.setEstrNumeriString(QStringLiteral("10,20,30"));
    s.setEstrCombinazione(2);
    const auto list = s.CombinazioniSempliciString();
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(*list, QStringLiteral("10,20|10,30|20,30").split(u'|'));
    EXPECT_EQ(yields, 3);
    s.setEstrNumeriString(QStringLiteral("1,2,3,4,5"));
    s.setEstrCombinazione(3);
    const auto ten = s.CombinazioniSempliciString();
    ASSERT_TRUE(ten.has_value());
    EXPECT_EQ(ten->size(), 10);
    EXPECT_EQ(ten->front(), QStringLiteral("1,2,3"));
    EXPECT_EQ(ten->back(), QStringLiteral("3,4,5"));
    // The hook is removed here, so the failing calls below run without it.
    yieldHook.reset();

    cStatistiche empty;
    empty.setEstrCombinazione(2);
    // No numbers were set, so there is no list at all, which differs from an empty one, and one
    // record is logged.
    EXPECT_FALSE(empty.CombinazioniSempliciString().has_value());
    EXPECT_EQ(recordCount(db.log(kLibLog)), 1);
    EXPECT_TRUE(db.log(kLibLog).contains(QStringLiteral("- Procedura: cStatistiche.CombinazioniS()\r\n")));

    // C(40, 20) rows do not fit a 32-bit bound: overflow, no list, one more record.
    QStringList forty;
    for (int i = 1; i <= 40; ++i)
        forty << QString::number(i);
    empty.setEstrNumeriString(forty.join(u','));
    empty.setEstrCombinazione(20);
    EXPECT_FALSE(empty.CombinazioniSempliciString().has_value());
    EXPECT_EQ(recordCount(db.log(kLibLog)), 2);
    EXPECT_TRUE(db.log(kLibLog).contains(QStringLiteral("Errore N.: 6")));
}
