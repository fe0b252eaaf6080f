// A grid's columns on paper: which texts are read as one, what each column needs at the least,
// the one size the body prints at, the bands of columns where they cannot stand side by side,
// and how the room over the columns' floors is shared.
//
// The rule, as a typesetter would set a table for a reader:
// - Words whole, one size for the body, captions no smaller, every cell with its padding.
// - The size is weighed by the lines the body's texts wrap into (a row as many as its cell of
//   most lines), never by the sheets: a smaller size saves sheets by its line height alone, and
//   the reader pays for it. The grid's own size stays where its columns stand side by side and
//   its texts take at most two and a half times the lines they take at 7 points (the window's
//   own size is given up only for far fewer lines); else the largest size from 7 points up whose
//   columns stand in as few bands as at 7 points and whose texts take at most a tenth more lines
//   than there, so that names are never squeezed to their widest word for a larger size.
// - At that size the bands of columns and their widths take the fewest sheets, counted row by
//   row down the pages with the captions on each; of the arrangements within 15 % of the fewest,
//   the one of fewest bands (pages a reader need not lay side by side); and none whose band of
//   columns stands mostly empty (its texts less than half the lines its rows are high, as the
//   band of most lines makes them) where another is not. Within a band the room over the
//   floors goes step by step where it spares the most lines for each twip.
// - The columns that name a row lead every band (the first too), at their widest word, on one
//   line only where every band has room for that beside its own columns on one line.
// - No letter is lost and no print refused for a word: a word wider than any column can be beside
//   the columns that name a row breaks between its letters, its column as wide as the page lets
//   it be (ColumnNeeds::cappedFloors). A paper that cannot hold those columns beside a column's
//   figure or text read as one at 7 points is refused, saying what they need and what it holds.
// - The lines of every text at every width are counted from its words' widths (WrapModel), a
//   word broken where the drawing breaks it, each text once, without laying a candidate out.

#include "platform/print/QePrintEngine.h"
#include "platform/print/QePrintEngine_p.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double Eps = 0.01;

double total(const std::vector<double> &v)
{
    double s = 0;
    for (size_t i = 1; i < v.size(); ++i) s += v[i];
    return s;
}

// Widths follow the size closely: at a smaller size the widest text of a column is one of those
// within a hair of its widest at the full size.
constexpr double NearlyWidest = 0.95;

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

// ---- dealing the columns into bands and widths -------------------------------------------------

struct QePrintEngine::Impl::Dealer {
    const WrapModel &model;
    // Per table column (index 0 unused), at the size: its floor, its widest line and its width
    // in the grid (all padding included).
    std::vector<double> floors, lines, grid;
    // The size over the size the model was made at, and the printable width.
    double f = 1;
    double room = 0;
    // The columns that name a row, and the others, in the grid's order.
    std::vector<int> names, others;

    // Columns set: their widths (per table column) and the step each column of the model is at.
    struct Set {
        std::vector<double> w;
        std::vector<int> step;
    };
    Set blank() const { return {std::vector<double>(floors.size(), 0), std::vector<int>(model.cols.size(), 0)}; }

    double oneLine(int c) const { return std::max(lines[size_t(c)], floors[size_t(c)]); }
    // The width a column of the model takes at step k.
    double stepWidth(size_t i, size_t k) const
    {
        const size_t c = model.cols[i].col;
        return k == 0 ? floors[c] : std::max(floors[c], GridPads + model.cols[i].steps[k] * f);
    }

    // The fewest bands the floors stand in (1: all side by side; else each led by the naming
    // columns); 0 where a column cannot stand beside them (`wide`: the first such, or 0 where
    // there is no other column).
    int fewest(int *wide = nullptr) const
    {
        if (wide) *wide = 0;
        if (total(floors) <= room + Eps) return 1;
        if (others.empty()) return 0;
        double lead = 0;
        for (const int c : names) lead += floors[size_t(c)];
        int count = 1;
        double used = 0;
        for (const int c : others) {
            if (floors[size_t(c)] > room - lead + Eps) {
                if (wide) *wide = c;
                return 0;
            }
            if (used > 0 && used + floors[size_t(c)] > room - lead + Eps) {
                ++count;
                used = 0;
            }
            used += floors[size_t(c)];
        }
        return std::max(count, 2);
    }

