// The journal window: its grid rules, totals, numbering, the balance check over the lines it
// writes, saving new and changed journals in one transaction, locked journals, and Save being
// out of reach while a save runs.
#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "lists/frmPopup_New.h"
#include "platform/MsgBox.h"
#include "platform/QeEntryHabits.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "vouchers/frmAddEdit_MultiV.h"

#include "Deferred.h"
#include "TestSupport.h"
#include "TextBoxActs.h"

#include <QApplication>
#include <QDateEdit>
#include <QFontInfo>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Party to Interest are the accounts init inserts before each test. Cash is used in lines but is
// not inserted here.
constexpr int Cash = 1;
constexpr int Party = 10;
constexpr int Supplier = 11;
constexpr int Bank = 12;
constexpr int Discount = 13;
constexpr int Interest = 14;

using J = frmAddEdit_MultiV;

// Each helper runs a query on the shared cSQL connection and returns its first value as text, a
// whole number or a Currency.
QString text(const QString &sql) { return cSQL->GetText(sql); }
int number(const QString &sql) { return cSQL->GetValue_Long(sql); }
Currency money(const QString &sql) { return cSQL->GetValue_Currency(sql); }

// The stored lines of a voucher: "id:account:side:debit:credit:remark" in key order.
QStringList storedLines(int transID)
{
    // Amounts pass through Currency::toPlainText, so 100 reads "100" and 60.25 reads "60.25". A
    // query that does not open gives an empty list.
    QStringList out;
    QeRecordsetPtr rs = cSQL->GetRecordset(QStringLiteral("Select TransDetailID, AccountID, DrCrID, DebitAmount, CreditAmount, Remarks "
                                                          "From TransDetails Where TransID=%1 Order By TransDetailID").arg(transID));
    while (rs->IsOpen() && !rs->IsEOF()) {
        out << QStringLiteral("%1:%2:%3:%4:%5:%6").arg(rs->Text(0), rs->Text(1), rs->Text(2),
                                                      Currency::fromVariant(rs->Value(3)).toPlainText(),
                                                      Currency::fromVariant(rs->Value(4)).toPlainText(), rs->Text(5));
        rs->MoveNext();
    }
    return out;
}

} // namespace

// Unlike the against-ref tests, the database is reset before every test. TransIDs therefore start
// afresh each time, and each test inserts what it needs.
class TestJournalForm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void newJournalOpens();
    void accountInTeluguShowsWhole();
    void accountNameShowsItsInkWhole_data();
    void accountNameShowsItsInkWhole();
    void invalidModeAndMissingVoucher();
    void beforeEditRules_data();
    void beforeEditRules();
    void afterEditMovesOn();
    void sideTypedByLetter_data();
    void sideTypedByLetter();
    void pickAccountWithEnter();
    void gridFocusColours();
    void removeRow();
    void removeRowWhileCellTyped();
    void saveNewJournal();
    void balanceChecks_data();
    void balanceChecks();
    void numbering();
    void textsCleanedAndCut();
    void editRowByRow();
    void emptiedStoredLineIsDeleted();
    void editWithUnreadableLine();
    void editOfVanishedVoucher();
    void failureInTransactionLeavesNothing();
    void lockedJournal_data();
    void lockedJournal();
    void saveDisabledWhileSaving();

private:
    // All statements run in one transaction, and the test stops with the connection's error if any
    // fails.
    void exec(const QStringList &sql) { QVERIFY2(cSQL->Execute_TransactionQueries(sql), qPrintable(cSQL->LastError())); }
    // Mode 1 adds, 2 edits and 3 views voucher id; -1 opens with no voucher.
    std::unique_ptr<J> open(int mode = 1, int id = -1);
    // Types one line into a row the way the user does: side, the picked account, the amount and
    // the remark (finishing the remark moves on to the next row).
    void typeLine(J &f, int row, int side, int account, const QString &amount, const QString &remark = QString());
    // Saves a journal of the given lines ({side, account, amount}) dated `date`; its TransID.
    int postJournal(const QDate &date, const QList<std::tuple<int, int, QString>> &lines);
    // ifnull makes an empty Trans table read 0, so postJournal can compare before and after.
    int maxTrans() { return number(QStringLiteral("Select ifnull(Max(TransID), 0) From Trans")); }
    int countOf(const QString &table) { return number(QStringLiteral("Select Count(*) From ") + table); }

    std::unique_ptr<TestDatabase> m_db;
};

void TestJournalForm::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
}

// The database, the user flags and the queue of modal drivers are reset first. Then five accounts
// and user 2, who is not an administrator, are written. User 2 is the second user in editRowByRow.
void TestJournalForm::init()
{
    m_db->reset();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    IsDevMode = false;
    CurUserIsAdmin = true;
    CurUserID = 1;
    ThisApp::ClearModalDrivers();
    const QString acc = QStringLiteral("INSERT INTO Accounts (AccountID, AccountGroupID, AccountName, BaseGroupID, CreatedByID) "
                                       "VALUES (%1, %2, '%3', %2, 1)");
    exec({acc.arg(Party).arg(27).arg(QStringLiteral("Ramesh Traders")),
          acc.arg(Supplier).arg(26).arg(QStringLiteral("Sita Suppliers")),
          acc.arg(Bank).arg(16).arg(QStringLiteral("State Bank")),
          acc.arg(Discount).arg(5).arg(QStringLiteral("Discount Allowed")),
          acc.arg(Interest).arg(8).arg(QStringLiteral("Interest Received")),
          QStringLiteral("INSERT INTO Users (UserID, UserName, IsAdmin) VALUES (2, 'Clerk', 0)")});
}

void TestJournalForm::cleanup()
{
    // Every modal driver a test pushes has to be taken by a dialog; one left over means an
    // expected popup never opened.
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    ThisApp::ClearModalDrivers();
    IsDevMode = false;
    CurUserIsAdmin = true;
    CurUserID = 1;
}

void TestJournalForm::cleanupTestCase() { m_db.reset(); }

std::unique_ptr<J> TestJournalForm::open(int mode, int id)
{
    auto f = std::make_unique<J>();
    f->Connect_MultiV(1, id, mode);
    return f;
}

void TestJournalForm::typeLine(J &f, int row, int side, int account, const QString &amount, const QString &remark)
{
    // The side goes through the grid's edit rules, but the account is written straight into its
    // cells, skipping the pick popup. The amount goes to Debit for side 1 and to Credit otherwise.
    // Each finished remark on the last row appends a row, so lines in rows 1 to 3 leave five rows:
    // header, three lines and one empty.
    QVERIFY(f.fg->EditCellText(row, J::colDrCr, QString::number(side)));
    f.fg->setTextMatrix(row, J::colAccID, QString::number(account));
    f.fg->setTextMatrix(row, J::colAccountName, ThisApp::GetAccountName(account));
    QVERIFY(f.fg->EditCellText(row, side == 1 ? J::colDebit : J::colCredit, amount));
    QVERIFY(f.fg->EditCellText(row, J::colRemarks, remark));
}

int TestJournalForm::postJournal(const QDate &date, const QList<std::tuple<int, int, QString>> &lines)
{
    auto f = open();
    f->txtDT->setDate(date);
    // The number is taken again after the date is set, so it follows that date's year.
    f->ShowNextVoucherNo();
    int row = 1;
    for (const auto &[side, account, amount] : lines) {
        typeLine(*f, row, side, account, amount, QStringLiteral("r%1").arg(row));
        ++row;
    }
    const int before = maxTrans();
    f->cmdSave_Click();
    // 0 means the save wrote no Trans row, as when it is refused.
    return maxTrans() > before ? maxTrans() : 0;
}

// ---- the window -------------------------------------------------------------------------------

