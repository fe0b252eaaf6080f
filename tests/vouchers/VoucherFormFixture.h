#pragma once
// What the single-voucher window's tests share: a test database with the tests' accounts and a
// clerk, the posted lines as the tests compare them, and opening, filling, saving and posting
// vouchers through the window.

#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "platform/MsgBox.h"
#include "platform/VB.h"
#include "vouchers/frmAddEdit_Voucher.h"

#include "TestSupport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace vouchertest {

// Accounts of the tests, by base group.
constexpr int Cash = 1;         // shipped, 18
constexpr int Party = 10;       // 27 customer
constexpr int Supplier = 11;    // 26
constexpr int Bank = 12;        // 16
constexpr int Discount = 13;    // 5 indirect expense
constexpr int Interest = 14;    // 8 indirect income
constexpr int Duties = 15;      // 9
constexpr int BankOD = 16;      // 17
constexpr int OldParty = 17;    // 27, disabled

inline QString text(const QString &sql) { return cSQL->GetText(sql); }
inline int number(const QString &sql) { return cSQL->GetValue_Long(sql); }
inline Currency money(const QString &sql) { return cSQL->GetValue_Currency(sql); }

inline QDateTime day(int y, int m, int d) { return vb::MakeDate(y, m, d); }


// One posted line as the tests compare it: account, side, debit, credit, account on the
// other side.
struct Line {
    int account;
    int drCr;
    QString debit;
    QString credit;
    int rev;
    bool operator==(const Line &o) const
    {
        return account == o.account && drCr == o.drCr && debit == o.debit && credit == o.credit && rev == o.rev;
    }
};

inline QList<Line> linesOf(int transID)
{
    QList<Line> out;
    QeRecordsetPtr rs = cSQL->GetRecordset(QStringLiteral("Select AccountID, DrCrID, DebitAmount, CreditAmount, RevAccID "
                                                          "From TransDetails Where TransID=%1 Order By TransDetailID").arg(transID));
    while (rs->IsOpen() && !rs->IsEOF()) {
        out << Line{rs->Value(0).toInt(), rs->Value(1).toInt(), Currency::fromVariant(rs->Value(2)).toPlainText(),
                    Currency::fromVariant(rs->Value(3)).toPlainText(), rs->Value(4).toInt()};
        rs->MoveNext();
    }
    return out;
}

inline QString linesText(const QList<Line> &lines)
{
    QStringList s;
    for (const Line &l : lines) {
        s << QStringLiteral("%1 %2 %3/%4 rev %5").arg(l.account).arg(l.drCr).arg(l.debit, l.credit).arg(l.rev);
    }
    return s.join(QStringLiteral("; "));
}

} // namespace vouchertest

Q_DECLARE_METATYPE(QList<vouchertest::Line>)