    // Shares `space` among `cols` (each at least its floor): as wide as the grid has them, or as
    // their widest lines, where the space holds that; else the space over the floors step by step
    // to the column of words whose texts it spares the most lines for each twip it takes, and the
    // rest by a level towards their widest lines. Writes their widths and steps into `set`;
    // gives the lines the model's columns among them take (each row counted per column).
    double share(const std::vector<int> &cols, double space, Set &set) const
    {
        double least = 0, one = 0, asGrid = 0;
        std::vector<size_t> words;
        for (const int c : cols) {
            least += floors[size_t(c)];
            one += oneLine(c);
            asGrid += std::max(grid[size_t(c)], oneLine(c));
            if (model.colAt[size_t(c)] >= 0) words.push_back(size_t(model.colAt[size_t(c)]));
        }
        auto fit = [&](auto &&widest, auto &&lowest) {
            std::vector<double> most, low;
            for (const int c : cols) {
                most.push_back(widest(c));
                low.push_back(lowest(c));
            }
            const std::vector<double> out = FitColumns(most, space, low);
            for (size_t j = 0; j < cols.size(); ++j) set.w[size_t(cols[j])] = out[j];
        };
        if (asGrid <= space + Eps) {
            for (const int c : cols) set.w[size_t(c)] = std::max(grid[size_t(c)], oneLine(c));
        } else if (one <= space + Eps) {
            fit([&](int c) { return std::max(grid[size_t(c)], oneLine(c)); }, [&](int c) { return oneLine(c); });
        } else if (least >= space - Eps) {
            // Only a column alone on its band is wider than the space: its widest texts are cut.
            for (const int c : cols) set.w[size_t(c)] = std::min(floors[size_t(c)], std::max(space, 0.0));
        } else {
            std::vector<size_t> at(model.cols.size(), 0);
            double spare = space - least;
            for (;;) {
                size_t bestCol = 0, bestAt = 0;
                double bestGain = 0;
                for (const size_t i : words) {
                    const WrapModel::Column &col = model.cols[i];
                    for (size_t k = at[i] + 1; k < col.steps.size(); ++k) {
                        const double cost = stepWidth(i, k) - stepWidth(i, at[i]);
                        if (cost > spare + Eps) break;
                        const double gain = (col.total[at[i]] - col.total[k]) / std::max(cost, Eps);
                        if (gain > bestGain + 1e-9) {
                            bestGain = gain;
                            bestCol = i;
                            bestAt = k;
                        }
                    }
                }
                if (bestGain <= 0) break;
                spare -= stepWidth(bestCol, bestAt) - stepWidth(bestCol, at[bestCol]);
                at[bestCol] = bestAt;
            }
            fit([&](int c) { return oneLine(c); },
                [&](int c) {
                    const int i = model.colAt[size_t(c)];
                    return i < 0 ? floors[size_t(c)] : stepWidth(size_t(i), at[size_t(i)]);
                });
        }
        double sum = 0;
        for (const size_t i : words) {
            const WrapModel::Column &col = model.cols[i];
            const double width = set.w[col.col];
            size_t k = 0;
            while (k + 1 < col.steps.size() && stepWidth(i, k + 1) <= width + Eps) ++k;
            if (width >= oneLine(int(col.col)) - Eps && col.oneLine) k = col.steps.size() - 1;
            set.step[i] = int(k);
            sum += col.total[k];
        }
        return sum;
    }

    // Per column of the model, per text: the lines it takes at the width `set` gives its column
    // (as its step weighs it where the width is that step's).
    std::vector<std::vector<quint16>> textLines(const Set &set) const
    {
        std::vector<std::vector<quint16>> at(model.cols.size());
        for (size_t i = 0; i < model.cols.size(); ++i) {
            const WrapModel::Column &col = model.cols[i];
            const size_t k = size_t(set.step[i]);
            const double width = (set.w[col.col] - GridPads) / f;
            if ((k + 1 == col.steps.size() && col.oneLine) || std::abs(width - col.steps[k]) <= Eps) {
                at[i] = col.lines[k];
                continue;
            }
            at[i].resize(col.texts.size());
            for (size_t x = 0; x < col.texts.size(); ++x)
                at[i][x] = quint16(col.lines[k][x] == 1 ? 1 : model.linesOf(col.texts[x], width));
        }
        return at;
    }

    // The lines of every body row at the widths of `set` (per row into `rows` when given).
    double rowLines(const Set &set, std::vector<quint16> *rows = nullptr) const { return rowLines(textLines(set), rows); }
    // The same from the lines of every text (textLines).
    double rowLines(const std::vector<std::vector<quint16>> &at, std::vector<quint16> *rows) const
    {
        double sum = 0;
        if (rows) rows->assign(model.base.size(), 1);
        for (size_t r = 0; r < model.base.size(); ++r) {
            quint16 most = model.base[r];
            for (size_t i = 0; i < model.cols.size(); ++i) {
                const int text = model.cols[i].rowText[r];
                if (text >= 0) most = std::max(most, at[i][size_t(text)]);
            }
            sum += most;
            if (rows) (*rows)[r] = most;
        }
        return sum;
    }

