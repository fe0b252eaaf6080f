// A grid's columns on paper: which texts are read as one, what each column needs at the least,
// the one size the body prints at, the bands of columns where they cannot stand side by side,
// and how the room over the columns' floors is shared.
//
// One rule chooses the size, the bands and the widths:
//
//   Of every way to print the grid (a body size from 7 pt up to the grid's own, in steps fine
//   enough that the next step changes the print; the columns dealt into bands in their order
//   with the naming columns leading each band after the first; the room over the floors shared
//   where it spares most lines), take those within a tenth of the fewest sheets any way takes;
//   of those, the fewest bands; then the largest size; then the fewest sheets.
//
// - Ways: every size in whole twips from 7 points up to the grid's own (the engine sets sizes in
//   whole twips, and a twip more moves every line), each column at least its floor there (its
//   widest word, text read as one or caption word), words whole, every cell with its padding.
//   A word wider than any column can be beside the naming columns breaks between its letters,
//   its column as wide as the page lets it be (ColumnNeeds::cappedFloors).
//   At a size the columns stand side by side in one band, or the columns that name a row stand
//   at their floors and the others are dealt, in order, into bands led by them (the first band
//   keeps the grid's order, the naming columns in their places); within a band the room over
//   the floors goes step by step where it spares the most lines for each twip.
// - Counting: each way in sheets as it prints: a row as tall as its tallest cell across all the
//   bands (every band's pages hold the same rows at the same heights), the captions on each page,
//   each band of rows on as many pages as every band. The table starts where the page's heading
//   leaves room, so the first page of each band holds that much less (the first page of a
//   further band leaves the heading's room blank), and every page's rows end above the line of
//   its number. The lines of every text at every width
//   come from its words' widths (WrapModel), a word broken where the drawing breaks it, each
//   distinct text once, nothing laid out for it.
//   Of the splits of the columns into a number of bands only those no other beats in every
//   column and caption (wider or as wide everywhere) can take the fewest sheets: those are
//   counted, exactly.
// - Choosing: the sentence above, with its one number (WithinFewest).
//
// No letter is lost and no print refused for a word. A paper that cannot hold the naming columns
// beside a column's figure or text read as one at 7 points is refused, saying what they need and
// what it holds (narrowPaper).

#include "platform/print/QePrintEngine.h"
#include "platform/print/QePrintEngine_p.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace {

constexpr double Eps = 0.01;

double total(const std::vector<double> &v)
{
    double s = 0;
    for (size_t i = 1; i < v.size(); ++i) s += v[i];
    return s;
}

// Widths follow the size but for the rounding of each character's advance: at a smaller size
// the widest text of a column is one of those within this share of its widest at the full size
// (far more than the rounding moves it). It decides what is measured, never what is chosen: the
// floors at the size chosen are measured again on every text.
constexpr double NearlyWidest = 0.95;

// The pages rows `heights` high take below captions `head` high, the first page holding `first`
// and every further one `page` (a row goes whole to the next page where it does not fit, and a
// row taller than a page goes on over pages).
int pagesFor(const std::vector<double> &heights, double head, double first, double page)
{
    const double full = std::max(page - head, 1.0);
    double cap = first - head;
    int pages = 1;
    double y = 0;
    for (const double h : heights) {
        if (y > 0 && y + h > cap + Eps) {
            ++pages;
            y = 0;
            cap = full;
        }
        if (y == 0 && h > cap + Eps && cap < full - Eps) {
            ++pages;
            cap = full;
        }
        y += h;
        while (y > cap + Eps) {
            ++pages;
            y -= cap;
            cap = full;
        }
    }
    return pages;
}

} // namespace
std::vector<double> QePrintEngine::Impl::ColumnNeeds::floors() const
{
    std::vector<double> words(lines.size(), 0);
    for (size_t c = 1; c < words.size(); ++c) words[c] = std::max(this->words[c], captions[c]);
    return cappedFloors(ones, words);
}

std::vector<double> QePrintEngine::Impl::ColumnNeeds::cappedFloors(const std::vector<double> &ones,
                                                                   const std::vector<double> &words) const
{
    const size_t n = ones.size();
    std::vector<double> out(n, 0);
    // Every word whole up to `most`, every text read as one whole.
    auto at = [&](double most) {
        for (size_t c = 1; c < n; ++c) out[c] = std::max(ones[c], std::min(words[c], most));
    };
    // Whether the leading columns stand beside each other column.
    auto stand = [&] {
        double lead = 0, other = 0;
        for (size_t c = 1; c < n; ++c) {
            if (leads[c]) lead += out[c];
            else other = std::max(other, out[c]);
        }
        return lead + other <= room + Eps;
    };
    if (std::none_of(leads.begin(), leads.end(), [](char on) { return on; })) {
        at(room);
        return out;
    }
    double most = *std::max_element(words.begin(), words.end());
    at(most);
    if (stand()) return out;
    // The words of every column as wide as one level, the widest at which the columns stand; the
    // least where even that does not (the paper is refused then): a column whose words break
    // between their letters keeps room for two letters of the readable size.
    double low = GridPads + 2 * ReadableFigureSize * 20;
    for (int i = 0; i < 48 && most - low > Eps; ++i) {
        const double mid = (low + most) / 2;
        at(mid);
        (stand() ? low : most) = mid;
    }
    at(low);
    return out;
}

