// The texts sent to Tally: the escaping, every master fragment, the default masters, the stock
// item and ledger requests, an invoice of each type and each kind of accounting voucher, as
// Tally receives them from a stand-in server; and what is (and is not) sent when a build fails.
#include "core/QeGlobals.h"
#include "core/basQeFSO.h"
#include "records/documents/InvoiceCompute.h"
#include "tally/QeTally.h"
#include "tally/basQeTally.h"

#include "TallyStandIn.h"
#include "TallyTestData.h"
#include "TestSupport.h"

#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using namespace basQeTally;
using namespace tallytest;

namespace {

// The masters request head exactly as GetMastersEnvelopeHead must return it; the runs of blanks
// belong to the expected text, so a change in spacing fails envelope() and every comparison of a
// whole master request, each of which is built as kHead, then fragments, then kTail.
const QString kHead = QStringLiteral("<ENVELOPE> <HEADER>     <TALLYREQUEST>Import Data</TALLYREQUEST> </HEADER>      <BODY>"
                                     "         <IMPORTDATA>             <REQUESTDESC>                 <REPORTNAME>All Masters"
                                     "</REPORTNAME>             </REQUESTDESC>                 <REQUESTDATA>");
// Closes what kHead opens; each expected master request in these tests ends with it, with no
// blanks between the closing tags.
const QString kTail = QStringLiteral("</REQUESTDATA></IMPORTDATA></BODY></ENVELOPE>");
// The fixed prefix of every voucher's REMOTEID and GUID, used here as given. GetRemoteID appends
// the document id padded to at least five digits and the type in three digits: GetRemoteID(12, 7)
// gives kGuid + "00012007", and GetRemoteID(250031, 9) keeps all six digits, giving kGuid +
// "250031009".
const QString kGuid = QStringLiteral("f2b8dcfa-b204-4212-a1ba-412d62fa6c0a-");

// Expected UNIT fragment, with the name placed twice through %1. The caller must pass text already
// escaped, such as "Kg &amp; more", because arg() escapes nothing. The three decimal places are
// fixed for every unit.
QString unitXml(const QString &name)
{
    return QStringLiteral("<TALLYMESSAGE xmlns:UDF=\"TallyUDF\"> <UNIT NAME=\"%1\" ACTION=\"CREATE\">  <NAME>%1</NAME>"
                          "  <ISSIMPLEUNIT>Yes</ISSIMPLEUNIT>  <DECIMALPLACES> 3</DECIMALPLACES>  <FORPAYROLL>No</FORPAYROLL>"
                          " </UNIT></TALLYMESSAGE>").arg(name);
}

// Expected LEDGER fragment, with name and parent already escaped by the caller. Its ACTION is
// written "Create", unlike the "CREATE" of the UNIT fragment, and the comparisons are exact, so
// the case matters.
QString ledgerXml(const QString &name, const QString &parent)
{
    return QStringLiteral("<TALLYMESSAGE xmlns:UDF=\"TallyUDF\"><LEDGER NAME=\"%1\" ACTION=\"Create\"> <NAME.LIST>   <NAME>%1"
                          "</NAME> </NAME.LIST> <PARENT>%2</PARENT></LEDGER></TALLYMESSAGE>").arg(name, parent);
}

// (flag|item|amount|qty|rate|ledger) of each inventory entry, in order.
QStringList inventoryEntries(const QString &body)
{
    // The back-references tie the parts of one entry together: \4 requires BILLEDQTY to repeat
    // ACTUALQTY, \1 requires the allocation's flag to repeat the entry's, and \3 requires the
    // allocation's AMOUNT to repeat the entry's. An entry that breaks any of these is not matched,
    // so it drops out of the returned list and the caller's comparison fails. The static
    // expression is compiled once, however many tests call this.
    static const QRegularExpression re(QStringLiteral(
        " <ALLINVENTORYENTRIES.LIST> <ISDEEMEDPOSITIVE>(\\w+)</ISDEEMEDPOSITIVE> <STOCKITEMNAME>([^<]*)</STOCKITEMNAME>"
        " <AMOUNT>([^<]*)</AMOUNT> <ACTUALQTY>([^<]*)</ACTUALQTY> <BILLEDQTY>\\4</BILLEDQTY> <RATE>([^<]*)</RATE>"
        " <ACCOUNTINGALLOCATIONS.LIST> <REMOVEZEROENTRIES>No</REMOVEZEROENTRIES> <ISDEEMEDPOSITIVE>\\1</ISDEEMEDPOSITIVE>"
        " <LEDGERFROMITEM>No</LEDGERFROMITEM> <LEDGERNAME>([^<]*)</LEDGERNAME> <AMOUNT>\\3</AMOUNT>"
        " </ACCOUNTINGALLOCATIONS.LIST> </ALLINVENTORYENTRIES.LIST>"));
    QStringList out;
    // globalMatch yields matches left to right without overlap, so the list keeps the order in
    // which the entries stand in the body.
    for (auto it = re.globalMatch(body); it.hasNext();) {
        const auto m = it.next();
        // Joined with '|' so that one entry compares as a single string, such as "No|Bolt
        // &lt;M8&gt;|200|2 Pcs|100|Sales" in invoiceTypes_data.
        out << QStringList{m.captured(1), m.captured(2), m.captured(3), m.captured(4), m.captured(5), m.captured(6)}.join(QLatin1Char('|'));
    }
    return out;
}

// (ledger|flag|amount) of each voucher entry, in order.
QStringList voucherEntries(const QString &body)
{
    // Each entry must carry the narration "qe nar 1". An entry with any other narration is not
    // matched and is missing from the result.
    static const QRegularExpression re(QStringLiteral(
        " <ALLLEDGERENTRIES.LIST> <NARRATION>qe nar 1</NARRATION> <LEDGERNAME>([^<]*)</LEDGERNAME>"
        " <ISDEEMEDPOSITIVE>(\\w+)</ISDEEMEDPOSITIVE> <AMOUNT>([^<]*)</AMOUNT> </ALLLEDGERENTRIES.LIST>"));
    QStringList out;
    for (auto it = re.globalMatch(body); it.hasNext();) {
        const auto m = it.next();
        // Builds strings such as "Rent &lt;May&gt;|Yes|-300", the form used by
        // voucherTypesSent_data.
        out << m.captured(1) + QLatin1Char('|') + m.captured(2) + QLatin1Char('|') + m.captured(3);
    }
    return out;
}

// Decodes each recorded request body as UTF-8 and keeps the order in which the bodies were
// recorded, so they can be compared with the QString expectations.
QStringList texts(const QList<QByteArray> &bodies)
{
    QStringList out;
    for (const QByteArray &b : bodies) { out << QString::fromUtf8(b); }
    return out;
}

// What a voucher message posts, read with an XML parser: the sum of every ledger entry's
// AMOUNT and of every inventory entry's accounting allocation (whose AMOUNT repeats the
// entry's own), each checked to be a number to the paisa.
struct Postings {
    // Running total of every counted amount; for a voucher whose postings balance it ends at zero.
    Currency sum;
    // How many amounts went into sum. messagesBalance requires at least three, so a message with
    // almost nothing in it cannot pass on a zero sum.
    int entries = 0;
    // One text for each problem found. An empty list means the body parsed as XML, each counted
    // amount had at most two decimals, and each inventory entry matched its allocation.
    QStringList faults;
};

// Parses the body, walks every AMOUNT element in document order and sorts each one by the name of
// its parent: ledger-entry and allocation amounts are summed, an inventory entry's own amount is
// only compared with its allocation's, and an AMOUNT anywhere else is recorded as a fault.
Postings postingsOf(const QByteArray &body)
{
    Postings p;
    QDomDocument doc;
    QString error;
    // A body that does not parse returns at once with a single fault and zero entries, so the
    // caller's comparison of faults fails first.
    if (!doc.setContent(body, &error)) {
        p.faults << QStringLiteral("not XML: ") + error;
        return p;
    }
    // Trims the text, then rejects it when it does not parse, when it overflows, or when half-even
    // rounding to two places changes it. For example, "0.0125" rounds to 0.01 and is reported,
    // while "18.73" passes. A rejected amount counts as zero, so the walk goes on and can collect
    // further faults.
    auto amountOf = [&p](const QDomElement &amount) {
        // The round-off's amount is followed by a blank.
        const QString text = amount.text().trimmed();
        const std::optional<Currency> value = Currency::parse(text);
        if (!value || value->isOverflow() || value->roundHalfEven(2) != *value) {
            p.faults << QStringLiteral("amount \"%1\"").arg(text);
            return Currency();
        }
        return *value;
    };
    const QDomNodeList amounts = doc.elementsByTagName(QStringLiteral("AMOUNT"));
    for (int i = 0; i < amounts.size(); ++i) {
        const QDomElement amount = amounts.at(i).toElement();
        const QString owner = amount.parentNode().nodeName();
        // Invoices post through LEDGERENTRIES.LIST, accounting vouchers through
        // ALLLEDGERENTRIES.LIST, and inventory lines through their ACCOUNTINGALLOCATIONS.LIST, so
        // these three are the postings whose total must be zero.
        if (owner == QLatin1String("LEDGERENTRIES.LIST") || owner == QLatin1String("ALLLEDGERENTRIES.LIST")
            || owner == QLatin1String("ACCOUNTINGALLOCATIONS.LIST")) {
            p.sum += amountOf(amount);
            ++p.entries;
        } else if (owner == QLatin1String("ALLINVENTORYENTRIES.LIST")) {
            const QDomElement allocation = amount.parentNode().firstChildElement(QStringLiteral("ACCOUNTINGALLOCATIONS.LIST"))
                                               .firstChildElement(QStringLiteral("AMOUNT"));
            if (amountOf(amount) != amountOf(allocation)) { p.faults << QStringLiteral("allocation differs from its item"); }
        } else {
            p.faults << QStringLiteral("AMOUNT inside ") + owner;
        }
    }
    return p;
}

// Target of the last open request routed through the hook; a later request overwrites an earlier
// one. init clears it, so an empty value means nothing was opened during the current test.
QString g_opened;
// Installed with SetOpenHook in initTestCase, so every open request passed through basQeFSO's hook
// lands in g_opened, where the tests can check it.
void recordOpen(const QString &target) { g_opened = target; }

} // namespace

