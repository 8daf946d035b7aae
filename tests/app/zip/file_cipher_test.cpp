// The file cipher: header layout, chunking, round trips, every refusal and its text, hostile
// stored names, failed reads and writes, the stop request and the daily log.
#include "HookScopes.h"
#include "TestSupport.h"
#include "ZipTestBuilder.h"
#include "core/cRC4.h"
#include "core/mDB.h"
#include "runtime/Clock.h"
#include "runtime/ErrorLog.h"
#include "runtime/LogFolders.h"
#include "runtime/Yield.h"
#include "zip/cFile.h"

#include <optional>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <functional>
#include <cstring>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
using ziptest::randomBytes;
const QString kKey = QStringLiteral("TsT8key!");

// The bytes come in by value, so the caller's copy stays as it was. A new cRC4 for each call
// starts the keystream from its beginning, and since RC4 is an XOR the same call also deciphers.
QByteArray rc4(QByteArray bytes, const QString& key)
{
    cRC4 c;
    c.EncryptByte(bytes, key);
    return bytes;
}

// Enciphering zeros leaves the bare keystream, because XOR with zero changes nothing.
QByteArray keystream(qsizetype n, const QString& key) { return rc4(QByteArray(n, '\0'), key); }

// Makes a field of fixed width: longer text is cut, shorter text is filled with zero bytes.
// field("pw", 8) is the two letters and six zeros. The cut comes first, so the fill length cannot
// go negative.
QByteArray field(const QByteArray& text, int width)
{
    QByteArray f = text.left(width);
    f.append(QByteArray(width - f.size(), '\0'));
    return f;
}

// The file is flushed and closed when f goes out of scope, so a caller can hand the path to the
// cipher at once. A failed ASSERT leaves this helper but not the test that called it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// An enciphered file made here from the documented layout, independently of the class.
QByteArray handMade(const QByteArray& storedName, const QByteArray& body, const QString& password)
{
    // The settings key is enciphered with itself; the password, name and marker fields that follow
    // are enciphered with the password. The widths 8 + 8 + 80 + 15 + 1 + 8 + 7 add up to the 127
    // bytes that precede the body.
    QByteArray h = rc4(field(kKey.toLatin1(), 8), kKey);
    h += rc4(field(password.toLatin1(), 8), password);
    h += rc4(field(storedName, 80), password);
    h += rc4(field("<ON_THE_FLY>", 15), password);
    h += '\0';
    // The size is stored in clear as the eight raw bytes of a double, not as an integer.
    const double size = double(body.size());
    h += QByteArray(reinterpret_cast<const char*>(&size), 8);
    // 1270000 is 0x1360F0, so the seven low bytes on a little-endian machine are f0 60 13 and four
    // zeros. The eighth byte is left out.
    const qint64 length = 1270000;
    h += QByteArray(reinterpret_cast<const char*>(&length), 7);
    // The body is enciphered in one run, so the result matches the class just for bodies that fit
    // in one chunk; a longer one would need the keystream restarted at each chunk.
    return h + rc4(body, password);
}

// Gives each test an empty source and target folder, one cipher object and a record of its
// signals. The tests read errors as "code text" lines and progress as the bytes left after each
// chunk, and they clear both lists between calls when earlier events would blur a check.
class FileCipher : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The settings key is shared by the whole process, so TearDown empties it again for the
        // tests that follow.
        mDB::setSettingsKey(kKey);
        in = dir.path() + "/in/";
        // Both folder strings keep their final slash, so tests can append a file name directly and
        // chop the slash where the cipher should add it.
        out = dir.path() + "/out/";
        QDir().mkpath(in);
        QDir().mkpath(out);
        QObject::connect(&f, &cFile::ErrorTracer, &f, [this](qint32 code, const QString& text) { errors << QString("%1 %2").arg(code).arg(text); });
        QObject::connect(&f, &cFile::ProgressTracer, &f, [this](const QString& p, const QString& n, double size, double left) {
            progress << left;
            lastProgress = QString("%1|%2|%3").arg(p, n).arg(qint64(size));
        });
    }
    void TearDown() override
    {
        mDB::setSettingsKey(QString());
        // Drops a yield handler that a test may have left, since it could refer to locals that no
        // longer exist.
        rt::setYieldHandler({});
    }
    QByteArray bytesOf(const QString& path) const { return testsupport::readAll(path); }

    QTemporaryDir dir;
    QString in, out;
    cFile f;
    QStringList errors;
    QList<double> progress;
    QString lastProgress;
};
} // namespace

