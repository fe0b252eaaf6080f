// The spreadsheet export of a grid, read back: the file's name and the dialog, cells of every
// kind as the grid shows them, overlong and hostile texts, empty and hidden rows, column widths
// and folded rows.
#include "core/QeCDlg.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/basQeFlexGrid.h"
#include "lists/clsQeFillDataInGrid.h"
#include "platform/Currency.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"

#include "GridHelpersFixture.h"
#include "SheetReaders.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QVBoxLayout>
#include <QtTest>

using namespace basQeFlexGrid;
using namespace gridtest;

namespace {

// Texts that XML 1.0 cannot carry as they stand, and texts shaped like the workbook's own
// escape "_xHHHH_", by name; with what LibreOffice Calc shows for them where it cannot show
// the text as it stands (null: the text itself).
struct HostileText {
    const char *name;
    QString text;
    QString calcShows;
};

QList<HostileText> hostileTexts()
{
    const QChar high(0xD800), low(0xDC00);
    const QString pair = QStringLiteral("\U0001F600");
    return {
        {"U+FFFE in a name", QStringLiteral("Ram") + QChar(0xFFFE) + QStringLiteral(" Traders"), {}},
        {"U+FFFF alone", QString(QChar(0xFFFF)), {}},
        {"NUL between letters", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), {}},
        {"control characters", QStringLiteral("bell\x07 esc\x1b form feed\x0c unit\x1f"), {}},
        {"carriage return", QStringLiteral("a\rb"), {}},
        // Calc holds a text of several lines as lines: each break shows as a line feed.
        {"line breaks of every kind", QStringLiteral("one\r\ntwo\rthree\n"), QStringLiteral("one\ntwo\nthree\n")},
        {"tab", QStringLiteral("a\tb"), {}},
        {"lone high surrogate", QStringLiteral("x") + high + QStringLiteral("y"), {}},
        {"lone low surrogate", QString(low) + QStringLiteral("x"), {}},
        {"high surrogate before a pair", QStringLiteral("a") + high + pair + QStringLiteral("b"), {}},
        {"look-alike carriage return", QStringLiteral("_x000D_"), {}},
        {"look-alike NUL", QStringLiteral("A_x0000_B"), {}},
        {"look-alike surrogate", QStringLiteral("_xD800_"), {}},
        {"look-alike, lower-case hex", QStringLiteral("_x000d_"), {}},
        {"look-alike, upper-case X", QStringLiteral("_X000D_"), {}},
        {"short look-alikes", QStringLiteral("_x1_ _x12_"), {}},
        {"the underscore's own escape", QStringLiteral("_x005F_"), {}},
        {"look-alikes back to back", QStringLiteral("_x0001__x0002_"), {}},
        {"control character before a look-alike", QStringLiteral("\x01_x0001_"), {}},
        {"underscores of no escape", QStringLiteral("_x_ _x12345_ __init__ a_b_"), {}},
        {"look-alike closed by an escape", QStringLiteral("_x00") + QChar(1) + QStringLiteral("end"), {}},
        {"four-digit look-alike closed by an escape", QStringLiteral("_x0009") + QChar(0x1f), {}},
        {"look-alike closed by a noncharacter", QStringLiteral("_X00A") + QChar(0xFFFE) + QStringLiteral("b"), {}},
        {"no look-alike before an escape", QStringLiteral("_x") + QChar(1) + QStringLiteral(" _x00001") + QChar(1), {}},
        {"markup and blanks", QStringLiteral("  <a href=\"x\">&amp;</a> ]]> "), {}},
        {"C1 controls, DEL and noncharacters XML takes", QStringLiteral("\x7f\x85\x9f\uFDD0\U0001FFFE"), {}},
    };
}

// A grid of ordinary cells with `text` in a header cell and in a data cell.
void hostileGrid(QeFlexGrid &g, const QString &text)
{
    shape(g, 4, 4);
    g.setTextMatrix(0, 2, text);
    g.setTextMatrix(2, 2, text);
}

} // namespace

class TestGridExport : public GridHelpersFixture {
    Q_OBJECT
private slots:
    void exportNames_data();
    void exportNames();
    void exportReadBack();
    void exportTypes_data();
    void exportTypes();
    void exportShownAsInGrid();
    void exportRefusesOverlongCell_data();
    void exportRefusesOverlongCell();
    void exportHostileTexts_data();
    void exportHostileTexts();
    void exportEmptyAndHiddenRows_data();
    void exportEmptyAndHiddenRows();
    void exportWidthsFollowWhatColumnsHold();
    void exportKeepsFoldedRowsOutOfSight();
};

