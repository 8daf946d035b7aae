// The file dialog's events: raised in order, their answers honoured, and the basket modes.
#include "dialogs/CDialogEx.h"
#include "CDialogExTestSupport.h"
#include "WindowTestSupport.h"

#include "ui/widgets/ItemDialog.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace dialogtest;

namespace {

// Records the events of a dialog object by name.
struct EventLog {
    // The handlers capture this, so the recorder has to stay where it was built, and each test
    // declares it after the dialog so that it goes first. ctx is the last member and is destroyed
    // first, which cuts the connections before names disappears.
    explicit EventLog(CDialogEx& dlg)
    {
        QObject::connect(&dlg, &CDialogEx::DialogOnInit, &ctx, [this](QWidget*) { names << QStringLiteral("Init"); });
        QObject::connect(&dlg, &CDialogEx::DialogOnFileOk, &ctx, [this](bool& cancel) {
            names << QStringLiteral("FileOk");
            // Refuses as long as refusals are left and uses one up each time. With refuseOk at 2
            // the first two OKs are cancelled, taking it to 1 and then 0, and the third goes
            // through.
            cancel = refuseOk > 0;
            refuseOk -= refuseOk > 0 ? 1 : 0;
        });
        QObject::connect(&dlg, &CDialogEx::DialogOnFileTypeChange, &ctx, [this] { names << QStringLiteral("TypeChange"); });
        QObject::connect(&dlg, &CDialogEx::DialogOnOverwrite, &ctx, [this](std::shared_ptr<ui::ShellItem>&, qint32& r) {
            names << QStringLiteral("Overwrite");
            r = overwriteAnswer;
        });
        QObject::connect(&dlg, &CDialogEx::DialogCheckBoxChanged, &ctx, [this](qint32 id, qint32 v) {
            names << QStringLiteral("Check %1 %2").arg(id).arg(v);
        });
        QObject::connect(&dlg, &CDialogEx::DialogAddBasketItem, &ctx, [this](std::shared_ptr<ui::ShellItemArray> items, bool&) {
            // Logs the number of items handed over by this one OK, not the total collected so far.
            names << QStringLiteral("Basket %1").arg(items->size());
        });
    }
    QStringList names;
    int refuseOk = 0;
    qint32 overwriteAnswer = 0;
    QObject ctx; // ends the connections with the recorder
};

} // namespace

// The second argument of ShowSave turns the events on. With 0 the handler is not reached, so the
// refusal set in the first case has no effect and a single click closes the dialog.
TEST(CDialogExEvents, ARefusedOkKeepsTheDialogOpenAndEventsComeInOrder)
{
    QTemporaryDir dir;
    const struct {
        int want;
        int refusals;
        QStringList events;
    } cases[] = {
        {0, 1, {}},                                                            // no events: the first OK closes
        {1, 0, {"Init", "FileOk"}},
        {1, 2, {"Init", "FileOk", "FileOk", "FileOk"}},                         // two refusals, the third OK closes
    };
    for (const auto& c : cases) {
        CDialogEx dlg;
        dlg.setInitDir(dir.path());
        EventLog log(dlg);
        log.refuseOk = c.refusals;
        const int clicks = c.want ? c.refusals + 1 : 1;
        whenDialogIsUp([&](QFileDialog* d) {
            nameEdit(d)->setText(QStringLiteral("out.txt"));
            for (int i = 0; i < clicks; ++i) {
                // If the dialog closed too early it is not clicked again; the expectation below
                // then reports the click at which it went wrong.
                if (d->isVisible())
                    acceptButton(d)->click();
                // Only the last click may close the dialog. With two refusals there are three
                // clicks: it is still up after clicks 0 and 1 and gone after click 2.
                EXPECT_EQ(d->isVisible(), i + 1 < clicks) << c.want << " click " << i;
            }
        });
        EXPECT_TRUE(dlg.ShowSave(nullptr, c.want)) << c.want;
        QStringList want;
        for (const auto& e : c.events)
            want << e;
        // The whole list is compared, so an extra event or a wrong order fails as well as a
        // missing one.
        EXPECT_EQ(log.names, want) << c.want << " " << c.refusals;
    }
}

