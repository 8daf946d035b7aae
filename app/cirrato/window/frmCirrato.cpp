/*
 * Leads the user through three steps: search a period for convergences among the chosen wheels,
 * turn the selected one into training examples, train a network on them and forecast two numbers.
 * Each step hands its result on through the window: the selected row gives the network's input and
 * wheels, the text box holds the example lines that training reads back. The long steps take a run
 * from the one m_guard, so they do not overlap. They yield to the event loop, which may close and
 * delete the window, so the run is asked before members are used again.
 */
#include "frmCirrato.h"
#include "fCirratoDetail.h"
#include "cirrato/cCirrato.h"
#include "components/cLotto.h"
#include "controls/Caption.h"
#include "controls/Splitter.h"
#include "controls/TextPane.h"
#include "controls/ctlList.h"
#include "controls/ctlPlot.h"
#include "controls/isButton.h"
#include "core/SysParam.h"
#include "core/mFSO.h"
#include "core/mFunctions.h"
#include "core/mMain.h"
#include "core/mPrecarica.h"
#include "forecast/cVIZU_B.h"
#include "forms/DesignArea.h"
#include "forms/FormLook.h"
#include "forms/mDBWindows.h"
#include "forms/mFuncApp.h"
#include "forms/mFunctionsWindows.h"
#include "forms/WindowKit.h"
#include "numeric/cAIFunctions.h"
#include "numeric/mFuncAppLearning.h"

#include "runtime/Dates.h"
#include "runtime/MessageService.h"
#include "runtime/Numbers.h"
#include "runtime/RtError.h"
#include "runtime/Yield.h"
#include "ui/access/AccessibleNews.h"
#include "ui/look/Colors.h"
#include "ui/look/Fonts.h"
#include "ui/look/Twips.h"
#include "ui/desktop/EscapeKey.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTextCursor>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {
using FormLook::twipRect;

const QString kCrLf = QStringLiteral("\r\n");
// Width of the main pane in twips. The step bar, the text panel, the window's size and the
// splitter's first position are all derived from it, so they change together.
constexpr int kMainPaneTwips = 17100;

using FormLook::button;
using FormLook::caption;
using FormLook::checkBox;
using FormLook::iconButton;
using ProgramPictures::Kind;
using FormLook::panel;

// A Variant that holds a date is formatted, anything else is passed on as its text. The result
// goes to the date boxes, the captions and the engine, which therefore get dates in one form.
QString dateText(const Variant& v)
{
    if (v.isDate())
        return rt::dateText(v.toDate());
    return v.toText();
}

// Numbers of one side of an example ("a#b#c"), sorted ascending and joined again.
QString sortedSide(const cAIFunctions& ai, const QString& side)
{
    // Sorted as numbers, not as text: "45#7#38" gives "7#38#45", where a text sort would put 7
    // last.
    DynArray<double> values = ai.StrToDblArray(side, QStringLiteral("#"), 0);
    ai.QuickSort1(values);
    return ai.ArrayToString(values, QStringLiteral("#"));
}

// Reads a number typed with "." or "," as the decimal separator; a text without one is a type
// mismatch, which ends the set-up through its error handler.
double typedNumber(const QString& text)
{
    // A copy, because replace changes the string in place: "0.05" becomes "0,05" before it is
    // read.
    QString t = text;
    const std::optional<double> v = rt::checkedNumber(t.replace(u'.', u','));
    if (!v)
        throw RtError::standard(RtError::TypeMismatch);
    return *v;
}

// The convergence list's date column: a seventh of the list can be narrower than a date, and the
// column then takes what its dates need.
void fitDateColumn(ctlList* list)
{
    const int given = list->ColumnWidth(3);
    list->AutoWidthColumn(3);
    // AutoWidthColumn can also narrow the column, so the width it had is put back when that was
    // the larger one.
    if (list->ColumnWidth(3) < given)
        list->setColumnWidth(3, given);
}
} // namespace

// Builds the controls first, then installs the event filter on the children that exist by now; a
// control created later would not pass its keys through eventFilter. Then come the data and
// defaults in setParam, and last the period preset, which needs the filled combo and the date
// boxes.
frmCirrato::frmCirrato(QWidget* parent) : QWidget(parent, Qt::Window), m_guard(this)
{
    setObjectName(QStringLiteral("frmCirrato"));
    FormLook::showTitleWhenActive(this, QStringLiteral("Cirrato numbers"));
    // Qt deletes the window once it is closed, which can happen during a yield of one of its own
    // methods. This is why the long steps ask their run, or a QPointer, before they go on with
    // members.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Metoto Cirrato"));
    resize(FormLook::px(kMainPaneTwips + 6000), FormLook::px(12000));
    buildControls();
    // White text on the window's blue panels.
    for (QCheckBox* c : findChildren<QCheckBox*>())
        c->setStyleSheet(QStringLiteral("color: white;"));
    // The window sees the keys before its controls.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // While this is false, cmbElapsedTime_Click does nothing and ResetDefaults does not yield, so
    // setParam can fill the controls without setting off either.
    m_bFormLoaded = false;
    setParam();
    m_bFormLoaded = true;
    // The combo's activated signal comes from a choice by the user and not from setCurrentIndex,
    // so the handler is called by hand.
    m_cmbElapsedTime->setCurrentIndex(1);
    cmbElapsedTime_Click();
    FormLook::openMaximised(this, kMainPaneTwips + 6000, 12000);
}

// Defined here, where cAIFunctions is a complete type, as the deletion through the unique_ptr m_ai
// needs.
frmCirrato::~frmCirrato() = default;

