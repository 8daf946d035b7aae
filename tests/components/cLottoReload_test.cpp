/*
 * Runs cLotto::UpdateTblStorico(), which replaces the rows of storico with the records of a text
 * file, and checks what it leaves behind. A test writes the file through the Reload fixture,
 * chooses the insert mode with setDbType() and starts the reload; the fixture meanwhile gathers
 * the signals and yields. After a success the rows, indexes, statistics and archive counter are
 * compared, after a failure the archive must be as it was before. Events, yields and log records
 * pile up within a test, so they are cleared or counted on between two reloads.
 */
#include "LottoFixture.h"
#include "components/TessaroSql.h"
#include "runtime/Clock.h"
#include "runtime/Yield.h"

#include <QDate>
#include <QFile>
#include <optional>

using namespace lottotest;

namespace {
// The order is that of the wheel positions GetNumeri() takes, counted from 1: BA is 1, CA is 2 and
// RN is 11.
const QStringList kWheels = QStringLiteral("BA,CA,FI,GE,MI,NA,PA,RM,TO,VE,RN").split(u',');

// `count` valid records: eleven wheels per date from 01/01/2000, five different numbers each.
QStringList records(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i) {
        const QDate d = QDate(2000, 1, 1).addDays(i / 11);
        // Runs from 0 to 84, so the highest number is 89 and stays within the limit of 90. Record
        // 11 is the first of the second date: contest 2, 02/01/2000, BA, numbers 12 to 16, which
        // several tests look up.
        const int base = i % 85;
        out << QStringLiteral("r%1#%2#%3#%4#%5#%6#%7#%8#%9")
                   .arg(i)
                   .arg(i / 11 + 1)
                   .arg(d.toString(QStringLiteral("dd/MM/yyyy")), kWheels[i % 11])
                   .arg(base + 1)
                   .arg(base + 2)
                   .arg(base + 3)
                   .arg(base + 4)
                   .arg(base + 5);
    }
    return out;
}

struct Reload : F1 {
    QStringList events;
    int yields = 0;
    // The counter and the triggers are read here, before the test body runs, as the state
    // expectUntouched() compares with.
    const qint64 changes = testsupport::archiveChanges(*cn);
    const QStringList triggers = testsupport::storicoTriggers(*cn);
    Reload()
    {
        QObject::connect(&lotto, &cLotto::LoadingStart, &lotto, [this] { events << QStringLiteral("start"); });
        QObject::connect(&lotto, &cLotto::LoadingProgress, &lotto,
                         [this](int pos, int count) { events << QStringLiteral("%1/%2").arg(pos).arg(count); });
        QObject::connect(&lotto, &cLotto::LoadingEnd, &lotto, [this] { events << QStringLiteral("end"); });
        // The handler holds `this` and is set outside the fixture, so the destructor has to take
        // it away; otherwise a later yield would reach a destroyed object.
        rt::setYieldHandler([this] { ++yields; });
        lotto.setFileUpdate(db.folder() + QStringLiteral("/reload.txt"));
    }
    ~Reload() override { rt::setYieldHandler({}); }
    // Replaces the whole file. The ASSERT ends only this helper, not the calling test, though the
    // test is still marked as failed.
    void write(const QByteArray& text)
    {
        QFile f(lotto.FileUpdate());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // The separator stands only between records: a closing * would make the reload refuse the
    // file.
    void write(const QStringList& recs) { write(recs.join(u'*').toUtf8()); }
    // The archive as it was before: F1's 77 rows with their ids, the counter and its triggers.
    void expectUntouched()
    {
        EXPECT_EQ(rows(), 77);
        // The ids run from 1 to 77 and add up to 3003. The row count alone would not notice rows
        // deleted and stored again under new ids.
        EXPECT_EQ(scalar(*cn, QStringLiteral("SELECT sum(id) FROM storico")).toInt(), 77 * 78 / 2);
        EXPECT_EQ(testsupport::archiveChanges(*cn), changes);
        EXPECT_EQ(testsupport::storicoTriggers(*cn), triggers);
        EXPECT_FALSE(cn->activeConnection()->inTransaction());
    }
};
} // namespace

