/*
 * Shows, for each pair of the numbers 1 to 90, six statistics per wheel and for all wheels
 * together, and lists the pairs whose statistics pass six range filters. A load first reads the
 * distance lists of every column from the archive, then rebuilds the grid and writes it column by
 * column, and a completed load goes straight on to the filter pass. That pass reads only the
 * grid's cells, so it can be repeated with other bounds without touching the archive. Both run
 * under one run guard and yield between pairs, so the window may be gone after any yield and has
 * to be tested before its members are used.
 */
#include "frmAmbiTerni.h"
#include "NextDistance.h"
#include "components/cDistanze2.h"
#include "components/cLotto.h"
#include "controls/Caption.h"
#include "controls/Splitter.h"
#include "controls/TextPane.h"
#include "controls/isButton.h"
#include "core/mFunctions.h"
#include "core/mMain.h"
#include "core/mPrecarica.h"
#include "forms/DesignArea.h"
#include "forms/FormLook.h"
#include "forms/WindowKit.h"
#include "forms/mFuncApp.h"
#include "forms/mFunctionsWindows.h"
#include "numeric/cAIFunctions.h"

#include "runtime/Dates.h"
#include "runtime/Numbers.h"
#include "runtime/RtError.h"
#include "ui/access/AccessibleNews.h"
#include "ui/look/Fonts.h"
#include "ui/widgets/GridView.h"
#include "ui/desktop/KeyCodes.h"
#include "ui/look/Twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <algorithm>
#include <optional>
#include <vector>

namespace {

using FormLook::panel;
using FormLook::twipRect;

// Ends the lines of the report text; msgDebug turns it into a plain line feed for the pane.
const QString kCrLf = QStringLiteral("\r\n");
// Neither this text nor "X" reads as a number, so a cell holding one fails any ticked filter on
// its row.
const QString kNP = QStringLiteral("N.P.");
const QString kX = QStringLiteral("X");

// The order is the row order inside a pair's block and also the order of kFilters: filter f tests
// row f of the block. Reordering one table without the other, or without writeBlock, would compare
// the wrong statistic.
const char* const kLabels[frmAmbiTerni::kStats] = {"SORTITE", "D.ATTUALE", "D.MIN", "D.MAX.", "D.AVG", "COLPI PREV."};
// More than headings: the load passes these texts to LoadDistanze2Ambi and gRuoteIndex to pick the
// wheel, so changing one for display changes what is looked up.
const char* const kWheels[11] = {"BA", "CA", "FI", "GE", "MI", "NA", "PA", "RM", "TO", "VE", "RN"};

// The six filters: design names, captions, defaults, and whether the value is read as a decimal.
struct FilterDesign {
    // The first three characters must be a prefix: buildControls skips them, so "chkSortite" also
    // gives the caption's name "Sortite" and the object name "lblSortite".
    const char* check;
    const char* caption;
    const char* lower;
    const char* upper;
    // The state that ReimpostaFiltri restores together with the two default texts; the check box
    // itself is created unticked.
    bool ticked;
    const char* lowerDefault;
    const char* upperDefault;
};
const FilterDesign kFilters[6] = {
    {"chkSortite", "N. Sortite >=", "txtSortite1", "txtSortite2", false, "8", "500"},
    {"chkDistAttuale", "Dist. attuale >=", "txtDistAttuale1", "txtDistAttuale2", true, "150", "405"},
    {"chkDistMin", "Dist. MIN     >=", "txtDistMin1", "txtDistMin2", false, "0", "400"},
    {"chkDistMax", "Dist. MAX    >=", "txtDistMax1", "txtDistMax2", true, "200", "400"},
    {"chkDistAvg", "Dist. AVG    >=", "txtDistAvg1", "txtDistAvg2", true, "150", "350"},
    {"chkDistPrev", "Dist. prev    >=", "txtDistPrev1", "txtDistPrev2", true, "-25", "0"},
};
// An index into kFilters and so into the block's rows. For the other five filters both the cell
// and the bounds are rounded half to even before comparing, so a bound of 2.5 counts as 2; here
// 2.5 stays 2.5.
constexpr int kDecimalFilter = 4; // D.AVG compares as a decimal number

using FormLook::caption;

// Rounds to two decimals, ties to the even digit: 150.125 becomes 15012.5, then 15012, and is
// shown as 150.12. The filter later compares this rounded value, not the full mean.
QString meanText(double v) { return rt::numberText(rt::roundHalfEven(v * 100) / 100); }

// A cell's number, or none for "N.P.", "X", "--" and empty cells.
std::optional<double> cellNumber(const Variant& v)
{
    // Counts, distances and the forecast are stored as numbers and come back here.
    if (v.isNumber())
        return v.toDouble();
    // The mean is stored as text by meanText, so it has to be parsed back; the placeholders take
    // the same way and give none.
    if (v.isText())
        return rt::checkedNumber(v.toText());
    return std::nullopt;
}

} // namespace