// QtTest runs initTestCase once, then each private slot as a test with init before it and cleanup
// after it; each *_data slot supplies the rows of the slot of the same name. All slots share one
// database and one local Tally server.
class TestTallyMessages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    // builders
    void escape_data();
    void escape();
    void envelope();
    void voucherTypeFragments();
    void groupAndLedger();
    void unit();
    void stockItem_data();
    void stockItem();
    void sharedTexts_data();
    void sharedTexts();

    // masters sent
    void defaultMasters();
    void stockItemRequest_data();
    void stockItemRequest();
    void missingProductSendsNothing();

    // invoices
    void salesInvoiceGolden();
    void invoiceTypes_data();
    void invoiceTypes();
    void invoiceFailures_data();
    void invoiceFailures();
    void refusedInvoiceInDeveloperMode();
    void messagesBalance_data();
    void messagesBalance();

    // accounting vouchers
    void paymentGolden();
    void voucherTypesSent_data();
    void voucherTypesSent();
    void voucherFailures_data();
    void voucherFailures();
    void identifiersUniqueAcrossYears();

private:
    // Connects a client to the local server and leaves it recording nothing but the test's own
    // requests.
    void connectClient(QeTally &t);
    // Tally answers the requests that hold the marker with the status, the rest it accepts.
    void answerWithStatus(int status, const QByteArray &marker);
    // Created once in initTestCase and emptied by reset() in init, so every test starts from the
    // same rows.
    std::unique_ptr<TestDatabase> m_db;
    // Listens on its own port and records every body it receives; its rule decides the reply to
    // each request.
    std::unique_ptr<TallyStandIn> m_tally;
};

// Builds the shared database and server once. QVERIFY2 stops the whole run here when the database
// cannot be opened, since no test could work without it.
void TestTallyMessages::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_tally = std::make_unique<TallyStandIn>();
    basQeFSO::SetOpenHook(recordOpen);
}

void TestTallyMessages::init()
{
    // Tests switch developer mode on, so each one starts with it off.
    IsDevMode = false;
    g_opened.clear();
    m_db->reset();
    // Answers every request with status 200 and an envelope that reports Running with zero errors.
    // defaultMasters connects under this rule, without connectClient.
    m_tally->setRule([](const QByteArray &) {
        return TallyStandIn::Reply{200, "<ENVELOPE><RESPONSE>Running</RESPONSE><ERRORS>0</ERRORS></ENVELOPE>"};
    });
    // Forgets the bodies recorded by the previous test, so counts and indexes start from zero.
    m_tally->clear();
}

// Runs after each test, including one that stopped at a failed check before it could switch
// developer mode off itself.
void TestTallyMessages::cleanup() { IsDevMode = false; }

// Points the client at the local server and connects, which posts the default masters. It then
// drops those recorded bodies and switches to a rule that accepts every request, so the caller's
// counts and indexes cover only its own requests.
void TestTallyMessages::connectClient(QeTally &t)
{
    t.setHost(QStringLiteral("127.0.0.1"));
    t.setPort(m_tally->port());
    // Time-outs no loopback exchange comes near, however busy the machine.
    t.setTimeouts(60, 600);
    // QVERIFY inside a helper returns only from the helper: the failure is recorded, but the
    // calling test carries on with an unconnected client.
    QVERIFY(t.ConnectTally());
    m_tally->clear();
    m_tally->setRule([](const QByteArray &) { return TallyStandIn::Reply{200, TallyStandIn::accepted()}; });
}

void TestTallyMessages::answerWithStatus(int status, const QByteArray &marker)
{
    // Replaces the current rule: a body that contains the marker gets the given status, and every
    // other body is accepted with status 200.
    m_tally->setRule([status, marker](const QByteArray &body) {
        TallyStandIn::Reply reply{200, TallyStandIn::accepted()};
        if (body.contains(marker)) {
            // The status goes out with the reason "Internal Server Error"; the body stays the
            // accepted envelope, so only the status marks the failure.
            reply.status = status;
            reply.reason = "Internal Server Error";
        }
        return reply;
    });
}

// ---- builders --------------------------------------------------------------------------------

void TestTallyMessages::escape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    // The rows pin the rules of XMLEscape. Blanks at the ends are trimmed but tabs are kept, as
    // "\tTab " gives "\tTab". Existing entities are escaped again. Each non-ASCII character
    // becomes a decimal reference of its code point, with one reference for a character outside
    // the BMP (128512) rather than two for its surrogates. Control characters are dropped, but a
    // line break is kept.
    QTest::newRow("trimmed") << "  Ram & Shyam  " << "Ram &amp; Shyam";
    QTest::newRow("all five") << "O'Neil \"Co\" <A> & B" << "O&apos;Neil &quot;Co&quot; &lt;A&gt; &amp; B";
    QTest::newRow("entity escaped again") << "&amp;" << "&amp;amp;";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blanks only") << "   " << "";
    QTest::newRow("only blanks trimmed") << "\tTab " << "\tTab";
    QTest::newRow("devanagari") << QString::fromUtf8("हल्दी") << "&#2361;&#2354;&#2381;&#2342;&#2368;";
    QTest::newRow("rupee") << QString::fromUtf8("₹ 500") << "&#8377; 500";
    QTest::newRow("latin accent") << QString::fromUtf8("Café") << "Caf&#233;";
    QTest::newRow("outside the BMP") << QString::fromUtf8("A😀") << "A&#128512;";
    QTest::newRow("control characters dropped") << QStringLiteral("A\x01" "B\x1f" "C") << "ABC";
    QTest::newRow("line break kept") << "A\nB" << "A\nB";
}

void TestTallyMessages::escape()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(XMLEscape(text), escaped);
    // For every row, escaping text with a leading blank must equal a blank plus the escaped text,
    // so XMLEscapeAsStored keeps blanks that XMLEscape would trim; for "blanks only" both sides
    // keep all their blanks.
    QCOMPARE(XMLEscapeAsStored(QStringLiteral(" ") + text), QStringLiteral(" ") + XMLEscapeAsStored(text));
}

void TestTallyMessages::envelope()
{
    // Exact text comparisons, so the blanks inside kHead are part of the required output.
    QCOMPARE(GetMastersEnvelopeHead(), kHead);
    QCOMPARE(GetMastersEnvelopeTail(), kTail);
}

void TestTallyMessages::voucherTypeFragments()
{
    // With no parent, an ALTER fragment names the type itself as the parent ("Journal" under
    // "Journal"); a given parent replaces it.
    QCOMPARE(GetVoucherTypeAlterXML(QStringLiteral("Journal"), QString()),
             QStringLiteral("<TALLYMESSAGE xmlns:UDF=\"TallyUDF\"> <VOUCHERTYPE NAME=\"Journal\" ACTION=\"ALTER\"> <NAME>Journal"
                            "</NAME> <NUMBERINGMETHOD>Manual</NUMBERINGMETHOD> <MULTINARRATION>YES</MULTINARRATION> <PARENT>"
                            "Journal</PARENT> </VOUCHERTYPE> </TALLYMESSAGE>"));
    QCOMPARE(GetVoucherTypeAlterXML(QStringLiteral("Journal"), QStringLiteral("Sales")),
             QStringLiteral("<TALLYMESSAGE xmlns:UDF=\"TallyUDF\"> <VOUCHERTYPE NAME=\"Journal\" ACTION=\"ALTER\"> <NAME>Journal"
                            "</NAME> <NUMBERINGMETHOD>Manual</NUMBERINGMETHOD> <MULTINARRATION>YES</MULTINARRATION> <PARENT>"
                            "Sales</PARENT> </VOUCHERTYPE> </TALLYMESSAGE>"));
    QCOMPARE(GetVoucherTypeCreateXML(QStringLiteral("Sales Return"), QStringLiteral("Credit Note")),
             QStringLiteral("<TALLYMESSAGE xmlns:UDF=\"TallyUDF\"> <VOUCHERTYPE NAME=\"Sales Return\" ACTION=\"Create\"> <NAME>"
                            "Sales Return</NAME> <NUMBERINGMETHOD>Manual</NUMBERINGMETHOD> <MULTINARRATION>YES</MULTINARRATION>"
                            " <PARENT>Credit Note</PARENT> </VOUCHERTYPE> </TALLYMESSAGE>"));
    // Unlike ALTER, CREATE with no parent sends an empty PARENT element instead of repeating the
    // name.
    QVERIFY(GetVoucherTypeCreateXML(QStringLiteral("X"), QString()).contains(QLatin1String(" <PARENT></PARENT>")));
}

