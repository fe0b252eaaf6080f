// The print engine's outputs read back with pdftotext: the PDF with its texts, page size, file mode
// and failures, the print dialog's Cancel, printing to a PDF printer or a file through the safe
// write, printing to a printer (a stand-in for the print system's library takes the job), a
// document laid out again on the paper the dialog chose, and the preview control.
#include "platform/QeSafeWrite.h"
#include "platform/print/QeVSPrinter.h"
#include "platform/print/QePrintEngine.h"

#include "FakeCups.h"
#include "PrintEngineFixture.h"
#include "PrintTestHelpers.h"
#include "TestSupport.h"

#include <QFile>
#include <QPrintEngine>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

using namespace printtest;

class TestPrintEngineOutput : public PrintEngineFixture {
    Q_OBJECT
private slots:
    void pdfHasTextsOnTheirPages();
    void pdfPageSizeFollowsOrientation();
    void pdfKeepsUserFileMode_data();
    void pdfKeepsUserFileMode();
    void pdfFailuresReported_data();
    void pdfFailuresReported();
    void printDialogCancelHonoured();
    void printToPdfPrinter();
    void printToFileThroughTheSafeWrite();
    void printToPrinterHandsOverOneWholeFile_data();
    void printToPrinterHandsOverOneWholeFile();
    void printToPrinterRefusedIsAFailure_data();
    void printToPrinterRefusedIsAFailure();
    void printToPrinterDocumentRefusedLeavesNoJob_data();
    void printToPrinterDocumentRefusedLeavesNoJob();
    void printDialogSuggestsAFileName_data();
    void printDialogSuggestsAFileName();
    void printDialogKeepsItsChoices();
    void printDialogPaperLaysTheDocumentOutAgain_data();
    void printDialogPaperLaysTheDocumentOutAgain();
    void printDialogPaperFitsADocumentWithoutBuilder();
    void previewControl();
};

void TestPrintEngineOutput::pdfHasTextsOnTheirPages()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.pdf"));
    QePrintEngine e;
    e.setFontName(QStringLiteral("Calibri"));
    e.StartDoc();
    e.Paragraph(QStringLiteral("First page text"));
    e.Paragraph(QStringLiteral("Station Fifty official office"));   // words Calibri would join into ligatures
    e.NewPage();
    fixedTable(e, 60, 400, 1);
    e.NewPage();
    e.setFontName(QStringLiteral("Courier New"));
    e.Paragraph(QStringLiteral("Closing page"));
    e.setFooter(QStringLiteral("|Page %d of %t|"));
    e.EndDoc();
    QString why;
    QVERIFY2(e.ExportPDF(path, &why), qPrintable(why));
    const QStringList pages = pdfPages(path);
    QCOMPARE(pages.size(), e.PageCount());
    QVERIFY(pages[0].contains(QStringLiteral("First page text")));
    QVERIFY2(pages[0].contains(QStringLiteral("Station Fifty official office")), qPrintable(pages[0]));
    QVERIFY(pages[1].contains(QStringLiteral("Head1")));
    QVERIFY(pages[1].contains(QStringLiteral("r2c1")));
    QVERIFY(pages[2].contains(QStringLiteral("Head1")));      // the header again
    QVERIFY(pages.last().contains(QStringLiteral("Closing page")));
    for (int p = 0; p < pages.size(); ++p)
        QVERIFY(pages[p].contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages.size())));
    // Cells of one row stand on one line of the page.
    bool sameLine = false;
    for (const QString &line : pages[1].split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral("r5c1")) && line.contains(QStringLiteral("r5c2"))) sameLine = true;
    QVERIFY(sameLine);
}

void TestPrintEngineOutput::pdfPageSizeFollowsOrientation()
{
    QTemporaryDir dir;
    QePrintEngine e;
    e.setOrientation(1);
    e.StartDoc();
    e.Paragraph(QStringLiteral("Landscape"));
    e.EndDoc();
    const QString path = dir.filePath(QStringLiteral("wide.pdf"));
    QVERIFY(e.ExportPDF(path));
    const QSizeF s = pdfPageSize(path);
    QVERIFY2(std::abs(s.width() - 841.9) < 1.0 && std::abs(s.height() - 595.3) < 1.0,
             qPrintable(QStringLiteral("%1 x %2").arg(s.width()).arg(s.height())));
}

