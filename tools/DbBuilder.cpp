/*
 * Builds a SQLite database inside one transaction, under a temporary name, and gives it its real
 * name only when it is complete. buildDatabase runs the schema, the seed, the draws, the reduced
 * systems, the two kinds of counters and the extra SQL in that order, and the first failure skips
 * the rest. Draw lines go through parseLine into insertArchive, which numbers the contests as it
 * reads and so needs the archive sorted by date. Errors travel as text, and an empty string means
 * success. The row count is the one piece of state that outlives a call.
 */
#include "DbBuilder.h"
#include "ShippedSystems.h"
#include "components/DrawRule.h"
#include "components/ArchiveCounter.h"
#include "components/EmptyFile.h"
#include "components/KeyCounters.h"

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Draw rows inserted since the last call of buildDatabase began; blank lines are not counted.
long g_rows = 0;

// Fails when the file cannot be opened. An empty file counts as read and gives an empty string.
bool readFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// sqlite3_exec runs all the statements in the text, so a whole schema goes through in one call,
// and an empty text succeeds. SQLite allocates the message, so it is copied into err before being
// freed. On success err is left as it was.
bool exec(sqlite3* db, const std::string& sql, std::string& err)
{
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
        err = msg ? msg : "sqlite error";
        sqlite3_free(msg);
        return false;
    }
    return true;
}

// One archive line: "YYYY/MM/DD\tWW\tn1\tn2\tn3\tn4\tn5".
struct Line {
    std::string isoDate;
    int year = 0;
    std::string wheel;
    drawrule::Numbers n{};
};

// Reads one line; on failure says what is wrong with it.
bool parseLine(const std::string& text, Line& line, std::string& why)
{
    std::string fields[7];
    size_t start = 0;
    for (int i = 0; i < 7; ++i) {
        size_t tab = text.find('\t', start);
        if (i < 6 && tab == std::string::npos) {
            why = "fewer than seven tab-separated fields";
            return false;
        }
        // The seventh field takes the rest of the line, further tabs included, and goes to
        // readDraw like that.
        fields[i] = text.substr(start, i < 6 ? tab - start : std::string::npos);
        start = tab + 1;
    }
    const std::string& d = fields[0];
    if (d.size() != 10 || d[4] != '/' || d[7] != '/' || d.find_first_not_of("0123456789/") != std::string::npos) {
        why = "the date '" + d + "' is not YYYY/MM/DD";
        return false;
    }
    // "2020/01/04" becomes "2020-01-04", the form in which the dates are stored and compared as
    // text.
    line.isoDate = d.substr(0, 4) + "-" + d.substr(5, 2) + "-" + d.substr(8, 2);
    line.year = std::stoi(d.substr(0, 4));
    line.wheel = fields[1];
    const std::optional<drawrule::Numbers> n = drawrule::readDraw({fields[2], fields[3], fields[4], fields[5], fields[6]});
    if (!n) {
        why = "the numbers '" + fields[2] + " " + fields[3] + " " + fields[4] + " " + fields[5] + " " + fields[6]
            + "' are not five different numbers 1-90 or five 0s";
        return false;
    }
    line.n = *n;
    return true;
}

std::string insertArchive(sqlite3* db, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "cannot read " + path;
    sqlite3_stmt* st = nullptr;
    const char* sql = "INSERT INTO storico (concorsoNumero,dtEstr,ruota,estr1,estr2,estr3,estr4,estr5) "
                      "VALUES (?,?,?,?,?,?,?,?)";
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        return sqlite3_errmsg(db);
    std::string text, lastDate;
    int year = 0, contest = 0;
    long lineNo = 0;
    std::string err;
    while (std::getline(in, text)) {
        ++lineNo;
        // The file is opened in binary mode, so a line ending in CR LF keeps its CR, which would
        // otherwise stick to the last number.
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        // Blank lines are skipped after being counted, so the line number in an error matches the
        // file.
        if (text.empty())
            continue;
        Line line;
        std::string why;
        if (!parseLine(text, line, why)) {
            // Leaves the loop instead of returning, so that the statement is still finalized
            // below.
            err = path + ":" + std::to_string(lineNo) + ": " + why;
            break;
        }
        // The contest number moves on when the date changes, and rows of the same date share it.
        // After the last date of 2019, 2020-01-04 gets 1 and the next date 2. A date that came
        // back later in the file would get a second number.
        if (line.isoDate != lastDate) {
            contest = (line.year == year) ? contest + 1 : 1;
            year = line.year;
            lastDate = line.isoDate;
        }
        sqlite3_bind_int(st, 1, contest);
        // SQLITE_TRANSIENT makes SQLite copy the text, since line is gone at the end of this pass.
        sqlite3_bind_text(st, 2, line.isoDate.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, line.wheel.c_str(), -1, SQLITE_TRANSIENT);
        for (int i = 0; i < 5; ++i)
            sqlite3_bind_int(st, 4 + i, line.n[i]);
        if (sqlite3_step(st) != SQLITE_DONE) {
            err = path + ":" + std::to_string(lineNo) + ": " + sqlite3_errmsg(db);
            break;
        }
        sqlite3_reset(st);
        ++g_rows;
    }
    sqlite3_finalize(st);
    return err;
}

