// The party window against a real database: save and reload, its checks, an edit that keeps the
// columns it does not show, its headers and what it shows per kind of party, and the
// transporter list and GST box.
#include "masters/frmAddEdit_Party.h"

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

class TestPartyForm : public MasterFormsFixture {
    Q_OBJECT
private slots:
    void partySaveAndReload();
    void partyChecks_data();
    void partyChecks();
    void partyEditKeepsHiddenColumns();
    void partyHeadersAndVisibility_data();
    void partyHeadersAndVisibility();
    void partyTransporterAndGstBox();
};

// Adds a customer through the modal dialog, then reads every stored column back, reloads the row
// into a fresh form and saves it unchanged, so that both the insert and the update paths are
// checked against the same values.
void TestPartyForm::partySaveAndReload()
{
    ScriptedBoxes boxes;
    // The transporter list only offers accounts that already exist, so row 10 must be stored
    // before the dialog opens for entry 10 to be selectable.
    QVERIFY(run({QStringLiteral("Insert Into Accounts (AccountID, AccountGroupID, BaseGroupID, AccountName, CreatedByID) Values (10, 29, 29, 'Fast Freight', 1)")}));
    // Apostrophes, an ampersand, a percent sign and non-ASCII letters all have to survive the SQL
    // round trip unchanged.
    const QString name = QStringLiteral("O'Brien & Co 100% Ñandú");
    // The driver runs once the dialog opened by the next call becomes modal; the call returns only
    // after Save closes the dialog.
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *f = qobject_cast<frmAddEdit_Party *>(d);
        QVERIFY(f);
        QCOMPARE(f->lbHdr->text(), QStringLiteral("Add New Customers"));
        f->txtAccName->setText(name);
        f->txtAddLine1->setText(QStringLiteral("Shop 4, \"Mall\" Road"));
        f->txtAddLine2->setText(QStringLiteral("Near D'Mello's"));
        f->txtCity->setText(QStringLiteral("Mumbai"));
        select(f->cboState, 27);
        f->txtPhone->setText(QStringLiteral("0222345678"));
        f->txtMobNo->setText(QStringLiteral("98765"));
        f->txtEmailID->setText(QStringLiteral("o'brien@example.in"));
        select(f->cboRegType, 2);
        f->txtGST->setText(QStringLiteral("27ABCDE1234F1Z5"));
        f->txtPAN->setText(QStringLiteral("ABCDE1234F"));
        select(f->cboTransp, 10);
        f->chkIsEComm->setChecked(true);
        f->txtOBal->setText(QStringLiteral("2500.75"));
        select(f->cboAccStatus, 2);
        f->cmdSave->click();
    });
    // OpenCustomerForm fixes the group at 27 and adds in mode 1, and it returns the saved
    // AccountID.
    const int id = ThisApp::OpenCustomerForm(-1, 1);
    QCOMPARE(boxes.prompts(), QStringList());
    // Row 10 is the only one added above the base data, so the new customer is expected to get 11.
    QCOMPARE(id, 11);
    QVERIFY(!formStillLoaded<frmAddEdit_Party>());
    const QString where = QStringLiteral(" From Accounts Where AccountID=11");
    QCOMPARE(text(QStringLiteral("Select AccountName") + where), name);
    QCOMPARE(text(QStringLiteral("Select AddressLine1") + where), QStringLiteral("Shop 4, \"Mall\" Road"));
    QCOMPARE(text(QStringLiteral("Select AddressLine2") + where), QStringLiteral("Near D'Mello's"));
    QCOMPARE(text(QStringLiteral("Select EmailID") + where), QStringLiteral("o'brien@example.in"));
    // Traced from the inputs: group and base group 27 from the customer form, state 27,
    // registration type 2 and transporter 10. The ticked e-commerce box is stored as -1, IsSystem
    // and IsDisabled as 0, and company and creator as 1. Account status 2 does not set IsDisabled.
    QCOMPARE(text(QStringLiteral("Select AccountGroupID || ',' || BaseGroupID || ',' || StateID || ',' || RegTypeID || ',' || TransporterID || ',' || IsECom || ',' || IsSystem || ',' || IsDisabled || ',' || CompanyID || ',' || CreatedByID") + where),
             QStringLiteral("27,27,27,2,10,-1,0,0,1,1"));
    QCOMPARE(text(QStringLiteral("Select MobileNo") + where), QStringLiteral("98765"));
    // Compared as Currency rather than as text, so that how the database formats the real number
    // does not affect the result.
    QCOMPARE(cSQL->GetValue_Currency(QStringLiteral("Select OpeningBalance") + where), Currency::fromText("2500.75"));
    QCOMPARE(text(QStringLiteral("Select AccountStatusID") + where), QStringLiteral("2"));

    frmAddEdit_Party frm;
    // The arguments are the account, the group and mode 2. The mode selects the "Edit" header.
    frm.Connect_Accounts(11, 27, 2);
    QCOMPARE(frm.lbHdr->text(), QStringLiteral("Edit Customers"));
    QCOMPARE(frm.txtAccName->text(), name);
    QCOMPARE(frm.txtAddLine2->text(), QStringLiteral("Near D'Mello's"));
    QCOMPARE(selected(frm.cboState), 27);
    QCOMPARE(selected(frm.cboRegType), 2);
    QCOMPARE(selected(frm.cboTransp), 10);
    QVERIFY(frm.chkIsEComm->isChecked());
    QCOMPARE(frm.txtOBal->text(), QStringLiteral("2500.75"));
    QCOMPARE(selected(frm.cboAccStatus), 2);
    // A save that changes nothing keeps every value.
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList());
    // An edit returns the ID of the row it updated, and not -1.
    QCOMPARE(frm.ThisFormReturnID, 11);
    QCOMPARE(cSQL->GetValue_Currency(QStringLiteral("Select OpeningBalance") + where), Currency::fromText("2500.75"));
    QCOMPARE(text(QStringLiteral("Select AccountName") + where), name);

    // Closing without a save returns -1.
    ThisApp::PushModalDriver([](QDialog *d) { d->reject(); });
    // A rejected dialog leaves the return value at -1 whatever form is opened, so the supplier
    // form works here as well.
    QCOMPARE(ThisApp::OpenSupplierForm(-1, 1), -1);
}

