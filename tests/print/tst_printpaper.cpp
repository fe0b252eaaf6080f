// Printing for the paper it is given: the print dialog's page range reaches every page of the
// paper chosen in it, a grid's columns share narrow paper so that its words and figures stay whole,
// a printed row is as high as its texts at the printed widths, and a text is as wide to the engine
// as Qt lays it out in the font it is painted in.
#include "print/frmPrint_Grid.h"

#include "core/QeGlobals.h"
#include "platform/grid/QeFlexGrid.h"
#include "platform/print/QePrintEngine.h"
#include "platform/print/QeVSPrinter.h"
#include "records/masters/Companies_class.h"

#include "PrintTestHelpers.h"
#include "TestSupport.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QHash>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>
#include <set>

using namespace printtest;

class TestPrintPaper : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void printDialogRangeReachesEveryPageOfThePaper();
    void narrowPaperKeepsWordsWhole_data();
    void narrowPaperKeepsWordsWhole();
    void narrowPaperContinuesTheColumns();
    void everyPageNamesItsRows_data();
    void everyPageNamesItsRows();
    void bodyAtTheSizeItsLinesAsk_data();
    void bodyAtTheSizeItsLinesAsk();
    void rowsAsHighAsTheirPrintedTexts();
    void textWidthsAreTheFontsOwn_data();
    void textWidthsAreTheFontsOwn();
    void emptyColumnKeepsItsCaption_data();
    void emptyColumnKeepsItsCaption();
    void indianNamesStayInTheirCells_data();
    void indianNamesStayInTheirCells();
    void paperThatCannotHoldTheGridSaysSo_data();
    void paperThatCannotHoldTheGridSaysSo();
    void wordNoColumnHoldsBreaksBetweenItsLetters_data();
    void wordNoColumnHoldsBreaksBetweenItsLetters();
    void paperTooNarrowForAFigureSaysWhatItNeeds_data();
    void paperTooNarrowForAFigureSaysWhatItNeeds();
    void pageNumberNeverStandsOverARow_data();
    void pageNumberNeverStandsOverARow();
    void figureWidthsFollowTheGridLines();

private:
    std::unique_ptr<TestDatabase> m_db;
};

namespace {

// A ledger as the quick ledger shows it (its columns, their widths on screen and kinds) in Arial
// 8: serial number, voucher kind, date, voucher number, the other account, remarks, debit,
// credit, range sum and overdue days, each row's remark one of `remarks` in turn, and a totals
// row in bold. Every row is three lines high on screen, as the ledger's narrow columns wrap it there.
std::unique_ptr<QeFlexGrid> makeLedger(int rows, const QStringList &remarks, bool gridLines = true)
{
    auto g = std::make_unique<QeFlexGrid>();
    if (!gridLines) g->setGridLines(QeFlexGrid::flexGridNone);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8);
    g->setFont(font);
    g->setCols(10);
    g->setRows(rows + 2);
    g->setFixedRows(1);
    g->setFixedCols(0);
    g->setWordWrap(true);
    const QStringList head = {QStringLiteral("SrNo"),     QStringLiteral("VType"),   QStringLiteral("VouDate"),
                              QStringLiteral("VouNo"),    QStringLiteral("With Acc"), QStringLiteral("Remarks"),
                              QStringLiteral("Debit"),    QStringLiteral("Credit"),  QStringLiteral("RngSum"),
                              QStringLiteral("OD")};
    const int widths[] = {600, 1500, 1200, 1500, 2000, 2000, 1300, 1300, 1300, 500};
    for (int c = 0; c < 10; ++c) {
        g->setTextMatrix(0, c, head[c]);
        g->setColWidth(c, widths[c]);
    }
    for (int c : {6, 7, 8}) {
        g->setColDataType(c, QeFlexGrid::flexDTCurrency);
        g->setColAlignment(c, QeFlexGrid::flexAlignRightCenter);
    }
    const QStringList kinds = {QStringLiteral("Sales"), QStringLiteral("Receipt"), QStringLiteral("Payment")};
    const QStringList numbers = {QStringLiteral("SL/%1"), QStringLiteral("RCPT-1%1"), QStringLiteral("PMT-00%1")};
    const QStringList accounts = {QStringLiteral("Sales"), QStringLiteral("ICICI Bank - 0042"), QStringLiteral("Cash")};
    qint64 balance = -12345670;    // paise
    for (int r = 1; r <= rows; ++r) {
        const int k = r % 3;
        const qint64 amount = 1797630 + 123457 * r;
        balance += k == 0 ? amount : -amount;
        g->setTextMatrix(r, 0, QString::number(r));
        g->setTextMatrix(r, 1, kinds[k]);
        g->setTextMatrix(r, 2, QStringLiteral("4/1/2026"));
        g->setTextMatrix(r, 3, numbers[k].arg(r, 4, 10, QLatin1Char('0')));
        g->setTextMatrix(r, 4, accounts[k]);
        g->setTextMatrix(r, 5, remarks[(r - 1) % remarks.size()]);
        g->setTextMatrix(r, k == 0 ? 6 : 7, QStringLiteral("%1.%2").arg(amount / 100).arg(amount % 100, 2, 10, QLatin1Char('0')));
        g->setTextMatrix(r, 8, QStringLiteral("%1%2.%3").arg(balance < 0 ? QStringLiteral("-") : QString())
                                   .arg(std::abs(balance) / 100)
                                   .arg(std::abs(balance) % 100, 2, 10, QLatin1Char('0')));
        g->setTextMatrix(r, 9, k == 0 ? QStringLiteral("255") : QStringLiteral("CLR"));
    }
    g->setTextMatrix(rows + 1, 5, QStringLiteral("Total"));
    g->setTextMatrix(rows + 1, 6, QStringLiteral("9876543.21"));
    g->setTextMatrix(rows + 1, 7, QStringLiteral("8765432.10"));
    g->setTextMatrix(rows + 1, 8, QStringLiteral("-1111111.11"));
    g->setCell(QeFlexGrid::flexcpFontBold, rows + 1, 0, rows + 1, 9, true);
    for (int r = 1; r <= rows + 1; ++r) g->setRowHeight(r, 3 * g->RowHeight(r));
    return g;
}

} // namespace

void TestPrintPaper::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    cCompany->setCompanyName(QStringLiteral("Shree Ganesh Traders"));
}

void TestPrintPaper::cleanup() { QePrintEngine::SetPrintDialogDriver({}); }

