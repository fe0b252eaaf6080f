#include "shell/frmLogin.h"

#include "core/QeConfig.h"
#include "core/QeGlobals.h"
#include "core/QePassword.h"
#include "core/QeServer.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "platform/MsgBox.h"
#include "platform/QeControls.h"
#include "platform/QeEntryHabits.h"
#include "platform/QeWindowFocus.h"
#include "platform/VB.h"
#include "records/masters/Users_class.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmLogin::frmLogin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));
    QeControls::FixedDialogFrame(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 192, 192));
    setPalette(pal);

    auto *lblUser = new QLabel(QStringLiteral("&User Name:"), this);
    lblUser->setObjectName(QStringLiteral("lblLabels"));
    // As long as the user form lets a name be (the column's 25 characters), so every user it
    // saves can log in; the password box already takes more than the form's 12.
    txtUserName = QeControls::MakeLineEdit(this, "txtUserName", 25);
    lblUser->setBuddy(txtUserName);
    auto *lblPassword = new QLabel(QStringLiteral("&Password:"), this);
    lblPassword->setObjectName(QStringLiteral("lblLabels"));
    txtPassword = QeControls::MakeLineEdit(this, "txtPassword", 15);
    txtPassword->setEchoMode(QLineEdit::Password);
    lblPassword->setBuddy(txtPassword);
    cmdOK = QeControls::MakeButton(this, "cmdOK", QStringLiteral("OK"));
    cmdCancel = QeControls::MakeButton(this, "cmdCancel", QStringLiteral("Cancel"));
    QeWindowActs::SetButtonKind(cmdCancel, QeWindowActs::ButtonKind::DropsTyping);
    lbStatus = new QLabel(QStringLiteral("Status"), this);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    lbStatus->setAlignment(Qt::AlignCenter);
    lbFoot = new QLabel(this);
    lbFoot->setObjectName(QStringLiteral("lbFoot"));
    lbFoot->setAlignment(Qt::AlignCenter);
    lbFoot->setAutoFillBackground(true);
    QPalette fp = lbFoot->palette();
    fp.setColor(QPalette::Window, QColor(192, 64, 0));
    fp.setColor(QPalette::WindowText, Qt::white);
    lbFoot->setPalette(fp);
    lbFoot->setMinimumHeight(36);

    auto *grid = new QGridLayout;
    grid->addWidget(lblUser, 0, 0);
    grid->addWidget(txtUserName, 0, 1);
    grid->addWidget(lblPassword, 1, 0);
    grid->addWidget(txtPassword, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 12, 0, 0);
    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(16, 0, 16, 8);
    inner->addLayout(grid);
    inner->addLayout(buttons);
    inner->addWidget(lbStatus);
    outer->addLayout(inner);
    outer->addWidget(lbFoot);
    setFixedWidth(360);

    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLogin::cmdCancel_Click);
    QeEntryHabits::Apply(txtUserName, QeEntryHabits::EnterMovesOn);
    QeEntryHabits::Apply(txtPassword, QeEntryHabits::EnterMovesOn);

    // Load
    lbFoot->setText(footHint());
    adjustSize();
    QeControls::KeepFixedSize(this);
    basQeGlobal::CenterForm(this);
    if (IsDevMode) {
        txtUserName->setText(QStringLiteral("Admin"));
        txtPassword->setText(QeConfig::DefaultAdminPassword());
        setTabOrder(cmdOK, txtUserName);
    }
    // OK first in developer mode, so that one Enter logs in.
    QeWindowFocus::StartIn(this, IsDevMode ? static_cast<QWidget *>(cmdOK) : txtUserName);
}

QString frmLogin::footHint() const
{
    const QString hint = QStringLiteral("Default Uer Name : Admin ; Password : ") + QeConfig::DefaultAdminPassword()
                       + QStringLiteral("\r\n(Valid Until Changed)");
    QeServer::SetServerCredentials();
    clsQeSQLServer probe;
    probe.BuildConnectString(DBFilePath, QeConfig::DatabaseKey());
    if (probe.ConnectDatabase() != QLatin1String("success")) { return QString(); }
    // The hint names the shipped login only while it still opens with the shipped password.
    const QString hash = probe.GetText(QStringLiteral("Select Password From Users Where UserName='Admin' and IsDisabled = 0"));
    return VerifyPassword(QeConfig::DefaultAdminPassword(), hash) ? hint : QString();
}

void frmLogin::closeEvent(QCloseEvent *event)
{
    LoginSucceeded = false;
    QDialog::closeEvent(event);
}

void frmLogin::SetStatus(const QString &text)
{
    lbStatus->setText(text);
    lbStatus->repaint();
}

bool frmLogin::TryLogin()
{
    const basQeGlobal::BusyScope busy(this);
    bool result = false;
    QeServer::SetServerCredentials();
    SetStatus(QStringLiteral("Connecting Data Server"));
    m_connectFault = QeDbFile::Fault::None;
    if (!QeServer::ReconnectServer(QString())) {
        SetStatus(QStringLiteral("Can Not Connect Server..."));
        m_connectFault = QeServer::DatabaseFileFault();
    } else if (ValidateUser()) {
        result = true;
    } else {
        SetStatus(QStringLiteral("Invalid UserID/Password"));
    }
    return result;
}

bool frmLogin::ValidateUser()
{
    try {
        const QString name = vb::Trim(txtUserName->text());
        const QString password = vb::Trim(txtPassword->text());
        if (name.isEmpty() || password.isEmpty() || name.contains(QLatin1Char(' ')) || password.contains(QLatin1Char(' '))) {
            return false;
        }
        cCurUser.reset();
        auto user = std::make_shared<Users_class>();
        // The name is looked up as a quoted literal and the password checked against its hash,
        // so neither can change what the query does. A name that is not there (or disabled)
        // costs a check against a stand-in hash all the same: how long the answer takes must
        // not tell which names exist.
        if (!user->GetRec(QStringLiteral("IsDisabled = 0 and UserName='") + basQeGlobal::GetCleanText(name) + QLatin1Char('\''))) {
            return VerifyPasswordOfUnknownUser(password);
        }
        if (!VerifyPassword(password, user->Password())) { return false; }
        cCurUser = user;
        CurUserIsAdmin = cCurUser->IsAdmin() != 0;
        CurUserID = cCurUser->UserID();
        CurUserName = cCurUser->UserName();
        return true;
    } catch (...) {
        cCurUser.reset();
        return false;
    }
}

void frmLogin::cmdOK_Click()
{
    if (TryLogin()) {
        // A file that opens but cannot be written is said once, as the user enters: every save
        // would fail, and its own message would blame the data.
        const QeDbFile::Fault fault = QeServer::DatabaseFileFault();
        if (QeDbFile::OpensReadOnly(fault)) {
            vb::MsgBox(QeDbFile::Message(fault, DBFilePath), vb::vbExclamation, QStringLiteral("Login"));
        }
        LoginSucceeded = true;
        hide();
        done(QDialog::Accepted);
    } else if (m_connectFault != QeDbFile::Fault::None) {
        // The file is missing or cannot be read: no password would help.
        const QString detail = cSQL ? cSQL->LastError() : QString();
        vb::MsgBox(QeDbFile::Message(m_connectFault, DBFilePath, detail), vb::vbExclamation, QStringLiteral("Login"));
    } else {
        vb::MsgBox(QStringLiteral("Invalid Password. Try Again!"), vb::vbOKOnly, QStringLiteral("Login"));
    }
}

void frmLogin::cmdCancel_Click()
{
    LoginSucceeded = false;
    hide();
    done(QDialog::Rejected);
}
