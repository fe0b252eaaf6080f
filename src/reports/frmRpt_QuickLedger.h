#pragma once
// The quick ledger: the ledger of one account between two dates, with an opening row, one row
// per ledger line and its running balance, the overdue days of sales and purchase bills, a
// totals row and a clear-balance row. The account is picked with F7 (or the button beside its
// box); the grid prints through the grid print window and exports to a workbook. Modal; it
// reads the saved query qry_QLedger and writes nothing.

#include "platform/Currency.h"

#include <QDateTime>
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QDateEdit;
class QeCheckDateEdit;
class QeFlexGrid;

class frmRpt_QuickLedger : public QDialog {
    Q_OBJECT
public:
    explicit frmRpt_QuickLedger(QWidget *parent = nullptr);
    ~frmRpt_QuickLedger() override;

    // Grid columns.
    enum Col { ColSrNo, ColVType, ColVouDate, ColVouNo, ColWithAcc, ColRemarks, ColDebit, ColCredit,
               ColRngSum, ColOD, ColCount };

    // Shows the ledger of AccID in the window's current date range (CompID is not used).
    void Connect_QuickLedger(int AccID, int CompID);

    // ---- handlers ----
    void cmdGetAcc_Click();
    void cmdRefresh_Click();
    void cmdPrint_Click();
    void cmdExport_Click();
    void cmdClose_Click();
    void txtDT1_Click();
    // F7 (key code 118) anywhere in the window picks the account.
    void Form_KeyDown(int KeyCode, int Shift);

    // ---- procedures ----
    // Empties the grid and resets the heading; unless keepAccount, the account box too.
    void ClearLedger(bool keepAccount = false);
    void PickLedgerAccount();
    void ShowLedger(int accountId);

    // The account id the account box holds (its Tag as text; empty for none).
    QString AccountTag() const;

    // ---- controls ----
    QLabel *Label1_1;              // "&Name"
    QLineEdit *txtAccName;
    QPushButton *cmdGetAcc;
    QPushButton *cmdRefresh;
    QPushButton *cmdExport;
    QPushButton *cmdPrint;
    QPushButton *cmdClose;
    QLabel *Label1_2;              // "Dt Range"
    QeCheckDateEdit *txtDT1;
    QLabel *Label1_3;              // "To"
    QDateEdit *txtDT2;
    QLabel *lbAccName;
    QeFlexGrid *fl;
    QLabel *lbFooter;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setAccount(const QString &name, const QString &tag);
    void setupGrid();
};
