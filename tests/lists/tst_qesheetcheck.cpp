// Reading a finished workbook back: hand-made zips, whole and damaged in the ways a full disk or
// a broken file damages them, each refused with what is wrong; and the workbooks the reports
// export, as a spreadsheet program prints them.
#include "lists/QeSheetCheck.h"

#include "core/QeCDlg.h"
#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "platform/Settings.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "reports/QeCheckDateEdit.h"
#include "reports/frmChild_Reports.h"
#include "reports/frmRpt_Outstanding.h"
#include "reports/frmRpt_QuickLedger.h"

#include "SheetReaders.h"
#include "TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QDateEdit>
#include <QFileDialog>
#include <QFontInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <zlib.h>

using QeSheetCheck::SheetTally;

namespace {

// One part of a hand-made zip.
struct ZipPart {
    QByteArray name;
    QByteArray content;
    // When true, the part's bytes are packed with raw deflate and marked as method 8; when false,
    // they are stored as they are and marked as method 0.
    bool deflated = true;
};

// A hand-made zip and where its records are, for tests that damage them.
struct Zip {
    QByteArray bytes;
    QList<qint64> locals;    // each part's local header
    // These offsets, like those in locals, count from the start of bytes, because zipOf shifts
    // them once the directory has been appended.
    QList<qint64> entries;   // each part's entry in the central directory
    qint64 end = 0;          // the end record
};

// Writes the low 16 bits of v with the low byte first, as zip fields are laid out; 0x0102 becomes
// the bytes 02 01.
void put16(QByteArray &out, quint32 v)
{
    out.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}

// Writes the low half and then the high half, so the four bytes come out little-endian; 0x04034b50
// is written as 50 4b 03 04.
void put32(QByteArray &out, quint32 v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// Reads back a little-endian field by folding the bytes from at + 3 down to at; at must leave four
// bytes in the array.
quint32 get32(const QByteArray &bytes, qint64 at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | uchar(bytes[at + i]);
    return v;
}

// Overwrites the four bytes at at, keeping the array's length, so the offsets recorded in a Zip
// still point at the same records after a field is damaged.
void set32(QByteArray &bytes, qint64 at, quint32 v)
{
    QByteArray field;
    put32(field, v);
    bytes.replace(at, 4, field);
}

// Negative window bits make zlib write a bare deflate stream with no zlib header or checksum,
// which is the form zip method 8 holds. The output is sized by deflateBound so that one Z_FINISH
// call fits the whole stream, and it is then cut to total_out.
QByteArray rawDeflate(const QByteArray &in)
{
    z_stream zs{};
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&zs, uLong(in.size()))), Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    zs.avail_in = uInt(in.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

// Each local header takes 30 fixed bytes and then the name; its central entry takes 46 fixed bytes
// and then the name. The entries are built in a separate buffer and appended after the last part's
// data, followed by a 22-byte end record. The checksum is taken over the unpacked content, and the
// two sizes are the packed and unpacked lengths.
Zip zipOf(const QList<ZipPart> &parts)
{
    Zip zip;
    QByteArray directory;
    for (const ZipPart &part : parts) {
        const QByteArray data = part.deflated ? rawDeflate(part.content) : part.content;
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(part.content.constData()), uInt(part.content.size())));
        const quint16 method = part.deflated ? 8 : 0;
        // The header's offset is taken before any of its bytes are written, so it points at the
        // signature.
        zip.locals << zip.bytes.size();
        put32(zip.bytes, 0x04034b50);
        put16(zip.bytes, 20);
        put16(zip.bytes, 0);
        put16(zip.bytes, method);
        put32(zip.bytes, 0);   // time and date
        put32(zip.bytes, crc);
        put32(zip.bytes, quint32(data.size()));
        put32(zip.bytes, quint32(part.content.size()));
        put16(zip.bytes, quint32(part.name.size()));
        put16(zip.bytes, 0);
        zip.bytes += part.name;
        // This is the value written as the last fixed field (offset 42) of the part's central
        // entry.
        const qint64 local = zip.locals.last();
        zip.bytes += data;

        // Until the directory is appended, this offset counts from the start of the directory
        // buffer.
        zip.entries << directory.size();
        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, 0);
        put16(directory, method);
        put32(directory, 0);
        put32(directory, crc);
        put32(directory, quint32(data.size()));
        put32(directory, quint32(part.content.size()));
        put16(directory, quint32(part.name.size()));
        put32(directory, 0);   // extra and comment lengths
        put32(directory, 0);   // disk and internal attributes
        put32(directory, 0);   // external attributes
        put32(directory, quint32(local));
        directory += part.name;
    }
    // Adds the length of all the local headers and their data, which is where the directory will
    // begin.
    for (qint64 &entry : zip.entries)
        entry += zip.bytes.size();
    const qint64 start = zip.bytes.size();
    zip.bytes += directory;
    zip.end = zip.bytes.size();
    put32(zip.bytes, 0x06054b50);
    // Both disk numbers are zero, for a zip on a single disk.
    put32(zip.bytes, 0);
    // The number of entries on this disk (offset 8) and in total (offset 10). Tests lower both
    // fields to fake a short directory.
    put16(zip.bytes, quint32(parts.size()));
    put16(zip.bytes, quint32(parts.size()));
    // The directory's size sits at offset 12 and its start at offset 16 of the end record.
    put32(zip.bytes, quint32(directory.size()));
    put32(zip.bytes, quint32(start));
    // The comment length is last, so a test can chop these two bytes and write a longer comment.
    put16(zip.bytes, 0);
    return zip;
}

