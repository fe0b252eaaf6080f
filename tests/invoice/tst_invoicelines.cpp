// The invoice window's lines: goods lines typed and taken from the pop-up, the party's keys,
// edits of goods cells, service lines, figures only in figure cells, deleted rows, totals and
// the round-off, and the goods grid keeping SrNo clear as it scrolls.
#include "invoice/frmAddEdit_Invoice.h"
#include "lists/frmPopup_New.h"
#include "lists/frmPopup_SelProd.h"
#include "masters/frmAddEdit_Party.h"

#include "Deferred.h"
#include "InvoiceWindowFixture.h"
#include "TestSupport.h"
#include "TextBoxActs.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>

using namespace invoicetest;

namespace {

// Keys as a user types them, each to whatever has the focus then (a grid hands its editor the
// focus on the first key): "\b" is Backspace, "\x7f" Delete, "\x01" Home.
void typeKeys(const QString &keys)
{
    for (const QChar c : keys) {
        QWidget *w = QApplication::focusWidget();
        QVERIFY(w);
        if (c == QLatin1Char('\b')) { desktopKey(w, Qt::Key_Backspace); }
        else if (c == QChar(0x7f)) { desktopKey(w, Qt::Key_Delete); }
        else if (c == QChar(0x01)) { desktopKey(w, Qt::Key_Home); }
        else { QTest::keyClick(w, c.toLatin1()); }
    }
}

void clickCell(QeFlexGrid *g, int row, int col)
{
    g->ShowCell(row, col);
    g->Refresh();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row - 1, col)).center());
}

// Pastes the clipboard into the focused box through its own menu, as a right click offers it.
void pasteByMenu()
{
    auto *box = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(box);
    QContextMenuEvent request(QContextMenuEvent::Mouse, box->rect().center(), box->mapToGlobal(box->rect().center()));
    QApplication::sendEvent(box, &request);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QAction *paste = nullptr;
    for (QAction *a : menu->actions()) {
        if (a->text().startsWith(QLatin1String("&Paste"))) { paste = a; }
    }
    QVERIFY(paste && paste->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(paste).center());
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

// The figures below the lines are the sums of the lines, to the paisa, and each line is what
// its own cells work out to; the net amount is the total less the discount, with its round-off.
void checkTotalsAgree(Inv *f)
{
    Currency amount, disc, taxable, cgst, sgst, igst, cess, qty;
    for (int r = 1; r < f->fp->Rows(); ++r) {
        if (f->fp->RowHidden(r) || C(f->fp->TextMatrix(r, Inv::gProdID)) <= Currency()) { continue; }
        auto cell = [&](int c) { return C(f->fp->TextMatrix(r, c)); };
        const InvoiceCompute::GoodsLineOut line = InvoiceCompute::ComputeGoodsLine(
            {cell(Inv::gQty), cell(Inv::gRate), cell(Inv::gDisPct), cell(Inv::gSGSTPct), cell(Inv::gCGSTPct), cell(Inv::gCessPct)});
        QCOMPARE(C(f->fp->TextMatrix(r, Inv::gAmount)), line.Amount);
        QCOMPARE(C(f->fp->TextMatrix(r, Inv::gTaxableAmt)), line.Taxable);
        qty += C(f->fp->TextMatrix(r, Inv::gQty));
        amount += C(f->fp->TextMatrix(r, Inv::gAmount));
        disc += C(f->fp->TextMatrix(r, Inv::gDiscount));
        taxable += C(f->fp->TextMatrix(r, Inv::gTaxableAmt));
        cgst += C(f->fp->TextMatrix(r, Inv::gCGST));
        sgst += C(f->fp->TextMatrix(r, Inv::gSGST));
        igst += C(f->fp->TextMatrix(r, Inv::gIGST));
        cess += C(f->fp->TextMatrix(r, Inv::gCess));
    }
    for (int r = 1; r < f->fg->Rows(); ++r) {
        auto cell = [&](int c) { return C(f->fg->TextMatrix(r, c)); };
        const InvoiceCompute::ServiceLineOut line = InvoiceCompute::ComputeServiceLine(
            {cell(Inv::sTaxableService), cell(Inv::sSGSTPct), cell(Inv::sCGSTPct), cell(Inv::sCessPct)});
        QCOMPARE(C(f->fg->TextMatrix(r, Inv::sAmount)), line.Amount);
        amount += C(f->fg->TextMatrix(r, Inv::sAmount));
        cgst += C(f->fg->TextMatrix(r, Inv::sCGST));
        sgst += C(f->fg->TextMatrix(r, Inv::sSGST));
        igst += C(f->fg->TextMatrix(r, Inv::sIGST));
        cess += C(f->fg->TextMatrix(r, Inv::sCess));
    }
    QCOMPARE(C(f->lbTotalAmt->text()), amount);
    QCOMPARE(C(f->fs->TextMatrix(Inv::sumTotalQty, 1)), qty);
    QCOMPARE(C(f->fs->TextMatrix(Inv::sumTotalDisc, 1)), disc);
    QCOMPARE(C(f->fs->TextMatrix(Inv::sumTaxable, 1)), taxable);
    QCOMPARE(C(f->fs->TextMatrix(Inv::sumCGST, 1)), cgst);
    QCOMPARE(C(f->fs->TextMatrix(Inv::sumSGST, 1)), sgst);
    QCOMPARE(C(f->fs->TextMatrix(Inv::sumIGST, 1)), igst);
    QCOMPARE(C(f->fs->TextMatrix(Inv::sumCess, 1)), cess);
    QVERIFY(amount > Currency());
    const Currency net = C(f->lbNetAmt->text());
    const Currency roundup = C(f->lbRoundup->text());
    QCOMPARE(net, net.roundHalfEven(0));
    QCOMPARE(net - roundup, (amount - C(f->txtDiscount->text())).roundHalfEven(2));
    QVERIFY(roundup <= C(QStringLiteral("0.5")) && roundup >= C(QStringLiteral("-0.5")));
}
} // namespace

