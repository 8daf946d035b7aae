// The generators of the number systems window: integral systems, number replacement, systems
// from the most frequent and the most late numbers (through the picker), the probability text.
#include "fSistemiTestSupport.h"
#include "AccessibleScope.h"
#include "ArchiveText.h"
#include "HookScopes.h"
#include "components/cSistemi.h"

#include <QDir>
#include <cmath>
#include <map>
#include <set>

using namespace systemstest;
using windowtest::part;

namespace {

class Generators : public SystemsWindowTest {};

// A ranking fixture. On BA 11 comes out four times and 1 three times; on CA 11 twice; every
// other number once. So the frequency ranking reads 11 (4), 1 (3), 11 again (2, from CA), then
// one number seen once. The lateness ranking on BA alone reads 20 (3), 21 (2), 1 (1).
const char* const kRanking =
    "INSERT INTO storico (concorsoNumero,dtEstr,ruota,estr1,estr2,estr3,estr4,estr5) VALUES "
    "(1,'2024-01-02','BA',11,1,20,30,40),(1,'2024-01-02','CA',11,60,61,62,63),"
    "(2,'2024-01-04','BA',11,1,21,31,41),(2,'2024-01-04','CA',11,64,65,66,67),"
    "(3,'2024-01-06','BA',11,1,22,32,42),"
    "(4,'2024-01-09','BA',11,50,23,33,43);";

class Rankings : public SystemsWindowTest {
protected:
    // The draws are added to the systems script because these tests need both a system to load and
    // an archive to rank.
    Rankings() : SystemsWindowTest(std::string(kSystems) + kRanking) {}
};

// Picks the wheels of `aliases` and presses OK.
void chooseWheels(fRuoteSelection* picker, const std::set<QString>& aliases)
{
    // Sets each item on or off, since the picker opens with all wheels selected. The items' texts
    // are turned into aliases such as BA before the comparison; an alias that matches no item
    // simply selects nothing.
    auto* list = part<QListWidget>(picker, "lstRuote");
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(aliases.count(mFuncApp::GetRuotaAlias(list->item(i)->text())) > 0);
}

// Binomial coefficient, used to work out the expected chances apart from the window's own code.
// Multiplying before dividing keeps each step whole: choose(5, 2) goes 1, then 1*4/1 = 4, then
// 4*5/2 = 10. A k outside 0..n gives 0, and k = 0 gives 1.
double choose(int n, int k)
{
    if (k < 0 || k > n)
        return 0;
    double c = 1;
    for (int i = 1; i <= k; ++i)
        c = c * (n - k + i) / i;
    return c;
}

} // namespace

