/*
 * Checks how cLotto keeps draws and saved searches: loading, saving and deleting the draw of a
 * date, stepping back to the nth previous draw, and storing searches under their keys. A draw
 * travels as a cEstrazione that is loaded, changed wheel by wheel and saved, and a save replaces
 * the rows of its date as one unit or changes nothing. The steps back share draw dates already
 * read between objects on one database, so any write, from this connection or another, or a
 * rollback must make them be read again. The tests compare the return value, the rows left in the
 * table and the number of log records.
 */
#include "LottoFixture.h"
#include "components/TessaroSql.h"
#include "runtime/Clock.h"

#include <QDate>
#include <functional>
#include <sqlite3.h>

using namespace lottotest;

namespace {
// The draw of 2020-01-09 as stored, with new numbers on FI.
cEstrazione drawOf(cLotto& lotto, const QString& date)
{
    const cEstrazionePtr e = lotto.GetEstrazioneDaData(Variant(date));
    // EXPECT and not ASSERT, since this function returns a value. A missing draw is reported and a
    // default one returned, so the null pointer is not followed.
    EXPECT_NE(e, nullptr);
    return e ? *e : cEstrazione();
}

// Puts five numbers on one wheel, at positions 2 to 6: the first goes to 2 and the fifth to 6. A
// short list leaves the rest as empty text, which is how the case of four numbers arises, and
// entries beyond the fifth are ignored. The stored row id of the wheel is kept.
void setWheel(cEstrazione& e, int wheel, const QStringList& numbers)
{
    for (int p = 0; p < 5; ++p)
        e.AddNumero(wheel, p + 2, p < numbers.size() ? numbers[p] : QString(), e.GetIdStorico(wheel));
}
} // namespace

struct Storage : F1 {};

TEST_F(Storage, LoadTheDrawOfADate)
{
    const cEstrazionePtr e = lotto.GetEstrazioneDaData(Variant(QStringLiteral("07/01/2020")));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->NumeroConcorso(), 2);
    EXPECT_EQ(e->GetNumeri(1), QStringLiteral("34,22,46,57,68"));
    EXPECT_EQ(e->GetNumeri(3), QStringLiteral("22,48,12,59,34"));
    EXPECT_EQ(e->GetNumero(3, 3), QStringLiteral("12"));
    // Rows are numbered by date and then by wheel, 11 to a date. This is the third date, so its
    // wheels have ids 23 to 33 and wheel w has 22 + w.
    EXPECT_EQ(e->GetIdStorico(1), 23);
    EXPECT_EQ(e->GetIdStorico(3), 25);
    EXPECT_EQ(e->GetIdStorico(11), 33);
    // The draw keeps the date in the form it was asked with, text or date value.
    EXPECT_EQ(e->DataEstrazione(), Variant(QStringLiteral("07/01/2020")));
    EXPECT_EQ(lotto.GetEstrazioneDaData(Variant(QDate(2020, 1, 7)))->DataEstrazione(), Variant(QDate(2020, 1, 7)));

    // A date without a draw and a text that is no date both give null and no log record. The
    // broken rows below also give null but log one record each, so only the log tells the two
    // apart.
    EXPECT_EQ(lotto.GetEstrazioneDaData(Variant(QStringLiteral("08/01/2020"))), nullptr);
    EXPECT_EQ(lotto.GetEstrazioneDaData(Variant(QStringLiteral("x"))), nullptr);
    EXPECT_EQ(recordCount(log()), 0);

    // A stored wheel that the wheel table lacks, or a contest number beyond 16 bits, is a failure.
    ASSERT_TRUE(cn->Execute(Variant(QStringLiteral("UPDATE storico SET ruota='XX' WHERE id=25"))));
    EXPECT_EQ(lotto.GetEstrazioneDaData(Variant(QStringLiteral("07/01/2020"))), nullptr);
    ASSERT_TRUE(cn->Execute(Variant(QStringLiteral("UPDATE storico SET concorsoNumero=40000 WHERE dtEstr='2020-01-09'"))));
    EXPECT_EQ(lotto.GetEstrazioneDaData(Variant(QStringLiteral("09/01/2020"))), nullptr);
    EXPECT_EQ(recordCount(log()), 2);
    EXPECT_TRUE(log().contains(QStringLiteral("- Procedura: cLotto.GetEstrazioneDaData()\r\n")));
}