void TestPrintEngineOutput::pdfKeepsUserFileMode_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("mode");
    QTest::newRow("umask 022") << 0022 << 0644;
    QTest::newRow("umask 077") << 0077 << 0600;
    QTest::newRow("umask 000") << 0000 << 0666;
}

// A PDF the user saves is the user's document: it gets the mode the user's umask gives.
void TestPrintEngineOutput::pdfKeepsUserFileMode()
{
    QFETCH(int, umask);
    QFETCH(int, mode);
    QTemporaryDir dir;
    QePrintEngine e;
    e.StartDoc();
    e.Paragraph(QStringLiteral("Mode"));
    e.EndDoc();
    const QString path = dir.filePath(QStringLiteral("mode.pdf"));
    bool ok = false;
    withUmask(umask, [&] { ok = e.ExportPDF(path); });
    QVERIFY(ok);
    QCOMPARE(fileMode(path), mode);
    QVERIFY(pdfPages(path).value(0).contains(QStringLiteral("Mode")));
}

void TestPrintEngineOutput::pdfFailuresReported_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing folder") << "missing";
    QTest::newRow("a file where a folder should be") << "file-as-folder";
    QTest::newRow("a folder of that name") << "folder";
    QTest::newRow("empty name") << "empty";
}

void TestPrintEngineOutput::pdfFailuresReported()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("plain.txt")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.write("x");
    blocker.close();
    QString path;
    if (kind == QStringLiteral("missing")) path = dir.filePath(QStringLiteral("no/such/folder/out.pdf"));
    else if (kind == QStringLiteral("file-as-folder")) path = dir.filePath(QStringLiteral("plain.txt/out.pdf"));
    else if (kind == QStringLiteral("folder")) { QDir(dir.path()).mkdir(QStringLiteral("out.pdf")); path = dir.filePath(QStringLiteral("out.pdf")); }
    QePrintEngine e;
    e.StartDoc();
    e.Paragraph(QStringLiteral("Nothing reaches the disk"));
    e.EndDoc();
    QString why;
    QVERIFY(!e.ExportPDF(path, &why));
    QVERIFY(!why.isEmpty());
    // Nothing half-written is left behind.
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    QCOMPARE(left, QStringList{QStringLiteral("plain.txt")});
}

void TestPrintEngineOutput::printDialogCancelHonoured()
{
    QePrintEngine e;
    e.StartDoc();
    e.Paragraph(QStringLiteral("Not printed"));
    e.EndDoc();
    int asked = 0;
    QePrintEngine::SetPrintDialogDriver([&](QPrinter &, int) { ++asked; return false; });
    QCOMPARE(e.PrintDoc(nullptr, 1), QePrintEngine::prCancelled);
    QCOMPARE(asked, 1);
}

void TestPrintEngineOutput::printToPdfPrinter()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    QePrintEngine e;
    e.StartDoc();
    e.Paragraph(QStringLiteral("Printed page one"));
    e.NewPage();
    e.Paragraph(QStringLiteral("Printed page two"));
    e.EndDoc();
    int copiesSeen = 0;
    printInto(path, &copiesSeen);
    QCOMPARE(e.PrintDoc(nullptr, 2, QStringLiteral("Test")), QePrintEngine::prPrinted);
    QCOMPARE(copiesSeen, 2);
    const QStringList pages = pdfPages(path);
    QCOMPARE(pages.size(), 4);
    QVERIFY(pages[0].contains(QStringLiteral("Printed page one")));
    QVERIFY(pages[1].contains(QStringLiteral("Printed page two")));
    QVERIFY(pages[2].contains(QStringLiteral("Printed page one")));

    // A printer that cannot start is a failure, not a success.
    printInto(dir.filePath(QStringLiteral("no/such/folder/x.pdf")));
    QString why;
    QCOMPARE(e.PrintDoc(nullptr, 1, QString(), &why), QePrintEngine::prFailed);
    QVERIFY(!why.isEmpty());
}

