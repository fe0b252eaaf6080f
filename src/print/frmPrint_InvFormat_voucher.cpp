// The accounting voucher document (journal, payment, receipt, contra, debit and credit note):
// letter block, type, number and date, one row per debit or credit line, the amount in words,
// the narration, the signature table and the created-by line.
#include "print/frmPrint_InvFormat.h"

#include "core/QeGlobals.h"
#include "core/QeRecordset.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "platform/MsgBox.h"
#include "platform/VB.h"
#include "platform/print/QeVSPrinter.h"
#include "print/basNumToWord.h"
#include "print/basVP.h"
#include "records/documents/Trans_class.h"
#include "records/masters/Companies_class.h"

#include <QCheckBox>

#include <algorithm>

namespace {

// Builds the accounting voucher document on the preview control. PrintVoucherDocument reads the
// transaction by nID and stops with a message if it is missing. Otherwise it draws the optional
// company block, then the body, then the footer, each appended below the previous one. The body is
// a title table, a spacer, a table with one row per transaction line, a table with the amount in
// words and the narration, and another spacer. The footer repeats the invoice's signature layout
// without borders and ends with the created-by line.
const QString Verdana = QStringLiteral("Verdana");

QString money(Currency amount) { return basQeGlobal::FormatMoney(amount, true, false); }

} // namespace

void frmPrint_InvFormat::PrintVoucherDocument()
{
    Trans_class voucher;
    // Unlike the invoice, which prints empty when its record is missing, a missing transaction
    // stops with a message before anything is drawn.
    if (!voucher.GetRec(QStringLiteral("TransID=") + QString::number(nID))) {
        vb::MsgBox(QStringLiteral("No Such Transaction Found"), vb::vbOKOnly);
        return;
    }
    if (!chkLetterHead->isChecked())
        basVP::PrintCompanyHeader(vp, QString(), PrintWidth, QString(), voucher.CompanyID(), chkHideHEader->isChecked());
    PrintVoucherBody(voucher);
    PrintVoucherFooter(voucher);
}

