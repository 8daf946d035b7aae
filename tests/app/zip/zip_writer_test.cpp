// Writing archives: entries from files, folders, byte arrays and streams; the records byte by
// byte; the stored-or-deflated choice; Zip64; events and failures; the reader and outside tools
// reading back what was written.
#include "TestSupport.h"
#include "ZipTestBuilder.h"
#include "runtime/Clock.h"
#include "runtime/RtError.h"
#include "zip/cZipArchive.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {
using ziptest::randomBytes;
// Noon falls on an even second, so it survives the two-second steps of the DOS time without loss
// and tests can compare for equality. As DOS fields it is date (37 << 9) | (1 << 5) | 1 = 0x4A21,
// with 37 the years since 1980, and time 12 << 11 = 0x6000.
const QDateTime kNoon(QDate(2017, 1, 1), QTime(12, 0, 0));

// Reads little-endian. The casts to uchar matter where char is signed: a byte such as 0x8A would
// otherwise be extended with ones and spoil the upper half when the two are joined. Nothing checks
// the range, so the caller must know that at + 1 lies inside the array.
quint16 u16(const QByteArray& b, qsizetype at) { return quint16(uchar(b[at]) | (uchar(b[at + 1]) << 8)); }
// The upper half is widened before the shift; shifted as a promoted 16-bit value it could run into
// the sign bit of int. The 64-bit form below is built from two of these in the same way.
quint32 u32(const QByteArray& b, qsizetype at) { return quint32(u16(b, at)) | (quint32(u16(b, at + 2)) << 16); }
quint64 u64(const QByteArray& b, qsizetype at) { return quint64(u32(b, at)) | (quint64(u32(b, at + 4)) << 32); }

// Gives the same bytes for the same count, and lines that differ in a number from 1 to 90 alone,
// so deflate shrinks them strongly. 400 lines make 11555 bytes: 29 for each line, less one for the
// 45 lines with a one-digit number.
QByteArray text(int lines)
{
    QByteArray b;
    for (int i = 0; i < lines; ++i)
        b += "2025/12/30\tBA\t" + QByteArray::number(i % 90 + 1) + "\t12\t33\t45\t80\n";
    return b;
}

// The ASSERT ends this helper and not the test that called it: the failure is recorded and the
// test runs on without the file. Existing content is replaced, and the file is closed on return,
// so the bytes can be read back at once.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Records what an archive signals and lets a test answer through the reference arguments. The
// connected lambdas hold the address of this object, so it must stay where it is while connected;
// its QObject member already rules out copying.
struct Spy {
    QStringList errors;                 // index|source|description
    QList<QPair<qint64, qint64>> progress;
    // Receives index, level, skip and cancel of BeforeCompress. The last three are references that
    // reach back to the archive, so a test changes the run by assigning to them. Left empty, the
    // run goes on unchanged.
    std::function<void(qint32, qint32&, bool&, bool&)> before;
    std::function<void(bool&)> onProgress;
    // Turns cancel on for each reported error. When false, the flag is left as the archive passed
    // it, which keeps the archive's own default in force.
    bool cancelOnError = false;
    QObject ctx; // ends the connections with the recorder
    void attach(cZipArchive& z)
    {
        QObject::connect(&z, &cZipArchive::Error, &ctx, [this](qint32 i, const QString& s, const QString& d, bool& cancel) {
            // Source and description are filled in by one call on purpose: Qt then replaces both
            // places in a single pass, and a "%3" that happened to stand in the source text would
            // not be taken for a placeholder.
            errors << QString("%1|%2|%3").arg(i).arg(s, d);
            if (cancelOnError)
                cancel = true;
        });
        QObject::connect(&z, &cZipArchive::Progress, &ctx, [this](qint32, qint64 c, qint64 t, bool& cancel) {
            // The pair is stored before the hook runs, so a hook can tell from progress.size()
            // which call it is in. The cancel test depends on this order to stop at the second
            // report.
            progress.append({c, t});
            if (onProgress)
                onProgress(cancel);
        });
        QObject::connect(&z, &cZipArchive::BeforeCompress, &ctx, [this](qint32 i, qint32& level, bool& skip, bool& cancel) {
            if (before)
                before(i, level, skip, cancel);
        });
    }
};

// Offsets of the records of an archive written without damage, found by following the end record.
struct Layout {
    quint64 directory = 0;
    quint64 count = 0;
    QList<qsizetype> central; // offset of each central header
    qsizetype end = -1;       // the 22-byte end record
};

// Walks the archive as a reader would: end record, Zip64 record if there is one, then the chain of
// central headers. It trusts the lengths it finds, so it suits archives the test has just written.
// Without an end record it returns early with end = -1 and an empty list, which callers can test
// for.
Layout layoutOf(const QByteArray& zip)
{
    Layout l;
    for (qsizetype k = zip.size() - 22; k >= 0; --k)
        if (u32(zip, k) == 0x06054b50) {
            // The search starts 22 bytes before the end, where the record lies if there is no
            // archive comment, and moves back one byte at a time. With the comment "fine" the
            // fifth position, size - 26, matches. A comment holding the signature itself would
            // stop the search too early.
            l.end = k;
            break;
        }
    if (l.end < 0)
        return l;
    l.count = u16(zip, l.end + 10);
    l.directory = u32(zip, l.end + 16);
    if (l.directory == 0xFFFFFFFF) {
        // The 20-byte locator stands directly before the end record, and its field at +8 gives the
        // offset of the Zip64 end record. Both count and directory offset are then taken from
        // there, because the 16-bit count may be no more than the filler 0xFFFF.
        const quint64 end64 = u64(zip, l.end - 20 + 8);
        l.count = u64(zip, qsizetype(end64) + 32);
        l.directory = u64(zip, qsizetype(end64) + 48);
    }
    qsizetype at = qsizetype(l.directory);
    for (quint64 i = 0; i < l.count; ++i) {
        l.central << at;
        // A central header is 46 fixed bytes followed by name, extra block and comment, whose
        // lengths stand at +28, +30 and +32. For "a.txt" with the comment "primo" and no extra
        // block the step is 46 + 5 + 0 + 5 = 56.
        at += 46 + u16(zip, at + 28) + u16(zip, at + 30) + u16(zip, at + 32);
    }
    return l;
}

// Writes an archive of the entries into memory.
QByteArray compress(cZipArchive& z, const QString& comment = {}, qint32 level = 6, qint32 utf8 = -2, qint32 zip64 = -2)
{
    QByteArray out;
    // A failure is recorded with the archive's last error but does not stop the test, so callers
    // go on with whatever is in the array. For both trailing switches -2 leaves the choice to the
    // writer, -1 forces the feature and 0 forbids it.
    EXPECT_TRUE(z.CompressArchive(out, comment, level, utf8, zip64)) << z.LastError().toStdString();
    return out;
}

// The index picks the entry by its place in the list of this archive. That place can differ from
// the one in the writer's list when entries were skipped. A failed extraction is recorded and the
// test continues.
QByteArray extracted(cZipArchive& z, int index)
{
    QByteArray out;
    EXPECT_TRUE(z.Extract(out, QVariant(index))) << z.LastError().toStdString();
    return out;
}
} // namespace

