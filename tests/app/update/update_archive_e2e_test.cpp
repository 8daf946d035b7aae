// The archive update end to end: a copy of the shipped archive, the local server serving a ZIP of
// the archive plus later draws, the real download, ZIP reader and import.
#include "HookScopes.h"
#include "ZipTestBuilder.h"
#include "UpdateTestSupport.h"
#include "update/ArchiveUpdate.h"

#include "runtime/Clock.h"
#include "runtime/TempFiles.h"
#include "runtime/Yield.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using testhttp::LocalHttpServer;
using updatetest::storicoCount;
using updatetest::storicoRows;

namespace {
const QString kPath = QStringLiteral("/STORICO_ESTRAZIONI_LOTTO/storico.zip");

// Builds 22 draws, eleven wheels on each of two dates, in the archive's tab-separated layout. k
// runs on across the dates and gives the numbers (k + 17 * j) % 90 + 1: the first line, k = 1, has
// 2, 19, 36, 53 and 70. The offsets 0 to 68 stay below 90, so the five numbers of a line differ
// and lie in 1 to 90, as the draw rule demands.
QByteArray laterDraws()
{
    QByteArray b;
    int k = 0;
    for (const char* date : {"2025/12/31", "2026/01/02"})
        for (const char* w : {"BA", "CA", "FI", "GE", "MI", "NA", "PA", "RM", "TO", "VE", "RN"}) {
            ++k;
            b += QByteArray(date) + '\t' + w;
            for (int j = 0; j < 5; ++j)
                b += '\t' + QByteArray::number((k + 17 * j) % 90 + 1);
            b += '\n';
        }
    return b;
}

QByteArray zipOf(const QByteArray& text, const QByteArray& name = "storico.txt")
{
    ziptest::Entry e;
    e.name = name;
    e.data = text;
    return ziptest::build({e});
}

// The import gets the whole shipped text as well as the later draws, so a run that stores 22 rows
// has also passed over the lines whose draws the database already holds.
QByteArray fullArchiveText()
{
    return testsupport::readAll(testsupport::sourcePath("data/storico.txt")) + laterDraws();
}

// Holds what one update touches: a copy of the archive, the server, the download folder, the boxes
// and the status line. Members are destroyed in reverse order, so this connection is let go before
// the database it was opened from. The status must outlive an ArchiveUpdate made with its sink, so
// tests declare the update after this object.
struct EndToEnd {
    std::unique_ptr<testsupport::FixtureDb> db = testsupport::FixtureDb::copyOfArchive();
    std::shared_ptr<cConnectionDB> cn = db->open();
    LocalHttpServer server;
    QTemporaryDir folder;
    updatetest::Settings settings;
    coretest::Boxes boxes;
    updatetest::Status status;
    const QByteArray fullText = fullArchiveText();

    EndToEnd()
    {
        // settings.s is just a copy; apply() hands it to the program, so it has to follow each
        // change.
        settings.s.archiveUrl = server.url(kPath);
        settings.apply();
    }
    // A test's handler refers to that test's locals, so it is taken down here rather than left for
    // the next test to run.
    ~EndToEnd() { rt::setYieldHandler({}); }
    void serve(const QByteArray& zip) { server.set(kPath, {200, zip}); }
    // A slow server, with the download time-outs of the test.
    void serveSlowly(const testhttp::Reply& reply, const http::Timeouts& timeouts)
    {
        server.set(kPath, reply);
        settings.s.downloadTimeouts = timeouts;
        settings.apply();
    }
    // True from the write of the import's status text until the next write. The yield handlers
    // below ask this first, so turns given during the download are not counted.
    bool importing() const { return status.last() == "Aggiornamento archivio storico in corso...|redsignal"; }
    // Hidden entries are listed too, since the tests know a temporary file left behind by the dot
    // its name starts with.
    QStringList files() const { return QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden); }
};
} // namespace

