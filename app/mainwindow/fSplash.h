#pragma once
#include <QDialog>

class QLabel;
class QTimer;

// The splash shown by start-up: the logo, the version and a small activity indicator. Shown
// modal, it closes itself after two seconds.
class fSplash : public QDialog {
    Q_OBJECT
public:
    explicit fSplash(QWidget* parent = nullptr);

    // The timers' handlers: the window unloads itself; the indicator moves on.
    void tmrSplash_Timer();
    void tmrLoading_Timer();

    short counter() const { return m_counter; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QLabel* m_picLogo1;
    QLabel* m_picLogo2;
    QLabel* m_lblStatus;
    QLabel* m_lblVersion;
    QTimer* m_tmrSplash;
    QTimer* m_tmrLoading;
    short m_counter = 0;
};
