// Times the import of a Tally XML master file: a file of N new ledgers (as Tally exports it, in
// UTF-16 with CR LF line ends, each LEDGER in its own TALLYMESSAGE) is made up and imported
// through the import window's button into a freshly built database, offscreen. Beside the
// window's time it prints the bare SQL floor of the same work: the rows the import wrote,
// inserted again into another fresh database through the same connection in one transaction.
// A digest of the rows written (every column but the time of creation) shows that two builds
// wrote the same rows.
//
// Then a file of N ledgers side by side and the same ledgers each inside the one before are
// imported the same way: the nested file should take about the time of the flat one. Beside
// each import stands the reading of the file alone and the steps the reading counted.
//
// Last, P ledgers inside elements nested 250 deep that each declare 256 prefixes, beside the
// same file whose attributes (as long) declare none: the two should take about the same time.
//
//   ornivex-tallyimportbench [ledgers ...] [--nested=N] [--prefixes=P,P,...]
//                            (default: 7842 77265, N 10000, P 500,2000; 0 leaves a part out)

#include "BenchData.h"
#include "BenchRun.h"

#include "core/QeConnection.h"
#include "core/QeGlobals.h"
#include "core/QeRecordset.h"
#include "core/clsQeSQLServer.h"
#include "platform/MsgBox.h"
#include "platform/QeHeap.h"
#include "platform/VB.h"
#include "tally/QeTallyMasterFile.h"
#include "tally/frmImportTally.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// The groups the made-up ledgers fall under, as Tally names them (all shipped groups).
const char *const kParents[] = {"Sundry Debtors", "Sundry Creditors", "Indirect Expenses", "Direct Expenses",
                                "Bank Accounts", "Duties & Taxes", "Indirect Incomes", "Loans & Advances (Asset)"};

// n ledgers, each in its TALLYMESSAGE, with the address, state and GSTIN lines Tally writes
// around them.
QString ledgerMessages(int n)
{
    QString xml;
    for (int i = 1; i <= n; ++i) {
        const QString name = QStringLiteral("Party %1 %2").arg(i, 6, 10, QLatin1Char('0'))
                                 .arg(i % 3 == 0 ? QStringLiteral("Traders") : i % 3 == 1 ? QStringLiteral("& Sons")
                                                                                           : QStringLiteral("Enterprises"));
        QString escaped = name;
        escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"));
        const QString parent = QString::fromLatin1(kParents[i % int(std::size(kParents))]).replace(QLatin1Char('&'), QLatin1String("&amp;"));
        xml += QStringLiteral("    <TALLYMESSAGE xmlns:UDF=\"TallyUDF\">\r\n"
                              "     <LEDGER NAME=\"%1\" RESERVEDNAME=\"\">\r\n"
                              "      <ADDRESS.LIST TYPE=\"String\">\r\n"
                              "       <ADDRESS>Shop %2, Main Road&#4; Pune</ADDRESS>\r\n"
                              "      </ADDRESS.LIST>\r\n"
                              "      <MAILINGNAME.LIST TYPE=\"String\">\r\n       <MAILINGNAME>%1</MAILINGNAME>\r\n"
                              "      </MAILINGNAME.LIST>\r\n"
                              "      <PARENT>%3</PARENT>\r\n"
                              "      <STATENAME>Maharashtra</STATENAME>\r\n"
                              "      <PARTYGSTIN>27AAAAA%2A1Z5</PARTYGSTIN>\r\n"
                              "      <OPENINGBALANCE>0</OPENINGBALANCE>\r\n"
                              "      <NAME.LIST TYPE=\"String\">\r\n       <NAME>%1</NAME>\r\n      </NAME.LIST>\r\n"
                              "     </LEDGER>\r\n"
                              "    </TALLYMESSAGE>\r\n")
                   .arg(escaped, QString::number(i).rightJustified(4, QLatin1Char('0')).right(4), parent);
    }
    return xml;
}

