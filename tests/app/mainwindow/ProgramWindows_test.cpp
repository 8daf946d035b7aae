// The program's own wiring of the main window: "Aggiorna estr." runs the archive update.
#include "HookScopes.h"
#include "LocalHttpServer.h"
#include "WindowTestSupport.h"
#include "ZipTestBuilder.h"
#include "controls/isButton.h"
#include "mainwindow/ProgramWindows.h"
#include "runtime/RunGuard.h"
#include "update/UpdateSettings.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

using namespace windowtest;

namespace {
class ProgramWiring : public WindowTest {
protected:
    void TearDown() override
    {
        resetUpdateSettings();
        WindowTest::TearDown();
    }
};
} // namespace

TEST_F(ProgramWiring, AggiornaEstrDownloadsTheOperatorsArchive)
{
    testhttp::LocalHttpServer server;
    server.set(QStringLiteral("/STORICO_ESTRAZIONI_LOTTO/storico.zip"), {404, "<html>not here</html>"});
    UpdateSettings settings = buildUpdateSettings();
    settings.archiveUrl = server.url(QStringLiteral("/STORICO_ESTRAZIONI_LOTTO/storico.zip"));
    setUpdateSettings(settings);
    mMain::setProgramFolder(db.folder());

    ProgramWindows::install();
    loadMain();
    emit part<isButton>(main, "cmdUpdate")->Click(); // "Aggiorna estr."
    EXPECT_EQ(server.hits(QStringLiteral("/STORICO_ESTRAZIONI_LOTTO/storico.zip")), 1);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.text(0), QStringLiteral("Errore durante lo scaricamento degli aggiornamenti\r\nHTTP status 404"));

    // The update is done with the connector: closing the program releases it.
    std::weak_ptr<cConnectionDB> connector = gConnection;
    EXPECT_TRUE(main->close());
    EXPECT_TRUE(connector.expired());
}

// Installed, "Aggiorna estr." downloads into the user's cache folder and writes nothing into its
// install.
TEST_F(ProgramWiring, AnInstalledAggiornaEstrDownloadsIntoTheUsersCacheFolder)
{
    const QByteArray text = "2025/01/02\tBA\t1\t2\t3\t4\t5\n2025/01/02\tCA\t6\t7\t8\t9\t10\n";
    ziptest::Entry entry;
    entry.name = "storico.txt";
    entry.data = text;
    const QString path = QStringLiteral("/STORICO_ESTRAZIONI_LOTTO/storico.zip");
    testhttp::LocalHttpServer server;
    server.set(path, {200, ziptest::build({entry})});
    UpdateSettings settings = buildUpdateSettings();
    settings.archiveUrl = server.url(path);
    setUpdateSettings(settings);

    QTemporaryDir prefix, cache;
    for (const char* folder : {"bin", "share/ruvello"})
        ASSERT_TRUE(QDir().mkpath(prefix.filePath(QString::fromLatin1(folder))));
    const testsupport::EnvScope cacheHome("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    mMain::setProgramFolder(prefix.filePath(QStringLiteral("bin")));

    ProgramWindows::install();
    loadMain();
    emit part<isButton>(main, "cmdUpdate")->Click(); // "Aggiorna estr."
    EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("info|L'archivio storico è stato aggiornato!")});
    EXPECT_EQ(server.hits(path), 1);
    const QString downloads = cache.filePath(QStringLiteral("Ruvello"));
    EXPECT_EQ(QDir(downloads).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
              (QStringList{QStringLiteral("storico.txt"), QStringLiteral("storico.zip")}));
    EXPECT_TRUE(testsupport::readAll(downloads + QStringLiteral("/storico.txt")) == text);
    // The install holds its two folders and nothing else.
    EXPECT_EQ(testsupport::treeOf(prefix.path()).keys(), (QStringList{QStringLiteral("bin"), QStringLiteral("share"), QStringLiteral("share/ruvello")}));
}