std::vector<char> QePrintEngine::Impl::leadingColumns(const Table &t, const std::vector<Anchor> &anchors)
{
    std::vector<char> leads(size_t(t.cols) + 1, 0);
    const bool spans = std::any_of(anchors.begin(), anchors.end(), [](const Anchor &a) { return a.cs != 1; });
    if (spans || t.cols < 2) return leads;
    for (size_t c = 1; c < leads.size(); ++c) leads[c] = c < t.namesRow.size() && t.namesRow[c];
    if (std::none_of(leads.begin(), leads.end(), [](char on) { return on; })) leads[1] = 1;
    return leads;
}

std::vector<char> QePrintEngine::Impl::markWhole(const Table &t, std::vector<Anchor> &anchors) const
{
    const size_t n = size_t(t.cols) + 1;
    std::vector<char> whole(n, 0);
    for (size_t c = 1; c < n; ++c) whole[c] = t.colKind[c] == Table::ColKind::Whole;
    for (Anchor &a : anchors) a.whole = a.r > t.headerRows && a.cs == 1 && whole[size_t(a.c)];
    return whole;
}

QePrintEngine::Impl::ColumnNeeds QePrintEngine::Impl::columnNeeds(const Table &t, const std::vector<Anchor> &anchors,
                                                                  const std::vector<QString> &texts, double room)
{
    const size_t n = size_t(t.cols) + 1;
    ColumnNeeds need{std::vector<double>(n, 0), std::vector<double>(n, 0), std::vector<double>(n, 0),
                     std::vector<double>(n, 0), {}, leadingColumns(t, anchors), room};
    // What a column's texts read as one need so far, or its words.
    auto most = [&](size_t c, bool one) { return one ? need.ones[c] : std::max(need.words[c], need.captions[c]); };
    // The texts within a hair of that, one of each kind, font and width.
    auto sample = [&](const Anchor &a, QStringView text, double wide, bool one) {
        if (wide + GridPads < most(size_t(a.c), one) * NearlyWidest) return;
        for (const ColumnNeeds::Sample &s : need.samples)
            if (s.col == size_t(a.c) && s.font == a.font && s.wide == wide && s.one == one) return;
        need.samples.push_back({size_t(a.c), a.font, text, wide, one});
    };
    // A word wider than the whole room even at the readable size cannot be whole anywhere: it
    // asks for nothing and breaks between its letters where it stands. A text read as one and a
    // figure always ask for their width: a paper that cannot give it them at the readable size
    // is refused.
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
        if (a.whole) {
            sample(a, texts[i], a.widest, true);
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
            if (wide + GridPads <= into || (!(p.figure && !caption) && wide + GridPads > limit(a.font))) return;
            into = wide + GridPads;
            sample(a, p.text, wide, p.figure && !caption);
        });
    }
    // Only those within a hair of what their kind needs in the end.
    std::erase_if(need.samples,
                  [&](const ColumnNeeds::Sample &s) { return s.wide + GridPads < most(s.col, s.one) * NearlyWidest; });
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

std::vector<double> QePrintEngine::Impl::floorsAt(const ColumnNeeds &need, int twips)
{
    std::vector<double> ones(need.lines.size(), 0), words(need.lines.size(), 0);
    for (const ColumnNeeds::Sample &s : need.samples) {
        const int font = atMost(s.font, twips);
        double &into = (s.one ? ones : words)[s.col];
        forEachParagraph(s.text, [&](QStringView para) { into = std::max(into, advance(font, para) + GridPads); });
    }
    return need.cappedFloors(ones, words);
}

// ---- ways: the columns at one size, dealt into bands, the room shared ------------------------

struct QePrintEngine::Impl::Dealer {
    const WrapModel &model;
    // Per table column (index 0 unused), at the size: its floor, its widest line and its width
    // in the grid (all padding included).
    std::vector<double> floors, lines, grid;
    // The size over the size the model was made at, the printable room, the size in twips and
    // its line's height.
    double f = 1;
    PageRoom room;
    int twips = 0;
    double lh = 0;
    // The columns that name a row, and the others, in the grid's order.
    std::vector<int> names, others;
    // Per column of the model: the lines of each of its texts at its floor (empty until asked).
    mutable std::vector<std::vector<quint16>> atFloor;

    // Columns set: their widths (per table column) and the step each column of the model is at.
    struct Set {
        std::vector<double> w;
        std::vector<int> step;
    };
    using Way = GridWay;
    // A band of the others at the size: whether its floors stand beside the naming columns, its
    // columns' widths and steps, and its captions' lines per header row.
    struct Band {
        bool fits = false;
        Set set;
        std::vector<quint16> captions;
    };

