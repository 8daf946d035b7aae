/*
 * Shows which numbers follow which in the draws of a period, with the successors of a chosen
 * number and a forecast text. "Elabora" works out the period, reads the series from the archive,
 * builds a new model, fills the matrix grid from it, lists the successors of the first row and
 * then computes the forecast. The grids draw on m_model and the text pane on m_res, so these must
 * change together. Handlers that start from a grid do nothing while a run holds m_guard. A run
 * that can't read one state of the archive puts back what the window showed before.
 */
#include "fMarkov.h"
#include "fAboutMarkov.h"
#include "controls/Caption.h"
#include "controls/Splitter.h"
#include "controls/TextPane.h"
#include "controls/isButton.h"
#include "core/SysParam.h"
#include "core/mDB.h"
#include "core/mFunctions.h"
#include "core/mMain.h"
#include "connector/cConnectionDB.h"
#include "forms/ClickReads.h"
#include "forms/DesignArea.h"
#include "forms/FormLook.h"
#include "forms/WindowKit.h"
#include "forms/mDBWindows.h"
#include "forms/mFuncApp.h"
#include "forms/mFunctionsWindows.h"

#include "runtime/Dates.h"
#include "runtime/Numbers.h"
#include "runtime/RtError.h"
#include "ui/access/AccessibleNews.h"
#include "ui/look/Colors.h"
#include "ui/look/Fonts.h"
#include "ui/widgets/GridView.h"
#include "ui/desktop/KeyCodes.h"
#include "ui/look/Picture.h"
#include "ui/look/Twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTimer>

