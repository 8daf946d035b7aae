// This build installed (cmake --install) as a user would: the program starts from the install
// alone, its menu entry starts it from any prefix, and the uninstall target removes the install
// and nothing else. No test needs root: each installs into a temporary prefix.
#include "TestSupport.h"
#include "connector/cConnectionDB.h"
#include "core/mMain.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>
#include <algorithm>
#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kBuild = QStringLiteral(RUVELLO_BUILD_DIR);
const QString kEntry = QStringLiteral("share/applications/it.ruvello.Ruvello.desktop");
const QString kUserDb = QStringLiteral(".local/share/Ruvello/data.bin");

struct Ran {
    int code = -1;
    QString output; // standard output and error
};

// `inChild` runs in the child before it runs `program` (a umask, root's override set aside).
Ran run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
        const std::function<void()>& inChild = {}, const QString& workingDirectory = {})
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(workingDirectory);
    if (inChild)
        p.setChildProcessModifier(inChild);
    p.start(program, arguments);
    if (!p.waitForFinished(600000))
        return {-1, p.errorString()};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAll())};
}

Ran installInto(const QString& prefix, const std::function<void()>& inChild = {},
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    return run(QStringLiteral(RUVELLO_CMAKE), {QStringLiteral("--install"), kBuild, QStringLiteral("--prefix"), prefix}, env, inChild);
}

Ran uninstall(const std::function<void()>& inChild = {}, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    return run(QStringLiteral(RUVELLO_CMAKE), {QStringLiteral("--build"), kBuild, QStringLiteral("--target"), QStringLiteral("uninstall")}, env,
               inChild);
}

// The build folder's record of this user's installs, and the one of another user (root's, for a
// user), as the uninstall names them.
QString recordOf(uint uid)
{
    return kBuild + QStringLiteral("/install_record-%1.txt").arg(uid);
}
const QString kRecord = recordOf(::getuid());
const QString kOthersRecord = recordOf(::getuid() + 1);
const QString kManifest = kBuild + QStringLiteral("/install_manifest.txt");
// The one record an earlier Ruvello kept for every user.
const QString kEarlierRecord = kBuild + QStringLiteral("/install_record.txt");

// The build folder's records and CMake's manifest, as the developer's own installs left them,
// whatever the tests install and remove meanwhile.
class KeepInstallRecord {
public:
    KeepInstallRecord()
    {
        for (const QString& path : {kRecord, kOthersRecord, kManifest, kEarlierRecord}) {
            if (QFileInfo::exists(path))
                m_saved.insert(path, testsupport::readAll(path));
            QFile::remove(path);
        }
    }
    ~KeepInstallRecord()
    {
        for (const QString& path : {kRecord, kOthersRecord, kManifest, kEarlierRecord}) {
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            QFile::remove(path);
            QFile f(path);
            if (m_saved.contains(path) && f.open(QIODevice::WriteOnly))
                f.write(m_saved.value(path));
        }
    }

private:
    QMap<QString, QByteArray> m_saved;
};

void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(text);
}

// A new user whose folders all lie in `home`, on the offscreen platform, with only the system's
// folders on PATH: no install's bin is found there.
QProcessEnvironment userEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LD_LIBRARY_PATH", "RUVELLO_DATA_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// Waits until `done` holds, at most a minute, while `alive` does.
bool waitFor(const std::function<bool()>& done, const std::function<bool()>& alive)
{
    for (int i = 0; i < 600 && alive(); ++i) {
        if (done())
            return true;
        QThread::msleep(100);
    }
    return done();
}

// The processes running the program at `program`.
QList<qint64> processesOf(const QString& program)
{
    QList<qint64> found;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs))
        if (pid.toLongLong() > 0 && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == program)
            found << pid.toLongLong();
    return found;
}

// The record an earlier Ruvello kept in the build folder for every user, of absolute paths, in place
// of this user's record of the install at `prefix`: what it names is that install.
QByteArray recordAsEarlier(const QString& prefix)
{
    QByteArray earlier;
    for (const QString& name : testsupport::treeOf(prefix).keys())
        earlier += (QFileInfo(prefix + u'/' + name).isDir() ? "D " : "F ") + (prefix + u'/' + name).toUtf8() + '\n';
    QFile::remove(kRecord);
    writeFile(kEarlierRecord, earlier);
    return earlier;
}
} // namespace

