// Boxes that a choice in a window shows and hides: every window that has them keeps a hidden
// box's place, so that nothing else in it moves when the box comes or goes, and a box that
// stands in for another comes where the other stood. Each window is shown at its own size and
// driven as the user drives it, by keys and clicks.
#include "core/QeGlobals.h"
#include "core/clsQeSQLServer.h"
#include "invoice/frmAddEdit_Invoice.h"
#include "lists/ThisApp.h"
#include "masters/frmAddEdit_Party.h"
#include "shell/frmSetup.h"
#include "vouchers/frmAddEdit_Voucher.h"

#include "TestSupport.h"
#include "TextBoxActs.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A window, the boxes a choice in it shows and hides, the user's acts that show and hide them,
// and the boxes that, shown, stand in for others then hidden.
struct Scene {
    std::unique_ptr<QWidget> window;
    QList<QWidget *> boxes;
    std::function<void()> show;
    std::function<void()> hide;
    QList<QPair<QWidget *, QWidget *>> standsFor;   // (shown by the choice, hidden by it)
};

// Chooses the item of a drop-down list with the arrow keys, as from the keyboard.
void chooseByKeys(QComboBox *box, const QString &text)
{
    const int target = box->findText(text);
    QVERIFY2(target >= 0, qPrintable(text));
    box->setFocus();
    for (int steps = 0; box->currentIndex() != target && steps <= box->count(); ++steps)
        desktopKey(box, box->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(box->currentIndex(), target);
}

// A part of a control (the list of a drop-down, the rows of a grid, the text of a date box)
// sizes itself by what it holds; only the window's own controls are measured.
bool partOfAControl(const QWidget *w, const QWidget *window)
{
    if (w->objectName().startsWith(QLatin1String("qt_")))
        return true;
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p)
            || qobject_cast<const QAbstractScrollArea *>(p))
            return true;
    }
    return false;
}

bool inAnyOf(const QWidget *w, const QList<QWidget *> &boxes)
{
    for (const QWidget *b : boxes)
        if (w == b || b->isAncestorOf(w))
            return true;
    return false;
}

// Where each control of the window the user sees stands, in the window.
QHash<QWidget *, QRect> placesShown(QWidget *window)
{
    QApplication::processEvents();
    QHash<QWidget *, QRect> out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->isWindow() || !w->isVisibleTo(window) || partOfAControl(w, window))
            continue;
        out.insert(w, QRect(w->mapTo(window, QPoint(0, 0)), w->size()));
    }
    return out;
}

QString nameOf(const QWidget *w)
{
    QString name = w->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(w->metaObject()->className());
    if (const auto *label = qobject_cast<const QLabel *>(w))
        name += QStringLiteral(" \"%1\"").arg(label->text());
    return name;
}

// The controls, other than the boxes, shown before and after that stand elsewhere after.
QStringList moved(const QHash<QWidget *, QRect> &before, const QHash<QWidget *, QRect> &after,
                  const QList<QWidget *> &boxes)
{
    QStringList out;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (inAnyOf(it.key(), boxes) || !after.contains(it.key()) || after.value(it.key()) == it.value())
            continue;
        const QRect now = after.value(it.key());
        out << QStringLiteral("%1 from %2,%3 %4x%5 to %6,%7 %8x%9")
                   .arg(nameOf(it.key()))
                   .arg(it->x()).arg(it->y()).arg(it->width()).arg(it->height())
                   .arg(now.x()).arg(now.y()).arg(now.width()).arg(now.height());
    }
    out.sort();
    return out;
}

} // namespace

class TestChoiceBoxes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void nothingMovesWhenABoxComesOrGoes_data();
    void nothingMovesWhenABoxComesOrGoes();

private:
    Scene sceneOf(const QString &window);
    std::unique_ptr<TestDatabase> m_db;
};

void TestChoiceBoxes::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    // A bank account, which a voucher's account row shows its cheque strip for.
    QVERIFY(cSQL->Execute_TransactionQueries({QStringLiteral(
        "INSERT INTO Accounts (AccountID, AccountGroupID, AccountName, BaseGroupID, CreatedByID, OpeningBalance, "
        "AccountStatusID, IsDisabled) VALUES (12, 16, 'State Bank', 16, 1, 0, 1, 0)")}));
}

void TestChoiceBoxes::cleanupTestCase() { m_db.reset(); }

