#pragma once
#include "Fetch.h"
#include "runtime/RtError.h"
#include "runtime/Variant.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ado {

class Connection;
class Recordset;

// One column of the current row of a recordset.
class Field {
public:
    Field(Recordset* rs, int column) : m_rs(rs), m_column(column) {}
    QString Name() const;
    Variant Value() const;
    // Same as Value(); reads naturally in expressions: rs->Fields("dtEstr").value()
    Variant value() const { return Value(); }

private:
    Recordset* m_rs;
    int m_column;
};

// A result set that behaves as fully fetched: RecordCount is exact and the cursor moves both
// ways. Rows are read from the database only as far as the caller walks (RecordCount, MoveLast
// and moves past the rows read so far read on), and are kept compactly for moves back. A read
// still open is finished by its connection before anything that may write runs on it, so the
// rows are those of the database when the recordset was opened. Field lookup by name ignores
// case; a column declared DATE reads as a date.
class Recordset {
public:
    enum ObjectState { StateClosed = 0, StateOpen = 1 };

    Recordset() = default;
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    void setCursorLocation(int location) { m_cursorLocation = location; }
    int CursorLocation() const { return m_cursorLocation; }

    // Runs `sql` on the connection. Throws RtError when it cannot run.
    void Open(const QString& sql, Connection& connection, int cursorType = 1, int lockType = 3, int options = 1);
    void Close();
    int State() const { return m_open ? StateOpen : StateClosed; }

    // The moves and reads below throw RtError when reading on fails (a database error met after
    // the first row).
    bool EOF_() const { return !has(0) || (m_pos >= 0 && !has(m_pos)); }
    bool BOF() const { return m_pos < 0 || !has(0); }
    bool eof() const { return EOF_(); }
    bool bof() const { return BOF(); }
    int RecordCount() const;
    // 1-based position; -1 when before the first or after the last row.
    int AbsolutePosition() const;
    void setAbsolutePosition(int position);

    void MoveNext();
    void MovePrevious();
    void MoveFirst();
    void MoveLast();
    void Move(int rows);

    int FieldCount() const { return int(m_columns.size()); }
    Field Fields(int index);
    Field Fields(const QString& name);
    // Index of a column by name (case ignored), -1 when there is none.
    int columnIndex(const QString& name) const;
    QString columnName(int index) const;
    // Value of a column of the current row; throws 3021 when there is no current row.
    Variant value(int column) const
    {
        if (m_open && column >= 0 && column < int(m_columns.size()) && m_pos >= 0 && size_t(m_pos) < m_rows.rows())
            return m_rows.value(size_t(m_pos), column);
        return checkedValue(column);
    }
    Variant value(const QString& name) const;

private:
    friend class Connection;
    friend int runStatements(Connection&, const QString&, Recordset&);

    void requireOpen() const;
    Variant checkedValue(int column) const;
    // True when row `index` exists, reading on to it when needed.
    bool has(qint64 index) const { return index >= 0 && (quint64(index) < m_rows.rows() || readTo(index)); }
    bool readTo(qint64 index) const;
    void readAll() const;
    // The rows of a statement: the columns, then (readOn) the statement positioned on its first
    // row, which stays open for the rest.
    void startRows(std::vector<FetchColumn> columns);
    void readOn(sqlite3_stmt* st, Connection& connection);
    void readOneMore() const;
    // Reads every row left (a failure is kept for the walk to meet) and closes the statement;
    // the connection calls it before anything runs that may write.
    void finishReading() const noexcept;
    void releaseStatement() const noexcept;
    void clearRows();

    std::vector<FetchColumn> m_columns;
    mutable RowStore m_rows;
    mutable sqlite3_stmt* m_reading = nullptr; // the statement when rows are left to read
    mutable Connection* m_readingOn = nullptr;
    mutable std::optional<RtError> m_readFailure;
    int m_pos = 0;
    bool m_open = false;
    int m_cursorLocation = 3;
};

using RecordsetPtr = std::shared_ptr<Recordset>;

} // namespace ado
