// The stock journal window against a real database: opening, checks, numbering, saves and
// reloads of IN and OUT lines, edits in one transaction, failures, the grids' editing and
// product pick, the stock it makes, and its opener.
#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "lists/basQeFlexGrid.h"
#include "lists/frmPopup_New.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "shell/frmChild_Master.h"
#include "stock/frmAE_StkJornal.h"

#include "TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>

using J = frmAE_StkJornal;

namespace {


// Shorthands over the global connection cSQL. value reads one whole number, text reads one string,
// and count gives the rows of a table. Each takes the query or table name as the caller writes it.
int value(const QString &sql) { return cSQL->GetValue_Long(sql); }
QString text(const QString &sql) { return cSQL->GetText(sql); }
int count(const QString &table) { return value(QStringLiteral("Select count(*) From ") + table); }

// The stored lines of a journal: "ProductID|ProdUnitID|Qty|PurRate|Amount" in key order.
QStringList storedLines(int journalID)
{
    // Each line is built as "ProductID|ProdUnitID|Qty|PurRate|Amount". The figures go through
    // Currency::toPlainText, so a stored 1750 compares as "1750" and 12.25 as "12.25". An OUT line
    // shows its negative Qty and Amount, e.g. "-2|10.5|-21". If the recordset does not open, the
    // list stays empty.
    QStringList out;
    QeRecordsetPtr rs = cSQL->GetRecordset(
        QStringLiteral("Select * From StkJornalDetails Where StkJornalID=%1 Order By StkJornalDetailID").arg(journalID));
    while (rs && rs->IsOpen() && !rs->IsEOF()) {
        out << QStringList{rs->Text(QStringLiteral("ProductID")), rs->Text(QStringLiteral("ProdUnitID")),
                           Currency::fromVariant(rs->Value(QStringLiteral("Qty"))).toPlainText(),
                           Currency::fromVariant(rs->Value(QStringLiteral("PurRate"))).toPlainText(),
                           Currency::fromVariant(rs->Value(QStringLiteral("Amount"))).toPlainText()}
                   .join(QLatin1Char('|'));
        rs->MoveNext();
    }
    return out;
}

} // namespace

// Each test builds the journal window on a database that init makes fresh. It drives the window
// through its public widgets and grid cells, then checks the rows written. Modal windows the
// journal opens are answered by drivers pushed with ThisApp::PushModalDriver, and cleanup requires
// every pushed driver to have been used.
class TestStockJournal : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openingDefaults();
    void saveChecks_data();
    void saveChecks();
    void saveAndReload();
    void amountsRecomputedBeforeSave_data();
    void amountsRecomputedBeforeSave();
    void amountOfRowChangedByPick();
    void numbering_data();
    void numbering();
    void numberFollowsDateAndCompany();
    void numberTakenAgainAtSave();
    void editUpdatesLinesInPlace();
    void failedEditLeavesEverything();
    void cancelledWhileOpenIsNotWritten();
    void failedSaveIsReported();
    void cancelledOrMissing_data();
    void cancelledOrMissing();
    void viewMode();
    void cellEditing_data();
    void cellEditing();
    void figuresOnlyInQtyAndRate_data();
    void figuresOnlyInQtyAndRate();
    void productPick();
    void remarksCleaned();
    void outOfRangeRefused();
    void amountShowsTheProduct_data();
    void amountShowsTheProduct();
    void developerModeShowsIds();
    void stockFiguresAfterJournal();
    void openers_data();
    void openers();
    void listWindowOpensJournal();

private:
    // Runs the statements as one transaction and puts the connection's last error in the failure
    // message. As with any QVERIFY2 in a helper, a failure returns from exec only, and the calling
    // test goes on, marked as failed.
    void exec(const QStringList &sql) { QVERIFY2(cSQL->Execute_TransactionQueries(sql), qPrintable(cSQL->LastError())); }
    // A goods product; returns its id.
    int addProduct(const QString &name, int unit, const QString &purRate, const QString &openingStock = QStringLiteral("0"));
    // Writes a header straight into StkJornal with godown 1, user 1 and voucher type 51, and
    // leaves LastAlteredOn unset. Later checks expect it to read 1900-01-01 00:00:00 while no save
    // has touched the row. The date gets a midnight time.
    void addJournal(int id, int number, const QString &date, const QString &finYear, int company = 1, int cancel = 0);
    // Writes a picked product into a row (as the pick does) and then edits its quantity.
    void fillLine(QeFlexGrid *fg, int row, int productID, const QString &qty, const QString &rate = QString());
    // Presses Save; true when the print window was called for the journal.
    bool saveCallsPrint(frmAE_StkJornal &w);
    // The message-box texts shown so far, in the order ScriptedBoxes collected them. An empty list
    // means the window said nothing.
    QStringList formPrompts() const;

    // Rebuilt in init and dropped in cleanup, so no test sees another's rows. Ids therefore start
    // at 1 in each test, which the checks of StkJornalID=1 and detail ids 1,2,3 rely on.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedBoxes> m_boxes;
    // Ids of the two products init makes. Cement uses unit 14 at rate 350 with opening stock 10.
    // Steel Rod uses unit 3 at rate 62.5 with no opening stock.
    int m_cement = 0;
    int m_steel = 0;
};

void TestStockJournal::initTestCase() { isolateSettings(); }

void TestStockJournal::init()
{
    // The database comes first, because the inserts below need it. If it fails to open, the test
    // stops here with its error.
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_boxes = std::make_unique<ScriptedBoxes>();
    // Drivers left behind by an earlier failed test would otherwise answer this test's first modal
    // window.
    ThisApp::ClearModalDrivers();
    // IsDevMode is global, and developerModeShowsIds turns it on. Resetting it means each test
    // starts with the id columns hidden.
    IsDevMode = false;
    // Adds a second godown and a second company, so each combo offers two entries (openingDefaults
    // counts 2) and numbering can be checked per company.
    exec({QStringLiteral("Insert Into Godowns (GodownID, Godown) Values (2, 'Back Store')"),
          QStringLiteral("Insert Into Companies (CompanyID, CompanyName, ShortCode, StateID) Values (2, 'Zenith Traders', 'ZT', 0)")});
    // Cement's opening stock of 10 is the ClosingStock that stockFiguresAfterJournal sees before
    // any journal exists.
    m_cement = addProduct(QStringLiteral("Cement"), 14, QStringLiteral("350"), QStringLiteral("10"));
    m_steel = addProduct(QStringLiteral("Steel Rod"), 3, QStringLiteral("62.5"));
    QVERIFY(m_cement > 0 && m_steel > 0);
}

void TestStockJournal::cleanup()
{
    // Every pushed driver must have met its window; a count above 0 means an expected modal window
    // never opened. The boxes are then released before the database, the reverse of init's order.
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    ThisApp::ClearModalDrivers();
    IsDevMode = false;
    m_boxes.reset();
    m_db.reset();
}

// The name is written as the code too, and the id is found again by name, so product names must be
// unique. Both unit columns get the same unit with relation 1. A failed insert returns -1, which
// init's QVERIFY catches.
int TestStockJournal::addProduct(const QString &name, int unit, const QString &purRate, const QString &openingStock)
{
    if (!cSQL->Execute_TransactionQueries({QStringLiteral(
            "Insert Into Products (ProductName, ProductCode, IsService, GSTGroupID, ProdUnitID, AltUnitID, UnitRelation, "
            "PurRate, OpeningStock, CreatedByID) Values ('%1', '%1', 0, 5, %2, %2, 1, %3, %4, 1)")
                                               .arg(name).arg(unit).arg(purRate, openingStock)})) {
        return -1;
    }
    return value(QStringLiteral("Select ProductID From Products Where ProductName='%1'").arg(name));
}

void TestStockJournal::addJournal(int id, int number, const QString &date, const QString &finYear, int company, int cancel)
{
    exec({QStringLiteral("Insert Into StkJornal (StkJornalID, StkJornalNo, StkJornalDate, FinYear, CompanyID, GodownID, "
                         "CreatedByID, LastAlteredByID, CancelStatus, VoucherTypeID) Values (%1, %2, '%3 00:00:00', '%4', %5, 1, 1, 1, %6, 51)")
              .arg(id).arg(number).arg(date, finYear).arg(company).arg(cancel)});
}