void TestTallyMessages::groupAndLedger()
{
    // Group and ledger fragments share one layout and differ only in the element name; both use
    // ACTION "Create".
    QCOMPARE(GetGroupXML(QStringLiteral("Transporter"), QStringLiteral("Direct Expenses")),
             QStringLiteral("<TALLYMESSAGE xmlns:UDF=\"TallyUDF\"><GROUP NAME=\"Transporter\" ACTION=\"Create\"> <NAME.LIST>   <NAME>"
                            "Transporter</NAME> </NAME.LIST> <PARENT>Direct Expenses</PARENT></GROUP></TALLYMESSAGE>"));
    QCOMPARE(GetLedgerXML(QStringLiteral("Sales"), QStringLiteral("Sales Accounts")),
             QStringLiteral("<TALLYMESSAGE xmlns:UDF=\"TallyUDF\"><LEDGER NAME=\"Sales\" ACTION=\"Create\"> <NAME.LIST>   <NAME>"
                            "Sales</NAME> </NAME.LIST> <PARENT>Sales Accounts</PARENT></LEDGER></TALLYMESSAGE>"));
}

void TestTallyMessages::unit()
{
    // Same text as unitXml("Kg"), so the helper and GetUnitXML agree for the later tests that
    // build expected requests from unitXml.
    QCOMPARE(GetUnitXML(QStringLiteral("Kg")),
             QStringLiteral("<TALLYMESSAGE xmlns:UDF=\"TallyUDF\"> <UNIT NAME=\"Kg\" ACTION=\"CREATE\">  <NAME>Kg</NAME>"
                            "  <ISSIMPLEUNIT>Yes</ISSIMPLEUNIT>  <DECIMALPLACES> 3</DECIMALPLACES>  <FORPAYROLL>No</FORPAYROLL>"
                            " </UNIT></TALLYMESSAGE>"));
}

void TestTallyMessages::stockItem_data()
{
    // The seven arguments in the order GetStockItemXML takes them. The row's denominator is
    // converted with Currency::fromText before the call.
    QTest::addColumn<QStringList>("args");   // name, base, parent, category, additional name, description, additional units
    QTest::addColumn<QString>("denominator");
    // Spacing is part of the expected text, since stockItem compares whole strings.
    QTest::addColumn<QString>("middle");     // what stands between NAME.LIST and the end
    const QString base = QStringLiteral("  <BASEUNITS>Nos</BASEUNITS>");
    // With no additional unit, only BASEUNITS follows the name list.
    QTest::newRow("one unit") << QStringList{"Rod", "Nos", "", "", "", "", ""} << "-1" << base;
    QTest::newRow("two units") << QStringList{"Rod", "Nos", "", "", "", "", "Box"} << "12"
                               << base + "  <ADDITIONALUNITS>Box</ADDITIONALUNITS>  <CONVERSION>1</CONVERSION>  <DENOMINATOR>12</DENOMINATOR>";
    QTest::newRow("decimal relation") << QStringList{"Rod", "Nos", "", "", "", "", "Box"} << "2.5"
                                      << base + "  <ADDITIONALUNITS>Box</ADDITIONALUNITS>  <CONVERSION>1</CONVERSION>  <DENOMINATOR>2.5</DENOMINATOR>";
    // Zero still sends the additional unit with DENOMINATOR 0. Only -1 leaves the additional unit
    // out, as does an empty additional unit name whatever the relation ("no additional unit"
    // passes 12).
    QTest::newRow("relation 0 still sent") << QStringList{"Rod", "Nos", "", "", "", "", "Box"} << "0"
                                           << base + "  <ADDITIONALUNITS>Box</ADDITIONALUNITS>  <CONVERSION>1</CONVERSION>  <DENOMINATOR>0</DENOMINATOR>";
    QTest::newRow("relation -1 means none") << QStringList{"Rod", "Nos", "", "", "", "", "Box"} << "-1" << base;
    QTest::newRow("no additional unit") << QStringList{"Rod", "Nos", "", "", "", "", ""} << "12" << base;
    // An empty base unit still produces an empty BASEUNITS element.
    QTest::newRow("empty base unit kept") << QStringList{"Rod", "", "", "", "", "", ""} << "-1" << "  <BASEUNITS></BASEUNITS>";
    // The output order differs from the argument order: additional name, parent, category and
    // description come first, then the base unit, while the argument list gives parent and
    // category before the additional name.
    QTest::newRow("every optional part") << QStringList{"Rod", "Nos", "Steel", "Long", "TMT", "8 mm bars", ""} << "-1"
                                         << "  <ADDITIONALNAME.LIST>  <ADDITIONALNAME>TMT</ADDITIONALNAME>  </ADDITIONALNAME.LIST>"
                                            "  <PARENT>Steel</PARENT>  <CATEGORY>Long</CATEGORY>  <DESCRIPTION>8 mm bars</DESCRIPTION>" + base;
}

// Wraps the row's middle part in the fixed head and tail of a stock item named "Rod" with an empty
// RESERVEDNAME, and compares the whole text.
void TestTallyMessages::stockItem()
{
    QFETCH(QStringList, args);
    QFETCH(QString, denominator);
    QFETCH(QString, middle);
    const QString expected = QStringLiteral("<TALLYMESSAGE xmlns:UDF=\"TallyUDF\"> <STOCKITEM NAME=\"Rod\" RESERVEDNAME=\"\">  <NAME.LIST>"
                                            "  <NAME>Rod</NAME>  </NAME.LIST>")
                           + middle + QStringLiteral("  </STOCKITEM></TALLYMESSAGE>");
    QCOMPARE(GetStockItemXML(args[0], args[1], args[2], args[3], args[4], args[5], args[6], Currency::fromText(denominator)),
             expected);
}

void TestTallyMessages::sharedTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // RemoteID pads the document id to five digits and the type to three: 12 and 7 give
    // "00012007". An id of more digits is kept whole: 250031 gives "250031009".
    QTest::newRow("id 12 sales") << GetRemoteID(12, 7) << kGuid + "00012007";
    QTest::newRow("six digits") << GetRemoteID(250031, 9) << kGuid + "250031009";
    QTest::newRow("journal") << GetRemoteID(1, 1) << kGuid + "00001001";
    // Dates go out as yyyymmdd with no separators.
    QTest::newRow("date") << TallyDate(vb::MakeDate(2023, 4, 1)) << "20230401";
    // TallyNumber drops trailing zeros and a bare point, keeps the sign, and keeps up to four
    // decimals: "0.0125" goes out unchanged and zero goes out as "0".
    QTest::newRow("whole") << TallyNumber(Currency(1250)) << "1250";
    QTest::newRow("one decimal") << TallyNumber(Currency::fromText(QStringLiteral("99.5"))) << "99.5";
    QTest::newRow("negative") << TallyNumber(Currency::fromText(QStringLiteral("-1475.04"))) << "-1475.04";
    QTest::newRow("zero") << TallyNumber(Currency()) << "0";
    QTest::newRow("four decimals") << TallyNumber(Currency::fromText(QStringLiteral("0.0125"))) << "0.0125";
}

// The values are computed in sharedTexts_data and only compared here.
void TestTallyMessages::sharedTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

// ---- masters sent ----------------------------------------------------------------------------

