// The JSON bag: its model (members, elements, keys, settings) and its reader and writer.
#include "core/JsonBag.h"
#include "platform/Currency.h"

#include "TestSupport.h"

#include <QDate>
#include <QObject>
#include <QtTest>

#include <optional>

namespace {

// The value the dev-mode query installed in initTestCase returns; init sets it false before each
// test, so only a test that turns it on sees message boxes.
bool g_devMode = false;

// An error a call raises, or nullopt.
template <typename F>
std::optional<JsonBagError> errorOf(F &&call)
{
    try {
        call();
    } catch (const JsonBagError &e) {
        return e;
    }
    return std::nullopt;
}

// Declared ahead because describe and describeBag call each other for nested bags.
QString describe(const QVariant &v);

// A bag's content with each value's kind: {a=d:1;b=[s:x,null]}.
QString describeBag(const JsonBag &bag)
{
    QStringList parts;
    for (int i = 1; i <= bag.Count(); ++i) {
        const QString value = describe(bag.Item(i));
        parts << (bag.IsArray() ? value : bag.Name(i).toString() + QLatin1Char('=') + value);
    }
    return bag.IsArray() ? QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']')
                         : QLatin1Char('{') + parts.join(QLatin1Char(';')) + QLatin1Char('}');
}

// Tags a value with its kind so tests can tell a double 1 (d:1) from a decimal 1 (m:1) or a text
// "1" (s:1).
QString describe(const QVariant &v)
{
    // An invalid variant is "empty", which is not the same as JSON null.
    if (!v.isValid()) { return QStringLiteral("empty"); }
    if (JsonBag::IsNullValue(v)) { return QStringLiteral("null"); }
    // The nested-bag check comes before the scalar ones, so a bag prints its content, not its
    // variant type.
    if (const JsonBagPtr b = JsonBag::BagOf(v)) { return describeBag(*b); }
    // The decimal type is tested by meta type before the switch, because a user type has no fixed
    // id to switch on.
    if (v.metaType() == QMetaType::fromType<JsonDecimal>()) {
        return QStringLiteral("m:") + v.value<JsonDecimal>().toText();
    }
    // The order of the checks matters: empty, then Null, then bag, then decimal, then the basic
    // kinds.
    switch (v.metaType().id()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("b:true") : QStringLiteral("b:false");
    // 17 significant digits are enough to tell any two different doubles apart.
    case QMetaType::Double: return QStringLiteral("d:") + QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QString: return QStringLiteral("s:") + v.toString();
    // An unexpected type shows as "?" plus its type name, so a failing comparison shows what was
    // stored.
    default: return QStringLiteral("?") + QString::fromLatin1(v.typeName());
    }
}

// Builds a fresh bag from text. Decimal mode is set before reading because it decides how the
// reader stores numbers.
JsonBagPtr parsed(const QString &json, bool decimalMode = false)
{
    const JsonBagPtr bag = JsonBag::create();
    // Setting it after setJSON would leave the numbers already stored as doubles; see
    // decimalModePassedDown.
    bag->setDecimalMode(decimalMode);
    bag->setJSON(json);
    return bag;
}

// Gives the member names in position order as text, "b,c,a"; on arrays these are the positions.
QString names(const JsonBag &bag)
{
    QStringList out;
    for (int i = 1; i <= bag.Count(); ++i) { out << bag.Name(i).toString(); }
    return out.join(QLatin1Char(','));
}

} // namespace

// Test functions are grouped as reader, writer and model; each group works through the public bag
// interface only.
class TestJsonBag : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // QtTest runs init before every test function and every data row.
    void init() { g_devMode = false; }

    // reader
    void read_data();
    void read();
    void readErrors_data();
    void readErrors();
    void nesting_data();
    void nesting();
    void failedReadKeepsWhatWasRead();
    void decimalModeKeepsExactAmounts();
    void decimalText_data();
    void decimalText();
    void escapeMisuseShownInDevMode();

    // writer
    void quoting_data();
    void quoting();
    void numberTexts_data();
    void numberTexts();
    void writerRefuses_data();
    void writerRefuses();
    void indentedForm();
    void indentedFormOtherSettings();
    void roundTrip_data();
    void roundTrip();

    // model
    void newBag();
    void isArrayOnlyWhileEmpty();
    void namesAreCaseSensitive();
    void rewriteMovesMemberToEnd();
    void numberKeysOnObject();
    void arrayWrites();
    void readErrorsOfItem();
    void remove_data();
    void remove();
    void removeKeepsLookupsRight_data();
    void removeKeepsLookupsRight();
    void exists_data();
    void exists();
    void itemIsReferenceCloneItemIsCopy();
    void cloneCopiesDeeply();
    void itemJson();
    void settingsCheckedAndPassedDown();
    void decimalModePassedDown();
    void misuseShownOnlyInDevMode();
    void addNewContainers();
    void enumerationGivesValues();
    void bagCannotHoldItself();
    void deepTreeBuiltByCode();
};

