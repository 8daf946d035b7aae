#pragma once
#include "connector/cConnectionDB.h"

#include <QFileDevice>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace testsupport {

QString sourcePath(const QString& relative);   // a file of the source tree
QString archiveDbPath();                        // the whole shipped archive (read only: copy it)
QString connectionStringFor(const QString& dbPath);

// A temporary folder holding a database made from the real schema and seed, plus `extraSql`
// and optionally the whole archive text. The connector-level log files are redirected into it.
class FixtureDb {
public:
    explicit FixtureDb(const std::string& extraSql = {}, bool withArchive = false);
    ~FixtureDb();
    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }
    QString connectionString() const { return connectionStringFor(m_path); }
    // A connector opened on the fixture.
    std::shared_ptr<cConnectionDB> open() const;
    // Contents of a log file in the folder ("" when missing).
    QString log(const QString& fileName) const;
    // Copy of the whole-archive fixture instead of a fresh build.
    static std::unique_ptr<FixtureDb> copyOfArchive();

private:
    struct CopyTag {};
    FixtureDb(CopyTag);
    QTemporaryDir m_dir;
    QString m_path;
};

// Number of records in a log text.
inline int recordCount(const QString& log) { return int(log.count(QStringLiteral("- Procedura: "))); }

// The SQL text of every statement the connector runs while this lives.
struct SqlCapture {
    QStringList statements;
    explicit SqlCapture(cConnectionDB& cn)
        : m_watch(QObject::connect(&cn, &cConnectionDB::WillExecute,
                                   [this](QString& source, int&, int&, int&, int&, void*, ado::Recordset*, ado::Connection*) {
                                       statements << source;
                                   }))
    {
    }
    ~SqlCapture() { QObject::disconnect(m_watch); }
    SqlCapture(const SqlCapture&) = delete;
    SqlCapture& operator=(const SqlCapture&) = delete;

private:
    QMetaObject::Connection m_watch;
};

// The statements the connector announces, while this lives, after one that failed.
class StatementsAfterFailure {
public:
    explicit StatementsAfterFailure(cConnectionDB& cn)
    {
        m_watches[0] = QObject::connect(&cn, &cConnectionDB::ExecuteComplete,
                                        [this](int, const RtError* error, int&, void*, ado::Recordset*, ado::Connection*) {
                                            m_failed = m_failed || error;
                                        });
        m_watches[1] = QObject::connect(&cn, &cConnectionDB::WillExecute,
                                        [this](QString& source, int&, int&, int&, int&, void*, ado::Recordset*, ado::Connection*) {
                                            if (m_failed)
                                                statements << source;
                                        });
    }
    ~StatementsAfterFailure()
    {
        for (const QMetaObject::Connection& w : m_watches)
            QObject::disconnect(w);
    }
    StatementsAfterFailure(const StatementsAfterFailure&) = delete;
    StatementsAfterFailure& operator=(const StatementsAfterFailure&) = delete;
    QStringList statements;

private:
    bool m_failed = false;
    QMetaObject::Connection m_watches[2];
};

// Failures on demand, for the error paths of writers.

// A second connection to the database that holds a lock while it lives. `Read` keeps a read
// transaction open on `table`: others may write, but no commit can complete. `Write` holds the
// write lock: no other connection can start writing. `Exclusive` holds the whole database, as a
// program does while it commits: no other connection can read or write.
class DbLock {
public:
    enum class Kind { Read, Write, Exclusive };
    DbLock(const QString& dbPath, Kind kind, const QString& table = QStringLiteral("storico"));
    ~DbLock();
    DbLock(const DbLock&) = delete;
    DbLock& operator=(const DbLock&) = delete;
    // False when the lock could not be taken (the test cannot go on).
    bool held() const { return m_held; }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_reader = nullptr;
    bool m_held = false;
};

