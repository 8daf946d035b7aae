/*
 * Chooses a log's folder from two settings held in function-local statics, an override by file
 * name and a common folder.
 */
#include "LogFolders.h"
#include <QHash>

namespace rt {
namespace {
QHash<QString, QString>& overrides()
{
    static QHash<QString, QString> h;
    return h;
}

QString overrideOf(const QString& fileName) { return overrides().value(fileName); }

QString& commonFolder()
{
    static QString f;
    return f;
}
} // namespace

void setLogFolderOverride(const QString& fileName, const QString& folder)
{
    if (folder.isNull())
        overrides().remove(fileName);
    else
        overrides().insert(fileName, folder);
}

void setLogFolder(const QString& folder) { commonFolder() = folder; }

QString logFolderFor(const QString& fileName, const QString& defaultFolder)
{
    // A name without an entry yields a null string. Null alone means unset; an empty folder counts
    // as set.
    const QString own = overrideOf(fileName);
    if (!own.isNull())
        return own;
    return commonFolder().isNull() ? defaultFolder : commonFolder();
}
} // namespace rt
