// The single-voucher window (payments, receipts, contras, debit and credit notes): opening,
// set-up per type, amounts, keys, the checks, the posting to Trans, TransDetails and EDLogs in
// one transaction, edits, locked vouchers and the opener.
#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "lists/frmPopup_New.h"
#include "masters/frmAddEdit_Accounts.h"
#include "platform/MsgBox.h"
#include "platform/VB.h"
#include "vouchers/frmAddEdit_MultiV.h"
#include "vouchers/frmAddEdit_Voucher.h"

#include "TestSupport.h"
#include "TextBoxActs.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

#include <memory>

namespace {

// Accounts of the tests, by base group.
constexpr int Cash = 1;         // shipped, 18
// The trailing numbers are the BaseGroupID each account gets in init. The ids are what tests
// select in combos and then find in the posted lines.
constexpr int Party = 10;       // 27 customer
constexpr int Supplier = 11;    // 26
constexpr int Bank = 12;        // 16
constexpr int Discount = 13;    // 5 indirect expense
constexpr int Interest = 14;    // 8 indirect income
constexpr int Duties = 15;      // 9
constexpr int BankOD = 16;      // 17
constexpr int OldParty = 17;    // 27, disabled

// text, number and money each run one query through the global cSQL and return its single value as
// a string, a long or a Currency.
QString text(const QString &sql) { return cSQL->GetText(sql); }
int number(const QString &sql) { return cSQL->GetValue_Long(sql); }
Currency money(const QString &sql) { return cSQL->GetValue_Currency(sql); }

// Builds the date that postPayment and the numbering tests pass in; only its date part reaches the
// picker.
QDateTime day(int y, int m, int d) { return vb::MakeDate(y, m, d); }


// One posted line as the tests compare it: account, side, debit, credit, account on the
// other side.
struct Line {
    // AccountID of the posted line.
    int account;
    // DrCrID as stored: 1 on every debit line and 2 on every credit line in the expectations here.
    int drCr;
    // Amounts are kept as Currency::toPlainText gives them, so "1000", "974.5" and "0" compare as
    // exact strings with no tolerance.
    QString debit;
    QString credit;
    // RevAccID, the account on the other side: Cash for the party's line, and the party for each
    // counter line.
    int rev;
    // Compares all five fields, so one comparison of whole lists catches a wrong account, side,
    // amount, counter account or order.
    bool operator==(const Line &o) const
    {
        return account == o.account && drCr == o.drCr && debit == o.debit && credit == o.credit && rev == o.rev;
    }
};

// Reads one voucher's lines in key order, which is the order rows one to three are written. When
// the recordset is not open the list stays empty, and the comparison then fails with a readable
// message.
QList<Line> linesOf(int transID)
{
    QList<Line> out;
    QeRecordsetPtr rs = cSQL->GetRecordset(QStringLiteral("Select AccountID, DrCrID, DebitAmount, CreditAmount, RevAccID "
                                                          "From TransDetails Where TransID=%1 Order By TransDetailID").arg(transID));
    while (rs->IsOpen() && !rs->IsEOF()) {
        // Both amounts go through Currency, so a stored 1000.0 and 1000 yield the same text.
        out << Line{rs->Value(0).toInt(), rs->Value(1).toInt(), Currency::fromVariant(rs->Value(2)).toPlainText(),
                    Currency::fromVariant(rs->Value(3)).toPlainText(), rs->Value(4).toInt()};
        rs->MoveNext();
    }
    return out;
}

// Renders lines as "account side debit/credit rev other", joined by "; ". This is the message
// QVERIFY2 prints when lines differ.
QString linesText(const QList<Line> &lines)
{
    QStringList s;
    for (const Line &l : lines) {
        s << QStringLiteral("%1 %2 %3/%4 rev %5").arg(l.account).arg(l.drCr).arg(l.debit, l.credit).arg(l.rev);
    }
    return s.join(QStringLiteral("; "));
}

} // namespace

// Lets addColumn and QFETCH carry QList<Line> in the postings rows; initTestCase registers the
// type at run time as well.
Q_DECLARE_METATYPE(QList<Line>)

class TestVoucherForm : public QObject {
    Q_OBJECT
private slots:
    // initTestCase makes the database once and init resets it before every test. cleanup checks
    // for unused modal drivers and restores the globals, and cleanupTestCase releases the
    // database.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // opening and set-up
    void newVoucherOpens_data();
    void newVoucherOpens();
    void bankStripFollowsAccount();
    void amountsAndTotal();
    void amountsFollowFocus();
    void keyThatSavesLeavesTheAmount_data();
    void keyThatSavesLeavesTheAmount();
    void refusedAmountKeepsTheFocus_data();
    void refusedAmountKeepsTheFocus();
    void figurePastTheLargestReplacedByNextKeys_data();
    void figurePastTheLargestReplacedByNextKeys();
    void workedOutAmountsShowWhole_data();
    void workedOutAmountsShowWhole();
    void balanceOnLeavingCombo();
    void crossButtonClearsRowThree();

    // posting
    void postings_data();
    void postings();
    void chequeStrip();
    void thirdAccountWithoutAmount();
    void numbering();
    void numberTakenAtSave();
    void checks_data();
    void checks();
    void refusalKeepsWhatWasTyped_data();
    void refusalKeepsWhatWasTyped();
    void printQuestion();
    void failureInTransactionLeavesNothing();

    // stored vouchers
    void loadOrder_data();
    void loadOrder();
    void loadFailures();
    void saveAfterFailedLoadWritesNothing_data();
    void saveAfterFailedLoadWritesNothing();
    void editReplacesLinesInPlace();
    void editWithCancelledReason();
    void editClearsRowThree();
    void editIntoOtherYear();
    void editOfCancelledVoucher();
    void editWithUnreadableLine_data();
    void editWithUnreadableLine();
    void editOfVanishedVoucher();
    void lockedVoucher_data();
    void lockedVoucher();
    void saveDisabledWhileSaving();

    // keys and opener
    void quickSearch();
    void newLedgerFromCombo();
    void opener();

private:
    // Runs the statements through Execute_TransactionQueries and fails with the database's last
    // error when that returns false. QVERIFY2 returns only from exec, so the calling test carries
    // on, with the failure already recorded.
    void exec(const QStringList &sql) { QVERIFY2(cSQL->Execute_TransactionQueries(sql), qPrintable(cSQL->LastError())); }
    // Mode 1 with id -1 starts a new voucher; mode 2 or 3 with a TransID loads that voucher.
    std::unique_ptr<frmAddEdit_Voucher> open(int type, int id = -1, int mode = 1);
    // Fills a new voucher: row accounts (-1 for none) and the typed first and third amounts.
    void fill(frmAddEdit_Voucher &f, int acc1, int acc2, const QString &amt1, int acc3 = -1, const QString &amt3 = QString());
    // Saves with the print question answered No; returns the new TransID (0 when none).
    int saveNew(frmAddEdit_Voucher &f, ScriptedBoxes &boxes);
    // Posts a payment through the window; answers its boxes with `boxes` when given (only one
    // answerer can be installed at a time), else with its own.
    int postPayment(const QDateTime &date, int party, int from, const QString &amount, int acc3 = -1,
                    const QString &amt3 = QString(), ScriptedBoxes *boxes = nullptr);
    // Counts every row of the table, whatever voucher it belongs to, relying on init's reset to
    // start from empty tables.
    int countOf(const QString &table) { return number(QStringLiteral("Select Count(*) From ") + table); }

    // Owned for the whole run; init resets its contents and cleanupTestCase destroys it.
    std::unique_ptr<TestDatabase> m_db;
};

void TestVoucherForm::initTestCase()
{
    // Run-time registration of QList<Line>, alongside Q_DECLARE_METATYPE, so data rows of that
    // type can be fetched.
    qRegisterMetaType<QList<Line>>();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
}

void TestVoucherForm::init()
{
    // Every test starts from the same reset data. That is why postings can expect TransID 41 right
    // after its own row 40, and the numbers start at 0001.
    m_db->reset();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    // Globals the window reads: developer mode off, an administrator, user 1. A test that changes
    // them therefore does not carry the change into the next test.
    IsDevMode = false;
    CurUserIsAdmin = true;
    CurUserID = 1;
    // Drops any driver a failed earlier test left queued, so the next dialog is not answered by a
    // stale lambda.
    ThisApp::ClearModalDrivers();
    // %2 fills both AccountGroupID and BaseGroupID. %4 is the opening balance, %5 AccountStatusID
    // and %6 IsDisabled, which is -1 only for OldParty.
    const QString acc = QStringLiteral("INSERT INTO Accounts (AccountID, AccountGroupID, AccountName, BaseGroupID, "
                                       "CreatedByID, OpeningBalance, AccountStatusID, IsDisabled) VALUES (%1, %2, '%3', %2, 1, %4, %5, %6)");
    // Party opens at 250, the figure the balance checks start from; every other account opens at
    // zero. User 2 is a non-administrator, whose name shows as the one who last altered a voucher.
    exec({acc.arg(Party).arg(27).arg(QStringLiteral("Ramesh Traders")).arg(250).arg(1).arg(0),
          acc.arg(Supplier).arg(26).arg(QStringLiteral("Sita Suppliers")).arg(0).arg(2).arg(0),
          acc.arg(Bank).arg(16).arg(QStringLiteral("State Bank")).arg(0).arg(1).arg(0),
          acc.arg(Discount).arg(5).arg(QStringLiteral("Discount Allowed")).arg(0).arg(1).arg(0),
          acc.arg(Interest).arg(8).arg(QStringLiteral("Interest Received")).arg(0).arg(2).arg(0),
          acc.arg(Duties).arg(9).arg(QStringLiteral("GST Payable")).arg(0).arg(2).arg(0),
          acc.arg(BankOD).arg(17).arg(QStringLiteral("Bank OD")).arg(0).arg(2).arg(0),
          acc.arg(OldParty).arg(27).arg(QStringLiteral("Old Party")).arg(0).arg(1).arg(-1),
          QStringLiteral("INSERT INTO Users (UserID, UserName, IsAdmin) VALUES (2, 'Clerk', 0)")});
}

void TestVoucherForm::cleanup()
{
    // Fails when a pushed modal driver was never taken, meaning a dialog the test expected never
    // opened.
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    ThisApp::ClearModalDrivers();
    IsDevMode = false;
    CurUserIsAdmin = true;
    CurUserID = 1;
}

void TestVoucherForm::cleanupTestCase() { m_db.reset(); }

std::unique_ptr<frmAddEdit_Voucher> TestVoucherForm::open(int type, int id, int mode)
{
    // Each call makes a separate window. The unique_ptr deletes it when the calling scope ends, so
    // no window outlives its test.
    auto f = std::make_unique<frmAddEdit_Voucher>();
    f->Connect_AddEditAdvVoucher(type, id, mode, -1, -1);
    return f;
}

void TestVoucherForm::fill(frmAddEdit_Voucher &f, int acc1, int acc2, const QString &amt1, int acc3, const QString &amt3)
{
    // A -1 account leaves the combo without a selection, which is how the checks rows leave an
    // account out. Row three is touched only for a positive id.
    basDBCombo::SelectBoundItem(f.cbo1, acc1);
    basDBCombo::SelectBoundItem(f.cbo2, acc2);
    if (acc3 > 0) { basDBCombo::SelectBoundItem(f.cbo3, acc3); }
    f.txtAmt1->setText(amt1);
    // The handler is called by hand because a hidden window gets no focus events. Leaving the
    // first box copies its amount into the second, as amountsAndTotal shows.
    f.txtAmt1_LostFocus();
    // Null, not empty, means no third amount. Callers turn an empty data column into QString() so
    // the third box and its handler stay untouched.
    if (!amt3.isNull()) {
        f.txtAmt3->setText(amt3);
        f.txtAmt3_LostFocus();
    }
}

int TestVoucherForm::saveNew(frmAddEdit_Voucher &f, ScriptedBoxes &boxes)
{
    // A save is detected by the largest TransID growing. So 0 comes back both when the form
    // refuses the save and when the database rejects it.
    const int before = number(QStringLiteral("Select ifnull(Max(TransID), 0) From Trans"));
    // Answers the print question with No, so the save ends without opening a print window.
    boxes.queueButton(vb::vbNo);
    f.cmdSave_Click();
    const int after = number(QStringLiteral("Select ifnull(Max(TransID), 0) From Trans"));
    return after > before ? after : 0;
}

