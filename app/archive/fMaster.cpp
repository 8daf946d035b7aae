/*
 * Runs the draw search window: filters on period, wheels, numbers and combination yield a list of
 * draw dates, a grid with the selected draw and a text report of statistics. The constructor
 * builds the controls, then setParam fills them and opens m_lotto, the archive object that the
 * searches, saves and deletes share. A search goes through vrfSearchFilter, search and LogStat,
 * and m_guard lets one run at a time. Picking a row leads to showDrawOfRow. While m_edit is set
 * the grid is being typed in, and holdDraw keeps a copy against which typedDrawChanged decides
 * whether leaving the draw needs a question.
 */
#include "fMaster.h"
#include "ctlRicerchePers.h"
#include "ctlSistemiDef.h"
#include "frmRicercaDettaglio.h"
#include "controls/Caption.h"
#include "controls/Splitter.h"
#include "controls/TextPane.h"
#include "controls/ctlGridNum.h"
#include "controls/ctlList.h"
#include "controls/ctlNumSel.h"
#include "controls/isButton.h"
#include "core/SysParam.h"
#include "core/WriteFailure.h"
#include "core/mFSO.h"
#include "core/mFunctions.h"
#include "core/mMain.h"
#include "forms/ClickReads.h"
#include "forms/DesignArea.h"
#include "forms/FormFactory.h"
#include "forms/FormLook.h"
#include "forms/WindowKit.h"
#include "forms/mDBWindows.h"
#include "forms/mFuncApp.h"
#include "forms/mFunctionsWindows.h"

#include "runtime/Clock.h"
#include "runtime/Dates.h"
#include "runtime/Numbers.h"
#include "runtime/RtError.h"
#include "ui/access/AccessibleNews.h"
#include "ui/look/Fonts.h"
#include "ui/widgets/GridView.h"
#include "ui/desktop/KeyCodes.h"
#include "ui/look/Picture.h"
#include "ui/look/Twips.h"
#include "ui/desktop/EscapeKey.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <cmath>
#include <optional>
#include <set>
#include <vector>

namespace {

using FormLook::twipRect;

constexpr ui::Color kBoardColour = FormLook::kStripColour;
// Backgrounds of the "-1" and "+1" legend captions. setParam writes the value of kNeighbourLow
// again as a literal for the chkPiu1Meno1 box, so a change here has to be made there too.
constexpr ui::Color kNeighbourLow = 0x69ECEF;
constexpr ui::Color kNeighbourHigh = 0x46BDF7;

using FormLook::button;
using FormLook::caption;
using FormLook::iconButton;
using ProgramPictures::Kind;
using FormLook::setColours;

} // namespace

// The order matters: setSplitter finds the two panes by the object names buildControls gives them,
// the key filter is installed on the children that exist by then, and setParam needs all the
// controls. A control added later does not pass its keys through eventFilter by this loop.
fMaster::fMaster(QWidget* parent) : QWidget(parent, Qt::Window), m_guard(this)
{
    setObjectName(QStringLiteral("fMaster"));
    FormLook::showTitleWhenActive(this, QStringLiteral("Cerca estrazioni"));
    // Closing destroys the window, so a handler that has let events run must ask its run whether
    // it may go on before it touches a member again.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Cerca estrazioni"));
    buildControls();
    setSplitter();
    // The window sees the keys before its controls.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // While this is false, cmbElapsedTime_Click does nothing and resetFilters skips reading the
    // archive's range, which setParam has just put in the date boxes.
    m_loaded = false;
    setParam();
    m_loaded = true;
    // Normal size: both panes and the bar, down to the saved searches.
    FormLook::openMaximised(this, 14100 + 100 + 6000, 14490);
}

fMaster::~fMaster() = default;

