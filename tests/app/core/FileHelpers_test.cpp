/*
 * Checks the file helpers of mFSO and mFunctions: splitting names, making temporary files, reading
 * and writing Windows-1252 text through numbered files, and handing documents to the desktop. The
 * fixture points TMPDIR at a private folder, so the files made here stay out of the real one.
 * Files go through FileOpen, which returns a number, then FileWrite and FileClose with that
 * number; the bytes on disk are then compared. Openings of documents are caught by a handler that
 * records the URL or refuses it, so no program is started. Message boxes are recorded by the base
 * fixture, and a count of zero proves that a helper reported no error.
 */
#include "CoreTestSupport.h"
#include "core/SysParam.h"
#include "core/mFSO.h"
#include "runtime/Cp1252.h"
#include "runtime/Shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

using namespace coretest;

namespace {

// Adds a private temporary folder to the core set-up. The folder is created with the fixture
// object, before SetUp changes TMPDIR, so it lies in the machine's usual temporary folder.
// TearDown undoes its own changes before it calls the base.
class FileHelpers : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(dir.path()));
    }
    void TearDown() override
    {
        // qgetenv gives a null array for a variable that was not set and an empty one for a
        // variable set to nothing, so the variable is removed only in the first case.
        if (oldTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTmp);
        rt::setShellOpenHandler({});
        CoreTest::TearDown();
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Returns the values 0 to 255 once each, in order. They are appended as single chars because a
    // C string would end at the zero byte.
    static QByteArray allBytes()
    {
        QByteArray b;
        for (int i = 0; i < 256; ++i)
            b.append(char(i));
        return b;
    }
    QTemporaryDir dir;
    QByteArray oldTmp;
};

TEST_F(FileHelpers, FileNameAndExtension)
{
    struct Name {
        QString in, out;
    } names[] = {
        {QStringLiteral("C:\\dir\\file.txt"), QStringLiteral("file.txt")},
        {QStringLiteral("/opt/ruvello/data.bin"), QStringLiteral("data.bin")},
        {QStringLiteral("a/b\\c.txt"), QStringLiteral("c.txt")},
        {QStringLiteral("file"), QStringLiteral("file")},
        {QStringLiteral("C:\\dir\\"), QString()},
        {QString(), QString()},
    };
    // Both kinds of slash separate, even when mixed, and the last one counts: "a/b\c.txt" gives
    // "c.txt". A path that ends in a separator has an empty file name.
    for (const Name& n : names)
        EXPECT_EQ(mFSO::GetFileName(n.in), n.out) << n.in.toStdString();
    struct Ext {
        QString in;
        bool lower;
        QString out;
    } exts[] = {
        {QStringLiteral("setup.EXE"), true, QStringLiteral(".exe")},
        {QStringLiteral("setup.EXE"), false, QStringLiteral(".EXE")},
        {QStringLiteral("README"), true, QStringLiteral("readme")},
        {QStringLiteral("README"), false, QStringLiteral("README")},
        {QStringLiteral("archive.tar.gz"), false, QStringLiteral(".gz")},
        {QStringLiteral("name."), false, QStringLiteral(".")},
        {QString(), true, QString()},
    };
    // The result keeps its dot and starts at the last one, so "archive.tar.gz" gives ".gz" and
    // "name." gives ".". Without a dot the whole name comes back, so a caller can't take a
    // non-empty result as proof of an extension.
    for (const Ext& e : exts)
        EXPECT_EQ(mFSO::GetFileExtension(e.in, e.lower), e.out) << e.in.toStdString();
}

TEST_F(FileHelpers, TempFileNamesAreNewFilesMadeInTheTemporaryFolder)
{
    const QString folder = mFSO::GetTempPath();
    EXPECT_TRUE(folder.endsWith(u'/'));
    // Canonical paths are compared because the temporary folder may be reached through a link, and
    // then the plain texts differ.
    EXPECT_EQ(QDir(folder).canonicalPath(), QDir(dir.path()).canonicalPath());
    const QString a = mFSO::GetTempFileName(QStringLiteral("TXT"));
    const QString b = mFSO::GetTempFileName(QStringLiteral("TXT"));
    // An extension of blanks counts as none, so the name gets no dot either.
    const QString bare = mFSO::GetTempFileName(QStringLiteral("  "));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^tmp[A-Za-z0-9]{6}\\.TXT$")).match(a).hasMatch()) << a.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^tmp[A-Za-z0-9]{6}$")).match(bare).hasMatch()) << bare.toStdString();
    EXPECT_NE(a, b);
    for (const QString& n : {a, b, bare}) {
        // The helper returns a bare name, and joining it to the folder works only because
        // GetTempPath ends in a slash.
        const QFileInfo fi(folder + n);
        EXPECT_TRUE(fi.isFile()) << n.toStdString();
        EXPECT_EQ(fi.size(), 0);
    }
    // Only the returned names exist: no second file beside each.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

