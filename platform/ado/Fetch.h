#pragma once
#include "runtime/Variant.h"

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace ado {
class Connection;
class Recordset;

struct FetchColumn {
    QString name;
    bool isDate = false;
};

// The rows of a result, kept so that no value object exists until a caller reads it: one 4-byte
// cell per value, holding a whole number that fits 32 bits or a date itself, or the index of a
// value kept once per column (a text is kept once for a run of equal texts, a short one once).
class RowStore {
public:
    RowStore() = default;
    ~RowStore() { clear(); }
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    // Forgets every row and sets the columns; `isDate[i]` makes a text of column i read as a date.
    void start(const std::vector<bool>& isDate);
    // Appends the statement's current row.
    void append(sqlite3_stmt* st);
    size_t rows() const { return m_rows; }
    Variant value(size_t row, int column) const
    {
        const Column& c = m_columns[size_t(column)];
        const qint32 cell = m_cells[row * m_columns.size() + size_t(column)];
        const Kind kind = c.kinds.empty() ? c.uniform : Kind(c.kinds[row]);
        return kind == Int ? Variant(qint64(cell)) : c.value(kind, cell);
    }
    void clear();

private:
    enum Kind : quint8 { Null, Int, Wide, Double, Text, Date, FarDate, Bytes };
    struct Column {
        bool isDate = false;
        Kind uniform = Null;       // the kind of every row as long as `kinds` is empty
        std::vector<quint8> kinds; // per row, once two rows differ in kind
        std::vector<qint64> wides; // whole numbers beyond 32 bits, doubles (their bits), far dates
        std::vector<QString> texts;
        std::vector<QByteArray> blobs;
        // Texts met before: the last one and the short ones (wheel codes, flags), so that a
        // repeated text is read once and shares its value.
        struct Seen {
            std::string raw;
            Kind kind;
            qint32 cell;
            bool is(const char* p, int n) const
            {
                if (raw.size() != size_t(n))
                    return false;
                for (int i = 0; i < n; ++i) // mostly a few bytes: no call
                    if (raw[size_t(i)] != p[i])
                        return false;
                return true;
            }
        };
        Seen last;
        bool hasLast = false;
        std::vector<Seen> shorts;

        void put(size_t row, Kind kind)
        {
            if (row == 0)
                uniform = kind;
            else if (kinds.empty() && kind != uniform)
                kinds.assign(row, uniform);
            if (!kinds.empty())
                kinds.push_back(kind);
        }
        void text(const char* p, int n, Kind& kind, qint32& cell);
        void date(qint64 day, Kind& kind, qint32& cell);
        Variant value(Kind kind, qint32 cell) const;
    };
    std::vector<Column> m_columns;
    std::vector<qint32> m_cells; // row after row, one per column; room after the last row
    size_t m_rows = 0;
};

// Runs every statement of `sql` in turn; the last one that yields rows gives them to `rs` (the
// earlier ones are dropped). When that statement is the last of the text and only reads, it
// stays open in `rs` and its rows are read as the caller walks them; otherwise its rows are read
// before the next statement runs. Throws RtError when a statement fails (earlier statements
// have run). Returns the rows changed by the statements that yield no rows.
int runStatements(Connection& connection, const QString& sql, Recordset& rs);

// True when nothing but blanks, comments and semicolons is left in [p, end).
bool nothingLeft(const char* p, const char* end);

} // namespace ado