TEST_F(Reload, BatchesOfAThousandRowsWithTheirProgress)
{
    EXPECT_EQ(lotto.DbType(), 2);
    write(records(2500));
    ASSERT_TRUE(lotto.UpdateTblStorico());
    // Progress comes after each thousand records and once more for the remaining 500, counted
    // against the total.
    EXPECT_EQ(events, QStringLiteral("start,1000/2500,2000/2500,2500/2500,end").split(u','));
    EXPECT_EQ(yields, 6) << "twice after every batch";
    EXPECT_EQ(rows(), 2500);
    EXPECT_EQ(rows(QStringLiteral("WHERE dtEstr='2000-01-01'")), 11);
    const cEstrazionePtr e = lotto.GetEstrazioneDaData(Variant(QStringLiteral("02/01/2000")));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->NumeroConcorso(), 2);
    EXPECT_EQ(e->GetNumeri(1), QStringLiteral("12,13,14,15,16"));
    EXPECT_EQ(recordCount(log()), 0);

    events.clear();
    // Less than one batch, so there is a single progress signal. The row count afterwards shows
    // that the 2500 earlier rows were replaced, not added to.
    write(records(999));
    ASSERT_TRUE(lotto.UpdateTblStorico());
    EXPECT_EQ(events, QStringLiteral("start,999/999,end").split(u','));
    EXPECT_EQ(rows(), 999);
}

TEST_F(Reload, OneStatementPerRecord)
{
    lotto.setDbType(1);
    QStringList recs = records(3);
    // The first field may hold any text, and fields after the ninth are ignored.
    recs[1] = QStringLiteral("anything at all#1#01/01/2000#CA#2#3#4#5#6#extra#fields");
    // A line end after the last number is accepted, unlike the letter in "5a", which refuses the
    // file in the failure test.
    recs[2] += QStringLiteral("\r\n");
    write(recs);
    ASSERT_TRUE(lotto.UpdateTblStorico());
    // In this mode the signal carries the index of the record, from 0, and the last index instead
    // of the total: three records give 0/2 to 2/2. There is one yield per record.
    EXPECT_EQ(events, QStringLiteral("start,0/2,1/2,2/2,end").split(u','));
    EXPECT_EQ(yields, 3);
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(lotto.GetEstrazioneDaData(Variant(QDate(2000, 1, 1)))->GetNumeri(2), QStringLiteral("2,3,4,5,6"));
    EXPECT_EQ(lotto.GetEstrazioneDaData(Variant(QDate(2000, 1, 1)))->GetNumeri(3), QStringLiteral("3,4,5,6,7"));
}