TEST_F(FileHelpers, EveryByteValueRoundTrips)
{
    // One character stands for one byte, so the cut at 100 characters is also a cut at 100 bytes.
    // Windows-1252 leaves a few byte values without a character, and those have to survive the way
    // there and back too.
    const QString text = rt::fromCp1252(allBytes());
    const QString p = path(QStringLiteral("bytes.txt"));
    const short n = mFSO::FileOpen(p, true);
    ASSERT_GT(n, 0);
    mFSO::FileWrite(n, text.left(100));
    mFSO::FileWrite(n, QString()); // nothing written, no message
    mFSO::FileWrite(n, text.mid(100)); // successive writes append
    mFSO::FileClose(n);
    EXPECT_EQ(testsupport::readAll(p), allBytes());
    EXPECT_EQ(mFSO::FileRead(p), text);
    QByteArray bytes;
    mFSO::StringToArray(QStringLiteral("È’a"), bytes);
    // The curly apostrophe is U+2019 in the string but the single byte 92 in Windows-1252, between
    // c8 for È and 61 for a.
    EXPECT_EQ(bytes, QByteArray::fromHex("c89261"));
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(FileHelpers, OpenWithoutDeleteOverwritesFromTheStart)
{
    const QString p = path(QStringLiteral("old.txt"));
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ABCDEF");
    f.close();
    short n = mFSO::FileOpen(p, false);
    mFSO::FileWrite(n, QStringLiteral("xy"));
    mFSO::FileClose(n);
    // Without the delete flag the old content is not cut off: two new bytes over "ABCDEF" leave
    // the last four, "CDEF", in place.
    EXPECT_EQ(testsupport::readAll(p), QByteArray("xyCDEF"));
    n = mFSO::FileOpen(p, true);
    mFSO::FileWrite(n, QStringLiteral("z"));
    mFSO::FileClose(n);
    EXPECT_EQ(testsupport::readAll(p), QByteArray("z"));
}

TEST_F(FileHelpers, DeleteFirstReplacesALinkWithoutTouchingItsTarget)
{
    const QString target = path(QStringLiteral("victim.txt"));
    QFile t(target);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("keep me");
    t.close();
    const QString link = path(QStringLiteral("report.TXT"));
    ASSERT_TRUE(QFile::link(target, link));
    // The delete flag removes the link itself and a new plain file takes its name. Emptying the
    // file through the link instead would destroy the target's "keep me".
    const short n = mFSO::FileOpen(link, true);
    ASSERT_GT(n, 0);
    mFSO::FileWrite(n, QStringLiteral("report"));
    mFSO::FileClose(n);
    EXPECT_EQ(testsupport::readAll(target), QByteArray("keep me"));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(testsupport::readAll(link), QByteArray("report"));
}

TEST_F(FileHelpers, FailuresAreLoggedWithTheirLabels)
{
    // FileOpen signals failure with 0, which is why the other tests ask for a number above 0
    // before they write.
    EXPECT_EQ(mFSO::FileOpen(path(QStringLiteral("no/such/folder/x.txt")), true), 0);
    EXPECT_EQ(mFSO::FileRead(dir.path()), QString()); // a folder cannot be read as a file
    mFSO::FileWrite(77, QStringLiteral("lost"));
    mFSO::FileClose(77); // unknown number: nothing
    // Four calls give three boxes: writing to a number that is not open is reported, closing one
    // is not.
    ASSERT_EQ(boxes.count(), 3u);
    EXPECT_TRUE(boxes.text(0).contains(QStringLiteral("- Procedura: mFSO.FileOpen()")));
    EXPECT_TRUE(boxes.text(1).contains(QStringLiteral("- Procedura: mFSO.FileRead()")));
    EXPECT_TRUE(boxes.text(2).contains(QStringLiteral("- Procedura: mFSO.FileWrite()")));
}

TEST_F(FileHelpers, FileExists)
{
    // A folder counts as existing too, so a true result doesn't mean that the path can be read as
    // a file.
    EXPECT_TRUE(mFunctions::FileExists(dir.path()));
    const QString p = path(QStringLiteral("a.txt"));
    EXPECT_FALSE(mFunctions::FileExists(p));
    mFSO::FileClose(mFSO::FileOpen(p, true));
    EXPECT_TRUE(mFunctions::FileExists(p));
    EXPECT_FALSE(mFunctions::FileExists(QString()));
}

TEST_F(FileHelpers, ShelldocHandsTheTargetToTheDesktopAsOneUrl)
{
    std::vector<QUrl> opened;
    rt::setShellOpenHandler([&](const QUrl& u) {
        opened.push_back(u);
        return true;
    });
    // The name holds blanks and a semicolon, which a command line would split; it has to arrive
    // whole as the path of one local URL.
    const QString doc = path(QStringLiteral("report; rm -rf ~.txt"));
    mFSO::shelldoc(doc, 0);
    mFSO::shelldoc(QStringLiteral("https://example.org/help/index.htm?x=1&y=2"), 1);
    mFSO::shelldoc(QStringLiteral("file:///opt/Ruvello%20Prog/help/index.htm"));
    mFSO::shelldoc(QString());
    // Four calls but three URLs, as the empty target opens nothing and raises no box.
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_TRUE(opened[0].isLocalFile());
    EXPECT_EQ(opened[0].toLocalFile(), doc);
    EXPECT_EQ(opened[1].toString(), QStringLiteral("https://example.org/help/index.htm?x=1&y=2"));
    EXPECT_EQ(opened[2].toLocalFile(), QStringLiteral("/opt/Ruvello Prog/help/index.htm"));
    EXPECT_EQ(boxes.count(), 0u);
}

// The help document opens at the section asked for, whether the setting names it by URL or by
// path (a "#" in a folder's name stays part of the path); no document, nothing opens.
TEST_F(FileHelpers, ShellhelpOpensTheHelpDocumentAtTheSection)
{
    std::vector<QUrl> opened;
    rt::setShellOpenHandler([&](const QUrl& u) {
        opened.push_back(u);
        return true;
    });
    // Read as a URL, the second setting would end at its "#" and the rest would become the
    // fragment. It has to be taken as a path first and get the section added afterwards.
    for (const QString& help : {QStringLiteral("file:///opt/Ruvello%20Prog/help/index.htm"), QStringLiteral("/opt/Guida #1/index.htm")}) {
        SysParam.helpFile = help;
        mFSO::shellhelp(QStringLiteral("sistemi"));
    }
    SysParam.helpFile = QString();
    mFSO::shellhelp(QStringLiteral("sistemi"));
    ASSERT_EQ(opened.size(), 2u);
    // The section is removed before the comparison so that only the document's path is checked;
    // the loop below checks the section for both.
    EXPECT_EQ(opened[0].adjusted(QUrl::RemoveFragment).toLocalFile(), QStringLiteral("/opt/Ruvello Prog/help/index.htm"));
    EXPECT_EQ(opened[1].adjusted(QUrl::RemoveFragment).toLocalFile(), QStringLiteral("/opt/Guida #1/index.htm"));
    for (const QUrl& url : opened)
        EXPECT_EQ(url.fragment(), QStringLiteral("sistemi"));
    EXPECT_EQ(boxes.count(), 0u);
}

// Nothing on the machine can open it: the file, the help document or the address stays where it
// is, and one warning says so and where.
TEST_F(FileHelpers, WhatNothingCanOpenIsSaidWithWhereItIs)
{
    // Returning false tells the helper that the desktop couldn't open the target, which is what
    // leads to the warning.
    rt::setShellOpenHandler([](const QUrl&) { return false; });
    const QString report = path(QStringLiteral("report #1.TXT"));
    const QString head = QStringLiteral("warning|Nessun programma ha potuto aprire ");
    // Each case pairs a call with the one warning expected from it, and an empty text means no box
    // at all. A local file is named by its plain path: "report #1.TXT" keeps its "#" unescaped,
    // and the help is shown without its section. A web address is given in full, with its query.
    const struct {
        const char* why;
        std::function<void()> open;
        QString said;
    } cases[] = {
        {"a report", [&] { mFSO::shelldoc(report, 1); }, head + QStringLiteral("il file:\r\n") + report},
        {"the help at its section",
         [&] {
             SysParam.helpFile = QStringLiteral("/opt/Ruvello/help/index.htm");
             mFSO::shellhelp(QStringLiteral("sistemi"));
         },
         head + QStringLiteral("il file:\r\n/opt/Ruvello/help/index.htm")},
        {"a web page", [] { mFSO::shelldoc(QStringLiteral("https://example.org/a?b=1")); },
         head + QStringLiteral("l'indirizzo:\r\nhttps://example.org/a?b=1")},
        {"nothing at all", [] { mFSO::shelldoc(QString()); }, QString()},
    };
    for (const auto& c : cases) {
        // The boxes of the case before are dropped, so each comparison sees only what its own call
        // raised.
        boxes.shown.clear();
        c.open();
        EXPECT_EQ(boxes.lines(), c.said.isEmpty() ? QStringList{} : QStringList{c.said}) << c.why;
    }
    SysParam.helpFile = QString();
}

} // namespace
