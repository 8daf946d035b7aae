// The "Intelligenza Artificiale" window: opening, defaults and switches, checks, the forecast run
// and its report, the run controls, the automatic mode and the statistics output.
#include "fAI2TestSupport.h"
#include "DrawDelete.h"
#include "PasteIntoPanes.h"
#include "AccessibleScope.h"
#include "controls/ctlPlot.h"
#include "ui/access/AccessibleNews.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>
#include <functional>
#include <map>

using namespace aitest;
using windowtest::click;
using windowtest::part;

namespace {

class AIWindow : public AIWindowTest {};

// The numbers of a "=> CAPI-GIOCO VIZU: " (or other "=> ") line of a report section.
std::vector<int> listedNumbers(const QString& line, const QString& head)
{
    std::vector<int> out;
    const QString rest = line.mid(head.size());
    if (rest.isEmpty())
        return out;
    for (const QString& p : rest.split(u','))
        out.push_back(p.toInt());
    return out;
}

// A click on the button's indicator, which a click in the middle of a wide button would miss.
void tick(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }

// Index of the first line that starts with `head` at or after `from`; -1 when none.
int lineStarting(const QStringList& lines, const QString& head, int from = 0)
{
    for (int i = from; i < lines.size(); ++i)
        if (lines[i].startsWith(head))
            return i;
    return -1;
}

} // namespace

