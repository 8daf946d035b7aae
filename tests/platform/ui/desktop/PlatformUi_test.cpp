#include "runtime/MessageService.h"
#include "HookScopes.h"
#include "runtime/Shell.h"
#include "runtime/TempFiles.h"
#include "ui/desktop/DesktopServices.h"
#include "ui/access/FocusRules.h"
#include "DevicePixels.h"
#include "ui/widgets/ItemDialog.h"

#include <optional>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionTitleBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <memory>
#include <functional>
#include <type_traits>
#include <vector>
#include <gtest/gtest.h>
#include <qpa/qplatformwindow.h>
#include <qpa/qwindowsysteminterface.h>

namespace {

// Acts on the real box once it is up, from inside its event loop.
template <class Box = QMessageBox>
void whenBoxIsUp(std::function<void(std::type_identity_t<Box>*)> act)
{
    auto attempt = std::make_shared<std::function<void()>>();
    *attempt = [act, attempt] {
        if (auto* box = qobject_cast<Box*>(QApplication::activeModalWidget())) {
            act(box);
            return;
        }
        QTimer::singleShot(10, *attempt);
    };
    QTimer::singleShot(0, *attempt);
}

rt::BoxAnswer ask()
{
    return rt::showBox({rt::BoxKind::Question, QStringLiteral("Ruvello VIZU v4.0.0"), QStringLiteral("Si desidera uscire da Ruvello?")});
}

TEST(MessageService, QuestionIsYesOnlyForTheYesButton)
{
    whenBoxIsUp([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    EXPECT_EQ(ask(), rt::BoxAnswer::Yes);
    whenBoxIsUp([](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
    EXPECT_EQ(ask(), rt::BoxAnswer::No);
}

TEST(MessageService, EscAndTheCloseBoxAnswerNo)
{
    whenBoxIsUp([](QMessageBox* box) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &esc);
    });
    EXPECT_EQ(ask(), rt::BoxAnswer::No);
    whenBoxIsUp([](QMessageBox* box) { box->close(); });
    EXPECT_EQ(ask(), rt::BoxAnswer::No);
}

// Enter gives the question's default answer: Yes unless the question says No.
TEST(MessageService, EnterGivesTheQuestionsDefault)
{
    for (const rt::BoxAnswer byDefault : {rt::BoxAnswer::Yes, rt::BoxAnswer::No}) {
        whenBoxIsUp([](QMessageBox* box) {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(box, &enter);
        });
        rt::BoxRequest question{rt::BoxKind::Question, QStringLiteral("T"), QStringLiteral("Sostituirla?")};
        question.byDefault = byDefault;
        EXPECT_EQ(rt::showBox(question), byDefault);
    }
}

// The pixels the box shows where `b` lies.
QImage shownPixels(QAbstractButton* b)
{
    return b->window()->grab(QRect(b->mapTo(b->window(), QPoint()), b->size())).toImage();
}

// The button Enter presses is seen: it shows a ring closed on its four sides that stands out by
// 3:1 from its look without it, as the box opens (by a click or a key) and when Tab moves it to
// the other answer, which Enter then gives; a box of one button shows it too.
TEST(MessageService, TheButtonEnterPressesShowsARingThatStandsOut)
{
    const auto ring = [](const QImage& plain, const QImage& marked) {
        const testsupport::RingChange change{plain, marked};
        const QRect b = change.bounds();
        return b.isEmpty() ? 0.0 : change.closed(b, 2 * std::max(1, int(marked.devicePixelRatio())));
    };
    for (const bool openedByKey : {false, true}) {
        SCOPED_TRACE(openedByKey ? "opened by a key" : "opened by a click");
        double yesAtOpen = 0, noAfterTab = 0, yesAfterTab = 0;
        whenBoxIsUp([&](QMessageBox* box) {
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            QAbstractButton* no = box->button(QMessageBox::No);
            QApplication::processEvents();
            const QImage yesOpen = shownPixels(yes);
            const QImage noOpen = shownPixels(no);
            // The same buttons with the focus on neither.
            box->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            yesAtOpen = ring(shownPixels(yes), yesOpen);
            yes->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            QTest::keyClick(yes, Qt::Key_Tab);
            QApplication::processEvents();
            noAfterTab = ring(noOpen, shownPixels(no));
            yesAfterTab = ring(shownPixels(yes), yesOpen);
            QTest::keyClick(no, Qt::Key_Return);
        });
        ui::notePress(openedByKey);
        EXPECT_EQ(ask(), rt::BoxAnswer::No);
        EXPECT_EQ(yesAtOpen, 1.0) << "the default answer as the box opens";
        EXPECT_EQ(noAfterTab, 1.0) << "the answer Tab moved to";
        EXPECT_EQ(yesAfterTab, 1.0) << "the answer Tab left";
    }
    double okAtOpen = 0;
    whenBoxIsUp([&](QMessageBox* box) {
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        QApplication::processEvents();
        const QImage open = shownPixels(ok);
        box->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        okAtOpen = ring(shownPixels(ok), open);
        ok->click();
    });
    ui::notePress(false);
    rt::showBox({rt::BoxKind::Information, QStringLiteral("Ruvello"), QStringLiteral("Operazione annullata")});
    EXPECT_EQ(okAtOpen, 1.0);
}

TEST(MessageService, BoxesCarryTitleTextAndIcon)
{
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    whenBoxIsUp([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(rt::showBox({rt::BoxKind::Warning, QStringLiteral("T"), QStringLiteral("Inserire una data valida")}), rt::BoxAnswer::Ok);
    EXPECT_EQ(title, QStringLiteral("T"));
    EXPECT_EQ(text, QStringLiteral("Inserire una data valida"));
    EXPECT_EQ(icon, QMessageBox::Warning);
}

// The windows a modal window may open over: the program's main window staying on top, a plain
// window, a modal window over the topmost main window, or no window at all. Each case sets its
// windows up, makes the one in use active and hands it (none for the last) to `open`.
enum class Front { TopmostMain, PlainWindow, ModalOverTopmostMain, Nothing };
struct FrontCase {
    Front front;
    bool onTop; // a window of the program stays on top
};
const FrontCase kFronts[] = {{Front::TopmostMain, true}, {Front::PlainWindow, false}, {Front::ModalOverTopmostMain, true}, {Front::Nothing, false}};

void overEachFront(const std::function<void(const FrontCase&, QWidget* inUse)>& open)
{
    for (const FrontCase& c : kFronts) {
        std::unique_ptr<QWidget> main, modal;
        QWidget* inUse = nullptr;
        if (c.front != Front::Nothing) {
            const Qt::WindowFlags look = c.front == Front::PlainWindow ? Qt::Window : Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
            main = std::make_unique<QWidget>(nullptr, look);
            main->resize(480, 370);
            main->show();
            inUse = main.get();
        }
        if (c.front == Front::ModalOverTopmostMain) {
            modal = std::make_unique<QWidget>(main.get(), Qt::Dialog);
            modal->setWindowModality(Qt::ApplicationModal);
            modal->resize(300, 200);
            modal->show();
            inUse = modal.get();
        }
        if (inUse) {
            inUse->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(inUse));
        }
        open(c, inUse);
    }
}

// Where a box of each kind opens: owned by the window in use (the modal one in front first), modal
// to the whole program, and above a window of the program that stays on top (a box below it
// cannot be reached under a window manager). Each box after the first of a case opens while no
// window is active yet, as just after a box closed.
TEST(MessageService, EveryKindOfBoxBelongsToTheWindowInUseAndStaysAboveATopmostOne)
{
    struct Frame {
        QWidget* parent = nullptr;
        Qt::WindowFlags flags;
        Qt::WindowModality modality = Qt::NonModal;
        QWindow* transientParent = nullptr;
    };
    auto frameOf = [](rt::BoxKind kind) {
        Frame seen;
        whenBoxIsUp([&](QMessageBox* box) {
            seen = {box->parentWidget(), box->windowFlags(), box->windowModality(),
                    box->windowHandle() ? box->windowHandle()->transientParent() : nullptr};
            box->close();
        });
        rt::showBox({kind, QStringLiteral("Ruvello VIZU v4.0.0"), QStringLiteral("Si desidera uscire da Ruvello?")});
        return seen;
    };
    const rt::BoxKind kinds[] = {rt::BoxKind::Question, rt::BoxKind::Error, rt::BoxKind::Information, rt::BoxKind::Warning};
    overEachFront([&](const FrontCase& c, QWidget* inUse) {
        for (rt::BoxKind kind : kinds) {
            SCOPED_TRACE(testing::Message() << "case " << int(c.front) << ", kind " << int(kind));
            const Frame f = frameOf(kind);
            EXPECT_EQ(f.parent, inUse);
            EXPECT_EQ(f.transientParent, inUse ? inUse->windowHandle() : nullptr);
            EXPECT_EQ(f.flags & Qt::WindowType_Mask, Qt::Dialog);
            EXPECT_EQ(f.flags.testFlag(Qt::WindowStaysOnTopHint), c.onTop);
            EXPECT_EQ(f.modality, Qt::ApplicationModal);
        }
    });
}

// The same for the other modal windows: the save dialog the export opens (owned by the window
// in use) and a modal window of the program's own. Both the window and the window system's
// window it is shown in stay on top exactly when a window of the program does.
TEST(MessageService, EveryModalWindowStaysAboveATopmostOne)
{
    struct Seen {
        bool up = false;
        QWidget* parent = nullptr;
        bool onTop = false;
        bool nativeOnTop = false;
    };
    // Looks at the modal window once it is up, then closes it.
    auto whenModalIsUp = [](Seen& seen) {
        auto attempt = std::make_shared<std::function<void()>>();
        *attempt = [&seen, attempt] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()); d && d->isVisible()) {
                seen = {true, d->parentWidget(), d->windowFlags().testFlag(Qt::WindowStaysOnTopHint),
                        d->windowHandle() && d->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint)};
                d->reject();
                return;
            }
            QTimer::singleShot(10, *attempt);
        };
        QTimer::singleShot(0, *attempt);
    };
    overEachFront([&](const FrontCase& c, QWidget* inUse) {
        {
            SCOPED_TRACE(testing::Message() << "save dialog, case " << int(c.front));
            Seen seen;
            whenModalIsUp(seen);
            std::unique_ptr<ui::ItemDialog> save = ui::ItemDialog::create(ui::ItemDialog::Kind::Save);
            ASSERT_TRUE(save);
            save->show(inUse);
            ASSERT_TRUE(seen.up);
            EXPECT_EQ(seen.parent, inUse);
            EXPECT_EQ(seen.onTop, c.onTop);
            EXPECT_EQ(seen.nativeOnTop, c.onTop);
        }
        {
            SCOPED_TRACE(testing::Message() << "modal window, case " << int(c.front));
            Seen seen;
            whenModalIsUp(seen);
            QDialog picker(inUse);
            picker.exec();
            ASSERT_TRUE(seen.up);
            EXPECT_EQ(seen.onTop, c.onTop);
            EXPECT_EQ(seen.nativeOnTop, c.onTop);
        }
    });
}

