/*
 * Feeds short series to the Markov model and compares its counts, percentages, walks, forecasts
 * and log entries with figures worked out by hand, then checks a model of the whole archive
 * against plain counts. Setting a series builds the matrix at once, one row and one column per
 * distinct symbol, and the queries then read that matrix. A forecast is computed when it is asked
 * for, and the last good one stays stored. The random source belongs to the class cMarkov, not to
 * one model, so a test that replaces it affects later tests until it is reset.
 */
#include "EngineTest.h"
#include "SeedScope.h"
#include "numeric/UniformRandom.h"
#include "markov/cMarkov.h"
#include "runtime/Numbers.h"

#include <QHash>
#include <map>

namespace {

using enginetest::EngineTest;

class MarkovTest : public EngineTest {
protected:
    void TearDown() override
    {
        // The source is static and may still hold a lambda that refers to a local of the finished
        // test, so it is emptied here, even after a test that stopped early.
        cMarkov::setRandomSource({});
        EngineTest::TearDown();
    }
    // A model as the Markov window makes it: separator ";" and the series as one text.
    static void build(cMarkov& m, const QString& series)
    {
        // The separator goes first: setObjString builds the matrix immediately, and a new model's
        // separator is "#".
        m.setElementSeparator(QStringLiteral(";"));
        m.setObjString(series);
    }
    // Row r as text, one entry per column: the percentages, or else the raw transition counts. The
    // model must already have its matrix, with no cell of that row missing.
    static QStringList row(const cMarkov& m, int r, bool probability)
    {
        QStringList out;
        for (int c = 0; c < m.GetMatrix()->Cols(); ++c) {
            const cObjectPtr cell = m.GetMatrix()->Item(r, c);
            out << (probability ? rt::numberText(cell->Probability()) : QString::number(cell->StateCount()));
        }
        return out;
    }
};

// The series 1;2;1;3 has three transitions: 1 to 2, 2 to 1 and 1 to 3. Every figure below follows
// from these.
TEST_F(MarkovTest, SmallSeriesWorkedThroughWhole)
{
    cMarkov m;
    build(m, QStringLiteral("1;2;1;3"));
    const cMatrixPtr mx = m.GetMatrix();
    ASSERT_TRUE(mx);
    EXPECT_EQ(mx->Rows(), 3);
    EXPECT_EQ(mx->Cols(), 3);
    EXPECT_EQ(m.GetColsValues(), QStringLiteral("1;2;3"));
    EXPECT_EQ(mx->GetHeaderText(), QStringLiteral("1;2;3"));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const cObjectPtr cell = mx->Item(r, c);
            EXPECT_EQ(cell->Name(), QString::number(r + 1));
            EXPECT_EQ(cell->RowName(), QString::number(r + 1));
            EXPECT_EQ(cell->colName(), QString::number(c + 1));
            EXPECT_EQ(cell->ConnectedTo(), QString::number(c + 1));
            EXPECT_TRUE(cell->Tag().isEmpty());
        }
    EXPECT_EQ(m.OccurenceCount(QStringLiteral("1")), 2);
    EXPECT_EQ(m.OccurenceCount(QStringLiteral("2")), 1);
    EXPECT_EQ(m.OccurenceCount(QStringLiteral("3")), 1);
    EXPECT_EQ(m.OccurenceCount(QStringLiteral("9")), 0);

    // Rows are the symbol left and columns the symbol reached. Symbol 1 is left twice, once for 2
    // and once for 3, hence 50 and 50; symbol 3 ends the series, so its row stays zero instead of
    // dividing by zero.
    EXPECT_EQ(row(m, 0, false), QStringList({"0", "1", "1"}));
    EXPECT_EQ(row(m, 1, false), QStringList({"1", "0", "0"}));
    EXPECT_EQ(row(m, 2, false), QStringList({"0", "0", "0"}));
    EXPECT_EQ(row(m, 0, true), QStringList({"0", "50", "50"}));
    EXPECT_EQ(row(m, 1, true), QStringList({"100", "0", "0"}));
    EXPECT_EQ(row(m, 2, true), QStringList({"0", "0", "0"}));
    // The percentages add up to 200. Over the three cells that are not zero this gives 66.67;
    // 33.33 is 200 over the six cells of the two rows with successors, where all nine cells would
    // give 22.22.
    EXPECT_EQ(rt::numberText(m.GetAVGinActiveChain()), QStringLiteral("66,6666666666667"));
    EXPECT_EQ(rt::numberText(m.GetAVGtotal()), QStringLiteral("33,3333333333333"));