TEST_F(FileCipher, HeaderFieldByFieldAndBody)
{
    writeFile(in + "nome.txt", "abc");
    // The source folder is passed without its final slash to show that the cipher adds it.
    EXPECT_EQ(f.FileEncrypt(in.chopped(1), "nome.txt", out, "nome.enc", "pw"), "nome.enc");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(f.GetPassword(), "pw");
    const QByteArray enc = bytesOf(out + "nome.enc");
    ASSERT_EQ(enc.size(), 127 + 3);
    EXPECT_EQ(enc.mid(0, 8), rc4("TsT8key!", kKey));
    EXPECT_EQ(enc.mid(8, 8), rc4(field("pw", 8), "pw"));
    EXPECT_EQ(enc.mid(16, 80), rc4(field("nome.txt", 80), "pw"));
    EXPECT_EQ(enc.mid(96, 15), rc4(field("<ON_THE_FLY>", 15), "pw"));
    // Offset 111 is the sum of the four fields before it, 8 + 8 + 80 + 15.
    EXPECT_EQ(enc[111], '\0');
    double size = 0;
    // The bytes are copied into a real double instead of being read through a cast pointer.
    std::memcpy(&size, enc.constData() + 112, 8);
    EXPECT_EQ(size, 3.0);
    EXPECT_EQ(enc.mid(120, 7), QByteArray::fromHex("f0601300000000")); // 1,270,000
    EXPECT_EQ(enc.mid(127), rc4("abc", "pw"));
    // The class and the hand-made layout must agree byte for byte, which lets later tests use
    // handMade for names that FileEncrypt would not be given.
    EXPECT_EQ(enc, handMade("nome.txt", "abc", "pw"));
    // The progress event names the target folder and file, not the source, along with the full
    // size.
    EXPECT_EQ(lastProgress, out + "|nome.enc|3");
}

TEST_F(FileCipher, ChunksFollowTheFileSize)
{
    // Up to 524288 bytes the file is one chunk. The larger cases fit half the size, rounded down
    // and capped at 4194304: 524289 gives 262144, 262144 and 1, while 10000000 would give 5000000
    // and is held to the cap.
    struct Case {
        qint64 size;
        QList<double> remaining;
        QList<qint64> chunkStarts;
    } cases[] = {
        {524288, {0}, {0}},
        {524289, {262145, 1, 0}, {0, 262144, 524288}},
        {10000000, {5805696, 1611392, 0}, {0, 4194304, 8388608}},
    };
    // As long as the largest chunk in the table, so each chunk can be compared with a prefix of
    // it.
    const QByteArray ks = keystream(4194304, "k");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Each case needs its own name because an existing destination is refused.
        const QString name = QString("zeros%1").arg(n++);
        writeFile(in + name, QByteArray(qsizetype(c.size), '\0'));
        progress.clear();
        ASSERT_EQ(f.FileEncrypt(in, name, out, name + ".enc", "k"), name + ".enc");
        EXPECT_EQ(progress, c.remaining);
        // The plain bytes are zeros, so the body is the keystream, which restarts at each chunk.
        const QByteArray body = bytesOf(out + name + ".enc").mid(127);
        ASSERT_EQ(body.size(), c.size);
        for (int i = 0; i < c.chunkStarts.size(); ++i) {
            const qint64 start = c.chunkStarts[i];
            // A chunk ends where the next one starts, and the last ends with the file; for 524289
            // bytes the last chunk is the single byte at 524288.
            const qint64 end = i + 1 < c.chunkStarts.size() ? c.chunkStarts[i + 1] : c.size;
            EXPECT_EQ(body.mid(start, end - start), ks.left(end - start)) << "chunk " << i;
        }
        progress.clear();
        ASSERT_EQ(f.FileDecrypt(out, name + ".enc", out, name + ".dec", "k"), name + ".dec");
        // Deciphering has to cut the body at the same places, or the keystream would restart at
        // the wrong byte and spoil all that follows.
        EXPECT_EQ(progress, c.remaining);
        EXPECT_EQ(bytesOf(out + name + ".dec"), QByteArray(qsizetype(c.size), '\0'));
    }
}

