// The Markov chain window: opening, the series of the archive, the matrix and successor grids,
// the number search, sorting, an empty period and one run at a time.
#include "fMarkovTestSupport.h"
#include "AccessibleScope.h"
#include "PasteIntoPanes.h"
#include "TestSupport.h"
#include "markov/window/fAboutMarkov.h"
#include "runtime/Numbers.h"
#include "runtime/Yield.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QRadioButton>
#include <functional>
#include <QDir>
#include <QTimer>
#include <QTest>

using namespace markovtest;
using windowtest::click;
using windowtest::part;

namespace {

// Adds nothing to the shared fixture and exists to give these tests a suite name. Unlike the
// forecast fixture it prepares no window: a test calls useArchive() and then open(), in that
// order, because the window fills its dates from the program's connection as it opens.
class MarkovWindow : public MarkovWindowTest {};

// The date fields show day first, so 2 January 2024 reads 02/01/2024, while the SQL text carries
// the same day as 2024-01-02. Comparing a field with a date therefore goes through this helper.
QString dateText(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

} // namespace

TEST_F(MarkovWindow, TheLauncherOpensItOnceAndChiudiFinestreClosesIt)
{
    loadMain();
    emit part<isButton>(main, "cmdMarkov")->Click();
    // Held in a QPointer, because the end of the test must tell a destroyed window from one that
    // is merely hidden.
    QPointer<QWidget> w = mFunctions::frmFindByName(QStringLiteral("fMarkov"));
    ASSERT_TRUE(w);
    EXPECT_TRUE(qobject_cast<fMarkov*>(w));
    EXPECT_EQ(mFunctions::formTag(w), QStringLiteral("markovchain"));
    emit part<isButton>(main, "cmdMarkov")->Click();
    // Still two forms after the second click: the launcher brings back the window it already
    // opened instead of making a third.
    EXPECT_EQ(mFunctions::loadedForms().size(), 2);

    // The search goes through all descendants, so a size of exactly 1 fails both for a control
    // that is missing and for a name used twice. The tests reach controls by these names, so a
    // renamed control has to be changed here too.
    for (const char* name : {"cmdElaboraDati", "Splitter1", "Splitter2", "Splitter3", "cmdZozuz", "chkTutte", "lstRuote",
                             "txtNumTrainingSet", "dtpA", "chkEstrazioneLast", "dtpDa", "optViewTp0", "optViewTp1",
                             "txtNum", "cmdSearchNum", "cmdAbout", "grdRes", "optMetodo0", "optMetodo1", "chkStat",
                             "cmbNumGiocate", "cmbColonne", "cmbStep", "txtJumpColCombi", "txtSeed", "txtPrecisione",
                             "chkEscludiSortiti", "txtSortiti", "chkRemDup", "cmdPrevisioni", "lblInfo", "grdForecast",
                             "txtRes"})
        EXPECT_EQ(w->findChildren<QWidget*>(QString::fromLatin1(name)).size(), 1) << name;

    // Closing leaves the deletion pending, and the QPointer turns null once the object is really
    // destroyed, so the pending deletes are run before the check.
    emit part<isButton>(main, "cmdCloseAll")->Click();
    windowtest::flushDeletes();
    EXPECT_TRUE(w.isNull());
}

TEST_F(MarkovWindow, OpensWithTheDesignDefaultsOnTheArchive)
{
    useArchive();
    ASSERT_TRUE(open());
    EXPECT_EQ(at<QLineEdit>("txtNumTrainingSet")->text(), QStringLiteral("9"));
    EXPECT_EQ(at<QLineEdit>("dtpA")->text(), dateText(lastDate()));
    EXPECT_FALSE(at<QLineEdit>("dtpA")->isEnabled());
    EXPECT_TRUE(at<QCheckBox>("chkEstrazioneLast")->isChecked());
    EXPECT_TRUE(at<QRadioButton>("optViewTp0")->isChecked());
    EXPECT_TRUE(at<QRadioButton>("optMetodo0")->isChecked());
    EXPECT_EQ(at<QComboBox>("cmbNumGiocate")->currentText(), QStringLiteral("5"));
    EXPECT_EQ(at<QComboBox>("cmbNumGiocate")->count(), 50);
    EXPECT_EQ(at<QComboBox>("cmbColonne")->currentText(), QStringLiteral("5"));
    EXPECT_EQ(at<QComboBox>("cmbStep")->currentText(), QStringLiteral("1"));
    EXPECT_EQ(at<QLineEdit>("txtJumpColCombi")->text(), QStringLiteral("0,1,3"));
    EXPECT_TRUE(at<QCheckBox>("chkRemDup")->isChecked());
    EXPECT_EQ(at<Caption>("lblInfo")->caption(), QStringLiteral("Markov chain"));
    EXPECT_EQ(matrix()->columns(), 0);
    EXPECT_EQ(at<QListWidget>("lstRuote")->count(), 11);
    // The ninth most recent draw date starts the period.
    std::set<QDate> dates;
    // The archive has a row per wheel, so one draw date occurs many times. The set folds those
    // into single dates and keeps them ascending, which makes a step through it a step of one draw
    // date.
    for (const ArchiveRow& r : archiveRows())
        dates.insert(r.date);
    // rbegin() is already the newest date, so 8 steps back land on the ninth, matching the default
    // count of 9. The archive needs at least nine distinct dates for this.
    EXPECT_EQ(at<QLineEdit>("dtpDa")->text(), dateText(*std::next(dates.rbegin(), 8)));

    // The method switch hides the steps and shows the precision.
    click(at<QRadioButton>("optMetodo1"));
    // isHidden() reads the control's own hidden flag. isVisible() would also depend on whether the
    // window around it is on screen.
    EXPECT_TRUE(at<QComboBox>("cmbStep")->isHidden());
    EXPECT_FALSE(at<QLineEdit>("txtPrecisione")->isHidden());
}

TEST_F(MarkovWindow, TheSeriesStatementAndItsLengthFollowTheWheelsAndDraws)
{
    useArchive();
    ASSERT_TRUE(open());
    const QDate end = lastDate();
    const struct {
        std::set<QString> wheels;
        int draws;
        QString terms;
    } cases[] = {
        {{QStringLiteral("BA")}, 9, QStringLiteral("ruota='BA'")},
        {{QStringLiteral("NA"), QStringLiteral("RM")}, 20, QStringLiteral("ruota='NA' OR ruota='RM'")},
        {{kWheels.begin(), kWheels.end()}, 9,
         QStringLiteral("ruota='BA' OR ruota='CA' OR ruota='FI' OR ruota='GE' OR ruota='MI' OR ruota='NA' OR "
                        "ruota='PA' OR ruota='RM' OR ruota='TO' OR ruota='VE' OR ruota='RN'")},
    };
    // The period is checked from two sides. The expected statement takes its start from the "dal"
    // field, which shows that the run reads the period on display; the expected series is worked
    // out from the archive text and the draw count alone, which shows that this period is the
    // right one.
    for (const auto& c : cases) {
        selectWheels(c.wheels);
        setDraws(c.draws);
        const QStringList expected = oracleSeries(c.draws, end, c.wheels);
        const QDate from = QDate::fromString(at<QLineEdit>("dtpDa")->text(), QStringLiteral("dd/MM/yyyy"));
        // Cleared after setDraws(), which recomputes the period, so the list holds what the run
        // itself executes.
        statements().clear();
        elabora();
        // Compared character by character, down to the double spaces before AND and after "order
        // by". The dates go in as ISO text, which sorts the same way as the dates do, and the
        // wheel terms follow wheel order.
        const QString statement =
            QStringLiteral("SELECT storico.concorsoNumero, storico.dtEstr, storico.ruota, storico.estr1, storico.estr2, "
                           "storico.estr3, storico.estr4, storico.estr5, ruote.enumeratore "
                           "FROM ruote INNER JOIN storico ON ruote.ruotaAlias = storico.ruota "
                           "WHERE ((storico.dtEstr >='")
            + from.toString(Qt::ISODate) + QStringLiteral("') AND (storico.dtEstr<='") + end.toString(Qt::ISODate)
            + QStringLiteral("'))  AND (") + c.terms + QStringLiteral(") order by  storico.dtEstr ASC, ruote.enumeratore ASC");
        EXPECT_TRUE(statements().contains(statement)) << c.terms.toStdString();
        EXPECT_EQ(window->model().ObjStringArray(), expected) << c.terms.toStdString();
        // Five numbers per draw and wheel: 9 x 1 x 5 = 45, 20 x 2 x 5 = 200 and 9 x 11 x 5 = 495.
        // This holds as long as each chosen wheel has a row on each date of the period.
        EXPECT_EQ(window->model().ObjStringArray().size(), c.draws * int(c.wheels.size()) * 5);
    }
}

TEST_F(MarkovWindow, TheMatrixGridShowsCountsAndPercentagesOfTheArchive)
{
    useArchive();
    ASSERT_TRUE(open());
    const struct {
        std::set<QString> wheels;
        int draws;
        bool counts;
    } cases[] = {
        {{QStringLiteral("BA")}, 30, true},
        {{QStringLiteral("CA"), QStringLiteral("VE")}, 40, false},
        {{kWheels.begin(), kWheels.end()}, 9, true},
    };
    for (const auto& c : cases) {
        selectWheels(c.wheels);
        setDraws(c.draws);
        // The view is chosen before the run, so the grid is filled in that view from the start.
        click(at<QRadioButton>(c.counts ? "optViewTp1" : "optViewTp0"));
        elabora();
        const Transitions t(oracleSeries(c.draws, lastDate(), c.wheels));
        ui::GridModel* g = matrix();
        // Both sizes are asserted, not just expected, since the loops below index cells by them.
        // Column 1 carries the row's own number, which is why there is one column more than there
        // are states: state r (from 0) sits in row r + 1 and column r + 2.
        ASSERT_EQ(g->rows(), t.states.size());
        ASSERT_EQ(g->columns(), t.states.size() + 1);
        EXPECT_EQ(g->column(1).header, c.counts ? QStringLiteral("C") : QStringLiteral("P"));
        EXPECT_EQ(g->column(1).width, c.counts ? 40 : 45);
        for (int r = 0; r < t.states.size(); ++r) {
            EXPECT_EQ(g->cellText(r + 1, 1), t.states[r]);
            EXPECT_EQ(g->column(r + 2).header, t.states[r]);
            for (int col = 0; col < t.states.size(); ++col) {
                // A percentage is rounded to two decimals by scaling up and down: one transition
                // in three is 33.333..., scaled to 3333.33, rounded to 3333 and shown as 33.33. A
                // tie goes to the even side: 1 in 32 is 3.125, scaled to 312.5, rounded to 312,
                // giving 3.12.
                const QString want = c.counts ? QString::number(t.counts[size_t(r)][size_t(col)])
                                              : rt::numberText(rt::roundHalfEven(t.percent(r, col) * 100) / 100);
                ASSERT_EQ(g->cellText(r + 1, col + 2), want) << "row " << r << " col " << col;
                // The colour depends on whether the transition occurs at all, in both views: green
                // for a count above zero, grey for none.
                EXPECT_EQ(g->cellForeColor(r + 1, col + 2), t.counts[size_t(r)][size_t(col)] ? 0x008000 : 0x808080);
            }
        }
    }
}

TEST_F(MarkovWindow, SuccessorsSearchAndSorting)
{
    useArchive();
    ASSERT_TRUE(open());
    selectWheels({QStringLiteral("MI")});
    setDraws(60);
    elabora();
    const Transitions t(oracleSeries(60, lastDate(), {QStringLiteral("MI")}));

    // The first state's successors are shown after "Elabora".
    ASSERT_GT(successors()->rows(), 0);
    EXPECT_EQ(successors()->column(1).header, QStringLiteral("NUMERO"));
    EXPECT_EQ(successors()->column(2).header, QStringLiteral("PROB. %"));
    EXPECT_EQ(successors()->column(3).header, QStringLiteral("CONT.OCCORRENZE"));

    // 7 and 45 may be absent from the last 60 draws of the wheel and are then skipped. The last
    // state found is always in the table, so at least one search is checked.
    for (const QString& number : {QStringLiteral("7"), QStringLiteral("45"), t.states.back()}) {
        const int r = t.index.count(number) ? t.index.at(number) : -1;
        if (r < 0)
            continue;
        at<QLineEdit>("txtNum")->setText(number);
        emit at<isButton>("cmdSearchNum")->Click();
        // The search selects the cell where the number meets itself, on the diagonal: state r has
        // row r + 1 and column r + 2.
        EXPECT_EQ(at<ui::GridView>("grdRes")->selectedRow(), r + 1) << number.toStdString();
        EXPECT_EQ(at<ui::GridView>("grdRes")->selectedCol(), r + 2) << number.toStdString();
        QStringList names;
        double sum = 0;
        int pairs = 0;
        int row = 0;
        // Successors are expected in the order of the states, that is by first appearance in the
        // series, not by percentage. States without a transition from this one take no row, so the
        // row counter runs apart from the column index.
        for (int col = 0; col < t.states.size(); ++col) {
            if (!t.counts[size_t(r)][size_t(col)])
                continue;
            ++row;
            names << t.states[col];
            ASSERT_LE(row, successors()->rows());
            EXPECT_EQ(successors()->cellText(row, 1), t.states[col]);
            EXPECT_NEAR(successors()->cellValue(row, 2).toDouble(), t.percent(r, col), 0.0005);
            // The third column counts how often the successor occurs in the whole series, not how
            // often it follows this number. In 1,2,3,2 the step from 1 to 2 happens once, yet 2
            // occurs twice, so the row for 2 under state 1 shows 2.
            EXPECT_EQ(successors()->cellValue(row, 3).toInt(), t.occurrences.at(t.states[col]));
        }
        EXPECT_EQ(successors()->rows(), row);
        // The mean percentage along the state and its successors, to the first missing transition.
        QStringList chain = QStringList{number} + names;
        // The chain is walked link by link, from the number to its first successor, from that to
        // the second and so on, so the later links are not transitions of the number itself. With
        // links of 50, 30, 0 and 20 per cent the walk stops at the 0 and the mean is (50 + 30) / 2
        // = 40; the 20 is not counted.
        for (int i = 0; i + 1 < chain.size(); ++i) {
            const double p = t.percent(t.index.at(chain[i]), t.index.at(chain[i + 1]));
            if (p <= 0)
                break;
            sum += p;
            ++pairs;
        }
        // A state that occurs only as the last number of the series has no successor, so the texts
        // below are not checked for it.
        if (row == 0)
            continue;
        const QString mean = rt::numberText(rt::roundHalfEven((pairs ? sum / pairs : 0) * 100) / 100);
        EXPECT_EQ(at<Caption>("lblInfo")->caption(),
                  QStringLiteral("Markov Chain: N.") + number + QStringLiteral(" Prob. ") + mean + QStringLiteral(" %"));
        // The whole text is compared, so a search must replace what the previous one wrote and not
        // add to it.
        EXPECT_EQ(window->outputText(), QStringLiteral("N. ") + number + QStringLiteral("=> Prob.: ") + mean +
                                            QStringLiteral("% Seq: ") + names.join(u','));
    }

    // A click on a cell of the matrix shows the successors of that cell's row.
    {
        ui::GridView* grid = at<ui::GridView>("grdRes");
        const int r = 2;
        // The model index counts from 0 and the grid's rows from 1: index row 1 is grid row 2,
        // whose counts are t.counts[1]. The column clicked does not matter to the result, since
        // the successors belong to the row.
        const QModelIndex index = grid->grid()->index(r - 1, 3);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        int expected = 0;
        for (int col = 0; col < t.states.size(); ++col)
            expected += t.counts[size_t(r - 1)][size_t(col)] ? 1 : 0;
        ASSERT_GT(expected, 0);
        EXPECT_EQ(successors()->rows(), expected);
        EXPECT_TRUE(at<Caption>("lblInfo")->caption().startsWith(QStringLiteral("Markov Chain: N.") + t.states[r - 1] +
                                                                 QStringLiteral(" Prob. ")));
    }

    // A text that is not a row's own text changes nothing.
    at<QLineEdit>("txtNum")->setText(t.states.front());
    emit at<isButton>("cmdSearchNum")->Click();
    // Searching the first state just before this gives a known selection, row 1, which the failed
    // searches must leave alone. "07" is among them because the match is on text: read as a number
    // it would find 7.
    const int row = at<ui::GridView>("grdRes")->selectedRow();
    for (const char* missing : {"07", "91", ""}) {
        at<QLineEdit>("txtNum")->setText(QString::fromLatin1(missing));
        emit at<isButton>("cmdSearchNum")->Click();
        EXPECT_EQ(at<ui::GridView>("grdRes")->selectedRow(), row) << missing;
    }

    // Enter in a field runs the search, never "Elabora".
    at<QLineEdit>("txtNum")->setText(QStringLiteral("7"));
    statements().clear();
    QTest::keyClick(at<QLineEdit>("txtSeed"), Qt::Key_Return);
    // "Elabora" would read the series from the archive, so an empty list shows that Enter did not
    // start it.
    EXPECT_TRUE(statements().isEmpty());
    if (t.index.count(QStringLiteral("7"))) {
        EXPECT_EQ(at<ui::GridView>("grdRes")->selectedRow(), t.index.at(QStringLiteral("7")) + 1);
    }

    // Column clicks on "PROB. %" sort ascending, then descending.
    ASSERT_GT(successors()->rows(), 1);
    // Reads the percentage column top to bottom. Equal neighbours count as sorted in both
    // directions, so ties do not fail the check; the reversed iterators turn the ascending test
    // into a descending one.
    const auto column = [&](bool ascending) {
        std::vector<double> v;
        for (int r = 1; r <= successors()->rows(); ++r)
            v.push_back(successors()->cellValue(r, 2).toDouble());
        return ascending ? std::is_sorted(v.begin(), v.end()) : std::is_sorted(v.rbegin(), v.rend());
    };
    window->grdForecast_ColumnClick(2);
    EXPECT_TRUE(column(true));
    window->grdForecast_ColumnClick(2);
    EXPECT_TRUE(column(false));
    window->grdForecast_ColumnClick(2);
    EXPECT_TRUE(column(true));
}

TEST_F(MarkovWindow, TheWheelsAndTheAllBoxFollowEachOther)
{
    useArchive();
    ASSERT_TRUE(open());
    click(at<QCheckBox>("chkTutte"));
    EXPECT_EQ(mFunctions::ListCountSelected(at<QListWidget>("lstRuote")), 11);
    at<QListWidget>("lstRuote")->item(3)->setSelected(false);
    EXPECT_FALSE(at<QCheckBox>("chkTutte")->isChecked());
    // Selecting one wheel can tick the box again only if the other ten are still selected. This
    // also shows that the box losing its tick a moment ago did not clear the list.
    at<QListWidget>("lstRuote")->item(3)->setSelected(true);
    EXPECT_TRUE(at<QCheckBox>("chkTutte")->isChecked());
}

TEST_F(MarkovWindow, ZozuzPicksAWheelGroup)
{
    useArchive();
    ASSERT_TRUE(open());
    bool seen = false;
    // Queued before the click because the click does not return until the modal picker is closed.
    // The timer fires inside the picker's own event loop and answers it there; `seen` tells that
    // this really happened.
    QTimer::singleShot(0, [&] {
        QWidget* picker = QApplication::activeModalWidget();
        if (!picker || picker->objectName() != QStringLiteral("frmZozuz"))
            return;
        seen = true;
        part<QRadioButton>(picker, "optZozuz2")->setChecked(true);
        emit part<isButton>(picker, "cmdOK")->Click();
    });
    emit at<isButton>("cmdZozuz")->Click();
    EXPECT_TRUE(seen);
    QStringList selected = mFuncApp::ListSelectedToCsv(at<QListWidget>("lstRuote"), false, true).split(u',');
    // Sorted so that the check is on which wheels are selected and not on the order they are
    // listed in.
    selected.sort();
    EXPECT_EQ(selected.join(u','), QStringLiteral("BA,NA,PA"));
}

TEST_F(MarkovWindow, InputChecksWarn)
{
    useArchive();
    ASSERT_TRUE(open());
    boxes.shown.clear();
    elabora();
    EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("warning|Selezionare almeno una ruota!")});
    EXPECT_EQ(matrix()->rows(), 0);

    selectWheels({QStringLiteral("BA")});
    const QString start = at<QLineEdit>("dtpDa")->text();
    boxes.shown.clear();
    // The count is changed without calling setDtStartDtEnd(), so the warning has to come from the
    // run itself. The start of the period then stays where the nine draws had put it: 9 x 1 x 5 =
    // 45 numbers.
    at<QLineEdit>("txtNumTrainingSet")->setText(QStringLiteral("0"));
    elabora();
    EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("warning|Selezionare almeno un'estrazione!")});
    EXPECT_EQ(at<QLineEdit>("dtpDa")->text(), start);
    EXPECT_EQ(window->model().ObjStringArray().size(), 45); // the run went on with the previous start

    click(at<QCheckBox>("chkEstrazioneLast"));
    EXPECT_TRUE(at<QLineEdit>("dtpA")->isEnabled());
    // A valid count goes back first; with the 0 still there the call below would warn about the
    // draws as well as the date.
    at<QLineEdit>("txtNumTrainingSet")->setText(QStringLiteral("9"));
    at<QLineEdit>("dtpA")->setText(QStringLiteral("31/02/2020"));
    boxes.shown.clear();
    window->setDtStartDtEnd();
    EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("warning|La data inserita non ha un formato coerente!")});
}

