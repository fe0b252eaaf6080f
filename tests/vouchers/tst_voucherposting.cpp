// The single-voucher window's save: the lines each type posts to Trans, TransDetails and EDLogs
// in one transaction, the cheque strip, numbering, the checks and their refusals, the print
// question, and a failure inside the transaction that leaves nothing.
#include "vouchers/frmAddEdit_Voucher.h"

#include "TestSupport.h"
#include "TextBoxActs.h"
#include "VoucherFormFixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace vouchertest;

// Tests the single-voucher window's save against the database. Each test opens a window with
// open(type) and fills accounts and amounts, mostly with fill. It then saves through saveNew,
// cmdSave_Click or the Alt+S mnemonic, while ScriptedBoxes answers and records the message boxes.
// Trans, TransDetails and EDLogs are read back with number, text, money and linesOf. Data rows
// drive the posted lines, the check order and the refusal tests. A refused save, or one whose
// transaction fails, must leave all three tables empty, and the window must keep its entries.
class TestVoucherPosting : public VoucherFormFixture {
    Q_OBJECT
private slots:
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
};

void TestVoucherPosting::postings_data()
{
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

    // The default narration built for a 1000 payment dated 15 June 2024. It is expected when the
    // row gives no remark.
    const QString paid = QStringLiteral("Being Payment Made Amount Rs 1000 Dated 15/06/2024");
    // Each Line is: the account, 1 for a debit line or 2 for a credit line, the debit, the credit,
    // and the account set against it. A third line is set against the first account.
    QTest::newRow("payment from cash")
        << 2 << Party << Cash << "1000" << -1 << QString() << QString()
        << QList<Line>{{Party, 1, "1000", "0", Cash}, {Cash, 2, "0", "1000", Party}} << Party << "1000" << "PYMNT-0001" << paid;
    // The discount comes off the cash line (1000 - 50 = 950), while the party is still debited the
    // full 1000.
    QTest::newRow("payment with discount")
        << 2 << Party << Cash << "1000" << Discount << "50" << QString()
        << QList<Line>{{Party, 1, "1000", "0", Cash}, {Cash, 2, "0", "950", Party}, {Discount, 2, "0", "50", Party}}
        << Party << "1000" << "PYMNT-0001" << paid;
    // A null narration makes the check expect the trimmed remark, here an empty text.
    QTest::newRow("payment, remark of blanks kept")
        << 2 << Supplier << Bank << "20.25" << -1 << QString() << "   "
        << QList<Line>{{Supplier, 1, "20.25", "0", Bank}, {Bank, 2, "0", "20.25", Supplier}} << Supplier << "20.25"
        << "PYMNT-0001" << QString();
    // A receipt swaps the sides. The party is credited 1000 and the bank debited 1000 - 25.5 =
    // 974.5, with the discount as the remaining debit.
    QTest::newRow("receipt with discount")
        << 3 << Party << Bank << "1000" << Discount << "25.5" << "Bill 7 o'clock"
        << QList<Line>{{Party, 2, "0", "1000", Bank}, {Bank, 1, "974.5", "0", Party}, {Discount, 1, "25.5", "0", Party}}
        << Party << "1000" << "RCPT-0001" << "Bill 7 o'clock";
    QTest::newRow("contra")
        << 10 << Bank << Cash << "500" << -1 << QString() << "Cash deposited"
        << QList<Line>{{Bank, 1, "500", "0", Cash}, {Cash, 2, "0", "500", Bank}} << Bank << "500" << "CNTRA-0001"
        << "Cash deposited";
    // A 118 debit note with 18 of duties leaves 100 on Interest.
    QTest::newRow("debit note")
        << 11 << Supplier << Interest << "118" << Duties << "18" << "Rate difference"
        << QList<Line>{{Supplier, 1, "118", "0", Interest}, {Interest, 2, "0", "100", Supplier}, {Duties, 2, "0", "18", Supplier}}
        << Supplier << "118" << "DNote-0001" << "Rate difference";
    // Here FirstTrans_AccountID is the second account, Party, not Discount.
    QTest::newRow("credit note lists the second account")
        << 12 << Discount << Party << "40" << -1 << QString() << "Short supply"
        << QList<Line>{{Discount, 1, "40", "0", Party}, {Party, 2, "0", "40", Discount}} << Party << "40" << "CNote-0001"
        << "Short supply";
}

