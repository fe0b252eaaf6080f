#include "platform/HttpClient.h"

#include "platform/QeText.h"

#include <QElapsedTimer>
#include <QStringDecoder>
#include <QUrl>

#include <curl/curl.h>

#include <cstdio>
#include <deque>
#include <mutex>

namespace http {

namespace {
struct Sink {
    QByteArray *body;
    qint64 cap;
    qint64 *received;   // the reply's bytes so far, header lines included
    bool overCap = false;
};

// Keeps the body up to the cap; a byte more ends the transfer (libcurl takes a short count as
// a write error).
size_t collect(char *data, size_t size, size_t n, void *user)
{
    auto *sink = static_cast<Sink *>(user);
    const size_t bytes = size * n;
    if (sink->body->size() + qint64(bytes) > sink->cap) {
        sink->overCap = true;
        return 0;
    }
    sink->body->append(data, qsizetype(bytes));
    *sink->received += qint64(bytes);
    return bytes;
}

struct Header {
    QString *statusText;
    QString *statusFault;
    qint64 *received;    // as Sink's, from the final status line on
    bool done = false;   // the blank line that ends the header of the last status line has come
    bool interim = false;   // the lines of an interim reply (1xx) are coming
};

// Keeps the reason phrase of the last status line ("HTTP/1.1 404 Not Found": "Not Found"). An
// interim reply (100 Continue, 102 Processing) says only that the peer is still working: the
// final one follows and wins, and the reply begins with it, so the interim reply's lines are
// not counted as received (the pace counts from the final status line on).
size_t statusLine(char *data, size_t size, size_t n, void *user)
{
    auto *header = static_cast<Header *>(user);
    const QByteArray line = QByteArray(data, qsizetype(size * n)).trimmed();
    header->done = line.isEmpty();
    if (line.startsWith("HTTP/")) {
        const qsizetype codeStart = line.indexOf(' ');
        const qsizetype reasonStart = codeStart < 0 ? -1 : line.indexOf(' ', codeStart + 1);
        const QByteArray code = codeStart < 0 ? QByteArray() : line.mid(codeStart + 1, reasonStart < 0 ? -1 : reasonStart - codeStart - 1);
        header->interim = code.size() == 3 && code.startsWith('1');
        const QByteArray reason = reasonStart < 0 ? QByteArray() : line.mid(reasonStart + 1).trimmed();
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString text = utf8(reason);
        header->statusFault->clear();
        // A phrase that is not UTF-8 is in the code page a Windows peer writes: windows-1252,
        // whose letters at 0x80-0x9F ("€") Latin-1 would make control characters. A byte it
        // leaves unassigned makes the phrase no text.
        if (utf8.hasError()) { text = QeText::FromWindows1252(reason, *header->statusFault); }
        // The phrase is the peer's: it reaches the program as a message may show it.
        *header->statusText = QeText::PeerText(text);
    }
    if (!header->interim) { *header->received += qint64(size * n); }
    // The blank line ends an interim reply's header; what follows is another status line.
    if (line.isEmpty()) { header->interim = false; }
    return size * n;
}

// The pace a reply keeps once it has begun: too slow when the last `seconds` brought fewer than
// bytesPerSecond × seconds of it. The wait before its final status line is not counted, interim
// replies included (libcurl's own low-speed limit counts it too, so a peer that works on a large
// request before it answers would be given up). Looked at each time the transfer gives control
// back, which it does at least once a second.
class Pace {
public:
    Pace(int seconds, int bytesPerSecond)
        : m_windowMs(qint64(seconds) * 1000), m_bytesPerWindow(qint64(qMax(1, bytesPerSecond)) * seconds)
    {
    }