void TestJsonBag::initTestCase()
{
    // The bag asks this function whether to report misuse in a message box; tests turn g_devMode
    // on to see those boxes.
    JsonBag::SetDevModeQuery([] { return g_devMode; });
    // Number texts must not follow the user's locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// ---- reader ------------------------------------------------------------------------------------

void TestJsonBag::read_data()
{
    // Each row holds a JSON text, the kinds read from it, and the compact text the bag writes
    // back. Several rows show the reader accepts more than strict JSON.
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("content");
    // The compact form is also read again in read() and must give the same content.
    QTest::addColumn<QString>("compact");   // the bag written back

    QTest::newRow("empty object") << "{}" << "{}" << "{}";
    QTest::newRow("empty array") << "[]" << "[]" << "[]";
    QTest::newRow("blanks everywhere") << " \t\r\n{ \"a\"\t:\n[ 1 ,\r2 ] ,\"b\" : { } }\n "
                                       << "{a=[d:1,d:2];b={}}" << "{\"a\":[1,2],\"b\":{}}";
    // Only { or [ starts a value at the top; anything else reads nothing and raises no error, and
    // the bag stays an empty object.
    QTest::newRow("bare number leaves empty object") << "42" << "{}" << "{}";
    // Empty or blank text likewise leaves an empty object.
    QTest::newRow("empty text") << "" << "{}" << "{}";
    QTest::newRow("only blanks") << " \r\n\t" << "{}" << "{}";
    // Reading stops at the bracket that closes the top-level value; the rest of the text is
    // ignored.
    QTest::newRow("text after the end ignored") << "[1] ] trailing {" << "[d:1]" << "[1]";
    // Values do not need a comma between them: "[1 2]" reads as two elements.
    QTest::newRow("values need no comma") << "[1 2]" << "[d:1,d:2]" << "[1,2]";
    QTest::newRow("trailing comma in array") << "[1,]" << "[d:1]" << "[1]";
    QTest::newRow("trailing comma in object") << "{\"a\":1,}" << "{a=d:1}" << "{\"a\":1}";
    QTest::newRow("members need no comma") << "{\"a\":1 \"b\":2}" << "{a=d:1;b=d:2}" << "{\"a\":1,\"b\":2}";
    // A repeated name replaces the value and moves the member to the end: a=1, b=3, a=2 gives b
    // then a.
    QTest::newRow("member again replaces and moves last") << "{\"a\":1,\"b\":3,\"a\":2}"
                                                         << "{b=d:3;a=d:2}" << "{\"b\":3,\"a\":2}";
    // The reader takes whatever character follows the name as the colon, so "=" works as well.
    QTest::newRow("any character passes for the colon") << "{\"a\"=1}" << "{a=d:1}" << "{\"a\":1}";
    QTest::newRow("literals ignore case") << "[TRUE,Null,false,nULL]" << "[b:true,null,b:false,null]"
                                          << "[true,null,false,null]";
    // Leading zeros are accepted and dropped: -00.50 reads as -0.5.
    QTest::newRow("leading zeros") << "[007,-00.50]" << "[d:7,d:-0.5]" << "[7,-0.5]";
    QTest::newRow("exponents") << "[1E2,1e+2,25e-1,-1.5E-3]" << "[d:100,d:100,d:2.5,d:-0.0015]"
                               << "[100,100,2.5,-0.0015]";
    QTest::newRow("point without decimals") << "[1.]" << "[d:1]" << "[1]";
    // A number too small for a double becomes 0. A number too large is an error; see the overflow
    // rows of readErrors.
    QTest::newRow("too small becomes zero") << "[1e-400]" << "[d:0]" << "[0]";
    QTest::newRow("nested") << "{\"a\":{\"b\":[{\"c\":null},[]]}}" << "{a={b=[{c=null},[]]}}"
                            << "{\"a\":{\"b\":[{\"c\":null},[]]}}";
    // All short escapes are read. On writing, the slash is left unescaped, so the compact text
    // differs from the input there.
    QTest::newRow("escapes") << "[\"q\\\" b\\\\ s\\/ \\b\\f\\n\\r\\t\"]"
                             << QStringLiteral("[s:q\" b\\ s/ \b\f\n\r\t]")
                             << "[\"q\\\" b\\\\ s/ \\b\\f\\n\\r\\t\"]";
    // The escape letter and the hex digits may be upper case: \U00E9 reads as é.
    QTest::newRow("escape letters ignore case") << "[\"\\N\\T\\U00E9\"]" << QStringLiteral("[s:\n\t\u00e9]")
                                                << QStringLiteral("[\"\\n\\t\u00e9\"]");
    QTest::newRow("u escape") << "[\"caf\\u00e9\"]" << QStringLiteral("[s:caf\u00e9]")
                              << QStringLiteral("[\"caf\u00e9\"]");
    // A pair of escaped surrogate halves reads as one character; the writer gives both halves back
    // as upper-case escapes.
    QTest::newRow("surrogate pair") << "[\"\\ud83d\\uDE00!\"]" << QStringLiteral("[s:\U0001F600!]")
                                    << "[\"\\uD83D\\uDE00!\"]";
    // A high surrogate with no partner is kept as it is and written back escaped.
    QTest::newRow("lone surrogate kept") << "[\"\\ud83d\"]" << QStringLiteral("[s:") + QChar(0xD83D) + "]"
                                         << "[\"\\uD83D\"]";
    // An unknown escape gives its letter in lower case: \x gives x and \Q gives q.
    QTest::newRow("unknown escape gives the letter") << "[\"\\x\\Q\"]" << "[s:xq]" << "[\"xq\"]";
    QTest::newRow("bad hex gives u") << "[\"\\u12G4|\"]" << "[s:u|]" << "[\"u|\"]";
    QTest::newRow("raw non-ASCII kept") << QStringLiteral("[\"\u20b9 \u0928\"]") << QStringLiteral("[s:\u20b9 \u0928]")
                                        << QStringLiteral("[\"\u20b9 \u0928\"]");
    // Escapes are decoded in member names too.
    QTest::newRow("member names with escapes") << "{\"a\\u0062\":1}" << "{ab=d:1}" << "{\"ab\":1}";
    QTest::newRow("empty member name") << "{\"\":1}" << "{=d:1}" << "{\"\":1}";
}

// Each row is checked three ways: the kinds read, the compact text written, and that text read
// again.
void TestJsonBag::read()
{
    QFETCH(QString, json);
    QFETCH(QString, content);
    QFETCH(QString, compact);
    const JsonBagPtr bag = parsed(json);
    QCOMPARE(describeBag(*bag), content);
    QCOMPARE(bag->JSON(), compact);
    // What was written reads back to the same members, elements and kinds.
    QCOMPARE(describeBag(*parsed(compact)), content);
}

// Each row holds text that fails to read, whether decimal mode is on, and the error number and
// description expected.
void TestJsonBag::readErrors_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("decimalMode");
    QTest::addColumn<quint32>("number");
    QTest::addColumn<QString>("description");

    // Texts that end too early raise this general error instead of a positioned one.
    const quint32 invalidArgument = JsonBag::ErrInvalidArgument;
    const QString invalidArgumentText = QStringLiteral("Invalid procedure call or argument");

    // An empty value, a comma with nothing before it, is an error even though commas themselves
    // are optional.
    QTest::newRow("comma first in array") << "[,1]" << false << quint32(0x80049920u) << "Empty value at character 1";
    QTest::newRow("two commas") << "[1,,2]" << false << quint32(0x80049920u) << "Empty value at character 3";
    QTest::newRow("comma first in object") << "{ ,\"a\":1}" << false << quint32(0x80049920u) << "Empty value at character 2";
    // A number cannot start with a point after the minus; the point is at character 3 counting
    // from 1.
    QTest::newRow("point after minus") << "[-.5]" << false << quint32(0x80049928u) << "Digit expected at character 3";
    // In "[1.2.3]" the second point is the fifth character counting from 1.
    QTest::newRow("second point") << "[1.2.3]" << false << quint32(0x80049924u) << "Second decimal point at character 5";
    // Only one sign may follow the exponent letter: in "[1e+5-3]" the minus is the sixth
    // character.
    QTest::newRow("second exponent sign") << "[1e+5-3]" << false << quint32(0x8004992Cu) << "Second exponent sign at character 6";
    QTest::newRow("number runs off the end") << "[12" << false << quint32(0x80049930u)
                                             << "Ran off end of JSON text while parsing a number";
    QTest::newRow("member number runs off") << "{\"a\":1e5" << false << quint32(0x80049930u)
                                            << "Ran off end of JSON text while parsing a number";
    // 1e999 is too large for a double; the position given is where the number starts.
    QTest::newRow("double overflow") << "[1e999]" << false << quint32(0x80049934u)
                                     << "Number overflow or parse error at character 2";
    QTest::newRow("lone minus") << "[0, -]" << false << quint32(0x80049934u)
                                << "Number overflow or parse error at character 5";
    QTest::newRow("exponent without digits") << "[1e]" << false << quint32(0x80049934u)
                                             << "Number overflow or parse error at character 2";
    // In decimal mode the same number fits a double but not a decimal, so it is refused.
    QTest::newRow("decimal overflow") << "[1e30]" << true << quint32(0x80049934u)
                                      << "Number overflow or parse error at character 2";
    // 30 whole digits are more than a decimal holds, so decimal mode refuses this number.
    QTest::newRow("decimal too many whole digits") << "[123456789012345678901234567890]" << true
                                                   << quint32(0x80049934u)
                                                   << "Number overflow or parse error at character 2";
    // A number must start with a minus or a digit, so + and . give "Bad value".
    QTest::newRow("plus sign") << "[+1]" << false << quint32(0x8004993Cu) << "Bad value at character 2";
    QTest::newRow("point first") << "[.5]" << false << quint32(0x8004993Cu) << "Bad value at character 2";
    QTest::newRow("letters after a literal") << "[nullx]" << false << quint32(0x8004993Cu) << "Bad value at character 6";
    QTest::newRow("short literal") << "[tru]" << false << quint32(0x8004993Cu) << "Bad value at character 2";
    // Only space, tab, CR and LF count as blanks; a no-break space is a bad value.
    QTest::newRow("no-break space is no blank") << QStringLiteral("[\u00a01]") << false << quint32(0x8004993Cu)
                                                << "Bad value at character 2";
    QTest::newRow("single quotes") << "['a']" << false << quint32(0x8004993Cu) << "Bad value at character 2";
    // Raw control characters must be escaped in strings and names; the message gives the
    // character's hex code and its position.
    QTest::newRow("raw tab in string") << "[\"a\tb\"]" << false << quint32(0x80049938u)
                                       << "Invalid string character (hex 0009) at 4";
    QTest::newRow("raw line feed in name") << "{\"a\nb\":1}" << false << quint32(0x80049938u)
                                           << "Invalid string character (hex 000A) at 4";
    QTest::newRow("raw NUL") << QStringLiteral("[\"") + QChar(0) + "\"]" << false << quint32(0x80049938u)
                             << "Invalid string character (hex 0000) at 3";
    // A second colon is read where a value should start.
    QTest::newRow("colon as value") << "{\"a\"::1}" << false << quint32(0x800499C0u)
                                    << "Unexpected \":\" at character 6";
    // A member name must be quoted; "a" here is rejected where a comma or } is expected.
    QTest::newRow("unquoted name") << "{a:1}" << false << quint32(JsonBag::ErrExpectedCommaOrBrace)
                                   << "Expected , or } at character 1";
    QTest::newRow("stray character in object") << "{\"a\":1 x}" << false << quint32(JsonBag::ErrExpectedCommaOrBrace)
                                               << "Expected , or } at character 7";
    QTest::newRow("bracket mismatch") << "{\"a\":1]" << false << quint32(JsonBag::ErrExpectedCommaOrBrace)
                                      << "Expected , or } at character 6";
    // Every text in this group ends inside an unfinished value, and all raise the same
    // invalid-argument error.
    QTest::newRow("open bracket only") << "[" << false << invalidArgument << invalidArgumentText;
    QTest::newRow("ends after comma") << "[1, " << false << invalidArgument << invalidArgumentText;
    QTest::newRow("ends inside string") << "[\"abc" << false << invalidArgument << invalidArgumentText;
    QTest::newRow("ends inside name") << "{\"ab" << false << invalidArgument << invalidArgumentText;
    QTest::newRow("ends after name") << "{\"ab\":" << false << invalidArgument << invalidArgumentText;
    QTest::newRow("ends after backslash") << "[\"a\\" << false << invalidArgument << invalidArgumentText;
    QTest::newRow("ends inside u escape") << "[\"\\u00" << false << invalidArgument << invalidArgumentText;
    QTest::newRow("ends in nested object") << "[{\"a\":[]" << false << invalidArgument << invalidArgumentText;
}

// Reads into a plain bag with the row's decimal mode and compares the error's number, description
// and source.
void TestJsonBag::readErrors()
{
    QFETCH(QString, json);
    QFETCH(bool, decimalMode);
    QFETCH(quint32, number);
    QFETCH(QString, description);
    JsonBag bag;
    // Decimal mode must be set before setJSON for the decimal rows to fail.
    bag.setDecimalMode(decimalMode);
    const auto e = errorOf([&] { bag.setJSON(json); });
    QVERIFY(e);
    QCOMPARE(quint32(e->number()), number);
    QCOMPARE(e->description(), description);
    // Errors numbered above 0xFFFF carry "JsonBag" as their source; smaller numbers carry the
    // other source name.
    QCOMPARE(e->source(), number > 0xFFFFu ? QStringLiteral("JsonBag") : QStringLiteral("Ornivex"));
}

// Rows at MaxNesting read and write back unchanged; one level more fails with a position. For
// arrays the position is limit + 1, the bracket that goes too deep.
void TestJsonBag::nesting_data()
{
    QTest::addColumn<QString>("json");
    // 0 means the text must read and write back unchanged.
    QTest::addColumn<qsizetype>("errorAt");   // 0: reads and writes back unchanged
    const int limit = JsonBag::MaxNesting;

    // limit opening brackets followed by limit closing ones is exactly as deep as allowed.
    QTest::newRow("arrays at the limit") << QString(limit, QLatin1Char('[')) + QString(limit, QLatin1Char(']'))
                                         << qsizetype(0);
    // Fails at the (limit + 1)th bracket, character limit + 1.
    QTest::newRow("arrays one past the limit") << QString(limit + 1, QLatin1Char('[')) + QString(limit + 1, QLatin1Char(']'))
                                               << qsizetype(limit + 1);
    // The depth check fires before the end of the text is reached, so the same position is
    // reported.
    QTest::newRow("100000 open brackets") << QString(100000, QLatin1Char('[')) << qsizetype(limit + 1);
    // limit - 1 wrappers plus the inner {} give exactly limit levels.
    QTest::newRow("objects at the limit") << QStringLiteral("{\"a\":").repeated(limit - 1) + "{}" + QString(limit - 1, QLatin1Char('}'))
                                          << qsizetype(0);
    // Each wrapper is 5 characters, so the (limit + 1)th brace is at 5 × limit + 1.
    QTest::newRow("100000 nested members") << QStringLiteral("{\"a\":").repeated(100000) << qsizetype(1 + 5 * limit);
}

