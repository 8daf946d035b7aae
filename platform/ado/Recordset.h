#pragma once
#include "Fetch.h"
#include "runtime/Variant.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

struct sqlite3;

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

// A fully fetched result set: every row is read when it opens, so RecordCount is exact and the
// cursor moves both ways. Field lookup by name ignores case; a column declared DATE reads as a date.
class Recordset {
public:
    enum ObjectState { StateClosed = 0, StateOpen = 1 };

    Recordset() = default;

    void setCursorLocation(int location) { m_cursorLocation = location; }
    int CursorLocation() const { return m_cursorLocation; }

    // Runs `sql` on the connection and fetches every row. Throws RtError on failure.
    void Open(const QString& sql, Connection& connection, int cursorType = 1, int lockType = 3, int options = 1);
    void Close();
    int State() const { return m_open ? StateOpen : StateClosed; }

    bool EOF_() const { return m_pos >= m_rowCount || m_rowCount == 0; }
    bool BOF() const { return m_pos < 0 || m_rowCount == 0; }
    bool eof() const { return EOF_(); }
    bool bof() const { return BOF(); }
    int RecordCount() const { return m_rowCount; }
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
    Variant value(int column) const;
    Variant value(const QString& name) const;

    // Takes the rows of a finished query (used by Connection::Execute).
    void adopt(FetchResult&& result);

private:
    void requireOpen() const;

    std::vector<FetchColumn> m_columns;
    CellStore m_cells; // row after row
    int m_rowCount = 0;
    int m_pos = 0;
    bool m_open = false;
    int m_cursorLocation = 3;
};

using RecordsetPtr = std::shared_ptr<Recordset>;

} // namespace ado
