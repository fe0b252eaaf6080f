#pragma once
// Inside of QePrintEngine: the state the engine files share.

#include "platform/QeCharWidths.h"
#include "platform/print/QePrintEngine.h"

#include <QFont>
#include <QHash>
#include <QFontMetricsF>
#include <QRawFont>
#include <QStringView>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The page set-up and the styles of an engine: what a document starts from.
struct QePrintSetUp {
    // page set-up
    double paperW = 11906;   // A4, portrait
    double paperH = 16838;
    int orientation = QePrintEngine::orPortrait;
    double ml = 1440, mr = 1440, mt = 1440, mb = 1440;
    double curX = 1440, curY = 1440;
    double spaceBefore = 0, spaceAfter = 0;
    double penWidth = 10;

    // style
    QePrintEngine::PrintFont font;
    QePrintEngine::PrintFont hdrFont{QStringLiteral("Arial"), 8, false, false, false};
    quint32 textColor = 0;
    int textAlign = 0;
    QString header, footer;
    int tableBorder = QePrintEngine::tbNone;
    quint32 tableBorderColor = 0;
    double tableBorderWidth = 10;
};

struct QePrintEngine::Impl : QePrintSetUp {
    // Which words wider than a line are printed in a smaller size that fits rather than cut
    // into pieces at the line's width: none, figures only, or every word and figure.
    enum class Shrink : quint8 { None, Figures, Words };
    // A figure as printed: digits with the marks figures and dates are written with, no letters.
    static bool isFigure(QStringView word);

    // One cell of the table being built; -1 / empty / 0 mean "as the table".
    struct Cell {
        QString text;
        QString fontName;
        double fontSize = 0;
        qint64 fore = -1;
        qint64 back = -1;
        int colSpan = 1;
        int rowSpan = 1;
        qint8 align = -1;
        qint8 bold = -1;
        qint8 italic = -1;
        qint8 underline = -1;
        qint8 checked = 0;
    };
    struct Table {
        int rows = 0;
        int cols = 0;
        std::vector<double> colW;       // 0: not set
        std::vector<double> rowH;       // 0: automatic
        std::vector<double> rowMin;
        std::vector<char> rule;
        std::vector<qint8> colAlign;    // -1: not set
        std::vector<QString> colFormat;
        std::vector<Cell> cells;        // row-major, rows x cols
        int headerRows = 0;
        bool wrap = true;
        // Which words wider than their cell are printed smaller (the rest are cut at the cell's
        // width in the cell's own size): every word in documents, figures only in the body of
        // grids. Header rows print every word whole, as captions.
        Shrink shrink = Shrink::Words;
        // A grid's table (RenderControl): its columns are set as wide as their texts, and where
        // they are wider together than the page they share its width by what their texts need
        // whole (shareWidth), never by scaling.
        bool grid = false;
        // How the body texts of a grid's column print (index 0 unused): each whole on one line
        // (Whole: figures, dates, voucher numbers, codes, types, each read as one), wrapped at
        // blanks (Words, as Undecided: a grid's maker says which are read as one; a figure among
        // words is read as one all the same).
        enum class ColKind : quint8 { Undecided, Whole, Words };
        std::vector<ColKind> colKind;
        // Which of a grid's columns name a row (index 0 unused): where its columns continue on
        // further pages, they lead every band of them, the first too.
        std::vector<char> namesRow;
        double maxRowH = 0;

        bool valid(int r, int c) const { return r >= 1 && c >= 1 && r <= rows && c <= cols; }
        Cell &at(int r, int c) { return cells[size_t((r - 1) * cols + (c - 1))]; }
        const Cell &at(int r, int c) const { return cells[size_t((r - 1) * cols + (c - 1))]; }
        void resize(int newRows, int newCols);
    };

