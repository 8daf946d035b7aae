#include "mdiForm3.h"
#include "forms/FormControl.h"
#include "forms/FormFactory.h"
#include "forms/FormLook.h"
#include "forms/ProgramPictures.h"
#include "core/SysParam.h"
#include "connector/cConnectionDB.h"
#include "components/cLotto.h"
#include "fInfo.h"
#include "core/mDB.h"
#include "forms/mFuncApp.h"
#include "core/mFunctions.h"
#include "forms/mDBWindows.h"
#include "forms/mFunctionsWindows.h"
#include "core/mMain.h"

#include "controls/Caption.h"
#include "controls/isButton.h"
#include "runtime/RunGuard.h"
#include "runtime/Yield.h"
#include "ui/look/Colors.h"
#include "ui/desktop/DesktopServices.h"
#include "ui/look/Fonts.h"
#include "ui/look/ImageList.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QThread>
#include <QTimer>

namespace {
QPointer<mdiForm3>& current()
{
    static QPointer<mdiForm3> w;
    return w;
}

mdiForm3::Hooks& hooks()
{
    static mdiForm3::Hooks h;
    return h;
}

using FormLook::px;
using FormLook::twipRect;

constexpr int kFullWidth = 7260, kFullHeight = 5625;
constexpr quint32 kBlack = 0x000000, kGreen = 0x00FF00;

// One panel button as the window's design stores it.
isButton* designButton(QWidget* host, const QString& name, const QString& caption, int captionAlign)
{
    const isButton::Design design{.Caption = caption,
                                  .CaptionAlign = captionAlign,
                                  .UseCustomColors = true,
                                  .Font = ui::programFont(QStringLiteral("Verdana"), 8.25)};
    return new isButton(design, host, name);
}

// A step of the closing sequence: a failure is skipped without a message.
template <class F>
void quietly(F&& step)
{
    try {
        step();
    } catch (...) {
    }
}
} // namespace

void mdiForm3::setHooks(Hooks h) { hooks() = std::move(h); }

mdiForm3* mdiForm3::instance() { return current().data(); }

mdiForm3::mdiForm3() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    current() = this;
    ui::setMainWindow(this); // the boxes' owner when no other window is known
    buildDesign();
    mFunctions::registerForm(this);
}

mdiForm3::~mdiForm3() = default; // SysParam's pointers to the status line and image lists clear themselves

