#pragma once
// The widest of many texts, found by laying out as few of them as can be: every text is weighed
// first by the most it can take laid out (QeCharWidths), and only the heaviest are laid out,
// heaviest first, while one could still be wider than the widest laid out so far. A column of
// thousands of texts lays out a handful, whatever their lengths: a text of many narrow letters
// weighs less than a shorter one of wide letters. A text laid out wider than it weighed makes its
// font's weights keep a margin, and the texts still waiting are weighed with it from then on.
// A text that cannot be weighed is laid out by the caller and given as known.
//
// The one home of this choice: a grid's column sized to its texts (QeFlexGrid::AutoSize) and the
// widths a grid's columns take out of its window (QeGridOut) both find their widest text here.

#include <QtGlobal>

#include <functional>
#include <vector>

class QeCharWidths;

class QeWidestText {
public:
    // Lays out the text `id` stands for and gives its width in pixels (its widest line, with the
    // `extraPx` it was added with).
    using LayOut = std::function<int(int id)>;
    // `ceiled`: the widths laid out are a device's rounded up (QFontMetricsF), not the screen's
    // whole pixels (QFontMetrics).
    explicit QeWidestText(LayOut layOut, bool ceiled = false);

    // A text whose width is known (laid out already, or one that cannot be weighed).
    void known(int px);
    // A text of `chars`' font that weighs `w64` (QeCharWidths::weigh64), with `extraPx` beside it
    // (a check box); `chars` outlives the search. A text of no weight (-1) is a caller's mistake:
    // it is laid out at once.
    void add(int id, int w64, QeCharWidths *chars, int extraPx = 0);
    // The widest text's width in pixels (0 when there is none).
    int widest();
    // The texts laid out by the search.
    qint64 laidOut() const { return m_laidOut; }

private:
    struct Text {
        int most;       // whole pixels, extra included
        int id;
        int w64;
        int extra;
        QeCharWidths *chars;
        bool operator<(const Text &o) const { return most < o.most || (most == o.most && id < o.id); }
    };
    int mostOf(int w64, int extra) const;
    void layOut(const Text &t);

    LayOut m_layOut;
    bool m_ceiled;
    bool m_running = false;
    int m_widest = 0;
    qint64 m_laidOut = 0;
    std::vector<Text> m_texts;
};