Scene TestChoiceBoxes::sceneOf(const QString &window)
{
    Scene s;
    if (window == QLatin1String("party")) {
        // The GSTIN box shows for the registration types that have one, once the type is left.
        auto f = std::make_unique<frmAddEdit_Party>();
        f->Connect_Accounts(-1, 27, 1);
        auto *reg = f->findChild<QComboBox *>(QStringLiteral("cboRegType"));
        s.boxes = {f->findChild<QWidget *>(QStringLiteral("lbGST")), f->findChild<QWidget *>(QStringLiteral("txtGST"))};
        const auto choose = [reg](const QString &type) {
            chooseByKeys(reg, type);
            desktopKey(reg, Qt::Key_Tab);
        };
        s.show = [choose] { choose(QStringLiteral("Regular")); };
        s.hide = [choose] { choose(QStringLiteral("Unregistered")); };
        s.window = std::move(f);
    } else if (window == QLatin1String("invoice finance")) {
        auto f = std::make_unique<frmAddEdit_Invoice>();
        f->Connect_Invoice(7, -1, 1);
        QCheckBox *financed = f->chkIsFinance;
        s.boxes = {f->findChild<QWidget *>(QStringLiteral("lbFin")), f->findChild<QWidget *>(QStringLiteral("cboFinComp"))};
        s.show = [financed] { if (!financed->isChecked()) QTest::mouseClick(financed, Qt::LeftButton); };
        s.hide = [financed] { if (financed->isChecked()) QTest::mouseClick(financed, Qt::LeftButton); };
        s.window = std::move(f);
    } else if (window == QLatin1String("invoice pay mode")) {
        // The cash party's panel and the credit party's share one place.
        auto f = std::make_unique<frmAddEdit_Invoice>();
        f->Connect_Invoice(7, -1, 1);
        QRadioButton *cash = f->optPayMode[0], *credit = f->optPayMode[1];
        s.boxes = {f->frAcc[0], f->frAcc[1]};
        s.standsFor = {{f->frAcc[0], f->frAcc[1]}};
        s.show = [cash] { QTest::mouseClick(cash, Qt::LeftButton); };
        s.hide = [credit] { QTest::mouseClick(credit, Qt::LeftButton); };
        s.window = std::move(f);
    } else if (window == QLatin1String("voucher bank")) {
        // A bank account on a row shows the cheque strip under it.
        auto f = std::make_unique<frmAddEdit_Voucher>();
        f->Connect_AddEditAdvVoucher(3, -1, 1, -1, -1);
        QComboBox *account = f->cbo2;
        s.boxes = {f->frBank[1]};
        s.show = [account] { chooseByKeys(account, QStringLiteral("State Bank")); };
        s.hide = [account] { chooseByKeys(account, account->itemText(account->findText(QStringLiteral("State Bank")) == 0 ? 1 : 0)); };
        s.window = std::move(f);
    } else if (window == QLatin1String("setup list")) {
        // Add and Edit give their places to Save and Cancel while a row is added.
        auto f = std::make_unique<frmSetup>();
        frmSetup::Kind k;
        if (!frmSetup::SetupKind(26, k))
            return s;
        f->Connect(k.table, k.keyColumn, k.sql, k.caption, k.deleteAfter, k.editAfter);
        s.boxes = {f->cmdAdd, f->cmdSave, f->cmdEdit, f->cmdCancel, f->cmdDel, f->cmdPrint, f->cmdExport, f->cmdClose};
        s.standsFor = {{f->cmdSave, f->cmdAdd}, {f->cmdCancel, f->cmdEdit}};
        QPushButton *add = f->cmdAdd, *cancel = f->cmdCancel;
        s.show = [add] { if (add->isVisible()) QTest::mouseClick(add, Qt::LeftButton); };
        s.hide = [cancel] { if (cancel->isVisible()) QTest::mouseClick(cancel, Qt::LeftButton); };
        s.window = std::move(f);
    }
    return s;
}

void TestChoiceBoxes::nothingMovesWhenABoxComesOrGoes_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("party form: GST No by Reg Type") << QStringLiteral("party");
    QTest::newRow("invoice: finance company by Is Financed Sale") << QStringLiteral("invoice finance");
    QTest::newRow("invoice: party panels by PayMode") << QStringLiteral("invoice pay mode");
    QTest::newRow("voucher: cheque strip by a bank account") << QStringLiteral("voucher bank");
    QTest::newRow("setup list: Save and Cancel while adding") << QStringLiteral("setup list");
}

void TestChoiceBoxes::nothingMovesWhenABoxComesOrGoes()
{
    QFETCH(QString, window);
    ScriptedBoxes boxes;
    Scene s = sceneOf(window);
    QVERIFY(s.window);
    for (QWidget *b : s.boxes)
        QVERIFY(b);
    QWidget *w = s.window.get();
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));

    s.hide();
    const auto hidden = placesShown(w);
    s.show();
    const auto shown = placesShown(w);
    s.hide();
    const auto hiddenAgain = placesShown(w);
    const auto isShown = [&](const QHash<QWidget *, QRect> &places) {
        for (const auto &[on, off] : s.standsFor)
            if (!places.contains(on) || places.contains(off))
                return false;
        return !s.standsFor.isEmpty() || places.contains(s.boxes.constLast());
    };
    QVERIFY(!isShown(hidden));
    QVERIFY(isShown(shown));
    QVERIFY(!isShown(hiddenAgain));

    const QString onShowing = moved(hidden, shown, s.boxes).join(QStringLiteral("; "));
    QVERIFY2(onShowing.isEmpty(), qPrintable(QStringLiteral("shown: ") + onShowing));
    const QString onHiding = moved(shown, hiddenAgain, s.boxes).join(QStringLiteral("; "));
    QVERIFY2(onHiding.isEmpty(), qPrintable(QStringLiteral("hidden: ") + onHiding));
    for (const auto &[on, off] : s.standsFor)
        QCOMPARE(shown.value(on), hidden.value(off));
    QCOMPARE(boxes.prompts(), QStringList());
}

ORNIVEX_TEST_MAIN(TestChoiceBoxes)
#include "tst_choiceboxes.moc"
