#pragma once
// Record class of the table Trans: one row per voucher or invoice in the books.
// Key TransID. The columns below stand in property order, each with its kind and, for
// texts, the width the stored-procedure text declares. Each column has a typed getter named
// after it and a setter "set" + its name; the nine members come from QeRecord.

#include "records/masters/QeRecord.h"

#define QE_TRANS_COLUMNS(X) \
    X(Amount, Money, 0)                   \
    X(CancelStatus, Integer, 0)           \
    X(CompanyID, Integer, 0)              \
    X(CreatedByID, Integer, 0)            \
    X(CreatedOn, Date, 0)                 \
    X(EffectiveDate, Date, 0)             \
    X(FinYear, Text, 7)                   \
    X(FirstTrans_AccountID, Integer, 0)   \
    X(InvCalTypeID, Integer, 0)           \
    X(IsHold, Integer, 0)                 \
    X(IsLocked, Integer, 0)               \
    X(IsMulti, Integer, 0)                \
    X(LastAlteredByID, Integer, 0)        \
    X(LastAlteredOn, Date, 0)             \
    X(Narration, Text, 100)               \
    X(Ref1ID, Integer, 0)                 \
    X(Ref2ID, Integer, 0)                 \
    X(Ref3ID, Integer, 0)                 \
    X(TallyStatusID1, Integer, 0)         \
    X(TallyStatusID2, Integer, 0)         \
    X(TransID, Integer, 0)                \
    X(VoucherDate, Date, 0)               \
    X(VoucherID, Integer, 0)              \
    X(VoucherNo, Integer, 0)              \
    X(VoucherNoString, Text, 50)          \
    X(VoucherTypeID, Integer, 0)

class Trans_class : public QeRecord {
    QE_RECORD_CLASS_BODY(QE_TRANS_COLUMNS)

public:
    Trans_class();
    static const QeTableDef &Table();
};
