#include "Connection.h"
#include "RowReader.h"
#include "Fetch.h"

#include "runtime/BusyWait.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <iterator>
#include <optional>
#include <sqlite3.h>

namespace ado {

namespace {
// The engine's memory statistics are read by nobody; keeping them costs a lock per allocation
// (large sorts make millions). Settable only before the engine starts, so at library load.
const bool kNoMemoryStatistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
} // namespace


namespace {
// A value in braces starting at `from` (blanks before it skipped): its text, "}}" read as "}", and
// where it ends; nothing when there is none, or its brace is left open.
std::optional<QString> bracedAt(const QString& cs, qsizetype from, qsizetype& after)
{
    while (from < cs.size() && cs[from].isSpace())
        ++from;
    if (from >= cs.size() || cs[from] != u'{')
        return std::nullopt;
    QString value;
    for (qsizetype i = from + 1; i < cs.size(); ++i) {
        if (cs[i] != u'}') {
            value += cs[i];
        } else if (i + 1 < cs.size() && cs[i + 1] == u'}') {
            value += u'}';
            ++i;
        } else {
            after = i + 1;
            return value;
        }
    }
    return std::nullopt;
}

// The value of `key` in an ODBC-style string of "key=value" pairs parted by ";". A value in braces
// is taken whole, ";" and "=" included; any other is trimmed.
QString connectionValue(const QString& cs, const QString& key)
{
    qsizetype at = 0;
    while (at < cs.size()) {
        const qsizetype eq = cs.indexOf(u'=', at);
        if (eq < 0)
            break;
        qsizetype end = cs.indexOf(u';', at);
        if (end >= 0 && end < eq) { // a part without "="
            at = end + 1;
            continue;
        }
        qsizetype after = 0;
        std::optional<QString> value = bracedAt(cs, eq + 1, after);
        end = cs.indexOf(u';', value ? after : eq);
        if (end < 0)
            end = cs.size();
        if (!value)
            value = cs.mid(eq + 1, end - eq - 1).trimmed();
        const QString name = cs.mid(at, eq - at).trimmed();
        if (!name.isEmpty() && name.compare(key, Qt::CaseInsensitive) == 0)
            return *value;
        at = end + 1;
    }
    return {};
}
} // namespace

QString bracedValue(const QString& value)
{
    QString doubled = value;
    doubled.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return u'{' + doubled + u'}';
}

Connection::~Connection()
{
    finishReads();
    if (m_db)
        sqlite3_close_v2(m_db);
}

void Connection::finishReads() noexcept
{
    while (!m_reading.empty())
        m_reading.back()->finishReading(); // takes itself off the list
    while (!m_rowReaders.empty())
        m_rowReaders.back()->end(true); // takes itself off the list
}

QString Connection::databasePath(const QString& connectionString)
{
    const QString path = connectionValue(connectionString, QStringLiteral("Database"));
    // The program writes the folder and the file joined by "\"; on this platform that is a "/".
    // The join is the last "\": one in a folder's name is part of the name.
    const qsizetype join = path.lastIndexOf(u'\\');
    if (join < 0 || QFileInfo::exists(path))
        return path;
    QString joined = path;
    joined[join] = u'/';
    return joined;
}

RtError engineError(sqlite3* db, const QString& what)
{
    const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
    return RtError(RtError::ProviderError, what.isEmpty() ? msg : what + QStringLiteral(": ") + msg, QStringLiteral("Provider"),
                   sqlite3_extended_errcode(db));
}

int Connection::busyWait(void* connection, int count) noexcept
{
    auto* c = static_cast<Connection*>(connection);
    if (count == 0) { // a new lock asked for
        if (*c->m_waitedOut)
            return 0;
        if (!c->m_waiting) {
            c->m_waiting = true;
            try {
                rt::reportWait(true);
            } catch (...) {
            }
        }
        c->m_waitClock.start();
    }
    const qint64 left = c->m_busyTimeoutMs - c->m_waitClock.elapsed();
    if (left <= 0) {
        c->waitRanOut();
        return 0;
    }
    // Short sleeps first: most locks are held for a moment only.
    static constexpr int kSleepsMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    const int sleep = kSleepsMs[std::min(size_t(count), std::size(kSleepsMs) - 1)];
    sqlite3_sleep(int(std::min<qint64>(sleep, left)));
    return 1;
}

void Connection::waitRanOut() noexcept
{
    // Without an event loop there is no action to end: every statement waits its time.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        *m_waitedOut = true;
        QMetaObject::invokeMethod(app, [waitedOut = m_waitedOut] { *waitedOut = false; }, Qt::QueuedConnection);
    }
    endWait();
}