    // The inputs are the last values of the series, as many as there are states: three here, so
    // the first 1 is left out.
    EXPECT_EQ(m.GetInputValues(true), QStringLiteral("2;1;3"));
    EXPECT_EQ(m.GetObjIndexByName(QStringLiteral("2")), 1);
    EXPECT_EQ(m.GetObjIndexByName(QStringLiteral("9")), -1);

    const QList<cObjectPtr> next = m.GetMarkovChain(QStringLiteral("1"));
    ASSERT_EQ(next.size(), 2);
    EXPECT_EQ(next[0]->colName(), QStringLiteral("2"));
    EXPECT_EQ(next[1]->colName(), QStringLiteral("3"));
    EXPECT_EQ(next[0].get(), mx->Item(0, 1).get()) << "the matrix's own cell, not a copy";
    EXPECT_TRUE(m.GetMarkovChain(QStringLiteral("3")).isEmpty());

    // Without randomness the walk takes the last successor each time and leaves the start out of
    // its result: 2 leads to 1, 1 leads to 3, and 3 has no successor, which gives "1;3".
    EXPECT_EQ(m.GetMarkovChain2(QStringLiteral("1"), false), QStringLiteral("3"));
    EXPECT_EQ(m.GetMarkovChain2(QStringLiteral("2"), false), QStringLiteral("1;3"));
    EXPECT_EQ(m.GetMarkovChain2(QStringLiteral("3"), false), QString());

    // A percentage for a known pair; -1 marks an unknown symbol, so it cannot be confused with a
    // connection of 0.
    EXPECT_EQ(m.GetProbConnectionObj(QStringLiteral("1"), QStringLiteral("3")), 50);
    EXPECT_EQ(m.GetProbConnectionObj(QStringLiteral("1"), QStringLiteral("9")), -1);

    EXPECT_EQ(m.PrintMatrix(true), QStringLiteral("\t1\t2\t3\r\n1\t0\t50\t50\r\n2\t100\t0\t0\r\n3\t0\t0\t0\r\n"));
    EXPECT_EQ(m.PrintMatrix(false), QStringLiteral("\t1\t2\t3\r\n1\t0\t1\t1\r\n2\t1\t0\t0\r\n3\t0\t0\t0\r\n"));

    // Each step multiplies the percentage rows by the value column. Inputs 2, 1, 3 give 0.5*1 +
    // 0.5*3 = 2 for the first row, 1*2 = 2 for the second and 0 for the third. The second step
    // starts from 2, 2, 0 and gives 0.5*2 = 1, then 2, then 0. Whole values change nothing here.
    for (bool intValues : {false, true}) {
        m.setIntValues(intValues);
        m.setStepForecast(2);
        EXPECT_EQ(m.GetForecastMatrix(), QStringList({"2;2;0", "1;2;0"})) << intValues;
    }
    EXPECT_TRUE(errLog().isEmpty()) << errLog().toStdString();
}

