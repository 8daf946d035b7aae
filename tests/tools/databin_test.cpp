// The shipped database: every archive line, one row per date and wheel, contest numbers by year.
#include "TestSupport.h"
#include "DbBuilder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// A read-only connection that lives as long as the object. Without the create flag, opening a
// missing path makes no file, so looking at a result cannot bring it into being. The destructor
// closes the handle, so the object must not be copied.
struct Db {
    sqlite3* h = nullptr;
    explicit Db(const QString& path) { sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr); }
    ~Db() { sqlite3_close(h); }
    // Gives the first column of the first row, or -1 when the query yields no row. SQLite reads a
    // NULL as 0 here, so a sum over no rows gives 0 and not -1.
    long long one(const char* sql) const
    {
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(h, sql, -1, &st, nullptr), SQLITE_OK) << sql;
        long long v = -1;
        if (sqlite3_step(st) == SQLITE_ROW)
            v = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return v;
    }
    // Gives a null string when there is no row. fromUtf8 copies the bytes, which has to happen
    // before sqlite3_finalize frees them.
    QString text(const char* sql) const
    {
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(h, sql, -1, &st, nullptr), SQLITE_OK) << sql;
        QString v;
        if (sqlite3_step(st) == SQLITE_ROW)
            v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return v;
    }
};

} // namespace

TEST(DataBin, HoldsTheWholeArchive)
{
    Db db(testsupport::archiveDbPath());
    ASSERT_NE(db.h, nullptr);
    EXPECT_EQ(db.one("SELECT count(*) FROM storico"), 75471);
    EXPECT_EQ(db.one("SELECT count(DISTINCT dtEstr) FROM storico"), 7236);
    // The inner query keeps the pairs of date and wheel that occur more than once, so 0 means that
    // the pair identifies a row.
    EXPECT_EQ(db.one("SELECT count(*) FROM (SELECT dtEstr, ruota FROM storico GROUP BY 1, 2 HAVING count(*) > 1)"), 0);
    // Dates are stored as YYYY-MM-DD text, whose alphabetical order is the date order, so min and
    // max give the first and last draw.
    EXPECT_EQ(db.text("SELECT min(dtEstr) FROM storico"), QStringLiteral("1939-01-07"));
    EXPECT_EQ(db.text("SELECT max(dtEstr) FROM storico"), QStringLiteral("2025-12-30"));
    EXPECT_EQ(db.one("SELECT count(*) FROM storico WHERE ruota='RN'"), 3340);
    // The first line of the archive, number by number.
    EXPECT_EQ(db.text("SELECT ruota||' '||estr1||' '||estr2||' '||estr3||' '||estr4||' '||estr5 FROM storico WHERE id=1"),
              QString::fromLatin1(testsupport::readAll(testsupport::sourcePath(QStringLiteral("data/storico.txt"))).left(40))
                  .section(u'\n', 0, 0).section(u'\t', 1).replace(u'\t', u' '));
}

TEST(DataBin, ContestNumbersCountDatesWithinEachYear)
{
    Db db(testsupport::archiveDbPath());
    // Every date has one contest number; every year numbers its dates 1, 2, 3, ... in date order.
    EXPECT_EQ(db.one("SELECT count(*) FROM (SELECT dtEstr FROM storico GROUP BY dtEstr HAVING count(DISTINCT concorsoNumero) > 1)"), 0);
    // Numbers the dates again within the year, taken from the first four characters, and counts
    // those whose stored number differs. A gap, a repeat or a wrong order would show. DISTINCT is
    // needed because a date has a row for each of its wheels, and row_number would count those
    // too.
    EXPECT_EQ(db.one("SELECT count(*) FROM (SELECT concorsoNumero, row_number() OVER (PARTITION BY substr(dtEstr,1,4) "
                     "ORDER BY dtEstr) AS r FROM (SELECT DISTINCT dtEstr, concorsoNumero FROM storico)) WHERE r <> concorsoNumero"),
              0);
    // The archive begins in 1939, so a 1 here shows that the count starts again with the new year.
    EXPECT_EQ(db.one("SELECT concorsoNumero FROM storico WHERE dtEstr='1940-01-06' LIMIT 1"), 1);
    EXPECT_EQ(db.one("SELECT max(concorsoNumero) FROM storico WHERE dtEstr LIKE '2025-%'"), 208);
}

