// Saving with a cell still being typed, in every window with an editable grid: the save key or a
// click on Save or Done takes the text in the cell as Enter would, a cell that refuses its text
// stops the save with its message and keeps its editor, and a close or cancel button drops the
// edit and acts. Every cell that holds a figure keeps its figure rule however it is saved.
#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "platform/MsgBox.h"
#include "platform/QeEntryHabits.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "shell/frmSetup.h"
#include "stock/frmAE_StkJornal.h"
#include "vouchers/frmAddEdit_AgainstRef.h"
#include "vouchers/frmAddEdit_MultiV.h"

#include "Deferred.h"
#include "TestSupport.h"
#include "TextBoxActs.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

QString text(const QString &sql) { return cSQL->GetText(sql); }

const QString kRefusal = QStringLiteral("This cell does not take that text.");

// One window made ready to save but for the cell the test types into.
struct Entry {
    std::unique_ptr<QWidget> window;
    QeFlexGrid *grid = nullptr;
    int row = 0, col = 0;
    QString typed;
    QAbstractButton *save = nullptr;
    QAbstractButton *close = nullptr;
    QString saved;                     // what `stored` gives once the save took the typed text
    std::function<QString()> stored;   // what the save wrote for the cell; empty when nothing
    std::function<bool()> closed;      // the close or cancel button has acted
};

// A journal of two lines, the party debited and cash credited.
Entry journal(const QString &credit = QStringLiteral("10"))
{
    auto *w = new frmAddEdit_MultiV;
    Entry e;
    e.window.reset(w);
    w->Connect_MultiV(1, -1, 1);
    w->txtDT->setDate(QDate(2024, 6, 15));
    w->ShowNextVoucherNo();
    using J = frmAddEdit_MultiV;
    const int party = 10, cash = 1;
    int row = 1;
    for (auto [side, account] : {std::pair{1, party}, std::pair{2, cash}}) {
        w->fg->EditCellText(row, J::colDrCr, QString::number(side));
        w->fg->setTextMatrix(row, J::colAccID, QString::number(account));
        w->fg->setTextMatrix(row, J::colAccountName, ThisApp::GetAccountName(account));
        w->fg->EditCellText(row, side == 1 ? J::colDebit : J::colCredit, side == 1 ? QStringLiteral("10") : credit);
        w->fg->EditCellText(row, J::colRemarks, QString());   // moves on to a new row
        ++row;
    }
    e.grid = w->fg;
    e.row = 1;
    e.col = J::colRemarks;
    e.typed = QStringLiteral("paid");
    e.save = w->cmdSave;
    e.close = w->cmdClose;
    e.saved = QStringLiteral("paid|");
    e.stored = [] {
        return text(QStringLiteral("Select ifnull(group_concat(Remarks, '|'), '') From "
                                   "(Select Remarks From TransDetails Where VoucherTypeID=1 Order By TransDetailID)"));
    };
    e.closed = [w] { return !w->isVisible(); };
    return e;
}

Entry stockJournal()
{
    auto *w = new frmAE_StkJornal;
    Entry e;
    e.window.reset(w);
    using S = frmAE_StkJornal;
    w->Connect_AddEditStkJournal(-1, 1);
    basQeGlobal::SelectComboByItemData(w->cboGodown, 1);
    const int cement = cSQL->GetValue_Long(QStringLiteral("Select ProductID From Products Where ProductName='Cement'"));
    w->fg1->setTextMatrix(1, S::colPID, QString::number(cement));
    w->fg1->setTextMatrix(1, S::colUID, QStringLiteral("14"));
    w->fg1->setTextMatrix(1, S::colProd, QStringLiteral("Cement"));
    w->fg1->setTextMatrix(1, S::colRate, QStringLiteral("350"));
    w->fg1->EditCellText(1, S::colQty, QStringLiteral("5"));
    e.grid = w->fg1;
    e.row = 1;
    e.col = S::colQty;
    e.typed = QStringLiteral("9");   // typed over the 5
    e.save = w->cmdSave;
    e.close = w->cmdClose;
    e.saved = QStringLiteral("9.0|3150.0");
    e.stored = [] {
        return text(QStringLiteral("Select ifnull(group_concat(Qty || '|' || Amount), '') From StkJornalDetails"));
    };
    e.closed = [w] { return !w->isVisible(); };
    return e;
}