int TestVoucherForm::postPayment(const QDateTime &date, int party, int from, const QString &amount, int acc3,
                                 const QString &amt3, ScriptedBoxes *boxes)
{
    // A private answerer for this call only, destroyed on return after the save has asked its
    // questions.
    std::unique_ptr<ScriptedBoxes> own;
    if (!boxes) {
        own = std::make_unique<ScriptedBoxes>();
        boxes = own.get();
    }
    auto f = open(2);
    QDateEdit *picker = f->txtVDate;
    picker->setDate(date.date());
    // Leaving the picker draws the number for that date's financial year before the entry is
    // filled.
    f->txtVDate_LostFocus();
    fill(*f, party, from, amount, acc3, amt3);
    return saveNew(*f, *boxes);
}

// ---- opening and set-up ---------------------------------------------------------------------

void TestVoucherForm::newVoucherOpens_data()
{
    // Per type: the heading, the first number, the three row captions, and the Tag naming each
    // row's side. Then the SQL of row one's list, accounts row one must accept or refuse, and
    // whether row three is offered.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("sides");
    QTest::addColumn<QString>("firstList");
    QTest::addColumn<QList<int>>("firstRowAccounts");
    QTest::addColumn<bool>("rowThree");

    // A payment's row one takes base groups 27, 26, 2, 30 and 32; Party and Supplier are both in
    // them, so both must stick.
    QTest::newRow("payment") << 2 << "Payment ." << "PYMNT-0001"
                             << QStringList{"Pay To", "Pay From", "Discount/Etc (Cr)"}
                             << QStringList{"Debit", "Credit", "Credit"}
                             << "Select AccountID,AccountName From Accounts Where (IsDisabled = 0) and  BaseGroupID  in (27,26,2,30,32) Order By AccountName"
                             << QList<int>{Party, Supplier} << true;
    // A receipt's list is the payment's without group 30, and its sides are turned round: row one
    // is credited, rows two and three debited.
    QTest::newRow("receipt") << 3 << "Receipt ." << "RCPT-0001"
                             << QStringList{"Receive From", "Receive At", "Discount/Etc (Dr)"}
                             << QStringList{"Credit", "Debit", "Debit"}
                             << "Select AccountID,AccountName From Accounts Where (IsDisabled = 0) and  BaseGroupID  in (27,26,2,32) Order By AccountName"
                             << QList<int>{Party, Supplier} << true;
    // A contra offers only groups 18, 16 and 17, so Party is not listed, and the three cash and
    // bank accounts are tried. Row three has no caption and is hidden.
    QTest::newRow("contra") << 10 << "Contra ." << "CNTRA-0001" << QStringList{"Dr", "Cr", ""}
                            << QStringList{"Debit", "Credit", ""}
                            << "Select AccountID,AccountName From Accounts Where (IsDisabled = 0) and  BaseGroupID  in (18,16,17) Order By AccountName"
                            << QList<int>{BankOD, Cash, Bank} << false;
    QTest::newRow("debit note") << 11 << "Debit Note ." << "DNote-0001" << QStringList{"Dr", "Cr", "Cr"}
                                << QStringList{"Debit", "Credit", "Credit"}
                                << "Select AccountID,AccountName From Accounts Where (IsDisabled = 0) and (BaseGroupID in (26,27)) Order By AccountName"
                                << QList<int>{Party, Supplier} << true;
    // A credit note's list filters nothing but disabled accounts. OldParty, the one disabled
    // account, is tried and must be refused.
    QTest::newRow("credit note") << 12 << "Credit Note ." << "CNote-0001" << QStringList{"Dr", "Cr", "Cr"}
                                 << QStringList{"Debit", "Credit", "Credit"}
                                 << "Select AccountID,AccountName From Accounts Where (IsDisabled = 0) Order By AccountName"
                                 << QList<int>{OldParty} << true;
}

void TestVoucherForm::newVoucherOpens()
{
    QFETCH(int, type);
    QFETCH(QString, heading);
    QFETCH(QString, number);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, sides);
    QFETCH(QString, firstList);
    QFETCH(QList<int>, firstRowAccounts);
    QFETCH(bool, rowThree);
    ScriptedBoxes boxes;
    // A new voucher, opened with no id and the default mode.
    auto f = open(type);
    QCOMPARE(f->windowTitle(), QStringLiteral("Voucher (Adv)"));
    QCOMPARE(f->lbHdr->text(), heading);
    // In an empty database each type counts from 0001 under its own prefix.
    QCOMPARE(f->txtVNo->text(), number);
    QCOMPARE(f->VoucherNoTag(), 1);
    QCOMPARE(f->txtVDate->date(), vb::Today().date());
    // Compared character for character with the query row one was filled from, spacing included.
    QCOMPARE(f->AccountListText(1), firstList);
    QCOMPARE((QStringList{f->lb1->text(), f->lb2->text(), f->lb3->text()}), captions);
    QCOMPARE((QStringList{f->cbo1->property("Tag").toString(), f->cbo2->property("Tag").toString(),
                          f->cbo3->property("Tag").toString()}), sides);
    // No row starts with an account, so saving straight away hits the "Select Account" check.
    for (QComboBox *c : {f->cbo1, f->cbo2, f->cbo3}) { QCOMPARE(c->currentIndex(), -1); }
    for (int i = 0; i < 3; ++i) { QVERIFY(f->frBank[i]->isHidden()); }
    QVERIFY(f->lbTotal->text().isEmpty());
    QVERIFY(f->txtAmt1->text().isEmpty());
    // The percentage box exists but is hidden; amountsAndTotal still drives it.
    QVERIFY(f->txtPerc->isHidden());
    QCOMPARE(!f->cbo3->isHidden(), rowThree);
    QCOMPARE(!f->cmdX->isHidden(), rowThree);
    QVERIFY(!f->cmdSave->isHidden());
    QVERIFY(f->cmdSave->isEnabled());
    QVERIFY(f->IsReady());
    // Which accounts the first row offers, the disabled one never among them.
    for (int id : firstRowAccounts) {
        basDBCombo::SelectBoundItem(f->cbo1, id);
        // SelectBoundItem finds no item for a disabled account, so the bound value stays -1. Every
        // other listed id is found.
        QCOMPARE(basDBCombo::GetBoundValue(f->cbo1), id == OldParty ? -1 : id);
    }
    // Only the start and the end of the help text are pinned.
    QVERIFY(f->lbHelp->text().startsWith(QStringLiteral("Help\nCtrl+A : Create New Ledger (In Dropdown Box)\n")));
    QVERIFY(f->lbHelp->text().endsWith(QStringLiteral("Alt+S  : Save Voucher\nAlt+C  : Close Voucher\nF7     : On DropDown Box To Quick Search")));
    // Opening a new voucher asks nothing.
    QVERIFY(boxes.calls.isEmpty());
}

void TestVoucherForm::bankStripFollowsAccount()
{
    // A receipt. Each frBank[i] belongs to row i + 1.
    auto f = open(3);
    // Bank in row two shows its cheque strip, and Cash hides it again.
    basDBCombo::SelectBoundItem(f->cbo2, Bank);
    QVERIFY(!f->frBank[1]->isHidden());
    basDBCombo::SelectBoundItem(f->cbo2, Cash);
    QVERIFY(f->frBank[1]->isHidden());
    // The overdraft account shows a strip too, here in row three.
    basDBCombo::SelectBoundItem(f->cbo3, BankOD);
    QVERIFY(!f->frBank[2]->isHidden());
    basDBCombo::SelectBoundItem(f->cbo1, Party);
    QVERIFY(f->frBank[0]->isHidden());
    // ClearEntry hides every strip along with the entries.
    f->ClearEntry();
    for (int i = 0; i < 3; ++i) { QVERIFY(f->frBank[i]->isHidden()); }
}

void TestVoucherForm::amountsAndTotal()
{
    {
        auto f = open(2);
        f->txtAmt1->setText(QStringLiteral("1000"));
        // Leaving the first box copies 1000 into the second, as there is no third amount yet.
        f->txtAmt1_LostFocus();
        QCOMPARE(f->txtAmt2->text(), QStringLiteral("1000"));
        f->txtAmt3->setText(QStringLiteral("50.5"));
        // The second amount becomes the first less the third: 1000 - 50.5 = 949.5.
        f->txtAmt3_LostFocus();
        QCOMPARE(f->txtAmt2->text(), QStringLiteral("949.5"));
        // The total is the second plus the third, 949.5 + 50.5, with two decimals.
        QCOMPARE(f->lbTotal->text(), QStringLiteral("1000.00"));
        QCOMPARE(f->txtAmt1->text(), QStringLiteral("1000"));   // add mode keeps it as typed
        f->txtAmt2->setText(QStringLiteral("0.5"));
        f->txtAmt3->clear();
        // With the third amount cleared, leaving the second makes the total 0.5 alone, shown as
        // ".50" with no leading zero.
        f->txtAmt2_LostFocus();
        QCOMPARE(f->lbTotal->text(), QStringLiteral(".50"));
        f->txtAmt2->clear();
        // Nothing in either box gives an empty total, not a zero.
        f->txtAmt2_LostFocus();
        QCOMPARE(f->lbTotal->text(), QString());
    }
    {
        // The hidden percentage box: a share of the first amount into the third.
        auto f = open(2);
        f->txtAmt1->setText(QStringLiteral("999"));
        // Setting the text is enough, with no handler call: 2.5% of 999 is 24.975, shown as 24.98.
        f->txtPerc->setText(QStringLiteral("2.5"));
        QCOMPARE(f->txtAmt3->text(), QStringLiteral("24.98"));
    }
}

// A figure the window works out, or loads, is shown whole in its box, however many characters
// it takes: no length limits the boxes, the figure rule does. So the second amount, the
// stored lines and the edit-mode first box hold the same figure as the first and third amounts
// give, through an add, a reopening, a pass through the first box and an untouched save.
void TestVoucherForm::workedOutAmountsShowWhole_data()
{
    QTest::addColumn<QString>("amt1");
    QTest::addColumn<QString>("amt3");
    QTest::addColumn<QString>("amt2");
    QTest::addColumn<QString>("total");
    // 9999999999 - 0.001 = 9999999998.999, fourteen characters. The total is rounded to two
    // decimals.
    QTest::newRow("ten digits less a thousandth") << "9999999999" << "0.001" << "9999999998.999" << "9999999999.00";
    // 1234567.12 - 0.0001 leaves four decimals in the second box, while the total keeps two.
    QTest::newRow("paise less a ten-thousandth") << "1234567.12" << "0.0001" << "1234567.1199" << "1234567.12";
    // An eleven-character first amount, which cannot be typed; the test builds it from the second
    // and third amounts instead.
    QTest::newRow("total of eleven characters") << "12345678.75" << "0.25" << "12345678.5" << "12345678.75";
}

void TestVoucherForm::workedOutAmountsShowWhole()
{
    QFETCH(QString, amt1);
    QFETCH(QString, amt3);
    QFETCH(QString, amt2);
    QFETCH(QString, total);
    ScriptedBoxes boxes;
    int id = 0;
    {
        auto f = open(2);
        // Only the first ten characters are typed. For the last row that gives 12345678.7, which
        // the branch below puts right.
        fill(*f, Party, Cash, amt1.left(10), Discount, amt3);
        if (amt1.size() > 10) {
            // Eleven characters cannot be typed: the first amount is the total of a stored voucher.
            f->txtAmt2->setText(amt2);
            f->txtAmt2_LostFocus();
        } else {
            QCOMPARE(f->txtAmt2->text(), amt2);
        }
        QCOMPARE(f->lbTotal->text(), total);
        // After the save the window is cleared for another new voucher.
        id = saveNew(*f, boxes);
        QVERIFY(id > 0);
        // Typing is held to the largest amount the books keep once the window is cleared for
        // the next voucher: the twelfth digit is refused, and the limit named.
        boxes.clear();
        QTest::keyClicks(f->txtAmt2, QStringLiteral("123456789012"));
        // Eleven of the twelve digits are kept; the twelfth is refused.
        QCOMPARE(f->txtAmt2->text(), QStringLiteral("12345678901"));
        // QTRY, because the refusal box may come after the keystroke has been handled.
        QTRY_COMPARE(boxes.prompts(), QStringList{QStringLiteral("Amount can not be more than 99,99,99,99,999.99.")});
    }
    const QList<Line> stored = linesOf(id);
    QCOMPARE(stored.size(), 3);
    // The second line's credit is the second amount as stored, the same figure the box showed.
    QCOMPARE(stored[1].credit, amt2);

    boxes.clear();
    // Reopens the stored voucher for editing.
    auto e = open(2, id, 2);
    QCOMPARE(e->txtAmt2->text(), amt2);
    // In edit mode the first box shows the total, in the total's format.
    QCOMPARE(e->txtAmt1->text(), total);
    e->txtAmt1_LostFocus();     // passing through the first box works the second out again
    QCOMPARE(e->txtAmt2->text(), amt2);
    // Cancel answers the reason box and No the print question; the save goes on either way.
    boxes.queueCancel();
    boxes.queueButton(vb::vbNo);
    e->cmdSave_Click();
    QCOMPARE(e->result(), int(QDialog::Accepted));
    // An untouched save rewrites the very same lines, compared whole with the lines read before.
    QVERIFY2(linesOf(id) == stored, qPrintable(linesText(linesOf(id))));
}