TEST(DataBin, WheelsAndSettings)
{
    Db db(testsupport::archiveDbPath());
    EXPECT_EQ(db.one("SELECT count(*) FROM ruote"), 11);
    // The inner query sorts by enumeratore before the aliases are joined, so the string checks the
    // order of the wheels as well as their names.
    EXPECT_EQ(db.text("SELECT group_concat(ruotaAlias, ',') FROM (SELECT ruotaAlias FROM ruote ORDER BY enumeratore)"),
              QStringLiteral("BA,CA,FI,GE,MI,NA,PA,RM,TO,VE,RN"));
    EXPECT_EQ(db.text("SELECT ruotaNome FROM ruote WHERE enumeratore=11"), QStringLiteral("Nazionale"));
    EXPECT_EQ(db.one("SELECT count(*) FROM ruote WHERE isvisible=1 AND sortOrder=enumeratore"), 11);
    EXPECT_EQ(db.one("SELECT count(*) FROM tCfg"), 38);
    EXPECT_EQ(db.text("SELECT valore FROM tCfg WHERE chiave='UPDATE' AND sezione='updateSoftware'"), QStringLiteral("0"));
    EXPECT_EQ(db.one("SELECT count(*) FROM tCfg WHERE chiave='POLICY' AND sezione='consense'"), 1);
    EXPECT_EQ(db.one("SELECT count(*) FROM tCfg WHERE chiave='APPCOLORCONST'"), 20);
    EXPECT_EQ(db.one("SELECT count(*) FROM tRicerche"), 0);
    // Only the shipped reduced systems: every line belongs to one of them.
    EXPECT_EQ(db.one("SELECT count(*) FROM tSistemi WHERE sisTipo <> 'S'"), 0);
    EXPECT_EQ(db.one("SELECT count(*) FROM tSistemaDetail WHERE idSis NOT IN (SELECT idSis FROM tSistemi)"), 0);
    // The query above finds lines without a system; this one finds missing or surplus lines by
    // comparing the total with the ticket counts the systems declare.
    EXPECT_EQ(db.one("SELECT count(*) FROM tSistemaDetail"), db.one("SELECT sum(nGiocate) FROM tSistemi"));
}

TEST(MakeDb, IfMissingNeverOverwritesAndABadArchiveLeavesNothing)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("data.bin"));
    const QString makedb = QStringLiteral(RUVELLO_BIN_DIR "/makedb");
    // No --storico is passed, so the database gets the schema and the seed rows but no draws,
    // which is enough to tell a built file from an empty one.
    const QStringList args = {QStringLiteral("--if-missing"), QStringLiteral("--schema"), testsupport::sourcePath(QStringLiteral("data/schema.sql")),
                              QStringLiteral("--seed"), testsupport::sourcePath(QStringLiteral("data/seed.sql")), out};
    // execute waits for the program and returns its exit code, or a negative value if it could not
    // start or crashed, so 0 also proves that it ran.
    ASSERT_EQ(QProcess::execute(makedb, args), 0);
    {
        // The inner scope closes this connection before the file is changed below.
        Db db(out);
        EXPECT_EQ(db.one("SELECT count(*) FROM ruote"), 11);
    }
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::Append));
    // The added bytes make the file differ from anything makedb would write, so a rebuild by the
    // second run would show in the comparison.
    f.write("user data");
    f.close();
    const QByteArray modified = testsupport::readAll(out);
    ASSERT_EQ(QProcess::execute(makedb, args), 0);
    EXPECT_EQ(testsupport::readAll(out), modified) << "an existing database is never overwritten";

    // An archive with a bad line builds nothing.
    const QString bad = dir.filePath(QStringLiteral("bad.txt"));
    QFile b(bad);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    // The first line is good and the second has four fields instead of seven, so the build fails
    // after a row has already been inserted.
    b.write("2020/01/04\tBA\t1\t2\t3\t4\t5\n2020/01/04\tCA\t1\t2\n");
    b.close();
    DbBuildInputs inputs{testsupport::sourcePath(QStringLiteral("data/schema.sql")).toStdString(),
                     testsupport::sourcePath(QStringLiteral("data/seed.sql")).toStdString(), bad.toStdString(), {}};
    const QString other = dir.filePath(QStringLiteral("other.bin"));
    // A non-empty result is the reason for the failure.
    EXPECT_FALSE(buildDatabase(other.toStdString(), inputs).empty());
    EXPECT_FALSE(QFile::exists(other));
}

