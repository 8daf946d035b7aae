// The Markov chain window's forecasts on a small fixture whose matrix is known by hand: the
// transition-matrix blocks, the next-number report, the removal of drawn numbers and tickets.
#include "fMarkovTestSupport.h"
#include "TestSupport.h"
#include "connector/cConnectionDB.h"

#include <random>

using namespace markovtest;
using windowtest::click;

namespace {

// Wheel BA: 1..5, 6..10, 1..5 on three dates, so every number has one successor: n -> n + 1,
// 10 -> 1, 5 -> 6. Wheel CA holds one "no draw" row (five zeros) on an earlier date, and before
// it two draws whose states have two successors each: 1 -> 2|3, 2 -> 3|4, 3 -> 2|4, 4 -> 5, 5 -> 1.
const char* kDraws =
    "INSERT INTO storico(concorsoNumero,dtEstr,ruota,estr1,estr2,estr3,estr4,estr5) VALUES"
    "(1,'2023-11-01','CA',1,2,3,4,5),(2,'2023-11-02','CA',1,3,2,4,5),"
    "(1,'2023-12-01','CA',0,0,0,0,0),"
    "(1,'2024-01-02','BA',1,2,3,4,5),(2,'2024-01-04','BA',6,7,8,9,10),(3,'2024-01-05','BA',1,2,3,4,5);";

const QString kRule = QString(100, u'_') + QStringLiteral("\r\n\r\n");

class MarkovForecast : public MarkovWindowTest {
protected:
    void SetUp() override
    {
        MarkovWindowTest::SetUp();
        archive = std::make_unique<testsupport::FixtureDb>(kDraws);
        gConnection = archive->open();
        log.apply();
        ASSERT_TRUE(mPrecarica::PreloadRuoteAlias());
        sql.emplace(*gConnection);
        ASSERT_TRUE(open());
        selectWheels({QStringLiteral("BA")});
        setDraws(3);
        at<QComboBox>("cmbNumGiocate")->setCurrentText(QStringLiteral("2"));
    }
    QString previsione()
    {
        emit at<isButton>("cmdPrevisioni")->Click();
        return window->outputText();
    }
};

} // namespace

TEST_F(MarkovForecast, TransitionMatrixBlocksStepByStep)
{
    elabora();
    ASSERT_EQ(window->model().ObjStringArray().size(), 15);
    // "Elabora" ends with the forecast of one step.
    const QString step1 = QString::fromUtf8("**** 1° colpo ****\r\n") +
                          QStringLiteral("[MATRICE DI TRANSIZIONE - SEQUENZE NUMERICHE PREVISTE] => 10 numeri totali\r\n"
                                         "7,8,9,10,1,2,3,4,5,6\r\n\r\n"
                                         "[PREVISONE MATRICE DI TRANSIZIONE]\r\n"
                                         "7,9,3,4,6\r\n10,1,3,7,8\r\n\r\n") +
                          kRule;
    EXPECT_EQ(window->outputText(), step1);
    EXPECT_EQ(at<QPlainTextEdit>("txtRes")->toPlainText(), QString(step1).remove(u'\r'));

    at<QComboBox>("cmbStep")->setCurrentText(QStringLiteral("2"));
    const QString step2 = QString::fromUtf8("**** 2° colpo ****\r\n") +
                          QStringLiteral("[MATRICE DI TRANSIZIONE - SEQUENZE NUMERICHE PREVISTE] => 10 numeri totali\r\n"
                                         "8,9,10,1,2,3,4,5,6,7\r\n\r\n"
                                         "[PREVISONE MATRICE DI TRANSIZIONE]\r\n"
                                         "8,10,4,5,7\r\n1,2,4,8,9\r\n\r\n") +
                          kRule;
    EXPECT_EQ(previsione(), step1 + step2);
    // The same model and settings give the same text.
    EXPECT_EQ(previsione(), step1 + step2);
}

// "Elabora" and "Previsione" leave each field a tick governs as the tick gives it: "dal" while
// "ultima estrazione" is ticked, the count of "Rimuovi sortiti nelle ultime:" while its tick is
// not.
TEST_F(MarkovForecast, TheRunsLeaveEachFieldAsItsTickGivesIt)
{
    const auto states = [&] {
        QStringList out;
        for (const char* name : {"dtpA", "dtpDa", "txtSortiti"}) {
            const auto* f = at<QLineEdit>(name);
            out << QStringLiteral("%1 %2 %3").arg(QLatin1String(name)).arg(f->isEnabled()).arg(f->palette().color(QPalette::Base).name());
        }
        return out;
    };
    ASSERT_TRUE(at<QCheckBox>("chkEstrazioneLast")->isChecked());
    ASSERT_FALSE(at<QLineEdit>("dtpA")->isEnabled());
    ASSERT_FALSE(at<QLineEdit>("txtSortiti")->isEnabled());
    const QStringList before = states();
    elabora();
    EXPECT_EQ(states(), before);
    previsione();
    EXPECT_EQ(states(), before);
}