// The result is the mean of the percentages of neighbouring pairs: 1;2;1 has 50 and 100, so 75. In
// 1;2;3 the pair 2-3 never occurs: the result is 50, the error -2, and the note names the pair. An
// unknown symbol gives 0 and error -1.
TEST_F(MarkovTest, MeanPercentageAlongASequence)
{
    cMarkov m;
    build(m, QStringLiteral("1;2;1;3"));
    struct Case {
        QString seq;
        double result;
        int err;
        QString note;
    } cases[] = {
        {"1;2;1", 75, 0, "-"},
        {"1;2;3", 50, -2, "2-3"},
        {"1;9", 0, -1, "-"},
        {"1", 0, 0, "-"},
        {"", 0, 0, "-"},
    };
    for (const Case& c : cases) {
        qint32 lErr = 0;
        // Preset to a mark, so that the cases expecting "-" prove the note was left untouched.
        QString note = QStringLiteral("-");
        EXPECT_EQ(m.GetProbSerieObjects(c.seq, lErr, note), c.result) << c.seq.toStdString();
        EXPECT_EQ(lErr, c.err) << c.seq.toStdString();
        EXPECT_EQ(note, c.note) << c.seq.toStdString();
    }
    qint32 lErr = 0;
    QString note;
    EXPECT_EQ(m.GetProbSerieObjects(QStringList({"2", "1", "2"}), lErr, note), 75);
    EXPECT_TRUE(errLog().isEmpty());
}

// Both inputs are 1. The first row is 0.5 + 0.5 = 1 with fractions; with whole values the running
// sum is rounded after each term, and a half goes to the even number, so 0.5 becomes 0 twice and
// the row ends at 0.
TEST_F(MarkovTest, RoundingAfterEveryTermWhenWholeValues)
{
    cMarkov m;
    build(m, QStringLiteral("1;2;1;1"));
    EXPECT_EQ(row(m, 0, true), QStringList({"50", "50"}));
    EXPECT_EQ(row(m, 1, true), QStringList({"100", "0"}));
    EXPECT_EQ(m.GetInputValues(), QStringLiteral("1;1"));
    EXPECT_EQ(m.GetForecastMatrix(), QStringList({"1;1"}));
    m.setIntValues(true);
    EXPECT_EQ(m.GetForecastMatrix(), QStringList({"0;1"}));
}

// Ordering the symbols by number would put 2 first. Row and column indexes depend on this order.
TEST_F(MarkovTest, StatesKeepTheOrderOfFirstAppearance)
{
    cMarkov m;
    build(m, QStringLiteral("10;2;10"));
    EXPECT_EQ(m.GetColsValues(), QStringLiteral("10;2"));
    EXPECT_EQ(m.GetObjIndexByName(QStringLiteral("10")), 0);
}

// One symbol has no transition at all: the averages have nothing to divide by and must come out as
// 0, without a log entry, while the symbol itself still counts as one occurrence.
TEST_F(MarkovTest, SingleSymbol)
{
    cMarkov m;
    build(m, QStringLiteral("7"));
    ASSERT_EQ(m.GetMatrix()->Rows(), 1);
    EXPECT_EQ(m.GetMatrix()->Item(0, 0)->StateCount(), 0);
    EXPECT_EQ(m.GetMatrix()->Item(0, 0)->Probability(), 0);
    EXPECT_TRUE(m.GetMarkovChain(QStringLiteral("7")).isEmpty());
    EXPECT_EQ(m.GetMarkovChain2(QStringLiteral("7"), true), QString());
    EXPECT_EQ(m.GetAVGinActiveChain(), 0);
    EXPECT_EQ(m.GetAVGtotal(), 0);
    EXPECT_EQ(m.OccurenceCount(QStringLiteral("7")), 1);
    EXPECT_EQ(m.PrintMatrix(true), QStringLiteral("\t7\r\n7\t0\r\n"));
    EXPECT_TRUE(errLog().isEmpty());
}

// The repetition test matches whole symbols: "1;2" is no pair of the chain 5;11;23;1.
TEST_F(MarkovTest, WalkStopsOnlyAtARepeatedPairOfWholeSymbols)
{
    cMarkov m;
    build(m, QStringLiteral("0;5;11;23;1;2;3"));
    // The text "11;23" contains "1;2", so a plain text search would end this walk at 1, before 2
    // and 3.
    EXPECT_EQ(m.GetMarkovChain2(QStringLiteral("0"), false), QStringLiteral("5;11;23;1;2;3"));

    build(m, QStringLiteral("x;a;b;a;b"));
    // The walk goes a, b, a and would reach b again, repeating the pair a;b. Neither symbol of the
    // repeated pair is kept.
    EXPECT_EQ(m.GetMarkovChain2(QStringLiteral("x"), false), QStringLiteral("a;b"));

    // A cycle through longer symbols ends at the first repeated pair.
    build(m, QStringLiteral("11;1;11;1"));
    EXPECT_EQ(m.GetMarkovChain2(QStringLiteral("11"), false), QStringLiteral("1;11"));
    EXPECT_TRUE(errLog().isEmpty());
}

