// The company window against a real database: save and reload, its checks, the port, its
// modes and opener, the letter-head pictures it keeps, the entry habits of its boxes, and the
// picture saver that writes those pictures.
#include "core/QeServer.h"
#include "masters/basQe_Pictures.h"
#include "masters/clsQeJPEG.h"
#include "masters/frmAddEdit_Company.h"
#include "masters/frmAddEdit_Party.h"

#include "MasterFormsFixture.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace masterstest;

namespace {

// A picture with colour in both directions, so that a wrong size or a shifted picture shows.
QImage pattern(int w, int h)
{
    // Red rises from 0 at the left edge to 255 at the right, green rises from top to bottom, and
    // blue stays 90. For w = 740, x = 370 gives 370*255/739 = 127. qMax keeps a one-pixel side
    // from dividing by zero.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 255) / qMax(1, w - 1), (y * 255) / qMax(1, h - 1), 90));
    return img;
}

// Mean absolute difference per channel between two pictures of one size.
double meanDifference(const QImage &a, const QImage &b)
{
    // Both pictures are converted so that pixel() returns comparable RGB values whatever format
    // the decoder produced. The loop reads b at a's coordinates, so the sizes must match.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c) {
            const QRgb p = x.pixel(c, r), q = y.pixel(c, r);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    // The sum over three channels per pixel is divided by the channel count. A result of 4.0 means
    // the channels differ by 4 out of 255 on average.
    return sum / (3.0 * x.width() * x.height());
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // True only when the whole array was written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The first segment with the marker: its payload after the two length bytes.
QByteArray segment(const QByteArray &jpeg, quint8 marker)
{
    // Scanning starts at 2, past the start-of-image marker FF D8. Each segment is FF, a marker
    // byte, then a big-endian length that counts its own two bytes but not the marker.
    int i = 2;
    while (i + 4 <= jpeg.size() && quint8(jpeg[i]) == 0xFF) {
        const quint8 m = quint8(jpeg[i + 1]);
        const int len = (quint8(jpeg[i + 2]) << 8) | quint8(jpeg[i + 3]);
        // For a DQT holding one 8-bit table the length is 67, so the payload is 65 bytes: one
        // precision/id byte and 64 values.
        if (m == marker) { return jpeg.mid(i + 4, len - 2); }
        // After the start-of-scan marker comes entropy-coded data with no segment layout, so the
        // search ends there; a byte other than FF also ends it.
        if (m == 0xDA) { break; }
        // The step skips the two marker bytes plus the length, which already covers the two length
        // bytes.
        i += 2 + len;
    }
    return QByteArray();
}

// The luminance table of the file's DQT, zigzag order.
QList<int> luminanceTable(const QByteArray &jpeg)
{
    const QByteArray dqt = segment(jpeg, 0xDB);
    QList<int> out;
    if (dqt.isEmpty()) { return out; }
    // The high nibble of the first byte is the precision: 0 means 8-bit values, anything else
    // means 16-bit big-endian pairs, which need 129 bytes instead of 65. Only the first table of
    // the first DQT is read.
    const bool wide = (quint8(dqt[0]) >> 4) != 0;
    if (dqt.size() < (wide ? 129 : 65)) { return out; }
    for (int i = 0; i < 64; ++i) {
        out << (wide ? (quint8(dqt[1 + 2 * i]) << 8 | quint8(dqt[2 + 2 * i])) : int(quint8(dqt[1 + i])));
    }
    return out;
}

QList<int> encoderTable(int quality)
{
    clsQeJPEG e;
    e.setQuality(quality);
    QList<int> out;
    // Table 0 of the encoder at that quality, for comparison with the table that a written file
    // carries.
    for (uint16_t v : e.QuantTable(0)) { out << int(v); }
    return out;
}

// Sampling factors of the frame: one byte (H << 4 | V) per component.
QList<int> sampling(const QByteArray &jpeg)
{
    const QByteArray sof = segment(jpeg, 0xC0);
    QList<int> out;
    if (sof.size() < 6) { return out; }
    // In the SOF0 payload, byte 0 is the precision, bytes 1 to 4 the height and width, and byte 5
    // the component count. Each component then has three bytes (id, sampling, table), so its
    // sampling byte is at 6 + 3c + 1.
    const int n = quint8(sof[5]);
    // The bound stops at a truncated frame instead of reading past its end.
    for (int c = 0; c < n && 6 + 3 * c + 2 < sof.size(); ++c) { out << quint8(sof[6 + 3 * c + 1]); }
    return out;
}

void chooseFile(const QString &path)
{
    // The driver stands in for the file dialog QeCDlg opens: it selects the path, and returning
    // true accepts the dialog. init and cleanup reset the driver.
    QeCDlg::SetFileDialogDriver([path](QFileDialog &d) {
        d.selectFile(path);
        return true;
    });
}

} // namespace

class TestCompanyForm : public MasterFormsFixture {
    Q_OBJECT
private slots:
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

private:
    // One temporary folder lasts for the whole run. Each test gives its files their own names, so
    // the tests do not overwrite one another's files.
    QTemporaryDir m_tmp;
};

// ---- company ----------------------------------------------------------------------------

void TestCompanyForm::companySaveAndReload()
{
    ScriptedBoxes boxes;
    const QString name = QStringLiteral("Shree Gaṇesh & Sons' 100% Trädérs");
    const QString address = QStringLiteral("12, O'Brien Road, Köln & Co");
    {
        frmAddEdit_Company frm;
        // Company 1 in edit mode, which the reset database names "My Company" with short code
        // "MC".
        frm.Connect_Company(1, 2);
        QCOMPARE(frm.windowTitle(), QStringLiteral("Company"));
        QCOMPARE(frm.txtCompanyName->text(), QStringLiteral("My Company"));
        QVERIFY(!frm.txtShortCode->isVisibleTo(&frm));
        QCOMPARE(frm.txtEmailPW->echoMode(), QLineEdit::Password);
        // The blanks around the name are trimmed on save, so the stored name equals name.
        frm.txtCompanyName->setText(QStringLiteral("  ") + name + QStringLiteral(" "));
        frm.txtAddressLine1->setText(address);
        frm.txtAddressLine2->setText(QStringLiteral("Near 50% Circle"));
        frm.txtCity->setText(QStringLiteral("Pune"));
        frm.txtPin->setText(QStringLiteral("411001"));
        select(frm.cboState, 27);
        frm.txtPhone1->setText(QStringLiteral("0201234567"));
        frm.txtGST->setText(QStringLiteral("27ABCDE1234F1Z5"));
        frm.txtEmail->setText(QStringLiteral("accounts@example.in"));
        // Quotes, percent signs and ampersands in several fields check that the save and the
        // reload keep such characters as typed.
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

    frmAddEdit_Company again;
    again.Connect_Company(1, 3);
    QCOMPARE(again.txtCompanyName->text(), name);
    QCOMPARE(again.txtAddressLine1->text(), address);
    QCOMPARE(again.txtEmailPW->text(), QStringLiteral("pa'ss%&w"));
    QCOMPARE(selected(again.cboState), 27);
    QCOMPARE(again.txtAPIKey->text(), QStringLiteral("portal-key"));
    QCOMPARE(again.txtAccessCode->text(), QStringLiteral("access-code"));
}

void TestCompanyForm::companyChecks_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("saved");

    QTest::newRow("no state and no name: the state comes first") << -1 << QString() << QStringList{"Select State"} << false;
    QTest::newRow("no state") << -1 << QStringLiteral("Firm") << QStringList{"Select State"} << false;
    QTest::newRow("name of blanks") << 9 << QStringLiteral("   ") << QStringList{"Invalid Company Name"} << false;
    QTest::newRow("state and name") << 9 << QStringLiteral("Firm") << QStringList() << true;
}

void TestCompanyForm::companyChecks()
{
    QFETCH(int, state);
    QFETCH(QString, name);
    QFETCH(QStringList, messages);
    QFETCH(bool, saved);
    ScriptedBoxes boxes;
    frmAddEdit_Company frm;
    frm.Connect_Company(1, 2);
    // The state list is cleared first so that each row either sets the state or leaves it out.
    frm.cboState->setCurrentIndex(-1);
    if (state >= 0) { select(frm.cboState, state); }
    frm.txtCompanyName->setText(name);
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), messages);
    // A refused save leaves the result at Rejected, the value QDialog starts with, and the window
    // stays open.
    QCOMPARE(frm.result(), int(saved ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(text(QStringLiteral("Select CompanyName From Companies Where CompanyID=1")),
             saved ? name : QStringLiteral("My Company"));
}

void TestCompanyForm::companyPort_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("stored");   // -1: refused
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("only a point") << QStringLiteral(".") << 0;
    // A half rounds to the nearest even number: 25.5 gives 26 and 24.5 gives 24. An empty box or a
    // lone point stores 0.
    QTest::newRow("half rounds up to even") << QStringLiteral("25.5") << 26;
    QTest::newRow("half rounds down to even") << QStringLiteral("24.5") << 24;
    QTest::newRow("plain") << QStringLiteral("587") << 587;
    // Eleven digits are refused with "Invalid Port", and none of the record is saved.
    QTest::newRow("too large for a number") << QStringLiteral("99999999999") << -1;
}

