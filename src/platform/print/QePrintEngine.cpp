#include "platform/print/QePrintEngine.h"
#include "platform/print/QePrintEngine_p.h"

#include "platform/QeText.h"
#include "platform/VB.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double Eps = 0.01;

// Qt adds a text's advances up in 32-bit fixed point (1/64 pixel), so a sum past 2^25 pixels
// wraps round; measuring keeps every sum it asks of Qt to half of that.
constexpr double FixedPointReach = 33554432.0;
// No character advances further than this many times the font's size (a tab, a wide ligature
// and a dotted circle Qt adds before a stray mark included).
constexpr double WidestUnitEms = 8.0;

QRgb rgbOf(quint32 vbColor) { return vb::ToQColor(vbColor).rgba(); }

QString normalizeBreaks(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

QString rtrimBlanks(const QString &s)
{
    qsizetype e = s.size();
    while (e > 0 && s[e - 1] == QLatin1Char(' ')) --e;
    return s.left(e);
}

} // namespace

// ---- fonts and measuring ---------------------------------------------------------------------

QString QePrintEngine::ResolveFamily(const QString &name)
{
    static QHash<QString, QString> cache;
    const QString key = name.trimmed().toLower();
    auto it = cache.constFind(key);
    if (it != cache.constEnd()) return *it;
    static const QHash<QString, QString> metricTwins = {
        {QStringLiteral("calibri"), QStringLiteral("Carlito")},
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("ms sans serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("small fonts"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("courier"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("times"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("verdana"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("tahoma"), QStringLiteral("DejaVu Sans")},
    };
    const QStringList families = QFontDatabase::families();
    auto installed = [&](const QString &f) {
        for (const QString &x : families)
            if (x.compare(f, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    QString result;
    if (!key.isEmpty() && installed(name.trimmed())) {
        result = name.trimmed();
    } else if (metricTwins.contains(key) && installed(metricTwins.value(key))) {
        result = metricTwins.value(key);
    } else if (installed(QStringLiteral("Liberation Sans"))) {
        // An empty or unknown name (a size typed where a name belongs) prints in the default face.
        result = QStringLiteral("Liberation Sans");
    } else {
        result = name.trimmed().isEmpty() ? QStringLiteral("Sans Serif") : name.trimmed();
    }
    cache.insert(key, result);
    return result;
}

QFont QePrintEngine::Impl::qfontOf(const PrintFont &font)
{
    QFont f(QePrintEngine::ResolveFamily(font.name));
    // Pixel size in twips: measuring and painting both work in twips.
    f.setPixelSize(twipSize(font));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    // No shaping: ligatures such as "fi" and "ti" would come out of a PDF as missing text.
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferNoShaping));
    return f;
}

int QePrintEngine::Impl::twipSize(const PrintFont &font)
{
    return std::max(1, int(std::lround((font.size > 0 ? font.size : 10.0) * 20.0)));
}

int QePrintEngine::Impl::fontIndex(const PrintFont &wanted)
{
    for (size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i] == wanted) return int(i);
    fonts.push_back(wanted);
    return int(fonts.size() - 1);
}

const QFontMetricsF &QePrintEngine::Impl::metrics(int index) const
{
    if (metricCache.size() < fonts.size()) metricCache.resize(fonts.size());
    auto &slot = metricCache[size_t(index)];
    if (!slot) slot = std::make_unique<QFontMetricsF>(qfontOf(fonts[size_t(index)]));
    return *slot;
}

double QePrintEngine::Impl::advance(int index, const QString &text) const
{
    // A text of up to a few thousand letters is measured whole. A longer one, which Qt could
    // add up past its reach (a word of 200,000 "W" would measure below zero), is measured in
    // pieces that stay far below it, and the pieces' widths are added here. Pieces end between
    // characters as a reader sees them, so each is shaped as it stands in the text; only a
    // character longer than half a piece (a letter carrying thousands of marks) is cut inside,
    // never between the halves of a surrogate pair.
    const QFontMetricsF &fm = metrics(index);
    const qsizetype piece = std::max<qsizetype>(
        2, qsizetype(FixedPointReach / 2 / (WidestUnitEms * twipSize(fonts[size_t(index)]))));
    if (text.size() <= piece) return fm.horizontalAdvance(text);
    // Qt measures up to the first U+009C (its mark between length variants of one text).
    QStringView rest(text);
    const qsizetype variantEnd = rest.indexOf(QChar(0x9C));
    if (variantEnd >= 0) rest = rest.left(variantEnd);
    double width = 0;
    while (!rest.isEmpty()) {
        qsizetype cut = rest.size();
        if (cut > piece) {
            cut = QeText::WholeCut(rest, piece);
            if (cut < piece / 2) {
                cut = piece;
                if (rest[cut - 1].isHighSurrogate()) --cut;
            }
        }
        width += fm.horizontalAdvance(rest.left(cut).toString());
        rest = rest.mid(cut);
    }
    return width;
}

double QePrintEngine::Impl::lineHeight(int index) const
{
    // A line is as high as the face's ascent and descent, as the layouts were measured on
    // Windows. The extra gap some faces ask for between lines (Carlito, the Calibri twin, asks
    // for a fifth of its size) is left out: with it every table row was a sixth taller than the
    // documents were laid out for.
    const QFontMetricsF &fm = metrics(index);
    return fm.ascent() + fm.descent();
}

QStringList QePrintEngine::Impl::wrapText(const QString &text, int index, double width, bool wrap)
{
    if (!wrap) return normalizeBreaks(text).split(QLatin1Char('\n'));
    QStringList out;
    for (const CellLine &line : breakLines(text, index, width, Shrink::None)) out << line.text;
    return out;
}

bool QePrintEngine::Impl::isFigure(QStringView word)
{
    bool digit = false;
    for (const QChar ch : word) {
        if (ch.isDigit()) {
            digit = true;
            continue;
        }
        if (!QStringView(u",.-+()/%:").contains(ch)) return false;
    }
    return digit;
}

int QePrintEngine::Impl::fittingFont(const QString &text, int index, double width, double smallestShare)
{
    const double wide = advance(index, text);
    if (wide <= width) return index;
    if (width <= 0) return -1;
    const PrintFont base = fonts[size_t(index)];
    const int full = twipSize(base);
    const int least = std::max(1, int(std::ceil(full * smallestShare)));
    // Sizes go in whole twips, the unit the faces are measured in; widths follow the size
    // closely, so the first or second size tried fits.
    for (int px = std::min(full - 1, int(std::floor(full * width / wide))); px >= least; --px) {
        PrintFont smaller = base;
        smaller.size = px / 20.0;
        const int candidate = fontIndex(smaller);
        if (advance(candidate, text) <= width) return candidate;
    }
    return -1;
}

std::vector<QePrintEngine::Impl::CellLine> QePrintEngine::Impl::cellLines(const QString &text, int index,
                                                                           double width, bool wrap,
                                                                           Shrink shrink)
{
    if (wrap) return breakLines(text, index, width, shrink);
    std::vector<CellLine> out;
    const QStringList paras = normalizeBreaks(text).split(QLatin1Char('\n'));
    for (const QString &para : paras) {
        if (width <= 0 || advance(index, para) <= width) {
            out.push_back({para, index});
            continue;
        }
        const bool word = !para.trimmed().contains(QLatin1Char(' '));
        if (word && (shrink == Shrink::None || (shrink == Shrink::Figures && !isFigure(para.trimmed())))) {
            // A word that may not be made smaller goes on over lines, cut at the width.
            for (CellLine &line : breakLines(para, index, width, Shrink::None)) out.push_back(std::move(line));
            continue;
        }
        // One line it stays: smaller when a smaller size fits, else as it is.
        const int f = fittingFont(para, index, width, word ? 0.0 : SmallestLineShrink);
        out.push_back({para, f >= 0 ? f : index});
    }
    return out;
}

std::vector<QePrintEngine::Impl::CellLine> QePrintEngine::Impl::breakLines(const QString &text, int index,
                                                                            double width, Shrink shrink)
{
    std::vector<CellLine> out;
    auto push = [&](const QString &line, int font) { out.push_back({line, font}); };
    const QStringList paras = normalizeBreaks(text).split(QLatin1Char('\n'));
    for (const QString &para : paras) {
        if (width <= 0 || advance(index, para) <= width) {
            push(para, index);
            continue;
        }
        // Lines break at blanks. A word wider than the width gets a line of its own in a size
        // that fits where the caller allows that, else (or when no size fits at all) it is cut
        // where it reaches the edge, never inside a character as a reader sees it.
        const size_t before = out.size();
        QString line;
        qsizetype i = 0;
        const qsizetype n = para.size();
        while (i < n) {
            qsizetype j = i;
            const bool blank = para[i] == QLatin1Char(' ');
            while (j < n && (para[j] == QLatin1Char(' ')) == blank) ++j;
            QString tok = para.mid(i, j - i);
            i = j;
            if (blank) { line += tok; continue; }
            const QString cand = line + tok;
            if (advance(index, cand) <= width) { line = cand; continue; }
            const QString done = rtrimBlanks(line);
            if (!done.trimmed().isEmpty()) push(done, index);
            line.clear();
            if (advance(index, tok) <= width) {
                line = tok;
                continue;
            }
            const bool smaller = shrink == Shrink::Words || (shrink == Shrink::Figures && isFigure(tok));
            const int f = smaller ? fittingFont(tok, index, width, 0.0) : -1;
            if (f >= 0) {
                push(tok, f);
                continue;
            }
            // Each piece is the longest start of what is left that fits, cut back to a whole
            // character. Widths grow with the length, so the first length that no longer fits
            // is found by doubling and then halving: the time goes with the pieces' lengths,
            // not with the word's.
            qsizetype at = 0;
            while (tok.size() - at > 1) {
                const QStringView rest = QStringView(tok).mid(at);
                auto fits = [&](qsizetype len) { return advance(index, rest.left(len).toString()) <= width; };
                qsizetype good = 1;    // the first unit goes on the line whatever it measures
                qsizetype bad = 0;     // the shortest length found too wide
                for (qsizetype len = 2;; len = std::min(len * 2, rest.size())) {
                    if (!fits(len)) {
                        bad = len;
                        break;
                    }
                    good = len;
                    if (len == rest.size()) break;
                }
                if (bad == 0) break;   // the rest fits on a line
                while (bad - good > 1) {
                    const qsizetype mid = good + (bad - good) / 2;
                    (fits(mid) ? good : bad) = mid;
                }
                qsizetype cut = QeText::WholeCut(rest, good);
                // A single character wider than the line (or made of more units than fit)
                // still goes whole, on a line of its own.
                if (cut == 0) cut = QeText::FirstWholeLength(rest);
                push(rest.left(cut).toString(), index);
                at += cut;
            }
            line = tok.mid(at);
        }
        const QString rest = rtrimBlanks(line);
        if (!rest.isEmpty() || out.size() == before) push(rest, index);
    }
    return out;
}

// ---- the engine --------------------------------------------------------------------------------

QePrintEngine::QePrintEngine() : d(std::make_unique<Impl>()) {}
QePrintEngine::~QePrintEngine() = default;

void QePrintEngine::Impl::ensureDoc(QePrintEngine *q)
{
    if (!docOpen) q->StartDoc();
}

QePrintEngine::PageOp &QePrintEngine::Impl::addOp(PageOp::Kind kind, const QRectF &rect)
{
    Page &p = pages.back();
    p.ops.emplace_back();
    PageOp &op = p.ops.back();
    op.kind = kind;
    op.rect = rect;
    return op;
}

void QePrintEngine::Impl::addTextOp(const QRectF &rect, const QString &text, int font, QRgb color,
                                    int align, bool fields)
{
    if (text.isEmpty()) return;
    PageOp &op = addOp(PageOp::Text, rect);
    op.text = text;
    op.font = font;
    op.color = color;
    op.align = quint8(std::clamp(align, 0, 8));
    op.fields = fields;
}

void QePrintEngine::Impl::addLineOp(double x1, double y1, double x2, double y2, double width, QRgb color)
{
    PageOp &op = addOp(PageOp::Line, QRectF(QPointF(x1, y1), QPointF(x2, y2)));
    op.penWidth = width;
    op.color = color;
}

void QePrintEngine::StartDoc()
{
    if (d->table) d->table.reset();
    d->pages.clear();
    d->pictures.clear();
    d->docOpen = true;
    d->docEnded = false;
    d->tableSerial = 0;
    NewPage();
}

void QePrintEngine::NewPage()
{
    if (!d->docOpen) {
        StartDoc();
        return;
    }
    Page p;
    p.width = PageWidth();
    p.height = PageHeight();
    d->pages.push_back(std::move(p));
    d->curX = d->ml;
    d->curY = d->mt;
    if (!d->inPageEvent) {
        d->inPageEvent = true;
        const int page = int(d->pages.size());
        const auto handlers = d->handlers;     // a handler may remove itself
        for (const auto &h : handlers) h.second(*this, page);
        d->inPageEvent = false;
        d->curX = d->ml;
        d->curY = d->mt;
    }
    documentChanged();
}

void QePrintEngine::EndDoc()
{
    if (!d->docOpen) return;
    if (d->table) EndTable();
    const int total = int(d->pages.size());
    const int hf = d->fontIndex(d->hdrFont);
    const double lh = d->lineHeight(hf);
    for (int i = 0; i < total; ++i) {
        Page &pg = d->pages[size_t(i)];
        auto three = [&](const QString &text, double top) {
            if (text.isEmpty()) return;
            const QStringList parts = text.split(QLatin1Char('|'));
            const double w = pg.width - d->ml - d->mr;
            for (int k = 0; k < std::min<qsizetype>(3, parts.size()); ++k) {
                if (parts[k].isEmpty()) continue;
                PageOp op;
                op.kind = PageOp::Text;
                op.rect = QRectF(d->ml, top, w, lh);
                op.text = parts[k];
                op.font = hf;
                op.color = 0xff000000;
                op.align = quint8(k);
                op.fields = true;
                pg.ops.push_back(op);
            }
        };
        three(d->header, std::max(0.0, d->mt - 2 * lh));
        three(d->footer, std::min(pg.height - lh, pg.height - d->mb + lh));
        for (PageOp &op : pg.ops) {
            if (op.kind != PageOp::Text || !op.fields) continue;
            op.text.replace(QStringLiteral("%d"), QString::number(i + 1));
            op.text.replace(QStringLiteral("%t"), QString::number(total));
            op.fields = false;
        }
    }
    d->docOpen = false;
    d->docEnded = true;
    documentChanged();
}

void QePrintEngine::KillDoc()
{
    d->table.reset();
    d->pages.clear();
    d->pictures.clear();
    d->docOpen = false;
    d->docEnded = false;
    documentChanged();
}

bool QePrintEngine::IsDocOpen() const { return d->docOpen; }
bool QePrintEngine::IsDocEnded() const { return d->docEnded; }
int QePrintEngine::PageCount() const { return int(d->pages.size()); }
int QePrintEngine::CurrentPage() const { return int(d->pages.size()); }

// ---- page set-up -------------------------------------------------------------------------------

int QePrintEngine::Orientation() const { return d->orientation; }
void QePrintEngine::setOrientation(int orientation) { d->orientation = orientation == 0 ? orPortrait : orLandscape; }
void QePrintEngine::setPaperSize(double w, double h)
{
    if (w <= 0 || h <= 0) return;
    d->paperW = std::min(w, h);
    d->paperH = std::max(w, h);
}
void QePrintEngine::setPaperSize(QPageSize::PageSizeId id)
{
    // The size in the units the paper is defined in (A4 in millimetres, Letter in inches).
    const QSizeF s = QPageSize::definitionSize(id);
    double perUnit = 20.0;   // points
    switch (QPageSize::definitionUnits(id)) {
    case QPageSize::Millimeter: perUnit = 1440.0 / 25.4; break;
    case QPageSize::Inch: perUnit = 1440.0; break;
    case QPageSize::Cicero: perUnit = 20.0 * 12.0 * 1.066978; break;
    case QPageSize::Didot: perUnit = 20.0 * 1.066978; break;
    case QPageSize::Pica: perUnit = 240.0; break;
    default: break;
    }
    setPaperSize(std::round(s.width() * perUnit), std::round(s.height() * perUnit));
}
double QePrintEngine::PageWidth() const { return d->orientation == orPortrait ? d->paperW : d->paperH; }
double QePrintEngine::PageHeight() const { return d->orientation == orPortrait ? d->paperH : d->paperW; }
double QePrintEngine::MarginLeft() const { return d->ml; }
void QePrintEngine::setMarginLeft(double t) { d->ml = std::max(0.0, t); }
double QePrintEngine::MarginRight() const { return d->mr; }
void QePrintEngine::setMarginRight(double t) { d->mr = std::max(0.0, t); }
double QePrintEngine::MarginTop() const { return d->mt; }
void QePrintEngine::setMarginTop(double t) { d->mt = std::max(0.0, t); }
double QePrintEngine::MarginBottom() const { return d->mb; }
void QePrintEngine::setMarginBottom(double t) { d->mb = std::max(0.0, t); }
double QePrintEngine::CurrentX() const { return d->curX; }
void QePrintEngine::setCurrentX(double t) { d->curX = t; }
double QePrintEngine::CurrentY() const { return d->curY; }
void QePrintEngine::setCurrentY(double t) { d->curY = t; }
double QePrintEngine::SpaceBefore() const { return d->spaceBefore; }
void QePrintEngine::setSpaceBefore(double t) { d->spaceBefore = std::max(0.0, t); }
double QePrintEngine::SpaceAfter() const { return d->spaceAfter; }
void QePrintEngine::setSpaceAfter(double t) { d->spaceAfter = std::max(0.0, t); }

// ---- font and text style ----------------------------------------------------------------------

QePrintEngine::PrintFont QePrintEngine::Font() const { return d->font; }
void QePrintEngine::setFont(const PrintFont &font) { d->font = font; }
QString QePrintEngine::FontName() const { return d->font.name; }
void QePrintEngine::setFontName(const QString &name) { d->font.name = name; }
double QePrintEngine::FontSize() const { return d->font.size; }
void QePrintEngine::setFontSize(double points) { if (points > 0) d->font.size = points; }
bool QePrintEngine::FontBold() const { return d->font.bold; }
void QePrintEngine::setFontBold(bool on) { d->font.bold = on; }
bool QePrintEngine::FontItalic() const { return d->font.italic; }
void QePrintEngine::setFontItalic(bool on) { d->font.italic = on; }
bool QePrintEngine::FontUnderline() const { return d->font.underline; }
void QePrintEngine::setFontUnderline(bool on) { d->font.underline = on; }
quint32 QePrintEngine::TextColor() const { return d->textColor; }
void QePrintEngine::setTextColor(quint32 color) { d->textColor = color; }
int QePrintEngine::TextAlign() const { return d->textAlign; }
void QePrintEngine::setTextAlign(int code) { d->textAlign = std::clamp(code, 0, 8); }

// ---- text ----------------------------------------------------------------------------------------

double QePrintEngine::Impl::pageBottom() const
{
    return (pages.empty() ? paperH : pages.back().height) - mb;
}

void QePrintEngine::Impl::breakIfNeeded(QePrintEngine *q, double height)
{
    if (curY + height > pageBottom() + Eps && curY > mt + Eps) q->NewPage();
}

void QePrintEngine::Paragraph(const QString &text)
{
    d->ensureDoc(this);
    const int fi = d->fontIndex(d->font);
    const double lh = d->lineHeight(fi);
    const double width = std::max(0.0, PageWidth() - d->ml - d->mr);
    const QStringList lines = d->wrapText(text, fi, width, true);
    d->curY += d->spaceBefore;
    for (const QString &line : lines) {
        d->breakIfNeeded(this, lh);
        d->addTextOp(QRectF(d->ml, d->curY, width, lh), line, fi, rgbOf(d->textColor), d->textAlign % 3);
        d->curY += lh;
    }
    d->curY += d->spaceAfter;
    d->curX = d->ml;
}

void QePrintEngine::Text(const QString &text)
{
    d->ensureDoc(this);
    const int fi = d->fontIndex(d->font);
    const double lh = d->lineHeight(fi);
    const double right = PageWidth() - d->mr;
    const QStringList pieces = normalizeBreaks(text).split(QLatin1Char('\n'));
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        QString rest = pieces[k];
        while (!rest.isEmpty()) {
            const double room = right - d->curX;
            QStringList lines = d->wrapText(rest, fi, room, true);
            const QString first = lines.isEmpty() ? QString() : lines.first();
            if (first.isEmpty() && d->curX > d->ml + Eps) {
                // Nothing fits after what stands on this line: go on at the next one.
                d->curY += lh;
                d->curX = d->ml;
                continue;
            }
            d->breakIfNeeded(this, lh);
            d->addTextOp(QRectF(d->curX, d->curY, std::max(room, d->advance(fi, first)), lh),
                         first, fi, rgbOf(d->textColor), alLeftTop);
            // The line may have lost blanks where it was broken: continue after its text.
            const qsizetype at = rest.indexOf(first);
            rest = rest.mid((at < 0 ? 0 : at) + first.size());
            while (rest.startsWith(QLatin1Char(' ')) && !first.isEmpty()) rest.remove(0, 1);
            if (rest.isEmpty()) {
                d->curX += d->advance(fi, first);
            } else {
                d->curY += lh;
                d->curX = d->ml;
            }
            if (first.isEmpty()) break;
        }
        if (k + 1 < pieces.size()) {
            d->curY += lh;
            d->curX = d->ml;
        }
    }
}

