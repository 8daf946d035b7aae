// Extraction: targets, filters, events, damage and the shipped archive.
#include "TestSupport.h"
#include "ZipTestBuilder.h"
#include "zip/cZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using ziptest::Entry;
using ziptest::Options;

namespace {
// Method 8 is deflate and 0 is stored; stored entries let a test control the exact number of bytes
// in the archive.
Entry make(const QByteArray& name, const QByteArray& data, int method = 8)
{
    Entry e;
    e.name = name;
    e.data = data;
    e.method = method;
    return e;
}

// The file is closed when f goes out of scope, before the caller opens the returned path.
QString writeZip(const QTemporaryDir& dir, const QByteArray& bytes, const QString& name = "a.zip")
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

QByteArray fileBytes(const QString& path) { return testsupport::readAll(path); }

// Records the archive's four signals as text and answers them through the flags, which the
// handlers read at the time of each event. The handlers keep a pointer to this object, so it must
// not move; if it dies before the archive, ctx takes the connections with it.
struct Events {
    QStringList log;
    QStringList errors;
    QList<QPair<qint64, qint64>> progress;
    int cancelAtBefore = -1;
    bool skipFirst = false;
    bool cancelOnError = false;
    QObject ctx; // ends the connections with the recorder
    void attach(cZipArchive& z)
    {
        // f, skip and cancel are references: the archive acts on what the handler leaves in them
        // once it returns.
        QObject::connect(&z, &cZipArchive::BeforeExtract, &ctx, [this](qint32 i, QString& f, bool& skip, bool& cancel) {
            // Logged before the flags are applied, so a skipped or cancelled entry still shows its
            // "before" line.
            log << QString("before %1 %2").arg(i).arg(f);
            if (i == cancelAtBefore)
                cancel = true;
            if (skipFirst && i == 0)
                skip = true;
        });
        QObject::connect(&z, &cZipArchive::ExtractComplete, &ctx, [this](qint32 i, const QString& f) { log << QString("done %1 %2").arg(i).arg(f); });
        QObject::connect(&z, &cZipArchive::Progress, &ctx, [this](qint32, qint64 c, qint64 t, bool&) { progress.append({c, t}); });
        QObject::connect(&z, &cZipArchive::Error, &ctx, [this](qint32 i, const QString& s, const QString& d, bool& cancel) {
            errors << QString("%1|%2|%3").arg(i).arg(s, d);
            if (cancelOnError)
                cancel = true;
        });
    }
};
} // namespace

TEST(ZipExtract, OneFileTargetTakesTheEntryWhateverItsName)
{
    QTemporaryDir dir;
    const QString zipPath = writeZip(dir, ziptest::build({make("archivio/estrazioni.txt", "2025/12/30\tBA\t1\t2\t3\t4\t5\n")}));
    cZipArchive z;
    ASSERT_TRUE(z.OpenArchive(zipPath));
    EXPECT_TRUE(z.Extract(dir.filePath("storico.txt")));
    EXPECT_EQ(fileBytes(dir.filePath("storico.txt")), "2025/12/30\tBA\t1\t2\t3\t4\t5\n");
    // The target names a file, so the folder part of the entry's name is dropped and not created.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("archivio")));
}