// The pages the print dialog lets the person ask for reach every page of the paper chosen in it,
// though the preview's paper holds fewer of them; a range that ends past the last page on that
// paper ends at it, and one that starts past it prints nothing and says how many pages there are.
void TestPrintPaper::printDialogRangeReachesEveryPageOfThePaper()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pages.pdf"));
    QePrintEngine e;
    e.BuildDoc(numberedRowsDocument);
    const int previewPages = e.PageCount();
    QePrintEngine there;
    there.setPaperSize(QPageSize::A5);
    numberedRowsDocument(there);
    const int pagesThere = there.PageCount();
    QVERIFY2(pagesThere > previewPages + 1, qPrintable(QStringLiteral("%1 and %2").arg(previewPages).arg(pagesThere)));
    // A5 and pages `from` to `to`, typed into boxes that take no page past the last they reach.
    auto ask = [&](int from, int to) {
        QePrintEngine::SetPrintDialogDriver([&path, from, to](QPrinter &p, int lastPage) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(path);
            p.setPageSize(QPageSize(QPageSize::A5));
            p.setFromTo(std::min(from, lastPage), std::min(to, lastPage));
            return true;
        });
    };
    QString why;
    ask(previewPages + 1, pagesThere);
    QCOMPARE(e.PrintDoc(nullptr, 1, QStringLiteral("Rows"), &why), QePrintEngine::prPrinted);
    const QStringList texts = pdfPages(path);
    QCOMPARE(texts.size(), pagesThere - previewPages);
    static const QRegularExpression rowCode(QStringLiteral("^[RL][0-9]{3}$"));
    for (int k = 0; k < texts.size(); ++k) {
        const int page = previewPages + 1 + k;
        for (const QString &t : there.PageTexts(page))
            if (rowCode.match(t).hasMatch())
                QVERIFY2(texts[k].contains(t), qPrintable(QStringLiteral("page %1 lacks %2").arg(page).arg(t)));
    }

    // A To past the last page on that paper (the box takes any page up to LastPageOffered) ends
    // at the last page: no page is printed that the document does not have.
    QVERIFY(QFile::remove(path));
    ask(pagesThere - 1, pagesThere + 2);
    QCOMPARE(e.PrintDoc(nullptr, 1, QStringLiteral("Rows"), &why), QePrintEngine::prPrinted);
    const QStringList last = pdfPages(path);
    QCOMPARE(last.size(), 2);
    QCOMPARE(last.back(), texts.back());

    QVERIFY(QFile::remove(path));
    ask(pagesThere + 1, pagesThere + 3);
    QCOMPARE(e.PrintDoc(nullptr, 1, QStringLiteral("Rows"), &why), QePrintEngine::prFailed);
    QCOMPARE(why, QStringLiteral("On the chosen paper the document has %1 pages: there is no page %2.")
                      .arg(pagesThere)
                      .arg(pagesThere + 1));
    QVERIFY(!QFile::exists(path));
}

// A ledger printed on paper narrower than its columns (through the print dialog, which lays it
// out again): its columns share the page so that every voucher number, code, date and figure
// prints whole, on one line, the range sums and totals among them, at the ledger's size, while
// the figure columns give what they have to spare to the words of the remarks. On A4 every word
// of a remark prints whole too; on A5, where every cell keeps its padding, a word gives way only
// where no column keeps room it does not use.
void TestPrintPaper::narrowPaperKeepsWordsWhole_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<bool>("everyWord");
    QTest::newRow("A5") << int(QPageSize::A5) << false;
    QTest::newRow("A4") << int(QPageSize::A4) << true;
}

