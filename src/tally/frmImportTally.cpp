#include "tally/frmImportTally.h"

#include "core/QeConfig.h"
#include "core/QeConnection.h"
#include "core/QeGlobals.h"
#include "core/basQeFSO.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "platform/MsgBox.h"
#include "platform/QeControls.h"
#include "platform/VB.h"
#include "records/masters/Accounts_class.h"
#include "records/masters/Products_class.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QStyle>
#include <QVBoxLayout>
#include <QXmlStreamReader>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using QeControls::px;

// Widths of the text columns a new row fills (longer names are not imported).
constexpr int kNameWidth = 100;
constexpr int kProductCodeWidth = 50;
// Rows a master-file import writes in one transaction.
constexpr int kRowsPerBatch = 1000;

const QString kStockItemQuery = QStringLiteral(
    "Select $Name,$Parent,$Category,$BaseUnits,$AdditionalUnits,$Denominator,$Description,$Narration,$Conversion,"
    "$RateofVAT,$ReOrderRoundLimit,$OpeningBalance,$_ClosingBalance From StockItem");
const QString kLedgerQuery =
    QStringLiteral("Select $Name,$_PrimaryGroup,$PINCode,$Parent,$Narration,$BankDetails,$BankBranchName,")
    + QStringLiteral(" $BankBSRCode,$LedgerPhone,$LedgerFax,$LedgerContact,$LedgerMobile,$OpeningBalance,$CreditLimit,"
                     "$_ClosingBalance,$_Address1,$_Address2,$_Address3,$_Address4,$_Address5 ,$EMail,$StateName,"
                     "$IncomeTaxNumber,$SalesTaxNumber,$InterStateSTNumber,$VATTINNumber,$PriceLevel From Ledger");

// A name from Tally as the books keep it: tabs and line breaks dropped, blanks at both ends
// removed.
QString tallyName(const QString &text)
{
    QString s = text;
    s.remove(QLatin1Char('\t')).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    return vb::Trim(s);
}

// A name made safe for an SQL text (its apostrophes doubled), the one escaping it gets.
QString sqlText(const QString &name) { return basQeGlobal::GetCleanText(name, 0, true, false); }

// The value an SQL text made with sqlText carries: the cleaned name, each doubled apostrophe
// read back as one.
QString storedText(const QString &name) { return sqlText(name).replace(QLatin1String("''"), QLatin1String("'")); }

// What two names are compared by when the import asks whether one is taken: both in upper
// case, as the look-ups by ucase() compare them. It joins every pair of names that the NOCASE
// name columns count as one (those differ only in the case of A-Z), and letters beyond them too.
QString nameKey(const QString &stored) { return stored.toUpper(); }

QString productInsert(const QString &name, const QString &code, int groupId, int categoryId, int unitId)
{
    Products_class p;
    p.setAltUnitID(unitId);
    p.setCessRate(Currency());
    p.setCreatedByID(CurUserID);
    p.setCreatedOn(vb::Now());
    p.setDescription(QString());
    p.setGSTGroupID(0);
    p.setHSNCode(QString());
    p.setIsDisabled(0);
    p.setIsNoGST(0);
    p.setIsService(0);
    p.setMRP(Currency());
    p.setOpeningStock(Currency());
    p.setOpeningValue(Currency());
    p.setPrintName(sqlText(name));
    p.setProdCatID(categoryId);
    p.setProdGroupID(groupId);
    p.setProductCode(sqlText(code));
    p.setProductName(sqlText(name));
    p.setProdUnitID(unitId);
    p.setPurRate(Currency());
    p.setUnitRelation(Currency(1));
    return p.GetInsertQry_NoPKey();
}

// The password column gets the default administrator password (a setting, read from its file
// each time it is asked for: an import of many ledgers reads it once and hands it in).
QString accountInsert(const QString &name, int groupId, const QString &password = QeConfig::DefaultAdminPassword())
{
    Accounts_class a;
    a.setAccountGroupID(groupId);
    a.setAccountName(sqlText(name));
    a.setAccountStatusID(1);
    a.setAddressLine1(QString());
    a.setAddressLine2(QString());
    a.setAddressLine3(QString());
    a.setBaseGroupID(groupId);
    a.setCity(QString());
    a.setCompanyID(1);
    a.setCreatedByID(CurUserID);
    a.setCreatedOn(vb::Now());
    a.setEmailID(QString());
    a.setFCMID(QString());
    a.setGSTNo(QString());
    a.setIsDisabled(0);
    a.setIsECom(0);
    a.setIsSystem(0);
    a.setMobileNo(QString());
    a.setOpeningBalance(Currency());
    a.setPANNo(QString());
    a.setPassword(sqlText(password));
    a.setPhoneNo(QString());
    a.setPLGID(0);
    a.setRegTypeID(0);
    a.setStateID(0);
    a.setTransporterID(0);
    return a.GetInsertQry_NoPKey();
}