// `cmake --install` into a prefix, the prefix then moved elsewhere: the program starts from there
// with none of the build tree, copies the installed database as the user's, writes its logs into
// the user's state folder and nothing into its install.
TEST(InstalledProgram, StartsFromAMovedInstallWithoutTheBuildTree)
{
    KeepInstallRecord record;
    QTemporaryDir root;
    const QString first = root.filePath(QStringLiteral("first")), prefix = root.filePath(QStringLiteral("moved"));
    const Ran install = installInto(first);
    ASSERT_EQ(install.code, 0) << install.output.toStdString();

    // The menu entry names the installed program and its installed icon, in every size installed.
    EXPECT_EQ(testsupport::desktopEntryValue(first + u'/' + kEntry, QStringLiteral("Exec")), first + QStringLiteral("/bin/ruvello"));
    EXPECT_TRUE(QFileInfo(first + QStringLiteral("/bin/ruvello")).isExecutable());
    const QString icon = testsupport::desktopEntryValue(first + u'/' + kEntry, QStringLiteral("Icon"));
    const QDir icons(first + QStringLiteral("/share/icons/hicolor"));
    EXPECT_EQ(icons.entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("128x128"), QStringLiteral("256x256"), QStringLiteral("48x48"), QStringLiteral("scalable")}));
    for (const QString& size : icons.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        EXPECT_EQ(QDir(icons.filePath(size + QStringLiteral("/apps"))).entryList(QDir::Files),
                  QStringList{icon + (size == QStringLiteral("scalable") ? QStringLiteral(".svg") : QStringLiteral(".png"))})
            << size.toStdString();
    for (const QString& file : {QStringLiteral("ruvello/data.bin"), QStringLiteral("ruvello/help/index.htm"),
                                QStringLiteral("metainfo/it.ruvello.Ruvello.metainfo.xml")})
        EXPECT_TRUE(QFileInfo(first + QStringLiteral("/share/") + file).isFile()) << file.toStdString();

    ASSERT_TRUE(QDir().rename(first, prefix));
    const QMap<QString, QByteArray> installed = testsupport::treeOf(prefix);
    const QString program = prefix + QStringLiteral("/bin/ruvello");

    QTemporaryDir home;
    QProcess started;
    started.setProcessEnvironment(userEnvironment(home.path()));
    started.setWorkingDirectory(home.path());
    started.start(program, {});
    ASSERT_TRUE(started.waitForStarted()) << started.errorString().toStdString();

    // Up once it copied the user's database and waits on its first window, the notice.
    const QString userDb = home.filePath(kUserDb);
    const QByteArray shipped = installed.value(QStringLiteral("share/ruvello/data.bin"));
    const auto running = [&started] { return started.state() == QProcess::Running; };
    EXPECT_TRUE(waitFor([&] { return testsupport::readAll(userDb) == shipped; }, running));
    started.waitForFinished(1000);
    ASSERT_EQ(started.state(), QProcess::Running) << started.readAllStandardError().toStdString();

    // Its libraries are the install's; nothing of the build or source tree is open.
    const QString maps = QString::fromUtf8(testsupport::readAll(QStringLiteral("/proc/%1/maps").arg(started.processId())));
    EXPECT_TRUE(maps.contains(program));
    for (const char* library : {"/libvimbrel.so", "/libtessaro.so"}) {
        const int at = maps.indexOf(QString::fromLatin1(library));
        ASSERT_GE(at, 0) << library;
        EXPECT_TRUE(maps.mid(maps.lastIndexOf(u' ', at) + 1).startsWith(prefix + u'/')) << library;
    }
    EXPECT_FALSE(maps.contains(kBuild + u'/')) << maps.toStdString();
    EXPECT_FALSE(maps.contains(QStringLiteral(RUVELLO_SOURCE_DIR "/")));
    started.kill();
    started.waitForFinished();
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral(".local/state/Ruvello/Err.log")))); // nothing went wrong

    // A user's database whose wheel table is damaged: the start logs it, into the user's state folder.
    cConnectionDB cn;
    cn.setConnectionString(testsupport::connectionStringFor(userDb));
    ASSERT_TRUE(cn.connectionOpen());
    ASSERT_TRUE(cn.Execute(QStringLiteral("UPDATE ruote SET enumeratore=13 WHERE enumeratore=11")));
    cn.connectionClose();
    QProcess damaged;
    damaged.setProcessEnvironment(userEnvironment(home.path()));
    damaged.start(program, {});
    ASSERT_TRUE(damaged.waitForStarted()) << damaged.errorString().toStdString();
    const QString errLog = home.filePath(QStringLiteral(".local/state/Ruvello/Err.log"));
    EXPECT_TRUE(waitFor([&] { return testsupport::readAll(errLog).contains("mPrecarica.PreloadRuoteAlias()"); },
                        [&damaged] { return damaged.state() == QProcess::Running; }))
        << testsupport::readAll(errLog).toStdString();
    damaged.kill();
    damaged.waitForFinished();

    // Without a display, it says how to start it in a virtual display: by its name, as an install
    // has no run.sh.
    QProcessEnvironment noDisplay = userEnvironment(home.path());
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE"})
        noDisplay.remove(QString::fromLatin1(name));
    QTemporaryDir runtime; // no Wayland socket
    noDisplay.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    const Ran headless = run(program, {}, noDisplay);
    EXPECT_EQ(headless.code, mMain::ExitNoDisplay);
    EXPECT_EQ(headless.output.toStdString(), "ruvello: there is no display to show the windows on (DISPLAY and WAYLAND_DISPLAY are not "
                                             "set or empty); on a machine without one, start it in a virtual display: xvfb-run ruvello\n");

    EXPECT_EQ(testsupport::treeOf(prefix), installed);
}

