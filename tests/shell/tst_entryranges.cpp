// Figures past the largest the books keep, or beyond the range of money values, in every entry
// window: each window refuses a line or a total with a message naming it (a line's with its row),
// and the database is left exactly as it was (every table's rows compared before and after). The same for a count past
// 32 bits, and for a new document when the largest 32-bit number has been taken.
#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "invoice/frmAddEdit_Invoice.h"
#include "lists/ThisApp.h"
#include "lists/frmPopup_SelProd.h"
#include "platform/MsgBox.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "records/masters/Companies_class.h"
#include "stock/frmAE_StkJornal.h"
#include "stock/frmAE_StkTransfer.h"
#include "vouchers/frmAddEdit_AgainstRef.h"
#include "vouchers/frmAddEdit_MultiV.h"
#include "vouchers/frmAddEdit_Voucher.h"

#include "TestSupport.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <functional>
#include <memory>

using Inv = frmAddEdit_Invoice;

namespace {

QString n(int v) { return QString::number(v); }

constexpr int Party = 100;
constexpr int Bolt = 10;        // goods, 18 %, master unit 2, alternate unit 10 of 12
constexpr int Sand = 11;        // goods, no GST
constexpr int Freight = 1;      // the shipped service, 18 %
constexpr int FreeService = 12; // a service without GST

const QStringList kSeed = {
    QStringLiteral("Update Companies Set StateID = 27 Where CompanyID = 1"),
    QStringLiteral("Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, StateID, RegTypeID, GSTNo, IsECom, "
                   "AddressLine1, City, TransporterID, CreatedByID) Values "
                   "(100, 'Alpha Traders', 27, 27, 27, 2, '27AAACA1111A1Z1', 0, 'MG Road', 'Pune', 0, 1)"),
    QStringLiteral("Insert Into Products (ProductID, ProductCode, ProductName, Description, HSNCode, IsService, IsDisabled, GSTGroupID, "
                   "ProdUnitID, AltUnitID, UnitRelation, MRP, PurRate, CessRate, CreatedByID) Values "
                   "(10, 'BOLT', 'Steel Bolt', 'M8 zinc', '7318', 0, 0, 7, 2, 10, 12, 10, 8, 0, 1),"
                   "(11, 'SAND', 'Loose Sand', '', '2505', 0, 0, 0, 2, 2, 1, 1, 1, 0, 1),"
                   "(12, 'FREE', 'Free Advice', '', '998311', -1, 0, 0, 1, 1, 1, 0, 0, 0, 1)"),
    QStringLiteral("Insert Into Godowns (GodownID, Godown) Values (2, 'Back Store')"),
    // A bill of the party with a large open balance, for the settlement window.
    QStringLiteral("Insert Into Trans (TransID, VoucherTypeID, VoucherID, VoucherNo, VoucherNoString, FinYear, VoucherDate, "
                   "CreatedByID, CancelStatus, CompanyID) Values (1, 7, 1, 1, 'SL/0001', '24-25', '2024-04-10 00:00:00', 1, 0, 1)"),
    QStringLiteral("Insert Into TransDetails (TransDetailID, TransID, AccountID, VoucherTypeID, DrCrID, DebitAmount, CreditAmount, "
                   "AmtAdjusted) Values (1, 1, 100, 7, 1, 100000000000000, 0, 0)"),
    // A stock transfer whose stored line holds a master quantity past the range.
    QStringLiteral("Insert Into StkTransfer (StkTransferID, StkTransferNo, StkTransferNoString, StkTransferDate, FinYear, CompanyID, "
                   "FromGodownID, ToGodownID, Pkgs, CancelStatus, RcvdByID, ExecutionStatusID, CreatedByID, LastAlteredByID, "
                   "VoucherTypeID) Values (1, 1, 'ST-0001', '2024-04-10 00:00:00', '24-25', 1, 1, 2, 4, 0, 0, 0, 1, 1, 52)"),
    QStringLiteral("Insert Into StkTransferDetails (StkTransferID, ProductID, Qty_Selected, SelectedUnitID, Qty_MasterUnit, MasterUnitID, "
                   "Qty_AltUnit, AltUnitID, UnitRelation, Description) Values (1, 10, 5, 2, 1e16, 2, 5, 10, 12, '')"),
};

// Every table of the database: its name, row count and a digest of all its values in key
// order.
QStringList fingerprint()
{
    QStringList out;
    QStringList tables;
    QeRecordsetPtr t = cSQL->GetRecordset(
        QStringLiteral("Select name From sqlite_master Where type = 'table' And name Not Like 'sqlite_%' Order By name"));
    while (t->IsOpen() && !t->IsEOF()) {
        tables << t->Text(0);
        t->MoveNext();
    }
    for (const QString &table : tables) {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        int rows = 0;
        QeRecordsetPtr rs = cSQL->GetRecordset(QStringLiteral("Select * From [%1] Order By 1").arg(table));
        while (rs->IsOpen() && !rs->IsEOF()) {
            for (int i = 0; i < rs->FieldCount(); ++i) { hash.addData((rs->Text(i) + QLatin1Char('\x1f')).toUtf8()); }
            hash.addData("\n");
            ++rows;
            rs->MoveNext();
        }
        out << table + QLatin1Char(':') + n(rows) + QLatin1Char(':') + QString::fromLatin1(hash.result().toHex());
    }
    return out;
}

// Takes the current goods row through the product-line pop-up: product, quantity and unit
// typed there and Done pressed; when the pop-up refuses, it is cancelled.
void popupLine(const std::function<void()> &open, int product, const QString &qty, int unit)
{
    ThisApp::PushModalDriver([=](QDialog *d) {
        auto *pop = qobject_cast<frmPopup_SelProd *>(d);
        QVERIFY(pop);
        basQeGlobal::SelectComboByItemData(pop->cboProduct, product);
        sendFocusOut(pop->cboProduct);      // leaving the product box fills its units
        pop->txtQty->setText(qty);
        basQeGlobal::SelectComboByItemData(pop->cboUnit, unit);
        pop->cmdDone->click();
        if (pop->isVisible()) { pop->cmdClose->click(); }
    });
    open();
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
}

std::unique_ptr<Inv> newSale()
{
    auto f = std::make_unique<Inv>();
    f->Connect_Invoice(7, -1, 1);
    f->optPayMode[1]->setChecked(true);
    basQeGlobal::SelectComboByItemData(f->cboPartyName, Party);
    f->UpdatePartyInfo();
    return f;
}

// A goods line on the invoice's entry row through the pop-up, then its rate typed in the grid.
void goods(Inv &f, int product, const QString &qty, int unit, const QString &rate = QString())
{
    const int row = f.fp->Rows() - 1;
    f.fp->setRow(row);
    f.fp->setCol(Inv::gProductName);
    popupLine([&f] { f.EditGoodsLine(); }, product, qty, unit);
    QCOMPARE(f.fp->TextMatrix(row, Inv::gProdID), n(product));
    if (!rate.isEmpty()) { QVERIFY(f.fp->EditCellText(row, Inv::gRate, rate)); }
}

void service(Inv &f, int head, const QString &taxable)
{
    const int row = f.fg->Rows() - 1;
    QVERIFY(f.fg->EditCellText(row, Inv::sServiceHead, n(head)));
    QVERIFY(f.fg->EditCellText(row, Inv::sTaxableService, taxable));
}

void journalLine(frmAddEdit_MultiV &f, int row, int side, int account, const QString &amount)
{
    QVERIFY(f.fg->EditCellText(row, frmAddEdit_MultiV::colDrCr, n(side)));
    f.fg->setTextMatrix(row, frmAddEdit_MultiV::colAccID, n(account));
    f.fg->setTextMatrix(row, frmAddEdit_MultiV::colAccountName, ThisApp::GetAccountName(account));
    QVERIFY(f.fg->EditCellText(row, side == 1 ? frmAddEdit_MultiV::colDebit : frmAddEdit_MultiV::colCredit, amount));
    QVERIFY(f.fg->EditCellText(row, frmAddEdit_MultiV::colRemarks, QString()));
}

void stockJournalLine(frmAE_StkJornal &w, int row, int product, const QString &qty)
{
    QeFlexGrid *fg = w.fg1;
    while (fg->Rows() <= row) { fg->setRows(fg->Rows() + 1); }
    const int unit = ThisApp::GetProductUnitID(product);
    fg->setTextMatrix(row, frmAE_StkJornal::colSrNo, n(row));
    fg->setTextMatrix(row, frmAE_StkJornal::colPID, n(product));
    fg->setTextMatrix(row, frmAE_StkJornal::colUID, n(unit));
    fg->setTextMatrix(row, frmAE_StkJornal::colProd, ThisApp::GetProductName(product));
    fg->setTextMatrix(row, frmAE_StkJornal::colRate, ThisApp::GetProductPurRate(product).toPlainText());
    QVERIFY(fg->EditCellText(row, frmAE_StkJornal::colQty, qty));
}

} // namespace