    bool tooSlow(qint64 received)
    {
        if (m_windowMs <= 0 || received == 0) { return false; }
        if (!m_begun.isValid()) {
            m_begun.start();
            // The reply's start: nothing of it before this.
            m_samples.push_back({0, 0});
        }
        const qint64 now = m_begun.elapsed();
        // A sample a tenth of a second at most: the window is judged to that, whatever the
        // number of pieces the reply comes in.
        if (now - m_samples.back().at >= 100) { m_samples.push_back({now, received}); }
        if (now < m_windowMs) { return false; }
        // What had come by the window's start: the latest sample at or before it.
        while (m_samples.size() > 1 && m_samples[1].at <= now - m_windowMs) { m_samples.pop_front(); }
        return received - m_samples.front().bytes < m_bytesPerWindow;
    }

private:
    struct Sample {
        qint64 at;      // ms since the reply began
        qint64 bytes;   // received by then
    };
    qint64 m_windowMs;
    qint64 m_bytesPerWindow;
    QElapsedTimer m_begun;
    std::deque<Sample> m_samples;
};
} // namespace

Result Post(const QString &url, const QByteArray &body, const QString &contentType,
            int connectTimeoutSeconds, int totalTimeoutSeconds)
{
    Options options;
    options.connectTimeoutSeconds = connectTimeoutSeconds;
    options.totalTimeoutSeconds = totalTimeoutSeconds;
    return Post(url, body, contentType, options);
}

// The transfer runs on a multi handle so that the caller gets control back every few
// milliseconds, whatever the server does; ending the request is dropping the handle.
Result Post(const QString &url, const QByteArray &body, const QString &contentType, const Options &options)
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    Result r;
    CURL *curl = curl_easy_init();
    CURLM *multi = curl ? curl_multi_init() : nullptr;
    if (!multi) {
        if (curl) { curl_easy_cleanup(curl); }
        r.error = QStringLiteral("Cannot start the HTTP client");
        return r;
    }
    const QByteArray u = url.toUtf8();
    const QByteArray ct = QByteArrayLiteral("Content-Type: ") + contentType.toUtf8();
    curl_slist *headers = nullptr;
    headers = curl_slist_append(headers, ct.constData());
    headers = curl_slist_append(headers, "Expect:");
    char errbuf[CURL_ERROR_SIZE] = {0};
    qint64 received = 0;
    Sink sink{&r.body, options.maxReplyBytes > 0 ? options.maxReplyBytes : kDefaultMaxReplyBytes, &received};
    Header header{&r.statusText, &r.statusFault, &received};
    Pace pace(qMax(0, options.slowSeconds), options.slowBytesPerSecond);
    curl_easy_setopt(curl, CURLOPT_URL, u.constData());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(options.connectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(options.totalTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, statusLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &header);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    // An announced length over the cap ends the request before any of the body comes.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(sink.cap));
    curl_multi_add_handle(multi, curl);

    CURLcode rc = CURLE_OK;
    bool done = false;
    QElapsedTimer sinceAsked;
    while (!done) {
        int running = 0;
        const CURLMcode mc = curl_multi_perform(multi, &running);
        if (mc != CURLM_OK) {
            rc = CURLE_FAILED_INIT;
            snprintf(errbuf, sizeof errbuf, "%s", curl_multi_strerror(mc));
            break;
        }
        int queued = 0;
        while (CURLMsg *msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg == CURLMSG_DONE) {
                rc = msg->data.result;
                done = true;
            }
        }
        if (done) { break; }
        if (pace.tooSlow(received)) {
            r.tooSlow = true;
            break;
        }
        if (running == 0) {
            // Nothing runs and nothing was reported: no reply will come.
            rc = CURLE_RECV_ERROR;
            break;
        }
        // Asked about every 50 ms, not at every piece of a reply that streams in: a window's
        // events would otherwise set the pace of the transfer.
        if (options.keepWaiting && (!sinceAsked.isValid() || sinceAsked.elapsed() >= 50)) {
            if (!options.keepWaiting()) {
                r.cancelled = true;
                break;
            }
            sinceAsked.start();
        }
        curl_multi_poll(multi, nullptr, 0, options.keepWaiting ? 50 : 1000, nullptr);
    }

    if (r.cancelled) {
        r.error = QStringLiteral("The request was cancelled");
    } else if (r.tooSlow) {
        r.error = QStringLiteral("The reply came slower than %1 bytes a second for %2 seconds")
                      .arg(options.slowBytesPerSecond)
                      .arg(options.slowSeconds);
    } else if (sink.overCap || rc == CURLE_FILESIZE_EXCEEDED) {
        r.tooLarge = true;
        r.error = QStringLiteral("The reply was larger than %1 bytes").arg(sink.cap);
    } else if (rc == CURLE_OK) {
        r.ok = true;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    } else {
        // The client's words may repeat the server's: cut as any text from a peer.
        r.error = QeText::PeerText(QString::fromUtf8(errbuf[0] ? errbuf : curl_easy_strerror(rc)));
        // A time-out before any connection was made is a server that is not there, as is a
        // refused connection; one after it is a reply that did not finish.
        long connects = 0;
        curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &connects);
        if (rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST) {
            r.noServer = true;
        } else if (rc == CURLE_OPERATION_TIMEDOUT) {
            (connects == 0 ? r.noServer : r.timedOut) = true;
        } else if (!header.done && (rc == CURLE_OUT_OF_MEMORY || rc == CURLE_RECV_ERROR)) {
            // While the header comes, libcurl refuses a line over its limit as "Out of memory" and a
            // header over its limit in all as a receive error.
            long headerBytes = 0;
            curl_easy_getinfo(curl, CURLINFO_HEADER_SIZE, &headerBytes);
            if (rc == CURLE_OUT_OF_MEMORY || headerBytes > kMaxHeaderBytes) {
                r.headerTooLarge = true;
                r.error = QStringLiteral("The reply's header was larger than %1 KB in a line or %2 KB in all")
                              .arg(kMaxHeaderLineBytes / 1024)
                              .arg(kMaxHeaderBytes / 1024);
            }
        }
    }
    if (!r.ok) {
        r.body.clear();
        r.statusText.clear();
        r.statusFault.clear();
    }
    curl_multi_remove_handle(multi, curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    curl_multi_cleanup(multi);
    return r;
}

QByteArray FormEncode(const QList<QPair<QString, QString>> &fields)
{
    QByteArray out;
    for (const auto &f : fields) {
        if (!out.isEmpty()) { out += '&'; }
        out += QUrl::toPercentEncoding(f.first) + '=' + QUrl::toPercentEncoding(f.second);
    }
    return out;
}

} // namespace http
