// The figure rule of the amount boxes, window by window: whatever way a text reaches an amount
// box (typed, pasted by keys or by the box's menu, dropped), the box ends up holding a figure,
// and the save stores exactly the value the box shows.
#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "invoice/frmAddEdit_Invoice.h"
#include "lists/ThisApp.h"
#include "lists/frmPopup_SelProd.h"
#include "masters/frmAddEdit_Accounts.h"
#include "masters/frmAddEdit_Party.h"
#include "masters/frmAddEdit_Products.h"
#include "platform/MsgBox.h"
#include "platform/QeEntryHabits.h"
#include "platform/QeFigure.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "vouchers/frmAddEdit_AgainstRef.h"
#include "vouchers/frmAddEdit_MultiV.h"
#include "vouchers/frmAddEdit_Voucher.h"

#include "Deferred.h"
#include "TestSupport.h"
#include "TextBoxActs.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// Accounts of the tests.
constexpr int Cash = 1;        // shipped, base group 18
constexpr int Party = 10;      // 27 customer
constexpr int Supplier = 11;   // 26, the one with a large open bill
constexpr int Discount = 13;   // 5 indirect expense
constexpr int Interest = 14;   // 8 indirect income
constexpr int Goods = 50;      // a product of one unit (Pcs)

int number(const QString &sql) { return cSQL->GetValue_Long(sql); }
Currency money(const QString &sql) { return cSQL->GetValue_Currency(sql); }
int lastTrans() { return number(QStringLiteral("Select ifnull(Max(TransID), 0) From Trans")); }

// An amount of the n-th line (from 0) of a voucher, as stored.
Currency lineAmount(int transID, int n, const char *column)
{
    return money(QStringLiteral("Select %1 From TransDetails Where TransID=%2 Order By TransDetailID Limit 1 Offset %3")
                     .arg(QLatin1String(column))
                     .arg(transID)
                     .arg(n));
}

// Clicks into the box and types "5" over whatever it holds.
void prime(QLineEdit *box)
{
    QTest::mouseClick(box, Qt::LeftButton);
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_5);
    QCOMPARE(box->text(), QStringLiteral("5"));
}

// Puts the text after what the box holds, the given way.
void deliver(QLineEdit *box, const QString &way, const QString &text)
{
    QTest::keyClick(box, Qt::Key_End);
    if (way == QLatin1String("typed")) {
        QTest::keyClicks(box, text);
        return;
    }
    QGuiApplication::clipboard()->setText(text);
    if (way == QLatin1String("Ctrl+V")) {
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    } else if (way == QLatin1String("menu Paste")) {
        QVERIFY(chooseInContextMenu(box, QStringLiteral("Paste")));
    } else if (way == QLatin1String("dropped")) {
        dropText(box, text);
    } else {
        QFAIL(qPrintable(QStringLiteral("no such way: ") + way));
    }
}

// Types a whole amount into a box and leaves it.
void typeAndLeave(QLineEdit *box, const QString &text)
{
    QTest::mouseClick(box, Qt::LeftButton);
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
}

// Opens the cell's editor by typing "5" on the cell, as a person starts an amount in a grid.
QLineEdit *primeCell(QeFlexGrid *g, int row, int col)
{
    g->setFocus();
    if (!QTest::qWaitFor([g] { return g->hasFocus(); })) { return nullptr; }
    g->setRow(row);
    g->setCol(col);
    QTest::keyClick(g, Qt::Key_5);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    return editor && editor->text() == QLatin1String("5") ? editor : nullptr;
}

// Enter ends the cell's edit, unless it has ended already (as leaving the window ends it).
void finishCell(QeFlexGrid *g)
{
    if (g->IsEditing()) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }
    QVERIFY(!g->IsEditing());
}