void TestVoucherPosting::postings()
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
    // Called as leaving the date picker would be, so the number is drawn for that date's year.
    f->txtVDate_LostFocus();
    f->txtRemark->setText(remark);
    fill(*f, acc1, acc2, amt1, acc3, amt3.isEmpty() ? QString() : amt3);
    // One second back, so a CreatedOn stored to the second still compares as not earlier.
    const QDateTime before = vb::Now().addSecs(-1);
    const int id = saveNew(*f, boxes);
    QCOMPARE(id, 41);
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Print Voucher")});
    // Masking the style with 7 keeps only the button set, which must be Yes/No.
    QCOMPARE(boxes.calls[0].style & 0x7, int(vb::vbYesNo));

    const QList<Line> posted = linesOf(id);
    QVERIFY2(posted == lines, qPrintable(linesText(posted)));
    // Debits less credits over the voucher's lines must be zero.
    QCOMPARE(money(QStringLiteral("Select Sum(DebitAmount) - Sum(CreditAmount) From TransDetails Where TransID=%1").arg(id)), Currency());
    QCOMPARE(text(QStringLiteral("Select group_concat(TransDetailID) From TransDetails Where TransID=%1").arg(id)),
             lines.size() == 3 ? QStringLiteral("58,59,60") : QStringLiteral("58,59"));
    // Every line carries the voucher, the company and no settlement or reconciliation.
    QCOMPARE(number(QStringLiteral("Select Count(*) From TransDetails Where TransID=%1 and VoucherID=1 and VoucherTypeID=%2 "
                                   "and CompanyID=1 and AmtAdjusted=0 and HideTransaction=0 and TDSPerc=0 and ReconcByID=0 "
                                   "and ReconcDate='1900-01-01 00:00:00' and Remarks=''").arg(id).arg(type)),
             int(lines.size()));

    // %1 is filled with a column or expression per check.
    const QString t = QStringLiteral("Select %1 From Trans Where TransID=") + QString::number(id);
    QCOMPARE(number(t.arg(QStringLiteral("VoucherTypeID"))), type);
    QCOMPARE(number(t.arg(QStringLiteral("VoucherID"))), 1);
    QCOMPARE(number(t.arg(QStringLiteral("VoucherNo"))), 1);
    QCOMPARE(text(t.arg(QStringLiteral("VoucherNoString"))), numberText);
    QCOMPARE(text(t.arg(QStringLiteral("FinYear"))), QStringLiteral("24-25"));
    // The '=' prefix makes SQLite return the stored date as text, so it is compared as written.
    QCOMPARE(text(t.arg(QStringLiteral("'=' || VoucherDate"))), QStringLiteral("=2024-06-15 00:00:00"));
    QCOMPARE(money(t.arg(QStringLiteral("Amount"))).toPlainText(), amount);
    QCOMPARE(number(t.arg(QStringLiteral("FirstTrans_AccountID"))), firstAccount);
    QCOMPARE(text(t.arg(QStringLiteral("Narration"))), narration.isNull() ? remark.trimmed() : narration);
    // The flags joined in order: IsMulti 0, CompanyID 1, then four zeros.
    QCOMPARE(text(t.arg(QStringLiteral("IsMulti || CompanyID || TallyStatusID1 || TallyStatusID2 || CancelStatus || IsLocked"))),
             QStringLiteral("010000"));
    // A new voucher carries no alteration: -1 and 1900-01-01.
    QCOMPARE(number(t.arg(QStringLiteral("LastAlteredByID"))), -1);
    QCOMPARE(text(t.arg(QStringLiteral("'=' || LastAlteredOn"))), QStringLiteral("=1900-01-01 00:00:00"));
    QCOMPARE(number(t.arg(QStringLiteral("CreatedByID"))), 1);
    QVERIFY(vb::FromSqlDateText(text(t.arg(QStringLiteral("'=' || CreatedOn"))).mid(1)) >= before);

    // Exactly one log row, of type 0, naming the new TransID as its VoucherID.
    QCOMPARE(text(QStringLiteral("Select VoucherTypeID || '|' || VoucherID || '|' || EDLogTypeID || '|' || Reason || '|' || UserID From EDLogs")),
             QStringLiteral("%1|%2|0|New Voucher Created|1").arg(type).arg(id));

    // The window stays open, cleared, with the next number.
    QCOMPARE(f->txtVNo->text(), numberText.left(numberText.indexOf('-')) + QStringLiteral("-0002"));
    QCOMPARE(basDBCombo::GetBoundValue(f->cbo1), -1);
    QVERIFY(f->txtAmt2->text().isEmpty());
    QVERIFY(f->txtRemark->text().isEmpty());
    // Clearing keeps the chosen date.
    QCOMPARE(f->txtVDate->date(), QDate(2024, 6, 15));
    QVERIFY(f->cmdSave->isEnabled());
    QVERIFY(f->cmdClose->isEnabled());
}

