// The invoice window on a test database: opening, party information, line entry, totals,
// the checks of the save in their order, the rows each kind of invoice posts, edits, failed
// transactions, loading, numbering across the financial year and a long invoice.
#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "invoice/frmAddEdit_Invoice.h"
#include "lists/ThisApp.h"
#include "lists/frmPopup_New.h"
#include "lists/frmPopup_SelProd.h"
#include "masters/frmAddEdit_Party.h"
#include "platform/MsgBox.h"
#include "platform/Settings.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "records/masters/Companies_class.h"

#include "Deferred.h"
#include "TestSupport.h"
#include "TextBoxActs.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QHeaderView>
#include <QScrollBar>
#include <QtTest>

#include <memory>

using Inv = frmAddEdit_Invoice;

namespace {

// Builds the decimal text of an integer, used both to splice ids into SQL and to compare against
// text read back from the database or the grids.
QString n(int v) { return QString::number(v); }
// Parses displayed or stored text into a Currency, so comparisons below go by value rather than by
// how many decimals a cell, a label or a column happens to show.
Currency C(const QString &t) { return Currency::fromText(t); }

// Parties, products and services the tests use. The company is in Maharashtra (27).
const QStringList kSeed = {
    QStringLiteral("Update Companies Set StateID = 27 Where CompanyID = 1"),
    QStringLiteral("Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, StateID, RegTypeID, GSTNo, IsECom, "
                   "AddressLine1, City, TransporterID, CreatedByID) Values "
                   "(100, 'Alpha Traders', 27, 27, 27, 2, '27AAACA1111A1Z1', 0, 'MG Road', 'Pune', 0, 1),"
                   "(101, 'Delta Stores', 27, 27, 29, 2, '29AAACD2222D1Z2', 0, '12 Brigade Rd', 'Bengaluru', 120, 1),"
                   "(102, 'Sez Works', 27, 27, 27, 3, '27AAACS3333S1Z3', 0, 'MIDC', 'Nashik', 0, 1),"
                   "(103, 'Walkin Outstation', 27, 27, 29, 1, '', 0, 'Market', 'Mysuru', 0, 1),"
                   "(104, 'Shopkart', 27, 27, 27, 2, ' 27AAACK4444K1Z4 ', -1, 'Andheri', 'Mumbai', 0, 1),"
                   "(110, 'Omega Supplies', 26, 26, 27, 2, '27AAACO5555O1Z5', 0, 'Bhosari', 'Pune', 0, 1),"
                   "(111, 'Far Mills', 26, 26, 24, 2, '24AAACF6666F1Z6', 0, 'Naroda', 'Ahmedabad', 0, 1),"
                   "(120, 'Swift Cargo', 29, 29, 27, 0, '', 0, '', '', 0, 1),"
                   "(130, 'Easy Finance', 32, 32, 27, 0, '', 0, '', '', 0, 1)"),
    QStringLiteral("Insert Into Products (ProductID, ProductCode, ProductName, Description, HSNCode, IsService, IsDisabled, GSTGroupID, "
                   "ProdUnitID, AltUnitID, UnitRelation, MRP, PurRate, CessRate, CreatedByID) Values "
                   "(10, 'BOLT', 'Steel Bolt', 'M8 zinc', '7318', 0, 0, 7, 2, 10, 12, 10, 8, 0, 1),"
                   "(11, 'PAINT', 'Paint Can', 'Enamel', '3208', 0, 0, 8, 5, 5, 1, 250, 200, 0, 1),"
                   "(12, 'CONS', 'Consulting', 'Advice', '998311', -1, 0, 1, 1, 1, 1, 0, 0, 0, 1),"
                   "(13, 'OLD', 'Old Service', '', '', -1, -1, 7, 1, 1, 1, 0, 0, 0, 1)"),
};

// The results the product-line pop-up gives for a quantity in a unit of a product.
Inv::GoodsLinePick pickFor(int prodID, const QString &qty, int unit, const QString &desc = QString())
{
    // Builds the same result the product pop-up hands back on Done: the chosen quantity and unit,
    // the product's two units and their relation, and the quantity converted into both units. A
    // test line therefore enters the grid exactly as a picked one would.
    Inv::GoodsLinePick p;
    p.ProdID = prodID;
    p.Qty_SelectedUnit = C(qty);
    p.SelUnitID = unit;
    p.Description = desc;
    // Units and relation come from the product's own row; when no row comes back, the unit fields
    // keep whatever the struct starts with, and only the relation is forced below.
    QeRecordsetPtr rs = cSQL->GetRecordset(QStringLiteral("Select ProdUnitID,AltUnitID,UnitRelation From Products Where ProductID=") + n(prodID));
    if (rs->IsOpen() && !rs->IsEOF()) {
        p.MasterUnitID = rs->Value(0).toInt();
        p.AltUnitID = rs->Value(1).toInt();
        p.Reln = Currency::fromVariant(rs->Value(2));
    }
    // A zero relation is replaced by 1, the relation the single-unit products in the seed carry,
    // before any quantity is converted with it.
    if (p.Reln.isZero()) { p.Reln = Currency(1); }
    // Left alone, the pop-up's description box holds the product's description.
    if (desc.isNull()) { p.Description = cSQL->GetText(QStringLiteral("Select Description From Products Where ProductId=") + n(prodID)); }
    // The pop-up's own conversion fills both quantities. Worked example: 2 in unit 10 of product
    // 10 (relation 12) gives 24 in the master unit and 2 in the alternate, the figures
    // goodsLineEntry reads back.
    frmPopup_SelProd::ConvertQty(p.Qty_SelectedUnit, unit, p.MasterUnitID, p.AltUnitID, p.Reln, p.Qty_MasterUnit, p.Qty_AltUnit);
    // This is set only after the conversion, so ConvertQty still sees a zero alternate unit; the
    // returned pick then names the master unit as its alternate as well.
    if (p.AltUnitID == 0) { p.AltUnitID = p.MasterUnitID; }
    return p;
}

// The date a new window of the type starts from.
void rememberDate(int vtype, const QDateTime &date)
{
    // Writes under the settings key the window reads for a new invoice, one key per voucher type.
    // An invalid date writes empty text, which init uses to clear all four types.
    vb::SaveSetting(vb::AppName(), QStringLiteral("txtVDate"), QStringLiteral("frmAddEdit_Invoice") + n(vtype),
                    date.isValid() ? vb::ShortDateText(date) : QString());
}

std::unique_ptr<Inv> openInvoice(int vtype, int id, int mode, const QDateTime &date = QDateTime())
{
    // Only an add (mode 1) starts from the remembered date, so the date is written only then. Edit
    // (2) and view (3) load the voucher's own date.
    if (date.isValid() && mode == 1) { rememberDate(vtype, date); }
    auto f = std::make_unique<Inv>();
    // Id -1 with mode 1 opens a blank new invoice. A saved id with mode 2 or 3 loads that voucher
    // for editing or viewing, as the header texts checked below show.
    f->Connect_Invoice(vtype, id, mode);
    return f;
}

void addGoods(Inv *f, int prodID, const QString &qty, int unit, const QString &desc = QString())
{
    // The last row of the goods grid is the empty entry row. Rows() - 1 therefore puts the line
    // there, and TakeGoodsLine appends a fresh entry row after it.
    f->TakeGoodsLine(f->fp->Rows() - 1, pickFor(prodID, qty, unit, desc));
}

void addService(Inv *f, int prodID, const QString &taxable)
{
    // Service lines go in through the grid's own cell edits. Choosing the head first fills its HSN
    // code and rates, and the taxable value then computes the line. A refused cell fails the
    // calling test through QVERIFY.
    const int row = f->fg->Rows() - 1;
    QVERIFY(f->fg->EditCellText(row, Inv::sServiceHead, n(prodID)));
    QVERIFY(f->fg->EditCellText(row, Inv::sTaxableService, taxable));
}

void chooseParty(Inv *f, int accountID)
{
    // Credit is chosen before the party so the party panel is the visible one. UpdatePartyInfo is
    // called directly because selecting the combo item from code brings in no address or
    // interstate choice until the combo is left (see headerKeysAndFocus).
    f->optPayMode[1]->setChecked(true);
    basQeGlobal::SelectComboByItemData(f->cboPartyName, accountID);
    f->UpdatePartyInfo();
}

void chooseCash(Inv *f, const QString &name, int ledger = 1)
{
    // Cash mode shows the cash panel. The name and the cash ledger are the two cash fields the
    // save checks in checkOrder; ledger 1 is the default used by the posting tests.
    f->optPayMode[0]->setChecked(true);
    f->txtWCName->setText(name);
    basQeGlobal::SelectComboByItemData(f->cboCashLgr, ledger);
}

QString text(const QString &sql) { return cSQL->GetText(sql); }
int count(const QString &table, const QString &where = QString())
{
    // An empty condition gives a bare count of the whole table.
    return text(QStringLiteral("Select Count(*) From ") + table + (where.isEmpty() ? QString() : QStringLiteral(" Where ") + where)).toInt();
}
// Reads a single stored figure as Currency, so 236 and 236.00 compare equal.
Currency money(const QString &sql) { return Currency::fromText(text(sql)); }

// One row as name -> text.
QHash<QString, QString> row(const QString &sql)
{
    // Each field is turned into text in the forms the tests compare against. When no row matches,
    // an empty hash comes back, so every value() on it reads empty rather than failing.
    QHash<QString, QString> out;
    QeRecordsetPtr rs = cSQL->GetRecordset(sql);
    if (!rs->IsOpen() || rs->IsEOF()) { return out; }
    for (int i = 0; i < rs->FieldCount(); ++i) {
        const QVariant v = rs->Value(i);
        QString t;
        // Currency fields render in their plain text, without trailing zeros; that is why
        // expectations such as "283.2" or "236" appear in posting.
        if (v.metaType() == QMetaType::fromType<Currency>()) { t = v.value<Currency>().toPlainText(); }
        else if (v.metaType().id() == QMetaType::QDateTime) { t = vb::SqlDateText(v.toDateTime()); }
        else { t = rs->Text(i); }
        // Keys are the column names as the recordset reports them, so a test reads a column by its
        // name.
        out.insert(rs->FieldName(i), t);
    }
    return out;
}

// A cell as a figure: a loaded invoice shows 0 where a new entry left a cell empty.
QString cellText(const QeFlexGrid *g, int r, int c)
{
    // An empty cell counts as 0, so a grid filled by typing and the same invoice loaded from the
    // database compare cell for cell in loadEachType.
    const QString t = g->TextMatrix(r, c);
    return t.isEmpty() ? QStringLiteral("0") : t;
}

// Every books row has two lines that balance each other and its amount.
void checkBooksBalance()
{
    // Walks every books row in the table, not only the latest, so rows left by earlier saves in
    // the same test are checked too.
    QeRecordsetPtr rs = cSQL->GetRecordset(QStringLiteral("Select TransID, Amount From Trans"));
    QVERIFY(rs->IsOpen());
    while (!rs->IsEOF()) {
        const QString id = rs->Text(0);
        const Currency amount = Currency::fromVariant(rs->Value(1));
        const QString w = QStringLiteral(" From TransDetails Where TransID=") + id;
        // Exactly two detail lines per books row; a third line or a missing one fails here before
        // the sums are compared.
        QCOMPARE(text(QStringLiteral("Select Count(*)") + w), QStringLiteral("2"));
        const Currency dr = money(QStringLiteral("Select Sum(DebitAmount)") + w);
        const Currency cr = money(QStringLiteral("Select Sum(CreditAmount)") + w);
        // Debits equal credits, and both equal the amount on the books row itself.
        QCOMPARE(dr, cr);
        QCOMPARE(dr, amount);
        // One line is a pure debit with DrCrID 1 and the other a pure credit with DrCrID 2; a line
        // carrying both amounts would fail both counts.
        QCOMPARE(text(QStringLiteral("Select Count(*)") + w + QStringLiteral(" and DrCrID=1 and DebitAmount>0 and CreditAmount=0")), QStringLiteral("1"));
        QCOMPARE(text(QStringLiteral("Select Count(*)") + w + QStringLiteral(" and DrCrID=2 and CreditAmount>0 and DebitAmount=0")), QStringLiteral("1"));
        rs->MoveNext();
    }
}


// Keys as a user types them, each to whatever has the focus then (a grid hands its editor the
// focus on the first key): "\b" is Backspace, "\x7f" Delete, "\x01" Home.
void typeKeys(const QString &keys)
{
    // Each character goes to whichever widget holds the focus at that moment, because the first
    // key on a grid cell opens an editor and moves the focus into it. The three control characters
    // map to keys; anything else is sent as a Latin-1 key click.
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
    // The cell is scrolled into view and repainted first, so that visualRect gives a point inside
    // the viewport. Grid row 1 is the model's row 0, hence row - 1.
    g->ShowCell(row, col);
    g->Refresh();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row - 1, col)).center());
}

// Pastes the clipboard into the focused box through its own menu, as a right click offers it.
void pasteByMenu()
{
    // Only a line edit is expected here: a grid cell's editor or the discount box.
    auto *box = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(box);
    // A context-menu event at the box's centre makes the line edit show its standard menu as a
    // popup, which is then found as the application's active popup.
    QContextMenuEvent request(QContextMenuEvent::Mouse, box->rect().center(), box->mapToGlobal(box->rect().center()));
    QApplication::sendEvent(box, &request);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QAction *paste = nullptr;
    for (QAction *a : menu->actions()) {
        // The Paste action is found by its text; the last match wins, though the line-edit menu
        // has one.
        if (a->text().startsWith(QLatin1String("&Paste"))) { paste = a; }
    }
    // An enabled Paste shows that the box accepts text from the clipboard at this point.
    QVERIFY(paste && paste->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(paste).center());
    // The popup closes once the clicked action has run; QTRY waits for that before the test goes
    // on.
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

// The figures below the lines are the sums of the lines, to the paisa, and each line is what
// its own cells work out to; the net amount is the total less the discount, with its round-off.
void checkTotalsAgree(Inv *f)
{
    // Every sum starts from Currency(), taken as zero. Only goods lines add to qty, since a
    // service row has no quantity column.
    Currency amount, disc, taxable, cgst, sgst, igst, cess, qty;
    for (int r = 1; r < f->fp->Rows(); ++r) {
        // Deleted lines stay in the grid as hidden rows, and the entry row has no product id, so
        // both are skipped; only live goods lines enter the sums.
        if (f->fp->RowHidden(r) || C(f->fp->TextMatrix(r, Inv::gProdID)) <= Currency()) { continue; }
        auto cell = [&](int c) { return C(f->fp->TextMatrix(r, c)); };
        // Recomputes the line from its own quantity, rate, discount and rates with InvoiceCompute,
        // independently of what the grid shows, so a cell edit that left a stale amount fails
        // here.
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
    // Service rows are not filtered: the entry row is compared too, so its empty cells must read
    // as the zero amount its empty inputs compute to.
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
    // Services add to the total and the tax rows but not to the taxable value or the quantity,
    // matching serviceLineEntry's check that the taxable row stays empty with only a service.
    QCOMPARE(C(f->lbTotalAmt->text()), amount);
    QCOMPARE(C(f->fs->TextMatrix(Inv::sumTotalQty, 1)), qty);
    QCOMPARE(C(f->fs->TextMatrix(Inv::sumTotalDisc, 1)), disc);
    QCOMPARE(C(f->fs->TextMatrix(Inv::sumTaxable, 1)), taxable);
    QCOMPARE(C(f->fs->TextMatrix(Inv::sumCGST, 1)), cgst);
    QCOMPARE(C(f->fs->TextMatrix(Inv::sumSGST, 1)), sgst);
    QCOMPARE(C(f->fs->TextMatrix(Inv::sumIGST, 1)), igst);
    QCOMPARE(C(f->fs->TextMatrix(Inv::sumCess, 1)), cess);
    // A positive total also guards against a loop that found no lines and compared empty sums with
    // each other.
    QVERIFY(amount > Currency());
    const Currency net = C(f->lbNetAmt->text());
    const Currency roundup = C(f->lbRoundup->text());
    // The net is a whole rupee. The round-off is its gap from total less discount taken to the
    // paisa half to even; e.g. 117.50 becomes 118 with round-off 0.50, never more than half a
    // rupee either way.
    QCOMPARE(net, net.roundHalfEven(0));
    QCOMPARE(net - roundup, (amount - C(f->txtDiscount->text())).roundHalfEven(2));
    QVERIFY(roundup <= C(QStringLiteral("0.5")) && roundup >= C(QStringLiteral("-0.5")));
}
} // namespace

// Each test function gets a fresh seeded database through init and cleanup; each data-driven slot
// is paired with its _data table of rows.
class TestInvoiceWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opening_data();
    void opening();
    void rememberedDate();
    void partyInformation_data();
    void partyInformation();
    void headerKeysAndFocus();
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
    void checkOrder_data();
    void checkOrder();
    void categoryShownInDeveloperMode();
    void printAnswerDoesNotUndoTheSave();
    void posting_data();
    void posting();
    void savedPartySnapshot_data();
    void savedPartySnapshot();
    void textsCleanedOnce();
    void editReplacesLines();
    void editOfMissingRows();
    void failedTransactionLeavesNothing_data();
    void failedTransactionLeavesNothing();
    void loadEachType_data();
    void loadEachType();
    void cancelledInvoice();
    void numberingAcrossYearEnd();
    void longInvoice();
    void endToEnd();
    void everyRowKindAgrees_data();
    void everyRowKindAgrees();
    void openAndSaveChangesNothing_data();
    void openAndSaveChangesNothing();
    void savedOverOnlyWhenLive_data();
    void savedOverOnlyWhenLive();
    void freeLineIsStored_data();
    void freeLineIsStored();
    void figuresPastTheLargestRefused_data();
    void figuresPastTheLargestRefused();
    void goodsGridKeepsSrNoClear();

private:
    // Runs the statements as one transaction and fails with the database's own error, so a broken
    // seed or setup stops the test at its cause.
    void exec(const QStringList &sql) { QVERIFY2(cSQL->Execute_TransactionQueries(sql), qPrintable(cSQL->LastError())); }
    // Saves through the Save button; the print question is answered No.
    bool save(Inv *f, ScriptedBoxes &boxes);
    // A saved invoice of one goods and one service line; returns its VoucherID.
    int saveSimple(int vtype, bool cash, const QDateTime &date);
    // Owned here so cleanup can drop one test's database before init builds the next.
    std::unique_ptr<TestDatabase> m_db;
};