// The three successors of s share the range from 0 to 1 equally: 0.33*3 = 0.99 still picks the
// first, 0.34*3 = 1.02 the second and 0.67*3 = 2.01 the third. The values sit close to both
// borders.
TEST_F(MarkovTest, RandomWalkPicksEachSuccessorWithEqualChance)
{
    cMarkov m;
    build(m, QStringLiteral("s;a;s;b;s;c"));
    ASSERT_EQ(m.GetMarkovChain(QStringLiteral("s")).size(), 3);
    struct Case {
        double r;
        QString first;
    } cases[] = {{0.0, "a"}, {0.25, "a"}, {0.33, "a"}, {0.34, "b"}, {0.5, "b"}, {0.66, "b"}, {0.67, "c"}, {0.75, "c"}, {0.999, "c"}};
    for (const Case& c : cases) {
        // The lambda refers to the loop's own case, so it must be replaced before the model is
        // used after the loop.
        cMarkov::setRandomSource([&] { return c.r; });
        EXPECT_EQ(m.GetMarkovChain2(QStringLiteral("s"), true).section(u';', 0, 0), c.first) << c.r;
    }
    // Without randomness the last successor is taken.
    EXPECT_EQ(m.GetMarkovChain2(QStringLiteral("s"), false).section(u';', 0, 0), QStringLiteral("c"));

    // The program-wide generator: every successor comes up about a third of the time.
    cMarkov::setRandomSource({});
    // A fixed seed makes the 3000 draws repeatable. About 1000 are expected for each successor,
    // and the limits leave 150 either way.
    testsupport::SeedScope seed(12345);
    std::map<QString, int> seen;
    for (int i = 0; i < 3000; ++i)
        ++seen[m.GetMarkovChain2(QStringLiteral("s"), true).section(u';', 0, 0)];
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& [name, n] : seen)
        EXPECT_TRUE(n > 850 && n < 1150) << name.toStdString() << " " << n;
}

// A series given as an array takes precedence over one given as text until Reset. Reset also drops
// the matrix and the forecast and puts whole values and step count back to false and 1, but keeps
// the separator.
TEST_F(MarkovTest, ArraySeriesAndReset)
{
    cMarkov m;
    EXPECT_EQ(m.ElementSeparator(), QStringLiteral("#"));
    m.setElementSeparator(QStringLiteral(";"));
    m.setObjStringArray({"4", "5", "4"});
    EXPECT_EQ(m.GetColsValues(), QStringLiteral("4;5"));
    m.setObjString(QStringLiteral("7;8;9"));
    EXPECT_EQ(m.GetColsValues(), QStringLiteral("4;5")) << "the array still counts";
    m.setIntValues(true);
    m.setStepForecast(3);
    m.Reset();
    EXPECT_EQ(m.ElementSeparator(), QStringLiteral(";"));
    EXPECT_FALSE(m.GetMatrix());
    EXPECT_FALSE(m.IntValues());
    EXPECT_EQ(m.StepForecast(), 1);
    EXPECT_TRUE(m.GetForecastMatrix().isEmpty());
    m.setObjString(QStringLiteral("7;8;9"));
    EXPECT_EQ(m.GetColsValues(), QStringLiteral("7;8;9"));
    EXPECT_TRUE(errLog().isEmpty());
}