TEST_F(AIWindow, TheLauncherOpensItAndChiudiFinestreClosesIt)
{
    loadMain();
    emit part<isButton>(main, "cmdAI")->Click();
    QPointer<QWidget> w = mFunctions::frmFindByName(QStringLiteral("fAI2"));
    ASSERT_TRUE(w);
    EXPECT_TRUE(qobject_cast<fAI2*>(w));
    EXPECT_EQ(mFunctions::formTag(w), QStringLiteral("Intelligenza Artificiale"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Intelligenza Artificiale"));
    for (const char* name :
         {"Splitter1", "picBase", "picRes", "txtRes", "txtLearningRate", "chkLearningRate", "txtMaxEpoch", "chkMaxEpoch",
          "txtMaxError", "chkMaxError", "txtHiddenNumber", "chkAutoHidden", "ckhDynamicStandardization", "optNormalize0",
          "optNormalize1", "optNormalize2", "optTrainingTp0", "optTrainingTp1", "chkEarlyStop", "chkSortByAsc", "chkInput0",
          "chkInput4", "chkOutput0", "chkOutput4", "cmdZozuz", "chkTutte", "lstRuote", "cmdAutomatic", "txtNumTrainingSet",
          "dtpA", "chkEstrazioneLast", "dtpDa", "chkEscludiSortiti", "txtSortiti", "ctlPlotVIZU", "cmdElaboraDati",
          "cmdAvanzamento", "cmdStop", "cmdReimposta", "cmdHelp", "cmdStat", "test1", "test2", "Command3", "cmbRicorsione"})
        EXPECT_EQ(w->findChildren<QWidget*>(QString::fromLatin1(name)).size(), 1) << name;
    EXPECT_FALSE(part<QWidget>(w, "cmdStat")->isVisible());

    emit part<isButton>(main, "cmdCloseAll")->Click();
    windowtest::flushDeletes();
    EXPECT_TRUE(w.isNull());
}

TEST_F(AIWindow, DefaultsAfterLoad)
{
    ASSERT_TRUE(open());
    EXPECT_EQ(at<QLineEdit>("txtNumTrainingSet")->text(), QStringLiteral("9"));
    EXPECT_EQ(at<QLineEdit>("txtMaxEpoch")->text(), QStringLiteral("-1"));
    EXPECT_FALSE(at<QLineEdit>("txtMaxEpoch")->isEnabled());
    EXPECT_EQ(at<QLineEdit>("txtMaxError")->text(), QStringLiteral("5"));
    EXPECT_TRUE(at<QLineEdit>("txtMaxError")->isEnabled());
    EXPECT_EQ(at<QLineEdit>("txtHiddenNumber")->text(), QStringLiteral("Auto"));
    EXPECT_EQ(at<QLineEdit>("txtLearningRate")->text(), QStringLiteral("0,012"));
    EXPECT_FALSE(at<QLineEdit>("txtLearningRate")->isEnabled());
    EXPECT_TRUE(at<QRadioButton>("optTrainingTp0")->isChecked());
    EXPECT_TRUE(at<QRadioButton>("optNormalize1")->isChecked());
    EXPECT_TRUE(at<QCheckBox>("chkEarlyStop")->isChecked());
    EXPECT_TRUE(at<QCheckBox>("chkSortByAsc")->isChecked());
    EXPECT_FALSE(at<QCheckBox>("ckhDynamicStandardization")->isChecked());
    EXPECT_FALSE(at<QCheckBox>("chkEscludiSortiti")->isChecked());
    EXPECT_EQ(at<QLineEdit>("txtSortiti")->text(), QStringLiteral("3"));
    EXPECT_FALSE(at<QLineEdit>("txtSortiti")->isEnabled());
    EXPECT_TRUE(at<QCheckBox>("chkEstrazioneLast")->isChecked());
    for (const char* name : {"chkInput0", "chkInput4", "chkOutput0", "chkOutput4"})
        EXPECT_TRUE(at<QCheckBox>(name)->isChecked()) << name;
    EXPECT_TRUE(selectedWheels().isEmpty());
    EXPECT_EQ(at<QListWidget>("lstRuote")->count(), 11);
    // The period: the archive's last draw and, one to one, the 18th draw back.
    EXPECT_EQ(at<QLineEdit>("dtpA")->text(), dateText(lastDraw()));
    EXPECT_EQ(at<QLineEdit>("dtpDa")->text(), dateText(nthBack(18, lastDraw())));
    // The settings as handed to the network.
    EXPECT_EQ(net()->NormalizationType(), 1);
    EXPECT_EQ(net()->ValMin(), 1);
    EXPECT_EQ(net()->ValMax(), 90);
    EXPECT_DOUBLE_EQ(net()->LearningRate(), 0.012);
    EXPECT_EQ(net()->MaxEpoch(), -1);
    EXPECT_EQ(net()->MaxError(), 5);
    EXPECT_EQ(net()->ElementSeparator(), QStringLiteral("#"));
    EXPECT_EQ(gActType, 1);
}

TEST_F(AIWindow, SwitchesChangeTheFieldsAndTheNetworkSettings)
{
    ASSERT_TRUE(open());
    struct Case {
        const char* what;
        std::function<void()> act;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"max epoch switch on and off",
         [&] { click(at<QCheckBox>("chkMaxEpoch")); },
         [&] {
             EXPECT_EQ(at<QLineEdit>("txtMaxEpoch")->text(), QStringLiteral("1000"));
             EXPECT_TRUE(at<QLineEdit>("txtMaxEpoch")->isEnabled());
             click(at<QCheckBox>("chkMaxEpoch"));
             EXPECT_EQ(at<QLineEdit>("txtMaxEpoch")->text(), QStringLiteral("-1"));
         }},
        {"hidden neurons switch", [&] { click(at<QCheckBox>("chkAutoHidden")); },
         [&] {
             EXPECT_EQ(at<QLineEdit>("txtHiddenNumber")->text(), QStringLiteral("2"));
             click(at<QCheckBox>("chkAutoHidden"));
             EXPECT_EQ(at<QLineEdit>("txtHiddenNumber")->text(), QStringLiteral("Auto"));
         }},
        {"no input gives the fallback rate",
         [&] {
             for (const char* n : {"chkInput0", "chkInput1", "chkInput2", "chkInput3", "chkInput4"})
                 click(at<QCheckBox>(n));
         },
         [&] { EXPECT_EQ(at<QLineEdit>("txtLearningRate")->text(), QStringLiteral("0,05")); }},
        {"two inputs", [&] {
             for (const char* n : {"chkInput0", "chkInput1"})
                 click(at<QCheckBox>(n));
         },
         [&] { EXPECT_EQ(at<QLineEdit>("txtLearningRate")->text(), QStringLiteral("0,009")); }},
        {"learning rate by hand", [&] { click(at<QCheckBox>("chkLearningRate")); },
         [&] {
             EXPECT_EQ(at<QLineEdit>("txtLearningRate")->text(), QStringLiteral("0,05"));
             EXPECT_TRUE(at<QLineEdit>("txtLearningRate")->isEnabled());
         }},
        {"consecutive: ten draws back", [&] { click(at<QRadioButton>("optTrainingTp1")); },
         [&] { EXPECT_EQ(at<QLineEdit>("dtpDa")->text(), dateText(nthBack(10, lastDraw()))); }},
        {"dynamic bounds reach the network at the hand-over",
         [&] {
             click(at<QCheckBox>("ckhDynamicStandardization"));
             tick(at<QRadioButton>("optNormalize2"));
             EXPECT_TRUE(at<QRadioButton>("optNormalize2")->isChecked());
             EXPECT_FALSE(at<QRadioButton>("optNormalize1")->isChecked());
             click(at<QCheckBox>("chkMaxError"));
             emit at<isButton>("cmdReimposta")->Click();
         },
         [&] {
             EXPECT_EQ(net()->ValMin(), 0);
             EXPECT_EQ(net()->ValMax(), 0);
             EXPECT_EQ(net()->NormalizationType(), 3);
             EXPECT_EQ(net()->MaxError(), -1);
             click(at<QCheckBox>("ckhDynamicStandardization"));
             tick(at<QRadioButton>("optNormalize0"));
             emit at<isButton>("cmdReimposta")->Click();
             EXPECT_EQ(net()->ValMin(), 1);
             EXPECT_EQ(net()->ValMax(), 90);
             EXPECT_EQ(net()->NormalizationType(), 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        c.check();
    }
    // Every wheel selected one by one ticks "Tutte le ruote"; clearing one clears it.
    auto* list = at<QListWidget>("lstRuote");
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(true);
    EXPECT_TRUE(at<QCheckBox>("chkTutte")->isChecked());
    list->item(3)->setSelected(false);
    EXPECT_FALSE(at<QCheckBox>("chkTutte")->isChecked());
    click(at<QCheckBox>("chkTutte"));
    EXPECT_EQ(selectedWheels().size(), 11);
}

TEST_F(AIWindow, TheChecksGiveTheirWarningsAndStartNothing)
{
    ASSERT_TRUE(open());
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* box;
    };
    const Case cases[] = {
        {"no input", [&] {
             selectWheels({QStringLiteral("BA")});
             for (const char* n : {"chkInput0", "chkInput1", "chkInput2", "chkInput3", "chkInput4"})
                 at<QCheckBox>(n)->setChecked(false);
         },
         "warning|Selezionare almeno un Input!"},
        {"no target", [&] {
             selectWheels({QStringLiteral("BA")});
             for (const char* n : {"chkOutput0", "chkOutput1", "chkOutput2", "chkOutput3", "chkOutput4"})
                 at<QCheckBox>(n)->setChecked(false);
         },
         "warning|Selezionare almeno un Output!"},
        {"no wheel", [&] {}, "warning|Selezionare almeno una ruota sulla quale effettuare la ricerca!"},
        {"one example", [&] {
             selectWheels({QStringLiteral("BA")});
             at<QLineEdit>("txtNumTrainingSet")->setText(QStringLiteral("1"));
         },
         "warning|La quantità minima di esempi per l'addestramento è 2!"},
        {"a date that is no date", [&] {
             selectWheels({QStringLiteral("BA")});
             click(at<QCheckBox>("chkEstrazioneLast"));
             at<QLineEdit>("dtpA")->setText(QStringLiteral("31/02/2020"));
         },
         "warning|La data inserita non ha un formato coerente!"},
        {"a pasted learning rate", [&] {
             selectWheels({QStringLiteral("BA")});
             click(at<QCheckBox>("chkLearningRate"));
             at<QLineEdit>("txtLearningRate")->setText(QStringLiteral("0,0x5"));
         },
         "warning|Il learning rate deve essere un numero maggiore di 0!"},
        {"too many hidden neurons", [&] {
             selectWheels({QStringLiteral("BA")});
             click(at<QCheckBox>("chkAutoHidden"));
             at<QLineEdit>("txtHiddenNumber")->setText(QStringLiteral("51"));
         },
         "warning|Il numero di neuroni nascosti deve essere compreso tra 1 e 50!"},
        {"a pasted count of draws", [&] {
             selectWheels({QStringLiteral("BA")});
             click(at<QCheckBox>("chkEscludiSortiti"));
             at<QLineEdit>("txtSortiti")->setText(QStringLiteral("2x"));
         },
         "warning|Digitare un numero di estrazioni > 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* n : {"chkInput0", "chkInput1", "chkInput2", "chkInput3", "chkInput4", "chkOutput0",
                              "chkOutput1", "chkOutput2", "chkOutput3", "chkOutput4"})
            at<QCheckBox>(n)->setChecked(true);
        at<QCheckBox>("chkLearningRate")->setChecked(false);
        at<QCheckBox>("chkAutoHidden")->setChecked(false);
        at<QCheckBox>("chkEscludiSortiti")->setChecked(false);
        emit at<isButton>("cmdReimposta")->Click();
        selectWheels({});
        c.arrange();
        boxes.shown.clear();
        emit at<isButton>("cmdElaboraDati")->Click();
        EXPECT_EQ(boxes.lines(), QStringList{QString::fromUtf8(c.box)});
        EXPECT_EQ(window->reportText(), QString());
        EXPECT_TRUE(at<isButton>("cmdElaboraDati")->enabled());
    }
    // The count fields take whole numbers only; "." becomes "," in the rate.
    at<QLineEdit>("txtSortiti")->clear();
    at<QLineEdit>("txtSortiti")->setEnabled(true);
    QTest::keyClicks(at<QLineEdit>("txtSortiti"), QStringLiteral("a1.,2"));
    EXPECT_EQ(at<QLineEdit>("txtSortiti")->text(), QStringLiteral("12"));
    at<QLineEdit>("txtLearningRate")->setEnabled(true);
    at<QLineEdit>("txtLearningRate")->clear();
    QTest::keyClicks(at<QLineEdit>("txtLearningRate"), QStringLiteral("0.0z3"));
    EXPECT_EQ(at<QLineEdit>("txtLearningRate")->text(), QStringLiteral("0,03"));
}

// Texts no number field can take: too large for any number, an exponent beyond the range, a sign
// alone, digits of another script, nothing. Each is warned on its field and nothing runs; readable
// settings then run.
TEST_F(AIWindow, ANumberFieldWithoutAReadableNumberIsWarnedAndNothingRuns)
{
    ASSERT_TRUE(open());
    const QString hostile[] = {QString(400, u'9'), QStringLiteral("1e400"), QStringLiteral("-"),
                               QString::fromUtf8("\u0663\u0664"), QString()};
    const struct {
        const char* field;
        const char* enabledBy; // the switch that puts the field in use, if any
        const char* warning;
    } fields[] = {
        {"txtLearningRate", "chkLearningRate", "Il learning rate deve essere un numero maggiore di 0!"},
        {"txtMaxEpoch", "chkMaxEpoch", "Il numero massimo di epoche deve essere -1 oppure maggiore di 0!"},
        {"txtMaxError", "chkMaxError", "L'errore massimo deve essere un numero!"},
        {"txtHiddenNumber", "chkAutoHidden", "Il numero di neuroni nascosti deve essere compreso tra 1 e 50!"},
        {"txtNumTrainingSet", nullptr, "La quantità minima di esempi per l'addestramento è 2!"},
        {"txtSortiti", "chkEscludiSortiti", "Digitare un numero di estrazioni > 0"},
    };
    for (const auto& f : fields) {
        for (const QString& text : hostile) {
            const std::string why = std::string(f.field) + " <" + text.left(12).toStdString() + ">";
            at<QCheckBox>("chkLearningRate")->setChecked(false);
            at<QCheckBox>("chkAutoHidden")->setChecked(false);
            at<QCheckBox>("chkEscludiSortiti")->setChecked(false);
            emit at<isButton>("cmdReimposta")->Click();
            selectWheels({QStringLiteral("BA")});
            if (f.enabledBy && !at<QCheckBox>(f.enabledBy)->isChecked())
                click(at<QCheckBox>(f.enabledBy));
            at<QLineEdit>(f.field)->setText(text);
            boxes.shown.clear();
            emit at<isButton>("cmdElaboraDati")->Click();
            EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("warning|") + QString::fromUtf8(f.warning)}) << why;
            ASSERT_TRUE(window->focusWidget()) << why;
            EXPECT_EQ(window->focusWidget()->objectName(), QString::fromLatin1(f.field)) << why;
            EXPECT_EQ(window->reportText(), QString()) << why;
            EXPECT_TRUE(at<isButton>("cmdElaboraDati")->enabled()) << why;
        }
    }
    at<QCheckBox>("chkEscludiSortiti")->setChecked(false);
    emit at<isButton>("cmdReimposta")->Click();
    limitEpochs(2);
    selectWheels({QStringLiteral("BA")});
    boxes.shown.clear();
    emit at<isButton>("cmdElaboraDati")->Click();
    EXPECT_EQ(boxes.lines(), QStringList{});
    EXPECT_FALSE(window->reportText().isEmpty());
}

