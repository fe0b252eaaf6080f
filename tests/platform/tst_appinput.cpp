// The wheel and Ctrl+Y as every window takes them: the wheel changes only the box the user is
// in, holding a whole value, and otherwise scrolls what the box sits in; Ctrl+Y redoes in the
// text boxes of windows the main menu's Ctrl+Y cannot reach, and stays the menu's where it can.
#include "core/QeGlobals.h"
#include "core/clsQeSQLServer.h"
#include "invoice/frmAddEdit_Invoice.h"
#include "lists/ThisApp.h"
#include "masters/frmAddEdit_Party.h"
#include "platform/QeDateTyping.h"
#include "platform/Settings.h"
#include "platform/VB.h"
#include "shell/QeMainMDI.h"
#include "shell/frmFeedback.h"
#include "vouchers/frmAddEdit_Voucher.h"

#include "TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

bool showActive(QWidget *w)
{
    w->show();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

// A box's value as text, whatever kind of box it is.
QString valueOf(QWidget *box)
{
    if (auto *d = qobject_cast<QDateEdit *>(box)) { return d->date().toString(Qt::ISODate); }
    if (auto *c = qobject_cast<QComboBox *>(box)) { return c->currentText(); }
    if (auto *s = qobject_cast<QSpinBox *>(box)) { return QString::number(s->value()); }
    return QString();
}

// The key as the desktop sends it: Ctrl with a letter carries its control character.
void ctrlKey(QWidget *to, Qt::Key key, Qt::KeyboardModifiers extra = {})
{
    QTest::sendKeyEvent(QTest::Click, to, key, QString(QChar(key - Qt::Key_A + 1)), Qt::ControlModifier | extra);
}

QAction *menuAction(QeMainMDI &w, const QKeySequence &keys)
{
    for (QAction *a : w.menuBar()->findChildren<QAction *>()) {
        if (a->shortcut() == keys) { return a; }
    }
    for (QAction *a : w.findChildren<QAction *>()) {
        if (a->shortcut() == keys) { return a; }
    }
    return nullptr;
}

} // namespace

class TestAppInput : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void wheelOverEntryBoxes_data();
    void wheelOverEntryBoxes();
    void wheelScrollsPastBoxes_data();
    void wheelScrollsPastBoxes();
    void ctrlYRedoesInEntryWindows_data();
    void ctrlYRedoesInEntryWindows();
    void ctrlYStaysTheMenus();

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedBoxes> m_boxes;
};

void TestAppInput::initTestCase()
{
    isolateSettings();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    // A bank account beside the cash, after it in the receipt's "Receive At" list.
    QVERIFY(cSQL->Execute_TransactionQueries({QStringLiteral(
        "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, StateID, RegTypeID, GSTNo, IsECom, "
        "AddressLine1, City, TransporterID, CreatedByID) Values (140, 'Union Bank', 16, 16, 27, 0, '', 0, '', '', 0, 1)")}));
    // The main window opens without its welcome window.
    vb::SaveSetting(vb::AppName(), QStringLiteral("QESplash"), QStringLiteral("Show"), QStringLiteral("1"));
}

void TestAppInput::init()
{
    IsDevMode = false;
    CurUserIsAdmin = true;
    CurUserID = 1;
    ThisApp::ClearModalDrivers();
    m_boxes = std::make_unique<ScriptedBoxes>();
}

void TestAppInput::cleanup()
{
    ThisApp::ClearModalDrivers();
    m_boxes.reset();
}

// ---- the wheel ----

void TestAppInput::wheelOverEntryBoxes_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("state");   // "away" (the focus elsewhere), "in" (focused, whole), "typing"
    QTest::addColumn<int>("notches");
    QTest::addColumn<bool>("changes");
    QTest::newRow("invoice date, two notches") << "invoice" << "away" << -2 << false;
    QTest::newRow("receipt's Receive At") << "receipt" << "away" << -1 << false;
    QTest::newRow("party's State") << "party" << "away" << -1 << false;
    // A half-typed year is not made the old date plus a year, nor counted as finished.
    QTest::newRow("invoice date, half a year typed") << "invoice" << "typing" << 1 << false;
    // The box the user is in steps as before.
    QTest::newRow("invoice date, in it") << "invoice" << "in" << -2 << true;
    QTest::newRow("receipt's Receive At, in it") << "receipt" << "in" << -1 << true;
    QTest::newRow("party's State, in it") << "party" << "in" << -1 << true;
}

