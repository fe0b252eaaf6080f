#pragma once
// The Tally transfer window ("Tally Synch"): lists the live vouchers of a date range (and
// optionally of one voucher type) not yet sent to Tally, connects to Tally, sends the ticked
// ones one by one and marks each that Tally accepted; it can also clear the sent marks again.
// An MDI child with one instance for the whole run.

#include "platform/QeElidedLabel.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QeFlexGrid;
class QeTally;

class frmChild_Tally : public QWidget {
    Q_OBJECT
public:
    explicit frmChild_Tally(QWidget *parent = nullptr);
    ~frmChild_Tally() override;

    // Shows the window's single instance (making it first when there is none), maximised,
    // and gives it the focus.
    static frmChild_Tally *ShowTallyWindow();
    static frmChild_Tally *Instance();

    // Sales, purchase and their returns (types 6 to 9) go to Tally as invoices.
    static bool IsThisInventoryVoucher(int VTid);

    // The client of the last "Connect To Tally"; it outlives the window, so a window opened
    // again sends through it until the next connection.
    static std::shared_ptr<QeTally> TallyClient();
    static void ResetTallyClient();

    // The list's progress as a real value (the bar itself shows whole steps).
    double ProgressValue() const { return m_progress; }

    // ---- controls ----
    QPushButton *cmdRefresh;
    QPushButton *cmdFilter;
    QPushButton *cmdPrintList;
    QPushButton *cmdExpList;
    QPushButton *cmdHelp;
    QPushButton *cmdClose;

    QLabel *lblServer;
    QLineEdit *txtServer;
    QLabel *lblPort;
    QLineEdit *txtPort;
    QPushButton *cmdConnectTally;
    QLabel *lblActiveCompany;
    QeElidedLabel *lbCompanyName;

    QDateEdit *txtDT1;
    QLabel *lblTo;
    QDateEdit *txtDT2;
    QLabel *lblVType;
    QComboBox *cboVType;
    QPushButton *cmdX_VType;

    QPushButton *cmdList;
    QPushButton *cmdSelAll;
    QPushButton *cmdUnSelAll;
    QPushButton *cmdSynch;
    QPushButton *cmdHelp1;

    QCheckBox *chkDateRange;
    QCheckBox *chkVoucherType;
    QPushButton *cmdResetVTSts;
    QPushButton *cmdHelp_Small;

    QLabel *lbHdr;
    QProgressBar *pBar;
    QeFlexGrid *fg;

    // Addresses of the three help videos.
    static QString HelpVideoAddress(int which);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void InitWindow();
    void ClearVoucherList();
    void LoadVoucherList();
    void FillVoucherGrid(const QString &qry);
    void cData_CurProgress(int TotalRecords, int CurRecord);
    void RefreshList();
    void ConnectToTally();
    void cmdSynch_Click();
    void cmdResetVTSts_Click();
    void CloseWindow();
    void SaveRemembered();
    // The server and port boxes as the client's host and port; false (after a message) when
    // either cannot be used.
    bool ReadServerAddress(QString &host, int &port);

    double m_progress = 0;
    bool m_saved = false;
};
