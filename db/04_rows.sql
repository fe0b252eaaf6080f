-- Rows the database ships with. The program relies on several of them by id: company 1,
-- account groups 1 to 32, accounts 2 to 5, GST group 0, units 0 and 1, products 1 to 3,
-- the voucher types, registration types 0 to 5 and account status 1 and 2.

-- Voucher types: id, name, short code (the prefix of document numbers), list order.
INSERT INTO VoucherTypes (VoucherTypeID, VoucherType, ShortCode, OrderSerial) VALUES
    (1,  'Journal',         'JRNL',  8),
    (2,  'Payment',         'PYMNT', 6),
    (3,  'Receipt',         'RCPT',  5),
    (6,  'Purchase',        'PUR',   2),
    (7,  'Sales',           'SL',    1),
    (8,  'Purchase Return', 'PRtn',  4),
    (9,  'Sales Return',    'SRtn',  3),
    (10, 'Contra',          'CNTRA', 7),
    (11, 'Debit Note',      'DNote', 9),
    (12, 'Credit Note',     'CNote', 10),
    (51, 'Stock Journal',   'SJ',    11),
    (52, 'Stock Transfer',  'ST',    12);

-- States and union territories; the key is the GST state code, StateCode its two-digit
-- text (the first two characters of a GSTIN). 25 and 28 are the codes of before the
-- mergers and the division; 97 is for supplies to other territories.
INSERT INTO States (StateID, State, StateCode) VALUES
    (1, 'Jammu and Kashmir', '01'),
    (2, 'Himachal Pradesh', '02'),
    (3, 'Punjab', '03'),
    (4, 'Chandigarh', '04'),
    (5, 'Uttarakhand', '05'),
    (6, 'Haryana', '06'),
    (7, 'Delhi', '07'),
    (8, 'Rajasthan', '08'),
    (9, 'Uttar Pradesh', '09'),
    (10, 'Bihar', '10'),
    (11, 'Sikkim', '11'),
    (12, 'Arunachal Pradesh', '12'),
    (13, 'Nagaland', '13'),
    (14, 'Manipur', '14'),
    (15, 'Mizoram', '15'),
    (16, 'Tripura', '16'),
    (17, 'Meghalaya', '17'),
    (18, 'Assam', '18'),
    (19, 'West Bengal', '19'),
    (20, 'Jharkhand', '20'),
    (21, 'Odisha', '21'),
    (22, 'Chhattisgarh', '22'),
    (23, 'Madhya Pradesh', '23'),
    (24, 'Gujarat', '24'),
    (25, 'Daman and Diu (Old)', '25'),
    (26, 'Dadra and Nagar Haveli and Daman and Diu', '26'),
    (27, 'Maharashtra', '27'),
    (28, 'Andhra Pradesh (Old)', '28'),
    (29, 'Karnataka', '29'),
    (30, 'Goa', '30'),
    (31, 'Lakshadweep', '31'),
    (32, 'Kerala', '32'),
    (33, 'Tamil Nadu', '33'),
    (34, 'Puducherry', '34'),
    (35, 'Andaman and Nicobar Islands', '35'),
    (36, 'Telangana', '36'),
    (37, 'Andhra Pradesh', '37'),
    (38, 'Ladakh', '38'),
    (97, 'Other Territory', '97');

-- GST registration types. 2, 3 and 4 require a GSTIN; 3 and 4 (SEZ) are always
-- inter-state. 0 is a party whose type was never chosen.
INSERT INTO RegTypes (RegTypeID, RegType) VALUES
    (0, 'Not Specified'),
    (1, 'Unregistered'),
    (2, 'Regular'),
    (3, 'SEZ Unit'),
    (4, 'SEZ Developer'),
    (5, 'Consumer');

-- Side of an opening balance.
INSERT INTO AccountStatus (AccountStatusID, AccountStatus) VALUES
    (1, 'Dr'),
    (2, 'Cr');

-- Units. Unit 0 is stored on service lines and never offered; unit 1 is the unit of every
-- service product.
INSERT INTO ProdUnits (ProdUnitID, ProdUnit) VALUES
    (0,  'Not Applicable'),
    (1,  'Nos'),
    (2,  'Pcs'),
    (3,  'Kg'),
    (4,  'Gm'),
    (5,  'Ltr'),
    (6,  'Ml'),
    (7,  'Mtr'),
    (8,  'Sq Mtr'),
    (9,  'Sq Ft'),
    (10, 'Box'),
    (11, 'Set'),
    (12, 'Pair'),
    (13, 'Dozen'),
    (14, 'Bag'),
    (15, 'Bundle'),
    (16, 'Roll'),
    (17, 'Packet'),
    (18, 'Carton'),
    (19, 'Bottle'),
    (20, 'Ton'),
    (21, 'Quintal');

INSERT INTO Godowns (GodownID, Godown) VALUES
    (1, 'Main Godown');

INSERT INTO SysOptions (SysOptionID, SysOptionValue) VALUES
    (1, '');

-- GST rate groups as central and state halves; the integrated rate is their sum.
-- Group 0 is the group of products marked "GST Not Applicable".
INSERT INTO GSTGroups (GSTGroupID, GSTGroup, CGST, SGST) VALUES
    (0, 'GST Not Applicable', 0, 0),
    (1, 'GST 0%',     0,     0),
    (2, 'GST 0.25%',  0.125, 0.125),
    (3, 'GST 1.5%',   0.75,  0.75),
    (4, 'GST 3%',     1.5,   1.5),
    (5, 'GST 5%',     2.5,   2.5),
    (6, 'GST 12%',    6,     6),
    (7, 'GST 18%',    9,     9),
    (8, 'GST 28%',    14,    14),
    (9, 'GST 40%',    20,    20);

