/*
 * Builds Tally XML requests from the program's own records and posts them over HTTP to the Tally
 * server named by host and port, reading each reply to decide whether Tally took it. ConnectTally
 * runs the set-up in order: it builds the address, pings with an empty request, asks for the open
 * company, then sends the default voucher types, ledgers and groups in one masters request.
 * TransferInvoiceToTally and TransferVoucherToTally first read the document and its lines from the
 * database. They create each stock item or ledger the lines name in Tally, then build the voucher
 * and post it through Accepted. Every request passes through Exchange, which sends nothing once
 * Stopped() holds, so a cancel or a refused reply ends the whole run. State shared across calls:
 * m_cancelled, m_refusal, m_lost, m_lastProblem, m_lastErrors and m_tallyRefused, read by the
 * callers after each step.
 */
#include "tally/QeTally.h"

#include "core/QeGlobals.h"
#include "core/basQeFSO.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "platform/HttpClient.h"
#include "platform/MsgBox.h"
#include "platform/QeText.h"
#include "platform/VB.h"
#include "records/documents/InvoiceCompute.h"
#include "records/documents/Trans_class.h"
#include "records/documents/Vouchers_class.h"
#include "records/masters/Products_class.h"
#include "tally/QeTallyReply.h"
#include "tally/basQeTally.h"

#include <QUrl>

using namespace basQeTally;

namespace {

// A negative sign turns the value over and any other sign keeps it: withSign(-1, 100.00) gives
// -100.00, while withSign(1, 100.00) and withSign(0, 100.00) give 100.00.
Currency withSign(int sign, Currency value) { return sign < 0 ? -value : value; }

// One row per invoice voucher type. It holds the type id, the Tally voucher type name, the group
// the party ledger is created under, the signs for the party amount and for tax, item and
// round-off amounts, the ISDEEMEDPOSITIVE text for tax and item entries, and the ledger the item
// amounts are allocated to.
struct InvoiceKind {
    int typeId;
    const char *name;
    const char *partyGroup;
    int partySign;
    int taxSign;
    const char *taxFlag;
    const char *itemLedger;
};

// In each row taxFlag agrees with taxSign (-1 gives "Yes", 1 gives "No"), and partySign is the
// opposite of taxSign. So a sales invoice puts the party on the negative side and the taxes and
// goods on the positive side, and a purchase does the reverse; each return mirrors the type it
// returns.
const InvoiceKind kInvoiceKinds[] = {
    {7, "Sales", "Sundry Debtors", -1, 1, "No", "Sales"},
    {6, "Purchase", "Sundry Creditors", 1, -1, "Yes", "Purchase"},
    {9, "Sales Return", "Sundry Debtors", 1, -1, "Yes", "Sales"},
    {8, "Purchase Return", "Sundry Creditors", -1, 1, "No", "Purchase"},
};

// The type id, the Tally voucher type name, and the ORDER BY clause appended to the query for the
// voucher's detail lines.
struct VoucherKind {
    int typeId;
    const char *name;
    const char *order;
};

// Within one side the lines keep the order they were entered.
const VoucherKind kVoucherKinds[] = {
    {1, "Journal", " Order By TransDetails.DrCrID Asc, TransDetails.TransDetailID"},
    {2, "Payment", " Order By TransDetails.DrCrID Asc, TransDetails.TransDetailID"},
    {3, "Receipt", " Order By TransDetails.DrCrID Desc, TransDetails.TransDetailID"},
    {10, "Contra", " Order By TransDetails.DrCrID Desc, TransDetails.TransDetailID"},
    {11, "Debit Note", " Order By TransDetails.DrCrID Asc, TransDetails.TransDetailID"},
    {12, "Credit Note", " Order By TransDetails.DrCrID Desc, TransDetails.TransDetailID"},
};

// The ISDEEMEDPOSITIVE text: "Yes" for a negative amount, "No" otherwise.
QString flagOf(bool negative) { return negative ? QStringLiteral("Yes") : QStringLiteral("No"); }

// The kind of a voucher type in a table of kinds; null when the type has none there.
template <class Kind, size_t N>
const Kind *kindOf(const Kind (&kinds)[N], int typeId)
{
    // Every entry is scanned, and a later match would replace an earlier one; each table here
    // holds each id once, so the result is that id's only row.
    const Kind *found = nullptr;
    for (const Kind &k : kinds) {
        if (k.typeId == typeId) { found = &k; }
    }
    return found;
}

// The pieces every voucher import request is made of, in this order: the envelope's opening
// tag, the head up to the report name, the caller's request variables, the opening of the
// request data up to the voucher, the voucher, and the tail that closes it all.
QString voucherImportHead()
{
    // The text starts after "<ENVELOPE>", which each caller writes itself. Each tag is preceded by
    // a space.
    return QStringLiteral(" <HEADER>")
         + QStringLiteral(" <TALLYREQUEST>Import Data</TALLYREQUEST>")
         + QStringLiteral(" </HEADER>")
         + QStringLiteral(" <BODY>")
         + QStringLiteral(" <IMPORTDATA>")
         + QStringLiteral(" <REQUESTDESC>")
         + QStringLiteral(" <REPORTNAME>Vouchers</REPORTNAME>");
}

// It closes the REQUESTDESC that the caller's variables left open, then opens the message that
// holds the voucher.
QString voucherMessageHead()
{
    return QStringLiteral(" </REQUESTDESC>")
         + QStringLiteral(" <REQUESTDATA>")
         + QStringLiteral(" <TALLYMESSAGE xmlns:UDF=\"TallyUDF\">");
}

QString voucherImportTail()
{
    // It begins with </VOUCHER>, so the caller must have opened exactly one VOUCHER element after
    // voucherMessageHead.
    return QStringLiteral(" </VOUCHER>")
         + QStringLiteral(" </TALLYMESSAGE>")
         + QStringLiteral(" </REQUESTDATA>")
         + QStringLiteral(" </IMPORTDATA>")
         + QStringLiteral(" </BODY>")
         + QStringLiteral(" </ENVELOPE>");
}

// The lines of a document; when there are none (or they cannot be read) says "No Record Found
// (what)" and gives null.
QeRecordsetPtr documentLines(const QString &sql, const QString &what)
{
    // On success the caller owns the open record set and must disconnect it; every caller here
    // disconnects it after its loop or when it leaves the loop early.
    QeRecordsetPtr rs = cSQL->GetRecordset(sql, true, 3, 3, 3, true);
    if (!rs->IsOpen() || rs->IsEOF()) {
        // The empty or unopened set is released here, so a null result leaves the caller nothing
        // to disconnect.
        cSQL->DisconnectRecordset(rs);
        vb::MsgBox(QStringLiteral("No Record Found (") + what + QLatin1Char(')'));
        return nullptr;
    }
    return rs;
}

// A field of the current row by its column name (the record set also finds a join's
// "Table.Column" by the column's own name).
QVariant field(const QeRecordset &rs, const QString &name) { return rs.Value(name); }

QString fieldText(const QeRecordset &rs, const QString &name)
{
    // A database null reads as an empty string, so an unnamed product or account gives an empty
    // name instead of failing.
    const QVariant v = field(rs, name);
    return QeRecordset::isNullValue(v) ? QString() : v.toString();
}

} // namespace

