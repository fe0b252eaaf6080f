// The print-table helpers the documents are built with: spacer, table start, styled paragraph,
// styled cell, the company's header and footer pictures, and the company letter block.
#include "print/basVP.h"

#include "core/QeGlobals.h"
#include "core/QeServer.h"
#include "lists/ThisApp.h"
#include "platform/VB.h"
#include "platform/print/QePrintEngine.h"
#include "records/masters/Companies_class.h"

#include "PrintTestHelpers.h"
#include "TestSupport.h"

#include <QFile>
#include <QImage>
#include <QtTest>

#include <memory>

using namespace printtest;

// Qt Test runs each private slot as a test: initTestCase runs once, init and cleanup wrap every
// test function and every data row, and each *_data slot feeds rows to the slot of the same name.
// Each test builds its own print engine, but the company record and the two picture files are
// shared, so they are reset around every test.
class TestPrintTableHelpers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void spacer_data();
    void spacer();
    void startTable();
    void styledTextKeepsFont();
    void tableCellStyle_data();
    void tableCellStyle();
    void headerImages_data();
    void headerImages();
    void headerImagesOnEveryPage();
    void companyBlock();
    void companyBlockWithEmptyColumns();
    void companyBlockHidden();

private:
    // Owns the test database for the whole run; initTestCase stops every test if it did not open.
    std::unique_ptr<TestDatabase> m_db;
};

namespace {

// Writes a solid w×h picture as a JPEG to path, for the header and footer picture files. A failed
// save marks the test failed, but QVERIFY returns only from this helper, so the calling test keeps
// going.
void writePicture(const QString &path, int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(0, 90, 160));
    QVERIFY(img.save(path, "JPG"));
}

} // namespace

// Opens the database once before any test, and QVERIFY2 prints its error text if that fails.
void TestPrintTableHelpers::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
}

// Restores every company field the company-block tests read. This keeps the blanks set by
// companyBlockWithEmptyColumns and the name set by companyBlockHidden from reaching later tests.
// State 27 is the one companyBlock looks up by name.
void TestPrintTableHelpers::init()
{
    cCompany->setCompanyName(QStringLiteral("Shree Ganesh Traders"));
    cCompany->setAddressLine1(QStringLiteral("12 Market Road"));
    cCompany->setAddressLine2(QStringLiteral("Near Bus Stand"));
    cCompany->setCity(QStringLiteral("Pune"));
    cCompany->setPinCode(QStringLiteral("411001"));
    cCompany->setStateID(27);
    cCompany->setPhone1(QStringLiteral("9822012345"));
    cCompany->setPhone2(QStringLiteral("02024451234"));
    cCompany->setEmail(QStringLiteral("sales@ganesh.in"));
}

// Resets IsDevMode, which headerImages sets per row, and deletes both picture files so the next
// row or test starts with none. A header file left behind would add a picture to the "none" and
// "footer only" rows.
void TestPrintTableHelpers::cleanup()
{
    IsDevMode = false;
    QFile::remove(QeServer::GetPictureFileName(202, 1, 0));
    QFile::remove(QeServer::GetPictureFileName(202, 1, 1));
}

// A height of zero or below is not used as given; those rows expect the default of one text line
// plus padding.
void TestPrintTableHelpers::spacer_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("defaultHeight");
    QTest::newRow("300") << 300 << false;
    QTest::newRow("zero") << 0 << true;
    QTest::newRow("negative") << -50 << true;
}

// The border is set to 7 first so the test can see AddSpacer leave it at 0. The spacer must also
// close its table and draw nothing, only moving the cursor down.
void TestPrintTableHelpers::spacer()
{
    QFETCH(int, height);
    QFETCH(bool, defaultHeight);
    QePrintEngine vp;
    vp.StartDoc();
    vp.setTableBorder(7);
    // Cursor position before the spacer, used to measure how far it moved.
    const double y = vp.CurrentY();
    basVP::AddSpacer(&vp, height);
    QVERIFY(!vp.InTable());
    // An empty row: as high as one line of the current font plus the cell's room.
    const double expected = defaultHeight ? vp.TextHeight(QStringLiteral("X")) + 2 * PadY : height;
    QCOMPARE(vp.CurrentY() - y, expected);
    QVERIFY(vp.Pages()[0].ops.empty());
    QCOMPARE(vp.TableBorder(), 0);
}

