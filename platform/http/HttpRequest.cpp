/*
 * Runs blocking HTTP transfers on libcurl and reports each outcome as a Result. Requests pass
 * urlAllowed first, get an EasyHandle set up by prepare, and are driven by perform through a multi
 * handle, so that time-outs and the progress hook can act between steps. One Transfer goes with
 * each request: the curl callbacks note activity, byte counts and the causes of their own failures
 * in it, and perform reads them back to choose the Failure. Bodies are collected in memory for get
 * and post, while download streams to a temporary file that is renamed over the target at the end.
 */
#include "HttpRequest.h"
#include "runtime/FileWrites.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <curl/curl.h>
#include <mutex>

namespace http {
namespace {
void globalInit()
{
    // curl's global set-up has to precede its other calls; call_once runs it a single time even
    // when several threads construct requests at once.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isLoopback(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("::1"))
        return true;
    const QStringList parts = host.split(u'.');
    if (parts.size() != 4 || parts[0] != QLatin1String("127"))
        return false;
    for (const QString& p : parts) {
        bool ok = false;
        const int v = p.toInt(&ok);
        if (!ok || v < 0 || v > 255)
            return false;
    }
    return true;
}

// What one transfer collects; the callbacks note every byte that moves.
struct Transfer {
    QElapsedTimer clock;
    // A reading of `clock`; perform takes the idle time as elapsed time minus this.
    qint64 lastActivityMs = 0;
    bool connected = false;
    qint64 maxBytes = 0;
    qint64 received = 0;
    bool tooLarge = false;
    int fileError = 0; // the system's error number of a write into the file
    // Totals seen by the previous progress call; only a change in one of them counts as activity.
    curl_off_t lastUp = 0, lastDown = 0;
    QByteArray* body = nullptr;
    int fd = -1;       // the file the body goes to, when it goes to one
    QString fileName;  // its name as the caller knows it
    // Borrowed from the caller, as `body` and `fd` are; they must outlive perform.
    const std::function<bool()>* progress = nullptr;

    void touch() { lastActivityMs = clock.elapsed(); }
};

// Returning a count other than n makes curl abort with a write error. The real cause is left in
// tooLarge or fileError, since curl's code cannot tell the two apart.
size_t onWrite(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    t->touch();
    // Checked before storing, so the cap is not overshot: with maxBytes 1000 and 900 received, a
    // block of 100 is taken and one of 101 ends the transfer.
    if (t->maxBytes > 0 && t->received + qint64(n) > t->maxBytes) {
        t->tooLarge = true;
        return 0;
    }
    t->received += qint64(n);
    if (t->fd >= 0) {
        t->fileError = rt::writeAll(t->fd, data, qint64(n));
        if (t->fileError)
            return 0;
    } else if (t->body) {
        t->body->append(data, qsizetype(n));
    }
    return n;
}

// Header lines count as activity only; returning the full size tells curl that the line was
// accepted.
size_t onHeader(char*, size_t size, size_t count, void* user)
{
    static_cast<Transfer*>(user)->touch();
    return size * count;
}

// curl also calls this while nothing moves, so touching without the comparison would defeat the
// idle limit. It is what notices upload progress. Returning 0 lets the transfer go on.
int onProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up)
{
    auto* t = static_cast<Transfer*>(user);
    if (up != t->lastUp || down != t->lastDown) {
        t->lastUp = up;
        t->lastDown = down;
        t->touch();
    }
    return 0;
}

// Owns the handle and the header list of one request. curl does not copy the list, so it must live
// until the transfer ends. Pass this by reference: a copy would free both twice.
struct EasyHandle {
    CURL* h = curl_easy_init();
    curl_slist* headers = nullptr;
    ~EasyHandle()
    {
        curl_slist_free_all(headers);
        curl_easy_cleanup(h);
    }
};
} // namespace

// Trims the URL as the request methods do before handing it to curl, so the text checked is the
// text fetched.
bool urlAllowed(const QString& url)
{
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty())
        return false;
    const QString scheme = u.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && isLoopback(u.host());
}

HttpRequest::HttpRequest() { globalInit(); }
HttpRequest::~HttpRequest() = default;

// Only stored here; prepare applies the values to each request as it starts.
void HttpRequest::setProxy(const QString& hostPort, const QString& user, const QString& password)
{
    m_proxy = hostPort;
    m_proxyUser = user;
    m_proxyPassword = password;
}

