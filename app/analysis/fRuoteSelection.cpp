/*
 * Builds a dialog for choosing a date range and one or more wheels, and leaves the answer in
 * public fields that outlive the closing. The constructor creates the controls, connects them and
 * then loads the wheels, the period presets and the archive's date range. OK passes through
 * vrfSelection before it writes the fields; Annulla and Esc share cmdCancel_Click, and the close
 * box is handled in closeEvent. Three flags keep these paths apart: m_loaded holds back the
 * presets during loading, m_busy stops the check box and the list from answering each other, and
 * m_unloading marks a close that comes from code.
 */
#include "fRuoteSelection.h"
#include "SystemsLook.h"
#include "controls/Caption.h"
#include "controls/isButton.h"
#include "core/mFunctions.h"
#include "core/mMain.h"
#include "forms/FormControl.h"
#include "forms/FormLook.h"
#include "forms/mDBWindows.h"
#include "forms/mFuncApp.h"
#include "forms/mFunctionsWindows.h"

#include "runtime/Dates.h"
#include "runtime/RtError.h"
#include "ui/look/Colors.h"
#include "ui/look/Fonts.h"
#include "ui/desktop/EscapeKey.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

namespace {
using FormLook::caption;
using FormLook::twipRect;
using SystemsLook::button;
} // namespace

fRuoteSelection::fRuoteSelection(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("fRuoteSelection"));
    FormLook::setUp(this, QStringLiteral("Seleziona le ruote"), 4500, 5325, ui::toQColor(FormLook::kStripColour));

    caption(this, "lblPeriodo", QStringLiteral("Periodo"))->setGeometry(twipRect(120, 120, 840, 315));
    m_cmbElapsedTime = new QComboBox(this);
    m_cmbElapsedTime->setObjectName(QStringLiteral("cmbElapsedTime"));
    m_cmbElapsedTime->setEditable(false);
    m_cmbElapsedTime->setGeometry(twipRect(1020, 120, 3240, 315));
    caption(this, "lblDal", QStringLiteral("Dal"))->setGeometry(twipRect(120, 540, 420, 315));
    m_dtpDa = new QLineEdit(this);
    m_dtpDa->setObjectName(QStringLiteral("dtpDa"));
    m_dtpDa->setGeometry(twipRect(1020, 540, 1380, 315));
    caption(this, "lblAl", QStringLiteral("al"))->setGeometry(twipRect(2520, 540, 300, 315));
    m_dtpA = new QLineEdit(this);
    m_dtpA->setObjectName(QStringLiteral("dtpA"));
    m_dtpA->setGeometry(twipRect(2880, 540, 1380, 315));
    m_chkTutte = new QCheckBox(QStringLiteral("Tutte le ruote"), this);
    m_chkTutte->setObjectName(QStringLiteral("chkTutte"));
    m_chkTutte->setGeometry(twipRect(120, 960, 4140, 315));
    m_lstRuote = new QListWidget(this);
    m_lstRuote->setObjectName(QStringLiteral("lstRuote"));
    m_lstRuote->setSelectionMode(QAbstractItemView::MultiSelection);
    m_lstRuote->setGeometry(twipRect(120, 1320, 4140, 3120));
    m_picCmd1 = new QWidget(this);
    m_picCmd1->setObjectName(QStringLiteral("picCmd1"));
    m_picCmd1->setGeometry(twipRect(0, 4560, 4500, 765));
    FormLook::setBackground(m_picCmd1, ui::toQColor(FormLook::kDarkColour));
    m_cmdOK = button(m_picCmd1, "cmdOK", QStringLiteral("OK"), twipRect(840, 180, 1275, 405));
    m_cmdCancel = button(m_picCmd1, "cmdCancel", QStringLiteral("Annulla"), twipRect(2385, 180, 1275, 405));

    connect(m_cmdOK, &isButton::Click, this, &fRuoteSelection::cmdOK_Click);
    connect(m_cmdCancel, &isButton::Click, this, &fRuoteSelection::cmdCancel_Click);
    connect(m_chkTutte, &QCheckBox::clicked, this, &fRuoteSelection::chkTutte_Click);
    connect(m_lstRuote, &QListWidget::itemSelectionChanged, this, &fRuoteSelection::lstRuote_ItemCheck);
    connect(m_cmbElapsedTime, qOverload<int>(&QComboBox::activated), this, [this] { cmbElapsedTime_Click(); });
    FormLook::nameFields(this, {{"cmbElapsedTime", {"lblPeriodo"}},
                                {"dtpDa", {"lblDal"}},
                                {"dtpA", {"lblAl"}},
                                {"lstRuote", {}, "Ruote"}});
    // The chain is set pair by pair, so a control added to the dialog gets its place in the tab
    // order only by being put in this array.
    QWidget* order[] = {m_cmbElapsedTime, m_dtpDa, m_dtpA, m_chkTutte, m_lstRuote, m_cmdOK, m_cmdCancel};
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    // Key preview: Esc cancels from any control.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // findChildren does not return the dialog itself, so it needs its own filter for keys that
    // arrive while no child has the focus.
    installEventFilter(this);

    // Load.
    mFuncApp::SetControls(this);
    mFuncApp::StyleButtons(this);
    m_loaded = false;
    SRUOTE_SEL.clear();
    SDTDA_SEL.clear();
    SDTA_SEL.clear();
    try {
        // A failure here is logged and the constructor goes on. If the list stays empty,
        // vrfSelection refuses OK because no wheel is selected.
        mDB::CaricaListaRuote(m_lstRuote);
    } catch (const std::exception&) {
        QString l = QStringLiteral("fRuoteSelection.Form_Load()");
        mFunctions::LogError(l);
    }
    mFuncApp::FillPeriodCombo(m_cmbElapsedTime);
    m_cmbElapsedTime->setCurrentIndex(0);
    setDateRange();
    // setChecked does not emit clicked, so the handler is called by hand to select the rows that
    // go with the tick.
    m_chkTutte->setChecked(true);
    chkTutte_Click();
    m_loaded = true;
}

