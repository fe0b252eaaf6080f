// The print engine's document: pages and their set-up, paragraphs and free text, drawing,
// page events, and painting a recorded page. Fonts, measuring and line breaking are in
// QePrintEngine_lines.cpp, tables in QePrintEngine_table.cpp and QePrintEngine_layout.cpp.

#include "platform/print/QePrintEngine.h"
#include "platform/print/QePrintEngine_p.h"

#include "platform/VB.h"

#include <QPainter>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>

namespace {

constexpr double Eps = 0.01;

QRgb rgbOf(quint32 vbColor) { return vb::ToQColor(vbColor).rgba(); }

} // namespace

// ---- the engine --------------------------------------------------------------------------------

QePrintEngine::QePrintEngine() : d(std::make_unique<Impl>()) {}
// The destructor is defined here rather than in the header because destroying the
// std::unique_ptr<Impl> needs Impl to be a complete type.
QePrintEngine::~QePrintEngine() = default;

// Every call that records something goes through here first, so drawing before StartDoc opens a
// document, with page 1 and its page event, instead of writing into an empty page list.
void QePrintEngine::Impl::ensureDoc(QePrintEngine *q)
{
    if (!docOpen) q->StartDoc();
}

// Appends to the last page, so pages must not be empty; ensureDoc or StartDoc guarantees that. The
// returned reference lasts only until the next op is added to that page, since emplace_back may
// reallocate the vector.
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
    // An empty text records no op at all, so PageTexts never lists empty lines.
    if (text.isEmpty()) return;
    PageOp &op = addOp(PageOp::Text, rect);
    op.text = text;
    op.font = font;
    op.color = color;
    // Codes outside 0..8 are clamped: for example, 12 becomes 8 (right-bottom) and -1 becomes 0.
    op.align = quint8(std::clamp(align, 0, 8));
    op.fields = fields;
}

void QePrintEngine::Impl::addLineOp(double x1, double y1, double x2, double y2, double width, QRgb color)
{
    // A line is kept as the rectangle spanned by its two end points, as given and not normalised.
    // RenderPage draws it from topLeft to bottomRight, so a line from (100,200) to (50,10) keeps
    // its direction.
    PageOp &op = addOp(PageOp::Line, QRectF(QPointF(x1, y1), QPointF(x2, y2)));
    op.penWidth = width;
    op.color = color;
}

bool QePrintEngine::BuildDoc(const DocBuilder &builder, const Progress &progress)
{
    // The set-up part of Impl is copied so that a stopped build can put margins, paper and fonts
    // back as they were.
    const QePrintSetUp before = *d;
    // The builder stays cleared while it runs, so a build that throws leaves no builder behind.
    // StartDoc sees building and keeps this state unchanged.
    d->builder = nullptr;
    d->building = true;
    d->progress = progress;
    // The guard clears the flag and the progress on every exit, including exceptions other than
    // Stopped, which pass through to the caller.
    const auto done = qScopeGuard([this] {
        d->building = false;
        d->progress = nullptr;
    });
    try {
        builder(*this);
    } catch (const Impl::Stopped &) {
        // Nothing of a document stopped half way stays, nor any set-up it changed.
        KillDoc();
        // Assigning through the base reference restores only the set-up members, not the pages
        // KillDoc has just cleared.
        static_cast<QePrintSetUp &>(*d) = before;
        return false;
    }
    // The builder is kept only after a complete build, so only a finished document can be laid out
    // again.
    d->builder = builder;
    return true;
}

void QePrintEngine::Impl::tableStep(int stage, qint64 row, qint64 rows) const
{
    // Progress counts across all stages as one range. With 100 rows, stage 1 and row 40 report 140
    // of TableStages*100. Without a progress callback (any document not built through BuildDoc),
    // nothing is asked and nothing is thrown.
    if (progress && !progress(stage * rows + row, TableStages * rows)) throw Stopped{};
}