// ---------------------------------------------------------------------------------------------
TEST(ZipWriter, RoundTripOfStoredDeflatedEmptyFolderFileAndStreamEntries)
{
    // Fixes the time given to entries without a file behind them, which is why the byte array
    // entry can be compared with kNoon further down. The disk file is not affected and keeps its
    // own time.
    rt::FixedClock clock(kNoon);
    QTemporaryDir dir;
    const QByteArray lines = text(400);
    const QByteArray noise = randomBytes(70000, 7); // two read blocks, incompressible
    writeFile(dir.filePath("in/storico.txt"), lines);
    auto stream = std::make_shared<ziptest::MemoryStream>();
    stream->data = "bytes of a stream object";

    cZipArchive w;
    ASSERT_TRUE(w.AddFile(dir.filePath("in/storico.txt")));
    ASSERT_TRUE(w.AddFile(noise, "dati\\rumore.bin", "casuale"));
    ASSERT_TRUE(w.AddFile(QByteArray(), "vuoto.txt"));
    // The trailing backslash makes this a folder entry, whatever the source is: the path names a
    // real folder, and nothing is read from it.
    ASSERT_TRUE(w.AddFile(dir.filePath("in"), "cartella\\"));
    ASSERT_TRUE(w.AddFile(lines, "piano.txt", {}, {}, 0, 0)); // level 0: stored
    ASSERT_TRUE(w.AddFile(stream));
    ASSERT_EQ(w.FileCount(), 6);
    const QString zipPath = dir.filePath("out.zip");
    ASSERT_TRUE(w.CompressArchive(zipPath, "commento"));

    cZipArchive r;
    ASSERT_TRUE(r.OpenArchive(zipPath));
    ASSERT_EQ(r.FileCount(), 6);
    EXPECT_EQ(r.Comment(), "commento");
    // One row for each AddFile call above, in the same order. Method 8 is deflate and 0 is stored;
    // attribute 0x10 marks a folder and 0x20 an ordinary file. The 24-byte stream is expected as
    // stored since deflate cannot shorten it.
    struct Expected {
        QString name;
        QByteArray data;
        int method;
        quint32 attributes;
    } expected[] = {
        {"storico.txt", lines, 8, 0x20},
        {"dati\\rumore.bin", noise, 0, 0x20},
        {"vuoto.txt", {}, 0, 0x20},
        {"cartella\\", {}, 0, 0x10},
        {"piano.txt", lines, 0, 0x20},
        {"[stream]", stream->data, 0, 0x20},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(expected[i].name.toStdString());
        // The second argument of FileInfo picks the property: 0 name, 1 attributes, 2 CRC, 3 size,
        // 4 compressed size, 5 comment, 6 last modified, 7 method, 8 offset of the local header.
        // The tests below use the same numbers.
        EXPECT_EQ(r.FileInfo(i, 0).toString(), expected[i].name);
        EXPECT_EQ(r.FileInfo(i, 1).toUInt(), expected[i].attributes);
        EXPECT_EQ(r.FileInfo(i, 2).toUInt(), expected[i].data.isEmpty() ? 0u : ziptest::crcOf(expected[i].data));
        EXPECT_EQ(r.FileInfo(i, 3).toULongLong(), quint64(expected[i].data.size()));
        EXPECT_EQ(r.FileInfo(i, 7).toInt(), expected[i].method);
        EXPECT_EQ(r.FileInfo(i, 9).toUInt(), 0u);
        // What the writer recorded is what the reader finds.
        EXPECT_EQ(w.FileInfo(i, 2), r.FileInfo(i, 2));
        EXPECT_EQ(w.FileInfo(i, 4), r.FileInfo(i, 4));
        EXPECT_EQ(w.FileInfo(i, 8), r.FileInfo(i, 8));
        // Folder entries carry no data, so extraction is tried for the others alone, including the
        // empty file, which must give an empty array.
        if (!expected[i].name.endsWith('\\')) {
            EXPECT_EQ(extracted(r, i), expected[i].data);
        }
    }
    EXPECT_EQ(r.FileInfo(1, 5).toString(), "casuale");
    // The method alone would not show that deflate did any good. The 11555 bytes of repeated lines
    // must come down to less than 2888.
    EXPECT_LT(r.FileInfo(0, 4).toULongLong(), quint64(lines.size()) / 4);
    EXPECT_EQ(r.FileInfo(1, 6).toDateTime(), kNoon);
    // A disk file keeps its own last-write time (to the even second of the DOS fields).
    const QDateTime written = QFileInfo(dir.filePath("in/storico.txt")).lastModified();
    EXPECT_LE(qAbs(r.FileInfo(0, 6).toDateTime().secsTo(written)), 2);

    // Version needed per local header: 20 deflated, 10 stored, empty and folder.
    const QByteArray zip = testsupport::readAll(zipPath);
    const quint16 versions[] = {20, 10, 10, 10, 10, 10};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(u16(zip, qsizetype(w.FileInfo(i, 8).toULongLong()) + 4), versions[i]) << i;
}

TEST(ZipWriter, EmptySourceAndFolderEntryAreStoredWithoutData)
{
    cZipArchive w;
    ASSERT_TRUE(w.AddFile(QByteArray(), "vuoto"));
    // Data is passed along with a folder name to show that the name decides: the recorded size
    // must be 0 and none of these bytes may appear in the archive.
    ASSERT_TRUE(w.AddFile(QByteArray("ignored"), "dir\\"));
    const QByteArray zip = compress(w);
    // Empty: method 0, version 10, CRC 0, sizes 0; the folder follows at once (no data), stored
    // too: a deflated entry without any deflate data is refused by readers.
    EXPECT_EQ(u16(zip, 4), 10);
    EXPECT_EQ(u16(zip, 8), 0);
    EXPECT_EQ(u32(zip, 14), 0u);
    EXPECT_EQ(u32(zip, 18), 0u);
    EXPECT_EQ(u32(zip, 22), 0u);
    // 30 fixed bytes and the 5 letters of "vuoto", with no data after them. Finding the next
    // signature at 35 proves that the empty entry wrote nothing more. In the same way the
    // directory must begin at 35 + 30 + 4, after the name "dir/".
    const qsizetype folder = 30 + 5;
    ASSERT_EQ(u32(zip, folder), 0x04034b50u);
    EXPECT_EQ(u16(zip, folder + 4), 10);
    EXPECT_EQ(u16(zip, folder + 8), 0);
    EXPECT_EQ(u32(zip, folder + 14), 0u);
    EXPECT_EQ(u32(zip, folder + 18), 0u);
    EXPECT_EQ(u32(zip, folder + 22), 0u);
    EXPECT_EQ(zip.mid(folder + 30, 4), "dir/");
    EXPECT_EQ(u32(zip, folder + 34), 0x02014b50u); // the directory begins right after it
    EXPECT_EQ(w.FileInfo(1, 1).toUInt(), 0x10u);
    EXPECT_EQ(w.FileInfo(1, 3).toULongLong(), 0u);
}