void TestInvoiceWindow::init()
{
    // Developer mode changes the title, the hidden columns and adds messages, so it is reset both
    // before and after each test.
    IsDevMode = false;
    // Drivers left queued by a failed test would otherwise answer the next test's modal windows.
    ThisApp::ClearModalDrivers();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    exec(kSeed);
    // Reloads the company after the seed moved it to state 27, the state every party is compared
    // against.
    cCompany->GetRec(QStringLiteral("CompanyID=1"));
    QCOMPARE(cCompany->StateID(), 27);
    // Each test starts without remembered dates.
    for (int t : {6, 7, 8, 9}) { rememberDate(t, QDateTime()); }
}

void TestInvoiceWindow::cleanup()
{
    IsDevMode = false;
    // Every driver a test pushed must have been used by a modal dialog; a leftover one means an
    // expected window never opened.
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    m_db.reset();
}

bool TestInvoiceWindow::save(Inv *f, ScriptedBoxes &boxes)
{
    // Counts taken before the click let an add (one more voucher) and an edit (one more voucher
    // marked altered) both count as saved.
    const int before = count(QStringLiteral("Vouchers"));
    const int modified = text(QStringLiteral("Select Count(*) From Vouchers Where LastAlteredByID <> -1")).toInt();
    // Queued before the click because the print question is asked inside it, modally, after the
    // write.
    boxes.queueButton(vb::vbNo);   // "Would you like to Print this Voucher ?"
    f->cmdSave->click();
    // The print question comes only after a completed write, so its presence also counts as a
    // save. This covers an edit saved a second time unchanged, where neither count moves.
    return count(QStringLiteral("Vouchers")) > before
        || text(QStringLiteral("Select Count(*) From Vouchers Where LastAlteredByID <> -1")).toInt() > modified
        || boxes.prompts().contains(QStringLiteral("Would you like to Print this Voucher ?"));
}

// One line of 10 bolts and freight of 100. A sale or sales return goes to customer 100, a purchase
// or purchase return to supplier 110, and cash uses ledger 1.
int TestInvoiceWindow::saveSimple(int vtype, bool cash, const QDateTime &date)
{
    ScriptedBoxes boxes;
    auto f = openInvoice(vtype, -1, 1, date);
    if (cash) { chooseCash(f.get(), QStringLiteral("Ravi Kumar")); }
    else { chooseParty(f.get(), (vtype == 7 || vtype == 9) ? 100 : 110); }
    addGoods(f.get(), 10, QStringLiteral("10"), 2);
    addService(f.get(), 1, QStringLiteral("100"));
    if (!save(f.get(), boxes)) { return -1; }
    // The seed holds no vouchers, so the largest VoucherID is the one just written.
    return text(QStringLiteral("Select Max(VoucherID) From Vouchers")).toInt();
}

// ---- opening ----

void TestInvoiceWindow::opening_data()
{
    // Each type has its own header and number prefix, and every series starts at 0001. Only a sale
    // shows the finance panel, only a purchase the supplier-invoice panel.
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

void TestInvoiceWindow::opening()
{
    QFETCH(int, vtype);
    auto f = openInvoice(vtype, -1, 1);
    // The title is the same for all four types; only the header label names the type.
    QCOMPARE(f->windowTitle(), QStringLiteral("Sales Invoice"));
    QTEST(f->lbHeader->text(), "header");
    QTEST(f->txtVNo->text(), "number");
    // The Tag holds the plain serial behind the formatted number: 1 for the first invoice.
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
    // The columns from the line id through the cess amount are kept for storage and computation
    // and stay hidden outside developer mode.
    for (int c = Inv::gDetailID; c <= Inv::gCess; ++c) { QVERIFY(f->fp->ColHidden(c)); }
    // Only enabled services are offered, by name.
    QCOMPARE(f->fg->ColComboList(Inv::sServiceHead),
             QStringLiteral("#12;Consulting|#1;Freight Charges|#3;Insurance Charges|#2;Packing & Forwarding Charges"));
    // Parties in the party combo, cash ledgers, transporters.
    QVERIFY(f->cboPartyName->findText(QStringLiteral("Omega Supplies")) >= 0);
    // Account 120 sits in group 29 and is left out of the party list, while supplier 110 of group
    // 26 is offered.
    QVERIFY(f->cboPartyName->findText(QStringLiteral("Swift Cargo")) < 0);
    // The one transporter account gives one item, and nothing is chosen until a party brings its
    // default.
    QCOMPARE(f->cboTransporter->count(), 1);
    QCOMPARE(f->cboTransporter->currentIndex(), -1);
}

void TestInvoiceWindow::rememberedDate()
{
    // Each block destroys its window before the next opens, so every new window reads the setting
    // afresh.
    const QDateTime today = vb::Today();
    {
        auto f = openInvoice(7, -1, 1);
        QCOMPARE(Inv::PickerDate(f->txtVDate), today);
        Inv::SetPickerDate(f->txtVDate, vb::MakeDate(2024, 3, 15));
        // Closing without a save still leaves the changed date remembered for the next add of this
        // type.
        f->cmdClose->click();   // nothing saved, the date is kept all the same
    }
    {
        auto f = openInvoice(7, -1, 1);
        QCOMPARE(Inv::PickerDate(f->txtVDate), vb::MakeDate(2024, 3, 15));
        // The challan date starts from the same remembered date.
        QCOMPARE(Inv::PickerDate(f->txtChalanDt), vb::MakeDate(2024, 3, 15));
        // No sale exists in any year yet, so the remembered date does not move the number.
        QCOMPARE(f->txtVNo->text(), QStringLiteral("SL/0001"));
        f->reject();
    }
    {
        // Each type keeps its own date.
        auto f = openInvoice(6, -1, 1);
        // Type 6 has no remembered date, so the sales date does not carry across types.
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
    // The next add starts from the add's date, not from the date typed in the edit window.
    QCOMPARE(Inv::PickerDate(f->txtVDate), vb::MakeDate(2024, 6, 1));
}

// ---- party ----

void TestInvoiceWindow::partyInformation_data()
{
    QTest::addColumn<int>("party");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("interstate");
    QTest::addColumn<int>("transporter");
    // The company is in state 27. A registered party of 27 is within state. Party 101 of state 29
    // is out of state and brings its default transporter 120. Registration type 3 is out of state
    // even in 27, and so is an unregistered party of 29.
    QTest::newRow("own state") << 100 << "MG Road Pune" << "Within State" << -1;
    QTest::newRow("other state, default transporter") << 101 << "12 Brigade Rd Bengaluru" << "Out of State" << 120;
    QTest::newRow("SEZ unit of own state") << 102 << "MIDC Nashik" << "Out of State" << -1;
    QTest::newRow("unregistered of other state") << 103 << "Market Mysuru" << "Out of State" << -1;
}

void TestInvoiceWindow::partyInformation()
{
    QFETCH(int, party);
    QFETCH(QString, interstate);
    auto f = openInvoice(7, -1, 1);
    chooseParty(f.get(), party);
    QTEST(f->lbAdd1->text(), "address");
    QCOMPARE(f->cboInterstate->currentText(), interstate);
    // -1 is what the combo reads with no choice, as the rows without a transporter expect.
    QTEST(basQeGlobal::GetComboItemData(f->cboTransporter), "transporter");
    // Out of state hides the SGST and CGST rate columns and summary rows and shows the IGST row;
    // within state the reverse. The IGST rate column stays visible either way.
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
    // Party 100 has TransporterID 0, so the transporter chosen for the earlier party stays as it
    // was.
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

void TestInvoiceWindow::headerKeysAndFocus()
{
    auto f = openInvoice(7, -1, 1);
    // Real key clicks need a shown, active window so focus moves actually happen; processEvents
    // lets the focus-in and focus-out handlers run.
    f->show();
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    // The party is selected silently; its details arrive only when the combo is left by Enter.
    basQeGlobal::SelectComboByItemData(f->cboPartyName, 101);
    f->txtVDate->setFocus();
    QApplication::processEvents();
    // Returns the widget focused after Return, which traces the Enter-as-Tab order through the
    // header.
    auto enterOn = [](QWidget *w) {
        QTest::keyClick(w, Qt::Key_Return);
        QApplication::processEvents();
        return QApplication::focusWidget();
    };
    // A credit sale: date, pay mode, party, financed-sale box, challan number and date, goods.
    QCOMPARE(enterOn(f->txtVDate), static_cast<QWidget *>(f->optPayMode[1]));
    QCOMPARE(enterOn(f->optPayMode[1]), static_cast<QWidget *>(f->cboPartyName));
    // The focused combo is shaded grey and the address is still empty while the focus is inside
    // it.
    QCOMPARE(f->cboPartyName->palette().color(QPalette::Base), QColor(191, 191, 191));
    QCOMPARE(f->lbAdd1->text(), QString());
    QCOMPARE(enterOn(f->cboPartyName), static_cast<QWidget *>(f->chkIsFinance));
    // Leaving the party combo turns it white and brings in the party's details.
    QCOMPARE(f->cboPartyName->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(f->lbAdd1->text(), QStringLiteral("12 Brigade Rd Bengaluru"));
    QCOMPARE(f->cboInterstate->currentText(), QStringLiteral("Out of State"));
    QVERIFY(f->fp->ColHidden(Inv::gSGSTPct));
    // The finance box shows its focus through its text colour rather than a background.
    QCOMPARE(f->chkIsFinance->palette().color(QPalette::WindowText), QColor(255, 0, 255));
    QCOMPARE(enterOn(f->chkIsFinance), static_cast<QWidget *>(f->txtChalanNo));
    QCOMPARE(f->chkIsFinance->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    QCOMPARE(f->txtChalanNo->palette().color(QPalette::Base), QColor(191, 191, 191));
    QCOMPARE(enterOn(f->txtChalanNo), static_cast<QWidget *>(f->txtChalanDt));
    QCOMPARE(f->txtChalanNo->palette().color(QPalette::Base), QColor(Qt::white));
    // The challan date is the last header field; Enter goes on into the goods grid.
    QCOMPARE(enterOn(f->txtChalanDt), static_cast<QWidget *>(f->fp));
    // The goods grid shows its focus in its fixed cells and starts on the first product cell.
    QCOMPARE(f->fp->BackColorFixed(), quint32(0x00C0C0));
    QCOMPARE(f->fp->Row(), 1);
    QCOMPARE(f->fp->Col(), 1);
    f->txtDiscount->setFocus();
    QApplication::processEvents();
    QCOMPARE(f->fp->BackColorFixed(), quint32(0x8000000F));
    // Enter on the discount goes straight to Save.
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

// ---- lines ----

void TestInvoiceWindow::goodsLineEntry()
{
    auto f = openInvoice(7, -1, 1);
    chooseParty(f.get(), 100);
    // 2 boxes of 12 bolts: the rate of one box is 12 x 10.
    addGoods(f.get(), 10, QStringLiteral("2"), 10, QStringLiteral("Boxed"));
    // Box of 12 bolts: rate 12 x 10 = 120, master quantity 2 x 12 = 24, taxable 240. With 18 % (9
    // + 9) the amount is 283.2, and the rate per box after tax is 283.2 / 2 = 141.6.
    QCOMPARE(f->fp->TextMatrix(1, Inv::gProductName), QStringLiteral("Steel Bolt"));
    QCOMPARE(f->fp->TextMatrix(1, Inv::gUnit), QStringLiteral("Box"));
    QCOMPARE(f->fp->TextMatrix(1, Inv::gRate), QStringLiteral("120"));
    QCOMPARE(f->fp->TextMatrix(1, Inv::gHSNCode), QStringLiteral("7318"));
    QCOMPARE(f->fp->TextMatrix(1, Inv::gDescription), QStringLiteral("Boxed"));
    QCOMPARE(f->fp->TextMatrix(1, Inv::gMQty), QStringLiteral("24"));
    QCOMPARE(f->fp->TextMatrix(1, Inv::gAQty), QStringLiteral("2"));
    // Within state the line shows SGST 9, and the IGST rate 18 is the sum of both halves.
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
    // 5 pieces at the base rate 10. The alternate quantity 5 / 12 shows as 0.42, and the summary
    // quantity 2 + 5 = 7 adds the selected units as they stand, boxes and pieces alike.
    QCOMPARE(f->fp->TextMatrix(2, Inv::gRate), QStringLiteral("10"));
    QCOMPARE(f->fp->TextMatrix(2, Inv::gAQty), QStringLiteral("0.42"));
    QCOMPARE(f->fs->TextMatrix(Inv::sumTotalQty, 1), QStringLiteral("7"));
    // A purchase takes the purchase rate.
    auto p = openInvoice(6, -1, 1);
    addGoods(p.get(), 10, QStringLiteral("1"), 10);
    // The purchase rate 8 per piece makes 8 x 12 = 96 a box.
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

void TestInvoiceWindow::goodsLineThroughPopup()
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
        // FillUnits loads the chosen product's units before the box unit is selected from them.
        pop->FillUnits();
        pop->txtQty->setText(QStringLiteral("3"));
        basQeGlobal::SelectComboByItemData(pop->cboUnit, 10);
        pop->txtDesc->setText(QStringLiteral("Box of 12, can't bend"));
        pop->cmdDone->click();
    });
    QTest::keyClick(f->fp, Qt::Key_Return);
    // An empty row opens the pop-up with product id 0 and an empty quantity.
    QCOMPARE(seen, (QStringList{QStringLiteral("0"), QString()}));
    QCOMPARE(f->fp->TextMatrix(1, Inv::gProductName), QStringLiteral("Steel Bolt"));
    QCOMPARE(f->fp->TextMatrix(1, Inv::gUnit), QStringLiteral("Box"));
    // 3 boxes of 12 make 36 in the master unit, and the box rate is 120.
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
    // The pop-up opened on product 10, quantity 3, unit 10 and the description with its apostrophe
    // intact.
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
    // The apostrophe comes back from the database exactly as typed.
    QVERIFY(save(f.get(), boxes));
    QCOMPARE(text(QStringLiteral("Select Description From VoucherDetails")), QStringLiteral("Box of 12, can't bend"));
}

void TestInvoiceWindow::partyKeys()
{
    // Party 103 is disabled, so the F7 list can offer it while the combo does not.
    exec({QStringLiteral("Update Accounts Set IsDisabled = -1 Where AccountID = 103")});
    auto f = openInvoice(7, -1, 1);
    f->show();
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    f->cboPartyName->setFocus();
    // F7: the pick list of customers and suppliers; the picked party is chosen.
    int kind = -1;
    // kind becomes 5 only when the list's SQL filters on groups 27 and 26, the customer and
    // supplier groups.
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *pop = qobject_cast<frmPopup_New *>(d);
        QVERIFY(pop);
        kind = pop->ListSQL().contains(QLatin1String("in (27,26)")) ? 5 : 0;
        pop->txtName->setText(QStringLiteral("Delta"));
        pop->UpdateAndClose(false);
    });
    // This first press carries Shift; the later plain F7 opens the same list.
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
    // The disabled party is not among the combo's items, so the combo ends with no choice.
    QCOMPARE(f->cboPartyName->currentIndex(), -1);

    // Ctrl+A: a new customer; cancelled, nothing changes.
    int group = -1;
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *party = qobject_cast<frmAddEdit_Party *>(d);
        QVERIFY(party);
        // ThisGroupID is the group a new party would go into: 27 from a sales window, 26 from a
        // purchase window.
        group = party->ThisGroupID();
        d->reject();
    });
    basQeGlobal::SelectComboByItemData(f->cboPartyName, 100);
    QTest::keyClick(f->cboPartyName, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(group, 27);
    // Cancelling the new-party window keeps the party chosen before.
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
        // If the save left the party window open, it is rejected so the modal returns.
        if (party->isVisible()) { d->reject(); }
    });
    QTest::keyClick(f->cboPartyName, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(shown, QStringLiteral("Alpha Traders"));
    // The combo is refilled after the edit with the same account chosen, now under its new name.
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

void TestInvoiceWindow::goodsCellEdits_data()
{
    QTest::addColumn<bool>("outOfState");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("nextCol");
    QTest::addColumn<QString>("sgstPct");
    QTest::addColumn<QString>("igstPct");
    QTest::addColumn<QString>("amount");
    // One bolt at 10, within or out of state. Each row edits one cell and names where the cursor
    // goes and the resulting rates and amount. Rate 20: 20 x 1.18 = 23.6. Dis% 50: taxable 5,
    // amount 5.9.
    QTest::newRow("rate") << false << int(Inv::gRate) << "20" << int(Inv::gDisPct) << "9" << "18" << "23.6";
    QTest::newRow("discount within") << false << int(Inv::gDisPct) << "50" << int(Inv::gSGSTPct) << "9" << "18" << "5.9";
    // Out of state the discount leads to IGST%, since the split rates are hidden.
    QTest::newRow("discount out of state") << true << int(Inv::gDisPct) << "50" << int(Inv::gIGSTPct) << "9" << "18" << "5.9";
    // An SGST or CGST edit changes that half only, and IGST becomes their sum: 2.5 + 9 = 11.5,
    // amount 10 x 1.115 = 11.15.
    QTest::newRow("sgst") << false << int(Inv::gSGSTPct) << "2.5" << int(Inv::gCGSTPct) << "2.5" << "11.5" << "11.15";
    QTest::newRow("cgst") << false << int(Inv::gCGSTPct) << "2.5" << int(Inv::gCessPct) << "9" << "11.5" << "11.15";
    // Out of state the cursor stays on IGST%, and the edit splits the rate into equal halves.
    QTest::newRow("igst 18") << true << int(Inv::gIGSTPct) << "18" << int(Inv::gIGSTPct) << "9" << "18" << "11.8";
    // 0.25 splits into 0.125 each, three decimals kept. The amount 10.025 rounds half to even to
    // 10.02.
    QTest::newRow("igst 0.25 exactly") << true << int(Inv::gIGSTPct) << "0.25" << int(Inv::gIGSTPct) << "0.125" << "0.25" << "10.02";
    QTest::newRow("igst 0 clears") << true << int(Inv::gIGSTPct) << "0" << int(Inv::gIGSTPct) << "0" << "0" << "10";
    // Cess 1 % adds 0.10 to the 11.80. Cess is the last typed column, so the cursor wraps to the
    // product column.
    QTest::newRow("cess") << false << int(Inv::gCessPct) << "1" << int(Inv::gProductName) << "9" << "18" << "11.9";
}

void TestInvoiceWindow::goodsCellEdits()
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
    // On the last data row the wrap also moves down to the entry row.
    if (col == Inv::gCessPct) {
        // Cess on the last data row moves to the entry row below it.
        QCOMPARE(f->fp->Row(), 2);
    }
}

