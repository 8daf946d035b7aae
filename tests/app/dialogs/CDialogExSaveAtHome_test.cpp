// The export's save dialog as the user meets it: where it opens, the language it speaks, the
// names typed into it.
#include "dialogs/CDialogEx.h"
#include "BoxesAndLog.h"
#include "CDialogExTestSupport.h"

#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace dialogtest;

namespace {

// The export window's dialog: its file types, default extension and tag, no folder of its own.
// The program's last export folder is forgotten first.
struct ExportDialog {
    CDialogEx dlg;
    ExportDialog()
    {
        dlg.setFilter(QStringLiteral("Text Files|*.txt|All Files|*.*"));
        dlg.setDefaultExt(QStringLiteral("txt"));
        dlg.setTag(QStringLiteral("SaveDialog"));
        dlg.ResetClientData();
    }
};

// The working folder is somewhere else than home for the life of the object.
struct WorkingFolderElsewhere {
    QTemporaryDir dir;
    QString before = QDir::currentPath();
    WorkingFolderElsewhere() { QDir::setCurrent(dir.path()); }
    ~WorkingFolderElsewhere() { QDir::setCurrent(before); }
};

bool italianInstalled()
{
    return QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_it.qm"));
}

// The texts of one row of the dialog's detailed file list, found by its name.
QStringList listedRow(QFileDialog* d, const QString& name)
{
    auto* view = d->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view)
        return {};
    QStringList row;
    windowtest::waitFor([&] {
        const QAbstractItemModel* m = view->model();
        for (int r = 0; r < m->rowCount(view->rootIndex()); ++r)
            if (m->index(r, 0, view->rootIndex()).data().toString() == name) {
                row.clear();
                for (int c = 0; c < m->columnCount(view->rootIndex()); ++c)
                    row << m->index(r, c, view->rootIndex()).data().toString();
                return true;
            }
        return false;
    });
    return row;
}

} // namespace

TEST(CDialogExSaveAtHome, ItOpensInTheDocumentsFolderElseAtHome)
{
    TestHome home;
    WorkingFolderElsewhere elsewhere;
    auto folderShown = [] {
        ExportDialog e;
        QString folder;
        whenDialogIsUp([&](QFileDialog* d) {
            folder = d->directory().absolutePath();
            cancel(d);
        });
        EXPECT_FALSE(e.dlg.ShowSave());
        return folder;
    };
    EXPECT_EQ(folderShown(), home.documents());
    ASSERT_TRUE(QDir(home.documents()).removeRecursively());
    EXPECT_EQ(folderShown(), home.path());
}