// The product cells are filled directly, with the rate taken from the product's PurRate unless one
// is given. Only the Qty goes through EditCellText, so the window's own edit handling runs. That
// works out the amount (cement at 5 gives 1750) and adds a blank row when the edit is on the last
// row.
void TestStockJournal::fillLine(QeFlexGrid *fg, int row, int productID, const QString &qty, const QString &rate)
{
    const int unit = ThisApp::GetProductUnitID(productID);
    fg->setTextMatrix(row, J::colPID, QString::number(productID));
    fg->setTextMatrix(row, J::colUID, QString::number(unit));
    fg->setTextMatrix(row, J::colProd, ThisApp::GetProductName(productID));
    fg->setTextMatrix(row, J::colUnit, ThisApp::GetProdUnitName(unit));
    fg->setTextMatrix(row, J::colRate, rate.isEmpty() ? ThisApp::GetProductPurRate(productID).toPlainText() : rate);
    QVERIFY(fg->EditCellText(row, J::colQty, qty));
}

// modalOpenedBy performs the click and returns the class name of the modal window it opened. A
// save that stops at a check or fails opens no print window, so the result is false.
bool TestStockJournal::saveCallsPrint(frmAE_StkJornal &w)
{
    // A save ends in the print window, shown modally.
    return modalOpenedBy([&w] { w.cmdSave->click(); }) == QLatin1String("frmPrint_InvFormat");
}

QStringList TestStockJournal::formPrompts() const
{
    return m_boxes->prompts();
}

// ---- opening ------------------------------------------------------------------------------------

