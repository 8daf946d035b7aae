/*
 * Shows one analysis of the archive in a grid with one heading column and eleven wheel columns.
 * The host sets the connection and the kind, then calls ShowNumbers, which sends kinds 1 to 3 to
 * loadRanked and kind 4 to caricaTabellone. Both read their figures first, then clear the grid and
 * fill it, so a failed read leaves the old picture in place. Redrawing is suspended during a fill
 * and the host's own switch is remembered in m_redraw. Because loads yield to the event loop,
 * isLoading keeps header clicks from sorting rows that are being written.
 */
#include "ctlFrequenze.h"
#include "components/cFrequenza.h"
#include "components/cTabAnalytics.h"
#include "core/mFunctions.h"
#include "core/mPrecarica.h"
#include "core/SysParam.h"
#include "forms/FormLook.h"
#include "forms/ProgramPictures.h"
#include "forms/WindowKit.h"

#include "runtime/Numbers.h"
#include "runtime/Variant.h"
#include "ui/look/Fonts.h"
#include "ui/widgets/GridView.h"
#include "ui/look/ImageList.h"
#include "ui/look/Twips.h"

#include <QApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <array>

namespace {

// The headings in wheel order: wheel w, counted from 1, stands in grid column w + 1, because
// column 1 holds the number or the lateness.
const char* const kWheels[11] = {"BA", "CA", "FI", "GE", "MI", "NA", "PA", "RM", "TO", "VE", "RN"};
constexpr qint32 kFirstColumnBack = 13871465; // &HD3A969
constexpr qint32 kBoardLoadedBack = 12030741; // &HB79315
constexpr qint32 kWhite = 0xFFFFFF;
constexpr int kPictureUp = 0;
constexpr int kPictureDown = 1;
constexpr int kPictureFlag = 3;

void logError(const char* label)
{
    QString l = QString::fromLatin1(label);
    mFunctions::LogError(l);
}

// A percentage as the cell shows it: two decimals, halves to even, decimal comma.
QString percentText(float v) { return rt::numberText(rt::roundHalfEven(double(v) * 100.0) / 100.0); }

// For rank 1, number 45 and value 12 the text is "classifica1#numero45#valore12#ruota" followed by
// the wheel's alias. The wheel is counted from 1 and indexes the alias list directly.
QString topTenEntry(int rank, int number, const QString& value, int wheel)
{
    return QStringLiteral("classifica") + QString::number(rank) + QStringLiteral("#numero") + QString::number(number) +
           QStringLiteral("#valore") + value + QStringLiteral("#ruota") + mPrecarica::gRuoteAlias()[size_t(wheel)];
}

} // namespace

ctlFrequenze::ctlFrequenze(QWidget* parent)
    : QWidget(parent), m_grd(new ui::GridView(this)), m_iml(new ui::ImageList(this)), m_guard(this)
{
    m_grd->setObjectName(QStringLiteral("grdFrequenze"));
    m_firstColumnFont = ui::programFont(QStringLiteral("@Arial Unicode MS"), 10, true);
    m_rankFont = ui::programFont(QStringLiteral("Verdana"), 8, true);
    m_iml->setObjectName(QStringLiteral("iml"));
    using ProgramPictures::Kind;
    m_iml->add(QStringLiteral("up"), ProgramPictures::icon(Kind::ArrowUp));
    m_iml->add(QStringLiteral("down"), ProgramPictures::icon(Kind::ArrowDown));
    m_iml->add(QStringLiteral("flag"), ProgramPictures::icon(Kind::Flag));
    m_iml->add(QString(), ProgramPictures::icon(Kind::ArrowRight));
    m_iml->add(QString(), ProgramPictures::icon(Kind::ArrowLeft));
    connect(m_grd, &ui::GridView::columnClick, this, &ctlFrequenze::grdFrequenze_ColumnClick);
    // The redraw upkeep: a scroll between loads puts the host's redraw switch back on the grid.
    connect(m_grd->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int) {
        // m_loadDone is false while ShowNumbers runs, so a scroll handled during one of its yields
        // cannot switch the drawing back on in the middle of the fill.
        if (m_loadDone)
            m_grd->setRedraw(m_redraw);
    });
    initControl();
}

ctlFrequenze::~ctlFrequenze() = default;

void ctlFrequenze::initControl()
{
    mFunctions::TrapVoid(QStringLiteral("ctlFrequenze.initControl()"), [this] {
        m_grd->move(0, 0);
        // The sizes have to be set before gridSet, which uses the row height, and before
        // createGrid, which uses the column width.
        m_colWidth = 60;
        m_rowHeight = 22;
        m_boardColWidth = 120;
        m_wheelColWidth = 60;
        gridSet();
        createGrid();
        m_redraw = true;
        m_grd->setRedraw(true);
    });
}

