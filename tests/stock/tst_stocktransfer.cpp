// The stock transfer window against a real database: opening, checks in their order,
// numbering, saves and reloads of lines in master and alternate units, edits that replace the
// lines in one transaction, failures, received transfers, line entry through the product-line
// pop-up, deleting lines, and its opener.
#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "lists/frmPopup_SelProd.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "shell/frmChild_Master.h"
#include "stock/frmAE_StkTransfer.h"

#include "TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>

using T = frmAE_StkTransfer;

namespace {


// value runs the query through cSQL's GetValue_Long and narrows the result to int; the tests use
// it for counts, keys and status fields read back after a save.
int value(const QString &sql) { return cSQL->GetValue_Long(sql); }
QString text(const QString &sql) { return cSQL->GetText(sql); }
// count pastes the table name straight into "Select count(*) From", so callers pass a bare table
// name; it is how the tests see whether a save reached the header table, the lines table, both or
// neither.
int count(const QString &table) { return value(QStringLiteral("Select count(*) From ") + table); }

// Stored lines: "ProductID|Qty_Selected|SelectedUnitID|Qty_MasterUnit|MasterUnitID|Qty_AltUnit|
// AltUnitID|UnitRelation|Description" in key order.
QStringList storedLines(int transferID)
{
    // Rows are read in key order, so the list follows the order in which the lines were inserted;
    // a null, closed or empty recordset yields an empty list.
    QStringList out;
    QeRecordsetPtr rs = cSQL->GetRecordset(
        QStringLiteral("Select * From StkTransferDetails Where StkTransferID=%1 Order By StkTransferDetailID").arg(transferID));
    // Quantity and relation columns go through Currency's plain text so stored numbers compare as
    // written, for example 100 for two bags of fifty and 1.5 for 75 Kg against a relation of 50; m
    // and t read the current row of rs, so they must run before MoveNext.
    auto m = [&](const char *f) { return Currency::fromVariant(rs->Value(QString::fromLatin1(f))).toPlainText(); };
    auto t = [&](const char *f) { return rs->Text(QString::fromLatin1(f)); };
    // The loop stops at once on a null or closed recordset, so a failed query shows up as no lines
    // rather than a crash.
    while (rs && rs->IsOpen() && !rs->IsEOF()) {
        out << QStringList{t("ProductID"), m("Qty_Selected"), t("SelectedUnitID"), m("Qty_MasterUnit"), t("MasterUnitID"),
                           m("Qty_AltUnit"), t("AltUnitID"), m("UnitRelation"), t("Description")}
                   .join(QLatin1Char('|'));
        rs->MoveNext();
    }
    return out;
}

// group_concat over the key-ordered subquery gives a comma list such as "1,2,3"; comparing it
// before and after a save shows whether lines kept their keys or were deleted and inserted again
// with new ones.
QString detailIDs(int transferID)
{
    return text(QStringLiteral("Select group_concat(StkTransferDetailID) From (Select StkTransferDetailID From StkTransferDetails "
                               "Where StkTransferID=%1 Order By 1)").arg(transferID));
}

// What the pop-up was handed for a line.
struct Handed {
    // Stays -1 if the pop-up never opens; when it does open on a blank row, lineEntry expects the
    // pop-up's empty product box to read back as -1 too.
    int product = -1;
    QString qty;
    int unit = -1;
    QString desc;
    // Copied from the pop-up's ThisMode, which lineEntry and editReplacesLines expect to equal the
    // mode the transfer window was opened in.
    int mode = -1;
};

} // namespace

// Each test gets a fresh TestDatabase in init and drops it in cleanup; modal windows are answered
// by drivers queued with ThisApp::PushModalDriver before the action that opens them, and message
// boxes by m_boxes, whose recorded prompts the tests compare.
class TestStockTransfer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openingDefaults();
    void openingFocus_data();
    void openingFocus();
    void saveChecks_data();
    void saveChecks();
    void saveAndReload();
    void descriptionCleanedOnce_data();
    void descriptionCleanedOnce();
    void numbering_data();
    void numbering();
    void numberFollowsDateAndIsTakenAgainAtSave();
    void editReplacesLines();
    void failedEditLeavesStoredLines();
    void failedSaveIsReported();
    void receivedOrExecuted_data();
    void receivedOrExecuted();
    void missingTransfer_data();
    void missingTransfer();
    void lineEntry_data();
    void lineEntry();
    void deletingLines();
    void packagesTakeDigitsOnly_data();
    void packagesTakeDigitsOnly();
    void transporterCleared();
    void wayBill();
    void developerMode();
    void gridFocus();
    void openers_data();
    void openers();
    void listWindowOpensTransfer();

private:
    // All statements run as one transaction; on failure QVERIFY2 fails the test with the
    // database's last error but returns only from this helper, so the calling test goes on
    // running.
    void exec(const QStringList &sql) { QVERIFY2(cSQL->Execute_TransactionQueries(sql), qPrintable(cSQL->LastError())); }
    // Returns -1 if the insert fails, otherwise the new key looked up by name; names are pasted
    // into the SQL unescaped, so they must hold no apostrophe and must be unique.
    int addProduct(const QString &name, int master, int alt, const QString &reln, const QString &desc = QString());
    void addTransfer(int id, int number, const QString &date, const QString &finYear, int company = 1, int cancel = 0,
                     int rcvdBy = 0, int exec = 0);
    void addLine(int transferID, int productID, const QString &qty, int unit, const QString &desc);
    // Queues the pop-up's answer: the product, quantity, unit and description, then Done.
    void queueLine(int productID, const QString &qty, int unitID, const QString &desc, Handed *handed = nullptr);
    // A line through the pop-up on the given row, as a double-click does.
    void enterLine(T &w, int row, int productID, const QString &qty, int unitID, const QString &desc);
    // Fills what every save needs: the two godowns and the packages.
    void fillHeader(T &w, int from = 1, int to = 2, const QString &pkgs = QStringLiteral("3"));
    bool saveCallsPrint(T &w);
    QStringList formPrompts() const;

    // Made anew in init for every test, so each test starts from the same godowns, companies,
    // accounts and two products.
    std::unique_ptr<TestDatabase> m_db;
    // Records every prompt the window shows and answers those that have a queued button;
    // formPrompts reads its prompt list.
    std::unique_ptr<ScriptedBoxes> m_boxes;
    int m_cement = 0;    // Kg, alternate unit Bag of 50 Kg
    int m_paint = 0;     // Ltr only
};

void TestStockTransfer::initTestCase() { isolateSettings(); }

// The database comes first because the extra rows below go into it; IsDevMode is reset because
// developerMode sets that global, and leftover drivers from a failed test are dropped.
void TestStockTransfer::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_boxes = std::make_unique<ScriptedBoxes>();
    ThisApp::ClearModalDrivers();
    IsDevMode = false;
    // Godowns 2 and 3 join the one already present, giving three in the boxes; of accounts 200 to
    // 203, 202 is disabled and 203 is in another group, so only 200 and 201 appear as
    // transporters, and company 2 lets numbering show that another company's transfers are
    // ignored.
    exec({QStringLiteral("Insert Into Godowns (GodownID, Godown) Values (2, 'Back Store'), (3, 'City Depot')"),
          QStringLiteral("Insert Into Companies (CompanyID, CompanyName, ShortCode, StateID) Values (2, 'Zenith Traders', 'ZT', 0)"),
          QStringLiteral("Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, IsDisabled, CompanyID, CreatedByID) "
                         "Values (200, 'Swift Roadways', 29, 29, 0, 1, 1), (201, 'Blue Dart', 29, 29, 0, 1, 1), "
                         "(202, 'Old Carrier', 29, 29, -1, 1, 1), (203, 'A Customer', 27, 27, 0, 1, 1)")});
    // Cement has master unit 3, alternate unit 14 and relation 50, so 2 of unit 14 stores as 100
    // of unit 3; Paint uses unit 5 for both with relation 1.
    m_cement = addProduct(QStringLiteral("Cement"), 3, 14, QStringLiteral("50"), QStringLiteral("OPC 53 grade"));
    m_paint = addProduct(QStringLiteral("Paint"), 5, 5, QStringLiteral("1"));
    // Every later test relies on both products, so a failed insert stops the test here.
    QVERIFY(m_cement > 0 && m_paint > 0);
}

