// Folder browsing: the initial folder preselected, a typed missing folder refused, the result.
#include "dialogs/CDialogEx.h"
#include "CDialogExTestSupport.h"

#include "runtime/RtError.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <gtest/gtest.h>

using namespace dialogtest;

TEST(CDialogExBrowse, TheInitialFolderIsPreselectedAndChosenByOk)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("start"));
    CDialogEx dlg;
    dlg.setInitDir(dir.filePath(QStringLiteral("start")));
    dlg.setDialogTitle(QStringLiteral("Cartella"));
    QStringList selected;
    QString caption;
    int inits = 0;
    QObject ctx; // ends the connection with the locals it writes
    QObject::connect(&dlg, &CDialogEx::DialogBrowseFoldersInit, &ctx, [&](QWidget*) { ++inits; });
    // Set up before the call below, which gives its result only once the dialog has ended; the
    // lambda therefore has to press OK or cancel.
    whenDialogIsUp([&](QFileDialog* d) {
        caption = d->windowTitle();
        selected = d->selectedFiles();
        acceptButton(d)->click();
    });
    // Starts at -1 so that the 0 checked below can only have been written by the call.
    int icon = -1;
    ASSERT_TRUE(dlg.ShowBrowseForFolder(nullptr, QStringLiteral("Scegli"), false, 1, &icon));
    EXPECT_EQ(caption, QStringLiteral("Cartella"));
    EXPECT_EQ(selected, QStringList{dir.filePath(QStringLiteral("start"))});
    EXPECT_EQ(dlg.FileName(), dir.filePath(QStringLiteral("start")));
    // The offset is the length of the whole path: a chosen folder has no file name after it.
    EXPECT_EQ(dlg.FileOffset(), dlg.FileName().size());
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(icon, 0);
    // The test sets no flags, so this value comes from the class itself.
    EXPECT_EQ(dlg.FlagsFolderBrowsing(), 0x40);
    // The whole top byte and the two lowest bits of the byte below it must be clear.
    EXPECT_EQ(dlg.StateFlags() & 0xFF030000u, 0u);
}

TEST(CDialogExBrowse, ATypedMissingFolderIsRefusedUnlessTheHandlerCloses)
{
    QTemporaryDir dir;
    for (bool closeIt : {false, true}) {
        CDialogEx dlg;
        dlg.setInitDir(dir.path());
        dlg.setFlagsFolderBrowsing(0x10); // a name is typed into the edit box
        QStringList refused;
        QObject ctx; // ends the connection with the locals it writes
        // The handler answers through its second argument: true lets the dialog close on the bad
        // name, false keeps it open.
        QObject::connect(&dlg, &CDialogEx::DialogBrowseFoldersValidateFailed, &ctx, [&](const QString& name, bool& close) {
            refused << name;
            close = closeIt;
        });
        bool stayed = false;
        whenDialogIsUp([&](QFileDialog* d) {
            enterAndAccept(d, QStringLiteral("nowhere"));
            // Read right after OK was pressed. If the dialog stayed open it must be cancelled
            // here, or the call would go on waiting; if the handler closed it, there is nothing
            // left to cancel.
            stayed = d->isVisible();
            if (stayed)
                cancel(d);
        });
        // Both ways out count as a cancel: no folder is returned, the file name stays empty and
        // the last error is CancelledError.
        EXPECT_FALSE(dlg.ShowBrowseForFolder(nullptr, QString(), false, 1)) << closeIt;
        EXPECT_EQ(refused, QStringList{QStringLiteral("nowhere")}) << closeIt;
        EXPECT_EQ(stayed, !closeIt);
        EXPECT_EQ(dlg.FileName(), QString());
        EXPECT_EQ(dlg.LastError(), CDialogEx::CancelledError);
    }
}

TEST(CDialogExBrowse, VersionZeroAndCancelRaiseAsBrowseForFolder)
{
    CDialogEx none(CDialogEx::PlatformVersion{4, 0});
    try {
        // The error is raised without a dialog to answer, so no whenDialogIsUp is needed here.
        none.ShowBrowseForFolder(nullptr);
        FAIL() << "no browser on version 0";
    } catch (const RtError& e) {
        EXPECT_EQ(e.number(), 65535);
        EXPECT_EQ(e.source(), QStringLiteral("Common Dialog BrowseForFolder"));
    }
    CDialogEx dlg;
    // Turns a cancel into an RtError; without it a cancelled call just returns false, as in the
    // tests below.
    dlg.setCancelError(true);
    whenDialogIsUp(cancel);
    try {
        dlg.ShowBrowseForFolder(nullptr);
        FAIL() << "a cancel raises with CancelError";
    } catch (const RtError& e) {
        EXPECT_EQ(e.number(), CDialogEx::CancelledError);
        EXPECT_EQ(e.source(), QStringLiteral("Common Dialog BrowseForFolder"));
    }
}

TEST(CDialogExBrowse, TheEditBoxIsShownOnlyWhenItsFlagAsks)
{
    // Either 0x10 or 0x80 alone brings up the edit box; 0x8000 and no flags at all leave it
    // hidden.
    const struct {
        qint32 flags;
        bool editBox;
    } cases[] = {{0, false}, {0x10, true}, {0x80, true}, {0x8000, false}};
    for (const auto& c : cases) {
        CDialogEx dlg;
        dlg.setFlagsFolderBrowsing(c.flags);
        // Starts as the opposite of what is expected, so the case fails if the lambda never runs.
        bool shown = !c.editBox;
        whenDialogIsUp([&](QFileDialog* d) {
            shown = nameEdit(d)->isVisible();
            cancel(d);
        });
        EXPECT_FALSE(dlg.ShowBrowseForFolder(nullptr)) << c.flags;
        EXPECT_EQ(shown, c.editBox) << c.flags;
    }
}

TEST(CDialogExBrowse, CloseDialogDisablesTheBrowsersOkAndLeavesItOpen)
{
    QTemporaryDir dir;
    CDialogEx dlg;
    dlg.setInitDir(dir.path());
    // These three also start opposite to the expected results, so a lambda that never ran would
    // show.
    bool closed = true;
    bool okEnabled = true;
    bool stillUp = false;
    whenDialogIsUp([&](QFileDialog* d) {
        // OK must be enabled beforehand, or finding it disabled afterwards would say nothing about
        // CloseDialog.
        ASSERT_TRUE(acceptButton(d)->isEnabled());
        closed = dlg.CloseDialog(nullptr, 0);
        okEnabled = acceptButton(d)->isEnabled();
        stillUp = d->isVisible();
        cancel(d);
    });
    // The browser is ended by the cancel in the lambda, not by CloseDialog, which returned false
    // and left it visible.
    EXPECT_FALSE(dlg.ShowBrowseForFolder(nullptr));
    EXPECT_FALSE(closed);
    EXPECT_FALSE(okEnabled);
    EXPECT_TRUE(stillUp);
}