// Creates the controls at their design places, in twips, then names, connects and chains them. The
// object names are more than labels: nameFields and the splitter set-up refer to controls by them,
// so renaming one means changing those strings as well.
void fMaster::buildControls()
{
    // The splitter holds two panes: pic1 with the work area, 14100 twips wide in the design, and
    // picInfo with the report.
    m_splitterBase = new Splitter(this);
    m_splitterBase->setObjectName(QStringLiteral("splitterBase"));
    m_pic1 = new QWidget(m_splitterBase);
    m_pic1->setObjectName(QStringLiteral("pic1"));
    FormLook::setBackground(m_pic1, ui::toQColor(FormLook::kDarkColour));
    m_picInfo = new QWidget(m_splitterBase);
    m_picInfo->setObjectName(QStringLiteral("picInfo"));

    QWidget* p = m_pic1;
    m_Caption1 = caption(p, "Caption1", QStringLiteral("Cerca estrazioni"));
    m_Caption1->setGeometry(twipRect(120, 60, 13860, 300));

    m_cmbElapsedTime = new QComboBox(p);
    m_cmbElapsedTime->setObjectName(QStringLiteral("cmbElapsedTime"));
    m_cmbElapsedTime->setEditable(false);
    m_cmbElapsedTime->setGeometry(twipRect(120, 450, 2100, 315));
    caption(p, "Caption2", QStringLiteral("Dal"))->setGeometry(twipRect(2340, 450, 420, 315));
    m_dtpDa = new QLineEdit(p);
    m_dtpDa->setObjectName(QStringLiteral("dtpDa"));
    m_dtpDa->setGeometry(twipRect(2820, 450, 1350, 315));
    caption(p, "Caption3", QStringLiteral("al"))->setGeometry(twipRect(4260, 450, 300, 315));
    m_dtpA = new QLineEdit(p);
    m_dtpA->setObjectName(QStringLiteral("dtpA"));
    m_dtpA->setGeometry(twipRect(4620, 450, 1350, 315));
    m_chkFilter = new QCheckBox(QStringLiteral("Ricerca avanz."), p);
    m_chkFilter->setObjectName(QStringLiteral("chkFilter"));
    m_chkFilter->setGeometry(twipRect(6120, 450, 1650, 315));

    m_txtNumeri = new QLineEdit(p);
    m_txtNumeri->setObjectName(QStringLiteral("txtNumeri"));
    m_txtNumeri->setGeometry(twipRect(120, 900, 5850, 315));
    m_cmdResettaFormNumeriDaCercare = iconButton(p, "cmdResettaFormNumeriDaCercare", Kind::Clear, twipRect(6060, 900, 330, 315));
    m_lblNumSel = caption(p, "lblNumSel", QStringLiteral("Numeri Selezionati: 0"));
    m_lblNumSel->setGeometry(twipRect(6480, 900, 2700, 315));

    m_ctlNumbers = new ctlNumSel(p);
    m_ctlNumbers->setObjectName(QStringLiteral("ctlNumbers"));
    m_ctlNumbers->setGeometry(twipRect(120, 1320, 5850, 3150));

    m_ctlSistemiDef1 = new ctlSistemiDef(p);
    m_ctlSistemiDef1->setObjectName(QStringLiteral("ctlSistemiDef1"));
    // Only the position is set here, from the corner of an empty rectangle; the control keeps its
    // own size.
    m_ctlSistemiDef1->move(twipRect(12240, 1320, 0, 0).topLeft());

    m_chkTutte = new QCheckBox(QStringLiteral("Tutte le ruote"), p);
    m_chkTutte->setObjectName(QStringLiteral("chkTutte"));
    m_chkTutte->setGeometry(twipRect(6120, 1320, 2100, 315));
    m_lstRuote = new QListWidget(p);
    m_lstRuote->setObjectName(QStringLiteral("lstRuote"));
    m_lstRuote->setSelectionMode(QAbstractItemView::MultiSelection);
    m_lstRuote->setGeometry(twipRect(6120, 1680, 2100, 2790));

    const char* options[5] = {"Estratto", "Ambo", "Terno", "Quaterna", "Cinquina"};
    // The index is captured by value, so each button reports its own. Button 1, "Ambo", sits at
    // 1320 + 360 = 1680 twips and calls opt_Combination_Click(1), which stores a combination of 2
    // numbers.
    for (int i = 0; i < 5; ++i) {
        auto* o = new QRadioButton(QString::fromLatin1(options[i]), p);
        o->setObjectName(QStringLiteral("opt_Combination%1").arg(i));
        o->setGeometry(twipRect(8400, 1320 + i * 360, 1500, 315));
        connect(o, &QRadioButton::clicked, this, [this, i] { opt_Combination_Click(i); });
        m_optCombination[size_t(i)] = o;
    }
    WindowKit::optionGroup(m_optCombination);
    m_chkPiu1Meno1 = new QCheckBox(QStringLiteral("+1"), p);
    m_chkPiu1Meno1->setObjectName(QStringLiteral("chkPiu1Meno1"));
    // On from the start, so the first draw shown already has the neighbours of the searched
    // numbers marked.
    m_chkPiu1Meno1->setChecked(true);
    m_chkPiu1Meno1->setToolTip(
        QStringLiteral("Evidenzia i numeri sortiti più vicini ai numeri ricercati +1 e -1 unità"));
    m_chkPiu1Meno1->setGeometry(twipRect(8400, 3240, 700, 315));
    // Dark text, as on the "+1" box: the legend's colours are light.
    caption(p, "Caption5", QStringLiteral("-1"), kNeighbourLow, 8, 0x000000)->setGeometry(twipRect(9180, 3240, 360, 315));
    caption(p, "Caption4", QStringLiteral("+1"), kNeighbourHigh, 8, 0x000000)->setGeometry(twipRect(9600, 3240, 360, 315));

    m_cmdZozuz = button(p, "cmdZozuz", QStringLiteral("ZOZUZ"));
    m_cmdZozuz->setGeometry(twipRect(8400, 3690, 1560, 450));

    m_cmdCercaNumeri = button(p, "cmdCercaNumeri", QStringLiteral("Cerca"));
    m_cmdCercaNumeri->setGeometry(twipRect(10200, 1320, 1800, 450));
    m_cmdReimposta = button(p, "cmdReimposta", QStringLiteral("Reimposta filtri"));
    m_cmdReimposta->setGeometry(twipRect(10200, 1860, 1800, 450));
    m_cmdHelp = iconButton(p, "cmdHelp", Kind::Help, twipRect(10200, 2400, 450, 450));

    m_capDate = caption(p, "capDate", QStringLiteral("Estrazioni"));
    m_capDate->setGeometry(twipRect(120, 4620, 3300, 330));
    m_cmdSelectAllEstrazioni = iconButton(p, "cmdSelectAllEstrazioni", Kind::Check, twipRect(3480, 4620, 330, 330));
    m_cmdDeSelectAllEstrazioni = iconButton(p, "cmdDeSelectAllEstrazioni", Kind::Uncheck, twipRect(3840, 4620, 330, 330));
    m_cmdDelete = iconButton(p, "cmdDelete", Kind::Trash, twipRect(120, 11370, 330, 330));
    m_cmdNew = iconButton(p, "cmdNew", Kind::New, twipRect(4320, 9300, 330, 330));
    m_cmdModEstr = iconButton(p, "cmdModEstr", Kind::List, twipRect(4680, 9300, 330, 330));
    m_cmdSave = iconButton(p, "cmdSave", Kind::Save, twipRect(5040, 9300, 330, 330));
    m_cmdCancel = iconButton(p, "cmdCancel", Kind::Discard, twipRect(5400, 9300, 330, 330));
    m_cmdDetailOpen = iconButton(p, "cmdDetailOpen", Kind::Find, twipRect(5940, 9300, 330, 330));
    m_cmdDetailFormsClose = iconButton(p, "cmdDetailFormsClose", Kind::Close, twipRect(6300, 9300, 330, 330));
    m_listDate = new ctlList(p);
    m_listDate->setObjectName(QStringLiteral("listDate"));
    m_listDate->setGeometry(twipRect(120, 5010, 4050, 6300));

    m_capEstrData = caption(p, "capEstrData", QStringLiteral("Estrazione del: "));
    m_capEstrData->setGeometry(twipRect(4320, 4620, 5400, 330));
    m_dtEstrazione = new QLineEdit(p);
    m_dtEstrazione->setObjectName(QStringLiteral("dtEstrazione"));
    m_dtEstrazione->setGeometry(twipRect(9780, 4620, 1350, 330));
    // The date and contest boxes are shown by setEditMode while a draw is being typed. Hidden,
    // they still carry the date and contest of the selected row, which the delete and typedDraw
    // read.
    m_dtEstrazione->hide();
    m_txtConcorsoNum = new QLineEdit(QStringLiteral("0"), p);
    m_txtConcorsoNum->setObjectName(QStringLiteral("txtConcorsoNum"));
    m_txtConcorsoNum->setGeometry(twipRect(11190, 4620, 750, 330));
    m_txtConcorsoNum->hide();
    m_ctlGridNum = new ctlGridNum(p);
    m_ctlGridNum->setObjectName(QStringLiteral("ctlGridNum"));
    m_ctlGridNum->setGeometry(twipRect(4320, 5010, 5400, 4200));

    m_ctlRicerchePersonale = new ctlRicerchePers(p);
    m_ctlRicerchePersonale->setObjectName(QStringLiteral("ctlRicerchePersonale"));
    m_ctlRicerchePersonale->setGeometry(twipRect(0, 11790, 14100, 2700));

    m_txtStatistiche = new TextPane(m_picInfo);
    m_txtStatistiche->setObjectName(QStringLiteral("txtStatistiche"));
    m_txtStatistiche->setReadOnly(true);
    // Without wrapping, a row of the distance table stays on one line and its tab-separated
    // columns stay readable.
    m_txtStatistiche->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_txtStatistiche->setGeometry(0, 0, 300, 300);

    // Ties a field, by object name, to the caption that names it, or gives it a text of its own
    // where no caption does. The strings must match the names set above.
    FormLook::nameFields(this, {{"cmbElapsedTime", {"Caption1"}},
                                {"dtpDa", {"Caption2"}},
                                {"dtpA", {"Caption3"}},
                                {"txtNumeri", {}, "Numeri da cercare"},
                                {"lstRuote", {}, "Ruote"},
                                {"listDate", {"capDate"}},
                                {"ctlGridNum", {"capEstrData"}},
                                {"dtEstrazione", {"capEstrData"}},
                                {"txtConcorsoNum", {}, "Numero concorso"},
                                {"txtStatistiche", {}, "Statistiche"},
                                {"cmdDetailOpen", {}, "Dettaglio Estrazione"}});

    // activated comes from the user's choice and not from setCurrentIndex, so resetting the combo
    // in the code does not overwrite the date boxes.
    connect(m_cmbElapsedTime, qOverload<int>(&QComboBox::activated), this, [this] { cmbElapsedTime_Click(); });
    // clicked is not emitted by setChecked. Code that ticks this box, "all wheels" or a
    // combination button must therefore call the handler or set the state itself, as resetFilters
    // does.
    connect(m_chkFilter, &QCheckBox::clicked, this, &fMaster::chkFilter_Click);
    connect(m_chkTutte, &QCheckBox::clicked, this, &fMaster::chkTutte_Click);
    // This signal also comes when the code changes the selection, which is why the two wheel
    // handlers share m_syncingWheels.
    connect(m_lstRuote, &QListWidget::itemSelectionChanged, this, &fMaster::lstRuote_ItemCheck);
    // textChanged fires for setText and clear too, so txtNumeri_Change also runs when the number
    // board writes into the box.
    connect(m_txtNumeri, &QLineEdit::textChanged, this, &fMaster::txtNumeri_Change);
    connect(m_ctlNumbers, &ctlNumSel::NumberClick, this, &fMaster::ctlNumbers_NumberClick);
    connect(m_cmdResettaFormNumeriDaCercare, &isButton::Click, this, &fMaster::cmdResettaFormNumeriDaCercare_Click);
    connect(m_cmdReimposta, &isButton::Click, this, &fMaster::cmdReimposta_Click);
    connect(m_cmdHelp, &isButton::Click, this, &fMaster::cmdHelp_Click);
    connect(m_cmdCercaNumeri, &isButton::Click, this, &fMaster::cmdCercaNumeri_Click);
    connect(m_cmdSelectAllEstrazioni, &isButton::Click, this, &fMaster::cmdSelectAllEstrazioni_Click);
    connect(m_cmdDeSelectAllEstrazioni, &isButton::Click, this, &fMaster::cmdDeSelectAllEstrazioni_Click);
    connect(m_listDate, &ctlList::SelectionChange, this, &fMaster::listDate_SelectionChange);
    connect(m_listDate, &ctlList::ColumnClick, this, &fMaster::listDate_ColumnClick);
    // Ticking or unticking a row changes what may be edited or deleted, and setEditMode works that
    // out again from the number of checked rows.
    connect(m_listDate, &ctlList::SelectionCheck, this, [this] { setEditMode(); });
    connect(m_cmdNew, &isButton::Click, this, &fMaster::cmdNew_Click);
    connect(m_listDate, &ctlList::DblClick, this, &fMaster::listDate_DblClick);
    connect(m_cmdDetailOpen, &isButton::Click, this, &fMaster::cmdDetailOpen_Click);
    connect(m_cmdDetailFormsClose, &isButton::Click, this, &fMaster::cmdDetailFormsClose_Click);
    connect(m_cmdModEstr, &isButton::Click, this, &fMaster::cmdModEstr_Click);
    connect(m_cmdSave, &isButton::Click, this, &fMaster::cmdSave_Click);
    connect(m_cmdCancel, &isButton::Click, this, &fMaster::cmdCancel_Click);
    connect(m_cmdDelete, &isButton::Click, this, &fMaster::cmdDelete_Click);
    connect(m_cmdZozuz, &isButton::Click, this, &fMaster::cmdZozuz_Click);
    connect(m_ctlSistemiDef1, &ctlSistemiDef::SystemaClick, this, &fMaster::ctlSistemiDef1_SystemaClick);
    connect(m_ctlRicerchePersonale, &ctlRicerchePers::RecordSelected, this, &fMaster::ctlRicerchePersonale_RecordSelected);
    connect(m_ctlRicerchePersonale, &ctlRicerchePers::SaveClick, this, &fMaster::ctlRicerchePersonale_SaveClick);

    // Tab order: the filters in reading order, then the results.
    QWidget* order[] = {m_cmbElapsedTime, m_dtpDa, m_dtpA, m_chkFilter, m_ctlSistemiDef1, m_txtNumeri, m_ctlNumbers,
                        m_cmdZozuz, m_chkTutte, m_lstRuote, m_optCombination[0], m_optCombination[1], m_optCombination[2],
                        m_optCombination[3], m_optCombination[4], m_chkPiu1Meno1, m_cmdCercaNumeri,
                        m_cmdReimposta, m_listDate, m_ctlGridNum, m_ctlRicerchePersonale, m_txtStatistiche};
    // setTabOrder links two widgets at a time, so walking the array in neighbouring pairs makes
    // one chain. A new control takes its place in the order by its place in the array.
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    // The work area needs its design's 14100 x 14490 twips and the report a usable width.
    new DesignArea(this, m_splitterBase, 14100 + 100 + 3000, 14490);
    // Connected last, when the panes, the report and the saved searches that splitterBase_Resize
    // lays out all exist.
    connect(m_splitterBase, &Splitter::Resize, this, &fMaster::splitterBase_Resize);
}

