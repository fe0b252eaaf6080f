/*
 * Builds the VoucherDetails table definition once from its column list and checks at compile time
 * that it has 32 columns.
 */
#include "records/documents/VoucherDetails_class.h"

const QeTableDef &VoucherDetails_class::Table()
{
    static const QeTableDef def = QeTableDef::make(
        QStringLiteral("VoucherDetails"), QStringLiteral("VoucherDetailID"),
        {QE_VOUCHER_DETAILS_COLUMNS(QE_RECORD_COLUMN_DEF)});
    return def;
}

VoucherDetails_class::VoucherDetails_class() : QeRecord(Table())
{
    static_assert(ColumnCount == 32);
}