namespace {
// Runs one prepared transfer to its end, enforcing the connection and inactivity time-outs and
// the deadline, and calling the progress hook between the steps of the transfer.
Result perform(EasyHandle& easy, Transfer& t, const Timeouts& timeouts)
{
    Result r;
    CURL* h = easy.h;
    // curl has a single limit for lookup and connection together, so two set values are added:
    // 5000 and 10000 give 15000. If one is 0, the maximum picks the other.
    const int connectLimit = timeouts.resolveMs > 0 && timeouts.connectMs > 0 ? timeouts.resolveMs + timeouts.connectMs
                                                                               : std::max(timeouts.resolveMs, timeouts.connectMs);
    if (connectLimit > 0)
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(connectLimit));
    // Activity is not tracked per direction, so the larger value serves both: 30000 and 60000
    // allow 60000 ms without a byte.
    const int idleLimit = std::max(timeouts.sendMs, timeouts.receiveMs);

    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onWrite);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    // curl calls the progress function only with this option switched off.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    if (t.maxBytes > 0)
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(t.maxBytes));

    // curl_multi_perform returns after each step, which lets this loop check limits and call the
    // hook; curl_easy_perform would block until the end.
    CURLM* multi = curl_multi_init();
    curl_multi_add_handle(multi, h);
    t.clock.start();
    bool timedOut = false, stopped = false;
    int running = 1;
    CURLMcode mc = CURLM_OK;
    while (running) {
        mc = curl_multi_perform(multi, &running);
        // A finished transfer leaves before the limits are checked, so a completed answer is not
        // turned into a time-out.
        if (mc != CURLM_OK || !running)
            break;
        if (timeouts.deadlineMs > 0 && t.clock.elapsed() > timeouts.deadlineMs) {
            timedOut = true;
            break;
        }
        // The connect time stays 0 until the connection stands. Up to then curl's own connect
        // limit applies and the idle limit is held back.
        if (!t.connected) {
            curl_off_t connectUs = 0;
            if (curl_easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connectUs) == CURLE_OK && connectUs > 0) {
                t.connected = true;
                t.touch(); // the stages after the connection are timed from here
            }
        } else if (idleLimit > 0 && t.clock.elapsed() - t.lastActivityMs > idleLimit) {
            timedOut = true;
            break;
        }
        // Sleeps until a socket is ready, 20 ms at most, so the loop does not spin and the hook
        // still gets its turn.
        curl_multi_poll(multi, nullptr, 0, 20, nullptr);
        // Called before the next step reads what arrived meanwhile, so that time the hook keeps
        // the transfer waiting never passes for a stall of the server.
        if (t.progress && *t.progress && !(*t.progress)()) {
            stopped = true;
            break;
        }
    }
    CURLcode rc = CURLE_OK;
    // The transfer's result comes as a message, which must be read before the handle is removed.
    // After a time-out or a stop the result is not needed.
    if (!timedOut && !stopped && mc == CURLM_OK) {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left))
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == h)
                rc = msg->data.result;
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    curl_multi_remove_handle(multi, h);
    curl_multi_cleanup(multi);

    r.status = int(status);
    // The order decides which cause is named when several hold. tooLarge and fileError come before
    // the general rc test because rc shows an aborting callback merely as a write error.
    if (stopped) {
        r.failure = Failure::Stopped;
        r.errorText = QStringLiteral("The operation was stopped");
    } else if (timedOut || rc == CURLE_OPERATION_TIMEDOUT) {
        r.failure = Failure::TimedOut;
        r.errorText = QStringLiteral("The operation timed out");
    } else if (mc != CURLM_OK) {
        r.failure = Failure::Network;
        r.errorText = QString::fromUtf8(curl_multi_strerror(mc));
    } else if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        r.failure = Failure::TooLarge;
        r.errorText = QStringLiteral("The answer is larger than allowed");
    } else if (t.fileError) {
        r.failure = Failure::File;
        r.systemError = t.fileError;
        r.errorText = QString::fromLocal8Bit(std::strerror(t.fileError)) + QStringLiteral(" (") + t.fileName + u')';
    } else if (rc != CURLE_OK) {
        r.failure = Failure::Network;
        r.errorText = QString::fromUtf8(curl_easy_strerror(rc));
    }
    return r;
}

