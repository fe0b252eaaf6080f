// The rules both Tally imports share, without a window or a database: which masters are left
// out before the books are asked (the two routes differ on a stock item's name and on the
// ledgers the books always hold), and how the masters left out are counted.
#include "tally/QeTallyMasters.h"

#include <QtTest>

using namespace QeTallyMasters;

Q_DECLARE_METATYPE(QeTallyMasters::Verdict)

class TestQeTallyMasters : public QObject {
    Q_OBJECT
private slots:
    void judge_data();
    void judge();
    void count();
};

void TestQeTallyMasters::judge_data()
{
    QTest::addColumn<bool>("ledger");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<Verdict>("fromFile");
    QTest::addColumn<Verdict>("fromOdbc");

    const QString l100 = QStringLiteral("L").repeated(100), s50 = QStringLiteral("S").repeated(50);
    QTest::newRow("ledger") << true << "Verma Stores" << "Sundry Debtors" << "" << Verdict::Add << Verdict::Add;
    QTest::newRow("ledger the books hold") << true << "CASH" << "Cash-in-Hand" << "" << Verdict::Passed << Verdict::Add;
    QTest::newRow("ledger whose name begins like one") << true << "Sales Commission" << "Indirect Expenses" << ""
                                                       << Verdict::Add << Verdict::Add;
    QTest::newRow("ledger without a group") << true << "Orphan" << "" << "" << Verdict::NoGroup << Verdict::NoGroup;
    QTest::newRow("ledger without a name") << true << "" << "Sundry Debtors" << "" << Verdict::NoName << Verdict::NoName;
    QTest::newRow("ledger name of 100") << true << l100 << "Sundry Debtors" << "" << Verdict::Add << Verdict::Add;
    QTest::newRow("ledger name of 101") << true << l100 + "x" << "Sundry Debtors" << "" << Verdict::NameTooLong
                                        << Verdict::NameTooLong;
    QTest::newRow("stock item") << false << "Bolt" << "" << "Nos" << Verdict::Add << Verdict::Add;
    QTest::newRow("stock item named Cash") << false << "Cash" << "" << "Nos" << Verdict::Add << Verdict::Add;
    QTest::newRow("stock item without a unit") << false << "Bolt" << "Fasteners" << " " << Verdict::NoUnit << Verdict::NoUnit;
    QTest::newRow("stock item whose unit is Primary") << false << "Bolt" << "" << "Primary" << Verdict::NoUnit
                                                      << Verdict::NoUnit;
    QTest::newRow("stock item whose unit is primary") << false << "Bolt" << "" << "primary" << Verdict::Add << Verdict::Add;
    // A master file's item takes its name as its code.
    QTest::newRow("stock item name of 50") << false << s50 << "" << "Nos" << Verdict::Add << Verdict::Add;
    QTest::newRow("stock item name of 51") << false << s50 + "x" << "" << "Nos" << Verdict::NameTooLong << Verdict::Add;
    QTest::newRow("stock item name of 101") << false << l100 + "x" << "" << "Nos" << Verdict::NameTooLong
                                            << Verdict::NameTooLong;
    QTest::newRow("stock item without a name") << false << "" << "" << "" << Verdict::NoName << Verdict::NoName;
}

void TestQeTallyMasters::judge()
{
    QFETCH(bool, ledger);
    QFETCH(QString, name);
    QFETCH(QString, group);
    QFETCH(QString, unit);
    QFETCH(Verdict, fromFile);
    QFETCH(Verdict, fromOdbc);
    Master m;
    m.kind = ledger ? Kind::Ledger : Kind::StockItem;
    m.name = name;
    m.group = group;
    m.unit = unit;
    QCOMPARE(Judge(m, Route::MasterFile), fromFile);
    QCOMPARE(Judge(m, Route::Odbc), fromOdbc);
}

// Each master counts once by kind and name, letter case and the blanks Tally leaves aside;
// every master without a name is one of its own; an added mention outweighs one left out,
// until its row is lost.
void TestQeTallyMasters::count()
{
    Count c;
    QCOMPARE(c.Message(), QString());
    c.Added(Kind::Ledger, QStringLiteral("O'Hara & Co"));
    c.LeftOut(Kind::Ledger, QStringLiteral("o'hara & CO"));
    c.LeftOut(Kind::StockItem, QStringLiteral("O'Hara & Co"));
    QCOMPARE(c.Message(), QStringLiteral("1 Of 2 New Ledgers And Stock Items Could Not Be Added"));
    c.LeftOut(Kind::Ledger, QStringLiteral("Late Parent"));
    c.Added(Kind::Ledger, QStringLiteral("LATE PARENT"));
    c.LeftOut(Kind::Ledger, QString());
    c.LeftOut(Kind::StockItem, QString());
    QCOMPARE(c.Message(), QStringLiteral("3 Of 5 New Ledgers And Stock Items Could Not Be Added"));
    c.Lost(Kind::Ledger, QStringLiteral("Late Parent"));
    c.Added(Kind::StockItem, QString::fromUtf8("Café"));
    c.LeftOut(Kind::StockItem, QString::fromUtf8("CAFÉ"));
    QCOMPARE(c.Found(), 6);
    QCOMPARE(c.NotAdded(), 4);
}

QTEST_APPLESS_MAIN(TestQeTallyMasters)
#include "tst_qetallymasters.moc"
