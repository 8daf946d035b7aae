/*
 * Exercises cSistemi against a small database: storing, listing, expanding and deleting systems,
 * then the text and number helpers that need no stored rows. The fixture stores one system of type
 * S under key 50 and connects the object, so the first successful save in a test gets key 51.
 * Tests check a call by its return value and output arguments, by the rows or SQL text it leaves,
 * and by the number of records kept under a procedure's name. Those record counts add up within a
 * test, so expected totals depend on the order of the calls.
 */
#include "AnalyticsTestSupport.h"
#include "components/cSistemi.h"

#include <QElapsedTimer>
#include <QSet>

using namespace analytics_test;

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// Row 50 holds positions 1 and 3 out of three numbers, which the expansion test builds on.
// Expected keys, row counts and filter results start from exactly this one stored system, so
// another row added here shifts them.
struct Sistemi : F1Test {
    cSistemi s;
    Sistemi()
    {
        // One shipped system: positions into the caller's numbers.
        EXPECT_TRUE(exec(QStringLiteral("INSERT INTO tSistemi (idSis,titolo,descrizione,numeri,qtaNumeri,nGiocate,kColonne,garanzia,sisTipo) "
                                        "VALUES (50,'Shipped','positions','',3,1,2,2,'S')")));
        EXPECT_TRUE(exec(QStringLiteral("INSERT INTO tSistemaDetail (idSis,combinazione) VALUES (50,'1,3')")));
        s.setActiveConnection(cn);
    }
    int count(const QString& statement) { return lottotest::scalar(*cn, statement).toInt(); }
    // Reads one system's combination rows in id order, so comparing the list also checks the order
    // in which the lines were stored.
    QStringList details(int id)
    {
        ado::RecordsetPtr rs;
        EXPECT_TRUE(cn->rsOpen(rs, QStringLiteral("SELECT combinazione FROM tSistemaDetail WHERE idSis=%1 ORDER BY id").arg(id)));
        QStringList out;
        // A failed EXPECT_TRUE does not leave the function, so the null test keeps the loop from
        // using a recordset that was not opened.
        for (; rs && !rs->EOF_(); rs->MoveNext())
            out << rs->value(0).toText();
        return out;
    }
    // The id goes in as the key to replace and comes back as the new key; a refused save leaves it
    // unchanged. The default title contains an apostrophe, which the SQL text has to double.
    qint32 save(qint32& id, const QString& combis, const QString& title = QStringLiteral("T l'uno"))
    {
        return s.SalvaSistema(id, combis, title, QStringLiteral("d"), QStringLiteral("10,20,30,40,50,60"), 6, 3, 2, 2);
    }
};
} // namespace