// The address is built once with the host and whatever m_port holds now; ConnectTally rebuilds it,
// so later changes to host or port take effect there.
QeTally::QeTally() : m_host(LocalHostName())
{
    BuildHTTPAddress();
}

QString QeTally::LocalHostName() { return QStringLiteral("localhost"); }

// A zero or negative limit becomes 1 byte, never zero.
void QeTally::setReplyLimit(qint64 bytes) { m_replyLimit = qMax<qint64>(1, bytes); }

// Each timeout is at least one second: setTimeouts(0, 30, -5) stores 1, 30 and 1.
void QeTally::setTimeouts(int connectSeconds, int totalSeconds, int slowSeconds)
{
    m_connectTimeout = qMax(1, connectSeconds);
    m_totalTimeout = qMax(1, totalSeconds);
    m_slowTimeout = qMax(1, slowSeconds);
}

void QeTally::BuildHTTPAddress()
{
    const QString host = m_host.contains(QLatin1Char(':')) && !m_host.startsWith(QLatin1Char('['))
                             ? QLatin1Char('[') + m_host + QLatin1Char(']')
                             : m_host;
    m_httpAddress = QStringLiteral("http://") + host + QLatin1Char(':') + QString::number(m_port);
}

void QeTally::Refuse(const QString &message)
{
    // The message is kept even when it is not shown, so that a watching window can show it later.
    m_refusal = message;
    // A watching window shows it once its note is gone.
    if (!m_keepWaiting) { vb::MsgBox(message); }
}

void QeTally::RefuseUnreadable(const QString &reason, qint64 line)
{
    QString text = line > 0 ? QStringLiteral("Tally's reply could not be read, at line %1: %2").arg(line).arg(reason)
                            : QStringLiteral("Tally's reply could not be read: %1").arg(reason);
    // A reason cut short (its ellipsis) ends as it is.
    if (!text.endsWith(QLatin1Char('.')) && !text.endsWith(QChar(0x2026))) { text += QLatin1Char('.'); }
    Refuse(text + QStringLiteral(" Check that the server and port boxes name Tally."));
}

// The raw reply text: empty whenever Exchange gave up. For a 4xx or 5xx status it is the "Error
// Occurred" line, and for another non-2xx status it is the decoded body.
QString QeTally::PostXMLToTally(const QString &request) { return Exchange(request).text; }

bool QeTally::Accepted(const QString &request)
{
    // The results of the previous request are cleared first, so a caller never reads an older
    // problem or error count as this request's.
    m_lastProblem.clear();
    m_lastErrors.clear();
    m_tallyRefused = false;
    // True only when the exchange succeeded, the reply was read whole and Tally reported that it
    // took the request.
    const Reply reply = Exchange(request);
    if (!reply.success) {
        m_lastProblem = reply.problem;
        return false;
    }
    // Reading the reply can itself be cancelled or stopped when m_keepWaiting lets the user watch
    // it.
    const QeTallyReply::ImportResult result = QeTallyReply::ReadImportResult(reply.text, m_keepWaiting);
    if (result.stopped == QeTallyXml::Stop::Cancelled) {
        m_cancelled = true;
        return false;
    }
    if (result.stopped != QeTallyXml::Stop::None) {
        Refuse(QeTallyXml::StopText(result.stopped, QeTallyXml::Source::TallyReply));
        return false;
    }
    if (!result.readable) {
        RefuseUnreadable(result.failure, result.failureLine);
        return false;
    }
    // Tally read the request and said how many of its parts it could not take.
    m_tallyRefused = !result.accepted;
    m_lastErrors = result.errors;
    return result.accepted;
}

