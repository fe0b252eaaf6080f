#pragma once
// The VAT/CST register: the sales, purchase, sales-return or purchase-return invoices of a date
// range, one row per invoice with party, bill number and date, assessable values and VAT at 5
// and 14 percent, CST, freight, round-off and total, with grand totals. Reached only through
// its public members.
//
// The invoice tables keep no VAT or CST amounts, freight, packing or other charges: the register
// reads those as 0, the walk-in customer's name from CashPartyName and the bill number text
// from VoucherNoString.

#include "platform/Currency.h"

#include <QDateTime>
#include <QDialog>
#include <QString>

#include <vector>

class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QeFlexGrid;

class frmRpt_VATCST : public QDialog {
    Q_OBJECT
public:
    explicit frmRpt_VATCST(QWidget *parent = nullptr);
    ~frmRpt_VATCST() override;

    // One invoice as the register reads it.
    struct Invoice {
        int voucherId = 0;
        int payModeId = 0;
        QString walkInName;          // WCustomerNAme
        QString accountName;
        int voucherNo = 0;
        QString voucherNoStr;
        QDateTime voucherDate;
        QString pInvNo;
        QDateTime pInvDate;
        Currency totalAmount;
        Currency freight;
        Currency packing;
        Currency otherCharges;
        Currency cst;
    };
    // One invoice line's VAT rate, amount and VAT.
    struct VATLine {
        Currency rate;
        Currency amount;
        Currency vat;
    };
    struct VATSplit {
        Currency vat5, vat14, ass5, ass14;
    };

    // Builds the register of the selected voucher kind; nothing without a selection.
    void RefreshReport();
    void ShowSalesRegister(int vt);
    void ShowPurchaseRegister(int vt);
    void FillSalesVATSplit(int voucherId, int row);
    void FillPurchaseVATSplit(int voucherId, int row);
    void ClearGrid();

    // The company whose invoices are listed; the loaded company at first.
    int CompanyID() const { return m_companyId; }
    void setCompanyID(int id) { m_companyId = id; }

    // The register's SQL texts for a company, voucher type and range.
    static QString SalesQuery(int companyId, int vt, const QDateTime &from, const QDateTime &to);
    static QString PurchaseQuery(int companyId, int vt, const QDateTime &from, const QDateTime &to);
    // Sums of the lines at 5 and at 14 percent VAT: VAT and assessable value (amount less VAT).
    static VATSplit SplitVAT(const std::vector<VATLine> &lines);
    // The walk-in name of a cash invoice when it has one, else the account's name.
    static QString PartyName(const Invoice &inv);
    // The bill number text, or the number when the text is empty.
    static QString BillNo(const Invoice &inv);
    // Writes one invoice's cells into a row of the sales or purchase layout, round-off and
    // total last. The split is used where the layout shows it.
    void WriteSalesRow(int row, const Invoice &inv, const VATSplit &split);
    void WritePurchaseRow(int row, const Invoice &inv, const VATSplit &split);
    // The layouts' header, formats and column keys on an empty grid.
    void SetSalesLayout();
    void SetPurchaseLayout();

    void cmdDo_Click(int index);

    QGroupBox *Frame1[3] = {};          // 1 "Date Range", 2 "Voucher Type"
    QDateEdit *txtDT1 = nullptr;
    QLabel *Label1 = nullptr;
    QDateEdit *txtDt2 = nullptr;
    QPushButton *Option1[4] = {};
    QPushButton *cmdDo[4] = {};
    QeFlexGrid *fg = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::vector<VATLine> readLines(int voucherId);
    void writeSplit(int row, const VATSplit &split, bool sales);
    QDateTime fromBound() const;
    QDateTime toBound() const;
    // Reads the register's rows; false when the query could not be read.
    bool readInvoices(const QString &sql, bool purchase, std::vector<Invoice> &out);
    // The sales or purchase register of one voucher type, as ShowSalesRegister and
    // ShowPurchaseRegister describe it.
    void showRegister(int vt, bool purchase);
    // The query of either register; the purchase register also reads the supplier's bill.
    static QString registerQuery(int companyId, int vt, const QDateTime &from, const QDateTime &to, bool purchase);

    int m_companyId = 0;
    bool m_loaded = false;
};