    Set blank() const { return {std::vector<double>(floors.size(), 0), std::vector<int>(model.cols.size(), 0)}; }
    double oneLine(int c) const { return std::max(lines[size_t(c)], floors[size_t(c)]); }
    double lead() const
    {
        double sum = 0;
        for (const int c : names) sum += floors[size_t(c)];
        return sum;
    }
    // The width a column of the model takes at step k: its floor at step 0, and at a further
    // step that step's width where it is more than the floor.
    double stepWidth(size_t i, size_t k) const
    {
        const size_t c = model.cols[i].col;
        return k == 0 ? floors[c] : std::max(floors[c], GridPads + model.cols[i].steps[k] * f);
    }
    // The lines each text of a column of the model takes at step k (at its floor where the step
    // is not wider).
    const std::vector<quint16> &linesAt(size_t i, size_t k) const
    {
        const WrapModel::Column &col = model.cols[i];
        if (k > 0 && GridPads + col.steps[k] * f > floors[col.col]) return col.lines[k];
        const double width = (floors[col.col] - GridPads) / f;
        if (std::abs(width - col.steps[0]) <= 1e-9) return col.lines[0];
        std::vector<quint16> &at = atFloor[i];
        if (at.empty()) {
            // Between the first two steps a text takes as many lines as at both where they agree.
            const bool between = col.steps.size() > 1 && width >= col.steps[0] && width <= col.steps[1];
            at.resize(col.texts.size());
            for (size_t x = 0; x < at.size(); ++x)
                at[x] = between && col.lines[0][x] == col.lines[1][x] ? col.lines[0][x]
                                                                     : quint16(model.linesOf(col.texts[x], width));
        }
        return at;
    }

    // The fewest bands the floors stand in (1: all side by side; else each led by the naming
    // columns); 0 where a column cannot stand beside them (`wide`: the first such, or 0 where
    // there is no other column).
    int fewest(int *wide = nullptr) const
    {
        if (wide) *wide = 0;
        if (total(floors) <= room.width + Eps) return 1;
        if (others.empty()) return 0;
        const double space = room.width - lead();
        int count = 1;
        double used = 0;
        for (const int c : others) {
            if (floors[size_t(c)] > space + Eps) {
                if (wide) *wide = c;
                return 0;
            }
            if (used > 0 && used + floors[size_t(c)] > space + Eps) {
                ++count;
                used = 0;
            }
            used += floors[size_t(c)];
        }
        return std::max(count, 2);
    }

    void share(const std::vector<int> &cols, double space, Set &set) const;
    void spareLines(const std::vector<size_t> &words, double spare, std::vector<int> &at) const;
    void rowLines(const Set &set, const std::vector<char> *only, bool base, std::vector<quint16> &out) const;
    std::vector<quint16> captionLines(const Set &set, const std::vector<int> &cols) const;
    int sheets(const std::vector<quint16> &rows, int bands) const;
    std::vector<std::vector<Band>> bandsOfOthers() const;
    int fewestPages(double space) const;
    void ways(std::vector<Way> &out, int &fewest) const;
    void oneBand(std::vector<Way> &out) const;
    Set leadSet() const;
    void dealt(const std::vector<std::vector<Band>> &bands, std::vector<Way> &out, int &fewest) const;
    Set setOf(const std::vector<std::vector<Band>> &bands, const std::vector<int> &starts, const std::vector<int> &step) const;
    GridWays::AtSize kept() const;
    static const Way *choose(const std::vector<Way> &ways);
    void apply(const Way &way, std::vector<double> &w, Measured &out) const;
};

// A way to print the grid: its size, bands (the first of the others in each), sheets, widths.
struct QePrintEngine::Impl::GridWay {
    int twips = 0;
    int bands = 0;
    int sheets = 0;
    Dealer::Set set;
    std::vector<int> starts;
    bool exact = false;     // counted on the texts measured at its size
};

// Shares `space` among `cols` (each at least its floor): as wide as the grid has them, or as
// their widest lines, where the space holds that; else the space over the floors step by step to
// the column of words whose texts it spares the most lines for each twip it takes (spareLines),
// what is left to the columns it spares no line in, towards their widest lines. Writes their
// widths and steps into `set`.
void QePrintEngine::Impl::Dealer::share(const std::vector<int> &cols, double space, Set &set) const
{
    double least = 0, one = 0, asGrid = 0;
    std::vector<size_t> words;
    for (const int c : cols) {
        least += floors[size_t(c)];
        one += oneLine(c);
        asGrid += std::max(grid[size_t(c)], oneLine(c));
        if (model.colAt[size_t(c)] >= 0) words.push_back(size_t(model.colAt[size_t(c)]));
    }
    std::vector<int> at(model.cols.size(), 0);
    for (const size_t i : words) at[i] = int(model.cols[i].steps.size()) - 1;
    std::vector<double> most, low;
    if (asGrid <= space + Eps || one <= space + Eps) {
        for (const int c : cols) {
            low.push_back(oneLine(c));
            most.push_back(std::max(grid[size_t(c)], oneLine(c)));
        }
    } else if (least >= space - Eps) {
        // Only a column alone on its band is wider than the space: its widest texts are cut.
        for (const size_t i : words) at[i] = 0;
        for (const int c : cols) low.push_back(std::min(floors[size_t(c)], std::max(space, 0.0)));
        most = low;
    } else {
        for (const size_t i : words) at[i] = 0;
        spareLines(words, space - least, at);
        for (const int c : cols) {
            const int i = model.colAt[size_t(c)];
            const bool settled = i < 0 || (at[size_t(i)] + 1 == int(model.cols[size_t(i)].steps.size())
                                           && model.cols[size_t(i)].oneLine);
            low.push_back(i < 0 ? floors[size_t(c)] : stepWidth(size_t(i), size_t(at[size_t(i)])));
            // A column of words between two steps keeps its step's width: more would spare it
            // lines the count does not see.
            most.push_back(settled ? std::max(low.back(), oneLine(c)) : low.back());
        }
    }
    const std::vector<double> widths = FitColumns(most, space, low);
    for (size_t j = 0; j < cols.size(); ++j) set.w[size_t(cols[j])] = std::max(widths[j], low[j]);
    for (const size_t i : words) set.step[i] = at[i];
}

