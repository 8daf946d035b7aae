#pragma once
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "ado/Statement.h"
#include "runtime/Variant.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <optional>

// The database connector: the one connection of the program to data.bin. Runs action SQL,
// opens fully fetched recordsets, runs transactions and small lookups, and passes on the
// connection's notifications as signals. One thread (the window thread) makes every call.
// Members that trap their failures write a record to "ErrConnector.log" and return their
// neutral result; State, the accessors, rsClose, connectionClose and RsGetSQL2Collection throw.
class cConnectionDB : public QObject {
    Q_OBJECT
public:
    // Rows of RsGetSQL2Collection: the first item, key "arrayRecords", maps every column name to
    // the list of its values as text (null as ""); then one item per column, key = column name,
    // value "arrayRecords".
    using KeyedItem = std::pair<QString, QVariant>;
    using KeyedList = QList<KeyedItem>;

    explicit cConnectionDB(QObject* parent = nullptr);
    ~cConnectionDB() override;

    QString connectionString() const;
    void setConnectionString(const QString& s);
    int State() const;
    ado::ConnectionPtr activeConnection() const;
    void setActiveConnection(ado::ConnectionPtr connection);

    bool connectionOpen();
    // Starts a transaction. False (with a record) when it cannot start; a transaction that is
    // already open is left as it is.
    bool beginTransaction();
    bool Execute(const Variant& sSql);
    // A write prepared once to run once per row of values, unannounced to the WillExecute
    // listeners. Both trap their failures as Execute does: prepare gives null, the run False;
    // a refused run is reported to the ExecuteComplete listeners with its error.
    std::unique_ptr<ado::Statement> prepare(const QString& sql);
    bool Execute(ado::Statement& statement, std::initializer_list<Variant> values);
    // Commits. On failure: a record, the transaction is rolled back, and the result is False.
    bool commitTransaction();
    // Rolls back; quiet when there is nothing to roll back.
    void rollbackTransaction();
    int rsMaxID(const QString& sTableName, const QString& sKeyField);
    int rsMinID(const QString& sTableName, const QString& sKeyField);
    Variant rsGet(const QString& TblName, const QString& keyField, const Variant& keyValue, const QString& fieldName,
                  const QString& filtro = {});
    ado::RecordsetPtr rsGetSQL(const QString& sSql);
    bool SaveFileInDB(const QString& sDbName, const QString& sTableName, const QString& sBinaryField,
                      const QString& sFilePath, const QString& sCondition = {});
    Variant SaveFileInPath(const QString& sDbName, const QString& sTableName, const QString& sBinaryField,
                           const QString& sFilePath, const QString& sCondition);
    bool rsOpen(ado::RecordsetPtr& rs, const QString& sSql);
    void rsClose(ado::RecordsetPtr& rs);
    void connectionClose();
    std::optional<KeyedList> RsGetSQL2Collection(const QString& sSql);

signals:
    void ConnectComplete(const RtError* pError, int& adStatus, ado::Connection* pConnection);
    void CommitTransComplete(const RtError* pError, int& adStatus, ado::Connection* pConnection);
    void Disconnect(int& adStatus, ado::Connection* pConnection);
    void ExecuteComplete(int RecordsAffected, const RtError* pError, int& adStatus, void* pCommand,
                         ado::Recordset* pRecordset, ado::Connection* pConnection);
    void InfoMessage(const RtError* pError, int& adStatus, ado::Connection* pConnection);
    void RollbackTransComplete(const RtError* pError, int& adStatus, ado::Connection* pConnection);
    void WillConnect(QString& connectionString, QString& UserID, QString& password, int& Options, int& adStatus,
                     ado::Connection* pConnection);
    void WillExecute(QString& Source, int& CursorType, int& LockType, int& Options, int& adStatus, void* pCommand,
                     ado::Recordset* pRecordset, ado::Connection* pConnection);
    void BeginTransComplete(int TransactionLevel, const RtError* pError, int& adStatus, ado::Connection* pConnection);

private:
    // Receives the connection's notifications and raises them as the signals above.
    class Forwarder;
    std::unique_ptr<Forwarder> m_forwarder;

    ado::Connection& requireConnection() const;
    int readId(const QString& sql, const QString& label);

    QString m_connectionString;
    ado::ConnectionPtr cnDB;
};
