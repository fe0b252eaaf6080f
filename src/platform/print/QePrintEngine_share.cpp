// A grid's columns on paper: which texts are read as one, what each column needs at the least,
// the one size the body prints at, the bands of columns where they cannot stand side by side,
// and how the room over the columns' floors is shared.

#include "platform/print/QePrintEngine.h"
#include "platform/print/QePrintEngine_p.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double Eps = 0.01;

// A text of one word (no blank, no line break) short enough to be read as one: a voucher number,
// a code, an account or GST number, a date.
bool readAsOneWord(QStringView text, qsizetype longest)
{
    if (text.size() > longest) return false;
    for (const QChar ch : text)
        if (ch == QLatin1Char(' ') || ch == QLatin1Char('\n') || ch == QLatin1Char('\r') || ch == QLatin1Char('\t'))
            return false;
    return true;
}

double total(const std::vector<double> &v)
{
    double s = 0;
    for (size_t i = 1; i < v.size(); ++i) s += v[i];
    return s;
}

// Widths follow the size closely: at a smaller size the widest text of a column is one of those
// within a hair of its widest at the full size.
constexpr double NearlyWidest = 0.95;

// The widths a column of words is weighed at, between its floor and its widest line, when the
// room over the floors is shared.
constexpr int WidthSteps = 16;

} // namespace

std::vector<double> QePrintEngine::Impl::ColumnNeeds::floors() const
{
    std::vector<double> out(lines.size(), 0);
    for (size_t c = 1; c < out.size(); ++c) out[c] = floor(c);
    return out;
}

std::vector<char> QePrintEngine::Impl::markWhole(const Table &t, std::vector<Anchor> &anchors,
                                                const std::vector<QString> &texts) const
{
    const size_t n = size_t(t.cols) + 1;
    std::vector<char> whole(n, 0);
    for (size_t c = 1; c < n; ++c) whole[c] = t.colKind[c] != Table::ColKind::Words;
    for (size_t i = 0; i < anchors.size(); ++i) {
        const Anchor &a = anchors[i];
        const size_t c = size_t(a.c);
        if (a.r > t.headerRows && whole[c] && t.colKind[c] == Table::ColKind::Undecided
            && (a.cs != 1 || !readAsOneWord(texts[i], LongestCode)))
            whole[c] = 0;
    }
    for (Anchor &a : anchors) a.whole = a.r > t.headerRows && a.cs == 1 && whole[size_t(a.c)];
    return whole;
}

QePrintEngine::Impl::ColumnNeeds QePrintEngine::Impl::columnNeeds(const Table &t, const std::vector<Anchor> &anchors,
                                                                  const std::vector<QString> &texts, double room)
{
    const size_t n = size_t(t.cols) + 1;
    ColumnNeeds need{std::vector<double>(n, 0), std::vector<double>(n, 0), std::vector<double>(n, 0),
                     std::vector<double>(n, 0), {}};
    // The texts within a hair of each column's floor so far, one of each font and width.
    auto sample = [&](const Anchor &a, QStringView text, double wide) {
        if (wide + GridPads < need.floor(size_t(a.c)) * NearlyWidest) return;
        for (const ColumnNeeds::Sample &s : need.samples)
            if (s.col == size_t(a.c) && s.font == a.font && s.wide == wide) return;
        need.samples.push_back({size_t(a.c), a.font, text, wide});
    };
    // A text wider than the whole room even at the readable size cannot be whole anywhere: it
    // asks for nothing and is cut where it stands.
    const double readable = ReadableFigureSize * 20;
    std::vector<double> fontLimit(fonts.size(), -1);
    auto limit = [&](int font) {
        double &l = fontLimit[size_t(font)];
        if (l < 0) l = room * std::max(1.0, twipSize(fonts[size_t(font)]) / readable);
        return l;
    };
    for (size_t i = 0; i < anchors.size(); ++i) {
        const Anchor &a = anchors[i];
        const size_t c = size_t(a.c);
        if (a.cs != 1 || a.widest <= 0) continue;
        need.lines[c] = std::max(need.lines[c], a.widest + GridPads);
        if (a.whole && a.widest + GridPads > limit(a.font)) continue;
        if (a.whole) {
            sample(a, texts[i], a.widest);
            need.ones[c] = std::max(need.ones[c], a.widest + GridPads);
            continue;
        }
        // No piece is wider than the cell's widest line: only the cells that may need more than
        // their column's floor so far are weighed word by word.
        const bool caption = a.r <= t.headerRows;
        double &words = caption ? need.captions[c] : need.words[c];
        if (a.widest + GridPads <= std::min(words, caption ? words : need.ones[c])) continue;
        forEachPiece(t, texts[i], [&](const Piece &p) {
            const double wide = advance(a.font, p.text);
            // A figure among words is read as one too.
            double &into = p.figure && !caption ? need.ones[c] : words;
            if (wide + GridPads <= into || wide + GridPads > limit(a.font)) return;
            into = wide + GridPads;
            sample(a, p.text, wide);
        });
    }
    // Only those within a hair of the column's floor in the end.
    std::erase_if(need.samples,
                  [&](const ColumnNeeds::Sample &s) { return s.wide + GridPads < need.floor(s.col) * NearlyWidest; });
    return need;
}