// Steps the columns of words `words` (their steps `at`) on, each time to the step that spares
// the most lines for each twip of `spare` it takes.
void QePrintEngine::Impl::Dealer::spareLines(const std::vector<size_t> &words, double spare, std::vector<int> &at) const
{
    for (;;) {
        size_t bestCol = 0, bestAt = 0;
        double bestGain = 0;
        for (const size_t i : words) {
            const WrapModel::Column &col = model.cols[i];
            const double from = stepWidth(i, size_t(at[i]));
            for (size_t k = size_t(at[i]) + 1; k < col.steps.size(); ++k) {
                const double cost = stepWidth(i, k) - from;
                if (cost <= Eps) continue;
                if (cost > spare + Eps) break;
                const double gain = (col.total[size_t(at[i])] - col.total[k]) / cost;
                if (gain > bestGain + 1e-9) {
                    bestGain = gain;
                    bestCol = i;
                    bestAt = k;
                }
            }
        }
        if (bestGain <= 0) return;
        spare -= stepWidth(bestCol, bestAt) - stepWidth(bestCol, size_t(at[bestCol]));
        at[bestCol] = int(bestAt);
    }
}

// ---- counting: the sheets a way takes ----------------------------------------------------------

// The lines every row takes as `set` prints it, the header rows first (captions wrapped at their
// columns' widths), each row as many as its cell of most lines; only the columns `only` marks
// where it is given, and the cells of no column of words (base) where asked.
void QePrintEngine::Impl::Dealer::rowLines(const Set &set, const std::vector<char> *only, bool base,
                                           std::vector<quint16> &out) const
{
    const size_t head = model.captions.size();
    out.assign(head + model.base.size(), 1);
    const auto in = [&](size_t c) { return !only || (*only)[c]; };
    for (size_t h = 0; h < head; ++h)
        for (size_t c = 1; c < model.captions[h].size(); ++c)
            if (model.captions[h][c] >= 0 && in(c))
                out[h] = std::max(out[h], quint16(model.linesOf(model.captions[h][c], (set.w[c] - GridPads) / f)));
    for (size_t i = 0; i < model.cols.size(); ++i) {
        if (!in(model.cols[i].col)) continue;
        const std::vector<quint16> &lines = linesAt(i, size_t(set.step[i]));
        const std::vector<int> &rowText = model.cols[i].rowText;
        for (size_t r = 0; r < rowText.size(); ++r)
            if (rowText[r] >= 0) out[head + r] = std::max(out[head + r], lines[size_t(rowText[r])]);
    }
    if (base)
        for (size_t r = 0; r < model.base.size(); ++r) out[head + r] = std::max(out[head + r], model.base[r]);
}

// The lines of each header row's captions of `cols` at the widths of `set`.
std::vector<quint16> QePrintEngine::Impl::Dealer::captionLines(const Set &set, const std::vector<int> &cols) const
{
    std::vector<quint16> out(model.captions.size(), 1);
    for (size_t h = 0; h < out.size(); ++h)
        for (const int c : cols)
            if (model.captions[h][size_t(c)] >= 0)
                out[h] = std::max(out[h], quint16(model.linesOf(model.captions[h][size_t(c)], (set.w[size_t(c)] - GridPads) / f)));
    return out;
}

// The sheets rows of `rows` lines each (header rows first) take in `bands` bands of columns:
// every band of rows on as many pages in each band, below the captions on each page; the first
// page of each band holding the room the page's heading leaves (the table starts below it).
int QePrintEngine::Impl::Dealer::sheets(const std::vector<quint16> &rows, int bands) const
{
    const size_t head = model.captions.size();
    double top = 0;
    for (size_t h = 0; h < head; ++h) top += rows[h] * lh + 2 * PadY;
    std::vector<double> heights(rows.size() - head);
    for (size_t r = 0; r < heights.size(); ++r) heights[r] = rows[head + r] * lh + 2 * PadY;
    return bands * pagesFor(heights, top, room.first, room.page);
}