// StartTable must leave the engine inside a table with the given row and column counts, and the
// tcRows cell property must report the same 5. EndTable closes the table again.
void TestPrintTableHelpers::startTable()
{
    QePrintEngine vp;
    vp.StartDoc();
    basVP::StartTable(&vp, 5, 12);
    QVERIFY(vp.InTable());
    QCOMPARE(vp.TableRows(), 5);
    QCOMPARE(vp.TableCols(), 12);
    QCOMPARE(vp.TableCell(QePrintEngine::tcRows).toInt(), 5);
    vp.EndTable();
}

// PrintStyledText draws one paragraph in its own font, then gives back the caller's font while
// leaving its alignment and colour in force. After the text its arguments are alignment 7, font
// name, size 14, colour 255 and bold, italic and underline. The engine reports TextAlign 7, yet
// the drawn text carries alignment 1, and colour 255 is drawn as pure red.
void TestPrintTableHelpers::styledTextKeepsFont()
{
    QePrintEngine vp;
    QePrintEngine::PrintFont before{QStringLiteral("Calibri"), 9.75, false, false, false};
    vp.setFont(before);
    vp.StartDoc();
    basVP::PrintStyledText(&vp, QStringLiteral("Forms GSTR-1"), 7, QStringLiteral("Arial"), 14, 255, true, true, true);
    QCOMPARE(vp.Font(), before);
    QCOMPARE(vp.TextAlign(), 7);
    QCOMPARE(vp.TextColor(), quint32(255));
    vp.Paragraph(QStringLiteral("next"));
    // Page 1's text operations in drawing order: the styled paragraph, then "next".
    const auto t = ops(vp, 1, Op::Text);
    QCOMPARE(t.size(), size_t(2));
    const QePrintEngine::PrintFont styled = vp.Fonts()[size_t(t[0]->font)];
    QCOMPARE(styled, (QePrintEngine::PrintFont{QStringLiteral("Arial"), 14, true, true, true}));
    QCOMPARE(int(t[0]->align), 1);
    QCOMPARE(QColor::fromRgba(t[0]->color), QColor(255, 0, 0));
    // The caller's next paragraph: still centred and red, in the font from before.
    QCOMPARE(vp.Fonts()[size_t(t[1]->font)], before);
    QCOMPARE(int(t[1]->align), 1);
    QCOMPARE(QColor::fromRgba(t[1]->color), QColor(255, 0, 0));
    // An empty text is an empty line.
    const double y = vp.CurrentY();
    basVP::PrintStyledText(&vp, QString(), 0, QStringLiteral("Calibri"), 8, 0, false, false, false);
    QVERIFY(vp.CurrentY() > y);
    // No third text operation appears, so the empty line only moves the cursor.
    QCOMPARE(ops(vp, 1, Op::Text).size(), size_t(2));
}

// An empty font name keeps the table's font name. A size of 5 keeps the table's 9.75 while 6 is
// used, so the cut-off lies between them. A back colour of -1 gives no fill, but 0 (black) is
// filled, so zero counts as a colour here.
void TestPrintTableHelpers::tableCellStyle_data()
{
    QTest::addColumn<QString>("fontName");
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<qint64>("back");
    QTest::addColumn<QString>("expectedName");
    QTest::addColumn<double>("expectedSize");
    QTest::addColumn<bool>("filled");
    QTest::newRow("table's font") << "" << 0 << qint64(-1) << "Calibri" << 9.75 << false;
    QTest::newRow("size 5 keeps the table's") << "" << 5 << qint64(-1) << "Calibri" << 9.75 << false;
    QTest::newRow("size 6 is taken") << "" << 6 << qint64(-1) << "Calibri" << 6.0 << false;
    QTest::newRow("named font") << "Verdana" << 8 << qint64(-1) << "Verdana" << 8.0 << false;
    QTest::newRow("yellow fill") << "Courier New" << 8 << qint64(65535) << "Courier New" << 8.0 << true;
    QTest::newRow("black fill") << "" << 9 << qint64(0) << "Calibri" << 9.0 << true;
}

