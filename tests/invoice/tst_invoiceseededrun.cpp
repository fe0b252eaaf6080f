// One seeded run of a few hundred invoices of every kind (sales, purchase, sales return, purchase
// return; cash and credit; goods lines through the product-line pop-up, service lines, discounts
// typed with more than two decimals), keyed, edited and cancelled through the windows the
// operator uses: the invoice window, its print window and the list window. Every invoice is
// checked to the paisa across what the window shows, its stored lines and header, its posting,
// its ledger lines, the printed page, and at the end the quick ledger of every account touched
// and the GSTR-1 summary of every month.
//
// The run is reproducible: ORNIVEX_SEED sets the seed (the default is fixed) and
// ORNIVEX_SEEDED_INVOICES the number of invoices; a failure names the seed and the invoice.
#include "core/QeCDlg.h"
#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "invoice/frmAddEdit_Invoice.h"
#include "lists/ThisApp.h"
#include "lists/frmPopup_SelProd.h"
#include "platform/Settings.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "platform/print/QeVSPrinter.h"
#include "print/frmPrint_InvFormat.h"
#include "records/documents/InvoiceCompute.h"
#include "records/masters/Companies_class.h"
#include "reports/QeCheckDateEdit.h"
#include "reports/frmChild_Reports.h"
#include "reports/frmRpt_QuickLedger.h"
#include "shell/frmChild_Master.h"

#include "../print/PrintTestHelpers.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QtTest>

#include <map>
#include <memory>
#include <random>

using Inv = frmAddEdit_Invoice;
using InvoiceCompute::MoneyText;

namespace {

QString n(int v) { return QString::number(v); }
Currency C(const QString &t) { return Currency::fromText(t); }
QString money(Currency c) { return MoneyText(c); }

// ---- the business ----

// The company is in Maharashtra (27).
struct Party {
    int id;
    int group;          // 27 customer, 26 supplier, 18 cash ledger
    const char *name;
    // A state of 27 is the company's own, and expectedFlag compares against it.
    int state;
    // regType 3 and 4 put a sale into GSTR-1's export row when the party has a GSTIN. Other types
    // go to B2B or B2C by GSTIN alone.
    int regType;
    const char *gstin;  // nullptr: stored as Null
};
// An empty GSTIN and a null one both count as having no GSTIN in expectedFlag and checkGstr1.
// initTestCase stores the empty one as '' and the null one as Null. The apostrophe in one name
// exercises the quote doubling in initTestCase.
const Party kParties[] = {
    {100, 27, "Alpha Traders", 27, 2, "27AAACA1111A1Z1"},
    {101, 27, "Delta Stores", 29, 2, "29AAACD2222D1Z2"},
    {102, 27, "Sez Works", 27, 3, "27AAACS3333S1Z3"},
    {103, 27, "Walkin Outstation", 29, 1, ""},
    {104, 27, "Local Consumer", 27, 1, nullptr},
    {105, 27, "Export House", 33, 4, "33AAACE4444E1Z4"},
    {106, 27, "Sez Unregistered", 24, 3, ""},
    {110, 26, "Omega Supplies", 27, 2, "27AAACO5555O1Z5"},
    {111, 26, "Far Mills", 24, 2, "24AAACF6666F1Z6"},
    {112, 26, "Small Vendor D'Mello", 27, 1, ""},
    {140, 18, "Counter Cash", 27, 0, ""},
};
// Customers are drawn for types 7 and 9, suppliers for 6 and 8.
const int kCustomers[] = {100, 101, 102, 103, 104, 105, 106};
const int kSuppliers[] = {110, 111, 112};
// Ledger 1 is not seeded in kParties, so partyOf returns nullptr for it. Such an invoice then
// falls to the window's flag and to the B2C row.
const int kCashLedgers[] = {1, 140};

// Goods: several units and relations, one without an alternate unit (AltUnitID 0), GST from
// 0 % to 28 % with cess. Services: the shipped three (18 %), one zero-rated, one with cess.
const QStringList kSeed = {
    QStringLiteral("Update Companies Set StateID = 27, GSTNo = '27AABCS1234F1Z5' Where CompanyID = 1"),
    QStringLiteral("Insert Into Products (ProductID, ProductCode, ProductName, PrintName, Description, HSNCode, IsService, IsDisabled, "
                   "GSTGroupID, ProdUnitID, AltUnitID, UnitRelation, MRP, PurRate, CessRate, CreatedByID) Values "
                   "(20, 'HB', 'Hex Bolt', '', 'M10 zinc', '7318', 0, 0, 7, 2, 10, 12, 10.5, 8.25, 0, 1),"
                   "(21, 'CEM', 'Cement Bag', '', '50 kg', '2523', 0, 0, 8, 3, 0, 0, 385, 340.5, 1, 1),"
                   "(22, '', 'Basmati Rice', 'Rice (Basmati)', '', '1006', 0, 0, 2, 3, 3, 1, 52.35, 47.8, 0, 1),"
                   "(23, 'PT', 'Paint Tin', '', 'Enamel 1 ltr', '3208', 0, 0, 5, 5, 0, 1, 249.99, 199.5, 0, 1),"
                   "(24, 'SR', 'Silk Saree', '', 'Handloom', '5007', 0, 0, 5, 2, 11, 3, 1499, 1150, 0, 1),"
                   "(25, 'NB', 'Note Book', '', '', '4820', 0, 0, 1, 1, 0, 0, 45, 38, 0, 1),"
                   "(30, 'CNS', 'Consulting', '', 'Advice', '998311', -1, 0, 1, 1, 1, 1, 0, 0, 0, 1),"
                   "(31, 'HALL', 'Hall Hire', '', 'Banquet', '997212', -1, 0, 8, 1, 1, 1, 0, 0, 12, 1)"),
};
// Goods are chosen in the product-line pop-up.
const int kGoods[] = {20, 21, 22, 23, 24, 25};
// Service heads are typed as numbers into the service grid's head cell. IDs 1 to 3 are not
// inserted by kSeed.
const int kServices[] = {1, 2, 3, 30, 31};

// The expected posting sides come from InvoiceCompute::GetPostingSides. The stored TransDetails
// and the quick ledgers are both checked against these accounts.
int debitAccount(int type, int party) { return InvoiceCompute::GetPostingSides(type, party).DebitAccID; }
int creditAccount(int type, int party) { return InvoiceCompute::GetPostingSides(type, party).CreditAccID; }

// ---- what one invoice is, as its window showed it at the save ----

struct Line {
    bool service = false;
    int product = 0;
    QString description, hsn;
    Currency qty, rate, disPct, discount, taxable, sgstPct, cgstPct, cessPct, sgst, cgst, cess, amount, netRate;
    // Quantities in the master and alternate units and the unit relation. These are compared only
    // for goods lines.
    Currency mqty, aqty, ur;
    int selUnit = 0, masterUnit = 0, altUnit = 0;
};

// Filled by capture just before Save. id and number are set from the database afterwards, and
// cancelled is set by the cancel phase.
struct Invoice {
    // The newest VoucherID after the save, read as Max(VoucherID).
    int id = 0;
    int type = 7;
    bool cash = false;
    int account = 0;
    int windowFlag = 0;        // the window's within (0) or out of (-1) state choice
    QDate date;
    // The VoucherNoString read back after the save. An edit keeps it.
    QString number;
    Currency total, discount, roundup, net;
    Currency sumTaxable, sumCGST, sumSGST, sumCess;   // the summary grid
    QList<Line> lines;
    bool cancelled = false;
};

// A linear search that returns nullptr for any id not in kParties.
const Party *partyOf(int id)
{
    for (const Party &p : kParties)
        if (p.id == id) return &p;
    return nullptr;
}

// The inter-state flag the save stores: a credit party with a GSTIN by the two states, anything
// else as the window chose.
int expectedFlag(const Invoice &v)
{
    const Party *p = partyOf(v.account);
    const bool gstin = !v.cash && p && p->gstin && *p->gstin;
    // Delta Stores (state 29, with a GSTIN) gives -1, and Alpha Traders (state 27) gives 0. Walkin
    // Outstation has an empty GSTIN, so it keeps the window's choice.
    if (gstin) return p->state == 27 ? 0 : -1;
    return v.windowFlag;
}

// The text of one cell of the print document, whatever lines or sizes it was drawn in.
QString printedCell(const QePrintEngine &e, int table, int row, int col)
{
    QString s;
    for (const QePrintEngine::Page &p : e.Pages())
        for (const QePrintEngine::PageOp &op : p.ops)
            if (op.kind == QePrintEngine::PageOp::Text && !op.repeated && op.table == table && op.row == row && op.col == col)
                s += op.text;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return s.remove(blanks);
}

// found stays false when the totals block cannot be located. The figures are kept as the page
// printed them.
struct Printed {
    bool found = false;
    QString total, discount, roundup, net, taxValue;
    QStringList lineAmounts;
};

// The figures of the invoice's item table: its line amounts and its totals block, found by the
// captions beside them.
Printed readPrinted(const QePrintEngine &e)
{
    // The first pass finds the table and row of the "Net Amount" caption; if it appears more than
    // once, the last one wins. The second pass maps the captions in columns 3 and 10 of that table
    // to their rows.
    Printed out;
    int table = -1, netRow = 0;
    std::map<QString, int> labelRow;
    for (const QePrintEngine::Page &p : e.Pages())
        for (const QePrintEngine::PageOp &op : p.ops) {
            if (op.kind != QePrintEngine::PageOp::Text || op.repeated) continue;
            if (op.text.trimmed() == QLatin1String("Net Amount")) {
                table = op.table;
                netRow = op.row;
            }
        }
    // With no "Net Amount" caption on any page, nothing is read and found stays false.
    if (table < 0) return out;
    for (const QePrintEngine::Page &p : e.Pages())
        for (const QePrintEngine::PageOp &op : p.ops)
            if (op.kind == QePrintEngine::PageOp::Text && op.table == table && !op.repeated && (op.col == 10 || op.col == 3))
                labelRow.emplace(op.text.trimmed(), op.row);
    // All four captions must be present; otherwise found stays false and checkPrinted records a
    // fault.
    if (!labelRow.count(QStringLiteral("Total")) || !labelRow.count(QStringLiteral("Discount"))
        || !labelRow.count(QStringLiteral("Roundup")) || !labelRow.count(QStringLiteral("Tax Value")))
        return out;
    out.found = true;
    out.total = printedCell(e, table, labelRow[QStringLiteral("Total")], 12);
    out.discount = printedCell(e, table, labelRow[QStringLiteral("Discount")], 12);
    out.roundup = printedCell(e, table, labelRow[QStringLiteral("Roundup")], 12);
    out.net = printedCell(e, table, netRow, 12);
    // The tax value is read from column 4 of its row, while the other totals come from column 12.
    out.taxValue = printedCell(e, table, labelRow[QStringLiteral("Tax Value")], 4);
    // Item rows are read from row 2 up to the Total row. A row counts as a line only when its
    // column 1 holds text.
    for (int r = 2; r < labelRow[QStringLiteral("Total")]; ++r) {
        if (printedCell(e, table, r, 1).isEmpty()) continue;   // the rows that pad the page
        out.lineAmounts << printedCell(e, table, r, 12);
    }
    return out;
}

} // namespace

