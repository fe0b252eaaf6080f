// The users window against a real database: adding, saving and reloading a user, its checks,
// the password rules, its modes, a duplicate name and the opener.
#include "core/QePassword.h"
#include "masters/frmAddEdit_USers.h"
#include "platform/VB.h"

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

// Each private slot is a Qt Test case, and the `_data` slots feed rows to the slot of the same
// stem. The counts and ids checked below assume that each test function and each data row starts
// from a database holding only the administrator "Admin" as UserID 1.
class TestUserForm : public MasterFormsFixture {
    Q_OBJECT
private slots:
    void userAddSaveAndReload();
    void userChecks_data();
    void userChecks();
    void userPasswordRules();
    void userModes_data();
    void userModes();
    void userDuplicateAndOpener();
};

void TestUserForm::userAddSaveAndReload()
{
    // Collects the messages the window raises. An empty prompts() list after a save means every
    // check passed without a word.
    ScriptedBoxes boxes;
    frmAddEdit_USers frm;
    // Id -1 with mode 1 opens the window for adding. The modes table below pairs 1, 2 and 3 with
    // the headers "Add New User", "Edit User" and "View User".
    frm.Connect_Users(-1, 1);
    QCOMPARE(frm.LBHdr->text(), QStringLiteral("Add New User"));
    frm.txtUser->setText(QStringLiteral(" D'Souza_Ä "));
    frm.txtPW->setText(QStringLiteral(" s3c'r&t% "));
    frm.txtSplPW->setText(QStringLiteral("s3c'r&t%"));
    frm.txtEmailID->setText(QStringLiteral("d'souza@example.in"));
    frm.txtEmailPW->setText(QStringLiteral("m@il'pw%"));
    frm.txtSMTP->setText(QStringLiteral("smtp.example.in"));
    frm.txtPort->setText(QStringLiteral("587"));
    frm.chkIsAdmin->setChecked(true);
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList());
    // Add mode: the window empties itself for the next user and stays open.
    QCOMPARE(frm.result(), int(QDialog::Rejected));
    QCOMPARE(frm.txtUser->text(), QString());
    QCOMPARE(frm.txtPW->text(), QString());
    // The admin tick survives the emptying of the boxes, so the second user saved below is stored
    // as an administrator too.
    QVERIFY(frm.chkIsAdmin->isChecked());

    // The new user takes UserID 2, the next id after the administrator.
    QCOMPARE(text(QStringLiteral("Select UserName From Users Where UserID=2")), QStringLiteral("D'Souza_Ä"));
    const QString hash = text(QStringLiteral("Select Password From Users Where UserID=2"));
    QVERIFY(hash != QStringLiteral("s3c'r&t%"));
    // The login password is stored as an Argon2id encoded hash, never as typed.
    QVERIFY(hash.startsWith(QStringLiteral("$argon2id$")));
    QVERIFY(QePassword::VerifyPassword(QStringLiteral("s3c'r&t%"), hash));
    QCOMPARE(text(QStringLiteral("Select EmailID From Users Where UserID=2")), QStringLiteral("d'souza@example.in"));
    // Unlike the login password, the mail password is stored exactly as typed.
    QCOMPARE(text(QStringLiteral("Select EmailPassword From Users Where UserID=2")), QStringLiteral("m@il'pw%"));
    QCOMPARE(text(QStringLiteral("Select SMTPPort From Users Where UserID=2")), QStringLiteral("587"));
    // A ticked box is stored as -1.
    QCOMPARE(text(QStringLiteral("Select IsAdmin From Users Where UserID=2")), QStringLiteral("-1"));
    QCOMPARE(text(QStringLiteral("Select SMTPHost From Users Where UserID=2")), QString());

    // A second user from the emptied window takes the next id and keeps the ticks.
    frm.txtUser->setText(QStringLiteral("Clerk"));
    frm.txtPW->setText(QStringLiteral("pw2"));
    frm.txtSplPW->setText(QStringLiteral("pw2"));
    frm.cmdSave->click();
    QCOMPARE(text(QStringLiteral("Select IsAdmin From Users Where UserName='Clerk'")), QStringLiteral("-1"));
    // UserID 3 shows the ids rise by one for each save from the same open window.
    QCOMPARE(text(QStringLiteral("Select UserID From Users Where UserName='Clerk'")), QStringLiteral("3"));

    frmAddEdit_USers view;
    // Mode 3 opens user 2 for viewing only.
    view.Connect_Users(2, 3);
    QCOMPARE(view.txtUser->text(), QStringLiteral("D'Souza_Ä"));
    QCOMPARE(view.txtEmailPW->text(), QStringLiteral("m@il'pw%"));
    // The mail password is loaded into its box, but the box keeps it masked.
    QCOMPARE(view.txtEmailPW->echoMode(), QLineEdit::Password);
    QCOMPARE(view.txtPort->text(), QStringLiteral("587"));
    QVERIFY(view.chkIsAdmin->isChecked());
    QVERIFY(!view.chkIsDisabled->isChecked());
}

