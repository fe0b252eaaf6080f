#pragma once
// Record class of the table StkJornal: stock journal headers (voucher type 51).
// Key StkJornalID. The columns below stand in property order, each with its kind and, for
// texts, the width the stored-procedure text declares. Each column has a typed getter named
// after it and a setter "set" + its name; the nine members come from QeRecord.

#include "records/masters/QeRecord.h"

#define QE_STK_JORNAL_COLUMNS(X) \
    X(CancelStatus, Integer, 0)      \
    X(CompanyID, Integer, 0)         \
    X(CreatedByID, Integer, 0)       \
    X(CreatedOn, Date, 0)            \
    X(FinYear, Text, 7)              \
    X(GodownID, Integer, 0)          \
    X(LastAlteredByID, Integer, 0)   \
    X(LastAlteredOn, Date, 0)        \
    X(Remarks, Text, 200)            \
    X(StkJornalDate, Date, 0)        \
    X(StkJornalID, Integer, 0)       \
    X(StkJornalNo, Integer, 0)       \
    X(TallyStatusID, Integer, 0)     \
    X(VoucherTypeID, Integer, 0)

class StkJornal_class : public QeRecord {
    QE_RECORD_CLASS_BODY(QE_STK_JORNAL_COLUMNS)

public:
    StkJornal_class();
    static const QeTableDef &Table();
};
