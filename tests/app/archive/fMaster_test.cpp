// The archive search window: opening, filters and their checks, the search and the draw list.
#include "ArchiveTestSupport.h"
#include "HookScopes.h"
#include "PasteIntoPanes.h"
#include "controls/ctlGridNum.h"
#include "controls/ctlNumSel.h"
#include "ui/widgets/GridView.h"

#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <optional>

using namespace archivetest;
using windowtest::click;
using windowtest::part;

namespace {

// For the tests that need no draws: these start without the archive that the fixture further down
// provides.
class SearchWindow : public windowtest::WindowTest {};

// In the unnamed namespace, so it stays apart from functions of the same name in other test
// sources.
QString dateText(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

} // namespace

TEST_F(SearchWindow, EstrazioniOpensItOnceAndChiudiFinestreClosesIt)
{
    loadMain();
    emit part<isButton>(main, "cmdStorico")->Click();
    // Held weakly: the pointer turns null when the window is destroyed, which the end of the test
    // checks.
    QPointer<QWidget> w = mFunctions::frmFindByName(QStringLiteral("fMaster"));
    ASSERT_TRUE(w);
    EXPECT_TRUE(qobject_cast<fMaster*>(w));
    EXPECT_EQ(mFunctions::formTag(w), QStringLiteral("Storico"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Cerca estrazioni"));
    // A second click brings the same window up.
    emit part<isButton>(main, "cmdStorico")->Click();
    // The main window and this one; a second copy would make it 3.
    EXPECT_EQ(mFunctions::loadedForms().size(), 2);

    // Every control carries its design name.
    for (const char* name : {"Caption1", "cmbElapsedTime", "Caption2", "dtpDa", "Caption3", "dtpA", "chkFilter",
                             "txtNumeri", "cmdResettaFormNumeriDaCercare", "lblNumSel", "ctlNumbers", "chkTutte",
                             "lstRuote", "opt_Combination0", "opt_Combination4", "chkPiu1Meno1", "Caption5",
                             "Caption4", "cmdCercaNumeri", "cmdReimposta", "cmdHelp", "capDate",
                             "cmdSelectAllEstrazioni", "cmdDeSelectAllEstrazioni", "cmdDelete", "cmdNew", "cmdModEstr", "cmdSave", "cmdCancel", "capEstrData", "dtEstrazione",
                             "txtConcorsoNum", "cmdDetailOpen", "cmdDetailFormsClose", "listDate", "ctlGridNum", "txtStatistiche", "splitterBase",
                             "ctlSistemiDef1", "cmdZozuz", "ctlRicerchePersonale"})
        EXPECT_EQ(w->findChildren<QWidget*>(QString::fromLatin1(name)).size(), 1) << name;

    emit part<isButton>(main, "cmdCloseAll")->Click();
    // Closing leaves the deletion for later, so it has to be run before the pointer can be null.
    windowtest::flushDeletes();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(mFunctions::loadedForms().size(), 1);
}

TEST_F(SearchWindow, AnEmptyArchiveRefusesTheSearch)
{
    // Opened through the factory without the main window, which this check does not need.
    auto* w = qobject_cast<fMaster*>(FormFactory::openForm(QStringLiteral("fMaster"), QStringLiteral("Storico")));
    ASSERT_TRUE(w);
    EXPECT_EQ(part<QLineEdit>(w, "dtpDa")->text(), QString());
    boxes.shown.clear();
    // Called directly in place of the button: the refusal is there as soon as the call returns,
    // with no fill to wait for.
    w->CaricaDati();
    EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral(
                                 "error|L'archivio è vuoto o si è verificato un errore durante il caricamento dei dati!")});
    w->close();
    windowtest::flushDeletes();
}

// The fixture for the tests on a filled archive. They call open() first, change the filters
// through the controls, run search() and compare the list with oracle(), which works the same
// question out apart from the window.
class ArchiveSearch : public ArchiveWindowTest {
protected:
    // The draws found from November 2025 on, in the list.
    ctlList* drawsFromNovember2025()
    {
        // The end date keeps the value it has after opening, the latest draw, so the list runs
        // from November 2025 to the end of the archive.
        at<QLineEdit>("dtpDa")->setText(QStringLiteral("01/11/2025"));
        search();
        return at<ctlList>("listDate");
    }
    // What picking a draw of the list shows: its caption, its date and its contest.
    QStringList drawShown()
    {
        // Gathered in one list so that two moments can be compared in one step, and a refused
        // click that changed just one of the three is noticed.
        return QStringList{at<Caption>("capEstrData")->caption(), at<QLineEdit>("dtEstrazione")->text(),
                           at<QLineEdit>("txtConcorsoNum")->text()};
    }
};

TEST_F(ArchiveSearch, OpensOnTheWholeArchiveWithEveryWheelAndEstratto)
{
    ASSERT_TRUE(open());
    // No numbers, no wheels and a period wider than any archive give every draw date, newest
    // first: the last entry is the start of the period and the first its end.
    const std::vector<QDate> all = oracle({}, 0, {}, QDate(1, 1, 1), QDate(9999, 1, 1));
    EXPECT_EQ(at<QLineEdit>("dtpDa")->text(), dateText(all.back()));
    EXPECT_EQ(at<QLineEdit>("dtpA")->text(), dateText(all.front()));
    auto* wheels = at<QListWidget>("lstRuote");
    EXPECT_EQ(wheels->count(), 11);
    EXPECT_EQ(mFunctions::ListCountSelected(wheels), 11);
    EXPECT_TRUE(at<QCheckBox>("chkTutte")->isChecked());
    EXPECT_TRUE(at<QRadioButton>("opt_Combination0")->isChecked());
    EXPECT_FALSE(at<QCheckBox>("chkFilter")->isChecked());
    // The number box is locked while the advanced search is off, which is why the tests below tick
    // chkFilter before they type.
    EXPECT_FALSE(at<QLineEdit>("txtNumeri")->isEnabled());
    EXPECT_EQ(at<Caption>("capDate")->caption(), QStringLiteral("Estrazioni"));
    EXPECT_EQ(at<Caption>("lblNumSel")->caption(), QStringLiteral("Numeri Selezionati: 0"));
    // The alias is kept as the item's data, apart from the text the user reads.
    EXPECT_EQ(wheels->item(0)->data(Qt::UserRole).toString(), QStringLiteral("BA"));
}

// A search leaves the advanced search's controls as its tick gives them: disabled while it is
// off, enabled while it is on.
TEST_F(ArchiveSearch, ASearchLeavesTheAdvancedSearchAsItsTickGivesIt)
{
    ASSERT_TRUE(open());
    // Name and enabled state side by side, so that a failed comparison shows which control
    // changed.
    const auto states = [&] {
        QStringList out;
        for (const char* name : {"txtNumeri", "lstRuote", "chkTutte", "ctlNumbers", "ctlSistemiDef1", "opt_Combination0"})
            out << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(at<QWidget>(name)->isEnabled());
        return out;
    };
    // The order counts: the tick is off after opening, and the single click of the second pass
    // turns it on.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        if (on) {
            click(at<QCheckBox>("chkFilter"));
            // With the advanced search on, a search without a number would be refused, so one is
            // typed.
            QTest::keyClicks(at<QLineEdit>("txtNumeri"), QStringLiteral("7"));
        }
        ASSERT_EQ(at<QLineEdit>("txtNumeri")->isEnabled(), on);
        // Taken just before the search and after the typing, so any difference comes from the
        // search alone.
        const QStringList before = states();
        at<QLineEdit>("dtpDa")->setText(QStringLiteral("01/12/2025"));
        search();
        EXPECT_EQ(states(), before);
    }
}

