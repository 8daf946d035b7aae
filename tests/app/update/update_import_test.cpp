// The import of new archive lines into storico (StoricoUpdate) on small fixture databases.
#include "ArchiveText.h"
#include "HookScopes.h"
#include "update/ArchiveUpdate.h"
#include "UpdateTestSupport.h"

#include "runtime/Clock.h"
#include "runtime/Yield.h"

#include <algorithm>
#include <optional>
#include <QFile>
#include <gtest/gtest.h>

using updatetest::storicoChecksum;
using updatetest::storicoCount;
using updatetest::storicoRows;

namespace {
// Last stored draw: 2024-04-11, contest 35, on two wheels.
const char* kStored = "INSERT INTO storico (concorsoNumero,dtEstr,ruota,estr1,estr2,estr3,estr4,estr5) VALUES "
                      "(34,'2024-04-09','BA',1,2,3,4,5),(35,'2024-04-11','BA',6,7,8,9,10),(35,'2024-04-11','CA',11,12,13,14,15);";

// Opening with WriteOnly empties an existing file, so several runs in one directory each see just
// their own text. The QFile closes as the function returns, which flushes the text before the
// import opens the path.
QString writeText(const QTemporaryDir& dir, const QByteArray& text, const QString& name = "storico.txt")
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

// Builds one archive line of seven tab-separated fields: date, wheel and five numbers. The
// arguments go in unchecked, so the tests also use it to make damaged lines.
QByteArray line(const char* date, const char* wheel, const char* numbers = "1\t2\t3\t4\t5")
{
    return QByteArray(date) + '\t' + wheel + '\t' + numbers + '\n';
}

// One full draw date. Wheel k, counted from 0, gets k+1, k+20, k+40, k+60 and k+80: BA has 1 20 40
// 60 80 and RN, with k = 10, has 11 30 50 70 90. The numbers of a line therefore differ and stay
// within 90, as the import demands.
QByteArray elevenWheels(const char* date)
{
    QByteArray b;
    int k = 0;
    for (const char* w : {"BA", "CA", "FI", "GE", "MI", "NA", "PA", "RM", "TO", "VE", "RN"}) {
        const QByteArray nums = QByteArray::number(k + 1) + '\t' + QByteArray::number(k + 20) + '\t' + QByteArray::number(k + 40)
            + '\t' + QByteArray::number(k + 60) + '\t' + QByteArray::number(k + 80);
        b += line(date, w, nums.constData());
        ++k;
    }
    return b;
}

// A fixture database with its connection, status sink and directory for one test. The order of the
// members matters: cn is opened from db, so db has to be declared first, and it is then destroyed
// after cn.
struct Import {
    testsupport::FixtureDb db;
    std::shared_ptr<cConnectionDB> cn;
    updatetest::Status status;
    QTemporaryDir dir;
    explicit Import(const std::string& sql = {}) : db(sql), cn(db.open()) {}
    // Each call makes a new ArchiveUpdate, so successive runs share the stored rows and the status
    // but no state of the importer. swap is the number of rows put into one INSERT statement.
    qint32 run(const QByteArray& text, qint32 swap = 1)
    {
        ArchiveUpdate u(cn, dir.path(), status.sink());
        return u.StoricoUpdate(writeText(dir, text), swap);
    }
};
} // namespace

TEST(StoricoUpdate, EmptyArchiveNumbersEachYearFromOne)
{
    Import t;
    // The wheels of one date share a contest number, and the number starts again with the year:
    // 12/28 is 1 and 12/30 is 2, then 01/02 is 1 and 01/04 is 2.
    const QByteArray text = line("2023/12/28", "BA") + line("2023/12/28", "CA") + line("2023/12/30", "BA")
        + line("2024/01/02", "BA") + line("2024/01/02", "RN") + line("2024/01/04", "BA");
    EXPECT_EQ(t.run(text), 6);
    EXPECT_EQ(storicoRows(*t.cn), (QStringList{
                                      "1 2023-12-28 BA 1 2 3 4 5",
                                      "1 2023-12-28 CA 1 2 3 4 5",
                                      "2 2023-12-30 BA 1 2 3 4 5",
                                      "1 2024-01-02 BA 1 2 3 4 5",
                                      "1 2024-01-02 RN 1 2 3 4 5",
                                      "2 2024-01-04 BA 1 2 3 4 5",
                                  }));
    // The status is written once for the whole import, not once for each line or date.
    EXPECT_EQ(t.status.writes, QStringList{"Aggiornamento archivio storico in corso...|redsignal"});
}

