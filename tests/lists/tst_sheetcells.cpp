// What single grid cells become in a spreadsheet, and the Format patterns a query writes its
// fields in.
#include "lists/QeSheetCells.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"

#include <QtTest>

// Checks cell classification, the reading of Format patterns from SQL, column notes on a grid, and
// the escaping of workbook text.
class TestSheetCells : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sheetCells_data();
    void sheetCells();
    void formatPatterns_data();
    void formatPatterns();
    void columnNote();
    void workbookText_data();
    void workbookText();
};

void TestSheetCells::initTestCase()
{
    // The program's short date, as start-up sets it.
    vb::SetShortDateFormat(QStringLiteral("M/d/yyyy"));
}

// Single cells as the export writes them: the column's kind, the stored text, the text the grid
// shows and the pattern it shows it through decide between a number, a date and a text.
void TestSheetCells::sheetCells_data()
{
    QTest::addColumn<QString>("column");    // hand, text, figure or date, then ":" and its pattern
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("gridPattern");
    QTest::addColumn<QString>("kind");      // n, d, s or "" (nothing written)
    QTest::addColumn<QString>("value");     // the number, the day (ISO) or the text
    QTest::addColumn<QString>("format");
    // Indian grouping: groups of three for the thousands, then groups of two.
    const QString lakhs = QStringLiteral("##,##,###.00");
    // Money columns: each figure gets a format spelt out for its own digits, sign left to the number.
    QTest::newRow("negative lakhs") << "figure:" << "-304534.53" << "-3,04,534.53" << lakhs << "n" << "-304534.53" << "#\\,##\\,##0.00";
    // Ten digits give the ten placeholders of #,##,##,##,##0.
    QTest::newRow("hundred crore") << "figure:" << "1234567890" << "1,23,45,67,890.00" << lakhs << "n" << "1234567890" << "#\\,##\\,##\\,##\\,##0.00";
    // The format has no negative section, so the spreadsheet's default puts the minus left of the
    // number.
    QTest::newRow("negative crore") << "figure:" << "-123456789" << "-12,34,56,789.00" << lakhs << "n" << "-123456789" << "##\\,##\\,##\\,##0.00";
    // ".50" shows no integer digit, so the format uses # where a 0 would print one.
    QTest::newRow("below a rupee") << "figure:" << "0.5" << ".50" << lakhs << "n" << "0.5" << "#.00";
    QTest::newRow("below a rupee, negative") << "figure:" << "-0.3" << "-.30" << lakhs << "n" << "-0.3" << "#.00";
    // The number is rounded to what the grid shows (2.13), not kept at the stored 2.125.
    QTest::newRow("rounded as shown") << "figure:" << "2.125" << "2.13" << lakhs << "n" << "2.13" << "0.00";
    // As a number this would be written as zero and lose its minus sign, so the shown text is
    // kept.
    QTest::newRow("minus nothing") << "figure:" << "-0.001" << "-.00" << lakhs << "s" << "-.00" << "";
    // With no pattern, the format keeps exactly the one decimal that was shown.
    QTest::newRow("plain figure") << "figure:" << "1234.5" << "1234.5" << "" << "n" << "1234.5" << "0.0";
    // Figures of 16 significant digits go past what a double holds exactly, so they stay text. The
    // 15-digit case below is still written as a number.
    QTest::newRow("16 significant digits") << "figure:" << "12345678901234.56" << "1,23,45,67,89,01,234.56" << lakhs << "s" << "1,23,45,67,89,01,234.56" << "";
    QTest::newRow("16-digit account number") << "figure:" << "1234567890123456" << "1234567890123456" << "" << "s" << "1234567890123456" << "";
    QTest::newRow("15 digits") << "figure:" << "123456789012345" << "123456789012345" << "" << "n" << "123456789012345" << "0";
    // With no grid pattern, the query's Format pattern is used to read the shown text, and seven
    // digits give ##,##,##0.
    QTest::newRow("figure written by the query") << "figure:##,##,###.00" << "-12,34,567.50" << "-12,34,567.50" << "" << "n" << "-1234567.5" << "##\\,##\\,##0.00";
    QTest::newRow("text in a figure column") << "figure:" << "n/a" << "n/a" << "" << "s" << "n/a" << "";
    // Text columns keep their figures as texts.
    QTest::newRow("code of digits") << "text:" << "10063020" << "10063020" << "" << "s" << "10063020" << "";
    QTest::newRow("code with a leading zero") << "text:" << "007" << "007" << "" << "s" << "007" << "";
    // Date columns read their texts in the pattern the query wrote them in.
    QTest::newRow("day first, days 10 to 12") << "date:dd/MM/yyyy" << "11/12/2024" << "11/12/2024" << "" << "d" << "2024-12-11T00:00:00" << "dd/mm/yyyy";
    // The trailing full stop is carried into the format as a quoted literal.
    QTest::newRow("day first with a full stop") << "date:dd/MM/yyyy." << "10/11/2024." << "10/11/2024." << "" << "d" << "2024-11-10T00:00:00" << "dd/mm/yyyy\".\"";
    QTest::newRow("two-digit year") << "date:dd-MMM-yy." << "01-Jul-30." << "01-Jul-30." << "" << "s" << "01-Jul-30." << "";
    // With no pattern, the short date set in initTestCase (M/d/yyyy) reads 6/1/2024 as 1 June.
    QTest::newRow("general date") << "date:" << "6/1/2024" << "6/1/2024" << "" << "d" << "2024-06-01T00:00:00" << "m/d/yyyy";
    QTest::newRow("general date with time") << "date:" << "6/1/2024 2:05:09 PM" << "6/1/2024 2:05:09 PM" << "" << "d" << "2024-06-01T14:05:09" << "m/d/yyyy h:mm:ss AM/PM";
    // The grid pattern dd/MMM/yyyy reads the shown "11/Dec/2024", and the format follows that
    // pattern.
    QTest::newRow("date shown through the column") << "date:" << "12/11/2024" << "11/Dec/2024" << "dd/MMM/yyyy" << "d" << "2024-12-11T00:00:00" << "dd/mmm/yyyy";
    // 31 February is no day, so the text is kept.
    QTest::newRow("not a day of the pattern") << "date:dd/MM/yyyy" << "31/02/2024" << "31/02/2024" << "" << "s" << "31/02/2024" << "";
    // Grids filled by hand: a text is a figure or a day only when it reads back exactly.
    QTest::newRow("hand: plain figure") << "hand:" << "12" << "12" << "" << "n" << "12" << "0";
    QTest::newRow("hand: money") << "hand:" << "-.30" << "-.30" << "" << "n" << "-0.3" << "#.00";
    QTest::newRow("hand: grouped money") << "hand:" << "-3,04,534.53" << "-3,04,534.53" << "" << "n" << "-304534.53" << "#\\,##\\,##0.00";
    // The trailing zero the grid shows is kept by the format, while the number itself is 1234.5.
    QTest::newRow("hand: two decimals") << "hand:" << "1234.50" << "1234.50" << "" << "n" << "1234.5" << "0.00";
    QTest::newRow("hand: code") << "hand:" << "007" << "007" << "" << "s" << "007" << "";
    // Read as a number, the lakh grouping would print this as 12,34,567.00, which does not read
    // back as the shown text.
    QTest::newRow("hand: badly grouped") << "hand:" << "1,234,567.00" << "1,234,567.00" << "" << "s" << "1,234,567.00" << "";
    QTest::newRow("hand: 16 digits") << "hand:" << "1234567890123456" << "1234567890123456" << "" << "s" << "1234567890123456" << "";
    QTest::newRow("hand: short date") << "hand:" << "6/1/2024" << "6/1/2024" << "" << "d" << "2024-06-01T00:00:00" << "m/d/yyyy";
    // 13 cannot be a month, so only the day-first reading is left.
    QTest::newRow("hand: day first, one reading") << "hand:" << "13/12/2024." << "13/12/2024." << "" << "d" << "2024-12-13T00:00:00" << "dd/mm/yyyy\".\"";
    // 11 November and 12 November are both possible readings, so the text is kept.
    QTest::newRow("hand: day first, two readings") << "hand:" << "11/12/2024" << "11/12/2024" << "" << "s" << "11/12/2024" << "";
    // Both readings give the same day, so it is written with the short-date format.
    QTest::newRow("hand: same day both ways") << "hand:" << "10/10/2024" << "10/10/2024" << "" << "d" << "2024-10-10T00:00:00" << "m/d/yyyy";
    QTest::newRow("hand: two-digit year") << "hand:" << "01-Jul-30." << "01-Jul-30." << "" << "s" << "01-Jul-30." << "";
    QTest::newRow("hand: month name") << "hand:" << "01-Jun-2024." << "01-Jun-2024." << "" << "d" << "2024-06-01T00:00:00" << "dd-mmm-yyyy\".\"";
    // Four integer digits shown as 1,234.50 give #,##0.00.
    QTest::newRow("hand: through a number pattern") << "hand:" << "1234.5" << "1,234.50" << "##,##,###.00" << "n" << "1234.5" << "#\\,##0.00";
    QTest::newRow("hand: formula-like") << "hand:" << "=1+1" << "=1+1" << "" << "s" << "=1+1" << "";
    // A day whose pattern has literal text no number format carries is written as shown.
    QTest::newRow("pattern with a control character") << "date:dd\"\x01\"MM\"\x01\"yyyy" << "11\x01" "12\x01" "2024"
                                                     << "11\x01" "12\x01" "2024" << "" << "s" << "11\x01" "12\x01" "2024" << "";
    QTest::newRow("pattern with an escape look-alike") << "date:dd\"_x0041_\"MM/yyyy" << "11_x0041_12/2024"
                                                      << "11_x0041_12/2024" << "" << "s" << "11_x0041_12/2024" << "";
    // An ordinary quoted word survives into the format as a quoted literal.
    QTest::newRow("pattern with a plain word") << "date:dd\"th\"MM/yyyy" << "11th12/2024" << "11th12/2024" << ""
                                              << "d" << "2024-12-11T00:00:00" << "dd\"th\"mm/yyyy";
    QTest::newRow("empty") << "hand:" << "" << "" << "" << "" << "" << "";
}

