// Opens every list kind of the list window over one year and over five years, the way a user
// opens it (set-up, query, grid fill, first paint), offscreen, and prints the time, the rows
// and the process memory (VmRSS, and the peak VmHWM reached during the opening).
//
//   ornivex-listbench <db>
//
// <db> is a database made by the data generator (ornivex-gendata). When the file does not
// exist, a five-year database is made here first: the shipped database from db/*.sql plus
// about 100,000 sales invoices, their postings and ledger lines, purchases, returns, the six
// voucher kinds, stock journals and transfers, ending today.

#include "core/QeConfig.h"
#include "core/QeDbBuilder.h"
#include "core/QeGlobals.h"
#include "core/clsQeSQLServer.h"
#include "platform/QeFlexGrid.h"
#include "platform/Settings.h"
#include "platform/VB.h"
#include "shell/frmChild_Master.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

long statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QString all = QString::fromLatin1(f.readAll());
    const QRegularExpression re(QStringLiteral("^%1:\\s+(\\d+) kB").arg(QLatin1String(field)),
                                QRegularExpression::MultilineOption);
    const auto m = re.match(all);
    return m.hasMatch() ? m.captured(1).toLong() : -1;
}

// Lets VmHWM start again from the current VmRSS.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

QString q(const QString &s) { return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\''); }

bool run(const QString &sql)
{
    if (cSQL->ExecuteQuery(sql) < 0) {
        std::fprintf(stderr, "failed: %s\n%s\n", qPrintable(sql.left(300)), qPrintable(cSQL->LastError()));
        return false;
    }
    return true;
}

const char *const Towns[] = {"Pune", "Mumbai", "Nashik", "Indore", "Surat", "Nagpur", "Jaipur", "Delhi"};
const char *const Names[] = {"Sharma Traders", "Gupta Enterprises", "Kumar & Sons", "Shree Ganesh Steel",
                             "Patel Agencies", "Mehta Textiles", "Reddy Pharma", "Iyer Electricals",
                             "Bansal Hardware", "Joshi Brothers", "Agarwal Stores", "Verma Distributors"};

