/*
 * Checks the example rows that cTrainingSet2 builds from a draw archive, either from the drawn
 * numbers of a wheel or from the gaps between the appearances of chosen numbers. A test hands the
 * object gConnection, picks the training type (0 pairs draws two by two, 1 pairs each draw with
 * the next) and then loads a period or an example count. The getters are compared with rows worked
 * out separately, from archive lines, from hand-placed gaps or from a walk over the archive.
 * Refused loads are checked as well, for what they log and for the results they leave in place.
 */
#include "ArchiveText.h"
#include "EngineTest.h"
#include "HookScopes.h"
#include "forecast/cTrainingSet2.h"
#include "runtime/Yield.h"

#include <optional>
#include <QDate>
#include <QHash>
#include <QMap>
#include <algorithm>
#include <array>
#include <map>

namespace {

using enginetest::ArchiveLine;
using enginetest::EngineTest;

// The loads take and report dates as dd/MM/yyyy text while the fixtures index them in ISO form, so
// dates pass through here both as arguments and as expected values. Text that is no ISO date gives
// an empty string.
QString itText(const QString& iso) { return QDate::fromString(iso, Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy")); }

// Numbers at the flagged positions joined by "#", optionally sorted.
QString rowOf(const ArchiveLine& l, const QList<int>& positions, bool ascending = false)
{
    // Positions count from 1, as the flag strings read from left to right, hence p - 1 into the
    // array: flags "1,0,1,0,0" correspond to {1, 3} and pick n[0] and n[2].
    QList<int> n;
    for (int p : positions)
        n << l.n[p - 1];
    // Sorting happens on the integers, before they become text; sorted as strings, 10 would come
    // before 9.
    if (ascending)
        std::sort(n.begin(), n.end());
    QStringList t;
    for (int v : n)
        t << QString::number(v);
    return t.join(u'#');
}

using TrainingSetTest = enginetest::ArchiveSliceTest;

// Nine examples of type 0 use 2 x 9 = 18 draws without overlap: draws 0 and 1 form the first
// example, 2 and 3 the second, 16 and 17 the ninth.
TEST_F(TrainingSetTest, OneToOnePairsDrawsTwoByTwo)
{
    const int last = 60;
    cTrainingSet2 ts;
    ts.setActiveConnection(gConnection);
    ts.setTrainingType(0);
    int yields = 0;
    // Held in an optional so that the hook can be taken down right after the load; the count then
    // covers the load alone and not the getters called below.
    std::optional<testsupport::YieldScope> yieldHook;
    yieldHook.emplace([&] { ++yields; });
    ASSERT_TRUE(ts.LoadTrainingSetsByTSetsQt(9, QStringLiteral("BA"), QStringLiteral("1,1,1,1,1"), QStringLiteral("1,1,1,1,1"), 0,
                                             itText(dates[last]), false));
    yieldHook.reset();
    EXPECT_EQ(yields, 18) << "one yield per draw read";
    const int first = last - 17; // 18 draws
    EXPECT_EQ(ts.GetDataDa(), itText(dates[first]));
    EXPECT_EQ(ts.GetDataA(), itText(dates[last]));
    EXPECT_EQ(ts.CountTSetTarget(), 9);
    EXPECT_EQ(ts.CountTSetInput(), 9);
    const QStringList in = ts.GetDataInput(), tg = ts.GetDataTarget();
    ASSERT_EQ(in.size(), 9);
    for (int j = 0; j < 9; ++j) {
        EXPECT_EQ(in[j], rowOf(at(first + 2 * j, "BA"), {1, 2, 3, 4, 5}));
        EXPECT_EQ(tg[j], rowOf(at(first + 2 * j + 1, "BA"), {1, 2, 3, 4, 5}));
    }
    // The row to predict from is built from the newest draw, here first + 17, which already served
    // as the target of the ninth example.
    EXPECT_EQ(ts.GetInputNums(), rowOf(at(last, "BA"), {1, 2, 3, 4, 5}));
    EXPECT_EQ(ts.InputNeuronsCount(), 5);
    EXPECT_EQ(ts.TargetNeuronsCount(), 5);
    EXPECT_TRUE(errLog().isEmpty()) << errLog().toStdString();
}

// Type 1 shares draws between neighbouring examples, so nine of them need 10 draws. Input and
// target flags are disjoint here, {1, 3} against {2, 4, 5}, which would expose a mix-up of the two
// strings.
TEST_F(TrainingSetTest, ConsecutivePairsEveryDrawWithTheNext)
{
    const int last = 70;
    cTrainingSet2 ts;
    ts.setActiveConnection(gConnection);
    ts.setTrainingType(1);
    ASSERT_TRUE(ts.LoadTrainingSetsByTSetsQt(9, QStringLiteral("NA"), QStringLiteral("1,0,1,0,0"), QStringLiteral("0,1,0,1,1"), 0,
                                             itText(dates[last]), true));
    const int first = last - 9; // 10 draws
    EXPECT_EQ(ts.GetDataDa(), itText(dates[first]));
    ASSERT_EQ(ts.CountTSetTarget(), 9);
    const QStringList in = ts.GetDataInput(), tg = ts.GetDataTarget();
    for (int j = 0; j < 9; ++j) {
        EXPECT_EQ(in[j], rowOf(at(first + j, "NA"), {1, 3}, true));
        EXPECT_EQ(tg[j], rowOf(at(first + j + 1, "NA"), {2, 4, 5}, true));
    }
    // The newest draw is the target of the last example and gives the latest input row.
    EXPECT_EQ(ts.GetInputNums(), rowOf(at(last, "NA"), {1, 3}, true));
    EXPECT_EQ(ts.InputNeuronsCount(), 2);
    EXPECT_EQ(ts.TargetNeuronsCount(), 3);
}

// Each case loads a period of two draws, d - 1 and d, in consecutive mode. That gives one example
// whose target is draw d, and draw d also supplies the latest input row, so both can be compared
// with the same archive line.
TEST_F(TrainingSetTest, PositionFlagsAndOrder)
{
    const int d = 20;
    const ArchiveLine& l = at(d, "MI");
    struct Case {
        const char* in;
        const char* tg;
        bool asc;
        QList<int> inPos, tgPos;
    } cases[] = {
        {"1,0,1,0,0", "1,1,1,1,1", false, {1, 3}, {1, 2, 3, 4, 5}},
        {"1,0,1,0,0", "1,1,1,1,1", true, {1, 3}, {1, 2, 3, 4, 5}},
        {"0,0,1,0,0", "1,1,1,1,1", false, {3}, {1, 2, 3, 4, 5}},
        {"0,1,0,0,1", "0,0,0,0,1", true, {2, 5}, {5}},
    };
    // A fresh object for each case keeps the neuron counts and rows of one case from satisfying
    // the checks of the next.
    for (const Case& c : cases) {
        cTrainingSet2 ts;
        ts.setActiveConnection(gConnection);
        ts.setTrainingType(1);
        ASSERT_TRUE(ts.LoadTrainingSets(QStringLiteral("MI"), QString::fromLatin1(c.in), QString::fromLatin1(c.tg), 0,
                                        itText(dates[d - 1]), itText(dates[d]), c.asc));
        EXPECT_EQ(ts.GetInputNums(), rowOf(l, c.inPos, c.asc)) << c.in;
        EXPECT_EQ(ts.GetDataTarget().value(0), rowOf(l, c.tgPos, c.asc)) << c.tg;
        EXPECT_EQ(ts.InputNeuronsCount(), c.inPos.size());
        EXPECT_EQ(ts.TargetNeuronsCount(), c.tgPos.size());
    }
    // A row whose numbers were drawn out of order reads ascending with the switch on.
    int drawnOutOfOrder = -1;
    // The search starts at 1 because the load below also needs the date before the one found; -1
    // stands for nothing found and is caught by the assertion that follows.
    for (int i = 1; i < dates.size() && drawnOutOfOrder < 0; ++i) {
        const ArchiveLine& x = at(i, "MI");
        if (!std::is_sorted(x.n, x.n + 5))
            drawnOutOfOrder = i;
    }
    ASSERT_GT(drawnOutOfOrder, 0);
    cTrainingSet2 ts;
    ts.setActiveConnection(gConnection);
    ts.setTrainingType(1);
    ASSERT_TRUE(ts.LoadTrainingSets(QStringLiteral("MI"), QStringLiteral("1,1,1,1,1"), QStringLiteral("1,1,1,1,1"), 0,
                                    itText(dates[drawnOutOfOrder - 1]), itText(dates[drawnOutOfOrder]), true));
    // The row is text, so it is split and compared by integer value. The check for inequality with
    // the drawn order then proves that the switch changed something, since a row drawn in
    // ascending order would pass the first check anyway.
    QStringList parts = ts.GetInputNums().split(u'#');
    EXPECT_TRUE(std::is_sorted(parts.begin(), parts.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); }));
    EXPECT_NE(ts.GetInputNums(), rowOf(at(drawnOutOfOrder, "MI"), {1, 2, 3, 4, 5}));
}

// Seven draws make three whole pairs, (30,31), (32,33) and (34,35). Draw 36 has no partner and
// forms no example, yet it still gives the latest input row.
TEST_F(TrainingSetTest, OddNumberOfDrawsOneToOneStaysInsideTheRows)
{
    cTrainingSet2 ts;
    ts.setActiveConnection(gConnection);
    ts.setTrainingType(0);
    const int first = 30, last = 36; // 7 draws
    ASSERT_TRUE(ts.LoadTrainingSets(QStringLiteral("TO"), QStringLiteral("1,1,1,1,1"), QStringLiteral("1,1,1,1,1"), 0,
                                    itText(dates[first]), itText(dates[last]), false));
    ASSERT_EQ(ts.CountTSetTarget(), 3);
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(ts.GetDataInput()[j], rowOf(at(first + 2 * j, "TO"), {1, 2, 3, 4, 5}));
        EXPECT_EQ(ts.GetDataTarget()[j], rowOf(at(first + 2 * j + 1, "TO"), {1, 2, 3, 4, 5}));
    }
    EXPECT_EQ(ts.GetInputNums(), rowOf(at(last, "TO"), {1, 2, 3, 4, 5}));
    EXPECT_TRUE(errLog().isEmpty());
}