Entry settlement()
{
    auto *w = new frmAddEdit_AgainstRef;
    Entry e;
    e.window.reset(w);
    using A = frmAddEdit_AgainstRef;
    // The bills, oldest first: SL/0002 with 200 to settle, SL/0001 with 500.
    w->Connect_VoucherRef(1, 2, 10, Currency(600), QString(), 1);
    w->fg->EditCellText(2, A::colAmtToAdj, QStringLiteral("400"));
    e.grid = w->fg;
    e.row = 1;
    e.col = A::colAmtToAdj;
    e.typed = QStringLiteral("200");   // makes up the 600
    e.save = w->cmdDone;
    e.close = w->cmdCancel;
    e.saved = QStringLiteral("1``2``7``200!~1``1``7``400");
    e.stored = [w] { return w->ActiveAGRefStr; };
    e.closed = [w] { return !w->isVisible() && w->IsSaveCancelled; };
    return e;
}

Entry setupList()
{
    auto *w = new frmSetup;
    Entry e;
    e.window.reset(w);
    frmSetup::Kind k;
    frmSetup::SetupKind(26, k);   // units
    w->Connect(k.table, k.keyColumn, k.sql, k.caption, k.deleteAfter, k.editAfter);
    w->cmdAdd->click();
    e.grid = w->fl;
    e.row = w->CurrentRow();
    e.col = 2;
    e.typed = QStringLiteral("Tin");
    e.save = w->cmdSave;
    e.close = w->cmdCancel;
    e.saved = QStringLiteral("Tin");
    e.stored = [] { return text(QStringLiteral("Select ifnull(group_concat(ProdUnit), '') From ProdUnits Where ProdUnit='Tin'")); };
    e.closed = [w] { return !w->IsAdding(); };
    return e;
}

// The GST groups list with a new group named "GST 7%" being added, or with the group named
// being edited; the cell is its CGST.
Entry gstGroups(const QString &group = QString())
{
    auto *w = new frmSetup;
    Entry e;
    e.window.reset(w);
    frmSetup::Kind k;
    frmSetup::SetupKind(6, k);
    w->Connect(k.table, k.keyColumn, k.sql, k.caption, k.deleteAfter, k.editAfter);
    if (group.isEmpty()) {
        w->cmdAdd->click();
        w->fl->EditCellText(w->CurrentRow(), 2, QStringLiteral("GST 7%"));
    } else {
        for (int r = 1; r < w->fl->Rows(); ++r) {
            if (w->fl->TextMatrix(r, 2) == group) { w->fl->setRow(r); }
        }
        w->cmdEdit->click();
    }
    e.grid = w->fl;
    e.row = w->CurrentRow();
    e.col = 3;
    e.save = w->cmdSave;
    e.close = w->cmdCancel;
    e.closed = [w] { return !w->IsAdding() && !w->IsEditing(); };
    return e;
}

Entry openEntry(const QString &name)
{
    if (name == QLatin1String("journal")) { return journal(); }
    if (name == QLatin1String("journal of 1,00,000.50")) { return journal(QStringLiteral("100000.50")); }
    if (name == QLatin1String("new GST group")) { return gstGroups(); }
    if (name == QLatin1String("GST 18%")) { return gstGroups(QStringLiteral("GST 18%")); }
    if (name == QLatin1String("stock journal")) { return stockJournal(); }
    if (name == QLatin1String("settlement")) { return settlement(); }
    return setupList();
}

} // namespace

class TestGridSaves : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openCellIsPartOfTheSave_data();
    void openCellIsPartOfTheSave();
    void figureCellsKeepTheirRule_data();
    void figureCellsKeepTheirRule();

private:
    std::unique_ptr<TestDatabase> m_db;
};

void TestGridSaves::initTestCase()
{
    isolateSettings();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
}

void TestGridSaves::init()
{
    m_db->reset();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    IsDevMode = false;
    ThisApp::ClearModalDrivers();
    const QString trans = QStringLiteral("INSERT INTO Trans (TransID, VoucherTypeID, VoucherID, VoucherNo, VoucherNoString, FinYear, "
                                         "VoucherDate, CreatedByID, CancelStatus, CompanyID) VALUES (%1, 7, %1, %1, '%2', '24-25', '%3', 1, 0, 1)");
    const QString line = QStringLiteral("INSERT INTO TransDetails (TransDetailID, TransID, AccountID, VoucherTypeID, DrCrID, "
                                        "DebitAmount, CreditAmount, AmtAdjusted) VALUES (%1, %1, 10, 7, 1, %2, 0, %3)");
    QVERIFY2(cSQL->Execute_TransactionQueries(
                 {QStringLiteral("INSERT INTO Accounts (AccountID, AccountGroupID, AccountName, BaseGroupID, CreatedByID) "
                                 "VALUES (10, 27, 'Ramesh Traders', 27, 1)"),
                  trans.arg(1).arg(QStringLiteral("SL/0001"), QStringLiteral("2024-04-10 00:00:00")),
                  line.arg(1).arg(500).arg(0),
                  trans.arg(2).arg(QStringLiteral("SL/0002"), QStringLiteral("2024-04-05 00:00:00")),
                  line.arg(2).arg(300).arg(100),
                  QStringLiteral("Insert Into Products (ProductName, ProductCode, IsService, GSTGroupID, ProdUnitID, AltUnitID, "
                                 "UnitRelation, PurRate, OpeningStock, CreatedByID) Values ('Cement', 'Cement', 0, 5, 14, 14, 1, 350, 10, 1)")}),
             qPrintable(cSQL->LastError()));
}