// Child1 and Child2 are the object names set in buildControls, and 14100 is the design width of
// the work area.
void fMaster::setSplitter()
{
    DesignArea::setUpSplitter(
        m_splitterBase, {.Maintain = 0, .Child1 = QStringLiteral("pic1"), .Child2 = QStringLiteral("picInfo")}, 14100);
}

// Fits the two parts that follow the window's size: the saved searches take the full width of the
// work area and what height is left below their top, and the report fills its pane. The other
// controls keep their design places.
void fMaster::splitterBase_Resize()
{
    // A pane no taller than the report's top would give the report a height of zero or less, so
    // the layout waits for a larger size.
    if (m_picInfo->height() <= m_txtStatistiche->y())
        return;
    const int top = m_ctlRicerchePersonale->y();
    // In a low window the pane can end above the top of the saved searches. With a pane height of
    // 700 and a top of 786 the difference is -86, which max turns into 0.
    m_ctlRicerchePersonale->setGeometry(0, top, m_pic1->width(), std::max(0, m_pic1->height() - top));
    m_txtStatistiche->setGeometry(0, m_txtStatistiche->y(), m_picInfo->width(),
                                  m_picInfo->height() - m_txtStatistiche->y());
}

// Fills the controls once, from the constructor. The steps depend on each other: the general
// styling comes before the colours of single controls, m_lotto gets its connection before anything
// is read through it, and the wheels are listed before resetFilters selects them.
void fMaster::setParam()
{
    mFunctions::TrapVoid(QStringLiteral("fMaster.setParam()"), [&] {
        mFuncApp::SetControls(this);
        mFuncApp::StyleButtons(this);
        mFuncApp::StyleButton(m_cmdSelectAllEstrazioni);
        mFuncApp::StyleButton(m_cmdDeSelectAllEstrazioni);
        mFuncApp::StyleButton(m_cmdDelete);
        setColours(m_chkFilter, FormLook::kStripColour, 0xFFFFFF);
        setColours(m_chkPiu1Meno1, 0x69ECEF, 0x000000);

        mFuncApp::FillPeriodCombo(m_cmbElapsedTime);
        m_cmbElapsedTime->setCurrentIndex(0);

        // The hidden date box starts at today, the same value showDrawOfRow gives it when no row
        // is selected.
        m_dtEstrazione->setText(rt::dateText(rt::today()));
        m_lblNumSel->setCaption(QStringLiteral("Numeri Selezionati: ") + m_ctlNumbers->NumbersSelectedCount());

        // The check boxes take column 1, so the three headings below become columns 2 (contest
        // number), 3 (the date as shown) and 4 (the date that the code reads back). The column
        // numbers in the rest of the window count this way.
        m_listDate->setCheckList(true);
        // A third of the list's width in pixels, less the 35 of the number column. At 15 twips to
        // the pixel, the design's 4050 twips are 270 pixels, and 270 / 3 - 35 gives 55.
        const int w = (ui::pixelsToTwips(m_listDate->width()) / 3) / ui::kTwipsPerPixel - 35;
        // Width 0 hides the dtFormat column. It must stay in the list all the same, since showing,
        // sorting and deleting draws take a row's date from it.
        m_listDate->setHeader(QStringLiteral("N.,ESTRAZIONE,dtFormat"), QStringLiteral("35,%1,0").arg(w));
        // One sort type per column, so that dates sort as dates and contest numbers as numbers: as
        // text, 10 would come before 9.
        m_listDate->setColumnSortType(4, ui::SortDate);
        m_listDate->setColumnSortType(3, ui::SortDate);
        m_listDate->setColumnSortType(2, ui::SortNumeric);
        m_listDate->setColumnSortType(1, ui::SortIcon);
        m_listDate->setNoVerticalGridLines(false);
        m_listDate->setHeader(true);
        m_listDate->setColumnFixedWidth(3, true);
        m_listDate->setColumnFixedWidth(4, true);
        m_listDate->setHeaderButtons(true);
        m_listDate->AutoFitColumn(3);

        // setChecked does not run opt_Combination_Click, so m_combinazione is set next to it.
        // Button 0 and the value 1 must go together.
        m_optCombination[0]->setChecked(true);
        m_combinazione = 1;
        m_ctlNumbers->setBackColor(qint32(kBoardColour));

        // Held by a shared pointer so that a running search can keep the object for itself through
        // run.keep.
        m_lotto = std::make_shared<cLotto>();
        m_lotto->setActiveConnection(gConnection);
        // Without the statistics the two report sections find nothing to print: both return when
        // Statistiche() is null.
        m_lotto->setStatisticsIsActive(true);

        // The wheel's alias rides on its item: searches name wheels by alias, never by position.
        if (mDB::CaricaListaRuote(m_lstRuote))
            for (int i = 0; i < m_lstRuote->count(); ++i)
                m_lstRuote->item(i)->setData(Qt::UserRole, mFuncApp::GetRuotaAlias(m_lstRuote->item(i)->text()));

        // Must come before resetFilters, which does not set the dates while m_loaded is false.
        setDateStart2End();
        resetFilters();

        // The saved searches are read through this connection, so it is set before they are
        // loaded.
        m_ctlRicerchePersonale->setActiveConnection(gConnection);
        m_ctlRicerchePersonale->CaricaRicerchePersonalizzate();
        // m_edit is still false here, so this puts the buttons, the grid and the hidden boxes in
        // browse mode.
        setEditMode();
    });
}

void fMaster::setDateStart2End() { mFuncApp::SetArchiveRange(m_dtpDa, m_dtpA); }

// Turns the chosen period into the two dates. The index is negative when the combo has no current
// entry, and then the dates stay.
void fMaster::cmbElapsedTime_Click()
{
    if (!m_loaded || m_cmbElapsedTime->currentIndex() < 0)
        return;
    mFuncApp::ApplyPeriodPreset(m_cmbElapsedTime, m_dtpDa, m_dtpA, QStringLiteral("fMaster.cmbElapsedTime_Click()"));
}

// The "all wheels" box drives the list here, and lstRuote_ItemCheck takes the list's state back to
// the box. Both pass the same m_syncingWheels flag, so that the change one of them makes is not
// answered by the other.
void fMaster::chkTutte_Click() { WindowKit::selectAllWheels(m_chkTutte, m_lstRuote, m_syncingWheels); }

void fMaster::lstRuote_ItemCheck() { WindowKit::checkAllWheels(m_chkTutte, m_lstRuote, m_syncingWheels); }

// The buttons count from 0 and the combination from 1: "Terno" is index 2 and is stored as 3, the
// number of figures searched together.
void fMaster::opt_Combination_Click(int index) { m_combinazione = short(index + 1); }

// The board is the source here: its numbers go to the count, to the systems control and to the
// text box. While txtNumeri_KeyUp is passing typed text to the board the handler does nothing, or
// it would rewrite the text under the user's cursor.
void fMaster::ctlNumbers_NumberClick()
{
    if (m_typing)
        return;
    m_lblNumSel->setCaption(QStringLiteral("Numeri Selezionati: ") + m_ctlNumbers->NumbersSelectedCount());
    m_ctlSistemiDef1->setSetNumbersFromStr(m_ctlNumbers->NumbersToString());
    m_txtNumeri->setText(m_ctlNumbers->NumbersToString());
}

// Runs on key release, called by eventFilter, when the box already holds the new text. m_typing is
// up for the whole call so that ctlNumbers_NumberClick does not write back into the box.
void fMaster::txtNumeri_KeyUp()
{
    m_typing = true;
    const QString text = m_txtNumeri->text();
    // The text goes to the board only when it ends in a digit. After "12," the board keeps 12, and
    // with "12,4" it takes both numbers; a half-typed separator is never passed on.
    if (!text.isEmpty() && text.back().isDigit()) {
        m_ctlNumbers->SetNumbersFromStr(text);
        m_lblNumSel->setCaption(QStringLiteral("Numeri Selezionati: ") + m_ctlNumbers->NumbersSelectedCount());
    }
    m_typing = false;
}

// Handles the one case txtNumeri_KeyUp leaves out, a box that has become empty, by clearing the
// board too. A text that is not empty needs nothing: it comes either from the board or from keys
// whose release is still to follow.
void fMaster::txtNumeri_Change()
{
    if (m_typing)
        return;
    if (m_txtNumeri->text().isEmpty()) {
        m_ctlNumbers->Clear();
        m_lblNumSel->setCaption(QStringLiteral("Numeri Selezionati: 0"));
    }
}

// Clears the board before the text, so that the box's own change handler, called by clear(), finds
// nothing left to undo.
void fMaster::cmdResettaFormNumeriDaCercare_Click()
{
    m_ctlNumbers->Clear();
    m_lblNumSel->setCaption(QStringLiteral("Numeri Selezionati: ") + m_ctlNumbers->NumbersSelectedCount());
    m_txtNumeri->clear();
}

void fMaster::chkFilter_Click() { enableAdvancedFilter(m_chkFilter->isChecked()); }

