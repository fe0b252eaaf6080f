// The invoice window's save: its checks in their order, the category shown in developer mode, a
// print answer that does not undo the save, and figures past the largest the books keep refused.
#include "invoice/frmAddEdit_Invoice.h"

#include "InvoiceWindowFixture.h"
#include "TestSupport.h"
#include "TextBoxActs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace invoicetest;

// Each slot opens a fresh invoice window from the fixture and clicks or keys Save. The message
// boxes it raises take their answers from a ScriptedBoxes queue. Stored rows are then read back
// with the fixture's count and text helpers.
class TestInvoiceSave : public InvoiceWindowFixture {
    Q_OBJECT
private slots:
    void checkOrder_data();
    void checkOrder();
    void categoryShownInDeveloperMode();
    void printAnswerDoesNotUndoTheSave();
    void figuresPastTheLargestRefused_data();
    void figuresPastTheLargestRefused();
};

// Each row names a setup, the exact prompts expected in the order they appear, and whether one
// voucher gets written.
void TestInvoiceSave::checkOrder_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("saved");
    const QString missing = QStringLiteral("Missing Invoice Product Details. Sure To Proceed ?");
    const QString print = QStringLiteral("Would you like to Print this Voucher ?");
    // Answering No to the missing-products question ends the save there, so no print question
    // follows.
    QTest::newRow("no goods, No") << "noGoodsNo" << QStringList{missing} << false;
    QTest::newRow("services only, Yes") << "servicesOnlyYes" << QStringList{missing, print} << true;
    // The cash name here is empty, yet only the finance message appears. The finance-company check
    // therefore runs before the cash name and ledger checks.
    QTest::newRow("financed without company before cash checks") << "financedNoCompany" << QStringList{QStringLiteral("Select Finance Through")} << false;
    QTest::newRow("cash name of blanks") << "cashBlankName" << QStringList{QStringLiteral("Enter Cash Party Name")} << false;
    QTest::newRow("cash without ledger") << "cashNoLedger" << QStringList{QStringLiteral("Select Cash Account")} << false;
    QTest::newRow("credit without party") << "creditNoParty" << QStringList{QStringLiteral("Unable To Fetch Acc Info.")} << false;
    // With no lines at all, a Yes to the missing-products question lets the save go on until the
    // amount check refuses it. That check comes after the party checks.
    QTest::newRow("zero total after the party checks") << "zeroTotal" << QStringList{missing, QStringLiteral("Invalid Amount")} << false;
    QTest::newRow("negative net") << "negativeNet" << QStringList{QStringLiteral("Invalid Amount")} << false;
    // The single expected prompt is the print question, answered No by the answer queued last in
    // checkOrder.
    QTest::newRow("financed with company saves") << "financedOk" << QStringList{print} << true;
}