void TestStockJournal::openingDefaults()
{
    // Journal number 4 is dated today, in today's financial year, for company 1, so the new window
    // must offer 5.
    addJournal(1, 4, vb::Today().date().toString(Qt::ISODate), basQeGlobal::GetFinYearLabel(vb::Today(), true));
    frmAE_StkJornal w;
    w.Connect_AddEditStkJournal(-1, 1);
    QCOMPARE(w.windowTitle(), QStringLiteral("Stock Journal"));
    QCOMPARE(w.txtDT->date(), vb::Today().date());
    // Company 1, shown as My Company, and the company init added; the first is chosen.
    QCOMPARE(w.cboComp->count(), 2);
    QCOMPARE(w.cboComp->currentText(), QStringLiteral("My Company"));
    QCOMPARE(w.cboGodown->count(), 2);
    // No godown is chosen at first, so saveChecks' "Select Godown" message is what a user meets if
    // none is picked.
    QCOMPARE(w.cboGodown->currentIndex(), -1);
    QCOMPARE(w.txtVNo->text(), QStringLiteral("5"));
    QVERIFY(w.txtVNo->isReadOnly());
    QCOMPARE(w.txtRemarks->maxLength(), 200);
    for (const QeFlexGrid *fg : {w.fg1, w.fg2}) {
        // The header row plus one blank line numbered "1" in column 0. The three id columns stay
        // hidden outside developer mode.
        QCOMPARE(fg->Rows(), 2);
        QCOMPARE(fg->Cols(), int(J::ColCount));
        QCOMPARE(fg->TextMatrix(0, 4), QStringLiteral("ProdName/Code"));
        QCOMPARE(fg->TextMatrix(1, 0), QStringLiteral("1"));
        QVERIFY(fg->ColHidden(J::colDID) && fg->ColHidden(J::colPID) && fg->ColHidden(J::colUID));
        QVERIFY(!fg->ColHidden(J::colQty));
    }
    QVERIFY(!w.cmdSave->isHidden());
    QCOMPARE(w.cboComp->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(formPrompts(), QStringList());
}

// ---- checks -------------------------------------------------------------------------------------

void TestStockJournal::saveChecks_data()
{
    // Combo values are item data, and -1 leaves a combo with no choice. The row with both unset
    // shows only "Invalid Company": the company is checked first, and the save stops at the first
    // failed check.
    QTest::addColumn<int>("company");
    QTest::addColumn<int>("godown");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("saved");
    QTest::newRow("nothing chosen: company first") << -1 << -1 << QStringList{"Invalid Company"} << false;
    QTest::newRow("no company") << -1 << 1 << QStringList{"Invalid Company"} << false;
    QTest::newRow("no godown") << 1 << -1 << QStringList{"Select Godown"} << false;
    // Godown id 0 is a real row here, so this row shows the godown check looks at whether a choice
    // was made, not at a nonzero id.
    QTest::newRow("godown with id 0 is a godown") << 1 << 0 << QStringList{} << true;
    QTest::newRow("both chosen") << 2 << 2 << QStringList{} << true;
}

void TestStockJournal::saveChecks()
{
    QFETCH(int, company);
    QFETCH(int, godown);
    QFETCH(QStringList, messages);
    QFETCH(bool, saved);
    // The Yard godown with id 0 is added before the window opens, so the combo lists it.
    exec({QStringLiteral("Insert Into Godowns (GodownID, Godown) Values (0, 'Yard')")});
    frmAE_StkJornal w;
    w.Connect_AddEditStkJournal(-1, 1);
    basQeGlobal::SelectComboByItemData(w.cboComp, company);
    basQeGlobal::SelectComboByItemData(w.cboGodown, godown);
    fillLine(w.fg1, 1, m_cement, QStringLiteral("3"));
    // On success exactly one line is stored: the cement row with Qty 3.
    QCOMPARE(saveCallsPrint(w), saved);
    QCOMPARE(formPrompts(), messages);
    QCOMPARE(count(QStringLiteral("StkJornal")), saved ? 1 : 0);
    QCOMPARE(count(QStringLiteral("StkJornalDetails")), saved ? 1 : 0);
    if (saved) {
        QCOMPARE(value(QStringLiteral("Select GodownID From StkJornal")), godown);
        QCOMPARE(value(QStringLiteral("Select CompanyID From StkJornal")), company);
    } else {
        // The window keeps its entries.
        QCOMPARE(w.fg1->TextMatrix(1, J::colQty), QStringLiteral("3"));
        QVERIFY(w.cmdSave->isEnabled());
    }
}

// ---- saves --------------------------------------------------------------------------------------

void TestStockJournal::saveAndReload()
{
    frmAE_StkJornal w;
    w.Connect_AddEditStkJournal(-1, 1);
    basQeGlobal::SelectComboByItemData(w.cboComp, 2);
    // Leaving the company combo makes the window count the number for company 2. Leaving the date
    // box does it again for 31 March 2024, which gives 1 because company 2 has no journals.
    sendFocusOut(w.cboComp);
    basQeGlobal::SelectComboByItemData(w.cboGodown, 2);
    w.txtDT->setDate(QDate(2024, 3, 31));
    sendFocusOut(w.txtDT);
    QCOMPARE(w.txtVNo->text(), QStringLiteral("1"));
    w.txtRemarks->setText(QStringLiteral("Year end count"));

    fillLine(w.fg1, 1, m_cement, QStringLiteral("5"));
    // 12.25 × 62.5 = 765.625, which is checked below before the save.
    fillLine(w.fg1, 2, m_steel, QStringLiteral("12.25"), QStringLiteral("62.5"));
    // Each Qty edit on the last row appended a row, so rows 1 and 2 are lines and row 3 is blank.
    QCOMPARE(w.fg1->Rows(), 4);                                     // a blank row after each Qty
    // setTextMatrix adds no row. Row 3 has no product, so it is not stored.
    w.fg1->setTextMatrix(3, J::colQty, QStringLiteral("7"));        // a Qty without a product
    fillLine(w.fg2, 1, m_steel, QStringLiteral("2"), QStringLiteral("10.5"));
    // fg2's row 2 has a product but a Qty of -4, so it is left out as well; three lines are stored
    // in all.
    w.fg2->setTextMatrix(2, J::colPID, QString::number(m_cement));  // a product with a negative Qty
    w.fg2->setTextMatrix(2, J::colUID, QStringLiteral("14"));
    w.fg2->setTextMatrix(2, J::colQty, QStringLiteral("-4"));
    QCOMPARE(w.fg1->TextMatrix(2, J::colAmount), QStringLiteral("765.625"));

    QVERIFY(saveCallsPrint(w));
    QCOMPARE(formPrompts(), QStringList());
    QCOMPARE(count(QStringLiteral("StkJornal")), 1);
    const int id = value(QStringLiteral("Select StkJornalID From StkJornal"));
    QCOMPARE(id, 1);
    // FinYear 23-24 follows from the date 2024-03-31. A new journal is written with TallyStatusID
    // 0 and CancelStatus 0.
    QCOMPARE(text(QStringLiteral("Select StkJornalNo||'|'||FinYear||'|'||CompanyID||'|'||GodownID||'|'||substr(StkJornalDate,1,10)"
                                 "||'|'||VoucherTypeID||'|'||CancelStatus||'|'||TallyStatusID||'|'||CreatedByID||'|'||LastAlteredByID"
                                 "||'|'||Remarks From StkJornal")),
             QStringLiteral("1|23-24|2|2|2024-03-31|51|0|0|1|1|Year end count"));
    // IN lines are stored first in grid order, then OUT lines. An OUT line keeps its rate, but its
    // Qty and Amount are negated: 2 × 10.5 = 21 is stored as -2 and -21.
    QCOMPARE(storedLines(id), (QStringList{QStringLiteral("%1|14|5|350|1750").arg(m_cement),
                                           QStringLiteral("%1|3|12.25|62.5|765.625").arg(m_steel),
                                           QStringLiteral("%1|3|-2|10.5|-21").arg(m_steel)}));

    // Ready for the next journal: the next number, one fresh blank row per grid, the header kept.
    QCOMPARE(w.txtVNo->text(), QStringLiteral("2"));
    QCOMPARE(gridRows(w.fg1, J::ColCount), QStringList{QStringLiteral("1||||||||")});
    QCOMPARE(gridRows(w.fg2, J::ColCount), QStringList{QStringLiteral("1||||||||")});
    QCOMPARE(basQeGlobal::GetComboItemData(w.cboComp), 2);
    QCOMPARE(basQeGlobal::GetComboItemData(w.cboGodown), 2);
    QCOMPARE(w.txtDT->date(), QDate(2024, 3, 31));
    QCOMPARE(w.txtRemarks->text(), QStringLiteral("Year end count"));
    QVERIFY(w.cmdSave->isEnabled());
    // After a save the add window stays open rather than being accepted.
    QVERIFY(w.result() != QDialog::Accepted);

    // The next journal goes in the same window.
    fillLine(w.fg1, 1, m_steel, QStringLiteral("1"));
    QVERIFY(saveCallsPrint(w));
    QCOMPARE(text(QStringLiteral("Select group_concat(StkJornalNo) From StkJornal")), QStringLiteral("1,2"));
    QCOMPARE(storedLines(2), QStringList{QStringLiteral("%1|3|1|62.5|62.5").arg(m_steel)});

    // Reloaded for viewing: IN lines as stored, OUT lines with their figures positive.
    frmAE_StkJornal v;
    // Mode 3 opens journal 1 for viewing; its grids have no trailing blank row.
    v.Connect_AddEditStkJournal(id, 3);
    QCOMPARE(formPrompts(), QStringList());
    QCOMPARE(basQeGlobal::GetComboItemData(v.cboComp), 2);
    QCOMPARE(basQeGlobal::GetComboItemData(v.cboGodown), 2);
    QCOMPARE(v.txtDT->date(), QDate(2024, 3, 31));
    QCOMPARE(v.txtVNo->text(), QStringLiteral("1"));
    QCOMPARE(v.txtRemarks->text(), QStringLiteral("Year end count"));
    // Column 1 holds the detail id. fg2's line is detail 3 and shows 2 and 21, the signs of the
    // stored -2 and -21 undone.
    QCOMPARE(gridRows(v.fg1, J::ColCount), (QStringList{QStringLiteral("1|1|%1|14|Cement|5|Bag|350|1750").arg(m_cement),
                                                        QStringLiteral("2|2|%1|3|Steel Rod|12.25|Kg|62.5|765.625").arg(m_steel)}));
    QCOMPARE(gridRows(v.fg2, J::ColCount), QStringList{QStringLiteral("1|3|%1|3|Steel Rod|2|Kg|10.5|21").arg(m_steel)});
}

void TestStockJournal::amountsRecomputedBeforeSave_data()
{
    // Stored amounts keep four decimals, rounding ties to even: 0.0001 × 0.5 = 0.00005 becomes 0,
    // and 0.0003 × 0.5 = 0.00015 becomes 0.0002. A Qty of 0 is still stored, and an OUT line of 0
    // stays 0 rather than -0.
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("inLine");    // Qty|PurRate|Amount stored for an IN line
    QTest::addColumn<QString>("outLine");   // the same for an OUT line
    QTest::newRow("whole numbers") << "3" << "40" << "3|40|120" << "-3|40|-120";
    QTest::newRow("decimals") << "2" << "10.5" << "2|10.5|21" << "-2|10.5|-21";
    QTest::newRow("four decimals kept") << "0.3333" << "3" << "0.3333|3|0.9999" << "-0.3333|3|-0.9999";
    QTest::newRow("half to even, down") << "0.0001" << "0.5" << "0.0001|0.5|0" << "-0.0001|0.5|0";
    QTest::newRow("half to even, up") << "0.0003" << "0.5" << "0.0003|0.5|0.0002" << "-0.0003|0.5|-0.0002";
    QTest::newRow("no binary noise") << "0.1" << "0.7" << "0.1|0.7|0.07" << "-0.1|0.7|-0.07";
    QTest::newRow("qty 0 is stored") << "0" << "25" << "0|25|0" << "0|25|0";
    // A rate that is not a figure counts as 0, so the amount is 0. The row above checks that 0.1 ×
    // 0.7 comes out as exactly 0.07.
    QTest::newRow("rate not a number") << "4" << "abc" << "4|0|0" << "-4|0|0";
    // 1000000 × 99999.99 = 99999990000, which is under the largest amount the save accepts (see
    // amountShowsTheProduct).
    QTest::newRow("large but in range") << "1000000" << "99999.99" << "1000000|99999.99|99999990000"
                                        << "-1000000|99999.99|-99999990000";
}

void TestStockJournal::amountsRecomputedBeforeSave()
{
    QFETCH(QString, qty);
    QFETCH(QString, rate);
    QFETCH(QString, inLine);
    QFETCH(QString, outLine);
    frmAE_StkJornal w;
    w.Connect_AddEditStkJournal(-1, 1);
    basQeGlobal::SelectComboByItemData(w.cboGodown, 1);
    // Written straight into the cells: nothing has worked the amounts out, and they are stale.
    for (QeFlexGrid *fg : {w.fg1, w.fg2}) {
        fg->setTextMatrix(1, J::colPID, QString::number(m_cement));
        fg->setTextMatrix(1, J::colUID, QStringLiteral("14"));
        fg->setTextMatrix(1, J::colQty, qty);
        fg->setTextMatrix(1, J::colRate, rate);
        fg->setTextMatrix(1, J::colAmount, QStringLiteral("999"));
    }
    QVERIFY(saveCallsPrint(w));
    QCOMPARE(formPrompts(), QStringList());
    const QString p = QString::number(m_cement) + QStringLiteral("|14|");
    // Detail 1 is the IN line and detail 2 the OUT line, both cement in unit 14.
    QCOMPARE(storedLines(1), (QStringList{p + inLine, p + outLine}));
}

void TestStockJournal::amountOfRowChangedByPick()
{
    // Qty edited for one product, then another product picked on the row: the pick sets Qty 0
    // and leaves the amount cell alone; the save stores the amount of what the row holds.
    frmAE_StkJornal w;
    w.Connect_AddEditStkJournal(-1, 1);
    basQeGlobal::SelectComboByItemData(w.cboGodown, 1);
    fillLine(w.fg1, 1, m_cement, QStringLiteral("5"));
    QCOMPARE(w.fg1->TextMatrix(1, J::colAmount), QStringLiteral("1750"));
    // The pick popup searches as "Steel" is typed, and Return chooses the match. If the popup is
    // still visible afterwards, reject closes it so the modal run cannot hang.
    ThisApp::PushModalDriver([](QDialog *d) {
        auto *pick = qobject_cast<frmPopup_New *>(d);
        QVERIFY(pick);
        QTest::keyClicks(pick->txtName, QStringLiteral("Steel"));
        QTest::keyClick(pick->txtName, Qt::Key_Return);
        if (pick->isVisible()) { pick->reject(); }
    });
    w.fg1->setRow(1);
    // A double-click on row 1 opens the pick for that row; the driver above answers it.
    emit w.fg1->DblClick();
    QCOMPARE(w.fg1->TextMatrix(1, J::colQty), QStringLiteral("0"));
    QCOMPARE(w.fg1->TextMatrix(1, J::colAmount), QStringLiteral("1750"));
    QVERIFY(saveCallsPrint(w));
    // Steel at 62.5 with Qty 0 stores an amount of 0, not the stale 1750 the cell still held.
    QCOMPARE(storedLines(1), QStringList{QStringLiteral("%1|3|0|62.5|0").arg(m_steel)});
}

// ---- numbering ----------------------------------------------------------------------------------

void TestStockJournal::numbering_data()
{
    // Company 1 has numbers 1 and 2 (2 is cancelled) in 23-24 and 7 in 24-25; company 2 has 3 in
    // 23-24. The next number is the highest for the date's financial year and company plus one,
    // counting cancelled journals. That gives 3 for company 1 in 23-24, 8 in 24-25, and 4 for
    // company 2 in 23-24.
    QTest::addColumn<QStringList>("existing");   // "number|date|finyear|company|cancel"
    QTest::addColumn<int>("company");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("expected");
    const QStringList rows = {"1|2023-04-10|23-24|1|0", "2|2023-09-01|23-24|1|-1", "7|2024-05-01|24-25|1|0",
                              "3|2023-06-01|23-24|2|0"};
    QTest::newRow("empty books") << QStringList{} << 1 << QDate(2023, 5, 10) << 1;
    QTest::newRow("cancelled journal still counts") << rows << 1 << QDate(2023, 5, 10) << 3;
    // 1 April 2023 and 31 March 2024 both fall in 23-24, so both give 3. 1 April 2024 starts
    // 24-25, which gives 8.
    QTest::newRow("first day of the year") << rows << 1 << QDate(2023, 4, 1) << 3;
    QTest::newRow("last day of the year") << rows << 1 << QDate(2024, 3, 31) << 3;
    QTest::newRow("next year") << rows << 1 << QDate(2024, 4, 1) << 8;
    // 31 December 2022 falls in 22-23, which has no journals, so numbering starts at 1. Company 2
    // has no journals in 24-25 either.
    QTest::newRow("year without journals") << rows << 1 << QDate(2022, 12, 31) << 1;
    QTest::newRow("other company") << rows << 2 << QDate(2023, 5, 10) << 4;
    QTest::newRow("other company, next year") << rows << 2 << QDate(2024, 5, 10) << 1;
}

void TestStockJournal::numbering()
{
    QFETCH(QStringList, existing);
    QFETCH(int, company);
    QFETCH(QDate, date);
    QFETCH(int, expected);
    // Ids start at 101 upward. The check after the save reads the row with the highest id as the
    // journal just saved.
    int id = 100;
    for (const QString &row : existing) {
        const QStringList f = row.split(QLatin1Char('|'));
        addJournal(++id, f[0].toInt(), f[1], f[2], f[3].toInt(), f[4].toInt());
    }
    frmAE_StkJornal w;
    w.Connect_AddEditStkJournal(-1, 1);
    basQeGlobal::SelectComboByItemData(w.cboComp, company);
    w.txtDT->setDate(date);
    sendFocusOut(w.txtDT);
    QCOMPARE(w.txtVNo->text(), QString::number(expected));
    // The opener's count must agree with the box: ThisApp::GetNextVoucherNo with voucher type 51
    // and the same company returns the same figure.
    QCOMPARE(ThisApp::GetNextVoucherNo(vb::MakeDate(date.year(), date.month(), date.day()), 51, company), expected);

    basQeGlobal::SelectComboByItemData(w.cboGodown, 1);
    QVERIFY(saveCallsPrint(w));
    QCOMPARE(text(QStringLiteral("Select StkJornalNo||'|'||FinYear||'|'||CompanyID From StkJornal Where StkJornalID=(Select Max(StkJornalID) From StkJornal)")),
             QStringLiteral("%1|%2|%3").arg(expected).arg(basQeGlobal::GetFinYearLabel(vb::MakeDate(date.year(), date.month(), date.day()), true)).arg(company));
    // Then the next one of the same company and year.
    QCOMPARE(w.txtVNo->text(), QString::number(expected + 1));
}

void TestStockJournal::numberFollowsDateAndCompany()
{
    // Company 1 has 5 and company 2 has 9 in 23-24, so their next numbers are 6 and 10.
    addJournal(1, 5, QStringLiteral("2023-06-01"), QStringLiteral("23-24"), 1);
    addJournal(2, 9, QStringLiteral("2023-06-01"), QStringLiteral("23-24"), 2);
    frmAE_StkJornal w;
    w.Connect_AddEditStkJournal(-1, 1);
    // Focus changes need an active window, so these checks run inside the driver while ShowModal
    // shows the window. The number changes only when the date box or the company combo loses
    // focus.
    ThisApp::PushModalDriver([&](QDialog *d) {
        QTRY_VERIFY(d->isActiveWindow());
        w.txtDT->setFocus();
        QTRY_VERIFY(w.txtDT->hasFocus());
        w.txtDT->setDate(QDate(2023, 7, 1));
        QCOMPARE(w.txtVNo->text(), QStringLiteral("1"));     // not before the date is left
        w.cboComp->setFocus();
        QTRY_VERIFY(w.cboComp->hasFocus());
        // Moving focus to the company combo left the date box, so the number now follows 1 July
        // 2023 (23-24) and reads 6.
        QCOMPARE(w.txtVNo->text(), QStringLiteral("6"));
        basQeGlobal::SelectComboByItemData(w.cboComp, 2);
        w.cboGodown->setFocus();
        QTRY_VERIFY(w.cboGodown->hasFocus());
        // Leaving the company combo with company 2 chosen gives 10.
        QCOMPARE(w.txtVNo->text(), QStringLiteral("10"));
        d->reject();
    });
    // 2025 has no journals, so before the modal run the box shows 1.
    w.txtDT->setDate(QDate(2025, 1, 1));
    sendFocusOut(w.txtDT);
    QCOMPARE(w.txtVNo->text(), QStringLiteral("1"));
    ThisApp::ShowModal(&w);

    // An edit keeps the stored number while FinYear follows the date.
    frmAE_StkJornal e;
    // Journal 1 opens in mode 2, edit. Its number stays 5 even though the date moves into 24-25;
    // only FinYear is rewritten.
    e.Connect_AddEditStkJournal(1, 2);
    e.txtDT->setDate(QDate(2024, 6, 1));
    sendFocusOut(e.txtDT);
    QCOMPARE(e.txtVNo->text(), QStringLiteral("5"));
    e.cmdSave->click();
    QCOMPARE(text(QStringLiteral("Select StkJornalNo||'|'||FinYear From StkJornal Where StkJornalID=1")), QStringLiteral("5|24-25"));
}

void TestStockJournal::numberTakenAgainAtSave()
{
    // The window showed 1; meanwhile another journal of the year took it.
    frmAE_StkJornal w;
    w.Connect_AddEditStkJournal(-1, 1);
    w.txtDT->setDate(QDate(2023, 8, 1));
    sendFocusOut(w.txtDT);
    QCOMPARE(w.txtVNo->text(), QStringLiteral("1"));
    // Journal 50 takes number 1 in 23-24 after the window already showed 1. The save counts again
    // and takes 2, and the new row gets id 51, one past the highest.
    addJournal(50, 1, QStringLiteral("2023-07-01"), QStringLiteral("23-24"));
    basQeGlobal::SelectComboByItemData(w.cboGodown, 1);
    QVERIFY(saveCallsPrint(w));
    QCOMPARE(value(QStringLiteral("Select StkJornalNo From StkJornal Where StkJornalID=51")), 2);

    // The date changed without the box being left: the number of the new year is taken.
    w.txtDT->setDate(QDate(2024, 4, 2));
    QVERIFY(saveCallsPrint(w));
    QCOMPARE(text(QStringLiteral("Select StkJornalNo||'|'||FinYear From StkJornal Where StkJornalID=52")), QStringLiteral("1|24-25"));
}

// ---- edits --------------------------------------------------------------------------------------

void TestStockJournal::editUpdatesLinesInPlace()
{
    {
        // The braces destroy the add window before the edit window opens through the opener.
        frmAE_StkJornal w;
        w.Connect_AddEditStkJournal(-1, 1);
        basQeGlobal::SelectComboByItemData(w.cboGodown, 1);
        w.txtRemarks->setText(QStringLiteral("first"));
        fillLine(w.fg1, 1, m_cement, QStringLiteral("5"));
        fillLine(w.fg1, 2, m_steel, QStringLiteral("3"));
        fillLine(w.fg2, 1, m_steel, QStringLiteral("1"));
        QVERIFY(saveCallsPrint(w));
    }
    // CreatedOn is read after the save, then overwritten with a fixed stamp so the check below can
    // show the edit leaves it alone.
    const QString created = text(QStringLiteral("Select CreatedOn From StkJornal"));
    // TallyStatusID is set to 5 so the edit's reset to 0 can be seen.
    exec({QStringLiteral("Update StkJornal Set CreatedByID=1, TallyStatusID=5, CreatedOn='2020-01-02 03:04:05'")});
    QCOMPARE(text(QStringLiteral("Select group_concat(StkJornalDetailID) From (Select StkJornalDetailID From StkJornalDetails Order By 1)")), QStringLiteral("1,2,3"));

    bool closed = false;
    QStringList inRows;
    // The opener shows the window modally, so all edits happen inside this driver. inRows keeps
    // fg1 as it was loaded: two stored lines plus blank row 3.
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *w = qobject_cast<frmAE_StkJornal *>(d);
        QVERIFY(w);
        QCOMPARE(w->ThisDataMode(), 2);
        QVERIFY(!w->cmdSave->isHidden());
        inRows = gridRows(w->fg1, J::ColCount);
        QVERIFY(w->fg1->EditCellText(1, J::colQty, QStringLiteral("6")));       // stored line changed
        w->fg1->setTextMatrix(2, J::colQty, QStringLiteral("-1"));              // made negative: left alone
        fillLine(w->fg2, 2, m_cement, QStringLiteral("2"));                      // new line
        w->txtRemarks->setText(QStringLiteral("second"));
        ThisApp::PushModalDriver([](QDialog *p) { p->reject(); });             // the print window, once it exists
        w->cmdSave->click();
        // An edit save accepts and closes the window, unlike an add save, which keeps it open.
        closed = !w->isVisible() && w->result() == QDialog::Accepted;
        // Drops the print driver in case the save never opened the print window, so cleanup's
        // count stays at 0.
        ThisApp::ClearModalDrivers();
        if (w->isVisible()) { w->reject(); }
    });
    ThisApp::OpenStockJournalForm(1, 2);
    QVERIFY(closed);
    QCOMPARE(inRows, (QStringList{QStringLiteral("1|1|%1|14|Cement|5|Bag|350|1750").arg(m_cement),
                                  QStringLiteral("2|2|%1|3|Steel Rod|3|Kg|62.5|187.5").arg(m_steel),
                                  QStringLiteral("3||||||||")}));
    QCOMPARE(formPrompts(), QStringList());
    QCOMPARE(count(QStringLiteral("StkJornal")), 1);
    // Details 1 to 3 keep their ids and only the new OUT line becomes detail 4, so stored lines
    // are updated where they are rather than deleted and inserted again.
    QCOMPARE(text(QStringLiteral("Select group_concat(StkJornalDetailID) From (Select StkJornalDetailID From StkJornalDetails Order By 1)")), QStringLiteral("1,2,3,4"));
    // Cement 6 × 350 = 2100. The steel line made -1 keeps its stored 3, since a row with a
    // negative Qty is skipped. fg2's steel 1 and new cement 2 are stored as -1 and -2, with
    // amounts -62.5 and -700.
    QCOMPARE(storedLines(1), (QStringList{QStringLiteral("%1|14|6|350|2100").arg(m_cement),
                                          QStringLiteral("%1|3|3|62.5|187.5").arg(m_steel),
                                          QStringLiteral("%1|3|-1|62.5|-62.5").arg(m_steel),
                                          QStringLiteral("%1|14|-2|350|-700").arg(m_cement)}));
    // Remarks follow the window, TallyStatusID goes back to 0, and CreatedOn and the number stay
    // as they were.
    QCOMPARE(text(QStringLiteral("Select Remarks||'|'||TallyStatusID||'|'||CreatedOn||'|'||StkJornalNo||'|'||CancelStatus From StkJornal")),
             QStringLiteral("second|0|2020-01-02 03:04:05|1|0"));
    QVERIFY(!created.isEmpty());
}