TEST_F(Generators, IntegralSystemsAndTheirWarnings)
{
    // Asserted, not just expected, because the lookups below need the open window.
    ASSERT_TRUE(open());
    auto* columns = at<QLineEdit>("txtNColonne");
    auto* numbers = at<ctlNumSel>("ctlNumbers");
    auto* caption = at<Caption>("capNCombiFound");

    // Ten numbers in three columns make 10*9*8/6 = 120 lines, in ascending order.
    numbers->SetNumbersFromStr(QStringLiteral("1,2,3,4,5,6,7,8,9,10"));
    columns->setText(QStringLiteral("3"));
    emit at<isButton>("cmdSisIntegrale")->Click();
    const QStringList lines = window->combiText().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 120);
    EXPECT_EQ(lines.front(), QStringLiteral("1,2,3"));
    EXPECT_EQ(lines[1], QStringLiteral("1,2,4"));
    EXPECT_EQ(lines.back(), QStringLiteral("8,9,10"));
    // A set drops duplicates, so a size of 120 proves that no combination comes twice.
    EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()).size(), 120);
    EXPECT_EQ(caption->caption(), QStringLiteral("120 combinazioni."));

    // The upper edge: as many columns as numbers leaves exactly one combination. Its text then
    // serves as the marker that the refusals below must not touch.
    columns->setText(QStringLiteral("10"));
    emit at<isButton>("cmdSisIntegrale")->Click();
    EXPECT_EQ(window->combiText(), QStringLiteral("1,2,3,4,5,6,7,8,9,10"));
    EXPECT_EQ(caption->caption(), QStringLiteral("1 combinazioni."));

    boxes.shown.clear();
    // 20 numbers in 5 columns would make 15504 lines. The count alone is enough to refuse, so the
    // caption changes while the previous text stays.
    numbers->SetNumbersFromStr(QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20"));
    columns->setText(QStringLiteral("5"));
    emit at<isButton>("cmdSisIntegrale")->Click();
    EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("warning|Sono state trovate 15504 possibili.\r\nE' altamente "
                                                        "improbabile giocare 15504 schedine!\r\n\r\nLa ricerca non è "
                                                        "applicabile.")});
    EXPECT_EQ(caption->caption(), QStringLiteral("Ricerca non applicabile!"));
    EXPECT_EQ(window->combiText(), QStringLiteral("1,2,3,4,5,6,7,8,9,10")) << "the text stays";

    struct Case {
        const char* board;
        const char* columns;
        QString message;
    };
    // Each row is refused before anything is generated. An empty column field counts as 0 and gets
    // the same warning, and more columns than numbers has a warning of its own.
    const Case cases[] = {
        {"", "3", QStringLiteral("warning|Per poter creare il sistema è necessario selezionare i numeri.")},
        {"1,2,3", "4",
         QStringLiteral("warning|Il numero di colonne è superiore alla quantità di numeri selezionati!\r\nSelezionare "
                        "meno numeri o modificare il numero delle colonne ('N. Colonne').")},
        {"1,2,3", "0", QStringLiteral("warning|Il campo 'N.Colonne' deve essere >0")},
        {"1,2,3", "", QStringLiteral("warning|Il campo 'N.Colonne' deve essere >0")},
    };
    for (const Case& c : cases) {
        numbers->SetNumbersFromStr(QString::fromLatin1(c.board));
        columns->setText(QString::fromLatin1(c.columns));
        boxes.shown.clear();
        emit at<isButton>("cmdSisIntegrale")->Click();
        EXPECT_EQ(boxes.lines(), QStringList{c.message}) << c.board << " / " << c.columns;
        EXPECT_EQ(window->combiText(), QStringLiteral("1,2,3,4,5,6,7,8,9,10"));
    }

    // 20 numbers in 13 columns: the library cannot count them; an error, never a wiped text.
    numbers->SetNumbersFromStr(QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20"));
    columns->setText(QStringLiteral("13"));
    boxes.shown.clear();
    emit at<isButton>("cmdSisIntegrale")->Click();
    ASSERT_EQ(boxes.count(), 1u);
    // The kind is checked apart from the text, because this case ends in an error box naming the
    // handler, not in the warning that 15504 lines gave.
    EXPECT_EQ(boxes.shown[0].kind, rt::BoxKind::Error);
    EXPECT_TRUE(boxes.text(0).contains(QStringLiteral("fSistemi.cmdSisIntegrale_Click()")));
    EXPECT_EQ(window->combiText(), QStringLiteral("1,2,3,4,5,6,7,8,9,10"));
}

TEST_F(Generators, NumbersAreReplacedBySize)
{
    ASSERT_TRUE(open());
    // The lines go in with a bare \n, but combiText() gives them back joined by \r\n, which is
    // what the expectations below use.
    setCombi(QStringLiteral("1,2,3\n2,3,4\n1,4"));
    auto* board = at<ctlNumSel>("ctlNumbers");
    for (int n : {80, 10, 40, 20})
        windowtest::click(board->cellOf(n));
    EXPECT_EQ(at<QLineEdit>("txtNumeri")->text(), QStringLiteral("10,20,40,80"));
    emit at<isButton>("cmdConvertiNumeriSis")->Click();
    EXPECT_EQ(window->combiText(), QStringLiteral("10,20,40\r\n20,40,80\r\n10,80"));

    // A second click takes 80 off the board, leaving three numbers against the four distinct ones
    // in the text. The counts must match, so nothing is replaced.
    windowtest::click(board->cellOf(80));
    boxes.shown.clear();
    emit at<isButton>("cmdConvertiNumeriSis")->Click();
    EXPECT_EQ(boxes.lines(),
              QStringList{QStringLiteral("warning|Numeri selezionati: 3, numeri nelle combinazioni: 4\r\nLa quantità di "
                                         "numeri selezionati deve corrispondere alla quantità di numeri presenti nelle "
                                         "combinazioni!")});
    EXPECT_EQ(window->combiText(), QStringLiteral("10,20,40\r\n20,40,80\r\n10,80"));
}

