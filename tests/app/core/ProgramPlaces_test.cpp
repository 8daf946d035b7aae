// Where the program reads what it ships and writes what it makes: all in the program folder when
// it runs from its build tree; installed, it reads its install and writes into the user's folders.
#include "CoreTestSupport.h"
#include "HookScopes.h"
#include "core/ProgramPlaces.h"
#include "core/SysParam.h"
#include "core/mFunctions.h"
#include "core/mMain.h"
#include "connector/cConnectionDB.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QThread>
#include <QUrl>
#include <csignal>

using namespace coretest;
using testsupport::EnvScope;

namespace {
// Every name under `root` with what it holds (a folder holds nothing): what was written there.
QMap<QString, QByteArray> treeOf(const QString& root)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        tree.insert(QDir(root).relativeFilePath(path), it.fileInfo().isDir() ? QByteArray() : testsupport::readAll(path));
    }
    return tree;
}

// An install's two folders under `prefix`, as the install lays them out.
struct InstallLayout {
    explicit InstallLayout(const QString& prefix)
        : bin(prefix + QStringLiteral("/bin")), share(prefix + QStringLiteral("/share/ruvello"))
    {
        EXPECT_TRUE(QDir().mkpath(bin));
        EXPECT_TRUE(QDir().mkpath(share + QStringLiteral("/help")));
    }
    QString bin, share;
};

// A program started from an install in a temporary prefix, by a user whose folders all lie in a
// temporary home.
class InstalledStart : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        mMain::setProgramFolder(install.bin);
    }
    QTemporaryDir prefix, home;
    const InstallLayout install{prefix.path()};
    EnvScope homeVar{"HOME", QFile::encodeName(home.path())};
    EnvScope dataHome{"RUVELLO_DATA_HOME", QByteArray()}, xdgData{"XDG_DATA_HOME", QByteArray()};
    EnvScope state{"XDG_STATE_HOME", QByteArray()}, cache{"XDG_CACHE_HOME", QByteArray()};
};
} // namespace

TEST(ProgramPlaces, ABuildTreeKeepsEverythingInItsProgramFolder)
{
    QTemporaryDir root;
    const QString bin = root.filePath(QStringLiteral("build/bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const ProgramPlaces places = mMain::placesOf(bin);
    EXPECT_FALSE(places.installed);
    EXPECT_EQ(places.shipped, bin);
    EXPECT_TRUE(places.logs.isNull()); // each log in its own folder, the program's and the libraries'
    EXPECT_EQ(places.downloads, bin);
}

TEST(ProgramPlaces, AnInstallReadsItsShareFolderAndWritesIntoTheUsersFolders)
{
    QTemporaryDir root;
    const InstallLayout install(root.filePath(QStringLiteral("usr")));
    const struct {
        const char* state; // XDG_STATE_HOME (nullptr: not set)
        const char* cache; // XDG_CACHE_HOME
        const char* logs;
        const char* downloads;
    } cases[] = {
        {"/x/state", "/x/cache", "/x/state/Ruvello", "/x/cache/Ruvello"},
        {nullptr, nullptr, "/home/anna/.local/state/Ruvello", "/home/anna/.cache/Ruvello"},
        {"", "", "/home/anna/.local/state/Ruvello", "/home/anna/.cache/Ruvello"},
        {"relative/state", nullptr, "/home/anna/.local/state/Ruvello", "/home/anna/.cache/Ruvello"}, // not absolute: ignored
        {nullptr, "relative/cache", "/home/anna/.local/state/Ruvello", "/home/anna/.cache/Ruvello"},
        {"/x/state", "cache", "/x/state/Ruvello", "/home/anna/.cache/Ruvello"},
        {"state", "/x/cache", "/home/anna/.local/state/Ruvello", "/x/cache/Ruvello"},
    };
    EnvScope home("HOME", "/home/anna");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.state ? c.state : "-") + " | " + (c.cache ? c.cache : "-"));
        EnvScope state("XDG_STATE_HOME", c.state ? QByteArray(c.state) : QByteArray());
        EnvScope cache("XDG_CACHE_HOME", c.cache ? QByteArray(c.cache) : QByteArray());
        const ProgramPlaces places = mMain::placesOf(install.bin);
        EXPECT_TRUE(places.installed);
        EXPECT_EQ(places.shipped, install.share);
        EXPECT_EQ(places.logs, QString::fromLatin1(c.logs));
        EXPECT_EQ(places.downloads, QString::fromLatin1(c.downloads));
    }
}

