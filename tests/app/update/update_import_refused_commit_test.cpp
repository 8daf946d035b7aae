// An import whose commit is refused leaves nothing of its draws, also in what the program read
// while it ran: what the program reads during the import's yields is the archive as it was.
#include "HookScopes.h"
#include "TestSupport.h"
#include "UpdateTestSupport.h"
#include "components/cLotto.h"
#include "update/ArchiveUpdate.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(StoricoUpdate, ACommitRefusedByAnotherProgramsReadLeavesNoDrawInTheReadsOfTheImport)
{
    // The last stored draw: 2024-04-11.
    testsupport::FixtureDb db("INSERT INTO storico (concorsoNumero,dtEstr,ruota,estr1,estr2,estr3,estr4,estr5) VALUES "
                              "(34,'2024-04-09','BA',1,2,3,4,5),(35,'2024-04-11','BA',6,7,8,9,10);");
    const std::shared_ptr<cConnectionDB> cn = db.open();
    cLotto lotto;
    lotto.setActiveConnection(cn);
    const Variant far(QDate(2030, 1, 1));
    ASSERT_EQ(lotto.GetDataEstrazioneDaConta(1, far), Variant(QDate(2024, 4, 11)));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("storico.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("2024/04/13\tBA\t1\t2\t3\t4\t5\n2024/04/16\tBA\t6\t7\t8\t9\t10\n2024/04/18\tBA\t11\t12\t13\t14\t15\n");
    file.close();

    updatetest::Status status;
    ArchiveUpdate update(cn, dir.path(), status.sink());
    Variant readDuringImport;
    qint32 imported = 0;
    {
        // Another program reads the archive: the import's commit cannot complete.
        testsupport::DbLock reader(db.path(), testsupport::DbLock::Kind::Read);
        ASSERT_TRUE(reader.held());
        // A window reads the newest draw whenever the import lets the event loop run.
        testsupport::YieldScope hook([&] { readDuringImport = lotto.GetDataEstrazioneDaConta(1, far); });
        imported = update.StoricoUpdate(path, 1);
    }
    ASSERT_EQ(imported, -1);
    EXPECT_EQ(readDuringImport, Variant(QDate(2024, 4, 11))) << "a read during the import saw its draws before they were stored";
    EXPECT_EQ(updatetest::storicoCount(*cn), 2);
    EXPECT_EQ(lotto.GetDataEstrazioneDaConta(1, far), Variant(QDate(2024, 4, 11)));
    EXPECT_EQ(lotto.GetDataEstrazioneDaConta(2, far), Variant(QDate(2024, 4, 9)));
}
