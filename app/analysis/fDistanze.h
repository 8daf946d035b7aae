#pragma once
#include "runtime/RunGuard.h"

#include <QList>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

class Caption;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class Splitter;
class cAIFunctions;
class cDistanze2;
class cLotto;
class ctlList;
class ctlPlot;
class DistanceNetwork;
class isButton;

// The distances window: for every number the draws since its last outing on each wheel and on
// all wheels, coloured by band; on request the detail of shortest, longest and mean distance and
// the draws still to go by the least-squares estimate, with the statistical forecast drawn from
// it; the band classification; and the forecast of a network trained on the distance series.
class fDistanze : public QWidget {
    Q_OBJECT
public:
    explicit fDistanze(QWidget* parent = nullptr);
    ~fDistanze() override;

    // Band of a current distance (0..4), -1 for none; its background colour.
    static int bandOf(qint32 distance);
    static qint32 bandColour(int band);

    // The handlers, as the controls run them.
    void cmbElapsedTime_Click();
    void chkTutte_Click();
    void lstRuote_Click();
    void cmdZozuz_Click();
    void cmdRefreshDistance_Click();
    void lstRes_ColumnClick(int lCol);
    void cmdElaboraDati_Click();
    void optColor_Click(int index);
    void opt_Combination_Click(int index);
    void cmdElaboraPrevIA_Click();
    void cmdStop_Click();
    void cmdAvanzamento_Click();

    // The read-outs, on the lists as they stand.
    void PrevisioneStatistica();
    void ClassificaDistanze(int band);

    // Replaces the window's network (a network whose epochs are capped, a scripted one).
    void setNetwork(std::unique_ptr<DistanceNetwork> network);
    bool running() const { return m_guard.isRunning(); }

private:
    void buildControls();
    void setUp();
    void layoutUpper();
    void fitLegendBox(QLineEdit* box);
    void layoutDetail();
    void layoutNetwork();
    void AbilitaComandi(bool enabled);
    void msgDebug(const QString& text, bool clear);
    void msgDebug2(const QString& text, bool clear);
    void SetLstRes();
    void SetLstRes2();
    // The distances of every wheel and of all wheels over the period in the date boxes, all from
    // one state of the archive; null when the run was stopped. With `newestPeriod` the period is
    // the two years up to the newest draw of that state instead, written to the boxes once read
    // (null, the boxes as they were, for an archive without draws).
    std::shared_ptr<cDistanze2> loadDistances(rt::RunGuard::Run& run, bool newestPeriod = false);
    // The loads; false when the run was stopped (the window is closing: touch nothing more).
    bool loadLists(rt::RunGuard::Run& run, bool newestPeriod = false);
    // The two steps of the lists, written from the distances loaded for both.
    bool LoadDistanze1(rt::RunGuard::Run& run, const cDistanze2& distanze);
    bool LoadDistanze1TutteLeRuote(rt::RunGuard::Run& run, const cDistanze2& distanze);
    bool LoadDistanze1Stat(rt::RunGuard::Run& run);
    void ResetAILSTMDist();
    std::vector<double> PrevisioneDistanzeVIZU(rt::RunGuard::Run& run, const QString& alias, const QString& numbers,
                                               bool orderAsc);
    void connectNetwork();
    void onErrorNet(double dErr, const QList<double>& dErrTSet, int lEpochCounter);
    void onMomentum();
    void onStopTraining(bool ok, const QString& errDescription);

    std::shared_ptr<cLotto> m_lotto;
    std::shared_ptr<cAIFunctions> m_ai;
    std::shared_ptr<DistanceNetwork> NNTLSTM;
    bool m_loaded = false;
    bool m_syncingWheels = false;
    bool m_stop = false;
    bool m_next = false;
    int m_betSize = 1;
    rt::RunGuard::Run* m_networkRun = nullptr;

    Splitter* m_Splitter2 = nullptr;
    Splitter* m_Splitter1 = nullptr;
    QWidget* m_picTop = nullptr;
    QWidget* m_picDettaglio = nullptr;
    QWidget* m_picIA = nullptr;
    QWidget* m_picPeriodo = nullptr;
    QWidget* m_picLegenda = nullptr;
    QWidget* m_picRuote = nullptr;
    QWidget* m_fraCombination = nullptr;
    QWidget* m_picButtons1 = nullptr;
    QWidget* m_picButtons2 = nullptr;
    Caption* m_capDistanze = nullptr;
    Caption* m_capClassifica = nullptr;
    Caption* m_capDettaglio = nullptr;
    Caption* m_capIA = nullptr;
    QComboBox* m_cmbElapsedTime = nullptr;
    QLineEdit* m_dtpDa = nullptr;
    QLineEdit* m_dtpA = nullptr;
    QCheckBox* m_chkEscludiRN = nullptr;
    isButton* m_cmdRefreshDistance = nullptr;
    ctlList* m_lstRes = nullptr;
    ctlList* m_lstRes2 = nullptr;
    std::array<QRadioButton*, 5> m_optColor{};
    Caption* m_lblNP = nullptr;
    std::array<QLineEdit*, 11> m_txtRuota{};
    std::array<Caption*, 11> m_capRuota{};
    isButton* m_cmdElaboraDati = nullptr;
    isButton* m_cmdZozuz = nullptr;
    QCheckBox* m_chkTutte = nullptr;
    QListWidget* m_lstRuote = nullptr;
    ctlPlot* m_ctlPlotVIZU = nullptr;
    std::array<QRadioButton*, 5> m_optCombination{};
    QPlainTextEdit* m_txtResStat = nullptr;
    QPlainTextEdit* m_txtResIA = nullptr;
    isButton* m_cmdElaboraPrevIA = nullptr;
    isButton* m_cmdAvanzamento = nullptr;
    isButton* m_cmdStop = nullptr;
    Caption* m_lblcaricamento1 = nullptr;
    Caption* m_lblcaricamento2 = nullptr;

    rt::RunGuard m_guard;
};

namespace AnalysisWindows {
// A new distances window, for the window factory.
QWidget* newDistancesWindow();
} // namespace AnalysisWindows