// Nothing on the clipboard, pasted into the report pane after a search that wrote it.
TEST_F(ArchiveSearch, AnEmptyClipboardPastesNothing)
{
    ASSERT_TRUE(open());
    searchFor(QStringLiteral("7"), 1, {}, QStringLiteral("01/12/2025"), QStringLiteral("30/12/2025"));
    // The pane must hold text beforehand, or a paste that wiped it would go unnoticed.
    ASSERT_FALSE(at<QPlainTextEdit>("txtStatistiche")->toPlainText().isEmpty());
    pastetest::expectPanesIgnoreAnEmptyClipboard(window);
}

TEST_F(ArchiveSearch, TheFilterCheckGivesItsMessagesAndFocus)
{
    ASSERT_TRUE(open());
    // Each entry gives a name, the steps that make the filter wrong, the one box expected and the
    // control that must get the focus. The closing condition holds the list to zero rows, so a
    // refusal may not show draws.
    expectRefusals({
        {"dates in the wrong order",
         [&] {
             // The two dates are one day apart in the wrong order, the smallest step that has to
             // be refused.
             at<QLineEdit>("dtpDa")->setText(QStringLiteral("02/01/2024"));
             at<QLineEdit>("dtpA")->setText(QStringLiteral("01/01/2024"));
         },
         "warning|Selezionare delle date coerenti!", "dtpDa"},
        {"no wheel",
         [&] {
             // The wheels all start selected, so one click on chkTutte clears them. The advanced
             // search goes on first because the wheel controls are disabled without it.
             click(at<QCheckBox>("chkFilter"));
             click(at<QCheckBox>("chkTutte"));
         },
         "warning|Selezionare almeno una ruota sulla quale effettuare la ricerca!", "lstRuote"},
        {"no number",
         [&] {
             // A wheel is chosen here, so the missing number is the one thing left to refuse.
             click(at<QCheckBox>("chkFilter"));
             selectWheels({QStringLiteral("BA")});
         },
         "warning|Selezionare almeno un numero!", "ctlNumbers"},
        {"fewer numbers than the combination",
         [&] {
             // opt_Combination2 stands for three numbers, as the buttons count from 0, and two are
             // typed: 2 is less than 3.
             click(at<QCheckBox>("chkFilter"));
             QTest::keyClicks(at<QLineEdit>("txtNumeri"), QStringLiteral("5,6"));
             click(at<QRadioButton>("opt_Combination2"));
         },
         "warning|Modificare la quantità di numeri selezionati oppure cambiare il tipo di combinazione!",
         "ctlNumbers"},
    },
                   "txtNumeri", [this] { window->CaricaDati(); },
                   [this] { return at<ctlList>("listDate")->Rows() == 0; });
}