void TestPrintPaper::narrowPaperKeepsWordsWhole()
{
    QFETCH(int, paper);
    QFETCH(bool, everyWord);
    const QStringList remarks = {
        QStringLiteral("Being amount received from Shah Pharma against our bills up to 02/03/2026, deposited in ICICI Bank - 0042"),
        QStringLiteral("Received by NEFT, UTR SBINR520260313441"),
        QStringLiteral("Receipt RCPT-10404 cleared"),
        QStringLiteral("Supply against order PO/7442, 6 item(s), freight paid by us"),
    };
    auto g = makeLedger(12, remarks);
    frmPrint_Grid f;
    f.Connect_Print_Grid(1, g.get(), QStringLiteral("Ledger"), 0, 0, 0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ledger.pdf"));
    printOnPaper(path, QPageSize::PageSizeId(paper));
    ScriptedBoxes boxes;
    f.cmdPrint->click();
    QVERIFY(boxes.calls.isEmpty());
    const std::vector<PdfPage> pages = pdfWords(path);
    QVERIFY(!pages.empty());
    QHash<QString, int> found;
    QHash<QString, double> height;
    for (const PdfPage &page : pages) {
        for (const PdfWord &w : page.words) {
            ++found[w.text];
            height.insert(w.text, w.box.height());
            const QString where = QStringLiteral("\"%1\" at %2..%3 of %4").arg(w.text).arg(w.box.left()).arg(w.box.right())
                                      .arg(page.size.width());
            QVERIFY2(w.box.left() >= 200 - 2 && w.box.right() <= page.size.width() - 400 + 2, qPrintable(where));
        }
    }
    // Every word of every cell whole, as often as the ledger holds it (but a word of the accounts
    // and remarks that gives way); the body's at one size.
    QHash<QString, int> held, ofWords;
    for (int r = 0; r < g->Rows(); ++r)
        for (int c = 0; c < g->Cols(); ++c)
            for (const QString &word : g->TextMatrix(r, c).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                ++held[word];
                if (r > 0 && (c == 4 || c == 5)) ++ofWords[word];
            }
    QString words;
    for (const PdfPage &page : pages)
        for (const PdfWord &w : page.words) words += w.text + QLatin1Char(' ');
    int gaveWay = 0;
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        if (found.value(it.key()) >= it.value()) continue;
        QVERIFY2(!everyWord && ofWords.value(it.key()) == it.value(),
                 qPrintable(QStringLiteral("\"%1\" %2 times of %3 in: %4").arg(it.key()).arg(found.value(it.key()))
                                .arg(it.value()).arg(words)));
        ++gaveWay;
    }
    const double size = height.value(QStringLiteral("Receipt"));
    QVERIFY(size > 0);
    for (int r = 1; r < g->Rows(); ++r)
        for (int c : {3, 5, 6, 7, 8})
            for (const QString &word : g->TextMatrix(r, c).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                QVERIFY2(std::abs(height.value(word) - size) < 0.5 || (c == 5 && !found.contains(word)),
                         qPrintable(QStringLiteral("%1 is %2 high, the ledger's words %3").arg(word).arg(height.value(word)).arg(size)));
    if (gaveWay == 0) return;
    // Laid out on that paper as the dialog lays it: no column keeps room it does not use.
    frmPrint_Grid onPaper;
    const QSizeF chosen = paperAsChosen(QPageSize::PageSizeId(paper), false);
    onPaper.vp->setPaperSize(chosen.width(), chosen.height());
    onPaper.Connect_Print_Grid(1, g.get(), QStringLiteral("Ledger"), 0, 0, 0);
    const QString unused = roomLeftWhileCut(*onPaper.vp, drawnTable(*onPaper.vp), 1,
                                            [&](int row, int col) { return g->TextMatrix(row - 1, col - 1); });
    QVERIFY2(unused.isEmpty(), qPrintable(unused));
}

// A ledger on paper too narrow for all its words whole side by side: every word prints whole, the
// columns continuing on a further page, the first column leading each.
void TestPrintPaper::narrowPaperContinuesTheColumns()
{
    const QString code = QStringLiteral("Interbranchreconciliationadjustment");
    auto g = makeLedger(6, {QStringLiteral("NEFT %1 deposited").arg(code), QStringLiteral("Receipt cleared")});
    for (int r = 1; r <= 6; ++r) g->setTextMatrix(r, 4, QStringLiteral("Consolidatedbranchesaccount Mumbai"));
    frmPrint_Grid f;
    f.Connect_Print_Grid(1, g.get(), QStringLiteral("Ledger"), 0, 0, 0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ledger.pdf"));
    printOnPaper(path, QPageSize::A5);
    ScriptedBoxes boxes;
    f.cmdPrint->click();
    QVERIFY(boxes.calls.isEmpty());
    QHash<QString, int> found;
    QString words;
    const std::vector<PdfPage> pages = pdfWords(path);
    QCOMPARE(int(pages.size()), 2);
    for (const PdfPage &page : pages) {
        QStringList onPage;
        for (const PdfWord &w : page.words) {
            ++found[w.text];
            onPage << w.text;
            words += w.text + QLatin1Char(' ');
        }
        // The rows named on both pages: their numbers.
        for (const QString number : {QStringLiteral("SrNo"), QStringLiteral("1"), QStringLiteral("6")})
            QVERIFY2(onPage.contains(number), qPrintable(onPage.join(QLatin1Char(' '))));
    }
    for (const QString word : {code, QStringLiteral("deposited"), QStringLiteral("Mumbai"), QStringLiteral("NEFT"),
                               QStringLiteral("Consolidatedbranchesaccount"), QStringLiteral("Receipt"),
                               QStringLiteral("cleared"), QStringLiteral("RCPT-10004"), QStringLiteral("PMT-000005")})
        QVERIFY2(found.value(word) > 0, qPrintable(QStringLiteral("\"%1\" not whole in: %2").arg(word, words)));
    // Laid out on A5 as the dialog lays it: no word cut, every cell with its padding.
    frmPrint_Grid onA5;
    const QSizeF chosen = paperAsChosen(QPageSize::A5, false);
    onA5.vp->setPaperSize(chosen.width(), chosen.height());
    onA5.Connect_Print_Grid(1, g.get(), QStringLiteral("Ledger"), 0, 0, 0);
    const DrawnTable t = drawnTable(*onA5.vp);
    const auto text = [&](int row, int col) { return g->TextMatrix(row - 1, col - 1); };
    QVERIFY(cutWords(*onA5.vp, t, 1, text).empty());
    const QString padding = paddingLost(*onA5.vp, t);
    QVERIFY2(padding.isEmpty(), qPrintable(padding));
}

namespace {

// Grids whose columns continue on further pages of A6, each with the columns that name its rows:
// "two fixed": a code and a party's name fixed at the left, together wider than half the page,
//   then voucher numbers, dates and remarks;
// "wide first": no fixed column and none marked, a first column of names wider than half the
//   page, then the voucher numbers (the first column of codes), dates and figures;
// "IRN": the customer's code marked and fixed under a caption of many words, beside a 64-letter
//   IRN that stands beside the caption's widest word but not beside the caption on one line, and
//   figures;
// "codes": the same beside six columns of 15-letter codes: three stand beside the caption's
//   widest word, two beside the caption on one line.
std::unique_ptr<QeFlexGrid> makeNamedGrid(const QString &kind, int rows)
{
    auto g = std::make_unique<QeFlexGrid>();
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8);
    g->setFont(font);
    g->setFixedRows(1);
    g->setFixedCols(0);
    QStringList head;
    std::function<QString(int, int)> cell;
    if (kind == QLatin1String("two fixed")) {
        head = {QStringLiteral("Code"), QStringLiteral("Party"), QStringLiteral("VNo"), QStringLiteral("Dated"),
                QStringLiteral("Remarks"), QStringLiteral("Amount")};
        cell = [&](int r, int c) {
            switch (c) {
            case 0: return QStringLiteral("CUST-SOUTH-%1").arg(1000 + r);
            case 1: return QStringLiteral("Subrahmanyeswaraswamy Traders");
            case 2: return QStringLiteral("SL/%1/26-27").arg(r, 5, 10, QLatin1Char('0'));
            case 3: return QStringLiteral("14-Nov-2026.");
            case 4: return QStringLiteral("Supply against order PO/7442, freight paid by us");
            default: return QStringLiteral("%1.50").arg(1797630 + 1234 * r);
            }
        };
    } else if (kind == QLatin1String("wide first")) {
        head = {QStringLiteral("Party"), QStringLiteral("VNo"), QStringLiteral("Dated"), QStringLiteral("Taxable"),
                QStringLiteral("CGST"), QStringLiteral("SGST"), QStringLiteral("Amount")};
        cell = [&](int r, int c) {
            switch (c) {
            case 0: return QStringLiteral("Sri-Venkateswara-Pharmaceutical-Distributors-Vijayawada");
            case 1: return QStringLiteral("SL/%1/26-27").arg(r, 5, 10, QLatin1Char('0'));
            case 2: return QStringLiteral("14-Nov-2026.");
            default: return QStringLiteral("%1.50").arg(1797630 + 1234 * r * c);
            }
        };
    } else {
        // The customer's code under a caption of many words, which needs no more than its widest
        // word: beside it a 64-letter IRN (on A6 turned), or six columns of 15-letter codes.
        head = {kind == QLatin1String("IRN") ? QStringLiteral("Customer Code as Entered in the Books of Account")
                                             : QStringLiteral("Customer Code as in the Books")};
        if (kind == QLatin1String("IRN"))
            head << QStringLiteral("IRN") << QStringLiteral("Taxable") << QStringLiteral("CGST") << QStringLiteral("SGST")
                 << QStringLiteral("Amount");
        else head << QStringLiteral("C1") << QStringLiteral("C2") << QStringLiteral("C3") << QStringLiteral("C4")
                  << QStringLiteral("C5") << QStringLiteral("C6");
        cell = [kind](int r, int c) {
            if (c == 0) return QStringLiteral("C-%1").arg(1000 + r);
            if (kind == QLatin1String("IRN"))
                return c == 1 ? QStringLiteral("%1").arg(r, 2, 10, QLatin1Char('0')) + QStringLiteral("a3f9c2e07b4d").repeated(5)
                                    + QStringLiteral("9e")
                              : QStringLiteral("%1.50").arg(1797630 + 1234 * r * c);
            return QStringLiteral("BR%1RECONCILE%2").arg(c).arg(r, 3, 10, QLatin1Char('0'));
        };
    }
    const int cols = int(head.size());
    g->setCols(cols);
    g->setRows(rows + 1);
    for (int c = 0; c < cols; ++c) g->setTextMatrix(0, c, head[c]);
    for (int r = 1; r <= rows; ++r)
        for (int c = 0; c < cols; ++c) g->setTextMatrix(r, c, cell(r, c));
    if (kind == QLatin1String("two fixed")) g->setFixedCols(2);
    if (kind == QLatin1String("IRN") || kind == QLatin1String("codes")) {
        g->setFixedCols(1);
        g->setColNamesRow(0, true);
    }
    for (int c = 0; c < cols; ++c)
        if (head[c] == QLatin1String("Amount") || head[c] == QLatin1String("Taxable") || head[c].endsWith(QLatin1String("GST"))) {
            g->setColDataType(c, QeFlexGrid::flexDTCurrency);
            g->setColAlignment(c, QeFlexGrid::flexAlignRightCenter);
        }
    return g;
}

} // namespace

// Where a grid's columns continue on further pages, every page names its rows: the columns the
// window marks (else its fixed columns and its first column of codes) lead every band, none of
// them dropped, at their widest word (so that the other columns' words stand whole beside them
// and the bands are as few as those widths allow), each row where it stands on the other pages
// of its band of rows; and every page says which it is, of how many, and which band of the
// columns it holds, in its bottom margin.
void TestPrintPaper::everyPageNamesItsRows_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QList<int>>("naming");   // the grid's columns that name its rows
    QTest::addColumn<int>("bands");           // the bands of columns; 0: more than one
    QTest::newRow("two fixed columns") << "two fixed" << false << QList<int>{0, 1} << 0;
    QTest::newRow("a first column wider than half the page") << "wide first" << false << QList<int>{1} << 0;
    QTest::newRow("a 64-letter IRN beside a long caption") << "IRN" << true << QList<int>{0} << 0;
    QTest::newRow("bands counted from the caption's widest word") << "codes" << false << QList<int>{0} << 2;
}

