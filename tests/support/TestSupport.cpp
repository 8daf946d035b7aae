#include "TestSupport.h"
#include "DbBuilder.h"
#include "connector/cConnectionDB.h"
#include "runtime/LogFolders.h"

#include <QDir>
#include <QFile>
#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace testsupport {

QString sourcePath(const QString& relative) { return QStringLiteral(RUVELLO_SOURCE_DIR "/") + relative; }
QString archiveDbPath() { return QStringLiteral(RUVELLO_ARCHIVE_DB); }

QString connectionStringFor(const QString& dbPath)
{
    return QStringLiteral("DRIVER=SQLite3 ODBC Driver;Database=") + dbPath
        + QStringLiteral(";LongNames=0;Timeout=1000;NoTXN=0;SyncPragma=NORMAL;StepAPI=0;");
}

static void redirectLogs(const QString& folder)
{
    for (const char* f : {"ErrConnector.log", "ErrTessaro.log", "Err.log"})
        rt::setLogFolderOverride(QString::fromLatin1(f), folder);
}

FixtureDb::FixtureDb(const std::string& extraSql, bool withArchive)
{
    m_path = m_dir.filePath(QStringLiteral("data.bin"));
    DbBuildInputs inputs;
    inputs.schemaPath = sourcePath(QStringLiteral("data/schema.sql")).toStdString();
    inputs.seedPath = sourcePath(QStringLiteral("data/seed.sql")).toStdString();
    if (withArchive)
        inputs.storicoPath = sourcePath(QStringLiteral("data/storico.txt")).toStdString();
    inputs.extraSql = extraSql;
    const std::string err = buildDatabase(m_path.toStdString(), inputs);
    if (!err.empty())
        ADD_FAILURE() << "fixture: " << err;
    redirectLogs(m_dir.path());
}

FixtureDb::FixtureDb(CopyTag)
{
    m_path = m_dir.filePath(QStringLiteral("data.bin"));
    if (!QFile::copy(archiveDbPath(), m_path))
        ADD_FAILURE() << "cannot copy " << archiveDbPath().toStdString();
    QFile(m_path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    redirectLogs(m_dir.path());
}

std::unique_ptr<FixtureDb> FixtureDb::copyOfArchive() { return std::unique_ptr<FixtureDb>(new FixtureDb(CopyTag{})); }

FixtureDb::~FixtureDb()
{
    for (const char* f : {"ErrConnector.log", "ErrTessaro.log", "Err.log"})
        rt::setLogFolderOverride(QString::fromLatin1(f), QString());
}

std::shared_ptr<cConnectionDB> FixtureDb::open() const
{
    auto cn = std::make_shared<cConnectionDB>();
    cn->setConnectionString(connectionString());
    EXPECT_TRUE(cn->connectionOpen());
    return cn;
}

QString FixtureDb::log(const QString& fileName) const
{
    return QString::fromUtf8(readAll(m_dir.filePath(fileName)));
}

std::string fixtureSql(const QString& name)
{
    return readAll(sourcePath(QStringLiteral("tests/fixtures/") + name)).toStdString();
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QStringList storedCells(cConnectionDB& cn, const QString& table, const QStringList& columns)
{
    QStringList cells;
    for (const QString& c : columns)
        cells << QStringLiteral("typeof(%1)||':'||quote(%1)").arg(c);
    QStringList rows;
    const ado::RecordsetPtr rs = cn.rsGetSQL(QStringLiteral("SELECT ") + cells.join(QStringLiteral("||' '||")) + QStringLiteral(" FROM ")
                                             + table + QStringLiteral(" ORDER BY rowid"));
    for (; rs && !rs->EOF_(); rs->MoveNext())
        rows << rs->value(0).toText();
    return rows;
}

namespace {
bool execOn(sqlite3* db, const QString& sql)
{
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}
bool execOnce(const QString& dbPath, const QString& sql)
{
    sqlite3* db = nullptr;
    const bool ok = sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
        && execOn(db, sql);
    sqlite3_close(db);
    return ok;
}
} // namespace

DbLock::DbLock(const QString& dbPath, Kind kind, const QString& table)
{
    if (sqlite3_open_v2(dbPath.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return;
    if (kind == Kind::Write) {
        m_held = execOn(m_db, QStringLiteral("BEGIN IMMEDIATE"));
        return;
    }
    if (kind == Kind::Exclusive) {
        // A write in the transaction, as in a commit under way; the lock shuts out readers too.
        m_held = execOn(m_db, QStringLiteral("BEGIN EXCLUSIVE"))
            && execOn(m_db, QStringLiteral("UPDATE \"%1\" SET rowid=rowid WHERE rowid IN (SELECT rowid FROM \"%1\" LIMIT 1)").arg(table));
        return;
    }
    // A statement left in the middle of its rows keeps the read transaction (and its lock) open.
    m_held = execOn(m_db, QStringLiteral("BEGIN"))
        && sqlite3_prepare_v2(m_db, ("SELECT * FROM \"" + table + "\"").toUtf8().constData(), -1, &m_reader, nullptr) == SQLITE_OK
        && sqlite3_step(m_reader) == SQLITE_ROW;
}

DbLock::~DbLock()
{
    sqlite3_finalize(m_reader);
    if (m_db)
        execOn(m_db, QStringLiteral("ROLLBACK"));
    sqlite3_close(m_db);
}

RefuseStatements::RefuseStatements(const QString& dbPath, const QString& operation, const QString& table, const QString& when)
    : m_path(dbPath), m_trigger(QStringLiteral("refuse_%1_%2").arg(operation.toLower(), table))
{
    const QString condition = when.isEmpty() ? QString() : QStringLiteral(" WHEN ") + when;
    m_armed = execOnce(m_path, QStringLiteral("CREATE TRIGGER \"%1\" BEFORE %2 ON \"%3\"%4 BEGIN SELECT RAISE(ABORT,'refused'); END")
                                   .arg(m_trigger, operation, table, condition));
}

RefuseStatements::~RefuseStatements()
{
    if (m_armed)
        execOnce(m_path, QStringLiteral("DROP TRIGGER \"%1\"").arg(m_trigger));
}

namespace {
// The calling thread's capabilities (two words each of effective, permitted, inheritable).
bool threadCapabilities(__user_cap_data_struct (&data)[2], bool set)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}
constexpr unsigned kOverridePermissions = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
} // namespace

ReadOnlyFolder::ReadOnlyFolder(const QString& folder) : m_folder(folder)
{
    m_permissions = int(QFile::permissions(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser);
    __user_cap_data_struct caps[2]{};
    if (threadCapabilities(caps, false) && (caps[0].effective & kOverridePermissions)) {
        m_effective = caps[0].effective;
        caps[0].effective &= ~kOverridePermissions;
        m_powerSetAside = threadCapabilities(caps, true);
    }
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (m_powerSetAside) {
        __user_cap_data_struct caps[2]{};
        if (threadCapabilities(caps, false)) {
            caps[0].effective = m_effective;
            threadCapabilities(caps, true);
        }
    }
    QFile::setPermissions(m_folder, QFile::Permissions(m_permissions));
}

bool ReadOnlyFolder::held() const
{
    QFile probe(QDir(m_folder).filePath(QStringLiteral(".probe")));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return true;
    probe.close();
    probe.remove();
    return false;
}

} // namespace testsupport
