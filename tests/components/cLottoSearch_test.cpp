/*
 * Checks the number search of cLotto and the outing distances of cDistanze, first on a small
 * archive whose figures can be worked out by hand, then on a copy of an archive searched over
 * periods that reach back to 1939. LoadLottoEstr returns the dates as a recordset and leaves the
 * hit totals, and with statistics switched on a statistics object, on the same cLotto, so both
 * belong to the latest search only. cDistanze is driven through those statistics and also alone,
 * with its connection set by hand. On the archive copy, one joined SQL statement walked in plain
 * code supplies the expected outings. Counts of log records tell a quiet refusal or an empty
 * result from a failure.
 */
#include "LottoFixture.h"
#include "components/TessaroSql.h"
#include "runtime/Dates.h"

#include <QDate>

using namespace lottotest;

namespace {
// The bounds are day-first text. This year takes in five of the seven draw dates used here, 4, 7,
// 9, 11 and 14 January 2020, and leaves out 31 December 2019 and 2 January 2021, so a bound that
// is dropped changes the results.
const Variant kFrom2020(QStringLiteral("01/01/2020"));
const Variant kTo2020(QStringLiteral("31/12/2020"));

// The order of the fields matters, because expected values are written as plain brace lists: {4,
// 2, 0, 0, 0, 2} means 4 ambate, 2 ambi, no terni, quaterne or cinquine, and 2 in sortite.
// Swapping two fields would still compile and change what each case expects.
struct Totals {
    int ambate, ambi, terni, quaterne, cinquine, sortite;
};
// Reads the counters that the latest search left on the object, so it has to be called before the
// next search on that object.
Totals totals(const cLotto& l) { return {l.Ambate(), l.Ambi(), l.Terni(), l.Quaterne(), l.Cinquine(), l.ContaSortiteTrovate()}; }
// EXPECT_EQ compares through this. A field added to Totals has to be added here as well, or a
// difference in it passes unnoticed.
bool operator==(const Totals& a, const Totals& b)
{
    return a.ambate == b.ambate && a.ambi == b.ambi && a.terni == b.terni && a.quaterne == b.quaterne
        && a.cinquine == b.cinquine && a.sortite == b.sortite;
}
// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of Totals.
// A failed comparison then prints 4/2/0/0/0 rows 2 instead of raw bytes.
void PrintTo(const Totals& t, std::ostream* os)
{
    *os << t.ambate << "/" << t.ambi << "/" << t.terni << "/" << t.quaterne << "/" << t.cinquine << " rows " << t.sortite;
}
} // namespace

// An empty derived type gives these tests a suite name of their own. Googletest builds a new
// Search object for each test, so a switch such as the statistics one, set on lotto in one test,
// does not reach the next.
struct Search : F1 {};

