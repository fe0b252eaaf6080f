// The grid print window: the preview of a grid below the letter block and heading, orientation
// and left margin, pages with the grid's header on each, PDF export through the save dialog,
// printing through the printer dialog, the modal opening, and the record-set table.
#include "print/frmPrint_Grid.h"
#include "print/frmMailIt.h"

#include "core/QeCDlg.h"
#include "core/QeGlobals.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "lists/basQeFlexGrid.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "platform/print/QeVSPrinter.h"
#include "records/masters/Companies_class.h"
#include "reports/QeCheckDateEdit.h"
#include "reports/frmRpt_QuickLedger.h"
#include "shell/frmChild_Master.h"

#include "PrintTestHelpers.h"
#include "TestSupport.h"

#include <QDateEdit>
#include <QFileDialog>
#include <QLabel>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

using namespace printtest;

class TestPrintGrid : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void windowLayout();
    void headingKeepsWholeCharacters_data();
    void headingKeepsWholeCharacters();
    void previewOfGrid();
    void headingForms_data();
    void headingForms();
    void orientation();
    void leftMarginOnRefreshOrLostFocus();
    void longGridRunsOverPages();
    void gridLooksCarriedOver();
    void wideGridScaledToPage();
    void captionsAndFiguresWhole_data();
    void captionsAndFiguresWhole();
    void longTextsKeepTheGridSize_data();
    void longTextsKeepTheGridSize();
    void wordsTakeRoomFromColumnsThatWrap_data();
    void wordsTakeRoomFromColumnsThatWrap();
    void aLongWordAmongShortOnesStaysWhole_data();
    void aLongWordAmongShortOnesStaysWhole();
    void listsKeepTheirSize_data();
    void listsKeepTheirSize();
    void ledgerWithALongLine_data();
    void ledgerWithALongLine();
    void ledgerAlikeFromANarrowWindow();
    void exportPdf();
    void exportPdfCancelled();
    void exportPdfFailureReported();
    void printButton();
    void printDialogPaperHoldsForEveryPage_data();
    void printDialogPaperHoldsForEveryPage();
    void printDialogPageOrderAndCopies_data();
    void printDialogPageOrderAndCopies();
    void mailButtonOpensMailWindow();
    void mailPdfStaysInItsFolder_data();
    void mailPdfStaysInItsFolder();
    void shownModallyThroughOpener();
    void renderRecordset();

private:
    std::unique_ptr<TestDatabase> m_db;
};

namespace {

// A list grid as the list windows fill it: SN, party, date, amount.
std::unique_ptr<QeFlexGrid> makeGrid(int rows)
{
    auto g = std::make_unique<QeFlexGrid>();
    g->setCols(5);
    g->setRows(rows + 1);
    g->setFixedRows(1);
    g->setFixedCols(1);
    const QStringList head = {QStringLiteral("SN"), QStringLiteral("ID"), QStringLiteral("Party"),
                              QStringLiteral("Dated"), QStringLiteral("Amount")};
    for (int c = 0; c < 5; ++c) g->setTextMatrix(0, c, head[c]);
    g->setColWidth(0, 500);
    g->setColWidth(1, 800);
    g->setColWidth(2, 3000);
    g->setColWidth(3, 1400);
    g->setColWidth(4, 1600);
    g->setColHidden(1, true);
    g->setColFormat(4, QStringLiteral("##,##,###.00"));
    g->setColAlignment(4, QeFlexGrid::flexAlignRightCenter);
    for (int r = 1; r <= rows; ++r) {
        g->setTextMatrix(r, 0, QString::number(r));
        g->setTextMatrix(r, 1, QString::number(1000 + r));
        g->setTextMatrix(r, 2, QStringLiteral("Party %1").arg(r));
        g->setTextMatrix(r, 3, QStringLiteral("01/Apr/2024"));
        g->setTextMatrix(r, 4, QString::number(1234567.5 + r, 'f', 2));
    }
    return g;
}

// A list of `rows` rows with seven columns as wide as a portrait A4 page holds: SN, a code, party,
// date and three figures, the last column's texts "L<row>" (four digits).
std::unique_ptr<QeFlexGrid> makeWideGrid(int rows)
{
    auto g = std::make_unique<QeFlexGrid>();
    g->setCols(7);
    g->setRows(rows + 1);
    g->setFixedRows(1);
    g->setFixedCols(0);
    const QStringList head = {QStringLiteral("SN"), QStringLiteral("Code"), QStringLiteral("Party"), QStringLiteral("Dated"),
                              QStringLiteral("Debit"), QStringLiteral("Credit"), QStringLiteral("Last")};
    const int widths[] = {600, 1100, 2900, 1400, 1600, 1600, 1300};
    for (int c = 0; c < 7; ++c) {
        g->setTextMatrix(0, c, head[c]);
        g->setColWidth(c, widths[c]);
    }
    for (int r = 1; r <= rows; ++r) {
        const QString n = QStringLiteral("%1").arg(r, 4, 10, QLatin1Char('0'));
        g->setTextMatrix(r, 0, QString::number(r));
        g->setTextMatrix(r, 1, QStringLiteral("P") + n);
        g->setTextMatrix(r, 2, QStringLiteral("Party %1").arg(r));
        g->setTextMatrix(r, 3, QStringLiteral("01/Apr/2024"));
        g->setTextMatrix(r, 4, QString::number(1200 + r));
        g->setTextMatrix(r, 5, QString::number(300 + r));
        g->setTextMatrix(r, 6, QStringLiteral("L") + n);
    }
    return g;
}

// Two customers, a sale to each and the customer's ledger lines, whose texts the tests lengthen.
const char *const ListSeed[] = {
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, GSTNo, RegTypeID, AddressLine1, MobileNo, "
    "EmailID, City, CreatedByID) Values (901, 'Asha Traders', 27, 27, '27AAAPA1234A1Z5', 2, '12 Market Road', '9876543210', "
    "'asha@mail.in', 'Pune', 1)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, GSTNo, RegTypeID, AddressLine1, MobileNo, "
    "EmailID, City, CreatedByID) Values (902, 'Bharat Stores', 27, 27, '', 1, 'Station Road', '9822012345', "
    "'bharat@mail.in', 'Nashik', 1)",
    "Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, AccountID, InvAccID, PayModeID, "
    "NetAmount, Remarks, CreatedByID, FinYear) Values (901, 7, 1, 'SL/0001', '2024-06-10 00:00:00', 901, 2, 2, 1180.5, 'first', 1, '24-25')",
    "Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, AccountID, InvAccID, PayModeID, "
    "NetAmount, Remarks, CreatedByID, FinYear) Values (902, 7, 2, 'SL/0002', '2024-06-11 00:00:00', 902, 2, 2, 236, 'second', 1, '24-25')",
    "Insert Into Trans (TransID, VoucherTypeID, VoucherID, VoucherNoString, VoucherDate, Narration, CreatedByID) "
    "Values (901, 7, 901, 'SL/0001', '2024-06-10 00:00:00', '', 1)",
    "Insert Into TransDetails (TransID, VoucherID, VoucherTypeID, AccountID, RevAccID, DebitAmount, CreditAmount, AmtAdjusted, "
    "Remarks, HideTransaction, DrCrID) Values (901, 901, 7, 901, 2, 1180.5, 0, 0, 'first bill', 0, 1)",
    "Insert Into Trans (TransID, VoucherTypeID, VoucherID, VoucherNoString, VoucherDate, Narration, CreatedByID) "
    "Values (902, 3, 902, 'RCPT/0001', '2024-06-12 00:00:00', '', 1)",
    "Insert Into TransDetails (TransID, VoucherID, VoucherTypeID, AccountID, RevAccID, DebitAmount, CreditAmount, AmtAdjusted, "
    "Remarks, HideTransaction, DrCrID) Values (902, 902, 3, 901, 1, 0, 500, 0, 'cheque', 0, 2)",
};

// What the print of a window's grid came to: the preview's PDF read back word by word, the first
// word outside its page's margins or the first blank page (empty when none), and the texts the
// grid's table printed, in order, with their cells and sizes.
struct PrintedText {
    QString text;
    int row, col;
    double size;
};
struct PrintedGrid {
    std::vector<PdfPage> pages;
    QString outside;
    std::vector<PrintedText> texts;
    std::vector<double> edges;      // the column edges of the grid's table on the first page, left to right
    // The glyph height (twips) of the first word of the PDF that reads `word`; -1 when none does.
    double glyphHeight(const QString &word) const
    {
        for (const PdfPage &p : pages)
            for (const PdfWord &w : p.words)
                if (w.text == word) return w.box.height();
        return -1;
    }
    QString words() const
    {
        QStringList all;
        for (const PdfPage &p : pages)
            for (const PdfWord &w : p.words) all << w.text;
        return all.join(QLatin1Char(' '));
    }
};

// Presses a window's Print button with the grid print window built for what it asks to print
// (turned to landscape when asked, as its option does), and exports that preview as a PDF.
PrintedGrid printThroughWindow(QAbstractButton *print, bool landscape = false)
{
    PrintedGrid out;
    QTemporaryDir dir;
    const GridPrintOpener printOpener([&](QeFlexGrid *grid, const QString &heading, int orientation, int mail, int company) {
        frmPrint_Grid f;
        f.Connect_Print_Grid(1, grid, heading, orientation, mail, company);
        if (landscape) f.optPgOri[1]->click();
        const QePrintEngine &vp = *f.vp;
        const QString path = dir.filePath(QStringLiteral("grid.pdf"));
        if (!vp.ExportPDF(path)) return;
        out.pages = pdfWords(path);
        out.outside = pdfOutsideMarginsOrBlank(out.pages, vp);
        int table = 0;
        for (int p = 1; p <= vp.PageCount(); ++p)
            for (const Op *op : ops(vp, p, Op::Text)) table = std::max(table, op->table);
        for (int p = 1; p <= vp.PageCount(); ++p)
            for (const Op *op : ops(vp, p, Op::Text))
                if (op->table == table) out.texts.push_back({op->text, op->row, op->col, vp.Fonts()[size_t(op->font)].size});
        for (const Op *op : ops(vp, 1, Op::Line))
            if (op->table == table && op->rect.left() == op->rect.right()) out.edges.push_back(op->rect.left());
        std::sort(out.edges.begin(), out.edges.end());
        out.edges.erase(std::unique(out.edges.begin(), out.edges.end()), out.edges.end());
    });
    print->click();
    return out;
}

// The highest text of the grid's header row on a page (its top), -1 when absent.
double topOf(const QePrintEngine &e, int page, const QString &text)
{
    for (const Op *op : ops(e, page, Op::Text))
        if (op->text == text) return op->rect.top();
    return -1;
}

} // namespace

