/*
 * Checks the SQL and date text helpers by running tables of inputs against exact expected texts,
 * then the wheel lookups and the wheel lists built from them. The text helpers need no database.
 * The wheel tests first connect a small fixture database, then call PreloadRuoteAlias, which fills
 * a table from number to alias and an index from alias to number; FormatRuoteToSql depends on that
 * load. Both lookups and the connection are shared program state, so a test that loads more than
 * once has to reset them between cases. The count of message boxes tells a silent result from a
 * reported one.
 */
#include "CoreTestSupport.h"
#include "components/TessaroSql.h"

using namespace coretest;

namespace {

class SqlHelpers : public CoreTest {};

TEST_F(SqlHelpers, SapexDoublesApostrophesOnly)
{
    // Each apostrophe is doubled, even one that is already part of a pair: a''b holds two and
    // comes back with four. Escaping the same text twice therefore changes it again, so a value
    // must pass through SAPEX once. Backslashes and blanks stay as they are.
    struct Case {
        QString in, out;
    } cases[] = {
        {QStringLiteral("l'estrazione"), QStringLiteral("l''estrazione")},
        {QStringLiteral("C:\\dati"), QStringLiteral("C:\\dati")},
        {QStringLiteral("'"), QStringLiteral("''")},
        {QStringLiteral("a''b"), QStringLiteral("a''''b")},
        {QStringLiteral("   "), QStringLiteral("   ")},
        {QString(), QString()},
        {QStringLiteral("x' OR '1'='1"), QStringLiteral("x'' OR ''1''=''1")},
    };
    for (const Case& c : cases) {
        // The copy is taken before the calls, so a SAPEX that altered its argument in place would
        // show up in the comparison below.
        const QString original = c.in;
        EXPECT_EQ(mDB::SAPEX(c.in), c.out) << c.in.toStdString();
        EXPECT_EQ(c.in, original);
        EXPECT_EQ(mDB::SAPEX(Variant(c.in)).toText(), c.out);
    }
    // The Variant form escapes text but must keep other kinds intact: null stays null instead of
    // becoming empty text, and 42 stays a number.
    EXPECT_TRUE(mDB::SAPEX(Variant::null()).isNull());
    EXPECT_EQ(mDB::SAPEX(Variant(42)), Variant(42));
}

TEST_F(SqlHelpers, SqlAndSqlOr)
{
    // An empty side drops the operator too, so a filter can be built up from an empty text without
    // a leading AND or OR. Two empty sides give an empty text, not a lone operator.
    struct Case {
        QString a, b, andOut, orOut;
    } cases[] = {
        {QString(), QStringLiteral("a=1"), QStringLiteral("a=1"), QStringLiteral("a=1")},
        {QStringLiteral("a=1"), QString(), QStringLiteral("a=1"), QStringLiteral("a=1")},
        {QStringLiteral("a=1"), QStringLiteral("b=2"), QStringLiteral("a=1 AND b=2"), QStringLiteral("a=1 OR b=2")},
        {QString(), QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mDB::SqlAnd(c.a, c.b), c.andOut);
        EXPECT_EQ(mDB::SqlOr(c.a, c.b), c.orOut);
    }
}

TEST_F(SqlHelpers, SqlDateTime)
{
    const QDate d(2026, 12, 13);
    // The quotes belong to the result, while NULL comes back bare, so the text goes into a
    // statement as it is. A QDateTime given as the date adds only its day: 07:05:09 is dropped
    // unless it is passed as the time. An impossible day such as 31/02/2026 gives NULL and does
    // not roll over into March.
    struct Case {
        Variant date, time;
        QString out;
    } cases[] = {
        {Variant(d), Variant(), QStringLiteral("'2026-12-13'")},
        {Variant(d), Variant(QStringLiteral("07:05:09")), QStringLiteral("'2026-12-13 07:05:09'")},
        {Variant(d), Variant(QStringLiteral("07.05.09")), QStringLiteral("'2026-12-13 07:05:09'")},
        {Variant(QStringLiteral("13/12/2026")), Variant(), QStringLiteral("'2026-12-13'")},
        {Variant(QStringLiteral("2026-12-13")), Variant::null(), QStringLiteral("'2026-12-13'")},
        {Variant(QDateTime(d, QTime(7, 5, 9))), Variant(), QStringLiteral("'2026-12-13'")},
        {Variant(), Variant(QStringLiteral("07:05:09")), QStringLiteral("'07:05:09'")},
        {Variant(), Variant(), QStringLiteral("NULL")},
        {Variant(QStringLiteral("abc")), Variant(QStringLiteral("xyz")), QStringLiteral("NULL")},
        {Variant::null(), Variant::null(), QStringLiteral("NULL")},
        {Variant(QStringLiteral("31/02/2026")), Variant(), QStringLiteral("NULL")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mFunctions::sqlDateTime(c.date, c.time), c.out) << c.out.toStdString();
    // Unreadable input such as abc is reported through the NULL text alone; no box may appear.
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(SqlHelpers, DtRead)
{
    const QDate d(2026, 12, 13);
    // Two blanks separate date and time, and the time uses dots, padded to two digits: 7:05
    // becomes 07.05. The default text appears when date and time are both null, and a default of
    // blanks comes out empty.
    struct Case {
        Variant date, time;
        QString def;
        bool seconds;
        QString out;
    } cases[] = {
        {Variant(d), Variant::null(), {}, false, QStringLiteral("13/12/2026")},
        {Variant(d), Variant(), {}, false, QStringLiteral("13/12/2026")},
        {Variant(d), Variant(QStringLiteral("07:05:09")), {}, false, QStringLiteral("13/12/2026  07.05")},
        {Variant(d), Variant(QStringLiteral("07:05:09")), {}, true, QStringLiteral("13/12/2026  07.05.09")},
        {Variant::null(), Variant(QStringLiteral("7:05")), {}, false, QStringLiteral("07.05")},
        {Variant(QStringLiteral("2026-12-13")), Variant::null(), {}, false, QStringLiteral("13/12/2026")},
        {Variant::null(), Variant::null(), QStringLiteral("n/d"), false, QStringLiteral("n/d")},
        {Variant::null(), Variant::null(), QStringLiteral("   "), false, QString()},
        {Variant::null(), Variant::null(), {}, false, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mFunctions::DT_READ(c.date, c.time, c.def, c.seconds), c.out) << c.out.toStdString();
}

// The program and the library quote and date values alike (one copy below both).
TEST_F(SqlHelpers, TheLibrarysCopiesGiveTheSameTexts)
{
    const QDate d(2026, 12, 13);
    for (const QString& text : {QStringLiteral("l'ambo"), QStringLiteral("C:\\dati"), QStringLiteral("  "), QString()})
        EXPECT_EQ(tessaro::SAPEX(text), mDB::SAPEX(text)) << text.toStdString();
    const struct {
        Variant date, time;
    } cases[] = {
        {Variant(d), Variant()},
        {Variant(d), Variant(d)},
        {Variant(d), Variant(QStringLiteral("13/12/2026 07:05"))},
        {Variant(QDateTime(d, QTime(7, 5, 9))), Variant(QDateTime(d, QTime(7, 5, 9)))},
        {Variant(QStringLiteral("non una data")), Variant(QStringLiteral("07.05.09"))},
        {Variant::null(), Variant(QStringLiteral("7:05"))},
        {Variant(), Variant::null()},
    };
    for (const auto& c : cases) {
        const std::string what = c.date.toText().toStdString() + " / " + c.time.toText().toStdString();
        EXPECT_EQ(tessaro::sqlDateTime(c.date, c.time), mFunctions::sqlDateTime(c.date, c.time)) << what;
        // Both settings are compared, since the seconds flag changes the text: 07.05 against
        // 07.05.09.
        for (const bool seconds : {false, true})
            EXPECT_EQ(tessaro::DT_READ(c.date, c.time, QStringLiteral("n/d"), seconds),
                      mFunctions::DT_READ(c.date, c.time, QStringLiteral("n/d"), seconds))
                << what;
    }
    // Comparing the two copies would also pass if both gave the same wrong text, so these checks
    // pin actual values.
    EXPECT_EQ(mFunctions::sqlDateTime(Variant(d), Variant(d)), QStringLiteral("'2026-12-13 00:00:00'")) << "a date as time is midnight";
    // DT_READ hands an unreadable date back as it was written, unlike sqlDateTime, which turns one
    // into NULL.
    EXPECT_EQ(tessaro::DT_READ(Variant(QStringLiteral("non una data")), Variant::null(), QString(), false),
              QStringLiteral("non una data"));
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(SqlHelpers, PreloadRuoteAliasFillsBothLookups)
{
    testsupport::FixtureDb db;
    useDb(db);
    EXPECT_FALSE(mPrecarica::gRuoteIndexExists());
    ASSERT_TRUE(mPrecarica::PreloadRuoteAlias());
    // The alias table is read from 1 and this list from 0, hence n - 1: wheel 8 is expected[7],
    // RM, which matches the index entry from RM to 8 below.
    const QStringList expected = QStringLiteral("BA CA FI GE MI NA PA RM TO VE RN").split(u' ');
    for (int n = 1; n <= 11; ++n)
        EXPECT_EQ(mPrecarica::gRuoteAlias()[n], expected[n - 1]);
    EXPECT_TRUE(mPrecarica::gRuoteAlias()[12].isEmpty());
    // Keys compare without regard to case.
    struct Key {
        QString alias, number;
    } keys[] = {{QStringLiteral("RM"), QStringLiteral("8")}, {QStringLiteral("rm"), QStringLiteral("8")},
                {QStringLiteral("Rn"), QStringLiteral("11")}, {QStringLiteral("ba"), QStringLiteral("1")}};
    for (const Key& k : keys)
        EXPECT_EQ(mPrecarica::gRuoteIndex(k.alias), k.number);
    // An unknown alias throws instead of giving an empty number, so callers must be ready for
    // RtError.
    EXPECT_THROW(mPrecarica::gRuoteIndex(QStringLiteral("XX")), RtError);
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(SqlHelpers, PreloadOfAnEmptyWheelTable)
{
    testsupport::FixtureDb db("DELETE FROM ruote;");
    useDb(db);
    // An empty table counts as a successful load, yet the index still does not exist afterwards.
    // The return value alone does not say that wheels are available.
    EXPECT_TRUE(mPrecarica::PreloadRuoteAlias());
    EXPECT_FALSE(mPrecarica::gRuoteIndexExists());
    for (int n = 1; n <= 12; ++n)
        EXPECT_TRUE(mPrecarica::gRuoteAlias()[n].isEmpty());
}

TEST_F(SqlHelpers, PreloadStopsAtABadRowKeepingTheRowsBefore)
{
    // The first row has a number beyond slot 12, the last one these tests read. The second has a
    // free number, but its alias rm equals the RM already loaded, because keys ignore case.
    struct Case {
        std::string sql;
        QString desc;
    } cases[] = {
        {"INSERT INTO ruote VALUES (13, 4096, 'XX', 'Extra', 0, 13);", QStringLiteral("Errore N.: 9")},
        {"INSERT INTO ruote VALUES (12, 2048, 'rm', 'Doppia', 0, 12);", QStringLiteral("Errore N.: 457")},
    };
    for (const Case& c : cases) {
        // The lookups outlive each pass; without this reset the second case would start with the
        // rows of the first.
        mPrecarica::resetWheelTable();
        boxes.shown.clear();
        testsupport::FixtureDb db(c.sql);
        useDb(db);
        EXPECT_FALSE(mPrecarica::PreloadRuoteAlias());
        // Loading is not undone on failure: the wheels read before the bad row remain in both
        // lookups although the call returned false.
        EXPECT_EQ(mPrecarica::gRuoteAlias()[11], QStringLiteral("RN"));
        EXPECT_EQ(mPrecarica::gRuoteIndex(QStringLiteral("VE")), QStringLiteral("10"));
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_TRUE(boxes.text(0).contains(QStringLiteral("- Procedura: mPrecarica.PreloadRuoteAlias()")));
        EXPECT_TRUE(boxes.text(0).endsWith(c.desc)) << boxes.text(0).toStdString();
        // The fixture database is destroyed at the end of each pass, so the connection to it is
        // let go first.
        gConnection.reset();
    }
}

TEST_F(SqlHelpers, PreloadWithAFailingQueryLeavesTheLookupsAlone)
{
    testsupport::FixtureDb db("DROP TABLE ruote;");
    useDb(db);
    // A query that fails returns false, where a table without rows returns true.
    EXPECT_FALSE(mPrecarica::PreloadRuoteAlias());
    EXPECT_FALSE(mPrecarica::gRuoteIndexExists());
    EXPECT_EQ(boxes.count(), 0u); // the connector logs it in its own file
}

TEST_F(SqlHelpers, FormatRuoteToSqlAcceptsOnlyWheelsOfTheTable)
{
    testsupport::FixtureDb db;
    useDb(db);
    ASSERT_TRUE(mPrecarica::PreloadRuoteAlias());
    // With all set, the list is ignored, even junk. Otherwise the entries keep the order given, RM
    // before NA, and take the table's capitals. One bad entry refuses the whole list: 3,x does not
    // yield FI.
    struct Case {
        QString list;
        bool all, byNumber;
        QString out;
        bool refused;
    } cases[] = {
        {QString(), true, false, QStringLiteral("'BA','CA','FI','GE','MI','NA','PA','RM','TO','VE','RN'"), false},
        {QStringLiteral("junk"), true, true, QStringLiteral("'BA','CA','FI','GE','MI','NA','PA','RM','TO','VE','RN'"), false},
        {QStringLiteral("3,8"), false, true, QStringLiteral("'FI','RM'"), false},
        {QStringLiteral(" 3 , 11"), false, true, QStringLiteral("'FI','RN'"), false},
        {QStringLiteral("RM,NA"), false, false, QStringLiteral("'RM','NA'"), false},
        {QStringLiteral("rm, na "), false, false, QStringLiteral("'RM','NA'"), false},
        {QStringLiteral("   "), false, false, QString(), false},
        {QStringLiteral("13"), false, true, QString(), true},
        {QStringLiteral("0"), false, true, QString(), true},
        {QStringLiteral("12"), false, true, QString(), true}, // no row 12 in this table
        {QStringLiteral("3,x"), false, true, QString(), true},
        {QStringLiteral("3.5"), false, true, QString(), true},
        {QStringLiteral("RM,XX"), false, false, QString(), true},
        {QStringLiteral("RM' OR 1=1 --"), false, false, QString(), true},
        {QStringLiteral("RM,,NA"), false, false, QString(), true},
    };
    for (const Case& c : cases) {
        boxes.shown.clear();
        EXPECT_EQ(mDB::FormatRuoteToSql(c.list, c.all, c.byNumber), c.out) << c.list.toStdString();
        // A blank list and a refused one both return an empty text; only the box tells them apart.
        ASSERT_EQ(boxes.count(), c.refused ? 1u : 0u) << c.list.toStdString();
        if (c.refused) {
            EXPECT_TRUE(boxes.text(0).contains(QStringLiteral("- Procedura: mDB.FormatRuoteToSql()")));
        }
    }
}

TEST_F(SqlHelpers, FormatRuoteToSqlRefusesEverythingBeforeTheTableIsLoaded)
{
    // Asking for all wheels is refused as well, since the aliases come from the loaded table; each
    // of the two calls shows its own box.
    EXPECT_EQ(mDB::FormatRuoteToSql(QString(), true, false), QString());
    EXPECT_EQ(mDB::FormatRuoteToSql(QStringLiteral("RM"), false, false), QString());
    EXPECT_EQ(boxes.count(), 2u);
}

} // namespace