void TestVoucherForm::amountsFollowFocus()
{
    ScriptedBoxes boxes;
    auto f = open(2);
    // Shown and active, so real focus changes drive the handlers instead of direct calls.
    f->show();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    f->txtAmt1->setFocus();
    QTRY_VERIFY(f->txtAmt1->hasFocus());
    QTest::keyClicks(f->txtAmt1, QStringLiteral("12a-0.5"));   // letters and minus are dropped
    // With the a and the minus dropped, the kept keys are 1, 2, 0, the decimal point and 5.
    QCOMPARE(f->txtAmt1->text(), QStringLiteral("120.5"));
    f->txtAmt3->setFocus();
    QTRY_VERIFY(f->txtAmt3->hasFocus());
    // Moving the focus out of the first box copied its figure into the second.
    QCOMPARE(f->txtAmt2->text(), QStringLiteral("120.5"));
    // The box holding the focus is painted grey, 191 in each channel. It turns white again once
    // the focus leaves.
    QCOMPARE(f->txtAmt3->palette().color(QPalette::Base), QColor(191, 191, 191));
    QTest::keyClicks(f->txtAmt3, QStringLiteral("20"));
    QTest::keyClick(f->txtAmt3, Qt::Key_Return);             // Enter moves on
    QVERIFY(!f->txtAmt3->hasFocus());
    QCOMPARE(f->txtAmt3->palette().color(QPalette::Base), QColor(Qt::white));
    // Enter left the third box: 120.5 - 20 = 100.5.
    QCOMPARE(f->txtAmt2->text(), QStringLiteral("100.5"));
    // The total is 100.5 + 20, with two decimals.
    QCOMPARE(f->lbTotal->text(), QStringLiteral("120.50"));
    // Esc does not throw the entries away.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // Esc neither closes nor clears the window.
    QVERIFY(f->isVisible());
    f->reject();
}

// Save by its Alt+ key or a click leaves the amount being typed first, as the click always
// did: the party and cash lines keep the amount the box shows, over an amount typed before
// (3, Tab, back, 125) or on a new voucher (125 alone, which the save once refused as no amount).
void TestVoucherForm::keyThatSavesLeavesTheAmount_data()
{
    QTest::addColumn<QString>("earlier");
    QTest::addColumn<bool>("byKey");
    // Four rows: an amount typed over an earlier 3 or into an empty voucher, each saved by Alt+S
    // and by a click.
    for (const bool byKey : {true, false}) {
        QTest::addRow("over 3, %s", byKey ? "Alt+S" : "click") << "3" << byKey;
        QTest::addRow("new voucher, %s", byKey ? "Alt+S" : "click") << "" << byKey;
    }
}

void TestVoucherForm::keyThatSavesLeavesTheAmount()
{
    QFETCH(QString, earlier);
    QFETCH(bool, byKey);
    ScriptedBoxes boxes;
    auto f = open(3);   // a receipt
    f->show();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    // On a receipt Party in row one is credited and Cash in row two debited.
    basDBCombo::SelectBoundItem(f->cbo1, Party);
    basDBCombo::SelectBoundItem(f->cbo2, Cash);
    QTest::mouseClick(f->txtAmt1, Qt::LeftButton);
    QTRY_VERIFY(f->txtAmt1->hasFocus());
    if (!earlier.isEmpty()) {
        desktopKeys(f->txtAmt1, earlier);
        desktopKey(f->txtAmt1, Qt::Key_Tab);
        // Tab left the box, so the earlier amount has already reached the second box.
        QCOMPARE(f->txtAmt2->text(), earlier);
        QTest::mouseClick(f->txtAmt1, Qt::LeftButton);
        QTRY_VERIFY(f->txtAmt1->hasFocus());
        // Ctrl+A selects the 3, so the next keys replace it.
        QTest::keyClick(f->txtAmt1, Qt::Key_A, Qt::ControlModifier);
    }
    // The box shows 125 but has not been left, so the save itself must pick this figure up.
    desktopKeys(f->txtAmt1, QStringLiteral("125"));
    const int before = number(QStringLiteral("Select ifnull(Max(TransID), 0) From Trans"));
    boxes.queueButton(vb::vbNo);   // no print
    if (byKey) {
        QTest::keyClick(f->txtAmt1, Qt::Key_S, Qt::AltModifier);
    } else {
        QTest::mouseClick(f->cmdSave, Qt::LeftButton);
    }
    // Waits for a new Trans row, since the save may run after the key or click has been handled.
    QTRY_VERIFY(number(QStringLiteral("Select ifnull(Max(TransID), 0) From Trans")) > before);
    // No refusal came before the print question.
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Print Voucher")});
    // The newest voucher is the one just saved. Its two lines must carry 125, not 3 and not zero.
    const QList<Line> lines = linesOf(number(QStringLiteral("Select Max(TransID) From Trans")));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].account, Party);
    QCOMPARE(lines[0].credit, QStringLiteral("125"));
    QCOMPARE(lines[1].account, Cash);
    QCOMPARE(lines[1].debit, QStringLiteral("125"));
}

// A payment's amount typed as "1,0" is no figure: Tab, Enter or a click on Pay From says so once,
// and the amount keeps the focus with its earlier figure back and selected, the second amount
// and the total as they were; the control it was to be left for never takes the focus. The next
// keys replace the figure, and a figure then leaves the box as usual.
void TestVoucherForm::refusedAmountKeepsTheFocus_data()
{
    QTest::addColumn<QString>("leave");
    QTest::addColumn<QString>("earlier");
    // Three ways of leaving the box, each tried over an empty box and over 500 that was already
    // accepted.
    for (const char *leave : {"Tab", "Enter", "click Pay From"}) {
        QTest::addRow("%s, new amount", leave) << leave << "";
        QTest::addRow("%s, over 500", leave) << leave << "500";
    }
}

void TestVoucherForm::refusedAmountKeepsTheFocus()
{
    QFETCH(QString, leave);
    QFETCH(QString, earlier);
    ScriptedBoxes boxes;
    auto f = open(2);
    f->show();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    basDBCombo::SelectBoundItem(f->cbo1, Party);
    basDBCombo::SelectBoundItem(f->cbo2, Cash);
    clickThroughWindow(f->txtAmt1);
    QTRY_VERIFY(f->txtAmt1->hasFocus());
    if (!earlier.isEmpty()) {
        desktopKeys(f->txtAmt1, earlier);
        // Tab accepts 500, which fills the second box and the total.
        desktopKey(f->txtAmt1, Qt::Key_Tab);
        clickThroughWindow(f->txtAmt1);
        QTRY_VERIFY(f->txtAmt1->hasFocus());
        // Selects all, so "1,0" replaces the 500.
        desktopKey(f->txtAmt1, Qt::Key_A, Qt::ControlModifier);
    }
    // Kept to show the total does not move: empty on a new voucher, 500.00 over 500.
    const QString total = f->lbTotal->text();
    // A comma that groups no whole block of digits, so the figure rule refuses it.
    desktopKeys(f->txtAmt1, QStringLiteral("1,0"));
    QList<QWidget *> focused;   // every control that took the focus from here on
    const QObject watching;   // gone before the list
    // The connection drops when its context object is destroyed. Declared after the list, that
    // object is destroyed first, so the lambda never writes to a list that is gone.
    connect(qApp, &QApplication::focusChanged, &watching, [&focused](QWidget *, QWidget *now) { focused << now; });
    if (leave == QLatin1String("Tab")) {
        desktopKey(f->txtAmt1, Qt::Key_Tab);
    } else if (leave == QLatin1String("Enter")) {
        desktopKey(f->txtAmt1, Qt::Key_Return);
    } else {
        clickThroughWindow(f->cbo2);
    }
    // Flushes queued events, so a deferred focus change or a late box would already show.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Amount \"1,0\" is not a figure. Type digits and a decimal point; "
                                                         "commas may group the figure as 1,00,000.00 or 100,000.00.")});
    // Not even a step out and back: no control took the focus at all.
    QCOMPARE(focused, QList<QWidget *>());
    QCOMPARE(QApplication::focusWidget(), f->txtAmt1);
    // The box is back to the earlier figure, empty or 500, and selected whole, so the next keys
    // replace it.
    QCOMPARE(f->txtAmt1->text(), earlier);
    QCOMPARE(f->txtAmt1->selectedText(), earlier);
    QCOMPARE(f->txtAmt2->text(), earlier);
    QCOMPARE(f->lbTotal->text(), total);
    // The click on Pay From did not open its list either.
    QVERIFY(!f->cbo2->view()->isVisible());

    // Typed over the selection. "1,000" groups properly and leaves the box as 1000.
    desktopKeys(f->txtAmt1, QStringLiteral("1,000"));
    desktopKey(f->txtAmt1, Qt::Key_Tab);
    QVERIFY(!f->txtAmt1->hasFocus());
    QCOMPARE(f->txtAmt2->text(), QStringLiteral("1000"));
    QCOMPARE(f->lbTotal->text(), QStringLiteral("1000.00"));
    // Still only the one refusal box; the accepted figure raised none.
    QCOMPARE(boxes.calls.size(), 1);
    f->reject();
}

// A receipt's amount typed 20 digits long, or pasted so, is refused with one message naming the
// largest amount; the box's figure is then selected, so the next keys replace it, and Alt+S
// stores what they typed.
void TestVoucherForm::figurePastTheLargestReplacedByNextKeys_data()
{
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("kept");   // the figure the box holds after the refusal
    // Typing keeps the first eleven digits and refuses the rest.
    QTest::newRow("typed") << false << "12345678901";
    // A paste of twenty digits is refused whole, so the box keeps the 3 from before.
    QTest::newRow("pasted") << true << "3";
}

