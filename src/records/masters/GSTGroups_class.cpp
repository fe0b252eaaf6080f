/*
 * Builds the GSTGroups descriptor once, on first call, and binds each new record to it; the assert
 * pins four columns.
 */
#include "records/masters/GSTGroups_class.h"

const QeTableDef &GSTGroups_class::Table()
{
    static const QeTableDef def = QeTableDef::make(
        QStringLiteral("GSTGroups"), QStringLiteral("GSTGroupID"),
        {QE_GSTGROUPS_COLUMNS(QE_RECORD_COLUMN_DEF)});
    return def;
}

GSTGroups_class::GSTGroups_class() : QeRecord(Table())
{
    static_assert(ColumnCount == 4);
}