void TestCompanyForm::companyPort()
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
    if (stored < 0) {
        QCOMPARE(boxes.prompts(), QStringList{"Invalid Port"});
        QCOMPARE(text(QStringLiteral("Select CompanyName From Companies Where CompanyID=1")), QStringLiteral("My Company"));
        return;
    }
    QCOMPARE(boxes.prompts(), QStringList());
    QCOMPARE(text(QStringLiteral("Select SMTPPort From Companies Where CompanyID=1")), QString::number(stored));
}

void TestCompanyForm::companyModesAndOpener()
{
    ScriptedBoxes boxes;
    {
        frmAddEdit_Company view;
        view.Connect_Company(1, 3);
        // In view mode the save button is off, so click() on it does nothing and the typed name
        // never reaches the database. The picture buttons stay on.
        QVERIFY(!view.cmdSave->isEnabled());
        QVERIFY(view.cmdGetImage[0]->isEnabled());
        view.txtCompanyName->setText(QStringLiteral("Typed In View"));
        view.cmdSave->click();
        QCOMPARE(text(QStringLiteral("Select CompanyName From Companies Where CompanyID=1")), QStringLiteral("My Company"));
        frmAddEdit_Company edit;
        edit.Connect_Company(1, 2);
        QVERIFY(edit.cmdSave->isEnabled());
    }

    // An edit opening reloads the company record even when nothing was saved.
    QVERIFY(run({QStringLiteral("Update Companies Set CompanyName='Changed Elsewhere' Where CompanyID=1")}));
    // cCompany still holds the record that init loaded, so the change made directly in the
    // database is not seen yet.
    QCOMPARE(cCompany->CompanyName(), QStringLiteral("My Company"));
    ThisApp::PushModalDriver([](QDialog *d) {
        QVERIFY(qobject_cast<frmAddEdit_Company *>(d));
        d->reject();
    });
    ThisApp::OpenCompanyForm(1, 2);
    // The edit opening reloaded cCompany even though the driver rejected the window.
    QCOMPARE(cCompany->CompanyName(), QStringLiteral("Changed Elsewhere"));
    QVERIFY(!formStillLoaded<frmAddEdit_Company>());

    // A view opening does not.
    QVERIFY(run({QStringLiteral("Update Companies Set CompanyName='Second Change' Where CompanyID=1")}));
    ThisApp::PushModalDriver([](QDialog *d) { d->reject(); });
    ThisApp::OpenCompanyForm(1, 3);
    // The view opening did not reload: cCompany still holds the first change.
    QCOMPARE(cCompany->CompanyName(), QStringLiteral("Changed Elsewhere"));

    // A save through the opener reaches the company record at once.
    ThisApp::PushModalDriver([](QDialog *d) {
        auto *f = qobject_cast<frmAddEdit_Company *>(d);
        QVERIFY(f);
        f->txtCompanyName->setText(QStringLiteral("Saved Through Opener"));
        f->cmdSave->click();
    });
    ThisApp::OpenCompanyForm(1, 2);
    QCOMPARE(cCompany->CompanyName(), QStringLiteral("Saved Through Opener"));
    QCOMPARE(boxes.prompts(), QStringList());
}