// A box belongs to the window whose action raised it: the one the user last pressed a button or
// typed in, whatever window the window manager has made active since (it gives the activation to
// another window when a box closes); a box or a dialog that has closed hands this over to its
// owner. The main window owns the boxes when nothing is known.
TEST(MessageService, ABoxBelongsToTheWindowTheUserLastWorkedIn)
{
    enum class Before { PressInA, TypeInA, AnswerABoxOfA, LeaveADialogOfA, CloseA, Nothing };
    struct Case {
        Before before;
        const char* owner; // "A" or "main"
    } cases[] = {{Before::PressInA, "A"}, {Before::TypeInA, "A"}, {Before::AnswerABoxOfA, "A"},
                 {Before::LeaveADialogOfA, "A"}, {Before::CloseA, "main"}, {Before::Nothing, "main"}};
    auto activate = [](QWidget* w) {
        w->activateWindow();
        return QTest::qWaitForWindowActive(w);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << int(c.before));
        QWidget main, a, b;
        for (QWidget* w : {&main, &a, &b}) {
            w->resize(300, 200);
            w->show();
        }
        ui::setMainWindow(&main);
        switch (c.before) {
        case Before::PressInA:
            QTest::mouseClick(&a, Qt::LeftButton);
            break;
        case Before::TypeInA:
            QTest::keyClick(&a, Qt::Key_A);
            break;
        case Before::AnswerABoxOfA: {
            // The window manager activates B as the box closes; the user answered with the mouse.
            QTest::mouseClick(&a, Qt::LeftButton);
            whenBoxIsUp([&](QMessageBox* box) {
                QObject::connect(box, &QDialog::finished, &b, [&] { activate(&b); });
                QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
            });
            EXPECT_EQ(ask(), rt::BoxAnswer::Yes);
            break;
        }
        case Before::LeaveADialogOfA: {
            auto* dialog = new QDialog(&a); // not modal: a window of A's the user types in
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->show();
            QTest::keyClick(dialog, Qt::Key_Escape);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            break;
        }
        case Before::CloseA:
            QTest::mouseClick(&a, Qt::LeftButton);
            a.hide();
            break;
        case Before::Nothing:
            break;
        }
        ASSERT_TRUE(activate(&b));
        QWidget* parent = nullptr;
        whenBoxIsUp([&](QMessageBox* box) {
            parent = box->parentWidget();
            box->close();
        });
        rt::showBox({rt::BoxKind::Error, QStringLiteral("T"), QStringLiteral("Errore")});
        EXPECT_EQ(parent, QString::fromLatin1(c.owner) == u"A" ? &a : &main);
    }
    ui::setMainWindow(nullptr);
}

