/*
 * Runs the window that lists how many draws have passed since each number last came out, per wheel
 * and over all wheels, and forecasts the next outing in two ways. The upper list shows the current
 * distances; the lower left one adds minimum, maximum, mean and a straight-line forecast; the
 * lower right pane trains a network wheel by wheel. Loads read from the archive into a cDistanze2
 * first and then fill the lists, whose cell texts the classification and the statistical read-out
 * parse again. All long work shares m_guard, and after each yield the run is asked whether it may
 * go on, because the window may have been closed meanwhile.
 */
#include "fDistanze.h"
#include "NextDistance.h"
#include "DistanceNetwork.h"
#include "components/cDistanze2.h"
#include "components/cLotto.h"
#include "controls/Caption.h"
#include "controls/Splitter.h"
#include "controls/TextPane.h"
#include "controls/ctlList.h"
#include "controls/ctlPlot.h"
#include "controls/isButton.h"
#include "core/mFunctions.h"
#include "core/mMain.h"
#include "core/mPrecarica.h"
#include "forecast/cTrainingSet2.h"
#include "forms/DesignArea.h"
#include "forms/FormFactory.h"
#include "forms/FormLook.h"
#include "forms/WindowKit.h"
#include "forms/mDBWindows.h"
#include "forms/mFuncApp.h"
#include "forms/mFunctionsWindows.h"
#include "numeric/cAIFunctions.h"

#include "runtime/Dates.h"
#include "runtime/Numbers.h"
#include "runtime/RtError.h"
#include "runtime/Yield.h"
#include "ui/access/AccessibleNews.h"
#include "ui/look/Fonts.h"
#include "ui/access/TextPlace.h"
#include "ui/look/Twips.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolTip>
#include <cmath>

namespace {

const QString kTitle = QStringLiteral("Distanze e Previsioni I.A.");
const QString kCrLf = QStringLiteral("\r\n");
constexpr int kWheels = 11;
// Columns of the current-distance list (1 is the check column).
constexpr int kColN = 2, kColFirstWheel = 3, kColTutte = 14;
// Columns of the detail list.
constexpr int kCol2N = 2, kCol2Stat = 3, kCol2FirstWheel = 4, kCol2Tutte = 15;

// Both bounds belong to the band. The caption labels its option button and the colour paints both
// that button and the matching cells.
struct Band {
    const char* caption;
    qint32 from, to;
    qint32 colour;
};
// Distances below 9 belong to no band and stay uncoloured. The bands follow one another without
// gaps, so a distance matches at most one.
constexpr Band kBands[5] = {{"9-17", 9, 17, 8454016},
                            {"18-35", 18, 35, 65280},
                            {"36-54", 36, 54, 49152},
                            {"55-74", 55, 74, 65535},
                            {">75", 75, 3000, 255}};

using FormLook::button;
using FormLook::caption;
using FormLook::panel;
using FormLook::setColours;
using FormLook::WaitCursor;

QPlainTextEdit* outputBox(QWidget* host, const char* name)
{
    auto* box = new TextPane(host);
    box->setObjectName(QString::fromLatin1(name));
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return box;
}

// A whole number written in a cell, or nothing ("--", "X", "N.P.").
std::optional<qint64> wholeNumber(const QString& text)
{
    const std::optional<double> v = rt::readStrict(text);
    if (!v || *v != std::floor(*v))
        return std::nullopt;
    return qint64(*v);
}

// Works in hundredths: 17.256 becomes 1725.6, rounds to 1726 and is written as 17,26.
QString twoDecimals(double v) { return rt::numberText(rt::roundHalfEven(v * 100) / 100); }

// Runs a step of a load; a step that fails is skipped and the load goes on with the next one.
template <class Body>
void skipFailure(Body&& body)
{
    try {
        body();
    } catch (const std::exception&) {
    }
}

} // namespace

// Returns the index into kBands, or -1 below the first band: 8 gives -1, 20 gives 1 and 3500 gives
// 4.
int fDistanze::bandOf(qint32 distance)
{
    for (int b = 0; b < 5; ++b)
        if (distance >= kBands[b].from && distance <= kBands[b].to)
            return b;
    // Beyond the last band's bound the list still shows red; only the classification stops at it.
    return distance > kBands[4].to ? 4 : -1;
}

qint32 fDistanze::bandColour(int band) { return band < 0 || band > 4 ? ui::NoColor : kBands[band].colour; }

// Builds the controls, lays the panes out by hand at a provisional size, loads the lists and only
// then opens maximised. The order matters because SetLstRes derives its column widths from the
// list's width at that moment.
fDistanze::fDistanze(QWidget* parent) : QWidget(parent, Qt::Window), m_guard(this)
{
    setObjectName(QStringLiteral("fDistanze"));
    FormLook::showTitleWhenActive(this, kTitle);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kTitle);
    resize(1400, 900);
    buildControls();
    // The list's columns are sized from its width at set-up: lay the panes out first.
    m_picTop->resize(width(), height() / 2);
    m_picDettaglio->resize(width() / 2, height() / 2);
    m_picIA->resize(width() / 2, height() / 2);
    layoutUpper();
    layoutDetail();
    layoutNetwork();
    // While this is false cmbElapsedTime_Click does nothing, so a change of the combo during
    // set-up cannot overwrite the dates put in the boxes by the first load.
    m_loaded = false;
    setUp();
    m_loaded = true;
    // Normal size: the size the panes were first laid out in.
    FormLook::openMaximised(this, 1400 * 15, 900 * 15);
}

fDistanze::~fDistanze() = default;

