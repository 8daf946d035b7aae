#pragma once
#include "connector/cConnectionDB.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string>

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

// The SQL text of every statement the connector runs.
struct SqlCapture {
    QStringList statements;
    explicit SqlCapture(cConnectionDB& cn)
    {
        QObject::connect(&cn, &cConnectionDB::WillExecute,
                         [this](QString& source, int&, int&, int&, int&, void*, ado::Recordset*, ado::Connection*) {
                             statements << source;
                         });
    }
};

// SQL text of a fixture in tests/fixtures.
std::string fixtureSql(const QString& name);

// Reads a whole file as bytes.
QByteArray readAll(const QString& path);

} // namespace testsupport