TEST_F(AIWindow, ARunOnTwoWheelsWritesItsReport)
{
    SysParam.txtForeColor = 0;
    SysParam.txtBgColor = 16777215;
    ASSERT_TRUE(open());
    window->showNormal();
    window->resize(1400, 860);
    limitEpochs(40);
    // Many examples, and the national wheel, which the oldest draws of their period do not hold.
    at<QLineEdit>("txtNumTrainingSet")->setText(QStringLiteral("1700"));
    selectWheels({QStringLiteral("BA"), QStringLiteral("RN")});
    int epochs = 0;
    QObject ctx; // ends the connection with the locals it writes
    QObject::connect(net(), &cVIZU_B::ErrorNet, &ctx, [&] { ++epochs; });
    boxes.shown.clear();
    emit at<isButton>("cmdElaboraDati")->Click();
    ASSERT_FALSE(window->isRunning());
    EXPECT_EQ(boxes.lines(), QStringList{});
    EXPECT_TRUE(at<isButton>("cmdElaboraDati")->enabled());
    EXPECT_TRUE(at<QListWidget>("lstRuote")->isEnabled());
    EXPECT_GT(epochs, 0);
    EXPECT_LE(epochs, 80);
    EXPECT_EQ(net()->MaxEpoch(), 40);
    // The rate the header states below, that of the examples as typed (the field showed the one
    // for the 9 the window opened with).
    EXPECT_DOUBLE_EQ(net()->LearningRate(), 0.0137);

    const QDate end = lastDraw();
    const QStringList lines = reportLines(window->reportText());
    ASSERT_GT(lines.size(), 30);
    const QStringList header{
        QStringLiteral("=> Analisi dati da archivio storico dal: ") + dateText(nthBack(3400, end)) + QStringLiteral(" al: ") +
            dateText(end),
        QStringLiteral("=> METODO DI ADDESTRAMENTO (Training): One to one"), QStringLiteral("=> NEURONI INPUT: 5"),
        // 1700 / (10 x 10) + 2 x 10 / 3; 0.001 x (5 + 5 + 2) + 0.000001 x 1700.
        QStringLiteral("=> NEURONI NASCOSTI: 24"), QStringLiteral("=> NEURONI OUTPUT: 5"),
        QStringLiteral("=> LEARNING RATE: 0,0137")};
    EXPECT_EQ(lines.mid(0, 6), header);
    EXPECT_EQ(lines[6], QStringLiteral("****************************** CONVERGENZE ******************************"));

    // The convergence table: each wheel's three-example samples from the third draw back.
    const QDate ref = nthBack(3, end);
    const int first = lineStarting(lines, QStringLiteral("BA:\t"));
    ASSERT_GT(first, 0);
    const char* wheels[11] = {"BA", "CA", "FI", "GE", "MI", "NA", "PA", "RM", "TO", "VE", "RN"};
    for (int i = 0; i < 11; ++i) {
        const QString alias = QString::fromLatin1(wheels[i]);
        const Samples s = samples(alias, ref, 3, 0);
        const double vin = sampleVariance(s.in), vtg = sampleVariance(s.tg);
        const double c = twoDecimals(pearson(s.in, s.tg)).replace(u',', u'.').toDouble() * 100;
        const QString expected = alias + QStringLiteral(":\tIN/TG: ") + rt::numberText(c) + QStringLiteral(" %\t") +
                                 twoDecimals(vin) + u'\t' + twoDecimals(vtg) + u'\t' + twoDecimals(vin - vtg);
        EXPECT_EQ(lines[first + i], expected);
    }

    // One section per wheel, in list order, with numbers 1-90, unique and ascending.
    int at1 = lineStarting(lines, QStringLiteral("****************************** PREVISIONE 1 "));
    int at2 = lineStarting(lines, QStringLiteral("****************************** PREVISIONE 2 "));
    ASSERT_GT(at1, first);
    ASSERT_GT(at2, at1);
    EXPECT_EQ(lines[at1 + 2], QStringLiteral("=> RUOTA: BA"));
    EXPECT_EQ(lines[at2 + 2], QStringLiteral("=> RUOTA: RN"));
    // The examples used: the period's draws that hold the wheel, paired two by two.
    int rnDraws = 0;
    for (int i = 1; i <= 3400; ++i)
        rnDraws += wheelDraw(QStringLiteral("RN"), nthBack(i, end)) ? 1 : 0;
    ASSERT_LT(rnDraws, 3400);
    EXPECT_EQ(lines[at1 + 3], QStringLiteral("=> ESEMPI DI ADDESTRAMENTO: 1700"));
    EXPECT_EQ(lines[at2 + 3],
              QStringLiteral("=> ESEMPI DI ADDESTRAMENTO: %1 (richiesti 1700)").arg(rnDraws / 2));
    for (int at : {at1, at2}) {
        const QString head = QStringLiteral("=> CAPI-GIOCO VIZU: ");
        ASSERT_TRUE(lines[at + 4].startsWith(head));
        const std::vector<int> nums = listedNumbers(lines[at + 4], head);
        ASSERT_FALSE(nums.empty());
        EXPECT_LE(nums.size(), 5u);
        for (size_t k = 0; k < nums.size(); ++k) {
            EXPECT_GE(nums[k], 1);
            EXPECT_LE(nums[k], 90);
            if (k > 0) {
                EXPECT_LT(nums[k - 1], nums[k]);
            }
        }
        EXPECT_TRUE(lines[at + 5].startsWith(QStringLiteral("=> ALTERNATIVI VIZU: ")));
        EXPECT_TRUE(lines[at + 6].startsWith(QStringLiteral("=> LUNGHETTA: ")));
        // Every forecast number is in the combined list.
        const std::vector<int> all = listedNumbers(lines[at + 6], QStringLiteral("=> LUNGHETTA: "));
        for (int n : nums)
            EXPECT_NE(std::find(all.begin(), all.end(), n), all.end()) << n;
    }
    EXPECT_EQ(lineStarting(lines, QStringLiteral("****************************** PREVISIONE 3 ")), -1);

    QTest::qWait(50);
    const QImage shot = window->grab().toImage();
    const QString dir = QStringLiteral(RUVELLO_BIN_DIR "/../gallery");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString file = dir + QStringLiteral("/fAI2.png");
    QFile::remove(file);
    ASSERT_TRUE(shot.save(file));
    EXPECT_EQ(QImage(file).size(), QSize(1400, 860));
}

