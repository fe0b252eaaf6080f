#pragma once
// QePrintEngine: the print-preview document every printed page of the program is built on.
// It speaks the vocabulary of the VSPrinter control the documents were written against:
// StartDoc / NewPage / EndDoc, margins and page size in twips (1440 to the inch), a current
// font, text colour and text alignment, paragraphs and free text at the current position
// (CurrentX, CurrentY), tables (StartTable, rows and columns, column widths, fixed or
// automatic row heights, cell texts and styles, column and row spans, rules above rows, border
// codes, header rows repeated on every page), pictures drawn into a box, a page event raised
// for every new page, and header and footer texts with page numbers.
//
// Everything is laid out as it is added and recorded as a list of drawing operations per page
// (twips from the page's top-left corner). The same operations are painted with QPainter into
// the preview (QeVSPrinter), onto a printer, or into a PDF file, so all three show the same
// pages; tests read the recorded operations.
//
// Codes:
// - alignment 0..8, horizontal position fastest: 0 left-top, 1 centre-top, 2 right-top,
//   3 left-middle, 4 centre-middle, 5 right-middle, 6 left-bottom, 7 centre-bottom,
//   8 right-bottom. Paragraphs use the horizontal part only.
// - table borders: 0 none, 1 a line below, 2 a line above, 3 above and below, 4 frame,
//   5 frame and row lines, 6 row and column lines without frame, 7 every line,
//   8 column lines without frame, 9 frame and column lines.
// - colours are stored values 0x00BBGGRR (red in the low byte); a back colour below 0 is no fill.
// - table rows and columns count from 1.

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QPrinter;
class QIODevice;
class QWidget;
class QeFlexGrid;
namespace QeSafeWrite {
class WorkFolder;
}

class QePrintEngine {
public:
    enum AlignSettings {
        alLeftTop = 0, alCenterTop = 1, alRightTop = 2,
        alLeftMiddle = 3, alCenterMiddle = 4, alRightMiddle = 5,
        alLeftBottom = 6, alCenterBottom = 7, alRightBottom = 8,
    };
    enum TableBorderSettings {
        tbNone = 0, tbBottom = 1, tbTop = 2, tbTopBottom = 3, tbBox = 4, tbBoxRows = 5,
        tbInner = 6, tbAll = 7, tbColumns = 8, tbBoxColumns = 9,
    };
    enum OrientationSettings { orPortrait = 0, orLandscape = 1 };
    // Settings of TableCell / setTableCell (the generic form of the typed table members).
    enum TableCellSettings {
        tcRows = 1, tcCols = 2, tcText = 3, tcAlign = 4, tcColWidth = 5, tcRowHeight = 6,
        tcRowHeightMin = 7, tcFontName = 8, tcFontSize = 9, tcFontBold = 10, tcFontItalic = 11,
        tcFontUnderline = 12, tcForeColor = 13, tcBackColor = 14, tcColSpan = 15, tcRowSpan = 16,
        tcRowRule = 17, tcColAlign = 18, tcColFormat = 19, tcChecked = 20, tcHeaderRows = 21,
    };
    enum PrintResult { prPrinted = 0, prCancelled = 1, prFailed = 2 };

    // The font of the control: what "the current font" means when it is read and put back.
    struct PrintFont {
        QString name = QStringLiteral("Arial");
        double size = 10;          // points
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool operator==(const PrintFont &) const = default;
    };

    // One recorded drawing operation; lengths in twips from the page's top-left corner.
    struct PageOp {
        enum Kind : quint8 { Text, Fill, Line, Picture, Box };
        Kind kind = Text;
        quint8 align = 0;          // Text: alignment code inside rect (one line of text)
        bool fields = false;       // Text: "%d" (page) and "%t" (pages) are replaced at EndDoc
        QRectF rect;               // Line: from rect.topLeft() to rect.bottomRight()
        QString text;
        int font = -1;             // index into Fonts()
        QRgb color = 0xff000000;
        double penWidth = 0;       // Line and Box
        int picture = -1;          // index into Pictures()
        int table = -1;            // the table it belongs to (numbered from 1 per document)
        int row = 0, col = 0;      // the table cell (1-based), 0 for lines of the table
        bool repeated = false;     // a header row printed again on a further page
    };
    struct Page {
        double width = 0;
        double height = 0;
        std::vector<PageOp> ops;
    };