void QePrintEngine::StartDoc()
{
    // A document started outside its builder is not the builder's.
    if (!d->building) d->builder = nullptr;
    // The set-up as it stands at the start of this document is kept in started.
    d->started = static_cast<const QePrintSetUp &>(*d);
    // A table still open from an earlier document is dropped without being laid out.
    if (d->table) d->table.reset();
    d->pages.clear();
    d->eventOps.clear();
    d->pageBands.clear();
    d->gridPages = false;
    d->pictures.clear();
    d->docOpen = true;
    d->docEnded = false;
    d->layoutProblem.clear();
    d->tableSerial = 0;
    // Page 1 is created here, so a started document always has at least one page and its page
    // event.
    NewPage();
}

void QePrintEngine::NewPage()
{
    // StartDoc itself calls NewPage, so returning here avoids making a second page.
    if (!d->docOpen) {
        StartDoc();
        return;
    }
    Page p;
    // Each page takes the oriented size current at its creation, so pages of one document can
    // differ in size.
    p.width = PageWidth();
    p.height = PageHeight();
    d->pages.push_back(std::move(p));
    const size_t index = d->pages.size() - 1;
    // eventOps and pageBands grow in step with pages, so they can be indexed by page.
    d->eventOps.resize(d->pages.size(), 0);
    d->pageBands.resize(d->pages.size(), {0, 0});
    d->curX = d->ml;
    d->curY = d->mt;
    // While the handlers run, inPageEvent is set. A handler that calls NewPage gets a page without
    // a nested event, which keeps the page event from recursing.
    if (!d->inPageEvent) {
        d->inPageEvent = true;
        const int page = int(d->pages.size());
        const auto handlers = d->handlers;     // a handler may remove itself
        for (const auto &h : handlers) h.second(*this, page);
        d->inPageEvent = false;
        // The cursor goes back to the margin corner after the handlers, so whatever they drew does
        // not shift where the body starts.
        d->curX = d->ml;
        d->curY = d->mt;
        // The handlers' ops come first on the page, and their count is recorded against the page
        // the event was raised for. index still points there even if a handler added further
        // pages.
        d->eventOps[index] = d->pages[index].ops.size();
    }
    documentChanged();
}