TEST_F(ArchiveSearch, TypedNumbersReachTheBoardAsTheyAreTyped)
{
    ASSERT_TRUE(open());
    click(at<QCheckBox>("chkFilter"));
    auto* text = at<QLineEdit>("txtNumeri");
    auto* board = at<ctlNumSel>("ctlNumbers");
    // Each row gives the keys pressed, the numbers the board must end with and the text left in
    // the box. The last two differ where the box keeps what the board leaves out.
    const struct {
        const char* typed;
        const char* board;
        const char* shown;
    } cases[] = {
        {"5,5", "", "5,5"},          // typed twice: toggled off again
        {"0,91,7", "7", "0,91,7"},   // out of range items are left out
        {"3,4,", "3,4", "3,4,"},     // a trailing comma does not touch the board
        {"1.2", "1,2", "1,2"},       // "." becomes ","
        {"1a2", "12", "12"},         // letters are dropped
    };
    for (const auto& c : cases) {
        // Clearing the text empties the board too, so each case starts from no numbers.
        text->clear();
        // Keys arrive one at a time, so the board follows each step and not just the final text.
        // "0,91,7" passes through "0,9" on its way, and the 9 must be gone at the end.
        QTest::keyClicks(text, QString::fromLatin1(c.typed));
        EXPECT_EQ(board->NumbersToString(), QString::fromLatin1(c.board)) << c.typed;
        EXPECT_EQ(text->text(), QString::fromLatin1(c.shown)) << c.typed;
        // The count comes as text and is taken from the board, so the caption has to follow the
        // numbers accepted and not the items typed.
        EXPECT_EQ(at<Caption>("lblNumSel")->caption(),
                  QStringLiteral("Numeri Selezionati: ") + board->NumbersSelectedCount()) << c.typed;
    }
    // Emptying the text clears the board; clicks on the board write the text.
    text->clear();
    EXPECT_EQ(board->NumbersSelectedCount(), QStringLiteral("0"));
    // 40 is clicked before 4 and the text reads "4,40": it follows the order of the numbers and
    // not that of the clicks.
    click(board->cellOf(40));
    click(board->cellOf(4));
    EXPECT_EQ(text->text(), QStringLiteral("4,40"));
    emit at<isButton>("cmdResettaFormNumeriDaCercare")->Click();
    EXPECT_EQ(text->text(), QString());
    EXPECT_EQ(board->NumbersSelectedCount(), QStringLiteral("0"));
}

TEST_F(ArchiveSearch, PeriodPresetsAndWheelSync)
{
    ASSERT_TRUE(open());
    auto* combo = at<QComboBox>("cmbElapsedTime");
    at<QLineEdit>("dtpA")->setText(QStringLiteral("31/03/2024"));
    // Found by its data, 30 days: from 31 March back to 1 March. The handler is called by hand, as
    // setting the index from code does not send the `activated` signal.
    combo->setCurrentIndex(combo->findData(30));
    window->cmbElapsedTime_Click();
    EXPECT_EQ(at<QLineEdit>("dtpDa")->text(), QStringLiteral("01/03/2024"));
    EXPECT_EQ(at<QLineEdit>("dtpA")->text(), QStringLiteral("31/03/2024"));

    // An end date that is no date: logged, the start date stays.
    at<QLineEdit>("dtpA")->setText(QStringLiteral("domani"));
    // Emptied so that the single box counted below is the one for the bad date.
    boxes.shown.clear();
    window->cmbElapsedTime_Click();
    EXPECT_EQ(at<QLineEdit>("dtpDa")->text(), QStringLiteral("01/03/2024"));
    EXPECT_TRUE(errLog().contains(QStringLiteral("fMaster.cmbElapsedTime_Click()")));
    EXPECT_EQ(boxes.count(), 1u);

    auto* wheels = at<QListWidget>("lstRuote");
    auto* all = at<QCheckBox>("chkTutte");
    // The wheels can be used once the advanced search is on.
    click(at<QCheckBox>("chkFilter"));
    // One wheel off is enough to untick "all", and putting it back ticks it again: the box follows
    // the selection in both directions.
    wheels->item(3)->setSelected(false);
    EXPECT_FALSE(all->isChecked());
    wheels->item(3)->setSelected(true);
    EXPECT_TRUE(all->isChecked());
    // All wheels are selected here, so the first click empties the selection and the second fills
    // it.
    click(all);
    EXPECT_EQ(mFunctions::ListCountSelected(wheels), 0);
    click(all);
    EXPECT_EQ(mFunctions::ListCountSelected(wheels), 11);
}

TEST_F(ArchiveSearch, SearchesListWhatTheArchiveTextHolds)
{
    ASSERT_TRUE(open());
    const std::set<QString> everyWheel;
    // `k` is how many numbers the combination needs, and it picks the radio button. With no
    // numbers the advanced search stays off, and the case is a plain search by period.
    struct Case {
        std::set<int> numbers;
        int k;
        std::set<QString> wheels; // empty: "Tutte le ruote"
        QDate from, to;
    };
    // The cases go from the period alone to 25 numbers taken five at a time, with one, two, three
    // or all of the wheels' groups left to the defaults or named.
    const Case cases[] = {
        {{}, 1, everyWheel, QDate(1939, 1, 7), QDate(2026, 5, 30)},
        {{1, 2}, 2, {QStringLiteral("BA"), QStringLiteral("CA")}, QDate(1939, 1, 1), QDate(2026, 12, 31)},
        {{7}, 1, everyWheel, QDate(2020, 1, 1), QDate(2023, 12, 31)},
        {{10, 20, 30, 40}, 3, {QStringLiteral("RM"), QStringLiteral("NA"), QStringLiteral("RN")}, QDate(1990, 1, 1),
         QDate(2026, 12, 31)},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 4, everyWheel, QDate(1939, 1, 1), QDate(2026, 12, 31)},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}, 5,
         {QStringLiteral("VE"), QStringLiteral("TO")}, QDate(1939, 1, 1), QDate(2026, 12, 31)},
    };
    for (const Case& c : cases) {
        // Puts the filters back to their opening state, so the single click on chkFilter below
        // turns it on and never off.
        emit at<isButton>("cmdReimposta")->Click();
        if (!c.numbers.empty()) {
            click(at<QCheckBox>("chkFilter"));
            QStringList typed;
            for (int n : c.numbers)
                typed << QString::number(n);
            QTest::keyClicks(at<QLineEdit>("txtNumeri"), typed.join(u','));
            // The buttons count from 0: k = 2 is opt_Combination1.
            click(at<QRadioButton>(QStringLiteral("opt_Combination%1").arg(c.k - 1).toLatin1().constData()));
            // An empty set means no selection is made, and the wheels stay all selected as the
            // reset left them.
            if (!c.wheels.empty())
                selectWheels(c.wheels);
        }
        at<QLineEdit>("dtpDa")->setText(dateText(c.from));
        at<QLineEdit>("dtpA")->setText(dateText(c.to));
        search();
        // The expected dates are worked out from the case itself and not from what the window's
        // controls hold.
        const std::vector<QDate> expected = oracle(c.numbers, c.k, c.wheels, c.from, c.to);
        // A case that matched no draw would pass against an empty list and prove nothing.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(listedDates(), expected) << c.numbers.size() << " numbers, k=" << c.k;
        EXPECT_EQ(at<Caption>("capDate")->caption(), QStringLiteral("Trovate %1 estrazioni").arg(expected.size()));
        // After the search the button must have its resting caption again and accept a new click.
        EXPECT_EQ(at<isButton>("cmdCercaNumeri")->Caption(), QStringLiteral("Cerca"));
        EXPECT_TRUE(at<isButton>("cmdCercaNumeri")->enabled());
    }
    // Checked once at the end, for the whole series of searches.
    EXPECT_EQ(boxes.count(), 0u);
}

