// The analytics classes on the whole shipped archive, checked against plain loops over
// data/storico.txt (no SQL).
#include "AnalyticsTestSupport.h"
#include "components/cDistanze2.h"
#include "components/cFrequenza.h"

#include "HookScopes.h"

#include <QFile>
#include <algorithm>
#include <map>
#include <numeric>
#include <sqlite3.h>
#include <vector>

using namespace analytics_test;

namespace {
struct Row {
    int date; // yyyymmdd
    int wheel;
    int n[5];
};

const char* const kWheels[] = {"BA", "CA", "FI", "GE", "MI", "NA", "PA", "RM", "TO", "VE", "RN"};

// The archive text, rows in file order (ascending dates).
const std::vector<Row>& archive()
{
    static const std::vector<Row> rows = [] {
        std::vector<Row> out;
        QFile f(testsupport::sourcePath(QStringLiteral("data/storico.txt")));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        while (!f.atEnd()) {
            const QList<QByteArray> fields = f.readLine().trimmed().split('\t');
            if (fields.size() < 7)
                continue;
            Row r{};
            const QList<QByteArray> ymd = fields[0].split('/');
            r.date = ymd[0].toInt() * 10000 + ymd[1].toInt() * 100 + ymd[2].toInt();
            for (int w = 0; w < 11; ++w)
                if (fields[1] == kWheels[w])
                    r.wheel = w + 1;
            for (int i = 0; i < 5; ++i)
                r.n[i] = fields[2 + i].toInt();
            out.push_back(r);
        }
        return out;
    }();
    return rows;
}

// Rows of a period (bounds included; 0 = open), newest first. Rows of one date keep file order.
std::vector<Row> newestFirst(int from, int to, bool withRN = true)
{
    std::vector<Row> out;
    for (const Row& r : archive())
        if ((from == 0 || r.date >= from) && (to == 0 || r.date <= to) && (withRN || r.wheel != 11))
            out.push_back(r);
    std::stable_sort(out.begin(), out.end(), [](const Row& a, const Row& b) { return a.date > b.date; });
    return out;
}

bool has(const Row& r, int n)
{
    for (int x : r.n)
        if (x == n)
            return true;
    return false;
}

struct Period {
    Variant dtDa, dtA;
    int from, to;
};
const Period kPeriods[] = {
    {Variant(), Variant(), 0, 0},
    {Variant("01/01/2010"), Variant("31/12/2019"), 20100101, 20191231},
};

struct AnalyticsOnArchive : ::testing::Test {
    std::unique_ptr<testsupport::FixtureDb> db = testsupport::FixtureDb::copyOfArchive();
    std::shared_ptr<cConnectionDB> cn = db->open();
    int records() const { return db->log(QStringLiteral("ErrTessaro.log")).count(QStringLiteral("- Procedura: ")); }
};

std::vector<qint32> v(cDistanze2::Distanze list) { return {list.begin(), list.end()}; }
} // namespace

