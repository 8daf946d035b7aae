#pragma once
#include "Recordset.h"
#include "runtime/RtError.h"

#include <QElapsedTimer>
#include <QString>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ado {

class RowReader;

// A reading of what can tell that the database changed: rows written through the connection,
// transactions rolled back on it (a roll-back takes back rows the count of written rows keeps),
// commits made through other connections and changes of the schema. Two equal marks of one open
// connection mean that nothing a reader sees changed in between.
struct ChangeMark {
    quint64 opening = 0; // which opening of a database, counted over the process
    qint64 ownChanges = -1;
    quint64 rollbacks = 0;
    qint64 dataVersion = -1;
    qint64 schemaVersion = -1;
    bool operator==(const ChangeMark&) const = default;
};

// Receives the notifications of a connection, raised inside the call that causes them.
// Arguments passed by reference may be changed by the listener.
class ConnectionEvents {
public:
    virtual ~ConnectionEvents() = default;
    virtual void WillConnect(QString& connectionString, QString& userId, QString& password, int& options, int& status, Connection* c) {}
    virtual void ConnectComplete(const RtError* error, int& status, Connection* c) {}
    virtual void Disconnect(int& status, Connection* c) {}
    virtual void WillExecute(QString& source, int& cursorType, int& lockType, int& options, int& status, Recordset* rs, Connection* c) {}
    virtual void ExecuteComplete(int recordsAffected, const RtError* error, int& status, Recordset* rs, Connection* c) {}
    virtual void InfoMessage(const RtError* error, int& status, Connection* c) {}
    virtual void BeginTransComplete(int level, const RtError* error, int& status, Connection* c) {}
    virtual void CommitTransComplete(const RtError* error, int& status, Connection* c) {}
    virtual void RollbackTransComplete(const RtError* error, int& status, Connection* c) {}
};

// A connection to an SQLite database, opened from an ODBC-style connection string: "key=value"
// pairs parted by ";", where a value in braces is taken whole ("}}" stands for "}"), so a path
// reaches the engine whatever its folders' names hold (bracedValue writes one).
// Reads "Database=" (the file, which must exist: opening never creates it), "Timeout=" (busy
// time-out in ms), "SyncPragma=" and "ReadOnly=1" (a connection that can write nothing, not
// even a journal of its own). One thread uses it. Failures throw RtError.
// A lock another connection holds is waited for up to the busy time-out, reported to the run
// time's waits (rt::reportWait) while it lasts. Once a wait has run out, the rest of the action
// (until the event loop next turns) is refused at once: the lock is still held, and each of its
// statements waiting again would only keep the user from hearing of it.
class Connection {
public:
    enum ObjectState { StateClosed = 0, StateOpen = 1 };
    // Event status values.
    enum { StatusOK = 1, StatusErrorsOccurred = 2, StatusCancel = 4 };

    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setConnectionTimeout(int seconds) { m_timeoutSeconds = seconds; }
    int ConnectionTimeout() const { return m_timeoutSeconds; }
    void setConnectionString(const QString& s) { m_connectionString = s; }
    QString ConnectionString() const { return m_connectionString; }
    void setCursorLocation(int location) { m_cursorLocation = location; }
    int CursorLocation() const { return m_cursorLocation; }

    void Open(const QString& connectionString = {}, const QString& user = {}, const QString& password = {}, int options = -1);
    void Close();
    int State() const { return m_db ? StateOpen : StateClosed; }

    // Runs one or more statements; a statement that yields rows gives them as a recordset.
    RecordsetPtr Execute(const QString& sql, int* recordsAffected = nullptr, int options = -1);
    // Transactions: at most one at a time. Failures throw.
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool inTransaction() const;

    void setEvents(ConnectionEvents* events) { m_events = events; }
    ConnectionEvents* events() const { return m_events; }

    // Reads every row left to the recordsets whose statements are still open on this connection
    // and closes those statements; ends the row readers (cut short). Runs before any statement that may write, any transaction
    // step and closing; a caller that steps a statement of its own that may write calls it first.
    void finishReads() noexcept;

    // The engine's handle, for what never waits for a lock (values, errors, functions): every
    // statement on the connection is prepared, stepped and run through the calls below.
    sqlite3* handle() const { return m_db; }
    // The calls into the engine that may wait for a lock another connection holds, with the
    // engine's result codes. The busy handler starts the wait, and the call that met it ends it
    // as it returns, however it ends: no caller has a wait to end.
    int prepare(const char* sql, int bytes, sqlite3_stmt** statement, const char** tail = nullptr) const noexcept;
    int step(sqlite3_stmt* statement) const noexcept;
    int exec(const char* sql) const noexcept;
    // The mark of the database now; a closed connection gives a mark of its own.
    ChangeMark changeMark() const;
    // Which opening of a database this is, counted over the process (0 while closed), and how
    // many transactions were rolled back on it: the parts of a mark the connection keeps itself.
    quint64 opening() const { return m_db ? m_opening : 0; }
    quint64 rollbacks() const { return m_rollbacks; }
    // Path of the database file named by the connection string (empty when none).
    static QString databasePath(const QString& connectionString);
    // Throws RtError with the database's last message.
    [[noreturn]] void fail(const QString& what) const;

private:
    friend class Recordset;
    friend class RowReader;
    // Announces a statement to the listener (WillExecute); returns the text to run.
    QString willExecute(const QString& sql, int cursorType, int lockType, int options, Recordset* rs);
    void executeComplete(int affected, const RtError* err, Recordset* rs);
    // COMMIT or ROLLBACK of the open transaction, reported to the listener through `complete`.
    void endTransaction(const char* sql, void (ConnectionEvents::*complete)(const RtError*, int&, Connection*));
    // The engine's busy handler: waits in short sleeps while the busy time-out lasts.
    static int busyWait(void* connection, int count) noexcept;
    void waitRanOut() noexcept;
    // Reports the end of the wait under way, if any.
    void endWait() const noexcept;

    QString m_connectionString;
    int m_timeoutSeconds = 15;
    int m_cursorLocation = 2;
    sqlite3* m_db = nullptr;
    quint64 m_opening = 0;
    // Transactions rolled back, by ROLLBACK or by a failing statement: the engine counts them here.
    quint64 m_rollbacks = 0;
    ConnectionEvents* m_events = nullptr;
    int m_busyTimeoutMs = 0;
    mutable bool m_waiting = false; // a wait has begun and not been reported ended
    QElapsedTimer m_waitClock;
    // Set when a wait ran out; cleared by the event loop's next turn, which ends the action.
    std::shared_ptr<bool> m_waitedOut = std::make_shared<bool>(false);
    std::vector<Recordset*> m_reading; // recordsets with rows left to read
    std::vector<RowReader*> m_rowReaders; // row readers not at their end
};

using ConnectionPtr = std::shared_ptr<Connection>;

// `value` as a value of a connection string that keeps every character: in braces, each "}"
// doubled.
QString bracedValue(const QString& value);

// The failure the engine last reported on `db`: its message (after "what: " when given), with
// the engine's extended result code as the native error.
RtError engineError(sqlite3* db, const QString& what = {});

// What stood in the way of a failed statement, read from the engine's code in the error: another
// connection holds the database, the file or its folder cannot be written, the disk is full, the
// file is damaged.
enum class Obstacle { None, Busy, ReadOnly, Full, Damaged };
Obstacle obstacleOf(const RtError& error);

} // namespace ado
