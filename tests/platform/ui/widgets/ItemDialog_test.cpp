/*
 * Drives a real file dialog through ItemDialog and checks what it reports, then checks the table
 * of known folders against a made-up home. Each dialog test sets up its dialog first, queues with
 * whenDialogIsUp the steps a user would take, and only then calls show(), which returns once those
 * steps have closed the dialog. The Listener's list of what it heard carries the order of events
 * out of the blocking call. The folder test writes its directories and user-dirs.dirs before it
 * points HOME and XDG_CONFIG_HOME at them.
 */
#include "FileDialogDriver.h"
#include "HookScopes.h"
#include "ui/widgets/ItemDialog.h"
#include "ui/desktop/KnownFolders.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUuid>
#include <functional>
#include <gtest/gtest.h>

using namespace filedialogtest;
using ui::ItemDialog;

namespace {

// Records what the dialog tells; refuses the first OK and answers overwrites as told.
struct Listener : ui::ItemDialogEvents {
    QStringList heard;
    int refuseOk = 0;
    // The answer handed back to the dialog: the tests show 1 letting the file be replaced and 2
    // keeping the dialog open.
    int overwrite = 0;
    bool onFileOk() override
    {
        heard << QStringLiteral("ok");
        // Counts down at each call: with refuseOk at 1 the first call finds 1 and refuses, the
        // second finds 0 and accepts. Left at 0, it accepts from the start.
        return refuseOk-- <= 0;
    }
    void onTypeChange() override { heard << QStringLiteral("type"); }
    int onOverwrite(const std::shared_ptr<ui::ShellItem>& item) override
    {
        heard << QStringLiteral("overwrite ") + item->displayName(0);
        return overwrite;
    }
    void onItemSelected(int control, int item) override { heard << QStringLiteral("item %1 %2").arg(control).arg(item); }
    void onButtonClicked(int control) override { heard << QStringLiteral("button %1").arg(control); }
    void onCheckButtonToggled(int control, bool on) override { heard << QStringLiteral("check %1 %2").arg(control).arg(on); }
};

} // namespace

TEST(ItemDialog, AnnouncesItselfAndAsksBeforeClosing)
{
    QTemporaryDir dir;
    auto d = ItemDialog::create(ItemDialog::Kind::Save);
    ASSERT_TRUE(d);
    Listener l;
    l.refuseOk = 1;
    // The dialog gets a plain pointer, so the listener has to stay alive for the whole of show().
    d->advise(&l);
    d->setFolder(ui::ShellItem::fromPath(dir.path()));
    d->setFileTypes({{QStringLiteral("Testo"), QStringLiteral("*.txt")}, {QStringLiteral("Tutti"), QStringLiteral("*.*")}});
    d->setDefaultExtension(QStringLiteral("txt"));
    bool stillUp = false;
    whenDialogIsUp([&](QFileDialog* w) {
        enterAndAccept(w, QStringLiteral("primo"));
        // Taken between the two tries, because only here can the refused OK be told from the
        // accepted one; after show() the dialog is gone either way.
        stillUp = w->isVisible();
        enterAndAccept(w, QStringLiteral("primo"));
    });
    EXPECT_EQ(d->show(nullptr), ui::DialogResult::Ok);
    EXPECT_TRUE(stillUp);
    EXPECT_EQ(l.heard, (QStringList{"type", "ok", "ok"}));
    // The typed name "primo" has no extension, so the default "txt" completes it to "primo.txt".
    EXPECT_EQ(d->result()->path(), dir.filePath("primo.txt"));
    EXPECT_EQ(d->fileTypeIndex(), 1);
    EXPECT_EQ(d->show(nullptr), ui::DialogResult::Unexpected); // a dialog is shown once
}