// Four consecutive examples need five draws, so the period starts at index size - 5, counted back
// from the last draw and not from the later end date. The end date is reported as it was passed.
// The separator reads back as set while the rows stay joined by "#".
TEST_F(TrainingSetTest, EndDateAfterTheLastDrawAndSeparator)
{
    cTrainingSet2 ts;
    ts.setActiveConnection(gConnection);
    ts.setTrainingType(1);
    ts.setElementSeparator(QStringLiteral(";"));
    ASSERT_TRUE(ts.LoadTrainingSetsByTSetsQt(4, QStringLiteral("VE"), QStringLiteral("1,1,1,1,1"), QStringLiteral("1,1,1,1,1"), 0,
                                             QStringLiteral("31/12/2005"), false));
    EXPECT_EQ(ts.ElementSeparator(), QStringLiteral(";"));
    EXPECT_EQ(ts.GetInputNums(), rowOf(at(int(dates.size()) - 1, "VE"), {1, 2, 3, 4, 5}));
    EXPECT_EQ(ts.GetDataDa(), itText(dates[dates.size() - 5]));
    EXPECT_EQ(ts.GetDataA(), QStringLiteral("31/12/2005"));
    EXPECT_TRUE(ts.GetDataInput()[0].contains(u'#'));
    EXPECT_FALSE(ts.GetDataInput()[0].contains(u';'));
    EXPECT_TRUE(ts.GetInputNumsFilter().isEmpty());
}