class TestEntryRanges : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void outOfRangeRefused_data();
    void outOfRangeRefused();
    void singleVoucherAmounts();
    void noNumberLeft_data();
    void noNumberLeft();

private:
    std::unique_ptr<TestDatabase> m_db;
};

void TestEntryRanges::initTestCase()
{
    isolateSettings();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
}

void TestEntryRanges::init()
{
    m_db->reset();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    QVERIFY2(cSQL->Execute_TransactionQueries(kSeed), qPrintable(cSQL->LastError()));
    cCompany->GetRec(QStringLiteral("CompanyID=1"));
    IsDevMode = false;
    CurUserID = 1;
    CurUserIsAdmin = true;
    ThisApp::ClearModalDrivers();
}

void TestEntryRanges::cleanup()
{
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    ThisApp::ClearModalDrivers();
}

void TestEntryRanges::cleanupTestCase() { m_db.reset(); }

// What is typed into each window, and the message its save (or Done) gives.
void TestEntryRanges::outOfRangeRefused_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("message");
    // The figures are each within their rules (the largest rate the books keep is 99,99,99,99,999.9999);
    // what they make together is not: the first figure past the largest amount the books keep
    // (99,99,99,99,999.99) is named.
    const QString more = QStringLiteral(" can not be more than 99,99,99,99,999.99.");
    QTest::newRow("invoice goods line: 10000 at 99999999999") << "invoice goods" << "Amount In Goods Row 2" + more;
    QTest::newRow("invoice goods lines whose total leaves the range") << "invoice goods total" << "Amount In Goods Row 1" + more;
    QTest::newRow("invoice service line of the largest taxable value at 9+9") << "invoice service" << "Amount In Service Row 1" + more;
    QTest::newRow("invoice service line after large goods") << "invoice service total" << "Total Amount" + more;
    // Three characters still hold a count past 32 bits.
    QTest::newRow("invoice: 9e9 packages") << "invoice pkgs" << "No of Pkgs Too Large";
    QTest::newRow("invoice: 9e9 credit days") << "invoice credit days" << "Credit Days Too Large";
    QTest::newRow("pop-up: twenty-digit qty") << "popup qty" << "Qty Too Large";
    QTest::newRow("pop-up: 100000000000000 in the unit of relation 12") << "popup alternate unit" << "Qty Too Large";
    QTest::newRow("journal: two debits of 900000000000000") << "journal total" << "Debit In Row 1" + more;
    QTest::newRow("journal: two debits of 60,00,00,00,000") << "journal sum" << "Total Debit" + more;
    // A figure past the range never reaches a cell: the cell refuses it as it is finished (the
    // message of a typed one is the figure rule's), and no save runs.
    QTest::newRow("journal: twenty-digit debit") << "journal amount" << QString();
    QTest::newRow("bill settlement: twenty-digit advance") << "settlement advance" << "Advance Too Large";
    QTest::newRow("bill settlement: advance and bill past the range") << "settlement total" << "Total Too Large At Row 1";
    QTest::newRow("stock journal: twenty-digit qty") << "stock journal" << QString();
    QTest::newRow("stock journal: 20,00,00,00,000 bolts at 8") << "stock journal amount" << "Amount In Row 1" + more;
    QTest::newRow("stock transfer: line through the pop-up") << "stock transfer popup" << "Qty Too Large";
    QTest::newRow("stock transfer: stored master qty past the range") << "stock transfer stored" << "Qty Too Large In Row 1";
}