void TestVoucherForm::figurePastTheLargestReplacedByNextKeys()
{
    QFETCH(bool, pasted);
    QFETCH(QString, kept);
    ScriptedBoxes boxes;
    auto f = open(3);   // a receipt
    f->show();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    basDBCombo::SelectBoundItem(f->cbo1, Party);
    basDBCombo::SelectBoundItem(f->cbo2, Cash);
    QTest::mouseClick(f->txtAmt1, Qt::LeftButton);
    QTRY_VERIFY(f->txtAmt1->hasFocus());
    // 3 is accepted by Tab and then selected, so the long figure replaces it.
    desktopKeys(f->txtAmt1, QStringLiteral("3"));
    desktopKey(f->txtAmt1, Qt::Key_Tab);
    QTest::mouseClick(f->txtAmt1, Qt::LeftButton);
    QTRY_VERIFY(f->txtAmt1->hasFocus());
    QTest::keyClick(f->txtAmt1, Qt::Key_A, Qt::ControlModifier);
    const QString twenty = QStringLiteral("12345678901234567890");
    if (pasted) {
        // The figure is pasted through the system clipboard with Ctrl+V.
        QGuiApplication::clipboard()->setText(twenty);
        desktopKey(f->txtAmt1, Qt::Key_V, Qt::ControlModifier);
    } else {
        desktopKeys(f->txtAmt1, twenty);
    }
    const QString largest = QStringLiteral("Amount can not be more than 99,99,99,99,999.99.");
    // One box naming the limit, however the figure came in.
    QTRY_COMPARE(boxes.prompts(), QStringList{largest});
    QCOMPARE(f->txtAmt1->text(), kept);
    QCOMPARE(f->txtAmt1->selectedText(), kept);

    // The selection left by the refusal is replaced by the next keys.
    desktopKeys(f->txtAmt1, QStringLiteral("125"));
    QCOMPARE(f->txtAmt1->text(), QStringLiteral("125"));
    const int before = number(QStringLiteral("Select ifnull(Max(TransID), 0) From Trans"));
    boxes.queueButton(vb::vbNo);   // no print
    desktopKey(f->txtAmt1, Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(number(QStringLiteral("Select ifnull(Max(TransID), 0) From Trans")) > before);
    // The refusal and then the print question, with nothing between them.
    QCOMPARE(boxes.prompts(), (QStringList{largest, QStringLiteral("Print Voucher")}));
    const QList<Line> lines = linesOf(number(QStringLiteral("Select Max(TransID) From Trans")));
    QCOMPARE(lines.size(), 2);
    // Receipt again: Party is credited 125 and Cash debited 125.
    QCOMPARE(lines[0].credit, QStringLiteral("125"));
    QCOMPARE(lines[1].debit, QStringLiteral("125"));
}

void TestVoucherForm::balanceOnLeavingCombo()
{
    // Party: opening 250 debit; a cancelled voucher's lines do not count.
    postPayment(day(2024, 5, 1), Party, Cash, QStringLiteral("1000"));
    // Cancelled right away, so its 70 must count on neither side.
    const int cancelled = postPayment(day(2024, 5, 2), Party, Cash, QStringLiteral("70"));
    exec({QStringLiteral("Update Trans Set CancelStatus=-1 Where TransID=%1").arg(cancelled)});
    auto f = open(2);
    basDBCombo::SelectBoundItem(f->cbo1, Party);
    // Called directly, as leaving the combo would; the index chooses which label shows the figure.
    f->ShowCurBalance(f->cbo1, 1);
    // The opening 250 plus the 1000 debit gives 1250; the cancelled 70 is left out.
    QCOMPARE(f->lbCurBal[1]->text(), QStringLiteral("1250"));
    basDBCombo::SelectBoundItem(f->cbo2, Cash);
    f->ShowCurBalance(f->cbo2, 2);
    // Cash opens at nothing and was credited 1000 by the live payment.
    QCOMPARE(f->lbCurBal[2]->text(), QStringLiteral("-1000"));
    // Cash counts as a cash ledger and Bank does not.
    QVERIFY(f->IsCashLedger(Cash));
    QVERIFY(!f->IsCashLedger(Bank));
    // With Cash already at -1000, this call returns true for these arguments.
    QVERIFY(f->IsCashShort(Party, Cash, -1, Currency(), Currency(1), Currency()));
    basDBCombo::ClearComboSelection(f->cbo2);
    f->ShowCurBalance(f->cbo2, 2);
    // An empty combo clears the label instead of showing zero.
    QCOMPARE(f->lbCurBal[2]->text(), QString());
}

void TestVoucherForm::crossButtonClearsRowThree()
{
    auto f = open(2);
    // Bank in row three shows its strip, so the cross must hide that too.
    fill(*f, Party, Cash, QStringLiteral("100"), Bank, QStringLiteral("10"));
    QVERIFY(!f->frBank[2]->isHidden());
    f->cmdX->click();
    // Row three is emptied, while the second amount stays at 100 - 10 = 90.
    QCOMPARE(basDBCombo::GetBoundValue(f->cbo3), -1);
    QVERIFY(f->txtAmt3->text().isEmpty());
    QVERIFY(f->frBank[2]->isHidden());
    QCOMPARE(f->txtAmt2->text(), QStringLiteral("90"));   // nothing recomputed
}

// ---- posting ----------------------------------------------------------------------------------

void TestVoucherForm::postings_data()
{
    // The inputs as fill takes them, then the expected lines, then what Trans must hold:
    // FirstTrans_AccountID, Amount, VoucherNoString and Narration.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("acc1");
    QTest::addColumn<int>("acc2");
    QTest::addColumn<QString>("amt1");
    QTest::addColumn<int>("acc3");
    QTest::addColumn<QString>("amt3");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QList<Line>>("lines");
    QTest::addColumn<int>("firstAccount");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("numberText");
    QTest::addColumn<QString>("narration");

    // The narration made when the remark is blank: the first amount and the voucher date as
    // day/month/year.
    const QString paid = QStringLiteral("Being Payment Made Amount Rs 1000 Dated 15/06/2024");
    // A null narration column means the trimmed remark is expected instead of a fixed text.
    QTest::newRow("payment from cash")
        << 2 << Party << Cash << "1000" << -1 << QString() << QString()
        << QList<Line>{{Party, 1, "1000", "0", Cash}, {Cash, 2, "0", "1000", Party}} << Party << "1000" << "PYMNT-0001" << paid;
    // The party is debited the full 1000, Cash is credited 950 and Discount the 50. The default
    // narration still names 1000.
    QTest::newRow("payment with discount")
        << 2 << Party << Cash << "1000" << Discount << "50" << QString()
        << QList<Line>{{Party, 1, "1000", "0", Cash}, {Cash, 2, "0", "950", Party}, {Discount, 2, "0", "50", Party}}
        << Party << "1000" << "PYMNT-0001" << paid;
    // Three blanks. With a null narration column the trimmed remark, an empty string, is expected,
    // and no default text is made.
    QTest::newRow("payment, remark of blanks kept")
        << 2 << Supplier << Bank << "20.25" << -1 << QString() << "   "
        << QList<Line>{{Supplier, 1, "20.25", "0", Bank}, {Bank, 2, "0", "20.25", Supplier}} << Supplier << "20.25"
        << "PYMNT-0001" << QString();
    // A receipt credits the party and debits row two 1000 - 25.5 = 974.5, the discount taking the
    // rest. The quote in the remark is stored as typed.
    QTest::newRow("receipt with discount")
        << 3 << Party << Bank << "1000" << Discount << "25.5" << "Bill 7 o'clock"
        << QList<Line>{{Party, 2, "0", "1000", Bank}, {Bank, 1, "974.5", "0", Party}, {Discount, 1, "25.5", "0", Party}}
        << Party << "1000" << "RCPT-0001" << "Bill 7 o'clock";
    QTest::newRow("contra")
        << 10 << Bank << Cash << "500" << -1 << QString() << "Cash deposited"
        << QList<Line>{{Bank, 1, "500", "0", Cash}, {Cash, 2, "0", "500", Bank}} << Bank << "500" << "CNTRA-0001"
        << "Cash deposited";
    // The debit note's 118 less the third amount 18 leaves 100 for row two.
    QTest::newRow("debit note")
        << 11 << Supplier << Interest << "118" << Duties << "18" << "Rate difference"
        << QList<Line>{{Supplier, 1, "118", "0", Interest}, {Interest, 2, "0", "100", Supplier}, {Duties, 2, "0", "18", Supplier}}
        << Supplier << "118" << "DNote-0001" << "Rate difference";
    // The only row whose FirstTrans_AccountID is row two's account, Party, and not row one's.
    QTest::newRow("credit note lists the second account")
        << 12 << Discount << Party << "40" << -1 << QString() << "Short supply"
        << QList<Line>{{Discount, 1, "40", "0", Party}, {Party, 2, "0", "40", Discount}} << Party << "40" << "CNote-0001"
        << "Short supply";
}

void TestVoucherForm::postings()
{
    QFETCH(int, type);
    QFETCH(int, acc1);
    QFETCH(int, acc2);
    QFETCH(QString, amt1);
    QFETCH(int, acc3);
    QFETCH(QString, amt3);
    QFETCH(QString, remark);
    QFETCH(QList<Line>, lines);
    QFETCH(int, firstAccount);
    QFETCH(QString, amount);
    QFETCH(QString, numberText);
    QFETCH(QString, narration);

    // Lines already in the table: new keys continue from the largest.
    exec({QStringLiteral("INSERT INTO Trans (TransID, VoucherTypeID, VoucherID, VoucherNo, FinYear, VoucherDate, CreatedByID, CancelStatus) "
                         "VALUES (40, 7, 3, 3, '24-25', '2024-06-01 00:00:00', 1, 0)"),
          QStringLiteral("INSERT INTO TransDetails (TransDetailID, TransID, AccountID, VoucherTypeID) VALUES (57, 40, 2, 7)")});

    ScriptedBoxes boxes;
    auto f = open(type);
    f->txtVDate->setDate(QDate(2024, 6, 15));
    f->txtVDate_LostFocus();
    f->txtRemark->setText(remark);
    // An empty third amount becomes null, so fill leaves row three's amount untouched.
    fill(*f, acc1, acc2, amt1, acc3, amt3.isEmpty() ? QString() : amt3);
    // One second of slack, so a CreatedOn cut to whole seconds still passes.
    const QDateTime before = vb::Now().addSecs(-1);
    const int id = saveNew(*f, boxes);
    // With row 40 already there, the new voucher gets 41.
    QCOMPARE(id, 41);
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Print Voucher")});
    // The low three bits of the style are the button set: the print question is a Yes/No question.
    QCOMPARE(boxes.calls[0].style & 0x7, int(vb::vbYesNo));

    const QList<Line> posted = linesOf(id);
    QVERIFY2(posted == lines, qPrintable(linesText(posted)));
    // Debits less credits is zero on every voucher.
    QCOMPARE(money(QStringLiteral("Select Sum(DebitAmount) - Sum(CreditAmount) From TransDetails Where TransID=%1").arg(id)), Currency());
    // Keys continue from 57, with row n taking 57 + n: 58, 59 and 60.
    QCOMPARE(text(QStringLiteral("Select group_concat(TransDetailID) From TransDetails Where TransID=%1").arg(id)),
             lines.size() == 3 ? QStringLiteral("58,59,60") : QStringLiteral("58,59"));
    // Every line carries the voucher, the company and no settlement or reconciliation.
    QCOMPARE(number(QStringLiteral("Select Count(*) From TransDetails Where TransID=%1 and VoucherID=1 and VoucherTypeID=%2 "
                                   "and CompanyID=1 and AmtAdjusted=0 and HideTransaction=0 and TDSPerc=0 and ReconcByID=0 "
                                   "and ReconcDate='1900-01-01 00:00:00' and Remarks=''").arg(id).arg(type)),
             int(lines.size()));

    const QString t = QStringLiteral("Select %1 From Trans Where TransID=") + QString::number(id);
    QCOMPARE(number(t.arg(QStringLiteral("VoucherTypeID"))), type);
    QCOMPARE(number(t.arg(QStringLiteral("VoucherID"))), 1);
    QCOMPARE(number(t.arg(QStringLiteral("VoucherNo"))), 1);
    QCOMPARE(text(t.arg(QStringLiteral("VoucherNoString"))), numberText);
    QCOMPARE(text(t.arg(QStringLiteral("FinYear"))), QStringLiteral("24-25"));
    // The '=' prefix turns the value into text, so the date is compared exactly as stored.
    QCOMPARE(text(t.arg(QStringLiteral("'=' || VoucherDate"))), QStringLiteral("=2024-06-15 00:00:00"));
    // Amount is the first amount: 1000 even when the cash line carries 950.
    QCOMPARE(money(t.arg(QStringLiteral("Amount"))).toPlainText(), amount);
    QCOMPARE(number(t.arg(QStringLiteral("FirstTrans_AccountID"))), firstAccount);
    QCOMPARE(text(t.arg(QStringLiteral("Narration"))), narration.isNull() ? remark.trimmed() : narration);
    // IsMulti 0 and CompanyID 1, then both tally statuses, the cancel flag and the lock, all 0.
    QCOMPARE(text(t.arg(QStringLiteral("IsMulti || CompanyID || TallyStatusID1 || TallyStatusID2 || CancelStatus || IsLocked"))),
             QStringLiteral("010000"));
    // A voucher never altered carries -1 and the 1900-01-01 date.
    QCOMPARE(number(t.arg(QStringLiteral("LastAlteredByID"))), -1);
    QCOMPARE(text(t.arg(QStringLiteral("'=' || LastAlteredOn"))), QStringLiteral("=1900-01-01 00:00:00"));
    QCOMPARE(number(t.arg(QStringLiteral("CreatedByID"))), 1);
    QVERIFY(vb::FromSqlDateText(text(t.arg(QStringLiteral("'=' || CreatedOn"))).mid(1)) >= before);

    // One log row, type 0 by user 1. Its VoucherID column holds the TransID.
    QCOMPARE(text(QStringLiteral("Select VoucherTypeID || '|' || VoucherID || '|' || EDLogTypeID || '|' || Reason || '|' || UserID From EDLogs")),
             QStringLiteral("%1|%2|0|New Voucher Created|1").arg(type).arg(id));

    // The window stays open, cleared, with the next number.
    QCOMPARE(f->txtVNo->text(), numberText.left(numberText.indexOf('-')) + QStringLiteral("-0002"));
    QCOMPARE(basDBCombo::GetBoundValue(f->cbo1), -1);
    QVERIFY(f->txtAmt2->text().isEmpty());
    QVERIFY(f->txtRemark->text().isEmpty());
    // The date is kept for the next voucher.
    QCOMPARE(f->txtVDate->date(), QDate(2024, 6, 15));
    QVERIFY(f->cmdSave->isEnabled());
    QVERIFY(f->cmdClose->isEnabled());
}

void TestVoucherForm::chequeStrip()
{
    ScriptedBoxes boxes;
    auto f = open(3);
    f->txtVDate->setDate(QDate(2024, 6, 15));
    // A receipt into Bank, so row two's strip is shown and filled.
    fill(*f, Party, Bank, QStringLiteral("500"));
    // The surrounding blanks are trimmed and the quote kept, which stores 00'12.
    f->txtChqNo[1]->setText(QStringLiteral(" 00'12 "));
    f->txtChqDt[1]->setDate(QDate(2024, 6, 10));
    // The tab is taken out of the bank name, leaving HDFCBank.
    f->txtBankName[1]->setText(QStringLiteral("HDFC\tBank"));
    // Typed into the party's hidden strip: never stored.
    f->txtChqNo[0]->setText(QStringLiteral("999"));
    const int id = saveNew(*f, boxes);
    QVERIFY(id > 0);
    QCOMPARE(text(QStringLiteral("Select ChqNo || '|' || BankName || '|' || ChqDate From TransDetails Where TransID=%1 and AccountID=%2").arg(id).arg(Bank)),
             QStringLiteral("00'12|HDFCBank|2024-06-10 00:00:00"));
    // The party's line gets no cheque number or bank, and today as its cheque date, not the
    // strip's date.
    QCOMPARE(text(QStringLiteral("Select ChqNo || '|' || BankName || '|' || ChqDate From TransDetails Where TransID=%1 and AccountID=%2").arg(id).arg(Party)),
             QStringLiteral("||") + vb::SqlDateText(vb::Today()));
}

void TestVoucherForm::thirdAccountWithoutAmount()
{
    ScriptedBoxes boxes;
    auto f = open(2);
    // Discount is chosen for row three, but no third amount is typed.
    fill(*f, Party, Cash, QStringLiteral("300"), Discount);
    const int id = saveNew(*f, boxes);
    QVERIFY(id > 0);
    const QList<Line> posted = linesOf(id);
    // Row three is still posted, as a zero credit, and the cash line carries the whole 300.
    const QList<Line> expected{{Party, 1, "300", "0", Cash}, {Cash, 2, "0", "300", Party}, {Discount, 2, "0", "0", Party}};
    QVERIFY2(posted == expected, qPrintable(linesText(posted)));
}

void TestVoucherForm::numbering()
{
    // Numbers count per type within the financial year (1 April to 31 March); the voucher id
    // continues over the years.
    const int a = postPayment(day(2024, 3, 31), Party, Cash, QStringLiteral("10"));
    // Same year as a, 23-24, so this is number 2.
    const int b = postPayment(day(2024, 3, 31), Party, Cash, QStringLiteral("20"));
    // 1 April opens 24-25, where payments start again at 0001.
    const int c = postPayment(day(2024, 4, 1), Party, Cash, QStringLiteral("30"));
    ScriptedBoxes boxes;
    // A receipt dated 31 March 2024; receipts are counted apart from payments.
    auto r = open(3);
    r->txtVDate->setDate(QDate(2024, 3, 31));
    r->txtVDate_LostFocus();
    QCOMPARE(r->txtVNo->text(), QStringLiteral("RCPT-0001"));
    fill(*r, Party, Cash, QStringLiteral("5"));
    const int d = saveNew(*r, boxes);

    const QString q = QStringLiteral("Select VoucherNoString || ' ' || FinYear || ' ' || VoucherID From Trans Where TransID=%1");
    // VoucherID runs 1, 2, 3 across the change of year, while the number restarts.
    QCOMPARE(text(q.arg(a)), QStringLiteral("PYMNT-0001 23-24 1"));
    QCOMPARE(text(q.arg(b)), QStringLiteral("PYMNT-0002 23-24 2"));
    QCOMPARE(text(q.arg(c)), QStringLiteral("PYMNT-0001 24-25 3"));
    // The receipt has its own VoucherID 1, so the id is counted per type.
    QCOMPARE(text(q.arg(d)), QStringLiteral("RCPT-0001 23-24 1"));

    // Leaving the date picker draws that year's number.
    auto f = open(2);
    // 1 April 2023 falls in 23-24, which holds two payments, so the next is 0003.
    f->txtVDate->setDate(QDate(2023, 4, 1));
    f->txtVDate_LostFocus();
    QCOMPARE(f->txtVNo->text(), QStringLiteral("PYMNT-0003"));
    // 31 March 2025 falls in 24-25, which holds one, so the next is 0002.
    f->txtVDate->setDate(QDate(2025, 3, 31));
    f->txtVDate_LostFocus();
    QCOMPARE(f->txtVNo->text(), QStringLiteral("PYMNT-0002"));

    // A cancelled last number is given again.
    exec({QStringLiteral("Update Trans Set CancelStatus=-1 Where TransID=%1").arg(b)});
    // Dated in 23-24, where b, number 0002, is now cancelled.
    const int e = postPayment(day(2024, 3, 1), Party, Cash, QStringLiteral("40"), -1, QString(), &boxes);
    // 0002 is given again, while VoucherID moves on to 4.
    QCOMPARE(text(q.arg(e)), QStringLiteral("PYMNT-0002 23-24 4"));
}

void TestVoucherForm::numberTakenAtSave()
{
    ScriptedBoxes boxes;
    auto f = open(2);
    // Drawn at opening, from an empty table.
    QCOMPARE(f->txtVNo->text(), QStringLiteral("PYMNT-0001"));
    fill(*f, Party, Cash, QStringLiteral("10"));
    postPayment(vb::Today(), Supplier, Cash, QStringLiteral("5"), -1, QString(), &boxes);   // someone else was quicker
    // The save draws the number again, so this voucher takes 0002 and not the 0001 it showed.
    const int id = saveNew(*f, boxes);
    QCOMPARE(text(QStringLiteral("Select VoucherNoString From Trans Where TransID=%1").arg(id)), QStringLiteral("PYMNT-0002"));
    QCOMPARE(number(QStringLiteral("Select VoucherNo From Trans Where TransID=%1").arg(id)), 2);
}

void TestVoucherForm::checks_data()
{
    // Each row name starts with the check it trips, in the order the save runs them. focus is the
    // objectName of the widget that must hold the focus afterwards.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("acc1");
    QTest::addColumn<int>("acc2");
    QTest::addColumn<QString>("amt1");
    QTest::addColumn<int>("acc3");
    QTest::addColumn<QString>("amt3");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    // With everything empty, the save still stops at the first check.
    QTest::newRow("1 no first account, nothing else either") << 2 << -1 << -1 << "" << -1 << "" << "Select Account" << "cbo1";
    QTest::newRow("1 no first account") << 2 << -1 << Cash << "100" << -1 << "" << "Select Account" << "cbo1";
    QTest::newRow("2 no second account, no amount") << 2 << Party << -1 << "" << -1 << "" << "Select Account" << "cbo2";
    QTest::newRow("3 third amount without account") << 2 << Party << Cash << "100" << -1 << "10" << "Select Account" << "cbo3";
    // A third amount without a third account is caught before the missing amount is.
    QTest::newRow("3 before the amount check") << 2 << Party << Cash << "" << -1 << "10" << "Select Account" << "cbo3";
    QTest::newRow("4 no amount") << 2 << Party << Cash << "" << -1 << "" << "Enter Amount (>0)" << "txtAmt2";
    // 100 - 100 leaves nothing for the second amount.
    QTest::newRow("4 third amount eats the whole") << 2 << Party << Cash << "100" << Discount << "100" << "Enter Amount (>0)" << "txtAmt2";
    // A credit note with the same account twice but an amount of 0 fails on the amount. So the
    // amount check runs before the duplicate check.
    QTest::newRow("4 before the duplicate check") << 12 << Party << Party << "0" << -1 << "" << "Enter Amount (>0)" << "txtAmt2";
    QTest::newRow("5 first equals second") << 12 << Party << Party << "100" << -1 << "" << "Invalid /Duplicate Account Selected" << "cbo2";
    // Row three's account may repeat neither row one's nor row two's, with or without an amount.
    QTest::newRow("6 third equals first") << 12 << Party << Cash << "100" << Party << "5" << "Invalid /Duplicate Account Selected" << "cbo3";
    QTest::newRow("6 third equals second") << 12 << Party << Cash << "100" << Cash << "" << "Invalid /Duplicate Account Selected" << "cbo3";
}

void TestVoucherForm::checks()
{
    QFETCH(int, type);
    QFETCH(int, acc1);
    QFETCH(int, acc2);
    QFETCH(QString, amt1);
    QFETCH(int, acc3);
    QFETCH(QString, amt3);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    ScriptedBoxes boxes;
    auto f = open(type);
    // Shown, because where the focus lands after the refusal is part of the check.
    f->show();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    fill(*f, acc1, acc2, amt1, acc3, amt3.isEmpty() ? QString() : amt3);
    // The focus starts elsewhere, so only the refusal can move it to the right widget.
    f->txtRemark->setFocus();
    f->cmdSave_Click();
    QCOMPARE(boxes.prompts(), QStringList{message});
    // A plain message with only an OK button.
    QCOMPARE(boxes.calls[0].style, int(vb::vbOKOnly));
    QVERIFY(f->focusWidget());
    QCOMPARE(f->focusWidget()->objectName(), focus);
    // Nothing is written to any of the three tables.
    QCOMPARE(countOf(QStringLiteral("Trans")), 0);
    QCOMPARE(countOf(QStringLiteral("TransDetails")), 0);
    QCOMPARE(countOf(QStringLiteral("EDLogs")), 0);
    // The entries stay; the buttons work again.
    QCOMPARE(basDBCombo::GetBoundValue(f->cbo1), acc1);
    QVERIFY(f->cmdSave->isEnabled());
    QVERIFY(f->isVisible());
    f->reject();
}

// Typed as on a desktop, with no second account: Alt+S is refused with "Select Account" and the
// focus on the second account, and every box keeps what was typed, the remark too. The second
// account's list, opened and closed by a click elsewhere, picks nothing and loses nothing; the
// account then chosen by its letter lets the voucher be saved with the remark as typed.
void TestVoucherForm::refusalKeepsWhatWasTyped_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("first");     // the letter that picks the first account
    QTest::addColumn<int>("acc1");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("acc2");
    // Each row has its own list. So the same s picks Supplier in a payment's row one and Bank in
    // its row two.
    QTest::newRow("receipt") << 3 << "r" << Party << "c" << Cash;
    QTest::newRow("payment") << 2 << "s" << Supplier << "s" << Bank;
    QTest::newRow("contra") << 10 << "s" << Bank << "c" << Cash;
    QTest::newRow("debit note") << 11 << "r" << Party << "d" << Discount;
    QTest::newRow("credit note") << 12 << "r" << Party << "i" << Interest;
}

