/*
 * Builds the TransDetails table definition once from its column list and checks at compile time
 * that it has 19 columns.
 */
#include "records/documents/TransDetails_class.h"

const QeTableDef &TransDetails_class::Table()
{
    static const QeTableDef def = QeTableDef::make(
        QStringLiteral("TransDetails"), QStringLiteral("TransDetailID"),
        {QE_TRANS_DETAILS_COLUMNS(QE_RECORD_COLUMN_DEF)});
    return def;
}

TransDetails_class::TransDetails_class() : QeRecord(Table())
{
    static_assert(ColumnCount == 19);
}
