#pragma once
// What the grid helpers' tests share: settings of their own and no file dialog answerer left
// behind, a grid of a given shape with texts that name their cells, a column's texts, a list of
// whole numbers, and the cells of an exported workbook read back.

#include "core/QeCDlg.h"
#include "platform/grid/QeFlexGrid.h"

#include "TestSupport.h"

#include <QList>
#include <QObject>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

namespace gridtest {

// A grid of `rows` rows (header included) and `cols` columns; header "H<c>", cells "r.c".
inline void shape(QeFlexGrid &g, int rows, int cols)
{
    g.setRows(rows);
    g.setCols(cols);
    for (int c = 0; c < cols; ++c)
        if (rows > 0)
            g.setTextMatrix(0, c, QStringLiteral("H%1").arg(c));
    for (int r = 1; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            g.setTextMatrix(r, c, QStringLiteral("%1.%2").arg(r).arg(c));
}

inline QStringList column(const QeFlexGrid &g, int col)
{
    QStringList out;
    for (int r = 0; r < g.Rows(); ++r)
        out << g.TextMatrix(r, col);
    return out;
}

inline QList<int> ints(const QString &text)
{
    QList<int> out;
    for (const QString &s : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << s.toInt();
    return out;
}

// The cells of the first sheet of an .xlsx file: "A1" -> text or number text.
inline QMap<QString, QString> readSheet(const QString &path)
{
    QMap<QString, QString> cells;
    auto part = [&](const QString &name) {
        QProcess p;
        p.start(QStringLiteral("python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1])\n"
                                "sys.stdout.buffer.write(z.read(sys.argv[2]) if sys.argv[2] in z.namelist() else b'')"),
                 path, name});
        p.waitForFinished(30000);
        return p.readAllStandardOutput();
    };
    QStringList shared;
    {
        QXmlStreamReader x(part(QStringLiteral("xl/sharedStrings.xml")));
        while (!x.atEnd()) {
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("t"))
                shared << x.readElementText();
        }
    }
    QXmlStreamReader x(part(QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref, type;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == QLatin1String("c")) {
            ref = x.attributes().value(QLatin1String("r")).toString();
            type = x.attributes().value(QLatin1String("t")).toString();
        } else if (x.name() == QLatin1String("v")) {
            const QString v = x.readElementText();
            cells[ref] = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
        } else if (x.name() == QLatin1String("t") && type == QLatin1String("inlineStr")) {
            cells[ref] = x.readElementText();
        }
    }
    return cells;
}

// The grid helpers' test classes derive from this. A test file that does includes
// moc_GridHelpersFixture.cpp, which makes this class's meta-object in its own build.
class GridHelpersFixture : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { isolateSettings(); }
    void cleanup() { QeCDlg::SetFileDialogDriver({}); }
};

} // namespace gridtest