// A file the print dialog names is made by the program and lands as every file it writes: a
// link at the name in a folder others may write in (the user's own link, moved there by another
// member) is refused with the link named, and the file it leads to stays as it was; a plain name
// gets a whole PDF of the chosen pages, and an older file there stays as it was when the new one
// cannot be put in its place.
void TestPrintEngineOutput::printToFileThroughTheSafeWrite()
{
    QTemporaryDir dir;
    QDir base(dir.path());
    QVERIFY(base.mkdir(QStringLiteral("group")) && base.mkdir(QStringLiteral("private")));
    const QString secret = base.filePath(QStringLiteral("private/secret.txt"));
    {
        QFile f(secret);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("PRIVATE") == 7);
    }
    QVERIFY(::chmod(QFile::encodeName(secret).constData(), 0600) == 0);
    const QString link = base.filePath(QStringLiteral("group/list.pdf"));
    QVERIFY(::symlink(QFile::encodeName(secret).constData(), QFile::encodeName(link).constData()) == 0);
    // A folder of a group another account shares, whose members may put links there (only root
    // may give it that group; another user's test gives every user that right instead).
    const QByteArray group = QFile::encodeName(base.filePath(QStringLiteral("group")));
    const bool shared = ::geteuid() == 0 && ::chown(group.constData(), uid_t(-1), SharedGroup) == 0;
    QVERIFY(::chmod(group.constData(), shared ? 02775 : 02777) == 0);
    QePrintEngine e;
    e.StartDoc();
    e.Paragraph(QStringLiteral("Printed page one"));
    e.NewPage();
    e.Paragraph(QStringLiteral("Printed page two"));
    e.EndDoc();

    printInto(link);
    QString why;
    QCOMPARE(e.PrintDoc(nullptr, 1, QStringLiteral("List"), &why), QePrintEngine::prFailed);
    QCOMPARE(why, link + QStringLiteral(" is a link in a folder where others may put or move links; such a link is "
                                        "not followed"));
    QFile kept(secret);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("PRIVATE"));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QDir(base.filePath(QStringLiteral("group"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                                    | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("list.pdf")});

    // A plain name: a whole PDF of the pages the dialog chose, as often as it asked.
    const QString path = base.filePath(QStringLiteral("group/printed.pdf"));
    QePrintEngine::SetPrintDialogDriver([&path](QPrinter &p, int) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(path);
        p.setFromTo(2, 2);
        p.setCopyCount(2);
        return true;
    });
    QCOMPARE(e.PrintDoc(nullptr, 1, QStringLiteral("List"), &why), QePrintEngine::prPrinted);
    const QStringList pages = pdfPages(path);
    QCOMPARE(pages.size(), 2);
    for (const QString &page : pages) {
        QVERIFY(page.contains(QStringLiteral("Printed page two")));
        QVERIFY(!page.contains(QStringLiteral("Printed page one")));
    }

    // The new file cannot be synced: the older one stays whole, and no part of the new is left.
    QFile older(path);
    QVERIFY(older.open(QIODevice::ReadOnly));
    const QByteArray before = older.readAll();
    older.close();
    QeSafeWrite::SetSyncCall([](QeSafeWrite::Sync, int) {
        errno = EIO;
        return -1;
    });
    const auto unhook = qScopeGuard([] { QeSafeWrite::SetSyncCall({}); });
    QCOMPARE(e.PrintDoc(nullptr, 1, QStringLiteral("List"), &why), QePrintEngine::prFailed);
    // The reason names the file it could not write.
    QCOMPARE(why, path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(EIO)));
    QVERIFY(older.open(QIODevice::ReadOnly));
    QCOMPARE(older.readAll(), before);
    QCOMPARE(QDir(base.filePath(QStringLiteral("group"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                                    | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("list.pdf"), QStringLiteral("printed.pdf")}));
}

namespace {

// The first page of a PDF that is not of the paper's size (points, as oriented) or shows a word
// off that paper, described; empty when every page is that paper with all its words on it.
QString offPaper(const std::vector<PdfPage> &pages, const QSizeF &paperPoints)
{
    for (size_t p = 0; p < pages.size(); ++p) {
        const QSizeF size = pages[p].size / 20.0;
        if (std::abs(size.width() - paperPoints.width()) > 1 || std::abs(size.height() - paperPoints.height()) > 1)
            return QStringLiteral("page %1 is %2 x %3 pt").arg(p + 1).arg(size.width()).arg(size.height());
        for (const PdfWord &w : pages[p].words)
            if (w.box.left() < 0 || w.box.top() < 0 || w.box.right() > pages[p].size.width()
                || w.box.bottom() > pages[p].size.height())
                return QStringLiteral("page %1: \"%2\" off the paper").arg(p + 1).arg(w.text);
    }
    return QString();
}

} // namespace

