#pragma once
// Stands in for the print system's client library (CUPS) in a test program: while a FakePrinter
// lives there is one printer, "Office" (A4 and A5, one- and two-sided), and every file handed to
// a printer (cupsPrintFile) is kept as it was then, with the printer, title and options (names
// and values) it came with. No scheduler ever takes a connection (httpConnect2). The test program
// exports these functions (ENABLE_EXPORTS in CMake), so the toolkit's printer support and the
// program's own code call them in place of the library's, and no print server is needed, nor
// one on the machine answers. Include it in one file of a test program only.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cups/cups.h>

#include <cstring>
#include <map>
#include <vector>

namespace printtest {

// What one job handed to the printer held.
struct HandedPrint {
    QString printer;
    QString title;
    std::map<QByteArray, QByteArray> options;
    QByteArray pdf;
};

class FakePrinter {
public:
    FakePrinter() { s_current = this; }
    ~FakePrinter() { s_current = nullptr; }
    FakePrinter(const FakePrinter &) = delete;
    FakePrinter &operator=(const FakePrinter &) = delete;

    std::vector<HandedPrint> handed;
    // What the print system says when it does not take a job, and the state it is then in;
    // an empty refusal: it takes every job.
    QByteArray refusal;
    ipp_status_t refusalStatus = IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS;

    static FakePrinter *current() { return s_current; }
    // A copy of the printer's description, for the toolkit to read (and remove).
    QByteArray describe()
    {
        static const char ppd[] =
            "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
            "*LanguageEncoding: ISOLatin1\n*PCFileName: \"OFFICE.PPD\"\n*Manufacturer: \"Test\"\n"
            "*Product: \"(Office)\"\n*ModelName: \"Office\"\n*ShortNickName: \"Office\"\n*NickName: \"Office\"\n"
            "*OpenUI *PageSize/Media Size: PickOne\n*DefaultPageSize: A4\n*PageSize A4/A4: \"\"\n"
            "*PageSize A5/A5: \"\"\n*CloseUI: *PageSize\n*DefaultImageableArea: A4\n"
            "*ImageableArea A4/A4: \"0 0 595 842\"\n*ImageableArea A5/A5: \"0 0 420 595\"\n"
            "*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n*PaperDimension A5/A5: \"420 595\"\n"
            "*OpenUI *Duplex/2-Sided Printing: PickOne\n*DefaultDuplex: None\n*Duplex None/Off: \"\"\n"
            "*Duplex DuplexNoTumble/Long Edge: \"\"\n*Duplex DuplexTumble/Short Edge: \"\"\n*CloseUI: *Duplex\n";
        const QString path = m_dir.filePath(QStringLiteral("office-%1.ppd").arg(++m_described));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(ppd, qint64(sizeof ppd - 1)) != qint64(sizeof ppd - 1)) return {};
        return QFile::encodeName(path);
    }

private:
    QTemporaryDir m_dir;
    int m_described = 0;
    static inline FakePrinter *s_current = nullptr;
};

// The printer "Office", the default one, colour and able to take paper of any size.
inline cups_dest_t *officeDest()
{
    cups_dest_t *dest = nullptr;
    cupsAddDest("Office", nullptr, 0, &dest);
    dest->is_default = 1;
    dest->num_options = cupsAddOption("printer-type", QByteArray::number(CUPS_PRINTER_COLOR | CUPS_PRINTER_VARIABLE | CUPS_PRINTER_DEFAULT).constData(),
                                      dest->num_options, &dest->options);
    dest->num_options = cupsAddOption("printer-state", "3", dest->num_options, &dest->options);
    return dest;
}

} // namespace printtest

extern "C" {

int cupsGetDests(cups_dest_t **dests)
{
    *dests = printtest::FakePrinter::current() ? printtest::officeDest() : nullptr;
    return *dests ? 1 : 0;
}

cups_dest_t *cupsGetNamedDest(http_t *, const char *name, const char *instance)
{
    if (!printtest::FakePrinter::current() || instance || (name && std::strcmp(name, "Office") != 0)) return nullptr;
    return printtest::officeDest();
}

const char *cupsGetPPD(const char *name)
{
    static QByteArray path;
    if (!printtest::FakePrinter::current() || !name || std::strcmp(name, "Office") != 0) return nullptr;
    path = printtest::FakePrinter::current()->describe();
    return path.isEmpty() ? nullptr : path.constData();
}

int cupsPrintFile(const char *name, const char *filename, const char *title, int numOptions, cups_option_t *options)
{
    printtest::FakePrinter *printer = printtest::FakePrinter::current();
    if (!printer || !printer->refusal.isEmpty()) return 0;
    printtest::HandedPrint job;
    job.printer = QString::fromUtf8(name);
    job.title = QString::fromUtf8(title);
    for (int i = 0; i < numOptions; ++i) job.options[options[i].name] = options[i].value;
    QFile file(QFile::decodeName(filename));
    if (file.open(QIODevice::ReadOnly)) job.pdf = file.readAll();
    printer->handed.push_back(job);
    return int(printer->handed.size());
}

const char *cupsLastErrorString(void)
{
    printtest::FakePrinter *printer = printtest::FakePrinter::current();
    return printer && !printer->refusal.isEmpty() ? printer->refusal.constData() : "";
}

ipp_status_t cupsLastError(void)
{
    printtest::FakePrinter *printer = printtest::FakePrinter::current();
    return printer && !printer->refusal.isEmpty() ? printer->refusalStatus : IPP_STATUS_OK;
}

http_t *httpConnect2(const char *, int, http_addrlist_t *, int, http_encryption_t, int, int, int *)
{
    return nullptr;
}

} // extern "C"
