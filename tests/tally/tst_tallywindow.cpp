// The Tally transfer window: its first opening and remembered values, the server and port
// boxes, the one message a failed connection shows, the list of unsent vouchers, sending with
// sent marks set only for what Tally's reply, read as XML, accepted, the send limit, resetting
// the marks, and the main window's two Tally entries.
#include "core/QeGlobals.h"
#include "core/basQeFSO.h"
#include "lists/ThisApp.h"
#include "platform/QeWaitNote.h"
#include "platform/Settings.h"
#include "platform/grid/QeFlexGrid.h"
#include "shell/QeMainMDI.h"
#include "tally/QeTally.h"
#include "tally/QeTallyXml.h"
#include "tally/frmChild_Tally.h"
#include "tally/frmImportTally.h"

#include "LabelChecks.h"
#include "TallyStandIn.h"
#include "TallyTestData.h"
#include "TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using namespace tallytest;

namespace {

const QByteArray kTallyReply = "<ENVELOPE><RESPONSE>TallyPrime Server is Running</RESPONSE><BODY><DATA><COMPANYNAME.LIST>"
                               "<COMPANYNAME>Acme Traders</COMPANYNAME></COMPANYNAME.LIST></DATA></BODY><ERRORS>0</ERRORS></ENVELOPE>";

void forgetRemembered()
{
    for (const char *control : {"txtServer", "txtPort", "txtDT1", "txtDT2", "cboVType"}) {
        vb::DeleteSetting(vb::AppName(), QString::fromLatin1(control), QStringLiteral("frmChild_Tally"));
    }
}

// The TransIDs of the listed rows, in grid order.
QList<int> listed(const frmChild_Tally &w)
{
    QList<int> out;
    for (int r = 1; r < w.fg->Rows(); ++r) { out << w.fg->TextMatrix(r, 1).toInt(); }
    return out;
}

int rowOf(const frmChild_Tally &w, int transId)
{
    for (int r = 1; r < w.fg->Rows(); ++r) {
        if (w.fg->TextMatrix(r, 1).toInt() == transId) { return r; }
    }
    return -1;
}

// Waits for the note that a request runs and presses its Cancel as the user would, noting
// whether the window was busy then, and what `progress` counted at that moment.
class CancelWhenWaiting {
public:
    CancelWhenWaiting(QWidget *busyButton, std::function<qint64()> progress) : m_busyButton(busyButton), m_progress(std::move(progress))
    {
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { look(); });
        m_timer.start();
    }
    bool pressed() const { return m_pressed; }
    bool busyWhileWaiting() const { return m_busy; }
    qint64 progressWhenPressed() const { return m_progressWhenPressed; }

private:
    void look()
    {
        if (m_pressed) { return; }
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QLatin1String(QeWaitNote::kObjectName) || !w->isVisible()) { continue; }
            auto *cancel = w->findChild<QPushButton *>(QLatin1String(QeWaitNote::kCancelName));
            if (!cancel) { continue; }
            m_busy = !m_busyButton->isEnabled();
            m_pressed = true;
            m_timer.stop();
            m_progressWhenPressed = m_progress();
            QTest::mouseClick(cancel, Qt::LeftButton);
            return;
        }
    }
    QWidget *m_busyButton;
    std::function<qint64()> m_progress;
    QTimer m_timer;
    bool m_pressed = false, m_busy = false;
    qint64 m_progressWhenPressed = -1;
};

QStringList g_opened;
void recordOpen(const QString &target) { g_opened << target; }

bool waitNoteStands()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String(QeWaitNote::kObjectName) && w->isVisible()) { return true; }
    }
    return false;
}

// Answers every box with OK and notes, for each, whether a wait note still stood behind it;
// meanwhile notes whether a wait note ever showed, and, once `when` holds while one shows,
// presses its Cancel as the user would.
class BoxesBesideNote {
public:
    explicit BoxesBesideNote(std::function<bool()> when = {}) : m_when(std::move(when))
    {
        vb::SetBoxAnswerer([this](const vb::BoxCall &call) {
            prompts << call.prompt;
            if (waitNoteStands()) { withNote << call.prompt; }
            return vb::BoxAnswer{};
        });
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { look(); });
        m_timer.start();
    }
    ~BoxesBesideNote() { vb::SetBoxAnswerer({}); }
    QStringList prompts, withNote;
    bool noteSeen = false, pressed = false;

private:
    void look()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QLatin1String(QeWaitNote::kObjectName) || !w->isVisible()) { continue; }
            noteSeen = true;
            auto *cancel = w->findChild<QPushButton *>(QLatin1String(QeWaitNote::kCancelName));
            if (cancel && m_when && !pressed && m_when()) {
                pressed = true;
                QTest::mouseClick(cancel, Qt::LeftButton);
            }
        }
    }
    std::function<bool()> m_when;
    QTimer m_timer;
};

bool isCompanyList(const QByteArray &body) { return body.contains("<REPORTNAME>List of Companies</REPORTNAME>"); }

} // namespace

Q_DECLARE_METATYPE(TallyStandIn::Reply)

class TestTallyWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstOpening();
    void rememberedValues();
    void addressBoxes_data();
    void addressBoxes();
    void connectShowsCompany();
    void connectSaysWhatHappened_data();
    void connectSaysWhatHappened();
    void connectCancelled();
    void connectRefused_data();
    void connectRefused();
    void connectCancelledWhileReading();
    void listing();
    void listingInDeveloperMode();
    void onlyTicksEditable();
    void sortRenumbers();
    void filterAndSelectAll();
    void synchroniseRefused();
    void synchroniseMarksOnlyAccepted();
    void synchroniseWhenMarkFails();
    void synchroniseCancelled();
    void synchroniseStopsAtRefusedReply();
    void synchroniseEndsWhenTallyIsGone_data();
    void synchroniseEndsWhenTallyIsGone();
    void synchroniseNeedsSuccess_data();
    void synchroniseNeedsSuccess();
    void synchroniseReadsTheReply_data();
    void synchroniseReadsTheReply();
    void sendLimit_data();
    void sendLimit();
    void reset_data();
    void reset();
    void resetNeedsType();
    void helpVideos();
    void mainWindowEntries();

private:
    void seedList();
    void connectWindow(frmChild_Tally &w);
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TallyStandIn> m_tally;
};

void TestTallyWindow::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_tally = std::make_unique<TallyStandIn>();
    basQeFSO::SetOpenHook(recordOpen);
}

void TestTallyWindow::init()
{
    IsDevMode = false;
    m_db->reset();
    forgetRemembered();
    frmChild_Tally::ResetTallyClient();
    m_tally->setRule([](const QByteArray &) { return TallyStandIn::Reply{200, kTallyReply}; });
    m_tally->clear();
    g_opened.clear();
}

void TestTallyWindow::cleanup()
{
    IsDevMode = false;
    ThisApp::ClearModalDrivers();
}

// Sales 1 and 5 and payment 7 are listed for April 2016; the rest are not.
void TestTallyWindow::seedList()
{
    const int party = addAccount(QStringLiteral("Sharma & Sons"), 27);
    const int bank = addAccount(QStringLiteral("HDFC Bank"), 16);
    const int rod = addProduct(QStringLiteral("Steel Rod"), 3);
    const QList<InvoiceLine> line = {{rod, 3, "1", "100", "0", "0", "100"}};
    QVERIFY(addInvoice(11, 7, party, "2016-04-05 00:00:00", "SL/1", "first", "100", "0", "0", line, 1));
    QVERIFY(addInvoice(12, 7, party, "2016-04-06 00:00:00", "SL/2", "cancelled", "100", "0", "0", line, 2, -1));
    QVERIFY(addInvoice(13, 7, party, "2016-04-07 00:00:00", "SL/3", "zero", "0", "0", "0", line, 3));
    QVERIFY(addInvoice(14, 7, party, "2016-04-08 00:00:00", "SL/4", "sent", "100", "0", "0", line, 4, 0, -1));
    QVERIFY(addInvoice(15, 7, party, "2016-04-30 15:30:00", "SL/5", "late on the last day", "2500.5", "0", "0", line, 5));
    QVERIFY(addInvoice(16, 7, party, "2016-05-01 00:00:00", "SL/6", "next month", "100", "0", "0", line, 6));
    QVERIFY(addVoucher(7, 2, 3, "2016-04-10 00:00:00", "PY/3", "rent", {{party, 1, "40"}, {bank, 2, "40"}}));
}