TEST(ArchiveUpdateEndToEnd, ImportsTheNewDrawsThenFindsNothingNew)
{
    EndToEnd t;
    t.serve(zipOf(t.fullText));
    const int before = storicoCount(*t.cn);
    ASSERT_EQ(before, 75471);
    {
        ArchiveUpdate u(t.cn, t.folder.path(), t.status.sink());
        // The click returns when the update is over, having run the event loop itself, which is
        // why isRunning() can be read right after it.
        u.cmdUpdate_Click();
        EXPECT_FALSE(u.isRunning());
    }
    EXPECT_EQ(t.boxes.lines(), QStringList{"info|L'archivio storico è stato aggiornato!"});
    EXPECT_EQ(t.status.writes, (QStringList{"ATTENDERE: Verifica aggiornamenti in corso...|redsignal",
                                            "Aggiornamento archivio storico in corso...|redsignal", "|"}));
    EXPECT_EQ(storicoCount(*t.cn), before + 22);
    const QStringList dec31 = storicoRows(*t.cn, "WHERE dtEstr = '2025-12-31'");
    const QStringList jan02 = storicoRows(*t.cn, "WHERE dtEstr = '2026-01-02'");
    ASSERT_EQ(dec31.size(), 11);
    ASSERT_EQ(jan02.size(), 11);
    // Draw numbers are given by the import, as the file has none: 2025-12-30 is number 208 of its
    // year, the next date gets 209, and the first date of 2026 starts again at 1.
    EXPECT_TRUE(storicoRows(*t.cn, "WHERE dtEstr = '2025-12-30'")[0].startsWith("208 "));
    for (const QString& r : dec31)
        EXPECT_TRUE(r.startsWith("209 2025-12-31 ")) << r.toStdString();
    for (const QString& r : jan02)
        EXPECT_TRUE(r.startsWith("1 2026-01-02 ")) << r.toStdString();
    EXPECT_EQ(dec31[0], "209 2025-12-31 BA 2 19 36 53 70");
    // Both files stay in the program folder; no temporary file is left.
    EXPECT_EQ(t.files(), (QStringList{"storico.txt", "storico.zip"}));
    EXPECT_TRUE(testsupport::readAll(t.folder.filePath("storico.txt")) == t.fullText);

    t.boxes.shown.clear();
    t.status.writes.clear();
    ArchiveUpdate again(t.cn, t.folder.path(), t.status.sink());
    // The server still holds the same ZIP. The second click downloads it again, hence the two
    // hits, and finds only from its content that there is nothing to add.
    again.cmdUpdate_Click();
    EXPECT_EQ(t.boxes.lines(), QStringList{"info|Non ci sono nuovi aggiornamenti!"});
    EXPECT_EQ(t.status.last(), "|");
    EXPECT_EQ(storicoCount(*t.cn), before + 22);
    EXPECT_EQ(t.server.hits(kPath), 2);
}

