// Times the reading of Tally's company-list reply: the company inside elements nested N deep,
// beside a reply of N sibling elements of the same length. Both should take about the same
// time, growing with N, not faster; the steps the reader counted stand beside each time.
//
//   ornivex-tallyreplybench [depth ...]   (default: 40000 80000 300000 500000)

#include "tally/QeTallyReply.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

QString reply(int n, bool nested)
{
    const QString list = QStringLiteral("<COMPANYNAME.LIST><COMPANYNAME>Deep Traders</COMPANYNAME></COMPANYNAME.LIST>");
    if (nested) {
        return QStringLiteral("<ENVELOPE>") + QStringLiteral("<D>").repeated(n) + list + QStringLiteral("</D>").repeated(n)
             + QStringLiteral("</ENVELOPE>");
    }
    return QStringLiteral("<ENVELOPE>") + QStringLiteral("<D></D>").repeated(n) + list + QStringLiteral("</ENVELOPE>");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<int> depths;
    for (const QString &a : QCoreApplication::arguments().mid(1)) {
        if (a.toInt() > 0) { depths << a.toInt(); }
    }
    if (depths.isEmpty()) { depths = {40000, 80000, 300000, 500000}; }
    std::printf("%9s %10s %10s %12s %10s %12s  %s\n", "depth", "MB", "flat ms", "flat steps", "nested ms", "nested steps", "company");
    for (int n : depths) {
        qint64 ms[2] = {0, 0}, steps[2] = {0, 0};
        QString name;
        qsizetype size = 0;
        for (int nested = 0; nested < 2; ++nested) {
            const QString text = reply(n, nested == 1);
            size = text.size();
            QElapsedTimer clock;
            clock.start();
            const QeTallyReply::CompanyList list = QeTallyReply::ReadCompanyList(text);
            ms[nested] = clock.elapsed();
            steps[nested] = list.steps;
            name = list.name;
        }
        std::printf("%9d %10.1f %10lld %12lld %10lld %12lld  %s\n", n, double(size) / (1024 * 1024), ms[0], steps[0], ms[1],
                    steps[1], qPrintable(name));
    }
    return 0;
}