void TestPrintGrid::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    cCompany->setCompanyName(QStringLiteral("Shree Ganesh Traders"));
    cCompany->setAddressLine1(QStringLiteral("12 Market Road"));
    cCompany->setCity(QStringLiteral("Pune"));
    cCompany->setPhone1(QStringLiteral("9822012345"));
    QStringList sql;
    for (const char *statement : ListSeed) sql << QString::fromLatin1(statement);
    QVERIFY2(cSQL->Execute_TransactionQueries(sql), qPrintable(cSQL->LastError()));
}

void TestPrintGrid::cleanup()
{
    QeCDlg::SetFileDialogDriver({});
    QePrintEngine::SetPrintDialogDriver({});
    ThisApp::ClearModalDrivers();
}

void TestPrintGrid::windowLayout()
{
    frmPrint_Grid f;
    QCOMPARE(f.objectName(), QStringLiteral("frmPrint_Grid"));
    QCOMPARE(f.windowTitle(), QStringLiteral("Print"));
    QCOMPARE(f.findChild<QGroupBox *>(QStringLiteral("Frame1"))->title(), QStringLiteral("Settings"));
    QCOMPARE(f.findChild<QRadioButton *>(QStringLiteral("optPgOri(0)"))->text(), QStringLiteral("Portrait"));
    QCOMPARE(f.findChild<QRadioButton *>(QStringLiteral("optPgOri(1)"))->text(), QStringLiteral("Landscape"));
    QVERIFY(f.optPgOri[0]->isChecked());
    QCOMPARE(f.cmdRefresh->text(), QStringLiteral("&Refresh/Recreate Preview"));
    QCOMPARE(f.cmdExportAsPDF->text(), QStringLiteral("E&xport As PDF"));
    QCOMPARE(f.cmdClose->text(), QStringLiteral("&Close"));
    QCOMPARE(f.txtCopies->text(), QStringLiteral("1"));
    QCOMPARE(f.hs_lm->minimum(), 200);
    QCOMPARE(f.hs_lm->maximum(), 5000);
    QCOMPARE(f.hs_lm->pageStep(), 500);
    QCOMPARE(f.hs_lm->value(), 200);
    QVERIFY(f.findChild<QeVSPrinter *>(QStringLiteral("vp")));
    // The heading box holds at most 250 characters.
    f.txtPrintHeading->setPlainText(QString(300, QLatin1Char('x')));
    QCOMPARE(f.txtPrintHeading->toPlainText().size(), 250);
}

// The heading's limit of 250 never leaves part of a character in it, and a vowel sign or mark
// typed after a full heading is refused without taking its letter away.
void TestPrintGrid::headingKeepsWholeCharacters_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("inBox");
    const QString flag = QString::fromUcs4(U"\U0001F1EE\U0001F1F3");
    QTest::newRow("flag set across the limit") << QString(248, QLatin1Char('x')) + flag << QString() << QString(248, QLatin1Char('x'));
    QTest::newRow("vowel sign typed after a full heading") << QString(249, QLatin1Char('x')) << QStringLiteral("कि")
                                                           << QString(249, QLatin1Char('x')) + QStringLiteral("क");
    QTest::newRow("Devanagari typed into the last places") << QString(247, QLatin1Char('x')) << QStringLiteral("नमस्ते")
                                                           << QString(247, QLatin1Char('x')) + QStringLiteral("नमस");
    QTest::newRow("combining acute typed after a full heading") << QString(249, QLatin1Char('x')) << QStringLiteral("e\u0301")
                                                                << QString(249, QLatin1Char('x')) + QStringLiteral("e");
}

void TestPrintGrid::headingKeepsWholeCharacters()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, inBox);
    frmPrint_Grid f;
    f.txtPrintHeading->setPlainText(before);
    f.txtPrintHeading->moveCursor(QTextCursor::End);
    for (const QChar c : typed) { QTest::sendKeyEvent(QTest::Click, f.txtPrintHeading, Qt::Key_unknown, QString(c), Qt::NoModifier); }
    QCOMPARE(f.txtPrintHeading->toPlainText(), inBox);
}

void TestPrintGrid::previewOfGrid()
{
    auto g = makeGrid(3);
    frmPrint_Grid f;
    f.Connect_Print_Grid(1, g.get(), QStringLiteral("&Sales Register"), 0, 0, 0);
    QePrintEngine &vp = *f.vp;
    QVERIFY(vp.IsDocEnded());
    QCOMPARE(vp.PageCount(), 1);
    QCOMPARE(vp.MarginLeft(), 200.0);
    QCOMPARE(vp.MarginRight(), 400.0);
    const QStringList texts = vp.PageTexts(1);
    QVERIFY(texts.contains(QStringLiteral("Shree Ganesh Traders")));
    QVERIFY(texts.contains(QStringLiteral("Sales Register")));
    for (const QString &t : {QStringLiteral("SN"), QStringLiteral("Party"), QStringLiteral("Dated"),
                             QStringLiteral("Amount"), QStringLiteral("Party 3"), QStringLiteral("12,34,570.50")})
        QVERIFY2(texts.contains(t), qPrintable(t));
    // The hidden id column is not printed.
    QVERIFY(!texts.contains(QStringLiteral("ID")));
    QVERIFY(!texts.contains(QStringLiteral("1001")));
    // Letter block, heading, grid: top to bottom.
    const double company = topOf(vp, 1, QStringLiteral("Shree Ganesh Traders"));
    const double heading = topOf(vp, 1, QStringLiteral("Sales Register"));
    const double header = topOf(vp, 1, QStringLiteral("Party"));
    QVERIFY(company < heading);
    QVERIFY(heading < header);
    QVERIFY(header < topOf(vp, 1, QStringLiteral("Party 1")));
    // The letter block spans the width between the margins.
    double rightmost = 0;
    for (const Op *op : ops(vp, 1, Op::Line)) rightmost = std::max(rightmost, op->rect.right());
    QCOMPARE(rightmost, vp.PageWidth() - 400);
}

