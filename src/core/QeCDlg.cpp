/*
 * Implements the program's common dialogs: file open and save, colour, font, print, page setup and
 * folder browsing. Open and save both run through runFileRequest, which applies a numbered preset,
 * builds the toolkit's file dialog and writes the results back into the caller's in/out arguments.
 * Each dialog sets m_apiReturn to 1 when accepted and to 0 otherwise. The file-local g_lastFolder
 * is written after a successful file or folder choice and read by defaultFolder for the next
 * dialog. When ORNIVEX_TEST is set in the environment, dialogs return as cancelled without
 * showing, unless a driver has been installed for file dialogs.
 */
#include "core/QeCDlg.h"

#include "platform/MsgBox.h"
#include "platform/Settings.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

#include <stdexcept>

namespace {
// When set, file and folder dialogs are handed to this driver instead of being shown, and its
// return value counts as acceptance.
QeCDlg::FileDialogDriver g_driver;
// The length limit for names: fileName or fileTitle longer than this throws before any dialog
// appears, and a chosen path of this length or more is refused.
constexpr int MaxPath = 260;
// The folder of the last file chosen in an open or save dialog, or the last folder chosen in the
// folder dialog, for as long as the program runs.
QString g_lastFolder;

// Where a file or folder dialog starts when its caller names no folder: the last folder used,
// else the user's documents folder, else the home folder; never the program's working folder.
QString defaultFolder()
{
    // A remembered folder that has since been deleted is skipped, so the documents folder is tried
    // next.
    if (!g_lastFolder.isEmpty() && QDir(g_lastFolder).exists()) { return g_lastFolder; }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir(documents).exists()) { return documents; }
    return QDir::homePath();
}
} // namespace

void QeCDlg::SetFileDialogDriver(FileDialogDriver driver) { g_driver = std::move(driver); }

// Numbers 2 to 22 pick a title, a filter and a default extension. Any other number gives "All
// Files" with no default extension, though runFileRequest calls this only for a nonzero number.
QeCDlg::Preset QeCDlg::GetDialogPreset(int preset)
{
    switch (preset) {
    case 2: return {QStringLiteral("Select File"), QStringLiteral("Text Files|*.txt"), QStringLiteral("txt")};
    case 3: return {QStringLiteral("Select Database File (MS Access MDB)"), QStringLiteral("MS Acess Database|*.mdb"), QStringLiteral("MDB")};
    case 4: return {QStringLiteral("Select Picture File "), QStringLiteral("Picture Files (*.JPG;*.JPEG;*.BMP;*.GIF;)|*.JPG;*.JPEG;*.BMP;*.GIF;"), QStringLiteral("JPG")};
    case 5: return {QStringLiteral("Select Icon"), QStringLiteral("Icon|*.ico"), QStringLiteral("ICO")};
    case 6: return {QStringLiteral("Select Bitmap File "), QStringLiteral("Bitmap|*.BMP"), QStringLiteral("BMP")};
    case 7: return {QStringLiteral("Select File"), QStringLiteral("QeDesign|*.tif"), QStringLiteral("tif")};
    case 8: return {QStringLiteral("Select Cursor"), QStringLiteral("Cursor|*.cur"), QStringLiteral("CUR")};
    case 9: return {QStringLiteral("Select Doc File"), QStringLiteral("Doc|*.DOC"), QStringLiteral("DOC")};
    case 10: return {QStringLiteral("Select HTML File"), QStringLiteral("HTML|*.htm;*.html"), QStringLiteral("HTM")};
    case 11: return {QStringLiteral("Select Active Server Page"), QStringLiteral("Active Server Pages|*.asp"), QStringLiteral("ASP")};
    case 12: return {QStringLiteral("Select Executable"), QStringLiteral("Application|*.exe"), QStringLiteral("Exe")};
    case 13: return {QStringLiteral("Select Code Module"), QStringLiteral("Code Modules|*.bas;*.frm;*.cls;*.ctl"), QStringLiteral("bas")};
    case 14: return {QStringLiteral("Select Zip File"), QStringLiteral("Zip Files|*.zip"), QStringLiteral("zip")};
    case 15: return {QStringLiteral("Select File"), QStringLiteral("Qe Excel|*.csv"), QStringLiteral("csv")};
    case 16: return {QStringLiteral("Select PDF File"), QStringLiteral("QePDF|*.PDF"), QStringLiteral("PDF")};
    case 17: return {QStringLiteral("Select Design File"), QStringLiteral("QeDesign|*.qed"), QStringLiteral("qed")};
    case 18: return {QStringLiteral("Select File"), QStringLiteral("QeText|*.QET"), QStringLiteral("QeT")};
    // Spreadsheets are written as .xlsx workbooks.
    case 19: return {QStringLiteral("Select XLS File"), QStringLiteral("Qe Excel|*.xlsx"), QStringLiteral("xlsx")};
    case 20: return {QStringLiteral("Select PDF/Doc File"), QStringLiteral("QeDocs|*.PDF;*.doc;*.docx"), QStringLiteral("PDF")};
    case 21: return {QStringLiteral("Select XML File"), QStringLiteral("Qe XML|*.xml"), QStringLiteral("xml")};
    case 22: return {QStringLiteral("Select XML/TXT File"), QStringLiteral("Qe XML Or TXT File|*.xml;*.txt"), QStringLiteral("xml")};
    default: return {QStringLiteral("Select File"), QStringLiteral("All Files|*.*"), QString()};
    }
}