// Five years of documents ending today, in one transaction.
bool generate(const QString &path)
{
    QString error;
    if (!QeDbBuilder::BuildDatabase(QStringLiteral(ORNIVEX_SOURCE_DIR "/db"), path, QeConfig::DatabaseKey(), &error)) {
        std::fprintf(stderr, "cannot build %s: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    cSQL = std::make_shared<clsQeSQLServer>();
    cSQL->BuildConnectString(path, QeConfig::DatabaseKey());
    if (cSQL->ConnectDatabase() != QLatin1String("success"))
        return false;
    QRandomGenerator rng(20240601);
    const QDateTime last = vb::Today();
    const QDateTime first = vb::AddDays(vb::AddMonths(last, -60), 1);
    const qint64 days = vb::DaysBetween(first, last) + 1;
    auto dayOf = [&](qint64 i, qint64 n) { return vb::AddDays(first, i * days / n); };

    QElapsedTimer t;
    t.start();
    cSQL->Begin_Transaction();
    bool ok = run(QStringLiteral("Insert Into Godowns (GodownID, Godown) Values (2, 'Shop Counter')"));
    // Parties: 2,000 customers, 300 suppliers, 20 transporters, 5 finance companies.
    struct Party { int from, count, group; const char *prefix; };
    const Party parties[] = {{1000, 2000, 27, "C"}, {4000, 300, 26, "S"}, {5000, 20, 29, "T"}, {5100, 5, 32, "F"}};
    for (const Party &p : parties) {
        for (int i = 0; i < p.count && ok; ++i) {
            const QString name = QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(Names[i % 12])).arg(QLatin1String(p.prefix)).arg(i + 1);
            ok = run(QStringLiteral("Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, RegTypeID, "
                                    "GSTNo, MobileNo, City, OpeningBalance, CreatedByID, CreatedOn) Values (%1, %2, %3, %3, 2, %4, %5, %6, %7, 1, %8)")
                         .arg(p.from + i).arg(q(name)).arg(p.group)
                         .arg(q(QStringLiteral("27AAAPA%1A1Z5").arg(1000 + i % 9000, 4, 10, QLatin1Char('0'))))
                         .arg(q(QStringLiteral("98%1").arg(10000000 + i, 8, 10, QLatin1Char('0'))))
                         .arg(q(QString::fromLatin1(Towns[i % 8]))).arg(double(i % 500) * 10.5).arg(vb::SqlDate(first)));
        }
    }
    for (int i = 0; i < 1550 && ok; ++i) {
        const bool service = i >= 1500;
        ok = run(QStringLiteral("Insert Into Products (ProductID, ProductCode, ProductName, HSNCode, IsService, IsDisabled, "
                                "GSTGroupID, ProdUnitID, AltUnitID, MRP, PurRate, CreatedByID) Values (%1, %2, %3, %4, %5, %6, 7, 1, 1, %7, %8, 1)")
                     .arg(10 + i).arg(q(QStringLiteral("P%1").arg(i + 1, 5, 10, QLatin1Char('0'))))
                     .arg(q(QStringLiteral("%1 Item %2").arg(service ? QStringLiteral("Service") : QStringLiteral("Steel"))
                                .arg(i + 1)))
                     .arg(q(service ? QStringLiteral("9987") : QStringLiteral("7214"))).arg(service ? -1 : 0)
                     .arg(i % 40 == 0 ? -1 : 0).arg(100 + i % 900).arg(80 + i % 700));
    }
    // Invoices with their posting rows and two ledger lines each.
    struct Inv { int type, count, invAcc, partyFrom, partyCount; const char *prefix; };
    const Inv invoices[] = {{7, 100000, 2, 1000, 2000, "SL"}, {6, 20000, 3, 4000, 300, "PUR"},
                            {9, 2000, 4, 1000, 2000, "SRtn"}, {8, 1000, 5, 4000, 300, "PRtn"}};
    int voucherId = 0, transId = 0;
    for (const Inv &inv : invoices) {
        for (int i = 0; i < inv.count && ok; ++i) {
            ++voucherId;
            ++transId;
            const QString date = vb::SqlDate(dayOf(i, inv.count));
            const bool cash = inv.type == 7 && i % 10 == 0;
            const int party = cash ? 1 : inv.partyFrom + int(rng.bounded(inv.partyCount));
            const qint64 paise = 10000 + qint64(rng.bounded(5000000));
            const QString amount = QString::number(paise / 100) + QLatin1Char('.') + QStringLiteral("%1").arg(paise % 100, 2, 10, QLatin1Char('0'));
            const int cancel = i % 97 == 0 ? -1 : 0;
            ok = run(QStringLiteral("Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, AccountID, "
                                    "InvAccID, PayModeID, CashPartyName, NetAmount, TotalAmount, Remarks, CancelStatus, CreatedByID, FinYear) "
                                    "Values (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %10, %11, %12, 1, '')")
                         .arg(voucherId).arg(inv.type).arg(i + 1)
                         .arg(q(QStringLiteral("%1/%2").arg(QLatin1String(inv.prefix)).arg(i + 1, 4, 10, QLatin1Char('0'))))
                         .arg(date).arg(party).arg(inv.invAcc).arg(cash ? 1 : 2)
                         .arg(q(cash ? QStringLiteral("Walk-in Customer %1").arg(i) : QString()))
                         .arg(amount).arg(q(i % 5 == 0 ? QStringLiteral("Delivered by road") : QString())).arg(cancel))
                && run(QStringLiteral("Insert Into Trans (TransID, VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, "
                                      "FirstTrans_AccountID, Amount, CancelStatus, CreatedByID) Values (%1, %2, %3, %4, '', %5, %6, %7, %8, 1)")
                           .arg(transId).arg(voucherId).arg(inv.type).arg(i + 1).arg(date).arg(party).arg(amount).arg(cancel))
                && run(QStringLiteral("Insert Into TransDetails (TransID, VoucherID, VoucherTypeID, AccountID, DebitAmount, DrCrID) "
                                      "Values (%1, %2, %3, %4, %5, 1)").arg(transId).arg(voucherId).arg(inv.type).arg(party).arg(amount))
                && run(QStringLiteral("Insert Into TransDetails (TransID, VoucherID, VoucherTypeID, AccountID, CreditAmount, DrCrID) "
                                      "Values (%1, %2, %3, %4, %5, 2)").arg(transId).arg(voucherId).arg(inv.type).arg(inv.invAcc).arg(amount));
        }
    }
    // The six voucher kinds.
    struct Vch { int type, count; const char *prefix; };
    const Vch vouchers[] = {{3, 30000, "RCPT"}, {2, 20000, "PYMNT"}, {1, 5000, "JRNL"}, {10, 5000, "CNTRA"},
                            {11, 1000, "DNote"}, {12, 1000, "CNote"}};
    for (const Vch &v : vouchers) {
        for (int i = 0; i < v.count && ok; ++i) {
            ++transId;
            const QString date = vb::SqlDate(dayOf(i, v.count));
            const int party = rng.bounded(4) == 0 ? 4000 + int(rng.bounded(300)) : 1000 + int(rng.bounded(2000));
            const QString amount = QString::number(500 + rng.bounded(200000));
            ok = run(QStringLiteral("Insert Into Trans (TransID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, "
                                    "FirstTrans_AccountID, Amount, Narration, CancelStatus, CreatedByID) Values (%1, %2, %3, %4, %5, %6, %7, %8, %9, 1)")
                         .arg(transId).arg(v.type).arg(i + 1)
                         .arg(q(QStringLiteral("%1/%2").arg(QLatin1String(v.prefix)).arg(i + 1, 4, 10, QLatin1Char('0'))))
                         .arg(date).arg(party).arg(amount).arg(q(QStringLiteral("Being amount settled, ref %1").arg(i)))
                         .arg(i % 101 == 0 ? -1 : 0))
                && run(QStringLiteral("Insert Into TransDetails (TransID, VoucherTypeID, AccountID, DebitAmount, DrCrID) Values (%1, %2, 1, %3, 1)")
                           .arg(transId).arg(v.type).arg(amount))
                && run(QStringLiteral("Insert Into TransDetails (TransID, VoucherTypeID, AccountID, CreditAmount, DrCrID) Values (%1, %2, %3, %4, 2)")
                           .arg(transId).arg(v.type).arg(party).arg(amount));
        }
    }
    for (int i = 0; i < 2000 && ok; ++i) {
        const QString date = vb::SqlDate(dayOf(i, 2000));
        ok = run(QStringLiteral("Insert Into StkJornal (StkJornalID, StkJornalNo, StkJornalDate, CompanyID, GodownID, CreatedByID, "
                                "LastAlteredByID, CreatedOn, LastAlteredOn, Remarks) Values (%1, %1, %2, 1, 1, 1, 1, %2, %2, 'count')")
                     .arg(i + 1).arg(date))
            && run(QStringLiteral("Insert Into StkTransfer (StkTransferID, StkTransferNo, StkTransferNoString, ChalanNo, StkTransferDate, "
                                  "CompanyID, FromGodownID, ToGodownID, Vehicleno, Pkgs, RcvdByID, RcvdOn, CreatedByID, LastAlteredByID) "
                                  "Values (%1, %1, %2, %3, %4, 1, 1, 2, 'MH12AB1234', 3, %5, %4, 1, 1)")
                       .arg(i + 1).arg(q(QStringLiteral("ST/%1").arg(i + 1))).arg(q(QStringLiteral("CH-%1").arg(i + 1)))
                       .arg(date).arg(i % 3 == 0 ? 0 : 1));
    }
    if (!ok) {
        cSQL->Rollback_Transaction();
        return false;
    }
    cSQL->Commit_Transaction();
    std::printf("made %s: %d invoices, %d posting rows, five years to %s, in %lld ms\n", qPrintable(path), voucherId,
                transId, qPrintable(vb::SqlDateText(last).left(10)), static_cast<long long>(t.elapsed()));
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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Remembered from-dates go to a private settings folder, not the user's.
    QTemporaryDir settingsDir;
    qputenv("XDG_CONFIG_HOME", settingsDir.path().toLocal8Bit());
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <db>\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    vb::SetShortDateFormat(QStringLiteral("M/d/yyyy"));
    CurUserID = 1;
    CurUserIsAdmin = true;
    IsDevMode = false;
    if (!QFileInfo::exists(path)) {
        if (!generate(path))
            return 1;
        cSQL.reset();
    }
    cSQL = std::make_shared<clsQeSQLServer>();
    cSQL->BuildConnectString(path, QeConfig::DatabaseKey());
    if (cSQL->ConnectDatabase() != QLatin1String("success")) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }
    const QDateTime today = vb::Today();
    const QDateTime oneYear = vb::AddDays(vb::AddMonths(today, -12), 1);
    const QDateTime fiveYears = vb::AddDays(vb::AddMonths(today, -60), 1);

    std::printf("%-18s %-7s %8s %9s %11s %11s %11s\n", "list", "range", "rows", "open ms", "RSS MB", "+RSS MB", "+peak MB");
    std::fflush(stdout);
    for (const Kind &k : Kinds) {
        for (int span = 0; span < (k.dated ? 2 : 1); ++span) {
            // The window starts from the remembered from-date, as a user's list does.
            const QDateTime from = span == 0 ? oneYear : fiveYears;
            vb::SaveSetting(vb::AppName(), QStringLiteral("txtDT1"), QStringLiteral("frmChild_Master%1").arg(k.kind),
                            vb::ShortDateText(from));
            QCoreApplication::processEvents();
            const long rssBefore = statusKb("VmRSS");
            resetPeak();
            QElapsedTimer t;
            t.start();
            auto w = std::make_unique<frmChild_Master>();
            w->resize(1400, 900);
            w->show();
            w->Connect_Child(k.kind);
            w->fg->Refresh();
            QCoreApplication::processEvents();
            const qint64 ms = t.elapsed();
            const long rss = statusKb("VmRSS");
            const long hwm = statusKb("VmHWM");
            std::printf("%-18s %-7s %8d %9lld %11.1f %11.1f %11.1f\n", k.name, k.dated ? (span == 0 ? "1 year" : "5 years") : "-",
                        w->fg->Rows() - 1, static_cast<long long>(ms), rss / 1024.0, (rss - rssBefore) / 1024.0,
                        (hwm - rssBefore) / 1024.0);
            std::fflush(stdout);
            w.reset();
            QCoreApplication::processEvents();
        }
    }
    std::printf("VmRSS at the end: %.1f MB\n", statusKb("VmRSS") / 1024.0);
    return 0;
}