namespace {

using FormLook::twipRect;

// Design sizes are in twips and pass through FormLook before they reach Qt; at 15 twips per pixel
// this width is 1058 pixels and the bottom bar is 50 pixels high.
constexpr int kDesignWidth = 15870;
constexpr int kBottomBar = 750;
const QString kCrLf = QStringLiteral("\r\n");

using FormLook::button;
using FormLook::caption;
using FormLook::dropDown;
using FormLook::iconButton;
using ProgramPictures::Kind;

QWidget* pane(QWidget* host, const char* name)
{
    auto* w = new QWidget(host);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Rounds to two decimals, with ties going to the even digit: 0.125 becomes 12.5, then 12, then
// 0.12, while 0.375 gives 0.38.
double round2(double v) { return rt::roundHalfEven(v * 100.0) / 100.0; }

} // namespace

fMarkov::fMarkov(QWidget* parent) : QWidget(parent, Qt::Window), m_guard(this)
{
    setObjectName(QStringLiteral("fMarkov"));
    FormLook::showTitleWhenActive(this, QStringLiteral("Markov Chain Matrix"));
    // Closing the window deletes it, so a pointer to it must not be used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(FormLook::px(kDesignWidth), FormLook::px(8850));
    // The controls must exist before the loop below, because findChildren finds just those present
    // at that moment. A control created later would need its own installEventFilter, or its keys
    // would bypass eventFilter.
    buildControls();
    // The window sees the keys before its controls.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    setParams();
    FormLook::openMaximised(this, kDesignWidth, 8850);
}

fMarkov::~fMarkov() = default;

// Nests the panes and wires them up. Splitter1 holds Splitter3 on the left (settings above the
// matrix grid) and Splitter2 on the right (forecast panel above the report). The splitters are
// told their two panes by object name, so a pane that is renamed here must be renamed in the
// setUpSplitter calls as well.
void fMarkov::buildControls()
{
    m_surface = new QWidget(this);
    m_picBottom = pane(m_surface, "picBottom");
    FormLook::setBackground(m_picBottom, ui::toQColor(FormLook::kDarkColour));
    m_cmdElaboraDati = button(m_picBottom, "cmdElaboraDati", QStringLiteral("Elabora"), twipRect(120, 150, 1800, 450));

    m_Splitter1 = new Splitter(m_surface);
    m_Splitter1->setObjectName(QStringLiteral("Splitter1"));
    m_Splitter3 = new Splitter(m_Splitter1);
    m_Splitter3->setObjectName(QStringLiteral("Splitter3"));
    m_Splitter2 = new Splitter(m_Splitter1);
    m_Splitter2->setObjectName(QStringLiteral("Splitter2"));

    m_picSettings = pane(m_Splitter3, "picSettings");
    FormLook::setBackground(m_picSettings, ui::toQColor(FormLook::kDarkColour));
    m_grdRes = new ui::GridView(m_Splitter3);
    m_grdRes->setObjectName(QStringLiteral("grdRes"));
    m_grdRes->setRowMode(false);

    m_picForecast = pane(m_Splitter2, "picForecast");
    FormLook::setBackground(m_picForecast, ui::toQColor(FormLook::kDarkColour));
    m_picRes = pane(m_Splitter2, "picRes");
    m_txtRes = new TextPane(m_picRes);
    m_txtRes->setObjectName(QStringLiteral("txtRes"));
    m_txtRes->setReadOnly(true);
    m_txtRes->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_txtRes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtRes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    buildSettings(m_picSettings);
    buildForecastPanel(m_picForecast);

    // Fields and captions are paired by object name, so these entries must follow the names given
    // in buildSettings and buildForecastPanel. Fields without a caption of their own, such as the
    // grids, get a text instead.
    FormLook::nameFields(this, {{"lstRuote", {}, "Ruote"},
                                {"txtNumTrainingSet", {"lblNumEstr"}},
                                {"dtpA", {"lblDal"}},
                                {"dtpDa", {"lblFinoA"}},
                                {"txtNum", {"lblSearch"}},
                                {"grdRes", {}, "Matrice"},
                                {"cmbNumGiocate", {"lblNumGiocate"}},
                                {"cmbColonne", {"lblColonne"}},
                                {"cmbStep", {"lblStep"}},
                                {"txtPrecisione", {"lblPrecisione"}},
                                {"txtSeed", {"lblSeed"}},
                                {"txtJumpColCombi", {"lblJump"}},
                                {"txtSortiti", {"chkEscludiSortiti", "lblEstrazioni"}},
                                {"grdForecast", {}, "Successori"},
                                {"txtRes", {}, "Previsioni"}});

    connect(m_cmdElaboraDati, &isButton::Click, this, &fMarkov::cmdElaboraDati_Click);
    connect(m_cmdPrevisioni, &isButton::Click, this, &fMarkov::cmdPrevisioni_Click);
    connect(m_cmdSearchNum, &isButton::Click, this, &fMarkov::cmdSearchNum_Click);
    connect(m_cmdAbout, &isButton::Click, this, &fMarkov::cmdAbout_Click);
    // QCheckBox::clicked comes from the user's click and not from setChecked. The handlers can
    // therefore set or restore a check mark in code without being called again.
    connect(m_chkTutte, &QCheckBox::clicked, this, &fMarkov::chkTutte_Click);
    connect(m_cmdZozuz, &isButton::Click, this, &fMarkov::cmdZozuz_Click);
    // Unlike clicked, this signal also comes when code changes the selection. That is why the
    // wheel list and "Tutte le ruote" need m_syncingWheels between them.
    connect(m_lstRuote, &QListWidget::itemSelectionChanged, this, &fMarkov::lstRuote_Click);
    connect(m_chkEstrazioneLast, &QCheckBox::clicked, this, &fMarkov::chkEstrazioneLast_Click);
    connect(m_chkEscludiSortiti, &QCheckBox::clicked, this, &fMarkov::chkEscludiSortiti_Click);
    for (QRadioButton* o : m_optMetodo)
        connect(o, &QRadioButton::clicked, this, &fMarkov::optMetodo_Click);
    connect(m_grdRes, &ui::GridView::selectionChange, this, [this](int row, int) { grdRes_SelectionChange(row); });
    connect(m_grdForecast, &ui::GridView::columnClick, this, &fMarkov::grdForecast_ColumnClick);
    // editingFinished also comes when the focus merely leaves the field. The modified flag, which
    // setText clears, limits the work to a count the user typed. It is reset before the check
    // because a warning box takes the focus and could bring the signal a second time.
    connect(m_txtNumTrainingSet, &QLineEdit::editingFinished, this, [this] {
        if (!m_txtNumTrainingSet->isModified())
            return;
        m_txtNumTrainingSet->setModified(false);
        setDtStartDtEnd();
    });

    // setTabOrder links two controls at a time, so the array is the order in which Tab visits
    // them. A new control goes into the array at its place; the loop needs no change.
    QWidget* order[] = {m_cmdZozuz, m_chkTutte, m_lstRuote, m_txtNumTrainingSet, m_dtpA, m_chkEstrazioneLast,
                        m_optViewTp[0], m_optViewTp[1], m_txtNum, m_grdRes, m_optMetodo[0], m_optMetodo[1],
                        m_chkStat, m_cmbNumGiocate, m_cmbColonne, m_cmbStep, m_txtJumpColCombi, m_txtSeed,
                        m_txtPrecisione, m_chkEscludiSortiti, m_txtSortiti, m_chkRemDup, m_grdForecast,
                        m_txtRes};
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    // The columns: the left one's bar at 7885 twips; in each the top panel keeps its share.
    DesignArea::setUpSplitter(
        m_Splitter1, {.Maintain = 0, .Child1 = QStringLiteral("Splitter3"), .Child2 = QStringLiteral("Splitter2")},
        7885);
    DesignArea::setUpSplitter(m_Splitter3,
                              {.Orientation = 1,
                               .RatioFromTop = 0.382f,
                               .Child1 = QStringLiteral("picSettings"),
                               .Child2 = QStringLiteral("grdRes")},
                              std::nullopt);
    DesignArea::setUpSplitter(m_Splitter2,
                              {.Orientation = 1,
                               .RatioFromTop = 0.676f,
                               .Child1 = QStringLiteral("picForecast"),
                               .Child2 = QStringLiteral("picRes")},
                              std::nullopt);
    // A moved splitter bar changes the size of the panes, whose contents have no Qt layout and
    // must be placed by hand in ArrangeLayout.
    for (Splitter* s : {m_Splitter1, m_Splitter2, m_Splitter3})
        connect(s, &Splitter::Resize, this, &fMarkov::ArrangeLayout);
    // The design's size: the search row then sits below the view options.
    new DesignArea(this, m_surface, kDesignWidth, 8850, [this] { placeMainSplitter(); });
}

// Gives the bottom bar its fixed height and the splitters the rest. The limit at 0 matters for a
// very low window: with 40 pixels of height and a bar of 50, the splitters get 0 and not -10.
void fMarkov::placeMainSplitter()
{
    const QSize client = m_surface->size();
    const int bar = FormLook::px(kBottomBar);
    m_picBottom->setGeometry(0, client.height() - bar, client.width(), bar);
    m_Splitter1->setGeometry(0, 0, client.width(), std::max(0, client.height() - bar));
}

void fMarkov::buildSettings(QWidget* p)
{
    m_capSettings = caption(p, "capSettings", QStringLiteral("Analizza estrazioni"), twipRect(0, 0, 7885, 300), {}, 9);
    m_capSettings->setCaptionAligmend(1);
    m_cmdZozuz = button(p, "cmdZozuz", QStringLiteral("ZOZUZ"), twipRect(120, 420, 1200, 330));
    m_chkTutte = FormLook::checkBox(p, "chkTutte", QStringLiteral("Tutte le ruote"), twipRect(1440, 420, 1800, 330));
    m_lstRuote = new QListWidget(p);
    m_lstRuote->setObjectName(QStringLiteral("lstRuote"));
    // With MultiSelection each click switches one wheel on or off and leaves the others selected.
    m_lstRuote->setSelectionMode(QAbstractItemView::MultiSelection);
    m_lstRuote->setGeometry(twipRect(120, 840, 3120, 1800));

    caption(p, "lblNumEstr", QStringLiteral("Num. Estr."), twipRect(3480, 840, 1200, 315));
    m_txtNumTrainingSet = FormLook::textBox(p, "txtNumTrainingSet", twipRect(4740, 840, 900, 315));
    m_txtNumTrainingSet->setText(QStringLiteral("9"));
    caption(p, "lblDal", QStringLiteral("dal"), twipRect(3480, 1230, 1200, 315));
    m_dtpA = FormLook::textBox(p, "dtpA", twipRect(4740, 1230, 1350, 315));
    m_chkEstrazioneLast = FormLook::checkBox(p, "chkEstrazioneLast", QStringLiteral("ultima estrazione"),
                                             twipRect(6180, 1230, 1620, 315));
    m_chkEstrazioneLast->setChecked(true);
    caption(p, "lblFinoA", QStringLiteral("fino a"), twipRect(3480, 1620, 1200, 315));
    m_dtpDa = FormLook::textBox(p, "dtpDa", twipRect(4740, 1620, 1350, 315));
    // The user can't type the start: it is worked out from the end date and the number of draws in
    // setDtStartDtEnd.
    m_dtpDa->setReadOnly(true);

    const char* views[2] = {"Mostra probabilità degli stati", "Mostra conteggio degli stati"};
    for (int i = 0; i < 2; ++i) {
        // The captions hold an accented letter and are read as UTF-8; fromLatin1 would show that
        // letter as two wrong characters.
        auto* o = new QRadioButton(QString::fromUtf8(views[i]), p);
        o->setObjectName(QStringLiteral("optViewTp%1").arg(i));
        o->setGeometry(twipRect(3480, 2010 + i * 360, 4300, 315));
        // The index carries the meaning: 0 shows percentages and 1 shows counts, and LoadGrdRes
        // tests entry 1.
        m_optViewTp[size_t(i)] = o;
    }
    m_optViewTp[0]->setChecked(true);
    WindowKit::optionGroup(m_optViewTp);

    // The height given to this row is just a start value, since ArrangeLayout moves its controls
    // to the lower edge of the pane and keeps their horizontal positions.
    m_lblSearch = caption(p, "lblSearch", QStringLiteral("Cerca numero nella matrice"), twipRect(120, 2760, 3000, 315));
    m_txtNum = FormLook::textBox(p, "txtNum", twipRect(3180, 2760, 900, 315));
    m_txtNum->setText(QStringLiteral("0"));
    m_cmdSearchNum = iconButton(p, "cmdSearchNum", Kind::Find, twipRect(4140, 2760, 330, 315));
    m_cmdAbout = iconButton(p, "cmdAbout", Kind::Information, twipRect(4560, 2760, 330, 315));
    m_cmdAbout->hide();
}

void fMarkov::buildForecastPanel(QWidget* p)
{
    m_capForecast = caption(p, "capForecast", QStringLiteral("Filtri e previsioni"), twipRect(0, 0, 7885, 300), {}, 9);
    m_capForecast->setCaptionAligmend(1);
    m_picForecastSettings = pane(p, "picForecastSettings");
    m_picForecastSettings->setGeometry(twipRect(0, 300, 7885, 2700));
    QWidget* s = m_picForecastSettings;

    const char* methods[2] = {"Matrice di transizione", "Next number"};
    const char* tips[2] = {"Metodo con matrice di transizione",
                           "Metodo con le successioni numeriche delle Catene di Markov pure"};
    for (int i = 0; i < 2; ++i) {
        auto* o = new QRadioButton(QString::fromLatin1(methods[i]), s);
        o->setObjectName(QStringLiteral("optMetodo%1").arg(i));
        o->setToolTip(QString::fromLatin1(tips[i]));
        o->setGeometry(twipRect(120 + i * 2520, 120, 2400, 315));
        // Entry 0 is the transition matrix and entry 1 is "Next number"; optMetodo_Click decides
        // by entry 0.
        m_optMetodo[size_t(i)] = o;
    }
    m_optMetodo[0]->setChecked(true);
    WindowKit::optionGroup(m_optMetodo);
    m_chkStat = FormLook::checkBox(s, "chkStat", QStringLiteral("Abilita statistiche"), twipRect(5160, 120, 2400, 315));
    m_chkStat->setToolTip(QStringLiteral("Abilita le statistiche delle previsioni"));

    caption(s, "lblNumGiocate", QStringLiteral("Num. Schedine"), twipRect(120, 540, 1800, 315));
    m_cmbNumGiocate = dropDown(s, "cmbNumGiocate", twipRect(1980, 540, 900, 315));
    caption(s, "lblColonne", QStringLiteral("Num. Colonne"), twipRect(3000, 540, 1800, 315));
    m_cmbColonne = dropDown(s, "cmbColonne", twipRect(4860, 540, 900, 315));
    // This label and its list occupy the same rectangles as lblPrecisione and txtPrecisione below.
    // optMetodo_Click shows one pair and hides the other, so both must keep the same position.
    m_lblStep = caption(s, "lblStep", QStringLiteral("Num. Colpi/Prev."), twipRect(120, 960, 1800, 315));
    m_cmbStep = dropDown(s, "cmbStep", twipRect(1980, 960, 900, 315));
    m_lblPrecisione =
        caption(s, "lblPrecisione", QStringLiteral("Precisione (da 1 a 10)"), twipRect(120, 960, 1800, 315));
    m_txtPrecisione = FormLook::textBox(s, "txtPrecisione", twipRect(1980, 960, 900, 315));
    m_txtPrecisione->setText(QStringLiteral("2"));
    m_txtPrecisione->setToolTip(QString::fromUtf8("Ricerca approfondita delle catene più probabili"));
    caption(s, "lblSeed", QStringLiteral("Seed"), twipRect(3000, 960, 1800, 315));
    m_txtSeed = FormLook::textBox(s, "txtSeed", twipRect(4860, 960, 900, 315));
    m_txtSeed->setText(QStringLiteral("0"));
    caption(s, "lblJump", QStringLiteral("Salti di colonna (Es: 1,2,5,3...)"), twipRect(120, 1380, 3600, 315));
    m_txtJumpColCombi = FormLook::textBox(s, "txtJumpColCombi", twipRect(3780, 1380, 1980, 315));
    m_txtJumpColCombi->setText(QStringLiteral("0,1,3"));
    m_chkEscludiSortiti = FormLook::checkBox(s, "chkEscludiSortiti", QStringLiteral("Rimuovi sortiti nelle ultime:"),
                                             twipRect(120, 1800, 3000, 315));
    m_chkEscludiSortiti->setToolTip(QString::fromUtf8("Rimuove dalla previsione i numeri già sortiti in precedenza"));
    m_txtSortiti = FormLook::textBox(s, "txtSortiti", twipRect(3180, 1800, 600, 315));
    m_txtSortiti->setText(QStringLiteral("3"));
    caption(s, "lblEstrazioni", QStringLiteral("estrazioni"), twipRect(3840, 1800, 1200, 315));
    m_chkRemDup = FormLook::checkBox(s, "chkRemDup", QStringLiteral("Rim. duplicati"), twipRect(5160, 1800, 1800, 315));
    m_chkRemDup->setChecked(true);
    m_cmdPrevisioni = button(s, "cmdPrevisioni", QStringLiteral("Previsione"), twipRect(120, 2220, 1800, 420));

    m_lblInfo =
        caption(p, "lblInfo", QStringLiteral("Markov chain"), twipRect(0, 3000, 7885, 420), FormLook::kDarkColour, 12);
    m_grdForecast = new ui::GridView(p);
    m_grdForecast->setObjectName(QStringLiteral("grdForecast"));
    m_grdForecast->setGeometry(twipRect(0, 3420, 7885, 1500));
}

// Fills the controls and creates the helpers, in an order that matters. m_lotto needs its
// connection before SetDefaultPeriod asks it for dates, and the lists need their entries before
// optMetodo_Click selects a step. An error ends the sequence at that point and is handled under
// the label given here.
void fMarkov::setParams()
{
    mFunctions::TrapVoid(QStringLiteral("fMarkov.setParams()"), [&] {
        setWindowTitle(SysParam.productTitle + u' ' + SysParam.versionText);
        mFuncApp::StyleButtons(this);
        mFuncApp::SetControls(this);
        mDB::CaricaListaRuote(m_lstRuote);
        m_lotto = std::make_shared<cLotto>();
        m_lotto->setActiveConnection(gConnection);
        m_ai = std::make_shared<cAIFunctions>();
        mFunctions::Grd2Set(m_grdRes, -1);
        mFunctions::Grd2Set(m_grdForecast, -1);
        LoadCmbColonne();
        LoadCmbNumGiocate();
        LoadCmbStep();
        InitMarkovModel();
        SetDefaultPeriod();
        optMetodo_Click();
        // Matches the check box chkEscludiSortiti, which starts unchecked; from then on
        // chkEscludiSortiti_Click keeps the two in step.
        mFuncApp::SetInputEnabled(m_txtSortiti, false);
    });
}

// Creates a new object instead of resetting the current one, because a Shown taken by onScreen may
// still share the old model and put it back. The separator must stay the one with which
// LoadGrdMarkovChains joins its sequence.
void fMarkov::InitMarkovModel()
{
    m_model = std::make_shared<cMarkov>();
    m_model->Reset();
    m_model->setIntValues(true);
    m_model->setElementSeparator(QStringLiteral(";"));
}

// The entries are added first: in a list the user can't type into, setCurrentText selects an
// existing entry and does nothing when the text isn't there.
void fMarkov::LoadCmbColonne()
{
    for (int i = 2; i <= 10; ++i)
        m_cmbColonne->addItem(QString::number(i));
    m_cmbColonne->setCurrentText(QStringLiteral("5"));
}

void fMarkov::LoadCmbNumGiocate()
{
    for (int i = 1; i <= 50; ++i)
        m_cmbNumGiocate->addItem(QString::number(i));
    m_cmbNumGiocate->setCurrentText(QStringLiteral("5"));
}

void fMarkov::LoadCmbStep()
{
    for (int i = 1; i <= 10; ++i)
        m_cmbStep->addItem(QString::number(i));
    m_cmbStep->setCurrentIndex(0);
}

int fMarkov::numTrainingSet() const
{
    // No readable number counts as none: the caller warns.
    const double n =
        rt::roundHalfEven(rt::checkedNumber(m_txtNumTrainingSet->text(), rt::NumberForm::Leading).value_or(0));
    // The limits are applied before the cast, because converting a double outside the range of int
    // is undefined in C++. An entry of 5000000000 becomes 2147483647.
    return n > 2147483647.0 ? 2147483647 : n < -2147483647.0 ? -2147483647 : int(n);
}

// A date is written in the program's date form; a value of another kind, for instance when no date
// was found, is shown as its plain text.
static QString dateValueText(const Variant& v)
{
    return v.isDate() ? rt::dateText(v.toDate()) : v.toText();
}

// The end must be written first, since the next line reads it back from the field to find the
// start. Despite their names, dtpA holds the end of the period and dtpDa the start, and seriesSql
// reads them that way.
void fMarkov::SetDefaultPeriod()
{
    m_dtpA->setText(dateValueText(m_lotto->GetMaxDateStorico()));
    m_dtpDa->setText(dateValueText(m_lotto->GetDataEstrazioneDaConta(numTrainingSet(), Variant(m_dtpA->text()))));
    mFuncApp::SetInputEnabled(m_dtpA, false);
    mFuncApp::SetInputEnabled(m_dtpDa, false);
    m_chkEstrazioneLast->setChecked(true);
}

// Checks the end date and then the count, and only with both valid looks up the start. On a bad
// entry it warns, puts the focus in that field and leaves the start as it was. It serves a typed
// count, a changed end date, the switch for the last draw and each run of "Elabora".
void fMarkov::setDtStartDtEnd()
{
    mFunctions::TrapVoid(QStringLiteral("fMarkov.setDtStartDtEnd()"), [&] {
        if (!rt::readDate(m_dtpA->text())) {
            mFunctions::MsgWarning(QStringLiteral("La data inserita non ha un formato coerente!"));
            m_dtpA->setFocus();
            return;
        }
        const int n = numTrainingSet();
        // An empty or unreadable count arrives here as 0 and takes the warning branch, just like a
        // typed 0 or a negative number.
        if (n >= 1) {
            Variant from;
            // A read the database refused leaves the field as it was and says why.
            if (WindowKit::readOrSayWhy([&] { from = m_lotto->GetDataEstrazioneDaConta(n, Variant(m_dtpA->text())); }))
                m_dtpDa->setText(dateValueText(from));
        } else {
            mFunctions::MsgWarning(QStringLiteral("Selezionare almeno un'estrazione!"));
            m_txtNumTrainingSet->setFocus();
        }
    });
}

// The end is checked once the focus is where the user sent it and a screen reader was told so:
// the warning's OK then gives the keyboard back to the field, and what is said agrees. A box,
// another window or the window's close taking the focus checks nothing, nor does the focus moving
// while a check waits or its box is up.
void fMarkov::checkEndOnLeaving(Qt::FocusReason why)
{
    if (why == Qt::ActiveWindowFocusReason || why == Qt::PopupFocusReason || m_endCheckOn || !isVisible())
        return;
    m_endCheckOn = true;
    // The window is the timer's context object, so the call is dropped if the window is destroyed
    // first. The scope guard lowers m_endCheckOn on each way out, including an exception; left
    // raised, it would block later checks.
    QTimer::singleShot(0, this, [this] {
        const auto over = qScopeGuard([this] { m_endCheckOn = false; });
        // The state is tested again because, between the focus change and this call, the window
        // may have been hidden or the field locked by the switch for the last draw.
        if (isVisible() && m_dtpA->isEnabled())
            setDtStartDtEnd();
    });
}

void fMarkov::chkEstrazioneLast_Click()
{
    // The newest draw and the period's first come from one state of the archive: a read the
    // database refused, or draws that kept changing, say why once and leave the switch and the
    // period as they were.
    const bool last = m_chkEstrazioneLast->isChecked();
    // Both texts are taken before anything is written, so the undo function restores end and start
    // as a matching pair.
    const QString end = m_dtpA->text(), start = m_dtpDa->text();
    // The field is unlocked before the check runs, because setDtStartDtEnd may send the focus to
    // it and a disabled field can't take the focus.
    mFuncApp::SetInputEnabled(m_dtpA, !last);
    const bool read = ClickReads::readOneState(this, [&] {
        if (last)
            m_dtpA->setText(dateValueText(m_lotto->GetMaxDateStorico()));
        setDtStartDtEnd();
    }, [&] {
        m_dtpA->setText(end);
        m_dtpDa->setText(start);
    });
    if (!read) {
        m_chkEstrazioneLast->setChecked(!last);
        // Undoes the change made above: if the user had just checked the box, last is true and the
        // field becomes open for typing again.
        mFuncApp::SetInputEnabled(m_dtpA, last);
    }
}

void fMarkov::cmdZozuz_Click()
{
    // Without a chosen group the list stays as it is. m_syncingWheels isn't raised here, so a
    // changed selection still reaches lstRuote_Click and "Tutte le ruote" follows it.
    if (const std::optional<QString> group = mFuncApp::PickZozuzGroup())
        mFuncApp::LstCheckRuoteByAlias(m_lstRuote, *group);
}

void fMarkov::chkTutte_Click()
{
    if (m_syncingWheels)
        return;
    // Selecting the wheels sends itemSelectionChanged. Without the flag, lstRuote_Click could run
    // while just part of the list is selected and uncheck the box the user has just checked.
    m_syncingWheels = true;
    mFunctions::ListSelectAll(m_lstRuote, m_chkTutte->isChecked());
    m_syncingWheels = false;
}

void fMarkov::lstRuote_Click()
{
    if (m_syncingWheels)
        return;
    m_syncingWheels = true;
    // With 11 wheels in the list, 11 selected check the box and 10 uncheck it. An empty list
    // checks it too, since 0 >= 0.
    m_chkTutte->setChecked(mFunctions::ListCountSelected(m_lstRuote) >= m_lstRuote->count());
    m_syncingWheels = false;
}

void fMarkov::chkEscludiSortiti_Click() { mFuncApp::SetInputEnabled(m_txtSortiti, m_chkEscludiSortiti->isChecked()); }

void fMarkov::optMetodo_Click()
{
    const bool transition = m_optMetodo[0]->isChecked();
    // The list of steps is hidden for "Next number", so it goes back to 1 first; otherwise a value
    // the user no longer sees would stay selected.
    if (!transition)
        m_cmbStep->setCurrentText(QStringLiteral("1"));
    m_cmbStep->setVisible(transition);
    m_lblStep->setVisible(transition);
    m_txtPrecisione->setVisible(!transition);
    m_lblPrecisione->setVisible(!transition);
}

bool fMarkov::vrfRuote()
{
    if (mFunctions::ListCountSelected(m_lstRuote) > 0)
        return true;
    mFunctions::MsgWarning(QStringLiteral("Selezionare almeno una ruota!"));
    return false;
}

// ---- The series and the matrix grid ----

QString fMarkov::seriesSql() const
{
    // Each selected wheel becomes one ruota= term and SqlOr joins them. With no wheel selected the
    // condition is left out and the query covers every wheel; cmdElaboraDati_Click avoids that
    // case by calling vrfRuote first.
    const QString aliases = mFuncApp::ListSelectedToCsv(m_lstRuote, false, true);
    QString terms;
    const QString quoted = aliases.isEmpty() ? QString() : mDB::FormatRuoteToSql(aliases, false, false);
    if (!quoted.isEmpty())
        for (const QString& q : quoted.split(u','))
            terms = mDB::SqlOr(terms, QStringLiteral("ruota=") + q);
    // Both bounds belong to the period, so draws on the start date and on the end date are read.
    const QString start = mFunctions::sqlDateTime(Variant(m_dtpDa->text()));
    const QString end = mFunctions::sqlDateTime(Variant(m_dtpA->text()));
    QString sql = QStringLiteral("SELECT storico.concorsoNumero, storico.dtEstr, storico.ruota, storico.estr1, storico.estr2, ")
                  + QStringLiteral("storico.estr3, storico.estr4, storico.estr5, ruote.enumeratore ")
                  + QStringLiteral("FROM ruote INNER JOIN storico ON ruote.ruotaAlias = storico.ruota ")
                  + QStringLiteral("WHERE ((storico.dtEstr >=") + start + QStringLiteral(") AND (storico.dtEstr<=") + end
                  + QStringLiteral(")) ");
    if (!terms.isEmpty())
        sql += QStringLiteral(" AND (") + terms + u')';
    // The order is part of the result, because the model counts transitions between neighbours in
    // the series. Within one date the wheels follow their enumeratore, and the last number of one
    // row is followed by the first number of the next. Another order would give another matrix.
    sql += QStringLiteral(" order by  storico.dtEstr ASC, ruote.enumeratore ASC");
    return sql;
}

// Reads the period into one flat list, five numbers per row, so 100 rows give 500 symbols. No
// value means that the read was refused or the run had to stop; an empty list means that the
// period has no draws. LoadGrdRes tells the user a different thing in each case.
std::optional<QStringList> fMarkov::GetArchiveSeries(rt::RunGuard::Run& run)
{
    std::shared_ptr<cConnectionDB> cn = gConnection;
    if (!cn)
        throw RtError::standard(RtError::ObjectNotSet);
    run.keep(cn);
    ado::RecordsetPtr rs;
    if (!cn->rsOpen(rs, seriesSql()))
        return std::nullopt;
    QStringList series;
    series.reserve(5 * rs->RecordCount());
    // The columns are looked up by name once, before the loop; each row then uses their indexes.
    int cols[5];
    for (int i = 0; i < 5; ++i)
        cols[i] = rs->columnIndex(QStringLiteral("estr%1").arg(i + 1));
    // The numbers of the game as shared texts: the series holds hundreds of thousands of them.
    static const std::array<QString, 91> texts = [] {
        std::array<QString, 91> t;
        for (int i = 0; i <= 90; ++i)
            t[size_t(i)] = QString::number(i);
        return t;
    }();
    while (!rs->EOF_()) {
        for (int c : cols) {
            const Variant v = rs->value(c);
            // A value that isn't an integer becomes -1 and so, like a number outside 0 to 90,
            // takes its own text instead of one from the table. Nothing is dropped, and the five
            // places of a row stay filled.
            const qint64 n = v.kind() == Variant::Kind::Int ? v.toInt64() : -1;
            series.append(n >= 0 && n <= 90 ? texts[size_t(n)] : v.toText());
        }
        rs->MoveNext();
        // Other events may be handled here, so the run can end between two rows. The partial list
        // is then thrown away, because a matrix built from it would pass for the whole period.
        if (!run.yield())
            return std::nullopt;
    }
    cn->rsClose(rs);
    return series;
}

// Empties both grids, the caption and the report, and replaces the model as well. With the old
// model left in place, a later forecast would still work on numbers that are no longer on screen.
void fMarkov::clearResults()
{
    m_grdRes->setRedraw(false);
    m_grdRes->grid()->clear(true);
    m_grdRes->setRedraw(true);
    m_grdForecast->setRedraw(false);
    m_grdForecast->grid()->clear(true);
    m_grdForecast->setRedraw(true);
    InitMarkovModel();
    m_lblInfo->setCaption(QStringLiteral("Markov chain"));
    m_res.clear();
    showOutput();
}

void fMarkov::LoadGrdRes(rt::RunGuard::Run& run, const std::optional<QStringList>& series)
{
    FormLook::WaitCursor hourglass;
    WindowKit::trapRun(run, QStringLiteral("fMarkov.LoadGrdRes()"), [&] {
        // A period without draws (or a failed read) leaves nothing of the previous result on
        // screen: the old matrix would read as the answer for the new period.
        if (!series || series->isEmpty()) {
            clearResults();
            if (series)
                mFunctions::MsgWarning(QStringLiteral("Nessuna estrazione trovata nel periodo selezionato!"));
            else
                mFunctions::MsgError(QStringLiteral("Errore durante la lettura delle estrazioni!"));
            return;
        }
        const bool counts = m_optViewTp[1]->isChecked();
        const int width = counts ? 40 : 45;
        // Writing the series builds the matrix at once, so GetMatrix must come after this line.
        m_model->setObjStringArray(*series);
        const cMatrixPtr matrix = m_model->GetMatrix();
        if (!matrix)
            throw RtError::standard(RtError::ObjectNotSet);
        ui::GridModel* g = m_grdRes->grid();
        m_grdRes->setRedraw(false);
        g->clear(true);
        ui::GridColumn head;
        // The head of the title column tells which view the grid shows: C for counts, P for
        // percentages.
        head.header = counts ? QStringLiteral("C") : QStringLiteral("P");
        head.width = width;
        g->addColumn(head);
        const int rows = matrix->Rows();
        const int cols = matrix->Cols();
        for (int c = 0; c < cols; ++c) {
            ui::GridColumn col;
            // Row 0 is enough for the titles, since each cell carries the name of its column
            // state. Its RowName gives the row titles in the same way further down.
            col.header = matrix->Item(0, c)->colName();
            col.width = width;
            g->addColumn(col);
        }
        g->setRows(rows);
        // The row titles in the colours of a button, as Qt draws the column titles.
        const qint32 buttonFace = qint32(ui::sysColor(ui::SysColor::BtnFace));
        const qint32 buttonText = qint32(ui::sysColor(ui::SysColor::BtnText));
        QFont bold = ui::programFont(QStringLiteral("@Arial Unicode MS"), 9, true);
        QFont plain = ui::programFont(QStringLiteral("@Arial Unicode MS"), 9, false);
        // Grid positions start at 1 and grid column 1 holds the titles, while the matrix starts at
        // 0. Matrix cell (r - 1, c) therefore goes to grid cell (r, c + 2): cell (4, 7) lands in
        // row 5, column 9.
        for (int r = 1; r <= rows; ++r) {
            g->setCellBackColor(r, 1, buttonFace);
            g->setCellForeColor(r, 1, buttonText);
            g->setCellText(r, 1, matrix->Item(r - 1, 0)->RowName());
            for (int c = 0; c < cols; ++c) {
                const cObjectPtr cell = matrix->Item(r - 1, c);
                // The colour and the bold type follow the percentage in both views, so the same
                // cells stand out whether the grid shows percentages or counts.
                const bool active = cell->Probability() > 0;
                g->setCellForeColor(r, c + 2, active ? 0x008000 : 0x808080);
                g->setCellFont(r, c + 2, active ? bold : plain);
                g->setCellValue(r, c + 2,
                                counts ? Variant(QString::number(cell->StateCount()))
                                       : Variant(rt::numberText(round2(cell->Probability()))));
            }
        }
        // Drawing is off while the cells are filled, as a repaint for each of them would be slow
        // with up to 91 states. The function after this one turns it on again when the filling
        // fails.
        m_grdRes->setRedraw(true);
    }, [&] { m_grdRes->setRedraw(true); });
}

void fMarkov::cmdElaboraDati_Click()
{
    WindowKit::runAction(m_guard, QStringLiteral("fMarkov.cmdElaboraDati_Click()"), [&](rt::RunGuard::Run& run) {
        run.keep(m_model);
        run.keep(m_lotto);
        if (!vrfRuote())
            return;
        // The period, the matrix and the forecast show one state of the archive: all are worked
        // out again when it changed from before the period's first draw was read to after the
        // forecast's last read. Until the series is read the window shows what it showed; a run
        // that ends without one state shows what it showed before, the model included.
        bool forecast = false;
        // Taken before the first attempt, so that after several attempts the window still returns
        // to what the user saw before the click.
        const Shown before = onScreen();
        const bool read = WindowKit::readOneState(run, [&](const auto& spoiled) {
            FormLook::WaitCursor hourglass;
            setDtStartDtEnd();
            // Leaving with true ends this attempt without reporting a failure, and the steps below
            // don't work on a period that is already out of date. False is kept for a read that
            // failed and has told the user.
            if (spoiled())
                return true;
            std::optional<QStringList> series;
            if (!WindowKit::trapRun(run, QStringLiteral("fMarkov.LoadGrdRes()"), [&] { series = GetArchiveSeries(run); }))
                return false; // it has said why
            if (!run.mayGoOn() || spoiled())
                return true;
            InitMarkovModel(); // the one shown before stays as it was
            run.keep(m_model);
            LoadGrdRes(run, series);
            if (!run.mayGoOn())
                return true;
            if (m_grdRes->grid()->rows() > 0) {
                m_grdRes->setCellSelected(1, 1);
                // Called directly, because grdRes_SelectionChange ignores a selection made while
                // the run holds the guard.
                LoadGrdMarkovChains(1);
            }
            // Comes last, as it needs the model LoadGrdRes has just filled. The report is put on
            // screen after readOneState has accepted the whole attempt.
            forecast = computeForecast();
            return true;
        }, [&] { showAgain(before); });
        if (read && forecast) {
            showOutput();
            ui::announce(m_lblInfo, m_lblInfo->caption());
        }
    });
}

// Collects what a run may replace, in the order of the members of Shown. The grid contents and
// texts are taken as values, but the model is shared. That is enough because a run creates a new
// model and doesn't rebuild this one.
fMarkov::Shown fMarkov::onScreen() const
{
    return {m_dtpDa->text(),
            m_grdRes->grid()->contents(),
            m_grdForecast->grid()->contents(),
            m_grdRes->place(),
            m_grdForecast->place(),
            m_lblInfo->caption(),
            m_res,
            ui::textPlace(m_txtRes),
            m_model};
}

// The reverse of onScreen. In each pane the content comes before the place, since a row or text
// position has a meaning only once the content is there. The model goes back with the grids so
// that a click on a row asks the model that produced it.
void fMarkov::showAgain(const Shown& before)
{
    m_dtpDa->setText(before.periodStart);
    m_grdRes->grid()->setContents(before.matrix);
    m_grdRes->setPlace(before.matrixPlace);
    m_grdForecast->grid()->setContents(before.successors);
    m_grdForecast->setPlace(before.successorsPlace);
    m_lblInfo->setCaption(before.caption);
    m_model = before.model;
    m_res = before.report;
    showOutput();
    ui::setTextPlace(m_txtRes, before.reportPlace);
}

// Computes a new forecast from the model already loaded; the matrix isn't built again. For that
// reason just the report and its place are saved here, where "Elabora" saves the whole window.
void fMarkov::cmdPrevisioni_Click()
{
    rt::RunGuard::Run run = m_guard.start();
    // The guard gives no run while another one is going on, and the click is then ignored.
    if (!run)
        return;
    run.keep(m_model);
    const QString report = m_res;
    const ui::TextPlace reportPlace = ui::textPlace(m_txtRes);
    bool forecast = false;
    const bool read = WindowKit::readOneState(run, [&] { forecast = computeForecast(); }, [&] {
        m_res = report;
        showOutput();
        ui::setTextPlace(m_txtRes, reportPlace);
    });
    if (read && forecast) {
        showOutput();
        ui::announce(m_txtRes, m_txtRes->toPlainText());
    }
}

// ---- Successors, search, sort ----

void fMarkov::grdRes_SelectionChange(int lRow)
{
    // During a run the grid and m_model may belong to different series, and the run lists the
    // successors itself when it is ready.
    if (m_guard.isRunning())
        return;
    // The row comes with the event: the grid's selection is updated only after it.
    LoadGrdMarkovChains(lRow);
}

// Lists the successors of the state in a grid row and writes their summary into the report and the
// caption. The model is asked by the title in column 1, not by row number.
void fMarkov::LoadGrdMarkovChains(int row)
{
    FormLook::WaitCursor hourglass;
    ui::GridModel* g = m_grdForecast->grid();
    try {
        m_grdForecast->setRedraw(false);
        g->clear(true);
        const struct {
            const char* header;
            int width;
            int sortType;
        } columns[3] = {{"NUMERO", 80, ui::SortNumeric}, {"PROB. %", 80, 200}, {"CONT.OCCORRENZE", 180, ui::SortNumeric}};
        for (const auto& c : columns) {
            ui::GridColumn col;
            col.header = QString::fromLatin1(c.header);
            col.width = c.width;
            col.sortType = c.sortType;
            g->addColumn(col);
        }
        // A row outside the matrix leaves the grid with its titles and no rows. The report and the
        // caption keep their previous text, as they do for a state without successors.
        if (row < 1 || row > m_grdRes->grid()->rows()) {
            m_grdForecast->setRedraw(true);
            return;
        }
        const QString state = m_grdRes->grid()->cellText(row, 1);
        const QList<cObjectPtr> successors = m_model->GetMarkovChain(state);
        if (successors.isEmpty()) {
            m_grdForecast->setRedraw(true);
            return;
        }
        QStringList names;
        for (const cObjectPtr& s : successors) {
            const int r = g->addRow();
            g->setCellText(r, 1, s->colName());
            // The percentage goes in as a number and not as text, rounded to three decimals:
            // 33.33333 becomes 33.333.
            g->setCellValue(r, 2, Variant(rt::roundHalfEven(s->Probability() * 1000.0) / 1000.0));
            // This is how often the successor occurs in the whole series, not how often it follows
            // the chosen state.
            g->setCellValue(r, 3, Variant(int(m_model->OccurenceCount(s->colName()))));
            names << s->colName();
        }
        m_grdForecast->setRedraw(true);
        qint32 lErr = 0;
        QString note;
        // The model reads this text as one walk. State 5 with successors 7 and 12 gives "5;7;12",
        // so the mean covers the transitions 5 to 7 and 7 to 12, not 5 to 12. With 50 % and 25 %
        // the mean is 37.5 %.
        const double mean = m_model->GetProbSerieObjects(state + u';' + names.join(u';'), lErr, note);
        const QString meanText = rt::numberText(round2(mean));
        // Replaces the whole report, so choosing a row also removes an earlier forecast from the
        // text pane.
        m_res = QStringLiteral("N. ") + state + QStringLiteral("=> Prob.: ") + meanText + QStringLiteral("% Seq: ")
                + names.join(u',');
        showOutput();
        m_lblInfo->setCaption(QStringLiteral("Markov Chain: N.") + state + QStringLiteral(" Prob. ") + meanText
                              + QStringLiteral(" %"));
    } catch (const std::exception&) {
        // Drawing may still be off when the error comes, and the grid would then stay frozen. The
        // error is logged without a message box.
        m_grdForecast->setRedraw(true);
        QString l = QStringLiteral("fMarkov.LoadGrdMarkovChains()");
        mFunctions::LogError(l);
    }
}

void fMarkov::cmdSearchNum_Click()
{
    if (m_guard.isRunning())
        return;
    ui::GridModel* g = m_grdRes->grid();
    const int rows = g->rows();
    if (rows == 0)
        return;
    const QString wanted = m_txtNum->text();
    for (int r = 1; r <= rows; ++r) {
        // The comparison is between texts, so "07" doesn't find the state "7". When no title
        // matches, the selection and the successors stay as they are.
        if (g->cellText(r, 1) != wanted)
            continue;
        // The columns after the header column follow the states in row order.
        m_grdRes->setCellSelected(r, r + 1);
        LoadGrdMarkovChains(r);
        m_txtNum->selectAll();
        return;
    }
}

void fMarkov::grdForecast_ColumnClick(int lCol)
{
    ui::GridModel* g = m_grdForecast->grid();
    if (g->rows() == 0 || m_guard.isRunning())
        return;
    ui::GridSortObject& sort = g->sortObject();
    // Without this the new column would be added to those of earlier clicks.
    sort.Clear();
    int order = ui::SortAscending;
    // The tag holds the direction of the next click: empty sorts ascending and stores DESC, DESC
    // sorts descending and clears the tag, so a third click is ascending again.
    // LoadGrdMarkovChains adds new columns, and each new list starts with empty tags.
    if (g->column(lCol).tag.isEmpty()) {
        g->setColumnTag(lCol, QStringLiteral("DESC"));
    } else {
        order = ui::SortDescending;
        g->setColumnTag(lCol, QString());
    }
    sort.AddColumn(lCol, order, g->column(lCol).sortType);
    FormLook::WaitCursor hourglass;
    m_grdForecast->sortGrid();
    m_grdForecast->setCellSelected(1, 1);
}

void fMarkov::cmdAbout_Click()
{
    QWidget* main = mFunctions::frmFindByName(QStringLiteral("mdiForm3"));
    // A main window kept on top could cover the dialog, so it gives up that place until the dialog
    // is closed.
    if (main)
        mFunctions::AlwaysOnTop(main, false, false);
    {
        // exec returns when the dialog closes, and the inner block destroys it before the main
        // window goes back on top.
        fAboutMarkov about(this);
        about.exec();
    }
    if (main)
        if (auto* onTop = main->findChild<QCheckBox*>(QStringLiteral("chkOnTop")); onTop && onTop->isChecked())
            mFunctions::AlwaysOnTop(main, true, false);
}

// ---- Layout, keys, life ----

void fMarkov::ArrangeLayout()
{
    // Moving controls can send size events that lead back here; the flag ends such a nested call
    // at once.
    if (m_arranging)
        return;
    m_arranging = true;
    // Each part is placed on its own, so an error in one leaves the others to be arranged, and
    // m_arranging is lowered at the end in any case.
    const auto tryPlace = [](auto&& place) {
        try {
            place();
        } catch (...) {
        }
    };
    tryPlace([&] {
        // Puts the search row at the lower edge of the pane: a height of 300 and a label of 21
        // give a top of 279.
        const int top = m_picSettings->height() - m_lblSearch->height();
        for (QWidget* w : {static_cast<QWidget*>(m_lblSearch), static_cast<QWidget*>(m_txtNum),
                           static_cast<QWidget*>(m_cmdSearchNum), static_cast<QWidget*>(m_cmdAbout)})
            w->move(w->x(), top);
    });
    tryPlace([&] { m_capSettings->resize(m_picSettings->width(), m_capSettings->height()); });
    tryPlace([&] { m_capForecast->resize(m_picForecast->width(), m_capForecast->height()); });
    tryPlace([&] {
        const int w = m_picForecast->width();
        m_lblInfo->resize(w, m_lblInfo->height());
        m_picForecastSettings->resize(w, m_picForecastSettings->height());
        // Below its fixed top the grid takes the height that is left, and 0 when the panel ends
        // above it.
        m_grdForecast->setGeometry(0, m_grdForecast->y(), w, std::max(0, m_picForecast->height() - m_grdForecast->y()));
    });
    tryPlace([&] { m_txtRes->setGeometry(m_picRes->rect()); });
    tryPlace([&] {
        const QSize client = m_surface->size();
        const int bar = FormLook::px(kBottomBar);
        m_picBottom->setGeometry(0, client.height() - bar, client.width(), bar);
    });
    m_arranging = false;
}

// Sees the events of the child controls first. Returning true keeps an event from the control; the
// other events go on to it through the last line.
bool fMarkov::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        const int key = ke->key();
        // The press is swallowed in each control, so Return neither presses a button nor ends the
        // editing of a field.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F3)
            return true; // the search runs when the key comes up
        auto* edit = qobject_cast<QLineEdit*>(o);
        const bool numeric = o == m_txtNum || o == m_txtSeed || o == m_txtPrecisione || o == m_txtJumpColCombi;
        const std::optional<short> ascii = ui::typedKeyAscii(ke);
        if (edit && (numeric || o == m_txtNumTrainingSet) && ascii) {
            const QChar typed(*ascii);
            // The count of draws is a whole number, so both decimal signs are refused here before
            // the general filter sees them.
            if (o == m_txtNumTrainingSet && (typed == u'.' || typed == u','))
                return true;
            short code = *ascii;
            // The filter changes the code in place. Zero means the key is refused; a different
            // character is inserted by hand and the original key is swallowed; an unchanged one
            // goes on to the field as usual.
            mFunctions::NumericKeyFilter(code);
            if (code == 0)
                return true;
            if (QChar(code) != typed) {
                edit->insert(QString(QChar(code)));
                return true;
            }
        }
    } else if (e->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F3) {
            cmdSearchNum_Click();
            return true;
        }
    } else if (e->type() == QEvent::FocusOut && o == m_dtpA && m_dtpA->isEnabled()) {
        checkEndOnLeaving(static_cast<QFocusEvent*>(e)->reason());
    } else if (e->type() == QEvent::MouseButtonRelease && o == m_txtNum) {
        // Done on release because the press places the cursor and would undo a selection made
        // before it.
        m_txtNum->selectAll();
    } else if (e->type() == QEvent::Resize && (o == m_picSettings || o == m_picForecast || o == m_picRes)) {
        ArrangeLayout();
    }
    return QWidget::eventFilter(o, e);
}

// Adds one line to the report text. It changes m_res alone; the pane shows it at the next
// showOutput.
void fMarkov::msgDebug(const QString& text, bool clear)
{
    if (clear)
        m_res.clear();
    m_res += text + kCrLf;
}

// setPlainText replaces the whole text and resets the cursor, so callers that restore a reading
// position do it after this call.
void fMarkov::showOutput() { m_txtRes->setPlainText(m_res); }

namespace MarkovWindows {
// The window has no parent and deletes itself when closed, so the caller shouldn't delete it after
// that.
QWidget* newMarkovWindow() { return new fMarkov; }
} // namespace MarkovWindows