void TestVoucherPosting::chequeStrip()
{
    ScriptedBoxes boxes;
    auto f = open(3);
    f->txtVDate->setDate(QDate(2024, 6, 15));
    fill(*f, Party, Bank, QStringLiteral("500"));
    // The number is trimmed with its quote kept (" 00'12 " to "00'12"). The tab is dropped from
    // the bank name ("HDFCBank").
    f->txtChqNo[1]->setText(QStringLiteral(" 00'12 "));
    f->txtChqDt[1]->setDate(QDate(2024, 6, 10));
    f->txtBankName[1]->setText(QStringLiteral("HDFC\tBank"));
    // Typed into the party's hidden strip: never stored.
    f->txtChqNo[0]->setText(QStringLiteral("999"));
    const int id = saveNew(*f, boxes);
    QVERIFY(id > 0);
    QCOMPARE(text(QStringLiteral("Select ChqNo || '|' || BankName || '|' || ChqDate From TransDetails Where TransID=%1 and AccountID=%2").arg(id).arg(Bank)),
             QStringLiteral("00'12|HDFCBank|2024-06-10 00:00:00"));
    // The party line stores an empty number and bank name, with today's date as the cheque date.
    QCOMPARE(text(QStringLiteral("Select ChqNo || '|' || BankName || '|' || ChqDate From TransDetails Where TransID=%1 and AccountID=%2").arg(id).arg(Party)),
             QStringLiteral("||") + vb::SqlDateText(vb::Today()));
}

void TestVoucherPosting::thirdAccountWithoutAmount()
{
    ScriptedBoxes boxes;
    auto f = open(2);
    // Discount given with no amount still posts a third line of 0 and 0.
    fill(*f, Party, Cash, QStringLiteral("300"), Discount);
    const int id = saveNew(*f, boxes);
    QVERIFY(id > 0);
    const QList<Line> posted = linesOf(id);
    const QList<Line> expected{{Party, 1, "300", "0", Cash}, {Cash, 2, "0", "300", Party}, {Discount, 2, "0", "0", Party}};
    QVERIFY2(posted == expected, qPrintable(linesText(posted)));
}

