/*
 * Runs whole open and save shows and checks what the object reports afterwards. A test sets
 * properties, registers a callback that plays the user on the live dialog, then calls ShowOpen or
 * ShowSave, which blocks until the dialog is accepted, cancelled or closed. The outcome is read
 * from the return value, FileName, LastError and, for open dialogs, an output shell object. While
 * a show runs, several properties read from and write to the dialog itself, so values seen in the
 * callback can differ from the stored ones. The last test needs no callback, as no dialog appears.
 */
#include "dialogs/CDialogEx.h"
#include "CDialogExTestSupport.h"

#include "runtime/RtError.h"
#include "ui/widgets/ItemDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <gtest/gtest.h>

using namespace dialogtest;

TEST(CDialogExShow, TheExportCallAddsTheDefaultExtensionToATypedName)
{
    QTemporaryDir dir;
    CDialogEx dlg;
    // Descriptions and patterns alternate between the bars, so these four fields make two filters.
    dlg.setFilter(QStringLiteral("Text Files|*.txt|All Files|*.*"));
    dlg.setDefaultExt(QStringLiteral("txt"));
    dlg.setTag(QStringLiteral("SaveDialog"));
    dlg.setInitDir(dir.path());
    QStringList filters;
    whenDialogIsUp([&](QFileDialog* d) {
        filters = d->nameFilters();
        typeAndAccept(d, QStringLiteral("report"));
    });
    ASSERT_TRUE(dlg.ShowSave());
    EXPECT_EQ(filters.size(), 2);
    // "report" was typed without an extension, so the default one is added; the title below
    // carries it too.
    EXPECT_EQ(dlg.FileName(), dir.path() + QStringLiteral("/report.txt"));
    EXPECT_EQ(dlg.FileTitle(), QStringLiteral("report.txt"));
    // The offset is where the bare name starts in the full path. With a folder of n characters the
    // slash is at index n and the name at n + 1.
    EXPECT_EQ(dlg.FileOffset(), dir.path().size() + 1);
    // Filters are counted from 1, so the first one is in use.
    EXPECT_EQ(dlg.FilterIndex(), 1);
    EXPECT_EQ(dlg.LastError(), 0);
    EXPECT_EQ(dlg.StateFlags() & 0xFF030000u, 0u); // the show's bits are gone
}

TEST(CDialogExShow, CancelReturnsFalseWithAnEmptyNameAndRaisesOnlyWhenAsked)
{
    CDialogEx dlg;
    // Set beforehand to show that a cancel empties the name and does not leave the earlier one in
    // place.
    dlg.setFileName(QStringLiteral("/tmp/report.txt"));
    whenDialogIsUp(cancel);
    EXPECT_FALSE(dlg.ShowSave());
    EXPECT_EQ(dlg.FileName(), QString());
    EXPECT_EQ(dlg.FileTitle(), QString());
    EXPECT_EQ(dlg.LastError(), CDialogEx::CancelledError);

    // With this set the same cancel arrives as an exception. Its number equals the LastError value
    // above, and its source names the kind of show that was called.
    dlg.setCancelError(true);
    whenDialogIsUp(cancel);
    try {
        dlg.ShowOpen();
        // Reached only if ShowOpen returns normally; FAIL then records the failure and leaves the
        // test.
        FAIL() << "a cancel with CancelError set raises";
    } catch (const RtError& e) {
        EXPECT_EQ(e.number(), CDialogEx::CancelledError);
        EXPECT_EQ(e.description(), QStringLiteral("Cancel was selected"));
        EXPECT_EQ(e.source(), QStringLiteral("Common Dialog Open"));
    }
}