TEST_F(AnalyticsOnArchive, FrequenciesAndLatenessOfEveryNumberOnEveryWheel)
{
    for (const Period& p : kPeriods) {
        SCOPED_TRACE(p.from);
        const std::vector<Row> rows = newestFirst(p.from, p.to);
        int count[12][91] = {};
        int delay[12][91];
        std::fill(&delay[0][0], &delay[0][0] + 12 * 91, -1);
        int seen[12] = {};
        std::vector<int> dates;
        for (const Row& r : rows) {
            if (dates.empty() || dates.back() != r.date)
                dates.push_back(r.date);
            for (int x : r.n) {
                ++count[r.wheel][x];
                if (delay[r.wheel][x] == -1)
                    delay[r.wheel][x] = seen[r.wheel];
            }
            ++seen[r.wheel];
        }

        cFrequenza f;
        f.setActiveConnection(cn);
        f.LoadFrequenti(p.dtDa, p.dtA);
        cFrequenza pct;
        pct.setActiveConnection(cn);
        pct.LoadFrequenzaMedia(p.dtDa, p.dtA);
        cFrequenza late;
        late.setActiveConnection(cn);
        late.LoadRitardi(p.dtDa, p.dtA);

        std::vector<int> distinctCounts;
        std::vector<float> percents;
        int maxDelay = 0;
        for (int w = 1; w <= 11; ++w)
            for (int n = 1; n <= 90; ++n) {
                ASSERT_EQ(f.GetFrqNum(n, w), count[w][n]) << kWheels[w - 1] << ' ' << n;
                const float percent = float(double(count[w][n]) / double(dates.size()) * 100.0);
                ASSERT_EQ(pct.GetFrqNumAVG(n, w), percent) << kWheels[w - 1] << ' ' << n;
                ASSERT_EQ(late.GetRitNum(n, kWheels[w - 1]), delay[w][n]) << kWheels[w - 1] << ' ' << n;
                distinctCounts.push_back(count[w][n]);
                percents.push_back(percent);
                maxDelay = std::max(maxDelay, delay[w][n]);
            }
        // Ranked counts: one entry per distinct count, largest first.
        std::sort(distinctCounts.rbegin(), distinctCounts.rend());
        distinctCounts.erase(std::unique(distinctCounts.begin(), distinctCounts.end()), distinctCounts.end());
        for (int i = 0; i < 90; ++i) {
            const int want = i < int(distinctCounts.size()) ? distinctCounts[i] : -1;
            ASSERT_EQ(f.GetFrqTopTen(i), want) << i;
            if (want > 0) {
                EXPECT_EQ(f.GetFrqNum(f.GetFrqTopTenNumero(i), f.GetFrqTopTenERuota(i)), want);
            }
        }
        // Ranked percentages: the 90 largest of the 990.
        std::sort(percents.rbegin(), percents.rend());
        for (int i = 0; i < 90; ++i) {
            ASSERT_EQ(pct.GetFrqTopTenAVG(i), percents[i]) << i;
        }
        // Ranked delays: running maxima, the largest first, each naming a pair with that delay.
        EXPECT_EQ(late.GetRitTopTen(0), maxDelay);
        for (int i = 1; i < 90 && late.GetRitTopTen(i) > 0; ++i) {
            EXPECT_LT(late.GetRitTopTen(i), late.GetRitTopTen(i - 1));
            EXPECT_EQ(late.GetRitNum(late.GetRitTopTenNumero(i), late.GetRitTopTenERuota(i)), late.GetRitTopTen(i));
        }
    }
    EXPECT_EQ(records(), 0);
}

TEST_F(AnalyticsOnArchive, LatenessStopsRightAfterTheLastPairIsPlaced)
{
    const std::vector<Row> rows = newestFirst(0, 0);
    // The newest date of each pair; the scan ends at the oldest of them.
    std::map<std::pair<int, int>, int> newest;
    for (const Row& r : rows)
        for (int x : r.n)
            newest.emplace(std::make_pair(r.wheel, x), r.date);
    ASSERT_EQ(newest.size(), 990u);
    int last = 99999999;
    for (const auto& [pair, date] : newest)
        last = std::min(last, date);
    int newer = 0, atLast = 0;
    for (const Row& r : rows) {
        newer += r.date > last;
        atLast += r.date == last;
    }
    YieldCounter yields;
    cFrequenza f;
    f.setActiveConnection(cn);
    f.LoadRitardi();
    const int read = yields.count + 1; // no yield after the row that places the last pair
    EXPECT_GT(read, newer);
    EXPECT_LE(read, newer + atLast);
    EXPECT_LT(read, int(rows.size()));
}