TEST_F(TrainingSetTest, DrawsWithoutTheWheelGiveNoRowAndBadAliasesFail)
{
    // indexOf gives -1 for a missing date, so the bound of 5 rejects that case and also leaves
    // room for the rnFirst - 3 used below.
    const int rnFirst = int(dates.indexOf(QStringLiteral("2005-05-04")));
    ASSERT_GT(rnFirst, 5);
    ASSERT_FALSE(byDate[dates[rnFirst - 1]].contains("RN"));
    ASSERT_TRUE(byDate[dates[rnFirst]].contains("RN"));

    // A period reaching back before the wheel's first draw: the three dates without it give no
    // row, the six with it five consecutive examples.
    cTrainingSet2 ts;
    ts.setActiveConnection(gConnection);
    ts.setTrainingType(1);
    ASSERT_TRUE(ts.LoadTrainingSets(QStringLiteral("RN"), QStringLiteral("1,1,1,1,1"), QStringLiteral("1,1,1,1,1"), 0,
                                    itText(dates[rnFirst - 3]), itText(dates[rnFirst + 5]), false));
    ASSERT_EQ(ts.CountTSetTarget(), 5);
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(ts.GetDataInput()[j], rowOf(at(rnFirst + j, "RN"), {1, 2, 3, 4, 5}));
        EXPECT_EQ(ts.GetDataTarget()[j], rowOf(at(rnFirst + j + 1, "RN"), {1, 2, 3, 4, 5}));
    }
    // The start reported is the one asked for, three dates before the wheel's first draw, and not
    // the date of the first draw that gave a row.
    EXPECT_EQ(ts.GetDataDa(), itText(dates[rnFirst - 3]));
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(errLog().isEmpty()) << errLog().toStdString();
    // Snapshot of the good load. The three refused loads that follow use the same object and must
    // leave its rows and its start date as they were.
    const QStringList before = ts.GetDataInput();
    // Only dates without the wheel: no example, no message, the last load kept.
    EXPECT_FALSE(ts.LoadTrainingSets(QStringLiteral("RN"), QStringLiteral("1,1,1,1,1"), QStringLiteral("1,1,1,1,1"), 0,
                                     itText(dates[0]), itText(dates[rnFirst - 1]), false));
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(ts.GetDataInput(), before);
    // An alias that is no wheel, and a comma list where one alias is needed.
    EXPECT_FALSE(ts.LoadTrainingSets(QStringLiteral("XX"), QStringLiteral("1,1,1,1,1"), QStringLiteral("1,1,1,1,1"), 0,
                                     itText(dates[0]), itText(dates[5]), false));
    EXPECT_FALSE(ts.LoadTrainingSets(QStringLiteral("BA,CA"), QStringLiteral("1,1,1,1,1"), QStringLiteral("1,1,1,1,1"), 0,
                                     itText(dates[0]), itText(dates[5]), false));
    // Two labels for three refusals: the period without draws of the wheel is refused silently,
    // while the unknown alias and the comma list are each logged.
    EXPECT_EQ(loggedLabels(), QStringList({"cTrainingSet2.LoadTrainingSets()", "cTrainingSet2.LoadTrainingSets()"}));
    EXPECT_EQ(ts.GetDataInput(), before);
    EXPECT_EQ(ts.GetDataDa(), itText(dates[rnFirst - 3]));
}

