#pragma once
// Record class of the table TransDetails: the debit and credit lines of a Trans row.
// Key TransDetailID. The columns below stand in property order, each with its kind and, for
// texts, the width the stored-procedure text declares. Each column has a typed getter named
// after it and a setter "set" + its name; the nine members come from QeRecord.

#include "records/masters/QeRecord.h"

#define QE_TRANS_DETAILS_COLUMNS(X) \
    X(AccountID, Integer, 0)         \
    X(AmtAdjusted, Money, 0)         \
    X(BankName, Text, 30)            \
    X(ChqDate, Date, 0)              \
    X(ChqNo, Text, 15)               \
    X(CompanyID, Integer, 0)         \
    X(CreditAmount, Money, 0)        \
    X(DebitAmount, Money, 0)         \
    X(DrCrID, Integer, 0)            \
    X(HideTransaction, Integer, 0)   \
    X(ReconcByID, Integer, 0)        \
    X(ReconcDate, Date, 0)           \
    X(Remarks, Text, 100)            \
    X(RevAccID, Integer, 0)          \
    X(TDSPerc, Money, 0)             \
    X(TransDetailID, Integer, 0)     \
    X(TransID, Integer, 0)           \
    X(VoucherID, Integer, 0)         \
    X(VoucherTypeID, Integer, 0)

class TransDetails_class : public QeRecord {
    QE_RECORD_CLASS_BODY(QE_TRANS_DETAILS_COLUMNS)

public:
    TransDetails_class();
    static const QeTableDef &Table();
};
