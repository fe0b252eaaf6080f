// Typing into the date boxes of the entry and report windows with real clicks and keys: the
// part typed into takes the digits however it was reached, and a date that does not exist is
// neither changed into another nor left silently.

#include "TestSupport.h"

#include "core/QeGlobals.h"
#include "invoice/frmAddEdit_Invoice.h"
#include "platform/QeDateTyping.h"
#include "reports/QeCheckDateEdit.h"
#include "reports/frmChild_Reports.h"
#include "reports/frmRpt_Listing.h"
#include "reports/frmRpt_QuickLedger.h"
#include "shell/ThisApp.h"
#include "vouchers/frmAddEdit_Voucher.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace {

// A window holding the date box under test.
struct Host {
    std::unique_ptr<QWidget> window;
    QDateEdit *box = nullptr;
};

Host open(const QString &kind)
{
    Host h;
    if (kind == QLatin1String("invoice")) {
        auto f = std::make_unique<frmAddEdit_Invoice>();
        f->Connect_Invoice(7, -1, 1);
        h.box = f->txtVDate;
        h.window = std::move(f);
    } else if (kind == QLatin1String("voucher")) {
        auto f = std::make_unique<frmAddEdit_Voucher>();
        f->Connect_AddEditAdvVoucher(2, -1, 1, -1, -1);
        h.box = f->txtVDate;
        h.window = std::move(f);
    } else if (kind == QLatin1String("report from") || kind == QLatin1String("report to")) {
        auto f = std::make_unique<frmChild_Reports>();
        f->Form_Load();
        h.box = kind.endsWith(QLatin1String("from")) ? f->txtDT1 : f->txtDT2;
        h.window = std::move(f);
    } else if (kind == QLatin1String("listing from")) {
        auto f = std::make_unique<frmRpt_Listing>();
        f->Connect_ListingRpt(6);
        h.box = f->txtDT1;
        h.window = std::move(f);
    } else if (kind == QLatin1String("tick box")) {
        auto f = std::make_unique<frmRpt_QuickLedger>();
        f->txtDT1->setHasValue(true);
        h.box = f->txtDT1;
        h.window = std::move(f);
    }
    return h;
}

QLineEdit *editOf(QDateEdit *box) { return box->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly); }

// Clicks the box's text on the given character.
void clickAt(QDateEdit *box, int charIndex)
{
    QLineEdit *e = editOf(box);
    e->setCursorPosition(charIndex);
    const QRect cursor = e->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int half = e->fontMetrics().horizontalAdvance(e->text().at(charIndex)) / 2;
    QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, QPoint(cursor.center().x() + half, cursor.center().y()));
    QApplication::processEvents();
}

int dayAt(QDateEdit *box) { return box->displayFormat().indexOf(QLatin1String("dd")); }
int monthAt(QDateEdit *box) { return box->displayFormat().indexOf(QLatin1Char('M')); }
int yearAt(QDateEdit *box) { return box->displayFormat().indexOf(QLatin1String("yyyy")); }

const QStringList kBoxes = {QStringLiteral("invoice"), QStringLiteral("voucher"), QStringLiteral("report from"),
                            QStringLiteral("report to"), QStringLiteral("listing from"), QStringLiteral("tick box")};

} // namespace

class TestDateBoxes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void typedIntoPart_data();
    void typedIntoPart();
    void missingDay_data();
    void missingDay();

private:
    // Shows the window with the box at 15 Mar 2025 and the focus elsewhere.
    bool prepare(Host &h);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedBoxes> m_boxes;
};

void TestDateBoxes::initTestCase()
{
    isolateSettings();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
}

void TestDateBoxes::init()
{
    m_boxes = std::make_unique<ScriptedBoxes>();
    IsDevMode = false;
}

void TestDateBoxes::cleanup()
{
    ThisApp::ClearModalDrivers();
    m_boxes.reset();
}

