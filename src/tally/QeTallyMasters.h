#pragma once
// The ledgers and stock items of a Tally company as both imports meet them, whether read from
// Tally's ODBC server or from a master file: what a master is, the rules that leave one out
// before the books are asked, the key two names are compared by, and the count of the new
// masters an import could not add. Reading the masters and writing rows are left to others.

#include <QHash>
#include <QString>

namespace QeTallyMasters {

enum class Kind { Ledger, StockItem };

// Where the masters come from. A master file's stock item takes its name as its product code
// as well, so its name must fit the code; a master file also names the ledgers the books
// always hold (cash, purchase, sales), which that import passes over.
enum class Route { Odbc, MasterFile };

// What becomes of a master.
enum class Verdict {
    Add,            // nothing speaks against it: added unless the books hold its name
    Passed,         // a ledger the books always hold: passed over, neither added nor left out
    NoName,         // left out: a master without a name
    NoGroup,        // left out: a ledger without a group
    NoUnit,         // left out: a stock item without a base unit
    NameTooLong,    // left out: a name longer than its column (or the product code) holds
};

// Widths of the text columns a new row fills.
constexpr int kNameWidth = 100;
constexpr int kProductCodeWidth = 50;

struct Master {
    Kind kind = Kind::Ledger;
    QString name;       // as the books would keep it (TallyName)
    // Its look-ups, each as the books would keep the name. A ledger's group is the account
    // group it is filed under (never added); a stock item's group, category and unit are found
    // or added by LookupName, an empty one meaning none.
    QString group;
    QString category;
    QString unit;
    Verdict verdict = Verdict::Add;
};

// A name from Tally as the books keep it: tabs and line breaks dropped, blanks at both ends
// removed.
QString TallyName(const QString &text);

// The name a product group, category or unit is found or added by; empty for none: a blank
// value, or "Primary" (Tally's root, in exactly that case; "primary" is a name).
QString LookupName(const QString &value);

// The name made safe for an SQL text (apostrophes doubled; tabs and line breaks dropped), the
// one escaping it gets.
QString SqlText(const QString &name);

// The text the books keep for a name that SqlText put into an SQL text.
QString StoredText(const QString &name);

// What two names are compared by when an import asks whether one is taken: the text the books
// keep (StoredText of a name from Tally), in upper case, as the look-ups by ucase() compare
// them. It joins every pair of names that the NOCASE name columns count as one (those differ
// only in the case of A-Z), and letters beyond them too.
QString NameKey(const QString &stored);

// Why the master is left out before the books are asked, Passed, or Add. Reads its kind,
// name, group and unit.
Verdict Judge(const Master &master, Route route);

// The new masters an import met, each counted once however often it comes (by kind and name
// key; every master without a name is one of its own), and whether it was added: a master
// left out at one mention and added at another counts as added.
class Count {
public:
    void LeftOut(Kind kind, const QString &name);
    void Added(Kind kind, const QString &name);
    // A master counted as added whose row was lost after all (its transaction failed).
    void Lost(Kind kind, const QString &name);

    qsizetype Found() const { return m_added.size(); }
    qsizetype NotAdded() const;
    // "N Of M New Ledgers And Stock Items Could Not Be Added"; empty when none was left out.
    QString Message() const;

private:
    QString key(Kind kind, const QString &name);
    QHash<QString, bool> m_added;
    int m_unnamed = 0;
};

} // namespace QeTallyMasters
