-- Indexes the reports and lists read on books of many years. The program runs this script on
-- every database it opens: each statement makes its index only when it is missing, so a
-- database made by an earlier version gains them and one that has them is left as it is.
-- Only such statements belong here.
--
-- The wide indexes lead with the columns of an older index they stand beside and then carry
-- the row's key, so a search that takes one instead returns its rows in the same order.

-- The lines of one account with every column the ledger query (qry_QLedger) reads of them,
-- so neither the quick ledger nor the outstanding report touches the table for an account's
-- lines.
CREATE INDEX IF NOT EXISTS TransDetails_Ledger ON TransDetails
    (AccountID, TransID, TransDetailID, HideTransaction, DebitAmount, CreditAmount, AmtAdjusted, RevAccID, Remarks,
     ReconcDate);

-- The few cancelled documents: a report leaves their lines out without looking up the
-- document of every line.
CREATE INDEX IF NOT EXISTS Trans_Cancelled ON Trans (CancelStatus) WHERE CancelStatus <> 0;

-- Voucher lists by type and date with the columns they show.
CREATE INDEX IF NOT EXISTS Trans_List ON Trans
    (VoucherTypeID, VoucherDate, TransID, CancelStatus, VoucherNoString, FirstTrans_AccountID, Amount, Narration);

-- Invoice lists by type and date with the columns they show.
CREATE INDEX IF NOT EXISTS Vouchers_List ON Vouchers
    (VoucherTypeID, VoucherDate, VoucherID, CancelStatus, VoucherNoString, PayModeID, CashPartyName, AccountID, NetAmount, Remarks);