void TestStockJournal::failedEditLeavesEverything()
{
    addJournal(1, 1, QStringLiteral("2023-06-01"), QStringLiteral("23-24"));
    exec({QStringLiteral("Update StkJornal Set Remarks='as stored'"),
          QStringLiteral("Insert Into StkJornalDetails (StkJornalID, ProductID, ProdUnitID, PurRate, Qty, Amount) Values (1, %1, 14, 350, 4, 1400)").arg(m_cement)});
    frmAE_StkJornal w;
    w.Connect_AddEditStkJournal(1, 2);
    QVERIFY(w.fg1->EditCellText(1, J::colQty, QStringLiteral("9")));
    w.txtRemarks->setText(QStringLiteral("changed"));
    // A line whose product is no longer there: its insert fails inside the transaction.
    w.fg1->setTextMatrix(2, J::colPID, QStringLiteral("9999"));
    w.fg1->setTextMatrix(2, J::colUID, QStringLiteral("1"));
    QVERIFY(w.fg1->EditCellText(2, J::colQty, QStringLiteral("1")));
    // The failed insert takes the header update and the Qty 9 change down with it, so the stored
    // remarks and the line read as before.
    QVERIFY(!saveCallsPrint(w));
    QCOMPARE(formPrompts(), QStringList{"Cant Save"});
    QCOMPARE(text(QStringLiteral("Select Remarks From StkJornal")), QStringLiteral("as stored"));
    QCOMPARE(storedLines(1), QStringList{QStringLiteral("%1|14|4|350|1400").arg(m_cement)});
    // The window stays open with the entries as they were.
    QVERIFY(w.result() != QDialog::Accepted);
    QCOMPARE(w.txtRemarks->text(), QStringLiteral("changed"));
    QCOMPARE(w.fg1->TextMatrix(1, J::colQty), QStringLiteral("9"));
    QVERIFY(w.cmdSave->isEnabled() && w.cmdClose->isEnabled());
}

