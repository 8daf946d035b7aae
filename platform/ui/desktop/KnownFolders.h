#pragma once
#include <QString>
#include <array>

// The platform's known folders: a fixed list of identifiers, and the few of them that exist on
// this desktop (the user's XDG folders and the home) resolved to paths.
namespace ui {

struct KnownFolder {
    const char* name; // the platform's name of the folder
    const char* id;   // its identifier, braced registry form
};

inline constexpr int KnownFolderCount = 126;
const std::array<KnownFolder, KnownFolderCount>& knownFolders();

// The path of a known folder given by its identifier text (braced, any letter case), or empty
// when the folder has no counterpart here or its directory does not exist.
QString knownFolderPath(const QString& id);

// The path of a system folder number (0 to 255), or empty as above.
QString systemFolderPath(int number);

} // namespace ui
