/*
 * Declares the About dialog. Its labels, progress bar and Close button are public pointers filled
 * in the constructor, and VersionText builds the version line from three numbers.
 */
#pragma once
// The About window: name, one-line description and version.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class frmSplash : public QDialog {
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);

    QLabel *lbStataus;
    QProgressBar *pBar;
    QLabel *lblProductName;
    QLabel *lblPlatform;
    QLabel *lblVersion;
    QLabel *lblCompany;
    QPushButton *cmdClose;

    static QString VersionText(int major, int minor, int revision);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
