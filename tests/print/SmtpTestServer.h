/*
 * Runs a local SMTP server for the mail tests as a child Python process and reads back what it
 * received. makeCertificate writes cert.pem and key.pem into a folder, and Server::start passes
 * that folder's two paths to the script in every mode. start then waits for the script to print a
 * READY line carrying the port it is listening on, which port() reports. The script writes each
 * mail as a mail*.json file and each login attempt to auth.log in a temporary folder owned by the
 * Server, and mails() and authLog() read those files back. stop(), which the destructor also runs,
 * ends the process.
 */
#pragma once
// A local SMTP server for the mail tests: smtp_test_server.py (aiosmtpd) in its own process on
// a loopback address, with a certificate made for the test run by openssl.

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QElapsedTimer>

namespace smtptest {

// The Python that has aiosmtpd: the system's, ahead of any other on the path.
inline QString python()
{
    // The fixed path wins when it exists; otherwise the bare name lets QProcess search PATH.
    if (QFileInfo::exists(QStringLiteral("/usr/bin/python3"))) return QStringLiteral("/usr/bin/python3");
    return QStringLiteral("python3");
}

// A self-signed certificate for localhost, 127.0.0.1 and the extra loopback addresses.
// Returns an empty text on success, else what went wrong.
inline QString makeCertificate(const QString &folder, const QStringList &extraIps)
{
    QString san = QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1");
    for (const QString &ip : extraIps) san += QStringLiteral(",IP:") + ip;
    QProcess p;
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-keyout"), folder + QStringLiteral("/key.pem"),
             QStringLiteral("-out"), folder + QStringLiteral("/cert.pem"), QStringLiteral("-days"), QStringLiteral("2"),
             QStringLiteral("-subj"), QStringLiteral("/CN=localhost"), QStringLiteral("-addext"), san});
    // waitForFinished also returns false when openssl cannot be started at all, so that case
    // reports this same message.
    if (!p.waitForFinished(60000)) return QStringLiteral("openssl did not finish");
    // A nonzero exit hands back openssl's own error output as the reason.
    if (p.exitCode() != 0) return QString::fromUtf8(p.readAllStandardError());
    return QString();
}

class Server {
public:
    ~Server() { stop(); }

    // mode: "starttls", "implicit" or "plain". An empty text on success, else why not.
    QString start(const QString &mode, const QString &certFolder, const QString &host = QStringLiteral("127.0.0.1"),
                  int port = 0, const QString &user = QString(), const QString &password = QString(),
                  double dataDelay = 0)
    {
        // m_out is created with the Server; if the temporary folder could not be made, nothing is
        // started.
        if (!m_out.isValid()) return QStringLiteral("no temporary folder");
        m_host = host;
        QStringList args{sourceDir() + QStringLiteral("/tests/print/smtp_test_server.py"),
                         QStringLiteral("--host"), host, QStringLiteral("--port"), QString::number(port),
                         QStringLiteral("--mode"), mode, QStringLiteral("--outdir"), m_out.path(),
                         QStringLiteral("--cert"), certFolder + QStringLiteral("/cert.pem"),
                         QStringLiteral("--key"), certFolder + QStringLiteral("/key.pem")};
        // The password is passed only together with a user, so an empty user starts a server
        // without login arguments.
        if (!user.isEmpty()) args << QStringLiteral("--user") << user << QStringLiteral("--password") << password;
        if (dataDelay > 0) args << QStringLiteral("--data-delay") << QString::number(dataDelay);
        m_proc.setProgram(python());
        m_proc.setArguments(args);
        m_proc.setProcessChannelMode(QProcess::SeparateChannels);
        m_proc.start();
        if (!m_proc.waitForStarted(10000)) return QStringLiteral("python did not start");
        QElapsedTimer t;
        t.start();
        QByteArray out;
        // Standard output is polled in 200 ms slices for up to 20 seconds and gathered into out,
        // so a READY line split over several reads is still found; a process that exits ends the
        // wait early.
        while (t.elapsed() < 20000) {
            if (m_proc.state() != QProcess::Running) break;
            m_proc.waitForReadyRead(200);
            out += m_proc.readAllStandardOutput();
            const qsizetype at = out.indexOf("READY ");
            // The newline must follow READY so the whole number has arrived, e.g. "READY 2525\n"
            // gives the six characters after "READY " up to the newline, "2525".
            if (at >= 0 && out.indexOf('\n', at) > at) {
                m_port = out.mid(at + 6, out.indexOf('\n', at) - at - 6).trimmed().toInt();
                return QString();
            }
        }
        // The error output is read before stop() so the message keeps the script's own
        // explanation.
        const QString err = QString::fromUtf8(m_proc.readAllStandardError());
        stop();
        return QStringLiteral("the SMTP server did not start: ") + err;
    }

    void stop()
    {
        // Closing standard input is the first request to end; a process still running after 5
        // seconds is killed.
        if (m_proc.state() == QProcess::NotRunning) return;
        m_proc.closeWriteChannel();
        if (!m_proc.waitForFinished(5000)) {
            m_proc.kill();
            m_proc.waitForFinished(5000);
        }
    }

    // Stays 0 until a start() has read a READY line.
    int port() const { return m_port; }
    QString host() const { return m_host; }

    // The mails taken, in order.
    QList<QJsonObject> mails() const
    {
        QList<QJsonObject> out;
        // Files are taken in name order; one that cannot be opened is skipped, and text that is
        // not a JSON object yields an empty object.
        const QStringList files =
            QDir(m_out.path()).entryList({QStringLiteral("mail*.json")}, QDir::Files, QDir::Name);
        for (const QString &f : files) {
            QFile file(m_out.filePath(f));
            if (file.open(QIODevice::ReadOnly)) out << QJsonDocument::fromJson(file.readAll()).object();
        }
        return out;
    }
    // One line per login attempt: mechanism, user, "ok"/"refused", "tls"/"clear".
    QStringList authLog() const
    {
        QFile file(m_out.filePath(QStringLiteral("auth.log")));
        // No auth.log, as when no login was tried, gives an empty list.
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QProcess m_proc;
    QTemporaryDir m_out;
    QString m_host;
    int m_port = 0;
};

// A value that is not an array gives an empty list; elements that are not strings become empty
// strings.
inline QStringList stringList(const QJsonValue &v)
{
    QStringList out;
    for (const QJsonValue &x : v.toArray()) out << x.toString();
    return out;
}

} // namespace smtptest