TEST(CDialogExShow, MultipleSelectionReturnsEveryChosenFile)
{
    QTemporaryDir dir;
    for (const char* n : {"a.txt", "b.txt", "c.txt"})
        touch(dir.filePath(QLatin1String(n)));
    CDialogEx dlg;
    dlg.setFlagsDialog(0x200);
    dlg.setInitDir(dir.path());
    // Several names are entered at once, each in quotes and separated by spaces.
    whenDialogIsUp([](QFileDialog* d) { enterAndAccept(d, QStringLiteral("\"a.txt\" \"b.txt\" \"c.txt\"")); });
    ui::ShellObject chosen;
    ASSERT_TRUE(dlg.ShowOpen(nullptr, 0, &chosen));
    // With more than one file, FileName holds the full paths joined by null characters, so three
    // files split into three parts.
    const QStringList paths = dlg.FileName().split(QChar(0));
    ASSERT_EQ(paths.size(), 3);
    // The order of the returned paths is not promised, so a sorted copy is compared. FileTitle is
    // checked against the first path as returned, which is why the unsorted list is kept.
    QStringList sorted = paths;
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{dir.filePath("a.txt"), dir.filePath("b.txt"), dir.filePath("c.txt")}));
    EXPECT_EQ(dlg.FileOffset(), dir.path().size() + 1);
    EXPECT_EQ(dlg.FileTitle(), paths.first().mid(dir.path().size() + 1));
    // get_if gives null when the variant holds something else, and the shared pointer inside could
    // be null as well, so both are tested.
    auto* array = std::get_if<std::shared_ptr<ui::ShellItemArray>>(&chosen);
    ASSERT_TRUE(array && *array);
    EXPECT_EQ(dlg.IShellItemArray_Action(chosen, 0), 3);
}

TEST(CDialogExShow, OneFileOfAnOpenDialogComesBackAsAnItem)
{
    QTemporaryDir dir;
    // The open dialog is given the name of a file that exists; the result is then a single item
    // and not an array of one.
    touch(dir.filePath("estrazioni.txt"));
    CDialogEx dlg;
    dlg.setInitDir(dir.path());
    whenDialogIsUp([](QFileDialog* d) { typeAndAccept(d, QStringLiteral("estrazioni.txt")); });
    ui::ShellObject chosen;
    ASSERT_TRUE(dlg.ShowOpen(nullptr, 0, &chosen));
    EXPECT_EQ(dlg.FileName(), dir.filePath("estrazioni.txt"));
    EXPECT_EQ(dlg.IShellItem_GetDisplayName(chosen, ui::NameForm::NormalDisplay), QStringLiteral("estrazioni.txt"));
}

TEST(CDialogExShow, TheStartFolderComesFromTheFileNameOrElseFromInitDir)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("sub");
    // A folder inside the file name wins over InitDir: "sub/nome.txt" opens in sub although
    // InitDir is its parent. A bare name leaves the choice to InitDir. In both cases only
    // "nome.txt" reaches the name field.
    struct Case {
        QString fileName, initDir, wantFolder, wantName;
    } cases[] = {
        {dir.filePath("sub/nome.txt"), dir.path(), dir.filePath("sub"), "nome.txt"},
        {"nome.txt", dir.filePath("sub"), dir.filePath("sub"), "nome.txt"},
    };
    for (const Case& c : cases) {
        CDialogEx dlg;
        dlg.setFileName(c.fileName);
        dlg.setInitDir(c.initDir);
        QString folder, name;
        whenDialogIsUp([&](QFileDialog* d) {
            folder = d->directory().absolutePath();
            name = nameEdit(d)->text();
            cancel(d);
        });
        EXPECT_FALSE(dlg.ShowSave());
        EXPECT_EQ(folder, c.wantFolder) << c.fileName.toStdString();
        EXPECT_EQ(name, c.wantName) << c.fileName.toStdString();
    }
}