TEST_F(Generators, TheProbabilityTextForOneToElevenWheels)
{
    ASSERT_TRUE(open());
    load(2); // 5 numbers, guarantee 2
    const QString text = at<QPlainTextEdit>("txtStatistiche")->toPlainText();
    const QStringList lines = text.split(u'\n');
    // A heading, an empty line and eleven wheel lines, so lines[r + 1] exists for each r up to 11.
    ASSERT_GE(lines.size(), 13);
    EXPECT_EQ(lines[0], QStringLiteral("Probabilità teorica di uscita giocando: 5 numeri, 3 schedine da 3 colonne con "
                                       "garanzia 2"));
    EXPECT_EQ(lines[1], QString());
    // Independent: at least 2 of 5 numbers among the 5 drawn of 90, on at least one of r wheels.
    const double none = (choose(5, 0) * choose(85, 5) + choose(5, 1) * choose(85, 4)) / choose(90, 5);
    // One wheel misses when it draws none or one of the five numbers, and r wheels all miss with
    // that chance to the power r. Here one wheel misses with about 0.9767, giving roughly 2.33 %
    // for one wheel and 4.60 % for two.
    for (int r = 1; r <= 11; ++r) {
        const QString line = lines[r + 1];
        const QString head = QStringLiteral("su ") + QString::number(r) +
                             (r == 1 ? QStringLiteral(" ruota)=> ") : QStringLiteral(" ruote)=> "));
        ASSERT_TRUE(line.startsWith(head)) << line.toStdString();
        ASSERT_TRUE(line.endsWith(QStringLiteral(" %"))) << line.toStdString();
        // Cuts off the head and the two closing characters, the space and the percent sign,
        // leaving only the number.
        const QString value = line.mid(head.size()).chopped(2);
        const double expected = 100 * (1 - std::pow(none, r));
        EXPECT_NEAR(QString(value).replace(u',', u'.').toDouble(), expected, 1e-9) << r;
    }
    EXPECT_TRUE(lines[2].contains(u',')) << "decimal comma";
}

TEST_F(Rankings, MostFrequentNumbersSkipARepeatAndRunOut)
{
    // The main window has to be on screen before the generator runs, since its topmost state is
    // compared during and after the picker.
    loadMain();
    main->show();
    ASSERT_TRUE(open());
    load(1); // 4 numbers over three lines
    setCombi(QStringLiteral("1,2,3\n2,3,4\n1,3,4")); // keep the system, 4 numbers
    // Starts true so that a step that never ran fails the check below instead of passing
    // unnoticed.
    bool topmostDuring = true;
    // The step is registered before the button is pressed, because the press does not return until
    // the picker has been closed.
    onPicker([&](fRuoteSelection* picker) {
        topmostDuring = topmost(main);
        chooseWheels(picker, {QStringLiteral("BA"), QStringLiteral("CA")});
        emit part<isButton>(picker, "cmdOK")->Click();
    });
    boxes.shown.clear();
    emit at<isButton>("cmdSisFrequenti")->Click();
    EXPECT_FALSE(topmostDuring);
    EXPECT_TRUE(topmost(main)) << "restored from the On Top switch";
    ASSERT_EQ(boxes.count(), 1u);
    // The system needs four numbers, but the ranking offers 11, then 1, then 11 again, which is
    // passed over, then one number seen once. That makes three, the maximum the box names.
    EXPECT_EQ(boxes.text(0),
              QStringLiteral("In base alle ruote selezionate, è possibile utilizzare un sistema avente al massimo 3 "
                             "numeri.\r\nSi consiglia di:\r\n1) Selezionare un altro sistema\r\n2) Selezionare PIU' "
                             "ruote\r\n3) Estendere il range nelle date\r\n4) Aggiungere manualmente i numeri mancanti"));
    // The shortage still puts the three numbers on the board. Many numbers share the count of one,
    // so the third is not checked by value.
    const QStringList found = board().split(u',');
    ASSERT_EQ(found.size(), 3);
    EXPECT_TRUE(found.contains(QStringLiteral("1")) && found.contains(QStringLiteral("11")));
    EXPECT_EQ(window->combiText(), QStringLiteral("1,2,3\r\n2,3,4\r\n1,3,4")) << "combinations untouched";

    // Three numbers: 11, 1, then (11 again passed over) one number seen once.
    setCombi(QStringLiteral("1,2\n2,3"));
    onPicker([&](fRuoteSelection* picker) {
        chooseWheels(picker, {QStringLiteral("BA"), QStringLiteral("CA")});
        emit part<isButton>(picker, "cmdOK")->Click();
    });
    boxes.shown.clear();
    emit at<isButton>("cmdSisFrequenti")->Click();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.lines().join(u'\n').toStdString();
    const QStringList three = board().split(u',');
    ASSERT_EQ(three.size(), 3);
    // With 1 and 11 taken out, what remains is the number chosen among those drawn once.
    QStringList others = three;
    others.removeAll(QStringLiteral("1"));
    others.removeAll(QStringLiteral("11"));
    ASSERT_EQ(others.size(), 1);
    const int once = others.front().toInt();
    int seen = 0;
    // The six draws of kRanking written out again. Each row is split before the search so that
    // whole numbers are compared and 1 is not found inside 11.
    for (const char* row : {"11,1,20,30,40", "11,60,61,62,63", "11,1,21,31,41", "11,64,65,66,67", "11,1,22,32,42",
                            "11,50,23,33,43"})
        seen += QString::fromLatin1(row).split(u',').contains(QString::number(once)) ? 1 : 0;
    EXPECT_EQ(seen, 1);
    // Sizes pair up: the smallest old number gets the smallest new one.
    const QList<int> sorted = [&] {
        QList<int> v;
        for (const QString& s : three)
            v << s.toInt();
        std::sort(v.begin(), v.end());
        return v;
    }();
    EXPECT_EQ(window->combiText(), QStringLiteral("%1,%2\r\n%2,%3").arg(sorted[0]).arg(sorted[1]).arg(sorted[2]));
}