namespace {

// A document of three pages, each saying which it is.
void threePages(QePrintEngine &e)
{
    e.StartDoc();
    e.Paragraph(QStringLiteral("Printed page one"));
    e.NewPage();
    e.Paragraph(QStringLiteral("Printed page two"));
    e.NewPage();
    e.Paragraph(QStringLiteral("Printed page three"));
    e.EndDoc();
}

} // namespace

void TestPrintEngineOutput::printToPrinterHandsOverOneWholeFile_data()
{
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<int>("duplex");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("lastFirst");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<bool>("grey");
    QTest::addColumn<QStringList>("own");     // the dialog's options for the print system, name, value, ...
    QTest::addColumn<QStringList>("pages");   // the word that names each page of the file handed over
    QTest::addColumn<QStringList>("options"); // every option the job comes with, name=value
    QTest::newRow("three copies collated, long edge")
        << 3 << true << int(QPrinter::DuplexLongSide) << 0 << 0 << false << false << false << QStringList()
        << QStringList{"one", "two", "three"}
        << QStringList{"Collate=True", "copies=3", "media=A4", "sides=two-sided-long-edge"};
    QTest::newRow("two copies not collated, short edge")
        << 2 << false << int(QPrinter::DuplexShortSide) << 0 << 0 << false << false << false << QStringList()
        << QStringList{"one", "two", "three"} << QStringList{"copies=2", "media=A4", "sides=two-sided-short-edge"};
    QTest::newRow("pages 2 to 3 last first, landscape")
        << 1 << false << int(QPrinter::DuplexNone) << 2 << 3 << true << true << false << QStringList()
        << QStringList{"three", "two"} << QStringList{"landscape=", "media=A4", "sides=one-sided"};
    QTest::newRow("grey, two pages a sheet, held for the night")
        << 1 << false << int(QPrinter::DuplexNone) << 0 << 0 << false << false << true
        << QStringList{"number-up", "2", "job-hold-until", "night"} << QStringList{"one", "two", "three"}
        << QStringList{"job-hold-until=night", "media=A4", "number-up=2", "print-color-mode=monochrome", "sides=one-sided"};
}

// A print for a printer is handed over once it is whole, as one job: a PDF of the chosen pages,
// each once, on the chosen paper, the copies, collation and sides left to the print system, the
// document's title for the job's; no spool file stays in the temporary folder.
void TestPrintEngineOutput::printToPrinterHandsOverOneWholeFile()
{
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(int, duplex);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, lastFirst);
    QFETCH(bool, landscape);
    QFETCH(bool, grey);
    QFETCH(QStringList, own);
    QFETCH(QStringList, pages);
    QFETCH(QStringList, options);
    FakePrinter office;
    QTemporaryDir dir;
    QTemporaryDir temp;
    const TempPathAt tempAt(temp.path());
    QePrintEngine e;
    threePages(e);
    QePrintEngine::SetPrintDialogDriver([&](QPrinter &p, int) {
        p.setCopyCount(copies);
        p.setCollateCopies(collate);
        p.setDuplex(QPrinter::DuplexMode(duplex));
        p.setFromTo(from, to);
        p.setPageOrder(lastFirst ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
        p.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        p.setColorMode(grey ? QPrinter::GrayScale : QPrinter::Color);
        // Where the dialog's own page puts the options it sets for the print system.
        if (!own.isEmpty()) p.printEngine()->setProperty(QPrintEngine::PrintEnginePropertyKey(0xfe00), own);
        return p.printerName() == QLatin1String("Office");
    });
    QString why;
    QCOMPARE(e.PrintDoc(nullptr, 1, QStringLiteral("Ledger of March"), &why), QePrintEngine::prPrinted);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QCOMPARE(office.handed.size(), size_t(1));
    const HandedPrint &job = office.handed.front();
    QCOMPARE(job.printer, QStringLiteral("Office"));
    QCOMPARE(job.title, QStringLiteral("Ledger of March"));
    QCOMPARE(job.format, QByteArray(CUPS_FORMAT_PDF));
    QStringList given;
    for (const auto &[name, value] : job.options) given << QString::fromUtf8(name + '=' + value);
    QCOMPARE(given, options);

    const QString copy = dir.filePath(QStringLiteral("handed.pdf"));
    QFile out(copy);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(job.pdf) == job.pdf.size());
    out.close();
    const QStringList texts = pdfPages(copy);
    QCOMPARE(texts.size(), pages.size());
    for (int i = 0; i < pages.size(); ++i)
        QVERIFY2(texts[i].contains(QStringLiteral("Printed page ") + pages[i]), qPrintable(texts[i]));
    const QSizeF size = pdfPageSize(copy);
    QCOMPARE(size.width() > size.height(), landscape);
    QCOMPARE(entriesIn(temp.path()), QStringList());
}