void TestPrintGrid::headingForms_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("printed");
    QTest::newRow("access-key mark dropped") << "&Sales Register" << "Sales Register" << QStringList{"Sales Register"};
    QTest::newRow("two lines") << "Cash A/c\r\nPrinted On 01-04-2024 10:30\r\n" << "Cash A/c\nPrinted On 01-04-2024 10:30\n"
                               << QStringList{"Cash A/c", "Printed On 01-04-2024 10:30"};
    QTest::newRow("every mark") << "P&&L" << "PL" << QStringList{"PL"};
    QTest::newRow("empty") << "" << "" << QStringList{};
}

void TestPrintGrid::headingForms()
{
    QFETCH(QString, given);
    QFETCH(QString, shown);
    QFETCH(QStringList, printed);
    auto g = makeGrid(2);
    frmPrint_Grid f;
    f.Connect_Print_Grid(1, g.get(), given, 0, 0, 0);
    QCOMPARE(f.txtPrintHeading->toPlainText(), shown);
    const QStringList texts = f.vp->PageTexts(1);
    const int block = int(texts.indexOf(QStringLiteral("Shree Ganesh Traders")));
    const int gridStart = int(texts.indexOf(QStringLiteral("SN")));
    // What stands between the letter block's three lines and the grid is the heading.
    QCOMPARE(texts.mid(block + 3, gridStart - block - 3), printed);
    if (printed.isEmpty()) {
        // The grid follows the letter block directly.
        double blockBottom = 0;
        for (const Op *op : ops(*f.vp, 1, Op::Line))
            if (op->table == 1) blockBottom = std::max(blockBottom, op->rect.bottom());
        const double sn = topOf(*f.vp, 1, QStringLiteral("SN"));
        QVERIFY(sn >= blockBottom + PadY && sn < blockBottom + 100);
    }
}

void TestPrintGrid::orientation()
{
    auto g = makeGrid(3);
    frmPrint_Grid f;
    f.Connect_Print_Grid(1, g.get(), QStringLiteral("VAT CST"), 1, 0, 0);
    QVERIFY(f.optPgOri[1]->isChecked());
    QCOMPARE(f.vp->Orientation(), 1);
    QVERIFY(f.vp->Pages()[0].width > f.vp->Pages()[0].height);
    // A click on the other option rebuilds at once.
    f.optPgOri[0]->click();
    QCOMPARE(f.vp->Orientation(), 0);
    QVERIFY(f.vp->Pages()[0].width < f.vp->Pages()[0].height);
    f.optPgOri[1]->click();
    QVERIFY(f.vp->Pages()[0].width > f.vp->Pages()[0].height);
    QVERIFY(f.vp->PageTexts(1).contains(QStringLiteral("VAT CST")));
}

void TestPrintGrid::leftMarginOnRefreshOrLostFocus()
{
    auto g = makeGrid(3);
    frmPrint_Grid f;
    f.Connect_Print_Grid(1, g.get(), QString(), 0, 0, 0);
    const double before = topOf(*f.vp, 1, QStringLiteral("SN"));
    QVERIFY(before > 0);
    auto leftOfParty = [&] {
        for (const Op *op : ops(*f.vp, 1, Op::Text))
            if (op->text == QStringLiteral("Party 1")) return op->rect.left();
        return -1.0;
    };
    const double left200 = leftOfParty();
    // Moving the scroll bar alone changes nothing.
    f.hs_lm->setValue(3000);
    QCOMPARE(leftOfParty(), left200);
    f.cmdRefresh->click();
    QCOMPARE(f.vp->MarginLeft(), 3000.0);
    QCOMPARE(leftOfParty(), left200 + 2800);
    // Leaving the scroll bar rebuilds too.
    f.hs_lm->setValue(5000);
    sendFocusOut(f.hs_lm);
    QCOMPARE(f.vp->MarginLeft(), 5000.0);
    QCOMPARE(leftOfParty(), left200 + 4800);
    // Another window coming to the front does not count as leaving the scroll bar.
    f.hs_lm->setValue(1000);
    sendFocusOut(f.hs_lm, Qt::ActiveWindowFocusReason);
    QCOMPARE(f.vp->MarginLeft(), 5000.0);
    f.hs_lm->setValue(5000);
    f.hs_lm->setValue(99999);
    QCOMPARE(f.hs_lm->value(), 5000);
    f.hs_lm->setValue(0);
    QCOMPARE(f.hs_lm->value(), 200);
}

void TestPrintGrid::longGridRunsOverPages()
{
    auto g = makeGrid(150);
    g->setRowHidden(7, true);
    frmPrint_Grid f;
    f.Connect_Print_Grid(1, g.get(), QStringLiteral("Customers"), 0, 0, 0);
    QePrintEngine &vp = *f.vp;
    QVERIFY(vp.PageCount() >= 3);
    int seen = 0;
    for (int p = 1; p <= vp.PageCount(); ++p) {
        // The grid's header row heads every page.
        QVERIFY2(vp.PageTexts(p).contains(QStringLiteral("Party")), qPrintable(QString::number(p)));
        if (p > 1) {
            const double top = topOf(vp, p, QStringLiteral("Party"));
            QVERIFY(top >= vp.MarginTop() + PadY && top < vp.MarginTop() + 100);
        }
        for (const QString &t : vp.PageTexts(p))
            if (t.startsWith(QStringLiteral("Party "))) ++seen;
    }
    QCOMPARE(seen, 149);     // one row hidden
    for (int p = 1; p <= vp.PageCount(); ++p) QVERIFY(!vp.PageTexts(p).contains(QStringLiteral("Party 7")));
    QCOMPARE(vp.FindPage(QStringLiteral("Party 150")), vp.PageCount());
}

void TestPrintGrid::gridLooksCarriedOver()
{
    auto g = makeGrid(3);
    g->setCell(QeFlexGrid::flexcpForeColor, 2, 2, 2, 4, 255);
    g->setCell(QeFlexGrid::flexcpFontBold, 3, 2, 3, 4, true);
    g->setCell(QeFlexGrid::flexcpBackColor, 3, 2, 3, 4, 0x00FFFF);
    g->setColDataType(3, QeFlexGrid::flexDTBoolean);
    g->setTextMatrix(1, 3, QStringLiteral("-1"));
    g->setTextMatrix(2, 3, QStringLiteral("0"));
    frmPrint_Grid f;
    f.Connect_Print_Grid(1, g.get(), QString(), 0, 0, 0);
    QePrintEngine &vp = *f.vp;
    const Op *amount = nullptr, *red = nullptr, *bold = nullptr;
    for (const Op *op : ops(vp, 1, Op::Text)) {
        if (op->text == QStringLiteral("12,34,568.50")) amount = op;
        if (op->text == QStringLiteral("Party 2")) red = op;
        if (op->text == QStringLiteral("Party 3")) bold = op;
    }
    QVERIFY(amount && red && bold);
    QCOMPARE(int(amount->align), 2);                      // right-aligned column
    QCOMPARE(QColor::fromRgba(red->color), QColor(255, 0, 0));
    QVERIFY(vp.Fonts()[size_t(bold->font)].bold);
    QVERIFY(!vp.Fonts()[size_t(red->font)].bold);
    bool yellow = false;
    for (const Op *op : ops(vp, 1, Op::Fill))
        if (op->row == bold->row && QColor::fromRgba(op->color) == QColor(255, 255, 0)) yellow = true;
    QVERIFY(yellow);
    // Check boxes: every data row gets its box, the ticked one its tick.
    QCOMPARE(ops(vp, 1, Op::Box).size(), size_t(3));
}

void TestPrintGrid::wideGridScaledToPage()
{
    // A party's name far wider than the page (and its column given more still): the grid stays
    // between the margins with its figures whole.
    auto g = makeGrid(5);
    g->setColWidth(2, 20000);
    g->setTextMatrix(2, 2, QStringLiteral("Kaveri Sarees and Textiles Nashik ").repeated(8).trimmed());
    frmPrint_Grid f;
    f.Connect_Print_Grid(1, g.get(), QString(), 0, 0, 0);
    QePrintEngine &vp = *f.vp;
    for (const Op *op : ops(vp, 1, Op::Text)) QVERIFY(op->rect.right() <= vp.PageWidth() - 400 + 0.5);
    for (const Op *op : ops(vp, 1, Op::Line)) QVERIFY(op->rect.right() <= vp.PageWidth() - 400 + 0.5);
    QVERIFY(vp.PageTexts(1).contains(QStringLiteral("12,34,568.50")));
}

