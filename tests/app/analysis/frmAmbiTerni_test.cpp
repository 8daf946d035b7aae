// The pair statistics window: opening, the load of the grid (checked against a brute force on
// hand-made draws and on the whole archive), the period list, Stop and closing during a load,
// and the filter pass with its report.
#include "frmAmbiTerniTestSupport.h"
#include "OneArchiveTestSupport.h"
#include "controls/Caption.h"
#include "runtime/Yield.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <random>
#include <set>

using namespace ambitest;
using windowtest::part;

namespace {

// The window's two date boxes hold day first text, so a date is turned into this form both when a
// test types it and when it compares what a box shows.
QString dateText(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// One draw written as an ISO date, a wheel alias and its five numbers in the order drawn. The date
// must be exactly in the yyyy-MM-dd form: Qt answers any other text with an invalid date, and
// insertSql would then write an empty string for it.
Row draw(const char* date, const char* wheel, std::array<int, 5> n)
{
    return Row{QDate::fromString(QString::fromLatin1(date), QStringLiteral("yyyy-MM-dd")), QString::fromLatin1(wheel), n};
}

// One INSERT per row, the first one of craftedRows ending in VALUES
// (1,'2024-01-02','BA',1,2,3,4,5). The texts go in without quoting, so a wheel name must hold no
// apostrophe.
std::string insertSql(const std::vector<Row>& rows)
{
    std::string sql;
    // Counts rows, not draw dates: the wheels of one evening get different contest numbers, and
    // what ties them together is their equal date.
    int contest = 1;
    for (const Row& r : rows) {
        sql += "INSERT INTO storico (concorsoNumero,dtEstr,ruota,estr1,estr2,estr3,estr4,estr5) VALUES (" +
               std::to_string(contest++) + ",'" + r.date.toString(Qt::ISODate).toStdString() + "','" +
               r.wheel.toStdString() + "'";
        // Each number brings its own leading comma, which is why the text before the loop ends
        // right after the wheel's closing quote.
        for (int n : r.numbers)
            sql.append(",").append(std::to_string(n));
        sql += ");\n";
    }
    return sql;
}

// Four dates; BA, CA and RN only, so the other wheels have no draw.
const std::vector<Row>& craftedRows()
{
    // Counted from the newest, the dates 09, 05, 04 and 02 are positions 0 to 3. BA draws 1-2 at
    // 0, 2 and 3, which gives the gap list 0, 2, 1. The draw {2, 70, 1, 71, 72} has the pair in
    // reverse order and apart, so a search that relies on the order drawn would miss it.
    static const std::vector<Row> rows = {
        draw("2024-01-02", "BA", {1, 2, 3, 4, 5}),      draw("2024-01-02", "CA", {1, 2, 6, 7, 8}),
        draw("2024-01-02", "RN", {10, 11, 12, 13, 14}), draw("2024-01-04", "BA", {1, 2, 20, 21, 22}),
        draw("2024-01-04", "CA", {30, 31, 32, 33, 34}), draw("2024-01-04", "RN", {40, 41, 42, 43, 44}),
        draw("2024-01-05", "BA", {50, 51, 52, 53, 54}), draw("2024-01-05", "CA", {55, 56, 57, 58, 59}),
        draw("2024-01-05", "RN", {10, 11, 60, 61, 62}), draw("2024-01-09", "BA", {2, 70, 1, 71, 72}),
        draw("2024-01-09", "CA", {73, 74, 75, 76, 77}), draw("2024-01-09", "RN", {78, 79, 80, 81, 82}),
    };
    return rows;
}

// 60 draw dates on all wheels, numbers mostly from 1 to 14 so that small pairs come out often,
// on the same date on several wheels and in consecutive draws.
const std::vector<Row>& randomRows()
{
    // Built once and then shared, so the rows put in the database and the rows given to the brute
    // force are the same. The seed is fixed, but the result of std::shuffle may differ between
    // standard libraries, so expected values must be worked out from these rows and not written
    // down as constants.
    static const std::vector<Row> rows = [] {
        std::vector<Row> out;
        std::mt19937 gen(20240101);
        QDate d(2023, 3, 1);
        // The counter goes up before the date moves, so the steps are 3, 4, 2 days and then again
        // 3, 4, 2: 1, 4, 8, 10 March and so on. Rows come out oldest first with 11 per date, so
        // row 11 * k is the BA draw of date k, counted from 0. Other tests index the rows this
        // way.
        for (int i = 0; i < 60; ++i, d = d.addDays(2 + i % 3)) {
            for (const char* w : kWheels) {
                // The set refuses a repeated number, so the loop goes on until five different ones
                // are in.
                std::set<int> n;
                while (n.size() < 5)
                    n.insert(gen() % 4 == 0 ? 1 + int(gen() % 90) : 1 + int(gen() % 14));
                // A set gives its numbers in ascending order. The shuffle puts them out of order
                // again, as in real draws, so that pairs also come up with the larger number
                // first.
                std::vector<int> v(n.begin(), n.end());
                std::shuffle(v.begin(), v.end(), gen);
                out.push_back(Row{d, QString::fromLatin1(w), {v[0], v[1], v[2], v[3], v[4]}});
            }
        }
        return out;
    }();
    return rows;
}

// The window on a database of hand-made draws.
class PairDraws : public AmbiWindowTest {
protected:
    // Has to run before open(): the window reads its first period from the archive while it is set
    // up, and the wheel aliases are loaded from this database.
    void useRows(const std::vector<Row>& rows)
    {
        draws = std::make_unique<testsupport::FixtureDb>(insertSql(rows));
        useDb(*draws);
        ASSERT_TRUE(mPrecarica::PreloadRuoteAlias());
    }
    void TearDown() override
    {
        // The base closes the window and runs the pending deletions first. The database goes last,
        // so no window is left that could still use it.
        AmbiWindowTest::TearDown();
        draws.reset();
    }
    // The period of the hand-made draws.
    void wholePeriod(const std::vector<Row>& rows)
    {
        // The smallest and largest dates are searched for, so the rows need not be in date order.
        // Both ends are draw dates, and the brute force counts draws on either end as inside the
        // period.
        QDate from = rows.front().date, to = rows.front().date;
        for (const Row& r : rows) {
            from = std::min(from, r.date);
            to = std::max(to, r.date);
        }
        at<QLineEdit>("dtpDa")->setText(dateText(from));
        at<QLineEdit>("dtpA")->setText(dateText(to));
    }
    std::unique_ptr<testsupport::FixtureDb> draws;
};

} // namespace

TEST_F(AmbiWindowTest, DistanzeAmbiOpensItOnceAndChiudiFinestreClosesIt)
{
    loadMain();
    // The window is opened from the main window's button here, not with open(), so the fixture's
    // own pointer stays null and the closing at the end of the test is the work of cmdCloseAll.
    emit part<isButton>(main, "cmdAmbiTerni")->Click();
    QPointer<QWidget> w = mFunctions::frmFindByName(QStringLiteral("frmAmbiTerni"));
    ASSERT_TRUE(w);
    EXPECT_TRUE(qobject_cast<frmAmbiTerni*>(w));
    EXPECT_EQ(mFunctions::formTag(w), QStringLiteral("AmbiTerni"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Distanze e statistiche AMBI"));
    emit part<isButton>(main, "cmdAmbiTerni")->Click();
    // Two forms are the main window and one pair window: the second click found the open one and
    // made no other.
    EXPECT_EQ(mFunctions::loadedForms().size(), 2);

    // The search goes through all descendants, so it does not matter in which splitter or panel a
    // control sits. A count of 1 catches a missing control as well as a name given twice.
    for (const char* name : {"Splitter2", "Splitter1", "picBase1", "picHeader", "cmbElapsedTime", "dtpDa", "dtpA",
                             "lstRes", "picCmd1", "cmdElaboraDati", "chkStopLoadDist", "picFiltri", "picHeaderFiltro",
                             "chkEscludiRN", "chkTutteLeRuoteOnly", "chkSortite", "txtSortite1", "txtSortite2",
                             "chkDistAttuale", "txtDistAttuale1", "txtDistAttuale2", "chkDistMin", "txtDistMin1",
                             "txtDistMin2", "chkDistMax", "txtDistMax1", "txtDistMax2", "chkDistAvg", "txtDistAvg1",
                             "txtDistAvg2", "chkDistPrev", "txtDistPrev1", "txtDistPrev2", "cmdCercaConFiltro",
                             "cmdReimposta", "picRes", "txtResStat"})
        EXPECT_EQ(w->findChildren<QWidget*>(QString::fromLatin1(name)).size(), 1) << name;
    EXPECT_EQ(part<isButton>(w, "cmdElaboraDati")->Caption(), QStringLiteral("Carica statistiche ambi"));
    EXPECT_EQ(part<isButton>(w, "cmdCercaConFiltro")->Caption(), QStringLiteral("Filtra Statitiche"));
    EXPECT_EQ(part<QCheckBox>(w, "chkEscludiRN")->text(), QStringLiteral("Escludi RN dalle statistiche (Tutte le ruote)"));
    EXPECT_TRUE(part<QCheckBox>(w, "chkEscludiRN")->isChecked());
    EXPECT_FALSE(part<QCheckBox>(w, "chkTutteLeRuoteOnly")->isChecked());

    // The empty grid: 15 columns, 4005 blocks of six labelled rows, nothing loaded.
    ui::GridModel& g = *part<ui::GridView>(w, "lstRes")->grid();
    ASSERT_EQ(g.columns(), 15);
    // 90 numbers give 90 * 89 / 2 = 4005 pairs, and 4005 * 6 = 24030 rows.
    ASSERT_EQ(g.rows(), 24030);
    QStringList headers;
    for (int c = 1; c <= 15; ++c)
        headers << g.column(c).header;
    EXPECT_EQ(headers.join(u','), QStringLiteral("N1,N2,STAT.,BA,CA,FI,GE,MI,NA,PA,RM,TO,VE,RN,TUTTE"));
    EXPECT_EQ(g.column(1).width, 30);
    EXPECT_EQ(g.column(3).width, 100);
    EXPECT_EQ(g.column(15).width, 70);
    QStringList labels;
    // The last block, pair 89-90: blockRow gives k = 88 * 91 / 2 + 1 = 4005 and row 6 * 4005 - 5 =
    // 24025. Grid rows and columns count from 1.
    for (int r = 24025; r <= 24030; ++r)
        labels << g.cellText(r, 3);
    EXPECT_EQ(labels.join(u','), QStringLiteral("SORTITE,D.ATTUALE,D.MIN,D.MAX.,D.AVG,COLPI PREV."));
    // An ASSERT, because the next line reads through the pointer. A null cellFont means that the
    // cell has no font of its own, as in the second row of the block under N1.
    ASSERT_TRUE(g.cellFont(24025, 1) && g.cellFont(24030, 3));
    EXPECT_TRUE(g.cellFont(24030, 3)->bold());
    EXPECT_FALSE(g.cellFont(24026, 1));
    // The labels of column 3 are there from the set-up, but N1 and N2 are written by the load. The
    // filter test BeforeAnyLoadItAsksForALoad starts from this same state.
    EXPECT_TRUE(g.cellText(1, 1).isEmpty());

    // Closing only schedules the deletion of the window; flushDeletes carries it out, and after
    // that the QPointer reads null.
    emit part<isButton>(main, "cmdCloseAll")->Click();
    windowtest::flushDeletes();
    EXPECT_TRUE(w.isNull());
}

TEST_F(AmbiWindowTest, AnEmptyArchiveLeavesThePeriodAndTheGridEmpty)
{
    // No draws are put in, so there is no newest date to count back from: the list still shows its
    // 20 years while both date boxes stay empty.
    ASSERT_TRUE(open());
    EXPECT_EQ(at<QComboBox>("cmbElapsedTime")->currentText(), QStringLiteral("20 anni"));
    EXPECT_EQ(at<QLineEdit>("dtpDa")->text(), QString());
    EXPECT_EQ(at<QLineEdit>("dtpA")->text(), QString());
    load();
    EXPECT_FALSE(window->running());
    // After the refused load the first row still holds nothing but its label, not even N1 and N2.
    for (int c = 1; c <= 15; ++c)
        EXPECT_EQ(cell(1, c), c == 3 ? QStringLiteral("SORTITE") : QString()) << c;
    // The empty period is no period: the load is refused.
    EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("warning|Il formato della data non è valido!")});
    // A refused load must leave the button usable, or the user could not correct the dates and try
    // again.
    EXPECT_TRUE(at<isButton>("cmdElaboraDati")->enabled());
}

TEST_F(PairDraws, EachCaseShowsItsTexts)
{
    useRows(craftedRows());
    ASSERT_TRUE(open());
    wholePeriod(craftedRows());
    load();
    // The six texts are outings, draws since the last one, shortest, longest and mean distance,
    // and draws left by the estimate. For 1-2 in BA the distances are 1 then 2, oldest first: the
    // mean is 1,5, the line through them reads 3 at the next place, and 3 less the current 0
    // leaves 3. In TUTTE the positions 0, 2, 3, 3 give distances 0, 1, 2, whose line also reads 3.
    // With fewer than two distances there is no line, hence "--".
    const struct {
        int a, b, col;
        const char* texts;
        const char* why;
    } cases[] = {
        {1, 2, 4, "3|0|1|2|1,5|3", "BA: last draw, consecutive draws give 1, estimate 3"},
        {1, 2, 15, "4|0|0|2|1|3", "TUTTE: BA and CA on one date add a distance of 0 and two outings"},
        {1, 2, 5, "1|3|0|0|0|--", "CA: drawn once"},
        {10, 11, 14, "2|1|2|2|2|--", "RN: drawn twice"},
        {10, 11, 15, "N.P.|X|X|X|X|X", "TUTTE leaves RN out"},
        {80, 81, 14, "1|0|0|0|0|--", "RN: drawn in the last draw"},
        {89, 90, 4, "N.P.|N.P.|X|X|X|X", "never drawn on a wheel"},
        {1, 2, 6, "N.P.|N.P.|X|X|X|X", "a wheel without draws"},
        {89, 90, 15, "N.P.|X|X|X|X|X", "never drawn on any wheel"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(block(c.a, c.b, c.col), std::string(c.texts)) << c.why;
    // N1 and N2 are filled for a pair that never came out too.
    EXPECT_EQ(cell(blockRow(89, 90), 1), QStringLiteral("89"));

    // Unticked, RN counts in TUTTE too.
    at<QCheckBox>("chkEscludiRN")->setChecked(false);
    // The tick is read by the load, so the column needs a new one. RN draws on the same four dates
    // as BA and CA, so counting it adds outings but moves no position: 1-2 keeps its block, and
    // 10-11 gets in TUTTE the block it has in RN.
    load();
    EXPECT_EQ(block(10, 11, 15), "2|1|2|2|2|--");
    EXPECT_EQ(block(10, 11, 14), "2|1|2|2|2|--");
    EXPECT_EQ(block(1, 2, 15), "4|0|0|2|1|3");
}

TEST_F(PairDraws, EveryPairOfEveryColumnEqualsTheBruteForce)
{
    const std::vector<Row>& rows = randomRows();
    useRows(rows);
    ASSERT_TRUE(open());
    // A period that leaves the oldest and the newest draws out.
    const QDate from = rows.front().date.addDays(5), to = rows.back().date.addDays(-3);
    at<QLineEdit>("dtpDa")->setText(dateText(from));
    at<QLineEdit>("dtpA")->setText(dateText(to));
    load();
    // Counts the gap lists longer than two elements: the first is the current delay, so these have
    // at least two distances, the least that gives an estimate instead of "--".
    int drawnTwice = 0;
    for (int c = 4; c <= 15; ++c) {
        const QString wheel = c < 15 ? QString::fromLatin1(kWheels[size_t(c - 4)]) : QString();
        // Worked out once per column for all pairs. Calling gapList for each of the 4005 pairs
        // would go through all the rows every time.
        const auto lists = allGapLists(rows, wheel, from, to, true);
        for (int a = 1; a < 90; ++a)
            for (int b = a + 1; b <= 90; ++b) {
                // The way back from grid row to block number: 6 * k - 5 + 5 is 6 * k, and a sixth
                // of that is k.
                const std::vector<int>& list = lists[size_t((blockRow(a, b) + 5) / 6)];
                drawnTwice += list.size() > 2 ? 1 : 0;
                // An ASSERT stops at the first block that differs; one common error could
                // otherwise print a failure for each of 12 * 4005 = 48060 blocks.
                ASSERT_EQ(block(a, b, c), expectedBlock(list, c == 15).toStdString()) << a << "-" << b << " column " << c;
            }
    }
    EXPECT_GT(drawnTwice, 500); // the estimate was worked many times
    // The one-pair brute force agrees with the all-pairs one.
    expectPair(rows, 3, 7, from, to, true);
}

TEST_F(PairDraws, ThePeriodListSetsTheFirstDate)
{
    useRows(craftedRows());
    ASSERT_TRUE(open());
    auto* combo = at<QComboBox>("cmbElapsedTime");
    auto* da = at<QLineEdit>("dtpDa");
    auto* a = at<QLineEdit>("dtpA");
    // At set-up: the newest draw and 7300 days before it.
    EXPECT_EQ(a->text(), QStringLiteral("09/01/2024"));
    EXPECT_EQ(da->text(), dateText(QDate(2024, 1, 9).addDays(-7300)));

    // The list counts back from the second date box as it stands, not from the newest draw.
    a->setText(QStringLiteral("31/12/2020"));
    combo->setCurrentIndex(combo->findText(QStringLiteral("1 anno")));
    // Called directly, so the check does not depend on which signal of the combo box the window
    // listens to.
    window->cmbElapsedTime_Click();
    // A year is 365 days, not a calendar step: 2020 has 366 days, so 365 days before its last day
    // is its first. A calendar year back would be 31/12/2019. The 20 years of the set-up are
    // likewise 20 * 365 = 7300 days.
    EXPECT_EQ(da->text(), QStringLiteral("01/01/2020"));

    combo->setCurrentIndex(combo->findText(QStringLiteral("Tutte le estrazioni")));
    window->cmbElapsedTime_Click();
    // This entry takes both dates from the archive, so the 2020 date typed in the second box gives
    // way to the newest draw.
    EXPECT_EQ(da->text(), QStringLiteral("02/01/2024"));
    EXPECT_EQ(a->text(), QStringLiteral("09/01/2024"));

    // A text that is no date: the first date stays as it was, and the failure shows as one box and
    // one line in the log.
    a->setText(QStringLiteral("ieri"));
    combo->setCurrentIndex(combo->findText(QStringLiteral("3 mesi")));
    window->cmbElapsedTime_Click();
    EXPECT_EQ(da->text(), QStringLiteral("02/01/2024"));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(errLog().contains(QStringLiteral("fAmbiTerni.cmbElapsedTime_Click()")));
}

TEST_F(PairDraws, StopDuringTheRmColumnKeepsWhatWasFilled)
{
    useRows(randomRows());
    ASSERT_TRUE(open());
    wholePeriod(randomRows());
    // Old text in the pane, so that finding it empty later proves that the load cleared it.
    at<QPlainTextEdit>("txtResStat")->setPlainText(QStringLiteral("old"));
    bool stopped = false;
    // The handler runs inside the load, each time it yields. Column 11 is RM, and its row 1 is the
    // first statistic of pair 1-2, so Stop is clicked as soon as that column has begun. The flag
    // keeps it to one click.
    rt::setYieldHandler([&] {
        if (!stopped && !cell(1, 11).isEmpty()) {
            stopped = true;
            emit at<isButton>("chkStopLoadDist")->Click();
        }
    });
    load();
    // The handler holds references to locals of this test and has to go before the later load.
    rt::setYieldHandler({});
    ASSERT_TRUE(stopped);
    EXPECT_FALSE(window->running());
    const int last = blockRow(89, 90);
    // The columns before RM, BA to PA, are complete down to row 24030, the last statistic of
    // 89-90.
    for (int c = 4; c <= 10; ++c)
        EXPECT_FALSE(cell(last + 5, c).isEmpty()) << c;
    EXPECT_FALSE(cell(1, 11).isEmpty());
    // Row 7 begins the block of the second pair, 1-3. It is empty although the block above it was
    // begun, so the stop takes hold between one pair and the next.
    EXPECT_TRUE(cell(7, 11).isEmpty());
    for (int c = 12; c <= 15; ++c)
        EXPECT_TRUE(cell(1, c).isEmpty()) << c;
    EXPECT_EQ(at<QPlainTextEdit>("txtResStat")->toPlainText(), QString());
    EXPECT_TRUE(at<isButton>("cmdElaboraDati")->enabled());
    EXPECT_TRUE(boxes.lines().isEmpty());

    // A Stop while nothing runs does not stop the next load.
    emit at<isButton>("chkStopLoadDist")->Click();
    load();
    EXPECT_FALSE(cell(blockRow(89, 90) + 5, 15).isEmpty());
}

TEST_F(PairDraws, OneLoadAtATimeAndClosingDuringALoad)
{
    useRows(randomRows());
    ASSERT_TRUE(open());
    wholePeriod(randomRows());
    int yields = 0;
    bool disabledDuringRun = true;
    rt::setYieldHandler([&] {
        ++yields;
        // By the fiftieth yield the run is well under way. The button state is looked at here,
        // because after load() returns the controls are enabled again.
        if (yields == 50) {
            disabledDuringRun = !at<isButton>("cmdElaboraDati")->enabled() && !at<isButton>("cmdCercaConFiltro")->enabled() &&
                                !at<QCheckBox>("chkEscludiRN")->isEnabled() && at<isButton>("chkStopLoadDist")->enabled();
            // Clicks during the run start nothing.
            load();
            // Clicks sent from inside a yield would start a second run in the middle of the first.
            // The checks after the load show that the first one went on to its right result.
            filter();
        }
    });
    load();
    EXPECT_TRUE(disabledDuringRun);
    // The empty wheel name means all wheels, and the last argument of gapList leaves RN out, as
    // the tick does by default.
    EXPECT_EQ(block(3, 7, 15), expectedBlock(gapList(randomRows(), 3, 7, {}, randomRows().front().date,
                                                      randomRows().back().date, true), true).toStdString());
    const int yieldsOfOneLoad = yields;
    // More than 12 * 4005 = 48060 yields, so at least one per pair and column on average. It also
    // shows that yield 50 was reached; without it disabledDuringRun would just keep its starting
    // value.
    EXPECT_GT(yieldsOfOneLoad, 12 * 4005);

    // Closing during the "CA" column: the run stops at its next step, then the window goes.
    QPointer<frmAmbiTerni> w = window;
    bool closed = false;
    rt::setYieldHandler([&] {
        // Column 5 is CA. The grid still holds the texts of the load before, so the cell is empty
        // here only if the new load cleared it first; the handler waits for whichever moment it is
        // filled.
        if (!closed && !cell(1, 5).isEmpty()) {
            closed = true;
            w->close();
            // The load is still on the stack below this handler and goes on using the window when
            // the handler returns, so close() may not delete it at once.
            EXPECT_TRUE(w); // kept while the run unwinds
        }
    });
    load();
    rt::setYieldHandler({});
    ASSERT_TRUE(closed);
    // The deletion comes after the run has unwound, through the event loop, so the test waits for
    // it.
    EXPECT_TRUE(windowtest::waitFor([&] { return w.isNull(); }));
    windowtest::flushDeletes();
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(boxes.lines().isEmpty());
}

// A draw deleted in a yield of a load, by this program or by another: the grid is the one of
// one state of the archive.
TEST_F(PairDraws, ADrawDeletedDuringALoadLeavesTheGridOfOneArchive)
{
    const std::vector<Row>& rows = randomRows();
    useRows(rows);
    ASSERT_TRUE(open());
    wholePeriod(rows);
    // A second connection to the same database, so that a draw can be deleted without going
    // through the one the window uses.
    const std::shared_ptr<cConnectionDB> other = draws->open(); // another program
    ASSERT_TRUE(other);
    ui::GridModel& g = grid();
    // The callbacks hold references to locals of this test, among them the grid and the counter,
    // so the struct must not be used after the test returns.
    onearchive::Load l;
    l.run = [&] { load(); };
    // The whole grid as one flat list, row after row. With 15 texts per row, the text of row r and
    // column c is at (r - 1) * 15 + c - 1.
    l.texts = [&] {
        QStringList all;
        for (int r = 1; r <= g.rows(); ++r)
            for (int c = 1; c <= g.columns(); ++c)
                all << g.cellText(r, c);
        return all;
    };
    l.columns = 15;
    l.firstWheelShown = [&] { return !g.cellText(1, 4).isEmpty(); };
    l.firstWheelColumn = 4;
    l.allWheelsColumn = 15;
    l.from = rows.front().date.toString(Qt::ISODate);
    l.to = rows.back().date.toString(Qt::ISODate);
    // Draws in the middle of the period, another one each time.
    int next = 15;
    // Rows hold 11 wheels per date, so row 11 * 15 = 165 is the first of the sixteenth date, and
    // each call moves on one date. With 60 dates the counter may go from 15 to 59; one call more
    // would read past the end.
    l.drawToDelete = [&] { return rows[size_t(11 * next++)].date.toString(Qt::ISODate); };
    // The eleventh date, which drawToDelete never gives, as that starts at the sixteenth.
    l.oddDate = rows[11 * 10].date.toString(Qt::ISODate);
    onearchive::expectOneArchive(l, *other);
}

// ---- The filter pass, over grid texts written by the test ----

namespace {

// No load runs here: the tests write the statistics they need straight into the grid, and all
// other cells stay empty. This way a filter can be tried on values that draws would hardly give.
class PairFilter : public AmbiWindowTest {
protected:
    void SetUp() override
    {
        AmbiWindowTest::SetUp();
        ASSERT_TRUE(open());
        // N1 and N2 of every block, as the load writes them.
        for (int a = 1; a < 90; ++a)
            for (int b = a + 1; b <= 90; ++b) {
                // N1 and N2 stand only in the first of the six rows of a block.
                grid().setCellValue(blockRow(a, b), 1, Variant(a));
                grid().setCellValue(blockRow(a, b), 2, Variant(b));
            }
    }
    // The statistic counts from 1. For set(3, 5, 4, 1, ...) the block is 177 + 2 = 179 and the row
    // 6 * 179 - 5 = 1069; statistic 6 would be row 1074.
    void set(int a, int b, int col, int stat, const Variant& v) { grid().setCellValue(blockRow(a, b) + stat - 1, col, v); }
    void tickOnly(std::initializer_list<int> filters)
    {
        // In the order of the statistics, so filter f tests row f of each block.
        const char* checks[] = {"chkSortite", "chkDistAttuale", "chkDistMin", "chkDistMax", "chkDistAvg", "chkDistPrev"};
        for (int f = 1; f <= 6; ++f) {
            auto* box = at<QCheckBox>(checks[f - 1]);
            // A click, and only where the state differs. It goes through the box's click signal as
            // a user's would, which setChecked does not send, so the bounds are enabled or
            // disabled along with the tick.
            if (box->isChecked() != (std::find(filters.begin(), filters.end(), f) != filters.end()))
                box->click();
        }
    }
    QString report() { return window->reportText(); }
};

} // namespace

TEST_F(PairFilter, TheReportOfTheExampleByteForByte)
{
    // Filter 1 alone, with its default bounds 8 and 500. The cells set below lie just inside and
    // just outside of these, and one holds a text that is no number.
    tickOnly({1});
    set(3, 5, 4, 1, Variant(9));
    set(5, 12, 4, 1, Variant(500));
    set(7, 80, 15, 1, Variant(8));
    set(7, 80, 4, 1, Variant(7));   // below the lower bound
    set(8, 9, 5, 1, Variant(501));  // above the upper bound
    set(8, 10, 6, 1, Variant(QStringLiteral("N.P.")));
    filter();
    // The first part lists the pairs by column, then in pair order. The second joins the numbers
    // of a column's pairs, each once and in ascending order: 3,5 and 5,12 become 3,5,12. Columns
    // without a kept pair, here CA and FI, get no line in either part.
    const QString expected = QStringLiteral("AMBI: \r\nBA: 3,5\r\nBA: 5,12\r\nTUTTE: 7,80\r\n\r\nLUNGHETTE:\r\n"
                                            "BA: 3,5,12\r\nTUTTE: 7,80\r\n\r\n");
    EXPECT_EQ(report(), expected);
    // The report keeps CR LF line ends, while QPlainTextEdit gives its text back with LF alone.
    EXPECT_EQ(at<QPlainTextEdit>("txtResStat")->toPlainText(), QString(expected).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_TRUE(boxes.lines().isEmpty());

    // Only TUTTE is scanned when asked.
    at<QCheckBox>("chkTutteLeRuoteOnly")->setChecked(true);
    filter();
    EXPECT_EQ(report(), QStringLiteral("AMBI: \r\nTUTTE: 7,80\r\n\r\nLUNGHETTE:\r\nTUTTE: 7,80\r\n\r\n"));
}

TEST_F(PairFilter, BoundsAreInclusiveAndRoundedAsTheFilterSays)
{
    struct Case {
        int filter; // 1..6
        const char* lower;
        const char* upper;
        Variant value;
        bool kept;
    };
    // Whole-number filters round both the cell and the bounds half to even, so 2,5 is 2 and 1,5 is
    // 2 too. Filter 5 compares decimals as they are: 150,25 passes a lower bound of 150 but not
    // one of 150,5, whereas filter 2 would take that bound as 150.
    const Case cases[] = {
        {2, "150", "405", Variant(150), true},
        {2, "150", "405", Variant(405), true},
        {2, "150", "405", Variant(149), false},
        {2, "150", "405", Variant(406), false},
        {2, "150,5", "405", Variant(150), true},     // bounds round too: 150,5 is 150
        {4, "200", "400", Variant(QStringLiteral("X")), false},
        {6, "-25", "0", Variant(QStringLiteral("-0,5")), true}, // -0,5 compares as 0
        {6, "-25", "0", Variant(QStringLiteral("0,5")), true},  // 0,5 as 0
        {6, "2", "2", Variant(QStringLiteral("2,5")), true},    // 2,5 as 2
        {6, "2", "2", Variant(QStringLiteral("1,5")), true},    // 1,5 as 2
        {6, "3", "3", Variant(QStringLiteral("2,5")), false},
        {6, "-25", "0", Variant(QStringLiteral("--")), false},
        {6, "-25", "0", Variant(-26), false},
        {5, "150", "350", Variant(QStringLiteral("150,25")), true},
        {5, "150", "350", Variant(QStringLiteral("149,99")), false},
        {5, "150", "350", Variant(QStringLiteral("350,01")), false},
        {5, "150,5", "350", Variant(QStringLiteral("150,25")), false}, // a decimal bound stays decimal
        {1, "8", "500", Variant(QStringLiteral("N.P.")), false},
        {3, "0", "400", Variant(0), true},
    };
    const char* lowers[] = {"txtSortite1", "txtDistAttuale1", "txtDistMin1", "txtDistMax1", "txtDistAvg1", "txtDistPrev1"};
    const char* uppers[] = {"txtSortite2", "txtDistAttuale2", "txtDistMin2", "txtDistMax2", "txtDistAvg2", "txtDistPrev2"};
    // The cases share one window. Bounds left by an earlier case do no harm, as each case ticks
    // its own filter alone and sets both its bounds, and the cell is emptied at the end of the
    // round.
    for (const Case& c : cases) {
        tickOnly({c.filter});
        at<QLineEdit>(lowers[c.filter - 1])->setText(QString::fromLatin1(c.lower));
        at<QLineEdit>(uppers[c.filter - 1])->setText(QString::fromLatin1(c.upper));
        set(1, 2, 15, c.filter, c.value);
        filter();
        const QString kept = QStringLiteral("AMBI: \r\nTUTTE: 1,2\r\n\r\nLUNGHETTE:\r\nTUTTE: 1,2\r\n\r\n");
        const QString none = QStringLiteral("Nessun numero trovato.\r\nModificare le impostazioni nei filtri!\r\n");
        EXPECT_EQ(report(), c.kept ? kept : none) << c.filter << " " << c.value.toText().toStdString();
        set(1, 2, 15, c.filter, Variant());
    }
    // The cells with X, -- and N.P. dropped their pair quietly: a text in the grid that is no
    // number is no error, unlike one in a bound.
    EXPECT_TRUE(boxes.lines().isEmpty());
}

TEST_F(PairFilter, WithTheDefaultsEveryActiveFilterMustPass)
{
    const int a = 4, b = 9;
    // The four ticked filters, 2, 4, 5 and 6, get values exactly on a bound: 150, 400, 350 and 0.
    // SORTITE 1 is below its 8 and D.MIN 500 above its 400, but both are unticked by default.
    // Column 7 is GE.
    const Variant all[6] = {Variant(1), Variant(150), Variant(500), Variant(400), Variant(QStringLiteral("350")), Variant(0)};
    for (int stat = 1; stat <= 6; ++stat)
        set(a, b, 7, stat, all[stat - 1]);
    filter();
    EXPECT_EQ(report(), QStringLiteral("AMBI: \r\nGE: 4,9\r\n\r\nLUNGHETTE:\r\nGE: 4,9\r\n\r\n"));
    // One active filter out of range drops the pair; SORTITE and D.MIN play no part.
    set(a, b, 7, 4, Variant(401));
    filter();
    EXPECT_TRUE(report().startsWith(QStringLiteral("Nessun numero trovato.")));
}

TEST_F(PairFilter, NoActiveFilterKeepsEveryPairOfEveryColumn)
{
    // With nothing ticked no statistic is asked for, so pairs whose cells are all empty are kept
    // too.
    tickOnly({});
    filter();
    const QStringList lines = report().split(QStringLiteral("\r\n"));
    // The heading, 48060 pairs, a blank line and the second heading, 12 joined lines, then the two
    // empty strings that split gives for the final double line end.
    ASSERT_EQ(lines.size(), 1 + 12 * 4005 + 2 + 12 + 2);
    EXPECT_EQ(lines[1], QStringLiteral("BA: 1,2"));
    EXPECT_EQ(lines[12 * 4005], QStringLiteral("TUTTE: 89,90"));
    QStringList all;
    for (int n = 1; n <= 90; ++n)
        all << QString::number(n);
    EXPECT_EQ(lines[12 * 4005 + 3], QStringLiteral("BA: ") + all.join(u','));
    EXPECT_EQ(lines[12 * 4005 + 14], QStringLiteral("TUTTE: ") + all.join(u','));
}

TEST_F(PairFilter, AnUnreadableBoundEndsThePassWithTheErrorBox)
{
    tickOnly({2});
    // Only the upper bound is emptied. The cell set later holds 200, which is above the default
    // lower bound of 150, so the lower one alone cannot decide it.
    at<QLineEdit>("txtDistAttuale2")->clear();
    filter();
    EXPECT_TRUE(report().startsWith(QStringLiteral("Nessun numero trovato."))); // no numeric cell: bounds never read
    set(30, 31, 9, 2, Variant(200));
    filter();
    // Empty, not the text for no result: a pass that failed must not look like one that found
    // nothing.
    EXPECT_EQ(report(), QString());
    EXPECT_EQ(at<QPlainTextEdit>("txtResStat")->toPlainText(), QString());
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, rt::BoxKind::Error);
    EXPECT_TRUE(errLog().contains(QStringLiteral("frmAmbiTerni.filtraRicerche()")));
    EXPECT_TRUE(at<isButton>("cmdCercaConFiltro")->enabled());
}

// Texts no bound can take: too large for any number, an exponent beyond the range, a sign alone,
// digits of another script, nothing. Each, in either box of any filter, ends the pass with the
// error box and an empty pane; the defaults then filter again.
TEST_F(PairFilter, EveryBoundWithoutAReadableNumberEndsThePassWithTheErrorBox)
{
    // A double ends near 1.8e308, so 400 nines and 1e400 are both out of its range. The escaped
    // characters are Arabic-Indic digits, which are digits to Unicode but not accepted as a number
    // here.
    const QString hostile[] = {QString(400, u'9'), QStringLiteral("1e400"), QStringLiteral("-"),
                               QString::fromUtf8("\u0663\u0664"), QString()};
    const char* bounds[][2] = {{"txtSortite1", "txtSortite2"}, {"txtDistAttuale1", "txtDistAttuale2"},
                               {"txtDistMin1", "txtDistMin2"},  {"txtDistMax1", "txtDistMax2"},
                               {"txtDistAvg1", "txtDistAvg2"},  {"txtDistPrev1", "txtDistPrev2"}};
    const QString kept = QStringLiteral("AMBI: \r\nTUTTE: 1,2\r\n\r\nLUNGHETTE:\r\nTUTTE: 1,2\r\n\r\n");
    // The cell must hold a number, or the bounds would not be read at all. 300 lies within the
    // default bounds of filters 1 to 5 and -1 within -25 to 0 of filter 6, so the other, good
    // bound never drops the pair first.
    for (int f = 1; f <= 6; ++f) {
        set(1, 2, 15, f, Variant(f == 6 ? -1 : 300));
        for (const char* box : bounds[f - 1]) {
            for (const QString& text : hostile) {
                const std::string why = std::string(box) + " <" + text.left(12).toStdString() + ">";
                // Puts the defaults back in all boxes, so that the box under test is the only
                // unreadable one.
                emit at<isButton>("cmdReimposta")->Click();
                tickOnly({f});
                at<QLineEdit>(box)->setText(text);
                at<QPlainTextEdit>("txtResStat")->setPlainText(QStringLiteral("previous"));
                boxes.shown.clear();
                // The log grows through the whole test, so the pass is judged by one entry more
                // than before, not by a total.
                const int logged = errLog().count(QStringLiteral("frmAmbiTerni.filtraRicerche()"));
                filter();
                ASSERT_EQ(boxes.count(), 1u) << why;
                EXPECT_EQ(boxes.shown[0].kind, rt::BoxKind::Error) << why;
                EXPECT_EQ(errLog().count(QStringLiteral("frmAmbiTerni.filtraRicerche()")), logged + 1) << why;
                EXPECT_EQ(report(), QString()) << why;
                EXPECT_EQ(at<QPlainTextEdit>("txtResStat")->toPlainText(), QString()) << why;
                EXPECT_TRUE(at<isButton>("cmdCercaConFiltro")->enabled()) << why;
            }
        }
        // Readable bounds filter as before.
        emit at<isButton>("cmdReimposta")->Click();
        tickOnly({f});
        // The range from -300 to 300 takes in both cell values, -1 for filter 6 and 300, on the
        // bound itself, for the others.
        at<QLineEdit>(bounds[f - 1][0])->setText(QStringLiteral("-300"));
        at<QLineEdit>(bounds[f - 1][1])->setText(QStringLiteral("300"));
        boxes.shown.clear();
        filter();
        EXPECT_TRUE(boxes.lines().isEmpty()) << f;
        EXPECT_EQ(report(), kept) << f;
        set(1, 2, 15, f, Variant());
    }
}

TEST_F(PairFilter, BeforeAnyLoadItAsksForALoad)
{
    // Sets the grid up anew, which takes away the N1 and N2 that SetUp wrote: to the filter this
    // is a window without a load.
    window->ImpostaGrigliaAmbi();
    at<QPlainTextEdit>("txtResStat")->setPlainText(QStringLiteral("kept"));
    filter();
    EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral(
                                 "info|Caricare prima le statistiche premendo il bottone 'Carica statistiche ambi'")});
    // The request for a load comes before the pane is cleared, so a report already there stays.
    EXPECT_EQ(at<QPlainTextEdit>("txtResStat")->toPlainText(), QStringLiteral("kept"));
}

TEST_F(PairFilter, StopEmptiesThePaneAndTheNextPassRunsToItsEnd)
{
    // Every pair is kept, so by the hundredth yield there are results that the stop has to throw
    // away.
    tickOnly({});
    int yields = 0;
    rt::setYieldHandler([&] {
        if (++yields == 100)
            emit at<isButton>("chkStopLoadDist")->Click();
    });
    filter();
    // Exactly 100: the pass ends in the step where Stop was clicked and does not yield again.
    EXPECT_EQ(yields, 100);
    EXPECT_EQ(report(), QString());
    EXPECT_EQ(at<QPlainTextEdit>("txtResStat")->toPlainText(), QString());
    rt::setYieldHandler({});
    filter();
    // The last possible pair is in the report, so the earlier Stop did not carry over into this
    // pass.
    EXPECT_TRUE(report().contains(QStringLiteral("\r\nTUTTE: 89,90\r\n\r\nLUNGHETTE:\r\n")));
}

// A filter pass, ended or stopped, gives each bound the state its tick gives it, in its colours:
// an unticked filter's bounds stay disabled, a ticked one's enabled.
TEST_F(PairFilter, APassLeavesEachBoundAsItsTickGivesIt)
{
    tickOnly({1, 3});
    // One text per bound with its name, 1 or 0 for enabled, and its base colour, so that a single
    // comparison covers all twelve and a failure names the box.
    const auto states = [&] {
        QStringList out;
        for (const char* name : {"txtSortite", "txtDistAttuale", "txtDistMin", "txtDistMax", "txtDistAvg", "txtDistPrev"})
            for (const char* end : {"1", "2"}) {
                const auto* box = at<QLineEdit>((QByteArray(name) + end).constData());
                out << QStringLiteral("%1%2 %3 %4").arg(QLatin1String(name), QLatin1String(end)).arg(box->isEnabled())
                           .arg(box->palette().color(QPalette::Base).name());
            }
        return out;
    };
    // The snapshot must hold bounds of both kinds, or a pass that enabled or disabled all of them
    // could go unseen.
    ASSERT_FALSE(at<QLineEdit>("txtDistMax1")->isEnabled());
    ASSERT_TRUE(at<QLineEdit>("txtDistMin2")->isEnabled());
    const QStringList before = states();
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped" : "ended");
        int yields = 0;
        rt::setYieldHandler([&] {
            // The yields are counted in the stopped round only; in the other one the handler does
            // nothing and the pass runs to its end.
            if (stopped && ++yields == 100)
                emit at<isButton>("chkStopLoadDist")->Click();
        });
        filter();
        rt::setYieldHandler({});
        EXPECT_EQ(states(), before);
        EXPECT_TRUE(at<isButton>("cmdCercaConFiltro")->enabled());
    }
}