TEST_F(Storage, ArchiveDatesAndTheNthPreviousDraw)
{
    EXPECT_EQ(lotto.GetMaxDateStorico(), Variant(QStringLiteral("02/01/2021")));
    EXPECT_EQ(lotto.GetMinDateStorico(), Variant(QStringLiteral("31/12/2019")));

    const struct {
        int n;
        Variant at;
        Variant expected;
    } cases[] = {
        {1, QStringLiteral("11/01/2020"), QDate(2020, 1, 11)},
        {2, QStringLiteral("11/01/2020"), QDate(2020, 1, 9)},
        {1, QStringLiteral("10/01/2020"), QDate(2020, 1, 9)},
        {5, QStringLiteral("11/01/2020"), QDate(2019, 12, 31)},
        {1, QDate(2030, 1, 1), QDate(2021, 1, 2)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lotto.GetDataEstrazioneDaConta(c.n, c.at), c.expected) << c.n << " " << c.at.toText().toStdString();
    // Stepping back overwrites the totals of an earlier search on the same object. Seven is the
    // number of draws up to the last date asked, 2030.
    EXPECT_EQ(lotto.ContaSortiteTrovate(), 7) << "the walk is a search of this object";
    EXPECT_EQ(recordCount(log()), 0);
    {
        // Fixes today at 5 January 2021 within this block, so the calls without a date do not
        // depend on the day they run.
        rt::FixedClock clock(QDateTime(QDate(2021, 1, 5), QTime(9, 0)));
        EXPECT_EQ(lotto.GetDataEstrazioneDaConta(1), Variant(QDate(2021, 1, 2))) << "today when no date is given";
        EXPECT_EQ(lotto.GetDataEstrazioneDaConta(2), Variant(QDate(2020, 1, 14)));
    }
    // Only five draws lie on or before 11 January 2020, so a sixth step fails, as does a count of
    // 0. Each returns the empty value and logs one record.
    EXPECT_TRUE(lotto.GetDataEstrazioneDaConta(6, QStringLiteral("11/01/2020")).isEmpty());
    EXPECT_TRUE(lotto.GetDataEstrazioneDaConta(0, QStringLiteral("11/01/2020")).isEmpty());
    EXPECT_EQ(recordCount(log()), 2);
    EXPECT_TRUE(log().contains(QStringLiteral("- Procedura: cLotto.GetDataEstrazioneDaConta()\r\n")));

    ASSERT_TRUE(cn->Execute(Variant(QStringLiteral("DELETE FROM storico"))));
    EXPECT_EQ(lotto.GetMaxDateStorico(), Variant(QString())) << "empty text, not the empty value";
    EXPECT_EQ(lotto.GetMinDateStorico(), Variant(QString()));
    cLotto unconnected;
    EXPECT_TRUE(unconnected.GetMaxDateStorico().isEmpty());
    EXPECT_TRUE(log().contains(QStringLiteral("- Procedura: cLotto.GetMaxDateStorico()\r\n")));
}

TEST_F(Storage, TheNthPreviousDrawReadsTheDrawDatesOnceWhileTheArchiveStaysAsItWas)
{
    SqlCapture sql(*cn);
    // Counts the captured statements that read the draw dates, which is how a reuse is told from a
    // new read.
    const auto dateReads = [&] { return int(sql.statements.filter(QStringLiteral("SELECT DISTINCT")).size()); };
    const Variant at(QStringLiteral("11/01/2020"));
    EXPECT_EQ(lotto.GetDataEstrazioneDaConta(2, at), Variant(QDate(2020, 1, 9)));
    EXPECT_EQ(dateReads(), 1);
    // Another object on the same database: the same search state, no new read.
    cLotto other;
    other.setActiveConnection(cn);
    EXPECT_EQ(other.GetDataEstrazioneDaConta(5, at), Variant(QDate(2019, 12, 31)));
    EXPECT_EQ(other.ContaSortiteTrovate(), 5);
    EXPECT_TRUE(other.GetDataEstrazioneDaConta(6, at).isEmpty());
    EXPECT_EQ(dateReads(), 1);

    // A write through this connection, then one through another connection.
    ASSERT_TRUE(lotto.DelEstrazione(Variant(QStringLiteral("09/01/2020"))));
    EXPECT_EQ(lotto.GetDataEstrazioneDaConta(2, at), Variant(QDate(2020, 1, 7)));
    EXPECT_EQ(lotto.ContaSortiteTrovate(), 4);
    EXPECT_EQ(dateReads(), 2);
    // Writes through the SQLite library directly, so no code of the first connection takes part in
    // the change. Its next read still has to find the draw of 10 January.
    sqlite3* second = nullptr;
    ASSERT_EQ(sqlite3_open(db.path().toUtf8().constData(), &second), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(second,
                           "INSERT INTO storico (concorsoNumero,dtEstr,ruota,estr1,estr2,estr3,estr4,estr5) "
                           "VALUES (9,'2020-01-10','BA',1,2,3,4,5)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(second);
    EXPECT_EQ(lotto.GetDataEstrazioneDaConta(2, at), Variant(QDate(2020, 1, 10)));
    EXPECT_EQ(dateReads(), 3);

    // A date stored in another form compares as text in the statement: beyond the end date.
    ASSERT_TRUE(cn->Execute(Variant(QStringLiteral("UPDATE storico SET dtEstr='2020-1-11' WHERE dtEstr='2020-01-11'"))));
    EXPECT_EQ(lotto.GetDataEstrazioneDaConta(1, at), Variant(QDate(2020, 1, 10)));
    EXPECT_EQ(lotto.ContaSortiteTrovate(), 4);
    EXPECT_EQ(recordCount(log()), 1) << "only the draw beyond the archive";
}

// A draw written in a transaction and read there is forgotten when the transaction is rolled
// back, by ROLLBACK or by a statement whose failure rolls it back.
TEST_F(Storage, TheNthPreviousDrawForgetsADrawRolledBack)
{
    const Variant at(QDate(2030, 1, 1));
    const QString addDraw = QStringLiteral("INSERT INTO storico (concorsoNumero,dtEstr,ruota,estr1,estr2,estr3,estr4,estr5) "
                                           "VALUES (1,'2021-01-05','BA',1,2,3,4,5)");
    const struct {
        const char* how;
        std::function<void()> rollBack;
    } cases[] = {
        {"ROLLBACK", [&] { cn->rollbackTransaction(); }},
        {"a failing statement",
         [&] { EXPECT_FALSE(cn->Execute(QString(addDraw).replace(QStringLiteral("INSERT INTO"), QStringLiteral("INSERT OR ROLLBACK INTO")))); }},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(cn->beginTransaction()) << c.how;
        ASSERT_TRUE(cn->Execute(addDraw)) << c.how;
        // Reading inside the transaction is what makes the uncommitted draw known: eight dates
        // instead of seven. Without this step there would be nothing to forget.
        EXPECT_EQ(lotto.GetDataEstrazioneDaConta(1, at), Variant(QDate(2021, 1, 5))) << c.how;
        EXPECT_EQ(lotto.ContaSortiteTrovate(), 8) << c.how;
        c.rollBack();
        ASSERT_FALSE(cn->activeConnection()->inTransaction()) << c.how;
        EXPECT_EQ(rows(QStringLiteral("WHERE dtEstr='2021-01-05'")), 0) << c.how;
        EXPECT_EQ(lotto.GetDataEstrazioneDaConta(1, at), Variant(QDate(2021, 1, 2))) << c.how;
        EXPECT_EQ(lotto.ContaSortiteTrovate(), 7) << c.how;
    }
    EXPECT_EQ(recordCount(log()), 0);
}

TEST_F(Storage, SaveReplacesTheElevenRowsOfADate)
{
    cEstrazione e = drawOf(lotto, QStringLiteral("09/01/2020"));
    setWheel(e, 3, QStringLiteral("1,2,3,4,5").split(u','));
    e.setDataEstrazione(QStringLiteral("09/01/2020"));
    ASSERT_TRUE(lotto.SalvaEstrazione(e));
    EXPECT_EQ(rows(), 77);
    // The total stays at 77 because 11 rows go and 11 come. The new ids show that rows are deleted
    // and inserted, not updated, so a row id must not be kept across a save.
    EXPECT_EQ(rows(QStringLiteral("WHERE dtEstr='2020-01-09' AND id>77")), 11) << "new row ids";
    const cEstrazionePtr back = lotto.GetEstrazioneDaData(Variant(QStringLiteral("09/01/2020")));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetNumeri(3), QStringLiteral("1,2,3,4,5"));
    EXPECT_EQ(back->GetNumeri(1), QStringLiteral("23,46,57,68,79"));
    EXPECT_EQ(back->NumeroConcorso(), 3);

    // A new date adds 11 rows; five 0s stay accepted as "no draw" on a wheel.
    e.setDataEstrazione(QDate(2020, 1, 16));
    e.setNumeroConcorso(6);
    setWheel(e, 11, QStringLiteral("0,0,0,0,0").split(u','));
    ASSERT_TRUE(lotto.SalvaEstrazione(e));
    EXPECT_EQ(rows(), 88);
    EXPECT_EQ(lotto.GetEstrazioneDaData(Variant(QStringLiteral("16/01/2020")))->GetNumeri(11), QStringLiteral("0,0,0,0,0"));
    EXPECT_EQ(scalar(*cn, QStringLiteral("SELECT concorsoNumero FROM storico WHERE dtEstr='2020-01-16' AND ruota='RN'")).toInt(), 6);
    EXPECT_EQ(recordCount(log()), 0);
}

TEST_F(Storage, SaveRefusesBadDrawsAndWritesNothing)
{
    const cEstrazione good = drawOf(lotto, QStringLiteral("09/01/2020"));
    // Created after the good draw is loaded, so that its reading is not captured and the list can
    // be expected to stay empty.
    SqlCapture sql(*cn);
    // Wheel 0 means that the stored numbers are left alone and only the date is bad. In the other
    // cases the date is good and a single wheel is bad, which is enough to refuse all eleven.
    const struct {
        const char* what;
        Variant date;
        int wheel;
        QString numbers;
    } cases[] = {
        {"an empty date", QStringLiteral(""), 0, {}},
        {"a date that is no date", QStringLiteral("31/02/2020"), 0, {}},
        {"no date at all", Variant(), 0, {}},
        {"four numbers on TO", QStringLiteral("09/01/2020"), 9, QStringLiteral("1,2,3,4")},
        {"a 91", QStringLiteral("09/01/2020"), 2, QStringLiteral("1,2,3,4,91")},
        {"a repeat", QStringLiteral("09/01/2020"), 2, QStringLiteral("1,2,3,4,1")},
        {"a letter", QStringLiteral("09/01/2020"), 2, QStringLiteral("1,2,3,4,x")},
        {"SQL in a number", QStringLiteral("09/01/2020"), 2, QStringLiteral("1,2,3,4,5);DELETE FROM storico;--")},
        {"a 0 among numbers", QStringLiteral("09/01/2020"), 2, QStringLiteral("0,2,3,4,5")},
        {"a negative number", QStringLiteral("09/01/2020"), 2, QStringLiteral("-1,2,3,4,5")},
    };
    int records = 0;
    for (const auto& c : cases) {
        cEstrazione e = good;
        e.setDataEstrazione(c.date);
        if (c.wheel)
            setWheel(e, c.wheel, c.numbers.split(u','));
        EXPECT_FALSE(lotto.SalvaEstrazione(e)) << c.what;
        // Unlike an unknown date on loading, each refused save is logged exactly once.
        EXPECT_EQ(recordCount(log()), ++records) << c.what;
    }
    EXPECT_TRUE(sql.statements.isEmpty()) << "nothing runs before the draw is checked";
    EXPECT_TRUE(log().contains(QStringLiteral("- Procedura: cLotto.SalvaEstrazione()\r\n")));

    // Without a wheel table the rows would carry no wheel code.
    tessaro::resetWheelTable();
    EXPECT_FALSE(lotto.SalvaEstrazione(good));
    EXPECT_EQ(recordCount(log()), ++records);
    EXPECT_TRUE(sql.statements.isEmpty());
    EXPECT_EQ(rows(), 77);
    // Ids 34 to 44 are the original ones. A count of rows alone would not show a draw that had
    // been deleted and written again.
    EXPECT_EQ(rows(QStringLiteral("WHERE dtEstr='2020-01-09' AND id BETWEEN 34 AND 44")), 11);
}

TEST(StorageFailures, RefusedInsertAndFailedCommitLeaveTheDrawAsItWas)
{
    // The database refuses the row of TO: the delete and the first eight inserts are undone.
    testsupport::FixtureDb db{testsupport::fixtureSql(QStringLiteral("f1.sql"))};
    // Held by pointer so that the refusal can be lifted halfway through. It is set on TO, the
    // ninth wheel, to make the failure come after part of the work is done.
    auto refuse = std::make_unique<testsupport::RefuseStatements>(db.path(), QStringLiteral("INSERT"), QStringLiteral("storico"),
                                                                  QStringLiteral("NEW.ruota='TO'"));
    ASSERT_TRUE(refuse->armed());
    auto cn = db.open();
    cLotto lotto;
    lotto.setActiveConnection(cn);
    cEstrazione e = *lotto.GetEstrazioneDaData(Variant(QStringLiteral("09/01/2020")));
    setWheel(e, 1, QStringLiteral("1,2,3,4,5").split(u','));
    EXPECT_FALSE(lotto.SalvaEstrazione(e));
    EXPECT_EQ(recordCount(db.log(kLibLog)), 1);
    EXPECT_EQ(scalar(*cn, QStringLiteral("SELECT count(*) FROM storico WHERE dtEstr='2020-01-09' AND id BETWEEN 34 AND 44")).toInt(), 11);
    EXPECT_EQ(scalar(*cn, QStringLiteral("SELECT count(*) FROM storico")).toInt(), 77);
    EXPECT_EQ(lotto.GetEstrazioneDaData(Variant(QStringLiteral("09/01/2020")))->GetNumeri(1), QStringLiteral("23,46,57,68,79"));
    // A failed save has to end its transaction, or the next save on this connection would start
    // inside it.
    EXPECT_FALSE(cn->activeConnection()->inTransaction());

    // Another connection holds a read lock: the commit fails and the draw stays as it was.
    refuse.reset();
    {
        // SQLite needs the file to itself to commit in this mode, so a reader lets the delete and
        // the inserts run and stops only the last step. This checks a later point of failure than
        // the refused row.
        testsupport::DbLock reader(db.path(), testsupport::DbLock::Kind::Read);
        ASSERT_TRUE(reader.held());
        EXPECT_FALSE(lotto.SalvaEstrazione(e));
    }
    EXPECT_EQ(recordCount(db.log(kLibLog)), 2);
    EXPECT_FALSE(cn->activeConnection()->inTransaction());
    EXPECT_EQ(scalar(*cn, QStringLiteral("SELECT count(*) FROM storico WHERE dtEstr='2020-01-09' AND id BETWEEN 34 AND 44")).toInt(), 11);
    // The same object is saved a third time: failed attempts leave both the draw and the
    // connection fit for a retry.
    EXPECT_TRUE(lotto.SalvaEstrazione(e)) << "once the lock is gone the same draw saves";
}

TEST_F(Storage, DeleteTheDrawOfADate)
{
    EXPECT_TRUE(lotto.DelEstrazione(Variant(QStringLiteral("09/01/2020"))));
    EXPECT_EQ(rows(), 66);
    // Deleting where there is no draw, or with a text that is no date, succeeds and removes
    // nothing. True therefore means that no draw of that date remains, not that one was there.
    EXPECT_TRUE(lotto.DelEstrazione(Variant(QStringLiteral("08/01/2020"))));
    EXPECT_TRUE(lotto.DelEstrazione(Variant(QStringLiteral("x"))));
    EXPECT_EQ(rows(), 66);
    EXPECT_TRUE(lotto.DelEstrazione(Variant(QDate(2021, 1, 2))));
    EXPECT_EQ(rows(), 55);
    EXPECT_EQ(recordCount(log()), 0);
}

TEST_F(Storage, SavedSearchesKeyedOnce)
{
    const auto ids = [&] { return column(lotto.GetRicerchePersonalizzate(), QStringLiteral("idRicerca")).join(u','); };
    QString desc = QStringLiteral("l'ambo");
    // Key 0 asks for a new search. The quote in this name and the backslash in the next must come
    // back unchanged.
    ASSERT_TRUE(lotto.SaveRicerchePersonalizzate(0, desc, QStringLiteral("12,34"), 2, QStringLiteral("1,3"),
                                                 QStringLiteral("01/02/2020"), QStringLiteral("01/01/2020"), QString()));
    EXPECT_EQ(desc, QStringLiteral("l'ambo")) << "the caller's text is not rewritten";
    ASSERT_TRUE(lotto.SaveRicerchePersonalizzate(0, QStringLiteral("C:\\x"), QStringLiteral("5"), 1, QStringLiteral("2"),
                                                 QDate(2020, 3, 1), QDate(2019, 1, 1), QDate(2020, 2, 29)));
    EXPECT_EQ(ids(), QStringLiteral("2,1")) << "newest save first";

    auto rs = lotto.GetRicerchePersonalizzate(1);
    ASSERT_NE(rs, nullptr);
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->value(QStringLiteral("descRicerca")).toText(), QStringLiteral("l'ambo"));
    EXPECT_EQ(rs->value(QStringLiteral("numeri")).toText(), QStringLiteral("12,34"));
    EXPECT_EQ(rs->value(QStringLiteral("combinazione")).toInt(), 2);
    EXPECT_EQ(rs->value(QStringLiteral("ruote")).toText(), QStringLiteral("1,3"));
    // The text 01/02/2020 is read day first, as 1 February. Dates given as text and as date values
    // are stored alike.
    EXPECT_EQ(rs->value(QStringLiteral("dtSave")), Variant(QDate(2020, 2, 1)));
    EXPECT_EQ(rs->value(QStringLiteral("dtDa")), Variant(QDate(2020, 1, 1)));
    EXPECT_TRUE(rs->value(QStringLiteral("dtA")).isNull()) << "an empty date text is stored as NULL";
    rs = lotto.GetRicerchePersonalizzate(2);
    EXPECT_EQ(rs->value(QStringLiteral("descRicerca")).toText(), QStringLiteral("C:\\x"));
    rs = lotto.GetRicerchePersonalizzate(99);
    ASSERT_NE(rs, nullptr) << "an empty recordset, not none";
    EXPECT_EQ(rs->RecordCount(), 0);

    // A deleted key, even the largest, is not given again.
    EXPECT_TRUE(lotto.DeleteRicerchePersonalizzate(2));
    // Deleting the same key twice succeeds both times.
    EXPECT_TRUE(lotto.DeleteRicerchePersonalizzate(2));
    qint32 stored = 0;
    ASSERT_TRUE(lotto.SaveRicerchePersonalizzate(0, QStringLiteral("again"), QString(), 1, QString(), QString(), QString(),
                                                 QString(), &stored));
    // Keys 1 and 2 have been given and 2 was the largest, so taking the largest stored key plus
    // one would hand out 2 again. A caller still holding the old key would then open another
    // search.
    EXPECT_EQ(stored, 3) << "the new key is handed back";
    EXPECT_EQ(column(lotto.GetRicerchePersonalizzate(3), QStringLiteral("descRicerca")), QStringList{QStringLiteral("again")});
    EXPECT_EQ(lotto.GetRicerchePersonalizzate(2)->RecordCount(), 0);

    // Updating overwrites every column; a key that no row has changes nothing and fails.
    EXPECT_TRUE(lotto.SaveRicerchePersonalizzate(1, QStringLiteral("d'altro"), QStringLiteral("7"), 1, QStringLiteral("11"),
                                                 QStringLiteral("05/05/2020"), QString(), QStringLiteral("06/05/2020"), &stored));
    EXPECT_EQ(stored, 1);
    rs = lotto.GetRicerchePersonalizzate(1);
    EXPECT_EQ(rs->value(QStringLiteral("descRicerca")).toText(), QStringLiteral("d'altro"));
    EXPECT_TRUE(rs->value(QStringLiteral("dtDa")).isNull());
    EXPECT_EQ(rs->value(QStringLiteral("dtA")), Variant(QDate(2020, 5, 6)));
    EXPECT_EQ(recordCount(log()), 0);
    EXPECT_FALSE(lotto.SaveRicerchePersonalizzate(9, QStringLiteral("none"), QString(), 1, QString(), QString(), QString(),
                                                  QString(), &stored));
    // The variable still holds 1 from the update before, so the return value has to be checked
    // before the key is used.
    EXPECT_EQ(stored, 1) << "a store that failed hands back nothing";
    // Keys 1 and 3 remain; the failed update has not turned into an insert.
    EXPECT_EQ(scalar(*cn, QStringLiteral("SELECT count(*) FROM tRicerche")).toInt(), 2);
    EXPECT_EQ(recordCount(log()), 1);
    EXPECT_TRUE(log().contains(QStringLiteral("the saved search 9 is no longer stored")));
}

TEST_F(Storage, ASavedSearchNameHoldingANulIsRefused)
{
    using namespace std::chrono_literals;
    // The NUL is joined in as a character of its own, so the name has six characters and text
    // follows the NUL.
    const QString name = QStringLiteral("ambo") + QChar(u'\0') + QStringLiteral("x");
    ASSERT_TRUE(lotto.SaveRicerchePersonalizzate(0, QStringLiteral("first"), QStringLiteral("12"), 1, QStringLiteral("1"), QString(), QString(), QString()));
    for (const int id : {0, 1}) { // a new search and an update
        SCOPED_TRACE(id);
        // The time limit makes a save that never returns fail here instead of hanging the run. The
        // save itself has to answer false.
        EXPECT_FALSE(testsupport::endsWithin<bool>(1000ms, "saving a search named with a NUL", [&] {
            return lotto.SaveRicerchePersonalizzate(id, name, QStringLiteral("12"), 1, QStringLiteral("1"), QString(), QString(), QString());
        }));
    }
    EXPECT_EQ(column(lotto.GetRicerchePersonalizzate(), QStringLiteral("descRicerca")), QStringList{QStringLiteral("first")});
    // This failure is reported in the log of the connector, not in the one the other tests read.
    // Two records, one for the insert and one for the update.
    const QString log = db.log(QStringLiteral("ErrConnector.log"));
    EXPECT_EQ(recordCount(log), 2);
    EXPECT_EQ(log.count(QStringLiteral("NUL character")), 2);
}