// Once a box is answered the keyboard is back on the control that had it before the box, in its
// window made active again: after the box the user sees (the window system gives the keyboard back
// to a window only, here to none), after a box answered by script (what moved the keyboard meanwhile
// is undone) and after an input box. A control that was hidden or disabled meanwhile is left alone.
TEST(MessageService, AfterABoxTheKeyboardIsBackOnTheControlThatHadIt)
{
    QWidget window;
    window.resize(300, 200);
    auto* had = new QLineEdit(&window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto focusOn = [&](QWidget* w) {
        w->setFocus();
        return QApplication::focusWidget() == w;
    };

    ASSERT_TRUE(focusOn(had));
    whenBoxIsUp([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(ask(), rt::BoxAnswer::No);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == had; })) << "after the box the user sees";
    EXPECT_TRUE(window.isActiveWindow());

    QWidget* moveTo = other;
    rt::setBoxHandler([&](const rt::BoxRequest&) {
        if (moveTo)
            moveTo->setFocus();
        return rt::BoxAnswer::No;
    });
    ASSERT_TRUE(focusOn(had));
    ask();
    EXPECT_EQ(QApplication::focusWidget(), had) << "after a box answered by script";

    rt::setInputHandler([&](const rt::InputRequest&) {
        other->setFocus();
        return QStringLiteral("7");
    });
    ASSERT_TRUE(focusOn(had));
    EXPECT_EQ(rt::inputBox({QStringLiteral("Quante estrazioni?"), QStringLiteral("T"), QString()}), QStringLiteral("7"));
    EXPECT_EQ(QApplication::focusWidget(), had) << "after an input box";
    rt::setInputHandler({});

    for (const bool hide : {true, false}) {
        SCOPED_TRACE(hide ? "hidden" : "disabled");
        ASSERT_TRUE(focusOn(had));
        moveTo = nullptr;
        rt::setBoxHandler([&](const rt::BoxRequest&) {
            other->setFocus();
            if (hide)
                had->hide();
            else
                had->setEnabled(false);
            return rt::BoxAnswer::No;
        });
        ask();
        EXPECT_EQ(QApplication::focusWidget(), other);
        had->show();
        had->setEnabled(true);
    }
    rt::setBoxHandler({});
}