// Turns "desc|patterns" pairs into the toolkit's "desc (patterns)" form. For example,
// "Bitmap|*.BMP" becomes "Bitmap (*.BMP *.bmp)". A trailing description with no pattern part is
// dropped.
QStringList QeCDlg::FilterToNameFilters(const QString &filter)
{
    QString f = filter;
    // A colon counts as a pair separator, anywhere it appears, so "Text:*.txt" reads the same as
    // "Text|*.txt".
    f.replace(QLatin1Char(':'), QLatin1Char('|'));
    const QStringList parts = f.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString desc = parts[i].trimmed();
        QStringList patterns;
        for (const QString &p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            patterns << p.trimmed();
        }
        // Both letter cases: the presets name extensions in capitals, files seldom are.
        QStringList both;
        for (const QString &p : patterns) {
            both << p;
            // The lower-case form is added only when it differs, so "*.txt" is not listed twice.
            if (p.toLower() != p) { both << p.toLower(); }
        }
        out << desc + QStringLiteral(" (") + both.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    // An empty or pattern-less filter still leaves the dialog one filter to show.
    if (out.isEmpty()) { out << QStringLiteral("All Files (*)"); }
    return out;
}

bool QeCDlg::runFileDialog(QFileDialog &dlg)
{
    if (g_driver) { return g_driver(dlg); }
    // Under the test environment, a dialog with no driver is treated as cancelled without blocking
    // on exec.
    if (qEnvironmentVariableIsSet("ORNIVEX_TEST")) { return false; }
    return dlg.exec() == QDialog::Accepted;
}