void QePrintEngine::EndDoc()
{
    if (!d->docOpen) return;
    // An open table is laid out before headers and numbers are written, so its pages are counted
    // in total.
    if (d->table) EndTable();
    const int total = int(d->pages.size());
    // Header, footer and page numbers all use the header font's line height, lh.
    const int hf = d->fontIndex(d->hdrFont);
    const double lh = d->lineHeight(hf);
    for (int i = 0; i < total; ++i) {
        Page &pg = d->pages[size_t(i)];
        // Splits "left|centre|right" and uses the part number as the alignment code (0, 1 or 2,
        // all top). Parts after the third are ignored, and empty parts leave that position blank.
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
        // The header sits two lines above the top margin, clamped at the page edge: with mt 1440
        // and lh 240, its top is 960.
        three(d->header, std::max(0.0, d->mt - 2 * lh));
        // The footer sits one line into the bottom margin, but never below the page's last line:
        // height 16838, mb 1440 and lh 240 give min(16598, 15638) = 15638.
        three(d->footer, std::min(pg.height - lh, pg.height - d->mb + lh));
        if (d->gridPages && total > 1) {
            // A grid's print of more pages than one: each says which it is, and where the columns
            // continue, which of their bands it holds, in the middle of the bottom margin (the
            // line below the footer where there is one), so that a dropped stack goes back in order.
            const auto [band, bands] = size_t(i) < d->pageBands.size() ? d->pageBands[size_t(i)] : std::pair{0, 0};
            PageOp op;
            op.kind = PageOp::Text;
            op.rect = QRectF(d->ml, d->numberTop(pg.height), std::max(0.0, pg.width - d->ml - d->mr), lh);
            op.text = QStringLiteral("Page %1 of %2").arg(i + 1).arg(total);
            if (bands > 1) op.text += QStringLiteral(" (columns, part %1 of %2)").arg(band).arg(bands);
            op.font = hf;
            op.color = 0xff000000;
            op.align = quint8(alCenterTop);
            pg.ops.push_back(op);
        }
        // Every field text is resolved here, including headers, footers and TextBox texts with
        // pageFields. Clearing fields makes the replacement happen only once.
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

// Unlike StartDoc, this leaves no page at all, so PageCount and CurrentPage become 0.
void QePrintEngine::KillDoc()
{
    d->builder = nullptr;
    d->table.reset();
    d->pages.clear();
    d->eventOps.clear();
    d->pageBands.clear();
    d->gridPages = false;
    d->pictures.clear();
    d->docOpen = false;
    d->docEnded = false;
    d->layoutProblem.clear();
    documentChanged();
}

bool QePrintEngine::IsDocOpen() const { return d->docOpen; }
bool QePrintEngine::IsDocEnded() const { return d->docEnded; }
int QePrintEngine::PageCount() const { return int(d->pages.size()); }
// Pages are only ever appended, so the current page is always the last one, and its number equals
// the count.
int QePrintEngine::CurrentPage() const { return int(d->pages.size()); }

// ---- page set-up -------------------------------------------------------------------------------

int QePrintEngine::Orientation() const { return d->orientation; }
// Any value other than 0 gives landscape.
void QePrintEngine::setOrientation(int orientation) { d->orientation = orientation == 0 ? orPortrait : orLandscape; }
// Non-positive sizes are ignored. The smaller side is always stored as the width, so (16838,
// 11906) is kept as 11906 x 16838, and orientation alone decides which side runs across.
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
    // perUnit is twips per unit of the paper's definition, with 20 twips to a point as the
    // default.
    double perUnit = 20.0;   // points
    switch (QPageSize::definitionUnits(id)) {
    case QPageSize::Millimeter: perUnit = 1440.0 / 25.4; break;
    case QPageSize::Inch: perUnit = 1440.0; break;
    case QPageSize::Cicero: perUnit = 20.0 * 12.0 * 1.066978; break;
    case QPageSize::Didot: perUnit = 20.0 * 1.066978; break;
    case QPageSize::Pica: perUnit = 240.0; break;
    default: break;
    }
    // For A4, 210 mm × 1440/25.4 = 11905.5, which rounds to 11906, and 297 mm gives 16838.
    setPaperSize(std::round(s.width() * perUnit), std::round(s.height() * perUnit));
}
// Landscape swaps the stored portrait sides.
double QePrintEngine::PageWidth() const { return d->orientation == orPortrait ? d->paperW : d->paperH; }
double QePrintEngine::PageHeight() const { return d->orientation == orPortrait ? d->paperH : d->paperW; }
double QePrintEngine::MarginLeft() const { return d->ml; }
// Margins are clamped at 0; CurrentX and CurrentY below are stored unclamped.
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
// A size of 0 or less is ignored, and the previous size stays.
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

double QePrintEngine::Impl::numberTop(double height) const
{
    // The number line's height is cached per header font and measured again only when hdrFont
    // changes.
    if (!numberLine || !(numberLine->first == hdrFont)) {
        const QFontMetricsF fm(qfontOf(hdrFont));
        numberLine = std::pair{hdrFont, fm.ascent() + fm.descent()};
    }
    const double lh = numberLine->second;
    // Without a footer the number is centred in the bottom margin: height 16838, mb 1440 and lh
    // 240 give 15398 + 600 = 15998.
    const double middle = height - mb + std::max(0.0, (mb - lh) / 2);
    // With a footer it goes one line below the footer (15398 + 480 = 15878 in the same example),
    // and in every case it is kept at least one line above the page's bottom edge.
    return std::min(height - lh, footer.isEmpty() ? middle : height - mb + 2 * lh);
}

double QePrintEngine::Impl::pageBottom() const
{
    // Before any page exists, the unoriented paper height is used.
    const double height = pages.empty() ? paperH : pages.back().height;
    // A grid's pages carry their numbers below the body: where the bottom margin cannot hold
    // that line, the body stops above it.
    return gridPages ? std::min(height - mb, numberTop(height)) : height - mb;
}

void QePrintEngine::Impl::breakIfNeeded(QePrintEngine *q, double height)
{
    // A break happens only when the line overruns by more than Eps and the cursor is below the top
    // margin. A line taller than the body is therefore placed at the top of a page instead of
    // opening new pages without end.
    if (curY + height > pageBottom() + Eps && curY > mt + Eps) q->NewPage();
}

void QePrintEngine::Paragraph(const QString &text)
{
    d->ensureDoc(this);
    const int fi = d->fontIndex(d->font);
    // The line height is chosen from the text as well as the font.
    const double lh = d->textLineHeight(fi, text);
    const double width = std::max(0.0, PageWidth() - d->ml - d->mr);
    const QStringList lines = d->wrapText(text, fi, width, true);
    // spaceBefore is added even at the top of a page, before any break is checked.
    d->curY += d->spaceBefore;
    for (const QString &line : lines) {
        d->breakIfNeeded(this, lh);
        // Only the horizontal part of the alignment applies: code 5 (right-middle) prints
        // right-aligned.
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
    const double lh = d->textLineHeight(fi, text);
    const double right = PageWidth() - d->mr;
    const QStringList pieces = Impl::paragraphs(text);
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        QString rest = pieces[k];
        while (!rest.isEmpty()) {
            // The room runs from the current X to the right margin, so a Text continuing on a line
            // wraps within what is left of it.
            const double room = right - d->curX;
            QStringList lines = d->wrapText(rest, fi, room, true);
            const QString first = lines.isEmpty() ? QString() : lines.first();
            // The cursor moves down only when X is past the left margin. At the margin, an empty
            // first line means nothing will ever fit, and the loop stops through the break below.
            if (first.isEmpty() && d->curX > d->ml + Eps) {
                // Nothing fits after what stands on this line: go on at the next one.
                d->curY += lh;
                d->curX = d->ml;
                continue;
            }
            d->breakIfNeeded(this, lh);
            // The box is at least as wide as the first piece's advance, so a word wider than the
            // room keeps its own width rather than being squeezed.
            d->addTextOp(QRectF(d->curX, d->curY, std::max(room, d->advance(fi, first)), lh),
                         first, fi, rgbOf(d->textColor), alLeftTop);
            // The line may have lost blanks where it was broken: continue after its text.
            const qsizetype at = rest.indexOf(first);
            rest = rest.mid((at < 0 ? 0 : at) + first.size());
            while (rest.startsWith(QLatin1Char(' ')) && !first.isEmpty()) rest.remove(0, 1);
            // A piece that ends the text leaves X just after it, so the next Text continues on the
            // same line; otherwise the rest starts on a new line at the left margin.
            if (rest.isEmpty()) {
                d->curX += d->advance(fi, first);
            } else {
                d->curY += lh;
                d->curX = d->ml;
            }
            // Stops when nothing could be placed, which would otherwise repeat forever with the
            // same rest.
            if (first.isEmpty()) break;
        }
        // Each line break between pieces moves to a new line; the last piece keeps its line open.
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
    const double lh = d->textLineHeight(fi, text);
    const QStringList lines = d->wrapText(text, fi, width, true);
    const double th = lh * double(lines.size());
    // v is the vertical part of the code: 0 top, 1 middle, 2 bottom.
    const int v = std::clamp(align, 0, 8) / 3;
    double y = top;
    // Lines are moved down only when they are shorter than the box. Two lines of 240 in a
    // 1000-high box, centred, start at top + 260. Taller text starts at top and runs past the box,
    // with no page break.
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
    // Lines are measured unwrapped, one per line break, so the result can exceed the printable
    // width.
    for (const QString &line : Impl::paragraphs(text))
        w = std::max(w, d->advance(fi, line));
    return w;
}

double QePrintEngine::TextHeight(const QString &text) const
{
    const int fi = d->fontIndex(d->font);
    // Every line is counted at one line height, without wrapping.
    return d->textLineHeight(fi, text) * double(Impl::paragraphs(text).size());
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
    // Failing here, before ensureDoc, means a rejected picture never opens a document.
    if (picture.isNull() || width <= 0 || height <= 0) return false;
    d->ensureDoc(this);
    QRectF box(left, top, width, height);
    if (fit) {
        // Fit scales by the smaller ratio and centres the result: a 200×100 picture in a 1000×1000
        // box gives s = 5, a 1000×500 image at top + 250.
        const double sx = width / double(picture.width());
        const double sy = height / double(picture.height());
        const double s = std::min(sx, sy);
        const double w = picture.width() * s;
        const double h = picture.height() * s;
        box = QRectF(left + (width - w) / 2, top + (height - h) / 2, w, h);
    }
    // The op refers to the picture by its index in pictures, which is cleared with the pages.
    d->pictures.push_back(picture);
    PageOp &op = d->addOp(PageOp::Picture, box);
    op.picture = int(d->pictures.size() - 1);
    return true;
}

void QePrintEngine::DrawLine(double x1, double y1, double x2, double y2)
{
    d->ensureDoc(this);
    // Lines take the text colour and the pen width current now. The cursor does not move and no
    // page break is checked.
    d->addLineOp(x1, y1, x2, y2, d->penWidth, rgbOf(d->textColor));
}

double QePrintEngine::PenWidth() const { return d->penWidth; }
void QePrintEngine::setPenWidth(double t) { d->penWidth = std::max(0.0, t); }

// ---- events -------------------------------------------------------------------------------------

int QePrintEngine::addPageHandler(PageHandler handler)
{
    // Ids start at 1 and only increase, so a removed id is not handed out again.
    const int id = ++d->nextHandlerId;
    d->handlers.emplace_back(id, std::move(handler));
    return id;
}

void QePrintEngine::removePageHandler(int id)
{
    // An unknown id removes nothing. Removing during the page event is allowed because NewPage
    // iterates over a copy.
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
    // Page numbers outside 1..PageCount give an empty list.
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
    // The painter's state is saved and restored, so render hints, pens and fonts set here do not
    // leak to the caller.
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
            // Pens are at least 1 twip wide, so a pen width of 0 still draws a visible hairline.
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
            // The font is set only when it changes. An index outside Fonts() keeps the previous
            // font, or the painter's own before any.
            if (op.font != currentFont && op.font >= 0 && op.font < int(d->fonts.size())) {
                painter.setFont(Impl::qfontOf(d->fonts[size_t(op.font)]));
                currentFont = op.font;
            }
            painter.setPen(QColor::fromRgba(op.color));
            // A text's box is one line of its font. Letters its font lacks come from another
            // (an Indian script beside a Latin face) whose line may be taller: that line is
            // centred on the box and drawn whole, never cut at the box's top and bottom.
            Qt::Alignment a = Qt::AlignVCenter;
            // Only the horizontal part of the code is used here, since the box is one line high
            // and the text is always centred vertically in it.
            switch (op.align % 3) {
            case 1: a |= Qt::AlignHCenter; break;
            case 2: a |= Qt::AlignRight; break;
            default: a |= Qt::AlignLeft; break;
            }
            painter.drawText(op.rect, int(a) | Qt::TextDontClip, op.text);
            break;
        }
        }
    }
    painter.restore();
}

QString QePrintEngine::LayoutProblem() const { return d->layoutProblem; }