// The pages a band of rows takes at the least where no column is wider than `space`: every column
// of words at the widest step `space` gives it, the naming columns at their floors, the captions
// on one line.
int QePrintEngine::Impl::Dealer::fewestPages(double space) const
{
    Set set = leadSet();
    for (size_t i = 0; i < model.cols.size(); ++i) {
        int k = 0;
        while (size_t(k) + 1 < model.cols[i].steps.size() && stepWidth(i, size_t(k) + 1) <= space + Eps) ++k;
        set.step[i] = k;
    }
    std::vector<quint16> rows;
    rowLines(set, nullptr, true, rows);
    std::fill(rows.begin(), rows.begin() + qsizetype(model.captions.size()), quint16(1));
    double top = 0;
    for (size_t h = 0; h < model.captions.size(); ++h) top += lh + 2 * PadY;
    std::vector<double> heights(rows.size() - model.captions.size());
    for (size_t r = 0; r < heights.size(); ++r) heights[r] = rows[model.captions.size() + r] * lh + 2 * PadY;
    return pagesFor(heights, top, room.page, room.page);
}

// Every way at this size worth counting into `out`: side by side, and dealt into bands. A number
// of bands whose least pages (fewestPages) take more sheets than a tenth over the fewest found so
// far (`fewest`) takes none within it, nor does any greater number.
void QePrintEngine::Impl::Dealer::ways(std::vector<Way> &out, int &fewest) const
{
    if (total(floors) <= room.width + Eps) {
        oneBand(out);
        fewest = std::min(fewest, out.back().sheets);
    }
    if (others.empty() || lead() + Eps >= room.width) return;
    dealt(bandsOfOthers(), out, fewest);
}

void QePrintEngine::Impl::Dealer::oneBand(std::vector<Way> &out) const
{
    Way way{twips, 1, 0, blank(), {0}};
    std::vector<int> all;
    for (size_t c = 1; c < floors.size(); ++c) all.push_back(int(c));
    share(all, room.width, way.set);
    std::vector<quint16> rows;
    rowLines(way.set, nullptr, true, rows);
    way.sheets = sheets(rows, 1);
    out.push_back(std::move(way));
}

// Per first and last of the others, the band they make beside the naming columns.
std::vector<std::vector<QePrintEngine::Impl::Dealer::Band>> QePrintEngine::Impl::Dealer::bandsOfOthers() const
{
    const size_t m = others.size();
    const double space = room.width - lead();
    std::vector<std::vector<Band>> bands(m, std::vector<Band>(m));
    for (size_t i = 0; i < m; ++i) {
        double least = 0;
        for (size_t j = i; j < m; ++j) {
            least += floors[size_t(others[j])];
            if (least > space + Eps) break;
            Band &b = bands[i][j];
            b.fits = true;
            b.set = blank();
            const std::vector<int> own(others.begin() + qsizetype(i), others.begin() + qsizetype(j) + 1);
            share(own, space, b.set);
            b.captions = captionLines(b.set, own);
        }
    }
    return bands;
}

// The naming columns at their floors, as they lead every band.
QePrintEngine::Impl::Dealer::Set QePrintEngine::Impl::Dealer::leadSet() const
{
    Set set = blank();
    for (const int c : names) set.w[size_t(c)] = floors[size_t(c)];
    return set;
}

// The ways of two bands and more: the others split, in order, into bands beside the naming
// columns. A split that another beats in every column of words (as wide or wider) and in every
// header row (as few caption lines or fewer) takes at least as many sheets, so for each number of
// bands only the splits none beats are carried on (parts[k][j]: of the first j others into k
// bands), and each of those is counted; the one of fewest sheets is the way of so many bands.
void QePrintEngine::Impl::Dealer::dealt(const std::vector<std::vector<Band>> &bands, std::vector<Way> &out,
                                        int &fewest) const
{
    struct Part {
        std::vector<int> step;
        std::vector<quint16> captions;
        std::vector<int> starts;
    };
    const auto beats = [](const Part &a, const Part &b) {
        for (size_t i = 0; i < a.step.size(); ++i)
            if (a.step[i] < b.step[i]) return false;
        for (size_t h = 0; h < a.captions.size(); ++h)
            if (a.captions[h] > b.captions[h]) return false;
        return true;
    };
    const size_t m = others.size();
    std::vector<std::vector<std::vector<Part>>> parts(m + 1, std::vector<std::vector<Part>>(m + 1));
    parts[0][0].push_back({std::vector<int>(model.cols.size(), 0), captionLines(leadSet(), names), {}});
    for (size_t k = 1; k <= m; ++k)
        for (size_t i = k - 1; i < m; ++i)
            for (const Part &p : parts[k - 1][i])
                for (size_t j = i; j < m && bands[i][j].fits; ++j) {
                    Part next = p;
                    for (size_t x = 0; x < next.step.size(); ++x)
                        next.step[x] = std::max(next.step[x], bands[i][j].set.step[x]);
                    for (size_t h = 0; h < next.captions.size(); ++h)
                        next.captions[h] = std::max(next.captions[h], bands[i][j].captions[h]);
                    next.starts.push_back(int(i));
                    std::vector<Part> &into = parts[k][j + 1];
                    if (std::any_of(into.begin(), into.end(), [&](const Part &e) { return beats(e, next); })) continue;
                    std::erase_if(into, [&](const Part &e) { return beats(next, e); });
                    into.push_back(std::move(next));
                }
    const int least = fewestPages(room.width - lead());
    std::vector<quint16> rows;
    for (size_t k = 2; k <= m; ++k) {
        if (parts[k][m].empty()) continue;
        if (double(k) * least > fewest * (1 + WithinFewest) + 1e-9) break;
        Way best{twips, int(k), std::numeric_limits<int>::max(), {}, {}};
        for (const Part &p : parts[k][m]) {
            const Set set = setOf(bands, p.starts, p.step);
            rowLines(set, nullptr, true, rows);
            const int count = sheets(rows, int(k));
            if (count < best.sheets) best = {twips, int(k), count, set, p.starts};
        }
        fewest = std::min(fewest, best.sheets);
        out.push_back(std::move(best));
    }
}

