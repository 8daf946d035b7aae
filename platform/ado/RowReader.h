#pragma once
#include "Connection.h"

#include <QString>
#include <sqlite3.h>
#include <exception>
#include <functional>
#include <string_view>

namespace ado {

// A forward-only read of one statement that yields rows. The engine hands each row's values,
// read in place, to a function of the caller while it reads the row: nothing is kept, and no
// value is fetched through a call on the statement (taking the seven values of a row that way
// costs about a fifth of reading it). It is announced to the connection's listeners as a
// recordset's opening is. It shows the database as it was when it started: anything that may
// write on the connection first ends it, and the read then reports that it was cut short.
// The function sees exactly the rows the statement gives, in their order, each in the step that
// gives it: a statement the engine sorts (an ORDER BY no index gives, a grouping) would hand it
// the rows before the sort, and one that leaves out rows after reading them (a LIMIT, a compound)
// rows outside the result, so the reader refuses them.
// While the read is open the database's read lock is held, and another program's write waits for
// it: a caller that lets the event loop run reads to the end (or ends the read) first.
class RowReader {
public:
    // SQLite's storage classes of a value.
    enum Type { Integer = 1, Float = 2, Text = 3, Blob = 4, Null = 5 };

    // The values of the row being read, as they are stored; valid during the call only.
    class Row {
    public:
        // A value (columns from 0) and its storage class: `out` gets the UTF-8 bytes of a Text.
        // A column past the last reads as Null. Inline, as every value of a long read passes here.
        Type text(int column, std::string_view& out) const
        {
            sqlite3_value* v = value(column);
            if (!v)
                return Null;
            const int type = sqlite3_value_type(v);
            if (type == SQLITE_TEXT)
                out = std::string_view(reinterpret_cast<const char*>(sqlite3_value_text(v)), size_t(sqlite3_value_bytes(v)));
            return Type(type);
        }
        // The values of `count` columns from `first` on, up to the first that is not an Integer:
        // Integer when all are, else the storage class of that one, whose column goes to `at`.
        // `out` gets the numbers before it.
        Type integers(int first, int count, qint64* out, int& at) const
        {
            for (int i = 0; i < count; ++i) {
                sqlite3_value* v = value(first + i);
                const int type = v ? sqlite3_value_type(v) : SQLITE_NULL;
                if (type != SQLITE_INTEGER) {
                    at = first + i;
                    return Type(type);
                }
                out[i] = sqlite3_value_int64(v);
            }
            return Integer;
        }

    private:
        friend class RowReader;
        Row(sqlite3_value** values, int count) : m_values(values), m_count(count) {}
        sqlite3_value* value(int column) const { return column >= 0 && column < m_count ? m_values[column] : nullptr; }
        sqlite3_value** m_values;
        int m_count;
    };
    using OnRow = std::function<void(const Row&)>;

    // Prepares "SELECT ado_row_reader(?1,<columns>) <rest>", exactly one statement that only
    // reads and carries no LIMIT, with the reader bound to ?1, and runs it up to its first row, which onRow has then been given. `columns` is a comma
    // list of column expressions, `rest` the statement's FROM and what follows. Throws RtError
    // when it cannot run or is refused (the listeners hear of it as of a recordset's failure) and
    // what onRow throws. A statement refused at a step may have handed onRow rows before: a caller
    // keeps nothing of a read that throws.
    RowReader(Connection& connection, const QString& columns, const QString& rest, OnRow onRow);
    ~RowReader();
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    // True while there is a current row.
    bool atRow() const { return m_atRow; }
    // Moves to the next row, giving it to onRow; throws RtError when the database fails or the
    // statement is refused, and what onRow throws.
    void next();
    // True when a write on the connection ended the read before its last row.
    bool cutShort() const { return m_cutShort; }

private:
    friend class Connection;
    // Makes the row function known to a connection's engine; false when it cannot.
    static bool addRowFunction(sqlite3* db);
    static void rowFunction(sqlite3_context* context, int count, sqlite3_value** values);
    void end(bool cutShort) noexcept;
    // Ends the read and throws: the statement would show the function other rows.
    [[noreturn]] void refuse();

    Connection& m_connection;
    OnRow m_onRow;
    sqlite3_stmt* m_st = nullptr;
    std::exception_ptr m_failure; // what onRow threw
    quint32 m_calls = 0;          // calls of the function in the current step
    quint64 m_steps = 0;          // steps run
    bool m_atRow = false;
    bool m_cutShort = false;
};

} // namespace ado
