#pragma once
// Shared test helpers: a scripted answerer for message and input boxes, an isolated settings
// store, a fresh test database, and small helpers that drive windows and read their grids.

#include "core/QeApplication.h"
#include "platform/MsgBox.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <Qt>

#include <functional>
#include <utility>

class QAbstractButton;
class QFont;
class QWidget;
class QeFlexGrid;
struct sqlite3_stmt;

// QTEST_MAIN with the program's own application object, so that an error no window traps meets
// the safety net the program has around its event loop (the test file includes QtTest).
// An error that crosses the toolkit's own frames, built without exception support, skips their
// destructors: the buffers of their texts and point lists, and the reference blocks of their
// object guards, stay behind (a few bytes each time). With the fast stacks the tests take, the
// leak checker sees only those allocators, so these tests let such blocks go; whatever held
// them in the program's own code is still reported.
#if defined(__SANITIZE_ADDRESS__)
#define ORNIVEX_NET_LEAKS_ALLOWED \
    extern "C" const char *__lsan_default_suppressions() \
    { \
        return "leak:QArrayData::allocate\nleak:QtSharedPointer::ExternalRefCountData::getAndRef\n"; \
    }
#else
#define ORNIVEX_NET_LEAKS_ALLOWED
#endif
#define ORNIVEX_TEST_MAIN(TestObject) \
    ORNIVEX_NET_LEAKS_ALLOWED \
    QTEST_MAIN_WRAPPER(TestObject, QTEST_QAPP_SETUP(QeApplication) QTEST_DISABLE_KEYPAD_NAVIGATION)

// Lets the program's modal-window support ask whether the running test has failed, so that a
// check failing inside a modal driver closes the driver's window and the test ends at once
// (ThisApp::SetFailedCheck). Set in every test that includes this header, before it runs.
bool installFailedCheck();
[[maybe_unused]] inline const bool g_failedCheckInstalled = installFailedCheck();

// Installs itself as the box answerer for its lifetime and records every box.
class ScriptedBoxes {
public:
    ScriptedBoxes();
    ~ScriptedBoxes();
    // Answers given in order; when they run out, message boxes get their default button and
    // input boxes are cancelled.
    void queueButton(int button);
    void queueText(const QString &text);
    void queueCancel();

    QList<vb::BoxCall> calls;
    QStringList prompts() const;
    void clear() { calls.clear(); m_answers.clear(); }

private:
    QList<vb::BoxAnswer> m_answers;
};

// Points the settings store at a private folder (call before any setting is read).
void isolateSettings();

// The source tree, for db/ scripts and fixtures.
QString sourceDir();

// Creates an encrypted database file keyed with key and runs the statements in it.
// Returns an empty text on success, else the error.
QString createTestDatabase(const QString &path, const QString &key, const QStringList &statements);

// A column of the current row of a statement stepped directly through SQLite, as SQLite holds
// it: a whole number, a double, a text, or null.
QVariant sqliteColumnValue(sqlite3_stmt *st, int col);

// A fresh copy of the shipped database, built from db/ (once per test run, then copied),
// connected as the shared cSQL, with AppFolder and PicsFolder in a private folder and the
// shipped administrator (user 1) logged in. The company record is loaded into cCompany.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }
    // Reconnects cSQL to a fresh copy (for tests that want a clean database).
    void reset();

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_error;
};

// ---- fonts ----

// How a text is drawn in a font as Qt lays it out: the families its glyphs come from, in the
// order they first come (another family where the font lacks a letter and Qt falls back), and
// how many glyphs are missing, drawn as boxes because no installed font has the letter.
struct DrawnFaces {
    QStringList families;
    int missing = 0;
};
DrawnFaces drawnFaces(const QFont &font, const QString &text);

// A trader's name in each Indian script the install step brings a font for, by script:
// Devanagari, Gujarati, Gurmukhi, Bengali, Odia, Tamil, Telugu, Kannada, Malayalam.
QList<std::pair<QString, QString>> indianScriptNames();

// ---- windows and grids ----