TEST(ItemDialog, TheListenerAnswersTheOverwriteQuestion)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("c'è.txt"));
    // Opening for writing creates the file; an empty one is enough, since the question depends on
    // the name being taken.
    f.open(QIODevice::WriteOnly);
    f.close();
    for (int answer : {1, 2}) {
        // A dialog can be shown only once, so each answer gets a new one.
        auto d = ItemDialog::create(ItemDialog::Kind::Save);
        Listener l;
        l.overwrite = answer;
        d->advise(&l);
        d->setOptions(ui::DialogOpt::OverwritePrompt);
        d->setFolder(ui::ShellItem::fromPath(dir.path()));
        bool stillUp = false;
        whenDialogIsUp([&](QFileDialog* w) {
            enterAndAccept(w, QStringLiteral("c'è.txt"));
            stillUp = w->isVisible();
            // Answer 2 leaves the dialog open, and without this reject show() would never return.
            // After answer 1 it has already closed with Ok.
            if (stillUp)
                w->reject();
        });
        const qint32 r = d->show(nullptr);
        // value(1) gives an empty string when the list is too short, so a question never asked
        // fails the check instead of stopping the program.
        EXPECT_EQ(l.heard.value(1), QStringLiteral("overwrite c'è.txt")) << answer;
        EXPECT_EQ(stillUp, answer == 2);
        EXPECT_EQ(r, answer == 1 ? ui::DialogResult::Ok : ui::DialogResult::Cancelled);
    }
}

TEST(ItemDialog, ControlsReportTheirUse)
{
    auto d = ItemDialog::create(ItemDialog::Kind::Open);
    Listener l;
    d->advise(&l);
    ASSERT_TRUE(d->startVisualGroup(-1, QStringLiteral("Gruppo")));
    ASSERT_TRUE(d->addCheckButton(-2, QStringLiteral("Spunta"), false));
    ASSERT_TRUE(d->endVisualGroup());
    ASSERT_TRUE(d->addComboBox(-3));
    ASSERT_TRUE(d->addControlItem(-3, 0, QStringLiteral("a")));
    ASSERT_TRUE(d->addControlItem(-3, 1, QStringLiteral("b")));
    EXPECT_FALSE(d->addControlItem(-3, 1, QStringLiteral("b"))); // item numbers are unique
    ASSERT_TRUE(d->addRadioButtonList(-4));
    ASSERT_TRUE(d->addControlItem(-4, 7, QStringLiteral("sette")));
    ASSERT_TRUE(d->addPushButton(-5, QStringLiteral("Premi")));
    // Control numbers are shared by all kinds of control: -5 already belongs to the push button,
    // so a text cannot take it.
    EXPECT_FALSE(d->addText(-5, QStringLiteral("doppio")));
    EXPECT_FALSE(d->setEditBoxText(-2, QStringLiteral("x"))); // not an edit box
    int selected = -1;
    // No radio button is chosen yet, so there is no selection to give; after the click below the
    // same call succeeds with 7.
    EXPECT_FALSE(d->getSelectedControlItem(-4, selected));
    whenDialogIsUp([&](QFileDialog* w) {
        // Widgets are found by object name, "control" followed by the number, whose minus sign
        // serves as the dash: -2 gives "control-2". A radio button adds its item, so item 7 of
        // list -4 is "control-4_7".
        w->findChild<QCheckBox*>(QStringLiteral("control-2"))->click();
        auto* combo = w->findChild<QComboBox*>(QStringLiteral("control-3"));
        // The combo box starts on item 0, so one key down moves it to item 1 and is heard as "item
        // -3 1".
        QTest::keyClick(combo, Qt::Key_Down);
        w->findChild<QRadioButton*>(QStringLiteral("control-4_7"))->click();
        w->findChild<QPushButton*>(QStringLiteral("control-5"))->click();
        w->reject();
    });
    EXPECT_EQ(d->show(nullptr), ui::DialogResult::Cancelled);
    EXPECT_EQ(l.heard, (QStringList{"type", "check -2 1", "item -3 1", "item -4 7", "button -5"}));
    // The controls' states can still be read after the dialog has closed, even by a cancel.
    EXPECT_TRUE(d->getSelectedControlItem(-4, selected));
    EXPECT_EQ(selected, 7);
    bool checked = false;
    EXPECT_TRUE(d->getCheckButtonState(-2, checked));
    EXPECT_TRUE(checked);
}

TEST(ItemDialog, CloseEndsTheShowWithTheGivenCode)
{
    auto d = ItemDialog::create(ItemDialog::Kind::Open);
    // There is nothing to close before show(), so the call fails, and its code does not linger:
    // the later show() returns 1223, not 5.
    EXPECT_FALSE(d->close(5));
    whenDialogIsUp([&](QFileDialog*) { d->close(1223); });
    EXPECT_EQ(d->show(nullptr), 1223);
}