void TestCompanyForm::companyPictures()
{
    ScriptedBoxes boxes;
    // The middle argument is the company id. The last one picks the header (0) or the footer (1),
    // the same index as picImage and cmdGetImage.
    const QString headerFile = QeServer::GetPictureFileName(202, 1, 0);
    const QString footerFile = QeServer::GetPictureFileName(202, 1, 1);
    const QString chosen = m_tmp.filePath(QStringLiteral("header.BMP"));
    const QImage header = pattern(740, 120);
    QVERIFY(header.save(chosen, "BMP"));
    const QByteArray oldHeader = "an older picture";
    // An existing header file lets the checks tell whether a save overwrote it.
    QVERIFY(writeFile(headerFile, oldHeader));

    // Chosen, then closed without saving: the file stays as it was.
    {
        frmAddEdit_Company frm;
        frm.Connect_Company(1, 2);
        chooseFile(chosen);
        frm.cmdGetImage[0]->click();
        // Choosing a picture marks its box with the Tag "c"; the other box stays unmarked.
        QCOMPARE(frm.picImage[0]->Tag(), QStringLiteral("c"));
        QCOMPARE(frm.picImage[1]->Tag(), QString());
        frm.cmdClose->click();
    }
    QCOMPARE(readFile(headerFile), oldHeader);

    // A cancelled dialog leaves the box unmarked.
    {
        frmAddEdit_Company frm;
        frm.Connect_Company(1, 2);
        QeCDlg::SetFileDialogDriver([](QFileDialog &) { return false; });
        frm.cmdGetImage[1]->click();
        QCOMPARE(frm.picImage[1]->Tag(), QString());
    }

    frmAddEdit_Company frm;
    frm.Connect_Company(1, 2);
    select(frm.cboState, 27);
    chooseFile(chosen);
    frm.cmdGetImage[0]->click();

    // The record's save fails: no picture is written, the box keeps its picture and mark.
    QVERIFY(run({QStringLiteral("CREATE TRIGGER NoCompanyEdit BEFORE UPDATE ON Companies BEGIN SELECT RAISE(ABORT, 'refused'); END")}));
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList{"Duplicate Data.Cant Save"});
    QCOMPARE(readFile(headerFile), oldHeader);
    QCOMPARE(frm.picImage[0]->Tag(), QStringLiteral("c"));

    // The next successful save writes it, and only the chosen one.
    QVERIFY(run({QStringLiteral("DROP TRIGGER NoCompanyEdit")}));
    boxes.clear();
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList());
    QCOMPARE(frm.result(), int(QDialog::Accepted));
    const QByteArray written = readFile(headerFile);
    QVERIFY(written.startsWith("\xFF\xD8"));
    // The written file carries the encoder's quality-90 table, so it went through clsQeJPEG at 90.
    QCOMPARE(luminanceTable(written), encoderTable(90));
    QImage back;
    QVERIFY(back.loadFromData(written, "JPEG"));
    QCOMPARE(back.size(), QSize(740, 120));
    // A mean difference under 4 of 255 per channel allows for JPEG loss at quality 90 but not for
    // a wrong or shifted picture.
    QVERIFY2(meanDifference(back, header) < 4.0, "the stored picture is not the chosen one");
    // The footer box was never chosen, so no footer file appears.
    QVERIFY(!QFile::exists(footerFile));

    // The window shows the stored pictures when it opens again.
    frmAddEdit_Company again;
    again.Connect_Company(1, 3);
    QCOMPARE(again.picImage[0]->picture().size(), QSize(740, 120));
    QVERIFY(again.picImage[1]->picture().isNull());
    // A picture loaded from its file carries no mark.
    QCOMPARE(again.picImage[0]->Tag(), QString());
}

