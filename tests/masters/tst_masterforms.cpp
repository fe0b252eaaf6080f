// The master entry windows (company, users, products and services, parties, ledger accounts,
// account groups) against a real database, their openers, and the company picture saver.
#include "core/QeCDlg.h"
#include "core/QeGlobals.h"
#include "core/QePassword.h"
#include "core/QeServer.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "masters/basQe_Pictures.h"
#include "masters/clsQeJPEG.h"
#include "masters/frmAddEdit_AccountGroups.h"
#include "masters/frmAddEdit_Accounts.h"
#include "masters/frmAddEdit_Company.h"
#include "masters/frmAddEdit_Party.h"
#include "masters/frmAddEdit_Products.h"
#include "masters/frmAddEdit_USers.h"
#include "platform/VB.h"
#include "records/masters/Companies_class.h"

#include "TestSupport.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

#include <sys/stat.h>

#include <memory>

namespace {

// Runs the query on the shared cSQL connection and returns one value as text. Every read-back
// check in this suite compares against it, so numbers arrive in the database's own text form, such
// as "1.0" or "-1".
QString text(const QString &sql) { return cSQL->GetText(sql); }

// Runs the statements as one transaction and reports whether all of them went through. Cases that
// expect the database to refuse something, like a delete of a row still in use or a blocked
// update, check for a false result.
bool run(const QStringList &sql) { return cSQL->Execute_TransactionQueries(sql); }

// Picks the list entry whose item data equals the id, not the one at that position. The data rows
// pass -1 where a case wants nothing chosen.
void select(QComboBox *c, int id) { basQeGlobal::SelectComboByItemData(c, id); }

// Reads the item data of the current entry. The cases compare it with -1 to check that nothing is
// chosen.
int selected(QComboBox *c) { return basQeGlobal::GetComboItemData(c); }

// A picture with colour in both directions, so that a wrong size or a shifted picture shows.
QImage pattern(int w, int h)
{
    // RGB32 lets setPixel take the qRgb value directly, and a BMP or JPEG written from it keeps
    // three colour channels.
    QImage img(w, h, QImage::Format_RGB32);
    // Red rises from 0 to 255 across the width, green rises down the height, and blue stays at 90.
    // With w = 740, x = 0 gives red 0 and x = 739 gives 255. qMax(1, w - 1) keeps a one-pixel-wide
    // picture from dividing by zero.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 255) / qMax(1, w - 1), (y * 255) / qMax(1, h - 1), 90));
    return img;
}

// Mean absolute difference per channel between two pictures of one size.
double meanDifference(const QImage &a, const QImage &b)
{
    // Both pictures are brought to one pixel format, because a decoded JPEG may come back in
    // another format than the source and pixel() must be compared channel by channel.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    // Walks only the first picture's size. The callers compare sizes first, or know the sizes
    // match, before calling this.
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c) {
            const QRgb p = x.pixel(c, r), q = y.pixel(c, r);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    // Divides by three channels times the pixel count, so the result is the average error per
    // channel on a 0 to 255 scale. The cases accept under 4.0 as "the same picture" after JPEG
    // compression at quality 90.
    return sum / (3.0 * x.width() * x.height());
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array, so a check on a missing file compares
    // against empty bytes instead of failing here.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // WriteOnly truncates an existing file. The result is true only when the open succeeds and
    // every byte is written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The first segment with the marker: its payload after the two length bytes.
QByteArray segment(const QByteArray &jpeg, quint8 marker)
{
    // Starts after the two start-of-image bytes, FF D8, where the first marker segment begins.
    int i = 2;
    // Walks while a full four-byte marker header fits and the byte at i is a marker prefix.
    // Padding or damaged data ends the walk with an empty result.
    while (i + 4 <= jpeg.size() && quint8(jpeg[i]) == 0xFF) {
        const quint8 m = quint8(jpeg[i + 1]);
        // The big-endian length counts its own two bytes but not the marker. The payload is
        // therefore len - 2 bytes starting at i + 4: a length of 67 gives a 65-byte payload.
        const int len = (quint8(jpeg[i + 2]) << 8) | quint8(jpeg[i + 3]);
        if (m == marker) { return jpeg.mid(i + 4, len - 2); }
        // Stops at the start-of-scan marker. Entropy-coded data follows it and cannot be walked as
        // length-prefixed segments, so any marker after it is not found.
        if (m == 0xDA) { break; }
        // Skips the two marker bytes plus the segment's length to reach the next marker.
        i += 2 + len;
    }
    return QByteArray();
}

// The luminance table of the file's DQT, zigzag order.
QList<int> luminanceTable(const QByteArray &jpeg)
{
    // Looks only at the first DQT segment and at the first table in it. The files written here put
    // the luminance table there.
    const QByteArray dqt = segment(jpeg, 0xDB);
    QList<int> out;
    if (dqt.isEmpty()) { return out; }
    // The high nibble of the first byte gives the entry precision. Zero means one byte per entry
    // and anything else means two bytes, big-endian.
    const bool wide = (quint8(dqt[0]) >> 4) != 0;
    // Needs one precision/id byte plus 64 entries, which is 65 bytes for 8-bit tables and 129 for
    // 16-bit ones. A shorter segment gives an empty list, and a comparison with encoderTable then
    // fails.
    if (dqt.size() < (wide ? 129 : 65)) { return out; }
    for (int i = 0; i < 64; ++i) {
        // Entries are taken in file order, which is zigzag. An equality check against encoderTable
        // holds only when QuantTable(0) uses the same order.
        out << (wide ? (quint8(dqt[1 + 2 * i]) << 8 | quint8(dqt[2 + 2 * i])) : int(quint8(dqt[1 + i])));
    }
    return out;
}

QList<int> encoderTable(int quality)
{
    // A fresh encoder set to the quality gives the table a file written at that quality must
    // carry. The cases use this to tell which quality was used without decoding the picture.
    clsQeJPEG e;
    e.setQuality(quality);
    QList<int> out;
    for (uint16_t v : e.QuantTable(0)) { out << int(v); }
    return out;
}

// Sampling factors of the frame: one byte (H << 4 | V) per component.
QList<int> sampling(const QByteArray &jpeg)
{
    // Reads the baseline frame header only. A file without that marker, for example a progressive
    // one, gives an empty list.
    const QByteArray sof = segment(jpeg, 0xC0);
    QList<int> out;
    // The frame payload starts with precision (1 byte), height (2), width (2) and the component
    // count (1), which is six bytes before the three-byte entries of id, sampling byte and table
    // number.
    if (sof.size() < 6) { return out; }
    const int n = quint8(sof[5]);
    // Takes the middle byte of each component entry. The bound check stops early on a truncated
    // header instead of reading past it.
    for (int c = 0; c < n && 6 + 3 * c + 2 < sof.size(); ++c) { out << quint8(sof[6 + 3 * c + 1]); }
    return out;
}

void chooseFile(const QString &path)
{
    // Installs a driver that makes the next file dialog select the path and report acceptance, so
    // a picture button gets a file without a user. The path is captured by value, so the caller's
    // string may go away.
    QeCDlg::SetFileDialogDriver([path](QFileDialog &d) {
        d.selectFile(path);
        return true;
    });
}

template <class T> bool formStillLoaded()
{
    // Scans the application's list of loaded forms for any widget of type T. The openers are
    // expected to leave none behind once their modal run ends.
    for (QWidget *w : basQeGlobal::LoadedForms())
        if (qobject_cast<T *>(w)) return true;
    return false;
}

} // namespace

// Each private slot is one QtTest case, run in declaration order. A slot ending in _data supplies
// the rows for the slot of the same name, which runs once per row with init and cleanup around it.
class TestMasterForms : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // company
    void companySaveAndReload();
    void companyChecks_data();
    void companyChecks();
    void companyPort_data();
    void companyPort();
    void companyModesAndOpener();
    void companyPictures();
    void companyPictureOfOtherRow();
    void companyPictureRefusedIsSeen();
    void entryHabits();

    // picture saver
    void pictureSaver_data();
    void pictureSaver();
    void pictureSaverReplacesWhole();
    void pictureSaverRefusals();

    // users
    void userAddSaveAndReload();
    void userChecks_data();
    void userChecks();
    void userPasswordRules();
    void userModes_data();
    void userModes();
    void userDuplicateAndOpener();

    // products
    void productSaveAndReload();
    void productChecks_data();
    void productChecks();
    void productService();
    void productLocks();
    void productModesAndOpener();
    void productTextsRoundTrip_data();
    void productTextsRoundTrip();
    void productNameTyping_data();
    void productNameTyping();

    // parties
    void partySaveAndReload();
    void partyChecks_data();
    void partyChecks();
    void partyEditKeepsHiddenColumns();
    void partyHeadersAndVisibility_data();
    void partyHeadersAndVisibility();
    void partyTransporterAndGstBox();

    // ledger accounts
    void accountSaveAndReload();
    void accountChecks();
    void accountEditKeepsPartyColumns();
    void accountBuiltIn();
    void accountModesAndOpener();

    // account groups
    void groupAddSeveral();
    void groupChecks_data();
    void groupChecks();
    void groupMoveAndAncestor();
    void groupBuiltIn();
    void groupModesAndOpener();

private:
    // Created once in initTestCase and reset before each case, so every case starts from the same
    // seeded rows.
    std::unique_ptr<TestDatabase> m_db;
    // Shared by all cases for files offered to the file dialog. It is removed when the test object
    // is destroyed.
    QTemporaryDir m_tmp;
};

void TestMasterForms::initTestCase()
{
    // The database is built once, since creating it is costlier than resetting it between cases.
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
}

void TestMasterForms::init()
{
    // Restores the seeded rows. The counts the cases rely on come from this: three products, five
    // accounts and one user, so new rows get ids 4, 6 and 2.
    m_db->reset();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    // The globals are reset because several cases change them. Developer mode changes captions and
    // messages, and the admin flag changes which boxes the user and account windows show.
    // CurUserID 1 is what the saved CreatedByID columns read back.
    IsDevMode = false;
    CurUserIsAdmin = true;
    CurUserID = 1;
    // Drops modal drivers a failed case may have left, so they cannot answer the next case's
    // dialogs.
    ThisApp::ClearModalDrivers();
    // Clears any file dialog driver a previous case installed with chooseFile.
    QeCDlg::SetFileDialogDriver({});
    // The company's state, which new ledgers take.
    QVERIFY(run({QStringLiteral("Update Companies Set StateID=27 Where CompanyID=1")}));
    // Reloads the cached company record after the update. companyModesAndOpener relies on cCompany
    // holding the seeded name until an opener reloads it.
    cCompany->GetRec(QStringLiteral("CompanyID=1"));
}

void TestMasterForms::cleanup()
{
    // Each driver pushed in a case must have been taken by a modal dialog. A leftover one means an
    // opener never showed its window.
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    ThisApp::ClearModalDrivers();
    QeCDlg::SetFileDialogDriver({});
    IsDevMode = false;
}

// Destroys the database fixture before QtTest finishes and the application object goes away.
void TestMasterForms::cleanupTestCase() { m_db.reset(); }

// ---- company ----------------------------------------------------------------------------

void TestMasterForms::companySaveAndReload()
{
    // ScriptedBoxes records the text of every message box instead of showing it. An empty list
    // means no box appeared.
    ScriptedBoxes boxes;
    // Apostrophes, percent signs, ampersands and non-ASCII letters check that quoting and encoding
    // survive the trip into the column.
    const QString name = QStringLiteral("Shree Gaṇesh & Sons' 100% Trädérs");
    const QString address = QStringLiteral("12, O'Brien Road, Köln & Co");
    {
        // The form lives in its own scope so it is destroyed before the values are read back from
        // the table.
        frmAddEdit_Company frm;
        // Mode 2 opens the row for editing. The later cases use mode 3 for a read-only view.
        frm.Connect_Company(1, 2);
        QCOMPARE(frm.windowTitle(), QStringLiteral("Company"));
        QCOMPARE(frm.txtCompanyName->text(), QStringLiteral("My Company"));
        QVERIFY(!frm.txtShortCode->isVisibleTo(&frm));
        QCOMPARE(frm.txtEmailPW->echoMode(), QLineEdit::Password);
        // The outer blanks are typed on purpose: the stored name compared below is the trimmed
        // text.
        frm.txtCompanyName->setText(QStringLiteral("  ") + name + QStringLiteral(" "));
        frm.txtAddressLine1->setText(address);
        frm.txtAddressLine2->setText(QStringLiteral("Near 50% Circle"));
        frm.txtCity->setText(QStringLiteral("Pune"));
        frm.txtPin->setText(QStringLiteral("411001"));
        select(frm.cboState, 27);
        frm.txtPhone1->setText(QStringLiteral("0201234567"));
        frm.txtGST->setText(QStringLiteral("27ABCDE1234F1Z5"));
        frm.txtEmail->setText(QStringLiteral("accounts@example.in"));
        frm.txtEmailPW->setText(QStringLiteral("pa'ss%&w"));
        frm.txtSMTP->setText(QStringLiteral("smtp.example.in"));
        frm.txtPort->setText(QStringLiteral("587"));
        frm.txtBankName->setText(QStringLiteral("State Bank"));
        frm.txtBranch->setText(QStringLiteral("Camp's Branch"));
        frm.txtACcNo->setText(QStringLiteral("0011223344"));
        frm.txtIFSC->setText(QStringLiteral("SBIN0000123"));
        frm.txtAPIKey->setText(QStringLiteral("portal-key"));
        frm.txtAccessCode->setText(QStringLiteral("access-code"));
        frm.cmdSave->click();
        // No message means every check passed and the update succeeded, which also makes the
        // dialog accept.
        QCOMPARE(boxes.prompts(), QStringList());
        QCOMPARE(frm.result(), int(QDialog::Accepted));
    }
    QCOMPARE(text(QStringLiteral("Select CompanyName From Companies Where CompanyID=1")), name);
    QCOMPARE(text(QStringLiteral("Select AddressLine1 From Companies Where CompanyID=1")), address);
    QCOMPARE(text(QStringLiteral("Select AddressLine2 From Companies Where CompanyID=1")), QStringLiteral("Near 50% Circle"));
    QCOMPARE(text(QStringLiteral("Select EmailPassword From Companies Where CompanyID=1")), QStringLiteral("pa'ss%&w"));
    QCOMPARE(text(QStringLiteral("Select BankBranch From Companies Where CompanyID=1")), QStringLiteral("Camp's Branch"));
    QCOMPARE(text(QStringLiteral("Select StateID From Companies Where CompanyID=1")), QStringLiteral("27"));
    QCOMPARE(text(QStringLiteral("Select SMTPPort From Companies Where CompanyID=1")), QStringLiteral("587"));
    // The two portal texts sit crosswise in their columns.
    QCOMPARE(text(QStringLiteral("Select GSTAccessCode From Companies Where CompanyID=1")), QStringLiteral("portal-key"));
    QCOMPARE(text(QStringLiteral("Select GSTAPI From Companies Where CompanyID=1")), QStringLiteral("access-code"));
    // The hidden short code keeps its stored value.
    QCOMPARE(text(QStringLiteral("Select ShortCode From Companies Where CompanyID=1")), QStringLiteral("MC"));

    // A fresh window in view mode reads every box back from the saved row instead of reusing the
    // edit window's values.
    frmAddEdit_Company again;
    again.Connect_Company(1, 3);
    QCOMPARE(again.txtCompanyName->text(), name);
    QCOMPARE(again.txtAddressLine1->text(), address);
    QCOMPARE(again.txtEmailPW->text(), QStringLiteral("pa'ss%&w"));
    QCOMPARE(selected(again.cboState), 27);
    QCOMPARE(again.txtAPIKey->text(), QStringLiteral("portal-key"));
    QCOMPARE(again.txtAccessCode->text(), QStringLiteral("access-code"));
}