TEST_F(PairFilter, ReimpostaTicksKeysAndLooks)
{
    auto* avg = at<QCheckBox>("chkDistAvg");
    // D.AVG is ticked by default, so this click unticks it.
    avg->click();
    EXPECT_FALSE(at<QLineEdit>("txtDistAvg1")->isEnabled());
    EXPECT_FALSE(at<QLineEdit>("txtDistAvg2")->isEnabled());
    at<QCheckBox>("chkSortite")->click();
    EXPECT_TRUE(at<QLineEdit>("txtSortite1")->isEnabled()); // filter 1's boxes never follow
    at<QCheckBox>("chkSortite")->click();
    EXPECT_TRUE(at<QLineEdit>("txtSortite1")->isEnabled());
    // Changes what Reimposta has to put back, and below also two boxes that it has to leave alone.
    at<QLineEdit>("txtDistMin1")->setText(QStringLiteral("77"));
    at<QCheckBox>("chkEscludiRN")->setChecked(false);
    at<QCheckBox>("chkTutteLeRuoteOnly")->setChecked(true);
    emit at<isButton>("cmdReimposta")->Click();
    const struct {
        const char* check;
        bool ticked;
        const char* lower;
        const char* upper;
        const char* lowerBox;
        const char* upperBox;
    } defaults[] = {
        {"chkSortite", false, "8", "500", "txtSortite1", "txtSortite2"},
        {"chkDistAttuale", true, "150", "405", "txtDistAttuale1", "txtDistAttuale2"},
        {"chkDistMin", false, "0", "400", "txtDistMin1", "txtDistMin2"},
        {"chkDistMax", true, "200", "400", "txtDistMax1", "txtDistMax2"},
        {"chkDistAvg", true, "150", "350", "txtDistAvg1", "txtDistAvg2"},
        {"chkDistPrev", true, "-25", "0", "txtDistPrev1", "txtDistPrev2"},
    };
    for (const auto& d : defaults) {
        EXPECT_EQ(at<QCheckBox>(d.check)->isChecked(), d.ticked) << d.check;
        EXPECT_EQ(at<QLineEdit>(d.lowerBox)->text(), QString::fromLatin1(d.lower)) << d.check;
        EXPECT_EQ(at<QLineEdit>(d.upperBox)->text(), QString::fromLatin1(d.upper)) << d.check;
        // Filter 1 is unticked by default, yet its bounds stay enabled, as its tick never touches
        // them.
        const bool enabled = d.ticked || QLatin1String(d.check) == QLatin1String("chkSortite");
        EXPECT_EQ(at<QLineEdit>(d.lowerBox)->isEnabled(), enabled) << d.check;
    }
    // These two choose which draws and columns count and are not filters; Reimposta leaves them as
    // the user set them.
    EXPECT_FALSE(at<QCheckBox>("chkEscludiRN")->isChecked());
    EXPECT_TRUE(at<QCheckBox>("chkTutteLeRuoteOnly")->isChecked());

    // Keys: digits only, "-" also in filter 6, anything in filter 1.
    const struct {
        const char* box;
        const char* typed;
        const char* shown;
    } keys[] = {
        {"txtDistAttuale1", "-1a.2,3", "123"},
        {"txtDistPrev1", "-1a.2,3", "-123"},
        {"txtSortite1", "x-1.", "x-1."},
    };
    for (const auto& k : keys) {
        auto* box = at<QLineEdit>(k.box);
        box->clear();
        // Real key events, as the check sits on typing; setText goes past it, which is how other
        // tests put 150,5 or a minus sign in a box. The comma and the point are both dropped here,
        // so -1a.2,3 leaves 123.
        QTest::keyClicks(box, QString::fromLatin1(k.typed));
        EXPECT_EQ(box->text(), QString::fromLatin1(k.shown)) << k.box;
    }
}