// Switches the number, wheel and combination controls together. The dates and the period stay
// usable, since a search without the advanced filter still goes by them.
void fMaster::enableAdvancedFilter(bool on)
{
    for (QRadioButton* o : m_optCombination)
        o->setEnabled(on);
    m_lblNumSel->setEnabled(on);
    m_chkTutte->setEnabled(on);
    m_lstRuote->setEnabled(on);
    m_ctlNumbers->AbilitaCTL(on);
    m_ctlSistemiDef1->AbilitaCTL(on);
    m_txtNumeri->setEnabled(on);
    m_cmdResettaFormNumeriDaCercare->setenabled(on);
    m_cmdZozuz->setenabled(on);
    // Statistics belong to an advanced search. Dropping them here keeps LogStatDistanze, which
    // does not look at the check box, from reporting on the old ones.
    if (!on && m_lotto && m_lotto->Statistiche())
        m_lotto->setStatistiche(nullptr);
}

// Puts filters, list, grid and report back to their starting state. It does not leave edit mode:
// m_edit stays as it is, and setEditMode only applies it again.
void fMaster::resetFilters()
{
    // Once the window is up, the dates of the whole archive are read before anything is reset: a
    // read the database refused says why and leaves the filters, the list and the report as they
    // were.
    std::optional<ClickReads::ArchiveRange> range;
    // While setParam runs, m_loaded is false, nothing is read, range stays empty and the dates
    // already in the boxes are kept.
    if (m_loaded && !(range = ClickReads::archiveRange()))
        return;
    m_chkTutte->setChecked(true);
    // setChecked alone does not run the click handler, so the wheels are selected by this call.
    chkTutte_Click();
    m_listDate->Clear();
    m_ctlNumbers->Clear();
    m_optCombination[0]->setChecked(true);
    m_combinazione = 1;
    m_cmbElapsedTime->setCurrentIndex(0);
    if (range) {
        m_dtpDa->setText(range->first);
        m_dtpA->setText(range->last);
    }
    m_ctlGridNum->ClearGrid();
    m_capEstrData->setCaption(QStringLiteral("Estrazione del: "));
    m_capDate->setCaption(QStringLiteral("Estrazioni"));
    m_report.clear();
    m_txtStatistiche->clear();
    // Called directly because unticking the box in code does not run chkFilter_Click. It also
    // drops the statistics of the last search.
    enableAdvancedFilter(false);
    m_chkFilter->setChecked(false);
    m_txtNumeri->clear();
    setEditMode();
    // The emptied grid becomes the state to compare with. Without this, a reset in edit mode would
    // leave the window asking about changes the user has already agreed to lose.
    holdDraw();
}

void fMaster::cmdReimposta_Click()
{
    // The reset empties the draw being typed.
    if (mayDropTypedDraw())
        resetFilters();
}

void fMaster::cmdHelp_Click() { mFSO::shellhelp(QStringLiteral("cerca-estrazioni")); }

// Checks, before a search, that the archive can be read and has dates, that the period is in order
// and, with the advanced filter, that wheels and numbers suit the combination. A refused check
// shows a message and, where a control is at fault, moves the focus to it.
bool fMaster::vrfSearchFilter()
{
    return mFunctions::Trap(QStringLiteral("fMaster.vrfSearchFilter()"), false, [&] {
        // A read shut out by another program is refused for the reasons a write is, and says so.
        const WriteFailure failure(m_lotto->ActiveConnection().get());
        // Read after `failure` has been set up, so that the message below can explain a read that
        // was refused.
        const Variant first = m_lotto->GetMinDateStorico();
        const Variant last = m_lotto->GetMaxDateStorico();
        // The date may come as a date or as text that reads as one; either will do. The search is
        // refused only when neither end of the archive gives a date.
        const bool firstIsDate = first.isDate() || (first.isText() && rt::readDate(first.toText()));
        const bool lastIsDate = last.isDate() || (last.isText() && rt::readDate(last.toText()));
        if (!firstIsDate && !lastIsDate) {
            // After a save or a delete that stood, the box says so first.
            mFunctions::MsgError(WriteStood::told(failure.explain(
                QStringLiteral("L'archivio è vuoto o si è verificato un errore durante il caricamento dei dati!"))));
            return false;
        }
        // The order is checked only with both boxes filled; one left empty passes. A text that is
        // no date raises a type mismatch, and equal dates are allowed, for a search of a single
        // day.
        if (!m_dtpDa->text().isEmpty() && !m_dtpA->text().isEmpty()) {
            const std::optional<QDate> da = rt::readDate(m_dtpDa->text());
            const std::optional<QDate> a = rt::readDate(m_dtpA->text());
            if (!da || !a)
                throw RtError::standard(RtError::TypeMismatch);
            if (*a < *da) {
                mFunctions::MsgWarning(QStringLiteral("Selezionare delle date coerenti!"));
                m_dtpDa->setFocus();
                return false;
            }
        }
        if (m_chkFilter->isChecked()) {
            if (mFunctions::ListCountSelected(m_lstRuote) == 0) {
                mFunctions::MsgWarning(QStringLiteral("Selezionare almeno una ruota sulla quale effettuare la ricerca!"));
                m_lstRuote->setFocus();
                return false;
            }
            const int count = m_ctlNumbers->NumbersSelectedCount().toInt();
            if (count == 0) {
                mFunctions::MsgWarning(QStringLiteral("Selezionare almeno un numero!"));
                m_ctlNumbers->setFocus();
                return false;
            }
            // A combination needs at least as many numbers as it has figures: two numbers with
            // "Terno" (3) are refused, three or more pass.
            if (count < m_combinazione) {
                mFunctions::MsgWarning(QStringLiteral(
                    "Modificare la quantità di numeri selezionati oppure cambiare il tipo di combinazione!"));
                m_ctlNumbers->setFocus();
                return false;
            }
        }
        return true;
    });
}

// The aliases of the selected wheels joined by commas, as in "BA,RM". They come from the data
// setParam attached to the items, not from the item's text or position.
QString fMaster::selectedAliases() const { return WindowKit::selectedAliases(m_lstRuote).join(u','); }

// The search behind the button, with the button itself showing that work is going on. The guard
// refuses a second start while a run is alive, so a click or an Enter during a search has no
// effect.
void fMaster::cmdCercaNumeri_Click()
{
    rt::RunGuard::Run run = m_guard.start();
    if (!run)
        return;
    m_cmdCercaNumeri->setenabled(false);
    m_cmdCercaNumeri->setCaption(QStringLiteral("Attenedere..."));
    // Lets the disabled button and its new caption be painted before the work begins. When the
    // answer is no, the handler leaves at once and touches nothing more of the window.
    if (!run.yield())
        return;
    search(run);
    // The same question after the search, which has let events run several times. Only a run that
    // may go on gives the button its caption back.
    if (!run.mayGoOn())
        return;
    m_cmdCercaNumeri->setCaption(QStringLiteral("Cerca"));
    m_cmdCercaNumeri->setenabled(true);
}

// The same search without the button's changes, for the Enter key and for the refresh after a save
// or a delete. It returns silently when a run is already alive, so the callers cannot count on a
// new list.
void fMaster::CaricaDati()
{
    rt::RunGuard::Run run = m_guard.start();
    if (!run)
        return;
    search(run);
}

// Does the search for both entry points, inside the run they started. It reads the filters once,
// reads the archive, and only then replaces the list and the report. Each yield can let the window
// go, so a false answer is followed by an immediate return.
void fMaster::search(rt::RunGuard::Run& run)
{
    // Checked before the hourglass and the status text appear, so that a message box is not shown
    // under either.
    if (!vrfSearchFilter())
        return;
    // The run holds the archive object and the local pointer holds it too, so the reading does not
    // depend on the window's member staying in place.
    run.keep(m_lotto);
    std::shared_ptr<cLotto> lotto = m_lotto;
    ctlList* list = m_listDate;
    FormLook::WaitCursor hourglass;
    mFuncApp::StBarMessage(QStringLiteral("Elaborazione in corso...Attendere..."), QStringLiteral("refresh"));
    // The status line is emptied however the search ends; it belongs to the main window.
    struct StatusClear {
        ~StatusClear() { mFuncApp::StBarMessage(QString()); }
    } statusClear;
    if (!run.yield())
        return;
    WindowKit::trapRun(run, QStringLiteral("frmRicerca.CaricaDati)"), [&] {
        // The filters are copied before the reading starts. A control changed while the run lets
        // events through has no effect on the search under way.
        const QString sNum = m_ctlNumbers->NumbersToString();
        const QString sRuote = selectedAliases();
        const bool bTutteLeRuote = m_chkTutte->isChecked();
        const bool allDraws = !m_chkFilter->isChecked();
        const short combination = m_combinazione;
        const Variant dtDa(m_dtpDa->text()), dtA(m_dtpA->text());
        // The dates and the statistics come from one state of the archive, every row read before
        // the list is touched: a search that ends without one leaves the list, its caption and the
        // report as they were. The statistics it leaves are read only by the report of a search
        // that stands, which has made its own.
        ado::RecordsetPtr rs;
        const bool read = WindowKit::readOneState(
            run,
            [&] {
                // Set again from allDraws inside the lambda, because the reading can be tried more
                // than once and each try must start from the user's choice.
                bool bTutteLeEstrazioni = allDraws;
                // The dates come back read whole: the list is filled from rows of this try.
                rs = lotto->LoadLottoEstr(sNum, combination, sRuote, dtDa, dtA, bTutteLeEstrazioni, bTutteLeRuote, false);
            });
        if (!read)
            return;
        list->Clear();
        // Drawing is off while the rows are added, and the closing function given to trapRun turns
        // it on again for a search that does not reach the line below.
        list->setRedraw(false);
        // No recordset means that no draw matches. The list stays empty and the caption says so,
        // yet the report is still written below.
        if (!rs) {
            m_capDate->setCaption(QStringLiteral("Nessun numero trovato!"));
        } else {
            const int count = rs->RecordCount();
            // Shown while the rows are filled in. The count is taken from the recordset before the
            // fill and replaces this text once the rows stand.
            m_capDate->setCaption(QStringLiteral("Attendere..."));
            if (!WindowKit::fillDrawDates(list, *rs, run))
                return;
            m_capDate->setCaption(QStringLiteral("Trovate %1 estrazioni").arg(count));
        }
        // Passes the outcome to a screen reader, which a caption changing on its own may not
        // reach.
        ui::announce(m_capDate, m_capDate->caption());
        if (!run.yield())
            return;
        list->AutoFitColumn(3);
        list->setRedraw(true);
        // Comes last, when the list stands: the report reads the statistics this search has just
        // made.
        LogStat();
    }, [&] { list->setRedraw(true); });
}

