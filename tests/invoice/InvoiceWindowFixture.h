#pragma once
// What the invoice window's tests share: a fresh test database for each test with the parties,
// products and services they use, and opening, filling in, saving and reading back invoices
// through the window.

#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "invoice/frmAddEdit_Invoice.h"
#include "lists/ThisApp.h"
#include "lists/frmPopup_SelProd.h"
#include "platform/MsgBox.h"
#include "platform/Settings.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "records/masters/Companies_class.h"

#include "TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>

using Inv = frmAddEdit_Invoice;

namespace invoicetest {

inline QString n(int v) { return QString::number(v); }
inline Currency C(const QString &t) { return Currency::fromText(t); }

// Parties, products and services the tests use. The company is in Maharashtra (27).
inline const QStringList kSeed = {
    QStringLiteral("Update Companies Set StateID = 27 Where CompanyID = 1"),
    QStringLiteral("Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, StateID, RegTypeID, GSTNo, IsECom, "
                   "AddressLine1, City, TransporterID, CreatedByID) Values "
                   "(100, 'Alpha Traders', 27, 27, 27, 2, '27AAACA1111A1Z1', 0, 'MG Road', 'Pune', 0, 1),"
                   "(101, 'Delta Stores', 27, 27, 29, 2, '29AAACD2222D1Z2', 0, '12 Brigade Rd', 'Bengaluru', 120, 1),"
                   "(102, 'Sez Works', 27, 27, 27, 3, '27AAACS3333S1Z3', 0, 'MIDC', 'Nashik', 0, 1),"
                   "(103, 'Walkin Outstation', 27, 27, 29, 1, '', 0, 'Market', 'Mysuru', 0, 1),"
                   "(104, 'Shopkart', 27, 27, 27, 2, ' 27AAACK4444K1Z4 ', -1, 'Andheri', 'Mumbai', 0, 1),"
                   "(110, 'Omega Supplies', 26, 26, 27, 2, '27AAACO5555O1Z5', 0, 'Bhosari', 'Pune', 0, 1),"
                   "(111, 'Far Mills', 26, 26, 24, 2, '24AAACF6666F1Z6', 0, 'Naroda', 'Ahmedabad', 0, 1),"
                   "(120, 'Swift Cargo', 29, 29, 27, 0, '', 0, '', '', 0, 1),"
                   "(130, 'Easy Finance', 32, 32, 27, 0, '', 0, '', '', 0, 1)"),
    QStringLiteral("Insert Into Products (ProductID, ProductCode, ProductName, Description, HSNCode, IsService, IsDisabled, GSTGroupID, "
                   "ProdUnitID, AltUnitID, UnitRelation, MRP, PurRate, CessRate, CreatedByID) Values "
                   "(10, 'BOLT', 'Steel Bolt', 'M8 zinc', '7318', 0, 0, 7, 2, 10, 12, 10, 8, 0, 1),"
                   "(11, 'PAINT', 'Paint Can', 'Enamel', '3208', 0, 0, 8, 5, 5, 1, 250, 200, 0, 1),"
                   "(12, 'CONS', 'Consulting', 'Advice', '998311', -1, 0, 1, 1, 1, 1, 0, 0, 0, 1),"
                   "(13, 'OLD', 'Old Service', '', '', -1, -1, 7, 1, 1, 1, 0, 0, 0, 1)"),
};

// The results the product-line pop-up gives for a quantity in a unit of a product.
inline Inv::GoodsLinePick pickFor(int prodID, const QString &qty, int unit, const QString &desc = QString())
{
    Inv::GoodsLinePick p;
    p.ProdID = prodID;
    p.Qty_SelectedUnit = C(qty);
    p.SelUnitID = unit;
    p.Description = desc;
    QeRecordsetPtr rs = cSQL->GetRecordset(QStringLiteral("Select ProdUnitID,AltUnitID,UnitRelation From Products Where ProductID=") + n(prodID));
    if (rs->IsOpen() && !rs->IsEOF()) {
        p.MasterUnitID = rs->Value(0).toInt();
        p.AltUnitID = rs->Value(1).toInt();
        p.Reln = Currency::fromVariant(rs->Value(2));
    }
    if (p.Reln.isZero()) { p.Reln = Currency(1); }
    // Left alone, the pop-up's description box holds the product's description.
    if (desc.isNull()) { p.Description = cSQL->GetText(QStringLiteral("Select Description From Products Where ProductId=") + n(prodID)); }
    frmPopup_SelProd::ConvertQty(p.Qty_SelectedUnit, unit, p.MasterUnitID, p.AltUnitID, p.Reln, p.Qty_MasterUnit, p.Qty_AltUnit);
    if (p.AltUnitID == 0) { p.AltUnitID = p.MasterUnitID; }
    return p;
}

// The date a new window of the type starts from.
inline void rememberDate(int vtype, const QDateTime &date)
{
    vb::SaveSetting(vb::AppName(), QStringLiteral("txtVDate"), QStringLiteral("frmAddEdit_Invoice") + n(vtype),
                    date.isValid() ? vb::ShortDateText(date) : QString());
}

inline std::unique_ptr<Inv> openInvoice(int vtype, int id, int mode, const QDateTime &date = QDateTime())
{
    if (date.isValid() && mode == 1) { rememberDate(vtype, date); }
    auto f = std::make_unique<Inv>();
    f->Connect_Invoice(vtype, id, mode);
    return f;
}

inline void addGoods(Inv *f, int prodID, const QString &qty, int unit, const QString &desc = QString())
{
    f->TakeGoodsLine(f->fp->Rows() - 1, pickFor(prodID, qty, unit, desc));
}

inline void addService(Inv *f, int prodID, const QString &taxable)
{
    const int row = f->fg->Rows() - 1;
    QVERIFY(f->fg->EditCellText(row, Inv::sServiceHead, n(prodID)));
    QVERIFY(f->fg->EditCellText(row, Inv::sTaxableService, taxable));
}

inline void chooseParty(Inv *f, int accountID)
{
    f->optPayMode[1]->setChecked(true);
    basQeGlobal::SelectComboByItemData(f->cboPartyName, accountID);
    f->UpdatePartyInfo();
}

inline void chooseCash(Inv *f, const QString &name, int ledger = 1)
{
    f->optPayMode[0]->setChecked(true);
    f->txtWCName->setText(name);
    basQeGlobal::SelectComboByItemData(f->cboCashLgr, ledger);
}

inline QString text(const QString &sql) { return cSQL->GetText(sql); }
inline int count(const QString &table, const QString &where = QString())
{
    return text(QStringLiteral("Select Count(*) From ") + table + (where.isEmpty() ? QString() : QStringLiteral(" Where ") + where)).toInt();
}
inline Currency money(const QString &sql) { return Currency::fromText(text(sql)); }

// One row as name -> text.
inline QHash<QString, QString> row(const QString &sql)
{
    QHash<QString, QString> out;
    QeRecordsetPtr rs = cSQL->GetRecordset(sql);
    if (!rs->IsOpen() || rs->IsEOF()) { return out; }
    for (int i = 0; i < rs->FieldCount(); ++i) {
        const QVariant v = rs->Value(i);
        QString t;
        if (v.metaType() == QMetaType::fromType<Currency>()) { t = v.value<Currency>().toPlainText(); }
        else if (v.metaType().id() == QMetaType::QDateTime) { t = vb::SqlDateText(v.toDateTime()); }
        else { t = rs->Text(i); }
        out.insert(rs->FieldName(i), t);
    }
    return out;
}

// Every books row has two lines that balance each other and its amount.
inline void checkBooksBalance()
{
    QeRecordsetPtr rs = cSQL->GetRecordset(QStringLiteral("Select TransID, Amount From Trans"));
    QVERIFY(rs->IsOpen());
    while (!rs->IsEOF()) {
        const QString id = rs->Text(0);
        const Currency amount = Currency::fromVariant(rs->Value(1));
        const QString w = QStringLiteral(" From TransDetails Where TransID=") + id;
        QCOMPARE(text(QStringLiteral("Select Count(*)") + w), QStringLiteral("2"));
        const Currency dr = money(QStringLiteral("Select Sum(DebitAmount)") + w);
        const Currency cr = money(QStringLiteral("Select Sum(CreditAmount)") + w);
        QCOMPARE(dr, cr);
        QCOMPARE(dr, amount);
        QCOMPARE(text(QStringLiteral("Select Count(*)") + w + QStringLiteral(" and DrCrID=1 and DebitAmount>0 and CreditAmount=0")), QStringLiteral("1"));
        QCOMPARE(text(QStringLiteral("Select Count(*)") + w + QStringLiteral(" and DrCrID=2 and CreditAmount>0 and DebitAmount=0")), QStringLiteral("1"));
        rs->MoveNext();
    }
}

// The window's test classes derive from this: its slots give each test a database of its own
// with the seed and no remembered dates, and check that no modal window a test meant to drive
// is left undriven.
// A test file that derives from it includes moc_InvoiceWindowFixture.cpp, which makes this
// class's meta-object in its own build.
class InvoiceWindowFixture : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

protected:
    void exec(const QStringList &sql) { QVERIFY2(cSQL->Execute_TransactionQueries(sql), qPrintable(cSQL->LastError())); }
    // Saves through the Save button; the print question is answered No.
    bool save(Inv *f, ScriptedBoxes &boxes);
    // A saved invoice of one goods and one service line; returns its VoucherID.
    int saveSimple(int vtype, bool cash, const QDateTime &date);

private:
    std::unique_ptr<TestDatabase> m_db;
};