void TestPrintGrid::captionsAndFiguresWhole_data()
{
    QTest::addColumn<int>("leftMargin");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("wrap");
    for (int margin : {200, 2600, 5000})
        for (int orientation : {0, 1})
            for (bool wrap : {false, true})
                QTest::newRow(QStringLiteral("margin %1, %2, %3")
                                  .arg(margin)
                                  .arg(orientation ? QStringLiteral("landscape") : QStringLiteral("portrait"),
                                       wrap ? QStringLiteral("wrapped") : QStringLiteral("one line"))
                                  .toLatin1()
                                  .constData())
                    << margin << orientation << wrap;
}

void TestPrintGrid::captionsAndFiguresWhole()
{
    // A ledger whose figure columns are as wide as the grid shows its largest figures: on paper
    // every figure and caption stands whole, inside its cell and between the margins.
    QFETCH(int, leftMargin);
    QFETCH(int, orientation);
    QFETCH(bool, wrap);
    QeFlexGrid g;
    g.setCols(6);
    g.setRows(4);
    g.setFixedRows(1);
    g.setFixedCols(0);
    g.setWordWrap(wrap);
    const QStringList head = {QStringLiteral("Dated"), QStringLiteral("Particulars"), QStringLiteral("Remarks/Narration"),
                              QStringLiteral("Debit Amount"), QStringLiteral("Credit Amount"), QStringLiteral("Balance")};
    const QList<int> widths = {1100, 2400, 1400, 1250, 1250, 1500};
    for (int c = 0; c < 6; ++c) {
        g.setTextMatrix(0, c, head[c]);
        g.setColWidth(c, widths[c]);
    }
    for (int c = 3; c <= 5; ++c) g.setColAlignment(c, QeFlexGrid::flexAlignRightCenter);
    const QStringList figures = {QStringLiteral("1,00,000.00"), QStringLiteral("14,98,231.00"),
                                 QStringLiteral("99,99,99,999.99"), QStringLiteral("99,99,99,999.99 Dr")};
    for (int r = 1; r <= 3; ++r) {
        g.setTextMatrix(r, 0, QStringLiteral("01/04/2024"));
        g.setTextMatrix(r, 1, QStringLiteral("Kaveri Sarees Nashik"));
        g.setTextMatrix(r, 2, QStringLiteral("Against bill SL/1001"));
    }
    g.setTextMatrix(1, 3, figures[0]);
    g.setTextMatrix(2, 4, figures[1]);
    g.setTextMatrix(3, 3, figures[2]);
    g.setTextMatrix(3, 5, figures[3]);
    frmPrint_Grid f;
    f.hs_lm->setValue(leftMargin);
    f.Connect_Print_Grid(1, &g, QStringLiteral("Ledger"), orientation, 0, 0);
    QePrintEngine &vp = *f.vp;
    QCOMPARE(vp.MarginLeft(), double(leftMargin));
    QePrintEngine measure;
    for (int p = 1; p <= vp.PageCount(); ++p) {
        for (const Op &op : vp.Pages()[size_t(p - 1)].ops) {
            const QString what = QStringLiteral("\"%1\" %2..%3").arg(op.text).arg(op.rect.left()).arg(op.rect.right());
            QVERIFY2(std::min(op.rect.left(), op.rect.right()) >= leftMargin - 0.5, qPrintable(what));
            QVERIFY2(std::max(op.rect.left(), op.rect.right()) <= vp.PageWidth() - 400 + 0.5, qPrintable(what));
            if (op.kind != Op::Text) continue;
            measure.setFont(vp.Fonts()[size_t(op.font)]);
            QVERIFY2(measure.TextWidth(op.text) <= op.rect.width() + 0.5, qPrintable(what));
        }
    }
    // Figures are one text each, printed at 7 points or more (the columns of words give up the
    // room on a narrow page); captions keep their words whole.
    const QStringList texts = vp.PageTexts(1);
    for (const QString &figure : figures) QVERIFY2(texts.contains(figure) || texts.contains(figure.section(' ', 0, 0)),
                                                   qPrintable(figure));
    for (const Op *op : ops(vp, 1, Op::Text)) {
        if (!figures.contains(op->text) && !figures.contains(op->text + QStringLiteral(" Dr"))) continue;
        const double size = vp.Fonts()[size_t(op->font)].size;
        QVERIFY2(size >= 7, qPrintable(QStringLiteral("%1 at %2 points").arg(op->text).arg(size)));
    }
    QStringList words;
    for (const QString &t : texts) words += t.split(QLatin1Char(' '));
    for (const QString &caption : head)
        for (const QString &word : caption.split(QLatin1Char(' ')))
            QVERIFY2(words.contains(word), qPrintable(word + QStringLiteral(" in ") + texts.join(QLatin1Char('|'))));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ledger.pdf"));
    QVERIFY(vp.ExportPDF(path));
    const QString text = pdfPages(path).join(QStringLiteral("\n"));
    for (const QString &figure : figures.mid(0, 3))
        QVERIFY2(QRegularExpression(QStringLiteral("(^|\\s)") + QRegularExpression::escape(figure) + QStringLiteral("($|\\s)"),
                                    QRegularExpression::MultilineOption)
                     .match(text)
                     .hasMatch(),
                 qPrintable(figure + QStringLiteral("\n") + text));
}

void TestPrintGrid::longTextsKeepTheGridSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<bool>("over");     // wider than the page leaves its column: over lines
    QTest::addColumn<bool>("tall");     // needs more than a page
    const QString mail = QStringLiteral("accounts.receivable.department@example.com");
    QTest::newRow("42-character e-mail") << mail << true << false << false;
    QTest::newRow("42-character e-mail, one-line grid") << mail << false << false << false;
    QTest::newRow("word of 300 letters") << QStringLiteral("abcdefghij").repeated(30) << true << true << false;
    QTest::newRow("word of 300 letters, one-line grid") << QStringLiteral("abcdefghij").repeated(30) << false << true << false;
    QTest::newRow("narration of 20,000 letters") << numberedWords(20000) << true << true << true;
}

void TestPrintGrid::longTextsKeepTheGridSize()
{
    // A row of a list: its number, a text in a column given less than the text, its amount. On
    // paper the column is as wide as the text where the page has room, and the text stands on one
    // line; a text wider than that goes on over lines (and pages) at the grid's size. Its
    // neighbours print beside its first line.
    QFETCH(QString, text);
    QFETCH(bool, wrap);
    QFETCH(bool, over);
    QFETCH(bool, tall);
    QeFlexGrid g;
    g.setCols(3);
    g.setRows(4);
    g.setFixedRows(1);
    g.setFixedCols(0);
    g.setWordWrap(wrap);
    const QStringList head = {QStringLiteral("SN"), QStringLiteral("Narration"), QStringLiteral("Amount")};
    const QList<int> widths = {1200, 1500, 1500};
    for (int c = 0; c < 3; ++c) {
        g.setTextMatrix(0, c, head[c]);
        g.setColWidth(c, widths[c]);
    }
    g.setColAlignment(2, QeFlexGrid::flexAlignRightCenter);
    for (int r = 1; r <= 3; ++r) {
        g.setTextMatrix(r, 0, QStringLiteral("Row %1").arg(r));
        g.setTextMatrix(r, 1, QStringLiteral("Cash"));
        g.setTextMatrix(r, 2, QStringLiteral("%1.00").arg(r * 100));
    }
    g.setTextMatrix(2, 1, text);
    frmPrint_Grid f;
    f.Connect_Print_Grid(1, &g, QStringLiteral("Cash Book"), 0, 0, 0);
    QePrintEngine &vp = *f.vp;
    const QString outside = outsideMargins(vp);
    QVERIFY2(outside.isEmpty(), qPrintable(outside));

    // The row's serial ("Row 2": a text of words, which may wrap where the room spares the
    // narration more lines) by its amount's cell, and the next row's.
    const Op *amount = nullptr, *number = nullptr;
    for (const Op *op : ops(vp, 1, Op::Text))
        if (op->text == QStringLiteral("200.00")) amount = op;
    QVERIFY(amount);
    for (const Op *op : ops(vp, 1, Op::Text))
        if (!number && op->table == amount->table && op->row == amount->row && op->col == 1) number = op;
    QVERIFY(number);
    QCOMPARE(cellTexts(vp, 1, number->table, number->row, 1).size() > 0, true);
    const double size = vp.Fonts()[size_t(number->font)].size;
    QStringList printed;
    int firstPage = 0, lastPage = 0;
    QePrintEngine measure;
    for (int p = 1; p <= vp.PageCount(); ++p) {
        for (const Op *op : cellTexts(vp, p, number->table, number->row, 2)) {
            if (!firstPage) firstPage = p;
            lastPage = p;
            printed << op->text;
            // The grid's size, inside its column.
            QCOMPARE(vp.Fonts()[size_t(op->font)].size, size);
            measure.setFont(vp.Fonts()[size_t(op->font)]);
            QVERIFY2(measure.TextWidth(op->text) <= op->rect.width() + 0.5, qPrintable(op->text));
            QVERIFY(op->rect.left() >= number->rect.right());
        }
    }
    QCOMPARE(printed.size() > 1, over);
    QCOMPARE(printed.join(text.contains(QLatin1Char(' ')) ? QStringLiteral(" ") : QString()), text);
    QCOMPARE(firstPage, 1);
    QCOMPARE(lastPage > firstPage, tall);
    // Its neighbours print beside its first line, the next row after its last.
    QCOMPARE(vp.FindPage(QStringLiteral("200.00")), 1);
    const std::vector<const Op *> next = cellTexts(vp, lastPage, number->table, number->row + 1, 1);
    QVERIFY(!next.empty());
    QVERIFY(next.front()->rect.top() > cellTexts(vp, lastPage, number->table, number->row, 2).back()->rect.bottom());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    QVERIFY(vp.ExportPDF(path));
    const QStringList pages = pdfPages(path);
    QCOMPARE(pages.size(), vp.PageCount());
    QVERIFY(pages.first().contains(QStringLiteral("Row")) && pages.first().contains(QStringLiteral("200.00")));
    if (tall) {
        const QString missing = firstMissing(pages.join(QLatin1Char('\n')), text);
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
    }
}