void mdiForm3::buildDesign()
{
    FormLook::setUp(this, QString(), kFullWidth, kFullHeight, ui::toQColor(kBlack));

    m_chkOnTop = new QCheckBox(QStringLiteral("On Top"), this);
    m_chkOnTop->setObjectName(QStringLiteral("chkOnTop"));
    m_chkOnTop->setGeometry(twipRect(0, 0, 1065, 225));
    connect(m_chkOnTop, &QCheckBox::clicked, this, &mdiForm3::chkOnTop_Click);

    const QFont capFont = ui::programFont(QStringLiteral("MS Sans Serif"), 9.75, true);
    m_cmdCapMinimize = new QPushButton(QStringLiteral("_"), this);
    m_cmdCapMinimize->setObjectName(QStringLiteral("cmdCapMinimize"));
    m_cmdCapMinimize->setFont(capFont);
    m_cmdCapMinimize->setGeometry(twipRect(6615, 0, 330, 330));
    m_cmdCapMinimize->setAccessibleName(QStringLiteral("Riduci a icona")); // read by what it does, not as "_"
    // A click collapses the window and leaves the keyboard where it was, to come back there.
    m_cmdCapMinimize->setFocusPolicy(Qt::TabFocus);
    connect(m_cmdCapMinimize, &QPushButton::clicked, this, &mdiForm3::cmdCapMinimize_Click);
    m_cmdCapExit = new QPushButton(QStringLiteral("X"), this);
    m_cmdCapExit->setObjectName(QStringLiteral("cmdCapExit"));
    m_cmdCapExit->setFont(capFont);
    m_cmdCapExit->setGeometry(twipRect(6930, 0, 330, 330));
    m_cmdCapExit->setAccessibleName(QStringLiteral("Chiudi"));
    connect(m_cmdCapExit, &QPushButton::clicked, this, &mdiForm3::cmdExit_Click);
    // The two overlap by a pixel, "Chiudi" on top: "Riduci a icona" lies on top while it has the
    // keyboard, so that its focus ring shows whole.
    connect(qApp, &QApplication::focusChanged, m_cmdCapExit,
            [minimize = m_cmdCapMinimize, exit = m_cmdCapExit](QWidget* old, QWidget* now) {
                if (now == minimize)
                    minimize->raise();
                else if (old == minimize)
                    exit->raise();
            });

    {
        const isButton::Design design{.Icon = ProgramPictures::menuPicture(),
                                      .Caption = QString(),
                                      .IconSize = 32,
                                      .UseCustomColors = true};
        m_cmdMenu = new isButton(design, this, QStringLiteral("cmdMenu"));
        m_cmdMenu->setAccessibleName(QStringLiteral("Ripristina")); // a picture only: it brings the window back whole
        m_cmdMenu->setGeometry(twipRect(0, 210, 645, 645));
        m_cmdMenu->hide();
        connect(m_cmdMenu, &isButton::Click, this, &mdiForm3::cmdMenu_Click);
    }

    // The panel swallows its own mouse events, so that only the window's surface drags it.
    m_picPanel = new QWidget(this);
    m_picPanel->setObjectName(QStringLiteral("picPanel"));
    m_picPanel->setGeometry(twipRect(0, 315, 7260, 3690));
    m_picPanel->setAttribute(Qt::WA_NoMousePropagation);
    FormLook::setBackground(m_picPanel, Qt::black);

    struct Launch {
        const char* name;
        const char* caption;
        int captionAlign;
        void (mdiForm3::*click)();
    };
    const Launch rows[3][4] = {
        {{"cmdStorico", "Estrazioni", 0, &mdiForm3::cmdStorico_Click},
         {"cmdFrequenze", "Frequenza", 0, &mdiForm3::cmdFrequenze_Click},
         {"cmdSistemi", "Sistemi", 0, &mdiForm3::cmdSistemi_Click},
         {"cmdAmbiTerni", "Distanze Ambi", 2, &mdiForm3::cmdAmbiTerni_Click}},
        {{"cmdStatistiche", "Distanze I.A.", 2, &mdiForm3::cmdStatistiche_Click},
         {"cmdAI", "I.A.", 0, &mdiForm3::cmdAI_Click},
         {"cmdCirratoSis", "Cirrato I.A.", 0, &mdiForm3::cmdCirratoSis_Click},
         {"cmdMarkov", "Markov Chain", 2, &mdiForm3::cmdMarkov_Click}},
        {{"cmdEsportaEstr", "Esporta estraz.", 2, &mdiForm3::cmdEsportaEstr_Click},
         {"cmdUpdate", "Aggiorna estr.", 2, &mdiForm3::cmdUpdate_Click},
         {"cmdCloseAll", "Chiudi finestre", 2, &mdiForm3::cmdCloseAll_Click},
         {"cmdExit", "Esci", 0, &mdiForm3::cmdExit_Click}},
    };
    const int tops[3] = {105, 840, 1575};
    const int lefts[4] = {105, 1890, 3675, 5460};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            const Launch& l = rows[r][c];
            isButton* b = designButton(m_picPanel, QString::fromLatin1(l.name), QString::fromUtf8(l.caption), l.captionAlign);
            b->setGeometry(twipRect(lefts[c], tops[r], 1695, 645));
            connect(b, &isButton::Click, this, l.click);
        }
    }
    // Kept hidden; it does nothing.
    m_cmdNumeriSpia = designButton(m_picPanel, QStringLiteral("cmdNumeriSpia"), QStringLiteral("Numeri spia"), 0);
    m_cmdNumeriSpia->setGeometry(twipRect(2205, 2940, 1695, 645));
    m_cmdNumeriSpia->hide();

    {
        const Caption::Design design{.Caption = QString(),
                                     .Font = ui::programFont(QStringLiteral("Calibri"), 18, true),
                                     .BackColor = 0,
                                     .CaptionINColor = 0,
                                     .CaptionOUTColor = 0xFFFFFF,
                                     .CaptionAligmend = 1,
                                     .CaptionShadowed = false};
        m_capTitle = new Caption(design, m_picPanel, QStringLiteral("capTitle"));
        m_capTitle->setGeometry(twipRect(105, 2730, 6945, 435));
    }
    {
        const Caption::Design design{.Caption = QString(),
                                     .Font = ui::programFont(QStringLiteral("Arial"), 9, true),
                                     .BackColor = 0};
        m_capStatBar = new Caption(design, m_picPanel, QStringLiteral("capStatBar"));
        m_capStatBar->setGeometry(twipRect(105, 3255, 6945, 330));
    }

    m_Picture1 = new QLabel(this);
    m_Picture1->setObjectName(QStringLiteral("Picture1"));
    m_Picture1->setGeometry(twipRect(5355, 4305, 1800, 960));
    m_Picture1->setPixmap(ProgramPictures::logo(m_Picture1->size(), devicePixelRatioF()));
    m_Picture1->setAttribute(Qt::WA_NoMousePropagation);

    m_chkUpdate = new QCheckBox(QStringLiteral("Update automatico"), this);
    m_chkUpdate->setObjectName(QStringLiteral("chkUpdate"));
    m_chkUpdate->setGeometry(twipRect(105, 4305, 2430, 330));
    m_chkUpdate->setToolTip(QStringLiteral("Se attivo, verifica la presenza di nuove versioni del programma"));
    m_chkUpdate->hide();
    connect(m_chkUpdate, &QCheckBox::clicked, this, &mdiForm3::chkUpdate_Click);

    m_cmdAbout = designButton(this, QStringLiteral("cmdAbout"), QString(), 0);
    m_cmdAbout->setGeometry(twipRect(2625, 4305, 330, 330));
    m_cmdAbout->hide();
    connect(m_cmdAbout, &isButton::Click, this, &mdiForm3::cmdAbout_Click);

    m_tmrLighter = new QTimer(this);
    m_tmrLighter->setObjectName(QStringLiteral("tmrLighter"));
    m_tmrLighter->setInterval(1000);
    connect(m_tmrLighter, &QTimer::timeout, this, &mdiForm3::tmrLighter_Timer);

    m_imgLittle2 = new ui::ImageList(this);
    m_imgLittle2->setObjectName(QStringLiteral("imgLittle2"));
    for (const QString& key : ProgramPictures::statusIconKeys())
        m_imgLittle2->add(key, ProgramPictures::statusIcon(key));
    m_imgBig2 = new ui::ImageList(this);
    m_imgBig2->setObjectName(QStringLiteral("imgBig2"));
    m_imgBig2->add(QStringLiteral("etrazioni"), QIcon(ProgramPictures::programIcon().pixmap(32, 32)));
}