const QByteArray Head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                        "<dimension ref=\"A1:B3\"/><sheetData>";
const QByteArray Row1 = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Party</t></is></c>"
                        "<c r=\"B1\" t=\"inlineStr\"><is><t>Amount</t></is></c></row>";
// The entity reads back as one character, so this text counts as the 10 characters of "Ram &
// Sons".
const QByteArray Row2 = "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Ram &amp; Sons</t></is></c>"
                        "<c r=\"B2\"><v>1234.5</v></c></row>";
// xml:space keeps the spaces, so the text counts as 5 characters.
const QByteArray Row3 = "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> Zed </t></is></c>"
                        "<c r=\"B3\"><v>-20</v></c></row>";
const QByteArray Tail = "</sheetData></worksheet>";
// 3 rows and 6 cells; the two numbers are values, not text, so the text comes to 5 + 6 + 10 + 5 =
// 26 characters.
const QByteArray Sheet = Head + Row1 + Row2 + Row3 + Tail;
// What was written into that sheet: "Party", "Amount", "Ram & Sons", " Zed ".
const SheetTally Written{3, 6, 26};

const QByteArray SheetName = "xl/worksheets/sheet1.xml";

// A workbook's parts, with `sheet` as its first sheet.
QList<ZipPart> workbook(const QByteArray &sheet, bool deflated = true)
{
    // The sheet is the fourth of the five parts (index 3), and the last part is a stored part that
    // is not XML. Whole workbooks are expected to pass with that part in them.
    return {
        {"[Content_Types].xml",
         "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>",
         deflated},
        {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>", deflated},
        {"xl/workbook.xml", "<workbook><sheets><sheet name=\"Sheet1\" sheetId=\"1\"/></sheets></workbook>", deflated},
        {SheetName, sheet, deflated},
        {"docProps/thumbnail.jpeg", QByteArray("\xff\xd8 not XML \xff\xd9", 13), false},
    };
}

// A party of a long name with a sale in March 2024 (a GSTR-1 summary month), ledger lines of long
// remarks in April 2024, and a second debtor: the texts the reports below export.
const char *const ReportSeed[] = {
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, GSTNo, RegTypeID, StateID, CreatedByID) "
    "Values (200, 'Chattopadhyaya Enterprises Private Limited', 27, 27, '27AAAPA1234A1Z5', 2, 21, 1)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, CreatedByID) Values (201, 'Mahalakshmi Wholesale Merchants', 27, 27, 1)",
    "Insert Into Products (ProductID, ProductCode, ProductName, HSNCode, IsService, ProdUnitID, AltUnitID, CreatedByID) "
    "Values (10, 'SR', 'Steel Rod', '7214', 0, 1, 1, 1)",
    "Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, AccountID, InvAccID, IsInterstate, "
    "CancelStatus, NetAmount, PayModeID, CreatedByID, FinYear) Values (1, 7, 1, 'N/1', '2024-03-01 00:00:00', 200, 2, 0, 0, 11800000, 2, 1, '23-24')",
    "Insert Into VoucherDetails (VoucherID, ProductID, TaxableAmount, CGST, SGST, IGST, Cess, IsService) "
    "Values (1, 10, 10000000, 900000, 900000, 1800000, 0, 0)",
    "Insert Into Trans (TransID, VoucherTypeID, VoucherID, VoucherNoString, VoucherDate, CancelStatus, Narration, CreatedByID) "
    "Values (101, 1, 101, 'JRNL/14523', '2024-04-02 00:00:00', 0, 'adjusted', 1)",
    "Insert Into TransDetails (TransID, VoucherID, VoucherTypeID, AccountID, RevAccID, DebitAmount, CreditAmount, AmtAdjusted, "
    "Remarks, HideTransaction, DrCrID) Values (101, 101, 1, 200, 201, 98765432.5, 0, 0, "
    "'Amount adjusted between parties on 02/04/2024, JV JRNL-14523', 0, 1)",
    "Insert Into Trans (TransID, VoucherTypeID, VoucherID, VoucherNoString, VoucherDate, CancelStatus, Narration, CreatedByID) "
    "Values (102, 3, 102, 'RCPT/0001', '2024-04-03 00:00:00', 0, 'paid', 1)",
    "Insert Into TransDetails (TransID, VoucherID, VoucherTypeID, AccountID, RevAccID, DebitAmount, CreditAmount, AmtAdjusted, "
    "Remarks, HideTransaction, DrCrID) Values (102, 102, 3, 200, 1, 0, 1250, 0, 'Cheque Deposited Wednesday Morning', 0, 2)",
    "Insert Into TransDetails (TransID, VoucherID, VoucherTypeID, AccountID, RevAccID, DebitAmount, CreditAmount, AmtAdjusted, "
    "Remarks, HideTransaction, DrCrID) Values (102, 102, 3, 201, 1, 4321.75, 0, 0, 'opening', 0, 1)",
};

} // namespace