    using PageHandler = std::function<void(QePrintEngine &engine, int page)>;
    // Builds a whole document on the engine it is handed (StartDoc to EndDoc), on the paper and
    // in the orientation that engine has.
    using DocBuilder = std::function<void(QePrintEngine &engine)>;
    // Tests stand in for the person at the printer dialog: accept (true) after setting up the
    // printer (a PDF output file, say, or the pages to print, which the dialog's From and To boxes
    // let go up to `lastPage`), or cancel (false).
    using PrintDialogDriver = std::function<bool(QPrinter &printer, int lastPage)>;
    // Long work (a document built by BuildDoc, laid out again and printed by PrintDoc, a PDF
    // written) tells how far it is between its steps, `done` of `total` (the rows of a table
    // laid out, the pages written), and asks whether to go on: false stops it, and it then
    // leaves nothing half done (see each).
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    QePrintEngine();
    QePrintEngine(const QePrintEngine &) = delete;
    QePrintEngine &operator=(const QePrintEngine &) = delete;
    virtual ~QePrintEngine();

    // ---- document -------------------------------------------------------------------------
    // Builds the document with `builder` here and keeps it: the document can then be laid out
    // again for other paper (PrintDoc does so for the print dialog's paper and orientation),
    // from the set-up it started with. A document started any other way has no builder.
    // Stopped by `progress`, it is false: the engine then holds no document, and its set-up is
    // as it was before.
    bool BuildDoc(const DocBuilder &builder, const Progress &progress = {});
    // Discards the previous document and starts page 1 (its page event is raised).
    void StartDoc();
    // Ends an open table, writes header and footer, resolves page numbers.
    void EndDoc();
    // Starts a new page: CurrentX/CurrentY go to the top-left margin corner; the page event is raised.
    void NewPage();
    // Drops the document.
    void KillDoc();
    bool IsDocOpen() const;
    bool IsDocEnded() const;
    int PageCount() const;
    int CurrentPage() const;                 // 1-based; 0 without a document

    // ---- page set-up (twips) ----------------------------------------------------------------
    int Orientation() const;
    void setOrientation(int orientation);    // 0 portrait, any other value landscape
    // Paper in portrait terms; the default is A4 (11906 x 16838).
    void setPaperSize(double widthTwips, double heightTwips);
    void setPaperSize(QPageSize::PageSizeId id);
    double PageWidth() const;                // as oriented
    double PageHeight() const;
    double MarginLeft() const;
    void setMarginLeft(double twips);
    double MarginRight() const;
    void setMarginRight(double twips);
    double MarginTop() const;
    void setMarginTop(double twips);
    double MarginBottom() const;
    void setMarginBottom(double twips);
    double CurrentX() const;
    void setCurrentX(double twips);
    double CurrentY() const;
    void setCurrentY(double twips);
    // Space above and below each paragraph.
    double SpaceBefore() const;
    void setSpaceBefore(double twips);
    double SpaceAfter() const;
    void setSpaceAfter(double twips);

    // ---- font and text style ------------------------------------------------------------------
    PrintFont Font() const;
    void setFont(const PrintFont &font);
    QString FontName() const;
    void setFontName(const QString &name);
    double FontSize() const;
    void setFontSize(double points);
    bool FontBold() const;
    void setFontBold(bool on);
    bool FontItalic() const;
    void setFontItalic(bool on);
    bool FontUnderline() const;
    void setFontUnderline(bool on);
    quint32 TextColor() const;
    void setTextColor(quint32 color);
    int TextAlign() const;
    void setTextAlign(int code);

