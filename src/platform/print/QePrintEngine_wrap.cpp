// How a grid's texts of words wrap at the widths its columns may take: the words of each text
// that may take more than one line, weighed once, and the lines each takes at the widths its
// column is weighed at, so that sizes and bands of columns are compared without laying the
// table out for each. Choosing them is QePrintEngine_share.cpp's.

#include "platform/print/QePrintEngine.h"
#include "platform/print/QePrintEngine_p.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

constexpr double Eps = 0.01;

// The widths a column of words is weighed at, between its floor and its one-line width.
constexpr int WidthSteps = 32;

} // namespace

int QePrintEngine::Impl::WrapModel::linesOf(int text, double width) const
{
    int lines = 1;
    double x = -1;      // the end of the line being filled; -1: none yet
    for (quint32 i = textStart[size_t(text)], end = textStart[size_t(text) + 1]; i < end; ++i) {
        const double wide = words[i];
        if (gaps[i] == NewLine) {
            if (x >= 0) ++lines;
            x = -1;
        }
        const double gap = std::max(0.0f, gaps[i]);
        if (x >= 0 && x + gap + wide <= width + Eps) {
            x += gap + wide;
            continue;
        }
        if (x >= 0) ++lines;
        if (wide > width + Eps && width > Eps) {
            const auto [pieces, last] = brokenWord(i, wide, width);
            lines += pieces - 1;
            x = last;
        } else {
            x = wide;
        }
    }
    return std::min(lines, 65535);
}

std::pair<int, double> QePrintEngine::Impl::WrapModel::brokenWord(quint32 word, double wide, double width) const
{
    const auto found = std::lower_bound(longs.begin(), longs.end(), word,
                                        [](const Long &l, quint32 w) { return l.word < w; });
    if (found == longs.end() || found->word != word || !engine) {
        // A word not weighed letter by letter: as many lines as it fills.
        const double pieces = std::ceil(wide / width - Eps);
        return {int(pieces), wide - (pieces - 1) * width};
    }
    const std::pair key{word, width};
    if (const auto known = broken.constFind(key); known != broken.cend()) return known.value();
    // As the cell's lines break it: the width here is the cell's less the hair the padding adds.
    const QStringView text(found->text);
    qsizetype cutAt = 0;
    const std::vector<qsizetype> cuts = engine->wordCuts(found->font, text, width + Eps);
    for (const qsizetype cut : cuts) cutAt += cut;
    const std::pair<int, double> out{int(cuts.size()) + 1, engine->advance(found->font, text.mid(cutAt))};
    broken.insert(key, out);
    return out;
}

