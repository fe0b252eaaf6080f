// Output of the print engine: PDF files and printers.

#include "platform/QePrintEngine.h"
#include "platform/QePrintEngine_p.h"
#include "platform/QeSafeWrite.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>

#include <cmath>

namespace {

// Set by SetPrintDialogDriver; when it holds a function, PrintDoc calls it with the printer in
// place of showing the print dialog, and its answer decides whether printing goes ahead.
QePrintEngine::PrintDialogDriver g_printDriver;

// The paper of a page in portrait terms plus its orientation.
QPageLayout layoutFor(double widthTwips, double heightTwips)
{
    // Sizes are in twips, 1440 to the inch. For example, 15840 x 12240 twips gives an 8.5 x 11
    // inch paper turned Landscape, and 12240 x 15840 gives the same paper in Portrait; equal sides
    // count as Portrait.
    const double w = std::min(widthTwips, heightTwips) / 1440.0;
    const double h = std::max(widthTwips, heightTwips) / 1440.0;
    const QPageSize size(QSizeF(w, h), QPageSize::Inch, QString(), QPageSize::FuzzyMatch);
    return QPageLayout(size, widthTwips > heightTwips ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

} // namespace

void QePrintEngine::SetPrintDialogDriver(PrintDialogDriver driver) { g_printDriver = std::move(driver); }

QString QePrintEngine::writePDF(QIODevice &file, const QString &title) const
{
    QPdfWriter writer(&file);
    // At 1440 dots per inch, one device unit is one twip, so RenderPage's drawing needs no scaling
    // here, unlike in PrintDoc.
    writer.setResolution(1440);
    writer.setCreator(QStringLiteral("Ornivex"));
    writer.setTitle(title);
    // The first page takes the layout in force when the painter begins, so it is set beforehand.
    // Each later page sets its own layout before newPage.
    const double w0 = d->pages.empty() ? PageWidth() : d->pages.front().width;
    const double h0 = d->pages.empty() ? PageHeight() : d->pages.front().height;
    writer.setPageLayout(layoutFor(w0, h0));
    QPainter painter;
    // An empty text means the PDF was written; any other text is the error that ExportPDF hands
    // back.
    if (!painter.begin(&writer)) return QStringLiteral("The PDF writer could not start.");
    for (size_t i = 0; i < d->pages.size(); ++i) {
        if (i > 0) {
            writer.setPageLayout(layoutFor(d->pages[i].width, d->pages[i].height));
            if (!writer.newPage()) {
                painter.end();
                return QStringLiteral("The PDF writer could not add a page.");
            }
        }
        // RenderPage counts pages from 1.
        RenderPage(painter, int(i + 1));
    }
    painter.end();
    return QString();
}

bool QePrintEngine::ExportPDF(const QString &path, QString *error) const
{
    auto fail = [&](const QString &why) {
        if (error) *error = why;
        return false;
    };
    if (path.trimmed().isEmpty()) return fail(QStringLiteral("No file name was given."));
    if (QFileInfo(path).isDir()) return fail(QStringLiteral("A folder of that name exists."));
    // The PDF is written whole or not at all, the old file kept until it is.
    const QeSafeWrite::Outcome written = QeSafeWrite::WriteDevice(
        path, [&](QIODevice &file) { return writePDF(file, QFileInfo(path).completeBaseName()); });
    if (!written.ok()) return fail(written.error);
    return true;
}

bool QePrintEngine::ExportPDF(const QeSafeWrite::WorkFolder &folder, const QString &name, QString *error) const
{
    const QeSafeWrite::Outcome written =
        folder.write(name, [&](QIODevice &file) { return writePDF(file, QFileInfo(name).completeBaseName()); });
    // `error` is only touched on failure.
    if (!written.ok() && error) *error = written.error;
    return written.ok();
}

QePrintEngine::PrintResult QePrintEngine::PrintDoc(QWidget *parent, int copies, const QString &docName,
                                                   QString *error) const
{
    // Full page with zero margins puts the origin at the paper's corner.
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    if (!d->pages.empty()) printer.setPageLayout(layoutFor(d->pages.front().width, d->pages.front().height));
    else printer.setPageLayout(layoutFor(PageWidth(), PageHeight()));
    printer.setCopyCount(std::max(1, copies));
    printer.setDocName(docName.isEmpty() ? QStringLiteral("Ornivex") : docName);
    // No range is chosen yet; a range left at 0 after the dialog means every page.
    printer.setFromTo(0, 0);

    bool accepted = false;
    if (g_printDriver) {
        accepted = g_printDriver(printer);
    } else if (!qEnvironmentVariableIsSet("ORNIVEX_TEST")) {
        QPrintDialog dlg(&printer, parent);
        dlg.setMinMax(1, std::max(1, PageCount()));
        accepted = dlg.exec() == QDialog::Accepted;
    }
    if (!accepted) return prCancelled;

    auto fail = [&](const QString &why) {
        if (error) *error = why;
        return prFailed;
    };
    // This check comes after the dialog, so cancelling on an empty document reports a cancel, not
    // a failure.
    if (d->pages.empty()) return fail(QStringLiteral("There is nothing to print."));
    int from = printer.fromPage();
    int to = printer.toPage();
    if (from <= 0) from = 1;
    // With 5 pages, a range of 0..0 becomes 1..5, and 3..9 becomes 3..5. A range of 6..0 becomes
    // 6..5, which fails below.
    if (to <= 0 || to > PageCount()) to = PageCount();
    if (from > to) return fail(QStringLiteral("The chosen pages are not in the document."));
    // Copies the printer does not make itself are printed one after the other.
    const int passes = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());

    QPainter painter;
    if (!painter.begin(&printer)) return fail(QStringLiteral("The printer could not be started."));
    const double sx = printer.resolution() / 1440.0;
    bool first = true;
    // Each pass prints the whole chosen range again, one copy after another.
    for (int pass = 0; pass < passes; ++pass) {
        for (int p = from; p <= to; ++p) {
            // Only the very first page skips newPage; the first page of every later pass starts a
            // new sheet.
            if (!first) {
                printer.setPageLayout(layoutFor(d->pages[size_t(p - 1)].width, d->pages[size_t(p - 1)].height));
                if (!printer.newPage()) {
                    painter.end();
                    return fail(QStringLiteral("The printer refused a new page."));
                }
            }
            first = false;
            // The scale is undone after each page so it never compounds. For example, at 1200 dpi
            // each page is drawn at 0.8333 device units per twip.
            painter.save();
            painter.scale(sx, sx);
            RenderPage(painter, p);
            painter.restore();
        }
    }
    // Failure is reported both when ending the painter fails and when the printer is left in an
    // error state.
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return fail(QStringLiteral("The printer reported an error."));
    return prPrinted;
}