TEST_F(Sistemi, SaveExpandReSaveAndDelete)
{
    // An id of 0 matches no stored system, so this save only inserts. The largest key is 50, which
    // gives 50 + 1 = 51.
    qint32 id = 0;
    ASSERT_TRUE(save(id, QStringLiteral("1,2,3") + kCrLf + QStringLiteral("4,5,6")));
    EXPECT_EQ(id, 51) << "largest key + 1";
    // The apostrophe is doubled only in the statement text; the title read back below has a single
    // one again.
    EXPECT_TRUE(sql.statements.contains(QStringLiteral(
        "INSERT INTO tSistemi (idSis,titolo,descrizione,numeri,qtaNumeri,nGiocate,kColonne,garanzia,sisTipo)VALUES(51,'T l''uno','d',"
        "'10,20,30,40,50,60',6,2,3,2,'U')")));
    ado::RecordsetPtr rs = s.GetSistemiLista(51);
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->value(QStringLiteral("titolo")).toText(), QStringLiteral("T l'uno"));
    EXPECT_EQ(rs->value(QStringLiteral("qtaNumeri")).toInt(), 6);
    EXPECT_EQ(rs->value(QStringLiteral("nGiocate")).toInt(), 2);
    EXPECT_EQ(rs->value(QStringLiteral("kColonne")).toInt(), 3);
    EXPECT_EQ(rs->value(QStringLiteral("garanzia")).toInt(), 2);
    EXPECT_EQ(rs->value(QStringLiteral("sisTipo")).toText(), QStringLiteral("U"));
    EXPECT_EQ(details(51), (QStringList{QStringLiteral("1,2,3"), QStringLiteral("4,5,6")}));

    QString combis = QStringLiteral("unchanged");
    // A system of type U stores its real numbers, so it expands even with an empty number text.
    // The rows come back joined by CR LF, with none after the last.
    rs = s.GetSistemaCombi(51, QString(), combis);
    ASSERT_TRUE(rs);
    EXPECT_EQ(combis, QStringLiteral("1,2,3") + kCrLf + QStringLiteral("4,5,6"));
    // Building the text walks through both rows, yet the caller gets the recordset positioned on
    // the first one.
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    EXPECT_EQ(rs->RecordCount(), 2);

    qint32 other = 0;
    ASSERT_TRUE(save(other, QStringLiteral("7,8,9")));
    EXPECT_EQ(other, 52);

    // Re-saving a system that is not the largest moves it to a new key and removes the old one.
    ASSERT_TRUE(save(id, QStringLiteral("4,5")));
    // Key 52 is the largest by now, so the re-saved system gets 52 + 1 = 53. Header and details of
    // 51 must both disappear while system 52 keeps its row.
    EXPECT_EQ(id, 53);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemi WHERE idSis=51")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemaDetail WHERE idSis=51")), 0);
    EXPECT_EQ(details(53), QStringList{QStringLiteral("4,5")});
    EXPECT_EQ(details(52), QStringList{QStringLiteral("7,8,9")});

    EXPECT_TRUE(s.DelSistemaDetail(53));
    EXPECT_TRUE(sql.statements.contains(QStringLiteral("delete FROM tSistemaDetail WHERE idSis =53")));
    EXPECT_TRUE(s.DelSistema(53));
    EXPECT_TRUE(sql.statements.contains(QStringLiteral("delete FROM tSistemi WHERE idSis =53")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemi WHERE idSis=53")), 0);
    // Systems 50 and 52 remain.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemi")), 2);
    EXPECT_EQ(allRecords(), 0);
}

TEST_F(Sistemi, ReSavingTheLargestMovesItToANewKeyAndEmptyLinesAreStored)
{
    qint32 id = 0;
    ASSERT_TRUE(save(id, QStringLiteral("9,9")));
    ASSERT_EQ(id, 51);
    // The new key is taken while row 51 still exists: 51 + 1 = 52. Deleting the old row first
    // would leave 50 as the largest and hand out 51 again.
    ASSERT_TRUE(save(id, QStringLiteral(" 1,2") + kCrLf + kCrLf + QStringLiteral("3,4 ")));
    EXPECT_EQ(id, 52) << "the freed key is not given again";
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemi WHERE idSis=51")), 0);
    // Blanks at the outer ends are dropped, but the empty line between the two combinations keeps
    // its place as a row of its own.
    EXPECT_EQ(details(52), (QStringList{QStringLiteral("1,2"), QString(), QStringLiteral("3,4")}));
}

TEST_F(Sistemi, AFailedSaveLeavesTheStoredSystemAndTheIdAlone)
{
    qint32 id = 0;
    ASSERT_TRUE(save(id, QStringLiteral("1,2,3") + kCrLf + QStringLiteral("4,5,6")));
    ASSERT_EQ(id, 51);
    {
        // Only inserts into tSistemaDetail are refused, so the save fails after work on the new
        // system has begun. The refusal lasts until the end of this block.
        testsupport::RefuseStatements refuse(db.path(), QStringLiteral("INSERT"), QStringLiteral("tSistemaDetail"));
        ASSERT_TRUE(refuse.armed());
        EXPECT_FALSE(save(id, QStringLiteral("7,8,9"), QStringLiteral("changed")));
        EXPECT_EQ(id, 51);
        EXPECT_EQ(details(51), (QStringList{QStringLiteral("1,2,3"), QStringLiteral("4,5,6")}));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemi WHERE titolo='T l''uno'")), 1);
        // Systems 50 and 51 only: no header of the failed attempt may stay behind.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemi")), 2);
    }
    // No transaction was left open: a later statement is committed on its own.
    EXPECT_TRUE(save(id, QStringLiteral("7,8,9")));
    // Key 52 confirms the rollback as well, because a leftover header under 52 would have pushed
    // this save to 53.
    EXPECT_EQ(id, 52);
    EXPECT_EQ(details(51), QStringList{});
    EXPECT_EQ(details(52), QStringList{QStringLiteral("7,8,9")});
}

TEST_F(Sistemi, SaveRefusesEmptyOrNumberlessTexts)
{
    qint32 id = 7;
    // An empty text is refused silently, whereas a text with characters but no number in it also
    // leaves a record. Neither touches the id or the stored rows.
    EXPECT_FALSE(save(id, QString()));
    EXPECT_EQ(allRecords(), 0);
    EXPECT_FALSE(save(id, QStringLiteral(" ;; ")));
    EXPECT_EQ(records(QStringLiteral("cSistemi.SalvaSistema()")), 1);
    EXPECT_EQ(id, 7);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemi")), 1);
}

TEST_F(Sistemi, DeletingRollsBackWhenTheSecondDeleteFails)
{
    testsupport::RefuseStatements keepSystems(db.path(), QStringLiteral("DELETE"), QStringLiteral("tSistemi"));
    ASSERT_TRUE(keepSystems.armed());
    // The delete on tSistemi is refused, and the combination row must still be there afterwards.
    // Header and details go together or not at all.
    EXPECT_FALSE(s.DelSistema(50));
    EXPECT_EQ(details(50), QStringList{QStringLiteral("1,3")});
    // The first refusal is still in force here, but DelSistemaDetail fails on its own table.
    testsupport::RefuseStatements keepDetails(db.path(), QStringLiteral("DELETE"), QStringLiteral("tSistemaDetail"));
    ASSERT_TRUE(keepDetails.armed());
    EXPECT_FALSE(s.DelSistemaDetail(50));
    EXPECT_EQ(details(50), QStringList{QStringLiteral("1,3")});
}

TEST_F(Sistemi, ListFilters)
{
    ado::RecordsetPtr rs = s.GetSistemiLista();
    EXPECT_EQ(sql.statements.last(), QStringLiteral("SELECT * FROM tSistemi"));
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->RecordCount(), 1);
    // Zero and empty arguments add no condition, so only the type and the column count reach the
    // WHERE clause.
    s.GetSistemiLista(0, QStringLiteral("U"), {}, {}, 0, 0, 3);
    EXPECT_EQ(sql.statements.last(), QStringLiteral("SELECT * FROM tSistemi WHERE (sistipo='U') AND (kColonne=3)"));
    // Each argument has a different value, so a swapped pair would show in the text. The type is
    // compared exactly, title and description by LIKE with a doubled apostrophe, and the key comes
    // last although it is the first argument.
    s.GetSistemiLista(9, QStringLiteral("S"), QStringLiteral("l'a"), QStringLiteral("b"), 6, 2, 3, 4);
    EXPECT_EQ(sql.statements.last(), QStringLiteral("SELECT * FROM tSistemi WHERE (sistipo='S') AND (titolo LIKE '%l''a%') AND "
                                                    "(descrizione LIKE '%b%') AND (qtaNumeri=6) AND (kColonne=3) AND (garanzia=4) "
                                                    "AND (nGiocate=2) AND (idSis=9)"));
    // The fragment matches inside "Shipped", since the pattern has a % on both sides.
    rs = s.GetSistemiLista(0, {}, QStringLiteral("hipp"));
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->RecordCount(), 1);
}

