#pragma once
// The feedback window: name, e-mail, mobile number and a feedback text, sent to the vendor's
// web service; the window closes when the service takes it.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class frmFeedback : public QDialog {
    Q_OBJECT
public:
    explicit frmFeedback(QWidget *parent = nullptr);

    // Checks the entry, sends it and tells whether the service took it; shows its own
    // messages.
    bool SendFeedback();

    QLabel *Label1;
    QLineEdit *txtName;
    QLabel *Label2;
    QLineEdit *txtEmail;
    QLabel *Label3;
    QLineEdit *txtMobile;
    QLabel *Label4;
    QPlainTextEdit *txtFeedback;
    QPushButton *cmdSubmit;

private:
    void cmdSubmit_Click();
};
