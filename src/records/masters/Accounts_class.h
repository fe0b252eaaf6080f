#pragma once
// Record class of the table Accounts: ledger accounts and parties.
// Key AccountID. The columns below stand in property order, each with its kind and, for
// texts, the width the stored-procedure text declares. Each column has a typed getter named
// after it and a setter "set" + its name; the nine members come from QeRecord.

#include "records/masters/QeRecord.h"

#define QE_ACCOUNTS_COLUMNS(X) \
    X(AccountGroupID, Integer, 0)    \
    X(AccountID, Integer, 0)         \
    X(AccountName, Text, 100)        \
    X(AccountStatusID, Integer, 0)   \
    X(AddressLine1, Text, 200)       \
    X(AddressLine2, Text, 100)       \
    X(AddressLine3, Text, 100)       \
    X(BaseGroupID, Integer, 0)       \
    X(City, Text, 50)                \
    X(CompanyID, Integer, 0)         \
    X(CreatedByID, Integer, 0)       \
    X(CreatedOn, Date, 0)            \
    X(EmailID, Text, 50)             \
    X(FCMID, Text, 200)              \
    X(GSTNo, Text, 15)               \
    X(IsDisabled, Integer, 0)        \
    X(IsECom, Integer, 0)            \
    X(IsSystem, Integer, 0)          \
    X(MobileNo, Text, 10)            \
    X(OpeningBalance, Money, 0)      \
    X(PANNo, Text, 10)               \
    X(Password, Text, 10)            \
    X(PhoneNo, Text, 15)             \
    X(PLGID, Integer, 0)             \
    X(RegTypeID, Integer, 0)         \
    X(StateID, Integer, 0)           \
    X(TransporterID, Integer, 0)

class Accounts_class : public QeRecord {
    QE_RECORD_CLASS_BODY(QE_ACCOUNTS_COLUMNS)

public:
    Accounts_class();
    static const QeTableDef &Table();
};
