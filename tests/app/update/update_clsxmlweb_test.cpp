// The program's HTTP client against the local server.
#include "UpdateTestSupport.h"
#include "update/clsXMLWeb.h"

#include <QFile>
#include <gtest/gtest.h>

using testhttp::LocalHttpServer;
using testhttp::Reply;

namespace {
// Short timeouts for text requests and downloads alike, so that a server that accepts a request
// and then stays silent ends in a timeout instead of holding up the test.
void makeQuick(clsXMLWeb& web)
{
    web.setTextTimeouts({1000, 1000, 300, 300});
    web.setDownloadTimeouts({1000, 1000, 300, 300});
}
} // namespace

TEST(ClsXMLWeb, UrlEncodeUtf8)
{
    clsXMLWeb web;
    EXPECT_EQ(web.URLEncode_UTF8("ab c"), "ab%20c");
    EXPECT_EQ(web.URLEncode_UTF8(QString(QChar(233))), "%C3%A9");
    EXPECT_EQ(web.URLEncode_UTF8("\t"), "%09");
    EXPECT_EQ(web.URLEncode_UTF8(QString(QChar(0x20AC))), "%E2%82%AC");
    // Letters and digits pass unchanged, but the marks - _ . ~ are encoded too, although RFC 3986
    // counts them as unreserved.
    EXPECT_EQ(web.URLEncode_UTF8("Az09-_.~"), "Az09%2D%5F%2E%7E");
    // A surrogate pair is encoded half by half.
    EXPECT_EQ(web.URLEncode_UTF8(QString::fromUcs4(U"\U0001F600", 1)), "%ED%A0%BD%ED%B8%80");
}

TEST(ClsXMLWeb, GetDataAsString)
{
    LocalHttpServer server;
    server.set("/lotto/util.php?op=3", {200, "4.0.13#https://example.com/setup.exe", "text/plain"});
    Reply silent;
    silent.stall = true;
    server.set("/slow", silent);
    coretest::Boxes boxes;
    clsXMLWeb web;
    makeQuick(web);

    // Blanks around the address are trimmed before the request is sent, and URL() afterwards
    // returns the trimmed form.
    QString url = "  " + server.url("/lotto/util.php?op=3") + " ";
    EXPECT_EQ(web.GetDataAsString(url), "4.0.13#https://example.com/setup.exe");
    EXPECT_EQ(web.URL(), server.url("/lotto/util.php?op=3"));
    QString missing = server.url("/none");
    // The body of an error reply comes back just like that of a 200, so the text alone does not
    // tell a caller the status.
    EXPECT_EQ(web.GetDataAsString(missing), "<html><body>Not Found</body></html>");
    QString slow = server.url("/slow");
    // A timeout also comes back as text and not as an empty string, so a caller that parses the
    // result has to expect this wording.
    EXPECT_EQ(web.GetDataAsString(slow), "The operation timed out");
    QString plain = "http://www.example.com/";
    EXPECT_EQ(web.GetDataAsString(plain), "");
    EXPECT_TRUE(boxes.lines().isEmpty()) << "text requests log nothing";
}

TEST(ClsXMLWeb, DownloadReplacesOnlyOn200)
{
    LocalHttpServer server;
    server.set("/f.bin", {200, QByteArray(100000, 'n')});
    coretest::Boxes boxes;
    coretest::ErrLogHere log;
    QTemporaryDir dir;
    QString target = dir.filePath("f.bin");
    {
        // The target exists beforehand, so the test can tell a file left alone from one emptied or
        // removed by a download that did not succeed.
        QFile f(target);
        f.open(QIODevice::WriteOnly);
        f.write("old");
    }
    clsXMLWeb web;
    makeQuick(web);
    QString missing = server.url("/missing.bin");
    EXPECT_FALSE(web.Download(missing, target));
    EXPECT_TRUE(boxes.lines().isEmpty()) << "another status is no failure of the transfer";
    EXPECT_FALSE(web.transferFailed());
    EXPECT_EQ(testsupport::readAll(target), "old");

    QString ok = server.url("/f.bin");
    EXPECT_TRUE(web.Download(ok, target));
    EXPECT_EQ(testsupport::readAll(target), QByteArray(100000, 'n'));

    quint16 deadPort;
    {
        // The inner scope ends the server but keeps its port number, so the address built from it
        // has no listener and the transfer itself fails.
        LocalHttpServer gone;
        deadPort = gone.port();
    }
    QString dead = QStringLiteral("http://127.0.0.1:%1/f.bin").arg(deadPort);
    EXPECT_FALSE(web.Download(dead, target));
    EXPECT_TRUE(web.transferFailed());
    EXPECT_TRUE(boxes.lines().isEmpty()) << "the reason is logged; the caller tells the user in Italian";
    EXPECT_TRUE(log.text().contains("- Procedura: cDownload.Download\r\n"));
    EXPECT_EQ(testsupport::readAll(target), QByteArray(100000, 'n'));
}

TEST(ClsXMLWeb, SubmitDataAsString)
{
    LocalHttpServer server;
    server.set("/form", {200, "posted", "text/plain"});
    server.set("/form?a=1&b=2", {200, "got", "text/plain"});
    clsXMLWeb web;
    makeQuick(web);
    QString url = server.url("/form");
    qint32 post = 1, get = 2, other = 3;
    // POST sends the parameters unchanged as its body, with the trailing &. GET drops that last &
    // and puts the rest behind a ? in the address.
    QString params = "a=1&b=2&";
    EXPECT_EQ(web.SubmitDataAsString(url, post, params), "posted");
    EXPECT_EQ(web.SubmitDataAsString(url, get, params), "got");
    EXPECT_EQ(web.SubmitDataAsString(url, other, params), "");
    const QList<QByteArray> raw = server.rawRequests();
    ASSERT_EQ(raw.size(), 2) << "another method sends nothing";
    EXPECT_TRUE(raw[0].startsWith("POST /form "));
    EXPECT_TRUE(raw[0].endsWith("a=1&b=2&"));
    EXPECT_TRUE(raw[1].startsWith("GET /form?a=1&b=2 "));
}
