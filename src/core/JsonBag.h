#pragma once
// JsonBag: one JSON object or one JSON array, with its own reader and writer of JSON text.
//
// A bag holds ordered items. An object's members have names (case-sensitive: "id" and "ID" are
// two members); an array's elements are addressed by position, 1 being the first. Nested
// containers are bags held by shared reference (JsonBagPtr inside a QVariant), so a caller that
// keeps a nested bag sees later changes to it.
//
// Values are QVariants:
//   empty          QVariant()                  (nothing stored; written as null)
//   null           JsonBag::Null()             (QVariant holding std::nullptr_t)
//   true/false     bool
//   numbers        double as read (or JsonDecimal when DecimalMode is on); code may also store
//                  short, int, qint64, uchar, float, Currency or JsonDecimal
//   text           QString
//   nested         JsonBagPtr
//
// Keys are QVariants too: a QString is a member name, anything numeric is a 1-based position,
// and Null (or an invalid QVariant) means "no key" (append, on an array).
//
// Errors are thrown as JsonBagError with a number, a source and a description.

#include "platform/Currency.h"
#include "platform/QeError.h"

#include <QList>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class JsonBag;
using JsonBagPtr = std::shared_ptr<JsonBag>;

// An error raised by a bag: the number (the bag's constants are its unsigned form), where it
// came from and what went wrong.
class JsonBagError : public QeError {
public:
    JsonBagError(quint32 number, const QString &source, const QString &description);
    QString source() const { return m_source; }

private:
    QString m_source;
};

// An exact decimal number: up to 29 significant digits (a 96-bit integer) and up to 28
// decimals. The reader gives these in DecimalMode, so that amounts reach Currency without
// passing through binary floating point.
class JsonDecimal {
public:
    static constexpr int MaxScale = 28;

    JsonDecimal() = default;
    // A number text as JSON writes it: "-"? digits ("." digits*)? (e|E [+-]? digits)?.
    // Decimals beyond what fits are rounded half to even; a value too large gives nullopt.
    static std::optional<JsonDecimal> fromText(QStringView text);
    static JsonDecimal fromCurrency(Currency value);

    bool isZero() const { return m_mantissa == 0; }
    bool isNegative() const { return m_negative && m_mantissa != 0; }
    int scale() const { return m_scale; }

    // Plain text with "." as decimal mark, no exponent, no trailing zeros: "-12.5", "0".
    QString toText() const;
    double toDouble() const;
    // Rounded half to even at four decimals; nullopt when beyond Currency's range.
    std::optional<Currency> toCurrency() const;

    // Equal values compare equal whatever their scale (1.5 == 1.50).
    friend bool operator==(const JsonDecimal &a, const JsonDecimal &b);
    friend bool operator!=(const JsonDecimal &a, const JsonDecimal &b) { return !(a == b); }

private:
    unsigned __int128 m_mantissa = 0;   // below 2^96
    int m_scale = 0;                    // 0..MaxScale
    bool m_negative = false;
};

class JsonBag {
public:
    // Error numbers raised by the bag itself (source "JsonBag").
    enum : quint32 {
        ErrIsArrayLocked = 0x80049900u,       // "Cannot change IsArray setting after items have been added"
        ErrRemoveByIndex = 0x8004991Cu,       // "Must remove by index for arrays"
        ErrEmptyValue = 0x80049920u,          // a comma with no value before it
        ErrSecondDecimalPoint = 0x80049924u,
        ErrDigitExpected = 0x80049928u,
        ErrSecondExponentSign = 0x8004992Cu,
        ErrNumberRanOff = 0x80049930u,
        ErrNumberParse = 0x80049934u,
        ErrStringCharacter = 0x80049938u,
        ErrBadValue = 0x8004993Cu,
        ErrSerialize = 0x80049940u,
        ErrUnsupportedType = 0x80049944u,
        ErrExpectedCommaOrBrace = 0x80049948u, // a stray character or unquoted name in an object
        ErrNestingTooDeep = 0x8004994Cu,      // more than MaxNesting containers inside each other
        ErrContainsItself = 0x80049950u,      // a bag stored inside itself
        ErrUnexpectedColon = 0x800499C0u,
    };
    // Errors of the runtime kind, raised with the application's title as source.
    enum : quint32 {
        ErrInvalidArgument = 5,       // "Invalid procedure call or argument"
        ErrOverflow = 6,
        ErrTypeMismatch = 13,
        ErrObjectNotSet = 91,         // a null bag reference used as a bag
        ErrInvalidUseOfNull = 94,
        ErrInvalidPropertyValue = 380,
        ErrNoSuchMember = 438,        // an object that is not a bag asked to clone itself
    };

