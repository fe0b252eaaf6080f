#pragma once
// Helpers the print tests share: a ledger grid of several pages, a print dialog answered by
// printing into a PDF file, reading a PDF back as page texts, moving a window's working folder away as another user could, and
// picking recorded operations of the print engine.

#include "TestSupport.h"
#include "platform/grid/QeFlexGrid.h"
#include "platform/print/QePrintEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>
#include <QStringList>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <vector>

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace printtest {

// A ledger wider than a portrait A4 page, of `rows` rows over several pages: serial, kind,
// date, voucher number, remarks of several lengths, debit, credit and balance.
inline std::unique_ptr<QeFlexGrid> makeLedgerGrid(int rows = 150)
{
    auto g = std::make_unique<QeFlexGrid>();
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8);
    g->setFont(font);
    g->setCols(8);
    g->setRows(rows + 1);
    g->setFixedRows(1);
    g->setFixedCols(0);
    const QStringList head = {QStringLiteral("SrNo"),    QStringLiteral("VType"), QStringLiteral("VouDate"),
                              QStringLiteral("VouNo"),   QStringLiteral("Remarks"), QStringLiteral("Debit"),
                              QStringLiteral("Credit"),  QStringLiteral("RngSum")};
    for (int c = 0; c < 8; ++c) g->setTextMatrix(0, c, head[c]);
    for (int c : {5, 6, 7}) {
        g->setColDataType(c, QeFlexGrid::flexDTCurrency);
        g->setColAlignment(c, QeFlexGrid::flexAlignRightCenter);
    }
    const QStringList remarks = {
        QStringLiteral("Being amount received against our bills up to 02/03/2026, deposited in ICICI Bank - 0042"),
        QStringLiteral("Received by NEFT, UTR SBINR520260313441"),
        QStringLiteral("Cleared"),
    };
    for (int r = 1; r <= rows; ++r) {
        g->setTextMatrix(r, 0, QString::number(r));
        g->setTextMatrix(r, 1, r % 2 ? QStringLiteral("Receipt") : QStringLiteral("Sales"));
        g->setTextMatrix(r, 2, QStringLiteral("4/1/2026"));
        g->setTextMatrix(r, 3, QStringLiteral("RCPT-%1").arg(r, 5, 10, QLatin1Char('0')));
        g->setTextMatrix(r, 4, remarks[r % remarks.size()]);
        g->setTextMatrix(r, r % 2 ? 6 : 5, QString::number(1797630.25 + 1234.5 * r, 'f', 2));
        g->setTextMatrix(r, 7, QString::number(-12345670.5 + 4321.25 * r, 'f', 2));
    }
    g->AutoSize(0, 7);
    return g;
}

// From now on the print dialog is answered by printing into the PDF file pdfPath; copies (when
// given) receives the copy count the dialog was opened with.
inline void printInto(const QString &pdfPath, int *copies = nullptr)
{
    QePrintEngine::SetPrintDialogDriver([pdfPath, copies](QPrinter &p, int) {
        if (copies) *copies = p.copyCount();
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdfPath);
        return true;
    });
}

// A document of 80 numbered rows in a table across the printable width, its three columns
// sharing it, under a heading.
inline void numberedRowsDocument(QePrintEngine &e)
{
    e.setMarginLeft(700);
    e.setMarginRight(700);
    e.StartDoc();
    e.Paragraph(QStringLiteral("Rows of the month"));
    const double width = e.PageWidth() - e.MarginLeft() - e.MarginRight();
    e.StartTable();
    e.setTableCols(3);
    e.setTableRows(81);
    e.setTableHeaderRows(1);
    e.setTableBorder(QePrintEngine::tbAll);
    for (int c = 1; c <= 3; ++c) e.setColWidth(c, width / 3);
    e.setCellText(1, 1, QStringLiteral("Row"));
    e.setCellText(1, 2, QStringLiteral("Narration"));
    e.setCellText(1, 3, QStringLiteral("Last"));
    for (int r = 2; r <= 81; ++r) {
        e.setCellText(r, 1, QStringLiteral("R%1").arg(r - 1, 3, 10, QLatin1Char('0')));
        e.setCellText(r, 2, QStringLiteral("paid against the bill of the month in full"));
        e.setCellText(r, 3, QStringLiteral("L%1").arg(r - 1, 3, 10, QLatin1Char('0')));
    }
    e.EndTable();
    e.EndDoc();
}