// Creates the controls and connects them. The object names matter beyond styling: the splitter
// finds its two panes by them, nameFields matches fields and labels with them, and
// setSplitterLayout looks up capInfoNNT. The geometry of the step bar, the text panel, the bottom
// bar and the plot is redone by setSplitterLayout whenever the splitter reports a new size.
void frmCirrato::buildControls()
{
    m_splitter = new Splitter(this);
    m_splitter->setObjectName(QStringLiteral("Splitter1"));
    m_picture1 = panel(m_splitter, "Picture1", 0x000000);
    m_picPlotter = panel(m_splitter, "picPlotter", 0x000000);
    m_plot = new ctlPlot(m_picPlotter);
    m_plot->setObjectName(QStringLiteral("ctlPlotVIZU"));

    QWidget* p2 = panel(m_picture1, "Picture2", FormLook::kStripColour);
    p2->setGeometry(twipRect(120, 120, 5400, 840));
    m_cmdInfoCirrato = iconButton(p2, "cmdInfoCirrato", Kind::Information, twipRect(60, 60, 330, 330));
    m_cmdHelp = iconButton(p2, "cmdHelp", Kind::Help, twipRect(420, 60, 330, 330));
    m_cmbElapsedTime = new QComboBox(p2);
    m_cmbElapsedTime->setObjectName(QStringLiteral("cmbElapsedTime"));
    m_cmbElapsedTime->setEditable(false);
    m_cmbElapsedTime->setGeometry(twipRect(780, 60, 2100, 315));
    auto* dal = new QLabel(QStringLiteral("Dal"), p2);
    dal->setObjectName(QStringLiteral("lblDal"));
    dal->setStyleSheet(QStringLiteral("color: white;"));
    dal->setGeometry(twipRect(60, 450, 360, 315));
    m_dtpDa = FormLook::textBox(p2, "dtpDa", twipRect(420, 450, 1350, 315));
    auto* al = new QLabel(QStringLiteral("al"), p2);
    al->setObjectName(QStringLiteral("lblAl"));
    al->setStyleSheet(QStringLiteral("color: white;"));
    al->setGeometry(twipRect(1860, 450, 300, 315));
    m_dtpA = FormLook::textBox(p2, "dtpA", twipRect(2220, 450, 1350, 315));

    QWidget* p4 = panel(m_picture1, "Picture4", FormLook::kStripColour);
    p4->setGeometry(twipRect(120, 1080, 2700, 4200));
    m_cmdZozuz = button(p4, "cmdZozuz", QStringLiteral("ZOZUZ"));
    m_cmdZozuz->setGeometry(twipRect(60, 60, 2580, 360));
    m_chkTutte = checkBox(p4, "chkTutte", QStringLiteral("Tutte le ruote"), twipRect(60, 480, 2580, 315));
    m_lstRuote = new QListWidget(p4);
    m_lstRuote->setObjectName(QStringLiteral("lstRuote"));
    // With MultiSelection a click toggles one wheel and leaves the others as they are, so several
    // can be chosen without a modifier key.
    m_lstRuote->setSelectionMode(QAbstractItemView::MultiSelection);
    m_lstRuote->setGeometry(twipRect(60, 840, 2580, 3300));

    QWidget* p6 = panel(m_picture1, "Picture6", FormLook::kStripColour);
    p6->setGeometry(twipRect(2940, 1080, 2580, 4200));
    buildSettings(p6);

    QWidget* p8 = panel(m_picture1, "Picture8", FormLook::kStripColour);
    p8->setGeometry(twipRect(5640, 120, 3600, 5160));
    m_capDate = caption(p8, "capDate", QStringLiteral("Date estrazioni"), twipRect(60, 60, 2760, 330));
    m_cmdDetailOpen = iconButton(p8, "cmdDetailOpen", Kind::Find, twipRect(2850, 60, 330, 330));
    m_cmdDetailFormsClose = iconButton(p8, "cmdDetailFormsClose", Kind::Close, twipRect(3210, 60, 330, 330));
    m_listDate = new ctlList(p8);
    m_listDate->setObjectName(QStringLiteral("listDate"));
    m_listDate->setToolTip(QStringLiteral("Doppio click per aprire il dettaglio"));
    m_listDate->setGeometry(twipRect(60, 450, 3480, 4650));

    QWidget* p7 = panel(m_picture1, "Picture7", FormLook::kStripColour);
    p7->setGeometry(twipRect(9360, 120, 7620, 5160));
    m_capConvergenze = caption(p7, "capConvergenze", QStringLiteral("Convergenze"), twipRect(60, 60, 7500, 330));
    m_lstTrainingSet = new ctlList(p7);
    m_lstTrainingSet->setObjectName(QStringLiteral("lstTrainingSet"));
    m_lstTrainingSet->setToolTip(QStringLiteral("Doppio click per aprire il dettaglio"));
    m_lstTrainingSet->setGeometry(twipRect(60, 450, 7500, 4650));

    m_stepBar = panel(m_picture1, "Picture3", FormLook::kDarkColour);
    m_stepBar->setGeometry(twipRect(0, 5400, kMainPaneTwips, 600));
    m_cmdCercaNumeri = button(m_stepBar, "cmdCercaNumeri", QStringLiteral("1) Cerca convergenze nelle date"));
    m_cmdGetTrainingset =
        button(m_stepBar, "cmdGetTrainingset", QStringLiteral("2) Estrai trainingset dalle convergenze trovate"));

    m_textPanel = panel(m_picture1, "Picture9", FormLook::kStripColour);
    m_textPanel->setGeometry(twipRect(0, 6060, kMainPaneTwips, 4800));
    m_capTrainingSet = caption(m_textPanel, "CapTrainingSet",
                               QStringLiteral("Dati di addestramento della rete neurale"), twipRect(60, 60, 8400, 330));
    // No member is kept for this caption; setSplitterLayout finds it again by its object name.
    caption(m_textPanel, "capInfoNNT", QStringLiteral("INFO Rete Neurale e risultati"), twipRect(8580, 60, 8400, 330));
    m_txtTrainingset = new TextPane(m_textPanel);
    m_txtTrainingset->setObjectName(QStringLiteral("txtTrainingset"));
    m_txtTrainingset->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtInfoNNT = new TextPane(m_textPanel);
    m_txtInfoNNT->setObjectName(QStringLiteral("txtInfoNNT"));
    m_txtInfoNNT->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    m_bottomBar = panel(m_picture1, "Picture5", FormLook::kDarkColour);
    m_cmdElaboraDati = button(m_bottomBar, "cmdElaboraDati", QStringLiteral("3) Elabora con I.A."));
    m_cmdStop = button(m_bottomBar, "cmdStop", QStringLiteral("Stop"));

    // Connected before setParam places the splitter, so a size it reports from there on already
    // reaches the layout.
    connect(m_splitter, &Splitter::Resize, this, &frmCirrato::setSplitterLayout);
    // The main pane's panels above a text panel that still shows its boxes, and a plot wide
    // enough for its epoch and error.
    new DesignArea(this, m_splitter, kMainPaneTwips + 100 + 3270, 6060 + 2400 + 600);
    FormLook::nameFields(this, {{"cmbElapsedTime", {}, "Periodo"},
                                {"dtpDa", {"lblDal"}},
                                {"dtpA", {"lblAl"}},
                                {"lstRuote", {}, "Ruote"},
                                {"listDate", {"capDate"}},
                                {"lstTrainingSet", {"capConvergenze"}},
                                {"txtTrainingset", {"CapTrainingSet"}},
                                {"txtInfoNNT", {"capInfoNNT"}}});

    connect(m_cmbElapsedTime, qOverload<int>(&QComboBox::activated), this, [this] { cmbElapsedTime_Click(); });
    // clicked comes from the user's click, not from setChecked, whereas itemSelectionChanged below
    // also comes when code selects rows. The two handlers share a flag for this reason.
    connect(m_chkTutte, &QCheckBox::clicked, this, &frmCirrato::chkTutte_Click);
    connect(m_lstRuote, &QListWidget::itemSelectionChanged, this, &frmCirrato::lstRuote_Click);
    connect(m_cmdZozuz, &isButton::Click, this, &frmCirrato::cmdZozuz_Click);
    connect(m_cmdCercaNumeri, &isButton::Click, this, &frmCirrato::cmdCercaNumeri_Click);
    connect(m_listDate, &ctlList::ColumnClick, this, &frmCirrato::listDate_ColumnClick);
    connect(m_lstTrainingSet, &ctlList::ColumnClick, this, &frmCirrato::lstTrainingSet_ColumnClick);
    connect(m_lstTrainingSet, &ctlList::SelectionChange, this, &frmCirrato::lstTrainingSet_SelectionChange);
    connect(m_listDate, &ctlList::DblClick, this, &frmCirrato::listDate_DblClick);
    connect(m_lstTrainingSet, &ctlList::DblClick, this, &frmCirrato::lstTrainingSet_DblClick);
    connect(m_cmdDetailOpen, &isButton::Click, this, &frmCirrato::cmdDetailOpen_Click);
    connect(m_cmdDetailFormsClose, &isButton::Click, this, &frmCirrato::cmdDetailFormsClose_Click);
    connect(m_cmdHelp, &isButton::Click, this, &frmCirrato::cmdHelp_Click);
    connect(m_cmdInfoCirrato, &isButton::Click, this, &frmCirrato::cmdInfoCirrato_Click);
    connect(m_cmdGetTrainingset, &isButton::Click, this, &frmCirrato::cmdGetTrainingset_Click);
    connect(m_cmdElaboraDati, &isButton::Click, this, &frmCirrato::cmdElaboraDati_Click);
    connect(m_cmdStop, &isButton::Click, this, &frmCirrato::cmdStop_Click);

    // Tab order: the steps in reading order.
    QWidget* order[] = {m_cmbElapsedTime, m_dtpDa, m_dtpA, m_cmdZozuz, m_chkTutte, m_lstRuote,
                        m_txtLearningRate, m_chkLearningRate, m_txtMaxEpoch, m_chkMaxEpoch, m_txtMaxError,
                        m_chkMaxError, m_txtHiddenNumber, m_chkAutoHidden, m_chkSortByAsc,
                        m_ckhDynamicStandardization, m_optNormalize[0], m_optNormalize[1], m_optNormalize[2],
                        m_chkEarlyStop, m_listDate, m_lstTrainingSet, m_cmdCercaNumeri, m_cmdGetTrainingset,
                        m_txtTrainingset, m_txtInfoNNT, m_cmdElaboraDati, m_cmdStop};
    // Qt chains tab stops pairwise, each call putting the second widget after the first, so the
    // pairs have to be set from the front to the back. The settings' controls exist by now because
    // buildSettings ran earlier.
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// Lays out the settings from top to bottom with a running top position: four rows of label, box
// and tick from a table, then the sort and normalisation choices and the early stop. It has to run
// before the tab order is set, which uses the controls made here.
void frmCirrato::buildSettings(QWidget* p)
{
    caption(p, "capParametri", QStringLiteral("Parametri I.A."), twipRect(60, 60, 2460, 330));
    struct Row {
        const char* label;
        const char* box;
        const char* check;
        const char* tip;
        // Addresses of the window's member pointers: the loop below stores each new control
        // through them, so one table both describes and fills the four rows.
        QLineEdit** edit;
        QCheckBox** tick;
    };
    const Row rows[] = {
        {"Learning rate:", "txtLearningRate", "chkLearningRate", "Fattore di apprendimento", &m_txtLearningRate,
         &m_chkLearningRate},
        {"Max epoch:", "txtMaxEpoch", "chkMaxEpoch",
         "Limita i loop di training (termina l'elaborazione al raggiungimento dell'epoca indicata), -1=infinito",
         &m_txtMaxEpoch, &m_chkMaxEpoch},
        {"Max error:", "txtMaxError", "chkMaxError", "Al raggiungimento dell'errore indicato, termina l'elaborazione",
         &m_txtMaxError, &m_chkMaxError},
        {"Neuroni H: ", "txtHiddenNumber", "chkAutoHidden", "Numero di neuroni sullo strato nascosto",
         &m_txtHiddenNumber, &m_chkAutoHidden},
    };
    // Rows start at 450 and step by 390: 450, 840, 1230, 1620. The settings below the loop
    // continue from 450 + 4 x 390 = 2010.
    int top = 450;
    for (const Row& r : rows) {
        auto* l = new QLabel(QString::fromUtf8(r.label), p);
        // Adding 3 skips the "txt" of the box's name: "txtMaxError" gives the label name
        // "lblMaxError". A box name with a prefix of another length would break this.
        l->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(r.box + 3));
        l->setStyleSheet(QStringLiteral("color: white;"));
        l->setGeometry(twipRect(60, top, 1140, 315));
        *r.edit = FormLook::textBox(p, r.box, twipRect(1200, top, 900, 315), QString::fromUtf8(r.tip));
        *r.tick = checkBox(p, r.check, QString(), twipRect(2160, top, 300, 315));
        FormLook::nameFields(p, {{r.box, {l->objectName()}}, {r.check, {l->objectName()}}});
        top += 390;
    }
    auto* percent = new QLabel(QStringLiteral("%"), m_txtMaxError->parentWidget());
    percent->setStyleSheet(QStringLiteral("color: white;"));
    // The top repeats the loop's sum for the third row, Max error: 450 + 2 x 390 = 1230. Moving
    // that row in the table means changing the 2 here.
    percent->setGeometry(twipRect(2400, 450 + 2 * 390, 150, 315));

    m_chkSortByAsc = checkBox(p, "chkSortByAsc", QStringLiteral("Ordine ascendente"), twipRect(60, top, 2460, 315));
    m_chkSortByAsc->setToolTip(QStringLiteral("Ordina gli esempi dal numero più basso al più alto"));
    // setChecked does not send clicked, so chkSortByAsc_Click is not run by this; setParam gives
    // m_bSortAsc the matching start value.
    m_chkSortByAsc->setChecked(true);
    top += 360;
    m_ckhDynamicStandardization =
        checkBox(p, "ckhDynamicStandardization", QStringLiteral("Norm. dinamica"), twipRect(60, top, 2460, 315));
    m_ckhDynamicStandardization->setToolTip(QStringLiteral(
        "Normalizzazione Statica= da 1 a 90, Dinamica = da x a y in funzione dei valori contenuti negli esempi"));
    top += 360;
    const char* options[3] = {"Scala decimale", "Z-SCORE", "Min-Max"};
    const char* tips[3] = {"Normalizzazione dei valori in scala decimale",
                           "Normalizzazione dei valori con StdDev rispetto alla media",
                           "Normalizzazione valori in un range numerico (1-90)"};
    for (int i = 0; i < 3; ++i) {
        auto* o = new QRadioButton(QString::fromLatin1(options[i]), p);
        o->setObjectName(QStringLiteral("optNormalize%1").arg(i));
        o->setStyleSheet(QStringLiteral("color: white;"));
        o->setToolTip(QString::fromUtf8(tips[i]));
        o->setGeometry(twipRect(60, top, 2460, 315));
        top += 330;
        // The index is the order on screen, not the number the network gets; GetNormalizationType
        // translates it.
        m_optNormalize[size_t(i)] = o;
    }
    m_optNormalize[1]->setChecked(true);
    WindowKit::optionGroup(m_optNormalize);
    m_chkEarlyStop = checkBox(p, "chkEarlyStop", QStringLiteral("Ferma l'addest. se trovi risultati migliori"),
                              twipRect(60, top, 2460, 315));
    m_chkEarlyStop->setToolTip(QStringLiteral(
        "Al raggiungimento dei risultati migliori l'addestramento si ferma automaticamente"));
    m_chkEarlyStop->setChecked(true);

    connect(m_chkLearningRate, &QCheckBox::clicked, this, &frmCirrato::chkLearningRate_Click);
    connect(m_chkMaxEpoch, &QCheckBox::clicked, this, &frmCirrato::chkMaxEpoch_Click);
    connect(m_chkMaxError, &QCheckBox::clicked, this, &frmCirrato::chkMaxError_Click);
    connect(m_chkAutoHidden, &QCheckBox::clicked, this, &frmCirrato::chkAutoHidden_Click);
    connect(m_chkSortByAsc, &QCheckBox::clicked, this, &frmCirrato::chkSortByAsc_Click);
}