TEST_F(Rankings, MostLateNumbersOnOneWheelAndTheirShortage)
{
    ASSERT_TRUE(open());
    // Three distinct numbers are wanted. On BA, 20 was last drawn three draws ago, 21 two and 1
    // one, and a single number is taken for each lateness. By size 5, 6, 7 become 1, 20, 21.
    setCombi(QStringLiteral("5,6\n6,7"));
    onPicker([&](fRuoteSelection* picker) {
        chooseWheels(picker, {QStringLiteral("BA")});
        emit part<isButton>(picker, "cmdOK")->Click();
    });
    {
        // Opened before the press so that it catches what is announced while the generator runs;
        // the inner block ends the listening before the second half.
        testsupport::AccessibleScope heard;
        emit at<isButton>("cmdSisRitardatari")->Click();
        EXPECT_EQ(board(), QStringLiteral("1,20,21"));
        EXPECT_EQ(window->combiText(), QStringLiteral("1,20\r\n20,21"));
        // The numbers the ranking gave are heard, as the board's count and the field show them.
        QStringList told;
        // Other objects may appear during the press as well, so only those with the notification
        // role are collected. The whole result must come as one message, not one for each number.
        for (const auto& e : heard.of(QAccessible::ObjectShow))
            if (e.role == QAccessible::Notification)
                told << e.name;
        EXPECT_EQ(told, QStringList{QStringLiteral("Numeri Selezionati: 3\n1,20,21")});
    }

    // Four distinct numbers are wanted, but BA offers only three lateness values above zero: 11
    // came out in the latest draw and does not count.
    setCombi(QStringLiteral("1,2\n3,4"));
    onPicker([&](fRuoteSelection* picker) {
        chooseWheels(picker, {QStringLiteral("BA")});
        emit part<isButton>(picker, "cmdOK")->Click();
    });
    boxes.shown.clear();
    emit at<isButton>("cmdSisRitardatari")->Click();
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(boxes.text(0).contains(QStringLiteral("al massimo 3 numeri.")));
    // The advice is the reverse of the frequency one: here fewer wheels are suggested, there more.
    EXPECT_TRUE(boxes.text(0).contains(QStringLiteral("\r\n2) Selezionare MENO ruote\r\n")));
    EXPECT_EQ(window->combiText(), QStringLiteral("1,2\r\n3,4"));
}

