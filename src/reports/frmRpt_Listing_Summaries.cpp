// The two summaries of the listing report that build its grid themselves: the B2B tax summary
// (report kind 21) and the day's sales summary.
#include "reports/frmRpt_Listing.h"

#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "lists/basQeFlexGrid.h"
#include "platform/QeControls.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "records/documents/Vouchers_class.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHash>
#include <QSet>

namespace {

using QeControls::DateOf;

// Background of the subtotal and grand-total rows of the sales summary.
constexpr quint32 SubtotalBack = 0xF0F0F0;    // RGB(240, 240, 240)

// Reads a field as Currency, the form in which every figure here is summed and printed.
Currency money(const QeRecordset &rs, const QString &field)
{
    return Currency::fromVariant(rs.Value(field));
}

} // namespace

// Static: it reads no window state, only the two dates it is given, which Between includes at both
// ends. Only voucher type 7 with CancelStatus 0 counts, and p3 drops parties whose GSTNo is empty.
// Grouping by SGST and IGST rate gives a row per invoice and rate pair, each carrying the three
// tax sums of its lines.
QString frmRpt_Listing::B2BSummarySQL(const QDateTime &from, const QDateTime &to)
{
    // The tax lines of the live sales invoices of the period, of parties with a GSTIN, summed
    // per invoice and tax rate. Invoices are told apart by their id: the same number can
    // come back in another financial year.
    return QStringLiteral("SELECT p3.AccountName as [AccountName], p3.GSTNo as [GSTNo], p3.VoucherID as [VoucherID],"
                          " p3.VoucherNoString as [VoucherNoString], p3.SGSTRate as [SGSTRate], p3.IGSTRate as [IGSTRate], ")
           + QStringLiteral(" Sum(p3.SGST) as [T_SGST], Sum(p3.CGST) as [T_CGST], Sum(p3.IGST) as [T_IGST]")
           + QStringLiteral(" FROM (SELECT Accounts.AccountName, Accounts.GSTNo, P2.VoucherID, P2.SGSTRate, P2.CGSTRate, P2.IGSTRate,")
           + QStringLiteral(" P2.SGST, P2.CGST, P2.IGST, P2.VoucherNoString FROM (SELECT P.VoucherID, P.SGSTRate, P.CGSTRate, P.IGSTRate, P.SGST,")
           + QStringLiteral(" P.CGST, P.IGST, Vouchers.VoucherNoString, Vouchers.VoucherDate, Vouchers.AccountID FROM (Select VoucherDetails.VoucherID,VoucherDetails.SGSTRate,")
           + QStringLiteral(" VoucherDetails.CGSTRate,VoucherDetails.IGSTRate,VoucherDetails.SGST,VoucherDetails.CGST, VoucherDetails.IGST From VoucherDetails"
                            " Inner Join Vouchers On Vouchers.VoucherID=VoucherDetails.VoucherID Where Vouchers.VoucherTypeID=7 and Vouchers.CancelStatus=0"
                            " and Vouchers.VoucherDate between ")
           + vb::SqlDate(from) + QStringLiteral(" and ") + vb::SqlDate(to)
           + QStringLiteral("  )  AS P INNER JOIN Vouchers ON P.VoucherID = Vouchers.VoucherID)  AS P2 INNER JOIN Accounts ON P2.AccountID = Accounts.AccountID"
                            " WHERE Accounts.GSTNo <> '')  AS p3")
           + QStringLiteral(" Group by p3.AccountName, p3.GSTNo, p3.VoucherID, p3.VoucherNoString, p3.SGSTRate, p3.IGSTRate");
}