void frmPrint_InvFormat::PrintVoucherBody(Trans_class &voucher)
{
    auto cell = [this](int row, int col, const QString &text, int align, const QString &font, int size, bool bold) {
        basVP::SetTableCell(vp, row, col, text, align, font, size, 0, bold, false, false, -1);
    };

    // Title: type, number and date.
    basVP::StartTable(vp, 3, 2);
    vp->setTableBorder(QePrintEngine::tbNone);
    // Integer division halves the width: 9001 gives two columns of 4500.
    vp->setColWidth(1, PrintWidth / 2);
    vp->setColWidth(2, PrintWidth / 2);
    // Merging row 1 across both columns centres the type name over the full width.
    vp->setCellColSpan(1, 1, 2);
    cell(1, 1, ThisApp::GetVoucherTypeName(voucher.VoucherTypeID()), QePrintEngine::alCenterBottom, QString(), 14, true);
    cell(2, 1, QStringLiteral("No : ") + voucher.VoucherNoString(), QePrintEngine::alLeftBottom, Verdana, 8, false);
    cell(2, 2, QStringLiteral("Dated : ") + printDate(voucher.VoucherDate()), QePrintEngine::alRightBottom, Verdana, 8,
         false);
    vp->EndTable();

    basVP::AddSpacer(vp, 300);

    // The lines, in the order they were entered.
    const QString sql =
        QStringLiteral("SELECT TransDetails.DrCrID, Accounts.AccountName, TransDetails.DebitAmount, "
                       "TransDetails.CreditAmount, TransDetails.CompanyID") +
        QStringLiteral(" FROM TransDetails INNER JOIN Accounts ON TransDetails.AccountID = Accounts.AccountID") +
        QStringLiteral("  Where TransDetails.TransID=") + QString::number(voucher.TransID()) +
        QStringLiteral(" Order By TransDetails.TransDetailID");
    QeRecordsetPtr rs = cSQL ? cSQL->GetRecordset(sql, true) : QeRecordsetPtr();
    // Lines is 0 when there is no database or the query fails, and the table then has only its
    // heading row.
    const int lines = rs && rs->IsOpen() ? rs->RecordCount() : 0;
    // One heading row plus one row per transaction line.
    basVP::StartTable(vp, lines + 1, 3);
    vp->setTableBorder(QePrintEngine::tbAll);
    // The two amount columns take 3000, and the account column keeps at least 500: a 3200-wide
    // page gives 200, which is raised to 500.
    vp->setColWidth(1, std::max(PrintWidth - 3000, 500));
    vp->setColWidth(2, 1500);
    vp->setColWidth(3, 1500);
    cell(1, 1, QStringLiteral("Account"), QePrintEngine::alLeftBottom, Verdana, 8, true);
    cell(1, 2, QStringLiteral("Debit"), QePrintEngine::alCenterBottom, Verdana, 8, true);
    cell(1, 3, QStringLiteral("Credit"), QePrintEngine::alCenterBottom, Verdana, 8, true);
    int row = 1;
    // The lines > 0 test keeps the loop from touching a null or unopened record set.
    while (lines > 0 && !rs->IsEOF()) {
        ++row;
        cell(row, 1, rs->Text(QStringLiteral("AccountName")), QePrintEngine::alLeftBottom, Verdana, 8, false);
        // A line with DrCrID 1 fills the Debit column and any other value fills Credit. The
        // opposite cell is set empty each time, so every row has all three cells set.
        if (rs->Value(QStringLiteral("DrCrID")).toInt() == 1) {
            cell(row, 2, money(Currency::fromVariant(rs->Value(QStringLiteral("DebitAmount")))),
                 QePrintEngine::alRightBottom, Verdana, 8, false);
            cell(row, 3, QString(), QePrintEngine::alRightBottom, Verdana, 8, false);
        } else {
            cell(row, 2, QString(), QePrintEngine::alRightBottom, Verdana, 8, false);
            cell(row, 3, money(Currency::fromVariant(rs->Value(QStringLiteral("CreditAmount")))),
                 QePrintEngine::alRightBottom, Verdana, 8, false);
        }
        rs->MoveNext();
    }
    if (rs && rs->IsOpen()) rs->Close();
    vp->EndTable();

    // Amount in words and narration.
    basVP::StartTable(vp, 4, 1);
    vp->setTableBorder(QePrintEngine::tbNone);
    vp->setColWidth(1, PrintWidth);
    cell(1, 1,
         QStringLiteral("Amount In Words :") +
             basNumToWord::AmountInWords(voucher.Amount().toPlainText(), false, QString(), QString(), QString(), false),
         QePrintEngine::alLeftBottom, Verdana, 8, false);
    cell(3, 1, QString(), QePrintEngine::alLeftBottom, Verdana, 8, false);
    cell(4, 1, QStringLiteral("Remarks : ") + voucher.Narration(), QePrintEngine::alLeftBottom, Verdana, 8, false);
    vp->EndTable();

    basVP::AddSpacer(vp, 300);
}

void frmPrint_InvFormat::PrintVoucherFooter(Trans_class &voucher)
{
    // With no current company object, the "For," line prints without a name.
    const QString company = cCompany ? cCompany->CompanyName() : QString();
    basVP::StartTable(vp, 2, 2);
    vp->setTableBorder(QePrintEngine::tbNone);
    vp->setColWidth(1, std::max(PrintWidth - 2500, 500));
    vp->setColWidth(2, 2500);
    basVP::SetTableCell(vp, 1, 2, QStringLiteral("For,") + company, QePrintEngine::alRightTop, QString(), 8, 0, false,
                        false, false, -1);
    basVP::SetTableCell(vp, 2, 2, QStringLiteral("Authorised Signatory"), QePrintEngine::alRightMiddle, QString(), 8, 0,
                        false, false, false, -1);
    // The 800-high second row gives room above "Authorised Signatory" for a signature, the same as
    // on the invoice.
    vp->setRowHeight(2, 800);
    vp->EndTable();

    // The created-by line follows the signature table, so it is the document's last line.
    printCreatedLine(vp, voucher.CreatedByID(), voucher.CreatedOn());
}
