#pragma once
// QeVSPrinter: the print-preview control the print windows hold (their `vp`). It is the print
// engine (QePrintEngine: document, tables, PDF, printing) and shows the document's pages one
// below the other at the chosen zoom. Ctrl + wheel or Ctrl +/- zoom; the page event is also
// given as the signal NewPageEvent.

#include "platform/print/QePrintEngine.h"

#include <QAbstractScrollArea>

class QeVSPrinter : public QAbstractScrollArea, public QePrintEngine {
    Q_OBJECT
public:
    explicit QeVSPrinter(QWidget *parent = nullptr);
    ~QeVSPrinter() override;

    // Both the widget's font and the document's current font are called setFont.
    using QAbstractScrollArea::setFont;
    using QePrintEngine::setFont;

    // Zoom in percent of the paper's real size (10 to 400).
    int Zoom() const { return m_zoom; }
    void setZoom(int percent);
    // Scrolls so that the page (1-based) stands at the top.
    int PreviewPage() const;
    void setPreviewPage(int page);

    // Where a page (1-based) stands in the viewport, in pixels.
    QRect pageRectInViewport(int page) const;

signals:
    void NewPageEvent(int page);
    void ZoomChanged(int percent);

protected:
    void documentChanged() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    double pixelsPerTwip() const;
    QSize contentSize() const;
    void updateScrollBars();

    int m_zoom = 100;
    static constexpr int Gap = 16;    // pixels around and between pages
};
