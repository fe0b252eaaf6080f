/*
 * Shared save helpers. QuoteStoredTexts doubles every apostrophe in each text column of the
 * record, in place. PlainNumber formats a Currency through its own plain-text form.
 */
#include "masters/QeMasterSave.h"

#include "records/masters/QeRecord.h"

namespace QeMasterSave {

void QuoteStoredTexts(QeRecord &record)
{
    const auto &columns = record.tableDef().columns;
    for (int i = 0; i < int(columns.size()); ++i) {
        if (columns[size_t(i)].kind != QeColKind::Text) { continue; }
        QString text = std::get<QString>(record.valueAt(i));
        if (!text.contains(QLatin1Char('\''))) { continue; }
        text.replace(QLatin1Char('\''), QLatin1String("''"));
        record.setValueAt(i, text);
    }
}

QString PlainNumber(Currency value) { return value.toPlainText(); }

} // namespace QeMasterSave
