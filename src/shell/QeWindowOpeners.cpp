/*
 * Supplies the functions behind QeOpeners' table. Each private opener builds its window, connects
 * it with its arguments and shows it through ThisApp's ShowModal or ShowMdiChild. The product,
 * party and account openers then return ThisFormReturnID, read after the window has closed.
 * Install puts every opener into one Table and hands that table to QeOpeners::Install, and nothing
 * else here is visible outside. Modal windows are held by unique_ptr and destroyed when their
 * opener returns. List windows are allocated on the heap and delete themselves when closed.
 */
#include "shell/QeWindowOpeners.h"

#include "invoice/frmAddEdit_Invoice.h"
#include "lists/QeOpeners.h"
#include "lists/ThisApp.h"
#include "masters/frmAddEdit_AccountGroups.h"
#include "masters/frmAddEdit_Accounts.h"
#include "masters/frmAddEdit_Company.h"
#include "masters/frmAddEdit_Party.h"
#include "masters/frmAddEdit_Products.h"
#include "masters/frmAddEdit_USers.h"
#include "print/frmPrint_Grid.h"
#include "print/frmPrint_InvFormat.h"
#include "reports/frmRpt_Listing.h"
#include "reports/frmRpt_QuickLedger.h"
#include "shell/QeMain.h"
#include "shell/frmChild_Master.h"
#include "shell/frmSetup.h"
#include "stock/frmAE_StkJornal.h"
#include "stock/frmAE_StkTransfer.h"
#include "tally/frmChild_Tally.h"
#include "vouchers/frmAddEdit_MultiV.h"
#include "vouchers/frmAddEdit_Voucher.h"

#include <QMdiSubWindow>

#include <memory>