// "Aggiorna estr." with the archive's host out of reach: one box, in Italian, with the transfer's
// reason under it; the reason is in the log too.
TEST_F(ProgramWiring, AggiornaEstrWithoutTheServerSpeaksItalian)
{
    quint16 deadPort;
    {
        testhttp::LocalHttpServer gone;
        deadPort = gone.port();
    }
    const struct {
        const char* why;
        QString url;
        const char* reason;
    } cases[] = {
        {"a name that does not resolve", QStringLiteral("https://archivio.invalid/STORICO_ESTRAZIONI_LOTTO/storico.zip"),
         "Couldn't resolve host name"},
        {"a host that refuses the connection", QStringLiteral("http://127.0.0.1:%1/STORICO_ESTRAZIONI_LOTTO/storico.zip").arg(deadPort),
         "Couldn't connect to server"},
    };
    for (const auto& c : cases) {
        ProgramWindows::resetWindowState();
        useDb(db);
        boxes.shown.clear();
        UpdateSettings settings = buildUpdateSettings();
        settings.archiveUrl = c.url;
        settings.downloadTimeouts = {5000, 5000, 5000, 5000, 10000};
        setUpdateSettings(settings);
        QTemporaryDir folder;
        mMain::setProgramFolder(folder.path());
        ProgramWindows::install();
        loadMain();
        const int logged = int(errLog().count(QStringLiteral("- Procedura: cDownload.Download\r\n")));
        emit part<isButton>(main, "cmdUpdate")->Click(); // "Aggiorna estr."
        EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("error|Errore durante lo scaricamento degli aggiornamenti\r\n") +
                                             QLatin1String(c.reason)})
            << c.why;
        const QString log = errLog();
        EXPECT_EQ(log.count(QStringLiteral("- Procedura: cDownload.Download\r\n")), logged + 1) << c.why;
        const QString reason = log.mid(log.lastIndexOf(QStringLiteral("- Procedura: cDownload.Download"))).section(QStringLiteral("\r\n"), 1, 1);
        EXPECT_TRUE(reason.startsWith(QStringLiteral("Desc.: ")) && reason.size() > 7) << c.why << ": " << reason.toStdString();
    }
}

// Windows and boxes show the titles they are given and nothing more: once a program sets a
// display name of its own, the window system adds it after every title.
TEST_F(ProgramWiring, TitlesAreShownAsGiven)
{
    ProgramWindows::install();
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
}

// The boxes' standard buttons read Italian whatever the machine's locale (the tests run in C).
TEST_F(ProgramWiring, BoxButtonsReadItalian)
{
    if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_it.qm")))
        GTEST_SKIP() << "Qt's Italian translation is not installed (Debian package qt6-translations-l10n)";
    ProgramWindows::install();
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok);
    auto shown = [&](QMessageBox::StandardButton b) { return box.button(b)->text().remove(u'&'); };
    EXPECT_EQ(shown(QMessageBox::Yes), QStringLiteral("Sì"));
    EXPECT_EQ(shown(QMessageBox::No), QStringLiteral("No"));
    EXPECT_EQ(shown(QMessageBox::Ok), QStringLiteral("OK"));
}

// "Esci", the close box and "Chiudi finestre" pressed while "Aggiorna estr." waits on a server
// that sends nothing more: the download ends at once and nothing is written; the first two end
// the program.
TEST_F(ProgramWiring, ClosingDuringTheDownloadEndsIt)
{
    struct Case {
        const char* why;
        std::function<void(mdiForm3*)> press;
        bool programEnds;
    } cases[] = {
        {"Esci", [](mdiForm3* m) { m->cmdExit_Click(); }, true},
        {"the close box", [](mdiForm3* m) { m->close(); }, true},
        {"Chiudi finestre", [](mdiForm3* m) { emit part<isButton>(m, "cmdCloseAll")->Click(); }, false},
    };
    const QString path = QStringLiteral("/STORICO_ESTRAZIONI_LOTTO/storico.zip");
    testhttp::LocalHttpServer server;
    server.set(path, testhttp::Reply::stallingAfter(QByteArray(100000, 'z'), 1000));
    for (const Case& c : cases) {
        ProgramWindows::resetWindowState();
        useDb(db);
        boxes.shown.clear();
        boxes.answer = rt::BoxAnswer::Yes;
        UpdateSettings settings = buildUpdateSettings();
        settings.archiveUrl = server.url(path);
        settings.downloadTimeouts = {1000, 1000, 60000, 60000, 120000};
        setUpdateSettings(settings);
        QTemporaryDir folder;
        mMain::setProgramFolder(folder.path());
        ProgramWindows::install();
        loadMain();
        main->showFromStartup();
        const std::shared_ptr<cConnectionDB> own = db.open();
        const int rows = own->rsGetSQL(QStringLiteral("SELECT count(*) FROM storico"))->value(0).toInt();

        QTimer::singleShot(300, [&] { c.press(main); });
        QElapsedTimer clock;
        clock.start();
        emit part<isButton>(main, "cmdUpdate")->Click();
        EXPECT_LT(clock.elapsed(), 5000) << c.why;
        for (const rt::BoxRequest& box : boxes.shown)
            EXPECT_EQ(box.kind, rt::BoxKind::Question) << c.why << ": " << box.text.toStdString();
        EXPECT_EQ(gClosing, c.programEnds) << c.why;
        EXPECT_EQ(main && main->isVisible(), !c.programEnds) << c.why;
        EXPECT_EQ(rt::RunGuard::runningCount(), 0) << c.why;
        EXPECT_TRUE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty()) << c.why;
        EXPECT_EQ(own->rsGetSQL(QStringLiteral("SELECT count(*) FROM storico"))->value(0).toInt(), rows) << c.why;
    }
    EXPECT_EQ(server.hits(path), 3);
}
