/*
 * Checks the helpers that turn values into pieces of SQL text, and the wheel table that the
 * wheel-list helper depends on. Table-driven cases give the exact text expected, so a changed
 * blank or quote fails them. Input that cannot be used becomes the word NULL, an empty optional or
 * a logged refusal, depending on the helper. PreloadRuoteAlias must fill the shared wheel table
 * before gRuoteIndex or FormatRuoteToSql can answer, which is why those tests load or reset it
 * themselves.
 */
#include "LottoFixture.h"
#include "components/TessaroSql.h"

#include <QDate>

using namespace lottotest;
using namespace tessaro;

// A backslash passes through unchanged, so 'a\'b' has its three apostrophes doubled and keeps its
// one backslash. SAPEX adds no surrounding quotes; that stays the caller's job.
TEST(TessaroSql, SapexDoublesApostrophesOnly)
{
    const struct {
        QString in, out;
    } cases[] = {
        {QStringLiteral("l'ambo"), QStringLiteral("l''ambo")},
        {QStringLiteral("C:\\x"), QStringLiteral("C:\\x")},
        {QStringLiteral("'a\\'b'"), QStringLiteral("''a\\''b''")},
        {QStringLiteral(" ' "), QStringLiteral(" '' ")},
        {QString(), QString()},
        {QStringLiteral("   "), QStringLiteral("   ")},
    };
    for (const auto& c : cases) {
        const QString caller = c.in;
        EXPECT_EQ(SAPEX(caller), c.out) << c.in.toStdString();
        EXPECT_EQ(caller, c.in) << "the caller's text is not rewritten";
        // The Variant overload must agree with the text one for the same input.
        EXPECT_EQ(SAPEX(Variant(c.in)), Variant(c.out));
    }
    // Values that are not text come back as they are.
    EXPECT_EQ(SAPEX(Variant(5)), Variant(5));
    // Null and Empty are kept apart: each comes back as its own kind and neither turns into text.
    EXPECT_TRUE(SAPEX(Variant::null()).isNull());
    EXPECT_TRUE(SAPEX(Variant()).isEmpty());
}