// Runs two data-driven tests: the check of hand-made zip bytes, and the round trip of three
// reports through their exported workbooks.
class TestQeSheetCheck : public QObject {
    Q_OBJECT
private slots:
    void checkWorkbook_data();
    void checkWorkbook();
    void reportsPrintWhole_data();
    void reportsPrintWhole();
};

// Each row pairs the bytes of a file with the start of what the check should say about them. An
// empty fault means the check must say nothing.
void TestQeSheetCheck::checkWorkbook_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("fault");   // what the check says, up to its first differing detail
    const QString sheet = QString::fromLatin1(SheetName);
    // Built once, so the rows that damage it can use its recorded offsets.
    const Zip whole = zipOf(workbook(Sheet));
    // The sheet's position in the list from workbook(), which indexes both locals and entries.
    const int sheetIndex = 3;

    QTest::newRow("whole") << whole.bytes << "";
    QTest::newRow("whole, stored") << zipOf(workbook(Sheet, false)).bytes << "";
    // A comment that holds an end record's mark is no end record.
    QTest::newRow("whole, with a comment at the end") << [&] {
        // 30 bytes that begin with the end record's mark. The real end record's comment length is
        // rewritten to cover them, so a search from the end meets this mark before it meets the
        // true record.
        const QByteArray comment = "PK\x05\x06" + QByteArray(26, 'x');
        QByteArray bytes = whole.bytes;
        // Drops the zero comment length that zipOf wrote last.
        bytes.chop(2);
        put16(bytes, quint32(comment.size()));
        return bytes + comment;
    }() << "";

    // The parts as a full disk leaves them: the zip is sound, the content is not.
    QTest::newRow("sheet cut short") << zipOf(workbook(Sheet.left(Sheet.size() / 2))).bytes
                                     << "the part " + sheet + " ends before its XML does";
    QTest::newRow("part empty") << [] {
        QList<ZipPart> parts = workbook(Sheet);
        // An empty part is reported as XML that ends early, the same as a part that was cut.
        parts[0].content.clear();
        return zipOf(parts).bytes;
    }() << "the part [Content_Types].xml ends before its XML does";
    // The 40-byte cut and the 50-byte start both fall inside tags, so the tags no longer nest. The
    // expected text stops before the column number.
    QTest::newRow("sheet spliced, not well-formed") << zipOf(workbook(Head + Row1.left(40) + Row3.mid(50) + Tail)).bytes
                                                    << "the part " + sheet + " is not well-formed XML (line 2, column";
    QTest::newRow("relations spliced, not well-formed") << [] {
        QList<ZipPart> parts = workbook(Sheet);
        // The closing tag names an element that was never opened.
        parts[1].content = "<Relationships><Relationship Id=\"rId1\"></Relation>";
        return zipOf(parts).bytes;
    }() << "the part _rels/.rels is not well-formed XML";
    // Row 2 is gone: 2 rows, 4 cells and 5 + 6 + 5 = 16 characters.
    QTest::newRow("sheet spliced, still parses: a row lost") << zipOf(workbook(Head + Row1 + Row3 + Tail)).bytes
                                                            << "the part " + sheet
                                                                   + " holds 2 rows, 4 cells and 16 characters of text, "
                                                                     "where 3, 6 and 26 were written";
    QTest::newRow("sheet spliced, still parses: a text cut") << [] {
        QByteArray spliced = Sheet;
        // QByteArray::replace changes spliced in place. The text shrinks from 10 to 3 characters,
        // so 26 becomes 19.
        return zipOf(workbook(spliced.replace("Ram &amp; Sons", "Ram"))).bytes;
    }() << "the part " + sheet + " holds 3 rows, 6 cells and 19 characters of text, where 3, 6 and 26 were written";
    QTest::newRow("sheet missing") << [] {
        QList<ZipPart> parts = workbook(Sheet);
        // Index 3 is the sheet, so this removes the sheet itself.
        parts.removeAt(3);
        return zipOf(parts).bytes;
    }() << "the part " + sheet + " is missing";
    QTest::newRow("a sheet not written") << [] {
        QList<ZipPart> parts = workbook(Sheet);
        // The extra sheet is well-formed, but only one tally is passed to the check, so it matches
        // no written sheet.
        parts << ZipPart{"xl/worksheets/sheet2.xml", Head + Tail};
        return zipOf(parts).bytes;
    }() << "it holds a sheet xl/worksheets/sheet2.xml that was not written";
    QTest::newRow("a part twice") << [] {
        QList<ZipPart> parts = workbook(Sheet);
        // A copy of the sheet under the same name.
        parts << parts[3];
        return zipOf(parts).bytes;
    }() << "the part " + sheet + " is there twice";

    // The zip itself damaged.
    QTest::newRow("file cut short") << whole.bytes.left(whole.bytes.size() - 30) << "it ends before the list of its parts";
    // The sheet's header with its name is 30 + 24 = 54 bytes, so this keeps 6 bytes of its packed
    // data and nothing after them.
    QTest::newRow("file cut inside the sheet") << whole.bytes.left(whole.locals[sheetIndex] + 60)
                                               << "it ends before the list of its parts";
    // 12 bytes is shorter than an end record.
    QTest::newRow("not a zip") << QByteArray("<worksheet/>") << "it ends before the list of its parts";
    // With no parts, the file is a bare end record whose counts are zero.
    QTest::newRow("no parts") << zipOf({}).bytes << "it holds no parts";
    QTest::newRow("directory offset wrong") << [&] {
        QByteArray bytes = whole.bytes;
        // Points the directory one byte before its first entry, where no entry signature begins.
        set32(bytes, whole.end + 16, quint32(whole.entries[0] - 1));
        return bytes;
    }() << "the list of its parts is damaged";
    QTest::newRow("directory short of an entry") << [&] {
        QByteArray bytes = whole.bytes;
        // Lowers the low bytes of both entry counts from 5 to 4; with five parts no borrow is
        // needed.
        bytes[whole.end + 8] = char(bytes[whole.end + 8] - 1);
        bytes[whole.end + 10] = char(bytes[whole.end + 10] - 1);
        return bytes;
    }() << "the list of its parts is damaged";
    QTest::newRow("directory entry damaged") << [&] {
        QByteArray bytes = whole.bytes;
        // Breaks the signature of the third entry.
        bytes[whole.entries[2]] = 'X';
        return bytes;
    }() << "the list of its parts is damaged";
    QTest::newRow("entry pointing past its part") << [&] {
        QByteArray bytes = whole.bytes;
        // Offset 42 is the local header offset. Pointing it 4 bytes into the sheet's header makes
        // the part unreadable while the directory itself stays intact.
        set32(bytes, whole.entries[sheetIndex] + 42, quint32(whole.locals[sheetIndex] + 4));
        return bytes;
    }() << "the part " + sheet + " is damaged";
    QTest::newRow("packed data damaged") << [&] {
        QByteArray bytes = whole.bytes;
        // The packed data starts after the 30 fixed bytes of the local header and the name.
        const qint64 data = whole.locals[sheetIndex] + 30 + SheetName.size();
        for (qint64 i = data + 10; i < data + 20; ++i)
            bytes[i] = char(~bytes[i]);
        return bytes;
    }() << "the part " + sheet + " is damaged";
    QTest::newRow("checksum wrong") << [&] {
        QByteArray bytes = whole.bytes;
        // Offset 16 of an entry is the checksum of the unpacked content.
        set32(bytes, whole.entries[sheetIndex] + 16, 0x12345678);
        return bytes;
    }() << "the part " + sheet + " is damaged";
    QTest::newRow("packed size past the packed stream") << [&] {
        QByteArray bytes = whole.bytes;
        const qint64 packed = whole.entries[sheetIndex] + 20;
        // Offset 20 is the packed size. One byte more than the stream holds cannot agree with
        // where deflate ends.
        set32(bytes, packed, get32(bytes, packed) + 1);
        return bytes;
    }() << "the part " + sheet + " is damaged";
    QTest::newRow("stored size wrong") << [&] {
        const Zip stored = zipOf(workbook(Sheet, false));
        QByteArray bytes = stored.bytes;
        // Offset 24 is the unpacked size. In the stored copy it now disagrees with the packed size
        // and with the content.
        set32(bytes, stored.entries[sheetIndex] + 24, quint32(Sheet.size() + 1));
        return bytes;
    }() << "the part " + sheet + " is damaged";
    QTest::newRow("part running into the directory") << [&] {
        QByteArray bytes = whole.bytes;
        // The thumbnail is the last part. A packed size as long as the whole file runs its data
        // through the directory and past the end.
        set32(bytes, whole.entries[4] + 20, quint32(bytes.size()));
        return bytes;
    }() << "the part docProps/thumbnail.jpeg is damaged";
    QTest::newRow("encrypted") << [&] {
        QByteArray bytes = whole.bytes;
        // Sets bit 0 of the general-purpose flags, which marks a part as encrypted.
        bytes[whole.entries[0] + 8] = 1;
        return bytes;
    }() << "the part [Content_Types].xml is encrypted";
}

