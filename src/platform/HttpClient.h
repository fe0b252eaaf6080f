#pragma once
// HTTP requests over libcurl: time-outs always set, certificates checked.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace http {

struct Result {
    bool ok = false;          // a reply arrived (any HTTP status)
    long status = 0;
    QString statusText;       // the reason phrase of the reply's status line, as the server sent it
    QByteArray body;
    QString error;            // why no reply arrived
};

// POSTs body with the content type; blocks until the reply or a time-out.
Result Post(const QString &url, const QByteArray &body, const QString &contentType,
            int connectTimeoutSeconds = 10, int totalTimeoutSeconds = 60);

// "a=1&b=x%20y": every name and value percent-encoded.
QByteArray FormEncode(const QList<QPair<QString, QString>> &fields);

} // namespace http
