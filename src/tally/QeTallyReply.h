#pragma once
// What the program reads out of Tally's XML replies, read with a streaming reader in one pass:
// time and memory grow with the reply's length, never with how deep its elements nest. The
// requests, the messages shown and what a reply means to a transfer are the client's
// (QeTally).

#include <QString>

namespace QeTallyReply {

struct CompanyList {
    QString name;               // the COMPANYNAME of the last COMPANYNAME.LIST; empty when none
    QString failure;            // the XML reader's reason when the reply is not well-formed XML
    bool listWithoutName = false;   // a COMPANYNAME.LIST without a COMPANYNAME child (no name then)
    qint64 steps = 0;           // the tokens and characters read
};

// A "List of Companies" reply: every COMPANYNAME.LIST element wherever it stands, in the order
// its start tag comes, gives the text (all the character data inside) of its first child
// element COMPANYNAME; the last list wins. Names are compared with their letter case, and a
// prefix is part of a name. A reply that is not well-formed XML gives no name, wherever the
// fault stands; an empty reply gives none and no failure.
CompanyList ReadCompanyList(const QString &reply);

} // namespace QeTallyReply
