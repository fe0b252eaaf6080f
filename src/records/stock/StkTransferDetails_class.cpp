/*
 * Builds the StkTransferDetails descriptor once, on first call, and binds every new record to it;
 * the assert fails compilation unless the list has eleven columns.
 */
#include "records/stock/StkTransferDetails_class.h"

const QeTableDef &StkTransferDetails_class::Table()
{
    static const QeTableDef def = QeTableDef::make(
        QStringLiteral("StkTransferDetails"), QStringLiteral("StkTransferDetailID"),
        {QE_STK_TRANSFER_DETAILS_COLUMNS(QE_RECORD_COLUMN_DEF)});
    return def;
}

StkTransferDetails_class::StkTransferDetails_class() : QeRecord(Table())
{
    static_assert(ColumnCount == 11);
}