// Each row fills only the name, state, registration type and GSTIN. It lists the prompts expected
// in order, the widget that should then hold the focus (empty means unchecked) and whether a row
// gets stored.
void TestPartyForm::partyChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("regType");
    QTest::addColumn<QString>("gst");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("saved");

    // Both the name and the state are missing, but only the name prompt appears, because the
    // checks stop at the first failure.
    QTest::newRow("no name, no state: the name comes first") << "  " << -1 << 2 << QString()
        << QStringList{"Missing/Invalid  Account Name"} << "txtAccName" << false;
    QTest::newRow("no state") << "Ram Traders" << -1 << 1 << QString() << QStringList{"Select State"} << "cboState" << false;
    QTest::newRow("regular without GSTIN") << "Ram Traders" << 9 << 2 << QString()
        << QStringList{"GSTNo Not Found. Enter GSTNo"} << "txtGST" << false;
    QTest::newRow("SEZ unit without GSTIN") << "Ram Traders" << 9 << 3 << QString()
        << QStringList{"GSTNo Not Found. Enter GSTNo"} << "txtGST" << false;
    // An unregistered party, or one with no type chosen, saves without a GSTIN. Regular (2) and
    // SEZ (3) parties do not.
    QTest::newRow("unregistered without GSTIN") << "Ram Traders" << 9 << 1 << QString() << QStringList() << QString() << true;
    QTest::newRow("no registration type chosen") << "Ram Traders" << 9 << -1 << QString() << QStringList() << QString() << true;
    // "cash" already exists in the base data. The save is refused when it is stored, not by a
    // field check, so no focus is expected.
    QTest::newRow("existing name") << "cash" << 9 << 1 << QString()
        << QStringList{"Cant Save Data. Possible Reason Invalid /Duplicate Account Name"} << QString() << false;
}

void TestPartyForm::partyChecks()
{
    QFETCH(QString, name);
    QFETCH(int, state);
    QFETCH(int, regType);
    QFETCH(QString, gst);
    QFETCH(QStringList, messages);
    QFETCH(QString, focus);
    QFETCH(bool, saved);
    ScriptedBoxes boxes;
    frmAddEdit_Party frm;
    // Add mode for group 26, which is the supplier group according to the header table below.
    frm.Connect_Accounts(-1, 26, 1);
    // The form has to be shown and active, or it cannot take the focus and the check on the
    // focused widget would be meaningless.
    frm.show();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    // A new party starts without a state: the company's is not preset.
    QCOMPARE(selected(frm.cboState), -1);
    frm.txtAccName->setText(name);
    select(frm.cboState, state);
    select(frm.cboRegType, regType);
    frm.txtGST->setText(gst);
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), messages);
    // The widget is looked up by the object name given in the data row.
    if (!focus.isEmpty()) { QCOMPARE(QApplication::focusWidget(), frm.findChild<QWidget *>(focus)); }
    // The base data holds five accounts, so a successful save creates AccountID 6 and leaves the
    // count at 6.
    QCOMPARE(frm.ThisFormReturnID, saved ? 6 : -1);
    QCOMPARE(text(QStringLiteral("Select Count(*) From Accounts")), saved ? QStringLiteral("6") : QStringLiteral("5"));
    if (saved) {
        // Worked example: with no type chosen (-1), qMax gives 0, so the row stores "0,26,0.0,1".
        // The empty opening balance becomes 0.0 and the status defaults to 1.
        QCOMPARE(text(QStringLiteral("Select RegTypeID || ',' || AccountGroupID || ',' || OpeningBalance || ',' || AccountStatusID From Accounts Where AccountID=6")),
                 QStringLiteral("%1,26,0.0,1").arg(qMax(regType, 0)));
    }
}

