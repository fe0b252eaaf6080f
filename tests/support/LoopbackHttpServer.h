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
    QList<Request> requests() const;

    // A port on which nothing listens.
    static int closedPort();

private:
    void run();
    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_delayMs{0};
    std::thread m_thread;
    mutable QMutex m_mutex;
    int m_status = 200;
    QByteArray m_body = "done";
    QByteArray m_contentType = "text/plain";
    QByteArray m_reason = "OK";
    QList<Request> m_requests;
};