bool productExists(const QString &name)
{
    Products_class p;
    return p.GetRec(QStringLiteral("Ucase(ProductName)='") + sqlText(name).toUpper() + QLatin1Char('\''));
}

bool accountExists(const QString &name)
{
    Accounts_class a;
    return a.GetRec(QStringLiteral("Ucase(AccountNAme)='") + sqlText(name).toUpper() + QLatin1Char('\''));
}

int accountGroupId(const QString &group)
{
    return cSQL->GetValue_Long(QStringLiteral("Select AccountGroupID From AccountGroups Where ucase(AccountGroup) = '")
                               + sqlText(group).toUpper() + QLatin1Char('\''));
}

QString fromWide(const SQLWCHAR *p, SQLSMALLINT chars)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(p), chars);
}

// Where a value stands in a master file's text buffer (empty when from == to).
struct TextRange {
    qsizetype from = 0, to = 0;
};

// One element of the master file as the import reads it: its name and where the texts of the
// direct child elements the import takes stand (the last of each name counts; a missing one
// is empty).
struct MasterElement {
    QString name;                        // its first attribute, trimmed
    TextRange parent, category, baseUnits;
};

// The LEDGER and STOCKITEM elements of a parsed master file, each kind in document order, and
// the text their values are taken from one at a time, so that values inside values (a master
// inside another's PARENT) never all stand in memory at once.
struct MasterFile {
    std::vector<MasterElement> ledgers, items;
    QString text;
    QString value(TextRange r) const { return text.mid(r.from, r.to - r.from); }
};

// Reads every LEDGER and STOCKITEM element of the text, wherever it stands. A child's value
// is all the text inside it, blanks trimmed. Time and memory are linear in the text however
// deeply elements nest: the character data goes once into one buffer, and an element only
// notes where its text begins and ends in it. False when the text is not well-formed XML,
// with the line of the fault.
bool readMasterFile(const QString &text, MasterFile *out, qint64 *errorLine)
{
    struct Frame {
        int kind = 0;              // 1 a LEDGER, 2 a STOCKITEM, 0 any other element
        size_t index = 0;          // a master's place in ledgers or items
        // A wanted child of a master: which value it gives (0 none, 1 parent, 2 category,
        // 3 base unit) to which master (kind and place, as above).
        int value = 0;
        int ownerKind = 0;
        size_t owner = 0;
        qsizetype first = -1;      // its first non-blank character in the buffer, once seen
    };
    auto valueOf = [out](const Frame &f) -> TextRange & {
        MasterElement &m = f.ownerKind == 1 ? out->ledgers[f.owner] : out->items[f.owner];
        return f.value == 1 ? m.parent : f.value == 2 ? m.category : m.baseUnits;
    };
    std::vector<Frame> stack;
    QString &buffer = out->text;      // the character data inside wanted children, in order
    qsizetype lastNonBlankEnd = 0;    // just after the last non-blank character of the buffer
    std::vector<size_t> awaitingFirst;   // open wanted children that have seen only blanks
    size_t collecting = 0;            // open wanted children

    QXmlStreamReader xml(text);
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            Frame frame;
            if (!stack.empty() && stack.back().kind != 0) {
                const Frame &master = stack.back();
                const QStringView local = xml.name();
                if (local == QLatin1String("PARENT")) {
                    frame.value = 1;
                } else if (master.kind == 2 && local == QLatin1String("CATEGORY")) {
                    frame.value = 2;
                } else if (master.kind == 2 && local == QLatin1String("BASEUNITS")) {
                    frame.value = 3;
                }
                frame.ownerKind = master.kind;
                frame.owner = master.index;
            }
            const QStringView qualified = xml.qualifiedName();
            if (qualified == QLatin1String("LEDGER") || qualified == QLatin1String("STOCKITEM")) {
                const QXmlStreamAttributes attributes = xml.attributes();
                MasterElement element;
                element.name = attributes.isEmpty() ? QString() : vb::Trim(attributes.first().value().toString());
                std::vector<MasterElement> &list = qualified == QLatin1String("LEDGER") ? out->ledgers : out->items;
                frame.kind = qualified == QLatin1String("LEDGER") ? 1 : 2;
                frame.index = list.size();
                list.push_back(std::move(element));
            }
            if (frame.value) {
                ++collecting;
                awaitingFirst.push_back(stack.size());
            }
            stack.push_back(frame);
        } else if (token == QXmlStreamReader::Characters && collecting > 0) {
            const QStringView chunk = xml.text();
            const qsizetype at = buffer.size();
            buffer.append(chunk);
            qsizetype firstNonBlank = -1;
            for (qsizetype i = 0; i < chunk.size(); ++i) {
                if (chunk[i] != QLatin1Char(' ')) { firstNonBlank = i; break; }
            }
            if (firstNonBlank >= 0) {
                for (size_t f : awaitingFirst) { stack[f].first = at + firstNonBlank; }
                awaitingFirst.clear();
                qsizetype last = chunk.size() - 1;
                while (chunk[last] == QLatin1Char(' ')) { --last; }
                lastNonBlankEnd = at + last + 1;
            }
        } else if (token == QXmlStreamReader::EndElement && !stack.empty()) {
            const Frame done = stack.back();
            stack.pop_back();
            if (done.value) {
                --collecting;
                if (!awaitingFirst.empty() && awaitingFirst.back() == stack.size()) { awaitingFirst.pop_back(); }
                // A later child of the same name replaces the value, an empty one included.
                valueOf(done) = done.first < 0 ? TextRange{} : TextRange{done.first, lastNonBlankEnd};
            }
        }
    }
    if (xml.hasError()) {
        *errorLine = xml.lineNumber();
        return false;
    }
    return true;
}