void TestStockTransfer::cleanup()
{
    // A driver still queued means a modal window the test expected never opened, so the count must
    // be zero before the queue is cleared for the next test.
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    ThisApp::ClearModalDrivers();
    IsDevMode = false;
    // The boxes go before the database, matching the reverse of the order init made them in.
    m_boxes.reset();
    m_db.reset();
}

int TestStockTransfer::addProduct(const QString &name, int master, int alt, const QString &reln, const QString &desc)
{
    // The name doubles as the product code; GST group 5 and creator 1 are the same for both
    // products made in init.
    if (!cSQL->Execute_TransactionQueries({QStringLiteral(
            "Insert Into Products (ProductName, ProductCode, Description, IsService, GSTGroupID, ProdUnitID, AltUnitID, "
            "UnitRelation, CreatedByID) Values ('%1', '%1', '%2', 0, 5, %3, %4, %5, 1)")
                                               .arg(name, desc).arg(master).arg(alt).arg(reln)})) {
        return -1;
    }
    return value(QStringLiteral("Select ProductID From Products Where ProductName='%1'").arg(name));
}

void TestStockTransfer::addTransfer(int id, int number, const QString &date, const QString &finYear, int company,
                                    int cancel, int rcvdBy, int execStatus)
{
    // The number string is stored unpadded as "ST-<n>", which is why editReplacesLines shows
    // "ST-7"; godowns 1 to 2, four packages and voucher type 52 are fixed, and the date is stored
    // at midnight.
    exec({QStringLiteral("Insert Into StkTransfer (StkTransferID, StkTransferNo, StkTransferNoString, StkTransferDate, FinYear, "
                         "CompanyID, FromGodownID, ToGodownID, Pkgs, CancelStatus, RcvdByID, ExecutionStatusID, CreatedByID, "
                         "LastAlteredByID, VoucherTypeID) Values (%1, %2, 'ST-%2', '%3 00:00:00', '%4', %5, 1, 2, 4, %6, %7, %8, 1, 1, 52)")
              .arg(id).arg(number).arg(date, finYear).arg(company).arg(cancel).arg(rcvdBy).arg(execStatus)});
}

void TestStockTransfer::addLine(int transferID, int productID, const QString &qty, int unit, const QString &desc)
{
    // The same quantity and unit fill the selected, master and alternate columns with relation 1,
    // which fits single-unit lines; apostrophes in the description are doubled so the insert stays
    // valid SQL.
    exec({QStringLiteral("Insert Into StkTransferDetails (StkTransferID, ProductID, Qty_Selected, SelectedUnitID, Qty_MasterUnit, "
                         "MasterUnitID, Qty_AltUnit, AltUnitID, UnitRelation, Description) Values (%1, %2, %3, %4, %3, %4, %3, %4, 1, '%5')")
              .arg(transferID).arg(productID).arg(qty).arg(unit).arg(QString(desc).replace(QLatin1Char('\''), QLatin1String("''")))});
}

void TestStockTransfer::queueLine(int productID, const QString &qty, int unitID, const QString &desc, Handed *handed)
{
    // The lambda captures by value, including the handed pointer, so the Handed it points to must
    // outlive the moment the pop-up opens.
    ThisApp::PushModalDriver([=](QDialog *d) {
        auto *pop = qobject_cast<frmPopup_SelProd *>(d);
        QVERIFY(pop);
        // The pop-up's fields are read before anything is changed, so handed holds exactly what
        // the transfer window passed in for that line.
        if (handed) {
            handed->product = basQeGlobal::GetComboItemData(pop->cboProduct);
            handed->qty = pop->txtQty->text();
            handed->unit = basQeGlobal::GetComboItemData(pop->cboUnit);
            handed->desc = pop->txtDesc->text();
            handed->mode = pop->ThisMode;
        }
        // A negative product closes the pop-up without Done, which the tests use as a cancelled
        // entry.
        if (productID < 0) {
            pop->cmdClose->click();
            return;
        }
        basQeGlobal::SelectComboByItemData(pop->cboProduct, productID);
        sendFocusOut(pop->cboProduct);      // leaving the product box fills its units
        pop->txtQty->setText(qty);
        // The unit is chosen only after the product box has lost focus, because that focus-out is
        // what fills the unit list for the chosen product.
        basQeGlobal::SelectComboByItemData(pop->cboUnit, unitID);
        pop->txtDesc->setText(desc);
        pop->cmdDone->click();
    });
}

void TestStockTransfer::enterLine(T &w, int row, int productID, const QString &qty, int unitID, const QString &desc)
{
    // The driver must be queued before the double-click opens the pop-up; zero pending drivers
    // afterwards proves the pop-up did open and was answered.
    queueLine(productID, qty, unitID, desc);
    w.fs->setRow(row);
    emit w.fs->DblClick();
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
}

void TestStockTransfer::fillHeader(T &w, int from, int to, const QString &pkgs)
{
    // The defaults (godowns 1 and 2, three packages) pass every check listed in saveChecks_data.
    basQeGlobal::SelectComboByItemData(w.cboFromGodown, from);
    basQeGlobal::SelectComboByItemData(w.cboToGodown, to);
    w.txtPkgs->setText(pkgs);
}

bool TestStockTransfer::saveCallsPrint(T &w)
{
    // A save ends in the print window, shown modally.
    return modalOpenedBy([&w] { w.cmdSave->click(); }) == QLatin1String("frmPrint_InvFormat");
}

QStringList TestStockTransfer::formPrompts() const
{
    return m_boxes->prompts();
}

// ---- opening ------------------------------------------------------------------------------------

void TestStockTransfer::openingDefaults()
{
    T w;
    // Mode 1 with ID -1 opens a new transfer; the openers data uses 2 for edit and 3 for view.
    w.Connect_StkTransfer(-1, 1);
    QCOMPARE(w.windowTitle(), QStringLiteral("Stock Transfer"));
    const QDate today = vb::Today().date();
    // With no transfers yet the first number is shown padded to four digits, and VNoTag holds the
    // same number as an int.
    QCOMPARE(w.txtVNo->text(), QStringLiteral("ST-0001"));
    QCOMPARE(w.VNoTag(), 1);
    QCOMPARE(w.txtVDate->date(), today);
    QCOMPARE(w.txtBiltyDt->date(), today);
    QCOMPARE(w.txtWBillRefDt->date(), today);
    QVERIFY(w.txtVDate->isEnabled());
    // Three godowns: the one already in the database plus the two from init, sorted so that Back
    // Store comes first.
    QCOMPARE(w.cboFromGodown->count(), 3);
    QCOMPARE(w.cboToGodown->count(), 3);
    QCOMPARE(w.cboFromGodown->itemText(0), QStringLiteral("Back Store"));
    // Active transporters only, by name.
    QCOMPARE(w.cboTransp->count(), 2);
    QCOMPARE(w.cboTransp->itemText(0), QStringLiteral("Blue Dart"));
    // No box starts with a selection, which is why an untouched form fails with "Select From
    // Godown".
    for (QComboBox *c : {w.cboFromGodown, w.cboToGodown, w.cboTransp}) { QCOMPARE(c->currentIndex(), -1); }
    QCOMPARE(w.fs->Cols(), int(T::ColCount));
    QCOMPARE(w.fs->TextMatrix(0, T::colUR), QStringLiteral("UR"));
    // gridRows gives one pipe-joined string per data row; a new transfer has only row 1, numbered
    // and otherwise empty.
    QCOMPARE(gridRows(w.fs, T::ColCount), QStringList{QStringLiteral("1||||||||||||")});
    // Every column from the detail key through the unit relation is hidden unless developer mode
    // is on.
    for (int c = T::colDetailID; c <= T::colUR; ++c) { QVERIFY(w.fs->ColHidden(c)); }
    QCOMPARE(w.fs->ColWidth(T::colProd), 4000);
    QCOMPARE(w.fs->Editable(), int(QeFlexGrid::flexEDNone));
    QVERIFY(!w.cmdSave->isHidden());
    QCOMPARE(w.txtChalanNo->maxLength(), 50);
    QCOMPARE(w.txtWBillRefNo->maxLength(), 25);
    QCOMPARE(w.txtRmk->maxLength(), 200);
    QCOMPARE(w.txtNPRmk->maxLength(), 200);
    // Opening a new transfer shows no message at all.
    QCOMPARE(formPrompts(), QStringList());
}

