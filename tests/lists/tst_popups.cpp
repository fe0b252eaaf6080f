// The pick list and the product-line pop-up.
#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "lists/frmPopup_New.h"
#include "lists/frmPopup_SelProd.h"
#include "platform/grid/QeFlexGrid.h"

#include "TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Kind 0 over the test accounts only, so the shipped ledgers stay out of the way.
const char *kTestAccounts = "Select AccountID,AccountName From Accounts Where AccountID >= 200 Order By AccountName";

// Reads the search-column text of each grid row from row 1 to the last, leaving row 0 out. With
// six accounts shown it returns six names in grid order. The filter and kinds tests compare this
// list exactly, order included.
QStringList shownNames(const frmPopup_New &w)
{
    QStringList out;
    for (int r = 1; r < w.fg->Rows(); ++r) { out << w.fg->TextMatrix(r, w.SearchColIndex()); }
    return out;
}

} // namespace

// Each slot runs against its own database built in init. Each `_data` slot supplies rows that
// QtTest feeds one at a time to the slot of the same name, so every data row also starts with a
// fresh database.
class TestPopups : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void filter_data();
    void filter();
    void kinds_data();
    void kinds();
    void pick_data();
    void pick();
    void pickKeepsCallerValuesWithoutAPick();
    void takingFromSearchBoxKeepsHighlightedRow();
    void rowWithoutIdCannotBeTaken();
    void emptyListOnlyCancels();
    void brokenQueryStillCancels();

    void conversions_data();
    void conversions();
    void unitsOffered_data();
    void unitsOffered();
    void checks_data();
    void checks();
    void unitsChangedUnderneath();
    void productRowGone();
    void descriptionComesBackUnescaped_data();
    void descriptionComesBackUnescaped();
    void existingLine();
    void newLineAndLockedProduct();
    void leavingProductBoxReloadsUnits();
    void searchKeysPickProduct_data();
    void searchKeysPickProduct();
    void quantityKeyFilter();
    void productFormWithoutSaveChangesNothing();

private:
    // Runs the statements through Execute_TransactionQueries and fails the running test with the
    // server's last error. QVERIFY2 returns only from this helper, so the calling test carries on
    // after a failure.
    void exec(const QStringList &sql) { QVERIFY2(cSQL->Execute_TransactionQueries(sql), qPrintable(cSQL->LastError())); }
    void addAccount(int id, const QString &name, int group = 27, int disabled = 0);
    int addProduct(const QString &name, const QString &code, int master, int alt, const QString &reln,
                   const QString &desc = QString(), int service = 0, int disabled = 0);
    // Owned here, created anew in init and released in cleanup, so no rows survive from one test
    // or data row to the next.
    std::unique_ptr<TestDatabase> m_db;
};

void TestPopups::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    // Drops any modal drivers left behind, so a driver queued by an earlier test cannot act on
    // this test's dialogs.
    ThisApp::ClearModalDrivers();
}

void TestPopups::cleanup()
{
    // Every driver pushed during a test must have been used by a dialog that actually opened; a
    // leftover count means an expected dialog never showed. If this check fails, QCOMPARE leaves
    // cleanup at once, and the next init clears the drivers and replaces the database.
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    ThisApp::ClearModalDrivers();
    m_db.reset();
}

void TestPopups::addAccount(int id, const QString &name, int group, int disabled)
{
    QString n = name;
    // Doubles each apostrophe so names such as "D'Souza Traders" fit inside the quoted SQL literal
    // and are stored with a single apostrophe.
    n.replace(QLatin1Char('\''), QLatin1String("''"));
    // The group goes into both AccountGroupID and BaseGroupID, since %3 is used twice. The tests
    // pass -1 for a disabled account and 0 otherwise.
    exec({QStringLiteral("Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, IsDisabled, CompanyID, CreatedByID) "
                         "Values (%1, '%2', %3, %3, %4, 1, 1)").arg(id).arg(n).arg(group).arg(disabled)});
}

int TestPopups::addProduct(const QString &name, const QString &code, int master, int alt, const QString &reln,
                           const QString &desc, int service, int disabled)
{
    QString d = desc;
    // Only the description is escaped. Name and code go in as given, so callers use names without
    // apostrophes. The relation is placed unquoted, so it must be numeric text such as "12" or
    // "0.001".
    d.replace(QLatin1Char('\''), QLatin1String("''"));
    const bool ok = cSQL->Execute_TransactionQueries({QStringLiteral(
        "Insert Into Products (ProductName, ProductCode, Description, IsService, IsDisabled, GSTGroupID, ProdUnitID, AltUnitID, "
        "UnitRelation, CreatedByID) Values ('%1', '%2', '%3', %4, %5, 5, %6, %7, %8, 1)")
        .arg(name, code, d).arg(service).arg(disabled).arg(master).arg(alt).arg(reln)});
    // -1 tells the caller the insert failed; the tests check that the id is above 0.
    if (!ok) { return -1; }
    // The id is looked up by name, so product names must be unique within one test.
    return cSQL->GetValue_Long(QStringLiteral("Select ProductID From Products Where ProductName='%1'").arg(name));
}

// ---- pick list ---------------------------------------------------------------------------------

