// The number search on the whole shipped archive, checked against plain loops over storico.txt.
#include "LottoFixture.h"
#include "components/TessaroSql.h"

#include <QDate>
#include <QFile>
#include <algorithm>
#include <map>
#include <set>

using namespace lottotest;

namespace {

// One tab-separated line of storico.txt, which is one wheel's draw on one date: date, wheel code
// and five numbers, seven fields in all.
struct Row {
    QDate date;
    QString wheel;
    int n[5];
};

// Reads and parses the file on the first call only and hands out the same vector afterwards, in
// file order. If the file cannot be opened the vector stays empty, so a test must check its size
// before it trusts a comparison.
const std::vector<Row>& archiveText()
{
    static const std::vector<Row> rows = [] {
        std::vector<Row> out;
        QFile f(testsupport::sourcePath(QStringLiteral("data/storico.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& raw : f.readAll().split('\n')) {
            const QList<QByteArray> p = raw.trimmed().split('\t');
            // A blank line, such as the piece left after a closing newline, splits into a single
            // field and is skipped here.
            if (p.size() != 7)
                continue;
            Row r;
            r.date = QDate::fromString(QString::fromLatin1(p[0]), QStringLiteral("yyyy/MM/dd"));
            r.wheel = QString::fromLatin1(p[1]);
            for (int i = 0; i < 5; ++i)
                r.n[i] = p[2 + i].toInt();
            out.push_back(r);
        }
        return out;
    }();
    return rows;
}

// Counts the combinations of k numbers among n hits. After step i, c is itself a binomial
// coefficient, so the division leaves no remainder: for n=5 and k=2 it goes 1*4/1 = 4, then 4*5/2
// = 10.
long long binomial(int n, int k)
{
    if (k > n)
        return 0;
    long long c = 1;
    for (int i = 1; i <= k; ++i)
        c = c * (n - k + i) / i;
    return c;
}

struct Expected {
    QStringList dates;           // newest first, "DD/MM/YYYY"
    long long totals[6] = {};    // [1]=Ambate .. [5]=Cinquine
    int rowsFound = 0;
    int drawsInRange = 0;
    QList<int> distances;        // the outing records newest first, then the end record
};

// `wheels` chooses the rows of the search, `outingWheels` those of the outings (they differ only
// when the search ran on all wheels: the outings still keep to the wheels given).
Expected compute(const std::set<int>& played, int k, const QStringList& wheels, const QStringList& outingWheels,
                 const QDate& from, const QDate& to)
{
    Expected e;
    // With k at 0 or below, rows without a single hit would otherwise count as found.
    const int need = std::max(k, 1);
    std::map<QDate, int, std::greater<QDate>> outingsByDate; // outing rows per draw date
    std::set<QDate> drawDates;
    for (const Row& r : archiveText()) {
        // An invalid date leaves that end of the range open; a valid one belongs to the range
        // itself.
        if ((from.isValid() && r.date < from) || (to.isValid() && r.date > to))
            continue;
        // Recorded before the hit and wheel checks: drawsInRange counts draws with no hit too, and
        // the gap loop below needs them to measure how long the numbers stayed away.
        drawDates.insert(r.date);
        int hits = 0;
        for (int n : r.n)
            hits += played.count(n) ? 1 : 0;
        if (hits < need)
            continue;
        // Must come before the `wheels` check, whose `continue` would drop rows that still count
        // as outings. An empty list means every wheel.
        if (outingWheels.isEmpty() || outingWheels.contains(r.wheel))
            ++outingsByDate[r.date];
        if (!wheels.isEmpty() && !wheels.contains(r.wheel))
            continue;
        ++e.rowsFound;
        // Several wheels can hit on the same date, which is listed once although rowsFound counts
        // each of the rows.
        if (!e.dates.contains(r.date.toString(QStringLiteral("dd/MM/yyyy"))))
            e.dates << r.date.toString(QStringLiteral("dd/MM/yyyy"));
        // A row adds its combinations of every size, those smaller than k included: 3 hits add 3
        // to totals[1], 3 to totals[2], 1 to totals[3] and nothing to the last two.
        for (int size = 1; size <= 5; ++size)
            e.totals[size] += binomial(hits, size);
    }
    e.drawsInRange = int(drawDates.size());
    // The dates were gathered in file order, so this gives newest first only as long as
    // storico.txt runs from oldest to newest.
    std::reverse(e.dates.begin(), e.dates.end());
    int gap = 0;
    // Goes from the newest draw back, counting draws without an outing. With draws D1 to D5, two
    // outing rows on D4 and one on D2, D5 makes the gap 1, D4 writes 1 and 0, D3 makes the gap 1,
    // D2 writes 1, and D1 is left for the end record: 1, 0, 1, 1.
    for (auto it = drawDates.rbegin(); it != drawDates.rend(); ++it) {
        const auto found = outingsByDate.find(*it);
        if (found == outingsByDate.end()) {
            ++gap;
            continue;
        }
        e.distances << gap;
        // Further wheels that hit on the same date are outings of their own, at distance 0 from
        // the first.
        for (int i = 1; i < found->second; ++i)
            e.distances << 0;
        gap = 0;
    }
    // The end record holds the draws older than the oldest outing, and is left out when that
    // outing is on the first draw of the range. Without outings it is the only record and counts
    // all draws.
    if (gap > 0)
        e.distances << gap;
    return e;
}

// A cLotto with statistics on, on a copy of the shipped archive.
struct ArchiveSearch : ::testing::Test {
    // The order of these members matters: cn is opened from db, and on destruction lotto goes
    // first, then the connection, then the database copy.
    std::unique_ptr<testsupport::FixtureDb> db = testsupport::FixtureDb::copyOfArchive();
    std::shared_ptr<cConnectionDB> cn = db->open();
    cLotto lotto;
    ArchiveSearch()
    {
        lotto.setActiveConnection(cn);
        lotto.setStatisticsIsActive(true);
    }
};

} // namespace

TEST_F(ArchiveSearch, NumberSearchMatchesTheArchiveText)
{
    // A file that failed to open or parsed badly would leave too few rows to compare with; this
    // stops the test at once.
    ASSERT_GT(archiveText().size(), 70000u);

    const struct {
        QString sNum;
        short k;
        QString sRuote;
        bool tutteRuote;
        QDate from, to;
    } cases[] = {
        {QStringLiteral("5,17"), 2, QString(), false, {}, {}},
        {QStringLiteral("90"), 1, QStringLiteral("BA"), false, QDate(2000, 1, 1), QDate(2010, 12, 31)},
        {QStringLiteral("1,2,3"), 2, QStringLiteral("BA,CA,RN"), false, QDate(2015, 1, 1), QDate(2025, 12, 31)},
        {QStringLiteral("10,20,30,40"), 3, QString(), false, {}, {}},
        {QStringLiteral("77"), 1, QStringLiteral("NA"), false, QDate(1990, 1, 1), {}},
        {QStringLiteral("12,34,56,78,90"), 1, QStringLiteral("MI"), true, QDate(1939, 1, 1), QDate(1950, 12, 31)},
        {QStringLiteral("8,18,28,38,48,58"), 2, QStringLiteral("RM,TO"), false, QDate(2020, 6, 1), QDate(2024, 6, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 k=%2 %3").arg(c.sNum).arg(c.k).arg(c.sRuote).toStdString());
        std::set<int> played;
        for (const QString& n : c.sNum.split(u','))
            played.insert(n.toInt());
        const QStringList wheels = c.sRuote.split(u',', Qt::SkipEmptyParts);
        // With tutteRuote set, the empty list lifts the wheel filter from the rows, while the
        // outings keep to sRuote. The MI case thus finds rows on all wheels but measures distances
        // on MI alone.
        const Expected e = compute(played, c.k, c.tutteRuote ? QStringList() : wheels, wheels, c.from, c.to);
        ASSERT_FALSE(e.dates.isEmpty()) << "a case that finds nothing proves little";

        bool all = false;
        // The start goes in as a date and the end as "DD/MM/YYYY" text, and an open end is once an
        // empty Variant and once a null one, so the search has to read each of these forms.
        const auto rs = lotto.LoadLottoEstr(c.sNum, c.k, c.sRuote, c.from.isValid() ? Variant(c.from) : Variant(),
                                            c.to.isValid() ? Variant(c.to.toString(QStringLiteral("dd/MM/yyyy"))) : Variant::null(),
                                            all, c.tutteRuote, false);
        ASSERT_NE(rs, nullptr);
        EXPECT_EQ(column(rs, QStringLiteral("dtEstr")), e.dates);
        EXPECT_EQ(lotto.Ambate(), e.totals[1]);
        EXPECT_EQ(lotto.Ambi(), e.totals[2]);
        EXPECT_EQ(lotto.Terni(), e.totals[3]);
        EXPECT_EQ(lotto.Quaterne(), e.totals[4]);
        EXPECT_EQ(lotto.Cinquine(), e.totals[5]);
        EXPECT_EQ(lotto.ContaSortiteTrovate(), e.rowsFound);

        const cStatistichePtr s = lotto.Statistiche();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->EstrContaTutteLeEstrazioniNelleDate(), e.drawsInRange);
        EXPECT_EQ(s->EstrContaTutteLeEstrazioniSortiteNelleDate(), e.dates.size());
        const auto d = s->Distanze();
        QList<int> distances;
        // Distance() counts its records from 1.
        for (int i = 1; i <= d->ItemCount(); ++i)
            distances << d->Distance(i);
        EXPECT_EQ(distances, e.distances);
        EXPECT_EQ(s->EstrRuoteString(), c.sRuote);
    }
    EXPECT_EQ(recordCount(db->log(kLibLog)), 0);
}

namespace {
// The statement that finds the dates of a number search by itself: the reference for the dates
// the search gives from the hit rows it has read.
QString datesStatement(const QString& N, int k, const QString& wheelCondition, const QString& dateCondition, bool asc)
{
    // One arm for each number column, joined by Union All so that a row appears once per hit: with
    // 5 and 17 played, a row holding both appears twice. A plain Union would merge the two equal
    // lines and the count would never reach 2.
    const QString arm = QStringLiteral("SELECT id,dtestr,concorsoNumero,ruota from storico where estr%1 IN(") + N + u')';
    QString sql = QStringLiteral("SELECT DISTINCT s.dtEstr, s.concorsoNumero FROM (") + arm.arg(1);
    for (int i = 2; i <= 5; ++i)
        sql += QStringLiteral(" Union All ") + arm.arg(i);
    sql += QStringLiteral(") AS s ");
    const QString condition = tessaro::SqlAnd(dateCondition, wheelCondition);
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    // Grouping by id counts the hits of each wheel row separately; DISTINCT then folds the wheels
    // of one contest into one line. Two contests on one date remain two lines.
    return sql + QStringLiteral(" GROUP BY s.dtEstr,s.concorsoNumero,s.id Having(Count(S.id) >= ") + QString::number(k)
        + QStringLiteral(") ORDER BY s.dtEstr ") + (asc ? QStringLiteral("ASC") : QStringLiteral("DESC"));
}

// Every row of a recordset, each value with its kind, and the column names.
QStringList everything(const ado::RecordsetPtr& rs)
{
    QStringList out;
    // Keeps a missing recordset apart from an empty one, which still gives its column names.
    if (!rs)
        return {QStringLiteral("<none>")};
    for (int c = 0; c < rs->FieldCount(); ++c)
        out << rs->columnName(c);
    for (rs->MoveFirst(); rs->RecordCount() > 0 && !rs->EOF_(); rs->MoveNext())
        for (int c = 0; c < rs->FieldCount(); ++c)
            out << QString::number(int(rs->value(c).kind())) + u':' + rs->value(c).toText();
    return out;
}
} // namespace

TEST(Archive, SearchDatesAreTheRowsOfTheDateStatement)
{
    const auto db = testsupport::FixtureDb::copyOfArchive();
    // A second contest on a date of hits, to fix the order of equal dates.
    const auto cn = db->open();
    // The comparison is by text: codes such as NA or RM sort after 'N' and move to contest 999,
    // while BA or MI keep their number.
    ASSERT_TRUE(cn->Execute(Variant(QStringLiteral("UPDATE storico SET concorsoNumero = 999 WHERE dtEstr = '2025-11-22' AND ruota > 'N'"))));
    cLotto lotto;
    lotto.setActiveConnection(cn);
    const struct {
        const char *sNum, *sRuote, *wheelCondition;
        short k;
        const char* from;
        bool asc;
    } cases[] = {
        {"5,17", "", "", 2, nullptr, false},
        {"5,17", "", "", 2, nullptr, true},
        {"90", "BA", "(s.ruota='BA')", 1, "2000-01-01", false},
        {"1,2,3", "BA,CA,RN", "(s.ruota='BA' OR s.ruota='CA' OR s.ruota='RN')", 2, "2015-01-01", true},
        {"8,17,33", "", "", 1, nullptr, false},
        {"1,2,3,4,5", "", "", 5, nullptr, false}, // no hit at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 k=%2 %3 %4").arg(c.sNum).arg(c.k).arg(c.sRuote).arg(c.asc).toStdString());
        const QString sRuote = QString::fromLatin1(c.sRuote);
        const Variant from = c.from ? Variant(QString::fromLatin1(c.from)) : Variant();
        bool all = false;
        const auto rs = lotto.LoadLottoEstr(QString::fromLatin1(c.sNum), c.k, sRuote, from, Variant(), all, sRuote.isEmpty(), c.asc);
        ado::RecordsetPtr want;
        ASSERT_TRUE(cn->rsOpen(want, datesStatement(QString::fromLatin1(c.sNum), c.k, QString::fromLatin1(c.wheelCondition),
                                                    tessaro::sqlDateRange(QStringLiteral("s.dtEstr"), from, Variant()), c.asc)));
        const QStringList rows = everything(want);
        EXPECT_EQ(everything(rs), rows);
        // "3:999" is the contest number as everything() writes it, kind before value. Without this
        // check the case could pass with no date of two contests in it.
        if (c.k == 1 && sRuote.isEmpty()) {
            EXPECT_EQ(rows.filter(QStringLiteral("3:999")).size(), 1) << "the date with two contests is among the rows";
        }
    }
}

TEST_F(ArchiveSearch, ARefusedSearchLoadsNoOutingsButDescribesWhatWasAsked)
{
    const struct {
        // The counts follow the text as given: the unknown XX counts as a wheel, the empty piece
        // in "BA,,CA" makes three, and the x in "5,x" counts as a number.
        QString sNum, sRuote;
        short numbers, wheels; // played counts the statistics keep
        int records;           // library log records the search leaves
    } cases[] = {
        {QStringLiteral("12,34"), QStringLiteral("BA, CA"), 2, 2, 1},
        {QStringLiteral("12,34"), QStringLiteral("BA,XX"), 2, 2, 1},
        {QStringLiteral("12,34"), QStringLiteral("BA,,CA"), 2, 3, 1},
        {QStringLiteral("5,x"), QStringLiteral("BA,CA,FI"), 2, 3, 0},
    };
    // The log keeps growing over the cases, so the expected count is a running total: 1, 2, 3 and
    // 3 again.
    int records = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sNum.toStdString() + " on " + c.sRuote.toStdString());
        bool all = false;
        EXPECT_EQ(lotto.LoadLottoEstr(c.sNum, 2, c.sRuote, Variant(QStringLiteral("01/01/2022")), Variant(), all), nullptr);
        EXPECT_EQ(lotto.Ambate() + lotto.Ambi() + lotto.Terni() + lotto.Quaterne() + lotto.Cinquine(), 0);
        EXPECT_EQ(lotto.ContaSortiteTrovate(), 0);
        const cStatistichePtr s = lotto.Statistiche();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->EstrContaCombinazioniTrovate(), 0);
        EXPECT_EQ(s->Distanze()->ItemCount(), 0) << "no outings, on no wheel";
        EXPECT_EQ(s->EstrNumeriGiocatiQta(), c.numbers);
        EXPECT_EQ(s->EstrRuoteGiocateQta(), c.wheels);
        // The expected number of draws is the inverse of the theoretical percentage: a chance of 4
        // percent means one outing in 25 draws.
        EXPECT_DOUBLE_EQ(s->CalcolaNumEstrDaPerc(), 100.0 / s->CalcolaPercTeorica(c.numbers, 2, c.wheels));
        records += c.records;
        EXPECT_EQ(recordCount(db->log(kLibLog)), records);
    }
}