// Each row gives the mode, the typed name, the password and the repeat, then the messages expected
// in order. It also gives the objectName of the widget that must hold the focus afterwards (empty
// when the focus is not checked), and whether a user gets stored.
void TestUserForm::userChecks_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("saved");

    // With both boxes empty only the name is reported, so the name is checked before the password.
    QTest::newRow("no name, no password: the name comes first") << 1 << QString() << QString() << QString()
        << QStringList{"Invalid User Name"} << "txtUser" << false;
    QTest::newRow("name of blanks") << 1 << QStringLiteral("   ") << QStringLiteral("pw") << QStringLiteral("pw")
        << QStringList{"Invalid User Name"} << "txtUser" << false;
    QTest::newRow("password of blanks on add") << 1 << QStringLiteral("Neha") << QStringLiteral("   ") << QString()
        << QStringList{"Invalid Password"} << "txtPW" << false;
    // The repeat is compared case-sensitively: "Secret" against "secret" is refused.
    QTest::newRow("repeat differs in case") << 1 << QStringLiteral("Neha") << QStringLiteral("Secret") << QStringLiteral("secret")
        << QStringList{"Please Enter Proper Repeat Password"} << "txtSplPW" << false;
    QTest::newRow("repeat differs in outer blanks only") << 1 << QStringLiteral("Neha") << QStringLiteral("Secret")
        << QStringLiteral("  Secret ") << QStringList() << QString() << true;
    QTest::newRow("edit: empty password boxes keep the old one") << 2 << QStringLiteral("Neha") << QString() << QString()
        << QStringList() << QString() << true;
    QTest::newRow("edit: repeat without password") << 2 << QStringLiteral("Neha") << QString() << QStringLiteral("x")
        << QStringList{"Please Enter Proper Repeat Password"} << "txtSplPW" << false;
    // "admin" differs only in case from the stored "Admin", yet it is refused as a duplicate. No
    // focus is checked for this row.
    QTest::newRow("existing name") << 1 << QStringLiteral("admin") << QStringLiteral("pw") << QStringLiteral("pw")
        << QStringList{"Duplicate Data.Cant Save"} << QString() << false;
    // The login refuses a name or password with a blank inside: such a user is not stored.
    QTest::newRow("blank inside the name") << 1 << QStringLiteral(" Neha Rao ") << QStringLiteral("pw") << QStringLiteral("pw")
        << QStringList{"Invalid User Name. A User Name Can Not Contain Blank Spaces"} << "txtUser" << false;
    QTest::newRow("blank inside the password") << 1 << QStringLiteral("Neha") << QStringLiteral(" my pw ") << QStringLiteral("my pw")
        << QStringList{"Invalid Password. A Password Can Not Contain Blank Spaces"} << "txtPW" << false;
    QTest::newRow("edit: blank inside the name") << 2 << QStringLiteral("Neha Rao") << QString() << QString()
        << QStringList{"Invalid User Name. A User Name Can Not Contain Blank Spaces"} << "txtUser" << false;
    QTest::newRow("edit: blank inside a new password") << 2 << QStringLiteral("Neha") << QStringLiteral("my pw")
        << QStringLiteral("my pw") << QStringList{"Invalid Password. A Password Can Not Contain Blank Spaces"} << "txtPW" << false;
    QTest::newRow("blanks only around both") << 1 << QStringLiteral("  Neha  ") << QStringLiteral(" pw ") << QStringLiteral("pw")
        << QStringList() << QString() << true;
}

