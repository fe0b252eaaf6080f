// Combo fillers, look-ups, document numbers and the account balance.
#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "platform/VB.h"
#include "records/masters/Companies_class.h"

#include "TestSupport.h"

#include <QComboBox>
#include <QtTest>

using namespace ThisApp;

// Every slot runs against its own database, because QtTest calls init before each test function;
// the slots then insert the rows they need and check ThisApp's look-up helpers against them.
class TestLookups : public QObject {
    Q_OBJECT
private slots:
    void init();
    void voucherTypes();
    void fillers();
    void lookups();
    void nextNumbers();
    void nextVoucherId();
    void numbersAtTheEdge_data();
    void numbersAtTheEdge();
    void percent_data();
    void percent();
    void accountBalance();
    void statutoryInfo();

private:
    // The statements run as one transaction through cSQL. On failure, QVERIFY2 records the
    // server's last error and returns from exec only, so the calling slot keeps running.
    void exec(const QStringList &sql) { QVERIFY2(cSQL->Execute_TransactionQueries(sql), qPrintable(cSQL->LastError())); }
    // Holds the running test's database; init replaces it before each slot.
    std::unique_ptr<TestDatabase> m_db;
};

void TestLookups::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
}

void TestLookups::voucherTypes()
{
    // Ids 4 and 99 expect empty strings for both name and abbreviation, so an id outside the table
    // yields empty text rather than an error.
    const struct { int id; const char *name; const char *abbr; } rows[] = {
        {1, "Journal", "JRNL"}, {2, "Payment", "PYMNT"}, {3, "Receipt", "RCPT"}, {6, "Purchase", "PUR"}, {7, "Sales", "SL"},
        {8, "Purchase Return", "PRtn"}, {9, "Sales Return", "SRtn"}, {10, "Contra", "CNTRA"}, {11, "Debit Note", "DNote"},
        {12, "Credit Note", "CNote"}, {51, "Stock Journal", "SJ"}, {52, "Stock Transfer", "ST"}, {4, "", ""}, {99, "", ""},
    };
    for (const auto &r : rows) {
        QCOMPARE(GetVoucherTypeName(r.id), QString::fromLatin1(r.name));
        QCOMPARE(GetVoucherTypeAbbr(r.id), QString::fromLatin1(r.abbr));
    }
}

void TestLookups::fillers()
{
    // Accounts 100 and 101 are in groups 27 and 26, 102 is disabled (-1), and 103 sits in group
    // 29. The checks below show that the party filler takes only 100 and 101, while the
    // transporter filler takes 103.
    exec({
        QStringLiteral("Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, IsDisabled, CompanyID, CreatedByID) "
                       "Values (100, 'Zeta Traders', 27, 27, 0, 1, 1)"),
        QStringLiteral("Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, IsDisabled, CompanyID, CreatedByID) "
                       "Values (101, 'Alpha Supplies', 26, 26, 0, 1, 1)"),
        QStringLiteral("Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, IsDisabled, CompanyID, CreatedByID) "
                       "Values (102, 'Beta Closed', 27, 27, -1, 1, 1)"),
        QStringLiteral("Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, IsDisabled, CompanyID, CreatedByID) "
                       "Values (103, 'Quick Cargo', 29, 29, 0, 1, 1)"),
    });
    QComboBox c;
    // The last argument is the id to select, matched against item data: GetComboItemData then
    // reads back 100.
    FillPartyCombo(&c, QString(), false, 100);
    QStringList names;
    for (int i = 0; i < c.count(); ++i) { names << c.itemText(i); }
    QCOMPARE(names, (QStringList{QStringLiteral("Alpha Supplies"), QStringLiteral("Zeta Traders")}));   // mixed, by name; disabled left out
    QCOMPARE(basQeGlobal::GetComboItemData(&c), 100);
    // The combo still holds the two parties from the previous fill, yet the count is 1, so each
    // filler clears the combo before it fills it.
    FillTransporterCombo(&c, QString(), true, -1);
    QCOMPARE(c.count(), 1);
    QCOMPARE(c.currentText(), QStringLiteral("Quick Cargo"));
    // The filter text is appended to the filler's query as an and-clause; when it matches nothing,
    // the combo is left empty with no current index.
    FillPartyCombo(&c, QStringLiteral(" and AccountID = 999"), true, -1);
    QCOMPARE(c.count(), 0);
    QCOMPARE(c.currentIndex(), -1);
    FillCashLedgerCombo(&c, QString(), true, -1);
    QVERIFY(c.count() >= 1);
    // Here the filter is a whole Where clause, not an and-clause, so the expected form differs
    // from filler to filler.
    FillProdUnitCombo(&c, QStringLiteral(" Where ProdUnitID > 0"), false, 1);
    QCOMPARE(basQeGlobal::GetComboItemData(&c), 1);
    for (int i = 0; i < c.count(); ++i) { QVERIFY(c.itemData(i).toInt() > 0); }
    // This filler takes no filter. It gives two statuses, and with -1 the selected item's data is
    // 1.
    FillAccountStatusCombo(&c, true, -1);
    QCOMPARE(c.count(), 2);
    QCOMPARE(basQeGlobal::GetComboItemData(&c), 1);
    FillStateCombo(&c, QString(), false, 27);
    QCOMPARE(basQeGlobal::GetComboItemData(&c), 27);
    // Each function must have the same signature (combo, filter, flag, id) so the braced list
    // deduces one initializer_list element type. This loop only checks that each query runs
    // without failing.
    for (auto fn : {FillProdGroupCombo, FillProdCatCombo, FillGodownCombo, FillCompanyCombo, FillRegTypeCombo,
                    FillGSTGroupCombo, FillAccountGroupCombo, FillFinanceCompanyCombo, FillAccountCombo}) {
        fn(&c, QString(), true, -1);   // every filler's query runs
    }
}

