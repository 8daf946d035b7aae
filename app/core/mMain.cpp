#include "mMain.h"
#include "SysParam.h"
#include "mDB.h"
#include "mFSO.h"
#include "mFunctions.h"
#include "mPrecarica.h"
#include "ProgramPlaces.h"

#include "BuildSettings.h"
#include "ado/Connection.h"
#include "components/ArchiveMark.h"
#include "components/EmptyFile.h"
#include "connector/cConnectionDB.h"
#include "runtime/Clock.h"
#include "runtime/ErrorLog.h"
#include "runtime/LogFolders.h"
#include "runtime/Numbers.h"
#include "runtime/TempFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

std::shared_ptr<cConnectionDB> gConnection;
SysParamRecord SysParam;

namespace mMain {
namespace {
StartupWindows& windows()
{
    static StartupWindows w;
    return w;
}

QString& folderOverride()
{
    static QString f;
    return f;
}

QString& projectOverride()
{
    static QString f;
    return f;
}

const QString kAppPathMark = QStringLiteral("[app.path]");
const QString kProductTitle = QStringLiteral("Ruvello");

// One settings item: a failure is logged and boxed, the field keeps its value, loading goes on.
template <class F>
void loadItem(F&& body)
{
    mFunctions::TrapVoid(QStringLiteral("mMain.loadSysParam()"), body);
}

// The help document: "[app.path]" names the program folder, and the result is a file URL.
QString helpFileOf(QString value)
{
    if (!value.contains(kAppPathMark))
        return value;
    value.replace(kAppPathMark, SysParam.appPath);
    value.replace(u'\\', u'/');
    // The path is absolute here, so the URL is "file://" + path ("file:///" + "/opt/..." would not be one).
    return QUrl::fromLocalFile(value).toString(QUrl::FullyEncoded);
}

void discardMainWindow()
{
    if (windows().discardMainWindow)
        windows().discardMainWindow();
}
} // namespace

void setStartupWindows(StartupWindows w) { windows() = std::move(w); }

QByteArray noDisplayLine()
{
    // An install has no run.sh: there the program is started by its name.
    return QByteArrayLiteral("ruvello: there is no display to show the windows on (DISPLAY and WAYLAND_DISPLAY are not set or "
                             "empty); on a machine without one, start it in a virtual display: ")
        + (programPlaces().installed ? "xvfb-run ruvello" : "xvfb-run ./run.sh") + '\n';
}

namespace {
// Whether every platform the windowing system is to try needs a display: the X11 and Wayland
// ones do. It reads the list as it does: ";" parts the platforms, ":" a platform's options, names
// are taken in lower case, and an empty list means the default, X11.
bool onlyDisplayPlatforms(const QByteArray& platforms)
{
    for (const QByteArray& entry : platforms.split(';')) {
        QByteArray name;
        for (const QByteArray& part : entry.split(':'))
            if (!part.isEmpty()) {
                name = part.toLower();
                break;
            }
        if (!name.isEmpty() && name != "xcb" && !name.startsWith("wayland"))
            return false;
    }
    return true;
}
} // namespace

bool displayMissing(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i)
        for (const char* option : {"-platform", "--platform", "-display", "--display"})
            if (std::strcmp(argv[i], option) == 0)
                return false;
    if (!onlyDisplayPlatforms(qgetenv("QT_QPA_PLATFORM")))
        return false;
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
        return false;
    // A Wayland session, or a Wayland display at its default socket, may be reached without
    // WAYLAND_DISPLAY.
    if (qgetenv("XDG_SESSION_TYPE") == "wayland")
        return false;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() || !QFileInfo::exists(runtime + QStringLiteral("/wayland-0"));
}

QString programFolder() { return folderOverride().isNull() ? rt::programFolder() : folderOverride(); }
void setProgramFolder(const QString& folder) { folderOverride() = folder; }
QString projectFolder() { return projectOverride().isNull() ? QStringLiteral(RUVELLO_PROJECT_FOLDER) : projectOverride(); }
void setProjectFolder(const QString& folder) { projectOverride() = folder; }

QString dataFolder()
{
    const QString own = qEnvironmentVariable("RUVELLO_DATA_HOME");
    if (!own.isEmpty())
        return own;
    // A data home that is not absolute is to be ignored.
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (!QDir::isAbsolutePath(home))
        home = QDir::homePath() + QStringLiteral("/.local/share");
    return home + QStringLiteral("/Ruvello");
}

