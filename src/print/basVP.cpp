/*
 * Thin helpers over QePrintEngine, each writing one element at the current print position.
 * StartTable opens a table that callers size, fill through SetTableCell and close with EndTable,
 * while AddSpacer and PrintCompanyHeader build whole one-column tables themselves. PrintStyledText
 * changes the font for one paragraph and then puts it back. Print_HeaderImage draws the company's
 * header and footer pictures into the top and bottom margin bands of the page.
 */
#include "print/basVP.h"

#include "core/QeGlobals.h"
#include "core/QeServer.h"
#include "core/basQeFSO.h"
#include "lists/ThisApp.h"
#include "platform/MsgBox.h"
#include "platform/print/QePrintEngine.h"
#include "records/masters/Companies_class.h"

#include <QFileInfo>
#include <QImage>

namespace basVP {

void AddSpacer(QePrintEngine *vp, int height)
{
    StartTable(vp, 1, 1);
    // A height of 0 or less leaves the row at the engine's default.
    if (height > 0) vp->setRowHeight(1, height);
    vp->setTableBorder(QePrintEngine::tbNone);
    vp->EndTable();
}

void StartTable(QePrintEngine *vp, int rows, int cols)
{
    // Columns and rows are set after StartTable, on the table it has just opened.
    vp->StartTable();
    vp->setTableCols(cols);
    vp->setTableRows(rows);
}

void PrintStyledText(QePrintEngine *vp, const QString &text, int align, const QString &fontName,
                     int fontSize, quint32 textColor, bool bold, bool italic, bool underline)
{
    // The font is saved before any change, so the paragraph's style does not carry into later
    // text.
    const QePrintEngine::PrintFont kept = vp->Font();
    vp->setFontName(fontName);
    vp->setFontSize(fontSize);
    vp->setTextAlign(align);
    vp->setFontBold(bold);
    vp->setFontItalic(italic);
    vp->setFontUnderline(underline);
    vp->setTextColor(textColor);
    vp->Paragraph(text);
    vp->setFont(kept);
}

void SetTableCell(QePrintEngine *vp, int row, int col, const QString &text, int align,
                  const QString &fontName, int fontSize, quint32 textColor, bool bold, bool italic,
                  bool underline, qint64 backColor)
{
    vp->setCellText(row, col, text);
    vp->setCellAlign(row, col, align);
    if (!fontName.isEmpty()) vp->setCellFontName(row, col, fontName);
    if (fontSize > 5) vp->setCellFontSize(row, col, fontSize);
    vp->setCellFontBold(row, col, bold);
    vp->setCellFontItalic(row, col, italic);
    vp->setCellFontUnderline(row, col, underline);
    vp->setCellForeColor(row, col, textColor);
    if (backColor >= 0) vp->setCellBackColor(row, col, backColor);
}

void Print_HeaderImage(QePrintEngine *vp, int /*width*/, int companyId)
{
    int errNumber = 0;
    QString errText;
    // Picture index 0 is the header file and index 1 the footer file of the same company.
    const QString headerFile = QeServer::GetPictureFileName(202, companyId, 0);
    const QString footerFile = QeServer::GetPictureFileName(202, companyId, 1);
    const double left = vp->MarginLeft();
    const double width = vp->PageWidth() - vp->MarginLeft() - vp->MarginRight();
    // A missing file is skipped silently. An unreadable or undecodable one records an error and is
    // skipped, and a footer failure overwrites a header failure.
    auto draw = [&](const QString &file, double top, double height) {
        if (!basQeFSO::FileExists(file)) return;
        if (!QFileInfo(file).isReadable()) {
            errNumber = 75;
            errText = QStringLiteral("Path/File access error");
            return;
        }
        const QImage picture(file);
        if (picture.isNull()) {
            errNumber = 481;
            errText = QStringLiteral("Invalid picture");
            return;
        }
        // A margin of 300 twips or less leaves no room: the picture is left out.
        if (height <= 0 || width <= 0) return;
        vp->DrawPicture(picture, left, top, width, height, true);
    };
    // The header band runs from 300 twips below the page top down to the top margin; the footer
    // band runs from the bottom margin down to 300 twips above the page bottom.
    draw(headerFile, 300, vp->MarginTop() - 300);
    draw(footerFile, vp->PageHeight() - vp->MarginBottom(), vp->MarginBottom() - 300);
    // Errors are shown only in developer mode, once, after both pictures were tried.
    if (errNumber != 0 && IsDevMode) {
        vb::MsgBox(QStringLiteral("Error ") + QString::number(errNumber) + QStringLiteral(" (") + errText +
                   QStringLiteral(") in procedure Print_HeaderImage of Module basThisApplication"));
    }
}

void PrintCompanyHeader(QePrintEngine *vp, const QString & /*text1*/, int blockWidth,
                        const QString & /*text2*/, int /*companyId*/, bool hideText)
{
    if (hideText) {
        // Paper with a printed letter head: keep the block's place free.
        StartTable(vp, 1, 1);
        vp->setTableBorder(QePrintEngine::tbNone);
        vp->setColWidth(1, blockWidth);
        vp->setRowHeight(1, 2000);
        vp->EndTable();
        return;
    }
    // Without a loaded company the name stays empty and the other two rows hold only their fixed
    // parts, so the block keeps its three rows.
    QString name, address, phones;
    if (cCompany) {
        const Companies_class &c = *cCompany;
        name = c.CompanyName();
        address = c.AddressLine1() + QStringLiteral(" ") + c.AddressLine2() + QStringLiteral(" ") + c.City() +
                  QStringLiteral("  ") + c.PinCode() + QStringLiteral(" ") + ThisApp::GetStateName(c.StateID());
        phones = QStringLiteral("Phone No. ") + c.Phone1() + QStringLiteral(",") + c.Phone2() +
                 QStringLiteral("  Email : ") + c.Email();
    } else {
        address = QStringLiteral("     ");
        phones = QStringLiteral("Phone No. ,  Email : ");
    }
    // Three one-column rows sit between a top and a bottom rule: the name at 30 points centred,
    // the address at 16 on the foot of its row and the phones at 12 on top of theirs, so the two
    // smaller lines sit close together. Only the first row's height is fixed, at 1000 twips.
    StartTable(vp, 3, 1);
    vp->setTableBorder(QePrintEngine::tbTopBottom);
    vp->setColWidth(1, blockWidth);
    vp->setRowHeight(1, 1000);
    SetTableCell(vp, 1, 1, name, QePrintEngine::alCenterMiddle, QString(), 30, 0, false, false, false, -1);
    SetTableCell(vp, 2, 1, address, QePrintEngine::alCenterBottom, QString(), 16, 0, false, false, false, -1);
    SetTableCell(vp, 3, 1, phones, QePrintEngine::alCenterTop, QString(), 12, 0, false, false, false, -1);
    vp->EndTable();
}

} // namespace basVP