TEST_F(FileCipher, RoundTripIsByteEqualWithTheStoredName)
{
    // Above 524288 bytes, so the round trip crosses chunk borders, and the odd length leaves a
    // remainder.
    const QByteArray data = randomBytes(1000003, 21);
    writeFile(in + "dati.bin", data);
    ASSERT_EQ(f.FileEncrypt(in, "dati.bin", out, "x.enc", "segreto"), "x.enc");
    // A named variable is needed here because the call writes the completed folder back into it.
    QString path = out.chopped(1);
    EXPECT_EQ(f.GetEncryptedFileName(path, "x.enc", "segreto"), "dati.bin");
    EXPECT_EQ(path, out); // fixed and written back

    // A second object holds nothing from the enciphering, so name, size and password check must
    // all come from the file. The empty target name asks for the stored one.
    cFile other;
    QDir().mkpath(dir.path() + "/back");
    ASSERT_EQ(other.FileDecrypt(out, "x.enc", dir.path() + "/back", {}, "segreto"), "dati.bin");
    EXPECT_EQ(bytesOf(dir.path() + "/back/dati.bin"), data);
    EXPECT_EQ(other.GetPassword(), "segreto");
    // The stored password serves a later call that passes none (blanks count as none).
    ASSERT_EQ(other.FileDecrypt(out, "x.enc", out, "again.bin", "   "), "again.bin");
    EXPECT_EQ(bytesOf(out + "again.bin"), data);
}