// Keys, edits and cancels invoices through the real windows. Each disagreement is collected in
// m_faults, and the run fails once at the end with the seed and a list of the faults.
class TestInvoiceSeededRun : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void seededRun();

private:
    // ---- random choices ----
    int pick(int count) { return int(std::uniform_int_distribution<int>(0, count - 1)(m_rng)); }
    // True for percent draws out of 100, e.g. chance(30) is true for draws 0 to 29.
    bool chance(int percent) { return pick(100) < percent; }
    // The array size is deduced, so the draw always falls within the list.
    template <typename T, size_t N> T oneOf(const T (&list)[N]) { return list[size_t(pick(int(N)))]; }
    // An amount of up to `whole` rupees with `decimals` decimals (never 0).
    QString amount(int whole, int decimals);
    // One of 365 days from 1 April 2024, which ends on 31 March 2025. That is the range the list
    // windows, quick ledgers and GSTR-1 months cover.
    QDate someDate() { return QDate(2024, 4, 1).addDays(pick(365)); }
    // Appends one of the extras drawn at random. The extras hold quotes, an ampersand and a
    // percent sign that must survive storing and printing.
    QString someText(const QString &base);

    // ---- keying through the windows ----
    void keyInvoice(Inv *f, int type);
    void addGoodsLine(Inv *f, int type);
    // Returns the row it keyed.
    int addServiceLine(Inv *f, bool headless);
    void typeDiscount(Inv *f);
    // False when it left the invoice as it was loaded.
    bool editInvoice(Inv *f, const Invoice &stored);
    // Presses Save as the operator does, answering the questions, and reads the page the print
    // window built. False when the window refused.
    bool pressSave(Inv *f, const QString &who, Printed *printed, bool pdf);
    // Reads the window's header figures, its summary grid and every counted row: visible goods
    // rows with a product, then visible service rows with a positive value.
    Invoice capture(const Inv *f, int type) const;

    // ---- the checks, each noting what disagrees ----
    void fault(const QString &who, const QString &what, const QString &actual, const QString &expected);
    void agree(const QString &who, const QString &what, const QString &actual, const QString &expected)
    {
        if (actual != expected) fault(who, what, actual, expected);
    }
    // The two amounts are compared as Currency and shown as plain text only in the fault.
    void agree(const QString &who, const QString &what, Currency actual, Currency expected)
    {
        if (actual != expected) fault(who, what, actual.toPlainText(), expected.toPlainText());
    }
    void checkWindow(const QString &who, const Invoice &v);
    void checkStored(const QString &who, const Invoice &v);
    void checkLoaded(const QString &who, const Inv *f, const Invoice &v);
    void checkPrinted(const QString &who, const Invoice &v, const Printed &p);
    void checkLedgers();
    void checkGstr1();

    // ---- the list window of a type ----
    frmChild_Master *listOf(int type);
    bool selectInList(frmChild_Master *list, int id);

    // The database is shared by every window and by cSQL, and it is dropped last in
    // cleanupTestCase.
    std::unique_ptr<TestDatabase> m_db;
    // Answers are queued here for the message boxes. pressSave and the phases clear the queue
    // before each save, so the prompts compared belong to that save alone.
    std::unique_ptr<ScriptedBoxes> m_boxes;
    // Seeded once in initTestCase. Every random choice in the run comes from this one generator.
    std::mt19937 m_rng;
    // The fixed default seed, replaced by ORNIVEX_SEED when that is set.
    quint32 m_seed = 20250115;
    QMap<int, Invoice> m_invoices;   // by VoucherID
    // One list window per type, kept open for the whole run and destroyed first in
    // cleanupTestCase.
    std::map<int, std::unique_ptr<frmChild_Master>> m_lists;
    QStringList m_faults;
    int m_printed = 0;
    int m_pdfs = 0;
    // The PDFs exported by pressSave go here and are removed along with the directory.
    QTemporaryDir m_pdfDir;
};

void TestInvoiceSeededRun::initTestCase()
{
    isolateSettings();
    // qEnvironmentVariableIntValue gives 0 for text that is not a number, so such a value runs
    // with seed 0.
    if (qEnvironmentVariableIsSet("ORNIVEX_SEED")) m_seed = quint32(qEnvironmentVariableIntValue("ORNIVEX_SEED"));
    m_rng.seed(m_seed);
    // The seed is logged so a failing run can be repeated exactly.
    qInfo("seed %u", m_seed);
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    QStringList sql = kSeed;
    for (const Party &p : kParties) {
        QString name = QString::fromLatin1(p.name);
        // A quote is doubled inside the SQL literal, so "D'Mello" is stored as typed.
        name.replace(QLatin1Char('\''), QLatin1String("''"));
        // The group fills both AccountGroupID and BaseGroupID.
        sql << QStringLiteral("Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, StateID, RegTypeID, GSTNo, "
                              "AddressLine1, City, CreatedByID) Values (%1, '%2', %3, %3, %4, %5, %6, 'Main Road', 'Town', 1)")
                   .arg(p.id).arg(name).arg(p.group).arg(p.state).arg(p.regType)
                   .arg(p.gstin ? QLatin1Char('\'') + QString::fromLatin1(p.gstin) + QLatin1Char('\'') : QStringLiteral("Null"));
    }
    // The products and accounts go in together. On failure, the database's last error is shown.
    QVERIFY2(cSQL->Execute_TransactionQueries(sql), qPrintable(cSQL->LastError()));
    // The company record is loaded again after its state and GSTIN were updated by kSeed.
    QVERIFY(cCompany->GetRec(QStringLiteral("CompanyID=1")));
    // The print window's page: the defaults, on a margin that leaves the table its widths.
    vb::SaveSetting(vb::AppName(), QStringLiteral("udLM"), QStringLiteral("frmPrint_InvFormat"), QStringLiteral("400"));
    m_boxes = std::make_unique<ScriptedBoxes>();
    // No modal driver is left queued, so the first dialog of the run meets the driver the run
    // pushed for it.
    ThisApp::ClearModalDrivers();
    // With developer mode off, the save shows no category message among the prompts the run
    // compares.
    IsDevMode = false;
}

