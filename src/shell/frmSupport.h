#pragma once
// The support window: name, e-mail, mobile number, a title from a fixed list and a message,
// sent to the vendor's web service; the window closes when the service takes it.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class frmSupport : public QDialog {
    Q_OBJECT
public:
    explicit frmSupport(QWidget *parent = nullptr);

    // Checks the entry, sends it and tells whether the service took it; shows its own
    // messages.
    bool SendSupportRequest();

    // The titles, in list order.
    static QStringList SupportTitles();

    QLabel *Label1;
    QLineEdit *txtName;
    QLabel *Label2;
    QLineEdit *txtEmail;
    QLabel *Label3[2];
    QLineEdit *txtMobile;
    QComboBox *cboTitle;
    QLabel *Label4;
    QPlainTextEdit *txtFeedback;
    QPushButton *cmdSubmit;

private:
    void cmdSubmit_Click();
};
