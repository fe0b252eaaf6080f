#pragma once
// The texts of Tally's XML requests that create masters: the "All Masters" import envelope and
// one TALLYMESSAGE fragment per voucher type, group, ledger, unit or stock item, plus the
// escaping and the number, date and identifier texts that every Tally request shares.
//
// The builders insert their arguments unchanged: callers escape names first (XMLEscape).
// Every request is one line of text; pieces are joined with nothing between them.

#include "platform/Currency.h"

#include <QDateTime>
#include <QString>

namespace basQeTally {

// A value made safe to stand in XML text or an attribute: blanks at both ends removed, then
// "&", "'", '"', ">" and "<" replaced by their entities (the ampersand first, so an entity
// already in the text is escaped again). Characters outside ASCII become numeric character
// references (&#2309;), so the request is plain ASCII whatever encoding Tally assumes;
// control characters that XML does not allow are dropped.
QString XMLEscape(const QString &text);
// The same escaping without the trimming, for values that go in exactly as stored (unit
// names, document numbers).
QString XMLEscapeAsStored(const QString &text);

QString GetMastersEnvelopeHead();
QString GetMastersEnvelopeTail();
// A voucher type altered to manual numbering with multiple narrations; an empty parent
// stands for the type's own name.
QString GetVoucherTypeAlterXML(const QString &name, const QString &parent);
// The same, created; the parent goes in as given, also when empty.
QString GetVoucherTypeCreateXML(const QString &name, const QString &parent);
QString GetGroupXML(const QString &name, const QString &parent);
QString GetLedgerXML(const QString &name, const QString &parent);
QString GetUnitXML(const QString &name);
// A stock item; the optional parts are written only when their text is not empty, the
// additional unit only with a denominator above -1 (-1 means none).
QString GetStockItemXML(const QString &name, const QString &baseUnits, const QString &parent,
                        const QString &category, const QString &additionalName,
                        const QString &description, const QString &additionalUnits,
                        Currency denominator);

// ---- texts shared by the voucher requests ----
// "f2b8dcfa-b204-4212-a1ba-412d62fa6c0a-" + the document's key in at least five digits + the
// voucher type in at least three: the REMOTEID and GUID of a document in Tally. The key must
// never be given twice within the type (an invoice's VoucherID, a voucher's TransID), or Tally
// takes two documents for one.
QString GetRemoteID(int documentKey, int voucherTypeId);
// The date as yyyyMMdd.
QString TallyDate(const QDateTime &date);
// An amount, rate or quantity as plain decimal text: 1250, 99.5, -1475.04.
QString TallyNumber(Currency value);

} // namespace basQeTally
