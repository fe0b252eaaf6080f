// The single-voucher window (payments, receipts, contras, debit and credit notes) as it opens
// and is filled in: the set-up per type, the bank strip, amounts and the total, the keys that
// leave an amount, refused and overlong figures, balances and the cross button.
#include "vouchers/frmAddEdit_Voucher.h"

#include "TestSupport.h"
#include "TextBoxActs.h"
#include "VoucherFormFixture.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace vouchertest;

class TestVoucherOpening : public VoucherFormFixture {
    Q_OBJECT
private slots:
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
};

void TestVoucherOpening::newVoucherOpens_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("sides");
    QTest::addColumn<QString>("firstList");
    QTest::addColumn<QList<int>>("firstRowAccounts");
    QTest::addColumn<bool>("rowThree");

    QTest::newRow("payment") << 2 << "Payment ." << "PYMNT-0001"
                             << QStringList{"Pay To", "Pay From", "Discount/Etc (Cr)"}
                             << QStringList{"Debit", "Credit", "Credit"}
                             << "Select AccountID,AccountName From Accounts Where (IsDisabled = 0) and  BaseGroupID  in (27,26,2,30,32) Order By AccountName"
                             << QList<int>{Party, Supplier} << true;
    QTest::newRow("receipt") << 3 << "Receipt ." << "RCPT-0001"
                             << QStringList{"Receive From", "Receive At", "Discount/Etc (Dr)"}
                             << QStringList{"Credit", "Debit", "Debit"}
                             << "Select AccountID,AccountName From Accounts Where (IsDisabled = 0) and  BaseGroupID  in (27,26,2,32) Order By AccountName"
                             << QList<int>{Party, Supplier} << true;
    QTest::newRow("contra") << 10 << "Contra ." << "CNTRA-0001" << QStringList{"Dr", "Cr", ""}
                            << QStringList{"Debit", "Credit", ""}
                            << "Select AccountID,AccountName From Accounts Where (IsDisabled = 0) and  BaseGroupID  in (18,16,17) Order By AccountName"
                            << QList<int>{BankOD, Cash, Bank} << false;
    QTest::newRow("debit note") << 11 << "Debit Note ." << "DNote-0001" << QStringList{"Dr", "Cr", "Cr"}
                                << QStringList{"Debit", "Credit", "Credit"}
                                << "Select AccountID,AccountName From Accounts Where (IsDisabled = 0) and (BaseGroupID in (26,27)) Order By AccountName"
                                << QList<int>{Party, Supplier} << true;
    QTest::newRow("credit note") << 12 << "Credit Note ." << "CNote-0001" << QStringList{"Dr", "Cr", "Cr"}
                                 << QStringList{"Debit", "Credit", "Credit"}
                                 << "Select AccountID,AccountName From Accounts Where (IsDisabled = 0) Order By AccountName"
                                 << QList<int>{OldParty} << true;
}

void TestVoucherOpening::newVoucherOpens()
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
    auto f = open(type);
    QCOMPARE(f->windowTitle(), QStringLiteral("Voucher (Adv)"));
    QCOMPARE(f->lbHdr->text(), heading);
    QCOMPARE(f->txtVNo->text(), number);
    QCOMPARE(f->VoucherNoTag(), 1);
    QCOMPARE(f->txtVDate->date(), vb::Today().date());
    QCOMPARE(f->AccountListText(1), firstList);
    QCOMPARE((QStringList{f->lb1->text(), f->lb2->text(), f->lb3->text()}), captions);
    QCOMPARE((QStringList{f->cbo1->property("Tag").toString(), f->cbo2->property("Tag").toString(),
                          f->cbo3->property("Tag").toString()}), sides);
    for (QComboBox *c : {f->cbo1, f->cbo2, f->cbo3}) { QCOMPARE(c->currentIndex(), -1); }
    for (int i = 0; i < 3; ++i) { QVERIFY(f->frBank[i]->isHidden()); }
    QVERIFY(f->lbTotal->text().isEmpty());
    QVERIFY(f->txtAmt1->text().isEmpty());
    QVERIFY(f->txtPerc->isHidden());
    QCOMPARE(!f->cbo3->isHidden(), rowThree);
    QCOMPARE(!f->cmdX->isHidden(), rowThree);
    QVERIFY(!f->cmdSave->isHidden());
    QVERIFY(f->cmdSave->isEnabled());
    QVERIFY(f->IsReady());
    // Which accounts the first row offers, the disabled one never among them.
    for (int id : firstRowAccounts) {
        basDBCombo::SelectBoundItem(f->cbo1, id);
        QCOMPARE(basDBCombo::GetBoundValue(f->cbo1), id == OldParty ? -1 : id);
    }
    QVERIFY(f->lbHelp->text().startsWith(QStringLiteral("Help\nCtrl+A : Create New Ledger (In Dropdown Box)\n")));
    QVERIFY(f->lbHelp->text().endsWith(QStringLiteral("Alt+S  : Save Voucher\nAlt+C  : Close Voucher\nF7     : On DropDown Box To Quick Search")));
    QVERIFY(boxes.calls.isEmpty());
}