// Sends the widget a focus-out event with the given reason, as leaving it does.
void sendFocusOut(QWidget *w, Qt::FocusReason reason = Qt::TabFocusReason);

// Types the text key by key, each key to whatever has the focus then (a grid hands its editor
// the focus on the first key).
void typeText(const QString &text);
// Clicks the middle of a widget the way the desktop delivers a click: to its window, which
// passes it on to the widget under the pointer (the focus moves only then). The window is shown.
void clickThroughWindow(QWidget *w);
// Presses the Alt+ key of the button's caption ("&Save": Alt+S) where the focus is, and waits
// until the button, shown pressed by the key, has come up and clicked (or has gone).
void pressMnemonic(const QAbstractButton *button);
// Turns the mouse wheel over the widget, at its centre unless told, by notches (positive away
// from the user), as the desktop sends it: to the window under the mouse, which hands it to the
// widget there and on to its parents while none takes it (the toolkit's wheel focus included);
// then runs all the turn left to run. A wheel turned sideways (a tilt wheel, a touchpad's
// sideways stroke) turns positive to the right.
void turnWheel(QWidget *over, int notches, QPoint at = QPoint(-1, -1), Qt::Orientation way = Qt::Vertical);

// Runs the action with a modal driver queued that notes the object name of the modal window
// it meets and rejects that window; afterwards no driver is left queued. Returns the name
// (empty when no modal window opened).
QString modalOpenedBy(const std::function<void()> &action);

// For its lifetime the openers' table answers the grid print window's opener with `opener` in
// place of the window, every other opener as it was; the table as it was comes back after.
class GridPrintOpener {
public:
    using Opener = std::function<void(QeFlexGrid *grid, const QString &heading, int orientation, int mailAccountId,
                                      int companyId)>;
    explicit GridPrintOpener(Opener opener);
    ~GridPrintOpener();
    GridPrintOpener(const GridPrintOpener &) = delete;
    GridPrintOpener &operator=(const GridPrintOpener &) = delete;

private:
    Opener m_previous;
    void (*m_kept)(QeFlexGrid *, const QString &, int, int, int) = nullptr;
};

// What the grid print window was asked to show: the heading, the orientation and the grid's
// back colour at that moment.
struct PrintRequest {
    QString heading;
    int orientation = -1;
    quint32 back = 0;
};
// Runs the action with grid print requests recorded instead of opening the print window, and
// returns the last one; afterwards the window opens as usual again.
PrintRequest printRequestOf(const std::function<void()> &action);

// The texts of one row of a grid, every column.
QStringList gridRow(const QeFlexGrid *g, int row);
// The texts of one column from row 1 down.
QStringList gridColumn(const QeFlexGrid *g, int col);
// The rows from row 1 down, each its first cols cells joined by "|".
QStringList gridRows(const QeFlexGrid *g, int cols);

// Every stored figure and text of an invoice: its header, lines, books row and books lines,
// one text per row ("Column=text|..."), leaving out the keys an edit renews and the alteration
// stamp it sets. A query that cannot be read gives one line saying so.
QStringList storedInvoice(int voucherID);