// Another program holds the whole archive (as while it commits): "Cerca" cannot read it, and the
// box says why under its own text; the list keeps what it showed.
TEST_F(ArchiveSearch, ASearchShutOutByAnotherProgramSaysWhy)
{
    ASSERT_TRUE(open());
    at<QLineEdit>("dtpDa")->setText(QStringLiteral("01/01/2025"));
    search();
    // A filled list is needed first, so that "unchanged" can be told from "never filled".
    const std::vector<QDate> listed = listedDates();
    ASSERT_FALSE(listed.empty());
    boxes.shown.clear();
    {
        // The lock lasts until the end of the block, so the search inside meets it and the checks
        // after it do not.
        const testsupport::DbLock holder(archive->path(), testsupport::DbLock::Kind::Exclusive);
        // If the lock were not obtained the search would succeed, and the failure would seem to
        // come from the window.
        ASSERT_TRUE(holder.held());
        search();
    }
    EXPECT_EQ(boxes.lines(),
              QStringList{QStringLiteral("error|L'archivio è vuoto o si è verificato un errore durante il caricamento "
                                         "dei dati!\r\nUn altro programma sta usando l'archivio: riprovare più tardi.")});
    // Compared with the list taken before the lock: a failed search must not empty it on the way.
    EXPECT_EQ(listedDates(), listed);
}

// Another program takes the whole archive at the second yield of "Cerca", once the filter has
// been checked: the search ends with one error box that gives the reason, and the list, its
// caption and the report show what they showed before the click.
TEST_F(ArchiveSearch, ASearchShutOutOnceItsFilterIsCheckedSaysWhyAndShowsWhatItShowed)
{
    ASSERT_TRUE(open());
    // A search without numbers writes no report and one with numbers does, so the report is
    // checked both empty and filled.
    const struct {
        const char* what;
        const char* numbers; // typed with the advanced search on; none: every draw of the period
    } cases[] = {{"every draw", nullptr}, {"number 10, with its report", "10"}};
    for (const auto& c : cases) {
        emit at<isButton>("cmdReimposta")->Click();
        if (c.numbers) {
            click(at<QCheckBox>("chkFilter"));
            QTest::keyClicks(at<QLineEdit>("txtNumeri"), QString::fromLatin1(c.numbers));
        }
        at<QLineEdit>("dtpDa")->setText(QStringLiteral("01/10/2025"));
        search();
        // The caption, the report and the text of its pane come first, then one entry per listed
        // date. Those three fixed entries are what the size checks below subtract.
        const auto shown = [this] {
            QStringList out{at<Caption>("capDate")->caption(), window->reportText(),
                            at<QPlainTextEdit>("txtStatistiche")->toPlainText()};
            for (const QDate& d : listedDates())
                out << d.toString(Qt::ISODate);
            return out;
        };
        const QStringList before = shown();
        ASSERT_GT(before.size(), 3) << c.what;
        // Ties the caption to the list: 20 entries are 17 dates, and the caption must say "Trovate
        // 17 estrazioni".
        ASSERT_EQ(before[0], QStringLiteral("Trovate %1 estrazioni").arg(before.size() - 3)) << c.what;
        EXPECT_EQ(before[1].isEmpty(), c.numbers == nullptr) << c.what;
        boxes.shown.clear();
        // Optional because the lock is taken part way through the search, from the hook, and has
        // to be let go before the next case.
        std::optional<testsupport::DbLock> held;
        int yields = 0;
        {
            testsupport::YieldScope scope([&] {
                // Just the second yield takes the lock. Later yields leave it in place, so it is
                // held until the search has ended.
                if (++yields == 2)
                    held.emplace(archive->path(), testsupport::DbLock::Kind::Exclusive);
            }, 0);
            search();
        }
        // A search that yielded fewer than twice never met the lock. The number of yields is
        // printed to tell that apart from a lock refused.
        ASSERT_TRUE(held && held->held()) << c.what << ": " << yields << " yields";
        // Let go before the window is looked at again, and before the next case needs the archive.
        held.reset();
        ASSERT_EQ(boxes.count(), 1u) << c.what << ": " << boxes.lines().join(u'\n').toStdString();
        EXPECT_EQ(boxes.shown[0].kind, rt::BoxKind::Error) << c.what;
        // The end of the text alone is compared, as the reason stands after the message that
        // introduces it.
        EXPECT_TRUE(boxes.text(0).endsWith(
            QStringLiteral("\r\nUn altro programma sta usando l'archivio: riprovare più tardi.")))
            << c.what << ": " << boxes.text(0).toStdString();
        EXPECT_EQ(shown(), before) << c.what;
        EXPECT_EQ(at<isButton>("cmdCercaNumeri")->Caption(), QStringLiteral("Cerca")) << c.what;
        EXPECT_TRUE(at<isButton>("cmdCercaNumeri")->enabled()) << c.what;
    }
}

