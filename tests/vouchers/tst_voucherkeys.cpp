// The single-voucher window's keys into other windows: the quick search of an account list, a
// new ledger made from a list, and the opener that picks the window for a voucher type.
#include "lists/frmPopup_New.h"
#include "masters/frmAddEdit_Accounts.h"
#include "vouchers/frmAddEdit_MultiV.h"
#include "vouchers/frmAddEdit_Voucher.h"

#include "TestSupport.h"
#include "VoucherFormFixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace vouchertest;

// Tests the keys in the single-voucher window that open other modal windows, and the opener that
// picks a window for a voucher type. Each test pushes a driver with ThisApp::PushModalDriver
// before the key press or OpenVoucherForm call that shows the modal dialog, and that driver then
// acts on the dialog. F7 on an account combo opens an frmPopup_New quick search. Ctrl+A and Ctrl+E
// open frmAddEdit_Accounts to add or edit a ledger, and the combo shows the result.
// OpenVoucherForm sends type 1 to frmAddEdit_MultiV and the other types shown here to
// frmAddEdit_Voucher.
class TestVoucherKeys : public VoucherFormFixture {
    Q_OBJECT
private slots:
    void quickSearch();
    void newLedgerFromCombo();
    void opener();
};

void TestVoucherKeys::quickSearch()
{
    auto f = open(2);
    f->show();
    // The focus checks and key presses below need the window to be active first.
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    QString listSql;
    // Types "state" into the search and presses Return, which picks an account. The reject runs
    // only if the popup is still open, so the modal call always returns.
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *w = qobject_cast<frmPopup_New *>(d);
        QVERIFY(w);
        listSql = w->ListSQL();
        QTest::keyClicks(w->txtName, QStringLiteral("state"));
        QTest::keyClick(w->txtName, Qt::Key_Return);
        if (w->isVisible()) { w->reject(); }
    });
    f->cbo2->setFocus();
    QTRY_VERIFY(f->cbo2->hasFocus());
    QTest::keyClick(f->cbo2, Qt::Key_F7);
    // The popup runs the same query the window uses for its second account list.
    QCOMPARE(listSql, f->AccountListText(2));
    // The search leaves Bank bound, so frBank[1], the second row's bank strip, shows.
    QCOMPARE(basDBCombo::GetBoundValue(f->cbo2), Bank);
    QVERIFY(!f->frBank[1]->isHidden());

    // A cancelled pick leaves the combo as it was.
    ThisApp::PushModalDriver([](QDialog *d) { d->reject(); });
    QTest::keyClick(f->cbo2, Qt::Key_F7);
    QCOMPARE(basDBCombo::GetBoundValue(f->cbo2), Bank);
    f->reject();
}