TEST_F(AnalyticsOnArchive, GapListsOfPairsOnOneWheelAndOnAllWheels)
{
    const std::vector<Row> rows = newestFirst(0, 0);
    const int pairs[][2] = {{1, 2}, {12, 34}, {45, 90}, {89, 90}, {7, 77}};
    cDistanze2 d;
    d.setActiveConnection(cn);
    for (int w : {1, 11}) {
        ASSERT_TRUE(d.LoadDistanze2Ambi(QString::fromLatin1(kWheels[w - 1])));
        for (const auto& p : pairs) {
            std::vector<qint32> want;
            int k = 0, lastAt = 0;
            for (const Row& r : rows) {
                if (r.wheel != w)
                    continue;
                if (has(r, p[0]) && has(r, p[1])) {
                    want.push_back(k - lastAt);
                    lastAt = k;
                }
                ++k;
            }
            EXPECT_EQ(v(d.GetDistanzeAmbi(p[0], p[1], w)), want) << kWheels[w - 1] << ' ' << p[0] << '-' << p[1];
        }
    }
    for (bool withoutRN : {false, true}) {
        cDistanze2 all;
        all.setActiveConnection(cn);
        ASSERT_TRUE(all.LoadDistanze2AmbiTutte(Variant(), Variant(), withoutRN));
        for (const auto& p : pairs) {
            std::vector<qint32> want;
            int index = -1, previous = 0, lastAt = 0;
            for (const Row& r : rows) {
                if (withoutRN && r.wheel == 11)
                    continue;
                if (r.date != previous) {
                    previous = r.date;
                    ++index;
                }
                if (has(r, p[0]) && has(r, p[1])) {
                    want.push_back(index - lastAt);
                    lastAt = index;
                }
            }
            const auto got = v(all.GetDistanzeAmbi(p[0], p[1], -1));
            EXPECT_EQ(got, want) << p[0] << '-' << p[1] << (withoutRN ? " without RN" : "");
            // Average, minimum and maximum of the gaps after the current delay.
            if (want.size() > 1) {
                double lo = 0, hi = 0;
                const double avg = all.GetDistanzeAVG2AmbiTutte(p[0], p[1], lo, hi);
                EXPECT_DOUBLE_EQ(avg, double(std::accumulate(want.begin() + 1, want.end(), 0LL)) / double(want.size() - 1));
                EXPECT_EQ(lo, *std::min_element(want.begin() + 1, want.end()));
                EXPECT_EQ(hi, *std::max_element(want.begin() + 1, want.end()));
            }
        }
    }
    EXPECT_EQ(records(), 0);
}

TEST_F(AnalyticsOnArchive, GapListsOfEveryNumberOverAPeriod)
{
    const Period& p = kPeriods[1];
    const std::vector<Row> rows = newestFirst(p.from, p.to);
    cDistanze2 d;
    d.setActiveConnection(cn);
    ASSERT_TRUE(d.LoadDistanze1(QStringLiteral("RM"), p.dtDa, p.dtA));
    ASSERT_TRUE(d.LoadDistanze1Tutte(p.dtDa, p.dtA));
    for (int n = 1; n <= 90; ++n) {
        std::vector<qint32> onRM, onAll;
        int k = 0, lastRM = 0, index = -1, previous = 0, lastAll = 0;
        for (const Row& r : rows) {
            if (r.date != previous) {
                previous = r.date;
                ++index;
            }
            if (has(r, n)) {
                onAll.push_back(index - lastAll);
                lastAll = index;
            }
            if (r.wheel == 8) {
                if (has(r, n)) {
                    onRM.push_back(k - lastRM);
                    lastRM = k;
                }
                ++k;
            }
        }
        ASSERT_EQ(v(d.GetDistanzeSingleNumber(n, 8)), onRM) << n;
        ASSERT_EQ(v(d.GetDistanzeSingleNumber(n, -1)), onAll) << n;
        ASSERT_EQ(d.ItemCount(n, 8), int(onRM.size()));
    }
    EXPECT_EQ(records(), 0);
}

namespace {
// Every gap list for numbers or pairs, on every wheel and over all wheels (w = -1), each taken
// from the object objectOf(w).
template <class ObjectOf>
std::vector<std::vector<qint32>> allLists(bool pairs, ObjectOf&& objectOf)
{
    std::vector<std::vector<qint32>> out;
    for (int a = 1; a <= 90; ++a)
        for (int b = pairs ? a + 1 : 0; b <= (pairs ? 90 : 0); ++b)
            for (int w = -1; w <= 11; ++w)
                if (w != 0) {
                    const cDistanze2& d = objectOf(w);
                    out.push_back(v(pairs ? d.GetDistanzeAmbi(a, b, w) : d.GetDistanzeSingleNumber(a, w)));
                }
    return out;
}

std::vector<std::vector<qint32>> allLists(const cDistanze2& d, bool pairs)
{
    return allLists(pairs, [&d](int) -> const cDistanze2& { return d; });
}

// The loads of the distance windows: every wheel, then all wheels.
void loadLikeAWindow(cDistanze2& d, bool pairs, const Period& p, bool ascending, bool withoutRN)
{
    for (const char* w : kWheels)
        ASSERT_TRUE(pairs ? d.LoadDistanze2Ambi(QString::fromLatin1(w), p.dtDa, p.dtA, ascending)
                          : d.LoadDistanze1(QString::fromLatin1(w), p.dtDa, p.dtA, ascending));
    ASSERT_TRUE(pairs ? d.LoadDistanze2AmbiTutte(p.dtDa, p.dtA, withoutRN, ascending)
                      : d.LoadDistanze1Tutte(p.dtDa, p.dtA, withoutRN, ascending));
}

// Each load on an object of its own, so that each runs its own statement.
std::vector<std::vector<qint32>> listsLoadedApart(const std::shared_ptr<cConnectionDB>& cn, bool pairs, const Period& p,
                                                  bool ascending, bool withoutRN)
{
    std::vector<std::unique_ptr<cDistanze2>> apart;
    for (int w = 0; w <= 11; ++w) {
        apart.push_back(std::make_unique<cDistanze2>());
        cDistanze2& d = *apart.back();
        d.setActiveConnection(cn);
        const bool loaded = w < 11 ? (pairs ? d.LoadDistanze2Ambi(QString::fromLatin1(kWheels[w]), p.dtDa, p.dtA, ascending)
                                            : d.LoadDistanze1(QString::fromLatin1(kWheels[w]), p.dtDa, p.dtA, ascending))
                                   : (pairs ? d.LoadDistanze2AmbiTutte(p.dtDa, p.dtA, withoutRN, ascending)
                                            : d.LoadDistanze1Tutte(p.dtDa, p.dtA, withoutRN, ascending));
        EXPECT_TRUE(loaded);
    }
    return allLists(pairs, [&apart](int w) -> const cDistanze2& { return *apart[size_t(w < 0 ? 11 : w - 1)]; });
}
} // namespace