void TestVoucherForm::refusalKeepsWhatWasTyped()
{
    QFETCH(int, type);
    QFETCH(QString, first);
    QFETCH(int, acc1);
    QFETCH(QString, second);
    QFETCH(int, acc2);
    ScriptedBoxes boxes;
    auto f = open(type);
    f->show();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    // The window opens with the focus on the first account.
    QTRY_COMPARE(QApplication::focusWidget(), f->cbo1);
    desktopKeys(f->cbo1, first);
    QCOMPARE(basDBCombo::GetBoundValue(f->cbo1), acc1);
    // Enter on the first account moves the focus to the first amount.
    desktopKey(f->cbo1, Qt::Key_Return);
    QTRY_VERIFY(f->txtAmt1->hasFocus());
    desktopKeys(f->txtAmt1, QStringLiteral("500"));
    // Clicking into the remark leaves the amount box, which copies the amount to the second box.
    clickThroughWindow(f->txtRemark);
    QTRY_VERIFY(f->txtRemark->hasFocus());
    const QString remark = QStringLiteral("Advance for May");
    desktopKeys(f->txtRemark, remark);

    // Every entry of the window, as one text.
    auto entries = [&] {
        return QStringList{QString::number(basDBCombo::GetBoundValue(f->cbo1)),
                           QString::number(basDBCombo::GetBoundValue(f->cbo2)), f->txtAmt1->text(),
                           f->txtAmt2->text(), f->lbTotal->text(), f->txtRemark->text()}
            .join(QLatin1Char('|'));
    };
    const QString typed = entries();
    // Row two is -1, and 500 was copied and totalled as 500.00.
    QCOMPARE(typed, QStringLiteral("%1|-1|500|500|500.00|").arg(acc1) + remark);
    // Saves by the button's mnemonic while row two is still empty.
    pressMnemonic(f->cmdSave);
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Select Account")});
    QTRY_COMPARE(QApplication::focusWidget(), f->cbo2);
    QCOMPARE(entries(), typed);
    QCOMPARE(countOf(QStringLiteral("Trans")), 0);

    // F4 opens row two's list.
    desktopKey(f->cbo2, Qt::Key_F4);
    QTRY_VERIFY(f->cbo2->view()->isVisible());
    // A click elsewhere closes the list without picking an item.
    clickThroughWindow(f->lbHelp);
    QTRY_VERIFY(!f->cbo2->view()->isVisible());
    QCOMPARE(entries(), typed);
    // The window is active again, as the desktop makes it once the list has gone (the test
    // platform leaves that to the window), with the focus still on the second account.
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    QTRY_COMPARE(QApplication::focusWidget(), f->cbo2);
    // Now the letter picks row two's account.
    desktopKeys(f->cbo2, second);
    QCOMPARE(basDBCombo::GetBoundValue(f->cbo2), acc2);
    boxes.clear();
    boxes.queueButton(vb::vbNo);   // no print
    pressMnemonic(f->cmdSave);
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Print Voucher")});
    // The remark typed before the refusal is the stored narration.
    QCOMPARE(text(QStringLiteral("Select Narration From Trans")), remark);
    QCOMPARE(linesOf(number(QStringLiteral("Select TransID From Trans"))).size(), 2);
    f->reject();
}