TEST(StoricoUpdate, NewDatesContinueTheYearsNumbering)
{
    Import t(kStored);
    // The first three lines are not newer than the last stored draw and are skipped. The eleven
    // lines of 04/13 get contest 35 + 1 = 36, which makes 3 + 11 = 14 rows in the end.
    const QByteArray text = line("2024/04/09", "BA") + line("2024/04/11", "BA") + line("2024/04/11", "CA") + elevenWheels("2024/04/13");
    EXPECT_EQ(t.run(text), 11);
    const QStringList added = storicoRows(*t.cn, "WHERE dtEstr = '2024-04-13'");
    ASSERT_EQ(added.size(), 11);
    for (const QString& r : added)
        EXPECT_TRUE(r.startsWith("36 2024-04-13 ")) << r.toStdString();
    EXPECT_EQ(added[10], "36 2024-04-13 RN 11 30 50 70 90");
    EXPECT_EQ(storicoCount(*t.cn), 14);
}

TEST(StoricoUpdate, NothingNew)
{
    Import t(kStored);
    const QStringList before = storicoRows(*t.cn);
    // The line for BA on 04/11 carries other numbers than the stored row (1 to 5 against 6 to 10),
    // yet the row stays: lines up to the last stored date are not used to correct the archive.
    EXPECT_EQ(t.run(line("2024/04/09", "BA") + line("2024/04/11", "BA")), 0);
    EXPECT_EQ(t.run(QByteArray()), 0);
    EXPECT_EQ(t.run("\n\n"), 0);
    // Blank lines (a CR LF file ending with an empty line, a line of blanks) add nothing.
    EXPECT_EQ(t.run("2024/04/09\tBA\t1\t2\t3\t4\t5\r\n2024/04/11\tBA\t6\t7\t8\t9\t10\r\n\r\n"), 0);
    EXPECT_EQ(t.run(line("2024/04/11", "BA") + " \t\n" + line("2024/04/11", "CA")), 0);
    EXPECT_EQ(storicoRows(*t.cn), before);
    // With nothing to import the status is not touched, so a user sees no notice of an update in
    // progress.
    EXPECT_TRUE(t.status.writes.isEmpty());
}

TEST(StoricoUpdate, CrLfLinesReadLikeLf)
{
    // The blank before the first line's last 5 also shows that blanks around a number are
    // accepted.
    const QByteArray lf = line("2024/04/13", "BA", "1\t2\t3\t4\t 5") + line("2024/04/16", "CA", "90\t89\t88\t87\t86");
    QByteArray crlf = lf;
    crlf.replace("\n", "\r\n");
    Import a(kStored), b(kStored);
    EXPECT_EQ(a.run(lf), 2);
    EXPECT_EQ(b.run(crlf), 2);
    EXPECT_EQ(storicoRows(*a.cn), storicoRows(*b.cn));
    EXPECT_EQ(storicoRows(*b.cn).last(), "37 2024-04-16 CA 90 89 88 87 86");
}

TEST(StoricoUpdate, WheelsTakeTheTablesSpellingAndFiveZerosPass)
{
    Import t(kStored);
    // The wheel is trimmed and put in upper case before it is stored. Five zeros are accepted as a
    // whole, while a single 0 among other numbers is refused, as the bad lines of the next test
    // show.
    EXPECT_EQ(t.run(line("2024/04/13", " rn ") + line("2024/04/13", "Ba", "0\t0\t0\t0\t0")), 2);
    EXPECT_EQ(storicoRows(*t.cn, "WHERE dtEstr = '2024-04-13'"), (QStringList{"36 2024-04-13 RN 1 2 3 4 5", "36 2024-04-13 BA 0 0 0 0 0"}));
}

