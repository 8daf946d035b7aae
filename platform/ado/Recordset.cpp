/*
 * Gives a cursor over a query result whose rows are pulled from SQLite as moves and counts ask for
 * them, and kept in m_rows for moves back. Open has runStatements fill the recordset; after that
 * has() goes through readTo and readOneMore whenever the wanted row is not stored yet. m_reading
 * and m_readingOn are set and cleared together, and while they are set the connection's list holds
 * this recordset. The cursor m_pos is -1 before the first row and equals the row count after the
 * last.
 */
#include "Recordset.h"
#include "Connection.h"

#include <sqlite3.h>
#include <algorithm>
#include <limits>

namespace ado {

namespace {
RtError noCurrentRecord()
{
    return RtError(3021, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record."),
                   QStringLiteral("Recordset"));
}
} // namespace

QString Field::Name() const { return m_rs->columnName(m_column); }
// A Field holds no value of its own: each call asks the recordset, so the result follows the
// cursor and the recordset must outlive the Field.
Variant Field::Value() const { return m_rs->value(m_column); }

Recordset::~Recordset() { releaseStatement(); }

void Recordset::startRows(std::vector<FetchColumn> columns)
{
    std::vector<bool> isDate(columns.size());
    for (size_t i = 0; i < columns.size(); ++i)
        isDate[i] = columns[i].isDate;
    m_rows.start(isDate);
    m_columns = std::move(columns);
    m_pos = 0;
}

void Recordset::readOn(sqlite3_stmt* st, Connection& connection)
{
    // The statement already stands on its first row, so that row is stored before readOneMore
    // steps past it.
    m_rows.append(st);
    m_reading = st;
    m_readingOn = &connection;
    connection.m_reading.push_back(this);
}

void Recordset::releaseStatement() const noexcept
{
    // Makes a repeated call harmless, which matters because the end of the rows, clearRows and the
    // destructor all come here.
    if (!m_reading)
        return;
    sqlite3_finalize(m_reading);
    m_reading = nullptr;
    auto& list = m_readingOn->m_reading;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    m_readingOn = nullptr;
}

void Recordset::readOneMore() const
{
    const int rc = m_readingOn->step(m_reading);
    if (rc == SQLITE_ROW) {
        m_rows.append(m_reading);
        return;
    }
    // The error is taken while the statement still exists, since its handle leads to the database.
    // It is kept rather than thrown, so the rows read so far stay usable.
    if (rc != SQLITE_DONE)
        m_readFailure = engineError(sqlite3_db_handle(m_reading));
    releaseStatement();
}

bool Recordset::readTo(qint64 index) const
{
    // Ends because each pass stores a row or closes the statement. With 3 rows stored, index 5
    // takes up to three more steps.
    while (m_reading && quint64(index) >= m_rows.rows())
        readOneMore();
    if (quint64(index) < m_rows.rows())
        return true;
    if (m_readFailure) { // the rows end where reading failed; the walk that gets there is told once
        const RtError failure = *m_readFailure;
        m_readFailure.reset();
        throw failure;
    }
    return false;
}

// No row can have this index, so the loop in readTo runs until the statement is closed; a kept
// failure is thrown from here.
void Recordset::readAll() const { readTo(std::numeric_limits<qint64>::max()); }

void Recordset::finishReading() const noexcept
{
    try {
        while (m_reading)
            readOneMore();
    } catch (const std::exception& e) { // no memory for the rows
        m_readFailure = toRtError(e);
        // Closing the statement here also takes this recordset off the connection's list, so no
        // half-read statement is left when memory runs out.
        releaseStatement();
    }
}

void Recordset::clearRows()
{
    releaseStatement();
    m_rows.clear();
    m_readFailure.reset();
    m_columns.clear();
    m_pos = 0;
}

void Recordset::Open(const QString& sql, Connection& connection, int cursorType, int lockType, int options)
{
    if (m_open)
        throw RtError(3705, QStringLiteral("Operation is not allowed when the object is open."), QStringLiteral("Recordset"));
    // What runs is the text willExecute returns, which need not be the one passed in.
    const QString source = connection.willExecute(sql, cursorType, lockType, options, this);
    clearRows();
    int changes = 0;
    try {
        changes = runStatements(connection, source, *this);
    } catch (const RtError& e) {
        // Rows of an earlier statement in the text may already be stored, so they are dropped
        // before the failure is announced; m_open is still false and Open can be called again.
        clearRows();
        connection.executeComplete(0, &e, this);
        throw;
    }
    m_open = true;
    connection.executeComplete(changes, nullptr, this);
}

void Recordset::Close()
{
    requireOpen();
    m_open = false;
    clearRows();
}

void Recordset::requireOpen() const
{
    if (!m_open)
        throw RtError(3704, QStringLiteral("Operation is not allowed when the object is closed."), QStringLiteral("Recordset"));
}

int Recordset::RecordCount() const
{
    // Reads all remaining rows, so the first call on a long result is slow and may throw. A closed
    // recordset holds no rows and counts 0.
    readAll();
    return int(m_rows.rows());
}

int Recordset::AbsolutePosition() const
{
    if (m_pos < 0 || !has(m_pos))
        return -1;
    return m_pos + 1;
}

void Recordset::setAbsolutePosition(int position)
{
    requireOpen();
    if (position < 1 || !has(position - 1))
        throw RtError(3001, QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another."));
    m_pos = position - 1;
}

void Recordset::MoveNext()
{
    requireOpen();
    // Lets the cursor go one past the last row and no further: with 3 rows it goes from 2 to 3,
    // and the next call throws.
    if (EOF_())
        throw noCurrentRecord();
    ++m_pos;
}

void Recordset::MovePrevious()
{
    requireOpen();
    // From row 0 the cursor goes to -1, which is BOF; another call there throws.
    if (BOF())
        throw noCurrentRecord();
    --m_pos;
}

void Recordset::MoveFirst()
{
    requireOpen();
    m_pos = 0;
}

void Recordset::MoveLast()
{
    requireOpen();
    const int count = RecordCount();
    // An empty result keeps the cursor at 0, where BOF and EOF are both true.
    m_pos = count == 0 ? 0 : count - 1;
}

void Recordset::Move(int rows)
{
    requireOpen();
    if (rows != 0 && (EOF_() || BOF()))
        throw noCurrentRecord();
    // Moving past either end leaves the cursor at BOF or EOF.
    const qint64 target = qint64(m_pos) + rows;
    // With 5 rows and the cursor at 3, Move(-4) stops at -1 and Move(4) at 5. When has() fails
    // every row has been read, so the stored count is the full count.
    if (target < 0)
        m_pos = -1;
    else if (has(target))
        m_pos = int(target);
    else
        m_pos = int(m_rows.rows());
}

int Recordset::columnIndex(const QString& name) const
{
    // When two columns share a name, the first one is found.
    for (int i = 0; i < int(m_columns.size()); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString Recordset::columnName(int index) const
{
    requireOpen();
    if (index < 0 || index >= int(m_columns.size()))
        throw RtError(3265, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    return m_columns[index].name;
}

Field Recordset::Fields(int index)
{
    columnName(index); // validates
    return Field(this, index);
}

Field Recordset::Fields(const QString& name)
{
    requireOpen();
    const int i = columnIndex(name);
    if (i < 0)
        throw RtError(3265, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    return Field(this, i);
}

// Slow path of the inline value(int): it reads on to a row not stored yet, or throws the error
// that fits.
Variant Recordset::checkedValue(int column) const
{
    requireOpen();
    if (column < 0 || column >= int(m_columns.size()))
        throw RtError(3265, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    if (m_pos < 0 || !has(m_pos))
        throw noCurrentRecord();
    return m_rows.value(size_t(m_pos), column);
}

Variant Recordset::value(const QString& name) const
{
    requireOpen();
    const int i = columnIndex(name);
    if (i < 0)
        throw RtError(3265, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    return value(i);
}

} // namespace ado
