#pragma once
// QeSendMail: sends one e-mail over SMTP with libcurl. The caller fills the properties, calls
// SendMail once and reads LastError when it returns false; an object serves one mail.
//
// The connection is always encrypted and the server's certificate always checked: port 465
// speaks TLS from the first byte (smtps), every other port must offer STARTTLS or nothing is
// sent (the password never travels in the clear). Connect and total time-outs are always set.
//
// The first entry of SendToMailIDs is the To address, further entries are blind copies; each
// entry may hold several addresses separated by ",". CCMailIDs are visible copies. The body is
// HTML (HTMLBodyText, or the HTML file htmlFileName), the files of AttachmentFileName (paths
// separated by ",") arrive named Attachment_1.pdf, Attachment_2.xls ... (see AttachmentNames).

#include <QString>
#include <QStringList>

class QeSendMail {
public:
    QeSendMail();

    // ---- properties ------------------------------------------------------------------------
    void setUseDateInAttNAme(bool on) { m_useDateInAttName = on; }
    void setAttachmentLeadStr(const QString &text) { m_attachmentLeadStr = text; }

    QString htmlFileName() const { return m_htmlFileName; }
    void sethtmlFileName(const QString &path) { m_htmlFileName = path; }
    QString SenderName() const { return m_senderName; }
    void setSenderName(const QString &name) { m_senderName = name; }
    QString LastError() const { return m_lastError; }
    void setLastError(const QString &text) { m_lastError = text; }
    QStringList SendToMailIDs() const { return m_sendTo; }
    void setSendToMailIDs(const QStringList &entries) { m_sendTo = entries; m_hasSendTo = true; }
    QString AttachmentFileName() const { return m_attachmentFileName; }
    void setAttachmentFileName(const QString &paths) { m_attachmentFileName = paths; }
    QString HTMLBodyText() const { return m_htmlBodyText; }
    void setHTMLBodyText(const QString &html) { m_htmlBodyText = html; }
    QString Subject() const { return m_subject; }
    void setSubject(const QString &subject) { m_subject = subject; }
    // Seconds allowed to reach the server and finish the greeting, TLS and login.
    int ConnectionTimeOut() const { return m_connectionTimeOut; }
    void setConnectionTimeOut(int seconds) { m_connectionTimeOut = seconds; }
    int SendMethod() const { return m_sendMethod; }
    void setSendMethod(int method) { m_sendMethod = method; }
    QString SenderMailPassword() const { return m_senderMailPassword; }
    void setSenderMailPassword(const QString &password) { m_senderMailPassword = password; }
    QString SenderMailID() const { return m_senderMailID; }
    void setSenderMailID(const QString &address) { m_senderMailID = address; }
    // 0 no login, 1 user name and password (always inside the encrypted connection), 2 NTLM.
    int Authenticate() const { return m_authenticate; }
    void setAuthenticate(int kind) { m_authenticate = kind; }
    // Kept for callers that set it: the connection is encrypted whatever it says.
    bool UseSSL() const { return m_useSSL; }
    void setUseSSL(bool on) { m_useSSL = on; }
    int SMTPPort() const { return m_smtpPort; }
    void setSMTPPort(int port) { m_smtpPort = port; }
    QString SMTPServer() const { return m_smtpServer; }
    void setSMTPServer(const QString &server) { m_smtpServer = server; }

    // Visible copies (a Cc header); each entry may hold several addresses separated by ",".
    QStringList CCMailIDs() const { return m_cc; }
    void setCCMailIDs(const QStringList &entries) { m_cc = entries; }
    // Seconds the whole exchange may take, the upload of the attachments included.
    int TotalTimeOut() const { return m_totalTimeOut; }
    void setTotalTimeOut(int seconds) { m_totalTimeOut = seconds; }

    // ---- sending ---------------------------------------------------------------------------
    // True when the server took the mail. False with LastError set on any failure; with no
    // recipient list (or an empty one) false at once and LastError left as it was. Fills in
    // the defaults first: port 0 becomes 465, an empty subject "Mail From Dovivo". An empty
    // server is an error. Nothing is sent when the body file or an attachment cannot be read.
    bool SendMail(const QString &attachmentNameText = QString());

    // The names the attachments arrive under, one per entry of AttachmentFileName.
    QStringList AttachmentNames(const QString &attachmentNameText = QString()) const;

    // The address the mail goes to: "smtps://host:465" or "smtp://host:port"; empty for a
    // server name that is not a host name or address.
    static QString ServerUrl(const QString &server, int port);

    // The text LastError holds when the server cannot be reached or does not answer.
    static QString NotRespondingText();

    // Trusts the certificates of this file in place of the system's authorities (a private
    // test server with its own certificate); an empty path goes back to the system's. The
    // certificate is still checked.
    static void SetTrustedCAFile(const QString &path);
    static QString TrustedCAFile();

private:
    bool m_useDateInAttName = false;
    QString m_attachmentLeadStr;
    QString m_htmlFileName;
    QString m_senderName;
    QString m_lastError;
    QStringList m_sendTo;
    bool m_hasSendTo = false;
    QString m_attachmentFileName;
    QString m_htmlBodyText;
    QString m_subject;
    int m_connectionTimeOut = 0;
    int m_sendMethod = 0;
    QString m_senderMailPassword;
    QString m_senderMailID;
    int m_authenticate = 0;
    bool m_useSSL = false;
    int m_smtpPort = 0;
    QString m_smtpServer;
    QStringList m_cc;
    int m_totalTimeOut = 300;
};
