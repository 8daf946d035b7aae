// The HTTP layer against a real server on 127.0.0.1.
#include "HookScopes.h"
#include "LocalHttpServer.h"
#include "TestSupport.h"
#include "http/HttpRequest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

using http::Failure;
using http::HttpRequest;
using testhttp::LocalHttpServer;
using testhttp::Reply;

namespace {
// Test-sized time-outs: a stalled server costs a fraction of a second.
http::Timeouts quick() { return {500, 500, 300, 300}; }

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A fatal check returns from this helper only; the calling test goes on. The file is closed,
    // and so flushed, when `f` goes out of scope.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QStringList folderEntries(const QString& path)
{
    // Hidden entries are listed too, so a leftover temporary file whose name starts with a dot
    // would still show in the "nothing left behind" checks.
    return QDir(path).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
}

// 300000 bytes of an archive to download.
QByteArray someArchive()
{
    QByteArray archive;
    // As 31 is odd, the bytes run through all 256 values before they repeat (i = 9 gives 279, kept
    // as 23). Zero bytes and line ends are among them, so a body handled as text would not compare
    // equal.
    for (int i = 0; i < 300000; ++i)
        archive.append(char(i * 31));
    return archive;
}
} // namespace

TEST(HttpUrls, OnlyHttpsOrLoopbackHttp)
{
    struct Case {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://www.example.com/a.zip", true},
        {"  https://www.example.com/a.zip  ", true},
        {"http://127.0.0.1:8080/x", true},
        {"http://127.3.2.1/x", true},
        {"http://localhost/x", true},
        {"http://[::1]:99/x", true},
        {"http://www.example.com/a.zip", false},
        {"http://127.0.0.1.example.com/x", false},
        {"http://10.0.0.1/x", false},
        {"ftp://127.0.0.1/x", false},
        {"file:///etc/passwd", false},
        {"https:///nohost", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(http::urlAllowed(c.url), c.allowed) << c.url;

    HttpRequest r;
    // The refusal comes back as a result, not as an exception, and status 0 says that no answer
    // was received.
    const http::Result refused = r.get("http://www.example.com/");
    EXPECT_EQ(refused.failure, Failure::Refused);
    EXPECT_EQ(refused.status, 0);
}

TEST(HttpGet, OkAndErrorPagesGiveTheirBody)
{
    LocalHttpServer server;
    server.set("/lotto/util.php?op=3", {200, "4.0.13#https://example.com/setup.exe", "text/plain"});
    HttpRequest r;
    r.setTimeouts(quick());
    const http::Result ok = r.get(server.url("/lotto/util.php?op=3"));
    EXPECT_TRUE(ok.ok());
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, "4.0.13#https://example.com/setup.exe");

    // No reply was set for this path, so the server answers with its own 404 page. `get` counts
    // that as ok, while `download` reports the same status as `NotOk`.
    const http::Result missing = r.get(server.url("/nothing"));
    EXPECT_TRUE(missing.ok()) << "an answer is an answer, whatever its status";
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, "<html><body>Not Found</body></html>");
    // The server notes the targets in order of arrival, query included.
    EXPECT_EQ(server.requests(), (QStringList{"/lotto/util.php?op=3", "/nothing"}));
}

TEST(HttpGet, StalledServerTimesOut)
{
    LocalHttpServer server;
    Reply silent;
    silent.stall = true;
    server.set("/silent", silent);
    Reply halfway;
    halfway.body = QByteArray(1000, 'h');
    halfway.bodyBytesBeforeStall = 10;
    server.set("/halfway", halfway);

    HttpRequest r;
    r.setTimeouts(quick());
    // One request object serves both targets, so a time-out must leave it fit for the next call.
    for (const char* target : {"/silent", "/halfway"}) {
        const http::Result res = r.get(server.url(target));
        EXPECT_EQ(res.failure, Failure::TimedOut) << target;
        EXPECT_EQ(res.errorText, "The operation timed out");
        // For `/halfway` this means that the 10 bytes already sent are dropped: a caller never
        // gets part of a body after a time-out.
        EXPECT_TRUE(res.body.isEmpty());
    }
}