void TestPopups::filter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    // The six names in the order the kind-0 query shows them; every expected list below keeps this
    // order.
    const QStringList all = {QStringLiteral("50% Discount Mart"), QStringLiteral("Alpha"), QStringLiteral("alpha beta"),
                             QStringLiteral("D'Souza Traders"), QStringLiteral("Gamma  Two"), QStringLiteral("O'Brien's Stores")};
    QTest::newRow("empty shows all") << QString() << all;
    // Blanks alone count as empty, yet the "leading blanks kept" row shows that blanks before
    // other text are part of the match.
    QTest::newRow("blanks only show all") << QStringLiteral("   ") << all;
    QTest::newRow("ignores case") << QStringLiteral("ALPHA") << QStringList{QStringLiteral("Alpha"), QStringLiteral("alpha beta")};
    QTest::newRow("apostrophe in a name") << QStringLiteral("d'souza") << QStringList{QStringLiteral("D'Souza Traders")};
    QTest::newRow("lone apostrophe") << QStringLiteral("'")
                                     << QStringList{QStringLiteral("D'Souza Traders"), QStringLiteral("O'Brien's Stores")};
    QTest::newRow("apostrophe at the end") << QStringLiteral("brien'") << QStringList{QStringLiteral("O'Brien's Stores")};
    // A quote followed by SQL text matches no name. filter() also checks that the account count
    // stays the same, so the typed text only narrows the list.
    QTest::newRow("quote then SQL") << QStringLiteral("' or 1=1 --") << QStringList{};
    QTest::newRow("percent is literal") << QStringLiteral("%") << QStringList{QStringLiteral("50% Discount Mart")};
    // "%Disc" fails because the name holds "% Disc" with a blank. "% d" below matches it, since
    // case is ignored.
    QTest::newRow("percent not a wildcard") << QStringLiteral("%Disc") << QStringList{};
    QTest::newRow("percent with blank") << QStringLiteral("% d") << QStringList{QStringLiteral("50% Discount Mart")};
    // The underscore and the star are plain characters, so "Alph_" and "a*" find nothing.
    QTest::newRow("underscore not a wildcard") << QStringLiteral("Alph_") << QStringList{};
    QTest::newRow("star not a wildcard") << QStringLiteral("a*") << QStringList{};
    QTest::newRow("leading blanks kept") << QStringLiteral("  Two") << QStringList{QStringLiteral("Gamma  Two")};
    // "a b" matches "alpha beta" only. "Gamma  Two" holds two blanks, so a single blank does not
    // match it, while "  Two" above matches with both blanks.
    QTest::newRow("single blank inside") << QStringLiteral("a b") << QStringList{QStringLiteral("alpha beta")};
    QTest::newRow("no match") << QStringLiteral("zzz") << QStringList{};
}

void TestPopups::filter()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    addAccount(200, QStringLiteral("D'Souza Traders"));
    addAccount(201, QStringLiteral("O'Brien's Stores"));
    addAccount(202, QStringLiteral("50% Discount Mart"));
    addAccount(203, QStringLiteral("Alpha"));
    addAccount(204, QStringLiteral("alpha beta"));
    addAccount(205, QStringLiteral("Gamma  Two"));
    // Taken before the pop-up opens and compared at the end, after the typed text has been run
    // through the filter.
    const int accountsBefore = cSQL->GetValue_Long(QStringLiteral("Select Count(*) From Accounts"));

    frmPopup_New w;
    // Kind 0 with the caller's own query, id field and search field.
    w.Connect_PopupNew(0, 0, QString(), QString(), QString::fromLatin1(kTestAccounts), QStringLiteral("AccountID"),
                       QStringLiteral("AccountName"));
    // All six seeded accounts are shown before anything is typed.
    QCOMPARE(w.ShownRows(), 6);
    w.txtName->setText(typed);
    QCOMPARE(shownNames(w), expected);
    if (!expected.isEmpty()) {
        // Whenever any row matches, the current cell is put on the first row and column 2.
        QCOMPARE(w.fg->Row(), 1);
        QCOMPARE(w.fg->Col(), 2);
    }
    // Back to everything when the box is emptied again.
    w.txtName->clear();
    QCOMPARE(w.ShownRows(), 6);
    QCOMPARE(cSQL->GetValue_Long(QStringLiteral("Select Count(*) From Accounts")), accountsBefore);
}

void TestPopups::kinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("expected");    // search-field texts, in order
    QTest::addColumn<QString>("searchField");
    // Kinds 5, 6 and 17 have no ordering of their own: compared without order.
    QTest::newRow("5 parties, disabled too") << 5
        << QStringList{QStringLiteral("Zed Buyer"), QStringLiteral("Able Seller"), QStringLiteral("Closed Party")}
        << QStringLiteral("AccountName");
    QTest::newRow("6 same as 5") << 6
        << QStringList{QStringLiteral("Zed Buyer"), QStringLiteral("Able Seller"), QStringLiteral("Closed Party")}
        << QStringLiteral("AccountName");
    QTest::newRow("17 transporters") << 17 << QStringList{QStringLiteral("Fast Cargo")} << QStringLiteral("AccountName");
    // The Freight, Insurance and Packing products are not added by kinds(), so they come from the
    // test database. Kind 103 lists by name and leaves out the disabled "Old Part", while 119
    // lists codes with O-1 included.
    QTest::newRow("103 goods by name") << 103
        << QStringList{QStringLiteral("Bolt"), QStringLiteral("Freight Charges"), QStringLiteral("Insurance Charges"),
                       QStringLiteral("Nut"), QStringLiteral("Packing & Forwarding Charges")}
        << QStringLiteral("ProductName");
    QTest::newRow("7 by code") << 7
        << QStringList{QStringLiteral("B-1"), QStringLiteral("FRT"), QStringLiteral("INS"), QStringLiteral("N-1"), QStringLiteral("PKG")}
        << QStringLiteral("ProductCode");
    QTest::newRow("119 disabled too") << 119
        << QStringList{QStringLiteral("B-1"), QStringLiteral("FRT"), QStringLiteral("INS"), QStringLiteral("N-1"),
                       QStringLiteral("O-1"), QStringLiteral("PKG")}
        << QStringLiteral("ProductCode");
    // A kind with no list gives no rows and no search field.
    QTest::newRow("unknown kind is empty") << 77 << QStringList{} << QString();
}