void TestLookups::lookups()
{
    QCOMPARE(GetUserNameByID(1), QStringLiteral("Admin"));
    // An unknown user id gives an empty string. In the same way, an unknown account gives -1 for
    // its base group, an unknown product gives unit 0, and its purchase rate is an empty Currency.
    QCOMPARE(GetUserNameByID(99), QString());
    QCOMPARE(GetAccountName(2), QStringLiteral("Sales"));
    QCOMPARE(GetAccountBaseGroupID(999), -1);
    QCOMPARE(GetGroupBaseGroupID(27), 27);
    // The state code comes back as text, "27" for state id 27.
    QCOMPARE(GetStateCode(27), QStringLiteral("27"));
    QVERIFY(!GetStateName(27).isEmpty());
    QCOMPARE(GetProdUnitName(1), QStringLiteral("Nos"));
    QVERIFY(!GetProductName(1).isEmpty());
    QCOMPARE(GetProductUnitID(9999), 0);
    exec({QStringLiteral("Update Products Set PurRate = 12.5 Where ProductID = 1")});
    QCOMPARE(GetProductPurRate(1), Currency::fromText(QStringLiteral("12.5")));
    QCOMPARE(GetProductPurRate(9999), Currency());
}

void TestLookups::nextNumbers()
{
    // May 2023 falls in the year the rows label '23-24'; March 2023 belongs to '22-23' and April
    // 2024 to the following year.
    const QDateTime may = vb::MakeDate(2023, 5, 10);
    QCOMPARE(GetNextVoucherNo(may, 7, 1), 1);
    // QString::arg fills the lowest-numbered placeholder first, so the calls id, no, fy, cancel,
    // type land in %1 to %5 even though %5 appears earlier in the text.
    auto invoice = [](int id, int no, const char *fy, int cancel, int type = 7) {
        return QStringLiteral("Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, FinYear, CancelStatus, VoucherDate, AccountID, "
                              "InvAccID, CompanyID, CreatedByID) Values (%1, %5, %2, '%3', %4, '2023-05-10 00:00:00', 1, 2, 1, 1)")
            .arg(id).arg(no).arg(QString::fromLatin1(fy)).arg(cancel).arg(type);
    };
    // Type 7 in '23-24' has numbers 1, 2 and a cancelled 3, so the next is 3. Type 7 in '22-23'
    // has 7, giving 8 on 31 March. Type 6 has 5, giving 6.
    exec({invoice(1, 1, "23-24", 0), invoice(2, 2, "23-24", 0), invoice(3, 3, "23-24", -1), invoice(4, 7, "22-23", 0),
          invoice(5, 5, "23-24", 0, 6)});
    // The cancelled highest number is given again; other years and types do not count.
    QCOMPARE(GetNextVoucherNo(may, 7, 1), 3);
    QCOMPARE(GetNextVoucherNo(vb::MakeDate(2023, 3, 31), 7, 1), 8);
    QCOMPARE(GetNextVoucherNo(vb::MakeDate(2024, 4, 1), 7, 1), 1);
    QCOMPARE(GetNextVoucherNo(may, 6, 1), 6);
    QCOMPARE(GetNextVoucherNo(may, 9, 1), 1);

    // Vouchers in Trans; a type outside the table counts there too.
    exec({QStringLiteral("Insert Into Trans (TransID, VoucherTypeID, VoucherNo, FinYear, CancelStatus, VoucherDate, CompanyID, CreatedByID, VoucherID) "
                         "Values (1, 3, 4, '9-10', 0, '2009-04-15 00:00:00', 1, 1, 1)")});
    // The row's FinYear is written '9-10' and still matches an April 2009 date, so the next number
    // is 4 + 1 = 5. Type 2 has no row in that year and starts at 1.
    QCOMPARE(GetNextVoucherNo(vb::MakeDate(2009, 4, 30), 3, 1), 5);
    QCOMPARE(GetNextVoucherNo(vb::MakeDate(2009, 4, 30), 2, 1), 1);

    // Stock journals count per company, cancelled ones included.
    exec({QStringLiteral("Insert Into StkJornal (StkJornalID, StkJornalNo, FinYear, CompanyID, VoucherTypeID, CancelStatus, StkJornalDate, "
                         "GodownID, CreatedByID, LastAlteredByID) Values (1, 1, '23-24', 1, 51, -1, '2023-05-10 00:00:00', 1, 1, 1)")});
    // The single stock journal is cancelled but still counts, giving 2. Type 52 has none and gives
    // 1.
    QCOMPARE(GetNextVoucherNo(may, 51, 1), 2);
    QCOMPARE(GetNextVoucherNo(may, 52, 1), 1);
}

