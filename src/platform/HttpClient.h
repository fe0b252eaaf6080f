#pragma once
// HTTP requests over libcurl: time-outs always set, certificates checked, the reply's size
// capped. A caller may ask for another cap, for a pace the reply must keep once it has begun, and
// watch a running request, ending it at once (a Cancel button).

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace http {

struct Result {
    bool ok = false;          // a reply arrived (any HTTP status)
    long status = 0;
    QString statusText;       // the reason phrase of the reply's final status line, as a message
                              // may show it (QeText::PeerText: control characters as spaces,
                              // cut to a sane length); a phrase not in UTF-8 is read in
                              // windows-1252, and empty when it holds a byte that code page
                              // leaves unassigned
    QString statusFault;      // why the reason phrase is no text (QeText::FromWindows1252);
                              // empty when it is
    QByteArray body;
    QString error;            // why no reply arrived
    // Of the requests that got no reply (ok false, neither too large nor cancelled):
    bool noServer = false;    // nothing answered at the address: the connection was refused, the
                              // host is unknown, or no connection came within the connect time-out
    bool timedOut = false;    // a connection was made, but the whole reply did not come within the
                              // total time-out
    bool tooSlow = false;     // the reply began, but then came slower than the pace asked
                              // (Options::slowSeconds), a silence included
    bool tooLarge = false;    // the reply passed Options::maxReplyBytes; nothing of it is kept
    bool headerTooLarge = false;   // the reply's header passed what libcurl takes (see below)
    bool cancelled = false;   // Options::keepWaiting said stop
};

// The header libcurl takes of a reply: no line longer than 100 KB (a longer one it reports as
// "Out of memory"), 300 KB in all.
inline constexpr qint64 kMaxHeaderLineBytes = 100 * 1024;
inline constexpr qint64 kMaxHeaderBytes = 300 * 1024;

// The cap of every request whose caller asks for no other: 64 MB, thousands of times what the
// program's peers answer.
inline constexpr qint64 kDefaultMaxReplyBytes = 64 * 1024 * 1024;

struct Options {
    int connectTimeoutSeconds = 10;
    int totalTimeoutSeconds = 60;
    // A reply body longer than this ends the request as soon as that is known (its announced
    // length, or the bytes received). Every request has a cap: 0 or less is the default.
    qint64 maxReplyBytes = kDefaultMaxReplyBytes;
    // A reply that, once begun, brings fewer than slowBytesPerSecond × slowSeconds bytes in the
    // last slowSeconds is given up (Result::tooSlow). The pace counts from the reply's final
    // status line: a peer that works on the request before it answers is waited for up to the
    // total time-out, also when it says so first with an interim reply (100 Continue, 102
    // Processing). 0 seconds: no pace is asked, only the total time-out holds.
    int slowSeconds = 0;
    int slowBytesPerSecond = 1024;
    // Called about every 50 ms while the request runs, on the caller's thread (a window lets
    // its events run here); false ends the request at once as cancelled.
    std::function<bool()> keepWaiting;
};

// POSTs body with the content type; blocks until the reply, a time-out, the cap or a cancel.
Result Post(const QString &url, const QByteArray &body, const QString &contentType, const Options &options);
// With the default cap and nobody watching.
Result Post(const QString &url, const QByteArray &body, const QString &contentType,
            int connectTimeoutSeconds = 10, int totalTimeoutSeconds = 60);

// "a=1&b=x%20y": every name and value percent-encoded.
QByteArray FormEncode(const QList<QPair<QString, QString>> &fields);

} // namespace http