TEST_F(Search, HitTotalsAndDatesBySizeAndWheels)
{
    // Larger groups count the combinations inside the hits of each row. With 12,34,46,57 on BA the
    // three rows hold 4, 3 and 4 of the numbers: ambate 4+3+4 = 11, ambi 6+3+6 = 15, terni 4+1+4 =
    // 9, quaterne 1+0+1 = 2. The sortite figure counts wheel rows while the dates are listed once
    // each, so 12,34 on BA, CA and FI gives 5 rows on 3 dates.
    const struct {
        // A number given twice counts once: 12,12 finds two rows with 2 ambate and no ambo.
        QString sNum;
        // The fewest hits a wheel row needs to be found. 0 gives the same result as 1, and a size
        // above the quantity of numbers played finds nothing, as 3 and 6 do with two numbers.
        short k;
        QString sRuote;
        // This switch overrides the wheel list, and an empty list has the same effect without it:
        // CA with the switch on and no wheel with it off both give the three rows of all wheels.
        bool tutteRuote;
        QString dates;
        Totals expected;
    } cases[] = {
        {QStringLiteral("12,34"), 2, QStringLiteral("BA"), false, QStringLiteral("11/01/2020,04/01/2020"), {4, 2, 0, 0, 0, 2}},
        {QStringLiteral("12,34"), 1, QStringLiteral("BA"), false, QStringLiteral("11/01/2020,07/01/2020,04/01/2020"), {5, 2, 0, 0, 0, 3}},
        {QStringLiteral("12,34"), 1, QStringLiteral("BA,CA,FI"), false, QStringLiteral("11/01/2020,07/01/2020,04/01/2020"), {8, 3, 0, 0, 0, 5}},
        {QStringLiteral("12,34"), 2, QStringLiteral("CA"), true, QStringLiteral("11/01/2020,07/01/2020,04/01/2020"), {6, 3, 0, 0, 0, 3}},
        {QStringLiteral("12,34"), 0, QStringLiteral("BA"), false, QStringLiteral("11/01/2020,07/01/2020,04/01/2020"), {5, 2, 0, 0, 0, 3}},
        {QStringLiteral("12,34"), 3, QStringLiteral("BA"), false, QString(), {0, 0, 0, 0, 0, 0}},
        {QStringLiteral("12,34,46,57,21"), 5, QStringLiteral("BA"), false, QStringLiteral("04/01/2020"), {5, 10, 10, 5, 1, 1}},
        {QStringLiteral("12,34,46,57"), 3, QStringLiteral("BA"), false, QStringLiteral("11/01/2020,07/01/2020,04/01/2020"), {11, 15, 9, 2, 0, 3}},
        {QStringLiteral("12,34"), 6, QStringLiteral("BA"), false, QString(), {0, 0, 0, 0, 0, 0}},
        {QStringLiteral("12,12"), 1, QStringLiteral("BA"), false, QStringLiteral("11/01/2020,04/01/2020"), {2, 0, 0, 0, 0, 2}},
        {QStringLiteral("12,34"), 2, QString(), false, QStringLiteral("11/01/2020,07/01/2020,04/01/2020"), {6, 3, 0, 0, 0, 3}},
    };
    for (const auto& c : cases) {
        // The search takes this by reference and can turn it on, so each case starts again from
        // false. A list that holds numbers must leave it off.
        bool all = false;
        const auto rs = lotto.LoadLottoEstr(c.sNum, c.k, c.sRuote, kFrom2020, kTo2020, all, c.tutteRuote, false);
        ASSERT_NE(rs, nullptr) << c.sNum.toStdString() << " k=" << c.k;
        EXPECT_EQ(column(rs, QStringLiteral("dtEstr")).join(u','), c.dates) << c.sNum.toStdString() << " k=" << c.k
                                                                            << " " << c.sRuote.toStdString();
        EXPECT_EQ(totals(lotto), c.expected) << c.sNum.toStdString() << " k=" << c.k << " " << c.sRuote.toStdString();
        EXPECT_FALSE(all);
    }
    // Contest numbers travel with the dates; the oldest comes first on request.
    bool all = false;
    // Without bounds the outings of 2019 and 2021 join in. Contest number 1 then belongs to two
    // dates, which is why a draw is told apart by its date and not by its number.
    const auto rs = lotto.LoadLottoEstr(QStringLiteral("12,34"), 2, QStringLiteral("BA"), Variant(), Variant(), all, false, true);
    EXPECT_EQ(column(rs, QStringLiteral("dtEstr")).join(u','), QStringLiteral("31/12/2019,04/01/2020,11/01/2020,02/01/2021"));
    EXPECT_EQ(column(rs, QStringLiteral("concorsoNumero")).join(u','), QStringLiteral("155,1,4,1"));
    EXPECT_EQ(recordCount(log()), 0);
}

// A search's dates are read whole before it returns, while the window that asked reads one state
// of the archive: another program may take the file the moment after, and they still walk.
TEST_F(Search, TheDatesAreReadWholeBeforeTheSearchReturns)
{
    bool all = false;
    const auto rs = lotto.LoadLottoEstr(QStringLiteral("12,34"), 1, QStringLiteral("BA"), kFrom2020, kTo2020, all, false, false);
    ASSERT_NE(rs, nullptr);
    // An exclusive lock is refused while another connection still has a read open on the file.
    // Getting it shows that no statement of the search is pending, and reading the dates below
    // while it is held shows that they come from memory.
    testsupport::DbLock held(db.path(), testsupport::DbLock::Kind::Exclusive);
    EXPECT_TRUE(held.held()) << "the search still reads the file";
    EXPECT_EQ(column(rs, QStringLiteral("dtEstr")).join(u','), QStringLiteral("11/01/2020,07/01/2020,04/01/2020"));
}

TEST_F(Search, DateBoundsEmptyTextAndNull)
{
    bool all = false;
    // A date given as empty text compares with NULL and finds nothing; Null sets no bound.
    auto rs = lotto.LoadLottoEstr(QStringLiteral("12"), 1, QStringLiteral("BA"), QStringLiteral(""), Variant::null(), all);
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->RecordCount(), 0);
    // The upper bound is inclusive: the draw of 4 January itself is in the result. A QDate works
    // as a bound just as day-first text does.
    rs = lotto.LoadLottoEstr(QStringLiteral("12"), 1, QStringLiteral("BA"), Variant::null(), QDate(2020, 1, 4), all);
    EXPECT_EQ(column(rs, QStringLiteral("dtEstr")).join(u','), QStringLiteral("04/01/2020,31/12/2019"));
}