// buildControls has to come before setUp, which fills the controls and reads the period combo.
frmAmbiTerni::frmAmbiTerni(QWidget* parent) : QWidget(parent, Qt::Window), m_guard(this)
{
    setObjectName(QStringLiteral("frmAmbiTerni"));
    FormLook::showTitleWhenActive(this, QStringLiteral("Distanze e statistiche AMBI"));
    // Closing deletes the window, even when that happens inside a yield of a running load. That is
    // why the long methods hold a QPointer to the window and test it before touching members.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Distanze e statistiche AMBI"));
    buildControls();
    setUp();
    // Normal size: both panes at their first widths and heights.
    FormLook::openMaximised(this, 10800 + 100 + 6600, 4500 + 100 + 6000);
}

frmAmbiTerni::~frmAmbiTerni() = default;

void frmAmbiTerni::buildControls()
{
    // Two nested splitters: the outer one holds the grid pane and the inner splitter, which in
    // turn holds the filter panel and the result pane. The names of these panes are the ones
    // setUpSplitter is given further down, so both places must change together.
    m_Splitter2 = new Splitter(this);
    m_Splitter2->setObjectName(QStringLiteral("Splitter2"));
    m_picBase1 = panel(m_Splitter2, "picBase1", FormLook::kDarkColour);
    m_Splitter1 = new Splitter(m_Splitter2);
    m_Splitter1->setObjectName(QStringLiteral("Splitter1"));
    m_picFiltri = panel(m_Splitter1, "picFiltri", FormLook::kDarkColour);
    m_picRes = panel(m_Splitter1, "picRes", FormLook::kDarkColour);

    // Left pane: period strip, grid, command strip.
    m_picHeader = panel(m_picBase1, "picHeader", FormLook::kStripColour);
    m_picHeader->setGeometry(twipRect(0, 0, 10800, 435));
    caption(m_picHeader, "Caption1", QStringLiteral("Cerca distanze nel periodo"))
        ->setGeometry(twipRect(60, 60, 2700, 315));
    m_cmbElapsedTime = new QComboBox(m_picHeader);
    m_cmbElapsedTime->setObjectName(QStringLiteral("cmbElapsedTime"));
    m_cmbElapsedTime->setEditable(false);
    m_cmbElapsedTime->setGeometry(twipRect(2820, 60, 1800, 315));
    caption(m_picHeader, "Caption2", QStringLiteral("Dal"))->setGeometry(twipRect(4680, 60, 420, 315));
    m_dtpDa = new QLineEdit(m_picHeader);
    m_dtpDa->setObjectName(QStringLiteral("dtpDa"));
    m_dtpDa->setGeometry(twipRect(5160, 60, 1350, 315));
    caption(m_picHeader, "Caption3", QStringLiteral("al"))->setGeometry(twipRect(6570, 60, 300, 315));
    m_dtpA = new QLineEdit(m_picHeader);
    m_dtpA->setObjectName(QStringLiteral("dtpA"));
    m_dtpA->setGeometry(twipRect(6930, 60, 1350, 315));

    m_lstRes = new ui::GridView(m_picBase1);
    m_lstRes->setObjectName(QStringLiteral("lstRes"));
    m_lstRes->setGeometry(twipRect(0, 435, 10800, 6000));

    m_picCmd1 = panel(m_picBase1, "picCmd1", FormLook::kDarkColour);
    m_picCmd1->setGeometry(twipRect(0, 6435, 10800, 600));
    m_cmdElaboraDati = FormLook::button(m_picCmd1, "cmdElaboraDati", QStringLiteral("Carica statistiche ambi"));
    m_cmdElaboraDati->setGeometry(twipRect(60, 75, 2700, 450));
    m_chkStopLoadDist = FormLook::button(m_picCmd1, "chkStopLoadDist", QStringLiteral("Stop"));
    m_chkStopLoadDist->setGeometry(twipRect(2820, 75, 1200, 450));

    // Filter panel.
    m_picHeaderFiltro = panel(m_picFiltri, "picHeaderFiltro", FormLook::kStripColour);
    m_picHeaderFiltro->setGeometry(twipRect(0, 0, 6600, 435));
    caption(m_picHeaderFiltro, "Caption4", QStringLiteral("Ricerca nelle statistiche"))
        ->setGeometry(twipRect(60, 60, 3600, 315));
    m_chkEscludiRN = new QCheckBox(QStringLiteral("Escludi RN dalle statistiche (Tutte le ruote)"), m_picFiltri);
    m_chkEscludiRN->setObjectName(QStringLiteral("chkEscludiRN"));
    m_chkEscludiRN->setToolTip(QStringLiteral(
        "Se impostato le statistiche a tutte le ruote non terranno conto della ruota nazionale"));
    m_chkEscludiRN->setChecked(true);
    m_chkEscludiRN->setGeometry(twipRect(120, 555, 5400, 315));
    m_chkTutteLeRuoteOnly = new QCheckBox(QStringLiteral("Cerca solo su TUTTE le ruote"), m_picFiltri);
    m_chkTutteLeRuoteOnly->setObjectName(QStringLiteral("chkTutteLeRuoteOnly"));
    m_chkTutteLeRuoteOnly->setToolTip(QStringLiteral(
        "Se impostato la ricerca nel filtro verrà eseguita solo sulla colonna TUTTE LE RUOTE"));
    m_chkTutteLeRuoteOnly->setGeometry(twipRect(120, 915, 5400, 315));

    // The six rows sit in a panel of their own so that AbilitaComandi can switch them off with one
    // call during a run.
    m_picFiltriRows = panel(m_picFiltri, "picFiltriRows", FormLook::kDarkColour);
    m_picFiltriRows->setGeometry(twipRect(120, 1320, 5400, 6 * 390));
    // Rows are 390 twips apart, so the last one starts at 1950 inside the panel's 2340.
    for (int f = 0; f < 6; ++f) {
        const FilterDesign& d = kFilters[f];
        FilterRow& row = m_filters[size_t(f)];
        const int top = f * 390;
        row.check = new QCheckBox(m_picFiltriRows);
        row.check->setObjectName(QString::fromLatin1(d.check));
        row.check->setGeometry(twipRect(0, top, 300, 315));
        // Skips the "chk" prefix of the design name.
        row.caption = caption(m_picFiltriRows, d.check + 3 /* "Sortite", ... */, QString::fromLatin1(d.caption));
        row.caption->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(d.check + 3));
        row.caption->setGeometry(twipRect(330, top, 2100, 315));
        row.lower = new QLineEdit(m_picFiltriRows);
        row.lower->setObjectName(QString::fromLatin1(d.lower));
        row.lower->setGeometry(twipRect(2490, top, 1050, 315));
        auto* le = caption(m_picFiltriRows, "", QStringLiteral("<="));
        le->setObjectName(QStringLiteral("lblLe") + QString::fromLatin1(d.check + 3));
        le->setGeometry(twipRect(3600, top, 420, 315));
        row.upper = new QLineEdit(m_picFiltriRows);
        row.upper->setObjectName(QString::fromLatin1(d.upper));
        row.upper->setGeometry(twipRect(4080, top, 1050, 315));
        // The upper box is tied to the row's caption and to its "<=" sign, the lower one to the
        // caption alone, so the two boxes of a row can be told apart.
        FormLook::nameFields(m_picFiltriRows, {{d.check, {row.caption->objectName()}},
                                               {d.lower, {row.caption->objectName()}},
                                               {d.upper, {row.caption->objectName(), le->objectName()}}});
        // The first filter is left out: its boxes get no key filter and stay open for input
        // whether or not it is ticked. ReimpostaFiltri makes the same exception.
        if (f > 0) {
            row.lower->installEventFilter(this);
            row.upper->installEventFilter(this);
            connect(row.check, &QCheckBox::clicked, this, [this, f] { followTick(f); });
        }
    }
    m_cmdCercaConFiltro = FormLook::button(m_picFiltri, "cmdCercaConFiltro", QStringLiteral("Filtra Statitiche"));
    m_cmdCercaConFiltro->setGeometry(twipRect(120, 3780, 2400, 450));
    m_cmdReimposta = FormLook::button(m_picFiltri, "cmdReimposta", QStringLiteral("Reimposta"));
    m_cmdReimposta->setGeometry(twipRect(2580, 3780, 1500, 450));

    // Result pane.
    m_picHeaderRes = panel(m_picRes, "picHeaderRes", FormLook::kStripColour);
    m_picHeaderRes->setGeometry(twipRect(0, 0, 6600, 435));
    caption(m_picHeaderRes, "Caption5", QStringLiteral("Risultati delle ricerche statistiche"))
        ->setGeometry(twipRect(60, 60, 3600, 315));
    m_txtResStat = new TextPane(m_picRes);
    m_txtResStat->setObjectName(QStringLiteral("txtResStat"));
    m_txtResStat->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_txtResStat->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtResStat->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtResStat->setGeometry(twipRect(0, 435, 6600, 4000));

    FormLook::nameFields(this, {{"cmbElapsedTime", {"Caption1"}},
                                {"dtpDa", {"Caption2"}},
                                {"dtpA", {"Caption3"}},
                                {"lstRes", {}, "Statistiche ambi"},
                                {"txtResStat", {"Caption5"}}});

    // activated is sent only for a choice by the user, so selecting an entry in setUp does not run
    // the handler.
    connect(m_cmbElapsedTime, qOverload<int>(&QComboBox::activated), this, [this] { cmbElapsedTime_Click(); });
    connect(m_cmdElaboraDati, &isButton::Click, this, &frmAmbiTerni::cmdElaboraDati_Click);
    connect(m_chkStopLoadDist, &isButton::Click, this, &frmAmbiTerni::chkStopLoadDist_Click);
    connect(m_cmdCercaConFiltro, &isButton::Click, this, &frmAmbiTerni::cmdCercaConFiltro_Click);
    connect(m_cmdReimposta, &isButton::Click, this, &frmAmbiTerni::cmdReimposta_Click);

    // Follows the layout from the period strip through the grid and the filters to the results.
    // setTabOrder links two widgets at a time, hence the loop over neighbours; a new control has
    // to be inserted here at its place.
    std::vector<QWidget*> order{m_cmbElapsedTime, m_dtpDa, m_dtpA, m_lstRes, m_cmdElaboraDati, m_chkStopLoadDist,
                                m_chkEscludiRN, m_chkTutteLeRuoteOnly};
    for (const FilterRow& row : m_filters)
        order.insert(order.end(), {row.check, row.lower, row.upper});
    order.insert(order.end(), {m_cmdCercaConFiltro, m_cmdReimposta, m_txtResStat});
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    DesignArea::setUpSplitter(
        m_Splitter2, {.Maintain = 0, .Child1 = QStringLiteral("picBase1"), .Child2 = QStringLiteral("Splitter1")},
        10800);
    DesignArea::setUpSplitter(
        m_Splitter1,
        {.Orientation = 1, .Maintain = 0, .Child1 = QStringLiteral("picFiltri"), .Child2 = QStringLiteral("picRes")},
        4500); // the design's place
    // Moving either splitter changes the size of panes whose children have fixed geometry, so both
    // lead to the same arrangement.
    connect(m_Splitter2, &Splitter::Resize, this, &frmAmbiTerni::arrangePanes);
    connect(m_Splitter1, &Splitter::Resize, this, &frmAmbiTerni::arrangePanes);
    // The grid's pane, and the filter panel down to its buttons above some of the results.
    new DesignArea(this, m_Splitter2, 10800 + 100 + 5640, 4500 + 100 + 1500);
}