void TestVoucherOpening::bankStripFollowsAccount()
{
    auto f = open(3);
    basDBCombo::SelectBoundItem(f->cbo2, Bank);
    QVERIFY(!f->frBank[1]->isHidden());
    basDBCombo::SelectBoundItem(f->cbo2, Cash);
    QVERIFY(f->frBank[1]->isHidden());
    basDBCombo::SelectBoundItem(f->cbo3, BankOD);
    QVERIFY(!f->frBank[2]->isHidden());
    basDBCombo::SelectBoundItem(f->cbo1, Party);
    QVERIFY(f->frBank[0]->isHidden());
    f->ClearEntry();
    for (int i = 0; i < 3; ++i) { QVERIFY(f->frBank[i]->isHidden()); }
}

void TestVoucherOpening::amountsAndTotal()
{
    {
        auto f = open(2);
        f->txtAmt1->setText(QStringLiteral("1000"));
        f->txtAmt1_LostFocus();
        QCOMPARE(f->txtAmt2->text(), QStringLiteral("1000"));
        f->txtAmt3->setText(QStringLiteral("50.5"));
        f->txtAmt3_LostFocus();
        QCOMPARE(f->txtAmt2->text(), QStringLiteral("949.5"));
        QCOMPARE(f->lbTotal->text(), QStringLiteral("1000.00"));
        QCOMPARE(f->txtAmt1->text(), QStringLiteral("1000"));   // add mode keeps it as typed
        f->txtAmt2->setText(QStringLiteral("0.5"));
        f->txtAmt3->clear();
        f->txtAmt2_LostFocus();
        QCOMPARE(f->lbTotal->text(), QStringLiteral(".50"));
        f->txtAmt2->clear();
        f->txtAmt2_LostFocus();
        QCOMPARE(f->lbTotal->text(), QString());
    }
    {
        // The hidden percentage box: a share of the first amount into the third.
        auto f = open(2);
        f->txtAmt1->setText(QStringLiteral("999"));
        f->txtPerc->setText(QStringLiteral("2.5"));
        QCOMPARE(f->txtAmt3->text(), QStringLiteral("24.98"));
    }
}

// A figure the window works out, or loads, is shown whole in its box, however many characters
// it takes: no length limits the boxes, the figure rule does. So the second amount, the
// stored lines and the edit-mode first box hold the same figure as the first and third amounts
// give, through an add, a reopening, a pass through the first box and an untouched save.
void TestVoucherOpening::workedOutAmountsShowWhole_data()
{
    QTest::addColumn<QString>("amt1");
    QTest::addColumn<QString>("amt3");
    QTest::addColumn<QString>("amt2");
    QTest::addColumn<QString>("total");
    QTest::newRow("ten digits less a thousandth") << "9999999999" << "0.001" << "9999999998.999" << "9999999999.00";
    QTest::newRow("paise less a ten-thousandth") << "1234567.12" << "0.0001" << "1234567.1199" << "1234567.12";
    QTest::newRow("total of eleven characters") << "12345678.75" << "0.25" << "12345678.5" << "12345678.75";
}

