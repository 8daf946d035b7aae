#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the tests: one thread accepts, one thread serves each
// connection, answers are set per request target. It can stall, so time-outs are tested for real.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testhttp {

struct Reply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/octet-stream";
    bool stall = false;               // read the request, answer nothing until the server stops
    int bodyBytesBeforeStall = -1;    // >= 0: send the headers and this much body, then stall
    int dripEveryMs = 0;              // > 0: send the headers, then the body one byte at a time

    // A server that answers nothing; one that sends `bytes` of the body and then nothing more;
    // one that sends the body a byte every `everyMs` milliseconds.
    static Reply silent()
    {
        Reply r;
        r.stall = true;
        return r;
    }
    static Reply stallingAfter(const QByteArray& body, int bytes)
    {
        Reply r;
        r.body = body;
        r.bodyBytesBeforeStall = bytes;
        return r;
    }
    static Reply dripping(const QByteArray& body, int everyMs)
    {
        Reply r;
        r.body = body;
        r.dripEveryMs = everyMs;
        return r;
    }
};

class LocalHttpServer {
public:
    LocalHttpServer()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 16);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }

    ~LocalHttpServer()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_acceptor.join();
        for (std::thread& t : m_workers)
            t.join();
        ::close(m_listen);
    }

    quint16 port() const { return m_port; }
    QString url(const QString& target) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(target); }

    // The answer to a request target ("/path" or "/path?query"); unknown targets get a 404 page.
    void set(const QString& target, const Reply& reply)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_replies[target] = reply;
    }
    int hits(const QString& target) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return int(m_requests.count(target));
    }
    QStringList requests() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

    // Every request as received (head and body).
    QList<QByteArray> rawRequests() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_raw;
    }

private:
    void acceptLoop()
    {
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_stop)
                    return;
            }
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int c = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                continue;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_workers.emplace_back([this, c] { serve(c); });
        }
    }

    // Waits until the server stops.
    void stallUntilStopped()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait(lock, [this] { return m_stop; });
    }

    // Waits `ms` milliseconds; true when the server stopped meanwhile.
    bool waitUnlessStopped(int ms)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop; });
    }

    static void sendAll(int c, const QByteArray& data)
    {
        qsizetype done = 0;
        while (done < data.size()) {
            const ssize_t n = ::send(c, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            done += n;
        }
    }

    void serve(int c)
    {
        QByteArray request;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Reads what arrives until `done` holds, the client goes away or the time runs out.
        auto readUntil = [&](auto done) {
            while (!done() && std::chrono::steady_clock::now() < until) {
                pollfd p{c, POLLIN, 0};
                if (::poll(&p, 1, 20) <= 0)
                    continue;
                char buf[4096];
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0)
                    return;
                request.append(buf, n);
            }
        };
        readUntil([&] { return request.contains("\r\n\r\n"); });
        // A body announced by Content-Length is read too (POST).
        const qsizetype headEnd = request.indexOf("\r\n\r\n");
        qsizetype want = 0;
        for (const QByteArray& line : request.left(headEnd).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                want = line.mid(15).trimmed().toLongLong();
        if (headEnd >= 0)
            readUntil([&] { return request.size() - (headEnd + 4) >= want; });
        const QList<QByteArray> first = request.left(request.indexOf("\r\n")).split(' ');
        const QString target = first.size() >= 2 ? QString::fromUtf8(first[1]) : QString();
        Reply reply;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests << target;
            m_raw << request;
            if (m_replies.contains(target))
                reply = m_replies.value(target);
            else {
                reply.status = 404;
                reply.body = "<html><body>Not Found</body></html>";
                reply.contentType = "text/html";
            }
        }
        if (reply.stall) {
            stallUntilStopped();
        } else {
            QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + (reply.status == 200 ? " OK" : " Error")
                + "\r\nContent-Type: " + reply.contentType + "\r\nContent-Length: " + QByteArray::number(reply.body.size())
                + "\r\nConnection: close\r\n\r\n";
            if (reply.bodyBytesBeforeStall >= 0) {
                sendAll(c, head + reply.body.left(reply.bodyBytesBeforeStall));
                stallUntilStopped();
            } else if (reply.dripEveryMs > 0) {
                sendAll(c, head);
                for (const char byte : reply.body) {
                    if (waitUnlessStopped(reply.dripEveryMs) || ::send(c, &byte, 1, MSG_NOSIGNAL) != 1)
                        break;
                }
            } else {
                sendAll(c, head + reply.body);
            }
        }
        ::shutdown(c, SHUT_RDWR);
        ::close(c);
    }

    int m_listen = -1;
    quint16 m_port = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    QHash<QString, Reply> m_replies;
    QStringList m_requests;
    QList<QByteArray> m_raw;
    std::thread m_acceptor;
    std::vector<std::thread> m_workers;
};

} // namespace testhttp