TEST(StoricoUpdate, ABadLineLeavesTheArchiveAsItWas)
{
    // Eleven valid new lines come before each bad one and a valid line follows it, so an import
    // that kept its good part would be noticed.
    const QByteArray good = elevenWheels("2024/04/13");
    struct Case {
        const char* why;
        QByteArray bad;
    } cases[] = {
        {"number not whole", line("2024/04/16", "BA", "1\t2\tx\t4\t5")},
        {"decimal number", line("2024/04/16", "BA", "1\t2\t3,5\t4\t5")},
        {"six fields", "2024/04/16\tBA\t1\t2\t3\t4\n"},
        {"number above 90", line("2024/04/16", "BA", "1\t2\t3\t4\t91")},
        {"repeated number", line("2024/04/16", "BA", "1\t2\t3\t4\t1")},
        {"a single 0", line("2024/04/16", "BA", "1\t2\t3\t4\t0")},
        {"unknown wheel", line("2024/04/16", "XX")},
        {"apostrophe in the wheel", line("2024/04/16", "B'A")},
        {"impossible date", line("2024/04/31", "BA")},
        {"short date", line("2024/4/16", "BA")},
        {"no date", line("domani", "BA")},
        {"same wheel twice on a date", line("2024/04/16", "BA") + line("2024/04/16", "BA")},
        {"a date before the previous new one", line("2024/04/12", "BA")},
    };
    for (const Case& c : cases) {
        // The refusal must not depend on how rows are grouped: one row per statement, five, and
        // the edge value 0 all have to return -1.
        for (qint32 swap : {1, 5, 0}) {
            // A new database for each pair of case and swap keeps one failed case from spoiling
            // the next.
            Import t(kStored);
            const QStringList before = storicoRows(*t.cn);
            EXPECT_EQ(t.run(good + c.bad + line("2024/04/18", "BA"), swap), -1) << c.why << " swap " << swap;
            EXPECT_EQ(storicoRows(*t.cn), before) << c.why << " swap " << swap;
        }
    }
}

// Damaged lines in the operator's file, on a copy of the shipped archive (last draw 2025/12/30),
// on 03/01/2026: a line dated after today is damaged too, wherever it stands.
TEST(StoricoUpdate, DamagedFilesAreRefusedWhole)
{
    // The import compares dates with the clock's today. One minute before midnight, a draw of
    // 01/04 is still tomorrow's and is refused, while one of 01/03 is accepted.
    const rt::FixedClock clock(QDateTime(QDate(2026, 1, 3), QTime(23, 59)));
    const QByteArray old = line("2025/12/30", "BA", "1\t2\t3\t4\t5");
    const QByteArray jan02 = line("2026/01/02", "BA") + line("2026/01/02", "CA");
    const QByteArray jan03 = line("2026/01/03", "BA");
    struct Case {
        const char* why;
        QByteArray text;
    } cases[] = {
        {"a junk line among the new ones", old + jan02 + "0junk line\n" + jan03},
        {"a line without its date", old + jan02 + "\tCA\t1\t2\t3\t4\t5\n" + jan03},
        {"an old date with an unknown wheel and no numbers", old + jan02 + "2020/05/05\tZZ\tbad\n" + jan03},
        {"a damaged line before the new ones", "2020/05/05\tZZ\tbad\n" + old + jan02 + jan03},
        {"tomorrow's draw after today's", old + jan02 + jan03 + line("2026/01/04", "BA")},
        {"one line far ahead", old + line("2062/12/27", "BA")},
        {"a line far ahead before the others", line("2062/12/27", "BA") + old + jan02},
    };
    const std::unique_ptr<testsupport::FixtureDb> db = testsupport::FixtureDb::copyOfArchive();
    const std::shared_ptr<cConnectionDB> cn = db->open();
    // The cases share one copy of the archive, since each must leave it as it was. The count and
    // checksum taken here therefore hold for all of them, and for the good import that follows.
    const int count = storicoCount(*cn);
    const QString checksum = storicoChecksum(*cn);
    QTemporaryDir dir;
    for (const Case& c : cases) {
        ArchiveUpdate u(cn, dir.path(), {});
        EXPECT_EQ(u.StoricoUpdate(writeText(dir, c.text), 1), -1) << c.why;
        EXPECT_EQ(storicoCount(*cn), count) << c.why;
        EXPECT_EQ(storicoChecksum(*cn), checksum) << c.why;
    }
    // Today's draw is no damage.
    ArchiveUpdate u(cn, dir.path(), {});
    // The old line is skipped and three new ones are stored. The first draw date of 2026 is 01/02
    // with contest 1, so 01/03 gets contest 2.
    EXPECT_EQ(u.StoricoUpdate(writeText(dir, old + jan02 + jan03), 1), 3);
    EXPECT_EQ(storicoRows(*cn, "WHERE dtEstr = '2026-01-03'"), QStringList{"2 2026-01-03 BA 1 2 3 4 5"});
}