// The wheel picker opened while another program holds the archive: it cannot read its wheels and
// dates, so it does not open; one box says why and the window is as it was. Once the file is free
// the same press opens it whole.
TEST_F(Rankings, APickerThatCannotReadItsWheelsDoesNotOpen)
{
    ASSERT_TRUE(open());
    setCombi(QStringLiteral("5,6\n6,7"));
    // The step writes to these by reference, so the test can tell whether a picker opened at all
    // and how many wheels it listed.
    int pickers = 0, wheels = 0;
    bool free = false;
    // One picker step for both presses: a picker opened under the hold is cancelled.
    const auto step = [&](fRuoteSelection* picker) {
        ++pickers;
        if (!free) {
            emit part<isButton>(picker, "cmdCancel")->Click();
            return;
        }
        wheels = part<QListWidget>(picker, "lstRuote")->count();
        chooseWheels(picker, {QStringLiteral("BA")});
        emit part<isButton>(picker, "cmdOK")->Click();
    };
    onPicker(step);
    boxes.shown.clear();
    {
        // The lock lasts only for this block and is released before the second press. Without the
        // held() check, a lock that was never obtained would make the test prove nothing.
        testsupport::DbLock held(fixture->path(), testsupport::DbLock::Kind::Exclusive);
        ASSERT_TRUE(held.held());
        emit at<isButton>("cmdSisRitardatari")->Click();
    }
    EXPECT_EQ(pickers, 0);
    ASSERT_EQ(boxes.count(), 1u) << boxes.lines().join(u'\n').toStdString();
    EXPECT_TRUE(boxes.text(0).endsWith(QStringLiteral("\r\nUn altro programma sta usando l'archivio: riprovare più tardi.")))
        << boxes.text(0).toStdString();
    EXPECT_EQ(window->combiText(), QStringLiteral("5,6\r\n6,7"));
    EXPECT_EQ(board(), QString());
    QApplication::processEvents(); // the user's next action

    boxes.shown.clear();
    free = true;
    // If no picker opened, the step registered before the hold is still waiting and serves the
    // next press. It is registered again only when a picker has already used it up.
    if (pickers > 0)
        onPicker(step);
    emit at<isButton>("cmdSisRitardatari")->Click();
    EXPECT_GT(wheels, 0);
    EXPECT_EQ(boxes.lines(), QStringList());
    EXPECT_EQ(board(), QStringLiteral("1,20,21"));
}

TEST_F(Rankings, NoSystemGivesTheExampleAndEveryCancelLeavesAllAsItWasWithTopmostBack)
{
    loadMain();
    main->show();
    ASSERT_TRUE(open());
    boxes.shown.clear();
    emit at<isButton>("cmdSisFrequenti")->Click();
    EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral(
                                 "warning|Selezionare un sistema o comporre manualmente un sistema di combinazioni.\r\n"
                                 "(ES: 1,2,3 <invio> 2,3,4 <invio> 1,3,4 <invio>)\r\n1,2,3\r\n2,3,4\r\n1,3,4")});
    EXPECT_EQ(window->combiText(), QStringLiteral("1,2,3\r\n2,3,4\r\n1,3,4"));
    // The example is left fully selected, ready to be typed over: three lines of five characters
    // and two line breaks make 17.
    EXPECT_EQ(at<QPlainTextEdit>("txtCombiRes")->textCursor().selectedText().size(), 17);
    EXPECT_TRUE(topmost(main));

    // Run with the switch on and off, to show that the main window returns to what the switch says
    // and is not simply forced to the top.
    for (bool onTop : {true, false}) {
        auto* box = part<QCheckBox>(main, "chkOnTop");
        if (box->isChecked() != onTop)
            box->click();
        for (const CancelWay& way : cancelWays()) {
            at<QLineEdit>("txtDescrizione")->setFocus(); // no check of the combinations on the way
            // Numbers that do not occur in the combinations, so a board refilled from the text
            // would be noticed.
            at<ctlNumSel>("ctlNumbers")->SetNumbersFromStr(QStringLiteral("7,8,9"));
            bool during = true;
            onPicker([&](fRuoteSelection* p) {
                during = topmost(main);
                way.cancel(p);
            });
            boxes.shown.clear();
            // A way whose name starts with E goes through the late numbers and the others through
            // the frequent ones, so both buttons are covered without another loop.
            emit at<isButton>(way.how[0] == 'E' ? "cmdSisRitardatari" : "cmdSisFrequenti")->Click();
            EXPECT_FALSE(during) << way.how;
            EXPECT_EQ(topmost(main), onTop) << way.how;
            EXPECT_TRUE(boxes.shown.empty()) << way.how;
            EXPECT_EQ(board(), QStringLiteral("7,8,9")) << way.how;
            EXPECT_EQ(window->combiText(), QStringLiteral("1,2,3\r\n2,3,4\r\n1,3,4")) << way.how;
        }
    }
}