// Two kinds of refusal are told apart by the neuron counts. Without a connector they stay 0,
// because the load stops before reading the flags; with a connector but too few draws they already
// reflect the flag strings, although no rows exist.
TEST_F(TrainingSetTest, TooFewDrawsAndNoConnector)
{
    cTrainingSet2 none;
    EXPECT_FALSE(none.LoadTrainingSetsByTSetsQt(9, QStringLiteral("BA"), QStringLiteral("1,1,1,1,1"), QStringLiteral("1,1,1,1,1"), 0,
                                                itText(dates[30]), false));
    EXPECT_FALSE(none.LoadTrainingSets(QStringLiteral("BA"), QStringLiteral("1,1,1,1,1"), QStringLiteral("1,1,1,1,1"), 0,
                                       itText(dates[0]), itText(dates[30]), false));
    EXPECT_FALSE(none.LoadTrainingSetsByTSetsQtDistance(9, QStringLiteral("5"), QStringLiteral("BA"), itText(dates[0]),
                                                        itText(dates[30]), false));
    EXPECT_EQ(none.InputNeuronsCount(), 0);
    EXPECT_TRUE(none.GetDataInput().isEmpty());
    EXPECT_TRUE(none.GetInputNums().isEmpty());
    EXPECT_TRUE(none.GetDataDa().isEmpty());
    EXPECT_EQ(none.ElementSeparator(), QStringLiteral("#"));
    EXPECT_EQ(none.TrainingType(), 0);
    EXPECT_FALSE(none.ActiveConnection());

    cTrainingSet2 ts;
    ts.setActiveConnection(gConnection);
    ts.setTrainingType(0);
    // 2 x 9 draws are not there up to the tenth date.
    EXPECT_FALSE(ts.LoadTrainingSetsByTSetsQt(9, QStringLiteral("BA"), QStringLiteral("1,0,1,0,0"), QStringLiteral("0,0,1,0,0"), 0,
                                              itText(dates[10]), false));
    // The flags "1,0,1,0,0" and "0,0,1,0,0" hold two and one set positions, which are the counts
    // expected here.
    EXPECT_EQ(ts.InputNeuronsCount(), 2) << "set by the load, which got past its connector check";
    EXPECT_EQ(ts.TargetNeuronsCount(), 1);
    // One draw only.
    EXPECT_FALSE(ts.LoadTrainingSets(QStringLiteral("BA"), QStringLiteral("1,1,1,1,1"), QStringLiteral("1,1,1,1,1"), 0,
                                     itText(dates[3]), itText(dates[3]), false));
    EXPECT_EQ(ts.InputNeuronsCount(), 5) << "the counts stay set by a load that got past its connector check";
    EXPECT_TRUE(ts.GetDataInput().isEmpty());
    // A shortage of draws is an ordinary refusal and leaves no log entry.
    EXPECT_TRUE(loggedLabels().isEmpty());
}