void TestGridExport::exportNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QString>("proposed");    // what the dialog offers
    QTest::addColumn<QString>("answer");      // what the user answers in it
    QTest::addColumn<QString>("written");     // file name written; empty: nothing
    QTest::newRow("unsafe characters mended") << "Sales 01/04/2023 10:30" << true << "Sales 01-04-2023 10 30"
                                              << "Sales 01-04-2023 10 30" << "Sales 01-04-2023 10 30.xlsx";
    QTest::newRow("backslash") << "a\\b" << true << "a-b" << "a-b" << "a-b.xlsx";
    QTest::newRow(".xls saves without asking") << "list.xls" << false << "" << "" << "list.xlsx";
    QTest::newRow(".XLS too") << "LIST.XLS" << false << "" << "" << "LIST.xlsx";
    QTest::newRow(".xlsx saves as it is") << "list.xlsx" << false << "" << "" << "list.xlsx";
    QTest::newRow(".xls followed by a blank asks") << "list.xls " << true << "list.xls " << "list.xls " << "list.xls .xlsx";
    QTest::newRow("answer .xls") << "Sales" << true << "Sales" << "report.xls" << "report.xlsx";
    QTest::newRow("answer .XLS") << "Sales" << true << "Sales" << "REPORT.XLS" << "REPORT.xlsx";
    QTest::newRow("answer .xlsx") << "Sales" << true << "Sales" << "report.xlsx" << "report.xlsx";
    QTest::newRow("answer without extension") << "Sales" << true << "Sales" << "report" << "report.xlsx";
    QTest::newRow("answer with another extension") << "Sales" << true << "Sales" << "report.csv" << "report.csv.xlsx";
    QTest::newRow("empty name, cancelled") << "" << true << "" << "" << "";
}

void TestGridExport::exportNames()
{
    QFETCH(QString, name);
    QFETCH(bool, dialog);
    QFETCH(QString, proposed);
    QFETCH(QString, answer);
    QFETCH(QString, written);
    QTemporaryDir dir;
    QeFlexGrid g;
    shape(g, 3, 3);
    bool asked = false;
    QString seenName, seenTitle;
    QStringList seenFilters;
    QeCDlg::SetFileDialogDriver([&](QFileDialog &dlg) {
        asked = true;
        seenTitle = dlg.windowTitle();
        seenFilters = dlg.nameFilters();
        seenName = QFileInfo(dlg.selectedFiles().value(0)).fileName();
        if (written.isEmpty())
            return false;
        dlg.setDirectory(dir.path());
        dlg.selectFile(dir.filePath(answer));
        return true;
    });
    // A name given by the caller is a plain file name ("/" is no folder separator in it), so
    // a direct save lands in the current folder.
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString result = ExportGridToCSV(&g, name, true);
    QDir::setCurrent(cwd);
    QCOMPARE(asked, dialog);
    if (dialog) {
        QCOMPARE(seenTitle, QStringLiteral("Select XLS File"));
        QVERIFY2(seenFilters.join(QLatin1Char(';')).contains(QLatin1String("*.xlsx")), qPrintable(seenFilters.join(';')));
        if (!proposed.isEmpty())   // the dialog shows it with the default extension added
            QVERIFY2(seenName.startsWith(proposed), qPrintable(seenName));
    }
    if (written.isEmpty()) {
        QCOMPARE(result, QString());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
        return;
    }
    QCOMPARE(QFileInfo(result).fileName(), written);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
    const QString file = QFileInfo(result).isAbsolute() ? result : dir.filePath(result);
    QVERIFY(QFileInfo::exists(file));
    QCOMPARE(readSheet(file).value(QStringLiteral("B1")), QStringLiteral("H1"));
}

void TestGridExport::exportReadBack()
{
    QTemporaryDir dir;
    QeFlexGrid g;
    g.setCols(5);
    g.setRows(4);
    const QStringList header{"SN", "VoucherID", "Party", "NetAmount", "Code"};
    for (int c = 0; c < 5; ++c)
        g.setTextMatrix(0, c, header[c]);
    const char *rows[][5] = {
        {"1", "11", "Sharma & Sons", "1234.5", "007"},
        {"2", "12", "Gupta \"Bros\" <Delhi>", "-20", "A-1"},
        {"3", "13", "Zed", "0", ""},
    };
    for (int r = 1; r <= 3; ++r)
        for (int c = 0; c < 5; ++c)
            g.setTextMatrix(r, c, QString::fromUtf8(rows[r - 1][c]));
    g.setColDataType(3, QeFlexGrid::flexDTCurrency);
    g.setColFormat(3, QStringLiteral("##,##,###.00"));
    g.setColHidden(1, true);
    g.setRowHidden(3, true);

    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString path = ExportGridToCSV(&g, QStringLiteral("list.xlsx"), true);
    const QString bare = ExportGridToCSV(&g, QStringLiteral("bare.xlsx"), false);
    QDir::setCurrent(cwd);
    QCOMPARE(path, QStringLiteral("list.xlsx"));
    const auto cells = readSheet(dir.filePath(path));
    QCOMPARE(cells.value("A1"), QStringLiteral("SN"));
    QCOMPARE(cells.value("D1"), QStringLiteral("NetAmount"));
    QCOMPARE(cells.value("A2").toDouble(), 1.0);
    QCOMPARE(cells.value("B2").toDouble(), 11.0);          // the hidden id column is there, hidden
    QCOMPARE(cells.value("C2"), QStringLiteral("Sharma & Sons"));
    QCOMPARE(cells.value("D2").toDouble(), 1234.5);        // money as a number
    QCOMPARE(cells.value("E2"), QStringLiteral("007"));    // a code keeps its zeros
    QCOMPARE(cells.value("C3"), QStringLiteral("Gupta \"Bros\" <Delhi>"));
    QCOMPARE(cells.value("D3").toDouble(), -20.0);
    QCOMPARE(cells.value("C4"), QStringLiteral("Zed"));    // a filtered-out row is kept, hidden
    QVERIFY(!cells.contains("E4"));

    // Without the fixed cells the sheet starts at the first data cell.
    const auto bareCells = readSheet(dir.filePath(bare));
    QCOMPARE(bareCells.value("A1").toDouble(), 11.0);
    QCOMPARE(bareCells.value("B1"), QStringLiteral("Sharma & Sons"));
}