// Fills the controls and makes the objects the steps work with. All of it stands in one trap, so a
// failure skips what follows it. The order counts: the network must exist before ResetDefaults,
// which uses it at once, and the splitter's options and panes are set before its position.
void frmCirrato::setParam()
{
    mFunctions::TrapVoid(QStringLiteral("frmCirrato.setParam()"), [&] {
        mFuncApp::SetControls(this);
        mFuncApp::StyleButtons(this);
        m_bSortAsc = true;
        mFuncApp::FillPeriodCombo(m_cmbElapsedTime);

        const int twipsPerPx = ui::kTwipsPerPixel;
        // A seventh of the list's width less 12 pixels: 700 pixels give 100 - 12 = 88 for each of
        // the seven columns after the narrow "N.".
        const int w7 = int(rt::roundHalfEven(double(ui::pixelsToTwips(m_lstTrainingSet->width())) / 7 / twipsPerPx - 12));
        // Cells count these columns from 2: "N." is 2, the date 3, the wheels 4 and 5, the
        // position 6, the two numbers 7 and 8, their distance 9. showSearch writes by these
        // numbers and the handlers read by them, so a column added in front shifts all of them.
        m_lstTrainingSet->setHeader(QStringLiteral("N.,ESTRAZIONE,RUOTA1,RUOTA2,POS. ESTRATTO,N1,N2,DIFF"),
                                    QStringLiteral("35,%1,%1,%1,%1,%1,%1,%1").arg(w7));
        m_lstTrainingSet->setColumnSortType(2, ui::SortNumeric);
        m_lstTrainingSet->setColumnSortType(3, ui::SortDate);
        m_lstTrainingSet->setNoVerticalGridLines(false);
        m_lstTrainingSet->setHeader(true);
        m_lstTrainingSet->setCheckList(false);
        m_lstTrainingSet->setHeaderButtons(true);

        const int w3 = (ui::pixelsToTwips(m_listDate->width()) / 3) / twipsPerPx - 35;
        // The third column has width 0: it is column 4 and holds the date as a value for sorting
        // and for opening the detail, while column 3 shows it to the user.
        m_listDate->setHeader(QStringLiteral("N.,ESTRAZIONE,dtFormat"), QStringLiteral("35,%1,0").arg(w3));
        m_listDate->setColumnSortType(2, ui::SortNumeric);
        m_listDate->setColumnSortType(4, ui::SortDate);
        m_listDate->setNoVerticalGridLines(false);
        m_listDate->setHeader(true);
        m_listDate->setCheckList(false);
        m_listDate->setHeaderButtons(true);
        m_listDate->AutoFitColumn(3);

        // Shared, so that a run can keep it alive after the window that owns it has been closed.
        m_lotto = std::make_shared<cLotto>();
        m_lotto->setActiveConnection(gConnection);
        m_ai = std::make_unique<cAIFunctions>();
        setDateStart2End();
        // The wheel's alias rides on its item: the engine is given aliases, never positions.
        if (mDB::CaricaListaRuote(m_lstRuote))
            for (int i = 0; i < m_lstRuote->count(); ++i)
                m_lstRuote->item(i)->setData(Qt::UserRole, mFuncApp::GetRuotaAlias(m_lstRuote->item(i)->text()));
        // Must stand before ResetDefaults, which calls setBreak on it. The signals are connected
        // here once, and each training then uses the same network, cleared by ResetAILSTM.
        m_net = std::make_shared<cVIZU_B>();
        connect(m_net.get(), &cVIZU_B::ErrorNet, this, &frmCirrato::onErrorNet);
        connect(m_net.get(), &cVIZU_B::momentum, this, &frmCirrato::onMomentum);
        // The button of step 3 is off from the start to the end of a training, so it cannot be
        // clicked again in between.
        connect(m_net.get(), &cVIZU_B::StartTraining, this, [this] { m_cmdElaboraDati->setenabled(false); });
        connect(m_net.get(), &cVIZU_B::StopTraining, this, [this] { m_cmdElaboraDati->setenabled(true); });
        ResetDefaults();

        m_splitter->setSplitterColor(qint32(FormLook::kBarColour));
        m_splitter->setSplitterSize(100);
        m_splitter->setMinSize1(0);
        m_splitter->setMinSize2(0);
        // The splitter is given the panes by object name, so these two texts must equal the names
        // used in buildControls.
        m_splitter->setChild1(QStringLiteral("Picture1"));
        m_splitter->setChild2(QStringLiteral("picPlotter"));
        m_splitter->setMaxSizeAppliesTo(1);
        // The main pane keeps its width; the plot takes what the window adds.
        m_splitter->setMaintain(0);
        m_splitter->setLiveUpdate(false);
        m_splitter->setSplitterPos(kMainPaneTwips);
    });
}

