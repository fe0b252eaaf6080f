// Times the heavy reports the way a user opens them, offscreen: the quick ledger of the party
// with the most ledger lines over five years (from a date, and the whole ledger), the
// outstanding report of the customers and of every current asset, the stock listing and a
// year's sales register. Prints the time, the grid rows and the process memory; asserts nothing.
//
//   ornivex-reportbench <db> [runs] [name]
//
// With a name, only the reports whose name contains it run.
// <db> is a database made by the data generator (ornivex-gendata). When the file does not
// exist, the generator makes it here first: five years ending today.

#include "BenchData.h"
#include "core/QeConfig.h"
#include "core/QeGlobals.h"
#include "core/clsQeSQLServer.h"
#include "platform/QeFlexGrid.h"
#include "platform/VB.h"
#include "reports/QeCheckDateEdit.h"
#include "reports/frmRpt_Listing.h"
#include "reports/frmRpt_Outstanding.h"
#include "reports/frmRpt_QuickLedger.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

long statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = f.readAll().split('\n');
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : lines) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

QString g_only;

// Runs one report `runs` times and prints the best and the median time, the rows and memory.
void measure(const char *name, int runs, const std::function<int()> &open)
{
    if (!g_only.isEmpty() && !QString::fromLatin1(name).contains(g_only, Qt::CaseInsensitive))
        return;
    std::vector<qint64> times;
    int rows = 0;
    const long rssBefore = statusKb("VmRSS");
    resetPeak();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        rows = open();
        times.push_back(t.elapsed());
        QCoreApplication::processEvents();
    }
    const long hwm = statusKb("VmHWM");
    std::sort(times.begin(), times.end());
    std::printf("%-34s %8d %9lld %9lld %11.1f\n", name, rows, static_cast<long long>(times.front()),
                static_cast<long long>(times[times.size() / 2]), (hwm - rssBefore) / 1024.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settingsDir;
    qputenv("XDG_CONFIG_HOME", settingsDir.path().toLocal8Bit());
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <db> [runs] [name]\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    g_only = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    vb::SetShortDateFormat(QStringLiteral("M/d/yyyy"));
    CurUserID = 1;
    CurUserIsAdmin = true;
    IsDevMode = false;

    int busiest = 0;
    if (!QFileInfo::exists(path)) {
        BenchData::Summary summary;
        QString error;
        if (!BenchData::Generate(path, BenchData::Options(), &summary, &error)) {
            std::fprintf(stderr, "cannot make %s: %s\n", qPrintable(path), qPrintable(error));
            return 1;
        }
        std::printf("%s\n", qPrintable(BenchData::SummaryText(summary)));
        busiest = summary.busiestPartyID;
    }
    cSQL = std::make_shared<clsQeSQLServer>();
    cSQL->BuildConnectString(path, QeConfig::DatabaseKey());
    if (cSQL->ConnectDatabase() != QLatin1String("success")) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }
    if (busiest <= 0) {
        // The party (customer or supplier) with the most ledger lines.
        busiest = cSQL->GetValue_Long(QStringLiteral(
            "Select TD.AccountID From TransDetails TD Inner Join Accounts A On A.AccountID = TD.AccountID "
            "Where A.BaseGroupID In (26, 27) Group By TD.AccountID Order By Count(*) Desc LIMIT 1"));
    }
    const int lines = cSQL->GetValue_Long(QStringLiteral("Select Count(*) From qry_QLedger Where AccountId = ")
                                          + QString::number(busiest));
    const QDateTime last = cSQL->GetValue_Date(QStringLiteral("Select Max(VoucherDate) From Trans"));
    const QDateTime fiveYears = vb::AddDays(vb::AddMonths(vb::DateOnly(last), -60), 1);
    std::printf("busiest party: account %d (%s), %d ledger lines; books up to %s\n", busiest,
                qPrintable(cSQL->GetText(QStringLiteral("Select AccountName From Accounts Where AccountID = ")
                                         + QString::number(busiest))),
                lines, qPrintable(vb::Format(last, QStringLiteral("dd-MMM-yyyy"))));
    std::printf("%-34s %8s %9s %9s %11s\n", "report", "rows", "best ms", "median ms", "+peak MB");
    std::fflush(stdout);

    // The quick ledger as the outstanding report's double-click opens it: made, connected
    // (which builds the ledger) and painted once.
    auto ledger = [&](bool fromDate) {
        return [&, fromDate] {
            auto w = std::make_unique<frmRpt_QuickLedger>();
            w->txtDT1->setDateValue(fiveYears);
            w->txtDT1->setHasValue(fromDate);
            w->txtDT2->setDate(last.date());
            w->show();
            w->Connect_QuickLedger(busiest, 0);
            w->fl->Refresh();
            QCoreApplication::processEvents();
            return w->fl->Rows() - 1;
        };
    };
    measure("quick ledger, five years", runs, ledger(true));
    measure("quick ledger, whole (no from-date)", runs, ledger(false));

    auto outstanding = [&](int group) {
        return [&, group] {
            auto w = std::make_unique<frmRpt_Outstanding>();
            w->show();
            for (int i = 0; i < w->cboAccGroup->count(); ++i)
                if (w->cboAccGroup->itemData(i).toInt() == group)
                    w->cboAccGroup->setCurrentIndex(i);
            w->FillOutstanding();
            w->fg->Refresh();
            QCoreApplication::processEvents();
            return w->fg->Rows() - 1;
        };
    };
    measure("outstanding, Sundry Debtors", runs, outstanding(27));
    measure("outstanding, Current Assets", runs, outstanding(7));

    auto listing = [&](int kind, const QDateTime &from) {
        return [&, kind, from] {
            auto w = std::make_unique<frmRpt_Listing>();
            w->show();
            w->Connect_ListingRpt(kind);
            if (from.isValid()) {
                w->txtDT1->setDate(from.date());
                w->txtDT2->setDate(last.date());
                w->ShowReport();
            }
            w->fg->Refresh();
            QCoreApplication::processEvents();
            return w->fg->Rows() - 1;
        };
    };
    measure("stock listing", runs, listing(1, QDateTime()));
    measure("sales register, one year", runs, listing(6, vb::AddDays(vb::AddMonths(vb::DateOnly(last), -12), 1)));
    measure("B2B summary, one month", runs, listing(21, vb::AddDays(vb::AddMonths(vb::DateOnly(last), -1), 1)));
    std::printf("VmRSS at the end: %.1f MB\n", statusKb("VmRSS") / 1024.0);
    return 0;
}
