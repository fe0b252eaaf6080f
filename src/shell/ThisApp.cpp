#include "shell/ThisApp.h"

#include "core/QeMain.h"
#include "invoice/frmAddEdit_Invoice.h"
#include "masters/frmAddEdit_AccountGroups.h"
#include "masters/frmAddEdit_Accounts.h"
#include "masters/frmAddEdit_Company.h"
#include "masters/frmAddEdit_Party.h"
#include "masters/frmAddEdit_Products.h"
#include "masters/frmAddEdit_USers.h"
#include "platform/MsgBox.h"
#include "print/frmPrint_InvFormat.h"
#include "reports/frmRpt_Listing.h"
#include "reports/frmRpt_QuickLedger.h"
#include "shell/QeMainMDI.h"
#include "shell/frmChild_Master.h"
#include "shell/frmPopup_New.h"
#include "shell/frmSetup.h"
#include "stock/frmAE_StkJornal.h"
#include "stock/frmAE_StkTransfer.h"
#include "vouchers/frmAddEdit_MultiV.h"
#include "vouchers/frmAddEdit_Voucher.h"

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <memory>

namespace ThisApp {

namespace {
QList<ModalDriver> g_drivers;
FailedCheck g_failed = nullptr;
std::function<void(QWidget *)> g_mdiHost;

// A check failed inside the driver of this window: the drivers still queued are dropped (they
// were written for windows the failed test will not open as it meant to), and the window is
// closed, every modal window still open above it first, so that its loop ends and the failed
// test returns rather than leave a window waiting for a hand that never comes.
void closeAfterFailure(QDialog *dialog)
{
    g_drivers.clear();
    const auto close = [](QWidget *window) {
        if (auto *d = qobject_cast<QDialog *>(window)) {
            d->reject();
            // A window whose own reject keeps it open (it asks first) is closed all the same.
            if (d->isVisible()) { d->QDialog::done(QDialog::Rejected); }
        }
        if (window->isVisible()) { window->hide(); }
    };
    // The latest modal window first; each closed one leaves the next on top. Bounded, so that a
    // window that will not go cannot hold the test here.
    for (int left = 64; left > 0 && dialog->isVisible(); --left) {
        QWidget *top = QApplication::activeModalWidget();
        if (!top || top == dialog) { break; }
        close(top);
    }
    if (dialog->isVisible()) { close(dialog); }
}

QeMainMDI *mainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *m = qobject_cast<QeMainMDI *>(w); m && m->isVisible()) { return m; }
    }
    return nullptr;
}

// Centres a window that opens with no place of its own on the main window, once, when it
// shows: its size is final then. A window the window manager has not framed yet is placed by its
// inside, with a title bar as high as the main window's (or the style's) to come above it. A main
// window still on its way to maximised is taken as the room it will fill.
class CentreOnMainWindow : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWidget *>(watched);
        if (event->type() != QEvent::Show || !window) { return false; }
        window->removeEventFilter(this);
        deleteLater();
        QeMainMDI *main = mainWindow();
        if (!main || window->testAttribute(Qt::WA_Moved)) { return false; }
        QRect room = main->frameGeometry();
        if (main->isMaximized() && main->screen()) { room = main->screen()->availableGeometry(); }
        const QRect frame = window->frameGeometry();
        if (frame != window->geometry()) {
            window->move(room.x() + (room.width() - frame.width()) / 2, room.y() + (room.height() - frame.height()) / 2);
            return false;
        }
        int title = main->geometry().top() - main->frameGeometry().top();
        if (title <= 0 && window->windowFlags().testFlag(Qt::WindowTitleHint)) {
            title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
        }
        const QSize outer = window->size() + QSize(0, title);
        window->move(room.x() + (room.width() - outer.width()) / 2, room.y() + (room.height() - outer.height()) / 2 + title);
        return false;
    }
};
} // namespace

// ---- showing modal windows ----

void PushModalDriver(ModalDriver driver) { g_drivers.append(std::move(driver)); }
void ClearModalDrivers() { g_drivers.clear(); }
void SetFailedCheck(FailedCheck failed) { g_failed = failed; }
int PendingModalDrivers() { return int(g_drivers.size()); }

int ShowModal(QDialog *dialog)
{
    if (!dialog) { return QDialog::Rejected; }
    // A window with no place of its own opens over the main window.
    if (!dialog->testAttribute(Qt::WA_Moved)) { dialog->installEventFilter(new CentreOnMainWindow(dialog)); }
    if (!g_drivers.isEmpty()) {
        ModalDriver driver = g_drivers.takeFirst();
        QPointer<QDialog> guard(dialog);
        QTimer::singleShot(0, dialog, [driver, guard] {
            if (!guard) { return; }
            driver(guard.data());
            if (guard && g_failed && g_failed()) { closeAfterFailure(guard.data()); }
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

// ---- entry windows ----

// Each entry window lives for one opening: made, connected, shown modally, its results read,
// then destroyed, so the next opening starts from a fresh window.

void OpenCompanyForm(int DataID, int enmMode)
{
    {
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
    frm->Connect_Product(DataID, nMode, IsService ? -1 : 0);
    ShowModal(frm.get());
    return frm->ThisFormReturnID;
}

int OpenPartyForm(int nID, int nGrpID, int nMode)
{
    auto frm = std::make_unique<frmAddEdit_Party>();
    frm->Connect_Accounts(nID, nGrpID, nMode);
    ShowModal(frm.get());
    return frm->ThisFormReturnID;
}

int OpenCustomerForm(int id, int mode) { return OpenPartyForm(id, 27, mode); }
int OpenSupplierForm(int id, int mode) { return OpenPartyForm(id, 26, mode); }
int OpenTransporterForm(int id, int mode) { return OpenPartyForm(id, 29, mode); }
int OpenFinanceCompanyForm(int id, int mode) { return OpenPartyForm(id, 32, mode); }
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
void OpenSalesInvoice(int id, int mode) { OpenInvoiceForm(7, id, mode); }
void OpenPurchaseInvoice(int id, int mode) { OpenInvoiceForm(6, id, mode); }
void OpenSalesReturn(int id, int mode) { OpenInvoiceForm(9, id, mode); }
void OpenPurchaseReturn(int id, int mode) { OpenInvoiceForm(8, id, mode); }
void OpenVoucherForm(int vTypeID, int id, int mode)
{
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

bool PickFromPopup(int TypeID, int &SelID, QString &SelName, const QString &Crt, const QString &ThisQry,
                   const QString &thisIDFld, const QString &thisSearchFld)
{
    auto pop = std::make_unique<frmPopup_New>();
    pop->Connect_PopupNew(TypeID, SelID, SelName, Crt, ThisQry, thisIDFld, thisSearchFld);
    ShowModal(pop.get());
    // Only a taken row (its id above 0) counts as a pick; a cancelled or otherwise closed
    // list leaves the caller's id and name as they were.
    const bool picked = !pop->pCancelled && pop->pSelID > 0;
    if (picked) {
        SelID = pop->pSelID;
        SelName = pop->pSelName;
    }
    return picked;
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
    frm->Connect_QuickLedger(accountId, 0);
    ShowModal(frm.get());
}

void OpenSetupList(int setupKind)
{
    frmSetup::Kind kind;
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