void TestCompanyForm::companyPictureOfOtherRow()
{
    ScriptedBoxes boxes;
    QVERIFY(run({QStringLiteral("Insert Into Companies (CompanyID, CompanyName, StateID) Values (2, 'Branch', 9)")}));
    // A header is stored for company 1 only.
    QVERIFY(basQe_Pictures::SaveImageAsJPEG(QeServer::GetPictureFileName(202, 1, 0), pattern(740, 120), true, 90));
    const QString footer = m_tmp.filePath(QStringLiteral("footer.BMP"));
    QVERIFY(pattern(740, 40).save(footer, "BMP"));

    frmAddEdit_Company frm;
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
    QCOMPARE(back.size(), QSize(740, 40));
    // Neither company 1's footer nor company 2's header appears: only the chosen box is written.
    QVERIFY(!QFile::exists(QeServer::GetPictureFileName(202, 1, 1)));
    QVERIFY(!QFile::exists(QeServer::GetPictureFileName(202, 2, 0)));

    // A file that is no picture is refused; the box keeps what it showed.
    const QString broken = m_tmp.filePath(QStringLiteral("broken.JPG"));
    QVERIFY(writeFile(broken, "not a picture"));
    chooseFile(broken);
    frmAddEdit_Company other;
    other.Connect_Company(1, 2);
    boxes.clear();
    other.cmdGetImage[0]->click();
    QCOMPARE(boxes.prompts(), QStringList{"Invalid Picture File"});
    QCOMPARE(other.picImage[0]->picture().size(), QSize(740, 120));
    QCOMPARE(other.picImage[0]->Tag(), QString());
}