void TestVoucherKeys::newLedgerFromCombo()
{
    ScriptedBoxes boxes;
    auto f = open(2);
    f->show();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    f->cbo1->setFocus();
    QTRY_VERIFY(f->cbo1->hasFocus());

    // Ctrl+A: a new ledger in a group the row offers is selected at once.
    ThisApp::PushModalDriver([](QDialog *d) {
        auto *w = qobject_cast<frmAddEdit_Accounts *>(d);
        QVERIFY(w);
        QCOMPARE(w->ThisDataMode(), 1);
        w->txtAccName->setText(QStringLiteral("Staff Advance"));
        basQeGlobal::SelectComboByItemData(w->cboAccGroup, 30);
        w->cmdSave->click();
    });
    QTest::keyClick(f->cbo1, Qt::Key_A, Qt::ControlModifier);
    // The new ledger's id is read back by its name.
    const int added = number(QStringLiteral("Select AccountID From Accounts Where AccountName='Staff Advance'"));
    QVERIFY(added > 0);
    QCOMPARE(basDBCombo::GetBoundValue(f->cbo1), added);

    // Ctrl+E: the shown ledger opens for editing and the combo shows the new name.
    ThisApp::PushModalDriver([added](QDialog *d) {
        auto *w = qobject_cast<frmAddEdit_Accounts *>(d);
        QVERIFY(w);
        QCOMPARE(w->ThisDataID(), added);
        QCOMPARE(w->ThisDataMode(), 2);
        w->txtAccName->setText(QStringLiteral("Staff Advances"));
        w->cmdSave->click();
    });
    QTest::keyClick(f->cbo1, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(basDBCombo::GetBoundValue(f->cbo1), added);
    QCOMPARE(f->cbo1->currentText(), QStringLiteral("Staff Advances"));

    // A ledger outside the row's groups is not in the list; a cancelled form changes nothing.
    ThisApp::PushModalDriver([](QDialog *d) {
        auto *w = qobject_cast<frmAddEdit_Accounts *>(d);
        w->txtAccName->setText(QStringLiteral("Rent"));
        basQeGlobal::SelectComboByItemData(w->cboAccGroup, 5);
        w->cmdSave->click();
    });
    QTest::keyClick(f->cbo1, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(basDBCombo::GetBoundValue(f->cbo1), -1);
    // Party is selected again so that Ctrl+E has a ledger to open.
    basDBCombo::SelectBoundItem(f->cbo1, Party);
    ThisApp::PushModalDriver([](QDialog *d) { d->reject(); });
    QTest::keyClick(f->cbo1, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(basDBCombo::GetBoundValue(f->cbo1), Party);
    f->reject();
}

void TestVoucherKeys::opener()
{
    // A stored payment gives an id to open in mode 3.
    const int id = postPayment(day(2024, 5, 5), Party, Cash, QStringLiteral("100"));
    ScriptedBoxes boxes;
    QStringList seen;
    // Records the dialog's name and its type, id, mode and number. PDCID and MobAppMemoID are
    // recorded for single vouchers. It also types a remark, which the fourth opening must not
    // show.
    auto record = [&seen](QDialog *d) {
        QString s = d->objectName();
        if (auto *v = qobject_cast<frmAddEdit_Voucher *>(d)) {
            s += QStringLiteral(" %1 %2 %3 %4 %5 %6").arg(v->VTypeID()).arg(v->VID()).arg(v->VMode()).arg(v->PDCID())
                     .arg(v->MobAppMemoID()).arg(v->txtVNo->text());
            // Whatever this opening types is gone in the next.
            v->txtRemark->setText(QStringLiteral("typed"));
        } else if (auto *j = qobject_cast<frmAddEdit_MultiV *>(d)) {
            s += QStringLiteral(" %1 %2 %3 %4").arg(j->VTypeID()).arg(j->VID()).arg(j->DataMode()).arg(j->txtVNo->text());
        }
        seen << s;
        d->reject();
    };
    ThisApp::PushModalDriver(record);
    // Type 11 opens a debit note, type 2 with the id opens that payment in mode 3, and type 1 goes
    // to the multi window (JRNL).
    ThisApp::OpenVoucherForm(11, -1, 1);
    ThisApp::PushModalDriver(record);
    ThisApp::OpenVoucherForm(2, id, 3);
    ThisApp::PushModalDriver(record);
    ThisApp::OpenVoucherForm(1, -1, 1);
    bool fresh = false;
    // The second debit-note opening passes only if its remark is empty.
    ThisApp::PushModalDriver([&fresh](QDialog *d) {
        auto *v = qobject_cast<frmAddEdit_Voucher *>(d);
        fresh = v && v->txtRemark->text().isEmpty();
        d->reject();
    });
    ThisApp::OpenVoucherForm(11, -1, 1);
    QCOMPARE(seen, (QStringList{QStringLiteral("frmAddEdit_Voucher 11 -1 1 -1 -1 DNote-0001"),
                                QStringLiteral("frmAddEdit_Voucher 2 %1 3 -1 -1 PYMNT-0001").arg(id),
                                QStringLiteral("frmAddEdit_MultiV 1 -1 1 JRNL-0001")}));
    QVERIFY(fresh);
    // No message box appeared during any opening.
    QVERIFY(boxes.calls.isEmpty());
}

QTEST_MAIN(TestVoucherKeys)
#include "tst_voucherkeys.moc"
#include "moc_VoucherFormFixture.cpp"