void TestVoucherForm::printQuestion()
{
    {
        // No: the save ends there.
        ScriptedBoxes boxes;
        auto f = open(2);
        fill(*f, Party, Cash, QStringLiteral("10"));
        // saveNew answers No, and the question is the only box.
        QVERIFY(saveNew(*f, boxes) > 0);
        QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Print Voucher")});
    }
    {
        // Yes: the print window is asked for this voucher (it says when it is not there yet).
        ScriptedBoxes boxes;
        QString printWindow;
        // Records the class of the dialog that opens and rejects it, so the test does not wait on
        // it.
        ThisApp::PushModalDriver([&](QDialog *d) {
            printWindow = d->objectName();
            d->reject();
        });
        auto f = open(2);
        fill(*f, Party, Cash, QStringLiteral("20"));
        boxes.queueButton(vb::vbYes);
        f->cmdSave_Click();
        // value(0) still works if a further box followed the question.
        QCOMPARE(boxes.prompts().value(0), QStringLiteral("Print Voucher"));
        // The window asked for is frmPrint_InvFormat.
        QCOMPARE(printWindow, QStringLiteral("frmPrint_InvFormat"));
        ThisApp::ClearModalDrivers();
        // The voucher was written before the print window opened: this one plus the one from the
        // first block.
        QCOMPARE(countOf(QStringLiteral("Trans")), 2);
    }
    {
        // Developer mode shows the new TransID last.
        IsDevMode = true;
        ScriptedBoxes boxes;
        auto f = open(2);
        // In developer mode the title shows the voucher's id, -1 for a new one.
        QCOMPARE(f->windowTitle(), QStringLiteral("-1"));
        fill(*f, Party, Cash, QStringLiteral("30"));
        const int id = saveNew(*f, boxes);
        // After the question comes a box with the new TransID.
        QCOMPARE(boxes.prompts(), (QStringList{QStringLiteral("Print Voucher"), QString::number(id)}));
    }
}

void TestVoucherForm::failureInTransactionLeavesNothing()
{
    // The log row, the last text of the transaction, is refused: the Trans row and the lines
    // written before it go too.
    exec({QStringLiteral("CREATE TRIGGER refuse_log BEFORE INSERT ON EDLogs BEGIN SELECT RAISE(ABORT, 'log refused'); END")});
    // From here the database refuses every insert into EDLogs through the trigger just created.
    ScriptedBoxes boxes;
    auto f = open(2);
    fill(*f, Party, Cash, QStringLiteral("1000"), Discount, QStringLiteral("50"));
    f->cmdSave_Click();
    // One failure box. The Trans row and the three lines written before the log row are all rolled
    // back.
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Can Not Save data")});
    QCOMPARE(countOf(QStringLiteral("Trans")), 0);
    QCOMPARE(countOf(QStringLiteral("TransDetails")), 0);
    QCOMPARE(countOf(QStringLiteral("EDLogs")), 0);
    // The window keeps the entries, and the default narration it made.
    QCOMPARE(basDBCombo::GetBoundValue(f->cbo3), Discount);
    // 1000 - 50 is still in the second box.
    QCOMPARE(f->txtAmt2->text(), QStringLiteral("950"));
    // The default narration made for the attempt stays in the remark box.
    QVERIFY(f->txtRemark->text().startsWith(QStringLiteral("Being Payment Made Amount Rs 1000 Dated ")));
    QVERIFY(f->cmdSave->isEnabled());

    // Once the database takes it, the same window saves.
    exec({QStringLiteral("DROP TRIGGER refuse_log")});
    boxes.clear();
    // With the trigger dropped, the same entries save with three lines.
    QVERIFY(saveNew(*f, boxes) > 0);
    QCOMPARE(countOf(QStringLiteral("TransDetails")), 3);
}

// ---- stored vouchers --------------------------------------------------------------------------

void TestVoucherForm::loadOrder_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("acc1");
    QTest::addColumn<int>("acc2");
    QTest::addColumn<int>("acc3");

    // The receipt row puts the party's credit line first, the payment row the supplier's debit
    // line.
    QTest::newRow("receipt: credit line first") << 3 << Party << Bank << Discount;
    QTest::newRow("payment: debit line first") << 2 << Supplier << Bank << Discount;
    // No Bank in row two, so the cheque strip stays hidden and the cheque number empty.
    QTest::newRow("debit note") << 11 << Supplier << Interest << Duties;
}

void TestVoucherForm::loadOrder()
{
    QFETCH(int, type);
    QFETCH(int, acc1);
    QFETCH(int, acc2);
    QFETCH(int, acc3);
    // Declared outside the block, which destroys the saving window and its answerer before the
    // reopening.
    int id = 0;
    {
        ScriptedBoxes boxes;
        auto f = open(type);
        f->txtVDate->setDate(QDate(2024, 7, 9));
        f->txtRemark->setText(QStringLiteral("Loaded"));
        fill(*f, acc1, acc2, QStringLiteral("1000"), acc3, QStringLiteral("100"));
        // The cheque number of row two reaches its line only when row two is Bank.
        f->txtChqNo[1]->setText(QStringLiteral("CH1"));
        id = saveNew(*f, boxes);
        QVERIFY(id > 0);
    }
    // The alteration fields are set by hand so the label's text is known; user 2 is the Clerk
    // added in init.
    exec({QStringLiteral("Update Trans Set LastAlteredByID=2, LastAlteredOn='2024-07-10 14:05:00' Where TransID=%1").arg(id)});
    ScriptedBoxes boxes;
    // Mode 2 edits and mode 3 views; the loaded figures must be the same in both.
    for (int mode : {2, 3}) {
        auto f = open(type, id, mode);
        QCOMPARE(f->VMode(), mode);
        QCOMPARE(basDBCombo::GetBoundValue(f->cbo1), acc1);
        QCOMPARE(basDBCombo::GetBoundValue(f->cbo2), acc2);
        QCOMPARE(basDBCombo::GetBoundValue(f->cbo3), acc3);
        // Read from the stored second line: 1000 typed, less the 100 on row three.
        QCOMPARE(f->txtAmt2->text(), QStringLiteral("900"));
        QCOMPARE(f->txtAmt3->text(), QStringLiteral("100"));
        QCOMPARE(f->txtAmt1->text(), QStringLiteral("1000.00"));   // the total, outside add mode
        QCOMPARE(f->lbTotal->text(), QStringLiteral("1000.00"));
        QCOMPARE(f->txtVDate->date(), QDate(2024, 7, 9));
        QCOMPARE(f->txtRemark->text(), QStringLiteral("Loaded"));
        QCOMPARE(f->VoucherNoTag(), 1);
        QCOMPARE(f->txtVNo->text(), ThisApp::GetVoucherTypeAbbr(type) + QStringLiteral("-0001"));
        QCOMPARE(f->lbCreateBy->text(), QStringLiteral("Admin"));
        // The user's name, then the date and time as dd-MM-yyyy hh:mm.
        QCOMPARE(f->lbLastAlter->text(), QStringLiteral("Clerk On 10-07-2024 14:05"));
        QCOMPARE(f->txtChqNo[1]->text(), acc2 == Bank ? QStringLiteral("CH1") : QString());
        QCOMPARE(!f->frBank[1]->isHidden(), acc2 == Bank);
        // Row one's line key, found by its account, is kept in a hidden label for the save.
        QCOMPARE(f->lbTDtlID1->text(),
                 text(QStringLiteral("Select TransDetailID From TransDetails Where TransID=%1 and AccountID=%2").arg(id).arg(acc1)));
        QVERIFY(f->lbTDtlID1->isHidden());
        // Save disappears only in view mode.
        QCOMPARE(f->cmdSave->isHidden(), mode == 3);
        QVERIFY(f->cmdSave->isEnabled());
    }
    QVERIFY(boxes.calls.isEmpty());
}

void TestVoucherForm::loadFailures()
{
    // A payment of 10 from Cash to Party, reopened below in different broken states.
    const int id = postPayment(day(2024, 5, 5), Party, Cash, QStringLiteral("10"));
    ScriptedBoxes boxes;
    {
        // Another type's id: no such voucher.
        auto f = open(3, id, 2);
        // The payment's id asked for as a receipt finds nothing, and Save ends hidden and
        // disabled.
        QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("No Such Voucher Exists")});
        QVERIFY(f->cmdSave->isHidden());
        QVERIFY(!f->cmdSave->isEnabled());
    }
    boxes.clear();
    {
        // A disabled account is missing from its list: its row stays empty and Save is off.
        exec({QStringLiteral("Update Accounts Set IsDisabled=-1 Where AccountID=%1").arg(Party)});
        auto f = open(2, id, 2);
        QVERIFY(boxes.calls.isEmpty());
        // The disabled Party cannot be selected, so row one is -1 while Cash still loads.
        QCOMPARE(basDBCombo::GetBoundValue(f->cbo1), -1);
        QCOMPARE(basDBCombo::GetBoundValue(f->cbo2), Cash);
        QVERIFY(!f->cmdSave->isHidden());
        QVERIFY(!f->cmdSave->isEnabled());
        // Enabled again for the blocks that follow.
        exec({QStringLiteral("Update Accounts Set IsDisabled=0 Where AccountID=%1").arg(Party)});
    }
    {
        // No lines at all.
        exec({QStringLiteral("Delete From TransDetails Where TransID=%1").arg(id)});
        auto f = open(2, id, 2);
        // A Trans row with no lines at all.
        QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Unable To Fetch Trans Details")});
        QVERIFY(!f->cmdSave->isEnabled());
    }
    boxes.clear();
    {
        // Four lines are more than the window holds: shown, but not to be changed.
        exec({QStringLiteral("INSERT INTO TransDetails (TransDetailID, TransID, AccountID, VoucherTypeID, DrCrID, DebitAmount) VALUES "
                             "(901, %1, %2, 2, 1, 5), (902, %1, %3, 2, 2, 0), (903, %1, %4, 2, 2, 0), (904, %1, %5, 2, 2, 5)")
                  .arg(id).arg(Party).arg(Cash).arg(Discount).arg(Bank)});
        // The earlier lines were deleted above, so the inserted 901 to 904 are all the lines the
        // voucher has.
        auto f = open(2, id, 2);
        QCOMPARE(basDBCombo::GetBoundValue(f->cbo1), Party);
        // More than three lines: the voucher loads for viewing, Save is off, and no box is shown.
        QVERIFY(!f->cmdSave->isEnabled());
        QVERIFY(boxes.calls.isEmpty());
    }
    {
        // Developer mode keeps Save on, but a save would leave the fourth line behind
        // unchanged: it writes nothing.
        IsDevMode = true;
        auto f = open(2, id, 2);
        // Developer mode keeps Save on for the same voucher.
        QVERIFY(f->cmdSave->isEnabled());
        f->txtAmt2->setText(QStringLiteral("5"));
        const QString before = text(QStringLiteral("Select group_concat(TransDetailID || ':' || DebitAmount || ':' || CreditAmount) From TransDetails"));
        f->cmdSave_Click();
        // The save refuses with a box, and the snapshot of all lines is unchanged.
        QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Unable To Fetch Voucher Detail")});
        QCOMPARE(text(QStringLiteral("Select group_concat(TransDetailID || ':' || DebitAmount || ':' || CreditAmount) From TransDetails")), before);
    }
}

// An edit whose voucher did not load whole: Save is off, and the save itself refuses too (as a
// press in developer mode, or any other way to it, would reach it), writing nothing.
void TestVoucherForm::saveAfterFailedLoadWritesNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("disabled first account") << "disabled";
    QTest::newRow("no lines") << "no lines";
}