// Every box is as wide as its title needs, within the screen: the title bar's label has room for
// the whole title, in the bold title font window managers draw it in, beside the icon and the
// minimise, maximise and close buttons they draw whatever the box asks for. The shortest box the
// program shows (a warning over a cancelled run) carries the program's title whole.
TEST(MessageService, EveryBoxShowsItsWholeTitle)
{
    const QString program = QStringLiteral("Ruvello VIZU v4.0.0");
    const QString cirrato = QStringLiteral("Inserire un numero di estrazioni per il trainingset");
    const QString endless = cirrato.repeated(6);
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    ASSERT_GT(QFontMetrics(titleFont).horizontalAdvance(endless), screenWidth) << "the long title must not fit the screen";
    const std::pair<const char*, std::function<void(const QString&)>> boxes[] = {
        {"input box", [](const QString& title) { rt::inputBox({QStringLiteral("QUANTE ESTRAZIONI DI TRAINING?"), title, QStringLiteral("50")}); }},
        {"message box", [](const QString& title) { rt::showBox({rt::BoxKind::Warning, title, QStringLiteral("Operazione annullata")}); }},
    };
    for (const auto& [name, open] : boxes) {
        for (const QString& title : {QStringLiteral("T"), program, cirrato, endless}) {
            SCOPED_TRACE(testing::Message() << name << ": " << title.toStdString());
            int width = 0, natural = 0, room = 0;
            whenBoxIsUp<QDialog>([&](QDialog* box) {
                width = box->width();
                natural = box->sizeHint().width();
                QStyleOptionTitleBar bar;
                bar.initFrom(box);
                bar.text = title;
                bar.icon = box->windowIcon();
                bar.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                    Qt::WindowCloseButtonHint;
                bar.rect = QRect(0, 0, width, box->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, box));
                room = box->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, box).width();
                box->reject();
            });
            open(title);
            ASSERT_GT(width, 0);
            if (title == endless) {
                EXPECT_EQ(width, screenWidth);
            } else {
                EXPECT_GE(room, QFontMetrics(titleFont).horizontalAdvance(title));
                EXPECT_GE(width, natural);
                if (title.size() == 1) {
                    EXPECT_EQ(width, natural) << "no wider than its contents when the title is short";
                }
            }
        }
    }
}