// A print the print system does not take is a failure that says why, and leaves no spool file.
// Where the library could not reach the print system's scheduler (it says so in the terms of the
// step that failed, a descriptor or a printer not found) and no scheduler takes a connection,
// the failure says that the print system does not answer; a scheduler that answers with its own
// internal error is quoted.
void TestPrintEngineOutput::printToPrinterRefusedIsAFailure_data()
{
    QTest::addColumn<QByteArray>("said");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("why");
    QTest::newRow("a stopped printer")
        << QByteArray("The printer is stopped.") << int(IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS) << true
        << QStringLiteral("The printer Office did not take the print: The printer is stopped.");
    QTest::newRow("no scheduler, a connection lost")
        << QByteArray("Bad file descriptor") << int(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) << false
        << QStringLiteral("The print system does not answer: the print was not handed to the printer Office.");
    QTest::newRow("no scheduler, the printer not found")
        << QByteArray("No such file or directory") << int(IPP_STATUS_ERROR_INTERNAL) << false
        << QStringLiteral("The print system does not answer: the print was not handed to the printer Office.");
    QTest::newRow("the scheduler's own internal error")
        << QByteArray("Unable to create spool file") << int(IPP_STATUS_ERROR_INTERNAL) << true
        << QStringLiteral("The printer Office did not take the print: Unable to create spool file");
}

void TestPrintEngineOutput::printToPrinterRefusedIsAFailure()
{
    QFETCH(QByteArray, said);
    QFETCH(int, status);
    QFETCH(bool, up);
    QFETCH(QString, why);
    FakePrinter office;
    QTemporaryDir temp;
    const TempPathAt tempAt(temp.path());
    office.refusal = said;
    office.refusalStatus = ipp_status_t(status);
    office.up = up;
    QePrintEngine e;
    threePages(e);
    QePrintEngine::SetPrintDialogDriver([](QPrinter &p, int) { return p.printerName() == QLatin1String("Office"); });
    QString told;
    QCOMPARE(e.PrintDoc(nullptr, 1, QStringLiteral("Ledger"), &told), QePrintEngine::prFailed);
    QCOMPARE(told, why);
    QVERIFY(office.handed.empty());
    QCOMPARE(office.jobsLeft(), std::vector<int>());
    QCOMPARE(entriesIn(temp.path()), QStringList());
}

// A document the print system does not take once it has come whole is a failure that says why,
// and the job opened for it is cancelled; a job the print system would not cancel is named.
void TestPrintEngineOutput::printToPrinterDocumentRefusedLeavesNoJob_data()
{
    QTest::addColumn<bool>("cancelRefused");
    QTest::addColumn<QString>("why");
    QTest::addColumn<int>("jobsLeft");
    const QString refused = QStringLiteral("The printer Office did not take the print: Unsupported document-format");
    QTest::newRow("the job cancelled") << false << refused << 0;
    QTest::newRow("the job not cancelled") << true << refused + QStringLiteral(" Its job 1 could not be cancelled.") << 1;
}

