#include "tally/frmImportTally.h"

#include "core/QeConfig.h"
#include "core/QeConnection.h"
#include "core/QeGlobals.h"
#include "core/basQeFSO.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "platform/MsgBox.h"
#include "platform/QeControls.h"
#include "platform/QeElidedLabel.h"
#include "platform/QeText.h"
#include "platform/VB.h"
#include "records/masters/Accounts_class.h"
#include "records/masters/Products_class.h"
#include "tally/QeTallyMasterFile.h"
#include "tally/QeTallyMasters.h"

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
#include <QScopeGuard>
#include <QSet>
#include <QStyle>
#include <QVBoxLayout>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <optional>
#include <vector>

namespace {

using QeControls::px;
using namespace QeTallyMasters;

// Rows a master-file import writes in one transaction.
constexpr int kRowsPerBatch = 1000;
// The point a stock item's writes go back to when it is not added after all.
const QString kUndoPoint = QStringLiteral("tally_master");

const QString kStockItemQuery = QStringLiteral(
    "Select $Name,$Parent,$Category,$BaseUnits,$AdditionalUnits,$Denominator,$Description,$Narration,$Conversion,"
    "$RateofVAT,$ReOrderRoundLimit,$OpeningBalance,$_ClosingBalance From StockItem");
const QString kLedgerQuery =
    QStringLiteral("Select $Name,$_PrimaryGroup,$PINCode,$Parent,$Narration,$BankDetails,$BankBranchName,")
    + QStringLiteral(" $BankBSRCode,$LedgerPhone,$LedgerFax,$LedgerContact,$LedgerMobile,$OpeningBalance,$CreditLimit,"
                     "$_ClosingBalance,$_Address1,$_Address2,$_Address3,$_Address4,$_Address5 ,$EMail,$StateName,"
                     "$IncomeTaxNumber,$SalesTaxNumber,$InterStateSTNumber,$VATTINNumber,$PriceLevel From Ledger");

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
    p.setPrintName(SqlText(name));
    p.setProdCatID(categoryId);
    p.setProdGroupID(groupId);
    p.setProductCode(SqlText(code));
    p.setProductName(SqlText(name));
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
    a.setAccountName(SqlText(name));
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
    a.setPassword(SqlText(password));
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
    return p.GetRec(QStringLiteral("Ucase(ProductName)='") + SqlText(name).toUpper() + QLatin1Char('\''));
}

bool accountExists(const QString &name)
{
    Accounts_class a;
    return a.GetRec(QStringLiteral("Ucase(AccountNAme)='") + SqlText(name).toUpper() + QLatin1Char('\''));
}

int accountGroupId(const QString &group)
{
    return cSQL->GetValue_Long(QStringLiteral("Select AccountGroupID From AccountGroups Where ucase(AccountGroup) = '")
                               + SqlText(group).toUpper() + QLatin1Char('\''));
}

QString fromWide(const SQLWCHAR *p, SQLSMALLINT chars)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(p), chars);
}