void TestPrintGrid::wordsTakeRoomFromColumnsThatWrap_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("whole");
    // Wider than an even share of the page, narrower than that and what the captions beside it
    // leave when they wrap.
    QTest::newRow("a word the others make room for") << QStringLiteral("Incomplete/Mismatch/Unresolved") << true;
    // Wider than all the others can give: cut at its column's width as before, the others as
    // they were.
    QTest::newRow("a word wider than all the room") << QStringLiteral("abcdefghij").repeated(30) << false;
}

void TestPrintGrid::wordsTakeRoomFromColumnsThatWrap()
{
    // A grid wider than the page: each column's share of it is narrower than a word of the first
    // column's body, which would be cut there. The columns of captions beside it give it the room
    // their captions leave when they wrap at their blanks.
    QFETCH(QString, word);
    QFETCH(bool, whole);
    QeFlexGrid g;
    g.setCols(6);
    g.setRows(2);
    g.setFixedRows(1);
    g.setFixedCols(0);
    g.setWordWrap(true);
    for (int c = 0; c < 6; ++c) g.setTextMatrix(0, c, QString(QChar(u'A' + c)));
    g.setTextMatrix(1, 0, word + QStringLiteral(" Information To Resolve"));
    for (int c = 1; c < 6; ++c) g.setTextMatrix(1, c, QStringLiteral("Integrated Tax Amount Payable Now"));
    frmPrint_Grid f;
    f.Connect_Print_Grid(1, &g, QStringLiteral("Summary"), 0, 0, 0);
    QePrintEngine &vp = *f.vp;
    const QString outside = outsideMargins(vp);
    QVERIFY2(outside.isEmpty(), qPrintable(outside));

    const Op *caption = nullptr;
    for (const Op *op : ops(vp, 1, Op::Text))
        if (op->text.startsWith(QStringLiteral("Integrated")) && op->col == 2) caption = op;
    QVERIFY(caption);
    QStringList first, beside;
    for (const Op *op : cellTexts(vp, 1, caption->table, caption->row, 1)) first << op->text;
    for (const Op *op : cellTexts(vp, 1, caption->table, caption->row, 2)) beside << op->text;
    QCOMPARE(first.contains(word), whole);
    if (!whole) QCOMPARE(first.join(QString()).remove(QLatin1Char(' ')), (word + QStringLiteral("InformationToResolve")));
    // The captions beside it wrap at their blanks, every word whole.
    QCOMPARE(beside.join(QLatin1Char(' ')), QStringLiteral("Integrated Tax Amount Payable Now"));
    QVERIFY(beside.size() > 1);
}

void TestPrintGrid::aLongWordAmongShortOnesStaysWhole_data()
{
    QTest::addColumn<QString>("word");
    QTest::newRow("24 letters") << QStringLiteral("mllbwmtwihigximmeqjzoabc");
    QTest::newRow("25 letters") << QStringLiteral("abcdefghijklmnopqrstuvwxy");
    QTest::newRow("26 letters with a hyphen") << QStringLiteral("Chattopadhyaya-Enterprises");
    QTest::newRow("28 letters") << QStringLiteral("Subrahmanyeswaraswamytraders");
}

// A grid wider than the page, one column holding a long word among short ones and the others
// short words only: on paper the long word's column is widened to the word as it is drawn, the
// other columns' words wrapping to make the room, and the word prints whole on one line. Grids
// of several numbers of columns, each on a page of its own, give the word's column as many
// widths.
void TestPrintGrid::aLongWordAmongShortOnesStaysWhole()
{
    QFETCH(QString, word);
    // The grids: 6 to 10 columns (the word fits the page beside the others' words) of short words
    // of several lengths of word and of line, at several left margins: the word's column comes
    // to as many widths and edges. (A column given the word's width exactly held it or not by
    // how its edges rounded.)
    const QStringList fillers{QStringLiteral("ab cd ef gh ij kl mn op qr st uv wx"), QStringLiteral("ab cd ef gh ij kl mn"),
                              QStringLiteral("abc def ghi jkl mno pqr stu vwx yz"), QStringLiteral("a b c d e f g h i j k l m n o p"),
                              QStringLiteral("Paid by cash on the day")};
    QePrintEngine e;
    e.StartDoc();
    QStringList layouts;
    for (const double margin : {300.0, 720.0, 1234.5}) {
        for (const QString &filler : fillers) {
            for (int cols = 6; cols <= 10; ++cols) {
                if (!layouts.isEmpty()) e.NewPage();
                e.setMarginLeft(margin);
                layouts << QStringLiteral("%1 columns of \"%2\" from %3 twips").arg(cols).arg(filler).arg(margin);
                QeFlexGrid g;
                g.setCols(cols);
                g.setRows(4);
                g.setFixedRows(1);
                g.setFixedCols(0);
                for (int c = 0; c < cols; ++c) g.setTextMatrix(0, c, QString(QChar(u'A' + c)));
                for (int r = 1; r < 4; ++r)
                    for (int c = 0; c < cols; ++c) g.setTextMatrix(r, c, filler);
                g.setTextMatrix(2, 3, QStringLiteral("to ") + word + QStringLiteral(" at on"));
                e.RenderControl(&g);
            }
        }
    }
    e.EndDoc();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("words.pdf"));
    QVERIFY(e.ExportPDF(path));
    const QStringList pages = pdfPages(path);
    QCOMPARE(pages.size(), layouts.size());
    const QRegularExpression whole(QStringLiteral("(^|\\s)") + QRegularExpression::escape(word) + QStringLiteral("(\\s|$)"));
    for (int p = 0; p < pages.size(); ++p)
        QVERIFY2(pages[p].contains(whole), qPrintable(layouts[p] + QStringLiteral(":\n") + pages[p]));
}

void TestPrintGrid::listsKeepTheirSize_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("store");      // the statement that stores the text ("%1")
    QTest::addColumn<QString>("restore");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("word");          // one word the page holds at 7 points: printed whole
    const QString mail = QStringLiteral("UPDATE Accounts SET EmailID = '%1' WHERE AccountID = 901");
    const QString address = QStringLiteral("UPDATE Accounts SET AddressLine1 = '%1' WHERE AccountID = 901");
    const QString remark = QStringLiteral("UPDATE Vouchers SET Remarks = '%1' WHERE VoucherID = 901");
    QTest::newRow("customers with a 42-character e-mail")
        << 13 << mail << mail.arg(QStringLiteral("asha@mail.in")) << QStringLiteral("accounts.receivable.department@example.com") << true;
    QTest::newRow("customers with a word of 111 letters")
        << 13 << address << address.arg(QStringLiteral("12 Market Road"))
        << QStringLiteral("abcdefghij").repeated(11) + QStringLiteral("k") << true;
    QTest::newRow("sales with a remark of 200 letters")
        << 41 << remark << remark.arg(QStringLiteral("first")) << numberedWords(200) << false;
    QTest::newRow("sales with a remark of 2,000 letters")
        << 41 << remark << remark.arg(QStringLiteral("first")) << numberedWords(2000) << false;
}