void TestInvoiceSeededRun::cleanupTestCase()
{
    m_lists.clear();
    // The file-dialog driver and modal drivers are cleared so none outlives the run.
    QeCDlg::SetFileDialogDriver({});
    ThisApp::ClearModalDrivers();
    m_boxes.reset();
    m_db.reset();
}

// Draws a count of the smallest unit and scales it to raw Currency, where 10000 raw is one whole
// unit. For example, amount(20, 2) draws from 1 to 2000; a draw of 1234 becomes raw 123400, i.e.
// "12.34".
QString TestInvoiceSeededRun::amount(int whole, int decimals)
{
    // Any decimals above 3 are treated as 3.
    const int64_t scale = decimals == 0 ? 1 : decimals == 1 ? 10 : decimals == 2 ? 100 : 1000;
    // The draw runs from 1 to whole × scale, so the amount is never 0 and never above whole.
    const int64_t units = 1 + std::uniform_int_distribution<int64_t>(0, int64_t(whole) * scale - 1)(m_rng);
    return Currency::fromRaw(units * (10000 / scale)).toPlainText();
}

QString TestInvoiceSeededRun::someText(const QString &base)
{
    static const char *const extras[] = {"", " as per PO 'A-17'", " (urgent)", " 50% advance", " O'Brien & Sons"};
    return base + QString::fromLatin1(oneOf(extras));
}

// ---- keying -------------------------------------------------------------------------------------

void TestInvoiceSeededRun::addGoodsLine(Inv *f, int type)
{
    const int row = f->fp->Rows() - 1;
    f->fp->setRow(row);
    f->fp->setCol(Inv::gProductName);
    const int product = oneOf(kGoods);
    const bool decimalQty = chance(30);
    // Either a quantity of up to 20 with 1 to 3 decimals, or a whole count from 1 to 40.
    const QString qty = decimalQty ? amount(20, pick(3) + 1) : n(1 + pick(40));
    const bool ownText = chance(25);
    const QString text = someText(QStringLiteral("Lot ") + n(pick(900) + 100));
    bool taken = false;
    ThisApp::PushModalDriver([&](QDialog *d) {
        // Any other dialog is rejected so the modal loop never waits.
        auto *pop = qobject_cast<frmPopup_SelProd *>(d);
        if (!pop) { d->reject(); return; }
        // The product is chosen first, because FillUnits refills the unit combo for it.
        basDBCombo::SelectBoundItem(pop->cboProduct, product);
        pop->FillUnits();
        // Any unit the product offers; the first is selected already.
        if (pop->cboUnit->count() > 1 && chance(50)) pop->cboUnit->setCurrentIndex(pick(pop->cboUnit->count()));
        pop->txtQty->setText(qty);
        if (ownText) pop->txtDesc->setText(text);
        // popup_IsDataSaved tells whether the pop-up accepted the line. A pop-up still showing
        // after Done is rejected so EditGoodsLine can return.
        pop->cmdDone->click();
        taken = pop->popup_IsDataSaved;
        if (pop->isVisible()) pop->reject();
    });
    f->EditGoodsLine();
    // A refused line is recorded with the prompts it raised, and nothing more is edited on it.
    if (!taken) {
        fault(QStringLiteral("product %1").arg(product), QStringLiteral("pop-up refused the line"), m_boxes->prompts().join(QLatin1Char('/')), QString());
        return;
    }
    // Now and then a rate of its own (up to three decimals), a discount or another GST rate.
    if (chance(25)) f->fp->EditCellText(row, Inv::gRate, amount(type == 6 || type == 8 ? 400 : 500, pick(4)));
    if (chance(30)) {
        static const char *const discounts[] = {"5", "2.5", "10", "12.75", "0.5"};
        f->fp->EditCellText(row, Inv::gDisPct, QString::fromLatin1(oneOf(discounts)));
    }
    if (chance(10)) {
        static const char *const rates[] = {"12", "0.25", "3", "0"};
        // A rate of 0 gives a tax-free line, and 0.25 gives a taxed one with a fractional rate.
        f->fp->EditCellText(row, Inv::gIGSTPct, QString::fromLatin1(oneOf(rates)));
    }
}

// With headless set, only the value is typed and the head cell is left empty. This is the case the
// save must refuse, and the returned row is the number its message names.
int TestInvoiceSeededRun::addServiceLine(Inv *f, bool headless)
{
    const int row = f->fg->Rows() - 1;
    if (!headless) f->fg->EditCellText(row, Inv::sServiceHead, n(oneOf(kServices)));
    // Values as typed, to the paisa (the cell refuses a third decimal).
    f->fg->EditCellText(row, Inv::sTaxableService, amount(chance(20) ? 20000 : 1500, 2));
    return row;
}

void TestInvoiceSeededRun::typeDiscount(Inv *f)
{
    // The total is read from the window's label, so lines must be keyed first.
    const Currency total = C(f->lbTotalAmt->text());
    // Totals of 2 or less get no discount.
    if (total <= Currency(2)) return;
    // Up to about a twentieth of the total; a third of them typed with three decimals.
    const int whole = std::max(1, int(total.wholeUnits() / 20));
    f->txtDiscount->setText(amount(whole, chance(35) ? 3 : 2));
}

void TestInvoiceSeededRun::keyInvoice(Inv *f, int type)
{
    // The voucher date is one of the fiscal year's days.
    Inv::SetPickerDate(f->txtVDate, QDateTime(someDate(), QTime()));
    const bool cash = chance(30);
    // optPayMode[0] is cash and [1] is credit, the same pair capture reads back.
    if (cash) {
        f->optPayMode[0]->setChecked(true);
        f->txtWCName->setText(chance(30) ? QStringLiteral("Joseph D'Souza") : QStringLiteral("Ravi Kumar"));
        if (chance(50)) f->txtWCMobile->setText(QStringLiteral("9822000001"));
        basQeGlobal::SelectComboByItemData(f->cboCashLgr, oneOf(kCashLedgers));
    } else {
        f->optPayMode[1]->setChecked(true);
        basQeGlobal::SelectComboByItemData(f->cboPartyName, type == 7 || type == 9 ? oneOf(kCustomers) : oneOf(kSuppliers));
        // UpdatePartyInfo loads the chosen party into the window before any lines are keyed.
        f->UpdatePartyInfo();
    }
    // Most type 6 invoices carry the party's own invoice number, dated the same day as the
    // voucher.
    if (type == 6 && chance(70)) {
        f->txtPInvNo->setText(QStringLiteral("SB/") + n(pick(9000)));
        Inv::SetPickerDate(f->txtPInvDate, Inv::PickerDate(f->txtVDate));
    }
    if (chance(40)) f->txtRemark->setText(someText(QStringLiteral("Dispatch")));

    const int goods = pick(5);                   // 0 to 4 goods lines
    // Three invoices in five have no service line; the rest have one or two.
    const int services = chance(40) ? 1 + pick(2) : 0;
    for (int i = 0; i < goods; ++i) addGoodsLine(f, type);
    // Now and then a line taken away again.
    if (goods > 1 && chance(15)) {
        // The row to delete is drawn from 1 to the number of goods keyed.
        f->fp->setRow(1 + pick(goods));
        f->cmdDelRow->click();
    }
    for (int i = 0; i < services; ++i) addServiceLine(f, false);
    // An invoice that drew no lines gets one goods line, so every invoice has at least one.
    if (goods == 0 && services == 0) addGoodsLine(f, type);
    // The discount comes last because typeDiscount reads the finished total.
    if (chance(40)) typeDiscount(f);
}

