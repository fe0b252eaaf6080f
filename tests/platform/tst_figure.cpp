// The figure reader and the typing and finishing rules of figure boxes and cells.
#include "platform/QeFigure.h"

#include <QtTest>

using namespace QeFigure;

class TestFigure : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void judgeAndRefuse_data();
    void judgeAndRefuse();
};

// The program's own grouping and the thousands grouping read as the figure; commas anywhere
// else, or anything but a figure, read as none.
void TestFigure::read_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("value");
    const struct {
        const char *text;
        const char *value;   // nullptr: not a figure
    } rows[] = {
        {"1,00,000.00", "100000"}, {"100,000.00", "100000"}, {"12,34,56,789.5", "123456789.5"},
        {"1,234", "1234"}, {"12,345", "12345"}, {"999", "999"}, {"1234567.25", "1234567.25"},
        {".5", "0.5"}, {"5.", "5"}, {"-1500.5", "-1500.5"}, {"-1,500.50", "-1500.5"},
        {"1,0000", nullptr}, {"1,00", nullptr}, {"10,00,00", nullptr}, {",100", nullptr}, {"100,", nullptr},
        {"1,,000", nullptr}, {"0,100", nullptr}, {"1,000,00", nullptr}, {"1.000,5", nullptr}, {"1 000", nullptr},
        {"", nullptr}, {".", nullptr}, {"-", nullptr}, {"5-", nullptr}, {"1.2.3", nullptr}, {"12abc", nullptr},
        {"\u0661\u0662", nullptr},   // digits of another script
        {"99999999999999999999", nullptr},   // beyond the range
    };
    for (const auto &r : rows) {
        QTest::addRow("%s", r.text) << QString::fromUtf8(r.text) << (r.value != nullptr)
                                    << QString::fromLatin1(r.value ? r.value : "");
    }
}

void TestFigure::read()
{
    QFETCH(QString, text);
    QFETCH(bool, read);
    QFETCH(QString, value);
    const std::optional<Currency> got = Read(text);
    QCOMPARE(got.has_value(), read);
    if (read) { QCOMPARE(*got, Currency::fromText(value)); }
}

// While typed a text is refused only for what no figure can have; a text that is not yet a
// whole figure, or one out of range, stands until the box is left, when it is refused with a
// message naming the limit.
void TestFigure::judgeAndRefuse_data()
{
    QTest::addColumn<int>("rule");   // 0 amount, 1 rate, 2 percentage
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("refusal");
    const int invalid = int(State::Invalid), unfinished = int(State::Intermediate), fine = int(State::Acceptable);
    QTest::newRow("amount, paise") << 0 << "100.55" << fine << "";
    QTest::newRow("amount, a third decimal") << 0 << "100.555" << invalid << "Amount takes at most 2 decimals.";
    QTest::newRow("amount, grouped") << 0 << "1,00,000.00" << fine << "";
    QTest::newRow("amount, grouping being typed") << 0 << "1,00" << unfinished
        << "Amount \"1,00\" is not a figure. Type digits and a decimal point; commas may group the figure as "
           "1,00,000.00 or 100,000.00.";
    QTest::newRow("amount, comma after the point") << 0 << "1.0,0" << invalid << "";
    QTest::newRow("amount, a letter") << 0 << "12a" << invalid << "";
    QTest::newRow("amount, empty") << 0 << "" << fine << "";
    QTest::newRow("amount, below zero") << 0 << "-1500." << invalid << "Amount can not be less than 0.";
    QTest::newRow("amount, minus alone") << 0 << "-" << invalid << "";
    QTest::newRow("rate, four decimals") << 1 << "33.3350" << fine << "";
    QTest::newRow("rate, a fifth decimal") << 1 << "33.33505" << invalid << "Rate takes at most 4 decimals.";
    QTest::newRow("percentage, 100") << 2 << "100" << fine << "";
    QTest::newRow("percentage, 125") << 2 << "125" << unfinished << "Dis% can not be more than 100.";
    QTest::newRow("percentage, 100.0001") << 2 << "100.0001" << unfinished << "Dis% can not be more than 100.";
    QTest::newRow("percentage, 0.125") << 2 << "0.125" << fine << "";
    // The largest figures the books keep to the paisa and to the ten-thousandth; a whole digit
    // more is refused while typed, and named whatever the figure's grouping or length.
    const QString largestAmount = QStringLiteral("Amount can not be more than 99,99,99,99,999.99.");
    QTest::newRow("amount, the largest") << 0 << "99,99,99,99,999.99" << fine << "";
    QTest::newRow("amount, a whole digit more") << 0 << "100000000000" << invalid << largestAmount;
    QTest::newRow("amount, twenty digits") << 0 << "99999999999999999999" << invalid << largestAmount;
    QTest::newRow("amount, past Currency's range") << 0 << "922337203685477.58" << invalid << largestAmount;
    QTest::newRow("amount, leading zeros") << 0 << "000000000001.5" << fine << "";
    QTest::newRow("rate, the largest") << 1 << "99999999999.9999" << fine << "";
    QTest::newRow("rate, a cess of 290") << 1 << "290" << fine << "";
    QTest::newRow("rate, a whole digit more") << 1 << "1,00,00,00,00,000" << invalid
                                              << "Rate can not be more than 99,99,99,99,999.9999.";
    QTest::newRow("percentage, four digits") << 2 << "1000" << invalid << "Dis% can not be more than 100.";
    // A minus before nothing but zeros is still a minus the rule takes none of.
    QTest::newRow("amount, -0") << 0 << "-0" << invalid << "Amount can not be less than 0.";
    QTest::newRow("amount, -0.00") << 0 << "-0.00" << invalid << "Amount can not be less than 0.";
    QTest::newRow("amount, -.0") << 0 << "-.0" << invalid << "Amount can not be less than 0.";
    QTest::newRow("rate, -0") << 1 << "-0" << invalid << "Rate can not be less than 0.";
}

void TestFigure::judgeAndRefuse()
{
    QFETCH(int, rule);
    QFETCH(QString, text);
    QFETCH(int, state);
    QFETCH(QString, refusal);
    const Rule r = rule == 0 ? Amount(QStringLiteral("Amount")) : rule == 1 ? Rate(QStringLiteral("Rate")) : Percent(QStringLiteral("Dis%"));
    QCOMPARE(int(Judge(text, r)), state);
    const QString said = Refusal(text, r);
    QCOMPARE(said.isEmpty(), state == int(State::Acceptable));
    if (!refusal.isEmpty()) { QCOMPARE(said, refusal); }
}

QTEST_MAIN(TestFigure)
#include "tst_figure.moc"