int QePrintEngine::Impl::atMost(int index, int twips)
{
    if (twipSize(fonts[size_t(index)]) <= twips) return index;
    PrintFont f = fonts[size_t(index)];
    f.size = twips / 20.0;
    return fontIndex(f);
}

void QePrintEngine::Impl::capSize(std::vector<Anchor> &anchors, const std::vector<QString> &texts, int twips)
{
    std::vector<int> smaller(fonts.size(), -1);
    for (size_t i = 0; i < anchors.size(); ++i) {
        Anchor &a = anchors[i];
        if (twipSize(fonts[size_t(a.font)]) <= twips) continue;
        int &to = smaller[size_t(a.font)];
        if (to < 0) to = atMost(a.font, twips);
        a.font = to;
        a.widest = 0;
        forEachParagraph(texts[i], [&](QStringView para) { a.widest = std::max(a.widest, advance(a.font, para)); });
    }
}

int QePrintEngine::Impl::largestBodySize(const ColumnNeeds &need, int largest, int readable, double room)
{
    // What the columns need at a size: the texts that decide their floors, at that size.
    auto fits = [&](int twips) {
        std::vector<double> widths(need.lines.size(), 0);
        for (const ColumnNeeds::Sample &s : need.samples) {
            const int font = atMost(s.font, twips);
            forEachParagraph(s.text, [&](QStringView para) {
                widths[s.col] = std::max(widths[s.col], advance(font, para) + GridPads);
            });
        }
        return total(widths) <= room;
    };
    // The sizes that fit come below those that do not: the largest that fits, by halving.
    if (largest <= readable || !fits(readable)) return readable;
    int fitting = readable, over = largest;
    while (over - fitting > 1) {
        const int mid = fitting + (over - fitting) / 2;
        (fits(mid) ? fitting : over) = mid;
    }
    return fitting;
}

