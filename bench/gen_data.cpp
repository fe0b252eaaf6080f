// ornivex-gendata: makes a database with years of invoices, vouchers and ledger lines for the
// benchmarks.
//   ornivex-gendata <output.db> [--seed N] [--years N] [--end yyyy-MM-dd] [--parties N]
//                   [--products N] [--invoices N] [--lines N] [--scripts DIR]
// The file is built from the db/ scripts and encrypted with the database-key setting. An
// existing file is never touched.

#include "BenchData.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTextStream>

#include <optional>

namespace {

// Parses text as a 64-bit integer and returns it only within min..max inclusive; "60" for years,
// past 50, gives nullopt, as does "ten".
std::optional<qint64> number(const QString &text, qint64 min, qint64 max)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok || v < min || v > max) { return std::nullopt; }
    return v;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const char *usage =
        "usage: ornivex-gendata <output.db> [--seed N] [--years N] [--end yyyy-MM-dd]\n"
        "                       [--parties N] [--products N] [--invoices N] [--lines N]\n"
        "                       [--scripts DIR]\n";

    BenchData::Options o;
    QString file;
    // The program name is dropped; the first argument without "--" is the output file, and a
    // second one ends the run with usage and status 2.
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (!a.startsWith(QLatin1String("--"))) {
            if (!file.isEmpty()) { err << usage; return 2; }
            file = a;
            continue;
        }
        // Every option takes a value, so a trailing option without one stops with status 2.
        if (i + 1 >= args.size()) { err << "ornivex-gendata: " << a << " needs a value\n" << usage; return 2; }
        const QString value = args.at(++i);
        std::optional<qint64> n;
        if (a == QLatin1String("--seed")) {
            bool ok = false;
            // Any unsigned 64-bit seed is taken, with no range.
            o.seed = value.toULongLong(&ok);
            if (!ok) { err << "ornivex-gendata: bad seed " << value << "\n"; return 2; }
        } else if (a == QLatin1String("--years") && (n = number(value, 1, 50))) {
            o.years = int(*n);
        } else if (a == QLatin1String("--parties") && (n = number(value, 2, 1000000))) {
            o.parties = int(*n);
        } else if (a == QLatin1String("--products") && (n = number(value, 1, 1000000))) {
            o.products = int(*n);
        } else if (a == QLatin1String("--invoices") && (n = number(value, 0, 10000000))) {
            o.invoices = int(*n);
        } else if (a == QLatin1String("--lines") && (n = number(value, 0, 100000000))) {
            o.ledgerLines = *n;
        } else if (a == QLatin1String("--end")) {
            o.endDate = QDate::fromString(value, Qt::ISODate);
            if (!o.endDate.isValid()) { err << "ornivex-gendata: bad date " << value << "\n"; return 2; }
        } else if (a == QLatin1String("--scripts")) {
            o.scriptsDir = value;
        } else {
            err << "ornivex-gendata: bad option or value: " << a << " " << value << "\n" << usage;
            return 2;
        }
    }
    // Naming no output file is a usage error too.
    if (file.isEmpty()) { err << usage; return 2; }

    BenchData::Summary summary;
    QString error;
    out << "ornivex-gendata: writing " << QDir::toNativeSeparators(file) << " (seed " << o.seed << ")\n";
    // Flushed so the line shows before Generate's long work.
    out.flush();
    // Status 1 means generation failed, apart from 2 for bad arguments; Generate fills error for
    // the message and summary for the text printed on success.
    if (!BenchData::Generate(file, o, &summary, &error)) {
        err << "ornivex-gendata: no database made: " << error << "\n";
        return 1;
    }
    out << BenchData::SummaryText(summary);
    return 0;
}
