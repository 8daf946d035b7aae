// The program-update check: version comparison, the endpoint's answers, the user's choice, and
// installers that are opened only with a valid signature.
#include "UpdateTestSupport.h"
#include "update/ProgramUpdateCheck.h"
#include "runtime/Shell.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

using Outcome = ProgramUpdateCheck::Outcome;
using testhttp::LocalHttpServer;
using testhttp::Reply;

TEST(UpdateCheckVersions, ComparedPartByPartAsNumbers)
{
    struct Case {
        const char* remote;
        bool newer;
    } cases[] = {
        {"4.0.13", true}, {"4.0.12", false}, {"4.0.11", false}, {"4.1.0", true},  {"4.0.9", false},
        {"5", true},      {"4", false},      {"4.0", false},    {"4.0.12.1", true}, {"4.0.12.0", false},
        {"3.99.99", false}, {"04.00.013", true}, {" 4.0.13 ", true}, {"4.0.1a", false}, {"4..13", false},
        {"", false},      {"abc", false},    {"4.0.-13", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isNewerVersion(c.remote, 4, 0, 12), c.newer) << c.remote;
    // Here the digit count grows on the remote side: 10 is above 9, yet "10" sorts before "9" as
    // text.
    EXPECT_TRUE(isNewerVersion("4.0.10", 4, 0, 9)) << "not compared as text";
}

TEST(UpdateCheckVersions, InstallerFileNames)
{
    // An empty name means the URL yields no usable file name. Query and fragment are dropped and
    // percent escapes are decoded before the cut at the last slash or backslash: "a%2F..%2Fb.exe"
    // becomes "a/../b.exe" and leaves "b.exe". That order also turns "%2E%2E" into "..", which is
    // refused like the plain form, as are a name with a blank and one with an embedded zero byte.
    struct Case {
        const char* url;
        const char* name;
    } cases[] = {
        {"https://example.com/dl/setup.exe", "setup.exe"},
        {"https://example.com/dl/Ruvello_4.0.13-setup.bin?token=abc#x", "Ruvello_4.0.13-setup.bin"},
        {"https://example.com/dl/..", ""},
        {"https://example.com/dl/", ""},
        {"https://example.com/dl/a%2F..%2Fb.exe", "b.exe"}, // only the last part is ever kept
        {"https://example.com/dl/evil name.exe", ""},
        {"https://example.com/dl/..\\..\\x.exe", "x.exe"},
        {"https://example.com/dl/x\\setup.exe", "setup.exe"},
        {"https://example.com/dl/%2E%2E", ""},
        {"https://example.com/dl/setup.exe%00.txt", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(installerFileName(c.url), QString(c.name)) << c.url;
}

TEST(UpdateCheckVersions, Ed25519Signatures)
{
    updatetest::KeyPair key, other;
    const QByteArray data = "installer bytes";
    const QByteArray sig = key.sign(data);
    EXPECT_TRUE(verifyEd25519(data, sig, key.publicPem()));
    EXPECT_FALSE(verifyEd25519(data + "!", sig, key.publicPem()));
    EXPECT_FALSE(verifyEd25519(data, sig, other.publicPem()));
    // The copy detaches when it is written to, so sig itself stays intact for the checks further
    // down. One changed bit must be enough to fail.
    QByteArray flipped = sig;
    flipped[10] = char(flipped[10] ^ 1);
    EXPECT_FALSE(verifyEd25519(data, flipped, key.publicPem()));
    // An Ed25519 signature is 64 bytes long, so this one is a byte short.
    EXPECT_FALSE(verifyEd25519(data, sig.left(63), key.publicPem()));
    // A missing key and an unreadable PEM both have to come back as false, just like a wrong
    // signature.
    EXPECT_FALSE(verifyEd25519(data, sig, QString()));
    EXPECT_FALSE(verifyEd25519(data, sig, "-----BEGIN PUBLIC KEY-----\nnonsense\n-----END PUBLIC KEY-----\n"));
}

namespace {
// The surroundings of one update run: a local server playing both endpoint and download host,
// recorded boxes, status writes and log, and a temporary folder. As set up, the installed version
// is 4.0.12 and the installer carries a valid signature, so each test changes only what it is
// about. After a change to settings.s the tests call settings.apply() again.
struct Check {
    LocalHttpServer server;
    updatetest::Settings settings;
    coretest::Boxes boxes;
    updatetest::Status status;
    coretest::ErrLogHere log;
    updatetest::KeyPair key;
    QTemporaryDir folder;
    QStringList opened; // what the shell was asked to open
    const QByteArray installer = QByteArray("#!installer\n") + QByteArray(200000, 'i');

    Check()
    {
        settings.s.updateUrl = server.url("/lotto/util.php");
        settings.s.updatePublicKey = key.publicPem();
        settings.s.versionMajor = 4;
        settings.s.versionMinor = 0;
        settings.s.versionRevision = 12;
        settings.apply();
        server.set("/dl/setup.bin", {200, installer});
        // The signature covers exactly the bytes served as setup.bin, made with the key whose
        // public half is in the settings. Replacing either reply alone breaks the match.
        server.set("/dl/setup.bin.sig", {200, key.sign(installer)});
        // Nothing is really launched: the handler notes the target and reports success. Local
        // files are noted as plain paths and anything else as a full URL, so opening the web
        // address instead of the downloaded file would show up.
        rt::setShellOpenHandler([this](const QUrl& url) {
            opened << (url.isLocalFile() ? url.toLocalFile() : url.toString());
            return true;
        });
    }
    // The handler captures this fixture, so it has to be taken out before the fixture is gone.
    ~Check() { rt::setShellOpenHandler({}); }
    void reply(const QByteArray& body, int status = 200) { server.set("/lotto/util.php?op=3", {status, body, "text/plain"}); }
    QString installerUrl() const { return server.url("/dl/setup.bin"); }
    // The update folder is not created here; the run has to make it before it can store the
    // installer.
    Outcome run() { return run(folder.path() + "/update/"); }
    // A new checker is built for each run, so only the fixture's members carry over from one run
    // to the next.
    Outcome run(const QString& filePath)
    {
        ProgramUpdateCheck c(status.sink());
        return c.run(filePath);
    }
};
} // namespace

TEST(UpdateCheck, EndpointAnswers)
{
    Check t;
    // The answer is split at "#" into version and URL, and further parts are ignored. The version
    // is handed back even when it is not newer, but the URL only when it is: "4.0.12#..." gives
    // the version and no URL. An empty body still counts as an answer, not as a failed check.
    struct Case {
        QByteArray reply;
        QString url;
        QString version;
    } cases[] = {
        {"4.0.13#https://example.com/setup.exe", "https://example.com/setup.exe", "4.0.13"},
        {"4.0.12#https://example.com/setup.exe", "", "4.0.12"},
        {"4.1.0#https://example.com/setup.exe#ignored", "https://example.com/setup.exe", "4.1.0"},
        {"4.0.13", "", "4.0.13"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        t.reply(c.reply);
        // CheckProgramUpdate is called directly, so neither the question nor the download comes
        // into play.
        ProgramUpdateCheck check(t.status.sink());
        QString version;
        EXPECT_EQ(check.CheckProgramUpdate(version), c.url) << c.reply.constData();
        EXPECT_EQ(version, c.version) << c.reply.constData();
        EXPECT_FALSE(check.lastCheckFailed());
    }
    EXPECT_EQ(t.server.requests().last(), "/lotto/util.php?op=3");
}

TEST(UpdateCheck, UpToDateAndDeclined)
{
    Check t;
    t.reply("4.0.12#" + t.installerUrl().toUtf8());
    EXPECT_EQ(t.run(), Outcome::UpToDate);
    // Each write is recorded as text, a bar and the icon name.
    EXPECT_EQ(t.status.writes, (QStringList{"ATTENDERE: Sto verificando se ci sono nuovi aggiornamenti...|redsignal",
                                            "Questa è la versione più aggiornata.|msgOk"}));
    EXPECT_TRUE(t.boxes.lines().isEmpty());

    t.status.writes.clear();
    t.reply("4.0.13#" + t.installerUrl().toUtf8());
    t.boxes.answer = rt::BoxAnswer::No;
    EXPECT_EQ(t.run(), Outcome::Declined);
    EXPECT_EQ(t.boxes.lines(), QStringList{"question|E' disponibile la nuova versione 4.0.13\r\nSi desidera installarla?\r\nSI=Installa adesso, NO=Annulla"});
    EXPECT_EQ(t.status.last(), "Aggiornamento disponibile: v4.0.13|softwareUpdate3");
    // The installer must not be requested before the user has agreed.
    EXPECT_EQ(t.server.hits("/dl/setup.bin"), 0);
    EXPECT_TRUE(t.opened.isEmpty());
}

TEST(UpdateCheck, NoAnswerIsNotUpToDate)
{
    Check t;
    Reply silent;
    silent.stall = true;
    // The cases share one Check and their order matters: the last two point updateUrl away from
    // the local server for good, so the time-out and the 404, which that server produces, have to
    // come first.
    struct Case {
        const char* why;
        std::function<void()> arrange;
    } cases[] = {
        {"time-out", [&] { t.server.set("/lotto/util.php?op=3", silent); }},
        {"404", [&] { t.reply("<html>gone</html>", 404); }},
        {"unreachable", [&] { t.settings.s.updateUrl = "http://127.0.0.1:1/lotto/util.php"; t.settings.apply(); }},
        {"plain http elsewhere", [&] { t.settings.s.updateUrl = "http://www.example.com/lotto/util.php"; t.settings.apply(); }},
    };
    for (const Case& c : cases) {
        c.arrange();
        t.status.writes.clear();
        EXPECT_EQ(t.run(), Outcome::Failed) << c.why;
        // A bare bar is an empty text with an empty icon: a failed check wipes the waiting message
        // and claims nothing.
        EXPECT_EQ(t.status.last(), "|") << c.why;
        EXPECT_FALSE(t.status.writes.join(";").contains(ProgramUpdateCheck::upToDateText())) << c.why;
        EXPECT_TRUE(t.boxes.lines().isEmpty()) << c.why;
    }
    // The log gathers over the whole loop, so four cases leave four records.
    EXPECT_EQ(t.log.text().count("- Procedura: cClassWeb.GetUpdateInfo()"), 4);
    EXPECT_TRUE(t.log.text().contains("The operation timed out"));
}

TEST(UpdateCheck, ValidlySignedInstallerIsOpenedOnce)
{
    Check t;
    // The test server speaks plain http, which is accepted for an installer on loopback only with
    // this setting. The endpoint request works without it.
    t.settings.s.installerOverLoopbackHttp = true;
    t.settings.apply();
    t.reply("4.0.13#" + t.installerUrl().toUtf8());
    t.boxes.answer = rt::BoxAnswer::Yes;
    EXPECT_EQ(t.run(), Outcome::InstallerStarted);
    const QString target = t.folder.path() + "/update/setup.bin";
    // Comparing the whole list also proves that the file was opened only once.
    EXPECT_EQ(t.opened, QStringList{target});
    // EXPECT_EQ would print both 200 kB arrays on a failure.
    EXPECT_TRUE(testsupport::readAll(target) == t.installer);
    EXPECT_EQ(t.status.last(), "ATTENDERE: Sto scaricando l'update...|redsignal");
    EXPECT_EQ(t.server.hits("/dl/setup.bin.sig"), 1);
}

TEST(UpdateCheck, UnverifiedInstallersAreNeverOpened)
{
    updatetest::KeyPair stranger;
    // Each case spoils a single condition of the successful run above, so a failure can be traced
    // to that condition. arrange takes the Check as a parameter because a new one is built for
    // every case.
    struct Case {
        const char* why;
        bool loopbackAllowed;
        std::function<void(Check&)> arrange;
    } cases[] = {
        {"tampered installer", true, [](Check& t) { t.server.set("/dl/setup.bin", {200, t.installer + "x"}); }},
        {"signed by another key", true, [&](Check& t) { t.server.set("/dl/setup.bin.sig", {200, stranger.sign(t.installer)}); }},
        {"no signature", true, [](Check& t) { t.server.set("/dl/setup.bin.sig", {404, "none"}); }},
        {"no key configured", true, [](Check& t) { t.settings.s.updatePublicKey.clear(); t.settings.apply(); }},
        {"installer missing", true, [](Check& t) { t.server.set("/dl/setup.bin", {404, "none"}); }},
        {"plain http", false, [](Check&) {}},
    };
    for (const Case& c : cases) {
        Check t;
        t.settings.s.installerOverLoopbackHttp = c.loopbackAllowed;
        t.settings.apply();
        // This runs after the fixture's defaults and the loopback setting are in place, so that it
        // can override them.
        c.arrange(t);
        t.reply("4.0.13#" + t.installerUrl().toUtf8());
        t.boxes.answer = rt::BoxAnswer::Yes;
        EXPECT_EQ(t.run(), Outcome::Failed) << c.why;
        EXPECT_TRUE(t.opened.isEmpty()) << c.why;
        EXPECT_EQ(t.status.last(), "|") << c.why;
        EXPECT_FALSE(QFileInfo::exists(t.folder.path() + "/update/setup.bin")) << c.why << ": an unverified installer is not kept";
        if (!c.loopbackAllowed) {
            EXPECT_EQ(t.server.hits("/dl/setup.bin"), 0) << "an http installer is not even fetched";
        }
    }

    // A name that is no plain file name.
    Check t;
    t.settings.s.installerOverLoopbackHttp = true;
    t.settings.apply();
    // The last part of this URL is "..", for which installerFileName gives an empty name, so the
    // run fails although the user said Yes.
    t.reply("4.0.13#" + t.server.url("/dl/..").toUtf8());
    t.boxes.answer = rt::BoxAnswer::Yes;
    EXPECT_EQ(t.run(), Outcome::Failed);
    EXPECT_TRUE(t.opened.isEmpty());
}

// The installer's host out of reach after the user said Yes: one box, in Italian, after the
// question; the reason is in the log.
TEST(UpdateCheck, AnUnreachableInstallerIsToldInItalian)
{
    // The port of a server that has already been shut down, so that a connection to it finds
    // nobody listening.
    quint16 deadPort;
    {
        LocalHttpServer gone;
        deadPort = gone.port();
    }
    Check t;
    t.settings.s.installerOverLoopbackHttp = true;
    t.settings.apply();
    t.reply("4.0.13#" + QStringLiteral("http://127.0.0.1:%1/dl/setup.bin").arg(deadPort).toUtf8());
    t.boxes.answer = rt::BoxAnswer::Yes;
    EXPECT_EQ(t.run(), Outcome::Failed);
    // An ASSERT, because the lines below index into the boxes.
    ASSERT_EQ(t.boxes.count(), 2u);
    EXPECT_EQ(t.boxes.shown[0].kind, rt::BoxKind::Question);
    EXPECT_EQ(t.boxes.lines()[1], "error|Errore durante lo scaricamento degli aggiornamenti");
    EXPECT_TRUE(t.log.text().contains("- Procedura: cDownload.Download\r\n"));
    EXPECT_TRUE(t.opened.isEmpty());
    EXPECT_EQ(t.status.last(), "|");
}

// An installer folder that cannot be made, or in which nothing can be made: after the question,
// one box names it with the system's reason, and nothing is fetched.
TEST(UpdateCheck, AnInstallerFolderThatCannotBeWrittenIsSaidBeforeAnyDownload)
{
    // With fileAbove, "cache" is a file and "cache/update" cannot be created beneath it, giving
    // ENOTDIR. Otherwise "cache/update" exists but refuses new files, giving EACCES.
    const struct {
        const char* why;
        bool fileAbove; // a file where the folder above the installer's would go; else that folder may not be written
        int error;
    } cases[] = {
        {"a file where the folder above it would go", true, ENOTDIR},
        {"a folder that may not be written", false, EACCES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Check t;
        t.settings.s.installerOverLoopbackHttp = true;
        t.settings.apply();
        t.reply("4.0.13#" + t.installerUrl().toUtf8());
        t.boxes.answer = rt::BoxAnswer::Yes;
        const QString cache = t.folder.filePath("cache");
        // Declared after the Check, so on an early return the write ban is lifted before the
        // temporary folder is removed.
        std::optional<testsupport::ReadOnlyFolder> readOnly;
        if (c.fileAbove) {
            QFile blocker(cache);
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        } else {
            ASSERT_TRUE(QDir().mkpath(cache + "/update"));
            readOnly.emplace(cache + "/update");
            // Root passes over permission bits, so the case proves nothing if that power could not
            // be dropped. For any other user a ban that does not hold is a failure, not a skip.
            if (!readOnly->held() && ::geteuid() == 0)
                GTEST_SKIP() << "as root, the power to write anywhere could not be set aside";
            ASSERT_TRUE(readOnly->held());
        }
        EXPECT_EQ(t.run(cache + "/update/"), Outcome::Failed);
        readOnly.reset();
        // Taken from the system rather than written out, since the wording of strerror depends on
        // platform and locale.
        const QString reason = QString::fromLocal8Bit(std::strerror(c.error));
        ASSERT_EQ(t.boxes.count(), 2u);
        EXPECT_EQ(t.boxes.shown[0].kind, rt::BoxKind::Question);
        // The folder is named without the trailing slash that was passed to run().
        EXPECT_EQ(t.boxes.lines()[1], "error|Non è possibile scrivere nella cartella degli scaricamenti:\r\n" + cache + "/update\r\n" + reason);
        EXPECT_EQ(t.server.hits("/dl/setup.bin"), 0);
        EXPECT_EQ(t.server.hits("/dl/setup.bin.sig"), 0);
        EXPECT_EQ(testsupport::recordCount(t.log.text()), 1) << t.log.text().toStdString();
        EXPECT_TRUE(t.log.text().contains("- Procedura: MDIForm.Load()\r\nDesc.: " + reason + " (" + cache + "/update)\r\nErrore N.: 75\r\n"))
            << t.log.text().toStdString();
        EXPECT_TRUE(t.opened.isEmpty());
        EXPECT_EQ(t.status.last(), "|");
    }
}

TEST(UpdateCheck, NoEndpointNoCheck)
{
    Check t;
    t.settings.s.updateUrl.clear();
    t.settings.apply();
    // Without an endpoint the outcome is Skipped, distinct from UpToDate and Failed: no status is
    // written and no request goes out.
    EXPECT_EQ(t.run(), Outcome::Skipped);
    EXPECT_TRUE(t.status.writes.isEmpty());
    EXPECT_TRUE(t.server.requests().isEmpty());
}