// A run on every wheel ("Tutte le ruote") is heard without flooding a screen reader: its start
// and, at its end, each wheel's forecast as the report gives it, and nothing between. What the
// run rewrites (the report and its scroll bar, line by line) is told once the run has ended, as it
// then is; the epoch and the error, at every epoch, a few times a second. The keyboard is back on
// "Elabora", which the run disabled.
TEST_F(AIWindow, ARunIsHeardWithoutAFloodAndTheKeyboardStaysOnElabora)
{
    loadMain();
    main->show();
    ASSERT_TRUE(open());
    ASSERT_TRUE(windowtest::waitFor([this] { return window->isActiveWindow(); }));
    limitEpochs(20);
    click(at<QCheckBox>("chkTutte"));
    ASSERT_EQ(selectedWheels().size(), 11);
    int epochs = 0;
    QObject ctx; // ends the connection with the locals it writes
    QObject::connect(net(), &cVIZU_B::ErrorNet, &ctx, [&] { ++epochs; });
    auto* elabora = at<isButton>("cmdElaboraDati");
    elabora->setFocus(Qt::TabFocusReason);
    testsupport::AccessibleScope heard;
    QElapsedTimer clock;
    clock.start();
    emit elabora->Click();
    const qint64 seconds = clock.elapsed() / 1000 + 1;
    ASSERT_FALSE(window->isRunning());
    EXPECT_EQ(boxes.lines(), QStringList{});

    QStringList told;
    for (const auto& e : heard.of(QAccessible::ObjectShow))
        if (e.role == QAccessible::Notification)
            told << e.name;
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.front(), QStringLiteral("Addestramento delle reti neurali in corso, attendere..."));
    QStringList forecasts;
    QString wheel;
    for (const QString& line : reportLines(window->reportText())) {
        if (line.startsWith(QStringLiteral("=> RUOTA: ")))
            wheel = line.mid(10);
        if (line.startsWith(QStringLiteral("=> CAPI-GIOCO VIZU: ")))
            forecasts << wheel + QStringLiteral(": ") + line.mid(20);
    }
    ASSERT_EQ(forecasts.size(), 11);
    EXPECT_EQ(told, (QStringList{QStringLiteral("Addestramento delle reti neurali in corso, attendere..."),
                                 forecasts.join(u'\n')}));
    ASSERT_GT(reportLines(window->reportText()).size(), 200) << "a report of many lines";

    // No part of the window, nor the status line, tells more than the pace allows.
    QList<QObject*> parts = window->findChildren<QObject*>();
    parts << main->findChild<QObject*>(QStringLiteral("capStatBar"));
    std::map<QObject*, int> news;
    for (const auto& e : heard.events)
        if (parts.contains(e.object) && e.type != QAccessible::TextCaretMoved)
            ++news[e.object];
    ASSERT_FALSE(news.empty());
    for (const auto& [object, count] : news)
        EXPECT_LE(count, ui::kNamesToldPerSecond * seconds) << object->metaObject()->className() << ' '
                                                             << object->objectName().toStdString() << ", " << epochs
                                                             << " epochs";
    auto* report = at<QPlainTextEdit>("txtRes");
    QScrollBar* bar = report->verticalScrollBar();
    EXPECT_GE(news[bar], 1) << "the report's scroll bar is told";
    EXPECT_EQ(QApplication::focusWidget(), elabora);
    // The report and its scroll bar are told once the keyboard is back on "Elabora", the run over.
    const auto back = std::find_if(heard.events.rbegin(), heard.events.rend(), [&](const auto& e) {
        return e.type == QAccessible::Focus && e.object == elabora;
    });
    ASSERT_NE(back, heard.events.rend());
    EXPECT_TRUE(std::none_of(back.base(), heard.events.end(), [&](const auto& e) {
        return e.type == QAccessible::Focus;
    })) << "the last focus news";
    EXPECT_TRUE(std::none_of(heard.events.begin(), back.base(), [&](const auto& e) {
        return (e.object == report || e.object == bar) && e.type != QAccessible::TextCaretMoved;
    })) << "nothing of the report while the run is on";
}

TEST_F(AIWindow, StopEndsTheRunWithoutTheWheelAndStartsDuringARunDoNothing)
{
    ASSERT_TRUE(open());
    limitEpochs(500);
    at<QCheckBox>("chkEarlyStop")->setChecked(false);
    click(at<QCheckBox>("chkMaxError"));
    selectWheels({QStringLiteral("BA"), QStringLiteral("NA")});
    int pickers = 0;
    setMaker(QStringLiteral("frmZozuz"), [&]() -> QWidget* {
        ++pickers;
        return new QDialog;
    });
    int epochs = 0;
    bool panelDuringRun = true;
    QString reportAtStart;
    QObject ctx; // ends the connection with the locals it writes
    QObject::connect(net(), &cVIZU_B::ErrorNet, &ctx, [&] {
        if (++epochs != 3)
            return;
        reportAtStart = window->reportText();
        panelDuringRun = at<isButton>("cmdElaboraDati")->enabled();
        // Every start button does nothing while the run goes.
        emit at<isButton>("cmdElaboraDati")->Click();
        emit at<isButton>("cmdAutomatic")->Click();
        emit at<isButton>("cmdZozuz")->Click();
        EXPECT_EQ(window->reportText(), reportAtStart);
        emit at<isButton>("cmdStop")->Click();
        // "Stop" gives the panel back at once.
        EXPECT_TRUE(at<isButton>("cmdElaboraDati")->enabled());
    });
    emit at<isButton>("cmdElaboraDati")->Click();
    EXPECT_FALSE(window->isRunning());
    EXPECT_FALSE(panelDuringRun);
    EXPECT_EQ(pickers, 0);
    EXPECT_LE(epochs, 4);
    EXPECT_TRUE(window->reportText().contains(QStringLiteral("RN:\t")));
    EXPECT_FALSE(window->reportText().contains(QStringLiteral(" PREVISIONE ")));
    EXPECT_TRUE(window->bStop);
}

TEST_F(AIWindow, SuccessivaReportsThePartlyTrainedWheelAndTrainsTheNext)
{
    ASSERT_TRUE(open());
    limitEpochs(60);
    at<QCheckBox>("chkEarlyStop")->setChecked(false);
    click(at<QCheckBox>("chkMaxError"));
    selectWheels({QStringLiteral("BA"), QStringLiteral("NA")});
    std::vector<int> lastEpochOfTraining;
    int previous = 0;
    QObject ctx; // ends the connection with the locals it writes
    QObject::connect(net(), &cVIZU_B::ErrorNet, &ctx, [&](double, const QList<double>&, int epoch) {
        if (epoch < previous)
            lastEpochOfTraining.push_back(previous);
        previous = epoch;
        if (lastEpochOfTraining.empty() && epoch == 2)
            emit at<isButton>("cmdAvanzamento")->Click();
    });
    emit at<isButton>("cmdElaboraDati")->Click();
    lastEpochOfTraining.push_back(previous);
    EXPECT_EQ(lastEpochOfTraining, (std::vector<int>{2, 60}));
    const QStringList lines = reportLines(window->reportText());
    const int at1 = lineStarting(lines, QStringLiteral("****************************** PREVISIONE 1 "));
    const int at2 = lineStarting(lines, QStringLiteral("****************************** PREVISIONE 2 "));
    ASSERT_GT(at1, 0);
    ASSERT_GT(at2, at1);
    EXPECT_EQ(lines[at1 + 2], QStringLiteral("=> RUOTA: BA"));
    EXPECT_EQ(lines[at2 + 2], QStringLiteral("=> RUOTA: NA"));
    EXPECT_FALSE(window->bNext);
}