// At the limit the bag must also write and clone without error; past it only the error matters.
void TestJsonBag::nesting()
{
    QFETCH(QString, json);
    QFETCH(qsizetype, errorAt);
    JsonBag bag;
    const auto e = errorOf([&] { bag.setJSON(json); });
    if (errorAt == 0) {
        QVERIFY(!e);
        // Written back, the text is identical, since it holds no blanks.
        QCOMPARE(bag.JSON(), json);
        // Clone walks the same depth, and the copy writes the same text.
        const JsonBagPtr copy = bag.Clone();
        QCOMPARE(copy->JSON(), json);
    } else {
        QVERIFY(e);
        QCOMPARE(quint32(e->number()), quint32(JsonBag::ErrNestingTooDeep));
        // QVERIFY2 prints the whole description when the position does not match.
        QVERIFY2(e->description().endsWith(QStringLiteral(" at character ") + QString::number(errorAt)),
                 qPrintable(e->description()));
    }
}

// A failed read keeps what was read before the error. Reading first empties the bag, so the old
// "old" member is gone.
void TestJsonBag::failedReadKeepsWhatWasRead()
{
    JsonBag bag;
    bag.setJSON(QStringLiteral("{\"old\":1}"));
    // The read stops at x, after three elements.
    QVERIFY(errorOf([&] { bag.setJSON(QStringLiteral("[1,\"two\",[3],x]")); }));
    // The elements read before x remain, including the nested [3].
    QCOMPARE(describeBag(bag), QStringLiteral("[d:1,s:two,[d:3]]"));

    // A string that is not closed is kept and the read fails at the next character.
    QVERIFY(errorOf([&] { bag.setJSON(QStringLiteral("[\"abc")); }));
    // The unclosed string is stored, and the error is raised only after it.
    QCOMPARE(describeBag(bag), QStringLiteral("[s:abc]"));

    // The bag reads afresh afterwards.
    bag.setJSON(QStringLiteral("{\"a\":true}"));
    QCOMPARE(describeBag(bag), QStringLiteral("{a=b:true}"));
}

// In decimal mode numbers are stored as JsonDecimal (m:). Their text keeps exact digits, drops
// trailing zeros and converts to Currency without going through double.
void TestJsonBag::decimalModeKeepsExactAmounts()
{
    JsonBag bag;
    bag.setDecimalMode(true);
    bag.setJSON(QStringLiteral("{\"rate\":1.5,\"total\":12345678901.2345,\"tiny\":0.1,"
                               "\"big\":79228162514264337593543950335,\"lines\":[{\"amt\":0.30}]}"));
    // 0.30 is stored as 0.3, and the largest decimal keeps all 29 digits.
    QCOMPARE(describeBag(bag), QStringLiteral("{rate=m:1.5;total=m:12345678901.2345;tiny=m:0.1;"
                                              "big=m:79228162514264337593543950335;lines=[{amt=m:0.3}]}"));
    // Amounts reach Currency exactly, directly or through the usual variant conversion.
    const JsonDecimal total = bag.Item(QStringLiteral("total")).value<JsonDecimal>();
    // Currency keeps four decimals as a raw integer: 12345678901.2345 × 10000 = 123456789012345.
    QCOMPARE(total.toCurrency(), std::optional<Currency>(Currency::fromRaw(123456789012345LL)));
    QCOMPARE(Currency::fromVariant(bag.Item(QStringLiteral("total"))).raw(), 123456789012345LL);
    // The variant conversion gives the double nearest to 0.1, the same as the literal.
    QCOMPARE(bag.Item(QStringLiteral("tiny")).toDouble(), 0.1);
    // The largest decimal is too big for Currency, so toCurrency gives nullopt.
    QVERIFY(!bag.Item(QStringLiteral("big")).value<JsonDecimal>().toCurrency());
    // The nested bag read in decimal mode reads in decimal mode too.
    const JsonBagPtr line = JsonBag::BagOf(JsonBag::BagOf(bag.Item(QStringLiteral("lines")))->Item(1));
    // A nested bag created while reading takes the reader's decimal mode.
    QVERIFY(line->DecimalMode());
    // Written back without exponent and without binary noise.
    QCOMPARE(bag.JSON(), QStringLiteral("{\"rate\":1.5,\"total\":12345678901.2345,\"tiny\":0.1,"
                                        "\"big\":79228162514264337593543950335,\"lines\":[{\"amt\":0.3}]}"));

    // Currency written into a bag keeps its exact text.
    JsonBag out;
    // Currency raw -12345 is -1.2345, and it is written with its exact text.
    out.setItem(QStringLiteral("amount"), QVariant::fromValue(Currency::fromRaw(-12345)));
    QCOMPARE(out.JSON(), QStringLiteral("{\"amount\":-1.2345}"));
}

// Each row holds a number text, the decimal text it should give (empty when refused), and the
// Currency raw value expected. A raw of -1 means the value need not fit Currency.
void TestJsonBag::decimalText_data()
{
    QTest::addColumn<QString>("text");
    // An empty value means fromText refuses the text.
    QTest::addColumn<QString>("value");       // empty: refused
    // Currency raw values are the amount × 10000, rounded half to even.
    QTest::addColumn<qint64>("currencyRaw");

    // 1.50 × 10000 = 15000.
    QTest::newRow("trailing zeros") << "1.50" << "1.5" << qint64(15000);
    QTest::newRow("leading zeros") << "007" << "7" << qint64(70000);
    QTest::newRow("minus zero") << "-0.00" << "0" << qint64(0);
    QTest::newRow("exponent") << "1.5e-3" << "0.0015" << qint64(15);
    QTest::newRow("upper E and plus") << "25E+2" << "2500" << qint64(25000000);
    // 0.12345 × 10000 = 1234.5, a tie, which rounds to the even 1234.
    QTest::newRow("half to even down") << "0.12345" << "0.12345" << qint64(1234);
    // 0.12355 × 10000 = 1235.5, a tie, which rounds to the even 1236.
    QTest::newRow("half to even up") << "0.12355" << "0.12355" << qint64(1236);
    // -20000.5 rounds to the even -20000.
    QTest::newRow("negative half") << "-2.00005" << "-2.00005" << qint64(-20000);
    // The largest decimal, 29 digits, does not fit Currency.
    QTest::newRow("largest") << "79228162514264337593543950335" << "79228162514264337593543950335" << qint64(-1);
    QTest::newRow("one past largest") << "79228162514264337593543950336" << "" << qint64(0);
    // 1e28 is written in full, with 29 digits, and is still within range.
    QTest::newRow("1e28") << "1e28" << "10000000000000000000000000000" << qint64(-1);
    QTest::newRow("1e29 too large") << "1e29" << "" << qint64(0);
    // All 28 decimals are kept; × 10000 gives 79228.16…, so the raw value is 79228.
    QTest::newRow("28 decimals kept") << "7.9228162514264337593543950335" << "7.9228162514264337593543950335"
                                      << qint64(79228);
    // 29 decimals round to 28: the last "89" becomes "9". The Currency raw is 1234.567… rounded up
    // to 1235.
    QTest::newRow("beyond 28 decimals rounds") << "0.12345678901234567890123456789"
                                               << "0.1234567890123456789012345679" << qint64(1235);
    // 32 significant digits are cut to 29, keeping 9 of the 12 decimals.
    QTest::newRow("too many digits rounds") << "12345678901234567890.123456789012"
                                            << "12345678901234567890.123456789" << qint64(-1);
    // The digit after the 28th decimal is exactly half: 2.5 units rounds to the even 2.
    QTest::newRow("tie at 28 decimals to even, down") << "0.00000000000000000000000000025" << "0.0000000000000000000000000002" << qint64(0);
    QTest::newRow("tie at 28 decimals to even, up") << "0.00000000000000000000000000015" << "0.0000000000000000000000000002" << qint64(0);
    // Anything above half rounds up: 2.501 units gives 3.
    QTest::newRow("above the tie rounds up") << "0.0000000000000000000000000002501" << "0.0000000000000000000000000003" << qint64(0);
    QTest::newRow("tiny rounds to zero") << "1e-30" << "0" << qint64(0);
    // 28 zeros then 51: 0.51 of the smallest unit rounds up to 1e-28.
    QTest::newRow("tiny rounds up") << "0.000000000000000000000000000051" << "0.0000000000000000000000000001"
                                    << qint64(0);
    QTest::newRow("no digits") << "-" << "" << qint64(0);
    QTest::newRow("exponent without digits") << "1e" << "" << qint64(0);
    // Only a point marks decimals, so "1,5" is refused.
    QTest::newRow("comma is no decimal mark") << "1,5" << "" << qint64(0);
}

// Each accepted row also checks that the written text reads back to an equal decimal, then checks
// the Currency result.
void TestJsonBag::decimalText()
{
    QFETCH(QString, text);
    QFETCH(QString, value);
    QFETCH(qint64, currencyRaw);
    const auto d = JsonDecimal::fromText(text);
    if (value.isEmpty()) {
        QVERIFY(!d);
        return;
    }
    QVERIFY(d);
    QCOMPARE(d->toText(), value);
    // Reading toText's output back gives the same decimal.
    QCOMPARE(*JsonDecimal::fromText(value), *d);
    const auto c = d->toCurrency();
    if (currencyRaw == -1) {
        // For -1 rows either no Currency is given or the value text is longer than 15 characters.
        QVERIFY(!c || value.size() > 15);
    } else {
        QVERIFY(c);
        QCOMPARE(c->raw(), currencyRaw);
    }
}