// Brings the window to its first state: period ending at the newest draw, default filters, and a
// grid with labels but no numbers. Nothing is loaded until the user asks for it.
void frmAmbiTerni::setUp()
{
    mFunctions::TrapVoid(QStringLiteral("frmAmbiTerni.Form_Load()"), [&] {
        // Stays false while the controls are filled, so cmbElapsedTime_Click ignores anything that
        // reaches it before the window is ready.
        m_loaded = false;
        mFuncApp::StyleButtons(this);
        mFuncApp::SetControls(this);
        mFuncApp::FillLongPeriodCombo(m_cmbElapsedTime, true);
        // Must be selected before the dates are set, because the entry's data is the number of
        // days the start date lies before the newest draw.
        m_cmbElapsedTime->setCurrentIndex(13);
        m_ai = std::make_unique<cAIFunctions>();
        m_lotto = std::make_shared<cLotto>();
        // Has to be set before GetMaxDateStorico asks for the newest draw below.
        m_lotto->setActiveConnection(gConnection);
        m_lotto->setStatisticsIsActive(false);
        // An empty archive has no newest draw: the period stays empty and nothing can be loaded.
        const std::optional<QDate> last = rt::readDate(m_lotto->GetMaxDateStorico().toText());
        if (last) {
            m_dtpA->setText(rt::dateText(*last));
            // With an entry whose data is 365, the period starts 365 days before the newest draw,
            // not before today.
            m_dtpDa->setText(rt::dateText(last->addDays(-m_cmbElapsedTime->currentData().toInt())));
        }
        mFuncApp::SetControls(this);
        ReimpostaFiltri();
        gridSet(-1);
        ImpostaGrigliaAmbi();
    });
    m_loaded = true;
}

