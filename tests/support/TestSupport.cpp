/*
 * Helpers for the program's tests: a box answerer that records prompts and replays queued answers,
 * a database copied from a template built once per process and wired into the program's globals,
 * and helpers to type, click, press mnemonics and turn the wheel in windows. Other helpers catch
 * the dialogs and print requests an action opens and read grids and stored invoices back as text.
 * File, permission, temp-folder, disk-space and account helpers on POSIX calls set up environments
 * and restore them in their destructors. Most guards change process-wide state, so they are meant
 * to nest in reverse order of creation.
 */
#include "TestSupport.h"

#include "Deferred.h"

#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>

#include "lists/QeOpeners.h"
#include "lists/ThisApp.h"
#include "shell/QeWindowOpeners.h"

bool installFailedCheck()
{
    // Hands QTest's current-failure query to ThisApp as its failed check; the result is always
    // true.
    ThisApp::SetFailedCheck(&QTest::currentTestFailed);
    // The windows the tests open are found through the openers' table, as at start-up.
    QeWindowOpeners::Install();
    return true;
}

ScriptedBoxes::ScriptedBoxes()
{
    // The answerer records each call, then uses the oldest queued answer whatever kind of box
    // asked. With no queue, input boxes are cancelled and message boxes get a default button.
    vb::SetBoxAnswerer([this](const vb::BoxCall &call) {
        calls.append(call);
        if (!m_answers.isEmpty()) { return m_answers.takeFirst(); }
        vb::BoxAnswer a;
        if (call.kind == vb::BoxCall::Input) {
            a.cancelled = true;
        } else {
            // The low three style bits pick the button set. Yes/No sets answer vbNo when bit 0x100
            // is set and vbYes otherwise.
            switch (call.style & 0x7) {
            case vb::vbYesNo: case vb::vbYesNoCancel: a.button = (call.style & 0x100) ? vb::vbNo : vb::vbYes; break;
            case vb::vbRetryCancel: a.button = vb::vbRetry; break;
            case vb::vbAbortRetryIgnore: a.button = vb::vbAbort; break;
            default: a.button = vb::vbOK; break;
            }
        }
        return a;
    });
}

// Installs an empty answerer, whichever answerer is in place at that point.
ScriptedBoxes::~ScriptedBoxes() { vb::SetBoxAnswerer({}); }

void ScriptedBoxes::queueButton(int button) { vb::BoxAnswer a; a.button = button; m_answers.append(a); }
void ScriptedBoxes::queueText(const QString &text) { vb::BoxAnswer a; a.text = text; m_answers.append(a); }
void ScriptedBoxes::queueCancel() { vb::BoxAnswer a; a.cancelled = true; m_answers.append(a); }

QStringList ScriptedBoxes::prompts() const
{
    // The prompts of every recorded box, in the order the boxes were shown.
    QStringList out;
    for (const auto &c : calls) { out << c.prompt; }
    return out;
}

void isolateSettings()
{
    // The static folder lives until the process ends, so each call points settings at the same
    // place.
    static QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    // Test mode makes QStandardPaths return test locations instead of the user's real folders.
    QStandardPaths::setTestModeEnabled(true);
}

QString sourceDir() { return QStringLiteral(ORNIVEX_SOURCE_DIR); }

#include <QFile>
#include <sqlite3.h>

QString createTestDatabase(const QString &path, const QString &key, const QStringList &statements)
{
    // Returns an empty text on success, otherwise SQLite's message.
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const QString e = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return e;
    }
    const QByteArray k = key.toUtf8();
    sqlite3_key(db, k.constData(), k.size());
    QStringList all = {QStringLiteral("PRAGMA cipher_page_size = 4096")};
    all << statements;
    for (const QString &s : all) {
        char *err = nullptr;
        if (sqlite3_exec(db, s.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            // The failing statement is appended to the message, and the database is closed before
            // returning.
            const QString e = QString::fromUtf8(err ? err : "error") + QStringLiteral(" in: ") + s;
            sqlite3_free(err);
            sqlite3_close(db);
            return e;
        }
    }
    sqlite3_close(db);
    return QString();
}