void TestTallyWindow::connectWindow(frmChild_Tally &w)
{
    w.txtServer->setText(QStringLiteral("http://127.0.0.1"));
    w.txtPort->setText(QString::number(m_tally->port()));
    w.cmdConnectTally->click();
    QVERIFY(frmChild_Tally::TallyClient() && frmChild_Tally::TallyClient()->IsConnected());
    m_tally->clear();
}

void TestTallyWindow::firstOpening()
{
    frmChild_Tally w;
    QCOMPARE(w.objectName(), QStringLiteral("frmChild_Tally"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Tally Synch"));
    QCOMPARE(w.txtServer->text(), QStringLiteral("http://localhost"));
    QCOMPARE(w.txtPort->text(), QStringLiteral("9000"));
    QCOMPARE(w.txtDT1->date(), QDate(2016, 4, 1));
    QCOMPARE(w.txtDT2->date(), QDate(2016, 4, 30));
    QCOMPARE(w.txtDT1->displayFormat(), QStringLiteral("dd-MM-yyyy"));
    QStringList items;
    QList<int> ids;
    for (int i = 0; i < w.cboVType->count(); ++i) {
        items << w.cboVType->itemText(i);
        ids << w.cboVType->itemData(i).toInt();
    }
    QCOMPARE(items, (QStringList{"Sales", "Purchase", "Sales Return", "Purchase Return", "Journal", "Receipt", "Payment",
                                 "Contra", "Debit Note", "Credit Note"}));
    QCOMPARE(ids, (QList<int>{7, 6, 9, 8, 1, 3, 2, 10, 11, 12}));
    QCOMPARE(w.cboVType->currentText(), QStringLiteral("Sales"));
    QCOMPARE(w.lbHdr->text(), QStringLiteral("Click Refresh Button"));
    QCOMPARE(w.fg->Rows(), 1);
    QCOMPARE(w.fg->Cols(), 1);
    QVERIFY(w.lbCompanyName->text().isEmpty());
    QVERIFY(w.chkDateRange->isChecked());
    QVERIFY(w.chkVoucherType->isChecked());
    for (QPushButton *b : {w.cmdHelp, w.cmdHelp1}) {
        QCOMPARE(b->toolTip(), QStringLiteral("Help Video In You Tube (Will Open In Your Default Browser)"));
    }
    QCOMPARE(w.cmdHelp_Small->toolTip(), QStringLiteral("View Video : How To Reset"));
}

void TestTallyWindow::rememberedValues()
{
    {
        frmChild_Tally w;
        w.txtServer->setText(QStringLiteral("http://192.0.2.7"));
        w.txtPort->setText(QStringLiteral("9100"));
        w.txtDT1->setDate(QDate(2023, 4, 1));
        w.txtDT2->setDate(QDate(2024, 3, 31));
        basQeGlobal::SelectComboByItemData(w.cboVType, 3);
        w.close();
    }
    QCOMPARE(vb::GetSetting(vb::AppName(), QStringLiteral("txtPort"), QStringLiteral("frmChild_Tally")), QStringLiteral("9100"));
    QCOMPARE(vb::GetSetting(vb::AppName(), QStringLiteral("cboVType"), QStringLiteral("frmChild_Tally")), QStringLiteral("3"));
    {
        frmChild_Tally w;
        QCOMPARE(w.txtServer->text(), QStringLiteral("http://192.0.2.7"));
        QCOMPARE(w.txtPort->text(), QStringLiteral("9100"));
        QCOMPARE(w.txtDT1->date(), QDate(2023, 4, 1));
        QCOMPARE(w.txtDT2->date(), QDate(2024, 3, 31));
        QCOMPARE(w.cboVType->currentText(), QStringLiteral("Receipt"));
        w.cmdX_VType->click();
        QCOMPARE(w.cboVType->currentIndex(), -1);
        w.cmdClose->click();
    }
    QCOMPARE(vb::GetSetting(vb::AppName(), QStringLiteral("cboVType"), QStringLiteral("frmChild_Tally")), QStringLiteral("-1"));
    frmChild_Tally w;
    QCOMPARE(w.cboVType->currentIndex(), -1);
}

void TestTallyWindow::addressBoxes_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("port");      // "*": the stand-in's port
    QTest::addColumn<QString>("message");   // empty: connected
    QTest::addColumn<int>("clientPort");    // the client's port, 0 when no client was made
    QTest::newRow("with scheme") << "http://127.0.0.1" << "*" << "" << -1;
    QTest::newRow("without scheme") << "127.0.0.1" << "*" << "" << -1;
    QTest::newRow("trailing slash, blanks") << "  HTTP://127.0.0.1/ " << "*" << "" << -1;
    QTest::newRow("port 0") << "http://127.0.0.1" << "0" << "Tally Port Must Be From 1 To 65535" << 0;
    QTest::newRow("port 65536") << "http://127.0.0.1" << "65536" << "Tally Port Must Be From 1 To 65535" << 0;
    QTest::newRow("negative port") << "http://127.0.0.1" << "-1" << "Tally Port Must Be From 1 To 65535" << 0;
    QTest::newRow("port with letters") << "http://127.0.0.1" << "90a0" << "Tally Port Must Be From 1 To 65535" << 0;
    QTest::newRow("empty port") << "http://127.0.0.1" << "" << "Tally Port Must Be From 1 To 65535" << 0;
    QTest::newRow("empty server") << "" << "9000" << "Invalid Tally Server" << 0;
    QTest::newRow("blank in server") << "http://tally pc" << "9000" << "Invalid Tally Server" << 0;
    QTest::newRow("port in server") << "http://127.0.0.1:9000" << "9000" << "Invalid Tally Server" << 0;
    QTest::newRow("path in server") << "http://127.0.0.1/tally" << "9000" << "Invalid Tally Server" << 0;
    QTest::newRow("port 65535, nobody there") << "http://127.0.0.1" << "65535" << "Tally Is Not Running" << 65535;
    QTest::newRow("port 1, nobody there") << "http://127.0.0.1" << "1" << "Tally Is Not Running" << 1;
}

void TestTallyWindow::addressBoxes()
{
    QFETCH(QString, server);
    QFETCH(QString, port);
    QFETCH(QString, message);
    QFETCH(int, clientPort);
    ScriptedBoxes boxes;
    frmChild_Tally w;
    w.txtServer->setText(server);
    w.txtPort->setText(port == QLatin1String("*") ? QString::number(m_tally->port()) : port);
    w.cmdConnectTally->click();
    QCOMPARE(boxes.prompts(), message.isEmpty() ? QStringList() : QStringList{message});
    const auto client = frmChild_Tally::TallyClient();
    if (clientPort == 0) {
        QVERIFY(!client);
        QVERIFY(m_tally->bodies().isEmpty());
        return;
    }
    QVERIFY(client);
    QCOMPARE(client->Host(), QStringLiteral("127.0.0.1"));
    QCOMPARE(client->Port(), clientPort < 0 ? m_tally->port() : clientPort);
    QCOMPARE(client->HTTPAddress(), QStringLiteral("http://127.0.0.1:%1").arg(client->Port()));
    QCOMPARE(client->IsConnected(), message.isEmpty());
}

void TestTallyWindow::connectShowsCompany()
{
    ScriptedBoxes boxes;
    frmChild_Tally w;
    connectWindow(w);
    QCOMPARE(w.lbCompanyName->text(), QStringLiteral("Acme Traders"));
    QCOMPARE(boxes.prompts(), QStringList());
    for (QPushButton *b : w.findChildren<QPushButton *>()) { QVERIFY(b->isEnabled()); }

    // Each press makes a new client; one whose ping fails leaves the window unconnected.
    const auto first = frmChild_Tally::TallyClient();
    m_tally->setRule([](const QByteArray &) { return TallyStandIn::Reply{404, "no", 0, 0, "Not Found"}; });
    w.cmdConnectTally->click();
    QVERIFY(frmChild_Tally::TallyClient() != first);
    QVERIFY(!frmChild_Tally::TallyClient()->IsConnected());
    QVERIFY(w.lbCompanyName->text().isEmpty());
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("The server at http://127.0.0.1:%1 answered with the status 404 - Not Found. "
                                                         "Check that the server and port boxes name Tally.")
                                              .arg(m_tally->port())});
}