void TestAppInput::wheelOverEntryBoxes()
{
    QFETCH(QString, window);
    QFETCH(QString, state);
    QFETCH(int, notches);
    QFETCH(bool, changes);
    const QDate held(2026, 12, 13);
    std::unique_ptr<QDialog> w;
    QWidget *box = nullptr;
    QWidget *other = nullptr;   // a text box of the window, to be in
    if (window == QLatin1String("invoice")) {
        vb::SaveSetting(vb::AppName(), QStringLiteral("txtVDate"), QStringLiteral("frmAddEdit_Invoice7"), QString());
        auto *f = new frmAddEdit_Invoice;
        f->Connect_Invoice(7, -1, 1);
        f->txtVDate->setDate(held);
        box = f->txtVDate;
        other = f->txtRemark;
        w.reset(f);
    } else if (window == QLatin1String("receipt")) {
        auto *f = new frmAddEdit_Voucher;
        f->Connect_AddEditAdvVoucher(3, -1, 1, -1, -1);
        const int cash = f->cbo2->findText(QStringLiteral("Cash"));
        QVERIFY(cash >= 0 && f->cbo2->count() > cash + 1);
        f->cbo2->setCurrentIndex(cash);
        box = f->cbo2;
        other = f->txtRemark;
        w.reset(f);
    } else {
        auto *f = new frmAddEdit_Party;
        f->Connect_Accounts(-1, 27, 1);
        f->cboState->setCurrentIndex(f->cboState->findText(QStringLiteral("Maharashtra")));
        QCOMPARE(f->cboState->itemText(f->cboState->currentIndex() + 1), QStringLiteral("Manipur"));
        box = f->cboState;
        other = f->txtAccName;
        w.reset(f);
    }
    QVERIFY(box);
    QVERIFY(showActive(w.get()));
    if (state == QLatin1String("away")) {
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
    } else {
        box->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(box->hasFocus());
    }
    auto *date = qobject_cast<QDateEdit *>(box);
    QString typed;
    if (state == QLatin1String("typing")) {
        date->setSelectedSection(QDateTimeEdit::YearSection);
        QTest::keyClicks(date, QStringLiteral("7"));
        QVERIFY(QeDateTyping::IsUnfinished(date));
        typed = date->findChild<QLineEdit *>()->text();
    } else if (date) {
        date->setSelectedSection(QDateTimeEdit::DaySection);
    }
    const QString before = valueOf(box);

    turnWheel(box, notches);

    QCOMPARE(valueOf(box) != before, changes);
    QVERIFY(m_boxes->calls.isEmpty());
    if (state == QLatin1String("away")) { QVERIFY(!box->hasFocus()); }
    if (state == QLatin1String("typing")) {
        QVERIFY(box->hasFocus());
        QVERIFY(QeDateTyping::IsUnfinished(date));
        QCOMPARE(date->findChild<QLineEdit *>()->text(), typed);
        return;
    }
    if (window == QLatin1String("invoice")) {
        // The next new invoice opens on the date the box held when the window closed.
        const QDate shown = date->date();
        QCOMPARE(shown == held, !changes);
        QTest::mouseClick(static_cast<frmAddEdit_Invoice *>(w.get())->cmdClose, Qt::LeftButton);
        QTRY_VERIFY(!w->isVisible());
        w.reset();
        frmAddEdit_Invoice next;
        next.Connect_Invoice(7, -1, 1);
        QCOMPARE(next.txtVDate->date(), shown);
    }
}

// Over a box the user is not in, the wheel scrolls the area the box sits in.
void TestAppInput::wheelScrollsPastBoxes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("drop-down list") << "combo";
    QTest::newRow("date box") << "date";
    QTest::newRow("spin box") << "spin";
}