TEST(HttpGet, NoServerIsANetworkFailure)
{
    quint16 port;
    {
        // The server lives only long enough to give a port number. Once the block ends nothing
        // should listen there, and the loopback address still passes the URL rule, so the failure
        // comes from connecting and not from a refusal.
        LocalHttpServer gone;
        port = gone.port();
    }
    HttpRequest r;
    r.setTimeouts(quick());
    const http::Result res = r.get(QStringLiteral("http://127.0.0.1:%1/x").arg(port));
    EXPECT_EQ(res.failure, Failure::Network);
    EXPECT_EQ(res.status, 0);
    EXPECT_FALSE(res.errorText.isEmpty());
}

TEST(HttpPost, SendsBodyAndContentType)
{
    LocalHttpServer server;
    server.set("/form", {200, "thanks", "text/plain"});
    HttpRequest r;
    r.setTimeouts(quick());
    const http::Result res = r.post(server.url("/form"), "application/x-www-form-urlencoded", "a=1&b=%C3%A9");
    EXPECT_EQ(res.body, "thanks");
    // Fatal, because the next line takes element 0 and an empty list has none.
    ASSERT_EQ(server.rawRequests().size(), 1);
    const QByteArray raw = server.rawRequests()[0];
    EXPECT_TRUE(raw.startsWith("POST /form HTTP/1.1\r\n"));
    EXPECT_TRUE(raw.contains("\r\nContent-Type: application/x-www-form-urlencoded\r\n"));
    // The blank line ends the headers, so what follows is the whole body. It must go out as given:
    // `%C3%A9` encoded a second time would become `%25C3%25A9`.
    EXPECT_TRUE(raw.endsWith("\r\n\r\na=1&b=%C3%A9"));
}

TEST(HttpDownload, ReplacesTheTargetOnlyOnSuccess)
{
    LocalHttpServer server;
    const QByteArray archive = someArchive();
    server.set("/storico.zip", {200, archive});
    Reply stall;
    stall.body = archive;
    stall.bodyBytesBeforeStall = 5000;
    server.set("/stall.zip", stall);

    QTemporaryDir dir;
    const QString target = dir.filePath("storico.zip");
    // With a file already in place, a failed download that touched the target would show as
    // changed contents.
    writeFile(target, "old contents");

    HttpRequest r;
    r.setTimeouts(quick());
    // Failures leave the old file and no temporary file behind.
    EXPECT_EQ(r.download(server.url("/missing.zip"), target).failure, Failure::NotOk);
    EXPECT_EQ(r.download(server.url("/missing.zip"), target).status, 404);
    EXPECT_EQ(r.download(server.url("/stall.zip"), target).failure, Failure::TimedOut);
    // The limit comes after the stall check because that reply has the same 300000-byte body,
    // which is over 100000 as well.
    r.setMaxBytes(100000);
    EXPECT_EQ(r.download(server.url("/storico.zip"), target).failure, Failure::TooLarge);
    EXPECT_EQ(r.download("http://www.example.com/storico.zip", target).failure, Failure::Refused);
    EXPECT_EQ(testsupport::readAll(target), "old contents");
    EXPECT_EQ(folderEntries(dir.path()), QStringList{"storico.zip"});

    // The limit stays with the request object, so it has to go above 300000 before the same
    // address can succeed.
    r.setMaxBytes(1000000);
    const http::Result done = r.download(server.url("/storico.zip"), target);
    EXPECT_TRUE(done.ok()) << done.errorText.toStdString();
    EXPECT_EQ(done.status, 200);
    // Compared inside `EXPECT_TRUE` so that a mismatch does not print both 300000-byte arrays.
    EXPECT_TRUE(testsupport::readAll(target) == archive);
    EXPECT_EQ(folderEntries(dir.path()), QStringList{"storico.zip"});

    // A folder that cannot take the temporary file.
    EXPECT_EQ(r.download(server.url("/storico.zip"), dir.filePath("no/such/folder/x.zip")).failure, Failure::File);
}

