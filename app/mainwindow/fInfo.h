#pragma once
#include <QDialog>

class Caption;
class QLabel;
class isButton;

// The About window: a greeting with the application title, the web site and the terms of use.
// Esc closes it.
class fInfo : public QDialog {
    Q_OBJECT
public:
    explicit fInfo(QWidget* parent = nullptr);

    void cmdSito_Click();
    void cmdLicenza_Click();
    void cmdDona_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    Caption* m_capTitle;
    QLabel* m_lblProduct;
    QLabel* m_lblThanks;
    isButton* m_cmdSito;
    isButton* m_cmdLicenza;
    isButton* m_cmdDona;
};
