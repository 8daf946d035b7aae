#pragma once
#include <QString>

// Temporary files made safely in a shared folder: the final name is created exclusively, so no
// other file (or link) of that name can be taken over.
namespace rt {

// The user's temporary folder, ending with "/".
QString tempFolder();

// Creates a new empty file "<prefix><6 random characters>" plus "." + extension when the
// extension is not blank, in `folder`, exclusively and readable by the user only. Returns its
// full path, or an empty text when no file could be created; `systemError`, when given, then
// receives the system's error number.
QString createTempFile(const QString& folder, const QString& prefix, const QString& extension, int* systemError = nullptr);

} // namespace rt