// Tally's server answers the ping, the company list and the default masters each its own way:
// a connection that fails shows one message that names what happened (%A standing for the
// address), the company only while connected, and sends nothing after the failed answer.
void TestTallyWindow::connectSaysWhatHappened_data()
{
    QTest::addColumn<TallyStandIn::Reply>("ping");
    QTest::addColumn<TallyStandIn::Reply>("list");
    QTest::addColumn<TallyStandIn::Reply>("masters");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("company");
    QTest::addColumn<int>("requests");
    using Reply = TallyStandIn::Reply;
    const Reply ping{200, "<RESPONSE>TallyPrime Server is Running</RESPONSE>"};
    const QByteArray acme = "<ENVELOPE><BODY><DATA><COMPANYNAME.LIST><COMPANYNAME>Acme Traders</COMPANYNAME></COMPANYNAME.LIST>"
                            "</DATA></BODY></ENVELOPE>";
    const Reply list{200, acme}, noCompany{200, "<ENVELOPE><BODY><DATA/></BODY></ENVELOPE>"};
    const Reply masters{200, TallyStandIn::accepted()}, refused{200, TallyStandIn::refused()};
    const QString status = QStringLiteral("The server at %A answered with the status %1. Check that the server and port boxes name Tally.");
    const QString unreadable = QStringLiteral("Tally's reply could not be read, at line 1: %1 Check that the server and port boxes name Tally.");

    QTest::newRow("company list 404") << ping << Reply{404, "<html>no</html>", 0, 0, "Not Found"} << masters
                                      << status.arg("404 - Not Found") << false << "" << 2;
    QTest::newRow("company list 500 saying ERRORS 0") << ping << Reply{500, "<ERRORS>0</ERRORS>", 0, 0, "Internal Server Error"} << masters
                                                      << status.arg("500 - Internal Server Error") << false << "" << 2;
    QTest::newRow("company list 302 without a list") << ping << Reply{302, "", 0, 0, "Found"} << masters << status.arg("302 - Found")
                                                     << false << "" << 2;
    QTest::newRow("company list 302 carrying a list") << ping << Reply{302, acme, 0, 0, "Found"} << masters << status.arg("302 - Found")
                                                      << false << "" << 2;
    QTest::newRow("company list 200, not XML") << ping << Reply{200, "Tally.ERP 9 Server is Running"} << masters
                                               << unreadable.arg("Start tag expected.") << false << "" << 2;
    QTest::newRow("masters refused") << ping << list << refused
                                     << "Tally did not accept the voucher types, ledgers and groups that the vouchers need (ERRORS 1), "
                                        "so it is not connected."
                                     << false << "" << 3;
    // What the server puts in ERRORS is its text: its line ends shown as spaces, cut to a sane length.
    const QByteArray longErrors = "1\r\n" + QByteArray("not taken; ").repeated(100);
    QTest::newRow("masters refused, ERRORS of many lines")
        << ping << list << Reply{200, "<RESPONSE><ERRORS>" + longErrors + "</ERRORS></RESPONSE>"}
        << "Tally did not accept the voucher types, ledgers and groups that the vouchers need (ERRORS 1 "
               + QString::fromLatin1(longErrors.mid(3, 198)) + QChar(0x2026) + "), so it is not connected."
        << false << "" << 3;
    QTest::newRow("masters refused, no company open") << ping << noCompany << refused << "No Comapny Is Selected In Tally" << false << ""
                                                      << 3;
    QTest::newRow("masters accepted, no company open") << ping << noCompany << masters << "No Comapny Is Selected In Tally" << true << ""
                                                       << 3;
    // Tally stops answering: the connection's message says how, whichever request it met.
    const QString brokeOff = QStringLiteral("The server at %A broke off before its reply was whole (Empty reply from server).");
    QTest::newRow("company list broken off") << ping << Reply{200, "", 0, 0, "OK", true} << masters << brokeOff << false << "" << 2;
    QTest::newRow("masters broken off") << ping << list << Reply{200, "", 0, 0, "OK", true} << brokeOff << false << "" << 3;
    QTest::newRow("masters answered 500") << ping << list << Reply{500, TallyStandIn::accepted(), 0, 0, "Internal Server Error"}
                                          << status.arg("500 - Internal Server Error") << false << "" << 3;
    QTest::newRow("masters answered with the phrase, then no XML") << ping << list << Reply{200, "<ERRORS>0</ERRORS> this is <<not xml"}
                                                                   << unreadable.arg("Extra content at end of document.") << false << ""
                                                                   << 3;
    QTest::newRow("ping without RESPONSE") << Reply{200, "<html><body>It works!</body></html>"} << list << masters
                                           << "The server at %A answered, but not as Tally answers: its reply holds no RESPONSE. "
                                              "Check that the server and port boxes name Tally."
                                           << false << "" << 1;
    QTest::newRow("ping 404") << Reply{404, "", 0, 0, "Not Found"} << list << masters << status.arg("404 - Not Found") << false << ""
                              << 1;
    QTest::newRow("connected") << ping << list << masters << "" << true << "Acme Traders" << 3;
    // The company's name is Tally's: shown as it stands, never as markup.
    const Reply markupName{200, "<ENVELOPE><COMPANYNAME.LIST><COMPANYNAME>&lt;b&gt;Acme&lt;/b&gt;&lt;br&gt;Traders</COMPANYNAME>"
                                "</COMPANYNAME.LIST></ENVELOPE>"};
    QTest::newRow("connected to a company named in markup") << ping << markupName << masters << "" << true << "<b>Acme</b><br>Traders"
                                                            << 3;
    // What the server sends is its text: a message repeats its first letters, and the company
    // label its name's first letters, however long the text.
    const QByteArray letters(100000, 'a');
    const QString cut = QString(200, QLatin1Char('a')) + QChar(0x2026);
    QTest::newRow("company list declaring an encoding of 100,000 letters")
        << ping << Reply{200, "<?xml version=\"1.0\" encoding=\"" + letters + "\"?>" + acme} << masters
        << "Tally's reply could not be read: it declares the encoding \"" + cut
               + "\", which the program does not read. Check that the server and port boxes name Tally."
        << false << "" << 2;
    QTest::newRow("company list declaring its encoding in quotes that do not match")
        << ping << Reply{200, "<?xml version=\"1.0\" encoding=\"8859_1'?>" + acme} << masters
        << "Tally's reply could not be read: it begins with an XML declaration that could not be read (\"<?xml version=\"1.0\" "
           "encoding=\"8859_1'?>\"), so the encoding it names is not known. Check that the server and port boxes name Tally."
        << false << "" << 2;
    QTest::newRow("company list naming an entity of 3,000 letters")
        << ping << Reply{200, "<ENVELOPE>&" + letters.left(3000) + ";</ENVELOPE>"} << masters
        << unreadable.arg(QStringLiteral("Entity '%1' not declared.").arg(QString::fromLatin1(letters)).left(200) + QChar(0x2026))
        << false << "" << 2;
    const Reply longName{200, "<ENVELOPE><COMPANYNAME.LIST><COMPANYNAME>" + letters + "</COMPANYNAME></COMPANYNAME.LIST></ENVELOPE>"};
    QTest::newRow("connected to a company of 100,000 letters") << ping << longName << masters << "" << true << cut << 3;
    // A name too wide for its label shows its start, ended with "…", never its middle; a letter
    // and its accent are one character, kept or cut together.
    const QString wide = QString::fromUtf8("Soci\xC3\xA9te\xCC\x81 Ge\xCC\x81ne\xCC\x81rale des Textiles et Commissionnaires de "
                                           "Shree Ganesh Traders Private Limited");
    const Reply wideName{200, "<ENVELOPE><COMPANYNAME.LIST><COMPANYNAME>" + wide.toUtf8() + "</COMPANYNAME></COMPANYNAME.LIST></ENVELOPE>"};
    QTest::newRow("connected to a company whose name is wider than its label") << ping << wideName << masters << "" << true << wide << 3;
    // A name in Hindi of 302 letters: its first 200 letters, of which the label shows as many as
    // fit, as letters, ended with "…".
    const QString hindi = QStringLiteral("श्री गणेश ट्रेडर्स एवं कमीशन एजेंट्स, ").repeated(8).chopped(2);
    const Reply hindiName{200, "<ENVELOPE><COMPANYNAME.LIST><COMPANYNAME>" + hindi.toUtf8() + "</COMPANYNAME></COMPANYNAME.LIST></ENVELOPE>"};
    QTest::newRow("connected to a company named in 302 Devanagari letters") << ping << hindiName << masters << "" << true
                                                                            << hindi.left(200) + QChar(0x2026) << 3;
}