// A date that is no date in "dal" is warned about once the user has left the field by Tab: after
// OK the keyboard is back in the field, and that is the last focus a screen reader was told. The
// focus leaving the field again while the box is up warns no more, nor does the window closing
// with the field holding the keyboard.
TEST_F(MarkovWindow, ABadEndDateWarnsOnceAndTheKeyboardAndTheNewsAgree)
{
    useArchive();
    ASSERT_TRUE(open());
    // Focus moves and the news of them depend on the window being active, so the test waits for
    // that before it touches the keyboard.
    window->activateWindow();
    ASSERT_TRUE(windowtest::waitFor([this] { return window->isActiveWindow(); }));
    click(at<QCheckBox>("chkEstrazioneLast"));
    auto* end = at<QLineEdit>("dtpA");
    ASSERT_TRUE(end->isEnabled());
    end->setText(QStringLiteral("31/02/2020"));
    end->setFocus(Qt::TabFocusReason);
    // Listening starts after the field has received the focus, so what is heard belongs to the Tab
    // and what follows it.
    testsupport::AccessibleScope heard;
    ASSERT_TRUE(testsupport::AccessibleScope::active());
    boxes.shown.clear();
    int up = 0;
    boxes.whileUp = [&](const rt::BoxRequest&) {
        // Only the first box moves the focus into the field and out again. Were a second warning
        // to appear, the counter keeps this from setting off another, and the list of boxes shows
        // the extra one.
        if (up++ == 0) {
            end->setFocus(Qt::TabFocusReason);
            at<QCheckBox>("chkEstrazioneLast")->setFocus(Qt::TabFocusReason);
        }
    };
    QTest::keyClick(end, Qt::Key_Tab);
    ASSERT_TRUE(windowtest::waitFor([&] { return !boxes.shown.empty(); }));
    // Lets events still queued run, so that the returning focus and any second warning have
    // arrived before the checks.
    QApplication::processEvents();
    EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("warning|La data inserita non ha un formato coerente!")});
    EXPECT_EQ(QApplication::focusWidget(), end);
    const auto focus = heard.of(QAccessible::Focus);
    ASSERT_FALSE(focus.empty());
    EXPECT_EQ(focus.back().object, end) << "told last: " << focus.back().name.toStdString();

    boxes.whileUp = nullptr;
    boxes.shown.clear();
    ASSERT_EQ(QApplication::focusWidget(), end);
    // The field still holds 31/02/2020 and the focus, so closing takes the focus from a bad date,
    // the very case that must stay silent.
    window->close();
    ASSERT_TRUE(windowtest::waitFor([this] {
        windowtest::flushDeletes();
        return window.isNull();
    }));
    EXPECT_EQ(boxes.lines(), QStringList{});
}