// Only the city is changed. Every column the form never shows, including the sub-group 33 and the
// creator, must come back exactly as inserted.
void TestPartyForm::partyEditKeepsHiddenColumns()
{
    ScriptedBoxes boxes;
    // A customer in a sub-group of the debtors, disabled, with values the form never shows.
    QVERIFY(run({
        QStringLiteral("Insert Into AccountGroups (AccountGroupID, AccountGroup, BaseGroupID, IsSystem, LevelID, ParentGroupID) Values (33, 'Retail Debtors', 27, 0, 3, 27)"),
        QStringLiteral("Insert Into Users (UserID, UserName, Password) Values (2, 'Clerk', '')"),
        QStringLiteral("Insert Into Accounts (AccountID, AccountGroupID, BaseGroupID, AccountName, CreatedByID, CreatedOn, CompanyID, IsDisabled, IsSystem, Password, FCMID, PLGID, OpeningBalance, AccountStatusID, StateID, RegTypeID, City) "
                       "Values (20, 33, 27, 'Mehta''s Stores', 2, '2020-05-06 07:08:09', 1, -1, 0, 'p''w', 'fcm''id', 7, 125.5, 2, 9, 1, 'Agra')"),
    }));
    frmAddEdit_Party frm;
    // Group 27 is passed here while the row holds 33. The expected result below shows that the
    // form does not overwrite the stored group with the group it was given.
    frm.Connect_Accounts(20, 27, 2);
    QCOMPARE(frm.txtAccName->text(), QStringLiteral("Mehta's Stores"));
    frm.txtCity->setText(QStringLiteral("Mathura"));
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList());
    QCOMPARE(text(QStringLiteral("Select City || '|' || AccountName || '|' || AccountGroupID || '|' || BaseGroupID || '|' || CreatedByID || '|' || CreatedOn || '|' || IsDisabled || '|' || Password || '|' || FCMID || '|' || PLGID || '|' || OpeningBalance || '|' || AccountStatusID From Accounts Where AccountID=20")),
             QStringLiteral("Mathura|Mehta's Stores|33|27|2|2020-05-06 07:08:09|-1|p'w|fcm'id|7|125.5|2"));

    // A missing row: no Save in edit mode, and nothing would be stored.
    boxes.clear();
    frmAddEdit_Party missing;
    // Account 99 does not exist. Loading it raises one prompt and hides Save, so an edit has
    // nothing to write.
    missing.Connect_Accounts(99, 27, 2);
    QCOMPARE(boxes.prompts(), QStringList{"Unable To Extract Data"});
    QVERIFY(missing.cmdSave->isHidden());
}

// Groups 27, 26, 29 and 32 and modes 1 to 3 are each paired with the header they produce. The
// table also records whether the transporter controls and Save are shown.
void TestPartyForm::partyHeadersAndVisibility_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("header");
    QTest::addColumn<bool>("transporter");
    QTest::addColumn<bool>("save");
    QTest::newRow("new customer") << 27 << 1 << QStringLiteral("Add New Customers") << true << true;
    QTest::newRow("edited supplier") << 26 << 2 << QStringLiteral("Edit Suppliers") << true << true;
    QTest::newRow("viewed transporter") << 29 << 3 << QStringLiteral("View Transporters") << false << false;
    QTest::newRow("edited finance company") << 32 << 2 << QStringLiteral("Edit Finance Company") << false << true;
}