void TestMasterForms::companyChecks_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("saved");

    // The state is checked before the name, so a form missing both shows only the state message.
    QTest::newRow("no state and no name: the state comes first") << -1 << QString() << QStringList{"Select State"} << false;
    QTest::newRow("no state") << -1 << QStringLiteral("Firm") << QStringList{"Select State"} << false;
    // A name of blanks counts as empty once trimmed.
    QTest::newRow("name of blanks") << 9 << QStringLiteral("   ") << QStringList{"Invalid Company Name"} << false;
    QTest::newRow("state and name") << 9 << QStringLiteral("Firm") << QStringList() << true;
}

void TestMasterForms::companyChecks()
{
    QFETCH(int, state);
    QFETCH(QString, name);
    QFETCH(QStringList, messages);
    QFETCH(bool, saved);
    ScriptedBoxes boxes;
    frmAddEdit_Company frm;
    frm.Connect_Company(1, 2);
    // Clears whatever state the loaded row put into the list, so the "no state" rows really start
    // with nothing chosen.
    frm.cboState->setCurrentIndex(-1);
    if (state >= 0) { select(frm.cboState, state); }
    frm.txtCompanyName->setText(name);
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), messages);
    // A refused save leaves the dialog unaccepted, and its result stays Rejected.
    QCOMPARE(frm.result(), int(saved ? QDialog::Accepted : QDialog::Rejected));
    // The name column changes only when the save went through.
    QCOMPARE(text(QStringLiteral("Select CompanyName From Companies Where CompanyID=1")),
             saved ? name : QStringLiteral("My Company"));
}

void TestMasterForms::companyPort_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("stored");   // -1: refused
    // An empty box and a lone point both store 0 instead of being refused.
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("only a point") << QStringLiteral(".") << 0;
    // Halves round to the even neighbour: 25.5 stores 26 and 24.5 stores 24.
    QTest::newRow("half rounds up to even") << QStringLiteral("25.5") << 26;
    QTest::newRow("half rounds down to even") << QStringLiteral("24.5") << 24;
    QTest::newRow("plain") << QStringLiteral("587") << 587;
    // A value too large for the port's number type is refused with a message instead of being
    // stored.
    QTest::newRow("too large for a number") << QStringLiteral("99999999999") << -1;
}

void TestMasterForms::companyPort()
{
    QFETCH(QString, port);
    QFETCH(int, stored);
    ScriptedBoxes boxes;
    frmAddEdit_Company frm;
    frm.Connect_Company(1, 2);
    select(frm.cboState, 27);
    frm.txtPort->setText(port);
    frm.txtCompanyName->setText(QStringLiteral("Port Test"));
    frm.cmdSave->click();
    // A refused port stops the whole save, so the company name typed in the same window is not
    // stored either.
    if (stored < 0) {
        QCOMPARE(boxes.prompts(), QStringList{"Invalid Port"});
        QCOMPARE(text(QStringLiteral("Select CompanyName From Companies Where CompanyID=1")), QStringLiteral("My Company"));
        return;
    }
    QCOMPARE(boxes.prompts(), QStringList());
    QCOMPARE(text(QStringLiteral("Select SMTPPort From Companies Where CompanyID=1")), QString::number(stored));
}

void TestMasterForms::companyModesAndOpener()
{
    ScriptedBoxes boxes;
    {
        frmAddEdit_Company view;
        // View mode loads the row but must not write it.
        view.Connect_Company(1, 3);
        QVERIFY(!view.cmdSave->isEnabled());
        // The picture buttons stay usable in view mode even though Save is off.
        QVERIFY(view.cmdGetImage[0]->isEnabled());
        view.txtCompanyName->setText(QStringLiteral("Typed In View"));
        // QAbstractButton::click does nothing on a disabled button, so this checks that no other
        // path stores the typed name.
        view.cmdSave->click();
        QCOMPARE(text(QStringLiteral("Select CompanyName From Companies Where CompanyID=1")), QStringLiteral("My Company"));
        frmAddEdit_Company edit;
        edit.Connect_Company(1, 2);
        QVERIFY(edit.cmdSave->isEnabled());
    }

    // An edit opening reloads the company record even when nothing was saved.
    QVERIFY(run({QStringLiteral("Update Companies Set CompanyName='Changed Elsewhere' Where CompanyID=1")}));
    // cCompany is a cached copy, so a direct update of the table does not reach it until something
    // reloads it.
    QCOMPARE(cCompany->CompanyName(), QStringLiteral("My Company"));
    // The pushed driver runs inside the next modal dialog instead of waiting for the user. This
    // one checks the window type and closes it.
    ThisApp::PushModalDriver([](QDialog *d) {
        QVERIFY(qobject_cast<frmAddEdit_Company *>(d));
        d->reject();
    });
    // After an edit-mode window closes, the opener reloads cCompany from the table even though the
    // dialog was rejected.
    ThisApp::OpenCompanyForm(1, 2);
    QCOMPARE(cCompany->CompanyName(), QStringLiteral("Changed Elsewhere"));
    QVERIFY(!formStillLoaded<frmAddEdit_Company>());

    // A view opening does not.
    QVERIFY(run({QStringLiteral("Update Companies Set CompanyName='Second Change' Where CompanyID=1")}));
    ThisApp::PushModalDriver([](QDialog *d) { d->reject(); });
    // A view-mode opening leaves the cache alone, so the second change is not seen.
    ThisApp::OpenCompanyForm(1, 3);
    QCOMPARE(cCompany->CompanyName(), QStringLiteral("Changed Elsewhere"));

    // A save through the opener reaches the company record at once.
    ThisApp::PushModalDriver([](QDialog *d) {
        auto *f = qobject_cast<frmAddEdit_Company *>(d);
        QVERIFY(f);
        f->txtCompanyName->setText(QStringLiteral("Saved Through Opener"));
        f->cmdSave->click();
    });
    ThisApp::OpenCompanyForm(1, 2);
    // The save inside the modal run reaches cCompany by the time the opener returns.
    QCOMPARE(cCompany->CompanyName(), QStringLiteral("Saved Through Opener"));
    QCOMPARE(boxes.prompts(), QStringList());
}

void TestMasterForms::companyPictures()
{
    ScriptedBoxes boxes;
    // Picture index 0 is the header and index 1 the footer of company 1. Both file names come from
    // the server helper, so the checks look where the form writes.
    const QString headerFile = QeServer::GetPictureFileName(202, 1, 0);
    const QString footerFile = QeServer::GetPictureFileName(202, 1, 1);
    const QString chosen = m_tmp.filePath(QStringLiteral("header.BMP"));
    const QImage header = pattern(740, 120);
    QVERIFY(header.save(chosen, "BMP"));
    // A known old content shows whether a later step wrote the file or left it alone.
    const QByteArray oldHeader = "an older picture";
    QVERIFY(writeFile(headerFile, oldHeader));

    // Chosen, then closed without saving: the file stays as it was.
    {
        frmAddEdit_Company frm;
        frm.Connect_Company(1, 2);
        chooseFile(chosen);
        frm.cmdGetImage[0]->click();
        // Choosing a file marks that box with "c". The other box stays unmarked.
        QCOMPARE(frm.picImage[0]->Tag(), QStringLiteral("c"));
        QCOMPARE(frm.picImage[1]->Tag(), QString());
        // Close discards the choice: no picture file is written without a save.
        frm.cmdClose->click();
    }
    QCOMPARE(readFile(headerFile), oldHeader);

    // A cancelled dialog leaves the box unmarked.
    {
        frmAddEdit_Company frm;
        frm.Connect_Company(1, 2);
        // A driver returning false acts as Cancel, so the box keeps no mark.
        QeCDlg::SetFileDialogDriver([](QFileDialog &) { return false; });
        frm.cmdGetImage[1]->click();
        QCOMPARE(frm.picImage[1]->Tag(), QString());
    }

    // This window stays open for the rest of the case, so one chosen picture goes through a failed
    // save and then a successful one.
    frmAddEdit_Company frm;
    frm.Connect_Company(1, 2);
    select(frm.cboState, 27);
    chooseFile(chosen);
    frm.cmdGetImage[0]->click();

    // The record's save fails: no picture is written, the box keeps its picture and mark.
    QVERIFY(run({QStringLiteral("CREATE TRIGGER NoCompanyEdit BEFORE UPDATE ON Companies BEGIN SELECT RAISE(ABORT, 'refused'); END")}));
    frm.cmdSave->click();
    // The failed update shows the generic save-failure message. Pictures are written only after
    // the record is saved, so the old file remains.
    QCOMPARE(boxes.prompts(), QStringList{"Duplicate Data.Cant Save"});
    QCOMPARE(readFile(headerFile), oldHeader);
    // The mark survives the failure, which lets the next save still write the picture.
    QCOMPARE(frm.picImage[0]->Tag(), QStringLiteral("c"));

    // The next successful save writes it, and only the chosen one.
    QVERIFY(run({QStringLiteral("DROP TRIGGER NoCompanyEdit")}));
    // Forgets the earlier failure message so the next check sees only this save's prompts.
    boxes.clear();
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList());
    QCOMPARE(frm.result(), int(QDialog::Accepted));
    const QByteArray written = readFile(headerFile);
    // The stored file is a JPEG (start-of-image bytes FF D8) even though the chosen file was a
    // BMP.
    QVERIFY(written.startsWith("\xFF\xD8"));
    // The luminance table shows the picture was encoded at quality 90.
    QCOMPARE(luminanceTable(written), encoderTable(90));
    QImage back;
    QVERIFY(back.loadFromData(written, "JPEG"));
    QCOMPARE(back.size(), QSize(740, 120));
    QVERIFY2(meanDifference(back, header) < 4.0, "the stored picture is not the chosen one");
    // The footer was never chosen, so no footer file is created.
    QVERIFY(!QFile::exists(footerFile));

    // The window shows the stored pictures when it opens again.
    frmAddEdit_Company again;
    // On reopening, the box shows the stored header and carries no mark, since nothing new has
    // been chosen.
    again.Connect_Company(1, 3);
    QCOMPARE(again.picImage[0]->picture().size(), QSize(740, 120));
    QVERIFY(again.picImage[1]->picture().isNull());
    QCOMPARE(again.picImage[0]->Tag(), QString());
}

void TestMasterForms::companyPictureOfOtherRow()
{
    ScriptedBoxes boxes;
    // A second company row, so the case can tell which id the picture names use.
    QVERIFY(run({QStringLiteral("Insert Into Companies (CompanyID, CompanyName, StateID) Values (2, 'Branch', 9)")}));
    // Company 1 gets a stored header before the branch is opened.
    QVERIFY(basQe_Pictures::SaveImageAsJPEG(QeServer::GetPictureFileName(202, 1, 0), pattern(740, 120), true, 90));
    const QString footer = m_tmp.filePath(QStringLiteral("footer.BMP"));
    QVERIFY(pattern(740, 40).save(footer, "BMP"));

    frmAddEdit_Company frm;
    // Opens company 2. The texts come from its own row.
    frm.Connect_Company(2, 2);
    QCOMPARE(frm.txtCompanyName->text(), QStringLiteral("Branch"));
    // The pictures shown are company 1's.
    QCOMPARE(frm.picImage[0]->picture().size(), QSize(740, 120));
    chooseFile(footer);
    frm.cmdGetImage[1]->click();
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList());
    // The save writes under the opened row's id.
    QImage back(QeServer::GetPictureFileName(202, 2, 1));
    // The footer chosen in the branch's window is written under id 2, at the chosen size.
    QCOMPARE(back.size(), QSize(740, 40));
    // No footer appears under company 1, and no header is copied to company 2.
    QVERIFY(!QFile::exists(QeServer::GetPictureFileName(202, 1, 1)));
    QVERIFY(!QFile::exists(QeServer::GetPictureFileName(202, 2, 0)));

    // A file that is no picture is refused; the box keeps what it showed.
    const QString broken = m_tmp.filePath(QStringLiteral("broken.JPG"));
    QVERIFY(writeFile(broken, "not a picture"));
    chooseFile(broken);
    frmAddEdit_Company other;
    // This window opens company 1 and shows its stored header before the broken file is offered.
    other.Connect_Company(1, 2);
    boxes.clear();
    other.cmdGetImage[0]->click();
    // The unreadable file is refused with a message when it is chosen, not later at save time.
    QCOMPARE(boxes.prompts(), QStringList{"Invalid Picture File"});
    // The box keeps the picture it showed and gets no mark, so a save would not replace the stored
    // header.
    QCOMPARE(other.picImage[0]->picture().size(), QSize(740, 120));
    QCOMPARE(other.picImage[0]->Tag(), QString());
}