namespace {
// The rows of an image that hold ink: a pixel far from the image's commonest colour (its
// background), half covered or more.
std::pair<int, int> inkRows(const QImage &image)
{
    // The background is the pixel value met most often. A row holds ink once any of its pixels
    // differs from that value in grey level by more than 128. Both ends stay -1 when no row does.
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
    QRgb back = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) { most = it.value(); back = it.key(); }
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (std::abs(qGray(image.pixel(x, y)) - qGray(back)) > 128) {
                if (first < 0) { first = y; }
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

// How many rows of pixels a text's ink takes drawn whole on one line in a font: drawn alone,
// with room all round.
int inkHeight(const QFont &font, const QString &text)
{
    const QFontMetrics fm(font);
    // The image is the text's width plus margins and six lines tall. The line is drawn two lines
    // down and 50 pixels in, so signs that rise above or hang below it stay inside.
    QImage image(fm.horizontalAdvance(text) + 100, 6 * fm.height() + 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    QTextLayout layout(text, font);
    layout.beginLayout();
    // One line as wide as the image, so the text never wraps.
    layout.createLine().setLineWidth(image.width());
    layout.endLayout();
    layout.draw(&p, QPointF(50, 2 * fm.height()));
    p.end();
    const auto [first, last] = inkRows(image);
    // 0 when nothing was drawn; otherwise the span from the first inked row to the last, both
    // counted.
    return first < 0 ? 0 : last - first + 1;
}
} // namespace

// A journal whose account is named in Telugu (with a non-joiner) reads its row as one line: the
// name's row is as high as the ink the name shows, not as the line of the face that draws it
// (Lohit Telugu, whose line stands about twice as tall as the grid's Latin face); the other rows
// are as high as the grid's own.
void TestJournalForm::accountInTeluguShowsWhole()
{
    ScriptedBoxes boxes;
    // U+200C is the non-joiner; account 15 is given this name.
    const QString name = QStringLiteral("శ్రీనివాస్ ఎంటర్") + QChar(0x200C) + QStringLiteral("ప్రైజెస్");
    exec({QStringLiteral("INSERT INTO Accounts (AccountID, AccountGroupID, AccountName, BaseGroupID, CreatedByID) "
                         "VALUES (15, 27, '%1', 27, 1)").arg(name)});
    // A 200 debit to account 15 against a 200 credit to Cash, reopened in edit mode so the grid
    // shows the stored name.
    const int id = postJournal(vb::Today().date(), {{1, 15, "200"}, {2, Cash, "200"}});
    QVERIFY(id > 0);
    auto f = open(2, id);
    QeFlexGrid *fg = f->fg;
    // The grid's face first, then the one that draws Telugu, whatever else the machine has.
    QFont font = fg->font();
    const QString face = QFontInfo(font).family();
    font.setFamilies({face, QStringLiteral("Lohit Telugu")});
    fg->setFont(font);
    // The grid's own face still has to come first, so that only the Telugu text falls through to
    // Lohit Telugu, as drawnFaces then confirms for the whole name.
    QCOMPARE(QFontInfo(font).family(), face);
    QCOMPARE(drawnFaces(font, name).families, QStringList{QStringLiteral("Lohit Telugu")});
    const QFontMetrics fm(font);
    // The name's line height in the mixed font, which has to exceed the grid's own for the test to
    // mean anything.
    const int line = fm.boundingRect(QRect(0, 0, 100000, 100000), 0, name).height();
    QVERIFY2(line > fm.height(), qPrintable(QStringLiteral("line %1, the grid's %2").arg(line).arg(fm.height())));
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    fg->Refresh();
    QCOMPARE(fg->TextMatrix(1, J::colAccountName), name);
    QAbstractItemModel *m = fg->model();
    // Model row 0 is grid row 1, the named line; model row 1 is the Cash line.
    const int named = fg->visualRect(m->index(0, J::colAccountName)).height();
    const int cash = fg->visualRect(m->index(1, J::colAccountName)).height();
    // The named row may exceed a plain row by less than its taller line exceeds the grid's: named
    // - cash < line - fm.height().
    QVERIFY2(named < line + cash - fm.height(), qPrintable(QStringLiteral("%1 px for a line of %2").arg(named).arg(line)));
    QVERIFY(cash < named);
    // The name's ink whole in its cell, not below the foot of the "Dr" beside it.
    const QRect cell = fg->visualRect(m->index(0, J::colAccountName)).adjusted(0, 0, -1, -1);
    const auto [first, last] = inkRows(fg->viewport()->grab(cell).toImage());
    // The ink may not touch the cell's top or bottom row, so none of it is clipped.
    QVERIFY(first > 0 && last < cell.height() - 1);
    QVERIFY2(last - first + 1 >= inkHeight(font, name) - 1, qPrintable(QStringLiteral("ink rows %1 to %2").arg(first).arg(last)));
    const QRect drCell = fg->visualRect(m->index(0, J::colDrCr)).adjusted(0, 0, -1, -1);
    const auto [drFirst, drLast] = inkRows(fg->viewport()->grab(drCell).toImage());
    // The Dr beside the name has to sit within the name's ink span, not level with a name pushed
    // lower.
    QVERIFY2(first <= drFirst && last >= drLast,
             qPrintable(QStringLiteral("the name's ink from %1 to %2, the \"Dr\" beside it from %3 to %4").arg(first).arg(last).arg(drFirst).arg(drLast)));
    // A plain row's shown rectangle is one pixel less than its RowHeight, which is held in twips.
    QCOMPARE(cash + 1, vb::TwipsToPixels(fg->RowHeight(2)));
}

// A name in an Indian script shows its ink whole in the journal's grid, as it is entered (picked
// from the list) and when the journal is opened again: its row is as tall as the ink the name
// takes in the face that draws it, the line and the signs that stand above or below it, and the
// name is drawn inside its cell. Lohit Malayalam's signs stand above its line, which is lower than
// the grid's own; Telugu's and Kannada's lines are taller than the grid's; a Devanagari conjunct.
void TestJournalForm::accountNameShowsItsInkWhole_data()
{
    // Four faces, each entered once through the pick popup in a new journal and once saved and
    // opened again: eight rows in all.
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("reopened");
    const QList<std::pair<QString, QString>> names{
        {QStringLiteral("Lohit Malayalam"), QStringLiteral("ശ്രീ മലയാളം ട്രേഡേഴ്സ് കൊച്ചി")},
        {QStringLiteral("Lohit Telugu"), QStringLiteral("శ్రీ గణేష్ ట్రేడర్స్")},
        {QStringLiteral("Lohit Kannada"), QStringLiteral("ಶ್ರೀ ಗಣೇಶ್ ಟ್ರೇಡರ್ಸ್")},
        {QStringLiteral("Lohit Devanagari"), QStringLiteral("श्री क्षेत्र ट्रेडर्स")}};
    for (const auto &[face, name] : names) {
        for (const bool reopened : {false, true}) {
            QTest::newRow(qPrintable(face + (reopened ? QStringLiteral(", reopened") : QStringLiteral(", entered"))))
                << face << name << reopened;
        }
    }
}

void TestJournalForm::accountNameShowsItsInkWhole()
{
    QFETCH(QString, face);
    QFETCH(QString, name);
    QFETCH(bool, reopened);
    ScriptedBoxes boxes;
    // init cleared the database, so id 15 can be inserted afresh for every row.
    exec({QStringLiteral("INSERT INTO Accounts (AccountID, AccountGroupID, AccountName, BaseGroupID, CreatedByID) "
                         "VALUES (15, 27, '%1', 27, 1)").arg(name)});
    std::unique_ptr<J> f;
    if (reopened) {
        const int id = postJournal(vb::Today().date(), {{1, 15, "100"}, {2, Cash, "100"}});
        QVERIFY(id > 0);
        f = open(2, id);
    } else {
        f = open();
    }
    QeFlexGrid *fg = f->fg;
    // The grid's face first, then the one that draws the script, whatever else the machine has.
    QFont font = fg->font();
    // As in the Telugu test, the grid's face leads and the script's face is the only one drawing
    // the name.
    font.setFamilies({QFontInfo(font).family(), face});
    fg->setFont(font);
    QCOMPARE(drawnFaces(font, name).families, QStringList{face});
    f->show();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    if (!reopened) {
        QVERIFY(fg->EditCellText(1, J::colDrCr, QStringLiteral("1")));
        fg->setFocus();
        QTRY_VERIFY(fg->hasFocus());
        fg->setRow(1);
        fg->setCol(J::colAccountName);
        // The driver runs when the pick popup opens. It inserts the whole name at once and presses
        // Return to pick, then rejects the popup if it is still open, so the grid's Enter returns.
        ThisApp::PushModalDriver([&name](QDialog *d) {
            auto *w = qobject_cast<frmPopup_New *>(d);
            QVERIFY(w);
            // Typed as an input method gives it: the letters together.
            w->txtName->insert(name);
            QTest::keyClick(w->txtName, Qt::Key_Return);
            if (w->isVisible()) { w->reject(); }
        });
        // Enter on the name cell opens the pick popup; AccID 15 shows the typed name found the new
        // account.
        QTest::keyClick(fg, Qt::Key_Return);
        QCOMPARE(fg->TextMatrix(1, J::colAccID), QStringLiteral("15"));
    }
    fg->Refresh();
    QCOMPARE(fg->TextMatrix(1, J::colAccountName), name);
    // Lets the grid finish laying out its rows before they are measured.
    QApplication::processEvents();
    const QRect cell = fg->visualRect(fg->model()->index(0, J::colAccountName));
    const int ink = inkHeight(font, name);
    // The cell has to be at least as tall as the name's ink measured alone.
    QVERIFY2(cell.height() >= ink, qPrintable(QStringLiteral("a cell of %1 px for ink of %2").arg(cell.height()).arg(ink)));
    // What the cell shows: the name's ink from its top to its foot (a row of pixels either way
    // for where the glyphs fall between pixels).
    const QImage shown = fg->viewport()->grab(cell).toImage();
    const auto [first, last] = inkRows(shown);
    QVERIFY(first >= 0);
    QVERIFY2(last - first + 1 >= ink - 1, qPrintable(QStringLiteral("ink from row %1 to %2 of a cell of %3 px; the name's ink takes %4")
                                                         .arg(first).arg(last).arg(shown.height()).arg(ink)));
}

void TestJournalForm::newJournalOpens()
{
    ScriptedBoxes boxes;
    auto f = open();
    // A new journal takes number 1 for today's year, shown as JRNL-0001.
    QCOMPARE(f->windowTitle(), QStringLiteral("Vouchers"));
    QCOMPARE(f->lbVType->text(), QStringLiteral("New Journal"));
    QCOMPARE(f->txtVNo->text(), QStringLiteral("JRNL-0001"));
    QCOMPARE(f->VoucherNoTag(), 1);
    QCOMPARE(f->txtDT->date(), vb::Today().date());
    QCOMPARE(f->txtDT->displayFormat(), QStringLiteral("dd-MMM-yyyy"));
    QCOMPARE(f->cmdSave->text(), QStringLiteral("&Save"));
    QCOMPARE(f->cmdClose->text(), QStringLiteral("&Cancel / Close"));
    QVERIFY(!f->cmdSave->isHidden());
    QVERIFY(f->cmdSave->isEnabled());

    QeFlexGrid *fg = f->fg;
    // Eleven columns. TDtlID, AccID, BaseGrpID, AgRefType and AgRefStr (1, 2, 8, 9 and 10) are
    // hidden.
    QCOMPARE(fg->Cols(), 11);
    QStringList heads;
    for (int c = 0; c < fg->Cols(); ++c) { heads << fg->TextMatrix(0, c); }
    QCOMPARE(heads.join('|'), QStringLiteral("SrNo|TDtlID|AccID|DrCr|AccountName|Debit|Credit|Remarks|BaseGrpID|AgRefType|AgRefStr"));
    for (int c : {1, 2, 8, 9, 10}) { QVERIFY(fg->ColHidden(c)); }
    QCOMPARE(fg->ColWidth(J::colRemarks), 3755);
    QCOMPARE(fg->ColWidth(J::colAccountName), 3000);
    QCOMPARE(fg->ColAlignment(J::colDebit), int(QeFlexGrid::flexAlignRightTop));
    QCOMPARE(fg->ColAlignment(J::colAccountName), int(QeFlexGrid::flexAlignLeftTop));
    // The side is a combo whose ids 1 and 2 show as Dr and Cr; the cell stores the id.
    QCOMPARE(fg->ColComboList(J::colDrCr), QStringLiteral("#1;Dr|#2;Cr"));
    QCOMPARE(fg->Editable(), int(QeFlexGrid::flexEDKbdMouse));
    // One empty, numbered row, current.
    QCOMPARE(fg->Rows(), 2);
    QCOMPARE(fg->TextMatrix(1, 0), QStringLiteral("1"));
    QCOMPARE(fg->Row(), 1);
    // The totals strip mirrors the grid's columns.
    QCOMPARE(f->fs->Cols(), 11);
    QCOMPARE(f->fs->ColHidden(J::colAccID), true);
    QCOMPARE(f->fs->ColWidth(J::colDebit), 1200);
    QCOMPARE(f->fs->TextMatrix(0, J::colDebit), QStringLiteral("0"));
    QVERIFY(boxes.calls.isEmpty());
}

void TestJournalForm::invalidModeAndMissingVoucher()
{
    ScriptedBoxes boxes;
    {
        // Mode 4 is refused with a message, and the grid is left with only its header row.
        auto f = open(4);
        QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Invalid Mode Requested")});
        QVERIFY(f->lbVType->text().isEmpty());
        QCOMPARE(f->fg->Rows(), 1);
    }
    for (int mode : {2, 3}) {
        boxes.clear();
        // For an id with no Trans row, edit and view both show a message and disable Save, and
        // view also hides it. The grid still gets its empty first row.
        auto f = open(mode, 77);
        QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Unable To Fetch Voucher Info")});
        QVERIFY(!f->cmdSave->isEnabled());
        QCOMPARE(f->cmdSave->isHidden(), mode == 3);
        QCOMPARE(f->fg->Rows(), 2);
    }
    // Another type's voucher is not a journal.
    exec({QStringLiteral("INSERT INTO Trans (TransID, VoucherTypeID, VoucherID, VoucherNo, FinYear, VoucherDate, CreatedByID) "
                         "VALUES (5, 2, 1, 1, '24-25', '2024-05-01 00:00:00', 1)")});
    boxes.clear();
    // TransID 5 is a voucher of type 2, so opening it as a journal fails the same way.
    auto f = open(2, 5);
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Unable To Fetch Voucher Info")});

    // The save itself refuses an edit whose load failed, whatever buttons show: the payment
    // under that TransID is never written over as a journal.
    boxes.clear();
    // cmdSave_Click is called directly, past the disabled button. The save checks the load again
    // and writes nothing.
    typeLine(*f, 1, 1, Party, QStringLiteral("10"));
    typeLine(*f, 2, 2, Cash, QStringLiteral("10"));
    f->cmdSave_Click();
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Unable To Fetch Voucher Info")});
    QVERIFY(f->result() != QDialog::Accepted);
    // The stored voucher keeps type 2 and gains no lines.
    QCOMPARE(number(QStringLiteral("Select VoucherTypeID From Trans Where TransID=5")), 2);
    QCOMPARE(countOf(QStringLiteral("TransDetails")), 0);
}

void TestJournalForm::beforeEditRules_data()
{
    // Each row sets the side (0 for empty) and whether an account is set, then types into col. A
    // refusal moves the cursor to what is missing: no side goes to DrCr, no account to
    // AccountName, the wrong side to the other amount. A refused edit can still empty a cell:
    // "Debit, no side" and "Credit, no side" both empty Debit while Credit keeps its 7.
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("account");
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("cells");   // Debit|Credit|Remarks afterwards

    // Every row starts with Debit 5, Credit 7 and remark "r"; the edit types "9".
    QTest::newRow("AccountName never") << 1 << true << int(J::colAccountName) << false << int(J::colAccountName) << "5|7|r";
    QTest::newRow("Debit, no side") << 0 << true << int(J::colDebit) << false << int(J::colDrCr) << "|7|r";
    QTest::newRow("Debit, no account") << 1 << false << int(J::colDebit) << false << int(J::colAccountName) << "|7|r";
    QTest::newRow("Debit on a Cr row") << 2 << true << int(J::colDebit) << false << int(J::colCredit) << "|7|r";
    QTest::newRow("Debit on a Dr row") << 1 << true << int(J::colDebit) << true << int(J::colRemarks) << "9||r";
    QTest::newRow("Credit, no side") << 0 << true << int(J::colCredit) << false << int(J::colDrCr) << "|7|r";
    QTest::newRow("Credit, no account") << 2 << false << int(J::colCredit) << false << int(J::colAccountName) << "|7|r";
    QTest::newRow("Credit on a Cr row") << 2 << true << int(J::colCredit) << true << int(J::colRemarks) << "|9|r";
    QTest::newRow("Credit on a Dr row") << 1 << true << int(J::colCredit) << false << int(J::colDebit) << "5||r";
    QTest::newRow("Remarks, no side") << 0 << true << int(J::colRemarks) << false << int(J::colDrCr) << "5|7|";
    QTest::newRow("Remarks, no account") << 1 << false << int(J::colRemarks) << true << int(J::colAccountName) << "5|7|9";
    QTest::newRow("DrCr to Cr") << 1 << true << int(J::colDrCr) << true << int(J::colAccountName) << "|7|r";
    QTest::newRow("hidden AccID") << 1 << true << int(J::colAccID) << false << int(J::colAccID) << "5|7|r";
}

void TestJournalForm::beforeEditRules()
{
    QFETCH(int, side);
    QFETCH(bool, account);
    QFETCH(int, col);
    QFETCH(bool, taken);
    QFETCH(int, cursor);
    QFETCH(QString, cells);
    auto f = open();
    QeFlexGrid *fg = f->fg;
    // A side of 0 and a missing account are written as empty cells.
    fg->setTextMatrix(1, J::colDrCr, side ? QString::number(side) : QString());
    fg->setTextMatrix(1, J::colAccID, account ? QString::number(Party) : QString());
    fg->setTextMatrix(1, J::colDebit, QStringLiteral("5"));
    fg->setTextMatrix(1, J::colCredit, QStringLiteral("7"));
    fg->setTextMatrix(1, J::colRemarks, QStringLiteral("r"));
    fg->setRow(1);
    fg->setCol(col);
    // DrCr is given 2 (Cr); every other column gets 9.
    const QString typed = col == J::colDrCr ? QStringLiteral("2") : QStringLiteral("9");
    QCOMPARE(fg->EditCellText(1, col, typed), taken);
    QCOMPARE(fg->Col(), cursor);
    QCOMPARE(QStringList({fg->TextMatrix(1, J::colDebit), fg->TextMatrix(1, J::colCredit), fg->TextMatrix(1, J::colRemarks)}).join('|'),
             cells);
    // The totals follow every edit.
    if (taken) {
        // The Debit total follows the row's Debit cell and reads "0" when the cell is empty.
        QCOMPARE(f->fs->TextMatrix(0, J::colDebit), fg->TextMatrix(1, J::colDebit).isEmpty() ? QStringLiteral("0") : fg->TextMatrix(1, J::colDebit));
    }
}

void TestJournalForm::afterEditMovesOn()
{
    auto f = open();
    QeFlexGrid *fg = f->fg;
    QVERIFY(fg->EditCellText(1, J::colDrCr, QStringLiteral("Dr")));   // the item text stands for its id
    QCOMPARE(fg->TextMatrix(1, J::colDrCr), QStringLiteral("1"));
    // After the side, the cursor goes to the account.
    QCOMPARE(fg->Col(), int(J::colAccountName));
    fg->setTextMatrix(1, J::colAccID, QString::number(Party));
    QVERIFY(fg->EditCellText(1, J::colDebit, QStringLiteral("250.5")));
    // After an amount it goes to Remarks, and the Debit total shows 250.5.
    QCOMPARE(fg->Col(), int(J::colRemarks));
    QCOMPARE(f->fs->TextMatrix(0, J::colDebit), QStringLiteral("250.5"));
    // Finishing the remark on the last row appends a numbered row and goes to its side.
    QVERIFY(fg->EditCellText(1, J::colRemarks, QStringLiteral("first")));
    QCOMPARE(fg->Rows(), 3);
    QCOMPARE(fg->TextMatrix(2, 0), QStringLiteral("2"));
    QCOMPARE(fg->Row(), 2);
    QCOMPARE(fg->Col(), int(J::colDrCr));
    // Changing the side empties the other amount; the amount is never moved across.
    QVERIFY(fg->EditCellText(1, J::colDrCr, QStringLiteral("2")));
    QCOMPARE(fg->TextMatrix(1, J::colDebit), QString());
    QCOMPARE(fg->TextMatrix(1, J::colCredit), QString());
    QCOMPARE(f->fs->TextMatrix(0, J::colDebit), QStringLiteral("0"));
    // Finishing a remark above the last row goes to the next row, without a new one.
    QVERIFY(fg->EditCellText(1, J::colRemarks, QStringLiteral("again")));
    QCOMPARE(fg->Rows(), 3);
    QCOMPARE(fg->Row(), 2);
}

// The side is typed as on a desktop, with no mouse: a letter on the DrCr cell picks the choice
// whose text it begins (either case), Enter takes it and the cursor goes on to the account. A
// letter no choice begins is refused with a beep and the side stays as it was.
void TestJournalForm::sideTypedByLetter_data()
{
    // The earlier side, then one key. An empty expected side means the key is refused. "2" is Cr's
    // stored id but no choice's text begins with it.
    QTest::addColumn<QString>("earlier");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("side");
    QTest::newRow("c on a new row") << "" << "c" << "2";
    QTest::newRow("d on a new row") << "" << "d" << "1";
    QTest::newRow("C, shifted") << "" << "C" << "2";
    QTest::newRow("c over Dr") << "1" << "c" << "2";
    QTest::newRow("d over Cr") << "2" << "d" << "1";
    QTest::newRow("x over Cr: refused") << "2" << "x" << "";
    QTest::newRow("2, the id: refused") << "" << "2" << "";
}

void TestJournalForm::sideTypedByLetter()
{
    QFETCH(QString, earlier);
    QFETCH(QString, typed);
    QFETCH(QString, side);
    auto f = open();
    f->show();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    QeFlexGrid *fg = f->fg;
    fg->setTextMatrix(1, J::colDrCr, earlier);
    fg->setFocus();
    QTRY_VERIFY(fg->hasFocus());
    fg->setRow(1);
    fg->setCol(J::colDrCr);
    // The beep count is taken before typing, so a refusal shows as exactly one more.
    const int beeps = QeEntryHabits::BeepCount();
    // desktopKeys sends the letter to the focused widget, here the grid.
    desktopKeys(QApplication::focusWidget(), typed);
    // Refused: no editor opens, and the cell and cursor stay put.
    if (side.isEmpty()) {
        QCOMPARE(QeEntryHabits::BeepCount(), beeps + 1);
        QVERIFY(!fg->IsEditing());
        QCOMPARE(fg->TextMatrix(1, J::colDrCr), earlier);
        QCOMPARE(fg->Col(), int(J::colDrCr));
    } else {
        QVERIFY(fg->IsEditing());
        desktopKey(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!fg->IsEditing());
        QCOMPARE(fg->TextMatrix(1, J::colDrCr), side);
        QCOMPARE(fg->Col(), int(J::colAccountName));
        QCOMPARE(QeEntryHabits::BeepCount(), beeps);
    }
    f->reject();
}

void TestJournalForm::pickAccountWithEnter()
{
    auto f = open();
    f->show();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    QeFlexGrid *fg = f->fg;
    QVERIFY(fg->EditCellText(1, J::colDrCr, QStringLiteral("1")));
    fg->setFocus();
    QTRY_VERIFY(fg->hasFocus());
    fg->setRow(1);
    fg->setCol(J::colAccountName);
    // Typing into the name is refused.
    QTest::keyClicks(fg, QStringLiteral("x"));
    QVERIFY(!fg->IsEditing());
    QCOMPARE(fg->TextMatrix(1, J::colAccountName), QString());

    QString listSql;
    // The driver records the popup's list query, types "state" and presses Return, which picks
    // State Bank. It rejects the popup if still open so the grid's Enter returns.
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *w = qobject_cast<frmPopup_New *>(d);
        QVERIFY(w);
        listSql = w->ListSQL();
        QTest::keyClicks(w->txtName, QStringLiteral("state"));
        QTest::keyClick(w->txtName, Qt::Key_Return);
        if (w->isVisible()) { w->reject(); }
    });
    QTest::keyClick(fg, Qt::Key_Return);
    // The list offers every enabled account, with no base group filter.
    QVERIFY(listSql.contains(QStringLiteral("From Accounts Where IsDisabled =0")));
    QVERIFY(!listSql.contains(QStringLiteral("BaseGroupID")));
    QCOMPARE(fg->TextMatrix(1, J::colAccID), QString::number(Bank));
    QCOMPARE(fg->TextMatrix(1, J::colAccountName), QStringLiteral("State Bank"));
    // The pick also fills the hidden base group (16 for State Bank) and moves the cursor to Debit,
    // the side set above.
    QCOMPARE(fg->TextMatrix(1, J::colBaseGrpID), QStringLiteral("16"));
    QCOMPARE(fg->Col(), int(J::colDebit));