TEST_F(ArchiveSearch, TheSelectedDrawShowsTheSearchedNumbersAndTheirNeighbours)
{
    ASSERT_TRUE(open());
    click(at<QCheckBox>("chkFilter"));
    QTest::keyClicks(at<QLineEdit>("txtNumeri"), QStringLiteral("10"));
    at<QLineEdit>("dtpDa")->setText(QStringLiteral("01/01/2025"));
    search();
    // A listed draw that also holds a 9 and an 11, so that both neighbour marks show.
    std::map<QDate, std::set<int>> drawn;
    for (const Row& r : archiveRows())
        if (r.date.year() >= 2025)
            drawn[r.date].insert(r.numbers.begin(), r.numbers.end());
    ctlList* list = at<ctlList>("listDate");
    // Rows count from 1, so 0 means none found yet and also ends the loop at the first match.
    int row = 0;
    for (int r = 1; r <= list->Rows() && !row; ++r) {
        const std::set<int>& n = drawn[list->cell(r, 4).value().toDate()];
        if (n.count(9) && n.count(11))
            row = r;
    }
    ASSERT_GT(row, 0);
    // Picked as the user picks it: a click on the row's date.
    const QModelIndex index = list->grid()->grid()->index(row - 1, 2);
    // The row must be in view first: the rectangle of a row scrolled away lies outside the
    // viewport, and the click would miss it.
    list->grid()->scrollTo(index);
    QTest::mouseClick(list->grid()->viewport(), Qt::LeftButton, {}, list->grid()->visualRect(index).center());
    const QDate date = list->cell(row, 4).value().toDate();
    // The bare caption is the one shown with no draw picked, so any other text means the draw has
    // arrived.
    ASSERT_TRUE(windowtest::waitFor([&] { return at<Caption>("capEstrData")->caption() != QStringLiteral("Estrazione del: "); }));
    const int contest = list->cell(row, 2).value().toInt();
    EXPECT_GT(contest, 0);
    EXPECT_EQ(at<Caption>("capEstrData")->caption(),
              QStringLiteral("Estrazione del: ") + dateText(date) + QStringLiteral(" N° ") + QString::number(contest));
    EXPECT_EQ(at<QLineEdit>("dtEstrazione")->text(), dateText(date));

    ui::GridModel* grid = at<ctlGridNum>("ctlGridNum")->grid()->grid();
    int greens = 0, lows = 0, highs = 0;
    for (const Row& r : archiveRows()) {
        if (r.date != date)
            continue;
        // The grid row is looked up by the wheel in column 1 and not assumed from the order of the
        // archive text. 0 means not found and stops the test.
        int g = 0;
        for (int i = 1; i <= 11; ++i)
            if (grid->cellText(i, 1) == r.wheel)
                g = i;
        ASSERT_GT(g, 0) << r.wheel.toStdString();
        // Columns 2 to 6 hold the five numbers, hence `i + 2`. For the searched 10, its neighbours
        // 9 and 11 have a background each, and other numbers must at least not have that of a hit.
        for (int i = 0; i < 5; ++i) {
            const int n = r.numbers[size_t(i)];
            ASSERT_EQ(grid->cellText(g, i + 2), QString::number(n));
            const qint32 back = grid->cellBackColor(g, i + 2);
            if (n == 10) {
                EXPECT_EQ(back, 0x00C000);
                ++greens;
            } else if (n == 9) {
                EXPECT_EQ(back, 0x5AE6ED);
                ++lows;
            } else if (n == 11) {
                EXPECT_EQ(back, 0x1FBBE9);
                ++highs;
            } else {
                EXPECT_NE(back, 0x00C000);
            }
        }
    }
    // Without these counts a draw lacking one of the three numbers would pass with that colour
    // never checked.
    EXPECT_GT(greens, 0);
    EXPECT_GT(lows, 0);
    EXPECT_GT(highs, 0);
}

TEST_F(ArchiveSearch, ColumnClicksSortByTheirTags)
{
    ASSERT_TRUE(open());
    at<QLineEdit>("dtpDa")->setText(QStringLiteral("01/01/2024"));
    at<QLineEdit>("dtpA")->setText(QStringLiteral("31/12/2024"));
    search();
    ctlList* list = at<ctlList>("listDate");
    const std::vector<QDate> newestFirst = listedDates();
    // Enough rows for a wrong order to show.
    ASSERT_GT(newestFirst.size(), 100u);
    // There is one row per date, so turning the list round gives exactly the opposite sort.
    std::vector<QDate> oldestFirst(newestFirst.rbegin(), newestFirst.rend());
    // The click is on column 3 but the tag is kept on column 4, the one read as a date in these
    // tests. After the upward sort it says "DESC", the direction of the next click; after that
    // click it is empty again.
    emit list->ColumnClick(3);
    EXPECT_EQ(listedDates(), oldestFirst);
    EXPECT_EQ(list->ColumnTag(4), QStringLiteral("DESC"));
    emit list->ColumnClick(3);
    EXPECT_EQ(listedDates(), newestFirst);
    EXPECT_EQ(list->ColumnTag(4), QString());
    emit list->ColumnClick(2);
    // Compared as numbers, because as text "10" would come before "9". Contests repeat from year
    // to year, so equal neighbours are allowed.
    for (int r = 2; r <= list->Rows(); ++r)
        EXPECT_LE(list->cell(r - 1, 2).value().toInt(), list->cell(r, 2).value().toInt());
}

