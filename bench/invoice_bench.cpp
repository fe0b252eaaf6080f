// Times the invoice window on a large database: entering, saving, loading and re-saving (edit)
// a sales invoice of 20 and of 200 goods lines (plus one service line), offscreen, the way the
// window does it (lines taken as the product-line pop-up hands them over, the Save button's
// checks and one transaction, the load of view mode with its recomputation). Beside the entry
// and the load it prints the time of their own queries run bare on the same connection and
// the ratio of the two.
//
//   ornivex-invoicebench [db] [rounds] [--digest [expected-file]]
//
// With --digest one round runs and a digest of the window's grids is printed after the
// lines are entered and after the saved invoice opens in view mode, instead of times; with a
// file of expected digests each is compared with it, and the exit status tells whether all
// were the same.
// <db> is a database made by the data generator (ornivex-gendata); it is copied first, so the
// file itself is not changed. When it is not given or does not exist, the generator makes one
// with its default five years (and keeps it under that name when one was given).

#include "BenchData.h"
#include "BenchRun.h"

#include "core/QeConfig.h"
#include "core/QeGlobals.h"
#include "core/QeServer.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "invoice/frmAddEdit_Invoice.h"
#include "platform/MsgBox.h"
#include "platform/QeHeap.h"
#include "platform/Settings.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "records/masters/Companies_class.h"
#include "records/masters/Users_class.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

bool connectTo(const QString &path)
{
    // Opened as the program opens its database (which adds missing indexes).
    cSQL = std::make_shared<clsQeSQLServer>();
    DBFilePath = path;
    return QeServer::ConnectServer() == QLatin1String("success");
}

// Five years of books ending today, made by the data generator.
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

using Inv = frmAddEdit_Invoice;

struct Sample {
    std::vector<double> entry, save, load, edit;
    QStringList entrySql, loadSql;     // the queries of the last entry and load
};

double ms(const BenchRun::Stopwatch &t) { return t.ms(); }

