// The keys of saved searches and number systems with two programs on one database file: each
// program is a connector of its own with the library's classes on it.
#include "LottoFixture.h"
#include "components/cSistemi.h"

#include <QSet>
#include <thread>

using namespace lottotest;

namespace {

struct Program {
    std::shared_ptr<cConnectionDB> cn = std::make_shared<cConnectionDB>();
    cLotto lotto;
    cSistemi sistemi;
    explicit Program(const QString& connectionString)
    {
        cn->setConnectionString(connectionString);
        EXPECT_TRUE(cn->connectionOpen());
        lotto.setActiveConnection(cn);
        sistemi.setActiveConnection(cn);
    }
};

// What a program saves under a key: a saved search, or a number system. Each row is told
// apart by its text (the search's description, the system's description).
struct Kind {
    const char* name;
    QString rowsSql; // "key|text" of the rows the programs save, by key
    std::function<qint32(Program&, const QString& text)> saveNew; // the new key, 0 when refused
    std::function<bool(Program&, qint32& key, const QString& text)> edit; // key: the row's key after the edit
    std::function<bool(Program&, qint32 key)> remove;
    bool editOfAGoneRowStoresItAnew;
};

const Kind kKinds[] = {
    {"saved searches", QStringLiteral("SELECT idRicerca||'|'||descRicerca FROM tRicerche ORDER BY idRicerca"),
     [](Program& p, const QString& text) -> qint32 {
         if (!p.lotto.SaveRicerchePersonalizzate(0, text, QStringLiteral("12,34"), 2, QStringLiteral("1,3"),
                                                 QStringLiteral("01/02/2024"), QStringLiteral("01/01/2024"), QString()))
             return 0;
         return scalar(*p.cn, QStringLiteral("SELECT idRicerca FROM tRicerche WHERE descRicerca='%1'").arg(text)).toInt();
     },
     [](Program& p, qint32& key, const QString& text) {
         return p.lotto.SaveRicerchePersonalizzate(key, text, QStringLiteral("56"), 1, QStringLiteral("2"),
                                                   QStringLiteral("02/02/2024"), QString(), QString());
     },
     [](Program& p, qint32 key) { return p.lotto.DeleteRicerchePersonalizzate(key); },
     // The update finds nothing to change (the saved-search panel then stores the search as new).
     false},
    {"number systems", QStringLiteral("SELECT idSis||'|'||descrizione FROM tSistemi WHERE sisTipo='U' ORDER BY idSis"),
     [](Program& p, const QString& text) -> qint32 {
         qint32 id = 0;
         return p.sistemi.SalvaSistema(id, QStringLiteral("1,2,3\r\n4,5,6"), QStringLiteral("Prova"), text,
                                       QStringLiteral("1,2,3,4,5,6"), 6, 3, 2, 2)
             ? id
             : 0;
     },
     [](Program& p, qint32& key, const QString& text) {
         return p.sistemi.SalvaSistema(key, QStringLiteral("7,8"), QStringLiteral("Prova"), text, QStringLiteral("7,8"), 2,
                                       2, 1, 2);
     },
     [](Program& p, qint32 key) { return p.sistemi.DelSistema(key); },
     // A system is stored again under a new key, as every edited one is.
     true},
};

QStringList rowsOf(cConnectionDB& cn, const Kind& kind)
{
    ado::RecordsetPtr rs;
    EXPECT_TRUE(cn.rsOpen(rs, kind.rowsSql));
    QStringList out;
    for (; rs && !rs->EOF_(); rs->MoveNext())
        out << rs->value(0).toText();
    return out;
}

QString row(qint32 key, const char* text) { return QString::number(key) + u'|' + QString::fromLatin1(text); }

} // namespace

