#pragma once
// What the print engine's tests share: no print dialog answerer left behind, a table of
// fixed-height rows under its header rows, and the grapheme cluster boundaries of a text as ICU
// finds them, against which a cut is judged.

#include "platform/print/QePrintEngine.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <unicode/ubrk.h>

#include <memory>

namespace printtest {

// A document of `rows` rows of fixed height with one header row, column texts "r<row>c<col>".
inline void fixedTable(QePrintEngine &e, int rows, double height, int headerRows)
{
    e.StartTable();
    e.setTableCols(2);
    e.setTableRows(rows);
    e.setTableHeaderRows(headerRows);
    e.setColWidth(1, 3000);
    e.setColWidth(2, 3000);
    for (int r = 1; r <= rows; ++r) {
        e.setRowHeight(r, height);
        for (int c = 1; c <= 2; ++c)
            e.setCellText(r, c, r <= headerRows ? QStringLiteral("Head%1").arg(c) : QStringLiteral("r%1c%2").arg(r).arg(c));
    }
    e.EndTable();
}

// Every grapheme cluster boundary of a text, as ICU's C interface finds it.
inline QSet<qsizetype> clusterBoundaries(const QString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> it(
        ubrk_open(UBRK_CHARACTER, "", reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()), &status),
        &ubrk_close);
    QSet<qsizetype> out;
    for (int32_t p = ubrk_first(it.get()); U_SUCCESS(status) && p != UBRK_DONE; p = ubrk_next(it.get())) out << p;
    return out;
}

// The print engine's test classes derive from this. A test file that does includes
// moc_PrintEngineFixture.cpp, which makes this class's meta-object in its own build.
class PrintEngineFixture : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QePrintEngine::SetPrintDialogDriver({}); }
};

} // namespace printtest
