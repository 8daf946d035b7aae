// Why a write was refused, in the words the saving windows show under their boxes.
#include "CoreTestSupport.h"
#include "core/WriteFailure.h"
#include "HookScopes.h"
#include "runtime/Yield.h"

#include <functional>

namespace {

const QString kText = QStringLiteral("Non salvato!");
const QString kInsert = QStringLiteral("INSERT INTO tRicerche (idRicerca,descRicerca) VALUES (1,'prova')");

} // namespace

TEST(WriteFailure, TellsTheObstacleInItalianAndLeavesTheEngineTextToTheLog)
{
    using Obstacle = std::shared_ptr<void>;
    const struct {
        const char* why;
        std::function<Obstacle(testsupport::FixtureDb&, cConnectionDB&)> obstruct;
        bool inTransaction; // the insert inside a transaction that is then committed
        QString line;       // under the box's text ("" = none)
        const char* logged; // the engine's text in the connector's log (nullptr: not checked)
    } cases[] = {
        {"another program holds the write lock",
         [](testsupport::FixtureDb& db, cConnectionDB&) -> Obstacle {
             auto lock = std::make_shared<testsupport::DbLock>(db.path(), testsupport::DbLock::Kind::Write);
             EXPECT_TRUE(lock->held());
             return lock;
         },
         false, QStringLiteral("Un altro programma sta usando l'archivio: riprovare più tardi."), "database is locked"},
        {"another program reads while the commit waits",
         [](testsupport::FixtureDb& db, cConnectionDB&) -> Obstacle {
             auto lock = std::make_shared<testsupport::DbLock>(db.path(), testsupport::DbLock::Kind::Read, QStringLiteral("ruote"));
             EXPECT_TRUE(lock->held());
             return lock;
         },
         true, QStringLiteral("Un altro programma sta usando l'archivio: riprovare più tardi."), "database is locked"},
        {"the folder is read-only",
         [](testsupport::FixtureDb& db, cConnectionDB&) -> Obstacle {
             auto readOnly = std::make_shared<testsupport::ReadOnlyFolder>(db.folder());
             EXPECT_TRUE(readOnly->held());
             return readOnly;
         },
         false, QStringLiteral("L'archivio non può essere scritto."), nullptr},
        // The engine's own page limit stands for a disk with no room left.
        {"no room for another page",
         [](testsupport::FixtureDb&, cConnectionDB& cn) -> Obstacle {
             EXPECT_TRUE(cn.Execute(QStringLiteral("PRAGMA max_page_count=1")));
             return nullptr;
         },
         false, QStringLiteral("Il disco è pieno."), "database or disk is full"},
        {"a statement refused for another reason",
         [](testsupport::FixtureDb& db, cConnectionDB&) -> Obstacle {
             auto refuse = std::make_shared<testsupport::RefuseStatements>(db.path(), QStringLiteral("INSERT"), QStringLiteral("tRicerche"));
             EXPECT_TRUE(refuse->armed());
             return refuse;
         },
         false, QString(), "refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        testsupport::FixtureDb db;
        const std::shared_ptr<cConnectionDB> cn = db.open();
        Obstacle obstacle = c.obstruct(db, *cn);
        // A description that needs pages of its own.
        const QString insert = QStringLiteral("INSERT INTO tRicerche (idRicerca,descRicerca) VALUES (1,hex(randomblob(50000)))");
        bool stored = false;
        QString explained;
        {
            const WriteFailure failure(cn.get());
            stored = c.inTransaction ? cn->beginTransaction() && cn->Execute(insert) && cn->commitTransaction()
                                     : cn->Execute(insert);
            explained = failure.explain(kText);
        }
        obstacle.reset();
        EXPECT_FALSE(stored);
        EXPECT_EQ(explained, c.line.isEmpty() ? kText : kText + QStringLiteral("\r\n") + c.line);
        if (c.logged) {
            EXPECT_TRUE(db.log(QStringLiteral("ErrConnector.log")).contains(QString::fromLatin1(c.logged)));
        }
    }
}

TEST(WriteFailure, WatchesOnlyWhileItLives)
{
    testsupport::FixtureDb db;
    const std::shared_ptr<cConnectionDB> cn = db.open();
    const testsupport::DbLock lock(db.path(), testsupport::DbLock::Kind::Write);
    ASSERT_TRUE(lock.held());
    {
        const WriteFailure before(cn.get());
    }
    EXPECT_FALSE(cn->Execute(kInsert));
    const WriteFailure after(cn.get());
    EXPECT_EQ(after.explain(kText), kText);
    const WriteFailure none(nullptr);
    EXPECT_EQ(none.explain(kText), kText);
}

// What a write did is told by the boxes of the action that made it, and only while it lives: an
// action run in one of its yields says its own text alone.
TEST(WriteStood, TellsTheBoxesOfItsOwnActionOnly)
{
    const QString why = QStringLiteral("Errore durante la lettura.");
    QString inTheYield;
    {
        const WriteStood stood(QStringLiteral("Salvato."));
        EXPECT_EQ(WriteStood::told(why), QStringLiteral("Salvato.\r\nErrore durante la lettura."));
        const testsupport::YieldScope another([&] { inTheYield = WriteStood::told(why); });
        rt::yieldToEventLoop();
        EXPECT_EQ(WriteStood::told(why), QStringLiteral("Salvato.\r\nErrore durante la lettura.")) << "after the yield";
    }
    EXPECT_EQ(inTheYield, why);
    EXPECT_EQ(WriteStood::told(why), why);
}

// Of two writes that stood in one action, the box tells what the newer did: the read it says why
// of is the one that write made.
TEST(WriteStood, TellsTheNewerOfTwoOfOneAction)
{
    const QString why = QStringLiteral("Errore durante la lettura.");
    const WriteStood older(QStringLiteral("Salvato."));
    {
        const WriteStood newer(QStringLiteral("Eliminato."));
        EXPECT_EQ(WriteStood::told(why), QStringLiteral("Eliminato.\r\nErrore durante la lettura."));
    }
    EXPECT_EQ(WriteStood::told(why), QStringLiteral("Salvato.\r\nErrore durante la lettura.")) << "once the newer is over";
}
