/*
 * Takes one update check from the first request to the started installer. run() has
 * CheckProgramUpdate() ask the endpoint, puts the question to the user, and lets fetchAndVerify()
 * bring the installer to disk before the shell opens it. The free functions settle the points in
 * between: whether a version is newer, which file name a URL yields, whether a signature matches.
 * CheckProgramUpdate() returns an empty URL both for a failed request and for nothing newer, so
 * run() must read m_failed straight after it to tell the two apart.
 */
#include "ProgramUpdateCheck.h"

#include "ArchiveUpdate.h"
#include "UpdateSettings.h"
#include "cClassWeb.h"
#include "clsXMLWeb.h"
#include "core/mFSO.h"
#include "core/mFunctions.h"

#include "runtime/Yield.h"

#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QUrl>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {
const QString kLoadLabel = QStringLiteral("MDIForm.Load()");

// The hourglass for a scope (when there is a screen to show it on).
class WaitCursor {
public:
    WaitCursor()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            m_set = true;
        }
    }
    ~WaitCursor()
    {
        // Qt keeps override cursors on a stack, so restoring without having set one would take off
        // a cursor that belongs to other code.
        if (m_set)
            QGuiApplication::restoreOverrideCursor();
    }

private:
    bool m_set = false;
};

void logQuietly(const QString& labelText, const QString& description)
{
    QString label = labelText;
    mFunctions::LogError(label, RtError(RtError::ProviderError, description), true);
}
} // namespace

bool isNewerVersion(const QString& remote, int major, int minor, int revision)
{
    const QStringList parts = remote.trimmed().split(u'.');
    const qint64 local[3] = {major, minor, revision};
    // One bad part rejects the whole text. An empty part covers a blank reply, "4..1" and a
    // trailing dot; nine digits at most keep toLongLong() far from overflow.
    for (const QString& p : parts)
        if (p.isEmpty() || p.size() > 9 || !std::all_of(p.begin(), p.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return false;
    const qsizetype n = std::max<qsizetype>(parts.size(), 3);
    for (qsizetype i = 0; i < n; ++i) {
        const qint64 r = i < parts.size() ? parts[i].toLongLong() : 0;
        const qint64 l = i < 3 ? local[i] : 0;
        if (r != l)
            return r > l;
    }
    return false;
}

QString installerFileName(const QString& url)
{
    const QString path = QUrl(url.trimmed()).path();
    const QString name = path.mid(std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.size() > 200)
        return QString();
    // The name is later appended to a folder path, so one character outside the plain set refuses
    // the whole name instead of being replaced.
    for (const QChar c : name) {
        const ushort u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.'
            || u == '_' || u == '-';
        if (!plain)
            return QString();
    }
    return name;
}

bool verifyEd25519(const QByteArray& data, const QByteArray& signature, const QString& publicKeyPem)
{
    if (signature.size() != 64 || publicKeyPem.trimmed().isEmpty())
        return false;
    const QByteArray pem = publicKeyPem.toLatin1();
    // The BIO reads straight from pem's memory, so pem must outlive it. The parsed key depends on
    // neither, which is why the BIO can go at once; BIO_free() accepts null.
    BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    EVP_PKEY* key = bio ? PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    if (!key)
        return false;
    bool ok = false;
    // A PEM public key may be of another type, such as RSA; those are refused here.
    if (EVP_PKEY_id(key) == EVP_PKEY_ED25519) {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        // Ed25519 takes no separate digest, hence the null arguments, and OpenSSL checks it in one
        // call over the whole data. Only a result of 1 is a match; 0 and negative values both
        // leave ok false.
        if (ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key) == 1)
            ok = EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(signature.constData()), size_t(signature.size()),
                                  reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()))
                == 1;
        EVP_MD_CTX_free(ctx);
    }
    EVP_PKEY_free(key);
    return ok;
}

ProgramUpdateCheck::ProgramUpdateCheck(StatusLine statusLine) : m_status(std::move(statusLine))
{
    // An empty callback is replaced by one that does nothing, so m_status can be called without a
    // test.
    if (!m_status)
        m_status = [](const QString&, const QString&) {};
}

QString ProgramUpdateCheck::CheckProgramUpdate(QString& version)
{
    m_failed = false;
    const UpdateSettings& s = updateSettings();
    cClassWeb web(s.updateUrl);
    const QString reply = web.GetUpdateInfo();
    // Tested before the reply is read: after a failure the text may be an error page or the
    // time-out message, which must not be taken for a version.
    if (web.lastRequestFailed()) {
        m_failed = true;
        const http::Result& r = web.lastResult();
        // ok() here means that an answer did arrive, so the status is the reason; otherwise the
        // transfer's own error text is.
        m_failure = (r.ok() ? QStringLiteral("HTTP status %1").arg(r.status) : r.errorText) + QStringLiteral(" (") + s.updateUrl + u')';
        return QString();
    }
    if (reply.isEmpty())
        return QString();
    const QStringList parts = reply.split(u'#');
    // Filled in even when nothing newer is found, so a non-empty version alone does not mean there
    // is an update.
    version = parts[0];
    if (parts.size() < 2)
        return QString();
    return isNewerVersion(parts[0], s.versionMajor, s.versionMinor, s.versionRevision) ? parts[1].trimmed() : QString();
}

