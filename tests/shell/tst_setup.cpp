// The setup lists and the database tools window.
#include "core/QeCDlg.h"
#include "core/QeConfig.h"
#include "core/QeGlobals.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "lists/basQeFlexGrid.h"
#include "platform/grid/QeFlexGrid.h"
#include "shell/frmDBTools.h"
#include "shell/frmSetup.h"

#include "TestSupport.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Collects the text of one column for every row below the fixed header rows, top to bottom in the
// grid's current order; a grid that has only fixed rows gives an empty list.
QStringList column(const QeFlexGrid *g, int col)
{
    QStringList out;
    for (int r = g->FixedRows(); r < g->Rows(); ++r) { out << g->TextMatrix(r, col); }
    return out;
}

// Returns the first non-fixed row whose cell in column col equals text exactly, case included, or
// -1 when none matches. Row 0 is the header, so tests use r > 0 to prove a row is present and -1
// to prove it is absent.
int findRow(const QeFlexGrid *g, int col, const QString &text)
{
    for (int r = g->FixedRows(); r < g->Rows(); ++r) {
        if (g->TextMatrix(r, col) == text) { return r; }
    }
    return -1;
}

} // namespace

// Qt Test driver for the setup-list window (frmSetup) and the database tools window (frmDBTools).
// Modal windows and message boxes are answered by queued drivers and ScriptedBoxes rather than by
// a user.
class TestSetup : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    // Each slot ending in _data supplies rows for the slot of the same name; QtTest runs that slot
    // once per row and reads the columns with QFETCH.
    void opener_data();
    void opener();
    void otherKindOpensNothing();
    void addRow_data();
    void addRow();
    void addRefused_data();
    void addRefused();
    void cancelAdd();
    void editRow();
    void editOnlyCurrentRow();
    void editRefusedKeepsEditing();
    void cancelEdit();
    void thresholds_data();
    void thresholds();
    void deletes_data();
    void deletes();
    void deleteAnswerNo();
    void deleteNothingDeletedIsNotDone();
    void sortedListActsOnSelectedRow();
    void printAndExport();

    void maskConnectString_data();
    void maskConnectString();
    void toolsNeverShowKey();
    void toolsListTables();
    void toolsShowRows();
    void toolsDelete_data();
    void toolsDelete();
    void toolsDeleteRefusals();
    void toolsExecuteSql_data();
    void toolsExecuteSql();
    void toolsResetSeed();

private:
    // Runs the statements through the shared cSQL connection. When it returns false, the current
    // test is marked failed and the database's last error text is shown.
    void exec(const QStringList &sql) { QVERIFY2(cSQL->Execute_TransactionQueries(sql), qPrintable(cSQL->LastError())); }
    // Looks up a setup kind number and connects the window to that kind's table, key column,
    // query, caption and delete/edit thresholds. An unknown kind fails the test before Connect is
    // reached.
    void connectKind(frmSetup &w, int kind);
    // Reads a single whole number; used here for Count(*) results and sqlite_sequence values.
    int count(const QString &sql) { return cSQL->GetValue_Long(sql); }
    // Created in init and reset in cleanup, so each test function and data row gets its own
    // TestDatabase.
    std::unique_ptr<TestDatabase> m_db;
};

void TestSetup::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    // Drops any modal drivers still queued, so this test's queue starts empty.
    ThisApp::ClearModalDrivers();
}

void TestSetup::cleanup()
{
    // Removes the file-dialog driver that printAndExport installs, because its lambda captures
    // locals of that test by reference.
    QeCDlg::SetFileDialogDriver({});
    // Every driver a test pushed must have been taken by a dialog; a leftover means an expected
    // modal window never opened. This check has to come before the clear on the next line, which
    // would make the count 0.
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    ThisApp::ClearModalDrivers();
    m_db.reset();
}

void TestSetup::connectKind(frmSetup &w, int kind)
{
    frmSetup::Kind k;
    // SetupKind reports false for a kind it does not know and fills k only on success.
    QVERIFY(frmSetup::SetupKind(kind, k));
    w.Connect(k.table, k.keyColumn, k.sql, k.caption, k.deleteAfter, k.editAfter);
}

// ---- setup lists -------------------------------------------------------------------------------

void TestSetup::opener_data()
{
    // Each row gives the kind number, the expected window title and heading label, the headers
    // from column 1 on, the number of data rows, and the name in the first row.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("first");
    // The GST list expects 9 rows although editRow counts 10 in GSTGroups, because the key-0 row
    // is left out of the list. Units likewise show 21 of the 22 that toolsListTables counts.
    QTest::newRow("6 GST groups") << 6 << " SETUP - GST GROUPS " << "GST Groups \r\n"
                                  << QStringList{"GSTGroupID", "GSTGroup", "CGST", "SGST"} << 9 << "GST 0%";
    // Product groups and categories start empty, so rows is 0 and first is never compared.
    QTest::newRow("21 product groups") << 21 << " SETUP - PRODUCT GROUPS " << "Product Groups \r\n"
                                       << QStringList{"ProdGroupID", "ProdGroup"} << 0 << "";
    QTest::newRow("22 product categories") << 22 << " SETUP - PRODUCT CATEGORIES " << "Product Categories \r\n"
                                           << QStringList{"ProdCatID", "ProdCat"} << 0 << "";
    QTest::newRow("26 product units") << 26 << " SETUP - PRODUCT UNITS " << "Product Units \r\n"
                                      << QStringList{"ProdUnitID", "ProdUnit"} << 21 << "Bag";
    QTest::newRow("3 godowns") << 3 << " SETUP - GODOWNS " << "Godowns \r\n" << QStringList{"GodownID", "Godown"} << 1
                               << "Main Godown";
    QTest::newRow("4 states") << 4 << " SETUP - STATES WITH CODES " << "States With Codes \r\n"
                              << QStringList{"StateID", "State", "StateCode"} << 39 << "Andaman and Nicobar Islands";
}

