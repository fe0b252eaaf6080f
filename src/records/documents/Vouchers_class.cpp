/*
 * Builds the Vouchers table definition once from its column list and checks at compile time that
 * it has 58 columns.
 */
#include "records/documents/Vouchers_class.h"

const QeTableDef &Vouchers_class::Table()
{
    static const QeTableDef def = QeTableDef::make(
        QStringLiteral("Vouchers"), QStringLiteral("VoucherID"),
        {QE_VOUCHERS_COLUMNS(QE_RECORD_COLUMN_DEF)});
    return def;
}

Vouchers_class::Vouchers_class() : QeRecord(Table())
{
    static_assert(ColumnCount == 58);
}
