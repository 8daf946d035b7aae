#include "RowReader.h"
#include "Fetch.h"

#include <sqlite3.h>
#include <algorithm>
#include <cctype>
#include <utility>

namespace ado {

namespace {
// The function the engine calls on every row of a reader's statement, with the reader as its
// first argument, bound as a pointer: a text of the statement cannot stand in for it, and the
// function serves only statements run directly (no view or trigger calls it).
constexpr char kRowFunction[] = "ado_row_reader";
constexpr char kReaderType[] = "ado::RowReader";
} // namespace

bool RowReader::addRowFunction(sqlite3* db)
{
    return sqlite3_create_function_v2(db, kRowFunction, -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, &RowReader::rowFunction,
                                      nullptr, nullptr, nullptr)
        == SQLITE_OK;
}

void RowReader::rowFunction(sqlite3_context* context, int count, sqlite3_value** values)
{
    // The reader is found once per statement: the engine keeps it beside the call while the
    // bound argument stays the same.
    auto* reader = static_cast<RowReader*>(sqlite3_get_auxdata(context, 0));
    if (!reader) {
        reader = count > 0 ? static_cast<RowReader*>(sqlite3_value_pointer(values[0], kReaderType)) : nullptr;
        if (!reader) {
            sqlite3_result_error(context, "ado_row_reader serves a row reader only", -1);
            return;
        }
        sqlite3_set_auxdata(context, 0, reader, nullptr);
    }
    ++reader->m_calls;
    try {
        reader->m_onRow(Row(values + 1, count - 1));
    } catch (...) {
        reader->m_failure = std::current_exception();
        sqlite3_result_error(context, "the row reader's function failed", -1);
    }
}

RowReader::RowReader(Connection& connection, const QString& columns, const QString& rest, OnRow onRow)
    : m_connection(connection), m_onRow(std::move(onRow))
{
    const QString source = connection.willExecute(QStringLiteral("SELECT %1(?1,%2) %3").arg(QLatin1String(kRowFunction), columns, rest),
                                                  0, 1, -1, nullptr);
    try {
        if (!connection.handle())
            connection.fail({});
        const QByteArray utf8 = source.toUtf8();
        const char* tail = nullptr;
        if (connection.prepare(utf8.constData(), int(utf8.size()), &m_st, &tail) != SQLITE_OK)
            connection.fail({});
        if (!m_st || !sqlite3_stmt_readonly(m_st) || sqlite3_bind_parameter_count(m_st) != 1
            || !nothingLeft(tail, utf8.constData() + utf8.size())) {
            sqlite3_finalize(m_st);
            m_st = nullptr;
            throw RtError(RtError::ProviderError, QStringLiteral("A row reader runs one statement that only reads."),
                          QStringLiteral("Provider"));
        }
        // A LIMIT is refused: the statement followed by a LIMIT of its own must prepare (a second
        // LIMIT is a syntax error). The statement that runs carries none, which would cost the
        // engine a step on every row. What follows must reach the engine as part of the statement:
        // it goes before the statement's ";", and after a block comment left open, which would
        // otherwise run on over it.
        const auto prepares = [&connection](const QByteArray& text) {
            sqlite3_stmt* probe = nullptr;
            const char* rest = nullptr;
            const int rc = connection.prepare(text.constData(), int(text.size()), &probe, &rest);
            sqlite3_finalize(probe);
            return rc == SQLITE_OK && nothingLeft(rest, text.constData() + text.size());
        };
        QByteArray statement = utf8.left(tail - utf8.constData());
        while (!statement.isEmpty() && (statement.back() == ';' || std::isspace(static_cast<unsigned char>(statement.back()))))
            statement.chop(1);
        if (prepares(statement + "\n)")) // the stray ")" never parses: it fell in a comment
            statement += "*/";
        if (!prepares(statement + "\nLIMIT -1"))
            refuse();
        sqlite3_bind_pointer(m_st, 1, this, kReaderType, nullptr);
        connection.m_rowReaders.push_back(this);
        next();
    } catch (const RtError& e) {
        end(false);
        connection.executeComplete(0, &e, nullptr);
        throw;
    } catch (...) { // what the function threw on the first row
        end(false);
        const RtError failure(RtError::ProviderError, QStringLiteral("The row reader's function failed."), QStringLiteral("Provider"));
        connection.executeComplete(0, &failure, nullptr);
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
    m_calls = 0;
    const int rc = m_connection.step(m_st);
    // A sort of the rows ends before the first of them is given: it is looked for at the first
    // step and, for a sort run later, at the last.
    const bool first = m_steps++ == 0;
    if ((rc == SQLITE_ROW || rc == SQLITE_DONE)
        && (m_calls != (rc == SQLITE_ROW ? 1u : 0u)
            || ((first || rc == SQLITE_DONE) && sqlite3_stmt_status(m_st, SQLITE_STMTSTATUS_SORT, 0) != 0)))
        refuse();
    if (rc == SQLITE_ROW) {
        m_atRow = true;
        return;
    }
    if (rc != SQLITE_DONE) {
        const std::exception_ptr thrown = std::exchange(m_failure, nullptr);
        const RtError failure = engineError(sqlite3_db_handle(m_st));
        end(false);
        if (thrown)
            std::rethrow_exception(thrown);
        throw failure;
    }
    end(false);
}

void RowReader::refuse()
{
    end(false);
    throw RtError(RtError::ProviderError,
                  QStringLiteral("A row reader reads only statements that give each row as they read it, unsorted and none left out."),
                  QStringLiteral("Provider"));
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

} // namespace ado
