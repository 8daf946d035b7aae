#include "ProgramPlaces.h"
#include "mMain.h"

#include "BuildSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace mMain {
namespace {
const QString kOwnFolder = QStringLiteral("/Ruvello");
} // namespace

QString userStateFolder()
{
    QString home = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(home))
        home = QDir::homePath() + QStringLiteral("/.local/state");
    return home + kOwnFolder;
}

QString userCacheFolder() { return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + kOwnFolder; }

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
