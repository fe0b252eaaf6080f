// Opens every list kind of the list window over one year and over five years, the way a user
// opens it (set-up, query, grid fill, first paint), offscreen, `runs` times, and prints the
// median time, the median time of the window's own queries run bare on the same connection and
// the ratio of the two, the rows and the process memory (VmRSS after the opening, the most it
// grew and the most its peak VmHWM rose during one opening).
//
//   ornivex-listbench <db> [runs] [name] [--digest [expected-file]] [--widths]
//
// With a name, only the lists whose name and range ("sales 5 years") contain it run.
// With --digest each list opens once over the books' last year and last five years (dates
// from the books, not from today) and a digest of what its grid shows is printed instead of
// times; with a file of expected digests each is compared with it, and the exit status tells
// whether all were the same.
// With --widths each list opens once over the same ranges and every column sized to its texts is
// checked against the widest text of every row laid out (each in its cell's font, a check box
// beside it): the lists whose widths differ are printed, and the exit status tells whether any did.
// <db> is a database made by the data generator (ornivex-gendata). When the file does not
// exist, the generator makes it here first: five years ending today.

#include "BenchData.h"
#include "BenchRun.h"
#include "core/QeConfig.h"
#include "core/QeGlobals.h"
#include "core/QeServer.h"
#include "core/clsQeSQLServer.h"
#include "platform/QeControls.h"
#include "platform/QeHeap.h"
#include "platform/Settings.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "shell/frmChild_Master.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Five years of documents ending today, made by the data generator.
bool generate(const QString &path)
{
    BenchData::Summary summary;
    QString error;
    if (!BenchData::Generate(path, BenchData::Options(), &summary, &error)) {
        std::fprintf(stderr, "cannot make %s: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    std::printf("%s\n", qPrintable(BenchData::SummaryText(summary)));
    return true;
}

struct Kind { int kind; const char *name; bool dated; };
const Kind Kinds[] = {
    {1, "companies", false}, {2, "users", false}, {11, "account groups", false}, {12, "accounts", false},
    {13, "customers", false}, {14, "suppliers", false}, {15, "transporters", false}, {16, "finance companies", false},
    {27, "goods", false}, {28, "services", false},
    {41, "sales", true}, {42, "purchases", true}, {43, "sales returns", true}, {44, "purchase returns", true},
    {51, "stock journals", true}, {52, "stock transfers", true}, {61, "journals", true}, {62, "contras", true},
    {63, "receipts", true}, {64, "payments", true}, {65, "debit notes", true}, {66, "credit notes", true},
};

// The width in twips a column sized to its texts takes: its widest text laid out, every row's in
// its cell's font and with a check box beside it where the cell has one (a header that wraps in
// the grid's font takes none), and the margins.
int widestLaidOut(const QeFlexGrid *g, int c)
{
    int widest = 0;
    for (int r = 0; r < g->Rows(); ++r) {
        const QString text = g->TextDisplay(r, c);
        const bool check = g->CellCheckedAt(r, c) != QeFlexGrid::flexNoCheckbox;
        const QFont font = g->Cell(QeFlexGrid::flexcpFont, r, c).value<QFont>();
        int px = 0;
        if (!(r < g->FixedRows() && g->WordWrap() && font == g->font()) || text.contains(QLatin1Char('\n')))
            for (const QString &line : text.split(QLatin1Char('\n')))
                px = std::max(px, QFontMetrics(font).horizontalAdvance(line));
        widest = std::max(widest, px + (check ? 20 : 0));
    }
    return vb::PixelsToTwips(widest + 10);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Remembered from-dates go to a private settings folder, not the user's.
    QTemporaryDir settingsDir;
    qputenv("XDG_CONFIG_HOME", settingsDir.path().toLocal8Bit());
    QeHeap::Install();   // the heap as the program sets it
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    BenchRun::DigestBook digests;
    const bool digestMode = digests.TakeOption(args);
    const bool widthsMode = args.removeAll(QStringLiteral("--widths")) > 0;
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: %s <db> [runs] [name] [--digest [expected-file]]\n", argv[0]);
        return 2;
    }
    const QString path = args.at(0);
    const int runs = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 5;
    const QString only = args.size() > 2 ? args.at(2) : QString();
    vb::SetShortDateFormat(QStringLiteral("M/d/yyyy"));
    CurUserID = 1;
    CurUserIsAdmin = true;
    IsDevMode = false;
    if (!QFileInfo::exists(path)) {
        if (!generate(path))
            return 1;
        cSQL.reset();
    }
    // Opened as the program opens its database (which adds missing indexes).
    cSQL = std::make_shared<clsQeSQLServer>();
    DBFilePath = path;
    if (QeServer::ConnectServer() != QLatin1String("success")) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }
    const QDateTime today = vb::Today();
    const QDateTime oneYear = vb::AddDays(vb::AddMonths(today, -12), 1);
    const QDateTime fiveYears = vb::AddDays(vb::AddMonths(today, -60), 1);

    // Each list opened once, as a user opens it, over the books' last year and last five years
    // (dates from the books, not from today), and handed to `look` with its name and range.
    auto eachListOverTheBooks = [&](const std::function<void(const QString &, frmChild_Master &)> &look) {
        const QDateTime last = vb::DateOnly(cSQL->GetValue_Date(QStringLiteral("Select Max(VoucherDate) From Trans")));
        for (const Kind &k : Kinds) {
            for (int span = 0; span < (k.dated ? 2 : 1); ++span) {
                auto w = std::make_unique<frmChild_Master>();
                w->resize(1400, 900);
                w->show();
                w->Connect_Child(k.kind);
                if (k.dated) {
                    QeControls::SetDate(w->txtDT1, vb::AddDays(vb::AddMonths(last, span == 0 ? -12 : -60), 1));
                    QeControls::SetDate(w->txtDT2, last);
                    w->cmdRefresh_Click();
                }
                look(QStringLiteral("%1 %2").arg(QLatin1String(k.name), k.dated ? (span == 0 ? "1 year" : "5 years") : "-"), *w);
                w.reset();
                QCoreApplication::processEvents();
            }
        }
    };

    if (widthsMode) {
        int differ = 0;
        eachListOverTheBooks([&](const QString &name, frmChild_Master &w) {
            QStringList apart;
            for (int c = 0; c < w.fg->Cols(); ++c) {
                const int need = widestLaidOut(w.fg, c);
                if (w.fg->ColWidth(c) != need && w.fg->ColNaturalWidth(c) != need)
                    apart << QStringLiteral("%1: %2 twips, its texts %3").arg(w.fg->ColKey(c)).arg(w.fg->ColWidth(c)).arg(need);
            }
            std::printf("widths\t%s\t%s\n", qPrintable(name),
                        apart.isEmpty() ? "as wide as their texts" : qPrintable(apart.join(QStringLiteral("; "))));
            differ += apart.isEmpty() ? 0 : 1;
        });
        std::printf("lists whose widths differ from their texts: %d\n", differ);
        return differ == 0 ? 0 : 1;
    }

    if (digestMode) {
        eachListOverTheBooks([&](const QString &name, frmChild_Master &w) {
            w.fg->Refresh();
            QCoreApplication::processEvents();
            digests.Report(name, w.fg->Rows() - 1, BenchRun::GridDigest(w.fg));
        });
        return digests.Finish() ? 0 : 1;
    }

    if (BenchRun::Stopwatch::CpuTime())
        std::printf("times are the CPU time of the program's thread (ORNIVEX_BENCH_CPU)\n");
    std::printf("%-18s %-7s %8s %9s %s %11s %11s %11s\n", "list", "range", "rows", "open ms",
                qPrintable(BenchRun::BareHeadings()), "RSS MB", "+RSS MB", "+peak MB");
    std::fflush(stdout);
    for (const Kind &k : Kinds) {
        for (int span = 0; span < (k.dated ? 2 : 1); ++span) {
            const QString range = QLatin1String(k.dated ? (span == 0 ? "1 year" : "5 years") : "-");
            if (!only.isEmpty() && !(QString::fromLatin1(k.name) + QLatin1Char(' ') + range).contains(only, Qt::CaseInsensitive))
                continue;
            // The window starts from the remembered from-date, as a user's list does.
            const QDateTime from = span == 0 ? oneYear : fiveYears;
            std::vector<double> times;
            QStringList queries;
            int rows = 0;
            long rss = 0, grown = 0, peak = 0;
            for (int run = 0; run < runs; ++run) {
                vb::SaveSetting(vb::AppName(), QStringLiteral("txtDT1"), QStringLiteral("frmChild_Master%1").arg(k.kind),
                                vb::ShortDateText(from));
                QCoreApplication::processEvents();
                const long rssBefore = BenchRun::StatusKb("VmRSS");
                BenchRun::ResetPeak();
                BenchRun::SqlCapture capture;
                BenchRun::Stopwatch t;
                auto w = std::make_unique<frmChild_Master>();
                w->resize(1400, 900);
                w->show();
                w->Connect_Child(k.kind);
                w->fg->Refresh();
                QCoreApplication::processEvents();
                times.push_back(t.ms());
                queries = capture.Texts();
                rss = BenchRun::StatusKb("VmRSS");
                grown = std::max(grown, rss - rssBefore);
                peak = std::max(peak, BenchRun::StatusKb("VmHWM") - rssBefore);
                rows = w->fg->Rows() - 1;
                w.reset();
                QCoreApplication::processEvents();
            }
            const double median = BenchRun::Median(times);
            std::printf("%-18s %-7s %8d %9.1f %s %11.1f %11.1f %11.1f\n", k.name, k.dated ? (span == 0 ? "1 year" : "5 years") : "-",
                        rows, median, qPrintable(BenchRun::BareColumns(median, BenchRun::BareMs(queries, runs))),
                        rss / 1024.0, grown / 1024.0, peak / 1024.0);
            std::fflush(stdout);
        }
    }
    std::printf("VmRSS at the end: %.1f MB\n", BenchRun::StatusKb("VmRSS") / 1024.0);
    return 0;
}