void TestTallyWindow::connectSaysWhatHappened()
{
    QFETCH(TallyStandIn::Reply, ping);
    QFETCH(TallyStandIn::Reply, list);
    QFETCH(TallyStandIn::Reply, masters);
    QFETCH(QString, message);
    QFETCH(bool, connected);
    QFETCH(QString, company);
    QFETCH(int, requests);
    m_tally->setRule([=](const QByteArray &body) { return body.isEmpty() ? ping : isCompanyList(body) ? list : masters; });
    ScriptedBoxes boxes;
    frmChild_Tally w;
    w.txtServer->setText(QStringLiteral("http://127.0.0.1"));
    w.txtPort->setText(QString::number(m_tally->port()));
    w.cmdConnectTally->click();
    message.replace(QLatin1String("%A"), QStringLiteral("http://127.0.0.1:%1").arg(m_tally->port()));
    QCOMPARE(boxes.prompts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(frmChild_Tally::TallyClient()->IsConnected(), connected);
    QCOMPARE(w.lbCompanyName->text(), company);
    w.ensurePolished();
    QCOMPARE(w.lbCompanyName->textFormat(), Qt::PlainText);
    QCOMPARE(int(m_tally->bodies().size()), requests);
    if (connected) {
        // Shown, the label draws the name, or its start where the whole does not fit.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        checkDrawsItsStart(w.lbCompanyName, company);
        if (QTest::currentTestFailed()) { return; }
    } else {
        boxes.clear();
        w.cmdSynch->click();
        QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("First You Need To Connect Tally")});
    }
}

// Tally answers a byte a second: the window shows that it waits, and Cancel ends the wait at
// once with a message that says so, not that Tally is missing.
void TestTallyWindow::connectCancelled()
{
    ScriptedBoxes boxes;
    frmChild_Tally w;
    m_tally->setRule([](const QByteArray &) { return TallyStandIn::Reply{200, kTallyReply, 1000}; });
    w.txtServer->setText(QStringLiteral("http://127.0.0.1"));
    w.txtPort->setText(QString::number(m_tally->port()));
    QTRY_VERIFY(m_tally->idle());
    CancelWhenWaiting user(w.cmdSynch, [this] { return m_tally->dribbled(); });
    w.cmdConnectTally->click();
    QVERIFY(user.pressed());
    QVERIFY(user.busyWhileWaiting());
    // The request ended at the press: Tally got to send no more than the byte it was sending.
    QTRY_VERIFY(m_tally->idle());
    QVERIFY2(m_tally->dribbled() <= user.progressWhenPressed() + 1,
             qPrintable(QStringLiteral("%1 / %2").arg(user.progressWhenPressed()).arg(m_tally->dribbled())));
    QCOMPARE(boxes.prompts(),
             QStringList{QStringLiteral("Connecting to Tally was cancelled. Press Connect To Tally again to connect.")});
    QVERIFY(!frmChild_Tally::TallyClient()->IsConnected());
    QVERIFY(w.lbCompanyName->text().isEmpty());
    for (QPushButton *b : w.findChildren<QPushButton *>()) { QVERIFY(b->isEnabled()); }
    QVERIFY(!QApplication::overrideCursor());
    for (QWidget *top : QApplication::topLevelWidgets()) { QVERIFY(top->objectName() != QLatin1String(QeWaitNote::kObjectName)); }
    boxes.clear();
    w.cmdSynch->click();
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("First You Need To Connect Tally")});
}

// A reply no Tally sends (over the size cap, nested too deep, an element too wide, entities of
// its own) comes while the wait note shows: it is refused with one message naming the bound,
// shown once the note is gone, and the connection stops there.
void TestTallyWindow::connectRefused_data()
{
    QTest::addColumn<bool>("atPing");   // the ping's reply is refused, else the company list's
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("message");
    using QeTallyXml::Stop;
    const auto text = [](Stop stop) { return QeTallyXml::StopText(stop, QeTallyXml::Source::TallyReply); };
    QByteArray wide = "<ENVELOPE";
    for (int i = 0; i < 80000; ++i) { wide += " a" + QByteArray::number(i) + "=''"; }
    wide += "><COMPANYNAME.LIST><COMPANYNAME>Acme</COMPANYNAME></COMPANYNAME.LIST></ENVELOPE>";
    QTest::newRow("over the size cap") << true << QByteArray(QeTally::kReplyLimit + 1, ' ')
                                       << "Tally's reply was larger than 64 MB, more than Tally ever sends, so it was not read. "
                                          "Check that the server and port boxes name Tally.";
    QTest::newRow("300,000 deep") << false
                                  << QByteArray("<D>").repeated(300000) + "<COMPANYNAME.LIST/>" + QByteArray("</D>").repeated(300000)
                                  << text(Stop::TooDeep);
    QTest::newRow("80,000 attributes") << false << wide << text(Stop::TooManyAttributes);
    QTest::newRow("entities of its own") << false
                                         << QByteArray("<!DOCTYPE ENVELOPE [<!ENTITY a \"Acme\">]><ENVELOPE><COMPANYNAME.LIST>"
                                                       "<COMPANYNAME>&a;</COMPANYNAME></COMPANYNAME.LIST></ENVELOPE>")
                                         << text(Stop::InternalSubset);
}

void TestTallyWindow::connectRefused()
{
    QFETCH(bool, atPing);
    QFETCH(QByteArray, reply);
    QFETCH(QString, message);
    m_tally->setRule([atPing, reply](const QByteArray &body) {
        const bool refused = atPing ? body.isEmpty() : isCompanyList(body);
        // Late enough for the note to show first.
        return refused ? TallyStandIn::Reply{200, reply, 0, 600} : TallyStandIn::Reply{200, kTallyReply};
    });
    frmChild_Tally w;
    w.txtServer->setText(QStringLiteral("http://127.0.0.1"));
    w.txtPort->setText(QString::number(m_tally->port()));
    BoxesBesideNote boxes;
    w.cmdConnectTally->click();
    QVERIFY(boxes.noteSeen);
    QCOMPARE(boxes.prompts, QStringList{message});
    QCOMPARE(boxes.withNote, QStringList());
    QVERIFY(!waitNoteStands());
    // Nothing went to Tally after the refused reply.
    QCOMPARE(int(m_tally->bodies().size()), atPing ? 1 : 2);
    QVERIFY(!frmChild_Tally::TallyClient()->IsConnected());
    QVERIFY(w.lbCompanyName->text().isEmpty());
    for (QPushButton *b : w.findChildren<QPushButton *>()) { QVERIFY(b->isEnabled()); }
    QVERIFY(!QApplication::overrideCursor());
}

// Cancel pressed while a long company list is being read (the whole reply has come): the
// reading ends there, no company is taken, nothing more goes to Tally, and the message says
// the connection was cancelled.
void TestTallyWindow::connectCancelledWhileReading()
{
    const QByteArray list = "<ENVELOPE>" + QByteArray("<D>x</D>").repeated(2000000)
                          + "<COMPANYNAME.LIST><COMPANYNAME>Acme Traders</COMPANYNAME></COMPANYNAME.LIST></ENVELOPE>";
    m_tally->setRule([list](const QByteArray &body) {
        return isCompanyList(body) ? TallyStandIn::Reply{200, list, 0, 600} : TallyStandIn::Reply{200, kTallyReply};
    });
    frmChild_Tally w;
    w.txtServer->setText(QStringLiteral("http://127.0.0.1"));
    w.txtPort->setText(QString::number(m_tally->port()));
    const int taken = m_tally->repliesTaken();
    // The ping's reply and the company list's have both been taken whole.
    BoxesBesideNote boxes([this, taken] { return m_tally->repliesTaken() >= taken + 2; });
    w.cmdConnectTally->click();
    QVERIFY(boxes.pressed);
    QCOMPARE(boxes.prompts,
             QStringList{QStringLiteral("Connecting to Tally was cancelled. Press Connect To Tally again to connect.")});
    QCOMPARE(boxes.withNote, QStringList());
    QCOMPARE(int(m_tally->bodies().size()), 2);
    QVERIFY(w.lbCompanyName->text().isEmpty());
    QVERIFY(!frmChild_Tally::TallyClient()->IsConnected());
}

