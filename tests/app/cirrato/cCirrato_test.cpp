/*
 * Checks the wheel-pair analysis of cCirrato twice over: against hand-worked numbers in a small
 * fixture database, and against a plain recomputation over slices of the archive. A test picks
 * wheels with setRuote and a date with setDataEstrazione, calls Analize, then reads the matrix,
 * the per-position values and the convergences through the getters. Matrix rows are wheel pairs
 * and columns are the five positions. At a position, E is the rounded root of the summed squared
 * distances, and a pair converges when its distance equals E modulo 90, provided at least three
 * chosen wheels were drawn. ReadPeriod loads draws ahead of the analyses, while GetTrainingSet
 * works from a period without Analize.
 */
#include "EngineTest.h"
#include "HookScopes.h"
#include "cirrato/cCirrato.h"
#include "runtime/Yield.h"

#include <optional>
#include <QHash>
#include <algorithm>
#include <array>
#include <cmath>
#include <sqlite3.h>
#include <vector>

namespace {

using enginetest::EngineTest;

// The order matters: place plus one is the wheel number used in the tests (BA 1, CA 2, RM 8, RN
// 11), and joining the list fixes the order of the 55 pairs.
const QStringList kWheels = {"BA", "CA", "FI", "GE", "MI", "NA", "PA", "RM", "TO", "VE", "RN"};

// One row of storico: the number at position 1 as given, the others made distinct per wheel.
QString row(int contest, const QString& date, const QString& wheel, int first)
{
    // BA gets 12, 31, 51, 71 at positions 2 to 5 and RN gets 22, 41, 61, 81. Two wheels therefore
    // lie as far apart at each of these positions as their wheel numbers do.
    const int w = int(kWheels.indexOf(wheel)) + 1;
    return QStringLiteral("INSERT INTO storico (concorsoNumero,dtEstr,ruota,estr1,estr2,estr3,estr4,estr5) VALUES (%1,'%2','%3',%4,%5,%6,%7,%8);\n")
        .arg(contest)
        .arg(date, wheel)
        .arg(first)
        .arg(11 + w)
        .arg(30 + w)
        .arg(50 + w)
        .arg(70 + w);
}

// Dates with hand-chosen numbers at position 1.
std::string workedExamples()
{
    QString sql;
    // A wheel left out of the list gets no row, so it counts as not drawn on that date.
    const auto date = [&](int contest, const QString& d, const QList<QPair<QString, int>>& firsts) {
        for (const auto& [wheel, n] : firsts)
            sql += row(contest, d, wheel, n);
    };
    // Distances 1, 2, 1 give S = 6 and E = 2, which the pair BA-FI matches. Positions 2 to 5 hold
    // consecutive numbers for these wheels too, so BA-FI also converges there.
    date(1, "2020-01-04", {{"BA", 1}, {"CA", 2}, {"FI", 3}});
    // Distances 89, 44, 45 give S = 11882 and E = 109, so 19 remains after modulo 90 and no pair
    // matches.
    date(2, "2020-01-07", {{"BA", 1}, {"CA", 90}, {"FI", 45}});
    // Distances 40, 71, 31 give S = 7602 and E = 87, again without a match.
    date(3, "2020-01-09", {{"BA", 10}, {"CA", 50}, {"FI", 81}});
    // Three pairs are equal and three are 52 apart: S = 3 × 2704 = 8112, whose root 90.07 rounds
    // to 90.
    date(4, "2020-01-11", {{"BA", 1}, {"CA", 1}, {"FI", 1}, {"GE", 53}});
    QList<QPair<QString, int>> eleven;
    // BA to the nine 7s adds 9 × 36, the 7s to RN add 9 × 3136, and BA to RN adds 3844: 32392 in
    // all, whose root 179.98 rounds to 180.
    for (const QString& w : kWheels)
        eleven << qMakePair(w, w == "BA" ? 1 : w == "RN" ? 63 : 7);
    date(5, "2020-01-14", eleven);
    return sql.toStdString();
}

class CirratoTest : public EngineTest {
protected:
    void SetUp() override
    {
        // The database member is already filled here, since the fixture object is constructed
        // before SetUp runs; what remains is to put it in use after the base set-up.
        EngineTest::SetUp();
        useDb(db);
    }
    testsupport::FixtureDb db{workedExamples()};
};

// Expected results at position 1: dmp is euclid modulo 90 (109 gives 19), and convergences leaves
// the other four positions out.
struct Worked {
    const char* date;
    int euclid;
    int dmp;
    int convergences;
};

TEST_F(CirratoTest, WorkedExamplesAtThePositionOfTheChosenNumbers)
{
    cCirrato c;
    c.setRuote(QStringLiteral("BA,CA,FI"));
    EXPECT_EQ(c.RuoteCount(), 3);
    for (const Worked& w : {Worked{"04/01/2020", 2, 2, 1}, Worked{"07/01/2020", 109, 19, 0}, Worked{"09/01/2020", 87, 87, 0}}) {
        c.setDataEstrazione(QString::fromLatin1(w.date));
        c.Analize();
        EXPECT_EQ(c.GetDiffEuclidea(0), w.euclid) << w.date;
        EXPECT_EQ(c.GetDPMfuori90(0), w.dmp) << w.date;
        // The filler numbers at positions 2 to 5 converge on all three dates, so the total count
        // would not tell the dates apart.
        int atFirst = 0;
        for (int i = 0; i < c.ConvergenzeCount(); ++i)
            atFirst += c.GetConvNumColPos(qint16(i)) == 1;
        EXPECT_EQ(atFirst, w.convergences) << w.date;
    }
    // 1, 2, 3: the pair of the first and third wheel (pair number 2) converges at position 1.
    c.setDataEstrazione(QStringLiteral("04/01/2020"));
    // The loop above ended on 09/01, so the first date has to be analysed again before its cells
    // are read.
    c.Analize();
    EXPECT_EQ(c.RowsCount(), 3);
    EXPECT_EQ(c.ColumnsCount(), 5);
    ASSERT_GE(c.ConvergenzeCount(), 1);
    EXPECT_EQ(c.GetConvNumColPos(0), 1);
    EXPECT_EQ(c.GetConvRuota1Str(0), QStringLiteral("BA"));
    EXPECT_EQ(c.GetConvRuota2Str(0), QStringLiteral("FI"));
    EXPECT_EQ(c.GetConvRuota1(0), 1);
    EXPECT_EQ(c.GetConvRuota2(0), 3);
    EXPECT_EQ(c.GetConvN1(0), 1);
    EXPECT_EQ(c.GetConvN2(0), 3);
    EXPECT_EQ(c.GetConvDistR1R2(0), 2);
    // The arguments are pair row, position and element, counted from 1. Element 1 is the pair's
    // name, 2 and 3 are its numbers, 4 is their distance and 5 is the convergence mark; a sixth
    // gives an empty value.
    EXPECT_EQ(c.GetCirratoValues(2, 1, 5).toInt(), 1);
    EXPECT_EQ(c.GetCirratoValues(1, 1, 5).toInt(), 0);
    EXPECT_EQ(c.GetCirratoValues(2, 1, 1).toText(), QStringLiteral("BA-FI"));
    EXPECT_EQ(c.GetCirratoValues(2, 1, 2).toInt(), 1);
    EXPECT_EQ(c.GetCirratoValues(2, 1, 3).toInt(), 3);
    EXPECT_EQ(c.GetCirratoValues(2, 1, 4).toInt(), 2);
    EXPECT_TRUE(c.GetCirratoValues(2, 1, 6).isEmpty());
    EXPECT_TRUE(errLog().isEmpty()) << errLog().toStdString();
}

TEST_F(CirratoTest, EuclideanDifferenceOfNinetyOrOneHundredEightyConvergesOnEqualNumbers)
{
    cCirrato c;
    c.setRuote(QStringLiteral("BA,CA,FI,GE"));
    c.setDataEstrazione(QStringLiteral("11/01/2020")); // 1, 1, 1, 53: S 8112, E 90
    c.Analize();
    // 90 modulo 90 is 0, so the pairs with equal numbers converge, and those with GE, 52 away, do
    // not.
    EXPECT_EQ(c.GetDiffEuclidea(0), 90);
    EXPECT_EQ(c.GetDPMfuori90(0), 0);
    QStringList atFirst;
    for (int i = 0; i < c.ConvergenzeCount(); ++i)
        if (c.GetConvNumColPos(qint16(i)) == 1)
            atFirst << c.GetConvRuota1Str(qint16(i)) + u'-' + c.GetConvRuota2Str(qint16(i));
    // The list is not sorted first, so this also fixes the order in which convergences are
    // reported: that of the pairs.
    EXPECT_EQ(atFirst, QStringList({"BA-CA", "BA-FI", "CA-FI"}));

    c.setRuote(kWheels.join(u','));
    c.setDataEstrazione(QStringLiteral("14/01/2020")); // 1, nine 7s, 63: S 32392, E 180
    c.Analize();
    EXPECT_EQ(c.GetDiffEuclidea(0), 180);
    EXPECT_EQ(c.GetDPMfuori90(0), 0);
    int equalPairs = 0;
    for (int i = 0; i < c.ConvergenzeCount(); ++i)
        equalPairs += c.GetConvNumColPos(qint16(i)) == 1;
    // Nine wheels share the number 7, which makes 9 × 8 / 2 = 36 equal pairs.
    EXPECT_EQ(equalPairs, 36);
}

TEST_F(CirratoTest, ElevenWheelsGiveFiftyFivePairsAtFivePositions)
{
    cCirrato c;
    c.setRuote(kWheels.join(u','));
    EXPECT_EQ(c.RuoteCount(), 11);
    EXPECT_EQ(c.RowsCount(), 0) << "nothing before an analysis";
    c.setDataEstrazione(QStringLiteral("14/01/2020"));
    c.Analize();
    EXPECT_EQ(c.RowsCount(), 55);
    EXPECT_EQ(c.ColumnsCount(), 5);
    // Pairs run through the first wheel's partners before moving on: BA heads rows 1 to 10, CA
    // starts at row 11 with FI, and the last two wheels close the matrix at row 55.
    EXPECT_EQ(c.GetCirratoValues(1, 2, 1).toText(), QStringLiteral("BA-CA"));
    EXPECT_EQ(c.GetCirratoValues(55, 5, 1).toText(), QStringLiteral("VE-RN"));
    EXPECT_EQ(c.GetCirratoValues(10, 1, 1).toText(), QStringLiteral("BA-RN"));
    EXPECT_EQ(c.GetCirratoValues(11, 1, 1).toText(), QStringLiteral("CA-FI"));
    // Position 2 holds 11 + wheel number: every pair at distance |w1 - w2|.
    EXPECT_EQ(c.GetCirratoValues(10, 2, 4).toInt(), 10);

    // The date set earlier stays in force. Pairs follow the order given here, not the wheel
    // numbers, so RM comes before CA; four wheels make 4 × 3 / 2 = 6 rows.
    c.setRuote(QStringLiteral("RM,CA,FI,RN"));
    EXPECT_EQ(c.RuoteCount(), 4);
    c.Analize();
    EXPECT_EQ(c.RowsCount(), 6);
    EXPECT_EQ(c.GetCirratoValues(1, 1, 1).toText(), QStringLiteral("RM-CA"));
    EXPECT_TRUE(errLog().isEmpty());
}

TEST_F(CirratoTest, SecondAnalysisReplacesTheFirst)
{
    cCirrato c;
    c.setRuote(QStringLiteral("BA,CA,FI"));
    c.setDataEstrazione(QStringLiteral("04/01/2020"));
    c.Analize();
    const int first = c.ConvergenzeCount();
    ASSERT_GE(first, 1);
    c.setDataEstrazione(QStringLiteral("07/01/2020"));
    c.Analize();
    EXPECT_EQ(c.GetDiffEuclidea(0), 109);
    // BA-FI converged at position 1 in the first analysis, so a result left over from it would
    // show here.
    for (int i = 0; i < c.ConvergenzeCount(); ++i)
        EXPECT_NE(c.GetConvNumColPos(qint16(i)), 1);
    // A date without a draw: values 0, no cells; the members give their neutral values.
    c.setDataEstrazione(QStringLiteral("05/01/2020"));
    c.Analize();
    EXPECT_EQ(c.RowsCount(), 0);
    EXPECT_EQ(c.ConvergenzeCount(), 0);
    EXPECT_EQ(c.GetDiffEuclidea(0), 0);
    EXPECT_TRUE(c.GetCirratoValues(1, 1, 1).isEmpty());
    EXPECT_TRUE(errLog().isEmpty());
}

TEST_F(CirratoTest, FailuresGiveNeutralValues)
{
    cCirrato c;
    EXPECT_EQ(c.GetDiffEuclidea(0), 0);
    EXPECT_EQ(c.GetConvN1(0), 0);
    EXPECT_TRUE(errLog().isEmpty()) << "no analysis yet: neutral values without a record";

    c.setRuote(QStringLiteral("BA,CA,FI"));
    c.setDataEstrazione(QStringLiteral("04/01/2020"));
    c.Analize();
    // Positions are counted from 0 to 4 in this getter, so 5 is out of range. The next two calls
    // go one past the last convergence and one past the last column; after an analysis such calls
    // each leave a record.
    EXPECT_EQ(c.GetDiffEuclidea(5), 0);
    EXPECT_EQ(c.GetConvN1(qint16(c.ConvergenzeCount())), 0);
    EXPECT_TRUE(c.GetCirratoValues(1, 6, 1).isEmpty());
    EXPECT_EQ(loggedLabels(), QStringList({"cCirrato.GetDiffEuclidea()", "cCirrato.GetConvN1()", "cCirrato.GetCirratoValues()"}));

    // A single wheel forms no pair, so building the matrix fails and leaves no rows.
    cCirrato one;
    one.setRuote(QStringLiteral("BA"));
    one.setDataEstrazione(QStringLiteral("04/01/2020"));
    one.Analize();
    EXPECT_EQ(loggedLabels().last(), QStringLiteral("cCirrato.CreaMatriceCirrato()"));
    EXPECT_EQ(one.RowsCount(), 0);

    cCirrato unknown;
    unknown.setRuote(QStringLiteral("BA,XX,FI"));
    unknown.setDataEstrazione(QStringLiteral("04/01/2020"));
    unknown.Analize();
    EXPECT_EQ(unknown.RowsCount(), 0);
    // The log adds up over the test: three getters, the lone wheel and the unknown wheel make
    // five. One bad name costs the whole matrix, even though BA and FI were drawn.
    EXPECT_EQ(loggedLabels().size(), 5);
    EXPECT_EQ(loggedLabels().last(), QStringLiteral("cCirrato.CreaMatriceCirrato()"));
}

TEST_F(CirratoTest, TrainingExamplesOfTheWorkedPair)
{
    testsupport::FixtureDb small{(row(1, "2021-03-02", "BA", 23) + row(1, "2021-03-02", "CA", 71) + row(2, "2021-03-04", "BA", 5)
                                  + row(2, "2021-03-04", "CA", 40))
                                     .toStdString()};
    // Replaces the worked-example database from SetUp for the rest of this test.
    useDb(small);
    int yields = 0;
    // Held in an optional so that the hook can be ended before the later calls, whose yields must
    // not be counted.
    std::optional<testsupport::YieldScope> yieldHook;
    yieldHook.emplace([&] { ++yields; });
    cCirrato c;
    // Old content of unequal length shows that a successful call replaces both lists instead of
    // appending to them.
    QStringList in = {"old"}, tg = {"old", "older"};
    EXPECT_EQ(c.GetTrainingSet(QStringLiteral("01/03/2021"), QStringLiteral("31/03/2021"), 1, 2, 1, in, tg), 1);
    yieldHook.reset();
    // The input is both numbers of a draw and their distance. The target crosses the wheels with
    // the next draw: |23 - 40| = 17 and |71 - 5| = 66. The last draw has no successor, so two
    // draws give one example.
    EXPECT_EQ(in, QStringList({"23#71#48"}));
    EXPECT_EQ(tg, QStringList({"17#66"}));
    EXPECT_EQ(yields, 1);
    // One draw only: no example, no error; the lists stay.
    EXPECT_EQ(c.GetTrainingSet(QStringLiteral("01/03/2021"), QStringLiteral("03/03/2021"), 1, 2, 1, in, tg), 0);
    EXPECT_EQ(in, QStringList({"23#71#48"}));
    EXPECT_TRUE(errLog().isEmpty());
    // No draw at all.
    EXPECT_EQ(c.GetTrainingSet(QStringLiteral("01/01/2022"), QStringLiteral("31/01/2022"), 1, 2, 1, in, tg), 0);
    // Unlike a single draw, a period without draws is recorded as an error.
    EXPECT_EQ(loggedLabels(), QStringList({"cCirrato.GetTrainingSet()"}));
}

// Every date of the slice analysed against a plain computation from the archive text.
using CirratoArchiveTest = enginetest::ArchiveSliceTest;

// The Euclidean difference of each position over the pairs of the chosen wheels drawn that day,
// and the converging pairs as "BA-CA 3 12-40" (pair, position, numbers), sorted.
struct PlainCirrato {
    // Index 0 is position 1; the zeros stand where no pair was drawn.
    std::array<int, 5> euclid{};
    QStringList convergences;
};
// Computes the expected result straight from the archive lines, without using cCirrato: for each
// position it collects the pairs with both wheels drawn, sums their squared distances, then picks
// the converging ones.
PlainCirrato plainCirrato(const QHash<QString, const enginetest::ArchiveLine*>& drawn, const QStringList& chosen)
{
    PlainCirrato out;
    for (int p = 1; p <= 5; ++p) {
        qint64 S = 0;
        std::vector<std::tuple<QString, int, int>> pairs;
        int withNumber = 0;
        for (int j = 0; j < chosen.size(); ++j) {
            // Counts drawn wheels, not pairs, because the rule below asks for three wheels.
            withNumber += drawn.contains(chosen[j]);
            for (int k = j + 1; k < chosen.size(); ++k) {
                const auto* a = drawn.value(chosen[j]);
                const auto* b = drawn.value(chosen[k]);
                // A wheel missing that day comes back as null; its pairs add nothing to S and
                // cannot converge.
                if (!a || !b)
                    continue;
                const int n1 = a->n[p - 1], n2 = b->n[p - 1];
                pairs.emplace_back(chosen[j] + u'-' + chosen[k], n1, n2);
                S += qint64(n1 - n2) * (n1 - n2);
            }
        }
        // Rounding comes before the modulo: a root of 109.004 becomes 109 and then 19.
        const int E = int(std::lround(std::sqrt(double(S))));
        out.euclid[size_t(p - 1)] = E;
        if (withNumber < 3)
            continue; // a lone pair equals its own difference: no convergence
        for (const auto& [name, n1, n2] : pairs)
            if (std::abs(n1 - n2) == E % 90)
                out.convergences << QStringLiteral("%1 %2 %3-%4").arg(name).arg(p).arg(n1).arg(n2);
    }
    out.convergences.sort();
    return out;
}

// Writes the convergences in the same text form and sorted order as plainCirrato, so the two lists
// can be compared whole.
QStringList convergencesOf(cCirrato& c)
{
    QStringList got;
    for (int i = 0; i < c.ConvergenzeCount(); ++i)
        got << QStringLiteral("%1-%2 %3 %4-%5")
                   .arg(c.GetConvRuota1Str(qint16(i)), c.GetConvRuota2Str(qint16(i)))
                   .arg(c.GetConvNumColPos(qint16(i)))
                   .arg(c.GetConvN1(qint16(i)))
                   .arg(c.GetConvN2(qint16(i)));
    got.sort();
    return got;
}

// The archive keys its dates as yyyy-MM-dd, while the tested class is given dd/MM/yyyy: 2020-01-04
// becomes 04/01/2020.
QString shownDate(const QString& iso) { return QDate::fromString(iso, Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy")); }

TEST_F(CirratoArchiveTest, EveryDateAgainstAPlainComputationMissingWheelsLeftOut)
{
    ASSERT_GT(dates.size(), 30);
    int datesWithoutRN = 0;
    cCirrato c;
    c.setRuote(kWheels.join(u','));
    for (const QString& date : dates) {
        const auto& wheels = byDate[date];
        datesWithoutRN += !wheels.contains("RN");
        c.setDataEstrazione(shownDate(date));
        c.Analize();
        // A missing wheel keeps its rows, with 0 in place of its number, so the count stays at 55.
        // A date with no draw at all has no rows.
        ASSERT_EQ(c.RowsCount(), 55);
        const PlainCirrato plain = plainCirrato(wheels, kWheels);
        for (int p = 1; p <= 5; ++p) {
            const int E = plain.euclid[size_t(p - 1)];
            EXPECT_EQ(c.GetDiffEuclidea(qint16(p - 1)), E) << date.toStdString() << " " << p;
            EXPECT_EQ(c.GetDPMfuori90(qint16(p - 1)), E % 90);
            for (int r = 1; r <= 55; ++r) {
                // Drawn numbers start at 1, so a 0 means that the wheel is missing.
                const bool present = c.GetCirratoValues(r, p, 2).toInt() && c.GetCirratoValues(r, p, 3).toInt();
                if (!present) {
                    EXPECT_EQ(c.GetCirratoValues(r, p, 4).toInt(), 0);
                    EXPECT_EQ(c.GetCirratoValues(r, p, 5).toInt(), 0);
                }
            }
        }
        EXPECT_EQ(convergencesOf(c), plain.convergences) << date.toStdString();
    }
    // Makes sure the slice really holds enough dates with a missing wheel for the test to mean
    // something.
    EXPECT_GT(datesWithoutRN, 10);
    EXPECT_TRUE(errLog().isEmpty()) << errLog().toStdString();
}

// 1943 and 1944, when only some wheels were drawn: CA and PA are missing on many dates.
class CirratoWarYearsTest : public enginetest::ArchiveSliceTest {
protected:
    // These bounds replace the default slice, so dates and byDate cover the two war years.
    QString sliceFrom() const override { return QStringLiteral("1943-01-01"); }
    QString sliceTo() const override { return QStringLiteral("1944-12-31"); }
};

TEST_F(CirratoWarYearsTest, DatesWithFewerThanThreeOfTheChosenWheelsGiveNoConvergence)
{
    const QStringList chosen = {"BA", "CA", "PA"};
    cCirrato c;
    c.setRuote(chosen.join(u','));
    int fewerDates = 0, twoWheelDates = 0, threeWheelDates = 0, converging = 0;
    for (const QString& date : dates) {
        const auto& wheels = byDate[date];
        c.setDataEstrazione(shownDate(date));
        c.Analize();
        ASSERT_EQ(c.RowsCount(), 3);
        const PlainCirrato plain = plainCirrato(wheels, chosen);
        EXPECT_EQ(convergencesOf(c), plain.convergences) << date.toStdString();
        converging += c.ConvergenzeCount();
        const int present = int(std::count_if(chosen.begin(), chosen.end(), [&](const QString& w) { return wheels.contains(w); }));
        if (present == 3) {
            ++threeWheelDates;
            continue;
        }
        ++fewerDates;
        EXPECT_EQ(c.ConvergenzeCount(), 0) << date.toStdString();
        // The matrix still shows the numbers drawn and their differences, with no cell marked.
        for (int p = 1; p <= 5; ++p) {
            // With fewer than three wheels at most one pair is complete. If there is none, this
            // stays 0, which is also the expected Euclidean difference.
            int lonePairDistance = 0;
            for (int r = 1; r <= 3; ++r) {
                const QStringList pair = c.GetCirratoValues(r, p, 1).toText().split(u'-');
                ASSERT_EQ(pair.size(), 2);
                const auto* a = wheels.value(pair[0]);
                const auto* b = wheels.value(pair[1]);
                EXPECT_EQ(c.GetCirratoValues(r, p, 2).toInt(), a ? a->n[p - 1] : 0);
                EXPECT_EQ(c.GetCirratoValues(r, p, 3).toInt(), b ? b->n[p - 1] : 0);
                if (a && b) {
                    lonePairDistance = std::abs(a->n[p - 1] - b->n[p - 1]);
                    EXPECT_EQ(c.GetCirratoValues(r, p, 4).toInt(), lonePairDistance);
                }
                EXPECT_EQ(c.GetCirratoValues(r, p, 5).toInt(), 0) << date.toStdString();
            }
            // One pair at distance d gives S = d² and so E = d; it would match itself every time,
            // hence the rule of three wheels.
            EXPECT_EQ(c.GetDiffEuclidea(qint16(p - 1)), lonePairDistance) << date.toStdString();
        }
        twoWheelDates += present == 2;
    }
    EXPECT_GT(twoWheelDates, 50);
    // Holds only if some dates had one or none of the chosen wheels.
    EXPECT_GT(fewerDates, twoWheelDates);
    EXPECT_GT(threeWheelDates, 10);
    EXPECT_GT(converging, 0);

    // The last draw of 1944, without CA: no convergence at any position.
    ASSERT_FALSE(byDate["1944-12-30"].contains("CA"));
    c.setDataEstrazione(QStringLiteral("30/12/1944"));
    c.Analize();
    EXPECT_EQ(c.ConvergenzeCount(), 0);
    // A difference above 0 shows that two of the wheels were drawn, so the missing convergence
    // comes from the rule and not from an empty date.
    EXPECT_GT(c.GetDiffEuclidea(0), 0);
    EXPECT_TRUE(errLog().isEmpty()) << errLog().toStdString();
}

// Everything an analysis shows: the matrix, the per-position values and the convergences.
QStringList shownAnalysis(cCirrato& c)
{
    QStringList out;
    for (int r = 1; r <= c.RowsCount(); ++r)
        for (int p = 1; p <= c.ColumnsCount(); ++p) {
            QStringList cell;
            for (int e = 1; e <= 5; ++e)
                cell << c.GetCirratoValues(r, p, qint16(e)).toText();
            out << cell.join(u' ');
        }
    // These five lines are added even without a matrix, so a date with no draw gives exactly five
    // lines.
    for (int i = 0; i < 5; ++i)
        out << QStringLiteral("%1/%2").arg(c.GetDiffEuclidea(qint16(i))).arg(c.GetDPMfuori90(qint16(i)));
    out << convergencesOf(c);
    return out;
}

TEST_F(CirratoWarYearsTest, APeriodReadOnceAnalysesAsTheArchiveReadsDidWhenItWasRead)
{
    const QString chosen = QStringLiteral("BA,CA,FI,PA,NA");
    // A row the archive reads refuse (a wheel the table lacks): that date is read from the archive.
    ASSERT_TRUE(gConnection->Execute(Variant(QStringLiteral("UPDATE storico SET ruota='XX' WHERE dtEstr='1943-06-05' AND ruota='FI'"))));
    std::vector<QStringList> fromArchive;
    {
        // This instance never calls ReadPeriod, so its results come from the archive and serve as
        // the reference.
        cCirrato c;
        c.setRuote(chosen);
        for (const QString& date : dates) {
            c.setDataEstrazione(shownDate(date));
            c.Analize();
            fromArchive.push_back(shownAnalysis(c));
        }
    }
    cCirrato c;
    c.setRuote(chosen);
    // Has to come after the reference run and the changed row, and before the delete below, which
    // the period must not notice.
    c.ReadPeriod(QStringLiteral("01/01/1943"), QStringLiteral("31/12/1944"));
    // Written after the read: the analyses still see the period as it was read.
    ASSERT_TRUE(gConnection->Execute(Variant(QStringLiteral("DELETE FROM storico WHERE dtEstr='1944-12-30'"))));
    // Capturing starts after the delete, so that only statements of the analyses are counted.
    testsupport::SqlCapture sql(*gConnection);
    for (size_t i = 0; i < size_t(dates.size()); ++i) {
        c.setDataEstrazione(shownDate(dates[qsizetype(i)]));
        c.Analize();
        EXPECT_EQ(shownAnalysis(c), fromArchive[i]) << dates[qsizetype(i)].toStdString();
    }
    // Five wheels give 10 pairs at 5 positions, so 50 lines and the five values; a date without a
    // draw would stop at 5.
    EXPECT_GT(fromArchive.back().size(), 10) << "the last date had its draw when read";
    EXPECT_EQ(sql.statements.size(), 2u) << "only the refused date reads the archive: " << sql.statements.join(u'\n').toStdString();
    // Outside the period the archive is read as usual.
    c.setDataEstrazione(QStringLiteral("30/12/1944"));
    // The shorter period takes the place of the first and ends a day before the chosen date. The
    // analysis therefore goes to the archive, where that draw has been deleted, and finds no rows.
    c.ReadPeriod(QStringLiteral("01/01/1943"), QStringLiteral("29/12/1944"));
    c.Analize();
    EXPECT_EQ(c.RowsCount(), 0);
}

// The period's read holds no lock while the event loop runs: another program saving meanwhile
// is not refused, and the period still answers the analyses.
TEST_F(CirratoWarYearsTest, AnotherProgramSavesWhileThePeriodIsRead)
{
    sqlite3* other = nullptr;
    // A second connection to the same database file plays the other program.
    ASSERT_EQ(sqlite3_open(db->path().toUtf8().constData(), &other), SQLITE_OK);
    std::vector<int> saves; // the other program waits for no lock: a held one refuses it at once
    cCirrato c;
    c.setRuote(QStringLiteral("BA,CA,FI"));
    {
        // The hook lives only in this block, so it is gone before the connection it uses is
        // closed.
        testsupport::YieldScope hook([&] {
            // Three saves are enough; later yields do nothing.
            if (saves.size() < 3)
                saves.push_back(sqlite3_exec(other, "INSERT OR REPLACE INTO tCfg (chiave,sezione,valore) VALUES ('k','s','v')", nullptr,
                                             nullptr, nullptr));
        });
        c.ReadPeriod(QStringLiteral("01/01/1943"), QStringLiteral("31/12/1944"));
    }
    sqlite3_close(other);
    // Without this check an empty list would equal the empty expected one, and the test would pass
    // without a single save.
    ASSERT_FALSE(saves.empty()) << "the read lets the event loop run";
    EXPECT_EQ(saves, std::vector<int>(saves.size(), SQLITE_OK));
    testsupport::SqlCapture sql(*gConnection);
    c.setDataEstrazione(shownDate(dates.back()));
    c.Analize();
    EXPECT_EQ(c.RowsCount(), 3);
    EXPECT_TRUE(sql.statements.isEmpty()) << "the period answers: " << sql.statements.join(u'\n').toStdString();
}

TEST_F(CirratoArchiveTest, ExampleLinesSkipDrawsWithoutEitherWheel)
{
    cCirrato c;
    QStringList in, tg;
    // Wheels RM (8) and RN (11) at position 3 over the whole slice: only the draws with RN count.
    const int n = c.GetTrainingSet(QStringLiteral("01/01/2005"), QStringLiteral("30/09/2005"), 8, 11, 3, in, tg);
    // Collects, in date order, the numbers of the draws where both wheels are present; position 3
    // is index 2.
    QList<QPair<int, int>> both;
    for (const QString& date : dates)
        if (byDate[date].contains("RM") && byDate[date].contains("RN"))
            both << qMakePair(byDate[date]["RM"]->n[2], byDate[date]["RN"]->n[2]);
    ASSERT_GT(both.size(), 10);
    // Shows that some dates were in fact skipped.
    ASSERT_LT(both.size(), dates.size());
    ASSERT_EQ(n, both.size() - 1);
    ASSERT_EQ(in.size(), n);
    ASSERT_EQ(tg.size(), n);
    for (int j = 0; j < n; ++j) {
        const auto [a, b] = both[j];
        // The successor is the next draw with both wheels, which can lie several dates later;
        // draws in between do not break the chain.
        const auto [c2, d] = both[j + 1];
        EXPECT_EQ(in[j], QStringLiteral("%1#%2#%3").arg(a).arg(b).arg(std::abs(a - b)));
        EXPECT_EQ(tg[j], QStringLiteral("%1#%2").arg(std::abs(a - d)).arg(std::abs(b - c2)));
    }
    // Fifty draws of two wheels present on every date: 49 examples, the first from the oldest two.
    ASSERT_GE(dates.size(), 50);
    const QString from = QDate::fromString(dates[0], Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"));
    const QString to = QDate::fromString(dates[49], Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"));
    // Both end dates belong to the period, so dates 0 to 49 are fifty draws and give 49 examples.
    // The lists filled above are replaced.
    EXPECT_EQ(c.GetTrainingSet(from, to, 1, 2, 1, in, tg), 49);
    const int a = at(0, "BA").n[0], b = at(0, "CA").n[0];
    const int c1 = at(1, "BA").n[0], d1 = at(1, "CA").n[0];
    EXPECT_EQ(in.first(), QStringLiteral("%1#%2#%3").arg(a).arg(b).arg(std::abs(a - b)));
    EXPECT_EQ(tg.first(), QStringLiteral("%1#%2").arg(std::abs(a - d1)).arg(std::abs(b - c1)));
    EXPECT_TRUE(errLog().isEmpty()) << errLog().toStdString();
}

} // namespace