void TestEntryRanges::outOfRangeRefused()
{
    QFETCH(QString, scenario);
    QFETCH(QString, message);
    const QStringList before = fingerprint();
    ScriptedBoxes boxes;

    if (scenario.startsWith(QLatin1String("invoice"))) {
        auto f = newSale();
        if (scenario == "invoice goods") {
            goods(*f, Bolt, QStringLiteral("1"), 2);
            goods(*f, Bolt, QStringLiteral("10000"), 2, QStringLiteral("99999999999"));
            // The window shows the line's tax and amount as out of range, not as wrapped figures.
            QCOMPARE(f->fp->TextMatrix(2, Inv::gCGST), QStringLiteral("Overflow"));
            QCOMPARE(f->fp->TextMatrix(2, Inv::gAmount), QStringLiteral("Overflow"));
        } else if (scenario == "invoice goods total") {
            goods(*f, Sand, QStringLiteral("5000"), 2, QStringLiteral("99999999999"));
            goods(*f, Sand, QStringLiteral("5000"), 2, QStringLiteral("99999999999"));
            QCOMPARE(f->lbTotalAmt->text(), QStringLiteral("Overflow"));
        } else if (scenario == "invoice service") {
            service(*f, Freight, QStringLiteral("99999999999.99"));
        } else if (scenario == "invoice pkgs" || scenario == "invoice credit days") {
            goods(*f, Sand, QStringLiteral("1"), 2, QStringLiteral("10"));
            (scenario == "invoice pkgs" ? f->txtPkgs : f->txtCreditDays)->setText(QStringLiteral("9e9"));
        } else {
            goods(*f, Sand, QStringLiteral("1"), 2, QStringLiteral("60000000000"));
            service(*f, FreeService, QStringLiteral("60000000000"));
        }
        f->cmdSave->click();
        // The entry stays as it was for the user to mend.
        QVERIFY(!f->fp->TextMatrix(1, Inv::gProdID).isEmpty() || !f->fg->TextMatrix(1, Inv::sTaxableService).isEmpty());
    } else if (scenario.startsWith(QLatin1String("popup"))) {
        auto f = newSale();
        f->fp->setRow(1);
        f->fp->setCol(Inv::gProductName);
        if (scenario == "popup qty") {
            popupLine([&f] { f->EditGoodsLine(); }, Sand, QStringLiteral("99999999999999999999"), 2);
        } else {
            popupLine([&f] { f->EditGoodsLine(); }, Bolt, QStringLiteral("100000000000000"), 10);
        }
        // Refused in the pop-up: the row stays empty.
        QCOMPARE(f->fp->TextMatrix(1, Inv::gProdID), QString());
    } else if (scenario.startsWith(QLatin1String("journal"))) {
        frmAddEdit_MultiV f;
        f.Connect_MultiV(1, -1, 1);
        if (scenario == "journal total") {
            // No typed amount passes the largest the books keep: these stand as a stored
            // journal's would.
            journalLine(f, 1, 1, Party, QStringLiteral("1"));
            journalLine(f, 2, 1, 1, QStringLiteral("1"));
            journalLine(f, 3, 2, 2, QStringLiteral("1"));
            f.fg->setTextMatrix(1, frmAddEdit_MultiV::colDebit, QStringLiteral("900000000000000"));
            f.fg->setTextMatrix(2, frmAddEdit_MultiV::colDebit, QStringLiteral("900000000000000"));
        } else if (scenario == "journal sum") {
            // Each typed amount is one the books keep; the journal's amount, their sum, is not.
            journalLine(f, 1, 1, Party, QStringLiteral("60000000000"));
            journalLine(f, 2, 1, 1, QStringLiteral("60000000000"));
            journalLine(f, 3, 2, 2, QStringLiteral("60000000000"));
            journalLine(f, 4, 2, 3, QStringLiteral("60000000000"));
        } else {
            QVERIFY(f.fg->EditCellText(1, frmAddEdit_MultiV::colDrCr, n(1)));
            f.fg->setTextMatrix(1, frmAddEdit_MultiV::colAccID, n(Party));
            QVERIFY(!f.fg->EditCellText(1, frmAddEdit_MultiV::colDebit, QStringLiteral("99999999999999999999")));
            QCOMPARE(f.fg->TextMatrix(1, frmAddEdit_MultiV::colDebit), QString());
            QCOMPARE(boxes.prompts(), QStringList());
            return;
        }
        f.cmdSave_Click();
        QVERIFY(f.result() != QDialog::Accepted);
        QCOMPARE(f.fg->TextMatrix(1, frmAddEdit_MultiV::colAccID), n(Party));
    } else if (scenario.startsWith(QLatin1String("settlement"))) {
        frmAddEdit_AgainstRef w;
        w.Connect_VoucherRef(1, 3, Party, Currency(1000), QString(), 1);
        QCOMPARE(w.fg->Rows(), 2);
        if (scenario == "settlement advance") {
            w.txtAdvance->setText(QStringLiteral("99999999999999999999"));
        } else {
            w.txtAdvance->setText(QStringLiteral("922337203685000"));
            QVERIFY(w.fg->EditCellText(1, frmAddEdit_AgainstRef::colAmtToAdj, QStringLiteral("99999999999")));
        }
        w.cmdDone->click();
        QVERIFY(w.IsSaveCancelled);
        QCOMPARE(w.ActiveAGRefStr, QString());
    } else if (scenario == "stock journal") {
        frmAE_StkJornal w;
        w.Connect_AddEditStkJournal(-1, 1);
        basQeGlobal::SelectComboByItemData(w.cboGodown, 1);
        stockJournalLine(w, 1, Bolt, QStringLiteral("5"));
        QVERIFY(!w.fg1->EditCellText(1, frmAE_StkJornal::colQty, QStringLiteral("99999999999999999999")));
        QCOMPARE(w.fg1->TextMatrix(1, frmAE_StkJornal::colQty), QStringLiteral("5"));
    } else if (scenario == "stock journal amount") {
        frmAE_StkJornal w;
        w.Connect_AddEditStkJournal(-1, 1);
        basQeGlobal::SelectComboByItemData(w.cboGodown, 1);
        stockJournalLine(w, 1, Bolt, QStringLiteral("20000000000"));
        QCOMPARE(modalOpenedBy([&w] { w.cmdSave->click(); }), QString());
    } else if (scenario == "stock transfer popup") {
        frmAE_StkTransfer w;
        w.Connect_StkTransfer(-1, 1);
        w.fs->setRow(1);
        popupLine([&w] { w.EditStkTransferLine(); }, Bolt, QStringLiteral("100000000000000"), 10);
        QCOMPARE(w.fs->TextMatrix(1, frmAE_StkTransfer::colProdID), QString());
    } else if (scenario == "stock transfer stored") {
        frmAE_StkTransfer w;
        w.Connect_StkTransfer(1, 2);
        QCOMPARE(w.fs->TextMatrix(1, frmAE_StkTransfer::colMQty), QStringLiteral("Overflow"));
        QCOMPARE(modalOpenedBy([&w] { w.cmdSave->click(); }), QString());
    } else {
        QFAIL("unknown scenario");
    }

    QCOMPARE(boxes.prompts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(fingerprint(), before);
}

// The amount boxes take no figure past the largest the books keep, so no figure typed there
// leaves the range; the save's own check still names the row whose amount would.
void TestEntryRanges::singleVoucherAmounts()
{
    ScriptedBoxes boxes;
    frmAddEdit_Voucher f;
    f.Connect_AddEditAdvVoucher(2, -1, 1, -1, -1);
    QTest::keyClicks(f.txtAmt1, QStringLiteral("99999999999999999999"));
    QCOMPARE(f.txtAmt1->text(), QStringLiteral("99999999999"));
    QTRY_COMPARE(boxes.prompts(), QStringList{QStringLiteral("Amount can not be more than 99,99,99,99,999.99.")});
    boxes.clear();
    const Currency big = Currency::fromText(QStringLiteral("900000000000000"));
    const Currency half = Currency::fromText(QStringLiteral("60000000000"));
    QVERIFY(!f.AmountsInRange(big, Currency(1)));
    QVERIFY(!f.AmountsInRange(Currency::overflow(), Currency(1)));
    QVERIFY(!f.AmountsInRange(Currency(1), Currency::overflow()));
    // Two amounts the books keep whose sum, the voucher's amount, they do not.
    QVERIFY(!f.AmountsInRange(half, half));
    QVERIFY(f.AmountsInRange(Currency::fromText(QStringLiteral("9999999999")), Currency::fromText(QStringLiteral("9999999999"))));
    const QString more = QStringLiteral(" can not be more than 99,99,99,99,999.99.");
    QCOMPARE(boxes.prompts(), (QStringList{"Amount In Row 2" + more, "Amount In Row 2" + more, "Amount In Row 3" + more,
                                           "Amount In Row 1" + more}));
}

// A new document of each entry window whose type has taken the largest 32-bit number this year:
// there is no next number, and the save refuses with the number's message, writing nothing.
void TestEntryRanges::noNumberLeft_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("invoice") << "invoice";
    QTest::newRow("single voucher") << "voucher";
    QTest::newRow("single voucher, VoucherID used up") << "voucher id";
    QTest::newRow("journal") << "journal";
    QTest::newRow("stock journal") << "stock journal";
    QTest::newRow("stock transfer") << "stock transfer";
}

