// Handing a whole print to a printer through the print system (CUPS).

#include "platform/print/QePrintEngine_p.h"

#include "platform/QeText.h"

#include <QFile>
#include <QPageLayout>
#include <QPrintEngine>
#include <QPrinter>

#include <cups/cups.h>

#include <algorithm>

namespace qeprint {

namespace {

// Where the toolkit's print dialog keeps the options it sets for the print system itself (pages
// per sheet, odd or even pages, banners, when to print): names and values in turn.
constexpr auto CupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// How long a connection to the print system's scheduler may take to be made, as its client
// library allows its own.
constexpr int SchedulerConnectMs = 30000;

// Whether the print system's scheduler takes a connection now. The client library reports a
// scheduler it cannot reach in the terms of the step that failed (a printer not found, a broken
// connection): only a connection of its own tells that from a refusal.
bool schedulerAnswers()
{
    http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                SchedulerConnectMs, nullptr);
    if (!http) return false;
    httpClose(http);
    return true;
}

} // namespace

PrinterJob PrinterJobFor(const QPrinter &printer)
{
    PrinterJob job;
    if (printer.outputFormat() != QPrinter::NativeFormat) return job;
    // An instance of a printer ("Office/draft") is a set of options kept by the print system;
    // the job goes to the printer itself.
    job.printer = printer.printerName().section(QLatin1Char('/'), 0, 0);
    job.title = printer.docName();
    auto add = [&](const char *name, const QByteArray &value) { job.options.emplace_back(name, value); };

    const QPageLayout layout = printer.pageLayout();
    add("media", layout.pageSize().key().toUtf8());
    const int copies = std::max(1, printer.copyCount());
    if (copies > 1) {
        add("copies", QByteArray::number(copies));
        if (printer.collateCopies()) add("Collate", "True");
    }
    switch (printer.duplex()) {
    case QPrinter::DuplexNone: add("sides", "one-sided"); break;
    case QPrinter::DuplexAuto:
        add("sides", layout.orientation() == QPageLayout::Portrait ? "two-sided-long-edge" : "two-sided-short-edge");
        break;
    case QPrinter::DuplexLongSide: add("sides", "two-sided-long-edge"); break;
    case QPrinter::DuplexShortSide: add("sides", "two-sided-short-edge"); break;
    }
    if (layout.orientation() == QPageLayout::Landscape) add("landscape", QByteArray());
    if (printer.colorMode() == QPrinter::GrayScale) add("print-color-mode", "monochrome");
    if (const QPrintEngine *engine = printer.printEngine()) {
        const QStringList own = engine->property(CupsOptionsKey).toStringList();
        for (qsizetype i = 0; i + 1 < own.size(); i += 2) job.options.emplace_back(own[i].toUtf8(), own[i + 1].toUtf8());
    }
    return job;
}

QString HandToPrinter(const PrinterJob &job, const QString &file)
{
    std::vector<cups_option_t> options;
    options.reserve(job.options.size());
    for (const auto &[name, value] : job.options)
        options.push_back(cups_option_t{const_cast<char *>(name.constData()), const_cast<char *>(value.constData())});
    const QByteArray printer = job.printer.toUtf8();
    const QByteArray title = job.title.toUtf8();
    const int id = cupsPrintFile(printer.constData(), QFile::encodeName(file).constData(), title.constData(),
                                 int(options.size()), options.empty() ? nullptr : options.data());
    if (id > 0) return QString();
    // What the library said, read before anything else asks it.
    const ipp_status_t status = cupsLastError();
    const char *said = cupsLastErrorString();
    const QString reason = said && *said ? QString::fromUtf8(said) : QStringLiteral("the print system gave no reason.");
    // A failure of the library's own (no scheduler, no connection) rather than the scheduler's
    // answer: the scheduler may not be there at all.
    if ((status == IPP_STATUS_ERROR_INTERNAL || status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) && !schedulerAnswers())
        return QStringLiteral("The print system does not answer: the print was not handed to the printer %1.")
            .arg(QeText::PeerText(job.printer));
    return QStringLiteral("The printer %1 did not take the print: %2")
        .arg(QeText::PeerText(job.printer), QeText::PeerText(reason));
}

} // namespace qeprint
