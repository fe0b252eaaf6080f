// Times what the account books cost start-up on a system with many accounts and groups: the
// judgement of whether the settings folder's group (the user's private group, which may write in
// the folder) is the user's alone, and start-up's reads around it, each beside its floor, one bare
// walk of every group and every account through the name service. The books are a private copy
// of the system's with generated accounts added, bound over /etc/passwd and /etc/group in a view
// of the mounts of the benchmark's own (a user namespace where it does not run as root); the
// name service's configuration stays the system's.
//
//   ornivex-groupsbench [accounts] [--grouplist]   (default: 10000 accounts, each with a group of
//                                                    its own, every tenth group with five members)
//
// --grouplist also times asking the name service for the groups it grants each account at login
// (getgrouplist), for every account: the road not taken.

#include "platform/QeSafeWay.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

double msOf(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i)
        ms.push_back(msOf(work));
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

bool writeProc(const char *path, const QByteArray &text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return ok;
}

// Copies of the system's books with `accounts` generated accounts and their groups added.
bool makeBooks(const QString &folder, int accounts)
{
    QFile passwd(QStringLiteral("/etc/passwd")), group(QStringLiteral("/etc/group"));
    if (!passwd.open(QIODevice::ReadOnly) || !group.open(QIODevice::ReadOnly))
        return false;
    QByteArray users = passwd.readAll(), groups = group.readAll();
    QRandomGenerator random(70);
    for (int i = 0; i < accounts; ++i) {
        const QByteArray name = "bulk" + QByteArray::number(i).rightJustified(5, '0');
        const QByteArray id = QByteArray::number(20000 + i);
        users += name + ":x:" + id + ':' + id + "::/home/" + name + ":/bin/sh\n";
        QByteArrayList members;
        if (i % 10 == 0) {
            for (int m = 0; m < 5; ++m)
                members << "bulk" + QByteArray::number(random.bounded(accounts)).rightJustified(5, '0');
        }
        groups += 'g' + name + ":x:" + id + ':' + members.join(',') + '\n';
    }
    return writeAll(folder + QStringLiteral("/passwd"), users) && writeAll(folder + QStringLiteral("/group"), groups);
}

// Binds the books over the system's in a view of the mounts of this process's own; before any
// thread starts. A user that is not root takes a user namespace of its own first, as itself.
bool bindBooks(const QString &folder)
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeProc("/proc/self/setgroups", "deny")
            || !writeProc("/proc/self/uid_map", QByteArray::number(uid) + ' ' + QByteArray::number(uid) + " 1")
            || !writeProc("/proc/self/gid_map", QByteArray::number(gid) + ' ' + QByteArray::number(gid) + " 1"))
            return false;
    } else if (::unshare(CLONE_NEWNS) != 0) {
        return false;
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
        && ::mount(QFile::encodeName(folder + QStringLiteral("/passwd")).constData(), "/etc/passwd", nullptr, MS_BIND,
                   nullptr) == 0
        && ::mount(QFile::encodeName(folder + QStringLiteral("/group")).constData(), "/etc/group", nullptr, MS_BIND,
                   nullptr) == 0;
}

// One bare walk of every group and every account; gives how many of each.
std::pair<int, int> walkBare()
{
    std::vector<char> buffer(1 << 16);
    int groups = 0, accounts = 0;
    ::setgrent();
    struct group g {};
    struct group *gFound = nullptr;
    while (::getgrent_r(&g, buffer.data(), buffer.size(), &gFound) == 0 && gFound)
        ++groups;
    ::endgrent();
    ::setpwent();
    struct passwd p {};
    struct passwd *pFound = nullptr;
    while (::getpwent_r(&p, buffer.data(), buffer.size(), &pFound) == 0 && pFound)
        ++accounts;
    ::endpwent();
    return {groups, accounts};
}

} // namespace

int main(int argc, char **argv)
{
    int accounts = 10000;
    bool grouplist = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--grouplist")
            grouplist = true;
        else
            accounts = std::max(0, std::atoi(argv[i]));
    }
    char books[] = "/tmp/ornivex-books-XXXXXX";
    if (!::mkdtemp(books) || !makeBooks(QFile::decodeName(books), accounts)) {
        std::fprintf(stderr, "the books could not be made in %s\n", books);
        return 2;
    }
    const bool bound = bindBooks(QFile::decodeName(books));
    QFile::remove(QFile::decodeName(books) + QStringLiteral("/passwd"));
    QFile::remove(QFile::decodeName(books) + QStringLiteral("/group"));
    ::rmdir(books);
    if (!bound) {
        std::fprintf(stderr, "the books could not be bound over the system's (no namespace of its own here)\n");
        return 2;
    }

    QTemporaryDir work;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(work.path() + QStringLiteral("/config")));
    qputenv("TMPDIR", "/tmp");
    qunsetenv("XDG_RUNTIME_DIR");
    QCoreApplication app(argc, argv);
    // The settings folder its group may write in, the group the user's own.
    const QString folder = work.path() + QStringLiteral("/config/Ornivex");
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(work.path() + QStringLiteral("/config")).constData(), 0700);
    ::chmod(QFile::encodeName(folder).constData(), 02775);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, work.path() + QStringLiteral("/config"));
    writeAll(folder + QStringLiteral("/Ornivex.ini"), "[Database]\nKey=kept\n");
    ::chmod(QFile::encodeName(folder + QStringLiteral("/Ornivex.ini")).constData(), 0600);
    const gid_t group = ::getegid();

    std::pair<int, int> counted;
    const double floor = medianMs(5, [&] { counted = walkBare(); });
    std::printf("books: %d groups, %d accounts\n", counted.first, counted.second);
    std::printf("floor: one bare walk of every group and every account: %.1f ms\n", floor);
    const double members = medianMs(5, [&] { (void)QeSafeWay::MembersOf(group); });
    std::printf("what the books say of the user's group (MembersOf): %.1f ms   [floor %.1f ms]\n", members, floor);
    bool alone = false;
    const double judged = medianMs(5, [&] {
        QeSafeWay::SetKeepingForTest({});
        alone = QeSafeWay::UsersOwnGroup(group);
    });
    std::printf("whether it is the user's alone, nothing kept: %.1f ms (%s)   [floor %.1f ms]\n", judged,
                alone ? "the user's alone" : "not the user's alone", floor);
    QString key;
    const double startUp = medianMs(5, [&] {
        QeSafeWay::SetKeepingForTest({});
        qputenv("TMPDIR", "/tmp");
        vb::GuardTempFolder();
        vb::GuardDialogSettings();
        for (const char *name : {"Key", "WebAPIBase", "AdminPassword"})
            key = vb::GetSetting(QStringLiteral("Ornivex"), QStringLiteral("Database"), QString::fromLatin1(name));
    });
    std::printf("start-up's judgements (temporary folder, dialogs' settings, three settings read), nothing kept: "
                "%.1f ms   [floor %.1f ms]\n",
                startUp, floor);
    if (grouplist) {
        std::vector<std::pair<QByteArray, gid_t>> names;
        ::setpwent();
        while (const struct passwd *p = ::getpwent())
            names.emplace_back(p->pw_name, p->pw_gid);
        ::endpwent();
        const double asked = msOf([&] {
            std::vector<gid_t> groups(1024);
            for (const auto &[name, primary] : names) {
                int count = int(groups.size());
                (void)::getgrouplist(name.constData(), primary, groups.data(), &count);
            }
        });
        std::printf("the groups granted at login of every account (getgrouplist, %zu accounts): %.1f ms   [floor %.1f "
                    "ms]\n",
                    names.size(), asked, floor);
    }
    return 0;
}