#include "core/QeConfig.h"
#include "core/QeDbBuilder.h"
#include "core/QeGlobals.h"
#include "core/clsQeSQLServer.h"
#include "platform/VB.h"
#include "records/masters/Companies_class.h"
#include "records/masters/Users_class.h"
#include "platform/QeAppInput.h"
#include "platform/QeAppStyle.h"
#include "shell/QeAppIcon.h"

#include <QDir>

QVariant sqliteColumnValue(sqlite3_stmt *st, int col)
{
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, col)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, col));
    case SQLITE_NULL: return QVariant();
    default:
        // Text, and any blob too, is read as UTF-8 text.
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, col))));
    }
}

namespace {
// The built template, shared by every TestDatabase of this process.
QString templateDatabase(QString *error)
{
    // The template is built at most once per process: a failed build keeps its error and is not
    // tried again, so every later call reports the same error.
    static QTemporaryDir dir;
    static QString path;
    static QString buildError;
    if (path.isEmpty() && buildError.isEmpty()) {
        const QString p = dir.filePath(QStringLiteral("template.db"));
        if (QeDbBuilder::BuildDatabase(sourceDir() + QStringLiteral("/db"), p, QeConfig::DatabaseKey(), &buildError)) {
            path = p;
        }
    }
    if (error) { *error = buildError; }
    return path;
}
} // namespace

// Installs the program's style, icon and input rules, isolates settings, then builds a fresh
// database through reset.
TestDatabase::TestDatabase()
{
    // The program's windows carry its look, its icon and its input rules from the start, as in
    // the program itself.
    QeAppStyle::Install();
    QeAppIcon::Install();
    QeAppInput::Install();
    isolateSettings();
    reset();
}

TestDatabase::~TestDatabase()
{
    // Only the connection this database made is released; a newer one stays.
    if (cSQL && cSQL->ConnectString().contains(m_path)) {
        cSQL.reset();
        cCurUser.reset();
        cCompany.reset();
    }
}

void TestDatabase::reset()
{
    m_error.clear();
    const QString tmpl = templateDatabase(&m_error);
    // When the template cannot be built, m_error keeps its error and the globals are left
    // untouched.
    if (tmpl.isEmpty()) { return; }
    // The previous connection is released before its file is removed and replaced by a copy of the
    // template.
    cSQL.reset();
    m_path = m_dir.filePath(QStringLiteral("qedb.db"));
    QFile::remove(m_path);
    if (!QFile::copy(tmpl, m_path)) {
        m_error = QStringLiteral("cannot copy the template database");
        return;
    }
    // Read and write for the owner only.
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    AppFolder = m_dir.path() + QLatin1Char('/');
    DBFilePath = m_path;
    PicsFolder = AppFolder + QStringLiteral("qe_pics");
    QDir().mkpath(PicsFolder);
    // Dates parse and print in the M/d/yyyy form, whatever the machine's locale.
    vb::SetShortDateFormat(QStringLiteral("M/d/yyyy"));
    cSQL = std::make_shared<clsQeSQLServer>();
    cSQL->BuildConnectString(m_path, QeConfig::DatabaseKey());
    const QString r = cSQL->ConnectDatabase();
    // Any result other than "success" is kept as the error, and no user or company is loaded.
    if (r != QLatin1String("success")) {
        m_error = r;
        return;
    }
    // User 1 becomes the current user, as an admin, and company 1 the current company.
    cCurUser = std::make_shared<Users_class>();
    cCurUser->GetRec(QStringLiteral("UserID=1"));
    CurUserID = 1;
    CurUserName = cCurUser->UserName();
    CurUserIsAdmin = true;
    cCompany = std::make_shared<Companies_class>();
    cCompany->GetRec(QStringLiteral("CompanyID=1"));
}

// ---- fonts ----

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>

