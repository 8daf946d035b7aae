/*
 * Checks how a database path is read out of a semicolon-separated connection string, and that the
 * parser and `ado::bracedValue` agree on quoting. The first test works on strings alone. The
 * second quotes a real path, opens a copied database through it and then uses the connection.
 */
#include "TestSupport.h"
#include "ado/Connection.h"
#include "runtime/RtError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A value in braces is taken whole; the program's "\" before the file name is the join, and one
// in a folder's name stays.
TEST(AdoConnectionString, ABracedValueKeepsEveryCharacter)
{
    // Inside braces `}}` stands for one `}` while a lone `{` is kept, so `{/x/}}y{/...}` gives
    // `/x/}y{/...`. A value whose brace never closes comes back as written, its brace included.
    const struct {
        const char* connectionString;
        const char* path;
    } cases[] = {
        {"DRIVER=SQLite3 ODBC Driver;Database=/plain/data.bin;LongNames=0;", "/plain/data.bin"},
        {"DRIVER=SQLite3 ODBC Driver;Database={/a;b/c=d/data.bin};LongNames=0;", "/a;b/c=d/data.bin"},
        {"Database={/x/}}y{/it's \"q\"/data.bin}", "/x/}y{/it's \"q\"/data.bin"},
        {"Database= {/sp ace/data.bin} ;Timeout=1", "/sp ace/data.bin"},
        {"Database={/no/such\\data.bin};", "/no/such/data.bin"},
        {"Database={/no/a\\b\\data.bin};", "/no/a\\b/data.bin"},
        {"Database={/left/open", "{/left/open"},
        {"Timeout=1;Database={/after/data.bin}", "/after/data.bin"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ado::Connection::databasePath(QString::fromUtf8(c.connectionString)), QString::fromUtf8(c.path)) << c.connectionString;
    // Only the closing brace is doubled; the enclosing pair already protects `{` and `;`.
    EXPECT_EQ(ado::bracedValue(QStringLiteral("/a}b{;c")), QStringLiteral("{/a}}b{;c}"));
}

// The values after a braced path are read too: ReadOnly=1 keeps the connection from writing.
TEST(AdoConnectionString, ValuesAfterABracedPathAreRead)
{
    testsupport::FixtureDb fixture;
    QTemporaryDir dir;
    // The name holds a semicolon, an equals sign and both braces: splitting at the first `;` would
    // lose the path and the values after it.
    const QString folder = dir.filePath(QStringLiteral("Ruvello; 2 {è}=x"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(QFile::copy(fixture.path(), folder + QStringLiteral("/data.bin")));
    ado::Connection cn;
    cn.Open(QStringLiteral("DRIVER=SQLite3 ODBC Driver;Database=") + ado::bracedValue(folder + QStringLiteral("\\data.bin"))
            + QStringLiteral(";ReadOnly=1;Timeout=1000;"));
    ASSERT_EQ(cn.State(), ado::Connection::StateOpen);
    // Reading first proves that the table is there, so the throw below comes from the write.
    EXPECT_EQ(cn.Execute(QStringLiteral("SELECT count(*) FROM tCfg WHERE chiave='POLICY'"))->value(0).toInt(), 1);
    EXPECT_THROW(cn.Execute(QStringLiteral("DELETE FROM tCfg")), RtError);
}
