#include "RowReader.h"
#include "Fetch.h"

#include <sqlite3.h>
#include <algorithm>

namespace ado {

RowReader::RowReader(Connection& connection, const QString& sql) : m_connection(connection)
{
    const QString source = connection.willExecute(sql, 0, 1, -1, nullptr);
    try {
        sqlite3* db = connection.handle();
        if (!db)
            connection.fail({});
        const QByteArray utf8 = source.toUtf8();
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_st, &tail) != SQLITE_OK)
            connection.fail({});
        if (!m_st || !sqlite3_stmt_readonly(m_st) || sqlite3_column_count(m_st) == 0
            || !nothingLeft(tail, utf8.constData() + utf8.size())) {
            sqlite3_finalize(m_st);
            m_st = nullptr;
            throw RtError(RtError::ProviderError, QStringLiteral("A row reader runs one statement that only reads."),
                          QStringLiteral("Provider"));
        }
        connection.m_rowReaders.push_back(this);
        next();
    } catch (const RtError& e) {
        end(false);
        connection.executeComplete(0, &e, nullptr);
        throw;
    }
    connection.executeComplete(0, nullptr, nullptr);
}

RowReader::~RowReader() { end(false); }

void RowReader::next()
{
    m_atRow = false;
    if (!m_st)
        return;
    const int rc = sqlite3_step(m_st);
    if (rc == SQLITE_ROW) {
        m_atRow = true;
        return;
    }
    if (rc != SQLITE_DONE) {
        const RtError failure(RtError::ProviderError, QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_st))),
                              QStringLiteral("Provider"));
        end(false);
        throw failure;
    }
    end(false);
}

void RowReader::end(bool cutShort) noexcept
{
    if (!m_st)
        return;
    m_cutShort = cutShort;
    m_atRow = false;
    sqlite3_finalize(m_st);
    m_st = nullptr;
    auto& list = m_connection.m_rowReaders;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// One call finds the value; reading it through the value is cheaper than a call per reading.
RowReader::Type RowReader::integer(int column, qint64& out) const
{
    sqlite3_value* v = sqlite3_column_value(m_st, column);
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_INTEGER)
        out = sqlite3_value_int64(v);
    return Type(type);
}

RowReader::Type RowReader::integers(int first, int count, qint64* out, int& at) const
{
    for (int i = 0; i < count; ++i) {
        sqlite3_value* v = sqlite3_column_value(m_st, first + i);
        const int type = sqlite3_value_type(v);
        if (type != SQLITE_INTEGER) {
            at = first + i;
            return Type(type);
        }
        out[i] = sqlite3_value_int64(v);
    }
    return Integer;
}

RowReader::Type RowReader::text(int column, std::string_view& out) const
{
    sqlite3_value* v = sqlite3_column_value(m_st, column);
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_TEXT)
        out = std::string_view(reinterpret_cast<const char*>(sqlite3_value_text(v)), size_t(sqlite3_value_bytes(v)));
    return Type(type);
}

} // namespace ado