// Builds a 1×2 table with both columns 3000 wide and puts the styled text in column 2, so any fill
// must start 3000 right of the left margin. After the text, SetTableCell takes alignment 8, font
// name, size, text colour 16711680, bold, italic, underline and back colour. The drawn text is
// expected to carry alignment 2 and pure blue.
void TestPrintTableHelpers::tableCellStyle()
{
    QFETCH(QString, fontName);
    QFETCH(int, fontSize);
    QFETCH(qint64, back);
    QFETCH(QString, expectedName);
    QFETCH(double, expectedSize);
    QFETCH(bool, filled);
    QePrintEngine vp;
    vp.setFont({QStringLiteral("Calibri"), 9.75, false, false, false});
    vp.StartDoc();
    basVP::StartTable(&vp, 1, 2);
    vp.setTableBorder(0);
    vp.setColWidth(1, 3000);
    vp.setColWidth(2, 3000);
    basVP::SetTableCell(&vp, 1, 2, QStringLiteral("Net Amount"), 8, fontName, fontSize, 16711680, true, false, true, back);
    vp.EndTable();
    // The text operations inside row 1, column 2.
    const auto t = cellTexts(vp, 1, 1, 1, 2);
    QCOMPARE(t.size(), size_t(1));
    const QePrintEngine::PrintFont f = vp.Fonts()[size_t(t[0]->font)];
    QCOMPARE(f.name, expectedName);
    QCOMPARE(f.size, expectedSize);
    QVERIFY(f.bold);
    QVERIFY(!f.italic);
    QVERIFY(f.underline);
    QCOMPARE(int(t[0]->align), 2);
    QCOMPARE(QColor::fromRgba(t[0]->color), QColor(0, 0, 255));
    const auto fills = ops(vp, 1, Op::Fill);
    QCOMPARE(fills.size(), filled ? size_t(1) : size_t(0));
    if (filled) {
        QCOMPARE(fills[0]->rect.left(), vp.MarginLeft() + 3000);
        QCOMPARE(fills[0]->rect.width(), 3000.0);
        // The fill is the back value as vb::ToQColor turns it into a colour, for example 65535 in
        // the yellow row.
        QCOMPARE(QColor::fromRgba(fills[0]->color), vb::ToQColor(quint32(back)));
    }
    // Bottom alignment: the text sits at the bottom of its row.
    QVERIFY(t[0]->rect.bottom() <= vp.CurrentY() - PadY + 0.01);
}

// Each row chooses which picture files exist, whether the header file holds bytes that are no
// picture, and developer mode. pictures is the count expected on page 1, and message is the only
// prompt expected. A broken header is skipped either way, and its error text appears only in
// developer mode.
void TestPrintTableHelpers::headerImages_data()
{
    QTest::addColumn<bool>("header");
    QTest::addColumn<bool>("footer");
    QTest::addColumn<bool>("brokenHeader");
    QTest::addColumn<bool>("devMode");
    QTest::addColumn<int>("pictures");
    QTest::addColumn<QString>("message");
    QTest::newRow("none") << false << false << false << false << 0 << "";
    QTest::newRow("footer only") << false << true << false << false << 1 << "";
    QTest::newRow("both") << true << true << false << false << 2 << "";
    QTest::newRow("broken header, quiet") << false << true << true << false << 1 << "";
    QTest::newRow("broken header, developer")
        << false << true << true << true << 1
        << "Error 481 (Invalid picture) in procedure Print_HeaderImage of Module basThisApplication";
}