TEST_F(Search, RefusedListsRunNoStatement)
{
    // Records the statements run on the connection from here on. It has to stay empty through the
    // first loop, which shows that a list is checked before any SQL runs.
    SqlCapture sql(*cn);
    // Numbers must be separated by commas and be numeric, and wheels must be known codes. One bad
    // entry refuses the whole list, as XX does beside BA, and even the blank before CA is enough.
    const struct {
        QString sNum, sRuote;
    } cases[] = {
        {QStringLiteral("1;2"), QStringLiteral("BA")},
        {QStringLiteral("12,a"), QStringLiteral("BA")},
        {QStringLiteral("12) OR (1=1"), QStringLiteral("BA")},
        {QStringLiteral("12"), QStringLiteral("BA,XX")},
        {QStringLiteral("12"), QStringLiteral("BA' OR 'x'='x")},
        {QStringLiteral("12"), QStringLiteral(" CA")},
    };
    // Statistics run statements of their own, which would hide whether the search itself stayed
    // silent.
    lotto.setStatisticsIsActive(false);
    for (const auto& c : cases) {
        bool all = false;
        // A refusal returns no recordset at all, whereas a search that merely finds nothing
        // returns an empty one. The totals are cleared too, so figures of an earlier search cannot
        // be taken for this one's.
        EXPECT_EQ(lotto.LoadLottoEstr(c.sNum, 1, c.sRuote, kFrom2020, kTo2020, all), nullptr) << c.sNum.toStdString();
        EXPECT_EQ(totals(lotto), (Totals{0, 0, 0, 0, 0, 0}));
    }
    EXPECT_TRUE(sql.statements.isEmpty()) << sql.statements.join(u'\n').toStdString();
    // With statistics on, the distances refuse the same list: no outing statement either.
    lotto.setStatisticsIsActive(true);
    bool all = false;
    EXPECT_EQ(lotto.LoadLottoEstr(QStringLiteral("1;2"), 1, QStringLiteral("BA"), kFrom2020, kTo2020, all), nullptr);
    ASSERT_NE(lotto.Statistiche(), nullptr);
    EXPECT_EQ(lotto.Statistiche()->Distanze()->ItemCount(), 0);
    // Only the reading of draw dates for the statistics may appear here. A statement with any
    // other beginning would mean that the refused list had reached the database.
    for (const QString& s : sql.statements)
        EXPECT_TRUE(s.startsWith(QStringLiteral("SELECT storico.dtEstr From storico "))) << s.toStdString();
    // A refused list is an ordinary answer and not a failure, so nothing is logged even with
    // statistics on.
    EXPECT_EQ(recordCount(log()), 0);
}

TEST_F(Search, AllDrawsFormListsEveryDateOfTheRange)
{
    // An empty number list asks for every draw of the range. The wheel hits stay at zero and the
    // last total counts the dates listed, here 5.
    lotto.setStatisticsIsActive(true);
    bool all = false;
    auto rs = lotto.LoadLottoEstr(QString(), 0, QString(), kFrom2020, kTo2020, all);
    EXPECT_TRUE(all) << "an empty number list turns the caller's switch on";
    EXPECT_EQ(column(rs, QStringLiteral("dtEstr")).join(u','),
              QStringLiteral("14/01/2020,11/01/2020,09/01/2020,07/01/2020,04/01/2020"));
    EXPECT_EQ(totals(lotto), (Totals{0, 0, 0, 0, 0, 5}));
    // Statistics are still built for an empty list given with the switch off.
    ASSERT_NE(lotto.Statistiche(), nullptr);
    const auto d = lotto.Statistiche()->Distanze();
    ASSERT_EQ(d->ItemCount(), 1);
    // With no outing there is a single record, whose distance is all five draw dates of the range.
    // Both of its dates stay unset, so the average is 5 draws while the longest gap in days is 0.
    EXPECT_EQ(d->Distance(1), 5);
    EXPECT_EQ(d->DateLast(1), Variant(cDistanze::NoDate));
    EXPECT_EQ(d->DatePrec(1), Variant(cDistanze::NoDate));
    EXPECT_EQ(d->Ruota(1), cDistanze::NoValue);
    EXPECT_EQ(d->GetAVGDistance(), 5.0f);
    EXPECT_EQ(d->GetMaxDistanceDays(), 0);

    // The switch given on: numbers and wheels are ignored, no statistics.
    all = true;
    rs = lotto.LoadLottoEstr(QStringLiteral("12,34"), 2, QStringLiteral("BA"), Variant(), Variant(), all, false, true);
    EXPECT_EQ(rs->RecordCount(), 7);
    EXPECT_EQ(column(rs, QStringLiteral("dtEstr")).first(), QStringLiteral("31/12/2019"));
    EXPECT_EQ(lotto.Statistiche(), nullptr);
    EXPECT_EQ(totals(lotto), (Totals{0, 0, 0, 0, 0, 7}));
}