TEST(ZipWriter, DeflatedFormAsLongAsTheSourceStaysDeflatedOneByteLongerIsStored)
{
    // zlib is deterministic: grow a run after random bytes until the raw deflate of the whole
    // is exactly as long as it, and until it is one byte longer.
    const QByteArray head = randomBytes(300, 11);
    QByteArray equal, longer;
    for (int k = 0; k < 4000 && (equal.isEmpty() || longer.isEmpty()); ++k) {
        const QByteArray data = head + QByteArray(k, 'a');
        // The random head costs deflate more than its own size while the run of equal bytes costs
        // next to nothing, so the excess shrinks as k grows and passes through 1 and 0. The level
        // here must match the one given to compress below, or the lengths would miss the border.
        const qsizetype packed = ziptest::rawDeflate(data, 6).size();
        if (packed == data.size() && equal.isEmpty())
            equal = data;
        if (packed == data.size() + 1 && longer.isEmpty())
            longer = data;
    }
    // If the search found no fitting length, for example with another deflate implementation, the
    // test must stop here. Going on would add empty arrays, which are stored for a different
    // reason.
    ASSERT_FALSE(equal.isEmpty());
    ASSERT_FALSE(longer.isEmpty());

    cZipArchive w;
    ASSERT_TRUE(w.AddFile(equal, "equal.bin"));
    ASSERT_TRUE(w.AddFile(longer, "longer.bin"));
    cZipArchive r;
    ASSERT_TRUE(r.OpenArchive(compress(w, {}, 6)));
    // The border of the choice: a deflated form of equal length is kept with method 8, and one
    // byte more is enough to fall back to the plain bytes with method 0. The recorded compressed
    // size equals the source size in both cases.
    EXPECT_EQ(r.FileInfo(0, 7).toInt(), 8);
    EXPECT_EQ(r.FileInfo(0, 4).toULongLong(), quint64(equal.size()));
    EXPECT_EQ(r.FileInfo(1, 7).toInt(), 0);
    EXPECT_EQ(r.FileInfo(1, 4).toULongLong(), quint64(longer.size()));
    EXPECT_EQ(extracted(r, 0), equal);
    EXPECT_EQ(extracted(r, 1), longer);
}

TEST(ZipWriter, ThreeEntriesRecordsFieldByField)
{
    rt::FixedClock clock(QDateTime(QDate(2017, 1, 1), QTime(12, 0, 1))); // seconds halved: 0x6000
    cZipArchive w;
    ASSERT_TRUE(w.AddFile(QByteArray("uno"), "a.txt", "primo"));
    // 2000 equal bytes guarantee a deflated entry between two stored ones, and the backslash in
    // the name shows the change to "/" in the records. The change keeps the length, so the name
    // still takes 7 bytes.
    ASSERT_TRUE(w.AddFile(QByteArray(2000, 'x'), "b\\c.txt"));
    ASSERT_TRUE(w.AddFile(QByteArray("tre"), "d.txt"));
    const QByteArray zip = compress(w, "fine");

    // First local header, stored (3 bytes deflate into more).
    EXPECT_EQ(u32(zip, 0), 0x04034b50u);
    EXPECT_EQ(u16(zip, 4), 10);     // version needed
    EXPECT_EQ(u16(zip, 6), 0);      // flags
    EXPECT_EQ(u16(zip, 8), 0);      // method
    EXPECT_EQ(u16(zip, 10), 0x6000); // DOS time
    EXPECT_EQ(u16(zip, 12), 0x4A21); // DOS date
    EXPECT_EQ(u32(zip, 14), ziptest::crcOf("uno"));
    EXPECT_EQ(u32(zip, 18), 3u);
    EXPECT_EQ(u32(zip, 22), 3u);
    EXPECT_EQ(u16(zip, 26), 5);
    EXPECT_EQ(u16(zip, 28), 0);
    EXPECT_EQ(zip.mid(30, 5), "a.txt");
    EXPECT_EQ(zip.mid(35, 3), "uno");
    // Second local header, deflated, its name written with "/".
    const qsizetype second = 38;
    // 38 is where the first entry ends: 30 fixed bytes, 5 of name and 3 of stored data. A writer
    // that added an extra block or a trailing data descriptor would move this signature.
    EXPECT_EQ(u32(zip, second), 0x04034b50u);
    EXPECT_EQ(u16(zip, second + 4), 20);
    EXPECT_EQ(u16(zip, second + 8), 8);
    EXPECT_EQ(u32(zip, second + 14), ziptest::crcOf(QByteArray(2000, 'x')));
    EXPECT_EQ(u32(zip, second + 18), quint32(ziptest::rawDeflate(QByteArray(2000, 'x')).size()));
    EXPECT_EQ(u32(zip, second + 22), 2000u);
    EXPECT_EQ(zip.mid(second + 30, 7), "b/c.txt");

    const Layout l = layoutOf(zip);
    ASSERT_EQ(l.count, 3u);
    ASSERT_EQ(l.central.size(), 3);
    // Central header of the first entry.
    const qsizetype c = l.central[0];
    EXPECT_EQ(u32(zip, c), 0x02014b50u);
    EXPECT_EQ(u16(zip, c + 4), 45);  // made by
    EXPECT_EQ(u16(zip, c + 6), 20);  // the highest version needed of the run
    EXPECT_EQ(u16(zip, c + 8), 0);
    EXPECT_EQ(u16(zip, c + 10), 0);
    EXPECT_EQ(u16(zip, c + 12), 0x6000);
    EXPECT_EQ(u16(zip, c + 14), 0x4A21);
    EXPECT_EQ(u32(zip, c + 16), ziptest::crcOf("uno"));
    EXPECT_EQ(u32(zip, c + 20), 3u);
    EXPECT_EQ(u32(zip, c + 24), 3u);
    EXPECT_EQ(u16(zip, c + 28), 5);
    EXPECT_EQ(u16(zip, c + 30), 0);
    EXPECT_EQ(u16(zip, c + 32), 5);
    EXPECT_EQ(u16(zip, c + 34), 0);
    EXPECT_EQ(u16(zip, c + 36), 0);
    EXPECT_EQ(u32(zip, c + 38), 0x20u);
    EXPECT_EQ(u32(zip, c + 42), 0u);
    EXPECT_EQ(zip.mid(c + 46, 10), "a.txtprimo");
    // The field at +42 is the way back from a directory entry to its local header, counted from
    // the start of the archive.
    EXPECT_EQ(u32(zip, l.central[1] + 42), quint32(second));
    // The third entry is stored and asks for version 10 in its own local header. Its central
    // header still says 20, because the value there is the highest of the run and the second entry
    // is deflated.
    EXPECT_EQ(u16(zip, l.central[2] + 6), 20);

    // The end record follows the last central header directly and closes the file.
    const qsizetype last = l.central[2];
    EXPECT_EQ(l.end, last + 46 + 5);
    EXPECT_EQ(u16(zip, l.end + 4), 0);
    EXPECT_EQ(u16(zip, l.end + 6), 0);
    EXPECT_EQ(u16(zip, l.end + 8), 3);
    EXPECT_EQ(u16(zip, l.end + 10), 3);
    // Directory size and directory offset are checked against positions found by walking the
    // headers, so a wrong length in one header would show up here as well.
    EXPECT_EQ(u32(zip, l.end + 12), quint32(l.end - l.central[0]));
    EXPECT_EQ(u32(zip, l.end + 16), quint32(l.central[0]));
    EXPECT_EQ(u16(zip, l.end + 20), 4);
    EXPECT_EQ(zip.mid(l.end + 22), "fine");
}

TEST(ZipWriter, DosDateAndTimeOfLastModified)
{
    // DOS fields hold years from 1980 to 2107, and times outside are moved to the nearest end
    // together with their time of day: 1975 at 08:00 becomes 1 January 1980 at 00:00. For 2200 the
    // result is (127 << 9) | (12 << 5) | 31 = 0xFF9F and 23:59:58 = 0xBF7D.
    struct Case {
        QDateTime at;
        quint16 date, time;
    } cases[] = {
        {kNoon, 0x4A21, 0x6000},
        {QDateTime(QDate(2017, 1, 1), QTime(12, 0, 1)), 0x4A21, 0x6000},
        {QDateTime(QDate(1980, 1, 1), QTime(0, 0, 0)), 0x0021, 0x0000},
        {QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)), quint16((45 << 9) | (12 << 5) | 31), quint16((23 << 11) | (59 << 5) | 29)},
        {QDateTime(QDate(1975, 6, 1), QTime(8, 0, 0)), 0x0021, 0x0000},     // before 1980: the first DOS date
        {QDateTime(QDate(2200, 6, 1), QTime(8, 0, 0)), 0xFF9F, 0xBF7D},     // after 2107: the last
    };
    for (const Case& k : cases) {
        // The clock lives for one pass of the loop, so each case gets its own time and its own
        // archive.
        rt::FixedClock clock(k.at);
        cZipArchive w;
        ASSERT_TRUE(w.AddFile(QByteArray("x"), "x"));
        const QByteArray zip = compress(w);
        EXPECT_EQ(u16(zip, 12), k.date) << k.at.toString().toStdString();
        EXPECT_EQ(u16(zip, 10), k.time) << k.at.toString().toStdString();
    }
}