void TestInvoiceWindow::serviceLineEntry()
{
    auto f = openInvoice(7, -1, 1);
    chooseParty(f.get(), 100);
    // Head 1 is chosen by its product id; the cell then shows the name, the HSN code and rate are
    // filled, and the cursor moves to the taxable value.
    QVERIFY(f->fg->EditCellText(1, Inv::sServiceHead, QStringLiteral("1")));
    QCOMPARE(f->fg->TextDisplay(1, Inv::sServiceHead), QStringLiteral("Freight Charges"));
    QCOMPARE(f->fg->TextMatrix(1, Inv::sHSNCode), QStringLiteral("996511"));
    QCOMPARE(f->fg->TextMatrix(1, Inv::sIGSTPct), QStringLiteral("18"));
    QCOMPARE(f->fg->Col(), int(Inv::sTaxableService));
    // A zero taxable value keeps the cursor there.
    QVERIFY(f->fg->EditCellText(1, Inv::sTaxableService, QStringLiteral("0")));
    QCOMPARE(f->fg->Col(), int(Inv::sTaxableService));
    QCOMPARE(f->fg->Rows(), 2);
    // 1000 at 18 %: CGST 90, amount 1180. An entry row is appended and the cursor goes to its
    // head.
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
void TestInvoiceWindow::figuresOnlyInFigureCells_data()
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
    // Typing drops the letter, so 12x5 goes in as 125; a pasted 1,250.5 loses its grouping comma.
    QTest::newRow("rate 12x5") << "goods" << rate << "type" << "12x5" << "enter" << "125" << "";
    QTest::newRow("rate 1,250.5 pasted") << "goods" << rate << "paste" << "1,250.5" << "enter" << "1250.5" << "";
    // A rate keeps four decimals, so the fifth is dropped as it is typed.
    QTest::newRow("rate 33.33355, fifth decimal dropped") << "goods" << rate << "type" << "33.33355" << "enter" << "33.3335" << "";
    // A refused key does not even replace the selected text, so letters typed over a selected 10
    // leave 10.
    QTest::newRow("rate ab") << "goods" << rate << "edit" << "ab" << "tab" << "10" << "";
    // A paste holding a letter is refused whole, and the old figure stays.
    QTest::newRow("rate 7a pasted") << "goods" << rate << "paste" << "7a" << "enter" << "10" << "";
    QTest::newRow("rate 37.5 by the menu") << "goods" << rate << "menu" << "37.5" << "tab" << "37.5" << "";
    // Home then Delete removes the leading 1 of 10, leaving 0. The 2 goes in front and the x is
    // dropped: 20.
    QTest::newRow("rate Home, Delete, 2x") << "goods" << rate << "edit" << "\x01\x7f" "2x" << "click" << "20" << "";
    // The second point is dropped, so 1.2.3 keeps 1.23.
    QTest::newRow("dis% 1.2.3") << "goods" << dis << "type" << "1.2.3" << "cell" << "1.23" << "";
    QTest::newRow("dis% 7a by the menu") << "goods" << dis << "menu" << "7a" << "click" << "" << "";
    // The second point never went in, so Backspace removes the 5 typed before it and the next 5
    // restores 5.5.
    QTest::newRow("dis% 5.5. backspace 5") << "goods" << dis << "edit" << "5.5.\b5" << "enter" << "5.5" << "";
    // Dis% past 100 is refused with a message, and the cell goes back to what it held: empty on a
    // fresh line.
    QTest::newRow("dis% 125") << "goods" << dis << "type" << "125" << "enter" << "" << "Dis% can not be more than 100.";
    QTest::newRow("dis% 150 pasted") << "goods" << dis << "paste" << "150" << "tab" << "" << "Dis% can not be more than 100.";
    QTest::newRow("dis% 100.5 by the menu") << "goods" << dis << "menu" << "100.5" << "click" << "" << "Dis% can not be more than 100.";
    QTest::newRow("dis% 100.5") << "goods" << dis << "edit" << "100.5" << "enter" << "" << "Dis% can not be more than 100.";
    // Exactly 100 is allowed.
    QTest::newRow("dis% 100") << "goods" << dis << "edit" << "100" << "enter" << "100" << "";
    // Home puts the 1 before 20, making 120, which is past 100.
    QTest::newRow("dis% 20, Home 1") << "goods" << dis << "edit" << "20\x01" "1" << "enter" << "" << "Dis% can not be more than 100.";
    // Home and Delete on 101 leave 01, which stays as typed.
    QTest::newRow("dis% 101, Home Delete") << "goods" << dis << "edit" << "101\x01\x7f" << "tab" << "01" << "";
    // A refused figure also stops a save started while its editor is still open, by Alt+S or by a
    // click.
    QTest::newRow("dis% 125, saved by Alt+S") << "goods" << dis << "type" << "125" << "alt+s" << "" << "Dis% can not be more than 100.";
    QTest::newRow("dis% 125, saved by a click") << "goods" << dis << "type" << "125" << "save" << "" << "Dis% can not be more than 100.";
    // A rate emptied by Backspace is saved empty.
    QTest::newRow("cgst% emptied, saved by Alt+S") << "goods" << cgst << "edit" << "\b" << "alt+s" << "" << "";
    QTest::newRow("rate 37.5 by the menu, saved by a click") << "goods" << rate << "menu" << "37.5" << "save" << "37.5" << "";
    // The minus key is dropped, so -5 typed becomes 5, while a pasted -5 is refused whole.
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
    // 250 is refused with the 200 limit in its message; 200 itself goes in.
    QTest::newRow("igst% 250") << "goods" << igst << "type" << "250" << "enter" << "18" << "IGST% can not be more than 200.";
    QTest::newRow("igst% 200") << "goods" << igst << "edit" << "200" << "enter" << "200" << "";
    // The cess has no upper limit, so 150 goes in.
    QTest::newRow("cess% 150") << "goods" << cess << "type" << "150" << "enter" << "150" << "";
    QTest::newRow("cess% 1.2.3") << "goods" << cess << "edit" << "1.2.3" << "enter" << "1.23" << "";
    // Letters alone leave the cess at its 0.
    QTest::newRow("cess% ab") << "goods" << cess << "type" << "ab" << "click" << "0" << "";
    QTest::newRow("taxable 12x5") << "service" << taxable << "type" << "12x5" << "enter" << "125" << "";
    // A pasted figure with a letter leaves the service value at 1000.
    QTest::newRow("taxable 7a by the menu") << "service" << taxable << "menu" << "7a" << "enter" << "1000" << "";
    QTest::newRow("taxable 1.2.3") << "service" << taxable << "edit" << "1.2.3" << "click" << "1.23" << "";
    // A service value keeps two decimals, so the third is dropped as it is typed.
    QTest::newRow("taxable 100.555, third decimal dropped") << "service" << taxable << "edit" << "100.555" << "enter" << "100.55" << "";
    // Grouping in the style 1,00,000.00 is accepted from the menu's paste, its commas removed.
    QTest::newRow("taxable 1,00,000.00 by the menu") << "service" << taxable << "menu" << "1,00,000.00" << "enter" << "100000.00" << "";
    QTest::newRow("taxable 1.2.3, saved by Alt+S") << "service" << taxable << "edit" << "1.2.3" << "alt+s" << "1.23" << "";
    QTest::newRow("service sgst% ab") << "service" << ssgst << "type" << "ab" << "tab" << "9" << "";
    QTest::newRow("service sgst% -5 pasted") << "service" << ssgst << "paste" << "-5" << "cell" << "9" << "";
    QTest::newRow("service cgst% -5") << "service" << scgst << "type" << "-5" << "enter" << "5" << "";
    QTest::newRow("service cgst% 7a") << "service" << scgst << "edit" << "7a" << "tab" << "7" << "";
    QTest::newRow("service sgst% 150") << "service" << ssgst << "type" << "150" << "tab" << "9" << "SGST% can not be more than 100.";
    // A service rate past 100 also stops a save begun by Alt+S.
    QTest::newRow("service cgst% 100.01, saved by Alt+S") << "service" << scgst << "edit" << "100.01" << "alt+s" << "9"
                                                          << "CGST% can not be more than 100.";
    // The invoice discount box filters keys the same way; letters alone leave 0.5.
    QTest::newRow("discount ab") << "discount" << 0 << "type" << "ab" << "tab" << "0.5" << "";
    QTest::newRow("discount 12x5") << "discount" << 0 << "type" << "12x5" << "enter" << "125" << "";
    QTest::newRow("discount 1.2.3") << "discount" << 0 << "type" << "1.2.3" << "click" << "1.23" << "";
    QTest::newRow("discount -5") << "discount" << 0 << "type" << "-5" << "tab" << "5" << "";
    QTest::newRow("discount 7a pasted") << "discount" << 0 << "paste" << "7a" << "tab" << "0.5" << "";
    QTest::newRow("discount 7a by the menu") << "discount" << 0 << "menu" << "7a" << "tab" << "0.5" << "";
    QTest::newRow("discount 2.5 pasted") << "discount" << 0 << "paste" << "2.5" << "tab" << "2.5" << "";
    // Typed keys keep the comma, so 1,00 reaches the check on leaving, is refused with the
    // message, and the box goes back to 0.5.
    QTest::newRow("discount 1,00 refused on leaving") << "discount" << 0 << "type" << "1,00" << "tab" << "0.5"
        << "Discount \"1,00\" is not a figure. Type digits and a decimal point; commas may group the figure as 1,00,000.00 or 100,000.00.";
}

void TestInvoiceWindow::figuresOnlyInFigureCells()
{
    QFETCH(QString, box);
    QFETCH(int, col);
    QFETCH(QString, how);
    QFETCH(QString, input);
    QFETCH(QString, leave);
    QFETCH(QString, said);
    ScriptedBoxes boxes;
    // Two bolts at 10, two paint cans, freight of 1000 and a discount of 0.5; the totals are
    // checked before any edit.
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

    // g is null for the discount box, so read() falls back to the box's text.
    QeFlexGrid *g = box == QLatin1String("goods") ? f->fp : (box == QLatin1String("service") ? f->fg : nullptr);
    auto read = [&] { return g ? g->TextMatrix(1, col) : f->txtDiscount->text(); };
    // Every way but typing goes through the clipboard; the typed input goes key by key.
    if (how != QLatin1String("type")) { QGuiApplication::clipboard()->setText(input); }

    if (g) {
        g->setFocus();
        g->setRow(1);
        g->setCol(col);
        if (how != QLatin1String("type")) {
            // A click into the already current cell opens its editor with its text selected, the
            // state the paste, menu and edit modes start from.
            clickCell(g, 1, col);   // a click into the current cell opens its editor
            QVERIFY(g->IsEditing());
        }
    } else {
        QTest::mouseClick(f->txtDiscount, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), f->txtDiscount);
        // Ctrl+A selects the whole discount so the input replaces it.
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
        // Clicking another cell of the same row ends the edit the way moving within the grid does.
        clickCell(g, 1, 2);   // the description, which takes no typing
    } else if ((leave == QLatin1String("alt+s") || leave == QLatin1String("save")) && !said.isEmpty()) {
        // A refused figure stops the save: nothing is written and the cell keeps its figure.
        QVERIFY(g->IsEditing());
        // Alt+S and a click must behave alike; the message comes after the press, so QTRY waits
        // for it.
        if (leave == QLatin1String("save")) { QTest::mouseClick(f->cmdSave, Qt::LeftButton); }
        else { QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier); }
        QTRY_COMPARE(boxes.prompts(), QStringList{said});
        // After deliverDeferred returns, the prompts are read again, so a second message queued
        // later would fail the test.
        QVERIFY(deliverDeferred());
        QCOMPARE(boxes.prompts(), QStringList{said});
        QCOMPARE(count(QStringLiteral("Vouchers")), 0);
        QVERIFY(!g->IsEditing());
        QTEST(read(), "stays");
        return;
    } else if (leave == QLatin1String("alt+s") || leave == QLatin1String("save")) {
        QVERIFY(g->IsEditing());
        // The print question is answered No when the save gets that far.
        boxes.queueButton(vb::vbNo);   // no print
        if (leave == QLatin1String("save")) { QTest::mouseClick(f->cmdSave, Qt::LeftButton); }
        else { QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier); }
        // The key presses the button as a click does, once the button has shown itself pressed.
        QTRY_COMPARE(count(QStringLiteral("Vouchers")), 1);
        // The save closed the editor and kept what was typed in it.
        QVERIFY(!g->IsEditing());
        QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Would you like to Print this Voucher ?")});
        // Opened again, the invoice holds what was typed, and the figures it shows are the stored ones.
        QFETCH(QString, stays);
        // Voucher 1 is the one just saved; opened in view mode, it shows the stored figures.
        auto v = openInvoice(7, 1, 3);
        // Compared as figures, so 1.23 and 1.230 agree.
        QCOMPARE(C((g == f->fp ? v->fp : v->fg)->TextMatrix(1, col)).toPlainText(), C(stays).toPlainText());
        checkTotalsAgree(v.get());
        const QString shown = C(v->lbTotalAmt->text()).toPlainText();
        // The header total and the summed line amounts must equal the total shown, and the stored
        // net the net shown.
        QCOMPARE(money(QStringLiteral("Select TotalAmount From Vouchers")).toPlainText(), shown);
        QCOMPARE(money(QStringLiteral("Select Sum(Amount) From VoucherDetails")).toPlainText(), shown);
        QCOMPARE(money(QStringLiteral("Select NetAmount From Vouchers")).toPlainText(), C(v->lbNetAmt->text()).toPlainText());
        return;
    } else {
        // Clicking the remark box takes the focus away, the "click" way of leaving.
        QTest::mouseClick(f->txtRemark, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), f->txtRemark);
    }
    // Every remaining case ends here: editor closed, cell figure, any message, and totals that
    // still agree with the lines.
    QVERIFY(deliverDeferred());
    if (g) { QVERIFY(!g->IsEditing()); }
    QTEST(read(), "stays");
    QCOMPARE(boxes.prompts(), said.isEmpty() ? QStringList() : QStringList{said});
    checkTotalsAgree(f.get());
}

