#pragma once
// The main window: the frame of the list windows, with every function of the program in its
// menus and toolbar, the status bar with its clock, and the database backup.

#include <QMainWindow>

class QLabel;
class QMdiArea;
class QToolBar;
class QToolButton;
class QAction;

class QeMainMDI : public QMainWindow {
    Q_OBJECT
public:
    explicit QeMainMDI(QWidget *parent = nullptr);
    ~QeMainMDI() override;

    QMdiArea *mdiArea() const { return m_mdi; }
    QToolBar *TBar;
    QLabel *sBarPanel1;
    QLabel *sBarClock;

    // The backup: interactive asks for the folder and reports success.
    void BackupDatabase(bool interactive);
    // "qe_ornivex_" + ddmmyyyyHHnnss + ".bak"
    static QString BackupFileName(const QDateTime &when);
    void ShowAbout();
    // Acts as the toolbar button or drop-down entry with this key.
    void TBar_ButtonClick(const QString &key);
    void TBar_ButtonMenuClick(const QString &key);
    void ArrangeWindows(int index);
    QAction *menuAction(const QString &menuTitle, const QString &entry) const;

protected:
    bool event(QEvent *e) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildToolBar();
    // F10 and a lone Alt give the menu bar the keyboard on its first menu; arrows move along
    // the menus and open them, Esc (or F10 again) leaves.
    void menuKeys();
    void menuBarByKeyboard();
    void MDIForm_Activate();
    void showAbout();
    QMdiArea *m_mdi;
    bool m_firstActivation = true;
    bool m_unloading = false;
};
