#pragma once
// The single-voucher window: payments (2), receipts (3), contras (10), debit notes (11) and
// credit notes (12). One Trans row with two or three TransDetails lines: the first account
// takes the whole amount on one side, the second (the net amount) and an optional third (a
// discount or the like) take it on the other side.
//
// Opened by ThisApp::OpenVoucherForm: Connect_AddEditAdvVoucher(type, TransID or -1, mode,
// -1, -1), then shown modally. Modes: 1 add (the window stays open for the next voucher after
// each save), 2 edit (a save closes it), 3 view. A locked voucher opened for a change is shown
// to view unless an administrator works in developer mode.
//
// Saving (frmAddEdit_Voucher_save.cpp) writes the Trans row, its lines and an EDLogs row in one
// transaction and then offers to print the voucher.

#include "platform/Currency.h"

#include <QDateTime>
#include <QDialog>
#include <QStringList>

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class frmAddEdit_Voucher : public QDialog {
    Q_OBJECT
public:
    explicit frmAddEdit_Voucher(QWidget *parent = nullptr);
    ~frmAddEdit_Voucher() override;

    void Connect_AddEditAdvVoucher(int VTypeID, int VID, int VMode, int PDCID = -1, int MobAppMemoID = -1);

    // True when the account's base group is 18 (cash).
    bool IsCashLedger(int AID) const;

    // ---- window state ----
    int VTypeID() const { return m_vTypeID; }
    int VID() const { return m_vID; }
    int VMode() const { return m_vMode; }
    int PDCID() const { return m_pdcID; }
    int MobAppMemoID() const { return m_mobAppMemoID; }
    bool IsReady() const { return m_ready; }
    // The SQL text that fills the account combo of a row (1 to 3), and the line order.
    QString AccountListText(int row) const;
    QString LineOrderText() const { return m_lineOrder; }
    // The numeric voucher number that txtVNo's tag holds.
    int VoucherNoTag() const;
    // True while a save runs.
    bool IsSaving() const { return m_saving; }

    // ---- controls ----
    QLabel *lbHdr;
    QFrame *shpHeader;
    QLabel *lbHelp;
    QLineEdit *txtVNo;
    QDateEdit *txtVDate;
    QFrame *shpBody;
    QLabel *lb1, *lb2, *lb3;
    QComboBox *cbo1, *cbo2, *cbo3;
    QLabel *lbCurBal[4];              // 1 to 3
    QLineEdit *txtAmt1, *txtAmt2, *txtAmt3;
    QLabel *lbTDtlID1, *lbTDtlID2, *lbTDtlID3;
    QFrame *frBank[3];
    QLineEdit *txtChqNo[3];
    QDateEdit *txtChqDt[3];
    QLineEdit *txtBankName[3];
    QPushButton *cmdX;
    QLineEdit *txtPerc;
    QLineEdit *txtRemark;
    QLabel *lbTotal;
    QFrame *shpFooter;
    QLabel *lbCreateBy;
    QLabel *lbLastAlter;
    QPushButton *cmdSave;
    QPushButton *cmdClose;

    // ---- procedures ----
    bool LoadVoucher();
    void SetVoucherType();
    void ClearEntry();
    void SetNextVoucherNo();
    void ShowBankFrame(int index);
    void ShowCurBalance(QComboBox *cbo, int row);
    void QuickSearchAccount(int row);
    void ShowTotal();
    bool IsCashShort(int acc1, int acc2, int acc3, Currency amt1, Currency amt2, Currency amt3) const;
    bool ValidateEntry();

    // Part of the save (frmAddEdit_Voucher_save.cpp).
    bool SaveVoucher();
    // The second and third amounts and the voucher amount they make (row 1) are figures the
    // books keep; otherwise the first past the largest is named with its row, its box gets the
    // focus and the result is false.
    bool AmountsInRange(Currency amt2, Currency amt3);
    // Adds the text of one line to the collection. False when a stored line cannot be read
    // (the save then stops and writes nothing).
    bool AddTransDetailQry(QStringList &queries, int TransID, int TransDetailID, int VoucherID, int VoucherTypeID,
                           int CompanyID, int AccountID, int RevAccID, const QString &side, Currency amount,
                           int rowIndex, int newTransDetailID, const QDateTime &ReconcDate, int ReconcByID);

    // ---- event handlers ----
    void cmdSave_Click();
    void cmdClose_Click();
    void cmdX_Click();
    void txtAmt1_LostFocus();
    void txtAmt2_LostFocus();
    void txtAmt3_LostFocus();
    void txtPerc_Change();
    void txtVDate_LostFocus();
    // Ctrl+A (add) and Ctrl+E (edit) on a row's combo.
    void AddAccountFromCombo(int row);
    void EditAccountFromCombo(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Esc does not close the window: only Close does, so typed entries are not lost by a key.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QComboBox *comboOf(int row) const;
    QLineEdit *amountOf(int row) const;
    QLabel *lineIdOf(int row) const;
    QString sideOf(int row) const;
    int rowOfCombo(const QObject *o) const;
    void setVoucherNoTag(const QString &tag);
    void buildWindow();
    // The second line takes what the first leaves after the third (once the window is ready).
    void balanceSecondAmount();
    // An amount box takes a figure the window works out or loads whole, however long: its
    // length limit holds for what is typed only.
    static void showAmount(QLineEdit *box, const QString &text);

    int m_vTypeID = 0;
    int m_vID = -1;
    int m_vMode = 0;
    int m_pdcID = -1;
    int m_mobAppMemoID = -1;
    bool m_ready = false;
    bool m_saving = false;
    bool m_loadedForEdit = false;     // an edit whose stored voucher loaded whole
    QString m_listText[4];            // 1 to 3
    QString m_lineOrder;
};
