/*
 * Wraps a single http::HttpRequest for text fetches, form submissions and downloads. Each request
 * sets its own time-outs and size limit first, because the shared m_request may still carry those
 * of the call before. The result then stays in m_last, from which transferFailed() and the logged
 * error are worked out.
 */
#include "clsXMLWeb.h"

#include "core/mFunctions.h"

namespace {
// Failure numbers as the HTTP services report them: time-out, and any other failure.
constexpr long kTimedOut = -2147012894; // 0x80072EE2
constexpr long kFailed = -2147467259;   // 0x80004005

// Reduces the result to two error numbers, time-out or anything else; the detail survives in the
// error text.
RtError failureOf(const http::Result& r)
{
    return RtError(r.failure == http::Failure::TimedOut ? kTimedOut : kFailed, r.errorText, QStringLiteral("clsXMLWeb"));
}
} // namespace

clsXMLWeb::clsXMLWeb() = default;

void clsXMLWeb::PROXY(const QString& proxyServer, const QString& proxyPort, const QString& userName, const QString& password)
{
    m_proxyServer = proxyServer;
    m_proxyPort = proxyPort;
    m_proxyUser = userName;
    m_proxyPassword = password;
    if (!proxyServer.isEmpty())
        m_request.setProxy(proxyServer + u':' + proxyPort, userName, password);
}

QString clsXMLWeb::GetDataAsString(QString& URLString)
{
    m_url = URLString.trimmed();
    m_request.setTimeouts(m_textTimeouts);
    // Replaces the limit an earlier Download() on this object may have left.
    m_request.setMaxBytes(0);
    m_last = m_request.get(m_url);
    if (m_last.failure == http::Failure::TimedOut)
        return QStringLiteral("The operation timed out");
    if (!m_last.ok())
        return QString();
    return QString::fromUtf8(m_last.body);
}

QString clsXMLWeb::SubmitDataAsString(QString& URLString, qint32& SubmitMethod, QString& sParam)
{
    // No caller waits for ever: submissions get the download time-outs.
    m_request.setTimeouts(m_downloadTimeouts);
    m_request.setMaxBytes(0);
    if (SubmitMethod == 1) {
        m_url = URLString;
        const QByteArray body = sParam.trimmed().isEmpty() ? QByteArray() : sParam.toUtf8();
        m_last = m_request.post(m_url, "application/x-www-form-urlencoded", body);
    } else if (SubmitMethod == 2) {
        QString params = sParam;
        // The last character goes whatever it is, so the list must end in a separator: "a=1&b=2&"
        // becomes "a=1&b=2", but "a=1&b=2" would become "a=1&b=".
        if (!params.trimmed().isEmpty())
            params.chop(1);
        m_url = URLString + u'?' + params;
        m_last = m_request.get(m_url);
    } else {
        // Nothing was sent, so m_url and m_last still describe the previous request.
        return QString();
    }
    if (!m_last.ok()) {
        QString label = QStringLiteral("cxmlWeb.SubmitDataAsTring() - Verifica la connessione internet");
        mFunctions::LogError(label, failureOf(m_last));
        return QString();
    }
    return QString::fromUtf8(m_last.body);
}

bool clsXMLWeb::Download(QString& httpFileSource, QString& localFileNameAndPath)
{
    m_request.setTimeouts(m_downloadTimeouts);
    m_request.setMaxBytes(m_maxDownloadBytes);
    m_last = m_request.download(httpFileSource, localFileNameAndPath);
    if (m_last.ok())
        return true;
    // The technical reason goes to the log only: the caller tells the user in Italian.
    if (transferFailed()) {
        QString label = QStringLiteral("cDownload.Download");
        mFunctions::LogError(label, failureOf(m_last), true);
    }
    return false;
}

bool clsXMLWeb::transferFailed() const
{
    // NotOk and Stopped are the two failures that do not count as a broken transfer; Download()
    // uses this to decide whether to log.
    return !m_last.ok() && m_last.failure != http::Failure::NotOk && m_last.failure != http::Failure::Stopped;
}

QString clsXMLWeb::URLEncode_UTF8(const QString& text) const
{
    QByteArray bytes;
    for (const QChar ch : text) {
        const uint c = ch.unicode();
        if (c < 128) {
            bytes.append(char(c));
        } else if (c < 2048) {
            // Two bytes for 128 to 2047: U+00E9 is 233, so 0xC0 + 3 and 0x80 + 41 give C3 A9,
            // written "%C3%A9".
            bytes.append(char(0xC0 + c / 64));
            bytes.append(char(0x80 + c % 64));
        } else {
            // Three bytes from 2048 up: U+20AC is 8364, which gives E2, 82 and AC.
            bytes.append(char(0xE0 + c / 4096));
            bytes.append(char(0x80 + (c / 64) % 64));
            bytes.append(char(0x80 + c % 64));
        }
    }
    QString out;
    static const char hex[] = "0123456789ABCDEF";
    for (const char b : bytes) {
        // char may be signed; without the cast, bytes from 0x80 up could be negative and index
        // outside hex.
        const uchar u = uchar(b);
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) {
            out.append(QChar(u));
        } else {
            out.append(u'%');
            out.append(QChar(hex[u >> 4]));
            out.append(QChar(hex[u & 15]));
        }
    }
    return out;
}
