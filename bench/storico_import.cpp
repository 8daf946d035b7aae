// The bulk writes of storico on the shipped archive text (75,471 lines): the archive update's import
// into an empty storico (one row per statement, one transaction, and 1000 rows per statement) and
// the reload that replaces the whole storico from its own file (one statement per record, and 1000
// records per statement), into an empty storico and over the whole archive. Each is timed on a
// database with the archive's change counter and, run after run alternately, on the same database
// without it (a database of an older build), and against the limit: the same lines parsed and
// inserted by one prepared statement into a table without indexes.
// Run by hand: bin/bench_storico_import [runs] [rows per statement: 1 or 1000, one way only]
#include "BenchSupport.h"
#include "ArchiveInMemory.h"
#include "TestSupport.h"
#include "update/ArchiveUpdate.h"

#include "components/ArchiveCounter.h"
#include "components/cLotto.h"
#include "connector/cConnectionDB.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <cstdio>

namespace {

// Each line of the archive's text, cut at its tabs, with its contest number (numbered from 1 in
// each year).
template <class Each>
void forEachDraw(const QByteArray& text, Each each)
{
    int contest = 0;
    QByteArray previousDate;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> f = line.trimmed().split('\t');
        if (f.size() < 7)
            continue;
        if (f[0] != previousDate) {
            contest = previousDate.left(4) == f[0].left(4) ? contest + 1 : 1;
            previousDate = f[0];
        }
        each(contest, f);
    }
}

// The archive's lines as records of the reload's file: records separated by "*", fields by "#":
// field 1 the contest (numbered from 1 in each year), 2 the date DD/MM/YYYY, 3 the wheel, 4 to 8
// the numbers; field 0 is not read.
QByteArray reloadFile(const QByteArray& text)
{
    QByteArrayList records;
    forEachDraw(text, [&](int contest, const QList<QByteArray>& f) {
        const QList<QByteArray> ymd = f[0].split('/');
        records << "0#" + QByteArray::number(contest) + '#' + ymd[2] + '/' + ymd[1] + '/' + ymd[0] + '#' + f[1] + '#' + f[2] + '#' + f[3]
                + '#' + f[4] + '#' + f[5] + '#' + f[6];
    });
    return records.join('*');
}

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
    int rows = 0;
    forEachDraw(all, [&](int contest, const QList<QByteArray>& f) {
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
    });
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rows;
}

qint64 value(cConnectionDB& cn, const char* sql)
{
    const ado::RecordsetPtr rs = cn.rsGetSQL(QString::fromLatin1(sql));
    return rs && !rs->EOF_() ? rs->value(0).toInt64() : -1;
}

// The database of one run: the tests' fixture (storico empty) or a copy of the whole archive,
// with the archive's counter or without it.
struct Target {
    std::unique_ptr<testsupport::FixtureDb> db;
    std::shared_ptr<cConnectionDB> cn;
    qint64 changes = -1; // the counter before the run

    void make(bool wholeArchive, bool counter)
    {
        close();
        db = wholeArchive ? testsupport::FixtureDb::copyOfArchive() : std::make_unique<testsupport::FixtureDb>();
        cn = db->open();
        if (!counter) {
            for (const archivecounter::Trigger& t : archivecounter::kTriggers)
                cn->Execute(QStringLiteral("DROP TRIGGER ") + QString::fromLatin1(t.name));
            cn->Execute(QStringLiteral("DROP TABLE archiveChanges"));
        }
        changes = counter ? value(*cn, archivecounter::kRead) : -1;
    }
    // Every line stored, and the counter moved by one (a database without it: still without it).
    bool stored(qint32 lines)
    {
        const qint64 now = value(*cn, "SELECT count(*) FROM sqlite_master WHERE name='archiveChanges'") ? value(*cn, archivecounter::kRead) : -1;
        return value(*cn, "SELECT count(*) FROM storico") == lines && now == (changes < 0 ? -1 : changes + 1);
    }
    void close()
    {
        if (cn)
            cn->connectionClose();
        cn.reset();
        db.reset();
    }
};

// `body` timed on a database with the counter and on one without, one after the other run after
// run, so that the machine's load weighs on both alike; one untimed run of each first.
struct Medians {
    double with = 0, without = 0;
    bool right = true;
};
Medians withAndWithout(int runs, bool wholeArchive, const std::function<qint32(Target&)>& body, qint32 lines)
{
    std::vector<double> ms[2];
    Medians m;
    Target target;
    for (int i = -1; i < runs; ++i)
        for (const bool counter : {true, false}) {
            target.make(wholeArchive, counter);
            QElapsedTimer t;
            t.start();
            const qint32 handled = body(target);
            const double elapsed = double(t.nsecsElapsed()) / 1e6;
            m.right = m.right && handled == lines && target.stored(lines);
            if (i >= 0)
                ms[counter ? 0 : 1].push_back(elapsed);
        }
    target.close();
    for (std::vector<double>& v : ms)
        std::sort(v.begin(), v.end());
    m.with = ms[0][ms[0].size() / 2];
    m.without = ms[1][ms[1].size() / 2];
    return m;
}

void print(const char* name, const Medians& m, double limit)
{
    std::printf("%s\n", name);
    bench::printRatio("  with the counter", m.with, limit, m.right ? "every line, counter +1" : "NOT EVERY LINE, OR THE COUNTER NOT +1");
    bench::printRatio("  without the counter", m.without, limit);
    std::printf("  %-56s %9.3f\n", "with the counter / without", m.with / m.without);
    std::fflush(stdout);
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

    const QString reloadPath = dir.filePath(QStringLiteral("reload.txt"));
    {
        QFile f(reloadPath);
        f.open(QIODevice::WriteOnly);
        f.write(reloadFile(testsupport::readAll(text)));
    }

    for (const qint32 rowsPerStatement : {1, 1000}) {
        if (onlyRowsPerStatement && rowsPerStatement != onlyRowsPerStatement)
            continue;
        char name[80];
        std::snprintf(name, sizeof name, "StoricoUpdate, %d row(s) per statement", rowsPerStatement);
        print(name,
              withAndWithout(
                  runs, false,
                  [&](Target& t) {
                      ArchiveUpdate update(t.cn, t.db->folder(), {});
                      return update.StoricoUpdate(text, rowsPerStatement);
                  },
                  limitRows),
              limit);
        for (const bool wholeArchive : {false, true}) {
            std::snprintf(name, sizeof name, "UpdateTblStorico, %d record(s) per statement, %s", rowsPerStatement,
                          wholeArchive ? "over the whole archive" : "into an empty storico");
            print(name,
                  withAndWithout(
                      runs, wholeArchive,
                      [&](Target& t) {
                          cLotto lotto;
                          lotto.setActiveConnection(t.cn);
                          lotto.setDbType(rowsPerStatement == 1 ? 1 : 2);
                          lotto.setFileUpdate(reloadPath);
                          return lotto.UpdateTblStorico() ? limitRows : -1;
                      },
                      limitRows),
                  limit);
        }
    }
    return 0;
}