void TestPopups::kinds()
{
    QFETCH(int, kind);
    QFETCH(QStringList, expected);
    QFETCH(QString, searchField);
    addAccount(200, QStringLiteral("Zed Buyer"), 27);
    addAccount(201, QStringLiteral("Able Seller"), 26);
    addAccount(202, QStringLiteral("Closed Party"), 27, -1);
    addAccount(203, QStringLiteral("Fast Cargo"), 29);
    // These products use unit 2 for both master and alternate, with relation 1. The last call
    // marks "Old Part" disabled with -1.
    QVERIFY(addProduct(QStringLiteral("Nut"), QStringLiteral("N-1"), 2, 2, QStringLiteral("1")) > 0);
    QVERIFY(addProduct(QStringLiteral("Bolt"), QStringLiteral("B-1"), 2, 2, QStringLiteral("1")) > 0);
    QVERIFY(addProduct(QStringLiteral("Old Part"), QStringLiteral("O-1"), 2, 2, QStringLiteral("1"), QString(), 0, -1) > 0);

    frmPopup_New w;
    // The id and name handed in are the caller's current choice. Passing 203 "Fast Cargo" shows
    // that this choice does not pre-fill the search box.
    w.Connect_PopupNew(kind, 203, QStringLiteral("Fast Cargo"));
    QCOMPARE(w.ListSearchFld(), searchField);
    QCOMPARE(w.txtName->text(), QString());      // the caller's choice is not shown
    QStringList shown = shownNames(w);
    // Only kinds 5 and 6 are sorted before comparing. Kind 17 expects a single row, and the
    // product kinds must come back in query order.
    if (kind == 5 || kind == 6) {
        shown.sort();
        expected.sort();
    }
    QCOMPARE(shown, expected);
    if (!expected.isEmpty()) {
        // Column 1 holds the id; the check runs only when there are rows.
        QVERIFY(w.fg->ColHidden(1));             // the id column, outside developer mode
        QCOMPARE(w.fg->ColKey(w.SearchColIndex()), searchField);
    }
}

void TestPopups::pick_data()
{
    // Keys sent to the pick list, then what PickFromPopup hands back.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("keys");        // after typing: Qt keys sent to the focused control
    // picked is PickFromPopup's return value. id and name are what selId and selName hold
    // afterwards. They start as 7 and "Before", so a cancel must leave those values.
    QTest::addColumn<bool>("picked");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::newRow("enter in the search box") << QStringLiteral("souza") << QList<int>{Qt::Key_Return} << true << 200
                                             << QStringLiteral("D'Souza Traders");
    QTest::newRow("esc after typing") << QStringLiteral("souza") << QList<int>{Qt::Key_Escape} << false << 7
                                      << QStringLiteral("Before");
    // Typing "a" leaves "50% Discount Mart", "Alpha" and "D'Souza Traders". The first Down moves
    // focus into the grid on row 1 and the second moves to row 2, so Enter takes "Alpha", 203. The
    // next row, with one Down, takes row 1.
    QTest::newRow("down then enter in the grid") << QStringLiteral("a") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}
                                                 << true << 203 << QStringLiteral("Alpha");
    QTest::newRow("down keeps the row") << QStringLiteral("a") << QList<int>{Qt::Key_Down, Qt::Key_Return} << true << 202
                                        << QStringLiteral("50% Discount Mart");
    // Typing "s" leaves three names. In the grid "T" is sent back to the search box, making "sT",
    // which only "O'Brien's Stores" contains, so Enter takes 201.
    QTest::newRow("letter in the grid goes to the search box")
        << QStringLiteral("s") << QList<int>{Qt::Key_Down, Qt::Key_T, Qt::Key_Return} << true << 201 << QStringLiteral("O'Brien's Stores");
    QTest::newRow("esc from the grid") << QString() << QList<int>{Qt::Key_Down, Qt::Key_Escape} << false << 7
                                       << QStringLiteral("Before");
    // Enter on an empty list does nothing and leaves the window open, so the Escape that follows
    // is what closes it.
    QTest::newRow("enter with nothing shown") << QStringLiteral("zzz") << QList<int>{Qt::Key_Return, Qt::Key_Escape} << false
                                              << 7 << QStringLiteral("Before");
}

void TestPopups::pick()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, keys);
    QFETCH(bool, picked);
    QFETCH(int, id);
    QFETCH(QString, name);
    addAccount(200, QStringLiteral("D'Souza Traders"));
    addAccount(201, QStringLiteral("O'Brien's Stores"));
    addAccount(202, QStringLiteral("50% Discount Mart"));
    addAccount(203, QStringLiteral("Alpha"));

    QString searchAfter;
    // The driver runs while PickFromPopup shows the dialog modally and plays the user's part
    // inside it.
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *w = qobject_cast<frmPopup_New *>(d);
        QVERIFY(w);
        // Waits until the window is active and the search box has focus before typing, since key
        // clicks go to the focused widget.
        QTRY_VERIFY(w->isActiveWindow());
        QTRY_VERIFY(w->txtName->hasFocus());
        QCOMPARE(w->txtName->text(), QString());
        QTest::keyClicks(w->txtName, typed);
        for (int k : keys) {
            // Stops once a key has closed the dialog; later keys would otherwise reach whatever
            // widget holds focus after it.
            if (!w->isVisible()) { break; }
            // Each key goes to whichever widget holds focus at that moment, so Down can move focus
            // from the search box into the grid and later keys follow it there.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(k));
            // After a letter key, the search text is recorded and focus must be back in the search
            // box.
            if (k >= Qt::Key_A && k <= Qt::Key_Z) {
                searchAfter = w->txtName->text();
                QCOMPARE(QApplication::focusWidget(), w->txtName);
            }
        }
        // Closes the dialog itself if the keys did not, so the modal call can return.
        if (w->isVisible()) { w->reject(); }
    });
    int selId = 7;
    QString selName = QStringLiteral("Before");
    const bool result = ThisApp::PickFromPopup(0, selId, selName, QString(), QString::fromLatin1(kTestAccounts),
                                               QStringLiteral("AccountID"), QStringLiteral("AccountName"));
    QCOMPARE(result, picked);
    QCOMPARE(selId, id);
    QCOMPARE(selName, name);
    // Only this row's recorded text is checked. "sT" shows that the letter typed in the grid was
    // appended to the earlier "s".
    if (QTest::currentDataTag() == QByteArray("letter in the grid goes to the search box")) {
        QCOMPARE(searchAfter, QStringLiteral("sT"));
    }
}