// Each failing case must return the earlier forecast unchanged. The log count is checked along the
// way because one case, a first input that is no number, gives up silently while the others log.
TEST_F(MarkovTest, ForecastThatCannotRunKeepsTheStoredOne)
{
    cMarkov m;
    build(m, QStringLiteral("1;2;1;3"));
    const QStringList stored = m.GetForecastMatrix();
    ASSERT_EQ(stored, QStringList({"2;2;0"}));

    build(m, QStringLiteral("x;1;x")); // inputs "1;x": the second value is no number
    EXPECT_EQ(m.GetForecastMatrix(), stored);
    EXPECT_EQ(loggedLabels(), QStringList({"cMarkov.Forecast()"}));

    build(m, QStringLiteral("x;1")); // first input value no number: nothing computed, nothing logged
    EXPECT_EQ(m.GetForecastMatrix(), stored);
    EXPECT_EQ(loggedLabels().size(), 1);

    build(m, QStringLiteral("40000;1;40000")); // 40000 does not fit a 16-bit whole value
    m.setIntValues(true);
    EXPECT_EQ(m.GetForecastMatrix(), stored);
    m.setIntValues(false);
    // With whole values off the same series works: the inputs are 1 and 40000, and each symbol
    // leads only to the other, so the two values change places.
    EXPECT_EQ(m.GetForecastMatrix(), QStringList({"40000;1"}));
    m.setStepForecast(0);
    EXPECT_EQ(m.GetForecastMatrix(), QStringList({"40000;1"}));
    EXPECT_EQ(loggedLabels(), QStringList({"cMarkov.Forecast()", "cMarkov.Forecast()", "cMarkov.Forecast()"}));

    // A valid step count again, so that the next failure can come only from the missing cell.
    m.setStepForecast(1);
    m.GetMatrix()->setItem(1, 0, nullptr); // a cell taken out of the grid through Item
    EXPECT_EQ(m.GetForecastMatrix(), QStringList({"40000;1"}));
    EXPECT_EQ(loggedLabels().size(), 4);
    EXPECT_EQ(loggedLabels().last(), QStringLiteral("cMarkov.Forecast()"));
}

TEST_F(MarkovTest, FailuresAreLoggedWithNeutralResults)
{
    cMarkov m;
    EXPECT_EQ(m.GetObjIndexByName(QStringLiteral("1")), -1);
    EXPECT_EQ(m.OccurenceCount(QStringLiteral("1")), 0);
    EXPECT_EQ(m.PrintMatrix(true), QString());
    EXPECT_EQ(m.GetColsValues(), QString());
    // Three of the four queries on a model without a series log an error and show a box;
    // OccurenceCount returns its 0 silently.
    EXPECT_EQ(loggedLabels(), QStringList({"cMarkov.GetObjIndexByName()", "cMarkov.PrintMatrix()", "cMarkov.GetColsValues()"}));
    EXPECT_EQ(boxes.size(), 3);

    // Two symbols that differ only in case: the occurrence list takes a key once.
    m.setElementSeparator(QStringLiteral(";"));
    m.setObjString(QStringLiteral("a;A;a"));
    EXPECT_EQ(loggedLabels().last(), QStringLiteral("cMarkov.CreateMatrix()"));
    // The failed build leaves a matrix object with no rows, not a null one, so the name lookup
    // finds nothing.
    ASSERT_TRUE(m.GetMatrix());
    EXPECT_EQ(m.GetMatrix()->Rows(), 0);
    EXPECT_EQ(m.GetObjIndexByName(QStringLiteral("a")), -1);

    // An unknown start: the cell lookup and then the successor search fail; the walk is empty.
    build(m, QStringLiteral("1;2"));
    const int before = int(loggedLabels().size());
    EXPECT_TRUE(m.GetMarkovChain(QStringLiteral("9")).isEmpty());
    EXPECT_EQ(loggedLabels().mid(before), QStringList({"cMatrix.Item()", "cMarkov.GetMarkovChain()"}));

    // An empty array is an error of its own, even with the text "1;2" set before. The last entry
    // so far came from GetMarkovChain, so the new one is from this call.
    m.setObjStringArray({});
    EXPECT_EQ(loggedLabels().last(), QStringLiteral("cMarkov.CreateMatrix()"));
}