// A new entry in one of the windows with amount boxes.
std::unique_ptr<QDialog> newEntry(const QString &window)
{
    if (window == QLatin1String("voucher")) {
        auto v = std::make_unique<frmAddEdit_Voucher>();
        v->Connect_AddEditAdvVoucher(2, -1, 1);
        return v;
    }
    if (window == QLatin1String("journal")) {
        auto j = std::make_unique<frmAddEdit_MultiV>();
        j->Connect_MultiV(1, -1, 1);
        return j;
    }
    if (window == QLatin1String("party")) {
        auto p = std::make_unique<frmAddEdit_Party>();
        p->Connect_Accounts(-1, 27, 1);
        return p;
    }
    if (window == QLatin1String("account")) {
        auto a = std::make_unique<frmAddEdit_Accounts>();
        a->Connect_AddEditAccount(-1, 1);
        return a;
    }
    if (window == QLatin1String("product")) {
        auto p = std::make_unique<frmAddEdit_Products>();
        p->Connect_Product(-1, 1, 0);
        return p;
    }
    auto i = std::make_unique<frmAddEdit_Invoice>();
    i->Connect_Invoice(7, -1, 1);
    return i;
}

// What a row did: the box's text once the text was put in (a cell's once its edit ended), and
// what the save stored.
struct Outcome {
    QString shown;
    Currency stored;
    bool saved = false;
};

} // namespace

class TestAmountBoxes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase() { m_db.reset(); }

    void boxHoldsWhatIsStored_data();
    void boxHoldsWhatIsStored();
    void storedAmountShownAsItIs_data();
    void storedAmountShownAsItIs();
    void pastTheLargestRefusedWhole_data();
    void pastTheLargestRefusedWhole();
    void refusedFigureKeepsTheFocus_data();
    void refusedFigureKeepsTheFocus();

private:
    void exec(const QStringList &sql) { QVERIFY2(cSQL->Execute_TransactionQueries(sql), qPrintable(cSQL->LastError())); }
    void voucher(const QString &box, const QString &way, const QString &text, Outcome &o);
    void journal(const QString &box, const QString &way, const QString &text, Outcome &o);
    void party(const QString &way, const QString &text, Outcome &o);
    void account(const QString &way, const QString &text, Outcome &o);
    void product(const QString &box, const QString &way, const QString &text, Outcome &o);
    void settlement(const QString &box, const QString &way, const QString &text, Currency toSettle, Outcome &o);
    void productLine(const QString &way, const QString &text, Outcome &o);

    std::unique_ptr<TestDatabase> m_db;
    int m_made = 0;   // names of new masters are kept apart by a running number
};

void TestAmountBoxes::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    IsDevMode = false;
    CurUserIsAdmin = true;
    CurUserID = 1;
    const QString acc = QStringLiteral("INSERT INTO Accounts (AccountID, AccountGroupID, AccountName, BaseGroupID, CreatedByID) "
                                       "VALUES (%1, %2, '%3', %2, 1)");
    exec({acc.arg(Party).arg(27).arg(QStringLiteral("Ramesh Traders")),
          acc.arg(Supplier).arg(26).arg(QStringLiteral("Sita Suppliers")),
          acc.arg(Discount).arg(5).arg(QStringLiteral("Discount Allowed")),
          acc.arg(Interest).arg(8).arg(QStringLiteral("Interest Received")),
          // An open bill of the supplier larger than any amount below, so none is cut to it.
          QStringLiteral("INSERT INTO Trans (TransID, VoucherTypeID, VoucherID, VoucherNo, VoucherNoString, FinYear, VoucherDate, "
                         "CreatedByID, CancelStatus, CompanyID) VALUES (1, 7, 1, 1, 'SL/0001', '24-25', '2024-04-10 00:00:00', 1, 0, 1)"),
          QStringLiteral("INSERT INTO TransDetails (TransDetailID, TransID, AccountID, VoucherTypeID, DrCrID, DebitAmount, "
                         "CreditAmount, AmtAdjusted) VALUES (1, 1, %1, 7, 1, 900000000, 0, 0)").arg(Supplier),
          QStringLiteral("INSERT INTO Products (ProductID, ProductName, ProductCode, IsService, IsDisabled, GSTGroupID, ProdUnitID, "
                         "AltUnitID, UnitRelation, CreatedByID) VALUES (%1, 'Widget', 'W-1', 0, 0, 5, 2, 2, 1, 1)").arg(Goods)});
}

void TestAmountBoxes::init() { ThisApp::ClearModalDrivers(); }

void TestAmountBoxes::cleanup()
{
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    ThisApp::ClearModalDrivers();
}

