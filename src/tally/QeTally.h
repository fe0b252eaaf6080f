#pragma once
// The program's client of a Tally server: it posts XML requests to Tally's HTTP port, judges
// Tally's replies, creates the masters that documents name, and sends invoices and accounting
// vouchers. One object remembers what its last connection learnt: Tally's ping text, the name
// of the company open in Tally and whether the default masters were accepted.
//
// Every request is one synchronous HTTP POST with connect and total time-outs, a pace its reply
// must keep once begun and a cap on the reply's size, which the caller may watch and cancel
// while it waits; a reply is decoded once, exactly, and read as XML within the bounds of every
// Tally text (QeTallyXml). A request counts as accepted when Tally's reply is a successful one
// (status 200 to 299) that reads as well-formed XML within those bounds and whose ERRORS
// elements say 0 (QeTallyReply::ReadImportResult). Any other status is no answer of Tally's and
// ends the run (see LostTally), whatever its status text or body holds; a successful reply that
// cannot be read is refused with the reason and ends it too (see WasRefused).

#include <QString>

#include <functional>

class QeTally {
public:
    QeTally();

    // Rebuilds the address from Host and Port, pings Tally, reads the open company and sends
    // the default masters. Returns IsConnected. Once Tally has answered the ping, a company list
    // or a masters reply that fails ends the connection unconnected.
    bool ConnectTally();
    // What the last ConnectTally has to tell, in one message: why it did not connect (nothing
    // answers, a failed status, a reply that did not finish in time, came too slowly or broke
    // off, a reply that is not Tally's answer to a ping, the default masters not accepted) or
    // that no company is open in Tally; empty after a connection to an open company, and where
    // the address could not be used ("Can Not Connect Tally" was shown). A cancel is told by
    // WasCancelled, a reply refused for its size, its shape or as unreadable by RefusalText.
    QString ConnectMessage() const { return m_connectMessage; }
    // Sends one invoice (types 6 to 9) by its VoucherID, after its stock items and party
    // ledger; True when Tally accepted the voucher.
    bool TransferInvoiceToTally(int VID);
    // Sends one accounting voucher by its TransID, after the ledgers of its lines; True when
    // Tally accepted the voucher.
    bool TransferVoucherToTally(int TID);

    bool IsConnected() const { return m_isConnected; }
    QString HTTPAddress() const { return m_httpAddress; }
    QString HTTPAddressPingMsg() const { return m_pingMsg; }
    QString ActiveComp() const { return m_activeComp; }
    // Host and port take effect at the next ConnectTally. A host that is an IPv6 address is
    // written in brackets in the address.
    QString Host() const { return m_host; }
    void setHost(const QString &host) { m_host = host; }
    int Port() const { return m_port; }
    void setPort(int port) { m_port = port; }

    // Seconds allowed to reach Tally and for a whole request, and the stretch in which a reply,
    // once begun, that comes slower than kSlowBytesPerSecond (a silence included) is given up:
    // Tally sends an answer in one piece once it has one, so a reply that stalls that long is no
    // answer from a working Tally. Before its first byte Tally may be working out a large
    // request: that wait has the whole total time-out.
    static constexpr int kSlowSeconds = 15;
    static constexpr int kSlowBytesPerSecond = 1024;
    void setTimeouts(int connectSeconds, int totalSeconds, int slowSeconds = kSlowSeconds);
    int ConnectTimeout() const { return m_connectTimeout; }
    int TotalTimeout() const { return m_totalTimeout; }
    int SlowTimeout() const { return m_slowTimeout; }

    // The largest reply read: 64 MB. Tally answers the requests sent here in a few kilobytes
    // (an import result, a ping, the list of open companies); 64 MB is thousands of times
    // that, so a larger reply is no Tally answer, and reading it would only fill the memory.
    static constexpr qint64 kReplyLimit = 64 * 1024 * 1024;
    void setReplyLimit(qint64 bytes);
    qint64 ReplyLimit() const { return m_replyLimit; }