// A picture whose file the safe write refuses (a link placed at its name in a picture folder
// others may write in) is not written, the file the link leads to stays as it was, and the
// refusal is seen, naming the link, in every mode: the record itself is saved.
void TestCompanyForm::companyPictureRefusedIsSeen()
{
    const QString headerFile = QeServer::GetPictureFileName(202, 1, 0);
    const QString kept = m_tmp.filePath(QStringLiteral("kept.jpg"));
    QVERIFY(writeFile(kept, "the user's own file"));
    QFile::remove(headerFile);
    // The header's file name now holds a symbolic link to a file the test owns.
    QVERIFY(QFile::link(kept, headerFile));
    const QByteArray pics = QFile::encodeName(PicsFolder);
    // The picture folder is made writable by everyone. The scope guard removes the link and sets
    // 0755 back even when a check fails and the test returns early.
    QVERIFY(::chmod(pics.constData(), 0777) == 0);
    const auto restore = qScopeGuard([&] {
        QFile::remove(headerFile);
        ::chmod(pics.constData(), 0755);
    });
    const QString chosen = m_tmp.filePath(QStringLiteral("refused.BMP"));
    QVERIFY(pattern(740, 120).save(chosen, "BMP"));
    const QString refusal =
        headerFile + QStringLiteral(" is a link in a folder where others may put or move links; such a link is not followed");

    // Each pass saves a different city, so the second pass's update can be told apart from the
    // first. Outside developer mode the message says the company is saved; in developer mode it is
    // the error text that names the procedure.
    for (const bool devMode : {false, true}) {
        IsDevMode = devMode;
        ScriptedBoxes boxes;
        frmAddEdit_Company frm;
        frm.Connect_Company(1, 2);
        select(frm.cboState, 27);
        frm.txtCity->setText(devMode ? QStringLiteral("Pune") : QStringLiteral("Nashik"));
        chooseFile(chosen);
        frm.cmdGetImage[0]->click();
        frm.cmdSave->click();
        QCOMPARE(boxes.prompts(),
                 QStringList{devMode ? QStringLiteral("Error 75 (") + refusal
                                           + QStringLiteral(") in procedure SaveImageAsJPEG_FromPictureBox of Module basQe_Pictures")
                                     : QStringLiteral("The company is saved, but a picture could not be saved.\r\n") + refusal});
        QCOMPARE(frm.result(), int(QDialog::Accepted));
        QCOMPARE(text(QStringLiteral("Select City From Companies Where CompanyID=1")), frm.txtCity->text());
        QCOMPARE(readFile(kept), QByteArray("the user's own file"));
        // The link itself remains and still leads to kept.
        QCOMPARE(QFileInfo(headerFile).symLinkTarget(), kept);
    }
}