// The result carries its own quotes, so it goes into a statement as it is, while NULL stays a bare
// word. Slashed text is read day first, with or without leading zeros: 4/1/2020 gives
// '2020-01-04'. The text must be a date as a whole: 31/02/2020 names no day, and extra text after
// a valid date also gives NULL. A bare number such as 20200104 is not taken for a date.
TEST(TessaroSql, SqlDateTimeQuotesDatesAndGivesNullForTheRest)
{
    // A QDateTime in the date argument loses its time of day; the time comes from the second
    // argument. Time text may use dots or colons, and missing seconds become 00, so 08:05 gives
    // 08:05:00. With no date, a time alone is still quoted.
    const struct {
        Variant date, time;
        QString out;
    } cases[] = {
        {QStringLiteral("04/01/2020"), {}, QStringLiteral("'2020-01-04'")},
        {QDate(2020, 1, 4), {}, QStringLiteral("'2020-01-04'")},
        {QDateTime(QDate(2020, 1, 4), QTime(10, 11, 12)), {}, QStringLiteral("'2020-01-04'")},
        {QStringLiteral("2020-01-04"), {}, QStringLiteral("'2020-01-04'")},
        {QStringLiteral("4/1/2020"), {}, QStringLiteral("'2020-01-04'")},
        {QStringLiteral("31/12/2019"), {}, QStringLiteral("'2019-12-31'")},
        {QStringLiteral("31/02/2020"), {}, QStringLiteral("NULL")},
        {QStringLiteral(""), {}, QStringLiteral("NULL")},
        {QStringLiteral("abc"), {}, QStringLiteral("NULL")},
        {QStringLiteral("04/01/2020'); DELETE FROM storico; --"), {}, QStringLiteral("NULL")},
        {Variant(), {}, QStringLiteral("NULL")},
        {Variant::null(), {}, QStringLiteral("NULL")},
        {Variant(20200104), {}, QStringLiteral("NULL")},
        {QStringLiteral("04/01/2020"), QStringLiteral("10.11.12"), QStringLiteral("'2020-01-04 10:11:12'")},
        {QStringLiteral("04/01/2020"), QStringLiteral("08:05"), QStringLiteral("'2020-01-04 08:05:00'")},
        {Variant(), QStringLiteral("10:11:12"), QStringLiteral("'10:11:12'")},
        {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("NULL")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sqlDateTime(c.date, c.time), c.out) << c.date.toText().toStdString() << " / " << c.time.toText().toStdString();
}

// Presence depends on the text being non-empty, not on what it says: a single blank still gets the
// connecting word, which leaves two blanks before AND. No outer brackets are added, so a caller
// that mixes AND with OR has to bracket the parts itself.
TEST(TessaroSql, SqlAndSqlOrJoinOnlyTwoPresentConditions)
{
    const struct {
        QString a, b, andOut, orOut;
    } cases[] = {
        {QStringLiteral("(a=1)"), QStringLiteral("(b=2)"), QStringLiteral("(a=1) AND (b=2)"), QStringLiteral("(a=1) OR (b=2)")},
        {QString(), QStringLiteral("(b=2)"), QStringLiteral("(b=2)"), QStringLiteral("(b=2)")},
        {QStringLiteral("(a=1)"), QString(), QStringLiteral("(a=1)"), QStringLiteral("(a=1)")},
        {QString(), QString(), QString(), QString()},
        // A blank condition is present.
        {QStringLiteral(" "), QStringLiteral("x"), QStringLiteral("  AND x"), QStringLiteral("  OR x")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SqlAnd(c.a, c.b), c.andOut);
        EXPECT_EQ(SqlOr(c.a, c.b), c.orOut);
    }
}

// An absent bound, Empty or Null, drops its half of the range, and two absent bounds give empty
// text rather than a condition.
TEST(TessaroSql, DateRangeAndWheelCondition)
{
    const QString col = QStringLiteral("s.dtEstr");
    EXPECT_EQ(sqlDateRange(col, QStringLiteral("01/01/2020"), QDate(2020, 12, 31)),
              QStringLiteral("(s.dtEstr >='2020-01-01') AND (s.dtEstr <='2020-12-31')"));
    EXPECT_EQ(sqlDateRange(col, Variant(), Variant::null()), QString());
    EXPECT_EQ(sqlDateRange(col, Variant::null(), QStringLiteral("04/01/2020")), QStringLiteral("(s.dtEstr <='2020-01-04')"));
    // Comparing with NULL is never true in SQL, so this range selects no row, unlike a missing
    // bound, which leaves that side open.
    EXPECT_EQ(sqlDateRange(col, QStringLiteral(""), Variant()), QStringLiteral("(s.dtEstr >=NULL)")) << "empty text is a bound";
    // The list arrives already quoted, in the form FormatRuoteToSql returns. The outer brackets
    // keep the OR together when an AND condition is joined on.
    EXPECT_EQ(sqlWheelCondition(QStringLiteral("ruota"), QStringLiteral("'BA','CA'")), QStringLiteral("(ruota='BA' OR ruota='CA')"));
    EXPECT_EQ(sqlWheelCondition(QStringLiteral("s.ruota"), QStringLiteral("'RN'")), QStringLiteral("(s.ruota='RN')"));
    EXPECT_EQ(sqlWheelCondition(QStringLiteral("ruota"), QString()), QString());
}

// Dates come out day first and times with dots, joined by two blanks; without the seconds flag
// 10:11:12 gives 10.11. The default text stands in when both date and time are missing, and a
// default of blanks counts as empty.
TEST(TessaroSql, DtReadFormsDateAndTime)
{
    const struct {
        Variant date, time;
        QString def;
        bool seconds;
        QString out;
    } cases[] = {
        {QDate(2020, 1, 4), Variant::null(), QString(), false, QStringLiteral("04/01/2020")},
        {QStringLiteral("2021-01-02"), Variant::null(), QString(), false, QStringLiteral("02/01/2021")},
        {QDate(2020, 1, 4), QStringLiteral("10:11:12"), QString(), false, QStringLiteral("04/01/2020  10.11")},
        {QDate(2020, 1, 4), QStringLiteral("10:11:12"), QString(), true, QStringLiteral("04/01/2020  10.11.12")},
        {Variant::null(), QStringLiteral("07:08:09"), QString(), true, QStringLiteral("07.08.09")},
        {Variant::null(), Variant::null(), QString(), false, QString()},
        {Variant::null(), Variant::null(), QStringLiteral("n/d"), false, QStringLiteral("n/d")},
        {Variant::null(), Variant::null(), QStringLiteral("  "), false, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DT_READ(c.date, c.time, c.def, c.seconds), c.out) << c.out.toStdString();
}

// An accepted list comes out normalised: blanks around an item go, 007 becomes 7, and a repeated
// number stays repeated. One bad item refuses the whole list. Refusal is the empty optional, which
// must not be confused with the empty text that an empty list gives.
TEST(TessaroSql, NumberListsReachSqlOnlyAsWholeNumbers)
{
    const struct {
        QString in;
        std::optional<QString> out;
    } cases[] = {
        {QStringLiteral("5,17,42"), QStringLiteral("5,17,42")},
        {QStringLiteral(" 5 , 17 "), QStringLiteral("5,17")},
        {QStringLiteral("007"), QStringLiteral("7")},
        {QStringLiteral("5,5"), QStringLiteral("5,5")},
        {QString(), QString()},
        {QStringLiteral("1;2"), std::nullopt},
        {QStringLiteral("1,a"), std::nullopt},
        {QStringLiteral("5,,6"), std::nullopt},
        {QStringLiteral("-5"), std::nullopt},
        {QStringLiteral("1.5"), std::nullopt},
        {QStringLiteral("1) OR (1=1"), std::nullopt},
        {QStringLiteral("1234567890"), std::nullopt},
        {QStringLiteral(" "), std::nullopt},
    };
    // Ten digits are refused although 1234567890 would fit a signed 32-bit integer, so the limit
    // is tighter than the range of that type.
    for (const auto& c : cases)
        EXPECT_EQ(sqlNumberList(c.in), c.out) << c.in.toStdString();
}

// Groups the tests of the wheel table, which is reached through free functions and so can outlive
// a single test.
struct WheelTable : F1 {};

TEST_F(WheelTable, PreloadFillsBothDirections)
{
    // Clears whatever an earlier test may have loaded, so that the throw below really shows the
    // state before a first load.
    resetWheelTable();
    EXPECT_FALSE(wheelTableLoaded());
    EXPECT_THROW(gRuoteIndex(QStringLiteral("BA")), RtError) << "no table before the first load";
    ASSERT_TRUE(PreloadRuoteAlias(*cn));
    // Wheel numbers start at 1 and this list at 0, so wheel w is item w - 1: CA, the second item,
    // is wheel 2 and RN is 11.
    const QStringList expected = QStringLiteral("BA,CA,FI,GE,MI,NA,PA,RM,TO,VE,RN").split(u',');
    for (int w = 1; w <= 11; ++w) {
        EXPECT_EQ(gRuoteAlias()[w], expected[w - 1]);
        EXPECT_EQ(gRuoteIndex(expected[w - 1]), w);
    }
    EXPECT_EQ(gRuoteIndex(QStringLiteral("rn")), 11) << "keys compare without regard to case";
    // Slot 12 can be read but no loaded wheel fills it, so it gives empty text instead of failing.
    EXPECT_EQ(gRuoteAlias()[12], QString());
    EXPECT_THROW(gRuoteIndex(QStringLiteral("XX")), RtError);
    // A failed lookup throws to its caller and writes no log record.
    EXPECT_EQ(recordCount(log()), 0);
}

TEST_F(WheelTable, PreloadFailuresKeepWhatWasStoredBefore)
{
    ASSERT_TRUE(PreloadRuoteAlias(*cn));
    // An empty table opens: true, and the table stays as it was.
    ASSERT_TRUE(cn->Execute(Variant(QStringLiteral("CREATE TABLE keep AS SELECT * FROM ruote"))));
    // Emptying the table makes the query succeed with no rows; keep holds the rows that are needed
    // again further down.
    ASSERT_TRUE(cn->Execute(Variant(QStringLiteral("DELETE FROM ruote"))));
    EXPECT_TRUE(PreloadRuoteAlias(*cn));
    EXPECT_EQ(gRuoteIndex(QStringLiteral("VE")), 10);

    // An alias met twice (case ignored) ends the load; rows before it stay.
    ASSERT_TRUE(cn->Execute(Variant(QStringLiteral(
        "INSERT INTO ruote SELECT * FROM keep WHERE enumeratore<=2; "
        "INSERT INTO ruote VALUES (12,2048,'ca','x',1,12)"))));
    // BA and CA load as 1 and 2, then ca collides with CA and stops the load. VE from the earlier
    // load is gone by then, whereas the empty result above left it in place.
    EXPECT_FALSE(PreloadRuoteAlias(*cn));
    EXPECT_EQ(recordCount(log()), 1);
    EXPECT_TRUE(log().contains(QStringLiteral("- Procedura: mPrecarica.PreloadRuoteAlias()\r\n")));
    EXPECT_EQ(gRuoteIndex(QStringLiteral("CA")), 2);
    EXPECT_THROW(gRuoteIndex(QStringLiteral("VE")), RtError) << "a new index was begun";

    // A wheel number outside 1..12 ends it too.
    ASSERT_TRUE(cn->Execute(Variant(QStringLiteral("UPDATE ruote SET enumeratore=14, ruotaAlias='ZZ' WHERE enumeratore=12"))));
    // The alias ZZ clashes with nothing, so the number 14 alone must cause this failure.
    EXPECT_FALSE(PreloadRuoteAlias(*cn));
    EXPECT_EQ(recordCount(log()), 2);

    // A statement that cannot open: false, and only the connector writes a record.
    cConnectionDB closed;
    EXPECT_FALSE(PreloadRuoteAlias(closed));
    EXPECT_EQ(recordCount(log()), 2);
}

// Matching is exact here: lower case, a blank after the comma and a trailing comma are refused,
// although gRuoteIndex ignores case. A refused list and an empty one both return empty text, so a
// caller that must tell them apart needs isWheelList or the log.
TEST_F(WheelTable, FormatRuoteToSqlQuotesOnlyWheelsOfTheTable)
{
    ASSERT_TRUE(PreloadRuoteAlias(*cn));
    const struct {
        QString list;
        bool all;
        QString out;
        bool refused;
    } cases[] = {
        {QStringLiteral("BA,CA"), false, QStringLiteral("'BA','CA'"), false},
        {QStringLiteral("RN"), false, QStringLiteral("'RN'"), false},
        {QString(), false, QString(), false},
        {QStringLiteral("   "), false, QString(), false},
        {QStringLiteral("whatever"), true,
         QStringLiteral("'BA','CA','FI','GE','MI','NA','PA','RM','TO','VE','RN'"), false},
        {QStringLiteral("BA, CA"), false, QString(), true},
        {QStringLiteral("BA,XX"), false, QString(), true},
        {QStringLiteral("ba"), false, QString(), true},
        {QStringLiteral("BA,"), false, QString(), true},
        {QStringLiteral("BA') OR ('1'='1"), false, QString(), true},
    };
    // The log keeps growing through the loop, so the count is compared as a running total. This
    // also shows that accepted lists write nothing; by the end it is 5.
    int records = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(FormatRuoteToSql(c.list, c.all), c.out) << c.list.toStdString();
        // With all set the list text is ignored, so isWheelList would be judging text that played
        // no part.
        if (!c.all) {
            EXPECT_EQ(isWheelList(c.list), !c.refused) << c.list.toStdString();
        }
        if (c.refused)
            ++records;
        EXPECT_EQ(recordCount(log()), records);
    }
    EXPECT_TRUE(log().contains(QStringLiteral("- Procedura: mDB.FormatRuoteToSql()\r\n")));
    // With no wheel table even "all wheels" is refused.
    resetWheelTable();
    EXPECT_EQ(FormatRuoteToSql(QString(), true), QString());
    // An unfilled slot such as 12 reads as empty text, so an empty name must be rejected rather
    // than matched against it.
    EXPECT_FALSE(isWheelAlias(QString()));
}
