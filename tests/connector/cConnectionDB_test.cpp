/*
 * Exercises the connector's connection class on real SQLite files, from opening and queries
 * through transactions, lock waits, blobs, notifications and prepared writes to recordsets and row
 * readers. Most tests start from a fixture that loads one script into a database and opens a
 * connection on it. A failing call is expected to give a neutral result, and the tests then count
 * and read the records in the connector log. In the lock tests a second holder takes the database
 * while a watch counts the waits begun and ended. Recordsets fetch rows on demand, so an SQL
 * function that counts its calls shows how far a read has gone.
 */
#include "HookScopes.h"
#include "TestSupport.h"
#include "connector/cConnectionDB.h"
#include "ado/RowReader.h"
#include "runtime/Clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdexcept>

using testsupport::FixtureDb;

namespace {

const QString kConnectorLog = QStringLiteral("ErrConnector.log");

using testsupport::recordCount;
using testsupport::SqlCapture;

// The order of the members matters: cn is initialised from db, so db must be declared first, and
// on destruction this reference to the connection goes before the database does. GoogleTest builds
// a new object for each test, so a test may delete rows freely. The tests rely on the script
// giving storico 77 rows with ids 1 to 77 and ruote 11 rows.
struct F1 : ::testing::Test {
    FixtureDb db{testsupport::fixtureSql("f1.sql")};
    std::shared_ptr<cConnectionDB> cn = db.open();
};

// Gives the first column of the first row as a number. EXPECT_TRUE does not stop the helper when
// the query fails, so a missing recordset is turned into -1, which no count can equal, instead of
// being dereferenced.
int countRows(cConnectionDB& cn, const QString& sql)
{
    ado::RecordsetPtr rs;
    EXPECT_TRUE(cn.rsOpen(rs, sql));
    const int n = rs ? rs->value(0).toInt() : -1;
    cn.rsClose(rs);
    return n;
}

} // namespace

// Walks one connection object through its whole life: State() is 0 before opening and after
// closing, and 1 while open. The steps build on each other, since the object keeps its state from
// one attempt to the next.
TEST(ConnectorOpen, EmptyWrongAndGoodStrings)
{
    FixtureDb db;
    cConnectionDB cn;
    EXPECT_EQ(cn.State(), 0);
    EXPECT_FALSE(cn.connectionOpen()); // empty string

    const QString missing = db.folder() + QStringLiteral("/missing.bin");
    cn.setConnectionString(testsupport::connectionStringFor(missing));
    EXPECT_FALSE(cn.connectionOpen());
    EXPECT_FALSE(QFile::exists(missing)) << "opening must never create the database";
    EXPECT_EQ(cn.State(), 0);
    EXPECT_TRUE(db.log(kConnectorLog).isEmpty()) << "a failed open writes no record";

    // A file that is not a database.
    const QString junk = db.folder() + QStringLiteral("/junk.bin");
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // SQLite reads a file's header only on the first access, so merely opening a handle on this
    // file would succeed. The false result below shows that connectionOpen() also looks at the
    // content.
    f.write(QByteArray(4096, 'x'));
    f.close();
    cn.setConnectionString(testsupport::connectionStringFor(junk));
    EXPECT_FALSE(cn.connectionOpen());

    cn.setConnectionString(db.connectionString());
    EXPECT_TRUE(cn.connectionOpen());
    EXPECT_EQ(cn.State(), 1);
    EXPECT_FALSE(cn.connectionOpen()) << "opening twice fails";
    EXPECT_EQ(cn.State(), 1) << "and the connection stays open";

    cn.connectionClose();
    EXPECT_EQ(cn.State(), 0);
    // The good connection string is still set here, so it is the earlier close, not the string,
    // that makes this attempt fail.
    EXPECT_FALSE(cn.connectionOpen()) << "no new connection after close";
    // Starts with a recordset in place, so that the null check below proves that a failed rsOpen
    // clears the caller's pointer.
    ado::RecordsetPtr rs = std::make_shared<ado::Recordset>();
    EXPECT_FALSE(cn.rsOpen(rs, QStringLiteral("SELECT 1")));
    EXPECT_EQ(rs, nullptr);
    // The one record is from the rsOpen just above. The five refused opens before it, with an
    // empty string, a missing file, a junk file, a connection already open and a closed one, add
    // none.
    EXPECT_EQ(recordCount(db.log(kConnectorLog)), 1);
    EXPECT_TRUE(db.log(kConnectorLog).contains(QStringLiteral("- Procedura: cConnection.rsOpen()\r\n")));
}

TEST(ConnectorOpen, ProgramStyleBackslashPathIsAccepted)
{
    FixtureDb db;
    cConnectionDB cn;
    // The program joins folder and file name with "\".
    cn.setConnectionString(QStringLiteral("DRIVER=SQLite3 ODBC Driver;Database=") + db.folder() + QStringLiteral("\\data.bin;LongNames=0;Timeout=1000;NoTXN=0;SyncPragma=NORMAL;StepAPI=0;"));
    // On Linux a backslash is an ordinary character in a file name, so taken literally the path
    // would name a file that does not exist, and the open would fail.
    EXPECT_TRUE(cn.connectionOpen());
}

TEST_F(F1, RecordsetIsFullyFetchedAndMovesBothWays)
{
    ado::RecordsetPtr rs;
    ASSERT_TRUE(cn->rsOpen(rs, QStringLiteral("SELECT * FROM storico ORDER BY id")));
    // Knowing the count means reading to the last row, yet the current row must stay the first
    // one, as the next check shows.
    EXPECT_EQ(rs->RecordCount(), 77);
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    // The column is dtEstr in the statements below; asking for it in capitals shows that the
    // lookup ignores case.
    const Variant d = rs->Fields(QStringLiteral("DTESTR")).Value();
    ASSERT_TRUE(d.isDate()) << "a DATE column reads as a date";
    EXPECT_EQ(d.toDate(), QDate(2019, 12, 31));
    // Move counts from the current row: 1 + 76 = 77, the last row, so that one more MoveNext
    // reaches EOF.
    rs->Move(76);
    EXPECT_EQ(rs->Fields(QStringLiteral("ID")).Value().toInt(), 77);
    rs->MoveNext();
    EXPECT_TRUE(rs->EOF_());
    rs->MoveFirst();
    EXPECT_EQ(rs->value(QStringLiteral("id")).toInt(), 1);
    // From row 1, three forward gives row 4, and one back gives row 3.
    rs->Move(3);
    rs->MovePrevious();
    EXPECT_EQ(rs->AbsolutePosition(), 3);
    // The 77 rows are 7 draw dates with 11 wheels each, so row 23 = 2 × 11 + 1 opens the third
    // date and is on BA, like row 1.
    rs->setAbsolutePosition(23);
    EXPECT_EQ(rs->value(QStringLiteral("Ruota")).toText(), QStringLiteral("BA"));
    EXPECT_EQ(rs->value(QStringLiteral("estr1")).toInt(), 34);
    cn->rsClose(rs);
    EXPECT_EQ(rs, nullptr);

    // A column renamed inside a subquery is still found whatever its case; an aggregate of a DATE
    // column comes back as ISO text.
    ASSERT_TRUE(cn->rsOpen(rs, QStringLiteral("SELECT DISTINCT s.dtEstr FROM (SELECT id,dtestr FROM storico) AS s ORDER BY 1 DESC")));
    // DISTINCT folds the 77 rows into their 7 dates, and the descending order puts the latest,
    // 2021-01-02, first.
    EXPECT_EQ(rs->RecordCount(), 7);
    EXPECT_EQ(rs->value(QStringLiteral("dtEstr")).toDate(), QDate(2021, 1, 2));
    cn->rsClose(rs);
    ASSERT_TRUE(cn->rsOpen(rs, QStringLiteral("SELECT max(dtEstr)as dmax FROM Storico")));
    // SQLite reports a declared type only for a plain column, so the result of max() carries no
    // DATE type and toDate() has to read the date out of the text.
    EXPECT_EQ(rs->value(QStringLiteral("DMAX")).toDate(), QDate(2021, 1, 2));
    cn->rsClose(rs);

    // An empty result is at EOF with RecordCount 0; NULL and Empty stay apart.
    ASSERT_TRUE(cn->rsOpen(rs, QStringLiteral("SELECT estr1, NULL AS n FROM storico WHERE id < 0")));
    EXPECT_TRUE(rs->EOF_());
    EXPECT_EQ(rs->RecordCount(), 0);
    cn->rsClose(rs);
    ASSERT_TRUE(cn->rsOpen(rs, QStringLiteral("SELECT NULL AS n")));
    EXPECT_TRUE(rs->value(0).isNull());
    EXPECT_FALSE(rs->value(0).isEmpty());
    cn->rsClose(rs);
}