// Creates the three panes and their controls, connects them, and fixes the tab order. Positions
// inside the small panels are set here once; the panes' larger parts are placed by the layout
// methods, which run again whenever a splitter reports a resize.
void fDistanze::buildControls()
{
    m_Splitter2 = new Splitter(this);
    m_Splitter2->setObjectName(QStringLiteral("Splitter2"));
    m_picTop = panel(m_Splitter2, "picTop", FormLook::kDarkColour);
    m_Splitter1 = new Splitter(m_Splitter2);
    m_Splitter1->setObjectName(QStringLiteral("Splitter1"));
    m_picDettaglio = panel(m_Splitter1, "picDettaglio", FormLook::kDarkColour);
    m_picIA = panel(m_Splitter1, "picIA", FormLook::kDarkColour);

    // Upper pane: period strip, the list, the legend and the classification.
    QWidget* p = m_picTop;
    m_picPeriodo = panel(p, "picPeriodo", FormLook::kStripColour);
    caption(m_picPeriodo, QStringLiteral("lblPeriodo"), QStringLiteral("Cerca distanze nel periodo"))
        ->setGeometry(8, 4, 190, 22);
    m_cmbElapsedTime = new QComboBox(m_picPeriodo);
    m_cmbElapsedTime->setObjectName(QStringLiteral("cmbElapsedTime"));
    m_cmbElapsedTime->setGeometry(200, 4, 140, 22);
    caption(m_picPeriodo, QStringLiteral("lblDal"), QStringLiteral("Dal"))->setGeometry(348, 4, 30, 22);
    m_dtpDa = new QLineEdit(m_picPeriodo);
    m_dtpDa->setObjectName(QStringLiteral("dtpDa"));
    m_dtpDa->setGeometry(380, 4, 90, 22);
    caption(m_picPeriodo, QStringLiteral("lblAl"), QStringLiteral("al"))->setGeometry(476, 4, 22, 22);
    m_dtpA = new QLineEdit(m_picPeriodo);
    m_dtpA->setObjectName(QStringLiteral("dtpA"));
    m_dtpA->setGeometry(500, 4, 90, 22);
    m_chkEscludiRN = new QCheckBox(QStringLiteral("Escludi RN dalle statistiche (Tutte le ruote)"), m_picPeriodo);
    m_chkEscludiRN->setObjectName(QStringLiteral("chkEscludiRN"));
    m_chkEscludiRN->setToolTip(
        QStringLiteral("Se impostato le statistiche a tutte le ruote non terranno conto della ruota nazionale"));
    m_chkEscludiRN->setGeometry(600, 4, 330, 22);
    m_cmdRefreshDistance = button(m_picPeriodo, "cmdRefreshDistance", QStringLiteral("Ricarica distanze"));
    m_cmdRefreshDistance->setGeometry(940, 2, 150, 26);

    m_capDistanze = caption(p, QStringLiteral("lblDistanze"), QStringLiteral("Distanze"));
    m_capClassifica = caption(p, QStringLiteral("lblClassificazione"), QStringLiteral("Classificazione distanze"));
    m_lblcaricamento2 = caption(p, QStringLiteral("lblcaricamento2"), QStringLiteral("CARICAMENTO IN CORSO..."),
                                FormLook::kDarkColour, 16);
    m_lstRes = new ctlList(p);
    m_lstRes->setObjectName(QStringLiteral("lstRes"));
    m_lstRes->setToolTip(QStringLiteral("Premere sull'intestazione delle colonne per ordinare i numeri"));

    m_picLegenda = panel(p, "picLegenda", FormLook::kDarkColour);
    for (int i = 0; i < 5; ++i) {
        auto* o = new QRadioButton(QString::fromLatin1(kBands[i].caption), m_picLegenda);
        o->setObjectName(QStringLiteral("optColor%1").arg(i));
        o->setGeometry(i * 72, 0, 70, 22);
        connect(o, &QRadioButton::clicked, this, [this, i] { optColor_Click(i); });
        m_optColor[size_t(i)] = o;
    }
    WindowKit::optionGroup(m_optColor);
    m_lblNP = caption(m_picLegenda, QStringLiteral("lblNP"), QStringLiteral("N.P."), 0x000000);
    m_lblNP->setToolTip(QStringLiteral("Non pervenuto: mai sortito nel periodo selezionato"));
    m_lblNP->setGeometry(5 * 72, 0, 50, 22);
    // The wheel index runs from 0 here, while the aliases and series used by the loads count from
    // 1. Box w therefore matches list column kColFirstWheel + w.
    for (int w = 0; w < kWheels; ++w) {
        const QString alias = QString::fromLatin1(
            std::array{"BA", "CA", "FI", "GE", "MI", "NA", "PA", "RM", "TO", "VE", "RN"}[size_t(w)]);
        m_capRuota[size_t(w)] = caption(m_picLegenda, QStringLiteral("lbl") + alias, alias);
        m_capRuota[size_t(w)]->setGeometry(0, 28 + w * 25, 32, 22);
        auto* box = new QLineEdit(m_picLegenda);
        box->setObjectName(QStringLiteral("txt") + alias);
        box->setReadOnly(true);
        box->setGeometry(36, 28 + w * 25, 60, 22);
        // The mark at the end of a list cut by the legend's edge; a click on it shows the whole list.
        QAction* more = box->addAction(QIcon(), QLineEdit::TrailingPosition);
        more->setObjectName(QStringLiteral("more") + alias);
        more->setVisible(false);
        connect(more, &QAction::triggered, box,
                [box] { QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), box->toolTip(), box); });
        FormLook::nameFields(m_picLegenda, {{box->objectName(), {m_capRuota[size_t(w)]->objectName()}}});
        m_txtRuota[size_t(w)] = box;
    }

    // Lower left: the detail.
    QWidget* d = m_picDettaglio;
    m_capDettaglio =
        caption(d, QStringLiteral("lblDettaglio"), QStringLiteral("Dettagli distanze / Previsione statistica"));
    m_lblcaricamento1 = caption(d, QStringLiteral("lblcaricamento1"), QStringLiteral("CARICAMENTO IN CORSO..."),
                                FormLook::kDarkColour, 16);
    m_lstRes2 = new ctlList(d);
    m_lstRes2->setObjectName(QStringLiteral("lstRes2"));
    m_picButtons1 = panel(d, "picButtons1", FormLook::kDarkColour);
    m_cmdElaboraDati = button(m_picButtons1, "cmdElaboraDati",
                              QStringLiteral("Carica dettaglio distanze / previsione statistica"));
    m_cmdElaboraDati->setGeometry(4, 4, 380, 28);

    // Lower right: the network panel.
    QWidget* a = m_picIA;
    m_capIA = caption(a, QStringLiteral("lblIA"), QStringLiteral("Previsione distanze I.A."));
    m_picRuote = panel(a, "picRuote", FormLook::kDarkColour);
    m_cmdZozuz = button(m_picRuote, "cmdZozuz", QStringLiteral("ZOZUZ"));
    m_cmdZozuz->setGeometry(0, 0, 150, 24);
    m_chkTutte = new QCheckBox(QStringLiteral("Tutte le ruote"), m_picRuote);
    m_chkTutte->setObjectName(QStringLiteral("chkTutte"));
    m_chkTutte->setGeometry(0, 26, 150, 20);
    m_lstRuote = new QListWidget(m_picRuote);
    m_lstRuote->setObjectName(QStringLiteral("lstRuote"));
    m_lstRuote->setSelectionMode(QAbstractItemView::MultiSelection);
    m_lstRuote->setGeometry(0, 48, 150, 170);
    m_ctlPlotVIZU = new ctlPlot(a);
    m_ctlPlotVIZU->setObjectName(QStringLiteral("ctlPlotVIZU"));
    m_fraCombination = panel(a, "fraCombination", FormLook::kStripColour);
    caption(m_fraCombination, QStringLiteral("lblTrova"), QStringLiteral("Trova numeri per:"))
        ->setGeometry(4, 2, 122, 20);
    const char* bets[5] = {"Estratto", "Ambo", "Terno", "Quaterna", "Cinquina"};
    for (int i = 0; i < 5; ++i) {
        auto* o = new QRadioButton(QString::fromLatin1(bets[i]), m_fraCombination);
        o->setObjectName(QStringLiteral("opt_Combination%1").arg(i));
        o->setGeometry(8, 26 + i * 24, 118, 22);
        // A click reaches the handler, but setChecked from code does not emit clicked. That is why
        // set-up assigns m_betSize itself when it checks the first option.
        connect(o, &QRadioButton::clicked, this, [this, i] { opt_Combination_Click(i); });
        m_optCombination[size_t(i)] = o;
    }
    WindowKit::optionGroup(m_optCombination);
    m_txtResStat = outputBox(a, "txtResStat");
    m_txtResIA = outputBox(a, "txtResIA");
    m_picButtons2 = panel(a, "picButtons2", FormLook::kDarkColour);
    m_cmdElaboraPrevIA = button(m_picButtons2, "cmdElaboraPrevIA", QStringLiteral("Elabora previsioni I.A."));
    m_cmdElaboraPrevIA->setGeometry(4, 4, 200, 28);
    m_cmdAvanzamento = button(m_picButtons2, "cmdAvanzamento", QStringLiteral("Successiva"));
    m_cmdAvanzamento->setGeometry(210, 4, 110, 28);
    m_cmdStop = button(m_picButtons2, "cmdStop", QStringLiteral("Stop"));
    m_cmdStop->setGeometry(326, 4, 110, 28);

    FormLook::nameFields(this, {{"cmbElapsedTime", {"lblPeriodo"}},
                                {"dtpDa", {"lblDal"}},
                                {"dtpA", {"lblAl"}},
                                {"lstRes", {"lblDistanze"}},
                                {"lstRes2", {"lblDettaglio"}},
                                {"lstRuote", {}, "Ruote"},
                                {"txtResStat", {}, "Previsione statistica"},
                                {"txtResIA", {"lblIA"}}});

    connect(m_cmbElapsedTime, qOverload<int>(&QComboBox::activated), this, [this] { cmbElapsedTime_Click(); });
    connect(m_cmdRefreshDistance, &isButton::Click, this, &fDistanze::cmdRefreshDistance_Click);
    connect(m_lstRes, &ctlList::ColumnClick, this, &fDistanze::lstRes_ColumnClick);
    connect(m_cmdElaboraDati, &isButton::Click, this, &fDistanze::cmdElaboraDati_Click);
    connect(m_chkTutte, &QCheckBox::clicked, this, &fDistanze::chkTutte_Click);
    connect(m_lstRuote, &QListWidget::itemSelectionChanged, this, &fDistanze::lstRuote_Click);
    connect(m_cmdZozuz, &isButton::Click, this, &fDistanze::cmdZozuz_Click);
    connect(m_cmdElaboraPrevIA, &isButton::Click, this, &fDistanze::cmdElaboraPrevIA_Click);
    connect(m_cmdAvanzamento, &isButton::Click, this, &fDistanze::cmdAvanzamento_Click);
    connect(m_cmdStop, &isButton::Click, this, &fDistanze::cmdStop_Click);

    QWidget* order[] = {m_cmbElapsedTime, m_dtpDa, m_dtpA, m_chkEscludiRN, m_cmdRefreshDistance, m_lstRes,
                        m_optColor[0], m_optColor[1], m_optColor[2], m_optColor[3], m_optColor[4], m_lstRes2,
                        m_cmdElaboraDati, m_cmdZozuz, m_chkTutte, m_lstRuote, m_optCombination[0],
                        m_optCombination[1], m_optCombination[2], m_optCombination[3], m_optCombination[4],
                        m_txtResStat, m_txtResIA, m_cmdElaboraPrevIA, m_cmdAvanzamento, m_cmdStop};
    // Chains neighbours pairwise, so a control added to the array takes its place in the tab order
    // without another call.
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    // The bars stay at half the height and half the width.
    DesignArea::setUpSplitter(
        m_Splitter2, {.Orientation = 1, .Child1 = QStringLiteral("picTop"), .Child2 = QStringLiteral("Splitter1")},
        std::nullopt);
    DesignArea::setUpSplitter(
        m_Splitter1, {.Child1 = QStringLiteral("picDettaglio"), .Child2 = QStringLiteral("picIA")}, std::nullopt);
    connect(m_Splitter2, &Splitter::Resize, this, &fDistanze::layoutUpper);
    // The inner splitter divides the lower half between the detail and the network pane, so a move
    // of its bar changes both.
    connect(m_Splitter1, &Splitter::Resize, this, [this] {
        layoutDetail();
        layoutNetwork();
    });
    // The period strip up to "Ricarica distanze" and the legend's options beside the list; half
    // the height for the legend's wheels.
    new DesignArea(this, m_Splitter2, 16500, 10950);
}