class TestInvoiceLines : public InvoiceWindowFixture {
    Q_OBJECT
private slots:
    void goodsLineEntry();
    void goodsLineThroughPopup();
    void partyKeys();
    void goodsCellEdits_data();
    void goodsCellEdits();
    void serviceLineEntry();
    void figuresOnlyInFigureCells_data();
    void figuresOnlyInFigureCells();
    void deleteGoodsRow();
    void totalsAndRoundOff();
    void goodsGridKeepsSrNoClear();
};

void TestInvoiceLines::goodsLineEntry()
{
    auto f = openInvoice(7, -1, 1);
    chooseParty(f.get(), 100);
    // 2 boxes of 12 bolts: the rate of one box is 12 x 10.
    addGoods(f.get(), 10, QStringLiteral("2"), 10, QStringLiteral("Boxed"));
    QCOMPARE(f->fp->TextMatrix(1, Inv::gProductName), QStringLiteral("Steel Bolt"));
    QCOMPARE(f->fp->TextMatrix(1, Inv::gUnit), QStringLiteral("Box"));
    QCOMPARE(f->fp->TextMatrix(1, Inv::gRate), QStringLiteral("120"));
    QCOMPARE(f->fp->TextMatrix(1, Inv::gHSNCode), QStringLiteral("7318"));
    QCOMPARE(f->fp->TextMatrix(1, Inv::gDescription), QStringLiteral("Boxed"));
    QCOMPARE(f->fp->TextMatrix(1, Inv::gMQty), QStringLiteral("24"));
    QCOMPARE(f->fp->TextMatrix(1, Inv::gAQty), QStringLiteral("2"));
    QCOMPARE(f->fp->TextMatrix(1, Inv::gSGSTPct), QStringLiteral("9"));
    QCOMPARE(f->fp->TextMatrix(1, Inv::gIGSTPct), QStringLiteral("18"));
    QCOMPARE(f->fp->TextMatrix(1, Inv::gTaxableAmt), QStringLiteral("240"));
    QCOMPARE(f->fp->TextMatrix(1, Inv::gAmount), QStringLiteral("283.2"));
    QCOMPARE(f->fp->TextMatrix(1, Inv::gNetRate), QStringLiteral("141.6"));
    // A numbered row was appended and the cursor waits on its product.
    QCOMPARE(f->fp->Rows(), 3);
    QCOMPARE(f->fp->TextMatrix(2, 0), QStringLiteral("2"));
    QCOMPARE(f->fp->Row(), 2);
    QCOMPARE(f->fp->Col(), int(Inv::gProductName));
    // Pieces take the base rate; the summary adds quantities as they stand.
    addGoods(f.get(), 10, QStringLiteral("5"), 2);
    QCOMPARE(f->fp->TextMatrix(2, Inv::gRate), QStringLiteral("10"));
    QCOMPARE(f->fp->TextMatrix(2, Inv::gAQty), QStringLiteral("0.42"));
    QCOMPARE(f->fs->TextMatrix(Inv::sumTotalQty, 1), QStringLiteral("7"));
    // A purchase takes the purchase rate.
    auto p = openInvoice(6, -1, 1);
    addGoods(p.get(), 10, QStringLiteral("1"), 10);
    QCOMPARE(p->fp->TextMatrix(1, Inv::gRate), QStringLiteral("96"));
    // Only Rate, Dis% and the tax rates may be typed.
    for (int c : {Inv::gProductName, Inv::gDescription, Inv::gQty, Inv::gUnit, Inv::gAmount, Inv::gTaxableAmt}) {
        QVERIFY2(!f->fp->EditCellText(1, c, QStringLiteral("5")), qPrintable(n(c)));
    }
    // A row taken again keeps its place; view mode does not advance.
    f->TakeGoodsLine(1, pickFor(11, QStringLiteral("1"), 5));
    QCOMPARE(f->fp->TextMatrix(1, Inv::gProductName), QStringLiteral("Paint Can"));
    QCOMPARE(f->fp->Row(), 2);
    QCOMPARE(f->fp->Rows(), 4);
}