// Blanks around a line are no damage, and a well-formed old line between new ones neither
// adds a row nor breaks the numbering.
TEST(StoricoUpdate, CleanFilesNumberEachYearsDrawDates)
{
    struct Case {
        const char* why;
        QByteArray text;
        // The return value counts handled lines, not stored rows. In the second case the old line
        // standing between new ones is counted although it adds no row: the result is 4 with three
        // rows added.
        qint32 result;
        QStringList added;
    } cases[] = {
        {"a blank-led only new line", " 2024/04/13\tBA\t1\t2\t3\t4\t5  \r\n", 1, {"36 2024-04-13 BA 1 2 3 4 5"}},
        {"an old line between two new dates",
         line("2024/04/11", "BA") + line(" 2024/04/13", "BA") + line("2024/04/13", "CA") + line("2020/05/05", "BA")
             + line("2024/04/16", "BA", "7\t8\t9\t10\t11 "), 4,
         {"36 2024-04-13 BA 1 2 3 4 5", "36 2024-04-13 CA 1 2 3 4 5", "37 2024-04-16 BA 7 8 9 10 11"}},
    };
    for (const Case& c : cases) {
        Import t(kStored);
        EXPECT_EQ(t.run(c.text), c.result) << c.why;
        EXPECT_EQ(storicoRows(*t.cn, "WHERE dtEstr > '2024-04-11'"), c.added) << c.why;
        EXPECT_EQ(storicoCount(*t.cn), 3 + c.added.size()) << c.why;
    }
}

TEST(StoricoUpdate, RowsPerStatement)
{
    Import t(kStored);
    QStringList inserts;
    QObject ctx; // ends the connection with the locals it writes
    // WillExecute carries the text of a statement before it runs. ctx is declared after t and
    // inserts and so is destroyed before them, which means that nothing can reach the list once it
    // is gone.
    QObject::connect(t.cn.get(), &cConnectionDB::WillExecute, &ctx,
                     [&](QString& sql, int&, int&, int&, int&, void*, ado::Recordset*, ado::Connection*) {
                         if (sql.startsWith("INSERT INTO storico"))
                             inserts << sql;
                     });
    QByteArray text;
    for (const char* w : {"BA", "CA", "FI", "GE", "MI", "NA", "PA"})
        text += line("2024/04/13", w);
    // Seven rows at three per statement make INSERTs of 3, 3 and 1 rows. The last one is sent
    // although it is not full, and a statement of n rows holds n - 1 separators.
    EXPECT_EQ(t.run(text, 3), 7);
    ASSERT_EQ(inserts.size(), 3);
    EXPECT_EQ(inserts[0].count("),("), 2);
    EXPECT_EQ(inserts[1].count("),("), 2);
    EXPECT_EQ(inserts[2].count("),("), 0);
    EXPECT_EQ(inserts[2], "INSERT INTO storico (concorsoNumero,dtEstr,ruota,estr1,estr2,estr3,estr4,estr5) VALUES "
                          "(36,'2024-04-13','PA',1,2,3,4,5)");
    EXPECT_EQ(storicoCount(*t.cn), 10);
}

