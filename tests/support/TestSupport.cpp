/*
 * Gives tests a real database in a temporary folder, ways to make its reads and writes fail, and
 * ways to read back what was stored. A fixture builds or copies the file and points the
 * connector's logs into its folder, then hands out opened connectors that the query helpers take
 * as arguments. The failure classes work from outside the connector, through a second SQLite
 * connection, a trigger in the file, folder permissions or a replacement SQLite file system, and
 * undo their effect when destroyed. FullDisk has to exist before the database is opened, because
 * files are wrapped at opening.
 */
#include "TestSupport.h"
#include "DbBuilder.h"
#include "connector/cConnectionDB.h"
#include "runtime/LogFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/prctl.h>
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

// The override goes by file name, not by fixture, so fixtures alive together share it. The
// destructor repeats these names to clear them: a name added here has to be added there.
static void redirectLogs(const QString& folder)
{
    for (const char* f : {"ErrConnector.log", "ErrTessaro.log", "Err.log"})
        rt::setLogFolderOverride(QString::fromLatin1(f), folder);
}

// A constructor cannot use ASSERT macros, so a failed build is only recorded: the test goes on
// with the object and fails at its end.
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
    // QFile::copy also copies the permissions, so the copy of a read-only archive could not be
    // written without this.
    QFile(m_path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    redirectLogs(m_dir.path());
}

// make_unique cannot reach the private constructor, hence the plain new.
std::unique_ptr<FixtureDb> FixtureDb::copyOfArchive() { return std::unique_ptr<FixtureDb>(new FixtureDb(CopyTag{})); }

// The body runs before m_dir is destroyed, so the logs stop pointing at the folder before it is
// deleted.
FixtureDb::~FixtureDb()
{
    for (const char* f : {"ErrConnector.log", "ErrTessaro.log", "Err.log"})
        rt::setLogFolderOverride(QString::fromLatin1(f), QString());
}

// The connector is returned even when opening failed; the failure is recorded and the pointer is
// never null.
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

namespace {

// The files of the full disk: each wraps the file the default system opened.
struct FullDiskFile {
    // Has to stay the first member: SQLite only knows a sqlite3_file*, and the wrappers cast that
    // pointer back to the whole struct.
    sqlite3_file base;
    sqlite3_file* real; // right after this struct, in the same allocation
    bool mainDb;
};

sqlite3_vfs* g_system = nullptr; // the default system the full disk stands in front of
// Read at each write, not at opening, so a database still open when the FullDisk ends can grow
// again.
bool g_diskFull = false;

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<FullDiskFile*>(f)->real; }

int fullDiskWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset)
{
    if (g_diskFull && reinterpret_cast<FullDiskFile*>(f)->mainDb) {
        sqlite3_int64 size = 0;
        // Only growth is refused. In a file of 8192 bytes, 4096 bytes at offset 4096 end at 8192
        // and are written; the same amount at offset 8192 would end at 12288 and gives
        // SQLITE_FULL. A size that cannot be read counts as full too.
        if (realOf(f)->pMethods->xFileSize(realOf(f), &size) != SQLITE_OK || offset + amount > size)
            return SQLITE_FULL;
    }
    return realOf(f)->pMethods->xWrite(realOf(f), data, amount, offset);
}