void TestInvoiceLines::goodsLineThroughPopup()
{
    auto f = openInvoice(7, -1, 1);
    chooseParty(f.get(), 100);
    f->show();
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    f->fp->setFocus();
    f->fp->setRow(1);
    f->fp->setCol(Inv::gProductName);
    QStringList seen;
    // Enter on the empty row's product cell opens an empty pop-up; Done fills the row.
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *pop = qobject_cast<frmPopup_SelProd *>(d);
        QVERIFY(pop);
        seen << n(pop->popup_ProdID) << pop->txtQty->text();
        basQeGlobal::SelectComboByItemData(pop->cboProduct, 10);
        pop->FillUnits();
        pop->txtQty->setText(QStringLiteral("3"));
        basQeGlobal::SelectComboByItemData(pop->cboUnit, 10);
        pop->txtDesc->setText(QStringLiteral("Box of 12, can't bend"));
        pop->cmdDone->click();
    });
    QTest::keyClick(f->fp, Qt::Key_Return);
    QCOMPARE(seen, (QStringList{QStringLiteral("0"), QString()}));
    QCOMPARE(f->fp->TextMatrix(1, Inv::gProductName), QStringLiteral("Steel Bolt"));
    QCOMPARE(f->fp->TextMatrix(1, Inv::gUnit), QStringLiteral("Box"));
    QCOMPARE(f->fp->TextMatrix(1, Inv::gMQty), QStringLiteral("36"));
    QCOMPARE(f->fp->TextMatrix(1, Inv::gRate), QStringLiteral("120"));
    QCOMPARE(f->fp->TextMatrix(1, Inv::gDescription), QStringLiteral("Box of 12, can't bend"));
    QCOMPARE(f->fp->Row(), 2);
    QCOMPARE(f->fp->Col(), int(Inv::gProductName));
    QCOMPARE(f->fp->Rows(), 3);

    // Reopened by a letter key: the line's product, quantity, unit and description go in;
    // Cancel leaves the row as it was.
    f->fp->setRow(1);
    f->fp->setCol(Inv::gProductName);
    seen.clear();
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *pop = qobject_cast<frmPopup_SelProd *>(d);
        QVERIFY(pop);
        seen << n(basQeGlobal::GetComboItemData(pop->cboProduct)) << pop->txtQty->text()
             << n(basQeGlobal::GetComboItemData(pop->cboUnit)) << pop->txtDesc->text();
        pop->txtQty->setText(QStringLiteral("9"));
        pop->cmdClose->click();
    });
    QTest::keyClick(f->fp, Qt::Key_K);
    QCOMPARE(seen, (QStringList{QStringLiteral("10"), QStringLiteral("3"), QStringLiteral("10"), QStringLiteral("Box of 12, can't bend")}));
    QCOMPARE(f->fp->TextMatrix(1, Inv::gQty), QStringLiteral("3"));
    QCOMPARE(f->fp->Row(), 1);

    // Other columns open nothing.
    f->fp->setCol(Inv::gDescription);
    QTest::keyClick(f->fp, Qt::Key_Return);
    QTest::mouseDClick(f->fp->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);

    // The description is escaped once, at the save.
    ScriptedBoxes boxes;
    QVERIFY(save(f.get(), boxes));
    QCOMPARE(text(QStringLiteral("Select Description From VoucherDetails")), QStringLiteral("Box of 12, can't bend"));
}

void TestInvoiceLines::partyKeys()
{
    exec({QStringLiteral("Update Accounts Set IsDisabled = -1 Where AccountID = 103")});
    auto f = openInvoice(7, -1, 1);
    f->show();
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    f->cboPartyName->setFocus();
    // F7: the pick list of customers and suppliers; the picked party is chosen.
    int kind = -1;
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *pop = qobject_cast<frmPopup_New *>(d);
        QVERIFY(pop);
        kind = pop->ListSQL().contains(QLatin1String("in (27,26)")) ? 5 : 0;
        pop->txtName->setText(QStringLiteral("Delta"));
        pop->UpdateAndClose(false);
    });
    QTest::keyClick(f->cboPartyName, Qt::Key_F7, Qt::ShiftModifier);
    QCOMPARE(kind, 5);
    QCOMPARE(basQeGlobal::GetComboItemData(f->cboPartyName), 101);
    // A disabled party picked there leaves the combo without a choice.
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *pop = qobject_cast<frmPopup_New *>(d);
        pop->txtName->setText(QStringLiteral("Walkin"));
        pop->UpdateAndClose(false);
    });
    QTest::keyClick(f->cboPartyName, Qt::Key_F7);
    QCOMPARE(f->cboPartyName->currentIndex(), -1);

    // Ctrl+A: a new customer; cancelled, nothing changes.
    int group = -1;
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *party = qobject_cast<frmAddEdit_Party *>(d);
        QVERIFY(party);
        group = party->ThisGroupID();
        d->reject();
    });
    basQeGlobal::SelectComboByItemData(f->cboPartyName, 100);
    QTest::keyClick(f->cboPartyName, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(group, 27);
    QCOMPARE(basQeGlobal::GetComboItemData(f->cboPartyName), 100);
    // Ctrl+Shift+A is no quick-add key.
    QTest::keyClick(f->cboPartyName, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);

    // Ctrl+E on a chosen party opens it; a save refills the combo with it chosen.
    ScriptedBoxes boxes;
    QString shown;
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *party = qobject_cast<frmAddEdit_Party *>(d);
        QVERIFY(party);
        shown = party->txtAccName->text();
        party->txtAccName->setText(QStringLiteral("Alpha Traders Pvt Ltd"));
        party->cmdSave->click();
        if (party->isVisible()) { d->reject(); }
    });
    QTest::keyClick(f->cboPartyName, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(shown, QStringLiteral("Alpha Traders"));
    QCOMPARE(basQeGlobal::GetComboItemData(f->cboPartyName), 100);
    QCOMPARE(f->cboPartyName->currentText(), QStringLiteral("Alpha Traders Pvt Ltd"));

    // A purchase asks for suppliers.
    auto p = openInvoice(6, -1, 1);
    p->show();
    p->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p.get()));
    p->cboPartyName->setFocus();
    ThisApp::PushModalDriver([&](QDialog *d) {
        group = qobject_cast<frmAddEdit_Party *>(d)->ThisGroupID();
        d->reject();
    });
    QTest::keyClick(p->cboPartyName, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(group, 26);
}