void TestSheetCells::sheetCells()
{
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, gridPattern);
    QFETCH(QString, kind);
    QFETCH(QString, value);
    QFETCH(QString, format);
    // Every row names its column with a colon, possibly followed by an empty pattern.
    const int colon = int(column.indexOf(QLatin1Char(':')));
    const QString name = column.left(colon);
    QeSheetCells::ColumnKind k;
    k.kind = name == QLatin1String("text")     ? QeSheetCells::ColumnKind::Text
             : name == QLatin1String("figure") ? QeSheetCells::ColumnKind::Figure
             : name == QLatin1String("date")   ? QeSheetCells::ColumnKind::Date
                                               : QeSheetCells::ColumnKind::ByHand;
    k.pattern = column.mid(colon + 1);
    const QeSheetCells::SheetCell got = QeSheetCells::CellOf(k, stored, shown, gridPattern);
    // Indexed by the cell's kind: no cell, text, number, day.
    const char *kinds[] = {"", "s", "n", "d"};
    QCOMPARE(QString::fromLatin1(kinds[got.kind]), kind);
    if (kind == QLatin1String("n"))
        QCOMPARE(got.number, value.toDouble());
    else if (kind == QLatin1String("d"))
        QCOMPARE(got.date.toString(Qt::ISODate).left(19), value);
    else
        QCOMPARE(got.text, value);
    // The format is compared for every row; text cells and empty cells expect an empty one.
    QCOMPARE(got.format, format);
}