void TestPrintPaper::everyPageNamesItsRows()
{
    QFETCH(QString, kind);
    QFETCH(bool, landscape);
    QFETCH(QList<int>, naming);
    QFETCH(int, bands);
    const int rows = 40;
    auto g = makeNamedGrid(kind, rows);
    frmPrint_Grid f;
    f.Connect_Print_Grid(1, g.get(), QStringLiteral("Ledger"), 0, 0, 0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("named.pdf"));
    printOnPaper(path, QPageSize::A6, landscape);
    ScriptedBoxes boxes;
    f.cmdPrint->click();
    QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.calls.value(0).prompt));
    // As the dialog lays it out on A6: every word whole, every cell with its padding.
    frmPrint_Grid onA6;
    const QSizeF chosen = paperAsChosen(QPageSize::A6, landscape);
    onA6.vp->setPaperSize(chosen.width(), chosen.height());
    onA6.Connect_Print_Grid(1, g.get(), QStringLiteral("Ledger"), landscape ? 1 : 0, 0, 0);
    const QePrintEngine &e = *onA6.vp;
    const DrawnTable t = drawnTable(e);
    const auto text = [&](int row, int col) { return g->TextMatrix(row - 1, col - 1); };
    const std::map<int, QString> cut = cutWords(e, t, 1, text);
    QVERIFY2(cut.empty(), qPrintable(cut.empty() ? QString() : cut.begin()->second));
    const QString padding = paddingLost(e, t);
    QVERIFY2(padding.isEmpty(), qPrintable(padding));
    // Each page that holds rows of the grid names every one of them in each naming column, where
    // it stands on the other pages of its band of rows (they are laid out alike).
    int pagesOfFirstRow = 0;
    std::map<std::pair<int, int>, double> stands;
    for (int p = 1; p <= e.PageCount(); ++p) {
        std::map<std::pair<int, int>, QString> shown;
        std::set<int> rowsHere;
        for (const Op *op : ops(e, p, Op::Text)) {
            if (op->table != t.table || op->row <= 1) continue;
            if (shown[{op->row, op->col}].isEmpty() && naming.contains(op->col - 1)) {
                const auto [at, made] = stands.try_emplace({op->row, op->col}, op->rect.top());
                QVERIFY2(std::abs(at->second - op->rect.top()) < 0.5,
                         qPrintable(QStringLiteral("page %1, row %2 at %3, at %4 on the band's first page").arg(p).arg(op->row)
                                        .arg(op->rect.top()).arg(at->second)));
            }
            shown[{op->row, op->col}] += op->text;
            rowsHere.insert(op->row);
        }
        if (rowsHere.count(2)) ++pagesOfFirstRow;
        for (const int row : rowsHere)
            for (const int c : naming) {
                const QString here = shown[std::make_pair(row, c + 1)];
                QVERIFY2(QString(here).remove(QLatin1Char(' ')) == text(row, c + 1).remove(QLatin1Char(' ')),
                         qPrintable(QStringLiteral("page %1, row %2: column %3 shows \"%4\"").arg(p).arg(row).arg(c + 1).arg(here)));
            }
    }
    if (bands > 0) QCOMPARE(pagesOfFirstRow, bands);
    else QVERIFY2(pagesOfFirstRow > 1, qPrintable(QString::number(pagesOfFirstRow)));
    // On paper: every page says which it is and which band of the columns it holds, below the
    // table, in the bottom margin.
    const std::vector<PdfPage> pdf = pdfWords(path);
    QCOMPARE(int(pdf.size()), e.PageCount());
    int pagesOfTable = 0;
    for (size_t p = 0; p < pdf.size(); ++p) {
        QStringList words;
        double top = 0;
        for (const PdfWord &w : pdf[p].words) {
            words << w.text;
            if (w.text == QLatin1String("Page")) top = w.box.top();
        }
        const QString line = words.join(QLatin1Char(' '));
        // The pages of a band of rows come one for each band of the columns, in order.
        const bool ofTable = std::any_of(e.Pages()[p].ops.begin(), e.Pages()[p].ops.end(),
                                         [&](const Op &op) { return op.table == t.table && op.kind == Op::Text; });
        const QString number = QStringLiteral("Page %1 of %2").arg(p + 1).arg(pdf.size())
                               + (ofTable ? QStringLiteral(" (columns, part %1 of %2)").arg(pagesOfTable++ % pagesOfFirstRow + 1)
                                                .arg(pagesOfFirstRow)
                                          : QString());
        QVERIFY2(line.contains(number), qPrintable(QStringLiteral("\"%1\" not in: %2").arg(number, line)));
        QVERIFY2(top >= pdf[p].size.height() - e.MarginBottom(), qPrintable(QString::number(top)));
    }
}

// The size a grid's body prints at is the one the print rule takes: of the ways within a tenth of
// the fewest sheets, the fewest bands, then the largest size. Columns of voucher numbers beside
// one of remarks, five rows in Arial 10 on A5, take one sheet at any size: where the numbers and
// the remarks' widest word stand side by side at the grid's size, the body keeps it (the remarks
// wrapped as they must); else it prints at the largest size at which they stand side by side, a
// twip more holding them no longer; where not even 7 points holds them, the columns continue on
// a second page. Every number whole, at one size.
void TestPrintPaper::bodyAtTheSizeItsLinesAsk_data()
{
    QTest::addColumn<int>("codes");          // columns of voucher numbers beside one of remarks
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("size");       // "own", "smaller" (than its own) or "any" (from 7 points)
    QTest::addColumn<int>("pages");
    const QString remark = QStringLiteral("Received against the bills of March and April in full");
    QTest::newRow("four columns, a remark that stands on a line: at the grid's size") << 4 << "Cleared" << "own" << 1;
    QTest::newRow("four columns, a remark wrapped at the grid's size: at the grid's size") << 4 << remark << "own" << 1;
    QTest::newRow("six columns: the largest size that holds them side by side") << 6 << remark << "smaller" << 1;
    QTest::newRow("eight columns: continued") << 8 << remark << "any" << 2;
}

