// The message and input boxes show their texts as plain text, as a desktop message box does: a
// text that looks like markup (a peer's status, a name) shows as the characters it is, and the
// rest of the message stays in sight. The answerer tests install sees how the text is shown,
// and the boxes shown without one are built from the same call.
#include "platform/MsgBox.h"

#include "TestSupport.h"

#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QtTest>

class TestMsgBox : public QObject {
    Q_OBJECT
private slots:
    void plainText_data();
    void plainText();
};

void TestMsgBox::plainText_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::newRow("markup from a server's status")
        << "The server at http://127.0.0.1:9000 answered with the status 500 - <b>OK</b><br><br>All 4 vouchers were accepted by "
           "Tally.<font color=#efefef size=1>. Check that the server and port boxes name Tally.\r\nSending to Tally stopped there. "
           "Sent before it: 3; failed: 1. The vouchers not sent stay in the list.";
    QTest::newRow("a party's name in markup") << "Delete <i>Sharma</i> &amp; Sons ?";
    QTest::newRow("a whole page") << "<html><body><h1>Done</h1></body></html>";
}

void TestMsgBox::plainText()
{
    QFETCH(QString, prompt);
    ScriptedBoxes boxes;
    vb::MsgBox(prompt, vb::vbYesNo | vb::vbQuestion, QStringLiteral("Tally"));
    vb::InputBox(prompt, QStringLiteral("Tally"), QStringLiteral("<b>x</b>"));
    QCOMPARE(boxes.calls.size(), 2);
    for (const vb::BoxCall &call : boxes.calls) {
        QCOMPARE(call.prompt, prompt);
        QCOMPARE(call.textFormat, Qt::PlainText);
    }

    // The box as it would be shown: its text label holds the prompt as plain text.
    const std::unique_ptr<QMessageBox> box = vb::MessageBoxFor(boxes.calls[0]);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    const auto *text = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(text);
    QCOMPARE(text->textFormat(), Qt::PlainText);
    QCOMPARE(text->text(), prompt);

    const std::unique_ptr<QInputDialog> input = vb::InputDialogFor(boxes.calls[1]);
    const QList<QLabel *> labels = input->findChildren<QLabel *>();
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels[0]->textFormat(), Qt::PlainText);
    QCOMPARE(labels[0]->text(), prompt);
    QCOMPARE(input->textValue(), QStringLiteral("<b>x</b>"));
}

QTEST_MAIN(TestMsgBox)
#include "tst_msgbox.moc"