// The list window cancels a journal while it is open for editing: the save itself refuses it,
// whatever its Save button shows.
void TestStockJournal::cancelledWhileOpenIsNotWritten()
{
    addJournal(1, 1, QStringLiteral("2023-06-01"), QStringLiteral("23-24"));
    exec({QStringLiteral("Update StkJornal Set Remarks='as stored'"),
          QStringLiteral("Insert Into StkJornalDetails (StkJornalID, ProductID, ProdUnitID, PurRate, Qty, Amount) Values (1, %1, 14, 350, 4, 1400)").arg(m_cement)});
    frmAE_StkJornal w;
    w.Connect_AddEditStkJournal(1, 2);
    QVERIFY(!w.cmdSave->isHidden());
    QVERIFY(w.fg1->EditCellText(1, J::colQty, QStringLiteral("9")));
    w.txtRemarks->setText(QStringLiteral("changed"));
    // The journal is cancelled after the window loaded it as editable.
    exec({QStringLiteral("Update StkJornal Set CancelStatus=-1 Where StkJornalID=1")});
    QVERIFY(!saveCallsPrint(w));
    // The save reads the journal again, finds it cancelled, and writes nothing: the remarks, the
    // cancel status and LastAlteredOn all stay unchanged.
    QCOMPARE(formPrompts(), QStringList{"Cant Extract Data. Or Voucher May Be Cancelled"});
    QCOMPARE(text(QStringLiteral("Select Remarks||'|'||CancelStatus||'|'||LastAlteredOn From StkJornal")),
             QStringLiteral("as stored|-1|1900-01-01 00:00:00"));
    QCOMPARE(storedLines(1), QStringList{QStringLiteral("%1|14|4|350|1400").arg(m_cement)});
}

