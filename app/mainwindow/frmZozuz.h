#pragma once
#include <QDialog>

class QRadioButton;
class isButton;

// The wheel-group picker: one of the three ZOZUZ groups. The caller shows a new picker modal,
// then reads b_Selected and, when it is true, s_ruote_selected (wheel aliases joined by ",").
// While the picker is up the main window is not topmost.
class frmZozuz : public QDialog {
    Q_OBJECT
    // Read by name by callers that know the picker only from the window factory.
    Q_PROPERTY(bool b_Selected MEMBER b_Selected)
    Q_PROPERTY(QString s_ruote_selected MEMBER s_ruote_selected)
public:
    explicit frmZozuz(QWidget* parent = nullptr);

    bool b_Selected = false;
    QString s_ruote_selected;

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void hideEvent(QHideEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QRadioButton* m_optZozuz[3];
    isButton* m_cmdOK;
    isButton* m_cmdCancel;
};

namespace MainWindowDialogs {
// A new wheel-group picker, for the window factory.
QWidget* newWheelGroupPicker();
} // namespace MainWindowDialogs