TEST_F(Reload, EveryFailureLeavesTheArchiveAsItWas)
{
    const QStringList good = records(30);
    // Gives the text of the good records with the one at index i exchanged; `good` itself stays as
    // it is for the next case.
    const auto with = [&](int i, const QString& rec) {
        QStringList r = good;
        r[i] = rec;
        return r.join(u'*').toUtf8();
    };
    // The events show how far a reload came. In the refused statement, record 2 repeats record 0,
    // so two inserts report progress before the third fails. The 30 records of the refused batch
    // go in together, so none is reported.
    const struct {
        const char* what;
        QByteArray text;
        short dbType;
        QString events;
    } cases[] = {
        {"a trailing *", good.join(u'*').toUtf8() + "*", 2, QStringLiteral("start,end")},
        {"a short record", with(5, QStringLiteral("x#1#01/01/2000#BA#1#2#3#4")), 2, QStringLiteral("start,end")},
        {"a date that is no date", with(5, QStringLiteral("x#1#xx#BA#1#2#3#4#5")), 2, QStringLiteral("start,end")},
        {"an impossible date", with(29, QStringLiteral("x#1#30/02/2000#BA#1#2#3#4#5")), 1, QStringLiteral("start,end")},
        {"a number with a tail", with(5, QStringLiteral("x#1#01/01/2000#BA#1#2#3#4#5a")), 2, QStringLiteral("start,end")},
        {"a number that is not whole", with(5, QStringLiteral("x#1#01/01/2000#BA#1#2,5#3#4#5")), 2, QStringLiteral("start,end")},
        {"an empty number", with(5, QStringLiteral("x#1#01/01/2000#BA#1##3#4#5")), 2, QStringLiteral("start,end")},
        {"a contest number that is no number", with(5, QStringLiteral("x#n#01/01/2000#BA#1#2#3#4#5")), 2, QStringLiteral("start,end")},
        {"a number above 90", with(5, QStringLiteral("x#1#01/01/2000#BA#1#2#3#4#91")), 2, QStringLiteral("start,end")},
        {"a repeated number", with(5, QStringLiteral("x#1#01/01/2000#BA#1#2#3#4#1")), 2, QStringLiteral("start,end")},
        {"an unknown wheel", with(5, QStringLiteral("x#1#01/01/2000#XX#1#2#3#4#5")), 2, QStringLiteral("start,end")},
        {"a date after today", with(5, QStringLiteral("x#1#27/12/2062#BA#1#2#3#4#5")), 2, QStringLiteral("start,end")},
        {"SQL as the wheel", with(5, QStringLiteral("x#1#01/01/2000#BA',1,2,3,4,5);DELETE FROM storico;--#1#2#3#4#5")), 2,
         QStringLiteral("start,end")},
        {"an insert mode that does not exist", good.join(u'*').toUtf8(), 3, QStringLiteral("start,end")},
        {"an insert mode that does not exist", good.join(u'*').toUtf8(), 0, QStringLiteral("start,end")},
        // The database refuses the same date and wheel twice: the rows stored so far are undone.
        {"a refused statement", with(2, good[0]), 1, QStringLiteral("start,0/29,1/29,end")},
        {"a refused batch", with(29, good[0]), 2, QStringLiteral("start,end")},
    };
    int records = 0;
    for (const auto& c : cases) {
        events.clear();
        lotto.setDbType(c.dbType);
        write(c.text);
        EXPECT_FALSE(lotto.UpdateTblStorico()) << c.what;
        EXPECT_EQ(events.join(u','), c.events) << c.what;
        // Each failure writes exactly one record to the log, which is not emptied between the
        // cases.
        EXPECT_EQ(recordCount(log()), ++records) << c.what;
        expectUntouched();
    }
    EXPECT_TRUE(log().contains(QStringLiteral("- Procedura: cLotto.UpdateTblStorico()\r\n")));
}

// A field read from the file is shown as it stands in the message that names it, "%1" included.
TEST_F(Reload, AFieldHoldingAPlaceMarkerIsNamedAsItStands)
{
    QStringList recs = records(6);
    // If the message were built with chained arg() calls, a "%1" brought in by the field would be
    // filled by the next value: the contest number would then read '5' and the record number would
    // stay a bare marker.
    const struct {
        const char* what;
        QString record;
        QString message;
    } cases[] = {
        {"contest number", QStringLiteral("x#%1#01/01/2000#BA#1#2#3#4#5"), QStringLiteral("contest number '%1' of record 5")},
        {"date", QStringLiteral("x#1#%1#BA#1#2#3#4#5"), QStringLiteral("date '%1' of record 5")},
        {"wheel", QStringLiteral("x#1#01/01/2000#%1#1#2#3#4#5"), QStringLiteral("wheel '%1' of record 5 is not in the wheel table")},
    };
    for (const auto& c : cases) {
        // Records 0 to 4 stay valid, so the message must name record 5, counted from 0.
        recs[5] = c.record;
        write(recs);
        EXPECT_FALSE(lotto.UpdateTblStorico()) << c.what;
        EXPECT_TRUE(log().contains(c.message)) << c.what << ":\n" << log().toStdString();
    }
    expectUntouched();
}

