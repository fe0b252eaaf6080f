/*
 * A modal mail dialog. Connect_mailIt fills the fields and picks the sender account before the
 * window is used. cmdSendMail_Click then sends the mail through QeSendMail on a worker thread,
 * while a local event loop keeps the window painting. m_sending is set only for the length of a
 * send, and while it is set repeat clicks, closing and Escape do nothing. The one button doubles
 * as the mode: it reads "Close" when no account is complete and after any send attempt, and then
 * it only closes the window.
 */
#include "print/frmMailIt.h"

#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "platform/MsgBox.h"
#include "platform/QeControls.h"
#include "platform/VB.h"
#include "print/QeSendMail.h"
#include "records/masters/Companies_class.h"
#include "records/masters/Users_class.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>

#include <thread>

namespace {

using QeControls::px;

// Captions share one fixed width, so the fields beside them line up in the grid's second column.
QLabel *caption(const QString &name, const QString &text, QWidget *parent)
{
    QLabel *l = QeControls::MakeLabel(parent, name, text);
    l->setFixedWidth(px(1455));
    return l;
}

} // namespace

frmMailIt::frmMailIt(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMailIt"));
    setWindowTitle(QStringLiteral("Send Mails"));
    QeControls::FixedDialogFrame(this);
    // The designed size, or more where the addresses need it.
    QeControls::KeepFixedSize(this, QSize(px(4740), px(5460)));
    basQeGlobal::RegisterForm(this);

    lbFromCaption = caption(QStringLiteral("lbFromCaption"), QStringLiteral("From"), this);
    lbFrom = new QLabel(this);
    lbFrom->setObjectName(QStringLiteral("lbFrom"));
    // A filled label rather than an edit: the sender is shown, not typed.
    lbFrom->setAutoFillBackground(true);
    lbFrom->setBackgroundRole(QPalette::Window);

    lbToCaption = caption(QStringLiteral("lbToCaption"), QStringLiteral("To"), this);
    txtsendTo = new QLineEdit(this);
    txtsendTo->setObjectName(QStringLiteral("txtsendTo"));
    QeControls::FitToText(txtsendTo, QString::fromLatin1(QeControls::Widest::Email));

    lbCCCaption = caption(QStringLiteral("lbCCCaption"), QStringLiteral("CC"), this);
    txtCC = new QLineEdit(this);
    txtCC->setObjectName(QStringLiteral("txtCC"));
    QeControls::FitToText(txtCC, QString::fromLatin1(QeControls::Widest::Email));

    lbSubjectCaption = caption(QStringLiteral("lbSubjectCaption"), QStringLiteral("Subject"), this);
    txtSubject = new QLineEdit(this);
    txtSubject->setObjectName(QStringLiteral("txtSubject"));

    lbBodyCaption = caption(QStringLiteral("lbBodyCaption"), QStringLiteral("Mail Body"), this);
    txtBody = new QPlainTextEdit(this);
    txtBody->setObjectName(QStringLiteral("txtBody"));
    txtBody->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtBody->setFixedHeight(px(1095));
    txtBody->setTabChangesFocus(true);

    lbAttachCaption = caption(QStringLiteral("lbAttachCaption"), QStringLiteral("Attachment"), this);
    lbAttach = new QLabel(this);
    lbAttach->setObjectName(QStringLiteral("lbAttach"));
    lbAttach->setAutoFillBackground(true);
    lbAttach->setBackgroundRole(QPalette::Window);
    // Word wrap lets a long file name take more lines instead of widening the fixed-width field.
    lbAttach->setWordWrap(true);

    cmdSendMail = QeControls::MakeButton(this, "cmdSendMail", QStringLiteral("Send Mail"));
    cmdSendMail->setFixedSize(px(1815), px(735));
    connect(cmdSendMail, &QPushButton::clicked, this, &frmMailIt::cmdSendMail_Click);

    lbInfo = new QLabel(this);
    lbInfo->setObjectName(QStringLiteral("lbInfo"));
    lbInfo->setAlignment(Qt::AlignCenter);
    lbInfo->setWordWrap(true);
    lbInfo->setFixedHeight(px(495));
    lbInfo->setAutoFillBackground(true);
    QPalette info = lbInfo->palette();
    // The notice line is filled light grey so that it stands apart from the window.
    info.setColor(QPalette::Window, vb::ToQColor(0xE0E0E0));
    lbInfo->setPalette(info);
    QFont infoFont(QStringLiteral("Calibri"));
    infoFont.setPointSizeF(8.25);
    lbInfo->setFont(infoFont);

    // The fields are as wide as designed, or as an address needs, all alike.
    QeControls::FixWidth(txtsendTo, px(2655));
    // txtsendTo's width is fixed first, so it is final when read here; every other field copies
    // it.
    for (QWidget *w : {static_cast<QWidget *>(lbFrom), static_cast<QWidget *>(txtCC), static_cast<QWidget *>(txtSubject),
                       static_cast<QWidget *>(txtBody), static_cast<QWidget *>(lbAttach)})
        w->setFixedWidth(txtsendTo->width());

    auto *grid = new QGridLayout;
    grid->setContentsMargins(px(240), px(240), px(240), 0);
    grid->setHorizontalSpacing(px(105));
    grid->addWidget(lbFromCaption, 0, 0);
    grid->addWidget(lbFrom, 0, 1);
    grid->addWidget(lbToCaption, 1, 0);
    grid->addWidget(txtsendTo, 1, 1);
    grid->addWidget(lbCCCaption, 2, 0);
    grid->addWidget(txtCC, 2, 1);
    grid->addWidget(lbSubjectCaption, 3, 0);
    grid->addWidget(txtSubject, 3, 1);
    grid->addWidget(lbBodyCaption, 4, 0, Qt::AlignTop);
    grid->addWidget(txtBody, 4, 1);
    grid->addWidget(lbAttachCaption, 5, 0, Qt::AlignTop);
    grid->addWidget(lbAttach, 5, 1);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->addLayout(grid);
    main->addStretch(1);
    main->addWidget(cmdSendMail, 0, Qt::AlignHCenter);
    main->addStretch(1);
    main->addWidget(lbInfo);

    // Only the editable fields and the button take part in the tab order.
    QeControls::SetTabOrder({txtsendTo, txtCC, txtSubject, txtBody, cmdSendMail});
}