// The whole of a file, or "<none>" when it cannot be read.
QByteArray fileBytes(const QString &path);
// Writes bytes as the whole of a file; false when they could not all be written.
bool putBytes(const QString &path, const QByteArray &bytes);
// One entry of a POSIX access list: its tag, permissions (rwx as 4, 2, 1) and the user or group
// it names (AccessEntry::NoId for the owner, owning group, mask and others).
struct AccessEntry {
    static constexpr quint16 UserObj = 0x01, User = 0x02, GroupObj = 0x04, Group = 0x08, Mask = 0x10, Other = 0x20;
    static constexpr quint32 NoId = 0xffffffff;
    quint16 tag, perm;
    quint32 id;
};
// Gives the file or folder at path the access list `entries` (in the order of their tags),
// written as the system keeps it, so no tool is needed; gives 0 or errno. `asDefault`: the
// folder's default list, the one what is made in it starts from.
int setAccessList(const QString &path, const QList<AccessEntry> &entries, bool asDefault = false);
// The entries of an access list written as getfacl writes them, joined by ","
// ("u::rw,u:65534:rw,g::r,m::r,o::"): its tag (u, g, m, o), the user or group id (empty for the
// owner, owning group, mask and others) and the permissions; the entries come out in the order
// of their tags, as the system keeps them.
QList<AccessEntry> accessEntries(const QString &list);
// A group the user shares with another account (the primary group of "nobody"): what its group
// may write, others may write. Giving a file to it needs root.
inline constexpr unsigned SharedGroup = 65534;
// Makes what the group of the file or folder at `path` may do what others may do: gives it
// SharedGroup where the test runs as root, and elsewhere (the user's own group may have no other
// member) gives every user what its group has. False where that could not be done.
bool shareByGroup(const QString &path);
// The permission bits of a file (st_mode & 07777), or -1 when it cannot be read.
int fileMode(const QString &path);
// Runs the action with the process's umask set to mask, then puts the old mask back.
void withUmask(int mask, const std::function<void()> &action);
// Every name in a folder, hidden ones and folders too, sorted.
QStringList entriesIn(const QString &folder);
// Runs the action in a child process, which ends itself there (with 0, as a kill would end it
// with nothing more done), and gives the name the child left in the folder: empty where it
// left none or ended otherwise.
QString leftByChild(const QString &folder, const std::function<void()> &action);

// For its lifetime the system's temporary folder (QDir::tempPath(), TMPDIR) is `folder`.
class TempPathAt {
public:
    explicit TempPathAt(const QString &folder);
    ~TempPathAt();
    TempPathAt(const TempPathAt &) = delete;
    TempPathAt &operator=(const TempPathAt &) = delete;

private:
    QByteArray m_old;
    bool m_had = false;
};

// A small file system of its own in memory (tmpfs of `size`, "1m"), mounted in a temporary
// folder for its lifetime; mounting needs root, and mounted() is false where it failed.
class SmallDisk {
public:
    explicit SmallDisk(const char *size);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    // Fills the disk with a file of that name until `room` bytes are left free.
    bool fillUpTo(const QString &name, qint64 room) const;

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// For its lifetime the process is bound by files' permission bits as an ordinary user is: a
// test run as root (whose checks pass every file) takes the effective user and group "nobody",
// so a file or folder the test makes without a permission is refused as it would be to a
// user; any other user is bound already. ok() is false when root could not change its user.
// The files' modes are best set for everyone (0444, 0555): the owner changes with the user.
class BoundByPermissions {
public:
    BoundByPermissions();
    ~BoundByPermissions();
    BoundByPermissions(const BoundByPermissions &) = delete;
    BoundByPermissions &operator=(const BoundByPermissions &) = delete;
    bool ok() const { return m_ok; }

private:
    bool m_switched = false;
    bool m_ok = true;
    int m_gid = 0;
};

// For its lifetime the system's accounts stand as not read whole (an entry too large for any
// buffer, a source's error): every group lists the user alone as far as it was read. Answers
// kept are dropped at the start and at the end.
class AccountsNotReadWhole {
public:
    AccountsNotReadWhole();
    ~AccountsNotReadWhole();
    AccountsNotReadWhole(const AccountsNotReadWhole &) = delete;
    AccountsNotReadWhole &operator=(const AccountsNotReadWhole &) = delete;
};

// For its lifetime no temporary folder is usable: TMPDIR names a folder anyone may write in
// (open()), the last folder tried after it is one too, and no runtime folder is named. The
// environment and the folders tried are put back at the end. A test then calls
// vb::GuardTempFolder() as start-up does.
class NoUsableTempFolder {
public:
    NoUsableTempFolder();
    ~NoUsableTempFolder();
    NoUsableTempFolder(const NoUsableTempFolder &) = delete;
    NoUsableTempFolder &operator=(const NoUsableTempFolder &) = delete;
    bool ok() const { return m_ok; }
    QString open() const;

private:
    QTemporaryDir m_base;
    QByteArray m_tmp, m_runtime;
    bool m_hadTmp = false, m_hadRuntime = false, m_ok = false;
};