// Sets the look and behaviour of the grid only, not its columns or cells. A foreColor of -1 stands
// for the default, black.
void frmAmbiTerni::gridSet(int foreColor)
{
    mFunctions::TrapVoid(QStringLiteral("ctlGridNum.gridSet()"), [&] {
        m_lstRes->setBorderStyle(0);
        m_lstRes->setBackColor(0xFFFFFF);
        m_lstRes->setForeColor(foreColor == -1 ? 0 : foreColor);
        m_lstRes->setHighlightBackColor(0xF9A400);
        m_lstRes->setNoFocusHighlightBackColor(0xF2D1CC);
        m_lstRes->setDefaultRowHeight(20);
        m_lstRes->setHeaderVisible(true);
        m_lstRes->setHeaderButtons(false);
        // Whole rows are selected, one at a time, and cells cannot be edited, so the values the
        // filter reads back are those the load wrote.
        m_lstRes->setRowMode(true);
        m_lstRes->setMultiSelect(false);
        m_lstRes->setEditable(false);
    });
}

// Empties the grid and builds it anew with headers, rows and statistic labels. It runs at start
// and again just before a load writes, so no value of an earlier load can remain next to new ones.
void frmAmbiTerni::ImpostaGrigliaAmbi()
{
    ui::GridModel& g = *m_lstRes->grid();
    m_lstRes->setFont(ui::programFont(QStringLiteral("@Arial Unicode MS"), 10));
    // Drawing is off while thousands of cells are set, and back on at the end.
    m_lstRes->setRedraw(false);
    g.clear(true);
    const QStringList headers = {QStringLiteral("N1"), QStringLiteral("N2"), QStringLiteral("STAT.")};
    for (int c = 0; c < kColTutte; ++c) {
        ui::GridColumn col;
        // c counts from 0 while grid columns count from 1: c = 3 is "BA" in column 4, c = 13 is
        // "RN" in column 14, and c = 14 is "TUTTE" in column 15.
        col.header = c < 3 ? headers[c] : c < 14 ? QString::fromLatin1(kWheels[c - 3]) : QStringLiteral("TUTTE");
        col.key = col.header;
        col.width = c < 2 ? 30 : 70;
        col.sortType = ui::SortNumeric;
        g.addColumn(col);
    }
    // The label column needs more room than the 70 set in the loop.
    g.setColumnWidth(3, 100);
    // 90 numbers give 90 * 89 / 2 = 4005 pairs, at six rows each 24030 rows.
    g.setRows(kPairs * kStats);
    const QFont bold = ui::programFont(QStringLiteral("Verdana"), 10, true);
    QString labels[kStats];
    for (int i = 0; i < kStats; ++i)
        labels[i] = QString::fromLatin1(kLabels[i]);
    for (int k = 0; k < kPairs; ++k) {
        // The first row of a block, with k from 0: k = 1 gives row 7. The load and the filter
        // count pairs from 1 and reach the same row as kStats * k - 5, here 6 * 2 - 5 = 7.
        const int r = k * kStats + 1;
        // The pair's two numbers stand only in the first row of its block, so only that row gets
        // the bold font in columns 1 and 2.
        g.setCellFont(r, 1, bold);
        g.setCellFont(r, 2, bold);
        for (int i = 0; i < kStats; ++i) {
            g.setCellFont(r + i, 3, bold);
            g.setCellText(r + i, 3, labels[i]);
        }
    }
    m_lstRes->setRedraw(true);
}

