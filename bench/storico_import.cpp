// Full import of the shipped archive text (75,471 lines) into an empty storico, as the archive
// update runs it (one row per statement, one transaction) and with 1000 rows per statement,
// against the limit: the same lines parsed and inserted by one prepared statement into a table
// without indexes. Run by hand: bin/bench_storico_import [runs] [rows per statement: one way only]
#include "BenchSupport.h"
#include "ArchiveInMemory.h"
#include "TestSupport.h"
#include "update/ArchiveUpdate.h"

#include "connector/cConnectionDB.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <cstdio>

namespace {

// The limit: every line read and inserted through one prepared statement into an unindexed table.
int importWithoutIndexes(const QString& text, const QString& dbPath)
{
    QFile::remove(dbPath);
    sqlite3* db = nullptr;
    sqlite3_open(dbPath.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL; CREATE TABLE storico (id INTEGER PRIMARY KEY AUTOINCREMENT, concorsoNumero INTEGER NOT NULL, "
                     "dtEstr DATE NOT NULL, ruota TEXT NOT NULL, estr1 INTEGER, estr2 INTEGER, estr3 INTEGER, estr4 INTEGER, estr5 INTEGER)",
                 nullptr, nullptr, nullptr);
    QFile f(text);
    f.open(QIODevice::ReadOnly);
    const QByteArray all = f.readAll();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO storico (concorsoNumero,dtEstr,ruota,estr1,estr2,estr3,estr4,estr5) VALUES (?,?,?,?,?,?,?,?)", -1,
                       &st, nullptr);
    int rows = 0, contest = 0;
    QByteArray previousDate;
    for (const QByteArray& line : all.split('\n')) {
        const QList<QByteArray> f = line.trimmed().split('\t');
        if (f.size() < 7)
            continue;
        if (f[0] != previousDate) {
            contest = previousDate.left(4) == f[0].left(4) ? contest + 1 : 1;
            previousDate = f[0];
        }
        QByteArray date = f[0];
        date.replace('/', '-');
        sqlite3_bind_int(st, 1, contest);
        sqlite3_bind_text(st, 2, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, f[1].constData(), int(f[1].size()), SQLITE_TRANSIENT);
        for (int i = 0; i < 5; ++i)
            sqlite3_bind_int(st, 4 + i, f[2 + i].toInt());
        sqlite3_step(st);
        sqlite3_reset(st);
        ++rows;
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int onlyRowsPerStatement = argc > 2 ? std::atoi(argv[2]) : 0; // 0: both ways
    const QString text = testsupport::sourcePath(QStringLiteral("data/storico.txt"));
    QTemporaryDir dir;
    int limitRows = 0;
    const double limit = bench::medianMs(runs, [&] { limitRows = importWithoutIndexes(text, dir.filePath(QStringLiteral("plain.bin"))); });
    std::printf("median of %d runs; the limit inserted %d rows\n", runs, limitRows);
    for (const qint32 rowsPerStatement : {1, 1000}) {
        if (onlyRowsPerStatement && rowsPerStatement != onlyRowsPerStatement)
            continue;
        std::unique_ptr<testsupport::FixtureDb> db;
        std::shared_ptr<cConnectionDB> cn;
        qint32 handled = 0;
        const double ms = bench::medianMs(
            runs,
            [&] {
                ArchiveUpdate update(cn, db->folder(), {});
                handled = update.StoricoUpdate(text, rowsPerStatement);
            },
            [&] {
                if (cn)
                    cn->connectionClose();
                cn.reset();
                db = std::make_unique<testsupport::FixtureDb>(); // schema and seed only: storico is empty
                cn = db->open();
            },
            false);
        char name[80];
        std::snprintf(name, sizeof name, "StoricoUpdate, %d row(s) per statement", rowsPerStatement);
        bench::printRatio(name, ms, limit, handled == 75471 ? "every line" : "NOT EVERY LINE");
        if (cn)
            cn->connectionClose();
    }
    return 0;
}
