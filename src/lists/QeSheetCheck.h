#pragma once
// Whether a finished workbook is whole, read back before the export says it is done. The
// workbook writer keeps its working files in a temporary folder and does not check its writes
// there, so a disk that fills up cuts parts short, or drops pieces out of their middle, while the
// workbook still closes without an error and even parses. What the export wrote is told here
// and found again in the file.

#include <QList>
#include <QString>

#include <functional>

class QIODevice;

namespace QeSheetCheck {

// What one worksheet holds, counted as its writer hands it over: rows written (with cells, or
// with looks of their own such as hidden), cells, and the characters (UTF-16 units) of its
// cells' texts as written.
struct SheetTally {
    qint64 rows = 0;
    qint64 cells = 0;
    qint64 textUnits = 0;
    bool operator==(const SheetTally &) const = default;
};

// Reads the workbook in `file` (an .xlsx file: a zip of XML parts, read from its start) through
// to the end, part by part and without holding a whole part in memory: the zip's central
// directory and every part's local header; every part's data, stored or deflated, against the
// size and checksum the directory gives; every XML part (".xml", ".rels") well-formed to its
// end; and the worksheets "xl/worksheets/sheet<n>.xml", exactly those of `sheets` (the first
// sheet first), each holding its tally. Returns an empty text when the workbook is whole,
// otherwise what is wrong with it, naming the part. As it reads, it tells `progress` how far into
// the file it is (bytes read of the file's size) and asks whether to go on: told to stop, it
// stops reading and says so.
using Progress = std::function<bool(qint64 done, qint64 total)>;
QString CheckWorkbook(QIODevice &file, const QList<SheetTally> &sheets, const Progress &progress = {});

} // namespace QeSheetCheck