// One object serving the twelve loads of a window reads the period's archive once after its
// first load (from its first load when told that it loads every wheel), and every list is the
// one its own statement gives.
TEST_F(AnalyticsOnArchive, TheLoadsOfAWindowReadTheArchiveOnceWithTheSameLists)
{
    struct Case {
        bool pairs;
        int period;
        bool ascending, withoutRN;
    };
    // The period's read: every row's wheel, numbers and date, handed to the reader.
    const QString kPeriodRead = QStringLiteral("ruota,estr1,estr2,estr3,estr4,estr5,dtEstr) FROM storico");
    lottotest::SqlCapture sql(*cn);
    for (const Case c : {Case{false, 0, false, false}, Case{false, 1, true, true}, Case{true, 0, false, true}, Case{true, 1, true, false}}) {
        const Period& p = kPeriods[c.period];
        const auto want = listsLoadedApart(cn, c.pairs, p, c.ascending, c.withoutRN);
        const qsizetype before = sql.statements.size();
        cDistanze2 d;
        d.setActiveConnection(cn);
        loadLikeAWindow(d, c.pairs, p, c.ascending, c.withoutRN);
        const QStringList reads = sql.statements.mid(before).filter(QStringLiteral("FROM storico"));
        ASSERT_EQ(reads.size(), 2) << "the first wheel's own statement, then the period once";
        EXPECT_TRUE(reads[0].contains(QStringLiteral("(ruota='BA')")));
        EXPECT_TRUE(reads[1].contains(kPeriodRead));
        EXPECT_TRUE(allLists(d, c.pairs) == want) << "pairs " << c.pairs << ", period " << c.period;
        // Told that it loads every wheel, as the window tells it, an object reads the period from
        // its first load.
        const qsizetype windowFrom = sql.statements.size();
        cDistanze2 window;
        window.setActiveConnection(cn);
        window.setLoadsEveryWheel(true);
        loadLikeAWindow(window, c.pairs, p, c.ascending, c.withoutRN);
        const QStringList windowReads = sql.statements.mid(windowFrom).filter(QStringLiteral("FROM storico"));
        ASSERT_EQ(windowReads.size(), 1) << "the period once";
        EXPECT_TRUE(windowReads[0].contains(kPeriodRead));
        EXPECT_TRUE(allLists(window, c.pairs) == want) << "every wheel, pairs " << c.pairs << ", period " << c.period;
        if (c.pairs)
            continue;
        // A list of wheels in one load takes the same rows as its statement.
        cDistanze2 two;
        two.setActiveConnection(cn);
        ASSERT_TRUE(two.LoadDistanze1(QStringLiteral("TO"), p.dtDa, p.dtA, c.ascending));
        ASSERT_TRUE(two.LoadDistanze1(QStringLiteral("CA,RN,CA"), p.dtDa, p.dtA, c.ascending));
        for (int n : {1, 45, 90})
            for (int w : {2, 11})
                EXPECT_EQ(v(two.GetDistanzeSingleNumber(n, w)), v(d.GetDistanzeSingleNumber(n, w))) << n << ' ' << w;
    }
    EXPECT_EQ(records(), 0);
}