    // A cancelled pick leaves the row as it was.
    fg->setCol(J::colAccountName);
    // This driver only rejects the popup.
    ThisApp::PushModalDriver([](QDialog *d) { d->reject(); });
    QTest::keyClick(fg, Qt::Key_Return);
    QCOMPARE(fg->TextMatrix(1, J::colAccID), QString::number(Bank));
    QCOMPARE(fg->Col(), int(J::colAccountName));
    // Esc, which the grid passes on, does not close the window.
    QTest::keyClick(fg, Qt::Key_Escape);
    QVERIFY(f->isVisible());
    f->reject();
}

void TestJournalForm::gridFocusColours()
{
    auto f = open();
    f->show();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    f->txtNarration->setFocus();
    QTRY_VERIFY(f->txtNarration->hasFocus());
    // The focused narration box is grey.
    QCOMPARE(f->txtNarration->palette().color(QPalette::Base), QColor(191, 191, 191));
    f->fg->setCol(0);
    f->fg->setFocus();
    QTRY_VERIFY(f->fg->hasFocus());
    // Entering the grid colours its fixed cells and moves the cursor from column 0 to the side.
    // The narration box turns white again.
    QCOMPARE(f->fg->BackColorFixed(), quint32(0x00C0C0));
    QCOMPARE(f->fg->Col(), int(J::colDrCr));
    QCOMPARE(f->txtNarration->palette().color(QPalette::Base), QColor(Qt::white));
    f->txtNarration->setFocus();
    QTRY_VERIFY(f->txtNarration->hasFocus());
    // Leaving the grid brings back the fixed cells' other colour.
    QCOMPARE(f->fg->BackColorFixed(), quint32(0x8000000F));
    f->reject();
}