namespace {
// Counts the INSERTs into storico that were announced as text. Rows that go through the prepared
// statement do not appear here, so 0 does not mean that nothing was stored.
int storicoInsertsAnnounced(const testsupport::SqlCapture& capture)
{
    return int(std::count_if(capture.statements.begin(), capture.statements.end(),
                             [](const QString& sql) { return sql.startsWith("INSERT INTO storico"); }));
}
} // namespace

// One row per statement goes through one prepared statement, unannounced; many rows per
// statement through texts. Both store the same values with the same storage classes.
TEST(StoricoUpdate, TheWholeArchiveIsStoredAlikeOneRowOrManyRowsPerStatement)
{
    const QByteArray text = testsupport::readAll(testsupport::sourcePath("data/storico.txt"));
    Import one, many;
    const testsupport::SqlCapture oneSql(*one.cn), manySql(*many.cn);
    const qint32 lines = qint32(testsupport::archiveRows().size());
    // Guards the comparison against a source file that is missing or cut short, with which two
    // nearly empty tables would agree.
    ASSERT_GT(lines, 75000);
    EXPECT_EQ(one.run(text, 1), lines);
    EXPECT_EQ(many.run(text, 1000), lines);
    EXPECT_EQ(storicoInsertsAnnounced(oneSql), 0);
    // Rounds up, since a last statement that is not full counts too: 75001 lines would make 76
    // statements.
    EXPECT_EQ(storicoInsertsAnnounced(manySql), (lines + 999) / 1000);

    // The id is compared as well, so both ways must insert the rows in the same order and not just
    // store the same set.
    const QStringList columns{"id", "concorsoNumero", "dtEstr", "ruota", "estr1", "estr2", "estr3", "estr4", "estr5"};
    const QStringList a = testsupport::storedCells(*one.cn, "storico", columns), b = testsupport::storedCells(*many.cn, "storico", columns);
    ASSERT_EQ(a.size(), lines);
    // Both sizes have to be asserted before std::mismatch, which walks b as far as a reaches and
    // would read past the end of a shorter b.
    ASSERT_EQ(b.size(), lines);
    const testsupport::ArchiveRow& r = testsupport::archiveRows().front();
    EXPECT_EQ(a.first(), QStringLiteral("integer:1 integer:1 text:'%1' text:'%2' integer:%3 integer:%4 integer:%5 integer:%6 integer:%7")
                             .arg(r.date.toString("yyyy-MM-dd"), r.wheel)
                             .arg(r.numbers[0]).arg(r.numbers[1]).arg(r.numbers[2]).arg(r.numbers[3]).arg(r.numbers[4]));
    const auto differ = std::mismatch(a.begin(), a.end(), b.begin());
    // Reports just the first difference; a shift by one row would otherwise print tens of
    // thousands of lines.
    if (differ.first != a.end())
        ADD_FAILURE() << "first row that differs: " << differ.first->toStdString() << " against " << differ.second->toStdString();
}

// A refused row undoes the rows before it and leaves one record, the same either way of inserting.
TEST(StoricoUpdate, ARefusedInsertUndoesItAllAndIsRecordedAsBefore)
{
    const struct {
        const char* why;
        QByteArray text;
        QString refuseWhen; // a trigger refusing the rows it holds for
        QString message;
    } cases[] = {
        {"a wheel twice on a date", elevenWheels("2024/04/13") + line("2024/04/16", "BA") + line("2024/04/16", "BA"), {},
         "UNIQUE constraint failed: storico.dtEstr, storico.ruota"},
        {"a trigger refuses a row", elevenWheels("2024/04/13") + elevenWheels("2024/04/16"),
         "NEW.ruota='TO' AND NEW.dtEstr='2024-04-16'", "refused"},
    };
    for (const auto& c : cases) {
        // Either way rows are already inserted when the refusal comes. The doubled wheel is row
        // 13, which at five rows per statement falls in the third one; TO on 04/16 is row 20, the
        // last of the fourth.
        for (qint32 swap : {1, 5}) {
            SCOPED_TRACE(testing::Message() << c.why << ", " << swap << " row(s) per statement");
            Import t(kStored);
            // Filled just for the case with a trigger. It is declared after t, so it is destroyed
            // while the database it was set on still exists.
            std::optional<testsupport::RefuseStatements> refuse;
            if (!c.refuseWhen.isEmpty()) {
                ASSERT_TRUE(refuse.emplace(t.db.path(), "INSERT", "storico", c.refuseWhen).armed());
            }
            const QString checksum = storicoChecksum(*t.cn);
            EXPECT_EQ(t.run(c.text, swap), -1);
            EXPECT_EQ(storicoCount(*t.cn), 3);
            EXPECT_EQ(storicoChecksum(*t.cn), checksum);
            const QString log = t.db.log("ErrConnector.log");
            // Exactly one record: the failed statement is logged once, and neither the rollback
            // nor the import adds another.
            EXPECT_EQ(testsupport::recordCount(log), 1) << log.toStdString();
            EXPECT_TRUE(log.contains("- Procedura: cConnection.Execute()\r\nDesc.: " + c.message + "\r\nErrore N.: "
                                     + QString::number(RtError::ProviderError)))
                << log.toStdString();
        }
    }
}