void TestPopups::pickKeepsCallerValuesWithoutAPick()
{
    // No driver: the test runner closes the window at once; that is no pick.
    int selId = 42;
    QString selName = QStringLiteral("Kept");
    // Kind 105 with no query of its own; without a driver the call must return false.
    QVERIFY(!ThisApp::PickFromPopup(105, selId, selName));
    QCOMPARE(selId, 42);
    QCOMPARE(selName, QStringLiteral("Kept"));
}

void TestPopups::takingFromSearchBoxKeepsHighlightedRow()
{
    // "Big Ram" sorts before "Ram", so typing "ram" shows it on row 1 and "Ram" on row 2.
    addAccount(200, QStringLiteral("Big Ram"));
    addAccount(201, QStringLiteral("Ram"));
    QString boxAfter;
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *w = qobject_cast<frmPopup_New *>(d);
        QVERIFY(w);
        QTest::keyClicks(w->txtName, QStringLiteral("ram"));
        QCOMPARE(w->ShownRows(), 2);
        w->fg->setRow(2);                          // the user clicks "Ram", then the search box
        // Enter in the search box takes the row highlighted in the grid, row 2, rather than the
        // first row of the filter.
        QTest::keyClick(w->txtName, Qt::Key_Return);
        boxAfter = w->txtName->text();
        if (w->isVisible()) { w->reject(); }
    });
    int selId = -1;
    QString selName;
    // No id field is given, only the search field.
    QVERIFY(ThisApp::PickFromPopup(0, selId, selName, QString(), QString::fromLatin1(kTestAccounts), QString(),
                                   QStringLiteral("AccountName")));
    QCOMPARE(selId, 201);
    QCOMPARE(selName, QStringLiteral("Ram"));
    QCOMPARE(boxAfter, QStringLiteral("Ram"));    // the list was filtered by the name, Big Ram first
}

void TestPopups::rowWithoutIdCannotBeTaken()
{
    bool stayedOpen = false;
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *w = qobject_cast<frmPopup_New *>(d);
        QVERIFY(w);
        QCOMPARE(w->ShownRows(), 2);
        // The query puts a row with ID 0 and text "(None)" first; a count of 2 expects one godown
        // in the test database.
        QCOMPARE(w->fg->TextMatrix(1, 2), QStringLiteral("(None)"));
        // Enter on that row leaves the dialog open and pSelID at 0, so a zero id cannot be taken.
        QTest::keyClick(w->txtName, Qt::Key_Return);
        stayedOpen = w->isVisible();
        QCOMPARE(w->pSelID, 0);
        // Escape is what closes the dialog. The call then returns false with the caller's 9 and
        // "Nine" untouched.
        QTest::keyClick(w->txtName, Qt::Key_Escape);
    });
    int selId = 9;
    QString selName = QStringLiteral("Nine");
    QVERIFY(!ThisApp::PickFromPopup(0, selId, selName, QString(),
                                    QStringLiteral("Select 0 as ID, '(None)' as Nm Union All Select GodownID, Godown From Godowns"),
                                    QString(), QStringLiteral("Nm")));
    QVERIFY(stayedOpen);
    QCOMPARE(selId, 9);
    QCOMPARE(selName, QStringLiteral("Nine"));
}

void TestPopups::emptyListOnlyCancels()
{
    bool open = false;
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *w = qobject_cast<frmPopup_New *>(d);
        QVERIFY(w);
        // The kind-0 query finds no accounts from 200 up, since this test adds none.
        QCOMPARE(w->ShownRows(), 0);
        // Enter in both the search box and the grid must leave the window open on an empty list.
        QTest::keyClick(w->txtName, Qt::Key_Return);
        QTest::keyClick(w->fg, Qt::Key_Return);
        open = w->isVisible();
        QTest::keyClick(w->fg, Qt::Key_Escape);
        // Escape from the grid marks the dialog as cancelled.
        QVERIFY(w->pCancelled);
    });
    int selId = 3;
    QString selName = QStringLiteral("x");
    QVERIFY(!ThisApp::PickFromPopup(0, selId, selName, QString(), QString::fromLatin1(kTestAccounts), QString(),
                                    QStringLiteral("AccountName")));
    QVERIFY(open);
    QCOMPARE(selId, 3);
}

void TestPopups::brokenQueryStillCancels()
{
    ThisApp::PushModalDriver([](QDialog *d) {
        auto *w = qobject_cast<frmPopup_New *>(d);
        QVERIFY(w);
        // A query that fails to run gives an empty list rather than an error, and typing into the
        // filter still works on it.
        QCOMPARE(w->ShownRows(), 0);
        QTest::keyClicks(w->txtName, QStringLiteral("abc"));
        QTest::keyClick(w->txtName, Qt::Key_Escape);
    });
    int selId = 3;
    QString selName;
    QVERIFY(!ThisApp::PickFromPopup(0, selId, selName, QString(), QStringLiteral("Select Nothing From Nowhere"), QString(),
                                    QStringLiteral("x")));
    QCOMPARE(selId, 3);
}

// ---- product-line pop-up ------------------------------------------------------------------------

