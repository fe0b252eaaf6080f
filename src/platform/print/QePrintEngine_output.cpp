// Output of the print engine: PDF files and printers.

#include "platform/QeSafeWrite.h"
#include "platform/QeText.h"
#include "platform/Settings.h"
#include "platform/print/QePrintEngine.h"
#include "platform/print/QePrintEngine_p.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

QePrintEngine::PrintDialogDriver g_printDriver;

// What the print dialog was last accepted with while the program runs, per kind of print: as
// many as there are print windows, never more.
std::map<QString, QPageLayout> &chosenPages()
{
    static std::map<QString, QPageLayout> chosen;
    return chosen;
}

// The file name the print dialog's Print to File suggests for a document of this name (it takes
// the document's name less its last suffix, and adds ".pdf"): a heading names no folders, and a
// name longer than a folder entry may be is refused when the file is made, and one starting with
// "." is a file the user's folder views hide.
QString printFileName(const QString &docName)
{
    constexpr qsizetype MaxNameBytes = 255;
    const QString suffix = QStringLiteral(".pdf");
    QString name = QeText::OneLine(docName).trimmed();
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    while (name.startsWith(QLatin1Char('.')))
        name = name.mid(1).trimmed();
    qsizetype length = name.size();
    while (length > 0 && QStringView(name).left(length).toUtf8().size() + suffix.size() > MaxNameBytes)
        length = QeText::WholeCut(name, length - 1);
    name = name.left(length).trimmed();
    if (name.isEmpty()) name = QStringLiteral("print");
    return name + suffix;
}

// What a write stopped by its progress says: nothing is written then.
const QString StoppedText = QStringLiteral("The writing was stopped: nothing was written.");