TEST_F(MarkovForecast, RemovalOfTheNumbersDrawnInTheLastDraws)
{
    elabora();
    click(at<QCheckBox>("chkEscludiSortiti"));
    EXPECT_TRUE(at<QLineEdit>("txtSortiti")->isEnabled());
    at<QLineEdit>("txtSortiti")->setText(QStringLiteral("1"));
    at<QComboBox>("cmbStep")->setCurrentText(QStringLiteral("3"));
    statements().clear();
    const QString text = previsione();
    // The last draw (1..5) is read once for the three steps.
    EXPECT_EQ(statements().filter(QStringLiteral("numeriTrovati")).size(), 1);
    const QString kept = QStringLiteral("[ESCLUSI SORTITI NELLE ULTIME 1 ESTR.] => 5 numeri totali\r\n"
                                        "7,8,9,10,6\r\n\r\n"
                                        "7,9,8,9,6\tDUPLICATO\r\n10,6,8,7,8\tDUPLICATO\r\n\r\n");
    EXPECT_TRUE(text.contains(QStringLiteral("10,1,3,7,8\r\n\r\n") + kept + kRule + QString::fromUtf8("**** 2° colpo")))
        << text.toStdString();

    // Every number drawn in the last three draws: nothing is left.
    at<QLineEdit>("txtSortiti")->setText(QStringLiteral("3"));
    at<QComboBox>("cmbStep")->setCurrentText(QStringLiteral("1"));
    EXPECT_TRUE(previsione().endsWith(QStringLiteral("[ESCLUSI SORTITI NELLE ULTIME 3 ESTR.] => 0 numeri totali\r\n"
                                                     "\r\n\r\n") +
                                      kRule));
}

TEST_F(MarkovForecast, AFailedRemovalQueryWarnsOnceAndKeepsTheNumbers)
{
    elabora();
    click(at<QCheckBox>("chkEscludiSortiti"));
    at<QLineEdit>("txtSortiti")->setText(QStringLiteral("1"));
    at<QComboBox>("cmbStep")->setCurrentText(QStringLiteral("2"));
    ASSERT_TRUE(gConnection->Execute(QStringLiteral("ALTER TABLE storico RENAME TO storico_away")));
    boxes.shown.clear();
    const QString text = previsione();
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, rt::BoxKind::Warning);
    EXPECT_EQ(text.count(QStringLiteral("[ESCLUSI SORTITI NELLE ULTIME 1 ESTR.] => 10 numeri totali\r\n")), 2);
}

TEST_F(MarkovForecast, NextNumberReport)
{
    elabora();
    click(at<QRadioButton>("optMetodo1"));
    EXPECT_EQ(at<QComboBox>("cmbStep")->currentText(), QStringLiteral("1"));
    // Several successors would be drawn from this source; here each state has one.
    std::mt19937 gen(12345);
    cMarkov::setRandomSource([&] { return std::uniform_real_distribution<double>(0.0, 1.0)(gen); });
    QString lines;
    for (int start = 6; start <= 15; ++start) {
        QStringList run;
        for (int k = 1; k <= 10; ++k)
            run << QString::number((start + k - 1) % 10 + 1);
        lines += QStringLiteral("100,0% )\t") + run.join(u',') + QStringLiteral("\r\n");
    }
    const QString report = QStringLiteral("[PREVISIONE NEXT NUMBER]\r\n7,9,3,4,6\r\n10,1,3,7,8\r\n\r\n"
                                          "[PROBABILITA' CATENE DI MARKOV (NEXT NUMBER)]\r\n") +
                           lines + QStringLiteral("\r\n") + kRule;
    EXPECT_EQ(previsione(), report);

    // An empty seed reads as 0, as in the transition-matrix method.
    at<QLineEdit>("txtSeed")->setText(QString());
    boxes.shown.clear();
    EXPECT_EQ(previsione(), report);
    EXPECT_EQ(boxes.count(), 0u);

    // Every number drawn in the last three draws: no forecast.
    click(at<QCheckBox>("chkEscludiSortiti"));
    EXPECT_TRUE(previsione().startsWith(
        QStringLiteral("[PREVISIONE NEXT NUMBER]\r\nNESSUNA PREVISIONE DISPONIBILE (Modificare i filtri di ricerca)\r\n")));

    // A precision that is not a number fails the report: only the rule is written.
    click(at<QCheckBox>("chkEscludiSortiti"));
    at<QLineEdit>("txtPrecisione")->setText(QStringLiteral("x"));
    boxes.shown.clear();
    EXPECT_EQ(previsione(), kRule);
    EXPECT_EQ(boxes.count(), 1u);
}