// The branch sets up the window for the scenario. One No is queued last for the print question,
// and the prompts and stored rows are compared after a single click on Save.
void TestInvoiceSave::checkOrder()
{
    QFETCH(QString, scenario);
    QFETCH(QStringList, messages);
    QFETCH(bool, saved);
    ScriptedBoxes boxes;
    auto f = openInvoice(7, -1, 1);
    if (scenario == QLatin1String("noGoodsNo")) {
        chooseParty(f.get(), 100);
        addService(f.get(), 1, QStringLiteral("100"));
        // This No is taken by the missing-products question, because it is queued before the print
        // answer.
        boxes.queueButton(vb::vbNo);
    } else if (scenario == QLatin1String("servicesOnlyYes")) {
        chooseParty(f.get(), 100);
        addService(f.get(), 1, QStringLiteral("100"));
        boxes.queueButton(vb::vbYes);
    } else if (scenario == QLatin1String("financedNoCompany")) {
        // Cash mode with an empty name and finance ticked, but no finance company chosen.
        chooseCash(f.get(), QString(), -1);
        addGoods(f.get(), 10, QStringLiteral("1"), 2);
        f->chkIsFinance->setChecked(true);
    } else if (scenario == QLatin1String("cashBlankName")) {
        // A name of spaces only counts as no name.
        chooseCash(f.get(), QStringLiteral("   "));
        addGoods(f.get(), 10, QStringLiteral("1"), 2);
    } else if (scenario == QLatin1String("cashNoLedger")) {
        chooseCash(f.get(), QStringLiteral("Ravi"), -1);
        // The ledger combo is cleared explicitly, so no cash account is selected when Save runs.
        f->cboCashLgr->setCurrentIndex(-1);
        addGoods(f.get(), 10, QStringLiteral("1"), 2);
    } else if (scenario == QLatin1String("creditNoParty")) {
        // No party is chosen at all. The expected refusal is the account-info message.
        addGoods(f.get(), 10, QStringLiteral("1"), 2);
    } else if (scenario == QLatin1String("zeroTotal")) {
        chooseParty(f.get(), 100);
        boxes.queueButton(vb::vbYes);
    } else if (scenario == QLatin1String("negativeNet")) {
        chooseParty(f.get(), 100);
        addGoods(f.get(), 10, QStringLiteral("1"), 2);
        f->txtDiscount->setText(QStringLiteral("50"));
    } else if (scenario == QLatin1String("financedOk")) {
        chooseParty(f.get(), 100);
        addGoods(f.get(), 10, QStringLiteral("1"), 2);
        f->chkIsFinance->setChecked(true);
        // The finance-company combo must be shown once finance is ticked, before a company can be
        // selected in it.
        QVERIFY(!f->cboFinComp->isHidden());
        basQeGlobal::SelectComboByItemData(f->cboFinComp, 130);
    }
    boxes.queueButton(vb::vbNo);   // the print question, when it comes
    f->cmdSave->click();
    QCOMPARE(boxes.prompts(), messages);
    // Each kind of prompt has its own title and buttons. The print question is titled "QE" and is
    // a Yes/No question. The missing-products question is Yes/No with No as default. Every other
    // message is OK-only under the application title.
    for (const auto &call : boxes.calls) {
        if (call.prompt == QLatin1String("Would you like to Print this Voucher ?")) {
            QCOMPARE(call.title, QStringLiteral("QE"));
            QCOMPARE(call.style, vb::vbYesNo | vb::vbQuestion);
        } else if (call.prompt.startsWith(QLatin1String("Missing"))) {
            QCOMPARE(call.style, vb::vbYesNo | vb::vbDefaultButton2);
            QCOMPARE(call.title, vb::AppTitle());
        } else {
            QCOMPARE(call.style, int(vb::vbOKOnly));
            QCOMPARE(call.title, vb::AppTitle());
        }
    }
    // A saved invoice writes one header and one books row. A refused one writes neither.
    QCOMPARE(count(QStringLiteral("Vouchers")), saved ? 1 : 0);
    QCOMPARE(count(QStringLiteral("Trans")), saved ? 1 : 0);
    if (scenario == QLatin1String("financedOk")) {
        QCOMPARE(text(QStringLiteral("Select FinThrAccID From Vouchers")), QStringLiteral("130"));
        // The finance mark is stored as -1 when set.
        QCOMPARE(text(QStringLiteral("Select isFinance From Vouchers")), QStringLiteral("-1"));
    }
    // The single-message refusals other than the missing-products question all keyed a goods line
    // of product 10 first, so row 1 must still show it after the refusal.
    if (!saved && messages.size() == 1 && messages[0] != QLatin1String("Missing Invoice Product Details. Sure To Proceed ?")) {
        // A refused save keeps the entry.
        QCOMPARE(f->fp->TextMatrix(1, Inv::gProductName), QStringLiteral("Steel Bolt"));
    }
}

// Developer mode adds a message carrying the tax category. IsDevMode is set before the window
// opens.
void TestInvoiceSave::categoryShownInDeveloperMode()
{
    IsDevMode = true;
    ScriptedBoxes boxes;
    auto f = openInvoice(9, -1, 1);
    QCOMPARE(f->windowTitle(), QStringLiteral("-1"));
    chooseParty(f.get(), 100);
    boxes.queueButton(vb::vbYes);
    f->cmdSave->click();
    // Zero tax: category 5, shown before the amount check stops the save.
    QCOMPARE(boxes.prompts(), (QStringList{QStringLiteral("Missing Invoice Product Details. Sure To Proceed ?"), QStringLiteral("5"),
                                           QStringLiteral("Invalid Amount")}));
}

// SaveInvoice is called directly rather than through the button, and it must still report success
// after the Yes to printing.
void TestInvoiceSave::printAnswerDoesNotUndoTheSave()
{
    ScriptedBoxes boxes;
    auto f = openInvoice(7, -1, 1);
    chooseParty(f.get(), 100);
    addGoods(f.get(), 10, QStringLiteral("1"), 2);
    boxes.queueButton(vb::vbYes);   // print it
    QVERIFY(f->SaveInvoice());
    QCOMPARE(boxes.prompts().value(0), QStringLiteral("Would you like to Print this Voucher ?"));
    QCOMPARE(count(QStringLiteral("Vouchers")), 1);
    // The one posting carries two detail lines, a debit and a credit.
    QCOMPARE(count(QStringLiteral("TransDetails")), 2);
}