// Each case serves one unusable reply and expects one box, a cleared status line and the same rows
// as before. The cases go from the outside inwards: the HTTP status, the ZIP, the entry's name and
// size, then its lines. Entry names are matched without regard to case, so storico.txt beside
// STORICO.TXT is refused as a double.
TEST(ArchiveUpdateEndToEnd, FailuresLeaveStoricoUnchanged)
{
    ziptest::Entry badCrc;
    badCrc.name = "storico.txt";
    badCrc.data = QByteArray();
    // Its line would be a good draw, so the refusal shows that the entry's name decides and not
    // its content.
    ziptest::Entry readme;
    readme.name = "leggimi.txt";
    readme.data = "2026/01/02\tBA\t1\t2\t3\t4\t5\n";

    const QByteArray fullText = fullArchiveText();
    badCrc.data = fullText;
    badCrc.crc = 0xDEADBEEF;
    // The faulty line comes last, after 22 new draws that are good by themselves, so an unchanged
    // count also shows that these were not kept.
    QByteArray badLine = fullText + "2026/01/03\tBA\t1\t2\t3\t4\t99\n";

    const QByteArray whole = zipOf(fullText);
    const QStringList downloadError{"error|Errore durante lo scaricamento degli aggiornamenti\r\nHTTP status 404"};
    const QStringList notUpdated{"error|" + ArchiveUpdate::notUpdatedText()};
    struct Case {
        const char* why;
        int status;
        QByteArray body;
        QStringList boxes;
        // 0 leaves the setting alone. The size case puts the cap one byte below the text, the
        // smallest excess that must be refused.
        qint64 textCap = 0;
    } cases[] = {
        {"404", 404, "<html>not here</html>", downloadError},
        {"bad CRC", 200, ziptest::build({badCrc}), notUpdated},
        {"not a ZIP", 200, QByteArray(5000, 'g'), notUpdated},
        {"truncated ZIP", 200, whole.left(whole.size() / 2), notUpdated},
        {"only another entry", 200, ziptest::build({readme}), notUpdated},
        {"storico.txt in a folder", 200, zipOf(fullText, "dati/storico.txt"), notUpdated},
        {"storico.txt twice", 200, ziptest::build({readme, [&] { ziptest::Entry e; e.name = "storico.txt"; e.data = fullText; return e; }(),
                                                   [&] { ziptest::Entry e; e.name = "STORICO.TXT"; e.data = fullText; return e; }()}),
         notUpdated},
        {"storico.txt over the size cap", 200, whole, notUpdated, fullText.size() - 1},
        {"a bad line", 200, zipOf(badLine),
         {notUpdated[0] + QStringLiteral("\r\nIl numero 99 alla riga %1 del file non è compreso tra 1 e 90!").arg(fullText.count('\n') + 1)}},
    };
    for (const Case& c : cases) {
        EndToEnd t;
        if (c.textCap > 0) {
            t.settings.s.maxArchiveTextBytes = c.textCap;
            t.settings.apply();
        }
        t.server.set(kPath, {c.status, c.body});
        const QStringList before = storicoRows(*t.cn, "WHERE dtEstr >= '2025-12-01'");
        const int count = storicoCount(*t.cn);
        ArchiveUpdate u(t.cn, t.folder.path(), t.status.sink());
        u.cmdUpdate_Click();
        EXPECT_EQ(t.boxes.lines(), c.boxes) << c.why;
        EXPECT_EQ(t.status.last(), "|") << c.why;
        EXPECT_EQ(storicoCount(*t.cn), count) << c.why;
        EXPECT_EQ(storicoRows(*t.cn, "WHERE dtEstr >= '2025-12-01'"), before) << c.why;
        // With a bad line the ZIP itself is good: storico.txt is taken out first and refused by
        // the import afterwards, so it may stay. QByteArray compares the text, where two plain
        // char pointers would compare addresses.
        if (c.status == 200 && QByteArray(c.why) != "a bad line") {
            EXPECT_FALSE(t.files().contains("storico.txt")) << c.why << ": no storico.txt from an unusable archive";
        }
        for (const QString& f : t.files())
            EXPECT_FALSE(f.startsWith('.')) << c.why << ": temporary file left: " << f.toStdString();
    }
}

// The first update of a fresh install: its download folder, and the one above it, are made.
TEST(ArchiveUpdateEndToEnd, TheFirstUpdateMakesItsDownloadFolder)
{
    EndToEnd t;
    t.serve(zipOf(t.fullText));
    const QString folder = t.folder.filePath("cache/Ruvello");
    ASSERT_FALSE(QFileInfo::exists(t.folder.filePath("cache")));
    ArchiveUpdate u(t.cn, folder, t.status.sink());
    u.cmdUpdate_Click();
    EXPECT_EQ(t.boxes.lines(), QStringList{"info|L'archivio storico è stato aggiornato!"});
    EXPECT_EQ(storicoCount(*t.cn), 75471 + 22);
    EXPECT_EQ(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), (QStringList{"storico.txt", "storico.zip"}));
    EXPECT_TRUE(testsupport::readAll(folder + "/storico.txt") == t.fullText);
}

// The files taken out are made in the download folder and renamed there: a download folder on
// another file system than the temporary folder (a cache on disk where /tmp is a tmpfs), to which
// no file can be renamed from there, updates as any other.
TEST(ArchiveUpdateEndToEnd, ADownloadFolderOnAnotherFileSystemThanTheTemporaryFolderUpdates)
{
    EndToEnd t;
    t.serve(zipOf(t.fullText));
    QTemporaryDir folder(QStringLiteral("/dev/shm/ruvello-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    struct stat there{}, temporary{};
    ASSERT_EQ(::stat(QFile::encodeName(folder.path()).constData(), &there), 0);
    ASSERT_EQ(::stat(QFile::encodeName(rt::tempFolder()).constData(), &temporary), 0);
    // With a single file system the test would pass and prove nothing: a rename works within one
    // and fails between two, so the device numbers must differ first.
    ASSERT_NE(there.st_dev, temporary.st_dev) << "the test needs /dev/shm on another file system than " << rt::tempFolder().toStdString();
    ArchiveUpdate u(t.cn, folder.path(), t.status.sink());
    u.cmdUpdate_Click();
    EXPECT_EQ(t.boxes.lines(), QStringList{"info|L'archivio storico è stato aggiornato!"});
    EXPECT_EQ(storicoCount(*t.cn), 75471 + 22);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), (QStringList{"storico.txt", "storico.zip"}));
    EXPECT_TRUE(testsupport::readAll(folder.filePath("storico.txt")) == t.fullText);
}

