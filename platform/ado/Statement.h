#pragma once
#include "Connection.h"
#include "runtime/Variant.h"

#include <QString>

struct sqlite3_stmt;

namespace ado {

// One writing statement prepared once from a text with "?" placeholders and run many times,
// its values bound by position. Runs are not announced to the connection's listeners.
// Failures throw RtError with the database's message.
class Statement {
public:
    // Refuses a text that is not exactly one statement, or one that yields rows.
    Statement(ConnectionPtr connection, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Placeholders count from 1. Whole numbers, doubles, texts, Null, and dates as the
    // connection stores them ("YYYY-MM-DD"); any other kind throws 13.
    void bind(int position, const Variant& value);
    // Runs once with the values bound (they stay bound); returns the rows changed.
    int execute();

private:
    // Throws with the database's message, the statement ready to run again.
    [[noreturn]] void fail();

    ConnectionPtr m_connection; // kept: the statement must not outlive its database
    sqlite3_stmt* m_st = nullptr;
};

} // namespace ado
