#include "platform/grid/QeWidestText.h"

#include "platform/QeCharWidths.h"

#include <algorithm>

QeWidestText::QeWidestText(LayOut layOut, bool ceiled) : m_layOut(std::move(layOut)), m_ceiled(ceiled) {}

void QeWidestText::known(int px) { m_widest = std::max(m_widest, px); }

int QeWidestText::mostOf(int w64, int extra) const
{
    return (m_ceiled ? QeCharWidths::ceiledPx(w64) : QeCharWidths::roundedPx(w64)) + extra;
}

void QeWidestText::add(int id, int w64, QeCharWidths *chars, int extraPx)
{
    const Text t{mostOf(w64, extraPx), id, w64, extraPx, chars};
    if (w64 < 0 || !chars) {
        layOut(t);
        return;
    }
    m_texts.push_back(t);
    if (m_running)
        std::push_heap(m_texts.begin(), m_texts.end());
}

void QeWidestText::layOut(const Text &t)
{
    const int px = m_layOut(t.id);
    ++m_laidOut;
    m_widest = std::max(m_widest, px);
    // Laid out wider than it weighed: the font does more than its pairs tell. It weighs with a
    // margin from now on, and so do the texts of that font still waiting.
    if (t.chars && t.chars->noteLaidOut(t.w64, px - t.extra, m_ceiled)) {
        for (Text &w : m_texts) {
            if (w.chars != t.chars)
                continue;
            w.w64 += w.w64 / 8 + 2 * 64;
            w.most = mostOf(w.w64, w.extra);
        }
        if (m_running)
            std::make_heap(m_texts.begin(), m_texts.end());
    }
}

int QeWidestText::widest()
{
    // Heaviest first, while one could still be wider than the widest laid out. The texts that
    // cannot are kept: a margin a font is found to need may make them heavier again.
    m_running = true;
    std::make_heap(m_texts.begin(), m_texts.end());
    while (!m_texts.empty() && m_texts.front().most > m_widest) {
        std::pop_heap(m_texts.begin(), m_texts.end());
        const Text t = m_texts.back();
        m_texts.pop_back();
        layOut(t);
    }
    m_running = false;
    m_texts.clear();
    return m_widest;
}