// SQLite reads iVersion to know which methods a file has, so a wrapper must announce the version
// of the file it wraps. One table per version (up to 3) serves many files, since each call finds
// its own real file through realOf.
const sqlite3_io_methods* fullDiskMethods(int version)
{
    static sqlite3_io_methods methods[4];
    sqlite3_io_methods& m = methods[version];
    // The static tables start zeroed, so for version 0 the number alone would match an unfilled
    // table; xClose tells whether it was filled.
    if (m.iVersion == version && m.xClose)
        return &m;
    m.iVersion = version;
    m.xClose = [](sqlite3_file* f) {
        const int rc = realOf(f)->pMethods ? realOf(f)->pMethods->xClose(realOf(f)) : SQLITE_OK;
        f->pMethods = nullptr;
        return rc;
    };
    m.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return realOf(f)->pMethods->xRead(realOf(f), b, n, o); };
    m.xWrite = fullDiskWrite;
    m.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return realOf(f)->pMethods->xTruncate(realOf(f), n); };
    m.xSync = [](sqlite3_file* f, int flags) { return realOf(f)->pMethods->xSync(realOf(f), flags); };
    m.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) { return realOf(f)->pMethods->xFileSize(realOf(f), n); };
    m.xLock = [](sqlite3_file* f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); };
    m.xUnlock = [](sqlite3_file* f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); };
    m.xCheckReservedLock = [](sqlite3_file* f, int* r) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), r); };
    m.xFileControl = [](sqlite3_file* f, int op, void* a) { return realOf(f)->pMethods->xFileControl(realOf(f), op, a); };
    m.xSectorSize = [](sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); };
    m.xDeviceCharacteristics = [](sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); };
    // Version 2 added the shared memory that WAL mode uses, version 3 the memory-mapped reads. A
    // real file of a lower version has no such pointers to forward to.
    if (version >= 2) {
        m.xShmMap = [](sqlite3_file* f, int i, int n, int w, void volatile** p) { return realOf(f)->pMethods->xShmMap(realOf(f), i, n, w, p); };
        m.xShmLock = [](sqlite3_file* f, int o, int n, int fl) { return realOf(f)->pMethods->xShmLock(realOf(f), o, n, fl); };
        m.xShmBarrier = [](sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); };
        m.xShmUnmap = [](sqlite3_file* f, int d) { return realOf(f)->pMethods->xShmUnmap(realOf(f), d); };
    }
    if (version >= 3) {
        m.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return realOf(f)->pMethods->xFetch(realOf(f), o, n, p); };
        m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) { return realOf(f)->pMethods->xUnfetch(realOf(f), o, p); };
    }
    return &m;
}

int fullDiskOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* file = reinterpret_cast<FullDiskFile*>(f);
    // The real file lives in the extra bytes that szOsFile asks SQLite to allocate behind the
    // wrapper.
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->mainDb = flags & SQLITE_OPEN_MAIN_DB;
    const int rc = g_system->xOpen(g_system, name, file->real, flags, outFlags);
    // SQLite calls xClose after a failed xOpen too if pMethods is set. Mirroring the real file's
    // pointer closes it exactly when it needs closing.
    file->base.pMethods = file->real->pMethods ? fullDiskMethods(file->real->pMethods->iVersion) : nullptr;
    return rc;
}

// The default system with its files wrapped, made once and kept for the process: a database
// opened through it may outlive the FullDisk that made it the default.
sqlite3_vfs* fullDiskSystem()
{
    static sqlite3_vfs vfs = [] {
        // Looked up once, before the wrapper is registered. A later lookup could find the wrapper
        // itself, and its calls would then forward to themselves without end.
        g_system = sqlite3_vfs_find(nullptr);
        sqlite3_vfs v = *g_system;
        v.szOsFile = int(sizeof(FullDiskFile)) + g_system->szOsFile;
        v.zName = "fulldisk";
        v.pAppData = nullptr;
        v.xOpen = fullDiskOpen;
        // The system's other calls read their own data: forward them to it.
        v.xDelete = [](sqlite3_vfs*, const char* n, int s) { return g_system->xDelete(g_system, n, s); };
        v.xAccess = [](sqlite3_vfs*, const char* n, int fl, int* r) { return g_system->xAccess(g_system, n, fl, r); };
        v.xFullPathname = [](sqlite3_vfs*, const char* n, int sz, char* o) { return g_system->xFullPathname(g_system, n, sz, o); };
        v.xDlOpen = [](sqlite3_vfs*, const char* n) { return g_system->xDlOpen(g_system, n); };
        v.xDlError = [](sqlite3_vfs*, int n, char* m) { g_system->xDlError(g_system, n, m); };
        v.xDlSym = [](sqlite3_vfs*, void* h, const char* s) { return g_system->xDlSym(g_system, h, s); };
        v.xDlClose = [](sqlite3_vfs*, void* h) { g_system->xDlClose(g_system, h); };
        v.xRandomness = [](sqlite3_vfs*, int n, char* o) { return g_system->xRandomness(g_system, n, o); };
        v.xSleep = [](sqlite3_vfs*, int us) { return g_system->xSleep(g_system, us); };
        v.xCurrentTime = [](sqlite3_vfs*, double* t) { return g_system->xCurrentTime(g_system, t); };
        v.xGetLastError = [](sqlite3_vfs*, int n, char* o) { return g_system->xGetLastError(g_system, n, o); };
        v.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* t) { return g_system->xCurrentTimeInt64(g_system, t); };
        v.xSetSystemCall = nullptr;
        v.xGetSystemCall = nullptr;
        v.xNextSystemCall = nullptr;
        // Version 2 covers xCurrentTimeInt64 but not the system-call methods, which belong to
        // version 3, so SQLite does not look for the null ones above.
        v.iVersion = 2;
        return v;
    }();
    return &vfs;
}

} // namespace