// The archive read once is given up as soon as the database changes, through the object's
// connection or another one, and a row the loads would refuse sends them back to their own
// statements.
TEST_F(AnalyticsOnArchive, TheArchiveReadOnceIsLeftWhenTheDatabaseChanges)
{
    const Period& p = kPeriods[1];
    // The first draw date of a year in the archive text, as stored.
    auto firstDateOf = [](int year) {
        for (const Row& r : archive())
            if (r.date / 10000 == year)
                return QStringLiteral("%1-%2-%3").arg(year).arg(r.date / 100 % 100, 2, 10, QChar(u'0')).arg(r.date % 100, 2, 10, QChar(u'0'));
        return QString();
    };
    struct Change {
        const char* why;
        QString set;
        int year;
        bool otherConnection;
        int wheel; // changed, then loaded
    };
    const Change changes[] = {
        {"a draw corrected through the same connection", QStringLiteral("estr1=1,estr2=2,estr3=3,estr4=4,estr5=5"), 2015, false, 3},
        {"a draw corrected through another connection", QStringLiteral("estr1=6,estr2=7,estr3=8,estr4=9,estr5=10"), 2016, true, 4},
        {"a number left blank: the row is no draw", QStringLiteral("estr3=NULL"), 2017, false, 5},
        {"a number out of range: the load fails as its statement does", QStringLiteral("estr2=95"), 2018, true, 6},
    };
    cDistanze2 d;
    d.setActiveConnection(cn);
    ASSERT_TRUE(d.LoadDistanze2Ambi(QStringLiteral("BA"), p.dtDa, p.dtA));
    ASSERT_TRUE(d.LoadDistanze2Ambi(QStringLiteral("CA"), p.dtDa, p.dtA)); // reads the period
    for (const Change& c : changes) {
        const QString alias = QString::fromLatin1(kWheels[c.wheel - 1]);
        const QString sql = QStringLiteral("UPDATE storico SET %1 WHERE dtEstr='%2' AND ruota='%3'").arg(c.set, firstDateOf(c.year), alias);
        const auto through = c.otherConnection ? db->open() : cn;
        ASSERT_TRUE(through->Execute(sql)) << c.why;
        ASSERT_EQ(through->rsGetSQL(QStringLiteral("SELECT changes()"))->value(0).toInt(), 1) << c.why;
        const bool refused = c.set.contains(QStringLiteral("95"));
        EXPECT_EQ(d.LoadDistanze2Ambi(alias, p.dtDa, p.dtA), !refused) << c.why;
        if (refused)
            break;
        cDistanze2 apart;
        apart.setActiveConnection(cn);
        ASSERT_TRUE(apart.LoadDistanze2Ambi(alias, p.dtDa, p.dtA));
        for (int a = 1; a <= 89; ++a)
            for (int b = a + 1; b <= 90; ++b)
                ASSERT_EQ(v(d.GetDistanzeAmbi(a, b, c.wheel)), v(apart.GetDistanzeAmbi(a, b, c.wheel))) << c.why << ' ' << a << '-' << b;
    }
    EXPECT_EQ(records(), 1) << "the refused row is logged once, by the load's own statement";
}

// Without an index that gives the rows in the order of their dates, the engine sorts them after
// reading them: the period's read sees them in the table's order, leaves them, and every list
// is still the one its own statement gives.
TEST_F(AnalyticsOnArchive, WithoutAnIndexOnTheDatesTheListsStayTheSame)
{
    ASSERT_TRUE(cn->Execute(Variant(QStringLiteral("DROP INDEX ux_storico_dtEstr_ruota; DROP INDEX ix_storico_dtEstr_estr; "
                                                   "DROP INDEX ix_storico_dtEstr_concorso; DROP INDEX ix_storico_ruota_dtEstr"))));
    for (const bool ascending : {false, true}) {
        const Period& p = kPeriods[ascending ? 1 : 0];
        const auto want = listsLoadedApart(cn, false, p, ascending, false);
        cDistanze2 window;
        window.setActiveConnection(cn);
        window.setLoadsEveryWheel(true);
        loadLikeAWindow(window, false, p, ascending, false);
        EXPECT_TRUE(allLists(window, false) == want) << "ascending " << ascending;
    }
    EXPECT_EQ(records(), 0);
}

