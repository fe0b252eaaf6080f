/*
 * Sends one mail over SMTP with libcurl. SendMail checks the settings, collects the recipients,
 * reads the body and checks every attachment. It then sets up one easy handle with TLS required,
 * certificate checks, time-outs, login, envelope, headers and a MIME body, performs it, and turns
 * libcurl's result into LastError. Helpers in the unnamed namespace strip control characters from
 * header text, encode non-ASCII text as RFC 2047 words and pull bare addresses out of recipient
 * entries. The trusted CA file is one process-wide value behind a mutex, shared by all objects.
 */
#include "print/QeSendMail.h"

#include "core/basQeGlobal.h"
#include "platform/QeText.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QUuid>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace {

// Guards g_caFile, which every QeSendMail object and thread shares. SetTrustedCAFile and
// TrustedCAFile each hold it for a single write or read.
std::mutex g_caMutex;
QString g_caFile;

void initCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A header value keeps no line break or other control character: nothing can add a header.
QString headerSafe(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // A tab becomes a space, and CR, LF, other codes below 0x20 and DEL are dropped, so Hi CR
        // LF Bcc: x becomes HiBcc: x on one line.
        if (c == QLatin1Char('\t')) out += QLatin1Char(' ');
        else if (c.unicode() >= 0x20 && c.unicode() != 0x7f) out += c;
    }
    return out.trimmed();
}

bool isPlainAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) return false;
    return true;
}

// RFC 2047 encoded words for a text that is not plain ASCII (a subject or a display name).
QString encodeWords(const QString &text)
{
    if (isPlainAscii(text)) return text;
    QStringList words;
    QString piece;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString ch(text[i]);
        if (text[i].isHighSurrogate() && i + 1 < text.size()) ch += text[++i];
        // A word carries at most 45 UTF-8 bytes. Base64 makes that 60 characters, and the 12 of
        // =?UTF-8?B? and ?= bring it to 72, under RFC 2047's 75. Only whole characters are added,
        // with a surrogate pair joined first, so no character is split between words.
        if ((piece + ch).toUtf8().size() > 45) {
            words << QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(piece.toUtf8().toBase64()) + QStringLiteral("?=");
            piece.clear();
        }
        piece += ch;
    }
    if (!piece.isEmpty())
        words << QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(piece.toUtf8().toBase64()) + QStringLiteral("?=");
    return words.join(QStringLiteral(" "));
}

// The bare addresses of one recipient entry: "a@x.in, Name <b@y.in>; c@z.in".
QStringList addressesOf(const QString &entry)
{
    QStringList out;
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    for (QString part : entry.split(separators)) {
        part = headerSafe(part);
        const qsizetype lt = part.lastIndexOf(QLatin1Char('<'));
        const qsizetype gt = part.lastIndexOf(QLatin1Char('>'));
        if (lt >= 0 && gt > lt) part = part.mid(lt + 1, gt - lt - 1).trimmed();
        part.remove(QLatin1Char('<'));
        part.remove(QLatin1Char('>'));
        part.remove(QLatin1Char(' '));
        if (!part.isEmpty()) out << part;
    }
    return out;
}

QString dateHeader()
{
    const QDateTime now = QDateTime::currentDateTime();
    // The offset is in minutes from UTC and is written as ±HHMM, so +330 gives +0530 and -300
    // gives -0500. The C locale keeps day and month names in English whatever the user's locale.
    const int offset = now.offsetFromUtc() / 60;
    const int a = offset < 0 ? -offset : offset;
    return QLocale::c().toString(now, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")) +
           QStringLiteral(" %1%2%3")
               .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
               .arg(a / 60, 2, 10, QLatin1Char('0'))
               .arg(a % 60, 2, 10, QLatin1Char('0'));
}

QString fileNameSafe(const QString &name)
{
    QString out;
    for (const QChar c : name) {
        // Drops control characters, quotes, backslashes and slashes, so the name carries no path
        // and no quote.
        if (c.unicode() < 0x20 || c == QLatin1Char('"') || c == QLatin1Char('\\') || c == QLatin1Char('/')) continue;
        out += c;
    }
    return out;
}

// Owns the easy handle together with the lists and MIME tree tied to it, and frees whichever of
// them exist however SendMail returns. curl_easy_init can give null, which SendMail checks.
struct CurlEasy {
    CURL *curl = curl_easy_init();
    curl_mime *mime = nullptr;
    curl_slist *rcpt = nullptr;
    curl_slist *headers = nullptr;
    ~CurlEasy()
    {
        if (mime) curl_mime_free(mime);
        if (rcpt) curl_slist_free_all(rcpt);
        if (headers) curl_slist_free_all(headers);
        if (curl) curl_easy_cleanup(curl);
    }
};

} // namespace

