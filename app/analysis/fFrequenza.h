#pragma once
#include "runtime/RunGuard.h"

#include <QWidget>
#include <array>

class Caption;
class QComboBox;
class QLineEdit;
class QRadioButton;
class Splitter;
class ctlFrequenze;
class ctlList;
class isButton;

// The frequency window: one of four analyses of the archive (outing counts, outing percentage,
// lateness, analytic board) over a period, shown in the frequency grid, with the grid's ranked
// cells listed beside it.
class fFrequenza : public QWidget {
    Q_OBJECT
public:
    explicit fFrequenza(QWidget* parent = nullptr);
    ~fFrequenza() override;

    // The handlers, as the controls run them.
    void optFrqFilter_Click(int index);
    void cmbElapsedTime_Click();
    void cmdCercaNumeri_Click();
    void cmdHelp_Click();
    void lstTopTen_ColumnClick(int lCol);
    void Splitter1_Resize();
    // One load of the chosen analysis; nothing while another one runs.
    void caricaDati();

    qint32 analysisKind() const { return m_kind; }
    // True from creation until the first load has run, and while any load runs.
    bool loadRunning() const { return m_firstLoadQueued || m_guard.isRunning(); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildControls();
    void setSplitter();
    void setParam();
    void setDateStart2End();
    void enableDateFilter(bool on);
    void caricaTopTen();

    bool m_loaded = false;
    bool m_firstLoadQueued = false;
    qint32 m_kind = 3;

    Splitter* m_Splitter1 = nullptr;
    QWidget* m_picFrequenza = nullptr;
    ctlFrequenze* m_ctlFrequenze = nullptr;
    QWidget* m_picCmd = nullptr;
    QWidget* m_picFilter = nullptr;
    Caption* m_capDal = nullptr;
    QLineEdit* m_dtpDa = nullptr;
    Caption* m_capAl = nullptr;
    QLineEdit* m_dtpA = nullptr;
    Caption* m_capPeriodo = nullptr;
    QComboBox* m_cmbElapsedTime = nullptr;
    QWidget* m_PicFrq = nullptr;
    Caption* m_Caption1 = nullptr;
    std::array<QRadioButton*, 4> m_optFrqFilter{};
    ctlList* m_lstTopTen = nullptr;
    QWidget* m_piccmd1 = nullptr;
    isButton* m_cmdCercaNumeri = nullptr;
    isButton* m_cmdHelp = nullptr;

    rt::RunGuard m_guard;
};

namespace FrequencyWindows {
// A new frequency window, for the window factory.
QWidget* newFrequencyWindow();
} // namespace FrequencyWindows