void TestInvoiceLines::goodsCellEdits_data()
{
    QTest::addColumn<bool>("outOfState");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("nextCol");
    QTest::addColumn<QString>("sgstPct");
    QTest::addColumn<QString>("igstPct");
    QTest::addColumn<QString>("amount");
    QTest::newRow("rate") << false << int(Inv::gRate) << "20" << int(Inv::gDisPct) << "9" << "18" << "23.6";
    QTest::newRow("discount within") << false << int(Inv::gDisPct) << "50" << int(Inv::gSGSTPct) << "9" << "18" << "5.9";
    QTest::newRow("discount out of state") << true << int(Inv::gDisPct) << "50" << int(Inv::gIGSTPct) << "9" << "18" << "5.9";
    QTest::newRow("sgst") << false << int(Inv::gSGSTPct) << "2.5" << int(Inv::gCGSTPct) << "2.5" << "11.5" << "11.15";
    QTest::newRow("cgst") << false << int(Inv::gCGSTPct) << "2.5" << int(Inv::gCessPct) << "9" << "11.5" << "11.15";
    QTest::newRow("igst 18") << true << int(Inv::gIGSTPct) << "18" << int(Inv::gIGSTPct) << "9" << "18" << "11.8";
    QTest::newRow("igst 0.25 exactly") << true << int(Inv::gIGSTPct) << "0.25" << int(Inv::gIGSTPct) << "0.125" << "0.25" << "10.02";
    QTest::newRow("igst 0 clears") << true << int(Inv::gIGSTPct) << "0" << int(Inv::gIGSTPct) << "0" << "0" << "10";
    QTest::newRow("cess") << false << int(Inv::gCessPct) << "1" << int(Inv::gProductName) << "9" << "18" << "11.9";
}

void TestInvoiceLines::goodsCellEdits()
{
    QFETCH(bool, outOfState);
    QFETCH(int, col);
    QFETCH(QString, value);
    auto f = openInvoice(7, -1, 1);
    chooseParty(f.get(), outOfState ? 101 : 100);
    addGoods(f.get(), 10, QStringLiteral("1"), 2);
    f->fp->setRow(1);
    f->fp->setCol(col);
    QVERIFY(f->fp->EditCellText(1, col, value));
    QTEST(f->fp->Col(), "nextCol");
    QTEST(f->fp->TextMatrix(1, Inv::gSGSTPct), "sgstPct");
    QTEST(f->fp->TextMatrix(1, Inv::gIGSTPct), "igstPct");
    QTEST(f->fp->TextMatrix(1, Inv::gAmount), "amount");
    if (col == Inv::gCessPct) {
        // Cess on the last data row moves to the entry row below it.
        QCOMPARE(f->fp->Row(), 2);
    }
}

void TestInvoiceLines::serviceLineEntry()
{
    auto f = openInvoice(7, -1, 1);
    chooseParty(f.get(), 100);
    QVERIFY(f->fg->EditCellText(1, Inv::sServiceHead, QStringLiteral("1")));
    QCOMPARE(f->fg->TextDisplay(1, Inv::sServiceHead), QStringLiteral("Freight Charges"));
    QCOMPARE(f->fg->TextMatrix(1, Inv::sHSNCode), QStringLiteral("996511"));
    QCOMPARE(f->fg->TextMatrix(1, Inv::sIGSTPct), QStringLiteral("18"));
    QCOMPARE(f->fg->Col(), int(Inv::sTaxableService));
    // A zero taxable value keeps the cursor there.
    QVERIFY(f->fg->EditCellText(1, Inv::sTaxableService, QStringLiteral("0")));
    QCOMPARE(f->fg->Col(), int(Inv::sTaxableService));
    QCOMPARE(f->fg->Rows(), 2);
    QVERIFY(f->fg->EditCellText(1, Inv::sTaxableService, QStringLiteral("1000")));
    QCOMPARE(f->fg->TextMatrix(1, Inv::sAmount), QStringLiteral("1180"));
    QCOMPARE(f->fg->TextMatrix(1, Inv::sCGST), QStringLiteral("90"));
    QCOMPARE(f->fg->Rows(), 3);
    QCOMPARE(f->fg->TextMatrix(2, 0), QString());   // rows appended while typing are not numbered
    QCOMPARE(f->fg->Row(), 2);
    QCOMPARE(f->fg->Col(), int(Inv::sServiceHead));
    // The services count in the tax rows and the total, not in the taxable value.
    QCOMPARE(f->fs->TextMatrix(Inv::sumTaxable, 1), QString());
    QCOMPARE(f->fs->TextMatrix(Inv::sumCGST, 1), QStringLiteral("90.00"));
    QCOMPARE(f->lbTotalAmt->text(), QStringLiteral("1180.00"));
    // A zero-rated service keeps its value with no tax.
    addService(f.get(), 12, QStringLiteral("500"));
    QCOMPARE(f->fg->TextMatrix(2, Inv::sAmount), QStringLiteral("500"));
    QCOMPARE(f->fg->TextMatrix(2, Inv::sIGST), QStringLiteral("0"));
    QCOMPARE(f->lbTotalAmt->text(), QStringLiteral("1680.00"));
    // Cursor path through HSN and the rates.
    QVERIFY(f->fg->EditCellText(1, Inv::sHSNCode, QStringLiteral("996512")));
    QCOMPARE(f->fg->Col(), int(Inv::sSGSTPct));
    QVERIFY(f->fg->EditCellText(1, Inv::sSGSTPct, QStringLiteral("6")));
    QCOMPARE(f->fg->Col(), int(Inv::sCGSTPct));
    QCOMPARE(f->fg->TextMatrix(1, Inv::sIGSTPct), QStringLiteral("18"));   // not touched by a rate edit
    QVERIFY(f->fg->EditCellText(1, Inv::sCGSTPct, QStringLiteral("6")));
    QCOMPARE(f->fg->Col(), int(Inv::sServiceHead));
    QCOMPARE(f->fg->TextMatrix(1, Inv::sAmount), QStringLiteral("1120"));
    // A value or rate given from code is a figure too.
    QVERIFY(!f->fg->EditCellText(1, Inv::sTaxableService, QStringLiteral("12x5")));
    QVERIFY(!f->fg->EditCellText(1, Inv::sSGSTPct, QStringLiteral("-6")));
    QCOMPARE(f->fg->TextMatrix(1, Inv::sTaxableService), QStringLiteral("1000"));
    QCOMPARE(f->fg->TextMatrix(1, Inv::sSGSTPct), QStringLiteral("6"));
    // Computed columns refuse typing.
    QVERIFY(!f->fg->EditCellText(1, Inv::sAmount, QStringLiteral("1")));
    QVERIFY(!f->fg->EditCellText(1, Inv::sIGSTPct, QStringLiteral("1")));

    // No enabled service: the grid takes no input at all.
    exec({QStringLiteral("Update Products Set IsDisabled = -1 Where IsService <> 0")});
    auto g = openInvoice(7, -1, 1);
    QCOMPARE(g->fg->ColComboList(Inv::sServiceHead), QString());
    QVERIFY(!g->fg->EditCellText(1, Inv::sTaxableService, QStringLiteral("100")));
    QVERIFY(!g->fg->EditCellText(1, Inv::sHSNCode, QStringLiteral("1")));
}