// The columns' widths and steps of a split: the naming columns at their floors, each band's own
// as it shares its room.
QePrintEngine::Impl::Dealer::Set QePrintEngine::Impl::Dealer::setOf(const std::vector<std::vector<Band>> &bands,
                                                                   const std::vector<int> &starts,
                                                                   const std::vector<int> &step) const
{
    Set set = leadSet();
    set.step = step;
    for (size_t b = 0; b < starts.size(); ++b) {
        const size_t from = size_t(starts[b]);
        const size_t to = b + 1 < starts.size() ? size_t(starts[b + 1]) : others.size();
        for (size_t j = from; j < to; ++j) set.w[size_t(others[j])] = bands[from][to - 1].set.w[size_t(others[j])];
    }
    return set;
}

// What every way at this size takes, for a check of the choice.
QePrintEngine::GridWays::AtSize QePrintEngine::Impl::Dealer::kept() const
{
    GridWays::AtSize at;
    at.twips = twips;
    at.lineHeight = lh;
    if (total(floors) <= room.width + Eps) {
        std::vector<Way> one;
        oneBand(one);
        rowLines(one.front().set, nullptr, true, at.oneBand);
    }
    std::vector<char> only(floors.size(), 0);
    for (const int c : names) only[size_t(c)] = 1;
    rowLines(leadSet(), &only, true, at.leads);
    if (others.empty() || lead() + Eps >= room.width) return at;
    const std::vector<std::vector<Band>> bands = bandsOfOthers();
    at.band.assign(others.size(), std::vector<std::vector<quint16>>(others.size()));
    for (size_t i = 0; i < others.size(); ++i)
        for (size_t j = i; j < others.size() && bands[i][j].fits; ++j) {
            std::fill(only.begin(), only.end(), 0);
            for (size_t x = i; x <= j; ++x) only[size_t(others[x])] = 1;
            rowLines(bands[i][j].set, &only, false, at.band[i][j]);
        }
    return at;
}

// ---- choosing ----------------------------------------------------------------------------------

// Of the ways within WithinFewest of the fewest sheets any of them takes, the one of fewest
// bands, then of the largest size, then of the fewest sheets.
const QePrintEngine::Impl::GridWay *QePrintEngine::Impl::Dealer::choose(const std::vector<Way> &ways)
{
    int fewest = std::numeric_limits<int>::max();
    for (const Way &w : ways) fewest = std::min(fewest, w.sheets);
    const Way *chosen = nullptr;
    for (const Way &w : ways) {
        if (w.sheets > fewest * (1 + WithinFewest) + 1e-9) continue;
        if (!chosen || std::tuple(w.bands, -w.twips, w.sheets) < std::tuple(chosen->bands, -chosen->twips, chosen->sheets))
            chosen = &w;
    }
    return chosen;
}

// Sets the widths of the way (`w`) and, where it deals the columns into bands, the bands: the
// first in the grid's order, each further one led by the naming columns.
void QePrintEngine::Impl::Dealer::apply(const Way &way, std::vector<double> &w, Measured &out) const
{
    for (size_t c = 1; c < w.size(); ++c) w[c] = way.set.w[c];
    if (way.bands < 2) return;
    for (size_t b = 0; b < way.starts.size(); ++b) {
        const size_t to = b + 1 < way.starts.size() ? size_t(way.starts[b + 1]) : others.size();
        std::vector<int> band = names;
        band.insert(band.end(), others.begin() + way.starts[b], others.begin() + qsizetype(to));
        if (b == 0) std::sort(band.begin(), band.end());
        out.bands.push_back(std::move(band));
    }
    out.leads.assign(w.size(), 0);
    for (const int c : names) out.leads[size_t(c)] = 1;
}

QString QePrintEngine::Impl::paperText(const QePrintEngine *q) const
{
    // The paper as the user chose it: its name where it has one, and its size as oriented.
    const QPageSize size(QSizeF(paperW / 20.0, paperH / 20.0), QPageSize::Point, QString(), QPageSize::FuzzyMatch);
    const QString name = size.id() == QPageSize::Custom ? QString() : size.name() + QLatin1Char(' ');
    return QStringLiteral("%1(%2 x %3 mm)")
        .arg(name)
        .arg(qRound(q->PageWidth() / 1440.0 * 25.4))
        .arg(qRound(q->PageHeight() / 1440.0 * 25.4));
}