TEST(ZipWriter, Zip64EverywhereWhenAskedWithTheBlocksOfTheRecords)
{
    cZipArchive w;
    ASSERT_TRUE(w.AddFile(QByteArray("0123456789"), "a\\b.txt"));
    const QByteArray zip = compress(w, {}, 6, -2, -1);

    EXPECT_EQ(u16(zip, 4), 45);
    EXPECT_EQ(u16(zip, 8), 0); // 10 bytes are stored
    // With Zip64 forced, both 32-bit size fields hold the filler 0xFFFFFFFF even for 10 bytes, and
    // a reader has to take the sizes from the extra block.
    EXPECT_EQ(u32(zip, 18), 0xFFFFFFFFu);
    EXPECT_EQ(u32(zip, 22), 0xFFFFFFFFu);
    EXPECT_EQ(u16(zip, 26), 7);
    // The block is 4 bytes of head (id 1, data size 16) and two 8-byte sizes, 20 in all. It starts
    // after the name at 30 + 7 = 37, and the data follows at 37 + 20 = 57.
    EXPECT_EQ(u16(zip, 28), 20);
    EXPECT_EQ(zip.mid(30, 7), "a/b.txt");
    EXPECT_EQ(u16(zip, 37), 1);
    EXPECT_EQ(u16(zip, 39), 16);
    EXPECT_EQ(u64(zip, 41), 10u); // uncompressed
    EXPECT_EQ(u64(zip, 49), 10u); // compressed
    EXPECT_EQ(zip.mid(57, 10), "0123456789");

    // Central header: real sizes and offset in their fields, a block of data size 0.
    const qsizetype c = 67;
    // The directory starts at 57 + 10 = 67. Unlike the local header, the central one keeps its
    // true values in the 32-bit fields, so its block is a bare head of 4 bytes.
    ASSERT_EQ(u32(zip, c), 0x02014b50u);
    EXPECT_EQ(u16(zip, c + 6), 45);
    EXPECT_EQ(u32(zip, c + 20), 10u);
    EXPECT_EQ(u32(zip, c + 24), 10u);
    EXPECT_EQ(u16(zip, c + 30), 4);
    EXPECT_EQ(u32(zip, c + 42), 0u);
    EXPECT_EQ(u16(zip, c + 46 + 7), 1);
    EXPECT_EQ(u16(zip, c + 46 + 9), 0);

    // Zip64 end record, its locator, then the end record with the offset 0xFFFFFFFF.
    const qsizetype e64 = c + 46 + 7 + 4;
    EXPECT_EQ(u32(zip, e64), 0x06064b50u);
    // The record does not count its signature and this size field: 56 bytes in all, less 12, give
    // 44. The record starts at 67 + 46 + 7 + 4 = 124, the locator at 180 and the end record at
    // 200, so the archive has 222 bytes.
    EXPECT_EQ(u64(zip, e64 + 4), 44u);
    EXPECT_EQ(u16(zip, e64 + 12), 45);
    EXPECT_EQ(u16(zip, e64 + 14), 45);
    EXPECT_EQ(u32(zip, e64 + 16), 0u);
    EXPECT_EQ(u32(zip, e64 + 20), 0u);
    EXPECT_EQ(u64(zip, e64 + 24), 1u);
    EXPECT_EQ(u64(zip, e64 + 32), 1u);
    EXPECT_EQ(u64(zip, e64 + 40), quint64(e64 - c));
    EXPECT_EQ(u64(zip, e64 + 48), quint64(c));
    const qsizetype loc = e64 + 56;
    EXPECT_EQ(u32(zip, loc), 0x07064b50u);
    EXPECT_EQ(u32(zip, loc + 4), 0u);
    EXPECT_EQ(u64(zip, loc + 8), quint64(e64));
    EXPECT_EQ(u32(zip, loc + 16), 1u);
    const qsizetype end = loc + 20;
    EXPECT_EQ(u32(zip, end), 0x06054b50u);
    EXPECT_EQ(u16(zip, end + 8), 1);
    EXPECT_EQ(u32(zip, end + 12), quint32(e64 - c));
    // This filler sends a reader to the locator, and layoutOf tests the same field. Count and
    // directory size keep their true values here because they fit.
    EXPECT_EQ(u32(zip, end + 16), 0xFFFFFFFFu);
    EXPECT_EQ(zip.size(), end + 22);

    cZipArchive r;
    ASSERT_TRUE(r.OpenArchive(zip));
    ASSERT_EQ(r.FileCount(), 1);
    EXPECT_EQ(extracted(r, 0), "0123456789");
}

TEST(ZipWriter, EntryCountOf65535NeedsTheZip64EndRecord)
{
    cZipArchive w;
    // 65535 is 0xFFFF, the very value that marks a full count field, so 65534 is the largest count
    // the plain end record can state. Padding the names to five digits makes all records equally
    // long, and empty stored entries keep the run cheap.
    for (int i = 0; i < 65535; ++i)
        ASSERT_TRUE(w.AddFile(QByteArray(), QString("e%1").arg(i, 5, 10, QChar('0')), {}, {}, 0, 0));
    const QByteArray zip = compress(w);
    const Layout l = layoutOf(zip);
    ASSERT_GT(l.end, 0);
    EXPECT_EQ(u16(zip, l.end + 8), 0xFFFF);
    EXPECT_EQ(u16(zip, l.end + 10), 0xFFFF);
    EXPECT_EQ(u32(zip, l.end + 16), 0xFFFFFFFFu);
    const qsizetype e64 = qsizetype(u64(zip, l.end - 20 + 8));
    // 56 bytes of Zip64 end record and 20 of locator lie between its start and the end record,
    // with no gap.
    EXPECT_EQ(e64, l.end - 76);
    EXPECT_EQ(u32(zip, e64), 0x06064b50u);
    EXPECT_EQ(u64(zip, e64 + 24), 65535u);
    EXPECT_EQ(u64(zip, e64 + 32), 65535u);
    // No entry needed a Zip64 block: all entries are small.
    EXPECT_EQ(u16(zip, l.central[0] + 30), 0);

    cZipArchive r;
    ASSERT_TRUE(r.OpenArchive(zip));
    EXPECT_EQ(r.FileCount(), 65535);
    EXPECT_EQ(r.FileInfo(65534, 0).toString(), "e65534");

    // The same list with Zip64 forbidden cannot be written.
    Spy spy;
    // Attached after the first run, so the list holds the errors of the refused run alone.
    spy.attach(w);
    QByteArray refused;
    // The last argument, 0, forbids Zip64. The refusal for too many entries carries the text of
    // the 4 GB limit and stops the whole run, unlike an error in a single entry, which leaves
    // m_bCancel false.
    EXPECT_FALSE(w.CompressArchive(refused, {}, 6, -2, 0));
    EXPECT_EQ(w.LastError(), "Missing Zip64 extension above 4GB limit");
    ASSERT_EQ(spy.errors.size(), 1);
    EXPECT_TRUE(spy.errors[0].contains("|cZipArchive.CompressArchive\r\nRuvello|"));
    EXPECT_TRUE(w.m_bCancel); // not continuable
}