void TestLookups::nextVoucherId()
{
    // With no Trans row of type 2 the next id is 1. After a cancelled row with VoucherID 41 it is
    // 42, while type 3 still gives 1, so ids are counted per type.
    QCOMPARE(GetNextVoucherID(2), 1);
    exec({QStringLiteral("Insert Into Trans (TransID, VoucherTypeID, VoucherNo, FinYear, CancelStatus, VoucherDate, CompanyID, CreatedByID, VoucherID) "
                         "Values (1, 2, 1, '23-24', -1, '2023-05-10 00:00:00', 1, 1, 41)")});
    QCOMPARE(GetNextVoucherID(2), 42);
    QCOMPARE(GetNextVoucherID(3), 1);
}

// The largest number stored for a type, and what the next number and the next VoucherID are:
// past the largest 32-bit number there is none (0, which every save refuses), never a wrapped
// or negative one.
void TestLookups::numbersAtTheEdge_data()
{
    // The largest value is kept as text so that a value above 32 bits can be spliced into the SQL
    // unchanged.
    QTest::addColumn<QString>("largest");
    QTest::addColumn<int>("nextNo");
    QTest::addColumn<int>("nextId");
    QTest::newRow("one below the largest 32-bit number") << "2147483646" << 2147483647 << 2147483647;
    QTest::newRow("the largest 32-bit number") << "2147483647" << 0 << 0;
    // Past 32 bits the VoucherID reader answers its error value, which gives 1.
    QTest::newRow("past 32 bits") << "5000000000" << 0 << 1;
}

void TestLookups::numbersAtTheEdge()
{
    QFETCH(QString, largest);
    QFETCH(int, nextNo);
    QFETCH(int, nextId);
    // The check at the end requires that no box call is recorded while the numbers at the edge are
    // worked out.
    ScriptedBoxes boxes;
    const QDateTime may = vb::MakeDate(2023, 5, 10);
    // The same largest value goes into Trans (type 2, both VoucherNo and VoucherID), Vouchers
    // (type 7) and StkJornal (type 51), so every reader meets the edge.
    exec({QStringLiteral("Insert Into Trans (TransID, VoucherTypeID, VoucherNo, FinYear, CancelStatus, VoucherDate, CompanyID, "
                         "CreatedByID, VoucherID) Values (1, 2, %1, '23-24', 0, '2023-05-10 00:00:00', 1, 1, %1)").arg(largest),
          QStringLiteral("Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, FinYear, CancelStatus, VoucherDate, AccountID, "
                         "InvAccID, CompanyID, CreatedByID) Values (1, 7, %1, '23-24', 0, '2023-05-10 00:00:00', 1, 2, 1, 1)").arg(largest),
          QStringLiteral("Insert Into StkJornal (StkJornalID, StkJornalNo, FinYear, CompanyID, VoucherTypeID, CancelStatus, "
                         "StkJornalDate, GodownID, CreatedByID, LastAlteredByID) Values (1, %1, '23-24', 1, 51, 0, "
                         "'2023-05-10 00:00:00', 1, 1, 1)").arg(largest)});
    for (int type : {2, 7, 51}) { QCOMPARE(GetNextVoucherNo(may, type, 1), nextNo); }
    QCOMPARE(GetNextVoucherID(2), nextId);
    QVERIFY(boxes.calls.isEmpty());
}