void TestStockTransfer::openingFocus_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("focused");
    QTest::newRow("add") << 1 << "txtVDate";
    QTest::newRow("edit") << 2 << "cboFromGodown";
    QTest::newRow("view") << 3 << "cboFromGodown";
}

void TestStockTransfer::openingFocus()
{
    QFETCH(int, mode);
    QFETCH(QString, focused);
    // A stored transfer 1 gives the edit and view runs something to load; the add run ignores it.
    addTransfer(1, 1, QStringLiteral("2023-06-01"), QStringLiteral("23-24"));
    QString seen;
    bool dateEnabled = true;
    // The driver runs while the window is shown modally, and the QTRY checks wait for it to become
    // active and take focus before focus is read.
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *w = qobject_cast<T *>(d);
        QTRY_VERIFY(w->isActiveWindow());
        QTRY_VERIFY(QApplication::focusWidget() != nullptr);
        seen = QApplication::focusWidget()->objectName();
        dateEnabled = w->txtVDate->isEnabled();
        // Enter moves on as Tab does.
        if (mode == 1) {
            // Return on the date moves focus to From godown and Return there moves to To godown,
            // the same order Tab gives.
            QTest::keyClick(w->txtVDate, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), w->cboFromGodown);
            QTest::keyClick(w->cboFromGodown, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), w->cboToGodown);
        }
        w->cmdClose->click();
    });
    // Add mode opens with ID -1, the others open transfer 1.
    ThisApp::OpenStockTransferForm(mode == 1 ? -1 : 1, mode);
    QCOMPARE(seen, focused);
    // The date can be changed only while adding a transfer.
    QCOMPARE(dateEnabled, mode == 1);
}

// ---- checks -------------------------------------------------------------------------------------

void TestStockTransfer::saveChecks_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("pkgs");
    QTest::addColumn<QStringList>("messages");
    // The messages show the order of checks: From godown, To godown, packages, then equal godowns,
    // and only the first failing check is reported.
    QTest::newRow("nothing filled: From godown first") << -1 << -1 << "" << QStringList{"Select From Godown"};
    QTest::newRow("no From godown") << -1 << 2 << "3" << QStringList{"Select From Godown"};
    QTest::newRow("no To godown") << 1 << -1 << "" << QStringList{"Select To Godown"};
    QTest::newRow("no packages") << 1 << 2 << "" << QStringList{"Enter No of Pkgs"};
    QTest::newRow("zero packages") << 1 << 2 << "0" << QStringList{"Enter No of Pkgs"};
    // A package count beyond the int range is refused like zero, while 2147483647 in the last row
    // is accepted.
    QTest::newRow("packages beyond a count") << 1 << 2 << "99999999999" << QStringList{"Enter No of Pkgs"};
    // With equal godowns and no packages, the package check fires first, so the equal-godown
    // message needs a valid package count to appear.
    QTest::newRow("packages before same godowns") << 2 << 2 << "" << QStringList{"Enter No of Pkgs"};
    QTest::newRow("same godowns") << 2 << 2 << "3" << QStringList{"Both Godowns Are Same"};
    QTest::newRow("valid") << 1 << 2 << "3" << QStringList{};
    QTest::newRow("largest count") << 3 << 1 << "2147483647" << QStringList{};
}

void TestStockTransfer::saveChecks()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, pkgs);
    QFETCH(QStringList, messages);
    T w;
    w.Connect_StkTransfer(-1, 1);
    fillHeader(w, from, to, pkgs);
    // A line is entered so the test can also see whether the lines table was written.
    enterLine(w, 1, m_paint, QStringLiteral("4"), 5, QString());
    // The data rows with no expected message are the ones that must save.
    const bool saved = messages.isEmpty();
    QCOMPARE(saveCallsPrint(w), saved);
    QCOMPARE(formPrompts(), messages);
    QCOMPARE(count(QStringLiteral("StkTransfer")), saved ? 1 : 0);
    QCOMPARE(count(QStringLiteral("StkTransferDetails")), saved ? 1 : 0);
    if (saved) {
        QCOMPARE(text(QStringLiteral("Select FromGodownID||'|'||ToGodownID||'|'||Pkgs From StkTransfer")),
                 QStringLiteral("%1|%2|%3").arg(from).arg(to).arg(pkgs));
    } else {
        // A refused save leaves the form exactly as filled, line included, with Save still usable.
        QCOMPARE(w.txtPkgs->text(), pkgs);
        QCOMPARE(w.fs->TextMatrix(1, T::colProd), QStringLiteral("Paint"));
        QVERIFY(w.cmdSave->isEnabled());
    }
}

// ---- saves --------------------------------------------------------------------------------------