void TestJournalForm::removeRow()
{
    ScriptedBoxes boxes;
    auto f = open();
    typeLine(*f, 1, 1, Party, QStringLiteral("100"));
    typeLine(*f, 2, 2, Supplier, QStringLiteral("60"));
    typeLine(*f, 3, 2, Discount, QStringLiteral("40"));
    // The header, three lines and the empty row typeLine left behind.
    QCOMPARE(f->fg->Rows(), 5);
    // The last row is never removed, and nothing is asked.
    f->fg->setRow(4);
    f->cmdDelselRow->click();
    QVERIFY(boxes.calls.isEmpty());
    QVERIFY(!f->fg->RowHidden(4));
    // No keeps the row.
    f->fg->setRow(2);
    boxes.queueButton(vb::vbNo);
    f->cmdDelselRow->click();
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Sure To Remove Row?")});
    // The question offers Yes and No, with No as the default.
    QCOMPARE(boxes.calls[0].style, int(vb::vbYesNo | vb::vbDefaultButton2));
    QVERIFY(!f->fg->RowHidden(2));
    // Yes hides it, renumbers the rows after it and takes it out of the totals.
    f->fg->setRow(2);
    boxes.queueButton(vb::vbYes);
    f->cmdDelselRow->click();
    // The row is hidden, not taken out: Rows stays 5 and row 2 keeps its place, so the serials
    // below it drop by one.
    QVERIFY(f->fg->RowHidden(2));
    QCOMPARE(f->fg->TextMatrix(3, 0), QStringLiteral("2"));
    QCOMPARE(f->fg->TextMatrix(4, 0), QStringLiteral("3"));
    // The credit total becomes 60 + 40 - 60 = 40; Debit keeps 100.
    QCOMPARE(f->fs->TextMatrix(0, J::colCredit), QStringLiteral("40"));
    QCOMPARE(f->fs->TextMatrix(0, J::colDebit), QStringLiteral("100"));
}