// Draws one of six edits with equal chance. Only case 0 leaves the loaded invoice as it is;
// seededRun then compares every stored row before and after the save.
bool TestInvoiceSeededRun::editInvoice(Inv *f, const Invoice &stored)
{
    switch (pick(6)) {
    case 0:   // untouched: open and save
        return false;
    case 1:
        typeDiscount(f);
        break;
    case 2:
        addServiceLine(f, false);
        break;
    case 3: {
        // A goods line of its own rate, or a new goods line.
        int row = 0;
        for (int r = 1; r < f->fp->Rows() && !row; ++r)
            if (!f->fp->RowHidden(r) && f->fp->TextMatrix(r, Inv::gProdID).toInt() > 0) row = r;
        if (row) f->fp->EditCellText(row, Inv::gRate, amount(300, 2));
        else addGoodsLine(f, stored.type);
        break;
    }
    case 4:
        addGoodsLine(f, stored.type);
        if (chance(50)) f->txtDiscount->clear();
        break;
    case 5:
        // A credit invoice gets a party drawn again from its side's list, which may be the same
        // party. A cash invoice keeps its ledger.
        if (!stored.cash) {
            basQeGlobal::SelectComboByItemData(f->cboPartyName, stored.type == 7 || stored.type == 9 ? oneOf(kCustomers) : oneOf(kSuppliers));
            f->UpdatePartyInfo();
        }
        f->txtRemark->setText(someText(QStringLiteral("Changed")));
        break;
    }
    return true;
}

bool TestInvoiceSeededRun::pressSave(Inv *f, const QString &who, Printed *printed, bool pdf)
{
    // Answers are queued in the order the questions come. The Yes to missing products is queued
    // only when the summary shows no goods quantity, and the Yes to printing is always queued. The
    // driver reads the print window's page, optionally exports it to PDF, and then rejects every
    // dialog it sees.
    m_boxes->clear();
    // A total quantity of 0 or less means only service lines were keyed.
    const bool noGoods = C(f->fs->TextMatrix(Inv::sumTotalQty, 1)) <= Currency();
    if (noGoods) m_boxes->queueButton(vb::vbYes);   // "Missing Invoice Product Details. Sure To Proceed ?"
    m_boxes->queueButton(vb::vbYes);                // "Would you like to Print this Voucher ?"
    bool shown = false;
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *w = qobject_cast<frmPrint_InvFormat *>(d);
        if (w) {
            shown = true;
            *printed = readPrinted(*w->vp);
            if (pdf) {
                // Each PDF gets its own numbered file in the temporary directory.
                const QString path = m_pdfDir.filePath(QStringLiteral("invoice%1.pdf").arg(++m_pdfs));
                // The file dialog is answered with the chosen path and accepted. The driver is
                // cleared right after, so no later file dialog is answered by it.
                QeCDlg::SetFileDialogDriver([path](QFileDialog &dlg) {
                    dlg.selectFile(path);
                    return true;
                });
                w->cmdExportPDF->click();
                QeCDlg::SetFileDialogDriver({});
                const QString text = printtest::pdfPages(path).join(QLatin1Char('\n'));
                // The extracted PDF text must contain the printed total and net amount. Only the
                // first 4000 characters of the text go into a fault.
                for (const QString &figure : {printed->total, printed->net})
                    if (!text.contains(figure)) fault(who, QStringLiteral("PDF text holds ") + figure, text.left(4000), figure);
            }
        }
        d->reject();
    });
    f->cmdSave->click();
    // The print window never opened, so the save was refused or stopped before its question. The
    // unused driver is cleared so it cannot catch a later dialog.
    if (!shown) {
        ThisApp::ClearModalDrivers();
        return false;
    }
    ++m_printed;
    return true;
}

Invoice TestInvoiceSeededRun::capture(const Inv *f, int type) const
{
    auto cur = [](const QeFlexGrid *g, int r, int c) { return C(g->TextMatrix(r, c)); };
    Invoice v;
    v.type = type;
    v.cash = f->optPayMode[0]->isChecked();
    v.account = basQeGlobal::GetComboItemData(v.cash ? f->cboCashLgr : f->cboPartyName);
    // Item data of 0 in the inter-state combo means within the state; any other value is recorded
    // as -1.
    v.windowFlag = basQeGlobal::GetComboItemData(f->cboInterstate) == 0 ? 0 : -1;
    v.date = Inv::PickerDate(f->txtVDate).date();
    v.total = C(f->lbTotalAmt->text());
    // The discount is read from the typed text, keeping all its decimals, rather than from a
    // label.
    v.discount = InvoiceCompute::ReadAmount(f->txtDiscount->text());
    v.roundup = C(f->lbRoundup->text());
    v.net = C(f->lbNetAmt->text());
    v.sumTaxable = cur(f->fs, Inv::sumTaxable, 1);
    v.sumCGST = cur(f->fs, Inv::sumCGST, 1);
    v.sumSGST = cur(f->fs, Inv::sumSGST, 1);
    v.sumCess = cur(f->fs, Inv::sumCess, 1);
    // Goods rows are read before service rows. This is the order checkStored expects the stored
    // lines in, and checkPrinted the printed amounts.
    for (int r = 1; r < f->fp->Rows(); ++r) {
        if (f->fp->RowHidden(r) || f->fp->TextMatrix(r, Inv::gProdID).toInt() <= 0) continue;
        const QeFlexGrid *g = f->fp;
        Line l;
        l.product = g->TextMatrix(r, Inv::gProdID).toInt();
        l.description = g->TextMatrix(r, Inv::gDescription).trimmed();
        l.hsn = g->TextMatrix(r, Inv::gHSNCode).trimmed();
        l.qty = cur(g, r, Inv::gQty);
        l.rate = cur(g, r, Inv::gRate);
        l.disPct = cur(g, r, Inv::gDisPct);
        l.discount = cur(g, r, Inv::gDiscount);
        l.taxable = cur(g, r, Inv::gTaxableAmt);
        l.sgstPct = cur(g, r, Inv::gSGSTPct);
        l.cgstPct = cur(g, r, Inv::gCGSTPct);
        l.cessPct = cur(g, r, Inv::gCessPct);
        l.sgst = cur(g, r, Inv::gSGST);
        l.cgst = cur(g, r, Inv::gCGST);
        l.cess = cur(g, r, Inv::gCess);
        l.amount = cur(g, r, Inv::gAmount);
        l.netRate = cur(g, r, Inv::gNetRate);
        l.mqty = cur(g, r, Inv::gMQty);
        l.aqty = cur(g, r, Inv::gAQty);
        l.ur = cur(g, r, Inv::gUR);
        l.selUnit = g->TextMatrix(r, Inv::gSelUnitID).toInt();
        l.masterUnit = g->TextMatrix(r, Inv::gMUnitID).toInt();
        l.altUnit = g->TextMatrix(r, Inv::gAUnitID).toInt();
        v.lines << l;
    }
    for (int r = 1; r < f->fg->Rows(); ++r) {
        const QeFlexGrid *g = f->fg;
        // Hidden service rows and rows with no positive value are not counted.
        if (g->RowHidden(r) || cur(g, r, Inv::sTaxableService) <= Currency()) continue;
        Line l;
        l.service = true;
        l.product = g->TextMatrix(r, Inv::sServiceHead).toInt();
        l.description = g->TextMatrix(r, Inv::sDescription).trimmed();
        l.hsn = g->TextMatrix(r, Inv::sHSNCode).trimmed();
        l.qty = Currency(1);
        l.taxable = cur(g, r, Inv::sTaxableService);
        l.rate = l.taxable;
        l.sgstPct = cur(g, r, Inv::sSGSTPct);
        l.cgstPct = cur(g, r, Inv::sCGSTPct);
        l.cessPct = cur(g, r, Inv::sCessPct);
        l.sgst = cur(g, r, Inv::sSGST);
        l.cgst = cur(g, r, Inv::sCGST);
        l.cess = cur(g, r, Inv::sCess);
        l.amount = cur(g, r, Inv::sAmount);
        l.netRate = l.amount;
        v.lines << l;
    }
    return v;
}

// ---- checks -------------------------------------------------------------------------------------