TEST(CDialogExShow, FileTypesFollowTheFilter)
{
    // An empty filter still yields one type, shown as "All Files (*.*)". A string holding a single
    // null character means no types at all, and six fields make three.
    struct Case {
        QString filter;
        bool open;
        int types;
    } cases[] = {{"", true, 1}, {"", false, 1}, {QString(QChar(0)), true, 0}, {"A|*.a|B|*.b|C|*.c", true, 3}};
    for (const Case& c : cases) {
        CDialogEx dlg;
        dlg.setFilter(c.filter);
        int types = -1;
        QStringList names;
        whenDialogIsUp([&](QFileDialog* d) {
            // IFileDialog is null outside a show, so the count has to be taken from within the
            // callback.
            types = dlg.IFileDialog()->fileTypeCount();
            names = d->nameFilters();
            cancel(d);
        });
        c.open ? dlg.ShowOpen() : dlg.ShowSave();
        EXPECT_EQ(types, c.types) << c.filter.toStdString();
        // The null-character filter has length 1 and is not empty, so it skips this check.
        if (c.filter.isEmpty()) {
            EXPECT_TRUE(names.value(0).startsWith(QStringLiteral("All Files (*.*)")));
        }
    }
}

TEST(CDialogExShow, OptionsReachTheDialogWithoutTheBitsItCannotTake)
{
    CDialogEx dlg;
    // Together 0x810C2, of which only 0x1080 is seen during the show. The full value is back once
    // the show has ended.
    dlg.setFlagsDialog(0x2 | 0x1000 | 0x80 | 0x40 | 0x80000);
    qint32 live = 0;
    whenDialogIsUp([&](QFileDialog* d) {
        // During a show this getter returns the options of the live dialog, not the stored ones.
        live = dlg.FlagsDialog();
        cancel(d);
    });
    dlg.ShowOpen();
    EXPECT_EQ(live, 0x1000 | 0x80); // no overwrite prompt, no forced file system, no 0x80000
    EXPECT_EQ(dlg.FlagsDialog(), 0x2 | 0x1000 | 0x80 | 0x40 | 0x80000); // the stored value stays
}

TEST(CDialogExShow, TheClientIdentifierEndsBracedAndKeepsItsFolder)
{
    TestHome home;
    QTemporaryDir dir;
    const QString bare = QStringLiteral("12345678-1234-1234-1234-123456789ABC");
    // The identifier may be given with or without braces and reads back with them either way.
    for (const QString& given : {bare, QLatin1Char('{') + bare + QLatin1Char('}')}) {
        CDialogEx dlg;
        whenDialogIsUp(cancel);
        dlg.ShowSave(nullptr, 0, nullptr, given);
        EXPECT_EQ(dlg.ClientDataGUID(), QLatin1Char('{') + bare + QLatin1Char('}'));
    }
    // The folder of an accepted dialog is where the next dialog of that client opens, until reset.
    CDialogEx first;
    first.setInitDir(dir.path());
    whenDialogIsUp([](QFileDialog* d) { typeAndAccept(d, QStringLiteral("x")); });
    ASSERT_TRUE(first.ShowSave(nullptr, 0, nullptr, bare));
    // Uses a new object each time and sets no folder on it, so a remembered folder can come only
    // through the client identifier. The dialog is cancelled after the folder is read.
    auto folderOfNextShow = [&] {
        CDialogEx next;
        QString folder;
        whenDialogIsUp([&](QFileDialog* d) {
            folder = d->directory().absolutePath();
            cancel(d);
        });
        next.ShowSave(nullptr, 0, nullptr, bare);
        return folder;
    };
    EXPECT_EQ(folderOfNextShow(), dir.path());
    // The reset is made through one object and seen by another, so the remembered folder does not
    // belong to a single object. The braced form also matches the client that was shown with the
    // bare one.
    first.ResetClientData(QLatin1Char('{') + bare + QLatin1Char('}'));
    EXPECT_EQ(folderOfNextShow(), home.documents()); // where a dialog without a folder of its own opens
}

