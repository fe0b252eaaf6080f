#pragma once
// Record class of the table Vouchers: invoice headers (sales, purchase and their returns).
// Key VoucherID. The columns below stand in property order, each with its kind and, for
// texts, the width the stored-procedure text declares. Each column has a typed getter named
// after it and a setter "set" + its name; the nine members come from QeRecord.

#include "records/masters/QeRecord.h"

#define QE_VOUCHERS_COLUMNS(X) \
    X(AccountID, Integer, 0)           \
    X(BiltyDate, Date, 0)              \
    X(BiltyNo, Text, 50)               \
    X(CancelStatus, Integer, 0)        \
    X(CashPartyAdd, Text, 100)         \
    X(CashPartyEmail, Text, 50)        \
    X(CashPartyMobile, Text, 10)       \
    X(CashPartyName, Text, 50)         \
    X(ChallanDate, Date, 0)            \
    X(ChallanNo, Text, 50)             \
    X(CompanyID, Integer, 0)           \
    X(ConsigneeID, Integer, 0)         \
    X(CreatedByID, Integer, 0)         \
    X(CreatedOn, Date, 0)              \
    X(CreditDays, Integer, 0)          \
    X(Discount, Money, 0)              \
    X(ExportStatusID, Integer, 0)      \
    X(FinalisedStatusID, Integer, 0)   \
    X(FinThrAccID, Integer, 0)         \
    X(FinYear, Text, 7)                \
    X(GodownID, Integer, 0)            \
    X(InvAccID, Integer, 0)            \
    X(InvCalTypeID, Integer, 0)        \
    X(InvCatID, Integer, 0)            \
    X(IsECommerce, Integer, 0)         \
    X(isFinance, Integer, 0)           \
    X(IsInterstate, Integer, 0)        \
    X(LastAlteredByID, Integer, 0)     \
    X(LastAlteredOn, Date, 0)          \
    X(NetAmount, Money, 0)             \
    X(NPRemarks, Text, 200)            \
    X(Party_GSTNo, Text, 25)           \
    X(Party_RegTypeID, Integer, 0)     \
    X(Party_StateID, Integer, 0)       \
    X(PayModeID, Integer, 0)           \
    X(PInvDate, Date, 0)               \
    X(PInvNo, Text, 50)                \
    X(Pkg, Integer, 0)                 \
    X(Remarks, Text, 200)              \
    X(ReviewCalculation, Integer, 0)   \
    X(Roundup, Money, 0)               \
    X(Total_Cess, Money, 0)            \
    X(Total_CGST, Money, 0)            \
    X(Total_IGST, Money, 0)            \
    X(Total_SGST, Money, 0)            \
    X(Total_Tax, Money, 0)             \
    X(Total_Taxable, Money, 0)         \
    X(TotalAmount, Money, 0)           \
    X(TransID_FinRcpt, Integer, 0)     \
    X(TransporterID, Integer, 0)       \
    X(Vehicleno, Text, 50)             \
    X(VoucherDate, Date, 0)            \
    X(VoucherID, Integer, 0)           \
    X(VoucherNo, Integer, 0)           \
    X(VoucherNoString, Text, 25)       \
    X(VoucherTypeID, Integer, 0)       \
    X(WayBillRefDate, Date, 0)         \
    X(WayBillRefNo, Text, 50)

class Vouchers_class : public QeRecord {
    QE_RECORD_CLASS_BODY(QE_VOUCHERS_COLUMNS)

public:
    Vouchers_class();
    static const QeTableDef &Table();
};