// The list's column titles, in the language the dialog speaks ("Dimensione" is wider than the
// English "Size" the columns are sized for), show whole in both kinds of dialog, the last one
// inside the list's edge when the dialog opens.
TEST(ItemDialog, EveryColumnTitleOfTheListShowsWhole)
{
    // The dialog brings back the column widths it stored for the user: a store of the test's own.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    // The path is set for the whole program, so it must be put back for later tests. Declared
    // after the temporary folder, the guard runs before that folder is removed.
    const auto back = qScopeGuard([] {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    });
    for (const ItemDialog::Kind kind : {ItemDialog::Kind::Save, ItemDialog::Kind::Open}) {
        QTemporaryDir dir;
        auto d = ItemDialog::create(kind);
        d->setFolder(ui::ShellItem::fromPath(dir.path()));
        // Counts the titles seen, so that the test cannot pass with a list that has no columns or
        // only blank titles.
        int titles = 0;
        whenDialogIsUp([&](QFileDialog* w) {
            // "treeView" is the name Qt's own file dialog gives its detail list; a native dialog
            // would have no such widget to find.
            const QTreeView* list = w->findChild<QTreeView*>(QStringLiteral("treeView"));
            const QHeaderView* h = list->header();
            const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
            for (int i = 0; i < h->count(); ++i) {
                const QString title = h->model()->headerData(i, Qt::Horizontal).toString();
                titles += title.isEmpty() ? 0 : 1;
                // A title needs its text width plus the header margin on both sides: 70 pixels of
                // text with a margin of 4 need a section of at least 78.
                EXPECT_LE(h->fontMetrics().horizontalAdvance(title) + 2 * margin, h->sectionSize(i)) << title.toStdString();
                EXPECT_LE(h->sectionViewportPosition(i) + h->sectionSize(i), list->viewport()->width()) << title.toStdString();
            }
            w->reject();
        });
        EXPECT_EQ(d->show(nullptr), ui::DialogResult::Cancelled);
        EXPECT_EQ(titles, 4);
    }
}

TEST(KnownFolders, TheUserFoldersResolveThroughTheUsersDirsFile)
{
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral(".config"));
    QDir(home.path()).mkpath(QStringLiteral("Documenti"));
    QDir(home.path()).mkpath(QStringLiteral("Scaricati"));
    QFile f(home.filePath(".config/user-dirs.dirs"));
    f.open(QIODevice::WriteOnly);
    // Musica is named here but never created, so "Music" is expected to resolve to nothing: an
    // entry counts only if its folder exists.
    f.write("XDG_DOCUMENTS_DIR=\"$HOME/Documenti\"\nXDG_DOWNLOAD_DIR=\"$HOME/Scaricati\"\nXDG_MUSIC_DIR=\"$HOME/Musica\"\n");
    f.close();
    testsupport::EnvScope h("HOME", QFile::encodeName(home.path()));
    testsupport::EnvScope c("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config")));
    const auto& table = ui::knownFolders();
    // Finds a row's id by its name; a name not in the table gives an empty id.
    auto id = [&](const char* name) {
        for (const auto& row : table)
            if (qstrcmp(row.name, name) == 0)
                return QString::fromLatin1(row.id);
        return QString();
    };
    struct Case {
        const char* name;
        QString path;
    } cases[] = {
        {"Documents", home.filePath("Documenti")}, {"Downloads", home.filePath("Scaricati")},
        {"Profile", home.path()}, {"Music", ""}, {"System", ""}, {"ProgramFiles", ""},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ui::knownFolderPath(id(k.name)), k.path) << k.name;
    // An id is 38 characters long, braces included; taking 36 from position 1 leaves the bare
    // digits and dashes, which must not resolve.
    EXPECT_EQ(ui::knownFolderPath(id("Documents").mid(1, 36)), QString()); // braces are part of the form
    // The numbered lookup has to agree with the one by id: 5 gives the same path as "Documents"
    // and 40 the same as "Profile", while 38 gives none.
    EXPECT_EQ(ui::systemFolderPath(5), home.filePath("Documenti"));
    EXPECT_EQ(ui::systemFolderPath(40), home.path());
    EXPECT_EQ(ui::systemFolderPath(38), QString());
    EXPECT_EQ(table.size(), 126u);
    std::set<QUuid> distinct;
    for (const auto& row : table)
        distinct.insert(QUuid::fromString(QLatin1String(row.id)));
    // As many distinct ids as rows means that no id is repeated. An id that cannot be parsed
    // becomes the null QUuid, which the next check rules out.
    EXPECT_EQ(distinct.size(), 126u);
    EXPECT_EQ(distinct.count(QUuid()), 0u);
}
