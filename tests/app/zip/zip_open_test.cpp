// Reading an archive's directory: end record, Zip64 records, the local-header scan, names.
#include "ZipTestBuilder.h"
#include "zip/cZipArchive.h"

#include <QRandomGenerator>
#include <cmath>
#include <limits>
#include <gtest/gtest.h>

using ziptest::Entry;
using ziptest::Options;

namespace {
// Opens archives built in memory, many with one deliberate deviation, and checks the entry list,
// comment and error text that cZipArchive reports. Whether the central directory or the
// local-header scan was used is told from the attributes, which the scan leaves at 0. ErrorSpy
// records the Error signal of the archive it is attached to, so it has to be attached before
// OpenArchive, and it can cancel through the signal's flag. SparseStream stands in for archives
// too large to hold in memory.
struct ErrorSpy {
    QStringList sources, descriptions;
    QList<int> indexes;
    bool cancel = false;
    QObject ctx; // ends the connections with the recorder
    // The flag c is a reference into the emitter, so the slot must run directly during the emit; a
    // queued call would set it too late to stop anything.
    void attach(cZipArchive& z)
    {
        QObject::connect(&z, &cZipArchive::Error, &ctx, [this](qint32 idx, const QString& s, const QString& d, bool& c) {
            indexes << idx;
            sources << s;
            descriptions << d;
            if (cancel)
                c = true;
        });
    }
};

std::vector<Entry> twoEntries()
{
    Entry a;
    a.name = "stored.txt";
    a.data = "plain stored bytes";
    a.method = 0;
    a.comment = "first";
    Entry b;
    b.name = "dir/deflated.txt";
    b.data = QByteArray(5000, 'k') + "tail";
    b.attributes = 0x21;
    return {a, b};
}
} // namespace

TEST(ZipOpen, DirectoryAndFileInfo)
{
    const QByteArray zip = ziptest::build(twoEntries(), Options().withComment("archive note"));
    cZipArchive z;
    ASSERT_TRUE(z.OpenArchive(zip));
    EXPECT_EQ(z.FileCount(), 2);
    EXPECT_EQ(z.Comment(), "archive note");
    EXPECT_EQ(z.LastError(), QString());

    // Indexes that name no entry give Empty, huge and non-finite ones included.
    for (const QVariant& bad : {QVariant(-1), QVariant(2), QVariant(1e300), QVariant(-1e300), QVariant(std::nan("")),
                                QVariant(std::numeric_limits<double>::infinity()), QVariant(QStringLiteral("missing.txt"))})
        EXPECT_FALSE(z.FileInfo(bad, 0).isValid()) << bad.toString().toStdString();
    // A fractional index is accepted and brought to a whole one: 1.4 selects entry 1.
    EXPECT_EQ(z.FileInfo(1.4, 0).toString(), z.FileInfo(1, 0).toString());

    // Without a field number the whole row comes back as a list, in the order of the field
    // numbers: name, attributes, CRC, uncompressed size, compressed size, comment, time, method,
    // then an offset that is 0 for the first entry.
    const QVariantList all = z.FileInfo(0).toList();
    ASSERT_EQ(all.size(), 10);
    EXPECT_EQ(all[0].toString(), "stored.txt");
    EXPECT_EQ(all[1].toUInt(), 0x20u);
    EXPECT_EQ(all[2].toUInt(), ziptest::crcOf("plain stored bytes"));
    // Both sizes are 18, the length of the text, because a stored entry is not compressed.
    EXPECT_EQ(all[3].toULongLong(), 18u);
    EXPECT_EQ(all[4].toULongLong(), 18u);
    EXPECT_EQ(all[5].toString(), "first");
    EXPECT_EQ(all[6].toDateTime(), QDateTime(QDate(2017, 1, 1), QTime(12, 0)));
    EXPECT_EQ(all[7].toInt(), 0);
    EXPECT_EQ(all[8].toULongLong(), 0u);

    // Lookup by name ignores case and uses the backslash form that the list holds; the result is
    // the archive's own spelling, not the caller's.
    EXPECT_EQ(z.FileInfo("DIR\\DEFLATED.TXT", 0).toString(), "dir\\deflated.txt");
    EXPECT_EQ(z.FileInfo(1, 7).toInt(), 8);
    EXPECT_EQ(z.FileInfo(1, 1).toUInt(), 0x21u);
    EXPECT_GT(z.FileInfo(1, 8).toULongLong(), 0u);
    // Both limits are exclusive: with two entries index 2 is one too far, and with ten fields so
    // is field 10.
    EXPECT_FALSE(z.FileInfo(2).isValid());
    EXPECT_FALSE(z.FileInfo(0, 10).isValid());
    EXPECT_FALSE(z.FileInfo("missing.txt").isValid());
    EXPECT_EQ(z.SemVersion(), "0.3.0");
    EXPECT_EQ(z.ThunkBuildDate(), "12.1.2018 17:15:52");

    z.setFileCount(5); // more than held: refused
    EXPECT_EQ(z.FileCount(), 2);
    // Lowering the count is allowed and shortens the list.
    z.setFileCount(1);
    EXPECT_EQ(z.FileCount(), 1);
}