// A default Reply (not successful, no problem text) means the user has already been told or a
// refusal is already recorded. A Reply with a problem means the connection was lost, and m_lost
// then holds the same text.
QeTally::Reply QeTally::Exchange(const QString &request)
{
    // Once the user cancelled, or a reply was refused, the rest of the run goes nowhere:
    // nothing more reaches Tally.
    if (Stopped()) { return {}; }
    // StrictMode parsing rejects malformed addresses. QUrl::port gives -1 when no port is written,
    // so an address without a port fails the range test.
    const QUrl url(m_httpAddress, QUrl::StrictMode);
    const int port = url.port();
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty() || port < 1
        || port > 65535 || !url.userInfo().isEmpty()) {
        vb::MsgBox(QStringLiteral("Can Not Connect Tally"));
        return {};
    }
    // The timeouts and the reply limit are the values clamped by the setters; the slow-reply rule
    // gives up a reply that stays under kSlowBytesPerSecond for m_slowTimeout seconds.
    http::Options options;
    options.connectTimeoutSeconds = m_connectTimeout;
    options.totalTimeoutSeconds = m_totalTimeout;
    options.maxReplyBytes = m_replyLimit;
    options.keepWaiting = m_keepWaiting;
    options.slowSeconds = m_slowTimeout;
    options.slowBytesPerSecond = kSlowBytesPerSecond;
    // The request goes as UTF-8, and the content type says so.
    const http::Result r = http::Post(m_httpAddress, request.toUtf8(), QStringLiteral("text/xml; charset=utf-8"), options);
    if (r.cancelled) {
        m_cancelled = true;
        return {};
    }
    if (r.tooLarge) {
        Refuse(QStringLiteral("Tally's reply was larger than %1 MB, more than Tally ever sends, so it was not read. "
                              "Check that the server and port boxes name Tally.")
                   .arg(m_replyLimit / (1024 * 1024)));
        return {};
    }
    if (r.headerTooLarge) {
        Refuse(QStringLiteral("Tally's reply had a header larger than the program takes (a line over %1 KB, or over %2 KB "
                              "in all), far more than Tally ever sends, so it was not read. Check that the server and port "
                              "boxes name Tally.")
                   .arg(http::kMaxHeaderLineBytes / 1024)
                   .arg(http::kMaxHeaderBytes / 1024));
        return {};
    }
    if (!r.ok) {
        // No reply: Tally is gone, and the run it serves ends here with this message.
        Reply none;
        // The checks run in a fixed order: no server, then total timeout, then too slow, and any
        // other failure reports the client's error text.
        if (r.noServer) {
            none.problem = QStringLiteral("Tally Is Not Running");
        } else if (r.timedOut) {
            // The unit follows the number: a timeout of 1 reads "1 second", and one of 30 reads
            // "30 seconds".
            none.problem = QStringLiteral("The server at %1 did not finish its reply within %2 %3.")
                               .arg(m_httpAddress)
                               .arg(m_totalTimeout)
                               .arg(m_totalTimeout == 1 ? QStringLiteral("second") : QStringLiteral("seconds"));
        } else if (r.tooSlow) {
            none.problem = QStringLiteral("The server at %1 sent its reply slower than %2 KB a second for %3 %4, "
                                          "so the reply was given up.")
                               .arg(m_httpAddress)
                               .arg(kSlowBytesPerSecond / 1024)
                               .arg(m_slowTimeout)
                               .arg(m_slowTimeout == 1 ? QStringLiteral("second") : QStringLiteral("seconds"));
        } else {
            none.problem = QStringLiteral("The server at %1 broke off before its reply was whole (%2).").arg(m_httpAddress, r.error);
        }
        m_lost = none.problem;
        return none;
    }
    // Only a 2xx status counts as Tally's answer; 1xx and 3xx are handled like errors below.
    const bool success = r.status >= 200 && r.status <= 299;
    if (!success) {
        // Any other status is no answer of Tally's about what was sent: the run it serves ends
        // here, with this message (the status text is the one the server sent with the status).
        // A status text that is no text in its encoding is not shown: the message says why.
        const QString statusText = r.statusFault.isEmpty()
                                       ? r.statusText
                                       : QStringLiteral("(its text could not be read: %1)").arg(r.statusFault);
        m_lost = QStringLiteral("The server at %1 answered with the status %2%3. Check that the server and port boxes name Tally.")
                     .arg(m_httpAddress)
                     .arg(r.status)
                     .arg(statusText.isEmpty() ? QString() : QStringLiteral(" - ") + statusText);
        // A 4xx or 5xx gives text like "Error Occurred : 404 - Not Found". Other statuses return
        // the decoded body without checking that it decoded exactly. Either way success is false
        // and the problem is m_lost.
        const QString text = r.status >= 400 && r.status <= 599
                                 ? QStringLiteral("Error Occurred : ") + QString::number(r.status) + QStringLiteral(" - ") + statusText
                                 : QeTallyXml::Decode(r.body).text;
        return {text, false, m_lost};
    }
    // Tally's answer is text in its encoding, or it cannot be read at all.
    QeTallyXml::Decoded decoded = QeTallyXml::Decode(r.body);
    // A body that does not decode exactly in its encoding is refused with no line number, so no
    // partial text reaches the parsers.
    if (!decoded.exact()) {
        RefuseUnreadable(decoded.fault, 0);
        return {};
    }
    return {std::move(decoded.text), true, QString()};
}

