#pragma once
#include <QDialog>

class Caption;
class QPlainTextEdit;
class isButton;

// The notice the user must accept at the first start: start-up shows it modal and reads
// bAccepted when it has closed.
class fConsense : public QDialog {
    Q_OBJECT
public:
    explicit fConsense(QWidget* parent = nullptr);

    // True only when the user pressed "Sono d'accordo".
    bool bAccepted = false;

    // The notice text: 19 lines, each ended by CR LF.
    static QString noticeText();

    void cmdAccetto_Click();
    void cmdNonAccetto_Click();
    void cmdLicenza_Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    Caption* m_capTitle;
    QPlainTextEdit* m_txtAvviso;
    isButton* m_cmdAccetto;
    isButton* m_cmdNonAccetto;
    isButton* m_cmdLicenza;
};