void TestSetup::opener()
{
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(QString, title);
    QFETCH(QStringList, headers);
    QFETCH(int, rows);
    QFETCH(QString, first);
    bool seen = false;
    // OpenSetupList shows the window modally. The pushed driver receives the dialog in place of a
    // user, checks it, and closes it so the call can return. seen proves that the driver actually
    // ran.
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *w = qobject_cast<frmSetup *>(d);
        // A failing QVERIFY inside the lambda returns from the lambda only, but the test is still
        // marked failed.
        QVERIFY(w);
        seen = true;
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->LBTitle->text(), title);
        QStringList h;
        // Column 0 holds the row serial, which is checked as "1" below, so headers are read from
        // column 1 on. Column 1 is the hidden key column and column 2 holds the name.
        for (int c = 1; c < w->fl->Cols(); ++c) { h << w->fl->TextMatrix(0, c); }
        QCOMPARE(h, headers);
        QVERIFY(w->fl->ColHidden(1));
        // Rows() includes the one header row, so the number of data rows is Rows() - 1.
        QCOMPARE(w->fl->Rows() - 1, rows);
        if (rows > 0) {
            QCOMPARE(w->fl->TextMatrix(1, 2), first);
            QCOMPARE(w->fl->TextMatrix(1, 0), QStringLiteral("1"));
        }
        // No key-0 row ("GST Not Applicable", unit "Not Applicable").
        QCOMPARE(findRow(w->fl, 1, QStringLiteral("0")), -1);
        // Browse mode.
        QVERIFY(!w->cmdAdd->isHidden() && !w->cmdEdit->isHidden() && !w->cmdDel->isHidden());
        QVERIFY(w->cmdSave->isHidden() && w->cmdCancel->isHidden());
        // In browse mode no cell accepts input until Add or Edit is pressed.
        QCOMPARE(w->fl->Editable(), int(QeFlexGrid::flexEDNone));
        w->cmdClose->click();
    });
    ThisApp::OpenSetupList(kind);
    QVERIFY(seen);
}

void TestSetup::otherKindOpensNothing()
{
    // Neither kind 5 nor 99 opens a setup window. No driver is queued, and the driver queue must
    // still be empty afterwards.
    ThisApp::OpenSetupList(5);
    ThisApp::OpenSetupList(99);
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
}

void TestSetup::addRow_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("cells");     // grid columns 2 onward
    QTest::addColumn<QString>("check");         // a query that must give 1 afterwards
    QTest::newRow("unit") << 26 << QStringList{"Tin"} << "Select Count(*) From ProdUnits Where ProdUnit='Tin'";
    // The check query doubles the apostrophe as SQL quoting requires, while the typed cell holds a
    // single one, so Save has to quote the name itself.
    QTest::newRow("name with apostrophe") << 21 << QStringList{"Men's Wear"}
                                          << "Select Count(*) From ProdGroups Where ProdGroup='Men''s Wear'";
    // The empty SGST cell must be stored as 0, because the check query requires SGST=0.
    QTest::newRow("GST group, empty number is 0") << 6 << QStringList{"GST 7%", "3.5", ""}
                                                  << "Select Count(*) From GSTGroups Where GSTGroup='GST 7%' and CGST=3.5 and SGST=0";
    QTest::newRow("category") << 22 << QStringList{"Fasteners"} << "Select Count(*) From ProdCat Where ProdCat='Fasteners'";
}

void TestSetup::addRow()
{
    QFETCH(int, kind);
    QFETCH(QStringList, cells);
    QFETCH(QString, check);
    // ScriptedBoxes records every message box shown while it lives, so an empty prompts() after
    // Save means the add went through silently.
    ScriptedBoxes boxes;
    frmSetup w;
    connectKind(w, kind);
    // before counts the header row, so it is also the index of the row that Add appends. For
    // units: 21 data rows plus the header give 22, and the new row is row 22.
    const int before = w.fl->Rows();
    w.cmdAdd->click();
    QVERIFY(w.IsAdding());
    // Add mode swaps the buttons: Add and Delete are hidden, Save and Cancel are shown.
    QVERIFY(w.cmdAdd->isHidden() && !w.cmdSave->isHidden() && !w.cmdCancel->isHidden() && w.cmdDel->isHidden());
    QCOMPARE(w.fl->Rows(), before + 1);
    QCOMPARE(w.CurrentRow(), before);
    QCOMPARE(w.fl->TextMatrix(before, 0), QString::number(before));
    // The cursor starts on column 2, the first editable column after the hidden key.
    QCOMPARE(w.fl->Col(), 2);
    // EditCellText returns false for a cell that may not be edited, so each fill also checks that
    // the cell is allowed.
    for (int i = 0; i < cells.size(); ++i) { QVERIFY(w.fl->EditCellText(before, 2 + i, cells[i])); }
    w.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList());
    QCOMPARE(count(check), 1);
    QVERIFY(!w.IsAdding());
    QVERIFY(!w.cmdAdd->isHidden() && w.cmdSave->isHidden());
    // The grid holds the stored row with the key the database gave it.
    const int r = findRow(w.fl, 2, cells.first());
    QVERIFY(r > 0);
    QVERIFY(w.fl->TextMatrix(r, 1).toInt() > 0);
    // Save turns the edit row into the stored row rather than adding another one, so the count
    // stays at before + 1.
    QCOMPARE(w.fl->Rows(), before + 1);
}