void TestPopups::conversions_data()
{
    QTest::addColumn<int>("master");
    QTest::addColumn<int>("alt");
    QTest::addColumn<QString>("reln");
    QTest::addColumn<int>("selUnit");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("qtyMaster");
    QTest::addColumn<QString>("qtyAlt");
    QTest::addColumn<int>("altOut");
    QTest::addColumn<QString>("relnOut");
    // Units: 3 Kg, 4 Gm, 10 Box, 2 Pcs, 13 Dozen.
    QTest::newRow("in the alternate unit") << 2 << 10 << "12" << 10 << "5" << "60" << "5" << 10 << "12";
    QTest::newRow("in the master unit") << 2 << 10 << "12" << 2 << "30" << "30" << "2.5" << 10 << "12";
    // 10 ÷ 3 = 3.333… and 2 ÷ 3 = 0.666… give 3.33 and 0.67, so the alternate quantity is rounded
    // to two decimals.
    QTest::newRow("master, cut to two decimals") << 2 << 10 << "3" << 2 << "10" << "10" << "3.33" << 10 << "3";
    QTest::newRow("master, two thirds") << 2 << 10 << "3" << 2 << "2" << "2" << "0.67" << 10 << "3";
    // 1 ÷ 8 = 0.125 gives 0.12, 3 ÷ 8 = 0.375 gives 0.38, and 0.05 ÷ 2 = 0.025 gives 0.02: an
    // exact half goes to the even last digit.
    QTest::newRow("half to even, down") << 2 << 13 << "8" << 2 << "1" << "1" << "0.12" << 13 << "8";
    QTest::newRow("half to even, up") << 2 << 13 << "8" << 2 << "3" << "3" << "0.38" << 13 << "8";
    QTest::newRow("half to even, small") << 2 << 13 << "2" << 2 << "0.05" << "0.05" << "0.02" << 13 << "2";
    // 1.2345 × 2.5 = 3.08625 is kept as 3.0862. The master quantity keeps four decimals, with the
    // half again going to the even digit.
    QTest::newRow("four decimals times relation") << 2 << 10 << "2.5" << 10 << "1.2345" << "3.0862" << "1.2345" << 10 << "2.5";
    // Entered in Gm, 2500 × 0.001 = 2.5 Kg.
    QTest::newRow("fractional relation") << 3 << 4 << "0.001" << 4 << "2500" << "2.5" << "2500" << 4 << "0.001";
    QTest::newRow("same units, relation 1") << 2 << 2 << "1" << 2 << "7.5" << "7.5" << "7.5" << 2 << "1";
    // A relation of 0 is treated as 1, both for the quantities and for popup_Reln.
    QTest::newRow("relation 0 counts as 1") << 2 << 10 << "0" << 2 << "7" << "7" << "7" << 10 << "1";
    QTest::newRow("relation 0, alternate unit") << 2 << 10 << "0" << 10 << "7" << "7" << "7" << 10 << "1";
    // With alternate unit 0, the alternate becomes the master unit, 3, and the relation is 1 on
    // output.
    QTest::newRow("no alternate unit") << 3 << 0 << "1" << 3 << "4" << "4" << "4" << 3 << "1";
}

void TestPopups::conversions()
{
    QFETCH(int, master);
    QFETCH(int, alt);
    QFETCH(QString, reln);
    QFETCH(int, selUnit);
    QFETCH(QString, qty);
    QFETCH(QString, qtyMaster);
    QFETCH(QString, qtyAlt);
    QFETCH(int, altOut);
    QFETCH(QString, relnOut);
    const int id = addProduct(QStringLiteral("Widget"), QStringLiteral("W-1"), master, alt, reln);
    QVERIFY(id > 0);
    ScriptedBoxes boxes;
    frmPopup_SelProd pop;
    // Mode 1 with an existing product id, quantity and unit; the unit box must start on selUnit.
    pop.Connect_SelProd(7, 1, id, Currency::fromText(qty), selUnit, QStringLiteral("line"));
    QCOMPARE(basQeGlobal::GetComboItemData(pop.cboUnit), selUnit);
    pop.cmdDone->click();
    // ScriptedBoxes records each message box shown, so an empty list means Done raised none.
    QCOMPARE(boxes.prompts(), QStringList());
    QVERIFY(pop.popup_IsDataSaved);
    QCOMPARE(pop.popup_ProdID, id);
    QCOMPARE(pop.popup_SelUnitID, selUnit);
    QCOMPARE(pop.popup_Qty_SelectedUnit, Currency::fromText(qty));
    QCOMPARE(pop.popup_MasterUnitID, master);
    QCOMPARE(pop.popup_AltUnitID, altOut);
    QCOMPARE(pop.popup_Reln, Currency::fromText(relnOut));
    // Compared through toPlainText, so both values must render the same text.
    QCOMPARE(pop.popup_Qty_MasterUnit.toPlainText(), Currency::fromText(qtyMaster).toPlainText());
    QCOMPARE(pop.popup_Qty_AltUnit.toPlainText(), Currency::fromText(qtyAlt).toPlainText());

    // The same through the conversion on its own, also with the selected unit turned round.
    Currency m, a;
    // ConvertQty is called without a form and must give the same two quantities as Done. It is
    // handed the raw relation, so the "relation 0" rows check that the 0-as-1 rule is applied
    // inside the conversion too.
    QVERIFY(frmPopup_SelProd::ConvertQty(Currency::fromText(qty), selUnit, master, alt, Currency::fromText(reln), m, a));
    QCOMPARE(m, pop.popup_Qty_MasterUnit);
    QCOMPARE(a, pop.popup_Qty_AltUnit);
}

void TestPopups::unitsOffered_data()
{
    QTest::addColumn<int>("master");
    QTest::addColumn<int>("alt");
    QTest::addColumn<QString>("reln");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("qtyMaster");
    // Units: 2 Pcs, 3 Kg, 10 Box; 0 is "Not Applicable".
    QTest::newRow("no alternate unit: the master unit alone") << 3 << 0 << "0" << QStringList{"Kg"} << "4";
    QTest::newRow("alternate unit the master unit") << 2 << 2 << "1" << QStringList{"Pcs"} << "4";
    // Master Box (10), alternate Pcs (2), relation 12. Pcs is listed first and selected, so
    // quantity 4 is read in Pcs, and 4 × 12 = 48 is the expected master quantity.
    QTest::newRow("two units, the lower id first") << 10 << 2 << "12" << QStringList{"Pcs", "Box"} << "48";
}

