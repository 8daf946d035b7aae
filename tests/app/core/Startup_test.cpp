#include "CoreTestSupport.h"
#include "HookScopes.h"
#include "core/cRC4.h"
#include "runtime/Clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <optional>
#include <utility>

using namespace coretest;

namespace {
struct RenameRace;
RenameRace* gRenameRace = nullptr;
// What the file system cannot do while a test says so: rename without replacing (some cannot),
// and remove a name of a file that has another one (a folder may refuse a removal).
struct FileSystemLimits {
    bool noRenameNoReplace = false;
    bool keepsLinkedNames = false;
};
FileSystemLimits gLimits;
struct LimitsScope {
    explicit LimitsScope(FileSystemLimits limits) { gLimits = limits; }
    ~LimitsScope() { gLimits = {}; }
    LimitsScope(const LimitsScope&) = delete;
    LimitsScope& operator=(const LimitsScope&) = delete;
};

// Another program at work on a file while start-up moves files, for as long as this lives:
// `before` runs as the first plain rename that names `path` begins (the empty file moved aside),
// `after` once it is done, and `named` once a later rename that never replaces gave `path` to a
// file (the copy taking the name). Those are the moments a replacement acts at, so the race runs
// the same way every time.
struct RenameRace {
    RenameRace(const QString& file, std::function<void()> atStart, std::function<void()> atEnd, std::function<void()> atNamed = {})
        : path(QFile::encodeName(file)), before(std::move(atStart)), after(std::move(atEnd)), named(std::move(atNamed))
    {
        gRenameRace = this;
    }
    ~RenameRace()
    {
        if (gRenameRace == this)
            gRenameRace = nullptr;
    }
    RenameRace(const RenameRace&) = delete;
    RenameRace& operator=(const RenameRace&) = delete;
    QByteArray path;
    std::function<void()> before, after, named;
    bool renamed = false;
};
} // namespace

// Every plain rename of this test program passes here, and on to the C library's.
extern "C" int rename(const char* from, const char* to) noexcept
{
    static const auto real = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
    RenameRace* race = gRenameRace && !gRenameRace->renamed && (gRenameRace->path == from || gRenameRace->path == to) ? gRenameRace : nullptr;
    if (race)
        race->renamed = true;
    if (race && race->before)
        race->before();
    const int result = real(from, to);
    const int error = errno;
    if (race && race->after)
        race->after();
    errno = error;
    return result;
}

// So does every rename that never replaces,
extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) noexcept
{
    static const auto real = reinterpret_cast<int (*)(int, const char*, int, const char*, unsigned)>(dlsym(RTLD_NEXT, "renameat2"));
    if (gLimits.noRenameNoReplace && (flags & RENAME_NOREPLACE)) {
        errno = EINVAL;
        return -1;
    }
    const int result = real(fromFolder, from, toFolder, to, flags);
    const int error = errno;
    RenameRace* race = gRenameRace;
    if (result == 0 && race && race->renamed && race->path == to) {
        gRenameRace = nullptr;
        if (race->named)
            race->named();
    }
    errno = error;
    return result;
}

// and every removal of a name.
extern "C" int unlink(const char* path) noexcept
{
    static const auto real = reinterpret_cast<int (*)(const char*)>(dlsym(RTLD_NEXT, "unlink"));
    struct stat st;
    if (gLimits.keepsLinkedNames && ::stat(path, &st) == 0 && st.st_nlink > 1) {
        errno = EPERM;
        return -1;
    }
    return real(path);
}

namespace {

class Startup : public CoreTest {
protected:
    std::vector<std::string> calls;
    bool accept = true;
    std::optional<testsupport::DataHomeScope> home;

    // Start-up finds the program in `programAt` and the user's database in `dataAt`.
    void startFrom(const QString& programAt, const QString& dataAt)
    {
        mMain::setProgramFolder(programAt);
        home.emplace(dataAt);
    }
    void startFrom(const QString& folder) { startFrom(folder, folder); }