void TestUserForm::userChecks()
{
    QFETCH(int, mode);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, repeat);
    QFETCH(QStringList, messages);
    QFETCH(QString, focus);
    QFETCH(bool, saved);
    // A second user, "Someone" with UserID 2 and the hash of "old", is inserted. Edit rows then
    // rename this user, and add rows start from two users.
    const QString oldHash = QePassword::HashPassword(QStringLiteral("old"));
    QVERIFY(run({QStringLiteral("Insert Into Users (UserID, UserName, Password) Values (2, 'Someone', '") + oldHash
                 + QStringLiteral("')")}));

    ScriptedBoxes boxes;
    frmAddEdit_USers frm;
    frm.Connect_Users(mode == 1 ? -1 : 2, mode);
    // The window must be shown and active for QApplication::focusWidget to report the box the
    // failed check moved the focus to.
    frm.show();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    frm.txtUser->setText(name);
    frm.txtPW->setText(password);
    frm.txtSplPW->setText(repeat);
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), messages);
    if (!focus.isEmpty()) { QCOMPARE(QApplication::focusWidget(), frm.findChild<QWidget *>(focus)); }
    // Counts the rows holding the trimmed name, with apostrophes doubled so the name fits inside
    // an SQL string literal.
    const QString count = text(QStringLiteral("Select Count(*) From Users Where UserName='") + vb::Trim(name).replace(QLatin1Char('\''), QStringLiteral("''"))
                               + QStringLiteral("'"));
    if (mode == 1) {
        // Adding: a stored user makes three rows (Admin, Someone and the new one); a refusal
        // leaves two.
        QCOMPARE(text(QStringLiteral("Select Count(*) From Users")), saved ? QStringLiteral("3") : QStringLiteral("2"));
    } else {
        QCOMPARE(count, saved ? QStringLiteral("1") : QStringLiteral("0"));
        // No edit row supplies a valid new password, so user 2's hash must be unchanged whether
        // the rename was stored or refused.
        QCOMPARE(text(QStringLiteral("Select Password From Users Where UserID=2")), oldHash);
        if (!saved) { QCOMPARE(text(QStringLiteral("Select UserName From Users Where UserID=2")), QStringLiteral("Someone")); }
    }
    if (saved && mode == 1) {
        // The added user takes UserID 3, and its hash must match the trimmed password. For " pw "
        // that is "pw".
        QVERIFY(QePassword::VerifyPassword(vb::Trim(password), text(QStringLiteral("Select Password From Users Where UserID=3"))));
    }
}

