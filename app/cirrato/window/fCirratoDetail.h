#pragma once
#include "runtime/RunGuard.h"

#include <QWidget>
#include <array>
#include <memory>

class Caption;
class QCheckBox;
class QLineEdit;
class cCirrato;
class ctlGridNum;
class ctlList;

// One draw date as the Cirrato method sees it: the draw, the matrix of every pair of the chosen
// wheels by extract position, the Euclidean differences and D.M.P. values of the date, the
// convergences in green. The opener sets the two fields, then shows the window: everything is
// computed once, when it is first shown. It keeps its own engine and outlives its opener.
class fCirratoDetail : public QWidget {
    Q_OBJECT
public:
    explicit fCirratoDetail(QWidget* parent = nullptr);
    ~fCirratoDetail() override;

    QString dtRicerca; // "DD/MM/YYYY"; also the window's tag
    QString s_ruote;   // wheel aliases joined by ","

    void chkOnTop_Click();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    void setParam();
    void caricaEstrazioni();
    void caricaCirrato();
    void caricaCirratoLista(rt::RunGuard::Run& run);

    QWidget* m_left;
    QCheckBox* m_chkOnTop;
    ctlGridNum* m_ctlGridNum;
    std::array<QLineEdit*, 5> m_txtDiffEuclidea{};
    std::array<QLineEdit*, 5> m_txtDmpFuori90{};
    Caption* m_capConvergenze;
    ctlList* m_lstCirrato;
    std::shared_ptr<cCirrato> m_cirrato;
    bool m_loaded = false;
    rt::RunGuard m_guard;
};