void ctlFrequenze::gridSet()
{
    mFunctions::TrapVoid(QStringLiteral("ctlFrequenze.gridSet()"), [this] {
        m_grd->grid()->setHeaderImageList(m_iml);
        m_grd->grid()->setCellImageList(m_iml);
        m_grd->setFont(ui::programFont(QStringLiteral("Verdana"), 9));
        m_grd->setHeaderVisible(true);
        m_grd->setHeaderButtons(true);
        m_grd->setHorizontalGridLines(true);
        m_grd->setVerticalGridLines(true);
        m_grd->setBorderStyle(0);
        m_grd->setBackColor(kWhite);
        m_grd->setForeColor(0);
        m_grd->setDefaultRowHeight(m_rowHeight);
        m_grd->setRowMode(false);
    });
}

void ctlFrequenze::setRedraw(bool on)
{
    // The host's wish is kept as well as applied: resizing and the ranked loads switch the grid
    // off for their own work and afterwards return to this value.
    m_redraw = on;
    m_grd->setRedraw(on);
}

void ctlFrequenze::firstColumnLook(int row, qint32 back)
{
    ui::GridModel* g = m_grd->grid();
    g->setCellBackColor(row, 1, back);
    g->setCellForeColor(row, 1, kWhite);
    g->setCellFont(row, 1, m_firstColumnFont);
}

// Adds its columns to whatever the grid holds, so callers clear the grid first. The result is 12
// columns and 90 rows, and in the numbered form row r stands for number r, which AddNumero relies
// on.
void ctlFrequenze::layout(const QString& firstHeader, int wheelWidth, bool numbered)
{
    ui::GridModel* g = m_grd->grid();
    ui::GridColumn c;
    c.header = firstHeader;
    c.width = m_colWidth;
    c.headerIcon = kPictureDown;
    g->addColumn(c);
    for (const char* wheel : kWheels) {
        ui::GridColumn w;
        w.header = QString::fromLatin1(wheel);
        w.width = wheelWidth;
        g->addColumn(w);
    }
    g->setRows(90);
    for (int r = 1; r <= 90; ++r) {
        g->setCellText(r, 1, numbered ? QString::number(r) : QStringLiteral("--"));
        firstColumnLook(r, kFirstColumnBack);
    }
}

void ctlFrequenze::createGrid()
{
    try {
        m_grd->setRedraw(false);
        m_grd->grid()->clear(true);
        layout(QStringLiteral("N."), m_colWidth, true);
        // The new first column has an empty tag, so this call sorts ascending and leaves the rows
        // in number order. The next click on that heading then reverses them.
        grd2Sort2(1, ui::SortNumeric);
        resizeControl(false);
        // During a load the grid stays undrawn here, since the values are still to be written; the
        // load itself switches the drawing on at its end.
        m_grd->setRedraw(isLoading() ? false : m_redraw);
    } catch (const std::exception&) {
        logError("ctlFrequenze.createGrid()");
        // After a failure the grid is drawn again whatever the host asked for, so that it does not
        // stay frozen.
        m_grd->setRedraw(true);
    }
}

void ctlFrequenze::createGridTabellone()
{
    try {
        m_grd->grid()->clear(true);
        m_grd->setRedraw(false);
        layout(QStringLiteral("RIT."), m_boardColWidth, false);
        m_grd->setRedraw(isLoading() ? false : m_redraw);
    } catch (const std::exception&) {
        logError("ctlFrequenze.createGridTabellone()");
        m_grd->setRedraw(true);
    }
}

bool ctlFrequenze::ClearGrid(rt::RunGuard::Run* hostRun)
{
    if (m_filtro == frqTabellone)
        createGridTabellone();
    else
        createGrid();
    // Yields only within a run: a yield outside one could delete the host under this call.
    return hostRun ? hostRun->yield() : true;
}

