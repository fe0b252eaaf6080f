/*
 * Builds the Trans table definition once from its column list and checks at compile time that it
 * has 26 columns.
 */
#include "records/documents/Trans_class.h"

const QeTableDef &Trans_class::Table()
{
    static const QeTableDef def = QeTableDef::make(
        QStringLiteral("Trans"), QStringLiteral("TransID"),
        {QE_TRANS_COLUMNS(QE_RECORD_COLUMN_DEF)});
    return def;
}

Trans_class::Trans_class() : QeRecord(Table())
{
    static_assert(ColumnCount == 26);
}