TEST_F(MarkovWindow, AnEmptyPeriodClearsEverythingAndWarns)
{
    useArchive();
    ASSERT_TRUE(open());
    selectWheels({QStringLiteral("BA")});
    elabora();
    // The grids and the text must be filled first, or finding them empty later would prove nothing
    // about the clearing.
    ASSERT_GT(matrix()->rows(), 0);
    ASSERT_FALSE(window->outputText().isEmpty());

    click(at<QCheckBox>("chkEstrazioneLast"));
    at<QLineEdit>("dtpA")->setText(QStringLiteral("01/01/1900"));
    boxes.shown.clear();
    elabora();
    EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("warning|Nessuna estrazione trovata nel periodo selezionato!")});
    EXPECT_EQ(matrix()->rows(), 0);
    EXPECT_EQ(matrix()->columns(), 0);
    EXPECT_EQ(successors()->rows(), 0);
    EXPECT_EQ(window->outputText(), QString());
    EXPECT_EQ(at<QPlainTextEdit>("txtRes")->toPlainText(), QString());
    EXPECT_EQ(at<Caption>("lblInfo")->caption(), QStringLiteral("Markov chain"));
    EXPECT_FALSE(window->model().GetMatrix());
    // "Previsione" on the cleared model writes nothing.
    emit at<isButton>("cmdPrevisioni")->Click();
    EXPECT_EQ(window->outputText(), QString());
}

