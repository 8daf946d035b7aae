// CRC-32, raw DEFLATE streams, text conversions, path helpers and the virtual-file layer.
#include "TestSupport.h"
#include "ZipTestBuilder.h"
#include "zip/VirtualFile.h"
#include "zip/ZipPrimitives.h"
#include "zip/cZipArchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>

using namespace zip;

// Calls the parts beneath the archive class directly: checksums, chunked deflate and inflate, text
// and DOS time decoding, path and wildcard helpers, and VirtualFile. The last gives byte arrays,
// disk files, standard handles and caller-supplied streams one interface for reading, writing and
// seeking. Its tests open or create a target, move data, and use setEof to fix the final length
// before looking at the result.
TEST(ZipCrc, KnownValueWholeAndInPieces)
{
    cZipArchive z;
    EXPECT_EQ(z.CalcCrc32Array(QByteArray("abc")), 0x352441C2u);
    // The running value starts at all ones and is carried from call to call; only after the last
    // piece is it inverted to give the CRC.
    quint32 state = 0xFFFFFFFFu;
    z.CalcCrc32Ptr("ab", 2, state);
    z.CalcCrc32Ptr("c", 1, state);
    EXPECT_EQ(~state, 0x352441C2u);
    // Agrees with zlib over data longer than one table step.
    const QByteArray big(100000, 'x');
    EXPECT_EQ(z.CalcCrc32Array(big), ziptest::crcOf(big));
}

TEST(ZipCrc, EmptyArrayIsASubscriptError)
{
    cZipArchive z;
    try {
        z.CalcCrc32Array(QByteArray());
        FAIL() << "no error";
    } catch (const RtError& e) {
        EXPECT_EQ(e.number(), 9);
    }
}

TEST(ZipText, Utf8RoundTrip)
{
    cZipArchive z;
    const QByteArray b = z.ToUtf8Array(QStringLiteral("\u00E8"));
    ASSERT_EQ(b.size(), 2);
    // U+00E8 is split into its upper 2 and lower 6 bits: 0xC0 | 0x03 = 0xC3 and 0x80 | 0x28 =
    // 0xA8.
    EXPECT_EQ(uchar(b[0]), 0xC3);
    EXPECT_EQ(uchar(b[1]), 0xA8);
    EXPECT_EQ(z.FromUtf8Array(b), QStringLiteral("\u00E8"));
    EXPECT_TRUE(z.ToUtf8Array(QString()).isEmpty());
    EXPECT_EQ(z.FromUtf8Array(QByteArray()), QString());
    // A byte that is not valid UTF-8 becomes the replacement character; it is neither dropped nor
    // reported as an error.
    EXPECT_EQ(z.FromUtf8Array(QByteArray("\xFF")), QString(QChar(0xFFFD)));
}

TEST(ZipText, CodePages)
{
    EXPECT_EQ(decodeText(QByteArray("\x82t\x8A"), CodePageOem), QStringLiteral("\u00E9t\u00E8"));
    EXPECT_EQ(decodeText(QByteArray("\xE0\xFF"), CodePage437), QStringLiteral("\u03B1\u00A0"));
    EXPECT_EQ(decodeText(QByteArray("\x80"), CodePage1252), QStringLiteral("\u20AC"));
    // An unknown code page yields an empty string, not an error.
    EXPECT_EQ(decodeText(QByteArray("abc"), 12345), QString());
    EXPECT_EQ(decodeText(QByteArray(), CodePageUtf8), QString());
}