// Finds the cell by position, row for number and Ruota + 1 for column, so it must run while the
// rows are still in number order. A text whose leading number lies outside 1 to 90 is ignored
// without an error.
void ctlFrequenze::AddNumero(qint16 Ruota, const QString& numDa1A90, const QString& sValore, qint32 bgColor,
                             qint32 fntColor)
{
    try {
        const double number = rt::leadingNumber(numDa1A90);
        if (number > 90 || number < 1)
            return;
        const int row = rt::toInt32(number);
        const int col = Ruota + 1;
        ui::GridModel* g = m_grd->grid();
        g->setCellText(row, col, sValore);
        // Colour 0 is black and therefore a real colour, which is why the tests are for zero or
        // more and -1 stands for none.
        if (fntColor >= 0)
            g->setCellForeColor(row, col, fntColor);
        if (bgColor >= 0)
            g->setCellBackColor(row, col, bgColor);
        if (fntColor >= 0 || bgColor >= 0)
            g->setCellFont(row, col, m_rankFont);
    } catch (const std::exception&) {
        logError("ctlFrequenze.AddNumero()");
    }
}

// Runs the load matching m_filtro under the host's run or, without one, under a run started here.
// For a kind outside 1 to 4 nothing is loaded and the answer is true.
bool ctlFrequenze::ShowNumbers(const QString& dtDa, const QString& dtA, rt::RunGuard::Run* hostRun)
{
    // Declared outside the branch so that a run started here lasts until the function returns;
    // inside it, the guard would be released before the load began.
    rt::RunGuard::Run own;
    rt::RunGuard::Run* run = hostRun;
    if (!run) {
        own = m_guard.start();
        if (!own)
            return false; // a load is on already
        run = &own;
    }
    // The load yields, and during a yield the host may delete this control. The closing step
    // therefore checks the pointer before it writes to any member.
    QPointer<ctlFrequenze> alive(this);
    // Under a host's run m_guard is not running, so this flag is what lets isLoading answer true
    // and holds back header clicks.
    m_hostLoad = hostRun != nullptr;
    m_loadDone = false;
    auto done = qScopeGuard([&] {
        if (alive) {
            m_hostLoad = false;
            m_loadDone = true;
        }
    });
    if (m_filtro >= frqFrequenti && m_filtro <= frqRitardi)
        return loadRanked(dtDa, dtA, *run);
    if (m_filtro == frqTabellone)
        return caricaTabellone(*run);
    return true;
}

// Reads the counts, clears the grid, then writes 90 by 11 cells, matching each value against the
// ten top ones to find its rank and colour. All three kinds share the loop; they differ in the
// getter, in the text and in how a zero is treated.
bool ctlFrequenze::loadRanked(const QString& dtDa, const QString& dtA, rt::RunGuard::Run& run)
{
    const qint32 kind = m_filtro;
    const char* label = kind == frqFrequenti ? "ctlFrequenze.caricaFrequenti()"
                        : kind == frqMedia   ? "ctlFrequenze.caricaFrequenzaMedia()"
                                             : "ctlFrequenze.caricaRitardi()";
    FormLook::WaitCursor hourglass;
    bool loaded = false;
    WindowKit::trapRun(run, QString::fromLatin1(label),
        [&] {
            // The grid shows what it showed until the counts are read, from one state of the archive.
            std::shared_ptr<cFrequenza> frq;
            loaded = WindowKit::readOneState(run, [&] {
                // Made anew inside the read, so that a repeated attempt starts from an empty
                // object and never mixes counts of two states.
                frq = std::make_shared<cFrequenza>();
                frq->setActiveConnection(m_connection);
                const Variant da(dtDa), a(dtA);
                if (kind == frqFrequenti)
                    frq->LoadFrequenti(da, a, QString());
                else if (kind == frqMedia)
                    frq->LoadFrequenzaMedia(da, a, QString());
                else
                    frq->LoadRitardi(da, a, QString());
            });
            if (!loaded || !ClearGrid(&run))
                return;
            // Clearing the grid ends in a yield, so the drawing is switched off again here before
            // the fill.
            m_grd->setRedraw(false);

            // An empty list, not an unset one: the host can tell a ranked load without ranked
            // cells from a board load, which resets the optional.
            m_topTenList = QStringList();
            // The ten ranked values, read once: the ranked list does not change during the fill.
            std::array<qint16, 10> top{};
            std::array<float, 10> topAvg{};
            for (qint16 d = 0; d < 10; ++d) {
                if (kind == frqFrequenti)
                    top[size_t(d)] = frq->GetFrqTopTen(d);
                else if (kind == frqMedia)
                    topAvg[size_t(d)] = frq->GetFrqTopTenAVG(d);
                else
                    top[size_t(d)] = frq->GetRitTopTen(d);
            }
            for (qint16 n = 1; n <= 90; ++n) {
                for (qint16 w = 1; w <= 11; ++w) {
                    const Variant wheel = Variant(int(w));
                    int rank = 0;
                    QString text;
                    if (kind == frqMedia) {
                        // The percentage is compared unrounded with the ranked values; only the
                        // text is cut to two decimals. Two cells showing the same text can
                        // therefore hold different ranks.
                        const float v = frq->GetFrqNumAVG(n, wheel);
                        text = percentText(v);
                        // Places past the end of the ranking hold 0, which no drawn pair reaches.
                        for (int d = 0; d < 10 && !rank && v > 0; ++d)
                            if (v == topAvg[size_t(d)])
                                rank = d + 1;
                    } else {
                        const qint16 v =
                            rt::toInt16(kind == frqFrequenti ? frq->GetFrqNum(n, wheel) : frq->GetRitNum(n, wheel));
                        text = QString::number(v);
                        // The search stops at the first match, so equal values share the best
                        // rank. With top values 12, 12 and 11, each cell of 12 gets rank 1, and a
                        // cell of 11 gets rank 3. A lateness of 0 is never ranked, while an outing
                        // count of 0 is when the ranking itself holds a 0.
                        for (int d = 0; d < 10 && !rank; ++d)
                            if (v == top[size_t(d)] && (kind == frqFrequenti || v > 0))
                                rank = d + 1;
                    }
                    if (rank) {
                        // The colour tables are indexed by the rank from 1 to 10, so their element
                        // 0 is not used here.
                        AddNumero(w, QString::number(n), text, SysParam.BgFavorevole[size_t(rank)],
                                  SysParam.FntFavorevole[size_t(rank)]);
                        m_topTenList->append(topTenEntry(rank, n, text, w));
                    } else {
                        AddNumero(w, QString::number(n), text, -1, -1);
                    }
                }
                // Only the lateness load yields, once per number. When the run has been stopped
                // the control may be gone, so the function returns without touching the grid.
                if (kind == frqRitardi && !run.yield())
                    return;
            }
            m_grd->setRedraw(m_redraw);
        },
        [&] { m_grd->setRedraw(m_redraw); });
    // Every other stop above is a run that may not go on.
    return loaded && run.mayGoOn();
}