// Every amount box of every window, with texts typed, pasted by Ctrl+V and by the box's menu,
// and dropped after a "5" already typed there. A typed key that would break the figure is
// dropped; a paste or drop that would is refused whole, the box keeping its "5". A figure
// grouped as the program groups is taken as that figure, whatever its length, and an amount
// keeps paise while a rate or quantity keeps the four decimals of the books. The save then
// stores the value the box shows, never another one.
void TestAmountBoxes::boxHoldsWhatIsStored_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    // Window, box, what it holds (amount, rate or quantity, percentage) and whether it is a
    // grid cell (which keeps a figure ungrouped).
    enum Kind { amount, rate, percent };
    const struct {
        const char *window;
        const char *box;
        Kind kind;
        bool cell;
    } boxes[] = {
        {"voucher", "txtAmt1", amount, false}, {"voucher", "txtAmt2", amount, false},
        {"voucher", "txtAmt3", amount, false},
        {"voucher", "txtPerc", percent, false},  // hidden in the window; shown here to be reached
        {"journal", "Debit", amount, true}, {"journal", "Credit", amount, true},
        {"party", "txtOBal", amount, false}, {"account", "txtOBal", amount, false},
        {"product", "txtMRP", rate, false}, {"product", "txtPRate", rate, false},
        {"product", "txtOpStk", rate, false},
        {"product", "txtOpValue", amount, false},  // hidden in the window; shown here to be reached
        {"product", "txtUnitRelation", rate, false},
        {"product", "txtCess", rate, false},   // a cess runs past 100 per cent
        {"settlement", "txtAdvance", amount, false}, {"settlement", "AmtToAdj", amount, true},
        {"product line", "txtQty", rate, false},
    };
    // A text, what typing it after the "5" leaves (before the limit), and whether a paste or
    // a drop of it is taken.
    const struct {
        const char *text;
        const char *typed;
        bool taken;
        const char *ways;   // the ways tried with it
    } samples[] = {
        {"1abc", "51", false, "typed|Ctrl+V|dropped"},
        {"1.2.3", "51.23", false, "typed|Ctrl+V"},
        {"2.5", "52.5", true, "Ctrl+V|menu Paste|dropped"},
    };
    for (const auto &b : boxes) {
        auto add = [&](const QString &way, const char *text, const QString &shown) {
            QTest::addRow("%s %s, %s %s", b.window, b.box, qPrintable(way), text)
                << QString::fromLatin1(b.window) << QString::fromLatin1(b.box) << way << QString::fromLatin1(text) << shown;
        };
        for (const auto &s : samples) {
            for (const QString &way : QString::fromLatin1(s.ways).split(QLatin1Char('|'))) {
                const QString shown = way == QLatin1String("typed") ? QString::fromLatin1(s.typed)
                                                                    : (s.taken ? QStringLiteral("5") + QLatin1String(s.text) : QStringLiteral("5"));
                add(way, s.text, shown);
            }
        }
        // A third decimal: refused in an amount (the typed key dropped, the paste refused
        // whole), kept in a rate, a quantity or a percentage.
        // (The voucher stores the discount worked out from its percentage, in paise.)
        const bool paise = b.kind == amount;
        if (QLatin1String(b.box) != QLatin1String("txtPerc")) {
            add(QStringLiteral("typed"), ".555", paise ? QStringLiteral("5.55") : QStringLiteral("5.555"));
            add(QStringLiteral("Ctrl+V"), ".555", paise ? QStringLiteral("5") : QStringLiteral("5.555"));
        }
        // The program's own grouping, typed or pasted: "5" and ",000" make five thousand. No
        // length cuts a grouped figure, nor a rate's fourth decimal: "5" and ",23,456.78" make
        // 5,23,456.78, and ",00,000.50" fifty lakh and fifty paise.
        if (b.kind != percent) {
            const QString grouped = b.cell ? QStringLiteral("5000") : QStringLiteral("5,000");
            for (const char *way : {"typed", "Ctrl+V", "menu Paste"}) { add(QString::fromLatin1(way), ",000", grouped); }
            add(QStringLiteral("typed"), ",23,456.78", b.cell ? QStringLiteral("523456.78") : QStringLiteral("5,23,456.78"));
            add(QStringLiteral("Ctrl+V"), "1,00,000.00", b.cell ? QStringLiteral("5100000.00") : QStringLiteral("51,00,000.00"));
            add(QStringLiteral("typed"), "0,00,000.50", b.cell ? QStringLiteral("5000000.50") : QStringLiteral("50,00,000.50"));
        }
        if (b.kind == rate) { add(QStringLiteral("typed"), ".0833", QStringLiteral("5.0833")); }
    }
}

