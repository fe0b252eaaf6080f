#pragma once
// What the benchmarks share besides the data: the digest of what a grid shows (to prove a
// faster window shows exactly what it showed before), the list of expected digests, the SQL
// texts a window runs (caught at the data layer) and their time run bare, and medians.

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QeFlexGrid;

namespace BenchRun {

// ---- digests ---------------------------------------------------------------------------------

// Changes a cell's text before it is digested (a text that depends on today's date, made
// independent of it); row and column are the grid's.
using CellAdjust = std::function<QString(int row, int col, const QString &text)>;

// A SHA-256 (hex) of everything a user sees of the grid: its shape and fixed rows and
// columns, each column's key, width, hidden flag, format, type and alignment, each row's
// height, hidden flag, data, outline level and sum-row flag, and every cell (fixed ones too)
// with its stored text, the text shown and its looks (colours, font, alignment, check box,
// borders).
QByteArray GridDigest(const QeFlexGrid *grid, const CellAdjust &adjust = {});

// Digests of several grids: one name, one digest.
QByteArray Combine(const std::vector<QByteArray> &digests);

// Prints one line "digest<TAB>name<TAB>rows<TAB>sha" per grid and, when an expected list was
// loaded, whether it matches. Finish() prints the count and tells whether every digest
// printed matched (true without a list). An expected list is such lines saved from a run
// (other lines are left out).
class DigestBook {
public:
    // Takes "--digest [expected-file]" out of a benchmark's arguments: false when the option is
    // absent; a named file is loaded (a file that cannot be read prints why and ends the run
    // with status 2).
    bool TakeOption(QStringList &args);
    bool Load(const QString &file);
    void Report(const QString &name, int rows, const QByteArray &digest);
    bool Finish() const;

private:
    struct Expected { int rows; QByteArray digest; };
    QHash<QString, Expected> m_expected;
    bool m_loaded = false;
    int m_same = 0, m_different = 0, m_unknown = 0;
};

// ---- the SQL under a window ------------------------------------------------------------------

// Collects the text of every query the program's connections run while it lives.
class SqlCapture {
public:
    SqlCapture();
    ~SqlCapture();
    SqlCapture(const SqlCapture &) = delete;
    SqlCapture &operator=(const SqlCapture &) = delete;
    const QStringList &Texts() const { return m_texts; }
    void Clear() { m_texts.clear(); }

private:
    QStringList m_texts;
};

// Runs the queries bare through the program's connection (cSQL): every row and value read
// from the engine, nothing kept, nothing turned into text. Returns the median time in ms of
// `runs` passes over all of them.
double BareMs(const QStringList &queries, int runs);

// ---- time ------------------------------------------------------------------------------------

// Elapsed time in ms; with ORNIVEX_BENCH_CPU set, the CPU time of the calling thread instead
// (steadier on a machine shared with other work, but blind to waiting).
class Stopwatch {
public:
    Stopwatch() { restart(); }
    void restart() { m_start = now(); }
    double ms() const { return double(now() - m_start) / 1e6; }
    static bool CpuTime();

private:
    static qint64 now();
    qint64 m_start = 0;
};

// ---- figures ---------------------------------------------------------------------------------

double Median(std::vector<double> v);

// A figure of the process's memory from /proc/self/status ("VmRSS", "VmHWM"), in KB; -1 when
// it cannot be read.
long StatusKb(const char *field);
// Lets VmHWM start again from the current VmRSS.
void ResetPeak();

// A window's time beside its bare SQL: "  bare ms   ratio" columns (ratio = window / bare).
QString BareColumns(double windowMs, double bareMs);
// The headings of those columns.
QString BareHeadings();

} // namespace BenchRun