    // Containers nested deeper than this are refused with ErrNestingTooDeep by the reader, the
    // writer and Clone, instead of running the stack out.
    static constexpr int MaxNesting = 1000;

    JsonBag();
    ~JsonBag();
    JsonBag(const JsonBag &) = delete;
    JsonBag &operator=(const JsonBag &) = delete;

    static JsonBagPtr create() { return std::make_shared<JsonBag>(); }
    // The Null value (distinct from the empty QVariant()).
    static QVariant Null();
    static bool IsNullValue(const QVariant &v);
    // The nested bag a value holds, or nullptr.
    static JsonBagPtr BagOf(const QVariant &v);
    static QVariant FromBag(const JsonBagPtr &bag);

    // ---- items ----
    QVariant Item(const QVariant &key) const;
    void setItem(const QVariant &key, const QVariant &rhs);
    template <std::same_as<JsonBagPtr> B>
    void setItem(const QVariant &key, const B &rhs) { setItem(key, FromBag(rhs)); }
    // Appends on an array (setItem with a Null key).
    void append(const QVariant &rhs) { setItem(Null(), rhs); }
    template <std::same_as<JsonBagPtr> B>
    void append(const B &rhs) { setItem(Null(), FromBag(rhs)); }

    // Like Item, but nested bags are deep copies.
    QVariant CloneItem(const QVariant &key) const;
    void setCloneItem(const QVariant &key, const QVariant &rhs);
    template <std::same_as<JsonBagPtr> B>
    void setCloneItem(const QVariant &key, const B &rhs) { setCloneItem(key, FromBag(rhs)); }

    bool ItemIsJSON(const QVariant &key) const;
    QString ItemJSON(const QVariant &key) const;
    void setItemJSON(const QVariant &key, const QString &rhs);

    int Count() const { return int(m_values.size()); }
    // Object: the name as it was given (a number key stays a number). Array: index itself.
    QVariant Name(int index) const;
    bool Exists(const QVariant &key) const;
    void Remove(const QVariant &key);
    void Clear();

    JsonBagPtr AddNewArray(const QVariant &key = Null());
    JsonBagPtr AddNewObject(const QVariant &key = Null());
    JsonBagPtr Clone() const;

    // The values in order (a snapshot: changing the bag while iterating over it is safe).
    QList<QVariant> NewEnum() const { return m_values; }

    // ---- settings ----
    bool IsArray() const { return m_isArray; }
    void setIsArray(bool rhs);
    bool DecimalMode() const { return m_decimalMode; }
    void setDecimalMode(bool rhs);
    bool Whitespace() const { return m_whitespace; }
    void setWhitespace(bool rhs);
    qint16 WhitespaceIndent() const { return m_whitespaceIndent; }
    void setWhitespaceIndent(int rhs);
    QString WhitespaceNewLine() const { return m_whitespaceNewLine; }
    void setWhitespaceNewLine(const QString &rhs);
    QStringList Version() const;

    // ---- JSON text ----
    QString JSON() const;
    void setJSON(const QString &rhs);

    // Misuse of a member is shown only in developer mode; start-up points this at the program's
    // developer-mode flag.
    using DevModeQuery = std::function<bool()>;
    static void SetDevModeQuery(DevModeQuery query);

private:
    struct Reader;
    struct Writer;

    static void showMisuse();
    bool locateName(const QString &name) const;
    qsizetype indexOfLastKey() const;
    std::optional<qsizetype> findForRead(const QVariant &key) const;
    void refuseSelf(const JsonBag *candidate) const;
    void storeItem(const QVariant &key, const QVariant &rhs);
    void appendRaw(const QVariant &name, const QString &memberKey, const QVariant &value);
    void removeAt(qsizetype pos);
    void copySettingsTo(JsonBag &other) const;
    template <typename F> void forEachNestedBag(F &&apply);

    void readArrayBody(Reader &r, int depth);
    void readObjectBody(Reader &r, int depth);
    QVariant readValue(Reader &r, int depth);

    QList<QVariant> m_values;
    QList<QVariant> m_names;
    QList<QString> m_keys;                 // objects: each member's key, parallel to the lists
    // Objects with more than IndexedFrom members also keep member key -> position (0-based).
    static constexpr qsizetype IndexedFrom = 16;
    QHash<QString, qsizetype> m_keyIndex;
    bool m_isArray = false;
    bool m_decimalMode = false;
    bool m_whitespace = false;
    qint16 m_whitespaceIndent = 4;
    QString m_whitespaceNewLine;
    mutable QString m_lastMemberKey;
    mutable qsizetype m_lastIndex = -1;    // position where the last member key was found
};

Q_DECLARE_METATYPE(JsonBagPtr)
Q_DECLARE_METATYPE(JsonDecimal)