TEST(KeysGivenOnce, AKeyFreedByADeleteIsNeverGivenAgain)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        testsupport::FixtureDb db;
        qint32 first = 0, newest = 0, next = 0;
        {
            Program a(db.connectionString()), b(db.connectionString());
            first = kind.saveNew(b, QStringLiteral("b1"));
            newest = kind.saveNew(b, QStringLiteral("b2"));
            ASSERT_GT(first, 0);
            ASSERT_GT(newest, first);
            // The other program deletes the newest; the next new one does not take its key.
            ASSERT_TRUE(kind.remove(a, newest));
            next = kind.saveNew(b, QStringLiteral("b3"));
            EXPECT_GT(next, newest);
        }
        // Nor after both programs were closed and one started again.
        Program c(db.connectionString());
        ASSERT_TRUE(kind.remove(c, next));
        const qint32 later = kind.saveNew(c, QStringLiteral("c4"));
        EXPECT_GT(later, next);
        EXPECT_EQ(rowsOf(*c.cn, kind), (QStringList{row(first, "b1"), row(later, "c4")}));
    }
}

// Rows saved by an earlier version, which kept no mark of the keys it gave.
const char* const kEarlierVersion = "DELETE FROM sqlite_sequence WHERE name IN ('tRicerche','tSistemi');"
                                    "INSERT INTO tRicerche (idRicerca,descRicerca) VALUES (5,'old5'),(9,'old9');"
                                    "INSERT INTO tSistemi (idSis,descrizione,sisTipo) VALUES (5,'old5','U'),(9,'old9','U');"
                                    "INSERT INTO tSistemaDetail (idSis,combinazione) VALUES (5,'1,2'),(9,'3,4');";

TEST(KeysGivenOnce, ADatabaseOfAnEarlierVersionKeepsItsKeysAndGoesOnFromTheLargest)
{
    testsupport::FixtureDb db(kEarlierVersion);
    Program p(db.connectionString());
    ASSERT_EQ(scalar(*p.cn, QStringLiteral("SELECT count(*) FROM sqlite_sequence WHERE name IN ('tRicerche','tSistemi')")).toInt(), 0);
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        const qint32 key = kind.saveNew(p, QStringLiteral("new"));
        EXPECT_EQ(key, 10);
        ASSERT_TRUE(kind.remove(p, key));
        EXPECT_EQ(kind.saveNew(p, QStringLiteral("again")), 11);
        EXPECT_EQ(rowsOf(*p.cn, kind), (QStringList{row(5, "old5"), row(9, "old9"), row(11, "again")}));
    }
}

// The largest key deleted before anything was saved: the delete leaves its key marked as given.
TEST(KeysGivenOnce, ADeleteOnADatabaseOfAnEarlierVersionKeepsTheKeyItFrees)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        testsupport::FixtureDb db(kEarlierVersion);
        Program p(db.connectionString());
        ASSERT_TRUE(kind.remove(p, 9));
        const qint32 key = kind.saveNew(p, QStringLiteral("new"));
        EXPECT_EQ(key, 10);
        EXPECT_EQ(rowsOf(*p.cn, kind), (QStringList{row(5, "old5"), row(10, "new")}));
    }
}