    // Stand-ins for the windows: each records its call.
    void installWindows(bool withMain = true)
    {
        mMain::StartupWindows w;
        w.loadMainWindow = [this] {
            calls.push_back(mPrecarica::gRuoteIndexExists() ? "load(after wheels)" : "load");
            return true;
        };
        w.showNotice = [this] {
            calls.push_back("notice:" + mFunctions::applicationTitle().toStdString());
            return accept;
        };
        w.showSplash = [this] { calls.push_back("splash"); };
        if (withMain)
            w.showMainWindow = [this] { calls.push_back("show"); };
        w.discardMainWindow = [this] { calls.push_back("discard"); };
        mMain::setStartupWindows(w);
    }
    QString storedConsent()
    {
        QString hex = gConnection->rsGet(QStringLiteral("tCfg"), QStringLiteral("chiave"), Variant(QStringLiteral("POLICY")),
                                         QStringLiteral("valore"), QStringLiteral("sezione='consense'"))
                          .toText();
        cRC4 rc4;
        return rc4.DecryptString(hex, mDB::settingsKey(), true);
    }
};

// The box of a start-up with no database to open nor to copy: the connection box, the program's
// database that is missing too, and how to make it.
QString noDatabaseBox(const QString& user, const QString& shipped, const QString& howToMake)
{
    return QStringLiteral("error|Non è possibile stabilire la connessione con il Database nel percorso specificato:\r\n") + user
           + QStringLiteral("\r\nIl Database del programma da cui copiarlo manca o è vuoto:\r\n") + shipped + QStringLiteral("\r\n")
           + howToMake;
}
// A maker of a file at a path that holds `bytes`.
std::function<void(const QString& path)> writing(const QByteArray& bytes)
{
    return [bytes](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
}
// Another program's database at `path`: the program's database `from` without its draw table.
void databaseWithoutDraws(const QString& from, const QString& path)
{
    ASSERT_TRUE(QFile::copy(from, path));
    cConnectionDB cn;
    cn.setConnectionString(testsupport::connectionStringFor(path));
    ASSERT_TRUE(cn.connectionOpen());
    ASSERT_TRUE(cn.Execute(QStringLiteral("DROP TABLE storico")));
    cn.connectionClose();
}
// A program folder that is not build/bin of its project (./run.sh does not make its database).
const QString kNoConnection = QStringLiteral("Non è possibile stabilire la connessione con il Database nel percorso specificato:");
// The line that says a folder on the way to a file cannot be entered.
QString closedFolderLine(const QString& folder)
{
    return QStringLiteral("La cartella ") + folder
           + QStringLiteral(" non si può aprire: concedere all'utente il permesso di accedervi (esecuzione, ad esempio con chmod u+x).");
}
// The folder `levels` levels above a file.
QString folderUp(const QString& file, int levels)
{
    QString folder = file;
    for (int i = 0; i < levels; ++i)
        folder = QFileInfo(folder).absolutePath();
    return folder;
}
// A folder that may be read and written but not searched (entered).
const QFileDevice::Permissions kReadWrite = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
const QString kCopyOne = QStringLiteral("Copiare nella cartella del programma un data.bin, ad esempio quello che ./run.sh crea in:\r\n"
                                        RUVELLO_SOURCE_DIR "/build/bin");

TEST_F(Startup, SetDBParamsBuildsTheConnectionStringToTheUsersDatabase)
{
    startFrom(QStringLiteral("/opt/ruvello"), QStringLiteral("/home/anna/.local/share/Ruvello"));
    ASSERT_TRUE(mMain::setDBParams());
    EXPECT_EQ(SysParam.dbType, 2);
    EXPECT_EQ(SysParam.dbFileName, QStringLiteral("data.bin"));
    EXPECT_EQ(SysParam.appPath, QStringLiteral("/opt/ruvello"));
    EXPECT_EQ(SysParam.dataPath, QStringLiteral("/home/anna/.local/share/Ruvello"));
    EXPECT_EQ(SysParam.connectionString,
              QStringLiteral("DRIVER=SQLite3 ODBC Driver;Database={/home/anna/.local/share/Ruvello\\data.bin};LongNames=0;Timeout=1000;NoTXN=0;"
                             "SyncPragma=NORMAL;StepAPI=0;"));
}

// Whatever the folders' names hold, the program folder's database is found to be one, copied, and
// the copy opened.
TEST_F(Startup, FoldersOpenWhateverTheirNamesHold)
{
    testsupport::FixtureDb shipped;
    log.apply();
    const QByteArray shippedBytes = testsupport::readAll(shipped.path());
    const char* const names[] = {"Ruvello; 2", "a=b", "it's \"nuovo\"", "con  spazi ", "Perché è così", "{graffe}", "x}}y{", "a\\b",
                                 "Database=x;Timeout=0;{"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        QTemporaryDir top;
        const QString programAt = top.filePath(QString::fromUtf8(name));
        const QString dataAt = programAt + QStringLiteral("/dati ") + QString::fromUtf8(name);
        ASSERT_TRUE(QDir().mkpath(programAt));
        ASSERT_TRUE(QFile::copy(shipped.path(), programAt + QStringLiteral("/data.bin")));
        startFrom(programAt, dataAt);
        boxes.shown.clear();
        EXPECT_EQ(mMain::Main().exitStatus, mMain::ExitNoMainWindow); // opened, and the settings read from it
        EXPECT_EQ(boxes.count(), 0u);
        EXPECT_EQ(testsupport::readAll(dataAt + QStringLiteral("/data.bin")), shippedBytes);
        mMain::resetProgramState();
        log.apply();
    }
}

// A database another program holds is in use, never no database: start-up says so, leaves every
// file as it is, and once the file is free the next start works.
TEST_F(Startup, ADatabaseAnotherProgramHoldsIsInUse)
{
    testsupport::FixtureDb shipped;
    log.apply();
    const QByteArray shippedBytes = testsupport::readAll(shipped.path());
    const QString inUse = QStringLiteral("Il file è in uso da un altro programma: riavviare il programma più tardi, ad esempio dopo aver "
                                         "chiuso l'altro programma.");
    for (const bool usersHeld : {true, false}) {
        SCOPED_TRACE(usersHeld ? "the user's database" : "the program folder's, at the first start");
        QTemporaryDir programAt, userHome;
        const QString program = programAt.filePath(QStringLiteral("data.bin")), user = userHome.filePath(QStringLiteral("data.bin"));
        ASSERT_TRUE(QFile::copy(shipped.path(), program));
        if (usersHeld) {
            ASSERT_TRUE(QFile::copy(shipped.path(), user));
        }
        startFrom(programAt.path(), userHome.path());
        mMain::StartResult r;
        std::string said;
        {
            const testsupport::DbLock other(usersHeld ? user : program, testsupport::DbLock::Kind::Exclusive);
            ASSERT_TRUE(other.held());
            testing::internal::CaptureStderr();
            r = mMain::Main();
            said = testing::internal::GetCapturedStderr();
        }
        const QString box = QStringLiteral("error|") + kNoConnection + QStringLiteral("\r\n") + user + QStringLiteral("\r\n");
        if (usersHeld) {
            EXPECT_EQ(r.exitStatus, mMain::ExitNoConnection);
            EXPECT_EQ(boxes.lines(), QStringList{box + inUse});
        } else {
            EXPECT_EQ(r.exitStatus, mMain::ExitNoShippedDatabase);
            EXPECT_EQ(boxes.lines(),
                      QStringList{box + QStringLiteral("Il file da cui copiarlo non si può usare:\r\n") + program + QStringLiteral("\r\n") + inUse});
            EXPECT_EQ(said, "ruvello: cannot read the database to copy at " + program.toStdString() + "\n");
        }
        EXPECT_FALSE(gConnection);
        EXPECT_EQ(testsupport::readAll(program), shippedBytes);
        EXPECT_EQ(QDir(userHome.path()).entryList(QDir::Files | QDir::Hidden),
                  usersHeld ? QStringList{QStringLiteral("data.bin")} : QStringList{});

        mMain::resetProgramState();
        log.apply();
        boxes.shown.clear();
        startFrom(programAt.path(), userHome.path());
        EXPECT_EQ(mMain::Main().exitStatus, mMain::ExitNoMainWindow);
        EXPECT_EQ(boxes.count(), 0u);
        EXPECT_EQ(testsupport::readAll(user), shippedBytes);
        mMain::resetProgramState();
        log.apply();
    }
}

// Another program holds the program folder's database for a moment (about 300 ms, as it writes)
// at the first start: start-up waits for it, copies it and opens the copy; nothing says it is in
// use.
TEST_F(Startup, AShippedDatabaseHeldForAMomentAtTheFirstStartIsWaitedFor)
{
    testsupport::FixtureDb shipped;
    log.apply();
    const QByteArray shippedBytes = testsupport::readAll(shipped.path());
    QTemporaryDir programAt, userHome;
    const QString program = programAt.filePath(QStringLiteral("data.bin")), user = userHome.filePath(QStringLiteral("data.bin"));
    ASSERT_TRUE(QFile::copy(shipped.path(), program));
    startFrom(programAt.path(), userHome.path());
    // The other program lets go 300 ms after start-up began to wait for it (or, should start-up
    // never wait, once it is over).
    std::promise<bool> held;
    std::promise<void> waited;
    std::future<void> waitBegun = waited.get_future();
    std::thread other([&] {
        const testsupport::DbLock lock(program, testsupport::DbLock::Kind::Exclusive);
        held.set_value(lock.held());
        if (waitBegun.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    ASSERT_TRUE(held.get_future().get()) << "the other program could not hold the file";
    mMain::StartResult r;
    {
        testsupport::WaitWatch waits([&] {
            if (waits.begun == 1)
                waited.set_value();
        });
        r = mMain::Main();
        if (waits.begun == 0)
            waited.set_value();
        EXPECT_GE(waits.begun, 1) << "start-up did not meet the other program";
    }
    other.join();
    EXPECT_EQ(r.exitStatus, mMain::ExitNoMainWindow); // opened, and the settings read from it
    EXPECT_EQ(boxes.lines(), QStringList());
    EXPECT_EQ(testsupport::readAll(user), shippedBytes);
}

TEST_F(Startup, DataFolderFollowsTheUsersDataHome)
{
    const struct {
        const char* own; // RUVELLO_DATA_HOME (nullptr: not set)
        const char* xdg; // XDG_DATA_HOME
        const char* folder;
    } cases[] = {
        {"/srv/test-data", "/x/share", "/srv/test-data"},
        {nullptr, "/x/share", "/x/share/Ruvello"},
        {"", "/x/share", "/x/share/Ruvello"},
        {nullptr, nullptr, "/home/anna/.local/share/Ruvello"},
        {nullptr, "", "/home/anna/.local/share/Ruvello"},
        {nullptr, "relative/share", "/home/anna/.local/share/Ruvello"}, // not absolute: ignored
    };
    testsupport::EnvScope homeVar("HOME", "/home/anna");
    for (const auto& c : cases) {
        testsupport::EnvScope own("RUVELLO_DATA_HOME", c.own ? QByteArray(c.own) : QByteArray());
        testsupport::EnvScope xdg("XDG_DATA_HOME", c.xdg ? QByteArray(c.xdg) : QByteArray());
        EXPECT_EQ(mMain::dataFolder(), QString::fromLatin1(c.folder)) << (c.own ? c.own : "-") << ' ' << (c.xdg ? c.xdg : "-");
    }
}

TEST_F(Startup, FirstStartCopiesTheShippedDatabaseWhichNeverOverwritesTheUsers)
{
    testsupport::FixtureDb shipped;
    log.apply();
    QTemporaryDir userHome;
    const QString dataAt = userHome.filePath(QStringLiteral("share/Ruvello")); // not made yet
    const QString userDb = dataAt + QStringLiteral("/data.bin");
    auto digest = [](const QString& path) { return QCryptographicHash::hash(testsupport::readAll(path), QCryptographicHash::Sha256); };
    const QByteArray shippedDigest = digest(shipped.path());
    startFrom(shipped.folder(), dataAt);
    installWindows();

    // The first start copies it, and the consent goes into the user's copy.
    ASSERT_TRUE(mMain::Main().running);
    EXPECT_EQ(calls, (std::vector<std::string>{"load", "notice:Ruvello VIZU v4.0.0", "splash", "show"}));
    EXPECT_EQ(QDir(dataAt).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("data.bin")}); // no part left
    EXPECT_NE(storedConsent(), QString());
    EXPECT_EQ(digest(shipped.path()), shippedDigest);
    gConnection.reset();

    // A shipped database that changed (a new build) does not replace the user's.
    {
        testsupport::FixtureDb newer("UPDATE tCfg SET valore='x' WHERE chiave='POLICY';");
        ASSERT_TRUE(QFile::remove(shipped.path()));
        ASSERT_TRUE(QFile::copy(newer.path(), shipped.path()));
    }
    log.apply();
    const QByteArray userDigest = digest(userDb);
    calls.clear();
    SysParam = SysParamRecord{};
    mPrecarica::resetWheelTable();
    ASSERT_TRUE(mMain::setDBParams());
    EXPECT_EQ(mMain::provideUserDatabase(), mMain::UserDatabase::There);
    EXPECT_EQ(digest(userDb), userDigest);
    EXPECT_TRUE(mMain::Main().running);
    EXPECT_EQ(calls, (std::vector<std::string>{"load", "splash", "show"})); // the user's consent holds
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(Startup, TwoProgramsStartedTogetherMakeOneCopyAndSayNothing)
{
    testsupport::FixtureDb shipped;
    log.apply();
    QTemporaryDir userHome;
    const QString target = userHome.filePath(QStringLiteral("data.bin"));
    const QByteArray shippedBytes = testsupport::readAll(shipped.path());
    const struct {
        const char* why;
        QByteArray there; // the target's bytes before the copy ("" = missing)
        const char* from;  // "" = the shipped database
        bool made;
        QByteArray after;
        bool saysSo;
    } cases[] = {
        {"the other program's copy appeared meanwhile", "other copy", "", true, "other copy", false},
        {"no copy yet", "", "", true, shippedBytes, false},
        {"nothing to copy", "", "missing.bin", false, "", true},
    };
    for (const auto& c : cases) {
        QFile::remove(target);
        if (!c.there.isEmpty()) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.there);
        }
        const QString from = *c.from ? userHome.filePath(QString::fromLatin1(c.from)) : shipped.path();
        testing::internal::CaptureStderr();
        const bool made = mMain::copyDatabase(from, target);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(made, c.made) << c.why;
        EXPECT_EQ(testsupport::readAll(target), c.after) << c.why;
        EXPECT_EQ(said.empty(), !c.saysSo) << c.why << ": " << said;
        if (c.saysSo) {
            EXPECT_EQ(said, "ruvello: cannot copy the database to " + target.toStdString() + "\n") << c.why;
        }
        // No temporary copy is left beside it.
        EXPECT_EQ(QDir(userHome.path()).entryList(QDir::Files | QDir::Hidden),
                  c.after.isEmpty() ? QStringList{} : QStringList{QStringLiteral("data.bin")})
            << c.why;
    }
}

// The copy takes the place of an empty user's file only: a file that holds data is kept, also one
// that another program fills, or makes, while the empty one is being replaced.
TEST_F(Startup, TheCopyNeverReplacesAFileThatHoldsData)
{
    testsupport::FixtureDb shipped;
    log.apply();
    const QByteArray shippedBytes = testsupport::readAll(shipped.path());
    auto contentOf = [&](const QString& path) {
        const QByteArray bytes = testsupport::readAll(path);
        return bytes == shippedBytes ? std::string("<the copy>") : bytes.toStdString();
    };
    const struct {
        const char* why;
        QByteArray there;  // the user's file before the copy (empty: a file of 0 bytes)
        QByteArray filled; // written into the user's file as a rename of it begins ("" = none)
        QByteArray made;   // a new user's file made once that rename is done ("" = none)
        QByteArray late;   // written as the copy takes the name, by a program that had the empty file open ("" = none)
        std::string after; // the user's file at the end
        std::string kept;  // the one other file left beside it ("" = none)
    } cases[] = {
        {"an empty file", "", "", "", "", "<the copy>", ""},
        {"a file that holds data", "user data", "", "", "", "user data", ""},
        {"a file of one byte", "x", "", "", "", "x", ""},
        {"an empty file filled as the copy comes", "", "filled", "", "", "filled", ""},
        {"a file made once the empty one went", "", "", "made", "", "made", ""},
        {"both: the filled one is kept aside", "", "filled", "made", "", "made", "filled"},
        {"an empty file written to once the copy took its name", "", "", "", "late", "<the copy>", "late"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        QTemporaryDir userHome;
        const QString target = userHome.filePath(QStringLiteral("data.bin"));
        {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.there);
        }
        QFile openBefore(target);
        ASSERT_TRUE(openBefore.open(QIODevice::Append));
        const RenameRace race(
            target,
            [&] {
                QFile f(target);
                if (!c.filled.isEmpty() && f.open(QIODevice::Append))
                    f.write(c.filled);
            },
            [&] {
                QFile f(target);
                if (!c.made.isEmpty() && f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                    f.write(c.made);
            },
            [&] {
                if (!c.late.isEmpty()) {
                    ASSERT_TRUE(openBefore.write(c.late) == c.late.size() && openBefore.flush());
                }
            });
        testing::internal::CaptureStderr();
        const bool made = mMain::copyDatabase(shipped.path(), target);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(made);
        EXPECT_EQ(contentOf(target), c.after);
        QStringList others = QDir(userHome.path()).entryList(QDir::Files | QDir::Hidden);
        others.removeOne(QStringLiteral("data.bin"));
        if (c.kept.empty()) {
            EXPECT_EQ(others, QStringList{});
            EXPECT_EQ(said, "");
        } else {
            ASSERT_EQ(others.size(), 1);
            EXPECT_EQ(contentOf(userHome.filePath(others[0])), c.kept);
            EXPECT_EQ(said, "ruvello: a database filled meanwhile is kept at " + userHome.filePath(others[0]).toStdString() + "\n");
        }
    }
}

// A file system that cannot rename without replacing: the copy is linked to its name and its
// temporary name removed; one that cannot be removed is said.
TEST_F(Startup, WhereRenamesCannotRefuseToReplaceTheCopyIsLinked)
{
    testsupport::FixtureDb shipped;
    log.apply();
    const QByteArray shippedBytes = testsupport::readAll(shipped.path());
    const struct {
        const char* why;
        bool emptyThere; // else nothing has the name
        bool removable;
    } cases[] = {
        {"no file", false, true},
        {"an empty file", true, true},
        {"no file, and a name that cannot be removed", false, false},
        {"an empty file, and a name that cannot be removed", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        QTemporaryDir userHome;
        const QString target = userHome.filePath(QStringLiteral("data.bin"));
        if (c.emptyThere) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        bool made = false;
        std::string said;
        {
            // The name refused is the copy's temporary one, once linked to the target.
            const LimitsScope limits({.noRenameNoReplace = true, .keepsLinkedNames = !c.removable});
            testing::internal::CaptureStderr();
            made = mMain::copyDatabase(shipped.path(), target);
            said = testing::internal::GetCapturedStderr();
        }
        EXPECT_TRUE(made);
        QStringList others = QDir(userHome.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(testsupport::readAll(target), shippedBytes);
        others.removeOne(QStringLiteral("data.bin"));
        if (c.removable) {
            EXPECT_EQ(others, QStringList{});
            EXPECT_EQ(said, "");
        } else {
            ASSERT_EQ(others.size(), 1);
            EXPECT_EQ(QFileInfo(userHome.filePath(others[0])).size(), shippedBytes.size()); // the copy's second name
            EXPECT_EQ(said, "ruvello: cannot remove the temporary name " + userHome.filePath(others[0]).toStdString() + "\n");
        }
    }
}

// A data folder that cannot be made, or in which nothing can be made, ends the start with one box
// that names it and gives the system's reason; nothing is made anywhere.
TEST_F(Startup, ADataFolderThatCannotBeMadeOrWrittenIsNamedWithTheReason)
{
    testsupport::FixtureDb shipped;
    log.apply();
    const QString notMade = QStringLiteral("Non è possibile creare la cartella del Database:\r\n");
    const QString notWritten = QStringLiteral("Non è possibile scrivere nella cartella del Database:\r\n");
    const struct {
        const char* why;
        bool fileAbove;       // a file where the folder above the data folder would go
        bool dataFolderThere; // the data folder is there already
        const char* readOnly; // the folder, under the user's home, that may not be written ("" = none)
        int error;
        mMain::UserDatabase state;
        const char* said;
    } cases[] = {
        {"a file where a folder above it would go", true, false, "", ENOTDIR, mMain::UserDatabase::FolderNotMade, "cannot make the folder"},
        {"a folder above it that may not be written", false, false, "share", EACCES, mMain::UserDatabase::FolderNotMade,
         "cannot make the folder"},
        {"a data folder that may not be written", false, true, "share/Ruvello", EACCES, mMain::UserDatabase::FolderNotWritable,
         "cannot write into the folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        QTemporaryDir userHome;
        const QString dataAt = userHome.filePath(QStringLiteral("share/Ruvello"));
        if (c.fileAbove) {
            QFile blocker(userHome.filePath(QStringLiteral("share")));
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        } else {
            ASSERT_TRUE(QDir().mkpath(c.dataFolderThere ? dataAt : userHome.filePath(QStringLiteral("share"))));
        }
        // Every name under the home folder: what start-up made there.
        const auto names = [&] { return testsupport::treeOf(userHome.path()).keys(); };
        const QStringList before = names();
        startFrom(shipped.folder(), dataAt);
        installWindows();
        boxes.shown.clear();
        std::optional<testsupport::ReadOnlyFolder> readOnly;
        if (*c.readOnly) {
            readOnly.emplace(userHome.filePath(QString::fromLatin1(c.readOnly)));
            if (!readOnly->held() && ::geteuid() == 0)
                GTEST_SKIP() << "as root, the power to write anywhere could not be set aside";
            ASSERT_TRUE(readOnly->held());
        }
        ASSERT_TRUE(mMain::setDBParams());
        QString reason;
        testing::internal::CaptureStderr();
        EXPECT_EQ(mMain::provideUserDatabase(nullptr, &reason), c.state);
        EXPECT_EQ(reason, QString::fromLocal8Bit(std::strerror(c.error)));
        const mMain::StartResult r = mMain::Main();
        const std::string said = testing::internal::GetCapturedStderr();
        readOnly.reset();
        EXPECT_FALSE(r.running);
        EXPECT_EQ(r.exitStatus, mMain::ExitNoConnection);
        EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("error|")
                                             + (c.state == mMain::UserDatabase::FolderNotMade ? notMade : notWritten) + dataAt
                                             + QStringLiteral("\r\n") + QString::fromLocal8Bit(std::strerror(c.error))});
        // Standard error still has its line, once for each of the two calls.
        const std::string line = "ruvello: " + std::string(c.said) + " " + dataAt.toStdString() + "\n";
        EXPECT_EQ(said, line + line);
        EXPECT_EQ(names(), before);
        EXPECT_TRUE(calls.empty());
        EXPECT_FALSE(gConnection);
        mMain::resetProgramState();
    }
}

// No database in the data folder nor in the program folder: the box names both and says how to
// make one, and nothing is made.
TEST_F(Startup, MissingDatabaseSaysHowToMakeItAndEndsTheProgram)
{
    QTemporaryDir folder;
    startFrom(folder.path());
    installWindows();
    const mMain::StartResult r = mMain::Main();
    EXPECT_FALSE(r.running);
    EXPECT_EQ(r.exitStatus, mMain::ExitNoShippedDatabase);
    const QString path = folder.path() + QStringLiteral("/data.bin");
    EXPECT_EQ(boxes.lines(), QStringList{noDatabaseBox(path, path, kCopyOne)});
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Ruvello VIZU v4.0.0")); // the database holds nothing it needs
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(calls.empty()); // no window was made
    EXPECT_FALSE(gConnection);
}

// A user's data.bin that holds something but no archive, or that cannot be read, gets the
// connection box, as a missing one does, with the reason and what to do: only a file that is no
// database is to be moved aside, and a permission that is missing is named. The file is left
// exactly as it was.
TEST_F(Startup, FileThatHoldsNoArchiveIsRefusedAndLeftAsItWas)
{
    const QString noDatabase = QStringLiteral("Il file non è un Database del programma: spostarlo altrove (ad esempio con mv data.bin "
                                              "data.bin.old nella sua cartella) e riavviare il programma.");
    const QString unreadable = QStringLiteral("Il file non si può leggere: concedere all'utente i permessi di lettura e scrittura.");
    auto programDatabase = [](const QString& path) {
        testsupport::FixtureDb db;
        ASSERT_TRUE(QFile::copy(db.path(), path));
    };
    const struct {
        const char* why;
        std::function<void(const QString& path)> make;
        // While the program starts: the folder that many levels above the file may not be
        // searched, or the file may not be read.
        int closedFolderUp = 0;
        bool closedFile = false;
    } cases[] = {
        {"bytes that are no database", writing(QByteArray(4096, 'x'))},
        // One byte is data already: the file is no empty one to replace.
        {"one byte", writing("x")},
        {"another program's database",
         [](const QString& path) {
             testsupport::FixtureDb db;
             databaseWithoutDraws(db.path(), path);
         }},
        {"a folder", [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); }},
        {"the program's database in a folder that cannot be searched", programDatabase, 1},
        {"the program's database two levels below a folder that cannot be searched", programDatabase, 2},
        {"the program's database that may not be read", programDatabase, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("Ruvello"));
        ASSERT_TRUE(QDir().mkdir(folder));
        const QString path = folder + QStringLiteral("/data.bin");
        c.make(path);
        log.apply();
        const QByteArray bytes = testsupport::readAll(path);
        startFrom(folder);
        installWindows();
        boxes.shown.clear();
        calls.clear();
        {
            // The folder may be read and written, the file written: neither can be opened.
            std::optional<testsupport::FolderPermissions> closed;
            if (c.closedFolderUp > 0)
                closed.emplace(folderUp(path, c.closedFolderUp), kReadWrite);
            if (c.closedFile)
                closed.emplace(path, QFile::WriteOwner | QFile::WriteUser);
            EXPECT_EQ(mMain::Main().exitStatus, mMain::ExitNoConnection);
        }
        const QString why = c.closedFolderUp > 0 ? closedFolderLine(folderUp(path, c.closedFolderUp))
                            : c.closedFile       ? unreadable
                                                 : noDatabase;
        EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("error|") + kNoConnection + QStringLiteral("\r\n") + path
                                             + QStringLiteral("\r\n") + why});
        EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Ruvello VIZU v4.0.0"));
        EXPECT_TRUE(calls.empty());
        EXPECT_FALSE(gConnection);
        EXPECT_EQ(testsupport::readAll(path), bytes);
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{QStringLiteral("data.bin")});
        mMain::resetProgramState();
    }
}

// A program folder's data.bin that is not the program's database, or that cannot be read, is
// never copied: the box says so and how to put a good one in its place, and the next start
// copies the good one.
TEST_F(Startup, ShippedFileThatIsNoDatabaseIsNeverCopied)
{
    testsupport::FixtureDb good;
    log.apply();
    const QByteArray goodBytes = testsupport::readAll(good.path());
    const QString key = mDB::settingsKey();
    const struct {
        const char* why;
        std::function<void(const QString& path)> make;
        bool projectBuild = false; // the program folder is the project's build/bin
        // While the program starts, the folder that many levels above the file may be read and
        // written but not searched.
        int unsearchable = 0;
    } cases[] = {
        {"one byte", writing("x")},
        {"one byte, in the project's build", writing("x"), true},
        {"bytes that are no database", writing(QByteArray(4096, 'x'))},
        {"another program's database", [&](const QString& path) { databaseWithoutDraws(good.path(), path); }},
        {"a folder", [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); }},
        {"the program's database in a folder that cannot be searched",
         [&](const QString& path) { ASSERT_TRUE(QFile::copy(good.path(), path)); }, false, 1},
        {"the program's database two levels below a folder that cannot be searched",
         [&](const QString& path) { ASSERT_TRUE(QFile::copy(good.path(), path)); }, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        QTemporaryDir project, userHome;
        const QString programAt = project.filePath(QStringLiteral("build/bin"));
        ASSERT_TRUE(QDir().mkpath(programAt));
        const QString shipped = programAt + QStringLiteral("/data.bin");
        const QString dataAt = userHome.filePath(QStringLiteral("share/Ruvello")), user = dataAt + QStringLiteral("/data.bin");
        c.make(shipped);
        const QByteArray shippedBytes = testsupport::readAll(shipped);
        startFrom(programAt, dataAt);
        if (c.projectBuild)
            mMain::setProjectFolder(project.path());
        boxes.shown.clear();
        mMain::StartResult r;
        std::string said;
        {
            std::optional<testsupport::FolderPermissions> closed;
            if (c.unsearchable > 0)
                closed.emplace(folderUp(shipped, c.unsearchable), kReadWrite);
            testing::internal::CaptureStderr();
            r = mMain::Main();
            said = testing::internal::GetCapturedStderr();
        }
        EXPECT_EQ(r.exitStatus, mMain::ExitNoShippedDatabase);
        // Only a file that is no database is to be replaced; a folder that cannot be entered is named.
        const QString howToReplace = c.projectBuild
                                         ? QStringLiteral("Spostarlo altrove ed eseguire ./run.sh nella cartella del progetto:\r\n") + project.path()
                                         : QStringLiteral("Sostituirlo con un data.bin, ad esempio quello che ./run.sh crea in:\r\n"
                                                          RUVELLO_SOURCE_DIR "/build/bin");
        const QString why = c.unsearchable > 0 ? QStringLiteral("Il file da cui copiarlo non si può usare:\r\n") + shipped + QStringLiteral("\r\n")
                                                 + closedFolderLine(folderUp(shipped, c.unsearchable))
                                           : QStringLiteral("Il file da cui copiarlo non è un Database del programma:\r\n") + shipped
                                                 + QStringLiteral("\r\n") + howToReplace;
        EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("error|") + kNoConnection + QStringLiteral("\r\n") + user
                                             + QStringLiteral("\r\n") + why});
        EXPECT_EQ(said, std::string(c.unsearchable > 0 ? "ruvello: cannot read the database to copy at " : "ruvello: no database to copy at ")
                            + shipped.toStdString() + "\n");
        EXPECT_FALSE(QFileInfo::exists(userHome.filePath(QStringLiteral("share")))); // nothing made for the user
        EXPECT_EQ(testsupport::readAll(shipped), shippedBytes);