// Rates, percentages, the taxable value of a service and the invoice discount hold figures only:
// whatever is typed, pasted or deleted, and however the cell is left, a letter, a minus or a
// second point never goes in, the rest does, nothing is said, and the totals below are the
// lines'. A line's Dis% goes no higher than 100. A cell still being edited when Save is pressed
// is saved as it was typed, and the stored invoice adds up to the figures it shows when opened
// again. Goods row 1 is 2 bolts at 10 (9 + 9 %), row 2 two paint cans; service row 1 is freight
// of 1000 (9 + 9 %); the discount is 0.5.
void TestInvoiceLines::figuresOnlyInFigureCells_data()
{
    QTest::addColumn<QString>("box");     // goods, service or discount
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("how");     // type: onto the selected cell; edit: into the editor a
                                          // click opened (its text selected); paste: Ctrl+V there;
                                          // menu: Paste of the editor's own menu
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("leave");   // enter, tab, click (another box), cell (another cell), esc;
                                          // alt+s: Save by its key, the editor still open;
                                          // save: a click on Save
    QTest::addColumn<QString>("stays");   // what the cell or box holds afterwards
    QTest::addColumn<QString>("said");    // the message of a refused figure ("" none)
    const int rate = Inv::gRate, dis = Inv::gDisPct, sgst = Inv::gSGSTPct, cgst = Inv::gCGSTPct,
              igst = Inv::gIGSTPct, cess = Inv::gCessPct;
    const int taxable = Inv::sTaxableService, ssgst = Inv::sSGSTPct, scgst = Inv::sCGSTPct;
    QTest::newRow("rate 12x5") << "goods" << rate << "type" << "12x5" << "enter" << "125" << "";
    QTest::newRow("rate 1,250.5 pasted") << "goods" << rate << "paste" << "1,250.5" << "enter" << "1250.5" << "";
    QTest::newRow("rate 33.33355, fifth decimal dropped") << "goods" << rate << "type" << "33.33355" << "enter" << "33.3335" << "";
    QTest::newRow("rate ab") << "goods" << rate << "edit" << "ab" << "tab" << "10" << "";
    QTest::newRow("rate 7a pasted") << "goods" << rate << "paste" << "7a" << "enter" << "10" << "";
    QTest::newRow("rate 37.5 by the menu") << "goods" << rate << "menu" << "37.5" << "tab" << "37.5" << "";
    QTest::newRow("rate Home, Delete, 2x") << "goods" << rate << "edit" << "\x01\x7f" "2x" << "click" << "20" << "";
    QTest::newRow("dis% 1.2.3") << "goods" << dis << "type" << "1.2.3" << "cell" << "1.23" << "";
    QTest::newRow("dis% 7a by the menu") << "goods" << dis << "menu" << "7a" << "click" << "" << "";
    QTest::newRow("dis% 5.5. backspace 5") << "goods" << dis << "edit" << "5.5.\b5" << "enter" << "5.5" << "";
    QTest::newRow("dis% 125") << "goods" << dis << "type" << "125" << "enter" << "" << "Dis% can not be more than 100.";
    QTest::newRow("dis% 150 pasted") << "goods" << dis << "paste" << "150" << "tab" << "" << "Dis% can not be more than 100.";
    QTest::newRow("dis% 100.5 by the menu") << "goods" << dis << "menu" << "100.5" << "click" << "" << "Dis% can not be more than 100.";
    QTest::newRow("dis% 100.5") << "goods" << dis << "edit" << "100.5" << "enter" << "" << "Dis% can not be more than 100.";
    QTest::newRow("dis% 100") << "goods" << dis << "edit" << "100" << "enter" << "100" << "";
    QTest::newRow("dis% 20, Home 1") << "goods" << dis << "edit" << "20\x01" "1" << "enter" << "" << "Dis% can not be more than 100.";
    QTest::newRow("dis% 101, Home Delete") << "goods" << dis << "edit" << "101\x01\x7f" << "tab" << "01" << "";
    QTest::newRow("dis% 125, saved by Alt+S") << "goods" << dis << "type" << "125" << "alt+s" << "" << "Dis% can not be more than 100.";
    QTest::newRow("dis% 125, saved by a click") << "goods" << dis << "type" << "125" << "save" << "" << "Dis% can not be more than 100.";
    QTest::newRow("cgst% emptied, saved by Alt+S") << "goods" << cgst << "edit" << "\b" << "alt+s" << "" << "";
    QTest::newRow("rate 37.5 by the menu, saved by a click") << "goods" << rate << "menu" << "37.5" << "save" << "37.5" << "";
    QTest::newRow("sgst% -5") << "goods" << sgst << "type" << "-5" << "tab" << "5" << "";
    QTest::newRow("cgst% ab then Esc") << "goods" << cgst << "edit" << "ab" << "esc" << "9" << "";
    QTest::newRow("cgst% 2.5 pasted") << "goods" << cgst << "paste" << "2.5" << "click" << "2.5" << "";
    QTest::newRow("igst% 12x5") << "goods" << igst << "type" << "12x5" << "enter" << "125" << "";
    QTest::newRow("igst% -5 pasted") << "goods" << igst << "paste" << "-5" << "enter" << "18" << "";
    // A line's GST rates take what a GST group's take: CGST % and SGST % at most 100, IGST % their
    // sum, at most 200; a cess may run past 100.
    QTest::newRow("sgst% 150") << "goods" << sgst << "type" << "150" << "enter" << "9" << "SGST% can not be more than 100.";
    QTest::newRow("cgst% 100.5 pasted") << "goods" << cgst << "paste" << "100.5" << "tab" << "9" << "CGST% can not be more than 100.";
    QTest::newRow("sgst% 150, saved by Alt+S") << "goods" << sgst << "type" << "150" << "alt+s" << "9" << "SGST% can not be more than 100.";
    QTest::newRow("sgst% 100") << "goods" << sgst << "edit" << "100" << "enter" << "100" << "";
    QTest::newRow("igst% 250") << "goods" << igst << "type" << "250" << "enter" << "18" << "IGST% can not be more than 200.";
    QTest::newRow("igst% 200") << "goods" << igst << "edit" << "200" << "enter" << "200" << "";
    QTest::newRow("cess% 150") << "goods" << cess << "type" << "150" << "enter" << "150" << "";
    QTest::newRow("cess% 1.2.3") << "goods" << cess << "edit" << "1.2.3" << "enter" << "1.23" << "";
    QTest::newRow("cess% ab") << "goods" << cess << "type" << "ab" << "click" << "0" << "";
    QTest::newRow("taxable 12x5") << "service" << taxable << "type" << "12x5" << "enter" << "125" << "";
    QTest::newRow("taxable 7a by the menu") << "service" << taxable << "menu" << "7a" << "enter" << "1000" << "";
    QTest::newRow("taxable 1.2.3") << "service" << taxable << "edit" << "1.2.3" << "click" << "1.23" << "";
    QTest::newRow("taxable 100.555, third decimal dropped") << "service" << taxable << "edit" << "100.555" << "enter" << "100.55" << "";
    QTest::newRow("taxable 1,00,000.00 by the menu") << "service" << taxable << "menu" << "1,00,000.00" << "enter" << "100000.00" << "";
    QTest::newRow("taxable 1.2.3, saved by Alt+S") << "service" << taxable << "edit" << "1.2.3" << "alt+s" << "1.23" << "";
    QTest::newRow("service sgst% ab") << "service" << ssgst << "type" << "ab" << "tab" << "9" << "";
    QTest::newRow("service sgst% -5 pasted") << "service" << ssgst << "paste" << "-5" << "cell" << "9" << "";
    QTest::newRow("service cgst% -5") << "service" << scgst << "type" << "-5" << "enter" << "5" << "";
    QTest::newRow("service cgst% 7a") << "service" << scgst << "edit" << "7a" << "tab" << "7" << "";
    QTest::newRow("service sgst% 150") << "service" << ssgst << "type" << "150" << "tab" << "9" << "SGST% can not be more than 100.";
    QTest::newRow("service cgst% 100.01, saved by Alt+S") << "service" << scgst << "edit" << "100.01" << "alt+s" << "9"
                                                          << "CGST% can not be more than 100.";
    QTest::newRow("discount ab") << "discount" << 0 << "type" << "ab" << "tab" << "0.5" << "";
    QTest::newRow("discount 12x5") << "discount" << 0 << "type" << "12x5" << "enter" << "125" << "";
    QTest::newRow("discount 1.2.3") << "discount" << 0 << "type" << "1.2.3" << "click" << "1.23" << "";
    QTest::newRow("discount -5") << "discount" << 0 << "type" << "-5" << "tab" << "5" << "";
    QTest::newRow("discount 7a pasted") << "discount" << 0 << "paste" << "7a" << "tab" << "0.5" << "";
    QTest::newRow("discount 7a by the menu") << "discount" << 0 << "menu" << "7a" << "tab" << "0.5" << "";
    QTest::newRow("discount 2.5 pasted") << "discount" << 0 << "paste" << "2.5" << "tab" << "2.5" << "";
    QTest::newRow("discount 1,00 refused on leaving") << "discount" << 0 << "type" << "1,00" << "tab" << "0.5"
        << "Discount \"1,00\" is not a figure. Type digits and a decimal point; commas may group the figure as 1,00,000.00 or 100,000.00.";
}