TEST_F(F1, BadSqlGivesFalseNoneAndExactlyOneRecord)
{
    ado::RecordsetPtr rs = std::make_shared<ado::Recordset>();
    EXPECT_FALSE(cn->rsOpen(rs, QStringLiteral("SELEC x")));
    EXPECT_EQ(rs, nullptr);
    EXPECT_FALSE(cn->Execute(Variant(QStringLiteral("DELETE FROM nowhere"))));
    EXPECT_EQ(cn->rsGetSQL(QStringLiteral("SELECT * FROM nowhere")), nullptr);
    EXPECT_EQ(cn->rsGetSQL(QString()), nullptr);
    const QString log = db.log(kConnectorLog);
    // Four calls have failed by now, but three records are expected, one under each of the labels
    // checked below. A fourth would mean that a failure was reported twice or that a quiet one had
    // begun to report.
    EXPECT_EQ(recordCount(log), 3);
    EXPECT_TRUE(log.contains(QStringLiteral("- Procedura: cConnection.rsOpen()\r\nDesc.: ")));
    EXPECT_TRUE(log.contains(QStringLiteral("- Procedura: cConnection.Execute()\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("- Procedura: cConnectionDB.rsGetSql()\r\n")));

    // rsClose on none does nothing; on a closed recordset it only releases it.
    ado::RecordsetPtr none;
    cn->rsClose(none);
    ado::RecordsetPtr closed;
    ASSERT_TRUE(cn->rsOpen(closed, QStringLiteral("SELECT 1")));
    // Closing the recordset directly leaves the pointer set, so rsClose is still needed to release
    // it.
    closed->Close();
    cn->rsClose(closed);
    EXPECT_EQ(closed, nullptr);
}

TEST_F(F1, RsGetQuotesTextKeysAndTellsNoRowFromFailure)
{
    // Collects the statements sent through the connection, so that the SQL text rsGet builds can
    // be compared with what is expected.
    SqlCapture sql(*cn);
    EXPECT_EQ(cn->rsGet(QStringLiteral("ruote"), QStringLiteral("ruotaNome"), QStringLiteral("Bari"), QStringLiteral("ruotaAlias")).toText(),
              QStringLiteral("BA"));
    // The apostrophe has to be doubled in the text key: l'ambo becomes 'l''ambo'. Left single, it
    // would end the literal early and the query would fail instead of finding no row.
    const Variant noRow = cn->rsGet(QStringLiteral("ruote"), QStringLiteral("ruotaNome"), QStringLiteral("l'ambo"), QStringLiteral("ruotaAlias"));
    EXPECT_TRUE(noRow.isText());
    EXPECT_EQ(noRow.toText(), QString());
    EXPECT_EQ(sql.statements.last(), QStringLiteral("SELECT ruotaAlias FROM ruote WHERE ruotaNome='l''ambo'"));
    // A numeric key goes into the statement without quotes, as enumeratore=5.
    EXPECT_EQ(cn->rsGet(QStringLiteral("ruote"), QStringLiteral("enumeratore"), 5, QStringLiteral("ruotaNome")).toText(), QStringLiteral("Milano"));
    EXPECT_EQ(sql.statements.last(), QStringLiteral("SELECT ruotaNome FROM ruote WHERE enumeratore=5"));
    EXPECT_EQ(cn->rsGet(QStringLiteral("tCfg"), QStringLiteral("chiave"), QStringLiteral("UPDATE"), QStringLiteral("Valore"),
                        QStringLiteral("sezione='updateSoftware'")).toText(),
              QStringLiteral("0"));
    // The optional last argument follows after AND just as it was passed, so a caller must quote
    // the values in it.
    EXPECT_EQ(sql.statements.last(), QStringLiteral("SELECT Valore FROM tCfg WHERE chiave='UPDATE' AND sezione='updateSoftware'"));

    // Trimmed value; a stored NULL gives empty text.
    ASSERT_TRUE(cn->Execute(Variant(QStringLiteral("UPDATE tCfg SET valore='  x y  ' WHERE sezione='httpRoot'"))));
    EXPECT_EQ(cn->rsGet(QStringLiteral("tCfg"), QStringLiteral("sezione"), QStringLiteral("httpRoot"), QStringLiteral("valore")).toText(),
              QStringLiteral("x y"));
    ASSERT_TRUE(cn->Execute(Variant(QStringLiteral("UPDATE tCfg SET valore=NULL WHERE sezione='httpRoot'"))));
    // The result is text here as it was for the missing row, so a caller of rsGet cannot tell a
    // stored NULL from no row at all; only a failed query looks different.
    const Variant nullValue = cn->rsGet(QStringLiteral("tCfg"), QStringLiteral("sezione"), QStringLiteral("httpRoot"), QStringLiteral("valore"));
    EXPECT_TRUE(nullValue.isText());

    const Variant failed = cn->rsGet(QStringLiteral("nowhere"), QStringLiteral("a"), 1, QStringLiteral("b"));
    EXPECT_TRUE(failed.isEmpty()) << "a failed query gives the empty value, not empty text";
    EXPECT_EQ(recordCount(db.log(kConnectorLog)), 1) << "only rsOpen's record";
}

TEST_F(F1, MaxAndMinIds)
{
    // With no rows there is no largest or smallest id, and both calls give 0 without a record.
    EXPECT_EQ(cn->rsMaxID(QStringLiteral("tRicerche"), QStringLiteral("idRicerca")), 0);
    EXPECT_EQ(cn->rsMinID(QStringLiteral("tRicerche"), QStringLiteral("idRicerca")), 0);
    // Ids on both sides of zero show that neither result is bounded by 0: of 7, -3, -9 and 2 the
    // largest is 7 and the smallest -9.
    ASSERT_TRUE(cn->Execute(Variant(QStringLiteral("INSERT INTO tRicerche (idRicerca) VALUES (7),(-3),(-9),(2)"))));
    EXPECT_EQ(cn->rsMaxID(QStringLiteral("tRicerche"), QStringLiteral("idRicerca")), 7);
    EXPECT_EQ(cn->rsMinID(QStringLiteral("tRicerche"), QStringLiteral("idRicerca")), -9);
    EXPECT_EQ(cn->rsMaxID(QStringLiteral("storico"), QStringLiteral("id")), 77);
    // A failed query gives 0 as well, just like an empty table, so only the log tells the two
    // apart. The count below shows that this call wrote the single record of the test.
    EXPECT_EQ(cn->rsMaxID(QStringLiteral("nowhere"), QStringLiteral("id")), 0);
    EXPECT_EQ(recordCount(db.log(kConnectorLog)), 1);
}

TEST_F(F1, TransactionsCommitRollBackAndRefuseNesting)
{
    EXPECT_TRUE(cn->beginTransaction());
    EXPECT_TRUE(cn->Execute(Variant(QStringLiteral("DELETE FROM storico WHERE id=1"))));
    cn->rollbackTransaction();
    // The deleted row is back, so the count is the full 77 again.
    EXPECT_EQ(countRows(*cn, QStringLiteral("SELECT count(*) FROM storico")), 77);

    EXPECT_TRUE(cn->beginTransaction());
    EXPECT_TRUE(cn->Execute(Variant(QStringLiteral("DELETE FROM storico WHERE id=1"))));
    // A refused begin leaves the open transaction alone.
    EXPECT_FALSE(cn->beginTransaction());
    EXPECT_TRUE(db.log(kConnectorLog).contains(QStringLiteral("- Procedura: cConnection.beginTransaction()\r\n")));
    EXPECT_TRUE(cn->commitTransaction());
    // 77 - 1 = 76: the delete made before the refused begin was still pending and went in with
    // this commit. Had the refusal ended the transaction, the commit would have found nothing to
    // do.
    EXPECT_EQ(countRows(*cn, QStringLiteral("SELECT count(*) FROM storico")), 76);

    // Nothing open: both stay quiet.
    const int before = recordCount(db.log(kConnectorLog));
    cn->rollbackTransaction();
    EXPECT_FALSE(cn->commitTransaction());
    // The two calls add one record between them: the rollback with nothing open writes none, the
    // commit writes its failure.
    EXPECT_EQ(recordCount(db.log(kConnectorLog)), before + 1) << "a commit with nothing open reports its failure";
}

TEST_F(F1, FailedCommitRollsBackAndLeavesNothingOpen)
{
    {
        // A second connection holds a read lock, so the commit cannot write.
        testsupport::DbLock reader(db.path(), testsupport::DbLock::Kind::Read);
        ASSERT_TRUE(reader.held());
        ASSERT_TRUE(cn->beginTransaction());
        // In SQLite's rollback journal mode a reader does not stop another connection from
        // preparing changes, so this delete succeeds. Only the commit needs the database to
        // itself, and that is where the read lock makes it fail.
        ASSERT_TRUE(cn->Execute(Variant(QStringLiteral("DELETE FROM storico"))));
        EXPECT_FALSE(cn->commitTransaction());
        EXPECT_TRUE(db.log(kConnectorLog).contains(QStringLiteral("- Procedura: cConnection.commitTransaction()\r\n")));
        EXPECT_FALSE(cn->activeConnection()->inTransaction()) << "nothing stays half open";
    }
    // Read after the lock is gone, on the connection whose commit failed; it would see 0 rows if
    // the delete were still pending in it.
    EXPECT_EQ(countRows(*cn, QStringLiteral("SELECT count(*) FROM storico")), 77) << "the failed transaction was undone";
    // A later statement is committed on its own.
    EXPECT_TRUE(cn->Execute(Variant(QStringLiteral("DELETE FROM storico WHERE id=77"))));
    // A second connection sees only committed data. Finding 76 rows there proves that the single
    // delete above was written to the file and not held in a transaction left over from the failed
    // commit.
    cConnectionDB second;
    second.setConnectionString(db.connectionString());
    ASSERT_TRUE(second.connectionOpen());
    EXPECT_EQ(countRows(second, QStringLiteral("SELECT count(*) FROM storico")), 76);
}

TEST_F(F1, RefusedBeginWhileAnotherWriterHoldsTheDatabase)
{
    {
        testsupport::DbLock writer(db.path(), testsupport::DbLock::Kind::Write);
        ASSERT_TRUE(writer.held());
        // Our begin is deferred and succeeds; the write then fails on the lock and is refused.
        ASSERT_TRUE(cn->beginTransaction());
        EXPECT_FALSE(cn->Execute(Variant(QStringLiteral("DELETE FROM storico WHERE id=6"))));
        // Ends the transaction begun above, or the Execute after this block would run inside it
        // and not be committed on its own.
        cn->rollbackTransaction();
    }
    // Once the other writer is gone the same statement goes through.
    EXPECT_TRUE(cn->Execute(Variant(QStringLiteral("DELETE FROM storico WHERE id=6"))));
    EXPECT_EQ(countRows(*cn, QStringLiteral("SELECT count(*) FROM storico")), 76);
}

// Another program holds the database whole: the first statement of an action waits its time
// out, and whatever else the action reads, writes or rolls back is refused without a second
// wait. The next action (the event loop has turned since) waits again. A wait the other
// program's release ends says it has ended as the statement returns.
TEST_F(F1, AWaitThatRanOutIsNotMetAgainInTheSameAction)
{
    // Held by pointer so that the lock can be let go at a chosen moment, here from the callback of
    // a watch further down.
    auto holder = std::make_unique<testsupport::DbLock>(db.path(), testsupport::DbLock::Kind::Exclusive);
    ASSERT_TRUE(holder->held());
    {
        testsupport::WaitWatch waits;
        ASSERT_TRUE(cn->beginTransaction());
        EXPECT_FALSE(cn->Execute(Variant(QStringLiteral("DELETE FROM storico WHERE id=6"))));
        EXPECT_EQ(waits.begun, 1);
        EXPECT_EQ(waits.ended, 1);
        ado::RecordsetPtr rs;
        // This read, the update after it and the rollback all run while the database is still
        // held. The first delete has already waited its time out, so they must not add to the one
        // wait counted.
        EXPECT_FALSE(cn->rsOpen(rs, QStringLiteral("SELECT count(*) FROM storico")));
        EXPECT_FALSE(cn->Execute(Variant(QStringLiteral("UPDATE storico SET estr1=estr1 WHERE id=7"))));
        cn->rollbackTransaction();
        EXPECT_FALSE(cn->activeConnection()->inTransaction());
        EXPECT_EQ(waits.begun, 1) << "one wait for the whole action";
        // Turning the event loop is what starts a new action; without it the next read would be
        // refused at once and begun would stay 1.
        QCoreApplication::processEvents();
        EXPECT_FALSE(cn->rsOpen(rs, QStringLiteral("SELECT count(*) FROM storico")));
        EXPECT_EQ(waits.begun, 2) << "the next action waits again";
        EXPECT_EQ(waits.ended, 2);
        // Ends the action whose wait has just run out, so that the count after this block is again
        // allowed to wait instead of being refused at once.
        QCoreApplication::processEvents();
    }
    // This watch lets the holder go during the wait, so the same kind of wait now ends in success
    // and the read gives all 77 rows.
    testsupport::WaitWatch released([&] { holder.reset(); });
    EXPECT_EQ(countRows(*cn, QStringLiteral("SELECT count(*) FROM storico")), 77);
    EXPECT_EQ(released.begun, 1);
    EXPECT_EQ(released.ended, 1);
}

// Every way of reading and writing meets another program's lock, which that program lets go of
// while it is waited for: the wait is reported ended as the call that met it returns. A read
// that goes on inside a transaction whose changes fill the page cache meets the lock at a later
// row: each page it steps on makes room by writing a change to the file, which needs the whole
// database.
TEST_F(F1, AWaitEndsWithTheCallThatMetIt)
{
    // Each table gets 400 rows with a body of 500 bytes, about 200,000 bytes in all. At SQLite's
    // default page size of 4096 bytes that is some 50 pages, far above the cache of 10 pages set
    // further down.
    const QString table = QStringLiteral("CREATE TABLE %1 AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<400) "
                                         "SELECT i AS id, zeroblob(500) AS body FROM n");
    ASSERT_TRUE(cn->Execute(Variant(table.arg(QStringLiteral("changed")))));
    ASSERT_TRUE(cn->Execute(Variant(table.arg(QStringLiteral("pages")))));
    ASSERT_TRUE(cn->Execute(Variant(QStringLiteral("CREATE TABLE files (id INTEGER PRIMARY KEY, body BLOB)"))));
    const QString file = db.folder() + QStringLiteral("/in.bin");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("bytes") == 5);
    f.close();

    using Kind = testsupport::DbLock::Kind;
    // Each case runs on a connection of its own, with its reads ended before it closes.
    std::shared_ptr<cConnectionDB> c;
    ado::RecordsetPtr rs;
    // Optional because a reader starts reading as it is built: it must come into being inside a
    // case and be ended between cases.
    std::optional<ado::RowReader> reader;
    int rowsRead = 0;
    const auto readPages = [&] {
        reader.emplace(*c->activeConnection(), QStringLiteral("id"), QStringLiteral("FROM pages"), [&](const ado::RowReader::Row&) { ++rowsRead; });
    };
    // The rows of `pages` are read on from their first inside a transaction whose changes fill the cache.
    const auto readOnAmongChanges = [&](const std::function<void()>& open) {
        // Opens a transaction and rewrites all 400 rows of `changed`, which leaves its pages
        // altered in the cache but not yet in the file. The later reading of `pages` then needs
        // room that only writing such a page out can give.
        ASSERT_TRUE(c->beginTransaction());
        ASSERT_TRUE(c->Execute(Variant(QStringLiteral("UPDATE changed SET body=zeroblob(501)"))));
        open();
        // The cache is cut down last. With a small cache the update itself would already write
        // pages to the file and take the whole database, and the other holder could then not get
        // its read lock.
        ASSERT_EQ(sqlite3_exec(c->activeConnection()->handle(), "PRAGMA cache_size=10", nullptr, nullptr, nullptr), SQLITE_OK);
    };
    const struct {
        const char* what;
        // The kind of lock has to match the call under test. A write lock stops another writer at
        // its first change, an exclusive one stops reading too, and a read lock stops only what
        // must write to the file: a commit, or a step that has to make room in the cache.
        Kind held;
        std::function<void()> before; // runs before the lock is taken
        std::function<bool()> call;
    } cases[] = {
        {"action SQL", Kind::Write, [] {}, [&] { return c->Execute(Variant(QStringLiteral("UPDATE storico SET estr1=estr1 WHERE id=1"))); }},
        {"a prepared statement", Kind::Write, [] {},
         [&] {
             const auto st = c->prepare(QStringLiteral("UPDATE storico SET estr1=? WHERE id=1"));
             return st && c->Execute(*st, {Variant(5)});
         }},
        {"a recordset opened", Kind::Exclusive, [] {}, [&] { return c->rsOpen(rs, QStringLiteral("SELECT * FROM storico")); }},
        {"a recordset read on", Kind::Read, [&] { readOnAmongChanges([&] { ASSERT_TRUE(c->rsOpen(rs, QStringLiteral("SELECT id FROM pages"))); }); },
         [&] { return rs->RecordCount() == 400; }},
        {"a row reader opened", Kind::Exclusive, [] {},
         [&] {
             readPages();
             return reader->atRow();
         }},
        {"a row reader read on", Kind::Read, [&] { readOnAmongChanges(readPages); },
         [&] {
             // The first row was read when the reader was built, before the lock was taken; this
             // loop reads the other 399, and the wait falls somewhere among them.
             while (reader->atRow())
                 reader->next();
             return rowsRead == 400;
         }},
        {"a file saved into the database", Kind::Write, [] {},
         [&] { return c->SaveFileInDB(QStringLiteral("main"), QStringLiteral("files"), QStringLiteral("body"), file); }},
        {"a commit", Kind::Read,
         [&] {
             ASSERT_TRUE(c->beginTransaction());
             ASSERT_TRUE(c->Execute(Variant(QStringLiteral("UPDATE storico SET estr1=estr1 WHERE id=1"))));
         },
         [&] { return c->commitTransaction(); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        c = db.open();
        rowsRead = 0;
        // Must come before the lock: the preparations change rows and begin reads, and with the
        // database already held they would meet the lock themselves.
        k.before();
        auto holder = std::make_unique<testsupport::DbLock>(db.path(), k.held);
        ASSERT_TRUE(holder->held());
        {
            // The callback lets the lock go during the wait, which is why each call can still
            // succeed below.
            testsupport::WaitWatch waits([&] { holder.reset(); });
            EXPECT_TRUE(k.call());
            // One wait is expected even where the call steps through hundreds of rows, since the
            // lock is gone once it has been met.
            EXPECT_EQ(waits.begun, 1);
            EXPECT_EQ(waits.ended, 1) << "the wait ends as the call that met it returns";
        }
        reader.reset();
        rs.reset();
        c.reset();
    }
}

// The change mark moves with everything that changes what a read of the database sees, a
// transaction rolled back included, however it ended; it stays while nothing does.
TEST_F(F1, TheChangeMarkMovesWithEveryChangeAReadCouldSee)
{
    ado::Connection& connection = *cn->activeConnection();
    const QString addDraw = QStringLiteral("INSERT INTO storico (concorsoNumero,dtEstr,ruota,estr1,estr2,estr3,estr4,estr5) "
                                           "VALUES (9,'2021-01-05','BA',1,2,3,4,5)");
    auto run = [&](const QString& sql) { return cn->Execute(Variant(sql)); };
    // Runs one statement on a connection of its own that lives for this call only. The first
    // connection can learn of the change only through the database file, not from its own calls.
    auto elsewhere = [&](const char* sql) {
        cConnectionDB other;
        other.setConnectionString(db.connectionString());
        return other.connectionOpen() && other.Execute(Variant(QString::fromLatin1(sql)));
    };
    // The cases run in this order on one database: the plain read expects all 77 rows, so it has
    // to stay ahead of the cases that delete some. `moves` says whether the mark must differ after
    // the change.
    const struct {
        const char* what;
        std::function<bool()> before; // runs before the mark is taken
        std::function<bool()> change;
        bool moves;
    } cases[] = {
        {"nothing", [] { return true; }, [] { return true; }, false},
        {"a read", [] { return true; }, [&] { return countRows(*cn, QStringLiteral("SELECT count(*) FROM storico")) == 77; }, false},
        {"a write through the connection", [] { return true; }, [&] { return run(QStringLiteral("DELETE FROM storico WHERE id=1")); }, true},
        {"a commit through another connection", [] { return true; }, [&] { return elsewhere("DELETE FROM storico WHERE id=2"); }, true},
        {"a change of the schema", [] { return true; }, [&] { return elsewhere("CREATE TABLE other (x)"); }, true},
        {"rolled back", [&] { return cn->beginTransaction() && run(addDraw); },
         [&] {
             // The mark was taken with the added draw pending, when a read on this connection
             // would have shown it. After the rollback the same read gives other rows, so anything
             // kept under the old mark would be out of date.
             cn->rollbackTransaction();
             return !connection.inTransaction();
         },
         true},
        {"rolled back by a failing statement", [&] { return cn->beginTransaction() && run(addDraw); },
         [&] {
             // The same wheel on the same date: the conflict clause rolls the whole transaction back.
             return !run(QString(addDraw).replace(QStringLiteral("INSERT INTO"), QStringLiteral("INSERT OR ROLLBACK INTO")))
                 && !connection.inTransaction();
         },
         true},
        {"a failed commit, rolled back", [&] { return cn->beginTransaction() && run(addDraw); },
         [&] {
             testsupport::DbLock reader(db.path(), testsupport::DbLock::Kind::Read);
             return reader.held() && !cn->commitTransaction() && !connection.inTransaction();
         },
         true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.before()) << c.what;
        const ado::ChangeMark mark = connection.changeMark();
        // Taking the mark must not move it, or the case where nothing happens could not be told
        // from a change.
        EXPECT_EQ(connection.changeMark(), mark) << c.what << ": read twice";
        ASSERT_TRUE(c.change()) << c.what;
        EXPECT_EQ(!(connection.changeMark() == mark), c.moves) << c.what;
    }
    // Each of the three cases that add a draw ends by losing it, by an explicit rollback, by the
    // failing insert or by the failed commit.
    EXPECT_EQ(countRows(*cn, QStringLiteral("SELECT count(*) FROM storico WHERE dtEstr='2021-01-05'")), 0) << "every added draw was taken back";
}

TEST_F(F1, FilesMoveIntoAndOutOfABlobColumn)
{
    ASSERT_TRUE(cn->Execute(Variant(QStringLiteral("CREATE TABLE files (id INTEGER PRIMARY KEY, body BLOB)"))));
    const QString src = db.folder() + QStringLiteral("/in.bin");
    QByteArray bytes;
    // Covers all 256 byte values, zero and the quote included, so a copy that stops at a NUL or
    // converts the text would show up in the comparison.
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    // Pasted into a statement, this tail would close the literal and drop the table. The count of
    // 77 in storico after the save shows that it stayed data.
    bytes.append("'); DROP TABLE storico; --");
    QFile f(src);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    // An empty condition adds a row, even to an empty table.
    EXPECT_TRUE(cn->SaveFileInDB(QStringLiteral("main"), QStringLiteral("files"), QStringLiteral("body"), src));
    EXPECT_EQ(countRows(*cn, QStringLiteral("SELECT count(*) FROM files")), 1);
    EXPECT_EQ(countRows(*cn, QStringLiteral("SELECT count(*) FROM storico")), 77);

    const QString out = db.folder() + QStringLiteral("/out.bin");
    // The first row of an empty table with an integer primary key gets id 1, which is the row just
    // saved.
    EXPECT_EQ(cn->SaveFileInPath(QStringLiteral("main"), QStringLiteral("files"), QStringLiteral("body"), out, QStringLiteral("id=1")),
              Variant(true));
    EXPECT_EQ(testsupport::readAll(out), bytes);

    // A condition that selects no row: nothing stored, no file written.
    EXPECT_FALSE(cn->SaveFileInDB(QStringLiteral("main"), QStringLiteral("files"), QStringLiteral("body"), src, QStringLiteral("id=9")));
    const QString none = db.folder() + QStringLiteral("/none.bin");
    // No matching row gives an empty value here and not false, while success gives true.
    EXPECT_TRUE(cn->SaveFileInPath(QStringLiteral("main"), QStringLiteral("files"), QStringLiteral("body"), none, QStringLiteral("id=9")).isEmpty());
    EXPECT_FALSE(QFile::exists(none));
}

TEST_F(F1, RsGetSQL2CollectionGivesColumnsAsKeyedLists)
{
    EXPECT_FALSE(cn->RsGetSQL2Collection(QString()).has_value());
    EXPECT_FALSE(cn->RsGetSQL2Collection(QStringLiteral("SELECT * FROM nowhere")).has_value());
    auto list = cn->RsGetSQL2Collection(QStringLiteral("SELECT enumeratore, ruotaAlias, NULL AS x FROM ruote ORDER BY enumeratore"));
    ASSERT_TRUE(list.has_value());
    // Four entries for three columns: the first, "arrayRecords", holds a map from column name to
    // the list of its values, and one entry per column follows in the order of the SELECT.
    ASSERT_EQ(list->size(), 4);
    EXPECT_EQ(list->at(0).first, QStringLiteral("arrayRecords"));
    const QVariantMap columns = list->at(0).second.toMap();
    EXPECT_EQ(columns.value(QStringLiteral("ruotaAlias")).toStringList().first(), QStringLiteral("BA"));
    EXPECT_EQ(columns.value(QStringLiteral("enumeratore")).toStringList().size(), 11);
    // A NULL appears in the list as an empty string, so the lists keep one item per row.
    EXPECT_EQ(columns.value(QStringLiteral("x")).toStringList().first(), QString());
    // Entry 2 is the second column. Its value is not data but the name of the entry that holds the
    // values.
    EXPECT_EQ(list->at(2).first, QStringLiteral("ruotaAlias"));
    EXPECT_EQ(list->at(2).second.toString(), QStringLiteral("arrayRecords"));
}

TEST_F(F1, NotificationsArePassedOn)
{
    QStringList seen;
    QObject ctx; // ends the connection with the locals it writes
    QObject::connect(cn.get(), &cConnectionDB::BeginTransComplete, &ctx, [&](int level, const RtError* e, int&, ado::Connection*) {
        seen << QStringLiteral("begin %1 %2").arg(level).arg(e ? "err" : "ok");
    });
    QObject::connect(cn.get(), &cConnectionDB::CommitTransComplete, &ctx, [&](const RtError* e, int&, ado::Connection*) {
        seen << QStringLiteral("commit %1").arg(e ? "err" : "ok");
    });
    QObject::connect(cn.get(), &cConnectionDB::ExecuteComplete, &ctx, [&](int, const RtError* e, int&, void*, ado::Recordset*, ado::Connection*) {
        seen << QStringLiteral("executed %1").arg(e ? "err" : "ok");
    });
    QObject::connect(cn.get(), &cConnectionDB::Disconnect, &ctx, [&](int&, ado::Connection*) { seen << QStringLiteral("disconnect"); });
    // A listener may change the statement before it runs.
    QObject::connect(cn.get(), &cConnectionDB::WillExecute, &ctx,
                     [&](QString& source, int&, int&, int&, int&, void*, ado::Recordset*, ado::Connection*) {
                         // The source comes by reference, and what the listener leaves in it is
                         // what runs. It applies to Execute and rsOpen alike, which is why the
                         // recordset opened below reads 2.
                         if (source == QStringLiteral("SELECT 1"))
                             source = QStringLiteral("SELECT 2");
                     });
    cn->beginTransaction();
    cn->Execute(Variant(QStringLiteral("SELECT 1")));
    cn->commitTransaction();
    ado::RecordsetPtr rs;
    ASSERT_TRUE(cn->rsOpen(rs, QStringLiteral("SELECT 1")));
    EXPECT_EQ(rs->value(0).toInt(), 2);
    cn->rsClose(rs);
    cn->connectionClose();
    // Both the Execute and the rsOpen are told as "executed", and closing the recordset adds
    // nothing, so the six calls leave five entries.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("begin 1 ok"), QStringLiteral("executed ok"), QStringLiteral("commit ok"),
                                 QStringLiteral("executed ok"), QStringLiteral("disconnect")}));
}

namespace {
// Registers the SQL function seen(x): counts its calls and gives x back, or fails on x == failOn.
struct RowCounter {
    int calls = 0;
    // The ids in the tests start at 1, so -1 matches no row and the function does not fail unless
    // a test sets another value.
    qint64 failOn = -1;
    explicit RowCounter(cConnectionDB& cn)
    {
        // SQLite keeps the plain pointer to this object and is given no clean-up function, so no
        // statement may call seen() on this connection after the object has gone, and the object
        // must stay where it is in memory.
        sqlite3_create_function_v2(cn.activeConnection()->handle(), "seen", 1, SQLITE_UTF8, this,
                                   [](sqlite3_context* ctx, int, sqlite3_value** argv) {
                                       auto* self = static_cast<RowCounter*>(sqlite3_user_data(ctx));
                                       // Counted before the check, so the call that fails is
                                       // included.
                                       ++self->calls;
                                       if (sqlite3_value_int64(argv[0]) == self->failOn)
                                           sqlite3_result_error(ctx, "no row here", -1);
                                       else
                                           sqlite3_result_value(ctx, argv[0]);
                                   },
                                   nullptr, nullptr, nullptr);
    }
};

// The ids of a recordset from its first row on.
std::vector<int> ids(ado::Recordset& rs)
{
    std::vector<int> out;
    // Goes back to the first row first, so the result does not depend on where the recordset
    // stood; afterwards it stands at EOF.
    for (rs.MoveFirst(); !rs.EOF_(); rs.MoveNext())
        out.push_back(rs.value(0).toInt());
    return out;
}

// Both ends are included: idsFrom(1, 77) gives 77 numbers. A first above last gives none.
std::vector<int> idsFrom(int first, int last)
{
    std::vector<int> out;
    for (int i = first; i <= last; ++i)
        out.push_back(i);
    return out;
}
} // namespace

TEST_F(F1, RowsAreReadOnlyAsFarAsTheCallerWalks)
{
    RowCounter seen(*cn);
    ado::RecordsetPtr rs;
    // Rows come in id order without a sort. A sort would have to read the whole table before
    // giving its first row, and the counts below could not show rows being fetched one at a time.
    ASSERT_TRUE(cn->rsOpen(rs, QStringLiteral("SELECT seen(id) AS n FROM storico ORDER BY id")));
    EXPECT_EQ(seen.calls, 1) << "opening reads the first row";
    rs->MoveNext();
    rs->MoveNext();
    EXPECT_EQ(rs->value(0).toInt(), 3);
    EXPECT_EQ(rs->AbsolutePosition(), 3);
    EXPECT_EQ(seen.calls, 3);
    rs->MovePrevious();
    EXPECT_EQ(rs->value(0).toInt(), 2) << "moving back reads nothing again";
    EXPECT_EQ(seen.calls, 3);
    // Three rows are already kept, so going to row 10 reads seven more: 3 + 7 = 10 calls.
    rs->setAbsolutePosition(10);
    EXPECT_EQ(seen.calls, 10);
    // The count needs the end of the rows, so the remaining 67 are read now.
    EXPECT_EQ(rs->RecordCount(), 77);
    EXPECT_EQ(seen.calls, 77);
    // Walks all rows again, and the count after it stays 77 because they come from the rows kept.
    EXPECT_EQ(ids(*rs), idsFrom(1, 77));
    EXPECT_EQ(seen.calls, 77);

    // Moves past the rows read so far end where the rows end.
    ASSERT_TRUE(cn->rsOpen(rs, QStringLiteral("SELECT seen(id) AS n FROM storico ORDER BY id")));
    // Row 1 plus 100 lies past row 77, so the move stops at EOF, where the position reads -1.
    rs->Move(100);
    EXPECT_TRUE(rs->EOF_());
    EXPECT_EQ(rs->AbsolutePosition(), -1);
    // A relative move has no row to count from at EOF and throws, while MovePrevious from the same
    // place goes to the last row.
    EXPECT_THROW(rs->Move(-1), RtError) << "no move from EOF";
    rs->MovePrevious();
    EXPECT_EQ(rs->value(0).toInt(), 77);
    // Unlike Move, setting a position past the last row is an error and does not end at EOF.
    EXPECT_THROW(rs->setAbsolutePosition(78), RtError);
    ASSERT_TRUE(cn->rsOpen(rs, QStringLiteral("SELECT seen(id) AS n FROM storico ORDER BY id")));
    rs->MoveLast();
    EXPECT_EQ(rs->value(0).toInt(), 77);
    // Going back too far, 77 - 100, stops at BOF without an error.
    rs->Move(-100);
    EXPECT_TRUE(rs->BOF());
}

TEST_F(F1, AReadLeftOpenKeepsTheRowsOfItsOpening)
{
    // Whatever may change the table meets a read that has read one row only.
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a delete", [&] { EXPECT_TRUE(cn->Execute(Variant(QStringLiteral("DELETE FROM storico WHERE id > 1")))); }},
        {"a committed transaction",
         [&] {
             EXPECT_TRUE(cn->beginTransaction());
             EXPECT_TRUE(cn->Execute(Variant(QStringLiteral("DELETE FROM storico WHERE id > 1"))));
             EXPECT_TRUE(cn->commitTransaction());
         }},
        {"a transaction rolled back",
         [&] {
             EXPECT_TRUE(cn->beginTransaction());
             EXPECT_TRUE(cn->Execute(Variant(QStringLiteral("DELETE FROM storico WHERE id > 1"))));
             cn->rollbackTransaction();
         }},
        {"a file stored in a blob", [&] {
             // The fixture's own `db` serves here just as a folder for the source file. The write
             // goes to the database that cn has open, into tCfg, a table the open read does not
             // use.
             const QString src = db.folder() + QStringLiteral("/in.bin");
             QFile f(src);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("x");
             f.close();
             EXPECT_TRUE(cn->SaveFileInDB(QStringLiteral("main"), QStringLiteral("tCfg"), QStringLiteral("valore"), src,
                                          QStringLiteral("chiave='UPDATE'")));
         }},
        {"closing the connection", [&] { cn->connectionClose(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureDb fresh{testsupport::fixtureSql("f1.sql")};
        // The lambdas reach cn through the test object, so assigning it here points each change at
        // the new database. Every case needs one, as most of them alter the data.
        cn = fresh.open();
        ado::RecordsetPtr rs;
        ASSERT_TRUE(cn->rsOpen(rs, QStringLiteral("SELECT id FROM storico ORDER BY id")));
        // At this point one row has been read and 76 are still to come. They have to be fetched
        // before the change takes effect, or before the connection goes, for the checks below to
        // find them all.
        c.change();
        EXPECT_EQ(rs->RecordCount(), 77);
        EXPECT_EQ(ids(*rs), idsFrom(1, 77));
    }

    // A read followed by a write in one text gives the rows from before the write.
    FixtureDb fresh{testsupport::fixtureSql("f1.sql")};
    cn = fresh.open();
    // Both statements run before the call returns, so the rows of the first must be read in full
    // before the delete starts. The empty table at the end shows that the delete did run.
    const auto rs = cn->rsGetSQL(QStringLiteral("SELECT id FROM storico ORDER BY id; DELETE FROM storico"));
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(ids(*rs), idsFrom(1, 77));
    EXPECT_EQ(countRows(*cn, QStringLiteral("SELECT count(*) FROM storico")), 0);
}

TEST_F(F1, ReadsInTurnDoNotFinishEachOther)
{
    RowCounter seen(*cn);
    ado::RecordsetPtr a, b;
    ASSERT_TRUE(cn->rsOpen(a, QStringLiteral("SELECT seen(id) AS n FROM storico ORDER BY id")));
    ASSERT_TRUE(cn->rsOpen(b, QStringLiteral("SELECT seen(id) AS n FROM storico WHERE id > 70 ORDER BY id DESC")));
    // One row for each opening: starting the second read does not make the first one run to its
    // end.
    EXPECT_EQ(seen.calls, 2);
    std::vector<int> both;
    // Steps both reads together, a upwards from 1 and b downwards from 77, and packs each pair
    // into one number: 1 × 100 + 77 = 177 at first, 7 × 100 + 71 = 771 at last.
    for (; !b->EOF_(); a->MoveNext(), b->MoveNext())
        both.push_back(a->value(0).toInt() * 100 + b->value(0).toInt());
    EXPECT_EQ(both, (std::vector<int>{177, 276, 375, 474, 573, 672, 771}));
    // The last step leaves a on its eighth row, but nothing asks for that row and so it is not
    // fetched. Asking b for EOF looks for another row with id > 70, finds none and so never calls
    // the function.
    EXPECT_EQ(seen.calls, 7 + 7) << "finding the end of b calls nothing";
}

TEST_F(F1, AFailureAfterTheFirstRowIsRaisedWhereTheWalkMeetsIt)
{
    RowCounter seen(*cn);
    // Row 3 fails, so the opening and the first step succeed and the walk meets the error on its
    // second step.
    seen.failOn = 3;
    ado::RecordsetPtr rs;
    ASSERT_TRUE(cn->rsOpen(rs, QStringLiteral("SELECT seen(id) AS n FROM storico ORDER BY id")));
    rs->MoveNext();
    EXPECT_EQ(rs->value(0).toInt(), 2);
    try {
        // A row may be fetched by the move or only when its value is asked for, so both stand
        // inside the try.
        rs->MoveNext();
        rs->value(0);
        ADD_FAILURE() << "no failure";
    } catch (const RtError& e) {
        EXPECT_EQ(e.description(), QStringLiteral("no row here"));
    }
    EXPECT_TRUE(rs->EOF_()) << "the rows end where reading failed";
    // The failure has been raised once and is not raised again: the count gives the two rows read
    // before it.
    EXPECT_EQ(rs->RecordCount(), 2);

    // Read to the end before a write, the failure still waits where the rows end.
    ASSERT_TRUE(cn->rsOpen(rs, QStringLiteral("SELECT seen(id) AS n FROM storico ORDER BY id")));
    // The write makes the open read run to its end, where it meets the failure on row 3. The write
    // itself must still succeed, and the error is kept for the reader.
    EXPECT_TRUE(cn->Execute(Variant(QStringLiteral("DELETE FROM storico WHERE id = 77"))));
    // The kept failure comes out at the first call that needs the end of the rows; the second such
    // call gives the count of 2.
    EXPECT_THROW(rs->RecordCount(), RtError);
    EXPECT_EQ(rs->RecordCount(), 2);

    // Failing on the first row, or in a statement with another after it, fails the opening.
    const int before = recordCount(db.log(kConnectorLog));
    // The condition makes id 3 the first row, and an opening always reads that one.
    EXPECT_FALSE(cn->rsOpen(rs, QStringLiteral("SELECT seen(id) FROM storico WHERE id >= 3 ORDER BY id")));
    // A statement with another after it is read to the end before the next one runs, so the
    // failure on row 3 falls within the opening although two rows came before it.
    EXPECT_FALSE(cn->rsOpen(rs, QStringLiteral("SELECT seen(id) FROM storico ORDER BY id; SELECT 1")));
    EXPECT_EQ(recordCount(db.log(kConnectorLog)), before + 2);
}

TEST_F(F1, ValuesComeBackAsStored)
{
    ASSERT_TRUE(cn->Execute(Variant(QStringLiteral(
        "CREATE TABLE kinds (id INTEGER PRIMARY KEY, v, d DATE); INSERT INTO kinds (v, d) VALUES "
        "(NULL, '2020-01-04'), (7, '04/01/2020'), (-9999999999, 'no date'), (2.5, NULL), ('BA', 7), ('BA', '2020-01-04'), "
        "(X'', '2020-02-30'), (X'00ff', '2020-01-04'), ('a longer text than a wheel code', '9999-12-31'), (0, '')"))));
    // A text in the DATE column becomes a date only if it names a real day: '2020-01-04' and the
    // day-first '04/01/2020' both give 4 January 2020, while 'no date', '2020-02-30' and the empty
    // text stay text. A number there stays a number. Column v has no type, so its values keep the
    // kind they were written with, down to the empty blob and a number too large for 32 bits.
    const std::vector<std::pair<Variant, Variant>> want = {
        {Variant::null(), Variant(QDate(2020, 1, 4))},
        {Variant(7), Variant(QDate(2020, 1, 4))},
        {Variant(-9999999999LL), Variant(QStringLiteral("no date"))},
        {Variant(2.5), Variant::null()},
        {Variant(QStringLiteral("BA")), Variant(7)},
        {Variant(QStringLiteral("BA")), Variant(QDate(2020, 1, 4))},
        {Variant(QByteArray("")), Variant(QStringLiteral("2020-02-30"))},
        {Variant(QByteArray("\x00\xff", 2)), Variant(QDate(2020, 1, 4))},
        {Variant(QStringLiteral("a longer text than a wheel code")), Variant(QDate(9999, 12, 31))},
        {Variant(0), Variant(QString())},
    };
    ado::RecordsetPtr rs;
    ASSERT_TRUE(cn->rsOpen(rs, QStringLiteral("SELECT v, d FROM kinds ORDER BY id")));
    // Read forward, then again backward from the rows kept.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < want.size(); ++i) {
            // The second pass runs from the last row to the first: with ten rows, i = 0 gives row
            // 9 and i = 9 gives row 0.
            const size_t row = pass == 0 ? i : want.size() - 1 - i;
            // Positions count from 1, the expected list from 0.
            rs->setAbsolutePosition(int(row) + 1);
            EXPECT_EQ(rs->value(0), want[row].first) << "row " << row;
            EXPECT_EQ(rs->value(1), want[row].second) << "row " << row;
        }
    }
}

TEST_F(F1, ATextHoldingANulIsRefusedWholeWithOneRecord)
{
    using namespace std::chrono_literals;
    // SQLite's parser stops at a NUL. Handed on as it is, the first text below would run its
    // complete UPDATE and the rest would go unnoticed, which is why the whole text has to be
    // refused beforehand.
    const QChar nul(u'\0');
    const struct {
        const char* name;
        QString sql;
        bool read;
    } cases[] = {
        {"after a complete write", QStringLiteral("UPDATE tCfg SET valore='x' WHERE sezione='httpRoot';") + nul + QStringLiteral("junk"), false},
        {"inside a quoted value", QStringLiteral("UPDATE tCfg SET valore='a") + nul + QStringLiteral("b' WHERE sezione='httpRoot'"), false},
        {"at the end of a read", QStringLiteral("SELECT 1;") + nul, true},
        {"alone", QString(nul), false},
    };
    // Kept for the comparison at the end, which would show an 'x' if the UPDATE ahead of the NUL
    // had run.
    const QString before = cn->rsGet(QStringLiteral("tCfg"), QStringLiteral("sezione"), QStringLiteral("httpRoot"), QStringLiteral("valore")).toText();
    int records = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool ok = testsupport::endsWithin<bool>(1000ms, c.name, [&] {
            if (!c.read)
                return cn->Execute(Variant(c.sql));
            ado::RecordsetPtr rs;
            const bool opened = cn->rsOpen(rs, c.sql);
            // A recordset left behind counts as success too, so the expected false means that the
            // open failed and that rs is still null.
            return opened || rs != nullptr;
        });
        EXPECT_FALSE(ok);
        const QString log = db.log(kConnectorLog);
        EXPECT_EQ(recordCount(log), ++records);
        // The phrase must be in every record so far, so a case refused later, by a syntax error
        // from SQLite, would not pass.
        EXPECT_EQ(log.count(QStringLiteral("NUL character")), records) << "the refusal, not an engine message:\n" << log.toStdString();
    }
    EXPECT_EQ(cn->rsGet(QStringLiteral("tCfg"), QStringLiteral("sezione"), QStringLiteral("httpRoot"), QStringLiteral("valore")).toText(), before)
        << "nothing of a refused text runs";
}