// Builds the analytic board: one row for each run of equal lateness, with the numbers of each
// wheel in that wheel's column. Without a connection it reports success and leaves the grid as it
// is.
bool ctlFrequenze::caricaTabellone(rt::RunGuard::Run& run)
{
    m_topTenList.reset();
    if (!m_connection)
        return true;
    bool loaded = false;
    WindowKit::trapRun(run, QStringLiteral("ctlFrequenze.caricaTabellone()"), [&] {
        // The board shows what it showed until it is read, from one state of the archive.
        std::shared_ptr<cTabAnalytics> tab;
        loaded = WindowKit::readOneState(run, [&] {
            tab = std::make_shared<cTabAnalytics>();
            tab->setActiveConnection(m_connection);
            tab->LoadTabelloneAnalitico();
        });
        if (!loaded || !ClearGrid(&run))
            return;
        ui::GridModel* g = m_grd->grid();
        m_grd->setRedraw(false);
        // The 90 placeholder rows made by the empty layout are dropped, because the board adds its
        // rows as the lateness values turn up.
        g->setRows(0);
        // Newest records first: walked from the last, the lateness falls and each value opens a row.
        int row = 0;
        qint16 previous = 0;
        // With no records the index starts at -1, the loop does not run and the board stays
        // without rows.
        for (qint16 i = qint16(tab->GetItemCount() - 1); i >= 0; --i) {
            const qint16 lateness = tab->GetRitardoByIndex(i);
            // Records with lateness 7, 7 and 4 fill two rows, the first two records sharing one.
            // The test on row is needed because a first lateness of 0 would equal the starting
            // value of previous and open no row.
            if (row == 0 || lateness != previous) {
                row = g->addRow();
                firstColumnLook(row, kBoardLoadedBack);
                g->setCellText(row, 1, QString::number(lateness));
                previous = lateness;
            }
            g->setCellText(row, tab->GetERuotaByIndex(i) + 1, tab->GetNumeriByIndex(i));
        }
        m_grd->setRedraw(true);
    }, [&] { m_grd->setRedraw(true); });
    // Every other stop above is a run that may not go on.
    return loaded && run.mayGoOn();
}