void TestGridSaves::cleanup()
{
    ThisApp::ClearModalDrivers();
    IsDevMode = false;
}

void TestGridSaves::openCellIsPartOfTheSave_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("act");       // how the user saves (or leaves) with the cell still open
    QTest::addColumn<bool>("refused");      // the cell refuses the typed text, as it would on Enter

    for (const char *window : {"journal", "stock journal", "settlement", "setup list"}) {
        const auto row = [&](const char *act, bool refused) {
            QTest::addRow("%s: %s%s", window, act, refused ? ", refused" : "") << QString::fromLatin1(window)
                                                                               << QString::fromLatin1(act) << refused;
        };
        row("alt key", false);
        row("click", false);
        row("alt key", true);
        row("click", true);
        row("close", true);
    }
}

void TestGridSaves::openCellIsPartOfTheSave()
{
    QFETCH(QString, window);
    QFETCH(QString, act);
    QFETCH(bool, refused);
    ScriptedBoxes boxes;
    Entry e = openEntry(window);
    QVERIFY(e.grid);
    QVERIFY(boxes.calls.isEmpty());
    if (refused) {
        QObject::connect(e.grid, &QeFlexGrid::ValidateEdit, e.grid, [](int, int, bool *cancel) {
            vb::MsgBox(kRefusal);
            *cancel = true;
        });
    }
    // A save that ends in the print window: the window is closed unseen.
    ThisApp::PushModalDriver([](QDialog *d) { d->reject(); });

    e.window->show();
    e.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(e.window.get()));
    e.grid->setFocus();
    e.grid->setRow(e.row);
    e.grid->setCol(e.col);
    typeText(e.typed);
    QVERIFY(e.grid->IsEditing());
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->text(), e.typed);

    QAbstractButton *button = act == QLatin1String("close") ? e.close : e.save;
    if (act == QLatin1String("click") || act == QLatin1String("close")) { clickThroughWindow(button); }
    else { pressMnemonic(button); }
    QVERIFY(deliverDeferred());

    if (act == QLatin1String("close")) {
        QVERIFY(e.closed());
        QCOMPARE(boxes.prompts(), QStringList());
        QVERIFY(!e.grid->IsEditing());
        QCOMPARE(e.stored(), QString());
    } else if (refused) {
        // Nothing written, the cell's own message once, and its editor still open with the text.
        QCOMPARE(e.stored(), QString());
        QCOMPARE(boxes.prompts(), QStringList{kRefusal});
        QVERIFY(e.grid->IsEditing());
        QCOMPARE(QApplication::focusWidget(), editor);
        QCOMPARE(editor->text(), e.typed);
        QVERIFY(!e.closed());
    } else {
        QCOMPARE(e.stored(), e.saved);
        QCOMPARE(boxes.prompts(), QStringList());
        QVERIFY(!e.grid->IsEditing());
    }
}

