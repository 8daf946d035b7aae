#pragma once
// The change counter of the draw archive: one row that the database itself raises on every
// insert, update and delete of a draw, whichever program writes it. Reading it tells a run whether
// the draws changed while it read them; writes to the settings, the systems and the saved searches
// leave it alone. Plain C++, so that the database builder, which links no Qt, makes the counter
// with the statements the library adds it to an older database with.
#include <array>

namespace archivecounter {

inline constexpr const char* kTable = "archiveChanges";
inline constexpr const char* kRead = "SELECT changes FROM archiveChanges";
// Whether the counter holds its row (a damaged or hand-edited file may have lost it).
inline constexpr const char* kHasRow = "SELECT EXISTS (SELECT 1 FROM archiveChanges)";
// What each trigger does per row, and what a bulk write does once for all its rows: one text,
// joined into the triggers' statements as the compiler joins literals.
#define ARCHIVE_COUNTER_RAISE "UPDATE archiveChanges SET changes=changes+1"
inline constexpr const char* kRaise = ARCHIVE_COUNTER_RAISE;

struct Trigger {
    const char* name;
    const char* make; // leaves an existing trigger as it is
};

inline constexpr std::array<Trigger, 3> kTriggers = {{
    {"archiveChangesOnInsert", "CREATE TRIGGER IF NOT EXISTS archiveChangesOnInsert AFTER INSERT ON storico "
                               "BEGIN " ARCHIVE_COUNTER_RAISE "; END"},
    {"archiveChangesOnUpdate", "CREATE TRIGGER IF NOT EXISTS archiveChangesOnUpdate AFTER UPDATE ON storico "
                               "BEGIN " ARCHIVE_COUNTER_RAISE "; END"},
    {"archiveChangesOnDelete", "CREATE TRIGGER IF NOT EXISTS archiveChangesOnDelete AFTER DELETE ON storico "
                               "BEGIN " ARCHIVE_COUNTER_RAISE "; END"},
}};
#undef ARCHIVE_COUNTER_RAISE

// Make the counter, its row and its triggers where they are missing; they leave an existing one as it is.
inline constexpr std::array<const char*, 5> kMake = {
    "CREATE TABLE IF NOT EXISTS archiveChanges (changes INTEGER NOT NULL)",
    "INSERT INTO archiveChanges (changes) SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM archiveChanges)",
    kTriggers[0].make,
    kTriggers[1].make,
    kTriggers[2].make,
};

} // namespace archivecounter