// Only the accepted flag of the reply's import result is consulted here.
bool QeTally::IsTallyReplyOK(const QString &reply) { return QeTallyReply::ReadImportResult(reply).accepted; }

bool QeTally::PingTally()
{
    // Only a successful reply is Tally's answer: another status's text says nothing of Tally.
    const Reply reply = Exchange(QString());
    if (!reply.success) {
        m_connectMessage = reply.problem;
        return false;
    }
    // The text is upper-cased before the tags are searched, so the tags match in any case, and
    // m_pingMsg holds the upper-cased message.
    const QString msg = basQeGlobal::GetTextBetween(reply.text.toUpper(), QStringLiteral("<RESPONSE>"),
                                                    QStringLiteral("</RESPONSE>"));
    if (msg.isEmpty()) {
        m_connectMessage = QStringLiteral("The server at %1 answered, but not as Tally answers: its reply holds no RESPONSE. "
                                          "Check that the server and port boxes name Tally.")
                               .arg(m_httpAddress);
        return false;
    }
    m_pingMsg = msg;
    // Asked only after a good ping. A failed list leaves m_connectMessage or a refusal set, which
    // ConnectTally checks next.
    m_activeComp = GetActiveCompany();
    return true;
}

QString QeTally::GetActiveCompany()
{
    const QString request =
        QStringLiteral("<ENVELOPE><HEADER><TALLYREQUEST>Export Data</TALLYREQUEST></HEADER><BODY><EXPORTDATA><REQUESTDESC>")
        + QStringLiteral(" <REPORTNAME>List of Companies</REPORTNAME>")
        + QStringLiteral(" <STATICVARIABLES>")
        + QStringLiteral(" <SVEXPORTFORMAT>$$SysName:XML</SVEXPORTFORMAT>")
        + QStringLiteral(" <SVSINGLEENTRY>No</SVSINGLEENTRY>")
        + QStringLiteral(" <USEDRCRTABLE>No</USEDRCRTABLE>")
        + QStringLiteral(" </STATICVARIABLES>")
        + QStringLiteral(" </REQUESTDESC></EXPORTDATA></BODY></ENVELOPE>");
    // Only a successful reply lists the companies: a redirection's body names none.
    const Reply reply = Exchange(request);
    if (!reply.success) {
        m_connectMessage = reply.problem;
        return QString();
    }
    return ParseCompanyList(reply.text);
}

QString QeTally::ParseCompanyList(const QString &reply)
{
    // The checks run in order: cancel, stop, unreadable reply, an element inside a name, then a
    // company without a name. Only a list that passes all five gives its name, which can be blank
    // when Tally reports no open company.
    const QeTallyReply::CompanyList list = QeTallyReply::ReadCompanyList(reply, m_keepWaiting);
    if (list.stopped == QeTallyXml::Stop::Cancelled) {
        m_cancelled = true;
        return QString();
    }
    if (list.stopped != QeTallyXml::Stop::None) {
        Refuse(QeTallyXml::StopText(list.stopped, QeTallyXml::Source::TallyReply));
        return QString();
    }
    if (!list.failure.isEmpty()) {
        RefuseUnreadable(list.failure, list.failureLine);
        return QString();
    }
    if (list.elementInName > 0) {
        RefuseUnreadable(QStringLiteral("a company's COMPANYNAME holds an element, where Tally writes the name alone"),
                         list.elementInName);
        return QString();
    }
    if (list.listWithoutName) {
        RefuseUnreadable(QStringLiteral("it lists a company without a COMPANYNAME"), 0);
        return QString();
    }
    return list.name;
}

bool QeTally::ConnectTally()
{
    // The address is rebuilt here, so a changed host or port is used for this connection.
    BuildHTTPAddress();
    m_connectMessage.clear();
    // A ping that fails returns m_isConnected unchanged; only a ping Tally answers resets it.
    if (!PingTally()) { return m_isConnected; }
    // Tally answered: this connection decides. A company list that failed ends it there.
    m_isConnected = false;
    if (Stopped() || !m_connectMessage.isEmpty()) { return false; }
    // This is taken before the masters are sent; a blank company name later chooses the no-company
    // message.
    const bool noCompany = vb::Trim(m_activeComp).isEmpty();
    m_isConnected = CreateDefaultMasters();
    // A cancel and a refusal say so themselves; a Tally lost says it here, as the connection's
    // message.
    if (m_cancelled || WasRefused()) { return m_isConnected; }
    // There are three outcomes. Masters taken or refused by Tally without an open company gives
    // the no-company message. A refusal with a company names Tally's ERRORS. A request that got no
    // answer reports m_lastProblem. Masters taken with a company leave no message.
    if (m_isConnected || m_tallyRefused) {
        // Tally without an open company takes no masters, and says no more than its ERRORS.
        if (noCompany) {
            m_connectMessage = QStringLiteral("No Comapny Is Selected In Tally");
        } else if (!m_isConnected) {
            // ERRORS holds Tally's count, or whatever text the server put there.
            m_connectMessage = QStringLiteral("Tally did not accept the voucher types, ledgers and groups that the vouchers need "
                                              "(ERRORS %1), so it is not connected.")
                                   .arg(QeText::PeerText(m_lastErrors));
        }
    } else {
        m_connectMessage = m_lastProblem;
    }
    return m_isConnected;
}

// ---- masters ---------------------------------------------------------------------------------