void TestStockJournal::failedSaveIsReported()
{
    frmAE_StkJornal w;
    w.Connect_AddEditStkJournal(-1, 1);
    basQeGlobal::SelectComboByItemData(w.cboGodown, 1);
    fillLine(w.fg1, 1, m_cement, QStringLiteral("2"));
    // Product 9999 is not in Products, so the insert for this OUT line fails during the save.
    w.fg2->setTextMatrix(1, J::colPID, QStringLiteral("9999"));
    w.fg2->setTextMatrix(1, J::colUID, QStringLiteral("1"));
    QVERIFY(w.fg2->EditCellText(1, J::colQty, QStringLiteral("1")));
    QVERIFY(!saveCallsPrint(w));
    QCOMPARE(formPrompts(), QStringList{"Cant Save"});
    // Neither the header nor fg1's good line is left: the rollback empties both tables.
    QCOMPARE(count(QStringLiteral("StkJornal")), 0);
    QCOMPARE(count(QStringLiteral("StkJornalDetails")), 0);
    // The number 1 is not used up, and fg1 keeps its line plus a blank row, three rows in all.
    QCOMPARE(w.txtVNo->text(), QStringLiteral("1"));
    QCOMPARE(w.fg1->Rows(), 3);
    QCOMPARE(w.fg2->TextMatrix(1, J::colPID), QStringLiteral("9999"));

    // Put right, the same window saves.
    w.fg2->setTextMatrix(1, J::colPID, QString::number(m_steel));
    QVERIFY(saveCallsPrint(w));
    QCOMPARE(count(QStringLiteral("StkJornalDetails")), 2);
}

void TestStockJournal::cancelledOrMissing_data()
{
    // Row counts include the header. A cancelled journal shows its line plus a blank row in edit
    // (3) and just its line in view (2). A missing id shows only a blank row in edit (2) and only
    // the header in view (1), with no number.
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("rowsPerGrid");
    QTest::addColumn<QString>("number");
    QTest::newRow("cancelled, edit") << 1 << 2 << 3 << "1";
    QTest::newRow("cancelled, view") << 1 << 3 << 2 << "1";
    QTest::newRow("missing, edit") << 77 << 2 << 2 << "";
    QTest::newRow("missing, view") << 77 << 3 << 1 << "";
}

void TestStockJournal::cancelledOrMissing()
{
    QFETCH(int, id);
    QFETCH(int, mode);
    QFETCH(int, rowsPerGrid);
    QFETCH(QString, number);
    // Journal 1 is written already cancelled (-1), with one IN cement line and one OUT steel line
    // stored as -2 and -100.
    addJournal(1, 1, QStringLiteral("2023-06-01"), QStringLiteral("23-24"), 1, -1);
    exec({QStringLiteral("Insert Into StkJornalDetails (StkJornalID, ProductID, ProdUnitID, PurRate, Qty, Amount) Values (1, %1, 14, 350, 4, 1400)").arg(m_cement),
          QStringLiteral("Insert Into StkJornalDetails (StkJornalID, ProductID, ProdUnitID, PurRate, Qty, Amount) Values (1, %1, 3, 50, -2, -100)").arg(m_steel)});
    frmAE_StkJornal w;
    w.Connect_AddEditStkJournal(id, mode);
    QCOMPARE(formPrompts(), QStringList{"Cant Extract Data. Or Voucher May Be Cancelled"});
    QVERIFY(w.cmdSave->isHidden());
    QCOMPARE(w.txtVNo->text(), number);
    QCOMPARE(w.fg1->Rows(), rowsPerGrid);
    QCOMPARE(w.fg2->Rows(), rowsPerGrid);
    if (id == 1) {
        QCOMPARE(w.fg1->TextMatrix(1, J::colProd), QStringLiteral("Cement"));
        // The OUT amount stored as -100 is shown as 100.
        QCOMPARE(w.fg2->TextMatrix(1, J::colAmount), QStringLiteral("100"));
    }
    // Nothing is written, whatever is pressed.
    w.cmdSave->click();
    QCOMPARE(formPrompts(), QStringList{"Cant Extract Data. Or Voucher May Be Cancelled"});
    // LastAlteredOn still holds the value addJournal left, so no update ran.
    QCOMPARE(value(QStringLiteral("Select count(*) From StkJornal Where LastAlteredOn='1900-01-01 00:00:00'")), 1);
    QCOMPARE(count(QStringLiteral("StkJornal")), 1);
}

void TestStockJournal::viewMode()
{
    addJournal(1, 3, QStringLiteral("2023-06-01"), QStringLiteral("23-24"));
    // A stored line with Qty 0 is shown as it is, with amount 0.
    exec({QStringLiteral("Insert Into StkJornalDetails (StkJornalID, ProductID, ProdUnitID, PurRate, Qty, Amount) Values (1, %1, 14, 350, 0, 0)").arg(m_cement)});
    frmAE_StkJornal w;
    w.Connect_AddEditStkJournal(1, 3);
    QCOMPARE(formPrompts(), QStringList());
    QVERIFY(w.cmdSave->isHidden());
    // In view mode the company combo takes focus only by click, whereas add mode uses StrongFocus
    // (see openingDefaults).
    QCOMPARE(w.cboComp->focusPolicy(), Qt::ClickFocus);
    QCOMPARE(gridRows(w.fg1, J::ColCount), QStringList{QStringLiteral("1|1|%1|14|Cement|0|Bag|350|0").arg(m_cement)});
    // fg2 has neither OUT lines nor a blank row, only its header.
    QCOMPARE(w.fg2->Rows(), 1);
    w.cmdSave->click();
    // Clicking the hidden Save button in view mode changes no row.
    QCOMPARE(count(QStringLiteral("StkJornalDetails")), 1);
    QCOMPARE(value(QStringLiteral("Select count(*) From StkJornal Where LastAlteredOn='1900-01-01 00:00:00'")), 1);
}

// ---- grids --------------------------------------------------------------------------------------

void TestStockJournal::cellEditing_data()
{
    // Only Qty and PRate can be edited, and only a Qty edit on the last row appends a row. Every
    // case runs for both grids.
    QTest::addColumn<int>("grid");
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("editedOnLastRow");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<bool>("rowAdded");
    for (int g = 1; g <= 2; ++g) {
        const QByteArray p = "fg" + QByteArray::number(g) + ": ";
        QTest::newRow(p + "Qty on the last row") << g << int(J::colQty) << true << true << true;
        QTest::newRow(p + "Qty on another row") << g << int(J::colQty) << false << true << false;
        QTest::newRow(p + "PRate on the last row") << g << int(J::colRate) << true << true << false;
        QTest::newRow(p + "product name") << g << int(J::colProd) << true << false << false;
        QTest::newRow(p + "unit") << g << int(J::colUnit) << true << false << false;
        QTest::newRow(p + "amount") << g << int(J::colAmount) << true << false << false;
        QTest::newRow(p + "detail id") << g << int(J::colDID) << true << false << false;
    }
}

void TestStockJournal::cellEditing()
{
    QFETCH(int, grid);
    QFETCH(int, col);
    QFETCH(bool, editedOnLastRow);
    QFETCH(bool, allowed);
    QFETCH(bool, rowAdded);
    frmAE_StkJornal w;
    w.Connect_AddEditStkJournal(-1, 1);
    QeFlexGrid *fg = grid == 1 ? w.fg1 : w.fg2;
    QeFlexGrid *other = grid == 1 ? w.fg2 : w.fg1;
    // Adds row 2, so row 2 is the last row and row 1 is "another row".
    basQeFlexGrid::AddGridRow(fg, true, false);       // rows 1 and 2
    for (QeFlexGrid *g : {fg, other}) {
        g->setTextMatrix(1, J::colQty, QStringLiteral("2"));
        g->setTextMatrix(1, J::colRate, QStringLiteral("3"));
    }
    const int row = editedOnLastRow ? 2 : 1;
    // PRate 4 on the edited row means a Qty of 5 gives 20. A PRate edit there leaves Qty empty,
    // which gives 0.
    fg->setTextMatrix(row, J::colRate, QStringLiteral("4"));
    QCOMPARE(fg->EditCellText(row, col, QStringLiteral("5")), allowed);
    QCOMPARE(fg->Rows(), rowAdded ? 4 : 3);
    // The other grid never gains a row.
    QCOMPARE(other->Rows(), 2);
    if (rowAdded) {
        QCOMPARE(fg->TextMatrix(3, 0), QStringLiteral("3"));
        // After the new row is added, the cursor moves to its product column, ready for the next
        // pick.
        QCOMPARE(fg->Row(), 3);
        QCOMPARE(fg->Col(), int(J::colProd));
    }
    if (allowed) {
        // Every row of both grids is worked out again.
        QCOMPARE(other->TextMatrix(1, J::colAmount), QStringLiteral("6"));
        QCOMPARE(fg->TextMatrix(row, J::colAmount), col == J::colQty ? QStringLiteral("20") : QStringLiteral("0"));
    } else {
        // A refused edit recomputes nothing, so that cell stays empty.
        QCOMPARE(other->TextMatrix(1, J::colAmount), QString());
        QVERIFY(fg->TextMatrix(row, col) != QStringLiteral("5"));
    }
}