// A box or a modal dialog raised while the program shows the hourglass shows the usual pointer
// while it is up, and the hourglass is back when it closes. Without the hourglass the pointer is
// left to the box (its text fields keep their own).
TEST(MessageService, ABoxShowsTheUsualPointerUnderTheHourglass)
{
    const std::pair<const char*, std::function<void()>> modals[] = {
        {"question", [] {
             rt::showBox({rt::BoxKind::Question, QStringLiteral("Ruvello VIZU v4.0.0"),
                          QStringLiteral("Trovati 8121 record.\r\nSI=Esporta, NO=Interrompi")});
         }},
        {"input box", [] { rt::inputBox({QStringLiteral("QUANTE ESTRAZIONI DI TRAINING?"), QStringLiteral("T"), QStringLiteral("50")}); }},
        {"save dialog", [] { ui::ItemDialog::create(ui::ItemDialog::Kind::Save)->show(nullptr); }},
        {"modal window", [] {
             QDialog picker;
             picker.exec();
         }},
    };
    auto pointer = [] { return QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1; };
    for (const bool busy : {true, false}) {
        for (const auto& [name, open] : modals) {
            SCOPED_TRACE(testing::Message() << name << (busy ? ", under the hourglass" : ""));
            if (busy)
                QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            int over = -2;
            whenBoxIsUp<QDialog>([&](QDialog* box) {
                over = pointer();
                box->reject();
            });
            open();
            EXPECT_EQ(over, busy ? int(Qt::ArrowCursor) : -1) << "the pointer while it is up";
            EXPECT_EQ(pointer(), busy ? int(Qt::WaitCursor) : -1) << "the pointer after it";
            if (busy)
                QApplication::restoreOverrideCursor();
        }
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// While a modal window of the program is up, the program's windows that stay on top (a draw detail
// window, the main window ticked "On Top") leave the window system's on-top layer, so that the
// modal window, owned by a plain window, is not kept below them; they stay shown, their widgets
// keep their flags, and they go back on top when the last modal window closes.
TEST(MessageService, WindowsOnTopStepBackWhileAModalWindowIsUp)
{
    // Counts the hides of a window.
    struct Hides : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            count += e->type() == QEvent::Hide;
            return false;
        }
    };
    QWidget plain(nullptr, Qt::Window);
    QWidget detail(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    QWidget main(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    Hides hides;
    for (QWidget* w : {&plain, &detail, &main}) {
        w->resize(300, 200);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        w->installEventFilter(&hides);
    }
    plain.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&plain));
    auto nativeOnTop = [](const QWidget* w) { return w->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint); };
    struct Seen {
        bool up = false;
        bool modalOnTop = false;
        bool detailOnTop = true;
        bool mainOnTop = true;
    };
    auto look = [&](Seen& seen, QWidget* modal) {
        seen = {true, nativeOnTop(modal), nativeOnTop(&detail), nativeOnTop(&main)};
    };
    // Each modal window: the save dialog owned by the plain window, a box over it (the dialog is
    // still up when the box closes), a modal window of the program's own.
    Seen dialogSeen, boxSeen, afterBox, pickerSeen;
    auto whenDialogIsUp = std::make_shared<std::function<void()>>();
    *whenDialogIsUp = [&, whenDialogIsUp] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) {
            QTimer::singleShot(10, *whenDialogIsUp);
            return;
        }
        look(dialogSeen, d);
        whenBoxIsUp([&](QMessageBox* box) {
            look(boxSeen, box);
            box->close();
        });
        rt::showBox({rt::BoxKind::Warning, QStringLiteral("T"), QStringLiteral("Il file esiste già")});
        look(afterBox, d);
        d->reject();
    };
    QTimer::singleShot(0, *whenDialogIsUp);
    std::unique_ptr<ui::ItemDialog> save = ui::ItemDialog::create(ui::ItemDialog::Kind::Save);
    ASSERT_TRUE(save);
    save->show(&plain);
    for (const Seen* seen : {&dialogSeen, &boxSeen, &afterBox}) {
        ASSERT_TRUE(seen->up);
        EXPECT_TRUE(seen->modalOnTop);
        EXPECT_FALSE(seen->detailOnTop);
        EXPECT_FALSE(seen->mainOnTop);
    }
    EXPECT_TRUE(nativeOnTop(&detail));
    EXPECT_TRUE(nativeOnTop(&main));

    QDialog picker(&plain);
    QTimer::singleShot(0, [&] {
        look(pickerSeen, &picker);
        picker.reject();
    });
    picker.exec();
    ASSERT_TRUE(pickerSeen.up);
    EXPECT_FALSE(pickerSeen.detailOnTop);
    EXPECT_FALSE(pickerSeen.mainOnTop);
    for (QWidget* w : {&detail, &main}) {
        EXPECT_TRUE(nativeOnTop(w)) << "back on top";
        EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(w->isVisible());
    }
    EXPECT_EQ(hides.count, 0) << "no window was hidden to change its layer";
}