TEST_F(Sistemi, PositionSystemsNeedTheCallersNumbers)
{
    QString combis = QStringLiteral("unchanged");
    // The stored row "1,3" selects the first and third of the caller's numbers: 10,20,30 becomes
    // 10,30.
    ado::RecordsetPtr rs = s.GetSistemaCombi(50, QStringLiteral("10,20,30"), combis);
    ASSERT_TRUE(rs);
    EXPECT_EQ(combis, QStringLiteral("10,30"));
    EXPECT_EQ(sql.statements.last(), QStringLiteral("SELECT tSistemi.sisTipo, tSistemaDetail.combinazione, tSistemaDetail.id FROM tSistemi "
                                                    "LEFT JOIN tSistemaDetail ON tSistemi.idSis = tSistemaDetail.idSis WHERE "
                                                    "tSistemaDetail.idSis=50"));
    combis = QStringLiteral("unchanged");
    // No numbers at all, or two for a system of three, give a null recordset and one record each.
    // The output text keeps its earlier value.
    EXPECT_FALSE(s.GetSistemaCombi(50, QString(), combis));
    EXPECT_FALSE(s.GetSistemaCombi(50, QStringLiteral("10,20"), combis));
    EXPECT_EQ(combis, QStringLiteral("unchanged"));
    EXPECT_EQ(records(QStringLiteral("cSistemi.GetSistemaCombi()")), 2);
    // A system without combination rows.
    EXPECT_FALSE(s.GetSistemaCombi(99, QString(), combis));
    EXPECT_EQ(records(QStringLiteral("cSistemi.GetSistemaCombi()")), 3);
}