// A trigger that refuses `operation` ("INSERT", "UPDATE" or "DELETE") on `table` while it lives,
// for every row or only the rows `when` holds for ("NEW.ruota='TO'").
class RefuseStatements {
public:
    RefuseStatements(const QString& dbPath, const QString& operation, const QString& table, const QString& when = {});
    ~RefuseStatements();
    RefuseStatements(const RefuseStatements&) = delete;
    RefuseStatements& operator=(const RefuseStatements&) = delete;
    bool armed() const { return m_armed; }

private:
    QString m_path;
    QString m_trigger;
    bool m_armed = false;
};

// Gives a folder `permissions` while it lives. A process with the power to override file
// permissions (run as root) sets that power aside meanwhile, in the calling thread.
class FolderPermissions {
public:
    FolderPermissions(const QString& folder, QFileDevice::Permissions permissions);
    ~FolderPermissions();
    FolderPermissions(const FolderPermissions&) = delete;
    FolderPermissions& operator=(const FolderPermissions&) = delete;

protected:
    QString m_folder;

private:
    QFileDevice::Permissions m_permissions;
    bool m_powerSetAside = false;
    unsigned m_effective = 0; // the first word of the thread's effective capabilities, to give back
};

// For a child process about to run another program (QProcess::setChildProcessModifier): sets
// aside for good, for it and what it runs, the power to override file permissions that root has,
// so that the program meets permissions as any other user would. Does nothing for other users.
void setOverrideAsideForChild();

// Makes a folder read-only while it lives: nothing can be made in it, so a database there can
// be read but not written (its journal cannot be made).
class ReadOnlyFolder : public FolderPermissions {
public:
    explicit ReadOnlyFolder(const QString& folder);
    // True when a file cannot be made in the folder now (the test cannot go on otherwise).
    bool held() const;
};

// A disk with no room left while it lives: a database file opened meanwhile cannot grow (a write
// past its end fails as a full disk does), though what it already holds can be rewritten, and
// journals and other files are written as usual. A transaction whose new rows fit in the page
// cache then fails at its commit, when the pages reach the file.
class FullDisk {
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
};

// SQL text of a fixture in tests/fixtures.
std::string fixtureSql(const QString& name);

// Reads a whole file as bytes.
QByteArray readAll(const QString& path);
// Every name under `root`, relative to it, with what it holds (a folder holds nothing): what was
// written there.
QMap<QString, QByteArray> treeOf(const QString& root);
// The value of `key` in the desktop entry at `path` (null when it has none).
QString desktopEntryValue(const QString& path, const QString& key);

// Every row of `table` in rowid order, as the storage class and quoted value of each of
// `columns` ("integer:7 text:'BA'"), one text per row.
QStringList storedCells(cConnectionDB& cn, const QString& table, const QStringList& columns);

// The value of the archive's change counter; -1 when the database has none or it holds no row.
qint64 archiveChanges(cConnectionDB& cn);
// The triggers on storico, each as its name and SQL ("name: CREATE TRIGGER ..."), by name.
QStringList storicoTriggers(cConnectionDB& cn);
// Stores, edits and deletes a draw of `date` (a date without draws), one statement each, and
// checks that each raises the archive's counter by one.
void expectEachDrawWriteRaisesTheCounterByOne(cConnectionDB& cn, const QString& date);

// Runs `call` and gives its result when it ends within `limit`; a call that does not end cannot
// be stopped, so the program then reports it and exits with a failure instead of hanging.
template<typename T>
T endsWithin(std::chrono::milliseconds limit, const char* what, std::function<T()> call)
{
    std::packaged_task<T()> task(std::move(call));
    std::future<T> result = task.get_future();
    std::thread(std::move(task)).detach();
    if (result.wait_for(limit) != std::future_status::ready) {
        std::fprintf(stderr, "FAILED: %s did not end within %lld ms\n", what, static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::_Exit(1);
    }
    return result.get();
}

} // namespace testsupport
