#pragma once
// Record class of the table GSTGroups: the GST rate groups of the products (row 0: GST not applicable).
// Key GSTGroupID. The columns below stand in property order, each with its kind and, for
// texts, the width the stored-procedure text declares. Each column has a typed getter named
// after it and a setter "set" + its name; the nine members come from QeRecord.

#include "records/masters/QeRecord.h"

#define QE_GSTGROUPS_COLUMNS(X) \
    X(CGST, Money, 0)           \
    X(GSTGroup, Text, 50)       \
    X(GSTGroupID, Integer, 0)   \
    X(SGST, Money, 0)

class GSTGroups_class : public QeRecord {
    QE_RECORD_CLASS_BODY(QE_GSTGROUPS_COLUMNS)

public:
    GSTGroups_class();
    static const QeTableDef &Table();
};
