#include "print/frmPrint_Grid.h"

#include "core/QeGlobals.h"
#include "core/QeRecordset.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "platform/MsgBox.h"
#include "platform/QeControls.h"
#include "platform/QeSafeWrite.h"
#include "platform/QeText.h"
#include "platform/QeWaitNote.h"
#include "platform/QeWindowActs.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "platform/print/QeVSPrinter.h"
#include "print/QePreviewActions.h"
#include "print/basVP.h"
#include "records/masters/Companies_class.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using QeControls::px;

constexpr int HeadingMaxLength = 250;

// The PDF for the mail window, in the window's working folder.
const QString TempPDFName = QStringLiteral("qe_grd_temp.pdf");

// The kind of print a grid makes, whose paper the print dialog keeps: the window that holds it
// (the program's window or the document window inside it), by its name.
QString gridPrintKind(const QWidget *grid)
{
    const QWidget *holder = grid;
    while (holder->parentWidget() && !holder->isWindow() && !qobject_cast<QMdiSubWindow *>(holder->parentWidget()))
        holder = holder->parentWidget();
    const QString name = holder->objectName();
    return QStringLiteral("grid ") + (name.isEmpty() ? QString::fromLatin1(holder->metaObject()->className()) : name);
}

} // namespace

frmPrint_Grid::frmPrint_Grid(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrint_Grid"));
    setWindowTitle(QStringLiteral("Print"));
    QeControls::FixedDialogFrame(this);
    setFixedSize(px(11730), px(9990));
    basQeGlobal::RegisterForm(this);

    Label1 = new QLabel(QStringLiteral("Print"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont titleFont(QStringLiteral("MS Sans Serif"));
    titleFont.setPointSizeF(13.5);
    titleFont.setBold(true);
    Label1->setFont(titleFont);
    Label1->setFixedHeight(px(495));

    vp = new QeVSPrinter(this);
    vp->setObjectName(QStringLiteral("vp"));
    vp->setMinimumSize(px(8295), px(9255) - px(600));

    Frame1 = new QGroupBox(QStringLiteral("Settings"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFixedWidth(px(3255));

    Label3_1 = new QLabel(QStringLiteral("Left &Margin"), Frame1);
    Label3_1->setObjectName(QStringLiteral("Label3(1)"));
    hs_lm = new QScrollBar(Qt::Horizontal, Frame1);
    hs_lm->setObjectName(QStringLiteral("hs_lm"));
    hs_lm->setRange(200, 5000);
    hs_lm->setPageStep(500);
    hs_lm->setSingleStep(1);
    hs_lm->setValue(200);
    hs_lm->setFixedSize(px(1935), px(255));
    hs_lm->setFocusPolicy(Qt::StrongFocus);
    hs_lm->installEventFilter(this);
    Label3_1->setBuddy(hs_lm);
    connect(hs_lm, &QScrollBar::valueChanged, this, [this](int v) {
        hs_lm->setToolTip(QString::number(v) + QStringLiteral(" twips"));
    });

    Label2 = new QLabel(QStringLiteral("Co&pies"), Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    txtCopies = new QLineEdit(QStringLiteral("1"), Frame1);
    txtCopies->setObjectName(QStringLiteral("txtCopies"));
    txtCopies->setFrame(false);
    txtCopies->setFixedSize(px(735), px(285));
    Label2->setBuddy(txtCopies);

    Label4 = new QLabel(QStringLiteral("Print Heading"), Frame1);
    Label4->setObjectName(QStringLiteral("Label4"));
    txtPrintHeading = new QPlainTextEdit(Frame1);
    txtPrintHeading->setObjectName(QStringLiteral("txtPrintHeading"));
    txtPrintHeading->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtPrintHeading->setFixedSize(px(3015), px(735));
    txtPrintHeading->setTabChangesFocus(true);
    connect(txtPrintHeading, &QPlainTextEdit::textChanged, this, [this, held = QString()]() mutable {
        // A mark typed after a full box is refused rather than taking its letter away with it.
        const QString t = txtPrintHeading->toPlainText();
        if (t.size() > HeadingMaxLength) {
            QString kept = QeText::LeftWhole(t, HeadingMaxLength);
            if (kept.size() < held.size() && t.startsWith(held)) { kept = held; }
            const QSignalBlocker block(txtPrintHeading);
            txtPrintHeading->setPlainText(kept);
            txtPrintHeading->moveCursor(QTextCursor::End);
            held = kept;
        } else {
            held = t;
        }
    });

    frPgOri = new QGroupBox(QStringLiteral("Page Orientation"), Frame1);
    frPgOri->setObjectName(QStringLiteral("frPgOri"));
    frPgOri->setFixedSize(px(3015), px(855));
    optPgOri[0] = new QRadioButton(QStringLiteral("Portrait"), frPgOri);
    optPgOri[1] = new QRadioButton(QStringLiteral("Landscape"), frPgOri);
    for (int i = 0; i < 2; ++i) {
        optPgOri[i]->setObjectName(QStringLiteral("optPgOri(%1)").arg(i));
        connect(optPgOri[i], &QRadioButton::clicked, this, &frmPrint_Grid::optPgOri_Click);
    }
    optPgOri[0]->setChecked(true);
    auto *oriLayout = new QHBoxLayout(frPgOri);
    oriLayout->addWidget(optPgOri[0]);
    oriLayout->addWidget(optPgOri[1]);

    auto button = [&](const QString &name, const QString &caption) {
        QPushButton *b = QeControls::MakeButton(Frame1, name, caption);
        b->setFixedSize(px(2895), px(615));
        return b;
    };
    cmdPrint = button(QStringLiteral("cmdPrint"), QStringLiteral("&Print"));
    cmdMailIt = button(QStringLiteral("cmdMailIt"), QStringLiteral("Mail It"));
    cmdRefresh = button(QStringLiteral("cmdRefresh"), QStringLiteral("&Refresh/Recreate Preview"));
    cmdExportAsPDF = button(QStringLiteral("cmdExportAsPDF"), QStringLiteral("E&xport As PDF"));
    cmdClose = button(QStringLiteral("cmdClose"), QStringLiteral("&Close"));
    QeWindowActs::SetButtonKind(cmdClose, QeWindowActs::ButtonKind::DropsTyping);
    connect(cmdPrint, &QPushButton::clicked, this, &frmPrint_Grid::cmdPrint_Click);
    connect(cmdMailIt, &QPushButton::clicked, this, &frmPrint_Grid::cmdMailIt_Click);
    connect(cmdRefresh, &QPushButton::clicked, this, &frmPrint_Grid::cmdRefresh_Click);
    connect(cmdExportAsPDF, &QPushButton::clicked, this, &frmPrint_Grid::cmdExportAsPDF_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmPrint_Grid::cmdClose_Click);

    auto *settings = new QGridLayout(Frame1);
    settings->setColumnMinimumWidth(0, px(960));
    settings->addWidget(Label3_1, 0, 0);
    settings->addWidget(hs_lm, 0, 1);
    settings->addWidget(Label2, 1, 0);
    settings->addWidget(txtCopies, 1, 1, Qt::AlignLeft);
    settings->addWidget(Label4, 2, 0, 1, 2);
    settings->addWidget(txtPrintHeading, 3, 0, 1, 2);
    settings->addWidget(frPgOri, 4, 0, 1, 2);
    settings->setRowStretch(5, 1);
    settings->addWidget(cmdPrint, 6, 0, 1, 2);
    settings->addWidget(cmdMailIt, 7, 0, 1, 2);
    settings->addWidget(cmdRefresh, 8, 0, 1, 2);
    settings->addWidget(cmdExportAsPDF, 9, 0, 1, 2);
    settings->addWidget(cmdClose, 10, 0, 1, 2);

    auto *main = new QGridLayout(this);
    main->setContentsMargins(0, 0, px(75), px(135));
    main->addWidget(Label1, 0, 0, 1, 2);
    main->addWidget(vp, 1, 0);
    main->addWidget(Frame1, 1, 1);
    main->setColumnStretch(0, 1);

    QeControls::SetTabOrder({hs_lm, txtCopies, txtPrintHeading, optPgOri[0], optPgOri[1], cmdPrint, cmdMailIt,
                             cmdRefresh, cmdExportAsPDF, cmdClose});
}

frmPrint_Grid::~frmPrint_Grid()
{
    // Tearing the window down moves the focus away from the scroll bar: no rebuild then.
    hs_lm->removeEventFilter(this);
}

void frmPrint_Grid::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_loaded) {
        m_loaded = true;
        basQeGlobal::CenterForm(this);
        fitPreviewWidth();
    }
}

bool frmPrint_Grid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == hs_lm && event->type() == QEvent::FocusOut) {
        // Another window coming to the front (a dialog, a menu) is no leaving of the control.
        if (QeWindowActs::LeavesWithinForm(hs_lm, static_cast<QFocusEvent *>(event))) hs_lm_LostFocus();
    }
    return QDialog::eventFilter(watched, event);
}

void frmPrint_Grid::Connect_Print_Grid(int /*enmPG*/, QeFlexGrid *ThisGrid, const QString &sHeader, int PgO,
                                       int /*AccountIDForMail*/, int /*CompID*/)
{
    m_grid = ThisGrid;
    if (ThisGrid) vp->setPrintKind(gridPrintKind(ThisGrid));
    QString heading = sHeader;
    heading.remove(QLatin1Char('&'));
    heading.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    txtPrintHeading->setPlainText(QeText::LeftWhole(heading, HeadingMaxLength));
    // The paper and orientation this kind of print was last printed on are the preview's, before
    // the orientation the window was opened with.
    const std::optional<QPageLayout> kept = QePrintEngine::ChosenPage(vp->PrintKind());
    m_paperFromDialog = kept.has_value();
    const bool landscape = kept ? kept->orientation() == QPageLayout::Landscape : PgO != 0;
    optPgOri[landscape ? 1 : 0]->setChecked(true);
    QApplication::processEvents();
    BuildPreview();
}

void frmPrint_Grid::fitPreviewWidth()
{
    // The whole width of the page in view.
    const int viewWidth = vp->isVisible() ? vp->viewport()->width()
                                          : px(8295) - vp->verticalScrollBar()->sizeHint().width() - 4;
    const int room = viewWidth - 40;
    const double pagePx = vp->PageWidth() / 1440.0 * (vp->logicalDpiX() > 0 ? vp->logicalDpiX() : 96);
    if (room > 0 && pagePx > 0) vp->setZoom(std::min(100, int(std::floor(room * 100.0 / pagePx))));
}

void frmPrint_Grid::BuildPreview()
{
    const int orientation = optPgOri[0]->isChecked() ? QePrintEngine::orPortrait : QePrintEngine::orLandscape;
    const QString heading = vb::Trim(txtPrintHeading->toPlainText());
    const int leftMargin = hs_lm->value();
    // The paper chosen in the print dialog, once one was printed from here.
    if (m_paperFromDialog) vp->TakeChosenPage();
    vp->setOrientation(orientation);
    {
        // A long grid shows how far its layout is, with a Cancel; stopped, the preview is left
        // empty (Refresh lays it out again) and nothing is said, as the user chose it.
        QWidget *owner = isVisible() ? this : m_grid ? m_grid->window() : nullptr;
        QeWaitNote note(owner, QStringLiteral("Laying out the pages..."), QeWaitNote::LongWorkMs);
        // The print dialog lays the same document out again on the paper it chooses.
        vp->BuildDoc([this, heading, leftMargin](QePrintEngine &e) { buildDocument(e, heading, leftMargin); },
                     note.Progress());
    }
    fitPreviewWidth();
}

void frmPrint_Grid::buildDocument(QePrintEngine &e, const QString &heading, int leftMargin)
{
    e.setMarginLeft(leftMargin);
    e.setMarginRight(400);
    const int blockWidth = int(e.PageWidth() - e.MarginLeft() - e.MarginRight());
    e.setSpaceBefore(0);
    e.setSpaceAfter(0);
    e.StartDoc();
    basVP::PrintCompanyHeader(&e, QString(), blockWidth, QString(), 0, false);
    if (!heading.isEmpty()) e.Text(heading + QStringLiteral("\r\n"));
    if (m_grid) e.RenderControl(m_grid);
    e.EndDoc();
}

void frmPrint_Grid::cmdRefresh_Click() { BuildPreview(); }
void frmPrint_Grid::optPgOri_Click()
{
    // A choice made here after the print dialog's is the one the next dialog opens on.
    QePrintEngine::ChooseOrientation(vp->PrintKind(),
                                     optPgOri[0]->isChecked() ? QePrintEngine::orPortrait : QePrintEngine::orLandscape);
    BuildPreview();
}
void frmPrint_Grid::hs_lm_LostFocus() { BuildPreview(); }

void frmPrint_Grid::cmdExportAsPDF_Click() { QePreviewActions::ExportPDF(vp); }

void frmPrint_Grid::cmdPrint_Click()
{
    // One to 99 copies; a larger number typed gives 99, as one that fits does.
    const double typed = vb::Val(txtCopies->text());
    const int copies = typed >= 99.0 ? 99 : std::clamp(vb::ToInt32(typed).value_or(1), 1, 99);
    const QString docName = vb::Trim(txtPrintHeading->toPlainText()).section(QLatin1Char('\n'), 0, 0);
    // The paper and orientation chosen in the dialog are the window's from now on: the preview
    // is laid out on them at once, so that what it shows, exports and mails is what was printed.
    const QePreviewActions::Printed printed = QePreviewActions::Print(vp, this, copies, docName);
    if (printed.accepted) {
        m_paperFromDialog = true;
        if (const auto chosen = QePrintEngine::ChosenPage(vp->PrintKind()))
            optPgOri[chosen->orientation() == QPageLayout::Portrait ? 0 : 1]->setChecked(true);
        if (printed.layOutAgain) BuildPreview();
        fitPreviewWidth();
    }
}

void frmPrint_Grid::cmdMailIt_Click()
{
    // The preview goes out as a PDF from a working folder of the program's own, removed when the
    // mail window closes, whether or not a mail was sent.
    const bool written = QePreviewActions::WritePDF(
        this,
        [this](QString *why, const QePrintEngine::Progress &progress) { return !SaveTempPDF(why, progress).isEmpty(); },
        QStringLiteral("The PDF file for the mail could not be written."));
    if (!written) return;
    const QString company = cCompany ? cCompany->CompanyName() : QString();
    const QString heading = vb::Trim(txtPrintHeading->toPlainText()).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString crlf = QStringLiteral("\r\n");
    const QString body = QStringLiteral("Dear Sir ") + crlf + QStringLiteral("Please find the attached ") + heading +
                         crlf + crlf + crlf + QStringLiteral("Regards") + crlf + QStringLiteral(" Team ,") + company;
    QePreviewActions::MailPDF(*m_tempDir, TempPDFName, QString(), QStringLiteral("From ") + company, body);
}

void frmPrint_Grid::cmdClose_Click() { close(); }

QString frmPrint_Grid::SaveTempPDF(QString *why, const QePrintEngine::Progress &progress)
{
    if (!m_tempDir) m_tempDir = std::make_unique<QeSafeWrite::WorkFolder>();
    // Written by the folder's handle, never by its name, which others may change; where no
    // folder could be made, the write says where and why.
    const bool ok = vp->ExportPDF(*m_tempDir, TempPDFName, why, progress);
    QApplication::processEvents();
    return ok ? m_tempDir->filePath(TempPDFName) : QString();
}

void frmPrint_Grid::RenderRecordset(const QString &Qry, double MaxRowHeight)
{
    if (!cSQL) return;
    QeRecordsetPtr rs = cSQL->GetRecordset(Qry, true);
    if (!rs || !rs->IsOpen()) return;
    if (rs->RecordCount() <= 0) {
        rs->Close();
        return;
    }
    rs->MoveLast();
    rs->MoveFirst();
    const int count = rs->RecordCount();
    const int fields = rs->FieldCount();
    std::vector<QStringList> rows;
    rows.reserve(size_t(count));
    while (!rs->IsEOF()) {
        QStringList row;
        for (int f = 0; f < fields; ++f) row << rs->Text(f);
        rows.push_back(row);
        rs->MoveNext();
    }
    vp->StartDoc();
    vp->StartTable();
    vp->setTableCols(fields);
    vp->setTableRows(int(rows.size()) + 1);
    vp->setTableHeaderRows(1);
    std::vector<double> widths(size_t(fields), 500);
    for (int f = 0; f < fields; ++f) {
        const int type = rs->FieldType(f);
        if (type == 130) {
            widths[size_t(f)] = 2.5 * 1440;
        } else {
            double longest = vp->TextWidth(rs->FieldName(f));
            for (size_t r = 0; r < rows.size() && r < 101; ++r)
                longest = std::max(longest, vp->TextWidth(rows[r][f]));
            widths[size_t(f)] = 1.4 * longest;
        }
        // Numbers stand to the right.
        if (type == 3 || type == 4 || type == 5 || type == 6 || type == 14 || type == 20 || type == 131)
            vp->setColAlign(f + 1, QePrintEngine::alRightTop);
    }
    double total = 0;
    for (double w : widths) total += w;
    const double area = vp->PageWidth() - vp->MarginLeft() - vp->MarginRight();
    if (total > area && total > 0)
        for (double &w : widths) w *= 0.95 * area / total;
    for (int f = 0; f < fields; ++f) vp->setColWidth(f + 1, widths[size_t(f)]);
    vp->setRowHeight(1, 1.1 * vp->TextHeight(QStringLiteral("Test")));
    for (int f = 0; f < fields; ++f) {
        vp->setCellText(1, f + 1, rs->FieldName(f));
        vp->setCellFontBold(1, f + 1, true);
        vp->setCellBackColor(1, f + 1, 65535);
        vp->setCellAlign(1, f + 1, QePrintEngine::alLeftBottom);
    }
    for (size_t r = 0; r < rows.size(); ++r)
        for (int f = 0; f < fields; ++f) vp->setCellText(int(r) + 2, f + 1, rows[r][f]);
    if (MaxRowHeight > 0) vp->setTableMaxRowHeight(MaxRowHeight);
    vp->EndTable();
    vp->EndDoc();
    rs->Close();
}

void frmPrint_Grid::ShowPrintGrid(QeFlexGrid *grid, const QString &heading, int orientation,
                                  int mailAccountId, int companyId)
{
    auto *form = new frmPrint_Grid();
    form->Connect_Print_Grid(1, grid, heading, orientation, mailAccountId, companyId);
    ThisApp::ShowModal(form);
    delete form;
}
