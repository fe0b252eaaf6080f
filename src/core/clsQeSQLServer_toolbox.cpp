// The data-access object's toolbox: looking into, changing, backing up and exporting the
// database, and generating program text from a table's columns. Statements written for a
// server database are sent as they are; the program's own database refuses them and the
// member reports that the way its failure handling says.
#include "core/clsQeSQLServer.h"

#include "core/QeConnection.h"
#include "core/QeGlobals.h"
#include "core/basQeFSO.h"
#include "core/basQeGlobal.h"
#include "platform/MsgBox.h"
#include "platform/QeSafeWrite.h"
#include "platform/VB.h"

#include <QCoreApplication>
#include <QFile>

namespace {
// Doubles embedded quotes: my"t becomes "my""t".
QString quoteIdent(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// Writes the file whole through the safe write; a refusal is raised as the runtime's file error,
// in the safe write's own words, naming the file.
void writeWhole(const QString &path, const QByteArray &bytes)
{
    // A refused write raises error 75, whose text is the safe write's reason for this path.
    const QeSafeWrite::Outcome outcome = QeSafeWrite::WriteBytes(path, bytes);
    if (!outcome.ok()) { throw QeSqlError(75, outcome.reason(path)); }
}
} // namespace

bool clsQeSQLServer::CreateAccessDatabase()
{
    // The program never creates a database itself; new files are built from the shipped scripts.
    return false;
}

// The table and column names are pasted inside the quoted literals. The answer is the first field
// as text from GetText.
QString clsQeSQLServer::GetDefaultDesc_SQLSrvTable(const QString &tblName, const QString &ColName)
{
    return GetText(QStringLiteral("SELECT value AS [Description] FROM sys.extended_properties AS ep")
                   + QStringLiteral(" INNER JOIN sys.tables AS t ON ep.major_id = t.object_id")
                   + QStringLiteral(" INNER JOIN sys.columns AS c ON ep.major_id = c.object_id AND ep.minor_id = c.column_id")
                   + QStringLiteral(" Where Class = 1 and ep.name='MS_Description' ")
                   + QStringLiteral(" and t.name='") + tblName + QStringLiteral("' and c.name= '") + ColName + QLatin1Char('\''));
}

QString clsQeSQLServer::GetMSAccessRowSource_SQLSrvTable(const QString &tblName, const QString &ColName)
{
    return GetText(QStringLiteral("SELECT value AS [Description] FROM sys.extended_properties AS ep")
                   + QStringLiteral(" INNER JOIN sys.tables AS t ON ep.major_id = t.object_id")
                   + QStringLiteral(" INNER JOIN sys.columns AS c ON ep.major_id = c.object_id AND ep.minor_id = c.column_id")
                   + QStringLiteral(" Where Class = 1 and ep.name='MS_RowSource' ")
                   + QStringLiteral(" and t.name='") + tblName + QStringLiteral("' and c.name= '") + ColName + QLatin1Char('\''));
}

// True only when the first field reads as a number above zero, so Q should return a count or an
// id.
bool clsQeSQLServer::IsDataExists(const QString &Q)
{
    return vb::Val(GetValue(Q)) > 0;
}

QeRecordsetPtr clsQeSQLServer::GetMissingNo(const QString &tblName, const QString &ColName, const QString &Crt)
{
    // The recursive CTE numbers 1 up to the column's largest value, and the left join keeps the
    // numbers with no row. Ids 1, 2, 4 and 6 give 3 and 5. Crt follows the table name inside the
    // max sub-query, so it must begin with its own WHERE.
    const QString sql = QStringLiteral(";WITH Missing (missnum, maxid)") + QStringLiteral(" AS") + QStringLiteral(" (")
        + QStringLiteral(" SELECT 1 AS missnum, (select max(") + ColName + QStringLiteral(") from ") + tblName + QLatin1Char(' ') + Crt + QLatin1Char(')')
        + QStringLiteral(" Union All") + QStringLiteral(" SELECT missnum + 1, maxid FROM Missing")
        + QStringLiteral(" Where missnum < maxid") + QStringLiteral(" )") + QStringLiteral(" SELECT missnum")
        + QStringLiteral(" From Missing") + QStringLiteral(" LEFT OUTER JOIN ") + tblName + QStringLiteral(" on ") + tblName
        + QLatin1Char('.') + ColName + QStringLiteral("  = Missing.missnum") + QStringLiteral(" Where ") + tblName + QLatin1Char('.')
        + ColName + QStringLiteral(" Is Null") + QStringLiteral(" OPTION (MAXRECURSION 0);");
    auto rs = std::make_shared<QeRecordset>();
    // Opened straight from conn().query rather than through GetRecordset, so GetRecordset's error
    // trapping does not apply.
    rs->open(conn().query(sql), sql, nullptr, false);
    return rs;
}

QVariantList clsQeSQLServer::SQL_getColl_MultiRowSngCol(const QString &Q)
{
    QVariantList out;
    QeRecordsetPtr rs = GetRecordset(Q);
    while (!rs->IsEOF()) {
        out << rs->Value(0);
        rs->MoveNext();
    }
    DisconnectRecordset(rs);
    return out;
}

bool clsQeSQLServer::SaveBinaryFileToDatabase(const QString &tblName, const QString &FldName, const QString &Crt,
                                              const QString &FNameWithPath)
{
    const QString sql = QStringLiteral("Select ") + FldName + QStringLiteral(" From ") + tblName + QStringLiteral(" Where ") + Crt;
    vb::MsgBox(sql);
    // The select only checks that a set opens. The bytes go in through the parameterised update,
    // which writes to every row Crt matches; matching none still returns true.
    QeRecordsetPtr rs = GetRecordset(sql, false);
    if (!rs->IsOpen()) { return false; }
    QFile f(FNameWithPath);
    // A file that cannot be opened raises 53 before anything is written.
    if (!f.open(QIODevice::ReadOnly)) { throw QeSqlError(53, QStringLiteral("File not found")); }
    conn().executeParams(QStringLiteral("Update ") + tblName + QStringLiteral(" Set ") + FldName + QStringLiteral(" = ? Where ") + Crt,
                         {f.readAll()});
    DisconnectRecordset(rs);
    return true;
}

bool clsQeSQLServer::ExtractBinaryFileFromDatabase(const QString &tblName, const QString &FldName, const QString &Crt,
                                                   const QString &FNameWithPath)
{
    const QString sql = QStringLiteral("Select ") + FldName + QStringLiteral(" From ") + tblName + QStringLiteral(" Where ") + Crt;
    QeRecordsetPtr rs = GetRecordset(sql, false);
    if (!rs->IsOpen()) { return false; }
    const QByteArray bytes = rs->Value(0).toByteArray();
    // writeWhole raises 75 when the safe write refuses, so true means the whole file was written.
    writeWhole(FNameWithPath, bytes);
    DisconnectRecordset(rs);
    return true;
}

bool clsQeSQLServer::SaveLayoutToDatabase(int TemplateID, const QString &sFileNameWithPath)
{
    const QString sql = QStringLiteral("Select *  From DELayouts Where DETemplateID=") + QString::number(TemplateID);
    QeRecordsetPtr rs = GetRecordset(sql, false);
    if (!rs->IsOpen()) { return false; }
    QFile f(sFileNameWithPath);
    // The layout file is read before the set changes, so a missing file raises 53 with no row
    // added.
    if (!f.open(QIODevice::ReadOnly)) { throw QeSqlError(53, QStringLiteral("File not found")); }
    const QByteArray bytes = f.readAll();
    // With no row for the template, one is added with its id; otherwise the first row's file is
    // replaced.
    if (rs->IsEOF()) {
        rs->AddNew();
        rs->SetValue(QStringLiteral("DETemplateID"), TemplateID);
    }
    rs->SetValue(QStringLiteral("DELayoutFile"), bytes);
    rs->Update();
    DisconnectRecordset(rs);
    return true;
}

bool clsQeSQLServer::GetLayoutFromDatabase(int TemplateID, const QString &FNameWithPath)
{
    const QString sql = QStringLiteral("Select *  From DELayouts Where DETemplateID=") + QString::number(TemplateID);
    QeRecordsetPtr rs = GetRecordset(sql, false);
    if (!rs->IsOpen()) { return false; }
    if (rs->IsEOF()) {
        // No matching row shows a message, yet the member still returns true.
        vb::MsgBox(QStringLiteral("No layout"));
    } else {
        writeWhole(FNameWithPath, rs->Value(QStringLiteral("DELayoutFile")).toByteArray());
    }
    DisconnectRecordset(rs);
    return true;
}

bool clsQeSQLServer::GetLayoutFromDatabase2(int TemplateID, const QString &FNameWithPath)
{
    const QString sql = QStringLiteral("Select ProjectID,ProjectImage  From Projects Where ProjectID=") + QString::number(TemplateID);
    QeRecordsetPtr rs = GetRecordset(sql, false);
    if (!rs->IsOpen()) { return false; }
    bool written = true;
    // Any QeSqlError in here is ignored and `written` stays true. Only a refused write makes the
    // result false.
    try {
        if (rs->IsEOF()) {
            vb::MsgBox(QStringLiteral("No layout"));
        } else {
            // Passed over as every error here is, but not unseen: a refused write says why.
            const QeSafeWrite::Outcome outcome =
                QeSafeWrite::WriteBytes(FNameWithPath, rs->Value(QStringLiteral("ProjectImage")).toByteArray());
            if (!outcome.ok()) {
                vb::MsgBox(outcome.reason(FNameWithPath));
                written = false;
            }
        }
    } catch (const QeSqlError &) {
    }
    DisconnectRecordset(rs);
    return written;
}

void clsQeSQLServer::ValidateServerDateTime(bool IsLocalServer)
{
    // The program's database has no clock of its own: the server-clock query is refused and
    // the member ends the program as it does for a server that gives no date.
    const QString t = GetText(IsLocalServer ? QStringLiteral("select GetDate()") : QStringLiteral("Select GETUTCDATE()"));
    const QDateTime server = vb::CDate(t);
    if (!server.isValid()) {
        vb::MsgBox(QStringLiteral("Can Not Extract Date Time Value From Server."));
        basQeGlobal::UnloadAllAndEnd();
        return;
    }
    // The UTC reading is moved on by 330 × 60 seconds; the local reading is used as it is.
    ServerDateTime = server.addSecs(IsLocalServer ? 0 : 330 * 60);
    ServerDate = vb::DateOnly(ServerDateTime);
    // ServerTime keeps only hours and minutes on day zero: 14:37:52 becomes 14:37:00.
    ServerTime = vb::DayZero().addSecs(ServerDateTime.time().hour() * 3600 + ServerDateTime.time().minute() * 60);
    // Whole minutes between this computer's clock and the shifted server time. 10 min 59 s gives
    // 659 / 60 = 10, which is not above 10, so it passes.
    const qint64 minutes = qAbs(vb::Now().secsTo(ServerDateTime)) / 60;
    if (minutes > 10) {
        vb::MsgBox(QStringLiteral("Difference With Server Date Time.Please Correct Your Computer Date Time As It Should Be ")
                   + basQeGlobal::FormatDateWithSeparator(ServerDate, false, QStringLiteral("/")) + QLatin1Char(' ')
                   + vb::Format(ServerTime, QStringLiteral("h:nn:ss AM/PM")));
        basQeGlobal::UnloadAllAndEnd();
    }
}

// Crt is pasted after IsDisabled=0, so it must start with its own AND or OR.
void clsQeSQLServer::CollToCombo_Users(QWidget *cbo, const QString &Crt, int SetItemData)
{
    FillListCombo(cbo, QStringLiteral("Select UserID,UserNAme From Users Where IsDisabled=0 ") + Crt
                           + QStringLiteral(" Order By UserName"),
                  SetItemData, false, false);
}

void clsQeSQLServer::CreateDataBackup(bool ShowMsg)
{
    // The file name carries the current time down to the second. ShowMsg governs only the message,
    // not the backup.
    const QString file = QStringLiteral("e:\\qe_backups\\qe_") + vb::Format(vb::Now(), QStringLiteral("ddMMMyyyyHHnnss"))
                       + QStringLiteral(".bak");
    ExecuteQuery(QStringLiteral("backup database qedb to disk = '") + file + QLatin1Char('\''));
    if (ShowMsg) { vb::MsgBox(QStringLiteral("Backp Created at Server : ") + file); }
}

void clsQeSQLServer::GenerateCode_RS(const QString &TblNameOrSQL, bool isTable)
{
    // For a table name, one row is enough, since only field names are used.
    const QString sql = isTable ? QStringLiteral("Select * from ") + TblNameOrSQL + QStringLiteral(" LIMIT 1") : TblNameOrSQL;
    QeRecordsetPtr rs = GetRecordset(sql);
    QStringList names;
    if (rs->IsOpen()) {
        for (int i = 0; i < rs->FieldCount(); ++i) { names << rs->FieldName(i); }
    }
    DisconnectRecordset(rs);
    QStringList decl, fromBoxes, setters, list, readers;
    // For a column ID, this produces "var_ID" in the declaration, a line reading txt_ID, a
    // commented setter, "ID," in the name list, and a reader line.
    for (const QString &n : names) {
        decl << QStringLiteral("var_") + n;
        fromBoxes << QStringLiteral("var_%1 = basQeGlobal::GetCleanText(txt_%1->text());").arg(n);
        setters << QStringLiteral("// obj.set%1(var_%1);").arg(n);
        list << n + QLatin1Char(',');
        readers << QStringLiteral("var_%1 = rs->Value(\"%1\");").arg(n);
    }
    const QString text = QStringLiteral("QVariant ") + decl.join(QStringLiteral(", ")) + QLatin1Char(';') + QLatin1Char('\n')
        + fromBoxes.join(QLatin1Char('\n')) + QLatin1Char('\n') + setters.join(QLatin1Char('\n')) + QLatin1Char('\n')
        + list.join(QString()) + QLatin1Char('\n') + readers.join(QLatin1Char('\n'));
    bool show = true;
    basQeFSO::ShowTextInNotepad(text, show);
}

QStringList clsQeSQLServer::GetColumnsInTable(const QString &tblName)
{
    return conn().columns(tblName);
}

QString clsQeSQLServer::BuildPivotQry(const QString &BasicDataQry, const QString &strAgreegateFunct,
                                      const QString &strAgreegateColName, const QString &PivotCol,
                                      const QString &strPivotData, const QString &strOrderByFldName)
{
    // Only builds text. strPivotData must already be the bracketed, comma-separated list of pivot
    // values.
    QString s = QStringLiteral("Select *  from") + QStringLiteral(" ( ") + BasicDataQry + QStringLiteral(" ) as PivotQry1 ")
        + QStringLiteral(" Pivot ") + QStringLiteral("( ") + strAgreegateFunct + QLatin1Char('(') + strAgreegateColName
        + QStringLiteral(") for ") + PivotCol + QStringLiteral(" in (") + strPivotData + QLatin1Char(')') + QStringLiteral(" )")
        + QStringLiteral(" As PivotQry2 ");
    if (!strOrderByFldName.isEmpty()) { s += QStringLiteral(" Order by PivotQry2.") + strOrderByFldName; }
    return s;
}

bool clsQeSQLServer::SQL_ResetAutoIncreamentSeed(const QString &tblName)
{
    // The counterpart of reseeding: a table's counter goes back to its largest key, so the
    // next key the database assigns follows the rows that are there.
    QStringList names;
    // An empty tblName resets every table GetListOfTables reports.
    if (!tblName.isEmpty()) { names << tblName; }
    else { GetListOfTables(names); }
    for (const QString &name : names) {
        const QStringList keys = m_conn && m_conn->isOpen() ? m_conn->primaryKey(name) : QStringList();
        // A single-column primary key is used as the counter's source; a composite or absent key
        // falls back to rowid.
        const QString key = keys.size() == 1 ? keys.first() : QStringLiteral("rowid");
        // IFNULL gives 0 for an empty table. A table with no sqlite_sequence row matches nothing
        // and is left alone. The name is quoted as an identifier, and its quotes are doubled
        // inside the literal.
        ExecuteQuery(QStringLiteral("UPDATE sqlite_sequence SET seq = (SELECT IFNULL(MAX(%1), 0) FROM %2) WHERE name = '%3'")
                         .arg(quoteIdent(key), quoteIdent(name), QString(name).replace(QLatin1Char('\''), QLatin1String("''"))));
    }
    // Always true: each ExecuteQuery result is not looked at.
    return true;
}

void clsQeSQLServer::GenerateCode_InsertRecord(const QString &CommaSepTblNames)
{
    QStringList lines;
    lines << QStringLiteral("QStringList c;");
    // Names are split on bare commas and not trimmed, so "a, b" asks for the columns of " b".
    for (const QString &table : CommaSepTblNames.split(QLatin1Char(','))) {
        const QStringList cols = conn().columns(table);
        QStringList vars;
        for (const QString &c : cols) { vars << QStringLiteral("var_") + c; }
        lines << QStringLiteral("c << \"Set Identity_Insert %1 On\";").arg(table);
        lines << QStringLiteral("c << \"Insert into %1(%2) Values (%3)\";").arg(table, cols.join(QLatin1Char(',')), vars.join(QLatin1Char(',')));
        lines << QStringLiteral("c << \"Set Identity_Insert %1 Off\";").arg(table);
        lines << QString();
    }
    lines << QStringLiteral("vb::MsgBox(cSQL->Execute_TransactionQueries(c) ? \"True\" : \"False\");");
    bool show = true;
    basQeFSO::ShowTextInNotepad(lines.join(QLatin1Char('\n')), show);
}

QString clsQeSQLServer::GetColValueQuote(int adoType)
{
    // Only integer fields go unquoted; every other type is wrapped in single quotes.
    return adoType == adInteger ? QString() : QStringLiteral("'");
}

QString clsQeSQLServer::GetColTypeDecl(int adoType)
{
    // Types not listed give the empty declaration.
    switch (adoType) {
    case adInteger: return QStringLiteral(" int");
    case adDBTimeStamp: return QStringLiteral(" datetime");
    case adVarWChar: return QStringLiteral(" nvarchar ");
    default: return QString();
    }
}

void clsQeSQLServer::Generate_InsQry_Codes(const QString &tblName, const QString &Crt, const QString &txtFileName)
{
    // The script is put together first and written whole, in place of an older one, through
    // the safe write: a failed query or write leaves the older script as it was.
    QString out;
    auto line = [&](const QString &s) { out += s + QStringLiteral("\r\n"); };
    QString sql = QStringLiteral("Select * from ") + tblName;
    if (!vb::Trim(Crt).isEmpty()) { sql += QStringLiteral(" Where ") + Crt; }
    QeRecordsetPtr rs = GetRecordset(sql);
    line(QStringLiteral("set identity_insert ") + tblName + QStringLiteral(" ON"));
    line(QStringLiteral("GO"));
    QStringList names;
    QStringList quotes;
    // names and quotes run in parallel: quotes[i] belongs to field i.
    for (int i = 0; i < rs->FieldCount(); ++i) {
        names << rs->FieldName(i);
        quotes << GetColValueQuote(rs->FieldType(i));
    }
    const QString head = QStringLiteral("Insert into ") + tblName + QLatin1Char('(') + names.join(QLatin1Char(','))
                       + QStringLiteral(") Values (");
    while (!rs->IsEOF()) {
        QStringList values;
        for (int i = 0; i < names.size(); ++i) {
            // A null cell becomes empty text between its field's quotes.
            const QString v = rs->IsNull(i) ? QString() : basQeGlobal::GetCleanText(rs->Text(i), 0, true, false);
            values << quotes[i] + v + quotes[i];
        }
        line(head + values.join(QLatin1Char(',')) + QLatin1Char(')'));
        line(QStringLiteral("GO"));
        rs->MoveNext();
    }
    line(QStringLiteral("set identity_insert ") + tblName + QStringLiteral(" OFF"));
    DisconnectRecordset(rs);
    // Written to AppFolder + txtFileName only after every row has been read.
    writeWhole(AppFolder + txtFileName, out.toUtf8());
}

bool clsQeSQLServer::SQL_CreateUniqueIndex_WithAllowBlank(const QString &tblName, const QString &ColName)
{
    // The filtered index skips empty strings, so any number of blank values can share the column.
    // True when ExecuteQuery returns anything but 0.
    return ExecuteQuery(QStringLiteral("CREATE UNIQUE NONCLUSTERED INDEX ") + QStringLiteral("qe_unq_") + tblName + QLatin1Char('_')
                        + ColName + QStringLiteral(" ON ") + tblName + QLatin1Char('(') + ColName + QLatin1Char(')')
                        + QStringLiteral(" WHERE ") + ColName + QStringLiteral(" <> ''")) != 0;
}

bool clsQeSQLServer::SQL_CreateUniqueIndex(const QString &tblName, const QString &ColName)
{
    // The index name comes from the column alone, so the same column name in two tables asks for
    // the same index name.
    return ExecuteQuery(QStringLiteral("CREATE UNIQUE NONCLUSTERED INDEX [") + QStringLiteral("qe_unq_") + ColName + QStringLiteral("] ON [")
                        + tblName + QLatin1Char(']') + QStringLiteral(" (") + QStringLiteral(" [") + ColName + QStringLiteral("] Asc")
                        + QStringLiteral(")WITH (PAD_INDEX = OFF, STATISTICS_NORECOMPUTE = OFF, SORT_IN_TEMPDB = OFF, IGNORE_DUP_KEY = OFF, DROP_EXISTING = OFF, ONLINE = OFF, ALLOW_ROW_LOCKS = ON, ALLOW_PAGE_LOCKS = ON) ON [PRIMARY]")) != 0;
}

bool clsQeSQLServer::Access_CreateUniqueIndex(const QString &tblName, const QString &ColNames_CommaSep, const QString &IndxName)
{
    // The column list is used as given, commas and all.
    return ExecuteQuery(QStringLiteral("CREATE UNIQUE INDEX  ") + IndxName + QStringLiteral(" ON ") + tblName + QStringLiteral(" (")
                        + ColNames_CommaSep + QStringLiteral(") ") + QStringLiteral(" WITH DISALLOW NULL;")) != 0;
}

int clsQeSQLServer::SQL_GetID_InsertElseUpdate(const QString &tblName, const QString &PKeyFldName,
                                               const QString &FldNameToChk, const QString &FldValToChk)
{
    const int id = GetValue_Long(QStringLiteral("Select ") + PKeyFldName + QStringLiteral(" From ") + tblName + QStringLiteral(" Where ")
                                 + FldNameToChk + QStringLiteral(" = '") + FldValToChk + QLatin1Char('\''));
    // GetValue_Long gives -1 for no row, so any id of 0 or more is an existing match.
    if (id >= 0) { return id; }
    // Max plus one, or 1 for an empty table. A largest 32-bit key raises Overflow to the caller.
    const int next = GetNextID(QStringLiteral("Select max(") + PKeyFldName + QStringLiteral(") From ") + tblName);
    const QStringList c = {
        QStringLiteral("Set Identity_Insert ") + tblName + QStringLiteral(" ON"),
        QStringLiteral("Insert into ") + tblName + QStringLiteral(" (") + PKeyFldName + QLatin1Char(',') + FldNameToChk
            + QStringLiteral(") Values (") + QString::number(next) + QStringLiteral(",'") + FldValToChk + QStringLiteral("')"),
        QStringLiteral("Set Identity_Insert ") + tblName + QStringLiteral(" Off"),
    };
    // The key is written explicitly inside one all-or-nothing list. A failed list gives -1.
    return Execute_TransactionQueries(c) ? next : -1;
}

QString clsQeSQLServer::SQL_GetPivotQry_MonthlyAnalysis(const QDateTime &DT1, const QDateTime &DT2,
                                                        const QString &sDataFetchQry, const QString &sPivotFldWithAggFunc)
{
    const QDate a = DT1.date();
    const QDate b = DT2.date();
    // Going from month 11 of one year to month 2 of the next gives n = 12 + 2 − 11 = 3. The loop
    // yields [11/y], [12/y] and [1/y+1], then DT2's month [2/y+1] is added. When DT2's month is
    // not after DT1's, only DT2's month is listed.
    const int n = (b.year() - a.year()) * 12 + (b.month() - a.month());
    QStringList entries;
    for (int i = 0; i < n; ++i) {
        const QDate m = QDate(a.year(), a.month(), 1).addMonths(i);
        // The month is unpadded and the year is padded to four digits. The data query must supply
        // a column MY holding matching text.
        entries << QStringLiteral("[%1/%2]").arg(m.month()).arg(m.year(), 4, 10, QLatin1Char('0'));
    }
    entries << QStringLiteral("[%1/%2]").arg(b.month()).arg(b.year(), 4, 10, QLatin1Char('0'));
    return QStringLiteral("SELECT * FROM ") + QStringLiteral(" ( ") + sDataFetchQry + QStringLiteral(") ps ") + QStringLiteral(" Pivot ")
         + QStringLiteral("( ") + sPivotFldWithAggFunc + QStringLiteral(" FOR MY") + QStringLiteral(" IN ") + QStringLiteral(" ( ")
         + entries.join(QLatin1Char(',')) + QStringLiteral(" )) AS pvt");
}

bool clsQeSQLServer::BuildBackupInServer()
{
    const QStringList c = {QStringLiteral("BACKUP Database") + QStringLiteral(" [") + DBFilePath + QLatin1Char(']')
                           + QStringLiteral(" TO DISK = 'e:\\qe_backup\\qe_sql\\") + DBFilePath + QStringLiteral(".bak'")
                           + QStringLiteral(" WITH") + QStringLiteral(" FORMAT,") + QStringLiteral(" COMPRESSION;")};
    // Sent as a one-statement all-or-nothing list. processEvents then lets pending interface
    // events run before the result is returned.
    const bool ok = Execute_TransactionQueries(c);
    QCoreApplication::processEvents();
    return ok;
}

QString clsQeSQLServer::SQL_GetRecordsInString(const QString &Q, const QString &RowSep, const QString &ColSep)
{
    QeRecordsetPtr rs = GetRecordset(Q);
    QString result;
    // A query that cannot be opened gives the empty text.
    if (!rs->IsOpen()) { return result; }
    while (!rs->IsEOF()) {
        QString row;
        for (int i = 0; i < rs->FieldCount(); ++i) {
            const QString v = rs->Text(i);
            row = row.isEmpty() ? v : row + ColSep + v;
        }
        // Leading empty rows, like leading empty fields, leave no separator: a first row of "" is
        // replaced by the next.
        result = result.isEmpty() ? row : result + RowSep + row;
        rs->MoveNext();
    }
    DisconnectRecordset(rs);
    return result;
}

std::vector<std::vector<QVariant>> clsQeSQLServer::SQL_GetColByNameInAllTables(const QString &strColNameALike, bool IncludeViews)
{
    // The match is a substring one ('%…%'). With IncludeViews, INFORMATION_SCHEMA.Columns also
    // lists view columns; otherwise only sys.tables is joined. Field 0 of the result holds table
    // names and field 1 column names.
    if (IncludeViews) {
        return SQL_GetRows(QStringLiteral("SELECT TABLE_NAME as TableName,COLUMN_NAME as ColName ")
                           + QStringLiteral(" From INFORMATION_SCHEMA.Columns")
                           + QStringLiteral(" WHERE COLUMN_NAME LIKE  '%") + strColNameALike + QStringLiteral("%'"));
    }
    return SQL_GetRows(QStringLiteral("SELECT  t.name AS TableName,c.name AS ColName") + QStringLiteral(" FROM sys.columns c")
                       + QStringLiteral(" JOIN sys.tables t ON c.object_id = t.object_id")
                       + QStringLiteral(" WHERE c.name LIKE '%") + strColNameALike + QStringLiteral("%'"));
}

QeRecordsetPtr clsQeSQLServer::ADO_GetTablesSchema()
{
    // Tables and views, without the engine's own sqlite_ objects. Errors from conn().query reach
    // the caller untrapped.
    const QString sql = QStringLiteral("SELECT name AS TABLE_NAME, type AS TABLE_TYPE FROM sqlite_master WHERE type IN ('table','view') AND name NOT LIKE 'sqlite_%'");
    auto rs = std::make_shared<QeRecordset>();
    rs->open(conn().query(sql), sql, nullptr, false);
    return rs;
}

QeRecordsetPtr clsQeSQLServer::ADO_GetColumnSchema(const QString &tblName)
{
    QeRowSet data;
    data.fields = {QeField{QStringLiteral("TABLE_NAME"), adVarWChar, {}}, QeField{QStringLiteral("COLUMN_NAME"), adVarWChar, {}}};
    for (const QString &c : conn().columns(tblName)) {
        // Cells are row-major, with the table name then the column name for each row.
        data.cells.push_back(tblName);
        data.cells.push_back(c);
    }
    auto rs = std::make_shared<QeRecordset>();
    rs->open(std::move(data), QString(), nullptr, false);
    return rs;
}

QStringList clsQeSQLServer::ADO_GetTablesUsingSchema()
{
    try {
        QeRecordsetPtr rs = ADO_GetTablesSchema();
        QStringList out;
        while (!rs->IsEOF()) {
            out << rs->Text(QStringLiteral("TABLE_NAME"));
            rs->MoveNext();
        }
        // A failure anywhere, including in ADO_GetTablesSchema, shows one message and gives an
        // empty list.
        rs->Close();
        return out;
    } catch (const QeSqlError &) {
        vb::MsgBox(QStringLiteral("Error While Extracting Tables"));
        return {};
    }
}

QStringList clsQeSQLServer::ADO_GetColumnsUsingSchema(const QString &tblName)
{
    return conn().columns(tblName);
}

bool clsQeSQLServer::System_Update_FileDateTime()
{
    const QString description = QCoreApplication::applicationName();
    // Option 1 receives the application's name. True only when ExecuteQuery returns more than 0.
    return ExecuteQuery(QStringLiteral("Update SysOptions Set SysOptionValue='") + basQeGlobal::GetCleanText(description)
                        + QStringLiteral("' Where SysOptionID=1")) > 0;
}

bool clsQeSQLServer::SQL_CreateReadOnlyUserinDatabase(const QString &LoginName, const QString &UserName, const QString &sPW)
{
    // Login, user and grant are one all-or-nothing list, so a refusal of any of them leaves none
    // applied.
    const QStringList c = {
        QStringLiteral("CREATE LOGIN ") + LoginName + QStringLiteral(" WITH PASSWORD = '") + sPW + QLatin1Char('\''),
        QStringLiteral("CREATE USER ") + UserName + QStringLiteral(" FOR LOGIN ") + LoginName,
        QStringLiteral("GRANT SELECT TO ") + UserName,
    };
    return Execute_TransactionQueries(c);
}

QString clsQeSQLServer::SQL_GetQry_TableWithRowCounts()
{
    // Every user table with its row count, by name. The table list is read when the text is
    // built, since counts need one sub-query per table.
    QStringList tables;
    if (m_conn && m_conn->isOpen()) {
        try { tables = m_conn->tables(); } catch (const QeSqlError &) {}
    }
    // With the connection closed, the table list unreadable, or no tables, the query has the same
    // columns but "where 0" returns no rows.
    if (tables.isEmpty()) {
        return QStringLiteral("select name, 0 as rows from sqlite_master where 0 Order By name");
    }
    QStringList parts;
    for (const QString &t : tables) {
        // Each table is counted by its own sub-query. The name is a literal with doubled quotes,
        // and the table reference is a quoted identifier.
        parts << QStringLiteral("select '%1' as name, (select count(*) from %2) as rows")
                     .arg(QString(t).replace(QLatin1Char('\''), QLatin1String("''")), quoteIdent(t));
    }
    // Sorted by name without regard to case.
    return parts.join(QStringLiteral(" union all ")) + QStringLiteral(" Order By name COLLATE NOCASE");
}
