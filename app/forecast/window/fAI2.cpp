/*
 * Builds the window that sets up, starts and stops the training of a forecasting network, and
 * shows its error plot and report. The constructor creates the controls and the network, then
 * fills in defaults that depend on the draw archive. From then on the switches, the examples count
 * and the end date decide the period's start and the automatic learning rate. A run is held by
 * m_guard and takes its numbers from a checked snapshot of the fields, while Stop, Next and
 * closing only raise flags. Signals from the network come back into the window to draw the error
 * and to end training early.
 */
#include "fAI2.h"
#include "controls/Caption.h"
#include "controls/Splitter.h"
#include "controls/TextPane.h"
#include "controls/ctlPlot.h"
#include "controls/isButton.h"
#include "core/SysParam.h"
#include "core/mFSO.h"
#include "core/mFunctions.h"
#include "core/mMain.h"
#include "forecast/cVIZU_B.h"
#include "forms/ClickReads.h"
#include "forms/DesignArea.h"
#include "forms/FormFactory.h"
#include "forms/FormLook.h"
#include "forms/mDBWindows.h"
#include "forms/mFuncApp.h"
#include "forms/mFunctionsWindows.h"
#include "forms/WindowKit.h"
#include "numeric/mFuncAppLearning.h"

#include "runtime/Dates.h"
#include "runtime/Numbers.h"
#include "runtime/RtError.h"
#include "runtime/Yield.h"
#include "ui/look/Fonts.h"
#include "ui/look/Picture.h"
#include "ui/look/Twips.h"
#include "ui/desktop/EscapeKey.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using FormLook::twipRect;

// The settings pane's inner width in the design (twips): the command bar spans it.
constexpr int kSettingsPane = 13200;

using FormLook::button;
using FormLook::caption;
using FormLook::iconButton;
using ProgramPictures::Kind;
using FormLook::setTitleLine;

// ResetAILSTM hands this to the network as its element separator.
const QString kSep = QStringLiteral("#");

// A number read from a field: "." typed by the user counts as the decimal comma.
std::optional<double> fieldNumber(const QString& text)
{
    // Each "." becomes a ",", so "0.05" and "0,05" read alike. A dot is therefore never a
    // thousands mark here: "1.000" is read as "1,000", which is one and not a thousand.
    QString t = text;
    t.replace(u'.', u',');
    return rt::checkedNumber(t);
}

} // namespace

