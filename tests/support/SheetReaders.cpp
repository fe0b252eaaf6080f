/*
 * Reads spreadsheet files back through outside programs and turns their output into Qt values.
 * Python scripts passed with -c print one line per cell (openpyxl) or raw sheet XML (zipfile), and
 * the C++ side splits and unescapes those lines. LibreOffice runs headless with a throwaway
 * profile to export CSV or PDF, and its UTF-16 CSV goes through parseCsv. Each reader waits a
 * bounded time for its process and gives empty results when that process fails.
 * differencesFromGrid then compares a grid's texts with the rows Calc produced.
 */
#include "SheetReaders.h"

#include "platform/grid/QeFlexGrid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

namespace {

// The system's interpreter, which the Debian package of openpyxl serves, before any other on
// the path.
QString python()
{
    // A bare "python3" is looked up on PATH by QProcess, so without /usr/bin/python3 any
    // interpreter found there is used.
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
}

// A CSV text split into rows of fields (quoted fields may hold commas, quotes and breaks).
QList<QStringList> parseCsv(const QString &text)
{
    // A small state machine: inside quotes only a doubled quote is special; outside, commas end
    // fields, newlines end rows and carriage returns are dropped. For example, a,"b""c" followed
    // by a newline gives one row, a and b"c.
    QList<QStringList> rows;
    QStringList row;
    QString field;
    // any records that the current line holds something, so a final newline adds no empty row,
    // while a last line without a newline still counts.
    bool quoted = false, any = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                // A doubled quote stands for one quote character and keeps the field quoted; a
                // single quote closes the quoting.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) { field += ch; ++i; }
                else { quoted = false; }
            } else {
                field += ch;
            }
            continue;
        }
        if (ch == QLatin1Char('"')) { quoted = true; any = true; }
        else if (ch == QLatin1Char(',')) { row << field; field.clear(); any = true; }
        else if (ch == QLatin1Char('\n')) {
            row << field;
            rows << row;
            row.clear();
            field.clear();
            // An empty line still gives a row of one empty field, because the empty field is
            // pushed before the row.
            any = false;
        } else if (ch != QLatin1Char('\r')) { field += ch; any = true; }
    }
    // A text ending in a comma, such as a, gives the row a and an empty field, since the comma set
    // any.
    if (any || !field.isEmpty()) {
        row << field;
        rows << row;
    }
    return rows;
}

// The first sheet's XML of an .xlsx file.
QByteArray sheetXml(const QString &path)
{
    // Output is empty when the file is not a zip or has no such part, so the XML readers then
    // return empty lists.
    QProcess p;
    p.start(python(),
            {QStringLiteral("-c"),
             QStringLiteral("import sys,zipfile\nsys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml'))"),
             path});
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}

} // namespace

QMap<QString, ReadCell> readTypedSheet(const QString &path)
{
    // The script prints one tab-separated line per non-empty cell: coordinate, data type, value,
    // number format and 1 or 0 for bold. Dates go out as ISO text and numbers as their repr.
    // Backslash, tab and newline in the value are escaped so each cell stays on one line with five
    // fields.
    static const char *script =
        "import sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
        "for row in ws.iter_rows():\n"
        "    for c in row:\n"
        "        if c.value is None: continue\n"
        "        v = c.value.isoformat() if c.data_type == 'd' else repr(c.value) if c.data_type == 'n' else c.value\n"
        "        v = v.replace('\\\\', '\\\\\\\\').replace('\\t', '\\\\t').replace('\\n', '\\\\n')\n"
        "        print('\\t'.join([c.coordinate, c.data_type, v, c.number_format, '1' if c.font.b else '0']))\n";
    QProcess p;
    p.start(python(), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    p.waitForFinished(60000);
    // Output is still parsed after a failure, so cells printed before the error are returned.
    if (p.exitCode() != 0)
        qWarning("%s", p.readAllStandardError().constData());
    QMap<QString, ReadCell> cells;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        // A line without exactly five fields is skipped; for example a number format holding a tab
        // would give more.
        if (f.size() != 5)
            continue;
        QString value;
        // Undoes the script's escaping: a backslash before t or n gives a tab or newline, and
        // before any other character gives that character, so a doubled backslash becomes one.
        for (int i = 0; i < f[2].size(); ++i) {
            if (f[2][i] == QLatin1Char('\\') && i + 1 < f[2].size()) {
                const QChar n = f[2][++i];
                value += n == QLatin1Char('t') ? QChar('\t') : n == QLatin1Char('n') ? QChar('\n') : n;
            } else {
                value += f[2][i];
            }
        }
        cells[f[0]] = {f[1], value, f[3], f[4] == QLatin1String("1")};
    }
    return cells;
}

