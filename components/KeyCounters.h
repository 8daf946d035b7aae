#pragma once
// The tables whose keys are given once (the saved searches, the systems) and the statements that
// keep their key counters. Plain C++, so that the database builder, which links no Qt, starts the
// counters with the same statements the library keeps them with.
#include <array>
#include <string>

namespace keycounter {

// A table whose keys are given once, and its key column.
struct KeyedTable {
    const char* table;
    const char* key;
};
inline constexpr KeyedTable kSavedSearches{"tRicerche", "idRicerca"};
inline constexpr KeyedTable kSystems{"tSistemi", "idSis"};
inline constexpr KeyedTable kKeyedTables[] = {kSavedSearches, kSystems};

// A table's counter is the row the engine keeps for it in sqlite_sequence. These statements
// create the counter of `t` when it has none, then raise it to its largest stored key, plus `ahead`.
inline std::array<std::string, 2> raiseCounter(const KeyedTable& t, int ahead)
{
    const std::string name = std::string("'") + t.table + "'";
    return {"INSERT INTO sqlite_sequence (name,seq) SELECT " + name + ",0 WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name="
                + name + ")",
            "UPDATE sqlite_sequence SET seq=max(coalesce(seq,0),(SELECT coalesce(max(" + std::string(t.key) + "),0) FROM " + t.table
                + "))+" + std::to_string(ahead) + " WHERE name=" + name};
}

} // namespace keycounter