namespace vouchertest {

// The window's test classes derive from this: its slots give each test a fresh copy of one
// test database, with the tests' accounts and a clerk, and put the admin back after it.
// A test file that derives from it includes moc_VoucherFormFixture.cpp, which makes this
// class's meta-object in its own build.
class VoucherFormFixture : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qRegisterMetaType<QList<Line>>();
        m_db = std::make_unique<TestDatabase>();
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    }

    void init()
    {
        m_db->reset();
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        IsDevMode = false;
        CurUserIsAdmin = true;
        CurUserID = 1;
        ThisApp::ClearModalDrivers();
        const QString acc = QStringLiteral("INSERT INTO Accounts (AccountID, AccountGroupID, AccountName, BaseGroupID, "
                                           "CreatedByID, OpeningBalance, AccountStatusID, IsDisabled) VALUES (%1, %2, '%3', %2, 1, %4, %5, %6)");
        exec({acc.arg(Party).arg(27).arg(QStringLiteral("Ramesh Traders")).arg(250).arg(1).arg(0),
              acc.arg(Supplier).arg(26).arg(QStringLiteral("Sita Suppliers")).arg(0).arg(2).arg(0),
              acc.arg(Bank).arg(16).arg(QStringLiteral("State Bank")).arg(0).arg(1).arg(0),
              acc.arg(Discount).arg(5).arg(QStringLiteral("Discount Allowed")).arg(0).arg(1).arg(0),
              acc.arg(Interest).arg(8).arg(QStringLiteral("Interest Received")).arg(0).arg(2).arg(0),
              acc.arg(Duties).arg(9).arg(QStringLiteral("GST Payable")).arg(0).arg(2).arg(0),
              acc.arg(BankOD).arg(17).arg(QStringLiteral("Bank OD")).arg(0).arg(2).arg(0),
              acc.arg(OldParty).arg(27).arg(QStringLiteral("Old Party")).arg(0).arg(1).arg(-1),
              QStringLiteral("INSERT INTO Users (UserID, UserName, IsAdmin) VALUES (2, 'Clerk', 0)")});
    }

    void cleanup()
    {
        QCOMPARE(ThisApp::PendingModalDrivers(), 0);
        ThisApp::ClearModalDrivers();
        IsDevMode = false;
        CurUserIsAdmin = true;
        CurUserID = 1;
    }

    void cleanupTestCase() { m_db.reset(); }

protected:
    void exec(const QStringList &sql) { QVERIFY2(cSQL->Execute_TransactionQueries(sql), qPrintable(cSQL->LastError())); }

    std::unique_ptr<frmAddEdit_Voucher> open(int type, int id = -1, int mode = 1)
    {
        auto f = std::make_unique<frmAddEdit_Voucher>();
        f->Connect_AddEditAdvVoucher(type, id, mode, -1, -1);
        return f;
    }

    // Fills a new voucher: row accounts (-1 for none) and the typed first and third amounts.
    void fill(frmAddEdit_Voucher &f, int acc1, int acc2, const QString &amt1, int acc3 = -1, const QString &amt3 = QString())
    {
        basDBCombo::SelectBoundItem(f.cbo1, acc1);
        basDBCombo::SelectBoundItem(f.cbo2, acc2);
        if (acc3 > 0) { basDBCombo::SelectBoundItem(f.cbo3, acc3); }
        f.txtAmt1->setText(amt1);
        f.txtAmt1_LostFocus();
        if (!amt3.isNull()) {
            f.txtAmt3->setText(amt3);
            f.txtAmt3_LostFocus();
        }
    }

    // Saves with the print question answered No; returns the new TransID (0 when none).
    int saveNew(frmAddEdit_Voucher &f, ScriptedBoxes &boxes)
    {
        const int before = number(QStringLiteral("Select ifnull(Max(TransID), 0) From Trans"));
        boxes.queueButton(vb::vbNo);
        f.cmdSave_Click();
        const int after = number(QStringLiteral("Select ifnull(Max(TransID), 0) From Trans"));
        return after > before ? after : 0;
    }

    // Posts a payment through the window; answers its boxes with `boxes` when given (only one
    // answerer can be installed at a time), else with its own.
    int postPayment(const QDateTime &date, int party, int from, const QString &amount, int acc3 = -1,
                    const QString &amt3 = QString(), ScriptedBoxes *boxes = nullptr)
    {
        std::unique_ptr<ScriptedBoxes> own;
        if (!boxes) {
            own = std::make_unique<ScriptedBoxes>();
            boxes = own.get();
        }
        auto f = open(2);
        QDateEdit *picker = f->txtVDate;
        picker->setDate(date.date());
        f->txtVDate_LostFocus();
        fill(*f, party, from, amount, acc3, amt3);
        return saveNew(*f, *boxes);
    }

    int countOf(const QString &table) { return number(QStringLiteral("Select Count(*) From ") + table); }

private:
    std::unique_ptr<TestDatabase> m_db;
};

} // namespace vouchertest