// The installed menu entry starts the program of its own install, as a desktop starts it, also
// where the install's bin is not on PATH and the prefix holds what an entry must quote.
TEST(InstalledProgram, TheMenuEntryStartsTheProgramOfItsInstall)
{
    KeepInstallRecord record;
    for (const QString& name : {QStringLiteral(".local"), QStringLiteral("Programmi d'Anna \"2\" $HOME (a)")}) {
        SCOPED_TRACE(name.toStdString());
        QTemporaryDir root, home;
        const QString prefix = root.filePath(name);
        const Ran install = installInto(prefix);
        ASSERT_EQ(install.code, 0) << install.output.toStdString();
        const QString entry = prefix + u'/' + kEntry;

        const Ran valid = run(QStringLiteral(RUVELLO_DESKTOP_FILE_VALIDATE), {entry});
        EXPECT_EQ(valid.code, 0);
        EXPECT_EQ(valid.output, QString());
        // The program outlives the launcher: its output goes to a file, not to a pipe that closes.
        const QString output = root.filePath(QStringLiteral("launch.log"));
        QProcess launcher;
        launcher.setProcessEnvironment(userEnvironment(home.path()));
        launcher.setProcessChannelMode(QProcess::MergedChannels);
        launcher.setStandardOutputFile(output);
        launcher.start(QStringLiteral(RUVELLO_GIO), {QStringLiteral("launch"), entry});
        ASSERT_TRUE(launcher.waitForFinished(60000));
        EXPECT_EQ(launcher.exitCode(), 0) << testsupport::readAll(output).toStdString();

        // The program of this install, started by the entry, copies the user's database.
        const QString program = prefix + QStringLiteral("/bin/ruvello");
        EXPECT_TRUE(waitFor([&] { return QFileInfo(home.filePath(kUserDb)).size() > 0; }, [] { return true; }))
            << testsupport::readAll(output).toStdString();
        const QList<qint64> started = processesOf(program);
        EXPECT_EQ(started.size(), 1);
        for (const qint64 pid : started)
            ::kill(pid_t(pid), SIGKILL);
    }
}

// The uninstall target removes what this build folder's install put in place, its folders too,
// and nothing else: not another program's files in the folders they share or put later into a
// folder the install made, not the files of the package that cpack made in the same build folder,
// nor what CMake's manifest lists after cpack.
TEST(InstalledProgram, UninstallRemovesTheInstallAndNothingElse)
{
    KeepInstallRecord record;
    QTemporaryDir root;
    const QString prefix = root.filePath(QStringLiteral("usr"));
    // Another program's files in the folders the two share; one shared folder is empty.
    for (const QString& file : {QStringLiteral("bin/altro"), QStringLiteral("share/applications/altro.desktop"),
                                QStringLiteral("share/icons/hicolor/48x48/apps/altro.png")})
        writeFile(prefix + u'/' + file, file.toUtf8());
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/share/metainfo")));
    QMap<QString, QByteArray> before = testsupport::treeOf(prefix);

    Ran ran = installInto(prefix);
    ASSERT_EQ(ran.code, 0) << ran.output.toStdString();
    ASSERT_TRUE(QFileInfo(prefix + QStringLiteral("/bin/ruvello")).isFile());
    // Another program's icon, put later into a folder the install made.
    const QString laterIcon = QStringLiteral("share/icons/hicolor/scalable/apps/altro.svg");
    ASSERT_FALSE(before.contains(QStringLiteral("share/icons/hicolor/scalable")));
    writeFile(prefix + u'/' + laterIcon, "<svg/>");
    before.insert(QStringLiteral("share/icons/hicolor/scalable"), {});
    before.insert(QStringLiteral("share/icons/hicolor/scalable/apps"), {});
    before.insert(laterIcon, "<svg/>");

    // The package, made after the install, rewrites install_manifest.txt with its own files.
    const QString packages = root.filePath(QStringLiteral("packages"));
    ran = run(QStringLiteral(RUVELLO_CPACK),
              {QStringLiteral("--config"), kBuild + QStringLiteral("/CPackConfig.cmake"), QStringLiteral("-G"), QStringLiteral("DEB"),
               QStringLiteral("-B"), packages});
    ASSERT_EQ(ran.code, 0) << ran.output.toStdString();
    const QMap<QString, QByteArray> package = testsupport::treeOf(packages);
    const auto staged = std::find_if(package.keyBegin(), package.keyEnd(), [](const QString& f) { return f.endsWith(QStringLiteral("/usr/bin/ruvello")); });
    ASSERT_NE(staged, package.keyEnd());
    const QString stage = packages + u'/' + staged->chopped(int(qstrlen("/usr/bin/ruvello")));
    // The package's menu entry starts the program where the package puts it.
    EXPECT_EQ(testsupport::desktopEntryValue(stage + QStringLiteral("/usr/") + kEntry, QStringLiteral("Exec")), QStringLiteral("/usr/bin/ruvello"));
    // The manifest's paths lie under /usr, which the test may not write: it is pointed at the
    // package's staged files, which stand for them.
    QByteArray manifest;
    for (const QByteArray& line : testsupport::readAll(kManifest).split('\n'))
        if (!line.isEmpty())
            manifest += stage.toUtf8() + line + '\n';
    ASSERT_TRUE(manifest.contains("/usr/bin/ruvello"));
    writeFile(kManifest, manifest);

    ran = uninstall();
    ASSERT_EQ(ran.code, 0) << ran.output.toStdString();
    EXPECT_EQ(testsupport::treeOf(prefix), before);
    EXPECT_EQ(testsupport::treeOf(packages), package);

    // Removed once: a second removal has nothing to do.
    ran = uninstall();
    EXPECT_EQ(ran.code, 0) << ran.output.toStdString();
    EXPECT_TRUE(ran.output.contains(QStringLiteral("Nothing to remove"))) << ran.output.toStdString();
}