void TestSheetCells::formatPatterns_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("found");    // name=pattern pairs joined by "|", in name order
    // Aliases come back lower-cased, whether bracketed or bare. Columns that do not call Format
    // are left out.
    QTest::newRow("bracketed and bare names")
        << "Select Format(VoucherDate,'dd/MM/yyyy') as [VDate], Format(Amount, '##,##,###.00') AS Amt, X as Y From T"
        << "amt=##,##,###.00|vdate=dd/MM/yyyy";
    // The comma inside the nested IIf call does not end the first argument, and the doubled quote
    // in the literal reads as one quote.
    QTest::newRow("nested call, quoted comma and quote")
        << "Select Format(IIf(a>0,a,b),'dd-MMM-yy.') as [Dated], Format(d,'dd'', ''yyyy') as D2 From T"
        << "d2=dd', 'yyyy|dated=dd-MMM-yy.";
    // When an alias appears twice across the union, the first pattern found for it is kept.
    QTest::newRow("first of a name counts, union")
        << "Select Format(d,'dd/MM/yyyy') as [VDate] From A Union All Select Format(d,'yyyy') as [VDate] From B"
        << "vdate=dd/MM/yyyy";
    // No alias, a single argument, a pattern that is not a literal, or a function named other than
    // Format each yield nothing.
    QTest::newRow("no name, one argument, no pattern literal")
        << "Select Format(d,'dd/MM/yyyy'), Format(Amount) as A, Format(d, p) as B, Formats(d,'x') as C From T"
        << "";
}