void TestPrintEngineOutput::printToPrinterDocumentRefusedLeavesNoJob()
{
    QFETCH(bool, cancelRefused);
    QFETCH(QString, why);
    QFETCH(int, jobsLeft);
    FakePrinter office;
    office.documentRefusal = "Unsupported document-format";
    if (cancelRefused) office.cancelRefusal = "The job cannot be cancelled.";
    QePrintEngine e;
    threePages(e);
    QePrintEngine::SetPrintDialogDriver([](QPrinter &p, int) { return p.printerName() == QLatin1String("Office"); });
    QString told;
    QCOMPARE(e.PrintDoc(nullptr, 1, QStringLiteral("Ledger"), &told), QePrintEngine::prFailed);
    QCOMPARE(told, why);
    QVERIFY(office.handed.empty());
    QCOMPARE(office.opened.size(), size_t(1));
    QCOMPARE(int(office.jobsLeft().size()), jobsLeft);
}

// While the print dialog is open, the document's name is the name its Print to File suggests for
// the file (it takes the name less its last suffix, and adds ".pdf"): no "/" that would lead into
// folders, every dot of the heading kept, no longer than a file name may be. The job keeps the
// heading as its title.
void TestPrintEngineOutput::printDialogSuggestsAFileName_data()
{
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("suggested");
    QTest::newRow("dates with slashes") << QStringLiteral("Sales Register Between 01/11/2026 and 30/11/2026")
                                        << QStringLiteral("Sales Register Between 01-11-2026 and 30-11-2026.pdf");
    QTest::newRow("dots") << QStringLiteral("Ledger of A. K. Traders 01.04.2026")
                          << QStringLiteral("Ledger of A. K. Traders 01.04.2026.pdf");
    QTest::newRow("no heading") << QString() << QStringLiteral("Ornivex.pdf");
    QTest::newRow("starting with dots") << QStringLiteral("... Stock Summary") << QStringLiteral("Stock Summary.pdf");
    QTest::newRow("dots alone") << QStringLiteral("..") << QStringLiteral("print.pdf");
    // 125 letters of six bytes each: the name keeps the 41 whole ones that 251 bytes hold.
    const QString ki = QStringLiteral("\u0915\u093F");
    QTest::newRow("longer than a file name") << ki.repeated(125) << ki.repeated(41) + QStringLiteral(".pdf");
}

void TestPrintEngineOutput::printDialogSuggestsAFileName()
{
    QFETCH(QString, heading);
    QFETCH(QString, suggested);
    FakePrinter office;
    QTemporaryDir temp;
    const TempPathAt tempAt(temp.path());
    QePrintEngine e;
    threePages(e);
    QString named;
    QePrintEngine::SetPrintDialogDriver([&named](QPrinter &p, int) {
        named = p.docName();
        return p.printerName() == QLatin1String("Office");
    });
    QString why;
    QCOMPARE(e.PrintDoc(nullptr, 1, heading, &why), QePrintEngine::prPrinted);
    QCOMPARE(named, suggested);
    QCOMPARE(office.handed.size(), size_t(1));
    QCOMPARE(office.handed.front().title, heading.isEmpty() ? QStringLiteral("Ornivex") : heading);
}