inline void InvoiceWindowFixture::init()
{
    IsDevMode = false;
    ThisApp::ClearModalDrivers();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    exec(kSeed);
    cCompany->GetRec(QStringLiteral("CompanyID=1"));
    QCOMPARE(cCompany->StateID(), 27);
    // Each test starts without remembered dates.
    for (int t : {6, 7, 8, 9}) { rememberDate(t, QDateTime()); }
}

inline void InvoiceWindowFixture::cleanup()
{
    IsDevMode = false;
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    m_db.reset();
}

inline bool InvoiceWindowFixture::save(Inv *f, ScriptedBoxes &boxes)
{
    const int before = count(QStringLiteral("Vouchers"));
    const int modified = text(QStringLiteral("Select Count(*) From Vouchers Where LastAlteredByID <> -1")).toInt();
    boxes.queueButton(vb::vbNo);   // "Would you like to Print this Voucher ?"
    f->cmdSave->click();
    return count(QStringLiteral("Vouchers")) > before
        || text(QStringLiteral("Select Count(*) From Vouchers Where LastAlteredByID <> -1")).toInt() > modified
        || boxes.prompts().contains(QStringLiteral("Would you like to Print this Voucher ?"));
}

inline int InvoiceWindowFixture::saveSimple(int vtype, bool cash, const QDateTime &date)
{
    ScriptedBoxes boxes;
    auto f = openInvoice(vtype, -1, 1, date);
    if (cash) { chooseCash(f.get(), QStringLiteral("Ravi Kumar")); }
    else { chooseParty(f.get(), (vtype == 7 || vtype == 9) ? 100 : 110); }
    addGoods(f.get(), 10, QStringLiteral("10"), 2);
    addService(f.get(), 1, QStringLiteral("100"));
    if (!save(f.get(), boxes)) { return -1; }
    return text(QStringLiteral("Select Max(VoucherID) From Vouchers")).toInt();
}

} // namespace invoicetest
