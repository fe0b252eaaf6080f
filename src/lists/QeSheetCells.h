#pragma once
// What a grid's cells become in a spreadsheet workbook, and the workbook writer.
//
// A spreadsheet shows every cell as the grid shows it, and a number or date cell holds exactly
// the figure or the day the grid shows. The kind of a column (figures, dates and the pattern
// they are written in, texts) is noted by the fill that wrote it, from the field types of its
// record set; a column without a note (a grid filled by hand) keeps its texts as texts unless a
// text reads back exactly as one figure or one day.

#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>

class QeFlexGrid;

namespace QeSheetCells {

// The kind of a column's stored texts.
struct ColumnKind {
    enum Kind {
        ByHand,    // not noted: each text is looked at on its own
        Text,      // texts, whatever they look like (names, codes, account numbers)
        Figure,    // figures, plain or written in `pattern` (a number pattern)
        Date,      // days written in `pattern`; an empty pattern: the program's general date
    } kind = ByHand;
    QString pattern;

    bool operator==(const ColumnKind &o) const { return kind == o.kind && pattern == o.pattern; }
};

// The kind a record-set field gives its column: its field type (ADO code) and, for a field the
// query made with Format(value, 'pattern'), that pattern.
ColumnKind KindOfField(int fieldType, const QString &formatPattern = QString());

// The patterns a SQL text writes its fields in through Format(value, 'pattern') AS name, by the
// name in lower case (the first one of a name counts).
QHash<QString, QString> FormatPatternsOfQuery(const QString &sql);

// Notes a column's kind while the column keeps the key and header it has now; a ByHand kind
// clears the note.
void NoteColumn(QeFlexGrid *fg, int col, const ColumnKind &kind);
ColumnKind ColumnOf(const QeFlexGrid *fg, int col);

// How one cell goes into the sheet.
struct SheetCell {
    enum Kind { Skip, Text, Number, Date } kind = Skip;
    QString text;       // Text
    double number = 0;  // Number
    QDateTime date;     // Date
    QString format;     // the spreadsheet's number format for a Number or Date
    bool operator==(const SheetCell &o) const
    {
        return kind == o.kind && text == o.text && number == o.number && date == o.date && format == o.format;
    }
};

// One data cell: its column's kind, the stored text, the text the grid shows, and the grid
// pattern the cell is shown through (its own or its column's; empty: none).
SheetCell CellOf(const ColumnKind &column, const QString &stored, const QString &shown, const QString &gridPattern);

// The most characters a spreadsheet cell holds, as written in the workbook.
constexpr int MaxCellChars = 32767;

// A text as the workbook writes it, so that every reader shows it exactly as it stands. XML 1.0
// cannot carry NUL and the other control characters but tab and line feed (a carriage return
// would be read back as a line feed), U+FFFE, U+FFFF or half of a surrogate pair alone: each is
// written in the workbook's escape "_xHHHH_", and an underscore that a reader could take for
// the start of such an escape as "_x005F_". Any other text is written as it is.
QString WorkbookText(const QString &text);

// Writes the grid as an .xlsx workbook at `path` (with the header rows and serial column when
// fixedCells is set) through the safe write (platform/QeSafeWrite.h), so that a failed or
// refused export leaves no file behind and an earlier file as it was. Any cell refused refuses
// the whole workbook. The writer's working files go in a temporary folder of the export's own
// (QeSafeWrite::WorkFolder, in the temporary folder; one that a stopped export left is removed by
// the next), and the finished workbook is read back (shell/QeSheetCheck.h): one
// that does not hold all that was written is refused too. Returns an empty text, or what went
// wrong in words the user reads. The export tells `progress` how far it is (`done` of `total`
// steps: the rows judged, the rows written, the workbook read back) and asks it whether to go on:
// told to stop, it writes nothing (an earlier file stays as it was) and says so.
using Progress = std::function<bool(qint64 done, qint64 total)>;
QString WriteWorkbook(const QeFlexGrid *fg, const QString &path, bool fixedCells, const Progress &progress = {});

} // namespace QeSheetCells
