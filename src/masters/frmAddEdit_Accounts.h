#pragma once
// The ledger-account form: an Accounts row with its name, account group and opening balance
// with its side. Opened by ThisApp::OpenAccountForm in add (1), edit (2) or view (3) mode;
// ThisFormReturnID holds the saved AccountID, -1 when nothing was saved. An edit changes only
// the name, group, base group, opening balance, side and (for administrators) the disabled
// flag; a built-in account keeps its name and group.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmAddEdit_Accounts : public QDialog {
    Q_OBJECT
public:
    explicit frmAddEdit_Accounts(QWidget *parent = nullptr);

    void Connect_AddEditAccount(int DataID, int enmMode);

    int ThisFormReturnID = -1;
    int ThisDataID() const { return m_dataID; }
    int ThisDataMode() const { return m_mode; }

    QLabel *LBHdr;
    QLineEdit *txtAccName;
    QComboBox *cboAccGroup;
    QLineEdit *txtOBal;
    QComboBox *cboAccStatus;
    QCheckBox *chkIsDisabled;
    QPushButton *cmdSave;
    QPushButton *cmdClose;

private:
    void LoadAccount();
    bool SaveAccount();
    void cmdSave_Click();

    int m_dataID = 0;
    int m_mode = 0;
    bool m_isSystem = false;
};