TEST_F(Search, StatisticsOfAnAmboOnOneWheel)
{
    // Before the first search the totals read as zero and there is no statistics object, so
    // callers have to test for null.
    EXPECT_EQ(lotto.Ambate(), 0);
    EXPECT_EQ(lotto.Statistiche(), nullptr);
    lotto.setStatisticsIsActive(true);
    bool all = false;
    const auto rs = lotto.LoadLottoEstr(QStringLiteral("12,34"), 2, QStringLiteral("BA"), kFrom2020, kTo2020, all);
    ASSERT_NE(rs, nullptr);
    const cStatistichePtr s = lotto.Statistiche();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->EstrNumeriString(), QStringLiteral("12,34"));
    EXPECT_EQ(s->EstrNumeriGiocatiQta(), 2);
    EXPECT_EQ(s->EstrCombinazione(), 2);
    EXPECT_EQ(s->EstrRuoteString(), QStringLiteral("BA"));
    EXPECT_EQ(s->EstrRuoteGiocateQta(), 1);
    EXPECT_EQ(s->DataDa(), kFrom2020);
    EXPECT_EQ(s->DataA(), kTo2020);
    // The range has five draw dates and two of them hold an outing, which gives the effective
    // percentage below: 2 / 5 = 40.
    EXPECT_EQ(s->EstrContaTutteLeEstrazioniNelleDate(), 5);
    EXPECT_EQ(s->EstrContaTutteLeEstrazioniSortiteNelleDate(), 2);
    EXPECT_EQ(s->EstrContaSortiteTrovate(), 2);
    EXPECT_EQ(s->EstrAmbate(), 4);
    EXPECT_EQ(s->EstrAmbi(), 2);
    // Ambate and ambi together: 4 + 2 = 6.
    EXPECT_EQ(s->EstrContaCombinazioniTrovate(), 6);
    EXPECT_DOUBLE_EQ(s->EstrCalcolaPercEffettiva(), 40);
    // Results are percentages. An ambo on one wheel has C(5,2) / C(90,2) = 10 / 4005, or 0.249688
    // percent, and the expected wait is the inverse, 100 / 0.249688 = 400.5 draws. With true the
    // effective percentage is used instead: 100 / 40 = 2.5 draws.
    EXPECT_NEAR(s->CalcolaPercTeorica(2, 2, 1), 0.249688, 1e-6);
    EXPECT_NEAR(s->CalcolaNumEstrDaPerc(), 400.5, 1e-3);
    EXPECT_DOUBLE_EQ(s->CalcolaNumEstrDaPerc(true), 2.5);

    // Outings newest first, field by field with their kinds.
    const auto d = s->Distanze();
    EXPECT_EQ(d->ActiveConnection(), cn);
    EXPECT_FALSE(d->ISSortASC());
    ASSERT_EQ(d->ItemCount(), 2);
    // Record 1 is the current delay: only the draw of 14 January follows the outing of the 11th,
    // so its distance is 1 and it has no later date. Record 2 counts the draws of the 9th and the
    // 7th, which lie between the outings of the 11th and the 4th.
    EXPECT_EQ(d->Distance(1), 1);
    EXPECT_EQ(d->DateLast(1), Variant(cDistanze::NoDate));
    EXPECT_EQ(d->DatePrec(1), Variant(QDate(2020, 1, 11)));
    EXPECT_EQ(d->DateDiff(1), Variant(cDistanze::NoValue));
    EXPECT_EQ(d->Ruota(1), QStringLiteral("BA"));
    EXPECT_EQ(d->combinazione(1).toInt(), 2);
    EXPECT_EQ(d->ConcorsoNumero(1).toInt(), 4);
    EXPECT_EQ(d->Distance(2), 2);
    // The kinds differ on purpose in these checks: the date carried over from the record before is
    // text, while the date of the record's own outing is a date value. Code that compares the two
    // has to convert one of them.
    EXPECT_EQ(d->DateLast(2), Variant(QStringLiteral("11/01/2020")));
    EXPECT_EQ(d->DatePrec(2), Variant(QDate(2020, 1, 4)));
    EXPECT_EQ(d->DateDiff(2).toInt(), 7);
    EXPECT_EQ(d->ConcorsoNumero(2).toInt(), 1);
    EXPECT_FLOAT_EQ(d->GetAVGDistance(), 1.5f);
    EXPECT_EQ(d->GetMinDistance(), 1);
    EXPECT_EQ(d->GetMaxDistance(), 2);
    // Only record 2 has a difference in days, so the average is 7 over one value. Record 1 holds
    // NoValue there and is left out, not counted as 0.
    EXPECT_FLOAT_EQ(d->GetAVGDistanceDays(), 7.0f);
    EXPECT_EQ(d->GetMinDistanceDays(), 7);
    EXPECT_EQ(d->GetMaxDistanceDays(), 7);
    // Index 0 is the empty record; outside 0..ItemCount fails with 9.
    EXPECT_EQ(d->Distance(0), 0);
    EXPECT_TRUE(d->DateLast(0).isEmpty());
    EXPECT_EQ(d->Ruota(0), QString());
    // The error number has to be checked as well as the throw, which EXPECT_THROW cannot do.
    try {
        d->Distance(3);
        ADD_FAILURE() << "index 3 of 2";
    } catch (const RtError& e) {
        EXPECT_EQ(e.number(), 9);
    }

    // The search asked oldest first: the distances still come newest first.
    bool all2 = false;
    // The last argument orders the recordset only. Record 1 of the statistics is still the outing
    // of 11 January, so code that reads them need not know how the search was sorted.
    lotto.LoadLottoEstr(QStringLiteral("12,34"), 2, QStringLiteral("BA"), kFrom2020, kTo2020, all2, false, true);
    EXPECT_NE(lotto.Statistiche(), s) << "every search builds new statistics";
    EXPECT_EQ(lotto.Statistiche()->Distanze()->DatePrec(1), Variant(QDate(2020, 1, 11)));
    EXPECT_EQ(recordCount(log()), 0);
}