// Returns false when the run was stopped or the window is gone, true otherwise, also when there
// was nothing to write. written turns true just before the old grid is thrown away, which tells
// the caller whether the results in the pane still belong to the grid.
bool frmAmbiTerni::CaricaStatisticheAmbi(rt::RunGuard::Run& run, bool& written)
{
    const QPointer<frmAmbiTerni> self(this);
    ui::GridView* view = m_lstRes;
    ui::GridModel& g = *view->grid();
    const int columns = g.columns();
    // The rows of this array give the order of the blocks, counted from 1; the labels were laid
    // out for kPairs blocks, so another count is not written at all.
    const DynArray2<qint32> pairs = m_ai->GetCombinazioniIntegraliArray(90, 2);
    if (!pairs.isDimensioned() || pairs.rowCount() != kPairs)
        return true;

    // Every column shows one state of the archive: the lists of all wheels are loaded before the
    // grid is written, and loaded again when the archive changed meanwhile (the yields of the
    // loads let the draw editor, the archive update or another program write). Until then the
    // grid shows what it showed.
    const Variant da(m_dtpDa->text()), a(m_dtpA->text());
    // Taken once with the dates, before any yield, so a repeated read uses the same settings as
    // the first even if the controls change meanwhile.
    const bool withoutRN = m_chkEscludiRN->isChecked();
    QStringList aliases; // the wheel columns' headers, from column 4
    for (int c = 4; c <= columns - 1; ++c)
        aliases << g.column(c).header;
    std::shared_ptr<cDistanze2> distanze;
    std::vector<bool> loaded;
    bool noDraws = false;
    const bool read = WindowKit::readOneState(run, [&] {
        // No draw at all: the grid keeps its labels only.
        noDraws = m_lotto->GetMaxDateStorico().toText().isEmpty();
        if (noDraws)
            return;
        // A new object for each attempt, so lists from a read that has to be repeated do not mix
        // with the new ones; loaded is cleared for the same reason.
        distanze = std::make_shared<cDistanze2>();
        distanze->setActiveConnection(gConnection);
        distanze->setLoadsEveryWheel(true);
        loaded.clear();
        // One result per wheel column in the order of aliases: entry 0 belongs to column 4.
        for (const QString& alias : aliases)
            loaded.push_back(distanze->LoadDistanze2Ambi(alias, da, a, false));
        distanze->LoadDistanze2AmbiTutte(da, a, withoutRN, false);
    });
    // The window is tested before anything else, since the read may have yielded and let it close.
    // The grid is still untouched at this point.
    if (!self || !read)
        return false;
    // From here on the old contents are lost, so it is set before the grid is rebuilt and stays
    // set if the run stops later.
    written = true;
    ImpostaGrigliaAmbi();
    if (noDraws)
        return true;
    if (!run.yield()) // the emptied grid shows while the first column is worked out
        return false;

    // Writes one pair's block in column c from its list (element 0 the current distance).
    auto writeBlock = [&](int r, int c, cDistanze2::Distanze list, qint32 n1, qint32 n2, qint32 wheel) {
        // A wheel of -1 stands for all wheels together.
        const bool tutte = wheel < 0;
        // The pair did not come out in the period. The placeholders keep the block from looking
        // unloaded and make it fail every ticked filter.
        if (list.empty()) {
            g.setCellValue(r, c, Variant(kNP));
            g.setCellValue(r + 1, c, Variant(tutte ? kX : kNP));
            for (int i = 2; i < kStats; ++i)
                g.setCellValue(r + i, c, Variant(kX));
            return;
        }
        double lo = 0, hi = 0, mean = 0;
        // One outing has no completed distance: no mean, minimum or maximum (shown as 0).
        if (list.size() > 1)
            mean = tutte ? distanze->GetDistanzeAVG2AmbiTutte(n1, n2, lo, hi)
                         : distanze->GetDistanzeAVG2Ambi(n1, n2, Variant(int(wheel)), lo, hi);
        // The forecast is worked out even for a single outing; colpiPrevRuota or colpiPrevTutte
        // then sets it against the current distance for the last row.
        const double estimate = CalcolaDistanzaPrevistaAmbo(*distanze, n1, n2, wheel);
        const qint32 current = list[0];
        // The list has one entry per outing, the current distance included: three entries mean
        // three outings with two completed distances between them.
        g.setCellValue(r, c, Variant(int(list.size())));
        g.setCellValue(r + 1, c, Variant(int(current)));
        g.setCellValue(r + 2, c, Variant(qint64(rt::toInt64(lo))));
        g.setCellValue(r + 3, c, Variant(qint64(rt::toInt64(hi))));
        g.setCellValue(r + 4, c, Variant(meanText(mean)));
        g.setCellValue(r + 5, c, Variant(tutte ? NextDistance::colpiPrevTutte(estimate, current)
                                               : NextDistance::colpiPrevRuota(estimate, current)));
    };

    // Stops one short of the last column: "TUTTE" has its own pass below, with wheel -1.
    for (int c = 4; c <= columns - 1; ++c) {
        // Switched off and on for each column, so finished columns appear one after another
        // instead of all at the end.
        view->setRedraw(false);
        const qint32 wheel = mPrecarica::gRuoteIndex(aliases[c - 4]).toInt();
        // A wheel whose load reported false keeps blank cells, and the next column goes on.
        if (loaded[size_t(c - 4)]) {
            for (int k = 1; k <= kPairs; ++k) {
                const qint32 n1 = pairs(k, 1), n2 = pairs(k, 2);
                // Row of the pair's first statistic: k = 1 gives 1, k = 2 gives 7, k = 4005 gives
                // 24025, whose block ends at the last row, 24030.
                const int r = kStats * k - 5;
                // The pair numbers are the same for every column, so they are written once, along
                // with the first wheel column.
                if (c == 4) {
                    g.setCellValue(r, 1, Variant(int(n1)));
                    g.setCellValue(r, 2, Variant(int(n2)));
                }
                writeBlock(r, c, distanze->GetDistanzeAmbi(n1, n2, wheel), n1, n2, wheel);
                // One yield per pair keeps the window responsive and lets a stop take effect
                // within the column.
                if (!run.yield())
                    return false; // drawing stays off: the run that called switches it back on
            }
        }
        view->setRedraw(true);
    }

    view->setRedraw(false);
    for (int k = 1; k <= kPairs; ++k) {
        const qint32 n1 = pairs(k, 1), n2 = pairs(k, 2);
        // The all-wheels lists come from LoadDistanze2AmbiTutte, which has already left out RN if
        // that was ticked, so nothing is excluded here.
        writeBlock(kStats * k - 5, kColTutte, distanze->GetDistanzeAmbi(n1, n2, -1), n1, n2, -1);
        if (!run.yield())
            return false;
    }
    view->setRedraw(true);
    return true;
}