void TestPrintGrid::listsKeepTheirSize()
{
    // One long text of words does not make the printed list smaller: its column takes what the
    // others leave and the text goes on over lines there, at the list's size. A long word (an
    // e-mail) prints whole: the whole list at one smaller size, down to 7 points, and where even
    // that cannot hold it beside the other columns, they continue on a further page.
    QFETCH(int, kind);
    QFETCH(QString, store);
    QFETCH(QString, restore);
    QFETCH(QString, text);
    QFETCH(bool, word);
    const QString neighbour = QStringLiteral("Bharat");     // the other party, printed at the list's size
    frmChild_Master w;
    w.Connect_Child(kind);
    if (w.txtDT1) {
        w.txtDT1->setDate(QDate(2024, 6, 1));
        w.txtDT2->setDate(QDate(2024, 6, 30));
    }
    w.cmdRefresh_Click();
    const PrintedGrid plain = printThroughWindow(w.cmdPrintList);
    QVERIFY2(plain.outside.isEmpty(), qPrintable(plain.outside));
    const double glyph = plain.glyphHeight(neighbour);
    QVERIFY(glyph > 0);

    QVERIFY2(cSQL->Execute_TransactionQueries({store.arg(text)}), qPrintable(cSQL->LastError()));
    const auto restored = qScopeGuard([&] { cSQL->Execute_TransactionQueries({restore}); });
    w.cmdRefresh_Click();
    const double size = w.fg->font().pointSizeF();
    const PrintedGrid printed = printThroughWindow(w.cmdPrintList);
    QVERIFY2(printed.outside.isEmpty(), qPrintable(printed.outside));
    if (word) {
        std::set<double> sizes;
        int whole = 0;
        for (const PrintedText &t : printed.texts) {
            sizes.insert(t.size);
            whole += t.text == text;
        }
        QCOMPARE(int(sizes.size()), 1);
        QVERIFY2(*sizes.begin() >= 7 && *sizes.begin() < size, qPrintable(QString::number(*sizes.begin())));
        QCOMPARE(whole, 1);
        QVERIFY(printed.words().contains(text));
        return;
    }
    // Every text of the list at the list's size; the long one whole, over lines.
    const PrintedText *start = nullptr;
    for (const PrintedText &t : printed.texts) {
        QVERIFY2(t.size == size, qPrintable(QStringLiteral("%1 at %2").arg(t.text).arg(t.size)));
        if (!start && t.text.size() > 3 && text.startsWith(t.text)) start = &t;
    }
    QVERIFY(start);
    QStringList pieces;
    for (const PrintedText &t : printed.texts)
        if (t.row == start->row && t.col == start->col) pieces << t.text;
    QVERIFY(pieces.size() > 1);
    QCOMPARE(pieces.join(text.contains(QLatin1Char(' ')) ? QStringLiteral(" ") : QString()), text);
    // On paper: the glyphs of the list and of every piece of the long text as high as before.
    QCOMPARE(printed.glyphHeight(neighbour), glyph);
    for (const QString &piece : pieces)
        for (const QString &word : piece.split(QLatin1Char(' ')))
            QVERIFY2(std::abs(printed.glyphHeight(word) - glyph) < 0.5,
                     qPrintable(QStringLiteral("%1: %2 against %3").arg(word).arg(printed.glyphHeight(word)).arg(glyph)));
}

void TestPrintGrid::ledgerWithALongLine_data()
{
    QTest::addColumn<bool>("fromDate");
    QTest::addColumn<double>("screenHeight");    // the line's row as much higher on screen; 0: as fitted
    QTest::newRow("opening row first") << true << 0.0;
    QTest::newRow("the long line first, under the header") << false << 0.0;
    QTest::newRow("its row higher on screen than on paper") << true << 3.0;
}

void TestPrintGrid::ledgerWithALongLine()
{
    // A ledger line with a narration of 8,000 letters, printed from the quick ledger: the ledger
    // starts below the heading on the first page, every page has lines of it between its margins
    // (none holds the column captions alone), and every word is on paper, in order.
    QFETCH(bool, fromDate);
    QFETCH(double, screenHeight);
    const QString text = numberedWords(8000);
    const QString update = QStringLiteral("UPDATE TransDetails SET Remarks = '%1' WHERE TransID = 901");
    QVERIFY2(cSQL->Execute_TransactionQueries({update.arg(text)}), qPrintable(cSQL->LastError()));
    const auto restored = qScopeGuard([&] { cSQL->Execute_TransactionQueries({update.arg(QStringLiteral("first bill"))}); });
    frmRpt_QuickLedger w;
    w.txtDT1->setDateValue(vb::MakeDate(2024, 6, 1));
    w.txtDT1->setHasValue(fromDate);
    w.txtDT2->setDate(QDate(2024, 6, 30));
    w.Connect_QuickLedger(901, 0);
    QStringList captions;
    int line = 0;
    for (int c = 0; c < w.fl->Cols(); ++c) captions += w.fl->TextMatrix(0, c).split(QLatin1Char(' '));
    for (int r = 1; r < w.fl->Rows(); ++r)
        if (w.fl->TextMatrix(r, frmRpt_QuickLedger::ColRemarks) == text) line = r;
    QVERIFY(line > 0);
    if (screenHeight > 0) w.fl->setRowHeight(line, int(w.fl->RowHeight(line) * screenHeight));
    const PrintedGrid printed = printThroughWindow(w.cmdPrint);
    QVERIFY(printed.pages.size() > 1);
    QVERIFY2(printed.outside.isEmpty(), qPrintable(printed.outside));
    const QString missing = firstMissing(printed.words(), text);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    const QString first = text.section(QLatin1Char(' '), 0, 0);
    bool onFirst = false;
    for (const PdfWord &word : printed.pages.front().words) onFirst = onFirst || word.text == first;
    QVERIFY(onFirst);
    for (size_t p = 1; p < printed.pages.size(); ++p) {
        bool lines = false;
        for (const PdfWord &word : printed.pages[p].words) lines = lines || !captions.contains(word.text);
        QVERIFY2(lines, qPrintable(QStringLiteral("page %1 of %2").arg(p + 1).arg(printed.pages.size())));
    }
    // The lines after it follow it.
    const QString words = printed.words();
    QVERIFY(words.lastIndexOf(QStringLiteral("cheque")) > words.lastIndexOf(text.section(QLatin1Char(' '), -1)));
}

void TestPrintGrid::ledgerAlikeFromANarrowWindow()
{
    // The quick ledger prints alike from its window at its own size and from a narrower one, where
    // its account and remarks columns give their room to the figures: on paper each column is as
    // wide as what it holds, so a remark longer than its column on screen stands on one line of a
    // landscape page.
    const QString remark = QStringLiteral("Goods once sold will not be taken back");
    const QString update = QStringLiteral("UPDATE TransDetails SET Remarks = '%1' WHERE TransID = 901");
    QVERIFY2(cSQL->Execute_TransactionQueries({update.arg(remark)}), qPrintable(cSQL->LastError()));
    const auto restored = qScopeGuard([&] { cSQL->Execute_TransactionQueries({update.arg(QStringLiteral("first bill"))}); });
    frmRpt_QuickLedger w;
    w.txtDT1->setDateValue(vb::MakeDate(2024, 6, 1));
    w.txtDT2->setDate(QDate(2024, 6, 30));
    w.Connect_QuickLedger(901, 0);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const int given = w.fl->ColWidth(frmRpt_QuickLedger::ColRemarks);
    auto remarkPieces = [&](const PrintedGrid &printed) {
        QStringList pieces;
        int row = -1, col = -1;
        for (const PrintedText &t : printed.texts) {
            if (row < 0 && remark.startsWith(t.text) && t.text.size() > 4) {
                row = t.row;
                col = t.col;
            }
            if (t.row == row && t.col == col) pieces << t.text;
        }
        return pieces;
    };
    const PrintedGrid wide = printThroughWindow(w.cmdPrint, true);
    QVERIFY2(wide.outside.isEmpty(), qPrintable(wide.outside));

    w.setFixedWidth(w.width() / 2);
    QTRY_VERIFY(w.fl->ColWidth(frmRpt_QuickLedger::ColRemarks) < given);
    const PrintedGrid narrow = printThroughWindow(w.cmdPrint, true);
    QVERIFY2(narrow.outside.isEmpty(), qPrintable(narrow.outside));
    QVERIFY(wide.edges.size() > 2);
    QCOMPARE(narrow.edges, wide.edges);
    QCOMPARE(remarkPieces(wide), QStringList{remark});
    QCOMPARE(remarkPieces(narrow), QStringList{remark});
    auto cells = [](const PrintedGrid &printed) {
        QStringList out;
        for (const PrintedText &t : printed.texts) out << QStringLiteral("%1,%2 %3").arg(t.row).arg(t.col).arg(t.text);
        return out;
    };
    QCOMPARE(cells(narrow), cells(wide));
}