// From now on the print dialog is answered by printing into the PDF file pdfPath on the paper
// given, as chosen in the dialog.
inline void printOnPaper(const QString &pdfPath, QPageSize::PageSizeId paper, bool landscape = false)
{
    QePrintEngine::SetPrintDialogDriver([pdfPath, paper, landscape](QPrinter &p, int) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdfPath);
        p.setPageSize(QPageSize(paper));
        p.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        return true;
    });
}

// The paper as the print dialog hands it to the engine when it is chosen there: its size in
// whole twips, as oriented (what a document is laid out again for).
inline QSizeF paperAsChosen(QPageSize::PageSizeId paper, bool landscape)
{
    const QPageLayout layout(QPageSize(paper), landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
    const QRectF inches = layout.fullRect(QPageLayout::Inch);
    return QSizeF(std::round(inches.width() * 1440), std::round(inches.height() * 1440));
}

// The text of each page of a PDF file, read with pdftotext -layout; empty on failure.
inline QStringList pdfPages(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// The text of each page of a PDF file named by a name that holds in this process alone (a file
// of a working folder, named by the folder's handle): read here, handed to pdftotext as a copy.
inline QStringList pdfPagesReadHere(const QString &path)
{
    QFile in(path);
    QTemporaryFile copy;
    if (!in.open(QIODevice::ReadOnly) || !copy.open()) return {};
    const QByteArray bytes = in.readAll();
    if (copy.write(bytes) != bytes.size() || !copy.flush()) return {};
    return pdfPages(copy.fileName());
}

// As another member of the group whose folder `temp` is (the temporary folder) could: moves the
// one working folder in it to "moved" and puts a link to `elsewhere` at its name. Gives the
// working folder's name, or an empty text where there was not exactly one or it could not move.
inline QString moveWorkFolderAway(const QString &temp, const QString &elsewhere)
{
    const QStringList names = QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (names.size() != 1) return {};
    const QByteArray at = QFile::encodeName(temp + QLatin1Char('/') + names.first());
    const QByteArray moved = QFile::encodeName(temp + QStringLiteral("/moved"));
    if (::rename(at.constData(), moved.constData()) != 0 ||
        ::symlink(QFile::encodeName(elsewhere).constData(), at.constData()) != 0)
        return {};
    return names.first();
}

// The system's temporary folder made a group's for its lifetime (setgid, no sticky bit: another
// member may rename and link in it), beside a folder of the user's own ("home") holding the
// user's file named as the PDF for the mail is: where such a member would aim a link.
class GroupTempFolder {
public:
    explicit GroupTempFolder(const QString &pdfName) : m_pdfName(pdfName)
    {
        QDir dir(m_base.path());
        m_ready = dir.mkdir(QStringLiteral("tmp")) && dir.mkdir(QStringLiteral("home"))
            && ::chmod(QFile::encodeName(temp()).constData(), 02775) == 0;
        QFile own(ownFile());
        m_ready = m_ready && own.open(QIODevice::WriteOnly) && own.write(OwnText) == qint64(sizeof OwnText - 1);
        m_tempAt.emplace(temp());
    }
    bool ready() const { return m_ready; }
    QString temp() const { return m_base.path() + QStringLiteral("/tmp"); }
    QString home() const { return m_base.path() + QStringLiteral("/home"); }
    // Moves the program's working folder away and puts a link to home at its name.
    bool moveWorkFolderToHome() const { return !moveWorkFolderAway(temp(), home()).isEmpty(); }
    // Whether the PDF is in the moved working folder now.
    bool pdfInMovedFolder() const { return QFileInfo::exists(temp() + QStringLiteral("/moved/") + m_pdfName); }
    // What is wrong with home: an empty text where it holds the user's file alone, as it was.
    QString homeChanged() const
    {
        QFile own(ownFile());
        if (!own.open(QIODevice::ReadOnly)) return QStringLiteral("the user's own file is gone");
        if (own.readAll() != OwnText) return QStringLiteral("the user's own file was written");
        if (QDir(home()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot) != QStringList{m_pdfName})
            return QStringLiteral("home holds other files");
        return {};
    }

private:
    static constexpr char OwnText[] = "the user's own file";
    QString ownFile() const { return home() + QLatin1Char('/') + m_pdfName; }
    QTemporaryDir m_base;
    QString m_pdfName;
    bool m_ready = false;
    std::optional<TempPathAt> m_tempAt;
};

// A word of a PDF page as pdftotext -bbox finds it: its box in twips from the page's top-left
// corner (its height is the glyph height of its size).
struct PdfWord {
    QString text;
    QRectF box;
};
struct PdfPage {
    QSizeF size;     // twips
    std::vector<PdfWord> words;
};

// Every page of a PDF file with its words and their boxes; empty on failure.
inline std::vector<PdfPage> pdfWords(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression tag(
        QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">|<word xMin=\"([0-9.-]+)\" yMin=\"([0-9.-]+)\" "
                       "xMax=\"([0-9.-]+)\" yMax=\"([0-9.-]+)\">([^<]*)</word>"));
    auto twips = [](const QString &points) { return points.toDouble() * 20.0; };
    std::vector<PdfPage> pages;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty()) {
            pages.push_back({QSizeF(twips(m.captured(1)), twips(m.captured(2))), {}});
            continue;
        }
        if (pages.empty()) continue;
        QString text = m.captured(7);
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        pages.back().words.push_back({text, QRectF(QPointF(twips(m.captured(3)), twips(m.captured(4))),
                                                   QPointF(twips(m.captured(5)), twips(m.captured(6))))});
    }
    return pages;
}