TEST_F(F1, PreparedWritesStoreBoundValuesAsLiteralsWouldUnannounced)
{
    ASSERT_TRUE(cn->Execute(Variant(QStringLiteral("CREATE TABLE bound (v, d DATE)"))));
    // Starts after the CREATE TABLE, so the list would hold only what the prepared runs announce,
    // and it must stay empty.
    SqlCapture sql(*cn);
    const std::unique_ptr<ado::Statement> st = cn->prepare(QStringLiteral("INSERT INTO bound (v, d) VALUES (?, ?)"));
    ASSERT_NE(st, nullptr);
    const struct {
        Variant v, d;
        // Each cell as its storage class and its SQL literal, the two cells joined by a space: 2.5
        // with 7 January 1939 gives "real:2.5 text:'1939-01-07'". A date is thus stored as ISO
        // text, and the text 7 becomes an integer in the DATE column.
        const char* stored;
    } cases[] = {
        {Variant::null(), Variant(QDate(2024, 4, 13)), "null:NULL text:'2024-04-13'"},
        {Variant(2.5), Variant(QDate(1939, 1, 7)), "real:2.5 text:'1939-01-07'"},
        {Variant(-9999999999LL), Variant::null(), "integer:-9999999999 null:NULL"},
        // A bound text is never SQL; column affinity applies to it as to a literal.
        {Variant(QStringLiteral("l'ultimo'); DROP TABLE bound; --")), Variant(QStringLiteral("7")),
         "text:'l''ultimo''); DROP TABLE bound; --' integer:7"},
        {Variant(QStringLiteral("città")), Variant(QString()), "text:'città' text:''"},
    };
    QStringList want;
    for (const auto& c : cases) {
        // One statement serves all the rows, so a value left over from the run before would show,
        // for example in the third row, whose date is NULL after a row that had one.
        EXPECT_TRUE(cn->Execute(*st, {c.v, c.d})) << c.stored;
        want << QString::fromUtf8(c.stored);
    }
    EXPECT_TRUE(sql.statements.isEmpty()) << sql.statements.join(u'\n').toStdString();
    EXPECT_EQ(testsupport::storedCells(*cn, QStringLiteral("bound"), {QStringLiteral("v"), QStringLiteral("d")}), want);
    EXPECT_EQ(recordCount(db.log(kConnectorLog)), 0);
}

