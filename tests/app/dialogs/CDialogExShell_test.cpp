/*
 * Checks how a dialog object handles shell objects: reading names and attributes of items, acting
 * on items and arrays, storing root and navigation folders, and reaching the dialog that is on
 * screen. Most of it works on real files in a temporary folder and needs no window. The last two
 * tests do show a dialog: they register a callback first, start the blocking show, let the
 * callback copy values into locals, and compare those once the show has returned. ui::ShellObject
 * is the variant that carries results between calls, with std::monostate as its empty state.
 */
#include "dialogs/CDialogEx.h"
#include "CDialogExTestSupport.h"

#include "ui/widgets/ItemDialog.h"

#include <QAbstractItemView>
#include <QIODevice>
#include <QListView>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

using namespace dialogtest;

namespace {

struct Tree {
    QTemporaryDir dir;
    QString folder, file;
    Tree()
    {
        // mkpath also creates the parent dati, which must exist before storico.txt can be opened
        // for writing below.
        QDir(dir.path()).mkpath("dati/archivio");
        folder = dir.filePath("dati");
        file = dir.filePath("dati/storico.txt");
        // The local QFile is closed, and so flushed, when the constructor ends; the tests can then
        // read the bytes.
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write("BA 1 2 3 4 5");
    }
};

ui::ShellObject item(const QString& path) { return ui::ShellItem::fromPath(path); }

} // namespace

TEST(CDialogExShell, ItemsFromPathsCarryTheirAttributesAndNames)
{
    Tree t;
    CDialogEx dlg;
    using namespace ui;
    // All bits in set must be present and all bits in clear absent; other bits are not checked.
    // The third path ends in a slash to show that the slash is dropped from the names:
    // ".../archivio/" is displayed as "archivio" and parsed as ".../archivio".
    struct Case {
        QString path;
        quint32 set, clear;
        QString normal, parsing;
    } cases[] = {
        {t.folder, ItemAttr::Folder | ItemAttr::FileSystem | ItemAttr::HasSubfolder, ItemAttr::Stream, "dati", t.folder},
        {t.file, ItemAttr::Stream | ItemAttr::FileSystem, ItemAttr::Folder, "storico.txt", t.file},
        {t.folder + "/archivio/", ItemAttr::Folder, ItemAttr::HasSubfolder, "archivio", t.folder + "/archivio"},
    };
    for (const Case& c : cases) {
        const ShellObject o = item(c.path);
        // Action 0 returns the attribute bits as its result and needs no output object. The cast
        // to unsigned keeps the masks below free of sign trouble.
        const auto attributes = quint32(dlg.IShellItem_Action(o, 0));
        EXPECT_EQ(attributes & c.set, c.set) << c.path.toStdString();
        EXPECT_EQ(attributes & c.clear, 0u) << c.path.toStdString();
        EXPECT_EQ(dlg.IShellItem_GetDisplayName(o, NameForm::NormalDisplay), c.normal);
        EXPECT_EQ(dlg.IShellItem_GetDisplayName(o, NameForm::DesktopAbsoluteParsing), c.parsing);
        EXPECT_EQ(dlg.IShellItem_GetDisplayName(o, NameForm::FileSysPath, false, true), c.parsing);
        EXPECT_EQ(dlg.IShellItem_GetDisplayName(o, NameForm::Url), QUrl::fromLocalFile(c.parsing).toString());
        // A name form that is not known gives an empty string, unless the third argument is true,
        // in which case the path is the answer.
        EXPECT_EQ(dlg.IShellItem_GetDisplayName(o, 0x12345), QString());
        EXPECT_EQ(dlg.IShellItem_GetDisplayName(o, 0x12345, true), c.parsing);
    }
    // No item is made for a path that does not exist, nor for a relative one, so callers have to
    // test the result before using it.
    EXPECT_FALSE(ShellItem::fromPath(t.dir.filePath("manca")));
    EXPECT_FALSE(ShellItem::fromPath(QStringLiteral("relativo/x")));
    EXPECT_EQ(dlg.IShellItem_GetDisplayName({}, NameForm::FileSysPath), QString());
}