// The print dialog opens on the paper, orientation and margins it was last accepted with, for
// every document printed after; a dialog cancelled changes nothing of them.
void TestPrintEngineOutput::printDialogKeepsItsChoices()
{
    QTemporaryDir dir;
    QePrintEngine e;
    threePages(e);
    QePrintEngine other;
    threePages(other);
    const QMarginsF margins(10, 12, 14, 16);
    int asked = 0;
    std::vector<QPageLayout> openedOn;
    QePrintEngine::SetPrintDialogDriver([&](QPrinter &p, int) {
        openedOn.push_back(p.pageLayout());
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(dir.filePath(QStringLiteral("print%1.pdf").arg(asked)));
        if (++asked == 1) {
            p.setPageSize(QPageSize(QPageSize::A5));
            p.setPageOrientation(QPageLayout::Landscape);
            p.setPageMargins(margins, QPageLayout::Millimeter);
        }
        return asked != 2;
    });
    QCOMPARE(e.PrintDoc(nullptr, 1, QStringLiteral("Ledger")), QePrintEngine::prPrinted);
    QCOMPARE(e.PrintDoc(nullptr, 1, QStringLiteral("Ledger")), QePrintEngine::prCancelled);
    QCOMPARE(other.PrintDoc(nullptr, 1, QStringLiteral("Day book")), QePrintEngine::prPrinted);
    QCOMPARE(openedOn.size(), size_t(3));
    QCOMPARE(openedOn[0].pageSize().id(), QPageSize::A4);
    QCOMPARE(openedOn[0].orientation(), QPageLayout::Portrait);
    for (size_t i = 1; i < openedOn.size(); ++i) {
        QCOMPARE(openedOn[i].pageSize().id(), QPageSize::A5);
        QCOMPARE(openedOn[i].orientation(), QPageLayout::Landscape);
        const QMarginsF kept = openedOn[i].margins(QPageLayout::Millimeter);
        QVERIFY2(std::abs(kept.left() - margins.left()) < 0.1 && std::abs(kept.top() - margins.top()) < 0.1
                     && std::abs(kept.right() - margins.right()) < 0.1 && std::abs(kept.bottom() - margins.bottom()) < 0.1,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(kept.left()).arg(kept.top()).arg(kept.right()).arg(kept.bottom())));
    }
    // What the third print wrote is on that paper too.
    const QSizeF size = pdfPageSize(dir.filePath(QStringLiteral("print2.pdf")));
    QVERIFY2(std::abs(size.width() - 595.3) < 1 && std::abs(size.height() - 419.5) < 1,
             qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
}

// A document built through BuildDoc, printed on the paper or in the orientation the print
// dialog chooses, is laid out again for it as a document built there: every page on that
// paper, every row and its last column on some page, and the page event on every page. The
// preview keeps its own pages.
void TestPrintEngineOutput::printDialogPaperLaysTheDocumentOutAgain_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<bool>("landscape");
    QTest::newRow("A4 landscape") << int(QPageSize::A4) << true;
    QTest::newRow("A5") << int(QPageSize::A5) << false;
}

void TestPrintEngineOutput::printDialogPaperLaysTheDocumentOutAgain()
{
    QFETCH(int, paper);
    QFETCH(bool, landscape);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    auto sheetNumbers = [](QePrintEngine &e, int page) {
        e.TextBox(QStringLiteral("Sheet %1").arg(page), e.MarginLeft(), 200, 3000, 300);
    };
    QePrintEngine e;
    e.addPageHandler(sheetNumbers);
    e.BuildDoc(numberedRowsDocument);
    const int previewPages = e.PageCount();
    const QSizeF previewPaper(e.PageWidth(), e.PageHeight());

    // The same document as it is built on that paper.
    QePrintEngine there;
    there.addPageHandler(sheetNumbers);
    there.setPaperSize(QPageSize::PageSizeId(paper));
    there.setOrientation(landscape ? 1 : 0);
    numberedRowsDocument(there);

    printOnPaper(path, QPageSize::PageSizeId(paper), landscape);
    QString why;
    QCOMPARE(e.PrintDoc(nullptr, 1, QStringLiteral("Rows"), &why), QePrintEngine::prPrinted);
    const std::vector<PdfPage> pages = pdfWords(path);
    const QSizeF points = QPageSize(QPageSize::PageSizeId(paper)).size(QPageSize::Point);
    QCOMPARE(int(pages.size()), there.PageCount());
    const QString off = offPaper(pages, landscape ? points.transposed() : points);
    QVERIFY2(off.isEmpty(), qPrintable(off));
    const QStringList texts = pdfPages(path);
    for (int p = 0; p < int(pages.size()); ++p) {
        QVERIFY2(texts[p].contains(QStringLiteral("Sheet %1").arg(p + 1)), qPrintable(texts[p]));
        static const QRegularExpression rowCode(QStringLiteral("^[RL][0-9]{3}$"));
        for (const QString &t : there.PageTexts(p + 1))
            if (rowCode.match(t).hasMatch())
                QVERIFY2(texts[p].contains(t), qPrintable(QStringLiteral("page %1 lacks %2").arg(p + 1).arg(t)));
    }
    const QString all = texts.join(QLatin1Char('\n'));
    for (int r = 1; r <= 80; ++r) {
        QVERIFY2(all.contains(QStringLiteral("R%1").arg(r, 3, 10, QLatin1Char('0'))), qPrintable(QString::number(r)));
        QVERIFY2(all.contains(QStringLiteral("L%1").arg(r, 3, 10, QLatin1Char('0'))), qPrintable(QString::number(r)));
    }
    // The preview is as it was.
    QCOMPARE(e.PageCount(), previewPages);
    QCOMPARE(QSizeF(e.Pages().back().width, e.Pages().back().height), previewPaper);
}