// A prefix may hold any character a file name may hold but a line break: installs into three such
// prefixes from one build folder are removed by one uninstall, whole, and the user's files named
// as the prefixes cut where a list cuts them stay. A line break is refused before anything is copied.
TEST(InstalledProgram, OddPrefixesAreRemovedWholeAndNothingElse)
{
    KeepInstallRecord record;
    QTemporaryDir root;
    const QStringList names{QStringLiteral("semi;colon"), QStringLiteral("br[ack;et"),
                            QStringLiteral("]Programmi \"d'Anna\" {} = $HOME;è à %")};
    for (const QString& name : names)
        writeFile(root.filePath(name.section(u';', 0, 0)), "dell'utente");
    const QMap<QString, QByteArray> before = testsupport::treeOf(root.path());

    for (const QString& name : names) {
        const Ran ran = installInto(root.filePath(name));
        ASSERT_EQ(ran.code, 0) << ran.output.toStdString();
        EXPECT_TRUE(QFileInfo(root.filePath(name + QStringLiteral("/bin/ruvello"))).isExecutable()) << name.toStdString();
    }
    Ran ran = uninstall();
    EXPECT_EQ(ran.code, 0) << ran.output.toStdString();
    EXPECT_EQ(testsupport::treeOf(root.path()), before);
    ran = uninstall();
    EXPECT_TRUE(ran.output.contains(QStringLiteral("Nothing to remove"))) << ran.output.toStdString();

    ran = installInto(root.filePath(QStringLiteral("a capo\nbin")));
    EXPECT_NE(ran.code, 0);
    EXPECT_TRUE(ran.output.contains(QStringLiteral("Nothing was installed: the prefix (or DESTDIR) holds a line break"))) << ran.output.toStdString();
    EXPECT_EQ(testsupport::treeOf(root.path()), before);
    EXPECT_FALSE(QFileInfo::exists(kRecord));
}