void prepare(EasyHandle& easy, const QString& url, const QString& proxy, const QString& user, const QString& password)
{
    CURL* h = easy.h;
    // curl copies string options, so the temporary buffers need to last only for the call.
    curl_easy_setopt(h, CURLOPT_URL, url.toUtf8().constData());
    // Keeps curl from using signals for time-outs, which do not mix with several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed to https only, so an answer can never lead to plain http.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 demands that the certificate's name match the host; VERIFYPEER checks only who issued it.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!proxy.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_PROXY, proxy.toUtf8().constData());
        if (!user.isEmpty()) {
            curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, user.toUtf8().constData());
            curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, password.toUtf8().constData());
        }
    }
}

// Runs a prepared request whose body is kept in memory.
Result toMemory(EasyHandle& easy, const Timeouts& timeouts, qint64 maxBytes, const std::function<bool()>& progress)
{
    QByteArray body;
    Transfer t;
    t.body = &body;
    t.maxBytes = maxBytes;
    t.progress = &progress;
    Result r = perform(easy, t, timeouts);
    // A partial body is dropped. A 404 counts as ok here, so its body is returned and callers must
    // look at the status.
    if (r.ok())
        r.body = body;
    return r;
}

Result refused(const QString& url)
{
    Result r;
    r.failure = Failure::Refused;
    r.errorText = QStringLiteral("URL not allowed: ") + url;
    return r;
}
} // namespace

Result HttpRequest::get(const QString& url)
{
    if (!urlAllowed(url))
        return refused(url);
    EasyHandle easy;
    prepare(easy, url.trimmed(), m_proxy, m_proxyUser, m_proxyPassword);
    curl_easy_setopt(easy.h, CURLOPT_HTTPGET, 1L);
    return toMemory(easy, m_timeouts, m_maxBytes, m_progress);
}

Result HttpRequest::post(const QString& url, const QByteArray& contentType, const QByteArray& body)
{
    if (!urlAllowed(url))
        return refused(url);
    EasyHandle easy;
    prepare(easy, url.trimmed(), m_proxy, m_proxyUser, m_proxyPassword);
    curl_easy_setopt(easy.h, CURLOPT_POST, 1L);
    // Must come before COPYPOSTFIELDS, which copies this many bytes; without it the copy would
    // stop at the first zero byte.
    curl_easy_setopt(easy.h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(easy.h, CURLOPT_COPYPOSTFIELDS, body.constData());
    if (!contentType.isEmpty())
        easy.headers = curl_slist_append(easy.headers, QByteArray("Content-Type: " + contentType).constData());
    curl_easy_setopt(easy.h, CURLOPT_HTTPHEADER, easy.headers);
    return toMemory(easy, m_timeouts, m_maxBytes, m_progress);
}

Result HttpRequest::download(const QString& url, const QString& target)
{
    if (!urlAllowed(url))
        return refused(url);
    const QFileInfo info(target);
    // Created exclusively beside the target, so that the final rename stays on one file system.
    QTemporaryFile temp(info.absolutePath() + u'/' + u'.' + info.fileName() + QStringLiteral(".XXXXXX"));
    // Until the rename has succeeded, each return deletes the temporary file through the
    // destructor of `temp`.
    temp.setAutoRemove(true);
    if (!temp.open()) {
        Result r;
        r.failure = Failure::File;
        r.errorText = temp.errorString() + QStringLiteral(" (") + target + u')';
        return r;
    }
    EasyHandle easy;
    prepare(easy, url.trimmed(), m_proxy, m_proxyUser, m_proxyPassword);
    curl_easy_setopt(easy.h, CURLOPT_HTTPGET, 1L);
    Transfer t;
    // Written straight to the file, unbuffered: a full disk is met at the write that meets it.
    t.fd = temp.handle();
    t.fileName = target;
    t.maxBytes = m_maxBytes;
    t.progress = &m_progress;
    Result r = perform(easy, t, m_timeouts);
    if (!r.ok())
        return r;
    // perform treats any complete answer as success, so an error page may already be in the
    // temporary file; returning here keeps it from replacing the target.
    if (r.status != 200) {
        r.failure = Failure::NotOk;
        r.errorText = QStringLiteral("HTTP status %1").arg(r.status);
        return r;
    }
    temp.close();
    // POSIX rename replaces an existing target in one step, whereas QFile::rename refuses to
    // overwrite.
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(target).constData()) != 0) {
        r.failure = Failure::File;
        // Saved at once, before building the text can change errno.
        r.systemError = errno;
        r.errorText = QString::fromLocal8Bit(std::strerror(r.systemError)) + QStringLiteral(" (") + target + u')';
        return r;
    }
    // The file now has the target's name, so there is nothing left to remove under the temporary
    // one.
    temp.setAutoRemove(false);
    return r;
}

} // namespace http