bool TestDateBoxes::prepare(Host &h)
{
    if (!h.window || !h.box) { return false; }
    h.window->show();
    h.window->activateWindow();
    if (!QTest::qWaitForWindowActive(h.window.get())) { return false; }
    h.box->setDate(QDate(2025, 3, 15));
    h.window->setFocus();
    h.box->clearFocus();
    QApplication::processEvents();
    m_boxes->clear();
    return !h.box->hasFocus() && h.box->isEnabled() && !h.box->isReadOnly();
}

// Each way of reaching a part, then what is typed there, on every kind of date box.
void TestDateBoxes::typedIntoPart_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QDate>("expected");
    struct Case {
        const char *way;
        const char *keys;
        QDate expected;
    };
    const Case cases[] = {
        {"click day", "20", QDate(2025, 3, 20)},
        {"click day", "05", QDate(2025, 3, 5)},
        {"click day", "7", QDate(2025, 3, 7)},
        {"click day end", "20", QDate(2025, 3, 20)},
        {"tab day", "20", QDate(2025, 3, 20)},
        {"click day, right", "12", QDate(2025, 12, 15)},
        {"click day, right", "9", QDate(2025, 9, 15)},
        {"click month", "12", QDate(2025, 12, 15)},
        {"click month", "05", QDate(2025, 5, 15)},
        {"click month", "5", QDate(2025, 5, 15)},
        {"tab day, tab", "11", QDate(2025, 11, 15)},
        {"click year, left", "10", QDate(2025, 10, 15)},
        {"click day", "0712", QDate(2025, 12, 7)},
        {"click day", "0732024", QDate(2024, 3, 7)},
        {"click year", "2024", QDate(2024, 3, 15)},
        {"click day", "29022024", QDate(2024, 2, 29)},   // the leap year comes last
    };
    for (const QString &kind : kBoxes) {
        for (const Case &c : cases) {
            QTest::addRow("%s: %s, %s", qPrintable(kind), c.way, c.keys)
                << kind << QString::fromLatin1(c.way) << QString::fromLatin1(c.keys) << c.expected;
        }
    }
}

void TestDateBoxes::typedIntoPart()
{
    QFETCH(QString, kind);
    QFETCH(QString, way);
    QFETCH(QString, keys);
    QFETCH(QDate, expected);
    Host h = open(kind);
    QVERIFY(prepare(h));
    QDateEdit *box = h.box;
    if (way.startsWith(QLatin1String("tab day"))) {
        box->setFocus(Qt::TabFocusReason);   // as a Tab from the box before
        QTRY_VERIFY(box->hasFocus());
        if (way.endsWith(QLatin1String(", tab"))) { QTest::keyClick(box, Qt::Key_Tab); }
    } else if (way == QLatin1String("click day end")) {
        clickAt(box, dayAt(box) + 1);
    } else if (way.startsWith(QLatin1String("click day"))) {
        clickAt(box, dayAt(box));
        if (way.endsWith(QLatin1String(", right"))) { QTest::keyClick(box, Qt::Key_Right); }
    } else if (way == QLatin1String("click month")) {
        clickAt(box, monthAt(box) + 1);
    } else if (way.startsWith(QLatin1String("click year"))) {
        clickAt(box, yearAt(box) + 2);
        if (way.endsWith(QLatin1String(", left"))) { QTest::keyClick(box, Qt::Key_Left); }
    }
    QVERIFY(box->hasFocus());
    QTest::keyClicks(box, keys);
    QCOMPARE(box->date(), expected);
    QVERIFY(!QeDateTyping::IsUnfinished(box));
    QCOMPARE(editOf(box)->text(), QLocale::c().toString(expected, box->displayFormat()));
    // Leaving the box keeps the date and asks nothing.
    QTest::keyClick(box, Qt::Key_Tab);
    QTest::keyClick(box, Qt::Key_Tab);
    QTest::keyClick(box, Qt::Key_Tab);
    QApplication::processEvents();
    QCOMPARE(box->date(), expected);
    QVERIFY(m_boxes->calls.isEmpty());
}