// A line's Qty and PRate hold figures, typed or pasted: a text that is no figure is refused,
// and the amount is worked out from what the cell shows.
void TestStockJournal::figuresOnlyInQtyAndRate_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("amount");   // with the other cell of the row at 3
    for (const int col : {int(J::colQty), int(J::colRate)}) {
        const QByteArray c = col == J::colQty ? "Qty" : "PRate";
        // The test first types 5, which opens the editor holding "5", and adds the text after it.
        // Typed 12abc keeps 512 because letters are refused (512 × 3 = 1536). Typed 1.2.3 keeps
        // only one point, giving 51.23 × 3 = 153.69.
        QTest::newRow(c + ", typed 12abc") << col << "typed" << "12abc" << "512" << "1536";
        QTest::newRow(c + ", typed 1.2.3") << col << "typed" << "1.2.3" << "51.23" << "153.69";
        // After the typed 5 the text reads 51,00,000.00: the program's own grouping, so the figure.
        QTest::newRow(c + ", pasted 1,00,000.00") << col << "Ctrl+V" << "1,00,000.00" << "5100000.00" << "15300000";
        // A paste that would not make a figure is refused whole, leaving 5 (5 × 3 = 15). Pasting
        // 2.5 gives 52.5 and 157.5.
        QTest::newRow(c + ", pasted 7a") << col << "Ctrl+V" << "7a" << "5" << "15";
        QTest::newRow(c + ", pasted 2.5") << col << "Ctrl+V" << "2.5" << "52.5" << "157.5";
    }
}

void TestStockJournal::figuresOnlyInQtyAndRate()
{
    QFETCH(int, col);
    QFETCH(QString, way);
    QFETCH(QString, text);
    QFETCH(QString, kept);
    QFETCH(QString, amount);
    frmAE_StkJornal w;
    w.Connect_AddEditStkJournal(-1, 1);
    // Key events need the window shown and exposed, with the grid holding focus.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QeFlexGrid *fg = w.fg1;
    fg->setTextMatrix(1, col == J::colQty ? J::colRate : J::colQty, QStringLiteral("3"));
    fg->setFocus();
    QTRY_VERIFY(fg->hasFocus());
    fg->setRow(1);
    fg->setCol(col);
    // The first key opens the cell editor with that key as its text.
    QTest::keyClick(fg, Qt::Key_5);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("5"));
    // End puts the cursor after the 5, so the text is added after it rather than in front.
    QTest::keyClick(editor, Qt::Key_End);
    if (way == QLatin1String("typed")) {
        QTest::keyClicks(editor, text);
    } else {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    }
    QTest::keyClick(editor, Qt::Key_Return);
    // Return ends the edit. The cell keeps the text, and the amount is worked out against the
    // other cell's 3.
    QVERIFY(!fg->IsEditing());
    QCOMPARE(fg->TextMatrix(1, col), kept);
    QCOMPARE(fg->TextMatrix(1, J::colAmount), amount);
}

void TestStockJournal::productPick()
{
    // Steel's rate is changed to 12.75 so the pick can be seen to take the rate from the product.
    exec({QStringLiteral("Update Products Set PurRate=12.75 Where ProductID=%1").arg(m_steel)});
    frmAE_StkJornal w;
    w.Connect_AddEditStkJournal(-1, 1);
    auto pickSteel = [](QDialog *d) {
        auto *pick = qobject_cast<frmPopup_New *>(d);
        QVERIFY(pick);
        QTest::keyClicks(pick->txtName, QStringLiteral("Steel"));
        QTest::keyClick(pick->txtName, Qt::Key_Return);
        if (pick->isVisible()) { pick->reject(); }
    };

    // A double-click picks on the current line row.
    ThisApp::PushModalDriver(pickSteel);
    w.fg2->setRow(1);
    w.fg2->setCol(J::colRate);
    // A detail id already in the row survives the pick, so 42 stays.
    w.fg2->setTextMatrix(1, J::colDID, QStringLiteral("42"));
    emit w.fg2->DblClick();
    // The pick fills the id, unit, name, unit name and the product's rate, and sets Qty to 0. It
    // leaves Amount empty and moves the cursor to the Qty column.
    QCOMPARE(gridRows(w.fg2, J::ColCount), QStringList{QStringLiteral("1|42|%1|3|Steel Rod|0|Kg|12.75|").arg(m_steel)});
    QCOMPARE(w.fg2->Col(), int(J::colQty));

    // Enter picks only on the product column; elsewhere the key is left to the grid.
    auto enter = [](QeFlexGrid *fg) {
        int code = 13;
        emit fg->KeyDown(&code, 0);
        return code;
    };
    w.fg1->setRow(1);
    w.fg1->setCol(J::colQty);
    // On the Qty column, Enter is left to the grid and no pick opens.
    QCOMPARE(enter(w.fg1), 13);
    QCOMPARE(w.fg1->TextMatrix(1, J::colPID), QString());
    ThisApp::PushModalDriver(pickSteel);
    w.fg1->setCol(J::colProd);
    // On the product column, Enter is taken (0) and the pick runs, using up the driver.
    QCOMPARE(enter(w.fg1), 0);
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    QCOMPARE(w.fg1->TextMatrix(1, J::colProd), QStringLiteral("Steel Rod"));

    // A cancelled pick changes nothing.
    ThisApp::PushModalDriver([](QDialog *d) { d->reject(); });
    w.fg1->setCol(J::colProd);
    enter(w.fg1);
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    QCOMPARE(w.fg1->TextMatrix(1, J::colProd), QStringLiteral("Steel Rod"));
    // On the header row, Enter is not taken.
    w.fg1->setRow(0);
    QCOMPARE(enter(w.fg1), 13);

    // The header row opens nothing.
    w.fg1->setRow(0);
    // A double-click on the header row opens no pick and shows no message.
    emit w.fg1->DblClick();
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    QCOMPARE(formPrompts(), QStringList());
}

// ---- texts and ranges ---------------------------------------------------------------------------

void TestStockJournal::remarksCleaned()
{
    frmAE_StkJornal w;
    w.Connect_AddEditStkJournal(-1, 1);
    basQeGlobal::SelectComboByItemData(w.cboGodown, 1);
    // Leading and trailing spaces are dropped and the tab is removed; the apostrophe and the
    // percent sign are kept as typed.
    w.txtRemarks->setText(QStringLiteral("  D'Souza\tcount 50% off  "));
    QVERIFY(saveCallsPrint(w));
    QCOMPARE(text(QStringLiteral("Select Remarks From StkJornal")), QStringLiteral("D'Souzacount 50% off"));
    // A journal without lines is stored as a header.
    QCOMPARE(count(QStringLiteral("StkJornalDetails")), 0);
}

void TestStockJournal::outOfRangeRefused()
{
    frmAE_StkJornal w;
    w.Connect_AddEditStkJournal(-1, 1);
    basQeGlobal::SelectComboByItemData(w.cboGodown, 1);
    fillLine(w.fg1, 1, m_cement, QStringLiteral("5"));
    // 999999999 × 1000000 = 999999999000000, which is past the largest amount of 99999999999.99.
    // The save names row 2 and writes nothing.
    fillLine(w.fg1, 2, m_steel, QStringLiteral("999999999"), QStringLiteral("1000000"));
    QVERIFY(!saveCallsPrint(w));
    QCOMPARE(formPrompts(), QStringList{"Amount In Row 2 can not be more than 99,99,99,99,999.99."});
    QCOMPARE(count(QStringLiteral("StkJornal")), 0);
    // A row that is not stored is not looked at.
    w.fg1->setTextMatrix(2, J::colPID, QString());
    QVERIFY(saveCallsPrint(w));
    // Only the cement line is stored.
    QCOMPARE(count(QStringLiteral("StkJornalDetails")), 1);
}