TEST(StoricoUpdate, FailuresAreNeverNothingNew)
{
    {
        Import t(kStored);
        // Import::run would write the file first, so the importer is made here by hand and given a
        // path that does not exist.
        ArchiveUpdate u(t.cn, t.dir.path(), t.status.sink());
        EXPECT_EQ(u.StoricoUpdate(t.dir.filePath("missing.txt"), 1), -1);
        EXPECT_TRUE(t.db.log("Err.log").contains("- Procedura: mFSO.FileRead()"));
    }
    {
        // The table cannot be read.
        Import t("DROP TABLE storico;");
        // Without the table the last stored date is unknown. Taking that for an empty archive, or
        // for nothing new, would hide the failure, so the result has to be -1 and not 0.
        EXPECT_EQ(t.run(line("2024/04/13", "BA")), -1);
    }
    {
        // The connection is gone.
        Import t(kStored);
        t.cn->connectionClose();
        EXPECT_EQ(t.run(line("2024/04/13", "BA")), -1);
    }
}

TEST(StoricoUpdate, StoppedImportRollsBack)
{
    Import t(kStored);
    const QStringList before = storicoRows(*t.cn);
    // The importer is made here and not by run(), because the yield handler needs the object to
    // call requestStop on it.
    ArchiveUpdate u(t.cn, t.dir.path(), t.status.sink());
    int yields = 0;
    std::optional<testsupport::YieldScope> yieldHook;
    // The request comes from inside the eighth yield, while StoricoUpdate is still on the stack.
    // It sets no result itself; the import notices it, returns -1 and leaves no row.
    yieldHook.emplace([&] {
        if (++yields == 8)
            u.requestStop();
    });
    const qint32 n = u.StoricoUpdate(writeText(t.dir, elevenWheels("2024/04/13") + elevenWheels("2024/04/16")), 1);
    // The handler refers to u and to the counter, so it is taken off as soon as the import is
    // over.
    yieldHook.reset();
    EXPECT_EQ(n, -1);
    EXPECT_EQ(storicoRows(*t.cn), before);
    EXPECT_FALSE(u.isRunning());
}


namespace {
// The indexes of storico with their SQL, and the statistics kept for them.
QStringList storicoIndexes(cConnectionDB& cn)
{
    QStringList out;
    // Both queries sort by index name, so the lists compare equal even if the indexes are made
    // again in another order.
    for (const char* sql : {"SELECT name || ': ' || sql FROM sqlite_master WHERE type='index' AND tbl_name='storico' ORDER BY name",
                            "SELECT idx || ': ' || stat FROM sqlite_stat1 WHERE tbl='storico' ORDER BY idx"})
        for (const ado::RecordsetPtr rs = cn.rsGetSQL(sql); rs && !rs->EOF_(); rs->MoveNext())
            out << rs->value(0).toText();
    return out;
}

// Draws on `dates` dates from 2023/11/01 on (two years), every wheel, numbers shifting.
QByteArray manyDraws(int dates)
{
    QByteArray text;
    for (int d = 0; d < dates; ++d) {
        // The dates are two days apart: date 99 is 198 days after 2023/11/01, that is 2024/05/17.
        const QByteArray date = QDate(2023, 11, 1).addDays(2 * d).toString("yyyy/MM/dd").toLatin1();
        int w = 0;
        for (const char* wheel : {"BA", "CA", "FI", "GE", "MI", "NA", "PA", "RM", "TO", "VE", "RN"}) {
            QByteArray nums;
            // The offsets 0, 17, 34, 51 and 68 differ modulo 90, so a line never repeats a number,
            // and the + 1 moves the range to 1 to 90. For d = 99 and RN (w = 10) the first is 169
            // % 90 + 1 = 80, then 7, 24, 41 and 58.
            for (int k = 0; k < 5; ++k)
                nums += QByteArray::number((d + 7 * w + 17 * k) % 90 + 1) + (k < 4 ? "\t" : "");
            text += line(date.constData(), wheel, nums.constData());
            ++w;
        }
    }
    return text;
}
} // namespace