    // ---- text ------------------------------------------------------------------------------
    // One paragraph across the printable width in the current font, colour and alignment,
    // wrapped, continued on a new page when it runs past the bottom margin. It ends the line;
    // an empty text gives an empty line.
    void Paragraph(const QString &text);
    // Text at the current position, left to right; each line break ("\r\n", "\n" or "\r") goes
    // to the next line at the left margin. CurrentX ends after the last piece.
    void Text(const QString &text);
    // Text in a box anywhere on the current page (header, footer, page events); the current
    // position does not move. With pageFields "%d" becomes the page number and "%t" the
    // number of pages once the document ends.
    void TextBox(const QString &text, double left, double top, double width, double height,
                 int align = alLeftTop, bool pageFields = false);
    // Width of the longest line and height of all lines of a text in the current font.
    double TextWidth(const QString &text) const;
    double TextHeight(const QString &text) const;
    // Header and footer on every page: "left|centre|right"; "%d" page number, "%t" pages.
    QString Header() const;
    void setHeader(const QString &text);
    QString Footer() const;
    void setFooter(const QString &text);
    PrintFont HeaderFont() const;
    void setHeaderFont(const PrintFont &font);

    // ---- drawing ---------------------------------------------------------------------------
    // Draws a picture into a box on the current page; with fit it keeps its proportions and is
    // centred in the box. False (nothing drawn) for an empty picture or a box without area.
    bool DrawPicture(const QImage &picture, double left, double top, double width, double height,
                     bool fit = true);
    void DrawLine(double x1, double y1, double x2, double y2);
    double PenWidth() const;
    void setPenWidth(double twips);

    // ---- tables ----------------------------------------------------------------------------
    // A table is built between StartTable and EndTable and laid out at EndTable at the current
    // position, below what stands above it; CurrentY then stands below its last row. A row (or
    // rows joined by a row span) that does not fit what is left of the page goes to the next
    // page; one taller than a page starts where it stands (the first one under the header rows
    // too, when a line of it fits there) and goes on over the next pages, every text at the top
    // of its cell, the header rows heading every further page. Each page's part of it ends, in
    // every cell, below the last whole line of that cell's own size the page holds; the next
    // part goes on from the next line. It ends on the page its texts end on.
    void StartTable();
    void EndTable();
    bool InTable() const;
    // Border code of the tables; it stays as set for the following tables.
    int TableBorder() const;
    void setTableBorder(int code);
    quint32 TableBorderColor() const;
    void setTableBorderColor(quint32 color);
    double TableBorderWidth() const;
    void setTableBorderWidth(double twips);
    int TableRows() const;
    void setTableRows(int rows);
    int TableCols() const;
    void setTableCols(int cols);
    // A column without a width of its own shares the room the set columns leave (1440 twips
    // each when that room is too small). Columns wider together than the printable width are
    // scaled down to it when the table is laid out; columns that fit keep their widths. A
    // column too narrow to print its figures at 7 points (or at their own size, when that is
    // less) is widened as far as that takes, by the room the other columns' texts leave and
    // then down to their words at 7 points; the table keeps its width.
    double ColWidth(int col) const;
    void setColWidth(int col, double twips);
    // 0: the row's height follows its text; above 0: the row is that high, or as high as its
    // text needs when that is more. Cell texts break at blanks; a word or figure wider than its cell is printed
    // in a smaller size of its font that fits (a figure not below 7 points where its table can
    // give it the room), never split over lines.
    double RowHeight(int row) const;
    void setRowHeight(int row, double twips);
    // Automatic rows are at least this high.
    void setRowHeightMin(int row, double twips);
    // No row grows beyond this (0: no limit); text that does not fit is cut.
    void setTableMaxRowHeight(double twips);
    // Rows 1..n are printed again at the top of every further page the table runs onto.
    void setTableHeaderRows(int rows);
    // Off: every line of a cell text stays one line (printed smaller when that lets it fit).
    void setTableWordWrap(bool on);
    QString CellText(int row, int col) const;
    void setCellText(int row, int col, const QString &text);
    void setCellAlign(int row, int col, int code);
    void setCellFontName(int row, int col, const QString &name);   // empty: the table's font
    void setCellFontSize(int row, int col, double points);         // 0: the table's size
    void setCellFontBold(int row, int col, bool on);
    void setCellFontItalic(int row, int col, bool on);
    void setCellFontUnderline(int row, int col, bool on);
    void setCellForeColor(int row, int col, quint32 color);
    void setCellBackColor(int row, int col, qint64 color);         // below 0: no fill
    // A check box in the cell: 0 none, 1 ticked, 2 not ticked.
    void setCellChecked(int row, int col, int state);
    void setCellColSpan(int row, int col, int span);
    void setCellRowSpan(int row, int col, int span);
    // A rule along the top edge of a row, across the whole table.
    void setRowRule(int row, bool on);
    // Alignment and number/date format of a whole column (a cell's own alignment wins).
    void setColAlign(int col, int code);
    void setColFormat(int col, const QString &format);
    // The heights (twips) the rows of the table being built take when it ends as it stands;
    // index 0 is unused. Empty without a table.
    std::vector<double> TableRowHeights();
    // The generic form: row and col as the setting needs them (0 where not used).
    QVariant TableCell(int setting, int row = 0, int col = 0) const;
    void setTableCell(int setting, int row, int col, const QVariant &value);