QString versionText()
{
    return QStringLiteral("v%1.%2.%3").arg(RUVELLO_VERSION_MAJOR).arg(RUVELLO_VERSION_MINOR).arg(RUVELLO_VERSION_PATCH);
}

cConnectionDB& connection()
{
    if (!gConnection)
        throw RtError::standard(RtError::ObjectNotSet);
    return *gConnection;
}

bool setDBParams()
{
    return mFunctions::Trap(QStringLiteral("mMain.setDBParams()"), false, [] {
        SysParam.dbType = 2;
        SysParam.dbFileName = QStringLiteral("data.bin");
        // An installed program writes nothing into its install: its logs and downloads go into
        // the user's folders.
        const ProgramPlaces places = programPlaces();
        SysParam.appPath = places.shipped;
        if (!places.logs.isNull())
            QDir().mkpath(places.logs);
        rt::setLogFolder(places.logs);
        SysParam.dataPath = dataFolder();
        // In braces, the path reaches the engine whole, whatever its folders' names hold.
        SysParam.connectionString = QStringLiteral("DRIVER=SQLite3 ODBC Driver;Database=")
            + ado::bracedValue(SysParam.dataPath + u'\\' + SysParam.dbFileName)
            + QStringLiteral(";LongNames=0;Timeout=1000;NoTXN=0;SyncPragma=NORMAL;StepAPI=0;");
        return true;
    });
}

namespace {
// An empty file counts as missing; anything else at the path, a damaged database too, is left to
// the user.
std::filesystem::path nativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }
bool holdsData(const QString& path) { return emptyfile::holdsData(nativePath(path)); }

void reportCopyFailure(const QString& what, const QString& path)
{
    const QByteArray text = (QStringLiteral("ruvello: ") + what + u' ' + path + u'\n').toLocal8Bit();
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
}

// Copies `from` into the new file `part`, and makes it durable before it is given its name.
bool copyInto(const QString& from, const QString& part)
{
    QFile in(from), out(part);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty())
        if (out.write(chunk) != chunk.size())
            return false;
    return in.error() == QFileDevice::NoError && out.flush() && ::fsync(out.handle()) == 0;
}

// Gives `from` the name `to` only while nothing has that name: a file made there meanwhile is
// never replaced.
bool renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // A file system that cannot rename so links instead: a link fails the same way on a taken name.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::link(f.constData(), t.constData()) != 0)
        return false;
    // The name is given either way; a second one left behind is said.
    if (::unlink(f.constData()) != 0)
        reportCopyFailure(QStringLiteral("cannot remove the temporary name"), from);
    return true;
}

// Gives `part` the name `to` when what has that name holds no data. Another program may fill or
// make the file meanwhile, so the empty file is moved aside under a fresh name of our own and
// looked at there, and the copy takes the name only while nothing has it. A program that has the
// empty file open can write to it at any time: the look once the copy has the name keeps what it
// wrote until then, but what it writes later goes to the file aside, which is removed. That look
// narrows the gap to the moment between it and the removal; it does not close it.
bool replaceEmpty(const QString& part, const QString& to)
{
    if (holdsData(to))
        return false;
    const QFileInfo target(to);
    const QString aside = rt::createTempFile(target.absolutePath(), target.fileName() + u'.', QString());
    if (aside.isEmpty())
        return false;
    // Replaces only the fresh file just made for it.
    if (::rename(QFile::encodeName(to).constData(), QFile::encodeName(aside).constData()) != 0) {
        QFile::remove(aside);
        return false;
    }
    if (holdsData(aside)) {
        // Filled meanwhile: it goes back, or stays aside when a new file took the name meanwhile.
        if (!renameNoReplace(aside, to))
            reportCopyFailure(QStringLiteral("a database filled meanwhile is kept at"), aside);
        return false;
    }
    const bool named = renameNoReplace(part, to);
    if (holdsData(aside))
        reportCopyFailure(QStringLiteral("a database filled meanwhile is kept at"), aside);
    else
        QFile::remove(aside);
    return named;
}
} // namespace

QString shippedDatabase() { return QDir(SysParam.appPath).filePath(SysParam.dbFileName); }

