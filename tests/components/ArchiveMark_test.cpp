// The mark of the draw archive with two programs on one database file: it moves with every change
// of a draw, whoever makes it, and with nothing else.
#include "LottoFixture.h"
#include "components/ArchiveMark.h"

#include <functional>
#include <iterator>

using namespace lottotest;
using tessaro::ArchiveMark;

namespace {

const QString kAddDraw = QStringLiteral("INSERT INTO storico (concorsoNumero,dtEstr,ruota,estr1,estr2,estr3,estr4,estr5) "
                                        "VALUES (3,'2024-01-09','BA',1,2,3,4,5)");
const char* const kTwoDraws = "INSERT INTO storico (concorsoNumero,dtEstr,ruota,estr1,estr2,estr3,estr4,estr5) VALUES "
                              "(1,'2024-01-02','BA',1,2,3,4,5),(2,'2024-01-04','BA',6,7,8,9,10);";
// A database made before the archive kept its change counter.
const std::string kWithoutCounter = std::string(kTwoDraws)
                                    + "DROP TRIGGER archiveChangesOnInsert; DROP TRIGGER archiveChangesOnUpdate;"
                                      "DROP TRIGGER archiveChangesOnDelete; DROP TABLE archiveChanges;";

struct Change {
    const char* what;
    std::function<bool(cConnectionDB& self, cConnectionDB& other)> make;
    bool moves;
};

bool run(cConnectionDB& cn, const QString& sql) { return cn.Execute(Variant(sql)); }

// Writes of everything but the draws, by this program and by another.
const Change kNoDraws[] = {
    {"nothing", [](cConnectionDB&, cConnectionDB&) { return true; }, false},
    {"a read of the draws",
     [](cConnectionDB& self, cConnectionDB&) { return scalar(self, QStringLiteral("SELECT count(*) FROM storico")).toInt() > 0; }, false},
    {"a setting rewritten to its value",
     [](cConnectionDB& self, cConnectionDB&) { return run(self, QStringLiteral("UPDATE tCfg SET valore=valore")); }, false},
    {"a setting written by another program",
     [](cConnectionDB&, cConnectionDB& other) {
         return run(other, QStringLiteral("UPDATE tCfg SET valore='1' WHERE chiave='UPDATE' AND sezione='updateSoftware'"));
     },
     false},
    {"a system stored by another program",
     [](cConnectionDB&, cConnectionDB& other) {
         return run(other, QStringLiteral("INSERT INTO tSistemi (titolo,numeri) VALUES ('prova','1,2,3')"));
     },
     false},
    {"a saved search stored",
     [](cConnectionDB& self, cConnectionDB&) {
         return run(self, QStringLiteral("INSERT INTO tRicerche (descRicerca,numeri) VALUES ('prova','1,2')"));
     },
     false},
};

// Changes of the draws.
const Change kDraws[] = {
    {"a draw stored", [](cConnectionDB& self, cConnectionDB&) { return run(self, kAddDraw); }, true},
    {"a draw edited by another program",
     [](cConnectionDB&, cConnectionDB& other) { return run(other, QStringLiteral("UPDATE storico SET estr1=11 WHERE dtEstr='2024-01-02'")); },
     true},
    {"a draw deleted by another program",
     [](cConnectionDB&, cConnectionDB& other) { return run(other, QStringLiteral("DELETE FROM storico WHERE dtEstr='2024-01-04'")); },
     true},
    // The draw taken back puts the counter where it was: the roll-back itself counts.
    {"a draw stored and rolled back",
     [](cConnectionDB& self, cConnectionDB&) {
         if (!self.beginTransaction() || !run(self, QString(kAddDraw).replace(QStringLiteral("'BA'"), QStringLiteral("'CA'"))))
             return false;
         self.rollbackTransaction();
         return true;
     },
     true},
};

void expectMoves(cConnectionDB& self, cConnectionDB& other, const Change& c)
{
    const ArchiveMark mark = ArchiveMark::of(&self);
    EXPECT_FALSE(mark.refusal()) << c.what;
    EXPECT_EQ(ArchiveMark::of(&self), mark) << c.what << ": read twice";
    ASSERT_TRUE(c.make(self, other)) << c.what;
    EXPECT_EQ(!(ArchiveMark::of(&self) == mark), c.moves) << c.what;
}

} // namespace

TEST(ArchiveMark, MovesWithEveryChangeOfTheDrawsAndWithNothingElse)
{
    testsupport::FixtureDb db(kTwoDraws);
    const std::shared_ptr<cConnectionDB> self = db.open(), other = db.open();
    for (const Change& c : kNoDraws)
        expectMoves(*self, *other, c);
    for (const Change& c : kDraws)
        expectMoves(*self, *other, c);
}

