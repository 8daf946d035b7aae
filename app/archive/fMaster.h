#pragma once
#include "components/cLotto.h"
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
class WriteFailure;
class ctlGridNum;
class ctlList;
class ctlRicerchePers;
class ctlSistemiDef;
class ctlNumSel;
class isButton;

// The archive search window: filters (period, numbers, wheels, combination size), the search of
// the draw archive, the list of the matching draw dates and the draw of the selected date.
class fMaster : public QWidget {
    Q_OBJECT
public:
    explicit fMaster(QWidget* parent = nullptr);
    ~fMaster() override;

    // Both date boxes from the first and the last draw of the archive.
    void setDateStart2End();

    // The handlers, as the controls run them.
    void cmbElapsedTime_Click();
    void chkFilter_Click();
    void chkTutte_Click();
    void lstRuote_ItemCheck();
    void opt_Combination_Click(int index);
    void txtNumeri_Change();
    void txtNumeri_KeyUp();
    void ctlNumbers_NumberClick();
    void cmdResettaFormNumeriDaCercare_Click();
    void cmdReimposta_Click();
    void cmdHelp_Click();
    void cmdCercaNumeri_Click();
    void cmdSelectAllEstrazioni_Click();
    void cmdDeSelectAllEstrazioni_Click();
    void listDate_SelectionChange(int lRow, int lCol);
    void listDate_ColumnClick(int lCol);
    void listDate_DblClick(int lRow, int lCol);
    void cmdDetailOpen_Click();
    void cmdDetailFormsClose_Click();
    void cmdNew_Click();
    void cmdModEstr_Click();
    void cmdCancel_Click();
    void cmdSave_Click();
    void cmdDelete_Click();
    void cmdZozuz_Click();
    void ctlSistemiDef1_SystemaClick();
    void ctlRicerchePersonale_RecordSelected(int lRow, int lCol, qint32 ItemData, const QString& dtSave,
                                             const QString& dtDa, const QString& dtA, const QString& descrizione,
                                             const QString& numeri, const QString& ruote, short combinazione);
    void ctlRicerchePersonale_SaveClick(bool bNewRecord);
    // One search; nothing while another one fills the list.
    void CaricaDati();

    short combinationSize() const { return m_combinazione; }
    cLotto& lotto() const { return *m_lotto; }
    bool searchRunning() const { return m_guard.isRunning(); }
    // The report as written, CR LF line ends included (the pane shows it with its own line ends).
    QString reportText() const { return m_report; }
    // Whether the window may close (or the program end) now: a draw being typed that changed is
    // dropped only when the user says so.
    Q_INVOKABLE bool mayClose();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildControls();
    void setSplitter();
    void splitterBase_Resize();
    void setParam();
    void resetFilters();
    // Shows the draw of list row `lRow` (clicked on column `lCol`); false when the database
    // refused to read it: one box has said why, and the window shows what it showed.
    bool showDrawOfRow(int lRow, int lCol);
    // Selects the row of the draw the grid shows, on column `col` (none when no draw is shown or
    // it is not listed), raising nothing.
    void selectShownDraw(int col);
    // The caption above the grid names the draw it shows: its date and contest number.
    void nameShownDraw(const QString& dateText, int contest);
    void enableAdvancedFilter(bool on);
    bool vrfSearchFilter();
    void search(rt::RunGuard::Run& run);
    QString selectedAliases() const;
    void setEditMode();
    bool vrfEstrazione();
    // Whether `draw` may be stored under `date`: yes when the archive holds no other draw of that
    // date, else when the user agrees to replace it. No when the look-up was refused (one box says
    // the draw was not saved, and why).
    bool mayStoreUnder(const cEstrazione& draw, const QDate& date);
    // The one box of a save the database refused, which wrote nothing.
    void saySaveRefused(const WriteFailure& failure);
    // The draw as typed: the 55 numbers in reading order, the date and the contest number.
    QStringList typedDraw() const;
    // Notes the draw as typed now, to tell later whether the user changed it.
    void holdDraw();
    // Whether the draw being typed changed since "Nuova", "Modifica" or the last pick.
    bool typedDrawChanged() const;
    // Whether the draw being typed may be dropped: yes when nothing changed since "Nuova",
    // "Modifica" or the last pick, else when the user says so.
    bool mayDropTypedDraw();
    bool vrfSaveFilter();
    void LogStat();
    void LogStatGeneriche();
    void LogStatDistanze();
    void LogWrite(const QString& text);

    std::shared_ptr<cLotto> m_lotto;
    short m_combinazione = 1;
    bool m_loaded = false;
    bool m_syncingWheels = false;
    bool m_typing = false;
    bool m_edit = false;
    QString m_report;
    QStringList m_heldDraw;

    Splitter* m_splitterBase = nullptr;
    QWidget* m_pic1 = nullptr;
    QWidget* m_picInfo = nullptr;
    Caption* m_Caption1 = nullptr;
    QComboBox* m_cmbElapsedTime = nullptr;
    QLineEdit* m_dtpDa = nullptr;
    QLineEdit* m_dtpA = nullptr;
    QCheckBox* m_chkFilter = nullptr;
    QLineEdit* m_txtNumeri = nullptr;
    isButton* m_cmdResettaFormNumeriDaCercare = nullptr;
    Caption* m_lblNumSel = nullptr;
    ctlNumSel* m_ctlNumbers = nullptr;
    ctlSistemiDef* m_ctlSistemiDef1 = nullptr;
    isButton* m_cmdZozuz = nullptr;
    QCheckBox* m_chkTutte = nullptr;
    QListWidget* m_lstRuote = nullptr;
    std::array<QRadioButton*, 5> m_optCombination{};
    QCheckBox* m_chkPiu1Meno1 = nullptr;
    isButton* m_cmdCercaNumeri = nullptr;
    isButton* m_cmdReimposta = nullptr;
    isButton* m_cmdHelp = nullptr;
    Caption* m_capDate = nullptr;
    isButton* m_cmdSelectAllEstrazioni = nullptr;
    isButton* m_cmdDeSelectAllEstrazioni = nullptr;
    isButton* m_cmdDelete = nullptr;
    isButton* m_cmdNew = nullptr;
    isButton* m_cmdDetailOpen = nullptr;
    isButton* m_cmdDetailFormsClose = nullptr;
    isButton* m_cmdModEstr = nullptr;
    isButton* m_cmdSave = nullptr;
    isButton* m_cmdCancel = nullptr;
    Caption* m_capEstrData = nullptr;
    QLineEdit* m_dtEstrazione = nullptr;
    QLineEdit* m_txtConcorsoNum = nullptr;
    ctlList* m_listDate = nullptr;
    ctlGridNum* m_ctlGridNum = nullptr;
    ctlRicerchePers* m_ctlRicerchePersonale = nullptr;
    QPlainTextEdit* m_txtStatistiche = nullptr;

    rt::RunGuard m_guard;
};

namespace ArchiveWindows {
// A new archive search window, for the window factory.
QWidget* newSearchWindow();
} // namespace ArchiveWindows