TEST(StoricoUpdate, ALargeImportMakesTheIndexesAgainBeforeItCommits)
{
    const QByteArray text = manyDraws(100); // 1100 lines into an empty table
    auto prepared = [] {
        auto t = std::make_unique<Import>();
        // Statistics as a full archive has them; they must outlive the import.
        EXPECT_TRUE(t->cn->Execute(Variant(QStringLiteral("ANALYZE"))));
        // ANALYZE has to run first because it creates sqlite_stat1. The rows are then planted by
        // hand, since an empty table yields no such figures of its own.
        EXPECT_TRUE(t->cn->Execute(Variant(QStringLiteral(
            "INSERT INTO sqlite_stat1 VALUES ('storico','ix_storico_estr1','75471 839'),('storico','ux_storico_dtEstr_ruota','75471 11 1')"))));
        return t;
    };
    const auto bulk = prepared();
    const QStringList indexes = storicoIndexes(*bulk->cn);
    // Nine indexes and the two planted rows of statistics.
    ASSERT_EQ(indexes.size(), 11);
    QStringList dropped;
    QObject ctx; // ends the connection with the locals it writes
    QObject::connect(bulk->cn.get(), &cConnectionDB::WillExecute, &ctx,
                     [&](QString& sql, int&, int&, int&, int&, void*, ado::Recordset*, ado::Connection*) {
                         if (sql.startsWith("DROP INDEX"))
                             dropped << sql;
                     });
    EXPECT_EQ(bulk->run(text), 1100);
    EXPECT_EQ(dropped.size(), 9);
    // SQLite deletes the statistics of an index along with the index, so equal lists mean that the
    // import put back the figures as well as the definitions.
    EXPECT_EQ(storicoIndexes(*bulk->cn), indexes);

    // The same lines in two smaller imports, each with its indexes kept up row by row.
    const auto plain = prepared();
    const qsizetype cut = text.indexOf("2024/04/29"); // 90 dates
    EXPECT_EQ(plain->run(text.left(cut)), 990);
    // The whole text again: its first 990 lines are already stored and skipped, and the 110 lines
    // of the last ten dates are new.
    EXPECT_EQ(plain->run(text), 110);
    EXPECT_EQ(storicoRows(*bulk->cn), storicoRows(*plain->cn));
    // The draw dates of 2024 run from 01/02 to 05/17 in steps of two days, which makes 69 of them
    // and so contest 69.
    EXPECT_EQ(storicoRows(*bulk->cn).last(), "69 2024-05-17 RN 80 7 24 41 58");

    // A failure at the end (the unique index cannot be made on a doubled draw) undoes it all.
    const struct {
        const char* why;
        QByteArray tail;
        // The yield at which to stop, counted from 1. The counter is raised before it is compared,
        // so 0 never matches and the import runs to its own failure.
        int stopAt;
    } failures[] = {
        {"a wheel twice on a date", line("2024/05/17", "BA"), 0},
        {"a bad line", line("2024/06/09", "BA", "1\t2\t3\t4\t1"), 0},
        {"stopped", QByteArray(), 600},
    };
    for (const auto& f : failures) {
        const auto t = prepared();
        ArchiveUpdate u(t->cn, t->dir.path(), t->status.sink());
        int yields = 0;
        rt::setYieldHandler([&] {
            if (++yields == f.stopAt)
                u.requestStop();
        });
        EXPECT_EQ(u.StoricoUpdate(writeText(t->dir, text + f.tail), 1), -1) << f.why;
        // The handler is global and refers to locals of this pass of the loop, so it must be
        // cleared before they go out of scope.
        rt::setYieldHandler({});
        EXPECT_EQ(storicoCount(*t->cn), 0) << f.why;
        EXPECT_EQ(storicoIndexes(*t->cn), indexes) << f.why;
    }
}