// An end record counts only if the comment length it declares ends exactly at the last byte of the
// archive. When none qualifies, opening still succeeds, but the entries come from the local
// headers, without comment or attributes.
TEST(ZipOpen, CommentMustReachTheEndExactly)
{
    // A comment of the full 10000-byte window is found through the end record (the scan would
    // leave Attributes 0 and no comment).
    const QByteArray longComment(10000, 'c');
    cZipArchive z;
    ASSERT_TRUE(z.OpenArchive(ziptest::build(twoEntries(), Options().withComment(longComment))));
    EXPECT_EQ(z.Comment(), QString(longComment));
    EXPECT_EQ(z.FileInfo(1, 1).toUInt(), 0x21u);

    // One byte longer is beyond the window; a byte after the comment means no record qualifies.
    for (const Options& o : {Options().withComment(QByteArray(10001, 'c')), Options().withComment("note").withTrailing("x")}) {
        cZipArchive s;
        ASSERT_TRUE(s.OpenArchive(ziptest::build(twoEntries(), o)));
        EXPECT_EQ(s.FileCount(), 2);
        EXPECT_EQ(s.Comment(), QString());
        EXPECT_EQ(s.FileInfo(1, 1).toUInt(), 0u) << "read by the local-header scan";
        EXPECT_EQ(s.FileInfo(1, 0).toString(), "dir\\deflated.txt");
    }
}

// The end record itself is valid, so its comment is kept, but its offset points to a Zip64 locator
// that is absent. Entry 0 would show attributes 0x20 if read from the central directory, so the 0
// here proves that the scan supplied the entries.
TEST(ZipOpen, OffsetFFFFWithoutLocatorFallsBackToScanKeepingComment)
{
    cZipArchive z;
    ASSERT_TRUE(z.OpenArchive(ziptest::build(twoEntries(), Options().withComment("kept").withOffsetFFFF())));
    EXPECT_EQ(z.FileCount(), 2);
    EXPECT_EQ(z.Comment(), "kept");
    EXPECT_EQ(z.FileInfo(0, 1).toUInt(), 0u);
}

