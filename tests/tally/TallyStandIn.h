#pragma once
// A Tally stand-in on 127.0.0.1 for the transfer tests: like the shared loopback server, but
// it answers each request by a rule on the request's body, so one run can have Tally accept
// some requests and refuse others. It records every body it receives, in order, and counts the
// replies whose client closed the connection after the whole reply was sent (the client then
// works on it).

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

class TallyStandIn {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        int dribbleMs = 0;   // > 0: the body goes one byte at a time, this long apart
        int delayMs = 0;     // waited before anything is sent (ended early when the client goes)
        QByteArray reason = "OK";   // the status line's text
        bool hangUp = false;        // the request read, the connection is closed without a reply
    };
    using Rule = std::function<Reply(const QByteArray &body)>;

    static QByteArray accepted() { return "<RESPONSE><CREATED>1</CREATED><ERRORS>0</ERRORS></RESPONSE>"; }
    static QByteArray refused() { return "<RESPONSE><CREATED>0</CREATED><ERRORS>1</ERRORS></RESPONSE>"; }

    TallyStandIn()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        ::listen(m_fd, 16);
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_rule = [](const QByteArray &) { return Reply{200, accepted()}; };
        m_thread = std::thread([this] { run(); });
    }

    ~TallyStandIn()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }

    int port() const { return m_port; }

    void setRule(Rule rule)
    {
        QMutexLocker lock(&m_mutex);
        m_rule = std::move(rule);
    }

    // Refuses every request whose body holds one of the markers, accepts the rest.
    void refuseWhenBodyHas(const QList<QByteArray> &markers)
    {
        setRule([markers](const QByteArray &body) {
            for (const QByteArray &m : markers) {
                if (body.contains(m)) { return Reply{200, refused()}; }
            }
            return Reply{200, accepted()};
        });
    }

    QList<QByteArray> bodies() const
    {
        QMutexLocker lock(&m_mutex);
        return m_bodies;
    }

    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_bodies.clear();
    }

    // Replies sent whole whose client then closed the connection, since the stand-in started.
    int repliesTaken() const { return m_taken; }
    // Body bytes sent one at a time (Reply::dribbleMs) since the stand-in started. Once every
    // connection it took is ended (idle()), what each client was sent is known.
    qint64 dribbled() const { return m_dribbled; }
    bool idle() const { return m_ended == m_accepted; }

private:
    void run()
    {
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) { continue; }
            const int fd = ::accept(m_fd, nullptr, nullptr);
            if (fd < 0) { continue; }
            ++m_accepted;
            QByteArray data;
            qsizetype headerEnd = -1;
            qsizetype length = 0;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (std::chrono::steady_clock::now() < deadline && !m_stop) {
                pollfd q{fd, POLLIN, 0};
                if (::poll(&q, 1, 50) <= 0) { continue; }
                char buf[8192];
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0) { break; }
                data.append(buf, n);
                if (headerEnd < 0 && (headerEnd = data.indexOf("\r\n\r\n")) >= 0) {
                    for (const QByteArray &l : data.left(headerEnd).split('\n')) {
                        if (l.toLower().startsWith("content-length:")) { length = l.mid(15).trimmed().toLongLong(); }
                    }
                }
                if (headerEnd >= 0 && data.size() >= headerEnd + 4 + length) { break; }
            }
            const QByteArray body = headerEnd >= 0 ? data.mid(headerEnd + 4, length) : QByteArray();
            Reply reply;
            {
                QMutexLocker lock(&m_mutex);
                m_bodies.append(body);
                reply = m_rule(body);
            }
            if (reply.hangUp) {
                ::close(fd);
                ++m_ended;
                continue;
            }
            for (int waited = 0; waited < reply.delayMs && !m_stop; waited += 20) {
                if (LoopbackHttpServer::clientGone(fd, 20)) { break; }
            }
            const QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " " + reply.reason
                                  + "\r\nContent-Type: text/xml\r\n"
                                  + "Content-Length: " + QByteArray::number(reply.body.size())
                                  + "\r\nConnection: close\r\n\r\n";
            if (reply.dribbleMs > 0) {
                ::send(fd, head.constData(), size_t(head.size()), MSG_NOSIGNAL);
                LoopbackHttpServer::sendSlowly(fd, reply.body, reply.dribbleMs, m_stop, &m_dribbled);
            } else {
                const QByteArray out = head + reply.body;
                if (::send(fd, out.constData(), size_t(out.size()), MSG_NOSIGNAL) == ssize_t(out.size())) {
                    for (int waited = 0; waited < 5000 && !m_stop; waited += 20) {
                        if (LoopbackHttpServer::clientGone(fd, 20)) {
                            ++m_taken;
                            break;
                        }
                    }
                }
            }
            ::close(fd);
            ++m_ended;
        }
    }

    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_taken{0};
    std::atomic<qint64> m_dribbled{0};
    std::atomic<int> m_accepted{0};
    std::atomic<int> m_ended{0};
    std::thread m_thread;
    mutable QMutex m_mutex;
    Rule m_rule;
    QList<QByteArray> m_bodies;
};