        // A good database put in its place is copied at the next start.
        ASSERT_TRUE(QFileInfo(shipped).isDir() ? QDir(shipped).removeRecursively() : QFile::remove(shipped));
        ASSERT_TRUE(QFile::copy(good.path(), shipped));
        SysParam = SysParamRecord{};
        EXPECT_EQ(mMain::Main().exitStatus, mMain::ExitNoMainWindow);
        EXPECT_EQ(testsupport::readAll(user), goodBytes);
        mMain::resetProgramState();
        mDB::setSettingsKey(key);
        log.apply();
    }
}

// A file of 0 bytes holds no data, so it counts as missing: an empty user's database is replaced
// by the shipped one; a missing or empty shipped database is never copied, and nothing is
// written. The box says how to make it: with ./run.sh in the project when the program is its
// build, else by copying one into the program folder.
TEST_F(Startup, AnEmptyDatabaseFileCountsAsMissing)
{
    testsupport::FixtureDb good;
    log.apply();
    const QByteArray goodBytes = testsupport::readAll(good.path());
    const QString key = mDB::settingsKey();
    accept = false;
    enum class Shipped { Good, Empty, Missing };
    const struct {
        const char* why;
        bool userEmpty;  // else the user has no database
        Shipped shipped;
        bool oneFolder;    // the program and the user's data share a folder (and the empty file)
        bool projectBuild; // the program folder is the project's build/bin
    } cases[] = {
        {"an empty user's database and a good shipped one", true, Shipped::Good, false, false},
        {"both empty", true, Shipped::Empty, false, false},
        {"both empty, in one folder", true, Shipped::Empty, true, false},
        {"no user's database and an empty shipped one", false, Shipped::Empty, false, false},
        {"an empty user's database and none shipped", true, Shipped::Missing, false, false},
        {"no database at all", false, Shipped::Missing, false, false},
        {"no database at all, in the project's build", false, Shipped::Missing, false, true},
        {"both empty, in the project's build", true, Shipped::Empty, false, true},
    };
    auto makeEmpty = [](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        QTemporaryDir project, userHome;
        QString programAt = good.folder();
        if (c.projectBuild) {
            programAt = project.filePath(QStringLiteral("build/bin"));
            ASSERT_TRUE(QDir().mkpath(programAt));
            mMain::setProjectFolder(project.path());
        } else if (c.shipped != Shipped::Good) {
            programAt = project.path();
        }
        const QString dataAt = c.oneFolder ? programAt : userHome.path();
        const QString shipped = programAt + QStringLiteral("/data.bin"), user = dataAt + QStringLiteral("/data.bin");
        if (c.shipped == Shipped::Empty)
            makeEmpty(shipped);
        if (c.userEmpty)
            makeEmpty(user);
        startFrom(programAt, dataAt);
        installWindows();
        boxes.shown.clear();
        calls.clear();
        const mMain::StartResult r = mMain::Main();
        if (c.shipped == Shipped::Good) {
            // The notice is declined, so nothing is written to the copy.
            EXPECT_EQ(r.exitStatus, mMain::ExitNoticeDeclined);
            EXPECT_EQ(calls, (std::vector<std::string>{"load", "notice:Ruvello VIZU v4.0.0", "discard"}));
            EXPECT_EQ(boxes.count(), 0u);
            EXPECT_EQ(testsupport::readAll(user), goodBytes);
        } else {
            EXPECT_EQ(r.exitStatus, mMain::ExitNoShippedDatabase);
            // The box names the program that misses its database, wherever it was built.
            const QString howToMake = c.projectBuild
                                          ? QStringLiteral("Per crearlo eseguire ./run.sh nella cartella del progetto:\r\n") + project.path()
                                          : kCopyOne;
            EXPECT_EQ(boxes.lines(), QStringList{noDatabaseBox(user, shipped, howToMake)});
            EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Ruvello VIZU v4.0.0"));
            EXPECT_TRUE(calls.empty());
            EXPECT_FALSE(gConnection);
            EXPECT_EQ(QFileInfo::exists(shipped), c.shipped == Shipped::Empty || c.oneFolder);
            EXPECT_EQ(QFileInfo(shipped).size(), 0);
            EXPECT_EQ(QFileInfo(user).size(), 0);
        }
        EXPECT_EQ(QDir(dataAt).entryList(QDir::Files | QDir::Hidden),
                  c.userEmpty || c.shipped == Shipped::Good ? QStringList{QStringLiteral("data.bin")} : QStringList{});
        mMain::resetProgramState();
        mDB::setSettingsKey(key);
        log.apply();
    }
}