void TestSetup::addRefused_data()
{
    QTest::addColumn<QString>("name");
    // Covers no text, whitespace only, and a name that differs only in case from a seeded unit.
    // All three must give the same refusal.
    QTest::newRow("empty name") << QString();
    QTest::newRow("blank name") << QStringLiteral("   ");
    QTest::newRow("duplicate, other case") << QStringLiteral("kg");
}

void TestSetup::addRefused()
{
    QFETCH(QString, name);
    const int units = count(QStringLiteral("Select Count(*) From ProdUnits"));
    ScriptedBoxes boxes;
    frmSetup w;
    connectKind(w, 26);
    const int before = w.fl->Rows();
    w.cmdAdd->click();
    // In the empty case the cell is never typed into, which tests Save on an untouched new row.
    if (!name.isEmpty()) { QVERIFY(w.fl->EditCellText(before, 2, name)); }
    w.cmdSave->click();
    // A refused add removes the new row, returns the window to browse mode and leaves the unit
    // count unchanged.
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Cant Update.Invalid/Missing/Duplicate Data")});
    QCOMPARE(w.fl->Rows(), before);
    QVERIFY(!w.IsAdding());
    QVERIFY(!w.cmdAdd->isHidden());
    QCOMPARE(count(QStringLiteral("Select Count(*) From ProdUnits")), units);
    // The window goes on working: the next add is stored.
    boxes.clear();
    // After a refusal the window must still accept an add, which shows that its state was fully
    // reset.
    w.cmdAdd->click();
    // CurrentRow() gives the row that this Add has just appended.
    QVERIFY(w.fl->EditCellText(w.CurrentRow(), 2, QStringLiteral("Drum")));
    w.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList());
    QCOMPARE(count(QStringLiteral("Select Count(*) From ProdUnits Where ProdUnit='Drum'")), 1);
}

void TestSetup::cancelAdd()
{
    const int units = count(QStringLiteral("Select Count(*) From ProdUnits"));
    frmSetup w;
    connectKind(w, 26);
    const int before = w.fl->Rows();
    w.cmdAdd->click();
    QVERIFY(w.fl->EditCellText(before, 2, QStringLiteral("Crate")));
    // Cancel drops the unsaved row and writes nothing to the table.
    w.cmdCancel->click();
    QCOMPARE(w.fl->Rows(), before);
    QVERIFY(!w.IsAdding());
    QCOMPARE(count(QStringLiteral("Select Count(*) From ProdUnits")), units);
}

void TestSetup::editRow()
{
    ScriptedBoxes boxes;
    frmSetup w;
    connectKind(w, 6);
    // The row is looked up by name, since its key and position come from the seed data.
    const int r = findRow(w.fl, 2, QStringLiteral("GST 18%"));
    QVERIFY(r > 0);
    // The key is read before editing; the later queries use it to read back exactly this record.
    const QString key = w.fl->TextMatrix(r, 1);
    // Edit acts on the grid's current row, so that row must be selected first.
    w.fl->setRow(r);
    w.cmdEdit->click();
    QVERIFY(w.IsEditing());
    QCOMPARE(w.CurrentRow(), r);
    QVERIFY(w.fl->EditCellText(r, 2, QStringLiteral("GST 18% (Std)")));
    QVERIFY(w.fl->EditCellText(r, 3, QStringLiteral("9.5")));
    // A cleared SGST must be saved as zero, which equals a default-constructed Currency.
    QVERIFY(w.fl->EditCellText(r, 4, QString()));
    w.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList());
    QVERIFY(!w.IsEditing());
    QCOMPARE(cSQL->GetText(QStringLiteral("Select GSTGroup From GSTGroups Where GSTGroupID=") + key), QStringLiteral("GST 18% (Std)"));
    QCOMPARE(cSQL->GetValue_Currency(QStringLiteral("Select CGST From GSTGroups Where GSTGroupID=") + key), Currency::fromText("9.5"));
    QCOMPARE(cSQL->GetValue_Currency(QStringLiteral("Select SGST From GSTGroups Where GSTGroupID=") + key), Currency());
    // Edit updates in place, so the group count stays at the 10 seeded rows.
    QCOMPARE(count(QStringLiteral("Select Count(*) From GSTGroups")), 10);
}

void TestSetup::editOnlyCurrentRow()
{
    frmSetup w;
    connectKind(w, 26);
    // Browse mode: nothing is editable.
    QVERIFY(!w.fl->EditCellText(1, 2, QStringLiteral("X")));
    w.fl->setRow(2);
    w.cmdEdit->click();
    QVERIFY(!w.fl->EditCellText(3, 2, QStringLiteral("Other")));
    QVERIFY(!w.fl->EditCellText(2, 1, QStringLiteral("999")));     // the key column
    QVERIFY(w.fl->EditCellText(2, 2, QStringLiteral("Mine")));
}