// A new line: the product is chosen and its box left; the first unit offered is selected and
// Done takes it with no further choice.
void TestPopups::unitsOffered()
{
    QFETCH(int, master);
    QFETCH(int, alt);
    QFETCH(QString, reln);
    QFETCH(QStringList, offered);
    QFETCH(QString, qtyMaster);
    const int id = addProduct(QStringLiteral("Widget"), QStringLiteral("W-1"), master, alt, reln);
    QVERIFY(id > 0);
    ScriptedBoxes boxes;
    frmPopup_SelProd pop;
    // A new line in mode 1 with product 0 has no units until a product is chosen.
    pop.Connect_SelProd(7, 1, 0, Currency(), 0, QString());
    QCOMPARE(pop.cboUnit->count(), 0);
    basDBCombo::SelectBoundItem(pop.cboProduct, id);
    // FillUnits is called directly after the product is selected, so the unit list is built
    // without any focus change.
    pop.FillUnits();
    QStringList shown;
    for (int i = 0; i < pop.cboUnit->count(); ++i) { shown << pop.cboUnit->itemText(i); }
    QCOMPARE(shown, offered);
    QCOMPARE(pop.cboUnit->currentIndex(), 0);
    pop.txtQty->setText(QStringLiteral("4"));
    pop.cmdDone->click();
    QCOMPARE(boxes.prompts(), QStringList());
    QVERIFY(pop.popup_IsDataSaved);
    // The first unit offered is the lower of master and alternate, with an alternate of 0 counted
    // as the master. The three rows give 3, 2 and 2.
    const int first = std::min(master, alt == 0 ? master : alt);
    QCOMPARE(pop.popup_SelUnitID, first);
    QCOMPARE(pop.popup_MasterUnitID, master);
    // AltUnitID comes back as the master unit when the product has no alternate.
    QCOMPARE(pop.popup_AltUnitID, alt == 0 ? master : alt);
    QCOMPARE(pop.popup_Qty_MasterUnit, Currency::fromText(qtyMaster));
    // The list a stored line is opened with is the same.
    frmPopup_SelProd again;
    // Mode 2, a stored line, opened on that unit with quantity 4.
    again.Connect_SelProd(7, 2, id, Currency(4), first, QStringLiteral("line"));
    QCOMPARE(again.cboUnit->count(), offered.size());
    QCOMPARE(basQeGlobal::GetComboItemData(again.cboUnit), first);
}

void TestPopups::checks_data()
{
    QTest::addColumn<bool>("withProduct");
    QTest::addColumn<bool>("withUnit");
    QTest::addColumn<QString>("qtyText");
    QTest::addColumn<QString>("message");        // empty: accepted
    QTest::addColumn<QString>("qtyRead");
    // Checks run in the order product, unit, quantity, and only the first failure is shown, as the
    // last row proves with a single message.
    QTest::newRow("no product") << false << false << "5" << "Select Product" << "5";
    QTest::newRow("no unit") << true << false << "5" << "Select Product Unit" << "5";
    // Empty text, "0.00" and "." all read as 0 and are refused.
    QTest::newRow("no quantity") << true << true << "" << "Select Qty" << "0";
    QTest::newRow("zero quantity") << true << true << "0.00" << "Select Qty" << "0";
    QTest::newRow("only a point") << true << true << "." << "Select Qty" << "0";
    // "1.2.3" reads as 1.2, with the text from the second point on dropped. In the master unit,
    // 1.2 Pcs ÷ 12 gives the 0.1 Box checked in checks().
    QTest::newRow("two points") << true << true << "1.2.3" << "" << "1.2";
    QTest::newRow("product checked before quantity") << false << true << "" << "Select Product" << "0";
}

void TestPopups::checks()
{
    QFETCH(bool, withProduct);
    QFETCH(bool, withUnit);
    QFETCH(QString, qtyText);
    QFETCH(QString, message);
    QFETCH(QString, qtyRead);
    const int id = addProduct(QStringLiteral("Widget"), QStringLiteral("W-1"), 2, 10, QStringLiteral("12"));
    QVERIFY(id > 0);
    ScriptedBoxes boxes;
    frmPopup_SelProd pop;
    // With a product, the unit box fills and a unit is already selected; setting -1 below clears
    // it for the "no unit" row.
    pop.Connect_SelProd(7, 1, withProduct ? id : 0, Currency(), 0, QString());
    if (withProduct && !withUnit) { pop.cboUnit->setCurrentIndex(-1); }
    pop.txtQty->setText(qtyText);
    pop.cmdDone->click();
    QCOMPARE(boxes.prompts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(pop.popup_IsDataSaved, message.isEmpty());
    // The quantity text is read even when a check fails: the "no product" row still reads 5.
    QCOMPARE(pop.popup_Qty_SelectedUnit, Currency::fromText(qtyRead));
    if (message.isEmpty()) { QCOMPARE(pop.popup_Qty_AltUnit, Currency::fromText(QStringLiteral("0.1"))); }
    // Cancel afterwards hands nothing back.
    pop.cmdClose->click();
    QVERIFY(!pop.popup_IsDataSaved);
}

void TestPopups::unitsChangedUnderneath()
{
    const int id = addProduct(QStringLiteral("Widget"), QStringLiteral("W-1"), 2, 10, QStringLiteral("12"));
    ScriptedBoxes boxes;
    frmPopup_SelProd pop;
    // The line is opened on unit 10 with quantity 3.
    pop.Connect_SelProd(7, 1, id, Currency(3), 10, QString());
    // Someone changes the product's units while the line is open.
    exec({QStringLiteral("Update Products Set ProdUnitID=3, AltUnitID=4 Where ProductID=%1").arg(id)});
    pop.cmdDone->click();
    // Unit 10 no longer belongs to the product, so Done shows "Something Wrong" and saves nothing.
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Something Wrong")});
    QVERIFY(!pop.popup_IsDataSaved);
}

void TestPopups::productRowGone()
{
    const int id = addProduct(QStringLiteral("Widget"), QStringLiteral("W-1"), 2, 10, QStringLiteral("12"));
    ScriptedBoxes boxes;
    frmPopup_SelProd pop;
    pop.Connect_SelProd(7, 1, id, Currency(3), 10, QString());
    // The product is deleted after the form has opened, so Done must report that it could not read
    // the product.
    exec({QStringLiteral("Delete From Products Where ProductID=%1").arg(id)});
    pop.cmdDone->click();
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Error While Extracting Info")});
    QVERIFY(!pop.popup_IsDataSaved);
}

void TestPopups::descriptionComesBackUnescaped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("apostrophes stay single") << "O'Brien's box" << "O'Brien's box";
    // Two apostrophes stay two, so the returned description is neither unescaped nor escaped.
    QTest::newRow("two apostrophes stay two") << "it''s" << "it''s";
    QTest::newRow("percent kept") << "10% extra" << "10% extra";
    QTest::newRow("trimmed") << "   spaced out  " << "spaced out";
    QTest::newRow("blanks only") << "     " << "";
    // Blanks at both ends are trimmed and a tab inside is removed, so "a\tb" gives "ab".
    QTest::newRow("tab taken out") << "a\tb" << "ab";
}

