// The rule every maker and copier of data.bin keeps: a file of 0 bytes holds no data and counts
// as missing; anything else at the path holds data and is never replaced.
#include "TestSupport.h"
#include "components/EmptyFile.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

std::filesystem::path nativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

} // namespace

TEST(EmptyFile, OnlyAFileOfNoBytesOrNoFileHoldsNoData)
{
    const struct {
        const char* what;
        std::function<void(const QString& path)> make;
        bool empty;
        bool holdsData;
    } cases[] = {
        {"nothing", [](const QString&) {}, false, false},
        {"a file of 0 bytes", [](const QString& path) { writeFile(path, {}); }, true, false},
        {"a file of 1 byte", [](const QString& path) { writeFile(path, "x"); }, false, true},
        {"a folder", [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); }, false, true},
        {"a link to a file of 0 bytes",
         [](const QString& path) {
             writeFile(path + QStringLiteral(".target"), {});
             ASSERT_TRUE(QFile::link(path + QStringLiteral(".target"), path));
         },
         true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data.bin"));
        c.make(path);
        EXPECT_EQ(emptyfile::isEmptyFile(nativePath(path)), c.empty);
        EXPECT_EQ(emptyfile::holdsData(nativePath(path)), c.holdsData);
    }
}

// A file in a folder the program may not search cannot be measured: for all the program knows it
// holds data, and it is not one to replace, whatever it holds.
TEST(EmptyFile, AFileThatCannotBeLookedAtHoldsData)
{
    for (const QByteArray& bytes : {QByteArray(), QByteArray("x")}) {
        SCOPED_TRACE(bytes.size());
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("private"));
        ASSERT_TRUE(QDir().mkdir(folder));
        const QString path = folder + QStringLiteral("/data.bin");
        writeFile(path, bytes);
        const testsupport::FolderPermissions unsearchable(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        struct stat st;
        ASSERT_NE(::stat(QFile::encodeName(path).constData(), &st), 0) << "the folder can still be searched";
        ASSERT_EQ(errno, EACCES);
        EXPECT_FALSE(emptyfile::isEmptyFile(nativePath(path)));
        EXPECT_TRUE(emptyfile::holdsData(nativePath(path)));
    }
}
