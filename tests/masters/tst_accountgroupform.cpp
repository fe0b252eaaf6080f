// The account group window against a real database: adding several groups, its checks, a move
// under another group and the ancestor it may not take, the built-in groups, its modes and
// the opener.
#include "masters/frmAddEdit_AccountGroups.h"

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

// The reset database holds no groups above 32, as the last query of groupModesAndOpener relies on,
// so new groups here start at id 33.
class TestAccountGroupForm : public MasterFormsFixture {
    Q_OBJECT
private slots:
    void groupAddSeveral();
    void groupChecks_data();
    void groupChecks();
    void groupMoveAndAncestor();
    void groupBuiltIn();
    void groupModesAndOpener();
};

void TestAccountGroupForm::groupAddSeveral()
{
    ScriptedBoxes boxes;
    frmAddEdit_AccountGroups frm;
    // Add mode uses id -1. The parent list starts on some group with a positive id, which is
    // remembered so that the reset after a save can be checked.
    frm.Connect_AccGrp(-1, 1);
    QCOMPARE(frm.windowTitle(), QStringLiteral("Account Groups"));
    QCOMPARE(frm.LBHdr->text(), QStringLiteral("Add New Account Group"));
    QVERIFY(frm.cmdSave->isEnabled());
    const int first = selected(frm.cboAccGroup);
    QVERIFY(first > 0);
    frm.txtName->setText(QStringLiteral("Retail Debtors' 5% Ñ"));
    select(frm.cboAccGroup, 27);
    // Group 27 sits at level 2, as groupBuiltIn reads, so the new group gets level 3 and takes 27
    // as its base group.
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList());
    // The window stays for the next group: name empty, the parent list on its first group.
    QVERIFY(frm.result() != QDialog::Accepted);
    QCOMPARE(frm.txtName->text(), QString());
    QCOMPARE(selected(frm.cboAccGroup), first);
    QCOMPARE(text(QStringLiteral("Select AccountGroup || '|' || ParentGroupID || '|' || LevelID || '|' || BaseGroupID || '|' || IsSystem From AccountGroups Where AccountGroupID=33")),
             QStringLiteral("Retail Debtors' 5% Ñ|27|3|27|0"));
    frm.txtName->setText(QStringLiteral("Online Debtors"));
    select(frm.cboAccGroup, 33);
    // Saved under group 33, which is at level 3, the second group lands at level 4 and inherits
    // base group 27 through its parent.
    frm.cmdSave->click();
    QCOMPARE(text(QStringLiteral("Select ParentGroupID || '|' || LevelID || '|' || BaseGroupID From AccountGroups Where AccountGroupID=34")),
             QStringLiteral("33|4|27"));
}

void TestAccountGroupForm::groupChecks_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("parent");
    // The messages column lists, in order, the prompts each case expects. An empty focus name
    // skips the focus check, and a parent of -1 clears the list instead of selecting a group.
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("focus");

    QTest::newRow("no name, no parent: the name comes first") << 1 << " " << -1
        << QStringList{"Invalid / Missing Account Group Name"} << "txtName";
    QTest::newRow("no parent") << 1 << "Group" << -1 << QStringList{"Invalid Parent Group"} << "cboAccGroup";
    // Mode 2 opens group 33 for editing. The expected text keeps its trailing space exactly as the
    // window shows it.
    QTest::newRow("its own parent") << 2 << "Retail" << 33 << QStringList{"Can Not Save To Same Group "} << QString();
    QTest::newRow("below its own sub-group") << 2 << "Retail" << 34 << QStringList{"Can Not Save Under Its Own Sub Group"} << "cboAccGroup";
    // Group 35 is two levels below 33, through 34, so the check has to walk the whole chain and
    // not only the direct children.
    QTest::newRow("below a sub-group two levels down") << 2 << "Retail" << 35 << QStringList{"Can Not Save Under Its Own Sub Group"} << "cboAccGroup";
    // The name is refused as one already present, with group 7 as a valid parent. No focus is
    // checked for this case.
    QTest::newRow("existing name") << 1 << "cash-in-hand" << 7 << QStringList{"Duplicate Data.Cant Save"} << QString();
}

