#include "ProgramPlaces.h"
#include "mMain.h"

#include "BuildSettings.h"

#include <QDir>
#include <QFileInfo>

namespace mMain {
namespace {
const QString kOwnFolder = QStringLiteral("/Ruvello");

// "Ruvello" in the folder the variable names; a value that is not absolute is to be ignored, as
// the XDG folders' rules say, and `underHome` in the home folder is taken instead.
QString userFolder(const char* variable, const QString& underHome)
{
    QString home = qEnvironmentVariable(variable);
    if (!QDir::isAbsolutePath(home))
        home = QDir::homePath() + underHome;
    return home + kOwnFolder;
}
} // namespace

QString userStateFolder() { return userFolder("XDG_STATE_HOME", QStringLiteral("/.local/state")); }
QString userCacheFolder() { return userFolder("XDG_CACHE_HOME", QStringLiteral("/.cache")); }

ProgramPlaces placesOf(const QString& programFolder)
{
    // The share folder's place relative to the program's is the install layout's: an install
    // anywhere (a package's /usr, a user's ~/.local) finds it, a build tree has none.
    const QString share = QDir::cleanPath(programFolder + u'/' + QString::fromUtf8(RUVELLO_SHARE_FROM_BIN));
    if (!QFileInfo(share).isDir())
        return {false, programFolder, QString(), programFolder};
    return {true, share, userStateFolder(), userCacheFolder()};
}

ProgramPlaces programPlaces() { return placesOf(programFolder()); }
} // namespace mMain
