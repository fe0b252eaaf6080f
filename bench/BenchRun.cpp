/*
 * Turns a grid into a SHA-256 hex digest, checks digests against a saved list, times code with a
 * wall or thread CPU clock, catches and reruns SQL texts, and reads process memory figures from
 * /proc. Every digest goes through Feed, which hashes each field as a length-prefixed text or a
 * fixed-size value, so GridDigest and Combine give equal digests only for the same fields in the
 * same order. A DigestBook is used in order: TakeOption (which may Load a list), Report per grid,
 * then Finish once. BareMs feeds its result to BareColumns, where a time of 0 stands for no
 * figure.
 */
#include "BenchRun.h"

#include "core/QeConnection.h"
#include "core/QeGlobals.h"
#include "core/clsQeSQLServer.h"
#include "platform/grid/QeFlexGrid.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace BenchRun {

namespace {

// Fields are written with their length first, so no text can run into the next.
class Feed {
public:
    Feed() : m_hash(QCryptographicHash::Sha256) {}
    // The byte count goes in first, so the texts "ab" then "c" hash differently from "a" then
    // "bc".
    Feed &operator<<(const QString &s)
    {
        const QByteArray b = s.toUtf8();
        *this << qint64(b.size());
        m_hash.addData(b);
        return *this;
    }
    Feed &operator<<(qint64 v)
    {
        // The eight bytes of v as they lie in memory; bool and int come through here as qint64, so
        // true and 1 hash alike.
        m_hash.addData(QByteArrayView(reinterpret_cast<const char *>(&v), sizeof v));
        return *this;
    }
    Feed &operator<<(int v) { return *this << qint64(v); }
    Feed &operator<<(bool v) { return *this << qint64(v ? 1 : 0); }
    // The type name goes in before the text, so an integer 5 and the string "5" digest
    // differently.
    Feed &operator<<(const QVariant &v) { return *this << QString::fromLatin1(v.typeName()) << v.toString(); }
    QByteArray hex() const { return m_hash.result().toHex(); }

private:
    QCryptographicHash m_hash;
};

} // namespace

QByteArray GridDigest(const QeFlexGrid *g, const CellAdjust &adjust)
{
    Feed f;
    // Grid-wide settings first, then columns, then rows with their cells; changing this order
    // changes every digest, and any saved list has to be made again.
    f << g->Rows() << g->Cols() << g->FixedRows() << g->FixedCols() << g->font().toString() << g->WordWrap()
      << g->RowHeightMin() << qint64(g->BackColor()) << qint64(g->ForeColor()) << qint64(g->BackColorAlternate())
      << qint64(g->BackColorFixed()) << qint64(g->ForeColorFixed()) << g->GridLines() << g->GridLinesFixed()
      << g->SubtotalPosition() << g->OutlineCol() << g->OutlineBar() << g->ExplorerBar() << g->AutoSearch()
      << g->SelectionMode() << g->Row() << g->Col();
    for (int c = 0; c < g->Cols(); ++c) {
        f << g->ColKey(c) << g->ColWidth(c) << g->ColHidden(c) << g->ColFormat(c) << g->ColDataType(c)
          << g->ColAlignment(c) << g->FixedAlignment(c) << g->ColComboList(c);
    }
    for (int r = 0; r < g->Rows(); ++r) {
        f << g->RowHeight(r) << g->RowHidden(r) << g->RowData(r) << g->RowOutlineLevel(r) << g->IsSubtotal(r)
          << g->IsCollapsed(r);
        for (int c = 0; c < g->Cols(); ++c) {
            const QeFlexGrid::CellLook lk = g->look(r, c, false);
            QString text = g->TextMatrix(r, c);
            QString shown = lk.text;
            // The adjustment is applied to both the stored and the shown text, with the same row
            // and column.
            if (adjust) {
                text = adjust(r, c, text);
                shown = adjust(r, c, shown);
            }
            f << text << shown << qint64(lk.back.rgba()) << qint64(lk.fore.rgba()) << lk.font.toString()
              << lk.alignment << lk.checked << lk.fixed << int(lk.borders) << qint64(lk.borderColor.rgba())
              << g->Cell(QeFlexGrid::flexcpData, r, c) << g->Cell(QeFlexGrid::flexcpCustomFormat, r, c);
        }
    }
    return f.hex();
}

QByteArray Combine(const std::vector<QByteArray> &digests)
{
    Feed f;
    // Each digest goes in length-first, so the result depends on the order of the vector; an empty
    // vector gives the digest of no input at all.
    for (const QByteArray &d : digests)
        f << QString::fromLatin1(d);
    return f.hex();
}

bool DigestBook::TakeOption(QStringList &args)
{
    // Only the first "--digest" is taken; a later one stays in args.
    const qsizetype at = args.indexOf(QStringLiteral("--digest"));
    if (at < 0) return false;
    // The next argument is the file only when it exists and is not another option; "--digest
    // --fast" takes no file, so nothing is loaded and Report prints digests without a verdict.
    if (at + 1 < args.size() && !args.at(at + 1).startsWith(QLatin1String("--"))) {
        if (!Load(args.at(at + 1))) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(args.at(at + 1)));
            std::exit(2);
        }
        // The file name is removed before the option, because removing the option first would
        // shift the name down to index at.
        args.removeAt(at + 1);
    }
    args.removeAt(at);
    return true;
}

