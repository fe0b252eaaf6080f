#include "platform/HttpClient.h"

#include <QStringDecoder>
#include <QUrl>

#include <curl/curl.h>

#include <mutex>

namespace http {

namespace {
size_t collect(char *data, size_t size, size_t n, void *user)
{
    static_cast<QByteArray *>(user)->append(data, qsizetype(size * n));
    return size * n;
}

// Keeps the reason phrase of the last status line ("HTTP/1.1 404 Not Found": "Not Found"); an
// interim reply (100 Continue) is followed by the final one, which wins.
size_t statusLine(char *data, size_t size, size_t n, void *user)
{
    const QByteArray line = QByteArray(data, qsizetype(size * n)).trimmed();
    if (line.startsWith("HTTP/")) {
        const qsizetype codeStart = line.indexOf(' ');
        const qsizetype reasonStart = codeStart < 0 ? -1 : line.indexOf(' ', codeStart + 1);
        const QByteArray reason = reasonStart < 0 ? QByteArray() : line.mid(reasonStart + 1).trimmed();
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString text = utf8(reason);
        // A phrase that is not UTF-8 is taken byte for byte, as HTTP once defined it.
        if (utf8.hasError()) { text = QString::fromLatin1(reason); }
        *static_cast<QString *>(user) = text;
    }
    return size * n;
}
} // namespace

Result Post(const QString &url, const QByteArray &body, const QString &contentType,
            int connectTimeoutSeconds, int totalTimeoutSeconds)
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    Result r;
    CURL *curl = curl_easy_init();
    if (!curl) {
        r.error = QStringLiteral("Cannot start the HTTP client");
        return r;
    }
    const QByteArray u = url.toUtf8();
    const QByteArray ct = QByteArrayLiteral("Content-Type: ") + contentType.toUtf8();
    curl_slist *headers = nullptr;
    headers = curl_slist_append(headers, ct.constData());
    headers = curl_slist_append(headers, "Expect:");
    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, u.constData());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(connectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(totalTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &r.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, statusLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &r.statusText);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    const CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK) {
        r.ok = true;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    } else {
        r.error = QString::fromUtf8(errbuf[0] ? errbuf : curl_easy_strerror(rc));
        r.body.clear();
        r.statusText.clear();
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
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