// Reads the summary query, lays out two fixed header rows over twelve columns, then adds one grid
// row per summary row with an IGST rate above zero. Invoice dates and places of supply are read up
// front in two queries and cached, with a per-row lookup only for what those queries missed.
void frmRpt_Listing::ShowB2BSummary()
{
    const QDateTime from = DateOf(txtDT1);
    const QDateTime to = DateOf(txtDT2);
    QeRecordsetPtr rs = cSQL->GetRecordset(B2BSummarySQL(from, to), true, 3, 3, 3, false);

    // Two fixed rows hold the two-line headings; column 0 has no heading and stays empty on each
    // data row.
    fg->setRows(2);
    fg->setFixedRows(2);
    fg->setCols(12);
    const char *const row0[12] = {"", "GSTIN/UIN", "InDtl", "", "", "Rate", "Taxable Value", "Amt", "", "", "", "Place Of Supply"};
    const char *const row1[12] = {"", "", "No", "Date", "Value", "", "", "Total Tax", "CGST", "SGST", "Cess", ""};
    for (int c = 0; c < 12; ++c) {
        fg->setTextMatrix(0, c, QString::fromLatin1(row0[c]));
        fg->setTextMatrix(1, c, QString::fromLatin1(row1[c]));
    }
    // Value, rate, taxable value and the taxes are figures, shown whole.
    for (int c = 4; c <= 10; ++c) { fg->setColDataType(c, QeFlexGrid::flexDTCurrency); }
    // An invoice stands on a line per rate of tax: its number, date and rate name each line.
    basQeFlexGrid::NameRowsAt(fg, {2, 3, 5});
    if (!rs || !rs->IsOpen()) {
        // Only the header rows.
        return;
    }

    struct Header {
        QDateTime date;
        int party = 0;
    };
    // The headers of the period's live sales invoices, all read at once: each invoice's date
    // and the party whose state is the place of supply (the consignee when there is one), read
    // as the invoice's record reads them.
    QHash<int, Header> headers;
    {
        // Reads the same vouchers the summary query draws from: sales, live, same dates.
        QeRecordsetPtr h = cSQL->GetRecordset(
            QStringLiteral("Select VoucherID, VoucherDate, ConsigneeID, AccountID From Vouchers"
                           " Where VoucherTypeID=7 and CancelStatus=0 and VoucherDate between ")
            + vb::SqlDate(from) + QStringLiteral(" and ") + vb::SqlDate(to));
        // Turns a numeric field into an int by rounding its Currency value half to even; a value
        // that ToInt32 cannot convert gives 0.
        auto whole = [&h](int field) {
            return vb::ToInt32(double(Currency::fromVariant(h->Value(field)).toLongHalfEven())).value_or(0);
        };
        for (; h && h->IsOpen() && !h->IsEOF(); h->MoveNext()) {
            // A consignee id of 1 or more is the place-of-supply party; otherwise the invoice's
            // own account is used.
            const int consignee = whole(2);
            headers.insert(whole(0), {vb::CDate(h->Value(1)), consignee >= 1 ? consignee : whole(3)});
        }
    }
    // The place of supply of those parties, all read at once: the name of each one's state.
    QHash<int, QString> places;
    {
        QStringList parties;
        QSet<int> seen;
        for (const Header &h : std::as_const(headers)) {
            // Each party is listed once, so the IN list holds no duplicates.
            if (!seen.contains(h.party)) {
                seen.insert(h.party);
                parties << QString::number(h.party);
            }
        }
        // When no invoice header was read, the states query is skipped altogether.
        if (!parties.isEmpty()) {
            QeRecordsetPtr p = cSQL->GetRecordset(
                QStringLiteral("Select Accounts.AccountID, States.State From Accounts"
                               " Left Join States On States.StateID = Accounts.StateID Where Accounts.AccountID In (")
                + parties.join(QLatin1Char(',')) + QStringLiteral(")"));
            // The Left Join keeps an account with no matching state in the result, so it still
            // gets an entry here.
            for (; p && p->IsOpen() && !p->IsEOF(); p->MoveNext())
                places.insert(vb::ToInt32(double(Currency::fromVariant(p->Value(0)).toLongHalfEven())).value_or(0), p->Text(1));
        }
    }
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const Currency igstRate = money(*rs, QStringLiteral("IGSTRate"));
        // Rows without an IGST rate above zero are left out, so the grid lists only IGST lines,
        // still showing their CGST and SGST sums beside them.
        if (!(igstRate > Currency()))
            continue;
        const Currency tIGST = money(*rs, QStringLiteral("T_IGST"));
        const int voucherId = vb::ValInt(rs->Text(QStringLiteral("VoucherID")));
        auto header = headers.constFind(voucherId);
        if (header == headers.cend()) {
            // Not among the period's invoices read above: read its record as it stands.
            Vouchers_class v;
            v.GetRec(QStringLiteral("VoucherID=") + QString::number(voucherId));
            // The fetched header is cached, so another rate line of the same invoice reuses it.
            header = headers.insert(voucherId, {v.VoucherDate(), v.ConsigneeID() >= 1 ? v.ConsigneeID() : v.AccountID()});
        }
        const int party = header->party;

        const int r = basQeFlexGrid::AddGridRow(fg, false, false, QVariant(-1), -1);
        fg->setTextMatrix(r, 1, rs->Text(QStringLiteral("GSTNo")));
        fg->setTextMatrix(r, 2, rs->Text(QStringLiteral("VoucherNoString")));
        fg->setTextMatrix(r, 3, basQeGlobal::FormatDate(header->date));
        fg->setTextMatrix(r, 5, igstRate.toPlainText());
        // The taxable value is derived from the IGST rate and the IGST amount through
        // ThisApp::GetPercent.
        const Currency taxable = ThisApp::GetPercent(igstRate, tIGST);
        fg->setTextMatrix(r, 6, taxable.toPlainText());
        fg->setTextMatrix(r, 7, tIGST.toPlainText());
        // Invoice value is the taxable value as shown in column 6, read back from its text, plus
        // the IGST: a shown 1000.00 with IGST 180.00 gives 1180.00.
        fg->setTextMatrix(r, 4, (vb::ValCur(fg->TextMatrix(r, 6)) + tIGST).toPlainText());
        fg->setTextMatrix(r, 8, money(*rs, QStringLiteral("T_CGST")).toPlainText());
        fg->setTextMatrix(r, 9, money(*rs, QStringLiteral("T_SGST")).toPlainText());
        // Cess is always written as 0.
        fg->setTextMatrix(r, 10, QStringLiteral("0"));
        auto place = places.constFind(party);
        // A party missing from the prefetched states, such as one read through the per-invoice
        // fallback, is looked up by its StateID and cached.
        if (place == places.cend()) {
            const int stateId = cSQL->GetValue_Long(QStringLiteral("Select StateID From Accounts Where AccountID =") + QString::number(party));
            place = places.insert(party, ThisApp::GetStateName(stateId));
        }
        fg->setTextMatrix(r, 11, place.value());
    }
    // Reached only when the summary recordset opened; the early return above skips this and the
    // auto-size.
    cSQL->DisconnectRecordset(rs);
    fg->AutoSize(0, fg->Cols() - 1);
}