bool QeTally::CreateLedgerInTally(const QString &ledgerName, const QString &parentGroupName)
{
    // The ledger goes alone in a masters envelope. The callers pass names they have already
    // escaped.
    const QString request = GetMastersEnvelopeHead() + GetLedgerXML(ledgerName, parentGroupName) + GetMastersEnvelopeTail();
    return Accepted(request);
}

bool QeTally::CreateStockItemInTally(int productId)
{
    Products_class product;
    // A product that cannot be read gives false with no message of its own; the caller reports it.
    if (!product.GetRec(QStringLiteral("ProductID=") + QString::number(productId))) { return false; }
    const QString baseUnit = XMLEscapeAsStored(ThisApp::GetProdUnitName(product.ProdUnitID()));
    const QString altUnit = XMLEscapeAsStored(ThisApp::GetProdUnitName(product.AltUnitID()));
    const QString name = XMLEscape(product.ProductName());
    // The unit masters go before the stock item in the same request, so the units the item names
    // exist when Tally reads it.
    QString request = GetMastersEnvelopeHead() + GetUnitXML(baseUnit);
    // The alternate unit is sent only when it is set and differs from the base unit; otherwise no
    // alternate unit is named and the relation passed is -1.
    if (product.AltUnitID() <= 0 || product.AltUnitID() == product.ProdUnitID()) {
        request += GetStockItemXML(name, baseUnit, QString(), QString(), QString(), QString(), QString(), Currency(-1));
    } else {
        request += GetUnitXML(altUnit);
        request += GetStockItemXML(name, baseUnit, QString(), QString(), QString(), QString(), altUnit,
                                   product.UnitRelation());
    }
    request += GetMastersEnvelopeTail();
    return Accepted(request);
}

bool QeTally::CreateDefaultMasters()
{
    // "&" must be escaped to stand in XML; the other names here hold nothing to escape.
    const QString taxes = XMLEscape(QStringLiteral("Duties & Taxes"));
    QString request = GetMastersEnvelopeHead();
    // The eight built-in voucher types are altered, and the two return types are created under
    // Credit Note and Debit Note. Everything goes in one request, so Tally's single answer covers
    // all of it.
    for (const char *type : {"Journal", "Contra", "Payment", "Receipt", "Purchase", "Sales", "Debit Note", "Credit Note"}) {
        request += GetVoucherTypeAlterXML(QString::fromLatin1(type), QString());
    }
    request += GetVoucherTypeCreateXML(QStringLiteral("Sales Return"), QStringLiteral("Credit Note"));
    request += GetVoucherTypeCreateXML(QStringLiteral("Purchase Return"), QStringLiteral("Debit Note"));
    request += GetLedgerXML(QStringLiteral("Sales"), QStringLiteral("Sales Accounts"));
    request += GetLedgerXML(QStringLiteral("Purchase"), QStringLiteral("Purchase Accounts"));
    request += GetLedgerXML(QStringLiteral("RoundOff"), QStringLiteral("Direct Expenses"));
    request += GetLedgerXML(QStringLiteral("Freight"), QStringLiteral("Direct Expenses"));
    request += GetLedgerXML(QStringLiteral("Packing"), QStringLiteral("Direct Expenses"));
    request += GetLedgerXML(QStringLiteral("SGST On Product"), taxes);
    request += GetLedgerXML(QStringLiteral("SGST On Service"), taxes);
    request += GetLedgerXML(QStringLiteral("CGST On Product"), taxes);
    request += GetLedgerXML(QStringLiteral("CGST On Service"), taxes);
    request += GetLedgerXML(QStringLiteral("Discount"), QStringLiteral("Direct Expenses"));
    request += GetGroupXML(QStringLiteral("Transporter"), QStringLiteral("Direct Expenses"));
    request += GetGroupXML(QStringLiteral("Employees"), QStringLiteral("Direct Expenses"));
    request += GetGroupXML(QStringLiteral("Contractor"), QStringLiteral("Current Liabilities"));
    request += GetGroupXML(QStringLiteral("Finance Company"), QStringLiteral("Current Assets"));
    request += GetMastersEnvelopeTail();
    return Accepted(request);
}

// ---- invoices --------------------------------------------------------------------------------

bool QeTally::TransferInvoiceToTally(int VID)
{
    // An empty request means GetInvoiceXML has already shown why.
    const QString request = GetInvoiceXML(VID);
    // A request that could not be built has already been reported; nothing goes to Tally.
    if (request.isEmpty()) { return false; }
    if (Accepted(request)) { return true; }
    // In developer mode a request Tally did not take is opened in a text viewer, but not after a
    // cancel or refusal, when nothing reached Tally.
    if (IsDevMode && !Stopped()) {
        vb::MsgBox(QStringLiteral("False"));
        bool open = true;
        basQeFSO::ShowTextInNotepad(request, open);
    }
    return false;
}

