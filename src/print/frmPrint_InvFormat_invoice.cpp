// The invoice document: company letter block, title, party block, signature table and the
// created-by line, and the mail fields of the print window. The item table is in
// frmPrint_InvFormat_items.cpp.
#include "print/frmPrint_InvFormat.h"

#include "core/QeGlobals.h"
#include "core/QeRecordset.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "platform/VB.h"
#include "platform/print/QeVSPrinter.h"
#include "print/basVP.h"
#include "records/documents/Vouchers_class.h"
#include "records/masters/Accounts_class.h"
#include "records/masters/Companies_class.h"

#include <QCheckBox>

#include <algorithm>

namespace {

// Builds the top and bottom of the invoice document on the preview control and fills the window's
// mail fields. PrintInvoiceDocument reads the voucher by nID and then draws the optional company
// block, the header, the item table and the footer, each appended below the last, so that order is
// the page order. The header sets MailFile, MailSubject, MailBody and MailTo every time it runs,
// so each refresh recomputes them. The footer is drawn through printInvoiceFooter, which takes any
// engine, so invoiceFooterHeight can lay out the same footer on a scratch page and measure it for
// the item table's row fitting.
const QString CrLf = QStringLiteral("\r\n");

// A column that takes what the fixed ones leave keeps a usable width on narrow pages.
double restWidth(int printWidth, int fixed) { return std::max(printWidth - fixed, 500); }

// With no current company object the name is empty, and the mail subject and the "For," line print
// without it.
QString companyName() { return cCompany ? cCompany->CompanyName() : QString(); }

} // namespace

void frmPrint_InvFormat::PrintInvoiceDocument()
{
    Vouchers_class invoice;
    // Not found: the document prints with empty texts and zero amounts.
    invoice.GetRec(QStringLiteral("VoucherID = ") + QString::number(nID));
    // The company block prints only while Letter Head is unchecked; Hide Header is passed through
    // to it unchanged.
    if (!chkLetterHead->isChecked())
        basVP::PrintCompanyHeader(vp, QString(), PrintWidth, QString(), invoice.CompanyID(), chkHideHEader->isChecked());
    PrintInvoiceHeader(invoice);
    PrintInvoiceItems(invoice);
    PrintInvoiceFooter(invoice);
}