// Root's install and a user's from one build folder: each user's uninstall removes that user's
// install alone. The other user is played by a record under another user's number and, as root's
// files are to a user, a record and a manifest this process may not write (root's power to
// override permissions set aside). Root installed under umask 077, so its manifest is readable to
// a user only where root's umask was the usual one: either way it stops the user's install, and
// cpack's, before it copies anything.
TEST(InstalledProgram, EachOwnerRemovesItsOwnInstall)
{
    KeepInstallRecord record;
    QTemporaryDir root;
    const QString others = root.filePath(QStringLiteral("usr/local")), mine = root.filePath(QStringLiteral("home/.local"));
    Ran ran = installInto(others, [] { ::umask(077); });
    ASSERT_EQ(ran.code, 0) << ran.output.toStdString();
    const QMap<QString, QByteArray> installedByOther = testsupport::treeOf(root.path());
    ASSERT_TRUE(QFile::rename(kRecord, kOthersRecord));
    const QByteArray othersRecord = testsupport::readAll(kOthersRecord);
    ASSERT_TRUE(QFile::setPermissions(kOthersRecord, {}));

    // Nothing of this user's to remove, nothing of the other's removed.
    ran = uninstall(testsupport::setOverrideAsideForChild);
    EXPECT_EQ(ran.code, 0) << ran.output.toStdString();
    EXPECT_TRUE(ran.output.contains(QStringLiteral("Nothing to remove"))) << ran.output.toStdString();
    // The other's manifest stops this user's install before it copies anything, and it says what to do.
    const struct {
        const char* umask;
        QFile::Permissions manifest; // as the user meets it
    } cases[] = {{"022", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther}, {"077", {}}};
    const QString packages = root.filePath(QStringLiteral("packages"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.umask);
        ASSERT_TRUE(QFile::setPermissions(kManifest, c.manifest));
        ran = installInto(mine, testsupport::setOverrideAsideForChild);
        EXPECT_NE(ran.code, 0);
        // (CMake wraps an error's lines.)
        EXPECT_TRUE(ran.output.simplified().contains(QStringLiteral("Nothing was installed: this user cannot write ") + kManifest))
            << ran.output.toStdString();
        EXPECT_TRUE(ran.output.simplified().contains(QStringLiteral("Remove it (rm -f"))) << ran.output.toStdString();
        EXPECT_EQ(testsupport::treeOf(root.path()), installedByOther);

        ran = run(QStringLiteral(RUVELLO_CPACK),
                  {QStringLiteral("--config"), kBuild + QStringLiteral("/CPackConfig.cmake"), QStringLiteral("-G"), QStringLiteral("DEB"),
                   QStringLiteral("-B"), packages},
                  QProcessEnvironment::systemEnvironment(), testsupport::setOverrideAsideForChild);
        EXPECT_NE(ran.code, 0);
        EXPECT_TRUE(ran.output.simplified().contains(QStringLiteral("Nothing was installed: this user cannot write ") + kManifest))
            << ran.output.toStdString();
        const QMap<QString, QByteArray> staged = testsupport::treeOf(packages);
        EXPECT_TRUE(std::none_of(staged.keyBegin(), staged.keyEnd(), [](const QString& f) { return f.endsWith(QStringLiteral("/bin/ruvello")); }))
            << staged.keys().join(u' ').toStdString();
        ASSERT_TRUE(QDir(packages).removeRecursively());
    }

    // With the manifest removed, as said, the install goes through, and its uninstall removes it alone.
    ASSERT_TRUE(QFile::remove(kManifest));
    ran = installInto(mine, testsupport::setOverrideAsideForChild);
    ASSERT_EQ(ran.code, 0) << ran.output.toStdString();
    ASSERT_TRUE(QFileInfo(mine + QStringLiteral("/bin/ruvello")).isFile());
    ran = uninstall(testsupport::setOverrideAsideForChild);
    EXPECT_EQ(ran.code, 0) << ran.output.toStdString();
    EXPECT_EQ(testsupport::treeOf(root.path()), installedByOther);
    ran = uninstall(testsupport::setOverrideAsideForChild);
    EXPECT_TRUE(ran.output.contains(QStringLiteral("Nothing to remove"))) << ran.output.toStdString();

    // The other's uninstall, its record given back, removes the other's install.
    ASSERT_TRUE(QFile::setPermissions(kOthersRecord, QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(testsupport::readAll(kOthersRecord), othersRecord);
    ASSERT_TRUE(QFile::rename(kOthersRecord, kRecord));
    ran = uninstall();
    EXPECT_EQ(ran.code, 0) << ran.output.toStdString();
    EXPECT_EQ(testsupport::treeOf(root.path()), (QMap<QString, QByteArray>()));
}

// A build folder this user may not write (root's) cannot keep the user's record: the install
// copies nothing and names that folder and what to do, not a file of another user's.
TEST(InstalledProgram, ABuildFolderThisUserMayNotWriteIsNamed)
{
    KeepInstallRecord record;
    QTemporaryDir root;
    Ran ran;
    {
        const testsupport::FolderPermissions rootsBuild(kBuild, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                                                   | QFile::ReadOther | QFile::ExeOther);
        ran = installInto(root.filePath(QStringLiteral("home/.local")), testsupport::setOverrideAsideForChild);
    }
    EXPECT_NE(ran.code, 0);
    // (CMake wraps an error's lines.)
    const QString said = ran.output.simplified();
    EXPECT_TRUE(said.contains(QStringLiteral("Nothing was installed: this user cannot write the build folder ") + kBuild + u' '))
        << ran.output.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("build Ruvello in a folder of your own and install from there: cmake -S " RUVELLO_SOURCE_DIR
                                             " -B <your folder>")))
        << ran.output.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("Another user's install"))) << ran.output.toStdString();
    EXPECT_EQ(testsupport::treeOf(root.path()), (QMap<QString, QByteArray>()));
}