void TestStockTransfer::saveAndReload()
{
    // The overall stock is captured first so the end of the test can show a transfer leaves it
    // unchanged.
    const QString stockBefore = text(QStringLiteral("Select group_concat(ClosingStock) From qry_Stock_OverAll"));
    T w;
    w.Connect_StkTransfer(-1, 1);
    // 2023-05-10 falls in year 23-24, which has no transfers, so leaving the date still shows
    // ST-0001.
    w.txtVDate->setDate(QDate(2023, 5, 10));
    sendFocusOut(w.txtVDate);
    QCOMPARE(w.txtVNo->text(), QStringLiteral("ST-0001"));
    fillHeader(w, 1, 2, QStringLiteral("12"));
    w.txtChalanNo->setText(QStringLiteral("CH/77"));
    basQeGlobal::SelectComboByItemData(w.cboTransp, 200);
    w.txtVehNo->setText(QStringLiteral("MH 12 AB 1234"));
    w.txtBiltyNo->setText(QStringLiteral("B'42"));
    w.txtCourier->setText(QStringLiteral("Ravi"));
    w.txtBiltyDt->setDate(QDate(2023, 5, 11));
    w.txtNPRmk->setText(QStringLiteral("fragile 100%"));
    // The remark is stored and shown as "O'Neil'sorder": the spaces at both ends go and the tab is
    // dropped rather than turned into a space.
    w.txtRmk->setText(QStringLiteral("  O'Neil's\torder  "));

    // Two of unit 14 (Bag) on Cement; after the pop-up closes the cursor moves to row 2, ready for
    // the next line.
    enterLine(w, 1, m_cement, QStringLiteral("2"), 14, QStringLiteral("Top 'A' grade"));
    QCOMPARE(w.fs->Row(), 2);
    enterLine(w, 2, m_cement, QStringLiteral("75"), 3, QString());
    enterLine(w, 3, m_paint, QStringLiteral("4.5"), 5, QStringLiteral("white"));
    // Header row, three lines and one empty row make five rows.
    QCOMPARE(w.fs->Rows(), 5);                      // an empty row after the lines
    // Columns after the description are the detail key (empty before saving), product, master
    // quantity 100 (2 × 50), master unit 3, alternate quantity 2, alternate unit 14, selected unit
    // 14 and relation 50.
    QCOMPARE(gridRows(w.fs, T::ColCount).at(0), QStringLiteral("1|Cement|2|Bag|Top 'A' grade||%1|100|3|2|14|14|50").arg(m_cement));

    QVERIFY(saveCallsPrint(w));
    QCOMPARE(formPrompts(), QStringList());
    QCOMPARE(count(QStringLiteral("StkTransfer")), 1);
    // Apostrophes and the percent sign in the texts are stored as typed, and the header gets
    // company 1, voucher type 52 and year 23-24 from the date.
    QCOMPARE(text(QStringLiteral(
                 "Select StkTransferID||'|'||StkTransferNo||'|'||StkTransferNoString||'|'||FinYear||'|'||CompanyID||'|'||VoucherTypeID"
                 "||'|'||substr(StkTransferDate,1,10)||'|'||FromGodownID||'|'||ToGodownID||'|'||ChalanNo||'|'||TransporterID"
                 "||'|'||Vehicleno||'|'||Pkgs||'|'||BiltyNo||'|'||CourierName||'|'||substr(BiltyDate,1,10)||'|'||NPRemarks"
                 "||'|'||Remarks From StkTransfer")),
             QStringLiteral("1|1|ST-0001|23-24|1|52|2023-05-10|1|2|CH/77|200|MH 12 AB 1234|12|B'42|Ravi|2023-05-11|fragile 100%|O'Neil'sorder"));
    // Fields the form does not fill are stored as zero, RcvdOn as 1900-01-01 and, with no way bill
    // reference, the way bill date as 1899-12-30.
    QCOMPARE(text(QStringLiteral(
                 "Select CancelStatus||'|'||RcvdByID||'|'||RcvdOn||'|'||ExecutionStatusID||'|'||InstByID||'|'||DespByID"
                 "||'|'||TallyStatusID||'|'||WayBillRefNo||'|'||WayBillRefDate||'|'||CreatedByID||'|'||LastAlteredByID From StkTransfer")),
             QStringLiteral("0|0|1900-01-01 00:00:00|0|0|0|0||1899-12-30 00:00:00|1|1"));
    // 75 Kg with relation 50 stores 1.5 in the alternate unit; the paint line keeps 4.5 in every
    // unit since its relation is 1.
    QCOMPARE(storedLines(1), (QStringList{QStringLiteral("%1|2|14|100|3|2|14|50|Top 'A' grade").arg(m_cement),
                                          QStringLiteral("%1|75|3|75|3|1.5|14|50|").arg(m_cement),
                                          QStringLiteral("%1|4.5|5|4.5|5|4.5|5|1|white").arg(m_paint)}));
    // Moving goods between godowns leaves the stock of the books as it was.
    QCOMPARE(text(QStringLiteral("Select group_concat(ClosingStock) From qry_Stock_OverAll")), stockBefore);

    // Cleared for the next transfer: the next number, the same date, an empty row to start from.
    QVERIFY(w.result() != QDialog::Accepted);
    QCOMPARE(w.txtVNo->text(), QStringLiteral("ST-0002"));
    QCOMPARE(w.VNoTag(), 2);
    // The transfer and bilty dates stay as entered; the boxes, texts and grid are emptied.
    QCOMPARE(w.txtVDate->date(), QDate(2023, 5, 10));
    QCOMPARE(w.txtBiltyDt->date(), QDate(2023, 5, 11));
    for (QComboBox *c : {w.cboFromGodown, w.cboToGodown, w.cboTransp}) { QCOMPARE(c->currentIndex(), -1); }
    for (QLineEdit *t : {w.txtPkgs, w.txtChalanNo, w.txtVehNo, w.txtBiltyNo, w.txtCourier, w.txtNPRmk, w.txtRmk}) {
        QCOMPARE(t->text(), QString());
    }
    QCOMPARE(gridRows(w.fs, T::ColCount), QStringList{QStringLiteral("1||||||||||||")});

    // The next transfer is entered in the same window.
    fillHeader(w, 2, 3, QStringLiteral("1"));
    enterLine(w, 1, m_paint, QStringLiteral("1"), 5, QString());
    QVERIFY(saveCallsPrint(w));
    // The second save in the same window gets the next number, ST-0002, and key 2.
    QCOMPARE(text(QStringLiteral("Select StkTransferNoString From StkTransfer Where StkTransferID=2")), QStringLiteral("ST-0002"));
    QCOMPARE(storedLines(2).size(), 1);

    // Reloaded for viewing.
    T v;
    // Mode 3 reloads transfer 1 for viewing; its date box is disabled and Save hidden.
    v.Connect_StkTransfer(1, 3);
    QCOMPARE(formPrompts(), QStringList());
    QCOMPARE(v.txtVNo->text(), QStringLiteral("ST-0001"));
    QCOMPARE(v.VNoTag(), 1);
    QCOMPARE(v.txtVDate->date(), QDate(2023, 5, 10));
    QVERIFY(!v.txtVDate->isEnabled());
    QCOMPARE(basQeGlobal::GetComboItemData(v.cboFromGodown), 1);
    QCOMPARE(basQeGlobal::GetComboItemData(v.cboToGodown), 2);
    QCOMPARE(basQeGlobal::GetComboItemData(v.cboTransp), 200);
    QCOMPARE(v.txtPkgs->text(), QStringLiteral("12"));
    QCOMPARE(v.txtChalanNo->text(), QStringLiteral("CH/77"));
    QCOMPARE(v.txtBiltyNo->text(), QStringLiteral("B'42"));
    QCOMPARE(v.txtRmk->text(), QStringLiteral("O'Neil'sorder"));
    QCOMPARE(v.txtNPRmk->text(), QStringLiteral("fragile 100%"));
    QCOMPARE(v.txtBiltyDt->date(), QDate(2023, 5, 11));
    QCOMPARE(v.txtVehNo->text(), QStringLiteral("MH 12 AB 1234"));
    QCOMPARE(v.txtCourier->text(), QStringLiteral("Ravi"));
    QVERIFY(v.cmdSave->isHidden());
    // Reloaded rows now carry their detail keys 1, 2 and 3 in the sixth column, and the 75 Kg line
    // shows 1.5 in the alternate quantity.
    QCOMPARE(gridRows(v.fs, T::ColCount), (QStringList{QStringLiteral("1|Cement|2|Bag|Top 'A' grade|1|%1|100|3|2|14|14|50").arg(m_cement),
                                                       QStringLiteral("2|Cement|75|Kg||2|%1|75|3|1.5|14|3|50").arg(m_cement),
                                                       QStringLiteral("3|Paint|4.5|Ltr|white|3|%1|4.5|5|4.5|5|5|1").arg(m_paint)}));
}

void TestStockTransfer::descriptionCleanedOnce_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // Apostrophes and percent signs are kept as typed.
    QTest::newRow("as typed") << "Top 'A' grade, 10% extra" << "Top 'A' grade, 10% extra";
    QTest::newRow("quote at the end") << "5 o'clock'" << "5 o'clock'";
    // The description is cut to 100 characters.
    QTest::newRow("cut at 100") << QString(120, QLatin1Char('a')) << QString(100, QLatin1Char('a'));
    // The cut is made after apostrophes are doubled: 60 apostrophes become 120 characters, cut to
    // 100, which read back as 50.
    QTest::newRow("apostrophes count twice in the cut") << QString(60, QLatin1Char('\''))
                                                        << QString(50, QLatin1Char('\''));
    // "b" and 60 apostrophes double to 121 characters and cut to "b" plus 99; the odd last
    // apostrophe is dropped, leaving "b" plus 98, read back as "b" and 49.
    QTest::newRow("no lone apostrophe after the cut") << QStringLiteral("b") + QString(60, QLatin1Char('\''))
                                                      << QStringLiteral("b") + QString(49, QLatin1Char('\''));
    // The text is stored literally and the header count check below shows the transfer row is
    // still there.
    QTest::newRow("quote then SQL") << "x'); Delete From StkTransfer; --" << "x'); Delete From StkTransfer; --";
}

void TestStockTransfer::descriptionCleanedOnce()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    T w;
    w.Connect_StkTransfer(-1, 1);
    fillHeader(w);
    // The pop-up gives a valid line first; its description is then replaced straight in the grid.
    enterLine(w, 1, m_paint, QStringLiteral("2"), 5, QStringLiteral("placeholder"));
    // The pop-up's box holds 60 characters; longer texts reach the grid from a stored line.
    w.fs->setTextMatrix(1, T::colDesc, typed);
    QVERIFY(saveCallsPrint(w));
    QCOMPARE(formPrompts(), QStringList());
    QCOMPARE(text(QStringLiteral("Select Description From StkTransferDetails")), stored);
    QCOMPARE(count(QStringLiteral("StkTransfer")), 1);

    // Loaded again and saved unchanged, it stays as it is: escaped once per save.
    T e;
    // Mode 2 reloads the stored description and saving it unchanged must store the same text, so
    // doubling is applied once per save and not to text already stored.
    e.Connect_StkTransfer(1, 2);
    QCOMPARE(e.fs->TextMatrix(1, T::colDesc), stored);
    e.cmdSave->click();
    QCOMPARE(text(QStringLiteral("Select Description From StkTransferDetails")), stored);
}

