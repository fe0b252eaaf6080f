// Times the invoice window on a large database: entering, saving, loading and re-saving (edit)
// a sales invoice of 20 and of 200 goods lines (plus one service line), offscreen, the way the
// window does it (lines taken as the product-line pop-up hands them over, the Save button's
// checks and one transaction, the load of view mode with its recomputation).
//
//   ornivex-invoicebench [db] [rounds]
//
// <db> may be a database made by the data generator; it is copied first, so the file itself
// is not changed. Without one (or when the file does not exist) a database is made here: the
// shipped database from db/*.sql plus five years of 100,000 sales invoices with three lines
// each, their postings, 400,000 receipts and payments, about 1,000,000 ledger lines in all.

#include "core/QeConfig.h"
#include "core/QeDbBuilder.h"
#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "invoice/frmAddEdit_Invoice.h"
#include "platform/MsgBox.h"
#include "platform/QeFlexGrid.h"
#include "platform/Settings.h"
#include "platform/VB.h"
#include "records/masters/Companies_class.h"
#include "records/masters/Users_class.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

bool run(const QString &sql)
{
    if (cSQL->ExecuteQuery(sql) < 0) {
        std::fprintf(stderr, "failed: %s\n%s\n", qPrintable(sql.left(300)), qPrintable(cSQL->LastError()));
        return false;
    }
    return true;
}

// Collects rows of one table and writes them in one statement; the caller flushes parents
// before their children.
class Batch {
public:
    Batch(QString head) : m_head(std::move(head)) {}
    bool add(const QString &values)
    {
        m_rows << values;
        return true;
    }
    bool flush()
    {
        if (m_rows.isEmpty()) { return true; }
        const bool ok = run(m_head + QStringLiteral(" Values ") + m_rows.join(QLatin1Char(',')));
        m_rows.clear();
        return ok;
    }

private:
    QString m_head;
    QStringList m_rows;
};

QString money(qint64 paise)
{
    return QString::number(paise / 100) + QLatin1Char('.') + QStringLiteral("%1").arg(paise % 100, 2, 10, QLatin1Char('0'));
}

bool connectTo(const QString &path)
{
    cSQL = std::make_shared<clsQeSQLServer>();
    cSQL->BuildConnectString(path, QeConfig::DatabaseKey());
    return cSQL->ConnectDatabase() == QLatin1String("success");
}