TEST_F(ArchiveSearch, OneSearchAtATimeAndClosingStopsTheFill)
{
    ASSERT_TRUE(open());
    int yields = 0;
    int enters = 0;
    // The window is destroyed during the test, and the hook may still be called afterwards, so
    // both go through a pointer that turns null.
    QPointer<fMaster> w = window;
    {
        testsupport::YieldScope scope(
            [&] {
                ++yields;
                // The step at 50 comes well inside the fill and before the close at 200, so the
                // window is busy and still there.
                if (yields == 50 && w) {
                    // Enter and "Cerca" during the fill start nothing.
                    QTest::keyClick(part<QLineEdit>(w.data(), "dtpDa"), Qt::Key_Return);
                    emit part<isButton>(w.data(), "cmdCercaNumeri")->Click();
                    // Sorting waits for the fill too.
                    emit part<ctlList>(w.data(), "listDate")->ColumnClick(3);
                    // A sort done here would have left "DESC" in this tag.
                    EXPECT_EQ(part<ctlList>(w.data(), "listDate")->ColumnTag(4), QString());
                    ++enters;
                }
                if (yields == 200 && w)
                    w->close();
            },
            0);
        // The button is used and not search(), since the window does not outlive this run.
        emit at<isButton>("cmdCercaNumeri")->Click();
        // The pending deletions are run on each turn, or the wait would never see the window go.
        ASSERT_TRUE(windowtest::waitFor([&] { windowtest::flushDeletes(); return w.isNull(); }));
    }
    // Shows that the step at yield 50 was really reached, without which the checks inside it would
    // count for nothing.
    EXPECT_EQ(enters, 1);
    // The fill stopped at the close: far fewer yields than rows of the archive.
    EXPECT_LT(yields, 300);
}

TEST_F(ArchiveSearch, PictureAfterASearch)
{
    // The text colours the shipped settings hold.
    SysParam.txtForeColor = 0;
    SysParam.txtBgColor = 16777215;
    ASSERT_TRUE(open());
    // Put in the normal state first, as a maximised window does not take a size of its own. The
    // size is checked on the saved picture at the end.
    window->showNormal();
    window->resize(1400, 1000);
    click(at<QCheckBox>("chkFilter"));
    QTest::keyClicks(at<QLineEdit>("txtNumeri"), QStringLiteral("10,20"));
    // opt_Combination1 asks for both numbers, 10 and 20, in line with the saved search named
    // below.
    click(at<QRadioButton>("opt_Combination1"));
    // One saved search, with its count, in the pane below.
    part<QLineEdit>(window, "txtDescRicercaPers")->setText(QStringLiteral("Ambo 10-20"));
    emit part<isButton>(window, "cmdSaveNewRicercaPers")->Click();
    search();
    ctlList* list = at<ctlList>("listDate");
    ASSERT_GT(list->Rows(), 0);
    const QModelIndex index = list->grid()->grid()->index(0, 2);
    QTest::mouseClick(list->grid()->viewport(), Qt::LeftButton, {}, list->grid()->visualRect(index).center());
    // The contest mark is part of the caption once a draw has been loaded, so the picture is not
    // taken too early.
    ASSERT_TRUE(windowtest::waitFor([&] { return at<Caption>("capEstrData")->caption().contains(QStringLiteral(" N° ")); }));
    // Lets pending paint events run before the window is drawn to the picture.
    QTest::qWait(50);

    const QString file = windowtest::saveToGallery(window, QStringLiteral("fMaster"));
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(QImage(file).size(), QSize(1400, 1000));
}

