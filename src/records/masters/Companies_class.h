#pragma once
// Record class of the table Companies: the business whose books are kept (row 1).
// Key CompanyID. The columns below stand in property order, each with its kind and, for
// texts, the width the stored-procedure text declares. Each column has a typed getter named
// after it and a setter "set" + its name; the nine members come from QeRecord.

#include "records/masters/QeRecord.h"

#define QE_COMPANIES_COLUMNS(X) \
    X(AddressLine1, Text, 100)     \
    X(AddressLine2, Text, 100)     \
    X(BankAccNo, Text, 25)         \
    X(BankBranch, Text, 100)       \
    X(BankName, Text, 50)          \
    X(CINNo, Text, 30)             \
    X(City, Text, 25)              \
    X(CompanyID, Integer, 0)       \
    X(CompanyName, Text, 50)       \
    X(CSTNo, Text, 30)             \
    X(ECCNo, Text, 30)             \
    X(Email, Text, 50)             \
    X(EmailPassword, Text, 30)     \
    X(GSTAccessCode, Text, 100)    \
    X(GSTAPI, Text, 200)           \
    X(GSTNo, Text, 30)             \
    X(IFSC, Text, 25)              \
    X(PANNo, Text, 20)             \
    X(Phone1, Text, 12)            \
    X(Phone2, Text, 12)            \
    X(PinCode, Text, 8)            \
    X(ServiceTaxNo, Text, 30)      \
    X(ShortCode, Text, 3)          \
    X(SMTPPort, Integer, 0)        \
    X(SMTPServer, Text, 30)        \
    X(StateID, Integer, 0)         \
    X(TANNo, Text, 25)             \
    X(TINNo, Text, 30)             \
    X(WEB, Text, 50)

class Companies_class : public QeRecord {
    QE_RECORD_CLASS_BODY(QE_COMPANIES_COLUMNS)

public:
    Companies_class();
    static const QeTableDef &Table();
};
