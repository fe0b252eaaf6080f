#pragma once
// The import window ("Import From Tally"): brings the ledgers and stock items of a Tally
// company into the accounts and products, with the product groups, categories and units they
// name. Two routes: Tally's ODBC server (through an installed Tally ODBC driver) and a master
// file that Tally exported as XML. The import only adds rows; it never changes or deletes one.
// Reading a master file is QeTallyMasterFile's, and the rules both routes share for leaving a
// master out and counting those left out are QeTallyMasters'; the window writes the rows and
// shows the messages.

#include "platform/QeElidedLabel.h"
#include "tally/QeTallyMasters.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class clsQeSQLServer;

class frmImportTally : public QDialog {
    Q_OBJECT
public:
    explicit frmImportTally(QWidget *parent = nullptr);
    ~frmImportTally() override;

    // The id of the row of tblName whose NameFld holds the name ChkData (letter case
    // ignored), after adding such a row when there is none; 0 when ChkData is "Primary" or
    // blank; -1 when the look-up or the addition failed.
    int EnsureIDExists(const QString &tblName, const QString &IDFld, const QString &NameFld, const QString &ChkData);

    // The connection to Tally's ODBC server of the last import, when it is open.
    clsQeSQLServer *TallyConnection() const { return cTallySQL.get(); }

    QLabel *Label4;
    QPushButton *cmdClose;
    QGroupBox *frODBC;
    QLabel *Label1_0;
    QComboBox *cboODBCDriver;
    QLabel *Label1_1;
    QLineEdit *txtPort;
    QPushButton *cmdImport;
    QPushButton *cmdHelp_Small;
    QLabel *Label2;
    QProgressBar *pBar;
    QGroupBox *Frame1;
    QLabel *Label3;
    QeElidedLabel *lbFileName;
    QPushButton *cmdGetFile;
    QPushButton *Command1;
    QPushButton *cmdImpFromExcel;

    static QString HelpVideoAddress();

private:
    void Form_Load();
    void ChkAndListODBCDriver(const QString &lookFor);
    bool ConnectTally();
    void Do_Import();
    void cmdGetFile_Click();
    void Do_ImportXMLFile();
    void ParseTallyLedgers(const QString &path);
    bool Do_ImportAccounts(const QeTallyMasters::Master &ledger);
    bool Do_ImportProducts(const QeTallyMasters::Master &item);
    void trapReport(const QString &procedure, int number, const QString &description) const;

    // The state of one master-file import while it runs (names already taken, ids looked up,
    // the open batch, the masters added and left out); null outside it.
    struct XmlRun;
    int LookupID(const QString &tblName, const QString &IDFld, const QString &NameFld, const QString &ChkData);
    bool Settle(QeTallyMasters::Kind kind, const QString &name, const QString &key, bool ok);
    void BeginBatch();
    void EndBatch();
    void BatchLost();
    bool OpenUndoPoint();
    void CloseUndoPoint(bool keep);
    void LoadTakenNames();

    std::unique_ptr<clsQeSQLServer> cTallySQL;
    std::unique_ptr<XmlRun> m_run;
};