QList<QStringList> readSheetAsShown(const QString &path)
{
    // value(0) gives an empty list when Calc timed out and no sheet came back.
    return readSheetsAsShown({path}).value(0);
}

QList<QList<QStringList>> readSheetsAsShown(const QStringList &paths)
{
    // A profile of its own, so that runs side by side do not wait for each other's.
    QTemporaryDir work;
    const QString out = work.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    QProcess p;
    // One soffice call converts every path; each CSV is named after its input's base name, which
    // is why the inputs need different names.
    p.start(QStringLiteral("soffice"),
            QStringList{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(),
                        QStringLiteral("--headless"), QStringLiteral("--norestore"),
                        // Comma, double quote, UTF-16, from line 1, standard formats, cell contents as shown.
                        QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,65535,1,,0,false,true,true,false"),
                        QStringLiteral("--outdir"), out}
                + paths);
    QList<QList<QStringList>> sheets;
    // The wait grows with the number of files: three files allow 180000 + 3 × 30000 = 270000 ms.
    if (!p.waitForFinished(180000 + 30000 * int(paths.size()))) {
        p.kill();
        p.waitForFinished();
        qWarning("Calc did not finish converting %s", qPrintable(paths.join(QLatin1Char(' '))));
        // On a timeout the result is an empty list, not one entry per path.
        return sheets;
    }
    for (const QString &path : paths) {
        QFile csv(QDir(out).filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".csv")));
        if (!csv.open(QIODevice::ReadOnly)) {
            qWarning("Calc wrote no CSV for %s: %s", qPrintable(path), p.readAllStandardError().constData());
            // An empty entry keeps later files at their own index.
            sheets << QList<QStringList>();
            continue;
        }
        // UTF-16 little-endian, taken unit by unit so that nothing is replaced; the byte-order
        // mark goes.
        const QByteArray bytes = csv.readAll();
        QString text;
        text.reserve(bytes.size() / 2);
        // Two bytes make one UTF-16 unit, low byte first; a trailing odd byte is dropped. Building
        // QChars directly keeps NULs and lone surrogates as they are.
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
            text += QChar(char16_t(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8)));
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        sheets << parseCsv(text);
    }
    return sheets;
}

QString sheetAsPrinted(const QString &path)
{
    // A profile of its own, so that runs side by side do not wait for each other's.
    QTemporaryDir work;
    const QString out = work.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    QProcess calc;
    calc.start(QStringLiteral("soffice"),
               {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(),
                QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                QStringLiteral("--outdir"), out, path});
    // Printing waits for up to five minutes; after killing a stuck Calc, the second wait reaps the
    // process.
    if (!calc.waitForFinished(300000)) {
        calc.kill();
        calc.waitForFinished();
        qWarning("Calc did not finish printing %s", qPrintable(path));
        return QString();
    }
    const QString pdf = QDir(out).filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".pdf"));
    if (!QFileInfo::exists(pdf)) {
        qWarning("Calc printed no PDF of %s: %s", qPrintable(path), calc.readAllStandardError().constData());
        return QString();
    }
    QProcess text;
    // The "-" output argument makes pdftotext write the text to standard output, which is read
    // here.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    text.waitForFinished(60000);
    return QString::fromUtf8(text.readAllStandardOutput());
}

