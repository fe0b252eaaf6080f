// Times the print engine's wrapping of one overlong word, offscreen: a paragraph and a wrapped
// table cell holding a word of N "W" (cut where it reaches the edge) and a word of N/2 Hindi
// letters each with its vowel sign (N units, cut between letters), and a paragraph of a letter
// carrying N combining marks (one character as a reader sees it), and a table cell of N letters of
// words (a narration), which like the cells of W goes on over as many pages as it needs. At
// 200,000 the words are far wider than the widest text Qt measures in one go. Prints the time,
// the lines and pages made and whether the lines put back together give the text; asserts nothing.
//
//   ornivex-printwrapbench [letters ...] [name]   (default: 4000 16000 100000 200000)
//
// With a name, only the cases whose name contains it run.

#include "platform/QeHeap.h"
#include "platform/print/QePrintEngine.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

struct Result {
    double seconds = 0;
    int lines = 0;
    int pages = 0;
    bool whole = false;
};

Result wrap(const QString &word, bool cell)
{
    QePrintEngine e;
    e.setFontName(QStringLiteral("Calibri"));
    e.setFontSize(10);
    e.StartDoc();
    QElapsedTimer t;
    t.start();
    if (cell) {
        e.StartTable();
        e.setTableCols(1);
        e.setTableRows(1);
        e.setTableWordWrap(true);
        e.setColWidth(1, 3000);
        e.setCellText(1, 1, word);
        e.EndTable();
    } else {
        e.Paragraph(word);
    }
    Result r;
    r.seconds = t.nsecsElapsed() / 1e9;
    QStringList lines;
    for (const QePrintEngine::Page &p : e.Pages()) {
        for (const QePrintEngine::PageOp &op : p.ops) {
            if (op.kind != QePrintEngine::PageOp::Text) continue;
            lines << op.text;
        }
    }
    r.lines = int(lines.size());
    r.pages = e.PageCount();
    // Lines of words lose the blank where they were broken.
    r.whole = lines.join(word.contains(QLatin1Char(' ')) ? QStringLiteral(" ") : QString()) == word;
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QeHeap::Install();   // the heap as the program sets it
    QApplication app(argc, argv);
    QList<int> sizes;
    QString only;
    for (int i = 1; i < argc; ++i) {
        bool number = false;
        const int n = QString::fromLocal8Bit(argv[i]).toInt(&number);
        if (number) sizes << n;
        else only = QString::fromLocal8Bit(argv[i]);
    }
    if (sizes.isEmpty()) sizes = {4000, 16000, 100000, 200000};
    std::printf("%-34s %9s %10s %8s %6s %6s\n", "text", "letters", "seconds", "lines", "pages", "whole");
    for (const int n : sizes) {
        const QString ws(n, QLatin1Char('W'));
        const QString signs = QStringLiteral("कि").repeated(n / 2);
        const QString marks = QStringLiteral("a") + QString(n, QChar(0x0301));
        const QString words = QStringLiteral("Paid against bill 1024 ").repeated(n / 23 + 1).left(n).trimmed();
        const struct {
            const char *name;
            const QString &text;
            bool cell;
        } cases[] = {
            {"paragraph: W...W", ws, false},
            {"table cell: W...W", ws, true},
            {"paragraph: letters with vowel signs", signs, false},
            {"table cell: letters with vowel signs", signs, true},
            {"paragraph: a and combining marks", marks, false},
            {"table cell over pages: words", words, true},
        };
        for (const auto &c : cases) {
            if (!only.isEmpty() && !QString::fromLatin1(c.name).contains(only)) continue;
            const Result r = wrap(c.text, c.cell);
            std::printf("%-34s %9d %10.3f %8d %6d %6s\n", c.name, n, r.seconds, r.lines, r.pages,
                        r.whole ? "yes" : "NO");
            std::fflush(stdout);
        }
    }
    return 0;
}
