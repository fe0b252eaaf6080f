#pragma once
// What the tests of the master entry windows share: a test database reset for each test with
// the company in Maharashtra, the admin logged in, and small readers of the database, the
// lists, files and the loaded windows.

#include "core/QeCDlg.h"
#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "records/masters/Companies_class.h"

#include "TestSupport.h"

#include <QComboBox>
#include <QFile>
#include <QtTest>

#include <memory>

namespace masterstest {

inline QString text(const QString &sql) { return cSQL->GetText(sql); }

inline bool run(const QStringList &sql) { return cSQL->Execute_TransactionQueries(sql); }

inline void select(QComboBox *c, int id) { basQeGlobal::SelectComboByItemData(c, id); }

inline int selected(QComboBox *c) { return basQeGlobal::GetComboItemData(c); }

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

template <class T> bool formStillLoaded()
{
    for (QWidget *w : basQeGlobal::LoadedForms())
        if (qobject_cast<T *>(w)) return true;
    return false;
}

// The windows' test classes derive from this: its slots give each test a fresh copy of one test
// database, as the admin, with no dialog answerer, and check that none is left after it.
// A test file that derives from it includes moc_MasterFormsFixture.cpp, which makes this
// class's meta-object in its own build.
class MasterFormsFixture : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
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
        QeCDlg::SetFileDialogDriver({});
        // The company's state, which new ledgers take.
        QVERIFY(run({QStringLiteral("Update Companies Set StateID=27 Where CompanyID=1")}));
        cCompany->GetRec(QStringLiteral("CompanyID=1"));
    }

    void cleanup()
    {
        QCOMPARE(ThisApp::PendingModalDrivers(), 0);
        ThisApp::ClearModalDrivers();
        QeCDlg::SetFileDialogDriver({});
        IsDevMode = false;
    }

    void cleanupTestCase() { m_db.reset(); }

private:
    std::unique_ptr<TestDatabase> m_db;
};

} // namespace masterstest