frmMailIt::~frmMailIt() = default;

void frmMailIt::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The window is centred on its first show only; later shows keep its place.
    if (!m_loaded) {
        m_loaded = true;
        basQeGlobal::CenterForm(this);
    }
}

// May be called again on the same window: every field and the previous sender's credentials are
// reset first, so an old account never carries over.
void frmMailIt::Connect_mailIt(const QString &sTo, const QString &sSub, const QString &sBody,
                               const QString &sAttachFile, int /*CompID*/)
{
    txtsendTo->setText(sTo);
    txtSubject->setText(sSub);
    // The user knows the file by its name; the path it is read by may name a folder by its
    // handle ("/proc/self/fd/16/ov_invoice.pdf"), which says nothing to the user.
    m_attachFile = sAttachFile;
    lbAttach->setText(QFileInfo(sAttachFile).fileName());
    // The body is shown without its surrounding blanks.
    txtBody->setPlainText(vb::Trim(sBody));
    lbInfo->clear();
    m_senderMail.clear();
    m_senderPassword.clear();
    m_smtpServer.clear();
    m_smtpPort = 0;

    // An account counts as complete with a valid address, a password and an SMTP server; the port
    // is taken as stored, unchecked. A complete user account wins over the company's.
    if (cCurUser && basQeGlobal::IsValidEmail(cCurUser->EmailID()) && !cCurUser->EmailPassword().isEmpty() &&
        !cCurUser->SMTP().isEmpty()) {
        m_senderMail = cCurUser->EmailID();
        m_senderPassword = cCurUser->EmailPassword();
        m_smtpServer = cCurUser->SMTP();
        m_smtpPort = cCurUser->SMTPPort();
    } else if (cCompany && basQeGlobal::IsValidEmail(cCompany->Email()) && !cCompany->EmailPassword().isEmpty() &&
               !cCompany->SMTPServer().isEmpty()) {
        m_senderMail = cCompany->Email();
        m_senderPassword = cCompany->EmailPassword();
        m_smtpServer = cCompany->SMTPServer();
        m_smtpPort = cCompany->SMTPPort();
    }

    // With no complete account the button becomes Close and the notice asks for credentials, so no
    // send is attempted.
    if (!m_senderMail.isEmpty()) {
        lbFrom->setText(m_senderMail);
        cmdSendMail->setText(QStringLiteral("Send Mail"));
    } else {
        lbFrom->clear();
        lbInfo->setText(QStringLiteral("Enter EMail Credentials In Company/User Account"));
        cmdSendMail->setText(QStringLiteral("Close"));
    }
}