TEST_F(F1, PreparedWriteFailuresGiveNoneOrFalseWithOneRecordEach)
{
    ASSERT_TRUE(cn->Execute(Variant(QStringLiteral("CREATE TABLE bound (v CHECK (v IS NOT 'bad'))"))));
    int records = 0;
    // Call this once after each failure: it expects exactly one more record than the last time. It
    // then cuts the log at the last record, so a text that stands only in an earlier one does not
    // count.
    auto lastRecordHas = [&](const QString& text) {
        const QString log = db.log(kConnectorLog);
        EXPECT_EQ(recordCount(log), ++records);
        const QString last = log.mid(log.lastIndexOf(QStringLiteral("- Procedura: ")));
        EXPECT_TRUE(last.startsWith(QStringLiteral("- Procedura: cConnection.Execute()\r\nDesc.: "))) << last.toStdString();
        EXPECT_TRUE(last.contains(text)) << last.toStdString();
    };
    const struct {
        const char* sql;
        const char* message;
    } refused[] = {
        {"INSERT INTO nowhere VALUES (?)", "no such table: nowhere"},
        {"INSERT INTO bound VALUES (?); DELETE FROM bound", "more than one statement"},
        {"SELECT ?", "yields rows"},
        {"", "Command text was not set"},
    };
    for (const auto& r : refused) {
        // These four are refused when prepared, before any value is bound, and the helper expects
        // them under the label of Execute although another method was called.
        EXPECT_EQ(cn->prepare(QString::fromUtf8(r.sql)), nullptr) << r.sql;
        lastRecordHas(QString::fromUtf8(r.message));
    }

    const std::unique_ptr<ado::Statement> st = cn->prepare(QStringLiteral("INSERT INTO bound (v) VALUES (?)"));
    ASSERT_NE(st, nullptr);
    // Each refused run is told to the listeners with its error, as refused statements are.
    QStringList told;
    QObject ctx; // ends the connection with the locals it writes
    QObject::connect(cn.get(), &cConnectionDB::ExecuteComplete, &ctx, [&](int, const RtError* e, int& status, void*, ado::Recordset*, ado::Connection*) {
        told << (e ? QStringLiteral("%1 %2 %3").arg(e->number()).arg(e->description()).arg(status) : QStringLiteral("ok"));
    });
    const QString refusedStatus = QString::number(ado::Connection::StatusErrorsOccurred);
    // A boolean is not taken as a value to bind and is refused with error number 13.
    EXPECT_FALSE(cn->Execute(*st, {Variant(true)}));
    lastRecordHas(QStringLiteral("\r\nErrore N.: 13"));
    // The statement has one parameter, so a second value has no place to go.
    EXPECT_FALSE(cn->Execute(*st, {Variant(1), Variant(2)}));
    lastRecordHas(QStringLiteral("column index out of range"));
    EXPECT_FALSE(cn->Execute(*st, {Variant(QStringLiteral("bad"))}));
    lastRecordHas(QStringLiteral("CHECK constraint failed"));
    ASSERT_EQ(told.size(), 3) << told.join(u'\n').toStdString();
    // Only the number is fixed here; the two entries after it are compared whole, with description
    // and status.
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("13 "))) << told[0].toStdString();
    EXPECT_EQ(told[1], QStringLiteral("%1 column index out of range %2").arg(RtError::ProviderError).arg(refusedStatus));
    EXPECT_EQ(told[2], QStringLiteral("%1 CHECK constraint failed: v IS NOT 'bad' %2").arg(RtError::ProviderError).arg(refusedStatus));
    // A failed run leaves the statement ready for the next one, whose run is not announced.
    EXPECT_TRUE(cn->Execute(*st, {Variant(QStringLiteral("good"))}));
    EXPECT_EQ(told.size(), 3);
    // Of the four runs only the last stored its row; the refused ones left nothing behind.
    EXPECT_EQ(countRows(*cn, QStringLiteral("SELECT count(*) FROM bound")), 1);

    cn->connectionClose();
    // The statement object outlives the connection's close. Running it must give false and a
    // record that names the closed connection.
    EXPECT_FALSE(cn->Execute(*st, {Variant(3)}));
    lastRecordHas(QStringLiteral("closed"));
}

