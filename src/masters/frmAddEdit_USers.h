#pragma once
// The user form: one login user with the administrator and disabled flags and the user's own
// mail account. Opened by ThisApp::OpenUserForm in add (1), edit (2) or view (3) mode.
//
// Passwords: the form stores the hash of the typed password, never a password itself, and
// never puts a stored password into its boxes. Editing a user with the password boxes left
// empty keeps the stored hash. The mail password is stored as typed (mail needs it back) but
// its box never shows it.

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmAddEdit_USers : public QDialog {
    Q_OBJECT
public:
    explicit frmAddEdit_USers(QWidget *parent = nullptr);

    void Connect_Users(int DataID, int enmMode);

    int DataID() const { return m_dataID; }
    int enmMode() const { return m_mode; }

    QLabel *LBHdr;
    QLineEdit *txtUser;
    QLineEdit *txtPW;
    QLineEdit *txtSplPW;
    QCheckBox *chkIsAdmin;
    QCheckBox *chkIsDisabled;
    QGroupBox *fraEmail;
    QLineEdit *txtEmailID;
    QLineEdit *txtEmailPW;
    QLineEdit *txtSMTP;
    QLineEdit *txtPort;
    QPushButton *cmdShowPW;
    QPushButton *cmdSave;
    QPushButton *cmdClose;

private:
    void LoadUser();
    void ClearUser();
    bool SaveUser();
    void cmdSave_Click();
    void cmdShowPW_Click();

    int m_dataID = 0;
    int m_mode = 0;
};