// share/ruvello and lib/ruvello are Ruvello's alone: they go once empty, also when the install
// found them already there (an earlier install whose record was lost). A failed install leaves
// recorded what it put in place before it failed.
TEST(InstalledProgram, RuvellosFoldersGoAlsoAfterAnEarlierOrAFailedInstall)
{
    KeepInstallRecord record;
    QTemporaryDir root;
    const QString prefix = root.filePath(QStringLiteral("usr"));
    Ran ran = installInto(prefix);
    ASSERT_EQ(ran.code, 0) << ran.output.toStdString();
    ASSERT_TRUE(QFile::remove(kRecord));
    // What the earlier install leaves: the folders it made that other programs share, empty.
    QMap<QString, QByteArray> left;
    for (const QString& name : testsupport::treeOf(prefix).keys())
        if (QFileInfo(prefix + u'/' + name).isDir() && !name.contains(QStringLiteral("ruvello")))
            left.insert(name, {});
    ASSERT_TRUE(left.contains(QStringLiteral("lib")));

    ran = installInto(prefix);
    ASSERT_EQ(ran.code, 0) << ran.output.toStdString();
    ran = uninstall();
    EXPECT_EQ(ran.code, 0) << ran.output.toStdString();
    EXPECT_EQ(testsupport::treeOf(prefix), left);

    // Stopped by a shared folder it may not write, after its program, libraries and share folder.
    const QString failed = root.filePath(QStringLiteral("failed")), metainfo = failed + QStringLiteral("/share/metainfo");
    ASSERT_TRUE(QDir().mkpath(metainfo));
    const QMap<QString, QByteArray> before = testsupport::treeOf(failed);
    ASSERT_TRUE(QFile::setPermissions(metainfo, QFile::ReadOwner | QFile::ExeOwner));
    ran = installInto(failed, testsupport::setOverrideAsideForChild);
    ASSERT_TRUE(QFile::setPermissions(metainfo, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_NE(ran.code, 0) << ran.output.toStdString();
    ASSERT_TRUE(QFileInfo(failed + QStringLiteral("/share/ruvello/help/index.htm")).isFile());
    ran = uninstall();
    EXPECT_EQ(ran.code, 0) << ran.output.toStdString();
    EXPECT_EQ(testsupport::treeOf(failed), before);
}

// A file an installed package owns stays, also where the install wrote over it, and the uninstall
// says so and the command that has it back: the package's name where a package source offers the
// installed version, else its file, by its path when the build folder holds it. dpkg's database
// and apt's sources are the test's own. Where dpkg is not on the machine, the uninstall removes it
// as any file it installed.
TEST(InstalledProgram, APackagesFilesAreKept)
{
    KeepInstallRecord record;
    QTemporaryDir root;
    const QString prefix = root.filePath(QStringLiteral("usr [x86;64]")), admin = root.filePath(QStringLiteral("dpkg"));
    const QString program = prefix + QStringLiteral("/bin/ruvello"), entry = prefix + u'/' + kEntry;
    writeFile(program, "del pacchetto");
    writeFile(entry, "del pacchetto");
    const QByteArray package = "Package: ruvello\nArchitecture: amd64\nMaintainer: Ruvello <sviluppo@ruvello.it>\nDescription: Ruvello\n";
    writeFile(admin + QStringLiteral("/status"), package + "Status: install ok installed\nVersion: 3.9.1\n\n");
    QByteArray list;
    for (const QString& path : {QString(), QStringLiteral("/bin"), QStringLiteral("/bin/ruvello"), QStringLiteral("/share"),
                                QStringLiteral("/share/applications"), u'/' + kEntry})
        list += (prefix + path).toUtf8() + '\n';
    writeFile(admin + QStringLiteral("/info/ruvello.list"), list);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DPKG_ADMINDIR"), admin);

    const QString deb = kBuild + QStringLiteral("/ruvello_3.9.1_amd64.deb");
    const auto noDeb = qScopeGuard([&deb] { QFile::remove(deb); });
    const struct {
        const char* why;
        const char* offered; // the version a package source offers ("" = none)
        bool debInBuild;
        QString advice;
    } cases[] = {
        {"a source offers it", "3.9.1", false, QStringLiteral(": sudo apt install --reinstall ruvello")},
        {"installed from its file, made in the build folder", "", true, QStringLiteral(": sudo apt install --reinstall ") + deb},
        {"installed from its file, a source offers another version", "4.0.0", false,
         QStringLiteral(" (in the folder that holds the package's file): sudo apt install --reinstall ./ruvello_3.9.1_amd64.deb")},
    };
    QMap<QString, QByteArray> kept;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // apt with the test's dpkg database and one source, a folder whose list offers `offered`.
        const QString apt = root.filePath(QStringLiteral("apt"));
        ASSERT_TRUE(QDir(apt).removeRecursively());
        writeFile(apt + QStringLiteral("/repo/Packages"),
                  *c.offered ? package + "Version: " + c.offered + "\nFilename: ./ruvello.deb\nSize: 1\n\n" : QByteArray());
        writeFile(apt + QStringLiteral("/sources.list"), *c.offered ? "deb [trusted=yes] file:" + apt.toUtf8() + "/repo ./\n" : QByteArray());
        ASSERT_TRUE(QDir().mkpath(apt + QStringLiteral("/lists/partial")) && QDir().mkpath(apt + QStringLiteral("/parts")));
        QByteArray config;
        for (const auto& [key, value] : {std::pair{"Dir::State::status", admin + QStringLiteral("/status")},
                                         {"Dir::State::lists", apt + QStringLiteral("/lists")},
                                         {"Dir::Cache", apt + QStringLiteral("/cache")},
                                         {"Dir::Etc::sourcelist", apt + QStringLiteral("/sources.list")},
                                         {"Dir::Etc::sourceparts", apt + QStringLiteral("/parts")}})
            config += QByteArray(key) + " \"" + value.toUtf8() + "\";\n";
        writeFile(apt + QStringLiteral("/apt.conf"), config);
        env.insert(QStringLiteral("APT_CONFIG"), apt + QStringLiteral("/apt.conf"));
        if (*c.offered) {
            const Ran update = run(QStringLiteral("apt-get"), {QStringLiteral("update")}, env);
            ASSERT_EQ(update.code, 0) << update.output.toStdString();
        }
        if (c.debInBuild)
            writeFile(deb, "il pacchetto");
        else
            QFile::remove(deb);

        Ran ran = installInto(prefix);
        ASSERT_EQ(ran.code, 0) << ran.output.toStdString();
        if (kept.isEmpty())
            kept = {{QStringLiteral("bin"), {}},
                    {QStringLiteral("bin/ruvello"), testsupport::readAll(program)},
                    {QStringLiteral("share"), {}},
                    {QStringLiteral("share/applications"), {}},
                    {kEntry, testsupport::readAll(entry)}};
        ran = uninstall({}, env);
        EXPECT_EQ(ran.code, 0) << ran.output.toStdString();
        EXPECT_EQ(testsupport::treeOf(prefix), kept);
        for (const QString& path : {program, entry})
            EXPECT_TRUE(ran.output.contains(QStringLiteral("\n  ") + path + u'\n')) << ran.output.toStdString();
        EXPECT_TRUE(ran.output.contains(QStringLiteral("an installed package (ruvello) owns them"))) << ran.output.toStdString();
        EXPECT_TRUE(ran.output.contains(QStringLiteral("To have them back as the package shipped them") + c.advice + u'\n'))
            << ran.output.toStdString();
        ran = uninstall({}, env);
        EXPECT_TRUE(ran.output.contains(QStringLiteral("Nothing to remove"))) << ran.output.toStdString();
    }

    // No dpkg-query on PATH: only the tools the uninstall runs.
    const QString tools = root.filePath(QStringLiteral("tools"));
    ASSERT_TRUE(QDir().mkpath(tools));
    for (const char* tool : {"id", "rm", "rmdir"})
        ASSERT_TRUE(QFile::link(QStandardPaths::findExecutable(QString::fromLatin1(tool)), tools + u'/' + QString::fromLatin1(tool)));
    env.insert(QStringLiteral("PATH"), tools);
    Ran ran = installInto(prefix);
    ASSERT_EQ(ran.code, 0) << ran.output.toStdString();
    ran = uninstall({}, env);
    EXPECT_EQ(ran.code, 0) << ran.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(program));
    EXPECT_FALSE(QFileInfo::exists(entry));
}

