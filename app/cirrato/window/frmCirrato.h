#pragma once
#include "runtime/RunGuard.h"

#include <QWidget>
#include <array>
#include <memory>

class Caption;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class Splitter;
class cAIFunctions;
class cLotto;
class cVIZU_B;
class ctlList;
class ctlPlot;
class isButton;

// The Cirrato method in three steps: (1) list the draws of a period and search each for
// convergences of the chosen wheels; (2) extract the training examples of the selected
// convergence; (3) train a network on them and forecast two numbers. Every date can be looked at
// in a detail window of its own.
class frmCirrato : public QWidget {
    Q_OBJECT
public:
    explicit frmCirrato(QWidget* parent = nullptr);
    ~frmCirrato() override;

    // The period becomes the whole archive.
    void setDateStart2End();

    // The handlers, as the controls run them.
    void cmbElapsedTime_Click();
    void chkTutte_Click();
    void lstRuote_Click();
    void cmdZozuz_Click();
    void cmdCercaNumeri_Click();
    void listDate_ColumnClick(int lCol);
    void lstTrainingSet_ColumnClick(int lCol);
    void lstTrainingSet_SelectionChange(int lRow, int lCol);
    void listDate_DblClick(int lRow, int lCol);
    void lstTrainingSet_DblClick(int lRow, int lCol);
    void cmdDetailOpen_Click();
    void cmdDetailFormsClose_Click();
    void cmdHelp_Click();
    void cmdInfoCirrato_Click();
    void chkLearningRate_Click();
    void chkMaxEpoch_Click();
    void chkMaxError_Click();
    void chkAutoHidden_Click();
    void chkSortByAsc_Click();
    void cmdGetTrainingset_Click();
    void cmdElaboraDati_Click();
    void cmdStop_Click();

    // A forecast number from a convergence number and the network's output for it, in 1..90.
    static int foldForecast(double n, double o);

    bool running() const { return m_guard.isRunning(); }
    cVIZU_B& network() const { return *m_net; }
    QString convergenceInput() const { return m_sConvInput; }
    int hiddenCount() const { return m_nHidden; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildControls();
    void buildSettings(QWidget* panel);
    void setParam();
    void setSplitterLayout();
    QString selectedAliases() const;
    bool CheckWheelCount();
    // What a search shows: the draws of the period and the convergences found at them.
    struct Search;
    // The steps of a search, read before anything is shown; false when one failed (it has said
    // why) or the run was stopped.
    bool CaricaDati(rt::RunGuard::Run& run, Search& found);
    bool CaricaConvergenze(rt::RunGuard::Run& run, Search& found);
    void showSearch(const Search& found);
    void sortList(ctlList* list, int col);
    void openDetail(const QDate& date);
    void ResetDefaults();
    bool ResetAILSTM();
    int GetNormalizationType() const;
    QString automaticLearningRate(qint32 examples) const;
    void LoadTrainingSet();
    QString GetNetInfoText() const;
    void msgDebug(const QString& text, bool clear);
    QString GetNNTResult();
    QString GetForecastText();
    void onErrorNet(double dErr, const QList<double>& dErrTSet, int lEpochCounter);
    void onMomentum();

    // Controls.
    Splitter* m_splitter;
    QWidget* m_picture1;
    QWidget* m_picPlotter;
    ctlPlot* m_plot;
    isButton* m_cmdInfoCirrato;
    isButton* m_cmdHelp;
    QComboBox* m_cmbElapsedTime;
    QLineEdit* m_dtpDa;
    QLineEdit* m_dtpA;
    isButton* m_cmdZozuz;
    QCheckBox* m_chkTutte;
    QListWidget* m_lstRuote;
    Caption* m_capDate;
    isButton* m_cmdDetailOpen;
    isButton* m_cmdDetailFormsClose;
    ctlList* m_listDate;
    Caption* m_capConvergenze;
    ctlList* m_lstTrainingSet;
    QWidget* m_stepBar;
    isButton* m_cmdCercaNumeri;
    isButton* m_cmdGetTrainingset;
    QWidget* m_textPanel;
    Caption* m_capTrainingSet;
    QPlainTextEdit* m_txtTrainingset;
    QPlainTextEdit* m_txtInfoNNT;
    QWidget* m_bottomBar;
    isButton* m_cmdElaboraDati;
    isButton* m_cmdStop;
    // Settings column.
    QLineEdit* m_txtLearningRate;
    QCheckBox* m_chkLearningRate;
    QLineEdit* m_txtMaxEpoch;
    QCheckBox* m_chkMaxEpoch;
    QLineEdit* m_txtMaxError;
    QCheckBox* m_chkMaxError;
    QLineEdit* m_txtHiddenNumber;
    QCheckBox* m_chkAutoHidden;
    QCheckBox* m_chkSortByAsc;
    QCheckBox* m_ckhDynamicStandardization;
    std::array<QRadioButton*, 3> m_optNormalize{};
    QCheckBox* m_chkEarlyStop;

    // State.
    std::shared_ptr<cLotto> m_lotto;
    std::unique_ptr<cAIFunctions> m_ai;
    std::shared_ptr<cVIZU_B> m_net;
    bool m_bFormLoaded = false;
    bool m_syncingWheels = false;
    QString m_sConvInput;
    QString m_sRuota1;
    QString m_sRuota2;
    qint16 m_nInput = 3;
    qint16 m_nHidden = 0;
    qint16 m_nOutput = 2;
    bool m_bSortAsc = true;
    bool m_linesSorted = true; // the sides of the last extracted lines were sorted
    bool m_searching = false;
    qint32 m_lQtaEstrazioni = 0;
    qint32 m_lNumEsempi = 0;
    rt::RunGuard m_guard;
    rt::RunGuard::Run* m_run = nullptr; // the run on, while one is
};