DrawnFaces drawnFaces(const QFont &font, const QString &text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    // Each line may hold as many columns as the text has characters, so the whole text lays out on
    // one line.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) line.setNumColumns(int(text.size()));
    layout.endLayout();
    DrawnFaces out;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QList<quint32> glyphs = run.glyphIndexes();
        // A run of no font file at all is Qt's own boxes, drawn where no installed font has the
        // letters (its face has no tables, and no family to ask for).
        const QRawFont face = run.rawFont();
        if (!face.isValid() || face.fontTable("cmap").isEmpty()) {
            out.missing += int(glyphs.size());
            continue;
        }
        if (!out.families.contains(face.familyName())) out.families << face.familyName();
        // Glyph index 0 is a font's missing-glyph box, so such glyphs count as missing even in a
        // real face. Families are listed once each, in the order first met.
        out.missing += int(std::count(glyphs.begin(), glyphs.end(), 0u));
    }
    return out;
}

QList<std::pair<QString, QString>> indianScriptNames()
{
    // Pairs of a script's name and a sample text written in that script.
    return {
        {QStringLiteral("Devanagari"), QStringLiteral("श्री गणेश ट्रेडर्स")},
        {QStringLiteral("Gujarati"), QStringLiteral("શ્રી ગણેશ ટ્રેડર્સ")},
        {QStringLiteral("Gurmukhi"), QStringLiteral("ਸ਼੍ਰੀ ਗਣੇਸ਼ ਟ੍ਰੇਡਰਜ਼")},
        {QStringLiteral("Bengali"), QStringLiteral("শ্রী গণেশ ট্রেডার্স")},
        {QStringLiteral("Odia"), QStringLiteral("ଶ୍ରୀ ଗଣେଶ ଟ୍ରେଡର୍ସ")},
        {QStringLiteral("Tamil"), QStringLiteral("ஸ்ரீ கணேஷ் டிரேடர்ஸ்")},
        {QStringLiteral("Telugu"), QStringLiteral("శ్రీ గణేష్ ట్రేడర్స్")},
        {QStringLiteral("Kannada"), QStringLiteral("ಶ್ರೀ ಗಣೇಶ್ ಟ್ರೇಡರ್ಸ್")},
        {QStringLiteral("Malayalam"), QStringLiteral("ശ്രീ ഗണേഷ് ട്രേഡേഴ്സ്")},
    };
}

// ---- windows and grids ----

#include "lists/QeOpeners.h"
#include "lists/ThisApp.h"
#include "lists/basQeFlexGrid.h"
#include "platform/grid/QeFlexGrid.h"

#include <QApplication>
#include <QDialog>
#include <QAbstractButton>
#include <QFocusEvent>
#include <QKeySequence>
#include <QPointer>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>

void sendFocusOut(QWidget *w, Qt::FocusReason reason)
{
    // Sent directly to the widget, so focus does not move.
    QFocusEvent out(QEvent::FocusOut, reason);
    QApplication::sendEvent(w, &out);
}

void typeText(const QString &text)
{
    for (const QChar c : text) {
        QWidget *w = QApplication::focusWidget();
        // QVERIFY returns from this helper only, so callers must check QTest::currentTestFailed
        // afterwards; each character goes to whichever widget has focus at that moment.
        QVERIFY(w);
        QTest::keyClick(w, c.toLatin1());
    }
}

void clickThroughWindow(QWidget *w)
{
    QWidget *top = w->window();
    QVERIFY(top->windowHandle());
    // The click goes to the top-level QWindow at the widget's centre in window coordinates, so it
    // is routed the way a real click would be.
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, w->mapTo(top, w->rect().center()));
}