double minimum(const std::vector<double> &v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) { qputenv("QT_QPA_PLATFORM", "offscreen"); }
    QTemporaryDir work;
    qputenv("XDG_CONFIG_HOME", work.path().toLocal8Bit());
    QeHeap::Install();   // the heap as the program sets it
    QApplication app(argc, argv);
    vb::SetShortDateFormat(QStringLiteral("M/d/yyyy"));
    IsDevMode = false;
    QStringList args = QCoreApplication::arguments().mid(1);
    BenchRun::DigestBook digests;
    const bool digestMode = digests.TakeOption(args);
    const int rounds = digestMode ? 1 : args.size() > 1 ? std::max(1, args.at(1).toInt()) : 5;
    auto digestWindow = [&](const QString &name, Inv *f) {
        if (digestMode)
            digests.Report(name, f->fp->Rows() - 1,
                           BenchRun::Combine({BenchRun::GridDigest(f->fp), BenchRun::GridDigest(f->fg), BenchRun::GridDigest(f->fs)}));
    };

    // The database the runs write to: a copy of the one given, else a fresh one.
    const QString given = args.isEmpty() ? QString() : args.at(0);
    const QString path = work.filePath(QStringLiteral("bench.db"));
    if (!given.isEmpty() && QFileInfo::exists(given)) {
        if (!QFile::copy(given, path)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(given));
            return 1;
        }
        std::printf("database: copy of %s\n", qPrintable(given));
    } else {
        if (!generate(path)) { return 1; }
        cSQL.reset();
        if (!given.isEmpty() && QFile::copy(path, given)) { std::printf("kept a copy as %s\n", qPrintable(given)); }
    }
    if (!connectTo(path)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }
    CurUserID = 1;
    CurUserIsAdmin = true;
    cCurUser = std::make_shared<Users_class>();
    cCurUser->GetRec(QStringLiteral("UserID=1"));
    CurUserName = cCurUser->UserName();
    cCompany = std::make_shared<Companies_class>();
    cCompany->GetRec(QStringLiteral("CompanyID=1"));
    // Questions are answered No (the print question); other boxes are reported.
    vb::SetBoxAnswerer([](const vb::BoxCall &call) {
        vb::BoxAnswer a;
        a.button = vb::vbNo;
        if (call.prompt != QLatin1String("Would you like to Print this Voucher ?")) {
            std::fprintf(stderr, "box: %s\n", qPrintable(call.prompt));
        }
        return a;
    });

    const int party = cSQL->GetText(QStringLiteral("Select Min(AccountID) From Accounts Where BaseGroupID = 27 and IsDisabled = 0")).toInt();
    QeRecordsetPtr rs = cSQL->GetRecordset(QStringLiteral(
        "Select ProductID, ProdUnitID, AltUnitID, UnitRelation From Products Where IsService = 0 and IsDisabled = 0 Order By ProductID Limit 200"));
    struct Prod { int id, unit, alt; Currency rel; };
    std::vector<Prod> prods;
    while (rs->IsOpen() && !rs->IsEOF()) {
        prods.push_back({rs->Value(0).toInt(), rs->Value(1).toInt(), rs->Value(2).toInt(), Currency::fromVariant(rs->Value(3))});
        rs->MoveNext();
    }
    const int service = cSQL->GetText(QStringLiteral("Select Min(ProductID) From Products Where IsService <> 0 and IsDisabled = 0")).toInt();
    if (party <= 0 || prods.empty()) {
        std::fprintf(stderr, "the database has no customer or no goods\n");
        return 1;
    }
    std::printf("invoices in the database: %s, ledger lines: %s\n",
                qPrintable(cSQL->GetText(QStringLiteral("Select Count(*) From Vouchers"))),
                qPrintable(cSQL->GetText(QStringLiteral("Select Count(*) From TransDetails"))));

    auto enter = [&](Inv *f, int lines) {
        f->optPayMode[1]->setChecked(true);
        basQeGlobal::SelectComboByItemData(f->cboPartyName, party);
        f->UpdatePartyInfo();
        for (int i = 0; i < lines; ++i) {
            const Prod &p = prods[size_t(i) % prods.size()];
            Inv::GoodsLinePick pick;
            pick.ProdID = p.id;
            pick.Qty_SelectedUnit = Currency(1 + i % 7);
            pick.SelUnitID = p.unit;
            pick.MasterUnitID = p.unit;
            pick.AltUnitID = p.alt > 0 ? p.alt : p.unit;
            pick.Reln = p.rel.isZero() ? Currency(1) : p.rel;
            pick.Qty_MasterUnit = pick.Qty_SelectedUnit;
            pick.Qty_AltUnit = Currency::mulDiv(pick.Qty_SelectedUnit, Currency(1), pick.Reln, 2);
            pick.Description = QStringLiteral("Line %1").arg(i + 1);
            f->TakeGoodsLine(f->fp->Rows() - 1, pick);
        }
        if (service > 0) {
            const int r = f->fg->Rows() - 1;
            f->fg->EditCellText(r, Inv::sServiceHead, QString::number(service));
            f->fg->EditCellText(r, Inv::sTaxableService, QStringLiteral("250"));
        }
    };

    if (BenchRun::Stopwatch::CpuTime())
        std::printf("times are the CPU time of the program's thread (ORNIVEX_BENCH_CPU)\n");
    if (!digestMode)
        std::printf("%-7s %6s %15s %s %15s %15s %s %15s   (median / fastest of %d, ms)\n", "lines", "rounds", "entry",
                    qPrintable(BenchRun::BareHeadings()), "save", "load (view)", qPrintable(BenchRun::BareHeadings()),
                    "edit save", rounds);
    for (int lines : {20, 200}) {
        Sample s;
        for (int round = 0; round < rounds; ++round) {
            BenchRun::Stopwatch t;
            auto f = std::make_unique<Inv>();
            f->Connect_Invoice(7, -1, 1);
            std::optional<BenchRun::SqlCapture> capture(std::in_place);
            t.restart();
            enter(f.get(), lines);
            s.entry.push_back(ms(t));
            s.entrySql = capture->Texts();
            capture.reset();
            digestWindow(QStringLiteral("invoice of %1 lines, entered").arg(lines), f.get());
            const int before = cSQL->GetText(QStringLiteral("Select Max(VoucherID) From Vouchers")).toInt();
            t.restart();
            const bool saved = f->SaveInvoice();
            s.save.push_back(ms(t));
            const int id = cSQL->GetText(QStringLiteral("Select Max(VoucherID) From Vouchers")).toInt();
            if (!saved || id <= before) {
                std::fprintf(stderr, "the save failed\n");
                return 1;
            }
            f.reset();

            capture.emplace();
            t.restart();
            auto v = std::make_unique<Inv>();
            v->Connect_Invoice(7, id, 3);
            s.load.push_back(ms(t));
            s.loadSql = capture->Texts();
            capture.reset();
            digestWindow(QStringLiteral("invoice of %1 lines, view mode").arg(lines), v.get());
            if (v->fp->Rows() != lines + 1) {
                std::fprintf(stderr, "loaded %d rows of %d\n", v->fp->Rows() - 1, lines);
                return 1;
            }
            v.reset();

            auto e = std::make_unique<Inv>();
            e->Connect_Invoice(7, id, 2);
            e->txtDiscount->setText(QStringLiteral("1"));
            t.restart();
            if (!e->SaveInvoice()) {
                std::fprintf(stderr, "the edit failed\n");
                return 1;
            }
            s.edit.push_back(ms(t));
        }
        if (digestMode)
            continue;
        const double entry = BenchRun::Median(s.entry), load = BenchRun::Median(s.load);
        std::printf("%-7d %6d %7.1f / %5.1f %s %7.1f / %5.1f %7.1f / %5.1f %s %7.1f / %5.1f\n", lines, rounds,
                    entry, minimum(s.entry), qPrintable(BenchRun::BareColumns(entry, BenchRun::BareMs(s.entrySql, rounds))),
                    BenchRun::Median(s.save), minimum(s.save), load, minimum(s.load),
                    qPrintable(BenchRun::BareColumns(load, BenchRun::BareMs(s.loadSql, rounds))),
                    BenchRun::Median(s.edit), minimum(s.edit));
        std::fflush(stdout);
    }
    vb::SetBoxAnswerer({});
    if (digestMode)
        return digests.Finish() ? 0 : 1;
    return 0;
}