void TestInvoiceLines::figuresOnlyInFigureCells()
{
    QFETCH(QString, box);
    QFETCH(int, col);
    QFETCH(QString, how);
    QFETCH(QString, input);
    QFETCH(QString, leave);
    QFETCH(QString, said);
    ScriptedBoxes boxes;
    auto f = openInvoice(7, -1, 1);
    chooseParty(f.get(), 100);
    addGoods(f.get(), 10, QStringLiteral("2"), 2);
    addGoods(f.get(), 11, QStringLiteral("2"), 5);
    addService(f.get(), 1, QStringLiteral("1000"));
    f->txtDiscount->setText(QStringLiteral("0.5"));
    f->show();
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    checkTotalsAgree(f.get());

    QeFlexGrid *g = box == QLatin1String("goods") ? f->fp : (box == QLatin1String("service") ? f->fg : nullptr);
    auto read = [&] { return g ? g->TextMatrix(1, col) : f->txtDiscount->text(); };
    if (how != QLatin1String("type")) { QGuiApplication::clipboard()->setText(input); }

    if (g) {
        g->setFocus();
        g->setRow(1);
        g->setCol(col);
        if (how != QLatin1String("type")) {
            clickCell(g, 1, col);   // a click into the current cell opens its editor
            QVERIFY(g->IsEditing());
        }
    } else {
        QTest::mouseClick(f->txtDiscount, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), f->txtDiscount);
        QTest::keyClick(f->txtDiscount, Qt::Key_A, Qt::ControlModifier);
    }
    if (how == QLatin1String("paste")) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    } else if (how == QLatin1String("menu")) {
        pasteByMenu();
    } else {
        typeKeys(input);
    }

    if (leave == QLatin1String("enter")) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    } else if (leave == QLatin1String("tab")) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    } else if (leave == QLatin1String("esc")) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else if (leave == QLatin1String("cell")) {
        clickCell(g, 1, 2);   // the description, which takes no typing
    } else if ((leave == QLatin1String("alt+s") || leave == QLatin1String("save")) && !said.isEmpty()) {
        // A refused figure stops the save: nothing is written and the cell keeps its figure.
        QVERIFY(g->IsEditing());
        if (leave == QLatin1String("save")) { QTest::mouseClick(f->cmdSave, Qt::LeftButton); }
        else { QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier); }
        QTRY_COMPARE(boxes.prompts(), QStringList{said});
        QVERIFY(deliverDeferred());
        QCOMPARE(boxes.prompts(), QStringList{said});
        QCOMPARE(count(QStringLiteral("Vouchers")), 0);
        QVERIFY(!g->IsEditing());
        QTEST(read(), "stays");
        return;
    } else if (leave == QLatin1String("alt+s") || leave == QLatin1String("save")) {
        QVERIFY(g->IsEditing());
        boxes.queueButton(vb::vbNo);   // no print
        if (leave == QLatin1String("save")) { QTest::mouseClick(f->cmdSave, Qt::LeftButton); }
        else { QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier); }
        // The key presses the button as a click does, once the button has shown itself pressed.
        QTRY_COMPARE(count(QStringLiteral("Vouchers")), 1);
        QVERIFY(!g->IsEditing());
        QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Would you like to Print this Voucher ?")});
        // Opened again, the invoice holds what was typed, and the figures it shows are the stored ones.
        QFETCH(QString, stays);
        auto v = openInvoice(7, 1, 3);
        QCOMPARE(C((g == f->fp ? v->fp : v->fg)->TextMatrix(1, col)).toPlainText(), C(stays).toPlainText());
        checkTotalsAgree(v.get());
        const QString shown = C(v->lbTotalAmt->text()).toPlainText();
        QCOMPARE(money(QStringLiteral("Select TotalAmount From Vouchers")).toPlainText(), shown);
        QCOMPARE(money(QStringLiteral("Select Sum(Amount) From VoucherDetails")).toPlainText(), shown);
        QCOMPARE(money(QStringLiteral("Select NetAmount From Vouchers")).toPlainText(), C(v->lbNetAmt->text()).toPlainText());
        return;
    } else {
        QTest::mouseClick(f->txtRemark, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), f->txtRemark);
    }
    QVERIFY(deliverDeferred());
    if (g) { QVERIFY(!g->IsEditing()); }
    QTEST(read(), "stays");
    QCOMPARE(boxes.prompts(), said.isEmpty() ? QStringList() : QStringList{said});
    checkTotalsAgree(f.get());
}

