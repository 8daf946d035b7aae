// The older dialog generation: flags, the file-name buffer and its reading back, and live shows.
#include "dialogs/CDialogEx.h"
#include "dialogs/CommonDialog.h"
#include "CDialogExTestSupport.h"

#include "runtime/RtError.h"

#include <gtest/gtest.h>

using namespace dialogtest;

namespace {
const QChar nul(0);
}

TEST(CommonDialog, ShowFlags)
{
    const struct {
        bool open;
        qint32 flags;
        bool events;
        qint32 want;
    } cases[] = {
        {true, 0, false, 0x881808},           // open defaults
        {false, 0, false, 0x88880A},          // save defaults
        {true, 0x2 | 0x200, false, 0x880220}, // open drops the overwrite prompt; several files need the hook
        {false, 0x200 | 0x2, false, 0x880002}, // save drops multiple selection
        {true, 0x400000 | 0x1000, false, 0x881000}, // no events: no include notification
        {true, 0x400000 | 0x1000, true, 0xC81020},  // events: hook and notification
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommonDialog::showFlags(c.open, c.flags, c.events), c.want) << std::hex << c.flags;
}

TEST(CommonDialog, BufferSizing)
{
    const struct {
        QString name;
        qint32 maxFile;
        int size;
        qint32 maxAfter;
    } cases[] = {
        {QStringLiteral("a.txt"), 0, 520, 520},
        {QStringLiteral("a.txt"), 100, 100, 100},
        {QString(600, u'x'), 0, 600, 600},
        {QString(30, u'x'), 10, 30, 30},
    };
    for (const auto& c : cases) {
        qint32 maxFile = c.maxFile;
        const QString buffer = CommonDialog::sizeBuffer(c.name, maxFile);
        EXPECT_EQ(buffer.size(), c.size) << c.maxFile;
        EXPECT_TRUE(buffer.startsWith(c.name));
        EXPECT_EQ(buffer.mid(c.name.size()), QString(c.size - c.name.size(), nul));
        EXPECT_EQ(maxFile, c.maxAfter);
    }
}

TEST(CommonDialog, ReadingTheBufferBack)
{
    // One file: cut at the first NUL.
    EXPECT_EQ(CommonDialog::readBack(QStringLiteral("/d/a.txt") + QString(10, nul), 3), QStringLiteral("/d/a.txt"));
    // No offset: nothing.
    EXPECT_EQ(CommonDialog::readBack(QStringLiteral("/d/a.txt"), 0), QString());
    // Several: folder, NUL, names, double NUL; what follows is ignored.
    const QString many = QStringLiteral("/d") + nul + QStringLiteral("a.txt") + nul + QStringLiteral("b.txt") + nul + nul +
                         QStringLiteral("junk");
    EXPECT_EQ(CommonDialog::readBack(many, 3), QStringLiteral("/d/a.txt") + nul + QStringLiteral("/d/b.txt"));
    // The buffer this desktop's results make reads back to the same paths.
    for (const QStringList& paths : {QStringList{QStringLiteral("/x/y/one.txt")},
                                     QStringList{QStringLiteral("/x/y/one.txt"), QStringLiteral("/x/y/two.txt")}}) {
        int offset = 0;
        const QString buffer = CommonDialog::resultBuffer(paths, offset);
        EXPECT_EQ(offset, 5);
        EXPECT_EQ(CommonDialog::readBack(buffer, offset), paths.join(nul));
    }
}

TEST(CommonDialog, ErrorTexts)
{
    CDialogEx dlg(CDialogEx::PlatformVersion{5, 1});
    dlg.setCancelError(true);
    dlg.setFlagsDialog(0);
    bool closed = false;
    QObject ctx; // ends the connection with the locals it writes
    QObject::connect(&dlg, &CDialogEx::DialogXPInit, &ctx, [&](QWidget* w) { closed = dlg.CloseDialog(w, 12290); });
    try {
        dlg.ShowSave(nullptr, 1);
        FAIL() << "a close with an error code raises";
    } catch (const RtError& e) {
        EXPECT_EQ(e.number(), 12290);
        EXPECT_EQ(e.description(), QStringLiteral("A file name is invalid."));
        EXPECT_EQ(e.source(), QStringLiteral("Common Dialog Save"));
    }
    EXPECT_TRUE(closed);
}

TEST(CommonDialog, LiveShowsOnVersionFive)
{
    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("a.txt")));
    touch(dir.filePath(QStringLiteral("b.txt")));
    CDialogEx dlg(CDialogEx::PlatformVersion{5, 1});
    ASSERT_EQ(dlg.Version(), 5);
    dlg.setInitDir(dir.path());
    dlg.setDefaultExt(QStringLiteral("txt"));
    whenDialogIsUp([](QFileDialog* d) { typeAndAccept(d, QStringLiteral("new")); });
    ASSERT_TRUE(dlg.ShowSave());
    EXPECT_EQ(dlg.FileName(), dir.filePath(QStringLiteral("new.txt")));
    EXPECT_EQ(dlg.FlagsDialog(), 0x88880A);
    EXPECT_EQ(dlg.Filter(), QStringLiteral("All Files|*.*"));

    CDialogEx many(CDialogEx::PlatformVersion{5, 1});
    many.setInitDir(dir.path());
    many.setFlagsDialog(0x200 | 0x1000);
    whenDialogIsUp([](QFileDialog* d) { enterAndAccept(d, QStringLiteral("\"a.txt\" \"b.txt\"")); });
    ASSERT_TRUE(many.ShowOpen());
    EXPECT_EQ(many.FileName(), dir.filePath(QStringLiteral("a.txt")) + nul + dir.filePath(QStringLiteral("b.txt")));

    // A cancel: an empty name, the cancel code.
    whenDialogIsUp(cancel);
    EXPECT_FALSE(many.ShowOpen());
    EXPECT_EQ(many.FileName(), QString());
    EXPECT_EQ(many.LastError(), CDialogEx::CancelledError);
}