// A write that comes in while the period is being read (another window's, during a yield) ends
// that read: the load takes its rows from its own statement, and the next load reads the period
// again, so every list is the one of the database after the write.
TEST_F(AnalyticsOnArchive, AWriteDuringTheReadOfThePeriodLeavesThatRead)
{
    const Period& p = kPeriods[0];
    // The newest draw of CA: the first rows read, long before the first yield.
    const QString newest = cn->rsGetSQL(QStringLiteral("SELECT max(dtEstr) FROM storico WHERE ruota='CA'"))->value(0).toText();
    ASSERT_FALSE(newest.isEmpty());
    const QString update = QStringLiteral("UPDATE storico SET estr1=11,estr2=22,estr3=33,estr4=44,estr5=55 WHERE ruota='CA' AND dtEstr='%1'").arg(newest);
    cDistanze2 d;
    d.setActiveConnection(cn);
    ASSERT_TRUE(d.LoadDistanze1(QStringLiteral("BA"), p.dtDa, p.dtA));
    int writes = 0;
    rt::setYieldHandler([&] {
        if (writes++ == 0)
            cn->Execute(update);
    });
    const bool loaded = d.LoadDistanze1(QStringLiteral("CA"), p.dtDa, p.dtA); // reads the period
    rt::setYieldHandler({});
    ASSERT_TRUE(loaded);
    ASSERT_GT(writes, 0);
    ASSERT_EQ(cn->rsGetSQL(QStringLiteral("SELECT estr3 FROM storico WHERE ruota='CA' AND dtEstr='%1'").arg(newest))->value(0).toInt(), 33);
    ASSERT_TRUE(d.LoadDistanze1(QStringLiteral("FI"), p.dtDa, p.dtA));
    ASSERT_TRUE(d.LoadDistanze1Tutte(p.dtDa, p.dtA));
    cDistanze2 apart;
    apart.setActiveConnection(cn);
    ASSERT_TRUE(apart.LoadDistanze1(QStringLiteral("CA"), p.dtDa, p.dtA));
    ASSERT_TRUE(apart.LoadDistanze1(QStringLiteral("FI"), p.dtDa, p.dtA));
    cDistanze2 all;
    all.setActiveConnection(cn);
    ASSERT_TRUE(all.LoadDistanze1Tutte(p.dtDa, p.dtA));
    for (int n = 1; n <= 90; ++n) {
        ASSERT_EQ(v(d.GetDistanzeSingleNumber(n, 2)), v(apart.GetDistanzeSingleNumber(n, 2))) << n;
        ASSERT_EQ(v(d.GetDistanzeSingleNumber(n, 3)), v(apart.GetDistanzeSingleNumber(n, 3))) << n;
        ASSERT_EQ(v(d.GetDistanzeSingleNumber(n)), v(all.GetDistanzeSingleNumber(n))) << n;
    }
    EXPECT_EQ(records(), 0);
}

// A draw written in a transaction and read with the period is forgotten when the transaction is
// rolled back: the loads after the roll-back read the period again.
TEST_F(AnalyticsOnArchive, ADrawRolledBackLeavesTheArchiveReadOnce)
{
    const Period& p = kPeriods[0];
    const QDate newest = QDate::fromString(cn->rsGetSQL(QStringLiteral("SELECT max(dtEstr) FROM storico"))->value(0).toText(), Qt::ISODate);
    ASSERT_TRUE(newest.isValid());
    cDistanze2 d;
    d.setActiveConnection(cn);
    d.setLoadsEveryWheel(true);
    ASSERT_TRUE(cn->beginTransaction());
    for (const char* w : kWheels)
        ASSERT_TRUE(cn->Execute(QStringLiteral("INSERT INTO storico (concorsoNumero,dtEstr,ruota,estr1,estr2,estr3,estr4,estr5) "
                                               "VALUES (99,'%1','%2',1,2,3,4,5)")
                                    .arg(newest.addDays(2).toString(Qt::ISODate), QString::fromLatin1(w))));
    ASSERT_TRUE(d.LoadDistanze1(QStringLiteral("BA"), p.dtDa, p.dtA)); // reads the period, the new draw in it
    ASSERT_EQ(v(d.GetDistanzeSingleNumber(1, 1)).at(0), 0) << "number 1 came out in the newest draw";
    cn->rollbackTransaction();
    ASSERT_FALSE(cn->activeConnection()->inTransaction());
    for (size_t w = 1; w < std::size(kWheels); ++w)
        ASSERT_TRUE(d.LoadDistanze1(QString::fromLatin1(kWheels[w]), p.dtDa, p.dtA));
    ASSERT_TRUE(d.LoadDistanze1Tutte(p.dtDa, p.dtA));
    cDistanze2 after;
    after.setActiveConnection(cn);
    after.setLoadsEveryWheel(true);
    loadLikeAWindow(after, false, p, false, false);
    for (int n = 1; n <= 90; ++n)
        for (int w = -1; w <= 11; ++w)
            if (w != 0 && w != 1) {
                ASSERT_EQ(v(d.GetDistanzeSingleNumber(n, w)), v(after.GetDistanzeSingleNumber(n, w))) << n << ' ' << w;
            }
    EXPECT_EQ(records(), 0);
}