// The second argument picks the action: 1 gives the parent folder, 2 a readable stream, 4 mime
// data with the file's URL. Numbers 3 and 9 give 0, as does any request that cannot be met.
// Success is 1, and the result is placed in the output object.
TEST(CDialogExShell, ActionsOnItemsAndArrays)
{
    Tree t;
    CDialogEx dlg;
    const ui::ShellObject file = item(t.file);
    ui::ShellObject out;
    EXPECT_EQ(dlg.IShellItem_Action(file, 1), 0); // no place for the result
    EXPECT_EQ(dlg.IShellItem_Action({}, 0), 0);
    // Asserted rather than expected, because the lines that follow read out and std::get throws
    // when the variant holds another type.
    ASSERT_EQ(dlg.IShellItem_Action(file, 1, &out), 1);
    EXPECT_EQ(dlg.IShellItem_GetDisplayName(out, ui::NameForm::FileSysPath), t.folder);
    ASSERT_EQ(dlg.IShellItem_Action(file, 2, &out), 1);
    EXPECT_EQ(std::get<std::shared_ptr<QIODevice>>(out)->readAll(), QByteArray("BA 1 2 3 4 5"));
    EXPECT_EQ(dlg.IShellItem_Action(item(t.folder), 2, &out), 0); // a folder is no stream
    EXPECT_EQ(dlg.IShellItem_Action(file, 3, &out), 0);
    ASSERT_EQ(dlg.IShellItem_Action(file, 4, &out), 1);
    EXPECT_EQ(std::get<std::shared_ptr<QMimeData>>(out)->urls(), QList<QUrl>{QUrl::fromLocalFile(t.file)});
    EXPECT_EQ(dlg.IShellItem_Action(file, 9, &out), 0);

    // The order is kept: index 0 is the folder and index 1 the file, which the lookups below rely
    // on.
    const ui::ShellObject array = std::make_shared<ui::ShellItemArray>(
        ui::ShellItemArray{ui::ShellItem::fromPath(t.folder), ui::ShellItem::fromPath(t.file)});
    EXPECT_EQ(dlg.IShellItemArray_Action(array, 0), 2);
    // Emptied first, since out was last filled with mime data; the monostate check can then show
    // that a failed lookup puts nothing there.
    out = {};
    // Indexes start at 0, so 2 is just past the end of a two-item array.
    EXPECT_EQ(dlg.IShellItemArray_Action(array, 1, 2, &out), 0);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(out));
    EXPECT_EQ(dlg.IShellItemArray_Action(array, 1, 1, &out), 1);
    EXPECT_EQ(dlg.IShellItem_GetDisplayName(out, 0), QStringLiteral("storico.txt"));
    EXPECT_EQ(dlg.IShellItemArray_Action(file, 0), 0); // an item is no array
}

TEST(CDialogExShell, OutsideAShowTheDialogMembersGiveNothing)
{
    CDialogEx dlg;
    // Starting at -5, a value no real count has, lets the last check prove that the call left
    // count untouched.
    int size = -5, count = -5;
    EXPECT_EQ(dlg.IFileDialog_GetHwnd(), nullptr);
    EXPECT_EQ(dlg.IFileDialog_GetCurrentFolder(), nullptr);
    EXPECT_EQ(dlg.IFileDialog(), nullptr);
    EXPECT_EQ(dlg.IFileDialog_IFolderView2(), nullptr);
    EXPECT_EQ(dlg.IFileDialog_GetViewMode(size), 0);
    EXPECT_FALSE(dlg.IFileDialog_SetViewMode(4, -1));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(dlg.IFileDialog_GetCurrentSelection(true, count)));
    EXPECT_EQ(count, -5);
}