// Bad escapes are read silently normally; in dev mode each one also shows an "Error" box with an
// OK button. A u escape cut short by the end is reported as well, before the read fails.
void TestJsonBag::escapeMisuseShownInDevMode()
{
    ScriptedBoxes boxes;
    JsonBag bag;
    // With dev mode off no box appears.
    bag.setJSON(QStringLiteral("[\"\\x\"]"));
    QCOMPARE(boxes.calls.size(), 0);

    g_devMode = true;
    // Two bad escapes give two boxes, one each.
    bag.setJSON(QStringLiteral("[\"\\x\",\"\\u12G4\"]"));   // unknown letter, bad hex digits
    QCOMPARE(describeBag(bag), QStringLiteral("[s:x,s:u]"));
    // Each box shows only the word "Error" as its prompt.
    QCOMPARE(boxes.prompts(), QStringList({"Error", "Error"}));
    QCOMPARE(boxes.calls.first().title, QStringLiteral("Ornivex"));
    QCOMPARE(boxes.calls.first().style, int(vb::vbOKOnly));

    // A u escape cut short by the end of the text is reported before the read fails.
    boxes.clear();
    // The text ends inside the u escape; the box comes first, then the invalid-argument error.
    const auto e = errorOf([&] { bag.setJSON(QStringLiteral("[\"\\u41")); });
    QVERIFY(e);
    QCOMPARE(quint32(e->number()), quint32(JsonBag::ErrInvalidArgument));
    QCOMPARE(boxes.prompts(), QStringList({"Error"}));
    // The string read so far is stored despite the failure, as in failedReadKeepsWhatWasRead.
    QCOMPARE(describeBag(bag), QStringLiteral("[s:A]"));
}

// ---- writer ------------------------------------------------------------------------------------

void TestJsonBag::quoting_data()
{
    // Each row gives a text and its quoted JSON form. Quote, backslash and control characters are
    // escaped, as are certain invisible and special characters. Other non-ASCII text and the slash
    // are written unchanged.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");

    // Plain printable ASCII passes through untouched.
    QTest::newRow("plain ASCII") << "Ganesh & Sons #12 ~" << "\"Ganesh & Sons #12 ~\"";
    QTest::newRow("slash unchanged") << "a/b" << "\"a/b\"";
    QTest::newRow("quote and backslash") << "say \"hi\" \\o/" << "\"say \\\"hi\\\" \\\\o/\"";
    QTest::newRow("short escapes") << "\b\f\n\r\t" << "\"\\b\\f\\n\\r\\t\"";
    QTest::newRow("other control characters") << QStringLiteral("\x01\x1f") << "\"\\u0001\\u001F\"";
    QTest::newRow("NUL") << QString(QChar(0)) << "\"\\u0000\"";
    // DEL and the C1 control range are escaped too, not only characters below space.
    QTest::newRow("DEL and C1") << QStringLiteral("\u007f\u0085\u009f") << "\"\\u007F\\u0085\\u009F\"";
    QTest::newRow("Latin-1 letters unchanged") << QStringLiteral("\u00a0\u00e9\u00ff") << QStringLiteral("\"\u00a0\u00e9\u00ff\"");
    QTest::newRow("Indian scripts and rupee unchanged") << QStringLiteral("\u0928\u092e\u0938\u094d\u0924\u0947 \u20b9")
                                                        << QStringLiteral("\"\u0928\u092e\u0938\u094d\u0924\u0947 \u20b9\"");
    QTest::newRow("invisible characters") << QStringLiteral("\u034f\u200b\u200f\u2028\u202e\u2060")
                                          << "\"\\u034F\\u200B\\u200F\\u2028\\u202E\\u2060\"";
    // The characters just outside each escaped range (200A before 200B, 2010 after 200F, and so
    // on) are left as they are.
    QTest::newRow("around the ranges unchanged") << QStringLiteral("\u200a\u2010\u2027\u202f\u205f\u2061")
                                                 << QStringLiteral("\"\u200a\u2010\u2027\u202f\u205f\u2061\"");
    // Among the selectors, FE01 and FE0F are escaped while FE00 and FE10 are not.
    QTest::newRow("variation selectors") << QStringLiteral("\ufe00\ufe01\ufe0f\ufe10")
                                         << QStringLiteral("\"\ufe00\\uFE01\\uFE0F\ufe10\"");
    // FEFF and FFFD are escaped; FFFC is not.
    QTest::newRow("BOM and replacement") << QStringLiteral("\ufeff\ufffd\ufffc") << QStringLiteral("\"\\uFEFF\\uFFFD\ufffc\"");
    // A character beyond 16 bits is written as two escaped surrogate halves.
    QTest::newRow("surrogate pair as two escapes") << QStringLiteral("\U0001F600") << "\"\\uD83D\\uDE00\"";
}

// The same text is stored as a name and as a value, so both quoting paths are checked. The result
// is read back to prove nothing is lost.
void TestJsonBag::quoting()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    JsonBag bag;
    // setItem with a text key on an object adds a member named by that text.
    bag.setItem(text, text);   // as a name and as a value
    const QString json = bag.JSON();
    QCOMPARE(json, QLatin1Char('{') + written + QLatin1Char(':') + written + QLatin1Char('}'));
    const JsonBagPtr back = parsed(json);
    // Reading the written text returns the original name and value.
    QCOMPARE(back->Name(1).toString(), text);
    QCOMPARE(back->Item(text).toString(), text);
}

// Each row gives a value of some number-like type and the text the writer makes for it. Whole
// doubles up to 15 digits are written plainly; larger or very small ones use an exponent with at
// least two digits.
void TestJsonBag::numberTexts_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("true") << QVariant(true) << "true";
    QTest::newRow("false") << QVariant(false) << "false";
    QTest::newRow("double with decimals") << QVariant(1.5) << "1.5";
    QTest::newRow("whole double") << QVariant(42.0) << "42";
    QTest::newRow("negative") << QVariant(-2.25) << "-2.25";
    QTest::newRow("zero") << QVariant(0.0) << "0";
    // Negative zero is written as 0.
    QTest::newRow("negative zero") << QVariant(-0.0) << "0";
    // The full shortest text that reads back to the same double, so 0.1 + 0.2 shows its last
    // digit.
    QTest::newRow("every digit kept") << QVariant(0.1 + 0.2) << "0.30000000000000004";
    // 15 whole digits still written without exponent.
    QTest::newRow("15 whole digits plain") << QVariant(123456789012345.0) << "123456789012345";
    // 1e15 has 16 digits and switches to exponent form.
    QTest::newRow("1e15 in exponent form") << QVariant(1e15) << "1e+15";
    QTest::newRow("small plain") << QVariant(0.0001) << "0.0001";
    // 0.0001 is plain, while 1.5e-5 is written as 1.5e-05.
    QTest::newRow("smaller in exponent form") << QVariant(1.5e-5) << "1.5e-05";
    QTest::newRow("huge") << QVariant(-1.7976931348623157e308) << "-1.7976931348623157e+308";
    QTest::newRow("short int") << QVariant::fromValue(short(-7)) << "-7";
    QTest::newRow("int") << QVariant(2147483647) << "2147483647";
    QTest::newRow("byte") << QVariant::fromValue(uchar(200)) << "200";
    // 2^53 + 1 has no exact double, so it is written from the integer, digit for digit.
    QTest::newRow("64-bit integer") << QVariant::fromValue(qint64(-9007199254740993LL)) << "-9007199254740993";
    // A float is written with the shortest float text, "1.1", not the longer text of its double
    // value.
    QTest::newRow("single") << QVariant::fromValue(1.1f) << "1.1";
    // Floats switch to exponent form at a smaller size than doubles.
    QTest::newRow("large single") << QVariant::fromValue(12345678.0f) << "1.2345678e+07";
    // Currency raw 12345000 ÷ 10000 = 1234.5.
    QTest::newRow("currency") << QVariant::fromValue(Currency::fromRaw(12345000)) << "1234.5";
    QTest::newRow("whole currency") << QVariant::fromValue(Currency(3)) << "3";
    QTest::newRow("decimal") << QVariant::fromValue(*JsonDecimal::fromText(u"-12.50")) << "-12.5";
}

// Each value goes into an array of one element, so the written text is "[" + number + "]".
void TestJsonBag::numberTexts()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    JsonBag bag;
    bag.setIsArray(true);
    bag.append(value);
    QCOMPARE(bag.JSON(), QLatin1Char('[') + text + QLatin1Char(']'));
    // The number read back is the number written.
    if (value.metaType().id() == QMetaType::Double) {
        // Only doubles are compared after reading, because the reader gives doubles for all
        // numbers outside decimal mode.
        QCOMPARE(parsed(bag.JSON())->Item(1).toDouble(), value.toDouble());
    }
}

// Each row gives a value the writer cannot turn into JSON and the error expected. The value sits
// one level down, so the error comes from a nested write.
void TestJsonBag::writerRefuses_data()
{
    QTest::addColumn<bool>("inArray");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<quint32>("number");
    QTest::addColumn<QString>("description");

    // The message includes the member's name, or nothing for an element, and a type number.
    QTest::newRow("date member") << false << QVariant(QDateTime(QDate(2024, 4, 1), QTime(0, 0), Qt::UTC))
                                 << quint32(0x80049944u) << "\"Item x\" unknown/unsupported type = 7";
    QTest::newRow("date element") << true << QVariant(QDate(2024, 4, 1))
                                  << quint32(0x80049944u) << "\"Item \" unknown/unsupported type = 7";
    QTest::newRow("plain list") << false << QVariant(QVariantList{1, 2}) << quint32(0x80049944u)
                                << "\"Item x\" unknown/unsupported type = 8204";
    QTest::newRow("text list") << true << QVariant(QStringList{"a"}) << quint32(0x80049944u)
                               << "\"Item \" unknown/unsupported type = 8200";
    // NaN and infinity have no JSON form; the message shows the value's text.
    QTest::newRow("not a number") << false << QVariant(qQNaN()) << quint32(0x80049940u)
                                  << "Item \"x\" value nan failed to serialize";
    QTest::newRow("infinite element") << true << QVariant(qInf()) << quint32(0x80049940u)
                                      << "Item \"\" value inf failed to serialize";
    QTest::newRow("money overflow member") << false << QVariant::fromValue(Currency::overflow())
                                           << quint32(0x80049940u) << "Item \"x\" value Overflow failed to serialize";
    QTest::newRow("money overflow element") << true << QVariant::fromValue(Currency::fromRaw(Currency::MaxRaw) + Currency(1))
                                            << quint32(0x80049940u) << "Item \"\" value Overflow failed to serialize";
    // A variant holding a plain object pointer gives a type mismatch.
    QTest::newRow("other object") << false << QVariant::fromValue(static_cast<QObject *>(nullptr))
                                  << quint32(JsonBag::ErrTypeMismatch) << "Type mismatch";
    // A bag variant whose pointer is empty gives "object not set".
    QTest::newRow("released bag") << true << JsonBag::FromBag(JsonBagPtr())
                                  << quint32(JsonBag::ErrObjectNotSet)
                                  << "Object variable or With block variable not set";
}