TEST_F(Startup, FirstStartAsksForConsentStoresItAndShowsTheMainWindow)
{
    testsupport::FixtureDb db;
    log.apply();
    startFrom(db.folder());
    installWindows();
    rt::FixedClock clock(QDateTime(QDate(2025, 3, 5), QTime(9, 7, 3)));
    const mMain::StartResult r = mMain::Main();
    EXPECT_TRUE(r.running);
    EXPECT_EQ(calls, (std::vector<std::string>{"load", "notice:Ruvello VIZU v4.0.0", "splash", "show"}));
    EXPECT_EQ(SysParam.versionText, QStringLiteral("v4.0.0"));
    EXPECT_EQ(mFunctions::applicationTitle(), QStringLiteral("Ruvello VIZU v4.0.0"));
    EXPECT_EQ(storedConsent(), QStringLiteral("CONSENSE=1#DATE=05_03_2025_09_07_03"));
    EXPECT_TRUE(mPrecarica::gRuoteIndexExists());
    EXPECT_EQ(boxes.count(), 0u);

    // The next start finds the consent and skips the notice.
    calls.clear();
    SysParam = SysParamRecord{};
    mPrecarica::resetWheelTable();
    EXPECT_TRUE(mMain::Main().running);
    EXPECT_EQ(calls, (std::vector<std::string>{"load", "splash", "show"}));
}

