#pragma once
#include "components/cLotto.h"
#include "controls/ctlPlot.h"
#include "numeric/DynArray.h"
#include "numeric/cAIFunctions.h"
#include "runtime/Numbers.h"
#include "runtime/RunGuard.h"
#include "ui/access/TextPlace.h"

#include <QList>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Caption;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class Splitter;
class cVIZU_B;
class isButton;

// One wheel of the automatic mode's ranking.
struct BestSelAIItem {
    QString sRuota;
    bool bSelected = false;
    double dConv = 0;
};

// What a run trains with, read from the fields once before it starts.
struct AINetworkSettings {
    double learningRate = 0;
    qint32 maxEpoch = -1; // -1: no limit
    double maxError = -1; // -1: no limit
};
struct AIRunSettings {
    AINetworkSettings network;
    qint32 examples = 0;         // training examples per wheel
    std::optional<qint32> hidden; // none: from the example count
    qint32 drawnBack = 0;         // numbers drawn in that many draws leave the forecast; 0: none
};

// The "Intelligenza Artificiale" window: the settings of a network forecast, the run that trains
// one network per selected wheel and writes the forecast report, the automatic mode that picks
// the two best converging wheels, and the descriptive statistics of the training examples.
// Runs on the window thread; one run at a time, stopped by "Stop" or by closing the window.
class fAI2 : public QWidget {
    Q_OBJECT
public:
    explicit fAI2(QWidget* parent = nullptr);
    ~fAI2() override;

    // Window variables.
    bool bStop = false;
    bool bNext = false;
    bool bAutomatic = false;
    bool bSortAsc = true;
    bool bListBusy = false;
    short eTrainingType = 0;
    short eNormType = 1;
    qint32 nInput = 0, nHidden = 0, nOutput = 0;
    std::vector<BestSelAIItem> aBestSel;

    // The handlers, as the controls run them.
    void chkInput_Click();
    void chkLearningRate_Click();
    void chkMaxEpoch_Click();
    void chkMaxError_Click();
    void chkAutoHidden_Click();
    void chkEscludiSortiti_Click();
    void chkSortByAsc_Click();
    void optNormalize_Click();
    void optTrainingTp_Click(int index);
    void chkEstrazioneLast_Click();
    void chkTutte_Click();
    void lstRuote_Click();
    void cmdZozuz_Click();
    void cmdHelp_Click();
    void cmdReimposta_Click();
    void cmdElaboraDati_Click();
    void cmdStop_Click();
    void cmdAvanzamento_Click();
    void cmdAutomatic_Click();
    void cmdStat_Click();

    void ResetDefaults();
    // The last-draw switch as the user clicks it.
    void lastDrawSwitchClicked();
    // The report of the statistics of the selected wheels.
    void writeStatistics();
    // Period and automatic learning rate from the end date and the example count; false (after
    // its warning) when either is unusable.
    bool setTraininingParam();
    // The network reset and given its settings; without them, from the fields as they stand.
    void ResetAILSTM(const std::optional<AINetworkSettings>& settings = std::nullopt);
    bool vrfSearchFilter();
    void DisablePanel(bool flag);
    // The fields a switch enables or disables, each with the state its switch gives it now (the
    // period's first draw is derived, never typed).
    std::vector<std::pair<QLineEdit*, bool>> switchedFields() const;
    short GetNormalizationType();
    QString GetInputPosFlags() const;
    QString GetTargetPosFlags() const;
    int GetInputCount() const;
    int GetTargetCount() const;
    // The automatic learning rate as the field shows it ("0,012").
    QString automaticLearningRate() const;

    void Convergence(const QString& alias, double& varIn, double& varTg, double& conv);
    DynArray<double> RemoveRecentlyDrawn(const QString& endDate, const DynArray<double>& numbers, const QString& alias,
                                         qint32 n);
    // Ascending by convergence; equal ones keep their order.
    static void QuickSortBestSelAI(std::vector<BestSelAIItem>& items);
    // Outputs clamped into 1..90 (below 1 or not a number: 1; above 90: 90).
    static DynArray<double> ClampOutputs(const std::vector<double>& outputs);
    // Clamped outputs to the forecast numbers: rounded half to even, sorted when asked, repeats removed.
    static DynArray<double> ForecastNumbers(const DynArray<double>& outputs, bool sortAsc);