TEST(MakeDb, ARepeatedNumberFailsTheBuildNamingItsLine)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("storico.txt"));
    QFile a(archive);
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    a.write("2020/01/04\tBA\t1\t2\t3\t4\t5\n"
            "2020/01/04\tCA\t0\t0\t0\t0\t0\n"
            "2020/01/04\tFI\t17\t8\t44\t8\t90\n"
            "2020/01/04\tGE\t6\t7\t8\t9\t10\n");
    a.close();
    const QString out = dir.filePath(QStringLiteral("data.bin"));
    // Started as an object and not through execute, because the test needs the text on standard
    // error as well as the exit code.
    QProcess makedb;
    makedb.start(QStringLiteral(RUVELLO_BIN_DIR "/makedb"),
                 {QStringLiteral("--schema"), testsupport::sourcePath(QStringLiteral("data/schema.sql")), QStringLiteral("--seed"),
                  testsupport::sourcePath(QStringLiteral("data/seed.sql")), QStringLiteral("--storico"), archive, out});
    ASSERT_TRUE(makedb.waitForFinished(60000));
    EXPECT_EQ(makedb.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(makedb.readAllStandardError()),
              QStringLiteral("makedb: %1:3: the numbers '17 8 44 8 90' are not five different numbers 1-90 or five 0s\n").arg(archive));
    EXPECT_FALSE(QFile::exists(out));
    // The builder works under this temporary name, so a failed build has to remove that file too.
    EXPECT_FALSE(QFile::exists(out + QStringLiteral(".part")));
}

// A file of 0 bytes (for example one an engine made by opening the path) holds no data: the
// builder makes the database in its place, as over a missing file, and says so. One byte is data
// already: that file is left as it is.
TEST(MakeDb, AnEmptyFileIsMadeAsAMissingOneIs)
{
    const QString schema = testsupport::sourcePath(QStringLiteral("data/schema.sql"));
    const QString seed = testsupport::sourcePath(QStringLiteral("data/seed.sql"));
    // What each builder says: its exit status and output, or its error.
    const struct {
        const char* name;
        // Each builder puts its whole answer into one string, so the same loop can check a
        // separate process and a direct call.
        std::function<std::string(const QString& out)> build;
        const char* saysMade; // %1: the file
        const char* saysLeft;
    } builders[] = {
        {"makedb --if-missing",
         [&](const QString& out) {
             QProcess makedb;
             makedb.start(QStringLiteral(RUVELLO_BIN_DIR "/makedb"),
                          {QStringLiteral("--if-missing"), QStringLiteral("--schema"), schema, QStringLiteral("--seed"), seed, out});
             if (!makedb.waitForFinished(60000))
                 return std::string("did not end");
             // The exit code, a space, then standard output and standard error. A run that
             // succeeds silently gives "0 ", with the space.
             return std::to_string(makedb.exitCode()) + ' ' + (makedb.readAllStandardOutput() + makedb.readAllStandardError()).toStdString();
         },
         "0 makedb: %1 made with 0 draws\n", "0 "},
        {"the builder",
         [&](const QString& out) {
             return buildDatabase(out.toStdString(), DbBuildInputs{schema.toStdString(), seed.toStdString(), {}, {}});
         },
         "", "%1 already exists"},
    };
    for (const auto& b : builders) {
        // Zero bytes and one byte are the two sides of the limit between a missing file and one
        // that holds data.
        for (const QByteArray& bytes : {QByteArray(), QByteArray("x")}) {
            SCOPED_TRACE(std::string(b.name) + ", bytes: " + std::to_string(bytes.size()));
            // A new folder for each pass, so that the listing at the end sees the files of this
            // pass alone.
            QTemporaryDir dir;
            const QString out = dir.filePath(QStringLiteral("data.bin"));
            QFile file(out);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.close();
            // With one byte in the file the two answers differ: makedb --if-missing ends with 0
            // and says nothing, while buildDatabase returns its reason.
            EXPECT_EQ(b.build(out), QString::fromLatin1(bytes.isEmpty() ? b.saysMade : b.saysLeft).replace(QStringLiteral("%1"), out).toStdString());
            if (bytes.isEmpty()) {
                Db db(out);
                EXPECT_EQ(db.one("SELECT count(*) FROM ruote"), 11);
            } else {
                EXPECT_EQ(testsupport::readAll(out), bytes);
            }
            // The database must be the sole file left: a remaining .part file or journal would
            // appear in this list.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("data.bin")});
        }
    }
}
