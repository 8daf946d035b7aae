#pragma once
#include "runtime/RunGuard.h"

#include <QWidget>
#include <memory>

class Caption;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class Splitter;
class cSistemi;
class ctlList;
class ctlNumSel;
class ctlSistemiDef;
class isButton;

// The number systems window: the stored systems under four filters, an editor of one system
// (fields, the board of the numbers, the combinations as text), saving and deleting, and the
// generators that write the combinations (integral system, systems from the most frequent or
// the most late numbers, number replacement) with the theoretical probability of the system.
class fSistemi : public QWidget {
    Q_OBJECT
public:
    explicit fSistemi(QWidget* parent = nullptr);
    ~fSistemi() override;

    // The handlers, as the controls run them.
    void cmdCerca_Click();
    void cmdReimposta_Click();
    void cmdHelp_Click();
    void cmdCheckAll_Click();
    void cmdUncheck_Click();
    void cmdDelete2_Click();
    void lstSistemi_SelectionChange(int lRow, int lCol);
    void cmdNew_Click();
    void cmdSave_Click();
    void cmdSaveNew_Click();
    void ctlNumbers_NumberClick();
    void ctlSistemiDef1_SystemaClick();
    void cmdResettaFormNumeriDaCercare_Click();
    void txtNumeri_KeyUp();
    void txtCombiRes_Validate();
    void cmdSisIntegrale_Click();
    void cmdSisFrequenti_Click();
    void cmdSisRitardatari_Click();
    void cmdConvertiNumeriSis_Click();

    void loadFilter();
    // True when the list shows the systems read.
    bool CaricaListaSistemi();
    // Loads the system into the editor; false when the database refused a read of it (one box
    // has said why), and the editor shows what it showed.
    bool CaricaSistema(qint32 idSis);
    bool VerificaNumeriCombinazioni();
    bool VerificaSistema();
    void CalcolaProbabilitaTeorica();

    qint32 currentId() const { return m_idSis; }
    // The combination text with CR LF between its lines, as the library takes it.
    QString combiText() const;
    bool running() const { return m_guard.isRunning(); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildControls();
    void setUp();
    void setCombiText(const QString& text);
    void layoutLeft();
    void layoutRight();
    // Stores the editor over system `replaced` (0: as a new one); the editor takes the stored key.
    void Save(qint32 replaced);
    // A system's numbers replaced by the top of a ranking of the picked wheels and period.
    void fromRanking(bool frequent);
    // A 16-bit field value, or a warning with the focus on the field.
    bool fieldValue(QLineEdit* field, const QString& caption, qint16& value);
    // The warning of a numeric field that holds no number in the 16-bit range, focus on it; false.
    bool refuseField(QLineEdit* field, const QString& caption);

    std::shared_ptr<cSistemi> m_sistemi;
    qint32 m_idSis = 0;
    bool m_typing = false;
    bool m_filling = false;

    Splitter* m_splitterBase = nullptr;
    Splitter* m_splitterRight = nullptr;
    QWidget* m_picCmdLeft = nullptr;
    QWidget* m_picHeader1 = nullptr;
    QWidget* m_picCmd1 = nullptr;
    QWidget* m_picRightTop = nullptr;
    QWidget* m_picRight = nullptr;
    QComboBox* m_cmbQtaNums = nullptr;
    QComboBox* m_cmbNumGiocate = nullptr;
    QComboBox* m_cmbColonne = nullptr;
    QComboBox* m_cmbGaranzia = nullptr;
    isButton* m_cmdReimposta = nullptr;
    isButton* m_cmdCheckAll = nullptr;
    isButton* m_cmdUncheck = nullptr;
    isButton* m_cmdDelete2 = nullptr;
    ctlList* m_lstSistemi = nullptr;
    isButton* m_cmdCerca = nullptr;
    isButton* m_cmdHelp = nullptr;
    QComboBox* m_cmbSisTipo2 = nullptr;
    QLineEdit* m_txtQtaNums = nullptr;
    QLineEdit* m_txtNGiocate = nullptr;
    QLineEdit* m_txtNColonne = nullptr;
    QLineEdit* m_txtGaranzia = nullptr;
    QLineEdit* m_txtDescrizione = nullptr;
    QLineEdit* m_txtNumeri = nullptr;
    ctlNumSel* m_ctlNumbers = nullptr;
    ctlSistemiDef* m_ctlSistemiDef1 = nullptr;
    Caption* m_lblNumSel = nullptr;
    isButton* m_cmdResettaFormNumeriDaCercare = nullptr;
    isButton* m_cmdSisRitardatari = nullptr;
    isButton* m_cmdSisFrequenti = nullptr;
    isButton* m_cmdSisIntegrale = nullptr;
    isButton* m_cmdConvertiNumeriSis = nullptr;
    isButton* m_cmdNew = nullptr;
    isButton* m_cmdSave = nullptr;
    isButton* m_cmdSaveNew = nullptr;
    QPlainTextEdit* m_txtStatistiche = nullptr;
    Caption* m_capNCombiFound = nullptr;
    QPlainTextEdit* m_txtCombiRes = nullptr;

    rt::RunGuard m_guard;
};

namespace SystemsWindows {
// A new number systems window, for the window factory.
QWidget* newSystemsWindow();
} // namespace SystemsWindows