TEST_F(Search, OutingsOldestFirst)
{
    // Used without a cLotto, the object needs its connection set before the load.
    cDistanze d;
    d.setActiveConnection(cn);
    bool all = false;
    d.LoadDistanze(QStringLiteral("12,34"), 2, QStringLiteral("BA"), kFrom2020, kTo2020, all, false, true);
    EXPECT_TRUE(d.ISSortASC());
    // The two outings give two records and the closing delay adds a third. The distances are 0, 2
    // and 1, hence the average of 3 / 3 = 1.
    ASSERT_EQ(d.ItemCount(), 3);
    // Draw dates before the oldest outing (none here), then outing to outing, then the current delay.
    EXPECT_EQ(d.Distance(1), 0);
    EXPECT_EQ(d.DatePrec(1), Variant(cDistanze::NoDate));
    EXPECT_EQ(d.DateLast(1), Variant(QDate(2020, 1, 4)));
    EXPECT_EQ(d.DateDiff(1), Variant(cDistanze::NoValue));
    EXPECT_EQ(d.Ruota(1), QStringLiteral("BA"));
    EXPECT_EQ(d.Distance(2), 2);
    // In this order the carried date is the earlier one, so DatePrec holds text and DateLast the
    // date value, the reverse of the newest-first load.
    EXPECT_EQ(d.DatePrec(2), Variant(QStringLiteral("04/01/2020")));
    EXPECT_EQ(d.DateLast(2), Variant(QDate(2020, 1, 11)));
    EXPECT_EQ(d.DateDiff(2).toInt(), 7);
    EXPECT_EQ(d.Distance(3), 1);
    EXPECT_EQ(d.DatePrec(3), Variant(QStringLiteral("11/01/2020")));
    EXPECT_EQ(d.DateLast(3), Variant(cDistanze::NoDate));
    EXPECT_EQ(d.ConcorsoNumero(3), Variant(cDistanze::NoValue));
    EXPECT_EQ(d.combinazione(3), Variant(cDistanze::NoValue));
    EXPECT_FLOAT_EQ(d.GetAVGDistance(), 1.0f);
    EXPECT_EQ(d.GetMinDistance(), 0);
    EXPECT_EQ(d.GetMaxDistance(), 2);
    EXPECT_FLOAT_EQ(d.GetAVGDistanceDays(), 7.0f);
}