TEST(ZipWriter, NamesInTheCodePageOrInUtf8WithTheFlag)
{
    cZipArchive w;
    w.setCodePage(1);
    ASSERT_TRUE(w.AddFile(QByteArray("a"), QString::fromUtf8("caff\u00e8.txt"), QString::fromUtf8("p\u00e8")));
    ASSERT_TRUE(w.AddFile(QByteArray("b"), QString::fromUtf8("euro\u20ac.txt"), QString::fromUtf8("costo \u20ac")));
    const QByteArray zip = compress(w, QString::fromUtf8("archivio \u00e8"));

    // U+00E8 exists in code page 437 (0x8A): no flag.
    EXPECT_EQ(u16(zip, 6), 0);
    // In a C++ literal a \x escape takes in all hex digits that follow. It ends correctly here
    // because a dot comes next; a name going on with a letter from a to f would have to be split
    // into two literals.
    EXPECT_EQ(zip.mid(30, 9), QByteArray("caff\x8a.txt"));
    // The euro sign does not: the name and its comment go in UTF-8 with flag 0x0800.
    const qsizetype second = qsizetype(w.FileInfo(1, 8).toULongLong());
    // The choice is made for each entry: the first header of the same archive has no flag. The
    // flag is repeated in the central header, where it covers the entry's comment too.
    EXPECT_EQ(u16(zip, second + 6), 0x0800);
    EXPECT_EQ(zip.mid(second + 30, 11), QByteArray("euro\xe2\x82\xac.txt"));
    const Layout l = layoutOf(zip);
    EXPECT_EQ(u16(zip, l.central[1] + 8), 0x0800);
    EXPECT_TRUE(zip.mid(l.central[1]).contains(QByteArray("costo \xe2\x82\xac")));
    EXPECT_TRUE(zip.mid(l.central[0]).contains(QByteArray("p\x8a")));
    EXPECT_EQ(zip.right(10), QByteArray("archivio \x8a")); // the archive comment: always the code page

    cZipArchive r;
    ASSERT_TRUE(r.OpenArchive(zip));
    EXPECT_EQ(r.FileInfo(0, 0).toString(), QString::fromUtf8("caff\u00e8.txt"));
    EXPECT_EQ(r.FileInfo(1, 0).toString(), QString::fromUtf8("euro\u20ac.txt"));
    EXPECT_EQ(r.FileInfo(1, 5).toString(), QString::fromUtf8("costo \u20ac"));
    EXPECT_EQ(r.Comment(), QString::fromUtf8("archivio \u00e8"));

    // -1: every name in UTF-8; any other value: never (the euro sign becomes "?").
    const QByteArray all = compress(w, {}, 6, -1);
    EXPECT_EQ(u16(all, 6), 0x0800);
    EXPECT_EQ(all.mid(30, 10), QByteArray("caff\xc3\xa8.txt"));
    const QByteArray none = compress(w, {}, 6, 0);
    // The offset from the first archive can be used again because the first entry has the same
    // length in both: 30 + 9 + 1 = 40. It would not fit the archive written with -1, where the
    // name takes 10 bytes and the second header starts at 41.
    EXPECT_EQ(u16(none, second + 6), 0);
    EXPECT_EQ(none.mid(second + 30, 9), QByteArray("euro?.txt"));
}

TEST(ZipWriter, AddFileNamesAndPasswordRefusal)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("in/a.txt"), "abc");
    cZipArchive w;
    // No names are given in these three calls, so the defaults appear: a fixed label in brackets
    // for an array or a stream, and the bare file name without its folder for a path.
    ASSERT_TRUE(w.AddFile(QByteArray("x")));
    ASSERT_TRUE(w.AddFile(dir.filePath("in/a.txt")));
    ASSERT_TRUE(w.AddFile(std::make_shared<ziptest::MemoryStream>()));
    EXPECT_EQ(w.FileInfo(0, 0).toString(), "[buffer]");
    EXPECT_EQ(w.FileInfo(1, 0).toString(), "a.txt");
    // The size of a file is already known when it is added, before anything is compressed.
    EXPECT_EQ(w.FileInfo(1, 3).toULongLong(), 3u);
    EXPECT_EQ(w.FileInfo(2, 0).toString(), "[stream]");

    // A password is refused straight to the caller and nothing is appended.
    try {
        w.AddFile(QByteArray("y"), "y", {}, "segreto");
        // Reached when no exception came, which must count as a failure; without this line the
        // test would pass silently.
        ADD_FAILURE() << "no error";
    } catch (const RtError& e) {
        EXPECT_EQ(e.description(), "Crypto not compiled (ZIP_CRYPTO = 1)");
        EXPECT_EQ(e.number(), -2147221504L);
    }
    EXPECT_EQ(w.FileCount(), 3);

    // A missing file is reported and not appended.
    Spy spy;
    spy.attach(w);
    EXPECT_FALSE(w.AddFile(dir.filePath("in/missing.txt")));
    EXPECT_EQ(w.FileCount(), 3);
    ASSERT_EQ(spy.errors.size(), 1);
    // Index -1 says that the error belongs to no entry of the list. During compression the same
    // kind of failure carries the index of the entry.
    EXPECT_TRUE(spy.errors[0].startsWith("-1|cZipArchive.AddFile\r\npvVfsOpen|")) << spy.errors[0].toStdString();
    EXPECT_TRUE(spy.errors[0].endsWith(" &H2 (" + dir.filePath("in/missing.txt") + ")"));

    // Setting FileCount to 0 starts a new list.
    w.setFileCount(0);
    ASSERT_TRUE(w.AddFile(QByteArray("z"), "z"));
    EXPECT_EQ(w.FileCount(), 1);
    EXPECT_EQ(w.FileInfo(0, 0).toString(), "z");
}

TEST(ZipWriter, AddFromFolderWalksLevelByLevelUnderTheTargetFolder)
{
    QTemporaryDir dir;
    const QString in = dir.filePath("in");
    writeFile(in + "/b.txt", "b");
    writeFile(in + "/a.txt", "a");
    writeFile(in + "/skip.log", "log");
    // The upper-case extension shows that the mask is compared without regard to case. The content
    // differs from that of b.txt in the root, so a mix-up of the two would be seen on extraction.
    writeFile(in + "/sub/b.TXT", "sub b");
    writeFile(in + "/sub/deeper/c.txt", "c");
    writeFile(in + "/nomatch/x.log", "x");
    QDir().mkpath(in + "/empty");
    // Links are neither followed nor added: a link back to the root would loop for ever.
    ASSERT_TRUE(QFile::link(in, in + "/sub/loop"));
    ASSERT_TRUE(QFile::link(in + "/a.txt", in + "/link.txt"));

    cZipArchive w;
    // Arguments: folder with mask, recursive, target folder in the archive, and entries for
    // folders without a matching file. The result tells whether anything was added.
    EXPECT_TRUE(w.AddFromFolder(in + "/*.txt", true, "docs", true));
    QStringList names;
    for (int i = 0; i < w.FileCount(); ++i)
        names << w.FileInfo(i, 0).toString();
    // Files of a level come sorted by name and not in the order they were created. A folder gets
    // its own entry only if it has no matching file: "empty" and "nomatch" do, "sub" and "deeper"
    // do not, and neither does the root.
    EXPECT_EQ(names, QStringList({"docs\\a.txt", "docs\\b.txt", "docs\\empty\\", "docs\\nomatch\\", "docs\\sub\\b.TXT",
                                  "docs\\sub\\deeper\\c.txt"}));

    cZipArchive r;
    ASSERT_TRUE(r.OpenArchive(compress(w)));
    EXPECT_EQ(r.FileCount(), 6);
    EXPECT_EQ(extracted(r, 4), "sub b");
    EXPECT_EQ(r.FileInfo(2, 1).toUInt(), 0x10u);

    // Not recursive, no matching file in the root: only the root's own folder entry.
    cZipArchive root;
    EXPECT_TRUE(root.AddFromFolder(in + "/*.none", false, "docs", true));
    ASSERT_EQ(root.FileCount(), 1);
    EXPECT_EQ(root.FileInfo(0, 0).toString(), "docs\\");
    // Without a target folder the root has no name, so it gives no entry.
    cZipArchive bare;
    EXPECT_FALSE(bare.AddFromFolder(in + "/*.none", false, {}, true));
    EXPECT_EQ(bare.FileCount(), 0);
}