    // Whether some band's pages stand mostly empty with the lines of every text `at`
    // (textLines): its texts take less than half the lines its rows are high (which the band of
    // its texts of most lines sets).
    bool mostlyEmpty(const std::vector<std::vector<quint16>> &at, const std::vector<std::vector<int>> &bands) const
    {
        if (bands.size() < 2) return false;
        std::vector<size_t> bandOf(model.cols.size());
        for (size_t i = 0; i < model.cols.size(); ++i)
            for (size_t b = 0; b < bands.size(); ++b)
                if (std::find(bands[b].begin(), bands[b].end(), int(model.cols[i].col)) != bands[b].end()) bandOf[i] = b;
        std::vector<double> own(bands.size(), 0);
        std::vector<quint16> here(bands.size());
        double high = 0;
        for (size_t r = 0; r < model.base.size(); ++r) {
            quint16 most = model.base[r];
            std::fill(here.begin(), here.end(), quint16(1));
            for (size_t i = 0; i < model.cols.size(); ++i) {
                const int text = model.cols[i].rowText[r];
                if (text < 0) continue;
                const quint16 lines = at[i][size_t(text)];
                most = std::max(most, lines);
                // A naming column stands in every band.
                for (size_t b = 0; b < bands.size(); ++b)
                    if (b == bandOf[i] || std::find(names.begin(), names.end(), int(model.cols[i].col)) != names.end())
                        here[b] = std::max(here[b], lines);
            }
            for (size_t b = 0; b < bands.size(); ++b) own[b] += here[b];
            high += most;
        }
        return std::any_of(own.begin(), own.end(), [&](double lines) { return lines < high / 2; });
    }

    // Deals the columns into `count` bands: all side by side for one; else the naming columns at
    // their floors leading each band, the others split where the lines their texts take in each
    // band add up to the fewest. False where they do not stand in so many.
    bool deal(int count, Set &set, std::vector<std::vector<int>> &bands) const
    {
        set = blank();
        bands.clear();
        if (count <= 1) {
            std::vector<int> all;
            for (size_t c = 1; c < floors.size(); ++c) all.push_back(int(c));
            if (total(floors) > room + Eps) return false;
            share(all, room, set);
            return true;
        }
        const int m = int(others.size());
        if (count > m) return false;
        double lead = 0;
        for (const int c : names) lead += floors[size_t(c)];
        const double space = room - lead;
        constexpr double None = std::numeric_limits<double>::max();
        if (cost.empty()) {
            // cost[i][j]: the lines of the band of others[i..j]; None where its floors do not fit.
            cost.assign(size_t(m), std::vector<double>(size_t(m), None));
            Set scratch = blank();
            for (int i = 0; i < m; ++i) {
                double least = 0;
                for (int j = i; j < m; ++j) {
                    least += floors[size_t(others[size_t(j)])];
                    if (least > space + Eps) break;
                    cost[size_t(i)][size_t(j)] =
                        share(std::vector<int>(others.begin() + i, others.begin() + j + 1), space, scratch);
                }
            }
        }
        // best[k][j]: the fewest lines dealing the first j columns into k bands; from[k][j]: where
        // its last band starts.
        std::vector<std::vector<double>> best(size_t(count) + 1, std::vector<double>(size_t(m) + 1, None));
        std::vector<std::vector<int>> from(size_t(count) + 1, std::vector<int>(size_t(m) + 1, 0));
        best[0][0] = 0;
        for (int k = 1; k <= count; ++k)
            for (int j = k; j <= m; ++j)
                for (int i = k - 1; i < j; ++i) {
                    const double before = best[size_t(k - 1)][size_t(i)];
                    const double band = cost[size_t(i)][size_t(j - 1)];
                    if (before == None || band == None) continue;
                    if (before + band < best[size_t(k)][size_t(j)] - 1e-9) {
                        best[size_t(k)][size_t(j)] = before + band;
                        from[size_t(k)][size_t(j)] = i;
                    }
                }
        if (best[size_t(count)][size_t(m)] == None) return false;
        std::vector<int> starts{m};
        for (int k = count, j = m; k > 0; j = from[size_t(k)][size_t(j)], --k)
            starts.insert(starts.begin(), from[size_t(k)][size_t(j)]);
        for (const int c : names) set.w[size_t(c)] = floors[size_t(c)];
        for (size_t k = 0; k + 1 < starts.size(); ++k) {
            std::vector<int> own(others.begin() + starts[k], others.begin() + starts[k + 1]);
            share(own, space, set);
            std::vector<int> band = names;
            band.insert(band.end(), own.begin(), own.end());
            bands.push_back(std::move(band));
        }
        // The naming columns on one line where every band holds that beside its own columns on
        // one line: no word of theirs wraps then, nor any of the others.
        double wider = 0;
        for (const int c : names) wider += oneLine(c) - floors[size_t(c)];
        bool holds = wider > Eps;
        for (const std::vector<int> &band : bands) {
            double own = 0;
            for (size_t j = names.size(); j < band.size(); ++j) own += oneLine(band[j]);
            holds = holds && own + lead + wider <= room + Eps;
        }
        if (holds) {
            for (const int c : names) set.w[size_t(c)] = oneLine(c);
            for (const std::vector<int> &band : bands)
                share(std::vector<int>(band.begin() + qsizetype(names.size()), band.end()), space - wider, set);
        }
        return true;
    }

