-- Indexes for the searches the program makes, and the unique names.
-- Text columns are COLLATE NOCASE, so their indexes find and refuse names ignoring case.

-- Unique names: a second row of the same name is refused (the windows report it as
-- duplicate data), and look-ups by name find exactly one row.
CREATE UNIQUE INDEX Users_UserName            ON Users (UserName);
CREATE UNIQUE INDEX AccountGroups_Name        ON AccountGroups (AccountGroup);
CREATE UNIQUE INDEX Accounts_AccountName      ON Accounts (AccountName);
CREATE UNIQUE INDEX Products_ProductName      ON Products (ProductName);
CREATE UNIQUE INDEX GSTGroups_Name            ON GSTGroups (GSTGroup);
CREATE UNIQUE INDEX ProdUnits_Name            ON ProdUnits (ProdUnit);
CREATE UNIQUE INDEX ProdGroups_Name           ON ProdGroups (ProdGroup);
CREATE UNIQUE INDEX ProdCat_Name              ON ProdCat (ProdCat);
CREATE UNIQUE INDEX Godowns_Name              ON Godowns (Godown);
CREATE UNIQUE INDEX States_Name               ON States (State);
CREATE UNIQUE INDEX RegTypes_Name             ON RegTypes (RegType);
CREATE UNIQUE INDEX VoucherTypes_Name         ON VoucherTypes (VoucherType);

-- Masters: account lists and combos filter by base group and order by name; the account
-- and group forms look groups up; products are picked by code.
CREATE INDEX Accounts_AccountGroupID          ON Accounts (AccountGroupID);
CREATE INDEX Accounts_BaseGroupID             ON Accounts (BaseGroupID, AccountName);
CREATE INDEX AccountGroups_ParentGroupID      ON AccountGroups (ParentGroupID);
CREATE INDEX Products_ProductCode             ON Products (ProductCode);
CREATE INDEX Products_IsService               ON Products (IsService, ProductName);

-- Invoices: lists by type and date, numbering by type, year and number, the transporter
-- and finance-company checks before a delete, the lines of one invoice, product use.
CREATE INDEX Vouchers_TypeDate                ON Vouchers (VoucherTypeID, VoucherDate);
CREATE INDEX Vouchers_TypeYearNo              ON Vouchers (VoucherTypeID, FinYear, VoucherNo);
CREATE INDEX Vouchers_VoucherDate             ON Vouchers (VoucherDate);
CREATE INDEX Vouchers_AccountID               ON Vouchers (AccountID);
CREATE INDEX Vouchers_TransporterID           ON Vouchers (TransporterID);
CREATE INDEX Vouchers_FinThrAccID             ON Vouchers (FinThrAccID);
CREATE INDEX VoucherDetails_VoucherID         ON VoucherDetails (VoucherID);
CREATE INDEX VoucherDetails_ProductID         ON VoucherDetails (ProductID, VoucherID, IsService, Qty_MasterUnit);

-- Books: voucher lists by type and date, numbering by type, year and number, the invoice's
-- Trans row by type and VoucherID (also the next voucher serial), the Tally window by date;
-- the lines of one document, the ledger and balance of one account.
CREATE INDEX Trans_TypeDate                   ON Trans (VoucherTypeID, VoucherDate);
CREATE INDEX Trans_TypeYearNo                 ON Trans (VoucherTypeID, FinYear, VoucherNo);
CREATE INDEX Trans_TypeVoucherID              ON Trans (VoucherTypeID, VoucherID);
CREATE INDEX Trans_VoucherDate                ON Trans (VoucherDate);
CREATE INDEX TransDetails_TransID             ON TransDetails (TransID);
CREATE INDEX TransDetails_AccountID           ON TransDetails (AccountID, TransID);

CREATE INDEX EDLogs_VoucherID                 ON EDLogs (VoucherID);

-- Stock documents: lists by date, numbering by type, year and company, lines of a document.
CREATE INDEX StkJornal_Date                   ON StkJornal (StkJornalDate);
CREATE INDEX StkJornal_TypeYearNo             ON StkJornal (VoucherTypeID, FinYear, CompanyID, StkJornalNo);
CREATE INDEX StkJornalDetails_StkJornalID     ON StkJornalDetails (StkJornalID);
CREATE INDEX StkJornalDetails_ProductID       ON StkJornalDetails (ProductID);
CREATE INDEX StkTransfer_Date                 ON StkTransfer (StkTransferDate);
CREATE INDEX StkTransfer_TypeYearNo           ON StkTransfer (VoucherTypeID, FinYear, CompanyID, StkTransferNo);
CREATE INDEX StkTransferDetails_StkTransferID ON StkTransferDetails (StkTransferID);
CREATE INDEX StkTransferDetails_ProductID     ON StkTransferDetails (ProductID);