namespace {
QString userDatabase() { return QDir(SysParam.dataPath).filePath(SysParam.dbFileName); }

const QString kNoConnection = QStringLiteral("Non è possibile stabilire la connessione con il Database nel percorso specificato:");

// The user may not read the file, or not search a folder on its way.
bool refusedToUser(const QString& path)
{
    // Not blocking: whatever the name is, it is only opened and closed.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == EACCES || errno == EPERM;
}

// The first folder on the way to `path`, from the top, that the user may not enter (search in);
// empty when there is none.
QString closedFolderOn(const QString& path)
{
    QString folder;
    for (const QString& name : QDir::cleanPath(QFileInfo(path).absolutePath()).split(u'/', Qt::SkipEmptyParts)) {
        folder += u'/' + name;
        // Reaching "." in it takes the permission to enter it, and no other.
        const int fd = ::open(QFile::encodeName(folder + QStringLiteral("/.")).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return errno == EACCES ? folder : QString();
        ::close(fd);
    }
    return {};
}

// Why a file that is there cannot be used now and what to do, as a line of a box; empty when
// it is the program's database or missing. Only a file that is no database is to be moved
// aside: one that another program holds, or that the user may not read, is the user's still.
QString whyUnusable(const QString& path, DatabaseFile state)
{
    switch (state) {
    case DatabaseFile::NoDatabase:
        return QStringLiteral("Il file non è un Database del programma: spostarlo altrove (ad esempio con mv data.bin data.bin.old "
                              "nella sua cartella) e riavviare il programma.");
    case DatabaseFile::InUse:
        return QStringLiteral("Il file è in uso da un altro programma: riavviare il programma più tardi, ad esempio dopo aver chiuso "
                              "l'altro programma.");
    case DatabaseFile::Unreadable:
        return QStringLiteral("Il file non si può leggere: concedere all'utente i permessi di lettura e scrittura.");
    case DatabaseFile::FolderClosed:
        return QStringLiteral("La cartella ") + closedFolderOn(path)
               + QStringLiteral(" non si può aprire: concedere all'utente il permesso di accedervi (esecuzione, ad esempio con "
                                "chmod u+x).");
    case DatabaseFile::Program:
    case DatabaseFile::Missing:
        break;
    }
    return {};
}

// The connection box, then what the program folder misses and how to make it: an install is
// installed again; ./run.sh makes it in the project's build/bin only, and only where nothing
// holds that name, so a file there that is no database has to be moved aside first; a program
// folder anywhere else needs one copied into it. A file there that cannot be used now is said
// with why.
QString noDatabaseText(DatabaseFile shipped)
{
    const QString project = projectFolder();
    const QString built = QDir(project).filePath(QStringLiteral("build/bin"));
    const QString here = QFileInfo(SysParam.appPath).canonicalFilePath();
    const bool inProject = !here.isEmpty() && here == QFileInfo(built).canonicalFilePath();
    const QString text = kNoConnection + QStringLiteral("\r\n") + userDatabase() + QStringLiteral("\r\n");
    if (shipped != DatabaseFile::Missing && shipped != DatabaseFile::NoDatabase)
        return text + QStringLiteral("Il file da cui copiarlo non si può usare:\r\n") + shippedDatabase() + QStringLiteral("\r\n")
               + whyUnusable(shippedDatabase(), shipped);
    // A file that is there but no database is to be moved aside or replaced; a missing one made.
    const bool there = shipped == DatabaseFile::NoDatabase;
    const QString what = text
        + (there ? QStringLiteral("Il file da cui copiarlo non è un Database del programma:\r\n")
                 : QStringLiteral("Il Database del programma da cui copiarlo manca o è vuoto:\r\n"))
        + shippedDatabase() + QStringLiteral("\r\n");
    // An install is put right by installing it again.
    if (programPlaces().installed)
        return what + QStringLiteral("Reinstallare il programma.");
    if (inProject)
        return what + (there ? QStringLiteral("Spostarlo altrove ed eseguire ./run.sh nella cartella del progetto:\r\n")
                             : QStringLiteral("Per crearlo eseguire ./run.sh nella cartella del progetto:\r\n")) + project;
    return what + (there ? QStringLiteral("Sostituirlo con un data.bin, ad esempio quello che ./run.sh crea in:\r\n")
                         : QStringLiteral("Copiare nella cartella del programma un data.bin, ad esempio quello che ./run.sh crea in:\r\n"))
        + built;
}

// The tables start-up reads, the draws among them: a database holding all three is the program's.
const QString kArchiveTables = QStringLiteral(
    "SELECT count(*) FROM sqlite_master WHERE type='table' AND lower(name) IN ('storico','ruote','tcfg')");
bool holdsArchive(const ado::RecordsetPtr& rs) { return rs && !rs->EOF_() && rs->value(0).toInt() == 3; }
} // namespace

QString dataFolderText(UserDatabase state, const QString& folder, const QString& reason)
{
    const QString what = state == UserDatabase::FolderNotMade ? QStringLiteral("Non è possibile creare la cartella del Database:")
                                                              : QStringLiteral("Non è possibile scrivere nella cartella del Database:");
    return what + QStringLiteral("\r\n") + folder + QStringLiteral("\r\n") + reason;
}

DatabaseFile examineDatabase(const QString& path)
{
    if (!holdsData(path))
        return DatabaseFile::Missing;
    if (refusedToUser(path))
        return closedFolderOn(path).isEmpty() ? DatabaseFile::Unreadable : DatabaseFile::FolderClosed;
    try {
        ado::Connection cn;
        cn.Open(QStringLiteral("Database=") + ado::bracedValue(path) + QStringLiteral(";ReadOnly=1;Timeout=1000;"));
        return holdsArchive(cn.Execute(kArchiveTables)) ? DatabaseFile::Program : DatabaseFile::NoDatabase;
    } catch (const RtError& e) {
        // A database another program holds tells nothing of what it is.
        return ado::obstacleOf(e) == ado::Obstacle::Busy ? DatabaseFile::InUse : DatabaseFile::NoDatabase;
    } catch (const std::exception&) {
        return DatabaseFile::NoDatabase;
    }
}

UserDatabase provideUserDatabase(DatabaseFile* shippedFile, QString* folderFault)
{
    const QString target = userDatabase();
    if (holdsData(target))
        return UserDatabase::There;
    const QString shipped = shippedDatabase();
    const DatabaseFile found = examineDatabase(shipped);
    if (shippedFile)
        *shippedFile = found;
    if (found != DatabaseFile::Program) {
        const bool none = found == DatabaseFile::Missing || found == DatabaseFile::NoDatabase;
        reportCopyFailure(none ? QStringLiteral("no database to copy at") : QStringLiteral("cannot read the database to copy at"), shipped);
        return UserDatabase::NothingToCopy;
    }
    // A folder the user cannot write (a run as another user may leave one above it) is said
    // with the system's reason.
    QString fault = mFSO::makeFolder(SysParam.dataPath);
    const bool made = fault.isEmpty();
    if (made)
        fault = mFSO::whyNotWritable(SysParam.dataPath);
    if (!fault.isEmpty()) {
        reportCopyFailure(made ? QStringLiteral("cannot write into the folder") : QStringLiteral("cannot make the folder"),
                          SysParam.dataPath);
        if (folderFault)
            *folderFault = fault;
        return made ? UserDatabase::FolderNotWritable : UserDatabase::FolderNotMade;
    }
    return copyDatabase(shipped, target) ? UserDatabase::There : UserDatabase::NotCopied;
}

bool copyDatabase(const QString& from, const QString& to)
{
    // Made complete under a name of its own first: a start that stops half way leaves no partial
    // database behind, and renaming never replaces a database that appeared meanwhile.
    const QFileInfo target(to);
    const QString part = rt::createTempFile(target.absolutePath(), target.fileName() + u'.', QString());
    if (!part.isEmpty() && copyInto(from, part) && (renameNoReplace(part, to) || replaceEmpty(part, to)))
        return true;
    if (!part.isEmpty())
        QFile::remove(part);
    // A second program started at the same time made it first: that copy is the user's database.
    if (holdsData(to))
        return true;
    reportCopyFailure(QStringLiteral("cannot copy the database to"), to);
    return false;
}

void ResetConnection() { gConnection.reset(); }

bool CnOpen()
{
    return mFunctions::Trap(QStringLiteral("mMain.CnOpen()"), false, [] {
        ResetConnection();
        gConnection = std::make_shared<cConnectionDB>();
        gConnection->setConnectionString(SysParam.connectionString);
        // The engine opens any empty file as an empty database: the program's database is one
        // that holds the tables start-up reads.
        if (!gConnection->connectionOpen() || !holdsArchive(gConnection->rsGetSQL(kArchiveTables)))
            return false;
        // A database made by an older build gets the archive's change counter here.
        tessaro::keepArchiveCounter(*gConnection);
        return true;
    });
}

bool loadSysParam()
{
    using mDB::GetConfigValue;
    const QString update = QStringLiteral("UPDATE"), proxy = QStringLiteral("PROXY");
    SysParam.productTitle = kProductTitle;
    loadItem([&] { SysParam.httpRoot = GetConfigValue(update, QStringLiteral("httpRoot"), false); });
    loadItem([&] { SysParam.httpUpdate = GetConfigValue(update, QStringLiteral("httpUpdate"), true); });
    loadItem([&] { SysParam.fileName = GetConfigValue(update, QStringLiteral("fileName"), false); });
    loadItem([&] {
        QString v = GetConfigValue(update, QStringLiteral("filePath"), false);
        v.replace(kAppPathMark, programPlaces().downloads);
        SysParam.filePath = v;
    });
    loadItem([&] { SysParam.helpFile = helpFileOf(GetConfigValue(QStringLiteral("HELPFILE"), QStringLiteral("helpFile"), false)); });
    loadItem([&] { SysParam.proxyServer = GetConfigValue(proxy, QStringLiteral("proxyServer"), false); });
    loadItem([&] { SysParam.userProxy = GetConfigValue(proxy, QStringLiteral("userProxy"), true); });
    loadItem([&] { SysParam.pwdProxy = GetConfigValue(proxy, QStringLiteral("pwdProxy"), true); });
    loadItem([&] { SysParam.usaProxy = rt::strictNumber(GetConfigValue(proxy, QStringLiteral("usaProxy"), false)) == 1; });
    loadItem([&] { SysParam.proxyPort = rt::toInt16(rt::leadingNumber(GetConfigValue(proxy, QStringLiteral("proxyPort"), false))); });
    loadItem([&] { SysParam.fileExt = mFSO::GetFileExtension(SysParam.fileName, true); });
    loadItem([&] {
        SysParam.updateSoftware = rt::leadingNumber(GetConfigValue(update, QStringLiteral("updateSoftware"), false)) != 0;
    });
    loadItem([&] {
        const QString consent = GetConfigValue(QStringLiteral("POLICY"), QStringLiteral("consense"), true);
        SysParam.consense = rt::leadingNumber(mFunctions::FindStrID(consent, QStringLiteral("CONSENSE="), QStringLiteral("#"))) != 0;
    });
    auto colour = [](const QString& group, const QString& item) { return rt::toInt32(rt::strictNumber(GetConfigValue(group, item, false))); };
    loadItem([&] { SysParam.gridColorRow1 = colour(QStringLiteral("GRID"), QStringLiteral("gridColorRow1")); });
    loadItem([&] { SysParam.gridColorRow2 = colour(QStringLiteral("GRID"), QStringLiteral("gridColorRow2")); });
    loadItem([&] { SysParam.lblBgColor = colour(QStringLiteral("LABEL"), QStringLiteral("lblBgColor")); });
    loadItem([&] { SysParam.lblForeColor = colour(QStringLiteral("LABEL"), QStringLiteral("lblForeColor")); });
    loadItem([&] { SysParam.txtForeColor = colour(QStringLiteral("TXTBOX"), QStringLiteral("txtForeColor")); });
    loadItem([&] { SysParam.txtBgColor = colour(QStringLiteral("TXTBOX"), QStringLiteral("txtBgColor")); });
    const QString group = QStringLiteral("APPCOLORCONST");
    for (int n = 1; n <= 10; ++n) {
        loadItem([&] { SysParam.BgFavorevole[n] = rt::toInt32(rt::leadingNumber(GetConfigValue(group, QStringLiteral("BgFavorevole%1").arg(n), false))); });
        loadItem([&] { SysParam.FntFavorevole[n] = rt::toInt32(rt::leadingNumber(GetConfigValue(group, QStringLiteral("FntFavorevole%1").arg(n), false))); });
    }
    if (windows().loadMainWindow && !windows().loadMainWindow())
        return false;
    mPrecarica::PreloadRuoteAlias();
    return true;
}

void GetStoricoDateRange(Variant& first, Variant& last)
{
    cConnectionDB& cn = connection();
    ado::RecordsetPtr rs;
    if (!cn.rsOpen(rs, QStringLiteral("SELECT min(dtEstr)as dmin, max(dtEstr)as dmax FROM Storico")))
        return;
    if (rs->EOF_()) {
        first = rt::today();
        last = rt::today();
        return;
    }
    auto shown = [&](const QString& column) {
        const Variant v = rs->value(column);
        return v.isNull() ? QString() : mFunctions::DT_READ(v, Variant::null());
    };
    first = shown(QStringLiteral("dmin"));
    last = shown(QStringLiteral("dmax"));
    cn.rsClose(rs);
}

StartResult Main()
{
    // The title needs nothing stored: the boxes of a start-up that cannot reach the database carry it too.
    SysParam.versionText = versionText();
    mFunctions::setApplicationTitle(kProductTitle + QStringLiteral(" VIZU ") + SysParam.versionText);
    if (!setDBParams())
        return {false, ExitNoDatabaseParams};
    // When the copy fails, opening the database fails and says where it was looked for; but
    // without a database in the program folder the user is also told how to make one, or why
    // the one there cannot be copied now; a data folder that cannot take the copy is named with
    // the system's reason.
    DatabaseFile shipped = DatabaseFile::Missing;
    QString folderFault;
    const UserDatabase provided = provideUserDatabase(&shipped, &folderFault);
    if (provided == UserDatabase::NothingToCopy) {
        mFunctions::MsgError(noDatabaseText(shipped));
        return {false, ExitNoShippedDatabase};
    }
    if (provided == UserDatabase::FolderNotMade || provided == UserDatabase::FolderNotWritable) {
        mFunctions::MsgError(dataFolderText(provided, SysParam.dataPath, folderFault));
        return {false, ExitNoConnection};
    }
    if (!CnOpen()) {
        // The file is left as it is: it may be the user's work, the user moves it aside.
        const QString why = whyUnusable(userDatabase(), examineDatabase(userDatabase()));
        mFunctions::MsgError(kNoConnection + QStringLiteral("\r\n") + userDatabase()
                             + (why.isEmpty() ? QString() : QStringLiteral("\r\n") + why));
        ResetConnection();
        return {false, ExitNoConnection};
    }
    if (!loadSysParam()) {
        discardMainWindow();
        return {false, ExitEndedByMainWindow};
    }

    const StartupWindows& w = windows();
    if (!w.showMainWindow) {
        std::fputs("ruvello: settings and wheel table loaded, but this build has no main window yet; exiting.\n", stderr);
        return {false, ExitNoMainWindow};
    }
    if (!SysParam.consense) {
        if (!w.showNotice || !w.showNotice()) {
            discardMainWindow();
            return {false, ExitNoticeDeclined};
        }
        // When the row is missing nothing is stored and the notice comes back at the next start.
        mDB::SetConfigValue(QStringLiteral("POLICY"), QStringLiteral("consense"),
                            QStringLiteral("CONSENSE=1#DATE=") + rt::now().toString(QStringLiteral("dd_MM_yyyy_HH_mm_ss")), true);
    }
    if (w.showSplash)
        w.showSplash();
    w.showMainWindow();
    return {true, ExitOk};
}

void resetProgramState()
{
    ResetConnection();
    SysParam = SysParamRecord{};
    mPrecarica::resetWheelTable();
    mDB::setSettingsKey(QString());
    setProgramFolder(QString());
    setProjectFolder(QString());
    rt::setLogFolder(QString());
    setStartupWindows({});
    mFunctions::setApplicationTitle(QString());
}

int Run()
{
    const StartResult r = Main();
    int status = r.exitStatus;
    if (r.running)
        status = QCoreApplication::exec();
    // Whatever closed the program, the windows go first (one that was still finishing its work
    // when the main window closed is destroyed now, with nothing of it left on the stack) and
    // the connection last.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (windows().unloadWindows)
        windows().unloadWindows();
    if (gConnection) {
        try {
            gConnection->connectionClose();
        } catch (const std::exception&) {
        }
    }
    ResetConnection();
    return status;
}

} // namespace mMain
