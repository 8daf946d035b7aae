#include "runtime/MessageService.h"
#include "HookScopes.h"
#include "runtime/Shell.h"
#include "runtime/TempFiles.h"
#include "ui/ItemDialog.h"

#include <optional>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <memory>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Acts on the real box once it is up, from inside its event loop.
void whenBoxIsUp(std::function<void(QMessageBox*)> act)
{
    auto attempt = std::make_shared<std::function<void()>>();
    *attempt = [act, attempt] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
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
