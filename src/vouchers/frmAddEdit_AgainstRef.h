#pragma once
// The bill-wise settlement window: spreads the amount of one voucher line over the open bills
// of its account (its debit lines in live vouchers not yet fully adjusted) and an advance, and
// checks that the parts add up to the amount.
//
// It trades its work with the caller as an against-reference string: entries joined by "!~",
// each of four fields joined by "``": type, VoucherID, VoucherTypeID, amount. Type 2 is an
// advance; any other type names a bill (the window writes bills as type 1). Nothing in the
// program opens the window yet; a caller makes it, calls Connect_VoucherRef, shows it modally
// and reads IsSaveCancelled and ActiveAGRefStr after it has been hidden.

#include "platform/Currency.h"

#include <QDialog>
#include <QString>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QeFlexGrid;

class frmAddEdit_AgainstRef : public QDialog {
    Q_OBJECT
public:
    enum GridColumn {
        colSrNo = 0, colVID = 1, colVTID = 2, colVType = 3, colVNo = 4, colVDate = 5, colVAmt = 6,
        colBalAmt = 7, colAmtToAdj = 8,
    };

    // One entry of an against-reference string.
    struct RefEntry {
        int type = 0;
        int voucherID = 0;
        int voucherTypeID = 0;
        Currency amount;
    };
    // The entries of a string that have four readable fields, in order; others are passed over.
    static std::vector<RefEntry> ParseRefString(const QString &text);

    explicit frmAddEdit_AgainstRef(QWidget *parent = nullptr);
    ~frmAddEdit_AgainstRef() override;

    void Connect_VoucherRef(int ThisVCompID, int ThisVTypeID, int ThisVAccID, Currency Amt,
                            const QString &ThisVAGStr, int ThisVMode);

    // ---- results ----
    QString ActiveAGRefStr;
    bool IsSaveCancelled = false;

    // ---- controls ----
    QLabel *lbAccName;
    QLabel *lbAmtToSettle;
    QPushButton *cmdCleanRef;
    QLineEdit *txtAdvance;
    QeFlexGrid *fg;
    QLabel *lbBalToAdj;
    QLabel *lbTotalAdjusted;
    QPushButton *cmdCancel;
    QPushButton *cmdDone;

    // ---- procedures ----
    void ResetForm();
    void LoadBills();
    void RefreshTotals();
    bool CheckSettlement();
    // The advance, each bill's amount to adjust and their running total lie inside the range of
    // money values; otherwise a message names the row (or the advance) and the result is false.
    bool FiguresInRange();
    Currency TotalAdjusted() const { return m_totalAdjusted; }

    // ---- event handlers ----
    void cmdDone_Click();
    void cmdCancel_Click();
    void cmdCleanRef_Click();
    void fg_BeforeEdit(int row, int col, bool *cancel);
    void fg_AfterEdit(int row, int col);
    void fg_KeyDown(int *keyCode, int shift);
    void fg_GotFocus();
    void fg_LostFocus();
    // F5: the rest of the amount into a bill row, or into the advance box.
    void FillRestIntoBill(int row);
    void FillRestIntoAdvance();

    // Esc: as Cancel.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_compID = 0;
    int m_vTypeID = 0;
    int m_accID = 0;
    Currency m_amt;
    int m_mode = 0;
    bool m_recalc = false;
    Currency m_totalAdjusted;
};