void QePrintEngine::TextBox(const QString &text, double left, double top, double width, double height,
                            int align, bool pageFields)
{
    d->ensureDoc(this);
    const int fi = d->fontIndex(d->font);
    const double lh = d->lineHeight(fi);
    const QStringList lines = d->wrapText(text, fi, width, true);
    const double th = lh * double(lines.size());
    const int v = std::clamp(align, 0, 8) / 3;
    double y = top;
    if (th < height) {
        if (v == 1) y = top + (height - th) / 2;
        else if (v == 2) y = top + height - th;
    }
    for (const QString &line : lines) {
        d->addTextOp(QRectF(left, y, width, lh), line, fi, rgbOf(d->textColor), align % 3, pageFields);
        y += lh;
    }
}

double QePrintEngine::TextWidth(const QString &text) const
{
    const int fi = d->fontIndex(d->font);
    double w = 0;
    for (const QString &line : normalizeBreaks(text).split(QLatin1Char('\n')))
        w = std::max(w, d->advance(fi, line));
    return w;
}

double QePrintEngine::TextHeight(const QString &text) const
{
    const int fi = d->fontIndex(d->font);
    return d->lineHeight(fi) * double(normalizeBreaks(text).split(QLatin1Char('\n')).size());
}

QString QePrintEngine::Header() const { return d->header; }
void QePrintEngine::setHeader(const QString &text) { d->header = text; }
QString QePrintEngine::Footer() const { return d->footer; }
void QePrintEngine::setFooter(const QString &text) { d->footer = text; }
QePrintEngine::PrintFont QePrintEngine::HeaderFont() const { return d->hdrFont; }
void QePrintEngine::setHeaderFont(const PrintFont &font) { d->hdrFont = font; }