// Delete Sel Row takes nothing typed: pressed while the row's amount cell holds a figure the
// rule refuses ("1,00"), it asks at once. No leaves the cell open as it was; Yes removes the row
// with what was typed into it.
void TestJournalForm::removeRowWhileCellTyped()
{
    ScriptedBoxes boxes;
    auto f = open();
    typeLine(*f, 1, 1, Party, QStringLiteral("100"));
    typeLine(*f, 2, 2, Supplier, QStringLiteral("60"));
    typeLine(*f, 3, 2, Discount, QStringLiteral("40"));
    f->show();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    f->fg->setFocus();
    QTRY_VERIFY(f->fg->hasFocus());
    f->fg->setRow(2);
    f->fg->setCol(J::colCredit);
    // The Supplier line's credit cell (row 2) is opened with "1", and ",00" follows, a figure the
    // amount rule refuses.
    desktopKeys(f->fg, QStringLiteral("1"));
    QVERIFY(f->fg->IsEditing());
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    desktopKeys(editor, QStringLiteral(",00"));
    QCOMPARE(editor->text(), QStringLiteral("1,00"));

    boxes.queueButton(vb::vbNo);
    // A real mouse click, so the editor loses focus to the button as it would for a user.
    QTest::mouseClick(f->cmdDelselRow, Qt::LeftButton);
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Sure To Remove Row?")});
    QVERIFY(!f->fg->RowHidden(2));
    QVERIFY(f->fg->IsEditing());
    // After No, focus returns to the still-open editor with its text intact.
    QTRY_COMPARE(QApplication::focusWidget(), editor);
    QCOMPARE(editor->text(), QStringLiteral("1,00"));

    boxes.queueButton(vb::vbYes);
    QTest::mouseClick(f->cmdDelselRow, Qt::LeftButton);
    QCOMPARE(boxes.prompts().size(), 2);
    QVERIFY(f->fg->RowHidden(2));
    // Yes closes the editor, dropping "1,00", and the row leaves the totals as in removeRow.
    QVERIFY(!f->fg->IsEditing());
    QCOMPARE(f->fs->TextMatrix(0, J::colCredit), QStringLiteral("40"));
    QCOMPARE(f->fs->TextMatrix(0, J::colDebit), QStringLiteral("100"));
    // Deferred work is run, and it may not raise another question.
    QVERIFY(deliverDeferred());
    QCOMPARE(boxes.prompts().size(), 2);
}

// ---- saving -----------------------------------------------------------------------------------

