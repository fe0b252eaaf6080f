// The grid print window around the print dialog: the paper and orientation chosen in the dialog
// are the preview's from its next Refresh (the window's orientation options follow), so that the
// preview shows what was printed; an orientation chosen in the window after that is the one the
// next dialog opens on.
#include "print/frmPrint_Grid.h"

#include "core/QeGlobals.h"
#include "platform/grid/QeFlexGrid.h"
#include "platform/print/QeVSPrinter.h"
#include "records/masters/Companies_class.h"

#include "PrintTestHelpers.h"
#include "TestSupport.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

using namespace printtest;

class TestPrintDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void gridWindowShowsThePaperChosen();

private:
    std::unique_ptr<TestDatabase> m_db;
};

void TestPrintDialog::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    cCompany->setCompanyName(QStringLiteral("Shree Ganesh Traders"));
}

void TestPrintDialog::cleanup() { QePrintEngine::SetPrintDialogDriver({}); }

void TestPrintDialog::gridWindowShowsThePaperChosen()
{
    auto grid = makeLedgerGrid(60);
    frmPrint_Grid f;
    f.Connect_Print_Grid(1, grid.get(), QStringLiteral("Ledger"), 0, 0, 0);
    const QSizeF a5 = paperAsChosen(QPageSize::A5, true);
    auto firstPage = [&f] { return QSizeF(f.vp->Pages().front().width, f.vp->Pages().front().height); };
    const QSizeF a4 = firstPage();
    QCOMPARE(a4, QSizeF(11906, 16838));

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
    // The preview waits for Refresh, as for every other setting of the window.
    QCOMPARE(firstPage(), a4);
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

ORNIVEX_TEST_MAIN(TestPrintDialog)
#include "tst_printdialog.moc"