void frmCirrato::setDateStart2End()
{
    mFunctions::TrapVoid(QStringLiteral("frmCirrato.setDateStart2End()"), [&] {
        Variant first, last;
        // An archive without a readable date range is no error at this point: the inner handler
        // empties both boxes and returns, and the outer trap does not see the exception.
        try {
            mMain::GetStoricoDateRange(first, last);
        } catch (const std::exception&) {
            m_dtpDa->clear();
            m_dtpA->clear();
            return;
        }
        m_dtpDa->setText(dateText(first));
        m_dtpA->setText(dateText(last));
    });
}

void frmCirrato::cmbElapsedTime_Click()
{
    // Skipped while the window is being made, when the combo is still being filled, and when
    // nothing is chosen.
    if (!m_bFormLoaded || m_cmbElapsedTime->currentIndex() < 0)
        return;
    mFuncApp::ApplyPeriodPreset(m_cmbElapsedTime, m_dtpDa, m_dtpA, QStringLiteral("frmCirrato.cmbElapsedTime_Click()"));
}

// Selecting wheels in the list fires lstRuote_Click, which in turn works on the tick. Both
// handlers pass m_syncingWheels so that the change made by one can be told from a change by the
// user.
void frmCirrato::chkTutte_Click() { WindowKit::selectAllWheels(m_chkTutte, m_lstRuote, m_syncingWheels); }

void frmCirrato::lstRuote_Click() { WindowKit::checkAllWheels(m_chkTutte, m_lstRuote, m_syncingWheels); }

void frmCirrato::cmdZozuz_Click()
{
    // Without a picked group the selection of wheels stays as it was.
    if (const std::optional<QString> group = mFuncApp::PickZozuzGroup())
        mFuncApp::LstCheckRuoteByAlias(m_lstRuote, *group);
}

// Gives the form setRuote takes, such as "BA,CA,FI"; with no wheel selected it is an empty text.
QString frmCirrato::selectedAliases() const { return WindowKit::selectedAliases(m_lstRuote).join(u','); }

// Refuses fewer than three wheels. Two wheels make one pair, whose distance equals its own
// Euclidean difference, so each position would count as a convergence; three wheels make three
// pairs, and equality then tells something.
bool frmCirrato::CheckWheelCount()
{
    const int n = mFunctions::ListCountSelected(m_lstRuote);
    if (n == 0) {
        mFunctions::MsgWarning(QStringLiteral("Selezionare almeno 3 ruote!"));
        return false;
    }
    if (n < 3) {
        mFunctions::MsgWarning(QStringLiteral("Selezionare almeno 3 ruote!") + kCrLf +
                               QStringLiteral("D.M.P=Diff.Euclidea, il metodo non è applicabile!"));
        return false;
    }
    return true;
}

// Holds what a search found, away from the controls, so that a try can be thrown away and repeated
// without the lists showing half of it. showSearch copies it to the screen when it is complete.
struct frmCirrato::Search {
    struct Convergence {
        Variant contest, date;
        QString wheel1, wheel2;
        int position, n1, n2;
        QString distance;
    };
    // True when the archive gave a record set at all; it chooses between the count and the
    // "nothing found" text of the dates' caption.
    bool anyDraw = false;
    std::vector<WindowKit::DrawDate> draws;
    std::vector<Convergence> convergences;
};

// Checks the input, then reads the dates and analyses them into a Search, and shows that at the
// end. The checks stand in their own trap, before the button is switched off, so a refusal leaves
// the window unchanged.
void frmCirrato::cmdCercaNumeri_Click()
{
    rt::RunGuard::Run run = m_guard.start();
    if (!run)
        return;
    // A return inside the lambda leaves the trap and not this method, so the flag carries the
    // outcome: it stays false after a refusal, a "no" or a trapped failure.
    bool started = false;
    mFunctions::TrapVoid(QStringLiteral("frmCirrato.cmdCercaNumeri_Click()"), [&] {
        if (!CheckWheelCount())
            return;
        const std::optional<QDate> da = rt::readDate(m_dtpDa->text());
        const std::optional<QDate> a = rt::readDate(m_dtpA->text());
        if (!da || !a)
            throw RtError::standard(RtError::TypeMismatch);
        // Asks from 121 days on; 120 days still start without a question. A period typed in
        // reverse has a negative length and is not asked about.
        if (da->daysTo(*a) > 120 &&
            !mFunctions::MsgAsk(QStringLiteral("L'Elaborazione potrebbe richiedere alcuni minuti.") + kCrLf +
                                QStringLiteral("Si desidera continuare?")))
            return;
        started = true;
    });
    if (!started)
        return;
    m_cmdCercaNumeri->setenabled(false);
    m_cmdCercaNumeri->setCaption(QStringLiteral("Attenedere..."));
    // Tells cmdStop_Click that the active run is a search, which it may stop through the guard.
    m_searching = true;
    // However the search ends (also stopped), the button comes back while the window lives.
    const QPointer<frmCirrato> self(this);
    const auto searchEnds = qScopeGuard([self] {
        if (!self)
            return;
        self->m_searching = false;
        self->m_cmdCercaNumeri->setCaption(QStringLiteral("Cerca"));
        self->m_cmdCercaNumeri->setenabled(true);
    });
    // Lets the disabled button and its new caption be painted before the work starts. The window
    // may be closed in this yield; the scope guard above then finds the QPointer empty and touches
    // nothing.
    if (!run.yield())
        return;
    // The dates and the convergences show one state of the archive: both are read again when the
    // archive changed from before the dates were read to after the last convergence, and shown
    // once read. A search that ends without them leaves the lists as they were.
    const QString datesCaption = m_capDate->caption(), convergencesCaption = m_capConvergenze->caption();
    Search found;
    // Separates a finished reading from one that ended early: false after a stop, a close or a
    // trapped failure in either half.
    bool complete = false;
    // Puts back the captions taken before the search, which both loading methods overwrite with
    // progress texts, and empties the status bar.
    const auto putBack = [&] {
        m_capDate->setCaption(datesCaption);
        m_capConvergenze->setCaption(convergencesCaption);
        mFuncApp::StBarMessage(QString());
    };
    const bool read = WindowKit::readOneState(run, [&] {
        // Starts each try from nothing; without this a repeated reading would add its draws and
        // convergences to those of the try before.
        found = {};
        complete = CaricaDati(run, found) && CaricaConvergenze(run, found);
        return complete;
    }, putBack);
    // The lists are changed on this path alone, after both halves were read to their end.
    if (read && complete)
        showSearch(found);
    else if (read && run.mayGoOn())
        putBack(); // a search that ended on its own (a stop, a failure it said)
}

// Reads the dates of the draws in the period into found.draws. The result is true when the end was
// reached and the run may continue; a failure caught by trapRun leaves done false, so the caller
// does not go on to the convergences with half a list.
bool frmCirrato::CaricaDati(rt::RunGuard::Run& run, Search& found)
{
    run.keep(m_lotto);
    // The lambda works on this local owner, because the member goes with the window if that is
    // closed while the rows are read.
    const std::shared_ptr<cLotto> lotto = m_lotto;
    mFuncApp::StBarMessage(QStringLiteral("Caricamento dati in corso...Attendere..."), QStringLiteral("ricerca"));
    FormLook::WaitCursor hourglass;
    bool done = false;
    WindowKit::trapRun(run, QStringLiteral("frmCirrato.CaricaDati()"),
        [&] {
            bool everyDraw = false;
            const ado::RecordsetPtr rs = lotto->LoadLottoEstr(QString(), 0, QString(), Variant(m_dtpDa->text()),
                                                              Variant(m_dtpA->text()), everyDraw, true, false);
            // No record set means no draw in the period. This is not a failure: done still becomes
            // true, the analysis loop has nothing to do, and the lists are shown empty.
            found.anyDraw = bool(rs);
            if (rs) {
                m_capDate->setCaption(QStringLiteral("Attendere..."));
                if (!WindowKit::readDrawDates(*rs, run, [&](const WindowKit::DrawDate& draw) { found.draws.push_back(draw); }))
                    return;
            }
            done = run.yield();
        },
        [&] { mFuncApp::StBarMessage(QString()); });
    return done;
}