void TestTallyMessages::defaultMasters()
{
    // Connects directly, without connectClient, so the requests posted while connecting stay
    // recorded.
    QeTally t;
    t.setHost(QStringLiteral("127.0.0.1"));
    t.setPort(m_tally->port());
    QVERIFY(t.ConnectTally());
    const QStringList bodies = texts(m_tally->bodies());
    // Connecting posts exactly three requests; only the third, the masters list, is compared in
    // full.
    QCOMPARE(bodies.size(), 3);
    QString expected = kHead;
    // Expected order: eight standard voucher types altered with an empty parent, then the two
    // return types created under Credit Note and Debit Note, then ten ledgers, then four groups,
    // all inside one envelope. The parent "Duties & Taxes" appears escaped.
    for (const char *type : {"Journal", "Contra", "Payment", "Receipt", "Purchase", "Sales", "Debit Note", "Credit Note"}) {
        expected += GetVoucherTypeAlterXML(QString::fromLatin1(type), QString());
    }
    expected += GetVoucherTypeCreateXML(QStringLiteral("Sales Return"), QStringLiteral("Credit Note"))
              + GetVoucherTypeCreateXML(QStringLiteral("Purchase Return"), QStringLiteral("Debit Note"))
              + ledgerXml("Sales", "Sales Accounts") + ledgerXml("Purchase", "Purchase Accounts")
              + ledgerXml("RoundOff", "Direct Expenses") + ledgerXml("Freight", "Direct Expenses")
              + ledgerXml("Packing", "Direct Expenses") + ledgerXml("SGST On Product", "Duties &amp; Taxes")
              + ledgerXml("SGST On Service", "Duties &amp; Taxes") + ledgerXml("CGST On Product", "Duties &amp; Taxes")
              + ledgerXml("CGST On Service", "Duties &amp; Taxes") + ledgerXml("Discount", "Direct Expenses")
              + GetGroupXML(QStringLiteral("Transporter"), QStringLiteral("Direct Expenses"))
              + GetGroupXML(QStringLiteral("Employees"), QStringLiteral("Direct Expenses"))
              + GetGroupXML(QStringLiteral("Contractor"), QStringLiteral("Current Liabilities"))
              + GetGroupXML(QStringLiteral("Finance Company"), QStringLiteral("Current Assets")) + kTail;
    QCOMPARE(bodies.at(2), expected);

    // One verdict for all of them.
    m_tally->setRule([](const QByteArray &body) {
        return body.contains("Finance Company") ? TallyStandIn::Reply{200, TallyStandIn::refused()}
                                                : TallyStandIn::Reply{200, "<ENVELOPE><RESPONSE>Running</RESPONSE><ERRORS>0</ERRORS></ENVELOPE>"};
    });
    // A second client, so the connection is attempted from scratch under the new rule.
    QeTally refused;
    refused.setHost(QStringLiteral("127.0.0.1"));
    refused.setPort(m_tally->port());
    QVERIFY(!refused.ConnectTally());
    QVERIFY(!refused.IsConnected());
}

void TestTallyMessages::stockItemRequest_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("baseUnit");
    // "=" stands for an alternate unit with the same id as the base unit; stockItemRequest gives
    // it the base unit's id.
    QTest::addColumn<QString>("altUnit");     // empty: the product has one unit
    QTest::addColumn<QString>("relation");
    QTest::addColumn<QString>("expected");
    // The expected stock item with name and base unit already escaped; extra holds the
    // additional-unit part, or nothing.
    auto item = [](const QString &name, const QString &base, const QString &extra) {
        return QStringLiteral("<TALLYMESSAGE xmlns:UDF=\"TallyUDF\"> <STOCKITEM NAME=\"%1\" RESERVEDNAME=\"\">  <NAME.LIST>  <NAME>%1"
                              "</NAME>  </NAME.LIST>  <BASEUNITS>%2</BASEUNITS>%3  </STOCKITEM></TALLYMESSAGE>").arg(name, base, extra);
    };
    // One request in all: the base unit, then the stock item.
    QTest::newRow("one unit") << "Steel Rod 8mm" << "Kg" << "" << "1" << kHead + unitXml("Kg") + item("Steel Rod 8mm", "Kg", "") + kTail;
    // An alternate unit equal to the base unit sends neither a second UNIT nor additional units.
    QTest::newRow("alternate is the base") << "Steel Rod 8mm" << "Kg" << "=" << "1"
                                           << kHead + unitXml("Kg") + item("Steel Rod 8mm", "Kg", "") + kTail;
    // Two distinct units send both UNIT fragments, base first, and the product's relation becomes
    // the DENOMINATOR.
    QTest::newRow("two units") << "Tiles 2x2" << "Pcs" << "Box" << "12"
                               << kHead + unitXml("Pcs") + unitXml("Box")
                                      + item("Tiles 2x2", "Pcs", "  <ADDITIONALUNITS>Box</ADDITIONALUNITS>  <CONVERSION>1</CONVERSION>"
                                                                 "  <DENOMINATOR>12</DENOMINATOR>")
                                      + kTail;
    QTest::newRow("relation 0") << "Tiles 2x2" << "Pcs" << "Box" << "0"
                                << kHead + unitXml("Pcs") + unitXml("Box")
                                       + item("Tiles 2x2", "Pcs", "  <ADDITIONALUNITS>Box</ADDITIONALUNITS>  <CONVERSION>1</CONVERSION>"
                                                                  "  <DENOMINATOR>0</DENOMINATOR>")
                                       + kTail;
    // The stored name has blanks at both ends; the request carries it trimmed and escaped, and the
    // unit name is escaped the same way in its UNIT fragment and in BASEUNITS.
    QTest::newRow("special characters") << " Nuts & \"Bolts\" <M8> " << "Kg & more" << "" << "1"
                                        << kHead + unitXml("Kg &amp; more")
                                               + item("Nuts &amp; &quot;Bolts&quot; &lt;M8&gt;", "Kg &amp; more", "") + kTail;
    // Non-ASCII text in both the product name and the unit goes out as decimal references.
    QTest::newRow("non-ASCII") << QString::fromUtf8("Haldi हल्दी") << QString::fromUtf8("Kg ₹") << "" << "1"
                               << kHead + unitXml("Kg &#8377;")
                                      + item("Haldi &#2361;&#2354;&#2381;&#2342;&#2368;", "Kg &#8377;", "") + kTail;
}

void TestTallyMessages::stockItemRequest()
{
    QFETCH(QString, product);
    QFETCH(QString, baseUnit);
    QFETCH(QString, altUnit);
    QFETCH(QString, relation);
    QFETCH(QString, expected);
    const int base = unitId(baseUnit);
    // An empty name gives alternate unit id 0, "=" reuses the base unit's id, and anything else
    // gets its own id from unitId.
    const int alt = altUnit.isEmpty() ? 0 : altUnit == QLatin1String("=") ? base : unitId(altUnit);
    // The name goes into the table as given, blanks included.
    run(QStringLiteral("Insert Into Products (ProductName, ProductCode, ProdUnitID, AltUnitID, UnitRelation, CreatedByID) "
                       "Values ('%1', 'X', %2, %3, %4, 1)").arg(QString(product).replace(QLatin1Char('\''), QLatin1String("''")))
            .arg(base).arg(alt).arg(relation));
    // The id of the product just inserted is the one handed to CreateStockItemInTally.
    const int id = lastId(QStringLiteral("Products"), QStringLiteral("ProductID"));
    QeTally t;
    connectClient(t);
    QVERIFY(t.CreateStockItemInTally(id));
    // Exactly one request was posted, holding its units and the stock item together in one
    // envelope.
    QCOMPARE(texts(m_tally->bodies()), QStringList{expected});
}

void TestTallyMessages::missingProductSendsNothing()
{
    // 98765 is an id that no row of this test has, since init reset the tables.
    QeTally t;
    connectClient(t);
    // A product that cannot be read yields false before anything is posted.
    QVERIFY(!t.CreateStockItemInTally(98765));
    QVERIFY(m_tally->bodies().isEmpty());
}

// ---- invoices --------------------------------------------------------------------------------