TEST_F(Startup, DeclinedNoticeEndsTheProgramWithoutShowingTheMainWindow)
{
    testsupport::FixtureDb db;
    log.apply();
    startFrom(db.folder());
    installWindows();
    accept = false;
    const mMain::StartResult r = mMain::Main();
    EXPECT_FALSE(r.running);
    EXPECT_EQ(r.exitStatus, mMain::ExitNoticeDeclined);
    EXPECT_EQ(calls, (std::vector<std::string>{"load", "notice:Ruvello VIZU v4.0.0", "discard"}));
    EXPECT_EQ(storedConsent(), QString());
}

TEST_F(Startup, ConsentThatCannotBeStoredStillLetsTheProgramStart)
{
    testsupport::FixtureDb db("DELETE FROM tCfg WHERE chiave='POLICY';");
    log.apply();
    startFrom(db.folder());
    installWindows();
    EXPECT_TRUE(mMain::Main().running);
    EXPECT_EQ(calls.back(), "show");
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_TRUE(errLog().contains(QStringLiteral("mDB.SetConfigValue(): chiave=POLICY, sezione=consense\r\n")));
}

TEST_F(Startup, MainWindowLoadThatEndsTheProgram)
{
    testsupport::FixtureDb db;
    startFrom(db.folder());
    mMain::StartupWindows w;
    w.loadMainWindow = [this] {
        calls.push_back("load");
        return false;
    };
    w.showMainWindow = [this] { calls.push_back("show"); };
    w.discardMainWindow = [this] { calls.push_back("discard"); };
    mMain::setStartupWindows(w);
    EXPECT_EQ(mMain::Main().exitStatus, mMain::ExitEndedByMainWindow);
    EXPECT_EQ(calls, (std::vector<std::string>{"load", "discard"}));
}