// Analyses each date of found.draws with one engine and collects its convergences. It needs
// CaricaDati to have run for the same period, and returns true once the last date is done.
bool frmCirrato::CaricaConvergenze(rt::RunGuard::Run& run, Search& found)
{
    mFuncApp::StBarMessage(QStringLiteral("Ricerca delle convergenze..."), QStringLiteral("ricerca"));
    FormLook::WaitCursor hourglass;
    bool done = false;
    WindowKit::trapRun(run, QStringLiteral("frmCirrato.CaricaConvergenze()"), [&] {
        m_capConvergenze->setCaption(QStringLiteral("Attendere elaborazione metodo cirrato in corso..."));
        // A new engine for each try: what ReadPeriod holds belongs to the archive as it was read
        // then, and a repeated try must read it afresh.
        const auto engine = std::make_shared<cCirrato>();
        engine->setRuote(selectedAliases());
        engine->ReadPeriod(Variant(m_dtpDa->text()), Variant(m_dtpA->text()));
        QElapsedTimer progress;
        for (const WindowKit::DrawDate& draw : found.draws) {
            // The same text is given to the engine as the date to analyse and shown in the
            // progress caption.
            const QString when = dateText(draw.date);
            engine->setDataEstrazione(Variant(when));
            engine->Analize();
            const qint32 count = engine->ConvergenzeCount();
            for (qint32 i = 0; i < count; ++i) {
                // The index fits: eleven wheels make 55 pairs, and 55 x 5 positions are at most
                // 275 convergences for a date.
                const auto index = qint16(i);
                found.convergences.push_back({draw.contest, draw.date, engine->GetConvRuota1Str(index),
                                              engine->GetConvRuota2Str(index), int(engine->GetConvNumColPos(index)),
                                              int(engine->GetConvN1(index)), int(engine->GetConvN2(index)),
                                              QString::number(engine->GetConvDistR1R2(index))});
            }
            // The caption is costly to redraw: it follows the search a few times a second.
            if (count > 0 && (!progress.isValid() || progress.elapsed() >= 200)) {
                progress.start();
                m_capConvergenze->setCaption(QStringLiteral("Analisi estrazione del: ") + when +
                                             QStringLiteral(" in corso..."));
            }
            // One yield for each draw keeps the window alive and lets Stop or a close end the
            // search between two dates.
            if (!run.yield())
                return;
        }
        done = true;
    }, [&] { mFuncApp::StBarMessage(QString()); });
    return done;
}

// Replaces both lists with the result of a finished search. There is no yield in here, so the
// dates, the convergences and their captions change in one go.
void frmCirrato::showSearch(const Search& found)
{
    ctlList* dates = m_listDate;
    dates->Clear();
    // Redrawing is off while rows are added and comes back after the columns are fitted, so the
    // list is not painted for each row.
    dates->setRedraw(false);
    for (const WindowKit::DrawDate& draw : found.draws)
        WindowKit::addDrawDate(dates, draw);
    m_capDate->setCaption(found.anyDraw ? QStringLiteral("Trovate %1 estrazioni").arg(found.draws.size())
                                        : QStringLiteral("Nessun numero trovato!"));
    dates->AutoFitColumn(3);
    dates->setRedraw(true);

    ctlList* list = m_lstTrainingSet;
    list->Clear();
    list->setRedraw(false);
    for (const Search::Convergence& c : found.convergences) {
        list->AddRow();
        const int row = list->Rows();
        // Contest, date and numbers go in as values, not as text: the numeric and date sort types
        // set in setParam, and the toDate of a double click, work on them.
        list->cell(row, 2).setValue(c.contest);
        list->cell(row, 3).setValue(c.date);
        list->cell(row, 4).setText(c.wheel1);
        list->cell(row, 5).setText(c.wheel2);
        list->cell(row, 6).setValue(Variant(c.position));
        list->cell(row, 7).setValue(Variant(c.n1));
        list->cell(row, 8).setValue(Variant(c.n2));
        list->cell(row, 9).setText(c.distance);
    }
    m_capConvergenze->setCaption(QStringLiteral("Trovate %1 estrazioni convergenti").arg(found.convergences.size()));
    // Announced as one text of two lines, so that the second caption does not cut off the first.
    ui::announce(m_capConvergenze, m_capDate->caption() + u'\n' + m_capConvergenze->caption());
    list->setRedraw(true);
    fitDateColumn(list);
    mFuncApp::StBarMessage(QString());
}

void frmCirrato::sortList(ctlList* list, int col)
{
    // A sort during a fill would move the rows the fill is writing.
    if (list->Rows() == 0 || m_guard.isRunning())
        return;
    WindowKit::sortByColumnTag(list, col);
}

// A click on the visible date, column 3, sorts by column 4, the hidden one that holds the date as
// a value.
void frmCirrato::listDate_ColumnClick(int lCol)
{
    mFunctions::TrapVoid(QStringLiteral("frmCirrato.listDate_ColumnClick()"),
                         [&] { sortList(m_listDate, lCol == 3 ? 4 : lCol); });
}

// A click on "N." sorts by the date in column 3, so the rows come in the order of the draws; the
// other columns sort by themselves.
void frmCirrato::lstTrainingSet_ColumnClick(int lCol)
{
    mFunctions::TrapVoid(QStringLiteral("frmCirrato.lstTrainingSet_ColumnClick()"),
                         [&] { sortList(m_lstTrainingSet, lCol == 2 ? 3 : lCol); });
}

void frmCirrato::lstTrainingSet_SelectionChange(int lRow, int /*lCol*/)
{
    // The row comes with the event: the list's own selection is updated only after it.
    if (m_lstTrainingSet->Rows() == 0 || lRow < 1 || lRow > m_lstTrainingSet->Rows())
        return;
    // Builds the forecast's input from the row, for example "12#45#33" for the numbers 12 and 45.
    // It has the shape of an example's input side, "a#b#|a-b|", so the trained network can take
    // it; GetNNTResult and GetForecastText split it again at "#".
    m_sConvInput = QStringList{m_lstTrainingSet->cell(lRow, 7).text(), m_lstTrainingSet->cell(lRow, 8).text(),
                               m_lstTrainingSet->cell(lRow, 9).text()}
                       .join(u'#');
    m_sRuota1 = m_lstTrainingSet->cell(lRow, 4).text();
    m_sRuota2 = m_lstTrainingSet->cell(lRow, 5).text();
}

// Opens the detail of a date, or leaves it at the one already open. Windows are told apart by the
// date text set as their tag, so an open one keeps the wheels it was opened with, even if the
// selection here has changed since.
void frmCirrato::openDetail(const QDate& date)
{
    const QString when = rt::dateText(date);
    if (mFunctions::frmPopup(QStringLiteral("fCirratoDetail"), when))
        return;
    const QString wheels = selectedAliases();
    WindowKit::openWhole<fCirratoDetail>([&] {
        auto* detail = new fCirratoDetail;
        // Both fields are set before the window is shown, because its first show event computes
        // everything from them.
        detail->dtRicerca = when;
        detail->s_ruote = wheels;
        mFunctions::registerForm(detail);
        mFunctions::setFormTag(detail, when);
        // Opened by the user: in front and active, so that Esc closes it and not this window.
        // It reads what it shows as it is shown.
        mFunctions::showInFront(detail);
        return detail;
    });
}

// The clicked column does not matter: the date is taken from the hidden column 4 of the row.
void frmCirrato::listDate_DblClick(int lRow, int /*lCol*/)
{
    mFunctions::TrapVoid(QStringLiteral("frmCirrato.listDate_DblClick()"),
                         [&] { openDetail(m_listDate->cell(lRow, 4).value().toDate()); });
}

void frmCirrato::lstTrainingSet_DblClick(int lRow, int /*lCol*/)
{
    mFunctions::TrapVoid(QStringLiteral("frmCirrato.lstTrainingSet_DblClick()"),
                         [&] { openDetail(m_lstTrainingSet->cell(lRow, 3).value().toDate()); });
}

void frmCirrato::cmdDetailOpen_Click()
{
    mFunctions::TrapVoid(QStringLiteral("frmCirrato.cmdDetailOpen_Click()"), [&] {
        // Row or column 0 means that nothing is selected. Otherwise the button takes the same path
        // as a double click on the selected row.
        if (m_listDate->SelectedRow() != 0 && m_listDate->SelectedCol() != 0) {
            listDate_DblClick(m_listDate->SelectedRow(), m_listDate->SelectedCol());
            return;
        }
        mFunctions::MsgWarning(
            QStringLiteral("Per aprire il dettaglio, è necessario selezionare una data dalla lista delle estrazioni") +
            kCrLf + QStringLiteral("oppure, fare doppio click sulla data nella lista!"));
    });
}

void frmCirrato::cmdDetailFormsClose_Click() { mFunctions::FrmCloseALL(QStringLiteral("fCirratoDetail"), QString()); }

void frmCirrato::cmdHelp_Click() { mFSO::shellhelp(QStringLiteral("cirrato")); }

void frmCirrato::cmdInfoCirrato_Click()
{
    mFunctions::MsgInfo(QStringLiteral("Per informazioni sul metodo Cirrato scrivere all'autore del metodo: "
                                       "metodo.cirrato@ruvello.example"));
}

// ---- Network settings ----

QString frmCirrato::automaticLearningRate(qint32 examples) const
{
    // Rounded to four decimals: a rate of 0.012345 becomes 123.45, then 123, and is shown as
    // 0.0123 with the program's decimal sign. typedNumber reads it back from the box when training
    // starts.
    const double rate = mFuncApp::GetLearningRateCirrato(Variant(3), Variant(2), Variant(2), Variant(examples));
    return rt::numberText(rt::roundHalfEven(rate * 10000) / 10000);
}

