#pragma once
#include <QDialog>

class Caption;
class isButton;

// The About box of the Markov chain window: a picture, the title, the credits, a link to the
// maker's web site and "Chiudi".
class fAboutMarkov : public QDialog {
    Q_OBJECT
public:
    explicit fAboutMarkov(QWidget* parent = nullptr);

    void lblLink_Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    Caption* m_lblLink = nullptr;
    isButton* m_cmdChiudi = nullptr;
};