void TestInvoiceSeededRun::fault(const QString &who, const QString &what, const QString &actual, const QString &expected)
{
    // A fault reads, for example: seed 20250115, invoice 3 (type 7): window net amount: "987",
    // expected "988".
    m_faults << QStringLiteral("seed %1, %2: %3: \"%4\", expected \"%5\"").arg(m_seed).arg(who, what, actual, expected);
}

// The window agrees with itself: its lines make its total and summary, and the net amount is
// the total less the discount, rounded as the invoice rounds.
void TestInvoiceSeededRun::checkWindow(const QString &who, const Invoice &v)
{
    // Every counted line must satisfy amount = taxable + CGST + SGST + cess, and no counted line
    // may have an amount of zero.
    Currency amount, taxable, cgst, sgst, cess;
    for (const Line &l : v.lines) {
        amount += l.amount;
        // Only goods lines make up the summary's taxable value; service lines count in the taxes
        // and the total.
        if (!l.service) taxable += l.taxable;
        cgst += l.cgst;
        sgst += l.sgst;
        cess += l.cess;
        agree(who, QStringLiteral("line amount = taxable + taxes"), l.amount, l.taxable + l.cgst + l.sgst + l.cess);
        if (l.amount.isZero()) fault(who, QStringLiteral("a counted line of no amount"), QString(), QString());
    }
    agree(who, QStringLiteral("window total = its lines"), v.total, amount);
    agree(who, QStringLiteral("window taxable value"), v.sumTaxable, taxable);
    agree(who, QStringLiteral("window CGST"), v.sumCGST, cgst);
    agree(who, QStringLiteral("window SGST"), v.sumSGST, sgst);
    agree(who, QStringLiteral("window cess"), v.sumCess, cess);
    // The total less the discount is rounded half-even to paise, then to whole rupees, and the
    // difference is the round-off. For example, 1,000.00 − 12.345 = 987.655 becomes 987.66, then
    // 988, a round-off of 0.34. Likewise 986.50 becomes 986, a round-off of −0.50.
    const Currency before = (v.total - v.discount).roundHalfEven(2);
    agree(who, QStringLiteral("window net amount"), v.net, before.roundHalfEven(0));
    agree(who, QStringLiteral("window round-off"), v.roundup, v.net - before);
}

// Compares the header, every line, the single posting and its ledger lines with what the window
// showed before the save.
void TestInvoiceSeededRun::checkStored(const QString &who, const Invoice &v)
{
    const QString id = n(v.id);
    QeRecordsetPtr h = cSQL->GetRecordset(QStringLiteral("Select * From Vouchers Where VoucherID=") + id);
    if (!h->IsOpen() || h->IsEOF()) {
        fault(who, QStringLiteral("stored header"), QStringLiteral("missing"), QString());
        return;
    }
    auto hc = [&h](const char *col) { return Currency::fromVariant(h->Value(QString::fromLatin1(col))); };
    auto hi = [&h](const char *col) { return h->Value(QString::fromLatin1(col)).toInt(); };
    // The stored flag decides whether the header keeps its taxes as CGST and SGST or as IGST.
    const int flag = expectedFlag(v);
    agree(who, QStringLiteral("header type"), n(hi("VoucherTypeID")), n(v.type));
    agree(who, QStringLiteral("header account"), n(hi("AccountID")), n(v.account));
    // Cash is stored as pay mode 1, credit as 2, and a cancelled voucher as -1.
    agree(who, QStringLiteral("header pay mode"), n(hi("PayModeID")), v.cash ? QStringLiteral("1") : QStringLiteral("2"));
    agree(who, QStringLiteral("header cancel mark"), n(hi("CancelStatus")), v.cancelled ? QStringLiteral("-1") : QStringLiteral("0"));
    agree(who, QStringLiteral("header inter-state flag"), n(hi("IsInterstate")), n(flag));
    agree(who, QStringLiteral("header number"), h->Text(QStringLiteral("VoucherNoString")), v.number);
    agree(who, QStringLiteral("header date"), h->Value(QStringLiteral("VoucherDate")).toDateTime().date().toString(Qt::ISODate),
          v.date.toString(Qt::ISODate));
    agree(who, QStringLiteral("header total"), hc("TotalAmount"), v.total);
    agree(who, QStringLiteral("header discount, as typed"), hc("Discount"), v.discount);
    agree(who, QStringLiteral("header round-off"), hc("Roundup"), v.roundup);
    agree(who, QStringLiteral("header net amount"), hc("NetAmount"), v.net);
    agree(who, QStringLiteral("header taxable value"), hc("Total_Taxable"), v.sumTaxable);
    agree(who, QStringLiteral("header CGST"), hc("Total_CGST"), flag == 0 ? v.sumCGST : Currency());
    agree(who, QStringLiteral("header SGST"), hc("Total_SGST"), flag == 0 ? v.sumSGST : Currency());
    // Out of state, the header's IGST is the window's CGST and SGST summed, and both of those are
    // 0. Within the state, IGST is 0.
    agree(who, QStringLiteral("header IGST"), hc("Total_IGST"), flag == 0 ? Currency() : v.sumCGST + v.sumSGST);
    agree(who, QStringLiteral("header cess"), hc("Total_Cess"), v.sumCess);
    // The header's total tax includes cess.
    agree(who, QStringLiteral("header tax"), hc("Total_Tax"), v.sumCGST + v.sumSGST + v.sumCess);
    cSQL->DisconnectRecordset(h);

    // The lines, goods then services, each as its row showed it.
    QeRecordsetPtr d = cSQL->GetRecordset(QStringLiteral("Select * From VoucherDetails Where VoucherID=") + id
                                          + QStringLiteral(" Order By VoucherDetailID"));
    int k = 0;
    Currency sum;
    // Every stored row is counted and summed, even beyond the captured lines, so a surplus row
    // shows up in the count and sum checks after the loop.
    while (d->IsOpen() && !d->IsEOF()) {
        auto dc = [&d](const char *col) { return Currency::fromVariant(d->Value(QString::fromLatin1(col))); };
        auto di = [&d](const char *col) { return d->Value(QString::fromLatin1(col)).toInt(); };
        sum += dc("Amount");
        if (k < v.lines.size()) {
            const Line &l = v.lines[k];
            const QString w = who + QStringLiteral(" line ") + n(k + 1);
            agree(w, QStringLiteral("product"), n(di("ProductID")), n(l.product));
            agree(w, QStringLiteral("service mark"), n(di("IsService")), l.service ? QStringLiteral("-1") : QStringLiteral("0"));
            agree(w, QStringLiteral("description"), d->Text(QStringLiteral("Description")), l.description);
            agree(w, QStringLiteral("HSN code"), d->Text(QStringLiteral("HSNCode")), l.hsn);
            agree(w, QStringLiteral("quantity"), dc("Qty_Selected"), l.qty);
            agree(w, QStringLiteral("rate"), dc("MRP_Selected"), l.rate);
            agree(w, QStringLiteral("discount %"), dc("ProdDiscRate"), l.disPct);
            agree(w, QStringLiteral("discount"), dc("ProdDiscount"), l.discount);
            agree(w, QStringLiteral("taxable"), dc("TaxableAmount"), l.taxable);
            agree(w, QStringLiteral("SGST %"), dc("SGSTRate"), l.sgstPct);
            agree(w, QStringLiteral("CGST %"), dc("CGSTRate"), l.cgstPct);
            // On each stored line, the IGST rate and amount are expected to be the row's SGST and
            // CGST added, whatever the header's flag.
            agree(w, QStringLiteral("IGST %"), dc("IGSTRate"), l.sgstPct + l.cgstPct);
            agree(w, QStringLiteral("cess %"), dc("CessRate"), l.cessPct);
            agree(w, QStringLiteral("SGST"), dc("SGST"), l.sgst);
            agree(w, QStringLiteral("CGST"), dc("CGST"), l.cgst);
            agree(w, QStringLiteral("IGST"), dc("IGST"), l.sgst + l.cgst);
            agree(w, QStringLiteral("cess"), dc("Cess"), l.cess);
            agree(w, QStringLiteral("amount"), dc("Amount"), l.amount);
            agree(w, QStringLiteral("net rate"), dc("NetRate_Selected"), l.netRate);
            if (!l.service) {
                agree(w, QStringLiteral("master quantity"), dc("Qty_MasterUnit"), l.mqty);
                agree(w, QStringLiteral("alternate quantity"), dc("Qty_AltUnit"), l.aqty);
                agree(w, QStringLiteral("unit relation"), dc("UnitRelation"), l.ur);
                agree(w, QStringLiteral("units"), QStringLiteral("%1/%2/%3").arg(di("SelectedUnitID")).arg(di("MasterUnitID")).arg(di("AltUnitID")),
                      QStringLiteral("%1/%2/%3").arg(l.selUnit).arg(l.masterUnit).arg(l.altUnit));
                // Every goods line must be stored with a positive selected unit.
                if (l.selUnit <= 0) fault(w, QStringLiteral("a unit"), n(l.selUnit), QStringLiteral("a real unit"));
            }
        }
        ++k;
        d->MoveNext();
    }
    cSQL->DisconnectRecordset(d);
    agree(who, QStringLiteral("stored lines"), n(k), n(int(v.lines.size())));
    agree(who, QStringLiteral("stored lines make the total"), sum, v.total);

    // The posting: one books row of the net amount, its debit and credit line.
    const QString criteria = QStringLiteral(" From Trans Where VoucherTypeID=") + n(v.type) + QStringLiteral(" and VoucherID=") + id;
    agree(who, QStringLiteral("books rows"), cSQL->GetText(QStringLiteral("Select Count(*)") + criteria), QStringLiteral("1"));
    const QString trans = cSQL->GetText(QStringLiteral("Select TransID") + criteria);
    agree(who, QStringLiteral("books amount"), C(cSQL->GetText(QStringLiteral("Select Amount") + criteria)), v.net);
    agree(who, QStringLiteral("books cancel mark"), cSQL->GetText(QStringLiteral("Select CancelStatus") + criteria),
          v.cancelled ? QStringLiteral("-1") : QStringLiteral("0"));
    agree(who, QStringLiteral("books number"), cSQL->GetText(QStringLiteral("Select VoucherNoString") + criteria), v.number);
    const int dr = debitAccount(v.type, v.account);
    const int cr = creditAccount(v.type, v.account);
    QStringList books;
    QeRecordsetPtr t = cSQL->GetRecordset(QStringLiteral("Select DrCrID, AccountID, RevAccID, DebitAmount, CreditAmount From TransDetails Where TransID=")
                                          + trans + QStringLiteral(" Order By DrCrID"));
    while (t->IsOpen() && !t->IsEOF()) {
        books << QStringLiteral("%1:%2:%3:%4:%5").arg(t->Text(0), t->Text(1), t->Text(2), Currency::fromVariant(t->Value(3)).toPlainText(),
                                                      Currency::fromVariant(t->Value(4)).toPlainText());
        t->MoveNext();
    }
    cSQL->DisconnectRecordset(t);
    const QString net = v.net.toPlainText();
    agree(who, QStringLiteral("books lines"), books.join(QLatin1Char(' ')),
          QStringLiteral("1:%1:%2:%3:0 2:%2:%1:0:%3").arg(dr).arg(cr).arg(net));

    // Its ledger lines: both sides while it is live, none once cancelled.
    QeRecordsetPtr q = cSQL->GetRecordset(QStringLiteral("Select AccountId, Debit, Credit, VoucherNo From qry_QLedger Where TransID=") + trans
                                          + QStringLiteral(" Order By Debit Desc"));
    QStringList ledger;
    while (q->IsOpen() && !q->IsEOF()) {
        ledger << QStringLiteral("%1 %2 %3 %4").arg(q->Text(0), Currency::fromVariant(q->Value(1)).toPlainText(),
                                                    Currency::fromVariant(q->Value(2)).toPlainText(), q->Text(3));
        q->MoveNext();
    }
    cSQL->DisconnectRecordset(q);
    const QStringList expected = v.cancelled ? QStringList()
        : QStringList{QStringLiteral("%1 %2 0 %3").arg(dr).arg(net, v.number), QStringLiteral("%1 0 %2 %3").arg(cr).arg(net, v.number)};
    agree(who, QStringLiteral("ledger lines"), ledger.join(QLatin1String(", ")), expected.join(QLatin1String(", ")));
}