void TestTallyWindow::listing()
{
    seedList();
    frmChild_Tally w;
    w.cmdRefresh->click();
    QCOMPARE(w.lbHdr->text(), QStringLiteral("List Of Vouchers"));
    QCOMPARE(listed(w), (QList<int>{1, 5}));
    QStringList headers;
    for (int c = 0; c < w.fg->Cols(); ++c) { headers << w.fg->TextMatrix(0, c); }
    QCOMPARE(headers, (QStringList{"SN", "TransID", "Select", "VoucherType", "VoucherNo", "VDate", "Amount", "Narration",
                                   "CancelStatus", "VoucherTypeID", "VoucherID"}));
    const int r = rowOf(w, 5);
    QCOMPARE(w.fg->TextMatrix(r, 0), QString::number(r));
    QCOMPARE(w.fg->TextMatrix(r, 2), QStringLiteral("0"));
    QCOMPARE(w.fg->TextMatrix(r, 3), QStringLiteral("Sales"));
    QCOMPARE(w.fg->TextMatrix(r, 5), QStringLiteral("30/04/2016"));
    QCOMPARE(w.fg->TextDisplay(r, 6), QStringLiteral("2,500.50"));
    QCOMPARE(w.fg->TextMatrix(r, 10), QStringLiteral("15"));
    QList<int> hidden;
    for (int c = 0; c < w.fg->Cols(); ++c) {
        if (w.fg->ColHidden(c)) { hidden << c; }
    }
    QCOMPARE(hidden, (QList<int>{1, 8, 9, 10}));
    QCOMPARE(w.fg->ColDataType(2), int(QeFlexGrid::flexDTBoolean));
    QCOMPARE(w.ProgressValue(), 100.0);

    // "x": every type, in the types' list order.
    w.cmdX_VType->click();
    QCOMPARE(listed(w), (QList<int>{1, 5, 7}));
    // Another range.
    w.txtDT1->setDate(QDate(2016, 5, 1));
    w.txtDT2->setDate(QDate(2016, 5, 1));
    w.cmdList->click();
    QCOMPARE(listed(w), (QList<int>{6}));
}

void TestTallyWindow::listingInDeveloperMode()
{
    IsDevMode = true;
    seedList();
    frmChild_Tally w;
    w.cmdRefresh->click();
    QList<int> hidden;
    for (int c = 0; c < w.fg->Cols(); ++c) {
        if (w.fg->ColHidden(c)) { hidden << c; }
    }
    QCOMPARE(hidden, (QList<int>{8}));
}

void TestTallyWindow::onlyTicksEditable()
{
    seedList();
    frmChild_Tally w;
    w.cmdRefresh->click();
    QVERIFY(!w.fg->EditCellText(1, 7, QStringLiteral("changed")));
    QCOMPARE(w.fg->TextMatrix(1, 7), QStringLiteral("first"));
    QVERIFY(w.fg->ToggleCheck(1, 2));
    QCOMPARE(w.fg->ValueMatrix(1, 2), -1.0);
}

void TestTallyWindow::sortRenumbers()
{
    seedList();
    frmChild_Tally w;
    w.cmdX_VType->click();
    w.fg->SortByColumn(6, QeFlexGrid::flexSortNumericDescending);
    emit w.fg->AfterSort(6, QeFlexGrid::flexSortNumericDescending);
    QCOMPARE(listed(w).first(), 5);
    for (int r = 1; r < w.fg->Rows(); ++r) { QCOMPARE(w.fg->TextMatrix(r, 0), QString::number(r)); }
}

void TestTallyWindow::filterAndSelectAll()
{
    ScriptedBoxes boxes;
    seedList();
    frmChild_Tally w;
    w.cmdX_VType->click();
    w.fg->setRow(1);
    w.fg->setCol(7);
    boxes.queueText(QStringLiteral("RENT"));
    w.cmdFilter->click();
    QCOMPARE(boxes.calls.size(), 1);
    QCOMPARE(boxes.calls.first().title, QStringLiteral("QE"));
    QCOMPARE(boxes.calls.first().prompt, QStringLiteral("Filter Narration  Entry. "));
    QCOMPARE(boxes.calls.first().defaultText, QStringLiteral("first"));
    const int rent = rowOf(w, 7);
    for (int r = 1; r < w.fg->Rows(); ++r) { QCOMPARE(w.fg->RowHidden(r), r != rent); }
    QCOMPARE(w.fg->TextMatrix(rent, 0), QStringLiteral("1"));
    w.cmdSelAll->click();
    for (int r = 1; r < w.fg->Rows(); ++r) { QCOMPARE(w.fg->ValueMatrix(r, 2), r == rent ? -1.0 : 0.0); }
    w.cmdUnSelAll->click();
    QCOMPARE(w.fg->ValueMatrix(rent, 2), 0.0);
    // An empty answer shows every row again.
    boxes.queueText(QString());
    w.cmdFilter->click();
    for (int r = 1; r < w.fg->Rows(); ++r) { QVERIFY(!w.fg->RowHidden(r)); }
}

void TestTallyWindow::synchroniseRefused()
{
    ScriptedBoxes boxes;
    seedList();
    frmChild_Tally w;
    w.cmdRefresh->click();
    w.cmdSynch->click();
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("First You Need To Connect Tally")});
    boxes.clear();
    connectWindow(w);
    w.cmdSynch->click();
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("No Data Found To Transfer")});
    QVERIFY(m_tally->bodies().isEmpty());
}

void TestTallyWindow::synchroniseMarksOnlyAccepted()
{
    ScriptedBoxes boxes;
    seedList();
    frmChild_Tally w;
    connectWindow(w);
    w.cmdX_VType->click();
    // A ticked row that Filter hid is sent all the same.
    w.fg->setTextMatrix(rowOf(w, 1), 2, QStringLiteral("-1"));
    w.fg->setTextMatrix(rowOf(w, 5), 2, QStringLiteral("-1"));
    w.fg->setTextMatrix(rowOf(w, 7), 2, QStringLiteral("-1"));
    w.fg->setRowHidden(rowOf(w, 7), true);
    // Tally refuses the second invoice (VoucherID 15) and accepts the rest.
    m_tally->refuseWhenBodyHas({"<VOUCHER REMOTEID=\"f2b8dcfa-b204-4212-a1ba-412d62fa6c0a-00015007\""});
    w.cmdSynch->click();
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Suceess = 2\r\nFailed:=1")});
    QCOMPARE(sentMark(1), -1);
    QCOMPARE(sentMark(5), 0);
    QCOMPARE(sentMark(7), -1);
    QCOMPARE(sentMark(6), 0);
    // The invoice went by its VoucherID, the payment by its TransID (7, type 2), and each is
    // known to Tally by that key.
    const QByteArray all = m_tally->bodies().join("\n");
    QVERIFY(all.contains("REMOTEID=\"f2b8dcfa-b204-4212-a1ba-412d62fa6c0a-00011007\""));
    QVERIFY(all.contains("REMOTEID=\"f2b8dcfa-b204-4212-a1ba-412d62fa6c0a-00007002\""));
    for (const QByteArray &b : m_tally->bodies()) { QVERIFY(!b.isEmpty()); }
    // The refreshed list holds the refused one only, unticked.
    QCOMPARE(listed(w), (QList<int>{5}));
    QCOMPARE(w.fg->ValueMatrix(1, 2), 0.0);
    for (QPushButton *b : w.findChildren<QPushButton *>()) { QVERIFY(b->isEnabled()); }
}

void TestTallyWindow::synchroniseWhenMarkFails()
{
    ScriptedBoxes boxes;
    seedList();
    frmChild_Tally w;
    connectWindow(w);
    w.cmdRefresh->click();
    w.fg->setTextMatrix(rowOf(w, 1), 2, QStringLiteral("-1"));
    // The row disappears from the books while it is being sent: its mark cannot be written.
    QVERIFY(run(QStringLiteral("Update Trans Set TransID=901 Where TransID=1")));
    w.cmdSynch->click();
    QCOMPARE(boxes.prompts().last(), QStringLiteral("Suceess = 0\r\nFailed:=1"));
}