void frmCirrato::ResetDefaults()
{
    // Ends a training that may be under way before the settings change. The break is lifted by
    // ResetAILSTM at the end of this method.
    m_net->setBreak(true);
    // Not while the window is being made: a yield then could let a second launch make another.
    if (m_bFormLoaded)
        rt::yieldToEventLoop();
    m_chkMaxEpoch->setChecked(false);
    m_chkMaxEpoch->setEnabled(true);
    mFuncApp::SetInputEnabled(m_txtMaxEpoch, false);
    // -1 stands for no limit on the epochs; ResetAILSTM passes the same value when the tick is
    // off.
    m_txtMaxEpoch->setText(QStringLiteral("-1"));
    m_txtMaxError->setText(QStringLiteral("5"));
    m_chkMaxError->setChecked(true);
    mFuncApp::SetInputEnabled(m_txtMaxError, true);
    m_txtHiddenNumber->setText(QStringLiteral("Auto"));
    mFuncApp::SetInputEnabled(m_txtHiddenNumber, false);
    m_chkLearningRate->setChecked(false);
    mFuncApp::SetInputEnabled(m_txtLearningRate, false);
    m_txtLearningRate->setText(automaticLearningRate(m_lNumEsempi));
    // Comes last because it reads its values from the boxes filled above.
    ResetAILSTM();
}

void frmCirrato::chkLearningRate_Click()
{
    const bool on = m_chkLearningRate->isChecked();
    mFuncApp::SetInputEnabled(m_txtLearningRate, on);
    // Ticked, the user starts from 0,05 and may edit it; unticked, the box shows the rate computed
    // for m_lNumEsempi, the number of lines LoadTrainingSet last counted.
    m_txtLearningRate->setText(on ? QStringLiteral("0,05") : automaticLearningRate(m_lNumEsempi));
}

void frmCirrato::chkMaxEpoch_Click()
{
    const bool on = m_chkMaxEpoch->isChecked();
    mFuncApp::SetInputEnabled(m_txtMaxEpoch, on);
    // Ticking puts in 1000 as a first limit; unticking goes back to -1, no limit, and a number
    // typed before is not kept.
    m_txtMaxEpoch->setText(on ? QStringLiteral("1000") : QStringLiteral("-1"));
}

// Unlike the other ticks this one leaves the text alone, so the limit is back when ticked again;
// while it is off ResetAILSTM passes -1 instead of the text.
void frmCirrato::chkMaxError_Click() { mFuncApp::SetInputEnabled(m_txtMaxError, m_chkMaxError->isChecked()); }

// Ticked means a count typed by the user, starting from 2, and unticked means automatic.
// ResetAILSTM reads the tick in the same sense.
void frmCirrato::chkAutoHidden_Click()
{
    const bool on = m_chkAutoHidden->isChecked();
    mFuncApp::SetInputEnabled(m_txtHiddenNumber, on);
    m_txtHiddenNumber->setText(on ? QStringLiteral("2") : QStringLiteral("Auto"));
}

// Acts on the next extraction. Lines already in the box keep their order, which m_linesSorted
// remembers for the forecast.
void frmCirrato::chkSortByAsc_Click() { m_bSortAsc = m_chkSortByAsc->isChecked(); }

// Translates the options from their order on screen to the network's types: decimal scale gives 2,
// Min-Max gives 3, and Z-SCORE, also the fallback, gives 1.
int frmCirrato::GetNormalizationType() const
{
    if (m_optNormalize[0]->isChecked())
        return 2;
    if (m_optNormalize[2]->isChecked())
        return 3;
    return 1;
}

// Clears the network and sets it up from the controls; it must run before LoadTrainingSet adds
// examples. It returns false for a hidden layer out of range and, through the trap, for a number
// that cannot be read, and training does not start then.
bool frmCirrato::ResetAILSTM()
{
    return mFunctions::Trap(QStringLiteral("frmCirrato.ResetAILSTM()"), false, [&] {
        cVIZU_B& net = *m_net;
        // Lifts a break left by Stop, by an early stop or by ResetDefaults; left in place it would
        // still be set when the next training begins.
        net.setBreak(false);
        net.ResetNN();
        net.setMaxEpoch(10000);
        net.setNormalizationType(GetNormalizationType());
        const bool dynamic = m_ckhDynamicStandardization->isChecked();
        // Static normalisation uses the range of the game, 1 to 90. Dynamic passes 0 and 0, as its
        // range follows the values in the examples.
        net.setValMin(dynamic ? 0 : 1);
        net.setValMax(dynamic ? 0 : 90);
        net.setElementSeparator(QStringLiteral("#"));
        net.setLearningRate(typedNumber(m_txtLearningRate->text()));
        if (m_chkMaxEpoch->isChecked()) {
            const std::optional<int> epochs =
                rt::checkedWhole(m_txtMaxEpoch->text(), std::numeric_limits<int>::min(),
                                 std::numeric_limits<int>::max(), rt::NumberForm::Leading);
            if (!epochs)
                throw RtError::standard(RtError::TypeMismatch);
            net.setMaxEpoch(*epochs);
        } else {
            net.setMaxEpoch(-1);
        }
        // An unticked limit goes in as -1, the form "no limit" also takes for the epochs.
        net.setMaxError(m_chkMaxError->isChecked() ? typedNumber(m_txtMaxError->text()) : -1);
        // The sizes follow the example lines: three inputs "a#b#|a-b|" and two targets
        // "|a-d|#|b-c|". They have to change together with GetTrainingSet's format.
        m_nInput = 3;
        m_nOutput = 2;
        if (m_chkAutoHidden->isChecked()) {
            // A count without a readable number is out of range like 0.
            const double n =
                rt::roundHalfEven(rt::checkedNumber(m_txtHiddenNumber->text(), rt::NumberForm::Leading).value_or(0));
            // The range is tested before the cast to 16 bits: 65546 would wrap to 10 and pass the
            // check below, while as 0 it is refused.
            m_nHidden = n < -32768 || n > 32767 ? qint16(0) : qint16(n);
        } else {
            // One neuron for ten draws of the extraction: 50 draws give 5, 500 give 50. Small
            // counts are raised to 2, so 10 draws, which would give 1, get 2.
            m_nHidden = rt::toInt16(double(m_lQtaEstrazioni) / 10);
            if (m_nHidden <= 1)
                m_nHidden = 2;
        }
        if (m_nHidden < 1 || m_nHidden > 50) {
            mFunctions::MsgWarning(QStringLiteral("Il numero di neuroni sullo strato nascosto deve essere compreso tra 1 e 50!"));
            m_txtHiddenNumber->setFocus();
            return false;
        }
        net.AddLayer(m_nInput, m_nHidden, m_nOutput, 0, 2, 0, 0);
        return true;
    });
}

// ---- Step 2: the training examples of the selected convergence ----

