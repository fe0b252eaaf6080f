#pragma once
// The party form: customers (27), suppliers (26), transporters (29) and finance companies
// (32), rows of Accounts with their address, state, contact numbers, GST registration and,
// for customers and suppliers, a default transporter and the e-commerce mark. Opened by
// ThisApp::OpenPartyForm; ThisFormReturnID holds the saved AccountID, -1 when nothing was
// saved.
//
// An edit changes only the columns the form shows: the row is read back and every other
// column (group, creator, disabled flag, system flag, ...) keeps its stored value. The opening
// balance and its side are shown and stored like the ledger-account form does.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmAddEdit_Party : public QDialog {
    Q_OBJECT
public:
    explicit frmAddEdit_Party(QWidget *parent = nullptr);

    void Connect_Accounts(int nID, int nGrpID, int nMode);

    int ThisFormReturnID = -1;
    int ThisDataID() const { return m_dataID; }
    int ThisDataMode() const { return m_mode; }
    int ThisGroupID() const { return m_groupID; }

    QLabel *lbHdr;
    QLineEdit *txtAccName;
    QLineEdit *txtAddLine1;
    QLineEdit *txtAddLine2;
    QLineEdit *txtAddLine3;
    QLineEdit *txtCity;
    QComboBox *cboState;
    QLineEdit *txtPhone;
    QLineEdit *txtMobNo;
    QLineEdit *txtEmailID;
    QComboBox *cboRegType;
    QLineEdit *txtOBal;
    QComboBox *cboAccStatus;
    QLabel *lbGST;
    QLineEdit *txtGST;
    QLineEdit *txtPAN;
    QLabel *lbTransp;
    QComboBox *cboTransp;
    QPushButton *cmdX;
    QCheckBox *chkIsEComm;
    QPushButton *cmdSave;
    QPushButton *cmdClose;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ClearParty();
    bool LoadParty();
    bool SaveParty();
    void cboRegType_LostFocus();
    void cmdSave_Click();

    int m_dataID = -1;
    int m_mode = 0;
    int m_groupID = 0;
};