    bool isRunning() const { return m_guard.isRunning(); }
    // The report as written, CR LF line ends included.
    QString reportText() const { return m_report; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildControls();
    void setParam();
    void InitSplitter();
    void layoutPanes();
    // Every setting of a run, checked; none (after its warning, the field focused) when one is
    // unusable.
    std::optional<AIRunSettings> readRunSettings();
    // The network's fields as they stand; a field that holds no number fails the caller (type
    // mismatch), whose trap reports it.
    AINetworkSettings networkFields() const;
    // The example count the field reads (its leading number); none when it holds none.
    std::optional<double> examplesField() const;
    // A number read from a field, rounded half to even; none, or one beyond 32 bits, fails the
    // caller (type mismatch), whose trap reports it.
    static qint32 settledWhole(std::optional<double> v);
    // The forecast of the selected wheels, as one state of the archive. `derivePeriod`: the
    // period's first draw is derived at the start of each try (the automatic mode derives it in
    // its own try, before its ranking).
    bool PrevisioneTotale(rt::RunGuard::Run& run, bool derivePeriod);
    // `loaded`: false when the builder could not load the examples; `used`: the examples trained on.
    DynArray<double> Previsione(rt::RunGuard::Run& run, const AIRunSettings& settings, const QString& alias, bool sortAsc,
                                QString& endDate, bool& loaded, qint32& used);
    // The report's head: the period on screen and the network's sizes and `learningRate`, those
    // the run trains with.
    QString BuildReportHeader(double learningRate) const;
    QString convergenceLine(int wheel, const QStringList& selected);
    void msgDebug(const QString& text, bool clear = false);
    // Shows `report` whole, as the report of the window.
    void showReport(const QString& report);
    // What a run shows and chooses: the report with the user's place in it, the period, the
    // training plot, and the fields the automatic mode sets (the wheels, the training type, early
    // stop, the removal of drawn numbers and over how many draws, the learning rate). Kept at the
    // click, and shown again when the run ends without one state of the archive.
    struct Shown {
        QString report;
        ui::TextPlace reportPlace;
        QString periodStart, periodEnd;
        ctlPlot::Picture plot;
        QStringList wheels;
        short trainingType = 0;
        bool earlyStop = false, removeDrawn = false;
        QString removeDrawnDraws; // its field: over how many draws back
        QString learningRate;
    };
    Shown onScreen() const;
    void showAgain(const Shown& before);
    DynArray<double> StringToArrayDbl(const QString& text, const QString& sep);
    QStringList selectedAliases() const;
    void selectAliases(const QStringList& aliases);
    void consumeNext();
    void onErrorNet(double dErr, const QList<double>& dErrTSet, int lEpoch);
    void onMomentum();
    void onStopTraining(bool ok, const QString& errDescription);
    QString endDateText() const;

    std::shared_ptr<cLotto> m_lotto;
    cAIFunctions m_ai;
    cVIZU_B* NNTLSTM = nullptr; // child of the window: it lives as long as any run of it
    QString m_report;
    rt::RunGuard::Run* m_run = nullptr;
    QString m_convergenceDateFor; // end date the reference date below was looked up for
    QString m_convergenceDate;

    Splitter* m_Splitter1 = nullptr;
    QWidget* m_picBase = nullptr;
    QWidget* m_picRes = nullptr;
    QPlainTextEdit* m_txtRes = nullptr;
    QLineEdit* m_txtLearningRate = nullptr;
    QCheckBox* m_chkLearningRate = nullptr;
    QLineEdit* m_txtMaxEpoch = nullptr;
    QCheckBox* m_chkMaxEpoch = nullptr;
    QLineEdit* m_txtMaxError = nullptr;
    QCheckBox* m_chkMaxError = nullptr;
    QLineEdit* m_txtHiddenNumber = nullptr;
    QCheckBox* m_chkAutoHidden = nullptr;
    QCheckBox* m_ckhDynamicStandardization = nullptr;
    std::array<QRadioButton*, 3> m_optNormalize{};
    std::array<QRadioButton*, 2> m_optTrainingTp{};
    QCheckBox* m_chkEarlyStop = nullptr;
    QCheckBox* m_chkSortByAsc = nullptr;
    std::array<QCheckBox*, 5> m_chkInput{};
    std::array<QCheckBox*, 5> m_chkOutput{};
    isButton* m_cmdZozuz = nullptr;
    QCheckBox* m_chkTutte = nullptr;
    QListWidget* m_lstRuote = nullptr;
    isButton* m_cmdAutomatic = nullptr;
    QLineEdit* m_txtNumTrainingSet = nullptr;
    QLineEdit* m_dtpA = nullptr;
    QCheckBox* m_chkEstrazioneLast = nullptr;
    QLineEdit* m_dtpDa = nullptr;
    QCheckBox* m_chkEscludiSortiti = nullptr;
    QLineEdit* m_txtSortiti = nullptr;
    ctlPlot* m_ctlPlotVIZU = nullptr;
    QWidget* m_picCommands = nullptr;
    isButton* m_cmdElaboraDati = nullptr;
    isButton* m_cmdAvanzamento = nullptr;
    isButton* m_cmdStop = nullptr;
    isButton* m_cmdReimposta = nullptr;
    isButton* m_cmdHelp = nullptr;
    isButton* m_cmdStat = nullptr;

    rt::RunGuard m_guard;
};

namespace ForecastWindows {
// A new "Intelligenza Artificiale" window, for the window factory.
QWidget* newAIWindow();
} // namespace ForecastWindows