void TestTallyMessages::salesInvoiceGolden()
{
    // Records the messages the code would have shown, so the test can require that none appeared.
    ScriptedBoxes boxes;
    const int party = addAccount(QStringLiteral("Sharma & Sons"), 27);
    const int rod = addProduct(QStringLiteral("Steel Rod 8mm"), 3);
    const int cement = addProduct(QStringLiteral("Cement \"OPC\" 53"), 1);
    // Rod line: amount 525 less SGST 12.5 and CGST 12.5 gives an inventory amount of 500. Cement
    // line: 261.6 - 6.23 - 6.22 = 249.15. The voucher posts -787 for the party, SGST 12.5 + 6.23 =
    // 18.73, CGST 12.5 + 6.22 = 18.72, round-off 0.4, and 500 and 249.15 for the inventory; these
    // add up to zero.
    QVERIFY(addInvoice(12, 7, party, QStringLiteral("2023-04-01 00:00:00"), QStringLiteral("SL/23-24/12"),
                       QString::fromUtf8("Ravi's order <urgent> ₹"), QStringLiteral("787"), QStringLiteral("0"), QStringLiteral("0.4"),
                       {{rod, 3, "10", "50", "12.5", "12.5", "525"}, {cement, 1, "2.5", "99.5", "6.23", "6.22", "261.6"}}, 101));
    QeTally t;
    connectClient(t);
    // Requests go out in this order: each product's unit and stock item in a request of its own,
    // then the party ledger, then the voucher.
    QVERIFY(t.TransferInvoiceToTally(12));
    QCOMPARE(boxes.prompts(), QStringList());

    const QString item = QStringLiteral("<TALLYMESSAGE xmlns:UDF=\"TallyUDF\"> <STOCKITEM NAME=\"%1\" RESERVEDNAME=\"\">  <NAME.LIST>"
                                        "  <NAME>%1</NAME>  </NAME.LIST>  <BASEUNITS>%2</BASEUNITS>  </STOCKITEM></TALLYMESSAGE>");
    // Template of one invoice ledger entry: %1 is the flag, %2 the escaped ledger name, %3 the
    // amount.
    const QString entry = QStringLiteral(" <LEDGERENTRIES.LIST> <REMOVEZEROENTRIES>No</REMOVEZEROENTRIES> <ISDEEMEDPOSITIVE>%1"
                                         "</ISDEEMEDPOSITIVE> <LEDGERFROMITEM>No</LEDGERFROMITEM> <LEDGERNAME>%2</LEDGERNAME>"
                                         " <AMOUNT>%3</AMOUNT> </LEDGERENTRIES.LIST>");
    const QString inventory = QStringLiteral(
        " <ALLINVENTORYENTRIES.LIST> <ISDEEMEDPOSITIVE>No</ISDEEMEDPOSITIVE> <STOCKITEMNAME>%1</STOCKITEMNAME> <AMOUNT>%2"
        "</AMOUNT> <ACTUALQTY>%3</ACTUALQTY> <BILLEDQTY>%3</BILLEDQTY> <RATE>%4</RATE> <ACCOUNTINGALLOCATIONS.LIST>"
        " <REMOVEZEROENTRIES>No</REMOVEZEROENTRIES> <ISDEEMEDPOSITIVE>No</ISDEEMEDPOSITIVE> <LEDGERFROMITEM>No</LEDGERFROMITEM>"
        " <LEDGERNAME>Sales</LEDGERNAME> <AMOUNT>%2</AMOUNT> </ACCOUNTINGALLOCATIONS.LIST> </ALLINVENTORYENTRIES.LIST>");
    const QString voucher =
        QStringLiteral("<ENVELOPE> <HEADER> <TALLYREQUEST>Import Data</TALLYREQUEST> </HEADER> <BODY> <IMPORTDATA> <REQUESTDESC>"
                       " <REPORTNAME>Vouchers</REPORTNAME> <STATICVARIABLES> </STATICVARIABLES> </REQUESTDESC> <REQUESTDATA>"
                       " <TALLYMESSAGE xmlns:UDF=\"TallyUDF\"> <VOUCHER REMOTEID=\"f2b8dcfa-b204-4212-a1ba-412d62fa6c0a-00012007\""
                       " VCHTYPE=\"Sales\" ACTION=\"Create\"> <ISOPTIONAL>No</ISOPTIONAL> <VOUCHERTYPENAME>Sales</VOUCHERTYPENAME>"
                       " <DATE>20230401</DATE> <EFFECTIVEDATE>20230401</EFFECTIVEDATE> <ISCANCELLED>No</ISCANCELLED>"
                       " <USETRACKINGNUMBER>No</USETRACKINGNUMBER> <ISPOSTDATED>No</ISPOSTDATED> <ISINVOICE>Yes</ISINVOICE>"
                       " <DIFFACTUALQTY>No</DIFFACTUALQTY> <VOUCHERNUMBER>SL/23-24/12</VOUCHERNUMBER> <PARTYNAME>Sharma &amp; Sons"
                       "</PARTYNAME> <PARTYLEDGERNAME>Sharma &amp; Sons</PARTYLEDGERNAME> <NARRATION>Ravi&apos;s order &lt;urgent&gt;"
                       " &#8377;</NARRATION> <ASPAYSLIP>No</ASPAYSLIP> <GUID>f2b8dcfa-b204-4212-a1ba-412d62fa6c0a-00012007</GUID>")
        + entry.arg("Yes", "Sharma &amp; Sons", "-787") + entry.arg("No", "SGST On Product", "18.73")
        + entry.arg("No", "CGST On Product", "18.72")
        + QStringLiteral(" <LEDGERENTRIES.LIST> <REMOVEZEROENTRIES>No</REMOVEZEROENTRIES> <ISDEEMEDPOSITIVE>No</ISDEEMEDPOSITIVE>"
                         " <LEDGERFROMITEM>No</LEDGERFROMITEM> <LEDGERNAME>RoundOff</LEDGERNAME> <AMOUNT>0.4 </AMOUNT>"
                         " </LEDGERENTRIES.LIST>")
        + inventory.arg("Steel Rod 8mm", "500", "10 Kg", "50") + inventory.arg("Cement &quot;OPC&quot; 53", "249.15", "2.5 Nos", "99.5")
        + QStringLiteral(" </VOUCHER> </TALLYMESSAGE> </REQUESTDATA> </IMPORTDATA> </BODY> </ENVELOPE>");

    const QStringList expected = {
        kHead + unitXml("Kg") + item.arg("Steel Rod 8mm", "Kg") + kTail,
        kHead + unitXml("Nos") + item.arg("Cement &quot;OPC&quot; 53", "Nos") + kTail,
        kHead + ledgerXml("Sharma &amp; Sons", "Sundry Debtors") + kTail,
        voucher,
    };
    const QStringList bodies = texts(m_tally->bodies());
    QCOMPARE(bodies.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) { QCOMPARE(bodies.at(i), expected.at(i)); }
    // The whole request is plain ASCII.
    for (const QByteArray &b : m_tally->bodies()) {
        for (char c : b) { QVERIFY(uchar(c) < 0x80); }
    }
}

void TestTallyMessages::invoiceTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("net");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("roundup");
    QTest::addColumn<QString>("tax");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QString>("partyGroup");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("inventory");

    // Sales posts the party negative and flagged Yes, taxes positive, the discount negative, and
    // the round-off with its own sign; the inventory entry is positive, goes to the Sales ledger,
    // and zero-amount ledger entries are left out.
    QTest::newRow("sales") << 7 << "250" << "10" << "-0.25" << "9" << "Sales" << "Sundry Debtors"
                           << QStringList{"Yes|Gupta &amp; Co|-250", "No|SGST On Product|9", "No|CGST On Product|9",
                                          "Yes|Discount|-10", "Yes|RoundOff|-0.25 "}
                           << "No|Bolt &lt;M8&gt;|200|2 Pcs|100|Sales";
    // Purchase reverses every sign and flag of the sales row, round-off included (-0.25 goes out
    // as 0.25), and its inventory entry goes to the Purchase ledger.
    QTest::newRow("purchase") << 6 << "250" << "10" << "-0.25" << "9" << "Purchase" << "Sundry Creditors"
                              << QStringList{"No|Gupta &amp; Co|250", "Yes|SGST On Product|-9", "Yes|CGST On Product|-9",
                                             "No|Discount|10", "No|RoundOff|0.25 "}
                              << "Yes|Bolt &lt;M8&gt;|-200|2 Pcs|-100|Purchase";
    // Sales return follows the purchase signs but keeps the Sales ledger; its round-off is
    // negated, so 0.5 goes out as -0.5 and Yes.
    QTest::newRow("sales return") << 9 << "250" << "10" << "0.5" << "9" << "Sales Return" << "Sundry Debtors"
                                  << QStringList{"No|Gupta &amp; Co|250", "Yes|SGST On Product|-9", "Yes|CGST On Product|-9",
                                                 "No|Discount|10", "Yes|RoundOff|-0.5 "}
                                  << "Yes|Bolt &lt;M8&gt;|-200|2 Pcs|-100|Sales";
    // Purchase return follows the sales signs, keeps the round-off's own sign, and posts to the
    // Purchase ledger.
    QTest::newRow("purchase return") << 8 << "250" << "10" << "0.5" << "9" << "Purchase Return" << "Sundry Creditors"
                                     << QStringList{"Yes|Gupta &amp; Co|-250", "No|SGST On Product|9", "No|CGST On Product|9",
                                                    "Yes|Discount|-10", "No|RoundOff|0.5 "}
                                     << "No|Bolt &lt;M8&gt;|200|2 Pcs|100|Purchase";
    // With tax, discount and round-off all zero, only the party entry remains, still sent with
    // amount 0.
    QTest::newRow("no tax, discount or round-off") << 7 << "0" << "0" << "0" << "0" << "Sales" << "Sundry Debtors"
                                                   << QStringList{"Yes|Gupta &amp; Co|0"} << "No|Bolt &lt;M8&gt;|200|2 Pcs|100|Sales";
    // A negative discount is not posted at all; the party amount stays the net of 200.
    QTest::newRow("negative discount left out") << 6 << "200" << "-5" << "0" << "0" << "Purchase" << "Sundry Creditors"
                                                << QStringList{"No|Gupta &amp; Co|200"}
                                                << "Yes|Bolt &lt;M8&gt;|-200|2 Pcs|-100|Purchase";
}