void TestInvoiceWindow::deleteGoodsRow()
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
    // Deleting hides the row rather than removing it, which keeps the other rows' numbers.
    f->cmdDelRow->click();
    QVERIFY(f->fp->RowHidden(2));
    // Without the paint's 640: 11.80 + 35.40 = 47.20; quantity 1 + 3 = 4.
    QCOMPARE(f->lbTotalAmt->text(), QStringLiteral("47.20"));
    QCOMPARE(f->fs->TextMatrix(Inv::sumTotalQty, 1), QStringLiteral("4"));
    QCOMPARE(f->fp->TextMatrix(3, 0), QStringLiteral("3"));   // others keep their numbers
}

void TestInvoiceWindow::totalsAndRoundOff()
{
    auto f = openInvoice(7, -1, 1);
    chooseParty(f.get(), 100);
    addGoods(f.get(), 10, QStringLiteral("3"), 2);       // 30 + 5.40
    // 3 x 33.335 = 100.005, taken to the paisa half to even as 100.00; tax 18 makes 118.
    QVERIFY(f->fp->EditCellText(1, Inv::gRate, QStringLiteral("33.335")));   // gross 100.005 -> 100.00
    QCOMPARE(f->fp->TextMatrix(1, Inv::gTaxableAmt), QStringLiteral("100"));
    QCOMPARE(f->lbTotalAmt->text(), QStringLiteral("118.00"));
    QCOMPARE(f->lbNetAmt->text(), QStringLiteral("118.00"));
    // A whole total needs no round-off, and the label is then empty rather than 0.
    QCOMPARE(f->lbRoundup->text(), QString());
    f->txtDiscount->setText(QStringLiteral("0.5"));
    // 118 - 0.5 = 117.50 goes to the even rupee 118, round-off +.50.
    QCOMPARE(f->lbNetAmt->text(), QStringLiteral("118.00"));   // 117.50 to even
    QCOMPARE(f->lbRoundup->text(), QStringLiteral(".50"));
    f->txtDiscount->setText(QStringLiteral("1.5"));
    // 118 - 1.5 = 116.50 goes down to the even 116, round-off -.50.
    QCOMPARE(f->lbNetAmt->text(), QStringLiteral("116.00"));   // 116.50 to even
    QCOMPARE(f->lbRoundup->text(), QStringLiteral("-.50"));
    QCOMPARE(f->fs->TextMatrix(Inv::sumTaxable, 1), QStringLiteral("100.00"));
    QCOMPARE(f->fs->TextMatrix(Inv::sumCGST, 1), QStringLiteral("9.00"));
    QCOMPARE(f->fs->TextMatrix(Inv::sumIGST, 1), QStringLiteral("18.00"));
    // With no line discount the discount row stays empty rather than 0.
    QCOMPARE(f->fs->TextMatrix(Inv::sumTotalDisc, 1), QString());
    // With every goods line gone the total, the net amount and the round-off all empty.
    f->fp->setRow(1);
    f->cmdDelRow->click();
    QCOMPARE(f->lbTotalAmt->text(), QString());
    QCOMPARE(f->lbNetAmt->text(), QString());
    QCOMPARE(f->lbRoundup->text(), QString());
}

// ---- checks of the save ----

void TestInvoiceWindow::checkOrder_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("saved");
    const QString missing = QStringLiteral("Missing Invoice Product Details. Sure To Proceed ?");
    const QString print = QStringLiteral("Would you like to Print this Voucher ?");
    // Each row names the messages in the order they come and whether a voucher was written. The
    // missing-goods question comes before any party check.
    QTest::newRow("no goods, No") << "noGoodsNo" << QStringList{missing} << false;
    QTest::newRow("services only, Yes") << "servicesOnlyYes" << QStringList{missing, print} << true;
    // Finance without a company is refused before the blank cash name and ledger in the same
    // window are checked.
    QTest::newRow("financed without company before cash checks") << "financedNoCompany" << QStringList{QStringLiteral("Select Finance Through")} << false;
    QTest::newRow("cash name of blanks") << "cashBlankName" << QStringList{QStringLiteral("Enter Cash Party Name")} << false;
    QTest::newRow("cash without ledger") << "cashNoLedger" << QStringList{QStringLiteral("Select Cash Account")} << false;
    QTest::newRow("credit without party") << "creditNoParty" << QStringList{QStringLiteral("Unable To Fetch Acc Info.")} << false;
    // With no lines at all the goods question is answered Yes, the party passes, and the zero
    // amount is refused.
    QTest::newRow("zero total after the party checks") << "zeroTotal" << QStringList{missing, QStringLiteral("Invalid Amount")} << false;
    // A discount of 50 on an 11.80 invoice leaves a negative net.
    QTest::newRow("negative net") << "negativeNet" << QStringList{QStringLiteral("Invalid Amount")} << false;
    QTest::newRow("financed with company saves") << "financedOk" << QStringList{print} << true;
}

void TestInvoiceWindow::checkOrder()
{
    QFETCH(QString, scenario);
    QFETCH(QStringList, messages);
    QFETCH(bool, saved);
    ScriptedBoxes boxes;
    auto f = openInvoice(7, -1, 1);
    if (scenario == QLatin1String("noGoodsNo")) {
        chooseParty(f.get(), 100);
        addService(f.get(), 1, QStringLiteral("100"));
        boxes.queueButton(vb::vbNo);
    } else if (scenario == QLatin1String("servicesOnlyYes")) {
        chooseParty(f.get(), 100);
        addService(f.get(), 1, QStringLiteral("100"));
        boxes.queueButton(vb::vbYes);
    } else if (scenario == QLatin1String("financedNoCompany")) {
        // Cash with no name and no ledger, plus finance ticked: only the finance message may come.
        chooseCash(f.get(), QString(), -1);
        addGoods(f.get(), 10, QStringLiteral("1"), 2);
        f->chkIsFinance->setChecked(true);
    } else if (scenario == QLatin1String("cashBlankName")) {
        chooseCash(f.get(), QStringLiteral("   "));
        addGoods(f.get(), 10, QStringLiteral("1"), 2);
    } else if (scenario == QLatin1String("cashNoLedger")) {
        chooseCash(f.get(), QStringLiteral("Ravi"), -1);
        f->cboCashLgr->setCurrentIndex(-1);
        addGoods(f.get(), 10, QStringLiteral("1"), 2);
    } else if (scenario == QLatin1String("creditNoParty")) {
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
        QVERIFY(!f->cboFinComp->isHidden());
        basQeGlobal::SelectComboByItemData(f->cboFinComp, 130);
    }
    // The last answer goes to the print question when the save reaches it; a save that stops
    // earlier leaves it unused.
    boxes.queueButton(vb::vbNo);   // the print question, when it comes
    f->cmdSave->click();
    QCOMPARE(boxes.prompts(), messages);
    // The print question is a Yes/No question under the title QE; the goods question defaults to
    // No; every refusal is a plain OK box under the application title.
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
    QCOMPARE(count(QStringLiteral("Vouchers")), saved ? 1 : 0);
    QCOMPARE(count(QStringLiteral("Trans")), saved ? 1 : 0);
    if (scenario == QLatin1String("financedOk")) {
        QCOMPARE(text(QStringLiteral("Select FinThrAccID From Vouchers")), QStringLiteral("130"));
        QCOMPARE(text(QStringLiteral("Select isFinance From Vouchers")), QStringLiteral("-1"));
    }
    // For a single refusal other than the goods question, the goods line typed is still there.
    if (!saved && messages.size() == 1 && messages[0] != QLatin1String("Missing Invoice Product Details. Sure To Proceed ?")) {
        // A refused save keeps the entry.
        QCOMPARE(f->fp->TextMatrix(1, Inv::gProductName), QStringLiteral("Steel Bolt"));
    }
}

void TestInvoiceWindow::categoryShownInDeveloperMode()
{
    IsDevMode = true;
    ScriptedBoxes boxes;
    auto f = openInvoice(9, -1, 1);
    // Developer mode puts -1 in the title where a normal window shows "Sales Invoice".
    QCOMPARE(f->windowTitle(), QStringLiteral("-1"));
    chooseParty(f.get(), 100);
    boxes.queueButton(vb::vbYes);
    f->cmdSave->click();
    // Zero tax: category 5, shown before the amount check stops the save.
    QCOMPARE(boxes.prompts(), (QStringList{QStringLiteral("Missing Invoice Product Details. Sure To Proceed ?"), QStringLiteral("5"),
                                           QStringLiteral("Invalid Amount")}));
}

void TestInvoiceWindow::printAnswerDoesNotUndoTheSave()
{
    ScriptedBoxes boxes;
    auto f = openInvoice(7, -1, 1);
    chooseParty(f.get(), 100);
    addGoods(f.get(), 10, QStringLiteral("1"), 2);
    boxes.queueButton(vb::vbYes);   // print it
    // SaveInvoice is called directly and reports true for a completed write.
    QVERIFY(f->SaveInvoice());
    QCOMPARE(boxes.prompts().value(0), QStringLiteral("Would you like to Print this Voucher ?"));
    // A Yes to the print question leaves the voucher and its two books lines written.
    QCOMPARE(count(QStringLiteral("Vouchers")), 1);
    QCOMPARE(count(QStringLiteral("TransDetails")), 2);
}

// ---- posting ----

void TestInvoiceWindow::posting_data()
{
    QTest::addColumn<int>("vtype");
    QTest::addColumn<bool>("cash");
    QTest::addColumn<int>("party");
    QTest::addColumn<int>("invAcc");
    QTest::addColumn<int>("debit");
    QTest::addColumn<int>("credit");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("net");
    QTest::addColumn<QString>("roundup");
    QTest::addColumn<QString>("taxable");
    QTest::addColumn<QString>("cgst");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("number");
    // One goods line (10 bolts) and one freight line of 100 at 18 %.
    QTest::newRow("sales credit") << 7 << false << 100 << 2 << 100 << 2 << "236" << "236" << "0" << "100" << "18" << "10" << 1 << "SL/0001";
    QTest::newRow("sales cash") << 7 << true << 1 << 2 << 1 << 2 << "236" << "236" << "0" << "100" << "18" << "10" << 2 << "SL/0001";
    // A purchase at rate 8: 80 + 14.40 = 94.40, plus freight 212.40; net 212, round-off -0.40;
    // CGST 7.20 + 9 = 16.20. Account 3 is debited, the supplier or cash ledger credited.
    QTest::newRow("purchase credit") << 6 << false << 110 << 3 << 3 << 110 << "212.4" << "212" << "-0.4" << "80" << "16.2" << "8" << 1 << "PUR/0001";
    QTest::newRow("purchase cash") << 6 << true << 1 << 3 << 3 << 1 << "212.4" << "212" << "-0.4" << "80" << "16.2" << "8" << 2 << "PUR/0001";
    // A purchase return credits account 5 and debits the supplier; a sales return debits account 4
    // and credits the customer.
    QTest::newRow("purchase return credit") << 8 << false << 110 << 5 << 110 << 5 << "212.4" << "212" << "-0.4" << "80" << "16.2" << "8" << 1 << "PRtn/0001";
    QTest::newRow("purchase return cash") << 8 << true << 1 << 5 << 1 << 5 << "212.4" << "212" << "-0.4" << "80" << "16.2" << "8" << 2 << "PRtn/0001";
    // Both sales returns store category 4; the other credit invoices store 1 and the other cash
    // invoices 2.
    QTest::newRow("sales return credit") << 9 << false << 100 << 4 << 4 << 100 << "236" << "236" << "0" << "100" << "18" << "10" << 4 << "SRtn/0001";
    QTest::newRow("sales return cash") << 9 << true << 1 << 4 << 4 << 1 << "236" << "236" << "0" << "100" << "18" << "10" << 4 << "SRtn/0001";
}

