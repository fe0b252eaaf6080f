#pragma once
// The listing report: one report in one grid, chosen by its kind. 1 the stock listing,
// 6 to 9 the item registers of sales, purchases, sales returns and purchase returns (every
// line of the live invoices of that kind between two dates), 11 the cash book (which shows
// nothing), 21 the B2B tax summary. The grid can be rebuilt, filtered, printed, exported; a
// double-click on a register line opens its invoice in the print window. Modal; every opening
// makes a new window. The window also carries the day's sales summary.

#include <QDialog>
#include <QString>

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QeFlexGrid;

class frmRpt_Listing : public QDialog {
    Q_OBJECT
public:
    explicit frmRpt_Listing(QWidget *parent = nullptr);
    ~frmRpt_Listing() override;

    // Prepares the window for a report kind and builds the report; called once, before the
    // window shows. A kind the window does not know leaves it empty.
    void Connect_ListingRpt(int nRptTypeID);

    // ---- handlers ----
    void cmdRefresh_Click();
    void cmdFilter_Click();
    void cmdPrint_Click();
    void cmdExport_Click();
    void cmdClose_Click();
    void fg_DblClick();

    // ---- procedures ----
    void ShowReport();
    QString GetRegisterSQL(int voucherTypeId) const;
    void FillReportGrid();
    void ClearReportGrid();
    void ShowCashBook();
    // The B2B tax summary of the sales between the two date boxes.
    void ShowB2BSummary();
    // The sales of the day in the first date box for the company chosen in cbo1, by kind of
    // sale, with what was received against each.
    void ShowSalesSummary();
    // The query of the B2B tax summary between two dates.
    static QString B2BSummarySQL(const QDateTime &from, const QDateTime &to);

    // Tests watch the invoice print opener the double-click calls (id, voucher type); the
    // opener still runs.
    using InvoicePrintProbe = std::function<void(int id, int voucherTypeId)>;
    static void SetInvoicePrintProbe(InvoicePrintProbe probe);

    int ReportKind() const { return m_rptTypeID; }
    QString ReportSQL() const { return m_reportSQL; }
    int RegisterVoucherType() const { return m_registerVTypeID; }

    // ---- controls ----
    QLabel *lb1;                  // "Company"
    QComboBox *cbo1;
    QPushButton *cmdRefresh;
    QPushButton *cmdFilter;
    QPushButton *cmdPrint;
    QPushButton *cmdExport;
    QPushButton *cmdClose;
    QDateEdit *txtDT1;
    QLabel *lbDT;                 // "To"
    QDateEdit *txtDT2;
    QLabel *lbHdr;
    QeFlexGrid *fg;

private:
    void showDates(bool on);

    int m_rptTypeID = 0;
    QString m_reportSQL;
    int m_registerVTypeID = 0;
};