void pressMnemonic(const QAbstractButton *button)
{
    // The mnemonic comes from the ampersand in the button's text; a text without one fails the
    // check and shows the text.
    const QKeySequence keys = QKeySequence::mnemonic(button->text());
    QVERIFY2(!keys.isEmpty(), qPrintable(button->text()));
    QWidget *w = QApplication::focusWidget();
    QVERIFY(w);
    // The QPointer lets the wait end when the click deletes the button.
    const QPointer<const QAbstractButton> pressed(button);
    QTest::keyClick(w, keys[0].key(), keys[0].keyboardModifiers());
    // The key shows the button pressed for a moment and clicks it as it comes up.
    QVERIFY(QTest::qWaitFor([&pressed] { return !pressed || !pressed->isDown(); }));
}

void turnWheel(QWidget *over, int notches, QPoint at, Qt::Orientation way)
{
    // The point (-1, -1) stands for the widget's centre.
    if (at == QPoint(-1, -1)) { at = over->rect().center(); }
    QWidget *top = over->window();
    QWindow *window = top->windowHandle();
    // Without a native window the wheel is not sent at all, and no check fails.
    if (!window) { return; }
    const QPoint local = over->mapTo(top, at);
    const QPoint global = over->mapToGlobal(at);
    // 120 units make one notch; positive notches scroll vertically down or horizontally to the
    // left, since the horizontal delta is negated.
    const QPoint turn = way == Qt::Vertical ? QPoint(0, 120 * notches) : QPoint(-120 * notches, 0);
    QWheelEvent wheel(local, global, QPoint(), turn, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // The window system's events are spontaneous; the toolkit hands such a wheel on to the
    // parents of a widget that does not take it.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(window, &wheel);
    QVERIFY(deliverDeferred());
}

QString modalOpenedBy(const std::function<void()> &action)
{
    QString opened;
    // The driver notes the dialog's object name and rejects it, so the action runs on without a
    // user; an empty result means no modal dialog opened.
    ThisApp::PushModalDriver([&opened](QDialog *d) {
        opened = d->objectName();
        d->reject();
    });
    action();
    // All modal drivers are cleared, not only the one pushed here.
    ThisApp::ClearModalDrivers();
    return opened;
}

namespace {
// The opener a GridPrintOpener put in place; the table holds a plain function that calls it.
GridPrintOpener::Opener g_gridPrintOpener;

void openGridPrint(QeFlexGrid *grid, const QString &heading, int orientation, int mailAccountId, int companyId)
{
    // Forwards to the std::function currently held, since the openers table stores a plain
    // function pointer.
    g_gridPrintOpener(grid, heading, orientation, mailAccountId, companyId);
}
} // namespace

// Keeps the previous opener and the table's entry so the destructor can restore both; nested
// openers must be destroyed in reverse order of creation.
GridPrintOpener::GridPrintOpener(Opener opener) : m_previous(std::move(g_gridPrintOpener))
{
    QeOpeners::Table table = QeOpeners::Get("GridPrintOpener");
    m_kept = table.gridPrintWindow;
    g_gridPrintOpener = std::move(opener);
    table.gridPrintWindow = openGridPrint;
    QeOpeners::Install(table);
}

GridPrintOpener::~GridPrintOpener()
{
    QeOpeners::Table table = QeOpeners::Get("GridPrintOpener");
    table.gridPrintWindow = m_kept;
    QeOpeners::Install(table);
    g_gridPrintOpener = std::move(m_previous);
}

PrintRequest printRequestOf(const std::function<void()> &action)
{
    PrintRequest request;
    // Keeps the heading, orientation and back colour of the last print request; the request stays
    // default when the action prints nothing.
    const GridPrintOpener recorded([&request](QeFlexGrid *g, const QString &heading, int orientation, int, int) {
        request.heading = heading;
        request.orientation = orientation;
        request.back = g->BackColor();
    });
    action();
    return request;
}

QStringList gridRow(const QeFlexGrid *g, int row)
{
    QStringList out;
    // Every column of the row, header columns too.
    for (int c = 0; c < g->Cols(); ++c)
        out << g->TextMatrix(row, c);
    return out;
}

QStringList gridColumn(const QeFlexGrid *g, int col)
{
    QStringList out;
    // Starts at row 1, so only row 0 is left out, however many fixed rows the grid has.
    for (int r = 1; r < g->Rows(); ++r)
        out << g->TextMatrix(r, col);
    return out;
}

// Each row from 1 on as its first cols cells joined by "|".
QStringList gridRows(const QeFlexGrid *g, int cols)
{
    QStringList out;
    for (int r = 1; r < g->Rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < cols; ++c)
            cells << g->TextMatrix(r, c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QStringList storedInvoice(int voucherID)
{
    // These columns are left out of each record's text.
    static const QStringList renewed = {QStringLiteral("VoucherDetailID"), QStringLiteral("TransDetailID"),
                                        QStringLiteral("LastAlteredByID"), QStringLiteral("LastAlteredOn")};
    QStringList out;
    const QString id = QString::number(voucherID);
    for (const QString &sql : {QStringLiteral("Select * From Vouchers Where VoucherID=") + id,
                               QStringLiteral("Select * From VoucherDetails Where VoucherID=") + id + QStringLiteral(" Order By VoucherDetailID"),
                               QStringLiteral("Select * From Trans Where VoucherID=") + id + QStringLiteral(" and VoucherTypeID In (6,7,8,9)"),
                               QStringLiteral("Select TransDetails.* From TransDetails Inner Join Trans On Trans.TransID=TransDetails.TransID "
                                              "Where Trans.VoucherID=") + id + QStringLiteral(" and Trans.VoucherTypeID In (6,7,8,9) Order By DrCrID")}) {
        QeRecordsetPtr rs = cSQL->GetRecordset(sql);
        // Any query that cannot be opened replaces the whole result with one line naming it.
        if (!rs->IsOpen()) { return {QStringLiteral("unreadable: ") + sql}; }
        while (!rs->IsEOF()) {
            QStringList fields;
            for (int i = 0; i < rs->FieldCount(); ++i) {
                if (renewed.contains(rs->FieldName(i))) { continue; }
                // Each record becomes name=value pairs joined by "|", in the order of the
                // recordset's fields.
                fields << rs->FieldName(i) + QLatin1Char('=') + rs->Text(i);
            }
            out << fields.join(QLatin1Char('|'));
            rs->MoveNext();
        }
        cSQL->DisconnectRecordset(rs);
    }
    return out;
}

#include <cerrno>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

bool putBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // True only when every byte was written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

int setAccessList(const QString &path, const QList<AccessEntry> &entries, bool asDefault)
{
    // The layout of "system.posix_acl_access": a version, then each entry's tag, permissions and id.
    QByteArray list;
    const quint32 version = 2;
    list.append(reinterpret_cast<const char *>(&version), sizeof version);
    for (const AccessEntry &e : entries) {
        list.append(reinterpret_cast<const char *>(&e.tag), 2);
        list.append(reinterpret_cast<const char *>(&e.perm), 2);
        list.append(reinterpret_cast<const char *>(&e.id), 4);
    }
    // Returns 0 on success or the errno of setxattr; asDefault sets the folder's default list
    // instead of its access list.
    return ::setxattr(QFile::encodeName(path).constData(),
                      asDefault ? "system.posix_acl_default" : "system.posix_acl_access", list.constData(),
                      size_t(list.size()), 0) == 0
             ? 0
             : errno;
}

QList<AccessEntry> accessEntries(const QString &list)
{
    QList<AccessEntry> entries;
    // Entries are tag:id:permissions separated by commas; an empty id gives the owner form of u or
    // g. For example, "u::rw,u:1000:r,o::" gives UserObj with 6, User 1000 with 4, and Other with
    // 0. Any tag letter other than u, g or m counts as Other.
    for (const QString &text : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = text.split(QLatin1Char(':'));
        // A malformed entry stops the whole test process.
        if (parts.size() != 3) { qFatal("an access list entry is tag:id:permissions"); }
        const bool named = !parts[1].isEmpty();
        const QChar tag = parts[0].at(0);
        AccessEntry e{};
        e.tag = tag == QLatin1Char('u')   ? (named ? AccessEntry::User : AccessEntry::UserObj)
              : tag == QLatin1Char('g') ? (named ? AccessEntry::Group : AccessEntry::GroupObj)
              : tag == QLatin1Char('m') ? AccessEntry::Mask
                                        : AccessEntry::Other;
        e.id = named ? parts[1].toUInt() : AccessEntry::NoId;
        e.perm = quint16((parts[2].contains(QLatin1Char('r')) ? 4 : 0) | (parts[2].contains(QLatin1Char('w')) ? 2 : 0)
                         | (parts[2].contains(QLatin1Char('x')) ? 1 : 0));
        entries << e;
    }
    // Sorted by tag, then by id; equal entries keep their input order.
    std::stable_sort(entries.begin(), entries.end(), [](const AccessEntry &a, const AccessEntry &b) {
        return a.tag != b.tag ? a.tag < b.tag : a.id < b.id;
    });
    return entries;
}

bool shareByGroup(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // As root the file's group becomes SharedGroup and its owner stays; otherwise the group's
    // permission bits are copied to others, so 0750 becomes 0755.
    if (::geteuid() == 0) { return ::chown(name.constData(), uid_t(-1), SharedGroup) == 0; }
    struct stat st {};
    return ::stat(name.constData(), &st) == 0 && ::chmod(name.constData(), (st.st_mode & 07777) | ((st.st_mode & 070) >> 3)) == 0;
}

int fileMode(const QString &path)
{
    struct stat st {};
    // -1 when stat fails; otherwise the permission bits with setuid, setgid and sticky.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) { return -1; }
    return int(st.st_mode & 07777);
}

void withUmask(int mask, const std::function<void()> &action)
{
    // The previous mask is put back once the action returns.
    const mode_t old = ::umask(mode_t(mask));
    action();
    ::umask(old);
}

QStringList entriesIn(const QString &folder)
{
    // Hidden and system entries are included, and the sort makes lists from two calls comparable.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// Returns the first new name, in sorted order, that the child left in the folder.
QString leftByChild(const QString &folder, const std::function<void()> &action)
{
    const QStringList before = entriesIn(folder);
    const pid_t child = ::fork();
    if (child < 0) { return QString(); }
    if (child == 0) {
        action();
        ::_exit(1);
    }
    int status = 0;
    // A failed fork, a failed wait, a signal or a non-zero exit all give an empty text.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) { return QString(); }
    for (const QString &name : entriesIn(folder)) {
        if (!before.contains(name)) { return name; }
    }
    return QString();
}

TempPathAt::TempPathAt(const QString &folder)
    : m_old(qgetenv("TMPDIR")), m_had(qEnvironmentVariableIsSet("TMPDIR"))
{
    // Whether TMPDIR was set is kept apart from its value, so the destructor can unset a variable
    // that was absent instead of leaving it empty.
    qputenv("TMPDIR", QFile::encodeName(folder));
}

TempPathAt::~TempPathAt()
{
    if (m_had) { qputenv("TMPDIR", m_old); }
    else { qunsetenv("TMPDIR"); }
}

SmallDisk::SmallDisk(const char *size)
{
    const QByteArray options = QByteArray("size=") + size;
    // Mounting needs privileges; when it fails or the folder is invalid, m_mounted stays false and
    // the destructor leaves the folder alone.
    m_mounted = m_dir.isValid()
             && ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) == 0;
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH unmounts even while files on the disk are still open.
    if (m_mounted) { ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH); }
}

bool SmallDisk::fillUpTo(const QString &name, qint64 room) const
{
    struct statvfs vfs {};
    if (::statvfs(QFile::encodeName(m_dir.path()).constData(), &vfs) != 0) { return false; }
    // The filler takes all but room bytes: with 10000 bytes available and room 1000 it writes
    // 4096, 4096 and 808 bytes. When room is at least what is available, an empty file is created.
    qint64 left = qint64(vfs.f_bavail) * qint64(vfs.f_frsize) - room;
    QFile filler(m_dir.filePath(name));
    if (!filler.open(QIODevice::WriteOnly)) { return false; }
    const QByteArray block(4096, 'f');
    for (; left > 0; left -= block.size()) {
        if (filler.write(block.constData(), std::min<qint64>(left, block.size())) < 0) { return false; }
    }
    // Flushing pushes the buffered tail out, so a full disk shows up in the result.
    return filler.flush();
}

BoundByPermissions::BoundByPermissions()
{
    // Only root switches; for any other user the constructor does nothing.
    if (::geteuid() != 0) { return; }
    constexpr uid_t nobody = 65534;
    m_gid = int(::getegid());
    // The group is changed first, while the process still has root's rights to change it; after
    // seteuid it could not be changed back freely.
    if (::setegid(nobody) != 0) { m_ok = false; return; }
    if (::seteuid(nobody) != 0) {
        (void)::setegid(gid_t(m_gid));
        m_ok = false;
        return;
    }
    m_switched = true;
}

BoundByPermissions::~BoundByPermissions()
{
    // The user goes back to root first, since only root may set the group back.
    if (!m_switched) { return; }
    (void)::seteuid(0);
    (void)::setegid(gid_t(m_gid));
}

#include "platform/QeSafeWay.h"

#include <pwd.h>

AccountsNotReadWhole::AccountsNotReadWhole()
{
    const struct passwd *me = ::getpwuid(::geteuid());
    const QByteArray name = me ? QByteArray(me->pw_name) : QByteArray();
    // The last callback reports every group as found but incompletely read, listing only the
    // current user, or an empty name when the account has no passwd entry.
    QeSafeWay::SetKeepingForTest({{}, {}, {}, [name](gid_t) {
                                      QeSafeWay::GroupMembers m;
                                      m.found = true;
                                      m.complete = false;
                                      m.listed = {name};
                                      return m;
                                  }});
}

// Installing an empty keeping ends the override.
AccountsNotReadWhole::~AccountsNotReadWhole() { QeSafeWay::SetKeepingForTest({}); }

#include "platform/Settings.h"

#include <sys/stat.h>

NoUsableTempFolder::NoUsableTempFolder()
    : m_tmp(qgetenv("TMPDIR")), m_runtime(qgetenv("XDG_RUNTIME_DIR")),
      m_hadTmp(qEnvironmentVariableIsSet("TMPDIR")), m_hadRuntime(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
{
    QDir base(m_base.path());
    // m_ok holds only if the base folder exists and both folders were made and set to 0777.
    m_ok = m_base.isValid() && base.mkdir(QStringLiteral("open")) && base.mkdir(QStringLiteral("last"));
    for (const QString &folder : {open(), base.filePath(QStringLiteral("last"))})
        m_ok = m_ok && ::chmod(QFile::encodeName(folder).constData(), 0777) == 0;
    // TMPDIR points at the "open" folder, XDG_RUNTIME_DIR is removed, and the "last" folder
    // becomes the only last temp folder.
    qputenv("TMPDIR", QFile::encodeName(open()));
    qunsetenv("XDG_RUNTIME_DIR");
    vb::SetLastTempFoldersForTest({base.filePath(QStringLiteral("last"))});
}

NoUsableTempFolder::~NoUsableTempFolder()
{
    // Each variable is restored when it was set before and removed otherwise; the last temp
    // folders go back to an empty list.
    m_hadTmp ? qputenv("TMPDIR", m_tmp) : qunsetenv("TMPDIR");
    m_hadRuntime ? qputenv("XDG_RUNTIME_DIR", m_runtime) : qunsetenv("XDG_RUNTIME_DIR");
    vb::SetLastTempFoldersForTest({});
}

QString NoUsableTempFolder::open() const { return QDir(m_base.path()).filePath(QStringLiteral("open")); }