void TestSheetCells::formatPatterns()
{
    QFETCH(QString, sql);
    QFETCH(QString, found);
    const QHash<QString, QString> patterns = QeSheetCells::FormatPatternsOfQuery(sql);
    QStringList pairs;
    for (auto it = patterns.cbegin(); it != patterns.cend(); ++it)
        pairs << it.key() + QLatin1Char('=') + it.value();
    // A QHash has no set order, so the pairs are sorted before joining them.
    pairs.sort();
    QCOMPARE(pairs.join(QLatin1Char('|')), found);
}

// A column's note holds while the column keeps the key and header its fill gave it: a grid
// filled again by hand over the same columns is read by hand.
void TestSheetCells::columnNote()
{
    using Kind = QeSheetCells::ColumnKind;
    QeFlexGrid g;
    g.setRows(2);
    g.setCols(3);
    g.setTextMatrix(0, 1, QStringLiteral("VDate"));
    // The note is bound to the column's key and its header text, and both read VDate here.
    g.setColKey(1, QStringLiteral("VDate"));
    const Kind dayFirst{Kind::Date, QStringLiteral("dd/MM/yyyy")};
    QeSheetCells::NoteColumn(&g, 1, dayFirst);
    QVERIFY(QeSheetCells::ColumnOf(&g, 1) == dayFirst);
    // A column that was never noted is read by hand.
    QCOMPARE(QeSheetCells::ColumnOf(&g, 2).kind, Kind::ByHand);
    g.setTextMatrix(0, 1, QStringLiteral("Remarks"));
    QCOMPARE(QeSheetCells::ColumnOf(&g, 1).kind, Kind::ByHand);
    g.setTextMatrix(0, 1, QStringLiteral("VDate"));
    // Restoring the header brings the note back, so a header change hides the note without
    // clearing it.
    QVERIFY(QeSheetCells::ColumnOf(&g, 1) == dayFirst);
    g.setColKey(1, QStringLiteral("Other"));
    QCOMPARE(QeSheetCells::ColumnOf(&g, 1).kind, Kind::ByHand);
    g.setColKey(1, QStringLiteral("VDate"));
    // Noting a default-built kind leaves the column read by hand.
    QeSheetCells::NoteColumn(&g, 1, {});
    QCOMPARE(QeSheetCells::ColumnOf(&g, 1).kind, Kind::ByHand);
}

