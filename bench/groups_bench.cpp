// Times what the account books cost start-up on a system with many accounts and groups: the
// judgement of whether the settings folder's group (the user's private group, which may write in
// the folder) is the user's alone, and start-up's reads around it, each beside its floor, one bare
// walk of every group and every account through the name service. The books are a private copy
// of the system's with generated accounts added, bound over /etc/passwd and /etc/group in a view
// of the mounts of the benchmark's own (a user namespace where it does not run as root); the
// name service's configuration stays the system's.
//
//   ornivex-groupsbench [accounts] [--grouplist] [--members N]
//       (default: 10000 accounts, each with a group of its own, every tenth group with five
//        members; then, in books with one more group of N members (default 100000), what the
//        books say of that group)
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
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The id of the group of many members makeBooks adds to the second copy of the group book.
constexpr gid_t manyGroup = 19999;

// Copies of the system's books with `accounts` generated accounts and their groups added, and a
// second copy of the group book ("group-many") with one more group of `members` members.
bool makeBooks(const QString &folder, int accounts, int members)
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
    QByteArrayList many;
    many.reserve(members);
    for (int i = 0; i < members; ++i)
        many << "member" + QByteArray::number(i).rightJustified(6, '0');
    const QByteArray manyLine = "gmany:x:" + QByteArray::number(manyGroup) + ':' + many.join(',') + '\n';
    return writeAll(folder + QStringLiteral("/passwd"), users) && writeAll(folder + QStringLiteral("/group"), groups)
        && writeAll(folder + QStringLiteral("/group-many"), groups + manyLine);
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

// One bare walk of every group and every account; gives how many of each. An entry that does
// not fit is asked for again with a buffer twice as large (the files give it again).
std::pair<int, int> walkBare()
{
    std::vector<char> buffer(1 << 16);
    int groups = 0, accounts = 0;
    ::setgrent();
    struct group g {};
    struct group *gFound = nullptr;
    for (;;) {
        const int error = ::getgrent_r(&g, buffer.data(), buffer.size(), &gFound);
        if (error == ERANGE && buffer.size() < (std::size_t(1) << 24)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || !gFound)
            break;
        ++groups;
    }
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
    int manyMembers = 100000;
    bool grouplist = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--grouplist")
            grouplist = true;
        else if (QByteArray(argv[i]) == "--members" && i + 1 < argc)
            manyMembers = std::max(0, std::atoi(argv[++i]));
        else
            accounts = std::max(0, std::atoi(argv[i]));
    }
    char books[] = "/tmp/ornivex-books-XXXXXX";
    if (!::mkdtemp(books) || !makeBooks(QFile::decodeName(books), accounts, manyMembers)) {
        std::fprintf(stderr, "the books could not be made in %s\n", books);
        return 2;
    }
    const bool bound = bindBooks(QFile::decodeName(books));
    QFile::remove(QFile::decodeName(books) + QStringLiteral("/passwd"));
    QFile::remove(QFile::decodeName(books) + QStringLiteral("/group"));
    const QByteArray manyBook = QByteArray(books) + "/group-many";
    const auto removeManyBook = [&] {
        QFile::remove(QFile::decodeName(manyBook));
        ::rmdir(books);
    };
    if (!bound) {
        removeManyBook();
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
    // The same books with one more group, of many members: what the books say of it.
    if (::umount2("/etc/group", MNT_DETACH) != 0 || ::mount(manyBook.constData(), "/etc/group", nullptr, MS_BIND, nullptr) != 0) {
        std::fprintf(stderr, "the group book with a group of many members could not be bound (%s)\n", std::strerror(errno));
        removeManyBook();
        return 2;
    }
    removeManyBook();
    std::pair<int, int> countedMany;
    const double floorMany = medianMs(3, [&] { countedMany = walkBare(); });
    QeSafeWay::GroupMembers many;
    const double manyMs = medianMs(3, [&] { many = QeSafeWay::MembersOf(manyGroup); });
    std::printf("a group of %d members among %d groups (MembersOf): %.1f ms, %lld names, %s   [floor %.1f ms]\n",
                manyMembers, countedMany.first, manyMs, static_cast<long long>(many.listed.size()),
                many.complete ? "read whole" : "not read whole", floorMany);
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
