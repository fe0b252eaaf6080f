// Long prints and exports show how far they are once they take a while, and the note's Cancel
// stops them at any step: the preview's layout (the preview is then left empty, and nothing
// stands for it), a PDF written by Export As PDF, a print laid out again for the dialog's paper
// and painted into its file, a print for a printer, the mail's PDF, and a grid's workbook.
// Stopped, nothing is written (a file already there stays as it was), nothing is handed to the
// printer, nothing is left in the temporary folder, nothing is said, and the window goes on
// working. A print system that stops answering while a print is handed to it never holds the
// window either.
// The notes' clock moves a second at every step, so that they come up whatever the machine's
// speed.
#include "print/frmPrint_Grid.h"
#include "print/frmMailIt.h"

#include "core/QeCDlg.h"
#include "core/QeGlobals.h"
#include "lists/ThisApp.h"
#include "lists/basQeFlexGrid.h"
#include "platform/QeWaitNote.h"
#include "platform/grid/QeFlexGrid.h"
#include "platform/print/QeVSPrinter.h"
#include "records/masters/Companies_class.h"

#include "FakeCups.h"
#include "PrintTestHelpers.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace printtest;

class TestPrintProgress : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void stoppedPreviewLeavesNoDocument_data();
    void stoppedPreviewLeavesNoDocument();
    void stoppedWriteWritesNothing_data();
    void stoppedWriteWritesNothing();
    void heldPrintSystemNeverHoldsTheWindow_data();
    void heldPrintSystemNeverHoldsTheWindow();

private:
    std::unique_ptr<TestDatabase> m_db;
};

namespace {

// Stands in for the clock the wait notes read: a second at every step, so that a note comes up
// at its second step. At step `stopAt` it presses the note's Cancel, as the user would, and
// keeps what the note's bar showed then.
class StepClock {
public:
    explicit StepClock(qint64 stopAt = -1) : m_stopAt(stopAt)
    {
        QeWaitNote::SetClock([this] { return tick(); });
    }
    ~StepClock() { QeWaitNote::SetClock({}); }
    qint64 steps = 0;
    bool pressed = false;
    int bar = -1;

private:
    qint64 tick()
    {
        ++steps;
        if (steps == m_stopAt) {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->objectName() != QLatin1String(QeWaitNote::kObjectName) || !w->isVisible()) continue;
                if (auto *b = w->findChild<QProgressBar *>()) bar = b->value() * 100 / std::max(1, b->maximum());
                if (auto *cancel = w->findChild<QPushButton *>(QLatin1String(QeWaitNote::kCancelName))) {
                    QTest::mouseClick(cancel, Qt::LeftButton);
                    pressed = true;
                }
            }
        }
        return steps * 1000;
    }
    qint64 m_stopAt;
};

// The Cancel of the wait note standing now, if one does.
QPushButton *noteCancel()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(QeWaitNote::kObjectName) && w->isVisible())
            return w->findChild<QPushButton *>(QLatin1String(QeWaitNote::kCancelName));
    return nullptr;
}

// Where in the work the Cancel is pressed: at a share of its steps (percent), or (below 0) so
// many steps before its last (a print's pages painted after its layout).
const std::vector<std::pair<const char *, int>> &stops()
{
    static const std::vector<std::pair<const char *, int>> all = {{"at 10 %", 10}, {"at 50 %", 50}, {"3 steps before the end", -3}};
    return all;
}