// One detail window per date double-clicked, the close button closes them all; a double click on
// no row opens none.
TEST_F(ArchiveSearch, OneDetailWindowPerDate)
{
    ASSERT_TRUE(open());
    boxes.shown.clear();
    emit at<isButton>("cmdDetailOpen")->Click(); // nothing selected
    EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral(
                                 "warning|Per aprire il dettaglio, è necessario selezionare una data dalla lista delle estrazioni\r\n"
                                 "oppure, fare doppio click sulla data nella lista!")});

    // A double click on no row opens nothing and says nothing: on the list before a search, and
    // below the draws listed with none picked.
    ctlList* list = at<ctlList>("listDate");
    ui::GridView* view = list->grid();
    // Three pixels above the lower edge of the viewport, a point that stays below the rows as long
    // as the list is short.
    const QPoint bottom(view->viewport()->width() / 2, view->viewport()->height() - 3);
    // Asks the list of loaded forms each time, so that it counts the detail windows open at that
    // moment.
    const auto details = [] {
        QList<QWidget*> out;
        for (QWidget* w : mFunctions::loadedForms())
            if (mFunctions::formName(w) == QStringLiteral("frmRicercaDettaglio"))
                out << w;
        return out;
    };
    // The empty text stands for the list before any search, and the date for a short list with
    // free space below it.
    for (const char* from : {"", "01/12/2025"}) {
        if (*from) {
            at<QLineEdit>("dtpDa")->setText(QString::fromLatin1(from));
            search();
            ASSERT_GT(list->Rows(), 0);
            // The last row has to end above the point clicked, or the double click would land on a
            // draw.
            ASSERT_LT(view->visualRect(view->grid()->index(list->Rows() - 1, 2)).bottom(), bottom.y());
            view->clearSelection();
        }
        // Nothing may be picked, since a double click that fell back on the selected row would
        // open its window.
        ASSERT_EQ(list->SelectedRow(), 0);
        boxes.shown.clear();
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, bottom);
        EXPECT_EQ(boxes.lines(), QStringList()) << from;
        EXPECT_TRUE(details().isEmpty()) << from;
    }

    click(at<QCheckBox>("chkFilter"));
    QTest::keyClicks(at<QLineEdit>("txtNumeri"), QStringLiteral("10"));
    at<QLineEdit>("dtpDa")->setText(QStringLiteral("01/01/2025"));
    search();
    ASSERT_GT(list->Rows(), 1);
    const QDate date = list->cell(1, 4).value().toDate();
    // Two columns of the same row: the second double click must find the window already open for
    // that date, so one is counted.
    emit list->DblClick(1, 3);
    emit list->DblClick(1, 2);
    ASSERT_EQ(details().size(), 1);
    QWidget* detail = details().front();
    // The date is the window's tag, which tells one draw's window from another's.
    EXPECT_EQ(mFunctions::formTag(detail), dateText(date));
    EXPECT_EQ(detail->windowTitle(), QStringLiteral("Concorso N° %1 del: ").arg(list->cell(1, 2).value().toInt()) +
                                         dateText(date));
    EXPECT_TRUE(part<QCheckBox>(detail, "chkOnTop")->isChecked());
    // The searched number is marked on every wheel where it came out.
    ui::GridModel* grid = part<ctlGridNum>(detail, "ctlGridNum")->grid()->grid();
    int greens = 0;
    for (const Row& r : archiveRows()) {
        if (r.date != date)
            continue;
        // Goes through the eleven grid rows and takes the one whose first column names the wheel,
        // so the check does not depend on their order.
        for (int g = 1; g <= 11; ++g) {
            if (grid->cellText(g, 1) != r.wheel)
                continue;
            for (int i = 0; i < 5; ++i) {
                EXPECT_EQ(grid->cellText(g, i + 2), QString::number(r.numbers[size_t(i)]));
                if (r.numbers[size_t(i)] == 10) {
                    EXPECT_EQ(grid->cellBackColor(g, i + 2), 0x00C000);
                    ++greens;
                }
            }
        }
    }
    // At least one mark must have been seen. The draw was found by searching for 10, so it holds
    // one.
    EXPECT_GT(greens, 0);
    // The picture of the detail window, beside the search window's.
    const QString dir = QStringLiteral(RUVELLO_BIN_DIR "/../gallery");
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(detail->grab().toImage().save(dir + QStringLiteral("/frmRicercaDettaglio.png")));

    // Another date opens its own window; the close button closes every one of them.
    emit list->DblClick(2, 3);
    // Row 2 has another date, so it adds a window and leaves the first one open.
    EXPECT_EQ(details().size(), 2);
    emit at<isButton>("cmdDetailFormsClose")->Click();
    windowtest::flushDeletes();
    EXPECT_TRUE(details().isEmpty());
    // The button closes the detail windows and must spare the window it sits on.
    EXPECT_TRUE(window);
}

// A date double-clicked in the list opens its detail window in front, with the keyboard: Esc then
// closes the detail window, and the search window stays with its results.
TEST_F(ArchiveSearch, ADoubleClickedDateOpensItsDetailActiveAndEscClosesIt)
{
    ASSERT_TRUE(open());
    // The search window is made active first, so that the detail window has to take the activation
    // from it.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    at<QLineEdit>("dtpDa")->setText(QStringLiteral("01/01/2025"));
    search();
    ctlList* list = at<ctlList>("listDate");
    ASSERT_GT(list->Rows(), 1);
    // Noted before the double click, to show at the end that closing the detail window did not
    // touch the results.
    const int rows = list->Rows();
    ui::GridView* grid = list->grid();
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->grid()->index(0, 2)).center());
    // Weak, as Esc destroys the window it points to.
    QPointer<QWidget> detail;
    for (QWidget* w : mFunctions::loadedForms())
        if (mFunctions::formName(w) == QStringLiteral("frmRicercaDettaglio"))
            detail = w;
    windowtest::expectInFrontAndClosedByEsc(detail, window.data());
    ASSERT_TRUE(window);
    EXPECT_EQ(list->Rows(), rows);
}