// Cancel while Tally dribbles its answer to one voucher: what went before stays marked, that
// one and the rest are neither marked nor sent, and the message says the run was cancelled.
void TestTallyWindow::synchroniseCancelled()
{
    ScriptedBoxes boxes;
    seedList();
    frmChild_Tally w;
    connectWindow(w);
    w.cmdX_VType->click();
    const QList<int> order = listed(w);
    QCOMPARE(order.size(), 3);
    for (int id : order) { w.fg->setTextMatrix(rowOf(w, id), 2, QStringLiteral("-1")); }
    const QByteArray slow = "<VOUCHER REMOTEID=\"f2b8dcfa-b204-4212-a1ba-412d62fa6c0a-00015007\"";
    m_tally->setRule([slow](const QByteArray &body) {
        return TallyStandIn::Reply{200, TallyStandIn::accepted(), body.contains(slow) ? 1000 : 0};
    });
    CancelWhenWaiting user(w.cmdSynch, [this] { return m_tally->dribbled(); });
    w.cmdSynch->click();
    QVERIFY(user.pressed());
    QVERIFY(user.busyWhileWaiting());
    // The request ended at the press: Tally got to send no more than the byte it was sending.
    QTRY_VERIFY(m_tally->idle());
    QVERIFY(m_tally->dribbled() <= user.progressWhenPressed() + 1);
    const int before = int(order.indexOf(5));
    // The slow one stands between the others: one goes before it, one would come after.
    QVERIFY(before > 0 && before < order.size() - 1);
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Sending to Tally was cancelled. Sent before the cancel: %1; failed: 0. "
                                                         "The vouchers not sent stay in the list.")
                                              .arg(before)});
    for (int k = 0; k < order.size(); ++k) { QCOMPARE(sentMark(order[k]), k < before ? -1 : 0); }
    QVERIFY(m_tally->bodies().last().contains(slow));
    QCOMPARE(listed(w), order.mid(before));
    for (QPushButton *b : w.findChildren<QPushButton *>()) { QVERIFY(b->isEnabled()); }

    // The client stays connected; the next run sends again.
    m_tally->setRule([](const QByteArray &) { return TallyStandIn::Reply{200, TallyStandIn::accepted()}; });
    boxes.clear();
    for (int id : order.mid(before)) { w.fg->setTextMatrix(rowOf(w, id), 2, QStringLiteral("-1")); }
    w.cmdSynch->click();
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Suceess = %1\r\nFailed:=0").arg(order.size() - before)});
    for (int id : order) { QCOMPARE(sentMark(id), -1); }
}

// Tally's reply to one voucher is larger than the client reads: the run stops there with one
// message, shown once the note is gone, naming the limit and what was sent before; that
// voucher and the rest stay unmarked and nothing more goes out.
void TestTallyWindow::synchroniseStopsAtRefusedReply()
{
    ScriptedBoxes scripted;
    seedList();
    frmChild_Tally w;
    connectWindow(w);
    frmChild_Tally::TallyClient()->setReplyLimit(1024 * 1024);
    w.cmdX_VType->click();
    const QList<int> order = listed(w);
    QCOMPARE(order.size(), 3);
    for (int id : order) { w.fg->setTextMatrix(rowOf(w, id), 2, QStringLiteral("-1")); }
    const QByteArray large = "<VOUCHER REMOTEID=\"f2b8dcfa-b204-4212-a1ba-412d62fa6c0a-00015007\"";
    m_tally->setRule([large](const QByteArray &body) {
        return body.contains(large) ? TallyStandIn::Reply{200, TallyStandIn::accepted() + QByteArray(1024 * 1024, ' '), 0, 600}
                                    : TallyStandIn::Reply{200, TallyStandIn::accepted()};
    });
    BoxesBesideNote boxes;
    w.cmdSynch->click();
    const int before = int(order.indexOf(5));
    QVERIFY(before > 0 && before < order.size() - 1);
    QVERIFY(boxes.noteSeen);
    QCOMPARE(boxes.prompts,
             QStringList{QStringLiteral("Tally's reply was larger than 1 MB, more than Tally ever sends, so it was not read. "
                                        "Check that the server and port boxes name Tally.\r\nSending to Tally stopped there. "
                                        "Sent before it: %1; failed: 0. The vouchers not sent stay in the list.")
                             .arg(before)});
    QCOMPARE(boxes.withNote, QStringList());
    for (int k = 0; k < order.size(); ++k) { QCOMPARE(sentMark(order[k]), k < before ? -1 : 0); }
    QVERIFY(m_tally->bodies().last().contains(large));
    QCOMPARE(listed(w), order.mid(before));
    for (QPushButton *b : w.findChildren<QPushButton *>()) { QVERIFY(b->isEnabled()); }
}

// Thirty vouchers are ticked, and Tally, connected, then gives no answer of its own: nothing
// answers at its address, its reply breaks off, it sends nothing within the total time-out (a
// shorter stretch counts only once a reply has begun), a byte now and then for longer than the
// stretch, or it answers every request with the status 500. The run ends at the first voucher
// with one message, the one a connection would give, and what the run did before it: nothing
// more goes to Tally, no voucher is marked and all stay listed. A Tally that answers but refuses
// each voucher's ledger is asked for every voucher, each refusal with its own message.
void TestTallyWindow::synchroniseEndsWhenTallyIsGone_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("message");   // the first line of the one message, %A the address;
                                            // empty: Tally refuses
    QTest::newRow("nothing answers") << "gone" << "Tally Is Not Running";
    QTest::newRow("the reply breaks off") << "hang up" << "The server at %A broke off before its reply was whole (Empty reply from server).";
    QTest::newRow("nothing within the total time, a shorter stretch")
        << "silent" << "The server at %A did not finish its reply within 2 seconds.";
    QTest::newRow("a byte every 300 ms")
        << "dribble" << "The server at %A sent its reply slower than 1 KB a second for 1 second, so the reply was given up.";
    QTest::newRow("status 500 to every request")
        << "500" << "The server at %A answered with the status 500 - Internal Server Error. Check that the server and port boxes name Tally.";
    QTest::newRow("Tally refuses") << "refuses" << "";
}

void TestTallyWindow::synchroniseEndsWhenTallyIsGone()
{
    QFETCH(QString, how);
    QFETCH(QString, message);
    const int party = addAccount(QStringLiteral("Sharma & Sons"), 27);
    const int bank = addAccount(QStringLiteral("HDFC Bank"), 16);
    const int n = 30;
    QList<int> ids;
    for (int i = 1; i <= n; ++i) {
        QVERIFY(addVoucher(100 + i, 2, i, "2016-04-10 00:00:00", QStringLiteral("PY/%1").arg(i), "rent", {{party, 1, "40"}, {bank, 2, "40"}}));
        ids << 100 + i;
    }
    auto stand = std::make_unique<TallyStandIn>();
    stand->setRule([](const QByteArray &) { return TallyStandIn::Reply{200, kTallyReply}; });
    ScriptedBoxes boxes;
    frmChild_Tally w;
    w.txtServer->setText(QStringLiteral("http://127.0.0.1"));
    w.txtPort->setText(QString::number(stand->port()));
    w.cmdConnectTally->click();
    const auto client = frmChild_Tally::TallyClient();
    QVERIFY(client && client->IsConnected());
    // A stretch of 1 second; where the total time-out is the subject, 2 seconds of it.
    client->setTimeouts(60, how == QLatin1String("silent") ? 2 : 600, 1);
    message.replace(QLatin1String("%A"), client->HTTPAddress());
    basQeGlobal::SelectComboByItemData(w.cboVType, 2);
    w.cmdRefresh->click();
    QCOMPARE(listed(w).size(), n);
    w.cmdSelAll->click();
    stand->clear();
    if (how == QLatin1String("gone")) {
        stand.reset();
    } else {
        stand->setRule([how](const QByteArray &) {
            TallyStandIn::Reply reply{200, TallyStandIn::refused()};
            if (how == QLatin1String("500")) {
                reply.status = 500;
                reply.reason = "Internal Server Error";
            }
            reply.hangUp = how == QLatin1String("hang up");
            reply.delayMs = how == QLatin1String("silent") ? 60000 : 0;
            reply.dribbleMs = how == QLatin1String("dribble") ? 300 : 0;
            return reply;
        });
    }
    boxes.clear();
    w.cmdSynch->click();
    QStringList expected;
    if (message.isEmpty()) {
        for (int i = 0; i < n; ++i) { expected << QStringLiteral("Cant Create Ledger In Tally"); }
        expected << QStringLiteral("Suceess = 0\r\nFailed:=%1").arg(n);
    } else {
        expected << message + QStringLiteral("\r\nSending to Tally stopped there. Sent before it: 0; failed: 0. "
                                            "The vouchers not sent stay in the list.");
    }
    QCOMPARE(boxes.prompts(), expected);
    if (stand) { QCOMPARE(int(stand->bodies().size()), message.isEmpty() ? n : 1); }
    for (int id : ids) { QCOMPARE(sentMark(id), 0); }
    QCOMPARE(listed(w).size(), n);
    for (QPushButton *b : w.findChildren<QPushButton *>()) { QVERIFY(b->isEnabled()); }
}