namespace {
// Lakhs grouped as the grid groups them, spelt out for the figure's own digits.
const QString Lakhs = QStringLiteral("##\\,##\\,##0.00");
}

// A list filled from the database the way the list windows fill theirs (texts, amounts, whole
// numbers, dates formatted by the query, a totals row), and a grid written the way the quick
// ledger writes its cells (amounts and dates as the program's own texts), both exported and
// read back with a spreadsheet reader.
void TestGridExport::exportTypes_data()
{
    QTest::addColumn<QString>("sheet");     // "list" or "ledger"
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("format");    // empty: not checked
    // The list: B HSNCode, C Party, D Amount, E Qty, F Dated, G VDate, H Narration.
    QTest::newRow("header") << "list" << "D1" << "s" << "Amount" << "";
    QTest::newRow("serial") << "list" << "A2" << "n" << "1" << "0";
    QTest::newRow("HSN with a leading zero") << "list" << "B2" << "s" << "07099990" << "";
    QTest::newRow("HSN of digits only") << "list" << "B3" << "s" << "10063020" << "";
    QTest::newRow("name starting with digits") << "list" << "C2" << "s" << "007 Traders" << "";
    QTest::newRow("formula-like text") << "list" << "C3" << "s" << "=1+1" << "";
    QTest::newRow("sub-rupee amount") << "list" << "D2" << "n" << "0.5" << "#.00";
    QTest::newRow("negative sub-rupee amount") << "list" << "D3" << "n" << "-0.3" << "#.00";
    QTest::newRow("grouped amount") << "list" << "D4" << "n" << "1234567.5" << Lakhs;
    QTest::newRow("whole number") << "list" << "E3" << "n" << "12" << "0";
    QTest::newRow("date with a full stop") << "list" << "F2" << "d" << "2024-06-01T00:00:00" << "dd-mmm-yyyy\".\"";
    QTest::newRow("day/month/year date") << "list" << "G2" << "d" << "2024-06-13T00:00:00" << "dd/mm/yyyy";
    QTest::newRow("plain text") << "list" << "H3" << "s" << "Paid" << "";
    QTest::newRow("totals caption") << "list" << "C5" << "s" << "Total" << "";
    QTest::newRow("totals row") << "list" << "D5" << "n" << "1234567.7" << Lakhs;
    // The ledger: A VouDate, B Debit, C Credit, D OD.
    QTest::newRow("short date") << "ledger" << "A2" << "d" << "2024-06-01T00:00:00" << "m/d/yyyy";
    QTest::newRow("short date, both parts above 12") << "ledger" << "A3" << "d" << "2024-12-13T00:00:00" << "m/d/yyyy";
    QTest::newRow("ledger sub-rupee amount") << "ledger" << "B2" << "n" << "0.5" << "#.00";
    QTest::newRow("ledger negative amount") << "ledger" << "C3" << "n" << "-0.3" << "#.00";
    QTest::newRow("ledger grouped amount") << "ledger" << "B3" << "n" << "1234567.5" << Lakhs;
    QTest::newRow("overdue days") << "ledger" << "D2" << "n" << "12" << "0";
    QTest::newRow("overdue word") << "ledger" << "D3" << "s" << "CLR" << "";
}