// Gives the list 62 per cent of the width, at least 300 pixels, and the legend the rest. For a
// width of 1400 the list gets 868, and the legend starts at 876 with 524 pixels. The std::max
// calls keep sizes from going negative in a very small pane.
void fDistanze::layoutUpper()
{
    const int w = m_picTop->width(), h = m_picTop->height();
    const int listW = std::max(300, w * 62 / 100);
    m_picPeriodo->setGeometry(0, 0, w, 30);
    m_capDistanze->setGeometry(0, 32, listW, 20);
    m_capClassifica->setGeometry(listW, 32, std::max(0, w - listW), 20);
    m_lstRes->setGeometry(0, 54, listW, std::max(0, h - 54));
    m_lblcaricamento2->setGeometry(listW / 2 - 170, 54 + std::max(0, h - 54) / 2 - 20, 340, 40);
    // The loading caption lies at the centre of the list but at the bottom of the stacking order,
    // so the list covers it.
    m_lblcaricamento2->lower();
    m_picLegenda->setGeometry(listW + 8, 56, std::max(0, w - listW - 8), std::max(0, h - 56));
    // The room for each box depends on the legend's new width, so the cut marks and widths are
    // worked out again after it has been placed.
    for (QLineEdit* box : m_txtRuota)
        fitLegendBox(box);
}

namespace {

// A list of numbers on lines of fifteen, for a tooltip no wider than a screen.
QString linesOfNumbers(const QString& list)
{
    // Twenty numbers give one line of fifteen and one of five. An empty text splits into a single
    // empty piece and comes back empty, which leaves the box without a tooltip.
    const QStringList numbers = list.split(u',');
    QStringList lines;
    for (qsizetype i = 0; i < numbers.size(); i += 15)
        lines << numbers.mid(i, 15).join(u',');
    return lines.join(QStringLiteral(",\n"));
}

// An ellipsis in the box's text colour.
QIcon moreMark(const QLineEdit* box)
{
    QPixmap mark(16, 16);
    mark.fill(Qt::transparent);
    QPainter p(&mark);
    p.setPen(box->palette().color(QPalette::Text));
    p.setFont(box->font());
    p.drawText(mark.rect(), Qt::AlignCenter, QStringLiteral("\u2026"));
    return QIcon(mark);
}

} // namespace

void fDistanze::fitLegendBox(QLineEdit* box)
{
    // As wide as its numbers, but within the legend: a longer list is cut at the legend's edge,
    // marked so, and read whole in the box's tooltip (or scrolled inside the box).
    const int wanted = box->fontMetrics().horizontalAdvance(box->text()) + ui::twipsToPixels(120);
    const int room = std::max(0, m_picLegenda->width() - box->x());
    box->resize(std::min(wanted, room), box->height());
    box->setToolTip(linesOfNumbers(box->text()));
    // The mark is the first action added to the box in buildControls; another action placed before
    // it would be taken for the mark here.
    QAction* more = box->actions().constFirst();
    if (wanted > room)
        more->setIcon(moreMark(box));
    more->setVisible(wanted > room);
}

void fDistanze::layoutDetail()
{
    const int w = m_picDettaglio->width(), h = m_picDettaglio->height();
    m_capDettaglio->setGeometry(0, 0, w, 20);
    m_picButtons1->setGeometry(0, std::max(20, h - 36), w, 36);
    // The 56 pixels are the 20 of the caption above and the 36 of the button strip below.
    m_lstRes2->setGeometry(0, 20, w, std::max(0, h - 56));
    m_lblcaricamento1->setGeometry(w / 2 - 170, h / 2 - 20, 340, 40);
    m_lblcaricamento1->lower();
}