// Gap rows on one wheel of a hand-made archive: number 5 comes out 3 draws before the end and
// then with gaps 7, 2, 9, 4 going back (newest first).
class GapTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        QString sql;
        const QDate start(2020, 1, 1);
        const int n = 30;
        // Gaps are the differences of neighbouring ages: 10 - 3 = 7, 12 - 10 = 2, 21 - 12 = 9, 25
        // - 21 = 4. The first age, 3, is the current delay, and the appearance at age 25 closes no
        // further gap, so number 5 has four completed gaps.
        const QList<int> ages = {3, 10, 12, 21, 25}; // draws back from the newest
        for (int i = 0; i < n; ++i) {
            // Rows are inserted oldest first, so the age runs from 29 down to 0. The filler for
            // number 5 stays within 60 to 79, clear of 40, 41 and 81 to 83, which keeps the five
            // numbers of a row distinct.
            const int age = n - 1 - i;
            const bool five = ages.contains(age);
            // Number 40 comes out every other draw; the rest never repeat 5 or 40.
            const int a = five ? 5 : 60 + (i % 20), b = i % 2 ? 40 : 41;
            sql += QStringLiteral("INSERT INTO storico (concorsoNumero,dtEstr,ruota,estr1,estr2,estr3,estr4,estr5) VALUES (%1,'%2','BA',%3,%4,81,82,83);\n")
                       .arg(i + 1)
                       .arg(start.addDays(i).toString(Qt::ISODate))
                       .arg(a)
                       .arg(b);
        }
        db = std::make_unique<testsupport::FixtureDb>(sql.toStdString());
        useDb(*db);
        from = itText(start.toString(Qt::ISODate));
        to = itText(start.addDays(n - 1).toString(Qt::ISODate));
    }
    // A member and not a local of SetUp, so that the database lasts through the test body.
    std::unique_ptr<testsupport::FixtureDb> db;
    QString from, to;
};