void TestVoucherPosting::numbering()
{
    // Numbers count per type within the financial year (1 April to 31 March); the voucher id
    // continues over the years.
    const int a = postPayment(day(2024, 3, 31), Party, Cash, QStringLiteral("10"));
    const int b = postPayment(day(2024, 3, 31), Party, Cash, QStringLiteral("20"));
    const int c = postPayment(day(2024, 4, 1), Party, Cash, QStringLiteral("30"));
    ScriptedBoxes boxes;
    auto r = open(3);
    // Numbers count per type, so this receipt is RCPT-0001 in 23-24 beside two payments.
    r->txtVDate->setDate(QDate(2024, 3, 31));
    r->txtVDate_LostFocus();
    QCOMPARE(r->txtVNo->text(), QStringLiteral("RCPT-0001"));
    fill(*r, Party, Cash, QStringLiteral("5"));
    const int d = saveNew(*r, boxes);

    const QString q = QStringLiteral("Select VoucherNoString || ' ' || FinYear || ' ' || VoucherID From Trans Where TransID=%1");
    QCOMPARE(text(q.arg(a)), QStringLiteral("PYMNT-0001 23-24 1"));
    QCOMPARE(text(q.arg(b)), QStringLiteral("PYMNT-0002 23-24 2"));
    QCOMPARE(text(q.arg(c)), QStringLiteral("PYMNT-0001 24-25 3"));
    QCOMPARE(text(q.arg(d)), QStringLiteral("RCPT-0001 23-24 1"));

    // Leaving the date picker draws that year's number.
    auto f = open(2);
    // 1 April 2023 is in 23-24, which holds two payments, so it shows 0003. 31 March 2025 is in
    // 24-25, which holds one, so it shows 0002.
    f->txtVDate->setDate(QDate(2023, 4, 1));
    f->txtVDate_LostFocus();
    QCOMPARE(f->txtVNo->text(), QStringLiteral("PYMNT-0003"));
    f->txtVDate->setDate(QDate(2025, 3, 31));
    f->txtVDate_LostFocus();
    QCOMPARE(f->txtVNo->text(), QStringLiteral("PYMNT-0002"));

    // A cancelled last number is given again.
    exec({QStringLiteral("Update Trans Set CancelStatus=-1 Where TransID=%1").arg(b)});
    // With b (0002) cancelled, the next 23-24 payment takes 0002 again, but its VoucherID is 4.
    const int e = postPayment(day(2024, 3, 1), Party, Cash, QStringLiteral("40"), -1, QString(), &boxes);
    QCOMPARE(text(q.arg(e)), QStringLiteral("PYMNT-0002 23-24 4"));
}

void TestVoucherPosting::numberTakenAtSave()
{
    ScriptedBoxes boxes;
    auto f = open(2);
    QCOMPARE(f->txtVNo->text(), QStringLiteral("PYMNT-0001"));
    fill(*f, Party, Cash, QStringLiteral("10"));
    // Saved after the window showed 0001, so the save must take 0002.
    postPayment(vb::Today(), Supplier, Cash, QStringLiteral("5"), -1, QString(), &boxes);   // someone else was quicker
    const int id = saveNew(*f, boxes);
    QCOMPARE(text(QStringLiteral("Select VoucherNoString From Trans Where TransID=%1").arg(id)), QStringLiteral("PYMNT-0002"));
    QCOMPARE(number(QStringLiteral("Select VoucherNo From Trans Where TransID=%1").arg(id)), 2);
}