void frmCirrato::cmdGetTrainingset_Click()
{
    rt::RunGuard::Run run = m_guard.start();
    if (!run)
        return;
    // The examples shown and what goes with them: the count of draws they were extracted for
    // (the training's hidden layer follows it) and its learning rate.
    const qint32 drawsBefore = m_lQtaEstrazioni;
    const QString rateBefore = m_txtLearningRate->text();
    m_lQtaEstrazioni = 0;
    if (m_lstTrainingSet->SelectionCount() == 0) {
        mFunctions::MsgWarning(QStringLiteral("Selezionare una convergenze da cui estrarre i dati di addestramento!"));
        return;
    }
    const QString answer = rt::inputBox({QStringLiteral("QUANTE ESTRAZIONI DI TRAINING?"),
                                         QStringLiteral("Inserire un numero di estrazioni per il trainingset"),
                                         QStringLiteral("50")});
    // The input box runs an event loop of its own, in which this window may have been closed.
    if (!run.mayGoOn())
        return;
    // An answer without a readable number cancels, as an empty one does.
    const double typed = rt::roundHalfEven(rt::checkedNumber(answer, rt::NumberForm::Leading).value_or(0));
    if (typed == 0) {
        mFunctions::MsgWarning(QStringLiteral("Operazione annullata"));
        return;
    }
    if (typed < 0) {
        mFunctions::MsgWarning(QStringLiteral("Operazione annullata!") + kCrLf +
                               QStringLiteral("Sono necessari almeno due esempi di training!"));
        return;
    }
    // 500 is the largest count for which the automatic hidden layer, 500 / 10 = 50, still lies
    // within the limit of ResetAILSTM.
    if (typed > 500) {
        mFunctions::MsgWarning(QStringLiteral("Operazione annullata, troppi esempi!!"));
        return;
    }
    const qint32 draws = qint32(typed);
    // Taken before the work starts: the rate is written by this extraction if it was automatic
    // then and still is when the value is set.
    const bool automaticRate = !m_chkLearningRate->isChecked();
    // The count and the rate of this extraction, or those of the examples shown.
    const auto countAndRate = [&](qint32 drawCount, const QString& rate) {
        m_lQtaEstrazioni = drawCount;
        // A rate the user has chosen meanwhile stays.
        if (automaticRate && !m_chkLearningRate->isChecked())
            m_txtLearningRate->setText(rate);
    };
    countAndRate(draws, automaticLearningRate(draws));
    m_cmdGetTrainingset->setenabled(false);
    m_cmdGetTrainingset->setCaption(QStringLiteral("Attenedere..."));
    // Training stays off as well, since the box is about to get other lines; both buttons come
    // back at the end of the method.
    m_cmdElaboraDati->setenabled(false);
    if (!run.yield())
        return;
    const std::shared_ptr<cLotto> lotto = m_lotto;
    run.keep(lotto);
    WindowKit::trapRun(run, QStringLiteral("frmCirrato.cmdGetTrainingset_Click()"), [&] {
        // The row and what is needed from it are read once, before the reading yields, so a
        // selection changed meanwhile does not mix two convergences.
        const int row = m_lstTrainingSet->SelectedRow();
        // GetTrainingSet takes wheel numbers from 1 to 11, so the aliases shown in the list are
        // translated first.
        const int wheel1 = mPrecarica::gRuoteIndex(m_lstTrainingSet->cell(row, 4).text()).toInt();
        const int wheel2 = mPrecarica::gRuoteIndex(m_lstTrainingSet->cell(row, 5).text()).toInt();
        const int position = int(m_lstTrainingSet->cell(row, 6).value().toDouble());
        const QString convDate = dateText(m_lstTrainingSet->cell(row, 3).value());
        // The examples and the first draw the caption names come from one state of the archive:
        // the examples read their draws one by one, with a yield after each.
        QStringList inputs, targets;
        qint32 count = 0;
        Variant firstDraw;
        const bool read = WindowKit::readOneState(
            run,
            [&] {
                // The reading may be tried again, so each try starts with empty lists.
                inputs.clear();
                targets.clear();
                // An example takes a draw and the one after it, so 50 examples need 51 draws.
                // Draws on which one of the two wheels has no number make the result smaller.
                const Variant start = lotto->GetDataEstrazioneDaConta(draws + 1, Variant(convDate));
                const auto engine = std::make_shared<cCirrato>();
                run.keep(engine);
                count = engine->GetTrainingSet(start, Variant(convDate), wheel1, wheel2, position, inputs, targets);
                // GetTrainingSet yields after each example; the archive is not asked for the
                // caption's date once the run has ended.
                if (run.mayGoOn())
                    firstDraw = lotto->GetDataEstrazioneDaConta(draws, Variant(convDate));
            },
            [&] { countAndRate(drawsBefore, rateBefore); });
        if (!run.mayGoOn())
            return;
        if (!read) {
            // It has said why; the examples shown stay, with their count and rate.
            mFuncApp::StBarMessage(QString());
            m_cmdGetTrainingset->setCaption(QStringLiteral("2) Estrai trainingset dalle convergenze selezionate"));
            return;
        }
        // A spoiled try before this one put them back.
        countAndRate(draws, automaticLearningRate(draws));
        // No examples, or sides that do not match in number, end in the trap before the box is
        // touched, so the lines shown stay.
        if (inputs.isEmpty() || inputs.size() != targets.size())
            throw RtError::standard(RtError::SubscriptOutOfRange);
        QStringList lines;
        // A line is input, "/", target. For the numbers 12 and 45 followed by 20 and 50 it is
        // "12#45#33/38#25", as |12-50| = 38 and |45-20| = 25. Sorted, each side on its own, it
        // becomes "12#33#45/25#38".
        for (qsizetype i = 0; i < inputs.size(); ++i)
            lines << (m_bSortAsc ? sortedSide(*m_ai, inputs[i]) + u'/' + sortedSide(*m_ai, targets[i])
                                 : inputs[i] + u'/' + targets[i]);
        // Remembers the order these lines were written in, since the tick may be changed before
        // training; GetNNTResult has to give its inputs in the same order.
        m_linesSorted = m_bSortAsc;
        mFuncApp::StBarMessage(QString());
        m_capTrainingSet->setCaption(QStringLiteral("Estratti ") + QString::number(count) +
                                     QStringLiteral(" esempi di training dal ") +
                                     dateText(firstDraw) +
                                     QStringLiteral(" al ") + convDate);
        ui::announce(m_capTrainingSet, m_capTrainingSet->caption());
        m_txtTrainingset->setPlainText(lines.join(kCrLf));
        m_cmdGetTrainingset->setCaption(QStringLiteral("2) Estrai trainingset dalle convergenze selezionate"));
    });
    // After a close no member may be used. In the other cases, a trapped failure included, both
    // buttons are switched on again.
    if (!run.mayGoOn())
        return;
    m_cmdGetTrainingset->setenabled(true);
    m_cmdElaboraDati->setenabled(true);
}

// ---- Step 3: training and forecast ----

void frmCirrato::LoadTrainingSet()
{
    // The box may hold CR LF (as written) or LF (as the text pane keeps it).
    QString text = m_txtTrainingset->toPlainText();
    // Brings both forms to a single LF, so that split does not leave a CR at the end of a target.
    text.replace(kCrLf, QStringLiteral("\n"));
    const QStringList lines = text.split(u'\n');
    // Counts the lines as they stand in the box, edits by the user included. The plot's width in
    // examples and the automatic learning rate use this number.
    m_lNumEsempi = qint32(lines.size());
    const QString sep = m_net->ElementSeparator();
    for (const QString& line : lines) {
        const QStringList sides = line.split(u'/');
        // Each line needs both sides. A line without "/", an empty one too, ends the load with an
        // error, which the caller's trap reports, and training does not begin.
        if (sides.size() < 2)
            throw RtError::standard(RtError::SubscriptOutOfRange);
        QString in = sides[0], tg = sides[1];
        in.replace(u'.', u',');
        tg.replace(u'.', u',');
        // Each side is read into numbers and joined again, so the network gets them in one
        // spelling and with its own separator, whatever was typed in the box.
        m_net->AddTrainingSet(m_ai->ArrayToString(m_ai->StrToDblArray(in, sep, 0), sep),
                              m_ai->ArrayToString(m_ai->StrToDblArray(tg, sep, 0), sep), QString());
    }
}

QString frmCirrato::GetNetInfoText() const
{
    // Reads the layer sizes set by ResetAILSTM and the count of examples in the network, so it is
    // to be called after both the set-up and LoadTrainingSet.
    return QStringLiteral("N.INPUT: ") + QString::number(m_nInput) + QStringLiteral(" => N.HIDDEN: ") +
           QString::number(m_nHidden) + QStringLiteral(" => N.OUTPUT: ") + QString::number(m_nOutput) + kCrLf +
           QStringLiteral("N.ESEMPI DI ADDESTRAMENTO(INPUT/TARGET): ") + QString::number(m_net->TrainingSetCount()) +
           kCrLf + QStringLiteral("************") + kCrLf + QStringLiteral("RUOTE: ") + m_sRuota1 + u'-' + m_sRuota2;
}

void frmCirrato::msgDebug(const QString& text, bool clear)
{
    mFunctions::TrapVoid(QStringLiteral("frmCirrato.msgDebug()"), [&] {
        // The pane is rewritten as a whole: the old text, or nothing when clear is set, then the
        // new text and a line end.
        const QString old = clear ? QString() : m_txtInfoNNT->toPlainText();
        m_txtInfoNNT->setPlainText(old + text + kCrLf);
        m_txtInfoNNT->selectAll();
    });
}

// Runs the selected convergence through the trained network and returns its outputs joined by "#".
// A failure is trapped and gives an empty text, which GetForecastText then finds too short.
QString frmCirrato::GetNNTResult()
{
    return mFunctions::Trap(QStringLiteral("frmCirrato.GetNNTResult()"), QString(), [&] {
        // Without a row selected before, the text is empty and splits into one part, fewer than
        // the three inputs, and the check below raises the error.
        const QStringList parts = m_sConvInput.split(u'#');
        if (parts.size() < m_nInput)
            throw RtError::standard(RtError::SubscriptOutOfRange);
        std::vector<double> inputs;
        for (int i = 0; i < m_nInput; ++i)
            inputs.push_back(typedNumber(parts[i]));
        // The network learnt its inputs in the order of the training lines.
        if (m_linesSorted)
            std::sort(inputs.begin(), inputs.end());
        // The sort above worked on this local vector; m_sConvInput keeps the row's own order,
        // which GetForecastText relies on.
        const std::vector<double> outputs = m_net->GetOutputs(inputs);
        if (outputs.empty())
            throw RtError::standard(RtError::SubscriptOutOfRange);
        QStringList texts;
        for (double o : outputs)
            texts << rt::numberText(o);
        return texts.join(u'#');
    });
}