bool generate(const QString &path)
{
    QString error;
    if (!QeDbBuilder::BuildDatabase(QStringLiteral(ORNIVEX_SOURCE_DIR "/db"), path, QeConfig::DatabaseKey(), &error)) {
        std::fprintf(stderr, "cannot build %s: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    if (!connectTo(path)) { return false; }
    QRandomGenerator rng(20250401);
    const QDateTime last = vb::Today();
    const QDateTime first = vb::AddDays(vb::AddMonths(last, -60), 1);
    const qint64 days = vb::DaysBetween(first, last) + 1;
    auto dayOf = [&](qint64 i, qint64 n) { return vb::AddDays(first, i * days / n); };

    QElapsedTimer t;
    t.start();
    cSQL->Begin_Transaction();
    bool ok = run(QStringLiteral("Update Companies Set StateID = 27 Where CompanyID = 1"));
    Batch accounts(QStringLiteral("Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, StateID, RegTypeID, "
                                  "GSTNo, City, CreatedByID)"));
    for (int i = 0; i < 2300 && ok; ++i) {
        const bool customer = i < 2000;
        const int state = i % 5 == 0 ? 29 : 27;
        ok = accounts.add(QStringLiteral("(%1, '%2 %3', %4, %4, %5, 2, '%5AAAPA%6A1Z5', 'Pune', 1)")
                              .arg(1000 + i).arg(customer ? QStringLiteral("Customer") : QStringLiteral("Supplier"))
                              .arg(i + 1).arg(customer ? 27 : 26).arg(state).arg(1000 + i));
    }
    ok = ok && accounts.flush();
    Batch products(QStringLiteral("Insert Into Products (ProductID, ProductCode, ProductName, Description, HSNCode, IsService, "
                                  "IsDisabled, GSTGroupID, ProdUnitID, AltUnitID, UnitRelation, MRP, PurRate, CreatedByID)"));
    for (int i = 0; i < 1550 && ok; ++i) {
        const bool service = i >= 1500;
        ok = products.add(QStringLiteral("(%1, 'P%2', '%3 %2', 'Grade A', '%4', %5, 0, %6, 2, %7, %8, %9, %10, 1)")
                              .arg(10 + i).arg(i + 1).arg(service ? QStringLiteral("Service") : QStringLiteral("Steel Item"))
                              .arg(service ? QStringLiteral("9987") : QStringLiteral("7214")).arg(service ? -1 : 0)
                              .arg(5 + i % 4).arg(i % 3 == 0 ? 10 : 2).arg(i % 3 == 0 ? 12 : 1)
                              .arg(100 + i % 900).arg(80 + i % 700));
    }
    ok = ok && products.flush();

    Batch vouchers(QStringLiteral("Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, "
                                  "FinYear, AccountID, InvAccID, PayModeID, TotalAmount, NetAmount, Total_Taxable, Total_CGST, "
                                  "Total_SGST, Total_Tax, CancelStatus, CreatedByID)"));
    Batch lines(QStringLiteral("Insert Into VoucherDetails (VoucherID, ProductID, Description, HSNCode, Qty_Selected, "
                               "Qty_MasterUnit, Qty_AltUnit, SelectedUnitID, MasterUnitID, AltUnitID, UnitRelation, MRP_Selected, "
                               "TaxableAmount, SGSTRate, CGSTRate, IGSTRate, SGST, CGST, IGST, Amount, NetRate_Selected)"));
    Batch trans(QStringLiteral("Insert Into Trans (TransID, VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, "
                               "FinYear, FirstTrans_AccountID, Amount, CancelStatus, CreatedByID)"));
    Batch details(QStringLiteral("Insert Into TransDetails (TransID, VoucherID, VoucherTypeID, AccountID, RevAccID, DrCrID, "
                                 "DebitAmount, CreditAmount)"));
    const int invoices = 100000;
    QHash<QString, int> serials;
    int transId = 0;
    for (int i = 0; i < invoices && ok; ++i) {
        const int vid = i + 1;
        const QDateTime d = dayOf(i, invoices);
        const QString date = vb::SqlDate(d);
        const QString fy = basQeGlobal::GetFinYearLabel(d, true);
        const int no = ++serials[fy];
        const int party = 1000 + int(rng.bounded(2000));
        qint64 total = 0, taxable = 0, tax = 0;
        for (int l = 0; l < 3 && ok; ++l) {
            const int prod = 10 + int(rng.bounded(1500));
            const qint64 qty = 1 + rng.bounded(20);
            const qint64 rate = 10000 + rng.bounded(90000);   // paise
            const qint64 value = qty * rate;
            const qint64 half = value * 9 / 100;
            taxable += value;
            tax += 2 * half;
            total += value + 2 * half;
            ok = lines.add(QStringLiteral("(%1, %2, 'Grade A', '7214', %3, %3, %3, 2, 2, 2, 1, %4, %5, 9, 9, 18, %6, %6, %7, %8, %9)")
                               .arg(vid).arg(prod).arg(qty).arg(money(rate)).arg(money(value)).arg(money(half))
                               .arg(money(2 * half)).arg(money(value + 2 * half)).arg(money((value + 2 * half) / qty)));
        }
        const QString net = money((total + 50) / 100 * 100);
        const int cancel = i % 97 == 0 ? -1 : 0;
        ok = ok && vouchers.add(QStringLiteral("(%1, 7, %2, 'SL/%3', %4, '%5', %6, 2, 2, %7, %8, %9, %10, %10, %11, %12, 1)")
                                    .arg(vid).arg(no).arg(no, 4, 10, QLatin1Char('0')).arg(date).arg(fy).arg(party)
                                    .arg(money(total)).arg(net).arg(money(taxable)).arg(money(tax / 2)).arg(money(tax)).arg(cancel));
        ++transId;
        ok = ok && trans.add(QStringLiteral("(%1, %2, 7, %3, 'SL/%4', %5, '%6', %7, %8, %9, 1)")
                                 .arg(transId).arg(vid).arg(no).arg(no, 4, 10, QLatin1Char('0')).arg(date).arg(fy).arg(party)
                                 .arg(net).arg(cancel))
            && details.add(QStringLiteral("(%1, %2, 7, %3, 2, 1, %4, 0)").arg(transId).arg(vid).arg(party).arg(net))
            && details.add(QStringLiteral("(%1, %2, 7, 2, %3, 2, 0, %4)").arg(transId).arg(vid).arg(party).arg(net));
        if (vid % 80 == 0) { ok = ok && vouchers.flush() && lines.flush() && trans.flush() && details.flush(); }
    }
    ok = ok && vouchers.flush() && lines.flush() && trans.flush() && details.flush();
    // Receipts and payments: the rest of the ledger lines.
    const int vouchersCount = 400000;
    for (int i = 0; i < vouchersCount && ok; ++i) {
        ++transId;
        const QDateTime d = dayOf(i, vouchersCount);
        const int type = i % 3 == 0 ? 2 : 3;
        const int party = 1000 + int(rng.bounded(2300));
        const QString amount = QString::number(500 + rng.bounded(200000));
        ok = trans.add(QStringLiteral("(%1, %1, %2, %3, '', %4, '%5', %6, %7, 0, 1)")
                           .arg(transId).arg(type).arg(i + 1).arg(vb::SqlDate(d)).arg(basQeGlobal::GetFinYearLabel(d, true))
                           .arg(party).arg(amount))
            && details.add(QStringLiteral("(%1, %1, %2, 1, 0, 1, %3, 0)").arg(transId).arg(type).arg(amount))
            && details.add(QStringLiteral("(%1, %1, %2, %3, 0, 2, 0, %4)").arg(transId).arg(type).arg(party).arg(amount));
        if (i % 120 == 119) { ok = ok && trans.flush() && details.flush(); }
    }
    ok = ok && trans.flush() && details.flush();
    if (!ok) {
        cSQL->Rollback_Transaction();
        return false;
    }
    cSQL->Commit_Transaction();
    std::printf("made %s: %d invoices (%d lines), %d books rows, %d ledger lines, in %lld ms\n", qPrintable(path), invoices,
                3 * invoices, transId, 2 * transId, static_cast<long long>(t.elapsed()));
    return true;
}

using Inv = frmAddEdit_Invoice;

struct Sample {
    std::vector<qint64> entry, save, load, edit;
};

qint64 median(std::vector<qint64> v)
{
    if (v.empty()) { return 0; }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

qint64 minimum(const std::vector<qint64> &v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) { qputenv("QT_QPA_PLATFORM", "offscreen"); }
    QTemporaryDir work;
    qputenv("XDG_CONFIG_HOME", work.path().toLocal8Bit());
    QApplication app(argc, argv);
    vb::SetShortDateFormat(QStringLiteral("M/d/yyyy"));
    IsDevMode = false;
    const int rounds = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 5;

    // The database the runs write to: a copy of the one given, else a fresh one.
    const QString given = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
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

    std::printf("%-7s %6s %12s %12s %12s %12s   (median / fastest of %d, ms)\n", "lines", "rounds", "entry", "save",
                "load (view)", "edit save", rounds);
    for (int lines : {20, 200}) {
        Sample s;
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer t;
            auto f = std::make_unique<Inv>();
            f->Connect_Invoice(7, -1, 1);
            t.start();
            enter(f.get(), lines);
            s.entry.push_back(t.elapsed());
            const int before = cSQL->GetText(QStringLiteral("Select Max(VoucherID) From Vouchers")).toInt();
            t.restart();
            const bool saved = f->SaveInvoice();
            s.save.push_back(t.elapsed());
            const int id = cSQL->GetText(QStringLiteral("Select Max(VoucherID) From Vouchers")).toInt();
            if (!saved || id <= before) {
                std::fprintf(stderr, "the save failed\n");
                return 1;
            }
            f.reset();

            t.restart();
            auto v = std::make_unique<Inv>();
            v->Connect_Invoice(7, id, 3);
            s.load.push_back(t.elapsed());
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
            s.edit.push_back(t.elapsed());
        }
        std::printf("%-7d %6d %5lld / %4lld %5lld / %4lld %5lld / %4lld %5lld / %4lld\n", lines, rounds,
                    static_cast<long long>(median(s.entry)), static_cast<long long>(minimum(s.entry)),
                    static_cast<long long>(median(s.save)), static_cast<long long>(minimum(s.save)),
                    static_cast<long long>(median(s.load)), static_cast<long long>(minimum(s.load)),
                    static_cast<long long>(median(s.edit)), static_cast<long long>(minimum(s.edit)));
        std::fflush(stdout);
    }
    vb::SetBoxAnswerer({});
    return 0;
}