    // Called about every 50 ms while a request waits for Tally or its reply is read (a window
    // runs its events and its Cancel there); false cancels the request at once. Once cancelled,
    // every later request of this object returns at once without going out, until
    // ClearCancelled(): a run that the user stopped sends nothing more, and what it was sending
    // counts as not accepted.
    void setKeepWaiting(std::function<bool()> keepWaiting) { m_keepWaiting = std::move(keepWaiting); }
    bool WasCancelled() const { return m_cancelled; }
    // A reply refused for its size or its shape (larger than the reply limit, a header larger
    // than the HTTP client takes, past a bound of QeTallyXml), or because it cannot be read
    // (bytes that are no exact text in their encoding, or a declared encoding that is not read,
    // see QeTallyXml::Decode; not well-formed XML, no ERRORS element in an import's answer or one
    // holding an element, a company list without a company's name or with an element inside it)
    // ends the run like a cancel: nothing more goes out until ClearCancelled(). Its message names
    // the limit or the reason (with the line of an XML fault); the client shows it at once, or,
    // while a caller watches (setKeepWaiting), leaves it to that caller to show once its waiting
    // has ended, in place of its own.
    bool WasRefused() const { return !m_refusal.isEmpty(); }
    QString RefusalText() const { return m_refusal; }
    // A request that got no answer of Tally's means that Tally is lost to the run: no reply at
    // all (nothing answers at the address, the reply broke off, did not finish within the total
    // time-out, or came too slowly once it had begun), or a reply whose status is not a success
    // (200 to 299), which says nothing of what was sent. It ends the run like a cancel, and
    // nothing more goes out until ClearCancelled(). Its message is the one ConnectTally would
    // give for it, naming the status or the reason; the client shows none of its own (a
    // document being built says nothing of its masters), so that the caller says it once. A
    // successful reply whose ERRORS are not 0 is Tally's own refusal and loses nothing.
    bool LostTally() const { return !m_lost.isEmpty(); }
    QString LostText() const { return m_lost; }
    // Ends a cancel, a refusal and a lost Tally alike.
    void ClearCancelled()
    {
        m_cancelled = false;
        m_refusal.clear();
        m_lost.clear();
    }

    // ---- the requests the transfers are made of ----
    // Posts the text as it stands; Tally's reply, "Error Occurred : " + status + " - " +
    // status text for an HTTP error status, or the empty text when no reply came. Shows "Can
    // Not Connect Tally" only when the address cannot be used at all; a successful reply that
    // is refused (see WasRefused: larger than the reply limit, bytes that are no exact text)
    // gives the empty text. A status other than a success ends the run (see LostTally).
    QString PostXMLToTally(const QString &request);
    // The reply body alone: it reads as well-formed XML within the bounds, and its ERRORS
    // elements say 0. Whether a request was accepted also takes its status (the requests below).
    static bool IsTallyReplyOK(const QString &reply);
    // One LEDGER master; both texts go in as given (callers escape them).
    bool CreateLedgerInTally(const QString &ledgerName, const QString &parentGroupName);
    // The product's unit or units and its STOCKITEM master in one request; False without
    // sending anything when the product does not exist.
    bool CreateStockItemInTally(int productId);
    // The voucher types, ledgers and groups the documents use, in one request.
    bool CreateDefaultMasters();

    // The default host: the loopback name of the local computer.
    static QString LocalHostName();

private:
    struct Reply {
        QString text;           // as PostXMLToTally gives it
        bool success = false;   // a reply with a status from 200 to 299
        QString problem;        // without success: what happened, in the connection's words
                                // (the lost Tally's message); empty after a cancel, a refusal
                                // or an unusable address
    };
    Reply Exchange(const QString &request);
    // Posts the request; true when Tally's successful reply reads and its ERRORS say 0. When
    // not, m_lastProblem says why no such reply came, or m_tallyRefused is set and m_lastErrors
    // holds the ERRORS value Tally refused it with.
    bool Accepted(const QString &request);
    bool Stopped() const { return m_cancelled || WasRefused() || LostTally(); }
    void Refuse(const QString &message);
    // Refuses a reply that is not well-formed XML (the reader's reason and line) or that lacks
    // what Tally's answer holds (line 0).
    void RefuseUnreadable(const QString &reason, qint64 line);
    void BuildHTTPAddress();
    bool PingTally();
    QString GetActiveCompany();
    // The last company named in a "List of Companies" reply; a reply that cannot be read is
    // refused.
    QString ParseCompanyList(const QString &reply);
    QString GetInvoiceXML(int VID);
    QString GetVoucherXML(int TID);

    QString m_activeComp;
    int m_port = 9000;
    QString m_host;
    QString m_httpAddress;
    QString m_pingMsg;
    bool m_isConnected = false;
    int m_connectTimeout = 10;
    int m_totalTimeout = 120;
    int m_slowTimeout = kSlowSeconds;
    qint64 m_replyLimit = kReplyLimit;
    std::function<bool()> m_keepWaiting;
    bool m_cancelled = false;
    QString m_refusal;
    QString m_lost;
    QString m_connectMessage;
    QString m_lastProblem;
    bool m_tallyRefused = false;
    QString m_lastErrors;
};
