#pragma once
// Record class of the table StkJornalDetails: the product lines of a stock journal (Qty below 0 removes stock).
// Key StkJornalDetailID. The columns below stand in property order, each with its kind and, for
// texts, the width the stored-procedure text declares. Each column has a typed getter named
// after it and a setter "set" + its name; the nine members come from QeRecord.

#include "records/masters/QeRecord.h"

#define QE_STK_JORNAL_DETAILS_COLUMNS(X) \
    X(Amount, Money, 0)                \
    X(ProductID, Integer, 0)           \
    X(ProdUnitID, Integer, 0)          \
    X(PurRate, Money, 0)               \
    X(Qty, Money, 0)                   \
    X(StkJornalDetailID, Integer, 0)   \
    X(StkJornalID, Integer, 0)

class StkJornalDetails_class : public QeRecord {
    QE_RECORD_CLASS_BODY(QE_STK_JORNAL_DETAILS_COLUMNS)

public:
    StkJornalDetails_class();
    static const QeTableDef &Table();
};