// A picture whose file the safe write refuses (a link placed at its name in a picture folder
// others may write in) is not written, the file the link leads to stays as it was, and the
// refusal is seen, naming the link, in every mode: the record itself is saved.
void TestMasterForms::companyPictureRefusedIsSeen()
{
    // The header file name is where the symbolic link is placed.
    const QString headerFile = QeServer::GetPictureFileName(202, 1, 0);
    const QString kept = m_tmp.filePath(QStringLiteral("kept.jpg"));
    QVERIFY(writeFile(kept, "the user's own file"));
    // Any earlier header must go first, because a link cannot be created over an existing file.
    QFile::remove(headerFile);
    QVERIFY(QFile::link(kept, headerFile));
    const QByteArray pics = QFile::encodeName(PicsFolder);
    // Making the picture folder writable by everyone sets up the condition in which the save
    // refuses to follow a link.
    QVERIFY(::chmod(pics.constData(), 0777) == 0);
    // The guard removes the link and restores the folder's mode even when a QVERIFY returns early.
    const auto restore = qScopeGuard([&] {
        QFile::remove(headerFile);
        ::chmod(pics.constData(), 0755);
    });
    const QString chosen = m_tmp.filePath(QStringLiteral("refused.BMP"));
    QVERIFY(pattern(740, 120).save(chosen, "BMP"));
    // The refusal text names the link's path, and both modes are expected to show it.
    const QString refusal =
        headerFile + QStringLiteral(" is a link in a folder where others may put or move links; such a link is not followed");

    // The same save runs with developer mode off and on, since the two modes word the message
    // differently.
    for (const bool devMode : {false, true}) {
        IsDevMode = devMode;
        ScriptedBoxes boxes;
        frmAddEdit_Company frm;
        frm.Connect_Company(1, 2);
        select(frm.cboState, 27);
        // A different city in each pass makes the second save a real change, so the read-back
        // proves that pass's record was written.
        frm.txtCity->setText(devMode ? QStringLiteral("Pune") : QStringLiteral("Nashik"));
        chooseFile(chosen);
        frm.cmdGetImage[0]->click();
        frm.cmdSave->click();
        // Developer mode shows the error number, the reason and the procedure and module names.
        // Otherwise the user is told the company was saved and is given the reason.
        QCOMPARE(boxes.prompts(),
                 QStringList{devMode ? QStringLiteral("Error 75 (") + refusal
                                           + QStringLiteral(") in procedure SaveImageAsJPEG_FromPictureBox of Module basQe_Pictures")
                                     : QStringLiteral("The company is saved, but a picture could not be saved.\r\n") + refusal});
        // The picture refusal does not undo the record: the dialog is still accepted.
        QCOMPARE(frm.result(), int(QDialog::Accepted));
        QCOMPARE(text(QStringLiteral("Select City From Companies Where CompanyID=1")), frm.txtCity->text());
        // The file the link leads to keeps its contents, and the link itself is left in place.
        QCOMPARE(readFile(kept), QByteArray("the user's own file"));
        QCOMPARE(QFileInfo(headerFile).symLinkTarget(), kept);
    }
}

void TestMasterForms::entryHabits()
{
    frmAddEdit_Company frm;
    frm.Connect_Company(1, 2);
    // Key filters: digits and the point in the company's number boxes.
    frm.txtPin->clear();
    // Letters and the minus sign are dropped as typed, and digits and the point are kept:
    // "41a.1-0b" becomes "41.10".
    QTest::keyClicks(frm.txtPin, QStringLiteral("41a.1-0b"));
    QCOMPARE(frm.txtPin->text(), QStringLiteral("41.10"));
    // The portal boxes take anything.
    frm.txtAPIKey->clear();
    // The portal boxes have no key filter: letters, minus and point all stay.
    QTest::keyClicks(frm.txtAPIKey, QStringLiteral("k-1.x"));
    QCOMPARE(frm.txtAPIKey->text(), QStringLiteral("k-1.x"));

    frmAddEdit_Party party;
    // A new party window in group 27 and mode 1 (add), opened only to try its key filters.
    party.Connect_Accounts(-1, 27, 1);
    // The phone box keeps digits only and drops even the point: "98x7.6-5" becomes "98765".
    QTest::keyClicks(party.txtPhone, QStringLiteral("98x7.6-5"));
    QCOMPARE(party.txtPhone->text(), QStringLiteral("98765"));
    // The opening balance box keeps digits and the point but drops the minus, so a negative
    // balance cannot be typed.
    QTest::keyClicks(party.txtOBal, QStringLiteral("12a.5-"));
    QCOMPARE(party.txtOBal->text(), QStringLiteral("12.5"));
    // The PAN box drops only '-' and '$' here: letters, digits, the blank and 'x' all stay.
    QTest::keyClicks(party.txtPAN, QStringLiteral("AB-C 12$x"));
    QCOMPARE(party.txtPAN->text(), QStringLiteral("AB-C 12$x").remove(QLatin1Char('-')).remove(QLatin1Char('$')));

    // Enter moves on in tab order, skipping the hidden short code; the state list comes last.
    frm.show();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    frm.txtCompanyName->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(frm.txtCompanyName));
    // The focused box is painted grey (191, 191, 191), and leaving it paints it white again.
    QCOMPARE(frm.txtCompanyName->palette().color(QPalette::Base), QColor(191, 191, 191));
    // Return moves to the next box in tab order without changing the text.
    QTest::keyClick(frm.txtCompanyName, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(frm.txtAddressLine1));
    QCOMPARE(frm.txtCompanyName->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(frm.txtCompanyName->text(), QStringLiteral("My Company"));
    frm.txtPin->setFocus();
    // The keypad Enter key moves on in the same way as Return.
    QTest::keyClick(frm.txtPin, Qt::Key_Enter);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(frm.txtPhone1));
    // No Enter handling in the portal boxes: the focus stays and nothing is saved.
    frm.txtAPIKey->setFocus();
    QTest::keyClick(frm.txtAPIKey, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(frm.txtAPIKey));
    QVERIFY(frm.isVisible());
    // Esc is Close.
    QTest::keyClick(&frm, Qt::Key_Escape);
    QVERIFY(!frm.isVisible());
    QCOMPARE(frm.result(), int(QDialog::Rejected));
}

// ---- picture saver ----------------------------------------------------------------------

void TestMasterForms::pictureSaver_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("quality");
    QTest::addColumn<int>("written");   // the quality the file carries
    QTest::newRow("header picture") << QSize(740, 120) << 90 << 90;
    QTest::newRow("footer picture") << QSize(740, 40) << 90 << 90;
    // Quality is held to the range 1 to 100: 0 writes the tables of quality 1, and 200 those of
    // quality 100.
    QTest::newRow("quality 0 counts as 1") << QSize(64, 16) << 0 << 1;
    QTest::newRow("quality above 100 counts as 100") << QSize(64, 16) << 200 << 100;
}

void TestMasterForms::pictureSaver()
{
    QFETCH(QSize, size);
    QFETCH(int, quality);
    QFETCH(int, written);
    // One file per data row, named from the row's tag with blanks made into underscores, in the
    // shared temporary folder.
    const QString file = m_tmp.filePath(QStringLiteral("saver_%1.jpg").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
    // Removes a leftover from an earlier run, so the file read back is the one this call wrote.
    QFile::remove(file);
    QePictureBox box;
    const QImage picture = pattern(size.width(), size.height());
    box.setPicture(picture);
    // True means the file was written. The box's picture is the source, not a file on disk.
    QVERIFY(basQe_Pictures::SaveImageAsJPEG_FromPictureBox(file, &box, true, quality));
    const QByteArray bytes = readFile(file);
    // A complete JPEG starts with FF D8 and ends with FF D9. A missing end would mean a cut-off
    // write.
    QVERIFY(bytes.startsWith("\xFF\xD8"));
    QVERIFY(bytes.endsWith("\xFF\xD9"));
    // The written quality is read back from the file's luminance table and compared with what the
    // encoder makes at the clamped quality.
    QCOMPARE(luminanceTable(bytes), encoderTable(written));
    // Three components, each with sampling byte 0x11 (one horizontal and one vertical): colour is
    // stored at full resolution, without chroma subsampling.
    QCOMPARE(sampling(bytes), (QList<int>{0x11, 0x11, 0x11}));
    QImage back;
    QVERIFY(back.loadFromData(bytes, "JPEG"));
    QCOMPARE(back.size(), size);
    // Only the high-quality rows are checked for likeness, since quality 1 is meant to lose much
    // detail.
    if (written >= 90) { QVERIFY(meanDifference(back, picture) < 4.0); }
}

void TestMasterForms::pictureSaverReplacesWhole()
{
    QTemporaryDir dir;
    // The file has the same name form the picture helper gives, but sits in a private folder.
    const QString file = dir.filePath(QStringLiteral("qe_202_1_0.jpg"));
    // A 50000-byte old file is larger than the new JPEG, so any old bytes left after the new end
    // would show.
    const QByteArray old = QByteArray(50000, 'x');
    QVERIFY(writeFile(file, old));

    // Without overwrite the old file stays and the call still succeeds.
    QVERIFY(basQe_Pictures::SaveImageAsJPEG(file, pattern(300, 50), false, 90));
    QCOMPARE(readFile(file), old);

    // With overwrite the new picture replaces the old file whole: nothing of the old bytes is
    // left behind the shorter new file, and no temporary file stays in the folder.
    QVERIFY(basQe_Pictures::SaveImageAsJPEG(file, pattern(300, 50), true, 90));
    const QByteArray bytes = readFile(file);
    QVERIFY(bytes.size() < old.size());
    QVERIFY(bytes.endsWith("\xFF\xD9"));
    QImage back;
    QVERIFY(back.loadFromData(bytes, "JPEG"));
    QCOMPARE(back.size(), QSize(300, 50));
    // Listing hidden and system files too makes sure no temporary file of any kind is left beside
    // the picture.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{QStringLiteral("qe_202_1_0.jpg")});
}

void TestMasterForms::pictureSaverRefusals()
{
    ScriptedBoxes boxes;
    QTemporaryDir dir;
    QePictureBox box;
    box.setPicture(pattern(32, 32));
    // An empty path and a null box are both refused with false and no message.
    QVERIFY(!basQe_Pictures::SaveImageAsJPEG_FromPictureBox(QString(), &box, true, 90));
    QVERIFY(!basQe_Pictures::SaveImageAsJPEG_FromPictureBox(dir.filePath(QStringLiteral("a.jpg")), nullptr, true, 90));
    // A box without a picture writes nothing and is no failure.
    QePictureBox empty;
    // A box with no picture writes nothing and counts as success.
    QVERIFY(basQe_Pictures::SaveImageAsJPEG_FromPictureBox(dir.filePath(QStringLiteral("b.jpg")), &empty, true, 90));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("b.jpg"))));
    QCOMPARE(boxes.prompts(), QStringList());

    // A folder that does not exist: false, reported in developer mode only.
    const QString lost = dir.filePath(QStringLiteral("missing/c.jpg"));
    // A missing folder fails silently when developer mode is off.
    QVERIFY(!basQe_Pictures::SaveImageAsJPEG_FromPictureBox(lost, &box, true, 90));
    QCOMPARE(boxes.prompts(), QStringList());
    IsDevMode = true;
    QVERIFY(!basQe_Pictures::SaveImageAsJPEG_FromPictureBox(lost, &box, true, 90));
    // In developer mode the same failure shows error 76 with the system's text and the procedure
    // and module names.
    QCOMPARE(boxes.prompts(),
             QStringList{QStringLiteral("Error 76 (%1: No such file or directory) in procedure SaveImageAsJPEG_FromPictureBox "
                                        "of Module basQe_Pictures")
                             .arg(lost)});
    QVERIFY(!QFile::exists(lost));
}

// ---- users ------------------------------------------------------------------------------

void TestMasterForms::userAddSaveAndReload()
{
    ScriptedBoxes boxes;
    frmAddEdit_USers frm;
    // Id -1 with mode 1 opens an empty window for a new user.
    frm.Connect_Users(-1, 1);
    QCOMPARE(frm.LBHdr->text(), QStringLiteral("Add New User"));
    // The surrounding blanks in name and password are trimmed before checking and storing, so the
    // repeat typed without blanks matches.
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
    // The administrator tick survives the emptying, so several users can be added with the same
    // flags.
    QVERIFY(frm.chkIsAdmin->isChecked());

    // The seeded database has user 1 only, so the first new user takes id 2.
    QCOMPARE(text(QStringLiteral("Select UserName From Users Where UserID=2")), QStringLiteral("D'Souza_Ä"));
    const QString hash = text(QStringLiteral("Select Password From Users Where UserID=2"));
    QVERIFY(hash != QStringLiteral("s3c'r&t%"));
    // The password is stored as an Argon2id hash, whose encoded form starts with "$argon2id$",
    // never as the typed text.
    QVERIFY(hash.startsWith(QStringLiteral("$argon2id$")));
    // The hash verifies against the trimmed password, not the one typed with blanks.
    QVERIFY(QePassword::VerifyPassword(QStringLiteral("s3c'r&t%"), hash));
    QCOMPARE(text(QStringLiteral("Select EmailID From Users Where UserID=2")), QStringLiteral("d'souza@example.in"));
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
    // The second save from the same window inserts another row with the next id, 3.
    QCOMPARE(text(QStringLiteral("Select UserID From Users Where UserName='Clerk'")), QStringLiteral("3"));

    frmAddEdit_USers view;
    // View mode reloads the saved row into every box.
    view.Connect_Users(2, 3);
    QCOMPARE(view.txtUser->text(), QStringLiteral("D'Souza_Ä"));
    QCOMPARE(view.txtEmailPW->text(), QStringLiteral("m@il'pw%"));
    // The mail password is loaded into its box but stays masked.
    QCOMPARE(view.txtEmailPW->echoMode(), QLineEdit::Password);
    QCOMPARE(view.txtPort->text(), QStringLiteral("587"));
    QVERIFY(view.chkIsAdmin->isChecked());
    QVERIFY(!view.chkIsDisabled->isChecked());
}

