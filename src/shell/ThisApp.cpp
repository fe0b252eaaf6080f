#include "shell/ThisApp.h"

#include "core/QeMain.h"
#include "invoice/frmAddEdit_Invoice.h"
#include "platform/MsgBox.h"
#include "shell/frmChild_Master.h"

#include <QDialog>
#include <QList>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

namespace ThisApp {

namespace {
QList<ModalDriver> g_drivers;
std::function<void(QWidget *)> g_mdiHost;
} // namespace

// ---- showing modal windows ----

void PushModalDriver(ModalDriver driver) { g_drivers.append(std::move(driver)); }
void ClearModalDrivers() { g_drivers.clear(); }
int PendingModalDrivers() { return int(g_drivers.size()); }

int ShowModal(QDialog *dialog)
{
    if (!dialog) { return QDialog::Rejected; }
    if (!g_drivers.isEmpty()) {
        ModalDriver driver = g_drivers.takeFirst();
        QPointer<QDialog> guard(dialog);
        QTimer::singleShot(0, dialog, [driver, guard] {
            if (guard) { driver(guard.data()); }
        });
        return dialog->exec();
    }
    if (qEnvironmentVariableIsSet("ORNIVEX_TEST")) {
        // Nobody is there to close it.
        return QDialog::Rejected;
    }
    return dialog->exec();
}

void SetMdiHost(std::function<void(QWidget *)> host) { g_mdiHost = std::move(host); }

void ShowMdiChild(QWidget *child)
{
    if (g_mdiHost) {
        g_mdiHost(child);
    } else {
        child->show();
        child->activateWindow();
    }
}

void ShowNotAuthorised()
{
    vb::MsgBox(QStringLiteral("You Are Not Authorised To Use This Feature"));
}

void ShowNotAvailable()
{
    vb::MsgBox(QStringLiteral("This window is not available in this version yet."));
}

// ---- entry windows ----

void OpenCompanyForm(int DataID, int enmMode)
{
    Q_UNUSED(DataID);
    ShowNotAvailable();
    if (enmMode == 2) { QeMain::LoadCompanyRecord(); }
}

void OpenAccountGroupForm(int, int) { ShowNotAvailable(); }
void OpenUserForm(int, int) { ShowNotAvailable(); }
int OpenProductForm(int, int, bool) { ShowNotAvailable(); return 0; }
int OpenPartyForm(int, int, int) { ShowNotAvailable(); return -1; }
int OpenCustomerForm(int id, int mode) { return OpenPartyForm(id, 27, mode); }
int OpenSupplierForm(int id, int mode) { return OpenPartyForm(id, 26, mode); }
int OpenTransporterForm(int id, int mode) { return OpenPartyForm(id, 29, mode); }
int OpenFinanceCompanyForm(int id, int mode) { return OpenPartyForm(id, 32, mode); }
int OpenAccountForm(int, int) { ShowNotAvailable(); return -1; }
void OpenInvoiceForm(int nVTypeID, int nID, int nDataMode)
{
    auto *f = new frmAddEdit_Invoice;
    f->Connect_Invoice(nVTypeID, nID, nDataMode);
    ShowModal(f);
    delete f;
}
void OpenSalesInvoice(int id, int mode) { OpenInvoiceForm(7, id, mode); }
void OpenPurchaseInvoice(int id, int mode) { OpenInvoiceForm(6, id, mode); }
void OpenSalesReturn(int id, int mode) { OpenInvoiceForm(9, id, mode); }
void OpenPurchaseReturn(int id, int mode) { OpenInvoiceForm(8, id, mode); }
void OpenVoucherForm(int, int, int) { ShowNotAvailable(); }
void OpenStockJournalForm(int, int) { ShowNotAvailable(); }
void OpenStockTransferForm(int, int) { ShowNotAvailable(); }

// ---- print, pick-list and report windows ----

void OpenInvoicePrint(int, int) { ShowNotAvailable(); }

bool PickFromPopup(int, int &, QString &, const QString &, const QString &, const QString &, const QString &)
{
    ShowNotAvailable();
    return false;
}

void OpenListingReport(int) { ShowNotAvailable(); }
void OpenQuickLedger(int) { ShowNotAvailable(); }
void OpenSetupList(int) { ShowNotAvailable(); }

// ---- list windows ----

void OpenListWindow(int nChildID)
{
    // A new window for every call, also for a kind already open.
    auto *w = new frmChild_Master();
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->Connect_Child(nChildID);
    ShowMdiChild(w);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        sub->showMaximized();
    w->setFocus();
}
void OpenCompanyList() { OpenListWindow(1); }
void OpenUserList() { OpenListWindow(2); }
void OpenAccountGroupList() { OpenListWindow(11); }
void OpenAccountList() { OpenListWindow(12); }
void OpenCustomerList() { OpenListWindow(13); }
void OpenSupplierList() { OpenListWindow(14); }
void OpenTransporterList() { OpenListWindow(15); }
void OpenFinanceCompanyList() { OpenListWindow(16); }
void OpenGoodsList() { OpenListWindow(27); }
void OpenServicesList() { OpenListWindow(28); }
void OpenSalesList() { OpenListWindow(41); }
void OpenPurchaseList() { OpenListWindow(42); }
void OpenSalesReturnList() { OpenListWindow(43); }
void OpenPurchaseReturnList() { OpenListWindow(44); }
void OpenJournalList() { OpenListWindow(61); }
void OpenContraList() { OpenListWindow(62); }
void OpenReceiptList() { OpenListWindow(63); }
void OpenPaymentList() { OpenListWindow(64); }
void OpenDebitNoteList() { OpenListWindow(65); }
void OpenCreditNoteList() { OpenListWindow(66); }

} // namespace ThisApp
