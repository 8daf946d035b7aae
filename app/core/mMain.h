#pragma once
#include "runtime/Variant.h"

#include <QString>
#include <functional>
#include <memory>

class cConnectionDB;

// The one connector of the process: made and opened by mMain::CnOpen at start-up, closed and
// released when the program ends.
extern std::shared_ptr<cConnectionDB> gConnection;

// Start-up: database parameters, the connection, the settings record, the wheel table, the
// application title, the user's consent, the splash and the main window.
namespace mMain {

// Exit status of the process when start-up ends it.
enum ExitStatus : int {
    ExitOk = 0,
    ExitNoDatabaseParams = 2, // setDBParams failed (its box was shown)
    ExitNoConnection = 3,     // the database could not be opened (the connection box was shown)
    ExitEndedByMainWindow = 4, // the main window's load ended the program (an update started)
    ExitNoticeDeclined = 5,   // the user did not accept the notice
    ExitNoMainWindow = 6,     // this build has no main window to show
    ExitNoShippedDatabase = 7, // no user's database, and the program's is missing, empty, no database, in use or unreadable (a box said why)
    ExitNoDisplay = 8,        // no display to show the windows on (standard error said so)
};

// True when the windows would have no display to go to, where the windowing system's start
// would abort the process: every platform QT_QPA_PLATFORM lists is X11 or Wayland (an empty list
// means X11, the default), no argument names a platform or a display, and the environment names
// no display, no Wayland session and no Wayland socket (passed or at its default place). Anything
// else is left to the windowing system.
bool displayMissing(int argc, const char* const* argv);
// The line standard error gets then, with the command that starts this program (its build tree's
// or its install's) in a virtual display.
QByteArray noDisplayLine();

// The windows start-up shows. Each is optional; without them start-up stops before the notice.
struct StartupWindows {
    // Makes the main window (hidden), binds its image lists and status line into SysParam and
    // runs its load logic. False ends the program (for example when an update was started).
    std::function<bool()> loadMainWindow;
    // Shows the modal notice; true when the user accepted it.
    std::function<bool()> showNotice;
    // Shows the modal splash until it closes itself.
    std::function<void()> showSplash;
    // Shows the main window, modeless.
    std::function<void()> showMainWindow;
    // Destroys the loaded main window without its closing logic (start-up ended early).
    std::function<void()> discardMainWindow;
    // Destroys every window still loaded (the program is ending).
    std::function<void()> unloadWindows;
};
void setStartupWindows(StartupWindows windows);

// Where start-up ended: `running` = the main window is up and the event loop should run.
struct StartResult {
    bool running = false;
    int exitStatus = ExitOk;
};

// The start-up sequence. Never shows a window when it ends the program early.
StartResult Main();
// Main, then the event loop until the main window closes, then the connector is released.
// The exit status of the process.
int Run();

// Database kind, file name, program folder, the user's data folder and the connection string
// (to the user's database) into SysParam. Label "mMain.setDBParams()".
bool setDBParams();
// What start-up finds at a database's path, read-only (nothing is written): this program's
// database (an SQLite database holding the tables start-up reads; only such a file is copied as
// the user's database), nothing (no file or an empty one), or why the file that is there cannot
// be used now: it is no database of the program's (or a damaged one), another program holds it,
// the user may not read it, or may not enter a folder on its way.
enum class DatabaseFile { Program, Missing, NoDatabase, InUse, Unreadable, FolderClosed };
DatabaseFile examineDatabase(const QString& path);
// What provideUserDatabase left: a user's database (which may still fail to open), nothing to
// copy it from, a data folder that cannot be made or in which nothing can be made, or a copy
// that could not be made.
enum class UserDatabase { There, NothingToCopy, FolderNotMade, FolderNotWritable, NotCopied };
// After setDBParams: when the user's data folder has no database yet, copies the one shipped in
// the program folder there, when it is the program's database (examineDatabase); `shippedFile`,
// when given, then receives what that file was found to be, and `folderFault` the system's reason
// when the data folder is at fault. A file of 0 bytes holds no data and counts as missing in the
// data folder; any other file there is never touched.
UserDatabase provideUserDatabase(DatabaseFile* shippedFile = nullptr, QString* folderFault = nullptr);
// The box of the data folder `folder` that cannot be made (FolderNotMade) or written
// (FolderNotWritable), with the system's reason.
QString dataFolderText(UserDatabase state, const QString& folder, const QString& reason);
// The database the build made in the program folder.
QString shippedDatabase();
// Copies the database `from` to `to`, complete or not at all; a database that appears at `to`
// meanwhile is kept as it is and counts as copied, an empty file there is replaced (never one
// filled while it is, which is kept, beside a new one made meanwhile if need be). Says on
// standard error when it fails, where it kept a file aside and which temporary name it could not
// remove.
bool copyDatabase(const QString& from, const QString& to);
// A new connector in gConnection, opened on SysParam.connectionString. False too when the file
// opens but holds no archive (an empty file, another database); nothing is written to it.
// Label "mMain.CnOpen()".
bool CnOpen();
// Drops gConnection without closing it.
void ResetConnection();
// Back to the state before start-up: no connector, an empty settings record and wheel table,
// the build's settings key, the default program and project folders and title, no start-up
// windows. Tests call it between cases.
void resetProgramState();
// Settings into SysParam (each failing item logged and boxed, loading goes on), then the main
// window's load and the wheel table. False only when the main window's load ended the program.
bool loadSysParam();
// First and last draw date of the archive as "DD/MM/YYYY" ("" for none). Both untouched when
// the query fails. Errors reach the caller.
void GetStoricoDateRange(Variant& first, Variant& last);

// The program folder: the executable's folder unless a test set another.
QString programFolder();
void setProgramFolder(const QString& folder); // a null text restores the default
// The folder of the project the program was built from, where ./run.sh is, unless a test set another.
QString projectFolder();
void setProjectFolder(const QString& folder); // a null text restores the default
// The folder of the user's database: $RUVELLO_DATA_HOME when set (every test program sets it, so
// no test reaches the user's files), else "Ruvello" in the user's data folder ($XDG_DATA_HOME, by
// default ~/.local/share).
QString dataFolder();

// The version text "v" + major + "." + minor + "." + revision.
QString versionText();

// The connector, or error 91 when there is none.
cConnectionDB& connection();

} // namespace mMain