QMap<QString, QString> readSheetTexts(const QString &path)
{
    // Each text as its UTF-16 units, so that any character comes through the pipe.
    static const char *script =
        "import sys, openpyxl\n"
        "from openpyxl.utils.escape import unescape\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
        "for row in ws.iter_rows():\n"
        "    for c in row:\n"
        "        if not isinstance(c.value, str): continue\n"
        "        units = unescape(c.value).encode('utf-16-le', 'surrogatepass')\n"
        "        print(c.coordinate, units.hex())\n";
    QProcess p;
    p.start(python(), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    p.waitForFinished(60000);
    QMap<QString, QString> texts;
    // Unlike readTypedSheet, any failure yields an empty map, without partial output.
    if (p.exitCode() != 0) {
        qWarning("%s", p.readAllStandardError().constData());
        return texts;
    }
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        // Each line is a coordinate and a hex string separated by one space; other lines, such as
        // the empty one after the last newline, are skipped.
        const QList<QByteArray> f = line.split(' ');
        if (f.size() != 2)
            continue;
        const QByteArray units = QByteArray::fromHex(f[1]);
        QString text;
        // The hex is decoded back into UTF-16 units, low byte first, so surrogate halves kept by
        // surrogatepass reach the QString unchanged.
        for (qsizetype i = 0; i + 1 < units.size(); i += 2)
            text += QChar(char16_t(uchar(units[i]) | (uchar(units[i + 1]) << 8)));
        texts[QString::fromLatin1(f[0])] = text;
    }
    return texts;
}

QString malformedParts(const QString &path)
{
    static const char *script =
        "import sys, zipfile, xml.dom.minidom\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "names = [n for n in z.namelist() if n.endswith('.xml') or n.endswith('.rels')]\n"
        "if not names: print('no XML parts')\n"
        "for n in names:\n"
        "    try: xml.dom.minidom.parseString(z.read(n))\n"
        "    except Exception as e: print(n + ': ' + str(e))\n";
    QProcess p;
    p.start(python(), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    p.waitForFinished(60000);
    // A failing script, for example on a file that is not a zip, returns Python's error output as
    // the complaint, so a non-zip also comes back non-empty.
    if (p.exitCode() != 0)
        return QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Every grid cell is counted, so a 3 × 2 grid sets *compared to 6 whether or not the sheet has
// that many cells.
QString differencesFromGrid(const QeFlexGrid &grid, const QList<QStringList> &sheet, int *compared)
{
    QStringList out;
    int n = 0;
    for (int r = 0; r < grid.Rows(); ++r) {
        for (int c = 0; c < grid.Cols(); ++c) {
            // Fixed rows are compared by their stored text and the other rows by their displayed
            // text.
            const QString expected = r < grid.FixedRows() ? grid.TextMatrix(r, c) : grid.TextDisplay(r, c);
            // A cell missing from the sheet compares as an empty text, so an empty grid cell there
            // is no difference.
            const QString got = r < sheet.size() ? sheet[r].value(c) : QString();
            ++n;
            if (got != expected)
                out << QStringLiteral("row %1 col %2: grid \"%3\", Calc \"%4\"").arg(r).arg(c).arg(expected, got);
        }
    }
    // Extra sheet rows count only when some cell in them holds text.
    for (int r = grid.Rows(); r < sheet.size(); ++r) {
        if (!sheet[r].join(QString()).isEmpty())
            out << QStringLiteral("row %1 is in the sheet only").arg(r);
    }
    if (compared)
        *compared = n;
    // At most the first 20 differences are returned, one per line; an empty text means no
    // differences.
    return out.mid(0, 20).join(QLatin1Char('\n'));
}

QList<double> readColumnWidths(const QString &path)
{
    QList<double> widths;
    QXmlStreamReader x(sheetXml(path));
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement || x.name() != QLatin1String("col"))
            continue;
        const QXmlStreamAttributes a = x.attributes();
        const double width = a.value(QLatin1String("width")).toDouble();
        const bool hidden = a.value(QLatin1String("hidden")) == QLatin1String("1");
        // min and max are counted from 1 and cover a range; for example, min 2, max 3, width 12,
        // hidden 1 gives [0, -12, -12]. A later col element overwrites earlier widths.
        for (int c = a.value(QLatin1String("min")).toInt(); c <= a.value(QLatin1String("max")).toInt(); ++c) {
            // Columns before the range that no element names are padded with 0; columns after the
            // last range are absent.
            while (widths.size() < c)
                widths << 0;
            widths[c - 1] = hidden ? -width : width;
        }
    }
    return widths;
}

QList<int> readHiddenRows(const QString &path)
{
    QList<int> rows;
    QXmlStreamReader x(sheetXml(path));
    while (!x.atEnd()) {
        // Only rows marked hidden are listed, by their r attribute, in the order they appear in
        // the XML.
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("row")
            && x.attributes().value(QLatin1String("hidden")) == QLatin1String("1"))
            rows << x.attributes().value(QLatin1String("r")).toInt();
    }
    return rows;
}
