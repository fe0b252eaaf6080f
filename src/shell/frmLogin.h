#pragma once
// The login window: user name and password, checked against the stored password hash; every
// press of OK connects the database afresh.

#include "core/QeDbFile.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class frmLogin : public QDialog {
    Q_OBJECT
public:
    explicit frmLogin(QWidget *parent = nullptr);

    bool LoginSucceeded = false;

    bool TryLogin();
    bool ValidateUser();
    void SetStatus(const QString &text);

    QLineEdit *txtUserName;
    QLineEdit *txtPassword;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QLabel *lbStatus;
    QLabel *lbFoot;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void cmdOK_Click();
    void cmdCancel_Click();
    // The default-password hint shows only while the shipped administrator keeps that password.
    QString footHint() const;

    // Why the last attempt could not connect, when the database file is to blame.
    QeDbFile::Fault m_connectFault = QeDbFile::Fault::None;
};
