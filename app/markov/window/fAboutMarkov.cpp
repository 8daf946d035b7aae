/*
 * Builds a small fixed dialog in code, with positions in twips that twipRect converts for Qt. The
 * button, the title bar and Escape close it, and the link label opens the address it shows. Texts
 * come from SysParam when the dialog is created, so later changes there don't reach an open box.
 */
#include "fAboutMarkov.h"
#include "controls/Caption.h"
#include "controls/TextPane.h"
#include "controls/isButton.h"
#include "core/SysParam.h"
#include "core/mFSO.h"
#include "forms/FormLook.h"
#include "forms/ProgramPictures.h"
#include "ui/look/Fonts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

using FormLook::twipRect;

fAboutMarkov::fAboutMarkov(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("fAboutMarkov"));
    FormLook::setUp(this, QStringLiteral("About Markov Chain Matrix"), 8595, 2640, QColor(224, 224, 224));

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picLogo"));
    picture->setGeometry(twipRect(0, 0, 2400, 2640));
    picture->setAlignment(Qt::AlignCenter);
    // The pixmap is asked for with the screen's pixel ratio, so a 64 x 64 picture stays sharp at a
    // scale of 200 %, where it needs 128 x 128 device pixels.
    picture->setPixmap(
        ProgramPictures::icon(ProgramPictures::Kind::Information).pixmap(QSize(64, 64), picture->devicePixelRatioF()));

    FormLook::caption(this, "lblTitle", QStringLiteral("Markov Chain Matrix"), twipRect(2520, 120, 5900, 420), 0xE0E0E0,
                      12, 0x000000);
    auto* credits = new TextPane(this);
    credits->setObjectName(QStringLiteral("txtCredits"));
    credits->setReadOnly(true);
    credits->setPlainText(SysParam.productTitle + u' ' + SysParam.versionText);
    credits->setGeometry(twipRect(2520, 600, 5900, 1080));
    m_lblLink =
        FormLook::caption(this, "lblLink", SysParam.httpRoot, twipRect(2520, 1740, 4200, 315), 0xE0E0E0, 8, 0x008000);
    m_cmdChiudi = new isButton(isButton::Design{.Caption = QStringLiteral("Chiudi")}, this, QStringLiteral("cmdChiudi"));
    m_cmdChiudi->setGeometry(twipRect(6900, 2100, 1500, 420));

    connect(m_cmdChiudi, &isButton::Click, this, &QDialog::reject);
    connect(m_lblLink, &Caption::Click, this, &fAboutMarkov::lblLink_Click);
}

void fAboutMarkov::lblLink_Click()
{
    // Takes off one override cursor, if one is set, so an hourglass doesn't stay up while the
    // address opens.
    QApplication::restoreOverrideCursor();
    mFSO::shelldoc(SysParam.httpRoot, 1);
}

void fAboutMarkov::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}