// Walks the grid column by column and collects each pair whose block passes all ticked filters,
// then writes one report: the pairs found, and per column the distinct numbers they contain. It
// works on the cells as shown, so changed dates have no effect until the next load.
void frmAmbiTerni::filtraRicerche(rt::RunGuard::Run& run)
{
    ui::GridModel& g = *m_lstRes->grid();
    // Labels alone are not enough: the first pair number is blank until a load has written it.
    if (g.rows() < 1 || g.columns() < 2 || g.cellText(1, 1).isEmpty()) {
        mFunctions::MsgInfo(QStringLiteral("Caricare prima le statistiche premendo il bottone 'Carica statistiche ambi'"));
        return;
    }
    m_report.clear();
    m_txtResStat->clear();
    const QPointer<frmAmbiTerni> self(this);
    try {
        const int columns = g.columns();
        // With the tick only the last column, all wheels together, is searched; otherwise the
        // search begins at the first wheel.
        const int first = m_chkTutteLeRuoteOnly->isChecked() ? kColTutte : 4;
        // The ticks are read once, so the whole pass uses one set of filters even though it
        // yields.
        bool active[6];
        for (int f = 0; f < 6; ++f)
            active[f] = m_filters[size_t(f)].check->isChecked();
        // Bounds are read when first needed: an unreadable bound fails at the first numeric cell.
        std::optional<double> lower[6], upper[6];
        auto bound = [&](std::optional<double>& cache, const QLineEdit* box, int f) {
            if (!cache) {
                // A bound without a readable number ends the pass through its error handler.
                const std::optional<double> v = rt::checkedNumber(box->text());
                if (!v)
                    throw RtError::standard(RtError::TypeMismatch);
                // Rounded the same way as the cell value it is compared with; the result is
                // cached, so each box is parsed once per pass.
                cache = f == kDecimalFilter ? *v : rt::roundHalfEven(*v);
            }
            return *cache;
        };
        QString ambi;
        QStringList lunghette;
        for (int c = first; c <= columns; ++c) {
            const QString header = g.column(c).header;
            std::vector<int> numbers;
            for (int k = 1; k <= kPairs; ++k) {
                const int r = kStats * k - 5;
                bool kept = true;
                // Ends at the first filter that fails. With no filter ticked nothing is tested and
                // every pair is kept in every column searched.
                for (int f = 0; f < 6 && kept; ++f) {
                    if (!active[f])
                        continue;
                    const std::optional<double> v = cellNumber(g.cellValue(r + f, c));
                    // A ticked filter rejects a cell without a number, so pairs that never came
                    // out cannot match, however wide the range.
                    if (!v) {
                        kept = false;
                        continue;
                    }
                    const double value = f == kDecimalFilter ? *v : rt::roundHalfEven(*v);
                    const FilterRow& row = m_filters[size_t(f)];
                    // Both limits are included: with 150 and 405, a current distance of 150 or 405
                    // passes and 149 does not. The upper box is read only once a value has reached
                    // the lower bound.
                    kept = bound(lower[f], row.lower, f) <= value && value <= bound(upper[f], row.upper, f);
                }
                if (kept) {
                    // Taken from the first row of the block, the only one that holds the pair.
                    const QString n1 = g.cellText(r, 1), n2 = g.cellText(r, 2);
                    ambi += header + QStringLiteral(": ") + n1 + u',' + n2 + kCrLf;
                    numbers.push_back(n1.toInt());
                    numbers.push_back(n2.toInt());
                }
                // A stopped pass leaves no partial list behind. The window is tested first because
                // the yield may have closed it.
                if (!run.yield()) {
                    if (self)
                        m_txtResStat->clear();
                    return;
                }
            }
            if (!numbers.empty()) {
                // Sorting brings equal numbers together, which unique needs: the pairs 3,15 and
                // 15,40 give 3,15,40. A column without a match adds no line.
                std::sort(numbers.begin(), numbers.end());
                numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
                QStringList items;
                for (int n : numbers)
                    items << QString::number(n);
                lunghette << header + QStringLiteral(": ") + items.join(u',');
            }
        }
        QString report;
        // No pair in any column searched: the pane says so and suggests changing the filters
        // instead of staying empty.
        if (ambi.isEmpty()) {
            report = QStringLiteral("Nessun numero trovato.") + kCrLf + QStringLiteral("Modificare le impostazioni nei filtri!");
        } else {
            report = QStringLiteral("AMBI: ") + kCrLf + ambi + kCrLf + QStringLiteral("LUNGHETTE:") + kCrLf;
            for (const QString& line : lunghette)
                report += line + kCrLf;
        }
        // Appends, but m_report was cleared at the start of the pass, so the pane shows this
        // report alone.
        msgDebug(report, false);
        ui::announce(m_txtResStat, m_txtResStat->toPlainText());
    } catch (const std::exception&) {
        // The exception may arrive after the window has been deleted, and then neither the report
        // nor the pane may be touched.
        if (!self)
            return;
        m_report.clear();
        m_txtResStat->clear();
        QString l = QStringLiteral("frmAmbiTerni.filtraRicerche()");
        mFunctions::LogError(l);
    }
}