void TestPopups::descriptionComesBackUnescaped()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    const int id = addProduct(QStringLiteral("Widget"), QStringLiteral("W-1"), 2, 2, QStringLiteral("1"));
    ScriptedBoxes boxes;
    frmPopup_SelProd pop;
    pop.Connect_SelProd(7, 1, id, Currency(1), 2, typed);
    // The box shows the text as handed in, before any trimming.
    QCOMPARE(pop.txtDesc->text(), typed);
    pop.cmdDone->click();
    QVERIFY(pop.popup_IsDataSaved);
    QCOMPARE(pop.popup_Description, expected);
    // Escaped once at save, it stores exactly what was typed.
    exec({QStringLiteral("Update Products Set Description='%1' Where ProductID=%2")
              .arg(basQeGlobal::GetCleanText(pop.popup_Description)).arg(id)});
    // Reading back gives expected, for example "O'Brien's box". This shows popup_Description
    // carries no SQL escaping of its own.
    QCOMPARE(cSQL->GetText(QStringLiteral("Select Description From Products Where ProductID=%1").arg(id)), expected);
}

void TestPopups::existingLine()
{
    // Mode 2 with the product's stored description "stored". The line's own text handed in is what
    // txtDesc shows.
    const int id = addProduct(QStringLiteral("Widget"), QStringLiteral("W-1"), 2, 10, QStringLiteral("12"), QStringLiteral("stored"));
    // -1 marks "Service X" as a service, and "Retired" is disabled.
    QVERIFY(addProduct(QStringLiteral("Service X"), QStringLiteral("S-1"), 1, 1, QStringLiteral("1"), QString(), -1) > 0);
    QVERIFY(addProduct(QStringLiteral("Retired"), QStringLiteral("R-1"), 2, 2, QStringLiteral("1"), QString(), 0, -1) > 0);
    QWidget *focused = nullptr;
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *pop = qobject_cast<frmPopup_SelProd *>(d);
        QVERIFY(pop);
        QTRY_VERIFY(pop->isActiveWindow());
        QTRY_VERIFY(pop->txtQty->hasFocus());
        focused = QApplication::focusWidget();
        // Enter runs quantity, unit, description, Done.
        QTest::keyClick(pop->txtQty, Qt::Key_Return);
        QVERIFY(pop->cboUnit->hasFocus());
        QTest::keyClick(pop->cboUnit, Qt::Key_Return);
        QVERIFY(pop->txtDesc->hasFocus());
        QTest::keyClick(pop->txtDesc, Qt::Key_Return);
        QVERIFY(pop->cmdDone->hasFocus());
        QTest::keyClick(pop->cmdDone, Qt::Key_Return);
    });
    ScriptedBoxes boxes;
    frmPopup_SelProd pop;
    pop.Connect_SelProd(7, 2, id, Currency::fromText(QStringLiteral("12.5")), 10, QStringLiteral("from the line"));
    // Goods that are not disabled only.
    QCOMPARE(pop.cboProduct->count(), 1);
    // A count of 1 also leaves out every product that came with the test database.
    QCOMPARE(pop.cboProduct->currentText(), QStringLiteral("Widget"));
    QCOMPARE(pop.txtQty->text(), QStringLiteral("12.5"));
    QCOMPARE(pop.cboUnit->count(), 2);
    // Unit 10 handed in selects Box among the two units.
    QCOMPARE(pop.cboUnit->currentText(), QStringLiteral("Box"));
    QCOMPARE(pop.txtDesc->text(), QStringLiteral("from the line"));
    QVERIFY(pop.cboProduct->isEnabled());
    // ShowModal runs the driver pushed above, which presses Enter through the fields.
    ThisApp::ShowModal(&pop);
    // Focus starts in the quantity box when a product is already set.
    QCOMPARE(focused, pop.txtQty);
    // After showing, the product box takes focus only by click, so Tab passes it by.
    QCOMPARE(pop.cboProduct->focusPolicy(), Qt::ClickFocus);
    QVERIFY(pop.popup_IsDataSaved);
    // 12.5 Box × 12 = 150 in the master unit.
    QCOMPARE(pop.popup_Qty_MasterUnit, Currency(150));
    QCOMPARE(pop.popup_Description, QStringLiteral("from the line"));
    QCOMPARE(boxes.prompts(), QStringList());
}

void TestPopups::newLineAndLockedProduct()
{
    QVERIFY(addProduct(QStringLiteral("Widget"), QStringLiteral("W-1"), 2, 10, QStringLiteral("12")) > 0);
    QWidget *focused = nullptr;
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *pop = qobject_cast<frmPopup_SelProd *>(d);
        QTRY_VERIFY(pop->isActiveWindow());
        // Without a product, focus starts in the product box.
        QTRY_VERIFY(QApplication::focusWidget() == pop->cboProduct);
        focused = QApplication::focusWidget();
        // Escape closes the form without saving.
        QTest::keyClick(pop, Qt::Key_Escape);
    });
    frmPopup_SelProd pop;
    pop.Connect_SelProd(7, 1, 0, Currency(), 0, QString());
    QCOMPARE(pop.cboProduct->currentIndex(), -1);
    QCOMPARE(pop.cboUnit->count(), 0);
    QCOMPARE(pop.txtQty->text(), QString());
    ThisApp::ShowModal(&pop);
    QCOMPARE(focused, pop.cboProduct);
    QVERIFY(!pop.popup_IsDataSaved);

    frmPopup_SelProd locked;
    // Mode 5 opens with the product box disabled.
    locked.Connect_SelProd(7, 5, 0, Currency(), 0, QString());
    QVERIFY(!locked.cboProduct->isEnabled());
}

