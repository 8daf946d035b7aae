#pragma once
#include <QByteArray>
#include <QString>
#include <functional>

// Synchronous HTTP requests on the calling thread: GET and POST with a time-out per stage,
// status, body, and downloads into a file. Only https, and plain http to this machine
// (loopback), are accepted; server certificates are always checked.
namespace http {

// Time-outs in milliseconds; 0 = no limit. Name resolution and connection together bound the
// time until the connection stands; sending and receiving bound the time the transfer may sit
// without a byte moving; the deadline bounds the whole request, however the bytes trickle in.
struct Timeouts {
    int resolveMs = 0;
    int connectMs = 0;
    int sendMs = 0;
    int receiveMs = 0;
    int deadlineMs = 0;
};

enum class Failure {
    None,
    TimedOut,   // a stage passed its time-out, or the request its deadline
    Stopped,    // the progress hook asked to stop
    Refused,    // the URL is not one this layer fetches (scheme, host)
    Network,    // no answer: name, connection, TLS or protocol failure
    TooLarge,   // the body passed the size cap
    File,       // the target file could not be written or put in place
    NotOk,      // a download answered with a status other than 200
};

struct Result {
    Failure failure = Failure::None;
    int status = 0;   // HTTP status of the answer, 0 when none came
    QByteArray body;  // the body (empty for downloads)
    QString errorText;
    int systemError = 0; // the system's error number of a File failure that has one
    bool ok() const { return failure == Failure::None; }
};

// True for https URLs and for http URLs whose host is this machine.
bool urlAllowed(const QString& url);

class HttpRequest {
public:
    HttpRequest();
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    void setTimeouts(const Timeouts& t) { m_timeouts = t; }
    const Timeouts& timeouts() const { return m_timeouts; }
    // The largest body accepted (0 = no cap).
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }
    // Called again and again while a request runs (at least every few tens of milliseconds,
    // whether bytes move or not); false ends the request at once with Failure::Stopped. The
    // caller may process its events here: the request waits meanwhile.
    void setProgress(std::function<bool()> progress) { m_progress = std::move(progress); }
    // "host:port" of a proxy for every later request (empty = none), with optional credentials.
    void setProxy(const QString& hostPort, const QString& user, const QString& password);

    Result get(const QString& url);
    Result post(const QString& url, const QByteArray& contentType, const QByteArray& body);
    // Fetches `url` into `target`. The body goes to a new temporary file beside the target, which
    // replaces the target only when a 200 answer arrived whole; otherwise the target is untouched
    // and the temporary file removed (another status gives Failure::NotOk).
    Result download(const QString& url, const QString& target);

private:
    Timeouts m_timeouts;
    qint64 m_maxBytes = 0;
    std::function<bool()> m_progress;
    QString m_proxy, m_proxyUser, m_proxyPassword;
};

} // namespace http