void mdiForm3::setLottoTemp(std::shared_ptr<cLotto> lotto)
{
    disconnect(m_LottoTempProgress);
    m_LottoTemp = std::move(lotto);
    if (m_LottoTemp)
        m_LottoTempProgress = connect(m_LottoTemp.get(), &cLotto::LoadingProgress, this, &mdiForm3::LottoTemp_LoadingProgress);
}

void mdiForm3::LottoTemp_LoadingProgress(int recPos, int recCount)
{
    mFuncApp::StBarMessage(QStringLiteral("ATTENDERE: Aggiornamento archivio ") + QString::number(recPos) + u'/'
                               + QString::number(recCount),
                           QStringLiteral("redsignal"));
}

// ---- Load ----

bool mdiForm3::Form_Load()
{
    try {
        loadSteps();
    } catch (const std::exception&) {
        QString label = QStringLiteral("MDIForm.Load()");
        mFunctions::LogError(label);
        mFuncApp::StBarMessage(QString());
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        return true; // the rest of the load is skipped; start-up goes on
    }
    if (m_chkUpdate->isChecked() && hooks().updateCheck)
        return hooks().updateCheck(*this);
    return true;
}

void mdiForm3::loadSteps()
{
    SysParam.imgBig2 = m_imgBig2;
    SysParam.imgLittle2 = m_imgLittle2;
    SysParam.capStatBar = m_capStatBar;

    mFuncApp::SetControls(this);

    // The dark look on every button, then the menu button's green.
    for (isButton* b : findChildren<isButton*>())
        b->setLook(isButton::DarkLook);
    m_cmdMenu->setHighlightColor(0x00C000);

    placeWithoutRemembering([this] { FormControl::CenterForm(this); });
    m_tmrLighter->setInterval(1000);
    m_tmrLighter->stop();
    rememberPosition();

    // Checked now, applied when start-up shows the window.
    m_chkOnTop->setChecked(true);
    mFunctions::ShowOnTopAvailability(m_chkOnTop);

    if (SysParam.updateSoftware && !m_chkUpdate->isChecked()) {
        m_chkUpdate->setChecked(true);
        chkUpdate_Click(); // setting the switch runs its click
    }
}

