/*
 * Prepares one SQL statement and runs it repeatedly with values bound by position. The constructor
 * settles that the text is a single statement without result columns, bind sets the placeholders,
 * and execute steps the statement once and resets it for the next round. Database errors are
 * thrown through the connection.
 */
#include "Statement.h"

#include "Fetch.h"
#include "runtime/Dates.h"

#include <sqlite3.h>

namespace ado {

Statement::Statement(ConnectionPtr connection, const QString& sql) : m_connection(std::move(connection))
{
    if (!m_connection)
        throw RtError::standard(RtError::ObjectNotSet);
    if (!m_connection->handle())
        m_connection->fail({});
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    if (m_connection->prepare(utf8.constData(), int(utf8.size()), &m_st, &tail) != SQLITE_OK)
        m_connection->fail({});
    // Whatever follows the statement (a second one, or a NUL, where the engine stops reading)
    // would silently never run.
    const char* refusal = !m_st ? "Command text was not set for the command object."
        : !nothingLeft(tail, utf8.constData() + utf8.size()) ? "The command text holds more than one statement."
        : sqlite3_column_count(m_st) > 0 ? "The statement yields rows."
                                         : nullptr;
    if (refusal) {
        // The destructor does not run when a constructor throws, so the refused statement is
        // finalized here.
        sqlite3_finalize(m_st);
        m_st = nullptr;
        throw RtError(RtError::ProviderError, QString::fromLatin1(refusal), QStringLiteral("Provider"));
    }
}

Statement::~Statement() { sqlite3_finalize(m_st); }

void Statement::fail()
{
    // The message outlives the reset, which keeps the step's error.
    sqlite3_reset(m_st);
    m_connection->fail({});
}

void Statement::bind(int position, const Variant& value)
{
    int rc = SQLITE_OK;
    switch (value.kind()) {
    case Variant::Kind::Null: rc = sqlite3_bind_null(m_st, position); break;
    case Variant::Kind::Int: rc = sqlite3_bind_int64(m_st, position, value.toInt64()); break;
    case Variant::Kind::Double: rc = sqlite3_bind_double(m_st, position, value.toDouble()); break;
    case Variant::Kind::Text:
    case Variant::Kind::Date: {
        const QByteArray utf8 = (value.isText() ? value.toText() : rt::isoDateText(value.toDate())).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is destroyed at the end of
        // this case while the binding lasts until it is replaced.
        rc = sqlite3_bind_text(m_st, position, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        break;
    }
    default: throw RtError::standard(RtError::TypeMismatch, QStringLiteral("Provider"));
    }
    // A position without a placeholder, such as 0, ends up here as well.
    if (rc != SQLITE_OK)
        m_connection->fail({});
}

int Statement::execute()
{
    // Closed since (and perhaps opened again): the statement's database is gone.
    if (m_connection->handle() != sqlite3_db_handle(m_st))
        throw RtError(RtError::ProviderError, QStringLiteral("Operation is not allowed when the object is closed."), QStringLiteral("Provider"));
    // Must come before the step, or rows that an open recordset has yet to read could show what
    // this run writes.
    m_connection->finishReads();
    if (m_connection->step(m_st) != SQLITE_DONE)
        fail();
    // A statement that has been stepped must be reset before bind can set new values; the reset
    // leaves the present ones in place.
    sqlite3_reset(m_st);
    return sqlite3_changes(m_connection->handle());
}

} // namespace ado