TEST(ZipText, DosDateTime)
{
    // The date packs 7 bits of years since 1980, 4 of month and 5 of day: 0x4A21 gives 37, 1 and
    // 1. In the time, 0x6000 >> 11 is hour 12.
    EXPECT_EQ(fromDosDateTime(0x4A21, 0x6000), QDateTime(QDate(2017, 1, 1), QTime(12, 0, 0)));
    EXPECT_EQ(fromDosDateTime(0, 0), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    // Seconds are stored halved; fields that form no time give the zero date-time.
    EXPECT_EQ(fromDosDateTime(0x4A21, 0x600F).time(), QTime(12, 0, 30));
    // The low five bits are 31, which would mean 62 seconds, so the valid date is given up along
    // with the time.
    EXPECT_EQ(fromDosDateTime(0x4A21, 0x601F), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
}

TEST(ZipPaths, JoinSplitStrip)
{
    // A separator is added only when the folder is not empty and lacks one.
    EXPECT_EQ(joinPath("/out/", "a.txt"), "/out/a.txt");
    EXPECT_EQ(joinPath("/out", "a.txt"), "/out/a.txt");
    EXPECT_EQ(joinPath("", "a.txt"), "a.txt");
    EXPECT_EQ(splitFolder("/tmp/x/a.txt"), std::make_pair(QString("/tmp/x"), QString("a.txt")));
    // Without a slash the whole text lands in the folder part and the name stays empty.
    EXPECT_EQ(splitFolder("a.txt"), std::make_pair(QString("a.txt"), QString()));
    EXPECT_EQ(splitFolder("/a.txt"), std::make_pair(QString("/"), QString("a.txt")));
    EXPECT_EQ(stripExtension("dir/file.txt"), "dir/file");
    // Only a dot after the last slash starts an extension.
    EXPECT_EQ(stripExtension("d.x/file"), "d.x/file");
    EXPECT_EQ(cleanName("a:b?.txt"), "a_b_.txt");
    // Six characters, the control character included, are each replaced by one underscore, so the
    // length is kept.
    EXPECT_EQ(cleanName(QString("x") + QChar(7) + "<>|*\"y"), "x______y");
}

TEST(ZipPaths, Wildcards)
{
    // Each row runs through both matchers. matchFileSpec ignores case and knows only '*' and '?',
    // so "a#" is literal text to it; matchLike respects case and adds '#' for a digit and
    // bracketed sets. An unclosed '[' and a lone '-' inside brackets stand for themselves.
    struct Case {
        const char* text;
        const char* pattern;
        bool matches;
        bool like;
    } cases[] = {
        {"a.txt", "*.txt", true, true},
        {"b.TXT", "*.txt", true, false},
        {"abc", "a?c", true, true},
        {"abc", "a?", false, false},
        {"a1", "a#", false, true},
        {"ab", "a#", false, false},
        {"b", "[a-c]", false, true},
        {"d", "[!a-c]", false, true},
        {"", "*", true, true},
        {"docs\\sub\\b.TXT", "docs\\*", true, true},
        {"Docs\\a.txt", "docs\\*", true, false},
        {"axxbyyc", "a*b*c", true, true},
        {"axxbyy", "a*b*c", false, false},
        {".txt", "*.txt", true, true},
        {"a", "a**", true, true},
        {"a[b", "a[b", true, true},
        {"a-", "a[-]", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchFileSpec(c.text, c.pattern), c.matches) << c.text << " ~ " << c.pattern;
        EXPECT_EQ(matchLike(c.text, c.pattern), c.like) << c.text << " like " << c.pattern;
    }
    // Many stars over a long name stay quick (no backtracking blow-up).
    const QString longName(60000, u'a');
    EXPECT_FALSE(matchFileSpec(longName, "*a*a*a*a*a*a*a*a*b"));
    EXPECT_TRUE(matchLike(longName + "b", "*a*a*a*a*a*a*a*a*b"));
}

TEST(ZipInflate, RoundTripAndOutputLimit)
{
    QByteArray data;
    // The product passes 2^31 near the end of the loop, hence the 64-bit arithmetic.
    for (int i = 0; i < 300000; ++i)
        data.append(char('a' + (qint64(i) * 7919 % 26)));
    auto def = DeflateStream::begin(6);
    ASSERT_TRUE(def);
    QByteArray packed, output;
    quint32 inCrc = kCrcStart;
    for (qsizetype at = 0; at < data.size(); at += 70000) {
        const QByteArray part = data.mid(at, 70000);
        // The input goes in as five pieces, and only the last, which starts at 280000, carries the
        // finish flag. Each call replaces output, so it must be saved before the next one.
        ASSERT_TRUE(def->chunk(part.constData(), part.size(), at + 70000 >= data.size(), output, &inCrc));
        packed += output;
    }
    EXPECT_EQ(~inCrc, ziptest::crcOf(data));

    auto inf = InflateStream::begin();
    ASSERT_TRUE(inf);
    QByteArray unpacked;
    quint32 outCrc = kCrcStart;
    for (qsizetype at = 0; at < packed.size(); at += 1000) {
        // Cuts every 1000 bytes ignore the structure of the stream, so the decoder has to carry
        // its state across calls. A limit equal to the full size is still accepted.
        ASSERT_TRUE(inf->chunk(packed.constData() + at, std::min<qsizetype>(1000, packed.size() - at), output, &outCrc, quint64(data.size())));
        unpacked += output;
    }
    EXPECT_EQ(unpacked, data);
    EXPECT_EQ(~outCrc, ziptest::crcOf(data));

    // The same stream with a limit one byte short fails instead of producing more.
    auto capped = InflateStream::begin();
    bool ok = true;
    for (qsizetype at = 0; ok && at < packed.size(); at += 1000)
        ok = capped->chunk(packed.constData() + at, std::min<qsizetype>(1000, packed.size() - at), output, nullptr, quint64(data.size()) - 1);
    EXPECT_FALSE(ok);

    auto bad = InflateStream::begin();
    // The first three bits are all ones: a final block of the reserved type 3, which no valid
    // stream contains.
    EXPECT_FALSE(bad->chunk("\xFF\xFF\xFF\xFF", 4, output, nullptr, 1000));
}

// ---------------------------------------------------------------------------------------------
TEST(ZipVfs, BufferReads)
{
    VirtualFile v;
    v.open(QByteArray(100, 'x'));
    // Ten bytes before the end, so the first read comes back short, the next returns 0, and so
    // does one far past the end.
    v.seek(-10, 2);
    char buf[22];
    EXPECT_EQ(v.read(buf, 22), 10);
    EXPECT_EQ(v.read(buf, 22), 0);
    v.seek(500, 0);
    EXPECT_EQ(v.read(buf, 22), 0);
    EXPECT_EQ(v.name(), "[buffer]");
}

TEST(ZipVfs, BufferGrowthAndTrim)
{
    QByteArray target;
    VirtualFile v;
    v.create(target);
    v.write("a", 1);
    // The array grows ahead of the data, so until setEof trims it, its size is the reserved space
    // and not the count of bytes written: 1 byte reserves 8192, and 10000 bytes reserve 16384.
    EXPECT_EQ(target.size(), 8192);
    const QByteArray more(9999, 'b');
    v.write(more.constData(), qint32(more.size()));
    EXPECT_EQ(target.size(), 16384);
    v.setEof(QString());
    EXPECT_EQ(target.size(), 10000);
    EXPECT_EQ(target.left(2), QByteArray("ab"));

    QByteArray large;
    VirtualFile w;
    w.create(large);
    const QByteArray block(1000000, 'z');
    for (int i = 0; i < 20; ++i)
        w.write(block.constData(), qint32(block.size()));
    // 20,000,000 bytes do not fit in 2^24 = 16,777,216, so the buffer stands at 2^25.
    EXPECT_EQ(w.bufferSize(), 33554432);
    EXPECT_EQ(large.size(), 33554432);
    w.setEof(QString());
    EXPECT_EQ(large.size(), 20000000);
}

TEST(ZipVfs, MissingFileNamesErrorTwo)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("nope.zip");
    VirtualFile v;
    try {
        v.open(missing);
        FAIL() << "no error";
    } catch (const RtError& e) {
        EXPECT_EQ(e.number(), kZipErrorNumber);
        EXPECT_EQ(e.source(), "pvVfsOpen");
        EXPECT_TRUE(e.description().endsWith(" &H2 (" + missing + ")")) << e.description().toStdString();
        // Being longer than the suffix shows that a system message comes before it.
        EXPECT_GT(e.description().size(), QString(" &H2 (" + missing + ")").size());
    }
}

TEST(ZipVfs, NameEndingInSlashMakesFoldersOnly)
{
    QTemporaryDir dir;
    VirtualFile v;
    v.create(dir.filePath("a/b/c/"));
    v.close();
    EXPECT_TRUE(QFileInfo(dir.filePath("a/b/c")).isDir());
    EXPECT_EQ(QDir(dir.filePath("a/b/c")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);

    // A file standing where a folder must go.
    QFile f(dir.filePath("blocker"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    try {
        // The error names the file that blocks the folder, not the target that was asked for.
        v.create(dir.filePath("blocker/x.txt"));
        FAIL() << "no error";
    } catch (const RtError& e) {
        EXPECT_EQ(e.source(), "Ruvello");
        EXPECT_EQ(e.description(), "File already exists (" + dir.filePath("blocker") + ")");
    }
}

TEST(ZipVfs, FileWriteSeekTruncate)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.bin");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Longer than the later "hello", so leftover bytes would show if the file were not
        // emptied.
        f.write(QByteArray(50, 'q'));
    }
    VirtualFile v;
    v.create(path); // an existing file is emptied
    v.write("hello", 5);
    v.setEof(QString());
    v.close();
    EXPECT_EQ(testsupport::readAll(path), QByteArray("hello"));
}

TEST(ZipVfs, StandardHandlesStayOpen)
{
    {
        VirtualFile v;
        v.create(QStringLiteral("STDOUT:"));
        v.setEof(QString()); // a standard handle is never cut
        v.close();
    }
    // fcntl returns -1 for a closed descriptor. The check runs after the block so that it covers
    // the destructor as well as close().
    EXPECT_NE(fcntl(1, F_GETFD), -1);
}

TEST(ZipVfs, StreamRewoundBeforeFirstUseUnlessPositioned)
{
    auto s = std::make_shared<ziptest::MemoryStream>();
    s->data = "0123456789";
    VirtualFile v;
    v.open(std::shared_ptr<ZipStream>(s));
    EXPECT_EQ(s->pos, 10); // its length was asked
    char buf[4] = {};
    // Opening left the stream at its end; without a rewind before the first read this would return
    // nothing.
    EXPECT_EQ(v.read(buf, 3), 3);
    EXPECT_EQ(QByteArray(buf, 3), "012");

    VirtualFile w;
    w.open(std::shared_ptr<ZipStream>(s));
    // An explicit seek replaces the rewind, which would otherwise make the read return "012".
    w.seek(5, 0);
    EXPECT_EQ(w.read(buf, 3), 3);
    EXPECT_EQ(QByteArray(buf, 3), "567");
}
