/*
 * Wraps one ado::Connection so that most callers get a logged record and a neutral result where
 * the connection would throw. Work on the database goes through requireConnection or the shared
 * cnDB pointer, and the lookups are built on rsOpen and rsClose. The connection string must be set
 * before connectionOpen. connectionClose drops the connection object itself, so opening again
 * first needs a new one through setActiveConnection.
 */
#include "cConnectionDB.h"
#include "liblog/LibLogError.h"
#include "runtime/SqlText.h"

#include "ado/Stream.h"

#include <QFile>
#include <QVariantMap>
#include <sqlite3.h>

// Notifications of the connection, passed on unchanged.
class cConnectionDB::Forwarder : public ado::ConnectionEvents {
public:
    // The back pointer is not owning: the connector owns its forwarder, so the owner outlives it.
    explicit Forwarder(cConnectionDB* owner) : o(owner) {}
    void WillConnect(QString& cs, QString& userId, QString& password, int& options, int& status, ado::Connection* c) override
    {
        emit o->WillConnect(cs, userId, password, options, status, c);
    }
    void ConnectComplete(const RtError* error, int& status, ado::Connection* c) override { emit o->ConnectComplete(error, status, c); }
    void Disconnect(int& status, ado::Connection* c) override { emit o->Disconnect(status, c); }
    void WillExecute(QString& source, int& cursorType, int& lockType, int& options, int& status, ado::Recordset* rs,
                     ado::Connection* c) override
    {
        // Source and status are references into the connection's own call: a listener connected
        // directly can rewrite the SQL or cancel the statement. The null stands for pCommand,
        // which the connection does not supply.
        emit o->WillExecute(source, cursorType, lockType, options, status, nullptr, rs, c);
    }
    void ExecuteComplete(int recordsAffected, const RtError* error, int& status, ado::Recordset* rs, ado::Connection* c) override
    {
        emit o->ExecuteComplete(recordsAffected, error, status, nullptr, rs, c);
    }
    void InfoMessage(const RtError* error, int& status, ado::Connection* c) override { emit o->InfoMessage(error, status, c); }
    void BeginTransComplete(int level, const RtError* error, int& status, ado::Connection* c) override
    {
        emit o->BeginTransComplete(level, error, status, c);
    }
    void CommitTransComplete(const RtError* error, int& status, ado::Connection* c) override { emit o->CommitTransComplete(error, status, c); }
    void RollbackTransComplete(const RtError* error, int& status, ado::Connection* c) override
    {
        emit o->RollbackTransComplete(error, status, c);
    }

private:
    cConnectionDB* o;
};

namespace {
// Every way of running action SQL records its failures under one label.
QString executeLabel() { return QStringLiteral("cConnection.Execute()"); }
} // namespace

cConnectionDB::cConnectionDB(QObject* parent)
    : QObject(parent), m_forwarder(std::make_unique<Forwarder>(this)), cnDB(std::make_shared<ado::Connection>())
{
    cnDB->setEvents(m_forwarder.get());
}

cConnectionDB::~cConnectionDB()
{
    // connectionClose can throw, and an exception must not leave a destructor.
    try {
        connectionClose();
    } catch (...) {
    }
}

QString cConnectionDB::connectionString() const { return m_connectionString; }
void cConnectionDB::setConnectionString(const QString& s) { m_connectionString = s; }

int cConnectionDB::State() const { return cnDB ? cnDB->State() : 0; }

// Calls made directly on this pointer throw instead of being logged here, but their notifications
// still reach the signals.
ado::ConnectionPtr cConnectionDB::activeConnection() const { return cnDB; }

// The previous connection is released, not closed. Its listener is removed only if it is still
// this forwarder, so a connector that has since taken that connection over keeps its
// notifications. Null is accepted and leaves the connector without a connection.
void cConnectionDB::setActiveConnection(ado::ConnectionPtr connection)
{
    if (cnDB && cnDB->events() == m_forwarder.get())
        cnDB->setEvents(nullptr);
    cnDB = std::move(connection);
    if (cnDB)
        cnDB->setEvents(m_forwarder.get());
}

// Turns a missing connection into an exception, so that callers handle it in the same catch as a
// database error.
ado::Connection& cConnectionDB::requireConnection() const
{
    if (!cnDB)
        throw RtError::standard(RtError::ObjectNotSet);
    return *cnDB;
}