// The text of a master file. Tally writes its master files in UTF-16 (little-endian); a
// byte-order mark, when there is one, says which encoding the file has. Without one the first
// two bytes tell: an XML text begins with "<" or a blank, so in UTF-16 one of its first two
// bytes is zero, and which one gives the byte order. Any other file is 8-bit: UTF-8, or
// ISO-8859-1 when its XML declaration names that. False in readable when the bytes are not
// text in the encoding found (a file in another 8-bit encoding), so that nothing is read
// changed.
QString masterFileText(const QByteArray &bytes, bool *readable)
{
    QStringConverter::Encoding encoding = QStringConverter::Utf16LE;
    qsizetype skip = 0;
    if (bytes.startsWith("\xFF\xFE")) {
        skip = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        encoding = QStringConverter::Utf16BE;
        skip = 2;
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        encoding = QStringConverter::Utf8;
        skip = 3;
    } else if (bytes.size() >= 2 && bytes[0] == '\0' && bytes[1] != '\0') {
        encoding = QStringConverter::Utf16BE;
    } else if (bytes.size() >= 2 && bytes[0] != '\0' && bytes[1] == '\0') {
        encoding = QStringConverter::Utf16LE;
    } else if (!bytes.isEmpty()) {
        encoding = QStringConverter::Utf8;
        // The declaration, <?xml version="1.0" encoding="..."?>, stands at the very start.
        static const QRegularExpression declaration(
            QStringLiteral("^\\s*<\\?xml\\s[^>]*\\bencoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
        const QRegularExpressionMatch m = declaration.match(QString::fromLatin1(bytes.left(200)));
        if (m.hasMatch() && QStringConverter::encodingForName(m.captured(1).toLatin1().constData())
                                == QStringConverter::Latin1) {
            encoding = QStringConverter::Latin1;
        }
    }
    QStringDecoder decode(encoding);
    QString text = decode(QByteArrayView(bytes).sliced(skip));
    *readable = !(encoding == QStringConverter::Utf8 && decode.hasError());
    return text;
}

} // namespace

frmImportTally::frmImportTally(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImportTally"));
    setWindowTitle(QStringLiteral("Import From Tally"));
    QeControls::FixedDialogFrame(this);
    QFont f(QStringLiteral("Calibri"));
    f.setPointSizeF(9.75);
    setFont(f);
    basQeGlobal::RegisterForm(this);


    Label4 = QeControls::MakeLabel(this, "Label4", QStringLiteral("If You Are Using Tally Then You Can Import Masters From Tally "));
    cmdClose = QeControls::MakeButton(this, "cmdClose", QStringLiteral("Close"));
    cmdClose->setFixedSize(px(1335), px(495));

    frODBC = new QGroupBox(QStringLiteral("Use ODBC Interface"), this);
    frODBC->setObjectName(QStringLiteral("frODBC"));
    Label1_0 = QeControls::MakeLabel(frODBC, "Label1(0)", QStringLiteral("Driver"));
    cboODBCDriver = QeControls::MakeComboBox(frODBC, "cboODBCDriver");
    cboODBCDriver->setFixedWidth(px(3375));
    Label1_1 = QeControls::MakeLabel(frODBC, "Label1(1)", QStringLiteral("Port"));
    txtPort = new QLineEdit(QStringLiteral("9000"), frODBC);
    txtPort->setObjectName(QStringLiteral("txtPort"));
    txtPort->setFixedWidth(px(1095));
    cmdImport = QeControls::MakeButton(frODBC, "cmdImport", QStringLiteral("Import"));
    cmdImport->setFixedWidth(px(1335));
    cmdHelp_Small = QeControls::MakeButton(frODBC, "cmdHelp_Small", QString());
    cmdHelp_Small->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    cmdHelp_Small->setToolTip(QStringLiteral("View Video : How To Do"));
    cmdHelp_Small->setFixedSize(px(375), px(375));
    cmdHelp_Small->hide();
    Label2 = QeControls::MakeLabel(frODBC, "Label2", QString());
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setMinimumHeight(px(495));
    pBar = new QProgressBar(frODBC);
    pBar->setObjectName(QStringLiteral("pBar"));
    pBar->setTextVisible(false);
    pBar->setFixedHeight(px(255));
    {
        auto *row = new QHBoxLayout;
        row->addWidget(Label1_0);
        row->addWidget(cboODBCDriver);
        row->addSpacing(px(105));
        row->addWidget(Label1_1);
        row->addWidget(txtPort);
        row->addSpacing(px(105));
        row->addWidget(cmdImport);
        row->addWidget(cmdHelp_Small);
        row->addStretch();
        auto *v = new QVBoxLayout(frODBC);
        v->addLayout(row);
        v->addWidget(Label2);
        v->addWidget(pBar);
    }

    Frame1 = new QGroupBox(QStringLiteral("Export Master File From Tally And Use That File To Import Master"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Label3 = QeControls::MakeLabel(Frame1, "Label3", QStringLiteral("Export All Master File From Tally In XML Format  And Select The Same Here"));
    lbFileName = QeControls::MakeLabel(Frame1, "lbFileName", QString());
    lbFileName->setAutoFillBackground(true);
    lbFileName->setBackgroundRole(QPalette::Window);
    lbFileName->setFrameShape(QFrame::Panel);
    lbFileName->setFrameShadow(QFrame::Sunken);
    lbFileName->setFixedHeight(px(375));
    cmdGetFile = QeControls::MakeButton(Frame1, "cmdGetFile", QStringLiteral("..."));
    cmdGetFile->setFixedSize(px(495), px(375));
    Command1 = QeControls::MakeButton(Frame1, "Command1", QString());
    Command1->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    Command1->setToolTip(QStringLiteral("View Video : How To Do"));
    Command1->setFixedSize(px(375), px(375));
    Command1->hide();
    cmdImpFromExcel = QeControls::MakeButton(Frame1, "cmdImpFromExcel", QStringLiteral("Import From Tally XML File"));
    cmdImpFromExcel->setFixedSize(px(2895), px(495));
    {
        auto *file = new QHBoxLayout;
        file->addWidget(lbFileName, 1);
        file->addWidget(cmdGetFile);
        file->addWidget(Command1);
        auto *go = new QHBoxLayout;
        go->addStretch();
        go->addWidget(cmdImpFromExcel);
        go->addStretch();
        auto *v = new QVBoxLayout(Frame1);
        v->addWidget(Label3);
        v->addLayout(file);
        v->addLayout(go);
    }

    auto *head = new QHBoxLayout;
    head->addWidget(Label4, 1);
    head->addWidget(cmdClose);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(px(120), px(120), px(120), px(120));
    outer->addLayout(head);
    outer->addWidget(frODBC);
    outer->addWidget(Frame1);
    outer->addStretch();
    setFixedSize(px(9150), px(5790));

    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdImport, &QPushButton::clicked, this, &frmImportTally::Do_Import);
    connect(cmdGetFile, &QPushButton::clicked, this, &frmImportTally::cmdGetFile_Click);
    connect(cmdImpFromExcel, &QPushButton::clicked, this, &frmImportTally::Do_ImportXMLFile);
    connect(cmdHelp_Small, &QPushButton::clicked, this, [] { basQeFSO::ShellOpen(HelpVideoAddress()); });
    connect(Command1, &QPushButton::clicked, this, [] { basQeFSO::ShellOpen(HelpVideoAddress()); });

    Form_Load();
}

frmImportTally::~frmImportTally() = default;

QString frmImportTally::HelpVideoAddress()
{
    return QStringLiteral("https://www.youtube.com/results?search_query=Ornivex+Import+Masters+From+Tally");
}

void frmImportTally::trapReport(const QString &procedure, int number, const QString &description) const
{
    if (!IsDevMode) { return; }
    vb::MsgBox(QStringLiteral("Error ") + QString::number(number) + QStringLiteral(" (") + description
               + QStringLiteral(") in procedure ") + procedure + QStringLiteral(" of Form frmImportTally"));
}

void frmImportTally::Form_Load()
{
    basQeGlobal::CenterForm(this);
    Label2->setText(QStringLiteral("This Will Import Ledger And Stock Item Master from Tally.") + QStringLiteral("\r\n")
                    + QStringLiteral("* Make Sure Tally Is Running  At ODBC Port As Specified Above *"));
    ChkAndListODBCDriver(QStringLiteral("Tally"));
    frODBC->setVisible(cboODBCDriver->count() > 0);
}

// The installed ODBC drivers, as the driver manager lists them.
void frmImportTally::ChkAndListODBCDriver(const QString &lookFor)
{
    cboODBCDriver->clear();
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
        vb::MsgBox(QStringLiteral("Unable to read ODBC driver list"), vb::vbOKOnly | vb::vbExclamation);
        return;
    }
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    QStringList names;
    SQLWCHAR description[512];
    SQLWCHAR attributes[4096];
    SQLSMALLINT descriptionLength = 0, attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    SQLRETURN rc;
    while (SQL_SUCCEEDED(rc = SQLDriversW(env, direction, description, 511, &descriptionLength, attributes, 4095,
                                          &attributesLength))) {
        names << fromWide(description, qMin<SQLSMALLINT>(descriptionLength, 511));
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    if (rc != SQL_NO_DATA) {
        vb::MsgBox(QStringLiteral("Unable to read ODBC driver list"), vb::vbOKOnly | vb::vbExclamation);
        return;
    }
    for (const QString &name : names) {
        if (lookFor.isEmpty() || name.contains(lookFor, Qt::CaseSensitive)) { cboODBCDriver->addItem(name); }
    }
    if (cboODBCDriver->count() > 0) { cboODBCDriver->setCurrentIndex(0); }
}

bool frmImportTally::ConnectTally()
{
    cTallySQL.reset();
    // A port number that no 32-bit number can be is refused before anything is read.
    const std::optional<int> typedPort = vb::ValCur(txtPort->text()).toIntHalfEven();
    if (!typedPort) {
        vb::MsgBox(QStringLiteral("Invalid Port"));
        txtPort->setFocus();
        return false;
    }
    int port = *typedPort;
    if (port == 0) { port = 9000; }
    const QString driver = cboODBCDriver->currentText();
    if (driver.isEmpty()) {
        vb::MsgBox(QStringLiteral("May Be Tally Is Not Running Or Its ODBC Interface is Not Configured"));
        return false;
    }
    const QString connectString = QStringLiteral("DRIVER=") + driver + QStringLiteral(";SERVER=(local);PORT=")
                                + QString::number(port) + QLatin1Char(';');
    cTallySQL = std::make_unique<clsQeSQLServer>();
    cTallySQL->setConnectString(connectString);
    const QString answer = cTallySQL->ConnectDatabase();
    if (answer != QLatin1String("success")) {
        vb::MsgBox(QStringLiteral("Error ") + answer);
        setWindowTitle(QStringLiteral("Error While Connection"));
        cTallySQL.reset();
        return false;
    }
    setWindowTitle(QStringLiteral("Tally Is Connected Now"));
    return true;
}

int frmImportTally::EnsureIDExists(const QString &tblName, const QString &IDFld, const QString &NameFld,
                                   const QString &ChkData)
{
    const QString name = tallyName(ChkData);
    if (name == QLatin1String("Primary") || name.isEmpty()) { return 0; }
    try {
        QeRecordsetPtr rs = cSQL->GetRecordset(QStringLiteral("Select * from ") + tblName + QStringLiteral(" Where UCase(")
                                                   + NameFld + QStringLiteral(") = '") + sqlText(name).toUpper()
                                                   + QLatin1Char('\''),
                                               false, 3, 3, 3, false);
        if (!rs->IsOpen()) { throw QeSqlError(-1, cSQL->LastError()); }
        int id = 0;
        if (rs->IsEOF()) {
            id = cSQL->GetNextID(QStringLiteral("Select Max(") + IDFld + QStringLiteral(") From ") + tblName);
            rs->AddNew();
            rs->SetValue(IDFld, id);
            rs->SetValue(NameFld, name);
            rs->Update();
        } else {
            id = int(rs->Value(IDFld).toLongLong());
        }
        cSQL->DisconnectRecordset(rs);
        return id;
    } catch (const QeSqlError &e) {
        trapReport(QStringLiteral("EnsureIDExists"), e.number(), e.description());
        return -1;
    }
}

// ---- the ODBC route --------------------------------------------------------------------------

void frmImportTally::Do_Import()
{
    basQeGlobal::SetBusy(this, true);
    if (ConnectTally()) {
        try {
            QStringList queries;
            auto step = [this] {
                if (pBar->value() < pBar->maximum()) { pBar->setValue(pBar->value() + 1); }
            };

            QeRecordsetPtr rs = cTallySQL->GetRecordset(kStockItemQuery, true, 3, 3, 4, true);
            if (!rs->IsOpen()) { throw QeSqlError(-1, cTallySQL->LastError()); }
            if (rs->RecordCount() > 0) {
                int counter = cSQL->GetNextID(QStringLiteral("Select Max(ProductID) From products"));
                pBar->setRange(0, rs->RecordCount());
                pBar->setValue(0);
                for (; !rs->IsEOF(); rs->MoveNext()) {
                    step();
                    // A stock item without a name has nothing to be known by.
                    if (rs->IsNull(QStringLiteral("$Name"))) { continue; }
                    const QString name = tallyName(rs->Text(QStringLiteral("$Name")));
                    if (name.isEmpty() || productExists(name)) { continue; }
                    ++counter;
                    const int groupId = EnsureIDExists(QStringLiteral("ProdGroups"), QStringLiteral("ProdGroupID"),
                                                       QStringLiteral("ProdGroup"), rs->Text(QStringLiteral("$Parent")));
                    const int categoryId = EnsureIDExists(QStringLiteral("ProdCat"), QStringLiteral("ProdCatID"),
                                                          QStringLiteral("ProdCat"), rs->Text(QStringLiteral("$Category")));
                    const int unitId = EnsureIDExists(QStringLiteral("ProdUnits"), QStringLiteral("ProdUnitID"),
                                                      QStringLiteral("ProdUnit"), rs->Text(QStringLiteral("$BaseUnits")));
                    if (groupId >= 0 && categoryId >= 0 && unitId > 0 && name.size() <= kNameWidth) {
                        const QString code = QStringLiteral("P") + QString::number(counter).rightJustified(5, QLatin1Char('0'));
                        queries << productInsert(name, code, groupId, categoryId, unitId);
                    }
                }
                pBar->setValue(pBar->maximum());
            }
            cTallySQL->DisconnectRecordset(rs);

            rs = cTallySQL->GetRecordset(kLedgerQuery, true, 3, 3, 4, true);
            if (!rs->IsOpen()) { throw QeSqlError(-1, cTallySQL->LastError()); }
            if (rs->RecordCount() > 0) {
                pBar->setRange(0, rs->RecordCount());
                pBar->setValue(0);
                for (; !rs->IsEOF(); rs->MoveNext()) {
                    step();
                    if (rs->IsNull(QStringLiteral("$Name"))) { continue; }
                    const QString name = tallyName(rs->Text(QStringLiteral("$Name")));
                    const QString group = tallyName(rs->Text(QStringLiteral("$_PrimaryGroup")));
                    if (name.isEmpty() || group.isEmpty() || accountExists(name)) { continue; }
                    const int groupId = accountGroupId(group);
                    if (groupId > 0 && name.size() <= kNameWidth) { queries << accountInsert(name, groupId); }
                }
                pBar->setValue(pBar->maximum());
            }
            cTallySQL->DisconnectRecordset(rs);

            if (queries.isEmpty()) {
                vb::MsgBox(QStringLiteral("Nothing Found to import"));
            } else if (cSQL->Execute_TransactionQueries(queries)) {
                vb::MsgBox(QStringLiteral("Done."));
            } else {
                vb::MsgBox(QStringLiteral("Error !"));
            }
        } catch (const QeSqlError &e) {
            trapReport(QStringLiteral("Do_Import"), e.number(), e.description());
            // Nothing was imported: say so also outside developer mode.
            if (!IsDevMode) { vb::MsgBox(QStringLiteral("Error !")); }
        }
    }
    basQeGlobal::SetBusy(this, false);
}

// ---- the XML file route ----------------------------------------------------------------------

// One master-file import while it runs. The names already taken are read once and kept by
// their key, and the ids of account groups and of product groups, categories and units once
// looked up are kept, so that a file of many masters costs no more per master than a small
// one. Rows go into the database a batch at a time, each batch one transaction.
struct frmImportTally::XmlRun {
    QString password = QeConfig::DefaultAdminPassword();   // the password column of new accounts
    bool namesKnown = false;             // false: the names could not be read; each is asked for
    QSet<QString> accounts, products;    // keys of the names taken
    QHash<QString, int> accountGroups;   // key of a group name: its id (not above 0: none)
    QHash<QString, int> lookups;         // table and key of a name: its id
    bool inBatch = false;                // a transaction is open
    QStringList pending;                 // the masters whose rows were written in it
    // The masters of the file that were not in the books, each once however often the file
    // names it (by kind and key of the name): whether it was added.
    QHash<QString, bool> masters;
    int unnamed = 0;                     // masters without a name, each one of its own
};

namespace {

// What a master of the file is known by: its kind and the key of its name.
QString masterKey(bool account, const QString &key)
{
    return (account ? QStringLiteral("L\n") : QStringLiteral("S\n")) + key;
}

} // namespace

// A master of the file that is not in the books and was not added (an empty key: one without
// a name). A later mention of the same master that is added counts it as added.
void frmImportTally::LeftOut(const QString &master)
{
    XmlRun &run = *m_run;
    const QString key = master.isEmpty() ? QStringLiteral("\n%1").arg(++run.unnamed) : master;
    if (!run.masters.contains(key)) { run.masters.insert(key, false); }
}

void frmImportTally::LoadTakenNames()
{
    XmlRun &run = *m_run;
    run.accounts.clear();
    run.products.clear();
    run.lookups.clear();
    run.namesKnown = false;
    const std::shared_ptr<QeConnection> conn = cSQL->GetActiveConnection();
    if (!conn) { return; }
    try {
        auto read = [&conn](const QString &sql, QSet<QString> &into) {
            const std::unique_ptr<QeRowReader> rows = conn->reader(sql);
            while (rows->next()) { into.insert(nameKey(rows->value(0).toString())); }
        };
        read(QStringLiteral("Select AccountName From Accounts"), run.accounts);
        read(QStringLiteral("Select ProductName From Products"), run.products);
        run.namesKnown = true;
    } catch (const QeSqlError &) {
        run.accounts.clear();
        run.products.clear();
    }
}

void frmImportTally::BeginBatch()
{
    if (m_run->inBatch) { return; }
    try {
        cSQL->Begin_Transaction();
        m_run->inBatch = true;
        m_run->pending.clear();
    } catch (const QeSqlError &) {
        // Without a transaction each row is kept or refused on its own.
    }
}

void frmImportTally::EndBatch()
{
    if (!m_run->inBatch) { return; }
    try {
        cSQL->Commit_Transaction();
        m_run->inBatch = false;
        m_run->pending.clear();
    } catch (const QeSqlError &e) {
        trapReport(QStringLiteral("ParseTallyLedgers"), e.number(), e.description());
        try { cSQL->Rollback_Transaction(); } catch (const QeSqlError &) {}
        BatchLost();
    }
}

// The open batch is gone (its commit failed, or the engine rolled it back): none of its rows
// were kept, and what the run knew of the database is read again.
void frmImportTally::BatchLost()
{
    for (const QString &master : std::as_const(m_run->pending)) { m_run->masters.insert(master, false); }
    m_run->pending.clear();
    m_run->inBatch = false;
    LoadTakenNames();
}

int frmImportTally::LookupID(const QString &tblName, const QString &IDFld, const QString &NameFld, const QString &ChkData)
{
    const QString key = tblName + QLatin1Char('\n') + nameKey(storedText(tallyName(ChkData)));
    const auto known = m_run->lookups.constFind(key);
    if (known != m_run->lookups.cend()) { return *known; }
    const int id = EnsureIDExists(tblName, IDFld, NameFld, ChkData);
    // "Primary" and a blank name (id 0) are not kept: "primary" in another case is a name.
    if (id > 0) {
        m_run->lookups.insert(key, id);
    } else if (m_run->inBatch && !cSQL->GetActiveConnection()->inTransaction()) {
        BatchLost();
    }
    return id;
}

bool frmImportTally::InsertRow(const QString &sql, bool account, const QString &key)
{
    XmlRun &run = *m_run;
    const QString master = masterKey(account, key);
    const bool ok = cSQL->ExecuteQuery(sql) != -1;
    if (ok) {
        (account ? run.accounts : run.products).insert(key);
        run.masters.insert(master, true);
        if (run.inBatch) { run.pending << master; }
    } else {
        LeftOut(master);
    }
    if (run.inBatch && !cSQL->GetActiveConnection()->inTransaction()) {
        BatchLost();
    } else if (run.pending.size() >= kRowsPerBatch) {
        EndBatch();
    }
    return ok;
}

void frmImportTally::cmdGetFile_Click()
{
    lbFileName->setText(basQeGlobal::ShowOpenDialog(21));
}

void frmImportTally::Do_ImportXMLFile()
{
    const QString path = lbFileName->text();
    if (!basQeFSO::FileExists(path)) { return; }
    basQeGlobal::SetBusy(this, true);
    ParseTallyLedgers(path);
    basQeGlobal::SetBusy(this, false);
}

void frmImportTally::ParseTallyLedgers(const QString &path)
{
    QByteArray bytes;
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) { bytes = file.readAll(); }
    }
    bool readable = false;
    QString text = masterFileText(bytes, &readable);
    bytes = QByteArray();
    if (!readable) {
        vb::MsgBox(QStringLiteral("Invalid XML Data"));
        return;
    }

    // Each line without the blanks at its ends and without "&#4;", the lines joined. The
    // text is joined where it stands, each kept piece moved back over what was dropped, so
    // that a file of many lines needs neither a text for each line nor a second copy.
    {
        const QLatin1String control("&#4;");
        QChar *const data = text.data();
        const qsizetype size = text.size();
        qsizetype kept = 0;
        auto keep = [data, &kept](QStringView piece) {
            std::memmove(data + kept, piece.data(), size_t(piece.size()) * sizeof(QChar));
            kept += piece.size();
        };
        for (qsizetype from = 0; from <= size;) {
            qsizetype end = text.indexOf(QLatin1Char('\n'), from);
            if (end < 0) { end = size; }
            QStringView line(data + from, end - from);
            while (!line.isEmpty() && line.front() == QLatin1Char(' ')) { line = line.sliced(1); }
            while (!line.isEmpty() && line.back() == QLatin1Char(' ')) { line.chop(1); }
            for (qsizetype at = line.indexOf(control); at >= 0; at = line.indexOf(control)) {
                keep(line.left(at));
                line = line.sliced(at + control.size());
            }
            keep(line);
            from = end + 1;
        }
        text.truncate(kept);
    }

    // The whole file is read before anything is imported; a file that is not well-formed XML
    // imports nothing.
    MasterFile masters;
    qint64 errorLine = 0;
    if (!readMasterFile(text, &masters, &errorLine)) {
        if (IsDevMode && errorLine > 0) {
            vb::MsgBox(text.split(QLatin1Char('\n')).value(int(errorLine - 1)));
        }
        vb::MsgBox(QStringLiteral("Invalid XML Data"));
        return;
    }

    m_run = std::make_unique<XmlRun>();
    LoadTakenNames();
    for (const MasterElement &ledger : masters.ledgers) {
        const QString lower = ledger.name.toLower();
        if (lower == QLatin1String("cash") || lower == QLatin1String("purchase") || lower == QLatin1String("sales")) {
            continue;
        }
        Do_ImportAccounts(ledger.name, masters.value(ledger.parent));
    }
    for (const MasterElement &item : masters.items) {
        Do_ImportProducts(item.name, masters.value(item.parent), masters.value(item.category),
                          masters.value(item.baseUnits));
    }
    EndBatch();
    // Masters already in the books (cash, purchase and sales among them) are not counted.
    const qsizetype newMasters = m_run->masters.size();
    const qsizetype notAdded = std::count(m_run->masters.cbegin(), m_run->masters.cend(), false);
    m_run.reset();
    if (notAdded == 0) {
        vb::MsgBox(QStringLiteral("Done"));
    } else {
        vb::MsgBox(QStringLiteral("%1 Of %2 New Ledgers And Stock Items Could Not Be Added").arg(notAdded).arg(newMasters),
                   vb::vbOKOnly | vb::vbExclamation);
    }
}