void TestInvoiceWindow::posting()
{
    QFETCH(int, vtype); QFETCH(bool, cash); QFETCH(int, party); QFETCH(QString, rate);
    const QDateTime date = vb::MakeDate(2024, 5, 10);
    ScriptedBoxes boxes;
    auto f = openInvoice(vtype, -1, 1, date);
    if (cash) {
        // The cash party's details go into the voucher's own columns, and the account is cash
        // ledger 1.
        chooseCash(f.get(), QStringLiteral("Ravi Kumar"));
        f->txtWCAdd->setText(QStringLiteral("Station Road"));
        f->txtWCMobile->setText(QStringLiteral("9876543210"));
        f->txtWCEmail->setText(QStringLiteral("ravi@example.in"));
    } else {
        chooseParty(f.get(), party);
    }
    if (vtype == 6) {
        // Only a purchase stores the supplier's own invoice number and date.
        f->txtPInvNo->setText(QStringLiteral("OS/778"));
        Inv::SetPickerDate(f->txtPInvDate, vb::MakeDate(2024, 5, 8));
    }
    f->txtRemark->setText(QStringLiteral("Urgent"));
    f->txtPkgs->setText(QStringLiteral("3"));
    f->txtCreditDays->setText(QStringLiteral("30"));
    addGoods(f.get(), 10, QStringLiteral("10"), 2);
    addService(f.get(), 1, QStringLiteral("100"));
    QVERIFY(save(f.get(), boxes));
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Would you like to Print this Voucher ?")});

    // After an add the window is ready for the next invoice with the next number.
    QFETCH(QString, number);
    // The next number is checked by turning 0001 into 0002 in place; it is turned back so later
    // comparisons use the stored first number.
    QCOMPARE(f->txtVNo->text(), number.replace(QStringLiteral("/0001"), QStringLiteral("/0002")));
    number.replace(QStringLiteral("/0002"), QStringLiteral("/0001"));
    QCOMPARE(f->fp->Rows(), 2);
    QCOMPARE(f->fg->Rows(), 2);
    // Date and pay mode carry over to the next invoice, while lines and totals are cleared.
    QCOMPARE(Inv::PickerDate(f->txtVDate), date);
    QCOMPARE(f->optPayMode[0]->isChecked(), cash);
    QCOMPARE(f->lbTotalAmt->text(), QString());
    QCOMPARE(f->fs->TextMatrix(Inv::sumTotalQty, 1), QStringLiteral("0"));   // as in a new window

    // Header.
    const auto v = row(QStringLiteral("Select * From Vouchers"));
    QCOMPARE(v.value("VoucherID"), QStringLiteral("1"));
    QCOMPARE(v.value("VoucherTypeID"), n(vtype));
    QCOMPARE(v.value("AccountID"), n(party));
    QTEST(v.value("InvAccID").toInt(), "invAcc");
    QCOMPARE(v.value("PayModeID"), cash ? QStringLiteral("1") : QStringLiteral("2"));
    QTEST(v.value("TotalAmount"), "total");
    QTEST(v.value("NetAmount"), "net");
    QTEST(v.value("Roundup"), "roundup");
    QTEST(v.value("Total_Taxable"), "taxable");
    QTEST(v.value("Total_CGST"), "cgst");
    QTEST(v.value("Total_SGST"), "cgst");
    QCOMPARE(v.value("Total_IGST"), QStringLiteral("0"));
    // Within state the total tax is CGST plus SGST, with IGST 0.
    QCOMPARE(C(v.value("Total_Tax")), C(v.value("Total_CGST")) + C(v.value("Total_SGST")));
    QCOMPARE(v.value("IsInterstate"), QStringLiteral("0"));
    QTEST(v.value("InvCatID").toInt(), "category");
    QTEST(v.value("VoucherNoString"), "number");
    QCOMPARE(v.value("VoucherNo"), QStringLiteral("1"));
    QCOMPARE(v.value("FinYear"), QStringLiteral("24-25"));
    QCOMPARE(v.value("VoucherDate"), QStringLiteral("2024-05-10 00:00:00"));
    QCOMPARE(v.value("CancelStatus"), QStringLiteral("0"));
    QCOMPARE(v.value("CreatedByID"), QStringLiteral("1"));
    // An add leaves LastAlteredByID at -1 and the altered date at the default the save writes.
    QCOMPARE(v.value("LastAlteredByID"), QStringLiteral("-1"));
    QCOMPARE(v.value("LastAlteredOn"), QStringLiteral("1900-01-01 00:00:00"));
    QCOMPARE(v.value("CompanyID"), QStringLiteral("1"));
    QCOMPARE(v.value("GodownID"), QStringLiteral("0"));
    QCOMPARE(v.value("ConsigneeID"), QStringLiteral("0"));
    QCOMPARE(v.value("TransporterID"), QStringLiteral("-1"));
    QCOMPARE(v.value("FinThrAccID"), QStringLiteral("-1"));
    QCOMPARE(v.value("isFinance"), QStringLiteral("0"));
    QCOMPARE(v.value("Remarks"), QStringLiteral("Urgent"));
    QCOMPARE(v.value("Pkg"), QStringLiteral("3"));
    QCOMPARE(v.value("CreditDays"), QStringLiteral("30"));
    QCOMPARE(v.value("CashPartyName"), cash ? QStringLiteral("Ravi Kumar") : QString());
    QCOMPARE(v.value("CashPartyMobile"), cash ? QStringLiteral("9876543210") : QString());
    // A credit voucher copies the party's GSTIN as it stood at the save; cash stores none.
    QCOMPARE(v.value("Party_GSTNo"), cash ? QString() : text(QStringLiteral("Select GSTNo From Accounts Where AccountID=") + n(party)));
    QCOMPARE(v.value("PInvNo"), vtype == 6 ? QStringLiteral("OS/778") : QString());
    QCOMPARE(v.value("PInvDate"), vtype == 6 ? QStringLiteral("2024-05-08 00:00:00") : QStringLiteral("1900-01-01 00:00:00"));
    // CreatedOn is the time of the save, within two minutes of now.
    QVERIFY(vb::FromSqlDateText(v.value("CreatedOn")).secsTo(vb::Now()) < 120);

    // Lines.
    QCOMPARE(count(QStringLiteral("VoucherDetails")), 2);
    const auto g = row(QStringLiteral("Select * From VoucherDetails Where IsService = 0"));
    QCOMPARE(g.value("VoucherID"), QStringLiteral("1"));
    QCOMPARE(g.value("ProductID"), QStringLiteral("10"));
    QCOMPARE(g.value("Qty_Selected"), QStringLiteral("10"));
    QCOMPARE(g.value("Qty_MasterUnit"), QStringLiteral("10"));
    // 10 pieces in boxes of 12: 10 / 12 = 0.83.
    QCOMPARE(g.value("Qty_AltUnit"), QStringLiteral("0.83"));
    QCOMPARE(g.value("SelectedUnitID"), QStringLiteral("2"));
    QCOMPARE(g.value("MasterUnitID"), QStringLiteral("2"));
    QCOMPARE(g.value("AltUnitID"), QStringLiteral("10"));
    QCOMPARE(g.value("UnitRelation"), QStringLiteral("12"));
    QTEST(g.value("MRP_Selected"), "rate");
    // The rate is stored in MRP_Selected while MRP_MasterUnit stays 0.
    QCOMPARE(g.value("MRP_MasterUnit"), QStringLiteral("0"));
    QCOMPARE(g.value("SGSTRate"), QStringLiteral("9"));
    QCOMPARE(g.value("IGSTRate"), QStringLiteral("18"));
    // Line IGST is stored as SGST plus CGST even within state.
    QCOMPARE(C(g.value("IGST")), C(g.value("SGST")) + C(g.value("CGST")));
    QCOMPARE(g.value("HSNCode"), QStringLiteral("7318"));
    QCOMPARE(g.value("Description"), QStringLiteral("M8 zinc"));   // the product's, as the pop-up gives it
    const auto s = row(QStringLiteral("Select * From VoucherDetails Where IsService <> 0"));
    // A service line is flagged -1: quantity 1 in unit 0 with relation 1, its taxable value
    // standing as its rate.
    QCOMPARE(s.value("IsService"), QStringLiteral("-1"));
    QCOMPARE(s.value("ProductID"), QStringLiteral("1"));
    QCOMPARE(s.value("Qty_Selected"), QStringLiteral("1"));
    QCOMPARE(s.value("Qty_AltUnit"), QStringLiteral("1"));
    QCOMPARE(s.value("SelectedUnitID"), QStringLiteral("0"));
    QCOMPARE(s.value("UnitRelation"), QStringLiteral("1"));
    QCOMPARE(s.value("MRP_Selected"), QStringLiteral("100"));
    QCOMPARE(s.value("MRP_AltUnit"), QStringLiteral("100"));
    QCOMPARE(s.value("TaxableAmount"), QStringLiteral("100"));
    QCOMPARE(s.value("Amount"), QStringLiteral("118"));
    QCOMPARE(s.value("NetRate_MasterUnit"), QStringLiteral("118"));
    QCOMPARE(s.value("IGST"), QStringLiteral("18"));

    // Books.
    const auto t = row(QStringLiteral("Select * From Trans"));
    QCOMPARE(t.value("VoucherID"), QStringLiteral("1"));
    QCOMPARE(t.value("VoucherTypeID"), n(vtype));
    QTEST(t.value("Amount"), "net");
    // The books row names the party first on credit, 0 on cash.
    QCOMPARE(t.value("FirstTrans_AccountID"), cash ? QStringLiteral("0") : n(party));
    QCOMPARE(t.value("Narration"), QStringLiteral("Urgent"));
    QCOMPARE(t.value("FinYear"), QStringLiteral("24-25"));
    QCOMPARE(t.value("EffectiveDate"), QStringLiteral("2024-05-10 00:00:00"));
    QTEST(t.value("VoucherNoString"), "number");
    QCOMPARE(t.value("LastAlteredByID"), QStringLiteral("-1"));
    QCOMPARE(t.value("TallyStatusID1"), QStringLiteral("0"));
    const auto dr = row(QStringLiteral("Select * From TransDetails Where DrCrID = 1"));
    const auto cr = row(QStringLiteral("Select * From TransDetails Where DrCrID = 2"));
    // The debit and credit lines each name the other's account as their reverse account.
    QTEST(dr.value("AccountID").toInt(), "debit");
    QTEST(dr.value("RevAccID").toInt(), "credit");
    QTEST(cr.value("AccountID").toInt(), "credit");
    QTEST(cr.value("RevAccID").toInt(), "debit");
    QTEST(dr.value("DebitAmount"), "net");
    QTEST(cr.value("CreditAmount"), "net");
    QCOMPARE(dr.value("TransID"), t.value("TransID"));
    QCOMPARE(cr.value("VoucherID"), QStringLiteral("1"));
    QCOMPARE(cr.value("Remarks"), QStringLiteral("Urgent"));
    QCOMPARE(cr.value("ChqDate"), QStringLiteral("1900-01-01 00:00:00"));
    checkBooksBalance();
}

void TestInvoiceWindow::savedPartySnapshot_data()
{
    QTest::addColumn<int>("vtype");
    QTest::addColumn<int>("party");
    QTest::addColumn<bool>("forceOut");
    QTest::addColumn<int>("interstate");
    QTest::addColumn<QString>("gstNo");
    QTest::addColumn<int>("regType");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("ecom");
    QTest::addColumn<int>("category");
    // The party's GSTIN, registration type, state and e-commerce flag are copied into the voucher
    // along with the category.
    QTest::newRow("other state: IGST") << 7 << 101 << false << -1 << "29AAACD2222D1Z2" << 2 << 29 << 0 << 1;
    // The SEZ party shows out of state in the window (partyInformation) yet is saved within, with
    // category 7.
    QTest::newRow("SEZ unit of own state saved within") << 7 << 102 << false << 0 << "27AAACS3333S1Z3" << 3 << 27 << 0 << 7;
    // Party 104's GSTIN has spaces around it in the seed; they are trimmed when copied.
    QTest::newRow("e-commerce, GSTIN trimmed") << 7 << 104 << false << 0 << "27AAACK4444K1Z4" << 2 << 27 << -1 << 9;
    // Party 103 has no GSTIN; registration type and state are stored as 0, and the flag is the
    // window's own, out of state from the party's state 29.
    QTest::newRow("no GSTIN keeps the window's flag") << 7 << 103 << false << -1 << "" << 0 << 0 << 0 << 2;
    // This row sets the interstate box to item 0 before the save, and 0 is stored.
    QTest::newRow("no GSTIN, window set within") << 7 << 103 << true << 0 << "" << 0 << 0 << 0 << 2;
    QTest::newRow("supplier of other state") << 6 << 111 << false << -1 << "24AAACF6666F1Z6" << 2 << 24 << 0 << 1;
    QTest::newRow("sales return of e-commerce party") << 9 << 104 << false << 0 << "27AAACK4444K1Z4" << 2 << 27 << -1 << 4;
}

void TestInvoiceWindow::savedPartySnapshot()
{
    QFETCH(int, vtype); QFETCH(int, party); QFETCH(bool, forceOut); QFETCH(int, interstate);
    ScriptedBoxes boxes;
    auto f = openInvoice(vtype, -1, 1);
    chooseParty(f.get(), party);
    if (forceOut) { basQeGlobal::SelectComboByItemData(f->cboInterstate, 0); }
    // Paint at 28 %: 250 on a sale, 200 on a purchase.
    addGoods(f.get(), 11, QStringLiteral("1"), 5);       // 250 or 200 at 28 %
    QVERIFY(save(f.get(), boxes));
    const auto v = row(QStringLiteral("Select * From Vouchers"));
    QTEST(v.value("IsInterstate").toInt(), "interstate");
    QTEST(v.value("Party_GSTNo"), "gstNo");
    QTEST(v.value("Party_RegTypeID").toInt(), "regType");
    QTEST(v.value("Party_StateID").toInt(), "state");
    QTEST(v.value("IsECommerce").toInt(), "ecom");
    QTEST(v.value("InvCatID").toInt(), "category");
    const Currency tax = C(v.value("Total_Tax"));
    QVERIFY(tax > Currency());
    // Out of state all the tax is IGST; within, CGST and SGST share it.
    if (interstate == -1) {
        QCOMPARE(v.value("Total_CGST"), QStringLiteral("0"));
        QCOMPARE(v.value("Total_SGST"), QStringLiteral("0"));
        QCOMPARE(C(v.value("Total_IGST")), tax);
    } else {
        QCOMPARE(v.value("Total_IGST"), QStringLiteral("0"));
        QCOMPARE(C(v.value("Total_CGST")) + C(v.value("Total_SGST")), tax);
    }
    // Every line stores IGST as SGST + CGST whatever the flag.
    const auto d = row(QStringLiteral("Select * From VoucherDetails"));
    QCOMPARE(C(d.value("IGST")), C(d.value("SGST")) + C(d.value("CGST")));
    // Line rows store IsInterstate 0 whatever the voucher's flag.
    QCOMPARE(d.value("IsInterstate"), QStringLiteral("0"));
}

void TestInvoiceWindow::textsCleanedOnce()
{
    ScriptedBoxes boxes;
    auto f = openInvoice(7, -1, 1);
    // Spaces around the cash name are trimmed; apostrophes, semicolons and percent signs in the
    // texts come back as typed.
    chooseCash(f.get(), QStringLiteral(" D'Souza "));
    f->txtRemark->setText(QStringLiteral("Ramesh's order; 5% off"));
    // A tab inside the challan number is removed.
    f->txtChalanNo->setText(QStringLiteral("CH\t1"));
    addGoods(f.get(), 10, QStringLiteral("1"), 2, QStringLiteral("6'' bolt"));
    // 99 characters, then the apostrophe at the 100th place where the cut falls.
    const QString longDesc = QString(99, QLatin1Char('x')) + QStringLiteral("'abc");
    addGoods(f.get(), 11, QStringLiteral("1"), 5, longDesc);
    QVERIFY(save(f.get(), boxes));
    QCOMPARE(text(QStringLiteral("Select CashPartyName From Vouchers")), QStringLiteral("D'Souza"));
    QCOMPARE(text(QStringLiteral("Select Remarks From Vouchers")), QStringLiteral("Ramesh's order; 5% off"));
    QCOMPARE(text(QStringLiteral("Select Narration From Trans")), QStringLiteral("Ramesh's order; 5% off"));
    QCOMPARE(text(QStringLiteral("Select ChallanNo From Vouchers")), QStringLiteral("CH1"));
    QCOMPARE(text(QStringLiteral("Select Description From VoucherDetails Where ProductID=10")), QStringLiteral("6'' bolt"));
    // Cut at 100 characters without leaving half of a doubled apostrophe.
    QCOMPARE(text(QStringLiteral("Select Description From VoucherDetails Where ProductID=11")), QString(99, QLatin1Char('x')));
}

void TestInvoiceWindow::editReplacesLines()
{
    const QDateTime date = vb::MakeDate(2024, 7, 1);
    ScriptedBoxes boxes;
    {
        auto f = openInvoice(7, -1, 1, date);
        chooseParty(f.get(), 100);
        addGoods(f.get(), 10, QStringLiteral("1"), 2);
        addGoods(f.get(), 11, QStringLiteral("1"), 5);
        addGoods(f.get(), 10, QStringLiteral("2"), 10);
        QVERIFY(save(f.get(), boxes));
    }
    // The books row's status column is set to 1; the edit must put it back to 0.
    exec({QStringLiteral("Update Trans Set TallyStatusID1 = 1")});
    const QString createdOn = row(QStringLiteral("Select CreatedOn From Vouchers")).value(QStringLiteral("CreatedOn"));
    // Keys of the old lines and books lines, to show the edit writes new rows rather than updating
    // these.
    const QStringList oldKeys = {text(QStringLiteral("Select Min(VoucherDetailID) From VoucherDetails")),
                                 text(QStringLiteral("Select Max(VoucherDetailID) From VoucherDetails"))};
    const QString oldTD = text(QStringLiteral("Select Max(TransDetailID) From TransDetails"));
    const int vid = 1;

    // The editing user, 1, is what LastAlteredByID must record.
    CurUserID = 1;
    auto f = openInvoice(7, vid, 2);
    QCOMPARE(f->lbHeader->text(), QStringLiteral("Edit Sales"));
    QVERIFY(!f->cmdSave->isHidden());
    // Three lines and the entry row, numbered 4.
    QCOMPARE(f->fp->Rows(), 5);   // three lines and the entry row
    QCOMPARE(f->fp->TextMatrix(4, 0), QStringLiteral("4"));
    // Row 2 is the paint, the line being removed.
    f->fp->setRow(2);
    f->cmdDelRow->click();
    f->txtRemark->setText(QStringLiteral("Paint returned"));
    boxes.clear();
    boxes.queueButton(vb::vbNo);
    f->cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Would you like to Print this Voucher ?")});
    // An edit's save closes the window with the Rejected result, as Close does.
    QCOMPARE(f->result(), int(QDialog::Rejected));   // closed as with Close

    QCOMPARE(count(QStringLiteral("Vouchers")), 1);
    QCOMPARE(count(QStringLiteral("VoucherDetails")), 2);
    QCOMPARE(count(QStringLiteral("VoucherDetails"), QStringLiteral("ProductID=11")), 0);
    // The surviving lines are new rows.
    QVERIFY(text(QStringLiteral("Select Min(VoucherDetailID) From VoucherDetails")).toInt() > oldKeys[1].toInt());
    QVERIFY(text(QStringLiteral("Select Min(TransDetailID) From TransDetails")).toInt() > oldTD.toInt());
    QCOMPARE(count(QStringLiteral("TransDetails")), 2);
    const auto v = row(QStringLiteral("Select * From Vouchers"));
    QCOMPARE(v.value("VoucherID"), QStringLiteral("1"));
    QCOMPARE(v.value("VoucherNoString"), QStringLiteral("SL/0001"));
    QCOMPARE(v.value("CreatedOn"), createdOn);
    QCOMPARE(v.value("CreatedByID"), QStringLiteral("1"));
    QCOMPARE(v.value("LastAlteredByID"), QStringLiteral("1"));
    QVERIFY(v.value("LastAlteredOn") != QLatin1String("1900-01-01 00:00:00"));
    QCOMPARE(v.value("Remarks"), QStringLiteral("Paint returned"));
    // The bolt's 11.80 and 2 boxes at 120 with tax, 283.20: 295.
    QCOMPARE(v.value("TotalAmount"), QStringLiteral("295"));   // 11.80 + 283.20
    QCOMPARE(v.value("NetAmount"), QStringLiteral("295"));
    const auto t = row(QStringLiteral("Select * From Trans"));
    QCOMPARE(t.value("TallyStatusID1"), QStringLiteral("0"));
    QCOMPARE(t.value("Amount"), QStringLiteral("295"));
    QCOMPARE(t.value("LastAlteredByID"), QStringLiteral("1"));
    QCOMPARE(t.value("CancelStatus"), QStringLiteral("0"));
    checkBooksBalance();

    // A date moved into another year keeps the number under the new year's label.
    auto e = openInvoice(7, vid, 2);
    Inv::SetPickerDate(e->txtVDate, vb::MakeDate(2025, 4, 2));
    // SetNextInvoiceNo on an edit keeps the voucher's own serial 0001; the stored year label
    // follows the new date.
    e->SetNextInvoiceNo();
    QCOMPARE(e->txtVNo->text(), QStringLiteral("SL/0001"));
    boxes.queueButton(vb::vbNo);
    e->cmdSave->click();
    QCOMPARE(text(QStringLiteral("Select FinYear || ' ' || VoucherNoString From Vouchers")), QStringLiteral("25-26 SL/0001"));
}

