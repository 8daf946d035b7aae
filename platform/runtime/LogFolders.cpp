#include "LogFolders.h"
#include <QHash>

namespace rt {
namespace {
QHash<QString, QString>& overrides()
{
    static QHash<QString, QString> h;
    return h;
}
} // namespace

void setLogFolderOverride(const QString& fileName, const QString& folder)
{
    if (folder.isNull())
        overrides().remove(fileName);
    else
        overrides().insert(fileName, folder);
}

QString logFolderOverride(const QString& fileName) { return overrides().value(fileName); }
} // namespace rt