// A disk that fills during the download, at its first write or half way: the system's error
// comes back with its reason and the target's name, the target keeps what it held and no part of
// the body is left.
TEST(HttpDownload, ADiskThatFillsEndsItWithTheSystemsReason)
{
    LocalHttpServer server;
    const QByteArray archive = someArchive();
    server.set("/storico.zip", {200, archive});
    // The second run has room for 150000 of the 300000 bytes, so the write fails with part of the
    // body already stored.
    for (const qint64 room : {qint64(0), qint64(archive.size() / 2)}) {
        SCOPED_TRACE(room);
        QTemporaryDir dir;
        const QString target = dir.filePath("storico.zip");
        // Written before the disk scope starts, so that the old contents do not use up its room.
        writeFile(target, "old contents");
        HttpRequest r;
        r.setTimeouts(quick());
        // Declared outside the block to outlive the disk scope; the checks below then read the
        // files with the scope already gone.
        http::Result result;
        {
            const testsupport::DiskFillsScope full(room);
            result = r.download(server.url("/storico.zip"), target);
            // In the second run the room must go from 150000 to 0, which shows that the download
            // wrote where the scope counts.
            EXPECT_EQ(full.room(), 0) << "the body went elsewhere";
        }
        EXPECT_EQ(result.failure, Failure::File);
        EXPECT_EQ(result.systemError, ENOSPC);
        EXPECT_EQ(result.errorText, QString::fromLocal8Bit(std::strerror(ENOSPC)) + " (" + target + ")");
        EXPECT_EQ(testsupport::readAll(target), "old contents");
        EXPECT_EQ(folderEntries(dir.path()), QStringList{"storico.zip"});
    }
}

// A server that keeps sending a byte now and then never passes the stall limit: only the
// deadline of the whole request ends it.
TEST(HttpDownload, ADrippingServerEndsAtTheDeadline)
{
    LocalHttpServer server;
    server.set("/drip.zip", Reply::dripping(QByteArray(1000, 'd'), 100));
    QTemporaryDir dir;
    HttpRequest r;
    // The last value is the deadline for the whole request, 1500 ms, set above the 1000 ms stall
    // limits so that the two can be told apart by the time taken.
    r.setTimeouts({500, 500, 1000, 1000, 1500});
    QElapsedTimer clock;
    clock.start();
    const http::Result res = r.download(server.url("/drip.zip"), dir.filePath("drip.zip"));
    EXPECT_EQ(res.failure, Failure::TimedOut);
    // Ending at the 1000 ms stall limit would fail here; the 100 ms below the deadline allow for
    // timer rounding. The upper bound is wide to suit a slow machine.
    EXPECT_GE(clock.elapsed(), 1400);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(folderEntries(dir.path()).isEmpty());
}

// The progress hook runs all along the request, stalled or not; its "stop" ends the request at
// once and writes nothing. A hook that keeps the request waiting (a box open over it) is no
// stall of the server: what arrived meanwhile is read first.
TEST(HttpDownload, TheProgressHookRunsAlongAndCanStop)
{
    LocalHttpServer server;
    server.set("/silent.zip", Reply::silent());
    server.set("/halfway.zip", Reply::stallingAfter(QByteArray(100000, 'h'), 5000));
    server.set("/drip.zip", Reply::dripping(QByteArray(8, 'd'), 100));
    QTemporaryDir dir;
    const QString target = dir.filePath("storico.zip");

    HttpRequest r;
    // Stall limits of 30 s and a deadline of 60 s cannot end a request within the 5 s checked
    // below, which leaves the hook as the only way out.
    r.setTimeouts({500, 500, 30000, 30000, 60000});
    for (const char* path : {"/silent.zip", "/halfway.zip"}) {
        int calls = 0;
        // Returning false stops the request: calls 1 to 19 let it go on and the 20th ends it. A
        // count of exactly 20 also shows that the hook is not called again after its stop.
        r.setProgress([&] { return ++calls < 20; });
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(r.download(server.url(path), target).failure, Failure::Stopped) << path;
        EXPECT_EQ(calls, 20) << path;
        EXPECT_LT(clock.elapsed(), 5000) << path;
        EXPECT_TRUE(folderEntries(dir.path()).isEmpty()) << path;
    }

    // The stall limit drops to 300 ms, below the hook's 400 ms pause, while the 10 s deadline
    // leaves time for several pauses.
    r.setTimeouts({500, 500, 300, 300, 10000});
    int calls = 0;
    // The request still holds the hook from the loop, whose captured counter no longer exists, so
    // it must be replaced before the next download.
    r.setProgress([&] {
        if (++calls % 10 == 0)
            QThread::msleep(400); // longer than the stall limit
        return true;
    });
    const http::Result done = r.download(server.url("/drip.zip"), target);
    EXPECT_TRUE(done.ok()) << done.errorText.toStdString();
    // The first pause falls on the tenth call, so fewer calls would mean that the download never
    // met one.
    EXPECT_GE(calls, 10);
    EXPECT_EQ(testsupport::readAll(target), QByteArray(8, 'd'));
}