// A saved invoice opened again shows what is stored: the same lines and figures, the typed
// discount with all its decimals.
void TestInvoiceSeededRun::checkLoaded(const QString &who, const Inv *f, const Invoice &v)
{
    const Invoice shown = capture(f, v.type);
    agree(who, QStringLiteral("reopened total"), f->lbTotalAmt->text(), money(v.total));
    agree(who, QStringLiteral("reopened net amount"), f->lbNetAmt->text(), money(v.net));
    agree(who, QStringLiteral("reopened round-off"), f->lbRoundup->text(), money(v.roundup));
    agree(who, QStringLiteral("reopened discount"), shown.discount, v.discount);
    agree(who, QStringLiteral("reopened number"), f->txtVNo->text(), v.number);
    agree(who, QStringLiteral("reopened lines"), n(int(shown.lines.size())), n(int(v.lines.size())));
    for (int k = 0; k < std::min(shown.lines.size(), v.lines.size()); ++k) {
        agree(who, QStringLiteral("reopened line amount ") + n(k + 1), shown.lines[k].amount, v.lines[k].amount);
        agree(who, QStringLiteral("reopened line product ") + n(k + 1), n(shown.lines[k].product), n(v.lines[k].product));
    }
}

// Checks the printed totals against the saved invoice and checks that the page's own arithmetic
// holds.
void TestInvoiceSeededRun::checkPrinted(const QString &who, const Invoice &v, const Printed &p)
{
    if (!p.found) {
        fault(who, QStringLiteral("printed totals"), QStringLiteral("not found"), QString());
        return;
    }
    agree(who, QStringLiteral("printed total"), p.total, money(v.total));
    agree(who, QStringLiteral("printed round-off"), p.roundup, money(v.roundup));
    agree(who, QStringLiteral("printed net amount"), p.net, money(v.net));
    // The page adds up: total - discount + round-off = net amount, and the discount printed is
    // the typed one to the paisa.
    agree(who, QStringLiteral("printed total - discount + round-off"), C(p.total) - C(p.discount) + C(p.roundup), C(p.net));
    // The page shows the discount to paise, so a three-decimal discount may differ by up to half a
    // paisa. For example, a typed 12.345 printed as 12.35 differs by exactly 0.005 and passes.
    if ((C(p.discount) - v.discount).abs() > Currency::fromText(QStringLiteral("0.005")))
        fault(who, QStringLiteral("printed discount"), p.discount, v.discount.toPlainText());
    QStringList amounts;
    Currency tax;
    // Goods amounts are printed first, then service amounts. The tax value includes cess.
    for (const Line &l : v.lines)
        if (!l.service) amounts << money(l.amount);
    for (const Line &l : v.lines) {
        if (l.service) amounts << money(l.amount);
        tax += l.cgst + l.sgst + l.cess;
    }
    agree(who, QStringLiteral("printed line amounts"), p.lineAmounts.join(QLatin1Char(' ')), amounts.join(QLatin1Char(' ')));
    agree(who, QStringLiteral("printed tax value"), p.taxValue, money(tax));
}

