// Where the program reads what it ships and writes what it makes: all in the program folder when
// it runs from its build tree; installed, it reads its install and writes into the user's folders.
#include "CoreTestSupport.h"
#include "HookScopes.h"
#include "core/ProgramPlaces.h"
#include "core/SysParam.h"
#include "core/mFunctions.h"
#include "core/mMain.h"
#include "connector/cConnectionDB.h"

#include <QFileInfo>
#include <QUrl>

using namespace coretest;
using testsupport::EnvScope;

namespace {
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
    const QMap<QString, QByteArray> installed = testsupport::treeOf(prefix.path());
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
    EXPECT_EQ(testsupport::treeOf(prefix.path()), installed);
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
