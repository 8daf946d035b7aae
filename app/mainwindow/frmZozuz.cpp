/*
 * Lets the user pick one of three fixed groups and leaves the choice in b_Selected and
 * s_ruote_selected for the caller to read once the modal show has ended. The constructor takes the
 * main window out of its topmost state and hideEvent restores it, so the two calls pair up over
 * one showing of the window.
 */
#include "frmZozuz.h"
#include "forms/FormControl.h"
#include "forms/FormLook.h"
#include "forms/WindowKit.h"
#include "forms/mFuncApp.h"
#include "mdiForm3.h"

#include "controls/isButton.h"
#include "ui/look/Colors.h"
#include "ui/look/Fonts.h"

#include <QRadioButton>

namespace {
using FormLook::twipRect;

// Both arrays are indexed by the option button's number, so their order must stay the same.
// Choosing the second button, index 1, returns "MI,GE,TO,VE".
const char* const kCaptions[3] = {"ROMA (RM-CA-FI-RN)", "MILANO (MI-GE-TO-VE)", "NAPOLI (NA-BA-PA)"};
const char* const kGroups[3] = {"RM,CA,FI,RN", "MI,GE,TO,VE", "NA,BA,PA"};

isButton* button(QWidget* host, const QString& name, const QString& caption)
{
    const isButton::Design design{
        .Style = 1, .Caption = caption, .Font = ui::programFont(QStringLiteral("Verdana"), 8.25)};
    return new isButton(design, host, name);
}
} // namespace

frmZozuz::frmZozuz(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmZozuz"));
    FormLook::setUp(this, QStringLiteral("Seleziona un gruppo di ruote ZOZUZ"), 3810, 1755,
                    ui::toQColor(FormLook::kStripColour));

    for (int i = 0; i < 3; ++i) {
        m_optZozuz[i] = new QRadioButton(QString::fromLatin1(kCaptions[i]), this);
        m_optZozuz[i]->setObjectName(QStringLiteral("optZozuz%1").arg(i));
        // The rows start at 105, 420 and 735; the last ends at 1065, above the buttons at 1260.
        m_optZozuz[i]->setGeometry(twipRect(0, 105 + 315 * i, 3795, 330));
    }
    // With an option checked from the start, pressing OK straight away returns the first group,
    // "RM,CA,FI,RN".
    m_optZozuz[0]->setChecked(true);
    WindowKit::optionGroup(m_optZozuz);
    m_cmdOK = button(this, QStringLiteral("cmdOK"), QStringLiteral("OK"));
    m_cmdOK->setGeometry(twipRect(630, 1260, 1275, 405));
    m_cmdCancel = button(this, QStringLiteral("cmdCancel"), QStringLiteral("Annulla"));
    m_cmdCancel->setGeometry(twipRect(1995, 1260, 1275, 405));
    connect(m_cmdOK, &isButton::Click, this, &frmZozuz::cmdOK_Click);
    connect(m_cmdCancel, &isButton::Click, this, &frmZozuz::cmdCancel_Click);

    // Load.
    mFuncApp::SetControls(this);
    mFuncApp::StyleButtons(this);
    mdiForm3::LeaveTopmost();
}

void frmZozuz::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormControl::CenterForm(this);
}

void frmZozuz::cmdOK_Click()
{
    b_Selected = true;
    for (int i = 0; i < 3; ++i) {
        if (m_optZozuz[i]->isChecked()) {
            s_ruote_selected = QString::fromLatin1(kGroups[i]);
            break;
        }
    }
    hide(); // ends the modal show; the results stay readable
}

// The fields are reset before close(), so the caller finds no group after a cancel. The close box
// and Esc do not come through here and leave both fields as they were.
void frmZozuz::cmdCancel_Click()
{
    b_Selected = false;
    s_ruote_selected.clear();
    close();
}

// However the picker goes away (OK, "Annulla", the close box, Esc), the main window's topmost
// state follows its "On Top" switch again.
void frmZozuz::hideEvent(QHideEvent* e)
{
    QDialog::hideEvent(e);
    mdiForm3::RestoreTopmost();
}

namespace MainWindows {
// The window has no parent, so no parent widget will delete it.
QWidget* newZozuzWindow() { return new frmZozuz; }
} // namespace MainWindows