void TestUserForm::userPasswordRules()
{
    ScriptedBoxes boxes;
    // The administrator's hash as loaded before the window touches it, compared against after each
    // save.
    const QString oldHash = text(QStringLiteral("Select Password From Users Where UserID=1"));
    QVERIFY(!oldHash.isEmpty());

    // The stored hash is never put into any box of the window.
    {
        frmAddEdit_USers frm;
        frm.Connect_Users(1, 2);
        QCOMPARE(frm.txtUser->text(), QStringLiteral("Admin"));
        QCOMPARE(frm.txtPW->text(), QString());
        QCOMPARE(frm.txtSplPW->text(), QString());
        // Scans every line edit in the window, hidden ones included, for the hash text.
        for (QLineEdit *e : frm.findChildren<QLineEdit *>()) { QVERIFY(!e->text().contains(oldHash)); }
        // "Show PW" shows the two password boxes, never the mail password.
        frm.cmdShowPW->click();
        QCOMPARE(frm.txtPW->echoMode(), QLineEdit::Normal);
        QCOMPARE(frm.txtSplPW->echoMode(), QLineEdit::Normal);
        QCOMPARE(frm.txtEmailPW->echoMode(), QLineEdit::Password);
        // Saving with empty password boxes keeps the stored hash.
        frm.txtEmailID->setText(QStringLiteral("admin@example.in"));
        frm.cmdSave->click();
        QCOMPARE(boxes.prompts(), QStringList());
        // An edit-mode save closes the window as Accepted. An add-mode save instead leaves it open
        // as Rejected, as the first test shows.
        QCOMPARE(frm.result(), int(QDialog::Accepted));
    }
    QCOMPARE(text(QStringLiteral("Select Password From Users Where UserID=1")), oldHash);
    QCOMPARE(text(QStringLiteral("Select EmailID From Users Where UserID=1")), QStringLiteral("admin@example.in"));

    // A typed password replaces it, stored as a new hash.
    {
        frmAddEdit_USers frm;
        frm.Connect_Users(1, 2);
        frm.txtPW->setText(QStringLiteral("N3w'Pass"));
        frm.txtSplPW->setText(QStringLiteral("N3w'Pass"));
        frm.cmdSave->click();
        QCOMPARE(boxes.prompts(), QStringList());
    }
    const QString newHash = text(QStringLiteral("Select Password From Users Where UserID=1"));
    QVERIFY(newHash != oldHash);
    QVERIFY(QePassword::VerifyPassword(QStringLiteral("N3w'Pass"), newHash));
    // The new hash rejects a different password, so VerifyPassword does not accept just any text.
    QVERIFY(!QePassword::VerifyPassword(QStringLiteral("80716"), newHash));

    // A stored SMTP host with an apostrophe travels through an edit unharmed.
    QVERIFY(run({QStringLiteral("Update Users Set SMTPHost='host''s' Where UserID=1")}));
    {
        frmAddEdit_USers frm;
        frm.Connect_Users(1, 2);
        // A save with nothing typed still rewrites the loaded row, so the host's apostrophe must
        // be quoted on the way back and the empty password boxes must keep the new hash.
        frm.cmdSave->click();
        QCOMPARE(boxes.prompts(), QStringList());
    }
    QCOMPARE(text(QStringLiteral("Select SMTPHost From Users Where UserID=1")), QStringLiteral("host's"));
    QCOMPARE(text(QStringLiteral("Select Password From Users Where UserID=1")), newHash);

    // A row that cannot be read: nothing is stored.
    frmAddEdit_USers missing;
    // UserID 99 does not exist: loading reports "No Such User Found", and the save that follows
    // adds no row, so the count stays 1.
    missing.Connect_Users(99, 2);
    QCOMPARE(boxes.prompts(), QStringList{"No Such User Found"});
    missing.txtUser->setText(QStringLiteral("Ghost"));
    missing.cmdSave->click();
    QCOMPARE(text(QStringLiteral("Select Count(*) From Users")), QStringLiteral("1"));
}

void TestUserForm::userModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("header");
    QTest::addColumn<bool>("saveEnabled");
    QTest::newRow("add, administrator") << 1 << true << QStringLiteral("Add New User") << true;
    QTest::newRow("edit, administrator") << 2 << true << QStringLiteral("Edit User") << true;
    QTest::newRow("view, administrator") << 3 << true << QStringLiteral("View User") << false;
    QTest::newRow("edit, other user") << 2 << false << QStringLiteral("Edit User") << true;
    QTest::newRow("view, other user") << 3 << false << QStringLiteral("View User") << false;
}