FullDisk::FullDisk()
{
    // The argument is evaluated first, which sets g_system before any file can be opened through
    // the wrapper. Registering it again for a later FullDisk just makes it the default once more.
    sqlite3_vfs_register(fullDiskSystem(), 1);
    g_diskFull = true;
}

FullDisk::~FullDisk()
{
    g_diskFull = false;
    // Only the default changes back; the wrapper stays registered for databases still open through
    // it.
    sqlite3_vfs_register(g_system, 1);
}

std::string fixtureSql(const QString& name)
{
    return readAll(sourcePath(QStringLiteral("tests/fixtures/") + name)).toStdString();
}

// A file that cannot be opened reads as empty, with no failure recorded; log() relies on this for
// a log never written.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QMap<QString, QByteArray> treeOf(const QString& root)
{
    QMap<QString, QByteArray> tree;
    // Hidden and System bring in dot files and broken links, which the iterator would otherwise
    // pass over. The map sorts by path, so two trees compare equal whatever order the disk lists
    // them in.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        tree.insert(QDir(root).relativeFilePath(path), it.fileInfo().isDir() ? QByteArray() : readAll(path));
    }
    return tree;
}

QString desktopEntryValue(const QString& path, const QString& key)
{
    // The key is escaped because a localised one such as Name[it] holds brackets, which a pattern
    // would read as a set of characters. The first matching line counts, whatever group it is in.
    const QRegularExpression line(QStringLiteral("^%1=(.*)$").arg(QRegularExpression::escape(key)), QRegularExpression::MultilineOption);
    return line.match(QString::fromUtf8(readAll(path))).captured(1);
}

QStringList storedCells(cConnectionDB& cn, const QString& table, const QStringList& columns)
{
    QStringList cells;
    // quote() turns NULL into the text NULL, so such a cell reads "null:NULL"; a bare NULL would
    // make the whole concatenated row NULL.
    for (const QString& c : columns)
        cells << QStringLiteral("typeof(%1)||':'||quote(%1)").arg(c);
    QStringList rows;
    const ado::RecordsetPtr rs = cn.rsGetSQL(QStringLiteral("SELECT ") + cells.join(QStringLiteral("||' '||")) + QStringLiteral(" FROM ")
                                             + table + QStringLiteral(" ORDER BY rowid"));
    for (; rs && !rs->EOF_(); rs->MoveNext())
        rows << rs->value(0).toText();
    return rows;
}

