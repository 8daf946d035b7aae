#include "TestSupport.h"
#include "DbBuilder.h"
#include "connector/cConnectionDB.h"
#include "runtime/LogFolders.h"

#include <QFile>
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

} // namespace testsupport
