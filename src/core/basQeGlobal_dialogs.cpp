/*
 * Wraps the QeCDlg open, save and folder pickers so that each caller gets one path back. Each call
 * makes a fresh dialog with an all-files filter, the first filter chosen and no flags. A cancelled
 * or failed pick comes back as the empty text.
 */
#include "core/basQeGlobal.h"

#include "core/QeCDlg.h"

namespace basQeGlobal {

QString ShowOpenDialog(int preset, const QString &startFolder)
{
    QeCDlg cDlg;
    QString fileName, fileTitle;
    QString filter = QStringLiteral("All (*.*)| *.*");
    bool readOnly = false;
    int filterIndex = 1;
    long flags = 0;
    // The chosen path comes back through fileName. A false result gives the empty text below.
    if (cDlg.VBGetOpenFileName(preset, fileName, fileTitle, true, false, readOnly, false, filter,
                               filterIndex, startFolder, QString(), QString(), nullptr, flags)) {
        return fileName;
    }
    return QString();
}

QString ShowSaveDialog(int preset, const QString &startFolder)
{
    QeCDlg cDlg;
    QString fileName, fileTitle;
    QString filter = QStringLiteral("All (*.*)| *.*");
    int filterIndex = 1;
    long flags = 0;
    if (cDlg.VBGetSaveFileName(preset, fileName, fileTitle, true, filter, filterIndex, startFolder,
                               QString(), QString(), nullptr, flags)) {
        return fileName;
    }
    return QString();
}

QString ShowFolderDialog()
{
    QeCDlg cDlg;
    return cDlg.VBShowBrowseDlg(nullptr, QString());
}

} // namespace basQeGlobal