void TestPrintGrid::exportPdf()
{
    QTemporaryDir dir;
    auto g = makeGrid(120);
    frmPrint_Grid f;
    f.Connect_Print_Grid(1, g.get(), QStringLiteral("&Outstanding"), 0, 0, 0);
    QString title;
    QeCDlg::SetFileDialogDriver([&](QFileDialog &d) {
        title = d.windowTitle();
        d.setDirectory(dir.path());
        d.selectFile(dir.filePath(QStringLiteral("outstanding")));
        return true;
    });
    ScriptedBoxes boxes;
    f.cmdExportAsPDF->click();
    QCOMPARE(title, QStringLiteral("Select PDF File"));
    QVERIFY(boxes.calls.isEmpty());
    const QString path = dir.filePath(QStringLiteral("outstanding.PDF"));
    const QStringList pages = pdfPages(path);
    QCOMPARE(pages.size(), f.vp->PageCount());
    QVERIFY(pages.size() >= 2);
    QVERIFY(pages[0].contains(QStringLiteral("Shree Ganesh Traders")));
    QVERIFY(pages[0].contains(QStringLiteral("Outstanding")));
    QVERIFY(pages[0].contains(QStringLiteral("Party 1 ")));
    QVERIFY(pages[1].contains(QStringLiteral("Party")));
    QVERIFY(!pages[1].contains(QStringLiteral("Shree Ganesh Traders")));
    const int last = f.vp->FindPage(QStringLiteral("Party 120"));
    QVERIFY(pages[last - 1].contains(QStringLiteral("Party 120")));
    QVERIFY(pages[last - 1].contains(QStringLiteral("12,34,687.50")));
}

void TestPrintGrid::exportPdfCancelled()
{
    QTemporaryDir dir;
    auto g = makeGrid(3);
    frmPrint_Grid f;
    f.Connect_Print_Grid(1, g.get(), QString(), 0, 0, 0);
    const int pages = f.vp->PageCount();
    QeCDlg::SetFileDialogDriver([&](QFileDialog &d) {
        d.setDirectory(dir.path());
        return false;
    });
    ScriptedBoxes boxes;
    f.cmdExportAsPDF->click();
    QVERIFY(boxes.calls.isEmpty());
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    QCOMPARE(f.vp->PageCount(), pages);
}

void TestPrintGrid::exportPdfFailureReported()
{
    QTemporaryDir dir;
    auto g = makeGrid(3);
    frmPrint_Grid f;
    f.Connect_Print_Grid(1, g.get(), QString(), 0, 0, 0);
    // A name whose folder is a file: nothing can be written there.
    QFile plain(dir.filePath(QStringLiteral("plain")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString target = dir.filePath(QStringLiteral("plain/list.PDF"));
    QeCDlg::SetFileDialogDriver([&](QFileDialog &d) {
        d.setDirectory(dir.path());
        d.selectFile(target);
        return true;
    });
    ScriptedBoxes boxes;
    f.cmdExportAsPDF->click();
    QCOMPARE(boxes.calls.size(), 1);
    QVERIFY(boxes.calls[0].prompt.startsWith(QStringLiteral("The PDF file could not be written.")));
    QVERIFY(boxes.calls[0].style & vb::vbCritical);
    QVERIFY(!QFile::exists(target));
    // The window stays usable.
    f.cmdRefresh->click();
    QVERIFY(f.vp->IsDocEnded());
}

void TestPrintGrid::printButton()
{
    QTemporaryDir dir;
    auto g = makeGrid(3);
    frmPrint_Grid f;
    f.Connect_Print_Grid(1, g.get(), QStringLiteral("Stock"), 0, 0, 0);
    ScriptedBoxes boxes;
    // Cancel at the printer dialog prints nothing and says nothing.
    int asked = 0;
    QePrintEngine::SetPrintDialogDriver([&](QPrinter &, int) { ++asked; return false; });
    f.cmdPrint->click();
    QCOMPARE(asked, 1);
    QVERIFY(boxes.calls.isEmpty());
    // The copies box gives the printer's copies.
    f.txtCopies->setText(QStringLiteral("2"));
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    int copies = 0;
    printInto(path, &copies);
    f.cmdPrint->click();
    QCOMPARE(copies, 2);
    QVERIFY(boxes.calls.isEmpty());
    const QStringList pages = pdfPages(path);
    QCOMPARE(pages.size(), 2 * f.vp->PageCount());
    QVERIFY(pages[0].contains(QStringLiteral("Stock")));
}

// A paper or orientation chosen in the print dialog (Print to File, its properties) holds for
// every page, and every row of the list and its last column are on some page.
void TestPrintGrid::printDialogPaperHoldsForEveryPage_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<bool>("landscape");
    QTest::newRow("landscape") << int(QPageSize::A4) << true;
    QTest::newRow("A5") << int(QPageSize::A5) << false;
}

void TestPrintGrid::printDialogPaperHoldsForEveryPage()
{
    QFETCH(int, paper);
    QFETCH(bool, landscape);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    auto g = makeWideGrid(120);
    frmPrint_Grid f;
    f.Connect_Print_Grid(1, g.get(), QStringLiteral("Parties"), 0, 0, 0);
    QVERIFY(f.vp->PageCount() >= 3);
    // The preview on its own paper, as it stands before the print.
    const QString previewPath = dir.filePath(QStringLiteral("preview.pdf"));
    QVERIFY(f.vp->ExportPDF(previewPath));
    printOnPaper(path, QPageSize::PageSizeId(paper), landscape);
    ScriptedBoxes boxes;
    f.cmdPrint->click();
    QVERIFY(boxes.calls.isEmpty());
    const std::vector<PdfPage> pages = pdfWords(path);
    QVERIFY(pages.size() >= 2);
    QSizeF twips = QPageSize(QPageSize::PageSizeId(paper)).size(QPageSize::Point) * 20.0;
    if (landscape) twips.transpose();
    QSet<QString> words;
    for (size_t p = 0; p < pages.size(); ++p) {
        QVERIFY2(std::abs(pages[p].size.width() - twips.width()) <= 20 && std::abs(pages[p].size.height() - twips.height()) <= 20,
                 qPrintable(QStringLiteral("page %1: %2 x %3").arg(p + 1).arg(pages[p].size.width()).arg(pages[p].size.height())));
        for (const PdfWord &w : pages[p].words) {
            QVERIFY2(w.box.right() <= pages[p].size.width() && w.box.bottom() <= pages[p].size.height(),
                     qPrintable(QStringLiteral("page %1: %2 off the paper").arg(p + 1).arg(w.text)));
            words << w.text;
        }
    }
    for (int r = 1; r <= 120; ++r) {
        const QString n = QStringLiteral("%1").arg(r, 4, 10, QLatin1Char('0'));
        QVERIFY2(words.contains(QStringLiteral("P") + n), qPrintable(QStringLiteral("row %1").arg(r)));
        QVERIFY2(words.contains(QStringLiteral("L") + n), qPrintable(QStringLiteral("last column of row %1").arg(r)));
    }
    // Laid out again for that paper, not the preview's pages made smaller: its words as large as
    // the preview's and between the margins the window sets.
    auto heightOf = [](const std::vector<PdfPage> &in, const QString &word) {
        for (const PdfPage &page : in)
            for (const PdfWord &w : page.words)
                if (w.text == word) return w.box.height();
        return -1.0;
    };
    const double previewHeight = heightOf(pdfWords(previewPath), QStringLiteral("P0001"));
    QVERIFY(previewHeight > 0);
    QVERIFY2(std::abs(heightOf(pages, QStringLiteral("P0001")) - previewHeight) < 0.5,
             qPrintable(QStringLiteral("%1 against %2").arg(heightOf(pages, QStringLiteral("P0001"))).arg(previewHeight)));
    for (size_t p = 0; p < pages.size(); ++p)
        for (const PdfWord &w : pages[p].words)
            QVERIFY2(w.box.left() >= 200 - 2 && w.box.right() <= pages[p].size.width() - 400 + 2,
                     qPrintable(QStringLiteral("page %1: %2 at %3..%4").arg(p + 1).arg(w.text).arg(w.box.left()).arg(w.box.right())));
    // The preview shows the paper printed, as the print laid it out.
    QCOMPARE(f.vp->Orientation(), int(landscape ? QePrintEngine::orLandscape : QePrintEngine::orPortrait));
    QCOMPARE(f.vp->PageCount(), int(pages.size()));
}

// The pages come as the dialog orders them: last first when asked, and uncollated copies each
// page's copies together.
void TestPrintGrid::printDialogPageOrderAndCopies_data()
{
    QTest::addColumn<bool>("lastFirst");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::newRow("last page first") << true << 1 << true;
    QTest::newRow("2 copies, uncollated") << false << 2 << false;
}

void TestPrintGrid::printDialogPageOrderAndCopies()
{
    QFETCH(bool, lastFirst);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ordered.pdf"));
    auto g = makeWideGrid(120);
    frmPrint_Grid f;
    f.Connect_Print_Grid(1, g.get(), QStringLiteral("Parties"), 0, 0, 0);
    const int n = f.vp->PageCount();
    QVERIFY(n >= 3);
    QePrintEngine::SetPrintDialogDriver([&](QPrinter &p, int) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(path);
        p.setPageOrder(lastFirst ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
        p.setCopyCount(copies);
        p.setCollateCopies(collate);
        return true;
    });
    f.cmdPrint->click();
    // Which page of the preview each printed page is, by the first row code it shows.
    static const QRegularExpression code(QStringLiteral("^P[0-9]{4}$"));
    std::vector<int> seen;
    for (const PdfPage &page : pdfWords(path)) {
        int which = 0;
        for (const PdfWord &w : page.words)
            if (code.match(w.text).hasMatch()) {
                which = f.vp->FindPage(w.text);
                break;
            }
        seen.push_back(which);
    }
    std::vector<int> want;
    for (int c = 0; c < (collate ? copies : 1); ++c)
        for (int k = 1; k <= n; ++k)
            for (int d = 0; d < (collate ? 1 : copies); ++d) want.push_back(lastFirst ? n + 1 - k : k);
    QCOMPARE(seen, want);
}

void TestPrintGrid::mailButtonOpensMailWindow()
{
    auto g = makeGrid(3);
    frmPrint_Grid f;
    f.Connect_Print_Grid(1, g.get(), QStringLiteral("Sales Register"), 0, 0, 0);
    ScriptedBoxes boxes;
    QString attachment, subject, body, pdfText;
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *m = qobject_cast<frmMailIt *>(d);
        QVERIFY(m);
        attachment = m->AttachmentFile();
        subject = m->txtSubject->text();
        body = m->txtBody->toPlainText();
        pdfText = pdfPagesReadHere(attachment).join(QStringLiteral("\n"));
        m->close();
    });
    f.cmdMailIt->click();
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    QVERIFY(boxes.calls.isEmpty());
    // The preview went out as a PDF from a private temporary folder...
    QVERIFY(!attachment.isEmpty());
    QVERIFY(QFileInfo(attachment).absolutePath() + QLatin1Char('/') != AppFolder);
    QVERIFY(pdfText.contains(QStringLiteral("Sales Register")));
    QVERIFY(pdfText.contains(QStringLiteral("Party 3")));
    QCOMPARE(subject, QStringLiteral("From Shree Ganesh Traders"));
    QVERIFY(body.startsWith(QStringLiteral("Dear Sir \nPlease find the attached Sales Register")));
    // ...which is gone once the mail window has closed.
    QVERIFY(!QFileInfo::exists(attachment));
}