void TestJournalForm::saveNewJournal()
{
    // Lines of another document: new keys continue from the largest.
    exec({QStringLiteral("INSERT INTO Trans (TransID, VoucherTypeID, VoucherID, VoucherNo, FinYear, VoucherDate, CreatedByID) "
                         "VALUES (7, 7, 1, 1, '24-25', '2024-05-01 00:00:00', 1)"),
          QStringLiteral("INSERT INTO TransDetails (TransDetailID, TransID, AccountID, VoucherTypeID) VALUES (40, 7, 2, 7)")});
    ScriptedBoxes boxes;
    auto f = open();
    // 15 June 2024 falls in year 24-25, where no journal exists yet.
    f->txtDT->setDate(QDate(2024, 6, 15));
    f->ShowNextVoucherNo();
    f->txtNarration->setText(QStringLiteral("Interest for May"));
    typeLine(*f, 1, 1, Bank, QStringLiteral("100"), QStringLiteral("credited"));
    typeLine(*f, 2, 2, Interest, QStringLiteral("60.25"));
    typeLine(*f, 3, 2, Party, QStringLiteral("39.75"));
    // Set one second back, so a stored CreatedOn without fractions of a second still compares as
    // not earlier.
    const QDateTime before = vb::Now().addSecs(-1);
    f->cmdSave_Click();
    QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.prompts().join('/')));   // no log, no print question
    // TransID 7 is the largest existing voucher, so the new one is 8. Its lines continue from
    // TransDetailID 40 as 41, 42 and 43.
    const int id = 8;
    QCOMPARE(maxTrans(), id);
    QCOMPARE(storedLines(id), (QStringList{QStringLiteral("41:12:1:100:0:credited"), QStringLiteral("42:14:2:0:60.25:"),
                                           QStringLiteral("43:10:2:0:39.75:")}));
    const QString t = QStringLiteral("Select %1 From Trans Where TransID=8");
    // Amount is the debit total, 100, matched by 60.25 + 39.75 in credits.
    QCOMPARE(money(t.arg(QStringLiteral("Amount"))).toPlainText(), QStringLiteral("100"));
    // Journals are voucher type 1, and VoucherID and VoucherNo both hold the number within the
    // year.
    QCOMPARE(text(t.arg(QStringLiteral("VoucherTypeID || ' ' || VoucherID || ' ' || VoucherNo || ' ' || VoucherNoString || ' ' || FinYear"))),
             QStringLiteral("1 1 1 JRNL-0001 24-25"));
    QCOMPARE(text(t.arg(QStringLiteral("'=' || VoucherDate"))), QStringLiteral("=2024-06-15 00:00:00"));
    QCOMPARE(text(t.arg(QStringLiteral("Narration"))), QStringLiteral("Interest for May"));
    QCOMPARE(number(t.arg(QStringLiteral("IsMulti"))), -1);
    // FirstTrans_AccountID is the account of the first line.
    QCOMPARE(number(t.arg(QStringLiteral("FirstTrans_AccountID"))), Bank);
    // CompanyID 1, followed by zero for both tally statuses, CancelStatus, IsLocked and IsHold.
    QCOMPARE(text(t.arg(QStringLiteral("CompanyID || TallyStatusID1 || TallyStatusID2 || CancelStatus || IsLocked || IsHold"))),
             QStringLiteral("100000"));
    // A voucher never altered holds -1 and the 1900 date.
    QCOMPARE(number(t.arg(QStringLiteral("LastAlteredByID"))), -1);
    QCOMPARE(text(t.arg(QStringLiteral("'=' || LastAlteredOn"))), QStringLiteral("=1900-01-01 00:00:00"));
    QCOMPARE(number(t.arg(QStringLiteral("CreatedByID"))), 1);
    QVERIFY(vb::FromSqlDateText(text(t.arg(QStringLiteral("'=' || CreatedOn"))).mid(1)) >= before);
    // Journal lines name no voucher and no account on the other side, and carry "no date".
    QCOMPARE(number(QStringLiteral("Select Count(*) From TransDetails Where TransID=8 and VoucherID=0 and RevAccID=0 and VoucherTypeID=1 "
                                   "and CompanyID=1 and AmtAdjusted=0 and HideTransaction=0 and ChqNo='' and BankName='' "
                                   "and ChqDate='1900-01-01 00:00:00' and ReconcDate='1900-01-01 00:00:00'")),
             3);
    QCOMPARE(countOf(QStringLiteral("EDLogs")), 0);
    // Balanced, and counted in the accounts' balances.
    QCOMPARE(money(QStringLiteral("Select Sum(DebitAmount - CreditAmount) From TransDetails Where TransID=8")), Currency());
    // Bank's balance is its single 100 debit.
    QCOMPARE(ThisApp::GetAccountBalance(Bank), Currency(100));

    // The window is ready for the next journal, keeping the date.
    QCOMPARE(f->fg->Rows(), 2);
    QCOMPARE(f->fg->TextMatrix(1, J::colAccID), QString());
    QCOMPARE(f->fg->Row(), 1);
    QCOMPARE(f->txtDT->date(), QDate(2024, 6, 15));
    QCOMPARE(f->txtVNo->text(), QStringLiteral("JRNL-0002"));
    QVERIFY(f->txtNarration->text().isEmpty());
    QCOMPARE(f->fs->TextMatrix(0, J::colDebit), QStringLiteral("0"));
    QVERIFY(f->cmdSave->isEnabled());
}

void TestJournalForm::balanceChecks_data()
{
    QTest::addColumn<QStringList>("rows");   // side:account:debit:credit, set straight into the cells

    // Every case is refused. Debit 100 against credit 90 differ, and an empty grid or zero totals
    // leave nothing to post. The last three balance at 100 each but contain a negative amount, a
    // line with no account or a line with no side.
    QTest::newRow("totals differ") << QStringList{"1:10:100:", "2:11::90"};
    QTest::newRow("empty grid") << QStringList{};
    QTest::newRow("zero on both sides") << QStringList{"1:10:0:", "2:11::0"};
    QTest::newRow("a negative line evens the totals") << QStringList{"1:10:100:", "2:11::150", "2:13::-50"};
    QTest::newRow("a line without account evens the totals") << QStringList{"1:10:100:", "2:0::100"};
    QTest::newRow("a line without side evens the totals") << QStringList{"1:10:100:", "0:11::100"};
}

void TestJournalForm::balanceChecks()
{
    QFETCH(QStringList, rows);
    ScriptedBoxes boxes;
    auto f = open();
    // Each row is written into the last, empty row, and AddItem appends the next numbered one, so
    // n rows leave n + 2 in the grid.
    for (const QString &r : rows) {
        const QStringList p = r.split(':');
        const int row = f->fg->Rows() - 1;
        f->fg->setTextMatrix(row, J::colDrCr, p[0] == QLatin1String("0") ? QString() : p[0]);
        f->fg->setTextMatrix(row, J::colAccID, p[1] == QLatin1String("0") ? QString() : p[1]);
        f->fg->setTextMatrix(row, J::colDebit, p[2]);
        f->fg->setTextMatrix(row, J::colCredit, p[3]);
        f->fg->AddItem(QString::number(f->fg->Rows()));
    }
    // The cells were set directly, so the totals are recomputed before saving.
    f->RefreshTotals();
    f->cmdSave_Click();
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Invalid Entry")});
    QCOMPARE(countOf(QStringLiteral("Trans")), 0);
    QCOMPARE(countOf(QStringLiteral("TransDetails")), 0);
    // Nothing in the window changed.
    QCOMPARE(f->fg->Rows(), int(rows.size()) + 2);
    QVERIFY(f->cmdSave->isEnabled());
}

void TestJournalForm::numbering()
{
    ScriptedBoxes boxes;
    // 31 March 2024 is in year 23-24 and 1 April 2024 in 24-25, and the count starts at 1 in each
    // year.
    const int a = postJournal(QDate(2024, 3, 31), {{1, Party, "10"}, {2, Cash, "10"}});
    const int b = postJournal(QDate(2024, 3, 31), {{1, Party, "20"}, {2, Cash, "20"}});
    const int c = postJournal(QDate(2024, 4, 1), {{1, Party, "30"}, {2, Cash, "30"}});
    const QString q = QStringLiteral("Select VoucherNoString || ' ' || VoucherID || ' ' || FinYear From Trans Where TransID=%1");
    QCOMPARE(text(q.arg(a)), QStringLiteral("JRNL-0001 1 23-24"));
    QCOMPARE(text(q.arg(b)), QStringLiteral("JRNL-0002 2 23-24"));
    QCOMPARE(text(q.arg(c)), QStringLiteral("JRNL-0001 1 24-25"));

    // Leaving the date picker follows the year in add mode only.
    auto f = open();
    f->show();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    // Leaving the date box in add mode renumbers for the new date. 1 March 2024 is in 23-24, where
    // two journals exist, so the number becomes JRNL-0003.
    f->txtDT->setDate(QDate(2024, 3, 1));
    f->txtDT->setFocus();
    QTRY_VERIFY(f->txtDT->hasFocus());
    f->txtNarration->setFocus();
    QTRY_VERIFY(f->txtNarration->hasFocus());
    QCOMPARE(f->txtVNo->text(), QStringLiteral("JRNL-0003"));
    f->reject();
    // In edit mode the voucher keeps its own number, JRNL-0001, even with a date in another year.
    auto g = open(2, a);
    g->txtDT->setDate(QDate(2024, 4, 5));
    g->ShowNextVoucherNo();
    QCOMPARE(g->txtVNo->text(), QStringLiteral("JRNL-0001"));

    // The number is taken again when saving.
    auto h = open();
    h->txtDT->setDate(QDate(2024, 4, 2));
    h->ShowNextVoucherNo();
    QCOMPARE(h->txtVNo->text(), QStringLiteral("JRNL-0002"));
    typeLine(*h, 1, 1, Party, QStringLiteral("5"));
    typeLine(*h, 2, 2, Cash, QStringLiteral("5"));
    // Another journal takes 0002 in 24-25 while h is open, so h's save takes the next free number,
    // 3.
    postJournal(QDate(2024, 4, 3), {{1, Party, "1"}, {2, Cash, "1"}});
    h->cmdSave_Click();
    QCOMPARE(text(q.arg(maxTrans())), QStringLiteral("JRNL-0003 3 24-25"));
    QVERIFY(boxes.calls.isEmpty());
}