// Today's draws are stored, tomorrow's refuse the file.
TEST_F(Reload, ADrawDatedAfterTodayRefusesTheFile)
{
    // Holds the current time at the last minute of 03/01/2000 until the end of the test.
    const rt::FixedClock clock(QDateTime(QDate(2000, 1, 3), QTime(23, 59)));
    write(records(34)); // the last record is dated 04/01/2000
    EXPECT_FALSE(lotto.UpdateTblStorico());
    expectUntouched();
    EXPECT_TRUE(log().contains(QStringLiteral("the date '04/01/2000' of record 33 is after today")));

    // One record fewer ends the file with the eleventh wheel of 03/01/2000, which is today by the
    // fixed clock and therefore accepted: three dates of eleven rows.
    write(records(33));
    EXPECT_TRUE(lotto.UpdateTblStorico());
    EXPECT_EQ(rows(), 33);
    EXPECT_EQ(rows(QStringLiteral("WHERE dtEstr='2000-01-03'")), 11);
}

TEST_F(Reload, EmptyOrMissingFileOnlyStarts)
{
    // An empty file and a missing one in an existing folder both end the reload right after its
    // start: it returns false with no end signal and no log record.
    write(QByteArray());
    EXPECT_FALSE(lotto.UpdateTblStorico());
    EXPECT_EQ(events, QStringList{QStringLiteral("start")});
    lotto.setFileUpdate(db.folder() + QStringLiteral("/missing.txt"));
    EXPECT_FALSE(lotto.UpdateTblStorico());
    EXPECT_EQ(events, (QStringList{QStringLiteral("start"), QStringLiteral("start")}));
    expectUntouched();
    EXPECT_EQ(recordCount(log()), 0);
    // A file that cannot be read at all is a failure of the reload.
    lotto.setFileUpdate(db.folder() + QStringLiteral("/no/such/folder/x.txt"));
    EXPECT_FALSE(lotto.UpdateTblStorico());
    // Here the folder itself is missing, and the reload takes its failure path: the end signal is
    // sent and one record is logged.
    EXPECT_EQ(events.last(), QStringLiteral("end"));
    EXPECT_EQ(recordCount(log()), 1);
    expectUntouched();
}

TEST_F(Reload, AWheelCodeWithAnApostropheIsStoredWithIt)
{
    // The doubled apostrophe is SQL for a single one, so position 11 now has the code R'N. The
    // reload must find this code in the wheel table and store it without breaking its own
    // statement.
    ASSERT_TRUE(cn->Execute(Variant(QStringLiteral("UPDATE ruote SET ruotaAlias='R''N' WHERE enumeratore=11"))));
    lotto.setActiveConnection(cn); // reloads the wheel table
    write(QStringList{QStringLiteral("0#1#01/01/2000#R'N#1#2#3#4#5"), QStringLiteral("0#1#01/01/2000#BA#6#7#8#9#10")});
    ASSERT_TRUE(lotto.UpdateTblStorico());
    EXPECT_EQ(scalar(*cn, QStringLiteral("SELECT ruota FROM storico WHERE estr1=1")).toText(), QStringLiteral("R'N"));
    EXPECT_EQ(lotto.GetEstrazioneDaData(Variant(QStringLiteral("01/01/2000")))->GetNumeri(11), QStringLiteral("1,2,3,4,5"));
}