// A typed day the month lacks: the box shows what was typed, keeps its last whole date, will not
// be left, says which date is wrong, and takes the corrected date.
void TestDateBoxes::missingDay_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QDate>("shown");     // the fields shown as typed
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("fix");     // typed into the day part then selected
    QTest::addColumn<QDate>("fixed");
    QTest::addColumn<QString>("leave");   // "tab" or "click"
    for (const QString &kind : kBoxes) {
        QTest::addRow("%s: 31 February", qPrintable(kind))
            << kind << "31022026" << QDate(2026, 2, 1)
            << "There is no 31 February 2026: February 2026 has 28 days. Correct the day or the month."
            << "28" << QDate(2026, 2, 28) << "tab";
        QTest::addRow("%s: 29 February of a common year", qPrintable(kind))
            << kind << "29022027" << QDate(2027, 2, 1)
            << "There is no 29 February 2027: February 2027 has 28 days. Correct the day or the month."
            << "01" << QDate(2027, 2, 1) << "click";
        QTest::addRow("%s: 31 April", qPrintable(kind))
            << kind << "3104" << QDate(2025, 4, 1)
            << "There is no 31 April 2025: April 2025 has 30 days. Correct the day or the month."
            << "30" << QDate(2025, 4, 30) << "enter";
    }
}

void TestDateBoxes::missingDay()
{
    QFETCH(QString, kind);
    QFETCH(QString, keys);
    QFETCH(QDate, shown);
    QFETCH(QString, message);
    QFETCH(QString, fix);
    QFETCH(QDate, fixed);
    QFETCH(QString, leave);
    Host h = open(kind);
    QVERIFY(prepare(h));
    QDateEdit *box = h.box;
    QLineEdit *edit = editOf(box);
    clickAt(box, dayAt(box));
    QTest::keyClicks(box, keys);

    // What was typed is shown, not a date made of it; the value is still the last whole date.
    QVERIFY(QeDateTyping::IsUnfinished(box));
    const int day = keys.left(2).toInt();
    QString typed = QLocale::c().toString(shown, box->displayFormat());
    typed.replace(dayAt(box), 2, keys.left(2));
    QCOMPARE(edit->text(), typed);
    QCOMPARE(box->date(), QDate(2025, 3, day));
    QVERIFY(box->date().month() != shown.month());

    // Leaving is refused with the wrong date named, and the box keeps the focus.
    if (leave == QLatin1String("tab")) {
        QTest::keyClick(box, Qt::Key_Tab);
    } else if (leave == QLatin1String("enter")) {
        QTest::keyClick(box, Qt::Key_Return);
    } else {
        QWidget *other = nullptr;
        // Another text or date box of the window.
        for (QLineEdit *e : h.window->findChildren<QLineEdit *>()) {
            if (e->isVisible() && e->isEnabled() && !box->isAncestorOf(e) && (e->focusPolicy() & Qt::ClickFocus)) {
                other = e;
                break;
            }
        }
        QVERIFY(other);
        QTest::mouseClick(other, Qt::LeftButton, Qt::NoModifier, other->rect().center());
    }
    QTRY_VERIFY(box->hasFocus());
    QApplication::processEvents();
    QCOMPARE(m_boxes->prompts(), QStringList{message});
    QCOMPARE(edit->text(), typed);
    QCOMPARE(edit->selectedText(), keys.left(2));
    QVERIFY(QeDateTyping::IsUnfinished(box));
    QCOMPARE(box->date(), QDate(2025, 3, day));

    // The corrected day makes a whole date, which the box takes and then lets go.
    QTest::keyClicks(box, fix);
    QVERIFY(!QeDateTyping::IsUnfinished(box));
    QCOMPARE(box->date(), fixed);
    QCOMPARE(edit->text(), QLocale::c().toString(fixed, box->displayFormat()));
    m_boxes->clear();
    for (int i = 0; i < 3; ++i) { QTest::keyClick(box, Qt::Key_Tab); }
    QApplication::processEvents();
    QVERIFY(!box->hasFocus());
    QVERIFY(m_boxes->calls.isEmpty());
    QCOMPARE(box->date(), fixed);
}

QTEST_MAIN(TestDateBoxes)
#include "tst_dateboxes.moc"