// A line that cannot be read ends the build like a missing invoice does.
QString QeTally::GetInvoiceXML(int VID)
try {
    Vouchers_class invoice;
    if (!invoice.GetRec(QStringLiteral("VoucherID=") + QString::number(VID))) {
        vb::MsgBox(QStringLiteral("Cant Extract Invoice"));
        return QString();
    }
    // Only types 6, 7, 8 and 9 have a row in kInvoiceKinds.
    const InvoiceKind *kind = kindOf(kInvoiceKinds, invoice.VoucherTypeID());
    if (!kind) {
        // Only sales, purchase and their returns go to Tally as invoices.
        vb::MsgBox(QStringLiteral("Cant Extract Invoice"));
        return QString();
    }
    // The invoice's key is never given twice, whatever its number and year.
    const QString remoteId = GetRemoteID(invoice.VoucherID(), invoice.VoucherTypeID());

    // The lines go in the order they were entered.
    const QString sql = QStringLiteral(
        "SELECT VoucherDetails.ProductID,VoucherDetails.VoucherID, Products.ProductName, VoucherDetails.Qty_Selected as [Qty], "
        "ProdUnits.ProdUnit, VoucherDetails.NetRate_Selected as [Rate], VoucherDetails.SGST, VoucherDetails.CGST, "
        "VoucherDetails.Amount FROM ProdUnits INNER JOIN (Products INNER JOIN VoucherDetails ON Products.ProductID = "
        "VoucherDetails.ProductID) ON ProdUnits.ProdUnitID = VoucherDetails.SelectedUnitID Where VoucherDetails.VoucherID=")
        + QString::number(VID) + QStringLiteral(" Order By VoucherDetails.VoucherDetailID");
    QeRecordsetPtr rs = documentLines(sql, QStringLiteral("Product Details"));
    if (!rs) { return QString(); }

    struct Line {
        QString item;
        Currency value;
        QString qtyText;
        Currency rate;
    };
    std::vector<Line> lines;
    Currency sgstTotal, cgstTotal;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        // Each line's product is sent to Tally as a stock item before the voucher, one request per
        // line, so a product on two lines is sent twice. The first failure stops the build.
        if (!CreateStockItemInTally(int(field(*rs, QStringLiteral("ProductID")).toLongLong()))) {
            cSQL->DisconnectRecordset(rs);
            // A cancelled or refused run says so once, in the window.
            if (!Stopped()) { vb::MsgBox(QStringLiteral("Cant Create Ledger In Tally")); }
            return QString();
        }
        const Currency amount = Currency::fromVariant(field(*rs, QStringLiteral("Amount")));
        const Currency sgst = Currency::fromVariant(field(*rs, QStringLiteral("SGST")));
        const Currency cgst = Currency::fromVariant(field(*rs, QStringLiteral("CGST")));
        const Currency qty = Currency::fromVariant(field(*rs, QStringLiteral("Qty")));
        Line line;
        line.item = XMLEscape(fieldText(*rs, QStringLiteral("ProductName")));
        // The goods value excludes tax: an amount of 1180 with SGST 90 and CGST 90 gives 1000.
        line.value = amount - sgst - cgst;
        // The quantity is the number in Tally's format, a space, then the unit name, for example a
        // quantity of 5 followed by the unit's stored name.
        line.qtyText = TallyNumber(qty) + QLatin1Char(' ') + XMLEscapeAsStored(fieldText(*rs, QStringLiteral("ProdUnit")));
        line.rate = Currency::fromVariant(field(*rs, QStringLiteral("Rate")));
        lines.push_back(line);
        sgstTotal += sgst;
        cgstTotal += cgst;
    }
    cSQL->DisconnectRecordset(rs);

    const QString party = XMLEscape(ThisApp::GetAccountName(invoice.AccountID()));
    // The party ledger is created after every stock item, under the group of this invoice kind.
    if (!CreateLedgerInTally(party, QString::fromLatin1(kind->partyGroup))) {
        // A cancelled or refused run says so once, in the window.
        if (!Stopped()) { vb::MsgBox(QStringLiteral("Cant Create Ledger In Tally")); }
        return QString();
    }

    const QString typeName = QString::fromLatin1(kind->name);
    const QString date = TallyDate(invoice.VoucherDate());
    const QString taxFlag = QString::fromLatin1(kind->taxFlag);
    const QString partyFlag = flagOf(kind->partySign < 0);
    const QString itemLedger = QString::fromLatin1(kind->itemLedger);

    // The round-off entry alone writes a space before </AMOUNT>.
    auto ledgerEntry = [](const QString &flag, const QString &ledger, Currency amount, bool roundOff) {
        return QStringLiteral(" <LEDGERENTRIES.LIST>")
             + QStringLiteral(" <REMOVEZEROENTRIES>No</REMOVEZEROENTRIES>")
             + QStringLiteral(" <ISDEEMEDPOSITIVE>") + flag + QStringLiteral("</ISDEEMEDPOSITIVE>")
             + QStringLiteral(" <LEDGERFROMITEM>No</LEDGERFROMITEM>")
             + QStringLiteral(" <LEDGERNAME>") + ledger + QStringLiteral("</LEDGERNAME>")
             + QStringLiteral(" <AMOUNT>") + TallyNumber(amount)
             + (roundOff ? QStringLiteral(" </AMOUNT>") : QStringLiteral("</AMOUNT>"))
             + QStringLiteral(" </LEDGERENTRIES.LIST>");
    };

    // The invoice request carries an empty STATICVARIABLES block, and the remote id doubles as the
    // GUID.
    QString x = QStringLiteral("<ENVELOPE>")
              + voucherImportHead()
              + QStringLiteral(" <STATICVARIABLES>")
              + QStringLiteral(" </STATICVARIABLES>")
              + voucherMessageHead()
              + QStringLiteral(" <VOUCHER REMOTEID=\"") + remoteId + QStringLiteral("\" VCHTYPE=\"") + typeName
              + QStringLiteral("\" ACTION=\"Create\">")
              + QStringLiteral(" <ISOPTIONAL>No</ISOPTIONAL>")
              + QStringLiteral(" <VOUCHERTYPENAME>") + typeName + QStringLiteral("</VOUCHERTYPENAME>")
              + QStringLiteral(" <DATE>") + date + QStringLiteral("</DATE>")
              + QStringLiteral(" <EFFECTIVEDATE>") + date + QStringLiteral("</EFFECTIVEDATE>")
              + QStringLiteral(" <ISCANCELLED>No</ISCANCELLED>")
              + QStringLiteral(" <USETRACKINGNUMBER>No</USETRACKINGNUMBER>")
              + QStringLiteral(" <ISPOSTDATED>No</ISPOSTDATED>")
              + QStringLiteral(" <ISINVOICE>Yes</ISINVOICE>")
              + QStringLiteral(" <DIFFACTUALQTY>No</DIFFACTUALQTY>")
              + QStringLiteral(" <VOUCHERNUMBER>") + XMLEscapeAsStored(invoice.VoucherNoString()) + QStringLiteral("</VOUCHERNUMBER>")
              + QStringLiteral(" <PARTYNAME>") + party + QStringLiteral("</PARTYNAME>")
              + QStringLiteral(" <PARTYLEDGERNAME>") + party + QStringLiteral("</PARTYLEDGERNAME>")
              + QStringLiteral(" <NARRATION>") + XMLEscape(invoice.Remarks()) + QStringLiteral("</NARRATION>")
              + QStringLiteral(" <ASPAYSLIP>No</ASPAYSLIP>")
              + QStringLiteral(" <GUID>") + remoteId + QStringLiteral("</GUID>");

    // Every entry whose amount is negative (a debit in Tally) carries "Yes", every other "No".
    x += ledgerEntry(partyFlag, party, withSign(kind->partySign, invoice.NetAmount()), false);
    // Tax entries appear only for positive totals; a zero or negative total writes none.
    if (sgstTotal > Currency()) {
        x += ledgerEntry(taxFlag, QStringLiteral("SGST On Product"), withSign(kind->taxSign, sgstTotal), false);
    }
    if (cgstTotal > Currency()) {
        x += ledgerEntry(taxFlag, QStringLiteral("CGST On Product"), withSign(kind->taxSign, cgstTotal), false);
    }
    // The discount as the net amount took it, to the paisa, as the printed invoice shows it: a
    // discount typed with more decimals would leave the voucher out of balance in Tally.
    const Currency discount = InvoiceCompute::DiscountApplied(invoice.TotalAmount(), invoice.Discount());
    // The discount goes on the party's side, with the party's sign and flag; a zero or negative
    // discount writes none.
    if (discount > Currency()) {
        x += ledgerEntry(partyFlag, QStringLiteral("Discount"), withSign(kind->partySign, discount), false);
    }
    if (!invoice.Roundup().isZero()) {
        // The round-off takes the tax sign, and its flag follows the result. A sales round-off of
        // 0.40 is written 0.40 (No) and one of -0.30 is written -0.30 (Yes); on a purchase, 0.40
        // becomes -0.40 (Yes).
        const Currency roundOff = withSign(kind->taxSign, invoice.Roundup());
        x += ledgerEntry(flagOf(roundOff < Currency()), QStringLiteral("RoundOff"), roundOff, true);
    }

    for (const Line &line : lines) {
        // A line whose escaped product name is empty writes no inventory entry.
        if (line.item.isEmpty()) { continue; }
        // The same signed value is written as the item amount and as its allocation to the item
        // ledger, so the two always agree.
        const QString value = TallyNumber(withSign(kind->taxSign, line.value));
        x += QStringLiteral(" <ALLINVENTORYENTRIES.LIST>")
           + QStringLiteral(" <ISDEEMEDPOSITIVE>") + taxFlag + QStringLiteral("</ISDEEMEDPOSITIVE>")
           + QStringLiteral(" <STOCKITEMNAME>") + line.item + QStringLiteral("</STOCKITEMNAME>")
           + QStringLiteral(" <AMOUNT>") + value + QStringLiteral("</AMOUNT>")
           + QStringLiteral(" <ACTUALQTY>") + line.qtyText + QStringLiteral("</ACTUALQTY>")
           + QStringLiteral(" <BILLEDQTY>") + line.qtyText + QStringLiteral("</BILLEDQTY>")
           + QStringLiteral(" <RATE>") + TallyNumber(withSign(kind->taxSign, line.rate)) + QStringLiteral("</RATE>")
           + QStringLiteral(" <ACCOUNTINGALLOCATIONS.LIST>")
           + QStringLiteral(" <REMOVEZEROENTRIES>No</REMOVEZEROENTRIES>")
           + QStringLiteral(" <ISDEEMEDPOSITIVE>") + taxFlag + QStringLiteral("</ISDEEMEDPOSITIVE>")
           + QStringLiteral(" <LEDGERFROMITEM>No</LEDGERFROMITEM>")
           + QStringLiteral(" <LEDGERNAME>") + itemLedger + QStringLiteral("</LEDGERNAME>")
           + QStringLiteral(" <AMOUNT>") + value + QStringLiteral("</AMOUNT>")
           + QStringLiteral(" </ACCOUNTINGALLOCATIONS.LIST>")
           + QStringLiteral(" </ALLINVENTORYENTRIES.LIST>");
    }

    // The tail closes the VOUCHER opened above along with the envelope.
    x += voucherImportTail();
    return x;
} catch (const QeSqlError &) {
    vb::MsgBox(QStringLiteral("Cant Extract Invoice"));
    return QString();
}