TEST(ZipExtract, FolderTargetKeepsEntriesInside)
{
    QTemporaryDir dir;
    const QByteArray zip = ziptest::build({
        make("a/b.txt", "ab"),
        make("../x.txt", "x"),
        make("../../../../../../tmp/escape.txt", "e"),
        make("/abs/y.txt", "y"),
        make("C:\\z.txt", "z"),
        make("./d/./e.txt", "de"),
        make("empty/", "", 0),
    });
    cZipArchive z;
    ASSERT_TRUE(z.OpenArchive(zip));
    // The final slash marks a folder target, which need not exist yet.
    const QString target = dir.filePath("out/");
    EXPECT_TRUE(z.Extract(target));
    EXPECT_EQ(z.LastError(), QString());
    EXPECT_EQ(fileBytes(dir.filePath("out/a/b.txt")), "ab");
    EXPECT_EQ(fileBytes(dir.filePath("out/x.txt")), "x");
    // The six climbing parts are dropped and the rest of the path is kept below the target, so the
    // file lands in out/tmp and not in the system's /tmp.
    EXPECT_EQ(fileBytes(dir.filePath("out/tmp/escape.txt")), "e");
    EXPECT_EQ(fileBytes(dir.filePath("out/abs/y.txt")), "y");
    // The backslash counts as a separator and the colon of the drive becomes "_", so "C:" turns
    // into an ordinary folder.
    EXPECT_EQ(fileBytes(dir.filePath("out/C_/z.txt")), "z");
    EXPECT_EQ(fileBytes(dir.filePath("out/d/e.txt")), "de");
    EXPECT_TRUE(QFileInfo(dir.filePath("out/empty")).isDir());
    // Nothing landed beside the target folder.
    QStringList top = QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    EXPECT_EQ(top, QStringList{"out"});

    // The same target without the final "/", in an existing parent: one file takes every entry.
    cZipArchive f;
    ASSERT_TRUE(f.OpenArchive(ziptest::build({make("a.txt", "first"), make("b.txt", "second")})));
    EXPECT_TRUE(f.Extract(dir.filePath("single")));
    // Each entry overwrites the one before instead of being appended, so the last remains.
    EXPECT_EQ(fileBytes(dir.filePath("single")), "second");

    // A folder entry that names nothing but the target ("./", as some tools write first) makes
    // only the folder: the target is neither taken by a file nor opened as one.
    const QByteArray dotFirst = ziptest::build({make("./", "", 0), make("./a.txt", "A")});
    // The first target has no existing parent; the second is the folder filled above. Neither has
    // a final slash, so the "./" entry has to settle that the target is a folder.
    for (const QString& t : {dir.filePath("new/out"), dir.filePath("out")}) {
        cZipArchive d;
        ASSERT_TRUE(d.OpenArchive(dotFirst));
        Events ev;
        ev.attach(d);
        EXPECT_TRUE(d.Extract(t));
        EXPECT_EQ(ev.errors, QStringList()) << t.toStdString();
        EXPECT_EQ(fileBytes(t + "/a.txt"), "A") << t.toStdString();
    }
}

TEST(ZipExtract, NameTemplates)
{
    QTemporaryDir dir;
    cZipArchive z;
    ASSERT_TRUE(z.OpenArchive(ziptest::build({make("dir/file.txt", "F")})));
    // The star stands for the entry's folder and base name, and the template supplies the
    // extension: dir/file.txt becomes dir/file.bak.
    EXPECT_TRUE(z.Extract(dir.filePath("*.bak")));
    EXPECT_EQ(fileBytes(dir.filePath("dir/file.bak")), "F");
    EXPECT_TRUE(z.Extract(dir.filePath("*.*")));
    EXPECT_EQ(fileBytes(dir.filePath("dir/file.txt")), "F");
}

TEST(ZipExtract, Filters)
{
    const QByteArray zip = ziptest::build({
        make("docs/a.txt", "1"),
        make("docs/sub/b.TXT", "2"),
        make("other/a.txt", "3"),
        make("Docs/a.txt", "4"),
    });
    // Opens the archive afresh for each filter and returns the stored names of the entries that
    // completed, in archive order. The output goes to memory, so the calls share no files.
    auto extracted = [&](const QVariant& filter) {
        cZipArchive z;
        z.OpenArchive(zip);
        QStringList names;
        QObject ctx; // ends the connection with the locals it writes
        QObject::connect(&z, &cZipArchive::ExtractComplete, &ctx, [&](qint32 i, const QString&) { names << z.FileInfo(i, 0).toString(); });
        QByteArray out;
        z.Extract(out, filter);
        return names;
    };
    // The star reaches into subfolders and "TXT" matches "txt", but the folder "Docs" does not
    // match "docs".
    EXPECT_EQ(extracted(QString("docs/*.txt")), (QStringList{"docs\\a.txt", "docs\\sub\\b.TXT"}));
    // A bare file name matches in whatever folder the entry lies.
    EXPECT_EQ(extracted(QString("a.txt")), (QStringList{"docs\\a.txt", "other\\a.txt", "Docs\\a.txt"}));
    // A number selects by index, counted from zero.
    EXPECT_EQ(extracted(2), QStringList{"other\\a.txt"});
    // A list selects by position; the fourth entry lies past its end and is left out.
    EXPECT_EQ(extracted(QVariantList{true, true, true}), (QStringList{"docs\\a.txt", "docs\\sub\\b.TXT", "other\\a.txt"}));
    EXPECT_EQ(extracted(QVariantList{false, 1, true}), QStringList{"other\\a.txt"}) << "only a Boolean true selects";
    EXPECT_EQ(extracted(QVariant()).size(), 4);

    cZipArchive z;
    z.OpenArchive(zip);
    QByteArray out;
    EXPECT_FALSE(z.Extract(out, QString("*.doc")));
    // False with an empty LastError means that nothing was selected, so a caller has to look at
    // both to tell this from a failure.
    EXPECT_EQ(z.LastError(), QString());
    cZipArchive empty;
    ASSERT_TRUE(empty.OpenArchive(ziptest::build({})));
    EXPECT_FALSE(empty.Extract(out));
    EXPECT_EQ(empty.LastError(), QString());
}