TEST_F(Search, OutingsOnSeveralWheelsOfOneDate)
{
    cDistanze d;
    d.setActiveConnection(cn);
    bool all = false;
    d.LoadDistanze(QStringLiteral("12,34"), 1, QStringLiteral("BA,CA,FI"), Variant(), Variant(), all);
    // One record per outing row, not per date: 7 and 4 January each have two wheels. The oldest
    // draw is itself an outing, so no closing record follows.
    ASSERT_EQ(d.ItemCount(), 7);
    QList<int> distances;
    QList<QDate> dates;
    QList<int> sameDateDiffs;
    for (int i = 1; i <= 7; ++i) {
        distances << d.Distance(i);
        dates << d.DatePrec(i).toDate();
    }
    // The 1s are the draws of 14 January 2020 and of the 9th, which had no outing. A second wheel
    // on a date has distance 0, because no draw lies between the two.
    EXPECT_EQ(distances, (QList<int>{0, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(dates, (QList<QDate>{QDate(2021, 1, 2), QDate(2020, 1, 11), QDate(2020, 1, 7), QDate(2020, 1, 7),
                                   QDate(2020, 1, 4), QDate(2020, 1, 4), QDate(2019, 12, 31)}));
    // The engine orders the wheels of one date: compare them as a set.
    QStringList wheels07{d.Ruota(3), d.Ruota(4)};
    wheels07.sort();
    EXPECT_EQ(wheels07, (QStringList{QStringLiteral("BA"), QStringLiteral("FI")}));
    EXPECT_EQ(d.DateDiff(4).toInt(), 0) << "a second wheel of the same date";
    EXPECT_EQ(d.DateDiff(2).toInt(), 357);
    EXPECT_NEAR(d.GetAVGDistance(), 2.0 / 7, 1e-6);
    EXPECT_EQ(d.GetMinDistance(), 0);
    EXPECT_EQ(d.GetMaxDistance(), 1);
    // Six records have a day difference: 357 + 4 + 0 + 3 + 0 + 4 = 368. The zeros of a shared date
    // count in this average and set the minimum.
    EXPECT_NEAR(d.GetAVGDistanceDays(), 368.0 / 6, 1e-4);
    EXPECT_EQ(d.GetMinDistanceDays(), 0);
    EXPECT_EQ(d.GetMaxDistanceDays(), 357);
}

TEST_F(Search, OutingsEdgeCases)
{
    cDistanze d;
    d.setActiveConnection(cn);
    bool all = false;
    // An empty list of numbers: one end record over the range.
    d.LoadDistanze(QString(), 2, QStringLiteral("BA"), kFrom2020, kTo2020, all);
    EXPECT_TRUE(all);
    ASSERT_EQ(d.ItemCount(), 1);
    EXPECT_EQ(d.Distance(1), 5);
    EXPECT_EQ(d.GetMaxDistance(), 5);
    // No draw date in the range: no record, the statistics keep their values.
    all = false;
    // The maximum of 5 checked below is left from the load before, so ItemCount has to be looked
    // at before the statistics are used. Index 0, readable after a load that gave records, fails
    // here as well.
    d.LoadDistanze(QStringLiteral("12"), 1, QStringLiteral("BA"), QStringLiteral("01/01/2030"), Variant(), all);
    EXPECT_EQ(d.ItemCount(), 0);
    EXPECT_EQ(d.GetMaxDistance(), 5);
    EXPECT_THROW(d.Distance(0), RtError);
    // Newest draw date an outing, newest first: record 1 has distance 0.
    d.LoadDistanze(QStringLiteral("12"), 1, QStringLiteral("BA"), Variant(), Variant(), all);
    EXPECT_EQ(d.Distance(1), 0);
    EXPECT_EQ(d.DateLast(1), Variant(cDistanze::NoDate));
    // One outing only: the current delay, then the draws before it.
    d.LoadDistanze(QStringLiteral("26"), 1, QStringLiteral("BA"), Variant(), Variant(), all);
    ASSERT_EQ(d.ItemCount(), 2) << "the only outing is the newest draw, then the draws before it";
    EXPECT_EQ(d.Distance(1), 0);
    EXPECT_EQ(d.Distance(2), 6);
    d.LoadDistanze(QStringLiteral("25"), 1, QStringLiteral("BA"), Variant(), Variant(), all);
    ASSERT_EQ(d.ItemCount(), 2);
    EXPECT_EQ(d.Distance(1), 1);
    EXPECT_EQ(d.Distance(2), 5);
    EXPECT_EQ(d.DateLast(2), Variant(QStringLiteral("14/01/2020")));
    EXPECT_EQ(d.DatePrec(2), Variant(cDistanze::NoDate));
    // A single outing leaves no pair of dates to subtract, so the longest gap in days is 0.
    EXPECT_EQ(d.GetMaxDistanceDays(), 0);
    // A wheel list with the all switches both on is not used.
    all = true;
    d.LoadDistanze(QStringLiteral("12,34"), 2, QStringLiteral("XX"), kFrom2020, kTo2020, all, true);
    EXPECT_EQ(d.ItemCount(), 3);
    // Without a connector the load fails with a record.
    cDistanze none;
    none.LoadDistanze(QStringLiteral("12"), 1, QStringLiteral("BA"), Variant(), Variant(), all);
    EXPECT_EQ(none.ItemCount(), 0);
    // This one record is from the load without a connection, so the empty and unusual loads above
    // have logged nothing.
    EXPECT_EQ(recordCount(log()), 1);
    EXPECT_TRUE(log().contains(QStringLiteral("- Procedura: cDistanze.LoadDistanzeDESC()\r\n")));
}

TEST_F(Search, CountOfDrawDates)
{
    // The third argument picks what has to hold a draw: 1 counts the dates on which the first
    // wheel has numbers, 12 those on which any wheel has. They differ once BA is blanked on 14
    // January, 4 against 5.
    EXPECT_EQ(lotto.ContaEstrazioniStorico(kFrom2020, kTo2020, 12), 5);
    EXPECT_EQ(lotto.ContaEstrazioniStorico(kFrom2020, kTo2020, 1), 5);
    EXPECT_EQ(lotto.ContaEstrazioniStorico(), 7);
    EXPECT_EQ(lotto.ContaEstrazioniStorico(QStringLiteral(""), Variant::null(), 12), 7) << "empty text sets no bound here";
    // Rows whose numbers are all 0 do not count.
    ASSERT_TRUE(cn->Execute(Variant(QStringLiteral("UPDATE storico SET estr1=0,estr2=0,estr3=0,estr4=0,estr5=0 WHERE dtEstr='2020-01-14' AND ruota='BA'"))));
    EXPECT_EQ(lotto.ContaEstrazioniStorico(kFrom2020, kTo2020, 1), 4);
    EXPECT_EQ(lotto.ContaEstrazioniStorico(kFrom2020, kTo2020, 12), 5);
    EXPECT_EQ(recordCount(log()), 0);
    // A wheel beyond 12 is a failure: it returns -1, which cannot be mistaken for a count, and
    // logs one record.
    EXPECT_EQ(lotto.ContaEstrazioniStorico(kFrom2020, kTo2020, 13), -1);
    EXPECT_EQ(recordCount(log()), 1);
    EXPECT_TRUE(log().contains(QStringLiteral("- Procedura: cLotto.ContaEstrazioniStorico()\r\n")));
}

namespace {
// Puts the kind before the text, so that a date value and a date given as text do not pass as
// equal when lines are compared.
QString kindAndText(const Variant& v) { return QString::number(int(v.kind())) + u':' + v.toText(); }

// The outings of a load, one line per record, every field with its kind.
QStringList outingLines(const cDistanze& d)
{
    QStringList out;
    for (int i = 1; i <= d.ItemCount(); ++i)
        out << QString::number(d.Distance(i)) + u'|' + kindAndText(d.DatePrec(i)) + u'|' + kindAndText(d.DateLast(i)) + u'|'
                + kindAndText(d.DateDiff(i)) + u'|' + d.Ruota(i) + u'|' + kindAndText(d.combinazione(i)) + u'|'
                + kindAndText(d.ConcorsoNumero(i));
    return out;
}

// The reference: the draw dates left-joined to the grouped hit rows in one statement, walked as
// the records are built (numbers given as SQL, one date condition, one wheel condition).
QStringList referenceOutings(cConnectionDB& cn, const QString& N, int k, const QString& dateCondition,
                             const QString& wheelCondition, bool asc)
{
    // Both subqueries and the outer statement need the same direction, as the walk below relies on
    // the rows arriving in date order.
    const QString O = asc ? QStringLiteral("ASC") : QStringLiteral("DESC");
    const QString match = tessaro::SqlAnd(dateCondition, wheelCondition);
    // R1 lists each draw date and R2 the wheel rows with enough hits. Both use the alias sto, so
    // one date condition fits either. The left join keeps dates without an outing, with nulls in
    // the R2 columns, and those are what the distance counts.
    QString sql = QStringLiteral("SELECT R1.dtEstr, R2.dtEstr, R2.ruota, R2.concorsoNumero, R2.numeriTrovati "
                                 "FROM (SELECT DISTINCT sto.concorsoNumero,sto.dtEstr FROM storico as sto ");
    if (!dateCondition.isEmpty())
        sql += QStringLiteral(" WHERE ") + dateCondition;
    sql += QStringLiteral(" ORDER BY sto.dtEstr ") + O + QStringLiteral(")  AS R1 LEFT JOIN ")
        + QStringLiteral("(SELECT sto.ruota,sto.dtEstr,sto.concorsoNumero,s2.numeriTrovati FROM storico AS sto inner join(SELECT s1.id, s1.numeriTrovati ")
        + QStringLiteral("From (SELECT s.id, Count(*) AS numeriTrovati FROM (SELECT id from storico where estr1 IN(") + N
        + QStringLiteral(") Union All SELECT id from storico where estr2 IN(") + N
        + QStringLiteral(") Union All SELECT id from storico where estr3 IN(") + N
        + QStringLiteral(") Union All SELECT id from storico where estr4 IN(") + N
        + QStringLiteral(") Union All SELECT id from storico where estr5 IN(") + N + QStringLiteral("))AS s ")
        + QStringLiteral("GROUP BY s.id Having (Count(s.id) >=") + QString::number(k) + QStringLiteral("))as s1)as s2 on sto.id = s2.id ");
    if (!match.isEmpty())
        sql += QStringLiteral(" WHERE ") + match;
    sql += QStringLiteral("Group by dtestr,ruota,numeritrovati,concorsoNumero ORDER BY sto.dtEstr ") + O
        + QStringLiteral(")  AS R2 ON R1.dtEstr = R2.dtEstr ORDER by R1.dtEstr ") + O;
    ado::RecordsetPtr rs;
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a list. The null test below ends the walk instead.
    EXPECT_TRUE(cn.rsOpen(rs, sql));
    QStringList out;
    if (!rs)
        return out;
    // g counts the draws without an outing since the last one, and p holds that outing's date as
    // text, or NoDate before the first. For draws on 14, 11, 9, 7 and 4 January with outings on
    // the 11th and the 4th, newest first, the records get distances 1 and 2.
    int g = 0;
    QString p = cDistanze::NoDate;
    const Variant none(cDistanze::NoValue);
    for (; !rs->EOF_(); rs->MoveNext()) {
        const Variant outing = rs->value(1);
        const auto d0 = rt::dateOf(rs->value(0));
        const auto d1 = outing.isNull() ? std::nullopt : rt::dateOf(outing);
        if (!(d0 && d1 && *d0 == *d1)) {
            ++g;
            continue;
        }
        // The outing just reached is the later date when going forward and the earlier one when
        // going back, so the two sides swap with the order.
        const Variant prec = asc ? Variant(p) : outing;
        const Variant last = asc ? outing : Variant(p);
        const Variant diff = p == cDistanze::NoDate ? none
                                                    : Variant(asc ? int(rt::readDate(p)->daysTo(*d1)) : int(d1->daysTo(*rt::readDate(p))));
        out << QString::number(g) + u'|' + kindAndText(prec) + u'|' + kindAndText(last) + u'|' + kindAndText(diff) + u'|'
                + rs->value(2).toText() + u'|' + kindAndText(rs->value(4)) + u'|' + kindAndText(rs->value(3));
        g = 0;
        p = outing.toText();
    }
    // Draws left over after the last outing make a closing record. When the last draw is itself an
    // outing g is 0 and none is added.
    if (g > 0)
        out << QString::number(g) + u'|' + kindAndText(asc ? Variant(p) : Variant(cDistanze::NoDate)) + u'|'
                + kindAndText(asc ? Variant(cDistanze::NoDate) : Variant(p)) + u'|' + kindAndText(none) + u'|'
                + cDistanze::NoValue + u'|' + kindAndText(none) + u'|' + kindAndText(none);
    return out;
}
} // namespace

TEST(SearchOnArchive, OutingsAndDrawCountAreThoseOfTheJoinedStatement)
{
    // This test works on a copy of the archive and takes its expected values from the statement
    // above, so it needs no figures written by hand.
    const auto db = testsupport::FixtureDb::copyOfArchive();
    const auto cn = db->open();
    cLotto lotto;
    lotto.setActiveConnection(cn);
    lotto.setStatisticsIsActive(true);
    const struct {
        const char* numbers;
        short k;
        const char* wheels; // "" = all wheels
    } searches[] = {{"5,17", 2, ""}, {"90", 1, "BA"}, {"1,2,3,4,5,6", 1, ""}, {"1,2,3,4,5,6,7,8,9,10", 2, "RN,VE,CA"},
                    {"33,44,55", 3, ""}};
    const struct {
        Variant from, to;
        const char* label;
    } periods[] = {{Variant::null(), Variant::null(), "whole archive"},
                   {Variant(QStringLiteral("01/01/2010")), Variant(QStringLiteral("31/12/2019")), "2010-2019"},
                   {Variant(QStringLiteral("01/01/1939")), Variant(QStringLiteral("31/12/1946")), "1939-1946"}};
    // Five searches, three periods and two orders make 30 loads, each named by its label in a
    // failure.
    for (const auto& s : searches)
        for (const auto& period : periods)
            for (const bool asc : {false, true}) {
                const QString numbers = QString::fromLatin1(s.numbers);
                const QString wheels = QString::fromLatin1(s.wheels);
                const bool allWheels = wheels.isEmpty();
                const QString dateCondition = tessaro::sqlDateRange(QStringLiteral("sto.dtEstr"), period.from, period.to);
                const QString wheelCondition =
                    allWheels ? QString() : tessaro::sqlWheelCondition(QStringLiteral("ruota"), tessaro::quoteWheelList(wheels));
                const QStringList expected = referenceOutings(*cn, numbers, s.k, dateCondition, wheelCondition, asc);
                const std::string what = std::string(s.numbers) + " k" + std::to_string(s.k) + " " + s.wheels + " "
                    + period.label + (asc ? " ASC" : " DESC");
                cDistanze d;
                d.setActiveConnection(cn);
                bool all = false;
                d.LoadDistanze(numbers, s.k, wheels, period.from, period.to, all, allWheels, asc);
                // Two empty lists would also be equal, so each combination has to have outings for
                // the comparison to prove anything.
                ASSERT_FALSE(expected.isEmpty()) << what;
                EXPECT_EQ(outingLines(d), expected) << what;
                // The statistics of a search come newest first whatever order was asked, so only
                // that direction is compared with them.
                if (asc)
                    continue;
                // Through the search with statistics: the same outings, and the draw count of
                // the counting statement.
                all = false;
                ASSERT_NE(lotto.LoadLottoEstr(numbers, s.k, wheels, period.from, period.to, all, allWheels), nullptr) << what;
                const cStatistichePtr st = lotto.Statistiche();
                ASSERT_NE(st, nullptr);
                EXPECT_EQ(outingLines(*st->Distanze()), expected) << what;
                // A second object does the counting, apart from the one that holds the statistics
                // being checked.
                cLotto counter;
                counter.setActiveConnection(cn);
                EXPECT_EQ(st->EstrContaTutteLeEstrazioniNelleDate(), counter.ContaEstrazioniStorico(period.from, period.to, 12)) << what;
            }
}

TEST_F(Search, DrawCountOfTheStatisticsLeavesOutBlankDates)
{
    lotto.setStatisticsIsActive(true);
    // A date whose rows are all blank (0 or missing numbers) is no draw; one blank row is not enough.
    ASSERT_TRUE(cn->Execute(Variant(QStringLiteral("UPDATE storico SET estr1=0,estr2=NULL,estr3=0,estr4=0,estr5=NULL WHERE dtEstr='2020-01-14'"))));
    ASSERT_TRUE(cn->Execute(Variant(QStringLiteral("UPDATE storico SET estr1=NULL,estr2=0,estr3=0,estr4=0,estr5=0 WHERE dtEstr='2020-01-11' AND ruota='BA'"))));
    const struct {
        Variant from, to;
        // Blanking 14 January leaves 6 of the 7 dates and 4 of the 5 in 2020. An empty text sets
        // no lower bound for this count, so the last range takes in 31 December 2019 as well: 5
        // draws.
        int draws;
    } ranges[] = {{Variant::null(), Variant::null(), 6}, {kFrom2020, kTo2020, 4}, {Variant(QStringLiteral("")), kTo2020, 5}};
    for (const auto& range : ranges) {
        bool all = false;
        ASSERT_NE(lotto.LoadLottoEstr(QStringLiteral("12,34"), 1, QStringLiteral("BA"), range.from, range.to, all), nullptr);
        ASSERT_NE(lotto.Statistiche(), nullptr);
        EXPECT_EQ(lotto.Statistiche()->EstrContaTutteLeEstrazioniNelleDate(), range.draws) << range.draws;
        cLotto counter;
        counter.setActiveConnection(cn);
        EXPECT_EQ(counter.ContaEstrazioniStorico(range.from, range.to, 12), range.draws);
    }
    EXPECT_EQ(recordCount(log()), 0);
}