TEST(ZipWriter, AddFromFolderOfAMissingFolderReportsTheSearch)
{
    QTemporaryDir dir;
    cZipArchive w;
    Spy spy;
    spy.attach(w);
    EXPECT_FALSE(w.AddFromFolder(dir.filePath("missing/*.txt")));
    ASSERT_EQ(spy.errors.size(), 1);
    EXPECT_TRUE(spy.errors[0].startsWith("-1|cZipArchive.AddFromFolder\r\npvEnumFiles|")) << spy.errors[0].toStdString();
    // The search is reported with "*.*" although the caller asked for "*.txt": the folder is
    // listed in full and the mask is applied to what is found.
    EXPECT_TRUE(spy.errors[0].endsWith(" &H2 (" + dir.filePath("missing") + "/*.*)"));

    // A password error inside the walk ends it, reported, after the files added before it.
    writeFile(dir.filePath("in/a.txt"), "a");
    spy.errors.clear();
    // Given straight to AddFile, a password throws at the caller. Here the walk catches that
    // error, passes it to the Error event and returns false, so no try block is needed.
    EXPECT_FALSE(w.AddFromFolder(dir.filePath("in/*.txt"), false, {}, false, "pw"));
    EXPECT_EQ(w.FileCount(), 0);
    ASSERT_EQ(spy.errors.size(), 1);
    EXPECT_TRUE(spy.errors[0].endsWith("|Crypto not compiled (ZIP_CRYPTO = 1)"));
}

TEST(ZipWriter, SkippedEntriesLeaveNothingAndOffsetsStartAtZero)
{
    cZipArchive w;
    ASSERT_TRUE(w.AddFile(QByteArray("first"), "1.txt"));
    ASSERT_TRUE(w.AddFile(QByteArray("second"), "2.txt"));
    ASSERT_TRUE(w.AddFile(QByteArray(3000, 'z'), "3.txt"));
    Spy spy;
    spy.attach(w);
    QList<int> levels;
    spy.before = [&](qint32 i, qint32& level, bool& skip, bool&) {
        // Noted before the handler changes anything, so the list shows the level the archive
        // offers: the 9 passed to compress, also for the entry that is then skipped.
        levels << level;
        if (i == 0)
            skip = true;
        if (i == 2)
            level = 0; // the handler may store this one
    };
    const QByteArray zip = compress(w, {}, 9);
    EXPECT_EQ(levels, QList<int>({9, 9, 9}));
    // -1 marks an entry that has no place in the archive. It is compared as a signed number
    // because the property is read as an unsigned 64-bit value.
    EXPECT_EQ(qint64(w.FileInfo(0, 8).toULongLong()), -1);
    // The skipped entry wrote no byte, so the second one starts at 0. In the reader the numbers
    // move up by one: its entry 0 is entry 1 of the writer.
    EXPECT_EQ(w.FileInfo(1, 8).toULongLong(), 0u);
    EXPECT_EQ(w.FileInfo(2, 7).toInt(), 0);

    cZipArchive r;
    ASSERT_TRUE(r.OpenArchive(zip));
    ASSERT_EQ(r.FileCount(), 2);
    EXPECT_EQ(r.FileInfo(0, 0).toString(), "2.txt");
    EXPECT_EQ(r.FileInfo(0, 8).toULongLong(), 0u);
    EXPECT_EQ(extracted(r, 1), QByteArray(3000, 'z'));
}

TEST(ZipWriter, FailedEntryIsSkippedUnlessTheHandlerCancels)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("gone.txt"), "will be removed");
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel);
        // The file has to be made again in each pass, since the pass before removed it.
        writeFile(dir.filePath("gone.txt"), "will be removed");
        cZipArchive w;
        ASSERT_TRUE(w.AddFile(QByteArray("keep one"), "1.txt"));
        ASSERT_TRUE(w.AddFile(dir.filePath("gone.txt")));
        ASSERT_TRUE(w.AddFile(QByteArray("keep two"), "3.txt"));
        // Removed after AddFile has accepted it, so the failure comes up while compressing and not
        // while building the list.
        ASSERT_TRUE(QFile::remove(dir.filePath("gone.txt")));
        Spy spy;
        spy.cancelOnError = cancel;
        spy.attach(w);
        QByteArray zip;
        // Without a cancel the run succeeds although one entry failed, so a caller who wants to
        // know about lost entries must listen to Error. With a cancel the same failure makes the
        // whole call return false.
        EXPECT_EQ(w.CompressArchive(zip), !cancel);
        ASSERT_EQ(spy.errors.size(), 1);
        EXPECT_TRUE(spy.errors[0].startsWith("1|cZipArchive.CompressArchive\r\npvVfsOpen|"));
        EXPECT_FALSE(w.m_bCancel && !cancel); // continuable
        if (cancel)
            continue;
        EXPECT_EQ(qint64(w.FileInfo(1, 8).toULongLong()), -1);
        cZipArchive r;
        ASSERT_TRUE(r.OpenArchive(zip));
        ASSERT_EQ(r.FileCount(), 2);
        EXPECT_EQ(extracted(r, 1), "keep two");
        // The third entry was written where the failed one began.
        EXPECT_EQ(r.FileInfo(1, 8).toULongLong(), quint64(30 + 5 + 8));
    }
}

