// The message and input boxes show their texts as plain text, as a desktop message box does: a
// text that looks like markup (a peer's status, a name) shows as the characters it is, and the
// rest of the message stays in sight. A box is never wider than its screen, and a text too wide
// for it with no blank where it must break wraps anywhere, every character in sight. The
// answerer tests install sees the calls, and the boxes shown without one are built from the
// same call.
#include "platform/MsgBox.h"
#include "platform/QeText.h"

#include "TestSupport.h"

#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QtTest>

class TestMsgBox : public QObject {
    Q_OBJECT
private slots:
    void plainText_data();
    void plainText();
    void wrapsWithinTheScreen_data();
    void wrapsWithinTheScreen();
};

namespace {
// The label's text as it draws it (plain text, wrapped at its width) lies wholly inside it.
void checkDrawnInside(const QLabel *label)
{
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QVERIFY(label->wordWrap());
    const QRect room = label->contentsRect();
    const QRect drawn = label->fontMetrics().boundingRect(room, int(label->alignment()) | Qt::TextWordWrap, label->text());
    QVERIFY2(drawn.width() <= room.width() && drawn.height() <= room.height(),
             qPrintable(QStringLiteral("drawn %1x%2 in %3x%4").arg(drawn.width()).arg(drawn.height()).arg(room.width()).arg(room.height())));
}

// The text a label shows, without the places to break that draw nothing.
QString shownCharacters(const QLabel *label) { return QString(label->text()).remove(QChar(0x200B)); }
} // namespace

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
    for (const vb::BoxCall &call : boxes.calls) { QCOMPARE(call.prompt, prompt); }

    // The box as it is shown: its text label holds the prompt as plain text, every character
    // of its markup as it stands.
    const std::unique_ptr<QMessageBox> box = vb::MessageBoxFor(boxes.calls[0]);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    QCOMPARE(box->textFormat(), Qt::PlainText);
    const auto *text = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(text);
    QCOMPARE(text->textFormat(), Qt::PlainText);
    QCOMPARE(text->text(), prompt);

    const std::unique_ptr<QInputDialog> input = vb::InputDialogFor(boxes.calls[1]);
    input->show();
    QVERIFY(QTest::qWaitForWindowExposed(input.get()));
    const QList<QLabel *> labels = input->findChildren<QLabel *>();
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels[0]->textFormat(), Qt::PlainText);
    QCOMPARE(labels[0]->text(), prompt);
    QCOMPARE(input->textValue(), QStringLiteral("<b>x</b>"));
}

// A box is never wider than the free part of its screen, and its text is drawn whole inside its
// label: a run with no blank that is too wide for the box wraps anywhere (between two
// characters as a reader sees them), the rest at its blanks, and no character is lost.
void TestMsgBox::wrapsWithinTheScreen_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("title");
    const QString status = QStringLiteral("The server at http://127.0.0.1:9000 answered with the status 500 - %1. Check that the server and "
                                          "port boxes name Tally.");
    QTest::newRow("a peer's reason phrase of 400 W") << status.arg(QeText::PeerText(QString(400, QLatin1Char('W')))) << "Tally";
    QTest::newRow("a run of 400 W of the program's own") << QString(400, QLatin1Char('W')) << "";
    QTest::newRow("a path with no blank") << "Could not write /home/ravi/" + QStringLiteral("Accounts-2024-25/").repeated(40) + "list.xlsx"
                                          << "Export";
    // Letters with their marks, and a character of two units beyond the BMP: a break never
    // falls inside one.
    QTest::newRow("a run of clustered letters") << QString::fromUtf8("e\xcc\x81" "a\xcc\x88" "\xf0\x9d\x90\x80").repeated(150) << "";
    QTest::newRow("a long title") << "Delete this party?" << QStringLiteral("Title ").repeated(400);
}

void TestMsgBox::wrapsWithinTheScreen()
{
    QFETCH(QString, prompt);
    QFETCH(QString, title);
    ScriptedBoxes boxes;
    vb::MsgBox(prompt, vb::vbOKCancel | vb::vbExclamation, title);
    vb::InputBox(prompt, title);
    QCOMPARE(boxes.calls.size(), 2);

    const std::unique_ptr<QMessageBox> box = vb::MessageBoxFor(boxes.calls[0]);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    const QRect room = box->screen()->availableGeometry();
    QVERIFY2(box->frameGeometry().width() <= room.width(), qPrintable(QString::number(box->frameGeometry().width())));
    const auto *text = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(text);
    QCOMPARE(shownCharacters(text), prompt);
    checkDrawnInside(text);

    const std::unique_ptr<QInputDialog> input = vb::InputDialogFor(boxes.calls[1]);
    input->show();
    QVERIFY(QTest::qWaitForWindowExposed(input.get()));
    QVERIFY2(input->frameGeometry().width() <= room.width(), qPrintable(QString::number(input->frameGeometry().width())));
    const auto *label = input->findChild<QLabel *>();
    QVERIFY(label);
    QCOMPARE(shownCharacters(label), prompt);
    checkDrawnInside(label);
    // A break falls between whole characters only.
    for (const QLabel *l : {text, label}) {
        const QString shown = l->text();
        for (qsizetype at = shown.indexOf(QChar(0x200B)); at >= 0; at = shown.indexOf(QChar(0x200B), at + 1)) {
            QVERIFY(at > 0 && at + 1 < shown.size());
            QVERIFY(!shown[at - 1].isHighSurrogate() && shown[at + 1].category() != QChar::Mark_NonSpacing
                    && shown[at + 1].category() != QChar::Mark_SpacingCombining);
        }
    }
}

QTEST_MAIN(TestMsgBox)
#include "tst_msgbox.moc"