void TestUserForm::userModes()
{
    QFETCH(int, mode);
    QFETCH(bool, admin);
    QFETCH(QString, header);
    QFETCH(bool, saveEnabled);
    QVERIFY(run({QStringLiteral("Update Users Set IsDisabled=0, IsAdmin=-1 Where UserID=1")}));
    // The global CurUserIsAdmin decides whether the admin and disabled ticks are visible and
    // whether the user name can be edited.
    CurUserIsAdmin = admin;
    ScriptedBoxes boxes;
    frmAddEdit_USers frm;
    frm.Connect_Users(mode == 1 ? -1 : 1, mode);
    QCOMPARE(frm.windowTitle(), QStringLiteral("Add/Edit USers"));
    QCOMPARE(frm.LBHdr->text(), header);
    QCOMPARE(frm.cmdSave->isEnabled(), saveEnabled);
    QCOMPARE(frm.chkIsAdmin->isVisibleTo(&frm), admin);
    QCOMPARE(frm.chkIsDisabled->isVisibleTo(&frm), admin);
    // A non-admin cannot rename a user, because the name box is read-only.
    QCOMPARE(frm.txtUser->isReadOnly(), !admin);
    if (mode == 2 && !admin) {
        // The hidden flags are written back as they were loaded.
        frm.txtEmailID->setText(QStringLiteral("me@example.in"));
        frm.cmdSave->click();
        QCOMPARE(boxes.prompts(), QStringList());
        // Although the admin tick is hidden from a non-admin, the saved row still holds -1.
        QCOMPARE(text(QStringLiteral("Select IsAdmin From Users Where UserID=1")), QStringLiteral("-1"));
        QCOMPARE(text(QStringLiteral("Select UserName From Users Where UserID=1")), QStringLiteral("Admin"));
    }
    // In view mode the save button is disabled, so the click stores nothing and the
    // administrator's EmailID stays empty.
    if (mode == 3) {
        frm.txtEmailID->setText(QStringLiteral("typed@example.in"));
        frm.cmdSave->click();
        QCOMPARE(text(QStringLiteral("Select EmailID From Users Where UserID=1")), QString());
    }
}

void TestUserForm::userDuplicateAndOpener()
{
    ScriptedBoxes boxes;
    // Registers a callback that receives the dialog once ThisApp opens it modally. The callback
    // plays the user: it adds "Ravi", tries "RAVI", then closes.
    ThisApp::PushModalDriver([](QDialog *d) {
        auto *f = qobject_cast<frmAddEdit_USers *>(d);
        QVERIFY(f);
        QCOMPARE(f->LBHdr->text(), QStringLiteral("Add New User"));
        f->txtUser->setText(QStringLiteral("Ravi"));
        f->txtPW->setText(QStringLiteral("pw"));
        f->txtSplPW->setText(QStringLiteral("pw"));
        f->cmdSave->click();
        // The same name again is refused by the database.
        f->txtUser->setText(QStringLiteral("RAVI"));
        f->txtPW->setText(QStringLiteral("pw"));
        f->txtSplPW->setText(QStringLiteral("pw"));
        f->cmdSave->click();
        // Closing ends the modal run, and OpenUserForm returns after that.
        f->cmdClose->click();
    });
    ThisApp::OpenUserForm(-1, 1);
    // Only the duplicate is reported, which shows the first save of "Ravi" went through without a
    // word.
    QCOMPARE(boxes.prompts(), QStringList{"Duplicate Data.Cant Save"});
    QCOMPARE(text(QStringLiteral("Select Count(*) From Users Where UserName='Ravi'")), QStringLiteral("1"));
    // Once closed, the opener leaves no instance of the form still loaded.
    QVERIFY(!formStillLoaded<frmAddEdit_USers>());
}

QTEST_MAIN(TestUserForm)
#include "tst_userform.moc"
#include "moc_MasterFormsFixture.cpp"