void TestPrintPaper::bodyAtTheSizeItsLinesAsk()
{
    QFETCH(int, codes);
    QFETCH(QString, remark);
    QFETCH(QString, size);
    QFETCH(int, pages);
    const double own = 10;
    QeFlexGrid g;
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(own);
    g.setFont(font);
    g.setCols(codes + 1);
    g.setRows(6);
    g.setFixedRows(1);
    g.setFixedCols(0);
    for (int c = 0; c < codes; ++c) {
        g.setTextMatrix(0, c, QStringLiteral("V%1").arg(c + 1));
        for (int r = 1; r < 6; ++r) g.setTextMatrix(r, c, QStringLiteral("RCPT-%1").arg(1000 * c + 7 * r, 7, 10, QLatin1Char('0')));
    }
    g.setTextMatrix(0, codes, QStringLiteral("Remarks"));
    for (int r = 1; r < 6; ++r) g.setTextMatrix(r, codes, remark);
    QePrintEngine e;
    e.setPaperSize(QPageSize::A5);
    e.setMarginLeft(200);
    e.setMarginRight(400);
    e.StartDoc();
    e.RenderControl(&g);
    e.EndDoc();
    const DrawnTable t = drawnTable(e);
    QCOMPARE(int(t.columns.size()), codes + 1);
    QCOMPARE(e.PageCount(), pages);
    for (int row = 2; row <= 6; ++row)
        for (int col = 1; col <= codes; ++col) QCOMPARE(t.texts(row, col), QStringList{g.TextMatrix(row - 1, col - 1)});
    std::set<double> sizes;
    for (int row = 2; row <= 6; ++row)
        for (int col = 1; col <= codes + 1; ++col) sizes.insert(e.Fonts()[size_t(t.lines(row, col).front()->font)].size);
    QCOMPARE(int(sizes.size()), 1);
    const double printed = *sizes.begin();
    const QString padding = paddingLost(e, t);
    QVERIFY2(padding.isEmpty(), qPrintable(padding));
    if (size == QLatin1String("own")) QCOMPARE(printed, own);
    if (size == QLatin1String("any")) QVERIFY2(printed >= 7 && printed <= own, qPrintable(QString::number(printed)));
    if (size != QLatin1String("smaller")) return;
    QVERIFY2(printed < own && printed >= 7, qPrintable(QString::number(printed)));
    // The lines the remark takes at a size, its column as wide as the numbers leave the page;
    // 0 where the numbers and the remark's widest word do not stand side by side.
    QePrintEngine measure;
    auto linesAt = [&](double points) {
        measure.setFont({QStringLiteral("Arial"), points, false, false, false});
        double room = e.PageWidth() - 600;
        for (int c = 0; c < codes; ++c) {
            double widest = measure.TextWidth(g.TextMatrix(0, c));
            for (int r = 1; r < 6; ++r) widest = std::max(widest, measure.TextWidth(g.TextMatrix(r, c)));
            room -= widest + 2 * PadX;
        }
        const double width = room - 2 * PadX - 0.02;
        int lines = 1;
        QString line;
        for (const QString &word : remark.split(QLatin1Char(' '))) {
            if (measure.TextWidth(word) > width || measure.TextWidth(QStringLiteral("Remarks")) > width) return 0;
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (measure.TextWidth(longer) <= width) {
                line = longer;
            } else {
                ++lines;
                line = word;
            }
        }
        return lines;
    };
    // Side by side at the size printed, and no longer a twip larger.
    QVERIFY2(linesAt(printed) > 0, qPrintable(QString::number(printed)));
    QVERIFY2(linesAt(printed + 0.05) == 0, qPrintable(QString::number(printed)));
}

// A printed row is as high as its texts at the printed widths, whatever its height on screen: a
// ledger whose rows are three lines high on screen, whose remarks take one line across a
// landscape page (and wrap on a portrait one), takes the sheets its rows' printed lines take as
// the print rule counts them, and its long remark goes on over lines, whole, in both.
void TestPrintPaper::rowsAsHighAsTheirPrintedTexts()
{
    const QStringList remarks = {QStringLiteral("Supply against order PO/7442, 6 item(s), freight paid by us"),
                                 QStringLiteral("Being amount received from Shah Pharma against bills of March")};
    auto g = makeLedger(150, remarks);
    const QString longRemark = numberedWords(600);
    g->setTextMatrix(40, 5, longRemark);
    frmPrint_Grid f;
    f.Connect_Print_Grid(1, g.get(), QStringLiteral("Ledger"), 0, 0, 0);
    QTemporaryDir dir;
    int pages[2] = {0, 0};
    for (const int orientation : {0, 1}) {
        if (orientation == 1) f.optPgOri[1]->click();
        QCOMPARE(f.vp->Orientation(), orientation);
        pages[orientation] = f.vp->PageCount();
        QCOMPARE(pages[orientation], QePrintEngine::LastGridWays().sheets);
        const QString path = dir.filePath(QStringLiteral("ledger%1.pdf").arg(orientation));
        QVERIFY(f.vp->ExportPDF(path));
        QStringList words;
        for (const PdfPage &page : pdfWords(path))
            for (const PdfWord &w : page.words) words << w.text;
        const QString missing = firstMissing(words.join(QLatin1Char(' ')), longRemark + QStringLiteral(" 41 Payment"));
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 lacks %2").arg(orientation ? "landscape" : "portrait", missing)));
    }
}

// A text is as wide in the engine as Qt lays it out in the font the engine paints it in (its size
// in twips as pixels, without hinting or shaping): kerned pairs, letters of other alphabets and
// signs included, so that no line is laid out narrower than it prints.
void TestPrintPaper::textWidthsAreTheFontsOwn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QString>("text");
    QTest::newRow("Arial, kerned pairs") << "Arial" << 8.0 << false << false << "AVAWAY To. Ty, Wa Yo LT P. r. 11";
    QTest::newRow("Calibri, a ledger line") << "Calibri" << 10.0 << false << false
                                           << "Kaveri Sarees, Nashik: RCPT-10404 12,34,567.00 Dr";
    QTest::newRow("Calibri bold, ligature letters") << "Calibri" << 9.0 << true << false << "Tax Invoice office fluff ffi";
    QTest::newRow("Times italic, accented letters") << "Times New Roman" << 10.0 << false << true
                                                    << QString::fromUtf8("Café señor Œuvre Łódź ǅ");
    QTest::newRow("Courier, blanks") << "Courier New" << 8.0 << false << false << "Bilty No   :  Transport  :";
    QTest::newRow("Arial, Greek, Cyrillic and the rupee") << "Arial" << 10.0 << true << false
                                                         << QString::fromUtf8("Ωμέγα Привет ₹ 500 € 20 ½");
}

void TestPrintPaper::textWidthsAreTheFontsOwn()
{
    QFETCH(QString, name);
    QFETCH(double, size);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(QString, text);
    QePrintEngine e;
    e.setFont({name, size, bold, italic, false});
    QFont painted(QePrintEngine::ResolveFamily(name));
    painted.setPixelSize(int(std::lround(size * 20)));
    painted.setBold(bold);
    painted.setItalic(italic);
    painted.setHintingPreference(QFont::PreferNoHinting);
    painted.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferNoShaping));
    const QFontMetricsF laidOut(painted);
    // The whole text and every stretch of it a line could end at.
    QStringList stretches{text};
    for (qsizetype i = 1; i < text.size(); ++i) stretches << text.left(i) << text.mid(i);
    for (const QString &stretch : stretches)
        QVERIFY2(e.TextWidth(stretch) == laidOut.horizontalAdvance(stretch),
                 qPrintable(QStringLiteral("\"%1\": %2 against %3").arg(stretch).arg(e.TextWidth(stretch), 0, 'f', 4)
                                .arg(laidOut.horizontalAdvance(stretch), 0, 'f', 4)));
}