// ---- numbering ----------------------------------------------------------------------------------

void TestStockTransfer::numbering_data()
{
    QTest::addColumn<QStringList>("existing");   // "number|date|finyear|company|cancel"
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("shown");
    // Rows: numbers 1 and 2 (2 cancelled) in 23-24 for company 1, 41 in 24-25, and 8 for company
    // 2.
    const QStringList rows = {"1|2023-04-10|23-24|1|0", "2|2023-09-01|23-24|1|-1", "41|2024-05-01|24-25|1|0",
                              "8|2023-06-01|23-24|2|0"};
    QTest::newRow("empty books") << QStringList{} << QDate(2023, 5, 10) << "ST-0001";
    // The cancelled number 2 counts and company 2's number 8 does not, so the next is 3.
    QTest::newRow("cancelled transfer still counts") << rows << QDate(2023, 5, 10) << "ST-0003";
    // April 1 already belongs to year 23-24, so the next is again 3.
    QTest::newRow("first day of the year") << rows << QDate(2023, 4, 1) << "ST-0003";
    // 2025-03-31 is still year 24-25, whose highest number is 41.
    QTest::newRow("next year") << rows << QDate(2025, 3, 31) << "ST-0042";
    // 2023-03-31 falls in 22-23, which has no transfers.
    QTest::newRow("year without transfers") << rows << QDate(2023, 3, 31) << "ST-0001";
    // Four digits are a minimum, not a limit: after 9999 comes ST-10000.
    QTest::newRow("five digits") << QStringList{"9999|2023-04-10|23-24|1|0"} << QDate(2023, 5, 10) << "ST-10000";
}

void TestStockTransfer::numbering()
{
    QFETCH(QStringList, existing);
    QFETCH(QDate, date);
    QFETCH(QString, shown);
    // Keys start at 101 so they stay clear of any key the new save takes.
    int id = 100;
    for (const QString &row : existing) {
        const QStringList f = row.split(QLatin1Char('|'));
        addTransfer(++id, f[0].toInt(), f[1], f[2], f[3].toInt(), f[4].toInt());
    }
    T w;
    w.Connect_StkTransfer(-1, 1);
    w.txtVDate->setDate(date);
    // The number is worked out again only when the date box loses focus.
    sendFocusOut(w.txtVDate);
    QCOMPARE(w.txtVNo->text(), shown);
    // mid(3) drops the "ST-" prefix, so "ST-0042" gives 42 for VNoTag and the stored number.
    const int number = shown.mid(3).toInt();
    QCOMPARE(w.VNoTag(), number);
    fillHeader(w);
    QVERIFY(saveCallsPrint(w));
    // The stored year label must match the one derived from the chosen date.
    QCOMPARE(text(QStringLiteral("Select StkTransferNo||'|'||StkTransferNoString||'|'||FinYear From StkTransfer "
                                 "Where StkTransferID=(Select Max(StkTransferID) From StkTransfer)")),
             QStringLiteral("%1|%2|%3").arg(number).arg(shown, basQeGlobal::GetFinYearLabel(vb::MakeDate(date.year(), date.month(), date.day()), true)));
    // A transfer without lines is stored as a header alone.
    QCOMPARE(count(QStringLiteral("StkTransferDetails")), 0);
}

void TestStockTransfer::numberFollowsDateAndIsTakenAgainAtSave()
{
    addTransfer(1, 6, QStringLiteral("2023-06-01"), QStringLiteral("23-24"));
    T w;
    w.Connect_StkTransfer(-1, 1);
    // Inside the modal run, real focus changes show the number changing only when the date is
    // left: July 2023 gives 7 after the stored 6.
    ThisApp::PushModalDriver([&](QDialog *d) {
        QTRY_VERIFY(d->isActiveWindow());
        QTRY_VERIFY(w.txtVDate->hasFocus());
        w.txtVDate->setDate(QDate(2023, 7, 1));
        QCOMPARE(w.txtVNo->text(), QStringLiteral("ST-0001"));      // not before the date is left
        w.cboFromGodown->setFocus();
        QTRY_VERIFY(w.cboFromGodown->hasFocus());
        QCOMPARE(w.txtVNo->text(), QStringLiteral("ST-0007"));
        d->reject();
    });
    // 2030-01-01 falls in a year with no transfers, hence ST-0001.
    w.txtVDate->setDate(QDate(2030, 1, 1));
    sendFocusOut(w.txtVDate);
    QCOMPARE(w.txtVNo->text(), QStringLiteral("ST-0001"));
    ThisApp::ShowModal(&w);

    // Another transfer of the year took number 7 meanwhile; the save takes the number again.
    addTransfer(2, 7, QStringLiteral("2023-06-02"), QStringLiteral("23-24"));
    fillHeader(w);
    QVERIFY(saveCallsPrint(w));
    QCOMPARE(text(QStringLiteral("Select StkTransferNo||'|'||StkTransferNoString From StkTransfer Where StkTransferID=3")),
             QStringLiteral("8|ST-0008"));
    // The box can be typed in; a new transfer is given its own number all the same.
    QCOMPARE(w.txtVNo->text(), QStringLiteral("ST-0009"));
    // In add mode a typed number is ignored; the save stores 9, unlike an edit, where the typed
    // text is kept.
    w.txtVNo->setText(QStringLiteral("MINE-1"));
    fillHeader(w);
    QVERIFY(saveCallsPrint(w));
    QCOMPARE(text(QStringLiteral("Select StkTransferNo||'|'||StkTransferNoString From StkTransfer Where StkTransferID=4")),
             QStringLiteral("9|ST-0009"));
}

// ---- edits --------------------------------------------------------------------------------------