    // Lays out a grid as a table at the current position: its shown rows and columns, widths,
    // alignments, shown texts, fonts, colours and check boxes, its fixed rows repeated on
    // every page. Each column is as wide as what it holds. On paper narrower than that, as a
    // typesetter would set it: a text a reader reads as one (a figure, a date, a voucher number
    // or code: a column of figures or dates, or one its maker marks so, QeFlexGrid::ColReadAsOne)
    // prints whole on one line, every other text wraps only at its blanks, and no word is cut
    // where a column can hold it: each column is at least as wide as its widest word, its
    // caption's included, as far as the page holds that beside the columns that name a row; a
    // word wider than that breaks between its letters, not one of them lost. One rule sets the
    // body's size (the captions' too), the bands of columns and their widths: of every way to
    // print the grid (a body size from 7 pt up to the grid's own, in steps fine enough that the
    // next step changes the print; the columns dealt into bands in their order with the naming
    // columns leading each band after the first; the room over the floors shared where it spares
    // most lines), take those within a tenth of the fewest sheets any way takes; of those, the
    // fewest bands; then the largest size; then the fewest sheets. Each way is counted in sheets
    // as it prints: a row as high as its tallest cell across the bands, each band of rows on as
    // many pages in every band, the captions on each page. The table starts where it stands, so
    // the first page carries rows below what stands above them; the first page of each further
    // band of columns leaves that room blank. Where the columns continue on further pages, as a
    // spreadsheet prints a sheet wider than its paper, each band of rows is followed by the pages
    // of the rest of its columns, laid out alike: the first band keeps the grid's order, each
    // further one is led by the columns that name a row (those its window marks,
    // QeFlexGrid::ColNamesRow, else its fixed columns and its first column of codes) at their
    // widest word. Every page of a grid's print of more pages than one says which it is, of how
    // many, and which band of the columns it holds, in its bottom margin (the rows end above that
    // line where the margin cannot hold it). Every cell keeps its padding. Each row is as high as
    // its texts at the printed widths. A paper too short for the captions and one line, or too
    // narrow for a column's figures or texts read as one at 7 points beside the columns that
    // name a row, lays none of it out and says so (LayoutProblem).
    // A grid laid out before, unchanged, at the same place of the same page set-up (its texts,
    // looks, fonts and figures as it prints them, the paper, orientation and margins, the font
    // and borders, where on the page the table starts) takes the pages it was laid out on then,
    // and what the paper could not hold of it: nothing is measured or laid out again. The last
    // two layouts of a grid are kept while the grid lives.
    void RenderControl(const QeFlexGrid *grid);
    // What laying tables out has cost since the program started: tables measured (their
    // columns' widths worked out and every cell broken into lines), and grids whose pages came
    // from a layout kept (RenderControl).
    struct LayoutCost {
        qint64 tablesMeasured = 0;
        qint64 gridsReused = 0;
    };
    static LayoutCost LayoutWork();
    // How the last grid's table measured for its columns (RenderControl) chose among the ways to
    // print it: the body's size in twips, the bands of columns, the sheets that way takes and the
    // fewest any way takes (all 0 where its texts stand on one line side by side, or the paper
    // cannot hold it). Where ways are kept (KeepGridWays, for a check of the choice), what they
    // take at every size: the lines of every row, header rows first, of the columns side by side
    // (oneBand: empty where they do not stand so), of the naming columns at their floors with the
    // lines no width changes (leads), and of the other columns `others[i]` to `others[j]` as a
    // band beside them (band[i][j]: empty where they do not stand so); a way's row takes the most
    // lines any of its parts gives it, and is that many line heights high and `pad` more. Its
    // table starts with `first` of the page's `page` below it.
    struct GridWays {
        int twips = 0, bands = 0, sheets = 0, fewest = 0;
        std::vector<int> names, others;     // the table's columns (from 1)
        int headerRows = 0;
        double first = 0, page = 0, pad = 0;
        struct AtSize {
            int twips = 0;
            double lineHeight = 0;
            std::vector<quint16> oneBand, leads;
            std::vector<std::vector<std::vector<quint16>>> band;
        };
        std::vector<AtSize> sizes;
    };
    static GridWays LastGridWays();
    static void KeepGridWays(bool keep);
    // What the document could not lay out, said for the user: a grid whose captions and one line
    // the paper's printable height cannot hold, or whose columns its printable width cannot
    // hold at 7 points (nothing of it is drawn then). Empty when all of it was laid out.
    QString LayoutProblem() const;
    // The widths columns print at on a page `room` wide: as they are when together they fit;
    // otherwise every column is as wide as one level within its floor (floors[i], 0 where not
    // given) and its width, the level chosen so that they fill the room: a column narrower than
    // the level keeps its width, one whose floor is above it keeps its floor, and the others
    // share what is left evenly. Floors wider together than the room (by more than the rounding
    // of their sum) are not kept.
    static std::vector<double> FitColumns(const std::vector<double> &widths, double room,
                                          const std::vector<double> &floors = {});

