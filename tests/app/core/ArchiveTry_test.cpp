// One try of a run's reads, with another program at work on the same database.
#include "CoreTestSupport.h"
#include "core/ArchiveTry.h"

using namespace coretest;

namespace {

using Outcome = ArchiveTry::Outcome;

class ArchiveTryTest : public CoreTest {};

// Another program drops the archive's counter during a try: the counter is missing from that
// moment, so the draws count as changed and nothing as refused; the next try falls back on any
// change, which notices a change of the draws.
TEST_F(ArchiveTryTest, ACounterDroppedMeanwhileIsAChangeNeverARefusal)
{
    testsupport::FixtureDb db("INSERT INTO storico (concorsoNumero,dtEstr,ruota,estr1,estr2,estr3,estr4,estr5) VALUES "
                              "(1,'2024-01-02','BA',1,2,3,4,5),(2,'2024-01-04','BA',6,7,8,9,10);");
    useDb(db);
    const std::shared_ptr<cConnectionDB> other = db.open();
    {
        ArchiveTry attempt;
        ASSERT_FALSE(attempt.refused());
        ASSERT_TRUE(other->Execute(QStringLiteral("DROP TABLE archiveChanges")));
        EXPECT_EQ(attempt.check(), Outcome::Changed);
        EXPECT_FALSE(attempt.refused());
        EXPECT_EQ(attempt.reason(), QString());
    }
    // The draws can be written again once the counter's triggers go too.
    for (const char* trigger : {"archiveChangesOnInsert", "archiveChangesOnUpdate", "archiveChangesOnDelete"})
        ASSERT_TRUE(other->Execute(QStringLiteral("DROP TRIGGER ") + QLatin1String(trigger)));
    ArchiveTry attempt;
    EXPECT_EQ(attempt.check(), Outcome::Stands);
    ASSERT_TRUE(other->Execute(QStringLiteral("DELETE FROM storico WHERE dtEstr='2024-01-04'")));
    EXPECT_EQ(attempt.check(), Outcome::Changed);
    EXPECT_FALSE(attempt.refused());
    EXPECT_EQ(boxes.count(), 0u);
}

} // namespace