TEST_F(Reload, ALargeReloadMakesTheIndexesOfStoricoAgainBeforeItCommits)
{
    // Statistics as a full archive has them; they must outlive the reload.
    ASSERT_TRUE(cn->Execute(Variant(QStringLiteral("ANALYZE"))));
    // ANALYZE has to run first because it creates sqlite_stat1. The planted figures could not come
    // from the 77 rows of the fixture, so finding them later proves that the old statistics were
    // kept and not computed anew.
    ASSERT_TRUE(cn->Execute(Variant(QStringLiteral("INSERT OR REPLACE INTO sqlite_stat1 VALUES ('storico','ix_storico_estr1','75471 839')"))));
    const auto indexes = [&] {
        // Indexes that SQLite makes by itself for a constraint have no sql text and cannot be
        // dropped, so they are left out. Name and definition are compared together.
        return column(cn->rsGetSQL(QStringLiteral("SELECT name || ' ' || sql AS x FROM sqlite_master WHERE type='index' AND sql IS NOT NULL "
                                          "AND lower(tbl_name)='storico' ORDER BY name")),
                      QStringLiteral("x"));
    };
    const auto stats = [&] {
        return column(cn->rsGetSQL(QStringLiteral("SELECT idx || ' ' || stat AS x FROM sqlite_stat1 WHERE tbl='storico' ORDER BY idx")),
                      QStringLiteral("x"));
    };
    const QStringList before = indexes(), statsBefore = stats();
    ASSERT_GE(before.size(), 2);
    ASSERT_TRUE(statsBefore.contains(QStringLiteral("ix_storico_estr1 75471 839")));
    int dropped = 0;
    QObject ctx; // ends the connection with the locals it writes
    // Counts the DROP INDEX statements as they pass through the connection, the only sign from
    // outside that the indexes were set aside, since they are back when the reload returns.
    QObject::connect(cn.get(), &cConnectionDB::WillExecute, &ctx,
                     [&](QString& sql, int&, int&, int&, int&, void*, ado::Recordset*, ado::Connection*) {
                         dropped += sql.startsWith(QStringLiteral("DROP INDEX"));
                     });
    // `aside` tells whether the indexes are expected to be dropped: with 1100 records they are,
    // with 999 they are not, whatever the insert mode.
    const struct {
        short dbType;
        int records;
        bool aside;
    } cases[] = {{2, 1100, true}, {1, 1100, true}, {2, 999, false}, {1, 999, false}};
    for (const auto& c : cases) {
        dropped = 0;
        lotto.setDbType(c.dbType);
        write(records(c.records));
        ASSERT_TRUE(lotto.UpdateTblStorico()) << c.dbType << ' ' << c.records;
        EXPECT_EQ(dropped, c.aside ? before.size() : 0) << c.dbType << ' ' << c.records;
        EXPECT_EQ(rows(), c.records);
        EXPECT_EQ(indexes(), before);
        // SQLite deletes the statistics of an index when it drops the index, so a large reload has
        // to put these rows back itself.
        EXPECT_EQ(stats(), statsBefore);
        EXPECT_EQ(lotto.GetEstrazioneDaData(Variant(QDate(2000, 1, 2)))->GetNumeri(1), QStringLiteral("12,13,14,15,16"));
    }

    // A draw stored twice shows when its unique index is made: the reload undoes it all.
    for (short dbType : {short(1), short(2)}) {
        lotto.setDbType(dbType);
        QStringList recs = records(1100);
        recs[1099] = recs[0];
        write(recs);
        EXPECT_FALSE(lotto.UpdateTblStorico()) << dbType;
        // These are the 999 rows of the last successful reload above.
        EXPECT_EQ(rows(), 999);
        EXPECT_EQ(indexes(), before);
        EXPECT_EQ(stats(), statsBefore);
        EXPECT_FALSE(cn->activeConnection()->inTransaction());
    }
}