// The Amount cell shows Qty x PRate as typed, or no figure at all: a product past the range of
// money values shows as that state ("Overflow"), as an invoice line's amount does, never as another
// figure. The save names the amount and the largest figure the books keep.
void TestStockJournal::amountShowsTheProduct_data()
{
    QTest::addColumn<int>("grid");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("said");      // by the save; empty when it saves
    const QString past = QStringLiteral("Amount In Row 1 can not be more than 99,99,99,99,999.99.");
    // 99999999999.99 squared is past the range of money values, so the cell shows "Overflow".
    // 10000000 × 91000000 = 910000000000000 still shows as a figure. Both, like 2 × 99999999999.99
    // = 199999999999.98, are refused at save; exactly 99999999999.99 saves. The grid 2 rows show
    // OUT lines get the same check.
    QTest::newRow("the largest qty at the largest rate") << 1 << "99999999999.99" << "99999999999.99" << "Overflow" << past;
    QTest::newRow("the same taken out") << 2 << "99999999999.99" << "99999999999.99" << "Overflow" << past;
    QTest::newRow("near the end of the range") << 1 << "10000000" << "91000000" << "910000000000000" << past;
    QTest::newRow("past the largest amount") << 2 << "2" << "99999999999.99" << "199999999999.98" << past;
    QTest::newRow("the largest amount") << 1 << "1" << "99999999999.99" << "99999999999.99" << "";
}

void TestStockJournal::amountShowsTheProduct()
{
    QFETCH(int, grid);
    QFETCH(QString, qty);
    QFETCH(QString, rate);
    QFETCH(QString, amount);
    QFETCH(QString, said);
    frmAE_StkJornal w;
    w.Connect_AddEditStkJournal(-1, 1);
    basQeGlobal::SelectComboByItemData(w.cboGodown, 1);
    QeFlexGrid *fg = grid == 1 ? w.fg1 : w.fg2;
    // Steel goes in first with Qty 0, so the row has a product and would be stored.
    fillLine(fg, 1, m_steel, QStringLiteral("0"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    fg->setFocus();
    QTRY_VERIFY(fg->hasFocus());
    // Typed as the user types them: the first key opens the cell, Enter leaves it.
    auto type = [&](int col, const QString &text) {
        fg->setRow(1);
        fg->setCol(col);
        QTest::keyClicks(fg, text.left(1));
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(!fg->IsEditing());
        // The cell keeps the text exactly as typed.
        QCOMPARE(fg->TextMatrix(1, col), text);
    };
    type(J::colQty, qty);
    type(J::colRate, rate);
    QCOMPARE(fg->TextMatrix(1, J::colAmount), amount);
    // TextDisplay matches TextMatrix, so "Overflow" or the figure is exactly what the user sees.
    QCOMPARE(fg->TextDisplay(1, J::colAmount), amount);
    QCOMPARE(saveCallsPrint(w), said.isEmpty());
    QCOMPARE(formPrompts(), said.isEmpty() ? QStringList() : QStringList{said});
    QCOMPARE(count(QStringLiteral("StkJornalDetails")), said.isEmpty() ? 1 : 0);
}

void TestStockJournal::developerModeShowsIds()
{
    // With IsDevMode on, every column from colDID through colUID is shown. The loop relies on
    // these id columns being adjacent.
    IsDevMode = true;
    frmAE_StkJornal w;
    w.Connect_AddEditStkJournal(-1, 1);
    for (const QeFlexGrid *fg : {w.fg1, w.fg2}) {
        for (int c = J::colDID; c <= J::colUID; ++c) { QVERIFY(!fg->ColHidden(c)); }
    }
    // A window made after the flag is turned off hides the ids again.
    IsDevMode = false;
    frmAE_StkJornal v;
    v.Connect_AddEditStkJournal(-1, 1);
    QVERIFY(v.fg1->ColHidden(J::colPID));
}

void TestStockJournal::stockFiguresAfterJournal()
{
    // Reads the StockJournal and ClosingStock columns of qry_Stock_OverAll for one product, joined
    // as "a|b".
    auto figures = [this](int productID) {
        return text(QStringLiteral("Select StockJournal||'|'||ClosingStock From qry_Stock_OverAll Where ProductID=%1").arg(productID));
    };
    // Cement starts with its opening stock of 10 and no journal movement.
    QCOMPARE(figures(m_cement), QStringLiteral("0.0|10.0"));
    frmAE_StkJornal w;
    w.Connect_AddEditStkJournal(-1, 1);
    basQeGlobal::SelectComboByItemData(w.cboGodown, 1);
    fillLine(w.fg1, 1, m_cement, QStringLiteral("5"));
    fillLine(w.fg1, 2, m_steel, QStringLiteral("2.5"));
    fillLine(w.fg2, 1, m_cement, QStringLiteral("1.5"));
    QVERIFY(saveCallsPrint(w));
    // Cement goes in 5 and out 1.5, a net of 3.5, so closing is 10 + 3.5 = 13.5. Steel goes in 2.5
    // with no opening stock.
    QCOMPARE(figures(m_cement), QStringLiteral("3.5|13.5"));
    QCOMPARE(figures(m_steel), QStringLiteral("2.5|2.5"));

    // A cancelled journal no longer counts.
    exec({QStringLiteral("Update StkJornal Set CancelStatus=-1 Where StkJornalID=1")});
    // Once cancelled, the journal is left out and cement returns to its opening 10.
    QCOMPARE(figures(m_cement), QStringLiteral("0.0|10.0"));
}

// ---- openers ------------------------------------------------------------------------------------

void TestStockJournal::openers_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("saveShown");
    QTest::addColumn<int>("rows");
    // Modes 1, 2 and 3 are add, edit and view. rows counts fg1 including its header: add has one
    // blank row, edit has the stored line plus a blank row, and view has only the line.
    QTest::newRow("add") << -1 << 1 << true << 2;
    QTest::newRow("edit") << 1 << 2 << true << 3;
    QTest::newRow("view") << 1 << 3 << false << 2;
}

void TestStockJournal::openers()
{
    QFETCH(int, id);
    QFETCH(int, mode);
    QFETCH(bool, saveShown);
    QFETCH(int, rows);
    addJournal(1, 1, QStringLiteral("2023-06-01"), QStringLiteral("23-24"));
    exec({QStringLiteral("Insert Into StkJornalDetails (StkJornalID, ProductID, ProdUnitID, PurRate, Qty, Amount) Values (1, %1, 14, 350, 4, 1400)").arg(m_cement)});
    // A QPointer turns null when its dialog is deleted, so this shows the opener deletes the
    // window once it closes.
    QPointer<QDialog> seen;
    int seenMode = 0, seenID = 0, seenRows = 0;
    bool seenSave = false, modal = false;
    // The driver records what the opener showed, then closes the window with cmdClose.
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *w = qobject_cast<frmAE_StkJornal *>(d);
        QVERIFY(w);
        seen = d;
        modal = d->isModal() && d->isVisible();
        seenMode = w->ThisDataMode();
        seenID = w->ThisDataID();
        seenSave = w->cmdSave->isVisible();
        seenRows = w->fg1->Rows();
        w->cmdClose->click();
    });
    ThisApp::OpenStockJournalForm(id, mode);
    QVERIFY(modal);
    QCOMPARE(seenMode, mode);
    QCOMPARE(seenID, id);
    QCOMPARE(seenSave, saveShown);
    QCOMPARE(seenRows, rows);
    QVERIFY(seen.isNull());        // the window is gone once the opener returns
    QCOMPARE(formPrompts(), QStringList());
    // Opening and closing without saving leaves LastAlteredOn unchanged.
    QCOMPARE(value(QStringLiteral("Select count(*) From StkJornal Where LastAlteredOn='1900-01-01 00:00:00'")), 1);
}

void TestStockJournal::listWindowOpensJournal()
{
    frmChild_Master list;
    // The list window is connected with 51, the voucher type the journals are written with. Its
    // Add button must open the journal window in mode 1.
    list.Connect_Child(51);
    bool opened = false;
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *w = qobject_cast<frmAE_StkJornal *>(d);
        QVERIFY(w);
        opened = w->ThisDataMode() == 1;
        basQeGlobal::SelectComboByItemData(w->cboGodown, 1);
        fillLine(w->fg1, 1, m_cement, QStringLiteral("1"));
        // The print window that follows the save is rejected. Any drivers still waiting are
        // cleared before the window closes.
        ThisApp::PushModalDriver([](QDialog *p) { p->reject(); });
        w->cmdSave->click();
        ThisApp::ClearModalDrivers();
        w->cmdClose->click();
    });
    list.cmdAdd->click();
    QVERIFY(opened);
    // The journal saved inside the driver is the only row.
    QCOMPARE(count(QStringLiteral("StkJornal")), 1);
}

// QTEST_MAIN creates the application object that the widgets, focus handling and clipboard in
// these tests need, then runs every private slot in order.
QTEST_MAIN(TestStockJournal)
#include "tst_stockjournal.moc"
