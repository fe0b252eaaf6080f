#pragma once
// What a window's label of one line draws for a text from outside (a company's name from
// Tally, a file's name): the whole text where it fits, else its longest start that fits
// followed by "…", never its middle, and within the label's room.

#include "platform/QeText.h"

#include "TestSupport.h"

#include <QImage>
#include <QLabel>
#include <QtTest>

namespace tallytest {

// The text the label should draw in `width` pixels: the whole of `text`, or its longest start
// cut between whole characters that fits with "…" after it.
inline QString startThatFits(const QString &text, const QFontMetrics &fm, int width)
{
    if (fm.horizontalAdvance(text) <= width) { return text; }
    const QString ellipsis(QChar(0x2026));
    for (qsizetype length = QeText::WholeCut(text, text.size() - 1); length > 0; length = QeText::WholeCut(text, length - 1)) {
        if (fm.horizontalAdvance(text.left(length) + ellipsis) <= width) { return text.left(length) + ellipsis; }
    }
    return ellipsis;
}

// The label, shown, draws startThatFits of `text` as a label of the same looks draws it.
inline void checkDrawsItsStart(QLabel *label, const QString &text)
{
    QVERIFY(label->isVisible());
    QCOMPARE(label->textFormat(), Qt::PlainText);
    // The width a label draws its text in: inside its margin, less the indent of a framed label
    // (half an "x") on the side it aligns its text to.
    const int m = label->margin();
    int width = label->contentsRect().width() - 2 * m;
    const int indent = label->indent() < 0 && label->frameWidth() > 0 ? label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - m
                                                                       : label->indent();
    if (indent > 0 && (label->alignment() & (Qt::AlignLeft | Qt::AlignRight))) { width -= indent; }
    const QString expected = startThatFits(text, label->fontMetrics(), width);
    // Drawn as letters: some installed font has every letter of what is shown.
    const DrawnFaces faces = drawnFaces(label->font(), expected);
    QVERIFY2(faces.missing == 0, qPrintable(QStringLiteral("%1 letters of \"%2\" drawn as boxes").arg(faces.missing).arg(expected)));
    // The same looks: the label's font and its style sheet, if any, which takes a font only as a
    // rule of its own.
    QLabel plain;
    const QFont font = label->font();
    plain.setPalette(label->palette());
    plain.setFont(font);
    if (!label->styleSheet().isEmpty()) {
        plain.setStyleSheet(label->styleSheet() + QStringLiteral(" QLabel { font-family: \"%1\"; font-size: %2pt; font-weight: %3; }")
                                                      .arg(font.family()).arg(font.pointSizeF()).arg(int(font.weight())));
    }
    plain.setAlignment(label->alignment());
    plain.setFrameStyle(label->frameStyle());
    plain.setAutoFillBackground(label->autoFillBackground());
    plain.setBackgroundRole(label->backgroundRole());
    plain.setMargin(label->margin());
    plain.setTextFormat(Qt::PlainText);
    plain.setText(expected);
    plain.resize(label->size());
    QImage drawn(label->size(), QImage::Format_ARGB32), wanted(label->size(), QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    wanted.fill(Qt::transparent);
    label->render(&drawn);
    plain.render(&wanted);
    QVERIFY2(drawn == wanted, qPrintable(QStringLiteral("%1 px wide, not drawn as \"%2\"").arg(label->width()).arg(expected)));
}

} // namespace tallytest