// The order matters. The event filter goes only to children that exist at that moment, so
// buildControls comes first, and setParam needs both the controls and the network that
// buildControls creates. A control added after the constructor has to get the filter separately or
// its keys go unchecked. WA_DeleteOnClose makes the window delete itself once a close is accepted.
fAI2::fAI2(QWidget* parent) : QWidget(parent, Qt::Window), m_guard(this)
{
    setObjectName(QStringLiteral("fAI2"));
    FormLook::showTitleWhenActive(this, QStringLiteral("Intelligenza Artificiale"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Intelligenza Artificiale"));
    buildControls();
    // The window sees the keys before its controls.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    setParam();
    // Normal size: both panes at their first widths, down to the settings' last row.
    FormLook::openMaximised(this, 13200 + 100 + 6000, 8160);
}

fAI2::~fAI2() = default;

// Creates the widgets with fixed positions in twips, connects their signals and creates the
// network last. It sets no starting values: setParam does that afterwards, when the archive object
// exists too.
void fAI2::buildControls()
{
    m_Splitter1 = new Splitter(this);
    m_Splitter1->setObjectName(QStringLiteral("Splitter1"));
    m_picBase = new QWidget(m_Splitter1);
    m_picBase->setObjectName(QStringLiteral("picBase"));
    FormLook::setBackground(m_picBase, ui::toQColor(FormLook::kDarkColour));
    m_picRes = new QWidget(m_Splitter1);
    m_picRes->setObjectName(QStringLiteral("picRes"));

    m_txtRes = new TextPane(m_picRes);
    m_txtRes->setObjectName(QStringLiteral("txtRes"));
    m_txtRes->setReadOnly(true);
    m_txtRes->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_txtRes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtRes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtRes->setFont(ui::programFont(QStringLiteral("Terminal"), 6, true));
    m_txtRes->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: black; color: white; }"));

    QWidget* p = m_picBase;
    // Left column: the network's parameters.
    caption(p, QStringLiteral("lblParametri"), QStringLiteral("Parametri I.A."), twipRect(120, 60, 2700, 300));
    caption(p, QStringLiteral("lblLearningRate"), QStringLiteral("Learning rate:"), twipRect(120, 450, 1260, 315));
    m_txtLearningRate = FormLook::textBox(p, "txtLearningRate", twipRect(1440, 450, 960, 315),
                                          QStringLiteral("Fattore di apprendimento"));
    // Ticked means that the user types the value, unticked that the program supplies it. The
    // handlers for the epoch limit and the hidden neurons follow the same sense.
    m_chkLearningRate =
        FormLook::checkBox(p, QStringLiteral("chkLearningRate"), QString(), twipRect(2460, 450, 300, 315));
    caption(p, QStringLiteral("lblMaxEpoch"), QStringLiteral("Max epoch:"), twipRect(120, 840, 1260, 315));
    m_txtMaxEpoch =
        FormLook::textBox(p, "txtMaxEpoch", twipRect(1440, 840, 960, 315),
                          QStringLiteral("Limita i loop di training (termina l'elaborazione al raggiungimento "
                                         "dell'epoca indicata), -1=infinito"));
    m_chkMaxEpoch = FormLook::checkBox(p, QStringLiteral("chkMaxEpoch"), QString(), twipRect(2460, 840, 300, 315));
    caption(p, QStringLiteral("lblMaxError"), QStringLiteral("Max error:"), twipRect(120, 1230, 1260, 315));
    m_txtMaxError = FormLook::textBox(p, "txtMaxError", twipRect(1440, 1230, 720, 315),
                                      QStringLiteral("Al raggiungimento dell'errore indicato, termina l'elaborazione"));
    caption(p, QStringLiteral("lblPerc"), QStringLiteral("%"), twipRect(2190, 1230, 210, 315));
    m_chkMaxError = FormLook::checkBox(p, QStringLiteral("chkMaxError"), QString(), twipRect(2460, 1230, 300, 315));
    caption(p, QStringLiteral("lblHidden"), QStringLiteral("Neuroni H: "), twipRect(120, 1620, 1260, 315));
    m_txtHiddenNumber = FormLook::textBox(p, "txtHiddenNumber", twipRect(1440, 1620, 960, 315),
                                          QStringLiteral("Numero di neuroni sullo strato nascosto"));
    m_chkAutoHidden = FormLook::checkBox(p, QStringLiteral("chkAutoHidden"), QString(), twipRect(2460, 1620, 300, 315));
    caption(p, QStringLiteral("lblNormalizzazione"), QStringLiteral("Normalizzazione"), twipRect(120, 2100, 2700, 300));
    m_ckhDynamicStandardization = FormLook::checkBox(
        p, QStringLiteral("ckhDynamicStandardization"), QStringLiteral("Norm. dinamica"),
        twipRect(120, 2490, 2640, 315),
        QStringLiteral("Normalizzazione Statica= da 1 a 90, Dinamica = da x a y in funzione dei valori "
                       "contenuti negli esempi"));
    const char* normCaptions[3] = {"Scala decimale", "Z-SCORE", "Min-Max"};
    const QString normTips[3] = {QStringLiteral("Normalizzazione dei valori in scala decimale"),
                                 QStringLiteral("Normalizzazione dei valori con StdDev rispetto alla media"),
                                 QStringLiteral("Normalizzazione valori in un range numerico (1-90)")};
    // The index is the link to the meaning of each button: GetNormalizationType looks up the type
    // by position, so reordering the captions means reordering its table as well.
    for (int i = 0; i < 3; ++i) {
        auto* o = new QRadioButton(QString::fromLatin1(normCaptions[i]), p);
        o->setObjectName(QStringLiteral("optNormalize%1").arg(i));
        o->setGeometry(twipRect(120, 2880 + i * 360, 2640, 315));
        o->setToolTip(normTips[i]);
        connect(o, &QRadioButton::clicked, this, &fAI2::optNormalize_Click);
        m_optNormalize[size_t(i)] = o;
    }
    WindowKit::optionGroup(m_optNormalize);
    // The filler below the parameter column.
    auto* filler = new QWidget(p);
    filler->setObjectName(QStringLiteral("picFiller"));
    filler->setGeometry(twipRect(120, 4020, 2700, 3600));

    // Middle top: training mode and positions (the option buttons sit in a frame of their own).
    caption(p, QStringLiteral("lblTraining"), QStringLiteral("Modalità di training (addestramento della rete neurale)"),
            twipRect(2940, 60, 5760, 300));
    // Qt makes radio buttons exclusive among those with the same parent widget. With a parent of
    // their own, choosing a training mode does not clear the chosen normalization.
    auto* trainingFrame = new QWidget(p);
    trainingFrame->setObjectName(QStringLiteral("fraTraining"));
    trainingFrame->setGeometry(twipRect(2940, 450, 5760, 360));
    const char* trainCaptions[2] = {"One to one", "Consecutive"};
    const QString trainTips[2] = {
        QStringLiteral("Carica le estrazioni in modo alternato, 1 input, 1 output"),
        QStringLiteral("1 estrazione di input e 1 di output, l'output della precedente diventa l'input della successiva")};
    for (int i = 0; i < 2; ++i) {
        auto* o = new QRadioButton(QString::fromLatin1(trainCaptions[i]), trainingFrame);
        o->setObjectName(QStringLiteral("optTrainingTp%1").arg(i));
        // Relative to the frame and not to the pane, so the first button starts at 0.
        o->setGeometry(twipRect(i * 2460, 0, 2400, 315));
        o->setToolTip(trainTips[i]);
        // The index is captured by value because the loop variable is gone by the time of a click.
        // It becomes eTrainingType directly: 0 for one to one, 1 for consecutive.
        connect(o, &QRadioButton::clicked, this, [this, i] { optTrainingTp_Click(i); });
        m_optTrainingTp[size_t(i)] = o;
    }
    WindowKit::optionGroup(m_optTrainingTp);
    m_chkEarlyStop = FormLook::checkBox(
        p, QStringLiteral("chkEarlyStop"), QStringLiteral("Ferma l'addestramento se trovi risultati migliori"),
        twipRect(2940, 840, 5760, 315),
        QStringLiteral("Al raggiungimento dei risultati migliori l'addestramento si ferma automaticamente"));
    m_chkSortByAsc =
        FormLook::checkBox(p, QStringLiteral("chkSortByAsc"), QStringLiteral("Estratti in ordine ascendente"),
                           twipRect(2940, 1200, 5760, 315),
                           QStringLiteral("Ordina gli estratti sulle ruote dal numero più basso al più alto"));
    caption(p, QStringLiteral("lblInput"), QStringLiteral("  Input:"), twipRect(2940, 1620, 1080, 315));
    caption(p, QStringLiteral("lblTarget"), QStringLiteral("  Target:"), twipRect(2940, 2010, 1080, 315));
    const char* posCaptions[5] = {"1°", "2°", "3°", "4°", "5°"};
    for (int i = 0; i < 5; ++i) {
        m_chkInput[size_t(i)] =
            FormLook::checkBox(p, QStringLiteral("chkInput%1").arg(i), QString::fromUtf8(posCaptions[i]),
                               twipRect(4080 + i * 750, 1620, 720, 315));
        m_chkOutput[size_t(i)] =
            FormLook::checkBox(p, QStringLiteral("chkOutput%1").arg(i), QString::fromUtf8(posCaptions[i]),
                               twipRect(4080 + i * 750, 2010, 720, 315));
        // Inputs and targets share one handler, since both counts enter the automatic learning
        // rate.
        connect(m_chkInput[size_t(i)], &QCheckBox::clicked, this, &fAI2::chkInput_Click);
        connect(m_chkOutput[size_t(i)], &QCheckBox::clicked, this, &fAI2::chkInput_Click);
    }

    // Middle bottom: the wheels and the automatic forecast.
    caption(p, QStringLiteral("lblRuote"), QStringLiteral("Ruote"), twipRect(2940, 2490, 2340, 300));
    caption(p, QStringLiteral("lblAutomatica"), QStringLiteral("Previsione I.A. automatica"),
            twipRect(5400, 2490, 3300, 300));
    m_cmdZozuz = button(p, "cmdZozuz", QStringLiteral("ZOZUZ"), twipRect(2940, 2880, 2340, 390));
    m_chkTutte = FormLook::checkBox(p, QStringLiteral("chkTutte"), QStringLiteral("Tutte le ruote"),
                                    twipRect(2940, 3330, 2340, 315));
    m_lstRuote = new QListWidget(p);
    m_lstRuote->setObjectName(QStringLiteral("lstRuote"));
    // Each click toggles one wheel and leaves the others selected, so a run can cover several
    // wheels without modifier keys.
    m_lstRuote->setSelectionMode(QAbstractItemView::MultiSelection);
    m_lstRuote->setGeometry(twipRect(2940, 3690, 2340, 3240));
    m_cmdAutomatic = button(p, "cmdAutomatic", QStringLiteral("Lascia decidere all' I.A."), twipRect(5400, 2880, 3300, 4050));

    // Right: the examples and the training plot.
    caption(p, QStringLiteral("lblSerie"), QStringLiteral("Serie di addestramento I.A."),
            twipRect(8820, 60, 4200, 300));
    caption(p, QStringLiteral("lblNumEsempi"), QStringLiteral("Num. Esempi"), twipRect(8820, 450, 1320, 315));
    m_txtNumTrainingSet = FormLook::textBox(p, "txtNumTrainingSet", twipRect(10200, 450, 900, 315));
    caption(p, QStringLiteral("lblDal"), QStringLiteral("dal"), twipRect(8820, 840, 600, 315));
    // Holds the newest date of the period. The older end, m_dtpDa, is worked out from this date
    // and the number of examples, which is why that field is read-only.
    m_dtpA = FormLook::textBox(p, "dtpA", twipRect(9480, 840, 1320, 315));
    m_chkEstrazioneLast = FormLook::checkBox(p, QStringLiteral("chkEstrazioneLast"),
                                             QStringLiteral("ultima estrazione"), twipRect(10860, 840, 2160, 315));
    caption(p, QStringLiteral("lblFinoA"), QStringLiteral("fino a"), twipRect(8820, 1230, 600, 315));
    m_dtpDa = FormLook::textBox(p, "dtpDa", twipRect(9480, 1230, 1320, 315));
    m_dtpDa->setReadOnly(true);
    m_chkEscludiSortiti = FormLook::checkBox(
        p, QStringLiteral("chkEscludiSortiti"), QStringLiteral("Rimuovi sortiti nelle ultime:"),
        twipRect(8820, 1620, 2700, 315), QStringLiteral("Rimuove dalla previsione i numeri già sortiti in precedenza"));
    m_txtSortiti = FormLook::textBox(p, "txtSortiti", twipRect(11580, 1620, 450, 315));
    caption(p, QStringLiteral("lblEstrazioni"), QStringLiteral("estrazioni"), twipRect(12090, 1620, 930, 315));
    caption(p, QStringLiteral("lblIntelligenza"), QStringLiteral("Intelligenza Artificiale"),
            twipRect(8820, 2100, 4200, 300));
    m_ctlPlotVIZU = new ctlPlot(p);
    m_ctlPlotVIZU->setObjectName(QStringLiteral("ctlPlotVIZU"));
    m_ctlPlotVIZU->setGeometry(twipRect(8820, 2490, 4200, 4440));

    // Hidden parts: the statistics button (Ctrl+S) and the test controls, which do nothing.
    m_cmdStat = button(p, "cmdStat", QStringLiteral("Statistiche"), twipRect(5400, 7080, 3300, 390));
    m_cmdStat->hide();
    for (const char* name : {"test1", "test2", "Command3"})
        button(p, name, QString::fromLatin1(name), twipRect(120, 7080, 900, 390))->hide();
    auto* cmbRicorsione = new QComboBox(p);
    cmbRicorsione->setObjectName(QStringLiteral("cmbRicorsione"));
    cmbRicorsione->hide();
    caption(p, QStringLiteral("lblRicorsioni"), QStringLiteral("ricorsioni"), twipRect(1080, 7080, 900, 300))->hide();

    // Command bar.
    m_picCommands = new QWidget(p);
    m_picCommands->setObjectName(QStringLiteral("picCommands"));
    FormLook::setBackground(m_picCommands, ui::toQColor(0x202020));
    // The position given here is only a start: layoutPanes stretches the bar to the pane's width
    // and keeps it at the bottom. The buttons in it are placed relative to the bar.
    m_picCommands->setGeometry(twipRect(0, 7560, kSettingsPane, 600));
    m_cmdElaboraDati = button(m_picCommands, "cmdElaboraDati", QStringLiteral("Elabora"), twipRect(120, 90, 1500, 420));
    m_cmdAvanzamento = button(m_picCommands, "cmdAvanzamento", QStringLiteral("Successiva"), twipRect(1680, 90, 1500, 420));
    m_cmdStop = button(m_picCommands, "cmdStop", QStringLiteral("Stop"), twipRect(3240, 90, 1500, 420));
    m_cmdReimposta = iconButton(m_picCommands, "cmdReimposta", Kind::Clear, twipRect(4800, 90, 420, 420));
    m_cmdHelp = iconButton(m_picCommands, "cmdHelp", Kind::Help, twipRect(5280, 90, 420, 420));

    // The entries refer to controls and labels by object name, so renaming a control above means
    // renaming it here too; the compiler does not notice a mismatch.
    QList<FormLook::FieldLabels> named{{"txtLearningRate", {"lblLearningRate"}},
                                       {"chkLearningRate", {"lblLearningRate"}},
                                       {"txtMaxEpoch", {"lblMaxEpoch"}},
                                       {"chkMaxEpoch", {"lblMaxEpoch"}},
                                       {"txtMaxError", {"lblMaxError"}},
                                       {"chkMaxError", {"lblMaxError"}},
                                       {"txtHiddenNumber", {"lblHidden"}},
                                       {"chkAutoHidden", {"lblHidden"}},
                                       {"lstRuote", {"lblRuote"}},
                                       {"txtNumTrainingSet", {"lblNumEsempi"}},
                                       {"dtpA", {"lblDal"}},
                                       {"dtpDa", {"lblFinoA"}},
                                       {"txtSortiti", {"chkEscludiSortiti", "lblEstrazioni"}},
                                       {"txtRes", {}, "Previsione"}};
    for (int i = 0; i < 5; ++i)
        named << FormLook::FieldLabels{QStringLiteral("chkInput%1").arg(i), {"lblInput"}}
              << FormLook::FieldLabels{QStringLiteral("chkOutput%1").arg(i), {"lblTarget"}};
    FormLook::nameFields(this, named);
    // QCheckBox emits clicked for a user's click but not for setChecked. Code that sets a switch
    // itself must therefore bring the dependent field into line, as ResetDefaults does, or call
    // the handler, as setParam does.
    connect(m_chkLearningRate, &QCheckBox::clicked, this, &fAI2::chkLearningRate_Click);
    connect(m_chkMaxEpoch, &QCheckBox::clicked, this, &fAI2::chkMaxEpoch_Click);
    connect(m_chkMaxError, &QCheckBox::clicked, this, &fAI2::chkMaxError_Click);
    connect(m_chkAutoHidden, &QCheckBox::clicked, this, &fAI2::chkAutoHidden_Click);
    connect(m_chkEscludiSortiti, &QCheckBox::clicked, this, &fAI2::chkEscludiSortiti_Click);
    connect(m_chkSortByAsc, &QCheckBox::clicked, this, &fAI2::chkSortByAsc_Click);
    connect(m_chkEstrazioneLast, &QCheckBox::clicked, this, &fAI2::lastDrawSwitchClicked);
    connect(m_chkTutte, &QCheckBox::clicked, this, &fAI2::chkTutte_Click);
    // Unlike clicked, itemSelectionChanged also fires when the program changes the selection, so
    // selectAliases brings lstRuote_Click in as well.
    connect(m_lstRuote, &QListWidget::itemSelectionChanged, this, &fAI2::lstRuote_Click);
    connect(m_cmdZozuz, &isButton::Click, this, &fAI2::cmdZozuz_Click);
    connect(m_cmdHelp, &isButton::Click, this, &fAI2::cmdHelp_Click);
    connect(m_cmdReimposta, &isButton::Click, this, &fAI2::cmdReimposta_Click);
    connect(m_cmdElaboraDati, &isButton::Click, this, &fAI2::cmdElaboraDati_Click);
    connect(m_cmdStop, &isButton::Click, this, &fAI2::cmdStop_Click);
    connect(m_cmdAvanzamento, &isButton::Click, this, &fAI2::cmdAvanzamento_Click);
    connect(m_cmdAutomatic, &isButton::Click, this, &fAI2::cmdAutomatic_Click);
    connect(m_cmdStat, &isButton::Click, this, &fAI2::cmdStat_Click);

    // Tab order: the settings in reading order, then the commands.
    QWidget* order[] = {m_txtLearningRate, m_chkLearningRate, m_txtMaxEpoch, m_chkMaxEpoch, m_txtMaxError,
                        m_chkMaxError, m_txtHiddenNumber, m_chkAutoHidden, m_ckhDynamicStandardization,
                        m_optNormalize[0], m_optNormalize[1], m_optNormalize[2], m_optTrainingTp[0],
                        m_optTrainingTp[1], m_chkEarlyStop, m_chkSortByAsc, m_chkInput[0], m_chkInput[1],
                        m_chkInput[2], m_chkInput[3], m_chkInput[4], m_chkOutput[0], m_chkOutput[1],
                        m_chkOutput[2], m_chkOutput[3], m_chkOutput[4], m_cmdZozuz, m_chkTutte, m_lstRuote,
                        m_cmdAutomatic, m_txtNumTrainingSet, m_dtpA, m_chkEstrazioneLast, m_chkEscludiSortiti,
                        m_txtSortiti, m_cmdElaboraDati, m_cmdAvanzamento, m_cmdStop, m_cmdReimposta, m_cmdHelp,
                        m_txtRes};
    // Each call links two neighbours, so the array's order is the tab order; the loop starts at 1
    // because the first control has no predecessor.
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    // The settings pane down to its command bar, and a report pane of some width.
    new DesignArea(this, m_Splitter1, kSettingsPane + 100 + 3000, 7560 + 600);
    connect(m_Splitter1, &Splitter::Resize, this, &fAI2::layoutPanes);
    InitSplitter();

    // Owned by the window through its Qt parent. It has to exist before setParam runs, because
    // ResetDefaults uses it straight away.
    NNTLSTM = new cVIZU_B(this);
    NNTLSTM->setObjectName(QStringLiteral("NNTLSTM"));
    connect(NNTLSTM, &cVIZU_B::ErrorNet, this, &fAI2::onErrorNet);
    connect(NNTLSTM, &cVIZU_B::momentum, this, &fAI2::onMomentum);
    connect(NNTLSTM, &cVIZU_B::StopTraining, this, &fAI2::onStopTraining);
}

// Loads the wheels, creates the archive object and puts the switches into their starting state.
// The archive object must be there before ResetDefaults, which asks it for dates without testing
// the pointer.
void fAI2::setParam()
{
    mFunctions::TrapVoid(QStringLiteral("fAI2.setParam()"), [&] {
        mFuncApp::SetControls(this);
        mFuncApp::StyleButtons(this);
        // The wheel's alias rides on its item: runs name wheels by alias, never by position.
        if (mDB::CaricaListaRuote(m_lstRuote))
            for (int i = 0; i < m_lstRuote->count(); ++i)
                m_lstRuote->item(i)->setData(Qt::UserRole, mFuncApp::GetRuotaAlias(m_lstRuote->item(i)->text()));
        bSortAsc = true;
        m_lotto = std::make_shared<cLotto>();
        m_lotto->setActiveConnection(gConnection);
        m_lotto->setStatisticsIsActive(true);

        // Switches the defaults leave alone start as the design has them.
        for (QCheckBox* c : m_chkInput)
            c->setChecked(true);
        for (QCheckBox* c : m_chkOutput)
            c->setChecked(true);
        // Button 1 stands for type 1 in GetNormalizationType's table. eNormType is set by hand
        // next to it because setChecked does not run the click handler.
        m_optNormalize[1]->setChecked(true);
        eNormType = 1;
        m_chkEarlyStop->setChecked(true);
        m_chkSortByAsc->setChecked(true);
        m_chkMaxError->setChecked(true);
        m_chkEscludiSortiti->setChecked(false);
        m_txtSortiti->setText(QStringLiteral("3"));

        ResetDefaults();
        m_Splitter1->setMaxSizeAppliesTo(1);
        m_Splitter1->setSplitterPos(kSettingsPane);
        // setChecked ran no handlers, so they are called here. The first fixes the end date to the
        // newest draw and works out the period, the second greys the draws field to match its
        // unticked switch, which ResetDefaults does not touch.
        chkEstrazioneLast_Click();
        chkEscludiSortiti_Click();
    });
}

// The two panes are given by object name, so these strings must stay equal to the names set in
// buildControls.
void fAI2::InitSplitter()
{
    DesignArea::setUpSplitter(
        m_Splitter1, {.Maintain = 0, .Child1 = QStringLiteral("picBase"), .Child2 = QStringLiteral("picRes")}, 11250);
}

// Runs on each resize of the splitter. The report fills its pane below its own top offset, and the
// command bar sticks to the bottom of the settings pane.
void fAI2::layoutPanes()
{
    // The command bar spans the settings pane (the window's width, as far as the pane shows it).
    m_picCommands->resize(m_picBase->width(), m_picCommands->height());
    // Nothing more is placed while the report pane is no taller than the text's top offset;
    // otherwise the height computed below would be zero or negative.
    if (m_picRes->height() <= m_txtRes->y())
        return;
    m_txtRes->setGeometry(0, m_txtRes->y(), m_picRes->width(), m_picRes->height() - m_txtRes->y());
    // For example, a pane 600 pixels high with a bar of 40 puts the bar at y = 560.
    m_picCommands->move(0, m_picBase->height() - m_picCommands->height());
}

// ---- settings ----

QString fAI2::automaticLearningRate() const
{
    // An unreadable count goes in as 0 instead of raising a message, since this also runs while
    // settings are only being refreshed. setTraininingParam and readRunSettings are the ones that
    // refuse a bad count.
    const double n = examplesField().value_or(0);
    const double rate = mFuncApp::GetLearningRate(Variant(double(GetInputCount())), Variant(2.0),
                                                  Variant(double(GetTargetCount())), Variant(n));
    // "#.0000" and back to a number.
    return rt::numberText(rt::roundHalfEven(rate * 10000) / 10000);
}

// The number of ticked input positions, 0 to 5. The automatic rate uses it, and 0 blocks a run.
int fAI2::GetInputCount() const
{
    int n = 0;
    for (QCheckBox* c : m_chkInput)
        n += c->isChecked() ? 1 : 0;
    return n;
}

int fAI2::GetTargetCount() const
{
    int n = 0;
    for (QCheckBox* c : m_chkOutput)
        n += c->isChecked() ? 1 : 0;
    return n;
}

// One flag for each position, in order and separated by commas: with the second box unticked and
// the others ticked the result is "1,0,1,1,1". Unticked positions keep their place, so a flag's
// index is its position.
QString fAI2::GetInputPosFlags() const
{
    QStringList f;
    for (QCheckBox* c : m_chkInput)
        f << (c->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    return f.join(u',');
}

QString fAI2::GetTargetPosFlags() const
{
    QStringList f;
    for (QCheckBox* c : m_chkOutput)
        f << (c->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    return f.join(u',');
}

// Reads the radio buttons and also stores the answer in eNormType, which is why it is not const.
// If no button is checked, the last stored type is returned.
short fAI2::GetNormalizationType()
{
    // Indexed by button: the first gives type 2, the second type 1 and the third type 3. The type
    // numbers do not follow the order on the screen.
    static const short types[3] = {2, 1, 3};
    for (int i = 0; i < 3; ++i)
        if (m_optNormalize[size_t(i)]->isChecked())
            eNormType = types[i];
    return eNormType;
}

void fAI2::chkInput_Click()
{
    // A rate the user has chosen to type is left alone; only the automatic one follows the boxes.
    if (!m_chkLearningRate->isChecked())
        m_txtLearningRate->setText(automaticLearningRate());
}

// Switching on unlocks the field and starts it at 0,05; switching off locks it and puts the
// computed rate back, so a typed rate is lost.
void fAI2::chkLearningRate_Click()
{
    const bool on = m_chkLearningRate->isChecked();
    mFuncApp::SetInputEnabled(m_txtLearningRate, on);
    m_txtLearningRate->setText(on ? QStringLiteral("0,05") : automaticLearningRate());
}

// Off writes -1, the value for no limit. networkFields uses -1 in that case without reading the
// field.
void fAI2::chkMaxEpoch_Click()
{
    const bool on = m_chkMaxEpoch->isChecked();
    mFuncApp::SetInputEnabled(m_txtMaxEpoch, on);
    m_txtMaxEpoch->setText(on ? QStringLiteral("1000") : QStringLiteral("-1"));
}

// The text stays when the switch goes off, unlike the epoch and neuron fields, so the earlier
// limit is there again when it is switched back on.
void fAI2::chkMaxError_Click() { mFuncApp::SetInputEnabled(m_txtMaxError, m_chkMaxError->isChecked()); }

// Ticked means a typed number, despite the name: the field opens with 2. Unticked shows the word
// "Auto", which readRunSettings does not try to read as a number because it skips the field then.
void fAI2::chkAutoHidden_Click()
{
    const bool on = m_chkAutoHidden->isChecked();
    mFuncApp::SetInputEnabled(m_txtHiddenNumber, on);
    m_txtHiddenNumber->setText(on ? QStringLiteral("2") : QStringLiteral("Auto"));
}

void fAI2::chkEscludiSortiti_Click() { mFuncApp::SetInputEnabled(m_txtSortiti, m_chkEscludiSortiti->isChecked()); }

void fAI2::chkSortByAsc_Click() { bSortAsc = m_chkSortByAsc->isChecked(); }

void fAI2::optNormalize_Click() { GetNormalizationType(); }

// The two modes need different numbers of draws for the same examples, so the period is worked out
// again after each change.
void fAI2::optTrainingTp_Click(int index)
{
    eTrainingType = short(index);
    setTraininingParam();
}

// Ticked, the end date is the newest draw in the archive and cannot be edited; unticked, the date
// shown stays and opens for typing. Both ways the start is recomputed. setParam calls this
// directly, while a user's click comes through lastDrawSwitchClicked.
void fAI2::chkEstrazioneLast_Click()
{
    if (m_chkEstrazioneLast->isChecked()) {
        mFuncApp::SetInputEnabled(m_dtpA, false);
        m_dtpA->setText(m_lotto ? m_lotto->GetMaxDateStorico().toText() : QString());
    } else {
        mFuncApp::SetInputEnabled(m_dtpA, true);
    }
    setTraininingParam();
}

void fAI2::lastDrawSwitchClicked()
{
    // The newest draw and the period's first come from one state of the archive: a read the
    // database refused, or draws that kept changing, say why once and leave the switch, the
    // period and the learning rate as they were.
    const bool last = m_chkEstrazioneLast->isChecked();
    // Taken before the handler runs, since it may overwrite these three texts before a later read
    // fails.
    const QString end = m_dtpA->text(), start = m_dtpDa->text(), rate = m_txtLearningRate->text();
    const bool read = ClickReads::readOneState(this, [this] { chkEstrazioneLast_Click(); }, [&] {
        m_dtpA->setText(end);
        m_dtpDa->setText(start);
        m_txtLearningRate->setText(rate);
    });
    if (!read) {
        // The click has already flipped the switch, so undoing it means the opposite of last. If
        // the user had just ticked it, last is true: the switch goes back to unticked and the date
        // field becomes editable again, which is what an unticked switch means.
        m_chkEstrazioneLast->setChecked(!last);
        mFuncApp::SetInputEnabled(m_dtpA, last);
    }
}

// Passes the same bListBusy as lstRuote_Click. Selecting the wheels fires itemSelectionChanged,
// which enters that other handler while this one is still at work.
void fAI2::chkTutte_Click() { WindowKit::selectAllWheels(m_chkTutte, m_lstRuote, bListBusy); }

void fAI2::lstRuote_Click() { WindowKit::checkAllWheels(m_chkTutte, m_lstRuote, bListBusy); }

QStringList fAI2::selectedAliases() const { return WindowKit::selectedAliases(m_lstRuote); }

// Replaces the selection: wheels not in the list are deselected, and aliases that match no wheel
// have no effect. An item is touched only when its state differs, which avoids needless selection
// signals, and repainting waits until the loop is done.
void fAI2::selectAliases(const QStringList& aliases)
{
    m_lstRuote->setUpdatesEnabled(false);
    for (int i = 0; i < m_lstRuote->count(); ++i) {
        QListWidgetItem* item = m_lstRuote->item(i);
        const bool on = aliases.contains(item->data(Qt::UserRole).toString());
        if (item->isSelected() != on)
            item->setSelected(on);
    }
    m_lstRuote->setUpdatesEnabled(true);
}

void fAI2::cmdZozuz_Click()
{
    // A modal picker opened inside a run would let a second run start on the same network.
    if (m_guard.isRunning())
        return;
    // A QPointer, because exec runs an event loop in which the picker could be destroyed. It then
    // turns null, and the test after exec returns before the properties are read.
    QPointer<QWidget> picker = FormFactory::create(QStringLiteral("frmZozuz"));
    auto* dialog = qobject_cast<QDialog*>(picker.data());
    // Covers both a form that was not created and one that is not a dialog; deleting a null
    // pointer does nothing.
    if (!dialog) {
        delete picker.data();
        return;
    }
    dialog->exec();
    if (!picker)
        return;
    // The picker hands its answer over as properties: a flag for a confirmed choice, and the
    // chosen aliases in one text separated by commas.
    if (picker->property("b_Selected").toBool())
        selectAliases(picker->property("s_ruote_selected").toString().split(u','));
    delete picker.data();
}

void fAI2::cmdHelp_Click() { mFSO::shellhelp(QStringLiteral("intelligenza-artificiale")); }

void fAI2::cmdReimposta_Click()
{
    if (m_guard.isRunning())
        return;
    // The defaults' period comes from one state of the archive: a read the database refused, or
    // draws that kept changing, say why once and leave every setting the reset touches as it was.
    struct Field {
        // One field as it was before the reset: its text and whether it could be edited, both
        // needed to put it back.
        QLineEdit* edit;
        QString text;
        bool enabled;
    };
    std::vector<Field> fields;
    // These lists must cover what ResetDefaults changes. A field or switch added there has to be
    // added here as well, or a failed reset would leave it at its default.
    for (QLineEdit* e : {m_txtLearningRate, m_txtMaxEpoch, m_txtMaxError, m_txtHiddenNumber, m_txtNumTrainingSet, m_dtpA, m_dtpDa})
        fields.push_back({e, e->text(), e->isEnabled()});
    std::vector<std::pair<QCheckBox*, bool>> switches;
    for (QCheckBox* c : {m_chkMaxEpoch, m_chkAutoHidden, m_chkLearningRate, m_chkEstrazioneLast})
        switches.emplace_back(c, c->isChecked());
    const short type = eTrainingType;
    ClickReads::readOneState(this, [this] { ResetDefaults(); }, [&] {
        for (const Field& f : fields) {
            // The text is restored for each field. The editable state is skipped for the examples
            // count, because the reset does not change that one.
            f.edit->setText(f.text);
            if (f.edit != m_txtNumTrainingSet)
                mFuncApp::SetInputEnabled(f.edit, f.enabled);
        }
        for (const auto& [check, on] : switches)
            check->setChecked(on);
        eTrainingType = type;
        // Checking this button unchecks the other one in the frame. The index stays in range
        // because eTrainingType is set only to a button's index or to 0.
        m_optTrainingTp[size_t(type)]->setChecked(true);
    });
}

// Puts the settings back to their defaults and hands them to the network. The steps depend on each
// other: mode, count and end date must stand before setTraininingParam derives the start, and the
// fields must hold readable numbers before ResetAILSTM reads them. It traps nothing itself, so an
// error from the archive reaches the caller.
void fAI2::ResetDefaults()
{
    // Asks any training to end; ResetAILSTM, at the end of this method, sets the flag back to
    // false.
    NNTLSTM->setBreak(true);
    bStop = false;
    m_txtLearningRate->setText(automaticLearningRate());
    m_txtMaxEpoch->setText(QStringLiteral("-1"));
    m_txtMaxError->setText(QStringLiteral("5"));
    m_txtHiddenNumber->setText(QStringLiteral("Auto"));
    m_optTrainingTp[0]->setChecked(true);
    eTrainingType = 0;
    m_chkMaxEpoch->setChecked(false);
    mFuncApp::SetInputEnabled(m_txtMaxEpoch, false);
    m_txtMaxEpoch->setText(QStringLiteral("-1"));
    mFuncApp::SetInputEnabled(m_txtMaxError, true);
    mFuncApp::SetInputEnabled(m_txtHiddenNumber, false);
    mFuncApp::SetInputEnabled(m_txtLearningRate, false);
    m_chkAutoHidden->setChecked(false);
    m_chkLearningRate->setChecked(false);
    m_txtNumTrainingSet->setText(QStringLiteral("9"));
    // Computed again here because the automatic rate depends on the number of examples, which has
    // only now become 9.
    m_txtLearningRate->setText(automaticLearningRate());
    const QString last = m_lotto->GetMaxDateStorico().toText();
    m_dtpA->setText(last);
    // A first value for the start, counted for 9 draws. setTraininingParam below replaces it with
    // the one for the chosen mode, which for one to one means 18 draws.
    m_dtpDa->setText(m_lotto->GetDataEstrazioneDaConta(9, Variant(last)).toText());
    mFuncApp::SetInputEnabled(m_dtpA, false);
    mFuncApp::SetInputEnabled(m_dtpDa, false);
    m_chkEstrazioneLast->setChecked(true);
    setTraininingParam();
    ResetAILSTM();
}

// Derives the start of the period from the end date, the examples and the training mode. One to
// one needs an input draw and an output draw per example, so 9 examples take 18 draws. In
// consecutive mode each output is the next input, so 9 examples take 10. A refusal shows a
// message, returns false and leaves the start date and the rate as they were.
bool fAI2::setTraininingParam()
{
    return mFunctions::Trap(QStringLiteral("fAI2.setTraininingParam()"), false, [&] {
        if (!rt::readDate(m_dtpA->text())) {
            mFunctions::MsgWarning(QStringLiteral("La data inserita non ha un formato coerente!"));
            m_dtpA->setFocus();
            return false;
        }
        const std::optional<double> n = examplesField();
        if (!n || *n < 2) {
            mFunctions::MsgWarning(QStringLiteral("La quantità minima di esempi per l'addestramento è 2!"));
            m_txtNumTrainingSet->setFocus();
            return false;
        }
        // More draws than a count can name are more than the archive holds.
        const double needed = rt::roundHalfEven(eTrainingType == 1 ? *n + 1 : 2 * *n);
        // Still empty after the read step means too few draws. A count above 2147483647 skips the
        // read and ends in the same message, which also keeps the conversion to int below within
        // range.
        QString from;
        // A read the database refused is no archive too short: it says so instead.
        if (needed <= 2147483647.0 && !WindowKit::readOrSayWhy([&] {
                from = m_lotto->GetDataEstrazioneDaConta(int(needed), Variant(m_dtpA->text())).toText();
            }))
            return false;
        if (from.isEmpty()) {
            // The archive holds fewer draws than the examples need up to that date.
            mFunctions::MsgWarning(QStringLiteral("L'archivio non contiene abbastanza estrazioni per gli esempi richiesti!"));
            m_txtNumTrainingSet->setFocus();
            return false;
        }
        m_dtpDa->setText(from);
        // The field may show a rate for an earlier count, so the automatic one is refreshed once
        // the examples have been accepted.
        if (!m_chkLearningRate->isChecked())
            m_txtLearningRate->setText(automaticLearningRate());
        return true;
    });
}

// Empty when the text cannot be read as a number. Each caller decides what that means: 0 for the
// automatic rate, a warning before a run.
std::optional<double> fAI2::examplesField() const
{
    return rt::checkedNumber(m_txtNumTrainingSet->text(), rt::NumberForm::Leading);
}

// Reads the network's numbers straight from the fields for a reset outside a run. An unreadable
// field throws TypeMismatch instead of showing a warning at the field, as readRunSettings does. A
// limit whose switch is off becomes -1, and its text is not read.
AINetworkSettings fAI2::networkFields() const
{
    const auto settled = [](std::optional<double> v) {
        if (!v)
            throw RtError::standard(RtError::TypeMismatch);
        return *v;
    };
    return {.learningRate = settled(fieldNumber(m_txtLearningRate->text())),
            .maxEpoch = m_chkMaxEpoch->isChecked()
                            ? settledWhole(rt::checkedNumber(m_txtMaxEpoch->text(), rt::NumberForm::Leading))
                            : -1,
            .maxError = m_chkMaxError->isChecked() ? settled(fieldNumber(m_txtMaxError->text())) : -1.0};
}

// Prepares the network for a new training. A caller with checked settings passes them in, and then
// the number fields are not read again; without them, as in ResetDefaults, the fields are the
// source.
void fAI2::ResetAILSTM(const std::optional<AINetworkSettings>& settings)
{
    mFunctions::TrapVoid(QStringLiteral("fAI2.ResetAILSTM()"), [&] {
        gActType = 1;
        // Withdraws an earlier request to stop, which would otherwise still be set when the next
        // training begins.
        NNTLSTM->setBreak(false);
        NNTLSTM->ResetNN();
        // Normally replaced a few lines below. If networkFields throws on an unreadable field, the
        // setters after it are not reached and this limit stays in place.
        NNTLSTM->setMaxEpoch(10000);
        NNTLSTM->setNormalizationType(GetNormalizationType());
        const bool dynamic = m_ckhDynamicStandardization->isChecked();
        // Static normalization uses the fixed range 1 to 90. With dynamic normalization both ends
        // are 0, as the range is meant to come from the examples.
        NNTLSTM->setValMin(dynamic ? 0 : 1);
        NNTLSTM->setValMax(dynamic ? 0 : 90);
        NNTLSTM->setElementSeparator(kSep);
        const AINetworkSettings n = settings ? *settings : networkFields();
        NNTLSTM->setLearningRate(n.learningRate);
        NNTLSTM->setMaxEpoch(n.maxEpoch);
        NNTLSTM->setMaxError(n.maxError);
    });
}

// Checks what a run needs besides its numbers: an archive with draws, at least one input, one
// target and one wheel. It stops at the first thing missing, so the user sees one message at a
// time. The numbers are checked in readRunSettings.
bool fAI2::vrfSearchFilter()
{
    return mFunctions::Trap(QStringLiteral("fAI2.vrfSearchFilter()"), false, [&] {
        const Variant first = m_lotto->GetMinDateStorico();
        const Variant last = m_lotto->GetMaxDateStorico();
        if (first.isNull() && last.isNull()) {
            mFunctions::MsgError(
                QStringLiteral("L'archivio è vuoto o si è verificato un errore durante il caricamento dei dati!"));
            return false;
        }
        if (GetInputCount() == 0) {
            mFunctions::MsgWarning(QStringLiteral("Selezionare almeno un Input!"));
            return false;
        }
        if (GetTargetCount() == 0) {
            mFunctions::MsgWarning(QStringLiteral("Selezionare almeno un Output!"));
            return false;
        }
        if (mFunctions::ListCountSelected(m_lstRuote) == 0) {
            mFunctions::MsgWarning(QStringLiteral("Selezionare almeno una ruota sulla quale effettuare la ricerca!"));
            m_lstRuote->setFocus();
            return false;
        }
        return true;
    });
}

// Rounds to a whole number, halves to the even neighbour: 2.5 gives 2 and 3.5 gives 4. An empty
// value or one outside 32 bits throws TypeMismatch.
qint32 fAI2::settledWhole(std::optional<double> v)
{
    const double r = v ? rt::roundHalfEven(*v) : 0;
    // Written as "not inside the range" so that NaN, for which both comparisons are false, is
    // refused as well.
    if (!v || !(r >= std::numeric_limits<qint32>::min() && r <= std::numeric_limits<qint32>::max()))
        throw RtError::standard(RtError::TypeMismatch);
    return qint32(r);
}

// Every value the network will be given is read before anything is handed over, so that a run
// never trains with settings other than those on the screen.
std::optional<AIRunSettings> fAI2::readRunSettings()
{
    // Lets each check below end in one statement: it warns, moves the focus to the field at fault
    // and returns the empty result that tells the caller not to start.
    auto refuse = [](QWidget* field, const QString& text) -> std::optional<AIRunSettings> {
        mFunctions::MsgWarning(text);
        field->setFocus();
        return std::nullopt;
    };
    AIRunSettings s;
    if (GetInputCount() == 0)
        return refuse(m_chkInput[0], QStringLiteral("Selezionare almeno un Input!"));
    if (GetTargetCount() == 0)
        return refuse(m_chkOutput[0], QStringLiteral("Selezionare almeno un Output!"));
    const std::optional<double> examples = examplesField();
    if (!examples || *examples < 2)
        return refuse(m_txtNumTrainingSet, QStringLiteral("La quantità minima di esempi per l'addestramento è 2!"));
    // One to one doubles the count: 1073741823 gives 2147483646, which still fits in 32 bits,
    // while one more would give 2147483648, which does not.
    if (*examples > 1073741823)
        return refuse(m_txtNumTrainingSet,
                      QStringLiteral("L'archivio non contiene abbastanza estrazioni per gli esempi richiesti!"));
    // The count is at least 2 here, and rounding cannot take it lower: 2.5 becomes 2.
    s.examples = qint32(rt::roundHalfEven(*examples));
    // The automatic rate is the one for the examples as typed, whatever the field showed before.
    const std::optional<double> rate =
        fieldNumber(m_chkLearningRate->isChecked() ? m_txtLearningRate->text() : automaticLearningRate());
    // The automatic rate passes through this test too. It is rounded to four decimals, so a
    // computed 0.00004 becomes 0 and is refused here.
    if (!rate || !std::isfinite(*rate) || *rate <= 0)
        return refuse(m_txtLearningRate, QStringLiteral("Il learning rate deve essere un numero maggiore di 0!"));
    s.network.learningRate = *rate;
    if (m_chkMaxEpoch->isChecked()) {
        const std::optional<double> read = rt::checkedNumber(m_txtMaxEpoch->text(), rt::NumberForm::Leading);
        // An unreadable text becomes 0, which the next test refuses; no separate case is needed.
        const double e = read ? rt::roundHalfEven(*read) : 0;
        // -1 is let through as the value for no limit. Zero and other negative numbers are
        // refused, as is a number above the network's own limit.
        if (e != -1 && (e < 1 || e > cVIZU_B::kMaxEpochLimit))
            return refuse(m_txtMaxEpoch, QStringLiteral("Il numero massimo di epoche deve essere -1 oppure maggiore di 0!"));
        s.network.maxEpoch = qint32(e);
    }
    if (m_chkMaxError->isChecked()) {
        const std::optional<double> err = fieldNumber(m_txtMaxError->text());
        if (!err || !std::isfinite(*err))
            return refuse(m_txtMaxError, QStringLiteral("L'errore massimo deve essere un numero!"));
        s.network.maxError = *err;
    }
    if (m_chkAutoHidden->isChecked()) {
        const std::optional<double> read = rt::checkedNumber(m_txtHiddenNumber->text(), rt::NumberForm::Leading);
        const double h = read ? rt::roundHalfEven(*read) : 0;
        // The 50 in the message is plain text, so a change to kMaxHidden needs a change there too.
        if (h < 1 || h > cVIZU_B::kMaxHidden)
            return refuse(m_txtHiddenNumber, QStringLiteral("Il numero di neuroni nascosti deve essere compreso tra 1 e 50!"));
        s.hidden = qint32(h);
    }
    if (m_chkEscludiSortiti->isChecked()) {
        const std::optional<double> n = rt::checkedNumber(m_txtSortiti->text());
        // A fraction is refused here and not rounded as in the fields above: 2.5 draws is an
        // error. The upper bound keeps the conversion to qint32 within range.
        if (!n || *n != std::floor(*n) || *n < 1 || *n > 100000)
            return refuse(m_txtSortiti, QStringLiteral("Digitare un numero di estrazioni > 0"));
        s.drawnBack = qint32(*n);
    }
    return s;
}

// Pairs each field with whether it may be edited under its switch, for DisablePanel to use when it
// gives the panel back. The end date is the reverse of the others, editable while its switch is
// off, and the start date stays locked because it is computed.
std::vector<std::pair<QLineEdit*, bool>> fAI2::switchedFields() const
{
    return {{m_txtLearningRate, m_chkLearningRate->isChecked()},
            {m_txtMaxEpoch, m_chkMaxEpoch->isChecked()},
            {m_txtMaxError, m_chkMaxError->isChecked()},
            {m_txtHiddenNumber, m_chkAutoHidden->isChecked()},
            {m_txtSortiti, m_chkEscludiSortiti->isChecked()},
            {m_dtpA, !m_chkEstrazioneLast->isChecked()},
            {m_dtpDa, false}};
}

// True locks the settings for a run, false gives them back. Stop and Next are left out on purpose
// of their use: they have to work while the rest is locked.
void fAI2::DisablePanel(bool flag)
{
    mFunctions::TrapVoid(QStringLiteral("fAI2.DisablePanel()"), [&] {
        const bool on = !flag;
        for (QCheckBox* c : findChildren<QCheckBox*>())
            c->setEnabled(on);
        for (QRadioButton* o : m_optNormalize)
            o->setEnabled(on);
        for (QRadioButton* o : m_optTrainingTp)
            o->setEnabled(on);
        // Given back, a field that follows a switch takes the state the switch gives it (and its
        // colours), as the switch's own click does: never an enabled field drawn greyed.
        const std::vector<std::pair<QLineEdit*, bool>> switched = switchedFields();
        for (QLineEdit* t : findChildren<QLineEdit*>()) {
            // The switch matters only on the way back. While locking, each field is simply
            // disabled, whether it follows a switch or not.
            const auto follows = std::find_if(switched.begin(), switched.end(), [t](const auto& f) { return f.first == t; });
            if (on && follows != switched.end())
                mFuncApp::SetInputEnabled(t, follows->second);
            else
                t->setEnabled(on);
        }
        m_txtRes->setEnabled(on);
        m_cmdElaboraDati->setenabled(on);
        m_lstRuote->setEnabled(on);
        m_cmdReimposta->setenabled(on);
    });
}

// ---- run controls ----

void fAI2::cmdElaboraDati_Click()
{
    if (m_guard.isRunning())
        return;
    // The guard is held for the whole action, so further clicks return at the test above. The Run
    // object is passed on so that the forecast can ask whether it may continue, for instance when
    // a close is waiting.
    WindowKit::runAction(m_guard, QStringLiteral("fAI2.cmdElaboraDati_Click()"), [&](rt::RunGuard::Run& run) {
        if (!vrfSearchFilter())
            return;
        // Stop leaves this flag true, so it has to be cleared before a new run.
        bStop = false;
        bAutomatic = false;
        PrevisioneTotale(run, true);
        // When the run may not go on, the status bar is left alone and the action ends at once.
        if (!run.mayGoOn())
            return;
        mFuncApp::StBarMessage(QString());
    });
}

// Frees the panel immediately, although the run may still be unwinding. Elabora and the reset test
// m_guard themselves, so they stay without effect until the run has really ended.
void fAI2::cmdStop_Click()
{
    // Only flags: the run in progress notices them at its next check.
    NNTLSTM->setBreak(true);
    bStop = true;
    DisablePanel(false);
    mFuncApp::StBarMessage(QString());
}

// Ends the present training without setting bStop, which is the difference from Stop. The press is
// also kept in bNext, because ResetAILSTM sets the network's break flag back to false.
void fAI2::cmdAvanzamento_Click()
{
    bNext = true;
    NNTLSTM->setBreak(true);
    mFuncApp::StBarMessage(QString());
}

// Turns a remembered press of Next into a break request and clears it, so one press counts once.
// Without a pending press it does nothing.
void fAI2::consumeNext()
{
    if (!bNext)
        return;
    bNext = false;
    NNTLSTM->setBreak(true);
}

// ---- network events ----

void fAI2::onErrorNet(double dErr, const QList<double>& dErrTSet, int lEpoch)
{
    // The signal carries a QList and the plot takes a std::vector, so the errors are copied for
    // each call.
    m_ctlPlotVIZU->PlotTrainingSetErr(dErr, std::vector<double>(dErrTSet.begin(), dErrTSet.end()), lEpoch);
    // A close waiting for the run ends the training at this epoch.
    if (m_run && !m_run->mayGoOn())
        NNTLSTM->setBreak(true);
}

// Reacts to the network's signal only while the early-stop switch is ticked; otherwise training
// continues.
void fAI2::onMomentum()
{
    if (m_chkEarlyStop->isChecked())
        NNTLSTM->setBreak(true);
}

void fAI2::onStopTraining(bool, const QString& errDescription)
{
    // An empty description means there is nothing to report, and the end of training passes
    // without a message.
    if (!errDescription.isEmpty())
        mFunctions::MsgError(errDescription);
}

// ---- keys, activation, closing ----

bool fAI2::eventFilter(QObject* o, QEvent* e)
{
    // Returning true swallows the key before the control sees it; reaching the end passes it on.
    // Escape closes the window from whichever control has the focus.
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ui::escapeForWindow(e)) {
            close();
            return true;
        }
        if (ke->key() == Qt::Key_S && (ke->modifiers() & Qt::ControlModifier)) {
            m_cmdStat->setVisible(!m_cmdStat->isVisible());
            return true;
        }
        const QString text = ke->text();
        // Backspace, arrows and other keys without a printable character skip the number filter,
        // so editing and moving in the field still work.
        if (!text.isEmpty() && text.at(0).isPrint()) {
            const QChar ch = text.at(0);
            auto* edit = qobject_cast<QLineEdit*>(o);
            bool filter = false;
            if (o == m_txtNumTrainingSet || o == m_txtSortiti) {
                // Whole numbers only.
                if (ch == u'.' || ch == u',')
                    return true;
                filter = true;
            } else if (o == m_txtMaxEpoch) {
                // The minus sign is let through because -1 is a valid entry here, meaning no
                // limit.
                filter = ch != u'-';
            } else if (o == m_txtLearningRate || o == m_txtMaxError) {
                filter = true;
            }
            if (filter && edit) {
                short code = short(ch.unicode());
                // The filter changes its argument: 0 means the key is refused, and a different
                // character means that one is to be used in its place.
                mFunctions::NumericKeyFilter(code);
                if (code == 0)
                    return true;
                if (QChar(code) != ch) {
                    // Inserted by hand while the original key is swallowed, so the field gets one
                    // character and not two. insert also replaces selected text, as normal typing
                    // would.
                    edit->insert(QString(QChar(code)));
                    return true;
                }
            }
        }
    } else if (e->type() == QEvent::FocusOut && !m_guard.isRunning()) {
        // Only the user leaving the field checks it: a box or another window taking the focus
        // does not.
        const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
        const bool leaving = why == Qt::MouseFocusReason || why == Qt::TabFocusReason || why == Qt::BacktabFocusReason;
        // Setting the focus inside the FocusOut event would compete with the change still under
        // way. A timer of 0 ms runs it once that event has been handled, and with the field as its
        // context the call is dropped if the field is gone by then.
        auto keepFocus = [](QLineEdit* field) { QTimer::singleShot(0, field, [field] { field->setFocus(); }); };
        if (leaving && o == m_dtpA && m_dtpA->isEnabled()) {
            // The period is worked out again only from a date that passed the check.
            if (WindowKit::datesTyped({m_dtpA}))
                setTraininingParam();
            mFuncApp::StBarMessage(QString());
        } else if (leaving && o == m_txtNumTrainingSet && examplesField().value_or(0) <= 0) {
            mFunctions::MsgWarning(QStringLiteral("Digitare un numero di trainingset > 0 (1 trainingSet=2 estrazioni)"));
            keepFocus(m_txtNumTrainingSet);
        }
    }
    return QWidget::eventFilter(o, e);
}

// Raises the same two flags as Stop before the base class handles the event, so a run under way is
// already on its way out. The title line is cleared only if the window really closes: a close held
// back by the guard leaves it as it is.
void fAI2::closeEvent(QCloseEvent* e)
{
    // A run in progress holds the close back (its guard) until it has unwound; here the window
    // really goes.
    bStop = true;
    NNTLSTM->setBreak(true);
    QWidget::closeEvent(e);
    if (e->isAccepted() && !m_guard.isRunning())
        setTitleLine(QString());
}

namespace ForecastWindows {
// The window has no parent and frees itself on close, so the caller must not delete it, nor keep
// the bare pointer past that point.
QWidget* newAIWindow() { return new fAI2; }
} // namespace ForecastWindows
