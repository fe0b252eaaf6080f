// A settings file's INI text, read and written as QSettings reads and writes it: every text a
// setting may hold written by QSettings and read here, and written here and read by QSettings;
// texts written by hand read here as QSettings reads them; and a file rewritten here keeps what
// it did not change, values of other kinds than text included, as QSettings reads them.
#include "platform/QeIniText.h"

#include "TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QRect>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestQeIniText : public QObject {
    Q_OBJECT
private slots:
    void textsBothWays_data();
    void textsBothWays();
    void readsAsQSettingsReads_data();
    void readsAsQSettingsReads();
    void rewriteKeepsWhatItDidNotChange();
};

void TestQeIniText::textsBothWays_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    const QString key = QStringLiteral("txtRate/frmAddEdit_Invoice_Text");
    const struct {
        const char *row;
        QString value;
    } values[] = {
        {"a plain text", QStringLiteral("http://www.ornivex.in/api/")},
        {"empty", QString()},
        {"blanks around", QStringLiteral("  12.50 ")},
        {"a comma", QStringLiteral("1,00,000.00")},
        {"a semicolon and an equals sign", QStringLiteral("a;b=c")},
        {"quotes and backslashes", QStringLiteral("say \"\\\\server\\share\"")},
        {"line breaks and a tab", QStringLiteral("one\ntwo\r\nthree\tfour")},
        {"control characters, one before a hex digit", QStringLiteral("\x01" "A\x1f" "9\x7f")},
        {"rupees and Hindi", QStringLiteral("₹ १,२३४ रुपये")},
        {"a character outside the first plane", QStringLiteral("ok \U0001F600")},
        {"an at sign first", QStringLiteral("@home")},
        {"what reads as no value", QStringLiteral("@Invalid()")},
        {"what reads as bytes", QStringLiteral("@ByteArray(abc)")},
        {"a NUL inside", QStringLiteral("a") + QChar(0) + QStringLiteral("b")},
        {"a section header and a comment", QStringLiteral("[General]\n; not a comment")},
        {"escape-like text", QStringLiteral("%41 %U20B9 \\x41")},
    };
    for (const auto &v : values)
        QTest::newRow(v.row) << key << v.value;
    const struct {
        const char *row;
        QString key;
    } keys[] = {
        {"a key with blanks and signs", QStringLiteral("cbo Party/frm Ledger (1) 100%_Text")},
        {"a key in Hindi", QStringLiteral("खाता/नाम")},
        {"a key of the [General] section", QStringLiteral("LastUser")},
        {"a section named General", QStringLiteral("General/Key")},
        {"a key below a key", QStringLiteral("Login/Recent/1")},
    };
    for (const auto &k : keys)
        QTest::newRow(k.row) << k.key << QStringLiteral("value, with \"quotes\"");
}

// What QSettings writes reads here as QSettings reads it, and what is written here is byte for
// byte what QSettings writes, and reads back there the same.
void TestQeIniText::textsBothWays()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString byQt = dir.filePath(QStringLiteral("qt.ini"));
    {
        QSettings s(byQt, QSettings::IniFormat);
        s.setValue(key, value);
    }
    const QByteArray written = fileBytes(byQt);
    QCOMPARE(QeIniText::Document(written).value(key), std::optional<QString>(value));

    QeIniText::Document document;
    document.setValue(key, value);
    QCOMPARE(document.text(), written);
    const QString byUs = dir.filePath(QStringLiteral("us.ini"));
    QVERIFY(putBytes(byUs, document.text()));
    const QSettings s(byUs, QSettings::IniFormat);
    QCOMPARE(s.allKeys(), QStringList{key});
    QCOMPARE(s.value(key).toString(), value);
}

void TestQeIniText::readsAsQSettingsReads_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("comments and blank lines")
        << QByteArray("; settings\n\n[Database]\n; the key\nKey = planted ; not part of it\n\n");
    QTest::newRow("a value continued on the next line") << QByteArray("[a]\nk=one \\\n two\nnext=1\n");
    QTest::newRow("quotes across a line break") << QByteArray("[a]\nk=\"one\ntwo; three\"  \nnext=1\n");
    QTest::newRow("the General section, named and escaped") << QByteArray("top=1\n[General]\ng=2\n[%General]\nx=3\n");
    QTest::newRow("a section and a key given twice") << QByteArray("[a]\nk=1\n[b]\nj=2\n[a]\nk=3\nl=4\n");
    QTest::newRow("a key of a section given before it, escaped") << QByteArray("a\\k=1\n[a]\nk=2\n");
    QTest::newRow("a byte order mark and CR LF") << QByteArray("\xEF\xBB\xBF" "k0=0\r\n[a]\r\nk=1\r\n\r\nj=\"2\"\r\n");
    QTest::newRow("byte order marks before a key") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" "k=1\n");
    QTest::newRow("lists and other kinds")
        << QByteArray("[a]\nlist=x, y\nrect=@Rect(1 2 3 4)\nbytes=@ByteArray(abc)\nnone=@Invalid()\nat=@@x\n"
                      "str=@String(s)\nodd=@Unknown(z)\n");
    QTest::newRow("escaped keys") << QByteArray("[My%20Section]\nkey%U20B9=1\nsub\\key=2\n%zz=3\n%U12=4\n");
    QTest::newRow("hex and octal codes, and unknown escapes") << QByteArray("[a]\nk=\\x41\\101\\x\\q\\0z\nj=\\x1F6\n");
    QTest::newRow("blanks kept by quotes and escapes")
        << QByteArray("[a]\nq=\" x \"  \nt=x \\t \ne=x  \\\nn=\"a\" b  \n");
    QTest::newRow("a line with no equals sign") << QByteArray("[a]\nnonsense\nk=1\n");
    QTest::newRow("a header with no closing bracket") << QByteArray("[a\nk=1\n");
    QTest::newRow("a text the file ends in the middle of a quote") << QByteArray("[a]\nk=\"open\nj=1");
    QTest::newRow("a text the file ends with a backslash") << QByteArray("[a]\nk=abc  \\");
    QTest::newRow("a text the file ends with an escaped carriage return") << QByteArray("[a]\nk=abc \\\r");
    QTest::newRow("bytes that are no UTF-8") << QByteArray("[a]\nk=caf\xC3\nj=\xFF\xFE x\n");
}