// The refused value is put one level down, in inner, so the error must pass up through the outer
// JSON() call.
void TestJsonBag::writerRefuses()
{
    QFETCH(bool, inArray);
    QFETCH(QVariant, value);
    QFETCH(quint32, number);
    QFETCH(QString, description);
    JsonBag bag;
    bag.setIsArray(inArray);
    // The inner container is added as an element in an array and as member "inner" in an object.
    const JsonBagPtr inner = inArray ? bag.AddNewArray() : bag.AddNewObject(QStringLiteral("inner"));
    // On an array a Null key appends; on an object the name "x" is used.
    inner->setItem(inArray ? JsonBag::Null() : QVariant(QStringLiteral("x")), value);
    // (void) drops the text, because only the thrown error matters.
    const auto e = errorOf([&] { (void)bag.JSON(); });
    QVERIFY(e);
    QCOMPARE(quint32(e->number()), number);
    QCOMPARE(e->description(), description);
    // Nothing is left over for the next write.
    inner->Remove(inArray ? QVariant(1) : QVariant(QStringLiteral("x")));
    // After the value is removed, the next write succeeds, so the failed write left nothing
    // behind.
    QCOMPARE(bag.JSON(), inArray ? QStringLiteral("[[]]") : QStringLiteral("{\"inner\":{}}"));
}

// With Whitespace on, each level is indented by WhitespaceIndent spaces (4 by default) and lines
// end with CRLF. Empty containers stay on one line, and no space follows a colon.
void TestJsonBag::indentedForm()
{
    JsonBag bag;
    bag.setJSON(QStringLiteral("{\"a\":[1,2],\"b\":{}}"));
    QCOMPARE(bag.JSON(), QStringLiteral("{\"a\":[1,2],\"b\":{}}"));
    bag.setWhitespace(true);
    // "[" ends the "a" line and the elements get one more level of indent.
    const QStringList lines = {"{", "    \"a\":[", "        1,", "        2", "    ],", "    \"b\":{}", "}"};
    QCOMPARE(bag.JSON(), lines.join(QStringLiteral("\r\n")));
    // Read back, the indented text gives the same bag.
    QCOMPARE(describeBag(*parsed(bag.JSON())), QStringLiteral("{a=[d:1,d:2];b={}}"));
}

// Indent 2 and a bare LF are set on the outer bag and passed down. A nested bag written as its own
// root uses its own settings.
void TestJsonBag::indentedFormOtherSettings()
{
    JsonBag bag;
    bag.setIsArray(true);
    bag.append(QStringLiteral("x"));
    const JsonBagPtr obj = bag.AddNewObject();
    obj->setItem(QStringLiteral("k"), true);
    obj->AddNewArray(QStringLiteral("e"));
    obj->AddNewArray(QStringLiteral("l"))->append(JsonBag::Null());
    bag.setWhitespace(true);
    bag.setWhitespaceIndent(2);
    bag.setWhitespaceNewLine(QStringLiteral("\n"));
    // Three levels deep, the null sits 6 spaces in.
    QCOMPARE(bag.JSON(), QStringLiteral("[\n  \"x\",\n  {\n    \"k\":true,\n    \"e\":[],\n    \"l\":[\n"
                                        "      null\n    ]\n  }\n]"));
    // Only the settings of the bag being written count.
    obj->setWhitespace(false);
    // Only obj's own Whitespace setting counts when obj itself is written.
    QCOMPARE(obj->JSON(), QStringLiteral("{\"k\":true,\"e\":[],\"l\":[null]}"));
    // When bag is written, bag's setting governs obj's lines even though obj has whitespace off.
    QVERIFY(bag.JSON().contains(QStringLiteral("\n    \"k\":true,\n")));
}

// Every pairing of double or decimal reading with compact or indented writing.
void TestJsonBag::roundTrip_data()
{
    QTest::addColumn<bool>("decimalMode");
    QTest::addColumn<bool>("whitespace");
    QTest::newRow("double, compact") << false << false;
    QTest::newRow("double, indented") << false << true;
    QTest::newRow("decimal, compact") << true << false;
    QTest::newRow("decimal, indented") << true << true;
}

void TestJsonBag::roundTrip()
{
    QFETCH(bool, decimalMode);
    QFETCH(bool, whitespace);
    // The document mixes escapes, nested arrays and objects, negative and tiny numbers, null, an
    // empty array, and names that differ only in case.
    const QString doc = QStringLiteral(
        "{\"invoice\":{\"no\":\"INV/24-25/0001\",\"party\":{\"name\":\"M\\u00fcller & \\\"Sons\\\"\","
        "\"gstin\":\"27AAPFU0939F1ZV\"},\"lines\":[{\"item\":\"Tea\",\"qty\":2.5,\"rate\":180.40,"
        "\"tax\":[{\"CGST\":2.5},{\"SGST\":2.5}]},{\"item\":\"\\u20b9 note\\n\",\"qty\":-1,\"rate\":1e-7,"
        "\"big\":1.2345678901234567e+300}],\"paid\":false,\"ref\":null,\"tags\":[]},\"ID\":1,\"id\":2}");
    // A decimal has no room for the huge number.
    const QString used = decimalMode ? QString(doc).remove(QStringLiteral(",\"big\":1.2345678901234567e+300")) : doc;
    // Reading, writing and reading again must give the same kinds and values.
    const JsonBagPtr first = parsed(used, decimalMode);
    first->setWhitespace(whitespace);
    const QString text = first->JSON();
    const JsonBagPtr second = parsed(text, decimalMode);
    // The bag read back matches the original bag.
    QCOMPARE(describeBag(*second), describeBag(*first));
    // Written again with the same settings, the text is the same.
    second->setWhitespace(whitespace);
    // Writing is stable: the same bag and settings give the same text.
    QCOMPARE(second->JSON(), text);
    // The other writer form carries the same content.
    second->setWhitespace(!whitespace);
    QCOMPARE(describeBag(*parsed(second->JSON(), decimalMode)), describeBag(*first));
    // 180.40 is kept as 180.4 in both modes; only the kind tag differs.
    QVERIFY(describeBag(*first).contains(decimalMode ? QStringLiteral("rate=m:180.4") : QStringLiteral("rate=d:180.4")));
}

// ---- model -------------------------------------------------------------------------------------

void TestJsonBag::newBag()
{
    // A new bag is an empty object in double mode, compact, with indent 4 and CRLF.
    JsonBag bag;
    QCOMPARE(bag.Count(), 0);
    QVERIFY(!bag.IsArray());
    QVERIFY(!bag.DecimalMode());
    QVERIFY(!bag.Whitespace());
    // 4 is the default indent, used once Whitespace is turned on.
    QCOMPARE(bag.WhitespaceIndent(), qint16(4));
    QCOMPARE(bag.WhitespaceNewLine(), QStringLiteral("\r\n"));
    // Version gives two parts as texts.
    QCOMPARE(bag.Version(), QStringList({"2", "4"}));
    QCOMPARE(bag.JSON(), QStringLiteral("{}"));
}

// The kind can change only while the bag is empty. Setting it to the value it already has is
// refused too, and the kind stays an array.
void TestJsonBag::isArrayOnlyWhileEmpty()
{
    JsonBag bag;
    bag.setIsArray(true);
    bag.append(1);
    // Both values throw once an element exists.
    for (const bool value : {true, false}) {
        const auto e = errorOf([&] { bag.setIsArray(value); });
        QVERIFY(e);
        QCOMPARE(quint32(e->number()), quint32(0x80049900u));
        QCOMPARE(e->source(), QStringLiteral("JsonBag"));
        QCOMPARE(e->description(), QStringLiteral("Cannot change IsArray setting after items have been added"));
        QVERIFY(bag.IsArray());
    }
    bag.setWhitespace(true);
    // Clear empties the bag and returns it to an object, but keeps settings such as Whitespace.
    bag.Clear();
    QCOMPARE(bag.Count(), 0);
    QVERIFY(!bag.IsArray());
    // Only content and kind are reset by Clear.
    QVERIFY(bag.Whitespace());   // settings survive Clear
    bag.setIsArray(true);
    QVERIFY(bag.IsArray());
    // Reading JSON text empties the bag and sets its kind from the text.
    bag.append(1);
    // setJSON empties the bag and takes its kind from the text, even on a bag holding elements.
    bag.setJSON(QStringLiteral("{\"a\":1}"));
    QVERIFY(!bag.IsArray());
}

// Names match exactly; "id", "ID" and "Id" are three different keys.
void TestJsonBag::namesAreCaseSensitive()
{
    JsonBag bag;
    bag.setItem(QStringLiteral("id"), 1);
    bag.setItem(QStringLiteral("ID"), 2);
    QCOMPARE(bag.Count(), 2);
    QVERIFY(!bag.Exists(QStringLiteral("Id")));
    QCOMPARE(bag.Item(QStringLiteral("id")).toInt(), 1);
    QCOMPARE(bag.Item(QStringLiteral("ID")).toInt(), 2);
    QVERIFY(!bag.Item(QStringLiteral("Id")).isValid());
    // Removing a name that is not present does nothing and raises no error.
    bag.Remove(QStringLiteral("iD"));
    QCOMPARE(bag.Count(), 2);
    QCOMPARE(bag.JSON(), QStringLiteral("{\"id\":1,\"ID\":2}"));
    // Also when read from text.
    QCOMPARE(describeBag(*parsed(QStringLiteral("{\"Rate\":1,\"rate\":2,\"RATE\":3}"))),
             QStringLiteral("{Rate=d:1;rate=d:2;RATE=d:3}"));
}

