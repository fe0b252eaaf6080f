/*
 * Builds the StkTransfer descriptor once, with two renames that change only how the SQL texts
 * spell CancelStatus and Vehicleno, and binds each new record to it; the assert pins 31 columns.
 */
#include "records/stock/StkTransfer_class.h"

const QeTableDef &StkTransfer_class::Table()
{
    static const QeTableDef def = QeTableDef::make(
        QStringLiteral("StkTransfer"), QStringLiteral("StkTransferID"),
        {QE_STK_TRANSFER_COLUMNS(QE_RECORD_COLUMN_DEF)},
        {{QStringLiteral("CancelStatus"), QStringLiteral("Cancelstatus")}, {QStringLiteral("Vehicleno"), QStringLiteral("VehicleNo")}});
    return def;
}

StkTransfer_class::StkTransfer_class() : QeRecord(Table())
{
    static_assert(ColumnCount == 31);
}