TEST_F(FileCipher, EmptyFileAndEmptyPasswordUseTheSettingsKey)
{
    writeFile(in + "vuoto.txt", {});
    ASSERT_EQ(f.FileEncrypt(in, "vuoto.txt", out, "vuoto.enc"), "vuoto.enc");
    const QByteArray enc = bytesOf(out + "vuoto.enc");
    ASSERT_EQ(enc.size(), 127);
    // Without a password the settings key enciphers the fields and the body, yet the password
    // field itself holds the empty password: eight zeros under that key. handMade would put the
    // key's own text there, so bytes 8 to 15 are replaced.
    EXPECT_EQ(enc, handMade("vuoto.txt", {}, kKey).replace(8, 8, rc4(QByteArray(8, '\0'), kKey)));
    // An empty body has no chunk, hence no progress event.
    EXPECT_TRUE(progress.isEmpty());

    ASSERT_EQ(f.FileDecrypt(out, "vuoto.enc", out), "vuoto.txt");
    // Existence is checked separately because QFileInfo also gives size 0 for a missing file.
    EXPECT_TRUE(QFileInfo::exists(out + "vuoto.txt"));
    EXPECT_EQ(QFileInfo(out + "vuoto.txt").size(), 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(FileCipher, EveryRefusalWithItsCodeAndText)
{
    writeFile(in + "plain.txt", "plain");
    // This one-byte file serves twice, as an occupied destination and as a source that is too
    // short to be enciphered.
    writeFile(out + "taken.enc", "x");
    ASSERT_EQ(f.FileEncrypt(in, "plain.txt", out, "ok.enc", "pw"), "ok.enc");
    errors.clear();
    QString outPath = out;

    struct Case {
        // The calls are stored as functions so that each runs inside the loop, after the error
        // list was cleared, and not while the table is built.
        std::function<QString()> call;
        QString expected;
    } cases[] = {
        {[&] { return f.FileEncrypt(in, "missing.txt", out, "m.enc", "pw"); }, "5 FILE_NOT_EXIST: " + in + "missing.txt"},
        {[&] { return f.FileEncrypt(in, "plain.txt", out, "taken.enc", "pw"); }, "4 FILE_AREADY_EXIST: " + out + "taken.enc"},
        {[&] { return f.FileEncrypt(out, "ok.enc", out, "twice.enc", "pw"); }, "2 FILE_ALREADY_ENCRYPTED: " + out + "ok.enc"},
        {[&] { return f.FileDecrypt(in, "plain.txt", out, "p.dec", "pw"); }, "3 FILE_NO_ENCRYPTED: " + in + "plain.txt"},
        {[&] { return f.GetEncryptedFileName(outPath, "taken.enc", "pw"); }, "3 FILE_NO_ENCRYPTED: " + out + "taken.enc"},
        {[&] { return f.FileDecrypt(out, "ok.enc", out, "w.dec", "wrong"); }, "1 PASSWORD_ERROR: " + out + "ok.enc"},
        {[&] { return f.GetEncryptedFileName(outPath, "ok.enc", "wrong"); }, "1 PASSWORD_ERROR: " + out + "ok.enc"},
        {[&] { return f.FileDecrypt(out, "ok.enc", out, "taken.enc", "pw"); }, "4 FILE_AREADY_EXIST: " + out + "taken.enc"},
        {[&] { return f.FileDecrypt(out, "gone.enc", out, "g.dec", "pw"); }, "5 FILE_NOT_EXIST: " + out + "gone.enc"},
        // Nine characters cannot pass the 8-byte check again: refused, nothing written.
        {[&] { return f.FileEncrypt(in, "plain.txt", out, "long.enc", "123456789"); }, "1 PASSWORD_ERROR: " + in + "plain.txt"},
        // Nor can a character the code page lacks.
        {[&] { return f.FileEncrypt(in, "plain.txt", out, "cp.enc", QString::fromUtf8("\u0142")); }, "1 PASSWORD_ERROR: " + in + "plain.txt"},
    };
    for (const Case& c : cases) {
        errors.clear();
        EXPECT_EQ(c.call(), QString());
        // Each refusal must raise exactly one error, whose path is the destination for code 4 and
        // the source for the other codes here.
        EXPECT_EQ(errors, QStringList{c.expected});
    }
    // A refused password must be caught before the destination is created, so no empty file is
    // left to block a later attempt.
    EXPECT_FALSE(QFileInfo::exists(out + "long.enc"));
    EXPECT_FALSE(QFileInfo::exists(out + "cp.enc"));
    EXPECT_FALSE(QFileInfo::exists(out + "w.dec"));
    // The occupied destination keeps its content.
    EXPECT_EQ(bytesOf(out + "taken.enc"), "x");

    // Eight characters are fine.
    errors.clear();
    ASSERT_EQ(f.FileEncrypt(in, "plain.txt", out, "eight.enc", "12345678"), "eight.enc");
    // No password is passed: the one kept from the enciphering just before is used.
    EXPECT_EQ(f.FileDecrypt(out, "eight.enc", out, "eight.txt"), "eight.txt");
    EXPECT_EQ(bytesOf(out + "eight.txt"), "plain");
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(FileCipher, SourceThatCannotBeOpenedIsRefusedAsReadOnly)
{
    // A socket exists but cannot be opened as a file, whatever the user's rights.
    const QString path = in + "sock";
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // sun_path is a short fixed array. The strict comparison leaves room for the closing zero,
    // which the zeroed addr already supplies.
    ASSERT_LT(size_t(native.size()), sizeof(addr.sun_path));
    std::memcpy(addr.sun_path, native.constData(), size_t(native.size()));
    // Binding is what creates the socket's entry in the source folder; socket() alone leaves
    // nothing on disk.
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    EXPECT_EQ(f.FileEncrypt(in, "sock", out, "s.enc"), QString());
    // The path exists, so this is code 6 and not the missing-file code 5.
    EXPECT_EQ(errors, QStringList{"6 FILE_IS_READ_ONLY: " + path});
    EXPECT_FALSE(QFileInfo::exists(out + "s.enc"));
    ::close(s);
}

TEST_F(FileCipher, StoredNameIsCutToItsLastPartInsideTheTarget)
{
    struct Case {
        QByteArray stored;
        QString written; // empty: refused
    } cases[] = {
        {"..\\..\\x", "x"},
        {"../../etc/y", "y"},
        {"/abs/z.txt", "z.txt"},
        {"..", {}},
        {"a/..", {}},
        {"dir\\.", {}},
        {"", {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        const QString encName = QString("h%1.enc").arg(n++);
        // The header is made by hand because FileEncrypt stores the name of a real source file,
        // which could not be ".." or hold a path.
        writeFile(in + encName, handMade(c.stored, "hostile", "pw"));
        // n was already raised above, so h0.enc goes with folder t1.
        const QString target = dir.path() + "/target/t" + QString::number(n) + "/";
        QDir().mkpath(target);
        errors.clear();
        QString path = in;
        const QString name = f.GetEncryptedFileName(path, encName, "pw");
        // The empty target name makes the stored name decide where the file goes.
        const QString result = f.FileDecrypt(in, encName, target, {}, "pw");
        EXPECT_EQ(name, c.written);
        EXPECT_EQ(result, c.written);
        if (c.written.isEmpty()) {
            // Two entries, one from asking for the name and one from deciphering: both apply the
            // same rule.
            EXPECT_EQ(errors, QStringList({"9 FILE_NAME_INVALID: " + in + encName, "9 FILE_NAME_INVALID: " + in + encName}));
            EXPECT_TRUE(QDir(target).isEmpty());
        } else {
            EXPECT_TRUE(errors.isEmpty());
            EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{c.written});
            EXPECT_EQ(bytesOf(target + c.written), "hostile");
        }
    }
    // Nothing landed above the targets.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"in", "out", "target"}));
    // One level above the target is the shared "target" folder, which the listing of the top
    // folder does not look into.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/target/x"));
}

TEST_F(FileCipher, ShortBodyFailsAndRemovesThePartialDestination)
{
    const QByteArray data = randomBytes(600000, 4);
    writeFile(in + "d.bin", data);
    ASSERT_EQ(f.FileEncrypt(in, "d.bin", out, "d.enc", "pw"), "d.enc");
    QByteArray enc = bytesOf(out + "d.enc");
    // The header still records 600000 bytes while the body has 599990. The first chunk of 300000
    // is whole and gets written, so there is a partial file to remove when the second falls short.
    enc.chop(10);
    writeFile(out + "short.enc", enc);
    errors.clear();
    EXPECT_EQ(f.FileDecrypt(out, "short.enc", out, "short.bin", "pw"), QString());
    // The error names the source, where the damage is.
    EXPECT_EQ(errors, QStringList{"8 FILE_IO_ERROR: " + out + "short.enc"});
    EXPECT_FALSE(QFileInfo::exists(out + "short.bin"));

    // A recorded size that is no byte count is damage too.
    QByteArray bad = bytesOf(out + "d.enc");
    // NaN compares false with every number, so a plain range test such as size < 0 would let it
    // through.
    const double nan = std::nan("");
    bad.replace(112, 8, QByteArray(reinterpret_cast<const char*>(&nan), 8));
    writeFile(out + "nan.enc", bad);
    errors.clear();
    EXPECT_EQ(f.FileDecrypt(out, "nan.enc", out, "nan.bin", "pw"), QString());
    EXPECT_EQ(errors, QStringList{"8 FILE_IO_ERROR: " + out + "nan.enc"});
    EXPECT_FALSE(QFileInfo::exists(out + "nan.bin"));
}

TEST_F(FileCipher, FailedWriteFailsAndRemovesThePartialDestination)
{
    // The file-size limit makes the write fail part way, as a full disk would.
    writeFile(in + "big.bin", randomBytes(1200000, 8));
    // By default this signal ends the process; once ignored, the write past the limit returns an
    // error that the cipher can handle.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // The 1200000 bytes go out in chunks of 600000. The header and first chunk, 600127 bytes, fit
    // under 700000, and the second chunk does not. Lowering just the soft limit lets the old value
    // be restored.
    small.rlim_cur = 700000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later, so the limit is lifted before a failed check has
    // anything to write.
    const QString result = f.FileEncrypt(in, "big.bin", out, "big.enc", "pw");
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(result, QString());
    // A failed write names the destination, unlike the short body, which names the source.
    EXPECT_EQ(errors, QStringList{"8 FILE_IO_ERROR: " + out + "big.enc"});
    EXPECT_FALSE(QFileInfo::exists(out + "big.enc"));
}

TEST_F(FileCipher, StopAfterTheLastChunkStillReportsStopped)
{
    writeFile(in + "s.txt", "stop me");
    int yields = 0;
    // Held in an optional so that the handler can be removed halfway through the test.
    std::optional<testsupport::YieldScope> yieldHook;
    yieldHook.emplace([&] {
        ++yields;
        f.bStopProcess = true;
    });
    EXPECT_EQ(f.FileEncrypt(in, "s.txt", out, "s.enc", "pw"), QString());
    EXPECT_EQ(yields, 1);
    EXPECT_EQ(errors, QStringList{"7 PROC_STOPPED: " + out + "s.enc"});
    // An empty result therefore does not mean that no file was written: the header and all seven
    // bytes are there.
    EXPECT_EQ(bytesOf(out + "s.enc").size(), 127 + 7); // complete all the same
    // The request stays set after the call returns.
    EXPECT_TRUE(f.bStopProcess);

    // A listener of the progress event stops a decipher after its first chunk; the next start
    // clears the request.
    yieldHook.reset();
    writeFile(in + "two.bin", QByteArray(600000, 'z'));
    ASSERT_EQ(f.FileEncrypt(in, "two.bin", out, "two.enc", "pw"), "two.enc");
    // Connected after the enciphering, which would otherwise be stopped too. The fixture's own
    // listener was connected first and still records the event.
    QObject::connect(&f, &cFile::ProgressTracer, &f, [this](const QString&, const QString&, double, double) { f.bStopProcess = true; });
    errors.clear();
    progress.clear();
    EXPECT_EQ(f.FileDecrypt(out, "two.enc", out, "two.dec", "pw"), QString());
    EXPECT_EQ(progress, QList<double>{300000});
    EXPECT_EQ(errors, QStringList{"7 PROC_STOPPED: " + out + "two.dec"});
    // A stopped run leaves its first chunk on disk, whereas a read or write error removes the
    // partial file.
    EXPECT_EQ(QFileInfo(out + "two.dec").size(), 300000);
}

// An installed program sends its logs into the user's log folder: the daily log goes there too,
// never into the program folder.
TEST_F(FileCipher, TheDailyLogGoesIntoTheProgramsLogFolder)
{
    // The fixed clock decides both the date in the log's file name and the time at the start of
    // the entry.
    rt::FixedClock clock(QDateTime(QDate(2025, 3, 6), QTime(9, 1, 2)));
    const QString name = "arch_06_03_2025.log";
    const QString inProgramFolder = rt::programFolder() + "/" + name;
    // The program folder may already hold a log of that name, so the test compares its content
    // before and after instead of expecting no file.
    const QByteArray programFolderBefore = testsupport::readAll(inProgramFolder);
    QTemporaryDir logs;
    struct LogFolderScope {
        explicit LogFolderScope(const QString& folder) { rt::setLogFolder(folder); }
        // Done in a destructor because a failed ASSERT returns from the test early, and the
        // process-wide log folder must be put back then too.
        ~LogFolderScope() { rt::setLogFolder(QString()); }
    };
    {
        const LogFolderScope userLogs(logs.path());
        // 85 letters and ".txt" make 89 characters, over the 80-byte name field. The overflow is
        // logged, but the enciphering still succeeds.
        const QString longName = QString(85, 'n') + ".txt";
        writeFile(in + longName, "lungo");
        ASSERT_EQ(f.FileEncrypt(in, longName, out, "long.enc", "pw"), "long.enc");
    }
    EXPECT_EQ(QString::fromUtf8(testsupport::readAll(logs.filePath(name))),
              "09.01.02- cArch.StringToArray()\r\nErrore N.: 9\r\n Desc.: Subscript out of range\r\n\r\n");
    EXPECT_EQ(testsupport::readAll(inProgramFolder), programFolderBefore);
}

TEST_F(FileCipher, LongNameIsCutTo80AndLoggedInTheDailyLog)
{
    rt::FixedClock clock(QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9)));
    QTemporaryDir logs;
    // The override redirects one log by its file name and leaves the general log folder alone.
    rt::setLogFolderOverride("arch_05_03_2025.log", logs.path());
    const QString longName = QString(85, 'n') + ".txt";
    writeFile(in + longName, "lungo");
    ASSERT_EQ(f.FileEncrypt(in, longName, out, "long.enc", "pw"), "long.enc");
    rt::setLogFolderOverride("arch_05_03_2025.log", QString());
    EXPECT_EQ(QString::fromUtf8(testsupport::readAll(logs.filePath("arch_05_03_2025.log"))),
              "14.07.09- cArch.StringToArray()\r\nErrore N.: 9\r\n Desc.: Subscript out of range\r\n\r\n");

    // The stored name is the first 80 letters, so ".txt" is lost. It fills the field with no
    // closing zero and must still be read whole. The password is the one kept from enciphering.
    ASSERT_EQ(f.FileDecrypt(out, "long.enc", out), QString(80, 'n'));
    EXPECT_EQ(bytesOf(out + QString(80, 'n')), "lungo");
}