TEST(Shell, TargetsBecomeOneUrlEach)
{
    struct Case {
        QString target;
        QString url;
    } cases[] = {
        {QStringLiteral("https://example.org/a b?x=1"), QStringLiteral("https://example.org/a%20b?x=1")},
        {QStringLiteral("mailto:info@example.org"), QStringLiteral("mailto:info@example.org")},
        {QStringLiteral("/tmp/report one.txt"), QStringLiteral("file:///tmp/report%20one.txt")},
        {QStringLiteral("/tmp/a;b|c`d`.txt"), QStringLiteral("file:///tmp/a;b%7Cc%60d%60.txt")},
        {QStringLiteral("C:/dati/x.txt"), QUrl::fromLocalFile(QDir::current().absoluteFilePath(QStringLiteral("C:/dati/x.txt"))).toString(QUrl::FullyEncoded)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rt::targetUrl(c.target).toString(QUrl::FullyEncoded), c.url) << c.target.toStdString();
    EXPECT_FALSE(rt::targetUrl(QStringLiteral("  ")).isValid());
}

// Does `act` on each window of fixed size the program shows, once it is on screen: a box, from
// inside its event loop, and a picker.
void onEachFixedSizeWindow(const std::function<void(QWidget*, const char* name)>& act)
{
    whenBoxIsUp([&](QMessageBox* b) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(b));
        act(b, "box");
        b->button(QMessageBox::Ok)->click();
    });
    rt::showBox({rt::BoxKind::Information, QStringLiteral("Ruvello"), QStringLiteral("Archivio aggiornato")});
    QDialog picker;
    picker.setFixedSize(300, 200);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    act(&picker, "picker");
}