// The step a stop stands for in work of `total` steps; the note comes up at the second.
qint64 stepOf(int stop, qint64 total) { return std::max<qint64>(3, stop < 0 ? total + stop : total * stop / 100); }

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A print window showing a ledger grid of its own (a grid printed before would take its kept
// layout, and the steps would be others).
struct Printing {
    explicit Printing(int rows = 150) : grid(makeLedgerGrid(rows)), window(std::make_unique<frmPrint_Grid>())
    {
        // The window opens on its own paper, as before any print: a paper a print dialog kept for
        // its kind of print would be the preview's.
        QePrintEngine::SetPrintDialogDriver({});
        window->Connect_Print_Grid(1, grid.get(), QStringLiteral("Shah Pharma"), 0, 0, 0);
    }
    std::unique_ptr<QeFlexGrid> grid;
    std::unique_ptr<frmPrint_Grid> window;
};

// The roads that write a file, each acting on a print window (or its grid) and writing `path`.
// A road whose working folder lives with the window (the mail's) keeps it in the temporary folder.
struct Road {
    const char *name;
    std::function<void(Printing &, const QString &path)> act;
    bool keepsWorkFolder = false;
};

const std::vector<Road> &roads()
{
    static const std::vector<Road> all = {
        {"Export As PDF",
         [](Printing &p, const QString &path) {
             QeCDlg::SetFileDialogDriver([path](QFileDialog &d) {
                 d.setDirectory(QFileInfo(path).absolutePath());
                 d.selectFile(path);
                 return true;
             });
             p.window->cmdExportAsPDF->click();
             QeCDlg::SetFileDialogDriver({});
         }},
        {"Print on the preview's paper",
         [](Printing &p, const QString &path) {
             printOnPaper(path, QPageSize::A4);
             p.window->cmdPrint->click();
         }},
        {"Print laid out again for A5",
         [](Printing &p, const QString &path) {
             printOnPaper(path, QPageSize::A5);
             p.window->cmdPrint->click();
         }},
        {"Print to a printer",
         [](Printing &p, const QString &path) {
             // The printer chosen in the dialog takes the print; what it was handed lands at `path`.
             FakePrinter office;
             QePrintEngine::SetPrintDialogDriver([](QPrinter &printer, int) { return printer.printerName() == QLatin1String("Office"); });
             p.window->cmdPrint->click();
             QVERIFY(office.handed.size() <= 1);
             for (const HandedPrint &job : office.handed) {
                 QFile out(path);
                 if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(job.pdf);
             }
         }},
        {"Mail It",
         [](Printing &p, const QString &path) {
             // The mail window, when it comes, gives the PDF it was handed to the file at `path`.
             ThisApp::PushModalDriver([path](QDialog *d) {
                 if (auto *mail = qobject_cast<frmMailIt *>(d)) {
                     const QByteArray pdf = bytesOf(mail->AttachmentFile());
                     QFile out(path);
                     if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(pdf);
                 }
                 d->close();
             });
             p.window->cmdMailIt->click();
             ThisApp::ClearModalDrivers();
         },
         true},
        {"workbook",
         [](Printing &p, const QString &path) {
             // The export takes a file's name (a path's slashes become dashes), in the current folder.
             const QString here = QDir::currentPath();
             QDir::setCurrent(QFileInfo(path).absolutePath());
             basQeFlexGrid::ExportGridToCSV(p.grid.get(), QFileInfo(path).fileName(), true);
             QDir::setCurrent(here);
         }},
    };
    return all;
}

} // namespace

void TestPrintProgress::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    cCompany->setCompanyName(QStringLiteral("Shree Ganesh Traders"));
}

void TestPrintProgress::cleanup()
{
    QeWaitNote::SetClock({});
    QePrintEngine::SetPrintDialogDriver({});
    QePrintEngine::SetPrintSystemTimeout(0);
    QeCDlg::SetFileDialogDriver({});
    ThisApp::ClearModalDrivers();
}

// The preview's layout stopped leaves the preview without pages, and nothing else can take it
// for a document: Export As PDF refuses, saying so. Refresh lays it out whole again.
void TestPrintProgress::stoppedPreviewLeavesNoDocument_data()
{
    QTest::addColumn<int>("stop");
    for (const auto &[name, stop] : stops()) QTest::newRow(name) << stop;
}

