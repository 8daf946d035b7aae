// An archive update the database refuses says why under its error text, as every refused write
// does, and the connector's log keeps the engine's own text.
#include "HookScopes.h"
#include "TestSupport.h"
#include "UpdateTestSupport.h"
#include "ZipTestBuilder.h"
#include "update/ArchiveUpdate.h"

#include <QDate>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace {
// The same constant sets what the local server answers and where the settings point the update, so
// the two cannot drift apart.
const QString kPath = QStringLiteral("/STORICO_ESTRAZIONI_LOTTO/storico.zip");

// The operator's archive: the stored draws of 2024-04-11 and 60 later dates on every wheel,
// enough rows that the database file must grow to take them.
QByteArray archiveZip()
{
    QByteArray text;
    // 61 dates, two days apart, run from 2024/04/11, which the fixture already stores, to
    // 2024/08/09; on eleven wheels that makes 671 lines.
    for (int d = 0; d <= 60; ++d) {
        const QByteArray date = QDate(2024, 4, 11).addDays(2 * d).toString("yyyy/MM/dd").toLatin1();
        int w = 0;
        for (const char* wheel : {"BA", "CA", "FI", "GE", "MI", "NA", "PA", "RM", "TO", "VE", "RN"}) {
            text += date + '\t' + wheel;
            // The offsets 0, 17, 34, 51 and 68 stay under 90, so the five numbers of a line differ
            // and lie in 1 to 90: d = 0 and w = 0 give 1, 18, 35, 52, 69.
            for (int k = 0; k < 5; ++k)
                text += '\t' + QByteArray::number((d + 7 * w + 17 * k) % 90 + 1);
            text += '\n';
            ++w;
        }
    }
    ziptest::Entry e;
    e.name = "storico.txt";
    e.data = text;
    return ziptest::build({e});
}
} // namespace

TEST(ArchiveUpdateRefused, TheBoxSaysWhyTheDatabaseRefusedTheUpdate)
{
    testhttp::LocalHttpServer server;
    server.set(kPath, {200, archiveZip()});
    updatetest::Settings settings;
    settings.s.archiveUrl = server.url(kPath);
    settings.apply();
    const QString busy = QStringLiteral("\r\nUn altro programma sta usando l'archivio: riprovare più tardi.");
    using Obstacle = std::function<std::shared_ptr<void>(const testsupport::FixtureDb&)>;
    const auto anotherProgram = [](testsupport::DbLock::Kind kind) -> Obstacle {
        // The kind is captured by value because the returned function runs after this factory call
        // has ended.
        return [kind](const testsupport::FixtureDb& db) {
            // The shared_ptr<void> that the caller receives still runs DbLock's destructor, so
            // resetting it gives the lock up.
            auto lock = std::make_shared<testsupport::DbLock>(db.path(), kind);
            EXPECT_TRUE(lock->held());
            return lock;
        };
    };
    const struct {
        const char* why;
        Obstacle obstruct;
        QString reason;
        QString logged; // the connector's record of the refusal
    } cases[] = {
        {"another program holds the write lock", anotherProgram(testsupport::DbLock::Kind::Write), busy,
         QStringLiteral("- Procedura: cConnection.Execute()\r\nDesc.: database is locked\r\n")},
        {"another program reads as the update commits", anotherProgram(testsupport::DbLock::Kind::Read), busy,
         QStringLiteral("- Procedura: cConnection.commitTransaction()\r\nDesc.: database is locked\r\n")},
        {"the disk fills as the update commits",
         [](const testsupport::FixtureDb&) { return std::make_shared<testsupport::FullDisk>(); },
         QStringLiteral("\r\nIl disco è pieno."),
         QStringLiteral("- Procedura: cConnection.commitTransaction()\r\nDesc.: database or disk is full\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        testsupport::FixtureDb db("INSERT INTO storico (concorsoNumero,dtEstr,ruota,estr1,estr2,estr3,estr4,estr5) VALUES "
                                  "(35,'2024-04-11','BA',6,7,8,9,10);");
        coretest::Boxes boxes;
        updatetest::Status status;
        QTemporaryDir folder;
        std::shared_ptr<void> obstacle = c.obstruct(db);
        const std::shared_ptr<cConnectionDB> cn = db.open(); // a full disk holds for files opened under it
        {
            // The inner block destroys the update while the obstacle still stands, so its whole
            // life is spent under the refusal.
            ArchiveUpdate update(cn, folder.path(), status.sink());
            update.cmdUpdate_Click();
        }
        // The obstacle must go before the checks, or the row count below could meet it as well.
        obstacle.reset();
        // Comparing the whole list also proves that one box was shown; the reason brings its own
        // line break.
        EXPECT_EQ(boxes.lines(), QStringList{"error|" + ArchiveUpdate::notUpdatedText() + c.reason});
        EXPECT_EQ(status.last(), "|");
        // The one row is the seeded one: none of the 671 archive lines may survive a refusal, even
        // one that comes at the commit.
        EXPECT_EQ(updatetest::storicoCount(*cn), 1);
        const QString log = db.log(QStringLiteral("ErrConnector.log"));
        EXPECT_TRUE(log.contains(c.logged)) << log.toStdString();
    }
}