// Shared body of the open and save calls. fileName, fileTitle, filter, filterIndex and flags are
// in/out arguments. On failure it clears the names and the filter and sets filterIndex to 0 for
// save or -1 for open.
bool QeCDlg::runFileRequest(const FileRequest &req, int myDlgTypeEnum, QString &fileName, QString &fileTitle,
                            bool *readOnly, QString &filter, int &filterIndex, const QString &initDir,
                            QString dlgTitle, QString defaultExt, QWidget *owner, long &flags)
{
    // A preset replaces the caller's title, filter and extension. Because filter is an in/out
    // argument, the caller gets the preset's chosen pair back.
    if (myDlgTypeEnum != 0) {
        const Preset p = GetDialogPreset(myDlgTypeEnum);
        dlgTitle = p.title;
        filter = p.filter;
        defaultExt = p.defaultExt;
    }
    m_apiReturn = 0;
    m_extendedError = 0;
    // std::invalid_argument is what the application's safety net reports as error 5 with this
    // text.
    if (fileName.size() > MaxPath || fileTitle.size() > MaxPath) {
        throw std::invalid_argument("Invalid procedure call or argument");
    }
    // The dialog reads its state from the toolkit's settings as it is made, and keeps it there
    // as it goes.
    vb::GuardDialogSettings();
    QFileDialog dlg(owner, dlgTitle, initDir.isEmpty() ? defaultFolder() : initDir);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    if (req.save) {
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        // The overwrite prompt is shown exactly when overWritePrompt is true.
        dlg.setOption(QFileDialog::DontConfirmOverwrite, !req.overWritePrompt);
    } else {
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        // multiSelect has effect only together with fileMustExist, and even then only the first
        // selected file is returned.
        dlg.setFileMode(req.fileMustExist ? (req.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile)
                                          : QFileDialog::AnyFile);
        dlg.setOption(QFileDialog::ReadOnly, req.readOnlyBox);
    }
    const QStringList filters = FilterToNameFilters(filter);
    dlg.setNameFilters(filters);
    // filterIndex is 1-based. A value outside 1..count leaves the dialog on its first filter.
    if (filterIndex >= 1 && filterIndex <= filters.size()) { dlg.selectNameFilter(filters[filterIndex - 1]); }
    dlg.setDefaultSuffix(defaultExt);
    if (!fileName.isEmpty()) { dlg.selectFile(fileName); }

    const bool accepted = runFileDialog(dlg);
    const QStringList chosen = accepted ? dlg.selectedFiles() : QStringList();
    QString path = chosen.isEmpty() ? QString() : chosen.first();
    // A typed name without an extension gets the default one (an existing file is taken as it is).
    if (accepted && !path.isEmpty() && !defaultExt.isEmpty() && QFileInfo(path).suffix().isEmpty()
        && (req.save || !QFileInfo::exists(path))) {
        // With default extension "txt", a typed "report" becomes "report.txt". On open this
        // happens only when "report" itself does not exist.
        path += QLatin1Char('.') + defaultExt;
    }
    // A path of MaxPath characters or more is refused. With fileMustExist, a folder or a missing
    // file also fails here, even though the dialog accepted it.
    const bool ok = accepted && !path.isEmpty() && path.size() < MaxPath
                 && (!req.fileMustExist || QFileInfo(path).isFile());
    m_apiReturn = ok ? 1 : 0;
    flags = 0;
    if (!ok) {
        fileName.clear();
        fileTitle.clear();
        filter.clear();
        // Open and save report failure in filterIndex differently: 0 for save, -1 for open.
        filterIndex = req.save ? 0 : -1;
        return false;
    }
    fileName = path;
    fileTitle = QFileInfo(path).fileName();
    // The folder is remembered only on success, so a cancelled dialog does not move the next
    // dialog's starting place.
    g_lastFolder = QFileInfo(path).absolutePath();
    // indexOf gives -1 when the selected filter is not in the list, and max turns that into index
    // 1.
    filterIndex = std::max(1, int(filters.indexOf(dlg.selectedNameFilter())) + 1);
    // The chosen pair, in the caller's own form.
    QString f = filter;
    f.replace(QLatin1Char(':'), QLatin1Char('|'));
    const QStringList parts = f.split(QLatin1Char('|'));
    // With filter "Text|*.txt|All|*.*" and filterIndex 2, k is 2 and filter becomes "All|*.*".
    // Colons in the input come back as bars.
    const int k = (filterIndex - 1) * 2;
    if (k + 1 < parts.size()) { filter = parts[k] + QLatin1Char('|') + parts[k + 1]; }
    // Only the open call passes a pointer. It reports the dialog's read-only option as it stands
    // when the dialog closes.
    if (readOnly) { *readOnly = dlg.testOption(QFileDialog::ReadOnly); }
    return true;
}