TEST_F(MarkovForecast, WalksChooseTheirSuccessorsFromTheRandomSource)
{
    selectWheels({QStringLiteral("CA")});
    click(at<QCheckBox>("chkEstrazioneLast"));
    at<QLineEdit>("dtpA")->setText(QStringLiteral("02/11/2023"));
    setDraws(2);
    elabora();
    ASSERT_EQ(window->model().ObjStringArray().join(u';'), QStringLiteral("1;2;3;4;5;1;3;2;4;5"));
    // Whole numbers after every term: row 1 gives round(3 x 0,5) = 2, then 2 + 2 x 0,5 = 3.
    EXPECT_EQ(window->outputText(),
              QString::fromUtf8("**** 1° colpo ****\r\n") +
                  QStringLiteral("[MATRICE DI TRANSIZIONE - SEQUENZE NUMERICHE PREVISTE] => 4 numeri totali\r\n"
                                 "3,4,5,1\r\n\r\n"
                                 "[PREVISONE MATRICE DI TRANSIZIONE]\r\n"
                                 "3,5,5,1,4\tDUPLICATO\r\n4,5,3,3,4\tDUPLICATO\r\n\r\n") +
                  kRule);

    // Every walk takes the first successor: the walks from 1, 3, 2, 4, 5 give 2;3, 2;3, 3;2,
    // 5;1;2;3 and 1;2;3, ranked by their mean percentage, the first found first among equals.
    cMarkov::setRandomSource([] { return 0.0; });
    click(at<QRadioButton>("optMetodo1"));
    EXPECT_EQ(previsione(), QStringLiteral("[PREVISIONE NEXT NUMBER]\r\n"
                                           "5,2,2,3,1\tDUPLICATO\r\n1,2,5,5,1\tDUPLICATO\r\n\r\n"
                                           "[PROBABILITA' CATENE DI MARKOV (NEXT NUMBER)]\r\n"
                                           "66,7% )\t5,1,2,3\r\n50,0% )\t2,3\r\n50,0% )\t3,2\r\n50,0% )\t1,2,3\r\n\r\n") +
                                kRule);

    // Drawn from a seeded generator the walks differ, yet every line is a run of real transitions.
    std::mt19937 gen(2026);
    cMarkov::setRandomSource([&] { return std::uniform_real_distribution<double>(0.0, 1.0)(gen); });
    const QString seeded = previsione();
    const QStringList rows = seeded.split(QStringLiteral("\r\n"));
    const int from = int(rows.indexOf(QStringLiteral("[PROBABILITA' CATENE DI MARKOV (NEXT NUMBER)]")));
    ASSERT_GT(from, 0);
    const std::set<std::pair<int, int>> transitions = {{1, 2}, {1, 3}, {2, 3}, {2, 4}, {3, 2}, {3, 4}, {4, 5}, {5, 1}};
    for (int i = from + 1; i < rows.size() && !rows[i].isEmpty(); ++i) {
        const QStringList run = rows[i].split(u'\t').back().split(u',');
        for (int k = 0; k + 1 < run.size(); ++k)
            EXPECT_TRUE(transitions.count({run[k].toInt(), run[k + 1].toInt()})) << rows[i].toStdString();
    }
}

TEST_F(MarkovForecast, TicketsFollowTheSeedAndTheJumps)
{
    elabora();
    const struct {
        const char* seed;
        const char* jumps;
        bool tickets;
    } cases[] = {{"0", "0,1,3", true}, {"7", "0,1,3", true}, {"7", "", false}, {"2", "1", true}};
    for (const auto& c : cases) {
        at<QLineEdit>("txtSeed")->setText(QString::fromLatin1(c.seed));
        at<QLineEdit>("txtJumpColCombi")->setText(QString::fromLatin1(c.jumps));
        const QString first = previsione();
        EXPECT_EQ(previsione(), first) << c.seed; // one seed, one order
        EXPECT_EQ(first.contains(QStringLiteral("[PREVISONE MATRICE DI TRANSIZIONE]")), c.tickets) << c.seed;
        if (!c.tickets)
            continue;
        const QStringList rows = first.split(QStringLiteral("\r\n"));
        const int at = int(rows.indexOf(QStringLiteral("[PREVISONE MATRICE DI TRANSIZIONE]")));
        for (int t = 1; t <= 2; ++t) {
            const QStringList numbers = rows[at + t].split(u'\t').front().split(u',');
            EXPECT_EQ(numbers.size(), 5) << c.seed;
            for (const QString& n : numbers)
                EXPECT_TRUE(n.toInt() >= 1 && n.toInt() <= 10) << c.seed;
            EXPECT_EQ(rows[at + t].endsWith(QStringLiteral("\tDUPLICATO")),
                      QSet<QString>(numbers.begin(), numbers.end()).size() < 5) << c.seed;
        }
    }
    // Another seed puts the numbers in another order.
    at<QLineEdit>("txtJumpColCombi")->setText(QStringLiteral("0,1,3"));
    at<QLineEdit>("txtSeed")->setText(QStringLiteral("0"));
    const QString seed0 = previsione();
    at<QLineEdit>("txtSeed")->setText(QStringLiteral("7"));
    EXPECT_NE(previsione(), seed0);
}

