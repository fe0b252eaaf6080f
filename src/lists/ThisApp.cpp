#include "lists/ThisApp.h"

#include "lists/QeOpeners.h"
#include "lists/frmPopup_New.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QDialog>
#include <QList>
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

QPointer<QWidget> g_mainWindow;

QWidget *mainWindow() { return g_mainWindow && g_mainWindow->isVisible() ? g_mainWindow.data() : nullptr; }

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
        QWidget *main = mainWindow();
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

void SetMainWindow(QWidget *window) { g_mainWindow = window; }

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
// Each is a thin call into the openers' table, which the start-up fills.

void OpenCompanyForm(int DataID, int enmMode) { QeOpeners::Get("OpenCompanyForm").companyForm(DataID, enmMode); }
void OpenAccountGroupForm(int DataID, int enmMode)
{
    QeOpeners::Get("OpenAccountGroupForm").accountGroupForm(DataID, enmMode);
}
void OpenUserForm(int DataID, int enmMode) { QeOpeners::Get("OpenUserForm").userForm(DataID, enmMode); }
int OpenProductForm(int DataID, int nMode, bool IsService)
{
    return QeOpeners::Get("OpenProductForm").productForm(DataID, nMode, IsService);
}
int OpenPartyForm(int nID, int nGrpID, int nMode) { return QeOpeners::Get("OpenPartyForm").partyForm(nID, nGrpID, nMode); }
int OpenCustomerForm(int id, int mode) { return OpenPartyForm(id, 27, mode); }
int OpenSupplierForm(int id, int mode) { return OpenPartyForm(id, 26, mode); }
int OpenTransporterForm(int id, int mode) { return OpenPartyForm(id, 29, mode); }
int OpenFinanceCompanyForm(int id, int mode) { return OpenPartyForm(id, 32, mode); }
int OpenAccountForm(int DataID, int enmMode) { return QeOpeners::Get("OpenAccountForm").accountForm(DataID, enmMode); }

void OpenInvoiceForm(int nVTypeID, int nID, int nDataMode)
{
    QeOpeners::Get("OpenInvoiceForm").invoiceForm(nVTypeID, nID, nDataMode);
}
void OpenSalesInvoice(int id, int mode) { OpenInvoiceForm(7, id, mode); }
void OpenPurchaseInvoice(int id, int mode) { OpenInvoiceForm(6, id, mode); }
void OpenSalesReturn(int id, int mode) { OpenInvoiceForm(9, id, mode); }
void OpenPurchaseReturn(int id, int mode) { OpenInvoiceForm(8, id, mode); }
void OpenVoucherForm(int vTypeID, int id, int mode) { QeOpeners::Get("OpenVoucherForm").voucherForm(vTypeID, id, mode); }
void OpenStockJournalForm(int nStkJornalID, int nMode)
{
    QeOpeners::Get("OpenStockJournalForm").stockJournalForm(nStkJornalID, nMode);
}
void OpenStockTransferForm(int nID, int nMode) { QeOpeners::Get("OpenStockTransferForm").stockTransferForm(nID, nMode); }

// ---- print, pick-list and report windows ----

void OpenInvoicePrint(int nID, int nVTypeID) { QeOpeners::Get("OpenInvoicePrint").invoicePrint(nID, nVTypeID); }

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

void OpenListingReport(int nRptTypeID) { QeOpeners::Get("OpenListingReport").listingReport(nRptTypeID); }
void OpenQuickLedger(int accountId) { QeOpeners::Get("OpenQuickLedger").quickLedger(accountId); }
void OpenSetupList(int setupKind) { QeOpeners::Get("OpenSetupList").setupList(setupKind); }

// ---- list windows ----

void OpenListWindow(int nChildID) { QeOpeners::Get("OpenListWindow").listWindow(nChildID); }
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

void ShowTallyWindow() { QeOpeners::Get("ShowTallyWindow").tallyWindow(); }

} // namespace ThisApp
