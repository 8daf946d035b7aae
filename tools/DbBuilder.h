#pragma once
#include <string>

// Builds a draws database from the schema, the seed rows, an optional draw archive in the
// import format (YYYY/MM/DD, wheel code, five numbers, tab separated) and optional extra SQL.
// Used by makedb for data.bin and by the tests for their fixtures.
struct DbBuildInputs {
    std::string schemaPath;
    std::string seedPath;
    std::string storicoPath;   // empty: no draws
    std::string extraSql;      // run last, inside the same transaction
    bool withSystems = false;  // the shipped reduced systems (kind 'S'), before extraSql
};

// Creates `outPath`, which must not hold data (an empty file is made anew, as a missing one is).
// Returns an empty string on success, else the reason.
// The draws get contest numbers counted from 1 within each year, by draw date.
std::string buildDatabase(const std::string& outPath, const DbBuildInputs& inputs);

// Number of the archive lines read by the last successful build (for the tool's message).
long lastBuildRowCount();
