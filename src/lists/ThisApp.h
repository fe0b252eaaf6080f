#pragma once
// Window openers, each a thin call into the openers' table that the start-up fills (the top room
// knows how each window is prepared, shown and torn down), showing modal windows, the combo
// fillers and look-ups the windows share, and the not-authorised message.

#include "platform/Currency.h"

#include <QDateTime>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace ThisApp {

// ---- showing modal windows ----
// Shows a window modally and returns its result. Tests queue drivers: each modal window that
// opens takes the first queued driver, which acts on it (and closes it) from inside the
// window's own event loop. With no driver under the test runner the window is rejected at once.
using ModalDriver = std::function<void(QDialog *)>;
int ShowModal(QDialog *dialog);
void PushModalDriver(ModalDriver driver);
void ClearModalDrivers();
int PendingModalDrivers();
// Tells whether the running test has failed; the tests set it (the program has none). A check
// that fails inside a driver only leaves the driver: when this says so after a driver returns,
// the window it was given is closed (every modal window still open above it first) and the
// drivers still queued are dropped, so that the failed test ends at once.
using FailedCheck = bool (*)();
void SetFailedCheck(FailedCheck failed);

// The window the program's windows open inside (the main window's MDI area), when it exists.
void SetMdiHost(std::function<void(QWidget *child)> host);
void ShowMdiChild(QWidget *child);
// The main window, which a modal window with no place of its own opens over while it shows.
void SetMainWindow(QWidget *window);

// ---- entry windows ----
void OpenCompanyForm(int DataID, int enmMode);
void OpenAccountGroupForm(int DataID, int enmMode);
void OpenUserForm(int DataID, int enmMode);
int OpenProductForm(int DataID, int nMode, bool IsService);
int OpenPartyForm(int nID, int nGrpID, int nMode);
int OpenCustomerForm(int id, int mode);
int OpenSupplierForm(int id, int mode);
int OpenTransporterForm(int id, int mode);
int OpenFinanceCompanyForm(int id, int mode);
int OpenAccountForm(int DataID, int enmMode);
void OpenInvoiceForm(int nVTypeID, int nID, int nDataMode);
void OpenSalesInvoice(int id, int mode);
void OpenPurchaseInvoice(int id, int mode);
void OpenSalesReturn(int id, int mode);
void OpenPurchaseReturn(int id, int mode);
void OpenVoucherForm(int vTypeID, int id, int mode);
void OpenStockJournalForm(int nStkJornalID, int nMode);
void OpenStockTransferForm(int nID, int nMode);

// ---- print, pick-list and report windows ----
void OpenInvoicePrint(int nID, int nVTypeID);
bool PickFromPopup(int TypeID, int &SelID, QString &SelName, const QString &Crt = QString(),
                   const QString &ThisQry = QString(), const QString &thisIDFld = QString(),
                   const QString &thisSearchFld = QString());
void OpenListingReport(int nRptTypeID);
void OpenQuickLedger(int accountId);
void OpenSetupList(int setupKind);

// ---- list windows ----
void OpenListWindow(int nChildID);
void OpenCompanyList();
void OpenUserList();
void OpenAccountGroupList();
void OpenAccountList();
void OpenCustomerList();
void OpenSupplierList();
void OpenTransporterList();
void OpenFinanceCompanyList();
void OpenGoodsList();
void OpenServicesList();
void OpenSalesList();
void OpenPurchaseList();
void OpenSalesReturnList();
void OpenPurchaseReturnList();
void OpenJournalList();
void OpenContraList();
void OpenReceiptList();
void OpenPaymentList();
void OpenDebitNoteList();
void OpenCreditNoteList();

// ---- tools ----
void ShowTallyWindow();

// ---- combo fillers: (combo, extra condition text, select first, id to select) ----
void FillProdGroupCombo(QWidget *cbo, const QString &crt = QString(), bool selectFirst = false, int setItemData = -1);
void FillProdCatCombo(QWidget *cbo, const QString &crt = QString(), bool selectFirst = false, int setItemData = -1);
void FillAccountCombo(QWidget *cbo, const QString &crt = QString(), bool selectFirst = false, int setItemData = -1);
void FillGodownCombo(QWidget *cbo, const QString &crt = QString(), bool selectFirst = false, int setItemData = -1);
void FillCompanyCombo(QWidget *cbo, const QString &crt = QString(), bool selectFirst = false, int setItemData = -1);
void FillRegTypeCombo(QWidget *cbo, const QString &crt = QString(), bool selectFirst = false, int setItemData = -1);
void FillStateCombo(QWidget *cbo, const QString &crt = QString(), bool selectFirst = false, int setItemData = -1);
void FillGSTGroupCombo(QWidget *cbo, const QString &crt = QString(), bool selectFirst = false, int setItemData = -1);
void FillProdUnitCombo(QWidget *cbo, const QString &crt = QString(), bool selectFirst = false, int setItemData = -1);
void FillAccountGroupCombo(QWidget *cbo, const QString &crt = QString(), bool selectFirst = false, int setItemData = -1);
void FillTransporterCombo(QWidget *cbo, const QString &crt = QString(), bool selectFirst = false, int setItemData = -1);
void FillFinanceCompanyCombo(QWidget *cbo, const QString &crt = QString(), bool selectFirst = false, int setItemData = -1);
void FillCashLedgerCombo(QWidget *cbo, const QString &crt = QString(), bool selectFirst = false, int setItemData = -1);
void FillPartyCombo(QWidget *cbo, const QString &crt = QString(), bool selectFirst = false, int setItemData = -1);
void FillAccountStatusCombo(QWidget *cbo, bool selectFirst = false, int setItemData = -1);

// ---- look-ups ----
int GetProductUnitID(int productId);
QString GetProductName(int productId);
QString GetProdUnitName(int prodUnitId);
int GetAccountBaseGroupID(int accountId);
int GetGroupBaseGroupID(int accountGroupId);
QString GetUserNameByID(int userId);
QString GetAccountName(int accountId);
QString GetStateCode(int stateId);
QString GetStateName(int stateId);
Currency GetProductPurRate(int productId);
int IsProductUsed(int productId);

// ---- document numbers, voucher types and other services ----
// The next number of the type in the date's financial year; 0 when the largest stored number
// has no 32-bit number after it.
int GetNextVoucherNo(const QDateTime &date, int voucherTypeId, int companyId);
// The next VoucherID of the type (1 when none or on a database error); 0 when the largest one
// has no 32-bit number after it.
int GetNextVoucherID(int voucherTypeId);
QString GetVoucherTypeName(int voucherTypeId);
QString GetVoucherTypeAbbr(int voucherTypeId);
QString GetStatutoryInfo();
Currency GetPercent(Currency whole, Currency part);
Currency GetAccountBalance(int accountId, const QString &crt = QString(), int unused = 0);

void ShowNotAuthorised();

} // namespace ThisApp