void frmMailIt::cmdSendMail_Click()
{
    // A click arriving while a send is running is ignored.
    if (m_sending) return;
    // The caption decides the action; Connect_mailIt or an earlier send has set it.
    if (cmdSendMail->text() == QLatin1String("Close")) {
        close();
        return;
    }
    // While the mail goes, the window neither sends again nor closes; both come back however
    // the sending ends.
    cmdSendMail->setEnabled(false);
    // Declared after the disable, so the button is enabled again on every exit from this method.
    const auto enable = qScopeGuard([this] { cmdSendMail->setEnabled(true); });
    // m_sending stays true until this method returns; closeEvent and reject check it.
    const QScopedValueRollback sending(m_sending, true);
    basQeGlobal::WaitCursor waitCursor;

    // The To text is handed over as a single entry, not split; CC is added only when it holds more
    // than blanks.
    QStringList recipients{txtsendTo->text()};
    QStringList copies;
    if (!vb::Trim(txtCC->text()).isEmpty()) copies << txtCC->text();

    QString html = txtBody->toPlainText();
    // The pair "\r\n" is replaced before the lone characters, so a Windows line break gives one
    // <br>, not two.
    html.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    html.replace(QLatin1Char('\r'), QStringLiteral("<br>"));

    QeSendMail sender;
    sender.setAttachmentFileName(m_attachFile);
    sender.setAuthenticate(1);
    sender.setConnectionTimeOut(60);
    sender.setHTMLBodyText(html);
    sender.setSenderMailID(m_senderMail);
    sender.setSenderMailPassword(m_senderPassword);
    sender.setSendMethod(2);
    sender.setUseSSL(true);
    sender.setSendToMailIDs(recipients);
    sender.setCCMailIDs(copies);
    sender.setSMTPPort(m_smtpPort);
    sender.setSMTPServer(m_smtpServer);
    sender.setSubject(txtSubject->text());

    // The mail goes out on a worker thread; the window keeps painting meanwhile but takes no
    // input, and it cannot be closed until the sender returns.
    bool sent = false;
    QEventLoop wait;
    // sender, sent and wait are captured by reference; the join below keeps them alive until the
    // thread ends.
    std::thread worker([&sender, &sent, &wait] {
        sent = sender.SendMail();
        // Queued, so quit runs on the window's thread. If SendMail returns before exec starts, the
        // posted event still waits in the queue and ends the loop once it runs.
        QMetaObject::invokeMethod(&wait, "quit", Qt::QueuedConnection);
    });
    // User input is excluded, so no click reaches the window, while painting and other events go
    // on.
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();

    // The wait cursor ends before the message boxes, so they show the normal pointer.
    waitCursor.End();
    if (sent) {
        vb::MsgBox(QStringLiteral("Mail Sent"));
    } else {
        vb::MsgBox(QStringLiteral("Failed While Sending Mails"));
        // The sender's own error text is shown only in developer mode.
        if (IsDevMode) vb::MsgBox(sender.LastError());
    }
    // Any attempt, sent or not, turns the button to Close, so each window sends at most once.
    cmdSendMail->setText(QStringLiteral("Close"));
}

void frmMailIt::closeEvent(QCloseEvent *event)
{
    // A close request during a send is refused; the window stays until the send returns.
    if (m_sending) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmMailIt::reject()
{
    // Escape and other rejects do nothing while a send is running.
    if (m_sending) return;
    QDialog::reject();
}