TEST_F(Startup, WithoutAMainWindowStartUpStopsAfterTheSettings)
{
    testsupport::FixtureDb db;
    startFrom(db.folder());
    const mMain::StartResult r = mMain::Main();
    EXPECT_FALSE(r.running);
    EXPECT_EQ(r.exitStatus, mMain::ExitNoMainWindow);
    EXPECT_EQ(mFunctions::applicationTitle(), QStringLiteral("Ruvello VIZU v4.0.0"));
    EXPECT_TRUE(mPrecarica::gRuoteIndexExists());
}

// A database made before the archive kept its change counter gets it as start-up opens it; a
// counter that lost its row (a damaged file, one edited by hand) gets the row back.
TEST_F(Startup, ADatabaseWithoutTheArchiveCounterGetsItAtStart)
{
    const struct {
        const char* what;
        const char* sql;
    } cases[] = {
        {"without the counter", "DROP TRIGGER archiveChangesOnInsert; DROP TRIGGER archiveChangesOnUpdate;"
                                "DROP TRIGGER archiveChangesOnDelete; DROP TABLE archiveChanges;"},
        {"the counter's row deleted", "DELETE FROM archiveChanges;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::FixtureDb db(c.sql);
        startFrom(db.folder());
        mMain::Main();
        ASSERT_TRUE(gConnection);
        const ado::RecordsetPtr rs = gConnection->rsGetSQL(
            QStringLiteral("SELECT (SELECT count(*) FROM sqlite_master WHERE name LIKE 'archiveChanges%'), "
                           "(SELECT count(*) FROM archiveChanges)"));
        ASSERT_TRUE(rs);
        EXPECT_EQ(rs->value(0).toInt(), 4);
        EXPECT_EQ(rs->value(1).toInt(), 1);
        mMain::resetProgramState();
    }
}

TEST_F(Startup, RunReturnsWhenTheMainWindowClosesAndReleasesTheConnector)
{
    testsupport::FixtureDb db;
    startFrom(db.folder());
    SysParam.consense = true;
    mMain::StartupWindows w;
    w.showNotice = [] { return true; };
    w.showMainWindow = [] { QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); }); };
    mMain::setStartupWindows(w);
    EXPECT_EQ(mMain::Run(), 0);
    EXPECT_FALSE(gConnection);
}