TEST_F(MarkovWindow, OneRunAtATimeAndClosingStopsIt)
{
    useArchive();
    ASSERT_TRUE(open());
    click(at<QCheckBox>("chkTutte"));
    setDraws(200);
    int yields = 0;
    int statementsInside = 0;
    rt::setYieldSlice(0);
    // The handler is called from within the running job. At the fifth call it presses the buttons
    // as a user could in mid-run and counts the statements this causes; none may run, and the
    // series compared afterwards must still be complete.
    rt::setYieldHandler([&] {
        if (++yields != 5)
            return;
        const int before = int(statements().size());
        emit at<isButton>("cmdElaboraDati")->Click();
        emit at<isButton>("cmdPrevisioni")->Click();
        at<QLineEdit>("txtNum")->setText(QStringLiteral("7"));
        emit at<isButton>("cmdSearchNum")->Click();
        statementsInside = int(statements().size()) - before;
    });
    elabora();
    EXPECT_EQ(statementsInside, 0);
    EXPECT_EQ(window->model().ObjStringArray(), oracleSeries(200, lastDate(), {kWheels.begin(), kWheels.end()}));
    EXPECT_GT(matrix()->rows(), 0);

    // Closing during the read stops the run; the window goes once it has unwound.
    yields = 0;
    rt::setYieldHandler([&] {
        if (++yields == 3)
            window->close();
    });
    // Clicked directly instead of through elabora(), whose wait asks the window whether it is
    // running: here the window itself disappears.
    emit at<isButton>("cmdElaboraDati")->Click();
    windowtest::flushDeletes();
    EXPECT_TRUE(windowtest::waitFor([&] {
        windowtest::flushDeletes();
        return window.isNull();
    }));
    // The window closes at the third yield. Staying below 10 shows that the run stopped soon after
    // instead of reading all 200 x 11 x 5 = 11000 numbers.
    EXPECT_LT(yields, 10);
}