TEST_F(AIWindow, ClosingDuringTrainingStopsTheRunFirst)
{
    ASSERT_TRUE(open());
    limitEpochs(1000);
    at<QCheckBox>("chkEarlyStop")->setChecked(false);
    click(at<QCheckBox>("chkMaxError"));
    selectWheels({QStringLiteral("BA"), QStringLiteral("NA")});
    int epochs = 0;
    QObject ctx; // ends the connection with the locals it writes
    QObject::connect(net(), &cVIZU_B::ErrorNet, &ctx, [&] {
        if (++epochs == 2)
            window->close();
    });
    QPointer<fAI2> w = window;
    emit at<isButton>("cmdElaboraDati")->Click();
    EXPECT_LE(epochs, 3);
    ASSERT_TRUE(windowtest::waitFor([&] {
        windowtest::flushDeletes();
        return w.isNull();
    }));
}

TEST_F(AIWindow, EscClosesTheWindow)
{
    ASSERT_TRUE(open());
    QPointer<fAI2> w = window;
    QTest::keyClick(at<QLineEdit>("txtNumTrainingSet"), Qt::Key_Escape);
    windowtest::flushDeletes();
    EXPECT_TRUE(w.isNull());
}

TEST_F(AIWindow, AStopWhileTheExamplesLoadEndsTheRunBeforeTraining)
{
    ASSERT_TRUE(open());
    selectWheels({QStringLiteral("BA")});
    int epochs = 0;
    QObject ctx; // ends the connection with the locals it writes
    QObject::connect(net(), &cVIZU_B::ErrorNet, &ctx, [&] { ++epochs; });
    int yieldsAfterTable = 0;
    testsupport::YieldScope yields(
        [&] {
            if (!window || !window->reportText().contains(QStringLiteral("RN:\t")))
                return;
            // A few yields into the wheel: the builder is reading its draws.
            if (++yieldsAfterTable == 3)
                emit at<isButton>("cmdStop")->Click();
        },
        0);
    emit at<isButton>("cmdElaboraDati")->Click();
    EXPECT_GE(yieldsAfterTable, 3);
    EXPECT_EQ(epochs, 0);
    EXPECT_FALSE(window->reportText().contains(QStringLiteral(" PREVISIONE ")));
}

// A draw deleted while the convergences of the wheels are worked out (for the report's table, or
// for the automatic mode's ranking), by this program or by another: they are those of a run before
// the change or those of a run after it, never the values of the one beside those of the other.
TEST_F(AIWindow, ADrawDeletedDuringTheConvergencesLeavesThemOfOneArchive)
{
    ASSERT_TRUE(open());
    limitEpochs(1);
    selectWheels({QStringLiteral("BA")});
    const std::shared_ptr<cConnectionDB> other = archive->open(); // another program
    ASSERT_TRUE(other);
    auto table = [&] {
        const QStringList lines = reportLines(window->reportText());
        const int first = lineStarting(lines, QStringLiteral("BA:\t"));
        return first < 0 ? QStringList() : lines.mid(first, 11);
    };
    auto ranking = [&] {
        QStringList out;
        for (const BestSelAIItem& i : window->aBestSel)
            out << i.sRuota + u' ' + QString::number(i.dConv, 'g', 17);
        out.sort();
        return out;
    };
    const struct {
        const char* why;
        const char* button;
        std::function<QStringList()> result; // 11 lines once worked out
    } cases[] = {{"the table", "cmdElaboraDati", table}, {"the ranking", "cmdAutomatic", ranking}};
    for (const auto& c : cases) {
        // The yields of a run until its convergences are all worked out: the change comes halfway.
        qint64 yields = 0, worked = 0;
        {
            testsupport::YieldScope count([&] {
                ++yields;
                if (!worked && c.result().size() == 11)
                    worked = yields;
            });
            emit at<isButton>(c.button)->Click();
        }
        ASSERT_GT(worked, 11) << c.why << ": one yield after every wheel at least";
        QStringList before = c.result();
        for (const bool otherProgram : {false, true}) {
            // A draw among those the convergences are taken from.
            const QString date =
                gConnection->rsGetSQL(QStringLiteral("SELECT DISTINCT +dtEstr FROM storico ORDER BY 1 DESC LIMIT 1 OFFSET 4"))->value(0).toText();
            yields = 0;
            bool deleted = false;
            {
                testsupport::YieldScope hook([&] {
                    if (++yields == worked / 2) {
                        deleted = true;
                        testsupport::deleteDraw(date, otherProgram ? other.get() : nullptr);
                    }
                });
                emit at<isButton>(c.button)->Click();
            }
            const QStringList during = c.result();
            ASSERT_TRUE(deleted) << c.why << ' ' << otherProgram;
            ASSERT_EQ(testsupport::drawRows(date), 0) << c.why << ' ' << otherProgram;
            emit at<isButton>(c.button)->Click();
            const QStringList after = c.result();
            ASSERT_EQ(after.size(), 11) << c.why;
            ASSERT_NE(before, after) << c.why << ' ' << otherProgram;
            EXPECT_TRUE(during == before || during == after) << c.why << ' ' << otherProgram;
            before = after;
        }
    }
}

// A draw deleted while a wheel trains, by this program or by another: the wheel's examples were
// read before the change and what follows its training is read after it, yet the report is that of
// a run before the change or that of a run after it, never lines of the one beside the other's.
// In the automatic mode the change also comes after the ranking that marks the wheels "F": the
// marks are those of the same state as the rest of the report.
TEST_F(AIWindow, ADrawDeletedWhileAWheelTrainsLeavesTheReportOfOneArchive)
{
    ASSERT_TRUE(open());
    limitEpochs(2);
    const std::shared_ptr<cConnectionDB> other = archive->open(); // another program
    ASSERT_TRUE(other);
    bool training = false;
    QObject ctx; // ends the connection with the locals it writes
    QObject::connect(net(), &cVIZU_B::StartTraining, &ctx, [&] { training = true; });
    QObject::connect(net(), &cVIZU_B::StopTraining, &ctx, [&] { training = false; });
    // The wheels marked "F", in the report's convergence table.
    auto marked = [](const QString& report) {
        QStringList out;
        for (const QString& line : reportLines(report))
            if (line.endsWith(QStringLiteral("\tF")))
                out << line.left(2);
        return out;
    };
    for (const char* button : {"cmdElaboraDati", "cmdAutomatic"}) {
        const bool automatic = QByteArray(button) == "cmdAutomatic";
        selectWheels({QStringLiteral("BA")});
        // The generator starts again at every yield, so that a run's numbers depend on the archive only.
        auto report = [&](const std::function<void()>& inTraining) {
            testsupport::YieldScope hook([&] {
                seed.restart(20261214);
                if (training && inTraining)
                    inTraining();
            });
            emit at<isButton>(button)->Click();
            EXPECT_FALSE(window->isRunning());
            return window->reportText();
        };
        QString before = report({});
        ASSERT_NE(lineStarting(reportLines(before), automatic ? QStringLiteral("=> RUOTA: ") : QStringLiteral("=> RUOTA: BA")), -1);
        for (const bool otherProgram : {false, true}) {
            // A draw among those the convergences, the examples and the statistics are taken from.
            const QString date =
                gConnection->rsGetSQL(QStringLiteral("SELECT DISTINCT +dtEstr FROM storico ORDER BY 1 DESC LIMIT 1 OFFSET 4"))->value(0).toText();
            bool deleted = false;
            const QString during = report([&] {
                if (deleted)
                    return;
                deleted = true;
                testsupport::deleteDraw(date, otherProgram ? other.get() : nullptr);
            });
            ASSERT_TRUE(deleted) << button << ' ' << otherProgram;
            ASSERT_EQ(testsupport::drawRows(date), 0) << button << ' ' << otherProgram;
            const QString after = report({});
            ASSERT_NE(before, after) << button << ' ' << otherProgram;
            if (automatic) {
                ASSERT_NE(marked(before), marked(after)) << otherProgram << ": the change moves the marks";
            }
            EXPECT_TRUE(during == before || during == after) << button << ' ' << otherProgram;
            before = after;
        }
    }
}