TEST(ZipOpen, Zip64RecordsAndExtraBlocks)
{
    std::vector<Entry> entries = twoEntries();
    for (Entry& e : entries)
        e.zip64 = true;
    const QByteArray zip = ziptest::build(entries, Options().withZip64End());
    cZipArchive z;
    ASSERT_TRUE(z.OpenArchive(zip));
    ASSERT_EQ(z.FileCount(), 2);
    EXPECT_EQ(z.FileInfo(1, 1).toUInt(), 0x21u) << "read through the Zip64 end record";
    // 5000 filler bytes plus the four of "tail".
    EXPECT_EQ(z.FileInfo(1, 3).toULongLong(), 5004u);
    EXPECT_EQ(z.FileInfo(1, 4).toULongLong(), quint64(ziptest::rawDeflate(entries[1].data).size()));
    EXPECT_GT(z.FileInfo(1, 8).toULongLong(), 0u);
    QByteArray out;
    EXPECT_TRUE(z.Extract(out, 1));
    EXPECT_EQ(out, entries[1].data);

    // An 8-byte block serves only the first field marked 0xFFFFFFFF.
    auto block8 = [](quint64 v) {
        // Writes two extra blocks. The first takes 5 bytes, an id, a length and one data byte, and
        // must be stepped over by its length; the second is the Zip64 block, id 1, with room for a
        // single 64-bit value.
        QByteArray x;
        ziptest::put16(x, 0x5455); // another block first, skipped
        ziptest::put16(x, 1);
        x.append('\0');
        ziptest::put16(x, 1);
        ziptest::put16(x, 8);
        ziptest::put64(x, v);
        return x;
    };
    Entry one;
    one.name = "a";
    one.data = "xyz";
    one.method = 0;
    one.size32 = 0xFFFFFFFF;
    one.centralExtra = block8(77);
    Entry both = one;
    both.name = "b";
    both.compressed32 = 0xFFFFFFFF;
    cZipArchive y;
    ASSERT_TRUE(y.OpenArchive(ziptest::build({one, both})));
    // Only the uncompressed size is marked here, so it takes the 77 and the compressed size keeps
    // its 32-bit value, the 3 stored bytes.
    EXPECT_EQ(y.FileInfo(0, 3).toULongLong(), 77u);
    EXPECT_EQ(y.FileInfo(0, 4).toULongLong(), 3u);
    // With both sizes marked, the uncompressed one is served first and uses up the block. The
    // compressed size then finds no value left and reads as 0 instead of keeping the marker
    // 0xFFFFFFFF.
    EXPECT_EQ(y.FileInfo(1, 3).toULongLong(), 77u);
    EXPECT_EQ(y.FileInfo(1, 4).toULongLong(), 0u);
}

TEST(ZipOpen, HugeDeclaredCountFailsFast)
{
    // 2^40 entries claimed by a 200-byte archive: stops at the first missing header.
    const QByteArray zip = ziptest::build(twoEntries(), Options().withZip64End(quint64(1) << 40));
    cZipArchive z;
    ErrorSpy spy;
    spy.attach(z);
    EXPECT_FALSE(z.OpenArchive(zip));
    EXPECT_EQ(z.LastError(), "Invalid archive. Entry 3 has invalid signature");
    ASSERT_EQ(spy.sources.size(), 1);
    EXPECT_EQ(spy.sources[0], "cZipArchive.OpenArchive");
    // The message counts entries from 1 and the signal from 0, so "Entry 3" arrives as index 2.
    EXPECT_EQ(spy.indexes[0], 2);
    // A failure that ends the open leaves the cancel flag set even though no listener asked for
    // it.
    EXPECT_TRUE(z.m_bCancel);

    cZipArchive w;
    // The same stop is reached with the 16-bit count of the plain end record: two real headers are
    // read, and the third is missing.
    EXPECT_FALSE(w.OpenArchive(ziptest::build(twoEntries(), Options().withEndCount(65535))));
    EXPECT_EQ(w.LastError(), "Invalid archive. Entry 3 has invalid signature");
}

// The bad archive fails at its second entry, after the first has already been read. Nothing from
// that partial read may reach the list, the comment or the data source already held, or the old
// entries would no longer match the bytes they are extracted from.
TEST(ZipOpen, FailedOpenKeepsThePreviousArchive)
{
    cZipArchive z;
    ASSERT_TRUE(z.OpenArchive(ziptest::build(twoEntries(), Options().withComment("one"))));
    EXPECT_FALSE(z.OpenArchive(ziptest::build(twoEntries(), Options().withBadCentralSignature())));
    EXPECT_EQ(z.LastError(), "Invalid archive. Entry 2 has invalid signature");
    EXPECT_EQ(z.FileCount(), 2);
    EXPECT_EQ(z.Comment(), "one");
    EXPECT_EQ(z.FileInfo(0, 0).toString(), "stored.txt");
    QByteArray out;
    EXPECT_TRUE(z.Extract(out, 0)) << "the first archive can still be extracted";
    EXPECT_EQ(out, "plain stored bytes");

    EXPECT_FALSE(z.OpenArchive(QStringLiteral("/nonexistent/folder/x.zip")));
    // The suffix holds the system error number in hexadecimal, here 2 for a missing file, followed
    // by the path.
    EXPECT_TRUE(z.LastError().endsWith(" &H2 (/nonexistent/folder/x.zip)")) << z.LastError().toStdString();
    EXPECT_EQ(z.FileCount(), 2);
}

