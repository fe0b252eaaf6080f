#pragma once
// Record class of the table VoucherDetails: the goods and service lines of an invoice.
// Key VoucherDetailID. The columns below stand in property order, each with its kind and, for
// texts, the width the stored-procedure text declares. Each column has a typed getter named
// after it and a setter "set" + its name; the nine members come from QeRecord.

#include "records/masters/QeRecord.h"

#define QE_VOUCHER_DETAILS_COLUMNS(X) \
    X(AltUnitID, Integer, 0)            \
    X(Amount, Money, 0)                 \
    X(Cess, Money, 0)                   \
    X(CessRate, Money, 0)               \
    X(CGST, Money, 0)                   \
    X(CGSTRate, Money, 0)               \
    X(Description, Text, 100)           \
    X(HSNCode, Text, 30)                \
    X(IGST, Money, 0)                   \
    X(IGSTRate, Money, 0)               \
    X(IsInterstate, Integer, 0)         \
    X(IsService, Integer, 0)            \
    X(MasterUnitID, Integer, 0)         \
    X(MRP_AltUnit, Money, 0)            \
    X(MRP_MasterUnit, Money, 0)         \
    X(MRP_Selected, Money, 0)           \
    X(NetRate_AltUnit, Money, 0)        \
    X(NetRate_MasterUnit, Money, 0)     \
    X(NetRate_Selected, Money, 0)       \
    X(ProdDiscount, Money, 0)           \
    X(ProdDiscRate, Money, 0)           \
    X(ProductID, Integer, 0)            \
    X(Qty_AltUnit, Money, 0)            \
    X(Qty_MasterUnit, Money, 0)         \
    X(Qty_Selected, Money, 0)           \
    X(SelectedUnitID, Integer, 0)       \
    X(SGST, Money, 0)                   \
    X(SGSTRate, Money, 0)               \
    X(TaxableAmount, Money, 0)          \
    X(UnitRelation, Money, 0)           \
    X(VoucherDetailID, Integer, 0)      \
    X(VoucherID, Integer, 0)

class VoucherDetails_class : public QeRecord {
    QE_RECORD_CLASS_BODY(QE_VOUCHER_DETAILS_COLUMNS)

public:
    VoucherDetails_class();
    static const QeTableDef &Table();
};