// A database made without the counter: any change counts until the counter is added, the draws'
// alone afterwards. A counter that lost its row refuses every mark until the row is put back.
// Adding either twice changes nothing.
TEST(ArchiveMark, ADatabaseWithoutTheCounterOrItsRowGetsIt)
{
    const struct {
        const char* what;
        std::string sql;
        bool anyChangeCounts; // before the counter is whole: else every mark is refused
    } cases[] = {
        {"without the counter", kWithoutCounter, true},
        {"the counter's row deleted", std::string(kTwoDraws) + "DELETE FROM archiveChanges;", false},
    };
    for (const auto& start : cases) {
        SCOPED_TRACE(start.what);
        testsupport::FixtureDb db(start.sql);
        const std::shared_ptr<cConnectionDB> self = db.open(), other = db.open();
        // Every write moves it then, the first two changes being none.
        for (size_t i = 0; start.anyChangeCounts && i < std::size(kNoDraws); ++i)
            expectMoves(*self, *other, {kNoDraws[i].what, kNoDraws[i].make, i >= 2});
        EXPECT_EQ(ArchiveMark::of(self.get()).refusal().has_value(), !start.anyChangeCounts);
        ASSERT_TRUE(tessaro::keepArchiveCounter(*self));
        ASSERT_TRUE(tessaro::keepArchiveCounter(*other));
        EXPECT_EQ(scalar(*self, QStringLiteral("SELECT count(*) FROM archiveChanges")).toInt(), 1);
        for (const Change& c : kNoDraws)
            expectMoves(*self, *other, c);
        for (const Change& c : kDraws)
            expectMoves(*self, *other, c);
    }
}

// A mark that cannot be read says why and equals no mark, not even itself: while another program
// holds the whole file, or when the counter lost its row (a damaged file, one edited by hand).
TEST(ArchiveMark, AMarkThatCannotBeReadIsNoMark)
{
    using Obstacle = std::shared_ptr<void>;
    const struct {
        const char* what;
        std::function<Obstacle(testsupport::FixtureDb&, cConnectionDB& other)> obstruct;
        ado::Obstacle obstacle;
    } cases[] = {
        {"another program holds the file",
         [](testsupport::FixtureDb& db, cConnectionDB&) -> Obstacle {
             auto held = std::make_shared<testsupport::DbLock>(db.path(), testsupport::DbLock::Kind::Exclusive);
             EXPECT_TRUE(held->held());
             return held;
         },
         ado::Obstacle::Busy},
        {"the counter's row deleted by another program",
         [](testsupport::FixtureDb&, cConnectionDB& other) -> Obstacle {
             EXPECT_TRUE(run(other, QStringLiteral("DELETE FROM archiveChanges")));
             return nullptr;
         },
         ado::Obstacle::Damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::FixtureDb db(kTwoDraws);
        const std::shared_ptr<cConnectionDB> self = db.open(), other = db.open();
        const ArchiveMark before = ArchiveMark::of(self.get());
        const Obstacle obstacle = c.obstruct(db, *other);
        const ArchiveMark mark = ArchiveMark::of(self.get());
        ASSERT_TRUE(mark.refusal());
        EXPECT_EQ(ado::obstacleOf(*mark.refusal()), c.obstacle) << mark.refusal()->description().toStdString();
        EXPECT_FALSE(mark == mark);
        EXPECT_FALSE(mark == before);
    }
}

// Another program drops the counter while this one reads: from then on the database has no
// counter, and the marks fall back on any change at once, never refused.
TEST(ArchiveMark, ACounterDroppedByAnotherProgramIsAMissingOne)
{
    testsupport::FixtureDb db(kTwoDraws);
    const std::shared_ptr<cConnectionDB> self = db.open(), other = db.open();
    const ArchiveMark before = ArchiveMark::of(self.get());
    ASSERT_FALSE(before.refusal());
    ASSERT_TRUE(run(*other, QStringLiteral("DROP TABLE archiveChanges")));
    const ArchiveMark after = ArchiveMark::of(self.get());
    EXPECT_FALSE(after.refusal()) << after.refusal()->description().toStdString();
    EXPECT_EQ(ArchiveMark::of(self.get()), after);
    EXPECT_FALSE(after == before);
    // The draws can be written again once the triggers that raised the counter go too; every
    // write moves the mark then, the first two changes being none.
    for (const char* trigger : {"archiveChangesOnInsert", "archiveChangesOnUpdate", "archiveChangesOnDelete"})
        ASSERT_TRUE(run(*other, QStringLiteral("DROP TRIGGER ") + QLatin1String(trigger)));
    for (size_t i = 0; i < std::size(kNoDraws); ++i)
        expectMoves(*self, *other, {kNoDraws[i].what, kNoDraws[i].make, i >= 2});
    for (const Change& c : kDraws)
        expectMoves(*self, *other, c);
}
