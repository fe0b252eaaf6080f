#pragma once
// The mail window "Send Mails": sends a printed document as a PDF attachment once, from the
// logged-in user's mail account when it is complete, else from the company's.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class frmMailIt : public QDialog {
    Q_OBJECT
public:
    explicit frmMailIt(QWidget *parent = nullptr);
    ~frmMailIt() override;

    QLabel *lbFromCaption;
    QLabel *lbFrom;
    QLabel *lbToCaption;
    QLineEdit *txtsendTo;
    QLabel *lbCCCaption;
    QLineEdit *txtCC;
    QLabel *lbSubjectCaption;
    QLineEdit *txtSubject;
    QLabel *lbBodyCaption;
    QPlainTextEdit *txtBody;
    QLabel *lbAttachCaption;
    QLabel *lbAttach;
    QPushButton *cmdSendMail;
    QLabel *lbInfo;

    // Fills the window and chooses the sender account (CompID does not change the choice).
    void Connect_mailIt(const QString &sTo, const QString &sSub, const QString &sBody,
                        const QString &sAttachFile, int CompID);

    // The file the mail attaches, as the program reads it (a path that may lead through a
    // folder's handle); the Attachment line shows the file's name alone.
    QString AttachmentFile() const { return m_attachFile; }
    // The chosen sender address; empty when neither account is complete.
    QString SenderAddress() const { return m_senderMail; }
    QString SMTPServer() const { return m_smtpServer; }
    int SMTPPort() const { return m_smtpPort; }
    // True while a mail is on its way.
    bool IsSending() const { return m_sending; }

public slots:
    void cmdSendMail_Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    QString m_attachFile;
    QString m_senderMail;
    QString m_senderPassword;
    QString m_smtpServer;
    int m_smtpPort = 0;
    bool m_sending = false;
    bool m_loaded = false;
};
