-- Tables of the Ornivex database (SQLite 3.15 dialect, run inside SQLCipher).
--
-- Conventions:
--   * every key is an INTEGER PRIMARY KEY named after its table; tables whose new rows get
--     their key from the database (lines, postings, rows added through the setup lists or the
--     Tally import) use AUTOINCREMENT, so a key is never handed out twice;
--   * flags hold 0 (false) and -1 (true);
--   * money, rates, percentages and quantities are REAL (read back rounded to 4 decimals);
--   * dates are text "yyyy-MM-dd HH:mm:ss"; "1900-01-01 00:00:00" stands for no date and
--     "1899-12-30 00:00:00" is day zero;
--   * texts compare and sort ignoring letter case (COLLATE NOCASE), password hashes excepted;
--   * a column that always names a real row carries a foreign key; a column that may hold 0
--     or -1 for "none" carries none; the delete triggers at the end of this file keep such
--     rows from being deleted while something still names them.
--
-- The key stays the first column of every table: the setup lists edit "Select *" rows and
-- take the first column for the key.

-- ---------------------------------------------------------------------------------------
-- Look-up tables
-- ---------------------------------------------------------------------------------------

CREATE TABLE VoucherTypes (
    VoucherTypeID   INTEGER PRIMARY KEY,
    VoucherType     TEXT COLLATE NOCASE NOT NULL CHECK (trim(VoucherType) <> ''),
    ShortCode       TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    OrderSerial     INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE States (
    StateID         INTEGER PRIMARY KEY AUTOINCREMENT,
    State           TEXT COLLATE NOCASE NOT NULL CHECK (trim(State) <> ''),
    StateCode       TEXT COLLATE NOCASE DEFAULT ''
);

CREATE TABLE RegTypes (
    RegTypeID       INTEGER PRIMARY KEY,
    RegType         TEXT COLLATE NOCASE NOT NULL CHECK (trim(RegType) <> '')
);

CREATE TABLE AccountStatus (
    AccountStatusID INTEGER PRIMARY KEY,
    AccountStatus   TEXT COLLATE NOCASE NOT NULL CHECK (trim(AccountStatus) <> '')
);

CREATE TABLE ProdUnits (
    ProdUnitID      INTEGER PRIMARY KEY AUTOINCREMENT,
    ProdUnit        TEXT COLLATE NOCASE NOT NULL CHECK (trim(ProdUnit) <> '')
);

CREATE TABLE ProdGroups (
    ProdGroupID     INTEGER PRIMARY KEY AUTOINCREMENT,
    ProdGroup       TEXT COLLATE NOCASE NOT NULL CHECK (trim(ProdGroup) <> '')
);

CREATE TABLE ProdCat (
    ProdCatID       INTEGER PRIMARY KEY AUTOINCREMENT,
    ProdCat         TEXT COLLATE NOCASE NOT NULL CHECK (trim(ProdCat) <> '')
);

CREATE TABLE Godowns (
    GodownID        INTEGER PRIMARY KEY AUTOINCREMENT,
    Godown          TEXT COLLATE NOCASE NOT NULL CHECK (trim(Godown) <> '')
);

-- GST rate groups: the integrated rate of a group is CGST + SGST.
CREATE TABLE GSTGroups (
    GSTGroupID      INTEGER PRIMARY KEY AUTOINCREMENT,
    GSTGroup        TEXT COLLATE NOCASE NOT NULL CHECK (trim(GSTGroup) <> ''),
    CGST            REAL NOT NULL DEFAULT 0,
    SGST            REAL NOT NULL DEFAULT 0
);

-- ---------------------------------------------------------------------------------------
-- Masters
-- ---------------------------------------------------------------------------------------

-- Password holds a libsodium password hash, never the password itself.
CREATE TABLE Users (
    UserID          INTEGER PRIMARY KEY,
    EmailID         TEXT COLLATE NOCASE DEFAULT '',
    EmailPassword   TEXT COLLATE NOCASE DEFAULT '',
    IsAdmin         INTEGER NOT NULL DEFAULT 0,
    IsDisabled      INTEGER NOT NULL DEFAULT 0,
    Password        TEXT DEFAULT '',
    SMTP            TEXT COLLATE NOCASE DEFAULT '',
    SMTPHost        TEXT COLLATE NOCASE DEFAULT '',
    SMTPPort        INTEGER DEFAULT 0,
    UserName        TEXT COLLATE NOCASE NOT NULL CHECK (trim(UserName) <> '')
);

-- Only row 1 is used. StateID 0 means no state chosen yet.
CREATE TABLE Companies (
    CompanyID       INTEGER PRIMARY KEY,
    AddressLine1    TEXT COLLATE NOCASE DEFAULT '',
    AddressLine2    TEXT COLLATE NOCASE DEFAULT '',
    BankAccNo       TEXT COLLATE NOCASE DEFAULT '',
    BankBranch      TEXT COLLATE NOCASE DEFAULT '',
    BankName        TEXT COLLATE NOCASE DEFAULT '',
    CINNo           TEXT COLLATE NOCASE DEFAULT '',
    City            TEXT COLLATE NOCASE DEFAULT '',
    CompanyName     TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    CSTNo           TEXT COLLATE NOCASE DEFAULT '',
    ECCNo           TEXT COLLATE NOCASE DEFAULT '',
    Email           TEXT COLLATE NOCASE DEFAULT '',
    EmailPassword   TEXT COLLATE NOCASE DEFAULT '',
    GSTAccessCode   TEXT COLLATE NOCASE DEFAULT '',
    GSTAPI          TEXT COLLATE NOCASE DEFAULT '',
    GSTNo           TEXT COLLATE NOCASE DEFAULT '',
    IFSC            TEXT COLLATE NOCASE DEFAULT '',
    PANNo           TEXT COLLATE NOCASE DEFAULT '',
    Phone1          TEXT COLLATE NOCASE DEFAULT '',
    Phone2          TEXT COLLATE NOCASE DEFAULT '',
    PinCode         TEXT COLLATE NOCASE DEFAULT '',
    ServiceTaxNo    TEXT COLLATE NOCASE DEFAULT '',
    ShortCode       TEXT COLLATE NOCASE DEFAULT '',
    SMTPPort        INTEGER DEFAULT 0,
    SMTPServer      TEXT COLLATE NOCASE DEFAULT '',
    StateID         INTEGER DEFAULT 0,
    TANNo           TEXT COLLATE NOCASE DEFAULT '',
    TINNo           TEXT COLLATE NOCASE DEFAULT '',
    WEB             TEXT COLLATE NOCASE DEFAULT ''
);

-- The tree of account groups. Groups 1 to 32 are fixed; each is its own base group, and a
-- group added below one takes over the parent's BaseGroupID. ParentGroupID 0: a primary group.
CREATE TABLE AccountGroups (
    AccountGroupID  INTEGER PRIMARY KEY,
    AccountGroup    TEXT COLLATE NOCASE NOT NULL CHECK (trim(AccountGroup) <> ''),
    BaseGroupID     INTEGER NOT NULL DEFAULT 0,
    IsSystem        INTEGER NOT NULL DEFAULT 0,
    LevelID         INTEGER NOT NULL DEFAULT 1,
    ParentGroupID   INTEGER NOT NULL DEFAULT 0
);

-- Ledgers and parties. BaseGroupID may be -1 (group not found), StateID and TransporterID
-- 0 for none, so they carry no foreign key.
CREATE TABLE Accounts (
    AccountID       INTEGER PRIMARY KEY AUTOINCREMENT,
    AccountGroupID  INTEGER NOT NULL REFERENCES AccountGroups (AccountGroupID),
    AccountName     TEXT COLLATE NOCASE NOT NULL CHECK (trim(AccountName) <> ''),
    AccountStatusID INTEGER NOT NULL DEFAULT 1,
    AddressLine1    TEXT COLLATE NOCASE DEFAULT '',
    AddressLine2    TEXT COLLATE NOCASE DEFAULT '',
    AddressLine3    TEXT COLLATE NOCASE DEFAULT '',
    BaseGroupID     INTEGER NOT NULL DEFAULT 0,
    City            TEXT COLLATE NOCASE DEFAULT '',
    CompanyID       INTEGER NOT NULL DEFAULT 1 REFERENCES Companies (CompanyID),
    CreatedByID     INTEGER NOT NULL REFERENCES Users (UserID),
    CreatedOn       DATETIME DEFAULT '1900-01-01 00:00:00',
    EmailID         TEXT COLLATE NOCASE DEFAULT '',
    FCMID           TEXT COLLATE NOCASE DEFAULT '',
    GSTNo           TEXT COLLATE NOCASE DEFAULT '',
    IsDisabled      INTEGER NOT NULL DEFAULT 0,
    IsECom          INTEGER NOT NULL DEFAULT 0,
    IsSystem        INTEGER NOT NULL DEFAULT 0,
    MobileNo        TEXT COLLATE NOCASE DEFAULT '',
    OpeningBalance  REAL NOT NULL DEFAULT 0,
    PANNo           TEXT COLLATE NOCASE DEFAULT '',
    Password        TEXT COLLATE NOCASE DEFAULT '',
    PhoneNo         TEXT COLLATE NOCASE DEFAULT '',
    PLGID           INTEGER DEFAULT 0,
    RegTypeID       INTEGER NOT NULL DEFAULT 0 REFERENCES RegTypes (RegTypeID),
    StateID         INTEGER NOT NULL DEFAULT 0,
    TransporterID   INTEGER NOT NULL DEFAULT 0
);

-- Goods and services. Unit 0 and GST group 0 are real rows; ProdCatID and ProdGroupID hold
-- 0 for none.
CREATE TABLE Products (
    ProductID       INTEGER PRIMARY KEY AUTOINCREMENT,
    AltUnitID       INTEGER NOT NULL REFERENCES ProdUnits (ProdUnitID),
    CessRate        REAL NOT NULL DEFAULT 0,
    CreatedByID     INTEGER NOT NULL REFERENCES Users (UserID),
    CreatedOn       DATETIME DEFAULT '1900-01-01 00:00:00',
    Description     TEXT COLLATE NOCASE DEFAULT '',
    GSTGroupID      INTEGER NOT NULL DEFAULT 0 REFERENCES GSTGroups (GSTGroupID),
    HSNCode         TEXT COLLATE NOCASE DEFAULT '',
    IsDisabled      INTEGER NOT NULL DEFAULT 0,
    IsNoGST         INTEGER NOT NULL DEFAULT 0,
    IsService       INTEGER NOT NULL DEFAULT 0,
    MRP             REAL NOT NULL DEFAULT 0,
    OpeningStock    REAL NOT NULL DEFAULT 0,
    OpeningValue    REAL NOT NULL DEFAULT 0,
    PrintName       TEXT COLLATE NOCASE DEFAULT '',
    ProdCatID       INTEGER NOT NULL DEFAULT 0,
    ProdGroupID     INTEGER NOT NULL DEFAULT 0,
    ProductCode     TEXT COLLATE NOCASE DEFAULT '',
    ProductName     TEXT COLLATE NOCASE NOT NULL CHECK (trim(ProductName) <> ''),
    ProdUnitID      INTEGER NOT NULL REFERENCES ProdUnits (ProdUnitID),
    PurRate         REAL NOT NULL DEFAULT 0,
    UnitRelation    REAL NOT NULL DEFAULT 1
);

-- ---------------------------------------------------------------------------------------
-- Invoices: headers and lines. The save writes the header first, then its lines.
-- ConsigneeID 0, FinThrAccID -1, TransporterID -1, GodownID 0 and LastAlteredByID -1 mean
-- none; the Party_ columns are a snapshot taken at the save.
-- ---------------------------------------------------------------------------------------

CREATE TABLE Vouchers (
    VoucherID           INTEGER PRIMARY KEY,
    AccountID           INTEGER NOT NULL REFERENCES Accounts (AccountID),
    BiltyDate           DATETIME DEFAULT '1900-01-01 00:00:00',
    BiltyNo             TEXT COLLATE NOCASE DEFAULT '',
    CancelStatus        INTEGER NOT NULL DEFAULT 0,
    CashPartyAdd        TEXT COLLATE NOCASE DEFAULT '',
    CashPartyEmail      TEXT COLLATE NOCASE DEFAULT '',
    CashPartyMobile     TEXT COLLATE NOCASE DEFAULT '',
    CashPartyName       TEXT COLLATE NOCASE DEFAULT '',
    ChallanDate         DATETIME DEFAULT '1900-01-01 00:00:00',
    ChallanNo           TEXT COLLATE NOCASE DEFAULT '',
    CompanyID           INTEGER NOT NULL DEFAULT 1 REFERENCES Companies (CompanyID),
    ConsigneeID         INTEGER NOT NULL DEFAULT 0,
    CreatedByID         INTEGER NOT NULL REFERENCES Users (UserID),
    CreatedOn           DATETIME DEFAULT '1900-01-01 00:00:00',
    CreditDays          INTEGER DEFAULT 0,
    Discount            REAL NOT NULL DEFAULT 0,
    ExportStatusID      INTEGER DEFAULT 0,
    FinalisedStatusID   INTEGER DEFAULT 0,
    FinThrAccID         INTEGER NOT NULL DEFAULT -1,
    FinYear             TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    GodownID            INTEGER NOT NULL DEFAULT 0,
    InvAccID            INTEGER NOT NULL REFERENCES Accounts (AccountID),
    InvCalTypeID        INTEGER DEFAULT 0,
    InvCatID            INTEGER DEFAULT 0,
    IsECommerce         INTEGER NOT NULL DEFAULT 0,
    isFinance           INTEGER NOT NULL DEFAULT 0,
    IsInterstate        INTEGER NOT NULL DEFAULT 0,
    LastAlteredByID     INTEGER NOT NULL DEFAULT -1,
    LastAlteredOn       DATETIME DEFAULT '1900-01-01 00:00:00',
    NetAmount           REAL NOT NULL DEFAULT 0,
    NPRemarks           TEXT COLLATE NOCASE DEFAULT '',
    Party_GSTNo         TEXT COLLATE NOCASE DEFAULT '',
    Party_RegTypeID     INTEGER NOT NULL DEFAULT 0,
    Party_StateID       INTEGER NOT NULL DEFAULT 0,
    PayModeID           INTEGER NOT NULL DEFAULT 2,
    PInvDate            DATETIME DEFAULT '1900-01-01 00:00:00',
    PInvNo              TEXT COLLATE NOCASE DEFAULT '',
    Pkg                 INTEGER DEFAULT 0,
    Remarks             TEXT COLLATE NOCASE DEFAULT '',
    ReviewCalculation   INTEGER DEFAULT 0,
    Roundup             REAL NOT NULL DEFAULT 0,
    Total_Cess          REAL NOT NULL DEFAULT 0,
    Total_CGST          REAL NOT NULL DEFAULT 0,
    Total_IGST          REAL NOT NULL DEFAULT 0,
    Total_SGST          REAL NOT NULL DEFAULT 0,
    Total_Tax           REAL NOT NULL DEFAULT 0,
    Total_Taxable       REAL NOT NULL DEFAULT 0,
    TotalAmount         REAL NOT NULL DEFAULT 0,
    TransID_FinRcpt     INTEGER DEFAULT 0,
    TransporterID       INTEGER NOT NULL DEFAULT -1,
    Vehicleno           TEXT COLLATE NOCASE DEFAULT '',
    VoucherDate         DATETIME NOT NULL,
    VoucherNo           INTEGER NOT NULL DEFAULT 0,
    VoucherNoString     TEXT COLLATE NOCASE DEFAULT '',
    VoucherTypeID       INTEGER NOT NULL REFERENCES VoucherTypes (VoucherTypeID),
    WayBillRefDate      DATETIME DEFAULT '1900-01-01 00:00:00',
    WayBillRefNo        TEXT COLLATE NOCASE DEFAULT ''
);

-- Service lines store unit 0 (a real row) in the three unit columns.
CREATE TABLE VoucherDetails (
    VoucherDetailID     INTEGER PRIMARY KEY AUTOINCREMENT,
    AltUnitID           INTEGER NOT NULL DEFAULT 0 REFERENCES ProdUnits (ProdUnitID),
    Amount              REAL NOT NULL DEFAULT 0,
    Cess                REAL NOT NULL DEFAULT 0,
    CessRate            REAL NOT NULL DEFAULT 0,
    CGST                REAL NOT NULL DEFAULT 0,
    CGSTRate            REAL NOT NULL DEFAULT 0,
    Description         TEXT COLLATE NOCASE DEFAULT '',
    HSNCode             TEXT COLLATE NOCASE DEFAULT '',
    IGST                REAL NOT NULL DEFAULT 0,
    IGSTRate            REAL NOT NULL DEFAULT 0,
    IsInterstate        INTEGER NOT NULL DEFAULT 0,
    IsService           INTEGER NOT NULL DEFAULT 0,
    MasterUnitID        INTEGER NOT NULL DEFAULT 0 REFERENCES ProdUnits (ProdUnitID),
    MRP_AltUnit         REAL NOT NULL DEFAULT 0,
    MRP_MasterUnit      REAL NOT NULL DEFAULT 0,
    MRP_Selected        REAL NOT NULL DEFAULT 0,
    NetRate_AltUnit     REAL NOT NULL DEFAULT 0,
    NetRate_MasterUnit  REAL NOT NULL DEFAULT 0,
    NetRate_Selected    REAL NOT NULL DEFAULT 0,
    ProdDiscount        REAL NOT NULL DEFAULT 0,
    ProdDiscRate        REAL NOT NULL DEFAULT 0,
    ProductID           INTEGER NOT NULL REFERENCES Products (ProductID),
    Qty_AltUnit         REAL NOT NULL DEFAULT 0,
    Qty_MasterUnit      REAL NOT NULL DEFAULT 0,
    Qty_Selected        REAL NOT NULL DEFAULT 0,
    SelectedUnitID      INTEGER NOT NULL DEFAULT 0 REFERENCES ProdUnits (ProdUnitID),
    SGST                REAL NOT NULL DEFAULT 0,
    SGSTRate            REAL NOT NULL DEFAULT 0,
    TaxableAmount       REAL NOT NULL DEFAULT 0,
    UnitRelation        REAL NOT NULL DEFAULT 1,
    VoucherID           INTEGER NOT NULL REFERENCES Vouchers (VoucherID)
);

-- ---------------------------------------------------------------------------------------
-- The books: one Trans row per voucher or invoice, its debit and credit lines in
-- TransDetails. Trans.VoucherID is the invoice's VoucherID (types 6 to 9), a serial per
-- type for single vouchers and the number for journals, so it carries no foreign key;
-- FirstTrans_AccountID is 0 on cash invoices.
-- ---------------------------------------------------------------------------------------

CREATE TABLE Trans (
    TransID               INTEGER PRIMARY KEY,
    Amount                REAL NOT NULL DEFAULT 0,
    CancelStatus          INTEGER NOT NULL DEFAULT 0,
    CompanyID             INTEGER NOT NULL DEFAULT 1 REFERENCES Companies (CompanyID),
    CreatedByID           INTEGER NOT NULL REFERENCES Users (UserID),
    CreatedOn             DATETIME DEFAULT '1900-01-01 00:00:00',
    EffectiveDate         DATETIME DEFAULT '1899-12-30 00:00:00',
    FinYear               TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    FirstTrans_AccountID  INTEGER NOT NULL DEFAULT 0,
    InvCalTypeID          INTEGER DEFAULT 0,
    IsHold                INTEGER DEFAULT 0,
    IsLocked              INTEGER NOT NULL DEFAULT 0,
    IsMulti               INTEGER NOT NULL DEFAULT 0,
    LastAlteredByID       INTEGER NOT NULL DEFAULT -1,
    LastAlteredOn         DATETIME DEFAULT '1900-01-01 00:00:00',
    Narration             TEXT COLLATE NOCASE DEFAULT '',
    Ref1ID                INTEGER DEFAULT 0,
    Ref2ID                INTEGER DEFAULT 0,
    Ref3ID                INTEGER DEFAULT 0,
    TallyStatusID1        INTEGER NOT NULL DEFAULT 0,
    TallyStatusID2        INTEGER NOT NULL DEFAULT 0,
    VoucherDate           DATETIME NOT NULL,
    VoucherID             INTEGER NOT NULL DEFAULT 0,
    VoucherNo             INTEGER NOT NULL DEFAULT 0,
    VoucherNoString       TEXT COLLATE NOCASE DEFAULT '',
    VoucherTypeID         INTEGER NOT NULL REFERENCES VoucherTypes (VoucherTypeID)
);

-- Keys: assigned by the database for invoice postings, given by the voucher windows
-- otherwise; AUTOINCREMENT keeps both on one rising sequence. RevAccID is 0 on journal
-- lines, VoucherID 0 on journal lines and a Trans serial on single vouchers.
CREATE TABLE TransDetails (
    TransDetailID     INTEGER PRIMARY KEY AUTOINCREMENT,
    AccountID         INTEGER NOT NULL REFERENCES Accounts (AccountID),
    AmtAdjusted       REAL NOT NULL DEFAULT 0,
    BankName          TEXT COLLATE NOCASE DEFAULT '',
    ChqDate           DATETIME DEFAULT '1900-01-01 00:00:00',
    ChqNo             TEXT COLLATE NOCASE DEFAULT '',
    CompanyID         INTEGER NOT NULL DEFAULT 1 REFERENCES Companies (CompanyID),
    CreditAmount      REAL NOT NULL DEFAULT 0,
    DebitAmount       REAL NOT NULL DEFAULT 0,
    DrCrID            INTEGER NOT NULL DEFAULT 1,
    HideTransaction   INTEGER NOT NULL DEFAULT 0,
    ReconcByID        INTEGER NOT NULL DEFAULT 0,
    ReconcDate        DATETIME DEFAULT '1900-01-01 00:00:00',
    Remarks           TEXT COLLATE NOCASE DEFAULT '',
    RevAccID          INTEGER NOT NULL DEFAULT 0,
    TDSPerc           REAL NOT NULL DEFAULT 0,
    TransID           INTEGER NOT NULL REFERENCES Trans (TransID),
    VoucherID         INTEGER NOT NULL DEFAULT 0,
    VoucherTypeID     INTEGER NOT NULL REFERENCES VoucherTypes (VoucherTypeID)
);

-- The edit log of the single-voucher window; VoucherID holds the voucher's TransID.
CREATE TABLE EDLogs (
    EDLogID         INTEGER PRIMARY KEY,
    VoucherTypeID   INTEGER NOT NULL REFERENCES VoucherTypes (VoucherTypeID),
    VoucherID       INTEGER NOT NULL REFERENCES Trans (TransID),
    EDLogTypeID     INTEGER NOT NULL DEFAULT 0,
    Reason          TEXT COLLATE NOCASE DEFAULT '',
    UserID          INTEGER NOT NULL REFERENCES Users (UserID),
    EntryDateTime   DATETIME DEFAULT '1900-01-01 00:00:00'
);

-- ---------------------------------------------------------------------------------------
-- Stock documents. Journal lines add stock with a positive Qty and remove it with a
-- negative one. A transfer's TransporterID is -1 when none is chosen; its DespByID,
-- InstByID and RcvdByID hold 0 for nobody.
-- ---------------------------------------------------------------------------------------

CREATE TABLE StkJornal (
    StkJornalID       INTEGER PRIMARY KEY,
    CancelStatus      INTEGER NOT NULL DEFAULT 0,
    CompanyID         INTEGER NOT NULL DEFAULT 1 REFERENCES Companies (CompanyID),
    CreatedByID       INTEGER NOT NULL REFERENCES Users (UserID),
    CreatedOn         DATETIME DEFAULT '1900-01-01 00:00:00',
    FinYear           TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    GodownID          INTEGER NOT NULL REFERENCES Godowns (GodownID),
    LastAlteredByID   INTEGER NOT NULL REFERENCES Users (UserID),
    LastAlteredOn     DATETIME DEFAULT '1900-01-01 00:00:00',
    Remarks           TEXT COLLATE NOCASE DEFAULT '',
    StkJornalDate     DATETIME NOT NULL,
    StkJornalNo       INTEGER NOT NULL DEFAULT 0,
    TallyStatusID     INTEGER NOT NULL DEFAULT 0,
    VoucherTypeID     INTEGER NOT NULL DEFAULT 51 REFERENCES VoucherTypes (VoucherTypeID)
);

CREATE TABLE StkJornalDetails (
    StkJornalDetailID INTEGER PRIMARY KEY AUTOINCREMENT,
    Amount            REAL NOT NULL DEFAULT 0,
    ProductID         INTEGER NOT NULL REFERENCES Products (ProductID),
    ProdUnitID        INTEGER NOT NULL REFERENCES ProdUnits (ProdUnitID),
    PurRate           REAL NOT NULL DEFAULT 0,
    Qty               REAL NOT NULL DEFAULT 0,
    StkJornalID       INTEGER NOT NULL REFERENCES StkJornal (StkJornalID)
);

CREATE TABLE StkTransfer (
    StkTransferID       INTEGER PRIMARY KEY,
    BiltyDate           DATETIME DEFAULT '1900-01-01 00:00:00',
    BiltyNo             TEXT COLLATE NOCASE DEFAULT '',
    CancelStatus        INTEGER NOT NULL DEFAULT 0,
    ChalanNo            TEXT COLLATE NOCASE DEFAULT '',
    CompanyID           INTEGER NOT NULL DEFAULT 1 REFERENCES Companies (CompanyID),
    CourierName         TEXT COLLATE NOCASE DEFAULT '',
    CreatedByID         INTEGER NOT NULL REFERENCES Users (UserID),
    CreatedOn           DATETIME DEFAULT '1900-01-01 00:00:00',
    DespByID            INTEGER NOT NULL DEFAULT 0,
    ExecutionStatusID   INTEGER NOT NULL DEFAULT 0,
    FinYear             TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    FromGodownID        INTEGER NOT NULL REFERENCES Godowns (GodownID),
    InstByID            INTEGER NOT NULL DEFAULT 0,
    LastAlteredByID     INTEGER NOT NULL REFERENCES Users (UserID),
    LastAlteredOn       DATETIME DEFAULT '1900-01-01 00:00:00',
    NPRemarks           TEXT COLLATE NOCASE DEFAULT '',
    Pkgs                INTEGER NOT NULL DEFAULT 0,
    RcvdByID            INTEGER NOT NULL DEFAULT 0,
    RcvdOn              DATETIME DEFAULT '1900-01-01 00:00:00',
    Remarks             TEXT COLLATE NOCASE DEFAULT '',
    StkTransferDate     DATETIME NOT NULL,
    StkTransferNo       INTEGER NOT NULL DEFAULT 0,
    StkTransferNoString TEXT COLLATE NOCASE DEFAULT '',
    TallyStatusID       INTEGER NOT NULL DEFAULT 0,
    ToGodownID          INTEGER NOT NULL REFERENCES Godowns (GodownID),
    TransporterID       INTEGER NOT NULL DEFAULT -1,
    Vehicleno           TEXT COLLATE NOCASE DEFAULT '',
    VoucherTypeID       INTEGER NOT NULL DEFAULT 52 REFERENCES VoucherTypes (VoucherTypeID),
    WayBillRefDate      DATETIME DEFAULT '1899-12-30 00:00:00',
    WayBillRefNo        TEXT COLLATE NOCASE DEFAULT ''
);

CREATE TABLE StkTransferDetails (
    StkTransferDetailID INTEGER PRIMARY KEY AUTOINCREMENT,
    AltUnitID           INTEGER NOT NULL REFERENCES ProdUnits (ProdUnitID),
    Description         TEXT COLLATE NOCASE DEFAULT '',
    MasterUnitID        INTEGER NOT NULL REFERENCES ProdUnits (ProdUnitID),
    ProductID           INTEGER NOT NULL REFERENCES Products (ProductID),
    Qty_AltUnit         REAL NOT NULL DEFAULT 0,
    Qty_MasterUnit      REAL NOT NULL DEFAULT 0,
    Qty_Selected        REAL NOT NULL DEFAULT 0,
    SelectedUnitID      INTEGER NOT NULL REFERENCES ProdUnits (ProdUnitID),
    StkTransferID       INTEGER NOT NULL REFERENCES StkTransfer (StkTransferID),
    UnitRelation        REAL NOT NULL DEFAULT 1
);

-- ---------------------------------------------------------------------------------------
-- Kept for the data-access toolbox: stored layout files and pictures, and system options
-- (row 1 holds the program's file description).
-- ---------------------------------------------------------------------------------------

CREATE TABLE DELayouts (
    DETemplateID    INTEGER PRIMARY KEY,
    DELayoutFile    BLOB
);

CREATE TABLE Projects (
    ProjectID       INTEGER PRIMARY KEY,
    ProjectImage    BLOB
);

CREATE TABLE SysOptions (
    SysOptionID     INTEGER PRIMARY KEY,
    SysOptionValue  TEXT COLLATE NOCASE DEFAULT ''
);

-- ---------------------------------------------------------------------------------------
-- Rows still in use are not deleted. Foreign keys refuse deleting a row that another row
-- names; these triggers do the same for the columns that hold 0 or -1 for "none".
-- ---------------------------------------------------------------------------------------

CREATE TRIGGER AccountGroups_KeepUsed BEFORE DELETE ON AccountGroups
WHEN EXISTS (SELECT 1 FROM AccountGroups g
             WHERE g.AccountGroupID <> OLD.AccountGroupID
               AND (g.ParentGroupID = OLD.AccountGroupID OR g.BaseGroupID = OLD.AccountGroupID))
  OR EXISTS (SELECT 1 FROM Accounts a WHERE a.BaseGroupID = OLD.AccountGroupID)
BEGIN
    SELECT RAISE(ABORT, 'account group still in use');
END;

CREATE TRIGGER Accounts_KeepUsed BEFORE DELETE ON Accounts
WHEN EXISTS (SELECT 1 FROM Accounts a WHERE a.TransporterID = OLD.AccountID)
  OR EXISTS (SELECT 1 FROM Vouchers v
             WHERE v.TransporterID = OLD.AccountID OR v.FinThrAccID = OLD.AccountID
                OR v.ConsigneeID = OLD.AccountID)
  OR EXISTS (SELECT 1 FROM Trans t WHERE t.FirstTrans_AccountID = OLD.AccountID)
  OR EXISTS (SELECT 1 FROM StkTransfer s WHERE s.TransporterID = OLD.AccountID)
BEGIN
    SELECT RAISE(ABORT, 'account still in use');
END;

CREATE TRIGGER ProdGroups_KeepUsed BEFORE DELETE ON ProdGroups
WHEN EXISTS (SELECT 1 FROM Products p WHERE p.ProdGroupID = OLD.ProdGroupID)
BEGIN
    SELECT RAISE(ABORT, 'product group still in use');
END;

CREATE TRIGGER ProdCat_KeepUsed BEFORE DELETE ON ProdCat
WHEN EXISTS (SELECT 1 FROM Products p WHERE p.ProdCatID = OLD.ProdCatID)
BEGIN
    SELECT RAISE(ABORT, 'product category still in use');
END;

CREATE TRIGGER States_KeepUsed BEFORE DELETE ON States
WHEN EXISTS (SELECT 1 FROM Companies c WHERE c.StateID = OLD.StateID)
  OR EXISTS (SELECT 1 FROM Accounts a WHERE a.StateID = OLD.StateID)
BEGIN
    SELECT RAISE(ABORT, 'state still in use');
END;

CREATE TRIGGER Users_KeepUsed BEFORE DELETE ON Users
WHEN EXISTS (SELECT 1 FROM Trans t WHERE t.LastAlteredByID = OLD.UserID)
  OR EXISTS (SELECT 1 FROM Vouchers v WHERE v.LastAlteredByID = OLD.UserID)
BEGIN
    SELECT RAISE(ABORT, 'user still in use');
END;
