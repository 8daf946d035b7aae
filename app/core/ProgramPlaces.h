#pragma once
#include <QString>

// Where the program reads what it ships and writes what it makes. Run from its build tree, all
// of it is the program folder. Installed, the program folder is only read: what ships (the
// database and the help) lies in the installation's share folder, and what the program writes
// goes into the user's folders: the logs into the state folder, the downloads into the cache.
struct ProgramPlaces {
    bool installed = false;
    QString shipped;   // the shipped data.bin and the help folder
    QString logs;      // every log; null: each in its own place (the program's, a library's folder)
    QString downloads; // storico.zip, storico.txt and the program update's installer
};

namespace mMain {
// The places of a program whose executable lies in `programFolder`: installed when the
// installation's share folder for it lies where an install puts it, relative to that folder.
ProgramPlaces placesOf(const QString& programFolder);
// The places of this program (of its program folder, mMain::programFolder).
ProgramPlaces programPlaces();
// "Ruvello" in the user's state folder: $XDG_STATE_HOME when it is set and absolute, else
// ~/.local/state.
QString userStateFolder();
// "Ruvello" in the user's cache folder: $XDG_CACHE_HOME when it is set and absolute, else ~/.cache.
QString userCacheFolder();
} // namespace mMain