void TestInvoiceWindow::editOfMissingRows()
{
    const int id = saveSimple(7, false, vb::MakeDate(2024, 5, 10));
    QVERIFY(id > 0);
    ScriptedBoxes boxes;
    {
        auto f = openInvoice(7, id, 2);
        // The books rows are deleted under an open edit window; the save must stop before touching
        // the lines.
        exec({QStringLiteral("Delete From TransDetails"), QStringLiteral("Delete From Trans")});
        f->cmdSave->click();
        QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Unable To Extract Transaction Data")});
        QCOMPARE(count(QStringLiteral("VoucherDetails")), 2);   // nothing of the edit was written
        QVERIFY(f->isVisible() || f->result() == 0);
    }
    boxes.clear();
    auto f = openInvoice(7, id, 2);
    // With the voucher itself gone, the save stops with a different message.
    exec({QStringLiteral("Delete From VoucherDetails"), QStringLiteral("Delete From Vouchers")});
    f->cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Can Not Extract Voucher Data")});
}

void TestInvoiceWindow::failedTransactionLeavesNothing_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("failure");
    QTest::newRow("add, product gone before the line insert") << false << "product";
    QTest::newRow("add, last posting line refused") << false << "trigger";
    QTest::newRow("edit, product gone") << true << "product";
    QTest::newRow("edit, last posting line refused") << true << "trigger";
}

void TestInvoiceWindow::failedTransactionLeavesNothing()
{
    QFETCH(bool, edit);
    QFETCH(QString, failure);
    int id = -1;
    QString before;
    // A text fingerprint of the four tables: row counts, remarks with totals, and product/line-id
    // pairs, so a rolled-back edit must restore even the line ids.
    auto snapshot = [] {
        QStringList s;
        for (const char *t : {"Vouchers", "VoucherDetails", "Trans", "TransDetails"}) {
            s << QString::fromLatin1(t) + QLatin1Char(':') + n(count(QString::fromLatin1(t)));
        }
        s << text(QStringLiteral("Select Group_Concat(Remarks || TotalAmount) From Vouchers"));
        s << text(QStringLiteral("Select Group_Concat(ProductID || '/' || VoucherDetailID) From VoucherDetails"));
        return s.join(QLatin1Char(' '));
    };
    if (edit) {
        id = saveSimple(7, false, vb::MakeDate(2024, 5, 10));
        QVERIFY(id > 0);
        before = snapshot();
    }
    ScriptedBoxes boxes;
    auto f = edit ? openInvoice(7, id, 2) : openInvoice(7, -1, 1, vb::MakeDate(2024, 5, 10));
    if (!edit) { chooseParty(f.get(), 100); }
    addGoods(f.get(), 11, QStringLiteral("1"), 5);
    f->txtRemark->setText(QStringLiteral("changed"));
    if (failure == QLatin1String("product")) {
        // The paint's product row is deleted after the line went into the grid and before the save
        // writes it.
        exec({QStringLiteral("Delete From Products Where ProductID = 11")});
    } else {
        // The trigger refuses the credit books line, which comes after every other write of the
        // save, so everything written before it must be undone.
        exec({QStringLiteral("Create Trigger refuse_credit Before Insert On TransDetails When New.DrCrID = 2 "
                             "Begin Select Raise(Abort, 'refused'); End")});
    }
    f->cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Error While Saving Data")});
    if (edit) {
        QCOMPARE(snapshot(), before);
        // A failed edit keeps Save available for another try.
        QVERIFY(!f->cmdSave->isHidden());
    } else {
        QCOMPARE(count(QStringLiteral("Vouchers")), 0);
        QCOMPARE(count(QStringLiteral("VoucherDetails")), 0);
        QCOMPARE(count(QStringLiteral("Trans")), 0);
        QCOMPARE(count(QStringLiteral("TransDetails")), 0);
    }
    // The entry stays for another try.
    QCOMPARE(f->fp->TextMatrix(f->fp->Rows() - 2, Inv::gProductName), QStringLiteral("Paint Can"));
    QCOMPARE(f->txtRemark->text(), QStringLiteral("changed"));
}

// ---- loading ----

void TestInvoiceWindow::loadEachType_data()
{
    QTest::addColumn<int>("vtype");
    QTest::addColumn<bool>("cash");
    for (int t : {6, 7, 8, 9}) {
        // Credit and cash for each of the four types.
        QTest::newRow(qPrintable(QStringLiteral("type %1 credit").arg(t))) << t << false;
        QTest::newRow(qPrintable(QStringLiteral("type %1 cash").arg(t))) << t << true;
    }
}

void TestInvoiceWindow::loadEachType()
{
    QFETCH(int, vtype);
    QFETCH(bool, cash);
    const QDateTime date = vb::MakeDate(2024, 8, 20);
    ScriptedBoxes boxes;
    QStringList goods, services, summary;
    QString total, net, roundup;
    {
        auto f = openInvoice(vtype, -1, 1, date);
        if (cash) {
            chooseCash(f.get(), QStringLiteral("Ravi Kumar"));
            f->txtWCAdd->setText(QStringLiteral("Station Road"));
        } else {
            // Out-of-state parties: customer 101 for sales and sales returns, supplier 111 for
            // purchases and purchase returns.
            chooseParty(f.get(), vtype == 7 || vtype == 9 ? 101 : 111);
        }
        if (vtype == 6) {
            f->txtPInvNo->setText(QStringLiteral("FM-12"));
            Inv::SetPickerDate(f->txtPInvDate, vb::MakeDate(2024, 8, 18));
        }
        if (vtype == 7 && !cash) {
            f->chkIsFinance->setChecked(true);
            basQeGlobal::SelectComboByItemData(f->cboFinComp, 130);
        }
        addGoods(f.get(), 10, QStringLiteral("2"), 10, QStringLiteral("Boxed"));
        addGoods(f.get(), 11, QStringLiteral("3"), 5);
        // 2.5 % off the paint line, so a discount figure is loaded too.
        QVERIFY(f->fp->EditCellText(2, Inv::gDisPct, QStringLiteral("2.5")));
        addService(f.get(), 2, QStringLiteral("75.5"));
        f->txtDiscount->setText(QStringLiteral("3.3"));
        f->txtVehNo->setText(QStringLiteral("MH12AB1234"));
        f->txtPkgs->setText(QStringLiteral("4"));
        basQeGlobal::SelectComboByItemData(f->cboTransporter, 120);
        // Every goods cell of both lines but the line id, which a fresh entry leaves empty and a
        // load fills.
        for (int r = 1; r <= 2; ++r) {
            for (int c = 0; c < Inv::GoodsColCount; ++c) {
                if (c != Inv::gDetailID) { goods << cellText(f->fp, r, c); }
            }
        }
        for (int c = 0; c < Inv::ServiceColCount; ++c) { services << cellText(f->fg, 1, c); }
        for (int r = 1; r < 8; ++r) { summary << f->fs->TextMatrix(r, 1); }
        total = f->lbTotalAmt->text();
        net = f->lbNetAmt->text();
        roundup = f->lbRoundup->text();
        QVERIFY(save(f.get(), boxes));
    }
    // View first, then edit, of the same voucher; both must show exactly what was typed.
    for (int mode : {3, 2}) {
        boxes.clear();
        auto f = openInvoice(vtype, 1, mode);
        QCOMPARE(boxes.prompts(), QStringList());
        QCOMPARE(f->lbHeader->text(), (mode == 3 ? QStringLiteral("View ") : QStringLiteral("Edit ")) + f->ThisVTypeName);
        QCOMPARE(f->cmdSave->isHidden(), mode == 3);
        QCOMPARE(f->txtVNo->text(), f->ThisVPrefix + QStringLiteral("/0001"));
        QCOMPARE(f->txtVNo->property("Tag").toString(), QStringLiteral("1"));
        QCOMPARE(Inv::PickerDate(f->txtVDate), date);
        QCOMPARE(f->optPayMode[0]->isChecked(), cash);
        QCOMPARE(f->frAcc[0]->isHidden(), !cash);
        if (cash) {
            QCOMPARE(f->txtWCName->text(), QStringLiteral("Ravi Kumar"));
            QCOMPARE(f->txtWCAdd->text(), QStringLiteral("Station Road"));
            QCOMPARE(basQeGlobal::GetComboItemData(f->cboCashLgr), 1);
            QCOMPARE(f->cboPartyName->currentIndex(), -1);
        } else {
            QCOMPARE(basQeGlobal::GetComboItemData(f->cboPartyName), vtype == 7 || vtype == 9 ? 101 : 111);
            QCOMPARE(f->txtWCName->text(), QString());
            QCOMPARE(f->cboInterstate->currentText(), QStringLiteral("Out of State"));
        }
        QCOMPARE(f->lbAdd1->text(), QString());   // until the party combo is left once
        QCOMPARE(f->txtVehNo->text(), QStringLiteral("MH12AB1234"));
        QCOMPARE(f->txtPkgs->text(), QStringLiteral("4"));
        // Credit days were never typed and load as 0.
        QCOMPARE(f->txtCreditDays->text(), QStringLiteral("0"));
        QCOMPARE(basQeGlobal::GetComboItemData(f->cboTransporter), 120);
        // The discount loads with two decimals.
        QCOMPARE(f->txtDiscount->text(), QStringLiteral("3.30"));
        if (vtype == 6) {
            QCOMPARE(f->txtPInvNo->text(), QStringLiteral("FM-12"));
            QCOMPARE(Inv::PickerDate(f->txtPInvDate), vb::MakeDate(2024, 8, 18));
        }
        if (vtype == 7 && !cash) {
            QVERIFY(f->chkIsFinance->isChecked());
            QCOMPARE(basQeGlobal::GetComboItemData(f->cboFinComp), 130);
        }
        QCOMPARE(f->lbCreateBy->text(), QStringLiteral("Admin"));
        QVERIFY(f->lbLastAlter->text().startsWith(QLatin1String("Admin On ")));
        QStringList g2, s2, sum2;
        for (int r = 1; r <= 2; ++r) {
            for (int c = 0; c < Inv::GoodsColCount; ++c) {
                if (c != Inv::gDetailID) { g2 << cellText(f->fp, r, c); }
            }
        }
        for (int c = 0; c < Inv::ServiceColCount; ++c) { s2 << cellText(f->fg, 1, c); }
        for (int r = 1; r < 8; ++r) { sum2 << f->fs->TextMatrix(r, 1); }
        QCOMPARE(g2, goods);
        QCOMPARE(s2, services);
        QCOMPARE(sum2, summary);
        QCOMPARE(f->lbTotalAmt->text(), total);
        QCOMPARE(f->lbNetAmt->text(), net);
        QCOMPARE(f->lbRoundup->text(), roundup);
        QVERIFY(!f->fp->TextMatrix(1, Inv::gDetailID).isEmpty());
        // Edit mode adds an entry row after the lines; view mode none.
        QCOMPARE(f->fp->Rows(), mode == 2 ? 4 : 3);
        QCOMPARE(f->fg->Rows(), mode == 2 ? 3 : 2);
        if (mode == 3) {
            // Leaving the party combo fills the address.
            if (!cash) {
                f->UpdatePartyInfo();
                QVERIFY(!f->lbAdd1->text().isEmpty());
            }
        }
    }
    // Another voucher type with the same id is not found.
    boxes.clear();
    // Voucher 1 looked up under another type is not found: the window stays empty with Save
    // hidden.
    auto other = openInvoice(vtype == 7 ? 6 : 7, 1, 2);
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("No Such Voucher Found")});
    QVERIFY(other->cmdSave->isHidden());
    QCOMPARE(other->txtVNo->text(), QString());
}

void TestInvoiceWindow::cancelledInvoice()
{
    const int id = saveSimple(7, false, vb::MakeDate(2024, 5, 10));
    QVERIFY(id > 0);
    // The list window's cancel.
    exec({QStringLiteral("Update Vouchers Set CancelStatus=-1  Where VoucherTypeID=7 and VoucherID=") + n(id),
          QStringLiteral("Update Trans Set CancelStatus=-1  Where VoucherTypeID=7 and VoucherID=") + n(id)});
    ScriptedBoxes boxes;
    {
        // Editing a cancelled invoice warns, hides Save, and still loads its lines.
        auto f = openInvoice(7, id, 2);
        QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Cant Edit, As This is a Cancelled Voucher")});
        QVERIFY(f->cmdSave->isHidden());
        QCOMPARE(f->fp->TextMatrix(1, Inv::gProductName), QStringLiteral("Steel Bolt"));   // loaded all the same
    }
    boxes.clear();
    {
        auto f = openInvoice(7, id, 3);
        QCOMPARE(boxes.prompts(), QStringList());
        // Viewing gives no warning and shows the stored total.
        QCOMPARE(f->lbTotalAmt->text(), QStringLiteral("236.00"));
    }
    // The cancelled last number is given again.
    auto f = openInvoice(7, -1, 1, vb::MakeDate(2024, 5, 11));
    // The only sale was cancelled, so the series has no live number and starts again at 0001.
    QCOMPARE(f->txtVNo->text(), QStringLiteral("SL/0001"));
}