// A voucher is marked sent only when Tally's reply to it is a successful one that holds
// "<ERRORS>0</ERRORS>". Here the first voucher is accepted and the second refused by Tally; the
// third gets the row's reply. A reply of another status, whatever its status text or body
// holds, is no answer of Tally's: the run ends there with one message naming the status, and
// what was sent and failed before it.
void TestTallyWindow::synchroniseNeedsSuccess_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reason");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");   // %A: the address
    const QByteArray accepted = TallyStandIn::accepted();
    const QString stopped = QStringLiteral("The server at %A answered with the status %1. Check that the server and port boxes name "
                                           "Tally.\r\nSending to Tally stopped there. Sent before it: 1; failed: 1. The vouchers not "
                                           "sent stay in the list.");
    QTest::newRow("200") << 200 << QByteArray("OK") << accepted << "Suceess = 2\r\nFailed:=1";
    QTest::newRow("500 whose status text holds it") << 500 << QByteArray("<ERRORS>0</ERRORS>") << QByteArray("boom")
                                                    << stopped.arg("500 - <ERRORS>0</ERRORS>");
    QTest::newRow("302 whose body holds it") << 302 << QByteArray("Found") << accepted << stopped.arg("302 - Found");
    QTest::newRow("404 whose status text and body hold it") << 404 << QByteArray("<ERRORS>0</ERRORS>") << accepted
                                                            << stopped.arg("404 - <ERRORS>0</ERRORS>");
    // The status text is the server's: shown as the characters it is, never as markup that
    // would hide the rest of the message, and cut to a sane length.
    const QByteArray markup = "<b>OK</b><br><br>All 4 vouchers were accepted by Tally.<font color=#efefef size=1>";
    QTest::newRow("500 whose status text is markup") << 500 << markup << QByteArray("boom") << stopped.arg("500 - " + QString::fromLatin1(markup));
    const QByteArray endless = QByteArray("All vouchers were accepted. ").repeated(90000 / 28 + 1).left(90000);
    QTest::newRow("500 whose status text is 90,000 bytes") << 500 << endless << QByteArray("boom")
                                                           << stopped.arg("500 - " + QString::fromLatin1(endless.left(200)) + QChar(0x2026));
}

void TestTallyWindow::synchroniseNeedsSuccess()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reason);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    ScriptedBoxes boxes;
    seedList();
    frmChild_Tally w;
    connectWindow(w);
    message.replace(QLatin1String("%A"), frmChild_Tally::TallyClient()->HTTPAddress());
    w.cmdX_VType->click();
    const QList<int> order = listed(w);
    QCOMPARE(order.size(), 3);
    for (int id : order) { w.fg->setTextMatrix(rowOf(w, id), 2, QStringLiteral("-1")); }
    // Each listed document by the key Tally knows it by (sales 1 and 5, payment 7).
    const QMap<int, QByteArray> keys{{1, "00011007"}, {5, "00015007"}, {7, "00007002"}};
    const QByteArray second = "REMOTEID=\"f2b8dcfa-b204-4212-a1ba-412d62fa6c0a-" + keys.value(order[1]) + "\"";
    const QByteArray third = "REMOTEID=\"f2b8dcfa-b204-4212-a1ba-412d62fa6c0a-" + keys.value(order[2]) + "\"";
    // The masters each voucher needs are accepted; so is the first voucher.
    m_tally->setRule([=](const QByteArray &request) {
        TallyStandIn::Reply reply{200, TallyStandIn::accepted()};
        if (request.contains(second)) {
            reply.body = TallyStandIn::refused();
        } else if (request.contains(third)) {
            reply.status = status;
            reply.reason = reason;
            reply.body = body;
        }
        return reply;
    });
    boxes.clear();
    w.cmdSynch->click();
    QCOMPARE(boxes.prompts(), QStringList{message});
    QCOMPARE(vb::MessageBoxFor(boxes.calls.first())->textFormat(), Qt::PlainText);
    QCOMPARE(sentMark(order[0]), -1);
    QCOMPARE(sentMark(order[1]), 0);
    QCOMPARE(sentMark(order[2]), status == 200 ? -1 : 0);
}

// Tally's reply to each voucher is read as XML before the voucher is marked sent: an accepted
// one marks it, one whose ERRORS say otherwise fails it, and a reply that cannot be read (not
// XML, past a bound, with definitions of its own or from outside, without ERRORS) is refused at
// the first voucher with its reason: the run stops there and no mark changes.
void TestTallyWindow::synchroniseReadsTheReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("refusal");   // empty: the run goes through
    using QeTallyXml::Stop;
    const auto text = [](Stop stop) { return QeTallyXml::StopText(stop, QeTallyXml::Source::TallyReply); };
    const QByteArray errors = "<ERRORS>0</ERRORS>";
    QByteArray wide = "<RESPONSE";
    for (int i = 0; i < 120000; ++i) { wide += " a" + QByteArray::number(i) + "=''"; }
    wide += ">" + errors + "</RESPONSE>";

    QTest::newRow("accepted") << TallyStandIn::accepted() << true << "";
    QTest::newRow("refused by Tally") << TallyStandIn::refused() << false << "";
    QTest::newRow("the phrase in a comment") << QByteArray("<RESPONSE><!-- <ERRORS>0</ERRORS> --><ERRORS>1</ERRORS></RESPONSE>") << false
                                             << "";
    QTest::newRow("the phrase, then no XML") << errors + " this is <<not xml" << false
                                             << "Tally's reply could not be read, at line 1: Extra content at end of document. "
                                                "Check that the server and port boxes name Tally.";
    QTest::newRow("3,000,000 deep") << QByteArray("<D>").repeated(3000000) + errors + QByteArray("</D>").repeated(3000000) << false
                                    << text(Stop::TooDeep);
    QTest::newRow("120,000 attributes") << wide << false << text(Stop::TooManyAttributes);
    QTest::newRow("entities of its own") << QByteArray("<!DOCTYPE RESPONSE [<!ENTITY z \"0\">]><RESPONSE><ERRORS>&z;</ERRORS></RESPONSE>")
                                         << false << text(Stop::InternalSubset);
    QTest::newRow("an outside definition") << "<!DOCTYPE RESPONSE SYSTEM \"file:///etc/shadow\"><RESPONSE>" + errors + "</RESPONSE>"
                                           << false << text(Stop::ExternalDefinition);
    // Bytes that are no text in their encoding: the reader would stop at the byte.
    QTest::newRow("0xFF in a comment before ERRORS 0") << "<!-- \xFF -->" + TallyStandIn::accepted() << false
                                                       << "Tally's reply could not be read: byte 6 (0xFF) is no character of UTF-8. "
                                                          "Check that the server and port boxes name Tally.";
    QTest::newRow("no ERRORS element") << QByteArray("<RESPONSE>Unknown Request, cannot be processed</RESPONSE>") << false
                                       << "Tally's reply could not be read: it holds no ERRORS element, which Tally's answer to an "
                                          "import always has. Check that the server and port boxes name Tally.";
}

void TestTallyWindow::synchroniseReadsTheReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, sent);
    QFETCH(QString, refusal);
    ScriptedBoxes boxes;
    seedList();
    frmChild_Tally w;
    connectWindow(w);
    w.cmdX_VType->click();
    const QList<int> order = listed(w);
    QCOMPARE(order.size(), 3);
    for (int id : order) { w.fg->setTextMatrix(rowOf(w, id), 2, QStringLiteral("-1")); }
    // The masters each voucher needs are accepted; the voucher itself gets the reply of the row.
    m_tally->setRule([reply](const QByteArray &request) {
        return request.contains("<VOUCHER ") ? TallyStandIn::Reply{200, reply} : TallyStandIn::Reply{200, TallyStandIn::accepted()};
    });
    boxes.clear();
    w.cmdSynch->click();
    const int n = int(order.size());
    const QString message = !refusal.isEmpty() ? refusal + QStringLiteral("\r\nSending to Tally stopped there. Sent before it: 0; "
                                                                         "failed: 0. The vouchers not sent stay in the list.")
                                               : QStringLiteral("Suceess = %1\r\nFailed:=%2").arg(sent ? n : 0).arg(sent ? 0 : n);
    QCOMPARE(boxes.prompts(), QStringList{message});
    for (int id : order) { QCOMPARE(sentMark(id), sent ? -1 : 0); }
    int vouchers = 0;
    for (const QByteArray &body : m_tally->bodies()) { vouchers += body.contains("<VOUCHER ") ? 1 : 0; }
    QCOMPARE(vouchers, refusal.isEmpty() ? n : 1);
}