// A master file of n ledgers as Tally exports it.
QByteArray masterFile(int n)
{
    QString xml = QStringLiteral("<ENVELOPE>\r\n <HEADER>\r\n  <TALLYREQUEST>Import Data</TALLYREQUEST>\r\n </HEADER>\r\n"
                                 " <BODY>\r\n  <IMPORTDATA>\r\n   <REQUESTDESC>\r\n    <REPORTNAME>All Masters</REPORTNAME>\r\n"
                                 "   </REQUESTDESC>\r\n   <REQUESTDATA>\r\n");
    xml += ledgerMessages(n);
    xml += QStringLiteral("   </REQUESTDATA>\r\n  </IMPORTDATA>\r\n </BODY>\r\n</ENVELOPE>\r\n");
    QStringEncoder encode(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encode(xml);
}

// A master file of n ledgers without a parent group between two with one, side by side or
// each inside the one before.
QByteArray nestingFile(int n, bool nested)
{
    QString xml = QStringLiteral("<ENVELOPE>\r\n<LEDGER NAME=\"Outermost\"><PARENT> Sundry Creditors </PARENT>\r\n");
    for (int k = 0; k < n; ++k) {
        xml += QStringLiteral("<LEDGER NAME=\"Ledger %1\"><ADDRESS>Plot %1, MG Road, Pune</ADDRESS>").arg(k);
        xml += nested ? QStringLiteral("\r\n") : QStringLiteral("</LEDGER>\r\n");
    }
    xml += QStringLiteral("<LEDGER NAME=\"Innermost\"><PARENT>  Sundry <X>Debtors</X>  </PARENT></LEDGER>\r\n");
    if (nested) { xml += QStringLiteral("</LEDGER>").repeated(n) + QStringLiteral("\r\n"); }
    xml += QStringLiteral("</LEDGER>\r\n</ENVELOPE>\r\n");
    QStringEncoder encode(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encode(xml);
}

// The ledgers of masterFile inside a stack of elements 250 deep, each with 256 attributes:
// "xmlns:pN" declarations, or as many attributes of the same length that declare nothing
// ("xmlns_pN").
QByteArray prefixFile(int ledgers, bool declare)
{
    const int depth = 250, width = 256;
    QString open = QStringLiteral("<S");
    for (int i = 0; i < width; ++i) { open += QStringLiteral(" xmlns%1p%2=\"urn:tally:%2\"").arg(declare ? QLatin1Char(':') : QLatin1Char('_')).arg(i); }
    open += QStringLiteral(">\r\n");
    QString xml = QStringLiteral("<ENVELOPE>\r\n<BODY>\r\n") + open.repeated(depth) + ledgerMessages(ledgers)
                + QStringLiteral("</S>\r\n").repeated(depth) + QStringLiteral("</BODY>\r\n</ENVELOPE>\r\n");
    QStringEncoder encode(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encode(xml);
}

// The accounts added after the shipped ones: their columns and every row, in key order.
struct Rows {
    QStringList columns;
    std::vector<QVariantList> values;
};

Rows addedAccounts(int firstNew)
{
    Rows rows;
    QeRecordsetPtr rs = cSQL->GetRecordset(QStringLiteral("Select * From Accounts Where AccountID >= %1 Order By AccountID").arg(firstNew));
    if (!rs->IsOpen()) { return rows; }
    for (int f = 0; f < rs->FieldCount(); ++f) { rows.columns << rs->FieldName(f); }
    for (; !rs->IsEOF(); rs->MoveNext()) {
        QVariantList row;
        for (int f = 0; f < rs->FieldCount(); ++f) { row << rs->Value(f); }
        rows.values.push_back(row);
    }
    return rows;
}

QByteArray digestOf(const Rows &rows)
{
    QCryptographicHash sha(QCryptographicHash::Sha256);
    for (const QVariantList &row : rows.values) {
        for (int f = 0; f < row.size(); ++f) {
            if (rows.columns.at(f).compare(QLatin1String("CreatedOn"), Qt::CaseInsensitive) == 0) { continue; }
            sha.addData(row.at(f).toString().toUtf8());
            sha.addData(QByteArrayView("\x1f", 1));
        }
        sha.addData(QByteArrayView("\x1e", 1));
    }
    return sha.result().toHex();
}

// The floor: the same rows written with one prepared insert each, in one transaction.
double bareInsertMs(const Rows &rows)
{
    const std::shared_ptr<QeConnection> conn = cSQL->GetActiveConnection();
    QStringList marks;
    for (qsizetype i = 0; i < rows.columns.size(); ++i) { marks << QStringLiteral("?"); }
    const QString sql = QStringLiteral("Insert Into Accounts (%1) Values (%2)").arg(rows.columns.join(QLatin1Char(',')),
                                                                                   marks.join(QLatin1Char(',')));
    BenchRun::Stopwatch t;
    // What the import reads once before it writes: the names there are.
    conn->scan(QStringLiteral("Select AccountName From Accounts"));
    conn->begin();
    for (const QVariantList &row : rows.values) { conn->executeParams(sql, row); }
    conn->commit();
    return t.ms();
}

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
    CurUserID = 1;
    QList<int> sizes, prefixes = {500, 2000};
    int nesting = 10000;
    for (const QString &a : QCoreApplication::arguments().mid(1)) {
        if (a.startsWith(QLatin1String("--nested="))) {
            nesting = a.mid(9).toInt();
        } else if (a.startsWith(QLatin1String("--prefixes="))) {
            prefixes.clear();
            for (const QString &p : a.mid(11).split(QLatin1Char(','))) {
                if (p.toInt() > 0) { prefixes << p.toInt(); }
            }
        } else if (a.toInt() > 0) {
            sizes << a.toInt();
        }
    }
    if (sizes.isEmpty()) { sizes = {7842, 77265}; }

    QStringList messages;
    vb::SetBoxAnswerer([&messages](const vb::BoxCall &call) {
        messages << call.prompt;
        return vb::BoxAnswer{};
    });

    if (BenchRun::Stopwatch::CpuTime())
        std::printf("times are the CPU time of the program's thread (ORNIVEX_BENCH_CPU)\n");
    std::printf("%9s %9s %12s %s   %s\n", "ledgers", "added", "import ms", qPrintable(BenchRun::BareHeadings()), "message / rows digest");
    for (int n : sizes) {
        const QString file = work.filePath(QStringLiteral("Master%1.xml").arg(n));
        {
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(masterFile(n)) < 0) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                return 1;
            }
        }
        if (!BenchData::OpenFreshDatabase(work.filePath(QStringLiteral("import%1.db").arg(n)))) { return 1; }
        const int firstNew = cSQL->GetValue_Long(QStringLiteral("Select Max(AccountID) From Accounts")) + 1;

        messages.clear();
        auto window = std::make_unique<frmImportTally>();
        window->lbFileName->setText(file);
        BenchRun::Stopwatch t;
        window->cmdImpFromExcel->click();
        const double importMs = t.ms();
        window.reset();
        const Rows rows = addedAccounts(firstNew);
        cSQL.reset();

        if (!BenchData::OpenFreshDatabase(work.filePath(QStringLiteral("floor%1.db").arg(n)))) { return 1; }
        double bareMs = 0;
        try {
            bareMs = bareInsertMs(rows);
        } catch (const QeSqlError &e) {
            std::fprintf(stderr, "the bare inserts failed: %s\n", qPrintable(e.description()));
            return 1;
        }
        cSQL.reset();

        std::printf("%9d %9d %12.1f %s   %s / %s\n", n, int(rows.values.size()), importMs,
                    qPrintable(BenchRun::BareColumns(importMs, bareMs)),
                    qPrintable(messages.join(QLatin1String(" | ")).replace(QLatin1String("\r\n"), QLatin1String(" "))),
                    digestOf(rows).constData());
        std::fflush(stdout);
    }

    // Imports the file through the window and reads it alone: the two times, in ms, and the
    // reader's steps; false when the file could not be written.
    struct FileRun { double importMs = 0; double readMs = 0; qint64 steps = 0; };
    auto importAndRead = [&](const QString &file, const QByteArray &bytes, FileRun &run) {
        {
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) < 0) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                return false;
            }
        }
        messages.clear();
        auto window = std::make_unique<frmImportTally>();
        window->lbFileName->setText(file);
        BenchRun::Stopwatch t;
        window->cmdImpFromExcel->click();
        run.importMs = t.ms();
        window.reset();
        t.restart();
        const QeTallyMasterFile read(bytes);
        run.readMs = t.ms();
        run.steps = read.Steps();
        return true;
    };

    if (nesting > 0) {
        std::printf("\n%-8s %9s %12s %12s %12s   %s\n", "nesting", "ledgers", "import ms", "reading ms", "steps", "message");
        if (!BenchData::OpenFreshDatabase(work.filePath(QStringLiteral("nesting.db")))) { return 1; }
        for (const bool nested : {false, true}) {
            const QByteArray bytes = nestingFile(nesting, nested);
            const QString file = work.filePath(nested ? QStringLiteral("Nested.xml") : QStringLiteral("Flat.xml"));
            cSQL->ExecuteQuery(QStringLiteral("Delete From Accounts Where AccountName In ('Outermost', 'Innermost')"));
            FileRun run;
            if (!importAndRead(file, bytes, run)) { return 1; }
            std::printf("%-8s %9d %12.1f %12.1f %12lld   %s\n", nested ? "nested" : "flat", nesting, run.importMs, run.readMs,
                        static_cast<long long>(run.steps), qPrintable(messages.join(QLatin1String(" | "))));
            std::fflush(stdout);
        }
        cSQL.reset();
    }

    if (!prefixes.isEmpty()) {
        std::printf("\n%-9s %9s %8s %12s %12s   %s\n", "prefixes", "ledgers", "MB", "import ms", "reading ms", "message");
        if (!BenchData::OpenFreshDatabase(work.filePath(QStringLiteral("prefixes.db")))) { return 1; }
    }
    for (int n : prefixes) {
        for (const bool declare : {false, true}) {
            const QByteArray bytes = prefixFile(n, declare);
            const QString file = work.filePath(declare ? QStringLiteral("Prefixes.xml") : QStringLiteral("Plain.xml"));
            cSQL->ExecuteQuery(QStringLiteral("Delete From Accounts Where AccountName Like 'Party %'"));
            FileRun run;
            if (!importAndRead(file, bytes, run)) { return 1; }
            std::printf("%-9s %9d %8.2f %12.1f %12.1f   %s\n", declare ? "declared" : "none", n, double(bytes.size()) / (1024 * 1024),
                        run.importMs, run.readMs, qPrintable(messages.join(QLatin1String(" | "))));
            std::fflush(stdout);
        }
    }
    if (!prefixes.isEmpty()) { cSQL.reset(); }
    vb::SetBoxAnswerer({});
    return 0;
}