void frmPrint_InvFormat::PrintInvoiceHeader(Vouchers_class &invoice)
{
    // Pay mode 1 is the cash case: it prefixes the title with "Cash " and takes the party from the
    // cash party fields on the voucher rather than from an account record.
    const bool cash = invoice.PayModeID() == 1;

    // Title; the table keeps the border style last set on the control.
    basVP::StartTable(vp, 1, 1);
    vp->setColWidth(1, PrintWidth);
    const QString typeName = ThisApp::GetVoucherTypeName(invoice.VoucherTypeID());
    // For example, a type name of "Sales" with pay mode 1 prints "Cash Sales"; any other pay mode
    // prints just "Sales".
    basVP::SetTableCell(vp, 1, 1, cash ? QStringLiteral("Cash ") + typeName : typeName, QePrintEngine::alCenterBottom,
                        QString(), 12, 0, true, false, false, -1);
    vp->EndTable();

    // What Mail It sends.
    MailFile = mailFolderFile();
    MailSubject = QStringLiteral("From ") + companyName();
    MailBody = QStringLiteral("Dear Sir ") + CrLf + QStringLiteral("Please find the attached ") + CrLf + CrLf + CrLf +
               QStringLiteral("Regards") + CrLf + QStringLiteral(" Team ,") + companyName();

    // Party texts.
    Accounts_class party;
    QString partyText;
    QString address;
    // If the account lookup finds nothing, partyText and address stay empty and the party cell
    // prints just its label.
    if (cash) {
        partyText = invoice.CashPartyName();
        address = invoice.CashPartyAdd();
        // The mobile and email lines are added only when they have text, so a cash party with
        // neither gets only its address.
        if (!invoice.CashPartyMobile().isEmpty()) address += CrLf + QStringLiteral("Mobile :") + invoice.CashPartyMobile();
        if (!invoice.CashPartyEmail().isEmpty()) address += CrLf + QStringLiteral("Email :") + invoice.CashPartyEmail();
        // The cash party's own address is the one the mail window offers.
        MailTo = invoice.CashPartyEmail();
    } else if (party.GetRec(QStringLiteral("AccountID=") + QString::number(invoice.AccountID()))) {
        partyText = party.AccountName();
        address = party.AddressLine1() + CrLf + party.MobileNo();
        MailTo = party.EmailID();
    }

    // Party block.
    basVP::StartTable(vp, 5, 3);
    vp->setTableBorder(QePrintEngine::tbAll);
    // Columns 2 and 3 take 6000 between them, so on a 10000-wide page column 1 gets 4000; below
    // 6500 it stays at 500.
    vp->setColWidth(1, restWidth(PrintWidth, 6000));
    vp->setColWidth(2, 2700);
    vp->setColWidth(3, 3300);
    for (int r = 1; r <= 4; ++r) vp->setRowHeight(r, 300);
    vp->setCellRowSpan(1, 1, 4);

    auto small = [this](int row, int col, const QString &text) {
        basVP::SetTableCell(vp, row, col, text, QePrintEngine::alLeftTop, QString(), 8, 0, false, false, false, -1);
    };
    basVP::SetTableCell(vp, 1, 1, QStringLiteral("Party :") + CrLf + partyText, QePrintEngine::alLeftTop, QString(), 12, 0,
                        true, false, false, -1);
    basVP::SetTableCell(vp, 5, 1, address, QePrintEngine::alLeftTop, QString(), 12, 0, true, false, false, -1);
    small(1, 2, QStringLiteral("Inv No :") + invoice.VoucherNoString());
    small(1, 3, QStringLiteral("Inv DT:") + printDate(invoice.VoucherDate()));
    // Type 6 shows the purchase invoice reference and every other type shows the challan. Either
    // row 2 is left empty when its number is blank.
    if (invoice.VoucherTypeID() == 6) {
        if (!invoice.PInvNo().isEmpty()) {
            small(2, 2, QStringLiteral("Pur Inv No :") + invoice.PInvNo());
            small(2, 3, QStringLiteral("Pur Inv Dated :") + printDate(invoice.PInvDate()));
        }
    } else if (!invoice.ChallanNo().isEmpty()) {
        small(2, 2, QStringLiteral("Chalan No :") + invoice.ChallanNo());
        small(2, 3, QStringLiteral("Chalan Dated :") + printDate(invoice.ChallanDate()));
    }
    small(3, 2, QStringLiteral("WayBill Ref No  :") + invoice.WayBillRefNo());
    small(3, 3, QStringLiteral("Way Bill ref Dt :") + printDate(invoice.WayBillRefDate()));
    small(4, 2, QStringLiteral("Party GST No :") + party.GSTNo());
    small(4, 3, QStringLiteral("Party State Code :") + ThisApp::GetStateCode(party.StateID()) + QStringLiteral("(") +
                    ThisApp::GetStateName(party.StateID()) + QStringLiteral(")"));

    const QString transport = QStringLiteral("Transport Details ") + CrLf +
                              QStringLiteral("Transport  :") + ThisApp::GetAccountName(invoice.TransporterID()) + CrLf +
                              QStringLiteral("Bilty No   :") + invoice.BiltyNo() + CrLf +
                              QStringLiteral("Bilty Date :") + printDate(invoice.BiltyDate()) + CrLf +
                              QStringLiteral("Vehice No  :") + invoice.Vehicleno() + CrLf +
                              QStringLiteral("Pkgs       :") + QString::number(invoice.Pkg());
    // The transport labels are padded with spaces to one width, and the fixed-width font keeps
    // their colons in a column.
    basVP::SetTableCell(vp, 5, 2, transport, QePrintEngine::alLeftTop, QStringLiteral("Courier New"), 8, 0, false, false,
                        false, -1);
    basVP::SetTableCell(vp, 5, 3, ThisApp::GetStatutoryInfo(), QePrintEngine::alLeftTop, QStringLiteral("Courier New"), 8,
                        0, false, false, false, -1);
    vp->EndTable();
}

void frmPrint_InvFormat::PrintInvoiceFooter(Vouchers_class &invoice) { printInvoiceFooter(vp, invoice); }