// Qt's title bar on Wayland asks every window's native window for the maximised state, a window
// of fixed size (a box, a picker) too. Such a window comes back to its normal state and size; where
// the window system applies a state only later (Wayland), its native window may meanwhile take the
// size the compositor gives a maximised window, and is fixed again once normal. A resizable window
// is maximised as asked.
TEST(FixedSizeWindows, AskedToMaximiseTheyComeBackToTheirSize)
{
    struct Seen {
        QSize size;
        bool liftedAtTheRequest = false;
        bool maximised = false;
        QSize sizeAfter, maxAfter, nativeMaxAfter;
    };
    const auto maximiseAsTheTitleBarDoes = [](QWidget* w) {
        Seen seen;
        seen.size = w->size();
        QWindow* native = w->windowHandle();
        native->setWindowStates(native->windowStates() ^ Qt::WindowMaximized);
        seen.liftedAtTheRequest = native->maximumSize() != w->maximumSize();
        for (int i = 0; i < 5; ++i) // the window system's reports, and the answers to them
            QApplication::processEvents();
        seen.maximised = w->isMaximized();
        seen.sizeAfter = w->size();
        seen.maxAfter = w->maximumSize();
        seen.nativeMaxAfter = native->maximumSize();
        return seen;
    };
    for (const bool wayland : {false, true}) {
        SCOPED_TRACE(wayland ? "Wayland" : "a window manager");
        std::optional<testsupport::WaylandScope> compositor;
        if (wayland)
            compositor.emplace();

        std::vector<Seen> seen;
        onEachFixedSizeWindow([&](QWidget* w, const char*) { seen.push_back(maximiseAsTheTitleBarDoes(w)); });
        ASSERT_EQ(seen.size(), 2u);
        for (const Seen& fixed : seen) {
            EXPECT_EQ(fixed.liftedAtTheRequest, wayland);
            EXPECT_FALSE(fixed.maximised);
            EXPECT_EQ(fixed.sizeAfter, fixed.size);
            // A compositor may maximise the window again at any time, by itself.
            EXPECT_EQ(fixed.nativeMaxAfter != fixed.maxAfter, wayland);
        }

        QWidget resizable;
        resizable.resize(300, 200);
        resizable.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&resizable));
        const Seen free = maximiseAsTheTitleBarDoes(&resizable);
        EXPECT_FALSE(free.liftedAtTheRequest);
        EXPECT_TRUE(free.maximised);
        EXPECT_NE(free.sizeAfter, free.size);
    }
}