// Lists the live sales (type 7) of one company for the day in the first date box. They are grouped
// by kind of sale in the order the query sorts them, with a subtotal per kind and a grand total. A
// sale row may be followed by extra rows for its further receipts.
void frmRpt_Listing::ShowSalesSummary()
{
    // The company is the item data of the current choice in cbo1.
    const int companyId = basQeGlobal::GetComboItemData(cbo1);
    const QDateTime start = DateOf(txtDT1);
    const QDateTime end = vb::AddDays(start, 1).addSecs(-60);   // 23:59 of the same day

    // Held until the method returns, so the whole rebuild happens under it.
    const QeRedrawOff redrawOff(fg);
    fg->Clear();
    fg->setRows(1);
    fg->setCols(1);
    fg->setFixedRows(1);
    fg->setFixedCols(0);
    // Sets the six column headings; columns 2 and 3, sales and receipts, hold the figures summed
    // below.
    fg->setFormatString(QStringLiteral("Type Of Sales|Customer Name|Sales Amount|Rcpt/DP Amount|Cash/Chq|Sales Vou No"));
    for (int c : {2, 3}) { fg->setColDataType(c, QeFlexGrid::flexDTCurrency); }   // figures, shown whole
    basQeFlexGrid::NameRowsBy(fg, {QStringLiteral("Sales Vou No")});

    // PayModeID 1 is a cash sale named by the voucher's cash party name; PayModeID 2 is a credit
    // or finance sale named by its account, told apart by IsFinance. Sorting by SalesType keeps
    // each kind together, which the grouping below relies on.
    const QString sql = QStringLiteral("Select * from (") + QStringLiteral(" select")
                        + QStringLiteral(" Case") + QStringLiteral(" When PayModeID=1 Then 'CashSale'")
                        + QStringLiteral(" When PayModeID=2 and IsFinance = 0 Then  'CreditSale'")
                        + QStringLiteral(" When PayModeID=2 and IsFinance <> 0 Then 'FinanceSale'")
                        + QStringLiteral(" End as [SalesType],")
                        + QStringLiteral(" iif (PayModeID=1,Vouchers.CashPartyName,Accounts.AccountName) as [PartyName],")
                        + QStringLiteral(" NetAmount , VoucherNoString, VoucherID, FinThrAccID")
                        + QStringLiteral(" From Vouchers") + QStringLiteral(" Inner Join Accounts On Accounts.AccountID=Vouchers.AccountID")
                        + QStringLiteral(" Where Vouchers.CancelStatus = 0 And Vouchers.VoucherTypeID = 7")
                        + QStringLiteral(" and Vouchers.CompanyID = ") + QString::number(companyId)
                        + QStringLiteral(" and Vouchers.VoucherDate Between ") + vb::SqlDate(start) + QStringLiteral(" and ")
                        + vb::SqlDate(end) + QStringLiteral(" ) as [P1] Order By SalesType");

    // groupFirst is the first row of the open group (0 before any group), lastRow the last row
    // written to it; the totals gather each closed group's subtotal.
    int groupFirst = 0;
    int lastRow = 0;
    Currency totalSales, totalReceipts;
    QString previousType;
    bool anySale = false;

    // Sums columns 2 and 3 of the open group into a subtotal row and adds them to the totals.
    auto closeGroup = [&] {
        // Nothing to close before the first group, or when the group holds only its title row.
        if (!(groupFirst > 0 && lastRow > groupFirst))
            return;
        Currency sales, receipts;
        // The range starts at the group's title row, which has nothing in columns 2 and 3, and
        // runs through its sale and receipt rows.
        for (int r = groupFirst; r <= lastRow; ++r) {
            sales += vb::ValCur(fg->TextMatrix(r, 2));
            receipts += vb::ValCur(fg->TextMatrix(r, 3));
        }
        const int t = basQeFlexGrid::AddGridRow(fg, false, false, QVariant(-1), -1);
        fg->setTextMatrix(t, 1, QStringLiteral("Total"));
        fg->setTextMatrix(t, 2, sales.toPlainText());
        fg->setTextMatrix(t, 3, receipts.toPlainText());
        // The grand totals add each subtotal as shown, read back from its text.
        totalSales += vb::ValCur(fg->TextMatrix(t, 2));
        totalReceipts += vb::ValCur(fg->TextMatrix(t, 3));
        fg->setCell(QeFlexGrid::flexcpBackColor, t, 0, t, fg->Cols() - 1, SubtotalBack);
        fg->setCell(QeFlexGrid::flexcpFontBold, t, 0, t, fg->Cols() - 1, true);
        fg->setCell(QeFlexGrid::flexcpFontSize, t, 0, t, fg->Cols() - 1, 11.0);
        // The next group starts after the subtotal row, at the title row added next.
        groupFirst = t + 1;
    };

    QeRecordsetPtr rs = cSQL->GetRecordset(sql, true, 3, 3, 3, false);
    if (rs && rs->IsOpen()) {
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const QString type = rs->Text(QStringLiteral("SalesType"));
            // Worked: a first CashSale gives title row 1, its sale row 2 and a second receipt row
            // 3; a CreditSale then closes rows 1 to 3 into subtotal row 4 and starts its title at
            // row 5.
            if (!anySale || type != previousType) {
                closeGroup();
                const int g = basQeFlexGrid::AddGridRow(fg, false, false, QString(), -1);
                fg->setTextMatrix(g, 0, type);
                // Set here only for the first group; later groups take it from closeGroup.
                if (groupFirst == 0)
                    groupFirst = g;
                lastRow = g;
                previousType = type;
                anySale = true;
            }
            const int voucherId = vb::ValInt(rs->Text(QStringLiteral("VoucherID")));
            // Sale rows carry the voucher id as row data, while title rows carry an empty string.
            const int s = basQeFlexGrid::AddGridRow(fg, false, false, QString::number(voucherId), -1);
            QString party = rs->Text(QStringLiteral("PartyName"));
            // In dev mode the voucher id is appended to the party name.
            if (IsDevMode)
                party += QStringLiteral(" - ") + QString::number(voucherId);
            fg->setTextMatrix(s, 1, party);
            const int finance = vb::ValInt(rs->Text(QStringLiteral("FinThrAccID")));
            // A sale financed through an account shows that account's name in column 0, small,
            // italic and right-aligned.
            if (finance > 0) {
                fg->setTextMatrix(s, 0, ThisApp::GetAccountName(finance));
                fg->setCell(QeFlexGrid::flexcpFontSize, s, 0, 8.0);
                fg->setCell(QeFlexGrid::flexcpFontItalic, s, 0, true);
                fg->setCell(QeFlexGrid::flexcpAlignment, s, 0, int(QeFlexGrid::flexAlignRightCenter));
            }
            fg->setTextMatrix(s, 2, money(*rs, QStringLiteral("NetAmount")).toPlainText());
            fg->setTextMatrix(s, 5, rs->Text(QStringLiteral("VoucherNoString")));
            // lastRow follows every row written, so the subtotal also covers the sale's receipt
            // rows.
            lastRow = s;

            // What was received against the sale: the cash and bank debits of its own posting
            // (a cash sale is paid at the counter).
            const QString receiptsSql =
                QStringLiteral(" Select Accounts.AccountName,TransDetails.DebitAmount From TransDetails")
                + QStringLiteral(" Inner Join Trans On Trans.TransID=TransDetails.TransID")
                + QStringLiteral(" Inner Join Accounts On Accounts.AccountID=TransDetails.AccountID")
                + QStringLiteral(" Where Trans.CancelStatus = 0")
                + QStringLiteral(" and Trans.VoucherTypeID=7")
                + QStringLiteral(" and Trans.VoucherID = ") + QString::number(voucherId)
                + QStringLiteral(" and Accounts.BaseGroupID in (16,17,18)")
                + QStringLiteral(" And TransDetails.CreditAmount = 0")
                + QStringLiteral(" Order By TransDetails.TransDetailID");
            QeRecordsetPtr rc = cSQL->GetRecordset(receiptsSql, true, 3, 3, 3, false);
            if (rc && rc->IsOpen()) {
                bool firstReceipt = true;
                for (; !rc->IsEOF(); rc->MoveNext()) {
                    // The first receipt shares the sale's own row; each further receipt gets a row
                    // of its own with only the receipt columns filled.
                    const int row = firstReceipt ? s : basQeFlexGrid::AddGridRow(fg, false, false, QVariant(-1), -1);
                    fg->setTextMatrix(row, 3, money(*rc, QStringLiteral("DebitAmount")).toPlainText());
                    fg->setTextMatrix(row, 4, rc->Text(QStringLiteral("AccountName")));
                    lastRow = row;
                    firstReceipt = false;
                }
                rc->Close();
            }
        }
        rs->Close();
    }
    // Closes the last group, which no change of kind closed.
    closeGroup();

    // More than one row means at least one row below the heading, so an empty day shows only the
    // heading.
    if (fg->Rows() > 1) {
        const int t = basQeFlexGrid::AddGridRow(fg, false, false, QVariant(-1), -1);
        fg->setTextMatrix(t, 1, QStringLiteral("Grand Total"));
        fg->setTextMatrix(t, 2, totalSales.toPlainText());
        fg->setTextMatrix(t, 3, totalReceipts.toPlainText());
        fg->setCell(QeFlexGrid::flexcpBackColor, t, 0, t, fg->Cols() - 1, SubtotalBack);
        fg->setCell(QeFlexGrid::flexcpFontBold, t, 0, t, fg->Cols() - 1, true);
        fg->setCell(QeFlexGrid::flexcpFontSize, t, 0, t, fg->Cols() - 1, 11.0);
    }
    fg->AutoSize(0, fg->Cols() - 1, false, 30);
}