void TestPrintProgress::stoppedPreviewLeavesNoDocument()
{
    QFETCH(int, stop);
    qint64 total = 0;
    QStringList whole;
    {
        Printing p;
        // A margin of its own, so that the preview is laid out anew rather than taken as kept.
        p.window->hs_lm->setValue(300);
        const StepClock clock;
        p.window->cmdRefresh->click();
        total = clock.steps;
        whole = p.window->vp->PageTexts(p.window->vp->PageCount());
    }
    QVERIFY(total > 100);

    Printing p;
    const double margin = p.window->vp->MarginLeft();
    p.window->hs_lm->setValue(300);
    ScriptedBoxes boxes;
    {
        const qint64 at = stepOf(stop, total);
        StepClock clock(at);
        p.window->cmdRefresh->click();
        QVERIFY(clock.pressed);
        // The bar shows how far the layout is.
        QVERIFY2(std::abs(clock.bar - int(at * 100 / total)) <= 10, qPrintable(QString::number(clock.bar)));
    }
    QCOMPARE(p.window->vp->PageCount(), 0);
    QCOMPARE(p.window->vp->MarginLeft(), margin);
    QVERIFY(boxes.calls.isEmpty());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ledger.pdf"));
    roads().front().act(p, path);
    QCOMPARE(boxes.calls.size(), 1);
    QVERIFY(boxes.calls.front().prompt.contains(QStringLiteral("There is no document to write.")));
    QVERIFY(!QFile::exists(path));

    p.window->cmdRefresh->click();
    QCOMPARE(p.window->vp->PageTexts(p.window->vp->PageCount()), whole);
}

// Each road stopped at a step of its work writes nothing and says nothing: the file there
// before stays as it was, and no part of the new one is left. The same road then writes it whole.
void TestPrintProgress::stoppedWriteWritesNothing_data()
{
    QTest::addColumn<int>("road");
    QTest::addColumn<int>("stop");
    for (size_t r = 0; r < roads().size(); ++r)
        for (const auto &[name, stop] : stops())
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(roads()[r].name), QLatin1String(name))))
                << int(r) << stop;
}

void TestPrintProgress::stoppedWriteWritesNothing()
{
    QFETCH(int, road);
    QFETCH(int, stop);
    const Road &r = roads()[size_t(road)];
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(r.name) == QLatin1String("workbook") ? QStringLiteral("ledger.xlsx")
                                                                                       : QStringLiteral("ledger.pdf"));
    // The temporary folder is one of the test's own, to see what is left in it.
    QTemporaryDir temp;
    const TempPathAt tempAt(temp.path());
    const QByteArray before = "an earlier file of the user's";
    auto putBefore = [&] {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(before), before.size());
    };

    putBefore();
    qint64 total = 0;
    QByteArray whole;
    // Rows enough for some twenty pages.
    const int rows = 1300;
    {
        Printing p(rows);
        ScriptedBoxes boxes;
        const StepClock clock;
        r.act(p, path);
        QCOMPARE(boxes.prompts(), QStringList());
        total = clock.steps;
        whole = bytesOf(path);
    }
    QVERIFY(total > 10);
    QVERIFY(whole.size() > 1000);

    putBefore();
    Printing p(rows);
    ScriptedBoxes boxes;
    {
        StepClock clock(stepOf(stop, total));
        r.act(p, path);
        QVERIFY(clock.pressed);
    }
    QVERIFY(boxes.calls.isEmpty());
    QCOMPARE(bytesOf(path), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QFileInfo(path).fileName()});
    if (!r.keepsWorkFolder)
        QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

    r.act(p, path);
    QVERIFY(bytesOf(path).size() > 1000);
    QVERIFY(boxes.calls.isEmpty());
}

