/*
 * Builds a small information window with a greeting, a product panel and buttons that open web
 * pages through mFSO::shelldoc. Most of the remaining code handles Esc, which closes the window on
 * release rather than on press. An event filter on the child widgets catches the release while one
 * of them has the keyboard, and the window's own key handlers cover events that reach the dialog
 * itself.
 */
#include "fInfo.h"
#include "forms/FormControl.h"
#include "forms/FormLook.h"
#include "core/ProgramLinks.h"
#include "core/SysParam.h"
#include "core/mFSO.h"
#include "forms/mFuncApp.h"
#include "core/mFunctions.h"

#include "controls/Caption.h"
#include "controls/isButton.h"
#include "ui/look/Fonts.h"
#include "ui/desktop/EscapeKey.h"

#include <QKeyEvent>
#include <QLabel>

namespace {
isButton* button(QWidget* host, const QString& name, const QString& caption)
{
    const isButton::Design design{.Caption = caption, .Font = ui::programFont(QStringLiteral("Verdana"), 8.25)};
    return new isButton(design, host, name);
}
} // namespace

// Positions are computed from width() and height(), so FormLook::setUp comes first. The filter
// loop at the end reaches only widgets that exist by then: a child added later must be made before
// that loop, or its key releases bypass eventFilter.
fInfo::fInfo(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("fInfo"));
    FormLook::setUp(this, QStringLiteral("Info"), 5085, 2985, QColor(32, 133, 200));

    {
        const Caption::Design design{.Caption = QStringLiteral("Welcome to ") + mFunctions::applicationTitle(),
                                     .Font = ui::programFont(QStringLiteral("Calibri"), 11, true),
                                     .BackColor = ui::rgb(32, 133, 200),
                                     .CaptionAligmend = 1};
        m_capTitle = new Caption(design, this, QStringLiteral("capTitle"));
        m_capTitle->setGeometry(0, 0, width(), 28);
    }

    auto* panel = new QWidget(this);
    panel->setGeometry(8, 32, width() - 16, 110);
    FormLook::setBackground(panel, QColor(224, 224, 224));
    // The title is copied in upper case when the window is built; a later change of
    // SysParam.productTitle does not show in an open window.
    m_lblProduct = new QLabel(SysParam.productTitle.toUpper(), panel);
    m_lblProduct->setObjectName(QStringLiteral("lblProduct"));
    m_lblProduct->setFont(ui::programFont(QStringLiteral("Arial"), 14, true));
    m_lblProduct->setGeometry(10, 12, panel->width() - 20, 30);
    m_lblThanks = new QLabel(QStringLiteral("Grazie per aver scelto Ruvello"), panel);
    m_lblThanks->setObjectName(QStringLiteral("lblThanks"));
    m_lblThanks->setFont(ui::programFont(QStringLiteral("Arial"), 9));
    m_lblThanks->setGeometry(10, 48, panel->width() - 20, 22);
    auto* line = new QFrame(panel);
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(10, 78, panel->width() - 20, 2);

    m_cmdSito = button(this, QStringLiteral("cmdSito"), QStringLiteral("Visita il sito"));
    m_cmdSito->setGeometry(8, height() - 44, 120, 32);
    m_cmdLicenza = button(this, QStringLiteral("cmdLicenza"), QStringLiteral("Licenza d'uso"));
    // Mirrors the left button: starting at width - 128 and 120 wide, it leaves the same 8 at the
    // right edge. Both end 12 above the bottom, 44 less their height of 32.
    m_cmdLicenza->setGeometry(width() - 128, height() - 44, 120, 32);
    // Placed outside the visible area, and hidden: neither Tab nor an assistive tool reaches a
    // button nobody can see.
    m_cmdDona = button(this, QStringLiteral("cmdDona"), QString());
    m_cmdDona->setGeometry(width() + 20, height() + 20, 32, 32);
    m_cmdDona->hide();
    // Runs once all three buttons exist, the hidden one included.
    mFuncApp::StyleButtons(this);

    connect(m_cmdSito, &isButton::Click, this, &fInfo::cmdSito_Click);
    connect(m_cmdLicenza, &isButton::Click, this, &fInfo::cmdLicenza_Click);
    connect(m_cmdDona, &isButton::Click, this, &fInfo::cmdDona_Click);

    // The window sees the keys first.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

void fInfo::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormControl::CenterForm(this);
}

void fInfo::cmdSito_Click() { mFSO::shelldoc(SysParam.httpRoot, 0); }
void fInfo::cmdLicenza_Click() { mFSO::shelldoc(ProgramLinks::licensePage()); }
void fInfo::cmdDona_Click() { mFSO::shelldoc(ProgramLinks::donationPage()); }

// The type is tested first, so ui::escapeForWindow is asked about key releases only. Returning
// true ends the event here, and the child never receives the release that closed the window;
// everything else goes on to the base class.
bool fInfo::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyRelease && ui::escapeForWindow(e)) {
        close();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

// The window closes when Esc is released, not when it is pressed.
void fInfo::keyPressEvent(QKeyEvent* e)
{
    // QDialog rejects itself as soon as Esc is pressed, so the press must not reach the base
    // class. Accepting it also keeps it from travelling on to a parent widget.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Needed beside eventFilter because the filter is installed on the children, not on the dialog:
// this handles a release delivered to the window itself.
void fInfo::keyReleaseEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyReleaseEvent(e);
}
