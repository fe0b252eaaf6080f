// The invoice window as it opens, and its header: each type's set-up, the date it remembers,
// the party's information, and the keys and focus of the header's boxes.
#include "invoice/frmAddEdit_Invoice.h"

#include "InvoiceWindowFixture.h"
#include "TestSupport.h"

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

class TestInvoiceHeader : public InvoiceWindowFixture {
    Q_OBJECT
private slots:
    void opening_data();
    void opening();
    void rememberedDate();
    void partyInformation_data();
    void partyInformation();
    void headerKeysAndFocus();
};

// ---- opening ----

void TestInvoiceHeader::opening_data()
{
    QTest::addColumn<int>("vtype");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("finance");
    QTest::addColumn<bool>("purchase");
    QTest::newRow("purchase") << 6 << "Add Purchase" << "PUR/0001" << false << true;
    QTest::newRow("sales") << 7 << "Add Sales" << "SL/0001" << true << false;
    QTest::newRow("purchase return") << 8 << "Add Purchase Return" << "PRtn/0001" << false << false;
    QTest::newRow("sales return") << 9 << "Add Sales Return" << "SRtn/0001" << false << false;
}

void TestInvoiceHeader::opening()
{
    QFETCH(int, vtype);
    auto f = openInvoice(vtype, -1, 1);
    QCOMPARE(f->windowTitle(), QStringLiteral("Sales Invoice"));
    QTEST(f->lbHeader->text(), "header");
    QTEST(f->txtVNo->text(), "number");
    QCOMPARE(f->txtVNo->property("Tag").toString(), QStringLiteral("1"));
    QTEST(!f->frFinance->isHidden(), "finance");
    QTEST(!f->frPurchase->isHidden(), "purchase");
    QVERIFY(f->frConsignee->isHidden());
    QVERIFY(!f->cmdSave->isHidden());
    // Credit is chosen, its panel shows; the cash panel does not.
    QVERIFY(f->optPayMode[1]->isChecked());
    QVERIFY(!f->frAcc[1]->isHidden());
    QVERIFY(f->frAcc[0]->isHidden());
    QCOMPARE(f->cboInterstate->currentText(), QStringLiteral("Within State"));
    QCOMPARE(f->lbCreateBy->text(), QStringLiteral("Admin"));
    // One numbered entry row in each line grid; the summary has its seven captions.
    QCOMPARE(f->fp->Rows(), 2);
    QCOMPARE(f->fp->Cols(), 28);
    QCOMPARE(f->fp->TextMatrix(1, 0), QStringLiteral("1"));
    QCOMPARE(f->fg->Rows(), 2);
    QCOMPARE(f->fg->Cols(), 14);
    QCOMPARE(f->fs->Rows(), 8);
    QCOMPARE(f->fs->TextMatrix(3, 0), QStringLiteral("Taxable Value"));
    QCOMPARE(f->fs->TextMatrix(1, 1), QStringLiteral("0"));
    QCOMPARE(f->fp->ColWidth(Inv::gDescription), 2175);
    for (int c = Inv::gDetailID; c <= Inv::gCess; ++c) { QVERIFY(f->fp->ColHidden(c)); }
    // Only enabled services are offered, by name.
    QCOMPARE(f->fg->ColComboList(Inv::sServiceHead),
             QStringLiteral("#12;Consulting|#1;Freight Charges|#3;Insurance Charges|#2;Packing & Forwarding Charges"));
    // Parties in the party combo, cash ledgers, transporters.
    QVERIFY(f->cboPartyName->findText(QStringLiteral("Omega Supplies")) >= 0);
    QVERIFY(f->cboPartyName->findText(QStringLiteral("Swift Cargo")) < 0);
    QCOMPARE(f->cboTransporter->count(), 1);
    QCOMPARE(f->cboTransporter->currentIndex(), -1);
}