// ---- accounting vouchers ---------------------------------------------------------------------

bool QeTally::TransferVoucherToTally(int TID)
{
    // Unlike an invoice, a voucher Tally does not take is not opened in a text viewer.
    const QString request = GetVoucherXML(TID);
    if (request.isEmpty()) { return false; }
    return Accepted(request);
}

QString QeTally::GetVoucherXML(int TID)
try {
    Trans_class voucher;
    if (!voucher.GetRec(QStringLiteral("TransID=") + QString::number(TID))) {
        vb::MsgBox(QStringLiteral("Cant Extract Voucher"));
        return QString();
    }
    // Only types 1, 2, 3, 10, 11 and 12 have a row in kVoucherKinds.
    const VoucherKind *kind = kindOf(kVoucherKinds, voucher.VoucherTypeID());
    if (!kind) {
        // Only journals, payments, receipts, contras and the two notes go as vouchers.
        vb::MsgBox(QStringLiteral("Cant Extract Voucher"));
        return QString();
    }
    // A journal's VoucherID is its number, which starts again every financial year; its
    // TransID is never given twice, so Tally never takes two vouchers for one.
    const QString remoteId = GetRemoteID(voucher.TransID(), voucher.VoucherTypeID());
    const QString typeName = QString::fromLatin1(kind->name);

    // Each account's group is its base group. The kind's ORDER BY lists debits first for journals,
    // payments and debit notes, and credits first for receipts, contras and credit notes.
    const QString sql = QStringLiteral(
        "SELECT AccountGroups.AccountGroup, Accounts.AccountName, TransDetails.DrCrID, TransDetails.AccountID, "
        "TransDetails.DebitAmount, TransDetails.CreditAmount, TransDetails.Remarks, TransDetails.AmtAdjusted, "
        "TransDetails.ChqNo, TransDetails.ChqDate, TransDetails.BankName FROM (Accounts INNER JOIN TransDetails ON "
        "Accounts.AccountID = TransDetails.AccountID) INNER JOIN AccountGroups ON Accounts.BaseGroupID = "
        "AccountGroups.AccountGroupID Where TransDetails.TransID=")
        + QString::number(TID) + QString::fromLatin1(kind->order);
    QeRecordsetPtr rs = documentLines(sql, QStringLiteral("Trans Details"));
    if (!rs) { return QString(); }

    // The voucher request has no STATICVARIABLES block; the caller's variables are empty here.
    QString x = QStringLiteral(" <ENVELOPE>")
              + voucherImportHead()
              + voucherMessageHead()
              + QStringLiteral(" <VOUCHER REMOTEID=\"") + remoteId + QStringLiteral("\"  VCHTYPE=\"") + typeName
              + QStringLiteral("\" ACTION=\"Create\">")
              + QStringLiteral(" <DATE>") + TallyDate(voucher.VoucherDate()) + QStringLiteral("</DATE>")
              + QStringLiteral(" <GUID>") + remoteId + QStringLiteral("</GUID>")
              + QStringLiteral(" <NARRATION>") + XMLEscape(voucher.Narration()) + QStringLiteral("</NARRATION>")
              + QStringLiteral(" <VOUCHERTYPENAME>") + typeName + QStringLiteral("</VOUCHERTYPENAME>")
              + QStringLiteral(" <VOUCHERNUMBER>") + XMLEscapeAsStored(voucher.VoucherNoString()) + QStringLiteral("</VOUCHERNUMBER>");

    for (; !rs->IsEOF(); rs->MoveNext()) {
        const QString account = XMLEscape(fieldText(*rs, QStringLiteral("AccountName")));
        const QString group = XMLEscape(fieldText(*rs, QStringLiteral("AccountGroup")));
        // Each line's account is created in Tally under its group before its entry is written. The
        // first ledger Tally does not take ends the build.
        if (!CreateLedgerInTally(account, group)) {
            cSQL->DisconnectRecordset(rs);
            // A cancelled or refused run says so once, in the window.
            if (!Stopped()) { vb::MsgBox(QStringLiteral("Cant Create Ledger In Tally")); }
            return QString();
        }
        // DrCrID 1 marks a debit: its debit amount is negated and flagged "Yes", and any other
        // line writes its credit amount as positive with "No". A payment of 500 from bank to an
        // expense gives -500 (Yes) for the expense and 500 (No) for the bank.
        const bool debit = field(*rs, QStringLiteral("DrCrID")).toLongLong() == 1;
        const Currency amount = debit ? -Currency::fromVariant(field(*rs, QStringLiteral("DebitAmount")))
                                      : Currency::fromVariant(field(*rs, QStringLiteral("CreditAmount")));
        x += QStringLiteral(" <ALLLEDGERENTRIES.LIST>")
           + QStringLiteral(" <NARRATION>qe nar 1</NARRATION>")
           + QStringLiteral(" <LEDGERNAME>") + account + QStringLiteral("</LEDGERNAME>")
           + QStringLiteral(" <ISDEEMEDPOSITIVE>") + flagOf(debit) + QStringLiteral("</ISDEEMEDPOSITIVE>")
           + QStringLiteral(" <AMOUNT>") + TallyNumber(amount) + QStringLiteral("</AMOUNT>")
           + QStringLiteral(" </ALLLEDGERENTRIES.LIST>");
    }
    cSQL->DisconnectRecordset(rs);

    // The tail closes the VOUCHER opened in the header text.
    x += voucherImportTail();
    return x;
} catch (const QeSqlError &) {
    vb::MsgBox(QStringLiteral("Cant Extract Voucher"));
    return QString();
}