void Connection::endWait() const noexcept
{
    if (!m_waiting)
        return;
    m_waiting = false;
    try {
        rt::reportWait(false);
    } catch (...) {
    }
}

int Connection::prepare(const char* sql, int bytes, sqlite3_stmt** statement, const char** tail) const noexcept
{
    const int rc = sqlite3_prepare_v2(m_db, sql, bytes, statement, tail);
    endWait();
    return rc;
}

int Connection::step(sqlite3_stmt* statement) const noexcept
{
    const int rc = sqlite3_step(statement);
    endWait();
    return rc;
}

int Connection::exec(const char* sql) const noexcept
{
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    endWait();
    return rc;
}

Obstacle obstacleOf(const RtError& error)
{
    switch (error.nativeError() & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Obstacle::Busy;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN: // a journal that cannot be made beside the file
        return Obstacle::ReadOnly;
    case SQLITE_FULL:
        return Obstacle::Full;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return Obstacle::Damaged;
    default:
        return Obstacle::None;
    }
}

void Connection::fail(const QString& what) const
{
    if (!m_db)
        throw RtError(RtError::ProviderError, QStringLiteral("Operation is not allowed when the object is closed."), QStringLiteral("Provider"));
    throw engineError(m_db, what);
}

void Connection::Open(const QString& connectionString, const QString& user, const QString& password, int options)
{
    if (m_db)
        throw RtError(3705, QStringLiteral("Operation is not allowed when the object is open."), QStringLiteral("Connection"));
    QString cs = connectionString.isEmpty() ? m_connectionString : connectionString;
    QString u = user, p = password;
    int opt = options, status = StatusOK;
    if (m_events)
        m_events->WillConnect(cs, u, p, opt, status, this);
    if (status == StatusCancel)
        throw RtError(RtError::ProviderError, QStringLiteral("Operation has been cancelled by the user."));

    auto complete = [&](const RtError* err) {
        int st = err ? StatusErrorsOccurred : StatusOK;
        if (m_events)
            m_events->ConnectComplete(err, st, this);
    };
    const QString path = databasePath(cs);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        RtError err(RtError::ProviderError, QStringLiteral("Database file not found: ") + path, QStringLiteral("Provider"));
        complete(&err);
        throw err;
    }
    sqlite3* db = nullptr;
    // Never SQLITE_OPEN_CREATE: a wrong path must fail, not make an empty database.
    // One thread uses a connection, so the engine need not lock around every value read.
    const int access = connectionValue(cs, QStringLiteral("ReadOnly")) == u'1' ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, access | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        RtError err = db ? engineError(db) : RtError(RtError::ProviderError, QString::fromUtf8(sqlite3_errstr(rc)), QStringLiteral("Provider"), rc);
        sqlite3_close_v2(db);
        complete(&err);
        throw err;
    }
    bool ok = false;
    const int timeout = connectionValue(cs, QStringLiteral("Timeout")).toInt(&ok);
    // Our own handler rather than the engine's time-out: it shows the wait and keeps an action
    // that met a lock from waiting for it again statement after statement.
    m_busyTimeoutMs = ok ? timeout : m_timeoutSeconds * 1000;
    if (m_busyTimeoutMs > 0)
        sqlite3_busy_handler(db, &Connection::busyWait, this);
    m_db = db; // for the statements below; the connection is open once they have run
    const QString sync = connectionValue(cs, QStringLiteral("SyncPragma"));
    static const QRegularExpression word(QStringLiteral("^[A-Za-z]+$"));
    if (word.match(sync).hasMatch())
        exec(("PRAGMA synchronous=" + sync.toUtf8()).constData());
    // Room for the whole archive in the page cache (32 MiB at most, taken as pages are read):
    // the analyses scan the same indexes again and again, and each scan would otherwise read
    // its pages from the file anew.
    exec("PRAGMA cache_size=-32768");
    // Check that the file really is a database before calling the connection open.
    if (!RowReader::addRowFunction(db) || exec("SELECT count(*) FROM sqlite_master") != SQLITE_OK) {
        RtError err = engineError(db);
        m_db = nullptr;
        sqlite3_close_v2(db);
        complete(&err);
        throw err;
    }
    // The engine calls this on every roll-back, whether asked for or made by a failing statement.
    sqlite3_rollback_hook(db, [](void* rollbacks) { ++*static_cast<quint64*>(rollbacks); }, &m_rollbacks);
    static quint64 openings = 0;
    m_opening = ++openings;
    m_connectionString = cs;
    complete(nullptr);
}

