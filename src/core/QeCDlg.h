#pragma once
// The open, save and folder dialogs with their file-type presets, plus the colour, font,
// print and page-setup dialogs.

#include <QColor>
#include <QFont>
#include <QString>
#include <functional>

class QFileDialog;
class QPrinter;
class QWidget;

class QeCDlg {
public:
    struct Preset {
        QString title;
        QString filter;
        QString defaultExt;
    };
    // The preset of a number; 0 is not a preset (the caller's own title and filter stand).
    static Preset GetDialogPreset(int preset);
    // "Desc|*.a;*.b|Desc2|*.c" (":" also separates) as the dialog's filter list.
    static QStringList FilterToNameFilters(const QString &filter);

    long APIReturn() const { return m_apiReturn; }
    long ExtendedError() const { return m_extendedError; }

    bool VBGetOpenFileName(int myDlgTypeEnum, QString &fileName, QString &fileTitle,
                           bool fileMustExist, bool multiSelect, bool &readOnly, bool hideReadOnly,
                           QString &filter, int &filterIndex, const QString &initDir,
                           QString dlgTitle, QString defaultExt, QWidget *owner, long &flags);
    bool VBGetSaveFileName(int myDlgTypeEnum, QString &fileName, QString &fileTitle,
                           bool overWritePrompt, QString &filter, int &filterIndex,
                           const QString &initDir, QString dlgTitle, QString defaultExt,
                           QWidget *owner, long &flags);
    QString VBGetFileTitle(const QString &file) const;
    bool VBChooseColor(QColor &color, bool anyColor, bool fullOpen, bool disableFullOpen,
                       QWidget *owner);
    QColor CustomColor(int i) const;
    void SetCustomColor(int i, const QColor &value);
    bool VBChooseFont(QFont &font, QColor &color, int minSize, int maxSize, QWidget *owner);
    // The print dialog over a printer the caller owns; range 0 all, 1 pages, 2 selection.
    bool VBPrintDlg(QPrinter &printer, int &printRange, bool disablePageNumbers, int &fromPage,
                    int &toPage, bool disableSelection, int &copies, QWidget *owner);
    // Margins in millimetres when units is true, else inches.
    bool VBPageSetupDlg2(QPrinter &printer, double &leftMargin, double &topMargin,
                         double &rightMargin, double &bottomMargin, bool units, QWidget *owner);
    QString VBShowBrowseDlg(QWidget *owner, const QString &path);

    // Tests stand in for the person at the dialog: the driver gets the prepared dialog and
    // returns true to accept it (after choosing files with selectFile), false to cancel.
    using FileDialogDriver = std::function<bool(QFileDialog &)>;
    static void SetFileDialogDriver(FileDialogDriver driver);

private:
    // What the open and save dialogs share: the preset, the dialog's set-up and the results.
    struct FileRequest {
        bool save = false;
        bool fileMustExist = false;
        bool multiSelect = false;
        bool readOnlyBox = false;
        bool overWritePrompt = false;
    };
    bool runFileDialog(QFileDialog &dlg);
    bool runFileRequest(const FileRequest &req, int myDlgTypeEnum, QString &fileName, QString &fileTitle,
                        bool *readOnly, QString &filter, int &filterIndex, const QString &initDir,
                        QString dlgTitle, QString defaultExt, QWidget *owner, long &flags);
    long m_apiReturn = 0;
    long m_extendedError = 0;
    QColor m_custom[16];
    bool m_customFilled = false;
};
