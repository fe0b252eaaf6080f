/*
 * Shows the document's pages as a column of white sheets on a grey ground, each centred across the
 * view with Gap pixels around and between them, while the same object is the print engine that
 * holds and draws the pages. Page sizes in twips become pixels through pixelsPerTwip. contentSize
 * sums the column to set the scroll-bar ranges, and pageRectInViewport places one page after
 * scrolling for both painting and page navigation. Zoom, resize and document changes recompute the
 * ranges and repaint.
 */
#include "platform/print/QeVSPrinter.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

QeVSPrinter::QeVSPrinter(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    // Only for this preview's own pages: a document laid out again for other paper (a print)
    // raises its page events on an engine of its own.
    addPageHandler([this](QePrintEngine &engine, int page) {
        if (&engine == static_cast<QePrintEngine *>(this)) emit NewPageEvent(page);
    });
    updateScrollBars();
}

QeVSPrinter::~QeVSPrinter() = default;

void QeVSPrinter::setZoom(int percent)
{
    // Requests outside the range are pinned, so 405 becomes 400. An unchanged value returns before
    // any repaint or ZoomChanged.
    percent = std::clamp(percent, 10, 400);
    if (percent == m_zoom) return;
    m_zoom = percent;
    updateScrollBars();
    viewport()->update();
    emit ZoomChanged(m_zoom);
}

double QeVSPrinter::pixelsPerTwip() const
{
    // 1440 twips make an inch, so at 96 dpi and 100% a page 12240 twips wide is 12240 × 96 / 1440
    // = 816 px, and 408 px at 50%. A DPI of zero or less falls back to 96.
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96.0;
    return dpi / 1440.0 * m_zoom / 100.0;
}

QSize QeVSPrinter::contentSize() const
{
    const double s = pixelsPerTwip();
    int w = 0;
    // Height starts with the top gap and adds each page's rounded-up height plus the gap below it,
    // so two 1056 px pages give 16 + 2 × 1072 = 2160. Width is the widest page plus a gap on each
    // side.
    int h = Gap;
    for (const Page &p : Pages()) {
        w = std::max(w, int(std::ceil(p.width * s)));
        h += int(std::ceil(p.height * s)) + Gap;
    }
    return QSize(w + 2 * Gap, h);
}

void QeVSPrinter::updateScrollBars()
{
    const QSize c = contentSize();
    const QSize v = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, c.width() - v.width()));
    horizontalScrollBar()->setPageStep(v.width());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(0, c.height() - v.height()));
    verticalScrollBar()->setPageStep(v.height());
    verticalScrollBar()->setSingleStep(20);
}

QRect QeVSPrinter::pageRectInViewport(int page) const
{
    const auto &pages = Pages();
    if (page < 1 || page > int(pages.size())) return QRect();
    const double s = pixelsPerTwip();
    const QSize c = contentSize();
    // Pages centre across the viewport when it is wider than the content, and across the content
    // otherwise, so narrower pages line up under the widest one.
    const int areaW = std::max(c.width(), viewport()->width());
    int y = Gap;
    for (int i = 0; i < page - 1; ++i) y += int(std::ceil(pages[size_t(i)].height * s)) + Gap;
    const Page &p = pages[size_t(page - 1)];
    const int w = int(std::ceil(p.width * s));
    const int h = int(std::ceil(p.height * s));
    const int x = (areaW - w) / 2;
    return QRect(x - horizontalScrollBar()->value(), y - verticalScrollBar()->value(), w, h);
}

int QeVSPrinter::PreviewPage() const
{
    // The first page whose bottom is at or below the viewport's top edge is the first still in
    // view. With no pages the loop never runs and 0 is returned.
    for (int p = 1; p <= PageCount(); ++p)
        if (pageRectInViewport(p).bottom() >= 0) return p;
    return PageCount();
}

void QeVSPrinter::setPreviewPage(int page)
{
    const QRect r = pageRectInViewport(page);
    if (r.isNull()) return;
    // Moves by the page's current offset so that its top lands one Gap below the view's top. The
    // scroll bar clamps the value, so pages near the end may stop lower.
    verticalScrollBar()->setValue(verticalScrollBar()->value() + r.top() - Gap);
}

void QeVSPrinter::documentChanged()
{
    // While a document is being built its pages only grow: the scroll bars follow once it ends
    // (or is dropped), not page by page.
    if (!IsDocOpen()) updateScrollBars();
    viewport()->update();
}

void QeVSPrinter::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), QColor(128, 128, 128));
    const double s = pixelsPerTwip();
    for (int p = 1; p <= PageCount(); ++p) {
        const QRect r = pageRectInViewport(p);
        // Pages run top to bottom, so those ending above the exposed area are skipped, and the
        // first one starting below it ends the loop.
        if (r.bottom() < event->rect().top()) continue;
        if (r.top() > event->rect().bottom()) break;
        painter.fillRect(r.translated(3, 3), QColor(64, 64, 64));
        painter.fillRect(r, Qt::white);
        painter.save();
        // Clipping, moving and scaling let RenderPage draw in twips from the page's top-left
        // corner without spilling past the sheet. save and restore undo this before the next page.
        painter.setClipRect(r);
        painter.translate(r.topLeft());
        painter.scale(s, s);
        RenderPage(painter, p);
        painter.restore();
    }
}

void QeVSPrinter::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void QeVSPrinter::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // Each wheel event moves the zoom by 10 points whatever the size of the delta, and a delta
        // that is not above zero zooms out.
        setZoom(m_zoom + (event->angleDelta().y() > 0 ? 10 : -10));
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void QeVSPrinter::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal) { setZoom(m_zoom + 10); return; }
        if (event->key() == Qt::Key_Minus) { setZoom(m_zoom - 10); return; }
    }
    if (event->key() == Qt::Key_PageDown) { verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd); return; }
    if (event->key() == Qt::Key_PageUp) { verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub); return; }
    QAbstractScrollArea::keyPressEvent(event);
}
