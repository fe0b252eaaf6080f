// The ledger account window against a real database: save and reload, its checks, an edit that
// keeps a party's columns, the built-in ledgers, its modes and the opener.
#include "masters/frmAddEdit_Accounts.h"

#include "MasterFormsFixture.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace masterstest;

// Each private slot runs as one test between the inherited init and cleanup, so every test starts
// from a freshly reset database with the company's state at 27 and the admin logged in.
class TestAccountForm : public MasterFormsFixture {
    Q_OBJECT
private slots:
    void accountSaveAndReload();
    void accountChecks();
    void accountEditKeepsPartyColumns();
    void accountBuiltIn();
    void accountModesAndOpener();
};

void TestAccountForm::accountSaveAndReload()
{
    ScriptedBoxes boxes;
    frmAddEdit_Accounts frm;
    // The first argument is the account id, -1 for a new account; the second is the mode, which
    // the headers show as 1 add, 2 edit and 3 view.
    frm.Connect_AddEditAccount(-1, 1);
    QCOMPARE(frm.windowTitle(), QStringLiteral("Add Edit Accounts"));
    QCOMPARE(frm.LBHdr->text(), QStringLiteral("Add New Accounts"));
    QCOMPARE(frm.ThisDataID(), 0);
    QCOMPARE(selected(frm.cboAccGroup), 5);
    QCOMPARE(selected(frm.cboAccStatus), 1);
    const QString name = QStringLiteral("Office Rent 'Main' & 5% Ümlaut");
    frm.txtAccName->setText(name);
    frm.txtOBal->setText(QStringLiteral("1500.50"));
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList());
    QCOMPARE(frm.result(), int(QDialog::Accepted));
    // The reset database holds five accounts, as accountChecks counts, so the first saved account
    // gets id 6. The opener in accountModesAndOpener expects the same number.
    QCOMPARE(frm.ThisFormReturnID, 6);
    const QString where = QStringLiteral(" From Accounts Where AccountID=6");
    QCOMPARE(text(QStringLiteral("Select AccountName") + where), name);
    // StateID 27 is the value init gives the company, which the new ledger takes. The trailing
    // ",," shows that AddressLine1 and GSTNo are stored as empty text: in SQLite a NULL in any
    // part makes the whole concatenation NULL, and the comparison would then fail.
    QCOMPARE(text(QStringLiteral("Select AccountGroupID || ',' || BaseGroupID || ',' || StateID || ',' || AccountStatusID || ',' || IsSystem || ',' || CompanyID || ',' || AddressLine1 || ',' || GSTNo") + where),
             QStringLiteral("5,5,27,1,0,1,,"));
    QCOMPARE(cSQL->GetValue_Currency(QStringLiteral("Select OpeningBalance") + where), Currency::fromText("1500.5"));

    frmAddEdit_Accounts again;
    again.Connect_AddEditAccount(6, 2);
    QCOMPARE(again.LBHdr->text(), QStringLiteral("Edit Accounts"));
    QCOMPARE(again.txtAccName->text(), name);
    // The stored 1500.50 comes back without its trailing zero.
    QCOMPARE(again.txtOBal->text(), QStringLiteral("1500.5"));
    // Moved into a sub-group of the debtors, credit side.
    QVERIFY(run({QStringLiteral("Insert Into AccountGroups (AccountGroupID, AccountGroup, BaseGroupID, IsSystem, LevelID, ParentGroupID) Values (33, 'Retail Debtors', 27, 0, 3, 27)")}));
    // The group list is refilled so that it holds group 33, which was inserted after the window
    // loaded, and the last argument selects it. The save then takes 27, group 33's base group, as
    // the account's base group.
    ThisApp::FillAccountGroupCombo(again.cboAccGroup, QStringLiteral(" Where AccountGroupID > -1"), false, 33);
    select(again.cboAccStatus, 2);
    again.txtOBal->setText(QString());
    again.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList());
    // An empty balance box saves as zero.
    QCOMPARE(text(QStringLiteral("Select AccountGroupID || ',' || BaseGroupID || ',' || AccountStatusID || ',' || OpeningBalance") + where),
             QStringLiteral("33,27,2,0.0"));
}

void TestAccountForm::accountChecks()
{
    ScriptedBoxes boxes;
    frmAddEdit_Accounts frm;
    frm.Connect_AddEditAccount(-1, 1);
    // The window is shown and made active so that the focus checks below see real focus changes.
    frm.show();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    frm.txtAccName->setText(QStringLiteral("   "));
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList{"Missing/Invalid  Account Name"});
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(frm.txtAccName));
    QVERIFY(frm.cmdSave->isEnabled());
    QVERIFY(frm.isVisible());
    boxes.clear();
    frm.txtAccName->setText(QStringLiteral("sales"));
    frm.cmdSave->click();
    // "sales" matches the built-in account 2, "Sales", in a different case, and the save is
    // refused as a duplicate; the return id stays -1.
    QCOMPARE(boxes.prompts(), QStringList{"Cant Save Data. Possible Reason Invalid /Duplicate Account Name"});
    QVERIFY(frm.cmdSave->isEnabled());
    QCOMPARE(frm.ThisFormReturnID, -1);

    // An edit whose row is gone.
    boxes.clear();
    frmAddEdit_Accounts gone;
    // Account 99 does not exist. Opening it raises no prompt; only the save reports it, and it
    // adds no row, so the count stays at five.
    gone.Connect_AddEditAccount(99, 2);
    QCOMPARE(boxes.prompts(), QStringList());
    gone.txtAccName->setText(QStringLiteral("Ghost"));
    gone.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList{"Unable To Fetch Info"});
    QCOMPARE(text(QStringLiteral("Select Count(*) From Accounts")), QStringLiteral("5"));
}

