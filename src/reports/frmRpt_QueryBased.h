#pragma once
// The query-based report: the rows of any SQL text in a grid under a heading, optionally with a
// totals row for chosen columns, with Print (through the grid print window), Export to a
// spreadsheet file and Close. Reached only through Connect_QBReports.

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QeFlexGrid;

class frmRpt_QueryBased : public QDialog {
    Q_OBJECT
public:
    explicit frmRpt_QueryBased(QWidget *parent = nullptr);
    ~frmRpt_QueryBased() override;

    // Fills the window: heading and caption sHdr, the rows of sQry (an empty text leaves the
    // grid empty), the first field's column hidden unless in developer mode, and a totals row
    // for the grid columns listed in CommaSepColsToSum, separated by "|". sFilter is not used.
    void Connect_QBReports(int nType, const QString &sQry, const QString &sFilter, const QString &sHdr,
                           bool HideFirstCol, const QString &CommaSepColsToSum);

    // A stock-transaction listing: the query must return CompCode, Godown, TransWith,
    // VoucherType, VNo, VoucherDate, ProductName, ProdUnit, TransQty and Remarks; the filter,
    // when given, is applied to its rows.
    void ShowStockTransactions(const QString &strSQL, const QString &filter);

    int ReportType() const { return m_type; }
    int PrintOrientation() const { return m_orientation; }

    void cmdPrint_Click();
    void cmdExport_Click();
    void cmdClose_Click();
    void fg_DblClick();

    QLabel *lbHdr = nullptr;
    QPushButton *cmdExport = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdClose = nullptr;
    QeFlexGrid *fg = nullptr;
    QLabel *lbFooter = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    int m_type = 0;
    int m_orientation = 0;
    bool m_loaded = false;
};