// Call the current delay gap 0 and the completed gaps 1 to 4, that is 7, 2, 9, 4. With three steps
// the inputs are gaps 4, 3, 2 and the targets gaps 3, 2, 1, oldest first. The latest row is gap 1,
// the last completed one, and not the running delay of 3.
TEST_F(GapTest, EachGapPredictsTheOneThatFollowed)
{
    cTrainingSet2 ts;
    ts.setActiveConnection(gConnection);
    ts.setTrainingType(1);
    ASSERT_TRUE(ts.LoadTrainingSetsDist(3, QStringLiteral("5"), QStringLiteral("BA"), from, to, false));
    EXPECT_EQ(ts.GetDataInput(), QStringList({"4", "9", "2"}));
    EXPECT_EQ(ts.GetDataTarget(), QStringList({"9", "2", "7"}));
    EXPECT_EQ(ts.GetInputNums(), QStringLiteral("7"));
    EXPECT_EQ(ts.CountTSetInput(), 3);
    EXPECT_EQ(ts.InputNeuronsCount(), 1);
    EXPECT_EQ(ts.GetDataDa(), from);

    // Through the count: q = 2 + 1 steps in consecutive mode.
    cTrainingSet2 byCount;
    byCount.setActiveConnection(gConnection);
    byCount.setTrainingType(1);
    ASSERT_TRUE(byCount.LoadTrainingSetsByTSetsQtDistance(2, QStringLiteral("5"), QStringLiteral("BA"), from, to, false));
    EXPECT_EQ(byCount.GetDataTarget(), QStringList({"9", "2", "7"}));
    EXPECT_TRUE(errLog().isEmpty()) << errLog().toStdString();
}

// Six steps reach back to gap 7, which number 5 does not have. A missing gap is left out of the
// row without a placeholder, so the inputs for gaps 7, 6 and 5 hold number 40's value alone.
// Within a row the values follow the order of the request, 40 before 5.
TEST_F(GapTest, SeveralNumbersAndShortRows)
{
    cTrainingSet2 ts;
    ts.setActiveConnection(gConnection);
    ts.setTrainingType(1);
    // 40 comes out every other draw (gaps 2); 5 has only four completed gaps.
    ASSERT_TRUE(ts.LoadTrainingSetsDist(6, QStringLiteral("40,5"), QStringLiteral("BA"), from, to, false));
    EXPECT_EQ(ts.InputNeuronsCount(), 2);
    EXPECT_EQ(ts.GetDataInput(), QStringList({"2", "2", "2", "2#4", "2#9", "2#2"}));
    EXPECT_EQ(ts.GetDataTarget(), QStringList({"2", "2", "2#4", "2#9", "2#2", "2#7"}));
    EXPECT_EQ(ts.GetInputNums(), QStringLiteral("2#7"));
}

// In this mode the steps go down by two, so no gap serves in two examples. Which gap forms the
// latest row depends on the parity of the step count: three steps end on gap 0, the running delay
// of 3, and four steps end on gap 1, which is 7.
TEST_F(GapTest, OneToOneWithAnOddStepCount)
{
    cTrainingSet2 ts;
    ts.setActiveConnection(gConnection);
    ts.setTrainingType(0);
    // q = 3: v = 4 and 2, two rows; the latest row is the current delay.
    ASSERT_TRUE(ts.LoadTrainingSetsDist(3, QStringLiteral("5"), QStringLiteral("BA"), from, to, false));
    EXPECT_EQ(ts.GetDataInput(), QStringList({"4", "2"}));
    EXPECT_EQ(ts.GetDataTarget(), QStringList({"9", "7"}));
    EXPECT_EQ(ts.GetInputNums(), QStringLiteral("3"));
    // Through the count: q = 2 x 2, v = 5 and 3, two examples; gap 5 is not there.
    ASSERT_TRUE(ts.LoadTrainingSetsByTSetsQtDistance(2, QStringLiteral("5"), QStringLiteral("BA"), from, to, false));
    // Gap 5 does not exist for number 5, so the first input row is empty, but its example is kept
    // because the target, gap 4, is there.
    EXPECT_EQ(ts.GetDataInput(), QStringList({"", "9"}));
    EXPECT_EQ(ts.GetDataTarget(), QStringList({"4", "2"}));
    EXPECT_EQ(ts.GetInputNums(), QStringLiteral("7"));
    EXPECT_FALSE(ts.LoadTrainingSetsDist(3, QStringLiteral("91"), QStringLiteral("BA"), from, to, false));
    EXPECT_EQ(loggedLabels(), QStringList({"cTrainingSet2.LoadTrainingSetsDist()"}));
}