void fDistanze::layoutNetwork()
{
    const int w = m_picIA->width(), h = m_picIA->height();
    m_capIA->setGeometry(0, 0, w, 20);
    m_picRuote->setGeometry(4, 24, 150, 220);
    // What remains for the plot after the wheels on its left and the options on its right, but at
    // least 100 pixels. A pane 700 wide leaves 700 - 160 - 134 - 8 = 398.
    const int plotW = std::max(100, w - 160 - 134 - 8);
    m_ctlPlotVIZU->setGeometry(160, 24, plotW, 220);
    m_fraCombination->setGeometry(160 + plotW + ui::twipsToPixels(40), 24, 130, 150);
    m_picButtons2->setGeometry(0, std::max(20, h - 36), w, 36);
    const int top = 24 + 220 + ui::twipsToPixels(80);
    // The two report boxes take the height between the plot and the button strip, with 4 pixels of
    // space, and vanish to zero height when the pane is too low.
    const int boxH = std::max(0, h - 36 - top - 4);
    const int boxW = w / 2;
    m_txtResStat->setGeometry(4 + ui::twipsToPixels(10), top, boxW - 8, boxH);
    m_txtResIA->setGeometry(4 + boxW + ui::twipsToPixels(120) - 8, top, boxW - ui::twipsToPixels(120), boxH);
}

// Fills the window for its first showing: styles, period combo, wheels, the lists for the newest
// two years, the first band's classification and the network. It runs inside TrapVoid, so a step
// that throws ends the set-up there and the remaining steps are not done.
void fDistanze::setUp()
{
    mFunctions::TrapVoid(QStringLiteral("fDistanze.Form_Load()"), [&] {
        mFuncApp::SetControls(this);
        mFuncApp::StyleButtons(this);
        setColours(m_chkEscludiRN, FormLook::kStripColour, 0xFFFFFF);
        mFuncApp::FillLongPeriodCombo(m_cmbElapsedTime, false);
        // Selects the entry whose data is 730 days, the same span that loadDistances uses for the
        // opening period.
        m_cmbElapsedTime->setCurrentIndex(m_cmbElapsedTime->findData(730));
        m_chkEscludiRN->setChecked(true);

        m_ai = std::make_shared<cAIFunctions>();
        m_lotto = std::make_shared<cLotto>();
        m_lotto->setActiveConnection(gConnection);
        m_lotto->setStatisticsIsActive(false);
        mDB::CaricaListaRuote(m_lstRuote);

        // The opening load goes through the same guard as the buttons, so a click handled during
        // its yields finds a run already going.
        rt::RunGuard::Run run = m_guard.start();
        // A list that could not be loaded (an empty archive, a refused read) opens empty; an
        // empty archive has no newest date, and the boxes stay empty.
        if (run && !loadLists(run, true) && run.mayGoOn())
            SetLstRes();
        // Must follow the load, since it reads the numbers from the list's cells. It is called
        // directly because checking the option below from code does not raise its click.
        ClassificaDistanze(0);
        m_optColor[0]->setChecked(true);
        // Each option wears its band's colour as the legend of the list; the last one, red, takes
        // white text and the others black.
        for (int i = 0; i < 5; ++i)
            setColours(m_optColor[size_t(i)], kBands[i].colour, i == 4 ? 0xFFFFFF : 0x000000);

        m_betSize = 1;
        m_optCombination[0]->setChecked(true);
        if (!NNTLSTM)
            setNetwork(std::make_unique<DistanceVizuNetwork>());
        SetLstRes2();
    });
}

void fDistanze::setNetwork(std::unique_ptr<DistanceNetwork> network)
{
    // A run holds the network it trains; a new one serves the next run.
    NNTLSTM = std::shared_ptr<DistanceNetwork>(std::move(network));
    connectNetwork();
}

// Has to be repeated for each new network, because the connections belong to the sender object and
// not to the NNTLSTM pointer.
void fDistanze::connectNetwork()
{
    DistanceNetwork* n = NNTLSTM.get();
    connect(n, &DistanceNetwork::ErrorNet, this, &fDistanze::onErrorNet);
    connect(n, &DistanceNetwork::momentum, this, &fDistanze::onMomentum);
    connect(n, &DistanceNetwork::StopTraining, this, &fDistanze::onStopTraining);
}

void fDistanze::cmbElapsedTime_Click()
{
    if (!m_loaded || m_cmbElapsedTime->currentIndex() < 0)
        return;
    mFuncApp::ApplyPeriodPreset(m_cmbElapsedTime, m_dtpDa, m_dtpA, QStringLiteral("fDistanze.cmbElapsedTime_Click()"));
}

// Selecting the wheels from here raises itemSelectionChanged and so calls lstRuote_Click. Both
// handlers pass the same m_syncingWheels flag, which lets them recognise a change that came from
// the other side.
void fDistanze::chkTutte_Click() { WindowKit::selectAllWheels(m_chkTutte, m_lstRuote, m_syncingWheels); }

void fDistanze::lstRuote_Click() { WindowKit::checkAllWheels(m_chkTutte, m_lstRuote, m_syncingWheels); }

void fDistanze::cmdZozuz_Click()
{
    // When the picker returns no group, the present selection of wheels stays.
    if (const std::optional<QString> group = mFuncApp::PickZozuzGroup())
        mFuncApp::LstCheckRuoteByAlias(m_lstRuote, *group);
}

// Turns the option index into how many numbers to look for per wheel: index 0 asks for one, index
// 4 for five. A read-out in progress tests the member as it goes, so a change takes effect at
// once.
void fDistanze::opt_Combination_Click(int index) { m_betSize = index + 1; }

// Covers the two forecast buttons, the wheels and the bet options. Stop and the button for the
// next wheel stay usable, because they are needed exactly while the others are disabled.
void fDistanze::AbilitaComandi(bool enabled)
{
    m_cmdElaboraDati->setenabled(enabled);
    m_cmdElaboraPrevIA->setenabled(enabled);
    m_lstRuote->setEnabled(enabled);
    m_fraCombination->setEnabled(enabled);
}

void fDistanze::msgDebug(const QString& text, bool clear)
{
    mFunctions::TrapVoid(QStringLiteral("fDistanze.msgDebug()"), [&] {
        const QString old = clear ? QString() : m_txtResStat->toPlainText();
        // The whole text is set again for each added line, so callers with many lines join them
        // first, as PrevisioneStatistica does.
        m_txtResStat->setPlainText(old + text + kCrLf);
        m_txtResStat->moveCursor(QTextCursor::End, QTextCursor::KeepAnchor);
    });
}

void fDistanze::msgDebug2(const QString& text, bool clear)
{
    mFunctions::TrapVoid(QStringLiteral("fDistanze.msgDebug2()"), [&] {
        const QString old = clear ? QString() : m_txtResIA->toPlainText();
        m_txtResIA->setPlainText(old + text + kCrLf);
        m_txtResIA->moveCursor(QTextCursor::End, QTextCursor::KeepAnchor);
    });
}

// ---- The lists ----

