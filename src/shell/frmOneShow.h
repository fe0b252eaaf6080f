#pragma once
// The welcome window shown at start until the user asks not to see it again.

#include <QDialog>

class QCheckBox;

class frmOneShow : public QDialog {
    Q_OBJECT
public:
    explicit frmOneShow(QWidget *parent = nullptr);

    QCheckBox *Check1;

    // Whether start-up should show the window: the stored "Show" value reads as 0.
    static bool ShouldShow();

protected:
    void paintEvent(QPaintEvent *event) override;
    void done(int result) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void storeChoice();
    bool m_stored = false;
};