void TestAmountBoxes::boxHoldsWhatIsStored()
{
    QFETCH(QString, window);
    QFETCH(QString, box);
    QFETCH(QString, way);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    Outcome o;
    if (window == QLatin1String("voucher")) {
        voucher(box, way, text, o);
    } else if (window == QLatin1String("journal")) {
        journal(box, way, text, o);
    } else if (window == QLatin1String("party")) {
        party(way, text, o);
    } else if (window == QLatin1String("account")) {
        account(way, text, o);
    } else if (window == QLatin1String("product")) {
        product(box, way, text, o);
    } else if (window == QLatin1String("settlement")) {
        settlement(box, way, text, QeFigure::ValueOf(shown), o);
    } else {
        productLine(way, text, o);
    }
    if (QTest::currentTestFailed()) { return; }
    QCOMPARE(o.shown, shown);
    QVERIFY(o.saved);
    QCOMPARE(o.stored, QeFigure::ValueOf(shown));
}

// A payment: the whole amount is the party's line, the second amount the cash line, the third
// (or the percentage of a whole of 100) the discount line.
void TestAmountBoxes::voucher(const QString &box, const QString &way, const QString &text, Outcome &o)
{
    ScriptedBoxes boxes;
    frmAddEdit_Voucher f;
    f.Connect_AddEditAdvVoucher(2, -1, 1);
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    basDBCombo::SelectBoundItem(f.cbo1, Party);
    basDBCombo::SelectBoundItem(f.cbo2, Cash);
    basDBCombo::SelectBoundItem(f.cbo3, Discount);
    if (box == QLatin1String("txtAmt3")) { typeAndLeave(f.txtAmt1, QStringLiteral("999999999")); }
    if (box == QLatin1String("txtPerc")) {
        typeAndLeave(f.txtAmt1, QStringLiteral("100"));
        f.txtPerc->show();
    }
    auto *target = f.findChild<QLineEdit *>(box);
    QVERIFY(target);
    prime(target);
    deliver(target, way, text);
    o.shown = target->text();
    QTest::keyClick(target, Qt::Key_Tab);
    const int before = lastTrans();
    boxes.queueButton(vb::vbNo);   // no print
    QTest::mouseClick(f.cmdSave, Qt::LeftButton);
    QVERIFY2(boxes.prompts().size() == 1, qPrintable(boxes.prompts().join('/')));
    const int id = lastTrans();
    o.saved = id > before;
    if (box == QLatin1String("txtAmt1")) {
        o.stored = lineAmount(id, 0, "DebitAmount");
    } else if (box == QLatin1String("txtAmt2")) {
        o.stored = lineAmount(id, 1, "CreditAmount");
    } else {
        o.stored = lineAmount(id, 2, "CreditAmount");
    }
}

// A journal of two lines: the amount under test in the first, its balance typed in the second.
void TestAmountBoxes::journal(const QString &box, const QString &way, const QString &text, Outcome &o)
{
    using J = frmAddEdit_MultiV;
    ScriptedBoxes boxes;
    J f;
    f.Connect_MultiV(1, -1, 1);
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    const bool debit = box == QLatin1String("Debit");
    QVERIFY(f.fg->EditCellText(1, J::colDrCr, debit ? QStringLiteral("1") : QStringLiteral("2")));
    f.fg->setTextMatrix(1, J::colAccID, QString::number(Cash));
    f.fg->setTextMatrix(1, J::colAccountName, ThisApp::GetAccountName(Cash));
    const int col = debit ? J::colDebit : J::colCredit;
    QLineEdit *editor = primeCell(f.fg, 1, col);
    QVERIFY(editor);
    deliver(editor, way, text);
    finishCell(f.fg);
    o.shown = f.fg->TextMatrix(1, col);
    QVERIFY(f.fg->EditCellText(1, J::colRemarks, QString()));   // moves on to a new row
    QVERIFY(f.fg->EditCellText(2, J::colDrCr, debit ? QStringLiteral("2") : QStringLiteral("1")));
    f.fg->setTextMatrix(2, J::colAccID, QString::number(Interest));
    f.fg->setTextMatrix(2, J::colAccountName, ThisApp::GetAccountName(Interest));
    QVERIFY(f.fg->EditCellText(2, debit ? J::colCredit : J::colDebit, o.shown));
    const int before = lastTrans();
    QTest::mouseClick(f.cmdSave, Qt::LeftButton);
    QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.prompts().join('/')));
    const int id = lastTrans();
    o.saved = id > before;
    o.stored = lineAmount(id, 0, debit ? "DebitAmount" : "CreditAmount");
}