void TestMasterForms::userChecks_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("saved");

    // The name is checked before the password, so an empty form shows only the name message.
    QTest::newRow("no name, no password: the name comes first") << 1 << QString() << QString() << QString()
        << QStringList{"Invalid User Name"} << "txtUser" << false;
    QTest::newRow("name of blanks") << 1 << QStringLiteral("   ") << QStringLiteral("pw") << QStringLiteral("pw")
        << QStringList{"Invalid User Name"} << "txtUser" << false;
    // On add, a password of blanks is refused even though the name is valid.
    QTest::newRow("password of blanks on add") << 1 << QStringLiteral("Neha") << QStringLiteral("   ") << QString()
        << QStringList{"Invalid Password"} << "txtPW" << false;
    // The repeat must match exactly, including case.
    QTest::newRow("repeat differs in case") << 1 << QStringLiteral("Neha") << QStringLiteral("Secret") << QStringLiteral("secret")
        << QStringList{"Please Enter Proper Repeat Password"} << "txtSplPW" << false;
    // The outer blanks of the repeat are trimmed before comparing.
    QTest::newRow("repeat differs in outer blanks only") << 1 << QStringLiteral("Neha") << QStringLiteral("Secret")
        << QStringLiteral("  Secret ") << QStringList() << QString() << true;
    // On edit, leaving both password boxes empty keeps the stored hash instead of clearing it.
    QTest::newRow("edit: empty password boxes keep the old one") << 2 << QStringLiteral("Neha") << QString() << QString()
        << QStringList() << QString() << true;
    // A repeat typed without a password does not match, so the edit is refused.
    QTest::newRow("edit: repeat without password") << 2 << QStringLiteral("Neha") << QString() << QStringLiteral("x")
        << QStringList{"Please Enter Proper Repeat Password"} << "txtSplPW" << false;
    // "admin" against the seeded "Admin" is refused at save time, so names clash whatever their
    // case.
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
    // Blanks only around the name and password are trimmed away, and the user is saved.
    QTest::newRow("blanks only around both") << 1 << QStringLiteral("  Neha  ") << QStringLiteral(" pw ") << QStringLiteral("pw")
        << QStringList() << QString() << true;
}

void TestMasterForms::userChecks()
{
    QFETCH(int, mode);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, repeat);
    QFETCH(QStringList, messages);
    QFETCH(QString, focus);
    QFETCH(bool, saved);
    // A second user with a known hash lets the edit rows check that the stored password is never
    // changed by them.
    const QString oldHash = QePassword::HashPassword(QStringLiteral("old"));
    QVERIFY(run({QStringLiteral("Insert Into Users (UserID, UserName, Password) Values (2, 'Someone', '") + oldHash
                 + QStringLiteral("')")}));

    ScriptedBoxes boxes;
    frmAddEdit_USers frm;
    // The add rows open an empty window. The edit rows open user 2 in mode 2.
    frm.Connect_Users(mode == 1 ? -1 : 2, mode);
    // Shown and active so the focus checks below see a real focus widget.
    frm.show();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    frm.txtUser->setText(name);
    frm.txtPW->setText(password);
    frm.txtSplPW->setText(repeat);
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), messages);
    // The message's box gets the focus. It is looked up by object name, so the data names must
    // match the form's object names.
    if (!focus.isEmpty()) { QCOMPARE(QApplication::focusWidget(), frm.findChild<QWidget *>(focus)); }
    // Counts rows with the trimmed name, with apostrophes doubled for the SQL literal.
    const QString count = text(QStringLiteral("Select Count(*) From Users Where UserName='") + vb::Trim(name).replace(QLatin1Char('\''), QStringLiteral("''"))
                               + QStringLiteral("'"));
    if (mode == 1) {
        // On add, the table holds the admin and user 2, and a third row only when the save went
        // through.
        QCOMPARE(text(QStringLiteral("Select Count(*) From Users")), saved ? QStringLiteral("3") : QStringLiteral("2"));
    } else {
        QCOMPARE(count, saved ? QStringLiteral("1") : QStringLiteral("0"));
        // No edit row stores a new password, so the seeded hash must still be there whether or not
        // the save succeeded.
        QCOMPARE(text(QStringLiteral("Select Password From Users Where UserID=2")), oldHash);
        if (!saved) { QCOMPARE(text(QStringLiteral("Select UserName From Users Where UserID=2")), QStringLiteral("Someone")); }
    }
    if (saved && mode == 1) {
        // A saved new user is id 3, and its hash verifies against the trimmed password.
        QVERIFY(QePassword::VerifyPassword(vb::Trim(password), text(QStringLiteral("Select Password From Users Where UserID=3"))));
    }
}

void TestMasterForms::userPasswordRules()
{
    ScriptedBoxes boxes;
    // The seeded admin's stored hash, taken before the window opens.
    const QString oldHash = text(QStringLiteral("Select Password From Users Where UserID=1"));
    QVERIFY(!oldHash.isEmpty());

    // The stored hash is never put into any box of the window.
    {
        frmAddEdit_USers frm;
        frm.Connect_Users(1, 2);
        QCOMPARE(frm.txtUser->text(), QStringLiteral("Admin"));
        QCOMPARE(frm.txtPW->text(), QString());
        QCOMPARE(frm.txtSplPW->text(), QString());
        // No line edit, hidden ones included, may contain the stored hash.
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
        // Accepting the dialog shows that the update ran, even without a new password.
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
    // The new hash rejects a different password, so it is not a hash that accepts anything.
    QVERIFY(!QePassword::VerifyPassword(QStringLiteral("80716"), newHash));

    // A stored SMTP host with an apostrophe travels through an edit unharmed.
    QVERIFY(run({QStringLiteral("Update Users Set SMTPHost='host''s' Where UserID=1")}));
    {
        frmAddEdit_USers frm;
        frm.Connect_Users(1, 2);
        frm.cmdSave->click();
        QCOMPARE(boxes.prompts(), QStringList());
    }
    // Loading the value and saving it again keeps the apostrophe, and the hash is untouched.
    QCOMPARE(text(QStringLiteral("Select SMTPHost From Users Where UserID=1")), QStringLiteral("host's"));
    QCOMPARE(text(QStringLiteral("Select Password From Users Where UserID=1")), newHash);

    // A row that cannot be read: nothing is stored.
    frmAddEdit_USers missing;
    // Loading a missing id shows "No Such User Found".
    missing.Connect_Users(99, 2);
    QCOMPARE(boxes.prompts(), QStringList{"No Such User Found"});
    missing.txtUser->setText(QStringLiteral("Ghost"));
    missing.cmdSave->click();
    // A save from a window that failed to load adds no row.
    QCOMPARE(text(QStringLiteral("Select Count(*) From Users")), QStringLiteral("1"));
}

void TestMasterForms::userModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("header");
    QTest::addColumn<bool>("saveEnabled");
    // Save is enabled in add and edit modes and disabled in view mode, whoever is logged in. Only
    // the flag boxes and the name lock depend on the admin flag.
    QTest::newRow("add, administrator") << 1 << true << QStringLiteral("Add New User") << true;
    QTest::newRow("edit, administrator") << 2 << true << QStringLiteral("Edit User") << true;
    QTest::newRow("view, administrator") << 3 << true << QStringLiteral("View User") << false;
    QTest::newRow("edit, other user") << 2 << false << QStringLiteral("Edit User") << true;
    QTest::newRow("view, other user") << 3 << false << QStringLiteral("View User") << false;
}

void TestMasterForms::userModes()
{
    QFETCH(int, mode);
    QFETCH(bool, admin);
    QFETCH(QString, header);
    QFETCH(bool, saveEnabled);
    // User 1 is made an enabled administrator, so the value a hidden flag must keep is known.
    QVERIFY(run({QStringLiteral("Update Users Set IsDisabled=0, IsAdmin=-1 Where UserID=1")}));
    // The logged-in user's admin flag decides whether the flag boxes show and whether the name can
    // change.
    CurUserIsAdmin = admin;
    ScriptedBoxes boxes;
    frmAddEdit_USers frm;
    frm.Connect_Users(mode == 1 ? -1 : 1, mode);
    // The title is fixed whatever the mode.
    QCOMPARE(frm.windowTitle(), QStringLiteral("Add/Edit USers"));
    QCOMPARE(frm.LBHdr->text(), header);
    QCOMPARE(frm.cmdSave->isEnabled(), saveEnabled);
    QCOMPARE(frm.chkIsAdmin->isVisibleTo(&frm), admin);
    QCOMPARE(frm.chkIsDisabled->isVisibleTo(&frm), admin);
    QCOMPARE(frm.txtUser->isReadOnly(), !admin);
    if (mode == 2 && !admin) {
        // The hidden flags are written back as they were loaded.
        frm.txtEmailID->setText(QStringLiteral("me@example.in"));
        frm.cmdSave->click();
        QCOMPARE(boxes.prompts(), QStringList());
        QCOMPARE(text(QStringLiteral("Select IsAdmin From Users Where UserID=1")), QStringLiteral("-1"));
        QCOMPARE(text(QStringLiteral("Select UserName From Users Where UserID=1")), QStringLiteral("Admin"));
    }
    // In view mode the disabled Save writes nothing, so the seeded empty mail address stays.
    if (mode == 3) {
        frm.txtEmailID->setText(QStringLiteral("typed@example.in"));
        frm.cmdSave->click();
        QCOMPARE(text(QStringLiteral("Select EmailID From Users Where UserID=1")), QString());
    }
}

void TestMasterForms::userDuplicateAndOpener()
{
    ScriptedBoxes boxes;
    // The driver runs inside OpenUserForm's modal loop. The add window stays open after a save, so
    // two saves and a close happen in one opening.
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
        f->cmdClose->click();
    });
    ThisApp::OpenUserForm(-1, 1);
    // Only the second save shows a message, the refusal of the same name in other case.
    QCOMPARE(boxes.prompts(), QStringList{"Duplicate Data.Cant Save"});
    // Exactly one row holds the first name, so the refused save inserted nothing.
    QCOMPARE(text(QStringLiteral("Select Count(*) From Users Where UserName='Ravi'")), QStringLiteral("1"));
    QVERIFY(!formStillLoaded<frmAddEdit_USers>());
}

// ---- products ---------------------------------------------------------------------------

void TestMasterForms::productTextsRoundTrip_data()
{
    QTest::addColumn<QString>("typed");      // into the name box (50 characters) and the description box (250)
    QTest::addColumn<QString>("inBox");      // what the name box then holds
    QTest::addColumn<QString>("stored");
    // NUL and the byte order mark are invisible characters. Reading back in hex shows whether they
    // were kept.
    const QChar nul(0), bom(0xFEFF);
    const QString smile = QString::fromUcs4(U"\U0001F600");
    const QString a48(48, QLatin1Char('a')), a49(49, QLatin1Char('a'));
    const QString nulInside = QStringLiteral("Tea") + nul + QStringLiteral("Leaf");
    // The box keeps the NUL, but it is removed from the stored name.
    QTest::newRow("NUL inside") << nulInside << nulInside << QStringLiteral("TeaLeaf");
    QTest::newRow("leading U+FEFF") << QString(bom) + QStringLiteral("Tea's") << QString(bom) + QStringLiteral("Tea's")
                                    << QString(bom) + QStringLiteral("Tea's");
    QTest::newRow("emoji") << QStringLiteral("Chai ") + smile << QStringLiteral("Chai ") + smile << QStringLiteral("Chai ") + smile;
    // The emoji takes two UTF-16 units, and 49 + 2 = 51 would pass 50, so the whole emoji is
    // dropped rather than half of it.
    QTest::newRow("emoji across the box's limit") << a49 + smile << a49 << a49;
    // 48 + 2 = 50 fills the box exactly, so the emoji stays.
    QTest::newRow("emoji within the limit") << a48 + smile << a48 + smile << a48 + smile;
    // The limit never keeps part of a character as a reader sees it.
    const QString flag = QString::fromUcs4(U"\U0001F1EE\U0001F1F3");
    const QString thumb = QString::fromUcs4(U"\U0001F44D\U0001F3FD");
    const QString family = QString::fromUcs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const QString f48(48, QLatin1Char('f')), a44(44, QLatin1Char('a')), a46(46, QLatin1Char('a')), a47(47, QLatin1Char('a'));
    // The flag takes four units. 48 + 4 = 52 passes 50, so both indicators are dropped, although
    // one alone (48 + 2 = 50) would fit.
    QTest::newRow("flag across the limit") << f48 + flag << f48 << f48;
    // 46 + 4 = 50, so the whole flag fits.
    QTest::newRow("flag within the limit") << a46 + flag << a46 + flag << a46 + flag;
    // After "नम" the box holds 48 units. The rest of the word would need four more units to end on
    // a whole character seen by a reader, so it is dropped.
    QTest::newRow("Devanagari across the limit") << a46 + QStringLiteral("नमस्ते") << a46 + QStringLiteral("नम") << a46 + QStringLiteral("नम");
    // The letter, nukta and vowel sign are three units, and 48 + 3 = 51, so the whole syllable is
    // dropped though the bare letter would fit.
    QTest::newRow("Odia vowel sign across the limit") << a48 + QStringLiteral("ଡ଼ି") << a48 << a48;
    // "e" plus the combining acute is two units, and 49 + 2 = 51, so the accented letter is
    // dropped whole rather than kept without its accent.
    QTest::newRow("combining acute across the limit") << a49 + QStringLiteral("e\u0301") << a49 << a49;
    // The thumb with its skin tone is four units, and 47 + 4 = 51, so the pair is dropped though
    // the bare thumb (47 + 2 = 49) would fit.
    QTest::newRow("skin tone across the limit") << a47 + thumb << a47 << a47;
    // The family joins three two-unit emoji with two joiners, eight units in all, and 44 + 8 = 52,
    // so all of it is dropped.
    QTest::newRow("family across the limit") << a44 + family << a44 << a44;
    // The apostrophe fits at 48 units. The flag's four units would reach 52, so only the
    // apostrophe stays.
    QTest::newRow("apostrophe before a flag across the limit") << a47 + QStringLiteral("'") + flag << a47 + QStringLiteral("'")
                                                               << a47 + QStringLiteral("'");
}