void TestPopups::leavingProductBoxReloadsUnits()
{
    const int id = addProduct(QStringLiteral("Widget"), QStringLiteral("W-1"), 2, 10, QStringLiteral("12"), QStringLiteral("stored text"));
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *pop = qobject_cast<frmPopup_SelProd *>(d);
        QTRY_VERIFY(pop->isActiveWindow());
        // Focus goes to the product box first, so moving it away counts as leaving that box.
        pop->cboProduct->setFocus();
        QTRY_VERIFY(pop->cboProduct->hasFocus());
        QCOMPARE(pop->cboUnit->currentText(), QStringLiteral("Box"));
        pop->txtDesc->setText(QStringLiteral("typed"));
        pop->txtQty->setFocus();                   // leaves the product box unchanged
        QTRY_VERIFY(pop->txtQty->hasFocus());
        // Leaving the product box, even unchanged, reloads the line from the product. The
        // description comes back as the stored "stored text", and the unit returns to Pcs, the
        // first offered. The quantity of 4 stays.
        QCOMPARE(pop->txtDesc->text(), QStringLiteral("stored text"));
        QCOMPARE(pop->cboUnit->currentText(), QStringLiteral("Pcs"));
        QCOMPARE(pop->txtQty->text(), QStringLiteral("4"));
        pop->cmdClose->click();
    });
    frmPopup_SelProd pop;
    // Opened on Box with the line's own text.
    pop.Connect_SelProd(7, 2, id, Currency(4), 10, QStringLiteral("from the line"));
    ThisApp::ShowModal(&pop);
    QVERIFY(!pop.popup_IsDataSaved);
}

void TestPopups::searchKeysPickProduct_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");
    // F7 opens the pick list by name and F8 by code; "n-" matches code N-1, so Nut is chosen.
    QTest::newRow("F7 by name") << int(Qt::Key_F7) << QStringLiteral("bol") << QStringLiteral("Bolt");
    QTest::newRow("F8 by code") << int(Qt::Key_F8) << QStringLiteral("n-") << QStringLiteral("Nut");
    // An empty typed value makes the driver press Escape, and the box keeps Nut, the product it
    // opened with.
    QTest::newRow("F7 cancelled keeps the choice") << int(Qt::Key_F7) << QString() << QStringLiteral("Nut");
    // "freight" is typed into the kind-103 list, and the product box is expected to show no text
    // afterwards.
    QTest::newRow("F7 a service is not in the list") << int(Qt::Key_F7) << QStringLiteral("freight") << QString();
}

void TestPopups::searchKeysPickProduct()
{
    QFETCH(int, key);
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    const int nut = addProduct(QStringLiteral("Nut"), QStringLiteral("N-1"), 2, 2, QStringLiteral("1"));
    QVERIFY(addProduct(QStringLiteral("Bolt"), QStringLiteral("B-1"), 2, 2, QStringLiteral("1")) > 0);
    int kindSeen = 0;
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *pop = qobject_cast<frmPopup_SelProd *>(d);
        QVERIFY(pop);
        // The pick list opened from the product box.
        ThisApp::PushModalDriver([&](QDialog *p) {
            auto *w = qobject_cast<frmPopup_New *>(p);
            QVERIFY(w);
            // The kind is inferred from the list's query: ordering by ProductCode means kind 7,
            // anything else 103.
            kindSeen = w->ListSQL().contains(QStringLiteral("Order By ProductCode")) ? 7 : 103;
            if (typed.isEmpty()) {
                QTest::keyClick(w->txtName, Qt::Key_Escape);
            } else {
                QTest::keyClicks(w->txtName, typed);
                QTest::keyClick(w->txtName, Qt::Key_Return);
            }
        });
        QTest::keyClick(pop->cboProduct, Qt::Key(key));
        QCOMPARE(pop->cboProduct->currentText(), chosen);
        pop->cmdClose->click();
    });
    frmPopup_SelProd pop;
    pop.Connect_SelProd(7, 1, nut, Currency(), 0, QString());
    ThisApp::ShowModal(&pop);
    // F8 must open kind 7, and F7 kind 103.
    QCOMPARE(kindSeen, key == Qt::Key_F8 ? 7 : 103);
}

void TestPopups::quantityKeyFilter()
{
    frmPopup_SelProd pop;
    pop.Connect_SelProd(7, 1, 0, Currency(), 0, QString());
    // Letters and the minus sign are refused while digits and the point go in, so "1a2.5-x" leaves
    // "12.5".
    QTest::keyClicks(pop.txtQty, QStringLiteral("1a2.5-x"));
    QCOMPARE(pop.txtQty->text(), QStringLiteral("12.5"));
    // Backspace still works through the key filter.
    QTest::keyClick(pop.txtQty, Qt::Key_Backspace);
    QCOMPARE(pop.txtQty->text(), QStringLiteral("12."));
}

void TestPopups::productFormWithoutSaveChangesNothing()
{
    const int nut = addProduct(QStringLiteral("Nut"), QStringLiteral("N-1"), 2, 2, QStringLiteral("1"));
    QVERIFY(addProduct(QStringLiteral("Bolt"), QStringLiteral("B-1"), 2, 2, QStringLiteral("1")) > 0);
    ScriptedBoxes boxes;
    frmPopup_SelProd pop;
    pop.Connect_SelProd(7, 1, nut, Currency(), 0, QString());
    // The product form (closed at once under the test runner) saves nothing.
    QTest::keyClick(pop.cboProduct, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(pop.cboProduct, Qt::Key_E, Qt::ControlModifier);
    // The box still holds only the two products added here, with Nut and its unit Pcs selected.
    QCOMPARE(pop.cboProduct->count(), 2);
    QCOMPARE(pop.cboProduct->currentText(), QStringLiteral("Nut"));
    QCOMPARE(pop.cboUnit->currentText(), QStringLiteral("Pcs"));
}

// QTEST_MAIN builds the application object and runs each private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestPopups)
#include "tst_popups.moc"
