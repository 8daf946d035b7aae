/*
 * Checks the error record that a failed connector call writes to its log file: its exact bytes,
 * the text the formatter builds, and the folder the file ends up in. Three of the tests provoke a
 * failing query and then look at the log on disk, while the formatter is called directly. The
 * folder depends on an override that building the fixture database sets, so a test that wants
 * another folder must set it after the fixture exists.
 */
#include "TestSupport.h"
#include "connector/cConnectionDB.h"
#include "runtime/Clock.h"
#include "runtime/ErrorLog.h"
#include "runtime/LogFolders.h"

#include <QFile>
#include <gtest/gtest.h>

using testsupport::FixtureDb;

namespace {
const QString kLog = QStringLiteral("ErrConnector.log");

// Runs a statement that fails so that the connector writes one record.
void failOnce(cConnectionDB& cn)
{
    ado::RecordsetPtr rs;
    EXPECT_FALSE(cn.rsOpen(rs, QStringLiteral("SELECT * FROM nowhere")));
}
} // namespace

TEST(LibLogError, RecordBytesWithFixedClock)
{
    FixtureDb db;
    auto cn = db.open();
    {
        rt::FixedClock clock(QDateTime(QDate(2026, 12, 14), QTime(10, 11, 12)));
        failOnce(*cn);
    }
    {
        // At exactly midnight the time is left out: this record starts with "15/12/2026-", the one
        // above with "14/12/2026 10:11:12-".
        rt::FixedClock clock(QDateTime(QDate(2026, 12, 15), QTime(0, 0, 0)));
        failOnce(*cn);
    }
    const QByteArray bytes = testsupport::readAll(db.folder() + u'/' + kLog);
    // The description is the provider's own text; compare the frame around it exactly.
    EXPECT_TRUE(bytes.startsWith("\r\n14/12/2026 10:11:12- Procedura: cConnection.rsOpen()\r\nDesc.: ")) << bytes.constData();
    // Each record starts and ends with its own line break, so two in a row have one empty line
    // between them.
    EXPECT_TRUE(bytes.contains("\r\nErrore N.: -2147467259\r\n\r\n15/12/2026- Procedura: cConnection.rsOpen()\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\nErrore N.: -2147467259\r\n"));
    EXPECT_EQ(bytes.count("- Procedura: "), 2);
}

TEST(LibLogError, RecordTextIsExact)
{
    const RtError err(-5, QStringLiteral("D"));
    EXPECT_EQ(rt::errorRecordText(QDateTime(QDate(2026, 12, 14), QTime(10, 11, 12)), QStringLiteral("L"), err),
              QStringLiteral("14/12/2026 10:11:12- Procedura: L\r\nDesc.: D\r\nErrore N.: -5"));
    EXPECT_EQ(rt::errorRecordText(QDateTime(QDate(2026, 1, 2), QTime(0, 0, 0)), QStringLiteral("L"), err),
              QStringLiteral("02/01/2026- Procedura: L\r\nDesc.: D\r\nErrore N.: -5"));
}

TEST(LibLogError, UnwritableFolderFallsBackToTheProgramFolder)
{
    FixtureDb db;
    auto cn = db.open();
    const QString fallback = rt::programFolder() + u'/' + kLog;
    // Removes what an earlier run may have left, or the check below could pass on an old record.
    QFile::remove(fallback);
    rt::setLogFolderOverride(kLog, db.folder() + QStringLiteral("/no/such/folder"));
    ado::RecordsetPtr rs;
    EXPECT_FALSE(cn->rsOpen(rs, QStringLiteral("SELECT * FROM nowhere"))) << "the member still returns its neutral result";
    EXPECT_TRUE(QString::fromUtf8(testsupport::readAll(fallback)).contains(QStringLiteral("- Procedura: cConnection.rsOpen()")));
    QFile::remove(fallback);
}

TEST(LibLogError, DefaultPlaceIsTheLibraryFolder)
{
    // Without an override the connector writes beside libvimbrel.so, which is the program folder here.
    rt::setLogFolderOverride(kLog, QString());
    const QString path = QStringLiteral(RUVELLO_BIN_DIR) + u'/' + kLog;
    QFile::remove(path);
    FixtureDb db; // redirects; undo for this test
    // Building the fixture has set the override again, so the clearing at the top no longer holds
    // and is repeated before the failure.
    rt::setLogFolderOverride(kLog, QString());
    auto cn = db.open();
    failOnce(*cn);
    EXPECT_TRUE(QFile::exists(path));
    QFile::remove(path);
}