// ---- The whole archive ----

namespace {
class PairArchive : public AmbiWindowTest {
protected:
    void SetUp() override
    {
        AmbiWindowTest::SetUp();
        // A copy of the archive, owned by the test and opened in place of the base's connection.
        // The window must be opened after this, since it reads the newest draw at set-up.
        archive = testsupport::FixtureDb::copyOfArchive();
        gConnection = archive->open();
        log.apply();
        ASSERT_TRUE(mPrecarica::PreloadRuoteAlias());
    }
    void TearDown() override
    {
        // As in PairDraws, the window goes before the database it reads.
        AmbiWindowTest::TearDown();
        archive.reset();
    }
    std::unique_ptr<testsupport::FixtureDb> archive;
};
} // namespace

TEST_F(PairArchive, TwentyYearsOfTheArchiveEqualTheBruteForceAndTheDefaultReport)
{
    const std::vector<Row>& rows = testsupport::archiveRows();
    ASSERT_FALSE(rows.empty());
    QDate newest = rows.front().date;
    for (const Row& r : rows)
        newest = std::max(newest, r.date);
    // The text colours the shipped settings hold, for the picture.
    SysParam.txtForeColor = 0;
    SysParam.txtBgColor = 16777215;
    ASSERT_TRUE(open());
    window->showNormal();
    window->resize(1400, 860);
    const QDate from = newest.addDays(-7300);
    EXPECT_EQ(at<QLineEdit>("dtpA")->text(), dateText(newest));
    EXPECT_EQ(at<QLineEdit>("dtpDa")->text(), dateText(from));
    // No filter() follows: the load runs the filter pass itself at its end, and the report
    // compared further down is the one it left.
    load();
    EXPECT_TRUE(boxes.lines().isEmpty());

    // Every block of every column, and the report of the default filters worked out here.
    QString ambi;
    // Columns outside, pairs inside: the same order as the lines of the report, so the expected
    // text can simply be added to.
    for (int c = 4; c <= 15; ++c) {
        const QString header = c < 15 ? QString::fromLatin1(kWheels[size_t(c - 4)]) : QStringLiteral("TUTTE");
        const auto lists = allGapLists(rows, c < 15 ? header : QString(), from, newest, true);
        for (int a = 1; a < 90; ++a)
            for (int b = a + 1; b <= 90; ++b) {
                const std::vector<int>& list = lists[size_t((blockRow(a, b) + 5) / 6)];
                const QString expected = expectedBlock(list, c == 15);
                ASSERT_EQ(block(a, b, c), expected.toStdString()) << a << "-" << b << " column " << c;
                const QStringList t = expected.split(u'|');
                // N.P., X and -- do not convert, and one failed conversion drops the pair, as in
                // the filter.
                bool ok[3];
                const int current = t[1].toInt(&ok[0]), longest = t[3].toInt(&ok[1]);
                const double mean = QString(t[4]).replace(u',', u'.').toDouble(&ok[2]);
                bool prevOk = false;
                // The estimate is rounded half to even before it is compared, while the mean is
                // not. In TUTTE it has decimals: 0,5 becomes 0 and passes the upper bound, 0,51
                // becomes 1 and does not.
                const double prev = even(QString(t[5]).replace(u',', u'.').toDouble(&prevOk));
                if (ok[0] && ok[1] && ok[2] && prevOk && current >= 150 && current <= 405 && longest >= 200 &&
                    longest <= 400 && mean >= 150 && mean <= 350 && prev >= -25 && prev <= 0)
                    ambi += header + QStringLiteral(": %1,%2\r\n").arg(a).arg(b);
            }
    }
    expectPair(rows, 1, 90, from, newest, true);
    if (ambi.isEmpty())
        EXPECT_TRUE(window->reportText().startsWith(QStringLiteral("Nessun numero trovato.")));
    else
        EXPECT_TRUE(window->reportText().startsWith(QStringLiteral("AMBI: \r\n") + ambi + QStringLiteral("\r\nLUNGHETTE:\r\n")))
            << window->reportText().left(400).toStdString();

    const QString dir = QStringLiteral(RUVELLO_BIN_DIR "/../gallery");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString file = dir + QStringLiteral("/frmAmbiTerni.png");
    // A picture from an earlier run must not stand in for one that could not be saved now.
    QFile::remove(file);
    // Gives the window a moment to handle its pending layout and paint events before the picture
    // is taken.
    QTest::qWait(50);
    ASSERT_TRUE(window->grab().toImage().save(file));
    // Read back from the disk, so the check covers the written file and not just the image in
    // memory.
    EXPECT_EQ(QImage(file).size(), QSize(1400, 860));
}

TEST_F(PairArchive, TheWholeArchiveRefusedSaysWhyAndKeepsThePeriod)
{
    // Opened while the archive can still be read, so the window has a period for the refused
    // request to keep.
    ASSERT_TRUE(open());
    windowtest::expectWholeArchiveHeldKeepsTheDates(boxes, archive->path(), window, 0,
                                                    [&] { window->cmbElapsedTime_Click(); });
}
