// The print windows around the print dialog: the paper and orientation chosen in the dialog are
// kept per kind of print (the invoice, the voucher, each grid window), a print window opens its
// preview on its kind's paper, and accepting the dialog lays the preview out again on the paper
// chosen (the window's orientation options follow), so that what the preview shows, exports and
// mails is what was printed; an orientation chosen in the window after that is the one the next
// dialog opens on.
#include "print/frmMailIt.h"
#include "print/frmPrint_Grid.h"
#include "print/frmPrint_InvFormat.h"

#include "core/QeGlobals.h"
#include "lists/ThisApp.h"
#include "platform/grid/QeFlexGrid.h"
#include "platform/print/QeVSPrinter.h"
#include "records/masters/Companies_class.h"

#include "InvoicePrintFixture.h"
#include "PrintTestHelpers.h"
#include "TestSupport.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

using namespace invoiceprinttest;

namespace {

// A ledger grid held by a window of the name given, as a list or report window holds its grid.
struct GridWindow {
    explicit GridWindow(const QString &name, int rows = 60)
    {
        holder.setObjectName(name);
        grid = makeLedgerGrid(rows).release();
        grid->setParent(&holder);
    }
    QWidget holder;
    QeFlexGrid *grid = nullptr;
};

QSizeF firstPage(const QePrintEngine &e) { return QSizeF(e.Pages().front().width, e.Pages().front().height); }

// A paper as the dialog gives it: its size and whether it is turned sideways.
using Paper = std::pair<QPageSize::PageSizeId, bool>;

Paper paperOf(const QPageLayout &layout)
{
    return {layout.pageSize().id(), layout.orientation() == QPageLayout::Landscape};
}

// The print dialog answered by printing into numbered files of `dir`, on the paper `choose` holds
// at the time (as opened where it holds none); the paper each dialog opened on in `openedOn`.
void answerDialogs(const QTemporaryDir &dir, std::vector<Paper> &openedOn, const std::optional<Paper> &choose)
{
    QePrintEngine::SetPrintDialogDriver([&dir, &openedOn, &choose](QPrinter &p, int) {
        openedOn.push_back(paperOf(p.pageLayout()));
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(dir.filePath(QStringLiteral("print%1.pdf").arg(openedOn.size())));
        if (choose) {
            p.setPageSize(QPageSize(choose->first));
            p.setPageOrientation(choose->second ? QPageLayout::Landscape : QPageLayout::Portrait);
        }
        return true;
    });
}

// A PDF file's first page size in points, read from a copy: the mail window's file is named by a
// name that holds in this process alone.
QSizeF pageSizeReadHere(const QString &path)
{
    QFile in(path);
    QTemporaryFile copy;
    if (!in.open(QIODevice::ReadOnly) || !copy.open()) return {};
    const QByteArray bytes = in.readAll();
    if (copy.write(bytes) != bytes.size() || !copy.flush()) return {};
    return pdfPageSize(copy.fileName());
}

// A paper's size in points, as a PDF states it, rounded to the point.
QSizeF pointsOf(QPageSize::PageSizeId paper, bool landscape)
{
    const QSizeF twips = paperAsChosen(paper, landscape);
    return QSizeF(std::round(twips.width() / 20), std::round(twips.height() / 20));
}

QSizeF rounded(const QSizeF &s) { return QSizeF(std::round(s.width()), std::round(s.height())); }

} // namespace

class TestPrintDialog : public InvoicePrintFixture {
    Q_OBJECT
private slots:
    void gridWindowShowsThePaperChosen();
    void eachKindOfPrintKeepsItsPaper();
    void mailItSendsThePaperPrinted_data();
    void mailItSendsThePaperPrinted();
};

void TestPrintDialog::gridWindowShowsThePaperChosen()
{
    auto grid = makeLedgerGrid(60);
    frmPrint_Grid f;
    f.Connect_Print_Grid(1, grid.get(), QStringLiteral("Ledger"), 0, 0, 0);
    const QSizeF a5 = paperAsChosen(QPageSize::A5, true);
    auto firstPage = [&f] { return QSizeF(f.vp->Pages().front().width, f.vp->Pages().front().height); };
    QCOMPARE(firstPage(), QSizeF(11906, 16838));

    QTemporaryDir dir;
    std::vector<QPageLayout> openedOn;
    QePrintEngine::SetPrintDialogDriver([&](QPrinter &p, int) {
        openedOn.push_back(p.pageLayout());
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(dir.filePath(QStringLiteral("print%1.pdf").arg(openedOn.size())));
        if (openedOn.size() == 1) {
            p.setPageSize(QPageSize(QPageSize::A5));
            p.setPageOrientation(QPageLayout::Landscape);
        }
        return true;
    });
    ScriptedBoxes boxes;
    f.cmdPrint->click();
    QVERIFY(boxes.calls.isEmpty());
    QVERIFY(f.optPgOri[1]->isChecked());
    // The preview is laid out again on the paper printed, at once, and Refresh keeps it there.
    QCOMPARE(firstPage(), a5);
    f.cmdRefresh->click();
    QCOMPARE(firstPage(), a5);
    // It shows what was printed: the same pages with the same words.
    const QStringList printed = pdfPages(dir.filePath(QStringLiteral("print1.pdf")));
    QCOMPARE(printed.size(), f.vp->PageCount());
    for (int p = 1; p <= f.vp->PageCount(); ++p)
        for (const QString &text : f.vp->PageTexts(p))
            for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                QVERIFY2(printed[p - 1].contains(word), qPrintable(QStringLiteral("page %1 lacks %2").arg(p).arg(word)));

    // Portrait chosen in the window now: the next dialog opens on it, on the paper chosen before.
    f.optPgOri[0]->click();
    QCOMPARE(firstPage(), paperAsChosen(QPageSize::A5, false));
    f.cmdPrint->click();
    QCOMPARE(openedOn.size(), size_t(2));
    QCOMPARE(openedOn[1].pageSize().id(), QPageSize::A5);
    QCOMPARE(openedOn[1].orientation(), QPageLayout::Portrait);
}