void mdiForm3::showFromStartup()
{
    // The window is loaded before start-up makes the application title.
    setWindowTitle(mFunctions::applicationTitle());
    setWindowFlag(Qt::WindowStaysOnTopHint, m_chkOnTop->isChecked());
    show();
    raise();
    activateWindow();
}

// ---- Helpers for other windows ----

void mdiForm3::setTitleLine(const QString& text)
{
    if (mdiForm3* w = instance())
        w->m_capTitle->setCaption(text);
}

// Another window may switch the main window's topmost state only while it is up: not before
// start-up has shown it, nor once it is closing (switching it would show it again).
mdiForm3* mdiForm3::switchableMainWindow()
{
    mdiForm3* w = instance();
    return w && !w->m_closing && w->isVisible() ? w : nullptr;
}

void mdiForm3::LeaveTopmost()
{
    if (mdiForm3* w = switchableMainWindow())
        mFunctions::AlwaysOnTop(w, false, false);
}

void mdiForm3::RestoreTopmost()
{
    if (mdiForm3* w = switchableMainWindow())
        mFunctions::AlwaysOnTop(w, w->m_chkOnTop->isChecked(), false);
}

// ---- Launch buttons ----

void mdiForm3::launch(const QString& formName, const QString& tag) { FormFactory::openForm(formName, tag); }

void mdiForm3::cmdStorico_Click() { launch(QStringLiteral("fMaster"), QStringLiteral("Storico")); }
void mdiForm3::cmdFrequenze_Click() { launch(QStringLiteral("fFrequenza"), QStringLiteral("Frequenze")); }
void mdiForm3::cmdSistemi_Click() { launch(QStringLiteral("fSistemi"), QStringLiteral("Sistemi")); }
void mdiForm3::cmdAmbiTerni_Click() { launch(QStringLiteral("frmAmbiTerni"), QStringLiteral("AmbiTerni")); }
void mdiForm3::cmdStatistiche_Click() { launch(QStringLiteral("fDistanze"), QStringLiteral("Distanze")); }
void mdiForm3::cmdAI_Click() { launch(QStringLiteral("fAI2"), QStringLiteral("Intelligenza Artificiale")); }
void mdiForm3::cmdCirratoSis_Click() { launch(QStringLiteral("frmCirrato"), QStringLiteral("Cirrato numbers")); }
void mdiForm3::cmdMarkov_Click() { launch(QStringLiteral("fMarkov"), QStringLiteral("markovchain")); }
void mdiForm3::cmdEsportaEstr_Click() { launch(QStringLiteral("fEstrattore"), QStringLiteral("Estrattore")); }

