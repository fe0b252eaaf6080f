// Boxes that show figures: the largest figure of each rule as typed and as written, a box that
// keeps a rule wide enough for its largest typed figure, and a figure label that is wide enough
// for its rule's largest figure, grows with a longer one and shows "###" (the figure as its tool
// tip) only where it is given less room than that, as many "#" as the room holds drawn as a run.
#include "platform/QeControls.h"
#include "platform/QeEntryHabits.h"
#include "platform/QeFigure.h"
#include "platform/QeFigureBoxes.h"

#include "TestSupport.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLineEdit>
#include <QToolTip>
#include <QtTest>

namespace {

QeFigure::Rule ruleNamed(const QString &kind)
{
    if (kind == QLatin1String("amount")) { return QeFigure::Amount(QStringLiteral("Amount")); }
    if (kind == QLatin1String("rate")) { return QeFigure::Rate(QStringLiteral("Rate")); }
    if (kind == QLatin1String("percent")) { return QeFigure::Percent(QStringLiteral("Dis%")); }
    QeFigure::Rule balance = QeFigure::Amount(QStringLiteral("Balance"));
    balance.minimum = -balance.maximum;
    return balance;
}

} // namespace

class TestQeFigureBoxes : public QObject {
    Q_OBJECT
private slots:
    void largest_data();
    void largest();
    void typedBoxFitsLargest_data();
    void typedBoxFitsLargest();
    void labelRoomAndGrowth();
    void largestMeasuredOncePerFont();
    void hashesFitTheirDrawnRun_data();
    void hashesFitTheirDrawnRun();
};

void TestQeFigureBoxes::largest_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("plain");
    QTest::newRow("amount") << QStringLiteral("amount") << QStringLiteral("99,99,99,99,999.99") << QStringLiteral("99999999999.99");
    QTest::newRow("rate") << QStringLiteral("rate") << QStringLiteral("99,99,99,99,999.9999") << QStringLiteral("99999999999.9999");
    QTest::newRow("percent") << QStringLiteral("percent") << QStringLiteral("100.0000") << QStringLiteral("100.0000");
    QTest::newRow("balance") << QStringLiteral("balance") << QStringLiteral("-99,99,99,99,999.99") << QStringLiteral("-99999999999.99");
}

// The largest figure a rule takes, as the user may type it and as the program writes it; the
// rule itself takes both.
void TestQeFigureBoxes::largest()
{
    QFETCH(QString, kind);
    QFETCH(QString, typed);
    QFETCH(QString, plain);
    const QeFigure::Rule rule = ruleNamed(kind);
    QCOMPARE(QeFigureBoxes::LargestTyped(rule), typed);
    QCOMPARE(QeFigureBoxes::LargestPlain(rule), plain);
    QCOMPARE(QeFigure::Judge(typed, rule), QeFigure::State::Acceptable);
    QCOMPARE(QeFigure::Judge(plain, rule), QeFigure::State::Acceptable);
}

void TestQeFigureBoxes::typedBoxFitsLargest_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("amount") << QStringLiteral("amount");
    QTest::newRow("rate") << QStringLiteral("rate");
    QTest::newRow("percent") << QStringLiteral("percent");
}

// A box that keeps a figure rule, made narrower than its figures, is widened to show the
// largest figure typed whole; it stays so when its font grows.
void TestQeFigureBoxes::typedBoxFitsLargest()
{
    QFETCH(QString, kind);
    const QeFigure::Rule rule = ruleNamed(kind);
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    auto *box = new QLineEdit(&window);
    box->setMaximumWidth(QWIDGETSIZE_MAX);
    box->resize(30, box->sizeHint().height());
    row->addWidget(box);
    row->addStretch(1);
    QeEntryHabits::KeepFigure(box, rule);
    const QString largest = QeFigureBoxes::LargestTyped(rule);
    QCOMPARE(box->property(QeControls::WidestTextProperty).toString(), largest);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(box->width() >= QeControls::WidthForText(box, largest));
    QFont f = box->font();
    f.setPointSizeF(f.pointSizeF() * 1.5);
    box->setFont(f);
    QTRY_VERIFY(box->width() >= QeControls::WidthForText(box, largest));
}