void TestPrintDialog::eachKindOfPrintKeepsItsPaper()
{
    QTemporaryDir dir;
    std::vector<Paper> openedOn;
    std::optional<Paper> choose;
    answerDialogs(dir, openedOn, choose);
    const Paper a4{QPageSize::A4, false};
    const Paper a5Turned{QPageSize::A5, true};
    const Paper a5{QPageSize::A5, false};
    ScriptedBoxes boxes;
    GridWindow ledger(QStringLiteral("frmRpt_QuickLedger"));
    GridWindow listing(QStringLiteral("frmRpt_Listing"));

    // The ledger printed on A5 turned sideways.
    choose = a5Turned;
    {
        frmPrint_Grid f;
        f.Connect_Print_Grid(1, ledger.grid, QStringLiteral("Ledger"), 0, 0, 0);
        f.cmdPrint->click();
        QCOMPARE(openedOn.back(), a4);
    }

    // The invoice opens on its own paper, and so does its dialog; it is printed on A5 upright.
    choose = a5;
    {
        frmPrint_InvFormat f;
        f.Connect_PrintInvFormat(SaleInState, 7);
        QCOMPARE(firstPage(*f.vp), QSizeF(f.udPW->value(), 16838));
        f.cmdPrint->click();
        QCOMPARE(openedOn.back(), a4);
        QCOMPARE(firstPage(*f.vp), paperAsChosen(QPageSize::A5, false));
    }

    // Neither the voucher nor another grid window takes what those were printed on.
    choose.reset();
    {
        frmPrint_InvFormat f;
        f.Connect_PrintInvFormat(Payment, 2);
        QCOMPARE(firstPage(*f.vp), QSizeF(f.udPW->value(), 16838));
        f.cmdPrint->click();
        QCOMPARE(openedOn.back(), a4);
    }
    {
        frmPrint_Grid f;
        f.Connect_Print_Grid(1, listing.grid, QStringLiteral("Listing"), 0, 0, 0);
        QVERIFY(f.optPgOri[0]->isChecked());
        QCOMPARE(firstPage(*f.vp), QSizeF(11906, 16838));
        f.cmdPrint->click();
        QCOMPARE(openedOn.back(), a4);
    }

    // Each opens again on its own: the preview on the paper kept, the dialog too.
    {
        frmPrint_Grid f;
        f.Connect_Print_Grid(1, ledger.grid, QStringLiteral("Ledger"), 0, 0, 0);
        QVERIFY(f.optPgOri[1]->isChecked());
        QCOMPARE(firstPage(*f.vp), paperAsChosen(QPageSize::A5, true));
        f.cmdPrint->click();
        QCOMPARE(openedOn.back(), a5Turned);
    }
    {
        frmPrint_InvFormat f;
        f.Connect_PrintInvFormat(CashSale, 7);
        QCOMPARE(firstPage(*f.vp), paperAsChosen(QPageSize::A5, false));
        f.cmdPrint->click();
        QCOMPARE(openedOn.back(), a5);
    }
    QCOMPARE(openedOn.size(), size_t(6));
    QVERIFY(boxes.calls.isEmpty());
}

void TestPrintDialog::mailItSendsThePaperPrinted_data()
{
    QTest::addColumn<bool>("invoice");
    QTest::newRow("grid window") << false;
    QTest::newRow("invoice window") << true;
}

void TestPrintDialog::mailItSendsThePaperPrinted()
{
    QFETCH(bool, invoice);
    QTemporaryDir dir;
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    printOnPaper(printed, QPageSize::A5);
    ScriptedBoxes boxes;
    QSizeF mailedPage;
    int mailedPages = 0;
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *m = qobject_cast<frmMailIt *>(d);
        QVERIFY(m);
        mailedPage = pageSizeReadHere(m->AttachmentFile());
        mailedPages = int(pdfPagesReadHere(m->AttachmentFile()).size());
        m->close();
    });

    GridWindow ledger(QStringLiteral("frmRpt_QuickLedger"), 150);
    frmPrint_Grid grid;
    frmPrint_InvFormat inv;
    QPushButton *print = invoice ? inv.cmdPrint : grid.cmdPrint;
    QPushButton *mail = invoice ? inv.cmdMailIt : grid.cmdMailIt;
    const QePrintEngine &preview = invoice ? static_cast<const QePrintEngine &>(*inv.vp) : *grid.vp;
    if (invoice) inv.Connect_PrintInvFormat(LongSale, 7);
    else grid.Connect_Print_Grid(1, ledger.grid, QStringLiteral("Ledger"), 0, 0, 0);
    print->click();
    mail->click();
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    QVERIFY(boxes.calls.isEmpty());

    // The mail carries the pages the preview shows, on the paper the print went out on.
    QCOMPARE(rounded(mailedPage), pointsOf(QPageSize::A5, false));
    QCOMPARE(mailedPages, preview.PageCount());
    QCOMPARE(rounded(pdfPageSize(printed)), pointsOf(QPageSize::A5, false));
    // The grid is laid out again for the printer as for the preview: the same pages.
    if (!invoice) QCOMPARE(mailedPages, int(pdfPages(printed).size()));
}

ORNIVEX_TEST_MAIN(TestPrintDialog)
#include "tst_printdialog.moc"
#include "moc_InvoicePrintFixture.cpp"
