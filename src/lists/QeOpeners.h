#pragma once
// The table of window openers. A window asks for another by what it is through this table; the
// room that starts the program (shell) fills it at start-up with the openers that know each
// window, so that no room below it needs to include a window it opens. ThisApp's openers are thin
// calls into it.

#include <QString>

class QeFlexGrid;

namespace QeOpeners {

struct Table {
    void (*companyForm)(int DataID, int enmMode) = nullptr;
    void (*accountGroupForm)(int DataID, int enmMode) = nullptr;
    void (*userForm)(int DataID, int enmMode) = nullptr;
    int (*productForm)(int DataID, int nMode, bool IsService) = nullptr;
    int (*partyForm)(int nID, int nGrpID, int nMode) = nullptr;
    int (*accountForm)(int DataID, int enmMode) = nullptr;
    void (*invoiceForm)(int nVTypeID, int nID, int nDataMode) = nullptr;
    void (*voucherForm)(int vTypeID, int id, int mode) = nullptr;
    void (*stockJournalForm)(int nStkJornalID, int nMode) = nullptr;
    void (*stockTransferForm)(int nID, int nMode) = nullptr;
    void (*invoicePrint)(int nID, int nVTypeID) = nullptr;
    void (*listingReport)(int nRptTypeID) = nullptr;
    void (*quickLedger)(int accountId) = nullptr;
    void (*setupList)(int setupKind) = nullptr;
    void (*listWindow)(int nChildID) = nullptr;
    void (*gridPrintWindow)(QeFlexGrid *grid, const QString &heading, int orientation, int mailAccountId,
                            int companyId) = nullptr;
    void (*tallyWindow)() = nullptr;
};

// Puts the openers in place (the start-up does it once, before any window opens).
void Install(const Table &table);
// The openers in place. A window asked for before the table is filled is a fault of the
// program's own start-up: it stops with a message naming the opener rather than open nothing.
const Table &Get(const char *opener);

} // namespace QeOpeners
