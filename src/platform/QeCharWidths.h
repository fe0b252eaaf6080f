#pragma once
// A text's width in one font as the sum of its characters' widths, each character measured
// once: enough to tell at once that a plain text fits its room, or cannot be the widest of a
// column, before laying it out (kerning moves a text's width by far less than an eighth). Only
// plain printable ASCII on one line is summed; which texts are then laid out is the caller's.

#include <QFont>
#include <QFontMetricsF>
#include <QStringView>

#include <array>
#include <string_view>

class QeCharWidths {
public:
    explicit QeCharWidths(const QFont &font) : m_fm(font) { m_advance.fill(-1); }

    // The sum of the characters' widths of `text` (QStringView or UTF-8 std::string_view), or -1
    // for a text that is not plain printable ASCII on one line. `letters`, when given, says
    // whether it holds a letter (letters are kerned; digits and signs hardly are).
    qreal sum(QStringView text, bool *letters = nullptr) { return sumOf(text, letters); }
    qreal sum(std::string_view text, bool *letters = nullptr) { return sumOf(text, letters); }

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