void QePrintEngine::Impl::shareBand(const std::vector<int> &cols, const ColumnNeeds &need,
                                    const std::vector<double> &floors,
                                    const std::vector<std::vector<double>> &cellWidths, double room,
                                    std::vector<double> &w) const
{
    // As wide as the grid has them, or as their lines on paper, where the room holds that.
    const size_t n = cols.size();
    std::vector<double> asGrid(n + 1, 0), lines(n + 1, 0), least(n + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        const size_t c = size_t(cols[i]);
        least[i + 1] = floors[c];
        lines[i + 1] = std::max(need.lines[c], floors[c]);
        asGrid[i + 1] = std::max(w[c], lines[i + 1]);
    }
    std::vector<double> out(n + 1, 0);
    auto fit = [&](const std::vector<double> &widths, const std::vector<double> &low) {
        const std::vector<double> fitted =
            FitColumns(std::vector<double>(widths.begin() + 1, widths.end()), room,
                       std::vector<double>(low.begin() + 1, low.end()));
        for (size_t i = 0; i < n; ++i) out[i + 1] = fitted[i];
    };
    if (total(asGrid) <= room) {
        out = asGrid;
    } else if (total(lines) <= room) {
        fit(asGrid, lines);
    } else if (total(least) >= room - Eps) {
        // Only a column alone on its band is wider than the room: its widest texts are cut.
        out = least;
        for (size_t i = 1; i <= n; ++i) out[i] = std::min(out[i], std::max(room, 0.0));
    } else {
        // The room over the floors, step by step, to the column whose texts it spares the most
        // lines for each twip it takes (a text of one line `wide` takes about wide / width lines
        // at a width); the rest by a level towards the lines.
        struct Steps {
            std::vector<double> width;
            std::vector<double> lines;
            size_t at = 0;
        };
        std::vector<Steps> steps(n + 1);
        double spare = room - total(least);
        for (size_t i = 1; i <= n; ++i) {
            const std::vector<double> &cells = cellWidths[size_t(cols[i - 1])];
            if (cells.empty() || lines[i] <= least[i] + Eps) continue;
            Steps &s = steps[i];
            const double most = std::min(lines[i], least[i] + spare);
            for (int k = 0; k <= WidthSteps; ++k) {
                const double width = least[i] + (most - least[i]) * k / WidthSteps;
                double count = 0;
                const double inner = std::max(1.0, width - GridPads);
                for (const double wide : cells) count += wide <= inner + Eps ? 1 : std::ceil(wide / inner);
                s.width.push_back(width);
                s.lines.push_back(count);
            }
        }
        for (;;) {
            size_t bestCol = 0, bestAt = 0;
            double bestGain = 0;
            for (size_t i = 1; i <= n; ++i) {
                const Steps &s = steps[i];
                for (size_t k = s.at + 1; k < s.width.size(); ++k) {
                    const double cost = s.width[k] - s.width[s.at];
                    if (cost > spare + Eps) break;
                    const double gain = (s.lines[s.at] - s.lines[k]) / std::max(cost, Eps);
                    if (gain > bestGain + 1e-9) {
                        bestGain = gain;
                        bestCol = i;
                        bestAt = k;
                    }
                }
            }
            if (bestCol == 0) break;
            Steps &s = steps[bestCol];
            spare -= s.width[bestAt] - s.width[s.at];
            s.at = bestAt;
        }
        std::vector<double> given = least;
        for (size_t i = 1; i <= n; ++i)
            if (!steps[i].width.empty()) given[i] = steps[i].width[steps[i].at];
        fit(lines, given);
    }
    for (size_t i = 0; i < n; ++i) w[size_t(cols[i])] = out[i + 1];
}