void Connection::Close()
{
    if (!m_db)
        throw RtError(3704, QStringLiteral("Operation is not allowed when the object is closed."), QStringLiteral("Connection"));
    finishReads();
    if (inTransaction())
        exec("ROLLBACK");
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    int status = StatusOK;
    if (m_events)
        m_events->Disconnect(status, this);
}

QString Connection::willExecute(const QString& sql, int cursorType, int lockType, int options, Recordset* rs)
{
    QString source = sql;
    int status = StatusOK;
    if (m_events)
        m_events->WillExecute(source, cursorType, lockType, options, status, rs, this);
    if (status == StatusCancel)
        throw RtError(RtError::ProviderError, QStringLiteral("Operation has been cancelled by the user."));
    return source;
}

void Connection::executeComplete(int affected, const RtError* err, Recordset* rs)
{
    int status = err ? StatusErrorsOccurred : StatusOK;
    if (m_events)
        m_events->ExecuteComplete(affected, err, status, rs, this);
}

RecordsetPtr Connection::Execute(const QString& sql, int* recordsAffected, int options)
{
    if (!m_db)
        fail({});
    auto rs = std::make_shared<Recordset>();
    const QString source = willExecute(sql, 0, 1, options, rs.get());
    int changes = 0;
    try {
        changes = runStatements(*this, source, *rs);
    } catch (const RtError& e) {
        rs->clearRows();
        executeComplete(0, &e, nullptr);
        throw;
    }
    if (recordsAffected)
        *recordsAffected = changes;
    rs->m_open = !rs->m_columns.empty();
    executeComplete(int(sqlite3_changes(m_db)), nullptr, rs.get());
    return rs;
}

ChangeMark Connection::changeMark() const
{
    ChangeMark mark;
    if (!m_db)
        return mark;
    mark.opening = m_opening;
    mark.ownChanges = sqlite3_total_changes64(m_db);
    mark.rollbacks = m_rollbacks;
    auto pragma = [this](const char* sql) {
        sqlite3_stmt* st = nullptr;
        qint64 value = -1;
        if (prepare(sql, -1, &st) == SQLITE_OK && step(st) == SQLITE_ROW)
            value = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return value;
    };
    mark.dataVersion = pragma("PRAGMA data_version");
    mark.schemaVersion = pragma("PRAGMA schema_version");
    return mark;
}

bool Connection::inTransaction() const
{
    return m_db && !sqlite3_get_autocommit(m_db);
}

void Connection::BeginTrans()
{
    if (!m_db)
        fail({});
    finishReads();
    int status = StatusOK;
    if (inTransaction()) {
        RtError err(RtError::ProviderError, QStringLiteral("cannot start a transaction within a transaction"), QStringLiteral("Provider"));
        status = StatusErrorsOccurred;
        if (m_events)
            m_events->BeginTransComplete(1, &err, status, this);
        throw err;
    }
    if (exec("BEGIN") != SQLITE_OK) {
        RtError err = engineError(m_db);
        status = StatusErrorsOccurred;
        if (m_events)
            m_events->BeginTransComplete(0, &err, status, this);
        throw err;
    }
    if (m_events)
        m_events->BeginTransComplete(1, nullptr, status, this);
}

void Connection::CommitTrans()
{
    endTransaction("COMMIT", &ConnectionEvents::CommitTransComplete);
}

void Connection::RollbackTrans()
{
    endTransaction("ROLLBACK", &ConnectionEvents::RollbackTransComplete);
}

void Connection::endTransaction(const char* sql, void (ConnectionEvents::*complete)(const RtError*, int&, Connection*))
{
    if (!m_db)
        fail({});
    finishReads();
    int status = StatusOK;
    std::optional<RtError> failure;
    if (!inTransaction())
        failure = RtError(RtError::ProviderError, QStringLiteral("No transaction is active."), QStringLiteral("Provider"));
    // Read at once: a commit the disk refuses has already been rolled back by the engine.
    else if (exec(sql) != SQLITE_OK)
        failure = engineError(m_db);
    if (failure)
        status = StatusErrorsOccurred;
    if (m_events)
        (m_events->*complete)(failure ? &*failure : nullptr, status, this);
    if (failure)
        throw *failure;
}

} // namespace ado