bool DigestBook::Load(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    while (!in.atEnd()) {
        // A line needs four tab-separated fields starting with "digest"; a line Report printed
        // with a verdict has five and still counts, the fifth being left out.
        const QList<QByteArray> parts = in.readLine().trimmed().split('\t');
        if (parts.size() < 4 || parts[0] != "digest")
            continue;
        // A name seen twice keeps its last line; a rows field that does not parse becomes 0.
        m_expected.insert(QString::fromUtf8(parts[1]), Expected{parts[2].toInt(), parts[3]});
    }
    // Marked loaded even when no line matched, so every later Report counts as not in the list and
    // Finish returns false.
    m_loaded = true;
    return true;
}

void DigestBook::Report(const QString &name, int rows, const QByteArray &digest)
{
    QString verdict;
    if (m_loaded) {
        const auto it = m_expected.constFind(name);
        if (it == m_expected.cend()) {
            verdict = QStringLiteral("\tnot in the expected list");
            ++m_unknown;
        } else if (it->rows == rows && it->digest == digest) {
            verdict = QStringLiteral("\tsame");
            ++m_same;
        } else {
            verdict = QStringLiteral("\tDIFFERS: expected %1 rows, %2").arg(it->rows).arg(QString::fromLatin1(it->digest));
            ++m_different;
        }
    }
    // The line starts with the same four fields Load reads, so a run's output saved to a file
    // serves as the next run's expected list.
    std::printf("digest\t%s\t%d\t%s%s\n", qPrintable(name), rows, digest.constData(), qPrintable(verdict));
    std::fflush(stdout);
}

bool DigestBook::Finish() const
{
    if (!m_loaded)
        return true;
    std::printf("digests: %d same, %d different, %d not in the expected list\n", m_same, m_different, m_unknown);
    std::fflush(stdout);
    // One name missing from the list fails the run as much as a different digest does.
    return m_different == 0 && m_unknown == 0;
}

bool Stopwatch::CpuTime()
{
    // Read once, at the first call; setting the variable later in the run changes nothing.
    static const bool cpu = !qEnvironmentVariableIsEmpty("ORNIVEX_BENCH_CPU");
    return cpu;
}

qint64 Stopwatch::now()
{
    timespec ts;
    clock_gettime(CpuTime() ? CLOCK_THREAD_CPUTIME_ID : CLOCK_MONOTONIC, &ts);
    // Nanoseconds: 2 s and 500 ns give 2000000500.
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

SqlCapture::SqlCapture()
{
    // The watcher holds this, which is why copying is deleted and the destructor puts an empty
    // watcher in its place.
    SetQueryWatcher([this](const QString &sql) { m_texts << sql; });
}

SqlCapture::~SqlCapture() { SetQueryWatcher({}); }

double BareMs(const QStringList &queries, int runs)
{
    // 0 is returned without a connection or without queries; BareColumns prints dashes for it.
    const std::shared_ptr<QeConnection> conn = cSQL ? cSQL->GetActiveConnection() : nullptr;
    if (!conn || queries.isEmpty())
        return 0;
    // With ORNIVEX_BENCH_SQL set, each query's own median is printed too (to stderr).
    const bool each = !qEnvironmentVariableIsEmpty("ORNIVEX_BENCH_SQL");
    std::vector<double> times;
    std::vector<std::vector<double>> perQuery(std::size_t(queries.size()));
    for (int i = 0; i < runs; ++i) {
        Stopwatch t;
        for (qsizetype q = 0; q < queries.size(); ++q) {
            // Each query is timed between two readings of the pass's stopwatch, so the per-query
            // times add up to about the pass time.
            const double at = t.ms();
            try {
                conn->scan(queries.at(q));
            } catch (const QeSqlError &) {
                // A query that fails in the window fails here too, after the same work.
            }
            // A query that threw is still recorded, with the time it took to fail.
            perQuery[std::size_t(q)].push_back(t.ms() - at);
        }
        times.push_back(t.ms());
    }
    if (each) {
        for (qsizetype q = 0; q < queries.size(); ++q)
            std::fprintf(stderr, "  %9.2f ms  %s\n", Median(perQuery[std::size_t(q)]), qPrintable(queries.at(q).simplified().left(300)));
    }
    // With runs 0 or less, times stays empty and the median is 0.
    return Median(times);
}

QString BareColumns(double windowMs, double bareMs)
{
    if (bareMs <= 0)
        return QStringLiteral("%1 %2").arg(QStringLiteral("-"), 9).arg(QStringLiteral("-"), 7);
    // Both columns are right-aligned to 9 and 7 characters: window 250 ms over bare 100 ms gives "
    // 100.0    2.5x".
    return QStringLiteral("%1 %2").arg(bareMs, 9, 'f', 1).arg(QString::number(windowMs / bareMs, 'f', 1) + QLatin1Char('x'), 7);
}

QString BareHeadings() { return QStringLiteral("%1 %2").arg(QStringLiteral("bare ms"), 9).arg(QStringLiteral("ratio"), 7); }

long StatusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The colon keeps a field name from matching a longer one that starts the same way.
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n')) {
        // "VmRSS:     12345 kB" gives 12345; a value that does not parse gives 0.
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

void ResetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 to clear_refs asks the Linux kernel to reset the peak resident size; if the file
    // cannot be opened, nothing happens.
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    // An odd count takes the middle value; {3, 1, 2, 10} sorts to {1, 2, 3, 10} and gives (2 + 3)
    // / 2 = 2.5.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace BenchRun
