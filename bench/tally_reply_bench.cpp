// Times the reading of Tally's company-list reply: a reply of N sibling elements, the same
// elements in towers as deep as a reply may nest, N elements nested inside one another (past
// the depth bound: refused) and one element with N attributes (past the attribute bound:
// refused). The first two should take about the same time, growing with N, not faster; the
// refused ones should stay below them. Processor time of the reading thread, beside the wall
// clock's.
//
// Then replies of M million characters, each nearly all one text, one CDATA section or one
// attribute value, or many elements with 256 long attributes each, or many small elements, are
// read with a watching window that answers "go on": how often it was asked, and the longest
// stretch of processor time and of the wall clock before the first question, between two and
// after the last. The stretches should stay near 50 ms whatever M and the shape.
//
// Last, a Tally master file whose elements each declare 256 name-space prefixes, stacked 250
// deep around L ledgers, is read beside a file of the same size and shape whose attributes
// declare nothing: the two should take about the same time (the prefixes are never looked up).
//
//   ornivex-tallyreplybench [n ...] [--cancel=M,M,...] [--prefixes=L,L,...]
//       (default: 40000 80000 300000 500000, M 10,30,60, L 3000,12000; 0 leaves a part out)

#include "tally/QeTallyMasterFile.h"
#include "tally/QeTallyReply.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <time.h>

namespace {

const QString kList = QStringLiteral("<COMPANYNAME.LIST><COMPANYNAME>Deep Traders</COMPANYNAME></COMPANYNAME.LIST>");

QString flat(int n) { return QStringLiteral("<ENVELOPE>") + QStringLiteral("<D></D>").repeated(n) + kList + QStringLiteral("</ENVELOPE>"); }

QString towers(int n)
{
    const int height = QeTallyXml::kMaxDepth - 8;
    const QString tower = QStringLiteral("<D>").repeated(height) + QStringLiteral("</D>").repeated(height);
    return QStringLiteral("<ENVELOPE>") + tower.repeated(qMax(1, n / height)) + kList + QStringLiteral("</ENVELOPE>");
}

QString nested(int n)
{
    return QStringLiteral("<ENVELOPE>") + QStringLiteral("<D>").repeated(n) + kList + QStringLiteral("</D>").repeated(n)
         + QStringLiteral("</ENVELOPE>");
}

QString wide(int n)
{
    QString tag = QStringLiteral("<ENVELOPE");
    for (int i = 0; i < n; ++i) { tag += QStringLiteral(" a%1=''").arg(i); }
    return tag + QLatin1Char('>') + kList + QStringLiteral("</ENVELOPE>");
}

qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A reply of about n characters whose company's name is nearly all of it, or one of many
// elements; the watching window is asked while it is read.
QString longReply(const QString &shape, qsizetype n)
{
    const QString x(n, QLatin1Char('x'));
    const QString open = QStringLiteral("<ENVELOPE><COMPANYNAME.LIST><COMPANYNAME>");
    const QString close = QStringLiteral("</COMPANYNAME></COMPANYNAME.LIST></ENVELOPE>");
    if (shape == QLatin1String("text")) { return open + x + close; }
    if (shape == QLatin1String("cdata")) { return open + QStringLiteral("<![CDATA[") + x + QStringLiteral("]]>") + close; }
    if (shape == QLatin1String("attribute")) { return QStringLiteral("<ENVELOPE A=\"") + x + QStringLiteral("\">") + kList + QStringLiteral("</ENVELOPE>"); }
    if (shape == QLatin1String("wide")) {
        QString tag = QStringLiteral("<W");
        for (int i = 0; i < QeTallyXml::kMaxAttributes; ++i) { tag += QStringLiteral(" a%1='%2'").arg(i).arg(QString(80, QLatin1Char('v'))); }
        tag += QStringLiteral("/>");
        return QStringLiteral("<ENVELOPE>") + tag.repeated(n / tag.size()) + kList + QStringLiteral("</ENVELOPE>");
    }
    return QStringLiteral("<ENVELOPE>") + QStringLiteral("<D>x</D>").repeated(n / 8) + kList + QStringLiteral("</ENVELOPE>");
}

// A master file in UTF-16LE: the stack of `depth` S elements, each with 256 attributes named
// declare + number, around `ledgers` ledgers.
QByteArray stackedMasterFile(const QString &declare, int ledgers)
{
    const int depth = QeTallyXml::kMaxDepth - 6;
    QString open = QStringLiteral("<S");
    for (int i = 0; i < QeTallyXml::kMaxAttributes; ++i) { open += QStringLiteral(" %1%2=\"urn:%2\"").arg(declare).arg(i); }
    open += QLatin1Char('>');
    QString inside;
    for (int i = 0; i < ledgers; ++i) {
        inside += QStringLiteral("<TALLYMESSAGE><LEDGER NAME=\"Party %1\"><PARENT>Sundry Debtors</PARENT></LEDGER></TALLYMESSAGE>\r\n")
                      .arg(i);
    }
    const QString text = QStringLiteral("<ENVELOPE>\r\n<BODY>\r\n") + open.repeated(depth) + inside
                       + QStringLiteral("</S>").repeated(depth) + QStringLiteral("</BODY>\r\n</ENVELOPE>\r\n");
    QByteArray out("\xFF\xFE");
    for (QChar c : text) { out.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8)); }
    return out;
}