bool QeCDlg::VBGetOpenFileName(int myDlgTypeEnum, QString &fileName, QString &fileTitle,
                               bool fileMustExist, bool multiSelect, bool &readOnly,
                               bool hideReadOnly, QString &filter, int &filterIndex,
                               const QString &initDir, QString dlgTitle, QString defaultExt,
                               QWidget *owner, long &flags)
{
    FileRequest req;
    req.fileMustExist = fileMustExist;
    req.multiSelect = multiSelect;
    // The read-only box is requested only when the caller's readOnly is true and the box is not
    // hidden.
    req.readOnlyBox = readOnly && !hideReadOnly;
    return runFileRequest(req, myDlgTypeEnum, fileName, fileTitle, &readOnly, filter, filterIndex, initDir,
                          dlgTitle, defaultExt, owner, flags);
}

bool QeCDlg::VBGetSaveFileName(int myDlgTypeEnum, QString &fileName, QString &fileTitle,
                               bool overWritePrompt, QString &filter, int &filterIndex,
                               const QString &initDir, QString dlgTitle, QString defaultExt,
                               QWidget *owner, long &flags)
{
    FileRequest req;
    req.save = true;
    req.overWritePrompt = overWritePrompt;
    return runFileRequest(req, myDlgTypeEnum, fileName, fileTitle, nullptr, filter, filterIndex, initDir,
                          dlgTitle, defaultExt, owner, flags);
}

// Gives the file name without its folder. A name of MaxPath characters or more gives an empty
// string.
QString QeCDlg::VBGetFileTitle(const QString &file) const
{
    const QString t = QFileInfo(file).fileName();
    return t.size() < MaxPath ? t : QString();
}

bool QeCDlg::VBChooseColor(QColor &color, bool anyColor, bool fullOpen, bool disableFullOpen,
                           QWidget *owner)
{
    // The custom colours come from the toolkit's settings, and go back there as the dialog goes.
    vb::GuardDialogSettings();
    // On first use, the 16 custom colours are read from the toolkit into m_custom. They are pushed
    // back before every dialog, so values set through SetCustomColor appear in it.
    if (!m_customFilled) {
        for (int i = 0; i < 16; ++i) { m_custom[i] = QColorDialog::customColor(i); }
        m_customFilled = true;
    }
    for (int i = 0; i < 16; ++i) { QColorDialog::setCustomColor(i, m_custom[i]); }
    // An invalid incoming colour starts the dialog on white.
    QColorDialog dlg(color.isValid() ? color : QColor(Qt::white), owner);
    dlg.setOption(QColorDialog::DontUseNativeDialog, true);
    if (qEnvironmentVariableIsSet("ORNIVEX_TEST") || dlg.exec() != QDialog::Accepted) {
        m_apiReturn = 0;
        // On cancel the caller's colour becomes invalid, which tells a cancelled choice apart from
        // any real colour.
        color = QColor();
        return false;
    }
    m_apiReturn = 1;
    color = dlg.selectedColor();
    // The custom colours are read back only after acceptance, so edits made in a cancelled dialog
    // are not kept in m_custom.
    for (int i = 0; i < 16; ++i) { m_custom[i] = QColorDialog::customColor(i); }
    return true;
}

QColor QeCDlg::CustomColor(int i) const
{
    // Indexes outside 0..15 give an invalid colour rather than throwing.
    if (i < 0 || i > 15) { return QColor(); }
    if (!m_customFilled) { vb::GuardDialogSettings(); }
    // Before the cache is filled, the value comes straight from the toolkit.
    return m_customFilled ? m_custom[i] : QColorDialog::customColor(i);
}

void QeCDlg::SetCustomColor(int i, const QColor &value)
{
    // Out-of-range indexes are ignored.
    if (i < 0 || i > 15) { return; }
    // The cache is filled before the first write, so one changed entry does not leave the other 15
    // at their default of an invalid colour.
    if (!m_customFilled) {
        vb::GuardDialogSettings();
        for (int k = 0; k < 16; ++k) { m_custom[k] = QColorDialog::customColor(k); }
        m_customFilled = true;
    }
    m_custom[i] = value;
}