QePrintEngine::Impl::WrapModel QePrintEngine::Impl::wrapModel(const Table &t, const std::vector<Anchor> &anchors,
                                                              const std::vector<QString> &texts,
                                                              const ColumnNeeds &need, double widest)
{
    WrapModel m;
    m.engine = this;
    const size_t n = size_t(t.cols) + 1;
    // The least each column is set to: a word wider breaks between its letters.
    const std::vector<double> floors = need.floors();
    const int header = std::clamp(t.headerRows, 0, t.rows);
    const int body = t.rows - header;
    m.base.assign(size_t(body), 1);
    m.colAt.assign(n, -1);
    m.captions.assign(size_t(header), std::vector<int>(n, -1));
    std::vector<double> blank(fonts.size(), -1);
    // A text as its words, once per column and font.
    struct Seen {
        size_t col;
        int font;
        QHash<QStringView, int> texts;
    };
    std::vector<Seen> seen;
    auto add = [&](const Anchor &a, QStringView text) {
        const double least = floors[size_t(a.c)] - GridPads;
        double &b = blank[size_t(a.font)];
        if (b < 0) b = advance(a.font, u" ");
        bool firstWord = true;
        forEachParagraph(text, [&](QStringView para) {
            bool newLine = !firstWord;
            for (qsizetype i = 0, end = para.size(); i < end;) {
                qsizetype j = i;
                while (j < end && para[j] == QLatin1Char(' ')) ++j;
                const qsizetype blanks = j - i;
                i = j;
                while (j < end && para[j] != QLatin1Char(' ')) ++j;
                if (j == i) break;
                m.gaps.push_back(newLine ? WrapModel::NewLine : firstWord ? 0.0f : float(blanks * b));
                const QStringView word = para.mid(i, j - i);
                const double wide = advance(a.font, word);
                if (wide > least + Eps) m.longs.push_back({quint32(m.words.size()), a.font, word.toString()});
                m.words.push_back(float(wide));
                firstWord = false;
                newLine = false;
                i = j;
            }
            // An empty line of the text is a line too.
            if (newLine) {
                m.gaps.push_back(WrapModel::NewLine);
                m.words.push_back(0);
            }
            firstWord = false;
        });
        m.textStart.push_back(quint32(m.words.size()));
        return int(m.textStart.size()) - 2;
    };
    for (size_t i = 0; i < anchors.size(); ++i) {
        const Anchor &a = anchors[i];
        if (a.cs != 1 || a.rs != 1 || texts[i].isEmpty()) continue;
        const size_t c = size_t(a.c);
        if (a.r <= header) {
            m.captions[size_t(a.r - 1)][c] = add(a, texts[i]);
            continue;
        }
        const size_t row = size_t(a.r - header - 1);
        int paras = 0;
        forEachParagraph(texts[i], [&](QStringView) { ++paras; });
        // A text read as one, or one whose lines never wrap at its column's floor (each of them
        // one word no wider than that), takes its own lines at any width its column is given.
        if (a.whole || a.widest + GridPads <= floors[c] + Eps) {
            m.base[row] = quint16(std::clamp(std::max(int(m.base[row]), paras), 1, 65535));
            continue;
        }
        if (m.colAt[c] < 0) {
            m.colAt[c] = int(m.cols.size());
            m.cols.emplace_back();
            m.cols.back().col = c;
            m.cols.back().rowText.assign(size_t(body), -1);
        }
        WrapModel::Column &col = m.cols[size_t(m.colAt[c])];
        auto found = std::find_if(seen.begin(), seen.end(), [&](const Seen &s) { return s.col == c && s.font == a.font; });
        if (found == seen.end()) {
            seen.push_back({c, a.font, {}});
            found = seen.end() - 1;
        }
        const QStringView key(texts[i]);
        auto known = found->texts.constFind(key);
        if (known == found->texts.constEnd()) {
            col.texts.push_back(add(a, key));
            known = found->texts.insert(key, int(col.texts.size()) - 1);
        }
        col.rowText[row] = known.value();
    }
    // Each column weighed from its floor to its widest line (or the widest it can be), in even
    // steps.
    for (WrapModel::Column &col : m.cols) {
        const double least = std::max(0.0, floors[col.col] - GridPads);
        const double one = std::max(least, need.lines[col.col] - GridPads);
        const double most = std::max(least, std::min(one, widest));
        col.oneLine = most >= one - Eps;
        for (int k = 0; k <= WidthSteps; ++k) col.steps.push_back(least + (most - least) * k / WidthSteps);
        col.lines.assign(col.steps.size(), std::vector<quint16>(col.texts.size(), 1));
        col.total.assign(col.steps.size(), 0);
        std::vector<int> rowsOf(col.texts.size(), 0);
        for (const int text : col.rowText)
            if (text >= 0) ++rowsOf[size_t(text)];
        // A text takes no more lines at a wider step: where two steps give it as many, so does
        // every step between them.
        const size_t last = col.steps.size() - 1;
        for (size_t x = 0; x < col.texts.size(); ++x) {
            auto at = [&](size_t k) { return quint16(m.linesOf(col.texts[x], col.steps[k])); };
            std::vector<std::pair<size_t, size_t>> spans{{0, last}};
            col.lines[0][x] = at(0);
            col.lines[last][x] = at(last);
            while (!spans.empty()) {
                const auto [from, to] = spans.back();
                spans.pop_back();
                if (to - from < 2) continue;
                if (col.lines[from][x] == col.lines[to][x]) {
                    for (size_t k = from + 1; k < to; ++k) col.lines[k][x] = col.lines[from][x];
                    continue;
                }
                const size_t mid = (from + to) / 2;
                col.lines[mid][x] = at(mid);
                spans.push_back({from, mid});
                spans.push_back({mid, to});
            }
            for (size_t k = 0; k <= last; ++k) col.total[k] += double(col.lines[k][x]) * rowsOf[x];
        }
    }
    return m;
}