TEST_F(MarkovWindow, PictureAfterARun)
{
    // Fixed text and background colours, black on white (16777215 is 0xFFFFFF), set before the
    // window opens so that the picture does not depend on stored settings.
    SysParam.txtForeColor = 0;
    SysParam.txtBgColor = 16777215;
    useArchive();
    ASSERT_TRUE(open());
    window->showNormal();
    window->resize(1400, 860);
    click(at<QCheckBox>("chkTutte"));
    elabora();
    ASSERT_GT(matrix()->rows(), 0);
    QTest::qWait(50);
    const QImage shot = window->grab().toImage();
    const QString dir = QStringLiteral(RUVELLO_BIN_DIR "/../gallery");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString file = dir + QStringLiteral("/fMarkov.png");
    // An old picture is removed first, so the file read back below can only be the one saved by
    // this run. Its size equals the window's at a device pixel ratio of 1.
    QFile::remove(file);
    ASSERT_TRUE(shot.save(file));
    EXPECT_EQ(QImage(file).size(), QSize(1400, 860));
}

TEST_F(MarkovWindow, TheAboutBoxOpensModallyAndEscClosesIt)
{
    useArchive();
    ASSERT_TRUE(open());
    EXPECT_TRUE(at<isButton>("cmdAbout")->isHidden());
    QString caption;
    QSize size;
    QString picture;
    // As with the wheel picker, the timer has to be queued before the click that blocks.
    // Everything is copied out and the picture taken before Escape closes the box; if no box came
    // up, the values stay empty and the checks fail.
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box)
            return;
        caption = box->windowTitle();
        size = box->size();
        picture = windowtest::saveToGallery(box, QStringLiteral("fAboutMarkov"));
        QTest::keyClick(box, Qt::Key_Escape);
    });
    emit at<isButton>("cmdAbout")->Click();
    EXPECT_EQ(caption, QStringLiteral("About Markov Chain Matrix"));
    EXPECT_FALSE(picture.isEmpty());
    // The divisions are exact: 573 by 176 pixels.
    EXPECT_EQ(size, QSize(8595 / 15, 2640 / 15));
}