TEST_F(Sistemi, StorageWithoutAConnectorFails)
{
    // This object never gets a connection, unlike the fixture's own. Each call must fail, leave
    // one record under its own procedure name and not alter the id.
    cSistemi none;
    qint32 id = 0;
    EXPECT_FALSE(none.GetSistemiLista());
    EXPECT_FALSE(none.SalvaSistema(id, QStringLiteral("1,2"), {}, {}, {}, 2, 2, 1, 2));
    EXPECT_FALSE(none.DelSistema(1));
    EXPECT_EQ(records(QStringLiteral("cSistemi.GetSistemiLista()")), 1);
    EXPECT_EQ(records(QStringLiteral("cSistemi.SalvaSistema()")), 1);
    EXPECT_EQ(records(QStringLiteral("cSistemi.DelSistema()")), 1);
    EXPECT_EQ(id, 0);
}

TEST_F(Sistemi, FixedLists)
{
    EXPECT_EQ(s.SysGemelli2Str(), QStringLiteral("11,22,33,44,55,66,77,88"));
    EXPECT_EQ(s.SysVertibili2Str(), QStringLiteral("12,21,13,31,14,41,15,51,16,61,17,71,18,81"));
    // The calls run while the array is being built, so the check for zero records after the loop
    // covers each of them. Endings go up in steps of 10 and stop at 90, hence 81 stands alone. The
    // tens group of 90 is 1 to 9 plus 90 itself. The Fibonacci rows have ten terms starting with n
    // and 2n, and are not cut at 90: n = 2 runs up to 178.
    const std::pair<QString, QString> cases[] = {
        {s.SysCadenze2Str(5), QStringLiteral("5,15,25,35,45,55,65,75,85")},
        {s.SysCadenze2Str(1), QStringLiteral("1,11,21,31,41,51,61,71,81")},
        {s.SysCadenze2Str(10), QStringLiteral("10,20,30,40,50,60,70,80,90")},
        {s.SysCadenze2Str(81), QStringLiteral("81")},
        {s.SysDecine2Str(90), QStringLiteral("1,2,3,4,5,6,7,8,9,90")},
        {s.SysDecine2Str(20), QStringLiteral("20,21,22,23,24,25,26,27,28,29")},
        {s.SysDecine2Str(80), QStringLiteral("80,81,82,83,84,85,86,87,88,89")},
        {s.SysFigure2Str(8), QStringLiteral("8,17,26,35,44,53,62,71,80")},
        {s.SysFigure2Str(9), QStringLiteral("9,18,27,36,45,54,63,72")},
        {s.SysFigure2Str(81), QString()},
        {s.SysFibonacci2Str(1), QStringLiteral("1,2,3,5,8,13,21,34,55,89")},
        {s.SysFibonacci2Str(2), QStringLiteral("2,4,6,10,16,26,42,68,110,178")},
        {s.SysFibonacci2Str(0), QStringLiteral("0,0,0,0,0,0,0,0,0,0")},
    };
    for (const auto& [got, want] : cases)
        EXPECT_EQ(got, want);
    EXPECT_EQ(allRecords(), 0);
    // The second term would be 2 * 16384 = 32768, one more than a signed 16-bit number holds. The
    // result is an empty text and a record, not a wrapped value.
    EXPECT_EQ(s.SysFibonacci2Str(16384), QString());
    EXPECT_EQ(records(QStringLiteral("cSistemi.SysFibonacci2Str()")), 1);
    EXPECT_EQ(s.SysDecine2Str(32767), QString());
    EXPECT_EQ(records(QStringLiteral("cSistemi.SysDecine2Str()")), 1);
}