// Without a display the program says so on one line and ends with a status of its own, where the
// windowing system would abort it: with no platform named, with a list of platforms that all
// need one, and with the display variables set but empty.
TEST(StartupWithoutDisplay, TheProgramSaysSoAndEnds)
{
    const struct {
        const char* why;
        const char *platform, *display; // nullptr: not set
    } cases[] = {
        {"nothing named", nullptr, nullptr},
        {"a list of platforms", "wayland;xcb", nullptr},
        {"empty display variables", nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        QTemporaryDir runtime, dataHome; // no Wayland socket in the first
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE"})
            env.remove(QString::fromLatin1(name));
        if (c.platform)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(c.platform));
        if (c.display) {
            env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(c.display));
            env.insert(QStringLiteral("WAYLAND_DISPLAY"), QString::fromLatin1(c.display));
        }
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("RUVELLO_DATA_HOME"), dataHome.path());
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(RUVELLO_BIN_DIR "/ruvello"), {});
        ASSERT_TRUE(program.waitForStarted()) << program.errorString().toStdString();
        ASSERT_TRUE(program.waitForFinished(-1));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit); // no abort
        EXPECT_EQ(program.exitCode(), mMain::ExitNoDisplay);
        EXPECT_EQ(program.readAllStandardError().toStdString(),
                  "ruvello: there is no display to show the windows on (DISPLAY and WAYLAND_DISPLAY are not set or empty); on a "
                  "machine without one, start it in a virtual display: xvfb-run ./run.sh\n");
        EXPECT_EQ(program.readAllStandardOutput(), QByteArray());
        EXPECT_EQ(QDir(dataHome.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{}); // nothing touched
    }
}