TEST(CDialogExEvents, TheOverwriteAnswerIsHonoured)
{
    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("old.txt")));
    CDialogEx dlg;
    dlg.setInitDir(dir.path());
    EventLog log(dlg);
    // 2 refuses: the dialog stays up; 1 accepts without asking.
    log.overwriteAnswer = 2;
    bool stayed = false;
    whenDialogIsUp([&](QFileDialog* d) {
        enterAndAccept(d, QStringLiteral("old.txt"));
        stayed = d->isVisible();
        // The answer is changed while the dialog is still up, so the second OK repeats the same
        // name under a new answer. The question is raised again for it, which gives the count of 2
        // below.
        log.overwriteAnswer = 1;
        acceptButton(d)->click();
    });
    ASSERT_TRUE(dlg.ShowSave(nullptr, 1));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(dlg.FileName(), dir.filePath(QStringLiteral("old.txt")));
    EXPECT_EQ(log.names.count(QStringLiteral("Overwrite")), 2);
}

// Runs the same click at both levels: Init arrives at 1 and 2, the check box event only at 2.
TEST(CDialogExEvents, ControlEventsOnlyWhenAskedFor)
{
    for (int want : {1, 2}) {
        CDialogEx dlg;
        ASSERT_TRUE(dlg.Controls_Add(0, 7, CDialogEx::ctCheckButton, QStringLiteral("Tieni")));
        EventLog log(dlg);
        whenDialogIsUp([&](QFileDialog* d) {
            // The running dialog is asked with the negated number: the caller's 7 is its -7.
            auto* box = qobject_cast<QAbstractButton*>(dlg.IFileDialog()->control(-7));
            ASSERT_TRUE(box);
            box->click();
            cancel(d);
        });
        EXPECT_FALSE(dlg.ShowOpen(nullptr, want));
        EXPECT_EQ(log.names.contains(QStringLiteral("Check 7 1")), want == 2) << want;
        // value(0) gives an empty string when nothing was logged, so the test fails here without
        // reading past the end of the list.
        EXPECT_EQ(log.names.value(0), QStringLiteral("Init")) << want;
    }
}

// Each OK raises the basket event with both selected files, three times in all, yet the result
// holds each path once because repeated items are not added again.
TEST(CDialogExEvents, TheBasketCollectsOnEveryOkAndDropsDuplicates)
{
    QTemporaryDir dir;
    for (const char* n : {"a.txt", "b.txt", "c.txt"})
        touch(dir.filePath(QString::fromLatin1(n)));
    CDialogEx dlg;
    ASSERT_TRUE(dlg.Controls_SetCustomMode(0x1000, QStringLiteral("Fatto"), QString(), true));
    dlg.setInitDir(dir.path());
    EventLog log(dlg);
    QString countLabel;
    whenDialogIsUp([&](QFileDialog* d) {
        for (int i = 0; i < 3; ++i) {
            selectFiles(d, {QStringLiteral("a.txt"), QStringLiteral("b.txt")});
            acceptButton(d)->click();
            EXPECT_TRUE(d->isVisible()) << i; // OK only fills the basket
        }
        // 0x80000000 turned into an int is the lowest int, the number of the built-in push button
        // that finishes the basket.
        auto* done = qobject_cast<QPushButton*>(dlg.IFileDialog()->control(int(0x80000000)));
        ASSERT_TRUE(done);
        done->click();
    });
    ASSERT_TRUE(dlg.ShowOpen(nullptr, 1));
    EXPECT_EQ(log.names.count(QStringLiteral("Basket 2")), 3);
    // Several paths come back in one string separated by null characters; the order is that of
    // collection.
    EXPECT_EQ(dlg.FileName().split(QChar(0)),
              (QStringList{dir.filePath(QStringLiteral("a.txt")), dir.filePath(QStringLiteral("b.txt"))}));

    // With an empty basket the push button ends the show as a cancel.
    whenDialogIsUp([&](QFileDialog*) {
        qobject_cast<QPushButton*>(dlg.IFileDialog()->control(int(0x80000000)))->click();
    });
    // The second show of the same object starts with an empty basket: the files from the first are
    // not carried over, so finishing at once counts as a cancel.
    EXPECT_FALSE(dlg.ShowOpen(nullptr, 1));
    EXPECT_EQ(dlg.LastError(), CDialogEx::CancelledError);
}