TEST_F(Sistemi, RandomNumbers)
{
    QList<qint32> serie;
    for (int round = 0; round < 50; ++round) {
        // The last argument tells whether repeats are allowed. With false, the set built from the
        // series must be as large as the series.
        s.GetRndNumber(serie, 5, 1, 90, false);
        ASSERT_EQ(serie.size(), 5);
        EXPECT_EQ(QSet<qint32>(serie.begin(), serie.end()).size(), 5);
        for (qint32 n : serie)
            EXPECT_TRUE(n >= 1 && n <= 90);
    }
    // Drawing 90 distinct numbers from 1 to 90 must use up the whole range, the tightest request
    // that can still succeed.
    s.GetRndNumber(serie, 90, 1, 90, false);
    EXPECT_EQ(QSet<qint32>(serie.begin(), serie.end()).size(), 90);
    s.GetRndNumber(serie, 4, 7, 7, true);
    EXPECT_EQ(serie, (QList<qint32>{7, 7, 7, 7}));
    // Two calls in a row do not repeat each other (the generator is not re-seeded per call).
    QList<qint32> a, b;
    // With 20 draws from a million values, two equal series by chance are practically impossible.
    s.GetRndNumber(a, 20, 1, 1000000, true);
    s.GetRndNumber(b, 20, 1, 1000000, true);
    EXPECT_NE(a, b);

    QElapsedTimer t;
    t.start();
    // Only 90 distinct values exist for 100 places. Redrawing until enough are found would never
    // end, so the request has to be refused before drawing; the time limit checks that.
    EXPECT_THROW(s.GetRndNumber(serie, 100, 1, 90, false), RtError);
    EXPECT_LT(t.elapsed(), 2000) << "asking for too many distinct numbers fails at once";
    // A count of zero and a lower bound above the upper one are refused even when repeats are
    // allowed.
    EXPECT_THROW(s.GetRndNumber(serie, 0, 1, 90, true), RtError);
    EXPECT_THROW(s.GetRndNumber(serie, 3, 9, 1, true), RtError);
    EXPECT_EQ(serie, (QList<qint32>{7, 7, 7, 7})) << "a refused call leaves the output as it was";
}

TEST_F(Sistemi, CombinationTexts)
{
    EXPECT_EQ(s.CombiTextFilter(QStringLiteral(" x1,2") + kCrLf + QStringLiteral("3,4;; ")), QStringLiteral("1,2") + kCrLf + QStringLiteral("3,4"));
    EXPECT_EQ(s.CombiTextFilter(QStringLiteral("  ")), QString());
    EXPECT_EQ(s.CombiTextFilter(QStringLiteral("abc")), QString());
    // Numbers from both lines are merged, 1 and 3 are kept once, and the order is numeric: sorting
    // as text would put 12 before 3.
    EXPECT_EQ(s.GetCombiNumbers(QStringLiteral("5,1,3") + kCrLf + QStringLiteral("3,12,1")), QStringLiteral("1,3,5,12"));
    EXPECT_EQ(s.GetCombiNumbers(QStringLiteral("7")), QStringLiteral("7"));
    EXPECT_EQ(s.GetCombiNumbers(QStringLiteral("05,5,7")), QStringLiteral("05,5,7")) << "duplicates are found by their text";
    EXPECT_EQ(allRecords(), 0);
    // An empty or non-numeric item rejects the whole text instead of being skipped, with one
    // record each time.
    EXPECT_EQ(s.GetCombiNumbers(QStringLiteral("1,,2")), QString());
    EXPECT_EQ(s.GetCombiNumbers(QStringLiteral("1,a,2")), QString());
    EXPECT_EQ(records(QStringLiteral("cSistemi.GetCombiNumbers()")), 2);

    // Sorting keeps duplicates, so both ones survive; an item that is not a number throws to the
    // caller.
    QList<Variant> arr{Variant("3"), Variant("1"), Variant("2"), Variant("1")};
    s.ArrNumbersSort(arr);
    EXPECT_EQ(arr, (QList<Variant>{Variant("1"), Variant("1"), Variant("2"), Variant("3")}));
    QList<Variant> bad{Variant("3"), Variant("x")};
    EXPECT_THROW(s.ArrNumbersSort(bad), RtError);
}