// The key counters of the tables whose keys the program gives, at the largest key each holds: the
// program never gives a key below its counter again, so a key freed by a delete stays used.
std::string writeKeyCounters(sqlite3* db)
{
    std::string err;
    for (const keycounter::KeyedTable& table : keycounter::kKeyedTables)
        for (const std::string& statement : keycounter::raiseCounter(table, 0))
            if (!exec(db, statement, err))
                return err;
    return err;
}

// The archive's change counter, made once the draws are in: its triggers need not count them.
std::string writeArchiveCounter(sqlite3* db)
{
    std::string err;
    for (const char* statement : archivecounter::kMake)
        if (!exec(db, statement, err))
            return err;
    return err;
}

} // namespace

long lastBuildRowCount() { return g_rows; }

std::string buildDatabase(const std::string& outPath, const DbBuildInputs& inputs)
{
    g_rows = 0;
    // Checked before anything is written, so a file with data is left untouched.
    if (emptyfile::holdsData(outPath))
        return outPath + " already exists";
    std::string schema, seed;
    if (!readFile(inputs.schemaPath, schema))
        return "cannot read " + inputs.schemaPath;
    if (!inputs.seedPath.empty() && !readFile(inputs.seedPath, seed))
        return "cannot read " + inputs.seedPath;

    // Build under a temporary name so that a failed build never leaves a half-made database.
    const std::string tmp = outPath + ".part";
    // A .part file left by an interrupted build would otherwise be opened again, and the schema
    // would run on top of its tables.
    std::remove(tmp.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // The handle is usually set even when opening fails: it carries the message and still has
        // to be closed.
        std::string e = db ? sqlite3_errmsg(db) : "cannot open";
        sqlite3_close(db);
        return e;
    }
    std::string err;
    // Without a seed path the seed is an empty text, which exec accepts. If a step fails after
    // BEGIN there is no explicit rollback: closing the connection drops the open transaction, and
    // the file is removed.
    bool ok = exec(db, "BEGIN", err) && exec(db, schema, err) && exec(db, seed, err);
    if (ok && !inputs.storicoPath.empty()) {
        err = insertArchive(db, inputs.storicoPath);
        ok = err.empty();
    }
    if (ok && inputs.withSystems) {
        err = insertShippedSystems(db);
        ok = err.empty();
    }
    if (ok) {
        err = writeKeyCounters(db);
        ok = err.empty();
    }
    if (ok) {
        err = writeArchiveCounter(db);
        ok = err.empty();
    }
    if (ok && !inputs.extraSql.empty())
        ok = exec(db, inputs.extraSql, err);
    ok = ok && exec(db, "COMMIT", err);
    // Gathers the planner's statistics once the rows are committed. A failure here also discards
    // the file.
    if (ok)
        ok = exec(db, "ANALYZE", err);
    // Closed before the file is renamed or removed, so no connection is open on it by then.
    sqlite3_close(db);
    if (!ok) {
        std::remove(tmp.c_str());
        return err;
    }
    // On POSIX systems the rename replaces an empty file at the target in one step, so readers
    // never see a half-built database there.
    if (std::rename(tmp.c_str(), outPath.c_str()) != 0) {
        std::remove(tmp.c_str());
        return "cannot rename " + tmp;
    }
    return {};
}