void TestStockTransfer::editReplacesLines()
{
    // Transfer 1 is cancelled (-1) with number 7; the update gives it values the edit must carry
    // over or reset.
    addTransfer(1, 7, QStringLiteral("2023-06-01"), QStringLiteral("23-24"), 1, -1);
    exec({QStringLiteral("Update StkTransfer Set CreatedOn='2020-01-02 03:04:05', DespByID=1, InstByID=1, TallyStatusID=5, "
                         "RcvdOn='1900-01-01 00:00:00', WayBillRefNo='WB''1', WayBillRefDate='2023-05-09 00:00:00', "
                         "Remarks='as stored', TransporterID=201 Where StkTransferID=1")});
    addLine(1, m_paint, QStringLiteral("1"), 5, QStringLiteral("first"));
    addLine(1, m_paint, QStringLiteral("2"), 5, QStringLiteral("second"));
    addLine(1, m_paint, QStringLiteral("3"), 5, QStringLiteral("D'Souza"));
    // A second transfer with its own line shows an edit touches only its own transfer's lines; its
    // line takes key 4.
    addTransfer(2, 8, QStringLiteral("2023-06-01"), QStringLiteral("23-24"));
    addLine(2, m_paint, QStringLiteral("9"), 5, QStringLiteral("other transfer"));
    QCOMPARE(detailIDs(1), QStringLiteral("1,2,3"));

    bool closed = false;
    Handed handed;
    QStringList loaded;
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *w = qobject_cast<T *>(d);
        QVERIFY(w);
        QVERIFY(w->cmdSave->isVisible());
        // The grid is captured before any change, with the empty row 4 after the three lines.
        loaded = gridRows(w->fs, T::ColCount);
        // In edit mode the stored unpadded number string is shown and not renumbered.
        QCOMPARE(w->txtVNo->text(), QStringLiteral("ST-7"));
        QCOMPARE(basQeGlobal::GetComboItemData(w->cboTransp), 201);
        // "x" on the second line, answered Yes.
        m_boxes->queueButton(vb::vbYes);
        // After row 2 is deleted, the D'Souza line moves up to row 2, so the pop-up below is
        // opened on it.
        w->fs->setRow(2);
        w->cmdX->click();
        // The third line through the pop-up, which is handed the line as it stands.
        queueLine(m_cement, QStringLiteral("3"), 14, QStringLiteral("D'Souza bags"), &handed);
        w->fs->setRow(2);
        emit w->fs->DblClick();
        w->txtVNo->setText(QStringLiteral("ST-0007A"));
        w->txtRmk->setText(QStringLiteral("edited"));
        // This driver rejects the print window opened by the save.
        ThisApp::PushModalDriver([](QDialog *p) { p->reject(); });
        w->cmdSave->click();
        ThisApp::ClearModalDrivers();
        // A successful edit save accepts and closes the window, unlike an add, which stays open
        // for the next transfer.
        closed = !w->isVisible() && w->result() == QDialog::Accepted;
        if (w->isVisible()) { w->reject(); }
    });
    ThisApp::OpenStockTransferForm(1, 2);
    QVERIFY(closed);
    QCOMPARE(loaded, (QStringList{QStringLiteral("1|Paint|1|Ltr|first|1|%1|1|5|1|5|5|1").arg(m_paint),
                                  QStringLiteral("2|Paint|2|Ltr|second|2|%1|2|5|2|5|5|1").arg(m_paint),
                                  QStringLiteral("3|Paint|3|Ltr|D'Souza|3|%1|3|5|3|5|5|1").arg(m_paint),
                                  QStringLiteral("4||||||||||||")}));
    QCOMPARE(handed.product, m_paint);
    QCOMPARE(handed.qty, QStringLiteral("3"));
    QCOMPARE(handed.unit, 5);
    QCOMPARE(handed.desc, QStringLiteral("D'Souza"));
    QCOMPARE(handed.mode, 2);
    QCOMPARE(formPrompts(), QStringList{"Sure To Delete Selected Row?"});
    // The delete question is asked with Yes and No, and No as the default button.
    QCOMPARE(m_boxes->calls.at(0).style, vb::vbYesNo | vb::vbDefaultButton2);

    // Every line is written anew: new keys, the removed line gone, the other transfer untouched.
    QCOMPARE(detailIDs(1), QStringLiteral("5,6"));
    // Three Bags of Cement are stored as 150 Kg at relation 50.
    QCOMPARE(storedLines(1), (QStringList{QStringLiteral("%1|1|5|1|5|1|5|1|first").arg(m_paint),
                                          QStringLiteral("%1|3|14|150|3|3|14|50|D'Souza bags").arg(m_cement)}));
    QCOMPARE(storedLines(2), QStringList{QStringLiteral("%1|9|5|9|5|9|5|1|other transfer").arg(m_paint)});
    // The typed number string and remark are stored while the number, cancel state, creation time,
    // dispatcher, received time, way bill and transporter stay as stored; InstByID and
    // TallyStatusID read back as 0.
    QCOMPARE(text(QStringLiteral(
                 "Select StkTransferNo||'|'||StkTransferNoString||'|'||CancelStatus||'|'||CreatedOn||'|'||DespByID||'|'||InstByID"
                 "||'|'||TallyStatusID||'|'||RcvdByID||'|'||RcvdOn||'|'||WayBillRefNo||'|'||WayBillRefDate||'|'||Remarks"
                 "||'|'||TransporterID From StkTransfer Where StkTransferID=1")),
             QStringLiteral("7|ST-0007A|-1|2020-01-02 03:04:05|1|0|0|0|1900-01-01 00:00:00|WB'1|2023-05-09 00:00:00|edited|201"));
}

void TestStockTransfer::failedEditLeavesStoredLines()
{
    addTransfer(1, 1, QStringLiteral("2023-06-01"), QStringLiteral("23-24"));
    exec({QStringLiteral("Update StkTransfer Set Remarks='as stored'")});
    addLine(1, m_paint, QStringLiteral("1"), 5, QStringLiteral("first"));
    addLine(1, m_paint, QStringLiteral("2"), 5, QStringLiteral("second"));
    T w;
    w.Connect_StkTransfer(1, 2);
    w.txtRmk->setText(QStringLiteral("changed"));
    // A line naming a unit that is not there: its insert fails after the delete of the old lines.
    w.fs->setTextMatrix(2, T::colMUnitID, QStringLiteral("999"));
    // The failing insert turns the save into a "Cant Save" message and no print window.
    QVERIFY(!saveCallsPrint(w));
    QCOMPARE(formPrompts(), QStringList{"Cant Save"});
    // Same keys and both lines still stored: the delete of old lines was undone with the failed
    // insert, and the header kept its remark, so the whole save is one transaction.
    QCOMPARE(detailIDs(1), QStringLiteral("1,2"));
    QCOMPARE(storedLines(1).size(), 2);
    QCOMPARE(text(QStringLiteral("Select Remarks From StkTransfer")), QStringLiteral("as stored"));
    QVERIFY(w.result() != QDialog::Accepted);
    // The form keeps the edit so it can be corrected and saved again.
    QCOMPARE(w.txtRmk->text(), QStringLiteral("changed"));
    QVERIFY(w.cmdSave->isEnabled());
}

void TestStockTransfer::failedSaveIsReported()
{
    T w;
    w.Connect_StkTransfer(-1, 1);
    fillHeader(w);
    w.txtRmk->setText(QStringLiteral("keep me"));
    enterLine(w, 1, m_paint, QStringLiteral("2"), 5, QString());
    // An alternate unit that does not exist makes the line insert fail.
    w.fs->setTextMatrix(1, T::colAUnitID, QStringLiteral("999"));
    QVERIFY(!saveCallsPrint(w));
    QCOMPARE(formPrompts(), QStringList{"Cant Save"});
    // Neither header nor line is stored, so a failed line undoes the header insert too.
    QCOMPARE(count(QStringLiteral("StkTransfer")), 0);
    QCOMPARE(count(QStringLiteral("StkTransferDetails")), 0);
    QCOMPARE(w.txtRmk->text(), QStringLiteral("keep me"));
    QCOMPARE(w.txtVNo->text(), QStringLiteral("ST-0001"));
    // The number, remark and grid (header, line and empty row) are kept for another try.
    QCOMPARE(w.fs->Rows(), 3);

    // With the unit corrected the same window saves.
    w.fs->setTextMatrix(1, T::colAUnitID, QStringLiteral("5"));
    QVERIFY(saveCallsPrint(w));
    QCOMPARE(count(QStringLiteral("StkTransferDetails")), 1);
}

void TestStockTransfer::receivedOrExecuted_data()
{
    QTest::addColumn<int>("rcvdBy");
    QTest::addColumn<int>("execStatus");
    QTest::addColumn<bool>("saveShown");
    // In these rows Save stays shown for execution status 0 or 1 and is hidden once RcvdByID is
    // set or the status is 2 or more.
    QTest::newRow("pending") << 0 << 0 << true;
    QTest::newRow("execution state 1") << 0 << 1 << true;
    QTest::newRow("received") << 1 << 0 << false;
    QTest::newRow("executed") << 0 << 2 << false;
    QTest::newRow("both") << 3 << 5 << false;
}

void TestStockTransfer::receivedOrExecuted()
{
    QFETCH(int, rcvdBy);
    QFETCH(int, execStatus);
    QFETCH(bool, saveShown);
    addTransfer(1, 1, QStringLiteral("2023-06-01"), QStringLiteral("23-24"), 1, 0, rcvdBy, execStatus);
    addLine(1, m_paint, QStringLiteral("1"), 5, QStringLiteral("first"));
    T w;
    w.Connect_StkTransfer(1, 2);
    QCOMPARE(formPrompts(), QStringList());
    QCOMPARE(!w.cmdSave->isHidden(), saveShown);
    QCOMPARE(w.fs->Rows(), 3);
    w.txtRmk->setText(QStringLiteral("changed"));
    // When Save is hidden, the click stores nothing and Remarks stays as addTransfer left it, read
    // back as empty text.
    w.cmdSave->click();
    QCOMPARE(text(QStringLiteral("Select Remarks From StkTransfer")), saveShown ? QStringLiteral("changed") : QString());
    // The save never changes the received or execution fields.
    QCOMPARE(value(QStringLiteral("Select RcvdByID From StkTransfer")), rcvdBy);
    QCOMPARE(value(QStringLiteral("Select ExecutionStatusID From StkTransfer")), execStatus);
}