void TestPrintPaper::emptyColumnKeepsItsCaption_data()
{
    QTest::addColumn<int>("paper");
    QTest::newRow("A6") << int(QPageSize::A6);
    QTest::newRow("A5") << int(QPageSize::A5);
    QTest::newRow("A4") << int(QPageSize::A4);
}

// A party with sales only: its ledger's Credit column holds no figure. On any paper the column
// keeps its caption whole, at the body's size or larger, beside Debit's and over none of it.
void TestPrintPaper::emptyColumnKeepsItsCaption()
{
    QFETCH(int, paper);
    auto g = makeLedger(12, {QStringLiteral("Supply against order")});
    for (int r = 1; r < g->Rows(); ++r) {
        if (g->TextMatrix(r, 7).isEmpty()) continue;
        g->setTextMatrix(r, 6, g->TextMatrix(r, 7));
        g->setTextMatrix(r, 7, QString());
    }
    QePrintEngine e;
    e.setPaperSize(QPageSize::PageSizeId(paper));
    e.StartDoc();
    e.RenderControl(g.get());
    e.EndDoc();
    const DrawnTable t = drawnTable(e);
    QCOMPARE(t.texts(1, 8), QStringList{QStringLiteral("Credit")});
    double body = 0;
    for (const Op *op : t.lines(2, 7)) body = e.Fonts()[size_t(op->font)].size;
    QVERIFY(body >= 7);
    QVERIFY(e.Fonts()[size_t(t.lines(1, 8).front()->font)].size >= body);
    const QString overlap = textsOverlapping(e);
    QVERIFY2(overlap.isEmpty(), qPrintable(overlap));
    const QString padding = paddingLost(e, t);
    QVERIFY2(padding.isEmpty(), qPrintable(padding));
}

void TestPrintPaper::indianNamesStayInTheirCells_data()
{
    QTest::addColumn<int>("paper");
    QTest::newRow("A4") << int(QPageSize::A4);
    QTest::newRow("A6") << int(QPageSize::A6);
}

// Names in Malayalam and Tamil, whose letters carry signs that may stand past their advance (a
// Malayalam word ending in its virama does), in a column as wide as its widest name: every glyph
// of them is drawn inside its cell's padding, on wide and on narrow paper.
void TestPrintPaper::indianNamesStayInTheirCells()
{
    QFETCH(int, paper);
    // The widest, which sets its column's width, ends in the virama.
    const QStringList names = {QStringLiteral("ഏജൻസീസ്"), QStringLiteral("ശ്രീ കൃഷ്ണ"), QStringLiteral("க்ஷேத்ரா"),
                               QStringLiteral("ஸ்ரீ லக்ஷ்மி")};
    QeFlexGrid g;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9);
    g.setFont(font);
    g.setCols(4);
    g.setRows(int(names.size()) + 1);
    g.setFixedRows(1);
    g.setFixedCols(0);
    g.setTextMatrix(0, 0, QStringLiteral("Party"));
    g.setTextMatrix(0, 1, QStringLiteral("Name"));
    g.setTextMatrix(0, 2, QStringLiteral("Remarks"));
    g.setTextMatrix(0, 3, QStringLiteral("Amount"));
    // Each name read as one; the remarks beside them take every twip the names leave, so that
    // the names' column is as wide as the widest name and no wider.
    g.setColReadAsOne(1, true);
    for (int r = 1; r <= int(names.size()); ++r) {
        g.setTextMatrix(r, 0, QStringLiteral("P%1").arg(r));
        g.setTextMatrix(r, 1, names[r - 1]);
        g.setTextMatrix(r, 2, numberedWords(600));
        g.setTextMatrix(r, 3, QStringLiteral("1234.50"));
    }
    QePrintEngine e;
    e.setPaperSize(QPageSize::PageSizeId(paper));
    e.StartDoc();
    e.RenderControl(&g);
    e.EndDoc();
    const DrawnTable t = drawnTable(e);
    int checked = 0;
    for (int row = 2; row <= int(names.size()) + 1; ++row) {
        for (const Op *op : t.lines(row, 2)) {
            // The glyphs' ink as Qt lays the line out in the printed font.
            QFont f(QePrintEngine::ResolveFamily(e.Fonts()[size_t(op->font)].name));
            f.setPixelSize(qRound(e.Fonts()[size_t(op->font)].size * 20));
            QTextLayout layout(op->text, f);
            layout.beginLayout();
            layout.createLine().setLineWidth(1e6);
            layout.endLayout();
            double right = 0;
            for (const QGlyphRun &run : layout.glyphRuns())
                for (qsizetype i = 0; i < run.glyphIndexes().size(); ++i)
                    right = std::max(right, run.positions()[i].x() + run.rawFont().boundingRect(run.glyphIndexes()[i]).right());
            QVERIFY2(op->rect.left() + right <= t.right(2) - PadX + 0.5,
                     qPrintable(QStringLiteral("\"%1\" inked to %2, its cell's padding starts at %3")
                                    .arg(op->text).arg(op->rect.left() + right).arg(t.right(2) - PadX)));
            ++checked;
        }
    }
    QVERIFY(checked >= int(names.size()));
}

void TestPrintPaper::paperThatCannotHoldTheGridSaysSo_data()
{
    QTest::addColumn<QSizeF>("paper");        // millimetres
    QTest::addColumn<QString>("why");
    QTest::newRow("too short for the captions and one line") << QSizeF(210, 30) << "too short";
    QTest::newRow("label stock narrower than a date at 7 points") << QSizeF(25, 100) << "too narrow";
    QTest::newRow("narrower than its side margins") << QSizeF(10, 100) << "too narrow";
}

// A custom paper that cannot hold the grid (not even the captions and one line between its top
// and bottom margins; not a column at 7 points between its side margins): the print says so,
// naming the paper, and nothing is printed; the same print again says it again.
void TestPrintPaper::paperThatCannotHoldTheGridSaysSo()
{
    QFETCH(QSizeF, paper);
    QFETCH(QString, why);
    auto g = makeLedger(6, {QStringLiteral("Receipt cleared")});
    frmPrint_Grid f;
    f.Connect_Print_Grid(1, g.get(), QStringLiteral("Ledger"), 0, 0, 0);
    QVERIFY(f.vp->LayoutProblem().isEmpty());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("refused.pdf"));
    QePrintEngine::SetPrintDialogDriver([path, paper](QPrinter &p, int) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(path);
        p.setPageSize(QPageSize(paper, QPageSize::Millimeter, QStringLiteral("Strip")));
        return true;
    });
    const QString size = QStringLiteral("(%1 x %2 mm)").arg(paper.width()).arg(paper.height());
    for (const QString print : {QStringLiteral("first"), QStringLiteral("second")}) {
        QString error;
        const QePrintEngine::PrintResult result = f.vp->PrintDoc(nullptr, 1, QString(), &error);
        QVERIFY2(result == QePrintEngine::prFailed, qPrintable(QStringLiteral("the %1 print: %2").arg(print).arg(result)));
        QVERIFY2(error.contains(why) && error.contains(size), qPrintable(QStringLiteral("the %1 print: %2").arg(print, error)));
        QVERIFY(!QFile::exists(path));
    }
}

