#pragma once
// The GSTR print page: a print preview with the title lines of the GSTR-1 form and an empty,
// borderless table of two rows below them.

#include <QDialog>
#include <QList>

class QeVSPrinter;

class frmPrint_GSTR : public QDialog {
    Q_OBJECT
public:
    explicit frmPrint_GSTR(QWidget *parent = nullptr);
    ~frmPrint_GSTR() override;

    // Builds the page. Every form id gives the same GSTR-1 page.
    void Connect_PrintGSTR(int FormID);

    // The printable width of the page (page width less both margins) of the last build.
    double PrintWidth() const { return m_printWidth; }
    // The widths the page's table columns were laid out with, as the print control held them.
    QList<double> TableColWidths() const { return m_colWidths; }

    QeVSPrinter *vp = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildGSTRPage();

    double m_printWidth = 0;
    QList<double> m_colWidths;
    bool m_loaded = false;
};