// A row reader hands each row's values to its function as SQLite reads the row, with their
// storage classes; its function serves no other statement, and what the function throws ends
// the read and comes out where the walk meets it.
TEST_F(F1, ARowReaderHandsEachRowToItsFunctionAndToNoOtherStatement)
{
    ado::Connection& connection = *cn->activeConnection();
    struct Seen {
        std::vector<qint64> numbers;
        QStringList texts;
        ado::RowReader::Type past;
    };
    std::vector<Seen> seen;
    ado::RowReader rows(connection, QStringLiteral("estr1,estr2,ruota,dtEstr"), QStringLiteral("FROM storico WHERE id IN (1, 13) ORDER BY id"),
                        [&](const ado::RowReader::Row& row) {
                            Seen s;
                            qint64 n[2];
                            int at = -1;
                            // Reads two columns from column 0 on into n; for the row with id 1
                            // these are 12 and 34.
                            EXPECT_EQ(row.integers(0, 2, n, at), ado::RowReader::Integer);
                            // Copied now, because the next call is handed the same array.
                            s.numbers.assign(n, n + 2);
                            // Asks for columns 1 and 2, but column 2 is the wheel's name. The
                            // result is the kind that got in the way, and `at` tells which column
                            // it was, counted within the row and not from the first one asked for.
                            EXPECT_EQ(row.integers(1, 2, n, at), ado::RowReader::Text);
                            EXPECT_EQ(at, 2);
                            for (int column : {2, 3}) {
                                std::string_view t;
                                EXPECT_EQ(row.text(column, t), ado::RowReader::Text);
                                // A string_view does not own its characters, so the text is copied
                                // before the function returns.
                                s.texts << QString::fromUtf8(t.data(), qsizetype(t.size()));
                            }
                            std::string_view none;
                            s.past = row.text(4, none);
                            seen.push_back(s);
                        });
    ASSERT_TRUE(rows.atRow());
    EXPECT_EQ(seen.size(), 1u) << "the first row is read on opening";
    // The first call goes to the row with id 13, the second finds the end.
    rows.next();
    rows.next();
    EXPECT_FALSE(rows.atRow());
    EXPECT_FALSE(rows.cutShort());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].numbers, (std::vector<qint64>{12, 34}));
    EXPECT_EQ(seen[0].texts, (QStringList{QStringLiteral("BA"), QStringLiteral("2019-12-31")}));
    EXPECT_EQ(seen[1].numbers, (std::vector<qint64>{12, 21}));
    EXPECT_EQ(seen[1].texts, (QStringList{QStringLiteral("CA"), QStringLiteral("2020-01-04")}));
    EXPECT_EQ(seen[0].past, ado::RowReader::Null) << "a column past the last";

    // Called from any other statement, even one that names a reader's argument, the function fails.
    ado::RecordsetPtr rs;
    for (const char* sql : {"SELECT ado_row_reader(1, estr1) FROM storico", "SELECT ado_row_reader(?1, estr1) FROM storico",
                            "SELECT ado_row_reader()"})
        EXPECT_FALSE(cn->rsOpen(rs, QString::fromLatin1(sql))) << sql;

    // What the function throws ends the read, on opening or on a later row, and comes out as it was.
    for (const bool runtimeError : {false, true})
        for (const int failOn : {1, 3}) {
            // Counts the calls for one combination. With failOn 1 the exception comes out of the
            // reader's constructor, with 3 out of the second next(); `read` covers both, since it
            // builds the reader and walks it.
            int calls = 0;
            auto read = [&] {
                ado::RowReader failing(connection, QStringLiteral("id"), QStringLiteral("FROM storico ORDER BY id"),
                                       [&](const ado::RowReader::Row&) {
                                           if (++calls < failOn)
                                               return;
                                           if (runtimeError)
                                               throw std::runtime_error("refused");
                                           throw RtError(RtError::InvalidCall, QStringLiteral("refused"));
                                       });
                while (failing.atRow())
                    failing.next();
            };
            if (runtimeError)
                EXPECT_THROW(read(), std::runtime_error);
            else
                try {
                    read();
                    ADD_FAILURE() << "no failure";
                } catch (const RtError& e) {
                    EXPECT_EQ(e.description(), QStringLiteral("refused"));
                }
            // The function is not called again once it has thrown.
            EXPECT_EQ(calls, failOn);
        }
    EXPECT_EQ(countRows(*cn, QStringLiteral("SELECT count(*) FROM storico")), 77) << "the connection reads on";

    // A second statement after the read, or a parameter of its own, is refused.
    for (const char* rest : {"FROM storico; DELETE FROM storico", "FROM storico WHERE id = ?2"})
        EXPECT_THROW(ado::RowReader(connection, QStringLiteral("id"), QString::fromLatin1(rest), [](const ado::RowReader::Row&) {}),
                     RtError)
            << rest;
}