    // ---- events ----------------------------------------------------------------------------
    // Handlers run for every new page, after CurrentX/CurrentY have moved to its top; they may
    // draw with TextBox, DrawPicture and DrawLine. Returns an id for removePageHandler.
    int addPageHandler(PageHandler handler);
    void removePageHandler(int id);

    // ---- the recorded document -------------------------------------------------------------
    const std::vector<Page> &Pages() const;
    const std::vector<PrintFont> &Fonts() const;
    const std::vector<QImage> &Pictures() const;
    // The texts of a page (1-based) in drawing order.
    QStringList PageTexts(int page) const;
    // The first page (1-based) that shows a text containing `text`; 0 when none does.
    int FindPage(const QString &text) const;

    // ---- output ----------------------------------------------------------------------------
    // Paints one page (1-based) with the painter set to twips (callers scale it).
    void RenderPage(QPainter &painter, int page) const;
    // Writes the document as a PDF file. False with a reason when the file cannot be written
    // (nothing is left behind then); an existing file is replaced only on success.
    // Stopped by `progress`, it writes nothing (an earlier file stays as it was) and is false.
    bool ExportPDF(const QString &path, QString *error = nullptr, const Progress &progress = {}) const;
    // Writes the document as the PDF file `name` in a working folder of the program's own, by
    // the folder's handle (QeSafeWrite::WorkFolder::write). False with a reason as above.
    bool ExportPDF(const QeSafeWrite::WorkFolder &folder, const QString &name, QString *error = nullptr,
                   const Progress &progress = {}) const;
    // Shows the printer dialog and prints the document; the dialog's Cancel prints nothing. Every
    // page goes on the paper, in the orientation, the dialog chose: a document built through
    // BuildDoc is laid out again for it where its pages are not on that paper (so every row and
    // column is on some page); any other page that does not fit it is printed smaller, whole.
    // The dialog's page range reaches far past the preview's pages (up to LastPageOffered), since
    // the paper chosen in it may take more; a range that starts past the document's last page on
    // that paper prints nothing and is prFailed, saying how many pages there are.
    // The chosen pages come as often as the copies ask, collated or not and last page first as
    // the dialog says. A file the dialog names (Print to File) is written here as a PDF through
    // QeSafeWrite, never by the printer by its name: a refused link or any other failure is
    // prFailed with the reason. A print for a printer is written whole as a PDF into a spool file
    // of the program's own (a QeSafeWrite::WorkFolder in the temporary folder) and only then
    // handed to the printer, as one job with the dialog's settings (the print system makes the
    // copies, collated as asked); the file is removed either way. The hand-over runs off the
    // calling thread, which waits for it under `progress` (its events keep running) and gives it
    // up once the print system has been silent for the time-out (SetPrintSystemTimeout): one
    // whole job or none, a job opened for a print not taken whole being cancelled. A spool file
    // that cannot be written, a print the print system does not take, or one it does not answer
    // for, is prFailed with the reason (and any job that could not be cancelled).
    // Stopped by `progress` (which is asked once the dialog has closed), nothing is printed (the
    // printer is handed nothing, or the job opened for it is cancelled, no spool file is left, a
    // file stays as it was) and it is prCancelled; prFailed, saying so, where the print system
    // did not cancel a job it opened.
    // The dialog opens on the paper, orientation and margins it was last accepted with for this
    // kind of print while the program runs (ChosenPage of PrintKind), before that on the first
    // page's paper and orientation; accepted, it keeps them for this kind alone. While it
    // is open the document's name is the file name its Print to File suggests: `docName` as one
    // line, each "/" in it (which would name folders) as "-", cut at a whole character to what a
    // file name may hold (255 bytes) with ".pdf" after it. The job and the file keep `docName`
    // as their title.
    PrintResult PrintDoc(QWidget *parent = nullptr, int copies = 1, const QString &docName = QString(),
                         QString *error = nullptr, const Progress &progress = {}) const;
    // A new stand-in for the person at the dialog finds nothing chosen yet, for any kind of
    // print (ChosenPage).
    static void SetPrintDialogDriver(PrintDialogDriver driver);
    // How long the print system may stay silent while a print is handed to it before it is taken
    // not to answer (30 seconds; 0 or less sets that again). Tests shorten it to see it run out.
    static void SetPrintSystemTimeout(int ms);

