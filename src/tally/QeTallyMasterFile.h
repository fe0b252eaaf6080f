#pragma once
// A master file that Tally exported as XML, read for the import: its bytes decoded as every
// Tally text is (QeTallyXml::Decode: UTF-16 as Tally writes it, or UTF-8 or a declared
// encoding), each line's outer blanks and "&#4;" dropped and the lines joined, the text parsed,
// and every LEDGER and STOCKITEM element made a master with its look-ups and its verdict.
// Nothing here reads or writes the books: whether a name is taken, finding the account group,
// the rows written and the messages are the import window's.

#include "tally/QeTallyMasters.h"
#include "tally/QeTallyXml.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

class QeTallyMasterFile {
public:
    // Reads the whole file at once.
    explicit QeTallyMasterFile(QByteArray bytes);

    // False when the bytes are not exact text in their encoding (NotText()), or when the text
    // is not well-formed XML or is refused (Refused()). Such a file has no masters.
    bool IsReadable() const { return m_readable; }
    // Why the bytes are no exact text in their encoding, as QeTallyXml::Decode says it; empty
    // when they are.
    const QString &NotText() const { return m_notText; }
    // When the text did not parse as XML: the text of the line the fault stands on.
    const std::optional<QString> &FaultLine() const { return m_faultLine; }
    // A text past the bounds of every Tally text (QeTallyXml) is not read either: which bound.
    QeTallyXml::Stop Refused() const { return m_refused; }

    // The masters: every LEDGER, then every STOCKITEM, each kind in document order, wherever
    // it stands. Each is made when asked for, so that values inside values (a master inside
    // another's PARENT) never all stand in memory at once.
    qsizetype Count() const { return qsizetype(m_ledgers.size() + m_items.size()); }
    QeTallyMasters::Master MasterAt(qsizetype index) const;

    // The work the reading of the XML took: the tokens, the characters of the values and the
    // open elements it visited. It grows with the file, never with the (bounded) depth elements
    // nest to.
    qint64 Steps() const { return m_steps; }

private:
    // Where a value stands in m_values (empty when from == to).
    struct Range {
        qsizetype from = 0, to = 0;
    };
    // One LEDGER or STOCKITEM: its name (its first attribute, trimmed) and where the texts of
    // the direct child elements the import takes stand (the last of each name counts; a
    // missing one is empty).
    struct Element {
        QeTallyMasters::Kind kind = QeTallyMasters::Kind::Ledger;
        QString name;
        Range parent, category, baseUnits;
    };

    static void JoinLines(QString &text);
    bool Parse(QString joined);
    QString value(Range r) const { return m_values.mid(r.from, r.to - r.from); }

    bool m_readable = false;
    QString m_notText;
    std::optional<QString> m_faultLine;
    QeTallyXml::Stop m_refused = QeTallyXml::Stop::None;
    std::vector<Element> m_ledgers, m_items;
    QString m_values;                  // the character data inside the children read, in order
    qint64 m_steps = 0;
};
