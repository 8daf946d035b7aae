#pragma once
#include "components/cEstrazione.h"
#include "ui/widgets/GridView.h"

#include <QLineEdit>
#include <QWidget>
#include <array>

// One draw on a grid: a row per wheel (BA..RN) with the wheel code and the five numbers. It marks
// the numbers of a search and their neighbours n - 1 and n + 1, and in edit mode takes typed
// numbers cell by cell into the draw record it holds. Screen readers read each cell, and the
// editor of the cell being typed, by its wheel and position ("Bari, 1°"), a cell with its number.
class ctlGridNum : public QWidget {
    Q_OBJECT
public:
    explicit ctlGridNum(QWidget* parent = nullptr);
    ~ctlGridNum() override;

    bool Redraw() const { return m_redraw; }
    void setRedraw(bool b);
    // Text of a cell: rows 1..11 are the wheels, column 1 the wheel code, columns 2..6 the numbers.
    QString GetCellText(int lRow, int lCol) const;
    bool EditMode() const { return m_editMode; }
    void setEditMode(bool bEditMode);
    void ClearGrid();
    void CaricaNumero(int Ruota, int Estratto, const QString& sNumero, int idStorico);
    void CaricaNumeri(int Ruota, const QString& sNums, int idStorico);
    // Marks the searched numbers on the wheels with at least `combinazione` of them (Ruota 1..11,
    // or 12 for all) and, with bAmbetto, their neighbours on every wheel.
    void EvidenziaNumeriTrovati(const QString& sNum, short combinazione, int Ruota, bool bAmbetto);
    void EvidenziaAmbetto(int Ruota, const QString& nums);
    cEstrazionePtr Estrazione() const { return m_estrazione; }
    void setEstrazione(const cEstrazionePtr& draw);

    ui::GridView* grid() const { return m_grdLotto; }
    // The editor of the cell being typed (of the cell typed last, when none is).
    QLineEdit* editor() const { return m_editors[m_editor]; }
    // The wheel and the position of a number cell, as a screen reader reads them ("Bari, 1°").
    static QString cellPlace(int row, int col);

signals:
    void GridMouseEvent(short Button, short Shift, float X, float Y, bool& bDoDefault);

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void initControl();
    void gridSet(qint32 textColor);
    void setColumns();
    void layoutGrid();
    void onRequestEdit(int row, int col, int key, bool& cancel);
    void onCommit(int row, int col);
    bool filterEditKey(QKeyEvent* e);
    // Commits the cell being typed and types the next number (the one before, not `forward`).
    void tabToCell(bool forward);
    // Opens a cell for typing, no other cell being typed.
    void openCell(int row, int col);
    // Types the number Tab brings the keyboard in on: the first of BA, or with Shift+Tab the last of RN.
    void enterByTab(bool forward);
    // How a screen reader names a cell: the wheel, and for a number its position and the number.
    QString cellName(int row, int col) const;
    ui::GridModel* model() const { return m_grdLotto->grid(); }

    ui::GridView* m_grdLotto;
    // Two editors take turns from cell to cell, so that Tab moves the focus from the cell typed
    // straight to the next, as from one field to another: a screen reader tells each, and no
    // other control has the focus in between.
    std::array<QLineEdit*, 2> m_editors;
    size_t m_editor = 0;
    bool m_stepping = false;
    cEstrazionePtr m_estrazione;
    bool m_editMode = false;
    bool m_redraw = true;
    int m_newColWidth = 32;
    int m_defaultRowHeight = 22;
    int m_colWidth = 32;
    int m_rowHeight = 22;
};