void TestAccountGroupForm::groupChecks()
{
    QFETCH(int, mode);
    QFETCH(QString, name);
    QFETCH(int, parent);
    QFETCH(QStringList, messages);
    QFETCH(QString, focus);
    // The values read like the named insert in tst_accountform: id, name, base group, IsSystem,
    // level, parent. The three rows form the chain 27, 33, 34, 35.
    QVERIFY(run({
        QStringLiteral("Insert Into AccountGroups Values (33, 'Retail', 27, 0, 3, 27)"),
        QStringLiteral("Insert Into AccountGroups Values (34, 'Retail North', 27, 0, 4, 33)"),
        QStringLiteral("Insert Into AccountGroups Values (35, 'Retail North City', 27, 0, 5, 34)"),
    }));
    // The whole table is taken as one string before the window opens, so any row that a refused
    // save changed or added would show in the comparison below.
    const QString before = text(QStringLiteral("Select group_concat(AccountGroupID || ':' || AccountGroup || ':' || ParentGroupID || ':' || LevelID, ';') From AccountGroups"));
    ScriptedBoxes boxes;
    frmAddEdit_AccountGroups frm;
    frm.Connect_AccGrp(mode == 1 ? -1 : 33, mode);
    frm.show();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    frm.txtName->setText(name);
    if (parent < 0) {
        frm.cboAccGroup->setCurrentIndex(-1);
    } else {
        select(frm.cboAccGroup, parent);
    }
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), messages);
    // findChild looks up the box by the object name that the data row gives.
    if (!focus.isEmpty()) { QCOMPARE(QApplication::focusWidget(), frm.findChild<QWidget *>(focus)); }
    QCOMPARE(text(QStringLiteral("Select group_concat(AccountGroupID || ':' || AccountGroup || ':' || ParentGroupID || ':' || LevelID, ';') From AccountGroups")),
             before);
    QVERIFY(frm.isVisible());
}

void TestAccountGroupForm::groupMoveAndAncestor()
{
    ScriptedBoxes boxes;
    QVERIFY(run({
        QStringLiteral("Insert Into AccountGroups Values (33, 'Retail', 27, 0, 3, 27)"),
        QStringLiteral("Insert Into AccountGroups Values (34, 'Retail North', 27, 0, 4, 33)"),
        QStringLiteral("Insert Into Accounts (AccountID, AccountGroupID, BaseGroupID, AccountName, CreatedByID) Values (20, 34, 27, 'North Shop', 1)"),
    }));
    // The first id is tested against the second. 34 is below 33, and 33 is 33 itself, so both are
    // true; 27 is 33's parent and 33 is above 34, so both are false.
    QVERIFY(frmAddEdit_AccountGroups::IsSelfOrDescendant(34, 33));
    QVERIFY(frmAddEdit_AccountGroups::IsSelfOrDescendant(33, 33));
    QVERIFY(!frmAddEdit_AccountGroups::IsSelfOrDescendant(27, 33));
    QVERIFY(!frmAddEdit_AccountGroups::IsSelfOrDescendant(33, 34));

    // Moving a group under the creditors takes the new level and base group; its sub-groups
    // and accounts keep theirs.
    frmAddEdit_AccountGroups frm;
    frm.Connect_AccGrp(33, 2);
    QCOMPARE(frm.LBHdr->text(), QStringLiteral("Edit Account Group"));
    QCOMPARE(selected(frm.cboAccGroup), 27);
    QVERIFY(!frm.txtName->isReadOnly());
    // A sibling under another branch is a valid parent.
    select(frm.cboAccGroup, 26);
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList());
    QCOMPARE(frm.result(), int(QDialog::Accepted));
    QCOMPARE(text(QStringLiteral("Select ParentGroupID || '|' || LevelID || '|' || BaseGroupID || '|' || AccountGroup From AccountGroups Where AccountGroupID=33")),
             QStringLiteral("26|3|26|Retail"));
    // Group 34 and account 20 keep level 4 and base group 27 after their parent moved: the save
    // rewrites only the moved row.
    QCOMPARE(text(QStringLiteral("Select ParentGroupID || '|' || LevelID || '|' || BaseGroupID From AccountGroups Where AccountGroupID=34")),
             QStringLiteral("33|4|27"));
    QCOMPARE(text(QStringLiteral("Select BaseGroupID From Accounts Where AccountID=20")), QStringLiteral("27"));

    // A group still in use is not deleted.
    QVERIFY(!run({QStringLiteral("Delete From AccountGroups Where AccountGroupID=34")}));
    QVERIFY(!run({QStringLiteral("Delete From AccountGroups Where AccountGroupID=33")}));
}