bool frmImportTally::Do_ImportAccounts(const QString &ledgerName, const QString &parentGroup)
{
    const QString name = tallyName(ledgerName);
    if (name.isEmpty()) {
        LeftOut(QString());
        return false;
    }
    const QString key = nameKey(storedText(name));
    const QString master = masterKey(true, key);
    try {
        if (m_run->namesKnown ? m_run->accounts.contains(key) : accountExists(name)) { return false; }
        const QString group = tallyName(parentGroup);
        int groupId = 0;
        if (!group.isEmpty()) {
            const QString groupKey = nameKey(storedText(group));
            auto known = m_run->accountGroups.constFind(groupKey);
            if (known == m_run->accountGroups.cend()) {
                known = m_run->accountGroups.insert(groupKey, accountGroupId(group));
            }
            groupId = *known;
        }
        // No parent group, one the books lack, or a name too long for its column.
        if (groupId <= 0 || name.size() > kNameWidth) {
            LeftOut(master);
            return false;
        }
        BeginBatch();
        return InsertRow(accountInsert(name, groupId, m_run->password), true, key);
    } catch (const QeSqlError &e) {
        trapReport(QStringLiteral("Do_ImportAccounts"), e.number(), e.description());
        LeftOut(master);
        return false;
    }
}

bool frmImportTally::Do_ImportProducts(const QString &itemName, const QString &parentGroup, const QString &category,
                                       const QString &baseUnit)
{
    const QString name = tallyName(itemName);
    if (name.isEmpty()) {
        LeftOut(QString());
        return false;
    }
    const QString key = nameKey(storedText(name));
    const QString master = masterKey(false, key);
    try {
        if (m_run->namesKnown ? m_run->products.contains(key) : productExists(name)) { return false; }
        BeginBatch();
        const int groupId = LookupID(QStringLiteral("ProdGroups"), QStringLiteral("ProdGroupID"),
                                     QStringLiteral("ProdGroup"), parentGroup);
        const int categoryId = LookupID(QStringLiteral("ProdCat"), QStringLiteral("ProdCatID"),
                                        QStringLiteral("ProdCat"), category);
        const int unitId = LookupID(QStringLiteral("ProdUnits"), QStringLiteral("ProdUnitID"),
                                    QStringLiteral("ProdUnit"), baseUnit);
        // The database did not take the group, category or unit the item needs, the item has
        // no unit, or its name (also its code on this route) is too long for the code.
        if (groupId < 0 || categoryId < 0 || unitId <= 0 || name.size() > kProductCodeWidth) {
            LeftOut(master);
            return false;
        }
        return InsertRow(productInsert(name, name, groupId, categoryId, unitId), false, key);
    } catch (const QeSqlError &e) {
        trapReport(QStringLiteral("Do_ImportProducts"), e.number(), e.description());
        LeftOut(master);
        return false;
    }
}