void TestTallyWindow::sendLimit_data()
{
    QTest::addColumn<bool>("devMode");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("requests");
    QTest::newRow("2000 rows looked at") << false << QStringList{"Suceess = 0\r\nFailed:=0"} << 0;
    // In developer mode the row is reached; this journal has no lines, so it fails to build.
    QTest::newRow("20000 in developer mode") << true
                                             << QStringList{"No Record Found (Trans Details)", "Suceess = 0\r\nFailed:=1"} << 0;
}

void TestTallyWindow::sendLimit()
{
    QFETCH(bool, devMode);
    QFETCH(QStringList, messages);
    QFETCH(int, requests);
    ScriptedBoxes boxes;
    IsDevMode = devMode;
    QVERIFY(run(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500) "
        "INSERT INTO Trans (TransID, Amount, CreatedByID, Narration, VoucherDate, VoucherID, VoucherNo, VoucherTypeID) "
        "SELECT 1000 + i, 10, 1, 'bulk', '2016-04-02 00:00:00', i, i, 1 FROM n")));
    frmChild_Tally w;
    connectWindow(w);
    basQeGlobal::SelectComboByItemData(w.cboVType, 1);
    w.cmdRefresh->click();
    QCOMPARE(w.fg->Rows(), 2501);
    w.fg->setTextMatrix(2400, 2, QStringLiteral("-1"));
    boxes.clear();
    w.cmdSynch->click();
    QCOMPARE(boxes.prompts(), messages);
    QCOMPARE(int(m_tally->bodies().size()), requests);
    QCOMPARE(w.fg->ValueMatrix(2400, 2), 0.0);
}

void TestTallyWindow::reset_data()
{
    QTest::addColumn<bool>("useDates");
    QTest::addColumn<bool>("useType");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QList<int>>("reset");
    // Marked: 11 sales 2016-04-05, 12 sales 2016-05-05, 13 payment 2016-04-05, 14 cancelled
    // sales 2016-04-05.
    QTest::newRow("dates and type") << true << true << int(vb::vbYes) << QList<int>{11};
    QTest::newRow("dates only") << true << false << int(vb::vbYes) << QList<int>{11, 13};
    QTest::newRow("type only") << false << true << int(vb::vbYes) << QList<int>{11, 12};
    QTest::newRow("every live row") << false << false << int(vb::vbYes) << QList<int>{11, 12, 13};
    QTest::newRow("answered No") << false << false << int(vb::vbNo) << QList<int>{};
}

void TestTallyWindow::reset()
{
    QFETCH(bool, useDates);
    QFETCH(bool, useType);
    QFETCH(int, answer);
    QFETCH(QList<int>, reset);
    ScriptedBoxes boxes;
    const int party = addAccount(QStringLiteral("Party"), 27);
    QVERIFY(addVoucher(11, 7, 1, "2016-04-05 00:00:00", "S1", "", {{party, 1, "5"}}, "5", 0, -1));
    QVERIFY(addVoucher(12, 7, 2, "2016-05-05 00:00:00", "S2", "", {{party, 1, "5"}}, "5", 0, -1));
    QVERIFY(addVoucher(13, 2, 3, "2016-04-05 00:00:00", "P3", "", {{party, 1, "5"}}, "5", 0, -1));
    QVERIFY(addVoucher(14, 7, 4, "2016-04-05 00:00:00", "S4", "", {{party, 1, "5"}}, "5", -1, -1));
    frmChild_Tally w;
    w.chkDateRange->setChecked(useDates);
    w.chkVoucherType->setChecked(useType);
    boxes.queueButton(answer);
    w.cmdResetVTSts->click();
    QCOMPARE(boxes.calls.first().prompt, QStringLiteral("Sure To Reset ?"));
    QCOMPARE(boxes.calls.first().style & 0x307, int(vb::vbYesNo | vb::vbDefaultButton1));
    if (answer == vb::vbYes) {
        QCOMPARE(boxes.prompts().value(1), QStringLiteral("Total %1 Vouchers Made Reset").arg(reset.size()));
        QCOMPARE(w.lbHdr->text(), QStringLiteral("List Of Vouchers"));
    } else {
        QCOMPARE(boxes.calls.size(), 1);
    }
    for (int id : {11, 12, 13, 14}) { QCOMPARE(sentMark(id), reset.contains(id) ? 0 : -1); }
}

void TestTallyWindow::resetNeedsType()
{
    ScriptedBoxes boxes;
    const int party = addAccount(QStringLiteral("Party"), 27);
    QVERIFY(addVoucher(11, 7, 1, "2016-04-05 00:00:00", "S1", "", {{party, 1, "5"}}, "5", 0, -1));
    frmChild_Tally w;
    w.cboVType->setCurrentIndex(-1);
    w.cmdResetVTSts->click();
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Select Voucher Type")});
    QCOMPARE(sentMark(11), -1);
}

void TestTallyWindow::helpVideos()
{
    frmChild_Tally w;
    w.cmdHelp->click();
    w.cmdHelp1->click();
    w.cmdHelp_Small->click();
    QCOMPARE(g_opened, (QStringList{frmChild_Tally::HelpVideoAddress(0), frmChild_Tally::HelpVideoAddress(1),
                                    frmChild_Tally::HelpVideoAddress(2)}));
    for (const QString &a : g_opened) { QVERIFY(a.startsWith(QLatin1String("https://"))); }
}

void TestTallyWindow::mainWindowEntries()
{
    QeMainMDI main;
    auto *area = main.findChild<QMdiArea *>(QStringLiteral("mdiArea"));
    QVERIFY(area);
    main.menuAction(QStringLiteral("Tools"), QStringLiteral("Transfer To Tally"))->trigger();
    frmChild_Tally *first = frmChild_Tally::Instance();
    QVERIFY(first);
    QCOMPARE(area->subWindowList().size(), 1);
    QVERIFY(area->subWindowList().first()->isMaximized());
    // Shown again: the same window, brought to the front.
    first->txtPort->setText(QStringLiteral("9123"));
    main.menuAction(QStringLiteral("Tools"), QStringLiteral("Transfer To Tally"))->trigger();
    QCOMPARE(frmChild_Tally::Instance(), first);
    QCOMPARE(area->subWindowList().size(), 1);
    QCOMPARE(area->activeSubWindow(), area->subWindowList().first());
    QCOMPARE(first->txtPort->text(), QStringLiteral("9123"));
    // Closed, it saves its values and goes away; the next opening makes a new one.
    first->cmdClose->click();
    QTRY_VERIFY(!frmChild_Tally::Instance());
    QCOMPARE(vb::GetSetting(vb::AppName(), QStringLiteral("txtPort"), QStringLiteral("frmChild_Tally")), QStringLiteral("9123"));
    main.menuAction(QStringLiteral("Tools"), QStringLiteral("Transfer To Tally"))->trigger();
    QVERIFY(frmChild_Tally::Instance());
    QCOMPARE(frmChild_Tally::Instance()->txtPort->text(), QStringLiteral("9123"));
    QTRY_COMPARE(area->subWindowList().size(), 1);
    area->closeAllSubWindows();

    // The import window opens modally.
    QString seen;
    ThisApp::PushModalDriver([&seen](QDialog *d) {
        seen = d->objectName() + QLatin1Char('|') + d->windowTitle();
        d->reject();
    });
    main.menuAction(QStringLiteral("Tools"), QStringLiteral("Import From Tally"))->trigger();
    QCOMPARE(seen, QStringLiteral("frmImportTally|Import From Tally"));
}

QTEST_MAIN(TestTallyWindow)
#include "tst_tallywindow.moc"