// The period is read to its end before the event loop runs: another program saving meanwhile
// is not refused by a read lock left open, and the lists are those of the database.
TEST_F(AnalyticsOnArchive, AnotherProgramSavesWhileALoadReadsThePeriod)
{
    const Period& p = kPeriods[0];
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db->path().toUtf8().constData(), &other), SQLITE_OK);
    std::vector<int> saves; // the other program waits for no lock: a held one refuses it at once
    cDistanze2 d;
    d.setActiveConnection(cn);
    d.setLoadsEveryWheel(true);
    bool loaded = false;
    {
        testsupport::YieldScope hook([&] {
            if (saves.size() < 3)
                saves.push_back(sqlite3_exec(other, "INSERT OR REPLACE INTO tCfg (chiave,sezione,valore) VALUES ('k','s','v')", nullptr,
                                             nullptr, nullptr));
        });
        loaded = d.LoadDistanze1(QStringLiteral("BA"), p.dtDa, p.dtA);
    }
    sqlite3_close(other);
    ASSERT_TRUE(loaded);
    ASSERT_FALSE(saves.empty()) << "the load lets the event loop run";
    EXPECT_EQ(saves, std::vector<int>(saves.size(), SQLITE_OK));
    cDistanze2 apart;
    apart.setActiveConnection(cn);
    ASSERT_TRUE(apart.LoadDistanze1(QStringLiteral("BA"), p.dtDa, p.dtA));
    for (int n = 1; n <= 90; ++n)
        ASSERT_EQ(v(d.GetDistanzeSingleNumber(n, 1)), v(apart.GetDistanzeSingleNumber(n, 1))) << n;
    EXPECT_EQ(records(), 0);
}

// A load made on the object while another of its loads reads the period (from an event handled
// in the read's yield) reads a period of its own: the running load keeps the rows it read, and
// each list is the one its own statement gives.
TEST_F(AnalyticsOnArchive, ALoadMadeWhileAnotherReadsThePeriodLeavesItItsRows)
{
    const Period& whole = kPeriods[0];
    const Period& decade = kPeriods[1];
    cDistanze2 d;
    d.setActiveConnection(cn);
    d.setLoadsEveryWheel(true);
    int nested = 0;
    bool nestedLoaded = false, loaded = false;
    {
        testsupport::YieldScope hook([&] {
            if (nested++ == 0)
                nestedLoaded = d.LoadDistanze1(QStringLiteral("CA"), decade.dtDa, decade.dtA);
        });
        loaded = d.LoadDistanze1(QStringLiteral("BA"), whole.dtDa, whole.dtA);
    }
    ASSERT_GT(nested, 0);
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(nestedLoaded);
    cDistanze2 ba, ca;
    ba.setActiveConnection(cn);
    ca.setActiveConnection(cn);
    ASSERT_TRUE(ba.LoadDistanze1(QStringLiteral("BA"), whole.dtDa, whole.dtA));
    ASSERT_TRUE(ca.LoadDistanze1(QStringLiteral("CA"), decade.dtDa, decade.dtA));
    for (int n = 1; n <= 90; ++n) {
        ASSERT_EQ(v(d.GetDistanzeSingleNumber(n, 1)), v(ba.GetDistanzeSingleNumber(n, 1))) << n;
        ASSERT_EQ(v(d.GetDistanzeSingleNumber(n, 2)), v(ca.GetDistanzeSingleNumber(n, 2))) << n;
    }
    EXPECT_EQ(records(), 0);
}