// A draw deleted during the first training costs one more pass of the work it spoiled, no more:
// the forecast of one wheel trains twice; the automatic mode, whose two chosen wheels train after
// its ranking, trains three times (the spoiled training, then both wheels of the new ranking).
TEST_F(AIWindow, ADrawDeletedDuringTheFirstTrainingCostsOneMorePass)
{
    ASSERT_TRUE(open());
    limitEpochs(2);
    int trainings = 0;
    QObject ctx; // ends the connection with the locals it writes
    QObject::connect(net(), &cVIZU_B::StartTraining, &ctx, [&] { ++trainings; });
    const struct {
        const char* button;
        int trainings;
    } cases[] = {{"cmdElaboraDati", 2}, {"cmdAutomatic", 3}};
    for (const auto& c : cases) {
        selectWheels({QStringLiteral("BA")});
        const QString date =
            gConnection->rsGetSQL(QStringLiteral("SELECT DISTINCT +dtEstr FROM storico ORDER BY 1 DESC LIMIT 1 OFFSET 4"))->value(0).toText();
        trainings = 0;
        bool deleted = false;
        {
            testsupport::YieldScope hook([&] {
                if (trainings == 1 && !deleted) {
                    deleted = true;
                    testsupport::deleteDraw(date);
                }
            });
            emit at<isButton>(c.button)->Click();
        }
        ASSERT_TRUE(deleted) << c.button;
        EXPECT_EQ(trainings, c.trainings) << c.button;
    }
}

// The national wheel has no draws before 2005. In a run up to 2003 its line of the convergence
// table cannot be worked out: it stays at zero without a box or a record in the log, whichever
// wheel was chosen, and the run gives its report. Chosen, the wheel says so in its report line,
// and its statistics say so in their box.
TEST_F(AIWindow, AWheelWithoutDrawsInThePeriodIsPassedOverInTheConvergenceTable)
{
    ASSERT_TRUE(open());
    limitEpochs(5);
    click(at<QCheckBox>("chkEstrazioneLast"));
    at<QLineEdit>("dtpA")->setText(QStringLiteral("31/12/2003"));
    const struct {
        const char* wheel;
        QString says; // the report's line for the wheel
    } cases[] = {
        {"BA", QStringLiteral("=> RUOTA: BA")},
        {"RN", QStringLiteral("=> RUOTA: RN - esempi di addestramento non disponibili, ruota non elaborata")},
    };
    for (const auto& c : cases) {
        selectWheels({QString::fromLatin1(c.wheel)});
        boxes.shown.clear();
        const qsizetype logged = errLog().size();
        emit at<isButton>("cmdElaboraDati")->Click();
        ASSERT_FALSE(window->isRunning()) << c.wheel;
        EXPECT_EQ(boxes.lines(), QStringList()) << c.wheel;
        EXPECT_EQ(errLog().mid(logged), QString()) << c.wheel;
        const QStringList lines = reportLines(window->reportText());
        EXPECT_NE(lines.indexOf(QStringLiteral("RN:\tIN/TG: 0 %\t0,00\t0,00\t0,00")), -1) << c.wheel;
        EXPECT_NE(lines.indexOf(c.says), -1) << c.wheel;
    }
    boxes.shown.clear();
    emit at<isButton>("cmdStat")->Click();
    ASSERT_EQ(boxes.count(), 1u) << boxes.lines().join(u'\n').toStdString();
    EXPECT_EQ(boxes.shown[0].kind, rt::BoxKind::Error);
    EXPECT_TRUE(boxes.text(0).contains(QStringLiteral("mFuncApp.SelfTest()"))) << boxes.text(0).toStdString();
}

TEST_F(AIWindow, AWheelWhoseExamplesCannotLoadIsReportedOnceAsSkipped)
{
    // A draw of the wheel inside the period of its examples (not in the convergence samples)
    // holds a number that is no number.
    const QDate bad = nthBack(15, lastDraw());
    ASSERT_TRUE(gConnection->Execute(QStringLiteral("UPDATE storico SET estr3='x' WHERE ruota='RN' AND dtEstr='") +
                                     bad.toString(QStringLiteral("yyyy-MM-dd")) + u'\''));
    ASSERT_TRUE(open());
    limitEpochs(20);
    selectWheels({QStringLiteral("BA"), QStringLiteral("RN")});
    boxes.shown.clear();
    emit at<isButton>("cmdElaboraDati")->Click();
    // One message, the builder's, and no empty section.
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, rt::BoxKind::Error);
    EXPECT_TRUE(errLog().contains(QStringLiteral("cTrainingSet2.LoadTrainingSets()")));
    const QStringList lines = reportLines(window->reportText());
    EXPECT_NE(lineStarting(lines, QStringLiteral("=> RUOTA: RN - esempi di addestramento non disponibili")), -1);
    const int at1 = lineStarting(lines, QStringLiteral("****************************** PREVISIONE 1 "));
    ASSERT_GT(at1, 0);
    EXPECT_EQ(lines[at1 + 2], QStringLiteral("=> RUOTA: BA"));
    EXPECT_EQ(lineStarting(lines, QStringLiteral("****************************** PREVISIONE 2 ")), -1);
    EXPECT_EQ(lineStarting(lines, QStringLiteral("****************************** PREVISIONE 0 ")), -1);
    EXPECT_TRUE(at<isButton>("cmdElaboraDati")->enabled());
}

TEST_F(AIWindow, RecentlyDrawnNumbersAreRemovedAndAFailedSearchKeepsThem)
{
    ASSERT_TRUE(open());
    const QDate end = lastDraw();
    const auto last = wheelDraw(QStringLiteral("BA"), end);
    const auto before = wheelDraw(QStringLiteral("BA"), nthBack(2, end));
    ASSERT_TRUE(last && before);
    std::set<int> drawn(last->begin(), last->end());
    drawn.insert(before->begin(), before->end());
    DynArray<double> asked;
    std::vector<double> expected;
    for (int n = 1; n <= 90; n += 7) {
        asked.append(n);
        if (!drawn.count(n))
            expected.push_back(n);
    }
    asked.append((*last)[0]);
    boxes.shown.clear();
    EXPECT_EQ(window->RemoveRecentlyDrawn(dateText(end), asked, QStringLiteral("BA"), 2).values(), expected);
    EXPECT_EQ(boxes.count(), 0u);
    // More draws back than the archive holds: the search cannot be made, nothing is dropped.
    EXPECT_EQ(window->RemoveRecentlyDrawn(dateText(end), asked, QStringLiteral("BA"), 10000000).values(), asked.values());
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, rt::BoxKind::Warning);
}