void TestStockTransfer::missingTransfer_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("rows");
    QTest::newRow("edit") << 2 << 2;
    QTest::newRow("view") << 3 << 1;
}

void TestStockTransfer::missingTransfer()
{
    QFETCH(int, mode);
    QFETCH(int, rows);
    T w;
    // No transfer 77 exists in the fresh database.
    w.Connect_StkTransfer(77, mode);
    QCOMPARE(formPrompts(), QStringList{"No Such Voucher Found"});
    // Save is hidden and the number left empty, so the blank form cannot be saved.
    QVERIFY(w.cmdSave->isHidden());
    QCOMPARE(w.txtVNo->text(), QString());
    // Edit mode still shows its empty row after the header; view mode shows the header row only.
    QCOMPARE(w.fs->Rows(), rows);
    fillHeader(w);
    w.cmdSave->click();
    QCOMPARE(count(QStringLiteral("StkTransfer")), 0);
}

// ---- lines --------------------------------------------------------------------------------------

void TestStockTransfer::lineEntry_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("done");
    QTest::addColumn<int>("rowAfter");
    QTest::addColumn<int>("rowsAfter");
    // Opened on a transfer with two lines: rows 1 and 2, plus the empty row 3 outside view mode.
    QTest::newRow("add: empty row") << 1 << 1 << true << 2 << 3;
    // The double-click on the empty last row fills it, adds a new empty row and moves the cursor
    // there.
    QTest::newRow("edit: last row adds a row") << 2 << 3 << true << 4 << 5;
    // A line filled on an existing row moves the cursor down without adding a row.
    QTest::newRow("edit: other row moves on") << 2 << 1 << true << 2 << 4;
    // Closing the pop-up without Done leaves the row and the cursor as they were.
    QTest::newRow("edit: cancelled") << 2 << 1 << false << 1 << 4;
    // In view mode the line is still changed in the grid, but no row is added and the cursor
    // stays.
    QTest::newRow("view: the cursor stays") << 3 << 2 << true << 2 << 3;
    // On the header row no pop-up opens.
    QTest::newRow("header row: nothing") << 2 << 0 << true << 0 << 4;
}

void TestStockTransfer::lineEntry()
{
    QFETCH(int, mode);
    QFETCH(int, row);
    QFETCH(bool, done);
    QFETCH(int, rowAfter);
    QFETCH(int, rowsAfter);
    addTransfer(1, 1, QStringLiteral("2023-06-01"), QStringLiteral("23-24"));
    addLine(1, m_paint, QStringLiteral("1"), 5, QStringLiteral("first"));
    addLine(1, m_cement, QStringLiteral("2"), 3, QStringLiteral("second"));
    T w;
    w.Connect_StkTransfer(mode == 1 ? -1 : 1, mode);
    // The row's text is captured before the pop-up so a cancel can be shown to change nothing.
    const QString before = row >= 1 ? gridRows(w.fs, T::ColCount).at(row - 1) : QString();
    Handed handed;
    // A product of -1 makes the driver close the pop-up without Done.
    queueLine(done ? m_cement : -1, QStringLiteral("4"), 14, QStringLiteral("new text"), &handed);
    w.fs->setRow(row);
    // Column 3 is set so the test can see that a finished entry moves the column back to 1.
    w.fs->setCol(3);
    emit w.fs->DblClick();
    // The driver still queued proves no pop-up opened for the header row.
    if (row < 1) {
        QCOMPARE(ThisApp::PendingModalDrivers(), 1);
        ThisApp::ClearModalDrivers();
        QCOMPARE(w.fs->Row(), 0);
        return;
    }
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    QCOMPARE(handed.mode, mode);
    // Rows 1 and 2 hold the two stored lines only when a transfer was loaded; in add mode every
    // row is blank.
    const bool storedLine = mode != 1 && row <= 2;
    QCOMPARE(handed.product, storedLine ? (row == 1 ? m_paint : m_cement) : -1);
    // The stored quantities are 1 and 2, equal to the row numbers.
    QCOMPARE(handed.qty, storedLine ? QString::number(row) : QString());
    QCOMPARE(handed.desc, storedLine ? (row == 1 ? QStringLiteral("first") : QStringLiteral("second")) : QString());
    QCOMPARE(w.fs->Row(), rowAfter);
    QCOMPARE(w.fs->Rows(), rowsAfter);
    if (mode != 3 && done) { QCOMPARE(w.fs->Col(), 1); }
    if (!done) {
        QCOMPARE(gridRows(w.fs, T::ColCount).at(row - 1), before);
        return;
    }
    // Stored lines keep their detail keys, which equal their row numbers here; new rows have none.
    const QString detail = storedLine ? QString::number(row) : QString();
    QCOMPARE(gridRows(w.fs, T::ColCount).at(row - 1),
             QStringLiteral("%1|Cement|4|Bag|new text|%2|%3|200|3|4|14|14|50").arg(row).arg(detail).arg(m_cement));
    if (rowAfter == rowsAfter - 1 && mode != 3) {
        // The row added after the last one is numbered and empty.
        QCOMPARE(gridRows(w.fs, T::ColCount).last(), QStringLiteral("%1||||||||||||").arg(rowAfter));
    }
}

void TestStockTransfer::deletingLines()
{
    addTransfer(1, 1, QStringLiteral("2023-06-01"), QStringLiteral("23-24"));
    addLine(1, m_paint, QStringLiteral("1"), 5, QStringLiteral("first"));
    addLine(1, m_paint, QStringLiteral("2"), 5, QStringLiteral("second"));
    addLine(1, m_paint, QStringLiteral("3"), 5, QStringLiteral("third"));
    T w;
    w.Connect_StkTransfer(1, 2);
    // Header row, three stored lines and the empty row give five rows.
    QCOMPARE(w.fs->Rows(), 5);

    // The header row: nothing is asked.
    w.fs->setRow(0);
    w.cmdX->click();
    QCOMPARE(m_boxes->prompts(), QStringList());
    // No keeps the row.
    w.fs->setRow(2);
    w.cmdX->click();
    QCOMPARE(m_boxes->prompts(), QStringList{"Sure To Delete Selected Row?"});
    QCOMPARE(w.fs->Rows(), 5);
    // Yes removes it; the others keep their numbers.
    m_boxes->queueButton(vb::vbYes);
    w.cmdX->click();
    QCOMPARE(w.fs->Rows(), 4);
    // Rows are not renumbered, so the remaining row numbers read 1, 3 and 4.
    QCOMPARE(w.fs->TextMatrix(1, 0) + w.fs->TextMatrix(2, 0) + w.fs->TextMatrix(3, 0), QStringLiteral("134"));
    // Removing the empty row leaves an empty row to enter the next line in.
    m_boxes->queueButton(vb::vbYes);
    w.fs->setRow(3);
    w.cmdX->click();
    // Deleting the only empty row puts a new empty row back, so the count stays four.
    QCOMPARE(w.fs->Rows(), 4);
    QCOMPARE(w.fs->TextMatrix(3, T::colProdID), QString());
    QCOMPARE(w.fs->TextMatrix(2, T::colDesc), QStringLiteral("third"));

    // Gone from the table only once saved.
    QCOMPARE(count(QStringLiteral("StkTransferDetails")), 3);
    w.cmdSave->click();
    // The save stores only the rows left in the grid.
    QCOMPARE(storedLines(1), (QStringList{QStringLiteral("%1|1|5|1|5|1|5|1|first").arg(m_paint),
                                          QStringLiteral("%1|3|5|3|5|3|5|1|third").arg(m_paint)}));

    // In view mode the row goes too, but nothing is added or stored.
    T v;
    // View mode loads the lines without an empty row, so three rows.
    v.Connect_StkTransfer(1, 3);
    QCOMPARE(v.fs->Rows(), 3);
    m_boxes->queueButton(vb::vbYes);
    v.fs->setRow(2);
    v.cmdX->click();
    // The row is removed and no empty row comes in its place; the table still holds two lines.
    QCOMPARE(v.fs->Rows(), 2);
    QCOMPARE(count(QStringLiteral("StkTransferDetails")), 2);
}