// The columns at the grid's own size: those that lead every band (ColumnNeeds::leads, as
// leadingColumns picks them) and the others.
QePrintEngine::Impl::Dealer QePrintEngine::Impl::gridDealer(const WrapModel &model, const ColumnNeeds &need,
                                                            const std::vector<double> &w, const PageRoom &page) const
{
    Dealer d{model, need.floors(), need.lines, w, 1.0, page, 0, 0, {}, {}, {}};
    d.atFloor.resize(model.cols.size());
    for (size_t c = 1; c < w.size(); ++c) (c < need.leads.size() && need.leads[c] ? d.names : d.others).push_back(int(c));
    return d;
}

// The columns at a size (whole twips) of the body's font `bodyFont`: exactly at the grid's own
// (`largest`), else from the texts that decide the floors and from the model.
QePrintEngine::Impl::Dealer QePrintEngine::Impl::dealerAt(const Dealer &own, const ColumnNeeds &need, int twips,
                                                          int largest, int bodyFont)
{
    Dealer d = own;
    d.twips = twips;
    d.lh = lineHeight(atMost(bodyFont, twips));
    if (twips >= largest) return d;
    d.f = double(twips) / largest;
    d.floors = floorsAt(need, twips);
    for (size_t c = 1; c < d.floors.size(); ++c)
        d.lines[c] = std::max(d.floors[c], GridPads + (need.lines[c] - GridPads) * d.f);
    return d;
}

// Every way at every size from `readable` to `largest`, in `ways` (kept for a check of the choice
// where asked).
void QePrintEngine::Impl::everyWay(const Dealer &own, const ColumnNeeds &need, int readable, int largest, int bodyFont,
                                   std::vector<GridWay> &ways)
{
    if (keepWays) {
        lastWays.names = own.names;
        lastWays.others = own.others;
        lastWays.headerRows = int(own.model.captions.size());
        lastWays.first = own.room.first;
        lastWays.page = own.room.page;
        lastWays.pad = 2 * PadY;
    }
    int fewest = std::numeric_limits<int>::max();
    for (int twips = readable; twips <= largest; ++twips) {
        const Dealer d = dealerAt(own, need, twips, largest, bodyFont);
        // No way at a size whose rows on their fewest lines there (fewestPages) take more than a
        // tenth over the fewest sheets found comes within a tenth of the fewest.
        if (d.fewest() == 0 || d.fewestPages(d.room.width) > fewest * (1 + WithinFewest) + 1e-9) continue;
        d.ways(ways, fewest);
        if (keepWays) lastWays.sizes.push_back(d.kept());
    }
}

QString QePrintEngine::Impl::narrowPaper(const QePrintEngine *q, const Table &t, const Dealer &d, int wide,
                                         int twips) const
{
    // What the columns need, rounded up, and what the paper holds, rounded down: the figures said
    // never make the columns look as if they fitted.
    auto need = [](double width) { return int(std::ceil(width / 1440.0 * 25.4 - 1e-6)); };
    const int holds = int(std::floor(d.room.width / 1440.0 * 25.4 + 1e-6));
    const QString size = QString::number(twips / 20.0);
    if (wide <= 0)
        return QStringLiteral("The paper %1 is too narrow for this list: between its side margins it holds %2 mm, and "
                              "its columns need %3 mm at %4 points. Choose a wider paper, landscape, or smaller side "
                              "margins.")
            .arg(paperText(q))
            .arg(holds)
            .arg(need(total(d.floors)))
            .arg(size);
    QString caption = t.headerRows > 0 ? t.at(1, wide).text.simplified() : QString();
    if (caption.isEmpty()) caption = QString::number(wide);
    double lead = 0;
    for (const int c : d.names) lead += d.floors[size_t(c)];
    return QStringLiteral("The paper %1 is too narrow for this list: between its side margins it holds %2 mm, and its "
                          "column \"%3\" needs %4 mm at %5 points beside the %6 mm of the columns that name its rows. "
                          "Choose a wider paper, landscape, or smaller side margins.")
        .arg(paperText(q))
        .arg(holds)
        .arg(caption)
        .arg(need(d.floors[size_t(wide)]))
        .arg(size)
        .arg(need(lead));
}

