#pragma once
// Years of made-up but sound books for company 1, for the benchmarks: parties in several
// states (with and without GSTINs), ledgers, goods with units and services, GST invoices of
// the four kinds with their lines and postings, and payments, receipts, contras and journals.
// Every row is written the way the program's own windows write it; the same seed and end
// date always give the same rows.

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

struct sqlite3;

namespace BenchData {

struct Options {
    quint64 seed = 1;
    int years = 5;                  // the data covers this many years up to endDate
    QDate endDate;                  // the last day with documents; invalid: today
    int parties = 2000;             // customers and suppliers
    int products = 3000;            // goods and services added to the three shipped ones
    int invoices = 100000;          // sales, purchases and returns, cancelled ones included
    qint64 ledgerLines = 0;         // TransDetails rows aimed at; 0: ten per invoice
    QString scriptsDir;             // the db/ scripts; empty: DefaultScriptsDir()
};

struct Summary {
    QList<QPair<QString, qint64>> tableRows;   // rows per filled table, in a fixed order
    int salesInvoices = 0, purchaseInvoices = 0, salesReturns = 0, purchaseReturns = 0;
    int cashInvoices = 0, interstateInvoices = 0, cancelledInvoices = 0;
    int receipts = 0, payments = 0, contras = 0, journals = 0, cancelledVouchers = 0;
    qint64 ledgerLines = 0;
    QDate firstDate, lastDate;
    int busiestPartyID = 0;          // the party with the most ledger lines
    qint64 busiestPartyLines = 0;
    qint64 buildMs = 0, fillMs = 0;  // building the empty file, writing the rows
    qint64 fileBytes = 0;
};

// The company's state: parties of other states are billed out of state.
inline constexpr int CompanyStateID = 27;

// The db/ scripts: "db" beside the program when present (an installed copy), else the
// source tree's.
QString DefaultScriptsDir();

// Builds outFile from the scripts (keyed with the database-key setting) and fills it.
// An existing file is never touched. On failure a partly written file is removed.
bool Generate(const QString &outFile, const Options &options, Summary *summary = nullptr,
              QString *error = nullptr);

// Fills an open database freshly built from the scripts (it must hold no documents yet),
// in one transaction: all rows or none.
bool Fill(sqlite3 *db, const Options &options, Summary *summary = nullptr,
          QString *error = nullptr);

// Builds a new, empty database at path from the scripts and makes it the program's: cSQL is
// connected to it as at start-up. False, with the reason printed, when either step fails.
bool OpenFreshDatabase(const QString &path);

// Opens a database file with the program's key and cipher settings and foreign keys on.
// Null on failure. Close it with sqlite3_close_v2.
sqlite3 *OpenDatabase(const QString &file, QString *error = nullptr);

// The check character of a GSTIN from its first fourteen characters ('\0' when they are
// not fourteen digits and capital letters).
QChar GstinCheckCharacter(const QString &first14);

// A few lines for people: rows per table, documents by kind, time and size.
QString SummaryText(const Summary &summary);

} // namespace BenchData