void TestTallyMessages::invoiceTypes()
{
    QFETCH(int, type);
    QFETCH(QString, net);
    QFETCH(QString, discount);
    QFETCH(QString, roundup);
    QFETCH(QString, tax);
    QFETCH(QString, typeName);
    QFETCH(QString, partyGroup);
    QFETCH(QStringList, entries);
    QFETCH(QString, inventory);
    // Types 7 and 9 put the party in group 27 (Sundry Debtors); the others put it in group 26
    // (Sundry Creditors).
    const int party = addAccount(QStringLiteral("Gupta & Co"), type == 7 || type == 9 ? 27 : 26);
    const int bolt = addProduct(QStringLiteral("Bolt <M8>"), 2);
    // The line amount includes both taxes, so with tax 9 it is 218 and the inventory amount comes
    // back to 200 once they are taken off.
    const QString amount = (Currency(200) + Currency::fromText(tax) + Currency::fromText(tax)).toPlainText();
    QVERIFY(addInvoice(250031, type, party, QStringLiteral("2024-03-31 00:00:00"), QStringLiteral("N-1"), QString(), net,
                       discount, roundup, {{bolt, 2, "2", "100", tax, tax, amount}}, 5));
    QeTally t;
    connectClient(t);
    QVERIFY(t.TransferInvoiceToTally(250031));
    const QStringList bodies = texts(m_tally->bodies());
    // One stock item request, the party ledger, then the voucher.
    QCOMPARE(bodies.size(), 3);
    QCOMPARE(bodies.at(1), kHead + ledgerXml("Gupta &amp; Co", partyGroup) + kTail);
    const QString v = bodies.at(2);
    // The six-digit invoice id is kept whole and followed by the type in three digits.
    const QString id = kGuid + QStringLiteral("250031") + QString::number(type).rightJustified(3, QLatin1Char('0'));
    QVERIFY(v.contains(QStringLiteral(" <VOUCHER REMOTEID=\"%1\" VCHTYPE=\"%2\" ACTION=\"Create\">").arg(id, typeName)));
    QVERIFY(v.contains(QStringLiteral(" <VOUCHERTYPENAME>%1</VOUCHERTYPENAME>").arg(typeName)));
    QVERIFY(v.contains(QStringLiteral(" <GUID>%1</GUID>").arg(id)));
    QVERIFY(v.contains(QStringLiteral(" <DATE>20240331</DATE> <EFFECTIVEDATE>20240331</EFFECTIVEDATE>")));
    // (flag|ledger|amount) of each ledger entry; the round-off's amount keeps its blank.
    QStringList got;
    // Matches only invoice ledger entries: an inventory allocation has the same inner tags but
    // ends with ACCOUNTINGALLOCATIONS.LIST, so it is not counted here.
    static const QRegularExpression re(QStringLiteral("<ISDEEMEDPOSITIVE>(\\w+)</ISDEEMEDPOSITIVE> <LEDGERFROMITEM>No"
                                                      "</LEDGERFROMITEM> <LEDGERNAME>([^<]*)</LEDGERNAME> <AMOUNT>([^<]*)</AMOUNT>"
                                                      " </LEDGERENTRIES.LIST>"));
    for (auto it = re.globalMatch(bodies.at(2)); it.hasNext();) {
        const auto m = it.next();
        got << m.captured(1) + QLatin1Char('|') + m.captured(2) + QLatin1Char('|') + m.captured(3);
    }
    QCOMPARE(got, entries);
    QCOMPARE(inventoryEntries(bodies.at(2)), QStringList{inventory});
    // Only SGST and CGST ledgers appear; no row sends IGST.
    QVERIFY(!bodies.at(2).contains(QLatin1String("IGST")));
}

void TestTallyMessages::invoiceFailures_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("requests");      // how many requests reached Tally
    // Failures found before anything is sent show one message and post no request.
    QTest::newRow("no invoice") << "missing" << QStringList{"Cant Extract Invoice"} << 0;
    QTest::newRow("not an invoice type") << "journal" << QStringList{"Cant Extract Invoice"} << 0;
    QTest::newRow("no lines") << "nolines" << QStringList{"No Record Found (Product Details)"} << 0;
    // Item A is accepted and Item B refused, so two requests were made and the third item was
    // never sent.
    QTest::newRow("second stock item refused") << "item2" << QStringList{"Cant Create Ledger In Tally"} << 2;
    // All three stock items pass, then the party ledger is refused: four requests.
    QTest::newRow("party ledger refused") << "party" << QStringList{"Cant Create Ledger In Tally"} << 4;
    // The voucher is the fifth request; a refused voucher outside developer mode shows nothing.
    QTest::newRow("voucher refused") << "voucher" << QStringList() << 5;
    // A status other than a success is no answer of Tally's: the client says nothing and the
    // caller ends its run with one message (the window's); developer mode shows no request.
    QTest::newRow("second stock item answered with 500") << "item2 500" << QStringList() << 2;
    QTest::newRow("voucher answered with 500, developer mode") << "voucher 500" << QStringList() << 5;
}

void TestTallyMessages::invoiceFailures()
{
    QFETCH(QString, scenario);
    QFETCH(QStringList, messages);
    QFETCH(int, requests);
    ScriptedBoxes boxes;
    const int party = addAccount(QStringLiteral("Verma Traders"), 27);
    // Each product goes out in a request of its own, which gives the request counts in the rows.
    const int a = addProduct(QStringLiteral("Item A"), 1);
    const int b = addProduct(QStringLiteral("Item B"), 1);
    const int c = addProduct(QStringLiteral("Item C"), 1);
    const QList<InvoiceLine> lines = scenario == QLatin1String("nolines")
                                         ? QList<InvoiceLine>()
                                         : QList<InvoiceLine>{{a, 1, "1", "10", "0", "0", "10"}, {b, 1, "1", "10", "0", "0", "10"},
                                                              {c, 1, "1", "10", "0", "0", "10"}};
    // Type 1 is a journal, so TransferInvoiceToTally cannot treat the record as an invoice.
    QVERIFY(addInvoice(40, scenario == QLatin1String("journal") ? 1 : 7, party, QStringLiteral("2023-06-01 00:00:00"),
                       QStringLiteral("SL/40"), QString(), QStringLiteral("30"), QStringLiteral("0"), QStringLiteral("0"), lines, 7));
    QeTally t;
    connectClient(t);
    // Developer mode is on only for the voucher answered with 500, to show that even then no
    // request is opened.
    IsDevMode = scenario == QLatin1String("voucher 500");
    if (scenario == QLatin1String("item2")) { m_tally->refuseWhenBodyHas({"STOCKITEM NAME=\"Item B\""}); }
    if (scenario == QLatin1String("party")) { m_tally->refuseWhenBodyHas({"LEDGER NAME=\"Verma Traders\""}); }
    if (scenario == QLatin1String("voucher")) { m_tally->refuseWhenBodyHas({"<VOUCHER "}); }
    if (scenario == QLatin1String("item2 500")) { answerWithStatus(500, "STOCKITEM NAME=\"Item B\""); }
    if (scenario == QLatin1String("voucher 500")) { answerWithStatus(500, "<VOUCHER "); }
    // 999 is an id for which this test added no invoice.
    QVERIFY(!t.TransferInvoiceToTally(scenario == QLatin1String("missing") ? 999 : 40));
    QCOMPARE(boxes.prompts(), messages);
    // Only a non-success HTTP status marks Tally as lost; a refusal carried in a status-200 reply
    // leaves the connection as it was.
    QCOMPARE(t.LostTally(), scenario.endsWith(QLatin1String(" 500")));
    const QList<QByteArray> bodies = m_tally->bodies();
    QCOMPARE(int(bodies.size()), requests);
    // A request that could not be built is never posted.
    for (const QByteArray &body : bodies) { QVERIFY(!body.isEmpty()); }
    if (scenario == QLatin1String("item2")) {
        QVERIFY(bodies.at(0).contains("Item A"));
        QVERIFY(bodies.at(1).contains("Item B"));
    }
    // No failure scenario opened a file, developer mode with status 500 included.
    QVERIFY(g_opened.isEmpty());
}

void TestTallyMessages::refusedInvoiceInDeveloperMode()
{
    ScriptedBoxes boxes;
    IsDevMode = true;
    const int party = addAccount(QStringLiteral("Verma Traders"), 27);
    const int a = addProduct(QStringLiteral("Item A"), 1);
    QVERIFY(addInvoice(41, 7, party, QStringLiteral("2023-06-01 00:00:00"), QStringLiteral("SL/41"), QString(),
                       QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("0"), {{a, 1, "1", "10", "0", "0", "10"}}, 8));
    QeTally t;
    connectClient(t);
    m_tally->refuseWhenBodyHas({"<VOUCHER "});
    QVERIFY(!t.TransferInvoiceToTally(41));
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("False")});
    // g_opened holds the path handed to the hook, so the file can be read back.
    QVERIFY(QFileInfo(g_opened).fileName().startsWith(QLatin1String("qe_")));
    QFile f(g_opened);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), m_tally->bodies().last());
    f.close();
    // Deleted so repeated runs leave nothing behind.
    QFile::remove(g_opened);
}