// Another program holds the archive whole once the wheels are picked: the generator says why in
// one box, and the board and the combinations stay as they were; once the archive is free, the
// same click gives the numbers.
TEST_F(Rankings, AGeneratorWhoseRankingIsRefusedSaysWhyAndLeavesTheBoardAsItWas)
{
    ASSERT_TRUE(open());
    // The hold is taken inside the picker step, after the wheels are chosen and before OK. Taken
    // earlier, it would stop the picker from opening, and the ranking itself would never be
    // refused.
    const auto generate = [&](const char* button, const std::function<void()>& hold) {
        onPicker([=](fRuoteSelection* picker) {
            chooseWheels(picker, {QStringLiteral("BA")});
            hold();
            emit part<isButton>(picker, "cmdOK")->Click();
        });
        emit at<isButton>(button)->Click();
    };
    // Gives each click the same known start, with a board and a text that the ranking on BA would
    // visibly change.
    const auto arrange = [&] {
        at<ctlNumSel>("ctlNumbers")->SetNumbersFromStr(QStringLiteral("5,6,7"));
        setCombi(QStringLiteral("5,6\n6,7"));
    };
    windowtest::expectHeldClicksSayWhyAndChangeNothing(
        boxes, fixture->path(),
        {
            {"Sistema da frequenti", arrange, [&](const auto& hold) { generate("cmdSisFrequenti", hold); }},
            {"Sistema da ritardatari", arrange, [&](const auto& hold) { generate("cmdSisRitardatari", hold); }},
        },
        [&] { return QStringList{board(), window->combiText()}; });
}

namespace {

// The systems window on a copy of the shipped database, checked against the archive text.
class OnTheArchive : public SystemsWindowTest {
protected:
    OnTheArchive() : SystemsWindowTest({}, true) {}
    // The listed shipped system of v numbers, k per ticket, guarantee t.
    qint32 shipped(int v, int k, int t)
    {
        // Rows count from 1; columns 4, 6 and 8 hold the quantity of numbers, the columns per
        // ticket and the guarantee as text. If no row matches, 0 is returned.
        ctlList* list = at<ctlList>("lstSistemi");
        for (int r = 1; r <= list->Rows(); ++r)
            if (list->cell(r, 4).text() == QString::number(v) && list->cell(r, 6).text() == QString::number(k) &&
                list->cell(r, 8).text() == QString::number(t))
                return list->RowItemData(r);
        return 0;
    }
    // Runs a generator with the picker set to one wheel and a period.
    void generate(const char* buttonName, const QString& wheel, const QString& from, const QString& to)
    {
        // The step captures by value because it runs later, from inside the button press. The
        // dates overwrite the whole archive range that the picker fills in by itself.
        onPicker([=](fRuoteSelection* p) {
            chooseWheels(p, {wheel});
            part<QLineEdit>(p, "dtpDa")->setText(from);
            part<QLineEdit>(p, "dtpA")->setText(to);
            emit part<isButton>(p, "cmdOK")->Click();
        });
        emit at<isButton>(buttonName)->Click();
    }
    // The counts of the board's numbers, highest first.
    static std::vector<int> valuesOf(const QString& board, const std::map<int, int>& value)
    {
        // A number without a count becomes -1. As topDistinct() returns only positive values, a
        // stray number or an empty board can never match it.
        std::vector<int> out;
        for (const QString& n : board.split(u','))
            out.push_back(value.count(n.toInt()) ? value.at(n.toInt()) : -1);
        std::sort(out.rbegin(), out.rend());
        return out;
    }
    // The n highest distinct positive values.
    static std::vector<int> topDistinct(const std::map<int, int>& value, size_t n)
    {
        // The generators take one number for each distinct value, and which of several tied
        // numbers they take is open. So the tests compare values: counts of 4, 3, 1, 1 with n = 3
        // give 4, 3, 1.
        std::set<int, std::greater<int>> distinct;
        for (const auto& [number, v] : value)
            if (v > 0)
                distinct.insert(v);
        std::vector<int> out(distinct.begin(), distinct.end());
        // Limited to what exists, because resize() would otherwise pad the list with zeros.
        out.resize(std::min(n, out.size()));
        return out;
    }
};

} // namespace