// The function of a row reader sees exactly the rows its statement gives, each as it is given:
// a statement that sorts, or leaves rows out after reading them, or carries a LIMIT, is refused.
TEST_F(F1, ARowReaderRefusesStatementsThatWouldShowItOtherRows)
{
    ado::Connection& connection = *cn->activeConnection();
    // Builds a reader on id with the given rest of the statement and walks it to the end. The ids
    // are gathered by the row function, so the result shows what the function saw and in which
    // order.
    auto read = [&](const char* rest) {
        std::vector<qint64> ids;
        ado::RowReader rows(connection, QStringLiteral("id"), QString::fromLatin1(rest), [&](const ado::RowReader::Row& row) {
            qint64 id = 0;
            int at = 0;
            row.integers(0, 1, &id, at);
            ids.push_back(id);
        });
        while (rows.atRow())
            rows.next();
        return ids;
    };
    const char* refused[] = {
        "FROM storico ORDER BY estr1 + estr2",                // a sort gives the order
        "FROM storico WHERE id > 1000 ORDER BY estr1 + estr2", // also of no row
        "FROM storico GROUP BY estr1 + estr2",                // a grouping sorts
        "FROM storico ORDER BY id LIMIT 3",                   // a limit, even where an index gives the order
        "FROM storico ORDER BY id LIMIT 3 OFFSET 2",
        "FROM storico ORDER BY id LIMIT 3;",                  // a limit before the statement's end
        "FROM storico ORDER BY id LIMIT 3; -- note",
        "FROM storico ORDER BY id LIMIT 3 /* a comment left open",
        "FROM storico UNION SELECT 0",                        // rows read, then left out as equal
    };
    // The statement itself is judged, not its rows: the text with id > 1000 selects none of the 77
    // and must still throw.
    for (const char* rest : refused)
        EXPECT_THROW(read(rest), RtError) << rest;
    // An index gives the order; a LIMIT that is only a text is no limit.
    const std::vector<qint64> ordered = read("FROM storico WHERE ruota <> 'LIMIT 3' ORDER BY dtEstr DESC, ruota DESC");
    ASSERT_EQ(ordered.size(), 77u);
    // Not 77, the highest id: within the latest date the rows go by wheel in descending order, and
    // VE comes first there.
    EXPECT_EQ(ordered.front(), 76) << "2021-01-02 on VE";
    EXPECT_EQ(ordered.back(), 1) << "2019-12-31 on BA";
    // Nor is what ends a statement without a limit: its ";", a note, a comment left open.
    for (const char* rest : {"FROM storico;", "FROM storico; -- LIMIT 3", "FROM storico -- LIMIT 3", "FROM storico /* LIMIT 3"})
        EXPECT_EQ(read(rest).size(), 77u) << rest;
    // The refused readers must leave nothing behind that hinders the next statement.
    EXPECT_EQ(countRows(*cn, QStringLiteral("SELECT count(*) FROM storico")), 77) << "the connection reads on";
}