// Writing an existing name replaces its value and moves the member to the end, so positions shift.
void TestJsonBag::rewriteMovesMemberToEnd()
{
    JsonBag bag;
    bag.setItem(QStringLiteral("a"), 1);
    bag.setItem(QStringLiteral("b"), 2);
    bag.setItem(QStringLiteral("c"), 3);
    bag.setItem(QStringLiteral("a"), 4);
    // a moves behind c.
    QCOMPARE(names(bag), QStringLiteral("b,c,a"));
    QCOMPARE(bag.JSON(), QStringLiteral("{\"b\":2,\"c\":3,\"a\":4}"));
    // Position 1 is now b, the first member left at the front.
    QCOMPARE(bag.Item(1).toInt(), 2);
    QCOMPARE(bag.Item(QStringLiteral("a")).toInt(), 4);
    QCOMPARE(bag.Item(QStringLiteral("b")).toInt(), 2);
}

// On an object, non-text keys are reported in dev mode but stored. The name keeps its original
// type, is written as text, and matches the same text when looked up.
void TestJsonBag::numberKeysOnObject()
{
    ScriptedBoxes boxes;
    g_devMode = true;
    JsonBag bag;
    bag.setItem(5, QStringLiteral("five"));
    bag.setItem(1.5, QStringLiteral("one and a half"));
    // Two boxes, one for the integer key and one for the double key.
    QCOMPARE(boxes.calls.size(), 2);   // a key that is not text is a misuse
    // The stored name stays an int, not converted to text.
    QCOMPARE(bag.Name(1).metaType().id(), int(QMetaType::Int));
    QCOMPARE(bag.Name(1).toInt(), 5);
    QCOMPARE(bag.Item(QStringLiteral("5")).toString(), QStringLiteral("five"));
    QCOMPARE(bag.JSON(), QStringLiteral("{\"5\":\"five\",\"1.5\":\"one and a half\"}"));
    // The same name as text is the same member.
    bag.setItem(QStringLiteral("5"), QStringLiteral("FIVE"));
    // Writing "5" as text replaces the member named by int 5; the count stays 2.
    QCOMPARE(bag.Count(), 2);
    // The member moved to the end, now named by the text "5".
    QCOMPARE(bag.Name(2).toString(), QStringLiteral("5"));
    // A Null key has no text form.
    const auto e = errorOf([&] { bag.setItem(JsonBag::Null(), 1); });
    QVERIFY(e);
    // The failed write leaves the bag unchanged.
    QCOMPARE(quint32(e->number()), quint32(JsonBag::ErrInvalidUseOfNull));
    QCOMPARE(bag.Count(), 2);
}

// On an array, positions past the end append and in-range positions replace. A Null or missing key
// appends, while 0 and negative positions throw.
void TestJsonBag::arrayWrites()
{
    ScriptedBoxes boxes;
    JsonBag bag;
    bag.setIsArray(true);
    bag.append(QStringLiteral("a"));
    bag.append(QStringLiteral("b"));
    // Any position beyond Count appends at Count + 1, here 3.
    bag.setItem(7, QStringLiteral("c"));   // beyond the end: appended at 3
    QCOMPARE(bag.JSON(), QStringLiteral("[\"a\",\"b\",\"c\"]"));
    // A Null key appends, as does an invalid variant.
    bag.setItem(JsonBag::Null(), QStringLiteral("d"));
    bag.setItem(QVariant(), QStringLiteral("e"));   // no key at all appends too
    bag.setItem(2, QStringLiteral("B"));   // in place
    QCOMPARE(bag.JSON(), QStringLiteral("[\"a\",\"B\",\"c\",\"d\",\"e\"]"));
    // Positions start at 1, so 0 and -1 are refused.
    for (const QVariant &bad : {QVariant(0), QVariant(-1)}) {
        const auto e = errorOf([&] { bag.setItem(bad, QStringLiteral("x")); });
        QVERIFY(e);
        QCOMPARE(quint32(e->number()), quint32(JsonBag::ErrInvalidArgument));
    }
    QCOMPARE(bag.Count(), 5);
    QCOMPARE(names(bag), QStringLiteral("1,2,3,4,5"));
    // Name on an array returns the position given without checking it against Count.
    QCOMPARE(bag.Name(7).toInt(), 7);   // arrays give the index back unchecked
    QCOMPARE(boxes.calls.size(), 0);

    g_devMode = true;
    // A text key on an array is a misuse; in dev mode it is reported, then appended like a Null
    // key.
    bag.setItem(QStringLiteral("name"), QStringLiteral("f"));   // misuse, then appended
    QCOMPARE(boxes.calls.size(), 1);
    QCOMPARE(bag.Item(6).toString(), QStringLiteral("f"));
    QCOMPARE(bag.Name(6).toInt(), 6);
}

// Item, CloneItem, ItemIsJSON and ItemJSON all reject a bad key with the same error number. A
// double position is rounded half to even.
void TestJsonBag::readErrorsOfItem()
{
    JsonBag bag;
    bag.setJSON(QStringLiteral("{\"a\":1,\"b\":2}"));
    struct Case { QVariant key; quint32 number; };
    // Keys: Null, empty, 0, beyond Count, a double too large for an int position, and a date.
    const QList<Case> cases = {
        {JsonBag::Null(), JsonBag::ErrInvalidUseOfNull}, {QVariant(), JsonBag::ErrInvalidUseOfNull},
        {0, JsonBag::ErrInvalidArgument}, {3, JsonBag::ErrInvalidArgument},
        {QVariant(1e12), JsonBag::ErrOverflow}, {QVariant(QDate(2024, 1, 1)), JsonBag::ErrTypeMismatch},
    };
    // Each key is tried on each of the four readers.
    for (const Case &c : cases) {
        for (int member = 0; member < 4; ++member) {
            const auto e = errorOf([&] {
                switch (member) {
                case 0: (void)bag.Item(c.key); break;
                case 1: (void)bag.CloneItem(c.key); break;
                case 2: (void)bag.ItemIsJSON(c.key); break;
                default: (void)bag.ItemJSON(c.key); break;
                }
            });
            QVERIFY2(e, qPrintable(describe(c.key)));
            QCOMPARE(quint32(e->number()), c.number);
        }
    }
    // A whole double is a position like an integer.
    QCOMPARE(bag.Item(2.0).toDouble(), 2.0);
    // 1.5 rounds to the even 2, and 2.5 rounds to 2 as well.
    QCOMPARE(bag.Item(1.5).toDouble(), 2.0);   // positions round half to even
    QCOMPARE(bag.Item(2.5).toDouble(), 2.0);
    // Name on an object checks the position, unlike Name on an array.
    const auto e = errorOf([&] { (void)bag.Name(3); });
    QVERIFY(e);
    QCOMPARE(quint32(e->number()), quint32(JsonBag::ErrInvalidArgument));
}

// Each row gives a bag, a key to remove and the content left. A key that matches nothing removes
// nothing and raises no error, unless it is text on an array.
void TestJsonBag::remove_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<QString>("after");

    QTest::newRow("first of three elements") << "[\"a\",\"b\",\"c\"]" << QVariant(1) << "[s:b,s:c]";
    QTest::newRow("last element") << "[\"a\",\"b\",\"c\"]" << QVariant(3) << "[s:a,s:b]";
    // Position 0 is not a position, so nothing is removed.
    QTest::newRow("element 0") << "[\"a\",\"b\"]" << QVariant(0) << "[s:a,s:b]";
    QTest::newRow("element past the end") << "[\"a\",\"b\"]" << QVariant(3) << "[s:a,s:b]";
    QTest::newRow("negative element") << "[\"a\",\"b\"]" << QVariant(-1) << "[s:a,s:b]";
    QTest::newRow("Null element") << "[\"a\",\"b\"]" << JsonBag::Null() << "[s:a,s:b]";
    // Removing the middle member leaves the others in their order.
    QTest::newRow("member by name") << "{\"a\":1,\"b\":2,\"c\":3}" << QVariant("b") << "{a=d:1;c=d:3}";
    // Objects can also be removed from by position.
    QTest::newRow("member by position") << "{\"a\":1,\"b\":2,\"c\":3}" << QVariant(2) << "{a=d:1;c=d:3}";
    QTest::newRow("missing name") << "{\"a\":1}" << QVariant("z") << "{a=d:1}";
    QTest::newRow("member 0") << "{\"a\":1}" << QVariant(0) << "{a=d:1}";
    QTest::newRow("member past the end") << "{\"a\":1}" << QVariant(2) << "{a=d:1}";
    // A position too large for a number is ignored here, while Item throws an overflow for such a
    // key.
    QTest::newRow("position too large for a number") << "{\"a\":1}" << QVariant(1e300) << "{a=d:1}";
}

// After removal, array positions renumber from 1 without gaps, and removing by text on an array is
// refused.
void TestJsonBag::remove()
{
    QFETCH(QString, json);
    QFETCH(QVariant, key);
    QFETCH(QString, after);
    const JsonBagPtr bag = parsed(json);
    bag->Remove(key);
    QCOMPARE(describeBag(*bag), after);
    // names() on an array lists its positions, which must be 1..Count.
    if (bag->IsArray()) {
        QStringList expected;
        for (int i = 1; i <= bag->Count(); ++i) { expected << QString::number(i); }
        QCOMPARE(names(*bag), expected.join(QLatin1Char(',')));
        // Even "1", which looks like a position, is refused as text.
        const auto e = errorOf([&] { bag->Remove(QStringLiteral("1")); });
        QVERIFY(e);
        QCOMPARE(quint32(e->number()), quint32(0x8004991Cu));
        QCOMPARE(e->description(), QStringLiteral("Must remove by index for arrays"));
    }
}

// Three sizes, so removals and the later additions happen at different member counts.
void TestJsonBag::removeKeepsLookupsRight_data()
{
    QTest::addColumn<int>("members");
    QTest::newRow("small object") << 12;
    QTest::newRow("large object") << 50;
    QTest::newRow("grows past the index size") << 17;
}