    // The set-up the document started from, and the function that built it when it was built
    // through BuildDoc (empty otherwise): what a document laid out again for other paper is
    // built from.
    QePrintSetUp started;
    DocBuilder builder;
    bool building = false;
    // The kind of print whose paper the print dialog keeps (setPrintKind).
    QString printKind;
    // The document the last print laid out again for the paper chosen in its dialog, for the
    // preview to take (TakeLaidOutForChosenPaper); none when the print needed none.
    std::unique_ptr<QePrintEngine> laidOutAgain;

    // document
    bool docOpen = false;
    QString layoutProblem;      // LayoutProblem
    QString tableProblem;       // what the paper could not hold of the last table laid out
    // Per page, which band of a grid's columns it holds and of how many ({0, 0}: none); whether
    // the document prints a grid, whose pages then carry their numbers (EndDoc).
    std::vector<std::pair<int, int>> pageBands;
    bool gridPages = false;
    void markBand(int band, int bands) { pageBands.back() = {band, bands}; }
    bool docEnded = false;
    std::vector<Page> pages;
    std::vector<PrintFont> fonts;
    mutable std::vector<std::unique_ptr<QFontMetricsF>> metricCache;
    // Per font (index into fonts): its characters' widths and what it adds between neighbours,
    // from the program's one table of them (QeCharWidths), taken when a text in it is first weighed.
    mutable std::vector<std::unique_ptr<QeCharWidths>> charWidths;
    mutable std::vector<double> lineHeights;    // -1: not known yet
    // Per font, the widths of the texts of the Indian scripts laid out so far (see measure): each
    // is laid out once in a print, however often the columns and the line breaker ask.
    mutable std::vector<QHash<QString, double>> signedWidths;
    mutable std::vector<std::unique_ptr<QRawFont>> rawFonts;   // each font's own face, to ask what it has
    std::vector<QImage> pictures;
    std::unique_ptr<Table> table;
    int tableSerial = 0;
    std::vector<std::pair<int, PageHandler>> handlers;
    int nextHandlerId = 0;
    bool inPageEvent = false;

    // Room between a cell's edge and its text. In a document's table the side a text is not
    // aligned to (both sides of centred text) gives way down to MinPadX when the text needs the
    // room; a grid's cell keeps its padding, so that no figure touches the rules.
    static constexpr double PadX = 30;
    static constexpr double MinPadX = 4;
    static constexpr double PadY = 15;
    // A word or figure too wide for a document's cell is printed in a smaller size that fits,
    // never split; a grid's body cell does that for figures only (where its column could not be
    // given their width).
    // A line of a cell that does not wrap is printed smaller down to this share of its size.
    static constexpr double SmallestLineShrink = 0.5;
    // The least size (points) a figure is printed in where it was asked larger: one point below
    // the 8 points the documents' lines ask for. A column too narrow for its figures at this
    // size takes the room from columns that can give it (see keepFiguresReadable). A grid's body
    // printed smaller to keep its texts whole is not printed below it either (see shareWidth).
    static constexpr double ReadableFigureSize = 7;

    // One printed line of a cell: its text and font (a smaller size of the cell's font when the
    // line is a word or figure that would not fit otherwise).
    struct CellLine {
        QString text;
        int font = -1;
    };