QeSendMail::QeSendMail() : m_connectionTimeOut(30), m_sendMethod(2), m_authenticate(1) {}

QString QeSendMail::NotRespondingText()
{
    return QStringLiteral("Server Is Not Responding.Plz Chk Internet Connetion");
}

void QeSendMail::SetTrustedCAFile(const QString &path)
{
    std::lock_guard<std::mutex> lock(g_caMutex);
    g_caFile = path;
}

QString QeSendMail::TrustedCAFile()
{
    std::lock_guard<std::mutex> lock(g_caMutex);
    return g_caFile;
}

QString QeSendMail::ServerUrl(const QString &server, int port)
{
    const QString host = server.trimmed();
    // A blank host, or a port outside 1..65535, gives an empty URL.
    if (host.isEmpty() || port < 1 || port > 65535) return QString();
    static const QRegularExpression hostName(
        QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9-]{0,62})(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,62}))*\\.?$"));
    static const QRegularExpression ipv6(QStringLiteral("^\\[?([0-9A-Fa-f:.]*:[0-9A-Fa-f:.]*)\\]?$"));
    QString urlHost;
    if (hostName.match(host).hasMatch()) {
        urlHost = host;
    } else if (const auto m = ipv6.match(host); m.hasMatch()) {
        urlHost = QLatin1Char('[') + m.captured(1) + QLatin1Char(']');
    } else {
        return QString();
    }
    return (port == 465 ? QStringLiteral("smtps://") : QStringLiteral("smtp://")) + urlHost + QLatin1Char(':') +
           QString::number(port);
}

QStringList QeSendMail::AttachmentNames(const QString &attachmentNameText) const
{
    QString lead = m_attachmentLeadStr.isEmpty() ? QStringLiteral("Attachment") : m_attachmentLeadStr;
    if (!attachmentNameText.isEmpty())
        lead = QStringLiteral("vastrel_") + basQeGlobal::GetCleanText(attachmentNameText, 0, true, false);
    if (m_useDateInAttName) lead += QLocale::c().toString(QDate::currentDate(), QStringLiteral("Myyd"));
    lead += QLatin1Char('_');
    QStringList names;
    int i = 0;
    // Uses the same split and empty-entry skip as SendMail, so name i belongs to file i and the
    // numbering counts only real entries.
    for (const QString &raw : m_attachmentFileName.split(QLatin1Char(','))) {
        const QString entry = raw.trimmed();
        if (entry.isEmpty()) continue;
        // The extension is the last four characters, with a dot added when missing: a.pdf gives
        // .pdf, b.xlsx gives .xlsx and c.gz gives .c.gz.
        QString ext = entry.right(4);
        if (!ext.startsWith(QLatin1Char('.'))) ext.prepend(QLatin1Char('.'));
        names << fileNameSafe(lead + QString::number(++i) + ext);
    }
    return names;
}

