/*
 * Builds the AccountGroups table definition once from its column list and checks at compile time
 * that it has 6 columns.
 */
#include "records/masters/AccountGroups_class.h"

const QeTableDef &AccountGroups_class::Table()
{
    static const QeTableDef def = QeTableDef::make(
        QStringLiteral("AccountGroups"), QStringLiteral("AccountGroupID"),
        {QE_ACCOUNT_GROUPS_COLUMNS(QE_RECORD_COLUMN_DEF)});
    return def;
}

AccountGroups_class::AccountGroups_class() : QeRecord(Table())
{
    static_assert(ColumnCount == 6);
}