TEST_F(MarkovTest, MatrixGrid)
{
    cMatrix g;
    EXPECT_EQ(g.GetHeaderText(), QString());
    EXPECT_EQ(g.ElementSeparator(), QStringLiteral("#"));
    g.SetMatrix(2, 2);
    auto cell = std::make_shared<cObject>();
    cell->setColName(QStringLiteral("x"));
    g.setItem(0, 1, cell);
    EXPECT_EQ(g.Item(0, 1).get(), cell.get());
    // The header joins the column names of the first row; the cell without an object adds an empty
    // name, hence the leading separator.
    EXPECT_EQ(g.GetHeaderText(), QStringLiteral("#x"));
    // Indexes start at 0. Reading outside the grid logs and returns null, while writing outside it
    // throws and leaves no log entry.
    EXPECT_FALSE(g.Item(2, 0));
    EXPECT_THROW(g.setItem(0, 2, cell), RtError);
    // Zero rows are logged as an error, yet the new sizes are still taken over.
    g.SetMatrix(0, 3);
    EXPECT_EQ(g.Rows(), 0);
    EXPECT_EQ(g.Cols(), 3);
    EXPECT_EQ(loggedLabels(), QStringList({"cMatrix.Item()", "cMatrix.SetMatrix()"}));
}

// The series of every wheel over the whole archive, as the Markov window passes it.
TEST_F(MarkovTest, WholeArchiveSeries)
{
    const auto lines = enginetest::archiveLines(QStringLiteral("0000"), QStringLiteral("9999"));
    static const QStringList order = {"BA", "CA", "FI", "GE", "MI", "NA", "PA", "RM", "TO", "VE", "RN"};
    std::vector<const enginetest::ArchiveLine*> sorted;
    for (const auto& l : lines)
        sorted.push_back(&l);
    // Transitions depend on order, so draws are sorted by date and, within a date, by the wheel
    // order above. The pointers refer to elements of lines, which must stay unchanged meanwhile.
    std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) {
        return a->date != b->date ? a->date < b->date : order.indexOf(a->wheel) < order.indexOf(b->wheel);
    });
    QStringList series;
    for (auto* l : sorted)
        for (int k = 0; k < 5; ++k)
            series << QString::number(l->n[k]);
    ASSERT_GT(series.size(), 370000);

    cMarkov m;
    m.setElementSeparator(QStringLiteral(";"));
    m.setObjStringArray(series);
    ASSERT_EQ(m.GetMatrix()->Rows(), 90);
    // Plain counts of the series against the model.
    QHash<QString, int> occ;
    std::map<std::pair<QString, QString>, int> pairs;
    for (qsizetype i = 0; i < series.size(); ++i) {
        ++occ[series[i]];
        // The last number of one draw and the first of the next count as a pair too, since the
        // model sees one unbroken series.
        if (i + 1 < series.size())
            ++pairs[{series[i], series[i + 1]}];
    }
    const cMatrixPtr mx = m.GetMatrix();
    qint64 transitions = 0;
    for (int r = 0; r < 90; ++r) {
        const QString s = mx->Item(r, 0)->RowName();
        EXPECT_EQ(m.OccurenceCount(s), occ.value(s));
        double total = 0;
        for (int c = 0; c < 90; ++c) {
            const cObjectPtr cell = mx->Item(r, c);
            // The extra parentheses keep the macro from splitting its argument at the comma inside
            // the braces. A pair that never occurred is created here with count 0.
            EXPECT_EQ(cell->StateCount(), (pairs[{s, cell->colName()}]));
            transitions += cell->StateCount();
            total += cell->Probability();
        }
        EXPECT_NEAR(total, 100, 1e-9);
    }
    // Every value but the last starts exactly one transition.
    EXPECT_EQ(transitions, series.size() - 1);
    EXPECT_EQ(m.GetColsValues().section(u';', 0, 4), series.mid(0, 5).join(u';')) << "first numbers drawn are distinct";
    // Each of the 90 rows adds up to 100, so the mean over all 8100 cells is 9000 / 8100 = 100 /
    // 90.
    EXPECT_NEAR(m.GetAVGtotal(), 100.0 / 90, 1e-12);
    EXPECT_TRUE(errLog().isEmpty());
}

} // namespace
