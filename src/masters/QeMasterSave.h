#pragma once
// Small services the master entry windows share when they store a row.

#include "platform/Currency.h"

#include <QString>

class QeRecord;

namespace QeMasterSave {

// A row read back with GetRec holds its texts as stored. Before the row goes into an update
// again, the texts the window does not replace are quoted for the SQL text here (each
// apostrophe doubled), just as the window's own texts are cleaned: every text reaches the
// statement escaped exactly once.
void QuoteStoredTexts(QeRecord &record);

// A number as a box shows it: no grouping, a decimal point only when there are decimals
// ("0", "1500.5").
QString PlainNumber(Currency value);

} // namespace QeMasterSave