void TestPartyForm::partyHeadersAndVisibility()
{
    QFETCH(int, group);
    QFETCH(int, mode);
    QFETCH(QString, header);
    QFETCH(bool, transporter);
    QFETCH(bool, save);
    // Row 40 is inserted with the row's own group so that the edit and view modes have a record to
    // load. The add mode ignores it.
    QVERIFY(run({QStringLiteral("Insert Into Accounts (AccountID, AccountGroupID, BaseGroupID, AccountName, CreatedByID, StateID) Values (40, %1, %1, 'Party', 1, 9)").arg(group)}));
    ScriptedBoxes boxes;
    frmAddEdit_Party frm;
    frm.Connect_Accounts(mode == 1 ? -1 : 40, group, mode);
    QCOMPARE(boxes.prompts(), QStringList());
    QCOMPARE(frm.lbHdr->text(), header);
    // isVisibleTo is used because the form is never shown. Only the customer and supplier rows
    // expect the transporter list, its label, the clear button and the e-commerce box.
    QCOMPARE(frm.cboTransp->isVisibleTo(&frm), transporter);
    QCOMPARE(frm.lbTransp->isVisibleTo(&frm), transporter);
    QCOMPARE(frm.cmdX->isVisibleTo(&frm), transporter);
    QCOMPARE(frm.chkIsEComm->isVisibleTo(&frm), transporter);
    // Save is hidden only in view mode (3).
    QCOMPARE(!frm.cmdSave->isHidden(), save);
    // Loading alone, without a save, keeps the return value at -1.
    QCOMPARE(frm.ThisFormReturnID, -1);
}

// Covers the clear button for the transporter, how the GSTIN box follows the registration type,
// the transporter list leaving out disabled accounts, and the database refusing to delete a
// transporter that is still in use.
void TestPartyForm::partyTransporterAndGstBox()
{
    ScriptedBoxes boxes;
    QVERIFY(run({
        QStringLiteral("Insert Into Accounts (AccountID, AccountGroupID, BaseGroupID, AccountName, CreatedByID) Values (10, 29, 29, 'Fast Freight', 1)"),
        QStringLiteral("Insert Into Accounts (AccountID, AccountGroupID, BaseGroupID, AccountName, CreatedByID, IsDisabled) Values (11, 29, 29, 'Old Freight', 1, -1)"),
        QStringLiteral("Insert Into Accounts (AccountID, AccountGroupID, BaseGroupID, AccountName, CreatedByID, StateID, RegTypeID, GSTNo, TransporterID) Values (12, 27, 27, 'Gupta', 1, 9, 2, '09AAAAA0000A1Z5', 10)"),
        QStringLiteral("Insert Into Accounts (AccountID, AccountGroupID, BaseGroupID, AccountName, CreatedByID, StateID, TransporterID) Values (13, 27, 27, 'Verma', 1, 9, 11)"),
    }));
    {
        frmAddEdit_Party frm;
        frm.Connect_Accounts(12, 27, 2);
        // Account 12 loads with its stored transporter 10 selected.
        QCOMPARE(selected(frm.cboTransp), 10);
        // "x" clears the transporter.
        frm.cmdX->click();
        QCOMPARE(selected(frm.cboTransp), -1);
        // Moving to an unregistered type hides the GSTIN box when the list loses the focus,
        // and its text is still stored.
        select(frm.cboRegType, 1);
        // The form is not shown, so focus cannot really leave the list. The focus-out event is
        // sent by hand to trigger the visibility change.
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(frm.cboRegType, &out);
        QVERIFY(!frm.txtGST->isVisibleTo(&frm));
        QVERIFY(!frm.lbGST->isVisibleTo(&frm));
        select(frm.cboRegType, 3);
        QCoreApplication::sendEvent(frm.cboRegType, &out);
        QVERIFY(frm.txtGST->isVisibleTo(&frm));
        select(frm.cboRegType, 5);
        QCoreApplication::sendEvent(frm.cboRegType, &out);
        frm.cmdSave->click();
        QCOMPARE(boxes.prompts(), QStringList());
    }
    // The cleared transporter is stored as 0. Type 5 is stored, and the GSTIN typed while the box
    // was hidden is kept unchanged.
    QCOMPARE(text(QStringLiteral("Select TransporterID || ',' || RegTypeID || ',' || GSTNo From Accounts Where AccountID=12")),
             QStringLiteral("0,5,09AAAAA0000A1Z5"));
    // A disabled transporter is not offered: the customer loads without one and saves 0.
    {
        frmAddEdit_Party frm;
        frm.Connect_Accounts(13, 27, 2);
        QCOMPARE(selected(frm.cboTransp), -1);
        // One entry, Fast Freight. Old Freight is disabled, so stored transporter 11 matches
        // nothing and the list loads with no selection.
        QCOMPARE(frm.cboTransp->count(), 1);
        frm.cmdSave->click();
    }
    QCOMPARE(text(QStringLiteral("Select TransporterID From Accounts Where AccountID=13")), QStringLiteral("0"));
    // A transporter in use cannot be deleted.
    QVERIFY(run({QStringLiteral("Update Accounts Set TransporterID=10 Where AccountID=13")}));
    // Once account 13 points at transporter 10 again, deleting 10 fails and run returns false.
    QVERIFY(!run({QStringLiteral("Delete From Accounts Where AccountID=10")}));
}

QTEST_MAIN(TestPartyForm)
#include "tst_partyform.moc"
#include "moc_MasterFormsFixture.cpp"