// What is typed is stored exactly (less what cannot be stored at all), reads back into the
// boxes exactly, and an edit saved untouched leaves the row as it was.
void TestMasterForms::productTextsRoundTrip()
{
    QFETCH(QString, typed);
    QFETCH(QString, inBox);
    QFETCH(QString, stored);
    // hex() returns the stored bytes in upper-case hex, so NUL, byte order marks and emoji compare
    // exactly. The seeded database holds three products, so the new one is id 4.
    auto hexOf = [](const QString &column) {
        return text(QStringLiteral("Select hex(") + column + QStringLiteral(") From Products Where ProductID=4"));
    };
    // The expected hex is the upper-case hex of the stored text's UTF-8 bytes, matching hex()'s
    // output.
    const QString storedHex = QString::fromLatin1(stored.toUtf8().toHex().toUpper());
    ScriptedBoxes boxes;
    {
        frmAddEdit_Products frm;
        // Add mode for goods. The third argument is 0 for goods, while productService passes -1
        // for a service.
        frm.Connect_Product(-1, 1, 0);
        // The name is pasted into its box as a user pastes it.
        QGuiApplication::clipboard()->setText(typed);
        QTest::keyClick(frm.txtProdName, Qt::Key_V, Qt::ControlModifier);
        // The description is set directly. Its 250-unit limit is far above these texts, so it
        // receives them whole.
        frm.txtDesc->setText(typed);
        // The box's limit never leaves part of a character in it.
        QCOMPARE(frm.txtProdName->text(), inBox);
        frm.txtHSNCode->setText(QStringLiteral("0902"));
        select(frm.cboGSTGroup, 5);
        select(frm.cboUnits, 3);
        frm.cmdSave->click();
        QCOMPARE(boxes.prompts(), QStringList());
        // ThisFormReturnID carries the id of the saved row.
        QCOMPARE(frm.ThisFormReturnID, 4);
    }
    QCOMPARE(hexOf(QStringLiteral("ProductName")), storedHex);
    // The description is stored whole except for its NULs.
    QCOMPARE(hexOf(QStringLiteral("Description")), QString::fromLatin1(QString(typed).remove(QChar(0)).toUtf8().toHex().toUpper()));
    // A snapshot of the three text columns as hex, to be compared after an untouched edit.
    const QString before = text(QStringLiteral("Select hex(ProductName) || hex(PrintName) || hex(Description) From Products Where ProductID=4"));

    frmAddEdit_Products frm;
    frm.Connect_Product(4, 2, 0);
    // The box shows exactly the stored text, NUL removed and byte order mark kept.
    QCOMPARE(frm.txtProdName->text(), stored);
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList());
    // Saving an unchanged edit rewrites the texts byte for byte as they were.
    QCOMPARE(text(QStringLiteral("Select hex(ProductName) || hex(PrintName) || hex(Description) From Products Where ProductID=4")), before);
}

// Keys typed into a nearly full name box: a letter that fits goes in, a vowel sign, nukta or
// emoji (sent whole by a picker) that does not fit is refused and the box keeps its text.
void TestMasterForms::productNameTyping_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("keys");   // the text of each key
    QTest::addColumn<QString>("inBox");
    const QString a48(48, QLatin1Char('a')), a49(49, QLatin1Char('a'));
    const QString flag = QString::fromUcs4(U"\U0001F1EE\U0001F1F3");
    // "क" and "ि" bring the box from 48 to 50 units. The "x" then has no room and is refused.
    QTest::newRow("Devanagari letter and vowel sign fit") << a48 << QStringList{QStringLiteral("क"), QStringLiteral("ि"), QStringLiteral("x")}
                                                          << a48 + QStringLiteral("कि");
    // "क" fills the box at 50 units. The vowel sign would be a 51st unit, so it is refused and the
    // letter stays.
    QTest::newRow("Devanagari vowel sign refused") << a49 << QStringList{QStringLiteral("क"), QStringLiteral("ि")} << a49 + QStringLiteral("क");
    // The letter fills the box. The nukta and the vowel sign are each refused, so the letter is
    // not left with only part of its marks.
    QTest::newRow("Odia nukta refused") << a49 << QStringList{QStringLiteral("ଡ"), QStringLiteral("଼"), QStringLiteral("ି")}
                                        << a49 + QStringLiteral("ଡ");
    // The picker sends the flag's four units at once. 48 + 4 passes 50, so none of it goes in.
    QTest::newRow("flag from a picker refused") << a48 << QStringList{flag} << a48;
    // 46 + 4 = 50, so the whole flag goes in.
    QTest::newRow("flag from a picker fits") << QString(46, QLatin1Char('a')) << QStringList{flag} << QString(46, QLatin1Char('a')) + flag;
}

void TestMasterForms::productNameTyping()
{
    QFETCH(QString, before);
    QFETCH(QStringList, keys);
    QFETCH(QString, inBox);
    frmAddEdit_Products frm;
    frm.Connect_Product(-1, 1, 0);
    // Pasting fills the box to the row's starting text in one step.
    QGuiApplication::clipboard()->setText(before);
    QTest::keyClick(frm.txtProdName, Qt::Key_V, Qt::ControlModifier);
    // A key with no key code but with text is how a picker or input method sends characters. Each
    // string is sent as one event.
    for (const QString &key : keys) { QTest::sendKeyEvent(QTest::Click, frm.txtProdName, Qt::Key_unknown, key, Qt::NoModifier); }
    QCOMPARE(frm.txtProdName->text(), inBox);
}

void TestMasterForms::productSaveAndReload()
{
    ScriptedBoxes boxes;
    const QString name = QStringLiteral("Kaju Katlī 100% \"Pure\" & Fresh");
    {
        frmAddEdit_Products frm;
        frm.Connect_Product(-1, 1, 0);
        QCOMPARE(frm.LBHdr->text(), QStringLiteral("Add New Product"));
        QCOMPARE(frm.windowTitle(), QStringLiteral("Add/Edit Products"));
        // A new product is offered the code "P4", after the three seeded products.
        QCOMPARE(frm.txtProdCode->text(), QStringLiteral("P4"));
        // The auto-code button is shown only when adding. The edit window below hides it.
        QVERIFY(frm.cmdGetAutoCode->isVisibleTo(&frm));
        QVERIFY(frm.fraGoods->isVisibleTo(&frm));
        // The leading blank is trimmed, so the stored name equals name.
        frm.txtProdName->setText(QStringLiteral(" ") + name);
        frm.txtPrintName->setText(QStringLiteral("Kaju's Katli"));
        frm.txtHSNCode->setText(QStringLiteral("2106"));
        frm.txtDesc->setText(QStringLiteral("Box of 500 g, 'premium'"));
        select(frm.cboGSTGroup, 5);
        frm.txtCess->setText(QStringLiteral("1.5"));
        select(frm.cboUnits, 3);
        select(frm.cboAltUnit, 10);
        frm.txtUnitRelation->setText(QStringLiteral("2.5"));
        frm.txtMRP->setText(QStringLiteral("1500.50"));
        frm.txtPRate->setText(QStringLiteral("1200"));
        frm.txtOpStk->setText(QStringLiteral("40"));
        // The tick stores IsDisabled as -1. The read-back below lists IsService, IsDisabled,
        // IsNoGST and the GST group in that order.
        frm.chkIsDisc->setChecked(true);
        frm.cmdSave->click();
        QCOMPARE(boxes.prompts(), QStringList());
        QCOMPARE(frm.result(), int(QDialog::Accepted));
        QCOMPARE(frm.ThisFormReturnID, 4);
    }
    QCOMPARE(text(QStringLiteral("Select ProductName From Products Where ProductID=4")), name);
    QCOMPARE(text(QStringLiteral("Select PrintName From Products Where ProductID=4")), QStringLiteral("Kaju's Katli"));
    QCOMPARE(text(QStringLiteral("Select Description From Products Where ProductID=4")), QStringLiteral("Box of 500 g, 'premium'"));
    QCOMPARE(text(QStringLiteral("Select ProductCode From Products Where ProductID=4")), QStringLiteral("P4"));
    QCOMPARE(text(QStringLiteral("Select IsService || ',' || IsDisabled || ',' || IsNoGST || ',' || GSTGroupID From Products Where ProductID=4")),
             QStringLiteral("0,-1,0,5"));
    QCOMPARE(text(QStringLiteral("Select ProdUnitID || ',' || AltUnitID From Products Where ProductID=4")), QStringLiteral("3,10"));
    // Money and rate columns are compared as Currency values, so "1500.50" and "1500.5" are equal.
    QCOMPARE(cSQL->GetValue_Currency(QStringLiteral("Select UnitRelation From Products Where ProductID=4")), Currency::fromText("2.5"));
    QCOMPARE(cSQL->GetValue_Currency(QStringLiteral("Select MRP From Products Where ProductID=4")), Currency::fromText("1500.5"));
    QCOMPARE(cSQL->GetValue_Currency(QStringLiteral("Select CessRate From Products Where ProductID=4")), Currency::fromText("1.5"));
    // The creator is the logged-in user that init set.
    QCOMPARE(text(QStringLiteral("Select CreatedByID From Products Where ProductID=4")), QStringLiteral("1"));

    frmAddEdit_Products frm;
    frm.Connect_Product(4, 2, 0);
    QCOMPARE(frm.LBHdr->text(), QStringLiteral("Edit Product"));
    QVERIFY(!frm.cmdGetAutoCode->isVisibleTo(&frm));
    QCOMPARE(frm.txtProdName->text(), name);
    QCOMPARE(frm.txtDesc->text(), QStringLiteral("Box of 500 g, 'premium'"));
    // The reloaded MRP shows no trailing zero.
    QCOMPARE(frm.txtMRP->text(), QStringLiteral("1500.5"));
    QCOMPARE(frm.txtPRate->text(), QStringLiteral("1200"));
    QCOMPARE(frm.txtUnitRelation->text(), QStringLiteral("2.5"));
    QCOMPARE(selected(frm.cboGSTGroup), 5);
    QCOMPARE(selected(frm.cboAltUnit), 10);
    QVERIFY(frm.chkIsDisc->isChecked());
    // An edit keeps the creation stamp and writes the rest again.
    const QString created = text(QStringLiteral("Select CreatedOn From Products Where ProductID=4"));
    frm.txtPRate->setText(QStringLiteral("1250.25"));
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList());
    QCOMPARE(frm.ThisFormReturnID, 4);
    QCOMPARE(cSQL->GetValue_Currency(QStringLiteral("Select PurRate From Products Where ProductID=4")), Currency::fromText("1250.25"));
    QCOMPARE(text(QStringLiteral("Select CreatedOn From Products Where ProductID=4")), created);
    QCOMPARE(text(QStringLiteral("Select ProductName From Products Where ProductID=4")), name);
}

void TestMasterForms::productChecks_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("printName");
    QTest::addColumn<QString>("hsn");
    QTest::addColumn<bool>("noGST");
    QTest::addColumn<int>("gst");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("altUnit");
    QTest::addColumn<QString>("relation");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("focus");
    // What a save stored: "gst,hsn,unit,alt,relation,printName"; empty when nothing was saved.
    QTest::addColumn<QString>("stored");

    const QString rel1 = QStringLiteral("1");
    // The code is checked first, and the focus goes to the code box.
    QTest::newRow("no code, no name: the code comes first") << QString() << QString() << QString() << "1001" << false << 7 << 3 << 3 << rel1
        << QStringList{"Invalid / Missing Product Code"} << "txtProdCode" << QString();
    QTest::newRow("no name") << "C1" << "  " << QString() << "1001" << false << 7 << 3 << 3 << rel1
        << QStringList{"Invalid / Missing Product Name"} << "txtProdName" << QString();
    QTest::newRow("no GST group") << "C1" << "Tea" << QString() << "1001" << false << -1 << 3 << 3 << rel1
        << QStringList{"Missing/Invalid GST Group"} << "cboGSTGroup" << QString();
    // A missing HSN code only warns: the product is stored with an empty code.
    QTest::newRow("no HSN code only warns") << "C1" << "Tea" << QString() << "" << false << 7 << 3 << 3 << rel1
        << QStringList{"Missing/Invalid HSN Code"} << QString() << "7,,3,3,1.0,Tea";
    // With GST not applicable, group 0 and an empty HSN code are stored even when both were filled
    // in.
    QTest::newRow("GST not applicable ignores group and code") << "C1" << "Tea" << QString() << "1001" << true << 7 << 3 << 3 << rel1
        << QStringList() << QString() << "0,,3,3,1.0,Tea";
    QTest::newRow("GST not applicable, no group") << "C1" << "Tea" << QString() << "" << true << -1 << 3 << 3 << rel1
        << QStringList() << QString() << "0,,3,3,1.0,Tea";
    QTest::newRow("no master unit") << "C1" << "Tea" << QString() << "1001" << false << 7 << -1 << 3 << rel1
        << QStringList{"Missing/Invalid Master Unit"} << "cboUnits" << QString();
    // When the two units differ, an empty relation and a relation of 0 are both refused.
    QTest::newRow("two units, no relation") << "C1" << "Tea" << QString() << "1001" << false << 7 << 3 << 4 << ""
        << QStringList{"Enter Unit Relation"} << "txtUnitRelation" << QString();
    QTest::newRow("two units, relation 0") << "C1" << "Tea" << QString() << "1001" << false << 7 << 3 << 4 << "0"
        << QStringList{"Enter Unit Relation"} << "txtUnitRelation" << QString();
    // The relation is stored as a real, so 1000 reads back as "1000.0". The print name given is
    // stored as typed.
    QTest::newRow("two units with relation") << "C1" << "Tea" << "Chai" << "1001" << false << 7 << 3 << 4 << "1000"
        << QStringList() << QString() << "7,1001,3,4,1000.0,Chai";
    // When both units are the same, the relation is stored as 1 whatever the box holds.
    QTest::newRow("same units: relation is 1 whatever the box holds") << "C1" << "Tea" << QString() << "1001" << false << 7 << 3 << 3 << "0"
        << QStringList() << QString() << "7,1001,3,3,1.0,Tea";
    // With no alternate unit chosen, the master unit is stored as the alternate and the relation
    // as 1.
    QTest::newRow("no alternate unit: the master unit") << "C1" << "Tea" << QString() << "1001" << false << 7 << 3 << -1 << "55"
        << QStringList() << QString() << "7,1001,3,3,1.0,Tea";
    // A seeded product's name in other case is refused when the row is written.
    QTest::newRow("existing name") << "C1" << "freight charges" << QString() << "1001" << false << 7 << 3 << 3 << rel1
        << QStringList{"Duplicate Data.Cant Save"} << QString() << QString();
}