namespace {
const QString kCrLf = QStringLiteral("\r\n");
// Single-precision figures show at most 7 significant digits.
QString singleText(float v)
{
    // Seven significant digits, with a comma for the decimals: 12.5 gives "12,5". A large figure
    // such as 12345678 comes out as "1.234568e+07", and the exponent sends it to numberText
    // instead.
    QString t = QString::number(double(v), 'g', 7);
    if (t.contains(u'e'))
        return rt::numberText(double(v));
    return t.replace(u'.', u',');
}
// Dates get the program's own date format; other values are shown with their own text.
QString valueText(const Variant& v) { return v.isDate() ? rt::dateText(v.toDate()) : v.toText(); }
} // namespace

// The report is emptied first because LogWrite appends to m_report. The general section comes
// before the distances, and either may add nothing.
void fMaster::LogStat()
{
    m_report.clear();
    m_txtStatistiche->clear();
    LogStatGeneriche();
    LogStatDistanze();
}

// Writes the theoretical and the actual probability of the searched combination. It is left out
// without the advanced filter, without selected numbers or without statistics.
void fMaster::LogStatGeneriche()
{
    if (!m_chkFilter->isChecked() || m_ctlNumbers->NumbersSelectedCount().toInt() == 0 || !m_lotto->Statistiche())
        return;
    mFunctions::TrapVoid(QStringLiteral("fMaster.LogStatGeneriche()"), [&] {
        const cStatistichePtr st = m_lotto->Statistiche();
        // The combination is taken from the statistics, so it is the one that was searched even if
        // another button has been clicked since.
        const short k = st->EstrCombinazione();
        QString t;
        t += QStringLiteral("PROBABILITA' TEORICA:") + kCrLf;
        t += QStringLiteral("Combinazione: ") + QString::number(k) + kCrLf;
        t += QStringLiteral("Numeri: ") + m_ctlNumbers->NumbersToString() + kCrLf;
        t += QStringLiteral("Ruote: ") + st->EstrRuoteString() + kCrLf;
        t += QStringLiteral("Probabilità teorica: ") +
             rt::numberText(st->CalcolaPercTeorica(st->EstrNumeriGiocatiQta(), k, st->EstrRuoteGiocateQta())) +
             QStringLiteral(" %") + kCrLf;
        t += QStringLiteral("Uscita media teorica in N. ") + rt::numberText(st->CalcolaNumEstrDaPerc(false)) +
             QStringLiteral(" estrazioni") + kCrLf;
        t += kCrLf;
        t += QStringLiteral("PROBABILITA' EFFETTIVA:") + kCrLf;
        t += QStringLiteral("Probabilità effettiva con ") + QString::number(k) + QStringLiteral(" numeri: ") +
             rt::numberText(st->EstrCalcolaPercEffettiva()) + QStringLiteral(" %") + kCrLf;
        const double effective = st->CalcolaNumEstrDaPerc(true);
        // A result of -1 or less is no count of draws, and its line is left out of the report.
        if (effective > -1)
            t += QStringLiteral("Uscita media effettiva in N. ") + rt::numberText(effective) +
                 QStringLiteral(" estrazioni") + kCrLf;
        if (k > 0) {
            t += QStringLiteral("Combinazioni trovate: ") + QString::number(st->EstrContaCombinazioniTrovate()) + kCrLf;
            t += QStringLiteral("Ambate: ") + QString::number(st->EstrAmbate()) + kCrLf;
            t += QStringLiteral("Ambi: ") + QString::number(st->EstrAmbi()) + kCrLf;
            t += QStringLiteral("Terni: ") + QString::number(st->EstrTerni()) + kCrLf;
            t += QStringLiteral("Quaterne: ") + QString::number(st->EstrQuaterne()) + kCrLf;
            t += QStringLiteral("Cinquine: ") + QString::number(st->EstrCinquine()) + kCrLf;
        }
        LogWrite(t);
    });
}

// Writes the gaps between one appearance of the combination and the next, with a summary above the
// table. Items count from 1, and item 1 gives the number of draws since the last appearance.
void fMaster::LogStatDistanze()
{
    const cStatistichePtr st = m_lotto->Statistiche();
    if (!st || !st->Distanze())
        return;
    FormLook::WaitCursor hourglass;
    mFunctions::TrapVoid(QStringLiteral("fMaster.LogStatDistanze()"), [&] {
        const cDistanzePtr d = st->Distanze();
        const int n = d->ItemCount();
        // Distance(1) exists only when there are items; with none the delay is 0.
        const int delay = n > 0 ? d->Distance(1) : 0;
        QString lastDate;
        // Takes the first date found from the top of the items. When no item has one, lastDate
        // stays empty and the report says that the combination has never come out.
        for (int j = 1; j <= n; ++j) {
            const Variant v = d->DateLast(j);
            if (v.isDate() || (v.isText() && rt::readDate(v.toText()))) {
                lastDate = valueText(v);
                break;
            }
        }
        QString t = QStringLiteral("DISTANZE:") + kCrLf;
        if (!lastDate.isEmpty()) {
            // The smallest, largest and average figures are asked for only when there are items;
            // otherwise 0 is printed.
            const bool any = n >= 1;
            t += QStringLiteral("Data ultima uscita: ") + lastDate + kCrLf;
            t += QStringLiteral("Numero estrazioni da ultima uscita: ") + QString::number(delay) + kCrLf;
            t += QStringLiteral("Distanza minima estrazioni: ") + QString::number(any ? d->GetMinDistance() : 0) + kCrLf;
            t += QStringLiteral("Distanza massima estrazioni: ") + QString::number(any ? d->GetMaxDistance() : 0) + kCrLf;
            t += QStringLiteral("Distanza media estrazioni: ") + singleText(any ? d->GetAVGDistance() : 0.0f) + kCrLf;
            t += QStringLiteral("Distanza minima giorni: ") + QString::number(any ? d->GetMinDistanceDays() : 0) + kCrLf;
            t += QStringLiteral("Distanza massima giorni: ") + QString::number(any ? d->GetMaxDistanceDays() : 0) + kCrLf;
            t += QStringLiteral("Distanza media giorni: ") + singleText(any ? d->GetAVGDistanceDays() : 0.0f) + kCrLf;
        } else {
            t += QStringLiteral("La combinazione selezionata non è mai uscita.") + kCrLf;
        }
        t += kCrLf;
        t += QStringList{QStringLiteral("N."), QStringLiteral("ULT.SORT."), QStringLiteral("PREC.SORT."),
                         QStringLiteral("DIFF(gg)"), QStringLiteral("DIST."), QStringLiteral("RUOTA"),
                         QStringLiteral("COMB.")}
                 .join(u'\t') +
             kCrLf + kCrLf;
        bool all = false;
        // Above 1500 items the user chooses between the whole table and a cut one. Yes only lifts
        // the limit in the loop: whether the report goes to the pane or to a file is decided by
        // LogWrite from its length.
        if (n > 1500)
            all = mFunctions::MsgAsk(QStringLiteral("Trovati ") + QString::number(n) + QStringLiteral(" record.") +
                                     kCrLf +
                                     QStringLiteral("Per rappresentarli tutti sarà necessario esportarli in un file di testo.") +
                                     kCrLf + QStringLiteral("SI=Esporta, NO=Interrompi"));
        for (int j = 1; j <= n; ++j) {
            t += QStringList{valueText(d->ConcorsoNumero(j)), valueText(d->DateLast(j)), valueText(d->DatePrec(j)),
                             valueText(d->DateDiff(j)), QString::number(d->Distance(j)), d->Ruota(j),
                             valueText(d->combinazione(j))}
                     .join(u'\t') +
                 kCrLf;
            // Without that consent the table ends with the row that brings the text to 65000
            // characters or more. The limit holds for 1500 items or fewer too, where no question
            // is asked.
            if (!all && t.size() >= 65000)
                break;
        }
        LogWrite(t);
    });
}