// Tally takes a voucher only when its postings add up to zero. A discount typed with more than
// two decimals must go out as the discount the net amount took (the printed page's), not as
// typed; the invoices are built the way the invoice window works out and saves them.
void TestTallyMessages::messagesBalance_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("cash");
    QTest::addColumn<QString>("discount");
    // Four invoice types, each as cash and as credit, each with five discounts: 40 rows. "20.255",
    // "10.005" and "0.003" carry a third decimal, which ComputeNetAmount must settle before the
    // voucher can balance.
    const QList<QPair<int, const char *>> invoiceTypes{{7, "sales"}, {6, "purchase"}, {9, "sales return"}, {8, "purchase return"}};
    for (const auto &[type, name] : invoiceTypes) {
        for (const bool cash : {false, true}) {
            for (const char *discount : {"20.255", "10.005", "0.003", "15", "0"}) {
                QTest::addRow("%s, %s, discount %s", name, cash ? "cash" : "credit", discount) << type << cash << discount;
            }
        }
    }
    const QList<QPair<int, const char *>> voucherTypes{{1, "journal"}, {2, "payment"}, {3, "receipt"},
                                                       {10, "contra"}, {11, "debit note"}, {12, "credit note"}};
    // Six accounting voucher types add six rows with no discount, 46 rows in all.
    for (const auto &[type, name] : voucherTypes) { QTest::addRow("%s", name) << type << false << ""; }
}

void TestTallyMessages::messagesBalance()
{
    QFETCH(int, type);
    QFETCH(bool, cash);
    QFETCH(QString, discount);
    ScriptedBoxes boxes;
    // Types 6 to 9 are the invoice types in these tests; every other type goes through
    // TransferVoucherToTally.
    const bool invoice = type >= 6 && type <= 9;
    // Account 1 stands as the party of a cash invoice. voucherTypesSent shows that this account
    // goes to Tally as the "Cash" ledger.
    const int party = cash ? 1 : addAccount(QStringLiteral("Joshi Agencies"), type == 7 || type == 9 ? 27 : 26);
    if (invoice) {
        using namespace InvoiceCompute;
        // Rates with two decimals, a fractional quantity, a line discount and mixed tax rates, so
        // the line results carry rounding that must still balance.
        const struct { const char *name, *qty, *rate, *disPct, *taxPct; } goods[] = {
            {"Copper Wire", "3", "133.33", "0", "9"}, {"PVC Pipe", "2.5", "99.99", "5", "2.5"}, {"Jute Bag", "7", "18.35", "0", "0"}};
        QList<InvoiceLine> lines;
        Currency total;
        for (const auto &g : goods) {
            GoodsLineIn in;
            in.Qty = Currency::fromText(QString::fromLatin1(g.qty));
            in.Rate = Currency::fromText(QString::fromLatin1(g.rate));
            in.DisPct = Currency::fromText(QString::fromLatin1(g.disPct));
            in.SGSTPct = in.CGSTPct = Currency::fromText(QString::fromLatin1(g.taxPct));
            // Each line is worked out by ComputeGoodsLine, the same routine the invoice window
            // uses, and stored as the window would save it.
            const GoodsLineOut out = ComputeGoodsLine(in);
            lines << InvoiceLine{addProduct(QString::fromLatin1(g.name), 1), 1, in.Qty.toPlainText(), out.NetRate.toPlainText(),
                                 out.SGST.toPlainText(), out.CGST.toPlainText(), out.Amount.toPlainText()};
            total += out.Amount;
        }
        // The net amount and round-off come from the total of the line amounts and the discount as
        // typed. net.Applies must hold for every row.
        const NetAmountOut net = ComputeNetAmount(total, Currency::fromText(discount));
        QVERIFY(net.Applies);
        QVERIFY(addInvoice(90, type, party, QStringLiteral("2024-01-15 00:00:00"), QStringLiteral("INV/90"), QString(),
                           net.Net.toPlainText(), discount, net.Roundup.toPlainText(), lines, 91));
        // TotalAmount gets the sum of the line amounts; PayModeID is 1 for cash and 2 for credit.
        QVERIFY(run(QStringLiteral("Update Vouchers Set TotalAmount=%1, PayModeID=%2 Where VoucherID=90")
                        .arg(total.toPlainText()).arg(cash ? 1 : 2)));
    } else {
        const int bank = addAccount(QStringLiteral("SBI Current"), 16);
        const int rent = addAccount(QStringLiteral("Godown Rent"), 5);
        // Side-1 lines of 1180.45 and 250.55 make 1431, which balances the single side-2 line of
        // 1431.
        QVERIFY(addVoucher(90, type, 90, QStringLiteral("2024-01-15 00:00:00"), QStringLiteral("V/90"), QString(),
                           {{party, 1, "1180.45"}, {rent, 1, "250.55"}, {bank, 2, "1431"}}, QStringLiteral("1431")));
    }

    QeTally t;
    connectClient(t);
    QVERIFY(invoice ? t.TransferInvoiceToTally(90) : t.TransferVoucherToTally(90));
    QCOMPARE(boxes.prompts(), QStringList());
    // Only the last request is checked, the voucher itself; the ledger and stock item requests
    // before it post no amounts.
    const Postings p = postingsOf(m_tally->bodies().last());
    QCOMPARE(p.faults, QStringList());
    QVERIFY(p.entries >= 3);
    // Balanced postings print as "0", because TallyNumber-style text has no decimals for zero.
    QCOMPARE(p.sum.toPlainText(), QStringLiteral("0"));
}

// ---- accounting vouchers ---------------------------------------------------------------------

void TestTallyMessages::paymentGolden()
{
    ScriptedBoxes boxes;
    const int supplier = addAccount(QStringLiteral("Gupta & Co"), 26);
    const int bank = addAccount(QStringLiteral("HDFC Bank"), 16);
    QVERIFY(addVoucher(40, 2, 7, QStringLiteral("2023-05-15 00:00:00"), QStringLiteral("PY/7"), QStringLiteral("Paid to Gupta & Co"),
                       {{bank, 2, "500"}, {supplier, 1, "500"}}));
    QeTally t;
    connectClient(t);
    QVERIFY(t.TransferVoucherToTally(40));
    QCOMPARE(boxes.prompts(), QStringList());
    // Template of one accounting-voucher entry. Its tags differ from an invoice's, and every entry
    // carries the narration "qe nar 1".
    const QString entry = QStringLiteral(" <ALLLEDGERENTRIES.LIST> <NARRATION>qe nar 1</NARRATION> <LEDGERNAME>%1</LEDGERNAME>"
                                         " <ISDEEMEDPOSITIVE>%2</ISDEEMEDPOSITIVE> <AMOUNT>%3</AMOUNT> </ALLLEDGERENTRIES.LIST>");
    const QStringList expected = {
        kHead + ledgerXml("Gupta &amp; Co", "Sundry Creditors") + kTail,
        kHead + ledgerXml("HDFC Bank", "Bank Accounts") + kTail,
        QStringLiteral(" <ENVELOPE> <HEADER> <TALLYREQUEST>Import Data</TALLYREQUEST> </HEADER> <BODY> <IMPORTDATA> <REQUESTDESC>"
                       " <REPORTNAME>Vouchers</REPORTNAME> </REQUESTDESC> <REQUESTDATA> <TALLYMESSAGE xmlns:UDF=\"TallyUDF\">"
                       " <VOUCHER REMOTEID=\"f2b8dcfa-b204-4212-a1ba-412d62fa6c0a-00040002\"  VCHTYPE=\"Payment\" ACTION=\"Create\">"
                       " <DATE>20230515</DATE> <GUID>f2b8dcfa-b204-4212-a1ba-412d62fa6c0a-00040002</GUID> <NARRATION>Paid to Gupta"
                       " &amp; Co</NARRATION> <VOUCHERTYPENAME>Payment</VOUCHERTYPENAME> <VOUCHERNUMBER>PY/7</VOUCHERNUMBER>")
            + entry.arg("Gupta &amp; Co", "Yes", "-500") + entry.arg("HDFC Bank", "No", "500")
            + QStringLiteral(" </VOUCHER> </TALLYMESSAGE> </REQUESTDATA> </IMPORTDATA> </BODY> </ENVELOPE>"),
    };
    QCOMPARE(texts(m_tally->bodies()), expected);
}

void TestTallyMessages::voucherTypesSent_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QStringList>("entries");
    // For Journal, Payment and Debit Note the side-1 lines go first, for Receipt, Contra and
    // Credit Note the side-2 line goes first; within a side, lines keep the order they were added
    // in.
    const QStringList debitsFirst = {"Rent &lt;May&gt;|Yes|-300", "Power|Yes|-200.5", "Cash|No|500.5"};
    const QStringList creditsFirst = {"Cash|No|500.5", "Rent &lt;May&gt;|Yes|-300", "Power|Yes|-200.5"};
    QTest::newRow("journal") << 1 << "Journal" << debitsFirst;
    QTest::newRow("payment") << 2 << "Payment" << debitsFirst;
    QTest::newRow("receipt") << 3 << "Receipt" << creditsFirst;
    QTest::newRow("contra") << 10 << "Contra" << creditsFirst;
    QTest::newRow("debit note") << 11 << "Debit Note" << debitsFirst;
    QTest::newRow("credit note") << 12 << "Credit Note" << creditsFirst;
}