void TestGridExport::exportTypes()
{
    QFETCH(QString, sheet);
    QFETCH(QString, cell);
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(QString, format);

    static QMap<QString, QMap<QString, ReadCell>> read;
    static QString listTotal;
    if (read.isEmpty()) {
        QTemporaryDir dir;
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QeFlexGrid list;
        clsQeFillDataInGrid fill;
        fill.setQry(QStringLiteral(
            "Select '07099990' as HSNCode, '007 Traders' as Party, 0.5 as Amount, 3 as Qty,"
            " Format('2024-06-01 00:00:00','dd-MMM-yyyy.') as Dated, Format('2024-06-13 00:00:00','dd/MM/yyyy') as VDate,"
            " Null as Narration"
            " Union All Select '10063020', '=1+1', -0.3, 12, Format('2024-06-13 00:00:00','dd-MMM-yyyy.'),"
            " Format('2024-06-01 00:00:00','dd/MM/yyyy'), 'Paid'"
            " Union All Select '', 'Zed', 1234567.5, 0, Format('2024-07-02 00:00:00','dd-MMM-yyyy.'),"
            " Format('2024-07-02 00:00:00','dd/MM/yyyy'), ''"));
        fill.SetDataInGrid(&list);
        QCOMPARE(list.TextDisplay(1, 3), QStringLiteral(".50"));
        QCOMPARE(list.TextDisplay(2, 3), QStringLiteral("-.30"));
        QCOMPARE(list.TextDisplay(3, 3), QStringLiteral("12,34,567.50"));
        QCOMPARE(list.TextMatrix(1, 5), QStringLiteral("01-Jun-2024."));
        AddSubtotals(&list, {3}, 2, 1, true);
        QCOMPARE(list.Rows(), 5);
        listTotal = list.TextMatrix(4, 3);

        // The quick ledger's cells: the short date, amounts as the money format gives them.
        QeFlexGrid ledger;
        ledger.setFormatString(QStringLiteral("VouDate|Debit|Credit|OD"));
        ledger.setFixedCols(0);
        ledger.setRows(4);
        const auto money = [](double v) { return basQeGlobal::FormatMoney(Currency::fromDouble(v), true, false); };
        const QStringList rows[] = {
            {vb::GeneralDateText(vb::MakeDate(2024, 6, 1)), money(0.5), QString(), QStringLiteral("12")},
            {vb::GeneralDateText(vb::MakeDate(2024, 12, 13)),
             basQeGlobal::FormatMoney(Currency::fromDouble(1234567.5), true, true), money(-0.3), QStringLiteral("CLR")},
            {QString(), QString(), QString(), QString()},
        };
        for (int r = 1; r <= 3; ++r)
            for (int c = 0; c < 4; ++c)
                ledger.setTextMatrix(r, c, rows[r - 1][c]);
        QCOMPARE(ledger.TextMatrix(1, 0), QStringLiteral("6/1/2024"));
        QCOMPARE(ledger.TextMatrix(2, 2), QStringLiteral("-.30"));

        const QString cwd = QDir::currentPath();
        QDir::setCurrent(dir.path());
        const QString listPath = ExportGridToCSV(&list, QStringLiteral("list.xlsx"), true);
        const QString ledgerPath = ExportGridToCSV(&ledger, QStringLiteral("ledger.xlsx"), true);
        QDir::setCurrent(cwd);
        read[QStringLiteral("list")] = readTypedSheet(dir.filePath(listPath));
        read[QStringLiteral("ledger")] = readTypedSheet(dir.filePath(ledgerPath));
        QVERIFY2(!read[QStringLiteral("list")].isEmpty(), "the reader read nothing");
    }

    const QMap<QString, ReadCell> &cells = read[sheet];
    QVERIFY2(cells.contains(cell), qPrintable(cell));
    const ReadCell got = cells[cell];
    QCOMPARE(got.type, type);
    if (type == QLatin1String("n"))
        QCOMPARE(Currency::parse(got.value), Currency::parse(value));
    else
        QCOMPARE(got.value, value);
    if (!format.isEmpty())
        QCOMPARE(got.format, format);

    if (QTest::currentDataTag() == QLatin1String("totals row")) {
        // Empty cells stay empty, and the amounts add up in the sheet to the grid's total.
        QVERIFY(!cells.contains(QStringLiteral("H2")));
        QVERIFY(!cells.contains(QStringLiteral("H4")));
        Currency sum;
        for (const char *ref : {"D2", "D3", "D4"})
            sum += *Currency::parse(cells[QString::fromLatin1(ref)].value);
        QCOMPARE(sum, vb::ValCur(listTotal));
        QCOMPARE(*Currency::parse(got.value), vb::ValCur(listTotal));
        QVERIFY(!read[QStringLiteral("ledger")].contains(QStringLiteral("C2")));
    }
}