void TestPrintGrid::mailPdfStaysInItsFolder_data()
{
    QTest::addColumn<bool>("whileMailing");  // else between two mails, before the PDF is written
    QTest::newRow("moved before the PDF is written") << false;
    QTest::newRow("moved while the mail window is open") << true;
}

// The temporary folder is a group's (setgid, no sticky bit), and another member renames the
// window's working folder and puts a link to a folder of the user's in its place. The PDF is
// written, mailed and removed in the working folder all the same, and the user's own file of
// that name stays as it was.
void TestPrintGrid::mailPdfStaysInItsFolder()
{
    QFETCH(bool, whileMailing);
    const GroupTempFolder folders(QStringLiteral("qe_grd_temp.pdf"));
    QVERIFY(folders.ready());

    auto g = makeGrid(3);
    frmPrint_Grid f;
    f.Connect_Print_Grid(1, g.get(), QStringLiteral("Sales Register"), 0, 0, 0);
    ScriptedBoxes boxes;
    if (!whileMailing) {
        // The first mail makes the working folder.
        ThisApp::PushModalDriver([](QDialog *d) { d->close(); });
        f.cmdMailIt->click();
        QCOMPARE(ThisApp::PendingModalDrivers(), 0);
        QVERIFY(folders.moveWorkFolderToHome());
    }
    QString pdfText;
    bool inWorkFolder = false;
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *m = qobject_cast<frmMailIt *>(d);
        QVERIFY(m);
        if (whileMailing) QVERIFY(folders.moveWorkFolderToHome());
        pdfText = pdfPagesReadHere(m->AttachmentFile()).join(QStringLiteral("\n"));
        inWorkFolder = folders.pdfInMovedFolder();
        m->close();
    });
    f.cmdMailIt->click();
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    QVERIFY(boxes.calls.isEmpty());
    // The user's own file is as it was; the PDF was written, read and removed in the working folder.
    QCOMPARE(folders.homeChanged(), QString());
    QVERIFY(pdfText.contains(QStringLiteral("Sales Register")));
    QVERIFY(inWorkFolder);
    QVERIFY(!folders.pdfInMovedFolder());
}

void TestPrintGrid::shownModallyThroughOpener()
{
    auto g = makeGrid(4);
    QString heading;
    bool landscape = false;
    int pages = 0;
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *f = qobject_cast<frmPrint_Grid *>(d);
        QVERIFY(f);
        QVERIFY(f->isModal());
        heading = f->txtPrintHeading->toPlainText();
        landscape = f->optPgOri[1]->isChecked();
        pages = f->vp->PageCount();
        // Closing with the focus on the margin scroll bar, as after a drag of it.
        f->activateWindow();
        f->hs_lm->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        f->cmdClose->click();
    });
    frmPrint_Grid::ShowPrintGrid(g.get(), QStringLiteral("&GSTR1"), 1, 0, 0);
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    QCOMPARE(heading, QStringLiteral("GSTR1"));
    QVERIFY(landscape);
    QCOMPARE(pages, 1);
    // The window is gone once it has closed.
    for (QWidget *w : QApplication::topLevelWidgets()) QVERIFY(!qobject_cast<frmPrint_Grid *>(w));
}

void TestPrintGrid::renderRecordset()
{
    frmPrint_Grid f;
    const int accounts = int(cSQL->GetValue_Long(QStringLiteral("Select Count(*) From Accounts")));
    QVERIFY(accounts > 0);
    f.RenderRecordset(QStringLiteral("Select AccountID, AccountName, OpeningBalance From Accounts Order By AccountID"), 0);
    QePrintEngine &vp = *f.vp;
    QVERIFY(vp.IsDocEnded());
    // Header row: field names, bold on yellow.
    const auto head = cellTexts(vp, 1, 1, 1, 2);
    QCOMPARE(head.size(), size_t(1));
    QCOMPARE(head[0]->text, QStringLiteral("AccountName"));
    QVERIFY(vp.Fonts()[size_t(head[0]->font)].bold);
    int yellow = 0;
    for (const Op *op : ops(vp, 1, Op::Fill))
        if (op->row == 1 && QColor::fromRgba(op->color) == QColor(255, 255, 0)) ++yellow;
    QCOMPARE(yellow, 3);
    // One table row per record, on as many pages as they take.
    int rows = 0;
    for (int p = 1; p <= vp.PageCount(); ++p) rows += int(rowsOnPage(vp, p, 1, false).size());
    QCOMPARE(rows, accounts + 1);
    // A query without rows leaves the preview as it was.
    const int pages = vp.PageCount();
    f.RenderRecordset(QStringLiteral("Select AccountID From Accounts Where AccountID < 0"));
    QCOMPARE(vp.PageCount(), pages);
}

QTEST_MAIN(TestPrintGrid)
#include "tst_printgrid.moc"
