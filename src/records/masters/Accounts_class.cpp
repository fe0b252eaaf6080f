/*
 * Builds the Accounts table definition once from its column list and checks at compile time that
 * it has 27 columns.
 */
#include "records/masters/Accounts_class.h"

const QeTableDef &Accounts_class::Table()
{
    static const QeTableDef def = QeTableDef::make(
        QStringLiteral("Accounts"), QStringLiteral("AccountID"),
        {QE_ACCOUNTS_COLUMNS(QE_RECORD_COLUMN_DEF)});
    return def;
}

Accounts_class::Accounts_class() : QeRecord(Table())
{
    static_assert(ColumnCount == 27);
}