void TestAmountBoxes::party(const QString &way, const QString &text, Outcome &o)
{
    ScriptedBoxes boxes;
    frmAddEdit_Party f;
    f.Connect_Accounts(-1, 27, 1);
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.txtAccName->setText(QStringLiteral("Party %1").arg(++m_made));
    basQeGlobal::SelectComboByItemData(f.cboState, 27);
    prime(f.txtOBal);
    deliver(f.txtOBal, way, text);
    o.shown = f.txtOBal->text();
    QTest::keyClick(f.txtOBal, Qt::Key_Tab);
    QTest::mouseClick(f.cmdSave, Qt::LeftButton);
    QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.prompts().join('/')));
    o.saved = f.ThisFormReturnID > 0;
    o.stored = money(QStringLiteral("Select OpeningBalance From Accounts Where AccountID=%1").arg(f.ThisFormReturnID));
}

void TestAmountBoxes::account(const QString &way, const QString &text, Outcome &o)
{
    ScriptedBoxes boxes;
    frmAddEdit_Accounts f;
    f.Connect_AddEditAccount(-1, 1);
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.txtAccName->setText(QStringLiteral("Ledger %1").arg(++m_made));
    prime(f.txtOBal);
    deliver(f.txtOBal, way, text);
    o.shown = f.txtOBal->text();
    QTest::keyClick(f.txtOBal, Qt::Key_Tab);
    QTest::mouseClick(f.cmdSave, Qt::LeftButton);
    QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.prompts().join('/')));
    o.saved = f.ThisFormReturnID > 0;
    o.stored = money(QStringLiteral("Select OpeningBalance From Accounts Where AccountID=%1").arg(f.ThisFormReturnID));
}

// A new goods product with two units, so the relation is stored as entered.
void TestAmountBoxes::product(const QString &box, const QString &way, const QString &text, Outcome &o)
{
    static const QMap<QString, QString> columns = {
        {QStringLiteral("txtMRP"), QStringLiteral("MRP")},
        {QStringLiteral("txtPRate"), QStringLiteral("PurRate")},
        {QStringLiteral("txtOpStk"), QStringLiteral("OpeningStock")},
        {QStringLiteral("txtOpValue"), QStringLiteral("OpeningValue")},
        {QStringLiteral("txtUnitRelation"), QStringLiteral("UnitRelation")},
        {QStringLiteral("txtCess"), QStringLiteral("CessRate")},
    };
    ScriptedBoxes boxes;
    frmAddEdit_Products f;
    f.Connect_Product(-1, 1, 0);
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.txtProdName->setText(QStringLiteral("Product %1").arg(++m_made));
    f.txtHSNCode->setText(QStringLiteral("0902"));
    basQeGlobal::SelectComboByItemData(f.cboGSTGroup, 5);
    basQeGlobal::SelectComboByItemData(f.cboUnits, 3);
    basQeGlobal::SelectComboByItemData(f.cboAltUnit, 10);
    f.txtUnitRelation->setText(QStringLiteral("1"));
    auto *target = f.findChild<QLineEdit *>(box);
    QVERIFY(target);
    target->show();
    prime(target);
    deliver(target, way, text);
    o.shown = target->text();
    QTest::keyClick(target, Qt::Key_Tab);
    QTest::mouseClick(f.cmdSave, Qt::LeftButton);
    QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.prompts().join('/')));
    o.saved = f.ThisFormReturnID > 0;
    o.stored = money(QStringLiteral("Select %1 From Products Where ProductID=%2").arg(columns.value(box)).arg(f.ThisFormReturnID));
}

