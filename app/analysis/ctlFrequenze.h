#pragma once
#include "runtime/RunGuard.h"

#include <QFont>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

class cConnectionDB;
namespace ui {
class GridView;
class ImageList;
} // namespace ui

// The kinds of analysis the frequency grid shows.
enum eFiltroFrq : qint32 {
    frqNone = 0,
    frqFrequenti = 1,    // outing counts
    frqMedia = 2,        // outings as a percentage of the period's draw dates
    frqRitardi = 3,      // current lateness
    frqTabellone = 4,    // analytic board
};

// The frequency grid: one analysis of the archive for the 90 numbers on the 11 wheels. In the
// first three analyses the cells holding one of the ten top values are coloured by rank and kept
// as "classifica…#numero…#valore…#ruota…" texts for the host.
//
// Loads yield to the event loop. A host that guards its own work hands its run to ClearGrid and
// ShowNumbers, so that closing the host's window stops the load at its next yield; without one
// the control guards the load itself (one at a time).
class ctlFrequenze : public QWidget {
    Q_OBJECT
public:
    explicit ctlFrequenze(QWidget* parent = nullptr);
    ~ctlFrequenze() override;

    std::shared_ptr<cConnectionDB> ActiveConnection() const { return m_connection; }
    void setActiveConnection(std::shared_ptr<cConnectionDB> connection) { m_connection = std::move(connection); }
    bool Redraw() const { return m_redraw; }
    void setRedraw(bool on);
    qint32 filtroRicerca() const { return m_filtro; }
    void setfiltroRicerca(qint32 kind) { m_filtro = kind; }

    void CellSelected(int lRow, int lCol);
    void CellSelectedByText(const QString& rowText, const QString& colText, bool bStartByLast);
    void SelectCell(int lRow, int lCol);
    // The empty layout of the current kind, then one yield. False when the run was stopped.
    bool ClearGrid(rt::RunGuard::Run* hostRun = nullptr);
    // One value cell; colours -1 for none.
    void AddNumero(qint16 Ruota, const QString& numDa1A90, const QString& sValore, qint32 bgColor, qint32 fntColor);
    // Loads the grid for the current kind over the period (kind 4 ignores the dates). False when
    // the run was stopped before the end.
    bool ShowNumbers(const QString& dtDa, const QString& dtA, rt::RunGuard::Run* hostRun = nullptr);
    // The ranked cells of the last load of kinds 1 to 3; none before the first load and after a
    // board load.
    const std::optional<QStringList>& GetTopTenList() const { return m_topTenList; }

    // The header click of the grid, as the grid raises it.
    void grdFrequenze_ColumnClick(int lCol);

    ui::GridView* grid() const { return m_grd; }
    bool loadDone() const { return m_loadDone; }
    int wheelColWidth() const { return m_wheelColWidth; }
    bool isLoading() const { return m_guard.isRunning() || m_hostLoad; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void initControl();
    void gridSet();
    // Columns and 90 rows of a layout: numbered 1 to 90, or "--" placeholders.
    void layout(const QString& firstHeader, int wheelWidth, bool numbered);
    void createGrid();
    void createGridTabellone();
    // Fits the grid and its wheel columns to the control; `silent` skips the error box.
    void resizeControl(bool silent);
    void grd2Sort2(int lCol, int sortType);
    bool loadRanked(const QString& dtDa, const QString& dtA, rt::RunGuard::Run& run);
    bool caricaTabellone(rt::RunGuard::Run& run);
    void firstColumnLook(int row, qint32 back);

    ui::GridView* m_grd;
    ui::ImageList* m_iml;
    std::shared_ptr<cConnectionDB> m_connection;
    bool m_redraw = true;
    qint32 m_filtro = frqNone;
    int m_colWidth = 60;
    int m_boardColWidth = 120;
    int m_rowHeight = 22;
    int m_wheelColWidth = 60;
    bool m_loadDone = false;
    bool m_hostLoad = false;
    std::optional<QStringList> m_topTenList;
    // Made once: a load sets them on hundreds of cells.
    QFont m_firstColumnFont;
    QFont m_rankFont;
    rt::RunGuard m_guard;
};
