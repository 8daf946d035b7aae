// What the program writes while the archive update imports: the import reads its lines with
// yields and writes its rows in one transaction without them, so a write made in a yield stands
// on its own whatever becomes of the import, and the import numbers its draws from the archive
// as it stands when it writes them.
#include "HookScopes.h"
#include "TestSupport.h"
#include "UpdateTestSupport.h"
#include "components/cLotto.h"
#include "components/cSistemi.h"
#include "update/ArchiveUpdate.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

using updatetest::storicoCount;
using updatetest::storicoRows;

namespace {
// The last stored draw: 2024-04-11, contest 35; saved search 1.
const char* kStored = "INSERT INTO storico (concorsoNumero,dtEstr,ruota,estr1,estr2,estr3,estr4,estr5) VALUES "
                      "(33,'2024-04-06','BA',1,2,3,4,5),(34,'2024-04-09','BA',1,2,3,4,5),"
                      "(35,'2024-04-11','BA',6,7,8,9,10),(35,'2024-04-11','CA',11,12,13,14,15);"
                      "INSERT INTO tRicerche VALUES (1,'prima','5',1,'1','2024-01-02',NULL,NULL);";

// The file: eleven wheels on 2024/04/13 and on 2024/04/16.
QByteArray newDraws()
{
    QByteArray text;
    for (const char* date : {"2024/04/13", "2024/04/16"})
        for (const char* wheel : {"BA", "CA", "FI", "GE", "MI", "NA", "PA", "RM", "TO", "VE", "RN"})
            text += QByteArray(date) + '\t' + wheel + "\t1\t2\t3\t4\t5\n";
    return text;
}

int scalar(cConnectionDB& cn, const QString& sql)
{
    const ado::RecordsetPtr rs = cn.rsGetSQL(sql);
    return rs && !rs->EOF_() ? rs->value(0).toInt() : -1;
}

// A fixture, the file, and an import with `atYield` run at each of its yields (counted from 1).
struct Meanwhile {
    testsupport::FixtureDb db{kStored};
    std::shared_ptr<cConnectionDB> cn = db.open();
    QTemporaryDir dir;
    updatetest::Status status;
    ArchiveUpdate update{cn, dir.path(), status.sink()};

