/*
 * Builds the StkJornalDetails descriptor once, on first call, and binds each new record to it; the
 * assert keeps the column list at seven.
 */
#include "records/stock/StkJornalDetails_class.h"

const QeTableDef &StkJornalDetails_class::Table()
{
    static const QeTableDef def = QeTableDef::make(
        QStringLiteral("StkJornalDetails"), QStringLiteral("StkJornalDetailID"),
        {QE_STK_JORNAL_DETAILS_COLUMNS(QE_RECORD_COLUMN_DEF)});
    return def;
}

StkJornalDetails_class::StkJornalDetails_class() : QeRecord(Table())
{
    static_assert(ColumnCount == 7);
}