// Adds text to the report and shows the report as a whole; m_report is the stored form and the
// pane only a copy with other line ends.
void frmAmbiTerni::msgDebug(const QString& text, bool clearFirst)
{
    mFunctions::TrapVoid(QStringLiteral("fDistanze.msgDebug()"), [&] {
        if (clearFirst)
            m_report.clear();
        m_report += text + kCrLf;
        // The pane shows the lines with its own line ends; the report keeps CR LF.
        QString shown = m_report;
        shown.replace(kCrLf, QStringLiteral("\n"));
        // A new text replaces the undo history anyway; not recording it spares a third of the time.
        m_txtResStat->document()->setUndoRedoEnabled(false);
        m_txtResStat->setPlainText(shown);
        m_txtResStat->document()->setUndoRedoEnabled(true);
        // Leaves the whole report selected, so a copy command takes all of it.
        m_txtResStat->selectAll();
    });
}

// Switches the controls that start or shape a run. The stop button is left out on purpose of the
// run: it has to stay usable while everything else is off.
void frmAmbiTerni::AbilitaComandi(bool enabled)
{
    m_cmdElaboraDati->setenabled(enabled);
    m_picFiltriRows->setEnabled(enabled);
    m_chkEscludiRN->setEnabled(enabled);
    m_chkTutteLeRuoteOnly->setEnabled(enabled);
    m_cmdCercaConFiltro->setenabled(enabled);
    m_cmdReimposta->setenabled(enabled);
}

// Loads the statistics for the typed period and then filters them in the same run, so one stop
// request covers both steps.
void frmAmbiTerni::cmdElaboraDati_Click()
{
    rt::RunGuard::Run run = m_guard.start();
    // Leaves before any control is disabled, so there is nothing to restore when the run is not
    // granted or a date does not pass.
    if (!run || !WindowKit::datesTyped({m_dtpDa, m_dtpA}))
        return;
    const QPointer<frmAmbiTerni> self(this);
    AbilitaComandi(false);
    {
        // The inner block limits the wait cursor to the work itself; it ends before the commands
        // are enabled again.
        FormLook::WaitCursor hourglass;
        bool done = false, written = false;
        try {
            done = CaricaStatisticheAmbi(run, written);
        } catch (const std::exception&) {
            // The window may have been closed during the load, and logging or enabling controls
            // would then use a deleted object.
            if (!self)
                return;
            QString l = QStringLiteral("frmAmbiTerni.CaricaStatisticheAmbi()");
            mFunctions::LogError(l);
        }
        if (!self)
            return;
        // A load stopped while it wrote the grid ends the filter pass at once: the pane stays
        // empty. One that wrote nothing leaves the grid and its pane as they were.
        if (done)
            filtraRicerche(run);
        else if (written) {
            m_report.clear();
            m_txtResStat->clear();
        }
        if (!self)
            return;
        // A load that stopped midway returns with drawing off; without this the grid would stay
        // frozen.
        m_lstRes->setRedraw(true);
    }
    AbilitaComandi(true);
}

