#include "Recordset.h"
#include "Connection.h"

namespace ado {

namespace {
RtError noCurrentRecord()
{
    return RtError(3021, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record."),
                   QStringLiteral("Recordset"));
}
} // namespace

QString Field::Name() const { return m_rs->columnName(m_column); }
Variant Field::Value() const { return m_rs->value(m_column); }

void Recordset::adopt(FetchResult&& result)
{
    m_columns = std::move(result.columns);
    m_cells = std::move(result.cells);
    m_rowCount = result.rowCount;
    m_pos = 0;
    m_open = !m_columns.empty();
}

void Recordset::Open(const QString& sql, Connection& connection, int cursorType, int lockType, int options)
{
    if (m_open)
        throw RtError(3705, QStringLiteral("Operation is not allowed when the object is open."), QStringLiteral("Recordset"));
    const QString source = connection.willExecute(sql, cursorType, lockType, options, this);
    FetchResult result;
    try {
        fetchAll(connection, source, result);
    } catch (const RtError& e) {
        connection.executeComplete(0, &e, this);
        throw;
    }
    adopt(std::move(result));
    m_open = true;
    connection.executeComplete(result.changes, nullptr, this);
}

void Recordset::Close()
{
    requireOpen();
    m_open = false;
    m_cells.clear();
    m_rowCount = 0;
    m_columns.clear();
    m_pos = 0;
}

void Recordset::requireOpen() const
{
    if (!m_open)
        throw RtError(3704, QStringLiteral("Operation is not allowed when the object is closed."), QStringLiteral("Recordset"));
}

int Recordset::AbsolutePosition() const
{
    if (m_rowCount == 0 || m_pos < 0 || m_pos >= m_rowCount)
        return -1;
    return m_pos + 1;
}

void Recordset::setAbsolutePosition(int position)
{
    requireOpen();
    if (position < 1 || position > m_rowCount)
        throw RtError(3001, QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another."));
    m_pos = position - 1;
}

void Recordset::MoveNext()
{
    requireOpen();
    if (EOF_())
        throw noCurrentRecord();
    ++m_pos;
}

void Recordset::MovePrevious()
{
    requireOpen();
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
    m_pos = m_rowCount == 0 ? 0 : m_rowCount - 1;
}

void Recordset::Move(int rows)
{
    requireOpen();
    if (rows != 0 && (EOF_() || BOF()))
        throw noCurrentRecord();
    // Moving past either end leaves the cursor at BOF or EOF.
    m_pos = std::max(-1, std::min(m_rowCount, m_pos + rows));
}

int Recordset::columnIndex(const QString& name) const
{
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

Variant Recordset::value(int column) const
{
    requireOpen();
    if (column < 0 || column >= int(m_columns.size()))
        throw RtError(3265, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    if (m_pos < 0 || m_pos >= m_rowCount)
        throw noCurrentRecord();
    return m_cells[size_t(m_pos) * m_columns.size() + size_t(column)];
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