void fRuoteSelection::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormControl::CenterForm(this);
}

// Both ends of the range are fetched before either box is written, so a failed read cannot leave a
// new start date beside an old end date.
void fRuoteSelection::setDateRange()
{
    Variant first, last;
    try {
        mMain::GetStoricoDateRange(first, last);
    } catch (const std::exception&) {
        return; // the boxes stay as they are; OK then asks for dates
    }
    m_dtpDa->setText(first.toText());
    m_dtpA->setText(last.toText());
}

void fRuoteSelection::cmbElapsedTime_Click()
{
    // An index of -1 means that no preset is chosen, so there is nothing to apply to the date
    // boxes.
    if (!m_loaded || m_cmbElapsedTime->currentIndex() < 0)
        return;
    mFuncApp::ApplyPeriodPreset(m_cmbElapsedTime, m_dtpDa, m_dtpA, QStringLiteral("fRuoteSelection.cmbElapsedTime_Click()"));
}

void fRuoteSelection::chkTutte_Click()
{
    if (m_busy)
        return;
    // Changing the rows fires itemSelectionChanged while the selection is only partly done.
    // Without m_busy, lstRuote_ItemCheck would then reset the very check box that this call is
    // following.
    m_busy = true;
    mFunctions::ListSelectAll(m_lstRuote, m_chkTutte->isChecked());
    m_busy = false;
}

void fRuoteSelection::lstRuote_ItemCheck()
{
    if (m_busy)
        return;
    m_busy = true;
    // With 10 wheels, 10 selected rows tick the box and 9 clear it; an empty list gives 0 >= 0 and
    // ticks it too.
    m_chkTutte->setChecked(mFunctions::ListCountSelected(m_lstRuote) >= m_lstRuote->count());
    m_busy = false;
}

bool fRuoteSelection::vrfSelection()
{
    return mFunctions::Trap(QStringLiteral("fRuoteSelection.vrfSelection()"), false, [&] {
        const std::optional<QDate> a = rt::readDate(m_dtpA->text());
        const std::optional<QDate> da = rt::readDate(m_dtpDa->text());
        if (!a || !da) {
            mFunctions::MsgWarning(QStringLiteral("Le date devono avere un formato coerente (DD/MM/YYYY)"));
            return false;
        }
        // The comparison is strict: a range from 01/05/2020 to 01/05/2020 is refused, while one
        // ending on 02/05/2020 passes.
        if (!(*a > *da)) {
            mFunctions::MsgWarning(QStringLiteral("La data di inizio deve essere minore rispetto la data di fine!"));
            return false;
        }
        if (mFunctions::ListCountSelected(m_lstRuote) == 0) {
            mFunctions::MsgWarning(QStringLiteral("Selezionare almeno una ruota!"));
            m_lstRuote->setFocus();
            return false;
        }
        return true;
    });
}

void fRuoteSelection::cmdOK_Click()
{
    if (!vrfSelection())
        return;
    // The aliases follow the order of the list, not that of the clicks, and rows with blank text
    // are left out. Two chosen wheels with aliases A and B first give "A,B," and the last comma is
    // then cut, leaving "A,B".
    QString aliases;
    for (int i = 0; i < m_lstRuote->count(); ++i) {
        const QListWidgetItem* item = m_lstRuote->item(i);
        if (item->isSelected() && !item->text().trimmed().isEmpty())
            aliases += mFuncApp::GetRuotaAlias(item->text()) + u',';
    }
    if (aliases.endsWith(u','))
        aliases.chop(1);
    SRUOTE_SEL = aliases;
    SDTDA_SEL = m_dtpDa->text();
    SDTA_SEL = m_dtpA->text();
    // The fields must be set before unload(), because the caller reads them as soon as the modal
    // loop ends.
    B_CANCEL = false;
    unload();
}

void fRuoteSelection::cmdCancel_Click()
{
    SRUOTE_SEL.clear();
    SDTDA_SEL.clear();
    SDTA_SEL.clear();
    B_CANCEL = true;
    unload();
}

void fRuoteSelection::unload()
{
    // close() delivers the close event before it returns, so the flag is up exactly while
    // closeEvent needs it to tell this close from the user's.
    m_unloading = true;
    close();
    m_unloading = false;
}

// The close box (or the window menu) cancels; an unload from code keeps what OK or Annulla set.
void fRuoteSelection::closeEvent(QCloseEvent* e)
{
    if (!m_unloading) {
        SRUOTE_SEL.clear();
        SDTDA_SEL.clear();
        SDTA_SEL.clear();
        B_CANCEL = true;
    }
    QDialog::closeEvent(e);
}

// QDialog's own reject hides the dialog without a close event, so closeEvent would not run and
// B_CANCEL would keep its initial false, which the caller would take for OK. The press is
// therefore swallowed on the dialog and its children.
bool fRuoteSelection::eventFilter(QObject* o, QEvent* e)
{
    // Esc never reaches the dialog's own reject: it cancels as Annulla does, on its release.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
        return true;
    if (e->type() == QEvent::KeyRelease && ui::escapeForWindow(e)) {
        cmdCancel_Click();
        return true;
    }
    return QDialog::eventFilter(o, e);
}
