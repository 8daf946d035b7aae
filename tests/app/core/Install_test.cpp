// This build installed (cmake --install) as a user would: the program starts from the install
// alone, its menu entry starts it from any prefix, and the uninstall target removes the install
// and nothing else. No test needs root: each installs into a temporary prefix.
#include "TestSupport.h"
#include "connector/cConnectionDB.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <algorithm>
#include <csignal>
#include <functional>

namespace {
const QString kBuild = QStringLiteral(RUVELLO_BUILD_DIR);
const QString kEntry = QStringLiteral("share/applications/it.ruvello.Ruvello.desktop");
const QString kUserDb = QStringLiteral(".local/share/Ruvello/data.bin");

struct Ran {
    int code = -1;
    QString output; // standard output and error
};

Ran run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForFinished(600000))
        return {-1, p.errorString()};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAll())};
}

Ran installInto(const QString& prefix)
{
    return run(QStringLiteral(RUVELLO_CMAKE), {QStringLiteral("--install"), kBuild, QStringLiteral("--prefix"), prefix});
}

Ran uninstall()
{
    return run(QStringLiteral(RUVELLO_CMAKE), {QStringLiteral("--build"), kBuild, QStringLiteral("--target"), QStringLiteral("uninstall")});
}

// The build folder's record of its installs, as the developer's own installs left it, whatever
// the tests install and remove meanwhile.
class KeepInstallRecord {
public:
    KeepInstallRecord() : m_had(QFileInfo::exists(m_path)), m_text(testsupport::readAll(m_path)) { QFile::remove(m_path); }
    ~KeepInstallRecord()
    {
        QFile::remove(m_path);
        if (m_had) {
            QFile f(m_path);
            if (f.open(QIODevice::WriteOnly))
                f.write(m_text);
        }
    }

private:
    const QString m_path = kBuild + QStringLiteral("/install_record.txt");
    bool m_had;
    QByteArray m_text;
};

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
// and nothing else: not another program's files in the folders they share, not the files of the
// package that cpack made in the same build folder.
TEST(InstalledProgram, UninstallRemovesTheInstallAndNothingElse)
{
    KeepInstallRecord record;
    QTemporaryDir root;
    const QString prefix = root.filePath(QStringLiteral("usr"));
    // Another program's files in the folders the two share; one shared folder is empty.
    for (const QString& file : {QStringLiteral("bin/altro"), QStringLiteral("share/applications/altro.desktop"),
                                QStringLiteral("share/icons/hicolor/48x48/apps/altro.png")}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(prefix + u'/' + file).absolutePath()));
        QFile f(prefix + u'/' + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file.toUtf8());
    }
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/share/metainfo")));
    const QMap<QString, QByteArray> before = testsupport::treeOf(prefix);

    Ran ran = installInto(prefix);
    ASSERT_EQ(ran.code, 0) << ran.output.toStdString();
    ASSERT_TRUE(QFileInfo(prefix + QStringLiteral("/bin/ruvello")).isFile());
    // The package, made after the install, rewrites install_manifest.txt with its own files.
    const QString packages = root.filePath(QStringLiteral("packages"));
    ran = run(QStringLiteral(RUVELLO_CPACK),
              {QStringLiteral("--config"), kBuild + QStringLiteral("/CPackConfig.cmake"), QStringLiteral("-G"), QStringLiteral("DEB"),
               QStringLiteral("-B"), packages});
    ASSERT_EQ(ran.code, 0) << ran.output.toStdString();
    const QMap<QString, QByteArray> package = testsupport::treeOf(packages);
    ASSERT_TRUE(std::any_of(package.keyBegin(), package.keyEnd(), [](const QString& f) { return f.endsWith(QStringLiteral("/usr/bin/ruvello")); }));

    ran = uninstall();
    ASSERT_EQ(ran.code, 0) << ran.output.toStdString();
    EXPECT_EQ(testsupport::treeOf(prefix), before);
    EXPECT_EQ(testsupport::treeOf(packages), package);

    // Removed once: a second removal has nothing to do.
    ran = uninstall();
    EXPECT_EQ(ran.code, 0) << ran.output.toStdString();
    EXPECT_TRUE(ran.output.contains(QStringLiteral("Nothing to remove"))) << ran.output.toStdString();
}
