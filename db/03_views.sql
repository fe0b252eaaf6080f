-- The two saved queries the program reads.

-- qry_QLedger: the ledger lines of every account, one row per posting line of a live
-- (not cancelled, not hidden) document, and one "OBal" row per account with an opening
-- balance. The opening rows are dated day zero, before any date range, so that a ledger
-- shown from a date counts them in its opening balance.
--   AccountId      account of the line
--   CompanyID      company of the document
--   VType          voucher type name ("Sales", "Receipt", ...); "OBal" on opening rows
--   Dated, ChkDate the document date (the date the ledger filters and sorts by)
--   VoucherNo      the document number as shown (SL/0001, PYMNT-0001)
--   CrossAccID     the account on the other side of the line (0 on journal lines)
--   Remarks        the line's remark, or the document's narration when the line has none
--   Debit, Credit  the line's amounts; AmtAdjusted its settled part
--   ReConcDate     bank reconciliation date (1900-01-01: not reconciled)
--   TransID, VoucherID, VoucherTypeID  the document
CREATE VIEW qry_QLedger AS
SELECT TD.AccountID            AS AccountId,
       T.CompanyID             AS CompanyID,
       VT.VoucherType          AS VType,
       T.VoucherDate           AS Dated,
       T.VoucherNoString       AS VoucherNo,
       TD.RevAccID             AS CrossAccID,
       CASE WHEN trim(ifnull(TD.Remarks, '')) <> '' THEN TD.Remarks
            ELSE ifnull(T.Narration, '') END AS Remarks,
       TD.DebitAmount          AS Debit,
       TD.CreditAmount         AS Credit,
       TD.AmtAdjusted          AS AmtAdjusted,
       TD.ReconcDate           AS ReConcDate,
       T.TransID               AS TransID,
       T.VoucherID             AS VoucherID,
       T.VoucherTypeID         AS VoucherTypeID,
       T.VoucherDate           AS ChkDate
FROM TransDetails TD
     INNER JOIN Trans T ON T.TransID = TD.TransID
     LEFT JOIN VoucherTypes VT ON VT.VoucherTypeID = T.VoucherTypeID
WHERE T.CancelStatus = 0 AND TD.HideTransaction = 0
UNION ALL
SELECT A.AccountID,
       A.CompanyID,
       'OBal',
       '1899-12-30 00:00:00',
       '',
       0,
       'Opening Balance',
       CASE WHEN A.AccountStatusID = 1 THEN A.OpeningBalance ELSE 0.0 END,
       CASE WHEN A.AccountStatusID = 1 THEN 0.0 ELSE A.OpeningBalance END,
       0.0,
       '1900-01-01 00:00:00',
       0,
       0,
       0,
       '1899-12-30 00:00:00'
FROM Accounts A
WHERE A.OpeningBalance <> 0;

-- qry_Stock_OverAll: the stock of every goods product in its master unit, over all
-- godowns: opening stock, plus purchases and sales returns, less sales and purchase
-- returns (goods lines of live invoices), plus the lines of live stock journals (which add
-- with a positive and remove with a negative quantity). Transfers move stock between
-- godowns and leave the total unchanged.
CREATE VIEW qry_Stock_OverAll AS
SELECT P.ProductID                                 AS ProductID,
       P.ProductCode                               AS ProductCode,
       P.ProductName                               AS ProductName,
       ifnull(U.ProdUnit, '')                      AS Unit,
       P.OpeningStock                              AS OpeningStock,
       ifnull(I.Purchase, 0.0)                     AS Purchase,
       ifnull(I.SalesReturn, 0.0)                  AS SalesReturn,
       ifnull(I.Sales, 0.0)                        AS Sales,
       ifnull(I.PurchaseReturn, 0.0)               AS PurchaseReturn,
       ifnull(J.StockJournal, 0.0)                 AS StockJournal,
       ifnull(P.OpeningStock, 0.0)
         + ifnull(I.Purchase, 0.0) + ifnull(I.SalesReturn, 0.0)
         - ifnull(I.Sales, 0.0) - ifnull(I.PurchaseReturn, 0.0)
         + ifnull(J.StockJournal, 0.0)             AS ClosingStock
FROM Products P
     LEFT JOIN ProdUnits U ON U.ProdUnitID = P.ProdUnitID
     LEFT JOIN (SELECT VD.ProductID AS ProductID,
                       total(CASE WHEN V.VoucherTypeID = 6 THEN VD.Qty_MasterUnit END) AS Purchase,
                       total(CASE WHEN V.VoucherTypeID = 9 THEN VD.Qty_MasterUnit END) AS SalesReturn,
                       total(CASE WHEN V.VoucherTypeID = 7 THEN VD.Qty_MasterUnit END) AS Sales,
                       total(CASE WHEN V.VoucherTypeID = 8 THEN VD.Qty_MasterUnit END) AS PurchaseReturn
                FROM VoucherDetails VD
                     INNER JOIN Vouchers V ON V.VoucherID = VD.VoucherID
                WHERE V.CancelStatus = 0 AND VD.IsService = 0
                GROUP BY VD.ProductID) I ON I.ProductID = P.ProductID
     LEFT JOIN (SELECT D.ProductID AS ProductID, total(D.Qty) AS StockJournal
                FROM StkJornalDetails D
                     INNER JOIN StkJornal H ON H.StkJornalID = D.StkJornalID
                WHERE H.CancelStatus = 0
                GROUP BY D.ProductID) J ON J.ProductID = P.ProductID
WHERE P.IsService = 0
ORDER BY P.ProductName;