// The paper of a page in portrait terms plus its orientation.
QPageLayout layoutFor(double widthTwips, double heightTwips)
{
    const double w = std::min(widthTwips, heightTwips) / 1440.0;
    const double h = std::max(widthTwips, heightTwips) / 1440.0;
    const QPageSize size(QSizeF(w, h), QPageSize::Inch, QString(), QPageSize::FuzzyMatch);
    return QPageLayout(size, widthTwips > heightTwips ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

// A paper's size in twips as the layout orients it.
QSizeF paperTwips(const QPageLayout &layout)
{
    const QRectF inches = layout.fullRect(QPageLayout::Inch);
    return QSizeF(inches.width() * 1440.0, inches.height() * 1440.0);
}

// A page within a point of the paper's size is on that paper (the paper sizes are rounded).
constexpr double PaperSlack = 20;

bool sameSize(double width, double height, const QSizeF &paper)
{
    return std::abs(width - paper.width()) <= PaperSlack && std::abs(height - paper.height()) <= PaperSlack;
}

// The scale that brings a page onto the paper: 1 where it fits, else smaller, whole.
double fitScale(double width, double height, const QSizeF &paper)
{
    if (width <= paper.width() + PaperSlack && height <= paper.height() + PaperSlack) return 1.0;
    return std::min(paper.width() / width, paper.height() / height);
}

// The pages from `from` to `to` in the order they go out: `copies` times over, each copy whole
// (collated: 1, 2, 1, 2) or each page its copies at once (1, 1, 2, 2); last page first when asked.
std::vector<int> printOrder(int from, int to, int copies, bool collate, bool lastFirst)
{
    std::vector<int> pages;
    for (int p = from; p <= to; ++p) pages.push_back(p);
    if (lastFirst) std::reverse(pages.begin(), pages.end());
    std::vector<int> order;
    if (collate) {
        for (int c = 0; c < copies; ++c) order.insert(order.end(), pages.begin(), pages.end());
    } else {
        for (const int p : pages) order.insert(order.end(), size_t(copies), p);
    }
    return order;
}

} // namespace

void QePrintEngine::SetPrintDialogDriver(PrintDialogDriver driver)
{
    g_printDriver = std::move(driver);
    chosenPages().clear();
}

void QePrintEngine::setPrintKind(const QString &kind) { d->printKind = kind; }
QString QePrintEngine::PrintKind() const { return d->printKind; }

std::optional<QPageLayout> QePrintEngine::ChosenPage(const QString &kind)
{
    const auto found = chosenPages().find(kind);
    if (found == chosenPages().end()) return std::nullopt;
    return found->second;
}

void QePrintEngine::ChooseOrientation(const QString &kind, int orientation)
{
    const auto found = chosenPages().find(kind);
    if (found != chosenPages().end())
        found->second.setOrientation(orientation == orPortrait ? QPageLayout::Portrait : QPageLayout::Landscape);
}

bool QePrintEngine::TakeChosenPage()
{
    const std::optional<QPageLayout> chosen = ChosenPage(d->printKind);
    if (!chosen) return false;
    // The paper in whole twips, as the print lays a document out again for it, so that a
    // document laid out here is on the paper a print chooses.
    const QSizeF paper = paperTwips(*chosen);
    setPaperSize(std::round(paper.width()), std::round(paper.height()));
    setOrientation(chosen->orientation() == QPageLayout::Landscape ? orLandscape : orPortrait);
    return true;
}

QString QePrintEngine::writePDF(QIODevice &file, const QString &title, const Progress &progress) const
{
    // A preview whose layout was stopped holds no page: no empty file stands for it.
    if (d->pages.empty()) return QStringLiteral("There is no document to write.");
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
        if (progress && !progress(qint64(i), qint64(d->pages.size()))) {
            painter.end();
            return StoppedText;
        }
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

bool QePrintEngine::ExportPDF(const QString &path, QString *error, const Progress &progress) const
{
    auto fail = [&](const QString &why) {
        if (error) *error = why;
        return false;
    };
    if (path.trimmed().isEmpty()) return fail(QStringLiteral("No file name was given."));
    if (QFileInfo(path).isDir()) return fail(QStringLiteral("A folder of that name exists."));
    // The PDF is written whole or not at all, the old file kept until it is.
    const QeSafeWrite::Outcome written = QeSafeWrite::WriteDevice(
        path, [&](QIODevice &file) { return writePDF(file, QFileInfo(path).completeBaseName(), progress); });
    if (!written.ok()) return fail(written.error);
    return true;
}

bool QePrintEngine::ExportPDF(const QeSafeWrite::WorkFolder &folder, const QString &name, QString *error,
                              const Progress &progress) const
{
    const QeSafeWrite::Outcome written = folder.write(
        name, [&](QIODevice &file) { return writePDF(file, QFileInfo(name).completeBaseName(), progress); });
    if (!written.ok() && error) *error = written.error;
    return written.ok();
}

QePrintEngine::PrintResult QePrintEngine::PrintDoc(QWidget *parent, int copies, const QString &docName,
                                                   QString *error, const Progress &progress) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    // The dialog opens on what it was last accepted with for this kind of print, else on the
    // document's paper.
    if (const std::optional<QPageLayout> kept = ChosenPage(d->printKind)) printer.setPageLayout(*kept);
    else if (!d->pages.empty()) printer.setPageLayout(layoutFor(d->pages.front().width, d->pages.front().height));
    else printer.setPageLayout(layoutFor(PageWidth(), PageHeight()));
    printer.setCopyCount(std::max(1, copies));
    const QString title = docName.isEmpty() ? QStringLiteral("Ornivex") : docName;
    // The dialog suggests the document's name as the name of the file to print into.
    printer.setDocName(printFileName(title));
    printer.setFromTo(0, 0);

    // The paper is chosen in the dialog, and only then is the document laid out for it: its From
    // and To boxes reach any page the document may take on any paper, and the range is checked
    // against the pages on the paper chosen.
    const int lastPage = std::max(LastPageOffered, PageCount());
    bool accepted = false;
    // The dialog's Print to File chooser keeps its state where the file dialogs keep theirs; what
    // the print system's library makes in the temporary folder (a printer's description read for
    // the dialog) goes where TMPDIR leads once its way is judged.
    vb::GuardDialogSettings();
    vb::GuardTempFolder();
    if (g_printDriver) {
        accepted = g_printDriver(printer, lastPage);
    } else if (!qEnvironmentVariableIsSet("ORNIVEX_TEST")) {
        QPrintDialog dlg(&printer, parent);
        dlg.setMinMax(1, lastPage);
        accepted = dlg.exec() == QDialog::Accepted;
    }
    printer.setDocName(title);
    if (!accepted) return prCancelled;
    chosenPages().insert_or_assign(d->printKind, printer.pageLayout());

    auto fail = [&](const QString &why) {
        if (error) *error = why;
        return prFailed;
    };
    if (d->pages.empty()) return fail(QStringLiteral("There is nothing to print."));

    // Every page goes on the paper the dialog chose, in its orientation. A document whose pages
    // are not on it is laid out again for it where the engine holds its builder.
    const QSizeF paper = paperTwips(printer.pageLayout());
    const bool onPaper = std::all_of(d->pages.begin(), d->pages.end(),
                                     [&](const Page &p) { return sameSize(p.width, p.height, paper); });
    std::unique_ptr<QePrintEngine> again;
    // A document laid out whole for the chosen paper is kept for the preview to take
    // (TakeLaidOutForChosenPaper), whatever becomes of the print.
    d->laidOutAgain.reset();
    const auto keep = qScopeGuard([&] { d->laidOutAgain = std::move(again); });
    if (!onPaper && d->builder) {
        again = laidOutFor(paper, progress);
        if (!again) return prCancelled;
    }
    const QePrintEngine &doc = again ? *again : *this;
    if (!doc.LayoutProblem().isEmpty()) return fail(doc.LayoutProblem());
    if (doc.PageCount() == 0) return fail(QStringLiteral("There is nothing to print."));
    int from = printer.fromPage();
    int to = printer.toPage();
    if (from <= 0) from = 1;
    if (from > doc.PageCount()) {
        const QString pages = doc.PageCount() == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(doc.PageCount());
        return fail(QStringLiteral("On the chosen paper the document has %1: there is no page %2.").arg(pages).arg(from));
    }
    if (to <= 0 || to > doc.PageCount()) to = doc.PageCount();
    if (from > to) return fail(QStringLiteral("The chosen pages are not in the document."));
    const bool lastFirst = printer.pageOrder() == QPrinter::LastPageFirst;

    // Paints the pages in the order `order` gives on the device (1440 dots an inch), whose pages
    // are the chosen paper; a page larger than the paper is printed smaller to fit it.
    // Stopped by the progress between two pages, it says StoppedText.
    const auto paintPages = [&](QPagedPaintDevice &device, QPainter &painter, const std::vector<int> &order) -> QString {
        bool first = true;
        for (size_t k = 0; k < order.size(); ++k) {
            const int p = order[k];
            if (progress && !progress(qint64(k), qint64(order.size()))) return StoppedText;
            if (!first && !device.newPage()) return QStringLiteral("The PDF writer could not add a page.");
            first = false;
            const Page &page = doc.Pages()[size_t(p - 1)];
            const double s = fitScale(page.width, page.height, paper);
            painter.save();
            painter.scale(s, s);
            doc.RenderPage(painter, p);
            painter.restore();
        }
        return QString();
    };

    // The chosen pages as a PDF on the chosen paper, written into `file`, in the order given.
    QPageLayout chosen = printer.pageLayout();
    chosen.setMinimumMargins(QMarginsF());
    chosen.setMargins(QMarginsF());
    const auto paintPdf = [&](QIODevice &file, const std::vector<int> &order) -> QString {
        QPdfWriter writer(&file);
        writer.setResolution(1440);
        writer.setCreator(QStringLiteral("Ornivex"));
        writer.setTitle(title);
        writer.setPageLayout(chosen);
        QPainter painter;
        if (!painter.begin(&writer)) return QStringLiteral("The PDF writer could not start.");
        const QString refused = paintPages(writer, painter, order);
        if (!painter.end() && refused.isEmpty()) return QStringLiteral("The PDF writer could not finish the file.");
        return refused;
    };

    // A file the dialog names (Print to File) is made here, as a PDF, and lands through the safe
    // write as every other file the program writes: a link at its name or on its way is followed
    // only where no one else could have put it, and the old file stays until the new one is
    // whole. The printer is never handed the name.
    const QString outputFile = printer.outputFileName();
    if (!outputFile.isEmpty()) {
        printer.setOutputFileName(QString());
        const std::vector<int> order =
            printOrder(from, to, std::max(1, printer.copyCount()), printer.collateCopies(), lastFirst);
        const QeSafeWrite::Outcome written =
            QeSafeWrite::WriteDevice(outputFile, [&](QIODevice &file) { return paintPdf(file, order); });
        if (written.error == StoppedText) return prCancelled;
        if (!written.ok()) return fail(written.reason(outputFile));
        return prPrinted;
    }

    // A print for a printer is written whole, as a PDF, into a spool file of the program's own in
    // a working folder in the temporary folder (made and written by the folder's handle), and
    // handed to the printer only once every page is in it. Stopped or failed before that, the
    // printer is handed nothing and the file goes; it goes once handed over too.
    const qeprint::PrinterJob job = qeprint::PrinterJobFor(printer);
    if (job.printer.isEmpty()) return fail(QStringLiteral("No printer was chosen."));
    const QeSafeWrite::WorkFolder spool;
    if (!spool.isValid()) return fail(spool.errorString());
    const QString spoolName = QStringLiteral("print.pdf");
    // The print system makes the copies, collated as asked: the file holds the chosen pages once.
    const QeSafeWrite::Outcome spooled =
        spool.write(spoolName, [&](QIODevice &file) { return paintPdf(file, printOrder(from, to, 1, false, lastFirst)); });
    if (spooled.error == StoppedText) return prCancelled;
    if (!spooled.ok()) return fail(spooled.reason(spool.location() + QLatin1Char('/') + spoolName));
    bool stopped = false;
    const QString refused = qeprint::HandToPrinter(job, spool.filePath(spoolName), progress, &stopped);
    spool.remove(spoolName);
    if (stopped) return prCancelled;
    if (!refused.isEmpty()) return fail(refused);
    return prPrinted;
}

bool QePrintEngine::TakeLaidOutForChosenPaper()
{
    if (d->laidOutAgain) {
        // The document laid out for the paper becomes this one, with all it was built from.
        std::unique_ptr<QePrintEngine> again = std::move(d->laidOutAgain);
        again->d->printKind = d->printKind;
        std::swap(d, again->d);
        documentChanged();
        return true;
    }
    const std::optional<QPageLayout> chosen = ChosenPage(d->printKind);
    if (!chosen || d->pages.empty()) return false;
    const QSizeF paper = paperTwips(*chosen);
    return std::all_of(d->pages.begin(), d->pages.end(), [&](const Page &p) { return sameSize(p.width, p.height, paper); });
}

std::unique_ptr<QePrintEngine> QePrintEngine::laidOutFor(const QSizeF &paper, const Progress &progress) const
{
    auto again = std::make_unique<QePrintEngine>();
    static_cast<QePrintSetUp &>(*again->d) = d->started;
    again->d->handlers = d->handlers;
    again->d->nextHandlerId = d->nextHandlerId;
    again->setPaperSize(std::round(paper.width()), std::round(paper.height()));
    again->setOrientation(paper.width() > paper.height() ? orLandscape : orPortrait);
    if (!again->BuildDoc(d->builder, progress)) return nullptr;
    if (again->IsDocOpen()) again->EndDoc();
    return again;
}