// A list filled from the database and a ledger-like grid filled by hand, exported and read back
// by LibreOffice Calc: every cell shows the grid's text. openpyxl then tells the cells' kinds,
// their figures and days, and which are bold.
void TestGridExport::exportShownAsInGrid()
{
    QTemporaryDir dir;
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));

    // The list: B Amount, C Crore, D Paid (money), E VDate (day first), F Dated (two-digit year),
    // G AccountNo (text), H Units (whole numbers).
    QeFlexGrid list;
    clsQeFillDataInGrid fill;
    fill.setHideFirstCol(false);
    fill.setQry(QStringLiteral(
        "Select -304534.53 as Amount, 1234567890.0 as Crore, 12345678901234.56 as Paid,"
        " Format('2024-12-11 00:00:00','dd/MM/yyyy') as [VDate], Format('2030-07-01 00:00:00','dd-MMM-yy.') as Dated,"
        " '1234567890123456' as AccountNo, 1234567890123456 as Units"
        " Union All Select 0.5, -1234567890.25, -0.3, Format('2024-11-10 00:00:00','dd/MM/yyyy'),"
        " Format('1999-12-31 00:00:00','dd-MMM-yy.'), '0012345678', 12"
        " Union All Select -0.3, 99.0, 1234.5, Format('2024-10-12 00:00:00','dd/MM/yyyy'),"
        " Format('2029-01-10 00:00:00','dd-MMM-yy.'), '', -7"));
    fill.SetDataInGrid(&list);
    QCOMPARE(list.Cols(), 8);
    QCOMPARE(list.TextDisplay(1, 1), QStringLiteral("-3,04,534.53"));
    QCOMPARE(list.TextDisplay(1, 2), QStringLiteral("1,23,45,67,890.00"));
    QCOMPARE(list.TextDisplay(2, 1), QStringLiteral(".50"));
    QCOMPARE(list.TextDisplay(1, 5), QStringLiteral("01-Jul-30."));

    // A ledger filled by hand: dates and amounts as texts ("11/12/2024" reads as two days and
    // stays a text), bold totals rows.
    QeFlexGrid ledger;
    ledger.setFormatString(QStringLiteral("VouDate|Remarks|Debit|Credit"));
    ledger.setFixedCols(0);
    const auto money = [](double v) { return basQeGlobal::FormatMoney(Currency::fromDouble(v), true, true); };
    const QStringList rows[] = {
        {vb::GeneralDateText(vb::MakeDate(2024, 6, 1)), QStringLiteral("11/12/2024"), money(304534.53), QString()},
        {QStringLiteral("13/12/2024."), QStringLiteral("Cheque"), QString(), money(-1234567890.5)},
        {QString(), QStringLiteral("Total"), money(304534.53), money(-1234567890.5)},
        {QString(), QStringLiteral("Clear Balance"), money(1234872425.03), QString()},
    };
    ledger.setRows(5);
    for (int r = 1; r <= 4; ++r)
        for (int c = 0; c < 4; ++c)
            ledger.setTextMatrix(r, c, rows[r - 1][c]);
    ledger.setCell(QeFlexGrid::flexcpFontBold, 3, 1, 4, 3, true);

    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString listPath = dir.filePath(ExportGridToCSV(&list, QStringLiteral("list.xlsx"), true));
    const QString ledgerPath = dir.filePath(ExportGridToCSV(&ledger, QStringLiteral("ledger.xlsx"), true));
    QDir::setCurrent(cwd);

    for (const auto &[grid, path] : {std::pair<const QeFlexGrid *, QString>{&list, listPath}, {&ledger, ledgerPath}}) {
        const QList<QStringList> shown = readSheetAsShown(path);
        QVERIFY2(!shown.isEmpty(), "Calc read nothing");
        int compared = 0;
        const QString differences = differencesFromGrid(*grid, shown, &compared);
        QVERIFY2(differences.isEmpty(), qPrintable(differences));
        QCOMPARE(compared, grid->Rows() * grid->Cols());
    }

    struct Expected { const char *cell, *type, *value; };
    const Expected listCells[] = {
        {"B2", "n", "-304534.53"}, {"B3", "n", "0.5"}, {"B4", "n", "-0.3"},
        {"C2", "n", "1234567890"}, {"C3", "n", "-1234567890.25"},
        {"D2", "s", "1,23,45,67,89,01,234.56"}, {"D4", "n", "1234.5"},
        {"E2", "d", "2024-12-11T00:00:00"}, {"E3", "d", "2024-11-10T00:00:00"}, {"E4", "d", "2024-10-12T00:00:00"},
        {"F2", "s", "01-Jul-30."}, {"F3", "s", "31-Dec-99."},
        {"G2", "s", "1234567890123456"}, {"G3", "s", "0012345678"},
        {"H2", "s", "1234567890123456"}, {"H3", "n", "12"}, {"H4", "n", "-7"},
    };
    const Expected ledgerCells[] = {
        {"A2", "d", "2024-06-01T00:00:00"}, {"B2", "s", "11/12/2024"}, {"C2", "n", "304534.53"},
        {"A3", "d", "2024-12-13T00:00:00"}, {"D3", "n", "-1234567890.5"},
        {"B4", "s", "Total"}, {"B5", "s", "Clear Balance"}, {"C5", "n", "1234872425.03"},
    };
    for (const auto &[path, expected] : {std::pair<QString, std::vector<Expected>>{listPath, {std::begin(listCells), std::end(listCells)}},
                                         {ledgerPath, {std::begin(ledgerCells), std::end(ledgerCells)}}}) {
        const QMap<QString, ReadCell> cells = readTypedSheet(path);
        QVERIFY2(!cells.isEmpty(), "openpyxl read nothing");
        for (const Expected &e : expected) {
            const ReadCell got = cells.value(QString::fromLatin1(e.cell));
            QVERIFY2(got.type == QLatin1String(e.type), qPrintable(QString::fromLatin1(e.cell) + QLatin1Char(' ') + got.type));
            if (got.type == QLatin1String("n"))
                QVERIFY2(got.value.toDouble() == QByteArray(e.value).toDouble(), qPrintable(QString::fromLatin1(e.cell) + QLatin1Char(' ') + got.value));
            else
                QCOMPARE(got.value, QString::fromLatin1(e.value));
        }
        if (path == ledgerPath) {
            // The totals rows are bold as in the grid, the other data rows are not.
            for (const char *ref : {"B4", "C4", "D4", "B5", "C5"})
                QVERIFY2(cells.value(QString::fromLatin1(ref)).bold, ref);
            for (const char *ref : {"A2", "B2", "C2", "D3"})
                QVERIFY2(!cells.value(QString::fromLatin1(ref)).bold, ref);
        }
    }
}

