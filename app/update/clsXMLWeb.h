#pragma once
#include "http/HttpRequest.h"

#include <QString>

// The program's HTTP client: fetches a URL as text and downloads a URL into a file. Every
// request is synchronous on the calling thread. One object per operation.
class clsXMLWeb {
public:
    clsXMLWeb();

    // Proxy ("server:port") and its credentials for every later request of this object.
    void PROXY(const QString& proxyServer, const QString& proxyPort, const QString& userName, const QString& password);
    // The URL of the last GetDataAsString or SubmitDataAsString.
    QString URL() const { return m_url; }

    // The body of the answer as text, whatever its status; "The operation timed out" after a
    // time-out, "" after any other failure. Nothing is logged.
    QString GetDataAsString(QString& URLString);
    // SubmitMethod 1: POST of the form parameters; 2: GET with them in the query (the last
    // character of a non-blank sParam dropped). Any other method sends nothing. A failure is
    // logged with its box and gives "".
    QString SubmitDataAsString(QString& URLString, qint32& SubmitMethod, QString& sParam);
    // Saves the body of a 200 answer into the file (replacing it only when the whole body
    // arrived); any other status writes nothing. A transfer failure is logged without a box (the
    // caller tells the user); a transfer stopped by the progress hook is no failure to report.
    bool Download(QString& httpFileSource, QString& localFileNameAndPath);
    // Whether the last request failed in the transfer itself (no answer, a broken or timed-out
    // one), not by its status or by a stop.
    bool transferFailed() const;
    // Percent-encoded UTF-8 of each 16-bit code unit; ASCII letters and digits stay as they are.
    QString URLEncode_UTF8(const QString& text) const;

    // What the last request ended with (status 0 = no answer).
    const http::Result& lastResult() const { return m_last; }

    // Time-outs of text requests (GetDataAsString; 15 s per stage and one minute in all unless
    // set) and of downloads and submissions, and the largest download accepted.
    void setTextTimeouts(const http::Timeouts& t) { m_textTimeouts = t; }
    void setDownloadTimeouts(const http::Timeouts& t) { m_downloadTimeouts = t; }
    void setMaxDownloadBytes(qint64 bytes) { m_maxDownloadBytes = bytes; }
    // Called again and again while a request of this object runs; false stops it at once.
    void setProgress(std::function<bool()> progress) { m_request.setProgress(std::move(progress)); }

private:
    http::HttpRequest m_request;
    QString m_proxyServer, m_proxyPort, m_proxyUser, m_proxyPassword;
    QString m_url;
    http::Result m_last;
    http::Timeouts m_textTimeouts{15000, 15000, 15000, 15000, 60 * 1000};
    http::Timeouts m_downloadTimeouts{15000, 15000, 30000, 30000, 5 * 60 * 1000};
    qint64 m_maxDownloadBytes = 0;
};