// The database as the build makes it: the shipped systems hold keys 1 to the largest, and no
// key of theirs is given again, whether the largest is deleted or edited (an edit stores the
// system anew under a new key).
TEST(KeysGivenOnce, OnTheDatabaseAsShippedNoKeyOfAShippedSystemIsGivenAgain)
{
    const Kind& systems = kKinds[1];
    const struct {
        const char* what;
        const char* stored; // the description the act stored
        std::function<qint32(Program&, qint32 largest)> act; // the key it stored under
    } cases[] = {
        {"the largest deleted, then a new system saved", "new",
         [&](Program& p, qint32 largest) {
             EXPECT_TRUE(systems.remove(p, largest));
             return systems.saveNew(p, QStringLiteral("new"));
         }},
        {"the largest edited", "edited",
         [&](Program& p, qint32 largest) {
             qint32 key = largest;
             EXPECT_TRUE(systems.edit(p, key, QStringLiteral("edited")));
             return key;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<testsupport::FixtureDb> db = testsupport::FixtureDb::copyOfArchive();
        Program p(db->connectionString());
        const qint32 largest = scalar(*p.cn, QStringLiteral("SELECT max(idSis) FROM tSistemi")).toInt();
        ASSERT_GT(largest, 1);
        const qint32 key = c.act(p, largest);
        EXPECT_EQ(key, largest + 1);
        EXPECT_EQ(scalar(*p.cn, QStringLiteral("SELECT count(*) FROM tSistemi WHERE idSis=%1").arg(largest)).toInt(), 0);
        EXPECT_EQ(scalar(*p.cn, QStringLiteral("SELECT descrizione FROM tSistemi WHERE idSis=%1").arg(key)).toText(),
                  QLatin1String(c.stored));
    }
}

TEST(KeysGivenOnce, AnEditOfARowTheOtherProgramDeletedLandsOnNoOtherRow)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        testsupport::FixtureDb db;
        Program a(db.connectionString()), b(db.connectionString());
        const qint32 kept = kind.saveNew(a, QStringLiteral("a1"));
        const qint32 picked = kind.saveNew(a, QStringLiteral("a2"));
        ASSERT_GT(picked, kept);
        // A has its newest row picked; B deletes it and saves one of its own.
        ASSERT_TRUE(kind.remove(b, picked));
        const qint32 other = kind.saveNew(b, QStringLiteral("b3"));
        ASSERT_GT(other, 0);
        const QStringList before = rowsOf(*a.cn, kind);
        ASSERT_EQ(before, (QStringList{row(kept, "a1"), row(other, "b3")}));

        qint32 key = picked;
        if (kind.editOfAGoneRowStoresItAnew) {
            EXPECT_TRUE(kind.edit(a, key, QStringLiteral("a2 edited")));
            EXPECT_GT(key, other);
            EXPECT_EQ(rowsOf(*a.cn, kind), before + QStringList{row(key, "a2 edited")});
            ASSERT_TRUE(kind.remove(a, key));
        } else {
            EXPECT_FALSE(kind.edit(a, key, QStringLiteral("a2 edited")));
            EXPECT_EQ(key, picked);
            EXPECT_EQ(rowsOf(*a.cn, kind), before);
            EXPECT_TRUE(db.log(kLibLog).contains(QStringLiteral(" %1 is no longer stored").arg(picked)));
        }
        // An edit of a row still there goes through.
        key = other;
        EXPECT_TRUE(kind.edit(a, key, QStringLiteral("b3 edited")));
        EXPECT_EQ(rowsOf(*a.cn, kind).size(), 2);
        EXPECT_TRUE(rowsOf(*a.cn, kind).last().endsWith(QStringLiteral("|b3 edited")));
    }
}

TEST(KeysGivenOnce, TwoProgramsSavingAtOnceNeverCollide)
{
    constexpr int kSaves = 60;
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        testsupport::FixtureDb db;
        // Each program waits for the other's write as long as it takes.
        QString cs = db.connectionString();
        cs.replace(QStringLiteral("Timeout=1000"), QStringLiteral("Timeout=60000"));
        Program a(cs), b(cs);
        std::vector<qint32> keys[2];
        const auto saveMany = [&kind](Program& p, const char* prefix, std::vector<qint32>& out) {
            for (int i = 0; i < kSaves; ++i)
                out.push_back(kind.saveNew(p, QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i)));
        };
        std::thread other([&] { saveMany(b, "b", keys[1]); });
        saveMany(a, "a", keys[0]);
        other.join();

        QSet<qint32> distinct;
        for (const std::vector<qint32>& k : keys)
            for (qint32 key : k) {
                EXPECT_GT(key, 0);
                distinct.insert(key);
            }
        EXPECT_EQ(distinct.size(), 2 * kSaves);
        EXPECT_EQ(rowsOf(*a.cn, kind).size(), 2 * kSaves);
        EXPECT_EQ(recordCount(db.log(QStringLiteral("ErrConnector.log"))), 0);
    }
}
