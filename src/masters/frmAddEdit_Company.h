#pragma once
// The company form: the company's name and address, state, phone numbers, mail account, tax
// registrations, bank details, GST portal texts and the header and footer pictures that
// documents print. Opened by ThisApp::OpenCompanyForm in edit (2) or view (3) mode.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QePictureBox;

class frmAddEdit_Company : public QDialog {
    Q_OBJECT
public:
    explicit frmAddEdit_Company(QWidget *parent = nullptr);

    // Prepares the window for the company row DataID in data mode enmMode (1 add, 2 edit,
    // 3 view) before it is shown.
    void Connect_Company(int DataID, int enmMode);

    int DataID() const { return m_dataID; }
    int enmMode() const { return m_mode; }

    QLineEdit *txtCompanyName;
    QLabel *lblShortCode;
    QLineEdit *txtShortCode;
    QLineEdit *txtAddressLine1;
    QLineEdit *txtAddressLine2;
    QLineEdit *txtCity;
    QLineEdit *txtPin;
    QComboBox *cboState;
    QLineEdit *txtPhone1;
    QLineEdit *txtPhone2;
    QLineEdit *txtGST;
    QLineEdit *txtEmail;
    QLineEdit *txtPAN;
    QLineEdit *txtEmailPW;
    QLineEdit *txtTIN;
    QLineEdit *txtECC;
    QLineEdit *txtSMTP;
    QLineEdit *txtPort;
    QLineEdit *txtCIN;
    QLineEdit *txtServTax;
    QLineEdit *txtWebSite;
    QLineEdit *txtCST;
    QLineEdit *txtTANNo;
    QLineEdit *txtBankName;
    QLineEdit *txtBranch;
    QLineEdit *txtACcNo;
    QLineEdit *txtIFSC;
    QLineEdit *txtAPIKey;
    QLineEdit *txtAccessCode;
    QePictureBox *picImage[2];
    QPushButton *cmdGetImage[2];
    QPushButton *cmdSave;
    QPushButton *cmdClose;

private:
    void LoadCompany();
    void ClearCompany();
    bool SaveCompany();
    void cmdGetImage_Click(int Index);
    void cmdSave_Click();

    int m_dataID = 0;
    int m_mode = 0;
};
