// The program's look: every label of every window, the toolkit's own dialogs included, shows
// its text as plain text, so a name, a file's name or a peer's status that looks like markup
// is shown as the characters it is; a label made to show markup keeps it. The faces windows name
// that the machine lacks are drawn in the face the windows are laid out in, whatever the desktop's
// language, and names in the Indian scripts show as letters.
#include "platform/QeAppStyle.h"

#include "TestSupport.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QProgressDialog>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

class TestAppStyle : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void labelsShowPlainText_data();
    void labelsShowPlainText();
    void facesTheWindowsName_data();
    void facesTheWindowsName();
    void indianScriptsShowAsLetters_data();
    void indianScriptsShowAsLetters();
};

void TestAppStyle::initTestCase() { QeAppStyle::Install(); }

void TestAppStyle::labelsShowPlainText_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<Qt::TextFormat>("format");
    QTest::newRow("a label of a window") << "window" << Qt::PlainText;
    QTest::newRow("a label added to a window on screen") << "later" << Qt::PlainText;
    QTest::newRow("the label of the toolkit's progress dialog") << "toolkit" << Qt::PlainText;
    QTest::newRow("a label made to show markup") << "rich" << Qt::RichText;
}

void TestAppStyle::labelsShowPlainText()
{
    QFETCH(QString, how);
    QFETCH(Qt::TextFormat, format);
    const QString name = QStringLiteral("<b>Sharma</b> &amp; Sons<br><font color=#ffffff>hidden</font>");
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    QLabel *label = nullptr;
    std::unique_ptr<QProgressDialog> progress;
    if (how == QLatin1String("toolkit")) {
        progress = std::make_unique<QProgressDialog>(name, QString(), 0, 10, &window);
        label = progress->findChild<QLabel *>();
        progress->show();
    } else {
        if (how != QLatin1String("later")) { label = new QLabel(name, &window); }
        if (how == QLatin1String("rich")) { label->setTextFormat(Qt::RichText); }
        if (label) { layout->addWidget(label); }
        window.show();
        if (how == QLatin1String("later")) {
            label = new QLabel(name, &window);
            layout->addWidget(label);
            label->show();
        }
    }
    QVERIFY(label);
    QCOMPARE(label->textFormat(), format);
    QCOMPARE(label->text(), name);
}

void TestAppStyle::facesTheWindowsName_data()
{
    QTest::addColumn<QString>("face");   // empty: the window's own, the toolkit's default
    for (const char *face : {"", "MS Sans Serif", "Verdana", "Tahoma", "Trebuchet MS"}) QTest::newRow(*face ? face : "default") << face;
}

// Run again under a Telugu desktop, whose language makes its Lohit face the machine's choice for
// any face it lacks.
void TestAppStyle::facesTheWindowsName()
{
    QFETCH(QString, face);
    QLabel label(QStringLiteral("Payment Voucher"));
    if (!face.isEmpty()) { label.setFont(QFont(face, 9)); }
    const QString drawnIn = QFontInfo(label.font()).family();
    QVERIFY2(drawnIn == QStringLiteral("DejaVu Sans") || (!face.isEmpty() && QFontDatabase::hasFamily(face) && drawnIn == face),
             qPrintable(drawnIn));
}

void TestAppStyle::indianScriptsShowAsLetters_data()
{
    QTest::addColumn<QString>("name");
    for (const auto &[script, name] : indianScriptNames()) QTest::newRow(qPrintable(script)) << name;
}

// A party's name in an Indian script, in a window's face: an installed font has every letter.
void TestAppStyle::indianScriptsShowAsLetters()
{
    QFETCH(QString, name);
    QLabel label(name);
    const DrawnFaces faces = drawnFaces(label.font(), name);
    QVERIFY2(faces.missing == 0, qPrintable(QStringLiteral("%1 letters drawn as boxes").arg(faces.missing)));
}

QTEST_MAIN(TestAppStyle)
#include "tst_appstyle.moc"
