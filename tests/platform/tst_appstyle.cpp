// The program's look: every label of every window, the toolkit's own dialogs included, shows
// its text as plain text, so a name, a file's name or a peer's status that looks like markup
// is shown as the characters it is; a label made to show markup keeps it.
#include "platform/QeAppStyle.h"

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

QTEST_MAIN(TestAppStyle)
#include "tst_appstyle.moc"