qint64 archiveChanges(cConnectionDB& cn)
{
    // Looked for first: a statement naming a missing table would leave a record in the log.
    const ado::RecordsetPtr there = cn.rsGetSQL(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name='archiveChanges'"));
    if (!there || there->value(0).toInt() == 0)
        return -1;
    const ado::RecordsetPtr rs = cn.rsGetSQL(QStringLiteral("SELECT changes FROM archiveChanges"));
    return rs && !rs->EOF_() ? rs->value(0).toInt64() : -1;
}

QStringList storicoTriggers(cConnectionDB& cn)
{
    QStringList out;
    // Table names keep the case they were created with, though SQLite ignores it, hence lower().
    const ado::RecordsetPtr rs = cn.rsGetSQL(
        QStringLiteral("SELECT name || ': ' || sql FROM sqlite_master WHERE type='trigger' AND lower(tbl_name)='storico' ORDER BY name"));
    for (; rs && !rs->EOF_(); rs->MoveNext())
        out << rs->value(0).toText();
    return out;
}

void expectEachDrawWriteRaisesTheCounterByOne(cConnectionDB& cn, const QString& date)
{
    // The order matters: the insert makes the one row that the update and the delete then touch. A
    // draw already stored on the date would make those two touch more rows.
    const QString writes[] = {
        QStringLiteral("INSERT INTO storico (concorsoNumero,dtEstr,ruota,estr1,estr2,estr3,estr4,estr5) VALUES (1,'%1','BA',1,2,3,4,5)"),
        QStringLiteral("UPDATE storico SET estr1=90 WHERE dtEstr='%1'"),
        QStringLiteral("DELETE FROM storico WHERE dtEstr='%1'"),
    };
    for (const QString& write : writes) {
        const QString sql = write.arg(date);
        // Without a counter both readings are -1, and -1 is not -1 + 1, so a missing counter fails
        // the check as well.
        const qint64 before = archiveChanges(cn);
        ASSERT_TRUE(cn.Execute(Variant(sql))) << sql.toStdString();
        EXPECT_EQ(archiveChanges(cn), before + 1) << sql.toStdString();
    }
}

namespace {
bool execOn(sqlite3* db, const QString& sql)
{
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}
bool execOnce(const QString& dbPath, const QString& sql)
{
    sqlite3* db = nullptr;
    // Opened without the create flag, so a wrong path fails instead of leaving a new empty
    // database.
    const bool ok = sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
        && execOn(db, sql);
    // A failed open can still leave a handle to release; closing null does nothing.
    sqlite3_close(db);
    return ok;
}
} // namespace

// No busy timeout is set, so a lock someone else holds makes this fail at once, with held() false.
// Kind::Read needs a table with at least one row: on an empty one the first step gives no row and
// held() stays false.
DbLock::DbLock(const QString& dbPath, Kind kind, const QString& table)
{
    if (sqlite3_open_v2(dbPath.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return;
    if (kind == Kind::Write) {
        // IMMEDIATE takes the write lock now; a plain BEGIN would wait for the first write.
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
    // Finalized first, because sqlite3_close refuses a connection with a statement still open, and
    // the lock would outlive this object.
    sqlite3_finalize(m_reader);
    if (m_db)
        execOn(m_db, QStringLiteral("ROLLBACK"));
    sqlite3_close(m_db);
}

// The name comes from operation and table, such as refuse_insert_storico. A second refusal of the
// same pair cannot be created while the first lives: its armed() is false and its destructor
// leaves the first one's trigger alone.
RefuseStatements::RefuseStatements(const QString& dbPath, const QString& operation, const QString& table, const QString& when)
    : m_path(dbPath), m_trigger(QStringLiteral("refuse_%1_%2").arg(operation.toLower(), table))
{
    const QString condition = when.isEmpty() ? QString() : QStringLiteral(" WHEN ") + when;
    // The trigger is stored in the file, so it acts on the connector's statements too. ABORT
    // undoes the refused statement but leaves its transaction open, so the writer still has to
    // roll back.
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
    // The 0 means the calling thread. Version 3 of the interface takes two data elements, for
    // capabilities 0 to 31 and from 32 up.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}
// These are capabilities 1 and 2, so the mask is 2 | 4 = 6 and belongs to the first element,
// caps[0].
constexpr unsigned kOverridePermissions = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
} // namespace

FolderPermissions::FolderPermissions(const QString& folder, QFileDevice::Permissions permissions)
    : m_folder(folder), m_permissions(QFile::permissions(folder))
{
    QFile::setPermissions(folder, permissions);
    __user_cap_data_struct caps[2]{};
    if (threadCapabilities(caps, false) && (caps[0].effective & kOverridePermissions)) {
        m_effective = caps[0].effective;
        // Only the effective set loses the power. It stays in the permitted set, from which the
        // destructor can raise it again; that has to happen in the same thread, as capabilities
        // belong to threads.
        caps[0].effective &= ~kOverridePermissions;
        m_powerSetAside = threadCapabilities(caps, true);
    }
}

FolderPermissions::~FolderPermissions()
{
    if (m_powerSetAside) {
        __user_cap_data_struct caps[2]{};
        // Read afresh, so that only the effective word is put back and the other sets stay as they
        // are now.
        if (threadCapabilities(caps, false)) {
            caps[0].effective = m_effective;
            threadCapabilities(caps, true);
        }
    }
    QFile::setPermissions(m_folder, m_permissions);
}

// Meant to run between fork and exec, so it keeps to plain system calls. Results are ignored: a
// user without the right to drop from the bounding set is refused, and has no such power to lose.
void setOverrideAsideForChild()
{
    // Root regains at exec what its bounding and inheritable sets hold: both lose the power.
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
        prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
    __user_cap_data_struct caps[2]{};
    if (threadCapabilities(caps, false)) {
        caps[0].effective &= ~kOverridePermissions;
        caps[0].inheritable &= ~kOverridePermissions;
        threadCapabilities(caps, true);
    }
}

// The execute bits stay because a folder without them cannot be entered, and the files in it could
// not even be read.
ReadOnlyFolder::ReadOnlyFolder(const QString& folder)
    : FolderPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser)
{
}

// Tries to make a file instead of reading the permission bits, which do not show whether the
// process can override them. When that works, the probe is removed again so the folder is left as
// it was.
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