TEST(ZipOpen, ShortGarbageAndEmptyFiles)
{
    cZipArchive z;
    // These 10 bytes cannot hold an end record, which takes at least 22. Input without any entry
    // opens as an empty archive and is not an error.
    EXPECT_TRUE(z.OpenArchive(QByteArray("PK\x05\x06 short")));
    EXPECT_EQ(z.FileCount(), 0);
    EXPECT_TRUE(z.OpenArchive(QByteArray()));
    EXPECT_EQ(z.FileCount(), 0);

    // Random bytes, some of them carrying end-record and header signatures in the wrong places.
    QRandomGenerator rng(42);
    for (int round = 0; round < 50; ++round) {
        QByteArray junk(int(rng.bounded(20, 4000)), '\0');
        for (char& c : junk)
            c = char(rng.bounded(256));
        // Rounds divisible by 3 begin like a local header. Even rounds get an end-record signature
        // 22 bytes before the end, exactly where a record without a comment would start, so round
        // 6, for example, can carry both.
        if (round % 3 == 0)
            junk.replace(0, 4, "PK\x03\x04");
        if (round % 2 == 0 && junk.size() > 30)
            junk.replace(junk.size() - 22, 4, "PK\x05\x06");
        cZipArchive g;
        // Either outcome is accepted for junk, but a refusal has to leave an error text behind.
        if (g.OpenArchive(junk)) {
            QByteArray out;
            g.Extract(out);
        } else {
            EXPECT_FALSE(g.LastError().isEmpty());
        }
    }
}

TEST(ZipOpen, EntryNames)
{
    auto named = [](QByteArray name, quint16 flags = 0) {
        Entry e;
        e.name = name;
        e.data = "x";
        e.method = 0;
        e.flags = flags;
        return e;
    };
    const std::vector<Entry> entries = {
        named("a/b/c.txt"),
        named("a:b?.txt"),
        named("\xC3\xA8.txt", 0x0800),              // UTF-8 flag: decoded as UTF-8
        named("\x8A.txt"),                          // code page 437: the same letter
        named("\xE6\x97\xA5.txt", 0x0800),          // not in the ANSI code page
        named("../x.txt"),
        named("dir/"),
    };
    cZipArchive z;
    z.setCodePage(437);
    ASSERT_TRUE(z.OpenArchive(ziptest::build(entries)));
    // Slashes are listed as backslashes, while ':' , '?' and a letter outside the ANSI code page
    // become '_'. A leading ".." is listed unchanged, and a folder entry keeps its trailing
    // separator.
    const QStringList expected = {"a\\b\\c.txt", "a_b_.txt", "\u00E8.txt", "\u00E8.txt", "_.txt", "..\\x.txt", "dir\\"};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(z.FileInfo(i, 0).toString(), expected[i]) << i;

    // Unknown code page: names that carry no UTF-8 flag decode to nothing and are cleaned to "".
    cZipArchive u;
    // The code page matters only for the first name; the UTF-8 flag of the second overrides it.
    u.setCodePage(65000);
    ASSERT_TRUE(u.OpenArchive(ziptest::build({named("abc"), named("\xC3\xA8", 0x0800)})));
    EXPECT_EQ(u.FileInfo(0, 0).toString(), QString());
    EXPECT_EQ(u.FileInfo(1, 0).toString(), "\u00E8");
}