TEST(AIWindowNumbers, OutputsBecomeForecastNumbers)
{
    const DynArray<double> clamped = fAI2::ClampOutputs({0.3, 45.5, 46.5, 97.2, std::nan("")});
    EXPECT_EQ(clamped.values(), (std::vector<double>{1, 45.5, 46.5, 90, 1}));
    struct Case {
        std::vector<double> outputs;
        bool sort;
        std::vector<double> numbers;
    } cases[] = {
        {{0.3, 45.5, 46.5, 97.2}, true, {1, 46, 90}},
        {{90, 3, 46.5, 3.2, 2.5}, false, {90, 3, 46, 2}},
        {{12.5, 12.5, 13.5}, true, {12, 14}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fAI2::ForecastNumbers(fAI2::ClampOutputs(c.outputs), c.sort).values(), c.numbers);
}

TEST(AIWindowNumbers, TheRankingSortsByConvergenceAndKeepsTies)
{
    std::vector<BestSelAIItem> items{{QStringLiteral("BA"), false, 0.5}, {QStringLiteral("CA"), false, -0.2},
                                     {QStringLiteral("FI"), false, 0.5}, {QStringLiteral("GE"), false, 0.1}};
    fAI2::QuickSortBestSelAI(items);
    QStringList order;
    for (const BestSelAIItem& i : items)
        order << i.sRuota;
    EXPECT_EQ(order, (QStringList{QStringLiteral("CA"), QStringLiteral("GE"), QStringLiteral("BA"), QStringLiteral("FI")}));
}

TEST_F(AIWindow, TheAutomaticModePicksTheTwoBestConvergingWheels)
{
    ASSERT_TRUE(open());
    limitEpochs(20);
    selectWheels({QStringLiteral("CA")});
    boxes.shown.clear();
    emit at<isButton>("cmdAutomatic")->Click();
    EXPECT_FALSE(window->isRunning());
    EXPECT_EQ(boxes.lines(), QStringList{});

    // Consecutive examples, three of them, from the third draw back.
    const QDate end = lastDraw();
    const QDate ref = nthBack(3, end);
    std::vector<std::pair<double, QString>> ranking;
    const char* wheels[11] = {"BA", "CA", "FI", "GE", "MI", "NA", "PA", "RM", "TO", "VE", "RN"};
    for (int i = 0; i < 11; ++i) {
        const Samples s = samples(QString::fromLatin1(wheels[i]), ref, 3, 1);
        ranking.push_back({pearson(s.in, s.tg), QString::fromLatin1(wheels[i])});
    }
    std::vector<std::pair<double, QString>> sorted = ranking;
    std::stable_sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.first > b.first; });
    ASSERT_GT(sorted[1].first - sorted[2].first, 1e-9) << "a tie at the cut would make the check ambiguous";
    const std::set<QString> best{sorted[0].second, sorted[1].second};
    const QStringList chosen = selectedWheels();
    EXPECT_EQ(std::set<QString>(chosen.begin(), chosen.end()), best);
    ASSERT_EQ(window->aBestSel.size(), 11u);
    EXPECT_TRUE(window->aBestSel.back().bSelected);
    EXPECT_EQ(window->aBestSel.back().sRuota, sorted[0].second);

    EXPECT_TRUE(at<QRadioButton>("optTrainingTp1")->isChecked());
    EXPECT_TRUE(at<QCheckBox>("chkEarlyStop")->isChecked());
    EXPECT_TRUE(at<QCheckBox>("chkEscludiSortiti")->isChecked());
    EXPECT_EQ(at<QLineEdit>("txtSortiti")->text(), QStringLiteral("2"));
    EXPECT_TRUE(window->bAutomatic);

    const QStringList lines = reportLines(window->reportText());
    EXPECT_EQ(lines[1], QStringLiteral("=> METODO DI ADDESTRAMENTO (Training): Consecutive"));
    for (int i = 0; i < 11; ++i) {
        const QString alias = QString::fromLatin1(wheels[i]);
        const int l = lineStarting(lines, alias + QStringLiteral(":\t"));
        ASSERT_GE(l, 0) << wheels[i];
        EXPECT_TRUE(lines[l].endsWith(best.count(alias) ? QStringLiteral("\tF") : QStringLiteral("\t"))) << wheels[i];
        EXPECT_FALSE(!best.count(alias) && lines[l].endsWith(QStringLiteral("F"))) << wheels[i];
    }
    int sections = 0;
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("=> RUOTA: "))) {
            EXPECT_TRUE(best.count(line.mid(10))) << line.toStdString();
            ++sections;
        }
    }
    EXPECT_EQ(sections, 2);
}

TEST_F(AIWindow, CtrlSShowsStatisticsWhichDescribeTheExamples)
{
    ASSERT_TRUE(open());
    auto* stat = at<isButton>("cmdStat");
    auto ctrlS = [&] { QTest::keyClick(at<QLineEdit>("txtNumTrainingSet"), Qt::Key_S, Qt::ControlModifier); };
    ctrlS();
    EXPECT_TRUE(stat->isVisible());
    ctrlS();
    EXPECT_FALSE(stat->isVisible());
    ctrlS();

    emit stat->Click();
    EXPECT_EQ(window->reportText(), QStringLiteral("\r\n"));

    selectWheels({QStringLiteral("MI")});
    emit stat->Click();
    const QStringList lines = reportLines(window->reportText());
    ASSERT_GE(lines.size(), 15);
    EXPECT_EQ(lines[0], QString());
    EXPECT_EQ(lines[1], QStringLiteral("MI"));
    const Samples s = samples(QStringLiteral("MI"), lastDraw(), 9, 0);
    auto value = [&](int i, const char* head) {
        const QString h = QString::fromUtf8(head);
        EXPECT_TRUE(lines[i].startsWith(h)) << lines[i].toStdString();
        return lines[i].mid(h.size()).replace(u',', u'.').toDouble();
    };
    EXPECT_NEAR(value(2, "ST.DEV. IN => "), std::sqrt(sampleVariance(s.in)), 1e-9);
    EXPECT_NEAR(value(3, "ST.DEV. TG => "), std::sqrt(sampleVariance(s.tg)), 1e-9);
    EXPECT_NEAR(value(4, "AVG IN => "), mean(s.in), 1e-9);
    EXPECT_NEAR(value(5, "AVG TG => "), mean(s.tg), 1e-9);
    EXPECT_NEAR(value(6, "K.VAR. IN => "), sampleVariance(s.in), 1e-6);
    EXPECT_TRUE(lines[8].startsWith(QStringLiteral("ZSCORE IN => ")));
    EXPECT_TRUE(lines[9].startsWith(QStringLiteral("ZSCORE TG=> ")));
    const double half = 1.282 * std::sqrt(sampleVariance(s.in)) / std::sqrt(double(s.in.size()));
    EXPECT_NEAR(value(10, "Confidence IN MIN => "), mean(s.in) - half, 1e-9);
    EXPECT_NEAR(value(11, "Confidence IN MAX => "), mean(s.in) + half, 1e-9);
    EXPECT_EQ(lines[14], QStringLiteral("----------------------"));
}

TEST_F(AIWindow, ZozuzSelectsTheChosenGroup)
{
    ASSERT_TRUE(open());
    selectWheels({QStringLiteral("BA")});
    QTimer::singleShot(0, [] {
        QWidget* picker = QApplication::activeModalWidget();
        ASSERT_TRUE(picker);
        click(part<QRadioButton>(picker, "optZozuz1"));
        emit part<isButton>(picker, "cmdOK")->Click();
    });
    emit at<isButton>("cmdZozuz")->Click();
    EXPECT_EQ(selectedWheels(), (QStringList{QStringLiteral("GE"), QStringLiteral("MI"), QStringLiteral("TO"),
                                             QStringLiteral("VE")}));
}

