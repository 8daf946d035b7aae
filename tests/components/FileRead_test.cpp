/*
 * Runs FileRead on real files in a temporary folder: an empty one, a missing one, one with bytes
 * above 0x7F and one whose folder does not exist.
 */
#include "components/FileRead.h"
#include "TestSupport.h"
#include "runtime/RtError.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(FileRead, WholeFileOneCharacterPerByte)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.txt"));
    QFile(empty).open(QIODevice::WriteOnly);
    EXPECT_EQ(tessaro::FileRead(empty), QString());

    const QString missing = dir.filePath(QStringLiteral("missing.txt"));
    EXPECT_EQ(tessaro::FileRead(missing), QString());
    EXPECT_TRUE(QFile::exists(missing)) << "a path that names no file leaves an empty file";

    const QString high = dir.filePath(QStringLiteral("high.txt"));
    QFile f(high);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("a\x80\xC8\r\n");
    // Closing flushes the buffered bytes, so the read by path below finds them on disk.
    f.close();
    // Byte 0x80 reads as € and 0xC8 as È, as in Windows-1252; CR LF stays two characters.
    EXPECT_EQ(tessaro::FileRead(high), QString::fromUtf8("a€È\r\n"));

    EXPECT_THROW(tessaro::FileRead(dir.filePath(QStringLiteral("no/such/folder/x.txt"))), RtError);
}
