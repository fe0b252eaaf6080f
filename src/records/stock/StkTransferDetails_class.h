#pragma once
// Record class of the table StkTransferDetails: the product lines of a stock transfer.
// Key StkTransferDetailID. The columns below stand in property order, each with its kind and, for
// texts, the width the stored-procedure text declares. Each column has a typed getter named
// after it and a setter "set" + its name; the nine members come from QeRecord.

#include "records/masters/QeRecord.h"

#define QE_STK_TRANSFER_DETAILS_COLUMNS(X) \
    X(AltUnitID, Integer, 0)             \
    X(Description, Text, 100)            \
    X(MasterUnitID, Integer, 0)          \
    X(ProductID, Integer, 0)             \
    X(Qty_AltUnit, Money, 0)             \
    X(Qty_MasterUnit, Money, 0)          \
    X(Qty_Selected, Money, 0)            \
    X(SelectedUnitID, Integer, 0)        \
    X(StkTransferDetailID, Integer, 0)   \
    X(StkTransferID, Integer, 0)         \
    X(UnitRelation, Money, 0)

class StkTransferDetails_class : public QeRecord {
    QE_RECORD_CLASS_BODY(QE_STK_TRANSFER_DETAILS_COLUMNS)

public:
    StkTransferDetails_class();
    static const QeTableDef &Table();
};