// Texts as the workbook writes them: what XML 1.0 cannot carry in the workbook's escape, with
// upper-case hex as the format writes it, and an underscore that would start an escape escaped.
void TestSheetCells::workbookText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    const QChar high(0xD800), low(0xDC00);
    // A valid surrogate pair, which must pass through unchanged.
    const QString pair = QStringLiteral("\U0001F600");
    // Ampersands and angle brackets come back as they are; they are not handled by this function.
    QTest::newRow("plain") << "Sharma & Sons <Delhi>" << "Sharma & Sons <Delhi>";
    QTest::newRow("tab and line feed stay") << "a\tb\nc" << "a\tb\nc";
    // The carriage return is escaped because XML readers turn CR LF into LF. The line feed after
    // it stays.
    QTest::newRow("carriage return") << "a\r\nb" << "a_x000D_\nb";
    // Characters that XML 1.0 forbids are written as four upper-case hex digits: 0x1f becomes
    // _x001F_.
    QTest::newRow("NUL and controls") << QStringLiteral("a") + QChar(0) + QStringLiteral("b\x01\x1f") << "a_x0000_b_x0001__x001F_";
    // U+FFFE and U+FFFF are not XML characters; U+FFFD is, and stays.
    QTest::newRow("U+FFFE and U+FFFF") << QString(QChar(0xFFFE)) + QChar(0xFFFF) + QChar(0xFFFD)
                                       << QStringLiteral("_xFFFE__xFFFF_") + QChar(0xFFFD);
    QTest::newRow("lone high surrogate") << QStringLiteral("x") + high + QStringLiteral("y") << "x_xD800_y";
    QTest::newRow("lone low surrogate") << QString(low) + QStringLiteral("x") << "_xDC00_x";
    QTest::newRow("reversed pair") << QString(low) + high << "_xDC00__xD800_";
    QTest::newRow("high surrogate before a pair") << QString(high) + pair << QStringLiteral("_xD800_") + pair;
    QTest::newRow("pair kept") << pair << pair;
    // The underscore that opens an escape is itself escaped as _x005F_, so a reader keeps the text
    // instead of decoding it.
    QTest::newRow("look-alike") << "_x000D_" << "_x005F_x000D_";
    // Lower-case hex digits and an upper-case X are treated as escapes as well, so they too get
    // the escaped underscore.
    QTest::newRow("look-alike, lower-case hex and upper-case X") << "_x00e9_ _X0041_" << "_x005F_x00e9_ _x005F_X0041_";
    QTest::newRow("look-alikes back to back") << "_x0041__x0042_" << "_x005F_x0041__x005F_x0042_";
    QTest::newRow("control before a look-alike") << QStringLiteral("\x01_x0041_") << "_x0001__x005F_x0041_";
    // One to three hex digits are still treated as an escape.
    QTest::newRow("short look-alikes") << "_x1_ _x12_ _x123_" << "_x005F_x1_ _x005F_x12_ _x005F_x123_";
    // No digits, five digits, no closing underscore, letters that are not hex, or plain
    // underscores are all left alone.
    QTest::newRow("no look-alike") << "_x_ _x12345_ _x1234 _xGHIJ_ __init__ _" << "_x_ _x12345_ _x1234 _xGHIJ_ __init__ _";
    // A reader ends a look-alike at the underscore of the escape that follows it.
    QTest::newRow("look-alike closed by an escape") << QStringLiteral("_x00") + QChar(1) + QStringLiteral("end") << "_x005F_x00_x0001_end";
    // The escape's underscore closes "_x0009" into a complete escape, so its first underscore is
    // escaped.
    QTest::newRow("four digits closed by an escape") << QStringLiteral("_x0009\x1f") << "_x005F_x0009_x001F_";
    QTest::newRow("upper-case X closed by a noncharacter") << QStringLiteral("_X1") + QChar(0xFFFE)
                                                           << "_x005F_X1_xFFFE_";
    QTest::newRow("closed by a lone surrogate") << QStringLiteral("_xab") + QChar(0xDC00) << "_x005F_xab_xDC00_";
    // "_x_" with no digits and "_x00001_" with five digits are not escapes, so they stay as they
    // are before the real escape.
    QTest::newRow("no digits or five before an escape") << QStringLiteral("_x\x01 _x00001\x01")
                                                         << "_x_x0001_ _x00001_x0001_";
    // DEL, NEL, U+FDD0 and U+1FFFE are allowed by the XML 1.0 Char production, so they are kept.
    QTest::newRow("C1 controls and noncharacters XML takes")
        << QStringLiteral("\x7f\x85\uFDD0\U0001FFFE") << QStringLiteral("\x7f\x85\uFDD0\U0001FFFE");
}

void TestSheetCells::workbookText()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    // Compares the whole written text, including every escape's case and order.
    QCOMPARE(QeSheetCells::WorkbookText(text), written);
}

QTEST_MAIN(TestSheetCells)
#include "tst_sheetcells.moc"