TEST(ZipExtract, ProgressCountsChunks)
{
    struct Case {
        int size;
        QList<QPair<qint64, qint64>> expected;
    } cases[] = {
        {65536, {{0, 65536}, {65536, 65536}}},
        {65537, {{0, 65537}, {65536, 65537}, {65537, 65537}}},
        {0, {{1, 1}}},
    };
    for (const Case& c : cases) {
        cZipArchive z;
        ASSERT_TRUE(z.OpenArchive(ziptest::build({make("s.bin", QByteArray(c.size, 'p'), 0)})));
        Events ev;
        ev.attach(z);
        QByteArray out;
        EXPECT_TRUE(z.Extract(out));
        EXPECT_EQ(ev.progress, c.expected) << c.size;
        EXPECT_EQ(out.size(), c.size);
    }
}

TEST(ZipExtract, EventsOrderSkipAndCancel)
{
    QTemporaryDir dir;
    const QByteArray zip = ziptest::build({make("one.txt", "1"), make("two.txt", "2"), make("three.txt", "3")});
    {
        cZipArchive z;
        ASSERT_TRUE(z.OpenArchive(zip));
        Events ev;
        ev.skipFirst = true;
        ev.attach(z);
        EXPECT_TRUE(z.Extract(dir.filePath("o/")));
        // The skipped entry has a "before" line but no "done" line, and the indexes of the others
        // do not shift.
        EXPECT_EQ(ev.log, (QStringList{"before 0 " + dir.filePath("o/one.txt"), "before 1 " + dir.filePath("o/two.txt"),
                                       "done 1 " + dir.filePath("o/two.txt"), "before 2 " + dir.filePath("o/three.txt"),
                                       "done 2 " + dir.filePath("o/three.txt")}));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("o/one.txt")));
    }
    {
        cZipArchive z;
        ASSERT_TRUE(z.OpenArchive(zip));
        Events ev;
        ev.cancelAtBefore = 1;
        ev.attach(z);
        // The first file was already out, so the call returns true in spite of the cancel;
        // LastError is what shows it.
        EXPECT_TRUE(z.Extract(dir.filePath("c/")));
        EXPECT_EQ(z.LastError(), "User cancelled");
        // A cancel by the handler is not sent through the Error signal.
        EXPECT_TRUE(ev.errors.isEmpty());
        EXPECT_TRUE(QFileInfo::exists(dir.filePath("c/one.txt")));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("c/two.txt")));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("c/three.txt")));
    }
    {
        // A handler may rename the output.
        cZipArchive z;
        ASSERT_TRUE(z.OpenArchive(ziptest::build({make("one.txt", "1")})));
        // The name is taken as the handler leaves it, even outside the target folder given to
        // Extract.
        QObject::connect(&z, &cZipArchive::BeforeExtract, &z, [&](qint32, QString& f, bool&, bool&) { f = dir.filePath("renamed.txt"); });
        EXPECT_TRUE(z.Extract(dir.filePath("r/")));
        EXPECT_EQ(fileBytes(dir.filePath("renamed.txt")), "1");
    }
}