// An empty string fails at once. A connection that is already open also gives false, because Open
// refuses it, and it stays open.
bool cConnectionDB::connectionOpen()
{
    const QString cs = connectionString();
    if (cs.isEmpty())
        return false;
    try {
        ado::Connection& c = requireConnection();
        // A numeric Timeout entry in the connection string, in milliseconds, takes precedence over
        // the connection's own setting in seconds.
        c.setConnectionTimeout(20);
        c.setConnectionString(cs);
        c.setCursorLocation(3);
        // The empty first argument makes Open use the string set above.
        c.Open(QString(), QString(), QString(), -1);
        return true;
    } catch (const std::exception&) {
        return false; // the caller shows its own message
    }
}

// Pending reads are finished before the transaction starts. A caller that gets false must not
// commit or roll back, since that could end a transaction begun elsewhere.
bool cConnectionDB::beginTransaction()
{
    try {
        requireConnection().BeginTrans();
        return true;
    } catch (const std::exception& e) {
        // A transaction that is already open belongs to its own writer: leave it alone.
        LibLogError(QStringLiteral("cConnection.beginTransaction()"), e);
        return false;
    }
}

bool cConnectionDB::Execute(const Variant& sSql)
{
    try {
        const ado::RecordsetPtr rs = requireConnection().Execute(sSql.toText(), nullptr, -1);
        // State is non-zero only when the statement returned columns; a plain INSERT has none and
        // skips the count.
        if (rs->State())
            rs->RecordCount(); // a query run as action SQL is read to its end: a row that fails fails the call
        return true;
    } catch (const std::exception& e) {
        LibLogError(executeLabel(), e);
        return false;
    }
}

// Test the result for null before passing it to the Execute that takes a statement.
std::unique_ptr<ado::Statement> cConnectionDB::prepare(const QString& sql)
{
    try {
        return std::make_unique<ado::Statement>(cnDB, sql);
    } catch (const std::exception& e) {
        LibLogError(executeLabel(), e);
        return nullptr;
    }
}

// Values are bound by position from 1: {7, "x"} puts 7 in the first parameter and "x" in the
// second.
bool cConnectionDB::Execute(ado::Statement& statement, std::initializer_list<Variant> values)
{
    try {
        int position = 0;
        for (const Variant& v : values)
            statement.bind(++position, v);
        statement.execute();
        return true;
    } catch (const std::exception& e) {
        LibLogError(executeLabel(), e);
        // Runs are not announced, but a refused one is told to the listeners as every refused
        // statement is: they learn why a write failed (another program's lock, a full disk).
        const RtError err = toRtError(e);
        int status = ado::Connection::StatusErrorsOccurred;
        // The error is a local object, so a listener may use the pointer only during the call.
        // What it writes to status is ignored.
        emit ExecuteComplete(0, &err, status, nullptr, nullptr, cnDB.get());
        return false;
    }
}

// After false the writes of the transaction are gone and have to be made again from its start.
// Calling this with no transaction open also gives false.
bool cConnectionDB::commitTransaction()
{
    try {
        requireConnection().CommitTrans();
        return true;
    } catch (const std::exception& e) {
        LibLogError(QStringLiteral("cConnection.commitTransaction()"), e);
        // Nothing may stay half open: undo what the transaction did.
        try {
            // The engine may already have rolled back by itself, for instance when the disk
            // refuses the commit; RollbackTrans would then throw for want of a transaction. A
            // commit stopped by a lock can leave it open.
            if (cnDB && cnDB->inTransaction())
                cnDB->RollbackTrans();
        } catch (const std::exception&) {
        }
        return false;
    }
}

void cConnectionDB::rollbackTransaction()
{
    try {
        if (cnDB && cnDB->inTransaction())
            cnDB->RollbackTrans();
    } catch (const std::exception&) {
    }
}

// The query must name its result N. MAX or MIN over no rows still returns one row, holding null,
// which becomes 0; a 0 therefore means either no key or a failure. A failed rsOpen has already
// logged its error, so label is used only for errors while reading.
int cConnectionDB::readId(const QString& sql, const QString& label)
{
    ado::RecordsetPtr rs;
    if (!rsOpen(rs, sql))
        return 0;
    try {
        int id = 0;
        if (!rs->EOF_()) {
            const Variant v = rs->value(QStringLiteral("N"));
            id = v.isNull() ? 0 : v.toInt();
        }
        rsClose(rs);
        return id;
    } catch (const std::exception& e) {
        LibLogError(label, e);
        return 0;
    }
}

int cConnectionDB::rsMaxID(const QString& sTableName, const QString& sKeyField)
{
    return readId(QStringLiteral("SELECT MAX(") + sKeyField + QStringLiteral(")as N FROM ") + sTableName,
                  QStringLiteral("cConnection.rsMaxID()"));
}