void TestVoucherOpening::workedOutAmountsShowWhole()
{
    QFETCH(QString, amt1);
    QFETCH(QString, amt3);
    QFETCH(QString, amt2);
    QFETCH(QString, total);
    ScriptedBoxes boxes;
    int id = 0;
    {
        auto f = open(2);
        fill(*f, Party, Cash, amt1.left(10), Discount, amt3);
        if (amt1.size() > 10) {
            // Eleven characters cannot be typed: the first amount is the total of a stored voucher.
            f->txtAmt2->setText(amt2);
            f->txtAmt2_LostFocus();
        } else {
            QCOMPARE(f->txtAmt2->text(), amt2);
        }
        QCOMPARE(f->lbTotal->text(), total);
        id = saveNew(*f, boxes);
        QVERIFY(id > 0);
        // Typing is held to the largest amount the books keep once the window is cleared for
        // the next voucher: the twelfth digit is refused, and the limit named.
        boxes.clear();
        QTest::keyClicks(f->txtAmt2, QStringLiteral("123456789012"));
        QCOMPARE(f->txtAmt2->text(), QStringLiteral("12345678901"));
        QTRY_COMPARE(boxes.prompts(), QStringList{QStringLiteral("Amount can not be more than 99,99,99,99,999.99.")});
    }
    const QList<Line> stored = linesOf(id);
    QCOMPARE(stored.size(), 3);
    QCOMPARE(stored[1].credit, amt2);

    boxes.clear();
    auto e = open(2, id, 2);
    QCOMPARE(e->txtAmt2->text(), amt2);
    QCOMPARE(e->txtAmt1->text(), total);
    e->txtAmt1_LostFocus();     // passing through the first box works the second out again
    QCOMPARE(e->txtAmt2->text(), amt2);
    boxes.queueCancel();
    boxes.queueButton(vb::vbNo);
    e->cmdSave_Click();
    QCOMPARE(e->result(), int(QDialog::Accepted));
    QVERIFY2(linesOf(id) == stored, qPrintable(linesText(linesOf(id))));
}