void TestGridExport::exportRefusesOverlongCell_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("withNul");   // one NUL in the middle: the workbook writes it as seven characters
    QTest::addColumn<bool>("listItem");  // the cell holds an item's id, and its column's drop-down list shows the text
    QTest::addColumn<QString>("refusal");   // what the message says of the cell; empty: written
    QTest::newRow("as long as a cell takes") << 32767 << false << false << QString();
    QTest::newRow("one character more")
        << 32768 << false << false << QStringLiteral("the cell B3 holds 32,768 characters, and a spreadsheet cell holds at most 32,767");
    QTest::newRow("as long as a cell takes, written") << 32761 << true << false << QString();
    QTest::newRow("one character more, written")
        << 32762 << true << false
        << QStringLiteral("the cell B3 holds 32,762 characters, which a workbook writes as 32,768, and a spreadsheet cell "
                          "holds at most 32,767");
    QTest::newRow("a list item shown as long as a cell takes") << 32767 << false << true << QString();
    QTest::newRow("a list item shown longer")
        << 40000 << false << true << QStringLiteral("the cell B3 holds 40,000 characters, and a spreadsheet cell holds at most 32,767");
}

// A text longer than a spreadsheet cell takes, as it stands or as the workbook writes it (a
// character in its escape takes seven), is refused before anything is written, with a message
// naming the cell; the earlier file of that name stays as it was and no part-written file is left.
// A text the cell only shows (a drop-down list's item) is measured as it is written, and a text
// cell after it in the row does not hide the refusal.
void TestGridExport::exportRefusesOverlongCell()
{
    QFETCH(int, length);
    QFETCH(bool, withNul);
    QFETCH(bool, listItem);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    QFile earlier(dir.filePath(QStringLiteral("list.xlsx")));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("the earlier file");
    earlier.close();
    QeFlexGrid g;
    shape(g, 4, 3);
    QString text(length, withNul ? QChar(QLatin1Char('a')) : QChar(0x0915));
    if (withNul) { text[length / 2] = QChar(0); }
    if (listItem) {
        g.setColComboList(1, QStringLiteral("#7;") + text + QStringLiteral("|#8;short"));
        g.setTextMatrix(2, 1, QStringLiteral("7"));
        QCOMPARE(g.TextDisplay(2, 1), text);
    } else {
        g.setTextMatrix(2, 1, text);
    }
    g.setTextMatrix(2, 2, QStringLiteral("a text after it"));
    ScriptedBoxes boxes;
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString result = ExportGridToCSV(&g, QStringLiteral("list.xlsx"), true);
    QDir::setCurrent(cwd);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("list.xlsx")});
    if (refusal.isEmpty()) {
        QCOMPARE(result, QStringLiteral("list.xlsx"));
        QVERIFY(boxes.calls.isEmpty());
        QCOMPARE(readSheetTexts(dir.filePath(result)).value(QStringLiteral("B3")), text);
        return;
    }
    QCOMPARE(result, QString());
    QFile file(dir.filePath(QStringLiteral("list.xlsx")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("the earlier file"));
    QCOMPARE(boxes.calls.size(), 1);
    QCOMPARE(boxes.calls[0].prompt, QStringLiteral("Could not export the list to list.xlsx: ") + refusal);
}

void TestGridExport::exportHostileTexts_data()
{
    QTest::addColumn<int>("index");
    const QList<HostileText> texts = hostileTexts();
    for (int i = 0; i < int(texts.size()); ++i)
        QTest::newRow(texts[i].name) << i;
}