// Looks at negative keys only: -3, -1 and 5 give -3, while 1 and 5 give 0.
int cConnectionDB::rsMinID(const QString& sTableName, const QString& sKeyField)
{
    return readId(QStringLiteral("SELECT MIN(") + sKeyField + QStringLiteral(") AS N FROM ") + sTableName
                      + QStringLiteral(" WHERE ") + sKeyField + QStringLiteral(" < 0"),
                  QStringLiteral("cConnection.rsMinID()"));
}

// Reads the first matching row and returns the field as trimmed text, so a number 12 comes back as
// "12". No row gives an empty string, whereas a failed query gives an empty Variant, which lets
// the caller tell the two apart.
Variant cConnectionDB::rsGet(const QString& TblName, const QString& keyField, const Variant& keyValue,
                             const QString& fieldName, const QString& filtro)
{
    Variant result;
    try {
        QString key = keyValue.toText();
        // A text key abc becomes 'abc' in the SQL; a numeric key 5 stays bare.
        if (keyValue.isText())
            key = u'\'' + rt::sqlEscape(key) + u'\'';
        QString sql = QStringLiteral("SELECT ") + fieldName + QStringLiteral(" FROM ") + TblName + QStringLiteral(" WHERE ")
            + keyField + u'=' + key;
        // The filter is joined without parentheses. AND binds tighter than OR, so a filter
        // containing OR must bring its own, or its second half would match rows with other keys.
        if (!filtro.isEmpty())
            sql += QStringLiteral(" AND ") + filtro;
        ado::RecordsetPtr rs;
        if (!rsOpen(rs, sql))
            return result; // the empty value: the query failed
        if (rs->EOF_())
            result = QString();
        else
            result = rs->value(0).toText().trimmed();
        rsClose(rs);
    } catch (const std::exception& e) {
        LibLogError(QStringLiteral("cConnection.rsGet()"), e);
    }
    return result;
}

// Null means empty SQL or a logged failure. A statement without columns still gives a recordset,
// but a closed one, so check State before reading rows.
ado::RecordsetPtr cConnectionDB::rsGetSQL(const QString& sSql)
{
    if (sSql.isEmpty())
        return nullptr;
    try {
        // Throwing inside the expression sends a missing connection through the same catch and log
        // as a failing query.
        return activeConnection() ? activeConnection()->Execute(sSql, nullptr, -1) : throw RtError::standard(RtError::ObjectNotSet);
    } catch (const std::exception& e) {
        LibLogError(QStringLiteral("cConnectionDB.rsGetSql()"), e);
        return nullptr;
    }
}

// Replaces whatever recordset rs held. After a failure rs is null, so callers can return without
// closing anything.
bool cConnectionDB::rsOpen(ado::RecordsetPtr& rs, const QString& sSql)
{
    rs = std::make_shared<ado::Recordset>();
    try {
        rs->setCursorLocation(3);
        rs->Open(sSql, requireConnection(), 1, 3, 1);
        return true;
    } catch (const std::exception& e) {
        LibLogError(QStringLiteral("cConnection.rsOpen()"), e);
        rs.reset();
        return false;
    }
}

// Closes the recordset for all its holders, then clears the caller's pointer; a null or already
// closed one is accepted.
void cConnectionDB::rsClose(ado::RecordsetPtr& rs)
{
    if (!rs)
        return;
    if (rs->State() != ado::Recordset::StateClosed)
        rs->Close();
    rs.reset();
}

void cConnectionDB::connectionClose()
{
    if (!cnDB)
        return;
    // Close rolls back a transaction still open. It runs before the listener is removed so that
    // Disconnect still reaches the signals.
    if (cnDB->State() != ado::Connection::StateClosed)
        cnDB->Close();
    cnDB->setEvents(nullptr);
    cnDB.reset();
}