// A root folder may be given as text, number or item. Drive paths get backslashes, so
// "C:/Dati/Lotto" is stored as "C:\Dati\Lotto", while "/"-rooted paths stay as they are. An
// identifier that resolves becomes its path, one that does not is stored with "::" in front. The
// number 5 and the text "5" mean the same folder, but 2024 and a plain word are refused.
TEST(CDialogExShell, RootFolderRules)
{
    // Created before any lookup, so that the documents folder resolves inside the test's own home
    // and not the real one.
    TestHome home;
    Tree t;
    const QString documents = CDialogEx().GetKnownFolderGUID(27);
    const QString noFolder = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
    struct Case {
        CDialogEx::FolderValue value;
        bool ok;
        QString stored;
    } cases[] = {
        {QStringLiteral("C:/Dati/Lotto"), true, "C:\\Dati\\Lotto"},
        {QStringLiteral("C:\\Dati"), true, "C:\\Dati"},
        {t.folder, true, t.folder},
        {documents, true, home.documents()},
        {noFolder, true, "::" + noFolder},
        {QStringLiteral("::{20D04FE0-3AEA-1069-A2D8-08002B30309D}"), true, "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}"},
        {QStringLiteral("parola"), false, ""},
        {5, true, home.documents()},
        {QStringLiteral("5"), true, home.documents()},
        {2024, false, ""},
        {ui::ShellItem::fromPath(t.folder), true, t.folder},
    };
    for (const Case& c : cases) {
        // A new object for each case, so a refused value must leave the root empty and cannot show
        // the one stored before.
        CDialogEx dlg;
        EXPECT_EQ(dlg.SetRootFolder(c.value), c.ok) << c.stored.toStdString();
        EXPECT_EQ(dlg.RootFolder(), c.stored);
    }
}

TEST(CDialogExShell, NavigationPlaces)
{
    Tree t;
    TestHome home;
    CDialogEx dlg;
    EXPECT_FALSE(dlg.SetNavFolders(true, {t.file})); // files are not folders
    EXPECT_FALSE(dlg.SetNavFolders(true, {}));
    // Unusable entries are skipped and do not fail the call: of four values, the missing path and
    // 2024 drop out, which leaves the folder at index 0 and documents at index 1.
    ASSERT_TRUE(dlg.SetNavFolders(true, {t.folder, QStringLiteral("/manca"), 2024, CDialogEx().GetKnownFolderGUID(27)}));
    ASSERT_EQ(dlg.NavPlaces().size(), 2u);
    EXPECT_EQ(dlg.NavPlaces()[1]->path(), home.documents());
    EXPECT_TRUE(dlg.StateFlags() & CDialogEx::sfNavAtTop);
    // A further call replaces the earlier list, so the count goes from 2 to 1, and the first
    // argument sets or clears sfNavAtTop again.
    ASSERT_TRUE(dlg.SetNavFolders(false, {t.folder}));
    EXPECT_FALSE(dlg.StateFlags() & CDialogEx::sfNavAtTop);
    EXPECT_EQ(dlg.NavPlaces().size(), 1u);

    // In this form a text after a folder is its label. Three values therefore make two places: the
    // first is shown as "Archivio", the last has no label and keeps its own name.
    ASSERT_TRUE(dlg.SetNavFoldersEx(true, {t.folder, QStringLiteral("Archivio"), home.documents()}));
    ASSERT_EQ(dlg.NavPlaces().size(), 2u);
    EXPECT_EQ(dlg.NavPlaces()[0]->displayName(ui::NameForm::NormalDisplay), QStringLiteral("Archivio"));
    EXPECT_EQ(dlg.NavPlaces()[1]->displayName(ui::NameForm::NormalDisplay), QStringLiteral("Documenti"));
    // Version 5 refuses navigation places even when the folder exists.
    CDialogEx five(CDialogEx::PlatformVersion{5, 1});
    EXPECT_FALSE(five.SetNavFolders(true, {t.folder}));
}

