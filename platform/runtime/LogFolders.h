#pragma once
#include <QString>

// Tests move a log file elsewhere by its file name ("ErrTessaro.log", "Err.log", ...).
// A null folder restores the default place.
namespace rt {
void setLogFolderOverride(const QString& fileName, const QString& folder);
QString logFolderOverride(const QString& fileName); // null when not overridden
} // namespace rt