void TestInvoiceHeader::rememberedDate()
{
    const QDateTime today = vb::Today();
    {
        auto f = openInvoice(7, -1, 1);
        QCOMPARE(Inv::PickerDate(f->txtVDate), today);
        Inv::SetPickerDate(f->txtVDate, vb::MakeDate(2024, 3, 15));
        f->cmdClose->click();   // nothing saved, the date is kept all the same
    }
    {
        auto f = openInvoice(7, -1, 1);
        QCOMPARE(Inv::PickerDate(f->txtVDate), vb::MakeDate(2024, 3, 15));
        QCOMPARE(Inv::PickerDate(f->txtChalanDt), vb::MakeDate(2024, 3, 15));
        QCOMPARE(f->txtVNo->text(), QStringLiteral("SL/0001"));
        f->reject();
    }
    {
        // Each type keeps its own date.
        auto f = openInvoice(6, -1, 1);
        QCOMPARE(Inv::PickerDate(f->txtVDate), today);
    }
    {
        // Edit and view windows neither read nor store it.
        const int id = saveSimple(7, false, vb::MakeDate(2024, 6, 1));
        QVERIFY(id > 0);
        auto f = openInvoice(7, id, 2);
        QCOMPARE(Inv::PickerDate(f->txtVDate), vb::MakeDate(2024, 6, 1));
        Inv::SetPickerDate(f->txtVDate, vb::MakeDate(2020, 1, 1));
        f->cmdClose->click();
    }
    auto f = openInvoice(7, -1, 1);
    QCOMPARE(Inv::PickerDate(f->txtVDate), vb::MakeDate(2024, 6, 1));
}

// ---- party ----

void TestInvoiceHeader::partyInformation_data()
{
    QTest::addColumn<int>("party");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("interstate");
    QTest::addColumn<int>("transporter");
    QTest::newRow("own state") << 100 << "MG Road Pune" << "Within State" << -1;
    QTest::newRow("other state, default transporter") << 101 << "12 Brigade Rd Bengaluru" << "Out of State" << 120;
    QTest::newRow("SEZ unit of own state") << 102 << "MIDC Nashik" << "Out of State" << -1;
    QTest::newRow("unregistered of other state") << 103 << "Market Mysuru" << "Out of State" << -1;
}

void TestInvoiceHeader::partyInformation()
{
    QFETCH(int, party);
    QFETCH(QString, interstate);
    auto f = openInvoice(7, -1, 1);
    chooseParty(f.get(), party);
    QTEST(f->lbAdd1->text(), "address");
    QCOMPARE(f->cboInterstate->currentText(), interstate);
    QTEST(basQeGlobal::GetComboItemData(f->cboTransporter), "transporter");
    const bool out = interstate == QLatin1String("Out of State");
    QCOMPARE(f->fp->ColHidden(Inv::gSGSTPct), out);
    QCOMPARE(f->fp->ColHidden(Inv::gCGSTPct), out);
    QCOMPARE(f->fg->ColHidden(Inv::sSGSTPct), out);
    QCOMPARE(f->fs->RowHidden(Inv::sumCGST), out);
    QCOMPARE(f->fs->RowHidden(Inv::sumSGST), out);
    QCOMPARE(f->fs->RowHidden(Inv::sumIGST), !out);
    QVERIFY(!f->fp->ColHidden(Inv::gIGSTPct));

    // Cash selects "Within State"; the tax columns stay as they were.
    f->optPayMode[0]->setChecked(true);
    QVERIFY(!f->frAcc[0]->isHidden());
    QVERIFY(f->frAcc[1]->isHidden());
    QCOMPARE(f->cboInterstate->currentText(), QStringLiteral("Within State"));
    QCOMPARE(f->fp->ColHidden(Inv::gSGSTPct), out);

    // Leaving the party combo with a party of no transporter keeps the transporter chosen.
    f->optPayMode[1]->setChecked(true);
    chooseParty(f.get(), 100);
    QTEST(basQeGlobal::GetComboItemData(f->cboTransporter), "transporter");

    // Developer mode hides no tax column.
    IsDevMode = true;
    auto d = openInvoice(7, -1, 1);
    chooseParty(d.get(), 101);
    QVERIFY(!d->fp->ColHidden(Inv::gSGSTPct));
    QVERIFY(!d->fp->ColHidden(Inv::gCess));
    QVERIFY(!d->fg->ColHidden(Inv::sCess));
}

// ---- header keys and focus ----