// An invoice whose line amount, tax or total would be past the largest figure the books keep
// (99,99,99,99,999.99) is refused when saved by its key, with a message naming the figure and
// that limit, and nothing is written; one at the largest is saved as it stands. Lines: goods
// "g product qty rate [cess%]" (the paint can's rates set to 0 by IGST% 0 unless a cess is
// given to a bolt), service "s head taxable".
void TestInvoiceSave::figuresPastTheLargestRefused_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("said");      // "" when the invoice is saved
    // The suffix shared by every refusal message. The window names the figure before it, for
    // example "Total Amount".
    const QString more = QStringLiteral(" can not be more than 99,99,99,99,999.99.");
    // 12,345,678,901 × 45.50 = 561,728,389,995.50. That is past the limit on the line itself, so
    // the line's own amount is named, not the total.
    QTest::newRow("12,345,678,901 bolts at 45.50") << QStringList{"g 10 12345678901 45.50"}
                                                   << "Amount In Goods Row 1" + more;
    // Each line is within the limit on its own, but 60,000,000,000 + 40,000,000,000 =
    // 100,000,000,000 is past it. Only the total is named.
    QTest::newRow("two lines past together") << QStringList{"g 11 1 60000000000", "g 11 1 40000000000"}
                                             << "Total Amount" + more;
    // The taxable value is exactly the limit, so the tax on service head 1 carries the row amount
    // past it.
    QTest::newRow("freight of the largest taxable value") << QStringList{"s 1 99999999999.99"}
                                                          << "Amount In Service Row 1" + more;
    QTest::newRow("goods and freight past together") << QStringList{"g 11 1 90000000000", "s 1 10000000000"}
                                                     << "Total Amount" + more;
    // A cess of 1000 % on 10,000,000,000 adds 100,000,000,000, which puts the bolt's line amount
    // past the limit.
    QTest::newRow("a cess past") << QStringList{"g 10 1 10000000000 1000"} << "Amount In Goods Row 1" + more;
    // With IGST at 0 the total is exactly 99,999,999,999.99. Rounding to a whole rupee gives
    // 100,000,000,000.00, so only the net amount is past.
    QTest::newRow("the round-off past") << QStringList{"g 11 1 99999999999.99"} << "Net Amount" + more;
    // A whole-rupee total needs no round-off, so the net stays at the limit and the save goes
    // through.
    QTest::newRow("the largest net amount") << QStringList{"g 11 1 99999999999"} << QString();
}

// Lines are keyed as the data row lists them. The window is then activated and saved with Alt+S
// from the remark field, as an operator would.
void TestInvoiceSave::figuresPastTheLargestRefused()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, said);
    ScriptedBoxes boxes;
    auto f = openInvoice(7, -1, 1);
    chooseParty(f.get(), 100);
    for (const QString &line : lines) {
        const QStringList v = line.split(QLatin1Char(' '));
        if (v[0] == QLatin1String("s")) {
            addService(f.get(), v[1].toInt(), v[2]);
            continue;
        }
        // The goods line lands in the grid's last row, so that index is taken before addGoods and
        // used for the cell edits after it.
        const int row = f->fp->Rows() - 1;
        addGoods(f.get(), v[1].toInt(), v[2], v[1] == QLatin1String("10") ? 2 : 5);
        QVERIFY(f->fp->EditCellText(row, Inv::gRate, v[3]));
        // Product 11 gets IGST 0, so its line carries no tax and its amount equals its taxable
        // value.
        if (v[1] == QLatin1String("11")) { QVERIFY(f->fp->EditCellText(row, Inv::gIGSTPct, QStringLiteral("0"))); }
        if (v.size() > 4) { QVERIFY(f->fp->EditCellText(row, Inv::gCessPct, v[4])); }
    }
    // The shortcut is delivered as a key event to the focused widget, so the window must be shown
    // and active first.
    f->show();
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    f->txtRemark->setFocus();
    // Only a save that succeeds reaches the print question.
    if (said.isEmpty()) { boxes.queueButton(vb::vbNo); }   // no print
    desktopKey(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    if (said.isEmpty()) {
        // QTRY_COMPARE polls until the key-driven save has written its voucher.
        QTRY_COMPARE(count(QStringLiteral("Vouchers")), 1);
        QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Would you like to Print this Voucher ?")});
        // The stored net amount and books amount equal the keyed figure with no round-off added.
        QCOMPARE(money(QStringLiteral("Select NetAmount From Vouchers")).toPlainText(), QStringLiteral("99999999999"));
        QCOMPARE(money(QStringLiteral("Select Amount From Trans")).toPlainText(), QStringLiteral("99999999999"));
        checkBooksBalance();
        return;
    }
    QTRY_COMPARE(boxes.prompts(), QStringList{said});
    // A refusal writes no row to any of the four tables.
    for (const char *table : {"Vouchers", "VoucherDetails", "Trans", "TransDetails"})
        QCOMPARE(count(QString::fromLatin1(table)), 0);
    // The entry stays for the user to mend.
    QVERIFY(f->isVisible());
    // Row 1 of the goods grid or of the service grid still holds what was keyed, whichever kind
    // the data row began with.
    QVERIFY(!f->fp->TextMatrix(1, Inv::gProdID).isEmpty() || !f->fg->TextMatrix(1, Inv::sTaxableService).isEmpty());
}

QTEST_MAIN(TestInvoiceSave)
#include "tst_invoicesave.moc"
#include "moc_InvoiceWindowFixture.cpp"
