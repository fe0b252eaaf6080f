#pragma once
// Spreadsheet workbooks read back by real spreadsheet programs: LibreOffice Calc (the cells as
// it shows them) and openpyxl (the cells' types, values, number formats and bold), and the sheet's
// own XML (its columns' widths and hidden rows).

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class QeFlexGrid;

// One cell as openpyxl sees it: its type (n number, s text, d date), its value, its number
// format and whether its font is bold.
struct ReadCell {
    QString type, value, format;
    bool bold = false;
};

// The cells of the first sheet of an .xlsx file, by reference ("B3"), read with openpyxl.
QMap<QString, ReadCell> readTypedSheet(const QString &path);

// The first sheet as LibreOffice Calc shows it: its rows of cell texts, each formatted as
// shown, read from Calc's own CSV export (in UTF-16, which carries every character Calc holds,
// NUL and half surrogate pairs too). Empty when Calc could not read the file.
QList<QStringList> readSheetAsShown(const QString &path);
// The same for several files (of different names), read by one run of Calc; in the order of
// `paths`.
QList<QList<QStringList>> readSheetsAsShown(const QStringList &paths);

// The first sheet as LibreOffice Calc prints it: its PDF read back by pdftotext, laid out as on
// the page. A text too wide for its column is printed cut at the column's edge: pdftotext gives
// its letters run into the next cell's text, so a word cut so does not stand alone. Empty when
// Calc printed nothing.
QString sheetAsPrinted(const QString &path);

// The texts of the first sheet's text cells by reference, read with openpyxl, which gives them
// as stored: each is decoded with openpyxl's own reading of the format's "_xHHHH_" escape.
// Empty when openpyxl refuses the file.
QMap<QString, QString> readSheetTexts(const QString &path);

// The column widths of the first sheet of an .xlsx file, in characters, from its first column on
// (a column the sheet gives no width of its own: 0); hidden ones are negative.
QList<double> readColumnWidths(const QString &path);

// The rows of the first sheet of an .xlsx file that are hidden, counted from 1.
QList<int> readHiddenRows(const QString &path);

// Every part of an .xlsx file that is not well-formed XML, with the parser's complaint; an
// empty text when each parses. The parts are parsed with Python's expat, which holds to XML 1.0.
QString malformedParts(const QString &path);

// Compares every cell of the grid (the header rows as written, the others as shown) with the
// sheet as Calc shows it, and says where they differ; *compared gets the number of cells.
QString differencesFromGrid(const QeFlexGrid &grid, const QList<QStringList> &sheet, int *compared = nullptr);