// A compositor maximises a window or makes it full screen by itself (weston's own keys do it,
// whatever the window's size hints), and may configure a normal window at another size. Qt's
// Wayland platform applies a configure as `configure` does: the state reported, the size taken
// within the native window's least and largest size, before the program hears of either; and a
// window maximised or full screen drawn at another size than configured ends the connection. A
// window of fixed size takes the size configured, larger than its own or smaller (a work area
// shorter than the window: a short screen, a scale of 2), and comes back to its own each time,
// however many times in a row; also once it has taken another fixed size while shown (a box laid
// out again). A resizable window stays as configured.
TEST(FixedSizeWindows, ConfiguredByTheCompositorTheyComeBackEachTime)
{
    const testsupport::WaylandScope compositor;
    struct Seen {
        QSize drawn; // once the configure is reported, before the program answers it
        Qt::WindowStates states;
        QSize size, nativeSize;
    };
    const auto configure = [](QWidget* w, Qt::WindowState state, QSize size) {
        QWindow* native = w->windowHandle();
        QPlatformWindow* platform = native->handle();
        const QRect taken(platform->geometry().topLeft(), size.expandedTo(native->minimumSize()).boundedTo(native->maximumSize()));
        QWindowSystemInterface::handleWindowStateChanged(native, state);
        platform->QPlatformWindow::setGeometry(taken);
        QWindowSystemInterface::handleGeometryChange(native, taken);
        QWindowSystemInterface::flushWindowSystemEvents();
        Seen seen;
        seen.drawn = w->size();
        for (int i = 0; i < 5; ++i) // the program's answers, and the window system's to them
            QApplication::processEvents();
        seen.states = native->windowStates();
        seen.size = w->size();
        seen.nativeSize = native->size();
        return seen;
    };
    struct Step {
        Qt::WindowState state;
        QSize size;
    };
    const QScreen* screen = QGuiApplication::primaryScreen();
    // What the compositor configures a window of `own` size: on this screen, and on screens
    // narrower and shorter than the window.
    const auto stepsFor = [&](QSize own) {
        const QSize workArea = screen->availableGeometry().size();
        const QSize shortWorkArea(workArea.width(), own.height() - 25);
        const QSize shortOutput(workArea.width(), own.height() - 1);
        const QSize narrowWorkArea(own.width() - 10, own.height() - 32);
        return std::vector<Step>{{Qt::WindowMaximized, workArea},        {Qt::WindowMaximized, workArea},
                                 {Qt::WindowFullScreen, screen->geometry().size()},
                                 {Qt::WindowMaximized, shortWorkArea},   {Qt::WindowMaximized, shortWorkArea},
                                 {Qt::WindowFullScreen, shortOutput},    {Qt::WindowMaximized, narrowWorkArea},
                                 {Qt::WindowNoState, QSize(500, 400)},   {Qt::WindowNoState, own / 2}};
    };
    const auto configureFixed = [&](QWidget* w) {
        for (int i = 0; i < 5; ++i) // on screen: the compositor has configured it, and the program answered
            QApplication::processEvents();
        const QSize own = w->size();
        for (const Step& step : stepsFor(own)) {
            SCOPED_TRACE(testing::Message() << "configured " << int(step.state) << " at " << step.size.width() << 'x'
                                            << step.size.height() << " for " << own.width() << 'x' << own.height());
            const Seen seen = configure(w, step.state, step.size);
            if (step.state != Qt::WindowNoState) {
                EXPECT_EQ(seen.drawn, step.size) << "the compositor's size refused: the connection ends";
            }
            EXPECT_EQ(seen.states, Qt::WindowNoState);
            EXPECT_EQ(seen.size, own);
            EXPECT_EQ(seen.nativeSize, own);
        }
    };

    int configured = 0;
    onEachFixedSizeWindow([&](QWidget* w, const char* name) {
        SCOPED_TRACE(name);
        configureFixed(w);
        SCOPED_TRACE("fixed at another size while shown");
        w->setFixedSize(w->size() + QSize(40, 30));
        configureFixed(w);
        ++configured;
    });
    EXPECT_EQ(configured, 2);

    QWidget resizable;
    resizable.resize(300, 200);
    resizable.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&resizable));
    const std::vector<Step> steps = stepsFor(resizable.size());
    for (const Step& step : {steps[0], steps[2]}) {
        const Seen seen = configure(&resizable, step.state, step.size);
        EXPECT_EQ(seen.drawn, step.size);
        EXPECT_EQ(seen.states, step.state);
        EXPECT_EQ(seen.size, step.size);
    }
}

TEST(Shell, OpenerIsCalledOnceWithTheUrl)
{
    std::vector<QUrl> seen;
    std::optional<testsupport::ShellScope> shellHook;
    shellHook.emplace([&](const QUrl& u) {
        seen.push_back(u);
        return false;
    });
    EXPECT_FALSE(rt::openWithAssociatedProgram(QStringLiteral("/tmp/x.pdf")));
    EXPECT_FALSE(rt::openWithAssociatedProgram(QString()));
    shellHook.reset();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], QUrl::fromLocalFile(QStringLiteral("/tmp/x.pdf")));
}

TEST(TempFiles, NewFilesAreMadeExclusivelyForTheUser)
{
    QTemporaryDir dir;
    const QString a = rt::createTempFile(dir.path(), QStringLiteral("tmp"), QStringLiteral("TXT"));
    const QString b = rt::createTempFile(dir.path() + u'/', QStringLiteral("tmp"), QStringLiteral("TXT"));
    ASSERT_FALSE(a.isEmpty());
    EXPECT_NE(a, b);
    EXPECT_EQ(QFileInfo(a).absolutePath(), QDir(dir.path()).absolutePath());
    EXPECT_TRUE(QFileInfo(a).fileName().startsWith(QStringLiteral("tmp")));
    EXPECT_TRUE(a.endsWith(QStringLiteral(".TXT")));
    EXPECT_EQ(QFileInfo(a).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup), 0);
    EXPECT_EQ(rt::createTempFile(dir.filePath(QStringLiteral("missing")), QStringLiteral("tmp"), QStringLiteral("TXT")), QString());
    EXPECT_TRUE(rt::tempFolder().endsWith(u'/'));
}

} // namespace