    // Hands each line a text is made of ("\r\n", "\n" or "\r" between them) to `each`.
    template <typename Each>
    static void forEachParagraph(QStringView text, Each &&each)
    {
        qsizetype from = 0;
        for (qsizetype i = 0, n = text.size(); i < n; ++i) {
            if (text[i] != QLatin1Char('\n') && text[i] != QLatin1Char('\r')) continue;
            each(text.mid(from, i - from));
            if (text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
            from = i + 1;
        }
        each(text.mid(from));
    }
    // The same lines as texts of their own.
    static QStringList paragraphs(const QString &text);

    static QFont qfontOf(const PrintFont &font);
    // A font's size in whole twips, the pixel size it is measured and painted in.
    static int twipSize(const PrintFont &font);
    int fontIndex(const PrintFont &font);
    const QFontMetricsF &metrics(int index) const;
    // The width of a text in a font, however long the text: every width the layout compares
    // or reports comes from here. A text the font's character widths weigh (QeCharWidths: its
    // characters' advances and what the font adds between neighbours, each measured once per
    // font) is as wide as they say, so no word is measured again, however often the line
    // breaker, the word and figure rules and the columns' widths ask; any other text, and one
    // longer than a piece (see measure), is measured by Qt.
    double advance(int index, QStringView text) const;
    // The width of a text as Qt measures it, whole or (a very long one) in pieces.
    double measure(int index, QStringView text) const;
    // The most characters measured or weighed in one go in a font: far below the width at
    // which Qt's sums (and the character widths' own, in the same 64ths) would run out.
    qsizetype pieceLength(int index) const;
    double lineHeight(int index) const;
    // The height of a line of `text` in the font: the face's own (lineHeight), or, where the text
    // holds letters the face lacks, which come from other faces (an Indian script printed in a
    // Latin face), that of the line they take laid out, where it is taller.
    double textLineHeight(int index, QStringView text) const;
    // The lines of a text at a width: wrapped at blanks when asked (a word wider than the width
    // cut at the edge), else its own lines as they are.
    QStringList wrapText(const QString &text, int index, double width, bool wrap);
    // The lines of a table cell: like wrapText, but a word or figure wider than the cell, or a
    // line of a cell that does not wrap, is printed in a smaller size that fits. Without
    // Shrink::Words; with less, a word that may not be made smaller is cut at the width like
    // wrapText cuts it.
    std::vector<CellLine> cellLines(const QString &text, int index, double width, bool wrap,
                                    Shrink shrink = Shrink::Words);
    std::vector<CellLine> breakLines(const QString &text, int index, double width, Shrink shrink);
    // Where a word wider than `width` breaks between its letters to go on over lines: the
    // lengths of its pieces but the last, each the longest start of what is left that fits, cut
    // back to a whole character (the last goes on the line after them). What the lines of a
    // cell and the count of a grid's lines (WrapModel) both break a word by.
    std::vector<qsizetype> wordCuts(int index, QStringView word, double width) const;
    int fittingFont(const QString &text, int index, double width, double smallestShare);

    void ensureDoc(QePrintEngine *q);
    // Where the body of the page being filled ends: at the bottom margin, and on a grid's pages
    // above the line of the page's number too (numberTop).
    double pageBottom() const;
    // The top of the line that says which page a grid's page `height` high is, in its bottom
    // margin: in the middle of it (the line below the footer where there is one), as low as the
    // paper's edge lets it stand.
    double numberTop(double height) const;
    // The header font's line height (as lineHeight measures it), for the font it was taken for.
    mutable std::optional<std::pair<PrintFont, double>> numberLine;
    void breakIfNeeded(QePrintEngine *q, double height);
    PageOp &addOp(PageOp::Kind kind, const QRectF &rect);
    void addTextOp(const QRectF &rect, const QString &text, int font, QRgb color, int align,
                   bool fields = false);
    void addLineOp(double x1, double y1, double x2, double y2, double width, QRgb color);

    // A table measured for the page: column edges, the cells that stand for themselves with
    // their printed lines, and the height of every row.
    struct Anchor {
        int r, c, rs, cs, font, align;
        QRgb fore;
        qint64 back;
        int checked;
        double padLeft, padRight;
        std::vector<CellLine> lines;
        double textH;
        double lineH = 0;               // the height of each of its lines (textLineHeight)
        double widest = 0;              // its widest line as written, at its own size
        bool whole = false;             // a grid's body text read as one: each line whole, unwrapped
    };
    struct Measured {
        std::vector<double> x;          // column edges, x[1] .. x[cols + 1]
        // Where a grid's columns cannot stand side by side on the page, the columns of each page
        // of a band of rows, in order (the columns that name a row first on each); empty where
        // they all stand side by side.
        std::vector<std::vector<int>> bands;
        // Per column (index 0 unused), whether it leads every band (set where there are bands).
        std::vector<char> leads;
        // What the paper cannot hold of a grid (said for the user): nothing of it is laid out.
        QString problem;
        std::vector<Anchor> anchors;
        std::vector<int> firstAnchor;   // per row, rows + 2 entries
        std::vector<double> h;          // per row, index 0 unused
    };
    // Measures a table for the page, step by step: the columns' widths (columnWidths, then the
    // word and figure rules below), the cells standing for themselves (findAnchors), the lines
    // of every cell at its width (breakCells) and the rows' heights (rowHeights).
    Measured measureTable(QePrintEngine *q, const Table &t);
    // The widths (index 0 unused) the columns are set to, a column without a width sharing what
    // the others leave, scaled down to the printable width where they are wider together (but a
    // grid's, which shareWidth fits).
    std::vector<double> columnWidths(QePrintEngine *q, const Table &t) const;
    // The room a grid's table has on the page: its printable width, and the height between the
    // margins below where it starts on its first page and on a whole page.
    struct PageRoom {
        double width = 0, first = 0, page = 0;
    };
    // Fits a grid's columns (widths w, index 0 unused: as wide as their texts) to a page, as a
    // typesetter would (QePrintEngine_share.cpp states the rule). A text read as one (the body
    // texts of a column of the Whole kind: a figure, a date, a voucher number) prints whole on
    // one line, and so does a figure among words; the other texts wrap at their blanks, and no
    // word is cut where a column can hold it. A column is at least as wide as its widest text
    // read as one, and as its widest word, its caption's included, as far as the page holds that
    // beside the naming columns (its floor, ColumnNeeds::cappedFloors); a wider word breaks
    // between its letters. Where every text does not fit on one line, of every way to print the
    // grid (a body size in whole twips from ReadableFigureSize up to the grid's own; the columns
    // side by side, or dealt in order into bands, the columns that lead every band
    // (ColumnNeeds::leads) at their floors leading each band after the first; the room over the
    // floors shared where it spares most lines), counted in sheets as it prints (the table
    // starting below the page's heading, the rows ending above the page's number), it takes
    // those within WithinFewest of the fewest sheets; of those the fewest bands, then the largest
    // size, then the fewest sheets. A paper that cannot hold, at ReadableFigureSize, the naming
    // columns beside any other column's figures or texts read as one (or that has no room
    // between its side margins) is refused (narrowPaper): `m.problem` says so and nothing is set.
    // Sets every body anchor's `whole`, and the fonts and widest lines of those made smaller;
    // `m.bands` and `m.leads`.
    void shareWidth(const QePrintEngine *q, const Table &t, std::vector<Anchor> &anchors,
                    const std::vector<QString> &texts, const PageRoom &room, std::vector<double> &w, Measured &m);
    // The rule's one number: ways within this share of the fewest sheets (a tenth) count as the
    // fewest, and of those the fewest bands, then the largest size, win.
    static constexpr double WithinFewest = 0.10;
    // A grid's cell keeps its padding on both sides, and a hair more for the rounding of edges.
    static constexpr double GridPads = 2 * PadX + 0.01;
    // Which columns of a grid's table (index 0 unused) hold texts read as one; marks their body
    // anchors `whole`.
    std::vector<char> markWhole(const Table &t, std::vector<Anchor> &anchors) const;
    // What a grid's columns need (index 0 unused) at the sizes their cells print in now, padding
    // included: every text on one line (lines), each body text read as one whole (ones: a figure
    // among words too), every other word of the body whole (words), every word of its caption
    // whole (captions); with the texts that come within a hair of what each column's texts read
    // as one need, and of what its words need (samples): those decide what it needs at a smaller
    // size too. A column's floor is the least it is set to: its texts read as one whole beside
    // the columns that lead every band (leads), and its words whole as far as the page holds
    // them there; a word wider than that breaks between its letters (cappedFloors).
    struct ColumnNeeds {
        std::vector<double> lines, ones, words, captions;
        struct Sample {
            size_t col;
            int font;
            QStringView text;       // within the cell's text
            double wide;
            bool one;               // a text read as one (or a figure): never broken
        };
        std::vector<Sample> samples;
        // The columns that lead every band where the columns continue on further pages (none
        // where cells span columns, which keep them side by side), and the printable width.
        std::vector<char> leads;
        double room = 0;
        // What a column's texts ask for at the least, uncapped: its widest word, text read as one
        // or caption word.
        double widest(size_t c) const { return std::max({ones[c], words[c], captions[c]}); }
        // The columns' floors at the sizes the cells print in now.
        std::vector<double> floors() const;
        // The floors from what the columns' texts read as one need (`ones`) and what their words
        // need (`words`): each text read as one whole; the words whole where the page holds them
        // beside the leading columns (those beside each other column's texts read as one), else
        // as wide as it holds.
        std::vector<double> cappedFloors(const std::vector<double> &ones, const std::vector<double> &words) const;
    };
    // The columns that lead every band of a grid's table (index 0 unused): those that name a row
    // (Table::namesRow), else the first; none where cells span columns or there is one column.
    static std::vector<char> leadingColumns(const Table &t, const std::vector<Anchor> &anchors);
    // A text wider than `room` even at the readable size asks for nothing.
    ColumnNeeds columnNeeds(const Table &t, const std::vector<Anchor> &anchors, const std::vector<QString> &texts,
                            double room);
    // The floors of the columns (index 0 unused) at a size (whole twips), from their samples.
    std::vector<double> floorsAt(const ColumnNeeds &need, int twips);
    // How the texts of a grid's columns of words wrap, in the sizes their cells print in now
    // (QePrintEngine_wrap.cpp): each text that may take more than one line, once per column, as
    // its words' widths and the blanks between them; the widths each such column is weighed at,
    // from its floor to its one-line width, and the lines each text takes there; per body row,
    // which text each such column holds and the lines its other cells take; the captions' words.
    // Widths are at the sizes the cells print in when it is made; at another size `f` times as
    // large, a column `width` wide sets its texts in `width - GridPads` over f of them.
    struct WrapModel {
        // Texts as their words: per word the blanks before it (NewLine: it starts a line of the
        // text's own) and its width; per text its first word, and one more at the end.
        static constexpr float NewLine = -1;
        std::vector<float> gaps, words;
        std::vector<quint32> textStart{0};
        struct Column {
            size_t col = 0;                         // the table's column
            std::vector<int> texts;                 // its texts that may wrap, each once
            std::vector<int> rowText;               // per body row: the index into texts, or -1
            std::vector<double> steps;              // text widths from its floor to one line
            bool oneLine = true;                    // its last step sets every text on one line
            std::vector<std::vector<quint16>> lines;    // per step, per text: the lines it takes
            std::vector<double> total;              // per step: the lines of every body row's text
        };
        std::vector<Column> cols;
        std::vector<int> colAt;                     // per table column: its index in cols, or -1
        std::vector<quint16> base;                  // per body row: the lines of its other cells
        // Per header row, per column (0 unused): its caption's text, or -1.
        std::vector<std::vector<int>> captions;
        // The words wider than their column's floor, which break between their letters where a
        // line cannot hold them: each with its place in `words`, its font and its text, in order.
        struct Long {
            quint32 word;
            int font;
            QString text;
        };
        std::vector<Long> longs;
        const Impl *engine = nullptr;
        // Per long word and width: the lines it takes broken, and the width of its last.
        mutable QHash<std::pair<quint32, double>, std::pair<int, double>> broken;
        // The lines a text takes set `width` wide (a word wider than that broken as it is drawn,
        // wordCuts).
        int linesOf(int text, double width) const;
        // The lines the word `word` (its width `wide`) takes set `width` wide, and the width of
        // its last.
        std::pair<int, double> brokenWord(quint32 word, double wide, double width) const;
    };
    // No column is weighed wider than `widest` (a text width).
    WrapModel wrapModel(const Table &t, const std::vector<Anchor> &anchors, const std::vector<QString> &texts,
                        const ColumnNeeds &need, double widest);
    // A grid's columns at one size, and the ways of dealing them into bands and widths
    // (QePrintEngine_share.cpp).
    struct Dealer;
    // One way to print a grid: its size, bands and widths, and the sheets it takes.
    struct GridWay;
    // The grid's columns at its own size, those that lead every band apart.
    Dealer gridDealer(const WrapModel &model, const ColumnNeeds &need, const std::vector<double> &w,
                      const PageRoom &page) const;
    // The same at a size of `twips`, the grid's own being `largest`.
    Dealer dealerAt(const Dealer &own, const ColumnNeeds &need, int twips, int largest, int bodyFont);
    // Every way to print the grid at every size from `readable` to `largest`.
    void everyWay(const Dealer &own, const ColumnNeeds &need, int readable, int largest, int bodyFont,
                  std::vector<GridWay> &ways);
    // Takes the rule's way of `ways`, each counted again on its texts measured at its size
    // (waysMeasuredAt) before it is taken; prints the cells at its size and sets its widths and bands.
    // False where no way is left (the paper is then refused).
    bool settleWay(const Table &t, std::vector<Anchor> &anchors, const std::vector<QString> &texts, const Dealer &own,
                   std::vector<GridWay> &ways, int largest, int bodyFont, std::vector<double> &w, Measured &m);
    void waysMeasuredAt(const Table &t, const std::vector<Anchor> &anchors, const std::vector<QString> &texts,
                        const Dealer &own, int twips, int bodyFont, std::vector<GridWay> &ways);
    // Why the paper cannot hold a grid's columns (`d`, at `twips` large): its column `wide` (a
    // text read as one, or a figure) cannot stand beside the columns that lead every band, or
    // (`wide` 0) those columns cannot stand on their own; what they need and what it holds, in
    // millimetres.
    QString narrowPaper(const QePrintEngine *q, const Table &t, const Dealer &d, int wide, int twips) const;
    // How the last grid's table measured chose (LastGridWays), every way kept where keepWays.
    inline static GridWays lastWays{};
    inline static bool keepWays = false;
    // A font (index into fonts) at most `twips` large: itself, or its face at that size.
    int atMost(int index, int twips);
    // Prints every cell of a grid's table, captions too, at most `twips` large: its font and
    // widest line.
    void capSize(std::vector<Anchor> &anchors, const std::vector<QString> &texts, int twips);
    // The paper as the user chose it, for a message: its name where it has one and its size as
    // oriented ("A6 (105 x 148 mm)").
    QString paperText(const QePrintEngine *q) const;
    // The anchors of the table with their fonts, looks and widest lines, and their texts as
    // printed (formatted by their columns).
    void findAnchors(const Table &t, Measured &m, std::vector<QString> &texts);
    void breakCells(const Table &t, Measured &m, const std::vector<QString> &texts);
    void rowHeights(const Table &t, Measured &m);

    // The padding a cell keeps round a text that needs the room: the side it is not aligned to
    // (both sides of centred text) gives way.
    static double tightPads(const Anchor &a);
    // Which words of a cell may be printed smaller: a document's header rows print every word
    // whole, as captions (a grid's break a word no column can hold, as its body does); the body
    // as its table says.
    static Shrink shrinkOf(const Table &t, const Anchor &a);
    // A word or figure of a cell as its lines break: at blanks where the table wraps, else each
    // line whole. `text` as it stands in the line (for its width), `word` without the blanks
    // round it (a line that does not wrap may hold several words).
    struct Piece {
        QStringView text;
        QStringView word;
        bool figure;
    };
    // The one walk of a cell's pieces that the word and figure rules share.
    template <typename Each>
    static void forEachPiece(const Table &t, QStringView text, Each &&each);
    // Widens the columns (widths w, index 0 unused) whose figures would print below
    // ReadableFigureSize, by as much as that takes, out of the other columns: first the room
    // their texts leave at their own size (a column of words wraps more), then the room down to
    // their words and figures at that size too. The table keeps its width; when the others
    // cannot give enough, the figures share what they can.
    void keepFiguresReadable(const Table &t, const std::vector<Anchor> &anchors, const std::vector<QString> &texts,
                             std::vector<double> &w);
    // Lays a table out at the current position across as many pages as it takes
    // (QePrintEngine_layout.cpp), step by step in a TablePages of its own.
    struct TablePages;
    void layoutTable(QePrintEngine *q, const Table &t);

    // ---- long work: how far it is, and being stopped ----------------------------------------
    // What a step throws when the progress asks to stop: BuildDoc catches it.
    struct Stopped {};
    // The progress of the document being built by BuildDoc; empty at any other time.
    Progress progress;
    // A table's layout tells how far it is in TableStages stages of its rows: a grid's rows read
    // (0), its cells found (1), broken into lines (2), and placed on the pages (3). One step:
    // row `row` of `rows` at `stage`; it throws Stopped when the progress says to stop.
    static constexpr int TableStages = 4;
    void tableStep(int stage, qint64 row, qint64 rows) const;
    // What laying tables out has cost since the program started (LayoutWork).
    inline static LayoutCost work{};
    // Per page, how many of its operations its page event drew: they come before the rest.
    std::vector<size_t> eventOps;

    // ---- grid layouts kept (QePrintEngine_kept.cpp) -------------------------------------------
    // What a grid's table (built, its columns' widths not yet set) is laid out from, as bytes:
    // the page set-up and where the table starts, the table's rows, columns and cells, and what
    // of the grid decides its columns' widths (its font, its columns' figure widths).
    std::string gridTableKey(const Table &t, const QeFlexGrid &grid, const std::vector<int> &cols) const;
    // Puts the pages a layout of the grid kept for `key` took in place of laying the table out
    // (the table being built is dropped); false when none was kept for it.
    bool takeKeptLayout(QePrintEngine *q, const QeFlexGrid *grid, const std::string &key);
    // Lays the table being built out (EndTable) and keeps what it took for `key`.
    void layOutAndKeep(QePrintEngine *q, const QeFlexGrid *grid, const std::string &key);
};

template <typename Each>
void QePrintEngine::Impl::forEachPiece(const Table &t, QStringView text, Each &&each)
{
    auto one = [&](QStringView piece) {
        const QStringView word = piece.trimmed();
        if (!word.isEmpty()) each(Piece{piece, word, isFigure(word)});
    };
    forEachParagraph(text, [&](QStringView para) {
        if (!t.wrap) {
            one(para);
            return;
        }
        for (qsizetype i = 0, n = para.size(); i < n;) {
            while (i < n && para[i] == QLatin1Char(' ')) ++i;
            qsizetype j = i;
            while (j < n && para[j] != QLatin1Char(' ')) ++j;
            if (j > i) one(para.mid(i, j - i));
            i = j;
        }
    });
}

class QPrinter;

namespace qeprint {

// A print job for a printer as the print dialog set it up: the printer (without its instance),
// the job's title, and the print system's options (paper, copies, collation, sides, orientation,
// colour, and those the dialog keeps for the print system itself), name and value.
struct PrinterJob {
    QString printer;
    QString title;
    std::vector<std::pair<QByteArray, QByteArray>> options;
};

// The job for the printer chosen in the dialog; an empty printer where none is chosen.
PrinterJob PrinterJobFor(const QPrinter &printer);

// Hands the whole PDF file `file` (a name that holds in this process) to the printer as one job,
// through the print system's client library, on a thread and a connection of its own. The
// calling thread waits under `progress` (asked between its waits, with the bytes handed over of
// the file's), which keeps its events running: false stops the hand-over, as does a print system
// silent for the time-out (QePrintEngine::SetPrintSystemTimeout). Either way a job the print
// system opened for the print and does not have whole is cancelled, within a few seconds more.
// An empty text once the print system has the print whole, or where the progress stopped it and
// no job is left (`*cancelled` then true); else what became of it: that the print system does
// not answer and the print was not handed over, what the print system said, and any job it
// opened that could not be cancelled.
QString HandToPrinter(const PrinterJob &job, const QString &file, const QePrintEngine::Progress &progress,
                      bool *cancelled);

} // namespace qeprint
