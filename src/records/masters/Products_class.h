#pragma once
// Record class of the table Products: goods and services with their units, rates and GST group.
// Key ProductID. The columns below stand in property order, each with its kind and, for
// texts, the width the stored-procedure text declares. Each column has a typed getter named
// after it and a setter "set" + its name; the nine members come from QeRecord.

#include "records/masters/QeRecord.h"

#define QE_PRODUCTS_COLUMNS(X) \
    X(AltUnitID, Integer, 0)      \
    X(CessRate, Money, 0)         \
    X(CreatedByID, Integer, 0)    \
    X(CreatedOn, Date, 0)         \
    X(Description, Text, 250)     \
    X(GSTGroupID, Integer, 0)     \
    X(HSNCode, Text, 50)          \
    X(IsDisabled, Integer, 0)     \
    X(IsNoGST, Integer, 0)        \
    X(IsService, Integer, 0)      \
    X(MRP, Money, 0)              \
    X(OpeningStock, Money, 0)     \
    X(OpeningValue, Money, 0)     \
    X(PrintName, Text, 100)       \
    X(ProdCatID, Integer, 0)      \
    X(ProdGroupID, Integer, 0)    \
    X(ProductCode, Text, 50)      \
    X(ProductID, Integer, 0)      \
    X(ProductName, Text, 100)     \
    X(ProdUnitID, Integer, 0)     \
    X(PurRate, Money, 0)          \
    X(UnitRelation, Money, 0)

class Products_class : public QeRecord {
    QE_RECORD_CLASS_BODY(QE_PRODUCTS_COLUMNS)

public:
    Products_class();
    static const QeTableDef &Table();
};