void TestInvoiceLines::deleteGoodsRow()
{
    auto f = openInvoice(7, -1, 1);
    chooseParty(f.get(), 100);
    addGoods(f.get(), 10, QStringLiteral("1"), 2);
    addGoods(f.get(), 11, QStringLiteral("2"), 5);
    addGoods(f.get(), 10, QStringLiteral("3"), 2);
    QCOMPARE(f->lbTotalAmt->text(), QStringLiteral("687.20"));   // 11.80 + 640.00 + 35.40
    // The empty entry row cannot go.
    f->fp->setRow(4);
    f->cmdDelRow->click();
    QVERIFY(!f->fp->RowHidden(4));
    f->fp->setRow(2);
    f->cmdDelRow->click();
    QVERIFY(f->fp->RowHidden(2));
    QCOMPARE(f->lbTotalAmt->text(), QStringLiteral("47.20"));
    QCOMPARE(f->fs->TextMatrix(Inv::sumTotalQty, 1), QStringLiteral("4"));
    QCOMPARE(f->fp->TextMatrix(3, 0), QStringLiteral("3"));   // others keep their numbers
}

void TestInvoiceLines::totalsAndRoundOff()
{
    auto f = openInvoice(7, -1, 1);
    chooseParty(f.get(), 100);
    addGoods(f.get(), 10, QStringLiteral("3"), 2);       // 30 + 5.40
    QVERIFY(f->fp->EditCellText(1, Inv::gRate, QStringLiteral("33.335")));   // gross 100.005 -> 100.00
    QCOMPARE(f->fp->TextMatrix(1, Inv::gTaxableAmt), QStringLiteral("100"));
    QCOMPARE(f->lbTotalAmt->text(), QStringLiteral("118.00"));
    QCOMPARE(f->lbNetAmt->text(), QStringLiteral("118.00"));
    QCOMPARE(f->lbRoundup->text(), QString());
    f->txtDiscount->setText(QStringLiteral("0.5"));
    QCOMPARE(f->lbNetAmt->text(), QStringLiteral("118.00"));   // 117.50 to even
    QCOMPARE(f->lbRoundup->text(), QStringLiteral(".50"));
    f->txtDiscount->setText(QStringLiteral("1.5"));
    QCOMPARE(f->lbNetAmt->text(), QStringLiteral("116.00"));   // 116.50 to even
    QCOMPARE(f->lbRoundup->text(), QStringLiteral("-.50"));
    QCOMPARE(f->fs->TextMatrix(Inv::sumTaxable, 1), QStringLiteral("100.00"));
    QCOMPARE(f->fs->TextMatrix(Inv::sumCGST, 1), QStringLiteral("9.00"));
    QCOMPARE(f->fs->TextMatrix(Inv::sumIGST, 1), QStringLiteral("18.00"));
    QCOMPARE(f->fs->TextMatrix(Inv::sumTotalDisc, 1), QString());
    // With every goods line gone the total, the net amount and the round-off all empty.
    f->fp->setRow(1);
    f->cmdDelRow->click();
    QCOMPARE(f->lbTotalAmt->text(), QString());
    QCOMPARE(f->lbNetAmt->text(), QString());
    QCOMPARE(f->lbRoundup->text(), QString());
}