// Drawing on a passed engine lets one layout serve both the preview and the scratch page that
// measures it.
void frmPrint_InvFormat::printInvoiceFooter(QePrintEngine *to, Vouchers_class &invoice)
{
    basVP::StartTable(to, 2, 2);
    to->setTableBorder(QePrintEngine::tbBoxColumns);
    to->setColWidth(1, restWidth(PrintWidth, 2500));
    to->setColWidth(2, 2500);
    basVP::SetTableCell(to, 1, 2, QStringLiteral("For,") + companyName(), QePrintEngine::alRightTop, QString(), 8, 0,
                        false, false, false, -1);
    basVP::SetTableCell(to, 2, 1, QString(), QePrintEngine::alLeftTop, QString(), 8, 0, false, false, false, -1);
    basVP::SetTableCell(to, 2, 2, QStringLiteral("Authorised Signatory"), QePrintEngine::alRightMiddle, QString(), 8, 0,
                        false, false, false, -1);
    // The 800-high second row leaves blank room above "Authorised Signatory" for a signature.
    to->setRowHeight(2, 800);
    to->EndTable();

    printCreatedLine(to, invoice.CreatedByID(), invoice.CreatedOn());
}

// This measures the footer so fitEmptyRows can tell how much page is left for the item table.
double frmPrint_InvFormat::invoiceFooterHeight(Vouchers_class &invoice)
{
    // Laid out on a scratch page of the same paper, margins and font.
    QePrintEngine scratch;
    scratch.setOrientation(QePrintEngine::orPortrait);
    scratch.setPaperSize(vp->PageWidth(), vp->PageHeight());
    // Orientation follows the preview's paper: portrait unless the page is wider than it is high.
    if (vp->PageWidth() > vp->PageHeight()) scratch.setOrientation(QePrintEngine::orLandscape);
    scratch.setMarginLeft(vp->MarginLeft());
    scratch.setMarginRight(vp->MarginRight());
    scratch.setMarginTop(vp->MarginTop());
    scratch.setMarginBottom(vp->MarginBottom());
    scratch.setFont(vp->Font());
    // The document must be started before CurrentY gives the top of the printable area to measure
    // from.
    scratch.StartDoc();
    const double top = scratch.CurrentY();
    printInvoiceFooter(&scratch, invoice);
    // If the footer spills onto a second scratch page, the full page height is returned, so the
    // caller sees that no room is left.
    return scratch.PageCount() == 1 ? scratch.CurrentY() - top : vp->PageHeight();
}

// The query groups the lines of one product on one voucher by unit name. For example, lines of 3
// Box, 1 Box and 4 Nos give "4 Box + 4 Nos". A single unit, no database or a failed query all give
// "".
QString frmPrint_InvFormat::GetItemQtyByUnit(int voucherId, int productId)
{
    if (!cSQL) return QString();
    const QString sql = QStringLiteral("Select Sum(Qty_Selected) as [QT],ProdUnits.ProdUnit from VoucherDetails") +
                        QStringLiteral(" Inner Join ProdUnits on VoucherDetails.SelectedUnitID=ProdUnits.ProdUnitID") +
                        QStringLiteral(" Where ProductID = ") + QString::number(productId) +
                        QStringLiteral(" And VoucherID = ") + QString::number(voucherId) +
                        QStringLiteral(" Group by ProdUnits.ProdUnit");
    QeRecordsetPtr rs = cSQL->GetRecordset(sql, true);
    if (!rs || !rs->IsOpen()) return QString();
    QStringList parts;
    // With fewer than two groups, parts stays empty and the join returns "".
    if (rs->RecordCount() >= 2) {
        while (!rs->IsEOF()) {
            parts << Currency::fromVariant(rs->Value(0)).toPlainText() + QStringLiteral(" ") + rs->Text(1);
            rs->MoveNext();
        }
    }
    rs->Close();
    return parts.join(QStringLiteral(" + "));
}

// The bank name, account number and IFSC are joined in SQL into one text. Without a database
// connection the box prints with no text.
void frmPrint_InvFormat::PrintBankDetails(int companyId)
{
    const QString detail = cSQL ? cSQL->GetText(QStringLiteral("Select BankName || ', Acc No :' || BankAccNo || ', IFSC : ' "
                                                               "|| IFSC as BankDetail From Companies Where CompanyID=") +
                                                QString::number(companyId))
                                : QString();
    basVP::StartTable(vp, 1, 1);
    vp->setTableBorder(QePrintEngine::tbAll);
    vp->setColWidth(1, PrintWidth);
    // The trailing line break adds a blank line below the bank text inside the bordered box.
    basVP::SetTableCell(vp, 1, 1, detail + CrLf, QePrintEngine::alCenterTop, QStringLiteral("Calibri"), 11, 16711680,
                        false, false, false, -1);
    vp->EndTable();
}
