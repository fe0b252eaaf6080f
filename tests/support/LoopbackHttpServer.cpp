/*
 * Serves canned HTTP replies on the loopback interface so tests can watch what a client sends and
 * how it copes with the answer. The constructor binds a kernel-chosen port and starts a thread in
 * run(), which handles one connection at a time: it reads a request up to its blank line plus
 * Content-Length, records it, then replies and closes. Settings guarded by m_mutex are copied once
 * per connection, so a test may change them between requests; other members choose the reply mode
 * (hang up, delay, endless chunks, bursts, dribble, body delay). The destructor sets m_stop, which
 * the 50 ms and 20 ms polls notice.
 */
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

// The first header whose name matches without regard to case wins; an absent header returns an
// empty array, the same as a header with an empty value.
QByteArray LoopbackHttpServer::Request::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) { return h.second; }
    }
    return {};
}

LoopbackHttpServer::LoopbackHttpServer()
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname then reads back into m_port for
    // url().
    addr.sin_port = 0;
    ::bind(m_listenFd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    ::listen(m_listenFd, 16);
    socklen_t len = sizeof addr;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { run(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The thread is joined before the listening socket is closed, so run() never polls a closed
    // descriptor.
    m_stop = true;
    m_thread.join();
    ::close(m_listenFd);
}

QString LoopbackHttpServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

void LoopbackHttpServer::setReply(int status, const QByteArray &body, const QByteArray &contentType,
                                  const QByteArray &reason)
{
    QMutexLocker lock(&m_mutex);
    m_status = status;
    m_body = body;
    m_contentType = contentType;
    m_reason = reason;
}

void LoopbackHttpServer::setExtraHeader(const QByteArray &line)
{
    QMutexLocker lock(&m_mutex);
    m_extraHeader = line;
}

void LoopbackHttpServer::setInterim(const QByteArray &statusLine)
{
    QMutexLocker lock(&m_mutex);
    m_interim = statusLine;
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

// Binds to port 0 to learn a port the kernel hands out, then closes the socket without listening,
// so nothing listens on the returned port.
int LoopbackHttpServer::closedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    const int port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// False on timeout. True on hang-up or error flags, or when a peek reads zero bytes, which is an
// orderly close; pending data means the client is still there.
bool LoopbackHttpServer::clientGone(int fd, int ms)
{
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    if (::poll(&p, 1, ms) <= 0) { return false; }
    if (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) { return true; }
    char c;
    return ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

bool LoopbackHttpServer::sendSlowly(int fd, const QByteArray &bytes, int intervalMs, const std::atomic<bool> &stop,
                                    std::atomic<qint64> *sent)
{
    // Sends one byte per interval; false as soon as a send fails or the client leaves, true once
    // all bytes are sent or m_stop is set.
    for (qsizetype i = 0; i < bytes.size() && !stop; ++i) {
        if (::send(fd, bytes.constData() + i, 1, MSG_NOSIGNAL) != 1) { return false; }
        if (sent) { ++*sent; }
        // The wait ends early when the client closes (a cancelled request).
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(intervalMs);
        while (!stop && std::chrono::steady_clock::now() < until) {
            if (clientGone(fd, 20)) { return false; }
        }
    }
    return true;
}

void LoopbackHttpServer::run()
{
    while (!m_stop) {
        pollfd p{m_listenFd, POLLIN, 0};
        // The 50 ms poll keeps the loop checking m_stop while no client connects.
        if (::poll(&p, 1, 50) <= 0) { continue; }
        const int fd = ::accept(m_listenFd, nullptr, nullptr);
        if (fd < 0) { continue; }
        ++m_accepted;
        QByteArray data;
        qsizetype headerEnd = -1;
        qsizetype contentLength = 0;
        // A request that never completes is given up after 10 seconds and handled with whatever
        // arrived.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd q{fd, POLLIN, 0};
            if (::poll(&q, 1, 50) <= 0) {
                if (m_stop) { break; }
                continue;
            }
            char buf[8192];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) { break; }
            data.append(buf, n);
            if (headerEnd < 0) {
                // The body starts four bytes after headerEnd, past the blank line.
                headerEnd = data.indexOf("\r\n\r\n");
                if (headerEnd >= 0) {
                    const QList<QByteArray> lines = data.left(headerEnd).split('\n');
                    for (const QByteArray &l : lines) {
                        // "content-length:" is 15 characters, hence mid(15); if the header
                        // repeats, the last one counts.
                        if (l.toLower().startsWith("content-length:")) { contentLength = l.mid(15).trimmed().toLongLong(); }
                    }
                }
            }
            // With headerEnd 100 and Content-Length 5, reading stops once data holds 109 bytes.
            if (headerEnd >= 0 && data.size() >= headerEnd + 4 + contentLength) { break; }
        }
        Request req;
        if (headerEnd >= 0) {
            const QList<QByteArray> lines = data.left(headerEnd).split('\n');
            // A request line "GET /x HTTP/1.1" gives method "GET" and path "/x".
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            req.method = first.value(0);
            req.path = first.value(1);
            for (int i = 1; i < lines.size(); ++i) {
                // c > 0 skips lines without a colon and lines that start with one.
                const qsizetype c = lines[i].indexOf(':');
                if (c > 0) { req.headers.append({lines[i].left(c).trimmed(), lines[i].mid(c + 1).trimmed()}); }
            }
            // mid() clips the body to the bytes that actually arrived if the read stopped early.
            req.body = data.mid(headerEnd + 4, contentLength);
        }
        int status;
        QByteArray body, type, reason, extra, interim;
        {
            QMutexLocker lock(&m_mutex);
            // An interim status line is sent as a response of its own, ended by a blank line,
            // ahead of the final reply.
            interim = m_interim.isEmpty() ? QByteArray() : "HTTP/1.1 " + m_interim + "\r\n\r\n";
            m_requests.append(req);
            status = m_status;
            body = m_body;
            type = m_contentType;
            reason = m_reason;
            extra = m_extraHeader.isEmpty() ? QByteArray() : m_extraHeader + "\r\n";
        }
        // The request is still recorded, but the client gets no bytes before the close.
        if (m_hangUp) {
            ::close(fd);
            ++m_ended;
            continue;
        }
        if (!interim.isEmpty()) { ::send(fd, interim.constData(), size_t(interim.size()), MSG_NOSIGNAL); }
        // A client that gives up while the server waits ends the wait.
        for (int waited = 0; waited < m_delayMs && !m_stop; waited += 20) {
            if (clientGone(fd, 20)) { break; }
        }
        const qint64 endless = m_endlessLimit;
        if (endless > 0) {
            const QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\n" + extra + "Content-Type: "
                                  + type + "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
            // Each chunk is the body said over again, to 64 KB or more.
            const QByteArray unit = body.isEmpty() ? QByteArray("x") : body;
            // The body is repeated enough times to reach 64 KB: a 10-byte body gives 6554 copies,
            // 65540 bytes, announced in hex as the chunk size.
            const QByteArray piece = unit.repeated(int((64 * 1024 + unit.size() - 1) / unit.size()));
            const QByteArray chunk = QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
            m_endlessSent = 0;
            bool open = ::send(fd, head.constData(), size_t(head.size()), MSG_NOSIGNAL) == head.size();
            // m_endlessSent counts only whole pieces sent, so the stream ends at or just past the
            // limit, or when a send fails.
            while (open && !m_stop && m_endlessSent < endless) {
                for (qsizetype sent = 0; open && sent < chunk.size();) {
                    const ssize_t n = ::send(fd, chunk.constData() + sent, size_t(chunk.size() - sent), MSG_NOSIGNAL);
                    open = n > 0;
                    sent += open ? n : 0;
                }
                if (open) { m_endlessSent += piece.size(); }
            }
            ::close(fd);
            ++m_ended;
            continue;
        }
        // Without Content-Length the client can find the end of the body only when the connection
        // closes.
        const QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\n" + extra + "Content-Type: " + type
                              + (m_announceLength ? "\r\nContent-Length: " + QByteArray::number(body.size()) : QByteArray())
                              + "\r\nConnection: close\r\n\r\n";
        const int dribble = m_dribbleMs;
        const int bodyDelay = m_bodyDelayMs;
        const int burst = m_burstBytes;
        // The body goes out in pieces of burst bytes, with a pause of m_burstPauseMs before each
        // piece after the first; the pause ends early if the client leaves.
        if (burst > 0) {
            bool open = ::send(fd, head.constData(), size_t(head.size()), MSG_NOSIGNAL) == head.size();
            for (qsizetype from = 0; open && from < body.size() && !m_stop; from += burst) {
                if (from > 0) {
                    for (int waited = 0; open && waited < m_burstPauseMs && !m_stop; waited += 20) { open = !clientGone(fd, 20); }
                }
                const QByteArray piece = body.mid(from, burst);
                for (qsizetype sent = 0; open && sent < piece.size();) {
                    const ssize_t n = ::send(fd, piece.constData() + sent, size_t(piece.size() - sent), MSG_NOSIGNAL);
                    open = n > 0;
                    sent += open ? n : 0;
                }
            }
        } else if (dribble > 0) {
            ::send(fd, head.constData(), size_t(head.size()), MSG_NOSIGNAL);
            sendSlowly(fd, body, dribble, m_stop, &m_dribbled);
        } else {
            bool open = true;
            if (bodyDelay > 0) {
                open = ::send(fd, head.constData(), size_t(head.size()), MSG_NOSIGNAL) == head.size();
                for (int waited = 0; open && waited < bodyDelay && !m_stop; waited += 20) { open = !clientGone(fd, 20); }
            }
            // With a body delay the head is already out, so only the body follows; if the client
            // left during the delay, nothing more is sent.
            const QByteArray reply = !open ? QByteArray() : bodyDelay > 0 ? body : head + body;
            for (qsizetype sent = 0; sent < reply.size();) {
                const ssize_t n = ::send(fd, reply.constData() + sent, size_t(reply.size() - sent), MSG_NOSIGNAL);
                if (n <= 0) { break; }
                sent += n;
            }
        }
        ::close(fd);
        // m_ended counts every connection finished, whichever branch handled it.
        ++m_ended;
    }
}