void fDistanze::SetLstRes()
{
    try {
        m_lstRes->Clear(true);
        const QFont bold = ui::programFont(QStringLiteral("Verdana"), 10, true);
        // Thirteen equal columns less 2 pixels each, at least 10 wide: a list of 868 pixels gives
        // 66.77 - 2, rounded to 65.
        const int width = int(std::lround(double(m_lstRes->width()) / 13.0 - 2));
        QStringList widths;
        for (int i = 0; i < 13; ++i)
            widths << QString::number(std::max(10, width));
        m_lstRes->Clear(true);
        m_lstRes->setHeader(QStringLiteral("N,BA,CA,FI,GE,MI,NA,PA,RM,TO,VE,RN,TUTTE"), widths.join(u','));
        for (int c = 1; c < kColTutte; ++c)
            m_lstRes->setColumnSortType(c, ui::SortNumeric);
        m_lstRes->setNoVerticalGridLines(false);
        m_lstRes->setHeader(true);
        m_lstRes->setCheckList(false);
        m_lstRes->setHeaderButtons(true);
        m_lstRes->AutoFitColumn(kColTutte);
        m_lstRes->setColumnWidth(kColTutte, std::max(10, m_lstRes->ColumnWidth(kColTutte) - 15));
        // Row k is made for number k, and the loads write by that row number. They rebuild the
        // list through this method first, which also undoes a sort by the user.
        for (int k = 1; k <= 90; ++k) {
            m_lstRes->AddRow();
            const ui::GridCell cell = m_lstRes->cell(k, kColN);
            cell.setText(QString::number(k));
            cell.setFont(bold);
        }
    } catch (const std::exception&) {
        QString l = QStringLiteral("fDistanze.SetLstRes()");
        mFunctions::LogError(l);
        // The drawing is switched on again, since a failure after a caller had suspended it would
        // leave the list frozen.
        m_lstRes->setRedraw(true);
    }
}

void fDistanze::SetLstRes2()
{
    mFunctions::TrapVoid(QStringLiteral("fDistanze.SetLstRes2()"), [&] {
        m_lstRes2->Clear(true);
        const QFont bold = ui::programFont(QStringLiteral("Verdana"), 10, true);
        m_lstRes2->setHeader(QStringLiteral("N,STAT.,BA,CA,FI,GE,MI,NA,PA,RM,TO,VE,RN,TUTTE"),
                             QStringLiteral("70,70,70,70,70,70,70,70,70,70,70,70,70,70"));
        m_lstRes2->setNoVerticalGridLines(false);
        m_lstRes2->setHeader(true);
        m_lstRes2->setCheckList(false);
        m_lstRes2->setHeaderButtons(true);
        m_lstRes2->setColumnWidth(kCol2Stat, 100);
        static const char* names[5] = {"D.ATTUALE", "D.MIN", "D.MAX.", "D.AVG", "COLPI PREV."};
        // Five rows per number, with the number written only in the first. The block of number k
        // starts at row 5 * (k - 1) + 1, so number 90 takes rows 446 to 450; the fill and both
        // read-outs depend on this order.
        for (int k = 1; k <= 90; ++k) {
            for (int i = 0; i < 5; ++i) {
                m_lstRes2->AddRow();
                const int r = m_lstRes2->Rows();
                if (i == 0) {
                    m_lstRes2->cell(r, kCol2N).setText(QString::number(k));
                    m_lstRes2->cell(r, kCol2N).setFont(bold);
                }
                m_lstRes2->cell(r, kCol2Stat).setText(QString::fromLatin1(names[i]));
                m_lstRes2->cell(r, kCol2Stat).setFont(bold);
            }
        }
    });
}

// Reads the distances of the eleven wheels and of all wheels together into a new object, and
// returns null when they could not be read. With newestPeriod the period ends at the newest draw
// and goes back 730 days; otherwise it is what the date boxes say.
std::shared_ptr<cDistanze2> fDistanze::loadDistances(rt::RunGuard::Run& run, bool newestPeriod)
{
    // The boxes are read once, before the reading starts, so repeated attempts work with the same
    // choices even if the user edits them meanwhile.
    Variant da(m_dtpDa->text()), a(m_dtpA->text());
    const bool withoutRN = m_chkEscludiRN->isChecked();
    std::shared_ptr<cDistanze2> distanze;
    std::optional<QDate> last;
    const bool read = WindowKit::readOneState(run, [&] {
        // An attempt may follow one that was given up, so its object is dropped first. If this
        // attempt ends early, the pointer is null and the caller sees that nothing was read.
        distanze.reset();
        // The newest draw of the state the distances are read from ends the period.
        if (newestPeriod) {
            const std::optional<QDate> newest = rt::readDate(m_lotto->GetMaxDateStorico().toText());
            // No readable newest date means there is no period to load.
            if (!newest)
                return false;
            last = newest;
            da = Variant(rt::dateText(newest->addDays(-730)));
            a = Variant(rt::dateText(*newest));
        }
        distanze = std::make_shared<cDistanze2>();
        distanze->setActiveConnection(gConnection);
        distanze->setLoadsEveryWheel(true);
        // Each wheel is loaded in its own step, so one that fails does not cost the other wheels
        // or the all-wheels series.
        for (int w = 1; w <= kWheels; ++w)
            skipFailure([&] { distanze->LoadDistanze1(mPrecarica::gRuoteAlias()[size_t(w)], da, a, false); });
        skipFailure([&] { distanze->LoadDistanze1Tutte(da, a, withoutRN, false); });
        return true;
    });
    const bool withLists = read && distanze;
    // The period of the lists read. An opening that could not read them does not open; an archive
    // without draws leaves the boxes as they were.
    if (newestPeriod && withLists && last && run.mayGoOn()) {
        // The boxes are written only after a successful read and with the date that read used, so
        // they name the period the lists really show.
        m_dtpA->setText(rt::dateText(*last));
        m_dtpDa->setText(rt::dateText(last->addDays(-730)));
    }
    return withLists ? distanze : nullptr;
}

// Reads the distances, and only when that worked rebuilds the upper list and fills its wheel
// columns and then its all-wheels column. False means that nothing was read or that the run was
// stopped.
bool fDistanze::loadLists(rt::RunGuard::Run& run, bool newestPeriod)
{
    std::shared_ptr<cDistanze2> distanze;
    {
        WaitCursor hourglass;
        distanze = loadDistances(run, newestPeriod);
        if (!distanze)
            return false; // the list shows what it showed
        SetLstRes();
        // The drawing is suspended after SetLstRes, so the empty list is not shown between the
        // rebuild and the first values.
        m_lstRes->setRedraw(false);
    }
    const bool goOn = LoadDistanze1(run, *distanze) && LoadDistanze1TutteLeRuote(run, *distanze);
    // After a stopped run the list is not touched, because the window may already be going.
    if (goOn)
        m_lstRes->setRedraw(true);
    return goOn;
}

// Writes the current distance of each number on each wheel and colours it by band. An empty series
// means the number did not come out in the period and shows N.P. without a colour.
bool fDistanze::LoadDistanze1(rt::RunGuard::Run& run, const cDistanze2& distanze)
{
    WaitCursor hourglass;
    bool missing = false;
    const bool done = WindowKit::trapRun(run, QStringLiteral("fDistanze.LoadDistanze1()"), [&] {
        for (int w = 1; w <= kWheels; ++w) {
            // One wheel at a time: the window stays alive between them.
            if (!run.yield())
                return;
            for (int k = 1; k <= 90; ++k) {
                const cDistanze2::Distanze series = distanze.GetDistanzeSingleNumber(k, w);
                const ui::GridCell cell = m_lstRes->cell(k, kColFirstWheel + w - 1);
                if (series.empty()) {
                    cell.setText(QStringLiteral("N.P."));
                    missing = true;
                } else {
                    // Element 0 is the distance still running; the completed ones behind it are
                    // not needed in this list.
                    cell.setText(QString::number(series[0]));
                    cell.setBackColor(bandColour(bandOf(series[0])));
                }
            }
        }
    }, [&] { m_lstRes->setRedraw(true); });
    // After a failure: true when it was reported, false when the run was stopped.
    if (!done || !run.mayGoOn())
        return run.mayGoOn();
    if (missing) {
        // The message box stops the load until it is answered, so the finished wheel columns are
        // drawn before it opens.
        m_lstRes->setRedraw(true);
        mFunctions::MsgInfo(QStringLiteral("Attenzione: Il periodo selezionato è troppo breve.") + kCrLf +
                            QStringLiteral("Alcuni numeri risultano mai sortiti (N.P.)") + kCrLf +
                            QStringLiteral("Si consiglia di selezionare un periodo temporale di almeno 5 anni."));
    }
    return run.mayGoOn();
}