TEST(ZipExtract, BadCrcIsReportedAndTheOthersGoOn)
{
    QTemporaryDir dir;
    Entry bad = make("bad.txt", "good data");
    // The data is sound and just the recorded checksum is wrong, so the mismatch shows up after
    // all the output has been written.
    bad.crc = 0x12345678;
    cZipArchive z;
    ASSERT_TRUE(z.OpenArchive(ziptest::build({bad, make("ok.txt", "fine")})));
    Events ev;
    ev.attach(z);
    // One good entry is enough for true here; the bad one is known from its Error event.
    EXPECT_TRUE(z.Extract(dir.filePath("out/")));
    ASSERT_EQ(ev.errors.size(), 1);
    EXPECT_EQ(ev.errors[0], "0|cZipArchive.Extract\r\nRuvello|CRC check failed");
    EXPECT_EQ(fileBytes(dir.filePath("out/bad.txt")), "good data") << "the written output remains";
    EXPECT_EQ(fileBytes(dir.filePath("out/ok.txt")), "fine");

    cZipArchive c;
    ASSERT_TRUE(c.OpenArchive(ziptest::build({bad, make("ok.txt", "fine")})));
    Events stop;
    stop.cancelOnError = true;
    stop.attach(c);
    QByteArray out;
    EXPECT_FALSE(c.Extract(out));
    // When the Error handler cancels, LastError keeps the cause and is not replaced by "User
    // cancelled". The stop comes before ok.txt, so nothing succeeded and the call returns false.
    EXPECT_EQ(c.LastError(), "CRC check failed");
}

TEST(ZipExtract, DamageOfEveryKind)
{
    Entry encrypted = make("secret.txt", "hidden");
    // In the ZIP format bit 0 of the flags marks an encrypted entry.
    encrypted.flags = 1;
    Entry method = make("odd.bin", QByteArray(1000, 'a'), 0);
    method.method = 12;
    // The payload is deflated, so when it is copied as it stands its checksum cannot match the one
    // of the plain data. That is why entry 1 reports two errors below.
    method.payload = ziptest::rawDeflate(method.data);
    Entry truncated = make("short.txt", QByteArray(1000, 't'), 0);
    // The entry claims 5000 bytes but has 1000. It must be the last entry, so that the read runs
    // past the end of the archive and not into the data of a neighbour.
    truncated.compressed32 = 5000;
    truncated.size32 = 5000;
    Entry garbage = make("garbage.txt", "data");
    // The first bits select deflate's reserved block type, so decompression fails at once.
    garbage.payload = QByteArray("\xFF\xFF\xFF\xFF\xFF\xFF", 6);
    const QByteArray zip = ziptest::build({encrypted, method, garbage, truncated});

    QTemporaryDir dir;
    cZipArchive z;
    ASSERT_TRUE(z.OpenArchive(zip));
    Events ev;
    ev.attach(z);
    // No entry came out whole, so the call returns false, yet each one was tried and reported.
    EXPECT_FALSE(z.Extract(dir.filePath("out/")));
    EXPECT_EQ(ev.errors, (QStringList{
                             "0|cZipArchive.Extract\r\nRuvello|Crypto not compiled (ZIP_CRYPTO = 1)",
                             "1|cZipArchive.Extract|Unsupported compression method 12",
                             "1|cZipArchive.Extract\r\nRuvello|CRC check failed",
                             "2|cZipArchive.Extract\r\nRuvello|Error decompressing",
                             "3|cZipArchive.Extract\r\nRuvello|Error reading archive",
                         }));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("out/secret.txt")));
    // The output file is created before the encrypted entry is refused, so an empty file stays
    // behind.
    EXPECT_EQ(QFileInfo(dir.filePath("out/secret.txt")).size(), 0);
    EXPECT_EQ(z.FileInfo(1, 7).toInt(), 0) << "copied as stored after the unsupported method";

    cZipArchive never;
    QByteArray out;
    EXPECT_FALSE(never.Extract(out));
    EXPECT_EQ(never.LastError(), "Archive not opened");
}

