// The three writers of storico (the database builder, the archive import and the library's
// reload) take and refuse the same draw lines, the ones the draw rule takes and refuses.
#include "update/ArchiveUpdate.h"
#include "DbBuilder.h"
#include "components/DrawRule.h"
#include "TestSupport.h"
#include "components/cLotto.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

struct DrawLine {
    const char* why;
    std::array<const char*, 5> numbers;
    bool valid;
};

// The test gives row k the date 2020/01/k, so the table can grow from its 17 rows to 31 before the
// dates stop being real.
const DrawLine kLines[] = {
    {"five different numbers", {"1", "2", "3", "4", "5"}, true},
    {"the ends of the range", {"90", "1", "45", "2", "89"}, true},
    {"five 0s: no draw", {"0", "0", "0", "0", "0"}, true},
    {"leading zeros", {"05", "7", "08", "9", "010"}, true},
    {"blanks around a number", {" 5", "7 ", "8", "9", "10"}, true},
    {"a repeated number", {"1", "1", "2", "3", "4"}, false},
    {"the first number repeated last", {"1", "2", "3", "4", "1"}, false},
    {"one 0 among numbers", {"0", "1", "2", "3", "4"}, false},
    {"four 0s", {"0", "0", "0", "0", "5"}, false},
    {"91", {"91", "1", "2", "3", "4"}, false},
    {"100", {"1", "2", "3", "4", "100"}, false},
    {"a negative number", {"-1", "2", "3", "4", "5"}, false},
    {"a sign", {"1", "2", "3", "4", "+5"}, false},
    {"a letter", {"1", "2", "3", "4", "x"}, false},
    {"an empty field", {"1", "2", "", "4", "5"}, false},
    {"a decimal", {"1", "2", "3.0", "4", "5"}, false},
    {"more digits than any whole number holds", {"1", "2", "3", "4", "99999999999999999999"}, false},
};

// Puts the separator before each number, the first included, so that the result can follow the
// wheel's "BA" directly.
QByteArray joined(const DrawLine& l, char separator)
{
    QByteArray out;
    for (const char* n : l.numbers)
        out += separator + QByteArray(n);
    return out;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // A failed ASSERT returns from this helper alone; the calling test goes on with whatever the
    // file then holds.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

TEST(DrawRule, TheThreeWritersAgreeLineByLine)
{
    QTemporaryDir dir;
    const QString schema = testsupport::sourcePath(QStringLiteral("data/schema.sql"));
    const QString seed = testsupport::sourcePath(QStringLiteral("data/seed.sql"));

    // The import adds to its archive: each line carries a later date than the one before.
    testsupport::FixtureDb importDb;
    const std::shared_ptr<cConnectionDB> importCn = importDb.open();
    ArchiveUpdate import(importCn, dir.path(), {});

    // The reload replaces its archive with the file's one record.
    testsupport::FixtureDb reloadDb;
    cLotto reload;
    reload.setActiveConnection(reloadDb.open());
    reload.setDbType(2);
    reload.setFileUpdate(dir.filePath(QStringLiteral("reload.txt")));

    int k = 0;
    for (const DrawLine& l : kLines) {
        ++k;
        const std::array<std::string_view, 5> fields{l.numbers[0], l.numbers[1], l.numbers[2], l.numbers[3], l.numbers[4]};
        // The rule itself is asked first, so a wrong row of the table shows apart from a writer
        // that strays from the rule.
        EXPECT_EQ(drawrule::readDraw(fields).has_value(), l.valid) << l.why;

        const QString archive = dir.filePath(QStringLiteral("storico%1.txt").arg(k));
        // The day is padded to two digits: row 3 becomes 2020/01/03. A refused row stores nothing,
        // so the next date is still later than the last one stored.
        const QByteArray date = QStringLiteral("2020/01/%1").arg(k, 2, 10, QChar(u'0')).toLatin1();
        writeFile(archive, date + "\tBA" + joined(l, '\t') + '\n');
        // An empty text means that the database was built; otherwise it holds the reason, which is
        // printed when the outcome differs from the table.
        const std::string built = buildDatabase(dir.filePath(QStringLiteral("built%1.bin").arg(k)).toStdString(),
                                                {schema.toStdString(), seed.toStdString(), archive.toStdString(), {}});
        EXPECT_EQ(built.empty(), l.valid) << l.why << ": " << built;

        EXPECT_EQ(import.StoricoUpdate(archive, 1), l.valid ? 1 : -1) << l.why;

        // The reload reads the same numbers in another layout: # between the fields and the day
        // first in the date. The file is written over for each row, under the name set before the
        // loop.
        writeFile(reload.FileUpdate(), "r#1#04/01/2020#BA" + joined(l, '#'));
        EXPECT_EQ(reload.UpdateTblStorico(), l.valid) << l.why;
    }
}