    // ---- what the print dialog was accepted with, kept per kind of print while the program runs
    // The kind of print this document is (the invoice, the voucher, one grid window's list): the
    // print dialog keeps its choice for the kind, so that a ledger printed on small paper turned
    // sideways leaves the invoice on its own paper. Empty, the default, is a kind of its own.
    void setPrintKind(const QString &kind);
    QString PrintKind() const;
    // The paper, orientation and margins the print dialog was last accepted with for a kind of
    // print; none before its first time. They live in memory only: nothing of them is written to
    // a file.
    static std::optional<QPageLayout> ChosenPage(const QString &kind);
    // An orientation chosen in a print window of that kind after that: its next dialog opens on
    // it. Nothing changes for a kind with nothing chosen.
    static void ChooseOrientation(const QString &kind, int orientation);
    // From now on documents are laid out on the paper chosen for this engine's kind of print, in
    // its orientation. False, changing nothing, while none was chosen for the kind.
    bool TakeChosenPage();
    // After a print whose dialog was accepted: the document PrintDoc laid out again for the paper
    // chosen there becomes this one (its pages, set-up and builder), so that the preview shows,
    // exports and mails what was printed without laying it out a second time. True when this
    // document is on the paper chosen for its kind now (taken, or on it already); false when it
    // still needs laying out on it (a document not built through BuildDoc, a layout stopped).
    bool TakeLaidOutForChosenPaper();
    // The last page the printer dialog's From and To boxes reach, whatever the preview's count.
    static constexpr int LastPageOffered = 99999;

    // Font family used for a requested name (Calibri, Arial, Courier New and Times map to the
    // metric-compatible Carlito and Liberation faces when the original is not installed).
    static QString ResolveFamily(const QString &name);

protected:
    // Called when a document starts, gains a page, or ends (the preview repaints).
    virtual void documentChanged() {}

private:
    // Writes the document as a PDF titled `title` into `file`: an empty text, or what went wrong.
    QString writePDF(QIODevice &file, const QString &title, const Progress &progress) const;
    // The document built again by its builder on paper of this size (twips, as oriented), from
    // the set-up it started with; none when the progress stopped it.
    std::unique_ptr<QePrintEngine> laidOutFor(const QSizeF &paper, const Progress &progress) const;

    struct Impl;
    std::unique_ptr<Impl> d;
};
