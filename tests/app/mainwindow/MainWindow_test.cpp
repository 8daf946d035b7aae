/*
 * Checks the main window from load to exit: its design, launch buttons, topmost switch, status
 * line, collapsing, dragging and the ways it ends the program. A test that needs makers, hooks or
 * scripted box answers sets them up, then calls loadMain, which leaves the window hidden, and
 * showFromStartup where it must be on screen. Results are read from the window's named parts and
 * from shared globals such as gConnection, gClosing and SysParam. Code that has to act while a
 * modal box or a long run holds up the test is queued with a zero timer, so that the inner event
 * loop picks it up. The last fixtures add a screen of ratio 2 and a window closed in the middle of
 * its run.
 */
#include "WindowTestSupport.h"
#include "DevicePixels.h"
#include "HookScopes.h"
#include "LongRunWindow.h"
#include "runtime/RunGuard.h"
#include "controls/Caption.h"
#include "controls/isButton.h"
#include "forms/FormLook.h"
#include "mainwindow/fInfo.h"
#include "components/cLotto.h"
#include "ui/look/ImageList.h"

#include <optional>
#include <QCheckBox>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

using namespace windowtest;

// An analysis window as the launchers open it; counts how often one is made.
class fProvaAnalisi : public QWidget {
    Q_OBJECT
public:
    // The counter is touched only here, so it counts windows constructed, not windows open. With a
    // null pointer nothing is counted, which suits the tests that look only at the list of loaded
    // forms.
    explicit fProvaAnalisi(int* made = nullptr)
    {
        if (made)
            ++*made;
    }
};

// A window holding typed work, which it keeps or lets go as scripted.
class fProvaDati : public QWidget {
    Q_OBJECT
public:
    // True means the typed work is kept, so mayClose answers false. A test flips it between two
    // exits to let the same window go.
    bool keep = true;
    // Counts the calls of mayClose, so that a test can tell a window asked once from one asked
    // again or not at all.
    int asked = 0;
    // Q_INVOKABLE makes it callable by name through the meta-object. No test calls it directly:
    // the exit has to find it on the window by itself.
    Q_INVOKABLE bool mayClose()
    {
        ++asked;
        return !keep;
    }
};