// Adds a section to the report in the pane, or sends the report to a file when it has grown too
// long. A file that cannot be opened raises an error, which the TrapVoid of the calling section
// receives.
void fMaster::LogWrite(const QString& text)
{
    const QString whole = m_report + text;
    // The limit is on the report so far plus the new section: 600 characters and a section of
    // 64935 make 65535 and still fit, one more goes to the file. In that case m_report and the
    // pane keep the earlier sections.
    if (whole.size() <= 65535) {
        m_report = whole + kCrLf;
        m_txtStatistiche->setPlainText(m_report);
        return;
    }
    // Too long for the pane: the whole report goes to a new temporary file, opened for the user.
    // The name is made together with its empty file, so no other file is ever overwritten.
    const QString name = mFSO::GetTempFileName(QStringLiteral("TXT"));
    const QString path = mFSO::GetTempPath() + name;
    QFile f(path);
    if (name.isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw RtError::standard(RtError::PathFileAccess);
    // The file receives the earlier sections as well as the new one, so it can be read on its own.
    f.write((whole + kCrLf).toUtf8());
    f.close();
    mFSO::shelldoc(path, 1);
}

// Asks about a draw being typed, shows the clicked one and makes it the state to compare with. The
// question comes first, since showDrawOfRow overwrites the grid, the date and the contest.
void fMaster::listDate_SelectionChange(int lRow, int lCol)
{
    // A draw being typed that the user keeps, or a draw that could not be read: the list is as it
    // was before the click, so that the same click reads it once the archive can be read.
    if (!mayDropTypedDraw() || !showDrawOfRow(lRow, lCol)) {
        m_listDate->grid()->putBackUserMove();
        return;
    }
    holdDraw();
}

// Shows the draw of a row, or no draw at all when the row is outside the list: row 0 is used for
// that by the delete. It returns false when the database refused the read, and then nothing on the
// window has changed.
bool fMaster::showDrawOfRow(int lRow, int lCol)
{
    return mFunctions::Trap(QStringLiteral("frmRicerca.listDate_SelectionChange()"), true, [&] {
        const bool listed = lRow >= 1 && lRow <= m_listDate->Rows();
        const QString dateText = listed ? rt::dateText(m_listDate->cell(lRow, 4).value().toDate()) : QString();
        // The draw is read before anything changes: a read the database refused says why and
        // leaves the draw shown, its date and contest as they were.
        cEstrazionePtr draw;
        if (!dateText.isEmpty() &&
            !WindowKit::readOrSayWhy([&] { draw = m_lotto->GetEstrazioneDaData(Variant(dateText)); }))
            return false;
        // With no row the boxes go back to today and contest 0, and the grid is emptied below.
        if (!listed) {
            m_dtEstrazione->setText(rt::dateText(rt::today()));
            m_txtConcorsoNum->setText(QStringLiteral("0"));
        } else {
            m_dtEstrazione->setText(dateText);
            m_txtConcorsoNum->setText(m_listDate->cell(lRow, 2).text());
        }
        m_ctlGridNum->ClearGrid();
        // A date without a stored draw leaves an empty grid and still counts as shown.
        if (!draw)
            return true;
        nameShownDraw(dateText, draw->NumeroConcorso());
        // The draw goes into the grid before the marking, which works on the numbers the grid
        // holds.
        m_ctlGridNum->setEstrazione(draw);
        m_ctlGridNum->EvidenziaNumeriTrovati(m_ctlNumbers->NumbersToString(), m_combinazione, 12,
                                             m_chkPiu1Meno1->isChecked());
        return true;
    });
}

// The caption of the draw in the grid, as in "Estrazione del: 05/01/2008 N° 2". Used both for a
// draw picked from the list and for one just saved.
void fMaster::nameShownDraw(const QString& dateText, int contest)
{
    m_capEstrData->setCaption(QStringLiteral("Estrazione del: ") + dateText + QStringLiteral(" N° ") + QString::number(contest));
}

// Puts the list's selection back on the draw in the grid, after a delete whose follow-up read was
// refused. Without a draw, or when its date is not listed, nothing stays selected.
void fMaster::selectShownDraw(int col)
{
    // The draw the grid shows, by its own date: the date box holds a date with no draw shown too
    // (today's, for a new draw).
    const cEstrazionePtr draw = m_ctlGridNum->Estrazione();
    const std::optional<QDate> shown = draw ? rt::readDate(draw->DataEstrazione().toText()) : std::nullopt;
    for (int r = 1; shown && r <= m_listDate->Rows(); ++r) {
        if (m_listDate->cell(r, 4).value().toDate() == *shown) {
            m_listDate->setCellSelected(r, col);
            return;
        }
    }
    m_listDate->grid()->clearSelection();
}

void fMaster::listDate_ColumnClick(int lCol)
{
    // A sort during the fill would move the rows the fill is writing.
    if (m_listDate->Rows() == 0 || m_guard.isRunning())
        return;
    // A click on the visible date column 3 sorts by the hidden column 4, the one the code takes a
    // row's date from. The other columns sort by themselves.
    WindowKit::sortByColumnTag(m_listDate, lCol == 3 ? 4 : lCol);
}

void fMaster::cmdSelectAllEstrazioni_Click()
{
    // On an empty list there is nothing to check, so the delete button is left as it is.
    if (m_listDate->Rows() > 0) {
        m_listDate->CheckAll();
        m_cmdDelete->setenabled(true);
    }
}

void fMaster::cmdDeSelectAllEstrazioni_Click()
{
    m_listDate->UnCheckAll();
    m_cmdDelete->setenabled(false);
}

// Opens the detail window of the draw in that row, one per date. The date serves as the window's
// tag: when frmPopup finds a window with this name and date, no second one is made.
void fMaster::listDate_DblClick(int lRow, int /*lCol*/)
{
    mFunctions::TrapVoid(QStringLiteral("frmRicercaDettaglio.listDate_DblClick()"), [&] {
        const QString date = rt::dateText(m_listDate->cell(lRow, 4).value().toDate());
        const QString name = QStringLiteral("frmRicercaDettaglio");
        if (mFunctions::frmPopup(name, date))
            return;
        WindowKit::openWhole<frmRicercaDettaglio>([&] {
            auto* detail = new frmRicercaDettaglio;
            // The date, numbers, combination and neighbour setting are handed over before the
            // window is shown, because it reads its draw at that moment.
            detail->dtRicerca = date;
            detail->sNums = m_ctlNumbers->NumbersToString();
            detail->comb = m_combinazione;
            detail->bPiu1Meno1 = m_chkPiu1Meno1->isChecked();
            mFunctions::registerForm(detail);
            mFunctions::setFormTag(detail, date);
            // Opened by the user: in front and active, so that Esc closes it and not this window.
            // It reads its draw as it is shown.
            mFunctions::showInFront(detail);
            return detail;
        });
    });
}

void fMaster::cmdDetailOpen_Click()
{
    mFunctions::TrapVoid(QStringLiteral("fMaster.cmdDetailOpen_Click()"), [&] {
        // Row or column 0 means that no cell is selected. Otherwise the button does the same as a
        // double click on the selected cell.
        if (m_listDate->SelectedRow() != 0 && m_listDate->SelectedCol() != 0) {
            listDate_DblClick(m_listDate->SelectedRow(), m_listDate->SelectedCol());
            return;
        }
        mFunctions::MsgWarning(
            QStringLiteral("Per aprire il dettaglio, è necessario selezionare una data dalla lista delle estrazioni\r\n"
                           "oppure, fare doppio click sulla data nella lista!"));
    });
}

void fMaster::cmdDetailFormsClose_Click() { mFunctions::FrmCloseALL(QStringLiteral("frmRicercaDettaglio"), QString()); }

// Brings buttons, grid and boxes in line with m_edit and with the number of checked rows. Callers
// change m_edit first and then call this. It changes neither the draw nor m_edit, so it can be
// called again at any time.
void fMaster::setEditMode()
{
    m_cmdCercaNumeri->setenabled(!m_edit);
    m_cmdNew->setenabled(!m_edit);
    m_cmdSave->setenabled(m_edit);
    m_cmdCancel->setenabled(m_edit);
    m_ctlGridNum->setEditMode(m_edit);
    m_dtEstrazione->setVisible(m_edit);
    m_txtConcorsoNum->setVisible(m_edit);
    // In edit mode the date stands in its own box, and the caption drops the date of the selected
    // draw so that the two cannot disagree.
    if (m_edit && m_listDate->SelectedRow() > 0)
        m_capEstrData->setCaption(QStringLiteral("Estrazione del: "));
    // Modifying and deleting depend on checked rows and not on the edit state, so both buttons
    // follow the check boxes.
    const bool checked = m_listDate->CheckedCount() > 0;
    m_cmdModEstr->setenabled(checked);
    m_cmdDelete->setenabled(checked);
}

// Starts an empty draw dated today with contest 0. holdDraw runs after these values are in place,
// so a new draw left untouched can be abandoned without a question.
void fMaster::cmdNew_Click()
{
    // As the delete and the save: nothing while the window's own search fills the list.
    if (m_guard.isRunning())
        return;
    m_edit = true;
    m_ctlGridNum->ClearGrid();
    // The grid shows no draw: its caption names none, whatever was shown before.
    m_capEstrData->setCaption(QStringLiteral("Estrazione del: "));
    m_dtEstrazione->setText(rt::dateText(rt::today()));
    m_txtConcorsoNum->setText(QStringLiteral("0"));
    setEditMode();
    holdDraw();
    // The keyboard goes on to the new draw's date, selected as Tab selects it, rather than to the
    // button after "Nuovo", which is disabled now.
    m_dtEstrazione->setFocus(Qt::ActiveWindowFocusReason);
    m_dtEstrazione->selectAll();
}

// Opens the shown draw for editing and takes its present content as the state to compare with.
void fMaster::cmdModEstr_Click()
{
    // Clicked again while editing, the draw being typed keeps what it is compared with.
    const bool typing = m_edit;
    m_edit = true;
    setEditMode();
    if (!typing)
        holdDraw();
}

// The draw as 57 texts: 11 wheels with 5 numbers each, then the date and the contest. holdDraw
// stores such a list and typedDrawChanged compares a new one with it, so both must be built here
// in the same order.
QStringList fMaster::typedDraw() const
{
    // By value: a number as a number and the date as a date, however they are written; a text
    // that is neither as it stands.
    const auto number = [](const QString& text) {
        // "07" and "7" both become "7", so writing a number in another way does not count as a
        // change. Text that is no number is compared without its outer spaces.
        const std::optional<double> v = rt::checkedNumber(text);
        return v ? QString::number(*v) : text.trimmed();
    };
    // A cell being typed counts with what its editor holds.
    const ui::GridView* grid = m_ctlGridNum->grid();
    QStringList out;
    for (int r = 1; r <= 11; ++r)
        for (int c = 2; c <= 6; ++c)
            out << number(grid->isEditing() && grid->editRow() == r && grid->editCol() == c
                              ? m_ctlGridNum->editor()->text()
                              : m_ctlGridNum->GetCellText(r, c));
    const std::optional<QDate> date = rt::readDate(m_dtEstrazione->text());
    out << (date ? date->toString(Qt::ISODate) : m_dtEstrazione->text().trimmed()) << number(m_txtConcorsoNum->text());
    return out;
}

// Outside edit mode nothing counts as changed, whatever the grid holds. That is why leaving edit
// mode needs no new holdDraw.
bool fMaster::typedDrawChanged() const { return m_edit && typedDraw() != m_heldDraw; }

void fMaster::holdDraw() { m_heldDraw = typedDraw(); }

// True when the draw being typed may be lost: either nothing has changed or the user agrees. The
// box is given No as its answer, so that a draw is not dropped by a careless key.
bool fMaster::mayDropTypedDraw()
{
    if (!typedDrawChanged())
        return true;
    return mFunctions::MsgAsk(QStringLiteral("Le modifiche all'estrazione non sono state salvate: abbandonarle?"),
                              rt::BoxAnswer::No);
}

// Asked when the program ends. closeEvent relies on it and does not ask a second time while
// gClosing is set.
bool fMaster::mayClose() { return mayDropTypedDraw(); }

// Abandons the draw without a question, since the button itself says so. The grid is left empty
// and does not go back to the draw shown before.
void fMaster::cmdCancel_Click()
{
    m_edit = false;
    setEditMode();
    m_ctlGridNum->ClearGrid();
}

// Every wheel needs five different numbers from 1 to 90; the first fault is reported and ends the
// check. The same number on two wheels is fine, because `seen` starts empty for each row.
bool fMaster::vrfEstrazione()
{
    for (int r = 1; r <= 11; ++r) {
        const QString wheel = m_ctlGridNum->GetCellText(r, 1);
        std::set<int> seen;
        for (int c = 2; c <= 6; ++c) {
            const std::optional<double> v = rt::checkedNumber(m_ctlGridNum->GetCellText(r, c));
            // An empty cell or a text counts as 0 and is refused by the range check. Fractions are
            // rounded half to even before they are compared: 2.5 becomes 2, so next to a 2 it is a
            // duplicate.
            const double n = v ? rt::roundHalfEven(*v) : 0;
            if (n < 1 || n > 90) {
                // Column 1 holds the wheel's name and the numbers start at column 2, so column 4
                // is reported as number 3.
                mFunctions::MsgError(QStringLiteral("Estratto ") + QString::number(c - 1) +
                                     QStringLiteral(" non valido sulla ruota di ") + wheel);
                return false;
            }
            if (!seen.insert(int(n)).second) {
                mFunctions::MsgError(QStringLiteral("Numeri duplicati sulla ruota di ") + wheel);
                return false;
            }
        }
    }
    return true;
}

// Checks the numbers, the date and the contest, asks before replacing another draw, then writes.
// Until the save stands the window stays in edit mode, so that the user can correct the draw or
// try again.
void fMaster::cmdSave_Click()
{
    // The list a search is filling could not show the stored draw: the save waits for its end.
    if (m_guard.isRunning())
        return;
    if (!vrfEstrazione())
        return;
    const cEstrazionePtr draw = m_ctlGridNum->Estrazione();
    const std::optional<QDate> date = rt::readDate(m_dtEstrazione->text().trimmed());
    if (!date) {
        mFunctions::MsgWarning(QStringLiteral("La data dell'estrazione non è valida (GG/MM/AAAA)!"));
        m_dtEstrazione->setFocus();
        return;
    }
    // A draw stored under a later date would make every archive update look older than the archive.
    if (*date > rt::today()) {
        mFunctions::MsgWarning(QStringLiteral("La data dell'estrazione non può essere successiva alla data odierna!"));
        m_dtEstrazione->setFocus();
        return;
    }
    const std::optional<double> contest = rt::checkedNumber(m_txtConcorsoNum->text());
    // The contest is stored as a short, so it must be whole and within -32768 to 32767. 12.5 or
    // 40000 is refused here, before the cast below could change it.
    if (!contest || *contest != std::floor(*contest) || *contest < -32768 || *contest > 32767) {
        mFunctions::MsgWarning(QStringLiteral("Il numero del concorso non è valido!"));
        m_txtConcorsoNum->setFocus();
        return;
    }
    if (!draw)
        return; // nothing was typed or loaded: the check above has refused it already
    // Must run before the draw gets its new date: it compares the date the draw still carries with
    // the typed one.
    if (!mayStoreUnder(*draw, *date)) {
        m_dtEstrazione->setFocus();
        return;
    }
    // The draw is stored under its date only once the save stands.
    const Variant storedUnder = draw->DataEstrazione();
    draw->setDataEstrazione(Variant(rt::dateText(*date)));
    draw->setNumeroConcorso(short(*contest));
    mFuncApp::StBarMessage(QStringLiteral("ATTENDERE: Aggiornamento archivio storico..."), QStringLiteral("redsignal"));
    // Set up before the write, so that saySaveRefused can explain why it failed.
    const WriteFailure failure(m_lotto->ActiveConnection().get());
    if (m_lotto->SalvaEstrazione(*draw)) {
        m_edit = false;
        setEditMode();
        // The list is searched again up to the newest draw: a read the database refused says
        // why, once, with the news that the draw is stored, and leaves the dates and the list as
        // they were.
        const WriteStood stood(QStringLiteral("L'estrazione è stata salvata, ma la ricerca non è stata ripetuta."));
        Variant newest;
        if (WindowKit::readOrSayWhy([&] { newest = m_lotto->GetMaxDateStorico(); })) {
            // The end of the period moves to the newest draw, so that a draw just added at the end
            // of the archive falls within the search that follows.
            m_dtpA->setText(newest.toText());
            // The grid goes on showing the draw just stored: the caption names it.
            nameShownDraw(rt::dateText(*date), draw->NumeroConcorso());
            CaricaDati();
        }
        mFuncApp::StBarMessage(QString());
        return;
    }
    // The old date goes back on the draw after a failed save. With the new one left in place, the
    // next attempt would take the draw for one already stored under that date, and mayStoreUnder
    // would not ask before replacing another.
    draw->setDataEstrazione(storedUnder);
    saySaveRefused(failure);
}

void fMaster::saySaveRefused(const WriteFailure& failure)
{
    // Nothing was written: the draw stays being typed, in edit mode, for the same save to store
    // it once the archive can be written.
    QString label = QStringLiteral("fMaster.cmdSave_Click()");
    mFunctions::LogError(label, RtError(0, QString()), true);
    // Cleared before the box opens, or the status line would go on announcing an update while the
    // user reads that it failed.
    mFuncApp::StBarMessage(QString());
    mFunctions::MsgError(failure.explain(
        QStringLiteral("Errore durante l'aggiornamento dello storico!\r\nL'estrazione non è stata salvata.")));
}

// Says whether the draw may be saved under the date, asking when another draw is stored there
// already. A lookup the database refused counts as no and is reported like a failed save, because
// an empty result would then prove nothing.
bool fMaster::mayStoreUnder(const cEstrazione& draw, const QDate& date)
{
    // A draw loaded from the archive, or stored, under this date replaces itself.
    if (rt::readDate(draw.DataEstrazione().toText()) == date)
        return true;
    const QString dateText = rt::dateText(date);
    const WriteFailure lookUp(m_lotto->ActiveConnection().get());
    const cEstrazionePtr stored = m_lotto->GetEstrazioneDaData(Variant(dateText));
    if (lookUp.refused()) {
        saySaveRefused(lookUp);
        return false;
    }
    return !stored || mFunctions::MsgAsk(QStringLiteral("L'archivio contiene già l'estrazione del ") + dateText +
                                             QStringLiteral(": sostituirla con quella inserita?"),
                                         rt::BoxAnswer::No);
}

// Deletes the checked draws from the archive and from the list, then repeats the search. The rows
// leave the list only after the archive has accepted the delete, so a refusal leaves both as they
// were.
void fMaster::cmdDelete_Click()
{
    // The delete ends with the first listed draw shown, in browse mode.
    if (m_guard.isRunning() || !mayDropTypedDraw())
        return;
    mFunctions::TrapVoid(QStringLiteral("frmRicerca.cmdDelete_Click()"), [&] {
        // One checked draw is named by its date in the question, several are asked about together;
        // No ends the delete either way.
        const int checked = m_listDate->CheckedCount();
        if (checked > 1) {
            if (!mFunctions::MsgAsk(QStringLiteral("Eliminare le estrazioni selezionate?"), rt::BoxAnswer::No))
                return;
        } else if (checked == 1) {
            QString date;
            for (int r = 1; r <= m_listDate->Rows(); ++r)
                if (m_listDate->RowChecked(r))
                    date = rt::dateText(m_listDate->cell(r, 3).value().toDate());
            if (!mFunctions::MsgAsk(QStringLiteral("Eliminare l'estrazione di ") + date, rt::BoxAnswer::No))
                return;
        }
        m_listDate->setRedraw(false);
        // Turns drawing on again if an error leaves the function early. On the normal path it is
        // dismissed, because there the redraw has to happen while the list's signals are blocked.
        auto redrawOn = qScopeGuard([this] { m_listDate->setRedraw(true); });
        const int n = m_listDate->Rows();
        m_cmdDelete->setenabled(false);
        std::vector<int> rows;
        std::vector<Variant> dates;
        // Once the delete stands, a draw typed (the user agreed to drop it) or deleted is no
        // longer what the archive holds.
        bool shownGoes = typedDrawChanged();
        // The date box follows the draw in the grid even while hidden, so this tells whether the
        // draw on show is among those deleted.
        const std::optional<QDate> shown = rt::readDate(m_dtEstrazione->text());
        // Collected from the bottom up, because removing a row moves those below it. With rows 2
        // and 5 checked the order is 5, 2, and row 2 is still in its place when its turn comes.
        for (int r = n; r >= 1; --r) {
            if (m_listDate->RowChecked(r)) {
                const QDate date = m_listDate->cell(r, 4).value().toDate();
                rows.push_back(r);
                dates.push_back(Variant(date));
                shownGoes = shownGoes || date == shown;
            }
        }
        // The checked draws go together or not at all; a refusal leaves the list as it is, since
        // reading the archive again would meet the same obstacle.
        const WriteFailure failure(m_lotto->ActiveConnection().get());
        const bool done = m_lotto->DeleteDraws(dates, [of = dates.size()](int deleted) {
            mFuncApp::StBarMessage(QStringLiteral("Eliminate %1 di %2 estrazioni").arg(deleted).arg(of),
                                   QStringLiteral("redsignal"));
        });
        mFuncApp::StBarMessage(QString());
        {
            // Removing rows moves the list's current row once it is drawn again: the draw shown is
            // chosen below, once.
            const QSignalBlocker quiet(m_listDate);
            if (done)
                for (int r : rows)
                    m_listDate->RemoveRow(r);
            redrawOn.dismiss();
            m_listDate->setRedraw(true);
        }
        if (!done) {
            // Nothing was deleted: the window stays as before the click, a draw being typed with it.
            mFunctions::MsgError(
                failure.explain(QStringLiteral("Errore durante l'eliminazione delle estrazioni: nessuna è stata eliminata!")));
            setEditMode();
            return;
        }
        // The list shows what the delete left, its caption with it, until the search is made
        // again; a read for it the database refused says why, with the news of the delete.
        m_capDate->setCaption(QStringLiteral("Trovate %1 estrazioni").arg(m_listDate->Rows()));
        // Lives until the end of the function, so that a message about a refused read during the
        // new search can also tell that the delete has been made.
        std::optional<WriteStood> stood;
        if (!rows.empty())
            stood.emplace(rows.size() == 1
                              ? QStringLiteral("L'estrazione selezionata è stata eliminata, ma la ricerca non è stata ripetuta.")
                              : QStringLiteral("Le estrazioni selezionate sono state eliminate, ma la ricerca non è stata ripetuta."));
        if (m_listDate->Rows() == 0) {
            m_ctlGridNum->ClearGrid();
        } else {
            m_listDate->setCellSelected(1, 1);
            // A read the database refused has said why: the search would meet the same obstacle.
            // The draw shown stays, unless the archive no longer holds it.
            if (!showDrawOfRow(1, 1)) {
                // The grid may not go on showing a draw that was deleted or whose changes were
                // given up, so it is emptied. Any other draw stays and is selected again in the
                // list.
                if (shownGoes) {
                    showDrawOfRow(0, 1); // no row: no draw
                    m_capEstrData->setCaption(QStringLiteral("Estrazione del: "));
                }
                selectShownDraw(1);
                m_edit = false;
                setEditMode();
                return;
            }
        }
        // The search is repeated with the filters as they stand, so the list, its caption and the
        // statistics no longer count the deleted draws.
        CaricaDati();
        m_edit = false;
        setEditMode();
    });
}

// Selects the wheels of the group the user picks. An empty result means that none was picked, and
// the wheels stay as they are.
void fMaster::cmdZozuz_Click()
{
    if (const std::optional<QString> group = mFuncApp::PickZozuzGroup())
        mFuncApp::LstCheckRuoteByAlias(m_lstRuote, *group);
}

// m_typing is not raised here, so a click the board reports for these numbers still updates the
// count and the text box.
void fMaster::ctlSistemiDef1_SystemaClick() { m_ctlNumbers->SetNumbersFromStr(m_ctlSistemiDef1->SistemaOutString()); }

// Loads a saved search into the filters without starting it. The start date, numbers, wheels and
// combination are set; the end date box keeps what it shows.
void fMaster::ctlRicerchePersonale_RecordSelected(int, int, qint32, const QString&, const QString& dtDa,
                                                  const QString&, const QString&, const QString& numeri,
                                                  const QString& ruote, short combinazione)
{
    m_chkFilter->setChecked(true);
    // Ticking the box in code does not run its handler, and without this call the number and wheel
    // controls would stay disabled.
    chkFilter_Click();
    m_ctlNumbers->SetNumbersFromStr(numeri);
    mFuncApp::LstCheckRuote(m_lstRuote, ruote);
    m_dtpDa->setText(mFunctions::DT_READ(Variant(dtDa), Variant::null()));
    // A combination outside 1 to 5 has no button, and using it as an index would leave the array.
    // In that case the present choice stays.
    if (combinazione >= 1 && combinazione <= 5) {
        m_optCombination[size_t(combinazione - 1)]->setChecked(true);
        opt_Combination_Click(combinazione - 1);
    }
    m_lstRuote->update();
}

// What a saved search needs: the advanced filter, a wheel and a number. Whether the numbers are
// enough for the combination is not asked here but by vrfSearchFilter, when the search is run.
bool fMaster::vrfSaveFilter()
{
    if (!m_chkFilter->isChecked()) {
        mFunctions::MsgWarning(QStringLiteral("Attivare la ricerca avanzata e selezionare un filtro  di ricerca!"));
        m_chkFilter->setFocus();
        return false;
    }
    if (mFunctions::ListCountSelected(m_lstRuote) == 0) {
        mFunctions::MsgWarning(QStringLiteral("Selezionare una o più ruote!"));
        m_lstRuote->setFocus();
        return false;
    }
    if (m_ctlNumbers->NumbersSelectedCount().toInt() == 0) {
        mFunctions::MsgWarning(QStringLiteral("Selezionare uno o più numeri!"));
        m_ctlNumbers->setFocus();
        return false;
    }
    return true;
}

void fMaster::ctlRicerchePersonale_SaveClick(bool)
{
    if (!vrfSaveFilter())
        return;
    // All the values are handed over before SaveRicercaPers, the call that stores them.
    m_ctlRicerchePersonale->setcombinazione(m_combinazione);
    m_ctlRicerchePersonale->setRuote(mFuncApp::ListSelectedToCsv(m_lstRuote, false, false));
    m_ctlRicerchePersonale->setNumbers(m_ctlNumbers->NumbersToString());
    m_ctlRicerchePersonale->setDataDa(m_dtpDa->text());
    m_ctlRicerchePersonale->setDataA(m_dtpA->text());
    m_ctlRicerchePersonale->SaveRicercaPers();
}

// Sees the keys of the window's controls before they do: Enter starts a search, Esc closes the
// window and the number box has its characters filtered. Returning true keeps a key from its
// control.
bool fMaster::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        const int key = ke->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CaricaDati();
            return true;
        }
        if (ui::escapeForWindow(e)) {
            // Goes through closeEvent, so Esc also asks before a typed draw is lost.
            close();
            return true;
        }
        const std::optional<short> ascii = ui::typedKeyAscii(ke);
        if (o == m_txtNumeri && ascii) {
            // NumericKeyFilter may change the code it is given. Zero means the character is not
            // accepted and the key is swallowed; another code is inserted in place of the one
            // typed; an unchanged one goes on to the box as usual.
            short code = *ascii;
            mFunctions::NumericKeyFilter(code);
            if (code == 0)
                return true;
            if (code != *ascii) {
                m_txtNumeri->insert(QString(QChar(code)));
                return true;
            }
        }
    } else if (e->type() == QEvent::KeyRelease && o == m_txtNumeri) {
        // The release is passed on afterwards: the text is only read here, so the box still gets
        // its event.
        txtNumeri_KeyUp();
    }
    return QWidget::eventFilter(o, e);
}

// Asks about a typed draw before the window closes; No keeps it open.
void fMaster::closeEvent(QCloseEvent* e)
{
    // When the program ends it has asked already.
    if (!gClosing && !mayDropTypedDraw()) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
    // The title line is emptied only when the window really closes and no search is still running
    // in it.
    if (e->isAccepted() && !m_guard.isRunning())
        FormLook::setTitleLine(QString());
}

namespace ArchiveWindows {
QWidget* newSearchWindow() { return new fMaster; }
} // namespace ArchiveWindows