// The quick ledger of every account an invoice posts to shows each live invoice once, on its
// side, and totals them.
void TestInvoiceSeededRun::checkLedgers()
{
    // Expected rows per account, keyed by voucher number. Invoices that share a number text are
    // summed into one row, as the ledger's rows are summed by number below.
    std::map<int, std::map<QString, std::pair<Currency, Currency>>> expected;
    for (const Invoice &v : m_invoices) {
        if (v.cancelled) continue;
        expected[debitAccount(v.type, v.account)][v.number].first += v.net;
        expected[creditAccount(v.type, v.account)][v.number].second += v.net;
    }
    for (const auto &[account, rows] : expected) {
        frmRpt_QuickLedger w;
        // The first date is left empty and the last is 31 March 2025, so every date someDate can
        // give is covered.
        w.txtDT1->setHasValue(false);
        w.txtDT2->setDate(QDate(2025, 3, 31));
        w.Connect_QuickLedger(account, 0);
        const QString who = QStringLiteral("quick ledger of ") + n(account);
        std::map<QString, std::pair<Currency, Currency>> shown;
        Currency dr, cr;
        QString totalDr, totalCr;
        for (int r = 1; r < w.fl->Rows(); ++r) {
            const QString no = w.fl->TextMatrix(r, frmRpt_QuickLedger::ColVouNo);
            // The row whose remarks read "Total" supplies the totals. Rows without a voucher
            // number are left out of the per-voucher sums.
            if (w.fl->TextMatrix(r, frmRpt_QuickLedger::ColRemarks) == QLatin1String("Total")) {
                totalDr = w.fl->TextMatrix(r, frmRpt_QuickLedger::ColDebit);
                totalCr = w.fl->TextMatrix(r, frmRpt_QuickLedger::ColCredit);
            }
            if (no.isEmpty()) continue;
            auto &s = shown[no];
            s.first += C(w.fl->TextMatrix(r, frmRpt_QuickLedger::ColDebit));
            s.second += C(w.fl->TextMatrix(r, frmRpt_QuickLedger::ColCredit));
        }
        for (const auto &[no, amounts] : rows) {
            dr += amounts.first;
            cr += amounts.second;
            const auto it = shown.find(no);
            if (it == shown.end()) {
                fault(who, no, QStringLiteral("missing"), amounts.first.toPlainText() + QLatin1Char('/') + amounts.second.toPlainText());
                continue;
            }
            agree(who, no + QStringLiteral(" debit"), it->second.first, amounts.first);
            agree(who, no + QStringLiteral(" credit"), it->second.second, amounts.second);
        }
        // A voucher number the ledger shows but the run did not expect makes the row counts
        // differ.
        agree(who, QStringLiteral("rows"), n(int(shown.size())), n(int(rows.size())));
        agree(who, QStringLiteral("total debit"), totalDr, money(dr));
        agree(who, QStringLiteral("total credit"), totalCr, money(cr));
    }
}

// The GSTR-1 summary of every month counts and totals its live sales and sales returns.
void TestInvoiceSeededRun::checkGstr1()
{
    struct Figures {
        int count = 0;
        Currency taxable, igst, cgst, sgst, cess, tax, amount;
    };
    // The twelve months run from April 2024 to March 2025.
    for (int m = 0; m < 12; ++m) {
        const QDate from = QDate(2024, 4, 1).addMonths(m);
        std::map<QString, Figures> expected;
        for (const Invoice &v : m_invoices) {
            if (v.cancelled || (v.type != 7 && v.type != 9) || v.date.year() != from.year() || v.date.month() != from.month()) continue;
            const Party *p = partyOf(v.account);
            const int reg = p ? p->regType : 0;
            const bool gstin = p && p->gstin && *p->gstin;
            QString row;
            // Type 9 always counts as a credit or debit note. A party with regType 3 or 4 counts
            // as an export only with a GSTIN; without one, as for Sez Unregistered, the invoice is
            // in no row. Other parties go to B2B with a GSTIN and to B2C without.
            if (v.type == 9) row = QStringLiteral("Credit/Debit Notes");
            else if (reg == 3 || reg == 4) row = gstin ? QStringLiteral("Export Invoices") : QString();
            else row = gstin ? QStringLiteral("B2B Invoices") : QStringLiteral("B2C (Small) Invoices");
            if (row.isEmpty()) continue;
            Figures &f = expected[row];
            const bool out = expectedFlag(v) != 0;
            ++f.count;
            f.amount += v.net;
            for (const Line &l : v.lines) {
                f.taxable += l.taxable;
                // The tax figure leaves out cess, which has its own column.
                f.tax += l.cgst + l.sgst;
                f.cess += l.cess;
                if (out) f.igst += l.cgst + l.sgst;
                else {
                    f.cgst += l.cgst;
                    f.sgst += l.sgst;
                }
            }
        }
        // The report is loaded and refreshed from the month's first day. Each row is found by its
        // caption in column 0. Column 1 holds the count, and columns 2 to 8 hold the figures in
        // the order of want.
        frmChild_Reports w;
        w.Form_Load();
        w.txtDT1->setDate(from);
        w.RefreshReport();
        for (const QString &row : {QStringLiteral("B2B Invoices"), QStringLiteral("B2C (Small) Invoices"),
                                   QStringLiteral("Credit/Debit Notes"), QStringLiteral("Export Invoices")}) {
            int r = 0;
            for (int i = 1; i < w.fg->Rows() && !r; ++i)
                if (w.fg->TextMatrix(i, 0) == row) r = i;
            const QString who = QStringLiteral("GSTR-1 ") + from.toString(QStringLiteral("MMM yyyy")) + QStringLiteral(" ") + row;
            if (!r) {
                fault(who, QStringLiteral("row"), QStringLiteral("missing"), row);
                continue;
            }
            // A row with no invoices compares against zeroed Figures, so an empty month must show
            // a count of 0 and zero amounts.
            const Figures f = expected[row];
            agree(who, QStringLiteral("count"), w.fg->TextMatrix(r, 1), n(f.count));
            const Currency want[] = {f.taxable, f.igst, f.cgst, f.sgst, f.cess, f.tax, f.amount};
            static const char *const captions[] = {"taxable value", "integrated tax", "central tax", "state tax", "cess", "tax", "invoice amount"};
            for (int c = 0; c < 7; ++c) agree(who, QString::fromLatin1(captions[c]), C(w.fg->TextMatrix(r, c + 2)), want[c]);
        }
    }
}

// ---- the list windows ---------------------------------------------------------------------------

frmChild_Master *TestInvoiceSeededRun::listOf(int type)
{
    // Each type gets one list window, created on first use with its own kind for Connect_Child and
    // a date range covering the whole year. The window is refreshed on every call so invoices
    // saved since then appear.
    auto &w = m_lists[type];
    if (!w) {
        const int kind = type == 7 ? 41 : type == 6 ? 42 : type == 9 ? 43 : 44;
        w = std::make_unique<frmChild_Master>();
        w->Connect_Child(kind);
        w->txtDT1->setDate(QDate(2024, 4, 1));
        w->txtDT2->setDate(QDate(2025, 3, 31));
        w->opt1[0]->setChecked(true);   // all, cancelled ones too
    }
    w->cmdRefresh_Click();
    return w.get();
}

// Column 1 holds the VoucherID. The matched row becomes the current row, which the list's Edit and
// Delete buttons then act on.
bool TestInvoiceSeededRun::selectInList(frmChild_Master *list, int id)
{
    for (int r = 1; r < list->fg->Rows(); ++r)
        if (list->fg->TextMatrix(r, 1) == n(id)) {
            list->fg->setRow(r);
            return true;
        }
    return false;
}

// ---- the run ------------------------------------------------------------------------------------