// Whatever the umask of the user who installs, every user reaches the install: its folders are
// rwxr-xr-x, its files rw-r--r--, the program rwxr-xr-x.
TEST(InstalledProgram, AnInstallIsEveryUsersWhateverTheUmask)
{
    KeepInstallRecord record;
    QTemporaryDir root;
    const Ran ran = installInto(root.filePath(QStringLiteral("opt/ruvello")), [] { ::umask(077); });
    ASSERT_EQ(ran.code, 0) << ran.output.toStdString();
    const QMap<QString, QByteArray> installed = testsupport::treeOf(root.path());
    ASSERT_TRUE(installed.contains(QStringLiteral("opt/ruvello/bin/ruvello")));
    for (const QString& name : installed.keys()) {
        struct stat st{};
        ASSERT_EQ(::stat(root.filePath(name).toLocal8Bit().constData(), &st), 0) << name.toStdString();
        const mode_t expected = S_ISDIR(st.st_mode) || name.endsWith(QStringLiteral("/bin/ruvello")) ? 0755 : 0644;
        EXPECT_EQ(st.st_mode & 07777, expected) << name.toStdString();
    }
    EXPECT_EQ(uninstall().code, 0);
}

// A relative prefix names a folder of the one the install runs in: the install goes there, and the
// menu entry and the record name it whole, so that the entry starts the program and an uninstall
// run from elsewhere removes it.
TEST(InstalledProgram, ARelativePrefixIsTheFolderTheInstallRunsIn)
{
    KeepInstallRecord record;
    QTemporaryDir root;
    Ran ran = run(QStringLiteral(RUVELLO_CMAKE), {QStringLiteral("--install"), kBuild, QStringLiteral("--prefix"), QStringLiteral("inst")},
                  QProcessEnvironment::systemEnvironment(), {}, root.path());
    ASSERT_EQ(ran.code, 0) << ran.output.toStdString();
    const QString prefix = root.filePath(QStringLiteral("inst"));
    EXPECT_EQ(testsupport::desktopEntryValue(prefix + u'/' + kEntry, QStringLiteral("Exec")), prefix + QStringLiteral("/bin/ruvello"));
    EXPECT_TRUE(QFileInfo(prefix + QStringLiteral("/bin/ruvello")).isExecutable());
    ran = uninstall();
    EXPECT_EQ(ran.code, 0) << ran.output.toStdString();
    EXPECT_EQ(testsupport::treeOf(root.path()), (QMap<QString, QByteArray>()));
}