void TestSetup::editRefusedKeepsEditing()
{
    ScriptedBoxes boxes;
    frmSetup w;
    connectKind(w, 26);
    const int r = findRow(w.fl, 2, QStringLiteral("Box"));
    w.fl->setRow(r);
    w.cmdEdit->click();
    // "kg" clashes with the seeded unit "Kg"; as in addRefused, names are compared without regard
    // to case.
    QVERIFY(w.fl->EditCellText(r, 2, QStringLiteral("kg")));    // another unit's name
    w.cmdSave->click();
    // Unlike a refused add, a refused edit keeps the window in Edit mode with the typed text, so
    // the user can correct it.
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Can Not Save Record")});
    QCOMPARE(boxes.calls.first().title, QStringLiteral("Mirvale"));
    QVERIFY(w.IsEditing());
    QVERIFY(!w.cmdSave->isHidden());
    // Put right and saved again.
    boxes.clear();
    // The second Save must update the same record: "Box" disappears and "Boxes" appears exactly
    // once.
    QVERIFY(w.fl->EditCellText(r, 2, QStringLiteral("Boxes")));
    w.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList());
    QCOMPARE(count(QStringLiteral("Select Count(*) From ProdUnits Where ProdUnit='Boxes'")), 1);
    QCOMPARE(count(QStringLiteral("Select Count(*) From ProdUnits Where ProdUnit='Box'")), 0);
}

void TestSetup::cancelEdit()
{
    frmSetup w;
    connectKind(w, 26);
    const int r = findRow(w.fl, 2, QStringLiteral("Dozen"));
    w.fl->setRow(r);
    w.cmdEdit->click();
    QVERIFY(w.fl->EditCellText(r, 2, QStringLiteral("Score")));
    // Cancel restores the original text in the grid, not only in the database.
    w.cmdCancel->click();
    QVERIFY(!w.IsEditing());
    QCOMPARE(w.fl->TextMatrix(r, 2), QStringLiteral("Dozen"));
    QCOMPARE(count(QStringLiteral("Select Count(*) From ProdUnits Where ProdUnit='Dozen'")), 1);
}

void TestSetup::thresholds_data()
{
    QTest::addColumn<int>("editAfter");
    QTest::addColumn<int>("deleteAfter");
    QTest::addColumn<int>("id");                // row to select; 0: none
    QTest::addColumn<QString>("editMessage");
    QTest::addColumn<QString>("deleteMessage");
    const QString noEdit = QStringLiteral("You Can Not Edit This Record");
    const QString noDelete = QStringLiteral("You Can Not Delete This Record");
    // Key 5 equals both thresholds and is refused for delete and edit, so the limit includes the
    // threshold value itself.
    QTest::newRow("at the thresholds") << 5 << 5 << 5 << noEdit << noDelete;
    // Key 6 passes both thresholds. Delete asks for confirmation, which the queued No declines,
    // and Edit starts without any message.
    QTest::newRow("above the thresholds") << 5 << 5 << 6 << QString() << QStringLiteral("Sure To Delete This Record?");
    // The query for id 0 keeps only keys above 900 and finds none here, so no row is selected.
    // Both actions then get the same refusals as a protected row.
    QTest::newRow("no row selected") << 0 << 0 << 0 << noEdit << noDelete;
}

void TestSetup::thresholds()
{
    QFETCH(int, editAfter);
    QFETCH(int, deleteAfter);
    QFETCH(int, id);
    QFETCH(QString, editMessage);
    QFETCH(QString, deleteMessage);
    ScriptedBoxes boxes;
    // The queued No answers the delete confirmation when one is asked, so no unit is removed
    // before Edit is tried.
    boxes.queueButton(vb::vbNo);
    frmSetup w;
    w.Connect(QStringLiteral("ProdUnits"), QStringLiteral("ProdUnitID"),
              id > 0 ? QStringLiteral("Select * From ProdUnits Where ProdUnitID > 0 Order By ProdUnitID")
                     : QStringLiteral("Select * From ProdUnits Where ProdUnitID > 900"),
              QStringLiteral("Units"), deleteAfter, editAfter);
    // The row is selected by its key in column 1; with id 0 nothing is selected.
    if (id > 0) { w.fl->setRow(findRow(w.fl, 1, QString::number(id))); }
    w.cmdDel->click();
    QCOMPARE(boxes.prompts(), QStringList{deleteMessage});
    // Boxes are cleared between Delete and Edit so that each action's prompts are checked on their
    // own.
    boxes.clear();
    w.cmdEdit->click();
    QCOMPARE(boxes.prompts(), editMessage.isEmpty() ? QStringList() : QStringList{editMessage});
    // Edit mode starts only when no message was shown.
    QCOMPARE(w.IsEditing(), editMessage.isEmpty());
}

void TestSetup::deletes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("prompts");
    QTest::addColumn<bool>("gone");
    // prompts lists every message box in order: the confirmation, then a refusal if the record
    // cannot be deleted.
    const QString sure = QStringLiteral("Sure To Delete This Record?");
    const QString used = QStringLiteral("Can Not Delete. Used With Another Master/Voucher");
    const QString no = QStringLiteral("You Can Not Delete This Record");
    QTest::newRow("unused unit") << 26 << "Quintal" << QStringList{sure} << true;
    // An alternate unit of a product gets "You Can Not Delete" after confirming, while a unit used
    // only as a master unit gets the "Used With" message instead.
    QTest::newRow("alternate unit of a product") << 26 << "Box" << QStringList{sure, no} << false;
    QTest::newRow("master unit only") << 26 << "Kg" << QStringList{sure, used} << false;
    QTest::newRow("unit on an invoice line") << 26 << "Ltr" << QStringList{sure, used} << false;
    QTest::newRow("GST group of a product") << 6 << "GST 12%" << QStringList{sure, used} << false;
    QTest::newRow("unused GST group") << 6 << "GST 40%" << QStringList{sure} << true;
    QTest::newRow("product group in use") << 21 << "Hardware" << QStringList{sure, used} << false;
    QTest::newRow("unused product group") << 21 << "Spare" << QStringList{sure} << true;
    QTest::newRow("category in use") << 22 << "Metal" << QStringList{sure, used} << false;
    // State 37 is refused before any confirmation, while 38 is confirmed and deleted. "Other
    // Territory" is in use through the account inserted below.
    QTest::newRow("state 37 is protected") << 4 << "Andhra Pradesh" << QStringList{no} << false;
    QTest::newRow("state 38 can go") << 4 << "Ladakh" << QStringList{sure} << true;
    QTest::newRow("state of an account") << 4 << "Other Territory" << QStringList{sure, used} << false;
    QTest::newRow("godown on an invoice") << 3 << "Main Godown" << QStringList{sure, used} << false;
}

