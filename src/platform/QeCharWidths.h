#pragma once
// A text's width in one font as the sum of its characters' widths, each character measured
// once, and the one margin that makes that sum a bound of the width the text is drawn at: enough
// to tell at once that a plain text fits its room, or cannot be the widest of a column, before
// laying it out. Only plain printable ASCII on one line is summed; which texts are then laid
// out is the caller's. The widths are those of the screen, or of a paint device given (a page or
// a sheet of a resolution of its own).

#include <QFont>
#include <QFontMetricsF>
#include <QStringView>

#include <array>
#include <string_view>

class QeCharWidths {
public:
    explicit QeCharWidths(const QFont &font) : m_fm(font) { m_advance.fill(-1); }
    QeCharWidths(const QFont &font, const QPaintDevice *device) : m_fm(font, device) { m_advance.fill(-1); }

    // The sum of the characters' widths of `text` (QStringView or UTF-8 std::string_view), or -1
    // for a text that is not plain printable ASCII on one line. `letters`, when given, says
    // whether it holds a letter (letters are kerned; digits and signs hardly are).
    qreal sum(QStringView text, bool *letters = nullptr) { return sumOf(text, letters); }
    qreal sum(std::string_view text, bool *letters = nullptr) { return sumOf(text, letters); }

    // The most the text can take when drawn on one line, or -1 for a text that is not plain.
    // Drawn, a text is kerned, its advances rounded, and its last glyph may stand out past its
    // advance: its sum gets an eighth more where letters stand (kerning moves them by far less),
    // a thirty-second where only digits and signs do (they are hardly kerned), and two pixels.
    template <typename Text> qreal drawnAtMost(const Text &text)
    {
        bool letters = false;
        const qreal s = sum(text, &letters);
        return s < 0 ? -1 : s + s / (letters ? 8 : 32) + 2;
    }
    // Whether a plain text plainly fits `room` pixels on one line: false for one that may not, or
    // that is not plain (such a text is laid out to know).
    template <typename Text> bool plainlyFits(const Text &text, qreal room)
    {
        const qreal most = drawnAtMost(text);
        return most >= 0 && most <= room;
    }

private:
    static unsigned code(QChar ch) { return ch.unicode(); }
    static unsigned code(char ch) { return static_cast<unsigned char>(ch); }

    template <typename Text> qreal sumOf(const Text &text, bool *letters)
    {
        qreal total = 0;
        bool anyLetter = false;
        for (const auto ch : text) {
            const unsigned u = code(ch);
            if (u < 32 || u >= 127)
                return -1;
            if (m_advance[u] < 0)
                m_advance[u] = m_fm.horizontalAdvance(QChar(char16_t(u)));
            total += m_advance[u];
            anyLetter = anyLetter || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
        }
        if (letters)
            *letters = anyLetter;
        return total;
    }

    QFontMetricsF m_fm;
    std::array<qreal, 127> m_advance;
};