void TestAppInput::wheelScrollsPastBoxes()
{
    QFETCH(QString, kind);
    QWidget host;
    auto *area = new QScrollArea(&host);
    auto *page = new QWidget;
    auto *rows = new QVBoxLayout(page);
    auto *first = new QLineEdit;
    rows->addWidget(first);
    QWidget *box = nullptr;
    if (kind == QLatin1String("combo")) {
        auto *c = new QComboBox;
        c->addItems({QStringLiteral("Cash"), QStringLiteral("Bank"), QStringLiteral("Card")});
        box = c;
    } else if (kind == QLatin1String("date")) {
        auto *d = new QDateEdit(QDate(2026, 12, 13));
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        QeDateTyping::Apply(d);
        box = d;
    } else {
        auto *s = new QSpinBox;
        s->setValue(5);
        box = s;
    }
    rows->addWidget(box);
    rows->addSpacing(2000);
    area->setWidget(page);
    (new QVBoxLayout(&host))->addWidget(area);
    host.resize(300, 200);
    QVERIFY(showActive(&host));
    first->setFocus();
    QTRY_VERIFY(first->hasFocus());
    const QString before = valueOf(box);
    const int scrolled = area->verticalScrollBar()->value();

    turnWheel(box, -1);

    QCOMPARE(valueOf(box), before);
    QVERIFY(first->hasFocus());
    QVERIFY(area->verticalScrollBar()->value() > scrolled);
}

// ---- Ctrl+Y ----

void TestAppInput::ctrlYRedoesInEntryWindows_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::newRow("text box") << "party" << "txtAccName" << "Kiran";
    QTest::newRow("figure box") << "party" << "txtOBal" << "125.5";
    QTest::newRow("plain-text box") << "feedback" << "txtFeedback" << "Works";
}

void TestAppInput::ctrlYRedoesInEntryWindows()
{
    QFETCH(QString, window);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QeMainMDI main;
    main.resize(1000, 700);
    QVERIFY(showActive(&main));
    QAction *company = menuAction(main, QKeySequence(Qt::CTRL | Qt::Key_Y));
    QVERIFY(company);
    QSignalSpy menu(company, &QAction::triggered);

    std::unique_ptr<QDialog> w;
    if (window == QLatin1String("party")) {
        auto *f = new frmAddEdit_Party;
        f->Connect_Accounts(-1, 27, 1);
        w.reset(f);
    } else {
        w.reset(new frmFeedback);
    }
    w->setWindowModality(Qt::ApplicationModal);
    QVERIFY(showActive(w.get()));
    auto *edit = w->findChild<QWidget *>(box);
    QVERIFY(edit);
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    const auto textOf = [edit] {
        if (auto *line = qobject_cast<QLineEdit *>(edit)) { return line->text(); }
        return static_cast<QPlainTextEdit *>(edit)->toPlainText();
    };
    const QString before = textOf();
    QTest::keyClicks(edit, typed);
    QCOMPARE(textOf(), before + typed);
    ctrlKey(edit, Qt::Key_Z);
    QVERIFY(textOf() != before + typed);
    ctrlKey(edit, Qt::Key_Y);
    QCOMPARE(textOf(), before + typed);
    // Again, nothing is left to redo.
    ctrlKey(edit, Qt::Key_Y);
    QCOMPARE(textOf(), before + typed);
    QCOMPARE(menu.count(), 0);
    w->hide();
}

void TestAppInput::ctrlYStaysTheMenus()
{
    QeMainMDI main;
    main.resize(1000, 700);
    QVERIFY(showActive(&main));
    QAction *company = menuAction(main, QKeySequence(Qt::CTRL | Qt::Key_Y));
    QVERIFY(company);
    // The company list is not opened here: only that the menu's command ran.
    company->disconnect();
    QSignalSpy menu(company, &QAction::triggered);
    // The focus in a list window's box inside the main window, as it usually is.
    auto *child = new QWidget;
    auto *box = new QLineEdit(child);
    ThisApp::ShowMdiChild(child);
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClicks(box, QStringLiteral("Pune"));
    ctrlKey(box, Qt::Key_Z);
    const QString undone = box->text();
    QVERIFY(undone != QLatin1String("Pune"));
    ctrlKey(box, Qt::Key_Y);
    QCOMPARE(menu.count(), 1);
    QCOMPARE(box->text(), undone);
}

QTEST_MAIN(TestAppInput)
#include "tst_appinput.moc"