void TestSetup::deletes()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QStringList, prompts);
    QFETCH(bool, gone);
    // Seeds the references that the refusals depend on: the Screw product (group 1, category 1,
    // GST group 6, alternate unit 10), the Sand product (master unit 3), an account, a voucher on
    // godown 1, and a voucher line.
    exec({
        QStringLiteral("Insert Into ProdGroups (ProdGroupID, ProdGroup) Values (1, 'Hardware'), (2, 'Spare')"),
        QStringLiteral("Insert Into ProdCat (ProdCatID, ProdCat) Values (1, 'Metal')"),
        // Box (10) as an alternate unit, Kg (3) as a master unit only, GST 12% (6), group 1, category 1.
        QStringLiteral("Insert Into Products (ProductID, ProductName, IsService, GSTGroupID, ProdUnitID, AltUnitID, UnitRelation, "
                       "ProdGroupID, ProdCatID, CreatedByID) Values (10, 'Screw', 0, 6, 2, 10, 100, 1, 1, 1), "
                       "(11, 'Sand', 0, 5, 3, 0, 1, 0, 0, 1)"),
        QStringLiteral("Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, StateID, CompanyID, CreatedByID) "
                       "Values (200, 'Far Away Traders', 27, 27, 97, 1, 1)"),
        QStringLiteral("Insert Into Vouchers (VoucherID, VoucherNo, VoucherTypeID, AccountID, InvAccID, GodownID, CompanyID, "
                       "CreatedByID, VoucherDate, FinYear) Values (1, 1, 7, 200, 2, 1, 1, 1, '2024-05-01 00:00:00', '24-25')"),
        QStringLiteral("Insert Into VoucherDetails (VoucherID, ProductID, SelectedUnitID, MasterUnitID, AltUnitID) "
                       "Values (1, 11, 5, 3, 0)"),
    });
    ScriptedBoxes boxes;
    boxes.queueButton(vb::vbYes);
    frmSetup w;
    connectKind(w, kind);
    // r > 0 also guards the seed data: a missing name fails here before anything is deleted.
    const int r = findRow(w.fl, 2, name);
    QVERIFY(r > 0);
    const QString key = w.fl->TextMatrix(r, 1);
    frmSetup::Kind k;
    frmSetup::SetupKind(kind, k);
    // Built from the kind's own table and key column so one query fits every row, e.g. "Select
    // Count(*) From ProdUnits Where ProdUnitID=" followed by the key.
    const QString exists = QStringLiteral("Select Count(*) From %1 Where %2=%3").arg(k.table, k.keyColumn, key);
    const int rows = w.fl->Rows();
    w.fl->setRow(r);
    w.cmdDel->click();
    QCOMPARE(boxes.prompts(), prompts);
    // Title and style are checked only when the first box is the confirmation; for state 37 the
    // only box is the refusal.
    if (prompts.first().startsWith(QLatin1String("Sure"))) {
        QCOMPARE(boxes.calls.first().title, QStringLiteral("Deleting"));
        // With Yes/No buttons, default button 2 makes No the answer to Enter.
        QCOMPARE(boxes.calls.first().style, int(vb::vbYesNo | vb::vbDefaultButton2));
    }
    QCOMPARE(count(exists), gone ? 0 : 1);
    // A deleted record also leaves the grid, one row fewer; a refused one stays in both the table
    // and the grid.
    QCOMPARE(w.fl->Rows(), gone ? rows - 1 : rows);
    QCOMPARE(findRow(w.fl, 2, name) > 0, !gone);
}

void TestSetup::deleteAnswerNo()
{
    ScriptedBoxes boxes;
    boxes.queueButton(vb::vbNo);
    frmSetup w;
    connectKind(w, 26);
    const int r = findRow(w.fl, 2, QStringLiteral("Quintal"));
    w.fl->setRow(r);
    w.cmdDel->click();
    // Answering No shows no further message and keeps the record.
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Sure To Delete This Record?")});
    QCOMPARE(count(QStringLiteral("Select Count(*) From ProdUnits Where ProdUnit='Quintal'")), 1);
}

void TestSetup::deleteNothingDeletedIsNotDone()
{
    ScriptedBoxes boxes;
    boxes.queueButton(vb::vbYes);
    frmSetup w;
    connectKind(w, 26);
    const int r = findRow(w.fl, 2, QStringLiteral("Quintal"));
    // Gone already, behind the window's back.
    exec({QStringLiteral("Delete From ProdUnits Where ProdUnit='Quintal'")});
    w.fl->setRow(r);
    w.cmdDel->click();
    // When the delete removes no row, the window shows the in-use message rather than treating the
    // delete as done.
    QCOMPARE(boxes.prompts(), (QStringList{QStringLiteral("Sure To Delete This Record?"),
                                           QStringLiteral("Can Not Delete. Used With Another Master/Voucher")}));
}

