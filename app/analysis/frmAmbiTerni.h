#pragma once
#include "runtime/RunGuard.h"

#include <QWidget>
#include <array>
#include <memory>

class Caption;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class Splitter;
class cAIFunctions;
class cLotto;
class isButton;
namespace ui {
class GridView;
}

// The pair statistics window: for each of the 4005 pairs of the numbers 1 to 90, six statistics
// of its outings in a period on every wheel and on all wheels together (a grid of 24030 rows),
// and a filter pass that reports the pairs whose statistics fall within the chosen ranges.
class frmAmbiTerni : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPairs = 4005;
    static constexpr int kStats = 6;      // statistic rows of a pair's block
    static constexpr int kColTutte = 15;  // the all-wheels column

    explicit frmAmbiTerni(QWidget* parent = nullptr);
    ~frmAmbiTerni() override;

    // Both date boxes from the first and the last draw of the archive.
    void setDateStart2End();
    // The empty grid: columns, 24030 rows, the labels and their fonts.
    void ImpostaGrigliaAmbi();
    // The six filters back to their bounds and ticks.
    void ReimpostaFiltri();
    // Enables or disables the commands and the filter panel (never "Stop", the period or the grid).
    void AbilitaComandi(bool enabled);

    // The handlers, as the controls run them.
    void cmbElapsedTime_Click();
    void cmdElaboraDati_Click();
    void cmdCercaConFiltro_Click();
    void cmdReimposta_Click();
    void chkStopLoadDist_Click();

    bool running() const { return m_guard.isRunning(); }
    // The pane's text as written, CR LF line ends included.
    QString reportText() const { return m_report; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct FilterRow {
        QCheckBox* check = nullptr;
        Caption* caption = nullptr;
        QLineEdit* lower = nullptr;
        QLineEdit* upper = nullptr;
    };

    void buildControls();
    void setUp();
    void gridSet(int foreColor);
    void arrangePanes();
    // False when the load ended early (stop, closing, a refused read, an archive that kept
    // changing); `written`: whether it had begun writing the grid.
    bool CaricaStatisticheAmbi(rt::RunGuard::Run& run, bool& written);
    void filtraRicerche(rt::RunGuard::Run& run);
    void msgDebug(const QString& text, bool clearFirst);
    void followTick(int filter);
    bool keyFiltered(QObject* o, QEvent* e);

    std::unique_ptr<cAIFunctions> m_ai;
    std::shared_ptr<cLotto> m_lotto;
    bool m_loaded = false;
    QString m_report;

    Splitter* m_Splitter2 = nullptr;
    Splitter* m_Splitter1 = nullptr;
    QWidget* m_picBase1 = nullptr;
    QWidget* m_picHeader = nullptr;
    QWidget* m_picCmd1 = nullptr;
    QWidget* m_picFiltri = nullptr;
    QWidget* m_picHeaderFiltro = nullptr;
    QWidget* m_picFiltriRows = nullptr;
    QWidget* m_picRes = nullptr;
    QWidget* m_picHeaderRes = nullptr;
    QComboBox* m_cmbElapsedTime = nullptr;
    QLineEdit* m_dtpDa = nullptr;
    QLineEdit* m_dtpA = nullptr;
    ui::GridView* m_lstRes = nullptr;
    isButton* m_cmdElaboraDati = nullptr;
    isButton* m_chkStopLoadDist = nullptr;
    QCheckBox* m_chkEscludiRN = nullptr;
    QCheckBox* m_chkTutteLeRuoteOnly = nullptr;
    std::array<FilterRow, 6> m_filters{};
    isButton* m_cmdCercaConFiltro = nullptr;
    isButton* m_cmdReimposta = nullptr;
    QPlainTextEdit* m_txtResStat = nullptr;

    rt::RunGuard m_guard;
};

namespace AmbiTerniWindows {
// A new pair statistics window, for the window factory.
QWidget* newPairStatsWindow();
} // namespace AmbiTerniWindows