TEST_F(AIWindow, AFailingRunGivesThePanelBack)
{
    ASSERT_TRUE(open());
    selectWheels({QStringLiteral("BA")});
    bool thrown = false;
    testsupport::YieldScope yields(
        [&] {
            if (!thrown && window && window->reportText().startsWith(QStringLiteral("=> Analisi"))) {
                thrown = true;
                throw std::runtime_error("the event loop failed");
            }
        },
        0);
    boxes.shown.clear();
    emit at<isButton>("cmdElaboraDati")->Click();
    ASSERT_TRUE(thrown);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, rt::BoxKind::Error);
    EXPECT_TRUE(errLog().contains(QStringLiteral("fAI2.PrevisioneTotale()")));
    EXPECT_FALSE(window->isRunning());
    EXPECT_TRUE(at<isButton>("cmdElaboraDati")->enabled());
    EXPECT_TRUE(at<QListWidget>("lstRuote")->isEnabled());
    EXPECT_TRUE(at<QLineEdit>("txtNumTrainingSet")->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// However a run ends, each field a switch governs is as the switch gives it, in the colours the
// switch's click gives it: "dal" while "ultima estrazione" is ticked and the count of "Rimuovi
// sortiti nelle ultime:" while it is not stay disabled, the fields switched on stay enabled.
TEST_F(AIWindow, ARunGivesEachFieldTheStateItsSwitchGivesIt)
{
    ASSERT_TRUE(open());
    limitEpochs(3);
    click(at<QCheckBox>("chkMaxError"));
    selectWheels({QStringLiteral("BA")});
    const auto states = [&] {
        QStringList out;
        for (const char* name : {"txtLearningRate", "txtMaxEpoch", "txtMaxError", "txtHiddenNumber", "txtSortiti", "dtpA", "dtpDa"}) {
            const auto* f = at<QLineEdit>(name);
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(QLatin1String(name))
                       .arg(f->isEnabled())
                       .arg(f->palette().color(QPalette::Base).name(), f->palette().color(QPalette::Text).name());
        }
        return out;
    };
    ASSERT_FALSE(at<QLineEdit>("dtpA")->isEnabled());
    ASSERT_FALSE(at<QLineEdit>("txtSortiti")->isEnabled());
    ASSERT_FALSE(at<QLineEdit>("txtMaxError")->isEnabled());
    ASSERT_TRUE(at<QLineEdit>("txtMaxEpoch")->isEnabled());
    const QStringList before = states();
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped" : "ended");
        QObject ctx; // ends the connection with the locals it writes
        if (stopped)
            QObject::connect(net(), &cVIZU_B::ErrorNet, &ctx, [&] { emit at<isButton>("cmdStop")->Click(); });
        emit at<isButton>("cmdElaboraDati")->Click();
        ASSERT_FALSE(window->isRunning());
        EXPECT_EQ(states(), before);
        EXPECT_TRUE(at<QCheckBox>("chkEstrazioneLast")->isEnabled());
        EXPECT_TRUE(at<QLineEdit>("txtNumTrainingSet")->isEnabled());
    }
}

TEST_F(AIWindow, StopDuringTheRankingEndsTheAutomaticMode)
{
    ASSERT_TRUE(open());
    selectWheels({QStringLiteral("BA"), QStringLiteral("CA")});
    testsupport::YieldScope yields(
        [&] {
            if (window && window->aBestSel.size() == 3 && !window->bStop)
                emit at<isButton>("cmdStop")->Click();
        },
        0);
    int epochs = 0;
    QObject ctx; // ends the connection with the locals it writes
    QObject::connect(net(), &cVIZU_B::ErrorNet, &ctx, [&] { ++epochs; });
    emit at<isButton>("cmdAutomatic")->Click();
    EXPECT_EQ(window->aBestSel.size(), 3u);
    EXPECT_TRUE(selectedWheels().isEmpty());
    EXPECT_EQ(epochs, 0);
    EXPECT_EQ(window->reportText(), QString());
    EXPECT_FALSE(window->bAutomatic);
    EXPECT_TRUE(at<isButton>("cmdElaboraDati")->enabled());
}

TEST_F(AIWindow, WheelsAreTakenByAliasWhateverTheListOrder)
{
    // The wheel table lists the wheels in reverse: positions no longer match wheel numbers.
    ASSERT_TRUE(gConnection->Execute(QStringLiteral("UPDATE ruote SET sortOrder = 100 - sortOrder")));
    ASSERT_TRUE(open());
    auto* list = at<QListWidget>("lstRuote");
    ASSERT_EQ(list->count(), 11);
    EXPECT_EQ(list->item(0)->data(Qt::UserRole).toString(), QStringLiteral("RN"));
    limitEpochs(5);
    selectWheels({QStringLiteral("BA")});
    emit at<isButton>("cmdElaboraDati")->Click();
    const QStringList lines = reportLines(window->reportText());
    EXPECT_NE(lines.indexOf(QStringLiteral("=> RUOTA: BA")), -1);
    EXPECT_EQ(lineStarting(lines, QStringLiteral("=> RUOTA: RN")), -1);
}

TEST_F(AIWindow, LeavingAFieldWithABadValueWarnsAndKeepsTheFocus)
{
    ASSERT_TRUE(open());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    click(at<QCheckBox>("chkEstrazioneLast")); // the end date can be typed
    const struct {
        const char* field;
        const char* text;
        const char* box;
    } cases[] = {
        {"txtNumTrainingSet", "0", "warning|Digitare un numero di trainingset > 0 (1 trainingSet=2 estrazioni)"},
        {"dtpA", "31/02/2024", "warning|Il formato della data non è valido!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        auto* field = at<QLineEdit>(c.field);
        field->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(windowtest::waitFor([&] { return field->hasFocus(); }));
        field->setText(QString::fromLatin1(c.text));
        boxes.shown.clear();
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_EQ(boxes.lines(), QStringList{QString::fromUtf8(c.box)});
        EXPECT_TRUE(windowtest::waitFor([&] { return field->hasFocus(); }));
        field->setText(QString::fromLatin1(c.field) == QLatin1String("dtpA") ? dateText(lastDraw()) : QStringLiteral("9"));
    }
    // A good end date derives the period again.
    auto* end = at<QLineEdit>("dtpA");
    end->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(windowtest::waitFor([&] { return end->hasFocus(); }));
    end->setText(dateText(nthBack(5, lastDraw())));
    boxes.shown.clear();
    QTest::keyClick(end, Qt::Key_Tab);
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(at<QLineEdit>("dtpDa")->text(), dateText(nthBack(22, lastDraw())));
}

// "ultima estrazione", "Reimposta" and the statistics while another program holds the archive
// whole, and "ultima estrazione" while the draws change at every read: one box says why, and the
// switches, the period, the settings and the report stay as they were; once the archive is free,
// the same click does its work. Switched on, "ultima estrazione" shows the newest draw before it
// reads the period's first: held only then, it puts that date back too.
TEST_F(AIWindow, AClickWithoutOneStateSaysWhyAndLeavesTheSettingsAsTheyWere)
{
    ASSERT_TRUE(open());
    auto* last = at<QCheckBox>("chkEstrazioneLast");
    const auto shown = [&] {
        QStringList out{QString::number(at<QLineEdit>("dtpA")->isEnabled()),
                        QString::number(at<QLineEdit>("txtMaxEpoch")->isEnabled())};
        for (const char* field : {"dtpA", "dtpDa", "txtNumTrainingSet", "txtLearningRate", "txtMaxEpoch"})
            out << at<QLineEdit>(field)->text();
        for (const char* check : {"chkEstrazioneLast", "chkMaxEpoch", "optTrainingTp1"})
            out << QString::number(at<QAbstractButton>(check)->isChecked());
        out << window->reportText();
        return out;
    };
    const windowtest::LastDrawSwitchClicks switching =
        windowtest::lastDrawSwitchClicks(last, at<QLineEdit>("dtpA"), [&] { window->setTraininingParam(); });
    std::vector<windowtest::HeldClick> held = switching.held;
    held.push_back({"Reimposta",
                    [&] {
                        at<QLineEdit>("txtNumTrainingSet")->setText(QStringLiteral("20"));
                        click(at<QRadioButton>("optTrainingTp1"));
                        click(at<QCheckBox>("chkMaxEpoch"));
                    },
                    [&](const auto& hold) {
                        hold();
                        emit at<isButton>("cmdReimposta")->Click();
                    }});
    held.push_back({"the statistics of a wheel", [&] { selectWheels({QStringLiteral("BA")}); },
                    [&](const auto& hold) {
                        hold();
                        emit at<isButton>("cmdStat")->Click();
                    }});
    windowtest::expectHeldClicksSayWhyAndChangeNothing(boxes, archive->path(), held, shown);
    windowtest::expectClicksAmidChangesSayWhyAndChangeNothing(boxes, archive->path(), switching.amidChanges, shown);
}

// Nothing on the clipboard, pasted into the window's text pane.
TEST_F(AIWindow, AnEmptyClipboardPastesNothing)
{
    ASSERT_TRUE(open());
    pastetest::expectPanesIgnoreAnEmptyClipboard(window);
}