TEST(ZipWriter, EntriesReadFromAnArchiveHaveNoSourceAndEmptyListGivesEmptyArchive)
{
    cZipArchive w;
    ASSERT_TRUE(w.AddFile(QByteArray("x"), "x.txt"));
    cZipArchive fromArchive;
    ASSERT_TRUE(fromArchive.OpenArchive(compress(w)));
    Spy spy;
    spy.attach(fromArchive);
    QByteArray out;
    EXPECT_FALSE(fromArchive.CompressArchive(out));
    // Two reports from one call: the entry that cannot be opened, then, as no entry was left to
    // write, the archive as a whole. The second has index -1 because it concerns no single entry.
    ASSERT_EQ(spy.errors.size(), 2);
    EXPECT_TRUE(spy.errors[0].startsWith("0|cZipArchive.CompressArchive\r\npvVfsOpen|"));
    EXPECT_EQ(spy.errors[1], "-1|cZipArchive.CompressArchive\r\nRuvello|Empty archive");

    QTemporaryDir dir;
    const QString path = dir.filePath("empty.zip");
    writeFile(path, "old content");
    cZipArchive none;
    // The call fails, yet the old file is not preserved: its content is gone and a file of 0 bytes
    // remains.
    EXPECT_FALSE(none.CompressArchive(path));
    EXPECT_EQ(none.LastError(), "Empty archive");
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

TEST(ZipWriter, CancelFromProgressEndsWithUserCancelled)
{
    cZipArchive w;
    ASSERT_TRUE(w.AddFile(randomBytes(200000, 3), "big.bin"));
    ASSERT_TRUE(w.AddFile(QByteArray("after"), "after.txt"));
    Spy spy;
    spy.attach(w);
    spy.onProgress = [&](bool& cancel) {
        // The source is read in blocks of 65536 bytes, so the second report stands at 131072 of
        // 200000. A third one would mean that the cancel was not obeyed at once.
        if (spy.progress.size() == 2)
            cancel = true;
    };
    QByteArray out;
    EXPECT_FALSE(w.CompressArchive(out));
    EXPECT_EQ(w.LastError(), "User cancelled");
    // Cancelling on request is no error: it shows in the return value and in LastError, and the
    // Error event stays silent.
    EXPECT_TRUE(spy.errors.isEmpty());
    EXPECT_EQ(spy.progress, (QList<QPair<qint64, qint64>>{{65536, 200000}, {131072, 200000}}));

    // Cancel from BeforeCompress: nothing more is written.
    cZipArchive again;
    ASSERT_TRUE(again.AddFile(QByteArray("a"), "a"));
    QObject::connect(&again, &cZipArchive::BeforeCompress, &again, [](qint32, qint32&, bool&, bool& cancel) { cancel = true; });
    EXPECT_FALSE(again.CompressArchive(out));
    EXPECT_EQ(again.LastError(), "User cancelled");
}

TEST(ZipWriter, ProgressOfADeflatedEntryThatIsThenStored)
{
    cZipArchive w;
    const QByteArray noise = randomBytes(70000, 5);
    ASSERT_TRUE(w.AddFile(noise, "n.bin"));
    Spy spy;
    spy.attach(w);
    // A handler must not expect the count to rise steadily. When the deflated form turns out too
    // long, the source is read a second time and the reports start again at 0; a progress bar
    // jumps back at that point.
    compress(w);
    // Two deflated chunks, then the stored copy from the start: before each read and at the end.
    EXPECT_EQ(spy.progress, (QList<QPair<qint64, qint64>>{{65536, 70000}, {70000, 70000}, {0, 70000}, {65536, 70000}, {70000, 70000}}));
}

TEST(ZipWriter, TheSameListWritesTheSameArchiveToEveryKindOfOutput)
{
    rt::FixedClock clock(kNoon);
    QTemporaryDir dir;
    cZipArchive w;
    ASSERT_TRUE(w.AddFile(text(100), "t.txt"));
    ASSERT_TRUE(w.AddFile(QByteArray("z"), "z.txt", "c"));
    const QByteArray first = compress(w, "x");
    // A run must leave the list and its sources usable, so that a second one gives the same bytes.
    const QByteArray second = compress(w, "x");
    EXPECT_EQ(first, second);

    QByteArray reused(100000, 'q'); // an array that held something longer is trimmed to the archive
    ASSERT_TRUE(w.CompressArchive(reused, "x"));
    EXPECT_EQ(reused, first);
    // The folder "sub" does not exist yet, so this also shows that the writer creates the folder
    // of its output.
    ASSERT_TRUE(w.CompressArchive(dir.filePath("sub/o.zip"), "x"));
    EXPECT_EQ(testsupport::readAll(dir.filePath("sub/o.zip")), first);
    auto stream = std::make_shared<ziptest::MemoryStream>();
    ASSERT_TRUE(w.CompressArchive(stream, "x"));
    EXPECT_EQ(stream->data, first);
    // The end of the output is set exactly once, under this fixed label, and a stream depends on
    // that call to drop bytes left beyond the archive.
    EXPECT_EQ(stream->endedFor, QStringList{"[output_archive]"});
}

TEST(ZipWriter, OverlongNameFailsItsEntryWithOverflow)
{
    cZipArchive w;
    // One character more than the largest signed 16-bit value, while the next name has exactly
    // 32767 and must pass. The failure stays with its entry, so compress still succeeds and the
    // reader finds the other one.
    ASSERT_TRUE(w.AddFile(QByteArray("a"), QString(32768, 'n')));
    ASSERT_TRUE(w.AddFile(QByteArray("b"), QString(32767, 'm')));
    Spy spy;
    spy.attach(w);
    cZipArchive r;
    ASSERT_TRUE(r.OpenArchive(compress(w)));
    ASSERT_EQ(spy.errors.size(), 1);
    EXPECT_EQ(spy.errors[0], "0|cZipArchive.CompressArchive\r\nRuvello|Overflow");
    ASSERT_EQ(r.FileCount(), 1);
    EXPECT_EQ(r.FileInfo(0, 0).toString().size(), 32767);
}

namespace {
// A stream that says it holds `claimed` bytes and then gives `actual` zero bytes.
class ZeroStream : public ZipStream {
public:
    ZeroStream(qint64 claimed, qint64 actual) : m_claimed(claimed), m_actual(actual) {}
    qint64 VfsSetFilePointer(qint64 distance, int method) override
    {
        // Method 2, counted from the end, is how a caller asks for the size. It answers with the
        // claimed length and does not move the position, so the lie about the size has no effect
        // on reading.
        if (method == 2)
            return m_claimed;
        m_pos = (method == 0 ? 0 : m_pos) + distance;
        return m_pos;
    }
    qint32 VfsReadFile(void* destination, qint32 count) override
    {
        // Gives the smaller of what is asked and what is left, and 0 at the end or beyond it. With
        // 10 actual bytes a read of 65536 returns 10 and the next returns 0. The result never
        // exceeds count, so the cast to 32 bits loses nothing.
        const qint32 n = qint32(std::max<qint64>(0, std::min<qint64>(count, m_actual - m_pos)));
        std::memset(destination, 0, size_t(n));
        m_pos += n;
        return n;
    }
    qint32 VfsWriteFile(const void*, qint32) override { return 0; }
    void VfsSetEndOfFile(const QString&) override {}

private:
    qint64 m_claimed, m_actual, m_pos = 0;
};

// Keeps the first bytes written and only counts the rest.
class CountingStream : public ZipStream {
public:
    QByteArray head;
    qint64 pos = 0, end = 0;
    qint64 VfsSetFilePointer(qint64 distance, int method) override
    {
        // Methods 0, 1 and 2 count from the start, the current position and the end. Going back
        // must work properly here, because headers are rewritten once the sizes are known.
        pos = (method == 0 ? 0 : method == 1 ? pos : end) + distance;
        return pos;
    }
    qint32 VfsReadFile(void*, qint32) override { return 0; }
    qint32 VfsWriteFile(const void* source, qint32 count) override
    {
        if (pos < 4096) {
            // A block that crosses the limit is kept in part: at position 4000, a block of 200
            // bytes leaves 96 in head. The position still moves by the full count, so gigabytes
            // pass through without using memory.
            const qint64 n = std::min<qint64>(count, 4096 - pos);
            if (head.size() < pos + n)
                head.resize(qsizetype(pos + n));
            std::memcpy(head.data() + pos, source, size_t(n));
        }
        pos += count;
        // Writing again at an earlier place must not shorten the output, so the end only grows
        // here. It can become smaller in VfsSetEndOfFile alone, which cuts at the current
        // position.
        end = std::max(end, pos);
        return count;
    }
    void VfsSetEndOfFile(const QString&) override { end = pos; }
};
} // namespace

TEST(ZipWriter, SourceThatShrankBelowTheZip64LimitKeepsItsZip64Header)
{
    // Added as 4 GiB + 1 (so its placeholder carries the Zip64 block), it gives 10 bytes.
    cZipArchive w;
    ASSERT_TRUE(w.AddFile(std::shared_ptr<ZipStream>(std::make_shared<ZeroStream>(0x100000001LL, 10)), "z.bin"));
    const QByteArray zip = compress(w);
    EXPECT_EQ(u16(zip, 4), 45);
    EXPECT_EQ(u16(zip, 28), 20);
    // 30 fixed bytes, 5 of name and 4 of block head lead to the uncompressed size, which holds
    // what was really read and not what was claimed. The header keeps its length, so the data
    // behind it need not move.
    EXPECT_EQ(u64(zip, 30 + 5 + 4), 10u);
    cZipArchive r;
    ASSERT_TRUE(r.OpenArchive(zip));
    EXPECT_EQ(extracted(r, 0), QByteArray(10, '\0'));
}

TEST(ZipWriter, SourceThatGrewBeyondTheZip64LimitFailsItsEntry)
{
    // Added as 10 bytes, it gives 4 GiB + 1: the final header would need a block the placeholder
    // lacks. Stored (level 0) to keep the run short; the output only counts the bytes.
    cZipArchive w;
    ASSERT_TRUE(w.AddFile(std::shared_ptr<ZipStream>(std::make_shared<ZeroStream>(10, 0x100000001LL)), "z.bin", {}, {}, 0, 0));
    ASSERT_TRUE(w.AddFile(QByteArray("next"), "n.txt"));
    Spy spy;
    spy.attach(w);
    auto out = std::make_shared<CountingStream>();
    ASSERT_TRUE(w.CompressArchive(out));
    ASSERT_EQ(spy.errors.size(), 1);
    EXPECT_TRUE(spy.errors[0].startsWith("0|cZipArchive.CompressArchive\r\nRuvello|Local header size changed"));
    // The failed entry left nothing: the next one starts the archive.
    EXPECT_EQ(u32(out->head, 0), 0x04034b50u);
    EXPECT_EQ(out->head.mid(30, 5), "n.txt");
    // 39 bytes for the local entry, 51 for its central header and 22 for the end record make 112.
    // The more than 4 GiB written for the failed entry are gone because the end is set after the
    // last record.
    EXPECT_EQ(out->end, 30 + 5 + 4 + 46 + 5 + 22);
}

// ---------------------------------------------------------------------------------------------
// Outside tools read back what the writer writes.
namespace {
// The entries are those a test should read back and need not be all in the archive: for the large
// one just a sample is listed.
struct Written {
    QString path;
    QList<QPair<QString, QByteArray>> entries; // name in the archive ("/" separated), data
};

// Builds four archives: mixed methods, forced Zip64, names outside ASCII, and 65535 entries. The
// files lie in the folder passed in, so the caller must keep it alive as long as it uses the list.
QList<Written> archivesForTools(const QTemporaryDir& dir)
{
    QList<Written> list;
    // Takes the expected content separately from the archive, with "/" in the names, since outside
    // tools see the stored form and not the backslashes given to AddFile.
    auto add = [&](const QString& name, cZipArchive& w, QList<QPair<QString, QByteArray>> entries, qint32 utf8 = -2,
                   qint32 zip64 = -2) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(w.CompressArchive(path, "commento", 6, utf8, zip64)) << name.toStdString();
        list.append({path, entries});
    };
    const QByteArray lines = text(300), noise = randomBytes(150000, 9);
    {
        cZipArchive w;
        w.AddFile(lines, "dati\\storico.txt");
        w.AddFile(noise, "rumore.bin");
        w.AddFile(QByteArray(), "vuoto.txt");
        w.AddFile(QByteArray(), "cartella\\");
        w.AddFile(lines, "piano.txt", "stored", {}, 0, 0);
        add("mixed.zip", w, {{"dati/storico.txt", lines}, {"rumore.bin", noise}, {"vuoto.txt", {}}, {"cartella/", {}}, {"piano.txt", lines}});
    }
    {
        cZipArchive w;
        w.AddFile(QByteArray("0123456789"), "a\\b.txt");
        w.AddFile(lines, "c.txt");
        add("zip64.zip", w, {{"a/b.txt", "0123456789"}, {"c.txt", lines}}, -2, -1);
    }
    {
        cZipArchive w;
        w.AddFile(QByteArray("e"), QString::fromUtf8("caff\u00e8.txt"));
        w.AddFile(QByteArray("euro"), QString::fromUtf8("euro\u20ac.txt"), QString::fromUtf8("\u20ac"));
        add("names.zip", w, {{QString::fromUtf8("caff\u00e8.txt"), "e"}, {QString::fromUtf8("euro\u20ac.txt"), "euro"}});
    }
    {
        cZipArchive w;
        QList<QPair<QString, QByteArray>> entries;
        for (int i = 0; i < 65535; ++i) {
            const QString name = QString("e%1").arg(i, 5, 10, QChar('0'));
            w.AddFile(QByteArray(), name, {}, {}, 0, 0);
            // Keeps e00000, e10000 and so on up to e60000, seven names. One of the tests starts a
            // process for each listed entry, which would take far too long for all 65535.
            if (i % 10000 == 0)
                entries.append({name, {}});
        }
        add("many.zip", w, entries);
    }
    return list;
}

// Empty when the program is not found on the path; the tests then skip themselves instead of
// failing.
QString tool(const QString& name) { return QStandardPaths::findExecutable(name); }
} // namespace