// The first word of a PDF that stands outside the margins of its page as the engine laid it out
// (described), or the first page without a word; empty when the PDF has the engine's pages, each
// with words, all between the margins but for the line in the bottom margin that says which page
// it is ("Page 2 of 5 ..."). `slack` (twips) allows for rounding in the PDF.
inline QString pdfOutsideMarginsOrBlank(const std::vector<PdfPage> &pages, const QePrintEngine &e, double slack = 2)
{
    if (int(pages.size()) != e.PageCount())
        return QStringLiteral("%1 pages read, %2 laid out").arg(pages.size()).arg(e.PageCount());
    for (size_t p = 0; p < pages.size(); ++p) {
        const QePrintEngine::Page &laid = e.Pages()[p];
        const double bottom = laid.height - e.MarginBottom();
        const double right = laid.width - e.MarginRight();
        if (pages[p].words.empty()) return QStringLiteral("page %1 of %2 is blank").arg(p + 1).arg(pages.size());
        double numberLine = -1;
        for (const PdfWord &w : pages[p].words)
            if (w.text == QLatin1String("Page") && w.box.top() >= bottom) numberLine = w.box.top();
        for (const PdfWord &w : pages[p].words) {
            if (numberLine >= 0 && std::abs(w.box.top() - numberLine) < slack && w.box.bottom() <= laid.height) continue;
            if (w.box.top() < e.MarginTop() - slack || w.box.bottom() > bottom + slack ||
                w.box.left() < e.MarginLeft() - slack || w.box.right() > right + slack)
                return QStringLiteral("page %1: \"%2\" at %3,%4..%5,%6 (margins %7,%8..%9,%10)")
                    .arg(p + 1)
                    .arg(w.text)
                    .arg(w.box.left())
                    .arg(w.box.top())
                    .arg(w.box.right())
                    .arg(w.box.bottom())
                    .arg(e.MarginLeft())
                    .arg(e.MarginTop())
                    .arg(right)
                    .arg(bottom);
        }
    }
    return QString();
}

// "Page size: w x h pts" of the first page, from pdfinfo.
inline QSizeF pdfPageSize(const QString &path, int page = 1)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                        QString::number(page), path});
    if (!p.waitForFinished(60000)) return {};
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (!line.contains(QStringLiteral("size:"))) continue;
        const QStringList parts = line.section(QLatin1Char(':'), 1).simplified().split(QLatin1Char(' '));
        if (parts.size() >= 3) return QSizeF(parts[0].toDouble(), parts[2].toDouble());
    }
    return {};
}

using Op = QePrintEngine::PageOp;

// Room the engine leaves between a cell's edges and its text; the side a text is not aligned to
// gives way down to MinPadX when the text needs it.
constexpr double PadX = 30;
constexpr double MinPadX = 4;
constexpr double PadY = 15;