void TestStockTransfer::packagesTakeDigitsOnly_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("digits") << "120" << "120";
    QTest::newRow("letters") << "1a2B" << "12";
    QTest::newRow("point") << "1.5" << "15";
    QTest::newRow("minus") << "-3" << "3";
    QTest::newRow("blank") << "1 2" << "12";
}

void TestStockTransfer::packagesTakeDigitsOnly()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    T w;
    w.Connect_StkTransfer(-1, 1);
    // keyClicks types one key at a time, so each key is filtered as it is typed.
    QTest::keyClicks(w.txtPkgs, typed);
    QCOMPARE(w.txtPkgs->text(), kept);
}

void TestStockTransfer::transporterCleared()
{
    T w;
    w.Connect_StkTransfer(-1, 1);
    fillHeader(w);
    basQeGlobal::SelectComboByItemData(w.cboTransp, 201);
    // The clear button next to the transporter box empties its selection.
    w.cmdX_Transp->click();
    QCOMPARE(w.cboTransp->currentIndex(), -1);
    QVERIFY(saveCallsPrint(w));
    // No transporter is stored as -1.
    QCOMPARE(value(QStringLiteral("Select TransporterID From StkTransfer")), -1);

    // A stored transporter that is no longer offered leaves the box empty and is stored as none.
    exec({QStringLiteral("Update StkTransfer Set TransporterID=202")});
    T e;
    e.Connect_StkTransfer(1, 2);
    QCOMPARE(e.cboTransp->currentIndex(), -1);
}

void TestStockTransfer::wayBill()
{
    T w;
    w.Connect_StkTransfer(-1, 1);
    fillHeader(w);
    // The apostrophe in the reference is stored as typed.
    w.txtWBillRefNo->setText(QStringLiteral("WB/9'A"));
    w.txtWBillRefDt->setDate(QDate(2023, 5, 12));
    QVERIFY(saveCallsPrint(w));
    // A way bill date counts only with its reference.
    fillHeader(w);
    w.txtWBillRefDt->setDate(QDate(2023, 5, 13));
    QVERIFY(saveCallsPrint(w));
    QCOMPARE(text(QStringLiteral("Select group_concat(WayBillRefNo||'@'||WayBillRefDate, ';') From "
                                 "(Select * From StkTransfer Order By StkTransferID)")),
             QStringLiteral("WB/9'A@2023-05-12 00:00:00;@1899-12-30 00:00:00"));

    T v;
    v.Connect_StkTransfer(1, 3);
    QCOMPARE(v.txtWBillRefNo->text(), QStringLiteral("WB/9'A"));
    QCOMPARE(v.txtWBillRefDt->date(), QDate(2023, 5, 12));
    T e;
    e.Connect_StkTransfer(2, 3);
    QCOMPARE(e.txtWBillRefNo->text(), QString());
    // With no reference stored, the date box shows today rather than the stored date.
    QCOMPARE(e.txtWBillRefDt->date(), vb::Today().date());
}

void TestStockTransfer::developerMode()
{
    IsDevMode = true;
    T w;
    w.Connect_StkTransfer(-1, 1);
    // In developer mode the title shows the data ID, -1 for a new transfer.
    QCOMPARE(w.windowTitle(), QStringLiteral("-1"));
    // The key and unit columns hidden in normal use are shown.
    for (int c = T::colDetailID; c <= T::colUR; ++c) { QVERIFY(!w.fs->ColHidden(c)); }
    fillHeader(w);
    QVERIFY(saveCallsPrint(w));
    // After a save a message shows the new transfer's ID.
    QCOMPARE(formPrompts(), QStringList{"1"});
    T v;
    v.Connect_StkTransfer(1, 3);
    QCOMPARE(v.windowTitle(), QStringLiteral("1"));
}

void TestStockTransfer::gridFocus()
{
    T w;
    w.Connect_StkTransfer(-1, 1);
    quint32 focused = 0, left = 0;
    int row = -1, col = -1;
    ThisApp::PushModalDriver([&](QDialog *d) {
        QTRY_VERIFY(d->isActiveWindow());
        // The cursor starts on the header cell; taking focus moves it to row 1, column 1.
        w.fs->setRow(0);
        w.fs->setCol(0);
        w.fs->setFocus();
        QTRY_VERIFY(w.fs->hasFocus());
        // The fixed cells' background colour changes while the grid has focus and changes back
        // when focus leaves.
        focused = w.fs->BackColorFixed();
        row = w.fs->Row();
        col = w.fs->Col();
        w.txtRmk->setFocus();
        QTRY_VERIFY(w.txtRmk->hasFocus());
        left = w.fs->BackColorFixed();
        d->reject();
    });
    // ShowModal runs the driver above and returns after it rejects the window.
    ThisApp::ShowModal(&w);
    QCOMPARE(focused, quint32(49344));
    QCOMPARE(left, quint32(0x8000000F));
    QCOMPARE(row, 1);
    QCOMPARE(col, 1);
}

// ---- openers ------------------------------------------------------------------------------------

void TestStockTransfer::openers_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("saveShown");
    QTest::addColumn<int>("rows");
    // Add shows header and empty row; edit shows the stored line and an empty row; view shows the
    // stored line alone.
    QTest::newRow("add") << -1 << 1 << true << 2;
    QTest::newRow("edit") << 1 << 2 << true << 3;
    QTest::newRow("view") << 1 << 3 << false << 2;
}

void TestStockTransfer::openers()
{
    QFETCH(int, id);
    QFETCH(int, mode);
    QFETCH(bool, saveShown);
    QFETCH(int, rows);
    addTransfer(1, 1, QStringLiteral("2023-06-01"), QStringLiteral("23-24"));
    addLine(1, m_paint, QStringLiteral("1"), 5, QStringLiteral("first"));
    // QPointer turns null once the dialog is destroyed, which the test checks after the opener
    // returns.
    QPointer<QDialog> seen;
    int seenMode = 0, seenID = 0, seenRows = 0;
    bool seenSave = false, modal = false;
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *w = qobject_cast<T *>(d);
        QVERIFY(w);
        seen = d;
        // The opener shows the window modally and has it shown by the time the driver runs.
        modal = d->isModal() && d->isVisible();
        seenMode = w->ThisDataMode();
        seenID = w->ThisDataID();
        seenSave = w->cmdSave->isVisible();
        seenRows = w->fs->Rows();
        w->cmdClose->click();
    });
    ThisApp::OpenStockTransferForm(id, mode);
    QVERIFY(modal);
    QCOMPARE(seenMode, mode);
    QCOMPARE(seenID, id);
    QCOMPARE(seenSave, saveShown);
    QCOMPARE(seenRows, rows);
    // The opener deletes the window after it closes.
    QVERIFY(seen.isNull());
    QCOMPARE(formPrompts(), QStringList());
    // Opening and closing saves nothing: only transfer 1 from addTransfer is in the table.
    QCOMPARE(count(QStringLiteral("StkTransfer")), 1);
}

void TestStockTransfer::listWindowOpensTransfer()
{
    frmChild_Master list;
    // 52 is the voucher type stored on transfers in this file; the list window for it opens the
    // transfer window from its Add button.
    list.Connect_Child(52);
    bool opened = false;
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *w = qobject_cast<T *>(d);
        QVERIFY(w);
        opened = w->ThisDataMode() == 1;
        fillHeader(*w);
        // The driver for the print window is queued before the save opens it.
        ThisApp::PushModalDriver([](QDialog *p) { p->reject(); });
        w->cmdSave->click();
        ThisApp::ClearModalDrivers();
        w->cmdClose->click();
    });
    // Add opens a new transfer in mode 1 whose save stores exactly one transfer.
    list.cmdAdd->click();
    QVERIFY(opened);
    QCOMPARE(count(QStringLiteral("StkTransfer")), 1);
}

// QTEST_MAIN makes the application and runs every private slot in turn, with init and cleanup
// around each test.
QTEST_MAIN(TestStockTransfer)
#include "tst_stocktransfer.moc"