void mdiForm3::cmdUpdate_Click()
{
    if (hooks().archiveUpdate)
        hooks().archiveUpdate(*this);
}

void mdiForm3::cmdCloseAll_Click()
{
    if (hooks().stopArchiveUpdate)
        hooks().stopArchiveUpdate(*this);
    mFunctions::FrmCloseALL(QString(), QStringLiteral("mdiForm3"));
}

void mdiForm3::cmdExit_Click()
{
    // The window takes the keyboard, which stays on its control: "No" leaves it where it was.
    activateWindow();
    if (!mFunctions::MsgAsk(QStringLiteral("Si desidera uscire da ") + SysParam.productTitle + QStringLiteral("?")))
        return;
    QPointer<mdiForm3> alive(this);
    rt::yieldToEventLoop();
    if (alive)
        close();
}

// ---- Switches ----

void mdiForm3::chkOnTop_Click() { mFunctions::AlwaysOnTop(this, m_chkOnTop->isChecked(), false); }

void mdiForm3::chkUpdate_Click()
{
    SysParam.updateSoftware = m_chkUpdate->isChecked();
    mDB::SetConfigValue(QStringLiteral("UPDATE"), QStringLiteral("updateSoftware"),
                        SysParam.updateSoftware ? QStringLiteral("1") : QStringLiteral("0"), false);
}

void mdiForm3::cmdAbout_Click()
{
    LeaveTopmost();
    if (!mFunctions::frmPopup(QStringLiteral("fInfo"), QStringLiteral("About"))) {
        auto* about = new fInfo;
        mFunctions::registerForm(about);
        mFunctions::setFormTag(about, QStringLiteral("About"));
        about->exec(); // unloaded (and deleted) when it closes
    }
    RestoreTopmost();
}

// ---- Collapse and restore ----

bool mdiForm3::isCollapsed() const { return !m_picPanel->isVisibleTo(this); }

void mdiForm3::cmdCapMinimize_Click()
{
    placeWithoutRemembering([this] {
        move(m_remembered);
        setFixedSize(px(645), px(210 + 645)); // the menu button and the strip above it
    });
    m_cmdMenu->show();
    // Collapsed, the window shows its menu button alone, and the keyboard goes there before what
    // no longer shows is hidden: a screen reader tells the one control left ("Ripristina"), in
    // one move. "Riduci a icona" and "Chiudi", outside the collapsed window, are no stops either.
    // As for a window brought back, its mark shows when the collapse came from a key.
    QWidget* had = QApplication::focusWidget();
    m_keyboardBeforeCollapse = had && isAncestorOf(had) ? had : focusWidget();
    m_cmdMenu->setFocus(Qt::ActiveWindowFocusReason);
    m_chkOnTop->hide();
    m_picPanel->hide();
    m_cmdCapMinimize->hide();
    m_cmdCapExit->hide();
    m_tmrLighter->start();
}

void mdiForm3::cmdMenu_Click()
{
    m_tmrLighter->stop();
    setBackground(kBlack);
    m_chkOnTop->show();
    m_cmdCapMinimize->show();
    m_cmdCapExit->show();
    placeWithoutRemembering([this] {
        setFixedSize(px(kFullWidth), px(kFullHeight));
        m_picPanel->show();
        FormControl::CenterForm(this);
    });
    // Brought back whole, the window gives the keyboard back to the control that had it.
    QWidget* back = m_keyboardBeforeCollapse;
    if (!back || back == this || !back->isVisibleTo(this) || !back->isEnabled())
        back = m_cmdCapMinimize;
    back->setFocus(Qt::ActiveWindowFocusReason);
    m_cmdMenu->hide();
}

