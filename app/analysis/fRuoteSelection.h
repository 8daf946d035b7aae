#pragma once
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QWidget;
class isButton;

// The wheel and period picker: the caller shows a new one modal, then reads the four public
// fields. OK hands back the chosen wheels' aliases and the two date texts as typed; Annulla, Esc
// and the close box hand back empty texts and B_CANCEL.
class fRuoteSelection : public QDialog {
    Q_OBJECT
public:
    explicit fRuoteSelection(QWidget* parent = nullptr);

    QString SRUOTE_SEL;
    QString SDTDA_SEL;
    QString SDTA_SEL;
    bool B_CANCEL = false;

    bool vrfSelection();

    void cmdOK_Click();
    void cmdCancel_Click();
    void chkTutte_Click();
    void lstRuote_ItemCheck();
    void cmbElapsedTime_Click();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void setDateRange();
    // Unloads the dialog from code: the fields stay as the caller of this set them.
    void unload();

    bool m_loaded = false;
    bool m_busy = false;
    bool m_unloading = false;
    QComboBox* m_cmbElapsedTime = nullptr;
    QLineEdit* m_dtpDa = nullptr;
    QLineEdit* m_dtpA = nullptr;
    QCheckBox* m_chkTutte = nullptr;
    QListWidget* m_lstRuote = nullptr;
    QWidget* m_picCmd1 = nullptr;
    isButton* m_cmdOK = nullptr;
    isButton* m_cmdCancel = nullptr;
};