bool QeSendMail::SendMail(const QString &attachmentNameText)
{
    // No recipients: nothing happens at all.
    if (!m_hasSendTo || m_sendTo.isEmpty()) return false;

    // Defaults that stay in the properties.
    if (m_smtpPort == 0) m_smtpPort = 465;
    if (m_subject.isEmpty()) m_subject = QStringLiteral("Mail From Dovivo");

    auto fail = [this](const QString &why) {
        m_lastError = why;
        return false;
    };

    // No built-in public server: a missing setting is the user's to fix.
    if (m_smtpServer.trimmed().isEmpty())
        return fail(QStringLiteral("No SMTP server is set. Enter it in the Company or User account."));
    const QString url = ServerUrl(m_smtpServer, m_smtpPort);
    if (url.isEmpty())
        return fail(QStringLiteral("The SMTP server or port is not valid: ") + headerSafe(m_smtpServer) +
                    QStringLiteral(":") + QString::number(m_smtpPort));

    // Recipients: the first entry is To, the others blind copies; CC entries visible copies.
    const QStringList to = addressesOf(m_sendTo.first());
    QStringList bcc;
    for (qsizetype i = 1; i < m_sendTo.size(); ++i) bcc << addressesOf(m_sendTo[i]);
    QStringList cc;
    for (const QString &e : m_cc) cc << addressesOf(e);
    // A mail that has only blind or visible copies still goes out, with no To header.
    if (to.isEmpty() && bcc.isEmpty() && cc.isEmpty()) return fail(QStringLiteral("No recipient address was given."));

    // Body.
    QString html = m_htmlBodyText;
    if (!m_htmlFileName.isEmpty()) {
        // When set, the file's bytes, read as UTF-8, replace HTMLBodyText entirely. An unreadable
        // file stops the send before any connection is made.
        QFile f(m_htmlFileName);
        if (!f.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("The mail body file could not be read: ") + m_htmlFileName);
        html = QString::fromUtf8(f.readAll());
    }

    // Attachments: every file must be there before anything is sent.
    QStringList files;
    // Checked before connecting, so a missing file costs no server contact. libcurl reads the
    // files again while sending, which is why a read error can still come back from
    // curl_easy_perform.
    for (const QString &raw : m_attachmentFileName.split(QLatin1Char(','))) {
        const QString entry = raw.trimmed();
        if (entry.isEmpty()) continue;
        const QFileInfo fi(entry);
        if (!fi.isFile() || !fi.isReadable())
            return fail(QStringLiteral("The attachment could not be read: ") + entry);
        files << entry;
    }
    const QStringList names = AttachmentNames(attachmentNameText);

    initCurl();
    CurlEasy c;
    if (!c.curl) return fail(QStringLiteral("The mail client could not be started."));
    // libcurl writes its detailed message here on failure. The buffer is zero-filled so that an
    // unused one can be recognised at the end.
    char errbuf[CURL_ERROR_SIZE] = {0};

    const QByteArray urlBytes = url.toUtf8();
    const QByteArray user = m_senderMailID.toUtf8();
    const QByteArray password = m_senderMailPassword.toUtf8();
    const QString fromAddress = addressesOf(m_senderMailID).value(0);
    const QByteArray mailFrom = ('<' + fromAddress + '>').toUtf8();
    const QByteArray caFile = QFile::encodeName(TrustedCAFile());

    curl_easy_setopt(c.curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(c.curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c.curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(c.curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c.curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) curl_easy_setopt(c.curl, CURLOPT_CAINFO, caFile.constData());
    // Time-outs of zero or less fall back to 30 s to connect and 300 s in all. The same connect
    // limit also bounds each wait for a server reply.
    const long connectSeconds = m_connectionTimeOut > 0 ? m_connectionTimeOut : 30;
    const long totalSeconds = m_totalTimeOut > 0 ? m_totalTimeOut : 300;
    curl_easy_setopt(c.curl, CURLOPT_CONNECTTIMEOUT, connectSeconds);
    curl_easy_setopt(c.curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, connectSeconds);
    curl_easy_setopt(c.curl, CURLOPT_TIMEOUT, totalSeconds);
    curl_easy_setopt(c.curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c.curl, CURLOPT_ERRORBUFFER, errbuf);
    // 0 sends no login at all, and 2 adds AUTH=NTLM to the login options.
    if (m_authenticate != 0) {
        curl_easy_setopt(c.curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c.curl, CURLOPT_PASSWORD, password.constData());
        if (m_authenticate == 2) curl_easy_setopt(c.curl, CURLOPT_LOGIN_OPTIONS, "AUTH=NTLM");
    }
    curl_easy_setopt(c.curl, CURLOPT_MAIL_FROM, mailFrom.constData());
    QStringList envelope;
    for (const QString &a : to + cc + bcc)
        if (!envelope.contains(a, Qt::CaseInsensitive)) envelope << a;
    for (const QString &a : envelope) c.rcpt = curl_slist_append(c.rcpt, ('<' + a + '>').toUtf8().constData());
    curl_easy_setopt(c.curl, CURLOPT_MAIL_RCPT, c.rcpt);

    // Headers: blind copies have none.
    QString from = headerSafe(fromAddress);
    // Quotes are removed from the name so it cannot close the quoted form early. A non-ASCII name
    // is sent as encoded words instead.
    if (!m_senderName.isEmpty()) {
        QString name = headerSafe(m_senderName);
        name.remove(QLatin1Char('"'));
        from = isPlainAscii(name) ? QLatin1Char('"') + name + QStringLiteral("\" <") + from + QLatin1Char('>')
                                  : encodeWords(name) + QStringLiteral(" <") + from + QLatin1Char('>');
    }
    // The Message-ID domain keeps only the letters, digits, dots and hyphens found after the
    // sender's @. When none are left, a fixed local domain is used.
    QString domain = fromAddress.section(QLatin1Char('@'), 1);
    domain.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9.-]")));
    if (domain.isEmpty()) domain = QStringLiteral("ornivex.local");
    QStringList headerLines;
    headerLines << QStringLiteral("Date: ") + dateHeader();
    headerLines << QStringLiteral("From: ") + from;
    if (!to.isEmpty()) headerLines << QStringLiteral("To: ") + to.join(QStringLiteral(", "));
    if (!cc.isEmpty()) headerLines << QStringLiteral("Cc: ") + cc.join(QStringLiteral(", "));
    headerLines << QStringLiteral("Subject: ") + encodeWords(headerSafe(m_subject));
    headerLines << QStringLiteral("Message-ID: <") + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                       QLatin1Char('@') + domain + QLatin1Char('>');
    for (const QString &h : headerLines) c.headers = curl_slist_append(c.headers, h.toUtf8().constData());
    curl_easy_setopt(c.curl, CURLOPT_HTTPHEADER, c.headers);

    // The message: the HTML body, then each file.
    c.mime = curl_mime_init(c.curl);
    // The HTML body is the first part, quoted-printable so that long lines and non-ASCII text
    // travel as short 7-bit lines.
    const QByteArray htmlBytes = html.toUtf8();
    curl_mimepart *body = curl_mime_addpart(c.mime);
    curl_mime_data(body, htmlBytes.constData(), size_t(htmlBytes.size()));
    curl_mime_type(body, "text/html; charset=utf-8");
    curl_mime_encoder(body, "quoted-printable");
    const QMimeDatabase mimeTypes;
    for (qsizetype i = 0; i < files.size(); ++i) {
        curl_mimepart *part = curl_mime_addpart(c.mime);
        const QByteArray path = QFile::encodeName(files[i]);
        if (curl_mime_filedata(part, path.constData()) != CURLE_OK)
            return fail(QStringLiteral("The attachment could not be read: ") + files[i]);
        // The type comes from the file name's extension alone, with application/octet-stream when
        // it comes back empty.
        const QString type = mimeTypes.mimeTypeForFile(files[i], QMimeDatabase::MatchExtension).name();
        curl_mime_type(part, (type.isEmpty() ? QStringLiteral("application/octet-stream") : type).toUtf8().constData());
        curl_mime_filename(part, names.value(i).toUtf8().constData());
        curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(c.curl, CURLOPT_MIMEPOST, c.mime);

    const CURLcode rc = curl_easy_perform(c.curl);
    if (rc == CURLE_OK) {
        m_lastError.clear();
        return true;
    }
    // The client's words may repeat the server's reply: cut as any text from a peer.
    const QString detail = QeText::PeerText(QString::fromUtf8(errbuf[0] ? errbuf : curl_easy_strerror(rc)).trimmed());
    // Failures to reach or hear from the server all give NotRespondingText without detail. Every
    // other code adds, in parentheses, libcurl's message, or the generic text for the code when
    // the buffer stayed empty.
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
        return fail(NotRespondingText());
    case CURLE_LOGIN_DENIED:
        return fail(QStringLiteral("The SMTP server refused the user name or password (") + detail + QLatin1Char(')'));
    case CURLE_USE_SSL_FAILED:
        return fail(QStringLiteral("The SMTP server offers no secure connection (STARTTLS); nothing was sent (") +
                    detail + QLatin1Char(')'));
    case CURLE_PEER_FAILED_VERIFICATION:
        return fail(QStringLiteral("The SMTP server's certificate could not be verified (") + detail + QLatin1Char(')'));
    case CURLE_SSL_CONNECT_ERROR:
        return fail(QStringLiteral("A secure connection to the SMTP server could not be made (") + detail +
                    QLatin1Char(')'));
    case CURLE_READ_ERROR:
        return fail(QStringLiteral("An attachment could not be read while sending (") + detail + QLatin1Char(')'));
    default:
        return fail(QStringLiteral("The SMTP server did not take the mail (") + detail + QLatin1Char(')'));
    }
}