// A figure typed into a cell by the keys the desktop sends and saved by the save key or a click
// on Save: a key no figure takes is refused with a beep as it is typed, a text the rule does
// not take as a finished figure stops the save with a message naming what is wrong (nothing is
// written, the cell keeps its earlier figure), and a figure in the program's own grouping is
// stored as that figure.
void TestGridSaves::figureCellsKeepTheirRule_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("act");          // alt: the save's Alt+ key; click: a click on it
    QTest::addColumn<QString>("shown");        // the cell's editor once typed
    QTest::addColumn<int>("beeps");
    QTest::addColumn<QStringList>("said");     // what the one message holds; none: saved
    QTest::addColumn<QString>("query");        // what the books hold for the cell's row
    QTest::addColumn<QString>("stored");       // ... afterwards

    const int cgst = 3, sgst = 4;
    const QString added = QStringLiteral("Select ifnull((Select CGST || '|' || SGST From GSTGroups Where GSTGroup='GST 7%'), '')");
    const QString edited = QStringLiteral("Select CGST || '|' || SGST From GSTGroups Where GSTGroup='GST 18%'");
    const QString journal = QStringLiteral("Select ifnull(group_concat(DebitAmount || '|' || CreditAmount, ' '), '') From "
                                           "(Select DebitAmount, CreditAmount From TransDetails Where VoucherTypeID=1 "
                                           "Order By TransDetailID)");
    const QString stock = QStringLiteral("Select ifnull(group_concat(Qty || '|' || Amount), '') From StkJornalDetails");
    const QStringList none;

    QTest::newRow("GST group CGST 3.5abc, Alt+S") << "new GST group" << cgst << "3.5abc" << "alt" << "3.5" << 3 << none
                                                  << added << "3.5|0.0";
    QTest::newRow("GST group SGST 3,5, click") << "new GST group" << sgst << "3,5" << "click" << "3,5" << 0
                                               << QStringList{"SGST", "\"3,5\""} << added << "";
    QTest::newRow("GST group CGST 125, Alt+S") << "new GST group" << cgst << "125" << "alt" << "125" << 0
                                               << QStringList{"CGST", "100"} << added << "";
    QTest::newRow("GST group CGST -2.12345, click") << "new GST group" << cgst << "-2.12345" << "click" << "2.1234" << 2
                                                    << none << added << "2.1234|0.0";
    QTest::newRow("GST 18% SGST 3,5, click") << "GST 18%" << sgst << "3,5" << "click" << "3,5" << 0
                                             << QStringList{"SGST", "\"3,5\""} << edited << "9.0|9.0";
    QTest::newRow("GST 18% SGST 100, Alt+S") << "GST 18%" << sgst << "100" << "alt" << "100" << 0 << none << edited
                                             << "9.0|100.0";
    QTest::newRow("journal Debit 1,00,000.50, Alt+S") << "journal of 1,00,000.50" << int(frmAddEdit_MultiV::colDebit)
                                                      << "1,00,000.50" << "alt" << "1,00,000.50" << 0 << none << journal
                                                      << "100000.5|0.0 0.0|100000.5";
    QTest::newRow("journal Debit 1,00, click") << "journal of 1,00,000.50" << int(frmAddEdit_MultiV::colDebit) << "1,00"
                                               << "click" << "1,00" << 0 << QStringList{"Debit", "\"1,00\""} << journal << "";
    QTest::newRow("stock journal Qty 1,00,000.50, click") << "stock journal" << int(frmAE_StkJornal::colQty) << "1,00,000.50"
                                                          << "click" << "1,00,000.50" << 0 << none << stock
                                                          << "100000.5|35000175.0";
}

void TestGridSaves::figureCellsKeepTheirRule()
{
    QFETCH(QString, window);
    QFETCH(int, col);
    QFETCH(QString, typed);
    QFETCH(QString, act);
    QFETCH(QString, shown);
    QFETCH(int, beeps);
    QFETCH(QStringList, said);
    QFETCH(QString, query);
    QFETCH(QString, stored);
    ScriptedBoxes boxes;
    Entry e = openEntry(window);
    QVERIFY(e.grid);
    QVERIFY(boxes.calls.isEmpty());
    ThisApp::PushModalDriver([](QDialog *d) { d->reject(); });
    const QString earlier = e.grid->TextMatrix(e.row, col);

    e.window->show();
    e.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(e.window.get()));
    e.grid->setFocus();
    e.grid->setRow(e.row);
    e.grid->setCol(col);
    const int beepsBefore = QeEntryHabits::BeepCount();
    // Each key to whatever has the focus then: the first one opens the cell's editor.
    for (const QChar c : typed) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        desktopKeys(focus, QString(c));
    }
    QVERIFY(e.grid->IsEditing());
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->text(), shown);
    QCOMPARE(QeEntryHabits::BeepCount() - beepsBefore, beeps);

    if (act == QLatin1String("click")) { clickThroughWindow(e.save); }
    else { pressMnemonic(e.save); }
    QVERIFY(deliverDeferred());

    QCOMPARE(text(query), stored);
    QVERIFY(!e.grid->IsEditing());
    if (said.isEmpty()) {
        QCOMPARE(boxes.prompts(), QStringList());
        return;
    }
    // Refused: nothing written, one message, and the cell holds its earlier figure.
    QCOMPARE(boxes.prompts().size(), 1);
    for (const QString &part : said) {
        QVERIFY2(boxes.prompts().first().contains(part), qPrintable(boxes.prompts().first()));
    }
    QCOMPARE(e.grid->TextMatrix(e.row, col), earlier);
    QVERIFY(!e.closed());
}

QTEST_MAIN(TestGridSaves)
#include "tst_gridsaves.moc"
