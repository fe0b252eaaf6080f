/*
 * Builds the Companies table definition once from its column list and checks at compile time that
 * it has 29 columns.
 */
#include "records/masters/Companies_class.h"

const QeTableDef &Companies_class::Table()
{
    static const QeTableDef def = QeTableDef::make(
        QStringLiteral("Companies"), QStringLiteral("CompanyID"),
        {QE_COMPANIES_COLUMNS(QE_RECORD_COLUMN_DEF)});
    return def;
}

Companies_class::Companies_class() : QeRecord(Table())
{
    static_assert(ColumnCount == 29);
}
