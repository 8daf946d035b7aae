/*
 * Builds and runs a window that puts one of four archive analyses into a grid and lists the grid's
 * ranked cells beside it. The constructor makes the controls, sets the dates and the default
 * analysis, then queues the first load on the event loop. Loads go through caricaDati, which takes
 * the run guard, has the grid read its numbers and then fills the list from the grid's top-ten
 * entries. The shared m_kind, set by the option buttons, decides which analysis the grid runs,
 * whether the dates matter and how the list is headed.
 */
#include "fFrequenza.h"
#include "ctlFrequenze.h"
#include "controls/Caption.h"
#include "controls/Splitter.h"
#include "controls/ctlList.h"
#include "controls/isButton.h"
#include "core/SysParam.h"
#include "core/mFSO.h"
#include "core/mFunctions.h"
#include "core/mMain.h"
#include "forms/DesignArea.h"
#include "forms/FormLook.h"
#include "forms/ProgramPictures.h"
#include "forms/WindowKit.h"
#include "forms/mFuncApp.h"
#include "forms/mFunctionsWindows.h"

#include "runtime/Dates.h"
#include "runtime/Numbers.h"
#include "runtime/RtError.h"
#include "ui/access/AccessibleNews.h"
#include "ui/look/Fonts.h"
#include "ui/look/Picture.h"
#include "ui/look/Twips.h"
#include "ui/desktop/EscapeKey.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <functional>
#include <optional>

namespace {

using FormLook::px;
using FormLook::panel;
using FormLook::twipRect;

constexpr ui::Color kLabelColour = 11967557; // &HB69C45
constexpr ui::Color kCommandStripColour = 0x54B3EB;
constexpr int kStripHeight = 660;            // twips

// A single-precision value as the system writes it: up to 7 significant digits, decimal comma.
QString singleText(float v) { return QString::number(double(v), 'g', 7).replace(u'.', u','); }

} // namespace

fFrequenza::fFrequenza(QWidget* parent) : QWidget(parent, Qt::Window), m_guard(this)
{
    setObjectName(QStringLiteral("fFrequenza"));
    FormLook::showTitleWhenActive(this, QStringLiteral("Frequenza"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Frequenza"));
    buildControls();
    setSplitter();
    // The window sees the keys before its controls.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // While this is false, cmbElapsedTime_Click returns at once and Splitter1_Resize does not fit
    // the list's value column, so neither acts on controls that are still being set up.
    m_loaded = false;
    setParam();
    m_loaded = true;
    // Choosing an entry from code does not emit activated, so the handler is called by hand on the
    // next line. The entries must already exist: setParam fills them, then leaves the combo
    // without a selection.
    m_cmbElapsedTime->setCurrentIndex(8);
    cmbElapsedTime_Click();
    // Normal size: the command pane, the bar and twelve grid columns of 60 pixels.
    FormLook::openMaximised(this, 2500 + 100 + 12 * 900, 7260);
    // The first load runs once the window is registered and shown: its yields must not meet a
    // window still being made.
    m_firstLoadQueued = true;
    // With the window as context object, Qt drops the queued call if the window is destroyed
    // first. The flag set just before keeps loadRunning() true through the wait; caricaDati's
    // guard takes over when the call runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_firstLoadQueued = false;
            caricaDati();
        },
        Qt::QueuedConnection);
}

fFrequenza::~fFrequenza() = default;