    // Per start of a band and its end, the lines its texts take (cached for the size).
    mutable std::vector<std::vector<double>> cost;
};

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

namespace {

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

QString QePrintEngine::Impl::narrowPaper(const QePrintEngine *q, const Table &t, const Dealer &d, int wide,
                                         int twips) const
{
    // What the columns need, rounded up, and what the paper holds, rounded down: the figures said
    // never make the columns look as if they fitted.
    auto need = [](double width) { return int(std::ceil(width / 1440.0 * 25.4 - 1e-6)); };
    const int holds = int(std::floor(d.room / 1440.0 * 25.4 + 1e-6));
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
    const double room = page.width;
    const size_t n = w.size();
    if (room <= Eps) {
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
    if (total(top) <= room) {
        w = top;
        return;
    }
    ColumnNeeds need = columnNeeds(t, anchors, texts, room);
    int largest = 0, bodyFont = -1;
    for (const Anchor &a : anchors) {
        if (a.widest <= 0) continue;
        largest = std::max(largest, twipSize(fonts[size_t(a.font)]));
        if (bodyFont < 0 && a.r > t.headerRows) bodyFont = a.font;
    }
    const int readable = std::min(largest, int(std::lround(ReadableFigureSize * 20)));
    // No column of words is weighed wider than the room there is at the readable size.
    const WrapModel model = wrapModel(t, anchors, texts, need, (room - GridPads) * largest / std::max(readable, 1));
    bool spans = false;
    for (const Anchor &a : anchors) spans = spans || a.cs != 1;

    // The columns at a size: exactly at the grid's own (or after the cells are set at it), else
    // from the texts that decide the floors and from the model.
    Dealer base{model, need.floors(), need.lines, w, 1.0, room, {}, {}, {}};
    for (size_t c = 1; c < n; ++c) (need.leads[c] ? base.names : base.others).push_back(int(c));
    auto dealerAt = [&](int size) {
        Dealer d = base;
        if (size >= largest) return d;
        d.f = double(size) / largest;
        d.floors = floorsAt(need, size);
        for (size_t c = 1; c < n; ++c) d.lines[c] = std::max(d.floors[c], GridPads + (need.lines[c] - GridPads) * d.f);
        return d;
    };
    if (spans) {
        // Cells spanning columns keep the columns side by side, at the size that holds their floors.
        Dealer::Set set = base.blank();
        std::vector<int> all = base.others;
        base.share(all, room, set);
        for (size_t c = 1; c < n; ++c) w[c] = set.w[c];
        return;
    }

    // The size: the largest from the readable one up whose floors stand in as few bands as at
    // the readable size and whose texts wrap into not many more lines than there.
    int wide = 0;
    const int fewest = dealerAt(readable).fewest(&wide);
    if (fewest == 0) {
        out.problem = narrowPaper(q, t, dealerAt(readable), wide, readable);
        return;
    }
    auto holds = [&](int size) {
        const int bands = dealerAt(size).fewest();
        return bands > 0 && bands <= fewest;
    };
    auto linesAt = [&](int size) {
        const Dealer d = dealerAt(size);
        Dealer::Set set;
        std::vector<std::vector<int>> bands;
        if (!d.deal(d.fewest(), set, bands)) return std::numeric_limits<double>::max();
        return d.rowLines(set);
    };
    int size = readable;
    if (largest > readable) {
        int over = largest + 1;
        if (!holds(largest)) {
            over = largest;
            while (over - size > 1) {
                const int mid = size + (over - size) / 2;
                (holds(mid) ? size : over) = mid;
            }
        } else {
            size = largest;
        }
        if (size > readable) {
            // The grid's own size, where its floors stand side by side, stays unless it takes many
            // more lines than the readable size; a smaller one is taken only where it takes not
            // many more.
            const double least = linesAt(readable);
            const double most = least * (1 + ManyMoreLines);
            const double own = size == largest && fewest == 1 ? least * (1 + ManyMoreLinesThanOwn) : most;
            if (linesAt(size) > own + Eps) {
                int low = readable;
                over = size;
                while (over - low > 1) {
                    const int mid = low + (over - low) / 2;
                    (linesAt(mid) <= most + Eps ? low : over) = mid;
                }
                size = low;
            }
        }
    }
    // The body at that size, its floors measured there (one that weighs a hair more than it did
    // goes a size further).
    Dealer at = base;
    if (size < largest) {
        for (;; --size) {
            capSize(anchors, texts, size);
            need = columnNeeds(t, anchors, texts, room);
            at.floors = need.floors();
            at.lines = need.lines;
            at.f = double(size) / largest;
            const int bands = at.fewest(&wide);
            if ((bands > 0 && bands <= fewest) || size <= readable) break;
        }
        if (at.fewest(&wide) == 0) {
            out.problem = narrowPaper(q, t, at, wide, size);
            return;
        }
    }

    // At that size, the bands and widths that take the fewest sheets.
    const int lineFont = atMost(bodyFont >= 0 ? bodyFont : anchors.front().font, size);
    const double lh = lineHeight(lineFont);
    // The sheets an arrangement takes, its rows as high as the lines of their texts (`rows`), the
    // captions as theirs at its widths.
    auto sheets = [&](const Dealer::Set &set, const std::vector<quint16> &rows, int count) {
        std::vector<double> heights(rows.size());
        for (size_t r = 0; r < rows.size(); ++r) heights[r] = rows[r] * lh + 2 * PadY;
        double head = 0;
        for (const std::vector<int> &captions : model.captions) {
            int most = 1;
            for (size_t c = 1; c < captions.size(); ++c)
                if (captions[c] >= 0) most = std::max(most, model.linesOf(captions[c], (set.w[c] - GridPads) / at.f));
            head += most * lh + 2 * PadY;
        }
        // The table starts where it stands: its first page carries rows, never the heading alone.
        return count * double(pagesFor(heights, head, page.first, page.page));
    };
    struct Choice {
        int count;
        double sheets;
        Dealer::Set set;
        std::vector<std::vector<int>> bands;
        bool even = true;       // no band's pages stand mostly empty
    };
    std::vector<Choice> choices;
    double fewestSheets = std::numeric_limits<double>::max();
    // The fewest pages a band of rows can take: every row on the lines of its own.
    std::vector<double> least(model.base.size());
    for (size_t r = 0; r < least.size(); ++r) least[r] = model.base[r] * lh + 2 * PadY;
    const int leastPages = pagesFor(least, 0, page.first, page.page);
    for (int count = at.fewest(); count <= std::max(1, int(at.others.size())); ++count) {
        // More bands only add sheets once each takes as many as the fewest found so far.
        if (count * leastPages > fewestSheets * (1 + FewSheetsMore)) break;
        Choice c{count, 0, {}, {}};
        if (!at.deal(count, c.set, c.bands)) {
            if (count > 1) break;
            continue;
        }
        const std::vector<std::vector<quint16>> lines = at.textLines(c.set);
        std::vector<quint16> rows;
        at.rowLines(lines, &rows);
        c.sheets = sheets(c.set, rows, count);
        c.even = !at.mostlyEmpty(lines, c.bands);
        if (c.even) fewestSheets = std::min(fewestSheets, c.sheets);
        choices.push_back(std::move(c));
    }
    const Choice *chosen = nullptr;
    // Of the arrangements whose bands' pages none stand mostly empty (all where there are none),
    // the fewest bands among those within a few percent of the fewest sheets.
    const bool anyEven = std::any_of(choices.begin(), choices.end(), [](const Choice &c) { return c.even; });
    for (const Choice &c : choices)
        if (c.even || !anyEven) fewestSheets = std::min(fewestSheets, c.sheets);
    for (const Choice &c : choices)
        if ((c.even || !anyEven) && c.sheets <= fewestSheets * (1 + FewSheetsMore) + Eps) {
            chosen = &c;
            break;
        }
    if (!chosen) return;
    for (size_t c = 1; c < n; ++c) w[c] = chosen->set.w[c];
    if (chosen->count > 1) {
        out.bands = chosen->bands;
        out.leads.assign(n, 0);
        for (const int c : at.names) out.leads[size_t(c)] = 1;
    }
}