// A large import raises the archive's counter by one, its triggers set aside meanwhile and made
// again before it commits; a small one counts its rows through them. One that fails leaves the
// counter and its triggers as they were; a database without the counter imports as before.
TEST(StoricoUpdate, ALargeImportRaisesTheArchiveCounterOnce)
{
    // The longer text repeats the shorter one: of its 2090 lines the first 990 are old at the
    // second import, which leaves 1100.
    const QByteArray first = manyDraws(90), all = manyDraws(190); // 990 lines, then 1100 more
    Import t;
    const QStringList triggers = testsupport::storicoTriggers(*t.cn);
    ASSERT_EQ(triggers.size(), 3);
    const qint64 start = testsupport::archiveChanges(*t.cn);
    EXPECT_EQ(t.run(first), 990);
    EXPECT_EQ(testsupport::archiveChanges(*t.cn), start + 990);
    EXPECT_EQ(t.run(all, 1000), 1100);
    // 990 from the first import, counted row by row, and 1 for the whole second one.
    EXPECT_EQ(testsupport::archiveChanges(*t.cn), start + 991);
    EXPECT_EQ(testsupport::storicoTriggers(*t.cn), triggers);
    // Equal trigger texts do not prove that the triggers fire, so real writes are tried on them as
    // well.
    ASSERT_NO_FATAL_FAILURE(testsupport::expectEachDrawWriteRaisesTheCounterByOne(*t.cn, QStringLiteral("2026-01-02")));

    // A draw stored twice shows when its unique index is made; another program's read holds the
    // commit back.
    const QByteArray more = manyDraws(290); // 1100 lines more, to 2025/06/01
    const struct {
        const char* why;
        QByteArray text;
        bool anotherReads;
    } failures[] = {
        {"a wheel twice on a date", more + line("2025/06/01", "BA"), false},
        {"a refused commit", more, true},
    };
    // Read again here, because the writes just tried have raised the counter beyond start + 991.
    const qint64 before = testsupport::archiveChanges(*t.cn);
    for (const auto& f : failures) {
        std::optional<testsupport::DbLock> reader;
        if (f.anotherReads) {
            ASSERT_TRUE(reader.emplace(t.db.path(), testsupport::DbLock::Kind::Read).held());
        }
        EXPECT_EQ(t.run(f.text), -1) << f.why;
        // The reader has to hold its lock through the whole run for the commit to be refused. It
        // is released before the checks, which then look at the archive with no other program on
        // it.
        reader.reset();
        // 990 + 1100 rows from the two good imports; the 1100 new lines of the failed one are
        // gone.
        EXPECT_EQ(storicoCount(*t.cn), 2090) << f.why;
        EXPECT_EQ(testsupport::archiveChanges(*t.cn), before) << f.why;
        EXPECT_EQ(testsupport::storicoTriggers(*t.cn), triggers) << f.why;
    }

    // Makes a database without the counter table and its three triggers, in which a large import
    // finds nothing to set aside or raise.
    Import old("DROP TRIGGER archiveChangesOnInsert; DROP TRIGGER archiveChangesOnUpdate; DROP TRIGGER archiveChangesOnDelete;"
               "DROP TABLE archiveChanges;");
    EXPECT_EQ(old.run(all), 2090);
    EXPECT_EQ(storicoCount(*old.cn), 2090);
    // The import makes again just what it set aside: it does not add triggers to a database that
    // had none.
    EXPECT_EQ(testsupport::storicoTriggers(*old.cn), QStringList());
}
