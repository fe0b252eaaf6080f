#include "platform/QeInk.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QString>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace QeInk {

bool HasSigns(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() >= 0x0900 && ch.unicode() <= 0x0DFF; });
}

QRectF OneLine(const QFont &font, const QString &text, qreal *lineHeight)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) { line.setLineWidth(std::numeric_limits<qreal>::max() / 4); }
    layout.endLayout();
    if (lineHeight) { *lineHeight = line.isValid() ? line.height() : 0; }
    // A glyph stands at its place on the baseline; its box is given from there.
    QRectF ink;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QRawFont face = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> at = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < at.size(); ++i) {
            const QRectF box = face.boundingRect(glyphs[i]);
            if (!box.isEmpty()) { ink |= box.translated(at[i]); }
        }
    }
    return ink;
}

namespace {
// The most texts kept for a font: a grid's names come back, a list of a narration per row does
// not.
constexpr qsizetype KeptPerFont = 4096;
} // namespace

QMargins PastTheLine(const QFont &font, const QString &text)
{
    if (!HasSigns(text)) { return QMargins(); }
    static QHash<QString, QHash<QString, QMargins>> kept;
    QHash<QString, QMargins> &known = kept[font.key()];
    if (const auto it = known.constFind(text); it != known.cend()) { return it.value(); }
    if (known.size() >= KeptPerFont) { known.clear(); }
    qreal line = 0;
    const QRectF ink = OneLine(font, text, &line);
    QMargins past;
    if (!ink.isEmpty()) {
        past.setTop(std::max(0, int(std::ceil(-ink.top()))));
        past.setBottom(std::max(0, int(std::ceil(ink.bottom() - line))));
    }
    known.insert(text, past);
    return past;
}

} // namespace QeInk