// A blank condition inserts a new row holding just this field, even if the table already has rows.
// Otherwise one matching row is updated: the inner SELECT with LIMIT 1 keeps "id>4" from
// overwriting several, though without an ORDER BY the engine picks which.
bool cConnectionDB::SaveFileInDB(const QString& sDbName, const QString& sTableName, const QString& sBinaryField,
                                 const QString& sFilePath, const QString& sCondition)
{
    try {
        const QString where = sCondition.trimmed().isEmpty() ? QString() : QStringLiteral(" WHERE ") + sCondition;
        ado::RecordsetPtr rs;
        // Besides finding the row, this makes a bad table name or condition fail before the file
        // is read.
        if (!rsOpen(rs, QStringLiteral("SELECT * FROM ") + sDbName + u'.' + sTableName + where))
            return false;
        const bool haveRow = !rs->EOF_();
        rsClose(rs);
        // Adding a row into an empty table is allowed; updating needs a selected row.
        if (!where.isEmpty() && !haveRow)
            return false;
        QFile f(sFilePath);
        if (!f.open(QIODevice::ReadOnly))
            throw RtError(3002, QStringLiteral("File could not be opened."), QStringLiteral("Stream"));
        const QByteArray bytes = f.readAll();
        // The content travels as a bound value; no SQL is built from it.
        const QString sql = where.isEmpty()
            ? QStringLiteral("INSERT INTO ") + sDbName + u'.' + sTableName + u'(' + sBinaryField + QStringLiteral(") VALUES (?)")
            : QStringLiteral("UPDATE ") + sDbName + u'.' + sTableName + QStringLiteral(" SET ") + sBinaryField
                  + QStringLiteral("=? WHERE rowid IN (SELECT rowid FROM ") + sDbName + u'.' + sTableName + where
                  + QStringLiteral(" LIMIT 1)");
        ado::Connection& c = requireConnection();
        // This write goes straight to the engine, so no WillExecute or ExecuteComplete signal is
        // raised, and reads still in progress must be finished here by hand.
        c.finishReads();
        sqlite3_stmt* st = nullptr;
        // fail throws, so a statement that could not be prepared is never bound or run.
        if (c.prepare(sql.toUtf8().constData(), -1, &st) != SQLITE_OK)
            c.fail({});
        // SQLITE_TRANSIENT makes the engine take its own copy of the bytes.
        sqlite3_bind_blob(st, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        const int rc = c.step(st);
        // Released before the result is tested, so that a failed step does not leak the statement.
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            c.fail({});
        return true;
    } catch (const std::exception& e) {
        LibLogError(QStringLiteral("cConnection.SaveFileInDB()"), e);
        return false;
    }
}

// Success gives true, but no row or a failure gives an empty Variant, not false. A blank condition
// takes the first row the engine returns, and an existing file is overwritten.
Variant cConnectionDB::SaveFileInPath(const QString& sDbName, const QString& sTableName, const QString& sBinaryField,
                                      const QString& sFilePath, const QString& sCondition)
{
    try {
        const QString where = sCondition.trimmed().isEmpty() ? QString() : QStringLiteral(" WHERE ") + sCondition;
        ado::RecordsetPtr rs;
        if (!rsOpen(rs, QStringLiteral("SELECT ") + sBinaryField + QStringLiteral(" FROM ") + sDbName + u'.' + sTableName + where))
            return {};
        if (rs->EOF_()) {
            rsClose(rs);
            return {};
        }
        ado::Stream stream;
        stream.setType(ado::Stream::Binary);
        stream.Open();
        stream.Write(rs->value(sBinaryField).toBytes());
        stream.SaveToFile(sFilePath, ado::Stream::CreateOverWrite);
        stream.Close();
        rsClose(rs);
        return true;
    } catch (const std::exception& e) {
        LibLogError(QStringLiteral("cConnection.SaveFileInPath()"), e);
        return {};
    }
}

// Rows (1, x) and (2, y) of columns a and b give a map with a = [1, 2] and b = [x, y], followed by
// the items a and b. Equal positions in the lists belong to the same row.
std::optional<cConnectionDB::KeyedList> cConnectionDB::RsGetSQL2Collection(const QString& sSql)
{
    if (sSql.isEmpty())
        return std::nullopt;
    ado::RecordsetPtr rs = rsGetSQL(sSql);
    if (!rs)
        return std::nullopt;
    // A statement without columns leaves only the first item, with an empty map.
    const int columns = rs->State() ? rs->FieldCount() : 0;
    QVariantMap perColumn;
    QList<QStringList> values(columns);
    if (columns > 0 && rs->RecordCount() > 0) {
        // Counting the rows may have moved the position, so reading starts again from the first.
        rs->MoveFirst();
        while (!rs->EOF_()) {
            for (int i = 0; i < columns; ++i)
                values[i].append(rs->value(i).toText());
            rs->MoveNext();
        }
    }
    KeyedList result;
    // The map sorts by name and keeps one entry per name, so of two columns named alike the later
    // one stays. The items appended below keep the query's column order.
    for (int i = 0; i < columns; ++i)
        perColumn.insert(rs->columnName(i), values[i]);
    result.append({QStringLiteral("arrayRecords"), perColumn});
    for (int i = 0; i < columns; ++i)
        result.append({rs->columnName(i), QStringLiteral("arrayRecords")});
    rsClose(rs);
    return result;
}