// Adds the column for all wheels. It stays uncoloured, and it does not yield, since it writes a
// single column.
bool fDistanze::LoadDistanze1TutteLeRuote(rt::RunGuard::Run& run, const cDistanze2& distanze)
{
    WaitCursor hourglass;
    WindowKit::trapRun(run, QStringLiteral("fDistanze.LoadDistanze1TutteLeRuote()"), [&] {
        for (int k = 1; k <= 90; ++k) {
            const cDistanze2::Distanze series = distanze.GetDistanzeSingleNumber(k, -1);
            m_lstRes->cell(k, kColTutte).setText(series.empty() ? QStringLiteral("N.P.") : QString::number(series[0]));
        }
    });
    return run.mayGoOn();
}

void fDistanze::cmdRefreshDistance_Click()
{
    // The guard is taken before the dates are checked, so a second press while a message is open
    // finds the run in progress.
    rt::RunGuard::Run run = m_guard.start();
    if (!run || !WindowKit::datesTyped({m_dtpDa, m_dtpA}))
        return;
    // The distances read are heard as the list's first row shows them.
    if (loadLists(run) && run.mayGoOn())
        ui::announce(m_lstRes, WindowKit::firstRowShown(m_lstRes));
}

void fDistanze::lstRes_ColumnClick(int lCol)
{
    // A sort during a load would move the rows the load is writing.
    if (m_lstRes->Rows() == 0 || m_guard.isRunning())
        return;
    WindowKit::sortByColumnTag(m_lstRes, lCol);
}

// Fills the detail list: five figures for each number on each wheel and over all wheels, taken
// from one new cDistanze2. It returns false when nothing was read or the run was stopped, and the
// caller tells the two apart with mayGoOn.
bool fDistanze::LoadDistanze1Stat(rt::RunGuard::Run& run)
{
    WaitCursor hourglass;
    const std::shared_ptr<cDistanze2> distanze = loadDistances(run);
    if (!distanze)
        return false; // the detail shows what it showed
    m_lstRes2->setRedraw(false);
    SetLstRes2();
    bool missing = false;
    // Writes the five cells of one number in one column, from row r down: current, minimum,
    // maximum, mean and forecast. A negative wheel selects the series over all wheels.
    auto fill = [&](int k, int col, int wheel, bool coloured) {
        const int r = 5 * (k - 1) + 1;
        const cDistanze2::Distanze series = distanze->GetDistanzeSingleNumber(k, wheel);
        if (series.empty()) {
            m_lstRes2->cell(r, col).setText(QStringLiteral("N.P."));
            // X is not a number, so PrevisioneStatistica passes over these cells.
            for (int i = 1; i <= 4; ++i)
                m_lstRes2->cell(r + i, col).setText(QStringLiteral("X"));
            // Only the single wheels raise the warning; the column for all wheels is filled with
            // coloured set to false.
            if (coloured)
                missing = true;
            return;
        }
        const qint32 current = series[0];
        // The mean call also returns the smallest and largest completed distance through these
        // two, so they are valid only after it.
        double lo = 0, hi = 0;
        double mean = wheel < 0 ? distanze->GetDistanzeAVG1Tutte(k, lo, hi)
                                : distanze->GetDistanzeAVG1(k, Variant(wheel), lo, hi);
        // The library gives -1 when there is no completed distance: shown as 0 like min and max.
        if (mean < 0)
            mean = 0;
        const ui::GridCell cell = m_lstRes2->cell(r, col);
        cell.setText(QString::number(current));
        if (coloured)
            cell.setBackColor(bandColour(bandOf(current)));
        m_lstRes2->cell(r + 1, col).setText(QString::number(qint64(lo)));
        m_lstRes2->cell(r + 2, col).setText(QString::number(qint64(hi)));
        m_lstRes2->cell(r + 3, col).setText(twoDecimals(mean));
        const double estimate = CalcolaDistanzaPrevista(*distanze, k, wheel);
        // One wheel counts the draws left from the current distance, so an estimate of 30 with 25
        // passed shows 5. Over all wheels the difference is taken from the mean instead and keeps
        // two decimals, which is why the read-out treats that column separately.
        m_lstRes2->cell(r + 4, col).setText(wheel < 0 ? NextDistance::colpiPrevTutte(estimate, mean)
                                                      : NextDistance::colpiPrevRuota(estimate, current));
    };
    for (int w = 1; w <= kWheels; ++w) {
        // One wheel at a time: the window stays alive between them.
        if (!run.yield())
            return false;
        for (int k = 1; k <= 90; ++k)
            skipFailure([&] { fill(k, kCol2FirstWheel + w - 1, w, true); });
    }
    for (int k = 1; k <= 90; ++k)
        skipFailure([&] { fill(k, kCol2Tutte, -1, false); });
    m_lstRes2->setRedraw(true);
    if (missing)
        mFunctions::MsgInfo(QStringLiteral("Attenzione: Il periodo selezionato è troppo breve.") + kCrLf +
                            QStringLiteral("Alcuni numeri risultano mai sortiti (N.P.) e le previsioni statistiche "
                                           "potrebbero non essere disponibili.") +
                            kCrLf + QStringLiteral("Si consiglia di selezionare un periodo temporale di almeno 5 anni."));
    return run.mayGoOn();
}

void fDistanze::cmdElaboraDati_Click()
{
    // Loads the detail list and then reads the forecast out of it; the order is fixed, because the
    // read-out parses the cells just written. The commands come back at the end, after a failure,
    // and after a load that read nothing.
    WindowKit::runAction(m_guard, QStringLiteral("fDistanze.cmdElaboraDati_Click()"), [&](rt::RunGuard::Run& run) {
        if (!WindowKit::datesTyped({m_dtpDa, m_dtpA}))
            return;
        AbilitaComandi(false);
        if (!LoadDistanze1Stat(run)) {
            // False can also mean that the window is closing, and then its controls must not be
            // touched.
            if (run.mayGoOn())
                AbilitaComandi(true);
            return;
        }
        // Lets the filled list be painted before the read-out starts, and stops here if the window
        // was closed meanwhile.
        if (!run.yield())
            return;
        PrevisioneStatistica();
        ui::announce(m_txtResStat, m_txtResStat->toPlainText());
        AbilitaComandi(true);
    }, [&] { AbilitaComandi(true); });
}

// ---- Read-outs ----