TEST_F(MarkovForecast, AStepOfZerosGivesNoNumbersAndNoTickets)
{
    selectWheels({QStringLiteral("CA")});
    click(at<QCheckBox>("chkEstrazioneLast"));
    at<QLineEdit>("dtpA")->setText(QStringLiteral("01/12/2023"));
    setDraws(1);
    elabora();
    EXPECT_EQ(window->outputText(),
              QString::fromUtf8("**** 1° colpo ****\r\n") +
                  QStringLiteral("[MATRICE DI TRANSIZIONE - SEQUENZE NUMERICHE PREVISTE] => 0 numeri totali\r\n\r\n\r\n") +
                  kRule);
}

TEST_F(MarkovForecast, PrevisioneBeforeElaboraWritesNothing)
{
    at<QPlainTextEdit>("txtRes")->setPlainText(QStringLiteral("as it was"));
    emit at<isButton>("cmdPrevisioni")->Click();
    EXPECT_EQ(at<QPlainTextEdit>("txtRes")->toPlainText(), QStringLiteral("as it was"));
}

TEST(MarkovRuns, SplitChainRunsCutsBeforeEveryRepeat)
{
    EXPECT_EQ(fMarkov::SplitChainRuns(QStringLiteral("3;5;7;5;9;3")), QStringLiteral("3;5;7\r\n5;9;3"));
    EXPECT_EQ(fMarkov::SplitChainRuns(QStringLiteral("1;2;3")), QStringLiteral("1;2;3"));
    EXPECT_EQ(fMarkov::SplitChainRuns(QString()), QString());
}

// Texts no number field of the forecast can take: too large for any number, an exponent beyond the
// range, a sign alone, digits of another script, nothing. Each ends its part of the forecast with
// the error box (an empty seed is the seed 0); with readable settings again the forecast is the one
// it was.
TEST_F(MarkovForecast, ANumberFieldWithoutAReadableNumberGivesTheErrorBox)
{
    elabora();
    const QString hostile[] = {QString(400, u'9'), QStringLiteral("1e400"), QStringLiteral("-"),
                               QString::fromUtf8("\u0663\u0664"), QString()};
    const struct {
        const char* field;
        const char* method;
        bool removal;
        const char* label;
        const char* readable;
    } fields[] = {{"txtPrecisione", "optMetodo1", false, "fMarkov.Previsione2()", "2"},
                  {"txtSeed", "optMetodo0", false, "fMarkov.loadForecast()", "0"},
                  {"txtSortiti", "optMetodo0", true, "fMarkov.Previsione3()", "1"}};
    for (const auto& f : fields) {
        click(at<QRadioButton>(f.method));
        if (at<QCheckBox>("chkEscludiSortiti")->isChecked() != f.removal)
            click(at<QCheckBox>("chkEscludiSortiti"));
        at<QLineEdit>(f.field)->setText(QString::fromLatin1(f.readable));
        boxes.shown.clear();
        const QString expected = previsione();
        ASSERT_TRUE(boxes.lines().isEmpty()) << f.field << ": " << boxes.lines().join(u'\n').toStdString();
        for (const QString& text : hostile) {
            const std::string why = std::string(f.field) + " <" + text.left(12).toStdString() + ">";
            at<QLineEdit>(f.field)->setText(text);
            boxes.shown.clear();
            const int logged = errLog().count(QString::fromLatin1(f.label));
            const QString output = previsione();
            if (text.isEmpty() && f.field == std::string("txtSeed")) {
                EXPECT_EQ(output, expected);
                EXPECT_TRUE(boxes.lines().isEmpty());
                continue;
            }
            ASSERT_GE(boxes.count(), 1u) << why;
            for (const rt::BoxRequest& box : boxes.shown)
                EXPECT_EQ(box.kind, rt::BoxKind::Error) << why;
            EXPECT_GT(errLog().count(QString::fromLatin1(f.label)), logged) << why;
        }
        at<QLineEdit>(f.field)->setText(QString::fromLatin1(f.readable));
        boxes.shown.clear();
        EXPECT_EQ(previsione(), expected) << f.field;
        EXPECT_TRUE(boxes.lines().isEmpty()) << f.field;
    }
}