inline std::vector<const Op *> ops(const QePrintEngine &e, int page, Op::Kind kind)
{
    std::vector<const Op *> out;
    if (page < 1 || page > e.PageCount()) return out;
    for (const Op &op : e.Pages()[size_t(page - 1)].ops)
        if (op.kind == kind) out.push_back(&op);
    return out;
}

// Text operations of one table cell on a page.
inline std::vector<const Op *> cellTexts(const QePrintEngine &e, int page, int table, int row, int col)
{
    std::vector<const Op *> out;
    for (const Op *op : ops(e, page, Op::Text))
        if (op->table == table && op->row == row && op->col == col) out.push_back(op);
    return out;
}

// The table rows (distinct, in order of appearance) that have text on a page.
inline std::vector<int> rowsOnPage(const QePrintEngine &e, int page, int table, bool repeated)
{
    std::vector<int> out;
    for (const Op *op : ops(e, page, Op::Text)) {
        if (op->table != table || op->repeated != repeated) continue;
        if (out.empty() || out.back() != op->row) out.push_back(op->row);
    }
    return out;
}

// A text of numbered words ("w00001 w00002 ...") at least `letters` long: any piece of it that
// goes missing or comes back out of order is seen in what a page or a PDF shows.
inline QString numberedWords(int letters, const QString &prefix = QStringLiteral("w"))
{
    QStringList words;
    qsizetype size = 0;
    for (int i = 1; size < letters; ++i) {
        words << prefix + QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
        size += words.last().size() + 1;
    }
    return words.join(QLatin1Char(' '));
}

// The first word of `words` that `text` does not show after the words before it; empty when
// every word stands there, in order.
inline QString firstMissing(const QString &text, const QString &words)
{
    qsizetype at = 0;
    for (const QString &word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype next = text.indexOf(word, at);
        if (next < 0) return word;
        at = next + word.size();
    }
    return QString();
}

// The first drawing of a table that runs past its page's top or bottom margin (described), empty
// when every one stands between them.
inline QString outsideMargins(const QePrintEngine &e)
{
    for (int p = 1; p <= e.PageCount(); ++p) {
        const QePrintEngine::Page &page = e.Pages()[size_t(p - 1)];
        for (const Op &op : page.ops) {
            if (op.table <= 0) continue;
            const double top = std::min(op.rect.top(), op.rect.bottom());
            const double bottom = std::max(op.rect.top(), op.rect.bottom());
            if (top < e.MarginTop() - 0.5 || bottom > page.height - e.MarginBottom() + 0.5)
                return QStringLiteral("page %1 row %2 col %3 \"%4\" %5..%6")
                    .arg(p).arg(op.row).arg(op.col).arg(op.text.left(40)).arg(top).arg(bottom);
        }
    }
    return QString();
}

inline bool isHorizontal(const Op *op) { return qFuzzyCompare(op->rect.top() + 1, op->rect.bottom() + 1); }

// A table as the engine drew it over its pages: its column edges (from the column rules of its
// first page: a table with borders), and each cell's lines in drawing order (a header row
// printed again on a later page left out). The last table of the document when none is named.
struct DrawnTable {
    int table = 0;
    std::vector<double> edges;                          // edges[c - 1] .. edges[c]: column c
    std::map<std::pair<int, int>, std::vector<const Op *>> cells;
    // Each column's edges on the pages it is printed on (columns that continue on further pages
    // stand elsewhere there): from the column rules of each page and the columns drawn on it.
    std::map<int, std::pair<double, double>> columns;
    double left(int col) const { return columns.count(col) ? columns.at(col).first : edges.at(size_t(col - 1)); }
    double right(int col) const { return columns.count(col) ? columns.at(col).second : edges.at(size_t(col)); }
    bool hasEdges(int col) const { return columns.count(col) || (col >= 1 && col < int(edges.size())); }

    std::vector<const Op *> lines(int row, int col) const
    {
        const auto it = cells.find({row, col});
        return it == cells.end() ? std::vector<const Op *>{} : it->second;
    }
    QStringList texts(int row, int col) const
    {
        QStringList out;
        for (const Op *op : lines(row, col)) out << op->text;
        return out;
    }
};