void fDistanze::PrevisioneStatistica()
{
    // The pane is written once, with every line: a pane rewritten line by line sends a screen
    // reader a burst of news per line, and one that floods drops the result's notification.
    QStringList lines;
    // Collects up to m_betSize numbers for one wheel whose forecast says they are due, from 0
    // draws left down to 100 overdue. Those due now come first, then those one draw late, and
    // within one value the lower number. With two wanted and number 7 at 0, 12 at -1 and 30 at -1,
    // the line reads 7,12. Numbers with a positive forecast are not listed.
    auto scanWheel = [&](int col) {
        const QString head = m_lstRes2->ColumnHeader(col) + QStringLiteral(": ");
        QString result;
        int found = 0;
        for (qint64 v = 0;; --v) {
            for (int n = 1; n <= 90 && found < m_betSize; ++n) {
                const int r = 5 * (n - 1) + 1;
                const std::optional<qint64> value = wholeNumber(m_lstRes2->cell(r + 4, col).text());
                if (value && *value == v) {
                    result += m_lstRes2->cell(r, kCol2N).text() + u',';
                    ++found;
                }
            }
            // The test comes after the scan, so -100 itself is still looked at, and the loop ends
            // early once enough numbers are found.
            if (!(v > -100 && found < m_betSize))
                break;
        }
        result.chop(result.isEmpty() ? 0 : 1);
        // The line is added last, so a wheel that throws halfway leaves no partial line. A wheel
        // without due numbers still gets its heading.
        lines << head + result;
    };
    for (int w = 0; w < kWheels; ++w) {
        try {
            scanWheel(kCol2FirstWheel + w);
        } catch (const std::exception&) {
        }
    }
    try {
        QString result;
        int found = 0;
        // Hundredths: -0,10 down to -2,00.
        for (qint64 v = -10;; --v) {
            for (int n = 1; n <= 90 && found < m_betSize; ++n) {
                const int r = 5 * (n - 1) + 1;
                const std::optional<double> value = rt::readStrict(m_lstRes2->cell(r + 4, kCol2Tutte).text());
                // The cell holds two decimals, so it is compared as whole hundredths: -0,37
                // becomes -37. Comparing the fractions themselves could miss a value through
                // binary rounding.
                if (value && qint64(rt::roundHalfEven(*value * 100)) == v) {
                    result += m_lstRes2->cell(r, kCol2N).text() + u',';
                    ++found;
                }
            }
            if (!(v > -200 && found < m_betSize))
                break;
        }
        result.chop(result.isEmpty() ? 0 : 1);
        lines << QStringLiteral("TUTTE: ") + result;
    } catch (const std::exception&) {
    }
    if (lines.isEmpty())
        m_txtResStat->clear();
    else
        msgDebug(lines.join(kCrLf), true);
}

// Lists, for each wheel, the numbers whose current distance lies in the band. It reads the texts
// of the upper list, so it shows what the list shows; N.P. cells are no whole number and drop out.
void fDistanze::ClassificaDistanze(int band)
{
    if (band < 0 || band > 4)
        return;
    const Band& b = kBands[band];
    for (int w = 0; w < kWheels; ++w) {
        QString text;
        const int col = kColFirstWheel + w;
        // A list that could not be set up may have fewer columns; its wheels then get an empty,
        // hidden box.
        if (m_lstRes->Columns() >= col) {
            for (int r = 1; r <= m_lstRes->Rows(); ++r) {
                const std::optional<qint64> v = wholeNumber(m_lstRes->cell(r, col).text());
                if (v && *v >= b.from && *v <= b.to)
                    text += m_lstRes->cell(r, kColN).text() + u',';
            }
        }
        text.chop(text.isEmpty() ? 0 : 1);
        QLineEdit* box = m_txtRuota[size_t(w)];
        box->setText(text);
        // A list longer than its box shows its first numbers; the rest read on inside the box.
        box->setCursorPosition(0);
        if (text.isEmpty()) {
            box->hide();
        } else {
            // The fit measures the text, so it comes after setText.
            fitLegendBox(box);
            box->show();
        }
    }
}

void fDistanze::optColor_Click(int index) { ClassificaDistanze(index); }

// ---- Network forecast ----

void fDistanze::ResetAILSTMDist()
{
    mFunctions::TrapVoid(QStringLiteral("fDistanze.ResetAILSTMDist()"), [&] {
        // Clears a break left by Stop or by an earlier training before the new one is prepared.
        // The reset comes before the settings, and the caller adds the layer and the examples
        // after them.
        NNTLSTM->setBreak(false);
        NNTLSTM->ResetNN();
        NNTLSTM->setNormalizationType(1);
        NNTLSTM->setValMin(0);
        NNTLSTM->setValMax(0);
        NNTLSTM->setCostTreshold(0.02);
        NNTLSTM->setElementSeparator(QStringLiteral("#"));
        NNTLSTM->setLearningRate(0.01);
        // The network may accept fewer epochs, as DistanceVizuNetwork lowers the limit to its cap
        // when it has one.
        NNTLSTM->setMaxEpoch(10000);
        NNTLSTM->setMaxError(5);
    });
}

// Trains the network from the start on one wheel's distances and returns one forecast per number,
// in the order of numbers. An empty result means that there were too few complete examples or that
// the run ended; the caller must check the run first to tell which.
std::vector<double> fDistanze::PrevisioneDistanzeVIZU(rt::RunGuard::Run& run, const QString& alias,
                                                      const QString& numbers, bool orderAsc)
{
    std::vector<double> outputs;
    WindowKit::trapRun(run, QStringLiteral("fAI2.fDistanze()"), [&] {
        const int n = int(numbers.split(u',').size());
        auto builder = std::make_shared<cTrainingSet2>();
        builder->setActiveConnection(gConnection);
        builder->setTrainingType(1);
        builder->LoadTrainingSetsByTSetsQtDistance(45, numbers, alias, QStringLiteral("01/01/1943"), m_dtpA->text(),
                                                   orderAsc);
        // Reading the examples can take long enough for the window to be closed, so the run is
        // asked before any member is used again.
        if (!run.mayGoOn())
            return;
        ResetAILSTMDist();
        m_ctlPlotVIZU->SetPlotter(qint16(builder->CountTSetTarget()), 0, 100);
        // What the training needs is copied out first, so the builder and all it loaded can be
        // released before the long part begins.
        const QStringList inputs = builder->GetDataInput();
        const QStringList targets = builder->GetDataTarget();
        const QString inputNums = builder->GetInputNums();
        const qint32 countInput = builder->CountTSetInput();
        builder.reset();
        // One input and one output per number: with the list of 1 to 90 the network is 90 wide at
        // both ends, with 2 hidden units between.
        NNTLSTM->AddLayer(n, 2, n, 0, 2, 0, 0);
        const QString sep = NNTLSTM->ElementSeparator();
        int added = 0;
        for (qsizetype i = 0; i < inputs.size() && i < targets.size(); ++i) {
            // An example counts only when both sides split into exactly n values, since the layer
            // has that fixed width.
            if (inputs[i].split(sep).size() == n && targets[i].split(sep).size() == n) {
                NNTLSTM->AddTrainingSet(inputs[i], targets[i], QString());
                ++added;
            }
        }
        // One example short of a value and the period is too short: no training at all.
        if (added == 0 || added != countInput)
            return;
        NNTLSTM->TrainStart();
        // The training emits signals whose handlers yield, so the window can be closed while it
        // runs; m_ai must not be used after that.
        if (!run.mayGoOn())
            return;
        const DynArray<double> values = m_ai->StrToDblArray(inputNums, sep, 0);
        std::vector<double> in;
        // The array has its own lower bound, so the loop starts from lbound; the count test keeps
        // the bounds of an empty array from being used.
        for (qint32 i = values.lbound(); values.count() > 0 && i <= values.ubound(); ++i)
            in.push_back(values(i));
        outputs = NNTLSTM->GetOutputs(in);
    });
    return outputs;
}