// Each hostile text goes through the real export in a header cell and a data cell of a
// workbook of its own. Every part of the workbook parses as XML 1.0; LibreOffice Calc shows
// every cell as the grid does, the hostile ones and every other (its UTF-16 CSV shows NUL and
// the like as they are); openpyxl opens the file, and its texts, decoded by its own reading of
// the escape, are the grid's texts. (The grid keeps its cells in UTF-8, so it holds half a
// surrogate pair as "?": those rows compare what the grid holds.)
void TestGridExport::exportHostileTexts()
{
    QFETCH(int, index);
    const QList<HostileText> texts = hostileTexts();
    const HostileText &hostile = texts[index];

    // The workbooks are all written first, and Calc reads them in one run.
    struct Exported {
        QString result;
        qsizetype boxes = 0;
        QList<QStringList> shown;
    };
    static QTemporaryDir dir;
    static QList<Exported> exported;
    if (exported.isEmpty()) {
        QStringList paths;
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(dir.path());
        for (int i = 0; i < int(texts.size()); ++i) {
            QeFlexGrid g;
            hostileGrid(g, texts[i].text);
            ScriptedBoxes boxes;
            const QString name = QStringLiteral("hostile%1.xlsx").arg(i);
            exported << Exported{ExportGridToCSV(&g, name, true), boxes.calls.size(), {}};
            paths << dir.filePath(name);
        }
        QDir::setCurrent(cwd);
        const QList<QList<QStringList>> sheets = readSheetsAsShown(paths);
        for (int i = 0; i < int(exported.size()); ++i)
            exported[i].shown = sheets.value(i);
    }
    const Exported &e = exported[index];
    QCOMPARE(e.boxes, 0);
    QCOMPARE(e.result, QStringLiteral("hostile%1.xlsx").arg(index));
    const QString path = dir.filePath(e.result);

    const QString malformed = malformedParts(path);
    QVERIFY2(malformed.isEmpty(), qPrintable(malformed));

    QeFlexGrid g;
    hostileGrid(g, hostile.text);
    const QString held = g.TextMatrix(2, 2);
    QeFlexGrid asCalcShows;
    hostileGrid(asCalcShows, hostile.calcShows.isNull() ? held : hostile.calcShows);
    QVERIFY2(!e.shown.isEmpty(), "Calc read nothing");
    int compared = 0;
    const QString differences = differencesFromGrid(asCalcShows, e.shown, &compared);
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
    QCOMPARE(compared, g.Rows() * g.Cols());

    const QMap<QString, QString> read = readSheetTexts(path);
    QVERIFY2(!read.isEmpty(), "openpyxl read nothing");
    QCOMPARE(read.value(QStringLiteral("C1")), held);
    QCOMPARE(read.value(QStringLiteral("C3")), held);
}

void TestGridExport::exportEmptyAndHiddenRows_data()
{
    QTest::addColumn<QString>("hidden");   // grid rows hidden
    QTest::addColumn<QString>("blank");    // grid rows with every cell empty
    QTest::addColumn<bool>("fixedCells");
    QTest::newRow("blank rows between") << "" << "2,3,5" << true;
    QTest::newRow("blank hidden rows") << "3,6" << "3,6" << true;
    QTest::newRow("blank hidden last row") << "6" << "6" << false;
    QTest::newRow("blank first rows") << "" << "0,1" << false;
    QTest::newRow("nothing but blank rows") << "4" << "0,1,2,3,4,5,6" << true;
}

// A sound workbook passes its reading back, whatever rows hold nothing: blank rows, hidden rows
// with and without cells, a sheet without a cell.
void TestGridExport::exportEmptyAndHiddenRows()
{
    QFETCH(QString, hidden);
    QFETCH(QString, blank);
    QFETCH(bool, fixedCells);
    QeFlexGrid g;
    shape(g, 7, 3);
    for (int r : ints(blank))
        for (int c = 0; c < g.Cols(); ++c)
            g.setTextMatrix(r, c, QString());
    for (int r : ints(hidden))
        g.setRowHidden(r, true);
    QTemporaryDir dir;
    ScriptedBoxes boxes;
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString result = ExportGridToCSV(&g, QStringLiteral("list.xlsx"), fixedCells);
    QDir::setCurrent(cwd);
    QCOMPARE(boxes.prompts(), QStringList());
    QCOMPARE(result, QStringLiteral("list.xlsx"));
    const QMap<QString, QString> cells = readSheet(dir.filePath(result));
    const int first = fixedCells ? 0 : g.FixedRows();
    const QString lastColumn = fixedCells ? QStringLiteral("C") : QStringLiteral("B");
    for (int r = first; r < g.Rows(); ++r)
        QCOMPARE(cells.value(lastColumn + QString::number(r - first + 1)), g.TextMatrix(r, 2));
}