// An install staged with DESTDIR is removed from its stage; the files at the same paths under the
// live prefix stay.
TEST(InstalledProgram, AStagedInstallIsRemovedFromItsStageOnly)
{
    KeepInstallRecord record;
    QTemporaryDir root;
    const QString live = root.filePath(QStringLiteral("live")), stage = root.filePath(QStringLiteral("stage"));
    writeFile(live + QStringLiteral("/bin/ruvello"), "in uso");
    writeFile(live + QStringLiteral("/share/ruvello/data.bin"), "in uso");
    const QMap<QString, QByteArray> before = testsupport::treeOf(root.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DESTDIR"), stage);
    Ran ran = installInto(live, {}, env);
    ASSERT_EQ(ran.code, 0) << ran.output.toStdString();
    ASSERT_TRUE(QFileInfo(stage + live + QStringLiteral("/bin/ruvello")).isExecutable());
    ran = uninstall();
    EXPECT_EQ(ran.code, 0) << ran.output.toStdString();
    EXPECT_EQ(testsupport::treeOf(root.path()), before);
}

// A file the uninstall cannot remove stays, named with the command of its owner, and stays in the
// record: the next uninstall names it again, and removes it once it can.
TEST(InstalledProgram, AFileThatCannotBeRemovedStaysRecorded)
{
    KeepInstallRecord record;
    QTemporaryDir root;
    const QString prefix = root.filePath(QStringLiteral("usr")), bin = prefix + QStringLiteral("/bin");
    Ran ran = installInto(prefix);
    ASSERT_EQ(ran.code, 0) << ran.output.toStdString();
    ASSERT_TRUE(QFile::setPermissions(bin, QFile::ReadOwner | QFile::ExeOwner));
    for (int time = 0; time < 2; ++time) {
        ran = uninstall(testsupport::setOverrideAsideForChild);
        EXPECT_NE(ran.code, 0) << ran.output.toStdString();
        // (CMake wraps an error's lines.)
        const QString said = ran.output.simplified();
        EXPECT_TRUE(said.contains(QStringLiteral("These files could not be removed"))) << ran.output.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("sudo cmake --build <build folder> --target uninstall): ") + bin + QStringLiteral("/ruvello")))
            << ran.output.toStdString();
    }
    EXPECT_EQ(testsupport::treeOf(prefix).keys(), (QStringList{QStringLiteral("bin"), QStringLiteral("bin/ruvello")}));
    ASSERT_TRUE(QFile::setPermissions(bin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ran = uninstall();
    EXPECT_EQ(ran.code, 0) << ran.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(prefix));
}

// The record an earlier Ruvello kept in the build folder, of absolute paths, is taken over by the
// uninstall of the user who owns it: what it names is removed.
TEST(InstalledProgram, TheRecordOfAnEarlierRuvelloIsTakenOverByItsOwner)
{
    KeepInstallRecord record;
    QTemporaryDir root;
    const QString prefix = root.filePath(QStringLiteral("usr"));
    ASSERT_TRUE(QDir().mkpath(prefix));
    Ran ran = installInto(prefix);
    ASSERT_EQ(ran.code, 0) << ran.output.toStdString();
    recordAsEarlier(prefix);

    ran = uninstall();
    EXPECT_EQ(ran.code, 0) << ran.output.toStdString();
    EXPECT_EQ(testsupport::treeOf(prefix), (QMap<QString, QByteArray>()));
    EXPECT_FALSE(QFileInfo::exists(kEarlierRecord));
}

// Another user's uninstall leaves that record, and what it names, as they are. (Only root may give
// a file to another user.)
TEST(InstalledProgram, TheRecordOfAnEarlierRuvelloIsNotTakenOverByAnotherUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give the record to another user";
    KeepInstallRecord record;
    QTemporaryDir root;
    const QString prefix = root.filePath(QStringLiteral("usr"));
    Ran ran = installInto(prefix);
    ASSERT_EQ(ran.code, 0) << ran.output.toStdString();
    const QByteArray earlier = recordAsEarlier(prefix);
    const QMap<QString, QByteArray> installed = testsupport::treeOf(prefix);
    ASSERT_EQ(::chown(QFile::encodeName(kEarlierRecord).constData(), ::getuid() + 1, uid_t(-1)), 0);

    ran = uninstall();
    EXPECT_EQ(ran.code, 0) << ran.output.toStdString();
    EXPECT_TRUE(ran.output.contains(QStringLiteral("Nothing to remove"))) << ran.output.toStdString();
    EXPECT_EQ(testsupport::treeOf(prefix), installed);
    EXPECT_EQ(testsupport::readAll(kEarlierRecord), earlier);
    EXPECT_FALSE(QFileInfo::exists(kRecord));
}