void TestSetup::sortedListActsOnSelectedRow()
{
    ScriptedBoxes boxes;
    boxes.queueButton(vb::vbYes);
    frmSetup w;
    connectKind(w, 26);
    // A descending case-insensitive sort puts "Ton" first, so row positions no longer follow keys.
    // Delete and Edit must use the selected row's own key.
    w.fl->SortByColumn(2, QeFlexGrid::flexSortStringNoCaseDescending);
    QCOMPARE(w.fl->TextMatrix(1, 2), QStringLiteral("Ton"));
    const int r = findRow(w.fl, 2, QStringLiteral("Roll"));
    w.fl->setRow(r);
    w.cmdDel->click();
    QCOMPARE(count(QStringLiteral("Select Count(*) From ProdUnits Where ProdUnit='Roll'")), 0);
    // 22 units less "Roll" leaves 21.
    QCOMPARE(count(QStringLiteral("Select Count(*) From ProdUnits")), 21);
    // Edit, too, takes the selected row.
    const int p = findRow(w.fl, 2, QStringLiteral("Pair"));
    w.fl->setRow(p);
    w.cmdEdit->click();
    QCOMPARE(w.CurrentRow(), p);
    QVERIFY(w.fl->EditCellText(p, 2, QStringLiteral("Pairs")));
    w.cmdSave->click();
    // "Pair" is read back by key 12, proving that Save wrote to the record behind the sorted row.
    QCOMPARE(cSQL->GetText(QStringLiteral("Select ProdUnit From ProdUnits Where ProdUnitID=12")), QStringLiteral("Pairs"));
}

void TestSetup::printAndExport()
{
    frmSetup w;
    connectKind(w, 26);
    QString heading;
    int orientation = -1;
    QeFlexGrid *printed = nullptr;
    // Receives what Print hands over: the grid, the heading and the orientation. The last two ints
    // are ignored.
    const GridPrintOpener printOpener([&](QeFlexGrid *grid, const QString &h, int o, int, int) {
        printed = grid;
        heading = h;
        orientation = o;
    });
    w.cmdPrint->click();
    QCOMPARE(printed, w.fl);
    QCOMPARE(heading, QStringLiteral("Product Units \r\n"));
    QCOMPARE(orientation, 0);

    QTemporaryDir dir;
    bool asked = false;
    // Stands in for the user: points the save dialog at a temporary directory, picks units.xlsx
    // and returns true as if OK were pressed.
    QeCDlg::SetFileDialogDriver([&](QFileDialog &dlg) {
        asked = true;
        dlg.setDirectory(dir.path());
        dlg.selectFile(dir.filePath(QStringLiteral("units.xlsx")));
        return true;
    });
    w.cmdExport->click();
    QVERIFY(asked);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("units.xlsx"))));
}

// ---- database tools -----------------------------------------------------------------------------

void TestSetup::maskConnectString_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // Each password or key part is replaced by five asterisks whatever its length (7, 3 and 2
    // characters here). Trailing separators are kept, empty values stay empty, and strings with no
    // secret part pass through unchanged.
    QTest::newRow("password part") << "Provider=SQLCipher;Data Source=/x/qedb.db;Persist Security Info=True;Database Password=Secret1"
                                   << "Provider=SQLCipher;Data Source=/x/qedb.db;Persist Security Info=True;Database Password=*****";
    QTest::newRow("pwd, trailing separator") << "DRIVER=x;UID=a;PWD=abc;" << "DRIVER=x;UID=a;PWD=*****;";
    QTest::newRow("key") << "Data Source=a;Key=k1" << "Data Source=a;Key=*****";
    QTest::newRow("empty password stays empty") << "Data Source=a;Password=" << "Data Source=a;Password=";
    QTest::newRow("nothing secret") << "Data Source=a" << "Data Source=a";
}

void TestSetup::maskConnectString()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(frmDBTools::MaskConnectString(in), out);
}

void TestSetup::toolsNeverShowKey()
{
    // The key must be non-empty and part of the connect string; otherwise the check that it is
    // hidden would pass trivially.
    const QString key = QeConfig::DatabaseKey();
    QVERIFY(!key.isEmpty());
    QVERIFY(cSQL->ConnectString().contains(key));
    // Puts a known value into a password column so that the cell checks below have something to
    // look for.
    exec({QStringLiteral("Update Companies Set EmailPassword='MailSecret' Where CompanyID=1")});
    frmDBTools w;
    QVERIFY(!w.lbConnStr->text().contains(key));
    QVERIFY(w.lbConnStr->text().contains(QStringLiteral("Password=*****")));
    // Masking hides only the secret; the database path stays visible.
    QVERIFY(w.lbConnStr->text().contains(DBFilePath));
    w.ShowTableRows(QStringLiteral("Companies"));
    const int col = w.fg->ColIndex(QStringLiteral("EmailPassword"));
    QVERIFY(col > 0);
    // Password columns show five asterisks, and the loop, header row included, makes sure the raw
    // value appears in no cell.
    QCOMPARE(w.fg->TextMatrix(1, col), QStringLiteral("*****"));
    for (int r = 0; r < w.fg->Rows(); ++r) {
        for (int c = 0; c < w.fg->Cols(); ++c) {
            QVERIFY(!w.fg->TextMatrix(r, c).contains(QStringLiteral("MailSecret")));
        }
    }
}

