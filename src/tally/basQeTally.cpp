/*
 * Builds the XML text sent to Tally to import masters: it escapes free text for use inside the
 * XML, and it supplies the envelope that opens and closes an import request along with one
 * TALLYMESSAGE block per voucher type, group, ledger, unit or stock item. A request is the
 * envelope head, then any number of message blocks, then the envelope tail, because the head
 * leaves REQUESTDATA, IMPORTDATA, BODY and ENVELOPE open. The block builders splice their
 * arguments in unchanged, so any escaping is done beforehand with XMLEscape or XMLEscapeAsStored.
 * GetRemoteID, TallyDate and TallyNumber format values in the forms these texts use.
 */
#include "tally/basQeTally.h"

#include "platform/VB.h"

namespace basQeTally {

namespace {

// Every message block opens with this head, which declares the UDF prefix, and each builder closes
// the block with its own </TALLYMESSAGE>.
const QString kMessageHead = QStringLiteral("<TALLYMESSAGE xmlns:UDF=\"TallyUDF\">");

// Tab, line feed and carriage return are the only controls below 0x20 that XML 1.0 admits as
// characters.
bool allowedControl(char32_t c) { return c == 0x09 || c == 0x0A || c == 0x0D; }

// Output is plain ASCII. The five markup characters become named entities, and everything from
// 0x7F up becomes a decimal reference. For example, "A&é" gives "A&amp;&#233;", and a surrogate
// pair for U+1F600 gives the single reference "&#128512;".
QString escapeText(const QString &text)
{
    QString out;
    // The extra quarter is only a guess at how much the entities lengthen the text, and the string
    // grows past it if needed.
    out.reserve(text.size() + text.size() / 4);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text.at(i);
        const char16_t u = ch.unicode();
        switch (u) {
        case u'&': out += QLatin1String("&amp;"); continue;
        case u'\'': out += QLatin1String("&apos;"); continue;
        case u'"': out += QLatin1String("&quot;"); continue;
        case u'>': out += QLatin1String("&gt;"); continue;
        case u'<': out += QLatin1String("&lt;"); continue;
        default: break;
        }
        // Any other control character is dropped outright.
        if (u < 0x20) {
            if (allowedControl(u)) { out += ch; }
            continue;   // not allowed in XML, not even as a reference
        }
        if (u < 0x7F) {
            out += ch;
            continue;
        }
        char32_t code = u;
        // The pair is combined into one code point so that it gets a single reference; writing
        // each half separately would name two invalid characters.
        if (ch.isHighSurrogate()) {
            if (i + 1 < n && text.at(i + 1).isLowSurrogate()) {
                code = QChar::surrogateToUcs4(ch, text.at(i + 1));
                ++i;
            } else {
                continue;   // a broken pair stands for no character
            }
        } else if (ch.isLowSurrogate()) {
            continue;
        }
        // U+FFFE and U+FFFF are not XML characters, so they are dropped just as broken pairs are.
        if (code == 0xFFFE || code == 0xFFFF) { continue; }
        out += QLatin1String("&#") + QString::number(quint32(code)) + QLatin1Char(';');
    }
    return out;
}

} // namespace

// The text is trimmed with vb::Trim before escaping, while XMLEscapeAsStored keeps it exactly as
// given.
QString XMLEscape(const QString &text) { return escapeText(vb::Trim(text)); }

QString XMLEscapeAsStored(const QString &text) { return escapeText(text); }

QString GetMastersEnvelopeHead()
{
    return QStringLiteral("<ENVELOPE>")
         + QStringLiteral(" <HEADER>")
         + QStringLiteral("     <TALLYREQUEST>Import Data</TALLYREQUEST>")
         + QStringLiteral(" </HEADER>")
         + QStringLiteral("      <BODY>")
         + QStringLiteral("         <IMPORTDATA>")
         + QStringLiteral("             <REQUESTDESC>")
         + QStringLiteral("                 <REPORTNAME>All Masters</REPORTNAME>")
         + QStringLiteral("             </REQUESTDESC>")
         + QStringLiteral("                 <REQUESTDATA>");
}

QString GetMastersEnvelopeTail()
{
    return QStringLiteral("</REQUESTDATA></IMPORTDATA></BODY></ENVELOPE>");
}

namespace {
QString voucherTypeXML(const QString &name, const QString &action, const QString &parent)
{
    return kMessageHead
         + QStringLiteral(" <VOUCHERTYPE NAME=\"") + name
         + QStringLiteral("\" ACTION=\"") + action + QStringLiteral("\">")
         + QStringLiteral(" <NAME>") + name + QStringLiteral("</NAME>")
         + QStringLiteral(" <NUMBERINGMETHOD>Manual</NUMBERINGMETHOD>")
         + QStringLiteral(" <MULTINARRATION>YES</MULTINARRATION>")
         + QStringLiteral(" <PARENT>") + parent + QStringLiteral("</PARENT>")
         + QStringLiteral(" </VOUCHERTYPE>")
         + QStringLiteral(" </TALLYMESSAGE>");
}

QString groupOrLedgerXML(const QString &tag, const QString &name, const QString &parent)
{
    return kMessageHead
         + QLatin1Char('<') + tag + QStringLiteral(" NAME=\"") + name
         + QStringLiteral("\" ACTION=\"Create\">")
         + QStringLiteral(" <NAME.LIST>")
         + QStringLiteral("   <NAME>") + name + QStringLiteral("</NAME>")
         + QStringLiteral(" </NAME.LIST>")
         + QStringLiteral(" <PARENT>") + parent + QStringLiteral("</PARENT>")
         + QStringLiteral("</") + tag + QLatin1Char('>')
         + QStringLiteral("</TALLYMESSAGE>");
}
} // namespace