// The whole archive: 45 gap examples asked in consecutive mode give 46.
TEST(TrainingSetArchive, GapLoadOnTheWholeArchive)
{
    // This test has no fixture class, so it opens the archive copy and fills the wheel table
    // itself, and clears both globals at the end so that they do not carry over to later tests.
    auto db = testsupport::FixtureDb::copyOfArchive();
    gConnection = db->open();
    ASSERT_TRUE(mPrecarica::PreloadRuoteAlias());
    cTrainingSet2 ts;
    ts.setActiveConnection(gConnection);
    ts.setTrainingType(1);
    ASSERT_TRUE(ts.LoadTrainingSetsByTSetsQtDistance(45, QStringLiteral("7,77"), QStringLiteral("RM"), QStringLiteral("01/01/1939"),
                                                     QStringLiteral("31/12/2024"), false));
    // The count becomes 45 + 1 = 46 steps in consecutive mode and each step gives an example. In
    // the one to one load below, 2 x 45 = 90 steps taken two at a time give 45.
    EXPECT_EQ(ts.CountTSetTarget(), 46);
    EXPECT_EQ(ts.CountTSetInput(), 46);
    for (const QString& r : ts.GetDataInput())
        EXPECT_EQ(r.split(u'#').size(), 2);
    ts.setTrainingType(0);
    ASSERT_TRUE(ts.LoadTrainingSetsByTSetsQtDistance(45, QStringLiteral("7"), QStringLiteral("RM"), QStringLiteral("01/01/1939"),
                                                     QStringLiteral("31/12/2024"), false));
    EXPECT_EQ(ts.CountTSetTarget(), 45);
    gConnection.reset();
    mPrecarica::resetWheelTable();
}

// Large example counts on the whole archive: the national wheel is drawn only since 2005 and
// five old dates hold no Bari row. The period is the one the count gives over every draw date;
// its dates without the wheel give no row, so the examples are those the period holds.
class TrainingSetWholeArchive : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        db = testsupport::FixtureDb::copyOfArchive();
        useDb(*db);
    }
    std::unique_ptr<testsupport::FixtureDb> db;
};