void TestVoucherOpening::amountsFollowFocus()
{
    ScriptedBoxes boxes;
    auto f = open(2);
    f->show();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    f->txtAmt1->setFocus();
    QTRY_VERIFY(f->txtAmt1->hasFocus());
    QTest::keyClicks(f->txtAmt1, QStringLiteral("12a-0.5"));   // letters and minus are dropped
    QCOMPARE(f->txtAmt1->text(), QStringLiteral("120.5"));
    f->txtAmt3->setFocus();
    QTRY_VERIFY(f->txtAmt3->hasFocus());
    QCOMPARE(f->txtAmt2->text(), QStringLiteral("120.5"));
    QCOMPARE(f->txtAmt3->palette().color(QPalette::Base), QColor(191, 191, 191));
    QTest::keyClicks(f->txtAmt3, QStringLiteral("20"));
    QTest::keyClick(f->txtAmt3, Qt::Key_Return);             // Enter moves on
    QVERIFY(!f->txtAmt3->hasFocus());
    QCOMPARE(f->txtAmt3->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(f->txtAmt2->text(), QStringLiteral("100.5"));
    QCOMPARE(f->lbTotal->text(), QStringLiteral("120.50"));
    // Esc does not throw the entries away.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(f->isVisible());
    f->reject();
}

// Save by its Alt+ key or a click leaves the amount being typed first, as the click always
// did: the party and cash lines keep the amount the box shows, over an amount typed before
// (3, Tab, back, 125) or on a new voucher (125 alone, which the save once refused as no amount).
void TestVoucherOpening::keyThatSavesLeavesTheAmount_data()
{
    QTest::addColumn<QString>("earlier");
    QTest::addColumn<bool>("byKey");
    for (const bool byKey : {true, false}) {
        QTest::addRow("over 3, %s", byKey ? "Alt+S" : "click") << "3" << byKey;
        QTest::addRow("new voucher, %s", byKey ? "Alt+S" : "click") << "" << byKey;
    }
}

void TestVoucherOpening::keyThatSavesLeavesTheAmount()
{
    QFETCH(QString, earlier);
    QFETCH(bool, byKey);
    ScriptedBoxes boxes;
    auto f = open(3);   // a receipt
    f->show();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    basDBCombo::SelectBoundItem(f->cbo1, Party);
    basDBCombo::SelectBoundItem(f->cbo2, Cash);
    QTest::mouseClick(f->txtAmt1, Qt::LeftButton);
    QTRY_VERIFY(f->txtAmt1->hasFocus());
    if (!earlier.isEmpty()) {
        desktopKeys(f->txtAmt1, earlier);
        desktopKey(f->txtAmt1, Qt::Key_Tab);
        QCOMPARE(f->txtAmt2->text(), earlier);
        QTest::mouseClick(f->txtAmt1, Qt::LeftButton);
        QTRY_VERIFY(f->txtAmt1->hasFocus());
        QTest::keyClick(f->txtAmt1, Qt::Key_A, Qt::ControlModifier);
    }
    desktopKeys(f->txtAmt1, QStringLiteral("125"));
    const int before = number(QStringLiteral("Select ifnull(Max(TransID), 0) From Trans"));
    boxes.queueButton(vb::vbNo);   // no print
    if (byKey) {
        QTest::keyClick(f->txtAmt1, Qt::Key_S, Qt::AltModifier);
    } else {
        QTest::mouseClick(f->cmdSave, Qt::LeftButton);
    }
    QTRY_VERIFY(number(QStringLiteral("Select ifnull(Max(TransID), 0) From Trans")) > before);
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Print Voucher")});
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
void TestVoucherOpening::refusedAmountKeepsTheFocus_data()
{
    QTest::addColumn<QString>("leave");
    QTest::addColumn<QString>("earlier");
    for (const char *leave : {"Tab", "Enter", "click Pay From"}) {
        QTest::addRow("%s, new amount", leave) << leave << "";
        QTest::addRow("%s, over 500", leave) << leave << "500";
    }
}

void TestVoucherOpening::refusedAmountKeepsTheFocus()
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
        desktopKey(f->txtAmt1, Qt::Key_Tab);
        clickThroughWindow(f->txtAmt1);
        QTRY_VERIFY(f->txtAmt1->hasFocus());
        desktopKey(f->txtAmt1, Qt::Key_A, Qt::ControlModifier);
    }
    const QString total = f->lbTotal->text();
    desktopKeys(f->txtAmt1, QStringLiteral("1,0"));
    QList<QWidget *> focused;   // every control that took the focus from here on
    const QObject watching;   // gone before the list
    connect(qApp, &QApplication::focusChanged, &watching, [&focused](QWidget *, QWidget *now) { focused << now; });
    if (leave == QLatin1String("Tab")) {
        desktopKey(f->txtAmt1, Qt::Key_Tab);
    } else if (leave == QLatin1String("Enter")) {
        desktopKey(f->txtAmt1, Qt::Key_Return);
    } else {
        clickThroughWindow(f->cbo2);
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Amount \"1,0\" is not a figure. Type digits and a decimal point; "
                                                         "commas may group the figure as 1,00,000.00 or 100,000.00.")});
    QCOMPARE(focused, QList<QWidget *>());
    QCOMPARE(QApplication::focusWidget(), f->txtAmt1);
    QCOMPARE(f->txtAmt1->text(), earlier);
    QCOMPARE(f->txtAmt1->selectedText(), earlier);
    QCOMPARE(f->txtAmt2->text(), earlier);
    QCOMPARE(f->lbTotal->text(), total);
    QVERIFY(!f->cbo2->view()->isVisible());

    desktopKeys(f->txtAmt1, QStringLiteral("1,000"));
    desktopKey(f->txtAmt1, Qt::Key_Tab);
    QVERIFY(!f->txtAmt1->hasFocus());
    QCOMPARE(f->txtAmt2->text(), QStringLiteral("1000"));
    QCOMPARE(f->lbTotal->text(), QStringLiteral("1000.00"));
    QCOMPARE(boxes.calls.size(), 1);
    f->reject();
}

// A receipt's amount typed 20 digits long, or pasted so, is refused with one message naming the
// largest amount; the box's figure is then selected, so the next keys replace it, and Alt+S
// stores what they typed.
void TestVoucherOpening::figurePastTheLargestReplacedByNextKeys_data()
{
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("kept");   // the figure the box holds after the refusal
    QTest::newRow("typed") << false << "12345678901";
    QTest::newRow("pasted") << true << "3";
}