// Sorts by one column and flips its direction at each call. The column's tag holds the state: an
// empty tag sorts ascending and is then set to DESC, a filled one sorts descending and is emptied.
// The tags of the other columns are left alone, so each column remembers its own next direction.
void ctlFrequenze::grd2Sort2(int lCol, int sortType)
{
    try {
        ui::GridModel* g = m_grd->grid();
        for (int c = 1; c <= g->columns(); ++c)
            g->setColumnHeaderIcon(c, -1);
        ui::GridSortObject& sort = g->sortObject();
        sort.Clear();
        int order = ui::SortAscending;
        if (g->column(lCol).tag.isEmpty()) {
            g->setColumnTag(lCol, QStringLiteral("DESC"));
            g->setColumnHeaderIcon(lCol, kPictureDown);
        } else {
            order = ui::SortDescending;
            g->setColumnTag(lCol, QString());
            g->setColumnHeaderIcon(lCol, kPictureUp);
        }
        sort.AddColumn(lCol, order, sortType);
        FormLook::WaitCursor hourglass;
        g->sort();
    } catch (const std::exception&) {
        logError("ctlFrequenze.grd2Sort2()");
    }
}

void ctlFrequenze::grdFrequenze_ColumnClick(int lCol)
{
    // A sort during a load would move the rows the load writes by number.
    if (isLoading())
        return;
    if (m_filtro == frqMedia)
        grd2Sort2(lCol, ui::SortText);
    else if (m_filtro == frqTabellone) {
        // On the board only the lateness column sorts; the wheel columns hold number texts, and a
        // click there just moves the selection.
        if (lCol == 1)
            grd2Sort2(lCol, ui::SortNumeric);
    } else
        grd2Sort2(lCol, ui::SortNumeric);
    if (m_grd->grid()->rows() > 0 && lCol >= 1 && lCol <= m_grd->grid()->columns())
        m_grd->setCellSelected(1, lCol);
}

// Gives the grid the control's full size and shares the width left by column 1 among the eleven
// wheels, less 2 pixels each. At 753 pixels with a first column of 60 the wheels get 693 / 11 - 2
// = 61.
void ctlFrequenze::resizeControl(bool silent)
{
    mFunctions::TrapVoid(
        QStringLiteral("ctlFrequenze.resizeControl()"),
        [this] {
            ui::GridModel* g = m_grd->grid();
            m_grd->setRedraw(false);
            m_grd->setGeometry(0, 0, width(), height());
            const double tpp = ui::kTwipsPerPixel;
            m_wheelColWidth =
                rt::toInt32((ui::pixelsToTwips(m_grd->width()) - tpp * g->column(1).width) / 11.0 / tpp - 2);
            for (int c = 2; c <= g->columns(); ++c)
                g->setColumnWidth(c, m_wheelColWidth);
            m_grd->setRedraw(isLoading() ? false : m_redraw);
        },
        silent);
}

void ctlFrequenze::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Before the grid has columns there is no first column to measure, and below 3000 twips the
    // wheel columns keep their widths; in both cases only the grid itself follows the control.
    if (m_grd->grid()->columns() > 0 && ui::pixelsToTwips(width()) >= 3000)
        resizeControl(true);
    else
        m_grd->setGeometry(0, 0, width(), height());
}

void ctlFrequenze::CellSelected(int lRow, int lCol)
{
    if (lRow != 0 && lCol != 0 && m_grd->grid()->rows() > 0 && m_grd->grid()->columns() > 0)
        SelectCell(lRow, lCol);
}

void ctlFrequenze::SelectCell(int lRow, int lCol)
{
    mFunctions::TrapVoid(QStringLiteral("ctlFrequenze.SelectCell()"), [&] { m_grd->setCellSelected(lRow, lCol); });
}

// Looks for a row whose text in the start column equals rowText, then along that row for colText,
// and flags and selects the first hit. The start column is 1 unless the search begins from the
// selected cell. The flag on the selected cell is removed first, so without a hit no new flag
// appears.
void ctlFrequenze::CellSelectedByText(const QString& rowText, const QString& colText, bool bStartByLast)
{
    mFunctions::TrapVoid(QStringLiteral("ctlFrequenze.CellSelectedByText()"), [&] {
        ui::GridModel* g = m_grd->grid();
        const int selRow = m_grd->selectedRow(), selCol = m_grd->selectedCol();
        if (selRow > 0 && selCol > 0)
            g->setCellIcon(selRow, selCol, -1);
        const int firstRow = bStartByLast && selRow > 0 ? selRow : 1;
        const int startCol = bStartByLast && selCol > 0 ? selCol : 1;
        for (int r = firstRow; r <= g->rows(); ++r) {
            if (g->cellText(r, startCol) != rowText)
                continue;
            for (int c = startCol; c <= g->columns(); ++c) {
                if (g->cellText(r, c) == colText) {
                    g->setCellIcon(r, c, kPictureFlag);
                    m_grd->setCellSelected(r, c);
                    return;
                }
            }
        }
    });
}