void TestTallyMessages::voucherTypesSent()
{
    QFETCH(int, type);
    QFETCH(QString, typeName);
    QFETCH(QStringList, entries);
    // Group 5 sends the ledger under Indirect Expenses, and "<May>" in its name checks that the
    // ledger request and the entry are escaped alike.
    const int rent = addAccount(QStringLiteral("Rent <May>"), 5);
    const int power = addAccount(QStringLiteral("Power"), 5);
    // Account 1 on side 2 appears as the "Cash" ledger. The Devanagari narration and its
    // apostrophes must arrive as references.
    QVERIFY(addVoucher(60, type, 3, QStringLiteral("2023-05-31 00:00:00"), QStringLiteral("V-3"), QString::fromUtf8("बिल 'May'"),
                       {{1, 2, "500.5"}, {rent, 1, "300"}, {power, 1, "200.5"}}));
    QeTally t;
    connectClient(t);
    QVERIFY(t.TransferVoucherToTally(60));
    const QStringList bodies = texts(m_tally->bodies());
    // Three ledger requests, one for each line, then the voucher.
    QCOMPARE(bodies.size(), 4);
    const QString v = bodies.last();
    QCOMPARE(voucherEntries(v), entries);
    QVERIFY(v.contains(QStringLiteral("  VCHTYPE=\"%1\" ACTION=\"Create\">").arg(typeName)));
    QVERIFY(v.contains(QStringLiteral(" <VOUCHERTYPENAME>%1</VOUCHERTYPENAME>").arg(typeName)));
    QVERIFY(v.contains(QStringLiteral(" <NARRATION>&#2348;&#2367;&#2354; &apos;May&apos;</NARRATION>")));
    // Known to Tally by its TransID, never given twice.
    QVERIFY(v.contains(kGuid + QStringLiteral("00060") + QString::number(type).rightJustified(3, QLatin1Char('0'))));
    // Each line's ledger went first, under the account's base group, escaped like the entry.
    QVERIFY(bodies.join(QString()).contains(ledgerXml("Rent &lt;May&gt;", "Indirect Expenses")));
    QVERIFY(bodies.join(QString()).contains(ledgerXml("Cash", "Cash-in-Hand")));
}

void TestTallyMessages::voucherFailures_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("requests");
    // Failures found before anything is sent show one message and post no request.
    QTest::newRow("no voucher") << "missing" << QStringList{"Cant Extract Voucher"} << 0;
    QTest::newRow("an invoice type") << "invoice" << QStringList{"Cant Extract Voucher"} << 0;
    QTest::newRow("no lines") << "nolines" << QStringList{"No Record Found (Trans Details)"} << 0;
    // Ledger A is accepted and Ledger B refused, so two requests were made and no voucher was
    // sent.
    QTest::newRow("second ledger refused") << "ledger2" << QStringList{"Cant Create Ledger In Tally"} << 2;
    // Unlike an invoice, a voucher refused in developer mode shows no message and opens nothing.
    QTest::newRow("voucher refused, nothing shown") << "voucher" << QStringList() << 3;
    QTest::newRow("second ledger answered with 500") << "ledger2 500" << QStringList() << 2;
}

void TestTallyMessages::voucherFailures()
{
    QFETCH(QString, scenario);
    QFETCH(QStringList, messages);
    QFETCH(int, requests);
    ScriptedBoxes boxes;
    IsDevMode = scenario == QLatin1String("voucher");
    const int a = addAccount(QStringLiteral("Ledger A"), 5);
    const int b = addAccount(QStringLiteral("Ledger B"), 5);
    // Side 1 and side 2 each hold 10, so the voucher is balanced.
    const QList<VoucherLine> lines = scenario == QLatin1String("nolines") ? QList<VoucherLine>()
                                                                          : QList<VoucherLine>{{a, 1, "10"}, {b, 2, "10"}};
    // Type 7 is an invoice type, which TransferVoucherToTally does not extract.
    QVERIFY(addVoucher(61, scenario == QLatin1String("invoice") ? 7 : 1, 4, QStringLiteral("2023-05-31 00:00:00"),
                       QStringLiteral("J-4"), QString(), lines, QStringLiteral("10")));
    QeTally t;
    connectClient(t);
    if (scenario == QLatin1String("ledger2")) { m_tally->refuseWhenBodyHas({"LEDGER NAME=\"Ledger B\""}); }
    if (scenario == QLatin1String("voucher")) { m_tally->refuseWhenBodyHas({"<VOUCHER "}); }
    if (scenario == QLatin1String("ledger2 500")) { answerWithStatus(500, "LEDGER NAME=\"Ledger B\""); }
    QVERIFY(!t.TransferVoucherToTally(scenario == QLatin1String("missing") ? 999 : 61));
    QCOMPARE(boxes.prompts(), messages);
    // Only the 500 scenario marks Tally as lost.
    QCOMPARE(t.LostTally(), scenario.endsWith(QLatin1String(" 500")));
    QCOMPARE(int(m_tally->bodies().size()), requests);
    // Each recorded request has a body.
    for (const QByteArray &body : m_tally->bodies()) { QVERIFY(!body.isEmpty()); }
    QVERIFY(g_opened.isEmpty());
}

// Journal numbers start again every financial year, and so do invoice numbers: documents of
// one number in two years still reach Tally under two identifiers, each its REMOTEID and GUID.
void TestTallyMessages::identifiersUniqueAcrossYears()
{
    ScriptedBoxes boxes;
    const int party = addAccount(QStringLiteral("Sharma Traders"), 27);
    const int bank = addAccount(QStringLiteral("SBI Current"), 16);
    const int item = addProduct(QStringLiteral("Item A"), 1);
    // Journal 1 of 23-24 and journal 1 of 24-25, as the journal window stores them
    // (VoucherID = the number), a payment, and invoice SL/1 of both years.
    QVERIFY(addVoucher(70, 1, 1, QStringLiteral("2023-06-01 00:00:00"), QStringLiteral("JRNL-0001"), QString(),
                       {{party, 1, "10"}, {bank, 2, "10"}}));
    QVERIFY(addVoucher(71, 1, 1, QStringLiteral("2024-06-01 00:00:00"), QStringLiteral("JRNL-0001"), QString(),
                       {{party, 1, "20"}, {bank, 2, "20"}}));
    QVERIFY(addVoucher(72, 2, 1, QStringLiteral("2024-06-02 00:00:00"), QStringLiteral("PY/1"), QString(),
                       {{party, 1, "30"}, {bank, 2, "30"}}));
    const QList<InvoiceLine> lines{{item, 1, "1", "10", "0", "0", "10"}};
    // Two invoices numbered SL/1 in different years, kept apart by their ids 1 and 2.
    QVERIFY(addInvoice(1, 7, party, QStringLiteral("2023-06-01 00:00:00"), QStringLiteral("SL/1"), QString(), QStringLiteral("10"),
                       QStringLiteral("0"), QStringLiteral("0"), lines, 80));
    QVERIFY(addInvoice(2, 7, party, QStringLiteral("2024-06-01 00:00:00"), QStringLiteral("SL/1"), QString(), QStringLiteral("10"),
                       QStringLiteral("0"), QStringLiteral("0"), lines, 81));

    QeTally t;
    connectClient(t);
    // The transfers run in this order, which is the order of the ids collected below.
    QVERIFY(t.TransferVoucherToTally(70));
    QVERIFY(t.TransferVoucherToTally(71));
    QVERIFY(t.TransferVoucherToTally(72));
    QVERIFY(t.TransferInvoiceToTally(1));
    QVERIFY(t.TransferInvoiceToTally(2));
    QCOMPARE(boxes.prompts(), QStringList());

    // The capture groups take a voucher's REMOTEID and its GUID. Bodies without a VOUCHER element
    // are skipped below, which leaves out the ledger and stock item requests.
    static const QRegularExpression voucher(QStringLiteral("<VOUCHER REMOTEID=\"([^\"]*)\".*<GUID>([^<]*)</GUID>"));
    // The prefix, then at least five digits of id, then three digits of type.
    static const QRegularExpression shape(QStringLiteral("^f2b8dcfa-b204-4212-a1ba-412d62fa6c0a-\\d{5,}\\d{3}$"));
    QStringList ids;
    for (const QString &body : texts(m_tally->bodies())) {
        const QRegularExpressionMatch m = voucher.match(body);
        if (!m.hasMatch()) { continue; }
        // REMOTEID and GUID of each voucher must be the same text.
        QCOMPARE(m.captured(2), m.captured(1));
        QVERIFY2(shape.match(m.captured(1)).hasMatch(), qPrintable(m.captured(1)));
        ids << m.captured(1);
    }
    // The ids follow the VoucherIDs 70, 71 and 72 and the invoice ids 1 and 2, not the printed
    // numbers, so the same printed number in two years gives two distinct identifiers.
    QCOMPARE(ids, (QStringList{kGuid + "00070001", kGuid + "00071001", kGuid + "00072002", kGuid + "00001007",
                               kGuid + "00002007"}));
}

// Creates the application object and runs every test slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestTallyMessages)
#include "tst_tallymessages.moc"