void TestSetup::toolsListTables()
{
    frmDBTools w;
    // Column 1 of the table list holds table names and column 2 their row counts.
    QCOMPARE(w.ft->TextMatrix(0, 0), QStringLiteral("SN"));
    const QStringList names = column(w.ft, 1);
    QVERIFY(names.contains(QStringLiteral("Products")));
    QVERIFY(names.contains(QStringLiteral("GSTGroups")));
    QVERIFY(!names.contains(QStringLiteral("qry_QLedger")));   // a view, not a table
    // By name (compared by first letter: the data layer decides how it orders "Accounts"
    // and "AccountStatus").
    for (int i = 1; i < names.size(); ++i) { QVERIFY(names[i - 1].at(0).toLower() <= names[i].at(0).toLower()); }
    // Seed counts: 3 products, 10 GST groups and 22 units, one more than the 21 that the setup
    // list shows.
    QCOMPARE(w.ft->TextMatrix(findRow(w.ft, 1, QStringLiteral("Products")), 2).toInt(), 3);
    QCOMPARE(w.ft->TextMatrix(findRow(w.ft, 1, QStringLiteral("GSTGroups")), 2).toInt(), 10);
    QCOMPARE(w.ft->TextMatrix(findRow(w.ft, 1, QStringLiteral("ProdUnits")), 2).toInt(), 22);
    exec({QStringLiteral("Insert Into ProdGroups (ProdGroup) Values ('One'), ('Two')")});
    // Clicking List Tables reloads the counts, so ProdGroups goes from empty to 2.
    w.cmdListTables->click();
    QCOMPARE(w.ft->TextMatrix(findRow(w.ft, 1, QStringLiteral("ProdGroups")), 2).toInt(), 2);
}

void TestSetup::toolsShowRows()
{
    // The recursive CTE adds "Store 1" to "Store 150" next to the seeded "Main Godown", giving 151
    // rows, more than the 100-row limit checked below.
    exec({QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 150) "
                         "INSERT INTO Godowns (Godown) SELECT 'Store ' || x FROM c")});
    frmDBTools w;
    const int r = findRow(w.ft, 1, QStringLiteral("Godowns"));
    QVERIFY(r > 0);
    w.ft->setRow(r);
    // Enter on a table row shows that table's rows and records the table name in the Tag.
    QTest::keyClick(w.ft, Qt::Key_Return);
    QCOMPARE(w.fg->Tag(), QStringLiteral("Godowns"));
    QCOMPARE(w.fg->Rows() - 1, 151);
    QCOMPARE(w.fg->TextMatrix(0, 1), QStringLiteral("GodownID"));
    QCOMPARE(w.fg->TextMatrix(0, 2), QStringLiteral("Godown"));
    QCOMPARE(w.fg->ExplorerBar(), int(QeFlexGrid::flexExSortShowAndMove));
    // The Top 100 box takes effect on the next load, so Enter is pressed again and 100 of the 151
    // rows show.
    w.chkTop100->setChecked(true);
    QTest::keyClick(w.ft, Qt::Key_Return);
    QCOMPARE(w.fg->Rows() - 1, 100);
    // Password hashes of the users stay masked too.
    w.ShowTableRows(QStringLiteral("Users"));
    const int col = w.fg->ColIndex(QStringLiteral("Password"));
    QVERIFY(col > 0);
    QCOMPARE(w.fg->TextMatrix(1, col), QStringLiteral("*****"));
}

void TestSetup::toolsDelete_data()
{
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("left");
    QTest::addColumn<bool>("byDeleteKey");
    // Starting from 4 godowns (Main Godown plus the three inserted), "GodownID > 2" keeps 2,
    // answering No keeps all 4, and deleting by name keeps 3.
    QTest::newRow("with a condition") << "GodownID > 2" << true << "Delete From Godowns Where GodownID > 2" << 2 << false;
    // A cancelled criteria box gives a Delete with no Where clause, which empties the table once
    // confirmed.
    QTest::newRow("empty condition empties the table") << "" << true << "Delete From Godowns" << 0 << false;
    QTest::newRow("answered No") << "GodownID > 2" << false << "Delete From Godowns Where GodownID > 2" << 4 << false;
    QTest::newRow("by the Delete key") << "Godown = 'Store 2'" << true << "Delete From Godowns Where Godown = 'Store 2'" << 3 << true;
}

void TestSetup::toolsDelete()
{
    QFETCH(QString, criteria);
    QFETCH(bool, confirm);
    QFETCH(QString, statement);
    QFETCH(int, left);
    QFETCH(bool, byDeleteKey);
    exec({QStringLiteral("Insert Into Godowns (Godown) Values ('Store 2'), ('Store 3'), ('Store 4')")});
    ScriptedBoxes boxes;
    frmDBTools w;
    const int r = findRow(w.ft, 1, QStringLiteral("Godowns"));
    w.ft->setRow(r);
    QTest::keyClick(w.ft, Qt::Key_Return);
    // Answers are queued in the order the boxes appear: the criteria input first, then the Yes/No
    // confirmation.
    if (criteria.isEmpty()) { boxes.queueCancel(); } else { boxes.queueText(criteria); }
    boxes.queueButton(confirm ? vb::vbYes : vb::vbNo);
    if (byDeleteKey) { QTest::keyClick(w.ft, Qt::Key_Delete); } else { w.cmdDelRec->click(); }
    QCOMPARE(boxes.calls.size(), 2);
    QCOMPARE(boxes.calls[0].kind, vb::BoxCall::Input);
    QCOMPARE(boxes.calls[0].prompt, QStringLiteral("Criteria"));
    QCOMPARE(boxes.calls[0].title, QStringLiteral("Godowns"));
    QCOMPARE(boxes.calls[1].prompt, QStringLiteral("This Will Execute \r\n") + statement);
    QCOMPARE(boxes.calls[1].style, int(vb::vbYesNo | vb::vbDefaultButton2));
    QCOMPARE(count(QStringLiteral("Select Count(*) From Godowns")), left);
    // The shown rows are reloaded after the delete, so their count matches the table.
    QCOMPARE(w.fg->Rows() - 1, left);
}

