#pragma once
#include <QString>

// Where the logs go. Each log has a default place (the program's own in the program folder, a
// library's in the library's folder); an installed program sends them all to one folder of the
// user's instead, and tests move a log file elsewhere by its file name ("ErrTessaro.log",
// "Err.log", ...).
namespace rt {
// A null folder restores the default place.
void setLogFolderOverride(const QString& fileName, const QString& folder);
// The folder of every log that no override moves; a null folder: each log's default place.
void setLogFolder(const QString& folder);
// The folder the log `fileName` goes to: its override, else the log folder, else `defaultFolder`.
QString logFolderFor(const QString& fileName, const QString& defaultFolder);
} // namespace rt