void TestMasterForms::productChecks()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, printName);
    QFETCH(QString, hsn);
    QFETCH(bool, noGST);
    QFETCH(int, gst);
    QFETCH(int, unit);
    QFETCH(int, altUnit);
    QFETCH(QString, relation);
    QFETCH(QStringList, messages);
    QFETCH(QString, focus);
    QFETCH(QString, stored);
    ScriptedBoxes boxes;
    frmAddEdit_Products frm;
    frm.Connect_Product(-1, 1, 0);
    // Shown and active so the focus checks work.
    frm.show();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    frm.txtProdCode->setText(code);
    frm.txtProdName->setText(name);
    frm.txtPrintName->setText(printName);
    frm.txtHSNCode->setText(hsn);
    frm.chkNoGST->setChecked(noGST);
    select(frm.cboGSTGroup, gst);
    select(frm.cboUnits, unit);
    select(frm.cboAltUnit, altUnit);
    frm.txtUnitRelation->setText(relation);
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), messages);
    if (!focus.isEmpty()) { QCOMPARE(QApplication::focusWidget(), frm.findChild<QWidget *>(focus)); }
    // A refused save adds no row and sets no id, and Save stays enabled for another try.
    if (stored.isEmpty()) {
        QCOMPARE(text(QStringLiteral("Select Count(*) From Products")), QStringLiteral("3"));
        QCOMPARE(frm.ThisFormReturnID, 0);
        QVERIFY(frm.cmdSave->isEnabled());
        return;
    }
    QCOMPARE(frm.ThisFormReturnID, 4);
    QCOMPARE(text(QStringLiteral("Select GSTGroupID || ',' || HSNCode || ',' || ProdUnitID || ',' || AltUnitID || ',' || UnitRelation || ',' || PrintName From Products Where ProductID=4")),
             stored);
    // The "not applicable" tick is stored as -1 or 0.
    QCOMPARE(text(QStringLiteral("Select IsNoGST From Products Where ProductID=4")), noGST ? QStringLiteral("-1") : QStringLiteral("0"));
}

void TestMasterForms::productService()
{
    ScriptedBoxes boxes;
    frmAddEdit_Products frm;
    // Passing -1 as the third argument opens a service.
    frm.Connect_Product(-1, 1, -1);
    // A service hides the goods panel and fixes the classification list on "Services".
    QVERIFY(!frm.fraGoods->isVisibleTo(&frm));
    QCOMPARE(frm.cboClassification->currentText(), QStringLiteral("Services"));
    QVERIFY(!frm.cboClassification->isEnabled());
    frm.txtProdName->setText(QStringLiteral("Installation"));
    frm.txtHSNCode->setText(QStringLiteral("998729"));
    select(frm.cboGSTGroup, 7);
    // Whatever the hidden goods panel holds is not stored for a service.
    select(frm.cboProdGroup, -1);
    select(frm.cboUnits, 3);
    select(frm.cboAltUnit, 4);
    frm.txtUnitRelation->setText(QStringLiteral("12"));
    frm.txtMRP->setText(QStringLiteral("999"));
    frm.txtPRate->setText(QStringLiteral("888"));
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList());
    QCOMPARE(frm.ThisFormReturnID, 4);
    // The stored service row is marked -1. It holds unit 1 for both units, relation 1, MRP and
    // purchase rate 0, and group and category 0, whatever the hidden panel held.
    QCOMPARE(text(QStringLiteral("Select IsService || ',' || ProdUnitID || ',' || AltUnitID || ',' || UnitRelation || ',' || MRP || ',' || PurRate || ',' || ProdGroupID || ',' || ProdCatID From Products Where ProductID=4")),
             QStringLiteral("-1,1,1,1.0,0.0,0.0,0,0"));
}

void TestMasterForms::productLocks()
{
    ScriptedBoxes boxes;
    // Products 1 to 3: name and code cannot change.
    {
        frmAddEdit_Products frm;
        frm.Connect_Product(2, 2, -1);
        // Product 2 is one of the seeded products whose name and code are locked. The print name
        // stays editable.
        QVERIFY(frm.NameLocked());
        QVERIFY(frm.txtProdName->isReadOnly());
        QVERIFY(frm.txtProdCode->isReadOnly());
        QVERIFY(!frm.txtPrintName->isReadOnly());
        frm.txtProdName->setText(QStringLiteral("Renamed"));
        frm.txtProdCode->setText(QStringLiteral("RN"));
        frm.txtPrintName->setText(QStringLiteral("Packing"));
        frm.cmdSave->click();
        QCOMPARE(boxes.prompts(), QStringList());
    }
    // The typed name and code are not stored, but the print name is.
    QCOMPARE(text(QStringLiteral("Select ProductName || '|' || ProductCode || '|' || PrintName From Products Where ProductID=2")),
             QStringLiteral("Packing & Forwarding Charges|PKG|Packing"));
    {
        frmAddEdit_Products add;
        // A new product has no name lock.
        add.Connect_Product(-1, 1, 0);
        QVERIFY(!add.NameLocked());
        QVERIFY(!add.txtProdName->isReadOnly());
    }

    // Goods 4 on an invoice line, goods 5 only in a stock journal.
    QVERIFY(run({
        QStringLiteral("Insert Into Products (ProductID, ProductCode, ProductName, GSTGroupID, ProdUnitID, AltUnitID, UnitRelation, CreatedByID, HSNCode) Values (4, 'A', 'Atta', 5, 3, 14, 25, 1, '1101')"),
        QStringLiteral("Insert Into Products (ProductID, ProductCode, ProductName, GSTGroupID, ProdUnitID, AltUnitID, UnitRelation, CreatedByID, HSNCode) Values (5, 'B', 'Besan', 5, 3, 14, 25, 1, '1106')"),
        QStringLiteral("Insert Into Vouchers (VoucherID, AccountID, CreatedByID, InvAccID, VoucherDate, VoucherTypeID) Values (1, 1, 1, 2, '2024-04-01 00:00:00', 7)"),
        QStringLiteral("Insert Into VoucherDetails (ProductID, VoucherID) Values (4, 1)"),
        QStringLiteral("Insert Into StkJornal (StkJornalID, CreatedByID, GodownID, LastAlteredByID, StkJornalDate) Values (1, 1, 1, 1, '2024-04-01 00:00:00')"),
        QStringLiteral("Insert Into StkJornalDetails (ProductID, ProdUnitID, StkJornalID, Qty) Values (5, 3, 1, 10)"),
    }));
    {
        frmAddEdit_Products used;
        used.Connect_Product(4, 2, 0);
        // Product 4 appears on an invoice line, which locks its GST and unit fields but not its
        // name or prices.
        QVERIFY(used.UsedLocked());
        QVERIFY(!used.cboGSTGroup->isEnabled());
        QVERIFY(!used.cboUnits->isEnabled());
        QVERIFY(!used.cboAltUnit->isEnabled());
        QVERIFY(used.txtUnitRelation->isReadOnly());
        QVERIFY(!used.chkNoGST->isEnabled());
        QVERIFY(!used.txtProdName->isReadOnly());
        QVERIFY(!used.txtMRP->isReadOnly());
        // Even a change that reaches the boxes is not stored.
        select(used.cboGSTGroup, 7);
        select(used.cboAltUnit, 3);
        used.txtMRP->setText(QStringLiteral("45"));
        used.cmdSave->click();
        QCOMPARE(boxes.prompts(), QStringList());
    }
    // The GST group, flag, units and relation keep their stored values, and only the MRP changes.
    QCOMPARE(text(QStringLiteral("Select GSTGroupID || ',' || IsNoGST || ',' || ProdUnitID || ',' || AltUnitID || ',' || UnitRelation || ',' || MRP From Products Where ProductID=4")),
             QStringLiteral("5,0,3,14,25.0,45.0"));
    {
        frmAddEdit_Products stockOnly;
        stockOnly.Connect_Product(5, 2, 0);
        // Use in a stock journal alone does not lock the fields.
        QVERIFY(!stockOnly.UsedLocked());
        QVERIFY(stockOnly.cboGSTGroup->isEnabled());
        QVERIFY(stockOnly.cboUnits->isEnabled());
        QVERIFY(!stockOnly.txtUnitRelation->isReadOnly());
    }
    // The database refuses to delete a product that an invoice names.
    QVERIFY(!run({QStringLiteral("Delete From Products Where ProductID=4")}));
    QCOMPARE(text(QStringLiteral("Select Count(*) From Products Where ProductID=4")), QStringLiteral("1"));
}

void TestMasterForms::productModesAndOpener()
{
    ScriptedBoxes boxes;
    {
        frmAddEdit_Products view;
        // View mode, opened as a service.
        view.Connect_Product(1, 3, -1);
        QCOMPARE(view.LBHdr->text(), QStringLiteral("View Product"));
        QVERIFY(!view.cmdSave->isEnabled());
        view.txtPrintName->setText(QStringLiteral("Typed"));
        view.cmdSave->click();
        // The disabled Save wrote nothing, so the seeded print name stays.
        QCOMPARE(text(QStringLiteral("Select PrintName From Products Where ProductID=1")), QStringLiteral("Freight Charges"));

        frmAddEdit_Products none;
        // Loading a missing id shows a message and leaves the boxes empty.
        none.Connect_Product(77, 2, 0);
        QCOMPARE(boxes.prompts(), QStringList{"No Such Product Exists"});
        QCOMPARE(none.txtProdName->text(), QString());
        boxes.clear();
    }

    // The opener returns the saved id, and 0 when the window closed without a save.
    ThisApp::PushModalDriver([](QDialog *d) {
        auto *f = qobject_cast<frmAddEdit_Products *>(d);
        QVERIFY(f);
        f->txtProdName->setText(QStringLiteral("Jaggery"));
        f->txtHSNCode->setText(QStringLiteral("1701"));
        select(f->cboGSTGroup, 5);
        select(f->cboUnits, 3);
        f->cmdSave->click();
    });
    // The opener returns the id the window saved, 4 for the first new product.
    QCOMPARE(ThisApp::OpenProductForm(-1, 1, false), 4);
    ThisApp::PushModalDriver([](QDialog *d) { qobject_cast<frmAddEdit_Products *>(d)->cmdClose->click(); });
    // Closing without a save returns 0.
    QCOMPARE(ThisApp::OpenProductForm(4, 2, false), 0);
    // Passing true opens the window as a service, with the goods panel hidden.
    ThisApp::PushModalDriver([](QDialog *d) {
        auto *f = qobject_cast<frmAddEdit_Products *>(d);
        QVERIFY(!f->fraGoods->isVisibleTo(f));
        f->cmdClose->click();
    });
    QCOMPARE(ThisApp::OpenProductForm(1, 3, true), 0);
    QCOMPARE(boxes.prompts(), QStringList());
    QVERIFY(!formStillLoaded<frmAddEdit_Products>());

    // Developer mode: the id in the caption, the saved id shown, the statement logged.
    IsDevMode = true;
    frmAddEdit_Products dev;
    dev.Connect_Product(4, 2, 0);
    // In developer mode the caption shows the row's id.
    QCOMPARE(dev.windowTitle(), QStringLiteral("4"));
    dev.cmdSave->click();
    // The save also shows the saved id in a message.
    QCOMPARE(boxes.prompts(), QStringList{"Product ID : 4"});
    // The statement is logged to a file in the application folder.
    const QByteArray log = readFile(AppFolder + QStringLiteral("qe_sql_log.txt"));
    QVERIFY(log.contains("c.add \" Update Products Set"));
}

// ---- parties ----------------------------------------------------------------------------