void TestCompanyForm::entryHabits()
{
    frmAddEdit_Company frm;
    frm.Connect_Company(1, 2);
    // Key filters: digits and the point in the company's number boxes.
    frm.txtPin->clear();
    // Letters and the minus are dropped while digits and the point stay, so "41a.1-0b" becomes
    // "41.10".
    QTest::keyClicks(frm.txtPin, QStringLiteral("41a.1-0b"));
    QCOMPARE(frm.txtPin->text(), QStringLiteral("41.10"));
    // The portal boxes take anything.
    frm.txtAPIKey->clear();
    QTest::keyClicks(frm.txtAPIKey, QStringLiteral("k-1.x"));
    QCOMPARE(frm.txtAPIKey->text(), QStringLiteral("k-1.x"));

    frmAddEdit_Party party;
    party.Connect_Accounts(-1, 27, 1);
    QTest::keyClicks(party.txtPhone, QStringLiteral("98x7.6-5"));
    // The party's phone box keeps only digits and drops the point as well.
    QCOMPARE(party.txtPhone->text(), QStringLiteral("98765"));
    QTest::keyClicks(party.txtOBal, QStringLiteral("12a.5-"));
    // The balance box keeps the point and drops letters and the minus.
    QCOMPARE(party.txtOBal->text(), QStringLiteral("12.5"));
    QTest::keyClicks(party.txtPAN, QStringLiteral("AB-C 12$x"));
    // The PAN box drops only '-' and '$'. The expected text is the typed text with those two
    // removed; letters, the blank and digits stay.
    QCOMPARE(party.txtPAN->text(), QStringLiteral("AB-C 12$x").remove(QLatin1Char('-')).remove(QLatin1Char('$')));

    // Enter moves on in tab order, skipping the hidden short code; the state list comes last.
    frm.show();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    frm.txtCompanyName->setFocus();
    // QTRY_COMPARE retries for a while, because the focus may arrive only after pending events
    // run.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(frm.txtCompanyName));
    // The box with focus has a grey base of 191,191,191; once Enter moves the focus on, the base
    // turns white again.
    QCOMPARE(frm.txtCompanyName->palette().color(QPalette::Base), QColor(191, 191, 191));
    QTest::keyClick(frm.txtCompanyName, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(frm.txtAddressLine1));
    QCOMPARE(frm.txtCompanyName->palette().color(QPalette::Base), QColor(Qt::white));
    // Enter moved the focus without saving or changing the text.
    QCOMPARE(frm.txtCompanyName->text(), QStringLiteral("My Company"));
    frm.txtPin->setFocus();
    // The keypad's Enter moves on just as Return does, here from the pin box to the first phone
    // box.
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

void TestCompanyForm::pictureSaver_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("quality");
    QTest::addColumn<int>("written");   // the quality the file carries
    QTest::newRow("header picture") << QSize(740, 120) << 90 << 90;
    QTest::newRow("footer picture") << QSize(740, 40) << 90 << 90;
    QTest::newRow("quality 0 counts as 1") << QSize(64, 16) << 0 << 1;
    QTest::newRow("quality above 100 counts as 100") << QSize(64, 16) << 200 << 100;
}

