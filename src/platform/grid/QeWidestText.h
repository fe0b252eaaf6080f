#pragma once
// The widest of many texts, found by laying out as few of them as can be: every text is weighed
// first by the most it can take laid out (QeCharWidths), and only the heaviest are laid out,
// heaviest first, while one could still be wider than the widest laid out so far. A column of
// thousands of texts lays out a handful, whatever their lengths: a text of many narrow letters
// weighs less than a shorter one of wide letters. Texts as light as one laid out already are let
// go as they come, so the search keeps a few hundred of them at most. A text that cannot be
// weighed is laid out by the caller and given as known.
//
// A weight is the width the text is laid out at (QeCharWidths reads up front what each font does
// beyond its characters' widths), so which of texts of equal weight is laid out first changes
// nothing. Should a text still be laid out wider than it weighed, its font weighs no text from
// then on: the texts let go may have been weighed too light, and the search asks to be made again.
//
// The one home of this choice: a grid's column sized to its texts (QeFlexGrid::AutoSize) and the
// widths a grid's columns take out of its window (QeGridOut) both find their widest text here.

#include <QtGlobal>

#include <cstddef>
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
    // (a check box); `chars` outlives the search. A text of no weight (-1) is laid out at once.
    void add(int id, int w64, QeCharWidths *chars, int extraPx = 0);
    // The widest text's width in pixels (0 when there is none).
    int widest();
    // Whether a font laid a text out wider than it weighed during the search: its answer may be
    // short, and the texts are to be given again to a new search.
    bool needsAgain() const { return m_again; }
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
    // Lays out the heaviest texts kept, heaviest first, while one could be wider than the widest
    // laid out (all of them, or until `keep` are left), and lets the others go.
    void settle(std::size_t keep);

    LayOut m_layOut;
    bool m_ceiled;
    bool m_again = false;
    bool m_any = false;          // a width is known, or being laid out
    bool m_settling = false;     // the kept texts are being laid out
    int m_widest = 0;
    qint64 m_laidOut = 0;
    std::vector<Text> m_texts;
};