void TestInvoiceHeader::headerKeysAndFocus()
{
    auto f = openInvoice(7, -1, 1);
    f->show();
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    basQeGlobal::SelectComboByItemData(f->cboPartyName, 101);
    f->txtVDate->setFocus();
    QApplication::processEvents();
    auto enterOn = [](QWidget *w) {
        QTest::keyClick(w, Qt::Key_Return);
        QApplication::processEvents();
        return QApplication::focusWidget();
    };
    // A credit sale: date, pay mode, party, financed-sale box, challan number and date, goods.
    QCOMPARE(enterOn(f->txtVDate), static_cast<QWidget *>(f->optPayMode[1]));
    QCOMPARE(enterOn(f->optPayMode[1]), static_cast<QWidget *>(f->cboPartyName));
    QCOMPARE(f->cboPartyName->palette().color(QPalette::Base), QColor(191, 191, 191));
    QCOMPARE(f->lbAdd1->text(), QString());
    QCOMPARE(enterOn(f->cboPartyName), static_cast<QWidget *>(f->chkIsFinance));
    // Leaving the party combo turns it white and brings in the party's details.
    QCOMPARE(f->cboPartyName->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(f->lbAdd1->text(), QStringLiteral("12 Brigade Rd Bengaluru"));
    QCOMPARE(f->cboInterstate->currentText(), QStringLiteral("Out of State"));
    QVERIFY(f->fp->ColHidden(Inv::gSGSTPct));
    QCOMPARE(f->chkIsFinance->palette().color(QPalette::WindowText), QColor(255, 0, 255));
    QCOMPARE(enterOn(f->chkIsFinance), static_cast<QWidget *>(f->txtChalanNo));
    QCOMPARE(f->chkIsFinance->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    QCOMPARE(f->txtChalanNo->palette().color(QPalette::Base), QColor(191, 191, 191));
    QCOMPARE(enterOn(f->txtChalanNo), static_cast<QWidget *>(f->txtChalanDt));
    QCOMPARE(f->txtChalanNo->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(enterOn(f->txtChalanDt), static_cast<QWidget *>(f->fp));
    // The goods grid shows its focus in its fixed cells and starts on the first product cell.
    QCOMPARE(f->fp->BackColorFixed(), quint32(0x00C0C0));
    QCOMPARE(f->fp->Row(), 1);
    QCOMPARE(f->fp->Col(), 1);
    f->txtDiscount->setFocus();
    QApplication::processEvents();
    QCOMPARE(f->fp->BackColorFixed(), quint32(0x8000000F));
    QCOMPARE(enterOn(f->txtDiscount), static_cast<QWidget *>(f->cmdSave));

    // Ctrl+E with no party chosen does nothing; the "Within State" box takes no choice.
    f->cboPartyName->setCurrentIndex(-1);
    ScriptedBoxes boxes;
    f->cboPartyName->setFocus();
    QTest::keyClick(f->cboPartyName, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(boxes.calls.size(), 0);
    QCOMPARE(f->cboPartyName->currentIndex(), -1);
    f->cboInterstate->setFocus();
    QTest::keyClick(f->cboInterstate, Qt::Key_Down);
    QCOMPARE(f->cboInterstate->currentText(), QStringLiteral("Out of State"));
    QTest::keyClick(f->cboInterstate, Qt::Key_Up);
    QCOMPARE(f->cboInterstate->currentText(), QStringLiteral("Out of State"));

    // View mode locks the party combo against typing but keeps it in the tab order.
    const int id = saveSimple(7, false, vb::MakeDate(2024, 5, 10));
    auto v = openInvoice(7, id, 3);
    v->show();
    v->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(v.get()));
    v->cboPartyName->setFocus();
    const int chosen = v->cboPartyName->currentIndex();
    QTest::keyClick(v->cboPartyName, Qt::Key_Down);
    QCOMPARE(v->cboPartyName->currentIndex(), chosen);
    QCOMPARE(enterOn(v->cboPartyName), static_cast<QWidget *>(v->chkIsFinance));
}

QTEST_MAIN(TestInvoiceHeader)
#include "tst_invoiceheader.moc"
#include "moc_InvoiceWindowFixture.cpp"