TEST(CDialogExShell, TheLiveDialogAnswersThroughTheObject)
{
    Tree t;
    CDialogEx dlg(CDialogEx::PlatformVersion{6, 0});
    dlg.setInitDir(t.folder);
    ASSERT_TRUE(dlg.SetNavFoldersEx(true, {t.dir.filePath("dati/archivio"), QStringLiteral("Archivio storico")}));
    ASSERT_TRUE(dlg.SetRootFolder(t.folder)); // version 6 uses no root
    QWidget* hwnd = nullptr;
    QFileDialog* live = nullptr;
    QString currentFolder, sidebarFirst, selection;
    bool zeroMode = true, contentView = false;
    int mode = 0, size = 0, count = 0;
    QAbstractItemView* view = nullptr;
    // Registered before ShowSave because that call does not return until the dialog closes. The
    // locals are captured by reference, and the members called inside give real answers only while
    // the dialog is up.
    whenDialogIsUp([&](QFileDialog* d) {
        live = d;
        hwnd = dlg.IFileDialog_GetHwnd();
        currentFolder = dlg.IFileDialog_GetCurrentFolder()->path();
        if (auto* side = d->findChild<QListView*>(QStringLiteral("sidebar")))
            sidebarFirst = side->model()->index(0, 0).data().toString();
        zeroMode = dlg.IFileDialog_SetViewMode(0, -1);
        // Mode 8 is accepted here, yet GetViewMode reports 4 afterwards; mode 0 is refused.
        contentView = dlg.IFileDialog_SetViewMode(8, -1);
        mode = dlg.IFileDialog_GetViewMode(size);
        view = dlg.IFileDialog_IFolderView2();
        // The name is only typed and no such file exists; the current selection is still the open
        // folder joined with that name.
        nameEdit(d)->setText(QStringLiteral("nuovo.txt"));
        selection = dlg.IShellItem_GetDisplayName(dlg.IFileDialog_GetCurrentSelection(false, count), ui::NameForm::FileSysPath);
        dlg.IFileDialog_GetCurrentSelection(true, count);
        d->setDirectory(t.dir.path()); // above the root: allowed on version 6
        cancel(d);
    });
    dlg.ShowSave();
    // live and view may point to destroyed widgets by now, so they are compared as addresses and
    // never dereferenced.
    EXPECT_EQ(hwnd, live);
    EXPECT_EQ(currentFolder, t.folder);
    EXPECT_EQ(sidebarFirst, QStringLiteral("Archivio storico"));
    EXPECT_FALSE(zeroMode);
    EXPECT_TRUE(contentView);
    EXPECT_EQ(mode, 4); // content view is details before version 7
    EXPECT_NE(view, nullptr);
    EXPECT_EQ(selection, t.folder + QStringLiteral("/nuovo.txt"));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(dlg.RootFolder(), QString()); // consumed
}

TEST(CDialogExShell, TheRootFolderKeepsTheDialogInside)
{
    Tree t;
    CDialogEx dlg;
    // The start folder lies above the root on purpose: the dialog has to open in the root instead.
    dlg.setInitDir(t.dir.path());
    ASSERT_TRUE(dlg.SetRootFolder(t.folder));
    QString start, afterUp;
    whenDialogIsUp([&](QFileDialog* d) {
        start = d->directory().absolutePath();
        d->findChild<QToolButton*>(QStringLiteral("toParentButton"))->click(); // the user goes up
        // Runs the event loop for a moment, so that a reaction to the click that is queued can
        // finish before the folder is read.
        QTest::qWait(50);
        afterUp = d->directory().absolutePath();
        cancel(d);
    });
    dlg.ShowOpen();
    EXPECT_EQ(start, t.folder);
    EXPECT_EQ(afterUp, t.folder);
    EXPECT_EQ(dlg.RootFolder(), t.folder); // kept as an item for the next show
}