void QePrintEngine::Impl::shareWidth(const QePrintEngine *q, const Table &t, std::vector<Anchor> &anchors,
                                     const std::vector<QString> &texts, const PageRoom &page, std::vector<double> &w,
                                     Measured &out)
{
    out.bands.clear();
    out.leads.clear();
    lastWays = {};
    if (page.width <= Eps) {
        out.problem = QStringLiteral("The paper %1 is too narrow for this list: its side margins leave no room between "
                                     "them. Choose a wider paper or smaller side margins.")
                          .arg(paperText(q));
        return;
    }
    markWhole(t, anchors);
    // Every text on one line where the page holds them all so.
    std::vector<double> top = w;
    for (const Anchor &a : anchors)
        if (a.cs == 1 && a.widest > 0) top[size_t(a.c)] = std::max(top[size_t(a.c)], a.widest + GridPads);
    if (total(top) <= page.width) {
        w = top;
        return;
    }
    ColumnNeeds need = columnNeeds(t, anchors, texts, page.width);
    int largest = 0, bodyFont = -1;
    bool spans = false;
    for (const Anchor &a : anchors) {
        spans = spans || a.cs != 1;
        if (a.widest <= 0) continue;
        largest = std::max(largest, twipSize(fonts[size_t(a.font)]));
        if (bodyFont < 0 && a.r > t.headerRows) bodyFont = a.font;
    }
    if (bodyFont < 0) bodyFont = anchors.front().font;
    const int readable = std::min(largest, int(std::lround(ReadableFigureSize * 20)));
    // No column of words is weighed wider than the room there is at the readable size.
    const WrapModel model = wrapModel(t, anchors, texts, need, (page.width - GridPads) * largest / std::max(readable, 1));
    const Dealer own = gridDealer(model, need, w, page);
    if (spans) {
        // Cells spanning columns keep the columns side by side, at the size that holds their floors.
        Dealer::Set set = own.blank();
        own.share(own.others, page.width, set);
        for (size_t c = 1; c < w.size(); ++c) w[c] = set.w[c];
        return;
    }
    int wide = 0;
    const Dealer least = dealerAt(own, need, readable, largest, bodyFont);
    if (least.fewest(&wide) == 0) {
        out.problem = narrowPaper(q, t, least, wide, readable);
        return;
    }
    std::vector<GridWay> ways;
    everyWay(own, need, readable, largest, bodyFont, ways);
    // Where no way stands once its texts are measured at its size, the paper is refused rather
    // than the grid printed at widths that do not fit.
    if (!settleWay(t, anchors, texts, own, ways, largest, bodyFont, w, out))
        out.problem = narrowPaper(q, t, least, 0, readable);
}

// The rule's way, its ways counted on the texts measured at its size. The ways at every size but
// the grid's own are counted on its texts as measured there scaled to the size (its floors
// measured there): the chosen one's size is counted again on its cells' texts measured at that
// size, and the rule chooses again, till the way it takes was counted so. Prints the cells at
// that size, and sets its widths and bands. False where no way is left.
bool QePrintEngine::Impl::settleWay(const Table &t, std::vector<Anchor> &anchors, const std::vector<QString> &texts,
                                    const Dealer &own, std::vector<GridWay> &ways, int largest, int bodyFont,
                                    std::vector<double> &w, Measured &out)
{
    for (GridWay &way : ways) way.exact = way.twips == largest;
    std::vector<std::pair<int, double>> given(anchors.size());
    for (size_t i = 0; i < anchors.size(); ++i) given[i] = {anchors[i].font, anchors[i].widest};
    int capped = largest;
    const auto capAt = [&](int twips) {
        for (size_t i = 0; i < anchors.size() && capped != largest; ++i) std::tie(anchors[i].font, anchors[i].widest) = given[i];
        capSize(anchors, texts, twips);
        capped = twips;
    };
    for (;;) {
        const GridWay *chosen = Dealer::choose(ways);
        if (!chosen) return false;
        if (chosen->exact) {
            if (capped != chosen->twips) capAt(chosen->twips);
            own.apply(*chosen, w, out);
            lastWays.twips = chosen->twips;
            lastWays.bands = chosen->bands;
            lastWays.sheets = chosen->sheets;
            lastWays.fewest = std::numeric_limits<int>::max();
            for (const GridWay &way : ways) lastWays.fewest = std::min(lastWays.fewest, way.sheets);
            return true;
        }
        const int twips = chosen->twips;
        std::erase_if(ways, [&](const GridWay &way) { return way.twips == twips; });
        capAt(twips);
        waysMeasuredAt(t, anchors, texts, own, twips, bodyFont, ways);
    }
}

// The ways at a size counted on the cells' texts measured at it (the cells printed at most that
// large): their floors, widest lines and words.
void QePrintEngine::Impl::waysMeasuredAt(const Table &t, const std::vector<Anchor> &anchors,
                                         const std::vector<QString> &texts, const Dealer &own, int twips, int bodyFont,
                                         std::vector<GridWay> &ways)
{
    const ColumnNeeds need = columnNeeds(t, anchors, texts, own.room.width);
    const int readable = std::min(twips, int(std::lround(ReadableFigureSize * 20)));
    const WrapModel model = wrapModel(t, anchors, texts, need, (own.room.width - GridPads) * twips / std::max(readable, 1));
    Dealer d = gridDealer(model, need, own.grid, own.room);
    d.twips = twips;
    d.lh = lineHeight(atMost(bodyFont, twips));
    const size_t from = ways.size();
    int fewest = std::numeric_limits<int>::max();
    if (d.fewest() > 0) d.ways(ways, fewest);
    for (size_t i = from; i < ways.size(); ++i) ways[i].exact = true;
    if (!keepWays) return;
    for (GridWays::AtSize &at : lastWays.sizes)
        if (at.twips == twips) at = d.kept();
}

QePrintEngine::GridWays QePrintEngine::LastGridWays() { return Impl::lastWays; }
void QePrintEngine::KeepGridWays(bool keep) { Impl::keepWays = keep; }
