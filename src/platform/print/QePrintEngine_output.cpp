// Output of the print engine: PDF files and printers.

#include "platform/QeSafeWrite.h"
#include "platform/print/QePrintEngine.h"
#include "platform/print/QePrintEngine_p.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>

#include <cmath>

namespace {

QePrintEngine::PrintDialogDriver g_printDriver;

// The paper of a page in portrait terms plus its orientation.
QPageLayout layoutFor(double widthTwips, double heightTwips)
{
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
    writer.setResolution(1440);
    writer.setCreator(QStringLiteral("Ornivex"));
    writer.setTitle(title);
    const double w0 = d->pages.empty() ? PageWidth() : d->pages.front().width;
    const double h0 = d->pages.empty() ? PageHeight() : d->pages.front().height;
    writer.setPageLayout(layoutFor(w0, h0));
    QPainter painter;
    if (!painter.begin(&writer)) return QStringLiteral("The PDF writer could not start.");
    for (size_t i = 0; i < d->pages.size(); ++i) {
        if (i > 0) {
            writer.setPageLayout(layoutFor(d->pages[i].width, d->pages[i].height));
            if (!writer.newPage()) {
                painter.end();
                return QStringLiteral("The PDF writer could not add a page.");
            }
        }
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
    if (!written.ok() && error) *error = written.error;
    return written.ok();
}

QePrintEngine::PrintResult QePrintEngine::PrintDoc(QWidget *parent, int copies, const QString &docName,
                                                   QString *error) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    if (!d->pages.empty()) printer.setPageLayout(layoutFor(d->pages.front().width, d->pages.front().height));
    else printer.setPageLayout(layoutFor(PageWidth(), PageHeight()));
    printer.setCopyCount(std::max(1, copies));
    printer.setDocName(docName.isEmpty() ? QStringLiteral("Ornivex") : docName);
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
    if (d->pages.empty()) return fail(QStringLiteral("There is nothing to print."));
    int from = printer.fromPage();
    int to = printer.toPage();
    if (from <= 0) from = 1;
    if (to <= 0 || to > PageCount()) to = PageCount();
    if (from > to) return fail(QStringLiteral("The chosen pages are not in the document."));

    // Paints the chosen pages, `passes` times over, on the device: the first on the page the
    // device has (the dialog's paper and orientation), each further one on its own.
    const auto paintPages = [&](QPagedPaintDevice &device, QPainter &painter, double scale, int passes) -> QString {
        bool first = true;
        for (int pass = 0; pass < passes; ++pass) {
            for (int p = from; p <= to; ++p) {
                if (!first) {
                    device.setPageLayout(layoutFor(d->pages[size_t(p - 1)].width, d->pages[size_t(p - 1)].height));
                    if (!device.newPage()) return QStringLiteral("The printer refused a new page.");
                }
                first = false;
                painter.save();
                painter.scale(scale, scale);
                RenderPage(painter, p);
                painter.restore();
            }
        }
        return QString();
    };

    // A file the dialog names (Print to File) is made here, as a PDF, and lands through the safe
    // write as every other file the program writes: a link at its name or on its way is followed
    // only where no one else could have put it, and the old file stays until the new one is
    // whole. The printer is never handed the name.
    const QString outputFile = printer.outputFileName();
    if (!outputFile.isEmpty()) {
        printer.setOutputFileName(QString());
        QPageLayout firstPage = printer.pageLayout();
        firstPage.setMinimumMargins(QMarginsF());
        firstPage.setMargins(QMarginsF());
        const int copyCount = std::max(1, printer.copyCount());
        const QString title = printer.docName();
        const QeSafeWrite::Outcome written = QeSafeWrite::WriteDevice(outputFile, [&](QIODevice &file) -> QString {
            QPdfWriter writer(&file);
            writer.setResolution(1440);
            writer.setCreator(QStringLiteral("Ornivex"));
            writer.setTitle(title);
            writer.setPageLayout(firstPage);
            QPainter painter;
            if (!painter.begin(&writer)) return QStringLiteral("The PDF writer could not start.");
            const QString refused = paintPages(writer, painter, 1.0, copyCount);
            painter.end();
            return refused;
        });
        if (!written.ok()) return fail(written.error);
        return prPrinted;
    }

    // Copies the printer does not make itself are printed one after the other.
    const int passes = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    QPainter painter;
    if (!painter.begin(&printer)) return fail(QStringLiteral("The printer could not be started."));
    const QString refused = paintPages(printer, painter, printer.resolution() / 1440.0, passes);
    if (!refused.isEmpty()) {
        painter.end();
        return fail(refused);
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return fail(QStringLiteral("The printer reported an error."));
    return prPrinted;
}