inline DrawnTable drawnTable(const QePrintEngine &e, int table = 0)
{
    DrawnTable out;
    for (int p = 1; p <= e.PageCount(); ++p)
        for (const Op *op : ops(e, p, Op::Text)) out.table = table > 0 ? table : std::max(out.table, op->table);
    auto sorted = [](std::vector<double> &v) {
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end(), [](double a, double b) { return std::abs(a - b) < 0.01; }), v.end());
    };
    for (int p = 1; p <= e.PageCount(); ++p) {
        std::vector<double> rules;
        // The columns drawn on the page from left to right (where the columns continue, the ones
        // that name a row lead each band, so they need not stand in their order): each where
        // its texts start.
        std::map<int, double> starts;
        for (const Op &op : e.Pages()[size_t(p - 1)].ops) {
            if (op.table != out.table) continue;
            if (op.kind == Op::Text && !op.repeated) out.cells[{op.row, op.col}].push_back(&op);
            if (op.kind == Op::Text) {
                auto [at, made] = starts.try_emplace(op.col, op.rect.left());
                if (!made) at->second = std::min(at->second, op.rect.left());
            }
            if (op.kind == Op::Line && op.rect.left() == op.rect.right()) rules.push_back(op.rect.left());
        }
        sorted(rules);
        if (p == 1) out.edges = rules;
        if (rules.size() != starts.size() + 1) continue;
        std::vector<std::pair<double, int>> cols;
        for (const auto &[c, x] : starts) cols.emplace_back(x, c);
        std::sort(cols.begin(), cols.end());
        for (size_t k = 0; k < cols.size(); ++k) out.columns.try_emplace(cols[k].second, rules[k], rules[k + 1]);
    }
    return out;
}

// The first line of a drawn table that does not keep a cell's padding, PadX on either side
// (described); empty when every one does and stands inside its room.
inline QString paddingLost(const QePrintEngine &e, const DrawnTable &t)
{
    QePrintEngine measure;
    for (const auto &[cell, lines] : t.cells) {
        const int col = cell.second;
        if (!t.hasEdges(col)) return QStringLiteral("column %1 has no edges").arg(col);
        for (const Op *op : lines) {
            measure.setFont(e.Fonts()[size_t(op->font)]);
            if (op->rect.left() < t.left(col) + PadX - 0.5 || op->rect.right() > t.right(col) - PadX + 0.5
                || measure.TextWidth(op->text) > op->rect.width() + 0.5)
                return QStringLiteral("row %1 col %2 \"%3\": %4..%5 in %6..%7")
                    .arg(cell.first).arg(col).arg(op->text).arg(op->rect.left()).arg(op->rect.right())
                    .arg(t.left(col)).arg(t.right(col));
        }
    }
    return QString();
}

// The words of a drawn table's body cells (`text` gives each cell's text, by table row and
// column; rows up to headerRows are captions) that are not drawn whole in their cell: per column,
// the first of them (described). A caption drawn smaller than the largest caption was not given
// its room either.
inline std::map<int, QString> cutWords(const QePrintEngine &e, const DrawnTable &t, int headerRows,
                                       const std::function<QString(int row, int col)> &text)
{
    std::map<int, QString> out;
    double caption = 0;
    for (const auto &[cell, lines] : t.cells)
        for (const Op *op : lines)
            if (cell.first <= headerRows) caption = std::max(caption, e.Fonts()[size_t(op->font)].size);
    for (const auto &[cell, lines] : t.cells) {
        const auto [row, col] = cell;
        if (out.count(col)) continue;
        if (row <= headerRows) {
            for (const Op *op : lines)
                if (e.Fonts()[size_t(op->font)].size < caption)
                    out[col] = QStringLiteral("caption \"%1\" smaller in col %2").arg(op->text).arg(col);
            continue;
        }
        const QStringList drawn = t.texts(row, col).join(QLatin1Char(' ')).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &word : text(row, col).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (drawn.contains(word)) continue;
            out[col] = QStringLiteral("\"%1\" cut in row %2 col %3").arg(word).arg(row).arg(col);
            break;
        }
    }
    return out;
}