// Started from an install, the program copies the installed database as the user's, names the
// installed help, and puts its logs and the update's installer into the user's folders: nothing
// is written into the install.
TEST_F(InstalledStart, WritesOnlyIntoTheUsersFolders)
{
    testsupport::FixtureDb shipped;
    ASSERT_TRUE(QFile::copy(shipped.path(), install.share + QStringLiteral("/data.bin")));
    const QMap<QString, QByteArray> installed = treeOf(prefix.path());
    // The logs go where the program sends them, not where the tests catch them.
    for (const char* f : {"ErrConnector.log", "ErrTessaro.log", "Err.log"})
        rt::setLogFolderOverride(QString::fromLatin1(f), QString());

    EXPECT_EQ(mMain::Main().exitStatus, mMain::ExitNoMainWindow); // settings and wheels loaded; no windows here
    EXPECT_EQ(boxes.count(), 0u) << boxes.lines().join(u'\n').toStdString();
    EXPECT_TRUE(QFileInfo(home.filePath(QStringLiteral(".local/share/Ruvello/data.bin"))).size() > 0);
    EXPECT_EQ(QUrl(SysParam.helpFile).toLocalFile(), install.share + QStringLiteral("/help/index.htm"));
    EXPECT_EQ(SysParam.filePath, home.filePath(QStringLiteral(".cache/Ruvello/update/")));

    QString label = QStringLiteral("Test.installedLog()");
    mFunctions::LogError(label, RtError(5, QStringLiteral("x")), true);
    ASSERT_TRUE(gConnection);
    EXPECT_FALSE(gConnection->Execute(QStringLiteral("SELECT x FROM nowhere")));
    const QString logs = home.filePath(QStringLiteral(".local/state/Ruvello/"));
    EXPECT_TRUE(testsupport::readAll(logs + QStringLiteral("Err.log")).contains("Test.installedLog()"));
    EXPECT_TRUE(testsupport::readAll(logs + QStringLiteral("ErrConnector.log")).contains("nowhere"));
    gConnection.reset();
    EXPECT_EQ(treeOf(prefix.path()), installed);
}

// `cmake --install` into a prefix, the prefix then moved elsewhere: the program starts from there
// with none of the build tree, copies the installed database as the user's and writes nothing
// into its install.
TEST(InstalledProgram, StartsFromAMovedInstallWithoutTheBuildTree)
{
    QTemporaryDir root;
    const QString first = root.filePath(QStringLiteral("first")), prefix = root.filePath(QStringLiteral("moved"));
    QProcess install;
    install.start(QStringLiteral(RUVELLO_CMAKE), {QStringLiteral("--install"), QStringLiteral(RUVELLO_BUILD_DIR),
                                                   QStringLiteral("--prefix"), first});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    ASSERT_TRUE(QDir().rename(first, prefix));

    const QString share = prefix + QStringLiteral("/share/");
    for (const QString& file : {QStringLiteral("ruvello/data.bin"), QStringLiteral("ruvello/help/index.htm"),
                                QStringLiteral("applications/it.ruvello.Ruvello.desktop"),
                                QStringLiteral("metainfo/it.ruvello.Ruvello.metainfo.xml"),
                                QStringLiteral("icons/hicolor/scalable/apps/it.ruvello.Ruvello.svg"),
                                QStringLiteral("icons/hicolor/48x48/apps/it.ruvello.Ruvello.png")})
        EXPECT_TRUE(QFileInfo(share + file).isFile()) << file.toStdString();
    const QMap<QString, QByteArray> installed = treeOf(prefix);

    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LD_LIBRARY_PATH", "RUVELLO_DATA_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(home.path());
    program.start(prefix + QStringLiteral("/bin/ruvello"), {});
    ASSERT_TRUE(program.waitForStarted()) << program.errorString().toStdString();

    // Up once it copied the user's database and waits on its first window, the notice.
    const QString userDb = home.filePath(QStringLiteral(".local/share/Ruvello/data.bin"));
    const QByteArray shipped = installed.value(QStringLiteral("share/ruvello/data.bin"));
    for (int i = 0; i < 600 && program.state() == QProcess::Running && testsupport::readAll(userDb) != shipped; ++i)
        program.waitForFinished(100);
    EXPECT_EQ(testsupport::readAll(userDb), shipped);
    program.waitForFinished(1000);
    ASSERT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();

    // Its libraries are the install's; nothing of the build or source tree is open.
    const QString maps = QString::fromUtf8(testsupport::readAll(QStringLiteral("/proc/%1/maps").arg(program.processId())));
    EXPECT_TRUE(maps.contains(prefix + QStringLiteral("/bin/ruvello")));
    for (const char* library : {"/libvimbrel.so", "/libtessaro.so"}) {
        const int at = maps.indexOf(QString::fromLatin1(library));
        ASSERT_GE(at, 0) << library;
        EXPECT_TRUE(maps.mid(maps.lastIndexOf(u' ', at) + 1).startsWith(prefix + u'/')) << library;
    }
    EXPECT_FALSE(maps.contains(QStringLiteral(RUVELLO_BUILD_DIR "/"))) << maps.toStdString();
    EXPECT_FALSE(maps.contains(QStringLiteral(RUVELLO_SOURCE_DIR "/")));
    program.kill();
    program.waitForFinished();

    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral(".local/state/Ruvello/Err.log")))); // nothing went wrong
    EXPECT_EQ(treeOf(prefix), installed);
}

// An install that lost its database is put right by installing it again: the box says so, and
// names no project folder of the build.
TEST_F(InstalledStart, AnInstallWithoutItsDatabaseSaysToInstallItAgain)
{
    EXPECT_EQ(mMain::Main().exitStatus, mMain::ExitNoShippedDatabase);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(boxes.text(0).endsWith(QStringLiteral("Il Database del programma da cui copiarlo manca o è vuoto:\r\n") + install.share
                                       + QStringLiteral("/data.bin\r\nReinstallare il programma.")))
        << boxes.text(0).toStdString();
    EXPECT_FALSE(boxes.text(0).contains(QStringLiteral(RUVELLO_SOURCE_DIR)));
}