// Hand-written texts (and ones another program left) read here as QSettings reads them: the
// same keys, the same texts; and, written again with a key more in each section, they read in
// QSettings as before, the new keys too.
void TestQeIniText::readsAsQSettingsReads()
{
    QFETCH(QByteArray, text);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hand.ini"));
    QVERIFY(putBytes(path, text));
    const QSettings s(path, QSettings::IniFormat);
    const QStringList keys = s.allKeys();
    const QeIniText::Document document(text);
    const QStringList ours = document.keys();
    QCOMPARE(QSet<QString>(ours.cbegin(), ours.cend()), QSet<QString>(keys.cbegin(), keys.cend()));
    for (const QString &key : keys)
        QCOMPARE(document.value(key), std::optional<QString>(s.value(key).toString()));

    // A key more in every section, right after the last key the file gave it, and in one more.
    QeIniText::Document changed(text);
    QStringList added{QStringLiteral("Added/Key")};
    for (const QString &key : ours) {
        const QString next = key.contains(QLatin1Char('/')) ? key.section(QLatin1Char('/'), 0, 0) + QStringLiteral("/zz")
                                                            : QStringLiteral("zz");
        if (!added.contains(next))
            added << next;
    }
    for (const QString &key : std::as_const(added))
        changed.setValue(key, QStringLiteral("new, value"));
    const QString again = dir.filePath(QStringLiteral("again.ini"));
    QVERIFY(putBytes(again, changed.text()));
    const QSettings t(again, QSettings::IniFormat);
    for (const QString &key : keys)
        QVERIFY2(t.value(key) == s.value(key), qPrintable(key));
    for (const QString &key : std::as_const(added))
        QCOMPARE(t.value(key).toString(), QStringLiteral("new, value"));
    QCOMPARE(t.allKeys().size(), keys.size() + added.size());
}

// A file QSettings wrote, holding values of other kinds than text too (an older program's, or
// the toolkit's own), keeps them all, as QSettings reads them, when a text is set and a key and
// a section removed here.
void TestQeIniText::rewriteKeepsWhatItDidNotChange()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.ini"));
    const QMap<QString, QVariant> kept{
        {QStringLiteral("Kinds/Number"), 42},
        {QStringLiteral("Kinds/List"), QStringList{QStringLiteral("a"), QStringLiteral("b, c")}},
        {QStringLiteral("Kinds/Bytes"), QByteArray("\x00\x01\xFF", 3)},
        {QStringLiteral("Kinds/Rect"), QRect(1, 2, 3, 4)},
        {QStringLiteral("Kinds/When"), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC)},
        {QStringLiteral("Database/Key"), QStringLiteral("Brimlo_Vextarq")},
    };
    {
        QSettings s(path, QSettings::IniFormat);
        for (auto it = kept.cbegin(); it != kept.cend(); ++it)
            s.setValue(it.key(), it.value());
        s.setValue(QStringLiteral("Database/Old"), QStringLiteral("gone"));
        s.setValue(QStringLiteral("Login/LastUser"), QStringLiteral("gone"));
    }
    QeIniText::Document document(fileBytes(path));
    document.setValue(QStringLiteral("Database/Key"), QStringLiteral("new key"));
    QVERIFY(document.remove(QStringLiteral("Database/Old")));
    QVERIFY(document.remove(QStringLiteral("Login")));
    QVERIFY(!document.remove(QStringLiteral("Login")));
    QVERIFY(!document.contains(QStringLiteral("Login")));
    QVERIFY(document.contains(QStringLiteral("Kinds")));
    const QString again = dir.filePath(QStringLiteral("again.ini"));
    QVERIFY(putBytes(again, document.text()));

    const QSettings s(again, QSettings::IniFormat);
    QMap<QString, QVariant> expected = kept;
    expected[QStringLiteral("Database/Key")] = QStringLiteral("new key");
    QMap<QString, QVariant> read;
    for (const QString &key : s.allKeys())
        read[key] = s.value(key);
    QCOMPARE(read, expected);
}

QTEST_GUILESS_MAIN(TestQeIniText)
#include "tst_qeinitext.moc"