void fFrequenza::buildControls()
{
    m_Splitter1 = new Splitter(this);
    m_Splitter1->setObjectName(QStringLiteral("Splitter1"));

    m_picCmd = panel(m_Splitter1, "picCmd", 0x000000);
    m_picFrequenza = new QWidget(m_Splitter1);
    m_picFrequenza->setObjectName(QStringLiteral("picFrequenza"));
    m_ctlFrequenze = new ctlFrequenze(m_picFrequenza);
    m_ctlFrequenze->setObjectName(QStringLiteral("ctlFrequenze"));

    m_picFilter = panel(m_picCmd, "picFilter", FormLook::kStripColour);
    m_picFilter->setGeometry(twipRect(0, 0, 2500, 1590));
    m_capDal = FormLook::caption(m_picFilter, "capDal", QStringLiteral("Dal"), kLabelColour);
    m_capDal->setGeometry(twipRect(60, 60, 660, 315));
    m_dtpDa = new QLineEdit(m_picFilter);
    m_dtpDa->setObjectName(QStringLiteral("dtpDa"));
    m_dtpDa->setGeometry(twipRect(780, 60, 1380, 315));
    m_capAl = FormLook::caption(m_picFilter, "capAl", QStringLiteral("Al"), kLabelColour);
    m_capAl->setGeometry(twipRect(60, 435, 660, 315));
    m_dtpA = new QLineEdit(m_picFilter);
    m_dtpA->setObjectName(QStringLiteral("dtpA"));
    m_dtpA->setGeometry(twipRect(780, 435, 1380, 315));
    m_capPeriodo = FormLook::caption(m_picFilter, "capPeriodo", QStringLiteral("Nel periodo"), kLabelColour);
    m_capPeriodo->setGeometry(twipRect(60, 810, 2100, 315));
    m_cmbElapsedTime = new QComboBox(m_picFilter);
    m_cmbElapsedTime->setObjectName(QStringLiteral("cmbElapsedTime"));
    m_cmbElapsedTime->setEditable(false);
    m_cmbElapsedTime->setGeometry(twipRect(60, 1185, 2100, 345));

    m_PicFrq = panel(m_picCmd, "PicFrq", FormLook::kStripColour);
    m_PicFrq->setGeometry(twipRect(0, 1650, 2500, 1740));
    m_Caption1 = FormLook::caption(m_PicFrq, "Caption1", QStringLiteral("Ricerca"), kLabelColour);
    m_Caption1->setGeometry(twipRect(60, 60, 2100, 315));
    const char* options[4] = {"I più frequenti", "Frequenza media", "I più ritardatari", "Tabellone analitico"};
    // The loop index is the option's identity: it goes to optFrqFilter_Click, which derives m_kind
    // from it, so reordering the texts would change which analysis each one starts. The last
    // button starts at 435 + 3 * 315 = 1380 twips and ends at 1680, inside the panel's 1740.
    for (int i = 0; i < 4; ++i) {
        auto* o = new QRadioButton(QString::fromUtf8(options[i]), m_PicFrq);
        o->setObjectName(QStringLiteral("optFrqFilter%1").arg(i));
        o->setGeometry(twipRect(60, 435 + i * 315, 2280, 300));
        connect(o, &QRadioButton::clicked, this, [this, i] { optFrqFilter_Click(i); });
        m_optFrqFilter[size_t(i)] = o;
    }
    WindowKit::optionGroup(m_optFrqFilter);

    m_lstTopTen = new ctlList(m_picCmd);
    m_lstTopTen->setObjectName(QStringLiteral("lstTopTen"));
    // The height is only a starting value; Splitter1_Resize stretches the list down to the button
    // strip. The top lies 60 twips below the options panel, which ends at 1650 + 1740 = 3390.
    m_lstTopTen->setGeometry(twipRect(60, 3450, 2380, 3000));

    m_piccmd1 = panel(m_picCmd, "piccmd1", kCommandStripColour);
    m_piccmd1->setGeometry(twipRect(0, 6600, 2500, kStripHeight));
    isButton::Design run;
    run.Caption = QStringLiteral("Elabora");
    run.Font = ui::programFont(QStringLiteral("Verdana"), 8.25);
    m_cmdCercaNumeri = new isButton(run, m_piccmd1, QStringLiteral("cmdCercaNumeri"));
    m_cmdCercaNumeri->setGeometry(twipRect(60, 105, 1560, 450));
    m_cmdHelp = FormLook::iconButton(m_piccmd1, "cmdHelp", ProgramPictures::Kind::Help, twipRect(1740, 105, 450, 450));

    FormLook::nameFields(this, {{"dtpDa", {"capDal"}},
                                {"dtpA", {"capAl"}},
                                {"cmbElapsedTime", {"capPeriodo"}},
                                {"lstTopTen", {"Caption1"}},
                                {"ctlFrequenze", {}, "Frequenze"}});

    connect(m_cmbElapsedTime, qOverload<int>(&QComboBox::activated), this, [this] { cmbElapsedTime_Click(); });
    connect(m_cmdCercaNumeri, &isButton::Click, this, &fFrequenza::cmdCercaNumeri_Click);
    connect(m_cmdHelp, &isButton::Click, this, &fFrequenza::cmdHelp_Click);
    connect(m_lstTopTen, &ctlList::ColumnClick, this, &fFrequenza::lstTopTen_ColumnClick);
    connect(m_Splitter1, &Splitter::Resize, this, &fFrequenza::Splitter1_Resize);
    // The command pane down to its button strip, and a grid wide enough to lay out its columns.
    new DesignArea(this, m_Splitter1, 2500 + 100 + 3000, 6600 + kStripHeight);

    // Tab order: the filter, the analyses, the button, then the results.
    QWidget* order[] = {m_dtpDa, m_dtpA, m_cmbElapsedTime, m_optFrqFilter[0], m_optFrqFilter[1],
                        m_optFrqFilter[2], m_optFrqFilter[3], m_cmdCercaNumeri, m_cmdHelp, m_lstTopTen,
                        m_ctlFrequenze};
    // Each call places one control after its predecessor, so the chain has to be built from front
    // to back.
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void fFrequenza::setSplitter()
{
    // The design's stored settings, then the settings of creation (each one that fails is skipped).
    m_Splitter1->readProperties(Splitter::Design{.SplitterColor = qint32(FormLook::kBarColour),
                                                 .Maintain = 0,
                                                 .Child1 = QStringLiteral("picCmd"),
                                                 .Child2 = QStringLiteral("picFrequenza"),
                                                 .LiveUpdate = false}
                                    .stored());
    const std::function<void()> steps[] = {
        [this] { m_Splitter1->setMaxSizeAppliesTo(0); }, [this] { m_Splitter1->setMinSize1(0); },
        [this] { m_Splitter1->setMinSize2(0); },         [this] { m_Splitter1->setSplitterSize(100); },
        [this] { m_Splitter1->setSplitterPos(2500); },
    };
    // The try sits inside the loop so that a throw ends one step only. Around the whole loop, a
    // refused minimum size would also leave the bar's width and position unset.
    for (const auto& step : steps) {
        try {
            step();
        } catch (const std::exception&) {
        }
    }
}

void fFrequenza::setParam()
{
    mFuncApp::SetControls(this);
    mFuncApp::StyleButtons(this);
    setDateStart2End();
    // The buttons are connected to clicked, which setChecked does not emit, so the handler must be
    // called as well for m_kind, the date filter and the list to match the checked button.
    m_optFrqFilter[2]->setChecked(true);
    optFrqFilter_Click(2);
    mFuncApp::FillPeriodCombo(m_cmbElapsedTime);
    m_cmbElapsedTime->setCurrentIndex(-1);
    m_ctlFrequenze->setActiveConnection(gConnection);
}

void fFrequenza::setDateStart2End()
{
    Variant first, last;
    try {
        mMain::GetStoricoDateRange(first, last);
    } catch (const std::exception&) {
        // Both ends are reset together, so a throw after the first was filled cannot put half a
        // range into the boxes.
        first = Variant();
        last = Variant();
    }
    m_dtpDa->setText(first.toText());
    m_dtpA->setText(last.toText());
}

void fFrequenza::optFrqFilter_Click(int index)
{
    // The kinds count from 1 and the buttons from 0. Index 3, the board, gives kind 4, disables
    // the date filter and hides the list; the others enable and show them. Nothing is loaded here:
    // the grid keeps its former result until the next search.
    m_kind = index + 1;
    enableDateFilter(index <= 2);
    m_lstTopTen->setVisible(index <= 2);
}

void fFrequenza::enableDateFilter(bool on)
{
    m_capDal->setenabled(on);
    m_capAl->setenabled(on);
    m_capPeriodo->setenabled(on);
    m_dtpDa->setEnabled(on);
    m_dtpA->setEnabled(on);
    m_cmbElapsedTime->setEnabled(on);
    // Enabling a parent in Qt does not re-enable a child that was disabled on its own, so the
    // boxes and the panel are switched together.
    m_picFilter->setEnabled(on);
}

void fFrequenza::cmbElapsedTime_Click()
{
    if (!m_loaded || m_cmbElapsedTime->currentIndex() < 0)
        return;
    // One readable date is enough to go on; the preset is skipped only when neither box holds one.
    if (!rt::readDate(m_dtpDa->text()) && !rt::readDate(m_dtpA->text()))
        return;
    mFuncApp::ApplyPeriodPreset(m_cmbElapsedTime, m_dtpDa, m_dtpA, QStringLiteral("fFrequenza.cmbElapsedTime_Click()"));
}

void fFrequenza::cmdCercaNumeri_Click()
{
    // The board reads no period; the other analyses would show an empty one for a text that is
    // no date.
    if (m_kind == frqTabellone || WindowKit::datesTyped({m_dtpDa, m_dtpA}))
        caricaDati();
}

void fFrequenza::cmdHelp_Click() { mFSO::shellhelp(QStringLiteral("frequenza")); }

void fFrequenza::caricaDati()
{
    // The search button, the Enter key and the queued first load all arrive here. A request made
    // during a running load is dropped, not kept for later.
    rt::RunGuard::Run run = m_guard.start();
    if (!run)
        return;
    // The status line is emptied however the load ends; it belongs to the main window.
    struct StatusClear {
        // Declared after the guard test, so a dropped request does not wipe the message of the
        // load still running. Being declared after run, it is also destroyed first, and the line
        // is emptied before the run ends.
        ~StatusClear() { mFuncApp::StBarMessage(QString()); }
    } statusClear;
    WindowKit::trapRun(run, QStringLiteral("frmFrequenza.caricaDati()"), [&] {
        mFuncApp::StBarMessage(QStringLiteral("Elaborazione in corso...Attendere..."), QStringLiteral("refresh"));
        // The kind must reach the grid before ShowNumbers, which is given only the dates and the
        // run.
        m_ctlFrequenze->setfiltroRicerca(m_kind);
        // The grid is emptied once its numbers are read: a load that reads nothing (a refused
        // read) leaves it and the top ten as they were.
        if (!m_ctlFrequenze->ShowNumbers(m_dtpDa->text(), m_dtpA->text(), &run) || !run.mayGoOn())
            return;
        // The run is asked again after the read because the read can let events through, and the
        // window may have been closed in the meantime. From here on the old list can be replaced.
        m_lstTopTen->Clear(true);
        caricaTopTen();
        ui::announce(m_lstTopTen, WindowKit::firstRowShown(m_lstTopTen));
    });
}

void fFrequenza::caricaTopTen()
{
    m_lstTopTen->setRedraw(false);
    m_lstTopTen->setCheckList(false);
    // Any kind other than the first two gets the lateness heading. That includes the board, whose
    // list is hidden.
    const QString value = m_kind == frqFrequenti ? QStringLiteral("SORT.")
                          : m_kind == frqMedia   ? QStringLiteral("FREQ.")
                                                 : QStringLiteral("RIT.");
    // The three columns share the width equally, less 7 pixels each: a list 300 pixels wide gives
    // 100 - 7 = 93. The cells below are written to columns 2 to 4, so the value column is number 2
    // throughout.
    const int w = rt::toInt32(double(m_lstTopTen->width()) / 3 - 7);
    m_lstTopTen->setHeader(value + QStringLiteral(",RUOTA,NUMERO"), QStringLiteral("%1,%1,%1").arg(w));
    const std::optional<QStringList>& entries = m_ctlFrequenze->GetTopTenList();
    // No list at all differs from an empty one: without a list the rows are cleared and the method
    // ends here, while an empty list runs on to the sort, which returns at once for zero rows.
    if (!entries) {
        m_lstTopTen->setRows(0);
        m_lstTopTen->setRedraw(true);
        return;
    }
    // An entry is one text of named fields parted by this sign: classifica is the rank, valore the
    // value, numero the number and ruota the wheel.
    const QString sep = QStringLiteral("#");
    for (const QString& entry : *entries) {
        const int rank = rt::toInt32(rt::leadingNumber(mFunctions::FindStrID(entry, QStringLiteral("classifica"), sep)));
        const float v = float(rt::strictNumber(mFunctions::FindStrID(entry, QStringLiteral("valore"), sep)));
        const int number = rt::toInt32(rt::leadingNumber(mFunctions::FindStrID(entry, QStringLiteral("numero"), sep)));
        const QString wheel = mFunctions::FindStrID(entry, QStringLiteral("ruota"), sep);
        // The rank indexes the colour tables directly, so it is checked before a row is added. The
        // error leaves the method and ends up in the trapRun call of caricaDati.
        if (rank < 1 || rank > 10)
            throw RtError::standard(RtError::SubscriptOutOfRange);
        m_lstTopTen->AddRow();
        // Rows count from 1, so after AddRow the row count is also the index of the new row.
        const int r = m_lstTopTen->Rows();
        m_lstTopTen->cell(r, 2).setText(singleText(v));
        m_lstTopTen->cell(r, 3).setText(wheel);
        m_lstTopTen->cell(r, 4).setText(QString::number(number));
        m_lstTopTen->cell(r, 2).setBackColor(SysParam.BgFavorevole[size_t(rank)]);
        m_lstTopTen->cell(r, 2).setForeColor(SysParam.FntFavorevole[size_t(rank)]);
    }
    // The tag is set so that the handler called next takes its descending branch: the list opens
    // with the highest value on top, and the user's first click on the heading then sorts
    // ascending.
    m_lstTopTen->setColumnTag(2, QStringLiteral("DESC"));
    lstTopTen_ColumnClick(2);
    m_lstTopTen->AutoFitColumn(2);
    m_lstTopTen->setRedraw(true);
}

void fFrequenza::lstTopTen_ColumnClick(int lCol)
{
    if (lCol != 2 || m_lstTopTen->Rows() == 0)
        return;
    ui::GridSortObject& sort = m_lstTopTen->SortObject();
    sort.Clear();
    int order = ui::SortAscending;
    // The tag holds the direction of the coming sort and is flipped each time: empty sorts
    // ascending and leaves DESC, while DESC sorts descending and leaves it empty. Clicks on the
    // value column therefore alternate.
    if (m_lstTopTen->ColumnTag(2).isEmpty()) {
        m_lstTopTen->setColumnTag(2, QStringLiteral("DESC"));
    } else {
        order = ui::SortDescending;
        m_lstTopTen->setColumnTag(2, QString());
    }
    sort.AddColumn(2, order, m_kind == frqMedia ? ui::SortText : ui::SortNumeric);
    {
        FormLook::WaitCursor hourglass;
        m_lstTopTen->Sort();
    }
    m_lstTopTen->setCellSelected(1, 1);
}

void fFrequenza::Splitter1_Resize()
{
    try {
        // The grid is fitted first, so it follows the splitter even when the command pane is too
        // low and the method returns early.
        m_ctlFrequenze->setGeometry(m_picFrequenza->contentsRect());
        // The list gets what lies between its top and the strip, less a margin, reckoned in twips.
        // At 15 twips a pixel, a pane of 600 pixels gives 9000 - 3450 - 660 - 150 = 4740 twips, or
        // 316 pixels.
        const int height = ui::pixelsToTwips(m_picCmd->height()) - ui::pixelsToTwips(m_lstTopTen->y()) -
                           ui::pixelsToTwips(m_piccmd1->height()) - 150;
        // In a pane this low, the list, the strip and both panels keep their last geometry.
        if (height < 50)
            return;
        const int inner = m_picCmd->contentsRect().width();
        // Taking off the control's own left offset makes its right edge meet the pane's inner
        // edge; the two panels below are widened in the same way.
        m_lstTopTen->resize(inner - m_lstTopTen->x(), px(height));
        // The strip spans the pane (the window's width, as far as the pane shows it).
        m_piccmd1->setGeometry(0, m_picCmd->height() - m_piccmd1->height(), m_picCmd->width(), m_piccmd1->height());
        m_PicFrq->resize(inner - m_PicFrq->x(), m_PicFrq->height());
        m_picFilter->resize(inner - m_picFilter->x(), m_picFilter->height());
        // Before the first load the list has no value column to fit (a skipped step).
        if (m_loaded && m_lstTopTen->Columns() >= 2)
            m_lstTopTen->AutoFitColumn(2);
    } catch (const std::exception&) {
    }
}

bool fFrequenza::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Returning true consumes the key, so Enter starts a search from whichever control has the
        // focus and never reaches that control.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cmdCercaNumeri_Click();
            return true;
        }
        if (ui::escapeForWindow(e)) {
            // The window deletes itself on close, but Qt defers that deletion to the event loop,
            // so the object is still valid while this filter returns.
            close();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void fFrequenza::closeEvent(QCloseEvent* e)
{
    // The base handler runs first so that isAccepted gives the final answer. The title line is
    // emptied only for an accepted close with no load running.
    QWidget::closeEvent(e);
    if (e->isAccepted() && !m_guard.isRunning())
        FormLook::setTitleLine(QString());
}

namespace FrequencyWindows {
// The window has no parent and deletes itself once closed, so the caller must not delete it after
// that or keep using a plain pointer to it.
QWidget* newFrequencyWindow() { return new fFrequenza; }
} // namespace FrequencyWindows