// Shows how many of the new masters an import met it could not add; false, showing nothing,
// when it added them all.
bool tellLeftOut(const QeTallyMasters::Count &count)
{
    const QString message = count.Message();
    if (message.isEmpty()) { return false; }
    vb::MsgBox(message, vb::vbOKOnly | vb::vbExclamation);
    return true;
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
    QeWindowActs::SetButtonKind(cmdClose, QeWindowActs::ButtonKind::DropsTyping);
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
    QeWindowActs::SetButtonKind(cmdHelp_Small, QeWindowActs::ButtonKind::TakesNothing);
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
    // The file chosen, whose start shows where the whole path does not fit.
    lbFileName = new QeElidedLabel(Frame1);
    lbFileName->setObjectName(QStringLiteral("lbFileName"));
    lbFileName->setAutoFillBackground(true);
    lbFileName->setBackgroundRole(QPalette::Window);
    lbFileName->setFrameShape(QFrame::Panel);
    lbFileName->setFrameShadow(QFrame::Sunken);
    lbFileName->setFixedHeight(px(375));
    cmdGetFile = QeControls::MakeButton(Frame1, "cmdGetFile", QStringLiteral("..."));
    QeWindowActs::SetButtonKind(cmdGetFile, QeWindowActs::ButtonKind::TakesNothing);
    cmdGetFile->setFixedSize(px(495), px(375));
    Command1 = QeControls::MakeButton(Frame1, "Command1", QString());
    QeWindowActs::SetButtonKind(Command1, QeWindowActs::ButtonKind::TakesNothing);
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
    // The description may be the ODBC driver's own words: cut as every peer's text is.
    vb::MsgBox(QStringLiteral("Error ") + QString::number(number) + QStringLiteral(" (") + QeText::PeerText(description)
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
        // The driver's own words, cut as every peer's text is.
        vb::MsgBox(QStringLiteral("Error ") + QeText::PeerText(answer));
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
    const QString name = LookupName(ChkData);
    if (name.isEmpty()) { return 0; }
    try {
        QeRecordsetPtr rs = cSQL->GetRecordset(QStringLiteral("Select * from ") + tblName + QStringLiteral(" Where UCase(")
                                                   + NameFld + QStringLiteral(") = '") + SqlText(name).toUpper()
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
    const basQeGlobal::BusyScope busy(this);
    if (ConnectTally()) {
        try {
            QStringList queries;
            Count count;
            auto step = [this] {
                if (pBar->value() < pBar->maximum()) { pBar->setValue(pBar->value() + 1); }
            };
            auto nameOf = [](const QeRecordsetPtr &rs) {
                return rs->IsNull(QStringLiteral("$Name")) ? QString() : TallyName(rs->Text(QStringLiteral("$Name")));
            };

            QeRecordsetPtr rs = cTallySQL->GetRecordset(kStockItemQuery, true, 3, 3, 4, true);
            if (!rs->IsOpen()) { throw QeSqlError(-1, cTallySQL->LastError()); }
            if (rs->RecordCount() > 0) {
                int counter = cSQL->GetNextID(QStringLiteral("Select Max(ProductID) From products"));
                pBar->setRange(0, rs->RecordCount());
                pBar->setValue(0);
                for (; !rs->IsEOF(); rs->MoveNext()) {
                    step();
                    Master item;
                    item.kind = Kind::StockItem;
                    item.name = nameOf(rs);
                    item.group = LookupName(rs->Text(QStringLiteral("$Parent")));
                    item.category = LookupName(rs->Text(QStringLiteral("$Category")));
                    item.unit = LookupName(rs->Text(QStringLiteral("$BaseUnits")));
                    item.verdict = Judge(item, Route::Odbc);
                    if (item.verdict == Verdict::NoName) {
                        count.LeftOut(item.kind, QString());
                        continue;
                    }
                    if (productExists(item.name)) { continue; }
                    ++counter;
                    // The group, category and unit are found or added for every new stock
                    // item, also one that is left out.
                    const int groupId = EnsureIDExists(QStringLiteral("ProdGroups"), QStringLiteral("ProdGroupID"),
                                                       QStringLiteral("ProdGroup"), item.group);
                    const int categoryId = EnsureIDExists(QStringLiteral("ProdCat"), QStringLiteral("ProdCatID"),
                                                          QStringLiteral("ProdCat"), item.category);
                    const int unitId = EnsureIDExists(QStringLiteral("ProdUnits"), QStringLiteral("ProdUnitID"),
                                                      QStringLiteral("ProdUnit"), item.unit);
                    if (item.verdict == Verdict::Add && groupId >= 0 && categoryId >= 0 && unitId > 0) {
                        const QString code = QStringLiteral("P") + QString::number(counter).rightJustified(5, QLatin1Char('0'));
                        queries << productInsert(item.name, code, groupId, categoryId, unitId);
                        count.Added(item.kind, item.name);
                    } else {
                        count.LeftOut(item.kind, item.name);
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
                    Master ledger;
                    ledger.name = nameOf(rs);
                    ledger.group = TallyName(rs->Text(QStringLiteral("$_PrimaryGroup")));
                    ledger.verdict = Judge(ledger, Route::Odbc);
                    if (ledger.verdict == Verdict::NoName) {
                        count.LeftOut(ledger.kind, QString());
                        continue;
                    }
                    if (accountExists(ledger.name)) { continue; }
                    const int groupId = ledger.verdict == Verdict::Add ? accountGroupId(ledger.group) : 0;
                    if (groupId > 0) {
                        queries << accountInsert(ledger.name, groupId);
                        count.Added(ledger.kind, ledger.name);
                    } else {
                        // No primary group, one the books lack, or a name too long for its column.
                        count.LeftOut(ledger.kind, ledger.name);
                    }
                }
                pBar->setValue(pBar->maximum());
            }
            cTallySQL->DisconnectRecordset(rs);

            if (queries.isEmpty()) {
                if (!tellLeftOut(count)) { vb::MsgBox(QStringLiteral("Nothing Found to import")); }
            } else if (cSQL->Execute_TransactionQueries(queries)) {
                if (!tellLeftOut(count)) { vb::MsgBox(QStringLiteral("Done.")); }
            } else {
                vb::MsgBox(QStringLiteral("Error !"));
            }
        } catch (const QeSqlError &e) {
            trapReport(QStringLiteral("Do_Import"), e.number(), e.description());
            // Nothing was imported: say so also outside developer mode.
            if (!IsDevMode) { vb::MsgBox(QStringLiteral("Error !")); }
        }
    }
}

// ---- the XML file route ----------------------------------------------------------------------

// One master-file import while it runs. The names already taken are read once and kept by
// their key, and the ids of account groups and of product groups, categories and units once
// looked up are kept, so that a file of many masters costs no more per master than a small
// one. Rows go into the database a batch at a time, each batch one transaction; the writes of
// one stock item (its look-ups and its row) stand or go back together. A run that ends before
// its batch is committed (an error of any kind) takes the batch back with it.
struct frmImportTally::XmlRun {
    QString password = QeConfig::DefaultAdminPassword();   // the password column of new accounts
    bool namesKnown = false;             // false: the names could not be read; each is asked for
    QSet<QString> accounts, products;    // keys of the names taken
    QHash<QString, int> accountGroups;   // key of a group name: its id (not above 0: none)
    QHash<QString, int> lookups;         // table and key of a name: its id
    QStringList lookupsNoted;            // the look-ups kept while the current stock item is written
    std::optional<QeTransaction> batch;  // the open batch
    std::vector<std::pair<Kind, QString>> pending;   // the masters whose rows were written in it
    Count count;                         // the masters of the file that were not in the books
};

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
            while (rows->next()) { into.insert(NameKey(rows->value(0).toString())); }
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
    if (m_run->batch) { return; }
    try {
        m_run->batch.emplace(cSQL->GetActiveConnection());
        m_run->pending.clear();
    } catch (const QeSqlError &) {
        // Without a transaction each row is kept or refused on its own.
    }
}

void frmImportTally::EndBatch()
{
    if (!m_run->batch) { return; }
    try {
        m_run->batch->commit();
        m_run->batch.reset();
        m_run->pending.clear();
    } catch (const QeSqlError &e) {
        trapReport(QStringLiteral("ParseTallyLedgers"), e.number(), e.description());
        BatchLost();
    }
}

// The open batch is gone (its commit failed, or the engine rolled it back): none of its rows
// were kept, and what the run knew of the database is read again.
void frmImportTally::BatchLost()
{
    for (const auto &[kind, name] : std::as_const(m_run->pending)) { m_run->count.Lost(kind, name); }
    m_run->pending.clear();
    m_run->batch.reset();
    LoadTakenNames();
}

// Inside a batch, a point the writes of one stock item can go back to; false when there is
// none (they are then kept or refused one by one).
bool frmImportTally::OpenUndoPoint()
{
    m_run->lookupsNoted.clear();
    if (!m_run->batch) { return false; }
    try {
        cSQL->GetActiveConnection()->execute(QStringLiteral("SAVEPOINT ") + kUndoPoint);
        return true;
    } catch (const QeSqlError &) {
        return false;
    }
}

// Keeps the writes since OpenUndoPoint, or takes them back with the look-ups noted since.
void frmImportTally::CloseUndoPoint(bool keep)
{
    try {
        const std::shared_ptr<QeConnection> conn = cSQL->GetActiveConnection();
        if (!keep) { conn->execute(QStringLiteral("ROLLBACK TO ") + kUndoPoint); }
        conn->execute(QStringLiteral("RELEASE ") + kUndoPoint);
    } catch (const QeSqlError &) {
        // The point went with its transaction, which Settle finds gone.
    }
    if (!keep) {
        for (const QString &key : std::as_const(m_run->lookupsNoted)) { m_run->lookups.remove(key); }
    }
    m_run->lookupsNoted.clear();
}

int frmImportTally::LookupID(const QString &tblName, const QString &IDFld, const QString &NameFld, const QString &ChkData)
{
    const QString key = tblName + QLatin1Char('\n') + NameKey(StoredText(LookupName(ChkData)));
    const auto known = m_run->lookups.constFind(key);
    if (known != m_run->lookups.cend()) { return *known; }
    const int id = EnsureIDExists(tblName, IDFld, NameFld, ChkData);
    // "Primary" and a blank name (id 0) are not kept: "primary" in another case is a name.
    if (id > 0) {
        m_run->lookups.insert(key, id);
        m_run->lookupsNoted << key;
    } else if (m_run->batch && !m_run->batch->isOpen()) {
        BatchLost();
    }
    return id;
}

// Notes whether the row of a master was written (ok) and ends the batch when it is full or
// finds it gone.
bool frmImportTally::Settle(Kind kind, const QString &name, const QString &key, bool ok)
{
    XmlRun &run = *m_run;
    if (ok) {
        (kind == Kind::Ledger ? run.accounts : run.products).insert(key);
        run.count.Added(kind, name);
        if (run.batch) { run.pending.emplace_back(kind, name); }
    } else {
        run.count.LeftOut(kind, name);
    }
    if (run.batch && !run.batch->isOpen()) {
        BatchLost();
    } else if (qsizetype(run.pending.size()) >= kRowsPerBatch) {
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
    const basQeGlobal::BusyScope busy(this);
    ParseTallyLedgers(path);
}

void frmImportTally::ParseTallyLedgers(const QString &path)
{
    QByteArray bytes;
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) { bytes = file.readAll(); }
    }
    // The whole file is read before anything is written; a file that is not text in its
    // encoding or not well-formed XML writes nothing.
    const QeTallyMasterFile masters(std::move(bytes));
    if (!masters.NotText().isEmpty()) {
        // Bytes that are no exact text are read as nothing else: the message says why.
        vb::MsgBox(QStringLiteral("The file could not be read: %1, so nothing was imported.").arg(masters.NotText()));
        return;
    }
    if (masters.Refused() != QeTallyXml::Stop::None) {
        // A shape no Tally master file has: the message names the bound, and nothing else is said.
        vb::MsgBox(QeTallyXml::StopText(masters.Refused(), QeTallyXml::Source::MasterFile));
        return;
    }
    if (!masters.IsReadable()) {
        // The file's line, cut as every text from outside is before a message repeats it.
        if (IsDevMode && masters.FaultLine()) { vb::MsgBox(QeText::PeerText(*masters.FaultLine())); }
        vb::MsgBox(QStringLiteral("Invalid XML Data"));
        return;
    }

    m_run = std::make_unique<XmlRun>();
    // The run ends with this call however it ends, and an open batch goes back with it.
    const auto endRun = qScopeGuard([this] { m_run.reset(); });
    LoadTakenNames();
    for (qsizetype i = 0; i < masters.Count(); ++i) {
        const Master master = masters.MasterAt(i);
        // Ledgers the books always hold (cash, purchase, sales) are not counted.
        if (master.verdict == Verdict::Passed) { continue; }
        if (master.kind == Kind::Ledger) {
            Do_ImportAccounts(master);
        } else {
            Do_ImportProducts(master);
        }
    }
    EndBatch();
    const Count count = m_run->count;
    if (!tellLeftOut(count)) { vb::MsgBox(QStringLiteral("Done")); }
}

bool frmImportTally::Do_ImportAccounts(const Master &ledger)
{
    if (ledger.verdict == Verdict::NoName) {
        m_run->count.LeftOut(ledger.kind, QString());
        return false;
    }
    const QString key = NameKey(StoredText(ledger.name));
    try {
        // A master whose name the books hold is neither added nor left out.
        if (m_run->namesKnown ? m_run->accounts.contains(key) : accountExists(ledger.name)) { return false; }
        if (ledger.verdict != Verdict::Add) {
            m_run->count.LeftOut(ledger.kind, ledger.name);
            return false;
        }
        const QString groupKey = NameKey(StoredText(ledger.group));
        auto known = m_run->accountGroups.constFind(groupKey);
        if (known == m_run->accountGroups.cend()) {
            known = m_run->accountGroups.insert(groupKey, accountGroupId(ledger.group));
        }
        // A group the books lack.
        if (*known <= 0) {
            m_run->count.LeftOut(ledger.kind, ledger.name);
            return false;
        }
        BeginBatch();
        const bool ok = cSQL->ExecuteQuery(accountInsert(ledger.name, *known, m_run->password)) != -1;
        return Settle(ledger.kind, ledger.name, key, ok);
    } catch (const QeSqlError &e) {
        trapReport(QStringLiteral("Do_ImportAccounts"), e.number(), e.description());
        m_run->count.LeftOut(ledger.kind, ledger.name);
        return false;
    }
}

bool frmImportTally::Do_ImportProducts(const Master &item)
{
    if (item.verdict == Verdict::NoName) {
        m_run->count.LeftOut(item.kind, QString());
        return false;
    }
    const QString key = NameKey(StoredText(item.name));
    bool undoable = false;
    try {
        if (m_run->namesKnown ? m_run->products.contains(key) : productExists(item.name)) { return false; }
        // An item without a unit or with a name too long for its code is left out before
        // anything of it is written.
        if (item.verdict != Verdict::Add) {
            m_run->count.LeftOut(item.kind, item.name);
            return false;
        }
        BeginBatch();
        undoable = OpenUndoPoint();
        // The group, category and unit are found or added one after the other, and only while
        // the ones before them were; the item's row needs all three.
        int groupId = -1, categoryId = -1, unitId = -1;
        bool ok = (groupId = LookupID(QStringLiteral("ProdGroups"), QStringLiteral("ProdGroupID"),
                                      QStringLiteral("ProdGroup"), item.group)) >= 0
               && (categoryId = LookupID(QStringLiteral("ProdCat"), QStringLiteral("ProdCatID"),
                                         QStringLiteral("ProdCat"), item.category)) >= 0
               && (unitId = LookupID(QStringLiteral("ProdUnits"), QStringLiteral("ProdUnitID"),
                                     QStringLiteral("ProdUnit"), item.unit)) > 0;
        ok = ok && cSQL->ExecuteQuery(productInsert(item.name, item.name, groupId, categoryId, unitId)) != -1;
        if (undoable) {
            undoable = false;
            CloseUndoPoint(ok);
        }
        return Settle(item.kind, item.name, key, ok);
    } catch (const QeSqlError &e) {
        if (undoable) { CloseUndoPoint(false); }
        trapReport(QStringLiteral("Do_ImportProducts"), e.number(), e.description());
        m_run->count.LeftOut(item.kind, item.name);
        return false;
    }
}
