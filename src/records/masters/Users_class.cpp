/*
 * Builds the Users descriptor once, on first call, and binds each new record to it; the assert
 * pins ten columns.
 */
#include "records/masters/Users_class.h"

const QeTableDef &Users_class::Table()
{
    static const QeTableDef def = QeTableDef::make(
        QStringLiteral("Users"), QStringLiteral("UserID"),
        {QE_USERS_COLUMNS(QE_RECORD_COLUMN_DEF)});
    return def;
}

Users_class::Users_class() : QeRecord(Table())
{
    static_assert(ColumnCount == 10);
}