TEST(ZipOpen, EntryWithoutNameIsContinuable)
{
    Entry e;
    e.name = "";
    e.data = "abc";
    e.method = 0;
    const QByteArray zip = ziptest::build({e});
    cZipArchive z;
    ErrorSpy spy;
    spy.attach(z);
    // The missing name is reported through the signal, but as the spy does not cancel, loading
    // goes on and the entry gets a placeholder name numbered from 1.
    ASSERT_TRUE(z.OpenArchive(zip));
    EXPECT_EQ(z.FileInfo(0, 0).toString(), "[entry 1]");
    ASSERT_EQ(spy.descriptions.size(), 1);
    EXPECT_EQ(spy.descriptions[0], "Invalid archive. Entry 1 has no filename");
    EXPECT_EQ(spy.sources[0], "cZipArchive.pvLoadFileInfo");

    cZipArchive c;
    ErrorSpy cancelling;
    // The same report becomes fatal once the listener sets the flag, and the archive then holds no
    // entries.
    cancelling.cancel = true;
    cancelling.attach(c);
    EXPECT_FALSE(c.OpenArchive(zip));
    EXPECT_EQ(c.FileCount(), 0);
}

TEST(ZipOpen, ScanFindsStreamedEntriesThroughTheirDescriptor)
{
    Entry a;
    a.name = "streamed.txt";
    a.data = QByteArray(3000, 's') + "end of stream"; // deflated: the descriptor lies within Size bytes
    a.descriptor = true;
    a.size32 = quint32(a.data.size());
    Entry b;
    b.name = "next.txt";
    b.data = "after";
    b.method = 0;
    // Trailing byte: no end record, so the scan reads the local headers.
    QByteArray zip = ziptest::build({a, b}, Options().withTrailing("!"));
    // The streamed local header holds no sizes; give it the uncompressed size the search needs.
    const int sizeField = 22;
    // The size is written low byte first: 3013 is 0x0BC5, so 0xC5 goes here and 0x0B into the next
    // byte. The upper two bytes stay zero.
    zip[sizeField] = char(a.data.size() & 0xFF);
    zip[sizeField + 1] = char((a.data.size() >> 8) & 0xFF);

    cZipArchive z;
    ASSERT_TRUE(z.OpenArchive(zip));
    ASSERT_EQ(z.FileCount(), 2);
    // The compressed size has to come from the descriptor, since the local header does not hold
    // it.
    EXPECT_EQ(z.FileInfo(0, 4).toULongLong(), quint64(ziptest::rawDeflate(a.data).size()));
    EXPECT_EQ(z.FileInfo(0, 2).toUInt(), ziptest::crcOf(a.data));
    // Finding the second entry shows that the scan resumed at the right place after the first
    // one's data and descriptor.
    EXPECT_EQ(z.FileInfo(1, 0).toString(), "next.txt");
    QByteArray out;
    EXPECT_TRUE(z.Extract(out, 0));
    EXPECT_EQ(out, a.data);
}

TEST(ZipOpen, StreamSource)
{
    auto s = std::make_shared<ziptest::MemoryStream>();
    s->data = ziptest::build(twoEntries());
    cZipArchive z;
    ASSERT_TRUE(z.OpenArchive(std::shared_ptr<ZipStream>(s)));
    EXPECT_EQ(z.FileCount(), 2);
    QByteArray out;
    // The pattern also selects "dir\deflated.txt", because '*' matches across separators. Each
    // selected entry replaces the array's content instead of being appended.
    EXPECT_TRUE(z.Extract(out, "*.txt"));
    EXPECT_EQ(out, twoEntries()[1].data) << "the last selected entry stays in the array";
}

namespace {
// A long stream of zeros with real bytes at its start and a planted data descriptor; records the
// largest read asked of it.
class SparseStream : public ZipStream {
public:
    QByteArray head;
    qint64 length = 0;
    qint64 descriptorAt = 0;
    QByteArray descriptor;
    qint64 pos = 0;
    qint64 largestRead = 0;