void TestMasterForms::partySaveAndReload()
{
    ScriptedBoxes boxes;
    // Account 10 in group 29 is a transporter, so the customer window can offer it.
    QVERIFY(run({QStringLiteral("Insert Into Accounts (AccountID, AccountGroupID, BaseGroupID, AccountName, CreatedByID) Values (10, 29, 29, 'Fast Freight', 1)")}));
    const QString name = QStringLiteral("O'Brien & Co 100% Ñandú");
    // The driver captures name by reference. That is valid because it runs before OpenCustomerForm
    // returns.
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
    // The new customer takes id 11, after the transporter inserted above.
    const int id = ThisApp::OpenCustomerForm(-1, 1);
    QCOMPARE(boxes.prompts(), QStringList());
    QCOMPARE(id, 11);
    QVERIFY(!formStillLoaded<frmAddEdit_Party>());
    const QString where = QStringLiteral(" From Accounts Where AccountID=11");
    QCOMPARE(text(QStringLiteral("Select AccountName") + where), name);
    QCOMPARE(text(QStringLiteral("Select AddressLine1") + where), QStringLiteral("Shop 4, \"Mall\" Road"));
    QCOMPARE(text(QStringLiteral("Select AddressLine2") + where), QStringLiteral("Near D'Mello's"));
    QCOMPARE(text(QStringLiteral("Select EmailID") + where), QStringLiteral("o'brien@example.in"));
    // The customer opener files the account under group 27 with base group 27. E-commerce is
    // stored as -1, and the company and creator come from the session.
    QCOMPARE(text(QStringLiteral("Select AccountGroupID || ',' || BaseGroupID || ',' || StateID || ',' || RegTypeID || ',' || TransporterID || ',' || IsECom || ',' || IsSystem || ',' || IsDisabled || ',' || CompanyID || ',' || CreatedByID") + where),
             QStringLiteral("27,27,27,2,10,-1,0,0,1,1"));
    QCOMPARE(text(QStringLiteral("Select MobileNo") + where), QStringLiteral("98765"));
    QCOMPARE(cSQL->GetValue_Currency(QStringLiteral("Select OpeningBalance") + where), Currency::fromText("2500.75"));
    QCOMPARE(text(QStringLiteral("Select AccountStatusID") + where), QStringLiteral("2"));

    frmAddEdit_Party frm;
    // Group 27 and mode 2 give the edit header.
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
    QCOMPARE(frm.ThisFormReturnID, 11);
    QCOMPARE(cSQL->GetValue_Currency(QStringLiteral("Select OpeningBalance") + where), Currency::fromText("2500.75"));
    QCOMPARE(text(QStringLiteral("Select AccountName") + where), name);

    // Closing without a save returns -1.
    ThisApp::PushModalDriver([](QDialog *d) { d->reject(); });
    // OpenSupplierForm returns -1 for a close without a save, unlike the product opener's 0.
    QCOMPARE(ThisApp::OpenSupplierForm(-1, 1), -1);
}

void TestMasterForms::partyChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("regType");
    QTest::addColumn<QString>("gst");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("saved");

    // The name is checked before the state.
    QTest::newRow("no name, no state: the name comes first") << "  " << -1 << 2 << QString()
        << QStringList{"Missing/Invalid  Account Name"} << "txtAccName" << false;
    QTest::newRow("no state") << "Ram Traders" << -1 << 1 << QString() << QStringList{"Select State"} << "cboState" << false;
    // Registration types 2 and 3 need a GSTIN. Type 1 and no choice do not.
    QTest::newRow("regular without GSTIN") << "Ram Traders" << 9 << 2 << QString()
        << QStringList{"GSTNo Not Found. Enter GSTNo"} << "txtGST" << false;
    QTest::newRow("SEZ unit without GSTIN") << "Ram Traders" << 9 << 3 << QString()
        << QStringList{"GSTNo Not Found. Enter GSTNo"} << "txtGST" << false;
    QTest::newRow("unregistered without GSTIN") << "Ram Traders" << 9 << 1 << QString() << QStringList() << QString() << true;
    // With no registration type chosen, 0 is stored, as the qMax below expects.
    QTest::newRow("no registration type chosen") << "Ram Traders" << 9 << -1 << QString() << QStringList() << QString() << true;
    // The name "cash" clashes with a seeded account, and the failure is reported when the row is
    // written.
    QTest::newRow("existing name") << "cash" << 9 << 1 << QString()
        << QStringList{"Cant Save Data. Possible Reason Invalid /Duplicate Account Name"} << QString() << false;
}

void TestMasterForms::partyChecks()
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
    // A new party in supplier group 26.
    frm.Connect_Accounts(-1, 26, 1);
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
    if (!focus.isEmpty()) { QCOMPARE(QApplication::focusWidget(), frm.findChild<QWidget *>(focus)); }
    // The new row is id 6 after the five seeded accounts. -1 means no save took place.
    QCOMPARE(frm.ThisFormReturnID, saved ? 6 : -1);
    QCOMPARE(text(QStringLiteral("Select Count(*) From Accounts")), saved ? QStringLiteral("6") : QStringLiteral("5"));
    if (saved) {
        // The stored row carries the opening group 26, a zero balance and status 1 when no status
        // was chosen. The registration type -1 becomes 0.
        QCOMPARE(text(QStringLiteral("Select RegTypeID || ',' || AccountGroupID || ',' || OpeningBalance || ',' || AccountStatusID From Accounts Where AccountID=6")),
                 QStringLiteral("%1,26,0.0,1").arg(qMax(regType, 0)));
    }
}

void TestMasterForms::partyEditKeepsHiddenColumns()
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
    // Mode 2 with group 27 loads the customer, even though its own group is the sub-group 33.
    frm.Connect_Accounts(20, 27, 2);
    QCOMPARE(frm.txtAccName->text(), QStringLiteral("Mehta's Stores"));
    frm.txtCity->setText(QStringLiteral("Mathura"));
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList());
    // Every column the form does not show, such as group, creator, stamp, disabled flag, password,
    // the two ids and balance, is written back as loaded, apostrophes included.
    QCOMPARE(text(QStringLiteral("Select City || '|' || AccountName || '|' || AccountGroupID || '|' || BaseGroupID || '|' || CreatedByID || '|' || CreatedOn || '|' || IsDisabled || '|' || Password || '|' || FCMID || '|' || PLGID || '|' || OpeningBalance || '|' || AccountStatusID From Accounts Where AccountID=20")),
             QStringLiteral("Mathura|Mehta's Stores|33|27|2|2020-05-06 07:08:09|-1|p'w|fcm'id|7|125.5|2"));

    // A missing row: no Save in edit mode, and nothing would be stored.
    boxes.clear();
    frmAddEdit_Party missing;
    missing.Connect_Accounts(99, 27, 2);
    // A missing row shows "Unable To Extract Data" and hides Save, not just disables it.
    QCOMPARE(boxes.prompts(), QStringList{"Unable To Extract Data"});
    QVERIFY(missing.cmdSave->isHidden());
}

void TestMasterForms::partyHeadersAndVisibility_data()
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

void TestMasterForms::partyHeadersAndVisibility()
{
    QFETCH(int, group);
    QFETCH(int, mode);
    QFETCH(QString, header);
    QFETCH(bool, transporter);
    QFETCH(bool, save);
    // A party in the row's group, so the edit and view rows have something to load.
    QVERIFY(run({QStringLiteral("Insert Into Accounts (AccountID, AccountGroupID, BaseGroupID, AccountName, CreatedByID, StateID) Values (40, %1, %1, 'Party', 1, 9)").arg(group)}));
    ScriptedBoxes boxes;
    frmAddEdit_Party frm;
    frm.Connect_Accounts(mode == 1 ? -1 : 40, group, mode);
    QCOMPARE(boxes.prompts(), QStringList());
    QCOMPARE(frm.lbHdr->text(), header);
    // The transporter list, its label, the clear button and the e-commerce tick show only for
    // customers and suppliers.
    QCOMPARE(frm.cboTransp->isVisibleTo(&frm), transporter);
    QCOMPARE(frm.lbTransp->isVisibleTo(&frm), transporter);
    QCOMPARE(frm.cmdX->isVisibleTo(&frm), transporter);
    QCOMPARE(frm.chkIsEComm->isVisibleTo(&frm), transporter);
    // Save is hidden, not disabled, in view mode, so visibility is what is compared.
    QCOMPARE(!frm.cmdSave->isHidden(), save);
    // The return id stays -1 until a save.
    QCOMPARE(frm.ThisFormReturnID, -1);
}

void TestMasterForms::partyTransporterAndGstBox()
{
    ScriptedBoxes boxes;
    // Account 10 is an active transporter and 11 a disabled one. Customer 12 uses 10 and has a
    // GSTIN; customer 13 uses the disabled 11.
    QVERIFY(run({
        QStringLiteral("Insert Into Accounts (AccountID, AccountGroupID, BaseGroupID, AccountName, CreatedByID) Values (10, 29, 29, 'Fast Freight', 1)"),
        QStringLiteral("Insert Into Accounts (AccountID, AccountGroupID, BaseGroupID, AccountName, CreatedByID, IsDisabled) Values (11, 29, 29, 'Old Freight', 1, -1)"),
        QStringLiteral("Insert Into Accounts (AccountID, AccountGroupID, BaseGroupID, AccountName, CreatedByID, StateID, RegTypeID, GSTNo, TransporterID) Values (12, 27, 27, 'Gupta', 1, 9, 2, '09AAAAA0000A1Z5', 10)"),
        QStringLiteral("Insert Into Accounts (AccountID, AccountGroupID, BaseGroupID, AccountName, CreatedByID, StateID, TransporterID) Values (13, 27, 27, 'Verma', 1, 9, 11)"),
    }));
    {
        frmAddEdit_Party frm;
        frm.Connect_Accounts(12, 27, 2);
        QCOMPARE(selected(frm.cboTransp), 10);
        // "x" clears the transporter.
        frm.cmdX->click();
        QCOMPARE(selected(frm.cboTransp), -1);
        // Moving to an unregistered type hides the GSTIN box when the list loses the focus,
        // and its text is still stored.
        select(frm.cboRegType, 1);
        // The window is not shown, so the focus-out event is sent by hand to trigger the list's
        // leave handling.
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(frm.cboRegType, &out);
        QVERIFY(!frm.txtGST->isVisibleTo(&frm));
        QVERIFY(!frm.lbGST->isVisibleTo(&frm));
        // Type 3 shows the GSTIN box again.
        select(frm.cboRegType, 3);
        QCoreApplication::sendEvent(frm.cboRegType, &out);
        QVERIFY(frm.txtGST->isVisibleTo(&frm));
        select(frm.cboRegType, 5);
        QCoreApplication::sendEvent(frm.cboRegType, &out);
        frm.cmdSave->click();
        QCOMPARE(boxes.prompts(), QStringList());
    }
    // The cleared transporter is stored as 0, and the GSTIN is kept while its box was hidden.
    QCOMPARE(text(QStringLiteral("Select TransporterID || ',' || RegTypeID || ',' || GSTNo From Accounts Where AccountID=12")),
             QStringLiteral("0,5,09AAAAA0000A1Z5"));
    // A disabled transporter is not offered: the customer loads without one and saves 0.
    {
        frmAddEdit_Party frm;
        frm.Connect_Accounts(13, 27, 2);
        QCOMPARE(selected(frm.cboTransp), -1);
        // Only the active transporter is offered, so the list holds one entry and the customer
        // loads with none chosen.
        QCOMPARE(frm.cboTransp->count(), 1);
        frm.cmdSave->click();
    }
    QCOMPARE(text(QStringLiteral("Select TransporterID From Accounts Where AccountID=13")), QStringLiteral("0"));
    // A transporter in use cannot be deleted.
    QVERIFY(run({QStringLiteral("Update Accounts Set TransporterID=10 Where AccountID=13")}));
    QVERIFY(!run({QStringLiteral("Delete From Accounts Where AccountID=10")}));
}

// ---- ledger accounts --------------------------------------------------------------------

void TestMasterForms::accountSaveAndReload()
{
    ScriptedBoxes boxes;
    frmAddEdit_Accounts frm;
    // Add mode for a plain ledger account.
    frm.Connect_AddEditAccount(-1, 1);
    QCOMPARE(frm.windowTitle(), QStringLiteral("Add Edit Accounts"));
    QCOMPARE(frm.LBHdr->text(), QStringLiteral("Add New Accounts"));
    // The add window has no row id yet.
    QCOMPARE(frm.ThisDataID(), 0);
    // A new ledger starts in group 5 with status 1.
    QCOMPARE(selected(frm.cboAccGroup), 5);
    QCOMPARE(selected(frm.cboAccStatus), 1);
    const QString name = QStringLiteral("Office Rent 'Main' & 5% Ümlaut");
    frm.txtAccName->setText(name);
    frm.txtOBal->setText(QStringLiteral("1500.50"));
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList());
    QCOMPARE(frm.result(), int(QDialog::Accepted));
    // The first new account is id 6.
    QCOMPARE(frm.ThisFormReturnID, 6);
    const QString where = QStringLiteral(" From Accounts Where AccountID=6");
    QCOMPARE(text(QStringLiteral("Select AccountName") + where), name);
    // The state comes from the company (27, set in init). The address and GSTIN columns are stored
    // empty.
    QCOMPARE(text(QStringLiteral("Select AccountGroupID || ',' || BaseGroupID || ',' || StateID || ',' || AccountStatusID || ',' || IsSystem || ',' || CompanyID || ',' || AddressLine1 || ',' || GSTNo") + where),
             QStringLiteral("5,5,27,1,0,1,,"));
    QCOMPARE(cSQL->GetValue_Currency(QStringLiteral("Select OpeningBalance") + where), Currency::fromText("1500.5"));

    frmAddEdit_Accounts again;
    again.Connect_AddEditAccount(6, 2);
    QCOMPARE(again.LBHdr->text(), QStringLiteral("Edit Accounts"));
    QCOMPARE(again.txtAccName->text(), name);
    QCOMPARE(again.txtOBal->text(), QStringLiteral("1500.5"));
    // Moved into a sub-group of the debtors, credit side.
    QVERIFY(run({QStringLiteral("Insert Into AccountGroups (AccountGroupID, AccountGroup, BaseGroupID, IsSystem, LevelID, ParentGroupID) Values (33, 'Retail Debtors', 27, 0, 3, 27)")}));
    // Refills the group list so it holds the new group 33, and chooses it.
    ThisApp::FillAccountGroupCombo(again.cboAccGroup, QStringLiteral(" Where AccountGroupID > -1"), false, 33);
    select(again.cboAccStatus, 2);
    // An empty balance box stores 0.
    again.txtOBal->setText(QString());
    again.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList());
    // The base group is taken from group 33's base, 27.
    QCOMPARE(text(QStringLiteral("Select AccountGroupID || ',' || BaseGroupID || ',' || AccountStatusID || ',' || OpeningBalance") + where),
             QStringLiteral("33,27,2,0.0"));
}