// Turns a number n and a forecast distance o into a number from 1 to 90. A sum up to 90 is taken
// as it is: 50 and 33 give 83. Beyond 90 a distance smaller than n is subtracted, so 70 and 33
// give 70 - 33 = 37; otherwise 90 is added first, so 40 and 60 give 40 + 90 - 60 = 70.
int frmCirrato::foldForecast(double n, double o)
{
    double f = n + o;
    if (f > 90) {
        if (o < n)
            f = n - o;
        else
            f = n + 90 - o;
    }
    // An infinite or undefined output would have no meaning as a whole number, so it is refused
    // before the cast.
    if (!std::isfinite(f))
        throw RtError::standard(RtError::Overflow);
    // Shown rounded down, and always a number of the game.
    const qint64 shown = qint64(std::floor(f));
    // Wraps into 1..90, also from below: 0 gives 90 and -5 gives 85. The inner + 90 is needed
    // because % keeps the sign of a negative value in C++.
    return int(((shown - 1) % 90 + 90) % 90 + 1);
}

QString frmCirrato::GetForecastText()
{
    // The row gives N1, N2 and the distance; the first two are each combined with the output at
    // the same place, and the distance serves as network input alone.
    const QStringList n = m_sConvInput.split(u'#');
    const QStringList o = GetNNTResult().split(u'#');
    // An empty result from GetNNTResult splits into one part and ends here, so no forecast is
    // shown after a failed calculation.
    if (n.size() < 2 || o.size() < 2)
        throw RtError::standard(RtError::SubscriptOutOfRange);
    const int f1 = foldForecast(typedNumber(n[0]), typedNumber(o[0]));
    const int f2 = foldForecast(typedNumber(n[1]), typedNumber(o[1]));
    return QStringLiteral("************") + kCrLf + QStringLiteral("PREVISIONE VIZU => ") + m_sRuota1 + u'-' +
           m_sRuota2 + QStringLiteral(" : ") + QString::number(f1) + u',' + QString::number(f2);
}

// Checks the text, sets the network up, loads the lines, trains, and writes the forecast under the
// network's data. The order is fixed: the set-up clears the network, the load fills it, and the
// forecast needs it trained.
void frmCirrato::cmdElaboraDati_Click()
{
    rt::RunGuard::Run run = m_guard.start();
    if (!run)
        return;
    const QString text = m_txtTrainingset->toPlainText();
    // A quick test for two examples: there must be a line break and more than nine characters.
    // Whether each line is well formed is checked later, in LoadTrainingSet.
    if (!text.contains(u'\n') || text.size() <= 9) {
        mFunctions::MsgWarning(QStringLiteral(
            "Per addestrare la rete neurale è necessario disporre di almeno due esempi di training!"));
        return;
    }
    if (!ResetAILSTM())
        return;
    // Lends the run to onErrorNet, which is called from inside the training. It points to a local
    // of this method, so it must not outlive the call.
    m_run = &run;
    // Declared after the run, so it is destroyed first and the pointer is cleared while the run
    // still exists.
    const auto forget = qScopeGuard([this] { m_run = nullptr; });
    run.keep(m_net);
    // Training and what follows it use this owner, so the network is not deleted under its own
    // TrainStart when the window closes.
    const std::shared_ptr<cVIZU_B> net = m_net;
    WindowKit::trapRun(run, QStringLiteral("frmCirrato.cmdElaboraDati_Click()"), [&] {
        LoadTrainingSet();
        mFuncApp::StBarMessage(QStringLiteral("Elaborazione in corso...Attendere o preme STOP per interrompere..."),
                               QStringLiteral("redsignal"));
        if (!run.yield())
            return;
        // Set after the load, which supplies the number of examples; the value range is read from
        // the network at this point too.
        m_plot->SetPlotter(rt::toInt16(m_lNumEsempi), net->ValMin(), net->ValMax());
        m_plot->setXGridInc(1);
        m_plot->setYGridInc(10);
        msgDebug(GetNetInfoText(), true);
        // Returns when the training has ended; meanwhile onErrorNet and onMomentum are called from
        // it. After Stop or an early stop the run may still go on, so a forecast is made with what
        // the network has learnt so far.
        net->TrainStart();
        if (!run.mayGoOn())
            return;
        const QString forecast = GetForecastText();
        msgDebug(forecast, false);
        mFuncApp::StBarMessage(QString());
        // The forecast, as the pane gives it under its stars.
        ui::announce(m_txtInfoNNT, forecast.section(kCrLf, 1));
    }, [&] { mFuncApp::StBarMessage(QString()); });
}

void frmCirrato::cmdStop_Click()
{
    // Without a training under way the break just stays set until ResetAILSTM lifts it.
    m_net->setBreak(true);
    // A convergence search stops too: over a long period nothing else would end it.
    if (m_searching)
        m_guard.requestStop();
}

void frmCirrato::onErrorNet(double dErr, const QList<double>& dErrTSet, int lEpochCounter)
{
    // Draws the error of the epoch; the plot takes a vector, so the list carried by the signal is
    // copied into one.
    m_plot->PlotTrainingSetErr(dErr, std::vector<double>(dErrTSet.begin(), dErrTSet.end()), lEpochCounter);
    // A close or a program exit during the training ends it at this epoch.
    if (m_run && !m_run->mayGoOn())
        m_net->setBreak(true);
}

void frmCirrato::onMomentum()
{
    // The tick is read when the signal arrives and not when training starts, so a change made
    // during the training still counts.
    if (m_chkEarlyStop->isChecked())
        m_net->setBreak(true);
}

// ---- Window ----

void frmCirrato::setSplitterLayout()
{
    // Read once from the pane, which the splitter has already resized when it sends the signal.
    const int w = m_picture1->width();
    const int h = m_picture1->height();
    const int bar = FormLook::px(600);
    m_stepBar->setGeometry(0, m_stepBar->y(), w, bar);
    m_cmdCercaNumeri->setGeometry(0, 0, w / 2, bar);
    // The right half takes the odd pixel: a width of 1001 splits into 500 and 501, without a gap
    // at the edge.
    m_cmdGetTrainingset->setGeometry(w / 2, 0, w - w / 2, bar);
    m_bottomBar->setGeometry(0, std::max(0, h - bar), w, bar);
    m_cmdElaboraDati->setGeometry(0, 0, w / 2, bar);
    m_cmdStop->setGeometry(w / 2, 0, w - w / 2, bar);
    const int textTop = m_textPanel->y();
    // A pane lower than the panels above would give a negative height, so it stops at 0.
    m_textPanel->setGeometry(0, textTop, w, std::max(0, m_bottomBar->y() - textTop));
    const int half = w / 2;
    const int top = FormLook::px(450);
    const int textHeight = std::max(0, m_textPanel->height() - top - FormLook::px(60));
    m_capTrainingSet->setGeometry(FormLook::px(60), FormLook::px(60), half - FormLook::px(120), FormLook::px(330));
    m_txtTrainingset->setGeometry(FormLook::px(60), top, half - FormLook::px(120), textHeight);
    if (auto* infoCaption = m_textPanel->findChild<Caption*>(QStringLiteral("capInfoNNT")))
        infoCaption->setGeometry(half + FormLook::px(60), FormLook::px(60), w - half - FormLook::px(120),
                                 FormLook::px(330));
    m_txtInfoNNT->setGeometry(half + FormLook::px(60), top, w - half - FormLook::px(120), textHeight);
    const QWidget* convBox = m_lstTrainingSet->parentWidget();
    // The plot ends level with the lower edge of the convergence list: the panel's top, the list's
    // top within it and the list's height are added up.
    m_plot->setGeometry(0, 0, m_picPlotter->width(), convBox->y() + m_lstTrainingSet->y() + m_lstTrainingSet->height());
    // Follows the plot's width, one for each 380 pixels, rounded: 1140 pixels give 3.
    m_plot->setFixedPoint(qint32(rt::roundHalfEven(double(m_plot->width()) / 380)));
}

// Sees the keys of the controls it was installed on before they do. An Esc that escapeForWindow
// assigns to the window closes it, and true keeps the key from the control; other events take
// their normal way.
bool frmCirrato::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && ui::escapeForWindow(e)) {
        close();
        return true;
    }
    return QWidget::eventFilter(o, e);
}

void frmCirrato::closeEvent(QCloseEvent* e)
{
    // A training still under way is told to end, as the window is deleted after the close while
    // the network is kept by the run.
    m_net->setBreak(true);
    FormLook::setTitleLine(QString());
    QWidget::closeEvent(e);
}

namespace CirratoWindows {
// Made without a parent: the window deletes itself when closed, so the caller must neither delete
// it nor rely on the pointer after that.
QWidget* newCirratoWindow() { return new frmCirrato; }
} // namespace CirratoWindows