void TestCompanyForm::pictureSaver()
{
    QFETCH(QSize, size);
    QFETCH(int, quality);
    QFETCH(int, written);
    // Each data row gets its own file, named by its tag with blanks turned into underscores. Any
    // file left from an earlier run is removed first.
    const QString file = m_tmp.filePath(QStringLiteral("saver_%1.jpg").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
    QFile::remove(file);
    QePictureBox box;
    const QImage picture = pattern(size.width(), size.height());
    box.setPicture(picture);
    // The third argument allows overwriting, as pictureSaverReplacesWhole shows.
    QVERIFY(basQe_Pictures::SaveImageAsJPEG_FromPictureBox(file, &box, true, quality));
    const QByteArray bytes = readFile(file);
    QVERIFY(bytes.startsWith("\xFF\xD8"));
    // The file must end with the end-of-image marker FF D9.
    QVERIFY(bytes.endsWith("\xFF\xD9"));
    QCOMPARE(luminanceTable(bytes), encoderTable(written));
    // Each of the three components has sampling 0x11, one by one, so no channel is subsampled.
    QCOMPARE(sampling(bytes), (QList<int>{0x11, 0x11, 0x11}));
    QImage back;
    QVERIFY(back.loadFromData(bytes, "JPEG"));
    QCOMPARE(back.size(), size);
    // The source comparison is made only at quality 90 and above, where the loss stays within the
    // bound.
    if (written >= 90) { QVERIFY(meanDifference(back, picture) < 4.0); }
}

void TestCompanyForm::pictureSaverReplacesWhole()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("qe_202_1_0.jpg"));
    // 50000 bytes, more than the new JPEG of a 300 by 50 picture, as the size check below
    // confirms.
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
    // A file written over the old one without truncation would end in the old 'x' bytes, not in FF
    // D9.
    QVERIFY(bytes.endsWith("\xFF\xD9"));
    QImage back;
    QVERIFY(back.loadFromData(bytes, "JPEG"));
    QCOMPARE(back.size(), QSize(300, 50));
    // QDir::Hidden and QDir::System add dot files and others to the listing, so a leftover
    // temporary file of any name would appear.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{QStringLiteral("qe_202_1_0.jpg")});
}

void TestCompanyForm::pictureSaverRefusals()
{
    ScriptedBoxes boxes;
    QTemporaryDir dir;
    QePictureBox box;
    box.setPicture(pattern(32, 32));
    // An empty path and a null box are both refused with false.
    QVERIFY(!basQe_Pictures::SaveImageAsJPEG_FromPictureBox(QString(), &box, true, 90));
    QVERIFY(!basQe_Pictures::SaveImageAsJPEG_FromPictureBox(dir.filePath(QStringLiteral("a.jpg")), nullptr, true, 90));
    // A box without a picture writes nothing and is no failure.
    QePictureBox empty;
    QVERIFY(basQe_Pictures::SaveImageAsJPEG_FromPictureBox(dir.filePath(QStringLiteral("b.jpg")), &empty, true, 90));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("b.jpg"))));
    // None of these calls shows a message.
    QCOMPARE(boxes.prompts(), QStringList());

    // A folder that does not exist: false, reported in developer mode only.
    const QString lost = dir.filePath(QStringLiteral("missing/c.jpg"));
    QVERIFY(!basQe_Pictures::SaveImageAsJPEG_FromPictureBox(lost, &box, true, 90));
    QCOMPARE(boxes.prompts(), QStringList());
    IsDevMode = true;
    QVERIFY(!basQe_Pictures::SaveImageAsJPEG_FromPictureBox(lost, &box, true, 90));
    // The developer-mode message names the path, the system's reason, the procedure and the
    // module.
    QCOMPARE(boxes.prompts(),
             QStringList{QStringLiteral("Error 76 (%1: No such file or directory) in procedure SaveImageAsJPEG_FromPictureBox "
                                        "of Module basQe_Pictures")
                             .arg(lost)});
    // Neither attempt created the missing folder or the file.
    QVERIFY(!QFile::exists(lost));
}

// QTEST_MAIN builds main for this class. The moc includes after it compile this class's and
// MasterFormsFixture's meta-objects into the same program.
QTEST_MAIN(TestCompanyForm)
#include "tst_companyform.moc"
#include "moc_MasterFormsFixture.cpp"