// Wraps the bytes in a read-only buffer and checks them against one tally, that of the single
// sheet written. A failing row prints the whole message. Only the expected start is compared, so
// details such as a column number may follow it.
void TestQeSheetCheck::checkWorkbook()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, fault);
    QBuffer buffer(&file);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const QString said = QeSheetCheck::CheckWorkbook(buffer, {Written});
    if (fault.isEmpty())
        QCOMPARE(said, QString());
    else
        QVERIFY2(said.startsWith(fault), qPrintable(said));
}

// Names the three reports, each with a word its grid must show, so that the comparison below is
// known to cover real content.
void TestQeSheetCheck::reportsPrintWhole_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("holds");   // a word the report's grid shows
    QTest::newRow("GSTR-1 summary") << QStringLiteral("gstr1") << QStringLiteral("Integrated");
    QTest::newRow("quick ledger") << QStringLiteral("ledger") << QStringLiteral("adjusted");
    QTest::newRow("outstanding") << QStringLiteral("outstanding") << QStringLiteral("Chattopadhyaya");
}

// A report's workbook, printed by LibreOffice Calc, shows every caption, name, remark and figure
// whole: each column is as wide as its widest text in the sheet's font (Calibri 11, bold in the
// header and sum rows), whatever font the window shows the grid in. The window here shows it in
// a small face of Calibri's widths, as the program's windows do; a column measured in it is too
// narrow in the sheet, where a caption is cut at the next cell and a figure becomes "###".
void TestQeSheetCheck::reportsPrintWhole()
{
    QFETCH(QString, report);
    QFETCH(QString, holds);
    isolateSettings();
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    QStringList seed;
    for (const char *sql : ReportSeed)
        seed << QString::fromLatin1(sql);
    // All the seed rows go in one transaction; on failure the database's last error is shown.
    QVERIFY2(cSQL->Execute_TransactionQueries(seed), qPrintable(cSQL->LastError()));
    basQeGlobal::SetEndHook([] {});
    IsDevMode = false;
    ScriptedBoxes boxes;
    const QFont windowFont = QApplication::font();
    // A 9-point Carlito face, smaller than the 11 points used in the sheet.
    QFont small(QStringLiteral("Carlito"));
    small.setPointSizeF(9);
    // QFontInfo gives the family that was actually matched, so without Carlito installed the test
    // fails here instead of measuring in a substituted face.
    QCOMPARE(QFontInfo(small).family(), QStringLiteral("Carlito"));
    // Set for the whole application before any report window exists, so the windows and their
    // grids take it; the check below confirms that the grid did.
    QApplication::setFont(small);
    // The guard runs on every return, including the early return of a failed QVERIFY, so the font
    // and drivers never leak into the next row.
    const auto back = qScopeGuard([&] {
        QApplication::setFont(windowFont);
        QeCDlg::SetFileDialogDriver({});
        ThisApp::ClearModalDrivers();
    });

    QTemporaryDir dir;
    // Stands in for the user at the save dialog: it selects the report's name inside the temporary
    // directory and accepts the dialog.
    QeCDlg::SetFileDialogDriver([&](QFileDialog &dlg) {
        dlg.selectFile(dir.filePath(report));
        return true;
    });
    std::unique_ptr<QWidget> window;
    // Points into the window, so it is valid only while window holds the form.
    QeFlexGrid *grid = nullptr;
    if (report == QLatin1String("gstr1")) {
        auto w = std::make_unique<frmChild_Reports>();
        w->Form_Load();
        // March 2024 is the month of the seeded sale.
        w->txtDT1->setDate(QDate(2024, 3, 1));
        w->RefreshReport();
        w->cmdExpList->click();
        grid = w->fg;
        window = std::move(w);
    } else if (report == QLatin1String("ledger")) {
        auto w = std::make_unique<frmRpt_QuickLedger>();
        // The ledger runs from 1 to 30 April 2024, which covers both seeded journal and receipt
        // lines, for account 200.
        w->txtDT1->setDateValue(vb::MakeDate(2024, 4, 1));
        w->txtDT1->setHasValue(true);
        w->txtDT2->setDate(QDate(2024, 4, 30));
        w->Connect_QuickLedger(200, 0);
        w->cmdExport->click();
        grid = w->fl;
        window = std::move(w);
    } else {
        auto w = std::make_unique<frmRpt_Outstanding>();
        w->cmdDo[2]->click();
        w->cmdDo[3]->click();
        grid = w->fg;
        window = std::move(w);
    }
    // Any message box would mean that the export did not run as scripted.
    QCOMPARE(boxes.prompts(), QStringList());
    QCOMPARE(QFontInfo(grid->font()).family(), QStringLiteral("Carlito"));
    // The export adds ".xlsx" to the selected name.
    const QString path = dir.filePath(report + QStringLiteral(".xlsx"));
    QVERIFY(QFileInfo(path).size() > 0);

    // The words of every cell that goes out, as often as the grid shows them.
    QMap<QString, int> shown;
    for (int r = 0; r < grid->Rows(); ++r) {
        // Hidden or folded rows and hidden or zero-width columns are skipped, since they do not go
        // into the workbook.
        if (grid->RowHidden(r) || grid->RowFolded(r))
            continue;
        for (int c = 0; c < grid->Cols(); ++c) {
            if (grid->ColHidden(c) || grid->ColWidth(c) <= 0)
                continue;
            // The captions in fixed rows are taken as stored; body cells are taken as displayed,
            // with their formatting, which is how the sheet should print them.
            const QString text = r < grid->FixedRows() ? grid->TextMatrix(r, c) : grid->TextDisplay(r, c);
            for (const QString &word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                ++shown[word];
        }
    }
    // Confirms that the report filled its grid with the content it is expected to have.
    QVERIFY(shown.contains(holds));
    const QString printed = sheetAsPrinted(path);
    QVERIFY2(!printed.isEmpty(), "Calc printed the workbook");
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        // The word must be bounded by whitespace or by the ends of the text. The trailing space is
        // only looked ahead at, so it can also open the next match, and adjacent words are both
        // counted.
        const QRegularExpression whole(QStringLiteral("(^|\\s)") + QRegularExpression::escape(it.key()) + QStringLiteral("(?=\\s|$)"));
        // The count is at least, not exactly, because the printout may show the same word in
        // places other than the grid's cells. A cut caption or a "###" figure leaves a word short.
        QVERIFY2(printed.count(whole) >= it.value(),
                 qPrintable(QStringLiteral("\"%1\" %2 times of %3 in\n%4").arg(it.key()).arg(printed.count(whole)).arg(it.value()).arg(printed)));
    }
}

QTEST_MAIN(TestQeSheetCheck)
#include "tst_qesheetcheck.moc"