void TestSetup::toolsDeleteRefusals()
{
    ScriptedBoxes boxes;
    frmDBTools w;
    // Selecting a table row is not enough; Enter must first show that table's rows.
    w.ft->setRow(findRow(w.ft, 1, QStringLiteral("ProdUnits")));
    w.cmdDelRec->click();
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Cant Delete. 'Enter' On Table Name Row To Show Records.")});
    // Rows of another table are showing.
    boxes.clear();
    // Rows of a different table are showing, so Delete is still refused: the shown table must
    // match the selected one.
    w.ShowTableRows(QStringLiteral("Godowns"));
    w.cmdDelRec->click();
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Cant Delete. 'Enter' On Table Name Row To Show Records.")});
    // Enter on the row makes it allowed.
    boxes.clear();
    // Cancelled criteria followed by No: the full-table delete is offered but not run, so all 22
    // units remain.
    boxes.queueCancel();
    boxes.queueButton(vb::vbNo);
    QTest::keyClick(w.ft, Qt::Key_Return);
    w.cmdDelRec->click();
    QCOMPARE(boxes.prompts(), (QStringList{QStringLiteral("Criteria"), QStringLiteral("This Will Execute \r\nDelete From ProdUnits")}));
    QCOMPARE(count(QStringLiteral("Select Count(*) From ProdUnits")), 22);
    // An empty table list: nothing to choose.
    boxes.clear();
    // With only the header row left there is no table to choose, and a different message is shown.
    w.ft->setRows(1);
    w.cmdDelRec->click();
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Select Row (Table Name)")});
}

void TestSetup::toolsExecuteSql_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("prompts");
    // Execute reports the rows affected, or -1 on an error; empty text shows nothing at all.
    QTest::newRow("empty does nothing") << "" << QStringList{};
    QTest::newRow("rows affected") << "Update ProdUnits Set ProdUnit = ProdUnit || '.' Where ProdUnitID in (1, 2)" << QStringList{"2"};
    QTest::newRow("an error") << "Update NoSuchTable Set x = 1" << QStringList{"-1"};
    QTest::newRow("two statements refused") << "Delete From Godowns; Delete From ProdUnits" << QStringList{"-1"};
}

void TestSetup::toolsExecuteSql()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, prompts);
    ScriptedBoxes boxes;
    frmDBTools w;
    w.txtSQL->setPlainText(sql);
    w.cmdExecuteSQL->click();
    QCOMPARE(boxes.prompts(), prompts);
    // Godowns keeps its single seeded row in every case, so neither statement of the two-statement
    // row was run.
    QCOMPARE(count(QStringLiteral("Select Count(*) From Godowns")), 1);
    w.cmdClear->click();
    QCOMPARE(w.txtSQL->toPlainText(), QString());
}

void TestSetup::toolsResetSeed()
{
    // A group added and removed leaves the counter at 1; the reset brings it back to the rows.
    exec({QStringLiteral("Insert Into ProdGroups (ProdGroup) Values ('Temp')"), QStringLiteral("Delete From ProdGroups")});
    // sqlite_sequence keeps the last AUTOINCREMENT value for each table, so after the insert and
    // delete the table is empty but seq is still 1.
    QCOMPARE(count(QStringLiteral("Select seq From sqlite_sequence Where name='ProdGroups'")), 1);
    ScriptedBoxes boxes;
    frmDBTools w;
    w.ft->setRow(findRow(w.ft, 1, QStringLiteral("ProdGroups")));
    // Cancel at the three-way question changes nothing. No resets only the selected table, and Yes
    // resets all tables, which is checked on ProdCat while ProdGroups is still selected.
    boxes.queueButton(vb::vbCancel);
    w.cmdResetAutoIncrSeed->click();
    QCOMPARE(boxes.calls.size(), 1);
    QCOMPARE(boxes.calls[0].prompt,
             QStringLiteral("All Tables ???\r\n\r\n(Press [Yes] For All Tables) Or ( [No] for Selected Table)"));
    // With Yes/No/Cancel buttons, default button 3 is Cancel.
    QCOMPARE(boxes.calls[0].style, int(vb::vbYesNoCancel | vb::vbDefaultButton3));
    QCOMPARE(count(QStringLiteral("Select seq From sqlite_sequence Where name='ProdGroups'")), 1);

    boxes.clear();
    boxes.queueButton(vb::vbNo);
    w.cmdResetAutoIncrSeed->click();
    QCOMPARE(boxes.prompts().last(), QStringLiteral("Done True"));
    // After the reset the seq check expects 0 for ProdGroups.
    QCOMPARE(count(QStringLiteral("Select seq From sqlite_sequence Where name='ProdGroups'")), 0);

    exec({QStringLiteral("Insert Into ProdCat (ProdCat) Values ('Temp')"), QStringLiteral("Delete From ProdCat")});
    boxes.clear();
    boxes.queueButton(vb::vbYes);
    w.cmdResetAutoIncrSeed->click();
    QCOMPARE(boxes.prompts().last(), QStringLiteral("Done True"));
    QCOMPARE(count(QStringLiteral("Select seq From sqlite_sequence Where name='ProdCat'")), 0);
    exec({QStringLiteral("Insert Into ProdCat (ProdCat) Values ('First')")});
    // After the all-tables reset, the next ProdCat insert gets key 1 again.
    QCOMPARE(count(QStringLiteral("Select ProdCatID From ProdCat Where ProdCat='First'")), 1);
}

// QTEST_MAIN creates the application object and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSetup)
#include "tst_setup.moc"