const char *outcome(const QeTallyReply::CompanyList &list)
{
    switch (list.stopped) {
    case QeTallyXml::Stop::TooDeep: return "too deep";
    case QeTallyXml::Stop::TooManyAttributes: return "too wide";
    case QeTallyXml::Stop::InternalSubset: return "internal subset";
    case QeTallyXml::Stop::ExternalDefinition: return "outside definition";
    case QeTallyXml::Stop::Cancelled: return "cancelled";
    case QeTallyXml::Stop::None: break;
    }
    return list.name.isEmpty() ? "no company" : "read";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes, millions = {10, 30, 60}, prefixLedgers = {3000, 12000};
    for (const QString &a : QCoreApplication::arguments().mid(1)) {
        if (a.startsWith(QLatin1String("--cancel="))) {
            millions.clear();
            for (const QString &m : a.mid(9).split(QLatin1Char(','))) {
                if (m.toInt() > 0) { millions << m.toInt(); }
            }
        } else if (a.startsWith(QLatin1String("--prefixes="))) {
            prefixLedgers.clear();
            for (const QString &m : a.mid(11).split(QLatin1Char(','))) {
                if (m.toInt() > 0) { prefixLedgers << m.toInt(); }
            }
        } else if (a.toInt() > 0) {
            sizes << a.toInt();
        }
    }
    if (sizes.isEmpty()) { sizes = {40000, 80000, 300000, 500000}; }
    struct Shape {
        const char *name;
        QString (*make)(int);
    };
    const Shape shapes[] = {{"flat", flat}, {"towers", towers}, {"nested", nested}, {"wide", wide}};
    std::printf("%9s %-8s %8s %10s %10s  %s\n", "n", "shape", "MB", "cpu ms", "wall ms", "outcome");
    for (int n : sizes) {
        for (const Shape &shape : shapes) {
            const QString text = shape.make(n);
            QElapsedTimer clock;
            clock.start();
            const qint64 cpu = threadCpuNs();
            const QeTallyReply::CompanyList list = QeTallyReply::ReadCompanyList(text);
            const double cpuMs = double(threadCpuNs() - cpu) / 1e6;
            std::printf("%9d %-8s %8.1f %10.1f %10lld  %s\n", n, shape.name, double(text.size()) / (1024 * 1024), cpuMs,
                        static_cast<long long>(clock.elapsed()), outcome(list));
        }
    }

    if (!millions.isEmpty()) {
        std::printf("\n%9s %-10s %10s %10s %16s %17s  %s\n", "M chars", "shape", "cpu ms", "questions", "longest cpu ms",
                    "longest wall ms", "outcome");
    }
    for (int m : millions) {
        for (const char *shape : {"text", "cdata", "attribute", "wide", "small"}) {
            const QString text = longReply(QString::fromLatin1(shape), qsizetype(m) * 1000 * 1000);
            qint64 questions = 0, lastCpu = 0, lastWall = 0, cpuGap = 0, wallGap = 0;
            QElapsedTimer clock;
            const qint64 cpu = threadCpuNs();
            lastCpu = cpu;
            clock.start();
            auto note = [&] {
                const qint64 nowCpu = threadCpuNs(), nowWall = clock.nsecsElapsed();
                cpuGap = qMax(cpuGap, nowCpu - lastCpu);
                wallGap = qMax(wallGap, nowWall - lastWall);
                lastCpu = nowCpu;
                lastWall = nowWall;
            };
            const QeTallyReply::CompanyList list = QeTallyReply::ReadCompanyList(text, [&] {
                ++questions;
                note();
                return true;
            });
            note();
            std::printf("%9d %-10s %10.1f %10lld %16.1f %17.1f  %s\n", m, shape, double(threadCpuNs() - cpu) / 1e6,
                        static_cast<long long>(questions), double(cpuGap) / 1e6, double(wallGap) / 1e6, outcome(list));
            std::fflush(stdout);
        }
    }

    if (!prefixLedgers.isEmpty()) {
        std::printf("\n%9s %-10s %8s %10s %10s %12s  %s\n", "ledgers", "attributes", "MB", "cpu ms", "wall ms", "steps", "masters");
    }
    for (int ledgers : prefixLedgers) {
        for (const char *declare : {"xmlns_p", "xmlns:p"}) {
            const QByteArray bytes = stackedMasterFile(QString::fromLatin1(declare), ledgers);
            QElapsedTimer clock;
            clock.start();
            const qint64 cpu = threadCpuNs();
            const QeTallyMasterFile file(bytes);
            const double cpuMs = double(threadCpuNs() - cpu) / 1e6;
            std::printf("%9d %-10s %8.1f %10.1f %10lld %12lld  %lld\n", ledgers, declare, double(bytes.size()) / (1024 * 1024), cpuMs,
                        static_cast<long long>(clock.elapsed()), static_cast<long long>(file.Steps()),
                        static_cast<long long>(file.IsReadable() ? file.Count() : -1));
            std::fflush(stdout);
        }
    }
    return 0;
}
