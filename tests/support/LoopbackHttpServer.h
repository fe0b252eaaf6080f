#pragma once
// A small HTTP server on 127.0.0.1 for tests, in a thread of its own so that blocking clients
// in the test's thread can reach it. It records every request and answers with a set reply.

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>
#include <thread>

class LoopbackHttpServer {
public:
    struct Request {
        QByteArray method, path;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(const QByteArray &name) const;
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();

    int port() const { return m_port; }
    QString url(const QString &path = QStringLiteral("/")) const;

    // The reason phrase goes into the status line as it is ("HTTP/1.1 404 Not Found").
    void setReply(int status, const QByteArray &body, const QByteArray &contentType = "text/plain",
                  const QByteArray &reason = "OK");
    // Waits this long before answering (for time-out tests).
    void setDelayMs(int ms) { m_delayMs = ms; }
    // Sends the reply's body one byte at a time, this long apart (a server that dribbles);
    // 0 sends it whole.
    void setDribbleMs(int ms) { m_dribbleMs = ms; }
    // Sends the status line and the header, then waits this long before the body (a reply that
    // stalls once begun; ended early when the client goes).
    void setBodyDelayMs(int ms) { m_bodyDelayMs = ms; }
    // Sends the reply's body in pieces of this many bytes, pauseMs apart, after the header (a
    // server that answers in bursts); 0 bytes sends it whole.
    void setBursts(int bytes, int pauseMs)
    {
        m_burstBytes = bytes;
        m_burstPauseMs = pauseMs;
    }
    // An interim reply ("100 Continue", "102 Processing") sent as soon as the request is read,
    // before the wait of setDelayMs; empty sends none.
    void setInterim(const QByteArray &statusLine);
    // Without a Content-Length the body ends where the server closes the connection.
    void setAnnounceLength(bool announce) { m_announceLength = announce; }
    // A reply that never ends: after the status line, chunks of the reply's body said over and
    // over (chunked transfer coding, no length), one after another until the client goes or
    // limitBytes have gone (a watchdog for a client that would read on); 0 answers as set.
    void setEndless(qint64 limitBytes) { m_endlessLimit = limitBytes; }
    // The body bytes of the last endless reply that the client took before it went.
    qint64 endlessBytesSent() const { return m_endlessSent; }
    // A header line put into every reply, after the status line (a header no client takes).
    void setExtraHeader(const QByteArray &line);
    // Reads the request, then closes the connection without a word of reply.
    void setHangUp(bool hangUp) { m_hangUp = hangUp; }
    // The body bytes sent one at a time (setDribbleMs) since the server started. Once every
    // connection it took is ended (idle()), what each client was sent is known.
    qint64 dribbledBytes() const { return m_dribbled; }
    bool idle() const { return m_ended == m_accepted; }
    QList<Request> requests() const;

    // A port on which nothing listens.
    static int closedPort();

    // Sends bytes on a connected socket one at a time, intervalMs apart; stops early when stop
    // is set or the client has gone. False when the client went first. Each byte sent is
    // counted in sent, when given.
    static bool sendSlowly(int fd, const QByteArray &bytes, int intervalMs, const std::atomic<bool> &stop,
                           std::atomic<qint64> *sent = nullptr);
    // Waits up to ms; true at once when the client has closed its end.
    static bool clientGone(int fd, int ms);

private:
    void run();
    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_delayMs{0};
    std::atomic<int> m_dribbleMs{0};
    std::atomic<int> m_bodyDelayMs{0};
    std::atomic<int> m_burstBytes{0};
    std::atomic<int> m_burstPauseMs{0};
    std::atomic<bool> m_announceLength{true};
    std::atomic<qint64> m_endlessLimit{0};
    std::atomic<qint64> m_endlessSent{0};
    std::atomic<bool> m_hangUp{false};
    std::atomic<qint64> m_dribbled{0};
    std::atomic<int> m_accepted{0};
    std::atomic<int> m_ended{0};
    std::thread m_thread;
    mutable QMutex m_mutex;
    int m_status = 200;
    QByteArray m_body = "done";
    QByteArray m_contentType = "text/plain";
    QByteArray m_reason = "OK";
    QByteArray m_extraHeader;
    QByteArray m_interim;
    QList<Request> m_requests;
};
