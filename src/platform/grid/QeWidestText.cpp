#include "platform/grid/QeWidestText.h"

#include "platform/QeCharWidths.h"

#include <algorithm>

namespace {
// The texts kept before the heaviest of them are laid out and the rest let go.
constexpr std::size_t MostKept = 512;
}

QeWidestText::QeWidestText(LayOut layOut, bool ceiled) : m_layOut(std::move(layOut)), m_ceiled(ceiled) {}

void QeWidestText::known(int px)
{
    m_widest = std::max(m_widest, px);
    m_any = true;
}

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
    // The first text laid out at once gives the widest a start: texts no heavier than it go.
    if (!m_any) {
        m_any = true;
        layOut(t);
        return;
    }
    if (t.most <= m_widest)
        return;
    m_texts.push_back(t);
    // A text added while the kept ones are being laid out (one a laid-out text stood for) joins
    // them in order.
    if (m_settling)
        std::push_heap(m_texts.begin(), m_texts.end());
    else if (m_texts.size() >= MostKept)
        settle(MostKept / 2);
}

void QeWidestText::layOut(const Text &t)
{
    const int px = m_layOut(t.id);
    ++m_laidOut;
    known(px);
    // Laid out wider than it weighed: the font does what its tables did not tell. Its texts let
    // go may have been wider than they weighed too.
    if (t.chars && t.chars->noteLaidOut(t.w64, px - t.extra, m_ceiled))
        m_again = true;
}

void QeWidestText::settle(std::size_t keep)
{
    m_settling = true;
    std::make_heap(m_texts.begin(), m_texts.end());
    while (!m_texts.empty() && m_texts.front().most > m_widest && m_texts.size() > keep) {
        std::pop_heap(m_texts.begin(), m_texts.end());
        const Text t = m_texts.back();
        m_texts.pop_back();
        layOut(t);
    }
    m_settling = false;
    m_texts.erase(std::remove_if(m_texts.begin(), m_texts.end(), [this](const Text &t) { return t.most <= m_widest; }),
                  m_texts.end());
}

int QeWidestText::widest()
{
    settle(0);
    m_texts.clear();
    return m_widest;
}