void TestMasterForms::accountChecks()
{
    ScriptedBoxes boxes;
    frmAddEdit_Accounts frm;
    frm.Connect_AddEditAccount(-1, 1);
    frm.show();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    frm.txtAccName->setText(QStringLiteral("   "));
    frm.cmdSave->click();
    // The message has two blanks before "Account". The focus returns to the name box, and the
    // window stays open with Save enabled.
    QCOMPARE(boxes.prompts(), QStringList{"Missing/Invalid  Account Name"});
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(frm.txtAccName));
    QVERIFY(frm.cmdSave->isEnabled());
    QVERIFY(frm.isVisible());
    boxes.clear();
    // "sales" clashes with the seeded account "Sales", and the refusal comes when the row is
    // written.
    frm.txtAccName->setText(QStringLiteral("sales"));
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList{"Cant Save Data. Possible Reason Invalid /Duplicate Account Name"});
    QVERIFY(frm.cmdSave->isEnabled());
    QCOMPARE(frm.ThisFormReturnID, -1);

    // An edit whose row is gone.
    boxes.clear();
    frmAddEdit_Accounts gone;
    gone.Connect_AddEditAccount(99, 2);
    // Opening a missing id shows nothing. The problem appears only on save.
    QCOMPARE(boxes.prompts(), QStringList());
    gone.txtAccName->setText(QStringLiteral("Ghost"));
    gone.cmdSave->click();
    // The save of a missing row is refused with "Unable To Fetch Info", and no row is added.
    QCOMPARE(boxes.prompts(), QStringList{"Unable To Fetch Info"});
    QCOMPARE(text(QStringLiteral("Select Count(*) From Accounts")), QStringLiteral("5"));
}

void TestMasterForms::accountEditKeepsPartyColumns()
{
    ScriptedBoxes boxes;
    // A customer row whose address, registration and transporter columns the ledger window never
    // shows.
    QVERIFY(run({QStringLiteral("Insert Into Accounts (AccountID, AccountGroupID, BaseGroupID, AccountName, CreatedByID, StateID, RegTypeID, GSTNo, AddressLine1, City, TransporterID, IsECom) "
                                "Values (20, 27, 27, 'Kapoor''s', 1, 9, 2, '09AAAAA0000A1Z5', 'D''Souza Lane', 'Agra', 0, -1)")}));
    frmAddEdit_Accounts frm;
    frm.Connect_AddEditAccount(20, 2);
    frm.txtOBal->setText(QStringLiteral("10"));
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList());
    // Those columns survive the ledger edit, apostrophes included, and only the balance changes.
    QCOMPARE(text(QStringLiteral("Select AccountName || '|' || AddressLine1 || '|' || City || '|' || GSTNo || '|' || RegTypeID || '|' || StateID || '|' || IsECom || '|' || OpeningBalance From Accounts Where AccountID=20")),
             QStringLiteral("Kapoor's|D'Souza Lane|Agra|09AAAAA0000A1Z5|2|9|-1|10.0"));
}

void TestMasterForms::accountBuiltIn()
{
    ScriptedBoxes boxes;
    frmAddEdit_Accounts frm;
    // Account 2 is built in: its name and group are locked, while its balance stays editable.
    frm.Connect_AddEditAccount(2, 2);
    QVERIFY(frm.txtAccName->isReadOnly());
    QVERIFY(!frm.cboAccGroup->isEnabled());
    QVERIFY(!frm.txtOBal->isReadOnly());
    frm.txtAccName->setText(QStringLiteral("Renamed Sales"));
    frm.txtOBal->setText(QStringLiteral("75.25"));
    select(frm.cboAccStatus, 2);
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList());
    // The typed name is not stored. The group and system flag stay, and the balance and status are
    // saved.
    QCOMPARE(text(QStringLiteral("Select AccountName || ',' || AccountGroupID || ',' || BaseGroupID || ',' || OpeningBalance || ',' || AccountStatusID || ',' || IsSystem From Accounts Where AccountID=2")),
             QStringLiteral("Sales,10,10,75.25,2,-1"));
}

void TestMasterForms::accountModesAndOpener()
{
    ScriptedBoxes boxes;
    // A non-administrator's view hides the disable tick.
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
    // The opener returns the new id 6, and the tick is stored as -1.
    QCOMPARE(ThisApp::OpenAccountForm(-1, 1), 6);
    QCOMPARE(text(QStringLiteral("Select IsDisabled From Accounts Where AccountID=6")), QStringLiteral("-1"));
    ThisApp::PushModalDriver([](QDialog *d) { qobject_cast<frmAddEdit_Accounts *>(d)->cmdClose->click(); });
    // A close without a save returns -1.
    QCOMPARE(ThisApp::OpenAccountForm(6, 2), -1);
    QCOMPARE(boxes.prompts(), QStringList());
    QVERIFY(!formStillLoaded<frmAddEdit_Accounts>());
}

// ---- account groups ---------------------------------------------------------------------

void TestMasterForms::groupAddSeveral()
{
    ScriptedBoxes boxes;
    frmAddEdit_AccountGroups frm;
    frm.Connect_AccGrp(-1, 1);
    QCOMPARE(frm.windowTitle(), QStringLiteral("Account Groups"));
    QCOMPARE(frm.LBHdr->text(), QStringLiteral("Add New Account Group"));
    QVERIFY(frm.cmdSave->isEnabled());
    // The parent list starts on a real group in add mode. It is remembered to check the reset
    // after the save.
    const int first = selected(frm.cboAccGroup);
    QVERIFY(first > 0);
    frm.txtName->setText(QStringLiteral("Retail Debtors' 5% Ñ"));
    select(frm.cboAccGroup, 27);
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList());
    // The window stays for the next group: name empty, the parent list on its first group.
    QVERIFY(frm.result() != QDialog::Accepted);
    QCOMPARE(frm.txtName->text(), QString());
    QCOMPARE(selected(frm.cboAccGroup), first);
    // The new group 33 under 27 gets level 3 (27 sits at level 2, so one more) and base 27, and it
    // is not a system group.
    QCOMPARE(text(QStringLiteral("Select AccountGroup || '|' || ParentGroupID || '|' || LevelID || '|' || BaseGroupID || '|' || IsSystem From AccountGroups Where AccountGroupID=33")),
             QStringLiteral("Retail Debtors' 5% Ñ|27|3|27|0"));
    frm.txtName->setText(QStringLiteral("Online Debtors"));
    select(frm.cboAccGroup, 33);
    frm.cmdSave->click();
    // A group under 33 gets level 4 and inherits base 27.
    QCOMPARE(text(QStringLiteral("Select ParentGroupID || '|' || LevelID || '|' || BaseGroupID From AccountGroups Where AccountGroupID=34")),
             QStringLiteral("33|4|27"));
}

void TestMasterForms::groupChecks_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("parent");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("focus");

    // The name is checked before the parent.
    QTest::newRow("no name, no parent: the name comes first") << 1 << " " << -1
        << QStringList{"Invalid / Missing Account Group Name"} << "txtName";
    QTest::newRow("no parent") << 1 << "Group" << -1 << QStringList{"Invalid Parent Group"} << "cboAccGroup";
    // The message ends with a blank. No focus is checked for this row.
    QTest::newRow("its own parent") << 2 << "Retail" << 33 << QStringList{"Can Not Save To Same Group "} << QString();
    // A parent one or two levels below the edited group is refused, so no loop can form.
    QTest::newRow("below its own sub-group") << 2 << "Retail" << 34 << QStringList{"Can Not Save Under Its Own Sub Group"} << "cboAccGroup";
    QTest::newRow("below a sub-group two levels down") << 2 << "Retail" << 35 << QStringList{"Can Not Save Under Its Own Sub Group"} << "cboAccGroup";
    // A name already present among the seeded groups is refused on save.
    QTest::newRow("existing name") << 1 << "cash-in-hand" << 7 << QStringList{"Duplicate Data.Cant Save"} << QString();
}

void TestMasterForms::groupChecks()
{
    QFETCH(int, mode);
    QFETCH(QString, name);
    QFETCH(int, parent);
    QFETCH(QStringList, messages);
    QFETCH(QString, focus);
    // Builds the chain 27, 33, 34, 35, each one level deeper. The columns are id, name, base,
    // system flag, level and parent.
    QVERIFY(run({
        QStringLiteral("Insert Into AccountGroups Values (33, 'Retail', 27, 0, 3, 27)"),
        QStringLiteral("Insert Into AccountGroups Values (34, 'Retail North', 27, 0, 4, 33)"),
        QStringLiteral("Insert Into AccountGroups Values (35, 'Retail North City', 27, 0, 5, 34)"),
    }));
    // A snapshot of every group's id, name, parent and level, to prove no refused save changed any
    // row.
    const QString before = text(QStringLiteral("Select group_concat(AccountGroupID || ':' || AccountGroup || ':' || ParentGroupID || ':' || LevelID, ';') From AccountGroups"));
    ScriptedBoxes boxes;
    frmAddEdit_AccountGroups frm;
    // The edit rows open group 33, the top of the chain.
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
    if (!focus.isEmpty()) { QCOMPARE(QApplication::focusWidget(), frm.findChild<QWidget *>(focus)); }
    QCOMPARE(text(QStringLiteral("Select group_concat(AccountGroupID || ':' || AccountGroup || ':' || ParentGroupID || ':' || LevelID, ';') From AccountGroups")),
             before);
    // A refused save leaves the window open.
    QVERIFY(frm.isVisible());
}

void TestMasterForms::groupMoveAndAncestor()
{
    ScriptedBoxes boxes;
    QVERIFY(run({
        QStringLiteral("Insert Into AccountGroups Values (33, 'Retail', 27, 0, 3, 27)"),
        QStringLiteral("Insert Into AccountGroups Values (34, 'Retail North', 27, 0, 4, 33)"),
        QStringLiteral("Insert Into Accounts (AccountID, AccountGroupID, BaseGroupID, AccountName, CreatedByID) Values (20, 34, 27, 'North Shop', 1)"),
    }));
    // True when the first id is the second group or lies below it: 34 under 33 and 33 itself are
    // true, while the parent 27 and the child-to-parent case are false.
    QVERIFY(frmAddEdit_AccountGroups::IsSelfOrDescendant(34, 33));
    QVERIFY(frmAddEdit_AccountGroups::IsSelfOrDescendant(33, 33));
    QVERIFY(!frmAddEdit_AccountGroups::IsSelfOrDescendant(27, 33));
    QVERIFY(!frmAddEdit_AccountGroups::IsSelfOrDescendant(33, 34));

    // Moving a group under the creditors takes the new level and base group; its sub-groups
    // and accounts keep theirs.
    frmAddEdit_AccountGroups frm;
    frm.Connect_AccGrp(33, 2);
    QCOMPARE(frm.LBHdr->text(), QStringLiteral("Edit Account Group"));
    // The edit window loads the current parent, 27.
    QCOMPARE(selected(frm.cboAccGroup), 27);
    QVERIFY(!frm.txtName->isReadOnly());
    // A sibling under another branch is a valid parent.
    select(frm.cboAccGroup, 26);
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList());
    QCOMPARE(frm.result(), int(QDialog::Accepted));
    // Moved under 26, the group takes level 3 and base 26 and keeps its name.
    QCOMPARE(text(QStringLiteral("Select ParentGroupID || '|' || LevelID || '|' || BaseGroupID || '|' || AccountGroup From AccountGroups Where AccountGroupID=33")),
             QStringLiteral("26|3|26|Retail"));
    // Its sub-group keeps its old level and base, and so does the account below it.
    QCOMPARE(text(QStringLiteral("Select ParentGroupID || '|' || LevelID || '|' || BaseGroupID From AccountGroups Where AccountGroupID=34")),
             QStringLiteral("33|4|27"));
    QCOMPARE(text(QStringLiteral("Select BaseGroupID From Accounts Where AccountID=20")), QStringLiteral("27"));

    // A group still in use is not deleted.
    QVERIFY(!run({QStringLiteral("Delete From AccountGroups Where AccountGroupID=34")}));
    QVERIFY(!run({QStringLiteral("Delete From AccountGroups Where AccountGroupID=33")}));
}

void TestMasterForms::groupBuiltIn()
{
    ScriptedBoxes boxes;
    frmAddEdit_AccountGroups frm;
    // Group 27 is built in: its name and parent are locked.
    frm.Connect_AccGrp(27, 2);
    QVERIFY(frm.txtName->isReadOnly());
    QVERIFY(!frm.cboAccGroup->isEnabled());
    QCOMPARE(frm.txtName->text(), QStringLiteral("Sundry Debtors"));
    frm.txtName->setText(QStringLiteral("Debtors"));
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList());
    // A built-in group stays its own base group: the customers' lists depend on it.
    QCOMPARE(text(QStringLiteral("Select AccountGroup || '|' || ParentGroupID || '|' || LevelID || '|' || BaseGroupID || '|' || IsSystem From AccountGroups Where AccountGroupID=27")),
             QStringLiteral("Sundry Debtors|7|2|27|-1"));
    // The helper reads the same base group the row keeps.
    QCOMPARE(ThisApp::GetGroupBaseGroupID(27), 27);
}

void TestMasterForms::groupModesAndOpener()
{
    ScriptedBoxes boxes;
    {
        frmAddEdit_AccountGroups view;
        // Group 9 in view mode shows its name and its parent, 3, with Save disabled.
        view.Connect_AccGrp(9, 3);
        QCOMPARE(view.LBHdr->text(), QStringLiteral("View Account Group"));
        QVERIFY(!view.cmdSave->isEnabled());
        QCOMPARE(view.txtName->text(), QStringLiteral("Duties & Taxes"));
        QCOMPARE(selected(view.cboAccGroup), 3);
    }
    // Two saves from one add window, then Close. Each save leaves the window open and empties it
    // for the next group.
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
    // Both new groups sit at level 3 under group 9 with base 9. Ids above 32 are the rows added
    // after the seeded ones.
    QCOMPARE(text(QStringLiteral("Select group_concat(AccountGroup || ':' || LevelID || ':' || BaseGroupID, ';') From AccountGroups Where AccountGroupID > 32")),
             QStringLiteral("TDS Payable:3:9;TCS Payable:3:9"));
    QVERIFY(!formStillLoaded<frmAddEdit_AccountGroups>());
}

// Creates the application object and runs every private slot as a test case.
QTEST_MAIN(TestMasterForms)
#include "tst_masterforms.moc"