// Another program holds the archive whole while a click reads it: one box says why, and the
// list, the draw shown, the filters and the report stay as they were; once the archive is free,
// the same click does its work.
TEST_F(ArchiveSearch, AClickWhoseReadIsRefusedSaysWhyAndLeavesTheWindowAsItWas)
{
    ASSERT_TRUE(open());
    // Takes the list's row number, which counts from 1, and scrolls there first so that the click
    // falls inside the viewport.
    const auto clickRow = [&](int row) {
        ctlList* list = at<ctlList>("listDate");
        const QModelIndex index = list->grid()->grid()->index(row - 1, 2);
        list->grid()->scrollTo(index);
        QTest::mouseClick(list->grid()->viewport(), Qt::LeftButton, {}, list->grid()->visualRect(index).center());
    };
    // Everything a click could disturb, in one list: the filters, the captions, the draw's fields,
    // the report, the listed dates and the 55 cells of the number grid, 11 wheels by 5 numbers.
    const auto shown = [&] {
        QStringList out{at<QLineEdit>("dtpDa")->text(), at<QLineEdit>("dtpA")->text(), at<Caption>("capDate")->caption(),
                        at<QLineEdit>("txtNumeri")->text(), at<QLineEdit>("dtEstrazione")->text(),
                        at<QLineEdit>("txtConcorsoNum")->text(), at<Caption>("capEstrData")->caption(), window->reportText()};
        for (const QDate& d : listedDates())
            out << d.toString(Qt::ISODate);
        auto* grid = at<ctlGridNum>("ctlGridNum");
        for (int r = 1; r <= 11; ++r)
            for (int c = 2; c <= 6; ++c)
                out << grid->GetCellText(r, c);
        return out;
    };
    // Brings each case to the same start: one number searched, a report written and the first draw
    // picked, so that there is something to lose in each part compared.
    const auto searchNumber10 = [&] {
        emit at<isButton>("cmdReimposta")->Click();
        click(at<QCheckBox>("chkFilter"));
        QTest::keyClicks(at<QLineEdit>("txtNumeri"), QStringLiteral("10"));
        at<QLineEdit>("dtpDa")->setText(QStringLiteral("01/06/2025"));
        search();
        clickRow(1);
    };
    // Each case has its preparation and its click. The click part calls `hold` itself, just before
    // the action under test, so that the preparation reads a free archive.
    windowtest::expectHeldClicksSayWhyAndChangeNothing(
        boxes, archive->path(),
        {
            {"a draw picked in the list", searchNumber10,
             [&](const auto& hold) {
                 hold();
                 clickRow(2);
             }},
            {"Reimposta", searchNumber10,
             [&](const auto& hold) {
                 hold();
                 emit at<isButton>("cmdReimposta")->Click();
             }},
            {"the period of the whole archive", searchNumber10,
             [&](const auto& hold) {
                 auto* period = at<QComboBox>("cmbElapsedTime");
                 // The choice is set before the archive is held, and the signal a user's choice
                 // would send is sent after it, so the read that the signal starts is the one
                 // refused.
                 period->setCurrentIndex(0);
                 hold();
                 emit period->activated(0);
             }},
        },
        shown);
}

TEST_F(ArchiveSearch, TheWholeArchiveRefusedSaysWhyAndKeepsThePeriod)
{
    ASSERT_TRUE(open());
    windowtest::expectWholeArchiveHeldKeepsTheDates(boxes, archive->path(), window, 0,
                                                    [&] { window->cmbElapsedTime_Click(); });
}

TEST_F(ArchiveSearch, AFirstDrawPickedRefusedShowsNothingEvenWhenTheFocusComesBack)
{
    ASSERT_TRUE(open());
    ctlList* list = drawsFromNovember2025();
    // More than three rows, so that the row numbers given below exist in the list.
    ASSERT_GT(list->Rows(), 3);
    windowtest::expectARefusedFirstPickLoadsNothing(boxes, archive->path(), list->grid(), 3, 3, [&] { return drawShown(); });
}

// A draw shown, then another picked while another program holds the archive: the list goes back
// to the draw shown, which stays.
TEST_F(ArchiveSearch, APickRefusedAwayFromTheDrawShownPutsTheListBackOnIt)
{
    ASSERT_TRUE(open());
    ctlList* list = drawsFromNovember2025();
    // Rows 2 and 3 must both exist: one is shown first and the other is the move refused.
    ASSERT_GT(list->Rows(), 3);
    windowtest::expectARefusedMoveKeepsTheLoadedRow(boxes, archive->path(), list->grid(), 2, 3, [&] { return drawShown(); });
}

// The draws of December 2025 listed, none picked: End and Ctrl+End reach the last row and show its
// draw, Home the first.
TEST_F(ArchiveSearch, EndWithNothingPickedShowsTheLastDrawListed)
{
    ASSERT_TRUE(open());
    // `last` says which end of the list the key must reach. Ctrl must make no difference to End.
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool last;
    } keys[] = {
        {"End", Qt::Key_End, {}, true},
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, true},
        {"Home", Qt::Key_Home, {}, false},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.what);
        at<QLineEdit>("dtpDa")->setText(QStringLiteral("01/12/2025"));
        // With the focus in the filters the list has no current row given to it by the keyboard
        // before the key under test.
        at<QLineEdit>("dtpDa")->setFocus(); // the search is asked for from the filters
        search();
        ctlList* list = at<ctlList>("listDate");
        // A fixed count for the period, so that the dates compared at the end really are the first
        // and last of this list.
        ASSERT_EQ(list->Rows(), 17);
        // The new search must drop the row picked in the pass before, or the key would start from
        // there.
        ASSERT_EQ(list->grid()->selectionCount(), 0);
        list->grid()->setFocus();
        QTest::keyClick(list->grid(), k.key, k.mods);
        const int row = k.last ? list->Rows() : 1;
        EXPECT_EQ(list->SelectedRow(), row);
        // The current row must agree with the selected one: the view counts from 0 and the list
        // from 1.
        EXPECT_EQ(list->grid()->currentIndex().row() + 1, row);
        EXPECT_EQ(at<QLineEdit>("dtEstrazione")->text(), dateText(list->cell(row, 4).value().toDate()));
        // The list runs newest first, so its last row is the oldest draw, 2 December, and its
        // first is that of 30 December.
        EXPECT_EQ(at<QLineEdit>("dtEstrazione")->text(), k.last ? QStringLiteral("02/12/2025") : QStringLiteral("30/12/2025"));
    }
}
