/*
 * Builds the StkJornal descriptor once, on first call, and binds each new record to it; the assert
 * pins 14 columns.
 */
#include "records/stock/StkJornal_class.h"

const QeTableDef &StkJornal_class::Table()
{
    static const QeTableDef def = QeTableDef::make(
        QStringLiteral("StkJornal"), QStringLiteral("StkJornalID"),
        {QE_STK_JORNAL_COLUMNS(QE_RECORD_COLUMN_DEF)});
    return def;
}

StkJornal_class::StkJornal_class() : QeRecord(Table())
{
    static_assert(ColumnCount == 14);
}