-- The built-in administrator. Its password hash is written by the database builder from
-- the default-password setting; an empty hash matches no password.
INSERT INTO Users (UserID, UserName, Password, IsAdmin, IsDisabled, EmailID, EmailPassword,
                   SMTP, SMTPHost, SMTPPort) VALUES
    (1, 'Admin', '', -1, 0, '', '', '', '', 0);

-- The one company; the user fills in its details (the state first of all).
INSERT INTO Companies (CompanyID, CompanyName, ShortCode, StateID) VALUES
    (1, 'My Company', 'MC', 0);

-- The fixed account groups. Every fixed group is its own base group; ParentGroupID 0 and
-- LevelID 1 make a primary group. The program names 2, 5, 8, 9, 16, 17, 18, 26, 27, 29,
-- 30 and 32 in its account filters.
INSERT INTO AccountGroups (AccountGroupID, AccountGroup, BaseGroupID, IsSystem, LevelID, ParentGroupID) VALUES
    (1,  'Capital Account',          1,  -1, 1, 0),
    (2,  'Loans (Liability)',        2,  -1, 1, 0),
    (3,  'Current Liabilities',      3,  -1, 1, 0),
    (4,  'Fixed Assets',             4,  -1, 1, 0),
    (5,  'Indirect Expenses',        5,  -1, 1, 0),
    (6,  'Investments',              6,  -1, 1, 0),
    (7,  'Current Assets',           7,  -1, 1, 0),
    (8,  'Indirect Incomes',         8,  -1, 1, 0),
    (9,  'Duties & Taxes',           9,  -1, 2, 3),
    (10, 'Sales Accounts',           10, -1, 1, 0),
    (11, 'Purchase Accounts',        11, -1, 1, 0),
    (12, 'Direct Incomes',           12, -1, 1, 0),
    (13, 'Direct Expenses',          13, -1, 1, 0),
    (14, 'Branch / Divisions',       14, -1, 1, 0),
    (15, 'Suspense A/c',             15, -1, 1, 0),
    (16, 'Bank Accounts',            16, -1, 2, 7),
    (17, 'Bank OD A/c',              17, -1, 2, 2),
    (18, 'Cash-in-Hand',             18, -1, 2, 7),
    (19, 'Reserves & Surplus',       19, -1, 2, 1),
    (20, 'Secured Loans',            20, -1, 2, 2),
    (21, 'Unsecured Loans',          21, -1, 2, 2),
    (22, 'Provisions',               22, -1, 2, 3),
    (23, 'Stock-in-Hand',            23, -1, 2, 7),
    (24, 'Deposits (Asset)',         24, -1, 2, 7),
    (25, 'Misc. Expenses (ASSET)',   25, -1, 1, 0),
    (26, 'Sundry Creditors',         26, -1, 2, 3),
    (27, 'Sundry Debtors',           27, -1, 2, 7),
    (28, 'Expenses Payable',         28, -1, 2, 3),
    (29, 'Transporters',             29, -1, 3, 26),
    (30, 'Loans & Advances (Asset)', 30, -1, 2, 7),
    (31, 'Drawings',                 31, -1, 2, 1),
    (32, 'Finance Companies',        32, -1, 3, 27);

-- The built-in ledgers: the cash ledger and the four invoice accounts.
INSERT INTO Accounts (AccountID, AccountGroupID, AccountName, AccountStatusID, BaseGroupID,
                      CompanyID, CreatedByID, CreatedOn, IsSystem, OpeningBalance, RegTypeID,
                      StateID, TransporterID) VALUES
    (1, 18, 'Cash',            1, 18, 1, 1, datetime('now', 'localtime'), -1, 0, 0, 0, 0),
    (2, 10, 'Sales',           1, 10, 1, 1, datetime('now', 'localtime'), -1, 0, 0, 0, 0),
    (3, 11, 'Purchase',        1, 11, 1, 1, datetime('now', 'localtime'), -1, 0, 0, 0, 0),
    (4, 10, 'Sales Return',    1, 10, 1, 1, datetime('now', 'localtime'), -1, 0, 0, 0, 0),
    (5, 11, 'Purchase Return', 1, 11, 1, 1, datetime('now', 'localtime'), -1, 0, 0, 0, 0);

-- The three fixed products: service heads often added to a GST invoice.
INSERT INTO Products (ProductID, ProductCode, ProductName, PrintName, Description, HSNCode,
                      IsService, IsDisabled, IsNoGST, GSTGroupID, ProdUnitID, AltUnitID,
                      UnitRelation, MRP, PurRate, CessRate, OpeningStock, OpeningValue,
                      ProdGroupID, ProdCatID, CreatedByID, CreatedOn) VALUES
    (1, 'FRT', 'Freight Charges',              'Freight Charges',              '', '996511',
        -1, 0, 0, 7, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, datetime('now', 'localtime')),
    (2, 'PKG', 'Packing & Forwarding Charges', 'Packing & Forwarding Charges', '', '998540',
        -1, 0, 0, 7, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, datetime('now', 'localtime')),
    (3, 'INS', 'Insurance Charges',            'Insurance Charges',            '', '997136',
        -1, 0, 0, 7, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, datetime('now', 'localtime'));