QString GetVoucherTypeAlterXML(const QString &name, const QString &parent)
{
    // An ALTER request with an empty parent takes the voucher type's own name as its parent.
    return voucherTypeXML(name, QStringLiteral("ALTER"), parent.isEmpty() ? name : parent);
}

QString GetVoucherTypeCreateXML(const QString &name, const QString &parent)
{
    return voucherTypeXML(name, QStringLiteral("Create"), parent);
}

QString GetGroupXML(const QString &name, const QString &parent)
{
    return groupOrLedgerXML(QStringLiteral("GROUP"), name, parent);
}

QString GetLedgerXML(const QString &name, const QString &parent)
{
    return groupOrLedgerXML(QStringLiteral("LEDGER"), name, parent);
}

QString GetUnitXML(const QString &name)
{
    return kMessageHead
         + QStringLiteral(" <UNIT NAME=\"") + name + QStringLiteral("\" ACTION=\"CREATE\">")
         + QStringLiteral("  <NAME>") + name + QStringLiteral("</NAME>")
         + QStringLiteral("  <ISSIMPLEUNIT>Yes</ISSIMPLEUNIT>")
         + QStringLiteral("  <DECIMALPLACES> 3</DECIMALPLACES>")
         + QStringLiteral("  <FORPAYROLL>No</FORPAYROLL>")
         + QStringLiteral(" </UNIT>")
         + QStringLiteral("</TALLYMESSAGE>");
}

QString GetStockItemXML(const QString &name, const QString &baseUnits, const QString &parent,
                        const QString &category, const QString &additionalName,
                        const QString &description, const QString &additionalUnits,
                        Currency denominator)
{
    QString s = kMessageHead
              + QStringLiteral(" <STOCKITEM NAME=\"") + name + QStringLiteral("\" RESERVEDNAME=\"\">")
              + QStringLiteral("  <NAME.LIST>")
              + QStringLiteral("  <NAME>") + name + QStringLiteral("</NAME>")
              + QStringLiteral("  </NAME.LIST>");
    // Optional elements are left out entirely when their argument is empty, rather than sent
    // empty.
    if (!additionalName.isEmpty()) {
        s += QStringLiteral("  <ADDITIONALNAME.LIST>") + QStringLiteral("  <ADDITIONALNAME>") + additionalName
           + QStringLiteral("</ADDITIONALNAME>") + QStringLiteral("  </ADDITIONALNAME.LIST>");
    }
    if (!parent.isEmpty()) { s += QStringLiteral("  <PARENT>") + parent + QStringLiteral("</PARENT>"); }
    if (!category.isEmpty()) { s += QStringLiteral("  <CATEGORY>") + category + QStringLiteral("</CATEGORY>"); }
    if (!description.isEmpty()) {
        s += QStringLiteral("  <DESCRIPTION>") + description + QStringLiteral("</DESCRIPTION>");
    }
    s += QStringLiteral("  <BASEUNITS>") + baseUnits + QStringLiteral("</BASEUNITS>");
    // The additional-unit elements appear only when a unit is named and the denominator is above
    // -1, so a denominator of -1 leaves them out even when a unit is given.
    if (!additionalUnits.isEmpty() && denominator > Currency(-1)) {
        s += QStringLiteral("  <ADDITIONALUNITS>") + additionalUnits + QStringLiteral("</ADDITIONALUNITS>")
           + QStringLiteral("  <CONVERSION>1</CONVERSION>")
           + QStringLiteral("  <DENOMINATOR>") + TallyNumber(denominator) + QStringLiteral("</DENOMINATOR>");
    }
    s += QStringLiteral("  </STOCKITEM>") + QStringLiteral("</TALLYMESSAGE>");
    return s;
}

QString GetRemoteID(int documentKey, int voucherTypeId)
{
    // With qint64, qAbs of the lowest int cannot overflow. Padding never cuts a value, so 42 at
    // width 5 gives "00042", -42 gives "-00042", and 123456 stays "123456".
    auto padded = [](int value, int width) {
        // VB's Format "00000": a negative number keeps its sign in front of the padded digits.
        const QString digits = QString::number(qAbs(qint64(value))).rightJustified(width, QLatin1Char('0'));
        return value < 0 ? QLatin1Char('-') + digits : digits;
    };
    // For example, key 42 with type 7 ends in "-00042007".
    return QStringLiteral("f2b8dcfa-b204-4212-a1ba-412d62fa6c0a-") + padded(documentKey, 5) + padded(voucherTypeId, 3);
}

QString TallyDate(const QDateTime &date)
{
    // The time of day is dropped, and the date is written as year, month and day with no
    // separators.
    return date.date().toString(QStringLiteral("yyyyMMdd"));
}

QString TallyNumber(Currency value) { return value.toPlainText(); }

} // namespace basQeTally