void TestLookups::percent_data()
{
    QTest::addColumn<QString>("whole");
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("result");
    // Part as a percent of whole: 9 of 18 is 50. A whole of zero or below gives 0, and 1 of 3
    // gives 33.33, two decimals.
    QTest::newRow("half") << "18" << "9" << "50";
    QTest::newRow("zero whole") << "0" << "9" << "0";
    QTest::newRow("negative whole") << "-5" << "9" << "0";
    QTest::newRow("thirds") << "3" << "1" << "33.33";
    // 0.0001 of 8 is 0.00125 percent, which at two decimals comes out as 0.
    QTest::newRow("half even") << "8" << "0.0001" << "0";
}

void TestLookups::percent()
{
    QFETCH(QString, whole);
    QFETCH(QString, part);
    QFETCH(QString, result);
    // Compared as plain text, so results show no trailing zeros: "50", not "50.00".
    QCOMPARE(GetPercent(Currency::fromText(whole), Currency::fromText(part)).toPlainText(), result);
}

void TestLookups::accountBalance()
{
    // The opening balance is 1000. Three debits follow: 250 on live voucher 1, 100 hidden on
    // voucher 1, and 300 on cancelled voucher 2. Only the 250 counts, so -1000 + 250 gives the
    // -750 expected below, with the credit opening shown as negative.
    exec({
        QStringLiteral("Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, AccountStatusID, OpeningBalance, "
                       "IsDisabled, CompanyID, CreatedByID) Values (200, 'Credit Party', 27, 27, 2, 1000, 0, 1, 1)"),
        QStringLiteral("Insert Into Trans (TransID, VoucherTypeID, VoucherNo, FinYear, CancelStatus, VoucherDate, CompanyID, CreatedByID, VoucherID) "
                       "Values (1, 1, 1, '23-24', 0, '2023-05-10 00:00:00', 1, 1, 1)"),
        QStringLiteral("Insert Into Trans (TransID, VoucherTypeID, VoucherNo, FinYear, CancelStatus, VoucherDate, CompanyID, CreatedByID, VoucherID) "
                       "Values (2, 1, 2, '23-24', -1, '2023-05-10 00:00:00', 1, 1, 2)"),
        QStringLiteral("Insert Into TransDetails (TransID, AccountID, DrCrID, DebitAmount, CreditAmount, HideTransaction, CompanyID, VoucherTypeID, VoucherID) "
                       "Values (1, 200, 1, 250, 0, 0, 1, 1, 1)"),
        QStringLiteral("Insert Into TransDetails (TransID, AccountID, DrCrID, DebitAmount, CreditAmount, HideTransaction, CompanyID, VoucherTypeID, VoucherID) "
                       "Values (1, 200, 1, 100, 0, -1, 1, 1, 1)"),
        QStringLiteral("Insert Into TransDetails (TransID, AccountID, DrCrID, DebitAmount, CreditAmount, HideTransaction, CompanyID, VoucherTypeID, VoucherID) "
                       "Values (2, 200, 1, 300, 0, 0, 1, 1, 2)"),
    });
    QCOMPARE(GetAccountBalance(200, QString(), 1), Currency(-750));
    // An unknown account, using the default filter and company arguments, gives an empty Currency.
    QCOMPARE(GetAccountBalance(999), Currency());
}

void TestLookups::statutoryInfo()
{
    // These values are set on the shared cCompany, which GetStatutoryInfo reads.
    cCompany->setGSTNo(QStringLiteral("27AAAAA0000A1Z5"));
    cCompany->setPANNo(QStringLiteral("AAAAA0000A"));
    cCompany->setStateID(27);
    cCompany->setBankName(QString());
    cCompany->setBankBranch(QStringLiteral("Fort"));
    cCompany->setBankAccNo(QStringLiteral("123"));
    cCompany->setIFSC(QStringLiteral("SBIN0000001"));
    // Labels are padded to twelve characters before ": " and lines are joined with CRLF. The empty
    // bank name still prints its label with nothing after it.
    QCOMPARE(GetStatutoryInfo(), QStringLiteral("Our Statutory Information.\r\nGST No      : 27AAAAA0000A1Z5\r\nPAN No      : AAAAA0000A\r\n"
                                                "State Code  : 27\r\nBank Name   : \r\nBank Branch : Fort\r\nAcc No      : 123\r\n"
                                                "IFSC        : SBIN0000001"));
}

// The class is declared in this .cpp with Q_OBJECT, so the moc output must be included here for
// its slots to be found.
QTEST_MAIN(TestLookups)
#include "tst_lookups.moc"