TEST_F(Sistemi, CarryingASystemOverOntoOtherNumbers)
{
    QString res = QStringLiteral("unchanged");
    const QStringList lines = s.GetSisNumsConvert(QStringLiteral("1,2") + kCrLf + QStringLiteral("2,3"), QStringLiteral("40,50,60"), res);
    EXPECT_EQ(res, QStringLiteral("40,50") + kCrLf + QStringLiteral("50,60"));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("40,50"), QStringLiteral("50,60")}));
    // The i-th smallest number becomes the i-th new number, in the order the new list gives.
    s.GetSisNumsConvert(QStringLiteral("30,10") + kCrLf + QStringLiteral("20,30"), QStringLiteral("9,8,7"), res);
    // The distinct numbers 10, 20, 30 map to 9, 8, 7. So "30,10" becomes "7,9" and "20,30" becomes
    // "8,7", each line keeping its own order.
    EXPECT_EQ(res, QStringLiteral("7,9") + kCrLf + QStringLiteral("8,7"));
    res = QStringLiteral("unchanged");
    // Three distinct numbers cannot be mapped onto two. This returns an empty list without a
    // record, while a text without numbers, further down, does leave one.
    EXPECT_TRUE(s.GetSisNumsConvert(QStringLiteral("1,2,3"), QStringLiteral("40,50"), res).isEmpty());
    EXPECT_EQ(res, QStringLiteral("unchanged"));
    EXPECT_EQ(allRecords(), 0);
    EXPECT_TRUE(s.GetSisNumsConvert(QStringLiteral("no numbers"), QStringLiteral("40"), res).isEmpty());
    EXPECT_EQ(res, QStringLiteral("unchanged"));
    EXPECT_EQ(records(QStringLiteral("cSistemi.GetSisNumsConvert()")), 1);
}

TEST_F(Sistemi, IntegralSystems)
{
    YieldCounter yields;
    qint32 n = -1;
    EXPECT_EQ(s.CombinazioniIntegraliString(QStringLiteral("5,12,40"), 2, n),
              QStringLiteral("5,12") + kCrLf + QStringLiteral("5,40") + kCrLf + QStringLiteral("12,40"));
    EXPECT_EQ(n, 3);
    // One yield per combination produced.
    EXPECT_EQ(yields.count, 3);
    // With k equal to n there is one combination, and it keeps the order of the input, which is
    // not sorted first.
    EXPECT_EQ(s.CombinazioniIntegraliString(QStringLiteral("4,3,2,1"), 4, n), QStringLiteral("4,3,2,1"));
    EXPECT_EQ(n, 1);
    // Lexicographic order of positions, the last position advancing first.
    const QStringList six = s.CombinazioniIntegraliString(QStringLiteral("1,2,3,4,5,6"), 3, n).split(kCrLf);
    EXPECT_EQ(n, 20);
    ASSERT_EQ(six.size(), 20);
    EXPECT_EQ(six[0], QStringLiteral("1,2,3"));
    EXPECT_EQ(six[1], QStringLiteral("1,2,4"));
    // The first four rows keep 1,2 and run the last number from 3 to 6; then the middle position
    // advances, so index 4 is 1,3,4.
    EXPECT_EQ(six[4], QStringLiteral("1,3,4"));
    EXPECT_EQ(six[19], QStringLiteral("4,5,6"));
    EXPECT_EQ(QSet<QString>(six.begin(), six.end()).size(), 20);

    EXPECT_DOUBLE_EQ(s.ContaCombinazioniIntegrali(90, 5), 43949268.0);
    EXPECT_DOUBLE_EQ(s.ContaCombinazioniIntegrali(10, 0), 0.0);
    EXPECT_DOUBLE_EQ(s.ContaCombinazioniIntegrali(3, 5), 0.0);
    EXPECT_DOUBLE_EQ(s.ContaCombinazioniIntegrali(20, 12), 125970.0);
    EXPECT_EQ(allRecords(), 0);
    // k = 12 is still counted above, but 13 gives 0 and a record even though the combinations
    // exist.
    EXPECT_DOUBLE_EQ(s.ContaCombinazioniIntegrali(20, 13), 0.0);
    EXPECT_EQ(records(QStringLiteral("cStatustiche.ContaCombinazioniIntegrali()")), 1);

    // k = 0 or k > n: nothing to list (one record); k >= 13: two records.
    EXPECT_EQ(s.CombinazioniIntegraliString(QStringLiteral("1,2,3"), 0, n), QString());
    EXPECT_EQ(n, 0);
    EXPECT_EQ(records(QStringLiteral("cStatistiche.CombinazioniStrBit() ")), 1);
    EXPECT_EQ(s.CombinazioniIntegraliString(QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14"), 13, n), QString());
    // The failed count leaves its own record and the listing adds another, so both totals reach 2
    // here.
    EXPECT_EQ(records(QStringLiteral("cStatistiche.CombinazioniStrBit() ")), 2);
    EXPECT_EQ(records(QStringLiteral("cStatustiche.ContaCombinazioniIntegrali()")), 2);
}