// The supplier's bill settled by the amount under test alone: Done hands it back only when the
// parts make up the amount to settle, which is the amount the box shows.
void TestAmountBoxes::settlement(const QString &box, const QString &way, const QString &text, Currency toSettle, Outcome &o)
{
    using W = frmAddEdit_AgainstRef;
    W w;
    w.Connect_VoucherRef(1, 2, Supplier, toSettle, QString(), 1);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.fg->Rows(), 2);
    int type = 2;
    if (box == QLatin1String("txtAdvance")) {
        prime(w.txtAdvance);
        deliver(w.txtAdvance, way, text);
        o.shown = w.txtAdvance->text();
        QTest::keyClick(w.txtAdvance, Qt::Key_Tab);
    } else {
        type = 1;
        QLineEdit *editor = primeCell(w.fg, 1, W::colAmtToAdj);
        QVERIFY(editor);
        deliver(editor, way, text);
        finishCell(w.fg);
        o.shown = w.fg->TextMatrix(1, W::colAmtToAdj);
    }
    QTest::mouseClick(w.cmdDone, Qt::LeftButton);
    o.saved = w.result() == QDialog::Accepted && !w.IsSaveCancelled;
    const auto entries = W::ParseRefString(w.ActiveAGRefStr);
    QCOMPARE(int(entries.size()), 1);
    QCOMPARE(entries.front().type, type);
    o.stored = entries.front().amount;
}

// A goods line of the product-line pop-up: the quantity handed back to the caller.
void TestAmountBoxes::productLine(const QString &way, const QString &text, Outcome &o)
{
    ScriptedBoxes boxes;
    frmPopup_SelProd pop;
    pop.Connect_SelProd(7, 1, Goods, Currency(), 0, QString());
    pop.show();
    QVERIFY(QTest::qWaitForWindowActive(&pop));
    prime(pop.txtQty);
    deliver(pop.txtQty, way, text);
    o.shown = pop.txtQty->text();
    QTest::mouseClick(pop.cmdDone, Qt::LeftButton);
    QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.prompts().join('/')));
    o.saved = pop.popup_IsDataSaved;
    o.stored = pop.popup_Qty_SelectedUnit;
}

// A stored amount no key could have typed (a negative opening balance) is shown as stored and
// kept by a save that does not touch it. The user may edit it (Backspace, digits) like any
// figure; leaving it below zero is refused with a message and the stored figure comes back,
// whether the box is left by Tab, by a click on Save or by the window's Alt+S while the box is
// still being typed; a save then writes nothing. A change that leaves a figure is stored.
void TestAmountBoxes::storedAmountShownAsItIs_data()
{
    QTest::addColumn<QString>("leave");
    QTest::newRow("Tab, then Save") << "tab";
    QTest::newRow("click on Save") << "click";
    QTest::newRow("Alt+S in the box") << "alt+s";
}