void TestPrintPaper::wordNoColumnHoldsBreaksBetweenItsLetters_data()
{
    QTest::addColumn<int>("letters");
    QTest::addColumn<bool>("caption");        // the word is the remarks' caption, not a remark
    QTest::newRow("a reference of 40 letters in a remark") << 40 << false;
    QTest::newRow("a reference of 60 letters in a remark") << 60 << false;
    QTest::newRow("a reference of 150 letters in a remark") << 150 << false;
    QTest::newRow("a caption of 40 letters") << 40 << true;
}

// A ledger on A6 whose rows the serial, date and voucher number name, a remark (or the remarks'
// caption) holding a reference too wide for any column beside those: the print goes on, the
// reference broken between its letters over lines of its cell, not one letter lost, each piece
// within its cell's padding, on paper as the engine drew it.
void TestPrintPaper::wordNoColumnHoldsBreaksBetweenItsLetters()
{
    QFETCH(int, letters);
    QFETCH(bool, caption);
    const QString marks = QStringLiteral("HDFCWMQ0123456789ABKNRSUXYZ");
    QString word;
    for (int i = 0; i < letters; ++i) word += marks[i % marks.size()];
    const QString remark = QStringLiteral("Cleared %1 by NEFT").arg(word);
    auto g = makeLedger(8, {remark, QStringLiteral("Receipt cleared")});
    for (int c : {0, 2, 3}) g->setColNamesRow(c, true);
    if (caption) g->setTextMatrix(0, 5, word);
    frmPrint_Grid f;
    f.Connect_Print_Grid(1, g.get(), QStringLiteral("Ledger"), 0, 0, 0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ledger.pdf"));
    printOnPaper(path, QPageSize::A6);
    ScriptedBoxes boxes;
    f.cmdPrint->click();
    QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.calls.value(0).prompt));
    frmPrint_Grid onPaper;
    const QSizeF chosen = paperAsChosen(QPageSize::A6, false);
    onPaper.vp->setPaperSize(chosen.width(), chosen.height());
    onPaper.Connect_Print_Grid(1, g.get(), QStringLiteral("Ledger"), 0, 0, 0);
    const QePrintEngine &e = *onPaper.vp;
    QVERIFY2(e.LayoutProblem().isEmpty(), qPrintable(e.LayoutProblem()));
    const DrawnTable t = drawnTable(e);

    // Every letter in its cell, in order, the reference on more lines than one; the ledger's
    // other texts whole.
    auto joined = [](const QStringList &lines) { return lines.join(QString()).remove(QLatin1Char(' ')); };
    const int row = caption ? 1 : 2;
    const QStringList drawn = t.texts(row, 6);
    QCOMPARE(joined(drawn), joined({g->TextMatrix(row - 1, 5)}));
    QVERIFY2(drawn.size() > (caption ? 1 : 2), qPrintable(drawn.join(QStringLiteral(" / "))));
    for (const QString &line : drawn) QVERIFY2(!line.contains(word), qPrintable(line));
    const std::map<int, QString> cut = cutWords(e, t, 1, [&](int r, int c) {
        return c == 6 && g->TextMatrix(r - 1, 5).contains(word) ? QString() : g->TextMatrix(r - 1, c - 1);
    });
    QVERIFY2(cut.empty(), qPrintable(cut.empty() ? QString() : cut.begin()->second));
    const QString padding = paddingLost(e, t);
    QVERIFY2(padding.isEmpty(), qPrintable(padding));
    const QString overlap = textsOverlapping(e);
    QVERIFY2(overlap.isEmpty(), qPrintable(overlap));
    std::set<double> sizes;
    for (int r = 2; r <= g->Rows(); ++r)
        for (int c = 1; c <= g->Cols(); ++c)
            for (const Op *op : t.lines(r, c)) sizes.insert(e.Fonts()[size_t(op->font)].size);
    QCOMPARE(int(sizes.size()), 1);
    QVERIFY(*sizes.begin() >= 7);

    // On paper, each piece as it was drawn, none over another.
    const std::vector<PdfPage> pages = pdfWords(path);
    QCOMPARE(int(pages.size()), e.PageCount());
    QHash<QString, int> printed;
    for (const PdfPage &page : pages)
        for (const PdfWord &w : page.words) ++printed[w.text];
    for (const QString &line : drawn)
        for (const QString &piece : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            QVERIFY2(printed.value(piece) > 0, qPrintable(QStringLiteral("\"%1\" not on paper").arg(piece)));
    const QString onPaperOverlap = pdfWordsOverlapping(pages);
    QVERIFY2(onPaperOverlap.isEmpty(), qPrintable(onPaperOverlap));
}

void TestPrintPaper::paperTooNarrowForAFigureSaysWhatItNeeds_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<double>("width");        // the paper, millimetres
    QTest::addColumn<bool>("refused");
    QTest::newRow("a figure wider than the room beside the names") << QStringLiteral("123456789012345678901234.50") << 80.0
                                                                    << true;
    QTest::newRow("a longer one on wider paper") << QStringLiteral("12345678901234567890123456789012.75") << 90.0 << true;
    QTest::newRow("the same figure on paper that holds it") << QStringLiteral("123456789012345678901234.50") << 120.0
                                                             << false;
}