TEST_F(OnTheArchive, AShippedSystemLoadsWithItsNumbersAndGuarantee)
{
    ASSERT_TRUE(open());
    EXPECT_EQ(at<ctlList>("lstSistemi")->Rows(), 75);
    const qint32 id = shipped(10, 4, 3);
    ASSERT_GT(id, 0);
    load(id);
    EXPECT_EQ(board(), QStringLiteral("1,2,3,4,5,6,7,8,9,10"));
    const QStringList lines = window->combiText().split(QStringLiteral("\r\n"));
    // The number of lines, the field and the caption must agree, so a line lost while loading
    // would show up here.
    EXPECT_EQ(QString::number(lines.size()), at<QLineEdit>("txtNGiocate")->text());
    EXPECT_EQ(at<Caption>("capNCombiFound")->caption(), QString::number(lines.size()) + QStringLiteral(" combinazioni / giocate"));
    // Every terno of the ten numbers lies in one ticket.
    std::vector<std::set<int>> tickets;
    for (const QString& l : lines) {
        std::set<int> t;
        for (const QString& n : l.split(u','))
            t.insert(n.toInt());
        EXPECT_EQ(t.size(), 4u);
        tickets.push_back(t);
    }
    // Ascending loops visit each of the 120 triples once. A ticket of four numbers covers four of
    // them, so no fewer than 30 tickets could pass.
    for (int a = 1; a <= 10; ++a)
        for (int b = a + 1; b <= 10; ++b)
            for (int c = b + 1; c <= 10; ++c)
                EXPECT_TRUE(std::any_of(tickets.begin(), tickets.end(), [&](const std::set<int>& t) {
                    return t.count(a) && t.count(b) && t.count(c);
                })) << a << "," << b << "," << c;
}

TEST_F(OnTheArchive, MostFrequentAndMostLateNumbersMatchTheArchiveText)
{
    ASSERT_TRUE(open());
    const QDate from(2020, 1, 1), to(2024, 12, 31);
    std::map<int, int> frequency;
    // Rows whose first number is 0 are skipped; counted, they would make 0 look like a frequent
    // number. Both ends of the period are included.
    for (const auto& r : testsupport::archiveRows())
        if (r.wheel == QLatin1String("NA") && r.date >= from && r.date <= to && r.numbers[0] > 0)
            for (int n : r.numbers)
                ++frequency[n];
    load(shipped(6, 3, 2));
    generate("cmdSisFrequenti", QStringLiteral("NA"), QStringLiteral("01/01/2020"), QStringLiteral("31/12/2024"));
    EXPECT_TRUE(boxes.shown.empty()) << boxes.lines().join(u'\n').toStdString();
    // Values are compared, not numbers, so a tie resolved another way still passes.
    EXPECT_EQ(valuesOf(board(), frequency), topDistinct(frequency, 6));
    EXPECT_EQ(window->combiText().split(QStringLiteral("\r\n")).size(), 6);
    // The distinct numbers of the new text must be those on the board, which shows that no number
    // of the old system was left behind.
    EXPECT_EQ(cSistemi().GetCombiNumbers(window->combiText()), board());

    // Lateness on one wheel over the whole archive: draws since the number's last outing.
    std::map<int, int> lateness;
    int drawn = 0;
    const auto& rows = testsupport::archiveRows();
    // Walks from the newest row back, so the rows of this wheel must be in date order. emplace()
    // keeps the first entry, the latest outing: a number in the newest draw gets 0, one last seen
    // three draws before it gets 3.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (it->wheel != QLatin1String("NA") || it->numbers[0] == 0)
            continue;
        for (int n : it->numbers)
            lateness.emplace(n, drawn);
        // Raised only after the row's numbers are stored, so it counts the draws newer than the
        // row being read.
        ++drawn;
    }
    load(shipped(8, 4, 2));
    // The count above takes in the wheel's whole history, so the typed period has to span it too.
    // If later draws are added to the archive text, the end date must move with them.
    generate("cmdSisRitardatari", QStringLiteral("NA"), QStringLiteral("07/01/1939"), QStringLiteral("30/12/2025"));
    EXPECT_TRUE(boxes.shown.empty()) << boxes.lines().join(u'\n').toStdString();
    EXPECT_EQ(valuesOf(board(), lateness), topDistinct(lateness, 8));
    EXPECT_EQ(cSistemi().GetCombiNumbers(window->combiText()), board());
}