// A download folder that cannot be made, or in which nothing can be made: one box names it with
// the system's reason, Err.log has one record of it, nothing is asked of the server and the
// archive stays as it was.
TEST(ArchiveUpdateEndToEnd, ADownloadFolderThatCannotBeWrittenIsSaidBeforeAnyDownload)
{
    // error is the errno whose text the box and the log must show: ENOTDIR when a plain file
    // stands where a folder is needed, EACCES when a folder is there but its permissions forbid
    // writing. Paths of two levels fail at the upper one, paths of one level at the download
    // folder itself.
    const struct {
        const char* why;
        const char* folder;   // under the test's folder
        const char* file;     // a file made there first ("" = none)
        const char* readOnly; // a folder made there first, that may not be written ("" = none)
        int error;
    } cases[] = {
        {"a file where the folder above it would go", "cache/Ruvello", "cache", "", ENOTDIR},
        {"a file where the folder would go", "Ruvello", "Ruvello", "", ENOTDIR},
        {"a folder above it that may not be written", "cache/Ruvello", "", "cache", EACCES},
        {"a folder that may not be written", "Ruvello", "", "Ruvello", EACCES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EndToEnd t;
        t.serve(zipOf(t.fullText));
        const QString folder = t.folder.filePath(QString::fromLatin1(c.folder));
        if (*c.file) {
            QFile blocker(t.folder.filePath(QString::fromLatin1(c.file)));
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        std::optional<testsupport::ReadOnlyFolder> readOnly;
        if (*c.readOnly) {
            ASSERT_TRUE(QDir().mkdir(t.folder.filePath(QString::fromLatin1(c.readOnly))));
            readOnly.emplace(t.folder.filePath(QString::fromLatin1(c.readOnly)));
            // Root passes over permission bits, so a read-only folder may not hold it back. The
            // skip then ends the whole test, the cases still to come with it; for another user a
            // folder that is not held is a failure.
            if (!readOnly->held() && ::geteuid() == 0)
                GTEST_SKIP() << "as root, the power to write anywhere could not be set aside";
            ASSERT_TRUE(readOnly->held());
        }
        const QStringList before = t.files();
        const QString checksum = updatetest::storicoChecksum(*t.cn);
        ArchiveUpdate u(t.cn, folder, t.status.sink());
        u.cmdUpdate_Click();
        readOnly.reset();
        const QString reason = QString::fromLocal8Bit(std::strerror(c.error));
        EXPECT_EQ(t.boxes.lines(),
                  QStringList{"error|Non è possibile scrivere nella cartella degli scaricamenti:\r\n" + folder + "\r\n" + reason});
        EXPECT_EQ(t.server.hits(kPath), 0);
        const QString log = t.db->log("Err.log");
        EXPECT_EQ(testsupport::recordCount(log), 1) << log.toStdString();
        EXPECT_TRUE(log.contains("- Procedura: DownloadStorico()\r\nDesc.: " + reason + " (" + folder + ")\r\nErrore N.: 75\r\n"))
            << log.toStdString();
        EXPECT_EQ(t.status.last(), "|");
        EXPECT_EQ(updatetest::storicoChecksum(*t.cn), checksum);
        EXPECT_EQ(t.files(), before);
        EXPECT_FALSE(u.isRunning());
    }
}

// A disk that fills during the download, or that has room for the download but not for the
// text taken out of it: one box says that the disk of the download folder is full, Err.log keeps
// the system's reason, the archive stays as it was, and of the files an earlier update left and
// this one began none is left but a whole download. Once there is room, the same click updates.
TEST(ArchiveUpdateEndToEnd, AFullDiskIsSaidAndLeavesNoPartOfAFile)
{
    const QByteArray text = fullArchiveText();
    const QByteArray zip = zipOf(text);
    // room is how many bytes can be written before the disk counts as full. With zip.size() the
    // download fits to its last byte and nothing remains for the text, so a whole storico.zip
    // stays. Half of either size stops in the middle of that file. In the first two cases the
    // folder ends up empty, the earlier update's files gone too.
    const struct {
        const char* why;
        qint64 room;
        QStringList left;   // in the download folder afterwards
        const char* label;  // of the one Err.log record
        const char* file;   // that could not be written
        long number;
    } cases[] = {
        {"no room for the download", 0, {}, "cDownload.Download", "storico.zip", -2147467259},
        {"the disk fills during the download", zip.size() / 2, {}, "cDownload.Download", "storico.zip", -2147467259},
        {"no room for the text", zip.size(), {"storico.zip"}, "DownloadStorico()", "storico.txt", RtError::DiskFull},
        {"the disk fills during the text", zip.size() + text.size() / 2, {"storico.zip"}, "DownloadStorico()", "storico.txt",
         RtError::DiskFull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EndToEnd t;
        t.serve(zip);
        // What an earlier update left.
        for (const char* name : {"storico.zip", "storico.txt"}) {
            QFile earlier(t.folder.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("an earlier update's file");
        }
        const QString checksum = updatetest::storicoChecksum(*t.cn);
        ArchiveUpdate u(t.cn, t.folder.path(), t.status.sink());
        {
            // The full disk lasts for this block only, so the second click below finds room. Room
            // used down to 0 shows that the run did meet the limit and did not fail for another
            // reason.
            const testsupport::DiskFillsScope full(c.room);
            u.cmdUpdate_Click();
            EXPECT_EQ(full.room(), 0);
        }
        EXPECT_EQ(t.boxes.lines(), QStringList{"error|Non è possibile scrivere nella cartella degli scaricamenti:\r\n" + t.folder.path()
                                               + "\r\nIl disco è pieno."});
        const QString log = t.db->log("Err.log");
        EXPECT_EQ(testsupport::recordCount(log), 1) << log.toStdString();
        // The four texts go into one arg() call, which fills the places in a single pass, so a %
        // and a digit in the folder's path would be left as they stand.
        EXPECT_TRUE(log.contains(QStringLiteral("- Procedura: %1\r\nDesc.: %2 (%3)\r\nErrore N.: %4\r\n")
                                     .arg(QString::fromLatin1(c.label), QString::fromLocal8Bit(std::strerror(ENOSPC)),
                                          t.folder.filePath(QString::fromLatin1(c.file)), QString::number(c.number))))
            << log.toStdString();
        EXPECT_EQ(t.status.last(), "|");
        EXPECT_EQ(updatetest::storicoChecksum(*t.cn), checksum);
        EXPECT_EQ(t.files(), c.left);
        if (c.left.contains("storico.zip")) {
            EXPECT_TRUE(testsupport::readAll(t.folder.filePath("storico.zip")) == zip);
        }

        t.boxes.shown.clear();
        u.cmdUpdate_Click();
        EXPECT_EQ(t.boxes.lines(), QStringList{"info|L'archivio storico è stato aggiornato!"});
        EXPECT_EQ(storicoCount(*t.cn), 75471 + 22);
        EXPECT_TRUE(testsupport::readAll(t.folder.filePath("storico.txt")) == text);
    }
}

// A database that can be read but not written, in a data folder the user may not write: the box
// names the folder and why, as start-up does, and the archive stays as it was.
TEST(ArchiveUpdateEndToEnd, ADataFolderThatCannotBeWrittenIsNamedWithTheReason)
{
    EndToEnd t;
    t.serve(zipOf(t.fullText));
    const QString checksum = updatetest::storicoChecksum(*t.cn);
    {
        // Only the database's folder is locked. The download folder is a different one, so the
        // download succeeds and the refusal comes from the import's write.
        const testsupport::ReadOnlyFolder readOnly(t.db->folder());
        if (!readOnly.held() && ::geteuid() == 0)
            GTEST_SKIP() << "as root, the power to write anywhere could not be set aside";
        ASSERT_TRUE(readOnly.held());
        ArchiveUpdate u(t.cn, t.folder.path(), t.status.sink());
        u.cmdUpdate_Click();
    }
    EXPECT_EQ(t.boxes.lines(), QStringList{"error|Errore: l'archivio storico non è stato aggiornato.\r\n"
                                           "Non è possibile scrivere nella cartella del Database:\r\n"
                                           + t.db->folder() + "\r\n" + QString::fromLocal8Bit(std::strerror(EACCES))});
    EXPECT_EQ(t.status.last(), "|");
    EXPECT_EQ(updatetest::storicoChecksum(*t.cn), checksum);
}

// The operator's file holds a draw dated after today: nothing is stored and the box says why.
TEST(ArchiveUpdateEndToEnd, ADrawDatedAfterTodayIsRefusedWithItsReason)
{
    // Today is the later date of laterDraws(), so the test holds the limit from both sides:
    // 2026/01/02 is taken as today's and 2026/01/03 refused as tomorrow's.
    const rt::FixedClock clock(QDateTime(QDate(2026, 1, 2), QTime(21, 0)));
    EndToEnd t;
    const QByteArray tomorrow = "2026/01/03\tBA\t1\t2\t3\t4\t5\n";
    t.serve(zipOf(t.fullText + tomorrow));
    const int count = storicoCount(*t.cn);
    const QString checksum = updatetest::storicoChecksum(*t.cn);
    ArchiveUpdate u(t.cn, t.folder.path(), t.status.sink());
    u.cmdUpdate_Click();
    // The text ends in a line break, so its breaks count its lines and the added line is the next
    // one.
    const int lineOfTomorrow = int(t.fullText.count('\n')) + 1;
    EXPECT_EQ(t.boxes.lines(), QStringList{QStringLiteral("error|Errore: l'archivio storico non è stato aggiornato.\r\n"
                                                          "La data 03/01/2026 alla riga %1 del file è successiva alla data odierna!")
                                               .arg(lineOfTomorrow)});
    EXPECT_EQ(t.status.last(), "|");
    EXPECT_EQ(storicoCount(*t.cn), count);
    EXPECT_EQ(updatetest::storicoChecksum(*t.cn), checksum);

    // The same file without it brings the archive up to today.
    t.boxes.shown.clear();
    t.serve(zipOf(t.fullText));
    u.cmdUpdate_Click();
    EXPECT_EQ(t.boxes.lines(), QStringList{"info|L'archivio storico è stato aggiornato!"});
    // All 22 are added now, which also shows that the refused file had left none of its good draws
    // behind.
    EXPECT_EQ(storicoCount(*t.cn), count + 22);
}

// A damaged line refuses the file, and the box names the line and what is wrong with it.
TEST(ArchiveUpdateEndToEnd, ADamagedLineIsRefusedWithItsLineAndWhatIsWrong)
{
    // Fixed later than the dates below, so each line is refused for its damage and not for lying
    // in the future.
    const rt::FixedClock clock(QDateTime(QDate(2026, 3, 10), QTime(21, 0)));
    // Placed before a damaged line, it makes the expected line number 2 and shows that a refused
    // file does not leave even its good lines stored.
    const QByteArray good = "2026/01/03\tBA\t1\t2\t3\t4\t5\n";
    const struct {
        const char* why;
        QByteArray text;
        const char* reason;
    } cases[] = {
        {"29/02 of a common year", good + "2026/02/29\tBA\t1\t2\t3\t4\t5\n",
         "La data 2026/02/29 alla riga 2 del file non è una data valida!"},
        {"four numbers", good + "2026/01/03\tCA\t1\t2\t3\t4\n", "La riga 2 del file ha 4 numeri invece di cinque!"},
        {"one number", good + "2026/01/03\tCA\t1\n", "La riga 2 del file ha un numero invece di cinque!"},
        // A field is shown as it stands, whatever it holds.
        {"a date that reads %1", good + "%1\tBA\t1\t2\t3\t4\t5\n", "La data %1 alla riga 2 del file non è una data valida!"},
        {"a wheel that reads %1", good + "2026/01/03\t%1\t1\t2\t3\t4\t5\n", "La ruota %1 alla riga 2 del file non esiste!"},
        {"a number that reads %1", good + "2026/01/03\tCA\t1\t%1\t3\t4\t5\n",
         "Il valore \"%1\" alla riga 2 del file non è un numero!"},
        {"a 91", "2026/01/03\tBA\t1\t2\t3\t4\t91\n", "Il numero 91 alla riga 1 del file non è compreso tra 1 e 90!"},
        {"dates out of order", "2026/01/08\tBA\t1\t2\t3\t4\t5\n" + good,
         "La data 03/01/2026 alla riga 2 del file è precedente alla data 08/01/2026 della riga 1!"},
        {"a repeated number", good + "2026/01/03\tCA\t7\t8\t9\t8\t10\n", "Il numero 8 è ripetuto alla riga 2 del file!"},
        {"a 0 among numbers", good + "2026/01/03\tCA\t7\t0\t9\t8\t10\n",
         "Alla riga 2 del file lo 0 compare insieme ad altri numeri!"},
        {"no number", good + "2026/01/03\tCA\t7\t8\t9,5\t8\t10\n", "Il valore \"9,5\" alla riga 2 del file non è un numero!"},
        {"an unknown wheel", good + "2026/01/03\tXY\t1\t2\t3\t4\t5\n", "La ruota XY alla riga 2 del file non esiste!"},
        {"no fields", good + "\n" + "righe a caso\n",
         "La riga 3 del file non ha la data, la ruota e i cinque numeri separati da tabulazioni!"},
    };
    EndToEnd t;
    const int count = storicoCount(*t.cn);
    const QString checksum = updatetest::storicoChecksum(*t.cn);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        t.boxes.shown.clear();
        t.serve(zipOf(c.text));
        ArchiveUpdate u(t.cn, t.folder.path(), t.status.sink());
        u.cmdUpdate_Click();
        EXPECT_EQ(t.boxes.lines(), QStringList{QStringLiteral("error|Errore: l'archivio storico non è stato aggiornato.\r\n")
                                               + QString::fromUtf8(c.reason)});
        EXPECT_EQ(storicoCount(*t.cn), count);
        EXPECT_EQ(updatetest::storicoChecksum(*t.cn), checksum);
    }
}

// A server that sends a byte now and then: the window's events go on meanwhile, and the update
// ends at the download's deadline with the error box.
TEST(ArchiveUpdateEndToEnd, ADrippingServerEndsAtTheDeadline)
{
    EndToEnd t;
    // Bytes keep arriving, so a limit on a single wait need not strike; the last value, 2000 ms,
    // is the deadline for the whole download and has to end it.
    t.serveSlowly(testhttp::Reply::dripping(zipOf(t.fullText), 200), {1000, 1000, 1000, 1000, 2000});
    const QString checksum = updatetest::storicoChecksum(*t.cn);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] { ++ticks; });
    timer.start(50);
    QElapsedTimer clock;
    clock.start();
    ArchiveUpdate u(t.cn, t.folder.path(), t.status.sink());
    u.cmdUpdate_Click();
    // The lower bound sits 100 ms under the deadline to allow for timer slack, the upper one far
    // above it for a slow machine. A 50 ms timer can tick about 40 times in 2 s; 10 are enough to
    // show that events were handled.
    EXPECT_GE(clock.elapsed(), 1900);
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_GE(ticks, 10) << "the window's events wait for the download";
    ASSERT_FALSE(t.boxes.lines().isEmpty());
    EXPECT_EQ(t.boxes.lines().last(), "error|Errore durante lo scaricamento degli aggiornamenti\r\nThe operation timed out");
    EXPECT_FALSE(t.boxes.lines().join(u'\n').contains("info|"));
    EXPECT_EQ(t.status.last(), "|");
    EXPECT_TRUE(t.files().isEmpty());
    EXPECT_EQ(updatetest::storicoChecksum(*t.cn), checksum);
}

// The program closing (every run stopped) or the update stopped on its own during the download:
// the download ends at once, nothing is said and nothing is written.
TEST(ArchiveUpdateEndToEnd, StoppingDuringTheDownloadEndsIt)
{
    // stop gets the unique_ptr by reference, so that the third case can destroy the update while
    // its own method is still on the stack.
    struct Case {
        const char* why;
        std::function<void(std::unique_ptr<ArchiveUpdate>&)> stop;
    } cases[] = {
        {"the program closing", [](std::unique_ptr<ArchiveUpdate>&) { rt::RunGuard::stopAll(); }},
        {"the update stopped", [](std::unique_ptr<ArchiveUpdate>& u) { u->requestStop(); }},
        {"the update destroyed", [](std::unique_ptr<ArchiveUpdate>& u) { u.reset(); }},
    };
    for (const Case& c : cases) {
        EndToEnd t;
        // Only a stop can end this download within the test.
        t.serveSlowly(testhttp::Reply::stallingAfter(zipOf(t.fullText), 1000), {1000, 1000, 60000, 60000, 120000});
        const QString checksum = updatetest::storicoChecksum(*t.cn);
        auto u = std::make_unique<ArchiveUpdate>(t.cn, t.folder.path(), t.status.sink());
        // This fires from inside the click, which runs the event loop while it waits. The one hit
        // checked below confirms that the request had been made before the stop.
        QTimer::singleShot(300, [&] { c.stop(u); });
        QElapsedTimer clock;
        clock.start();
        // The call goes through a plain pointer because u may be emptied before it returns.
        // Afterwards raw is not used again, and u is tested before isRunning() is asked.
        ArchiveUpdate* raw = u.get();
        raw->cmdUpdate_Click();
        EXPECT_LT(clock.elapsed(), 5000) << c.why;
        EXPECT_FALSE(u && u->isRunning()) << c.why;
        EXPECT_EQ(t.server.hits(kPath), 1) << c.why;
        EXPECT_TRUE(t.boxes.lines().isEmpty()) << c.why;
        EXPECT_EQ(t.status.last(), "|") << c.why;
        EXPECT_TRUE(t.files().isEmpty()) << c.why;
        EXPECT_EQ(updatetest::storicoChecksum(*t.cn), checksum) << c.why;
    }
}

// The handler clicks again in the middle of the import, at the sixth turn; == lets that happen
// just once. One hit, 22 rows and a single box show that the second click did nothing, and more
// than six turns show that the first import went on after it.
TEST(ArchiveUpdateEndToEnd, ASecondClickDuringTheImportIsIgnored)
{
    EndToEnd t;
    t.serve(zipOf(t.fullText));
    ArchiveUpdate u(t.cn, t.folder.path(), t.status.sink());
    int yields = 0;
    rt::setYieldHandler([&] {
        if (t.importing() && ++yields == 6) {
            EXPECT_TRUE(u.isRunning());
            u.cmdUpdate_Click();
        }
    });
    u.cmdUpdate_Click();
    EXPECT_GT(yields, 6);
    EXPECT_EQ(t.server.hits(kPath), 1);
    EXPECT_EQ(storicoCount(*t.cn), 75471 + 22);
    EXPECT_EQ(t.boxes.lines(), QStringList{"info|L'archivio storico è stato aggiornato!"});
    EXPECT_EQ(t.status.last(), "|");
}

// Breaks off an import twice, first by request at the 15th turn, then by destroying the update at
// the 10th. Both must leave the 75471 rows as they were and show no box, whatever the import had
// done by then.
TEST(ArchiveUpdateEndToEnd, ClosingDuringTheImportKeepsTheArchiveWhole)
{
    EndToEnd t;
    t.serve(zipOf(t.fullText));
    const QStringList before = storicoRows(*t.cn, "WHERE dtEstr >= '2025-12-01'");
    {
        ArchiveUpdate u(t.cn, t.folder.path(), t.status.sink());
        int yields = 0;
        rt::setYieldHandler([&] {
            if (t.importing() && ++yields == 15)
                u.requestStop();
        });
        u.cmdUpdate_Click();
        EXPECT_FALSE(u.isRunning());
    }
    EXPECT_TRUE(t.boxes.lines().isEmpty());
    EXPECT_EQ(t.status.last(), "|");
    EXPECT_EQ(storicoCount(*t.cn), 75471);
    EXPECT_EQ(storicoRows(*t.cn, "WHERE dtEstr >= '2025-12-01'"), before);

    // The window (and the update with it) destroyed under a running import.
    auto u = std::make_unique<ArchiveUpdate>(t.cn, t.folder.path(), t.status.sink());
    int yields = 0;
    // Replaces the first handler, whose u and yields ended with their block. This one destroys the
    // update from within its own import, so the code that runs after a yield must learn that its
    // object is gone before it touches a member.
    rt::setYieldHandler([&] {
        if (t.importing() && ++yields == 10)
            u.reset();
    });
    ArchiveUpdate* raw = u.get();
    raw->cmdUpdate_Click();
    EXPECT_FALSE(u);
    EXPECT_EQ(storicoCount(*t.cn), 75471);
    EXPECT_TRUE(t.boxes.lines().isEmpty());
}
