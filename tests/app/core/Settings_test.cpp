/*
 * Exercises the tCfg settings, from single reads and writes through mDB to mMain::loadSysParam,
 * which fills the global SysParam record. Tests that need a database prepare its rows with SQL and
 * connect with useDb; without that call there is no connection, and some tests rely on this.
 * Results are compared with the raw rows, the boxes caught by the fixture and the logs. SysParam
 * and gConnection are shared state, so loops over several databases set the fields they check and
 * drop the connection on each pass.
 */
#include "CoreTestSupport.h"
#include "core/cRC4.h"

#include <QRegularExpression>
#include <QUrl>

using namespace coretest;

namespace {

class Settings : public CoreTest {
protected:
    // The stored text of a tCfg row, read past the program's helpers.
    QString stored(const QString& group, const QString& item)
    {
        // The item name goes into the condition between quotes as it stands, so pass only names
        // without an apostrophe.
        return gConnection->rsGet(QStringLiteral("tCfg"), QStringLiteral("chiave"), Variant(group), QStringLiteral("valore"),
                                  QStringLiteral("sezione='") + item + u'\'')
            .toText();
    }
    int rowCount()
    {
        ado::RecordsetPtr rs;
        EXPECT_TRUE(gConnection->rsOpen(rs, QStringLiteral("SELECT count(*) FROM tCfg")));
        return rs->value(0).toInt();
    }
    QString cipherHex(const QString& plain)
    {
        cRC4 rc4;
        // The last argument asks for the cipher as hex text, the form in which the row stores it.
        return rc4.EncryptString(plain, mDB::settingsKey(), true);
    }
};

TEST_F(Settings, GetConfigValueTrimsAndGivesEmptyForMissingRows)
{
    testsupport::FixtureDb db("UPDATE tCfg SET valore='  http://example.org  ' WHERE sezione='httpRoot';"
                              "UPDATE tCfg SET valore=NULL WHERE sezione='fileName';");
    useDb(db);
    EXPECT_EQ(mDB::GetConfigValue(QStringLiteral("UPDATE"), QStringLiteral("httpRoot"), false), QStringLiteral("http://example.org"));
    EXPECT_EQ(mDB::GetConfigValue(QStringLiteral("UPDATE"), QStringLiteral("fileName"), false), QString());
    EXPECT_EQ(mDB::GetConfigValue(QStringLiteral("UPDATE"), QStringLiteral("nope"), false), QString());
    EXPECT_EQ(mDB::GetConfigValue(QStringLiteral("update"), QStringLiteral("httpRoot"), false), QString()); // case counts
    // Pasted raw into the SQL, this name would make the condition true for other rows and give
    // back some value. The empty result shows that it is matched as plain text.
    EXPECT_EQ(mDB::GetConfigValue(QStringLiteral("UPDATE"), QStringLiteral("x' OR '1'='1"), false), QString());
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(Settings, GetConfigValueWithoutConnectionLogsItsLabel)
{
    // A missing row quietly reads as empty, but a missing connection is an error: the result is
    // empty too, and a box names the setting that was asked for.
    EXPECT_EQ(mDB::GetConfigValue(QStringLiteral("UPDATE"), QStringLiteral("httpRoot"), false), QString());
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(boxes.text(0).contains(QStringLiteral("- Procedura: mDB.GetConfigValue(): chiave=UPDATE, sezione=httpRoot\r\n")));
}

TEST_F(Settings, ConsentIsWrittenEncipheredAndReadBack)
{
    testsupport::FixtureDb db;
    useDb(db);
    const QString consent = QStringLiteral("CONSENSE=1#DATE=05_03_2025_09_07_03");
    ASSERT_TRUE(mDB::SetConfigValue(QStringLiteral("POLICY"), QStringLiteral("consense"), consent, true));
    const QString text = stored(QStringLiteral("POLICY"), QStringLiteral("consense"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]+$")).match(text).hasMatch()) << text.toStdString();
    // RC4 gives one byte for each byte of text and each byte takes two hex digits, so these 35
    // characters are stored as 70.
    EXPECT_EQ(text.size(), 2 * consent.size());
    // The same key and text give the same cipher each time, which is why a fresh encryption can be
    // compared with the row.
    EXPECT_EQ(text, cipherHex(consent));
    EXPECT_EQ(mDB::GetConfigValue(QStringLiteral("POLICY"), QStringLiteral("consense"), true), consent);
    mMain::loadSysParam();
    EXPECT_TRUE(SysParam.consense);
}

TEST_F(Settings, SetConfigValueStoresTextsExactly)
{
    testsupport::FixtureDb db;
    useDb(db);
    // The backslash and the apostrophe are the characters that careless quoting or escaping would
    // change.
    const QString value = QStringLiteral("C:\\dati\\l'archivio");
    ASSERT_TRUE(mDB::SetConfigValue(QStringLiteral("UPDATE"), QStringLiteral("filePath"), value, false));
    EXPECT_EQ(stored(QStringLiteral("UPDATE"), QStringLiteral("filePath")), value);
    EXPECT_EQ(mDB::GetConfigValue(QStringLiteral("UPDATE"), QStringLiteral("filePath"), false), value);
    // Only the addressed row changed.
    EXPECT_EQ(stored(QStringLiteral("UPDATE"), QStringLiteral("fileName")), QString());
}

TEST_F(Settings, SetConfigValueNeverAddsARowAndReportsTheMiss)
{
    // With the POLICY rows gone the update matches nothing. That must count as a failure, because
    // otherwise a consent could be lost while the caller believes it was saved.
    testsupport::FixtureDb db("DELETE FROM tCfg WHERE chiave='POLICY';");
    useDb(db);
    const int before = rowCount();
    EXPECT_FALSE(mDB::SetConfigValue(QStringLiteral("POLICY"), QStringLiteral("consense"), QStringLiteral("CONSENSE=1#DATE=x"), true));
    EXPECT_FALSE(mDB::SetConfigValue(QStringLiteral("UPDATE"), QStringLiteral("missing"), QStringLiteral("42"), false));
    EXPECT_EQ(rowCount(), before);
    EXPECT_EQ(boxes.count(), 0u); // recorded, not shown
    const QString log = errLog();
    EXPECT_TRUE(log.contains(QStringLiteral("- Procedura: mDB.SetConfigValue(): chiave=POLICY, sezione=consense\r\nDesc.: No setting row to update\r\n")))
        << log.toStdString();
    // A plain value appears in the label, here valore=42; the enciphered one above is left out.
    EXPECT_TRUE(log.contains(QStringLiteral("- Procedura: mDB.SetConfigValue(): chiave=UPDATE, sezione=missing, valore=42\r\n")));
    EXPECT_FALSE(log.contains(QStringLiteral("CONSENSE")));
}

TEST_F(Settings, AnEncipheredValueNeverReachesTheLogOrABox)
{
    // No connection: the write fails with a record and the box.
    const QString secret = QStringLiteral("pwd-Segreta-123");
    EXPECT_FALSE(mDB::SetConfigValue(QStringLiteral("PROXY"), QStringLiteral("pwdProxy"), secret, true));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(boxes.text(0).contains(QStringLiteral("- Procedura: mDB.SetConfigValue(): chiave=PROXY, sezione=pwdProxy\r\n")));
    // The hex form is searched for as well as the text, since anyone holding the settings key can
    // turn it back into the value.
    for (const QString& where : {boxes.text(0), errLog()}) {
        EXPECT_FALSE(where.contains(secret));
        EXPECT_FALSE(where.contains(cipherHex(secret)));
    }
    // A plain value keeps it in the label.
    EXPECT_FALSE(mDB::SetConfigValue(QStringLiteral("UPDATE"), QStringLiteral("updateSoftware"), QStringLiteral("1"), false));
    EXPECT_TRUE(boxes.text(1).contains(QStringLiteral("mDB.SetConfigValue(): chiave=UPDATE, sezione=updateSoftware, valore=1\r\n")));
}

// The cipher works on the system code page: a value it cannot carry would read back changed.
TEST_F(Settings, AnEncipheredValueOutsideTheCodePageIsRefused)
{
    testsupport::FixtureDb db;
    useDb(db);
    const QString before = stored(QStringLiteral("PROXY"), QStringLiteral("pwdProxy"));
    // Three ways to fall outside the code page: letters it lacks, a control character, and a
    // character that needs two UTF-16 units. Each must be refused before the row is touched.
    for (const QString& value : {QStringLiteral("Łódź-Ā"), QStringLiteral("pwd\u0080"), QString::fromUcs4(U"a\U0001F600", 2)}) {
        EXPECT_FALSE(mDB::SetConfigValue(QStringLiteral("PROXY"), QStringLiteral("pwdProxy"), value, true)) << value.toStdString();
        EXPECT_EQ(stored(QStringLiteral("PROXY"), QStringLiteral("pwdProxy")), before);
        EXPECT_FALSE(errLog().contains(value));
    }
    // Each refusal leaves one record and shows one box, so three values give three of both.
    EXPECT_EQ(testsupport::recordCount(errLog()), 3);
    EXPECT_EQ(boxes.count(), 3u);
    EXPECT_TRUE(errLog().contains(QStringLiteral("- Procedura: mDB.SetConfigValue(): chiave=PROXY, sezione=pwdProxy\r\n")));
    // What the code page holds goes through and reads back unchanged.
    const QString latin = QStringLiteral("àèìòù-€…Ÿ\u0081?");
    ASSERT_TRUE(mDB::SetConfigValue(QStringLiteral("PROXY"), QStringLiteral("pwdProxy"), latin, true));
    EXPECT_EQ(mDB::GetConfigValue(QStringLiteral("PROXY"), QStringLiteral("pwdProxy"), true), latin);
    // A plain value is stored as it is, whatever its characters.
    ASSERT_TRUE(mDB::SetConfigValue(QStringLiteral("UPDATE"), QStringLiteral("filePath"), QStringLiteral("Łódź"), false));
    EXPECT_EQ(mDB::GetConfigValue(QStringLiteral("UPDATE"), QStringLiteral("filePath"), false), QStringLiteral("Łódź"));
}

// A NUL in a plain value is refused by the connector: False, its record, nothing written.
TEST_F(Settings, AValueHoldingANulIsRefused)
{
    testsupport::FixtureDb db;
    useDb(db);
    const QString before = stored(QStringLiteral("UPDATE"), QStringLiteral("filePath"));
    // Four characters with the NUL in third place; code that treated the text as a C string would
    // store just the first two.
    const QString value = QStringLiteral("C:") + QChar(0) + QStringLiteral("x");
    EXPECT_FALSE(mDB::SetConfigValue(QStringLiteral("UPDATE"), QStringLiteral("filePath"), value, false));
    EXPECT_EQ(stored(QStringLiteral("UPDATE"), QStringLiteral("filePath")), before);
    // The refusal comes from the connector, so its record is looked for in the connector's log and
    // not in Err.log.
    EXPECT_TRUE(db.log(QStringLiteral("ErrConnector.log")).contains(QStringLiteral("NUL"))) << db.log(QStringLiteral("ErrConnector.log")).toStdString();
}

TEST_F(Settings, UpdateSoftwareReadsTheLeadingNumber)
{
    // The number at the start of the text decides, and any value but zero means true. ' 2abc'
    // reads as 2 and gives true; 'yes' has no leading number and gives false, as does a missing
    // row.
    struct Case {
        std::string sql;
        bool expected;
    } cases[] = {
        {"UPDATE tCfg SET valore='1' WHERE sezione='updateSoftware';", true},
        {"UPDATE tCfg SET valore='0' WHERE sezione='updateSoftware';", false},
        {"UPDATE tCfg SET valore='yes' WHERE sezione='updateSoftware';", false},
        {"UPDATE tCfg SET valore=' 2abc' WHERE sezione='updateSoftware';", true},
        {"DELETE FROM tCfg WHERE sezione='updateSoftware';", false},
    };
    for (const Case& c : cases) {
        testsupport::FixtureDb db(c.sql);
        useDb(db);
        SysParam = SysParamRecord{};
        // Starts from the opposite of the expected value, so a load that never set the field would
        // fail the test.
        SysParam.updateSoftware = !c.expected;
        mMain::loadSysParam();
        EXPECT_EQ(SysParam.updateSoftware, c.expected) << c.sql;
        // Closes the connection while the database still exists; db is destroyed at the end of
        // this pass.
        gConnection.reset();
    }
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(Settings, ConsentNeedsANonZeroConsenseItem)
{
    // The text is a list of NAME=value items separated by '#'. CONSENSE may stand anywhere in it
    // and needs a value other than zero, and its name must match whole, so XCONSENSE=1 does not
    // count.
    struct Case {
        QString plain;
        bool expected;
    } cases[] = {
        {QStringLiteral("CONSENSE=1#DATE=05_03_2025_09_07_03"), true},
        {QStringLiteral("DATE=05_03_2025_09_07_03#CONSENSE=2"), true},
        {QStringLiteral("CONSENSE=0#DATE=05_03_2025_09_07_03"), false},
        {QStringLiteral("XCONSENSE=1#DATE=05_03_2025_09_07_03"), false},
        {QString(), false},
    };
    for (const Case& c : cases) {
        testsupport::FixtureDb db;
        useDb(db);
        // The empty case writes nothing and so tests the row as the fixture database holds it.
        if (!c.plain.isEmpty()) {
            ASSERT_TRUE(mDB::SetConfigValue(QStringLiteral("POLICY"), QStringLiteral("consense"), c.plain, true));
        }
        SysParam.consense = !c.expected;
        mMain::loadSysParam();
        EXPECT_EQ(SysParam.consense, c.expected) << c.plain.toStdString();
        gConnection.reset();
    }
}

TEST_F(Settings, LoadSysParamFillsTheRecordFromTheShippedRows)
{
    // Values picked for their conversions: '  8080xyz' gives port 8080 from its leading digits,
    // and '&HFF' is Basic's hex notation for 255.
    testsupport::FixtureDb db("UPDATE tCfg SET valore='  8080xyz' WHERE sezione='proxyPort';"
                              "UPDATE tCfg SET valore='1' WHERE sezione='usaProxy';"
                              "UPDATE tCfg SET valore='setup.EXE' WHERE sezione='fileName';"
                              "UPDATE tCfg SET valore='&HFF' WHERE sezione='txtBgColor';");
    useDb(db);
    SysParam.appPath = QStringLiteral("/opt/Ruvello Prog");
    mMain::setProgramFolder(QStringLiteral("/opt/Ruvello Prog")); // where the update's installer goes, not installed
    // Enciphered items hold the cipher of their text.
    ASSERT_TRUE(mDB::SetConfigValue(QStringLiteral("PROXY"), QStringLiteral("userProxy"), QStringLiteral("mario"), true));
    ASSERT_TRUE(mDB::SetConfigValue(QStringLiteral("UPDATE"), QStringLiteral("httpUpdate"), QStringLiteral("https://upd.example"), true));
    EXPECT_TRUE(mMain::loadSysParam());
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(SysParam.productTitle, QStringLiteral("Ruvello"));
    EXPECT_EQ(SysParam.userProxy, QStringLiteral("mario"));
    EXPECT_EQ(SysParam.httpUpdate, QStringLiteral("https://upd.example"));
    EXPECT_EQ(SysParam.pwdProxy, QString());
    EXPECT_TRUE(SysParam.usaProxy);
    EXPECT_EQ(SysParam.proxyPort, 8080);
    EXPECT_EQ(SysParam.fileName, QStringLiteral("setup.EXE"));
    // The extension is taken from the file name with its dot and put in lower case, while fileName
    // itself keeps the case of the row.
    EXPECT_EQ(SysParam.fileExt, QStringLiteral(".exe"));
    EXPECT_EQ(SysParam.filePath, QStringLiteral("/opt/Ruvello Prog/update/"));
    // In hex, 16777215 is FFFFFF and 12632256 is C0C0C0.
    EXPECT_EQ(SysParam.gridColorRow1, 16777215);
    EXPECT_EQ(SysParam.lblForeColor, 12632256);
    EXPECT_EQ(SysParam.txtBgColor, 255);
    EXPECT_EQ(SysParam.BgFavorevole[1], 255);
    EXPECT_EQ(SysParam.FntFavorevole[1], 16777215);
    EXPECT_EQ(SysParam.BgFavorevole[10], 12632256);
    EXPECT_EQ(SysParam.FntFavorevole[10], 0);
    // The wheel table is loaded at the end.
    EXPECT_EQ(mPrecarica::gRuoteAlias()[8], QStringLiteral("RM"));
}

TEST_F(Settings, HelpFileWithAppPathBecomesAValidFileUrl)
{
    testsupport::FixtureDb db;
    useDb(db);
    SysParam.appPath = QStringLiteral("/opt/Ruvello Prog");
    mMain::loadSysParam();
    // Strict mode rejects a raw space, so the blank in the folder name has to be stored as %20.
    // toLocalFile turns it back into the real path.
    const QUrl url(SysParam.helpFile, QUrl::StrictMode);
    EXPECT_TRUE(url.isValid());
    EXPECT_TRUE(url.isLocalFile());
    EXPECT_EQ(url.toLocalFile(), QStringLiteral("/opt/Ruvello Prog/help/index.htm"));
    EXPECT_EQ(SysParam.helpFile, QStringLiteral("file:///opt/Ruvello%20Prog/help/index.htm"));
}

TEST_F(Settings, HelpFileWithoutAppPathStaysAsItIs)
{
    // This row holds a full address instead of a path under the program folder. Its backslash
    // would show any conversion of separators, and it must come through unchanged.
    testsupport::FixtureDb db("UPDATE tCfg SET valore='https://example.org/help\\index.htm' WHERE sezione='helpFile';");
    useDb(db);
    mMain::loadSysParam();
    EXPECT_EQ(SysParam.helpFile, QStringLiteral("https://example.org/help\\index.htm"));
}

TEST_F(Settings, FailingItemsAreLoggedAndBoxedInOrderAndLoadingGoesOn)
{
    // Two kinds of failure are provoked. 99999 does not fit in 16 bits and 3000000000 is above
    // 2147483647, so both overflow with error 6; 'abc' and the deleted GRID rows are type
    // mismatches, error 13. '7,5' is no failure, as the comma is read as the decimal sign.
    testsupport::FixtureDb db("UPDATE tCfg SET valore='99999' WHERE sezione='proxyPort';"
                              "DELETE FROM tCfg WHERE chiave='GRID';"
                              "UPDATE tCfg SET valore='abc' WHERE sezione='txtBgColor';"
                              "UPDATE tCfg SET valore='7,5' WHERE sezione='lblBgColor';"
                              "UPDATE tCfg SET valore='3000000000' WHERE sezione='FntFavorevole3';");
    useDb(db);
    // Distinct marker values, so that a field which kept its content can be told from one that was
    // overwritten or reset to zero.
    SysParam.proxyPort = 11;
    SysParam.gridColorRow1 = 21;
    SysParam.gridColorRow2 = 22;
    SysParam.txtBgColor = 33;
    SysParam.FntFavorevole[3] = 44;
    // Failing items do not change the result: loading still returns true, so a caller learns of
    // them only through the boxes and the log.
    EXPECT_TRUE(mMain::loadSysParam());
    // Must stop the test if it fails, because the loop below reads five boxes by index. Their
    // order follows the order in which the items are loaded.
    ASSERT_EQ(boxes.count(), 5u);
    const char* numbers[] = {"6", "13", "13", "13", "6"}; // proxyPort, the two GRID rows, txtBgColor, FntFavorevole3
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_TRUE(boxes.text(i).contains(QStringLiteral("- Procedura: mMain.loadSysParam()\r\n"))) << i;
        EXPECT_TRUE(boxes.text(i).endsWith(QStringLiteral("Errore N.: ") + QLatin1String(numbers[i]))) << boxes.text(i).toStdString();
    }
    // Failing items keep what they held; the others were read.
    EXPECT_EQ(SysParam.proxyPort, 11);
    EXPECT_EQ(SysParam.gridColorRow1, 21);
    EXPECT_EQ(SysParam.gridColorRow2, 22);
    EXPECT_EQ(SysParam.txtBgColor, 33);
    EXPECT_EQ(SysParam.FntFavorevole[3], 44);
    EXPECT_EQ(SysParam.lblBgColor, 8); // 7,5 rounds half to even
    EXPECT_EQ(SysParam.txtForeColor, 0);
    EXPECT_EQ(SysParam.BgFavorevole[10], 12632256);
    // The wheel table is loaded after the settings, so finding it filled shows that the failures
    // did not cut the loading short.
    EXPECT_EQ(mPrecarica::gRuoteAlias()[1], QStringLiteral("BA"));
    // Each record is in Err.log too.
    EXPECT_EQ(errLog().count(QStringLiteral("- Procedura: mMain.loadSysParam()")), 5);
}

TEST_F(Settings, MissingProxySwitchIsOneBox)
{
    // Unlike updateSoftware, where a missing row quietly reads as false, a missing usaProxy row is
    // a type mismatch: one box, and the old value stays.
    testsupport::FixtureDb db("DELETE FROM tCfg WHERE sezione='usaProxy';");
    useDb(db);
    SysParam.usaProxy = true;
    mMain::loadSysParam();
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(boxes.text(0).endsWith(QStringLiteral("Errore N.: 13")));
    EXPECT_TRUE(SysParam.usaProxy); // kept
}

} // namespace