// Against the rule that no column keeps room it does not use while a word of another column is
// cut: where some word is cut (cutWords), the first column without a cut word whose widest line
// leaves room in it (described). Empty when no word is cut, or every column uses its room.
inline QString roomLeftWhileCut(const QePrintEngine &e, const DrawnTable &t, int headerRows,
                                const std::function<QString(int row, int col)> &text)
{
    const std::map<int, QString> cut = cutWords(e, t, headerRows, text);
    if (cut.empty()) return QString();
    const int cols = t.columns.empty() ? int(t.edges.size()) - 1 : t.columns.rbegin()->first;
    std::vector<double> widest(size_t(std::max(cols, 0)) + 1, 0);
    QePrintEngine measure;
    for (const auto &[cell, lines] : t.cells) {
        if (cell.second < 1 || cell.second > cols) continue;
        for (const Op *op : lines) {
            measure.setFont(e.Fonts()[size_t(op->font)]);
            widest[size_t(cell.second)] = std::max(widest[size_t(cell.second)], measure.TextWidth(op->text));
        }
    }
    for (int c = 1; c <= cols; ++c) {
        if (!t.hasEdges(c)) continue;
        const double room = t.right(c) - t.left(c) - 2 * PadX;
        if (!cut.count(c) && room - widest[size_t(c)] > 0.5)
            return QStringLiteral("%1 while column %2 leaves %3 of %4 twips unused").arg(cut.begin()->second).arg(c)
                .arg(room - widest[size_t(c)]).arg(room);
    }
    return QString();
}

// The first two texts of a page drawn over each other (described), each where its alignment puts
// it in its box, as wide as it is drawn and as high as its font's line; empty when none are.
inline QString textsOverlapping(const QePrintEngine &e)
{
    QePrintEngine measure;
    for (int p = 1; p <= e.PageCount(); ++p) {
        struct Drawn { QRectF box; const Op *op; };
        std::vector<Drawn> drawn;
        for (const Op &op : e.Pages()[size_t(p - 1)].ops) {
            if (op.kind != Op::Text || op.text.trimmed().isEmpty()) continue;
            measure.setFont(e.Fonts()[size_t(op.font)]);
            const double w = measure.TextWidth(op.text);
            const double h = measure.TextHeight(QStringLiteral("X"));
            const int align = op.align % 3;
            const double left = align == 0 ? op.rect.left() : align == 1 ? op.rect.center().x() - w / 2 : op.rect.right() - w;
            drawn.push_back({QRectF(left, op.rect.top(), w, h), &op});
        }
        std::sort(drawn.begin(), drawn.end(), [](const Drawn &a, const Drawn &b) { return a.box.top() < b.box.top(); });
        for (size_t i = 0; i < drawn.size(); ++i)
            for (size_t j = i + 1; j < drawn.size() && drawn[j].box.top() < drawn[i].box.bottom() - 1; ++j) {
                const QRectF both = drawn[i].box.adjusted(0.5, 0.5, -0.5, -0.5) & drawn[j].box.adjusted(0.5, 0.5, -0.5, -0.5);
                if (both.width() > 0 && both.height() > 0)
                    return QStringLiteral("page %1: \"%2\" over \"%3\"").arg(p).arg(drawn[i].op->text, drawn[j].op->text);
            }
    }
    return QString();
}

// The first two words of a PDF that pdftotext finds over each other (their boxes, a tenth smaller
// each way, meet); empty when none do.
inline QString pdfWordsOverlapping(const std::vector<PdfPage> &pages)
{
    for (size_t p = 0; p < pages.size(); ++p) {
        std::vector<QRectF> boxes;
        std::vector<QString> texts;
        std::vector<size_t> order;
        for (const PdfWord &w : pages[p].words) {
            const double dx = w.box.width() / 10, dy = w.box.height() / 10;
            boxes.push_back(w.box.adjusted(dx, dy, -dx, -dy));
            texts.push_back(w.text);
            order.push_back(order.size());
        }
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return boxes[a].top() < boxes[b].top(); });
        for (size_t i = 0; i < order.size(); ++i)
            for (size_t j = i + 1; j < order.size() && boxes[order[j]].top() < boxes[order[i]].bottom(); ++j) {
                const QRectF both = boxes[order[i]] & boxes[order[j]];
                if (both.width() > 0 && both.height() > 0)
                    return QStringLiteral("page %1: \"%2\" over \"%3\"").arg(p + 1).arg(texts[order[i]], texts[order[j]]);
            }
    }
    return QString();
}

} // namespace printtest