// On cancel, font is left unchanged and color is not touched in either case.
bool QeCDlg::VBChooseFont(QFont &font, QColor &color, int minSize, int maxSize, QWidget *owner)
{
    QFontDialog dlg(font, owner);
    dlg.setOption(QFontDialog::DontUseNativeDialog, true);
    if (qEnvironmentVariableIsSet("ORNIVEX_TEST") || dlg.exec() != QDialog::Accepted) {
        m_apiReturn = 0;
        return false;
    }
    QFont f = dlg.selectedFont();
    // The size limits apply only when positive. With minSize 8, a chosen 6-point font comes back
    // at 8 points.
    if (minSize > 0 && f.pointSize() < minSize) { f.setPointSize(minSize); }
    if (maxSize > 0 && f.pointSize() > maxSize) { f.setPointSize(maxSize); }
    font = f;
    m_apiReturn = 1;
    return true;
}

bool QeCDlg::VBPrintDlg(QPrinter &printer, int &printRange, bool disablePageNumbers,
                        int &fromPage, int &toPage, bool disableSelection, int &copies,
                        QWidget *owner)
{
    // Its Print to File button opens a file dialog.
    vb::GuardDialogSettings();
    QPrintDialog dlg(&printer, owner);
    QAbstractPrintDialog::PrintDialogOptions opts = dlg.options();
    opts.setFlag(QAbstractPrintDialog::PrintPageRange, !disablePageNumbers);
    opts.setFlag(QAbstractPrintDialog::PrintSelection, !disableSelection);
    dlg.setOptions(opts);
    // The range codes are 0 for all pages, 1 for a page range and 2 for the selection. The same
    // codes are written back after the dialog.
    if (printRange == 1) { dlg.setPrintRange(QAbstractPrintDialog::PageRange); }
    else if (printRange == 2) { dlg.setPrintRange(QAbstractPrintDialog::Selection); }
    // A starting range is set only when fromPage is positive and toPage is not below it. Otherwise
    // the printer's current range stands.
    if (fromPage > 0 && toPage >= fromPage) { printer.setFromTo(fromPage, toPage); }
    if (qEnvironmentVariableIsSet("ORNIVEX_TEST") || dlg.exec() != QDialog::Accepted) {
        m_apiReturn = 0;
        return false;
    }
    switch (dlg.printRange()) {
    case QAbstractPrintDialog::PageRange: printRange = 1; break;
    case QAbstractPrintDialog::Selection: printRange = 2; break;
    default: printRange = 0; break;
    }
    fromPage = printer.fromPage();
    toPage = printer.toPage();
    // fromPage, toPage and copies are read from the printer, which the dialog updated on
    // acceptance.
    copies = printer.copyCount();
    m_apiReturn = 1;
    return true;
}

bool QeCDlg::VBPageSetupDlg2(QPrinter &printer, double &leftMargin, double &topMargin,
                             double &rightMargin, double &bottomMargin, bool units, QWidget *owner)
{
    QPageSetupDialog dlg(&printer, owner);
    if (qEnvironmentVariableIsSet("ORNIVEX_TEST") || dlg.exec() != QDialog::Accepted) {
        m_apiReturn = 0;
        return false;
    }
    // Margins come back in millimetres when units is true, otherwise in inches.
    const QMarginsF m = printer.pageLayout().margins(units ? QPageLayout::Millimeter : QPageLayout::Inch);
    leftMargin = m.left();
    topMargin = m.top();
    rightMargin = m.right();
    bottomMargin = m.bottom();
    m_apiReturn = 1;
    return true;
}

QString QeCDlg::VBShowBrowseDlg(QWidget *owner, const QString &)
{
    // It starts where the open and save dialogs do, and the folder chosen is the last one used.
    vb::GuardDialogSettings();
    QFileDialog dlg(owner, QStringLiteral("Browse for Folder"), defaultFolder());
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly, true);
    // Cancelling returns an empty string and leaves g_lastFolder as it was.
    if (!runFileDialog(dlg)) { return QString(); }
    const QStringList chosen = dlg.selectedFiles();
    // A folder path of MaxPath characters or more is refused, just like a file path.
    if (chosen.isEmpty() || chosen.first().size() >= MaxPath) { return QString(); }
    // The chosen folder itself is remembered, not its parent, so the next dialog opens inside it.
    g_lastFolder = QFileInfo(chosen.first()).absoluteFilePath();
    return chosen.first();
}