// A draw count no number can be read from (too large for any number, an exponent beyond the
// range, a sign alone, digits of another script, nothing) is warned like a count of 0, and the
// start of the period stays.
TEST_F(MarkovWindow, ADrawCountThatCannotBeReadIsWarned)
{
    useArchive();
    ASSERT_TRUE(open());
    const QString start = at<QLineEdit>("dtpDa")->text();
    const QString hostile[] = {QString(400, u'9'), QStringLiteral("1e400"), QStringLiteral("-"),
                               QString::fromUtf8("\u0663\u0664"), QString()};
    // The start is compared with the one read before the loop, so a text that moved it would also
    // fail the rounds after it. The failure message is cut to 12 characters because the first text
    // is 400 long.
    for (const QString& text : hostile) {
        at<QLineEdit>("txtNumTrainingSet")->setText(text);
        boxes.shown.clear();
        window->setDtStartDtEnd();
        EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("warning|Selezionare almeno un'estrazione!")})
            << text.left(12).toStdString();
        EXPECT_EQ(at<QLineEdit>("dtpDa")->text(), start);
    }
}

// "ultima estrazione" clicked while another program holds the archive whole, or while the draws
// change at every read: one box says why, and the switch and both dates stay as they were; once
// the archive is free, the same click sets the period. Switched on, the click shows the newest
// draw before it reads the period's first: held only then, it puts that date back too.
TEST_F(MarkovWindow, TheLastDrawSwitchWithoutOneStateSaysWhyAndStaysAsItWas)
{
    useArchive();
    ASSERT_TRUE(open());
    auto* last = at<QCheckBox>("chkEstrazioneLast");
    // The four things a refused click must leave alone, read afresh at each call so that the
    // helpers can compare before and after.
    const auto shown = [&] {
        return QStringList{QString::number(last->isChecked()), QString::number(at<QLineEdit>("dtpA")->isEnabled()),
                           at<QLineEdit>("dtpA")->text(), at<QLineEdit>("dtpDa")->text()};
    };
    const windowtest::LastDrawSwitchClicks switching =
        windowtest::lastDrawSwitchClicks(last, at<QLineEdit>("dtpA"), [&] { window->setDtStartDtEnd(); });
    windowtest::expectHeldClicksSayWhyAndChangeNothing(boxes, archive->path(), switching.held, shown);
    windowtest::expectClicksAmidChangesSayWhyAndChangeNothing(boxes, archive->path(), switching.amidChanges, shown);
}