void TestEntryRanges::noNumberLeft()
{
    QFETCH(QString, window);
    const QString year = basQeGlobal::GetFinYearLabel(vb::Today(), true);
    const QString today = vb::SqlDate(vb::Today());
    const QString last = QStringLiteral("2147483647");
    const auto trans = [&](int id, int type, const QString &no, const QString &fy, const QString &voucherID) {
        return QStringLiteral("Insert Into Trans (TransID, VoucherTypeID, VoucherID, VoucherNo, VoucherNoString, FinYear, VoucherDate, "
                              "CreatedByID, CancelStatus, CompanyID) Values (%1, %2, %5, %3, 'X', '%4', %6, 1, 0, 1)")
            .arg(id).arg(type).arg(no, fy, voucherID, today);
    };
    QStringList seed;
    if (window == "invoice") {
        seed << QStringLiteral("Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, FinYear, CancelStatus, VoucherDate, AccountID, "
                               "InvAccID, CompanyID, CreatedByID) Values (1, 7, %1, '%2', 0, %3, 100, 2, 1, 1)").arg(last, year, today);
    } else if (window == "voucher") {
        seed << trans(2, 2, last, year, QStringLiteral("5"));
    } else if (window == "voucher id") {
        // An earlier year's payment holds the largest VoucherID; this year's numbers are free.
        seed << trans(2, 2, QStringLiteral("1"), QStringLiteral("1-2"), last);
    } else if (window == "journal") {
        seed << trans(2, 1, last, year, last);
    } else if (window == "stock journal") {
        seed << QStringLiteral("Insert Into StkJornal (StkJornalID, StkJornalNo, FinYear, CompanyID, VoucherTypeID, CancelStatus, "
                               "StkJornalDate, GodownID, CreatedByID, LastAlteredByID) Values (1, %1, '%2', 1, 51, 0, %3, 1, 1, 1)")
                    .arg(last, year, today);
    } else {
        seed << QStringLiteral("Insert Into StkTransfer (StkTransferID, StkTransferNo, StkTransferNoString, StkTransferDate, FinYear, "
                               "CompanyID, FromGodownID, ToGodownID, Pkgs, CancelStatus, RcvdByID, ExecutionStatusID, CreatedByID, "
                               "LastAlteredByID, VoucherTypeID) Values (2, %1, 'ST-X', %3, '%2', 1, 1, 2, 1, 0, 0, 0, 1, 1, 52)")
                    .arg(last, year, today);
    }
    QVERIFY2(cSQL->Execute_TransactionQueries(seed), qPrintable(cSQL->LastError()));
    const QStringList before = fingerprint();
    ScriptedBoxes boxes;

    if (window == "invoice") {
        auto f = newSale();
        goods(*f, Sand, QStringLiteral("1"), 2, QStringLiteral("10"));
        f->cmdSave->click();
    } else if (window.startsWith(QLatin1String("voucher"))) {
        frmAddEdit_Voucher f;
        f.Connect_AddEditAdvVoucher(2, -1, 1, -1, -1);
        basQeGlobal::SelectComboByItemData(f.cbo1, Party);
        basQeGlobal::SelectComboByItemData(f.cbo2, 1);   // the shipped cash ledger
        f.txtAmt2->setText(QStringLiteral("10"));
        f.cmdSave_Click();
        QVERIFY(f.result() != QDialog::Accepted);
    } else if (window == "journal") {
        frmAddEdit_MultiV f;
        f.Connect_MultiV(1, -1, 1);
        journalLine(f, 1, 1, Party, QStringLiteral("10"));
        journalLine(f, 2, 2, 1, QStringLiteral("10"));
        f.cmdSave_Click();
        QVERIFY(f.result() != QDialog::Accepted);
    } else if (window == "stock journal") {
        frmAE_StkJornal w;
        w.Connect_AddEditStkJournal(-1, 1);
        basQeGlobal::SelectComboByItemData(w.cboGodown, 1);
        stockJournalLine(w, 1, Bolt, QStringLiteral("5"));
        QCOMPARE(modalOpenedBy([&w] { w.cmdSave->click(); }), QString());
    } else {
        frmAE_StkTransfer w;
        w.Connect_StkTransfer(-1, 1);
        basQeGlobal::SelectComboByItemData(w.cboFromGodown, 1);
        basQeGlobal::SelectComboByItemData(w.cboToGodown, 2);
        w.txtPkgs->setText(QStringLiteral("1"));
        QCOMPARE(modalOpenedBy([&w] { w.cmdSave->click(); }), QString());
    }

    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Invalid / Missing Voucher No")});
    QCOMPARE(fingerprint(), before);
}

QTEST_MAIN(TestEntryRanges)
#include "tst_entryranges.moc"