// Removals by name and by position, a rewrite and further additions are mixed, then every name
// must still find its own value. With 12 members: m0, m3, m6 and m9 go by name, Remove(1) takes
// m1, m10 moves to the end, then m12 to m31 are added.
void TestJsonBag::removeKeepsLookupsRight()
{
    QFETCH(int, members);
    JsonBag bag;
    for (int i = 0; i < members; ++i) { bag.setItem(QStringLiteral("m%1").arg(i), i); }
    // Removes every third member starting at m0.
    for (int i = 0; i < members; i += 3) { bag.Remove(QStringLiteral("m%1").arg(i)); }
    // Position 1 now holds m1, because m0 is already gone.
    bag.Remove(1);
    // The rewrite sets m10 to 100 and moves it behind the others.
    bag.setItem(QStringLiteral("m10"), 100);   // moves to the end
    // Twenty new members follow m10.
    for (int i = members; i < members + 20; ++i) { bag.setItem(QStringLiteral("m%1").arg(i), i); }
    int expectedCount = 0;
    for (int i = 0; i < members + 20; ++i) {
        const QString name = QStringLiteral("m%1").arg(i);
        // A member exists if it was added later, or if it survived both removals (not a multiple
        // of 3, and not m1).
        const bool there = i >= members || ((i % 3 != 0) && i != 1);
        QCOMPARE(bag.Exists(name), there);
        if (there) {
            ++expectedCount;
            QCOMPARE(bag.Item(name).toInt(), i == 10 ? 100 : i);
        }
    }
    QCOMPARE(bag.Count(), expectedCount);
    // Lookup by name must agree with lookup by position for every member.
    for (int i = 1; i <= bag.Count(); ++i) {
        QCOMPARE(bag.Item(bag.Name(i)).toInt(), bag.Item(i).toInt());
    }
    // m10 sits just before the 20 added after it, so its position is Count - 20.
    QCOMPARE(bag.Name(bag.Count() - 20).toString(), QStringLiteral("m10"));
}

// Each row gives a bag, a key and whether Exists finds it. Wrong keys give false instead of an
// error.
void TestJsonBag::exists_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<bool>("exists");

    QTest::newRow("Null") << "[1,2]" << JsonBag::Null() << false;
    QTest::newRow("nothing") << "{\"a\":1}" << QVariant() << false;
    QTest::newRow("0") << "[1,2]" << QVariant(0) << false;
    QTest::newRow("first") << "[1,2]" << QVariant(1) << true;
    QTest::newRow("last") << "[1,2]" << QVariant(2) << true;
    QTest::newRow("past the end") << "[1,2]" << QVariant(3) << false;
    // true is taken as -1, which is not a position.
    QTest::newRow("True is -1") << "[1,2]" << QVariant(true) << false;
    // Text keys never match on an array.
    QTest::newRow("text on array") << "[1,2]" << QVariant("1") << false;
    QTest::newRow("name") << "{\"a\":1}" << QVariant("a") << true;
    QTest::newRow("name in other case") << "{\"a\":1}" << QVariant("A") << false;
    QTest::newRow("position on object") << "{\"a\":1}" << QVariant(1) << true;
    // A position too large for a number is simply not found.
    QTest::newRow("huge position") << "{\"a\":1}" << QVariant(1e300) << false;
    QTest::newRow("date") << "{\"a\":1}" << QVariant(QDate(2024, 1, 1)) << false;
}

// Runs in dev mode to show that Exists raises no misuse box for any of these keys.
void TestJsonBag::exists()
{
    QFETCH(QString, json);
    QFETCH(QVariant, key);
    QFETCH(bool, exists);
    ScriptedBoxes boxes;
    g_devMode = true;
    QCOMPARE(parsed(json)->Exists(key), exists);
    QCOMPARE(boxes.calls.size(), 0);   // Exists is no misuse
}

// Item gives the stored nested bag itself, so changes show in the parent. CloneItem gives a
// separate copy.
void TestJsonBag::itemIsReferenceCloneItemIsCopy()
{
    JsonBag bag;
    bag.setJSON(QStringLiteral("{\"inner\":{\"x\":1}}"));
    // BagOf gets the bag held in a variant.
    const JsonBagPtr same = JsonBag::BagOf(bag.Item(QStringLiteral("inner")));
    // The copy is a different bag with the same content.
    const JsonBagPtr copy = JsonBag::BagOf(bag.CloneItem(QStringLiteral("inner")));
    QVERIFY(same && copy && same != copy);
    same->setItem(QStringLiteral("y"), 2);
    copy->setItem(QStringLiteral("z"), 3);
    QCOMPARE(bag.JSON(), QStringLiteral("{\"inner\":{\"x\":1,\"y\":2}}"));
    QCOMPARE(copy->JSON(), QStringLiteral("{\"x\":1,\"z\":3}"));

    // A nested bag outlives its parent when someone holds it.
    JsonBagPtr kept;
    {
        // The parent holds its children by shared pointer, so kept still has the list after the
        // parent is gone.
        JsonBag parent;
        kept = parent.AddNewArray(QStringLiteral("list"));
        kept->append(1);
    }
    QCOMPARE(kept->JSON(), QStringLiteral("[1]"));

    // Writing through CloneItem stores a copy, plain values unchanged.
    JsonBag target;
    // setCloneItem stores a copy made at the time of the call; plain values are stored as they
    // are.
    target.setCloneItem(QStringLiteral("c"), same);
    target.setCloneItem(QStringLiteral("n"), 5);
    // The change to same after the copy does not reach target.
    same->setItem(QStringLiteral("x"), 99);
    QCOMPARE(target.JSON(), QStringLiteral("{\"c\":{\"x\":1,\"y\":2},\"n\":5}"));
    QCOMPARE(target.CloneItem(QStringLiteral("n")).toInt(), 5);
}

// Clone copies content, name types and settings down through every nested bag. Changes to the copy
// leave the original alone.
void TestJsonBag::cloneCopiesDeeply()
{
    JsonBag bag;
    bag.setJSON(QStringLiteral("{\"z\":1,\"a\":[{\"k\":\"v\"},[true]],\"m\":null}"));
    // Adds the int key 7 as member 4, so the copy's name type can be checked.
    bag.setItem(7, QStringLiteral("seven"));
    bag.setDecimalMode(true);
    bag.setWhitespaceIndent(3);
    bag.setWhitespaceNewLine(QStringLiteral("\n"));
    bag.setWhitespace(true);
    const JsonBagPtr copy = bag.Clone();
    QCOMPARE(describeBag(*copy), describeBag(bag));
    QCOMPARE(copy->JSON(), bag.JSON());
    // Member 4's name is still an int in the copy.
    QCOMPARE(copy->Name(4).metaType().id(), int(QMetaType::Int));
    QVERIFY(copy->DecimalMode());
    QVERIFY(copy->Whitespace());
    QCOMPARE(copy->WhitespaceIndent(), qint16(3));
    QCOMPARE(copy->WhitespaceNewLine(), QStringLiteral("\n"));
    // Deep: changing the copy's nested bags leaves the original alone.
    const JsonBagPtr a = JsonBag::BagOf(copy->Item(QStringLiteral("a")));
    // Changing the copy's nested bags must leave the original's unchanged.
    JsonBag::BagOf(a->Item(1))->setItem(QStringLiteral("k"), QStringLiteral("changed"));
    JsonBag::BagOf(a->Item(2))->append(false);
    QCOMPARE(describeBag(bag), QStringLiteral("{z=d:1;a=[{k=s:v},[b:true]];m=null;7=s:seven}"));
    // The nested copy keeps the decimal mode passed down from the root.
    QVERIFY(JsonBag::BagOf(a->Item(2))->DecimalMode());
    // The copy's lookups work.
    QVERIFY(copy->Exists(QStringLiteral("m")));
    // Remove on the copy, then lookup by the text "7", shows the copy's lookups match its own
    // members.
    copy->Remove(QStringLiteral("z"));
    QCOMPARE(copy->Item(QStringLiteral("7")).toString(), QStringLiteral("seven"));
}

// setItemJSON reads text into a new nested bag that takes the parent's settings. ItemJSON writes a
// nested bag's text, or gives empty text for a plain value.
void TestJsonBag::itemJson()
{
    ScriptedBoxes boxes;
    JsonBag bag;
    bag.setWhitespaceNewLine(QStringLiteral("\n"));
    bag.setDecimalMode(true);
    // The nested bag is read with the parent's decimal mode, so 1.25 becomes a decimal.
    bag.setItemJSON(QStringLiteral("n"), QStringLiteral("[1.25,{\"a\":[]}]"));
    bag.setItem(QStringLiteral("s"), QStringLiteral("text"));
    QVERIFY(bag.ItemIsJSON(QStringLiteral("n")));
    QVERIFY(!bag.ItemIsJSON(QStringLiteral("s")));
    QVERIFY(!bag.ItemIsJSON(QStringLiteral("missing")));
    QCOMPARE(bag.ItemJSON(QStringLiteral("n")), QStringLiteral("[1.25,{\"a\":[]}]"));
    // A plain value has no JSON text; the result is empty, with no error.
    QCOMPARE(bag.ItemJSON(QStringLiteral("s")), QString());
    const JsonBagPtr n = JsonBag::BagOf(bag.Item(QStringLiteral("n")));
    QVERIFY(n->DecimalMode());
    QCOMPARE(n->WhitespaceNewLine(), QStringLiteral("\n"));
    QCOMPARE(describeBag(*n), QStringLiteral("[m:1.25,{a=[]}]"));
    QCOMPARE(boxes.calls.size(), 0);

    // A text the reader refuses stores nothing.
    const auto e = errorOf([&] { bag.setItemJSON(QStringLiteral("bad"), QStringLiteral("[1,,2]")); });
    QVERIFY(e);
    QCOMPARE(quint32(e->number()), quint32(0x80049920u));
    // The failed setItemJSON added no member "bad".
    QCOMPARE(names(bag), QStringLiteral("n,s"));

    g_devMode = true;
    // In dev mode, asking for the JSON of a plain value is reported as misuse.
    QCOMPARE(bag.ItemJSON(QStringLiteral("s")), QString());
    QCOMPARE(boxes.prompts(), QStringList({"Error"}));
}

