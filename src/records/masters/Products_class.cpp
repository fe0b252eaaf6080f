/*
 * Builds the Products descriptor once, on first call, and binds each new record to it; the assert
 * pins 22 columns.
 */
#include "records/masters/Products_class.h"

const QeTableDef &Products_class::Table()
{
    static const QeTableDef def = QeTableDef::make(
        QStringLiteral("Products"), QStringLiteral("ProductID"),
        {QE_PRODUCTS_COLUMNS(QE_RECORD_COLUMN_DEF)});
    return def;
}

Products_class::Products_class() : QeRecord(Table())
{
    static_assert(ColumnCount == 22);
}