// Nothing on the clipboard, pasted into the text panes of the window and of its About box.
TEST_F(MarkovWindow, AnEmptyClipboardPastesNothing)
{
    useArchive();
    ASSERT_TRUE(open());
    fAboutMarkov about;
    about.show();
    // The two pointers differ in type, so both are cast to QWidget* to stand in one list. The
    // About box lives on the stack and goes at the end of the test.
    for (QWidget* w : {static_cast<QWidget*>(window.data()), static_cast<QWidget*>(&about)}) {
        SCOPED_TRACE(w->metaObject()->className());
        pastetest::expectPanesIgnoreAnEmptyClipboard(w);
    }
}

// The forecasts' report "Previsioni" is read-only: a click and keys type nothing into it.
TEST_F(MarkovWindow, TheReportPrevisioniTakesNoTyping)
{
    useArchive();
    ASSERT_TRUE(open());
    auto* report = at<QPlainTextEdit>("txtRes");
    report->setPlainText(QStringLiteral("as it was"));
    EXPECT_TRUE(report->isReadOnly());
    // The click puts the focus in the pane first, so the keys meet a field that is ready to
    // receive them. Read-only stops the user's typing, not setPlainText(), which is how the text
    // got there.
    QTest::mouseClick(report->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    QTest::keyClicks(report, QStringLiteral("zzz"));
    EXPECT_EQ(report->toPlainText(), QStringLiteral("as it was"));
}

// A tick or an option changed by an assistive tool (its accessible toggle action, as voice
// control or a screen reader changes it) does what a click does: "ultima estrazione" unticked
// frees "dal" ("al"'s field), "Escludi" frees its count, "tutte" selects every wheel, the second
// method shows its precision for the step.
TEST_F(MarkovWindow, ATickToggledByAnAssistiveToolDoesWhatAClickDoes)
{
    useArchive();
    ASSERT_TRUE(open());
    const struct {
        const char* control;
        std::function<bool()> done;
    } cases[] = {
        {"chkEstrazioneLast", [&] { return at<QLineEdit>("dtpA")->isEnabled(); }},
        {"chkEscludiSortiti", [&] { return at<QLineEdit>("txtSortiti")->isEnabled(); }},
        {"chkTutte",
         [&] {
             auto* wheels = at<QListWidget>("lstRuote");
             return wheels->selectedItems().size() == wheels->count();
         }},
        {"optMetodo1", [&] { return at<QComboBox>("cmbStep")->isHidden(); }},
    };
    // A failed assertion here leaves the lambda and not the test; the check that the control
    // changed then reports it for that control.
    const auto toggle = [](QAbstractButton* control) {
        QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(control)->actionInterface();
        ASSERT_TRUE(actions && actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        actions->doAction(QAccessibleActionInterface::toggleAction());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        auto* control = at<QAbstractButton>(c.control);
        // The starting state is read, not assumed: "ultima estrazione" starts ticked and is
        // switched off, while the others are switched on.
        const bool checked = control->isChecked();
        toggle(control);
        EXPECT_NE(control->isChecked(), checked);
        EXPECT_TRUE(c.done());
    }
    // Ticked again, "ultima estrazione" holds "al" at the newest draw as a click does.
    auto* last = at<QCheckBox>("chkEstrazioneLast");
    // The loop left the box unticked and the field free. An old date is put in so that the one
    // found after the toggle must have been written by it.
    at<QLineEdit>("dtpA")->setText(QStringLiteral("01/01/2020"));
    toggle(last);
    EXPECT_TRUE(last->isChecked());
    EXPECT_FALSE(at<QLineEdit>("dtpA")->isEnabled());
    EXPECT_NE(at<QLineEdit>("dtpA")->text(), QStringLiteral("01/01/2020"));
}