// Only where the windowing system cannot start is the display missing: a platform that needs
// none among those listed, a display named anywhere, or a Wayland session or socket lets it try.
TEST(StartupWithoutDisplay, OnlyAnX11OrWaylandStartWithNoDisplayNamedLacksOne)
{
    QTemporaryDir runtime, withSocket;
    {
        QFile socket(withSocket.filePath(QStringLiteral("wayland-0"))); // stands for the socket: only its name is looked at
        ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
    }
    const QByteArray unset; // a null value removes the variable
    const struct {
        const char* why;
        QByteArray platform, display, wayland, session;
        bool socket; // a Wayland socket at its default place
        std::vector<const char*> args;
        bool missing;
        QByteArray passedSocket = {}; // WAYLAND_SOCKET: a Wayland connection handed to the program
    } cases[] = {
        {"nothing named", unset, unset, unset, unset, false, {}, true},
        {"the X11 platform named", "xcb", unset, unset, unset, false, {}, true},
        {"the X11 platform with options", "xcb:foo", unset, unset, unset, false, {}, true},
        {"the X11 platform in capitals", "XCB", unset, unset, unset, false, {}, true},
        {"empty names", "", "", "", "", false, {}, true},
        {"an X11 session without a display", unset, unset, unset, "x11", false, {}, true},
        {"the tests' platform", "offscreen", unset, unset, unset, false, {}, false},
        {"Wayland named", "wayland", unset, unset, unset, false, {}, true},
        {"Wayland, then X11", "wayland;xcb", unset, unset, unset, false, {}, true},
        {"X11 with options, then Wayland's EGL", "xcb:foo=1;wayland-egl;", unset, unset, unset, false, {}, true},
        {"an empty list", ";", unset, unset, unset, false, {}, true},
        {"Wayland, then the tests' platform", "wayland;offscreen", unset, unset, unset, false, {}, false},
        {"the tests' platform, then X11", "offscreen;xcb", unset, unset, unset, false, {}, false},
        {"Wayland, then X11, with an X11 display", "wayland;xcb", ":0", unset, unset, false, {}, false},
        {"an X11 display", unset, ":0", unset, unset, false, {}, false},
        {"a Wayland display", unset, unset, "wayland-1", unset, false, {}, false},
        {"a Wayland session", unset, unset, unset, "wayland", false, {}, false},
        {"a Wayland socket", unset, unset, unset, unset, true, {}, false},
        {"a platform argument", unset, unset, unset, unset, false, {"-platform", "offscreen"}, false},
        {"a platform argument, long", unset, unset, unset, unset, false, {"--platform", "offscreen"}, false},
        {"a display argument", unset, unset, unset, unset, false, {"-display", ":1"}, false},
        {"a display argument, long", unset, unset, unset, unset, false, {"--display", ":1"}, false},
        {"a Wayland socket passed", "wayland", unset, unset, unset, false, {}, false, "3"},
        {"another argument", unset, unset, unset, unset, false, {"-style", "fusion"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        testsupport::EnvScope platform("QT_QPA_PLATFORM", c.platform), display("DISPLAY", c.display),
            wayland("WAYLAND_DISPLAY", c.wayland), session("XDG_SESSION_TYPE", c.session), passed("WAYLAND_SOCKET", c.passedSocket),
            runtimeDir("XDG_RUNTIME_DIR", QFile::encodeName(c.socket ? withSocket.path() : runtime.path()));
        std::vector<const char*> argv{"ruvello"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(mMain::displayMissing(int(argv.size()), argv.data()), c.missing);
    }
}

TEST_F(Startup, StoricoDateRangeOfTheShippedArchive)
{
    auto db = testsupport::FixtureDb::copyOfArchive();
    useDb(*db);
    Variant first(QStringLiteral("unset")), last(QStringLiteral("unset"));
    mMain::GetStoricoDateRange(first, last);
    EXPECT_EQ(first.toText(), QStringLiteral("07/01/1939"));
    EXPECT_EQ(last.toText(), QStringLiteral("30/12/2025"));
}

TEST_F(Startup, StoricoDateRangeOfAnEmptyArchiveAndOfAFailingQuery)
{
    {
        testsupport::FixtureDb db;
        useDb(db);
        Variant first(QStringLiteral("unset")), last(QStringLiteral("unset"));
        mMain::GetStoricoDateRange(first, last);
        EXPECT_TRUE(first.isText());
        EXPECT_EQ(first.toText(), QString());
        EXPECT_EQ(last.toText(), QString());
        gConnection.reset();
    }
    {
        testsupport::FixtureDb db("DROP TABLE storico;");
        useDb(db);
        Variant first(QStringLiteral("unset")), last(QStringLiteral("unset"));
        mMain::GetStoricoDateRange(first, last);
        EXPECT_EQ(first.toText(), QStringLiteral("unset"));
        EXPECT_EQ(last.toText(), QStringLiteral("unset"));
    }
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(Startup, StoricoDateRangeOfTheSmallFixture)
{
    testsupport::FixtureDb db(testsupport::fixtureSql(QStringLiteral("f1.sql")));
    useDb(db);
    Variant first, last;
    mMain::GetStoricoDateRange(first, last);
    EXPECT_EQ(first.toText(), QStringLiteral("31/12/2019"));
    EXPECT_EQ(last.toText(), QStringLiteral("02/01/2021"));
}

} // namespace