// A print system that stops answering while a print is handed to it never holds the window: the
// window's thread runs its events while the print system holds the call, the note's Cancel ends
// the wait, and so does the print system's silence past the time-out (shortened here once the
// call is held). Either way one whole job is left or none: a job opened for the print is
// cancelled, and where the print system does not cancel it, the message says so. A print system
// that answers late takes the print whole.
void TestPrintProgress::heldPrintSystemNeverHoldsTheWindow_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<QString>("end");   // "Cancel", "time-out" or "answer"
    QTest::addColumn<bool>("cancelRefused");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<int>("jobsLeft");   // jobs the print system still holds
    QTest::addColumn<int>("handed");     // prints it has whole
    const auto failed = [](const QString &why) {
        return QStringList{QStringLiteral("The document could not be printed.\r\n") + why};
    };
    const QStringList noAnswer =
        failed(QStringLiteral("The print system does not answer: the print was not handed to the printer Office."));
    const int connect = int(CupsCall::Connect), create = int(CupsCall::CreateJob), write = int(CupsCall::WriteData),
              finish = int(CupsCall::FinishDocument);
    QTest::newRow("connecting, Cancel") << connect << "Cancel" << false << QStringList() << 0 << 0;
    QTest::newRow("connecting, time-out") << connect << "time-out" << false << noAnswer << 0 << 0;
    QTest::newRow("opening the job, Cancel") << create << "Cancel" << false << QStringList() << 0 << 0;
    QTest::newRow("opening the job, time-out") << create << "time-out" << false << noAnswer << 0 << 0;
    QTest::newRow("opening the job, a late answer") << create << "answer" << false << QStringList() << 1 << 1;
    QTest::newRow("writing the document, Cancel") << write << "Cancel" << false << QStringList() << 0 << 0;
    QTest::newRow("writing the document, time-out") << write << "time-out" << false << noAnswer << 0 << 0;
    QTest::newRow("writing the document, Cancel, the job not cancelled")
        << write << "Cancel" << true
        << failed(QStringLiteral("The print was stopped, but the job 1 the printer Office opened for it, which holds "
                                 "no document, could not be cancelled."))
        << 1 << 0;
    QTest::newRow("writing the document, time-out, the job not cancelled")
        << write << "time-out" << true
        << failed(QStringLiteral("The print system does not answer: the print was not handed to the printer Office, "
                                 "but the job 1 it opened for it, which holds no document, could not be cancelled."))
        << 1 << 0;
    QTest::newRow("finishing, Cancel") << finish << "Cancel" << false << QStringList() << 0 << 0;
    QTest::newRow("finishing, time-out") << finish << "time-out" << false << noAnswer << 0 << 0;
    QTest::newRow("finishing, time-out, the job not cancelled")
        << finish << "time-out" << true
        << failed(QStringLiteral("The print system does not answer: the printer Office may have taken the print whole "
                                 "as job 1, which could not be cancelled."))
        << 1 << 0;
    QTest::newRow("finishing, a late answer") << finish << "answer" << false << QStringList() << 1 << 1;
}

void TestPrintProgress::heldPrintSystemNeverHoldsTheWindow()
{
    QFETCH(int, call);
    QFETCH(QString, end);
    QFETCH(bool, cancelRefused);
    QFETCH(QStringList, said);
    QFETCH(int, jobsLeft);
    QFETCH(int, handed);
    // The printer's description lies in a folder of its own; the temporary folder is the test's,
    // to see what the print leaves in it.
    FakePrinter office;
    QTemporaryDir temp;
    const TempPathAt tempAt(temp.path());
    Printing p;
    office.holdAt = CupsCall(call);
    if (cancelRefused) office.cancelRefusal = "The job cannot be cancelled.";
    // Runs on the window's thread once the print system holds the call, if that thread runs its
    // events then: it answers, makes the time-out run out, or presses the note's Cancel (once the
    // note stands).
    int ranWhileHeld = 0;
    bool acted = false;
    std::function<void()> act = [&] {
        if (!office.held()) return;
        ++ranWhileHeld;
        if (end == QLatin1String("answer")) {
            office.release();
            acted = true;
        } else if (end == QLatin1String("time-out")) {
            QePrintEngine::SetPrintSystemTimeout(1);
            acted = true;
        } else if (QPushButton *cancel = noteCancel()) {
            QTest::mouseClick(cancel, Qt::LeftButton);
            acted = true;
        } else {
            QTimer::singleShot(0, qApp, act);
        }
    };
    office.whileHeld = [&] { act(); };
    QePrintEngine::SetPrintDialogDriver([](QPrinter &printer, int) { return printer.printerName() == QLatin1String("Office"); });
    ScriptedBoxes boxes;
    {
        const StepClock clock;
        p.window->cmdPrint->click();
    }
    QVERIFY2(ranWhileHeld > 0, "the window's thread ran no events while the print system held the print");
    QCOMPARE(office.heldCalls, 1);
    QVERIFY(acted);
    QCOMPARE(boxes.prompts(), said);
    // The window told what it knew when it stopped waiting; what the hand-over's thread still had
    // the print system do (a call given up, a job opened after all and cancelled) agrees with it.
    FakePrinter::waitIdle();
    QCOMPARE(int(office.jobsLeft().size()), jobsLeft);
    QCOMPARE(int(office.handed.size()), handed);
    for (const HandedPrint &job : office.handed) QVERIFY(job.pdf.startsWith("%PDF") && job.pdf.contains("%%EOF"));
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

ORNIVEX_TEST_MAIN(TestPrintProgress)
#include "tst_printprogress.moc"
