// Times the login window's refusals, offscreen: a known name with a wrong password, a name
// that is not there and a disabled user, each typed and sent with OK several times against a
// freshly built database. Beside each median it prints the floor of the same answer: the bare
// user look-up and one check of the password against a stored hash. The three medians should
// be alike: how long a refusal takes must not tell which names exist.
//
//   ornivex-loginbench [tries]        (default: 9)

#include "BenchData.h"
#include "BenchRun.h"

#include "core/QeGlobals.h"
#include "core/QePassword.h"
#include "core/clsQeSQLServer.h"
#include "platform/MsgBox.h"
#include "platform/QeHeap.h"
#include "platform/VB.h"
#include "shell/frmLogin.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

const char *const kLookUp = "Select Password From Users Where IsDisabled = 0 and UserName='%1'";

double refusalMs(frmLogin &login, const QString &name)
{
    login.txtUserName->setText(name);
    login.txtPassword->setText(QStringLiteral("wrong1"));
    BenchRun::Stopwatch t;
    login.cmdOK->click();
    return t.ms();
}

// The bare look-up of the name and one check against its hash (a name that is not there is
// checked against a stored hash all the same: a refusal that tells nothing costs one check).
double floorMs(const QString &name, const QString &anyHash)
{
    BenchRun::Stopwatch t;
    const QString hash = cSQL->GetText(QString::fromLatin1(kLookUp).arg(name));
    (void)QePassword::VerifyPassword(QStringLiteral("wrong1"), hash.isEmpty() ? anyHash : hash);
    return t.ms();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) { qputenv("QT_QPA_PLATFORM", "offscreen"); }
    QTemporaryDir work;
    qputenv("XDG_CONFIG_HOME", work.path().toLocal8Bit());
    QeHeap::Install();   // the heap as the program sets it
    QApplication app(argc, argv);
    IsDevMode = false;
    int tries = 9;
    if (argc > 1 && QByteArray(argv[1]).toInt() > 0) { tries = QByteArray(argv[1]).toInt(); }
    vb::SetBoxAnswerer([](const vb::BoxCall &) { return vb::BoxAnswer{}; });

    // The login connects afresh to the program folder's database, as at start-up.
    AppFolder = work.path() + QLatin1Char('/');
    const QString path = AppFolder + QStringLiteral("qedb.db");
    if (!BenchData::OpenFreshDatabase(path)) { return 1; }
    if (!cSQL->Execute_TransactionQueries(
            {QStringLiteral("Insert Into Users (UserID, UserName, Password, IsAdmin, IsDisabled) Values (2, 'Clerk', '%1', 0, 0)")
                 .arg(QePassword::HashPassword(QStringLiteral("clerk1"))),
             QStringLiteral("Insert Into Users (UserID, UserName, Password, IsAdmin, IsDisabled) Values (3, 'Gone', '%1', 0, -1)")
                 .arg(QePassword::HashPassword(QStringLiteral("gone1")))})) {
        std::fprintf(stderr, "cannot add the users to %s\n", qPrintable(path));
        return 1;
    }

    if (BenchRun::Stopwatch::CpuTime())
        std::printf("times are the CPU time of the program's thread (ORNIVEX_BENCH_CPU)\n");
    std::printf("refusal by the login window, median of %d tries; floor: the bare SQL below and one password check\n", tries);
    std::printf("%-28s %12s %s\n", "name", "refusal ms", qPrintable(BenchRun::BareHeadings()));
    frmLogin login;
    // A refusal answers with this status; anything else means the figures time something else.
    if (refusalMs(login, QStringLiteral("Clerk")) < 0 || login.lbStatus->text() != QLatin1String("Invalid UserID/Password")) {
        std::fprintf(stderr, "the login did not refuse: %s\n", qPrintable(login.lbStatus->text()));
        return 1;
    }
    const QString anyHash = cSQL->GetText(QString::fromLatin1(kLookUp).arg(QStringLiteral("Clerk")));
    const struct { const char *label, *name; } cases[] = {
        {"known, wrong password", "Clerk"}, {"unknown", "Nobody"}, {"disabled", "Gone"}};
    for (const auto &c : cases) {
        std::vector<double> window, bare;
        for (int i = 0; i < tries; ++i) {
            window.push_back(refusalMs(login, QString::fromLatin1(c.name)));
            bare.push_back(floorMs(QString::fromLatin1(c.name), anyHash));
        }
        const double w = BenchRun::Median(window);
        std::printf("%-28s %12.2f %s\n", c.label, w, qPrintable(BenchRun::BareColumns(w, BenchRun::Median(bare))));
    }
    std::printf("bare SQL: %s\n", kLookUp);
    return 0;
}
