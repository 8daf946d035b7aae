/*
 * Shows a frameless picture window that animates for about two seconds and then closes itself. Two
 * logo images lie exactly on top of each other, and a fast repeating timer hides and shows the
 * upper one while it steps the status text. A slower timer stops both and closes the window. The
 * timers are started in the constructor but fire only while an event loop runs, which the caller's
 * exec() provides.
 */
#include "fSplash.h"
#include "forms/FormControl.h"
#include "forms/FormLook.h"
#include "forms/ProgramPictures.h"
#include "core/mMain.h"

#include "runtime/Yield.h"

#include <QLabel>
#include <QPalette>
#include <QTimer>

namespace {
// Makes a white 12-point label as a child of `parent`. The caller gives only the horizontal
// alignment; vertical centring is added here.
QLabel* caption(QWidget* parent, const QString& name, Qt::Alignment align)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(12);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
    l->setAutoFillBackground(false); // over the logo
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}
} // namespace

// A tool window stays out of the task bar (a splash-screen window would run the event loop while
// it is being shown, before its modal loop exists).
fSplash::fSplash(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("fSplash"));
    FormLook::setUp(this, QString(), 6375, 7425, Qt::white);

    const int band = 30; // black band along the bottom edge
    const QRect logoRect(0, 0, width(), height() - band);
    auto* bottom = new QWidget(this);
    bottom->setGeometry(0, height() - band, width(), band);
    FormLook::setBackground(bottom, Qt::black);

    // Siblings made later lie above earlier ones, so this picture must be created before
    // m_picLogo1: it is what appears when the upper one is hidden. Both use the same rectangle, so
    // the picture does not jump.
    m_picLogo2 = new QLabel(this);
    m_picLogo2->setObjectName(QStringLiteral("picLogo2"));
    m_picLogo2->setGeometry(logoRect);
    m_picLogo2->setPixmap(ProgramPictures::splashLogo(logoRect.size(), false, devicePixelRatioF()));
    m_picLogo1 = new QLabel(this);
    m_picLogo1->setObjectName(QStringLiteral("picLogo1"));
    m_picLogo1->setGeometry(logoRect);
    m_picLogo1->setPixmap(ProgramPictures::splashLogo(logoRect.size(), true, devicePixelRatioF()));

    // Both labels lie over the lower edge of the logo.
    const int labelTop = logoRect.bottom() - 36;
    // QRect::bottom() is the last row inside the rectangle, not the one after it. In a window 495
    // high the logo is 465 high, its bottom() is 464, and the labels run from 428 for 30 rows,
    // clear of the black band at 465.
    m_lblStatus = caption(this, QStringLiteral("lblStatus"), Qt::AlignLeft);
    m_lblStatus->setGeometry(12, labelTop, width() - 110, 30);
    m_lblVersion = caption(this, QStringLiteral("lblVersion"), Qt::AlignRight);
    m_lblVersion->setGeometry(width() - 100, labelTop, 88, 30);
    m_lblStatus->raise();
    m_lblVersion->raise();


    // Load.
    m_lblStatus->setText(QStringLiteral("Attendere...inizializzazione in corso"));
    m_lblVersion->setText(mMain::versionText());
    m_tmrSplash = new QTimer(this);
    m_tmrSplash->setObjectName(QStringLiteral("tmrSplash"));
    m_tmrSplash->setInterval(2000);
    connect(m_tmrSplash, &QTimer::timeout, this, &fSplash::tmrSplash_Timer);
    m_tmrLoading = new QTimer(this);
    m_tmrLoading->setObjectName(QStringLiteral("tmrLoading"));
    m_tmrLoading->setInterval(300);
    connect(m_tmrLoading, &QTimer::timeout, this, &fSplash::tmrLoading_Timer);
    m_tmrSplash->start();
    m_tmrLoading->start();
}

void fSplash::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormControl::CenterForm(this);
}

void fSplash::tmrSplash_Timer()
{
    // Both timers repeat, so they are stopped before closing; otherwise they would go on firing
    // for as long as the object lives and an event loop runs.
    m_tmrSplash->stop();
    m_tmrLoading->stop();
    close();
}

void fSplash::tmrLoading_Timer()
{
    // isHidden() reads the label's own flag, not whether it is on screen, so the toggle works even
    // if the window is not visible.
    m_picLogo1->setHidden(!m_picLogo1->isHidden());
    ++m_counter;
    // One round takes six ticks of 300 ms. The sixth only resets the counter and leaves the text
    // alone, so the "-" of step 5 stays through step 6 and is set again at step 1. The 2000 ms
    // timer leaves room for about six ticks, at 300 to 1800 ms, hence roughly one round.
    switch (m_counter) {
    case 1: m_lblStatus->setText(QStringLiteral("Caricamento in corso -")); break;
    case 2: m_lblStatus->setText(QStringLiteral("Caricamento in corso \\")); break;
    case 3: m_lblStatus->setText(QStringLiteral("Caricamento in corso |")); break;
    case 4: m_lblStatus->setText(QStringLiteral("Caricamento in corso /")); break;
    case 5: m_lblStatus->setText(QStringLiteral("Caricamento in corso -")); break;
    case 6: m_counter = 0; break;
    default: break;
    }
    rt::yieldToEventLoop();
}