namespace {

// Reads a setting back from the table tCfg, not from SysParam, so a test sees what was really
// stored. The group is matched against the column chiave and the item against sezione; the text of
// valore is returned.
QString stored(const char* group, const char* item)
{
    return gConnection->rsGet(QStringLiteral("tCfg"), QStringLiteral("chiave"), Variant(QString::fromLatin1(group)),
                              QStringLiteral("valore"), QStringLiteral("sezione='%1'").arg(QString::fromLatin1(item)))
        .toText();
}

// The place a window has when centred on the whole screen, not on the work area without task bars.
// The halves are whole numbers: a window 484 wide on a screen 1921 wide starts at (1921 - 484) / 2
// = 718.
QPoint centredTopLeft(const QWidget* w)
{
    const QRect sg = w->screen()->geometry();
    return QPoint(sg.x() + (sg.width() - w->width()) / 2, sg.y() + (sg.height() - w->height()) / 2);
}

// The twelve panel buttons, row by row.
const char* const kPanelButtons[12] = {"cmdStorico",     "cmdFrequenze", "cmdSistemi",    "cmdAmbiTerni",
                                       "cmdStatistiche", "cmdAI",        "cmdCirratoSis", "cmdMarkov",
                                       "cmdEsportaEstr", "cmdUpdate",    "cmdCloseAll",   "cmdExit"};

class MainWindow : public WindowTest {};

// The window is examined between load and first show, so visibility is asked with isHidden and
// isVisibleTo: plain isVisible is false for any child of a hidden window.
TEST_F(MainWindow, LoadedHiddenWithItsDesignAndLook)
{
    loadMain();
    EXPECT_FALSE(main->isVisible());
    EXPECT_FALSE(main->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(main->windowFlags() & Qt::FramelessWindowHint);
    // At 15 twips to the pixel, 7260 / 15 = 484 and 5625 / 15 = 375.
    EXPECT_EQ(main->size(), QSize(484, 375)); // 7260 x 5625 twips
    EXPECT_EQ(main->palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(mFunctions::formName(main), QStringLiteral("mdiForm3"));
    EXPECT_EQ(mFunctions::loadedForms(), QList<QWidget*>{main.data()});

    const QStringList captions{QStringLiteral("Estrazioni"),      QStringLiteral("Frequenza"),       QStringLiteral("Sistemi"),
                               QStringLiteral("Distanze Ambi"),   QStringLiteral("Distanze I.A."),   QStringLiteral("I.A."),
                               QStringLiteral("Cirrato I.A."),    QStringLiteral("Markov Chain"),    QStringLiteral("Esporta estraz."),
                               QStringLiteral("Aggiorna estr."),  QStringLiteral("Chiudi finestre"), QStringLiteral("Esci")};
    // CaptionAlign is expected to be 2 for these captions and 0 for the rest, so a caption changed
    // here must be changed in the list above too.
    const QSet<QString> rightAligned{QStringLiteral("Distanze I.A."), QStringLiteral("Distanze Ambi"), QStringLiteral("Markov Chain"),
                                     QStringLiteral("Esporta estraz."), QStringLiteral("Aggiorna estr."), QStringLiteral("Chiudi finestre")};
    // Counts the buttons on the panel that are not hidden themselves. The loop further down finds
    // its twelve by name and would not notice a thirteenth.
    int shown = 0;
    for (isButton* b : part<QWidget>(main, "picPanel")->findChildren<isButton*>())
        shown += !b->isHidden();
    ASSERT_EQ(shown, 12);
    for (int i = 0; i < 12; ++i) {
        isButton* b = part<isButton>(main, kPanelButtons[i]);
        EXPECT_EQ(b->Caption(), captions[i]);
        EXPECT_EQ(b->CaptionAlign(), rightAligned.contains(captions[i]) ? 2 : 0) << captions[i].toStdString();
        // Four columns 119 pixels apart and rows 49 apart leave 6 pixels between buttons of 113 x
        // 43. For i = 6 the column is 2 and the row 1, which gives x = 7 + 238 = 245 and y = 7 +
        // 49 = 56.
        EXPECT_EQ(b->geometry(), QRect(7 + 119 * (i % 4), 7 + 49 * (i / 4), 113, 43)) << captions[i].toStdString();
        EXPECT_EQ(b->Style(), 8);
        EXPECT_EQ(b->NonThemeStyle(), 8);
        EXPECT_EQ(b->BackColor(), 0x404040u);
        EXPECT_EQ(b->HighlightColor(), 0x808080u);
        EXPECT_EQ(b->FontColor(), 0xC0C0C0u);
        EXPECT_EQ(b->FontHighlightColor(), 0xFFFFFFu);
        EXPECT_TRUE(b->UseCustomColors());
        EXPECT_TRUE(b->tracksMouse()); // raises Click from the mouse
    }
    isButton* menu = part<isButton>(main, "cmdMenu");
    // Asks whether the button would show if the main window did. It belongs to the collapsed form
    // of the window, so it has to be off here.
    EXPECT_FALSE(menu->isVisibleTo(main));
    EXPECT_EQ(menu->HighlightColor(), 0x00C000u);
    EXPECT_EQ(menu->Style(), 8);

    // "On Top" is checked but not applied yet; the hidden update switch follows the settings.
    QCheckBox* onTop = part<QCheckBox>(main, "chkOnTop");
    QCheckBox* update = part<QCheckBox>(main, "chkUpdate");
    EXPECT_TRUE(onTop->isChecked());
    EXPECT_EQ(onTop->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_FALSE(update->isChecked());
    EXPECT_FALSE(update->isVisibleTo(main));
    EXPECT_EQ(stored("UPDATE", "updateSoftware"), QStringLiteral("0"));

    Caption* title = part<Caption>(main, "capTitle");
    Caption* status = part<Caption>(main, "capStatBar");
    QTimer* lighter = part<QTimer>(main, "tmrLighter");
    // The shared SysParam must point at this window's own status line and icon list once it is
    // loaded.
    EXPECT_EQ(SysParam.capStatBar, status);
    EXPECT_EQ(SysParam.imgLittle2, part<ui::ImageList>(main, "imgLittle2"));
    EXPECT_EQ(title->Font().pointSize(), 18);
    EXPECT_TRUE(title->Font().bold());
    EXPECT_EQ(status->caption(), QString());
    EXPECT_FALSE(lighter->isActive());
    EXPECT_EQ(lighter->interval(), 1000);
    EXPECT_EQ(main->pos(), centredTopLeft(main));
    // The remembered position is kept in twips, 15 to the pixel, while pos() is in pixels; hence
    // the factor wherever the two are compared.
    EXPECT_EQ(main->rememberedPosition(), main->pos() * 15);
    EXPECT_EQ(boxes.count(), 0u);
}

// The flag is absent after loadMain and appears only with showFromStartup. From then on each click
// on the switch must change it at once.
TEST_F(MainWindow, StartUpShowsItTopmostAsOnTopSays)
{
    loadMain();
    main->showFromStartup();
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->windowFlags() & Qt::WindowStaysOnTopHint);
    // QWidget::setWindowFlags hides a window and may move it, so after the switch the test checks
    // both that the window is visible and that it stands where it stood.
    const QPoint at = main->pos();
    QCheckBox* onTop = part<QCheckBox>(main, "chkOnTop");
    onTop->click();
    EXPECT_FALSE(onTop->isChecked());
    EXPECT_FALSE(main->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->pos(), at); // no centring
    onTop->click();
    EXPECT_TRUE(main->windowFlags() & Qt::WindowStaysOnTopHint);
}

// Where the desktop keeps no window above at a program's request, "On Top" does not pretend: it
// is unticked and disabled and says why. Nothing that would switch the main window's topmost
// state (the switch's handler, the other windows' helpers) hides and shows its native window,
// which under Wayland makes it anew, and the compositor puts the new one elsewhere.
TEST_F(MainWindow, UnderACompositorOnTopIsOffAndNeverRemakesTheMainWindow)
{
    // Must come before loadMain, so that the window already finds the Wayland conditions while it
    // loads and is first shown.
    const testsupport::WaylandScope wayland;
    loadMain();
    main->showFromStartup();
    QCoreApplication::processEvents();
    expectOnTopUnavailable(main);
    QCheckBox* onTop = part<QCheckBox>(main, "chkOnTop");
    // Both the QWindow and its native id are kept: a native window made anew could sit behind the
    // same QWindow object and would show only in the id.
    const QWindow* native = main->windowHandle();
    const WId id = main->winId();
    const QPoint at = main->pos();
    int hidden = 0;
    QObject ctx; // ends the connection with the locals it writes
    // Adds one for each change to hidden and nothing for a change to shown. This catches a hide
    // followed at once by a show, which the state at the end would not reveal.
    QObject::connect(main->windowHandle(), &QWindow::visibleChanged, &ctx, [&](bool visible) { hidden += !visible; });
    // An odd or even round leaves the switch in the opposite state, so the handler and both
    // helpers run with it ticked and unticked.
    for (int i = 0; i < 5; ++i) {
        onTop->setChecked(!onTop->isChecked()); // as a click would, were it enabled
        main->chkOnTop_Click();
        mdiForm3::LeaveTopmost();
        mdiForm3::RestoreTopmost();
    }
    EXPECT_EQ(main->windowHandle(), native);
    EXPECT_EQ(main->winId(), id);
    EXPECT_EQ(hidden, 0);
    EXPECT_EQ(main->pos(), at);
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(main->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(MainWindow, UpdateSwitchFromTheSettingsRunsTheUpdateCheck)
{
    // The hook's answer decides whether the load goes on: true lets Form_Load succeed, false makes
    // it return false, which stands for a check that ends the program.
    for (bool endsProgram : {false, true}) {
        // Set before the window is made, because the load takes the state of the hidden switch
        // from it.
        SysParam.updateSoftware = true;
        int checks = 0;
        mdiForm3::setHooks({.updateCheck = [&](mdiForm3& w) {
            ++checks;
            EXPECT_EQ(&w, mdiForm3::instance());
            return !endsProgram;
        }});
        // Built by hand instead of through loadMain, since the value returned by Form_Load is what
        // is being tested.
        main = new mdiForm3;
        EXPECT_EQ(main->Form_Load(), !endsProgram);
        EXPECT_EQ(checks, 1);
        EXPECT_TRUE(part<QCheckBox>(main, "chkUpdate")->isChecked());
        EXPECT_EQ(stored("UPDATE", "updateSoftware"), QStringLiteral("1")); // its click stored it
        // Frees the single main window before the next round makes its own; the hook compares its
        // argument with mdiForm3::instance().
        delete main;
    }
    // Switched off: no check runs.
    SysParam.updateSoftware = false;
    int checks = 0;
    // Would return true and raise the count if it were called, so a count of 0 proves that the
    // hook was left alone.
    mdiForm3::setHooks({.updateCheck = [&](mdiForm3&) { return bool(++checks); }});
    loadMain();
    EXPECT_EQ(checks, 0);
}

TEST_F(MainWindow, LaunchButtonPressedTwiceGivesOneWindow)
{
    int made = 0;
    setMaker(QStringLiteral("fMaster"), [&] { return new fProvaAnalisi(&made); });
    loadMain();
    main->showFromStartup();
    isButton* estrazioni = part<isButton>(main, "cmdStorico");
    click(estrazioni);
    ASSERT_EQ(made, 1);
    QWidget* w = mFunctions::frmFindByName(QStringLiteral("fMaster"));
    ASSERT_TRUE(w);
    EXPECT_EQ(mFunctions::formTag(w), QStringLiteral("Storico"));
    EXPECT_TRUE(w->isVisible());
    w->showMinimized();
    click(estrazioni);
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(w->isMinimized()); // brought back to the front
    // The main window and the one launched: the second press added nothing to the list either.
    EXPECT_EQ(mFunctions::loadedForms().size(), 2);
}

TEST_F(MainWindow, EachLaunchButtonOpensItsFormWithItsTag)
{
    // Listed in the order of kPanelButtons, whose first nine entries are the launchers. The names
    // do not always match: cmdStatistiche opens fDistanze.
    const std::pair<const char*, const char*> expected[] = {
        {"fMaster", "Storico"},       {"fFrequenza", "Frequenze"},   {"fSistemi", "Sistemi"},
        {"frmAmbiTerni", "AmbiTerni"}, {"fDistanze", "Distanze"},    {"fAI2", "Intelligenza Artificiale"},
        {"frmCirrato", "Cirrato numbers"}, {"fMarkov", "markovchain"}, {"fEstrattore", "Estrattore"}};
    for (const auto& e : expected)
        setMaker(QString::fromLatin1(e.first), [] { return new fProvaAnalisi; });
    loadMain();
    // Emitting Click runs the handler without the mouse, so the main window need not be shown. The
    // launched windows stay open together.
    for (int i = 0; i < 9; ++i)
        emit part<isButton>(main, kPanelButtons[i])->Click();
    const QList<QWidget*> forms = mFunctions::loadedForms();
    // The main window comes first and the nine others follow in the order they were opened, which
    // is why the loop reads forms[i + 1].
    ASSERT_EQ(forms.size(), 10);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(mFunctions::formName(forms[i + 1]), QString::fromLatin1(expected[i].first));
        EXPECT_EQ(mFunctions::formTag(forms[i + 1]), QString::fromLatin1(expected[i].second));
    }
}

// Every window that opens maximised: minimised from its title bar and launched again, it comes
// back maximised; its restore button then gives it its design's size, centred, with its frame
// within the screen's work area.
TEST_F(MainWindow, EachMaximisedWindowComesBackAsItWasLeft)
{
    // The sizes are those of the design in twips. At 15 to the pixel, 21000 x 13500 for fDistanze
    // makes 1400 x 900.
    struct Case {
        const char* button;
        const char* form;
        int widthTwips, heightTwips;
    } cases[] = {
        {"cmdStorico", "fMaster", 20200, 14490},       {"cmdFrequenze", "fFrequenza", 13400, 7260},
        {"cmdSistemi", "fSistemi", 18200, 11000},      {"cmdAmbiTerni", "frmAmbiTerni", 17500, 10600},
        {"cmdStatistiche", "fDistanze", 21000, 13500}, {"cmdAI", "fAI2", 19300, 8160},
        {"cmdCirratoSis", "frmCirrato", 23100, 12000}, {"cmdMarkov", "fMarkov", 15870, 8850},
    };
    loadMain();
    main->showFromStartup();
    // Sets the state on the native window, not on the widget, as the window manager does when a
    // title bar button is pressed. The events must be processed before the widget reports the new
    // state.
    auto titleBar = [](QWidget* w, Qt::WindowState state) {
        w->windowHandle()->setWindowState(state);
        QCoreApplication::processEvents();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        emit part<isButton>(main, c.button)->Click();
        QWidget* w = mFunctions::frmFindByName(QString::fromLatin1(c.form));
        ASSERT_TRUE(w);
        const QRect area = w->screen()->availableGeometry();
        EXPECT_TRUE(w->isMaximized());
        titleBar(w, Qt::WindowMinimized);
        ASSERT_TRUE(w->isMinimized());
        emit part<isButton>(main, c.button)->Click();
        QCoreApplication::processEvents();
        EXPECT_EQ(mFunctions::frmFindByName(QString::fromLatin1(c.form)), w);
        EXPECT_FALSE(w->isMinimized());
        EXPECT_TRUE(w->isMaximized());
        // Ten pixels are allowed for what the frame and title bar take from the work area; a
        // window that came back at its design size on a larger screen would fall short of this.
        EXPECT_GT(w->width(), area.width() - 10);
        EXPECT_GT(w->height(), area.height() - 10);

        titleBar(w, Qt::WindowNoState);
        EXPECT_FALSE(w->isMaximized());
        // What the window manager adds around the client area. It is measured after the restore,
        // as a maximised window may have another frame.
        const QSize frame = w->frameGeometry().size() - w->size();
        // The design's size, cut down in each direction to what fits with the frame. With a work
        // area of 1366 x 768 and a frame of 2 x 30, the limit is 1364 x 738, so a design of 1400 x
        // 900 would end at 1364 x 738.
        EXPECT_EQ(w->size(), QSize(FormLook::px(c.widthTwips), FormLook::px(c.heightTwips)).boundedTo(area.size() - frame));
        EXPECT_TRUE(area.contains(w->frameGeometry())) << w->frameGeometry().bottom() << " against " << area.bottom();
        // Whole-number centres can differ by a pixel when one size is odd and the other even, so
        // the check allows 2 pixels either way.
        const QPoint off = w->frameGeometry().center() - area.center();
        EXPECT_LE(std::abs(off.x()), 2);
        EXPECT_LE(std::abs(off.y()), 2);
        w->close();
        // The window goes only when its deferred delete is carried out. Waiting for that keeps the
        // next round from starting with this one still listed.
        waitFor([&] {
            flushDeletes();
            return !mFunctions::frmFindByName(QString::fromLatin1(c.form));
        });
    }
}

TEST_F(MainWindow, LaunchButtonOfAWindowThisBuildLacksOpensNothing)
{
    // A form name whose maker makes nothing stands for a window the build lacks.
    setMaker(QStringLiteral("fAI2"), []() -> QWidget* { return nullptr; });
    // Both handlers are called directly. Neither may add a form to the list, not even an empty
    // entry for the maker's null, nor show a box.
    loadMain();
    main->cmdAI_Click();
    main->cmdUpdate_Click(); // no archive update plugged in
    EXPECT_EQ(mFunctions::loadedForms(), QList<QWidget*>{main.data()});
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(MainWindow, ArchiveUpdateButtonRunsThePluggedUpdate)
{
    int runs = 0;
    // The hook is plugged in for this test alone; the button reaches it through the main window,
    // and one press must give exactly one run.
    mdiForm3::setHooks({.archiveUpdate = [&](mdiForm3&) { ++runs; }});
    loadMain();
    emit part<isButton>(main, "cmdUpdate")->Click();
    EXPECT_EQ(runs, 1);
}

TEST_F(MainWindow, ChiudiFinestreClosesAllButTheMainWindow)
{
    setMaker(QStringLiteral("fMaster"), [] { return new fProvaAnalisi; });
    setMaker(QStringLiteral("fMarkov"), [] { return new fProvaAnalisi; });
    loadMain();
    main->cmdCloseAll_Click(); // nothing else open: nothing happens
    EXPECT_EQ(mFunctions::loadedForms(), QList<QWidget*>{main.data()});
    main->cmdStorico_Click();
    main->cmdMarkov_Click();
    // Opened by no launcher, so it is registered and tagged by hand: the button has to close what
    // is in the list of forms, whatever put it there.
    auto* other = new fProvaAnalisi;
    other->setObjectName(QStringLiteral("frmRicercaDettaglio"));
    mFunctions::registerForm(other);
    mFunctions::setFormTag(other, QStringLiteral("07/01/1939"));
    // The main window, the two launched and the one registered by hand.
    ASSERT_EQ(mFunctions::loadedForms().size(), 4);
    emit part<isButton>(main, "cmdCloseAll")->Click();
    // Windows that are closed may be destroyed only when deferred deletes are carried out, so the
    // list is read after that.
    flushDeletes();
    EXPECT_EQ(mFunctions::loadedForms(), QList<QWidget*>{main.data()});
    EXPECT_FALSE(main.isNull());
    EXPECT_FALSE(gClosing);
}

// The real question box: Esc answers No.
TEST_F(MainWindow, EscOnTheExitQuestionAnswersNo)
{
    // Takes away the scripted handler, so that a real QMessageBox comes up and its own key
    // handling is what answers.
    rt::setBoxHandler({});
    loadMain();
    main->showFromStartup();
    QString asked;
    // Queued before the exit is asked for, because cmdExit_Click does not return until the box is
    // answered. The timer fires inside the event loop of the box.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        // Read before the key is sent, since the key closes the box.
        asked = box->text();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    main->cmdExit_Click();
    EXPECT_EQ(asked, QStringLiteral("Si desidera uscire da Ruvello?"));
    EXPECT_FALSE(main.isNull());
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(gClosing);
    EXPECT_TRUE(gConnection);
}

// The same refusal with the scripted box, which also records the kind of box and how often it was
// asked.
TEST_F(MainWindow, ExitQuestionAnsweredNoLeavesEverything)
{
    boxes.answer = rt::BoxAnswer::No;
    loadMain();
    main->showFromStartup();
    emit part<isButton>(main, "cmdExit")->Click();
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, rt::BoxKind::Question);
    EXPECT_EQ(boxes.text(0), QStringLiteral("Si desidera uscire da Ruvello?"));
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(gConnection);
}

// Follows the order of a confirmed exit: the run is told to stop, the closing flag is set, the
// other windows go, then the connection, and last the main window itself.
TEST_F(MainWindow, ExitRunsTheClosingSequence)
{
    setMaker(QStringLiteral("fMaster"), [] { return new fProvaAnalisi; });
    // A run of the program is on while the user exits.
    rt::RunGuard work;
    // Kept alive for the whole test, so its mayGoOn tells whether the exit asked the run to stop.
    rt::RunGuard::Run run = work.start();
    int stops = 0;
    // Starts as true, so the check below also fails if the hook never sees the run stopped.
    bool statusFrozenAtStop = true;
    // An optional, so that the hook can be taken away right after the exit, before the rest of the
    // test yields again.
    std::optional<testsupport::YieldScope> yieldHook;
    yieldHook.emplace([&] {
        // Only the first yield after the stop is recorded: gClosing changes later in the sequence,
        // and a later yield would overwrite the answer.
        if (!run.mayGoOn() && stops == 0) {
            stops = 1;
            statusFrozenAtStop = gClosing;
        }
    });
    boxes.answer = rt::BoxAnswer::Yes;
    loadMain();
    main->showFromStartup();
    main->cmdStorico_Click();
    QPointer<QWidget> storico = mFunctions::frmFindByName(QStringLiteral("fMaster"));
    // Does not keep the connection alive. If it has expired after the exit, no other owner was
    // left holding the connection, which an empty gConnection alone would not show.
    std::weak_ptr<cConnectionDB> connector = gConnection;
    main->cmdExit_Click();
    yieldHook.reset();
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(run.mayGoOn());
    EXPECT_FALSE(statusFrozenAtStop); // the work stops first
    EXPECT_TRUE(gClosing);
    EXPECT_TRUE(storico.isNull()); // closed and destroyed before the connector went
    EXPECT_FALSE(gConnection);
    EXPECT_TRUE(connector.expired());
    ASSERT_FALSE(main.isNull()); // destroyed later, by the event loop
    EXPECT_FALSE(main->isVisible());
    EXPECT_FALSE(main->windowFlags() & Qt::WindowStaysOnTopHint);
    Caption* status = part<Caption>(main, "capStatBar");
    EXPECT_EQ(status->caption(), QStringLiteral("ATTENDERE...chiusura dell'applicazione in corso!"));
    // From now on the status line stays as it is.
    mFuncApp::StBarMessage(QStringLiteral("Elaborazione in corso...Attendere..."), QStringLiteral("refresh"));
    EXPECT_EQ(status->caption(), QStringLiteral("ATTENDERE...chiusura dell'applicazione in corso!"));
    EXPECT_FALSE(status->CaptionPicture().hasImage());
    // Carries out the deferred delete of the main window, which until here was only hidden; its
    // status line above could be read for that reason.
    flushDeletes();
    EXPECT_TRUE(main.isNull());
    EXPECT_TRUE(mFunctions::loadedForms().isEmpty());
    EXPECT_EQ(boxes.count(), 1u); // the question only
}

// A window that keeps the work typed in it stops the program's end before anything else happens:
// no run stopped, every window and the connector as they were. Once it lets go, the program ends.
TEST_F(MainWindow, AWindowKeepingTypedWorkStopsTheExit)
{
    // Filled by the maker when the launcher runs. As a QPointer it turns null when the window is
    // destroyed, so the test can ask afterwards whether it survived.
    QPointer<fProvaDati> typing;
    setMaker(QStringLiteral("fMaster"), [&]() -> QWidget* {
        typing = new fProvaDati;
        return typing;
    });
    rt::RunGuard work;
    rt::RunGuard::Run run = work.start();
    boxes.answer = rt::BoxAnswer::Yes;
    loadMain();
    main->showFromStartup();
    main->cmdStorico_Click();
    ASSERT_TRUE(typing);
    main->cmdExit_Click();
    EXPECT_TRUE(run.mayGoOn());
    EXPECT_FALSE(gClosing);
    EXPECT_TRUE(gConnection);
    ASSERT_TRUE(typing) << "the window keeping its work was closed";
    // The refusal of one question ends the attempt; the window is not asked a second time.
    EXPECT_EQ(typing->asked, 1);
    ASSERT_TRUE(main) << "the program ended";
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(typing->isVisible());
    // Still empty: the closing message had not been written when the exit was called off.
    EXPECT_EQ(part<Caption>(main, "capStatBar")->caption(), QString());

    // The second attempt has the same scripted Yes, but now mayClose returns true. The run is
    // finished first, so nothing is left running when the program ends.
    typing->keep = false;
    run.finish();
    main->cmdExit_Click();
    flushDeletes();
    EXPECT_TRUE(typing.isNull());
    EXPECT_TRUE(gClosing);
    EXPECT_FALSE(gConnection);
}

// A plain close() of the main window goes through the same ending as the exit button, with the
// flag set and the connection released, but without a box. The true it returns means that the
// close was accepted.
TEST_F(MainWindow, ClosingFromTheSystemSkipsTheQuestion)
{
    loadMain();
    main->showFromStartup();
    EXPECT_TRUE(main->close());
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_TRUE(gClosing);
    EXPECT_FALSE(gConnection);
}

TEST_F(MainWindow, CollapseAndRestore)
{
    loadMain();
    main->showFromStartup();
    // Both places are noted before collapsing: the collapsed window uses the remembered one, while
    // the full window is always expected back at the centre.
    const QPoint loadPlace = main->pos();
    const QPoint remembered = main->rememberedPosition();
    isButton* menu = part<isButton>(main, "cmdMenu");
    QCheckBox* onTop = part<QCheckBox>(main, "chkOnTop");
    QWidget* panel = part<QWidget>(main, "picPanel");
    QTimer* lighter = part<QTimer>(main, "tmrLighter");

    main->cmdCapMinimize_Click();
    EXPECT_TRUE(main->isCollapsed());
    // 645 / 15 = 43 and 855 / 15 = 57.
    EXPECT_EQ(main->size(), QSize(43, 57)); // 645 x 855 twips
    EXPECT_EQ(main->pos(), loadPlace);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_FALSE(onTop->isVisible());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(lighter->isActive());
    // The strip above the menu button blinks.
    main->tmrLighter_Timer();
    EXPECT_EQ(main->palette().color(QPalette::Window), QColor(0, 255, 0));
    main->tmrLighter_Timer();
    EXPECT_EQ(main->palette().color(QPalette::Window), QColor(Qt::black));
    // A third call leaves the window green, so the check for black after the restore proves that
    // restoring resets the colour.
    main->tmrLighter_Timer();

    // The menu button brings the full window back, centred.
    main->move(loadPlace + QPoint(37, 23));
    click(menu);
    EXPECT_FALSE(main->isCollapsed());
    EXPECT_FALSE(lighter->isActive());
    EXPECT_EQ(main->palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(main->size(), QSize(484, 375));
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(onTop->isVisible());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(main->pos(), centredTopLeft(main));
    EXPECT_EQ(main->rememberedPosition(), remembered);
}

// A drag with the left button changes both the place on screen and the remembered position; the
// right button changes neither.
TEST_F(MainWindow, DraggingMovesTheRememberedPosition)
{
    loadMain();
    main->showFromStartup();
    const QPoint start = main->pos();
    // Press on the window's own surface (below the panel, left of the logo) and drag.
    const QPoint grab(40, 330);
    // The press must land on the window itself. A child at this point would have taken a real
    // press, so the test stops if the layout ever puts one there.
    ASSERT_EQ(main->childAt(grab), nullptr);
    // Puts the real pointer where the press will be, so code that asks QCursor for the position
    // agrees with the event.
    QCursor::setPos(main->mapToGlobal(grab));
    // Works out the local position from the global one when the event is sent. The window moves
    // during a drag, so a local position computed earlier would be out of date.
    auto send = [&](QEvent::Type type, const QPoint& global, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, main->mapFromGlobal(QPointF(global)), QPointF(global), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(main, &e);
    };
    // A right-button drag does not move it.
    send(QEvent::MouseButtonPress, main->mapToGlobal(grab), Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseMove, main->mapToGlobal(grab) + QPoint(30, 30), Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(main->pos(), start);
    send(QEvent::MouseButtonRelease, main->mapToGlobal(grab) + QPoint(30, 30), Qt::RightButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, main->mapToGlobal(grab), Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, main->mapToGlobal(grab) + QPoint(1, 1), Qt::NoButton, Qt::LeftButton);
    // The window has no frame, so start + grab is where the press was on screen. Releasing at that
    // point moved by (-120, -80) must move the window by the same amount.
    const QPoint global = start + grab + QPoint(-120, -80);
    send(QEvent::MouseMove, global, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, global, Qt::LeftButton, Qt::NoButton);
    const QPoint dragged = main->pos();
    EXPECT_EQ(dragged, start + QPoint(-120, -80));
    // The new place is remembered in twips: 120 pixels to the left are 1800 twips.
    EXPECT_EQ(main->rememberedPosition(), dragged * 15);

    // Collapsing goes to the dragged place; restoring centres; collapsing again goes back there.
    main->cmdCapMinimize_Click();
    EXPECT_EQ(main->pos(), dragged);
    main->cmdMenu_Click();
    EXPECT_EQ(main->pos(), centredTopLeft(main));
    main->cmdCapMinimize_Click();
    EXPECT_EQ(main->pos(), dragged);
    main->cmdMenu_Click();
}

// The window follows the pointer from the press to the release, and no further: moves that
// still report the button held after the release (the window system's move loop takes the
// release) start no new drag; the next press does.
TEST_F(MainWindow, TheDragEndsWithTheRelease)
{
    loadMain();
    main->showFromStartup();
    const QPoint grab(40, 330); // on the strip under the green line
    ASSERT_EQ(main->childAt(grab), nullptr);
    // Sends straight to the main window, past the window system, so the test alone decides which
    // buttons each move reports.
    auto send = [&](QEvent::Type type, const QPoint& global, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, main->mapFromGlobal(QPointF(global)), QPointF(global), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(main, &e);
    };
    // One whole drag by the given offset, from press to release. The starting point is taken anew
    // each time, because an earlier drag has moved the window.
    auto drag = [&](const QPoint& by) {
        const QPoint from = main->mapToGlobal(grab);
        QCursor::setPos(from);
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // The first move starts the drag; from then on the window follows the pointer.
        send(QEvent::MouseMove, from + QPoint(1, 1), Qt::NoButton, Qt::LeftButton);
        // Four equal steps: for (-80, -40) the pointer goes through (-20, -10), (-40, -20) and
        // (-60, -30) to the end. Both offsets used divide by 4 without rest, so no rounding enters
        // the comparison.
        for (int i = 1; i <= 4; ++i) {
            send(QEvent::MouseMove, from + by * i / 4, Qt::NoButton, Qt::LeftButton);
            // The point that was grabbed has to stay under the pointer at each step, not only at
            // the end of the drag.
            EXPECT_EQ(main->mapToGlobal(grab), from + by * i / 4) << "step " << i;
        }
        send(QEvent::MouseButtonRelease, from + by, Qt::LeftButton, Qt::NoButton);
    };
    const QPoint start = main->pos();
    drag(QPoint(-80, -40));
    const QPoint released = main->pos();
    EXPECT_EQ(released, start + QPoint(-80, -40));

    // Taken after the release, at the window's new place, so the moves that follow lie around the
    // point where the drag ended.
    const QPoint at = main->mapToGlobal(grab);
    // At each point one move reports the left button held and one reports no button. Neither may
    // shift the window.
    for (const QPoint& by : {QPoint(30, 20), QPoint(90, 60), QPoint(-50, 10)}) {
        send(QEvent::MouseMove, at + by, Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(main->pos(), released);
        send(QEvent::MouseMove, at + by, Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(main->pos(), released);
    }
    EXPECT_EQ(main->rememberedPosition(), released * 15);

    // Shows that the ended drag left nothing behind: a new press starts from the new place, and
    // the offset is counted from there.
    drag(QPoint(60, 100));
    EXPECT_EQ(main->pos(), released + QPoint(60, 100));
    EXPECT_EQ(main->rememberedPosition(), main->pos() * 15);
}

// Messages go through mFuncApp, which finds the status line of the loaded main window by itself.
// Text and icon are set together, and a message without an icon clears the one before.
TEST_F(MainWindow, StatusLineTextAndIcons)
{
    loadMain();
    Caption* bar = part<Caption>(main, "capStatBar");
    mFuncApp::StBarMessage(QStringLiteral("Elaborazione in corso...Attendere..."), QStringLiteral("refresh"));
    EXPECT_EQ(bar->caption(), QStringLiteral("Elaborazione in corso...Attendere..."));
    ASSERT_TRUE(bar->CaptionPicture().hasImage());
    ui::ImageList* icons = part<ui::ImageList>(main, "imgLittle2");
    const int refresh = icons->itemIndex(QStringLiteral("refresh"));
    // itemIndex counts from 1 and picture() from 0, hence the refresh - 1 below. An index of 0
    // would ask for picture -1, so the test stops here.
    ASSERT_GT(refresh, 0);
    // The image list's picture at 16 pixels, and at 32 for screens of ratio 2.
    EXPECT_EQ(bar->CaptionPicture(), icons->picture(refresh - 1, 16));
    EXPECT_EQ(bar->CaptionPicture().size(), QSize(16, 16));
    EXPECT_EQ(bar->CaptionPicture().image2x().size(), QSize(32, 32));
    // Kept for comparison: if some other key fell back to this icon, having an image would not be
    // enough to show the mistake.
    const ui::Picture refreshPicture = bar->CaptionPicture();
    for (const QString& key : {QStringLiteral("redsignal"), QStringLiteral("ricerca"), QStringLiteral("msgOk"),
                               QStringLiteral("softwareUpdate3"), QStringLiteral("wait1"), QStringLiteral("salva"),
                               QStringLiteral("frequenze"), QStringLiteral("statistiche")}) {
        mFuncApp::StBarMessage(key, key);
        EXPECT_TRUE(bar->CaptionPicture().hasImage()) << key.toStdString();
        EXPECT_FALSE(bar->CaptionPicture() == refreshPicture) << key.toStdString();
    }
    mFuncApp::StBarMessage(QStringLiteral("senza icona"));
    EXPECT_EQ(bar->caption(), QStringLiteral("senza icona"));
    EXPECT_FALSE(bar->CaptionPicture().hasImage());
    // An icon is set first, so that the empty message has both a text and a picture to clear.
    mFuncApp::StBarMessage(QStringLiteral("x"), QStringLiteral("msgOk"));
    mFuncApp::StBarMessage(QString());
    EXPECT_EQ(bar->caption(), QString());
    EXPECT_FALSE(bar->CaptionPicture().hasImage());
    EXPECT_EQ(boxes.count(), 0u);

    // An unknown key: the text is written, the failure logged and shown.
    mFuncApp::StBarMessage(QStringLiteral("y"), QStringLiteral("nessuna"));
    EXPECT_EQ(bar->caption(), QStringLiteral("y"));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(boxes.text(0).contains(QStringLiteral("- Procedura: mFuncApp.StBarMessage()")));

    // Once the closing sequence began, nothing changes.
    gClosing = true;
    mFuncApp::StBarMessage(QStringLiteral("z"), QStringLiteral("refresh"));
    EXPECT_EQ(bar->caption(), QStringLiteral("y"));
}

// Hands an archive object to the main window, which then shows the object's LoadingProgress
// signals in its status line until the object is replaced.
TEST_F(MainWindow, LottoTempShowsItsLoadingProgress)
{
    loadMain();
    EXPECT_EQ(main->LottoTemp(), nullptr) << "nothing in the program assigns it";
    const auto lotto = std::make_shared<cLotto>();
    lotto->setActiveConnection(gConnection);
    lotto->setDbType(1);
    lotto->setFileUpdate(db.folder() + QStringLiteral("/reload.txt"));
    QFile f(lotto->FileUpdate());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two records parted by an asterisk, their fields parted by #. Both bear the same date, and
    // the progress checked below runs from 0/1 to 1/1, not to 2.
    f.write("r#1#04/01/2020#BA#1#2#3#4#5*r#1#04/01/2020#CA#6#7#8#9#10");
    f.close();

    Caption* bar = part<Caption>(main, "capStatBar");
    ui::ImageList* little = part<ui::ImageList>(main, "imgLittle2");
    const int red = little->itemIndex(QStringLiteral("redsignal"));
    ASSERT_GT(red, 0);
    // Same shift from an index that starts at 1 to a picture number that starts at 0.
    const ui::Picture redsignal = little->picture(red - 1, 16);
    QStringList shown;
    // Must come before the test's own connect. Qt calls the slots of a signal in the order they
    // were connected, so the lambda runs after the window has written the line.
    main->setLottoTemp(lotto);
    // Connected after the window's handler: sees the status line as the handler left it.
    QObject ctx; // ends the connection with the locals it writes
    QObject::connect(lotto.get(), &cLotto::LoadingProgress, &ctx, [&] {
        shown << bar->caption() + (bar->CaptionPicture() == redsignal ? QStringLiteral("|redsignal") : QStringLiteral("|"));
    });
    // The signals arrive during this call, so the list is complete when it returns.
    ASSERT_TRUE(lotto->UpdateTblStorico());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("ATTENDERE: Aggiornamento archivio 0/1|redsignal"),
                                  QStringLiteral("ATTENDERE: Aggiornamento archivio 1/1|redsignal")}));

    // A released object no longer reaches the status line.
    shown.clear();
    mFuncApp::StBarMessage(QString());
    main->setLottoTemp(nullptr);
    ASSERT_TRUE(lotto->UpdateTblStorico());
    // Two entries show that the object still sent its signals; the bare bar in each shows that the
    // window wrote neither text nor icon.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("|"), QStringLiteral("|")}));
    EXPECT_EQ(boxes.count(), 0u);
}

// On a screen of device pixel ratio 2: run with QT_SCALE_FACTOR=2 (a test of its own in
// CMakeLists.txt); elsewhere it skips.
class MainWindowAtRatioTwo : public MainWindow {
protected:
    void SetUp() override
    {
        // The base runs first even where the test is then skipped, since GoogleTest calls TearDown
        // after a skip as well. Skipping here keeps the test body from running.
        MainWindow::SetUp();
        if (qApp->devicePixelRatio() != 2)
            GTEST_SKIP() << "device pixel ratio " << qApp->devicePixelRatio() << ": run with QT_SCALE_FACTOR=2";
    }
};

// The window shows its logo drawn in device pixels, not a 1x logo enlarged.
TEST_F(MainWindowAtRatioTwo, TheLogoIsDrawnInDevicePixels)
{
    loadMain();
    main->show();
    QCoreApplication::processEvents();
    auto* logo = part<QLabel>(main, "Picture1");
    EXPECT_EQ(logo->pixmap().devicePixelRatio(), 2);
    // Brought to one pixel format, so the comparison below is of colours and not of formats.
    const QImage shown = logo->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The grab is in device pixels, two for each logical pixel in both directions. A stop here
    // keeps the next check from comparing images of the wrong size.
    ASSERT_EQ(shown.size(), logo->size() * 2);
    // A 1x logo enlarged to twice its size is made of blocks of 2 x 2 equal pixels, so it would
    // hardly differ from its coarse copy. Real detail makes more than 200 pixels differ.
    EXPECT_GT(testsupport::differing(shown, testsupport::coarse(shown)), 200) << "no detail finer than 2 x 2 pixels";
}

// loadMain is left out on purpose: a message sent when no main window exists must be dropped,
// without a box reporting a failure.
TEST_F(MainWindow, StatusLineWithoutAMainWindowIsSilent)
{
    mFuncApp::StBarMessage(QStringLiteral("x"), QStringLiteral("refresh"));
    EXPECT_EQ(boxes.count(), 0u);
}

// These static helpers serve windows that do not hold the main window. They must do nothing when
// there is none, so they are called once before loadMain.
TEST_F(MainWindow, TitleLineAndTopmostHelpersForOtherWindows)
{
    mdiForm3::setTitleLine(QStringLiteral("nessuna finestra")); // no main window: nothing
    mdiForm3::LeaveTopmost();
    mdiForm3::RestoreTopmost();
    loadMain();
    main->showFromStartup();
    mdiForm3::setTitleLine(QStringLiteral("Cerca estrazioni"));
    EXPECT_EQ(part<Caption>(main, "capTitle")->caption(), QStringLiteral("Cerca estrazioni"));
    mdiForm3::LeaveTopmost();
    EXPECT_FALSE(main->windowFlags() & Qt::WindowStaysOnTopHint);
    mdiForm3::RestoreTopmost();
    EXPECT_TRUE(main->windowFlags() & Qt::WindowStaysOnTopHint);
    // RestoreTopmost goes by the switch: with "On Top" unticked it must leave the window as an
    // ordinary one.
    part<QCheckBox>(main, "chkOnTop")->setChecked(false);
    mdiForm3::RestoreTopmost();
    EXPECT_FALSE(main->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(MainWindow, AboutButtonOpensTheAboutWindowOffTopAndRestoresIt)
{
    loadMain();
    main->showFromStartup();
    // Starts as true, so the test fails if the queued code never runs.
    bool topmostDuringAbout = true;
    QString title;
    // cmdAbout_Click returns only once the About window has closed, so the checks made while it is
    // up are queued beforehand and run inside its event loop.
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<fInfo*>(QApplication::activeModalWidget());
        ASSERT_TRUE(about);
        topmostDuringAbout = bool(main->windowFlags() & Qt::WindowStaysOnTopHint);
        // Read while the window is still up, since the release of Esc below closes it.
        title = mFunctions::formTag(about);
        QTest::keyPress(about, Qt::Key_Escape);
        EXPECT_TRUE(about->isVisible()); // it closes when Esc is released
        QTest::keyRelease(about, Qt::Key_Escape);
    });
    main->cmdAbout_Click();
    EXPECT_FALSE(topmostDuringAbout);
    EXPECT_EQ(title, QStringLiteral("About"));
    EXPECT_TRUE(main->windowFlags() & Qt::WindowStaysOnTopHint);
    flushDeletes();
    EXPECT_EQ(mFunctions::loadedForms(), QList<QWidget*>{main.data()});
}

// A window of the program runs long work that yields; the user closes it in one of three ways
// during the fourth step. The run stops at that yield, the window stays until the run has
// unwound (nothing of it is freed under the run) and then goes.
class MainWindowDuringARun : public MainWindow {
protected:
    // Opens the long-running window through the launcher, so the main window knows it like any
    // other form. It does not start the run: the test does, after setting what happens at each
    // step.
    fLongRun* openRunningWindow()
    {
        setMaker(QStringLiteral("fMaster"), [this] { return new fLongRun(&record); });
        // Must precede the run. With no time slice to wait for, a yield lets waiting events in at
        // once, and the exact step counts in these tests depend on that.
        rt::setYieldSlice(0);
        loadMain();
        main->showFromStartup();
        main->cmdStorico_Click();
        auto* w = dynamic_cast<fLongRun*>(mFunctions::frmFindByName(QStringLiteral("fMaster")));
        window = w;
        return w;
    }
    // Steps count from 0, so 3 is the fourth. The close is queued, not called, and arrives at the
    // yield of that step, as a user's click would. That is why record.steps is 4 afterwards.
    void closeAtStep(int step, std::function<void()> close)
    {
        window->onStep = [step, close](int i) {
            if (i == step)
                QTimer::singleShot(0, close);
        };
    }
    // Called right after run() returns. The window must still exist at that moment and disappear
    // only once events are processed, so the order of these checks matters.
    void expectStoppedThenClosed()
    {
        EXPECT_EQ(record.steps, 4);
        EXPECT_TRUE(record.stopped);
        EXPECT_FALSE(window.isNull()); // the close waited for the run
        EXPECT_TRUE(waitFor([this] { return window.isNull(); }));
        EXPECT_TRUE(record.destroyed);
        EXPECT_FALSE(mFunctions::loadedForms().contains(window.data()));
    }
    // Belongs to the fixture and not to the window, so it can still be read after the window has
    // been destroyed.
    fLongRun::Record record;
    // Turns null when the window is destroyed, which is how the tests tell a close still waiting
    // from one carried out.
    QPointer<fLongRun> window;
};

TEST_F(MainWindowDuringARun, TheWindowsCloseBox)
{
    ASSERT_TRUE(openRunningWindow());
    closeAtStep(3, [this] { window->close(); });
    // Blocks until the run has stopped; the close set up above happens inside this call.
    window->run();
    expectStoppedThenClosed();
    EXPECT_FALSE(main.isNull());
}

// The same close, ordered from the main window: only the running window goes, and the program
// stays open.
TEST_F(MainWindowDuringARun, ChiudiFinestre)
{
    ASSERT_TRUE(openRunningWindow());
    closeAtStep(3, [this] { main->cmdCloseAll_Click(); });
    window->run();
    expectStoppedThenClosed();
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(gClosing);
}

TEST_F(MainWindowDuringARun, Esci)
{
    // Set before the run, because the exit question comes up in the middle of it.
    boxes.answer = rt::BoxAnswer::Yes;
    ASSERT_TRUE(openRunningWindow());
    closeAtStep(3, [this] { main->cmdExit_Click(); });
    window->run();
    expectStoppedThenClosed();
    EXPECT_TRUE(gClosing);
    // The run has given back its guard, so nothing counts as running once the program is closing.
    EXPECT_EQ(rt::RunGuard::runningCount(), 0);
}

TEST_F(MainWindowDuringARun, ASecondStartIsIgnoredAndAStopIsHonouredAtTheNextYield)
{
    ASSERT_TRUE(openRunningWindow());
    // At step 1 the nested call must come back at once, counted as refused. At step 2 the stop is
    // queued and taken at that step's yield, so steps 0, 1 and 2 are done and the count is 3.
    window->onStep = [this](int i) {
        if (i == 1)
            window->run(); // Enter pressed again during the run
        if (i == 2)
            QTimer::singleShot(0, [this] { window->stop(); });
    };
    window->run();
    EXPECT_EQ(record.refused, 1);
    EXPECT_EQ(record.steps, 3);
    EXPECT_TRUE(record.stopped);
    EXPECT_FALSE(window.isNull()); // a stop closes nothing
    // The guard takes a new run once the last one has ended.
    window->onStep = {};
    // The record adds up over runs, so the flag is cleared by hand. The step count is not: 3 from
    // the first run and 2 from the next make the 5 below.
    record.stopped = false;
    window->run(2);
    EXPECT_EQ(record.steps, 5);
    EXPECT_FALSE(record.stopped);
}

} // namespace

#include "MainWindow_test.moc"