    qint32 import(const std::function<void(int)>& atYield)
    {
        const QString path = dir.filePath(QStringLiteral("storico.txt"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(newDraws());
        file.close();
        int yields = 0;
        const testsupport::YieldScope hook([&] { atYield(++yields); });
        return update.StoricoUpdate(path, 1);
    }
};
} // namespace

// A search edited, a search stored as new, a draw deleted and a system stored in a yield of the
// import, which is then refused at its end by another program reading, or stopped by the user:
// each write is done and stays.
TEST(StoricoUpdateMeanwhile, WritesMadeDuringTheImportStandWhenItIsRefusedOrStopped)
{
    const struct {
        const char* why;
        // Runs at the yield after the writes; may hold another program's lock until the end.
        std::function<void(Meanwhile&, std::optional<testsupport::DbLock>&)> end;
    } cases[] = {
        {"another program reads as the import commits",
         [](Meanwhile& t, std::optional<testsupport::DbLock>& reader) {
             reader.emplace(t.db.path(), testsupport::DbLock::Kind::Read);
             EXPECT_TRUE(reader->held());
         }},
        {"the user stops the update", [](Meanwhile& t, std::optional<testsupport::DbLock>&) { t.update.requestStop(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Meanwhile t;
        cLotto lotto;
        lotto.setActiveConnection(t.cn);
        cSistemi sistemi;
        sistemi.setActiveConnection(t.cn);
        const Variant day(QDate(2024, 4, 20));
        std::optional<testsupport::DbLock> reader;
        QStringList done;
        qint32 systemId = 0;
        const qint32 n = t.import([&](int yield) {
            if (yield == 3) {
                if (lotto.SaveRicerchePersonalizzate(1, QStringLiteral("modificata"), QStringLiteral("5,6"), 2, QStringLiteral("1"), day, {}, {}))
                    done << QStringLiteral("search edited");
                if (lotto.SaveRicerchePersonalizzate(0, QStringLiteral("nuova"), QStringLiteral("7"), 1, QStringLiteral("2"), day, {}, {}))
                    done << QStringLiteral("search stored as new");
                if (lotto.DelEstrazione(Variant(QDate(2024, 4, 6))))
                    done << QStringLiteral("draw deleted");
                if (sistemi.SalvaSistema(systemId, QStringLiteral("1,2\r\n1,3"), QStringLiteral("Alfa"), QStringLiteral("tre"),
                                         QStringLiteral("1,2,3"), 3, 2, 2, 2))
                    done << QStringLiteral("system stored");
            }
            if (yield == 4)
                c.end(t, reader);
        });
        reader.reset();
        EXPECT_EQ(n, -1);
        EXPECT_FALSE(t.cn->activeConnection()->inTransaction());
        EXPECT_EQ(done, (QStringList{"search edited", "search stored as new", "draw deleted", "system stored"}));
        EXPECT_EQ(scalar(*t.cn, "SELECT count(*) FROM tRicerche WHERE idRicerca=1 AND descRicerca='modificata' AND numeri='5,6'"), 1);
        EXPECT_EQ(scalar(*t.cn, "SELECT count(*) FROM tRicerche WHERE idRicerca=2 AND descRicerca='nuova'"), 1);
        EXPECT_EQ(storicoRows(*t.cn), (QStringList{"34 2024-04-09 BA 1 2 3 4 5", "35 2024-04-11 BA 6 7 8 9 10",
                                                   "35 2024-04-11 CA 11 12 13 14 15"}));
        EXPECT_EQ(systemId, 1);
        EXPECT_EQ(scalar(*t.cn, "SELECT count(*) FROM tSistemi WHERE idSis=1 AND titolo='Alfa'"), 1);
        EXPECT_EQ(scalar(*t.cn, "SELECT count(*) FROM tSistemaDetail WHERE idSis=1"), 2);
    }
}

// The last stored draw moves in a yield of the import: deleted by this program, or a later draw
// stored by another program. The import numbers its draws on from the last stored draw as it
// then is, and adds no line that is not newer than it.
TEST(StoricoUpdateMeanwhile, TheImportNumbersFromTheArchiveAsItIsWhenItWrites)
{
    const struct {
        const char* why;
        std::function<bool(Meanwhile&)> change;
        qint32 handled;
        QStringList after; // "contest date rows" of the dates after 2024-04-11
    } cases[] = {
        {"this program deletes the last stored draw",
         [](Meanwhile& t) {
             cLotto lotto;
             lotto.setActiveConnection(t.cn);
             return lotto.DelEstrazione(Variant(QDate(2024, 4, 11)));
         },
         22,
         {"35 2024-04-13 11", "36 2024-04-16 11"}},
        {"another program stores the first new date on one wheel",
         [](Meanwhile& t) {
             const std::shared_ptr<cConnectionDB> other = t.db.open();
             return other->Execute(Variant(QStringLiteral(
                 "INSERT INTO storico (concorsoNumero,dtEstr,ruota,estr1,estr2,estr3,estr4,estr5) VALUES (36,'2024-04-13','VE',90,89,88,87,86)")));
         },
         11,
         {"36 2024-04-13 1", "37 2024-04-16 11"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Meanwhile t;
        bool changed = false;
        const qint32 n = t.import([&](int yield) {
            if (yield == 3)
                changed = c.change(t);
        });
        ASSERT_TRUE(changed);
        EXPECT_EQ(n, c.handled);
        QStringList after;
        for (ado::RecordsetPtr rs = t.cn->rsGetSQL("SELECT concorsoNumero||' '||dtEstr||' '||count(*) FROM storico WHERE dtEstr > '2024-04-11' "
                                                   "GROUP BY dtEstr, concorsoNumero ORDER BY dtEstr");
             rs && !rs->EOF_(); rs->MoveNext())
            after << rs->value(0).toText();
        EXPECT_EQ(after, c.after);
    }
}

// Another program starts writing in a yield of the import: the import waits for it, and goes on
// once the other program is done.
TEST(StoricoUpdateMeanwhile, AnotherProgramsWriteIsWaitedFor)
{
    Meanwhile t;
    std::optional<testsupport::DbLock> writer;
    const testsupport::WaitWatch waits([&] { writer.reset(); });
    const qint32 n = t.import([&](int yield) {
        if (yield == 3) {
            writer.emplace(t.db.path(), testsupport::DbLock::Kind::Write);
            EXPECT_TRUE(writer->held());
        }
    });
    EXPECT_EQ(waits.begun, 1);
    EXPECT_EQ(n, 22);
    EXPECT_EQ(storicoCount(*t.cn), 4 + 22);
}