void TestInvoiceWindow::numberingAcrossYearEnd()
{
    ScriptedBoxes boxes;
    // The last day of a financial year: the first sale of that year's series.
    auto f = openInvoice(7, -1, 1, vb::MakeDate(2024, 3, 31));
    QCOMPARE(f->txtVNo->text(), QStringLiteral("SL/0001"));
    chooseParty(f.get(), 100);
    addGoods(f.get(), 10, QStringLiteral("1"), 2);
    QVERIFY(save(f.get(), boxes));
    // After the save the window shows the next number, 0002, with 2 in its Tag.
    QCOMPARE(f->txtVNo->text(), QStringLiteral("SL/0002"));
    QCOMPARE(f->txtVNo->property("Tag").toString(), QStringLiteral("2"));

    // Leaving the date box renumbers in the new year's series.
    f->show();
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    f->txtVDate->setFocus();
    QApplication::processEvents();
    // The next day begins the next financial year; leaving the date box renumbers to 0001 of the
    // new series.
    Inv::SetPickerDate(f->txtVDate, vb::MakeDate(2024, 4, 1));
    f->txtRemark->setFocus();
    QApplication::processEvents();
    QCOMPARE(f->txtVNo->text(), QStringLiteral("SL/0001"));
    chooseParty(f.get(), 100);
    addGoods(f.get(), 10, QStringLiteral("1"), 2);
    QVERIFY(save(f.get(), boxes));
    // Back to 31 March: the old series' next number.
    Inv::SetPickerDate(f->txtVDate, vb::MakeDate(2024, 3, 31));
    // SetNextInvoiceNo renumbers on demand, as leaving the date box does.
    f->SetNextInvoiceNo();
    QCOMPARE(f->txtVNo->text(), QStringLiteral("SL/0002"));
    // A date changed without leaving the box is renumbered by the save itself.
    chooseParty(f.get(), 100);
    addGoods(f.get(), 10, QStringLiteral("1"), 2);
    // The date moves into the new year without leaving the box; the save assigns the new series'
    // 0002.
    Inv::SetPickerDate(f->txtVDate, vb::MakeDate(2024, 4, 2));
    QVERIFY(save(f.get(), boxes));
    f->close();
    // Three vouchers: the old year's 0001 and the new year's 0001 and 0002; the books rows carry
    // serials 1, 1 and 2.
    QCOMPARE(text(QStringLiteral("Select Group_Concat(FinYear || ' ' || VoucherNoString, ', ') From (Select * From Vouchers Order By VoucherID)")),
             QStringLiteral("23-24 SL/0001, 24-25 SL/0001, 24-25 SL/0002"));
    QCOMPARE(text(QStringLiteral("Select Group_Concat(VoucherNo) From (Select * From Trans Order By TransID)")), QStringLiteral("1,1,2"));
    // Another type starts its own series.
    auto p = openInvoice(8, -1, 1, vb::MakeDate(2024, 4, 2));
    // Another type starts its own series at 0001 on the same date.
    QCOMPARE(p->txtVNo->text(), QStringLiteral("PRtn/0001"));
    checkBooksBalance();
}

void TestInvoiceWindow::longInvoice()
{
    ScriptedBoxes boxes;
    auto f = openInvoice(7, -1, 1, vb::MakeDate(2024, 9, 9));
    chooseParty(f.get(), 101);
    Currency expected;
    // Odd rows are bolts in pieces, even rows paint cans; quantities 1 to 200 total 200 x 201 / 2
    // = 20100.
    for (int i = 1; i <= 200; ++i) {
        const bool bolt = i % 2 == 1;
        addGoods(f.get(), bolt ? 10 : 11, n(i), bolt ? 2 : 5);
        // Bolts: i x 10 x 1.18; paint: i x 250 x 1.28.
        expected += bolt ? Currency(i) * Currency::fromText(QStringLiteral("11.8")) : Currency(i) * Currency(320);
    }
    // 200 lines plus the header and the entry row.
    QCOMPARE(f->fp->Rows(), 202);
    QCOMPARE(f->fp->TextMatrix(200, 0), QStringLiteral("200"));
    QCOMPARE(C(f->lbTotalAmt->text()), expected);
    QVERIFY(save(f.get(), boxes));
    QCOMPARE(count(QStringLiteral("VoucherDetails")), 200);
    QCOMPARE(money(QStringLiteral("Select Sum(Amount) From VoucherDetails")), expected);
    QCOMPARE(money(QStringLiteral("Select TotalAmount From Vouchers")), expected);
    QCOMPARE(money(QStringLiteral("Select Sum(Qty_Selected) From VoucherDetails")), Currency(20100));
    // Party 101 is out of state, so the voucher is stored interstate.
    QCOMPARE(text(QStringLiteral("Select IsInterstate From Vouchers")), QStringLiteral("-1"));
    auto v = openInvoice(7, 1, 3);
    // View mode has no entry row: 200 lines and the header.
    QCOMPARE(v->fp->Rows(), 201);
    QCOMPARE(C(v->lbTotalAmt->text()), expected);
    QCOMPARE(v->fp->TextMatrix(200, Inv::gProductName), QStringLiteral("Paint Can"));
    QCOMPARE(v->fs->TextMatrix(Inv::sumTotalQty, 1), QStringLiteral("20100"));
    checkBooksBalance();
}

// The whole road through the opener: a sales invoice to a customer in another state with two
// goods lines (one in an alternate unit) and a service line, saved, reopened, edited and
// cancelled.
void TestInvoiceWindow::endToEnd()
{
    ScriptedBoxes boxes;
    QStringList seen;
    const QDateTime date = vb::MakeDate(2025, 1, 15);
    // The window is opened by the application's own opener, so the date is set beforehand through
    // the setting the window reads.
    rememberDate(7, date);
    // The driver acts as the user inside the modal window: fills it, saves, reads the next number
    // and closes it.
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *f = qobject_cast<Inv *>(d);
        QVERIFY(f);
        seen << f->lbHeader->text() << f->txtVNo->text();
        chooseParty(f, 101);
        addGoods(f, 10, QStringLiteral("3"), 10, QStringLiteral("Boxes of 12"));
        addGoods(f, 11, QStringLiteral("2"), 5);
        addService(f, 1, QStringLiteral("150"));
        boxes.queueButton(vb::vbNo);
        f->cmdSave->click();
        seen << f->txtVNo->text();   // ready for the next one
        f->cmdClose->click();
    });
    ThisApp::OpenSalesInvoice(-1, 1);
    QCOMPARE(seen, (QStringList{QStringLiteral("Add Sales"), QStringLiteral("SL/0001"), QStringLiteral("SL/0002")}));
    const auto v = row(QStringLiteral("Select * From Vouchers"));
    QCOMPARE(v.value("VoucherNoString"), QStringLiteral("SL/0001"));
    QCOMPARE(v.value("FinYear"), QStringLiteral("24-25"));
    QCOMPARE(v.value("IsInterstate"), QStringLiteral("-1"));
    // 3 boxes x 120 = 360 + 64.80; 2 x 250 = 500 + 140; 150 + 27: 1241.80.
    QCOMPARE(v.value("TotalAmount"), QStringLiteral("1241.8"));
    // 1241.80 rounds to 1242, round-off 0.20.
    QCOMPARE(v.value("NetAmount"), QStringLiteral("1242"));
    QCOMPARE(v.value("Roundup"), QStringLiteral("0.2"));
    // Taxable 360 + 500 = 860, without the freight's 150; IGST 64.80 + 140 + 27 = 231.80.
    QCOMPARE(v.value("Total_Taxable"), QStringLiteral("860"));
    QCOMPARE(v.value("Total_IGST"), QStringLiteral("231.8"));
    QCOMPARE(v.value("Total_CGST"), QStringLiteral("0"));
    QCOMPARE(v.value("TransporterID"), QStringLiteral("120"));
    QCOMPARE(count(QStringLiteral("VoucherDetails")), 3);
    // 3 boxes of 12 are 36 in the master unit.
    QCOMPARE(text(QStringLiteral("Select Qty_MasterUnit From VoucherDetails Where ProductID=10")), QStringLiteral("36"));
    checkBooksBalance();
    const int id = v.value("VoucherID").toInt();

    // Reopened: the same figures; then edited.
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *f = qobject_cast<Inv *>(d);
        QVERIFY(f);
        QCOMPARE(f->lbTotalAmt->text(), QStringLiteral("1241.80"));
        QCOMPARE(f->lbNetAmt->text(), QStringLiteral("1242.00"));
        QCOMPARE(f->fs->TextMatrix(Inv::sumIGST, 1), QStringLiteral("231.80"));
        QCOMPARE(f->fp->TextMatrix(1, Inv::gUnit), QStringLiteral("Box"));
        QCOMPARE(f->fp->TextMatrix(1, Inv::gDescription), QStringLiteral("Boxes of 12"));
        QCOMPARE(f->fg->TextDisplay(1, Inv::sServiceHead), QStringLiteral("Freight Charges"));
        QCOMPARE(f->cboInterstate->currentText(), QStringLiteral("Out of State"));
        // A discount of 41.80 makes the net exactly 1200.
        f->txtDiscount->setText(QStringLiteral("41.8"));
        boxes.queueButton(vb::vbNo);
        f->cmdSave->click();   // an edit closes the window
    });
    ThisApp::OpenSalesInvoice(id, 2);
    QCOMPARE(text(QStringLiteral("Select NetAmount From Vouchers")), QStringLiteral("1200"));
    QCOMPARE(text(QStringLiteral("Select Discount From Vouchers")), QStringLiteral("41.8"));
    QCOMPARE(text(QStringLiteral("Select Amount From Trans")), QStringLiteral("1200"));
    QCOMPARE(text(QStringLiteral("Select Count(*) From VoucherDetails")), QStringLiteral("3"));
    checkBooksBalance();

    // Cancelled: kept, balanced, no longer editable.
    exec({QStringLiteral("Update Vouchers Set CancelStatus=-1  Where VoucherTypeID=7 and VoucherID=") + n(id),
          QStringLiteral("Update Trans Set CancelStatus=-1  Where VoucherTypeID=7 and VoucherID=") + n(id)});
    boxes.clear();
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *f = qobject_cast<Inv *>(d);
        QVERIFY(f->cmdSave->isHidden());
        d->reject();
    });
    ThisApp::OpenSalesInvoice(id, 2);
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Cant Edit, As This is a Cancelled Voucher")});
    QCOMPARE(count(QStringLiteral("Vouchers"), QStringLiteral("CancelStatus=-1")), 1);
    QCOMPARE(count(QStringLiteral("Trans"), QStringLiteral("CancelStatus=-1")), 1);
    checkBooksBalance();
}

// ---- totals, posting and stored lines agree ----

// The rows of one invoice, each "kind:product:value": "g" a goods line of that many pieces,
// "gdel" the same deleted again, "s" a service line of that taxable value (product 0: no
// service head chosen).
void TestInvoiceWindow::everyRowKindAgrees_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("refusal");
    // Each row lists the entries; stored is the expected count of stored lines; refusal is the
    // message expected when a value has no head.
    QTest::newRow("goods") << QStringList{"g:10:2"} << 1 << "";
    QTest::newRow("deleted goods") << QStringList{"g:10:2", "gdel:11:1"} << 1 << "";
    QTest::newRow("service") << QStringList{"g:10:1", "s:1:100"} << 2 << "";
    QTest::newRow("zero-rated service") << QStringList{"s:12:500"} << 1 << "";
    // A value to the paisa is the line's and the total's figure (a third decimal is refused as
    // it is typed: figuresOnlyInFigureCells).
    QTest::newRow("service value to the paisa") << QStringList{"g:10:1", "s:1:100.57"} << 2 << "";
    // A head with a zero value is not stored: only the goods line is.
    QTest::newRow("service head without value") << QStringList{"g:10:1", "s:1:0"} << 1 << "";
    QTest::newRow("service value without head") << QStringList{"g:10:1", "s:1:100", "s:0:250"} << 0
                                                 << "Select Service Head In Service Row 2";
    QTest::newRow("only a headless service value") << QStringList{"s:0:250"} << 0 << "Select Service Head In Service Row 1";
}

void TestInvoiceWindow::everyRowKindAgrees()
{
    QFETCH(QStringList, rows);
    QFETCH(int, stored);
    QFETCH(QString, refusal);
    ScriptedBoxes boxes;
    auto f = openInvoice(7, -1, 1, vb::MakeDate(2024, 8, 1));
    chooseParty(f.get(), 100);
    // A discount with a third decimal, so every case also carries the net through a half paisa.
    f->txtDiscount->setText(QStringLiteral("0.255"));
    int headless = 0;
    for (const QString &r : rows) {
        const QStringList p = r.split(QLatin1Char(':'));
        if (p[0].startsWith(QLatin1Char('g'))) {
            addGoods(f.get(), p[1].toInt(), p[2], p[1] == QLatin1String("10") ? 2 : 5);
            if (p[0] == QLatin1String("gdel")) {
                // Rows() - 2 is the line just added; it is deleted again at once.
                f->fp->setRow(f->fp->Rows() - 2);
                f->cmdDelRow->click();
            }
        } else if (p[1] == QLatin1String("0")) {
            // The entry row's value is typed without choosing a head.
            const int row = f->fg->Rows() - 1;
            headless = row;
            QVERIFY(f->fg->EditCellText(row, Inv::sTaxableService, p[2]));
        } else {
            addService(f.get(), p[1].toInt(), p[2]);
        }
    }
    const QString total = f->lbTotalAmt->text();
    const QString net = f->lbNetAmt->text();
    // Two answers in order: Yes to the goods question where asked, then No to printing.
    boxes.queueButton(vb::vbYes);   // "Missing Invoice Product Details. Sure To Proceed ?" where asked
    boxes.queueButton(vb::vbNo);    // no print
    f->cmdSave->click();
    if (!refusal.isEmpty()) {
        // Refused before anything else is asked, with nothing written and every entry kept.
        QCOMPARE(boxes.prompts(), QStringList{refusal});
        for (const char *t : {"Vouchers", "VoucherDetails", "Trans", "TransDetails"}) { QCOMPARE(count(QLatin1String(t)), 0); }
        QCOMPARE(f->lbTotalAmt->text(), total);
        QCOMPARE(f->fg->TextMatrix(headless, Inv::sTaxableService), rows.last().section(QLatin1Char(':'), 2));
        QCOMPARE(f->fg->Row(), headless);
        QCOMPARE(f->fg->Col(), int(Inv::sServiceHead));
        // With a head chosen (a zero-rated one, so the figures stay) the same entry saves.
        QVERIFY(f->fg->EditCellText(headless, Inv::sServiceHead, QStringLiteral("12")));
        QCOMPARE(f->lbTotalAmt->text(), total);
        boxes.clear();
        if (rows.filter(QStringLiteral("g:")).isEmpty()) { boxes.queueButton(vb::vbYes); }   // no goods: go on
        QVERIFY(save(f.get(), boxes));
        // After the head is chosen, every entry of the row list is stored.
        stored = rows.size();
    } else {
        QVERIFY(boxes.prompts().contains(QStringLiteral("Would you like to Print this Voucher ?")));
    }
    QCOMPARE(count(QStringLiteral("VoucherDetails")), stored);
    if (rows.contains(QStringLiteral("s:1:100.565"))) {
        QCOMPARE(money(QStringLiteral("Select TaxableAmount From VoucherDetails Where IsService <> 0")), C(QStringLiteral("100.56")));
    }
    // The window's total is the header's, the lines' and, after the discount, the books'.
    QCOMPARE(money(QStringLiteral("Select TotalAmount From Vouchers")), C(total));
    QCOMPARE(money(QStringLiteral("Select Sum(Amount) From VoucherDetails")), C(total));
    QCOMPARE(money(QStringLiteral("Select NetAmount From Vouchers")), C(net));
    QCOMPARE(money(QStringLiteral("Select Amount From Trans")), C(net));
    QCOMPARE(money(QStringLiteral("Select Total_CGST + Total_SGST + Total_Cess From Vouchers")),
             money(QStringLiteral("Select Sum(SGST + CGST + Cess) From VoucherDetails")));
    QCOMPARE(money(QStringLiteral("Select Total_Taxable From Vouchers")),
             money(QStringLiteral("Select Total(TaxableAmount) From VoucherDetails Where IsService = 0")));
    checkBooksBalance();
    // Reopened, the invoice shows the same figures.
    auto v = openInvoice(7, 1, 3);
    QCOMPARE(v->lbTotalAmt->text(), total);
    QCOMPARE(v->lbNetAmt->text(), net);
}

// ---- open and save changes nothing ----

void TestInvoiceWindow::openAndSaveChangesNothing_data()
{
    QTest::addColumn<int>("vtype");
    QTest::addColumn<int>("party");       // 0: cash
    QTest::addColumn<QString>("value");   // a zero-rated service of this value, beside a goods line
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("roundup");
    QTest::addColumn<QString>("net");
    // Goods: 10 bolts, 118.00 on the sales side. Total = value + goods.
    // 1021.75 - 20.255 = 1001.495 -> 1001.50 (half to even) -> 1002; the discount read as
    // 20.26 would give 1001.49 -> 1001.
    QTest::newRow("net on a half rupee") << 7 << 100 << "903.75" << "20.255" << ".50" << "1002.00";
    // 1022.19 - 20.255 = 1001.935 -> 1001.94 -> round-off .06; read as 20.26 it would be .07.
    QTest::newRow("round-off by a half paisa") << 7 << 101 << "904.19" << "20.255" << ".06" << "1002.00";
    // Purchases take the purchase rate: 10 bolts are 94.40.
    QTest::newRow("purchase, cash") << 6 << 0 << "406" << "0.515" << ".12" << "500.00";
    // 118 + 1000 = 1118, with no discount and no round-off.
    QTest::newRow("sales return") << 9 << 100 << "1000" << "" << "" << "1118.00";
    // 94.40 + 0.50 - 1.50 = 93.40, rounded to 93, round-off -.40.
    QTest::newRow("purchase return, two decimals") << 8 << 110 << "0.5" << "1.5" << "-.40" << "93.00";
}