// Margins of 700 left, 400 right, 2800 top and 1000 bottom fix the two boxes. The header box runs
// from y 300 down to the top margin (2500 high), and the footer box runs 700 down from the bottom
// margin's edge. Both are as wide as the page less 1100. The 400×400 footer picture keeps its
// square shape, so it fills the box's 700 height whenever the box is wider than 700.
void TestPrintTableHelpers::headerImages()
{
    QFETCH(bool, header);
    QFETCH(bool, footer);
    QFETCH(bool, brokenHeader);
    QFETCH(bool, devMode);
    QFETCH(int, pictures);
    QFETCH(QString, message);
    const QString headerFile = QeServer::GetPictureFileName(202, 1, 0);
    const QString footerFile = QeServer::GetPictureFileName(202, 1, 1);
    if (header) writePicture(headerFile, 1000, 200);
    if (brokenHeader) {
        QFile f(headerFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture at all");
    }
    if (footer) writePicture(footerFile, 400, 400);
    IsDevMode = devMode;
    // Collects the prompts raised while it exists; they are compared below with the row's message.
    ScriptedBoxes boxes;
    QePrintEngine vp;
    vp.setMarginLeft(700);
    vp.setMarginRight(400);
    vp.setMarginTop(2800);
    vp.setMarginBottom(1000);
    vp.StartDoc();
    basVP::Print_HeaderImage(&vp, 12345, 1);
    QCOMPARE(boxes.prompts(), message.isEmpty() ? QStringList() : QStringList{message});
    const auto p = ops(vp, 1, Op::Picture);
    QCOMPARE(int(p.size()), pictures);
    // Page width less the left and right margins (700 + 400).
    const double width = vp.PageWidth() - 1100;
    const QRectF headerBox(700, 300, width, 2500);
    const QRectF footerBox(700, vp.PageHeight() - 1000, width, 700);
    for (const Op *op : p) {
        // Half a twip of slack on each side lets a rounded picture rectangle still count as
        // inside.
        const bool inHeader = headerBox.adjusted(-0.5, -0.5, 0.5, 0.5).contains(op->rect);
        const bool inFooter = footerBox.adjusted(-0.5, -0.5, 0.5, 0.5).contains(op->rect);
        // Each picture must lie in exactly one of the two boxes.
        QVERIFY(inHeader != inFooter);
        const QRectF box = inHeader ? headerBox : footerBox;
        // Scaled to fit with its proportions: it fills the box in one direction.
        QVERIFY(std::abs(op->rect.width() - box.width()) < 0.5 || std::abs(op->rect.height() - box.height()) < 0.5);
        const QImage &img = vp.Pictures()[size_t(op->picture)];
        // The drawn rectangle's width over height must match the image's pixel ratio within 0.01,
        // for example 5 for the 1000×200 header.
        QVERIFY(std::abs(op->rect.width() / op->rect.height() - double(img.width()) / img.height()) < 0.01);
        // Without a good header picture, every drawn picture must be the footer one.
        if (!header) QVERIFY(inFooter);
    }
    // The current position is untouched.
    QCOMPARE(vp.CurrentY(), 2800.0);
}

// The page handler draws the pictures on each new page, and 120 paragraphs force at least two
// pages. With a 300 bottom margin, one picture per page shows that the footer is skipped when it
// has no room. That one picture is the header, ending above the 2800 top margin.
void TestPrintTableHelpers::headerImagesOnEveryPage()
{
    writePicture(QeServer::GetPictureFileName(202, 1, 0), 800, 100);
    QePrintEngine vp;
    vp.setMarginTop(2800);
    vp.setMarginBottom(300);      // no room below: the footer box has no height
    writePicture(QeServer::GetPictureFileName(202, 1, 1), 800, 100);
    // Registered before StartDoc so page 1 gets it too; the page number argument is ignored.
    vp.addPageHandler([](QePrintEngine &e, int) { basVP::Print_HeaderImage(&e, 0, 1); });
    vp.StartDoc();
    for (int i = 0; i < 120; ++i) vp.Paragraph(QStringLiteral("line %1").arg(i));
    vp.EndDoc();
    QVERIFY(vp.PageCount() >= 2);
    for (int page = 1; page <= vp.PageCount(); ++page) {
        const auto p = ops(vp, page, Op::Picture);
        QCOMPARE(p.size(), size_t(1));
        QVERIFY(p[0]->rect.bottom() <= 2800.5);
    }
}

void TestPrintTableHelpers::companyBlock()
{
    QePrintEngine vp;
    vp.setFont({QStringLiteral("Calibri"), 9.75, false, false, false});
    vp.StartDoc();
    const int width = int(vp.PageWidth() - vp.MarginLeft() - vp.MarginRight());
    basVP::PrintCompanyHeader(&vp, QString(), width, QString(), 7, false);
    // The state name must exist, or the address comparison would only prove a trailing space.
    const QString state = ThisApp::GetStateName(27);
    QVERIFY(!state.isEmpty());
    const auto name = cellTexts(vp, 1, 1, 1, 1);
    const auto address = cellTexts(vp, 1, 1, 2, 1);
    const auto phones = cellTexts(vp, 1, 1, 3, 1);
    QCOMPARE(name.size(), size_t(1));
    QCOMPARE(name[0]->text, QStringLiteral("Shree Ganesh Traders"));
    QCOMPARE(address[0]->text, QStringLiteral("12 Market Road Near Bus Stand Pune  411001 ") + state);
    QCOMPARE(phones[0]->text, QStringLiteral("Phone No. 9822012345,02024451234  Email : sales@ganesh.in"));
    QCOMPARE(vp.Fonts()[size_t(name[0]->font)], (QePrintEngine::PrintFont{QStringLiteral("Calibri"), 30, false, false, false}));
    QCOMPARE(vp.Fonts()[size_t(address[0]->font)].size, 16.0);
    QCOMPARE(vp.Fonts()[size_t(phones[0]->font)].size, 12.0);
    QCOMPARE(int(name[0]->align), 1);
    QCOMPARE(int(address[0]->align), 1);
    // Row 1 is 1000 twips high with the name in its middle.
    const double top = vp.MarginTop();
    QCOMPARE(name[0]->rect.center().y(), top + 500);
    // A line above and below the block, as wide as asked.
    const auto lines = ops(vp, 1, Op::Line);
    QCOMPARE(lines.size(), size_t(2));
    for (const Op *l : lines) {
        QVERIFY(isHorizontal(l));
        QCOMPARE(l->rect.left(), vp.MarginLeft());
        QCOMPARE(l->rect.right(), vp.MarginLeft() + width);
    }
    QCOMPARE(lines[0]->rect.top(), top);
    // The lower rule is drawn at the cursor's final position, closing the block.
    QCOMPARE(lines[1]->rect.top(), vp.CurrentY());
    // Row 2's text stands at its bottom, row 3's at its top.
    QCOMPARE(address[0]->rect.top(), top + 1000 + PadY);
    // The phones' top lies two paddings below the address's bottom: row 2's lower padding plus row
    // 3's upper one.
    QCOMPARE(phones[0]->rect.top(), address[0]->rect.bottom() + 2 * PadY);
}

void TestPrintTableHelpers::companyBlockWithEmptyColumns()
{
    cCompany->setAddressLine2(QString());
    cCompany->setPhone2(QString());
    QePrintEngine vp;
    vp.StartDoc();
    basVP::PrintCompanyHeader(&vp, QString(), 9000, QString(), 1, false);
    QCOMPARE(cellTexts(vp, 1, 1, 2, 1)[0]->text,
             QStringLiteral("12 Market Road  Pune  411001 ") + ThisApp::GetStateName(27));
    QCOMPARE(cellTexts(vp, 1, 1, 3, 1)[0]->text, QStringLiteral("Phone No. 9822012345,  Email : sales@ganesh.in"));
}

// When hidden, the block draws nothing, not even the name set above, yet it still moves the cursor
// down 2000.
void TestPrintTableHelpers::companyBlockHidden()
{
    cCompany->setCompanyName(QStringLiteral("Must not show"));
    QePrintEngine vp;
    vp.StartDoc();
    const double y = vp.CurrentY();
    basVP::PrintCompanyHeader(&vp, QString(), 9000, QString(), 1, true);
    QCOMPARE(vp.CurrentY() - y, 2000.0);
    QVERIFY(vp.Pages()[0].ops.empty());
}

// QTEST_MAIN builds the application object and runs every slot in order.
QTEST_MAIN(TestPrintTableHelpers)
#include "tst_printtablehelpers.moc"
