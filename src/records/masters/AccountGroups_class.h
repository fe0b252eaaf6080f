#pragma once
// Record class of the table AccountGroups: the tree of account groups (1 to 32 fixed, users add above 32).
// Key AccountGroupID. The columns below stand in property order, each with its kind and, for
// texts, the width the stored-procedure text declares. Each column has a typed getter named
// after it and a setter "set" + its name; the nine members come from QeRecord.

#include "records/masters/QeRecord.h"

#define QE_ACCOUNT_GROUPS_COLUMNS(X) \
    X(AccountGroup, Text, 50)       \
    X(AccountGroupID, Integer, 0)   \
    X(BaseGroupID, Integer, 0)      \
    X(IsSystem, Integer, 0)         \
    X(LevelID, Integer, 0)          \
    X(ParentGroupID, Integer, 0)

class AccountGroups_class : public QeRecord {
    QE_RECORD_CLASS_BODY(QE_ACCOUNT_GROUPS_COLUMNS)

public:
    AccountGroups_class();
    static const QeTableDef &Table();
};