void fDistanze::cmdElaboraPrevIA_Click()
{
    // Checked before any message appears, so a press during a running job is silently ignored. The
    // guard is taken only after the questions, and its result is tested again because a message
    // box lets other events through.
    if (m_guard.isRunning())
        return;
    if (mFunctions::ListCountSelected(m_lstRuote) == 0) {
        mFunctions::MsgInfo(QStringLiteral("Selezionare almeno una ruota!"));
        return;
    }
    // The network learns every distance up to the to-date.
    if (!WindowKit::datesTyped({m_dtpA}))
        return;
    rt::RunGuard::Run run = m_guard.start();
    if (!run)
        return;
    // onErrorNet needs the run to see whether the window was closed, but the run is a local of
    // this function. The scope guard is destroyed before the run and clears the pointer, unless
    // the window is already gone.
    m_networkRun = &run;
    auto forget = qScopeGuard([this, alive = QPointer<fDistanze>(this)] {
        if (alive)
            m_networkRun = nullptr;
    });
    WindowKit::trapRun(run, QStringLiteral("fDistanze.cmdElaboraPrevIA_Click()"), [&] {
        AbilitaComandi(false);
        m_stop = false;
        const std::shared_ptr<DistanceNetwork> network = NNTLSTM;
        // The run shares ownership of the network, so it outlives the training even if setNetwork
        // replaces it or the window is deleted meanwhile.
        run.keep(network);
        std::shared_ptr<cDistanze2> distanze;
        const QStringList aliases = mFuncApp::ListSelectedToCsv(m_lstRuote, false, true).split(u',');
        mFuncApp::StBarMessage(QStringLiteral("Addestramento della rete neurale in corso, attendere..."));
        if (!run.yield())
            return;
        QStringList numbers;
        for (int k = 1; k <= 90; ++k)
            numbers << QString::number(k);
        // The numbers go in as 1 to 90 in order, so element i of a forecast belongs to number i +
        // 1.
        const QString numbersText = numbers.join(u',');
        // The result shows one state of the archive: a change noticed at the top of a wheel, or at
        // the end, starts it again from the first wheel. A run that ends without it (a refused
        // read, an archive that kept changing) leaves the report and the plot as they were.
        const QString before = m_txtResIA->toPlainText();
        const ui::TextPlace placeBefore = ui::textPlace(m_txtResIA);
        const ctlPlot::Picture plotBefore = m_ctlPlotVIZU->picture();
        const bool oneState = WindowKit::readOneState(run, [&](const auto& spoiled) {
            // If the archive changed after Stop was pressed, the repeated attempt ends here and
            // the report keeps its lines.
            if (m_stop)
                return;
            m_txtResIA->clear();
            // An object loads each wheel once: every attempt reads with one of its own.
            distanze = std::make_shared<cDistanze2>();
            distanze->setActiveConnection(gConnection);
            for (const QString& alias : aliases) {
                if (spoiled())
                    return;
                if (m_next) {
                    m_next = false;
                    network->setBreak(true);
                }
                distanze->LoadDistanze1(alias, Variant(QStringLiteral("31/12/1940")), Variant(m_dtpA->text()), false);
                // Asked after each long step: the run for a closed window, spoiled for a changed
                // archive. Without it a line could mix two states of the archive.
                if (!run.mayGoOn() || spoiled())
                    return;
                const std::vector<double> prediction = PrevisioneDistanzeVIZU(run, alias, numbersText, false);
                // A wheel whose examples could not be read is no short period.
                if (!run.mayGoOn() || spoiled())
                    return;
                QString line;
                if (prediction.empty()) {
                    line = QStringLiteral("PERIODO TROPPO BREVE,");
                } else {
                    const int wheel = mPrecarica::gRuoteIndex(alias).toInt();
                    int found = 0;
                    // Takes the numbers nearest to due first: k is the forecast minus the current
                    // distance, rounded, and goes down from 0. A forecast of 41.6 against a
                    // current distance of 43 gives -1.4 and is found at k = -1. The search ends as
                    // soon as m_betSize numbers are found.
                    for (qint64 k = 0;; --k) {
                        for (size_t i = 0; i < prediction.size(); ++i) {
                            const cDistanze2::Distanze series = distanze->GetDistanzeSingleNumber(int(i) + 1, wheel);
                            if (!series.empty() && qint64(rt::roundHalfEven(prediction[i] - series[0])) == k) {
                                line += QString::number(i + 1) + u',';
                                ++found;
                            }
                            // Yields after each number so that the window and its Stop button keep
                            // responding; when the run was stopped, nothing more is touched.
                            if (!run.yield())
                                return;
                            if (found >= m_betSize)
                                break;
                        }
                        if (found >= m_betSize)
                            break;
                        // Nothing due within 200 draws: the run ends here, without a line.
                        if (k <= -200)
                            return;
                    }
                }
                // Both kinds of line end in a comma here, so one character is cut without a test.
                line.chop(1);
                msgDebug2(alias + QStringLiteral(": ") + line, false);
                // The test comes after the line is written, so Stop keeps the wheel in progress
                // and the ones before it, and leaves out the rest.
                if (m_stop)
                    return;
                if (!run.yield())
                    return;
            }
        }, [&] {
            m_txtResIA->setPlainText(before);
            ui::setTextPlace(m_txtResIA, placeBefore);
            m_ctlPlotVIZU->showPicture(plotBefore);
        });
        if (!oneState) {
            // The commands are enabled again when the read was given up but the window is still
            // there; after a close they are left alone.
            if (run.mayGoOn())
                AbilitaComandi(true);
            return;
        }
        AbilitaComandi(true);
        // Each wheel's forecast, as the report gives it.
        ui::announce(m_txtResIA, m_txtResIA->toPlainText().trimmed());
    }, [&] { AbilitaComandi(true); });
}

// Two flags are needed: the break ends the training in progress, and m_stop ends the loop over the
// wheels in cmdElaboraPrevIA_Click.
void fDistanze::cmdStop_Click()
{
    rt::yieldToEventLoop();
    NNTLSTM->setBreak(true);
    m_stop = true;
    mFuncApp::StBarMessage(QString());
}

// Ends the training of the present wheel but leaves m_stop alone, so the loop writes that wheel's
// line and goes on to the next one.
void fDistanze::cmdAvanzamento_Click()
{
    rt::yieldToEventLoop();
    m_next = true;
    NNTLSTM->setBreak(true);
    mFuncApp::StBarMessage(QString());
}

// Runs inside the training call, on each error report of the network. It draws the errors, and it
// is also the place where a close of the window reaches the training loop.
void fDistanze::onErrorNet(double dErr, const QList<double>& dErrTSet, int lEpochCounter)
{
    m_ctlPlotVIZU->PlotTrainingSetErr(dErr, std::vector<double>(dErrTSet.begin(), dErrTSet.end()), lEpochCounter);
    // Closing the window stops the training at its next epoch.
    if (m_networkRun && !m_networkRun->mayGoOn())
        NNTLSTM->setBreak(true);
}

// The network's momentum signal ends the training just as a press of Stop does, but the remaining
// wheels still follow.
void fDistanze::onMomentum() { NNTLSTM->setBreak(true); }

// The success flag is not used; an error text alone decides whether a message is shown. The yield
// lets waiting events be handled before the training call returns.
void fDistanze::onStopTraining(bool, const QString& errDescription)
{
    if (!errDescription.isEmpty())
        mFunctions::MsgError(errDescription);
    rt::yieldToEventLoop();
}

namespace AnalysisWindows {
// Created without a parent and set to delete itself on close, so the caller must not delete it and
// should not keep the pointer past the closing.
QWidget* newDistancesWindow() { return new fDistanze; }
} // namespace AnalysisWindows