void TestJournalForm::textsCleanedAndCut()
{
    ScriptedBoxes boxes;
    auto f = open();
    // Blanks at both ends are cut, and the tab, carriage return and line feed are dropped with no
    // space in their place: "Paid O'Neilin full".
    f->txtNarration->setText(QStringLiteral(" Paid O'Neil\tin full\r\n"));
    // 120 characters with apostrophes: the stored remark is its first 100 characters.
    QString remark;
    // "O'Neil's " repeated and cut to 120 characters. The stored remark is its first 100, trimmed,
    // with apostrophes kept.
    while (remark.size() < 120) { remark += QStringLiteral("O'Neil's "); }
    remark = remark.left(120);
    typeLine(*f, 1, 1, Party, QStringLiteral("10"), remark);
    // A remark that begins with U+FEFF keeps it; a cut that falls inside an emoji drops the
    // emoji whole.
    const QString kept = QString(QChar(0xFEFF)) + QStringLiteral("50% done") + QString(90, QLatin1Char('x'));
    typeLine(*f, 2, 2, Cash, QStringLiteral("10"), kept + QString::fromUcs4(U"\U0001F600") + QStringLiteral("y"));
    f->cmdSave_Click();
    QVERIFY(boxes.calls.isEmpty());
    const int id = maxTrans();
    QCOMPARE(text(QStringLiteral("Select Narration From Trans Where TransID=%1").arg(id)), QStringLiteral("Paid O'Neilin full"));
    QCOMPARE(text(QStringLiteral("Select Remarks From TransDetails Where TransID=%1 and AccountID=%2").arg(id).arg(Party)),
             remark.left(100).trimmed());
    // Compared as hex, so the U+FEFF at the start is checked in the stored bytes as UTF-8.
    QCOMPARE(text(QStringLiteral("Select hex(Remarks) From TransDetails Where TransID=%1 and AccountID=%2").arg(id).arg(Cash)),
             QString::fromLatin1(kept.toUtf8().toHex().toUpper()));
}

void TestJournalForm::editRowByRow()
{
    // Lines a, b and c are the Party debit and the Supplier and Discount credits, with remarks r1
    // to r3.
    const int id = postJournal(QDate(2024, 5, 10), {{1, Party, "100"}, {2, Supplier, "60"}, {2, Discount, "40"}});
    QVERIFY(id > 0);
    const QStringList before = storedLines(id);
    const QString a = before[0].section(':', 0, 0), b = before[1].section(':', 0, 0), c = before[2].section(':', 0, 0);
    const QString createdOn = text(QStringLiteral("Select '=' || CreatedOn From Trans Where TransID=%1").arg(id));
    // The tally statuses and Ref1ID are set so the edit can be seen resetting the first and
    // keeping the second. TransDetail 50 under voucher 30 becomes the largest line id, so the
    // added line becomes 51.
    exec({QStringLiteral("Update Trans Set TallyStatusID1=1, TallyStatusID2=2, Ref1ID=9 Where TransID=%1").arg(id),
          QStringLiteral("INSERT INTO Trans (TransID, VoucherTypeID, VoucherID, VoucherNo, FinYear, VoucherDate, CreatedByID) "
                         "VALUES (30, 7, 1, 1, '24-25', '2024-05-01 00:00:00', 1)"),
          QStringLiteral("INSERT INTO TransDetails (TransDetailID, TransID, AccountID, VoucherTypeID) VALUES (50, 30, 2, 7)")});
    // The edit is saved as user 2.
    CurUserID = 2;

    ScriptedBoxes boxes;
    auto f = open(2, id);
    QCOMPARE(f->lbVType->text(), QStringLiteral("Edit Journal"));
    QeFlexGrid *fg = f->fg;
    // The header, three stored lines and one empty row for new input, which carries no
    // TransDetailID.
    QCOMPARE(fg->Rows(), 5);
    QCOMPARE(fg->TextMatrix(1, J::colTDtlID), a);
    QCOMPARE(fg->TextMatrix(1, J::colDebit), QStringLiteral("100"));
    QCOMPARE(fg->TextMatrix(1, J::colCredit), QStringLiteral("0"));   // the side not used shows 0
    QCOMPARE(fg->TextMatrix(2, J::colDebit), QStringLiteral("0"));
    QCOMPARE(fg->TextMatrix(2, J::colAccountName), QStringLiteral("Sita Suppliers"));
    QCOMPARE(fg->TextMatrix(2, J::colRemarks), QStringLiteral("r2"));
    QCOMPARE(fg->TextMatrix(4, J::colTDtlID), QString());
    // The credit total is 60 + 40.
    QCOMPARE(f->fs->TextMatrix(0, J::colCredit), QStringLiteral("100"));

    // Remove the discount line, change the supplier's remark, add interest, and add a line
    // that is removed again before saving.
    fg->setRow(3);
    boxes.queueButton(vb::vbYes);
    // cmdDelselRow_Click is called directly and asks as the button does; the queued Yes answers
    // it.
    f->cmdDelselRow_Click();
    QVERIFY(fg->EditCellText(2, J::colRemarks, QStringLiteral("changed")));
    typeLine(*f, 4, 2, Interest, QStringLiteral("40"));
    // typeLine on row 4 appended row 5, where the Bank line goes before it is removed.
    typeLine(*f, 5, 1, Bank, QStringLiteral("10"));
    fg->setRow(5);
    boxes.queueButton(vb::vbYes);
    f->cmdDelselRow_Click();
    // Credits are Supplier 60 and Interest 40; Discount and Bank are out.
    QCOMPARE(f->fs->TextMatrix(0, J::colDebit), QStringLiteral("100"));
    QCOMPARE(f->fs->TextMatrix(0, J::colCredit), QStringLiteral("100"));
    const QDateTime saved = vb::Now().addSecs(-1);
    f->cmdSave_Click();
    QCOMPARE(boxes.prompts().size(), 2);   // the two removal questions, nothing else
    QCOMPARE(f->result(), int(QDialog::Accepted));

    // a is kept and b is updated in place. The interest line is inserted as 51 and c is deleted.
    // The removed Bank line is never written.
    QCOMPARE(storedLines(id), (QStringList{a + QStringLiteral(":10:1:100:0:r1"), b + QStringLiteral(":11:2:0:60:changed"),
                                           QStringLiteral("51:14:2:0:40:")}));
    QCOMPARE(number(QStringLiteral("Select Count(*) From TransDetails Where TransDetailID=%1").arg(c)), 0);
    const QString t = QStringLiteral("Select %1 From Trans Where TransID=") + QString::number(id);
    // Tally statuses go back to 0 on an edit. LastAltered records user 2 and the save time, while
    // CreatedByID and CreatedOn keep their first values.
    QCOMPARE(text(t.arg(QStringLiteral("TallyStatusID1 || TallyStatusID2"))), QStringLiteral("00"));
    QCOMPARE(number(t.arg(QStringLiteral("LastAlteredByID"))), 2);
    QVERIFY(vb::FromSqlDateText(text(t.arg(QStringLiteral("'=' || LastAlteredOn"))).mid(1)) >= saved);
    QCOMPARE(number(t.arg(QStringLiteral("CreatedByID"))), 1);
    QCOMPARE(text(t.arg(QStringLiteral("'=' || CreatedOn"))), createdOn);
    // The Ref1ID of 9 set above survives the edit.
    QCOMPARE(text(t.arg(QStringLiteral("CancelStatus || IsLocked || Ref1ID"))), QStringLiteral("009"));
    QCOMPARE(text(t.arg(QStringLiteral("VoucherNoString || ' ' || VoucherID"))), QStringLiteral("JRNL-0001 1"));
    QCOMPARE(money(t.arg(QStringLiteral("Amount"))), Currency(100));
    QCOMPARE(countOf(QStringLiteral("EDLogs")), 0);
}