// A document the engine cannot lay out again (built without BuildDoc) goes on the chosen paper
// too, each page printed smaller to fit it: nothing is cut off.
void TestPrintEngineOutput::printDialogPaperFitsADocumentWithoutBuilder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fitted.pdf"));
    QePrintEngine e;
    e.StartDoc();
    e.Paragraph(QStringLiteral("TopLeft"));
    e.TextBox(QStringLiteral("FarCorner"), e.PageWidth() - 3000, e.PageHeight() - 1800, 2500, 400, QePrintEngine::alRightTop);
    e.NewPage();
    e.TextBox(QStringLiteral("SecondCorner"), e.PageWidth() - 3000, e.PageHeight() - 1800, 2500, 400, QePrintEngine::alRightTop);
    e.EndDoc();
    printOnPaper(path, QPageSize::A5);
    QCOMPARE(e.PrintDoc(nullptr, 1), QePrintEngine::prPrinted);
    const std::vector<PdfPage> pages = pdfWords(path);
    QCOMPARE(int(pages.size()), 2);
    const QString off = offPaper(pages, QPageSize(QPageSize::A5).size(QPageSize::Point));
    QVERIFY2(off.isEmpty(), qPrintable(off));
    const QStringList texts = pdfPages(path);
    QVERIFY(texts[0].contains(QStringLiteral("TopLeft")));
    QVERIFY(texts[0].contains(QStringLiteral("FarCorner")));
    QVERIFY(texts[1].contains(QStringLiteral("SecondCorner")));
}

void TestPrintEngineOutput::previewControl()
{
    QeVSPrinter vp;
    vp.resize(900, 700);
    QSignalSpy pagesSeen(&vp, &QeVSPrinter::NewPageEvent);
    vp.StartDoc();
    vp.setFontSize(20);
    vp.Paragraph(QStringLiteral("Preview of page one"));
    vp.NewPage();
    vp.EndDoc();
    QCOMPARE(pagesSeen.count(), 2);
    QCOMPARE(pagesSeen[0][0].toInt(), 1);
    QCOMPARE(pagesSeen[1][0].toInt(), 2);
    // Zoom 100 shows the paper at its real size on the screen.
    vp.setZoom(100);
    const double dpi = vp.logicalDpiX();
    QCOMPARE(vp.pageRectInViewport(1).width(), int(std::ceil(vp.PageWidth() / 1440.0 * dpi)));
    vp.setZoom(50);
    QVERIFY(std::abs(vp.pageRectInViewport(1).width() - vp.PageWidth() / 1440.0 * dpi / 2) <= 1);
    QVERIFY(vp.pageRectInViewport(2).top() > vp.pageRectInViewport(1).bottom());
    vp.setZoom(1000);
    QCOMPARE(vp.Zoom(), 400);
    vp.setZoom(1);
    QCOMPARE(vp.Zoom(), 10);
    // The page is painted: white paper with dark text on it.
    vp.setZoom(100);
    const QImage shot = vp.viewport()->grab().toImage();
    const QRect page = vp.pageRectInViewport(1).intersected(shot.rect());
    QVERIFY(!page.isEmpty());
    QCOMPARE(QColor(shot.pixel(page.left() + 2, page.bottom() - 2)), QColor(Qt::white));
    int dark = 0;
    for (int y = page.top(); y < page.bottom(); y += 1)
        for (int x = page.left(); x < page.right(); x += 2)
            if (qGray(shot.pixel(x, y)) < 100) ++dark;
    QVERIFY(dark > 20);
    vp.setPreviewPage(2);
    QCOMPARE(vp.PreviewPage(), 2);
}

QTEST_MAIN(TestPrintEngineOutput)
#include "tst_printengineoutput.moc"
#include "moc_PrintEngineFixture.cpp"