TEST(CDialogExSaveAtHome, ItSpeaksItalianAndListsFilesTheItalianWay)
{
    if (!italianInstalled())
        GTEST_SKIP() << "Qt's Italian translation is not installed (Debian package qt6-translations-l10n)";
    TestHome home;
    QDir(home.documents()).mkpath(QStringLiteral("archivio"));
    const QString file = touch(home.documents() + QStringLiteral("/estrazioni.txt"), "12;45;3;77;90\r\n");
    ExportDialog e;
    QString title, typeLabel;
    QLocale locale;
    QStringList header, folderRow, fileRow;
    whenDialogIsUp([&](QFileDialog* d) {
        title = d->windowTitle();
        locale = d->locale();
        d->setViewMode(QFileDialog::Detail);
        auto* view = d->findChild<QTreeView*>(QStringLiteral("treeView"));
        for (int c = 0; view && c < view->model()->columnCount(); ++c)
            header << view->model()->headerData(c, Qt::Horizontal).toString();
        folderRow = listedRow(d, QStringLiteral("archivio"));
        fileRow = listedRow(d, QStringLiteral("estrazioni.txt"));
        if (auto* label = d->findChild<QLabel*>(QStringLiteral("fileTypeLabel")))
            typeLabel = label->text();
        cancel(d);
    });
    e.dlg.ShowSave();
    EXPECT_EQ(title, QStringLiteral("Salva come"));
    EXPECT_EQ(locale.language(), QLocale::Italian);
    EXPECT_EQ(header, (QStringList{"Nome", "Dimensione", "Tipo", "Data di modifica"}));
    EXPECT_FALSE(typeLabel.contains(QStringLiteral("Files of type"))) << typeLabel.toStdString();
    ASSERT_EQ(folderRow.size(), 4);
    EXPECT_EQ(folderRow[2], QStringLiteral("Cartella"));
    ASSERT_EQ(fileRow.size(), 4);
    EXPECT_EQ(fileRow[1], QStringLiteral("15 byte"));
    EXPECT_EQ(fileRow[2], QStringLiteral("File txt"));
    EXPECT_EQ(fileRow[3], QFileInfo(file).lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
}

// The name box would read quotes as the bounds of several names; a save takes the text as one.
TEST(CDialogExSaveAtHome, ATypedNameHoldingQuotesIsOneName)
{
    TestHome home;
    const struct Case {
        QString typed, saved;
    } cases[] = {
        {QStringLiteral("estrazioni \"2025\""), QStringLiteral("estrazioni \"2025\".txt")},
        {QStringLiteral("a\"b.txt"), QStringLiteral("a\"b.txt")},
        {QStringLiteral("\"uno\" \"due\""), QStringLiteral("\"uno\" \"due\".txt")},
    };
    for (const Case& c : cases) {
        ExportDialog e;
        whenDialogIsUp([&](QFileDialog* d) { enterAndAccept(d, c.typed); });
        EXPECT_TRUE(e.dlg.ShowSave()) << c.typed.toStdString();
        EXPECT_EQ(e.dlg.FileName(), home.documents() + u'/' + c.saved) << c.typed.toStdString();
    }

    // Over an existing file the replace question comes first; No keeps the dialog open.
    touch(home.documents() + QStringLiteral("/a\"b.txt"));
    coretest::Boxes boxes;
    ExportDialog e;
    bool stayedOpen = false;
    whenDialogIsUp([&](QFileDialog* d) {
        enterAndAccept(d, QStringLiteral("a\"b.txt"));
        stayedOpen = d->isVisible();
        boxes.answer = rt::BoxAnswer::Yes;
        acceptButton(d)->click();
    });
    EXPECT_TRUE(e.dlg.ShowSave());
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.shown[0].kind, rt::BoxKind::Question);
    EXPECT_TRUE(boxes.text(0).contains(QStringLiteral("a\"b.txt")));
    EXPECT_EQ(e.dlg.FileName(), home.documents() + QStringLiteral("/a\"b.txt"));
}

// A name in a folder that does not exist is told at once and the dialog stays open, so that the
// export never ends with nothing written and nothing said.
TEST(CDialogExSaveAtHome, ANameInAFolderThatDoesNotExistIsToldAndTheDialogStays)
{
    TestHome home;
    const QString missing = home.documents() + QStringLiteral("/nessuna");
    for (const QString& typed : {QStringLiteral("nessuna/estrazioni.txt"), missing + QStringLiteral("/estrazioni")}) {
        coretest::Boxes boxes;
        ExportDialog e;
        bool stayedOpen = false;
        whenDialogIsUp([&](QFileDialog* d) {
            enterAndAccept(d, typed);
            stayedOpen = d->isVisible();
            cancel(d);
        });
        EXPECT_FALSE(e.dlg.ShowSave());
        EXPECT_TRUE(stayedOpen) << typed.toStdString();
        ASSERT_EQ(boxes.count(), 1u) << typed.toStdString();
        EXPECT_EQ(boxes.shown[0].kind, rt::BoxKind::Warning);
        EXPECT_TRUE(boxes.text(0).startsWith(missing + u'\n')) << boxes.text(0).toStdString();
        if (italianInstalled()) {
            EXPECT_FALSE(boxes.text(0).contains(QStringLiteral("Directory not found"))) << boxes.text(0).toStdString();
        }
        EXPECT_EQ(e.dlg.FileName(), QString());
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
}