void TestJournalForm::emptiedStoredLineIsDeleted()
{
    const int id = postJournal(QDate(2024, 5, 10), {{1, Party, "100"}, {2, Supplier, "60"}, {2, Discount, "40"}});
    const QStringList before = storedLines(id);
    ScriptedBoxes boxes;
    auto f = open(2, id);
    // The discount line loses its amount, the supplier's grows: the stored voucher must not
    // keep the old 40 beside the new 100.
    QVERIFY(f->fg->EditCellText(3, J::colCredit, QString()));
    QVERIFY(f->fg->EditCellText(2, J::colCredit, QStringLiteral("100")));
    f->cmdSave_Click();
    QVERIFY(boxes.calls.isEmpty());
    // section(':',0,3) keeps the supplier line's id, account, side and debit; its credit is now
    // 100 and its remark r2. The discount line is deleted rather than kept empty.
    QCOMPARE(storedLines(id), (QStringList{before[0], before[1].section(':', 0, 3) + QStringLiteral(":100:r2")}));
    QCOMPARE(money(QStringLiteral("Select Sum(DebitAmount - CreditAmount) From TransDetails Where TransID=%1").arg(id)), Currency());
}

void TestJournalForm::editWithUnreadableLine()
{
    const int id = postJournal(QDate(2024, 5, 10), {{1, Party, "100"}, {2, Supplier, "100"}});
    ScriptedBoxes boxes;
    auto f = open(2, id);
    const QString supplierLine = f->fg->TextMatrix(2, J::colTDtlID);
    // The supplier's stored line is deleted after the window loaded it, so the save cannot find a
    // line it means to update.
    exec({QStringLiteral("Delete From TransDetails Where TransDetailID=") + supplierLine});
    const QStringList before = storedLines(id);
    QVERIFY(f->fg->EditCellText(1, J::colRemarks, QStringLiteral("changed")));
    f->txtNarration->setText(QStringLiteral("changed"));
    f->cmdSave_Click();
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Unable To Fetch Record")});
    // Nothing changes: the first line keeps its remark, the narration (empty when posted) stays
    // empty, and the window is not accepted.
    QCOMPARE(storedLines(id), before);
    QCOMPARE(text(QStringLiteral("Select Narration From Trans Where TransID=%1").arg(id)), QString());
    QCOMPARE(f->result(), 0);
}

void TestJournalForm::editOfVanishedVoucher()
{
    const int id = postJournal(QDate(2024, 5, 10), {{1, Party, "100"}, {2, Supplier, "100"}});
    ScriptedBoxes boxes;
    auto f = open(2, id);
    // Both tables are emptied after loading. The save finds no voucher and neither updates nor
    // inserts anything.
    exec({QStringLiteral("Delete From TransDetails"), QStringLiteral("Delete From Trans")});
    f->cmdSave_Click();
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Unable To Fetch Voucher Info")});
    QCOMPARE(countOf(QStringLiteral("Trans")), 0);
    QCOMPARE(countOf(QStringLiteral("TransDetails")), 0);
}

// The trigger aborts any insert of a Discount line, the third line here.
void TestJournalForm::failureInTransactionLeavesNothing()
{
    // The last line is refused: the Trans row and the lines before it go too.
    exec({QStringLiteral("CREATE TRIGGER refuse_line BEFORE INSERT ON TransDetails WHEN NEW.AccountID=%1 "
                         "BEGIN SELECT RAISE(ABORT, 'line refused'); END").arg(Discount)});
    ScriptedBoxes boxes;
    auto f = open();
    typeLine(*f, 1, 1, Party, QStringLiteral("100"));
    typeLine(*f, 2, 2, Supplier, QStringLiteral("60"));
    typeLine(*f, 3, 2, Discount, QStringLiteral("40"));
    f->cmdSave_Click();
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Error While Saving Data")});
    QCOMPARE(countOf(QStringLiteral("Trans")), 0);
    QCOMPARE(countOf(QStringLiteral("TransDetails")), 0);
    // The grid keeps every typed line, so the user can try again.
    QCOMPARE(f->fg->Rows(), 5);
    QCOMPARE(f->fg->TextMatrix(3, J::colAccID), QString::number(Discount));

    // An edit that fails keeps the stored journal whole.
    exec({QStringLiteral("DROP TRIGGER refuse_line")});
    const int id = postJournal(QDate(2024, 5, 10), {{1, Party, "100"}, {2, Supplier, "100"}});
    const QStringList before = storedLines(id);
    exec({QStringLiteral("CREATE TRIGGER refuse_line BEFORE INSERT ON TransDetails WHEN NEW.AccountID=%1 "
                         "BEGIN SELECT RAISE(ABORT, 'line refused'); END").arg(Discount)});
    boxes.clear();
    auto g = open(2, id);
    // The supplier line is updated to 60 and a Discount line added. The insert fails, so the
    // supplier update is undone with it.
    QVERIFY(g->fg->EditCellText(2, J::colCredit, QStringLiteral("60")));
    typeLine(*g, 3, 2, Discount, QStringLiteral("40"));
    g->cmdSave_Click();
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Error While Saving Data")});
    QCOMPARE(storedLines(id), before);
}

void TestJournalForm::lockedJournal_data()
{
    QTest::addColumn<bool>("devMode");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("saveShown");

    // A locked journal opens as a view unless developer mode is on and the user is an
    // administrator; then it opens for edit.
    QTest::newRow("everyday use") << false << true << "View Journal" << false;
    QTest::newRow("developer mode, administrator") << true << true << "Edit Journal" << true;
    QTest::newRow("developer mode, not an administrator") << true << false << "View Journal" << false;
}

void TestJournalForm::lockedJournal()
{
    QFETCH(bool, devMode);
    QFETCH(bool, admin);
    QFETCH(QString, title);
    QFETCH(bool, saveShown);
    const int id = postJournal(QDate(2024, 5, 10), {{1, Party, "100"}, {2, Supplier, "100"}});
    exec({QStringLiteral("Update Trans Set IsLocked=-1 Where TransID=%1").arg(id)});
    IsDevMode = devMode;
    CurUserIsAdmin = admin;
    ScriptedBoxes boxes;
    auto f = open(2, id);
    QCOMPARE(f->lbVType->text(), title);
    QCOMPARE(!f->cmdSave->isHidden(), saveShown);
    // DataMode follows: 3 for a view, 2 for an edit.
    QCOMPARE(f->DataMode(), saveShown ? 2 : 3);
    QCOMPARE(f->fg->TextMatrix(1, J::colAccID), QString::number(Party));
    // Even when pressed, a view writes nothing.
    QVERIFY(f->fg->EditCellText(1, J::colRemarks, QStringLiteral("x")));
    f->txtNarration->setText(QStringLiteral("x"));
    // Called directly, since the button is hidden in a view.
    f->cmdSave_Click();
    QCOMPARE(text(QStringLiteral("Select Narration From Trans Where TransID=%1").arg(id)), saveShown ? QStringLiteral("x") : QString());
}

void TestJournalForm::saveDisabledWhileSaving()
{
    ScriptedBoxes boxes;
    auto f = open();
    typeLine(*f, 1, 1, Party, QStringLiteral("100"));
    typeLine(*f, 2, 2, Supplier, QStringLiteral("100"));
    bool fired = false, saveEnabled = true, closeEnabled = true;
    // Fires while the save lets window events run between its lines.
    QTimer::singleShot(0, f.get(), [&] {
        fired = true;
        saveEnabled = f->cmdSave->isEnabled();
        closeEnabled = f->cmdClose->isEnabled();
        // A click and a direct call are both tried while a save runs, and neither may start a
        // second save.
        f->cmdSave->click();
        f->cmdSave_Click();
    });
    f->cmdSave_Click();
    QVERIFY(fired);
    QVERIFY(!saveEnabled);
    QVERIFY(!closeEnabled);
    // One voucher with two lines, so only the first save wrote.
    QCOMPARE(countOf(QStringLiteral("Trans")), 1);
    QCOMPARE(countOf(QStringLiteral("TransDetails")), 2);
    QVERIFY(boxes.calls.isEmpty());
    // The buttons are enabled again and IsSaving is clear once the save returns.
    QVERIFY(f->cmdSave->isEnabled());
    QVERIFY(f->cmdClose->isEnabled());
    QVERIFY(!f->IsSaving());
}

QTEST_MAIN(TestJournalForm)
#include "tst_journalform.moc"
