#pragma once
#include <QWidget>

class QCheckBox;
class ctlGridNum;

// One draw of the archive, with the numbers of the search that listed it marked. The opener sets
// the four fields, then shows the window: the draw is loaded once, when it is first shown.
class frmRicercaDettaglio : public QWidget {
    Q_OBJECT
public:
    explicit frmRicercaDettaglio(QWidget* parent = nullptr);

    QString dtRicerca;
    QString sNums;
    short comb = 1;
    bool bPiu1Meno1 = false;

    void chkOnTop_Click();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    void caricaEstr();
    void resizeControls();

    QCheckBox* m_chkOnTop;
    ctlGridNum* m_ctlGridNum;
    bool m_loaded = false;
};