void TestVoucherPosting::checks_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("acc1");
    QTest::addColumn<int>("acc2");
    QTest::addColumn<QString>("amt1");
    QTest::addColumn<int>("acc3");
    QTest::addColumn<QString>("amt3");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    // Row names start with the check's place in order. Rows failing several checks show which one
    // is reported and where the focus goes.
    QTest::newRow("1 no first account, nothing else either") << 2 << -1 << -1 << "" << -1 << "" << "Select Account" << "cbo1";
    QTest::newRow("1 no first account") << 2 << -1 << Cash << "100" << -1 << "" << "Select Account" << "cbo1";
    QTest::newRow("2 no second account, no amount") << 2 << Party << -1 << "" << -1 << "" << "Select Account" << "cbo2";
    QTest::newRow("3 third amount without account") << 2 << Party << Cash << "100" << -1 << "10" << "Select Account" << "cbo3";
    QTest::newRow("3 before the amount check") << 2 << Party << Cash << "" << -1 << "10" << "Select Account" << "cbo3";
    QTest::newRow("4 no amount") << 2 << Party << Cash << "" << -1 << "" << "Enter Amount (>0)" << "txtAmt2";
    // 100 less a third amount of 100 leaves a second amount of 0, so the amount check refuses it.
    QTest::newRow("4 third amount eats the whole") << 2 << Party << Cash << "100" << Discount << "100" << "Enter Amount (>0)" << "txtAmt2";
    // Two equal accounts with amount 0: the amount check comes before the duplicate check.
    QTest::newRow("4 before the duplicate check") << 12 << Party << Party << "0" << -1 << "" << "Enter Amount (>0)" << "txtAmt2";
    QTest::newRow("5 first equals second") << 12 << Party << Party << "100" << -1 << "" << "Invalid /Duplicate Account Selected" << "cbo2";
    QTest::newRow("6 third equals first") << 12 << Party << Cash << "100" << Party << "5" << "Invalid /Duplicate Account Selected" << "cbo3";
    QTest::newRow("6 third equals second") << 12 << Party << Cash << "100" << Cash << "" << "Invalid /Duplicate Account Selected" << "cbo3";
}

void TestVoucherPosting::checks()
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
    f->show();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    fill(*f, acc1, acc2, amt1, acc3, amt3.isEmpty() ? QString() : amt3);
    // The focus is moved to the remark, so the focus check proves the refusal set it.
    f->txtRemark->setFocus();
    f->cmdSave_Click();
    QCOMPARE(boxes.prompts(), QStringList{message});
    // A refusal is a plain OK box.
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
void TestVoucherPosting::refusalKeepsWhatWasTyped_data()
{
    QTest::addColumn<int>("type");
    // Typing the letter into the combo selects the account.
    QTest::addColumn<QString>("first");     // the letter that picks the first account
    QTest::addColumn<int>("acc1");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("acc2");
    QTest::newRow("receipt") << 3 << "r" << Party << "c" << Cash;
    QTest::newRow("payment") << 2 << "s" << Supplier << "s" << Bank;
    QTest::newRow("contra") << 10 << "s" << Bank << "c" << Cash;
    QTest::newRow("debit note") << 11 << "r" << Party << "d" << Discount;
    QTest::newRow("credit note") << 12 << "r" << Party << "i" << Interest;
}

void TestVoucherPosting::refusalKeepsWhatWasTyped()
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
    // Return on the first account moves the focus to the first amount.
    desktopKey(f->cbo1, Qt::Key_Return);
    QTRY_VERIFY(f->txtAmt1->hasFocus());
    desktopKeys(f->txtAmt1, QStringLiteral("500"));
    // The amount is left by a click, as on a desktop.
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
    // The second account is -1, the second amount copies the first (500), and the total shows
    // 500.00.
    QCOMPARE(typed, QStringLiteral("%1|-1|500|500|500.00|").arg(acc1) + remark);
    pressMnemonic(f->cmdSave);
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Select Account")});
    QTRY_COMPARE(QApplication::focusWidget(), f->cbo2);
    QCOMPARE(entries(), typed);
    QCOMPARE(countOf(QStringLiteral("Trans")), 0);

    // F4 opens the list, and a click on the help label closes it.
    desktopKey(f->cbo2, Qt::Key_F4);
    QTRY_VERIFY(f->cbo2->view()->isVisible());
    clickThroughWindow(f->lbHelp);
    QTRY_VERIFY(!f->cbo2->view()->isVisible());
    QCOMPARE(entries(), typed);
    // The window is active again, as the desktop makes it once the list has gone (the test
    // platform leaves that to the window), with the focus still on the second account.
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    QTRY_COMPARE(QApplication::focusWidget(), f->cbo2);
    desktopKeys(f->cbo2, second);
    QCOMPARE(basDBCombo::GetBoundValue(f->cbo2), acc2);
    boxes.clear();
    // Answers the print question with No.
    boxes.queueButton(vb::vbNo);   // no print
    pressMnemonic(f->cmdSave);
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Print Voucher")});
    // The remark is stored as typed as the narration.
    QCOMPARE(text(QStringLiteral("Select Narration From Trans")), remark);
    QCOMPARE(linesOf(number(QStringLiteral("Select TransID From Trans"))).size(), 2);
    f->reject();
}