// Indents outside 1..32 and an empty newline are refused with error 380, leaving the old value.
// Valid settings pass down through every nested bag.
void TestJsonBag::settingsCheckedAndPassedDown()
{
    JsonBag bag;
    bag.setJSON(QStringLiteral("{\"a\":{\"b\":[[]]},\"c\":[]}"));
    const JsonBagPtr deepest = JsonBag::BagOf(JsonBag::BagOf(JsonBag::BagOf(bag.Item(QStringLiteral("a")))
                                                                 ->Item(QStringLiteral("b")))->Item(1));
    // 0 and 33 lie just outside the allowed range; -4 and 40000 lie far outside it.
    for (const int bad : {0, 33, -4, 40000}) {
        const auto e = errorOf([&] { bag.setWhitespaceIndent(bad); });
        QVERIFY(e);
        QCOMPARE(quint32(e->number()), quint32(380));
        QCOMPARE(e->description(), QStringLiteral("Invalid property value"));
        QCOMPARE(bag.WhitespaceIndent(), qint16(4));
    }
    // The newline text must not be empty.
    const auto e = errorOf([&] { bag.setWhitespaceNewLine(QString()); });
    QVERIFY(e);
    QCOMPARE(quint32(e->number()), quint32(380));
    QCOMPARE(bag.WhitespaceNewLine(), QStringLiteral("\r\n"));

    // 2 and 32 are both accepted, the ends of the range.
    bag.setWhitespaceIndent(2);
    bag.setWhitespaceIndent(32);
    bag.setWhitespaceIndent(2);
    bag.setWhitespaceNewLine(QStringLiteral("\n"));
    bag.setWhitespace(true);
    // The deepest bag, three levels down, has the root's settings.
    QCOMPARE(deepest->WhitespaceIndent(), qint16(2));
    QCOMPARE(deepest->WhitespaceNewLine(), QStringLiteral("\n"));
    QVERIFY(deepest->Whitespace());
    QVERIFY(JsonBag::BagOf(bag.Item(QStringLiteral("c")))->Whitespace());
    // A bag kept under two parents is set once and stays consistent.
    JsonBag other;
    // deepest is now held by bag's tree and by other.
    other.setItem(QStringLiteral("shared"), deepest);
    other.setWhitespaceIndent(5);
    // The last setting from either parent wins for the shared bag, while bag itself keeps 2.
    QCOMPARE(deepest->WhitespaceIndent(), qint16(5));
    QCOMPARE(bag.WhitespaceIndent(), qint16(2));
}

// DecimalMode passes down and back off, but only numbers read after the change become decimals.
void TestJsonBag::decimalModePassedDown()
{
    JsonBag bag;
    bag.setJSON(QStringLiteral("{\"v\":1.5,\"n\":{\"w\":2.5}}"));
    bag.setDecimalMode(true);
    const JsonBagPtr n = JsonBag::BagOf(bag.Item(QStringLiteral("n")));
    QVERIFY(n->DecimalMode());
    // Values already read stay as they are; new reads give decimals.
    QCOMPARE(bag.Item(QStringLiteral("v")).metaType().id(), int(QMetaType::Double));
    n->setJSON(QStringLiteral("[2.5]"));
    QCOMPARE(describeBag(*n), QStringLiteral("[m:2.5]"));
    // Turning it off passes down in the same way.
    bag.setDecimalMode(false);
    QVERIFY(!n->DecimalMode());
}

// Misuse is silent normally. In dev mode each misuse shows one "Error" box and the call still
// gives its normal result.
void TestJsonBag::misuseShownOnlyInDevMode()
{
    ScriptedBoxes boxes;
    JsonBag bag;
    bag.setItem(QStringLiteral("a"), 1);
    QVERIFY(!bag.Item(QStringLiteral("missing")).isValid());
    QVERIFY(!bag.CloneItem(QStringLiteral("missing")).isValid());
    QCOMPARE(boxes.calls.size(), 0);

    g_devMode = true;
    // A missing name gives an empty variant, not JSON Null.
    const QVariant v = bag.Item(QStringLiteral("missing"));
    QVERIFY(!v.isValid());
    QVERIFY(!JsonBag::IsNullValue(v));   // empty, not Null
    QCOMPARE(boxes.prompts(), QStringList({"Error"}));
    QCOMPARE(boxes.calls.first().title, QStringLiteral("Ornivex"));

    // A text key on an array: reported, and then not found either.
    boxes.clear();
    JsonBag array;
    array.setIsArray(true);
    array.append(1);
    // Two boxes: one for the text key on an array, one for finding nothing.
    QVERIFY(!array.Item(QStringLiteral("1")).isValid());
    QCOMPARE(boxes.calls.size(), 2);
    // An object that is not a bag is reported and stored all the same.
    boxes.clear();
    QObject thing;
    // A QObject that is not a bag is reported, yet stored.
    bag.setItem(QStringLiteral("obj"), QVariant::fromValue(&thing));
    QCOMPARE(boxes.calls.size(), 1);
    // ItemIsJSON is true for any object stored, not only bags.
    QVERIFY(bag.ItemIsJSON(QStringLiteral("obj")));
}

// AddNewArray and AddNewObject add a new container that takes the parent's settings and return it,
// so calls can be chained.
void TestJsonBag::addNewContainers()
{
    JsonBag bag;
    bag.setIsArray(true);
    bag.setWhitespaceIndent(6);
    bag.append(1);
    const JsonBagPtr arr = bag.AddNewArray();
    QVERIFY(arr->IsArray());
    QCOMPARE(arr->Count(), 0);
    // The new array has the parent's indent of 6.
    QCOMPARE(arr->WhitespaceIndent(), qint16(6));
    QCOMPARE(bag.Count(), 2);
    arr->append(QStringLiteral("x"));
    const JsonBagPtr obj = arr->AddNewObject();
    QVERIFY(!obj->IsArray());
    obj->setItem(QStringLiteral("k"), JsonBag::Null());
    QCOMPARE(bag.JSON(), QStringLiteral("[1,[\"x\",{\"k\":null}]]"));
    // On an object a new container needs a name.
    JsonBag object;
    // On an object the call needs a name; without one it throws and adds nothing.
    const auto e = errorOf([&] { object.AddNewObject(); });
    QVERIFY(e);
    QCOMPARE(quint32(e->number()), quint32(JsonBag::ErrInvalidUseOfNull));
    QCOMPARE(object.Count(), 0);
    // Chained calls build {"o":{"a":[2]}}.
    object.AddNewObject(QStringLiteral("o"))->AddNewArray(QStringLiteral("a"))->append(2);
    QCOMPARE(object.JSON(), QStringLiteral("{\"o\":{\"a\":[2]}}"));
}

// NewEnum gives the values, not the names. It yields the values as they were when it began, even
// if the bag is changed meanwhile.
void TestJsonBag::enumerationGivesValues()
{
    JsonBag bag;
    bag.setJSON(QStringLiteral("{\"b\":\"x\",\"a\":2,\"c\":[]}"));
    QStringList seen;
    // Each pass removes the first member, yet all three original values are visited.
    for (const QVariant &v : bag.NewEnum()) {
        seen << describe(v);
        bag.Remove(1);   // changing the bag while going over it is safe
    }
    // The values come in member order, and the nested array shows as "[]".
    QCOMPARE(seen, QStringList({"s:x", "d:2", "[]"}));
    QCOMPARE(bag.Count(), 0);
}

// Storing a bag inside itself, or inside any of its descendants, throws and leaves the tree
// unchanged. One bag under two names of another bag is allowed.
void TestJsonBag::bagCannotHoldItself()
{
    const JsonBagPtr root = JsonBag::create();
    const JsonBagPtr child = root->AddNewObject(QStringLiteral("child"));
    const JsonBagPtr grandchild = child->AddNewArray(QStringLiteral("list"));
    // The root is tried at three depths: itself, its child and its grandchild.
    for (const JsonBagPtr &target : {root, child, grandchild}) {
        const auto e = errorOf([&] { target->setItem(QStringLiteral("loop"), root); });
        QVERIFY(e);
        QCOMPARE(quint32(e->number()), quint32(JsonBag::ErrContainsItself));
    }
    QCOMPARE(root->JSON(), QStringLiteral("{\"child\":{\"list\":[]}}"));
    // The same bag under two parents is no loop.
    const JsonBagPtr other = JsonBag::create();
    // grandchild is held twice by other, which is not a loop.
    other->setItem(QStringLiteral("a"), grandchild);
    other->setItem(QStringLiteral("b"), grandchild);
    grandchild->append(1);
    QCOMPARE(other->JSON(), QStringLiteral("{\"a\":[1],\"b\":[1]}"));
}

// Builds an array nesting 100000 deep by code, far past MaxNesting. The writer refuses it, but
// settings, Clone, walking and release still reach every level.
void TestJsonBag::deepTreeBuiltByCode()
{
    const int depth = 100000;
    const JsonBagPtr root = JsonBag::create();
    root->setIsArray(true);
    JsonBagPtr cur = root;
    // Each new array is added inside the previous one and becomes the current one.
    for (int i = 0; i < depth; ++i) { cur = cur->AddNewArray(); }
    // After reset only root holds the chain, so the later Remove frees all of it.
    cur.reset();
    // Writing stops at the nesting limit with an error.
    const auto e = errorOf([&] { (void)root->JSON(); });
    QVERIFY(e);
    QCOMPARE(quint32(e->number()), quint32(JsonBag::ErrNestingTooDeep));
    // Settings, copies and release go down the whole tree without running the stack out.
    root->setWhitespace(true);
    root->setDecimalMode(true);
    // The copy must have the same depth and the settings passed down to the bottom.
    JsonBagPtr copy = root->Clone();
    JsonBagPtr walk = copy;
    int levels = 0;
    // Follows element 1 down until the empty innermost array.
    while (walk->Count() > 0) {
        walk = JsonBag::BagOf(walk->Item(1));
        ++levels;
    }
    // One step per AddNewArray call: 100000 levels.
    QCOMPARE(levels, depth);
    QVERIFY(walk->Whitespace() && walk->DecimalMode());
    walk.reset();
    copy.reset();
    // Removing a deep subtree releases it too.
    root->Remove(1);
    // Removing the only element leaves an empty array.
    QCOMPARE(root->JSON(), QStringLiteral("[]"));
}

QTEST_MAIN(TestJsonBag)
#include "tst_jsonbag.moc"