void TestAccountGroupForm::groupBuiltIn()
{
    ScriptedBoxes boxes;
    frmAddEdit_AccountGroups frm;
    // Group 27 is built in: its name is read-only and its parent list is disabled.
    frm.Connect_AccGrp(27, 2);
    QVERIFY(frm.txtName->isReadOnly());
    QVERIFY(!frm.cboAccGroup->isEnabled());
    QCOMPARE(frm.txtName->text(), QStringLiteral("Sundry Debtors"));
    // setText still changes the read-only box. The stored name staying "Sundry Debtors" below
    // shows that the save leaves the name of a built-in group as it was.
    frm.txtName->setText(QStringLiteral("Debtors"));
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList());
    // A built-in group stays its own base group: the customers' lists depend on it.
    QCOMPARE(text(QStringLiteral("Select AccountGroup || '|' || ParentGroupID || '|' || LevelID || '|' || BaseGroupID || '|' || IsSystem From AccountGroups Where AccountGroupID=27")),
             QStringLiteral("Sundry Debtors|7|2|27|-1"));
    QCOMPARE(ThisApp::GetGroupBaseGroupID(27), 27);
}

void TestAccountGroupForm::groupModesAndOpener()
{
    ScriptedBoxes boxes;
    {
        frmAddEdit_AccountGroups view;
        // Group 9 is opened in view mode: the save button is off and the parent list shows group
        // 3.
        view.Connect_AccGrp(9, 3);
        QCOMPARE(view.LBHdr->text(), QStringLiteral("View Account Group"));
        QVERIFY(!view.cmdSave->isEnabled());
        QCOMPARE(view.txtName->text(), QStringLiteral("Duties & Taxes"));
        QCOMPARE(selected(view.cboAccGroup), 3);
    }
    // One opening saves two groups, since add mode keeps the window open after each save, and then
    // closes the window. Only one driver is pushed, so cleanup's pending count is zero.
    ThisApp::PushModalDriver([](QDialog *d) {
        auto *f = qobject_cast<frmAddEdit_AccountGroups *>(d);
        QVERIFY(f);
        f->txtName->setText(QStringLiteral("TDS Payable"));
        select(f->cboAccGroup, 9);
        f->cmdSave->click();
        f->txtName->setText(QStringLiteral("TCS Payable"));
        select(f->cboAccGroup, 9);
        f->cmdSave->click();
        f->cmdClose->click();
    });
    ThisApp::OpenAccountGroupForm(-1, 1);
    QCOMPARE(boxes.prompts(), QStringList());
    // Both groups sit under 9 at level 3 with base group 9. So group 9 is at level 2 and gives its
    // own id as the base group.
    QCOMPARE(text(QStringLiteral("Select group_concat(AccountGroup || ':' || LevelID || ':' || BaseGroupID, ';') From AccountGroups Where AccountGroupID > 32")),
             QStringLiteral("TDS Payable:3:9;TCS Payable:3:9"));
    QVERIFY(!formStillLoaded<frmAddEdit_AccountGroups>());
}

QTEST_MAIN(TestAccountGroupForm)
#include "tst_accountgroupform.moc"
#include "moc_MasterFormsFixture.cpp"