void mdiForm3::tmrLighter_Timer()
{
    setBackground(palette().color(QPalette::Window) == ui::toQColor(kGreen) ? kBlack : kGreen);
}

void mdiForm3::setBackground(quint32 bgr) { FormLook::setBackground(this, ui::toQColor(bgr)); }

// ---- Dragging ----

void mdiForm3::Form_MouseMove(short button)
{
    if (button != 1)
        return;
    mDB::DragForm(this, button);
    // The window system may move the window after this returns: every move of the drag is
    // remembered as it happens.
    m_followDrag = true;
    rememberPosition();
}

void mdiForm3::mousePressEvent(QMouseEvent* e)
{
    QWidget::mousePressEvent(e);
    m_dragArmed = !childAt(e->position().toPoint());
}

void mdiForm3::mouseMoveEvent(QMouseEvent* e)
{
    // One drag per press: the window system's move loop takes the release, so moves may still
    // report the button held after it; only a new press starts another drag.
    if (!m_dragArmed || childAt(e->position().toPoint()))
        return;
    short button = 0;
    if (e->buttons() & Qt::LeftButton)
        button = 1;
    else if (e->buttons() & Qt::RightButton)
        button = 2;
    else if (e->buttons() & Qt::MiddleButton)
        button = 4;
    if (button) {
        m_dragArmed = false;
        Form_MouseMove(button);
    }
}

void mdiForm3::mouseReleaseEvent(QMouseEvent* e)
{
    QWidget::mouseReleaseEvent(e);
    m_dragArmed = false;
    if (m_followDrag)
        rememberPosition();
}

void mdiForm3::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    if (m_followDrag)
        rememberPosition();
}

void mdiForm3::rememberPosition() { m_remembered = pos(); }

void mdiForm3::placeWithoutRemembering(const std::function<void()>& move)
{
    m_followDrag = false;
    move();
}

void mdiForm3::paintEvent(QPaintEvent* e)
{
    QWidget::paintEvent(e);
    QPainter g(this);
    g.setPen(ui::toQColor(kGreen));
    g.drawLine(0, px(4095), px(7245) - 1, px(4095)); // Line1
}

// ---- Closing sequence ----

void mdiForm3::closeEvent(QCloseEvent* e)
{
    if (m_closing) {
        e->accept();
        return;
    }
    // A window holding typed work the user keeps: the program goes on as it was.
    if (!mFunctions::FormsMayClose()) {
        e->ignore();
        return;
    }
    m_closing = true;
    QPointer<mdiForm3> alive(this);
    // Every run of the program stops first; each unwinds at its next yield.
    rt::RunGuard::stopAll();
    quietly([] { mFuncApp::StBarMessage(QStringLiteral("ATTENDERE...chiusura dell'applicazione in corso!")); });
    quietly([] { rt::yieldToEventLoop(); });
    gClosing = true;
    if (alive)
        quietly([this] { mFunctions::AlwaysOnTop(this, false, false); });
    quietly([] { mFunctions::FrmCloseALL(QString(), QString()); });
    quietly([this] { closeConnectorWhenSafe(); });
    e->accept();
    // The program ends with the main window (a call outside any event loop would stop the
    // next one before it began).
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

void mdiForm3::closeConnectorWhenSafe()
{
    if (!gConnection)
        return;
    // Work that yields (or a modal loop) may still be on the stack below us, or a window may
    // still be finishing its run: the connector then stays until the event loop has ended and
    // the last window is gone (mMain::Run closes it there).
    if (rt::yieldDepth() > 0 || QThread::currentThread()->loopLevel() > 1)
        return;
    for (QWidget* w : mFunctions::loadedForms())
        if (w != this)
            return;
    // The windows closed just now are destroyed first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::shared_ptr<cConnectionDB> cn = std::move(gConnection);
    cn->connectionClose();
}