// Filters the grid as it stands, with no check of the dates, since the pass does not use them.
void frmAmbiTerni::cmdCercaConFiltro_Click()
{
    rt::RunGuard::Run run = m_guard.start();
    if (!run)
        return;
    const QPointer<frmAmbiTerni> self(this);
    AbilitaComandi(false);
    {
        FormLook::WaitCursor hourglass;
        filtraRicerche(run);
    }
    if (self)
        AbilitaComandi(true);
}

void frmAmbiTerni::cmdReimposta_Click() { ReimpostaFiltri(); }

// Only records the request; the running load or filter pass ends at its next yield.
void frmAmbiTerni::chkStopLoadDist_Click() { m_guard.requestStop(); }

// Puts back the texts and ticks of kFilters for all six rows, at start and on request; a filter
// pass has to be started separately.
void frmAmbiTerni::ReimpostaFiltri()
{
    for (int f = 0; f < 6; ++f) {
        const FilterDesign& d = kFilters[f];
        FilterRow& row = m_filters[size_t(f)];
        row.lower->setText(QString::fromLatin1(d.lowerDefault));
        row.upper->setText(QString::fromLatin1(d.upperDefault));
        row.check->setChecked(d.ticked);
        // setChecked does not send clicked, so the boxes of the row have to be brought in line by
        // hand.
        if (f > 0)
            followTick(f);
    }
}

// The bounds of a filter can be edited only while it is ticked. Their texts are kept, so ticking
// it again brings back the former range.
void frmAmbiTerni::followTick(int filter)
{
    const FilterRow& row = m_filters[size_t(filter)];
    mFuncApp::SetInputEnabled(row.lower, row.check->isChecked());
    mFuncApp::SetInputEnabled(row.upper, row.check->isChecked());
}

void frmAmbiTerni::setDateStart2End() { mFuncApp::SetArchiveRange(m_dtpDa, m_dtpA); }

void frmAmbiTerni::cmbElapsedTime_Click()
{
    // Ignores the combo until setUp has finished, and when no entry is selected.
    if (!m_loaded || m_cmbElapsedTime->currentIndex() < 0)
        return;
    mFuncApp::ApplyPeriodPreset(m_cmbElapsedTime, m_dtpDa, m_dtpA, QStringLiteral("fAmbiTerni.cmbElapsedTime_Click()"));
}

// Fits the panes' contents to their new size: strips keep their height and take the full width,
// and the grid gets what is left. In a pane 600 high with strips of 29 and 40, the grid gets 531.
void frmAmbiTerni::arrangePanes()
{
    const int h = m_picBase1->height();
    const int w = m_picBase1->width();
    m_picHeader->setGeometry(0, 0, w, m_picHeader->height());
    // Heights are held at 0 or more here and below, so a pane smaller than its strips does not
    // yield a negative position or size.
    m_picCmd1->setGeometry(0, std::max(0, h - m_picCmd1->height()), w, m_picCmd1->height());
    m_lstRes->setGeometry(0, m_picHeader->height(), w, std::max(0, h - m_picHeader->height() - m_picCmd1->height()));
    m_picHeaderFiltro->setGeometry(0, 0, m_picFiltri->width(), m_picHeaderFiltro->height());
    m_picHeaderRes->setGeometry(0, 0, m_picRes->width(), m_picHeaderRes->height());
    // The pane keeps the top set in buildControls, just below its header strip, and only its width
    // and height follow.
    const int top = m_txtResStat->y();
    m_txtResStat->setGeometry(0, top, m_picRes->width(), std::max(0, m_picRes->height() - top));
}

// Returns true when the key is to be swallowed. Only key presses are judged, so text set by
// ReimpostaFiltri passes untouched.
bool frmAmbiTerni::keyFiltered(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    const std::optional<short> ascii = ui::typedKeyAscii(static_cast<QKeyEvent*>(e));
    if (!ascii)
        return false; // moves, deletes and the like
    const QChar ch(*ascii);
    // Only the forecast can be negative, with a default range of -25 to 0, so only its two boxes
    // take a minus sign.
    const bool signAllowed = o == m_filters[5].lower || o == m_filters[5].upper;
    if (ch == u'-' && signAllowed)
        return false;
    if (ch == u'.' || ch == u',')
        return true;
    short key = short(ch.unicode());
    // The filter works on the variable itself: a key it sets to 0 is refused.
    mFunctions::NumericKeyFilter(key);
    return key == 0;
}

// Installed on the bound boxes of all filters but the first. Returning true stops the key before
// the box sees it; everything else goes on to QWidget.
bool frmAmbiTerni::eventFilter(QObject* o, QEvent* e)
{
    if (qobject_cast<QLineEdit*>(o) && keyFiltered(o, e))
        return true;
    return QWidget::eventFilter(o, e);
}

namespace AmbiTerniWindows {
// Created without a parent; WA_DeleteOnClose frees it when it is closed.
QWidget* newPairStatsWindow() { return new frmAmbiTerni; }
} // namespace AmbiTerniWindows