void QePrintEngine::Impl::shareWidth(const Table &t, std::vector<Anchor> &anchors, const std::vector<QString> &texts,
                                     double room, std::vector<double> &w, std::vector<std::vector<int>> &bands)
{
    bands.clear();
    if (room <= 0) return;
    const size_t n = w.size();
    markWhole(t, anchors, texts);
    // Every text on one line where the page holds them all so.
    std::vector<double> top = w;
    for (const Anchor &a : anchors)
        if (a.cs == 1 && a.widest > 0) top[size_t(a.c)] = std::max(top[size_t(a.c)], a.widest + GridPads);
    if (total(top) <= room) {
        w = top;
        return;
    }
    // The whole body, captions too, at one size: the largest at which the floors stand side by
    // side, not below the readable size (one that weighs a hair more than it did in the search
    // goes a size further).
    ColumnNeeds need = columnNeeds(t, anchors, texts, room);
    int largest = 0;
    for (const Anchor &a : anchors)
        if (a.widest > 0) largest = std::max(largest, twipSize(fonts[size_t(a.font)]));
    const int readable = std::min(largest, int(std::lround(ReadableFigureSize * 20)));
    std::vector<double> floors = need.floors();
    if (total(floors) > room + Eps && largest > readable) {
        for (int size = largestBodySize(need, largest, readable, room);; --size) {
            capSize(anchors, texts, size);
            need = columnNeeds(t, anchors, texts, room);
            floors = need.floors();
            if (total(floors) <= room + Eps || size <= readable) break;
        }
    }
    // Per column of words, the widest lines of its body texts: what the room over the floors
    // spares lines of.
    std::vector<std::vector<double>> cellWidths(n);
    for (const Anchor &a : anchors)
        if (a.r > t.headerRows && a.cs == 1 && !a.whole && a.widest > 0) cellWidths[size_t(a.c)].push_back(a.widest);

    std::vector<int> all;
    for (size_t c = 1; c < n; ++c) all.push_back(int(c));
    bool spans = false;
    for (const Anchor &a : anchors) spans = spans || a.cs != 1;
    if (total(floors) <= room + Eps || spans || n <= 2) {
        shareBand(all, need, floors, cellWidths, room, w);
        return;
    }
    // Bands of columns, each led by the columns that name a row (no more of them than take half
    // the room, at least the first where it takes no more).
    std::vector<int> names;
    double namesW = 0;
    for (int c = 1; c <= std::min(std::max(t.nameCols, 1), t.cols - 1); ++c) {
        if (namesW + floors[size_t(c)] > room / 2) break;
        names.push_back(c);
        namesW += floors[size_t(c)];
    }
    // They print on one line where that takes no more than half the room too.
    double namesLines = 0;
    for (const int c : names) namesLines += std::max(need.lines[size_t(c)], floors[size_t(c)]);
    const bool namesOnOneLine = namesLines <= room / 2;
    if (namesOnOneLine) namesW = namesLines;
    // As few bands as hold the floors side by side, found in order; then, in as many bands, the
    // columns dealt so that the band whose lines overflow its room the most overflows the least:
    // no page's words wrap into many lines while another's stand on one.
    const int first = int(names.size()) + 1;
    const double bandRoom = room - namesW;
    int count = 1;
    double used = 0;
    for (int c = first; c <= t.cols; ++c) {
        if (used > 0 && used + floors[size_t(c)] > bandRoom + Eps) {
            ++count;
            used = 0;
        }
        used += floors[size_t(c)];
    }
    // What a band of the columns from..to asks beyond its room on one line each; -1 where its
    // floors do not fit (but a column alone, which is cut).
    auto overflow = [&](int from, int to) {
        double least = 0, lines = 0;
        for (int c = from; c <= to; ++c) {
            least += floors[size_t(c)];
            lines += std::max(need.lines[size_t(c)], floors[size_t(c)]);
        }
        if (from < to && least > bandRoom + Eps) return -1.0;
        return std::max(0.0, lines - bandRoom);
    };
    const int m = t.cols - first + 1;
    constexpr double None = std::numeric_limits<double>::max();
    // best[k][j]: the least worst overflow dealing the first j columns into k bands; from[k][j]
    // where its last band starts.
    std::vector<std::vector<double>> best(size_t(count) + 1, std::vector<double>(size_t(m) + 1, None));
    std::vector<std::vector<int>> from(size_t(count) + 1, std::vector<int>(size_t(m) + 1, 0));
    best[0][0] = 0;
    for (int k = 1; k <= count; ++k)
        for (int j = 1; j <= m; ++j)
            for (int i = k - 1; i < j; ++i) {
                if (best[size_t(k - 1)][size_t(i)] == None) continue;
                const double o = overflow(first + i, first + j - 1);
                if (o < 0) continue;
                const double worst = std::max(best[size_t(k - 1)][size_t(i)], o);
                if (worst < best[size_t(k)][size_t(j)] - Eps) {
                    best[size_t(k)][size_t(j)] = worst;
                    from[size_t(k)][size_t(j)] = i;
                }
            }
    std::vector<int> starts;
    for (int k = count, j = m; k > 0; j = from[size_t(k)][size_t(j)], --k) starts.insert(starts.begin(), from[size_t(k)][size_t(j)]);
    starts.push_back(m);
    for (size_t k = 0; k + 1 < starts.size(); ++k) {
        std::vector<int> band = names;
        for (int j = starts[k]; j < starts[k + 1]; ++j) band.push_back(first + j);
        bands.push_back(band);
    }
    if (bands.size() == 1) bands.clear();
    for (const int c : names)
        w[size_t(c)] = namesOnOneLine ? std::max(need.lines[size_t(c)], floors[size_t(c)]) : floors[size_t(c)];
    for (const std::vector<int> &cols : bands)
        shareBand(std::vector<int>(cols.begin() + qsizetype(names.size()), cols.end()), need, floors, cellWidths,
                  room - namesW, w);
}