TEST(ZipExtract, BombStopsAtTheDeclaredSize)
{
    // 10 MB of zeros declared as 10 bytes: stops with the first output past the declared size.
    Entry bomb = make("bomb.txt", QByteArray(10 * 1024 * 1024, '\0'));
    // The declared size alone is changed; the compressed data still unpacks to 10 MB.
    bomb.size32 = 10;
    QTemporaryDir dir;
    cZipArchive z;
    ASSERT_TRUE(z.OpenArchive(ziptest::build({bomb})));
    Events ev;
    ev.attach(z);
    EXPECT_FALSE(z.Extract(dir.filePath("out/")));
    EXPECT_EQ(ev.errors, QStringList{"0|cZipArchive.Extract\r\nRuvello|Error decompressing"});
    EXPECT_LE(QFileInfo(dir.filePath("out/bomb.txt")).size(), 10);

    QByteArray out;
    // The same open archive is extracted again, this time to memory, where the limit must hold as
    // well.
    EXPECT_FALSE(z.Extract(out));
    EXPECT_LE(out.size(), 10);

    // A stored entry longer than it declares is stopped the same way.
    Entry stored = make("s.txt", "0123456789", 0);
    // Ten bytes are stored and four declared, so copying needs the same check as decompressing.
    stored.size32 = 4;
    cZipArchive s;
    ASSERT_TRUE(s.OpenArchive(ziptest::build({stored})));
    EXPECT_FALSE(s.Extract(out));
    EXPECT_EQ(s.LastError(), "Error decompressing");
}

TEST(ZipExtract, StreamTarget)
{
    auto target = std::make_shared<ziptest::MemoryStream>();
    cZipArchive z;
    // 70001 bytes exceed 65536, and the different last byte would expose a lost or misplaced tail.
    ASSERT_TRUE(z.OpenArchive(ziptest::build({make("a.txt", QByteArray(70000, 'a') + "Z")})));
    QStringList files;
    QObject ctx; // ends the connection with the locals it writes
    QObject::connect(&z, &cZipArchive::ExtractComplete, &ctx, [&](qint32, const QString& f) { files << f; });
    // The pointer is converted to the base type explicitly, so that the call takes the stream
    // target.
    EXPECT_TRUE(z.Extract(std::shared_ptr<ZipStream>(target)));
    EXPECT_EQ(target->data, QByteArray(70000, 'a') + "Z");
    // The stream is told of the end once, with the entry's name, while the completion event
    // carries a fixed label because there is no path.
    EXPECT_EQ(target->endedFor, QStringList{"a.txt"});
    EXPECT_EQ(files, QStringList{"[stream]"});
}

TEST(ZipExtract, ShippedArchiveIsByteEqual)
{
    QTemporaryDir dir;
    cZipArchive z;
    ASSERT_TRUE(z.OpenArchive(testsupport::sourcePath("tests/fixtures/storico.zip")));
    ASSERT_EQ(z.FileCount(), 1);
    EXPECT_EQ(z.FileInfo(0, 0).toString(), "storico.txt");
    Events ev;
    ev.attach(z);
    EXPECT_TRUE(z.Extract(dir.filePath("storico.txt")));
    EXPECT_TRUE(ev.errors.isEmpty());
    const QByteArray expected = testsupport::readAll(testsupport::sourcePath("data/storico.txt"));
    // Pinning the size of the reference file keeps two empty reads from passing as equal.
    ASSERT_EQ(expected.size(), 2151170);
    // A plain comparison is used because EXPECT_EQ would print both buffers of two megabytes on a
    // mismatch.
    EXPECT_TRUE(fileBytes(dir.filePath("storico.txt")) == expected);
    const qint64 compressed = z.FileInfo(0, 4).toLongLong();
    // One event per started block of 65536 compressed bytes, plus the opening one at 0: 65537
    // bytes would give 2 + 1 = 3.
    EXPECT_EQ(ev.progress.size(), (compressed + 65535) / 65536 + 1);
    EXPECT_EQ(ev.progress.last(), qMakePair(compressed, compressed));
}