// ---- drawing -------------------------------------------------------------------------------------

bool QePrintEngine::DrawPicture(const QImage &picture, double left, double top, double width,
                                double height, bool fit)
{
    if (picture.isNull() || width <= 0 || height <= 0) return false;
    d->ensureDoc(this);
    QRectF box(left, top, width, height);
    if (fit) {
        const double sx = width / double(picture.width());
        const double sy = height / double(picture.height());
        const double s = std::min(sx, sy);
        const double w = picture.width() * s;
        const double h = picture.height() * s;
        box = QRectF(left + (width - w) / 2, top + (height - h) / 2, w, h);
    }
    d->pictures.push_back(picture);
    PageOp &op = d->addOp(PageOp::Picture, box);
    op.picture = int(d->pictures.size() - 1);
    return true;
}

void QePrintEngine::DrawLine(double x1, double y1, double x2, double y2)
{
    d->ensureDoc(this);
    d->addLineOp(x1, y1, x2, y2, d->penWidth, rgbOf(d->textColor));
}

double QePrintEngine::PenWidth() const { return d->penWidth; }
void QePrintEngine::setPenWidth(double t) { d->penWidth = std::max(0.0, t); }

// ---- events -------------------------------------------------------------------------------------

int QePrintEngine::addPageHandler(PageHandler handler)
{
    const int id = ++d->nextHandlerId;
    d->handlers.emplace_back(id, std::move(handler));
    return id;
}