// A figure label asks its layout for room for the rule's largest figure, or for its designed
// width, or for its text when that is longer; given less (no layout places it), a figure shows
// as "###" with the figure as its tool tip, and a word shows as it is.
void TestQeFigureBoxes::labelRoomAndGrowth()
{
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    auto *label = QeFigureBoxes::MakeFigureLabel(&window, QStringLiteral("lbTotal"), QeFigure::Amount(QStringLiteral("Total")), 40);
    row->addWidget(label);
    row->addStretch(1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QFontMetrics fm(label->font());
    const int largest = fm.horizontalAdvance(QStringLiteral("99999999999.99"));
    QVERIFY(label->minimumSizeHint().width() > largest);
    label->setText(QStringLiteral("99999999999.99"));
    QTRY_VERIFY(label->width() >= label->minimumSizeHint().width());
    QCOMPARE(label->shownText(), label->text());

    // A total beyond the largest a line takes: the label grows with it.
    label->setText(QStringLiteral("1234567890123.45"));
    QVERIFY(label->minimumSizeHint().width() > fm.horizontalAdvance(label->text()));
    QTRY_COMPARE(label->shownText(), label->text());

    // Placed by hand in less room than that.
    row->removeWidget(label);
    label->setGeometry(0, 0, 40, 24);
    QCoreApplication::processEvents();
    QCOMPARE(label->shownText(), QString(label->shownText().size(), QLatin1Char('#')));
    QVERIFY(!label->shownText().isEmpty());
    QHelpEvent tip(QEvent::ToolTip, QPoint(10, 10), label->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(label, &tip);
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("1234567890123.45"));
    QToolTip::hideText();
    label->setText(QStringLiteral("Overflow"));
    QCOMPARE(label->shownText(), QStringLiteral("Overflow"));
}

// The labels of a window's totals ask for their rule's largest figure each time their layout
// asks their size, as every key in a figure box changes the totals: the figure is measured once
// for a font, however many labels show it in that font and however often they are asked. A
// label given another font is measured in that font and sized for it.
void TestQeFigureBoxes::largestMeasuredOncePerFont()
{
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    const QeFigure::Rule rule = QeFigure::Amount(QStringLiteral("Total"));
    // A size no other label of this run is shown in.
    QFont font = window.font();
    font.setPointSizeF(13.75);
    QList<QeFigureBoxes::FigureLabel *> totals;
    for (const char *name : {"lbTotalAmt", "lbRoundup", "lbNetAmt"}) {
        auto *label = QeFigureBoxes::MakeFigureLabel(&window, QString::fromLatin1(name), rule);
        label->setFont(font);
        row->addWidget(label);
        totals << label;
    }
    const int before = QeFigureBoxes::LargestMeasuredCount();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (int key = 1; key <= 20; ++key) {
        for (auto *label : totals) { label->setText(QString::number(key * 1234.5, 'f', 2)); }
        QCoreApplication::sendPostedEvents();   // the layouts ask the labels' sizes
        QCoreApplication::processEvents();
    }
    QCOMPARE(QeFigureBoxes::LargestMeasuredCount() - before, 1);

    const int sameFont = QeFigureBoxes::LargestMeasuredCount();
    QFont larger = font;
    larger.setPointSizeF(27.5);
    totals.first()->setFont(larger);
    const int width = totals.first()->minimumSizeHint().width();
    QCOMPARE(QeFigureBoxes::LargestMeasuredCount(), sameFont + 1);
    QVERIFY(width > QFontMetrics(larger).horizontalAdvance(QeFigureBoxes::LargestPlain(rule)));
    QVERIFY(totals.last()->minimumSizeHint().width() < width);
}

void TestQeFigureBoxes::hashesFitTheirDrawnRun_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<bool>("runWiderThanItsCharacters");
    QFont plain(QStringLiteral("Carlito"));
    plain.setPointSizeF(9);
    QTest::newRow("Carlito 9") << plain << false;
    // Letters spaced apart: a run of "#" is drawn wider than so many times one "#" measured alone.
    QFont spaced = plain;
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    QTest::newRow("Carlito 9, letters 0.6 px apart") << spaced << true;
    QFont percent(QStringLiteral("Liberation Sans"));
    percent.setPointSizeF(10);
    percent.setLetterSpacing(QFont::PercentageSpacing, 115);
    QTest::newRow("Liberation Sans 10, letters at 115 %") << percent << true;
}

// As many "#" as the width holds when they are drawn as one run, never one more: a width just
// short of a run of n + 1 holds n, whatever one "#" alone measures.
void TestQeFigureBoxes::hashesFitTheirDrawnRun()
{
    QFETCH(QFont, font);
    QFETCH(bool, runWiderThanItsCharacters);
    const QFontMetricsF fm(font);
    const qreal one = fm.horizontalAdvance(QLatin1Char('#'));
    QVERIFY(one > 0);
    auto run = [&](int n) { return fm.horizontalAdvance(QString(n, QLatin1Char('#'))); };
    int sumsOff = 0;
    for (int n = 1; n <= 40; ++n) {
        const qreal justShort = run(n + 1) - 0.01;
        QCOMPARE(QeFigureBoxes::HashesFitting(font, run(n)), QString(n, QLatin1Char('#')));
        QCOMPARE(QeFigureBoxes::HashesFitting(font, justShort), QString(n, QLatin1Char('#')));
        if (int(justShort / one) != n)
            ++sumsOff;
    }
    QCOMPARE(QeFigureBoxes::HashesFitting(font, one - 0.01), QString());
    // The fixture shows what it is for: where letters are spaced, one "#" times n is not the run.
    QCOMPARE(sumsOff > 0, runWiderThanItsCharacters);
}

QTEST_MAIN(TestQeFigureBoxes)
#include "tst_qefigureboxes.moc"
