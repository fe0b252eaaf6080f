#pragma once
// Record class of the table Users: the people who may log in, with their own mail account.
// Key UserID. The columns below stand in property order, each with its kind and, for
// texts, the width the stored-procedure text declares. Each column has a typed getter named
// after it and a setter "set" + its name; the nine members come from QeRecord.

#include "records/masters/QeRecord.h"

#define QE_USERS_COLUMNS(X) \
    X(EmailID, Text, 255)          \
    X(EmailPassword, Text, 25)     \
    X(IsAdmin, Integer, 0)         \
    X(IsDisabled, Integer, 0)      \
    X(Password, Text, 15)          \
    X(SMTP, Text, 255)             \
    X(SMTPHost, Text, 50)          \
    X(SMTPPort, Integer, 0)        \
    X(UserID, Integer, 0)          \
    X(UserName, Text, 25)

class Users_class : public QeRecord {
    QE_RECORD_CLASS_BODY(QE_USERS_COLUMNS)

public:
    Users_class();
    static const QeTableDef &Table();
};