void TestInvoiceWindow::openAndSaveChangesNothing()
{
    QFETCH(int, vtype);
    QFETCH(int, party);
    QFETCH(QString, value);
    QFETCH(QString, discount);
    QFETCH(QString, roundup);
    QFETCH(QString, net);
    ScriptedBoxes boxes;
    {
        auto f = openInvoice(vtype, -1, 1, vb::MakeDate(2024, 11, 20));
        // Apostrophes in the cash name, remark and description must come through every resave
        // unchanged.
        if (party == 0) { chooseCash(f.get(), QStringLiteral("Ravi O'Neil")); }
        else { chooseParty(f.get(), party); }
        f->txtRemark->setText(QStringLiteral("Rate as agreed, 'firm'"));
        addGoods(f.get(), 10, QStringLiteral("10"), 2, QStringLiteral("Bolts 'M8'"));
        addService(f.get(), 12, value);
        f->txtDiscount->setText(discount);
        QCOMPARE(f->lbRoundup->text(), roundup);
        QCOMPARE(f->lbNetAmt->text(), net);
        QVERIFY(save(f.get(), boxes));
    }
    // The stored invoice as a list of texts, taken after the add and compared after each untouched
    // edit.
    const QStringList before = storedInvoice(1);
    QCOMPARE(before.size(), 1 + 2 + 1 + 2);
    // The discount is stored with all three of its decimals.
    QCOMPARE(money(QStringLiteral("Select Discount From Vouchers")), C(discount));
    QCOMPARE(money(QStringLiteral("Select Roundup From Vouchers")), C(roundup));

    // Viewed: the stored figures, the typed discount with all its decimals.
    {
        auto f = openInvoice(vtype, 1, 3);
        QCOMPARE(C(f->txtDiscount->text()), C(discount));
        QCOMPARE(f->lbRoundup->text(), roundup);
        QCOMPARE(f->lbNetAmt->text(), net);
    }
    // Edited and saved untouched, twice: nothing stored changes.
    for (int i = 0; i < 2; ++i) {
        auto f = openInvoice(vtype, 1, 2);
        QVERIFY(!f->cmdSave->isHidden());
        QCOMPARE(f->lbRoundup->text(), roundup);
        boxes.clear();
        QVERIFY(save(f.get(), boxes));
        QCOMPARE(storedInvoice(1), before);
    }
    // The edits' saves did go through: the voucher is marked altered by user 1.
    QCOMPARE(text(QStringLiteral("Select LastAlteredByID From Vouchers")), QStringLiteral("1"));
}

// ---- the save writes over a live invoice only ----

void TestInvoiceWindow::savedOverOnlyWhenLive_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("cancelFirst");   // cancelled before the window opens, else while it is open
    QTest::addColumn<QStringList>("prompts");
    const QString cancelled = QStringLiteral("Cant Edit, As This is a Cancelled Voucher");
    QTest::newRow("cancelled while open for editing") << 2 << false << QStringList{cancelled};
    // Told when it opened (and Save hidden); the save then refuses without a word.
    QTest::newRow("cancelled, opened for editing") << 2 << true << QStringList{};
    QTest::newRow("viewed") << 3 << false << QStringList{};
    QTest::newRow("cancelled, viewed") << 3 << true << QStringList{};
}

void TestInvoiceWindow::savedOverOnlyWhenLive()
{
    QFETCH(int, mode);
    QFETCH(bool, cancelFirst);
    QFETCH(QStringList, prompts);
    const int id = saveSimple(7, false, vb::MakeDate(2024, 5, 10));
    QVERIFY(id > 0);
    const QStringList cancel = {
        QStringLiteral("Update Vouchers Set CancelStatus=-1  Where VoucherTypeID=7 and VoucherID=") + n(id),
        QStringLiteral("Update Trans Set CancelStatus=-1  Where VoucherTypeID=7 and VoucherID=") + n(id)};
    // Cancelled first, the window opens on a cancelled voucher; otherwise the voucher is cancelled
    // behind the open window.
    if (cancelFirst) { exec(cancel); }
    const QStringList before = storedInvoice(id);
    ScriptedBoxes boxes;
    auto f = openInvoice(7, id, mode);
    // The opening's own warning is cleared, so only the save's messages are compared.
    boxes.clear();
    if (!cancelFirst) { exec(cancel); }
    f->txtRemark->setText(QStringLiteral("changed after all"));
    addGoods(f.get(), 11, QStringLiteral("4"), 5);
    // Whatever the buttons show, the save itself refuses.
    QVERIFY(!f->SaveInvoice());
    QCOMPARE(boxes.prompts(), prompts);
    QStringList after = storedInvoice(id);
    if (!cancelFirst) {
        // The snapshot was taken before the cancel, so the cancel's own change is undone in the
        // texts before comparing.
        for (QString &r : after) { r.replace(QStringLiteral("CancelStatus=-1"), QStringLiteral("CancelStatus=0")); }
    }
    QCOMPARE(after, before);
    QCOMPARE(count(QStringLiteral("Vouchers")), 1);
}

// A line given free (its amount 0.00 after the discount) is a line of the invoice: it is stored
// with its quantity, the goods leave the stock, and the books carry the paid lines' amount.
void TestInvoiceWindow::freeLineIsStored_data()
{
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("disPct");
    QTest::addColumn<QString>("discount");   // the free line's discount: its whole value
    QTest::newRow("100 %") << "10" << "100" << "100";
    QTest::newRow("so near 100 % that nothing is left") << "1" << "99.99" << "10";
}

void TestInvoiceWindow::freeLineIsStored()
{
    QFETCH(QString, qty);
    QFETCH(QString, disPct);
    ScriptedBoxes boxes;
    auto f = openInvoice(7, -1, 1, vb::MakeDate(2024, 5, 10));
    chooseParty(f.get(), 100);
    // The bolt line goes in first; its Dis% edit then makes it free.
    addGoods(f.get(), 10, qty, 2);
    QVERIFY(f->fp->EditCellText(1, Inv::gDisPct, disPct));
    addGoods(f.get(), 11, QStringLiteral("2"), 5);
    // CalculateInvoice refreshes the figures after the edits.
    f->CalculateInvoice();
    QCOMPARE(C(f->fp->TextMatrix(1, Inv::gAmount)), Currency());
    const QString net = f->lbNetAmt->text();
    QVERIFY(save(f.get(), boxes));

    QCOMPARE(count(QStringLiteral("VoucherDetails")), 2);
    const auto free = row(QStringLiteral("Select * From VoucherDetails Where ProductID = 10"));
    // The free line keeps its quantity and its rate of 10. ProdDiscount holds its whole value: 10
    // x 10 = 100 at 100 %, or 9.999 on 10, stored to the paisa as 10.
    QCOMPARE(free.value("Qty_Selected"), qty);
    QCOMPARE(free.value("Qty_MasterUnit"), qty);
    QCOMPARE(free.value("MRP_Selected"), QStringLiteral("10"));
    QCOMPARE(free.value("ProdDiscRate"), disPct);
    QTEST(free.value("ProdDiscount"), "discount");
    for (const char *zero : {"TaxableAmount", "SGST", "CGST", "IGST", "NetRate_Selected", "Amount"}) {
        QCOMPARE(free.value(zero), QStringLiteral("0"));
    }
    QCOMPARE(row(QStringLiteral("Select Amount From VoucherDetails Where ProductID = 11")).value("Amount"), QStringLiteral("640"));
    // Both lines leave the stock.
    QCOMPARE(text(QStringLiteral("Select Sales From qry_Stock_OverAll Where ProductID = 10")), qty);
    QCOMPARE(text(QStringLiteral("Select Sales From qry_Stock_OverAll Where ProductID = 11")), QStringLiteral("2"));
    // The books carry the invoice's amount, the paid line's.
    QCOMPARE(C(row(QStringLiteral("Select Amount From Trans")).value("Amount")), C(net));
    // The paint's 2 x 250 x 1.28 = 640 is all the books carry.
    QCOMPARE(C(net), C(QStringLiteral("640")));
    checkBooksBalance();

    // Opened again, the free line is there as saved.
    auto again = openInvoice(7, 1, 2);
    QCOMPARE(again->fp->TextMatrix(1, Inv::gProdID), QStringLiteral("10"));
    QCOMPARE(C(again->fp->TextMatrix(1, Inv::gQty)), C(qty));
    QCOMPARE(C(again->fp->TextMatrix(1, Inv::gAmount)), Currency());
}

QTEST_MAIN(TestInvoiceWindow)
// An invoice whose line amount, tax or total would be past the largest figure the books keep
// (99,99,99,99,999.99) is refused when saved by its key, with a message naming the figure and
// that limit, and nothing is written; one at the largest is saved as it stands. Lines: goods
// "g product qty rate [cess%]" (the paint can's rates set to 0 by IGST% 0 unless a cess is
// given to a bolt), service "s head taxable".
void TestInvoiceWindow::figuresPastTheLargestRefused_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("said");      // "" when the invoice is saved
    const QString more = QStringLiteral(" can not be more than 99,99,99,99,999.99.");
    // 12,345,678,901 x 45.50 alone passes the limit, so the line itself is named.
    QTest::newRow("12,345,678,901 bolts at 45.50") << QStringList{"g 10 12345678901 45.50"}
                                                   << "Amount In Goods Row 1" + more;
    // Each line is within the limit, but together they make 100,000,000,000.
    QTest::newRow("two lines past together") << QStringList{"g 11 1 60000000000", "g 11 1 40000000000"}
                                             << "Total Amount" + more;
    // At 18 % the freight's amount passes the limit although its value is the largest allowed.
    QTest::newRow("freight of the largest taxable value") << QStringList{"s 1 99999999999.99"}
                                                          << "Amount In Service Row 1" + more;
    QTest::newRow("goods and freight past together") << QStringList{"g 11 1 90000000000", "s 1 10000000000"}
                                                     << "Total Amount" + more;
    // A 1000 % cess on 10,000,000,000 passes the limit on the line itself.
    QTest::newRow("a cess past") << QStringList{"g 10 1 10000000000 1000"} << "Amount In Goods Row 1" + more;
    // 99,999,999,999.99 is within, but rounding the net to a whole rupee gives 100,000,000,000.
    QTest::newRow("the round-off past") << QStringList{"g 11 1 99999999999.99"} << "Net Amount" + more;
    // A whole 99,999,999,999 with no tax is stored exactly, the largest net.
    QTest::newRow("the largest net amount") << QStringList{"g 11 1 99999999999"} << QString();
}

void TestInvoiceWindow::figuresPastTheLargestRefused()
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
        // The row is taken before the line goes in, since addGoods moves the entry row down.
        const int row = f->fp->Rows() - 1;
        addGoods(f.get(), v[1].toInt(), v[2], v[1] == QLatin1String("10") ? 2 : 5);
        QVERIFY(f->fp->EditCellText(row, Inv::gRate, v[3]));
        // IGST% 0 also zeroes both halves (goodsCellEdits), leaving the paint untaxed.
        if (v[1] == QLatin1String("11")) { QVERIFY(f->fp->EditCellText(row, Inv::gIGSTPct, QStringLiteral("0"))); }
        if (v.size() > 4) { QVERIFY(f->fp->EditCellText(row, Inv::gCessPct, v[4])); }
    }
    f->show();
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    f->txtRemark->setFocus();
    if (said.isEmpty()) { boxes.queueButton(vb::vbNo); }   // no print
    // Alt+S is sent as a key press to the focused remark box, reaching Save through its key.
    desktopKey(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    if (said.isEmpty()) {
        QTRY_COMPARE(count(QStringLiteral("Vouchers")), 1);
        QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Would you like to Print this Voucher ?")});
        QCOMPARE(money(QStringLiteral("Select NetAmount From Vouchers")).toPlainText(), QStringLiteral("99999999999"));
        QCOMPARE(money(QStringLiteral("Select Amount From Trans")).toPlainText(), QStringLiteral("99999999999"));
        checkBooksBalance();
        return;
    }
    QTRY_COMPARE(boxes.prompts(), QStringList{said});
    for (const char *table : {"Vouchers", "VoucherDetails", "Trans", "TransDetails"})
        QCOMPARE(count(QString::fromLatin1(table)), 0);
    // The entry stays for the user to mend.
    QVERIFY(f->isVisible());
    // At least a goods product or a service value is still in the grid.
    QVERIFY(!f->fp->TextMatrix(1, Inv::gProdID).isEmpty() || !f->fg->TextMatrix(1, Inv::sTaxableService).isEmpty());
}

// The goods grid, wider than the window (a developer's, its stored columns shown), keeps SrNo
// at its left while the rest scrolls. A rate being typed moves with its cell as the wheel turns
// the grid sideways and never covers SrNo; a key typed brings it back in sight. The cursor on
// Product Name, the first column it may stand on, scrolled away by the wheel, comes back in
// sight clear of SrNo with the next key, Left at that edge included.
void TestInvoiceWindow::goodsGridKeepsSrNoClear()
{
    // Developer mode shows the stored columns, making the goods grid wider than the window so it
    // scrolls sideways.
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
    // edge is SrNo's width, the fixed band the other columns scroll beneath.
    const int edge = header->sectionSize(Inv::gSrNo);
    QVERIFY(h->maximum() > header->sectionPosition(Inv::gRate));
    // One turn of the wheel sideways, measured from the left edge and turned back.
    const auto view = [g] { g->Refresh(); return g->horizontalScrollBar()->value(); };
    h->setValue(0);
    turnWheel(g->viewport(), 1, QPoint(-1, -1), Qt::Horizontal);
    const int notch = view();
    turnWheel(g->viewport(), -1, QPoint(-1, -1), Qt::Horizontal);
    QCOMPARE(view(), 0);
    // One notch moves more than half the rate column, so a single turn can take part of the cell
    // under SrNo.
    QVERIFY(notch > header->sectionSize(Inv::gRate) / 2);
    // The rate cell stands so that one more turn takes half of it under SrNo.
    h->setValue(header->sectionPosition(Inv::gRate) - edge - notch + header->sectionSize(Inv::gRate) / 2);
    const QRect srNo(0, 0, edge, g->viewport()->height());
    // A picture of SrNo's band before typing, compared after the scroll to show the editor drew
    // nothing over it.
    const QImage srNoShown = g->viewport()->grab(srNo).toImage();
    // Typing 2 on the rate cell opens its editor with the focus.
    desktopKey(g, Qt::Key_2);
    auto *rate = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(rate && g->IsEditing());
    // The wheel turned over the editor scrolls the grid, and the edit stays open.
    turnWheel(rate, 1, QPoint(-1, -1), Qt::Horizontal);
    QVERIFY(g->IsEditing());
    QRect cell = g->visualRect(g->currentIndex());
    QVERIFY2(cell.left() < edge && cell.right() > edge, qPrintable(QStringLiteral("rate cell at %1").arg(cell.left())));
    // The editor follows its cell's left edge even while half of the cell lies under SrNo.
    QCOMPARE(rate->geometry().left(), cell.left());
    QVERIFY2(g->viewport()->grab(srNo).toImage() == srNoShown, "the rate being typed covers SrNo");
    // The next key scrolls the cell back clear of SrNo.
    desktopKey(rate, Qt::Key_5);
    cell = g->visualRect(g->currentIndex());
    QVERIFY2(cell.left() >= edge, qPrintable(QStringLiteral("rate cell at %1").arg(cell.left())));
    QCOMPARE(rate->geometry().left(), cell.left());
    desktopKey(rate, Qt::Key_Return);
    // The 2 and the 5 typed on either side of the scroll make 25.
    QCOMPARE(g->TextMatrix(1, Inv::gRate), QStringLiteral("25"));

    // Home goes to Product Name and scrolls back to 0.
    desktopKey(g, Qt::Key_Home);
    QCOMPARE(g->Col(), int(Inv::gProductName));
    QCOMPARE(view(), 0);
    // After one notch and after three, Product Name lies partly or wholly under SrNo. Left at the
    // first column keeps the column and brings it back into full view.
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

#include "tst_invoicewindow.moc"