namespace QeWindowOpeners {

using ThisApp::ShowMdiChild;
using ThisApp::ShowModal;

namespace {

// ---- entry windows ----

// Each entry window lives for one opening: made, connected, shown modally, its results read,
// then destroyed, so the next opening starts from a fresh window.

void OpenCompanyForm(int DataID, int enmMode)
{
    {
        // The inner scope destroys the company window before the company record is reloaded below.
        auto frm = std::make_unique<frmAddEdit_Company>();
        frm->Connect_Company(DataID, enmMode);
        ShowModal(frm.get());
    }
    // Whatever happened in the window, the program's company record is read again.
    if (enmMode == 2) { QeMain::LoadCompanyRecord(); }
}

void OpenAccountGroupForm(int DataID, int enmMode)
{
    auto frm = std::make_unique<frmAddEdit_AccountGroups>();
    frm->Connect_AccGrp(DataID, enmMode);
    ShowModal(frm.get());
}

void OpenUserForm(int DataID, int enmMode)
{
    auto frm = std::make_unique<frmAddEdit_USers>();
    frm->Connect_Users(DataID, enmMode);
    ShowModal(frm.get());
}

int OpenProductForm(int DataID, int nMode, bool IsService)
{
    auto frm = std::make_unique<frmAddEdit_Products>();
    // A service is passed as -1 and goods as 0.
    frm->Connect_Product(DataID, nMode, IsService ? -1 : 0);
    ShowModal(frm.get());
    // The value is read while frm still lives; the window is destroyed only after the return value
    // has been taken.
    return frm->ThisFormReturnID;
}

int OpenPartyForm(int nID, int nGrpID, int nMode)
{
    auto frm = std::make_unique<frmAddEdit_Party>();
    frm->Connect_Accounts(nID, nGrpID, nMode);
    ShowModal(frm.get());
    return frm->ThisFormReturnID;
}

int OpenAccountForm(int DataID, int enmMode)
{
    auto frm = std::make_unique<frmAddEdit_Accounts>();
    frm->Connect_AddEditAccount(DataID, enmMode);
    ShowModal(frm.get());
    return frm->ThisFormReturnID;
}

void OpenInvoiceForm(int nVTypeID, int nID, int nDataMode)
{
    auto f = std::make_unique<frmAddEdit_Invoice>();
    f->Connect_Invoice(nVTypeID, nID, nDataMode);
    ShowModal(f.get());
}
void OpenVoucherForm(int vTypeID, int id, int mode)
{
    // Type 1 goes to the multi-entry window. Every other type goes to frmAddEdit_Voucher with both
    // trailing arguments at -1.
    if (vTypeID == 1) {
        auto frm = std::make_unique<frmAddEdit_MultiV>();
        frm->Connect_MultiV(vTypeID, id, mode);
        ShowModal(frm.get());
        return;
    }
    auto frm = std::make_unique<frmAddEdit_Voucher>();
    frm->Connect_AddEditAdvVoucher(vTypeID, id, mode, -1, -1);
    ShowModal(frm.get());
}
void OpenStockJournalForm(int nStkJornalID, int nMode)
{
    auto frm = std::make_unique<frmAE_StkJornal>();
    frm->Connect_AddEditStkJournal(nStkJornalID, nMode);
    ShowModal(frm.get());
}

void OpenStockTransferForm(int nID, int nMode)
{
    auto frm = std::make_unique<frmAE_StkTransfer>();
    frm->Connect_StkTransfer(nID, nMode);
    ShowModal(frm.get());
}

// ---- print, pick-list and report windows ----

void OpenInvoicePrint(int nID, int nVTypeID)
{
    auto frm = std::make_unique<frmPrint_InvFormat>();
    frm->Connect_PrintInvFormat(nID, nVTypeID);
    ShowModal(frm.get());
}

void OpenListingReport(int nRptTypeID)
{
    // A new window for every opening.
    auto frm = std::make_unique<frmRpt_Listing>();
    frm->Connect_ListingRpt(nRptTypeID);
    ShowModal(frm.get());
}

void OpenQuickLedger(int accountId)
{
    auto frm = std::make_unique<frmRpt_QuickLedger>();
    // The ledger always opens with 0 as its second argument.
    frm->Connect_QuickLedger(accountId, 0);
    ShowModal(frm.get());
}

void OpenSetupList(int setupKind)
{
    frmSetup::Kind kind;
    // An unknown kind opens no window. SetupKind fills kind with the table, key, query and caption
    // used by Connect.
    if (!frmSetup::SetupKind(setupKind, kind)) { return; }
    auto w = std::make_unique<frmSetup>();
    w->Connect(kind.table, kind.keyColumn, kind.sql, kind.caption, kind.deleteAfter, kind.editAfter);
    ShowModal(w.get());
}

// ---- list windows ----

void OpenListWindow(int nChildID)
{
    // A new window for every call, also for a kind already open.
    auto *w = new frmChild_Master();
    // The window is created with a raw new and freed by Qt when it closes, so no pointer to it is
    // kept here.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->Connect_Child(nChildID);
    // With an MDI host set, the host places the window. Without one, it shows as a top-level
    // window, and the cast below then finds no sub-window, so nothing is maximised.
    ShowMdiChild(w);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        sub->showMaximized();
    // Focus is set after showing and maximising, so it lands in the new window.
    w->setFocus();
}

// ---- windows the lists and tools open ----

void OpenGridPrint(QeFlexGrid *grid, const QString &heading, int orientation, int mailAccountId, int companyId)
{
    // All arguments are forwarded unchanged to the print window's own static opener.
    frmPrint_Grid::ShowPrintGrid(grid, heading, orientation, mailAccountId, companyId);
}

void OpenTallyWindow() { frmChild_Tally::ShowTallyWindow(); }

} // namespace

void Install()
{
    // Every slot is assigned on each call, so a repeated Install hands over the same functions
    // again.
    QeOpeners::Table t;
    t.companyForm = OpenCompanyForm;
    t.accountGroupForm = OpenAccountGroupForm;
    t.userForm = OpenUserForm;
    t.productForm = OpenProductForm;
    t.partyForm = OpenPartyForm;
    t.accountForm = OpenAccountForm;
    t.invoiceForm = OpenInvoiceForm;
    t.voucherForm = OpenVoucherForm;
    t.stockJournalForm = OpenStockJournalForm;
    t.stockTransferForm = OpenStockTransferForm;
    t.invoicePrint = OpenInvoicePrint;
    t.listingReport = OpenListingReport;
    t.quickLedger = OpenQuickLedger;
    t.setupList = OpenSetupList;
    t.listWindow = OpenListWindow;
    t.gridPrintWindow = OpenGridPrint;
    t.tallyWindow = OpenTallyWindow;
    QeOpeners::Install(t);
}

} // namespace QeWindowOpeners