ProgramUpdateCheck::Outcome ProgramUpdateCheck::run(const QString& filePath)
{
    const UpdateSettings& s = updateSettings();
    if (s.updateUrl.trimmed().isEmpty())
        return Outcome::Skipped;
    m_status(QStringLiteral("ATTENDERE: Sto verificando se ci sono nuovi aggiornamenti..."), QStringLiteral("redsignal"));
    // The request blocks this thread, so the event loop gets a turn first to show the new status
    // line.
    rt::yieldToEventLoop();

    QString version;
    const QString url = CheckProgramUpdate(version);
    if (m_failed) {
        // Nothing was checked: say nothing about being up to date.
        m_status(QString(), QString());
        logQuietly(QStringLiteral("cClassWeb.GetUpdateInfo()"), m_failure);
        return Outcome::Failed;
    }
    if (url.isEmpty()) {
        m_status(upToDateText(), QStringLiteral("msgOk"));
        return Outcome::UpToDate;
    }
    const QString crlf = QStringLiteral("\r\n");
    if (!mFunctions::MsgAsk(QStringLiteral("E' disponibile la nuova versione ") + version + crlf + QStringLiteral("Si desidera installarla?")
                            + crlf + QStringLiteral("SI=Installa adesso, NO=Annulla"))) {
        m_status(QStringLiteral("Aggiornamento disponibile: v") + version, QStringLiteral("softwareUpdate3"));
        return Outcome::Declined;
    }

    bool verified = false;
    QString target;
    {
        m_status(QStringLiteral("ATTENDERE: Sto scaricando l'update..."), QStringLiteral("redsignal"));
        // Lives to the end of the inner block, so the cursor is back to normal before the outcome
        // is handled.
        WaitCursor hourglass;
        rt::yieldToEventLoop();
        const QString name = installerFileName(url);
        const bool schemeOk = QUrl(url).scheme() == QLatin1String("https")
            || (s.installerOverLoopbackHttp && http::urlAllowed(url));
        if (!schemeOk || name.isEmpty()) {
            logQuietly(kLoadLabel, QStringLiteral("Installer URL refused: ") + url);
        } else {
            // A plain join: filePath must end in a separator, or "/tmp/up" and "setup.exe" would
            // become "/tmp/upsetup.exe".
            target = filePath + name;
            verified = fetchAndVerify(url, target);
        }
    }
    if (!verified) {
        m_status(QString(), QString());
        return Outcome::Failed;
    }
    mFSO::shelldoc(target);
    rt::yieldToEventLoop();
    return Outcome::InstallerStarted;
}

bool ProgramUpdateCheck::fetchAndVerify(const QString& url, const QString& target)
{
    const UpdateSettings& s = updateSettings();
    if (!ArchiveUpdate::downloadFolderReady(QFileInfo(target).absolutePath(), kLoadLabel))
        return false;

    clsXMLWeb web;
    web.setDownloadTimeouts(s.downloadTimeouts);
    web.setMaxDownloadBytes(s.maxInstallerBytes);
    // Download() takes non-const references, so it gets copies of the const parameters.
    QString source = url;
    QString file = target;
    if (!web.Download(source, file)) {
        // Only a transfer failure brings up a box; a status other than 200 ends here without one.
        if (web.transferFailed())
            mFunctions::MsgError(ArchiveUpdate::downloadErrorText());
        return false;
    }

    http::HttpRequest request;
    request.setTimeouts(s.requestTimeouts);
    request.setMaxBytes(s.maxSignatureBytes);
    const http::Result sig = request.get(url + QStringLiteral(".sig"));
    // The signature is checked against the file as read back from disk, not against data held from
    // the transfer.
    QFile installer(target);
    QByteArray bytes;
    if (installer.open(QIODevice::ReadOnly))
        bytes = installer.readAll();
    installer.close();
    if (sig.ok() && sig.status == 200 && verifyEd25519(bytes, sig.body, s.updatePublicKey))
        return true;
    // An installer that cannot be verified is not kept.
    QFile::remove(target);
    logQuietly(kLoadLabel, QStringLiteral("Installer signature not valid: ") + url);
    return false;
}
