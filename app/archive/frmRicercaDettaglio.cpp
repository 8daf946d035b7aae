#include "frmRicercaDettaglio.h"
#include "forms/WindowKit.h"
#include "controls/ctlGridNum.h"
#include "core/mFunctions.h"
#include "core/mMain.h"
#include "forms/FormControl.h"
#include "forms/FormLook.h"
#include "forms/mFunctionsWindows.h"
#include "ui/widgets/GridView.h"

#include <QCheckBox>
#include <QKeyEvent>

frmRicercaDettaglio::frmRicercaDettaglio(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmRicercaDettaglio"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Dettaglio Estrazione"));
    resize(FormLook::px(3225), FormLook::px(3870));
    m_chkOnTop = new QCheckBox(QStringLiteral("On Top"), this);
    m_chkOnTop->setObjectName(QStringLiteral("chkOnTop"));
    QFont bold = m_chkOnTop->font();
    bold.setBold(true);
    m_chkOnTop->setFont(bold);
    m_chkOnTop->setGeometry(0, 0, width(), FormLook::px(285));
    m_ctlGridNum = new ctlGridNum(this);
    m_ctlGridNum->setObjectName(QStringLiteral("ctlGridNum"));
    // A screen reader reads the grid as the draw it shows.
    FormLook::nameFields(this, {{"ctlGridNum", {}, "Estrazione"}});
    connect(m_chkOnTop, &QCheckBox::clicked, this, &frmRicercaDettaglio::chkOnTop_Click);
}

void frmRicercaDettaglio::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (m_loaded)
        return;
    m_loaded = true;
    caricaEstr();
    // The draw is what the window shows: the keyboard is there when it opens.
    m_ctlGridNum->grid()->setFocus(Qt::ActiveWindowFocusReason);
    resizeControls();
    // The grid lays its rows and columns out at the whole sizes nearest its share of the window,
    // which may need a few pixels more than the window gives: the window takes them, and RN's row
    // and the last column show whole.
    const QSize over = (m_ctlGridNum->grid()->size() - m_ctlGridNum->size()).expandedTo(QSize(0, 0));
    if (!over.isNull())
        resize(size() + over);
    FormControl::CenterForm(this);
    m_chkOnTop->setChecked(true);
    chkOnTop_Click();
    mFunctions::ShowOnTopAvailability(m_chkOnTop);
}

void frmRicercaDettaglio::caricaEstr()
{
    mFunctions::TrapVoid(QStringLiteral("frmRicercaDettaglio.caricaEstr()"), [&] {
        WindowKit::showDrawOf(dtRicerca, m_ctlGridNum, this);
        if (!sNums.isEmpty())
            m_ctlGridNum->EvidenziaNumeriTrovati(sNums, comb, 12, bPiu1Meno1);
    });
}

void frmRicercaDettaglio::chkOnTop_Click() { mFunctions::AlwaysOnTop(this, m_chkOnTop->isChecked(), false); }

void frmRicercaDettaglio::resizeControls()
{
    const int top = m_chkOnTop->height();
    if (height() - top > 0)
        m_ctlGridNum->setGeometry(0, top, width(), height() - top);
    m_chkOnTop->resize(width(), m_chkOnTop->height());
}

void frmRicercaDettaglio::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    resizeControls();
}

void frmRicercaDettaglio::keyReleaseEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyReleaseEvent(e);
}