void TestVoucherPosting::printQuestion()
{
    {
        // No: the save ends there.
        ScriptedBoxes boxes;
        auto f = open(2);
        fill(*f, Party, Cash, QStringLiteral("10"));
        QVERIFY(saveNew(*f, boxes) > 0);
        QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Print Voucher")});
    }
    {
        // Yes: the print window is asked for this voucher (it says when it is not there yet).
        ScriptedBoxes boxes;
        QString printWindow;
        // Records which dialog the Yes answer opens, then rejects it.
        ThisApp::PushModalDriver([&](QDialog *d) {
            printWindow = d->objectName();
            d->reject();
        });
        auto f = open(2);
        fill(*f, Party, Cash, QStringLiteral("20"));
        boxes.queueButton(vb::vbYes);
        f->cmdSave_Click();
        QCOMPARE(boxes.prompts().value(0), QStringLiteral("Print Voucher"));
        QCOMPARE(printWindow, QStringLiteral("frmPrint_InvFormat"));
        // Drops any driver still pushed before the remaining checks.
        ThisApp::ClearModalDrivers();
        // Two vouchers, since the first block's save stays in the database.
        QCOMPARE(countOf(QStringLiteral("Trans")), 2);
    }
    {
        // Developer mode shows the new TransID last.
        IsDevMode = true;
        ScriptedBoxes boxes;
        auto f = open(2);
        QCOMPARE(f->windowTitle(), QStringLiteral("-1"));
        fill(*f, Party, Cash, QStringLiteral("30"));
        const int id = saveNew(*f, boxes);
        QCOMPARE(boxes.prompts(), (QStringList{QStringLiteral("Print Voucher"), QString::number(id)}));
    }
}

void TestVoucherPosting::failureInTransactionLeavesNothing()
{
    // The log row, the last text of the transaction, is refused: the Trans row and the lines
    // written before it go too.
    exec({QStringLiteral("CREATE TRIGGER refuse_log BEFORE INSERT ON EDLogs BEGIN SELECT RAISE(ABORT, 'log refused'); END")});
    ScriptedBoxes boxes;
    auto f = open(2);
    fill(*f, Party, Cash, QStringLiteral("1000"), Discount, QStringLiteral("50"));
    f->cmdSave_Click();
    // The failure is reported as "Can Not Save data".
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Can Not Save data")});
    QCOMPARE(countOf(QStringLiteral("Trans")), 0);
    QCOMPARE(countOf(QStringLiteral("TransDetails")), 0);
    QCOMPARE(countOf(QStringLiteral("EDLogs")), 0);
    // The window keeps the entries, and the default narration it made.
    QCOMPARE(basDBCombo::GetBoundValue(f->cbo3), Discount);
    QCOMPARE(f->txtAmt2->text(), QStringLiteral("950"));
    // The default narration filled in before the failed write stays in the remark.
    QVERIFY(f->txtRemark->text().startsWith(QStringLiteral("Being Payment Made Amount Rs 1000 Dated ")));
    QVERIFY(f->cmdSave->isEnabled());

    // Once the database takes it, the same window saves.
    exec({QStringLiteral("DROP TRIGGER refuse_log")});
    boxes.clear();
    QVERIFY(saveNew(*f, boxes) > 0);
    QCOMPARE(countOf(QStringLiteral("TransDetails")), 3);
}

QTEST_MAIN(TestVoucherPosting)
#include "tst_voucherposting.moc"
#include "moc_VoucherFormFixture.cpp"