TEST_F(OnTheArchive, Screenshot)
{
    // The text boxes' colours of the shipped settings.
    SysParam.txtForeColor = 0;
    SysParam.txtBgColor = 16777215;
    ASSERT_TRUE(open());
    // The maximised or full screen state is cleared first, so that the size set next is the one
    // that holds.
    window->setWindowState(Qt::WindowNoState);
    window->resize(1500, 900);
    load(shipped(12, 4, 3));
    // Gives the layout and the painting time to settle before the picture is taken.
    QTest::qWait(50);
    const QString dir = QStringLiteral(RUVELLO_BIN_DIR "/../gallery");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString file = dir + QStringLiteral("/fSistemi.png");
    // Removing the old picture ensures that the size read back below belongs to this run.
    QFile::remove(file);
    ASSERT_TRUE(window->grab().toImage().save(file));
    // grab() works in device pixels, so this size holds at a scale factor of 1.
    EXPECT_EQ(QImage(file).size(), QSize(1500, 900));
}

TEST_F(Generators, ProbabilityTextEdges)
{
    ASSERT_TRUE(open());
    // Reads the text afresh on each call, because every calculation replaces it.
    auto lines = [&] { return at<QPlainTextEdit>("txtStatistiche")->toPlainText().split(u'\n'); };
    // No numbers on the board: 0 % on every wheel.
    at<QLineEdit>("txtGaranzia")->setText(QStringLiteral("2"));
    // Called directly, as the test writes the fields itself and does not go through loading a
    // system.
    window->CalcolaProbabilitaTeorica();
    for (int r = 1; r <= 11; ++r)
        EXPECT_TRUE(lines()[r + 1].endsWith(QStringLiteral(")=> 0 %"))) << lines()[r + 1].toStdString();
    // Guarantee 0 or 1: the chance of at least one of the numbers; a decimal comma ends a value.
    at<ctlNumSel>("ctlNumbers")->SetNumbersFromStr(QStringLiteral("1,2,3"));
    at<QLineEdit>("txtQtaNums")->setText(QStringLiteral("3,7"));
    // Both guarantees must give the same figure. With three numbers a wheel misses when all five
    // drawn come from the other 87, about 0.8407, so one wheel shows roughly 15.93 %.
    for (const char* g : {"0", "1"}) {
        at<QLineEdit>("txtGaranzia")->setText(QString::fromLatin1(g));
        window->CalcolaProbabilitaTeorica();
        EXPECT_EQ(lines()[0], QStringLiteral("Probabilità teorica di uscita giocando: 3 numeri, 0 schedine da 0 colonne "
                                             "con garanzia ") + QString::fromLatin1(g));
        const double none = choose(87, 5) / choose(90, 5);
        const QString value = lines()[2].mid(QStringLiteral("su 1 ruota)=> ").size()).chopped(2);
        EXPECT_NEAR(QString(value).replace(u',', u'.').toDouble(), 100 * (1 - none), 1e-9) << g;
    }
}

namespace {
// A stored count beyond the 16-bit range.
class OversizedFilter : public SystemsWindowTest {
protected:
    // Stores a system of 40000 numbers, above the 32767 that a signed 16-bit value can hold, so
    // that the filter list offers it.
    OversizedFilter()
        : SystemsWindowTest(std::string(kSystems) +
                            "INSERT INTO tSistemi (idSis,titolo,qtaNumeri,nGiocate,kColonne,garanzia,sisTipo) "
                            "VALUES (9,'Grande',40000,1,2,2,'U');")
    {
    }
};
} // namespace

TEST_F(OversizedFilter, AFilterBeyondSixteenBitsIsWarnedNeverOverflowed)
{
    ASSERT_TRUE(open());
    auto* combo = at<QComboBox>("cmbQtaNums");
    combo->setCurrentIndex(combo->findText(QStringLiteral("40000")));
    // findText() gives -1 when the text is absent, so this stops the test if the oversized value
    // was never offered.
    ASSERT_GT(combo->currentIndex(), 0);
    // Kept to show that the refused search leaves the list alone instead of emptying or filtering
    // it.
    const QList<qint32> before = listedIds();
    boxes.shown.clear();
    emit at<isButton>("cmdCerca")->Click();
    EXPECT_EQ(boxes.lines(),
              QStringList{QStringLiteral("warning|Il valore del filtro 'QTA Num.' deve essere compreso tra 0 e 32767!")});
    // The focus goes to the filter that was refused, so the user can correct it at once.
    EXPECT_EQ(window->focusWidget(), combo);
    EXPECT_EQ(listedIds(), before);
}