TEST(ZipWriterTools, UnzipTestsEveryArchive)
{
    const QString unzip = tool("unzip");
    if (unzip.isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    QTemporaryDir dir;
    for (const Written& w : archivesForTools(dir)) {
        QProcess p;
        p.start(unzip, {"-t", w.path});
        // Two minutes at most for each archive, so a hanging tool fails the test instead of
        // blocking the run.
        ASSERT_TRUE(p.waitForFinished(120000));
        // Both channels are joined so that the failure message shows everything the tool said,
        // wherever it wrote it.
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 0) << w.path.toStdString() << "\n" << out.toStdString();
        EXPECT_TRUE(out.contains("No errors detected")) << out.toStdString();
    }
}

TEST(ZipWriterTools, PythonZipfileTestsAndReadsEveryArchive)
{
    const QString python = tool("python3");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir dir;
    for (const Written& w : archivesForTools(dir)) {
        QProcess t;
        t.start(python, {"-m", "zipfile", "-t", w.path});
        ASSERT_TRUE(t.waitForFinished(120000));
        // It names a corrupted entry but still ends with 0: its words count.
        const QByteArray said = t.readAllStandardOutput() + t.readAllStandardError();
        EXPECT_EQ(t.exitCode(), 0) << w.path.toStdString() << "\n" << said.toStdString();
        EXPECT_TRUE(said.contains("Done testing")) << said.toStdString();
        EXPECT_FALSE(said.contains("corrupted")) << said.toStdString();
        // Each listed entry must read back with its own bytes (checked by hash).
        for (const auto& [name, data] : w.entries) {
            QProcess p;
            // With -c the script's own arguments start at sys.argv[1], here the archive and then
            // the entry name. They are passed as a list without a shell, so spaces and accents
            // need no quoting. The empty end keeps a line break out of the output, which is
            // compared byte by byte with the hash.
            p.start(python, {"-c",
                             "import sys, zipfile, hashlib\n"
                             "z = zipfile.ZipFile(sys.argv[1])\n"
                             "print(hashlib.sha256(z.read(sys.argv[2])).hexdigest(), end='')\n",
                             w.path, name});
            ASSERT_TRUE(p.waitForFinished(120000));
            EXPECT_EQ(p.exitCode(), 0) << name.toStdString() << "\n" << p.readAllStandardError().toStdString();
            EXPECT_EQ(p.readAllStandardOutput(), QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex())
                << w.path.toStdString() << " " << name.toStdString();
        }
    }
}