// A grid whose figure, whole at 7 points, cannot stand beside the date and voucher number that
// name its rows is refused every time, the message saying what the paper holds between its side
// margins (rounded down), what the figure's column needs and what the naming columns need
// (rounded up), as measured here in the face the engine prints in; on paper that holds them the
// same grid prints.
void TestPrintPaper::paperTooNarrowForAFigureSaysWhatItNeeds()
{
    QFETCH(QString, amount);
    QFETCH(double, width);
    QFETCH(bool, refused);
    QeFlexGrid g;
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9);
    g.setFont(font);
    g.setCols(4);
    g.setRows(5);
    g.setFixedRows(1);
    g.setFixedCols(0);
    const QStringList head{QStringLiteral("Dated"), QStringLiteral("No"), QStringLiteral("Amount"), QStringLiteral("Remarks")};
    for (int c = 0; c < 4; ++c) g.setTextMatrix(0, c, head[c]);
    g.setColDataType(2, QeFlexGrid::flexDTCurrency);
    g.setColReadAsOne(0, true);
    g.setColReadAsOne(1, true);
    g.setColNamesRow(0, true);
    g.setColNamesRow(1, true);
    const QStringList dates{QStringLiteral("17-Nov-2026"), QStringLiteral("30-Mar-2026")};
    const QStringList numbers{QStringLiteral("SL/11706"), QStringLiteral("RCPT-104"), QStringLiteral("PMT-0007")};
    for (int r = 1; r < 5; ++r) {
        g.setTextMatrix(r, 0, dates[r % 2]);
        g.setTextMatrix(r, 1, numbers[r % 3]);
        g.setTextMatrix(r, 2, r == 3 ? amount : QStringLiteral("1500.00"));
        g.setTextMatrix(r, 3, QStringLiteral("Supply against order"));
    }
    // What the columns need at 7 points, measured here: each text whole with the padding on
    // both sides.
    QFont seven(QePrintEngine::ResolveFamily(QStringLiteral("Arial")));
    seven.setPixelSize(140);
    seven.setHintingPreference(QFont::PreferNoHinting);
    seven.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferNoShaping));
    const QFontMetricsF fm(seven);
    auto widest = [&](const QStringList &texts) {
        double w = 0;
        for (const QString &text : texts) w = std::max(w, fm.horizontalAdvance(text) + 2 * PadX);
        return w;
    };
    auto mm = [](double twips) { return twips / 1440.0 * 25.4; };
    const double figure = widest({amount});
    const double names = widest(dates) + widest(numbers);
    const double margins = 720 + 720;
    const double room = std::round(width / 25.4 * 1440) - margins;
    QCOMPARE(figure + names > room, refused);
    auto up = [&](double twips) { return QSet<int>{int(std::ceil(mm(twips) - 0.01)), int(std::ceil(mm(twips) + 0.01))}; };
    for (const QString print : {QStringLiteral("first"), QStringLiteral("second")}) {
        QePrintEngine e;
        e.setPaperSize(std::round(width / 25.4 * 1440), std::round(150 / 25.4 * 1440));
        e.setMarginLeft(720);
        e.setMarginRight(720);
        e.StartDoc();
        e.RenderControl(&g);
        e.EndDoc();
        const QString problem = e.LayoutProblem();
        QCOMPARE(!problem.isEmpty(), refused);
        if (!refused) {
            QVERIFY(e.PageTexts(1).contains(amount));
            continue;
        }
        static const QRegularExpression said(QStringLiteral("holds (\\d+) mm, and its column \"Amount\" needs (\\d+) mm at "
                                                            "7 points beside the (\\d+) mm of the columns that name its rows"));
        const QRegularExpressionMatch m = said.match(problem);
        QVERIFY2(m.hasMatch(), qPrintable(QStringLiteral("the %1 print: %2").arg(print, problem)));
        const QString measured = QStringLiteral("the %1 print: %2 (measured: %3 mm, %4 mm beside %5 mm)")
                                     .arg(print, problem)
                                     .arg(mm(room))
                                     .arg(mm(figure))
                                     .arg(mm(names));
        QVERIFY2(QSet<int>({int(std::floor(mm(room) - 0.01)), int(std::floor(mm(room) + 0.01))}).contains(m.captured(1).toInt()),
                 qPrintable(measured));
        QVERIFY2(up(figure).contains(m.captured(2).toInt()), qPrintable(measured));
        QVERIFY2(up(names).contains(m.captured(3).toInt()), qPrintable(measured));
        QVERIFY2(m.captured(2).toInt() + m.captured(3).toInt() > m.captured(1).toInt(), qPrintable(measured));
    }
}

void TestPrintPaper::pageNumberNeverStandsOverARow_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<double>("bottom");       // the bottom margin, millimetres
    for (const double mm : {0.0, 1.0, 2.0, 2.9}) {
        QTest::addRow("A6 portrait, bottom margin %.1f mm", mm) << int(QPageSize::A6) << false << mm;
        QTest::addRow("A5 landscape, bottom margin %.1f mm", mm) << int(QPageSize::A5) << true << mm;
    }
}

// A ledger of many pages printed with a bottom margin too small for the line that says which page
// each is: every page's rows end above that line, in the engine's drawing and on paper.
void TestPrintPaper::pageNumberNeverStandsOverARow()
{
    QFETCH(int, paper);
    QFETCH(bool, landscape);
    QFETCH(double, bottom);
    auto g = makeLedger(90, {QStringLiteral("Being amount received against our bills, deposited in ICICI Bank - 0042"),
                             QStringLiteral("Receipt cleared"), QStringLiteral("Supply against order PO/7442")});
    QePrintEngine e;
    e.setPaperSize(QPageSize::PageSizeId(paper));
    e.setOrientation(landscape ? QePrintEngine::orLandscape : QePrintEngine::orPortrait);
    e.setMarginTop(400);
    e.setMarginBottom(bottom / 25.4 * 1440);
    e.StartDoc();
    e.Paragraph(QStringLiteral("Ledger"));
    e.RenderControl(g.get());
    e.EndDoc();
    QVERIFY2(e.LayoutProblem().isEmpty(), qPrintable(e.LayoutProblem()));
    QVERIFY(e.PageCount() > 2);
    for (int p = 1; p <= e.PageCount(); ++p) {
        const Op *number = nullptr;
        double lowest = 0;
        for (const Op &op : e.Pages()[size_t(p - 1)].ops) {
            if (op.kind == Op::Text && op.text.startsWith(QStringLiteral("Page %1 of ").arg(p))) number = &op;
            else if (op.table > 0) lowest = std::max(lowest, op.rect.bottom());
        }
        QVERIFY2(number, qPrintable(QStringLiteral("page %1 without its number").arg(p)));
        QVERIFY2(number->rect.top() >= lowest - 0.01,
                 qPrintable(QStringLiteral("page %1: its number at %2, a row down to %3").arg(p).arg(number->rect.top()).arg(lowest)));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ledger.pdf"));
    QVERIFY(e.ExportPDF(path));
    const std::vector<PdfPage> pages = pdfWords(path);
    QCOMPARE(int(pages.size()), e.PageCount());
    for (size_t p = 0; p < pages.size(); ++p) {
        const std::vector<PdfWord> &words = pages[p].words;
        // The number's line: "Page" followed by the page's number.
        double top = -1;
        for (size_t i = 0; i + 1 < words.size(); ++i)
            if (words[i].text == QLatin1String("Page") && words[i + 1].text == QString::number(p + 1)) top = words[i].box.top();
        QVERIFY2(top >= 0, qPrintable(QStringLiteral("page %1 without its number on paper").arg(p + 1)));
        for (const PdfWord &w : words)
            QVERIFY2(std::abs(w.box.top() - top) < 1 || w.box.bottom() <= top + 1,
                     qPrintable(QStringLiteral("page %1: \"%2\" down to %3, the number's line from %4").arg(p + 1).arg(w.text)
                                    .arg(w.box.bottom()).arg(top)));
    }
}

// A grid whose lines are switched off after it is filled prints as one made without them: the
// room its figures need follows the room a cell gives them.
void TestPrintPaper::figureWidthsFollowTheGridLines()
{
    auto plain = makeLedger(8, {QStringLiteral("Receipt cleared")}, false);
    auto filled = makeLedger(8, {QStringLiteral("Receipt cleared")});
    for (int c = 0; c < filled->Cols(); ++c) filled->ColFigureWidth(c);
    filled->setGridLines(QeFlexGrid::flexGridNone);
    for (int c : {6, 7, 8}) QCOMPARE(filled->ColFigureWidth(c), plain->ColFigureWidth(c));
    auto print = [](QeFlexGrid &g) {
        QePrintEngine e;
        e.setPaperSize(QPageSize::A5);
        e.StartDoc();
        e.RenderControl(&g);
        e.EndDoc();
        QStringList out;
        for (const Op &op : e.Pages().front().ops)
            if (op.kind == Op::Text) out << QStringLiteral("%1@%2").arg(op.text).arg(op.rect.left());
        return out;
    };
    QCOMPARE(print(*filled), print(*plain));
}

QTEST_MAIN(TestPrintPaper)
#include "tst_printpaper.moc"