void TestAccountForm::accountEditKeepsPartyColumns()
{
    ScriptedBoxes boxes;
    // The row fills columns that the ledger window has no boxes for. Each doubled quote puts a
    // single quote into the text.
    QVERIFY(run({QStringLiteral("Insert Into Accounts (AccountID, AccountGroupID, BaseGroupID, AccountName, CreatedByID, StateID, RegTypeID, GSTNo, AddressLine1, City, TransporterID, IsECom) "
                                "Values (20, 27, 27, 'Kapoor''s', 1, 9, 2, '09AAAAA0000A1Z5', 'D''Souza Lane', 'Agra', 0, -1)")}));
    frmAddEdit_Accounts frm;
    frm.Connect_AddEditAccount(20, 2);
    frm.txtOBal->setText(QStringLiteral("10"));
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList());
    // Every column the insert wrote survives the edit; only the opening balance takes the typed
    // 10.
    QCOMPARE(text(QStringLiteral("Select AccountName || '|' || AddressLine1 || '|' || City || '|' || GSTNo || '|' || RegTypeID || '|' || StateID || '|' || IsECom || '|' || OpeningBalance From Accounts Where AccountID=20")),
             QStringLiteral("Kapoor's|D'Souza Lane|Agra|09AAAAA0000A1Z5|2|9|-1|10.0"));
}

void TestAccountForm::accountBuiltIn()
{
    ScriptedBoxes boxes;
    frmAddEdit_Accounts frm;
    // Account 2 is a built-in ledger (IsSystem -1): its name is read-only and its group is locked,
    // but the balance stays editable.
    frm.Connect_AddEditAccount(2, 2);
    QVERIFY(frm.txtAccName->isReadOnly());
    QVERIFY(!frm.cboAccGroup->isEnabled());
    QVERIFY(!frm.txtOBal->isReadOnly());
    // setText still changes a read-only box. The check below therefore shows that the save keeps
    // the stored name "Sales" and group 10 while it saves the balance and the status.
    frm.txtAccName->setText(QStringLiteral("Renamed Sales"));
    frm.txtOBal->setText(QStringLiteral("75.25"));
    select(frm.cboAccStatus, 2);
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList());
    QCOMPARE(text(QStringLiteral("Select AccountName || ',' || AccountGroupID || ',' || BaseGroupID || ',' || OpeningBalance || ',' || AccountStatusID || ',' || IsSystem From Accounts Where AccountID=2")),
             QStringLiteral("Sales,10,10,75.25,2,-1"));
}

void TestAccountForm::accountModesAndOpener()
{
    ScriptedBoxes boxes;
    // Without admin rights the view hides the disable check box. The block destroys the window
    // before the admin flag is set back.
    CurUserIsAdmin = false;
    {
        frmAddEdit_Accounts view;
        view.Connect_AddEditAccount(1, 3);
        QCOMPARE(view.LBHdr->text(), QStringLiteral("View Accounts"));
        QVERIFY(!view.cmdSave->isEnabled());
        QVERIFY(!view.chkIsDisabled->isVisibleTo(&view));
    }
    CurUserIsAdmin = true;
    // An administrator may disable an account.
    ThisApp::PushModalDriver([](QDialog *d) {
        auto *f = qobject_cast<frmAddEdit_Accounts *>(d);
        QVERIFY(f);
        QVERIFY(f->chkIsDisabled->isVisibleTo(f));
        f->txtAccName->setText(QStringLiteral("Old Ledger"));
        f->chkIsDisabled->setChecked(true);
        f->cmdSave->click();
    });
    // The opener returns the id of the saved account, and the disabled flag is stored as -1.
    QCOMPARE(ThisApp::OpenAccountForm(-1, 1), 6);
    QCOMPARE(text(QStringLiteral("Select IsDisabled From Accounts Where AccountID=6")), QStringLiteral("-1"));
    ThisApp::PushModalDriver([](QDialog *d) { qobject_cast<frmAddEdit_Accounts *>(d)->cmdClose->click(); });
    // Closing without a save makes the opener return -1.
    QCOMPARE(ThisApp::OpenAccountForm(6, 2), -1);
    QCOMPARE(boxes.prompts(), QStringList());
    QVERIFY(!formStillLoaded<frmAddEdit_Accounts>());
}

QTEST_MAIN(TestAccountForm)
#include "tst_accountform.moc"
#include "moc_MasterFormsFixture.cpp"