TEST_F(TrainingSetWholeArchive, LargeCountsOverDatesWithoutTheWheel)
{
    // Ordered by date, so the last element is the newest draw and stepping back from the end walks
    // towards older ones.
    std::map<QDate, std::map<QString, std::array<int, 5>>> byDate;
    for (const testsupport::ArchiveRow& r : testsupport::archiveRows())
        byDate[r.date][r.wheel] = r.numbers;
    // The largest case steps back 2 x 3000 = 6000 dates from the end; this guard keeps that walk
    // inside the map.
    ASSERT_GT(byDate.size(), 7000u);
    auto row = [](const std::array<int, 5>& n) {
        QStringList t;
        for (int v : n)
            t << QString::number(v);
        return t.join(u'#');
    };

    const QString end = byDate.rbegin()->first.toString(QStringLiteral("dd/MM/yyyy"));
    const struct {
        const char* alias;
        int asked, type;
    } cases[] = {{"RN", 1700, 0}, {"RN", 1700, 1}, {"BA", 3000, 0}, {"BA", 3000, 1}};
    int fewer = 0;
    for (const auto& c : cases) {
        const QString alias = QString::fromLatin1(c.alias);
        // Counts draw dates of the archive, not draws of the wheel: 1700 examples ask for 3400
        // dates one to one and for 1701 consecutively. Dates without the wheel then drop out of
        // held, which is how fewer examples than asked can result.
        const int n = c.type == 0 ? 2 * c.asked : c.asked + 1;
        std::vector<std::array<int, 5>> held; // the wheel's draws among the last n dates
        auto it = byDate.end();
        for (int i = 0; i < n; ++i)
            --it;
        for (; it != byDate.end(); ++it)
            if (it->second.count(alias))
                held.push_back(it->second.at(alias));
        const int expected = c.type == 0 ? int(held.size()) / 2 : int(held.size()) - 1;
        // Counts the cases that come out short, so that the check after the loop proves the data
        // really contains dates without the wheel and the test is not passing on full periods
        // alone.
        fewer += expected < c.asked;

        cTrainingSet2 ts;
        ts.setActiveConnection(gConnection);
        ts.setTrainingType(c.type);
        ASSERT_TRUE(ts.LoadTrainingSetsByTSetsQt(c.asked, alias, QStringLiteral("1,1,1,1,1"), QStringLiteral("1,1,1,1,1"), 0,
                                                 end, false))
            << c.alias << " " << c.type;
        ASSERT_EQ(ts.CountTSetTarget(), expected) << c.alias << " " << c.type;
        EXPECT_LE(ts.CountTSetTarget(), c.asked);
        // Example j reads held[j * step] as input and held[j * step + 1] as target. With 3000
        // consecutive examples the last one therefore uses held[2999] and held[3000].
        const size_t step = c.type == 0 ? 2 : 1;
        EXPECT_EQ(ts.GetDataInput().front(), row(held[0]));
        EXPECT_EQ(ts.GetDataTarget().front(), row(held[1]));
        EXPECT_EQ(ts.GetDataInput().back(), row(held[size_t(expected - 1) * step]));
        EXPECT_EQ(ts.GetDataTarget().back(), row(held[size_t(expected - 1) * step + 1]));
        EXPECT_EQ(ts.GetInputNums(), row(held.back()));
    }
    EXPECT_EQ(fewer, 2) << "one to one reaches back past dates without the wheel";

    // The distances window's gap examples of the national wheel from 1943 on: its series count
    // only its own draws, so the dates without it change nothing and every row is whole.
    QStringList numbers;
    for (int x = 1; x <= 90; ++x)
        numbers << QString::number(x);
    cTrainingSet2 gaps;
    gaps.setActiveConnection(gConnection);
    gaps.setTrainingType(1);
    ASSERT_TRUE(gaps.LoadTrainingSetsByTSetsQtDistance(45, numbers.join(u','), QStringLiteral("RN"), QStringLiteral("01/01/1943"),
                                                       end, false));
    ASSERT_EQ(gaps.CountTSetInput(), 46);
    // A missing gap would shorten its row, so 90 values in each row show that every number has a
    // gap at each step, in the inputs, the targets and the latest row alike.
    for (const QStringList& rows : {gaps.GetDataInput(), gaps.GetDataTarget(), QStringList{gaps.GetInputNums()}})
        for (const QString& r : rows)
            EXPECT_EQ(r.split(u'#').size(), 90);
    // Number 1's gaps (newest first) over the wheel's draws, as the first value of each row.
    std::vector<int> g;
    // Counts the wheel's draws passed since the last appearance seen. The first entry is the
    // running delay and takes the count as it is; later entries add 1 for the draw of the
    // appearance itself. Appearances at ages 3 and 10 give 3, then 6 draws between them plus 1,
    // that is 7.
    int since = 0;
    for (auto it = byDate.rbegin(); it != byDate.rend(); ++it) {
        const auto w = it->second.find(QStringLiteral("RN"));
        // Dates without the wheel are skipped before the counter is touched, so they lengthen no
        // gap.
        if (w == it->second.end())
            continue;
        if (std::find(w->second.begin(), w->second.end(), 1) != w->second.end()) {
            g.push_back(g.empty() ? since : since + 1);
            since = 0;
        } else {
            ++since;
        }
    }
    // The first input row reads g[47], so at least 48 entries must exist.
    ASSERT_GT(g.size(), 47u);
    // The rows run from old to new while g runs from new to old, hence the falling index. The
    // first example pairs g[47] with g[46], the last one g[2] with g[1], and g[1] is also the
    // latest input row.
    for (int c = 0; c <= 45; ++c) {
        EXPECT_EQ(gaps.GetDataInput()[c].section(u'#', 0, 0), QString::number(g[size_t(47 - c)])) << c;
        EXPECT_EQ(gaps.GetDataTarget()[c].section(u'#', 0, 0), QString::number(g[size_t(46 - c)])) << c;
    }
    EXPECT_EQ(gaps.GetInputNums().section(u'#', 0, 0), QString::number(g[1]));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_TRUE(errLog().isEmpty()) << errLog().toStdString();
}

} // namespace
