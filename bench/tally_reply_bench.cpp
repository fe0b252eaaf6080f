// Times the reading of Tally's company-list reply: a reply of N sibling elements, the same
// elements in towers as deep as a reply may nest, N elements nested inside one another (past
// the depth bound: refused) and one element with N attributes (past the attribute bound:
// refused). The first two should take about the same time, growing with N, not faster; the
// refused ones should stay below them. Processor time of the reading thread, beside the wall
// clock's.
//
//   ornivex-tallyreplybench [n ...]   (default: 40000 80000 300000 500000)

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

const char *outcome(const QeTallyReply::CompanyList &list)
{
    switch (list.stopped) {
    case QeTallyXml::Stop::TooDeep: return "too deep";
    case QeTallyXml::Stop::TooManyAttributes: return "too wide";
    case QeTallyXml::Stop::Declarations: return "declarations";
    case QeTallyXml::Stop::Cancelled: return "cancelled";
    case QeTallyXml::Stop::None: break;
    }
    return list.name.isEmpty() ? "no company" : "read";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (const QString &a : QCoreApplication::arguments().mid(1)) {
        if (a.toInt() > 0) { sizes << a.toInt(); }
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
    return 0;
}