// A reload raises the archive's counter by one, small or large: its triggers are set aside
// meanwhile and made again before it commits, and then count single writes again. A reload that
// fails leaves the counter and its triggers as they were; a database without the counter reloads
// as before.
TEST_F(Reload, RaisesTheArchiveCounterOnceAndKeepsItsTriggers)
{
    // One trigger each for insert, update and delete; they are dropped by name at the end of the
    // test.
    ASSERT_EQ(triggers.size(), 3);
    ASSERT_GT(changes, 0);
    const struct {
        short dbType;
        int records;
    } reloads[] = {{2, 2500}, {1, 1100}, {2, 30}, {1, 3}};
    for (const auto& r : reloads) {
        const qint64 before = testsupport::archiveChanges(*cn);
        lotto.setDbType(r.dbType);
        write(records(r.records));
        ASSERT_TRUE(lotto.UpdateTblStorico()) << r.dbType << ' ' << r.records;
        EXPECT_EQ(rows(), r.records);
        // The step is one for 3 records as for 2500, so the triggers cannot have counted the rows
        // one by one.
        EXPECT_EQ(testsupport::archiveChanges(*cn), before + 1) << r.dbType << ' ' << r.records;
        EXPECT_EQ(testsupport::storicoTriggers(*cn), triggers);
    }
    // Fatal failures inside a helper do not stop the caller by themselves; this macro makes them
    // do so.
    ASSERT_NO_FATAL_FAILURE(testsupport::expectEachDrawWriteRaisesTheCounterByOne(*cn, QStringLiteral("2001-01-01")));

    // A draw stored twice, refused at its insert or when its unique index is made, and a commit
    // that another program's read holds back.
    const auto twice = [](int count) {
        // The last record becomes a copy of the first, so the same date and wheel occur twice.
        QStringList recs = records(count);
        recs.last() = recs.first();
        return recs;
    };
    const struct {
        const char* what;
        short dbType;
        QStringList recs;
        bool anotherReads;
    } failures[] = {
        {"a draw stored twice", 1, twice(30), false},
        {"a draw stored twice in a large reload", 2, twice(1100), false},
        {"a refused commit", 2, records(1100), true},
    };
    // Sets a known state of 500 rows which every failure below has to leave in place.
    write(records(500));
    ASSERT_TRUE(lotto.UpdateTblStorico());
    const qint64 before = testsupport::archiveChanges(*cn);
    for (const auto& f : failures) {
        lotto.setDbType(f.dbType);
        write(f.recs);
        // An optional, so that the read lock is taken in one case only and can be released before
        // the checks that follow.
        std::optional<testsupport::DbLock> reader;
        if (f.anotherReads) {
            ASSERT_TRUE(reader.emplace(db.path(), testsupport::DbLock::Kind::Read).held());
        }
        EXPECT_FALSE(lotto.UpdateTblStorico()) << f.what;
        reader.reset();
        EXPECT_EQ(rows(), 500) << f.what;
        EXPECT_EQ(testsupport::archiveChanges(*cn), before) << f.what;
        EXPECT_EQ(testsupport::storicoTriggers(*cn), triggers) << f.what;
        EXPECT_FALSE(cn->activeConnection()->inTransaction()) << f.what;
    }

    // From here on the database has no counter. The same reloads must still succeed, and must not
    // make the triggers or the table on their own.
    ASSERT_TRUE(cn->Execute(Variant(QStringLiteral("DROP TRIGGER archiveChangesOnInsert"))));
    ASSERT_TRUE(cn->Execute(Variant(QStringLiteral("DROP TRIGGER archiveChangesOnUpdate"))));
    ASSERT_TRUE(cn->Execute(Variant(QStringLiteral("DROP TRIGGER archiveChangesOnDelete"))));
    ASSERT_TRUE(cn->Execute(Variant(QStringLiteral("DROP TABLE archiveChanges"))));
    for (const auto& r : reloads) {
        lotto.setDbType(r.dbType);
        write(records(r.records));
        ASSERT_TRUE(lotto.UpdateTblStorico()) << "without the counter: " << r.dbType << ' ' << r.records;
        EXPECT_EQ(rows(), r.records);
        EXPECT_EQ(testsupport::storicoTriggers(*cn), QStringList());
        // The helper gives -1 when there is no counter to read.
        EXPECT_EQ(testsupport::archiveChanges(*cn), -1);
    }
}