    // Method 0 counts from the start, 1 from the current position and any other value from the
    // end. The position is not clamped; a read outside the stream returns 0 bytes instead.
    qint64 VfsSetFilePointer(qint64 distance, int method) override
    {
        pos = (method == 0 ? 0 : method == 1 ? pos : length) + distance;
        return pos;
    }
    qint32 VfsReadFile(void* destination, qint32 count) override
    {
        // Recorded before the count is cut to what is left, so it shows what the caller asked for,
        // not what it got.
        largestRead = std::max<qint64>(largestRead, count);
        if (count <= 0 || pos < 0 || pos >= length)
            return 0;
        const qint32 n = qint32(std::min<qint64>(count, length - pos));
        char* out = static_cast<char*>(destination);
        std::memset(out, 0, size_t(n));
        auto plant = [&](const QByteArray& bytes, qint64 at) {
            // Copies only the part of the planted bytes that falls inside this read. A 65536-byte
            // read from position 35 meeting a 16-byte descriptor at 65565 gives from = 65565 and
            // to = 65571, so 6 bytes go out now and the other 10 with the next read.
            const qint64 from = std::max(pos, at), to = std::min(pos + n, at + bytes.size());
            if (from < to)
                std::memcpy(out + (from - pos), bytes.constData() + (from - at), size_t(to - from));
        };
        plant(head, 0);
        plant(descriptor, descriptorAt);
        // Must follow both plant calls, which use pos as the start of the current read.
        pos += n;
        return n;
    }
    qint32 VfsWriteFile(const void*, qint32) override { return 0; }
    void VfsSetEndOfFile(const QString&) override {}
};
} // namespace

TEST(ZipOpen, DescriptorSearchReadsInBlocksAtAnyDistance)
{
    // A streamed entry that declares a 4 GB size: the descriptor search must neither hold the rest
    // of the archive in memory nor lose count beyond 2 GB.
    struct Case {
        qint64 length, descriptorOffset;
    };
    // Rows: far into the archive; across the boundary of two reads; beyond 2 GB.
    for (const Case c : {Case{20'000'000, 10'000'000}, Case{200'000, 65530}, Case{(qint64(1) << 31) + 70'000, 100}}) {
        auto s = std::make_shared<SparseStream>();
        QByteArray& h = s->head;
        ziptest::put32(h, 0x04034b50);
        ziptest::put16(h, 20);
        // Flag 0x08 announces that the sizes follow the data in a descriptor.
        ziptest::put16(h, 0x08);
        ziptest::put16(h, 8);
        ziptest::put32(h, 0);
        ziptest::put32(h, 0x12345678);   // CRC
        ziptest::put32(h, 0);            // compressed size: in the descriptor
        // Just below 0xFFFFFFFF, so it is a real size and not the Zip64 marker; taken as a signed
        // 32-bit number it would turn negative.
        ziptest::put32(h, 0xFFFFFFF0u);  // uncompressed size
        ziptest::put16(h, 5);
        ziptest::put16(h, 0);
        h += "a.bin";
        // The header is 30 bytes plus a 5-byte name, so the first row puts the descriptor at
        // 10,000,035. Its distance from the start of the data is the compressed size it declares,
        // which the test expects back as field 4.
        s->descriptorAt = h.size() + c.descriptorOffset;
        ziptest::put32(s->descriptor, 0x08074b50);
        ziptest::put32(s->descriptor, 0x12345678);
        ziptest::put32(s->descriptor, quint32(c.descriptorOffset));
        ziptest::put32(s->descriptor, 0xFFFFFFF0u);
        s->length = c.length;

        cZipArchive z;
        ASSERT_TRUE(z.OpenArchive(std::shared_ptr<ZipStream>(s))) << z.LastError().toStdString();
        ASSERT_GE(z.FileCount(), 1) << c.length;
        EXPECT_EQ(z.FileInfo(0, 4).toULongLong(), quint64(c.descriptorOffset)) << c.length;
        // No single read may ask for more than 1 MiB, which rules out loading the rest of the
        // archive at once.
        EXPECT_LE(s->largestRead, 1 << 20) << c.length;
    }
}