void TestInvoiceSeededRun::seededRun()
{
    // 240 invoices unless ORNIVEX_SEEDED_INVOICES is set.
    const int total = qEnvironmentVariableIsSet("ORNIVEX_SEEDED_INVOICES") ? qEnvironmentVariableIntValue("ORNIVEX_SEEDED_INVOICES") : 240;
    QElapsedTimer clock;
    clock.start();
    const int types[] = {7, 6, 9, 8};
    int keyed = 0, refusedHeadless = 0, edited = 0, untouched = 0, cancelled = 0, refusedCancelled = 0;

    // Keyed in batches, each type in its own add window through its list window, one invoice
    // after another as the window clears itself.
    while (keyed < total) {
        const int type = types[pick(4)];
        // Batches of 3 to 10, capped by the invoices still to key.
        const int batch = std::min(total - keyed, 3 + pick(8));
        frmChild_Master *list = listOf(type);
        // The driver is pushed before Add is clicked. It keys and saves the whole batch inside the
        // one add window, which clears itself after each save.
        ThisApp::PushModalDriver([&](QDialog *d) {
            auto *f = qobject_cast<Inv *>(d);
            if (!f) { d->reject(); return; }
            for (int i = 0; i < batch; ++i) {
                const QString who = QStringLiteral("invoice %1 (type %2)").arg(keyed + 1).arg(type);
                keyInvoice(f, type);
                // Now and then a service value without its head: refused, nothing written.
                if (chance(5)) {
                    const int row = addServiceLine(f, true);
                    // The voucher count before the save proves the refusal wrote nothing.
                    const int before = cSQL->GetValue_Long(QStringLiteral("Select Count(*) From Vouchers"));
                    m_boxes->clear();
                    f->cmdSave->click();
                    agree(who, QStringLiteral("headless service refused"), m_boxes->prompts().join(QLatin1Char('/')),
                          QStringLiteral("Select Service Head In Service Row ") + n(row));
                    agree(who, QStringLiteral("nothing written"), n(cSQL->GetValue_Long(QStringLiteral("Select Count(*) From Vouchers"))), n(before));
                    // The head is then filled in, so the same invoice goes on to be saved.
                    f->fg->EditCellText(row, Inv::sServiceHead, n(oneOf(kServices)));
                    ++refusedHeadless;
                }
                // The window is captured before Save, because it clears itself once the invoice is
                // saved.
                Invoice v = capture(f, type);
                checkWindow(who, v);
                Printed printed;
                // Invoices 1, 71, 141, … are also exported to PDF; that makes four in a default
                // run.
                if (!pressSave(f, who, &printed, keyed % 70 == 0)) {
                    fault(who, QStringLiteral("saved"), m_boxes->prompts().join(QLatin1Char('/')), QStringLiteral("saved and printed"));
                    // Setting keyed to total also ends the outer loop, so keying stops after the
                    // first failed save.
                    keyed = total;
                    break;
                }
                // The newest VoucherID is the invoice just saved.
                v.id = cSQL->GetValue_Long(QStringLiteral("Select Max(VoucherID) From Vouchers"));
                v.number = cSQL->GetText(QStringLiteral("Select VoucherNoString From Vouchers Where VoucherID=") + n(v.id));
                m_invoices.insert(v.id, v);
                checkStored(who, v);
                checkPrinted(who, v, printed);
                ++keyed;
            }
            f->cmdClose->click();
        });
        list->cmdAdd->click();
        // A driver still pending means the add window never opened.
        if (ThisApp::PendingModalDrivers() != 0) {
            fault(QStringLiteral("list %1").arg(type), QStringLiteral("add window"), QStringLiteral("not opened"), QString());
            ThisApp::ClearModalDrivers();
            break;
        }
    }

    // Edited through the list windows: a third of them, some saved untouched.
    const QList<int> ids = m_invoices.keys();
    for (int id : ids) {
        // About a third of the invoices are edited.
        if (!chance(35)) continue;
        Invoice &stored = m_invoices[id];
        const QString who = QStringLiteral("edit of %1 (id %2)").arg(stored.number).arg(id);
        frmChild_Master *list = listOf(stored.type);
        if (!selectInList(list, id)) {
            fault(who, QStringLiteral("listed"), QStringLiteral("no"), QStringLiteral("yes"));
            continue;
        }
        const QStringList before = storedInvoice(id);
        bool saved = false, wasUntouched = false;
        Invoice after;
        Printed printed;
        ThisApp::PushModalDriver([&](QDialog *d) {
            auto *f = qobject_cast<Inv *>(d);
            if (!f) { d->reject(); return; }
            // The reopened window is checked against the stored invoice before any change is made.
            checkLoaded(who, f, stored);
            wasUntouched = !editInvoice(f, stored);
            after = capture(f, stored.type);
            checkWindow(who, after);
            saved = pressSave(f, who, &printed, false);
            if (f->isVisible()) f->reject();
        });
        list->cmdEdit->click();
        if (!saved) {
            fault(who, QStringLiteral("saved"), m_boxes->prompts().join(QLatin1Char('/')), QStringLiteral("saved"));
            continue;
        }
        after.id = id;
        // The id and number carry over from the stored invoice. checkStored then expects them
        // unchanged by the edit.
        after.number = stored.number;
        if (wasUntouched) {
            ++untouched;
            // Saved untouched: every stored figure and text as before.
            const QStringList now = storedInvoice(id);
            // Compared over the longer of the two lists; value gives an empty string for a row
            // missing on one side.
            for (int k = 0; k < std::max(now.size(), before.size()); ++k)
                agree(who, QStringLiteral("untouched row ") + n(k + 1), now.value(k), before.value(k));
        }
        // Assigning through the reference updates m_invoices, which the ledger and GSTR-1 checks
        // read later.
        stored = after;
        ++edited;
        checkStored(who, stored);
        checkPrinted(who, stored, printed);
    }

    // Cancelled through the list windows; an edit of a cancelled one writes nothing.
    for (int id : ids) {
        // About one invoice in eight is cancelled, edited or not.
        if (!chance(12)) continue;
        Invoice &v = m_invoices[id];
        const QString who = QStringLiteral("cancel of %1 (id %2)").arg(v.number).arg(id);
        frmChild_Master *list = listOf(v.type);
        if (!selectInList(list, id)) {
            fault(who, QStringLiteral("listed"), QStringLiteral("no"), QStringLiteral("yes"));
            continue;
        }
        m_boxes->clear();
        // After the Yes to "Sure To Delete ?", the list window is expected to say "Done".
        m_boxes->queueButton(vb::vbYes);   // "Sure To Delete ?"
        list->cmdDelete->click();
        agree(who, QStringLiteral("list window's answer"), m_boxes->prompts().join(QLatin1Char('/')), QStringLiteral("Sure To Delete ?/Done"));
        // Once cancelled, checkStored expects the cancel marks and no ledger lines.
        v.cancelled = true;
        ++cancelled;
        checkStored(who, v);
        // Some cancelled invoices are reopened. Save must be hidden, and a direct SaveInvoice must
        // fail with its message and leave the stored invoice as it was.
        if (chance(40)) {
            list = listOf(v.type);
            selectInList(list, id);
            bool refused = false, hidden = false;
            m_boxes->clear();
            ThisApp::PushModalDriver([&](QDialog *d) {
                auto *f = qobject_cast<Inv *>(d);
                if (!f) { d->reject(); return; }
                hidden = f->cmdSave->isHidden();
                f->txtRemark->setText(QStringLiteral("written over a cancelled one"));
                addServiceLine(f, false);
                refused = !f->SaveInvoice();
                f->reject();
            });
            list->cmdEdit->click();
            // The bools are formatted as numbers, so both being true reads "1 1".
            agree(who, QStringLiteral("edit of the cancelled invoice"), QStringLiteral("%1 %2").arg(hidden).arg(refused), QStringLiteral("1 1"));
            agree(who, QStringLiteral("told why"), m_boxes->prompts().join(QLatin1Char('/')), QStringLiteral("Cant Edit, As This is a Cancelled Voucher"));
            ++refusedCancelled;
            checkStored(who, v);
        }
    }

    checkLedgers();
    checkGstr1();

    qInfo("seed %u: %d invoices keyed (%d headless service values refused), %d edited (%d untouched), %d cancelled "
          "(%d edits of them refused), %d pages printed (%d as PDF), %lld ms",
          m_seed, keyed, refusedHeadless, edited, untouched, cancelled, refusedCancelled, m_printed, m_pdfs, clock.elapsed());
    // Every driver pushed during the run must have been used.
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    // The failure lists at most the first 25 faults.
    QVERIFY2(m_faults.isEmpty(), qPrintable(QStringLiteral("%1 disagreements, the first:\n").arg(m_faults.size())
                                            + m_faults.mid(0, 25).join(QLatin1Char('\n'))));
    // Every type, pay mode, cancel mark and the three kinds of discount were met.
    QCOMPARE(cSQL->GetText(QStringLiteral("Select Group_Concat(t) From (Select Distinct VoucherTypeID || '/' || PayModeID as t From Vouchers Order By t)")),
             QStringLiteral("6/1,6/2,7/1,7/2,8/1,8/2,9/1,9/2"));
    QVERIFY(cancelled > 0 && edited > 0 && untouched > 0 && refusedHeadless > 0);
    // At least one stored discount has more than two decimals.
    QVERIFY(cSQL->GetValue_Long(QStringLiteral("Select Count(*) From Vouchers Where Round(Discount * 100) <> Discount * 100")) > 0);
    QVERIFY(cSQL->GetValue_Long(QStringLiteral("Select Count(*) From VoucherDetails Where IsService <> 0")) > 0);
    // Products 21, 23 and 25 are the ones seeded with AltUnitID 0.
    QVERIFY(cSQL->GetValue_Long(QStringLiteral("Select Count(*) From VoucherDetails Where ProductID In (21, 23, 25)")) > 0);
}

QTEST_MAIN(TestInvoiceSeededRun)
#include "tst_invoiceseededrun.moc"
