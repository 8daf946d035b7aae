#pragma once
#include "Connection.h"

#include <QString>
#include <string_view>

struct sqlite3_stmt;

namespace ado {

// A forward-only read of one statement that yields rows, each value read in place from the
// database: nothing is kept, so a reader that keeps only what it needs pays for nothing else.
// It is announced to the connection's listeners as a recordset's opening is. It shows the
// database as it was when it started: anything that may write on the connection first ends it,
// and the read then reports that it was cut short.
class RowReader {
public:
    // SQLite's storage classes of a value.
    enum Type { Integer = 1, Float = 2, Text = 3, Blob = 4, Null = 5 };

    // Runs `sql`, exactly one statement that only reads, up to its first row. Throws RtError
    // when it cannot run (the listeners hear of it as of a recordset's failure).
    RowReader(Connection& connection, const QString& sql);
    ~RowReader();
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    // True while there is a current row.
    bool atRow() const { return m_atRow; }
    // Moves to the next row; throws RtError when the database fails.
    void next();
    // True when a write on the connection ended the read before its last row.
    bool cutShort() const { return m_cutShort; }

    // A value of the current row (columns from 0) and its storage class: `out` gets the number
    // of an Integer, or the UTF-8 bytes of a Text (valid until the next move).
    Type integer(int column, qint64& out) const;
    Type text(int column, std::string_view& out) const;
    // The values of `count` columns from `first` on, as integer() reads them, up to the first that
    // is not an Integer: Integer when all are, else the storage class of that one, whose column
    // goes to `at` (out has the numbers before it).
    Type integers(int first, int count, qint64* out, int& at) const;

private:
    friend class Connection;
    void end(bool cutShort) noexcept;

    Connection& m_connection;
    sqlite3_stmt* m_st = nullptr;
    bool m_atRow = false;
    bool m_cutShort = false;
};

} // namespace ado