void QePrintEngine::removePageHandler(int id)
{
    d->handlers.erase(std::remove_if(d->handlers.begin(), d->handlers.end(),
                                     [id](const auto &h) { return h.first == id; }),
                      d->handlers.end());
}

// ---- the recorded document ------------------------------------------------------------------

const std::vector<QePrintEngine::Page> &QePrintEngine::Pages() const { return d->pages; }
const std::vector<QePrintEngine::PrintFont> &QePrintEngine::Fonts() const { return d->fonts; }
const std::vector<QImage> &QePrintEngine::Pictures() const { return d->pictures; }

QStringList QePrintEngine::PageTexts(int page) const
{
    QStringList out;
    if (page < 1 || page > int(d->pages.size())) return out;
    for (const PageOp &op : d->pages[size_t(page - 1)].ops)
        if (op.kind == PageOp::Text) out << op.text;
    return out;
}

int QePrintEngine::FindPage(const QString &text) const
{
    for (size_t i = 0; i < d->pages.size(); ++i)
        for (const PageOp &op : d->pages[i].ops)
            if (op.kind == PageOp::Text && op.text.contains(text)) return int(i + 1);
    return 0;
}

void QePrintEngine::RenderPage(QPainter &painter, int page) const
{
    if (page < 1 || page > int(d->pages.size())) return;
    const Page &pg = d->pages[size_t(page - 1)];
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    int currentFont = -1;
    for (const PageOp &op : pg.ops) {
        switch (op.kind) {
        case PageOp::Fill:
            painter.fillRect(op.rect, QColor::fromRgba(op.color));
            break;
        case PageOp::Line: {
            QPen pen(QColor::fromRgba(op.color));
            pen.setWidthF(std::max(1.0, op.penWidth));
            pen.setCapStyle(Qt::SquareCap);
            painter.setPen(pen);
            painter.drawLine(op.rect.topLeft(), op.rect.bottomRight());
            break;
        }
        case PageOp::Box: {
            QPen pen(QColor::fromRgba(op.color));
            pen.setWidthF(std::max(1.0, op.penWidth));
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(op.rect);
            break;
        }
        case PageOp::Picture:
            if (op.picture >= 0 && op.picture < int(d->pictures.size()))
                painter.drawImage(op.rect, d->pictures[size_t(op.picture)]);
            break;
        case PageOp::Text: {
            if (op.font != currentFont && op.font >= 0 && op.font < int(d->fonts.size())) {
                painter.setFont(Impl::qfontOf(d->fonts[size_t(op.font)]));
                currentFont = op.font;
            }
            painter.setPen(QColor::fromRgba(op.color));
            Qt::Alignment a = Qt::AlignTop;
            switch (op.align % 3) {
            case 1: a |= Qt::AlignHCenter; break;
            case 2: a |= Qt::AlignRight; break;
            default: a |= Qt::AlignLeft; break;
            }
            painter.drawText(op.rect, int(a), op.text);
            break;
        }
        }
    }
    painter.restore();
}