void TestAmountBoxes::storedAmountShownAsItIs()
{
    QFETCH(QString, leave);
    exec({QStringLiteral("INSERT OR REPLACE INTO Accounts (AccountID, AccountGroupID, AccountName, BaseGroupID, CreatedByID, "
                         "OpeningBalance, AccountStatusID) VALUES (60, 5, 'Suspense', 5, 1, -1500.5, 2)")});
    const QString stored = QStringLiteral("Select OpeningBalance From Accounts Where AccountID=60");
    const QString below = QStringLiteral("Opening Balance can not be less than 0.");
    ScriptedBoxes boxes;
    {
        frmAddEdit_Accounts f;
        f.Connect_AddEditAccount(60, 2);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QCOMPARE(f.txtOBal->text(), QStringLiteral("-1500.5"));
        f.txtAccName->setText(QStringLiteral("Suspense Account"));
        QTest::mouseClick(f.txtOBal, Qt::LeftButton);
        QTRY_VERIFY(f.txtOBal->hasFocus());
        desktopKey(f.txtOBal, Qt::Key_End);
        desktopKey(f.txtOBal, Qt::Key_Backspace);
        desktopKeys(f.txtOBal, QStringLiteral("7"));
        QCOMPARE(f.txtOBal->text(), QStringLiteral("-1500.7"));
        const int beeps = QeEntryHabits::BeepCount();
        if (leave == QLatin1String("tab")) {
            desktopKey(f.txtOBal, Qt::Key_Tab);
            QCOMPARE(f.txtOBal->text(), QStringLiteral("-1500.5"));
            QTRY_COMPARE(boxes.prompts(), QStringList{below});
            QTest::mouseClick(f.cmdSave, Qt::LeftButton);
            QCOMPARE(f.ThisFormReturnID, 60);   // the stored figure, saved as it stands
        } else {
            if (leave == QLatin1String("click")) {
                QTest::mouseClick(f.cmdSave, Qt::LeftButton);
            } else {
                QTest::keyClick(f.txtOBal, Qt::Key_S, Qt::AltModifier);
            }
            // The key presses the button as a click does, once the button has shown itself pressed.
            QTRY_COMPARE(boxes.prompts(), QStringList{below});
            QCOMPARE(f.txtOBal->text(), QStringLiteral("-1500.5"));
            QVERIFY(f.ThisFormReturnID != 60);
            QCOMPARE(number(QStringLiteral("Select count(*) From Accounts Where AccountName='Suspense Account'")), 0);
            QVERIFY(deliverDeferred());
            QCOMPARE(boxes.prompts().size(), 1);   // said once
        }
        QCOMPARE(QeEntryHabits::BeepCount(), beeps);   // a refusal at the leaving is said, not beeped
    }
    QCOMPARE(money(stored), Currency::fromText(QStringLiteral("-1500.5")));
    boxes.clear();
    {
        frmAddEdit_Accounts f;
        f.Connect_AddEditAccount(60, 2);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QTest::mouseClick(f.txtOBal, Qt::LeftButton);
        QTRY_VERIFY(f.txtOBal->hasFocus());
        desktopKey(f.txtOBal, Qt::Key_Home);
        desktopKey(f.txtOBal, Qt::Key_Delete);
        QCOMPARE(f.txtOBal->text(), QStringLiteral("1500.5"));
        QTest::mouseClick(f.cmdSave, Qt::LeftButton);
        QCOMPARE(f.ThisFormReturnID, 60);
    }
    QCOMPARE(money(stored), Currency::fromText(QStringLiteral("1500.5")));
    QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.prompts().join('/')));
}

// A figure with more whole digits than the largest the books keep to the paisa (or, in a
// percentage box, than 100 has) can never be taken: typed, its extra digit is refused; pasted
// or dropped, it is refused whole. Either way a beep, and a message naming the largest figure,
// once; the box keeps what it held, selected after the message.
void TestAmountBoxes::pastTheLargestRefusedWhole_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("said");
    const QString amount = QStringLiteral("%1 can not be more than 99,99,99,99,999.99.");
    const QString rate = QStringLiteral("%1 can not be more than 99,99,99,99,999.9999.");
    const struct {
        const char *window;
        const char *box;
        const char *name;
        bool isRate;
    } boxes[] = {
        {"voucher", "txtAmt1", "Amount", false}, {"party", "txtOBal", "Opening Balance", false},
        {"product", "txtMRP", "Sales Rate", true}, {"product", "txtCess", "Cess %", true},
        {"product", "txtUnitRelation", "Unit Relation", true}, {"invoice", "txtDiscount", "Discount", false},
    };
    for (const auto &b : boxes) {
        const QString said = (b.isRate ? rate : amount).arg(QLatin1String(b.name));
        auto add = [&](const char *way, const char *text, const char *kept) {
            QTest::addRow("%s %s, %s %s", b.window, b.box, way, text)
                << QString::fromLatin1(b.window) << QString::fromLatin1(b.box) << QString::fromLatin1(way)
                << QString::fromLatin1(text) << QString::fromLatin1(kept) << said;
        };
        add("typed", "1234567890123", "51234567890");
        add("Ctrl+V", "99,99,99,99,999.00", "5");
        add("dropped", "99999999999999999999", "5");
    }
    QTest::newRow("voucher txtPerc, typed 1234") << "voucher" << "txtPerc" << "typed" << "1234" << "512"
                                                << "Discount % can not be more than 100.";
}

void TestAmountBoxes::pastTheLargestRefusedWhole()
{
    QFETCH(QString, window);
    QFETCH(QString, box);
    QFETCH(QString, way);
    QFETCH(QString, text);
    QFETCH(QString, kept);
    QFETCH(QString, said);
    ScriptedBoxes boxes;
    std::unique_ptr<QDialog> w = newEntry(window);
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    auto *target = w->findChild<QLineEdit *>(box);
    QVERIFY(target);
    target->show();
    prime(target);
    const int beeps = QeEntryHabits::BeepCount();
    deliver(target, way, text);
    QCOMPARE(target->text(), kept);
    QVERIFY(QeEntryHabits::BeepCount() > beeps);
    QTRY_COMPARE(boxes.prompts(), QStringList{said});
    QVERIFY(deliverDeferred());
    QCOMPARE(boxes.prompts().size(), 1);
    // After the message the figure is selected: the next keys replace it.
    QCOMPARE(target->selectedText(), kept);
}