TEST(CDialogExShow, WritesWhileTheDialogIsUpGoToIt)
{
    CDialogEx dlg;
    dlg.setFilter(QStringLiteral("Text Files|*.txt|All Files|*.*"));
    QString title, name, filter;
    QStringList newTypes;
    int liveIndex = 0, storedIndex = 0;
    whenDialogIsUp([&](QFileDialog* d) {
        // These writes act on the open dialog at once, which is why the window title and name
        // field can be read back in the same callback.
        dlg.setDialogTitle(QStringLiteral("Esporta"));
        dlg.setFileName(QStringLiteral("estratto"));
        dlg.setFilterIndex(2);
        title = d->windowTitle();
        name = nameEdit(d)->text();
        liveIndex = dlg.FilterIndex();
        filter = d->selectedNameFilter();
        // Replaces the types of the open dialog: the list goes from two entries to three.
        dlg.setFilter(QStringLiteral("CSV|*.csv|Testo|*.txt|Tutti|*.*"));
        newTypes = d->nameFilters();
        cancel(d);
    });
    // Read before the show starts, so it is the index of an object on which none has been set; the
    // callback writes 2 only later.
    storedIndex = dlg.FilterIndex();
    dlg.ShowSave();
    EXPECT_EQ(title, QStringLiteral("Esporta"));
    EXPECT_EQ(name, QStringLiteral("estratto"));
    EXPECT_EQ(liveIndex, 2);
    EXPECT_TRUE(filter.startsWith(QStringLiteral("All Files")));
    EXPECT_EQ(newTypes.size(), 3);
    EXPECT_EQ(storedIndex, 0); // the stored index was never written
}

TEST(CDialogExShow, AShowFromInsideTheShowReportsTheDialogsOwnError)
{
    CDialogEx dlg;
    // Starts as true, so the false checked below must come from the inner call.
    bool nested = true;
    qint32 nestedError = 0;
    QString nestedText;
    whenDialogIsUp([&](QFileDialog* d) {
        // A second show on an object that is already showing fails at once and leaves the outer
        // dialog open.
        nested = dlg.ShowSave();
        nestedError = dlg.LastError();
        // Makes the next inner failure raise, the only way here to get at its text. The number in
        // that text, -2147418113, is 0x8000FFFF as a signed value.
        dlg.setCancelError(true);
        try {
            dlg.ShowOpen();
        } catch (const RtError& e) {
            nestedText = e.description();
        }
        dlg.setCancelError(false);
        // The outer dialog can still be accepted, and its file name is the one that remains after
        // both failed calls.
        enterAndAccept(d, QStringLiteral("/tmp/ruvello-nested.txt"));
    });
    EXPECT_TRUE(dlg.ShowSave());
    EXPECT_FALSE(nested);
    EXPECT_EQ(nestedError, ui::DialogResult::Unexpected);
    EXPECT_EQ(nestedText, QStringLiteral("Unknown error code of -2147418113"));
    EXPECT_EQ(dlg.FileName(), QStringLiteral("/tmp/ruvello-nested.txt"));
}

TEST(CDialogExShow, CloseDialogEndsTheShowWithItsExitCode)
{
    CDialogEx dlg;
    bool closed = false;
    // Closing from code makes the show return false like a cancel, but LastError holds the given
    // exit code, 1223, and not CancelledError.
    whenDialogIsUp([&](QFileDialog*) { closed = dlg.CloseDialog(nullptr, 1223); });
    EXPECT_FALSE(dlg.ShowSave());
    EXPECT_TRUE(closed);
    EXPECT_EQ(dlg.LastError(), 1223);
    EXPECT_FALSE(dlg.CloseDialog()); // nothing is up
}

// Platform 4.0 maps to version 0, for which the show raises although CancelError is still false.
// No callback is registered because no dialog comes up.
TEST(CDialogExShow, VersionZeroRaisesWhateverCancelErrorSays)
{
    CDialogEx dlg(CDialogEx::PlatformVersion{4, 0});
    EXPECT_EQ(dlg.Version(), 0);
    try {
        dlg.ShowSave();
        FAIL() << "no dialog on version 0";
    } catch (const RtError& e) {
        EXPECT_EQ(e.number(), 65535);
        EXPECT_EQ(e.description(), QStringLiteral("The dialog box could not be created"));
        EXPECT_EQ(e.source(), QStringLiteral("Common Dialog Save"));
    }
}
