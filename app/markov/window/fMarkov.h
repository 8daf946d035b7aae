#pragma once
#include "components/cLotto.h"
#include "markov/cMarkov.h"
#include "numeric/cAIFunctions.h"
#include "runtime/RunGuard.h"
#include "ui/widgets/GridView.h"
#include "ui/access/TextPlace.h"

#include <QSet>
#include <QStringList>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class Caption;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class Splitter;
class isButton;
namespace ui {
class GridView;
}

// The Markov chain window: the drawn numbers of N draws on the chosen wheels become one series,
// the transition matrix of that series fills the matrix grid, the successors of the selected
// state fill the successors grid, and the forecasts and their tickets are written as text.
class fMarkov : public QWidget {
    Q_OBJECT
public:
    explicit fMarkov(QWidget* parent = nullptr);
    ~fMarkov() override;

    // The handlers, as the controls run them.
    void cmdElaboraDati_Click();
    void cmdPrevisioni_Click();
    void cmdSearchNum_Click();
    void cmdAbout_Click();
    void cmdZozuz_Click();
    void chkTutte_Click();
    void lstRuote_Click();
    void chkEstrazioneLast_Click();
    void chkEscludiSortiti_Click();
    void optMetodo_Click();
    void grdRes_SelectionChange(int lRow);
    void grdForecast_ColumnClick(int lCol);
    void setDtStartDtEnd();
    // Checks the end of the period as the focus leaves its field for `why`.
    void checkEndOnLeaving(Qt::FocusReason why);

    // The statement that reads the series of the checked wheels between the two period dates.
    QString seriesSql() const;
    // The series of the current settings: five numbers per archive row; none when the query fails.
    std::optional<QStringList> GetArchiveSeries(rt::RunGuard::Run& run);
    // A list cut into runs without repeats (before each number that repeats an earlier one),
    // the runs joined by CR LF.
    static QString SplitChainRuns(const QString& list);

    bool running() const { return m_guard.isRunning(); }
    cMarkov& model() { return *m_model; }
    // The output box's text as written, CR LF line ends included.
    QString outputText() const { return m_res; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildControls();
    void buildSettings(QWidget* p);
    void buildForecastPanel(QWidget* p);
    void setParams();
    void InitMarkovModel();
    void SetDefaultPeriod();
    void LoadCmbColonne();
    void LoadCmbNumGiocate();
    void LoadCmbStep();
    bool vrfRuote();
    int numTrainingSet() const;
    void LoadGrdRes(rt::RunGuard::Run& run, const std::optional<QStringList>& series);
    void clearResults();
    // What a run shows: the period's first draw, the matrix and the successors with their
    // caption, the report, and the model they come from, each grid and the report with the place
    // the user had in it. Kept at the click, and shown again when the run ends without one state
    // of the archive.
    struct Shown {
        QString periodStart;
        ui::GridModel::Contents matrix, successors;
        ui::GridView::Place matrixPlace, successorsPlace;
        QString caption;
        QString report;
        ui::TextPlace reportPlace;
        std::shared_ptr<cMarkov> model;
    };
    Shown onScreen() const;
    void showAgain(const Shown& before);
    // The successors of the state in the matrix grid's row.
    void LoadGrdMarkovChains(int row);
    void ArrangeLayout();
    void placeMainSplitter();

    // Forecasts and tickets.
    // The forecast's report, worked out (its reads included) without being shown: true when there
    // is one to show (a failure shows what was written before it, with the error box).
    bool computeForecast();
    void writeTransitionBlock(int step, const QStringList& list);
    QString Previsione2(bool bRemDup);
    QString Previsione3(const QString& list);
    QStringList tickets(const QString& list);
    QString ticketBlock(const QStringList& tickets);
    int ticketSeed() const;
    // Numbers of the list not drawn in the last N draws on the wheels (given as list positions)
    // up to the end date, in their order; none when every number was drawn.
    std::optional<QList<double>> RimuoviNumeriSortitiInPrec(const QString& endDate, const QString& numbers,
                                                            const QString& wheels, int n, const QString& sep);
    QString removalSql(const QString& inList, const QString& startDate, const QString& endDate,
                       const QString& wheelPositions) const;
    void msgDebug(const QString& text, bool clear = false);
    void showOutput();

    std::shared_ptr<cMarkov> m_model;
    std::shared_ptr<cLotto> m_lotto;
    std::shared_ptr<cAIFunctions> m_ai;
    bool m_syncingWheels = false;
    bool m_arranging = false;
    // A check of the end of the period waits for the focus move, or its box is up.
    bool m_endCheckOn = false;
    QString m_res;

    // The numbers drawn in the last N draws, read once per forecast.
    struct DrawnCache {
        QString key;
        bool failed = false;
        QSet<int> drawn;
    };
    std::optional<DrawnCache> m_drawn;

    QWidget* m_surface = nullptr; // the design, scrolled on a small screen
    Splitter* m_Splitter1 = nullptr;
    Splitter* m_Splitter2 = nullptr;
    Splitter* m_Splitter3 = nullptr;
    QWidget* m_picBottom = nullptr;
    QWidget* m_picSettings = nullptr;
    QWidget* m_picForecast = nullptr;
    QWidget* m_picForecastSettings = nullptr;
    QWidget* m_picRes = nullptr;
    Caption* m_capSettings = nullptr;
    Caption* m_capForecast = nullptr;
    isButton* m_cmdElaboraDati = nullptr;
    isButton* m_cmdZozuz = nullptr;
    QCheckBox* m_chkTutte = nullptr;
    QListWidget* m_lstRuote = nullptr;
    QLineEdit* m_txtNumTrainingSet = nullptr;
    QLineEdit* m_dtpA = nullptr;
    QCheckBox* m_chkEstrazioneLast = nullptr;
    QLineEdit* m_dtpDa = nullptr;
    std::array<QRadioButton*, 2> m_optViewTp{};
    Caption* m_lblSearch = nullptr;
    QLineEdit* m_txtNum = nullptr;
    isButton* m_cmdSearchNum = nullptr;
    isButton* m_cmdAbout = nullptr;
    ui::GridView* m_grdRes = nullptr;

    std::array<QRadioButton*, 2> m_optMetodo{};
    QCheckBox* m_chkStat = nullptr;
    QComboBox* m_cmbNumGiocate = nullptr;
    QComboBox* m_cmbColonne = nullptr;
    QComboBox* m_cmbStep = nullptr;
    Caption* m_lblStep = nullptr;
    QLineEdit* m_txtJumpColCombi = nullptr;
    QLineEdit* m_txtSeed = nullptr;
    QLineEdit* m_txtPrecisione = nullptr;
    Caption* m_lblPrecisione = nullptr;
    QCheckBox* m_chkEscludiSortiti = nullptr;
    QLineEdit* m_txtSortiti = nullptr;
    QCheckBox* m_chkRemDup = nullptr;
    isButton* m_cmdPrevisioni = nullptr;
    Caption* m_lblInfo = nullptr;
    ui::GridView* m_grdForecast = nullptr;
    QPlainTextEdit* m_txtRes = nullptr;

    rt::RunGuard m_guard;
};

namespace MarkovWindows {
// A new Markov chain window, for the window factory.
QWidget* newMarkovWindow();
} // namespace MarkovWindows