// In every window a figure its rule refuses keeps its box or cell: one message, and the focus
// stays, never reaching the control the box was left for. A box left by Tab gets back its
// earlier figure, selected; a journal's amount cell left by a click on the narration keeps its
// earlier figure and stays the grid's current cell.
void TestAmountBoxes::refusedFigureKeepsTheFocus_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("said");
    const QString notAFigure = QStringLiteral("%1 \"1,0\" is not a figure. Type digits and a decimal point; commas may "
                                              "group the figure as 1,00,000.00 or 100,000.00.");
    const struct {
        const char *window;
        const char *box;
        const char *name;
    } boxes[] = {
        {"voucher", "txtAmt1", "Amount"}, {"voucher", "txtAmt3", "Amount"}, {"party", "txtOBal", "Opening Balance"},
        {"account", "txtOBal", "Opening Balance"}, {"product", "txtMRP", "Sales Rate"}, {"product", "txtCess", "Cess %"},
        {"invoice", "txtDiscount", "Discount"}, {"journal", "Debit", "Debit"},
    };
    for (const auto &b : boxes) {
        QTest::addRow("%s %s", b.window, b.box) << QString::fromLatin1(b.window) << QString::fromLatin1(b.box)
                                               << notAFigure.arg(QLatin1String(b.name));
    }
}

void TestAmountBoxes::refusedFigureKeepsTheFocus()
{
    QFETCH(QString, window);
    QFETCH(QString, box);
    QFETCH(QString, said);
    ScriptedBoxes boxes;
    std::unique_ptr<QDialog> w = newEntry(window);
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    auto *journal = qobject_cast<frmAddEdit_MultiV *>(w.get());
    QLineEdit *target = journal ? nullptr : w->findChild<QLineEdit *>(box);
    if (journal) {
        using J = frmAddEdit_MultiV;
        QVERIFY(journal->fg->EditCellText(1, J::colDrCr, QStringLiteral("1")));
        journal->fg->setTextMatrix(1, J::colAccID, QString::number(Cash));
        journal->fg->setTextMatrix(1, J::colAccountName, ThisApp::GetAccountName(Cash));
        journal->fg->setTextMatrix(1, J::colDebit, QStringLiteral("25"));
        target = primeCell(journal->fg, 1, J::colDebit);
        QVERIFY(target);
        QTest::keyClick(target, Qt::Key_Backspace);
    } else {
        QVERIFY(target);
        target->setText(QStringLiteral("25"));
        clickThroughWindow(target);
        QTRY_VERIFY(target->hasFocus());
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    }
    desktopKeys(target, QStringLiteral("1,0"));
    QCOMPARE(target->text(), QStringLiteral("1,0"));
    QWidget *typing = journal ? static_cast<QWidget *>(journal->fg) : target;
    QList<QWidget *> focused;   // every control that took the focus from here on
    const QObject watching;   // gone before the list
    connect(qApp, &QApplication::focusChanged, &watching, [&focused](QWidget *, QWidget *now) { focused << now; });
    if (journal) {
        clickThroughWindow(journal->txtNarration);
    } else {
        desktopKey(target, Qt::Key_Tab);
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(boxes.prompts(), QStringList{said});
    QCOMPARE(QApplication::focusWidget(), typing);
    QCOMPARE(focused.count(typing), focused.size());
    if (journal) {
        QVERIFY(!journal->fg->IsEditing());
        QCOMPARE(journal->fg->TextMatrix(1, frmAddEdit_MultiV::colDebit), QStringLiteral("25"));
        QCOMPARE(journal->fg->Row(), 1);
        QCOMPARE(journal->fg->Col(), int(frmAddEdit_MultiV::colDebit));
    } else {
        QCOMPARE(target->text(), QStringLiteral("25"));
        QCOMPARE(target->selectedText(), QStringLiteral("25"));
    }
}

QTEST_MAIN(TestAmountBoxes)
#include "tst_amountboxes.moc"
