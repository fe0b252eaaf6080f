#pragma once
// What the program reads out of Tally's XML replies, read with a streaming reader in one pass
// within the bounds of every Tally text (QeTallyXml): time grows with the reply's length, and
// memory with it and the bounded depth, never with the shape of a reply no Tally sends. The
// requests, the messages shown and what a reply means to a transfer are the client's
// (QeTally).

#include "tally/QeTallyXml.h"

#include <QString>

#include <functional>

namespace QeTallyReply {

struct CompanyList {
    QString name;               // the COMPANYNAME of the last COMPANYNAME.LIST; empty when none
    QString failure;            // the XML reader's reason when the reply is not well-formed XML
                                // (what it repeats of the reply cut as QeText::PeerText cuts)
    qint64 failureLine = 0;     // and the line it found at fault
    bool listWithoutName = false;   // a COMPANYNAME.LIST without a COMPANYNAME child (no name then)
    // The line of an element standing inside a list's COMPANYNAME, where Tally writes the name
    // alone; 0 when none. No name then.
    qint64 elementInName = 0;
    // A reply past a bound, or a reading the watching window cancelled: nothing else is set.
    QeTallyXml::Stop stopped = QeTallyXml::Stop::None;
    // The work the reading took, whatever its outcome: the characters handed to the XML reader,
    // the tokens read and the characters of names kept.
    qint64 steps = 0;
};

// A "List of Companies" reply: every COMPANYNAME.LIST element wherever it stands, in the order
// its start tag comes, gives the text of its first child element COMPANYNAME, which holds text
// alone (character data; a comment or processing instruction inside adds nothing), never an
// element; the last list wins. Names are compared with their letter case, and a prefix is part
// of a name. A reply that is not well-formed XML gives no name, wherever the fault stands; an
// empty reply gives none and no failure. keepWaiting, when given, is asked about every 50 ms
// while the reply is read; false ends the reading as cancelled.
CompanyList ReadCompanyList(const QString &reply, const std::function<bool()> &keepWaiting = {});

struct ImportResult {
    bool readable = false;      // well-formed XML within the bounds, with an ERRORS element, each
                                // holding text alone
    bool accepted = false;      // readable, and every ERRORS element says exactly "0"
    QString errors;             // readable but not accepted: the first ERRORS value other than "0"
    QString failure;            // not readable (nor stopped): the XML reader's reason, that an
                                // ERRORS element holds an element, or that the reply holds no
                                // ERRORS element
    qint64 failureLine = 0;     // the line found at fault; 0 for no ERRORS element
    QeTallyXml::Stop stopped = QeTallyXml::Stop::None;   // as in CompanyList
};

// Tally's answer to an import: the value of every ERRORS element wherever it stands, each the
// text inside it, compared character for character, its letter case and blanks included. An
// ERRORS element holds text alone (character data; a comment or processing instruction inside
// adds nothing): one that holds an element, an ERRORS element among them, is no answer Tally
// gives, and the reply cannot be read. ERRORS is an element's whole qualified name, letter case
// counting. The reply is read in full before anything is taken from it: a fault anywhere leaves
// nothing read. keepWaiting as for ReadCompanyList.
ImportResult ReadImportResult(const QString &reply, const std::function<bool()> &keepWaiting = {});

} // namespace QeTallyReply