void TestVoucherForm::saveAfterFailedLoadWritesNothing()
{
    QFETCH(QString, fault);
    const int id = postPayment(day(2024, 5, 5), Party, Cash, QStringLiteral("10"));
    if (fault == "disabled") {
        exec({QStringLiteral("Update Accounts Set IsDisabled=-1 Where AccountID=%1").arg(Party)});
    } else {
        exec({QStringLiteral("Delete From TransDetails Where TransID=%1").arg(id)});
    }
    // A fingerprint of the Trans rows, the lines' accounts and the EDLogs count, compared whole
    // after the attempt.
    const QString before = text(QStringLiteral("Select group_concat(TransID || '/' || Amount || '/' || LastAlteredByID) From Trans"))
                           + text(QStringLiteral("Select group_concat(TransDetailID || '/' || AccountID) From TransDetails"))
                           + text(QStringLiteral("Select Count(*) From EDLogs"));
    ScriptedBoxes boxes;
    auto f = open(2, id, 2);
    QVERIFY(!f->cmdSave->isEnabled());
    boxes.clear();
    // A full entry, so the refusal cannot come from the form's own checks.
    basDBCombo::SelectBoundItem(f->cbo1, Supplier);
    basDBCombo::SelectBoundItem(f->cbo2, Cash);
    f->txtAmt2->setText(QStringLiteral("99"));
    // Called directly, as the disabled button cannot be clicked.
    f->cmdSave_Click();
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Unable To Fetch Voucher Detail")});
    // The window stays not accepted.
    QVERIFY(f->result() != QDialog::Accepted);
    QCOMPARE(text(QStringLiteral("Select group_concat(TransID || '/' || Amount || '/' || LastAlteredByID) From Trans"))
                 + text(QStringLiteral("Select group_concat(TransDetailID || '/' || AccountID) From TransDetails"))
                 + text(QStringLiteral("Select Count(*) From EDLogs")),
             before);
}

void TestVoucherForm::editReplacesLinesInPlace()
{
    const int id = postPayment(day(2024, 5, 5), Party, Cash, QStringLiteral("1000"));
    const QString lineIds = text(QStringLiteral("Select group_concat(TransDetailID) From TransDetails Where TransID=%1").arg(id));
    const QString createdOn = text(QStringLiteral("Select '=' || CreatedOn From Trans Where TransID=%1").arg(id));
    // Tally statuses set to 1 so the edit can be seen to reset them. Key 70, on another voucher,
    // becomes the largest, so the added third line takes 70 + 3 = 73.
    exec({QStringLiteral("Update Trans Set TallyStatusID1=1, TallyStatusID2=1 Where TransID=%1").arg(id),
          // Another voucher's lines raise the largest key.
          QStringLiteral("INSERT INTO Trans (TransID, VoucherTypeID, VoucherID, VoucherNo, FinYear, VoucherDate, CreatedByID) "
                         "VALUES (50, 7, 1, 1, '24-25', '2024-05-06 00:00:00', 1)"),
          QStringLiteral("INSERT INTO TransDetails (TransDetailID, TransID, AccountID, VoucherTypeID) VALUES (70, 50, 2, 7)")});
    // The edit is made by user 2, while the creator is user 1.
    CurUserID = 2;

    ScriptedBoxes boxes;
    auto f = open(2, id, 2);
    QCOMPARE(f->VMode(), 2);
    f->txtAmt2->setText(QStringLiteral("1150"));
    basDBCombo::SelectBoundItem(f->cbo3, Discount);
    f->txtAmt3->setText(QStringLiteral("50"));
    f->txtRemark->setText(QStringLiteral("Corrected"));
    // The reason for the input box, then No for printing.
    boxes.queueText(QStringLiteral("Wrong amount's entry"));
    boxes.queueButton(vb::vbNo);
    // One second of slack for LastAlteredOn.
    const QDateTime before = vb::Now().addSecs(-1);
    f->cmdSave_Click();

    QCOMPARE(boxes.calls.size(), 2);
    QCOMPARE(boxes.calls[0].kind, vb::BoxCall::Input);
    QCOMPARE(boxes.calls[0].title, QStringLiteral("Edit/Delete Voucher"));
    QCOMPARE(boxes.calls[0].prompt, QStringLiteral("Enter Reason . \r\n"));
    QCOMPARE(boxes.calls[1].prompt, QStringLiteral("Print Voucher"));
    QCOMPARE(f->result(), int(QDialog::Accepted));   // an edit closes the window

    // Lines 1 and 2 keep their keys; line 3 takes the next key + 2.
    QCOMPARE(text(QStringLiteral("Select group_concat(TransDetailID) From TransDetails Where TransID=%1").arg(id)),
             lineIds + QStringLiteral(",73"));
    const QList<Line> posted = linesOf(id);
    // Row one is debited 1150 + 50 = 1200.
    const QList<Line> expected{{Party, 1, "1200", "0", Cash}, {Cash, 2, "0", "1150", Party}, {Discount, 2, "0", "50", Party}};
    QVERIFY2(posted == expected, qPrintable(linesText(posted)));

    const QString t = QStringLiteral("Select %1 From Trans Where TransID=") + QString::number(id);
    QCOMPARE(money(t.arg(QStringLiteral("Amount"))), Currency(1200));
    QCOMPARE(text(t.arg(QStringLiteral("Narration"))), QStringLiteral("Corrected"));
    // Both tally statuses are back to 0.
    QCOMPARE(text(t.arg(QStringLiteral("TallyStatusID1 || TallyStatusID2"))), QStringLiteral("00"));
    QCOMPARE(number(t.arg(QStringLiteral("LastAlteredByID"))), 2);
    QVERIFY(vb::FromSqlDateText(text(t.arg(QStringLiteral("'=' || LastAlteredOn"))).mid(1)) >= before);
    QCOMPARE(number(t.arg(QStringLiteral("CreatedByID"))), 1);
    // The creator and the creation time are untouched.
    QCOMPARE(text(t.arg(QStringLiteral("'=' || CreatedOn"))), createdOn);
    QCOMPARE(number(t.arg(QStringLiteral("VoucherID"))), 1);
    // The edit keeps both the voucher's id and its number.
    QCOMPARE(text(t.arg(QStringLiteral("VoucherNoString"))), QStringLiteral("PYMNT-0001"));
    // The creation log by user 1, then the edit's log, type 1, with its reason and user 2.
    QCOMPARE(text(QStringLiteral("Select group_concat(EDLogTypeID || '|' || Reason || '|' || UserID || '|' || VoucherID, ';') From EDLogs")),
             QStringLiteral("0|New Voucher Created|1|%1;1|Wrong amount's entry|2|%1").arg(id));
}

void TestVoucherForm::editWithCancelledReason()
{
    const int id = postPayment(day(2024, 5, 5), Party, Cash, QStringLiteral("1000"));
    ScriptedBoxes boxes;
    auto f = open(2, id, 2);
    f->txtAmt2->setText(QStringLiteral("900"));
    // Cancelling the reason box does not stop the save.
    boxes.queueCancel();
    boxes.queueButton(vb::vbNo);
    f->cmdSave_Click();
    QCOMPARE(f->result(), int(QDialog::Accepted));
    QCOMPARE(money(QStringLiteral("Select Amount From Trans Where TransID=%1").arg(id)), Currency(900));
    QCOMPARE(countOf(QStringLiteral("EDLogs")), 1);   // the creation's row only

    // A reason of blanks counts as none.
    auto g = open(2, id, 2);
    // A second window loads the 900 just saved.
    g->txtAmt2->setText(QStringLiteral("800"));
    boxes.clear();
    // A reason of three blanks.
    boxes.queueText(QStringLiteral("   "));
    boxes.queueButton(vb::vbNo);
    g->cmdSave_Click();
    QCOMPARE(money(QStringLiteral("Select Amount From Trans Where TransID=%1").arg(id)), Currency(800));
    // Still one log row, so neither edit was logged.
    QCOMPARE(countOf(QStringLiteral("EDLogs")), 1);
}

void TestVoucherForm::editClearsRowThree()
{
    // A payment of 1000 with 40 on Discount, giving three lines.
    const int id = postPayment(day(2024, 5, 5), Party, Cash, QStringLiteral("1000"), Discount, QStringLiteral("40"));
    QCOMPARE(number(QStringLiteral("Select Count(*) From TransDetails Where TransID=%1").arg(id)), 3);
    ScriptedBoxes boxes;
    auto f = open(2, id, 2);
    // The cross clears row three without recomputing.
    f->cmdX_Click();
    // Leaving the second box works the total out again: 960 and an empty third amount give 960.00
    // in the first box.
    f->txtAmt2_LostFocus();
    QCOMPARE(f->txtAmt1->text(), QStringLiteral("960.00"));
    boxes.queueText(QStringLiteral("No discount"));
    boxes.queueButton(vb::vbNo);
    f->cmdSave_Click();
    const QList<Line> posted = linesOf(id);
    // Row three's line is gone, and row one is now debited 960.
    const QList<Line> expected{{Party, 1, "960", "0", Cash}, {Cash, 2, "0", "960", Party}};
    QVERIFY2(posted == expected, qPrintable(linesText(posted)));
}

void TestVoucherForm::editIntoOtherYear()
{
    // 20 March 2024 falls in 23-24.
    const int id = postPayment(day(2024, 3, 20), Party, Cash, QStringLiteral("10"));
    // 24-25 already holds a PYMNT-0001.
    postPayment(day(2024, 4, 2), Party, Cash, QStringLiteral("10"));
    ScriptedBoxes boxes;
    auto f = open(2, id, 2);
    f->txtVDate->setDate(QDate(2024, 4, 5));
    f->txtVDate_LostFocus();
    QCOMPARE(f->txtVNo->text(), QStringLiteral("PYMNT-0001"));   // an edit keeps its number
    boxes.queueText(QStringLiteral("date"));
    boxes.queueButton(vb::vbNo);
    f->cmdSave_Click();
    // The voucher moves to 24-25 still as number 1, beside the one already there.
    QCOMPARE(text(QStringLiteral("Select VoucherNo || ' ' || FinYear || ' ' || VoucherDate From Trans Where TransID=%1").arg(id)),
             QStringLiteral("1 24-25 2024-04-05 00:00:00"));
}

void TestVoucherForm::editOfCancelledVoucher()
{
    // A cancelled voucher stays cancelled through an edit; its lines stay out of balances.
    const int id = postPayment(day(2024, 5, 5), Party, Cash, QStringLiteral("100"));
    // Cancelled before it is opened.
    exec({QStringLiteral("Update Trans Set CancelStatus=-1 Where TransID=%1").arg(id)});
    ScriptedBoxes boxes;
    auto f = open(2, id, 2);
    f->txtAmt2->setText(QStringLiteral("120"));
    boxes.queueText(QStringLiteral("typo"));
    boxes.queueButton(vb::vbNo);
    f->cmdSave_Click();
    // The flag stays -1 and the amount is now 120.
    QCOMPARE(text(QStringLiteral("Select CancelStatus || ' ' || Amount From Trans Where TransID=%1").arg(id)), QStringLiteral("-1 120.0"));
    // Party's balance is its opening 250; neither the 100 nor the 120 counts.
    QCOMPARE(ThisApp::GetAccountBalance(Party), Currency(250));
    // Edited in place, with no second Trans row.
    QCOMPARE(countOf(QStringLiteral("Trans")), 1);
}

void TestVoucherForm::editWithUnreadableLine_data()
{
    QTest::addColumn<QString>("change");
    // Removes row three's line. The second condition holds because the line belongs to id's
    // voucher.
    QTest::newRow("line deleted") << "Delete From TransDetails Where TransDetailID=%1 and TransID<>%2";
    // Moves row three's line over to the second payment.
    QTest::newRow("line moved to another voucher") << "Update TransDetails Set TransID=%2 Where TransDetailID=%1";
}

void TestVoucherForm::editWithUnreadableLine()
{
    QFETCH(QString, change);
    const int id = postPayment(day(2024, 5, 5), Party, Cash, QStringLiteral("100"), Discount, QStringLiteral("10"));
    const int other = postPayment(day(2024, 5, 6), Supplier, Cash, QStringLiteral("7"));
    ScriptedBoxes boxes;
    auto f = open(2, id, 2);
    // Row three's key as the window kept it when loading.
    const int line3 = f->lbTDtlID3->text().toInt();
    exec({change.arg(line3).arg(other)});
    const QString before = text(QStringLiteral("Select group_concat(TransDetailID || ':' || DebitAmount || ':' || CreditAmount) From TransDetails"));
    f->txtAmt2->setText(QStringLiteral("500"));
    f->txtRemark->setText(QStringLiteral("changed"));
    f->cmdSave_Click();
    // The save stops when that line cannot be found in this voucher.
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Unable To Fetch Record")});
    QCOMPARE(text(QStringLiteral("Select group_concat(TransDetailID || ':' || DebitAmount || ':' || CreditAmount) From TransDetails")), before);
    // The amount is still 100, and the narration still the default from creation.
    QCOMPARE(money(QStringLiteral("Select Amount From Trans Where TransID=%1").arg(id)), Currency(100));
    QVERIFY(text(QStringLiteral("Select Narration From Trans Where TransID=%1").arg(id)).startsWith(QStringLiteral("Being Payment")));
    // Two creation logs and none for the edit.
    QCOMPARE(countOf(QStringLiteral("EDLogs")), 2);
    QCOMPARE(f->result(), 0);   // still open
}

