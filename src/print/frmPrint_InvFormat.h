#pragma once
// The invoice and voucher print window "Print": one invoice (voucher types 6 to 9) or one
// accounting voucher (types 1 to 3 and 10 to 12) as a finished document in the preview, with
// margins, copies and rows per page to adjust, printing, PDF export and mailing as a PDF.
//
// The invoice document is built in frmPrint_InvFormat_invoice.cpp (letter block, title, party
// block, signature and created-by line) and frmPrint_InvFormat_items.cpp (item table, totals
// and amount in words); the voucher document in frmPrint_InvFormat_voucher.cpp.

#include <QDialog>
#include <QString>

#include <memory>

class QCheckBox;
class QDateTime;
class QFrame;
class QLabel;
class QPushButton;
class QScrollBar;
class QSpinBox;
namespace QeSafeWrite {
class WorkFolder;
}
class QePrintEngine;
class QWidget;
class QeVSPrinter;
class Trans_class;
class Vouchers_class;

class frmPrint_InvFormat : public QDialog {
    Q_OBJECT
public:
    explicit frmPrint_InvFormat(QWidget *parent = nullptr);
    ~frmPrint_InvFormat() override;

    QeVSPrinter *vp;
    QWidget *picRBar;
    QFrame *frSetting;
    QLabel *lbLMCaption;
    QLabel *lbLM;
    QSpinBox *udLM;
    QLabel *lbTMCaption;
    QLabel *lbTM;
    QSpinBox *udTM;
    QLabel *lbPWCaption;
    QLabel *lbPW;
    QSpinBox *udPW;
    QLabel *lbCopiesCaption;
    QLabel *lbCopies;
    QSpinBox *udCopies;
    QLabel *lbICountCaption;
    QScrollBar *hsICount;
    QLabel *lbICount;
    QCheckBox *chkLetterHead;
    QCheckBox *chkHideHEader;
    QPushButton *cmdRefresh;
    QPushButton *cmdPrint;
    QPushButton *cmdMailIt;
    QPushButton *cmdExportPDF;
    QPushButton *cmdClose;

    // Stores the record and voucher type, restores the remembered settings and builds the
    // first preview.
    void Connect_PrintInvFormat(int nID, int nVTypeID);
    // Busy pointer, then BuildPreview.
    void Refresh();
    // Rebuilds the document from the database with the window's settings.
    void BuildPreview();

    // ---- the invoice document ----
    void PrintInvoiceDocument();
    void PrintInvoiceHeader(Vouchers_class &invoice);
    void PrintInvoiceItems(Vouchers_class &invoice);
    void PrintInvoiceFooter(Vouchers_class &invoice);
    // "2 Box + 5 Nos" when one product stands on the invoice in two or more units; else "".
    QString GetItemQtyByUnit(int voucherId, int productId);
    void PrintBankDetails(int companyId);

    // ---- the voucher document ----
    void PrintVoucherDocument();
    void PrintVoucherBody(Trans_class &voucher);
    void PrintVoucherFooter(Trans_class &voucher);

    // A borderless row of three texts across the printable width (left, right, right-middle).
    void PrintThreeTexts(const QString &text1, const QString &text2, const QString &text3);

    // ---- window state ----
    int nID = 0;
    int nVTypeID = 0;
    int PrintWidth = 0;
    // The temporary PDF for mailing, in a working folder of the window's own, named by the
    // folder's handle (as the mail window shows and reads it); empty until an invoice header
    // has been built.
    QString MailFile;
    QString MailTo;
    QString MailSubject;
    QString MailBody;

public slots:
    void cmdRefresh_Click();
    void chkLetterHead_Click();
    void chkHideHEader_Click();
    void cmdPrint_Click();
    void cmdExportPDF_Click();
    void cmdMailIt_Click();
    void cmdClose_Click();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void Form_QueryUnload();
    QString mailFolderFile();
    // Dates the program stores for "no date" print as an empty text.
    static QString printDate(const QDateTime &date);
    // The footer's last line: who made the document and at what time.
    void printCreatedLine(QePrintEngine *to, int createdById, const QDateTime &createdOn);
    // The invoice's signature table and created-by line, on the preview or on a scratch page.
    void printInvoiceFooter(QePrintEngine *to, Vouchers_class &invoice);
    // How high the invoice's footer stands on the page.
    double invoiceFooterHeight(Vouchers_class &invoice);
    // Lets the empty rows from..to of the item table being built give up height, when at their
    // own height they would push the rest of the invoice onto a further page.
    void fitEmptyRows(int from, int to, Vouchers_class &invoice);

    std::unique_ptr<QeSafeWrite::WorkFolder> m_mailDir;
    bool m_mailFolderFailed = false;
    bool m_loaded = false;
    // The preview's paper is the one the print dialog chose, not the Page Width setting's.
    bool m_paperFromDialog = false;
    int m_pageHandler = -1;
};