void TestGridExport::exportWidthsFollowWhatColumnsHold()
{
    // A ledger's columns go into the sheet as wide as what they hold, from a window of any size:
    // the remarks, which give their room to a wide figure in a narrow window, as wide as the
    // longest remark; the party, given more room than its names take, as wide as the longest name;
    // the amounts as wide as their widest figure; the hidden id column hidden.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *g = new QeFlexGrid(&window);
    layout->addWidget(g);
    const QStringList head{QStringLiteral("SN"), QStringLiteral("ID"), QStringLiteral("Party"), QStringLiteral("Remarks"),
                           QStringLiteral("Amount")};
    const QStringList parties{QStringLiteral("Asha Traders"), QStringLiteral("Kaveri Sarees Nashik")};
    const QStringList remarks{QStringLiteral("Goods once sold will not be taken back"), QStringLiteral("cheque")};
    g->setCols(5);
    g->setRows(3);
    for (int c = 0; c < 5; ++c)
        g->setTextMatrix(0, c, head[c]);
    g->setColHidden(1, true);
    g->setColWidth(2, 4500);
    g->setColWidth(3, 1500);
    g->setColGivesRoom(3, true);
    g->setColFormat(4, QStringLiteral("##,##,###.00"));
    for (int r = 1; r <= 2; ++r) {
        g->setTextMatrix(r, 0, QString::number(r));
        g->setTextMatrix(r, 1, QString::number(900 + r));
        g->setTextMatrix(r, 2, parties[r - 1]);
        g->setTextMatrix(r, 3, remarks[r - 1]);
    }
    g->setTextMatrix(1, 4, QStringLiteral("99999999999.49"));
    g->setTextMatrix(2, 4, QStringLiteral("12.5"));

    QTemporaryDir dir;
    ScriptedBoxes boxes;
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const auto back = qScopeGuard([&] { QDir::setCurrent(cwd); });
    auto exported = [&](const QString &name) {
        const QString result = ExportGridToCSV(g, name, true);
        return result == name ? readColumnWidths(dir.filePath(name)) : QList<double>();
    };
    window.resize(vb::TwipsToPixels(16000), 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(g->ColWidth(3), 1500);
    const QList<double> wide = exported(QStringLiteral("wide.xlsx"));
    window.resize(vb::TwipsToPixels(6000), 200);
    QTRY_VERIFY(g->ColWidth(3) < 1500);
    const QList<double> narrow = exported(QStringLiteral("narrow.xlsx"));
    QCOMPARE(boxes.prompts(), QStringList());
    QCOMPARE(narrow.size(), 5);
    QCOMPARE(narrow, wide);

    // A sheet's character is 7 pixels wide; a column holds a text of n pixels from n / 7 on.
    const QFontMetrics fm(g->font());
    auto chars = [&](const QStringList &texts) {
        int px = 0;
        for (const QString &t : texts)
            px = std::max(px, fm.horizontalAdvance(t));
        return px / 7.0;
    };
    QVERIFY(narrow[1] < 0);
    QVERIFY2(narrow[2] >= chars(parties) && narrow[2] < 4500 / 15 / 7.0, qPrintable(QString::number(narrow[2])));
    QVERIFY2(narrow[3] >= chars(remarks) && narrow[3] < chars(remarks) + 4, qPrintable(QString::number(narrow[3])));
    QVERIFY2(narrow[4] >= chars({QStringLiteral("99,99,99,99,999.49")}), qPrintable(QString::number(narrow[4])));
}

void TestGridExport::exportKeepsFoldedRowsOutOfSight()
{
    // Rows folded under a collapsed outline node go into the sheet out of sight, as the grid
    // shows them; a hidden row likewise. Their figures and words count in their columns' widths
    // as the shown rows' do: a reader who shows them again meets them whole, never "####".
    QeFlexGrid g;
    g.setCols(2);
    g.setRows(6);
    g.setTextMatrix(0, 0, QStringLiteral("Party"));
    g.setTextMatrix(0, 1, QStringLiteral("Amount"));
    g.setColFormat(1, QStringLiteral("##,##,###.00"));
    g.setSubtotalPosition(QeFlexGrid::flexSTAbove);
    g.setIsSubtotal(1, true);
    g.setRowOutlineLevel(1, 1);
    g.setTextMatrix(1, 0, QStringLiteral("Sundry Debtors"));
    g.setTextMatrix(2, 0, QStringLiteral("Asha Traders"));
    g.setTextMatrix(2, 1, QStringLiteral("98765432101.25"));
    g.setIsSubtotal(3, true);
    g.setRowOutlineLevel(3, 1);
    g.setTextMatrix(3, 0, QStringLiteral("Cash"));
    g.setTextMatrix(3, 1, QStringLiteral("1234.5"));
    g.setTextMatrix(4, 0, QStringLiteral("Cash Book"));
    g.setTextMatrix(4, 1, QStringLiteral("1234.5"));
    g.setTextMatrix(5, 0, QStringLiteral("Hidden Ledger of the Sundry Creditors"));
    g.setTextMatrix(5, 1, QStringLiteral("87654321012.75"));
    g.setRowHidden(5, true);
    g.setIsCollapsed(1, QeFlexGrid::flexOutlineCollapsed);

    QTemporaryDir dir;
    ScriptedBoxes boxes;
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const auto back = qScopeGuard([&] { QDir::setCurrent(cwd); });
    const QString name = QStringLiteral("folded.xlsx");
    QCOMPARE(ExportGridToCSV(&g, name, true), name);
    QCOMPARE(boxes.prompts(), QStringList());
    // Sheet rows count from 1: grid row 2 (folded) and row 5 (hidden).
    QCOMPARE(readHiddenRows(dir.filePath(name)), (QList<int>{3, 6}));
    const QList<double> widths = readColumnWidths(dir.filePath(name));
    QCOMPARE(widths.size(), 2);
    // A sheet's character is 7 pixels wide.
    const QFontMetrics fm(g.font());
    QVERIFY2(widths[0] >= fm.horizontalAdvance(g.TextMatrix(5, 0)) / 7.0, qPrintable(QString::number(widths[0])));
    QVERIFY2(widths[1] >= fm.horizontalAdvance(QStringLiteral("98,76,54,32,101.25")) / 7.0,
             qPrintable(QString::number(widths[1])));
}

QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
#include "moc_GridHelpersFixture.cpp"