// The goods grid, wider than the window (a developer's, its stored columns shown), keeps SrNo
// at its left while the rest scrolls. A rate being typed moves with its cell as the wheel turns
// the grid sideways and never covers SrNo; a key typed brings it back in sight. The cursor on
// Product Name, the first column it may stand on, scrolled away by the wheel, comes back in
// sight clear of SrNo with the next key, Left at that edge included.
void TestInvoiceLines::goodsGridKeepsSrNoClear()
{
    IsDevMode = true;
    auto f = openInvoice(7, -1, 1);
    chooseParty(f.get(), 100);
    addGoods(f.get(), 10, QStringLiteral("1"), 2);
    f->show();
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    QeFlexGrid *g = f->fp;
    QScrollBar *h = g->horizontalScrollBar();
    QHeaderView *header = g->horizontalHeader();
    g->setFocus();
    g->setRow(1);
    g->setCol(Inv::gRate);
    g->Refresh();
    const int edge = header->sectionSize(Inv::gSrNo);
    QVERIFY(h->maximum() > header->sectionPosition(Inv::gRate));
    // One turn of the wheel sideways, measured from the left edge and turned back.
    const auto view = [g] { g->Refresh(); return g->horizontalScrollBar()->value(); };
    h->setValue(0);
    turnWheel(g->viewport(), 1, QPoint(-1, -1), Qt::Horizontal);
    const int notch = view();
    turnWheel(g->viewport(), -1, QPoint(-1, -1), Qt::Horizontal);
    QCOMPARE(view(), 0);
    QVERIFY(notch > header->sectionSize(Inv::gRate) / 2);
    // The rate cell stands so that one more turn takes half of it under SrNo.
    h->setValue(header->sectionPosition(Inv::gRate) - edge - notch + header->sectionSize(Inv::gRate) / 2);
    const QRect srNo(0, 0, edge, g->viewport()->height());
    const QImage srNoShown = g->viewport()->grab(srNo).toImage();
    desktopKey(g, Qt::Key_2);
    auto *rate = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(rate && g->IsEditing());
    turnWheel(rate, 1, QPoint(-1, -1), Qt::Horizontal);
    QVERIFY(g->IsEditing());
    QRect cell = g->visualRect(g->currentIndex());
    QVERIFY2(cell.left() < edge && cell.right() > edge, qPrintable(QStringLiteral("rate cell at %1").arg(cell.left())));
    QCOMPARE(rate->geometry().left(), cell.left());
    QVERIFY2(g->viewport()->grab(srNo).toImage() == srNoShown, "the rate being typed covers SrNo");
    desktopKey(rate, Qt::Key_5);
    cell = g->visualRect(g->currentIndex());
    QVERIFY2(cell.left() >= edge, qPrintable(QStringLiteral("rate cell at %1").arg(cell.left())));
    QCOMPARE(rate->geometry().left(), cell.left());
    desktopKey(rate, Qt::Key_Return);
    QCOMPARE(g->TextMatrix(1, Inv::gRate), QStringLiteral("25"));

    desktopKey(g, Qt::Key_Home);
    QCOMPARE(g->Col(), int(Inv::gProductName));
    QCOMPARE(view(), 0);
    for (const int turns : {1, 3}) {
        turnWheel(g->viewport(), turns, QPoint(-1, -1), Qt::Horizontal);
        QVERIFY(view() > 0);
        QVERIFY(g->visualRect(g->currentIndex()).left() < edge);
        desktopKey(g, Qt::Key_Left);
        QCOMPARE(g->Col(), int(Inv::gProductName));
        cell = g->visualRect(g->currentIndex());
        QVERIFY2(cell.left() >= edge && cell.right() < g->viewport()->width(),
                 qPrintable(QStringLiteral("after %1 turns, Product Name at %2").arg(turns).arg(cell.left())));
    }
}

QTEST_MAIN(TestInvoiceLines)
#include "tst_invoicelines.moc"
#include "moc_InvoiceWindowFixture.cpp"