void TestVoucherOpening::figurePastTheLargestReplacedByNextKeys()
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
    desktopKeys(f->txtAmt1, QStringLiteral("3"));
    desktopKey(f->txtAmt1, Qt::Key_Tab);
    QTest::mouseClick(f->txtAmt1, Qt::LeftButton);
    QTRY_VERIFY(f->txtAmt1->hasFocus());
    QTest::keyClick(f->txtAmt1, Qt::Key_A, Qt::ControlModifier);
    const QString twenty = QStringLiteral("12345678901234567890");
    if (pasted) {
        QGuiApplication::clipboard()->setText(twenty);
        desktopKey(f->txtAmt1, Qt::Key_V, Qt::ControlModifier);
    } else {
        desktopKeys(f->txtAmt1, twenty);
    }
    const QString largest = QStringLiteral("Amount can not be more than 99,99,99,99,999.99.");
    QTRY_COMPARE(boxes.prompts(), QStringList{largest});
    QCOMPARE(f->txtAmt1->text(), kept);
    QCOMPARE(f->txtAmt1->selectedText(), kept);

    desktopKeys(f->txtAmt1, QStringLiteral("125"));
    QCOMPARE(f->txtAmt1->text(), QStringLiteral("125"));
    const int before = number(QStringLiteral("Select ifnull(Max(TransID), 0) From Trans"));
    boxes.queueButton(vb::vbNo);   // no print
    desktopKey(f->txtAmt1, Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(number(QStringLiteral("Select ifnull(Max(TransID), 0) From Trans")) > before);
    QCOMPARE(boxes.prompts(), (QStringList{largest, QStringLiteral("Print Voucher")}));
    const QList<Line> lines = linesOf(number(QStringLiteral("Select Max(TransID) From Trans")));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].credit, QStringLiteral("125"));
    QCOMPARE(lines[1].debit, QStringLiteral("125"));
}

void TestVoucherOpening::balanceOnLeavingCombo()
{
    // Party: opening 250 debit; a cancelled voucher's lines do not count.
    postPayment(day(2024, 5, 1), Party, Cash, QStringLiteral("1000"));
    const int cancelled = postPayment(day(2024, 5, 2), Party, Cash, QStringLiteral("70"));
    exec({QStringLiteral("Update Trans Set CancelStatus=-1 Where TransID=%1").arg(cancelled)});
    auto f = open(2);
    basDBCombo::SelectBoundItem(f->cbo1, Party);
    f->ShowCurBalance(f->cbo1, 1);
    QCOMPARE(f->lbCurBal[1]->text(), QStringLiteral("1250"));
    basDBCombo::SelectBoundItem(f->cbo2, Cash);
    f->ShowCurBalance(f->cbo2, 2);
    QCOMPARE(f->lbCurBal[2]->text(), QStringLiteral("-1000"));
    QVERIFY(f->IsCashLedger(Cash));
    QVERIFY(!f->IsCashLedger(Bank));
    QVERIFY(f->IsCashShort(Party, Cash, -1, Currency(), Currency(1), Currency()));
    basDBCombo::ClearComboSelection(f->cbo2);
    f->ShowCurBalance(f->cbo2, 2);
    QCOMPARE(f->lbCurBal[2]->text(), QString());
}

void TestVoucherOpening::crossButtonClearsRowThree()
{
    auto f = open(2);
    fill(*f, Party, Cash, QStringLiteral("100"), Bank, QStringLiteral("10"));
    QVERIFY(!f->frBank[2]->isHidden());
    f->cmdX->click();
    QCOMPARE(basDBCombo::GetBoundValue(f->cbo3), -1);
    QVERIFY(f->txtAmt3->text().isEmpty());
    QVERIFY(f->frBank[2]->isHidden());
    QCOMPARE(f->txtAmt2->text(), QStringLiteral("90"));   // nothing recomputed
}

QTEST_MAIN(TestVoucherOpening)
#include "tst_voucheropening.moc"
#include "moc_VoucherFormFixture.cpp"