void TestVoucherForm::editOfVanishedVoucher()
{
    const int id = postPayment(day(2024, 5, 5), Party, Cash, QStringLiteral("100"));
    ScriptedBoxes boxes;
    auto f = open(2, id, 2);
    // Every voucher row is removed after loading.
    exec({QStringLiteral("Delete From EDLogs"), QStringLiteral("Delete From TransDetails"), QStringLiteral("Delete From Trans")});
    f->cmdSave_Click();
    // The save is refused, and nothing is recreated.
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Unable To Fetch Voucher Detail")});
    QCOMPARE(countOf(QStringLiteral("Trans")), 0);
    QCOMPARE(countOf(QStringLiteral("TransDetails")), 0);
}

void TestVoucherForm::lockedVoucher_data()
{
    QTest::addColumn<bool>("devMode");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("writes");

    // Normally a locked voucher opens in mode 3 and the save writes nothing.
    QTest::newRow("everyday use") << false << true << 3 << false;
    // A developer-mode administrator may edit it, in mode 2.
    QTest::newRow("developer mode, administrator") << true << true << 2 << true;
    // Developer mode alone is not enough.
    QTest::newRow("developer mode, not an administrator") << true << false << 3 << false;
}

void TestVoucherForm::lockedVoucher()
{
    QFETCH(bool, devMode);
    QFETCH(bool, admin);
    QFETCH(int, mode);
    QFETCH(bool, writes);
    const int id = postPayment(day(2024, 5, 5), Party, Cash, QStringLiteral("100"));
    // Locked before opening.
    exec({QStringLiteral("Update Trans Set IsLocked=-1 Where TransID=%1").arg(id)});
    IsDevMode = devMode;
    CurUserIsAdmin = admin;
    ScriptedBoxes boxes;
    auto f = open(2, id, 2);
    QCOMPARE(f->VMode(), mode);
    QCOMPARE(basDBCombo::GetBoundValue(f->cbo1), Party);   // the data is shown either way
    // Though the voucher may not change, Save stays visible and enabled because mode 2 was asked
    // for.
    QVERIFY(!f->cmdSave->isHidden());
    QVERIFY(f->cmdSave->isEnabled());
    // Developer mode shows the TransID as the window title.
    if (devMode) { QCOMPARE(f->windowTitle(), QString::number(id)); }
    f->txtAmt2->setText(QStringLiteral("150"));
    boxes.queueText(QStringLiteral("unlocked change"));
    boxes.queueButton(vb::vbNo);
    f->cmdSave_Click();
    QCOMPARE(money(QStringLiteral("Select Amount From Trans Where TransID=%1").arg(id)), writes ? Currency(150) : Currency(100));
    // The lock survives the edit.
    QCOMPARE(number(QStringLiteral("Select IsLocked From Trans Where TransID=%1").arg(id)), -1);
    if (!writes) {
        // A refused save asks nothing and leaves the window open.
        QVERIFY(boxes.calls.isEmpty());
        QCOMPARE(f->result(), 0);
    }
}

void TestVoucherForm::saveDisabledWhileSaving()
{
    const int id = postPayment(day(2024, 5, 5), Party, Cash, QStringLiteral("100"));
    auto f = open(2, id, 2);
    f->txtAmt2->setText(QStringLiteral("175"));
    // Filled from inside the answerer. They start at the values the checks must not see.
    bool saveEnabled = true, closeEnabled = true, saving = false;
    int boxesShown = 0;
    // The answerer runs while the save is waiting on its boxes, so it sees the window in the
    // middle of the save.
    vb::SetBoxAnswerer([&](const vb::BoxCall &call) {
        ++boxesShown;
        vb::BoxAnswer a;
        if (call.kind == vb::BoxCall::Input) {
            // The reason box of the edit: the save is running.
            saveEnabled = f->cmdSave->isEnabled();
            closeEnabled = f->cmdClose->isEnabled();
            saving = f->IsSaving();
            f->cmdSave->click();      // a disabled button does nothing
            f->cmdSave_Click();       // and the save does not start twice
            a.text = QStringLiteral("first");
        } else {
            a.button = vb::vbNo;
        }
        return a;
    });
    f->cmdSave_Click();
    // Removed while f and the flags still exist, since the lambda holds them by reference.
    vb::SetBoxAnswerer({});
    QVERIFY(!saveEnabled);
    QVERIFY(!closeEnabled);
    QVERIFY(saving);
    QCOMPARE(boxesShown, 2);   // one reason, one print question
    // The creation log and one edit log: the nested save attempts logged nothing.
    QCOMPARE(countOf(QStringLiteral("EDLogs")), 2);
    // 175 was saved once.
    QCOMPARE(money(QStringLiteral("Select Amount From Trans Where TransID=%1").arg(id)), Currency(175));
    // The saving state ends with the save.
    QVERIFY(!f->IsSaving());

    // In add mode the buttons come back for the next voucher.
    ScriptedBoxes boxes;
    // A new voucher this time.
    auto g = open(2);
    fill(*g, Party, Cash, QStringLiteral("5"));
    QVERIFY(saveNew(*g, boxes) > 0);
    QVERIFY(g->cmdSave->isEnabled());
    QVERIFY(g->cmdClose->isEnabled());
    // Row three's cross is enabled again too.
    QVERIFY(g->cmdX->isEnabled());
}

// ---- keys and opener --------------------------------------------------------------------------

void TestVoucherForm::quickSearch()
{
    auto f = open(2);
    f->show();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    QString listSql;
    // Answers the search popup F7 opens, keeping its query to compare.
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *w = qobject_cast<frmPopup_New *>(d);
        QVERIFY(w);
        listSql = w->ListSQL();
        // The popup's name filter takes "state", which matches Bank's name from init.
        QTest::keyClicks(w->txtName, QStringLiteral("state"));
        QTest::keyClick(w->txtName, Qt::Key_Return);
        // Enter may already have closed the popup, so it is rejected only while still visible.
        if (w->isVisible()) { w->reject(); }
    });
    f->cbo2->setFocus();
    QTRY_VERIFY(f->cbo2->hasFocus());
    QTest::keyClick(f->cbo2, Qt::Key_F7);
    // The popup lists the same query row two is filled from.
    QCOMPARE(listSql, f->AccountListText(2));
    QCOMPARE(basDBCombo::GetBoundValue(f->cbo2), Bank);
    // Bank picked through the search shows its strip, as a direct choice does.
    QVERIFY(!f->frBank[1]->isHidden());

    // A cancelled pick leaves the combo as it was.
    ThisApp::PushModalDriver([](QDialog *d) { d->reject(); });
    QTest::keyClick(f->cbo2, Qt::Key_F7);
    QCOMPARE(basDBCombo::GetBoundValue(f->cbo2), Bank);
    f->reject();
}

void TestVoucherForm::newLedgerFromCombo()
{
    ScriptedBoxes boxes;
    auto f = open(2);
    f->show();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    f->cbo1->setFocus();
    QTRY_VERIFY(f->cbo1->hasFocus());

    // Ctrl+A: a new ledger in a group the row offers is selected at once.
    ThisApp::PushModalDriver([](QDialog *d) {
        auto *w = qobject_cast<frmAddEdit_Accounts *>(d);
        QVERIFY(w);
        // Mode 1: a new account.
        QCOMPARE(w->ThisDataMode(), 1);
        w->txtAccName->setText(QStringLiteral("Staff Advance"));
        // Group 30 is among the groups a payment's row one offers.
        basQeGlobal::SelectComboByItemData(w->cboAccGroup, 30);
        w->cmdSave->click();
    });
    QTest::keyClick(f->cbo1, Qt::Key_A, Qt::ControlModifier);
    const int added = number(QStringLiteral("Select AccountID From Accounts Where AccountName='Staff Advance'"));
    QVERIFY(added > 0);
    // Selected in row one at once.
    QCOMPARE(basDBCombo::GetBoundValue(f->cbo1), added);

    // Ctrl+E: the shown ledger opens for editing and the combo shows the new name.
    ThisApp::PushModalDriver([added](QDialog *d) {
        auto *w = qobject_cast<frmAddEdit_Accounts *>(d);
        QVERIFY(w);
        // Opened on the selected account, in mode 2.
        QCOMPARE(w->ThisDataID(), added);
        QCOMPARE(w->ThisDataMode(), 2);
        w->txtAccName->setText(QStringLiteral("Staff Advances"));
        w->cmdSave->click();
    });
    QTest::keyClick(f->cbo1, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(basDBCombo::GetBoundValue(f->cbo1), added);
    // The list is refreshed with the new name.
    QCOMPARE(f->cbo1->currentText(), QStringLiteral("Staff Advances"));

    // A ledger outside the row's groups is not in the list; a cancelled form changes nothing.
    ThisApp::PushModalDriver([](QDialog *d) {
        auto *w = qobject_cast<frmAddEdit_Accounts *>(d);
        w->txtAccName->setText(QStringLiteral("Rent"));
        // Group 5 is not among row one's groups, so the new account is not offered and row one
        // stays empty.
        basQeGlobal::SelectComboByItemData(w->cboAccGroup, 5);
        w->cmdSave->click();
    });
    QTest::keyClick(f->cbo1, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(basDBCombo::GetBoundValue(f->cbo1), -1);
    basDBCombo::SelectBoundItem(f->cbo1, Party);
    // A cancelled edit form leaves Party selected.
    ThisApp::PushModalDriver([](QDialog *d) { d->reject(); });
    QTest::keyClick(f->cbo1, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(basDBCombo::GetBoundValue(f->cbo1), Party);
    f->reject();
}

void TestVoucherForm::opener()
{
    const int id = postPayment(day(2024, 5, 5), Party, Cash, QStringLiteral("100"));
    ScriptedBoxes boxes;
    QStringList seen;
    // Records each dialog's class with the type, id, mode, extra ids and number it opened with,
    // then closes it.
    auto record = [&seen](QDialog *d) {
        QString s = d->objectName();
        if (auto *v = qobject_cast<frmAddEdit_Voucher *>(d)) {
            s += QStringLiteral(" %1 %2 %3 %4 %5 %6").arg(v->VTypeID()).arg(v->VID()).arg(v->VMode()).arg(v->PDCID())
                     .arg(v->MobAppMemoID()).arg(v->txtVNo->text());
            // Whatever this opening types is gone in the next.
            v->txtRemark->setText(QStringLiteral("typed"));
        } else if (auto *j = qobject_cast<frmAddEdit_MultiV *>(d)) {
            s += QStringLiteral(" %1 %2 %3 %4").arg(j->VTypeID()).arg(j->VID()).arg(j->DataMode()).arg(j->txtVNo->text());
        }
        seen << s;
        d->reject();
    };
    ThisApp::PushModalDriver(record);
    // A new debit note goes to frmAddEdit_Voucher as DNote-0001.
    ThisApp::OpenVoucherForm(11, -1, 1);
    ThisApp::PushModalDriver(record);
    // The payment's id, opened in mode 3.
    ThisApp::OpenVoucherForm(2, id, 3);
    ThisApp::PushModalDriver(record);
    // Type 1 opens frmAddEdit_MultiV, numbered JRNL-0001.
    ThisApp::OpenVoucherForm(1, -1, 1);
    bool fresh = false;
    // Checks that the remark typed during the first debit-note opening is gone in this one.
    ThisApp::PushModalDriver([&fresh](QDialog *d) {
        auto *v = qobject_cast<frmAddEdit_Voucher *>(d);
        fresh = v && v->txtRemark->text().isEmpty();
        d->reject();
    });
    ThisApp::OpenVoucherForm(11, -1, 1);
    // PDCID and MobAppMemoID come back as -1 in both single-voucher openings.
    QCOMPARE(seen, (QStringList{QStringLiteral("frmAddEdit_Voucher 11 -1 1 -1 -1 DNote-0001"),
                                QStringLiteral("frmAddEdit_Voucher 2 %1 3 -1 -1 PYMNT-0001").arg(id),
                                QStringLiteral("frmAddEdit_MultiV 1 -1 1 JRNL-0001")}));
    QVERIFY(fresh);
    // No opening showed a box.
    QVERIFY(boxes.calls.isEmpty());
}

QTEST_MAIN(TestVoucherForm)
#include "tst_voucherform.moc"
